// The signal a long build gives between slices of its work: a point where it may stop for a
// frame of its loading screen. The text names the work. Firing and answering need
// core/signal/Event.h.
#pragma once

#include "core/signal/EventDeclare.h"

REG_DECLARE_EVENT(BuildSlice, int(const char*));
