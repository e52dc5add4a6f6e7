// A whole road race whose every rule container holds the common rules alone: the riders take
// their tactics from those rules, and the race ends with every starter arrived once or
// withdrawn, without an assertion report from the tactics.
#include "TacticsTestSupport.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "race/checkpoints/SprintList.h"
#include "race/server/NormalRace.h"
#include "race/tactics/CommonRules.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

constexpr int COMMON_RULES_GAME_MODE_CLASSIC = 3;

// The tactics' strategy whose containers hold the common rules alone once the set-up has run.
class CCommonRulesStrategy : public IRS2_CNormalStrategy
{
public:
    using IRS2_CNormalStrategy::IRS2_CNormalStrategy;
    void m_fn_vSetUp() override
    {
        IRS2_CNormalStrategy::m_fn_vSetUp();
        for (int t = 0; t < eLeaderType_Number; ++t)
            m_fn_roGetClassicRules(t).m_fn_vClear();
        for (int i = 0; i < IRS2_g_iNumCommonRules; ++i)
        {
            const IRS2_SCommonRule& roRule = IRS2_g_aoCommonRules[i];
            for (int t = 0; t < eLeaderType_Number; ++t)
                m_fn_roGetClassicRules(t).m_fn_vAddRule(roRule.m_fnRule, roRule.m_fPriority, roRule.m_szName);
            for (int t = 0; t < eRaceLeaderType_Number; ++t)
                m_fn_roGetTourRules(t).m_fn_vAddRule(roRule.m_fnRule, roRule.m_fPriority, roRule.m_szName);
        }
    }
};

std::unique_ptr<IRS2_CStrategy> fnNewCommonRulesStrategy(IRS2_CAbstractRace& _roRace)
{
    return std::make_unique<CCommonRulesStrategy>(_roRace);
}

TEST(CommonRulesRaceTest, WithTheCommonRulesAloneRidersTakeTacticsAndEveryStarterIsAccountedFor)
{
    LogCapture oLog;
    CFixtureGame oWorld(RACE_FIELD_DB);
    oWorld.m_fn_vSetGameMode(COMMON_RULES_GAME_MODE_CLASSIC);
    GM2_CGameManager_Common oCommon;
    CTestCourse oCourse = fnBuildCourse(fnTestRoute(8000.0f));
    fn_poGetRandom()->m_fn_vSetSeed(17);
    IRS2_fnRegisterTactics();
    IRS2_fnSetStrategyFactory(&fnNewCommonRulesStrategy);
    {
        IRS2_CNormalRace oRace(fnRaceArguments(1, oCourse));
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
            for (int g = 0; g < roManager.m_fn_iGetNumGroups(); ++g)
            {
                const IRS2_CPeloton* poGroup = roManager.m_fn_poGetGroup(g);
                for (int i = 0; i < poGroup->m_fn_iGetNumCyclists(); ++i)
                    setTactics.insert(poGroup->m_fn_poGetCyclist(i)->m_fn_eGetTactic());
            }
        }
        ASSERT_EQ(oRace.m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
        // The common rules are the only rules, so every decided tactic is theirs.
        setTactics.erase(eAI_Tactic_NotInitialized);
        EXPECT_FALSE(setTactics.empty());
        const IRS2_CSprintList& roList = oRace.m_fn_roGetSprintList();
        const IRS2_CSprint* poArrival = roList.m_fn_poGetSprint(roList.m_fn_iGetNumSprints() - 1);
        std::map<int, int> mapArrived;
        for (int i = 0; i < poArrival->m_fn_iGetNumCyclistRecorded(); ++i)
            ++mapArrived[poArrival->m_fn_iGetCyclistID(i)];
        for (int i = 0; i < iNumStarters; ++i)
        {
            const int iID = roManager.m_fn_poGetManagedCyclist(i)->m_fn_iGetID();
            EXPECT_TRUE(mapArrived[iID] == 1 ||
                        (mapArrived[iID] == 0 && oWorld.m_fn_roGetDatabase().Join(DYN_cyclist_race_b_withdrawal)->iGet(EROW_Key, iID) == 1))
                << iID;
        }
    }
    IRS2_fnUnregisterTactics();
    // The common rules raise no report of their own all race long.
    std::istringstream oLines(oLog.m_fn_strText());
    for (std::string strLine; std::getline(oLines, strLine);)
        EXPECT_FALSE(strLine.find("race/tactics/") != std::string::npos && strLine.find("ASSERT ! ") != std::string::npos)
            << strLine;
}

} // namespace
