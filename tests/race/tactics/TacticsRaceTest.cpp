// A whole one-day road race run headless with the tactics plugged in: the set-up gives the
// riders their leader types, the teams' strategic groups form in every road group, test rules
// decide for their leaders, and the race still reaches its end with every starter accounted for.
#include "TacticsTestSupport.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "rules/checkpoints/SprintList.h"
#include "race/server/kinds/NormalRace.h"
#include "race/server/field/StrategicGroup.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

constexpr int GAME_MODE_CLASSIC = 3;

// Test rules by race percentage: leaders fight for position in the middle of the race, control
// it near the end and follow otherwise.
int fnRuleAttackPositionMidRace(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    const float fPercent = _poCyclist->m_fn_fGetRacePercentage();
    if (fPercent < 30.0f || fPercent >= 60.0f)
        return eAI_Tactic_NotInitialized;
    *_pfEffortFactor = 1.0f;
    return eAI_Tactic_AttackPosition;
}

int fnRuleControlAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                          IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    if (_poCyclist->m_fn_fGetRacePercentage() < 80.0f)
        return eAI_Tactic_NotInitialized;
    *_pfEffortFactor = 0.9f;
    return eAI_Tactic_Control;
}

// The race's strategy, kept to look at: the tactics' own, whose one-day containers hold the test
// rules in place of the tables once the set-up has run.
class CTestRulesStrategy : public IRS2_CNormalStrategy
{
public:
    using IRS2_CNormalStrategy::IRS2_CNormalStrategy;
    void m_fn_vSetUp() override
    {
        IRS2_CNormalStrategy::m_fn_vSetUp();
        for (int t = 0; t < eLeaderType_Number; ++t)
        {
            IRS2_CRulesContainer& roRules = m_fn_roGetClassicRules(t);
            roRules.m_fn_vClear();
            roRules.m_fn_vAddRule(&fnTestRule<1, eAI_Tactic_Follow>, 1.0f, "follow");
            roRules.m_fn_vAddRule(&fnRuleAttackPositionMidRace, 2.0f, "attack position");
            roRules.m_fn_vAddRule(&fnRuleControlAtTheEnd, 3.0f, "control");
        }
    }
};
IRS2_CNormalStrategy* g_poStrategy = nullptr;

std::unique_ptr<IRS2_CStrategy> fnNewTestStrategy(IRS2_CAbstractRace& _roRace)
{
    auto poStrategy = std::make_unique<CTestRulesStrategy>(_roRace);
    g_poStrategy = poStrategy.get();
    return poStrategy;
}

// The riders the race tells the game it withdrew.
class CWithdrawals
{
public:
    CWithdrawals()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CWithdrawals::m_fn_iOnWithdraw);
        Reg_fnConnect(fn_poEvent_WithdrawCyclist(), &m_oSlot);
    }
    std::set<int> m_setIDs;

private:
    int m_fn_iOnWithdraw(int _iCyclist, int, int)
    {
        m_setIDs.insert(_iCyclist);
        return 0;
    }
    Reg_CSlot<int(int, int, int)> m_oSlot;
};

} // namespace

TEST(TacticsRace, AOneDayRaceRunsItsTacticsFromTheSetUpToTheEnd)
{
    CFixtureGame oWorld(RACE_FIELD_DB);
    oWorld.m_fn_vSetGameMode(GAME_MODE_CLASSIC);
    GM2_CGameManager_Common oCommon;
    CWithdrawals oWithdrawals;
    CTestCourse oCourse = fnBuildCourse(fnTestRoute(8000.0f));
    fn_poGetRandom()->m_fn_vSetSeed(64);
    IRS2_fnRegisterTactics();
    IRS2_fnSetStrategyFactory(&fnNewTestStrategy);
    IRS2_CNormalRace oRace(fnRaceArguments(1, oCourse));
    ASSERT_EQ(oRace.m_fn_iGetRaceRuleType(), eAIRuleType_Race_Classic);
    ASSERT_NE(g_poStrategy, nullptr);
    IRS2_CNormalCyclistManager& roManager = oRace.m_fn_roGetNormalCyclistManager();
    const int iNumStarters = roManager.m_fn_iGetNumCyclists();
    ASSERT_GT(iNumStarters, 0);

    // The set-up ran before the grid ordered the rosters, and still found its leaders.
    std::map<int, int> mapTypes;
    for (int i = 0; i < iNumStarters; ++i)
        ++mapTypes[roManager.m_fn_poGetManagedCyclist(i)->m_fn_iGetLeaderTypeMask()];
    EXPECT_GT(mapTypes[1 << eLeaderType_Sprinter], 0);
    EXPECT_LT(mapTypes[1 << eLeaderType_None], iNumStarters);

    std::set<int> setTactics;
    std::set<int> setRoles;
    std::set<int> setActions;
    int iMostGroupsLed = 0;
    oRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    for (int iFrame = 0; iFrame < 400000 && oRace.m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped; ++iFrame)
    {
        oRace.m_fn_vOnFrame(HARNESS_STEP);
        if (iFrame % 50 != 0)
            continue;
        for (int i = 0; i < iNumStarters; ++i)
        {
            const IRS2_CAbstractCyclist* poCyclist = roManager.m_fn_poGetManagedCyclist(i);
            setTactics.insert(poCyclist->m_fn_eGetTactic());
            setRoles.insert(poCyclist->m_fn_eGetRole());
            setActions.insert(poCyclist->m_fn_eGetAction());
        }
        IRS2_CTeamManager* poTeams = oRace.m_fn_poGetTeamManager();
        for (int t = 0; t < poTeams->m_fn_iGetNumValidTeam(); ++t)
        {
            int iLed = 0;
            for (int g = 0; g < IRS2_CTeam::s_iNumStrategicGroups; ++g)
                iLed += poTeams->m_fn_poGetValidTeam(t)->m_fn_poGetStrategicGroup(g)->m_fn_poGetLeader() != nullptr;
            iMostGroupsLed = std::max(iMostGroupsLed, iLed);
        }
    }
    IRS2_fnUnregisterTactics();
    g_poStrategy = nullptr;

    EXPECT_EQ(oRace.m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
    EXPECT_GT(iMostGroupsLed, 0);
    for (const int eTactic : {eAI_Tactic_Follow, eAI_Tactic_AttackPosition, eAI_Tactic_Control})
        EXPECT_EQ(setTactics.count(eTactic), 1u) << eTactic;
    EXPECT_GT(setRoles.size(), 2u);
    EXPECT_GT(setActions.size(), 2u);

    // Every starter crossed the line once or was withdrawn.
    const IRS2_CSprintList& roList = oRace.m_fn_roGetSprintList();
    const IRS2_CSprint* poArrival = roList.m_fn_poGetSprint(roList.m_fn_iGetNumSprints() - 1);
    std::map<int, int> mapArrived;
    for (int i = 0; i < poArrival->m_fn_iGetNumCyclistRecorded(); ++i)
        ++mapArrived[poArrival->m_fn_iGetCyclistID(i)];
    for (int i = 0; i < iNumStarters; ++i)
    {
        const int iID = roManager.m_fn_poGetManagedCyclist(i)->m_fn_iGetID();
        EXPECT_TRUE(mapArrived[iID] == 1 || (mapArrived[iID] == 0 && oWithdrawals.m_setIDs.count(iID) == 1)) << iID;
    }
}
