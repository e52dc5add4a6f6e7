// The manager's calendar and withdrawal services on the participation fixture: the game mode,
// the current race, a team's size and a rider's current stage, the stage dates of a season,
// the riders' birthdays, the last stage that ends a game, and a rider's withdrawal.
#include "ManagerTestSupport.h"

#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Registry.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/Roster.h"
#include "manager/modes/GameManagerFactory.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The calendar by date, all in one year: 52 (2 January, race 5's second), 11 (10 March), 21
// (15 March), 12 and 13 (20 and 21 March, race 1), 31 (1 July), 61 (24 September, the worlds)
// and 51 (30 December, race 5's first). The table holds 12 before 11.
class CalendarServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { m_poDatabase = fnLoadFixture("participation"); }
    void TearDown() override { m_poManager.reset(); }

    // A manager of that mode on that day, with that stage as the current one.
    GM2_CGameManager_Abstract& m_fn_roNew(int _iMode, int _iDay, int _iMonth, int _iYear, int _iStage)
    {
        m_poManager.reset();
        DBS_CAccessor(m_poDatabase.get(), GAM_config_gene_i_game_mode).iSet(EROW_Index, 0, _iMode);
        m_poManager = GM2_fnNewGameManager(_iMode, m_poDatabase.get());
        DBS_CAccessor(m_poDatabase.get(), GAM_config_fkIDstage).iSet(EROW_Index, 0, _iStage);
        m_poManager->m_fn_vSelectStartDate(_iDay, _iMonth, _iYear);
        return *m_poManager;
    }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    void m_fn_vSet(int _iColumn, int _iKey, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).iSet(EROW_Key, _iKey, _iValue);
    }
    std::vector<int> m_fn_aiRoster(int _iRace, int _iTeam)
    {
        const GM2_CRoster oRoster = RegFire2(GetRoster(), _iRace, _iTeam);
        return std::vector<int>(oRoster.m_aiCyclists, oRoster.m_aiCyclists + oRoster.m_fn_iGetNumCyclists());
    }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    std::unique_ptr<GM2_CGameManager_Abstract> m_poManager;
};

} // namespace

TEST_F(CalendarServicesTest, TheFixtureHoldsColumnsOfTheSchema)
{
    std::vector<std::string> astrProblems;
    EXPECT_TRUE(GD_Registry::CheckDatabase(*m_poDatabase, GD_eCheck_Subset, &astrProblems));
    for (const std::string& strProblem : astrProblems)
        ADD_FAILURE() << strProblem;
}

TEST_F(CalendarServicesTest, TheModeTheRaceAndTheTeamSizeAreAnswered)
{
    m_fn_roNew(GM2_eGameMode_Career, 20, 3, 2006, 12);
    EXPECT_EQ(RegFire0(fn_poEvent_GetGameMode()), GM2_eGameMode_Career);
    EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentRaceID()), 1);
    EXPECT_EQ(RegFire1(fn_poEvent_GetNumTeamCyclists(), 1), 2);
    EXPECT_EQ(RegFire1(fn_poEvent_GetNumTeamCyclists(), 61), 1);
    EXPECT_EQ(RegFire1(fn_poEvent_GetNumTeamCyclists(), 99), 0);
}

TEST_F(CalendarServicesTest, ARidersCurrentStageIsHisRacesLatestStageAlreadyReached)
{
    struct SCase
    {
        int m_iDay, m_iMonth, m_iCyclist, m_iStage;
    };
    const SCase aoCases[] = {
        {5, 3, 1, 0},   // before the race
        {10, 3, 1, 11}, // the first stage's day
        {20, 3, 1, 12}, // the second's, though the table holds it first
        {25, 3, 1, 13},
        {20, 3, 5, 0}, // rides no race
        {20, 3, 0, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(std::to_string(roCase.m_iDay) + "/" + std::to_string(roCase.m_iMonth) + " rider " +
                     std::to_string(roCase.m_iCyclist));
        m_fn_roNew(GM2_eGameMode_Career, roCase.m_iDay, roCase.m_iMonth, 2006, 0);
        EXPECT_EQ(RegFire1(fn_poEvent_GetCyclistCurrentStage(), roCase.m_iCyclist), roCase.m_iStage);
    }
}

TEST_F(CalendarServicesTest, DatesFromTheCurrentStageOnAreThisYearsAndTheOthersNextYears)
{
    m_fn_roNew(GM2_eGameMode_Career, 30, 12, 2006, 51);
    ASSERT_EQ(m_poManager->m_fn_iGetCurrentStageID(), 51);
    RegFire0(PrecomputeRaceDates());
    EXPECT_EQ(m_fn_iGet(STA_stage_gene_i_computed_date, 51), SystemTime::s_fn_iMakeTime(2006, 12, 30));
    EXPECT_EQ(m_fn_iGet(STA_stage_gene_i_computed_date, 52), SystemTime::s_fn_iMakeTime(2007, 1, 2));
    EXPECT_EQ(m_fn_iGet(STA_stage_gene_i_computed_date, 61), SystemTime::s_fn_iMakeTime(2007, 9, 24));

    // For a year: every stage in the current year plus the offset.
    RegFire1(PrecomputeRaceDatesForYear(), 1);
    EXPECT_EQ(m_fn_iGet(STA_stage_gene_i_computed_date, 51), SystemTime::s_fn_iMakeTime(2007, 12, 30));
    EXPECT_EQ(m_fn_iGet(STA_stage_gene_i_computed_date, 11), SystemTime::s_fn_iMakeTime(2007, 3, 10));
}

TEST_F(CalendarServicesTest, RidersAgeOnTheirBirthdayAndTheTwentyNinthOfFebruaryInLeapYearsOnly)
{
    struct SCase
    {
        int m_iDay, m_iMonth, m_iYear;
        int m_iAge1, m_iAge2; // rider 1, born 29 February, 25; rider 2, born 2 January, 30
    };
    const SCase aoCases[] = {
        {29, 2, 2008, 26, 30},
        {28, 2, 2007, 25, 30},
        // 29 February of 2007 is 1 March: no birthday.
        {1, 3, 2007, 25, 30},
        {2, 1, 2007, 25, 31},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(std::to_string(roCase.m_iDay) + "/" + std::to_string(roCase.m_iMonth) + "/" +
                     std::to_string(roCase.m_iYear));
        m_fn_vSet(DYN_cyclist_gene_i_age, 1, 25);
        m_fn_vSet(DYN_cyclist_gene_i_age, 2, 30);
        m_fn_roNew(GM2_eGameMode_Career, roCase.m_iDay, roCase.m_iMonth, roCase.m_iYear, 0).m_fn_vBirthdays();
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_age, 1), roCase.m_iAge1);
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_age, 2), roCase.m_iAge2);
    }
}

TEST_F(CalendarServicesTest, AWithdrawnRiderLeavesHisRosterAndTheClassifications)
{
    m_fn_roNew(GM2_eGameMode_Career, 20, 3, 2006, 12);
    RegFire3(fn_poEvent_WithdrawCyclist(), 1, 1, 12);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_race_b_withdrawal, 1), 1);
    EXPECT_EQ(m_fn_aiRoster(1, 1), (std::vector<int>{2}));
    // Stage rows of stage 12 and race rows of race 1 for rider 1 only.
    const int aiStageStates[] = {2, 2, 1, 1};
    const int aiRaceStates[] = {2, 2, 1, 1};
    for (int iRow = 1; iRow <= 4; ++iRow)
    {
        EXPECT_EQ(m_fn_iGet(DYN_classification_stage_vab5_fkIDclassification_state, iRow), aiStageStates[iRow - 1]) << iRow;
        EXPECT_EQ(m_fn_iGet(DYN_classification_race_vab5_fkIDclassification_state, iRow), aiRaceStates[iRow - 1]) << iRow;
    }

    // A rider outside the roster leaves it as it was.
    RegFire3(fn_poEvent_WithdrawCyclist(), 5, 1, 12);
    EXPECT_EQ(m_fn_aiRoster(1, 3), (std::vector<int>{4}));
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_race_b_withdrawal, 5), 1);
}

TEST_F(CalendarServicesTest, ASeasonGameEndsAfterItsLastFlaggedStage)
{
    GM2_CGameManager_Abstract& roSeason = m_fn_roNew(GM2_eGameMode_Season, 20, 3, 2006, 12);
    // The season game clears every flag; races 1 and 2 are this season's.
    for (int iStage : {11, 12, 13, 21})
        m_fn_vSet(STA_stage_gene_i_playable, iStage, 1);
    ASSERT_EQ(roSeason.m_fn_iGetCurrentStageID(), 12);
    EXPECT_EQ(roSeason.m_fn_bIsLastStage(), 0);
    roSeason.m_fn_vEndStage(nullptr, 0, nullptr);
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), GAM_config_gene_i_finished).iGet(EROW_Index, 0), 0);
    ASSERT_EQ(roSeason.m_fn_iGetCurrentStageID(), 13);
    roSeason.m_fn_vEndStage(nullptr, 0, nullptr);
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), GAM_config_gene_i_finished).iGet(EROW_Index, 0), 1);
    EXPECT_EQ(roSeason.m_fn_iGetCurrentStageID(), 13);

    // Without any flagged stage no stage is the last.
    DBS_CAccessor(m_poDatabase.get(), STA_stage_gene_i_playable).iSetAllRows(0);
    EXPECT_EQ(roSeason.m_fn_bIsLastStage(), 0);
}
