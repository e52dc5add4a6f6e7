// The scripts' loading loop in the whole program on the real devices: each of its steps draws a
// frame (ProgressLoop), and the bar's fill grows with the steps to the bar's whole width.
#include "MenuWalk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int g_iLoadingSteps = 20;

// The fill's width: the columns from the bar's left, along its middle row, that differ from
// the colour of the track left empty (read on the first step's frame, where no fill is yet).
int fnFillWidth(const AppTestkit_CProgramHarness& _roRun, const AppTestkit_SFrameRect& _roBar, std::uint32_t _uiTrack)
{
    const int iY = _roBar.m_iY + _roBar.m_iHeight / 2;
    int iWidth = 0;
    while (iWidth < _roBar.m_iWidth)
    {
        const std::uint32_t uiPixel = _roRun.m_fn_uiGetPixel(_roBar.m_iX + iWidth, iY);
        int iDifference = 0;
        for (int iShift : {0, 8, 16})
            iDifference = std::max(iDifference, std::abs(static_cast<int>((uiPixel >> iShift) & 0xFFu) -
                                                         static_cast<int>((_uiTrack >> iShift) & 0xFFu)));
        if (iDifference <= 24)
            break;
        ++iWidth;
    }
    return iWidth;
}

} // namespace

TEST(LoadingLoopDisplay, TwentyStepsDrawTwentyFramesTheBarGrowingToFull)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("loading"), oDisplay);
    std::vector<int> aiWidths;
    AppTestkit_SFrameRect oBar;
    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vDo("loading-loop", [&aiWidths, &oBar](AppTestkit_CProgramHarness& _roRun) {
        std::uint32_t uiTrack = 0;
        bool bTrackRead = false;
        _roRun.m_fn_vSetFrameWatcher([&](AppTestkit_CProgramHarness& _roWatched) {
            if (!_roWatched.m_fn_bControlRect("loading.bar", &oBar))
                return;
            // The track's colour, inside its border where the first step's fill has not come yet.
            if (!bTrackRead)
                uiTrack = _roWatched.m_fn_uiGetPixel(oBar.m_iX + oBar.m_iWidth * 3 / 4, oBar.m_iY + oBar.m_iHeight / 2);
            bTrackRead = true;
            aiWidths.push_back(fnFillWidth(_roWatched, oBar, uiTrack));
        });
        _roRun.m_fn_vCallScriptInts("UiTest_LoadingLoop", {g_iLoadingSteps});
        _roRun.m_fn_vSetFrameWatcher(nullptr);
        _roRun.m_fn_vCallScriptInts("UiTest_LoadingEnd", {});
    });
    oRun.m_fn_vWaitFrames("loading-ended", 2);
    oRun.m_fn_vCheck("bar-gone", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_poFindControl("loading.bar") == nullptr ? "" : "the bar stays after the loading's end";
    });
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);

    ASSERT_EQ(aiWidths.size(), static_cast<std::size_t>(g_iLoadingSteps)) << "frames drawn by the loading loop";
    std::string strWidths;
    for (int iWidth : aiWidths)
        strWidths += std::to_string(iWidth) + " ";
    for (std::size_t i = 1; i < aiWidths.size(); ++i)
        EXPECT_GT(aiWidths[i], aiWidths[i - 1]) << "step " << i + 1 << ": " << strWidths;
    EXPECT_NEAR(aiWidths.back(), oBar.m_iWidth, 2) << strWidths;
    EXPECT_NEAR(aiWidths.front(), oBar.m_iWidth / g_iLoadingSteps, 2) << strWidths;
}
