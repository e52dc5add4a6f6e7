// The global signals of the game's rules, each with the combiner that keeps the last answer.
#include "manager/base/ManagerSignals.h"

#include "core/signal/Event.h"
#include "manager/base/Roster.h"

REG_MANAGER_EVENTS(REG_DEFINE_EVENT)
