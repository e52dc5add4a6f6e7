// Performance evaluation: the grade scales and points tables, the moral's factors, the expected
// stage and general-classification grades and the moral the classified entries bring.
#include "manager/results/evolution/GameProcess_PerfEvaluation.h"

#include "CareerResultsSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr int g_iStageRace = 2;
constexpr int g_iHillyFirstStage = 201;
constexpr int g_iTeamTimeTrial = 202;
constexpr int g_iFlatLastStage = 203;
constexpr int g_iOneDayRace = 1;
constexpr int g_iOneDayStage = 101;
constexpr int g_iGrandTour = 4;

class PerfEvaluationTest : public ::testing::Test
{
protected:
    PerfEvaluationTest()
    {
        // Riders 1 to 12 ride the stage race, better the lower their key; all in top form
        // with a moral of 60, so that a gain counts once (k = 1, w = 1).
        for (int iCyclist = 1; iCyclist <= 12; ++iCyclist)
        {
            m_oWorld.m_fn_vSet(DYN_cyclist_fkIDrace, iCyclist, g_iStageRace);
            m_oWorld.m_fn_vSetFloat(DYN_cyclist_charac_f_mountain, iCyclist, 80.0f - static_cast<float>(iCyclist));
        }
        for (int iCyclist = 1; iCyclist <= 17; ++iCyclist)
        {
            m_oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_moral, iCyclist, 60.0f);
            m_oWorld.m_fn_vSetFloat(DYN_cyclist_fitness_f_forme, iCyclist, 95.0f);
        }
    }

    void m_fn_vEntry(int _iRace, int _iStage, int _iSource, int _iKind, int _iCyclist, int _iRank)
    {
        m_oProcess.m_fn_vOnClassificationEntry({_iRace, _iStage, _iSource, _iKind, _iCyclist, _iRank, 0});
    }
    float m_fn_fMoral(int _iCyclist) const { return m_oWorld.m_fn_fGet(DYN_cyclist_gene_f_moral, _iCyclist); }
    int m_fn_iExpectedGC(int _iCyclist) const
    {
        return m_oWorld.m_fn_iGet(DYN_cyclist_gene_i_expected_gc_grade, _iCyclist);
    }

    SCareerWorld m_oWorld;
    GM2_CGameProcess_PerfEvaluation m_oProcess;
};

} // namespace

TEST(PerfEvaluationRules, GradesFollowTheScaleOfTheRelief)
{
    struct SCase
    {
        int m_iRank;
        int m_iRelief;
        int m_bCobbles;
        int m_iGrade;
    };
    const SCase aoCases[] = {
        {1, 2, 0, 1},   {3, 2, 0, 2},   {10, 4, 0, 4},  {11, 4, 0, 5},  {30, 2, 0, 7},  {31, 2, 0, 8},
        {75, 4, 0, 10}, {100, 2, 0, 11}, {150, 2, 0, 12}, {151, 2, 0, 13}, {20, 1, 0, 6}, {21, 1, 0, 7},
        {200, 1, 0, 7}, {151, 2, 1, 7}, {151, 3, 1, 7},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(GM2_fnGetPerfGrade(roCase.m_iRank, roCase.m_iRelief, roCase.m_bCobbles), roCase.m_iGrade)
            << roCase.m_iRank << " on relief " << roCase.m_iRelief;
}

TEST(PerfEvaluationRules, AnUnknownReliefIsReportedAndGradesAndScoresNothing)
{
    LogCapture oLog;
    CProcessRecorder oReports;
    EXPECT_EQ(GM2_fnGetPerfGrade(1, 3, 0), 0);
    EXPECT_EQ(GM2_fnGetStagePerfPoints(3, 0, 0, 0), 0.0f);
    ASSERT_EQ(oReports.m_astrReports.size(), 2u);
    EXPECT_NE(oReports.m_astrReports[0].find("Mauvais relief pass\xe9 en param\xe8tre"), std::string::npos);
}

TEST(PerfEvaluationRules, StagePointsByDifferenceReliefAndRaceKind)
{
    struct SCase
    {
        int m_iDelta;
        int m_iRelief;
        int m_bCobbles;
        int m_bOneDay;
        float m_fPoints;
    };
    const SCase aoCases[] = {
        {3, 2, 0, 0, 6.0f},    {3, 2, 0, 1, 8.0f},   {3, 1, 0, 0, 6.0f},   {3, 1, 0, 1, 10.0f},
        {-9, 4, 0, 1, -20.0f}, {-6, 4, 0, 0, -10.0f}, {-5, 4, 0, 0, -7.0f}, {-4, 1, 0, 1, -15.0f},
        {-1, 2, 1, 0, -1.0f},  {0, 4, 0, 1, 0.0f},   {4, 4, 0, 1, 15.0f},  {5, 4, 0, 1, 20.0f},
        {12, 2, 1, 0, 10.0f},  {2, 3, 1, 1, 5.0f},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(GM2_fnGetStagePerfPoints(roCase.m_iDelta, roCase.m_iRelief, roCase.m_bCobbles, roCase.m_bOneDay),
                  roCase.m_fPoints)
            << "delta " << roCase.m_iDelta << ", relief " << roCase.m_iRelief << ", one-day " << roCase.m_bOneDay;
}

TEST(PerfEvaluationRules, RacePointsAreSmallAtTheLastStage)
{
    const int aiDeltas[] = {-8, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 9};
    const float afLast[] = {-2, -2, -1.5f, -1, -0.5f, -0.25f, 0, 0.5f, 1, 1.5f, 2, 3};
    const float afEarlier[] = {-20, -15, -8, -4, -2, -1, 0, 2, 4, 8, 15, 20};
    for (std::size_t i = 0; i < std::size(aiDeltas); ++i)
    {
        EXPECT_EQ(GM2_fnGetRacePerfPoints(aiDeltas[i], 1), afLast[i]) << aiDeltas[i];
        EXPECT_EQ(GM2_fnGetRacePerfPoints(aiDeltas[i], 0), afEarlier[i]) << aiDeltas[i];
    }
}

TEST(PerfEvaluationRules, LowMoralGainsMoreAndLowFormLosesLess)
{
    struct SCase
    {
        float m_fMoral;
        float m_fForm;
        float m_fPoints;
        float m_fExpected;
    };
    const SCase aoCases[] = {
        {0.0f, 95.0f, 2.0f, 6.0f},           // w = 3, k = 1
        {60.0f, 95.0f, 2.0f, 62.0f},         // w = 1
        {80.0f, 90.0f, 2.0f, 82.0f},         // 90 is top form
        {30.0f, 95.0f, 2.0f, 34.0f},         // w = 2
        {60.0f, 14.0f, 2.0f, 65.0f},         // k = 2.5
        {60.0f, 50.0f, -10.0f, 57.0f},       // k = 0.3
        {0.0f, 95.0f, -10.0f, 0.0f},         // clamped at 0
        {30.0f, 95.0f, -10.0f, 24.6f},       // w = 0.6, k = 0.9
        {99.0f, 95.0f, 10.0f, 100.0f},       // clamped at 100
    };
    for (const SCase& roCase : aoCases)
        EXPECT_NEAR(GM2_fnMoralAfterPoints(roCase.m_fMoral, roCase.m_fForm, roCase.m_fPoints), roCase.m_fExpected, 1e-4)
            << roCase.m_fMoral << ", form " << roCase.m_fForm << ", points " << roCase.m_fPoints;
}

TEST_F(PerfEvaluationTest, ARiderExpectedTenthWinningAHillyStageRaceStageGainsSixPoints)
{
    m_oProcess.m_fn_vOnStageClassified(g_iHillyFirstStage, g_iStageRace);
    EXPECT_EQ(m_oProcess.m_fn_iGetExpectedGrade(10), 4);
    m_fn_vEntry(g_iStageRace, g_iHillyFirstStage, GM2_eClassifSource_Stage, GM2_eClassif_Time, 10, 1);
    EXPECT_FLOAT_EQ(m_fn_fMoral(10), 66.0f);
    // As predicted: nothing; other kinds than the time: nothing.
    m_fn_vEntry(g_iStageRace, g_iHillyFirstStage, GM2_eClassifSource_Stage, GM2_eClassif_Time, 1, 1);
    m_fn_vEntry(g_iStageRace, g_iHillyFirstStage, GM2_eClassifSource_Stage, GM2_eClassif_Mountain, 2, 12);
    EXPECT_FLOAT_EQ(m_fn_fMoral(1), 60.0f);
    EXPECT_FLOAT_EQ(m_fn_fMoral(2), 60.0f);
    // A rider who was not predicted counts as grade 0: winning is one grade short of it.
    m_fn_vEntry(g_iStageRace, g_iHillyFirstStage, GM2_eClassifSource_Stage, GM2_eClassif_Time, 15, 1);
    EXPECT_FLOAT_EQ(m_fn_fMoral(15), 60.0f - 0.9f);
    EXPECT_TRUE(m_oWorld.m_fn_astrTakeReports().empty());
}

TEST_F(PerfEvaluationTest, TheFirstStageOfAStageRaceGradesTheGeneralClassification)
{
    m_oProcess.m_fn_vOnStageClassified(g_iHillyFirstStage, g_iStageRace);
    const int aiExpected[] = {1, 2, 2, 3, 3, 4, 4, 4, 4, 4, 5, 5};
    for (int iCyclist = 1; iCyclist <= 12; ++iCyclist)
        EXPECT_EQ(m_fn_iExpectedGC(iCyclist), aiExpected[iCyclist - 1]) << iCyclist;
    EXPECT_EQ(m_fn_iExpectedGC(13), 0);
    // Later stages, and one-day races, leave the grades.
    m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_expected_gc_grade, 1, 0);
    m_oProcess.m_fn_vOnStageClassified(g_iFlatLastStage, g_iStageRace);
    m_oWorld.m_fn_vSet(DYN_cyclist_fkIDrace, 1, g_iOneDayRace);
    m_oProcess.m_fn_vOnStageClassified(g_iOneDayStage, g_iOneDayRace);
    EXPECT_EQ(m_fn_iExpectedGC(1), 0);
}

TEST_F(PerfEvaluationTest, ATeamTimeTrialChangesNoMoral)
{
    m_oProcess.m_fn_vOnStageClassified(g_iHillyFirstStage, g_iStageRace);
    m_oProcess.m_fn_vOnStageClassified(g_iTeamTimeTrial, g_iStageRace);
    m_fn_vEntry(g_iStageRace, g_iTeamTimeTrial, GM2_eClassifSource_Stage, GM2_eClassif_Time, 12, 1);
    EXPECT_FLOAT_EQ(m_fn_fMoral(12), 60.0f);
    // The expectations of the last stage stay.
    EXPECT_EQ(m_oProcess.m_fn_iGetExpectedGrade(12), 5);
}

TEST_F(PerfEvaluationTest, AbandoningAStageRaceCostsByTheExpectedGrade)
{
    m_oProcess.m_fn_vOnStageClassified(g_iHillyFirstStage, g_iStageRace);
    struct SCase
    {
        int m_iCyclist;
        float m_fPoints;
    };
    // Expected 3rd (grade 2), 10th (4), 11th (5); rider 16 was not predicted (grade 0).
    const SCase aoCases[] = {{3, -10.0f}, {10, -10.0f}, {11, -5.0f}, {16, -10.0f}};
    for (const SCase& roCase : aoCases)
    {
        m_fn_vEntry(g_iStageRace, g_iHillyFirstStage, GM2_eClassifSource_RaceFinal, GM2_eClassif_Time, roCase.m_iCyclist,
                    GM2_CLASSIF_RANK_OUT);
        EXPECT_FLOAT_EQ(m_fn_fMoral(roCase.m_iCyclist), 60.0f + 0.9f * roCase.m_fPoints) << roCase.m_iCyclist;
    }
    // Another kind: nothing.
    m_fn_vEntry(g_iStageRace, g_iHillyFirstStage, GM2_eClassifSource_RaceFinal, GM2_eClassif_Mountain, 1,
                GM2_CLASSIF_RANK_OUT);
    EXPECT_FLOAT_EQ(m_fn_fMoral(1), 60.0f);
}

TEST_F(PerfEvaluationTest, WinnersAndLeadersOfImportantRacesGain)
{
    struct SCase
    {
        int m_iRace;
        int m_iClass;
        int m_iStage;
        int m_iSource;
        int m_iKind;
        float m_fPoints;
    };
    const SCase aoCases[] = {
        {g_iStageRace, 21, g_iFlatLastStage, GM2_eClassifSource_RaceFinal, GM2_eClassif_Time, 10.0f},
        {g_iStageRace, 20, g_iFlatLastStage, GM2_eClassifSource_RaceFinal, GM2_eClassif_Points, 3.0f},
        {g_iStageRace, 23, g_iFlatLastStage, GM2_eClassifSource_RaceFinal, GM2_eClassif_Time, 7.0f},
        {g_iStageRace, 26, g_iFlatLastStage, GM2_eClassifSource_RaceFinal, GM2_eClassif_Young, 1.0f},
        {g_iStageRace, 14, g_iFlatLastStage, GM2_eClassifSource_RaceFinal, GM2_eClassif_Time, 0.0f},
        {g_iStageRace, 14, g_iHillyFirstStage, GM2_eClassifSource_Race, GM2_eClassif_Time, 2.0f},
        {g_iStageRace, 14, g_iHillyFirstStage, GM2_eClassifSource_Race, GM2_eClassif_Mountain, 0.5f},
        {g_iStageRace, 14, g_iHillyFirstStage, GM2_eClassifSource_Race, GM2_eClassif_Young, 1.0f},
        {g_iStageRace, 14, g_iFlatLastStage, GM2_eClassifSource_Race, GM2_eClassif_Time, 0.0f},
        {g_iOneDayRace, 22, g_iOneDayStage, GM2_eClassifSource_RaceFinal, GM2_eClassif_Points, 6.0f},
        {g_iOneDayRace, 13, g_iOneDayStage, GM2_eClassifSource_RaceFinal, GM2_eClassif_Time, 4.0f},
        {g_iOneDayRace, 29, g_iOneDayStage, GM2_eClassifSource_RaceFinal, GM2_eClassif_Time, 2.0f},
        {g_iOneDayRace, 20, g_iOneDayStage, GM2_eClassifSource_RaceFinal, GM2_eClassif_Time, 0.0f},
        {g_iOneDayRace, 14, g_iOneDayStage, GM2_eClassifSource_Race, GM2_eClassif_Time, 0.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(::testing::Message() << "class " << roCase.m_iClass << ", source " << roCase.m_iSource << ", kind "
                                          << roCase.m_iKind);
        m_oWorld.m_fn_vSet(STA_race_fkIDnewUCI_class, roCase.m_iRace, roCase.m_iClass);
        m_oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_moral, 1, 60.0f);
        m_fn_vEntry(roCase.m_iRace, roCase.m_iStage, roCase.m_iSource, roCase.m_iKind, 1, 1);
        EXPECT_FLOAT_EQ(m_fn_fMoral(1), 60.0f + roCase.m_fPoints);
    }
}

TEST_F(PerfEvaluationTest, AGrandTourGradesTheGeneralClassificationFromAThirdOfTheRaceOn)
{
    m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_expected_gc_grade, 1, 4);
    struct SCase
    {
        int m_iStage;
        float m_fPoints;
    };
    // Second (grade 2) against an expected grade 4: 4 points, 1 at the last stage.
    const SCase aoCases[] = {{406, 0.0f}, {407, 4.0f}, {421, 1.0f}};
    for (int iClass : {20, 21})
        for (const SCase& roCase : aoCases)
        {
            m_oWorld.m_fn_vSet(STA_race_fkIDnewUCI_class, g_iGrandTour, iClass);
            m_oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_moral, 1, 60.0f);
            m_fn_vEntry(g_iGrandTour, roCase.m_iStage, GM2_eClassifSource_Race, GM2_eClassif_Time, 1, 2);
            EXPECT_FLOAT_EQ(m_fn_fMoral(1), 60.0f + roCase.m_fPoints) << roCase.m_iStage << " of class " << iClass;
        }
    // Another class: nothing.
    m_oWorld.m_fn_vSet(STA_race_fkIDnewUCI_class, g_iGrandTour, 22);
    m_fn_vEntry(g_iGrandTour, 407, GM2_eClassifSource_Race, GM2_eClassif_Time, 1, 2);
    EXPECT_FLOAT_EQ(m_fn_fMoral(1), 61.0f);
}

TEST_F(PerfEvaluationTest, OutsideACareerNothingIsEvaluated)
{
    CGameModeAnswer oSeason(GM2_eGameMode_Season);
    m_oProcess.m_fn_vOnStageClassified(g_iHillyFirstStage, g_iStageRace);
    EXPECT_EQ(m_fn_iExpectedGC(1), 0);
    m_fn_vEntry(g_iStageRace, g_iHillyFirstStage, GM2_eClassifSource_Stage, GM2_eClassif_Time, 10, 1);
    EXPECT_FLOAT_EQ(m_fn_fMoral(10), 60.0f);
}
