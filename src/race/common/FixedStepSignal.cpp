// The framework's second fixed-step signal.
#include "race/common/FixedStepSignal.h"

#include "core/signal/Event.h"

REG_DEFINE_EVENT(GFOnFixedStep2, int(float))
