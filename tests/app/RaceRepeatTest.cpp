// The same seed and the same input give the same race: two runs of the program on the null
// devices, each a career turned to its first stage day, the race watched in 3D on a short stage
// ("-minirace") with one attack ordered by a row's click, the replay saved; both give the stage
// the same classification and write the same replay file, byte for byte.
#include "RaceEndToEnd.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

// What a run leaves: the stage's classification, rider by rank, and the replay file's bytes.
struct SRaceOutcome
{
    std::vector<std::string> m_astrRanks;
    std::string m_strReplay;
};

void fnRunRace(const std::filesystem::path& _oFolder, SRaceOutcome* _poOutcome)
{
    std::filesystem::create_directories(_oFolder);
    NullHarnessDisplay oDisplay;
    App_SHarnessSetup oSetup = fnRaceSetup(_oFolder, "race-repeat");
    oSetup.m_uiSeed = g_uiEndToEndSeed;
    oSetup.m_strArtefactsFolder.clear();
    // The game clock moves on by a 60 Hz frame a frame: the steps a frame runs, and so the race
    // time an injected click reaches the race at, do not hang on how fast the machine is.
    oSetup.m_dFixedFrameSeconds = 1.0 / 60.0;
    App_CProgramHarness oRun(oSetup, oDisplay);
    fnToTheRace(oRun);
    oRun.m_fn_vClick("speed-10-to-start", "race.speed.10");
    oRun.m_fn_vWaitUntil("started", [](App_CProgramHarness& _roRun) -> std::string {
        const int iType = _roRun.m_fn_iCallScript("UiTest_RaceRiderAIType", {"0"});
        return iType >= 0 && iType != 1 ? "" : "the riders wait at the start";
    }, 3000);
    oRun.m_fn_vClick("row-1", "race.rider.r1");
    oRun.m_fn_vClick("attack", "race.order.attack");
    oRun.m_fn_vWaitUntil("finished", fnRacePhase(g_iRacePhaseSprints), 15000);
    oRun.m_fn_vClick("sprints-next", "race.sprints.next");
    for (const char* szStep : {"podium-1", "podium-2", "podium-3"})
        oRun.m_fn_vClick(szStep, "race.podium.next");
    oRun.m_fn_vClick("moments-next", "race.moments.next");
    oRun.m_fn_vClick("replay-save", "race.replay.save");
    oRun.m_fn_vCheck("outcome", [_poOutcome](App_CProgramHarness& _roRun) -> std::string {
        for (int iRank = 1;; ++iRank)
        {
            const std::string strRider = _roRun.m_fn_strCallScript("UiTest_StageRider", {std::to_string(iRank)});
            if (strRider.empty())
                break;
            _poOutcome->m_astrRanks.push_back(strRider);
        }
        std::ifstream oFile(_roRun.m_fn_strCallScript("UiTest_RaceReplayFile"), std::ios::binary);
        _poOutcome->m_strReplay.assign(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
        return !_poOutcome->m_astrRanks.empty() && !_poOutcome->m_strReplay.empty() ? "" : "no classification or no replay file";
    });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

} // namespace

TEST(RaceRepeat, TheSameSeedAndInputGiveTheSameResultAndReplay)
{
    ScratchFolder oScratch("race-repeat");
    SRaceOutcome oFirst;
    SRaceOutcome oSecond;
    fnRunRace(oScratch.m_fn_oGetPath() / "first", &oFirst);
    fnRunRace(oScratch.m_fn_oGetPath() / "second", &oSecond);
    ASSERT_FALSE(oFirst.m_astrRanks.empty());
    EXPECT_EQ(oFirst.m_astrRanks, oSecond.m_astrRanks);
    EXPECT_EQ(oFirst.m_strReplay.size(), oSecond.m_strReplay.size());
    EXPECT_TRUE(oFirst.m_strReplay == oSecond.m_strReplay) << "the two replay files differ";
}
