// The form rules (a stage's wear, the daily recovery) and the recuperation state, then both
// processes over the riders of a fixture.
#include "manager/results/evolution/GameProcess_ComputeRecup.h"
#include "manager/results/evolution/GameProcess_FormeRaceSeason.h"

#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/ManagerSignals.h"

namespace {

// Counted in seconds. m_fn_iGetDate answers this value as the current date and fnDaysLater adds
// whole days to it, so the gap between the two is an exact number of days.
constexpr std::int32_t g_iToday = 1173528000;
constexpr std::int32_t g_iOneDay = 24 * 60 * 60;

// Answers the signals the two processes fire: a form of 50 and a recuperation score of 50
// for everyone, today's date, and the current stage of riders 1 (stage 2) and 3 (stage 1).
class CRiderAnswers
{
public:
    // Each slot gets its delegate before it is connected, so a signal cannot reach a slot without
    // a target. The delegates hold this object's address: keep an instance where it was built and
    // alive while a process runs, and do not copy it.
    CRiderAnswers()
    {
        m_oForme.m_fn_vSetDelegate(this, &CRiderAnswers::m_fn_fGetForme);
        Reg_fnConnect(GetForme(), &m_oForme);
        m_oScore.m_fn_vSetDelegate(this, &CRiderAnswers::m_fn_fGetScore);
        Reg_fnConnect(GetCriteriumScore(), &m_oScore);
        m_oDate.m_fn_vSetDelegate(this, &CRiderAnswers::m_fn_iGetDate);
        Reg_fnConnect(fn_poEvent_GetCurrentDate(), &m_oDate);
        m_oStage.m_fn_vSetDelegate(this, &CRiderAnswers::m_fn_iGetStage);
        Reg_fnConnect(fn_poEvent_GetCyclistCurrentStage(), &m_oStage);
    }
    float m_fn_fGetForme(int) const { return 50.0f; }
    float m_fn_fGetScore(int, int) const { return 50.0f; }
    int m_fn_iGetDate() const { return g_iToday; }
    int m_fn_iGetStage(int _iCyclist) const { return _iCyclist == 1 ? 2 : _iCyclist == 3 ? 1 : 0; }

private:
    Reg_CSlot<float(int)> m_oForme;
    Reg_CSlot<float(int, int)> m_oScore;
    Reg_CSlot<int()> m_oDate;
    Reg_CSlot<int(int)> m_oStage;
};

float fnFloat(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iCyclist)
{
    return DBS_CAccessor(_poDatabase, _iColumn).fGet(EROW_Key, _iCyclist);
}

// A negative count gives a date before g_iToday, as the day-turn test does with -2.
SystemTime fnDaysLater(int _iDays)
{
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(g_iToday + _iDays * g_iOneDay);
    return oDate;
}

} // namespace

// The rows fit a loss of 1.7 + effort / 40 with the effort held between 20 and 100, and no loss
// for an effort of zero or less. Effort 60 costs 1.7 + 1.5 = 3.2, so 80 becomes 76.8; 10 costs the
// same 2.2 as 20, and 300 the same 4.2 as 100. Form 1 minus 4.2 stops at 0.
TEST(FormeRaceSeason, AStageWearsTheFormByItsEffort)
{
    const struct
    {
        float m_fForm;
        float m_fEffort;
        float m_fAfter;
    } aCases[] = {
        {80.0f, 0.0f, 80.0f},  {80.0f, -5.0f, 80.0f}, {80.0f, 10.0f, 77.8f}, {80.0f, 20.0f, 77.8f},
        {80.0f, 60.0f, 76.8f}, {80.0f, 100.0f, 75.8f}, {80.0f, 300.0f, 75.8f}, {1.0f, 100.0f, 0.0f},
    };
    for (const auto& roCase : aCases)
        EXPECT_NEAR(GM2_fnFormAfterStage(roCase.m_fForm, roCase.m_fEffort), roCase.m_fAfter, 1e-4f)
            << roCase.m_fForm << " " << roCase.m_fEffort;
}

// The rows fit a daily gain of 0.2 plus 0.02 per point of reserve, with the reserve held between 0
// and 40: 20 gives 0.6, 50 the same 1.0 as 40, and -10 the same 0.2 as 0. Above form 15 the gain
// shrinks in a straight line to 0.3 at form 100. Three days from 10 start below 15, so they add 3
// * 1.0. The result is capped: 99.9 + 0.3 stops at 100.
TEST(FormeRaceSeason, TheFormReturnsDayByDayAtASpeedOfTheReserve)
{
    const struct
    {
        float m_fForm;
        float m_fReserve;
        int m_iDays;
        float m_fAfter;
    } aCases[] = {
        {10.0f, 50.0f, 1, 11.0f}, {15.0f, 40.0f, 1, 16.0f}, {100.0f, 50.0f, 1, 100.0f}, {99.9f, 50.0f, 1, 100.0f},
        {10.0f, 0.0f, 1, 10.2f},  {10.0f, 20.0f, 1, 10.6f}, {10.0f, 50.0f, 3, 13.0f},   {10.0f, -10.0f, 1, 10.2f},
    };
    for (const auto& roCase : aCases)
        EXPECT_NEAR(GM2_fnFormAfterDays(roCase.m_fForm, roCase.m_fReserve, roCase.m_iDays), roCase.m_fAfter, 1e-4f)
            << roCase.m_fForm << " " << roCase.m_fReserve << " " << roCase.m_iDays;
    // At form 100 the recovery is 0.3 a day: seen just below the cap.
    EXPECT_NEAR(GM2_fnFormAfterDays(99.0f, 50.0f, 1) - 99.0f, 1.0f - 0.7f * 84.0f / 85.0f, 1e-4f);
}

// The sum picks a band, which the form then shifts. With nothing accumulated the last and previous
// efforts are ignored: 90 and 90 still give a sum of 0. On stage 1 a sum of 4.00 becomes 4.57 at
// score 50, which crosses the limit of 4.5 into state 2, but 4.19 at score 90, which stays in
// state 1. Sums of 30 and 500 share state 6, the end of the table at this form.
TEST(ComputeRecup, TheEffortSumAndTheFormGiveTheState)
{
    const struct
    {
        float m_fScore;
        float m_fForm;
        int m_iStage;
        float m_fLast;
        float m_fPrevious;
        float m_fAccumulated;
        int m_iState;
    } aCases[] = {
        // No accumulated effort: the sum is 0, only the form counts.
        {50.0f, 10.0f, 3, 90.0f, 90.0f, 0.0f, 4},
        {50.0f, 20.0f, 3, 90.0f, 90.0f, 0.0f, 7},
        {50.0f, 50.0f, 3, 90.0f, 90.0f, 0.0f, 2},
        {50.0f, 60.0f, 3, 90.0f, 90.0f, 0.0f, 1},
        {50.0f, 95.0f, 3, 90.0f, 90.0f, 0.0f, 1},
        // 450 accumulated: sum 4.5 stays in the first band; above it the second.
        {50.0f, 70.0f, -1, 0.0f, 0.0f, 450.0f, 1},
        {50.0f, 70.0f, -1, 0.0f, 0.0f, 460.0f, 2},
        // The first stage adds 0.57 at a score of 50 and less, 0.19 from 90.
        {50.0f, 70.0f, 1, 0.0f, 0.0f, 400.0f, 2},
        {90.0f, 70.0f, 1, 0.0f, 0.0f, 400.0f, 1},
        // Last and previous efforts: 100 / 100 + 60 / 15 + 60 / 30 = 7, the second band.
        {50.0f, 70.0f, 0, 60.0f, 60.0f, 100.0f, 2},
        // A heavy sum reaches the last bands; the form moves it further, within the table.
        {50.0f, 70.0f, 0, 0.0f, 0.0f, 3000.0f, 6},
        {50.0f, 70.0f, 0, 0.0f, 0.0f, 50000.0f, 6},
        {50.0f, 95.0f, 0, 0.0f, 0.0f, 3000.0f, 5},
    };
    for (const auto& roCase : aCases)
        EXPECT_EQ(GM2_CGameProcess_ComputeRecup::m_fn_iRecupState(roCase.m_fScore, roCase.m_fForm, roCase.m_iStage,
                                                                   roCase.m_fLast, roCase.m_fPrevious,
                                                                   roCase.m_fAccumulated),
                  roCase.m_iState)
            << roCase.m_fScore << " " << roCase.m_fForm << " " << roCase.m_iStage << " " << roCase.m_fAccumulated;
}

// Both hooks write fixed values, so no rider signals are answered here. Rider 3's reserve is still
// 0 after the first hook, which fills the form alone; the year turn then overwrites the 89.9 and
// fills the reserve as well.
TEST(FormeRaceSeason, ASingleRaceStartsAt89_9AndASeasonAt75WithAFullReserve)
{
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("evolution");
    CDatabaseAnswer oDatabase(poDatabase);
    GM2_CGameProcess_FormeRaceSeason oProcess;
    oProcess.m_fn_vOnInitOrInterSeason();
    for (int iCyclist : {1, 2, 3})
        EXPECT_FLOAT_EQ(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_forme, iCyclist), 89.9f) << iCyclist;
    EXPECT_FLOAT_EQ(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_season_reserve, 3), 0.0f);

    oProcess.m_fn_vOnYearTurn(fnDaysLater(1));
    for (int iCyclist : {1, 2, 3})
    {
        EXPECT_FLOAT_EQ(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_forme, iCyclist), 75.0f) << iCyclist;
        EXPECT_FLOAT_EQ(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_season_reserve, iCyclist), 50.0f) << iCyclist;
    }
}

TEST(FormeRaceSeason, AStageWearsFormAndReserveOfTheRidersWhoMadeAnEffort)
{
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("evolution");
    CDatabaseAnswer oDatabase(poDatabase);
    CRiderAnswers oAnswers;
    GM2_CGameProcess_FormeRaceSeason oProcess;
    // The form that wears is the 50 the signal answers, not the 10 stored for rider 1, and the
    // result is written to the column.
    oProcess.m_fn_vOnEndStage(2);
    // An effort of 60 takes 3.2 off the form of 50; the class wears 2.5 off the reserve.
    EXPECT_NEAR(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_forme, 1), 46.8f, 1e-4f);
    EXPECT_FLOAT_EQ(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_season_reserve, 1), 47.5f);
    EXPECT_FLOAT_EQ(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_forme, 2), 100.0f);
    EXPECT_FLOAT_EQ(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_season_reserve, 2), 50.0f);
    // This reserve started at 0: the wear has no floor there, and the daily recovery treats a
    // negative reserve like 0.
    EXPECT_FLOAT_EQ(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_season_reserve, 3), -2.5f);
}

// The answered date stays at g_iToday while the hook receives the other one. Here the stored forms
// count: in one day rider 1 goes from 10 to 11 with a reserve of 50, rider 3 from 10 to 10.2 with
// a reserve of 0, and rider 2 is already at the cap. A date two days back changes nothing.
TEST(FormeRaceSeason, EveryDayGivesFormBackByTheDaysPassed)
{
    const struct
    {
        int m_iDays;
        float m_afForms[3];
    } aCases[] = {
        {1, {11.0f, 100.0f, 10.2f}},
        {3, {13.0f, 100.0f, 10.6f}},
        {-2, {10.0f, 100.0f, 10.0f}},
    };
    for (const auto& roCase : aCases)
    {
        std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("evolution");
        CDatabaseAnswer oDatabase(poDatabase);
        CRiderAnswers oAnswers;
        GM2_CGameProcess_FormeRaceSeason oProcess;
        oProcess.m_fn_vOnDayTurn(fnDaysLater(roCase.m_iDays));
        for (int iCyclist : {1, 2, 3})
            EXPECT_NEAR(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_forme, iCyclist),
                        roCase.m_afForms[iCyclist - 1], 1e-4f)
                << roCase.m_iDays << " " << iCyclist;
    }
}

// The states use the efforts as they stood before they move on: rider 3 is judged on 200
// accumulated and ends with 260. Rider 1's state 4 is that of his stored form of 10, not of the 50
// the signal answers. Classic mode gives state 7 to all three, yet the efforts move on there too.
TEST(ComputeRecup, EveryRiderGetsAStateAndHisEffortsMoveOn)
{
    const struct
    {
        int m_iMode;
        int m_aiStates[3];
    } aCases[] = {
        // Rider 1 has no accumulated effort and low form; rider 2 no stage; rider 3 a sum of
        // 200 / 100 + 60 / 15 + 0.57 on his first stage, shifted by his low form.
        {GM2_eGameMode_Season, {4, 7, 5}},
        {GM2_eGameMode_Race, {4, 7, 5}},
        {GM2_eGameMode_Classic, {7, 7, 7}},
    };
    for (const auto& roCase : aCases)
    {
        std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("evolution");
        CDatabaseAnswer oDatabase(poDatabase);
        CRiderAnswers oAnswers;
        CGameModeAnswer oMode(roCase.m_iMode);
        GM2_CGameProcess_ComputeRecup oProcess;
        oProcess.m_fn_vOnEndStage(2);
        DBS_CAccessor oState(poDatabase.get(), DYN_cyclist_fitness_i_recovery_state);
        for (int iCyclist : {1, 2, 3})
            EXPECT_EQ(oState.iGet(EROW_Key, iCyclist), roCase.m_aiStates[iCyclist - 1])
                << roCase.m_iMode << " " << iCyclist;
        EXPECT_FLOAT_EQ(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_effort_previous_stage, 1), 60.0f);
        EXPECT_FLOAT_EQ(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_effort_accumulated, 1), 60.0f);
        EXPECT_FLOAT_EQ(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_effort_previous_stage, 2), 0.0f);
        EXPECT_FLOAT_EQ(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_effort_accumulated, 3), 260.0f);
        // The last effort is cleared once it has been moved on, so the next stage end cannot count
        // it twice.
        for (int iCyclist : {1, 2, 3})
            EXPECT_FLOAT_EQ(fnFloat(poDatabase.get(), DYN_cyclist_fitness_f_effort_last_stage, iCyclist), 0.0f);
    }
}
