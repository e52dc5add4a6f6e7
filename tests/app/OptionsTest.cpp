// The options screen's walk on the null devices: the same steps as on the real ones, without
// their pixels; then the options written are read back at the next start, where the renderer
// takes the post-processing and the glow. The menus' music: its playlist played piece after
// piece.
#include "OptionsWalk.h"
#include "render/GFContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

TEST(Options, ModesVolumesCancelOkAndTheLanguageAsAPlayerSetsThem)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("options", false), oDisplay);
    SOptionsWalk oWalk;
    fnAddOptionsWalk(oRun, "options", &oWalk);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);

    // The next start reads the options written back as they were set.
    AppTestkit_SHarnessSetup oSetup = fnWalkSetup("options-again", false);
    oSetup.m_aoInstallFiles.emplace_back(oWalk.m_strOptionsFile, "UserHome/AppData/Config/Options.xml");
    AppTestkit_CProgramHarness oAgain(oSetup, oDisplay);
    oAgain.m_fn_vWaitForScreen("title", "title");
    oAgain.m_fn_vCheck("read-back", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (static_cast<int>(fnOption(_roRun, g_iOptionLanguage)) != 21)
            return "option 27 is " + std::to_string(fnOption(_roRun, g_iOptionLanguage));
        if (fnOption(_roRun, g_iOptionPostProcessing) != 1.0f || fnOption(_roRun, g_iOptionGlow) != 1.0f)
            return "options 44 and 45 read back as " + std::to_string(fnOption(_roRun, g_iOptionPostProcessing)) + " and " +
                   std::to_string(fnOption(_roRun, g_iOptionGlow));
        return fnMusicIs(30.0f)(_roRun);
    });
    // The graphic configuration is read when the renderer starts: the switches ticked before
    // are on from this start.
    oAgain.m_fn_vCheck("renderer-settings", [](AppTestkit_CProgramHarness&) -> std::string {
        if (!GFContext::HasInstance())
            return "no graphic settings";
        const GFContext& roContext = GFContext::GetInstance();
        return roContext.m_bPostProcessing && roContext.m_bGlow ? "" : "post-processing " + std::to_string(roContext.m_bPostProcessing) +
                                                                           ", glow " + std::to_string(roContext.m_bGlow);
    });
    oAgain.m_fn_iRun();
    EXPECT_TRUE(oAgain.m_fn_rastrGetFailures().empty()) << oAgain.m_fn_strGetFailures();
}

// The menus play the playlist of the run folder's "Sound/Music": every piece found, each followed
// by the next as it ends and the last by the first. The run's pieces are made short (the whistle
// of the menus' effects under each piece's name), so that the playlist turns over within the walk.
TEST(Options, TheMenusPlayTheirPlaylistPieceAfterPiece)
{
    AppTestkit_SHarnessSetup oSetup = fnWalkSetup("playlist");
    const std::string strGame = VZV_GAME_DIR;
    int iPieces = 0;
    for (const std::filesystem::directory_entry& roEntry : std::filesystem::directory_iterator(strGame + "/Sound/Music"))
        if (roEntry.path().extension() == ".ogg")
        {
            ++iPieces;
            oSetup.m_aoInstallFiles.emplace_back(strGame + "/Sound/Menu/race_whistle.ogg", "Sound/Music/" + roEntry.path().filename().string());
        }
    ASSERT_GE(iPieces, 4) << "the theme and the pieces of the playlist";
    oSetup.m_iMaxFrames = 40000;
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(std::move(oSetup), oDisplay);
    // The pieces in the order they played, and their names.
    std::vector<int> aiPlayed;
    std::set<std::string> astrNames;
    oRun.m_fn_vWaitForScreen("title", "title");
    oRun.m_fn_vCheck("all-pieces", [iPieces](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iLoaded = _roRun.m_fn_iCallScript("UiTest_MusicPieces");
        return iLoaded == iPieces ? "" : std::to_string(iLoaded) + " pieces in the playlist of a folder of " + std::to_string(iPieces);
    });
    oRun.m_fn_vWaitUntil("turned-over", [&aiPlayed, &astrNames, iPieces](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iPiece = _roRun.m_fn_iCallScript("UiTest_MusicPiece");
        if (aiPlayed.empty() || aiPlayed.back() != iPiece)
        {
            aiPlayed.push_back(iPiece);
            astrNames.insert(_roRun.m_fn_strCallScript("UiTest_MusicPieceName"));
        }
        return static_cast<int>(aiPlayed.size()) > iPieces + 1 ? "" : std::to_string(aiPlayed.size()) + " pieces played";
    }, 30000);
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    ASSERT_FALSE(aiPlayed.empty());
    for (std::size_t i = 1; i < aiPlayed.size(); ++i)
        EXPECT_EQ(aiPlayed[i], (aiPlayed[i - 1] + 1) % iPieces) << "after piece " << aiPlayed[i - 1];
    EXPECT_EQ(static_cast<int>(astrNames.size()), iPieces);
    EXPECT_EQ(astrNames.count(""), 0u);
}
