// The signal a long build gives between slices of its work: a point where it may stop for a
// frame of its loading screen. The text names the work (null: the slice under way goes on).
// Firing and answering need core/signal/Event.h.
#pragma once

#include "core/signal/EventDeclare.h"

#include <thread>

REG_DECLARE_EVENT(BuildSlice, int(const char*));

// Points inside long loops, cheap enough to pass at every item: each gives the BuildSlice signal
// (with a null text) only on the thread that builds, and only when BuildSlice_s_fYieldPeriod of
// the machine's clock passed since that thread last gave it here. So the work between two stops
// is bounded by the clock, not by the items: a thread the machine starves stops after less of it.
inline constexpr double BuildSlice_s_fYieldPeriod = 0.02;
// The thread whose yields fire (a default id: none). The loading screen's frame run sets it for
// its life.
void BuildSlice_fnSetYieldThread(std::thread::id _oThread);
void BuildSlice_fnYield();
