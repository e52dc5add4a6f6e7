// The clock-bounded stops of a long build: they give the build's signal only on the thread that
// builds, at most once a period, and without a text.
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/signal/Slot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

class CStops
{
public:
    CStops()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CStops::m_fn_iStop);
        Reg_fnConnect(BuildSlice(), &m_oSlot);
    }
    ~CStops()
    {
        Reg_fnDisconnect(BuildSlice(), &m_oSlot);
        BuildSlice_fnSetYieldThread(std::thread::id());
    }
    CStops(const CStops&) = delete;
    CStops& operator=(const CStops&) = delete;
    int m_fn_iStop(const char* _szText)
    {
        m_vecTexts.push_back(_szText != nullptr ? _szText : "(none)");
        return 0;
    }
    std::vector<std::string> m_vecTexts;

private:
    Reg_CSlot<int(const char*)> m_oSlot;
};

// Yields for _fSeconds of the machine's clock; the seconds it took.
double fnYieldFor(double _fSeconds)
{
    const auto oStart = std::chrono::steady_clock::now();
    double fElapsed = 0.0;
    while (fElapsed < _fSeconds)
    {
        BuildSlice_fnYield();
        fElapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - oStart).count();
    }
    return fElapsed;
}

} // namespace

TEST(BuildSlice, YieldsStopOnlyTheBuildingThreadAndAtMostOnceAPeriodWithoutText)
{
    CStops oStops;
    // No building thread: no stop, however long the loop.
    fnYieldFor(3.0 * BuildSlice_s_fYieldPeriod);
    EXPECT_TRUE(oStops.m_vecTexts.empty());

    BuildSlice_fnSetYieldThread(std::this_thread::get_id());
    // Another thread's yields are not stops.
    std::thread([] { fnYieldFor(3.0 * BuildSlice_s_fYieldPeriod); }).join();
    EXPECT_TRUE(oStops.m_vecTexts.empty());
    // A yield right after the thread was named: the period has not passed.
    BuildSlice_fnSetYieldThread(std::this_thread::get_id());
    BuildSlice_fnYield();
    EXPECT_TRUE(oStops.m_vecTexts.empty());

    // The building thread stops once the period passed, never twice within one: over a loop of
    // ten periods at least one stop and no more than the periods that fit in the loop's time.
    const double fElapsed = fnYieldFor(10.0 * BuildSlice_s_fYieldPeriod);
    ASSERT_FALSE(oStops.m_vecTexts.empty());
    EXPECT_LE(static_cast<double>(oStops.m_vecTexts.size()), fElapsed / BuildSlice_s_fYieldPeriod + 1e-9);
    for (const std::string& rstrText : oStops.m_vecTexts)
        EXPECT_EQ(rstrText, "(none)");

    // Named no more: no stop.
    BuildSlice_fnSetYieldThread(std::thread::id());
    const std::size_t uiStops = oStops.m_vecTexts.size();
    fnYieldFor(3.0 * BuildSlice_s_fYieldPeriod);
    EXPECT_EQ(oStops.m_vecTexts.size(), uiStops);
}
