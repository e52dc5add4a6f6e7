// The options screen's walk on the null devices: the same steps as on the real ones, without
// their pixels; then the options written are read back at the next start, where the renderer
// takes the post-processing and the glow.
#include "OptionsWalk.h"
#include "render/GFContext.h"

#include <gtest/gtest.h>

TEST(Options, ModesVolumesCancelOkAndTheLanguageAsAPlayerSetsThem)
{
    NullHarnessDisplay oDisplay;
    App_CProgramHarness oRun(fnWalkSetup("options", false), oDisplay);
    SOptionsWalk oWalk;
    fnAddOptionsWalk(oRun, "options", &oWalk);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);

    // The next start reads the options written back as they were set.
    App_SHarnessSetup oSetup = fnWalkSetup("options-again", false);
    oSetup.m_aoInstallFiles.emplace_back(oWalk.m_strOptionsFile, "UserHome/AppData/Config/Options.xml");
    App_CProgramHarness oAgain(oSetup, oDisplay);
    oAgain.m_fn_vWaitForScreen("title", "title");
    oAgain.m_fn_vCheck("read-back", [](App_CProgramHarness& _roRun) -> std::string {
        if (static_cast<int>(fnOption(_roRun, g_iOptionLanguage)) != 21)
            return "option 27 is " + std::to_string(fnOption(_roRun, g_iOptionLanguage));
        if (fnOption(_roRun, g_iOptionPostProcessing) != 1.0f || fnOption(_roRun, g_iOptionGlow) != 1.0f)
            return "options 44 and 45 read back as " + std::to_string(fnOption(_roRun, g_iOptionPostProcessing)) + " and " +
                   std::to_string(fnOption(_roRun, g_iOptionGlow));
        return fnMusicIs(30.0f)(_roRun);
    });
    // The graphic configuration is read when the renderer starts: the switches ticked before
    // are on from this start.
    oAgain.m_fn_vCheck("renderer-settings", [](App_CProgramHarness&) -> std::string {
        if (!GFContext::HasInstance())
            return "no graphic settings";
        const GFContext& roContext = GFContext::GetInstance();
        return roContext.m_bPostProcessing && roContext.m_bGlow ? "" : "post-processing " + std::to_string(roContext.m_bPostProcessing) +
                                                                           ", glow " + std::to_string(roContext.m_bGlow);
    });
    oAgain.m_fn_iRun();
    EXPECT_TRUE(oAgain.m_fn_rastrGetFailures().empty()) << oAgain.m_fn_strGetFailures();
}
