// The signals of the core set, each with the combiner that keeps the last answer.
#include "core/signal/GlobalSignals.h"

#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"

REG_CORE_EVENTS(REG_DEFINE_EVENT)
REG_DEFINE_EVENT(BuildSlice, int(const char*))
