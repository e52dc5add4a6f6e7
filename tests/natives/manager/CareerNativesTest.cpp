// A career on the installation's world databases, acted on by a script through the game
// library's management natives with the world's own keys: a scout sent to an area makes a
// mission row, a secondary sponsor asked answers with the news of its decision, a rider's
// training plan is set, and a team's invitation to a race changes and reaches the peers.
#include "TestGame.h"
#include "TestScript.h"
#include "game/GameInstallation.h"
#include "support/LogCapture.h"

#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "game/HeadlessGame.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const g_szCareerScript = R"(
extern func i32x GameManager_GetScoutAreaLength(i32x area);
extern func i32x GameManager_SendScoutToArea(i32x area, i32x staff);
extern func i32x GameManager_AskingForSecondarySponsor(i32x team, i32x sponsor);
extern func void GameManager_SetTrainerAndExercise(i32x a, i32x b, i32x c);
extern func i32x GameManager_GetTransportCharges(i32x a, i32x race);
extern func void GameManager_ChangeInvitationState(i32x a, i32x b, i32x c);
export func i32x scout(i32x area, i32x staff)
{
    GameManager_SendScoutToArea(area, staff);
    return GameManager_GetScoutAreaLength(area);
}
export func i32x askSponsor(i32x team, i32x sponsor)
{
    return GameManager_AskingForSecondarySponsor(team, sponsor);
}
export func i32x train(i32x rider, i32x trainer, i32x exercise)
{
    GameManager_SetTrainerAndExercise(rider, trainer, exercise);
    return 1;
}
export func i32x invite(i32x team, i32x race, i32x state)
{
    GameManager_ChangeInvitationState(team, race, state);
    return GameManager_GetTransportCharges(team, race);
}
)";

class CareerNativesTest : public ::testing::Test
{
protected:
    CareerNativesTest()
    {
        m_oLibrary.m_fn_vSetGame(&m_oGame);
        m_oGame.m_poServer = &m_roDatabase;
        m_oGame.m_poClient = &m_roDatabase;
    }

    void SetUp() override { ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded()); }

    DBS_CAccessor m_fn_oColumn(int _iColumn) { return DBS_CAccessor(&m_roDatabase, _iColumn); }
    int m_fn_iGet(int _iColumn, int _iKey) { return m_fn_oColumn(_iColumn).iGet(EROW_Key, _iKey); }
    // The first key of a table (through its key column) whose row passes the test.
    template <typename TTest>
    int m_fn_iFirstKey(int _iKeyColumn, TTest _fnTest)
    {
        DBS_CAccessor oKeys = m_fn_oColumn(_iKeyColumn);
        for (int i = 0; i < oKeys.GetNumRows(); ++i)
            if (const int iKey = oKeys.iGet(EROW_Index, i); _fnTest(iKey))
                return iKey;
        return 0;
    }
    // The size of the changes the game database has not yet sent to its peers.
    std::uintmax_t m_fn_uiPendingChanges()
    {
        m_roDatabase.SaveDelta("pending.delta", 0, false);
        return std::filesystem::file_size("pending.delta");
    }

    LogCapture m_oLog;
    SGameInstallation m_oInstallation{VZV_GAME_DIR, "career_natives_install", 5};
    DBS_CDatabaseData& m_roDatabase = m_oInstallation.m_fn_roGetDatabase();
    CTestGame m_oGame;
    GameManager_Library m_oLibrary{nullptr};
};

TEST_F(CareerNativesTest, AScriptActsOnTheCareersRulesThroughTheManagementNatives)
{
    const int iTeam = m_fn_oColumn(GAM_user_fkIDteam).iGet(EROW_Index, 0);
    ASSERT_GT(iTeam, 0);
    Session_CHeadlessGame oGame(Session_eGame_Career, &m_roDatabase, 1);
    ASSERT_TRUE(oGame.m_fn_bStart());
    ASSERT_EQ(RegFire0(fn_poEvent_GetGameMode()), 1);
    CTestScript oScript(m_oLibrary, "career", g_szCareerScript);

    // A scout of the team sent to the first area of new riders.
    const int iScout = m_fn_iFirstKey(DYN_staff_IDstaff, [&](int _iStaff) { return m_fn_iGet(DYN_staff_fkIDteam, _iStaff) == iTeam; });
    const int iArea = m_fn_iFirstKey(STA_newrider_area_IDnewrider_area, [](int) { return true; });
    ASSERT_GT(iScout, 0);
    ASSERT_GT(iArea, 0);
    const int iMissions = m_fn_oColumn(DYN_scout_mission_IDscout_mission).GetNumRows();
    EXPECT_GT(oScript.m_fn_oCall("scout", {Net_fnInt(iArea), Net_fnInt(iScout)}).m_i32Value, 0);
    DBS_CAccessor oMissionStaff = m_fn_oColumn(DYN_scout_mission_fkIDstaff);
    ASSERT_EQ(oMissionStaff.GetNumRows(), iMissions + 1);
    EXPECT_EQ(oMissionStaff.iGet(EROW_Index, iMissions), iScout);
    EXPECT_EQ(m_fn_oColumn(DYN_scout_mission_fkIDnewrider_area).iGet(EROW_Index, iMissions), iArea);

    // A secondary sponsor asked: its decision comes as news to the team.
    const int iSponsor = m_fn_iFirstKey(DYN_secondary_sponsor_IDsecondary_sponsor, [](int) { return true; });
    ASSERT_GT(iSponsor, 0);
    const int iNews = m_fn_oColumn(DYN_news_IDnews).GetNumRows();
    const Net_CArgument oAnswer = oScript.m_fn_oCall("askSponsor", {Net_fnInt(iTeam), Net_fnInt(iSponsor)});
    EXPECT_EQ(oAnswer.GetType(), i32t);
    EXPECT_GT(m_fn_oColumn(DYN_news_IDnews).GetNumRows(), iNews);

    // A rider of the team trained by a trainer of the team on another exercise.
    const int iRider = m_fn_iFirstKey(DYN_cyclist_IDcyclist, [&](int _iRider) { return m_fn_iGet(DYN_cyclist_fkIDteam, _iRider) == iTeam; });
    const int iTrainer = m_fn_iFirstKey(DYN_staff_IDstaff, [&](int _iStaff) {
        const int iRole = m_fn_iGet(DYN_staff_fkIDstaff_role, _iStaff);
        return m_fn_iGet(DYN_staff_fkIDteam, _iStaff) == iTeam && (iRole == 4 || iRole == 5);
    });
    const int iExercise = m_fn_iFirstKey(STA_training_exercise_IDtraining_exercise, [&](int _iExercise) {
        return _iExercise != m_fn_iGet(DYN_cyclist_fkIDtraining_exercise, iRider);
    });
    ASSERT_GT(iRider, 0);
    ASSERT_GT(iTrainer, 0);
    ASSERT_GT(iExercise, 0);
    oScript.m_fn_oCall("train", {Net_fnInt(iRider), Net_fnInt(iTrainer), Net_fnInt(iExercise)});
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDstaff_trainer, iRider), iTrainer);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDtraining_exercise, iRider), iExercise);

    // The team's invitation to a race of its kind changes, and the change leaves for the peers
    // with the other changes waiting.
    const int iRace = m_fn_iFirstKey(STA_race_IDrace, [&](int _iRace) {
        const int iClass = m_fn_iGet(STA_race_fkIDnewUCI_class, _iRace);
        return iClass != STA_UCI_class_WorldChampionship && iClass != STA_UCI_class_WorldChampionshipITT &&
               RegFire2(GetInvitationState(), iTeam, _iRace) != 2;
    });
    ASSERT_GT(iRace, 0);
    m_roDatabase.SendSynchronization(nullptr);
    const std::uintmax_t uiNothingPending = m_fn_uiPendingChanges();
    DBS_CAccessor(&m_roDatabase, DYN_team_gene_i_transfer_level).iAdd(EROW_Key, iTeam, 1);
    EXPECT_GT(m_fn_uiPendingChanges(), uiNothingPending);
    const int iCharges = oScript.m_fn_oCall("invite", {Net_fnInt(iTeam), Net_fnInt(iRace), Net_fnInt(2)}).m_i32Value;
    EXPECT_EQ(RegFire2(GetInvitationState(), iTeam, iRace), 2);
    EXPECT_EQ(m_fn_uiPendingChanges(), uiNothingPending);
    EXPECT_GE(iCharges, 0);

    // The natives found the career and the keys they were given sound.
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! GameManager_"), 0u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("M\xe9thode disponible en mode carriere uniquement"), 0u);
}

} // namespace
