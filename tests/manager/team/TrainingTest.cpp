// The daily training: the form, load and race-form rules, the points of a day, the levels they
// buy, the race form of a stage and the player's choice of trainer, on the training fixture.
#include "TrainingTestSupport.h"

#include "manager/team/GameProcess_TrainingVab6.h"

namespace {

using C = GM2_CGameProcess_TrainingVab6;

class TrainingTest : public CTrainingFixture
{
protected:
    float m_fn_fPlain(int _iCyclist) { return m_fn_fGet(DYN_cyclist_charac_f_plain, _iCyclist); }
    float m_fn_fPlainPoints(int _iCyclist) { return m_fn_fGet(DYN_cyclist_charac_f_plain_training, _iCyclist); }

    C m_oProcess;
};

} // namespace

TEST(TrainingRules, TheFormChangesByTheTableOfFormAndPercentage)
{
    const struct
    {
        float m_fForm;
        float m_fPercentage;
        float m_fChange;
    } aCases[] = {
        {55.0f, 60.0f, 0.3f},  {0.0f, 0.0f, -0.4f},  {9.9f, 100.0f, 1.0f}, {79.9f, 100.0f, 0.7f},
        {80.0f, 0.0f, -2.5f},  {95.0f, 70.0f, 0.0f}, {85.0f, 60.0f, -0.3f}, {40.0f, 40.0f, 0.0f},
    };
    for (const auto& roCase : aCases)
        EXPECT_FLOAT_EQ(C::m_fn_fGetTrainingFormChange(roCase.m_fForm, roCase.m_fPercentage), roCase.m_fChange)
            << roCase.m_fForm << " " << roCase.m_fPercentage;
}

TEST(TrainingRules, AnIndexOutsideTheFormTableChangesNothing)
{
    LogCapture oLog;
    EXPECT_EQ(C::m_fn_fGetTrainingFormChange(50.0f, 110.0f), 0.0f);
    EXPECT_EQ(C::m_fn_fGetTrainingFormChange(-12.0f, 50.0f), 0.0f);
    EXPECT_EQ(oLog.m_fn_uiCount("Mauvais index dans les valeurs d'update d'entrainement"), 2u);
}

TEST(TrainingRules, TheLoadSetsTheTrainingFormMaximum)
{
    const struct
    {
        float m_fLoad;
        float m_fMax;
    } aCases[] = {
        {0.0f, 80.0f},    {2500.0f, 80.0f}, {2500.5f, 78.0f}, {3000.0f, 76.0f}, {4000.0f, 72.0f},
        {4250.0f, 70.0f}, {5500.0f, 60.0f}, {6000.0f, 60.0f},
    };
    for (const auto& roCase : aCases)
        EXPECT_EQ(C::s_fn_fGetTrainingFormMax(roCase.m_fLoad), roCase.m_fMax) << roCase.m_fLoad;
}

TEST(TrainingRules, RaceDaysSetTheRaceFormMaximum)
{
    const struct
    {
        int m_iDays;
        float m_fMax;
    } aCases[] = {{0, 10.0f}, {6, 14.0f}, {15, 20.0f}, {50, 20.0f}, {73, 20.0f * 22.0f / 45.0f}, {95, 0.0f}, {96, 0.0f}};
    for (const auto& roCase : aCases)
        EXPECT_NEAR(C::s_fn_fGetRaceFormMax(roCase.m_iDays), roCase.m_fMax, 1e-5f) << roCase.m_iDays;
}

TEST(TrainingRules, TheLoadChangesByHowCloseTheFormIsToItsMaximum)
{
    const struct
    {
        float m_fForm;
        float m_fMax;
        float m_fPercentage;
        bool m_bPlayer;
        float m_fChange;
    } aCases[] = {
        {0.0f, 80.0f, 50.0f, false, -60.0f},  {10.0f, 80.0f, 50.0f, false, -45.0f}, {40.0f, 80.0f, 50.0f, false, 0.0f},
        {64.0f, 80.0f, 50.0f, false, 0.0f},   {66.0f, 80.0f, 50.0f, false, 5.0f},   {70.0f, 80.0f, 50.0f, false, 20.0f},
        {80.0f, 80.0f, 50.0f, false, 85.0f},  {90.0f, 80.0f, 50.0f, false, 85.0f},  {36.0f, 80.0f, 50.0f, false, -5.0f},
        // The player's riders pay 10 for each ten percent beyond their form's tens plus 3...
        {10.0f, 80.0f, 60.0f, true, -45.0f + 20.0f}, {10.0f, 80.0f, 40.0f, true, -45.0f},
        // ... but not in the steady band.
        {50.0f, 80.0f, 100.0f, true, 0.0f},
    };
    for (const auto& roCase : aCases)
        EXPECT_NEAR(C::s_fn_fGetLoadChange(roCase.m_fForm, roCase.m_fMax, roCase.m_fPercentage, roCase.m_bPlayer),
                    roCase.m_fChange, 1e-3f)
            << roCase.m_fForm << " " << roCase.m_fPercentage << " " << roCase.m_bPlayer;
}

TEST(TrainingRules, AStageGivesRaceFormByTheTrainingForm)
{
    const struct
    {
        float m_fForm;
        float m_fGain;
    } aCases[] = {{0.0f, 1.5f}, {25.0f, 2.25f}, {50.0f, 3.0f}, {60.0f, 3.0f}, {70.0f, 3.0f}, {75.0f, 2.5f}, {80.0f, 2.0f}, {95.0f, 2.0f}};
    for (const auto& roCase : aCases)
        EXPECT_FLOAT_EQ(C::s_fn_fGetStageRaceFormGain(roCase.m_fForm), roCase.m_fGain) << roCase.m_fForm;
}

TEST_F(TrainingTest, ALevelNeedsPointsByValueAndClass)
{
    const struct
    {
        float m_fValue;
        int m_iClass;
        float m_fNeed;
    } aCases[] = {
        {72.0f, 5, 540.0f}, {50.0f, 1, 50.0f}, {55.0f, 3, 137.5f}, {65.0f, 8, 162.5f},
        {80.0f, 6, 1000.0f}, {84.0f, 7, 1092.0f}, {90.0f, 2, 1350.0f}, {72.0f, 9, 324.0f},
    };
    for (const auto& roCase : aCases)
        EXPECT_FLOAT_EQ(m_oProcess.m_fn_fGetNumTrainingPointsForLevels(roCase.m_fValue, roCase.m_iClass), roCase.m_fNeed)
            << roCase.m_fValue << " " << roCase.m_iClass;
}

TEST_F(TrainingTest, DailyPointsAddClassManagerMoralAgeAndTrainer)
{
    const struct
    {
        int m_iClass;
        int m_iManager;
        float m_fMoral;
        int m_iAge;
        int m_iExercise;
        int m_iTrainer;
        float m_fPoints;
    } aCases[] = {
        {8, 8, 60.0f, 20, 2, DYN_staff_NO_TRAINER, 90.0f},
        {8, 8, 100.0f, 20, 2, DYN_staff_NO_TRAINER, 105.0f},
        {7, 5, 25.0f, 22, 1, 0, 14.5f},
        {5, 10, 60.0f, 25, 1, 101, 25.0f + 5.0f + 15.0f},     // fame 1 within capacity, exercise of his speciality
        {6, 8, 60.0f, 24, 7, 102, 10.0f + 15.0f + 15.0f + 15.0f}, // fame 2, one rider over capacity, speciality 2
        {6, 8, 60.0f, 22, 1, 105, 10.0f + 15.0f + 2.0f + 15.0f},  // fame 2 far over capacity, young riders' trainer
        {5, 8, 60.0f, 29, 1, DYN_staff_NO_TRAINER, 0.0f},          // old: the sum stays at 0
        {8, 8, 60.0f, 27, 4, 104, 15.0f - 100.0f / 6.0f + 50.0f},
    };
    for (const auto& roCase : aCases)
        EXPECT_NEAR(m_oProcess.m_fn_fGetDailyTrainingPoints(roCase.m_iClass, roCase.m_iManager, roCase.m_fMoral,
                                                            roCase.m_iAge, roCase.m_iExercise, roCase.m_iTrainer),
                    roCase.m_fPoints, 1e-4f)
            << roCase.m_iClass << " " << roCase.m_iTrainer;
}

TEST_F(TrainingTest, ADayMovesFormsLoadAndTheDisplayedPoints)
{
    m_fn_vSetFloat(DYN_cyclist_fitness_f_training_load, 1, 3000.0f);
    m_fn_vSetFloat(DYN_cyclist_fitness_f_target_form_mid_month, 6, 73.0f);
    m_oProcess.m_fn_vUpdateTraining(fnDate(5, 2), false);
    // The player's rider in manual mode keeps his 60 %: form 55 gains 0.3 under the maximum
    // that a load of 3000 leaves; the race form falls by 0.5.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 1), 60.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_training, 1), 55.3f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_training_max, 1), 76.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_race, 1), 4.5f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme, 1), 59.8f);
    // 55 of 80 is in the steady band: the load stays.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_load, 1), 3000.0f);
    // Class 5 at 22 with the player's manager (7: +10), moral 60 and a fame-1 trainer whose
    // speciality matches exercise 1: 5 + 10 + 5 + 15.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fitness_i_training_points_today, 1), 35);
    // A computer rider's percentage is planned: rider 6 (form 60) aims at 73 by the 15th, a
    // point a day, nearest with the 0.7 of 90 %.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 6), 90.0f);
    EXPECT_EQ(m_fn_uiReports("ASSERT"), 0u);
}

TEST_F(TrainingTest, InjuredRidersTrainByTheirInjurysFlag)
{
    m_oProcess.m_fn_vUpdateTraining(fnDate(5, 2), false);
    // Rider 4's injury lets him race: a tenth of its 8 points of form come back before the
    // day's training (30.8, then +0.5 at 30 %... planned like any rider).
    const float fForm4 = m_fn_fGet(DYN_cyclist_fitness_f_forme_training, 4);
    EXPECT_GT(fForm4, 30.8f - 1.3f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme, 4), fForm4 + m_fn_fGet(DYN_cyclist_fitness_f_forme_race, 4));
    // Rider 5's injury does not: 0 %, never planned, and his form falls by the 0 % change.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 5), 0.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_training, 5), 28.8f);

    // An injured rider found training at a percentage is reported and set back to 0.
    m_fn_vSetFloat(DYN_cyclist_fitness_f_training_percentage, 5, 40.0f);
    m_oProcess.m_fn_vUpdateTraining(fnDate(5, 3), false);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 5), 0.0f);
    EXPECT_EQ(m_fn_uiReports("HurtResting est bless"), 1u);
}

TEST_F(TrainingTest, PointsMakeLevelsUntilMaximumAgeOrPotentialStopThem)
{
    // Rider 2 (class 8, 20): 72 needs 324 points.
    m_fn_vSetFloat(DYN_cyclist_charac_f_plain_training, 2, 400.0f);
    // Rider 9's values are at 99 over a maximum of 85: their points are reset every day.
    m_fn_vSetFloat(DYN_cyclist_charac_f_plain_training, 9, 50.0f);
    // Rider 3 is older than his progress age: points capped at the need, no level.
    m_fn_vSetFloat(DYN_cyclist_charac_f_plain_training, 3, 500.0f);
    // Rider 6 (class 4) has reached his potential (five values of 75 over 355): need + 1.
    m_fn_vSetFloat(DYN_cyclist_charac_f_plain_training, 6, 1000.0f);

    m_oProcess.m_fn_vUpdateTraining(fnDate(5, 2), false);

    // The day's points come first: 75 (class 8) + 10 (manager 7) + 3 (moral 80) + 50 (fame 4)
    // + 15 (speciality 4 with exercise 2) = 153, at plain intensity 3 for class 8 (1.9).
    EXPECT_FLOAT_EQ(m_fn_fPlain(2), 73.0f);
    EXPECT_NEAR(m_fn_fPlainPoints(2), 400.0f + 1.9f * (1.0f + 153.0f / 200.0f) - 324.0f, 1e-3f);
    EXPECT_EQ(m_fn_fPlainPoints(9), 0.0f);
    EXPECT_FLOAT_EQ(m_fn_fPlain(3), 55.0f);
    EXPECT_FLOAT_EQ(m_fn_fPlainPoints(3), 55.0f * 2.5f);
    EXPECT_FLOAT_EQ(m_fn_fPlain(6), 75.0f);
    EXPECT_FLOAT_EQ(m_fn_fPlainPoints(6), 751.0f);
}

TEST_F(TrainingTest, AStageGivesRaceDaysAndRaceFormToItsRiders)
{
    m_oProcess.m_fn_vOnEndStageResults(1, nullptr, 0, nullptr);
    // Rider 6 (form 60) gains 3; rider 7 is withdrawn: a race day, no form; others ride no race.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_race_days, 6), 1);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_race, 6), 3.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme, 6), 63.0f);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_race_days, 7), 1);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_race, 7), 0.0f);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_race_days, 1), 0);
    // The race form never passes its maximum.
    m_fn_vSetForms(6, 60.0f, 9.0f);
    m_oProcess.m_fn_vOnEndStageResults(1, nullptr, 0, nullptr);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_race, 6), 10.0f);
}

TEST_F(TrainingTest, ANewTrainerMovesTheCountsAndRecomputesTheTeamsPoints)
{
    EXPECT_EQ(m_oProcess.m_fn_vSetTrainerAndExercise(2, 102, 0), 0);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDstaff_trainer, 2), 102);
    EXPECT_EQ(m_fn_iGet(DYN_staff_gene_i_riders_assigned, 104), 0);
    EXPECT_EQ(m_fn_iGet(DYN_staff_gene_i_riders_assigned, 102), 6);
    // No exercise given: the strongest group chooses one.
    EXPECT_GE(m_fn_iGet(DYN_cyclist_fkIDtraining_exercise, 2), 1);
    // Every rider of team 1 has his points today, none of team 2.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fitness_i_training_points_today, 1), 35);
    // Rider 3 (33, moral 50): 10 from the manager, -100 for his age: 0.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fitness_i_training_points_today, 3), 0);
    EXPECT_GT(m_fn_iGet(DYN_cyclist_fitness_i_training_points_today, 2), 0);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fitness_i_training_points_today, 8), 0);

    // A trainer of 0 is the pseudo trainer, which counts its riders too.
    m_oProcess.m_fn_vSetTrainerAndExercise(2, 0, 3);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDstaff_trainer, 2), DYN_staff_NO_TRAINER);
    EXPECT_EQ(m_fn_iGet(DYN_staff_gene_i_riders_assigned, DYN_staff_NO_TRAINER), 4);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDtraining_exercise, 2), 3);
    EXPECT_EQ(m_fn_uiReports("il faut mettre NO_TRAINER"), 1u);
}

TEST_F(TrainingTest, AYearOfDaysKeepsEveryFormTheSumOfItsParts)
{
    // Without the injuries process nobody heals: rider 4 starts fit rather than get his
    // injury's form back for a year.
    m_fn_vSet(DYN_cyclist_fkIDcyclist_state, 4, 3);
    m_fn_vSet(DYN_cyclist_fkIDinjury, 4, 0);
    m_oProcess.m_fn_vOnInit();
    for (int i = 1; i <= 365; ++i)
    {
        SystemTime oDate = fnTurnDate(1, 1);
        oDate.m_fn_vAddDays(i);
        m_oProcess.m_fn_vOnDayTurn(oDate);
        if (i % 7 == 0)
            m_oProcess.m_fn_vOnEndStageResults(1, nullptr, 0, nullptr);
    }
    for (int iCyclist = 1; iCyclist <= 9; ++iCyclist)
    {
        const float fTraining = m_fn_fGet(DYN_cyclist_fitness_f_forme_training, iCyclist);
        const float fRace = m_fn_fGet(DYN_cyclist_fitness_f_forme_race, iCyclist);
        EXPECT_NEAR(m_fn_fGet(DYN_cyclist_fitness_f_forme, iCyclist), fTraining + fRace, 0.01f) << iCyclist;
        EXPECT_LE(fTraining, m_fn_fGet(DYN_cyclist_fitness_f_forme_training_max, iCyclist)) << iCyclist;
    }
    // After the season only the load falls, by 500 a day.
    EXPECT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_load, 2), 0.0f);
    EXPECT_EQ(m_fn_uiReports("ASSERT"), 0u);
}

TEST_F(TrainingTest, TheStartOfTheYearResetsFormsPercentagesAndRaceDays)
{
    m_fn_vSet(DYN_cyclist_gene_i_race_days, 6, 40);
    m_fn_vSetFloat(DYN_cyclist_fitness_f_training_load, 2, 900.0f);
    m_oProcess.m_fn_vOnInit();
    for (int iCyclist = 1; iCyclist <= 9; ++iCyclist)
    {
        const float fTraining = m_fn_fGet(DYN_cyclist_fitness_f_forme_training, iCyclist);
        EXPECT_GE(fTraining, 20.0f - 1.5f) << iCyclist;
        EXPECT_LE(fTraining, 50.0f + 1.0f) << iCyclist;
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_fitness_b_forme_training_manual, iCyclist), 0) << iCyclist;
        EXPECT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_race, iCyclist), 0.0f) << iCyclist;
        EXPECT_NEAR(m_fn_fGet(DYN_cyclist_fitness_f_forme, iCyclist), fTraining, 0.01f) << iCyclist;
    }
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_race_days, 6), 0);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_race_max, 6), 10.0f);
}

TEST_F(TrainingTest, TheInterSeasonTellsThePlayer)
{
    m_oProcess.m_fn_vOnInterSeason();
    EXPECT_EQ(m_oRecorder.m_fn_astrTake(), (std::vector<std::string>{"CreateNews 5 883 884 1", "Sender 100 6 1"}));
}
