// The global signals the game application declares besides the core set
// (core/signal/GlobalSignals.h): the game-centre link the game object holds.
#pragma once

#include "core/signal/EventDeclare.h"

class VabGameCenter;

// name, signature.
#define REG_APP_EVENTS(X)                                                                                      \
    /* The link to the outside launcher; null unless the game was started from it. */                         \
    X(GetGameCenterLink, VabGameCenter*())

#define REG_APP_EVENT_DECLARATION(name, ...) REG_DECLARE_EVENT(name, __VA_ARGS__);
REG_APP_EVENTS(REG_APP_EVENT_DECLARATION)
#undef REG_APP_EVENT_DECLARATION
