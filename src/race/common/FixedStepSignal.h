// The framework's second fixed-step signal, fired by its time manager with the step in seconds
// (0.02 by default); the race advances once per firing. It stands here, below the race and the
// framework both, until the framework's own signals exist: the race connects to it, and the
// framework (or a headless driver) fires it.
#pragma once

#include "core/signal/EventDeclare.h"

REG_DECLARE_EVENT(GFOnFixedStep2, int(float));
