// The global signals of the game's rules, each with the combiner that keeps the last answer.
#include "rules/ManagerSignals.h"

#include "core/signal/Event.h"
#include "rules/Roster.h"

REG_MANAGER_EVENTS(REG_DEFINE_EVENT)
