// A stage of a stage race run headless with the tactics' own strategy: the stage strategies give
// the riders their stage-race leader types and build the stage-race tables, the riders decide by
// them, and the stage ends with every starter arrived once or withdrawn, without an assertion
// report from the tactics.
#include "TacticsTestSupport.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "rules/checkpoints/SprintList.h"
#include "race/server/kinds/NormalRace.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

} // namespace

// The profiles world's "Tour of Profiles" (stages 1 to 5) in a career game: its third stage,
// a mountain stage in the middle of the race.
TEST(TourRulesRace, AMiddleStageOfAStageRaceRunsOnItsTablesToTheEnd)
{
    constexpr int TOUR_RACE_STAGE = 3;
    LogCapture oLog;
    CFixtureGame oWorld(RACE_FIELD_DB);
    GM2_CGameManager_Common oCommon;
    CRawRaceDayRatings oCharacteristics;
    CTestCourse oCourse = fnBuildCourse(fnTestRoute(3000.0f));
    fn_poGetRandom()->m_fn_vSetSeed(23);
    IRS2_fnRegisterTactics();
    {
        IRS2_CNormalRace oRace(fnRaceArguments(TOUR_RACE_STAGE, oCourse));
        ASSERT_EQ(oRace.m_fn_iGetRaceRuleType(), eAIRuleType_Race_Tour);
        IRS2_CAbstractCyclistManager& roManager = *oRace.m_fn_poGetCyclistManager();
        const int iNumStarters = roManager.m_fn_iGetNumCyclists();
        ASSERT_GT(iNumStarters, 0);
        std::set<int> setTactics;
        oRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        for (int iFrame = 0; iFrame < 400000 && oRace.m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped; ++iFrame)
        {
            oRace.m_fn_vOnFrame(HARNESS_STEP);
            if (iFrame % 25 != 0)
                continue;
            for (int i = 0; i < iNumStarters; ++i)
                setTactics.insert(roManager.m_fn_poGetManagedCyclist(i)->m_fn_eGetTactic());
        }
        ASSERT_EQ(oRace.m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
        // The tables decide more than following the wheels.
        setTactics.erase(eAI_Tactic_NotInitialized);
        setTactics.erase(eAI_Tactic_Follow);
        EXPECT_FALSE(setTactics.empty());
        const std::vector<int> vecUnaccounted = fnUnaccountedStarters(oRace, iNumStarters, oWorld.m_fn_roGetDatabase());
        EXPECT_TRUE(vecUnaccounted.empty()) << vecUnaccounted.size() << " starters neither arrived once nor withdrawn, the first "
                                            << vecUnaccounted.front();
    }
    IRS2_fnUnregisterTactics();
    for (const std::string& strReport : fnTacticsReports(oLog.m_fn_strText()))
        ADD_FAILURE() << strReport;
}
