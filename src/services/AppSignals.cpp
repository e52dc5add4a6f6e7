// The game application's own global signals.
#include "services/AppSignals.h"

#include "core/signal/Event.h"

REG_APP_EVENTS(REG_DEFINE_EVENT)
