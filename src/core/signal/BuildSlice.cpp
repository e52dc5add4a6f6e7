// The clock-bounded stops of a long build.
#include "core/signal/BuildSlice.h"

#include "core/signal/Event.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<std::thread::id> g_oYieldThread{std::thread::id()};

// The machine's clock, in seconds.
double fnNow() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// When the yielding thread last fired, by its clock.
double& fnLastYield()
{
    static double s_fLast = 0.0;
    return s_fLast;
}

} // namespace

void BuildSlice_fnSetYieldThread(std::thread::id _oThread)
{
    g_oYieldThread.store(_oThread);
    fnLastYield() = fnNow();
}

void BuildSlice_fnYield()
{
    if (std::this_thread::get_id() != g_oYieldThread.load(std::memory_order_relaxed))
        return;
    const double fNow = fnNow();
    if (fNow - fnLastYield() < BuildSlice_s_fYieldPeriod)
        return;
    fnLastYield() = fNow;
    RegFire1(BuildSlice(), nullptr);
}
