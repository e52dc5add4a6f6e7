// A player's order in a running headless road race: the order reaches the rider through his
// team's individual-order entry and turns into his role within the same tick, while the
// computer's riders go on deciding around him.
#include "TacticsTestSupport.h"

#include "core/tools/Random.h"
#include "manager/base/GameManager_Common.h"
#include "race/server/kinds/NormalRace.h"
#include "race/tactics/common/CyclistInterfaces.h"

#include <gtest/gtest.h>

namespace {

constexpr int GAME_MODE_CLASSIC = 3;

TEST(PlayerOrdersRace, APlayersRiderGivenTheAttackOrderChangesRoleWithinTheTick)
{
    CFixtureGame oWorld(RACE_FIELD_DB);
    oWorld.m_fn_vSetGameMode(GAME_MODE_CLASSIC);
    GM2_CGameManager_Common oCommon;
    CTestCourse oCourse = fnBuildCourse(fnTestRoute(8000.0f));
    fn_poGetRandom()->m_fn_vSetSeed(63);
    IRS2_fnRegisterTactics();
    {
        IRS2_CNormalRace oRace(fnRaceArguments(1, oCourse));
        IRS2_CTeamManager* poTeams = oRace.m_fn_poGetTeamManager();
        ASSERT_NE(poTeams, nullptr);
        ASSERT_GT(poTeams->m_fn_iGetNumValidTeam(), 0);
        IRS2_CTeam* poTeam = poTeams->m_fn_poGetValidTeam(0);
        IRS2_CAbstractCyclist* poRider = poTeam->m_fn_poGetMember(0);
        ASSERT_NE(poRider, nullptr);
        // The player takes the rider over with the road race's individual orders.
        IRS2_fnGiveIndividualOrder(poTeam, 1, 0, 0, 1, 0.0f);
        ASSERT_FALSE(poRider->m_fn_roGetOrderControllers().m_fn_bIsComputerControlled());

        // A minute into the race, with the field rolling and the tactics deciding.
        oRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        for (int iFrame = 0; iFrame < 3000; ++iFrame)
            oRace.m_fn_vOnFrame(HARNESS_STEP);
        ASSERT_EQ(oRace.m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Running);
        ASSERT_NE(poRider->m_fn_eGetRole(), eAI_Role_Attacker);

        IRS2_fnGiveIndividualOrder(poTeam, 1, IRS_eIndividualOrder, IRS_eIndivOrderTypeAttack, 0, 0.0f);
        oRace.m_fn_vOnFrame(HARNESS_STEP);
        EXPECT_EQ(poRider->m_fn_eGetRole(), eAI_Role_Attacker);
        EXPECT_EQ(poRider->m_fn_iGetNetAction(), eNetAction_OrderAttack);
        // The attack holds on the following ticks, whatever the tactics decide for his team.
        for (int iFrame = 0; iFrame < 50; ++iFrame)
            oRace.m_fn_vOnFrame(HARNESS_STEP);
        EXPECT_EQ(poRider->m_fn_eGetRole(), eAI_Role_Attacker);
    }
    IRS2_fnUnregisterTactics();
}

} // namespace
