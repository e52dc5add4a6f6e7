// The common services, fired through their global signals on the "common" fixture: a rider's
// form, characteristics, potential and moral level, the criterion and profile scores, the
// ranks, human and national teams, a team's manager, the team history, dates and sprint types.
#include "ManagerTestSupport.h"

#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Registry.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "rules/ManagerSignals.h"
#include "manager/base/ProfileScores.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rider 1's seasons and the year written into the team history are both worked out from this
// value, so changing it changes their expected results.
constexpr int g_iCurrentYear = 2007;

class CommonServicesTest : public ::testing::Test
{
protected:
    float m_fn_fGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).fGet(EROW_Key, _iKey); }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    // Writes the column directly, without firing a signal, so no total is adjusted and no maximum
    // checked. The tests use it to set up states that the services would not produce themselves.
    void m_fn_vSet(int _iColumn, int _iKey, float _fValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).fSet(EROW_Key, _iKey, _fValue);
    }
    // The number of reports written so far.
    std::size_t m_fn_uiReports() const { return m_oLog.m_fn_uiCount("ASSERT !"); }

    LogCapture m_oLog;
    // Loaded before the answer that is built from it and before the services object, which is
    // declared last and therefore destroyed first.
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("common");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    // Fixes the current year at 2007, whatever the clock of the machine says.
    CIntAnswer m_oYear{fn_poEvent_GetCurrentYear(), g_iCurrentYear};
    GM2_CGameManager_Common m_oCommon;
};

} // namespace

TEST_F(CommonServicesTest, TheFixtureHoldsColumnsOfTheSchema)
{
    std::vector<std::string> astrProblems;
    // The problems are gathered in a list and each one becomes a failure of its own, so a mismatch
    // with the schema is named in the test output.
    EXPECT_TRUE(GD_Registry::CheckDatabase(*m_poDatabase, GD_eCheck_Subset, &astrProblems));
    for (const std::string& strProblem : astrProblems)
        ADD_FAILURE() << strProblem;
}

// ---- Form ---------------------------------------------------------------------------------

TEST_F(CommonServicesTest, ARaceFormAtItsMaximumPassesAndTheTotalMovesByTheDifference)
{
    // Rider 1: training 30 (max 40), race 40 (max 50), total 70.
    RegFire2(SetFormeRace(), 1, 50.0f);
    // A form equal to its maximum is accepted; only going beyond it is reported. The total becomes
    // 70 + (50 - 40) = 80.
    EXPECT_EQ(m_fn_uiReports(), 0u);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeRace(), 1), 50.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetForme(), 1), 80.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeTraining(), 1), 30.0f);

    // Above its maximum: reported with the rider's name, and written all the same.
    RegFire2(SetFormeRace(), 1, 55.0f);
    EXPECT_EQ(m_fn_uiReports(), 1u);
    // The message is looked for in two pieces, which leaves what stands between them unchecked.
    EXPECT_TRUE(m_oLog.m_fn_bContains("La forme du cycliste J.Anquetil d"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("passe son max"));
    EXPECT_FLOAT_EQ(RegFire1(GetFormeRace(), 1), 55.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetForme(), 1), 85.0f);

    // The total moves by the difference, never recomputed: a total out of step stays so.
    m_fn_vSet(DYN_cyclist_fitness_f_forme, 1, 0.0f);
    // The race form goes from 55 to 45, so the total goes from 0 to -10. It is not held at zero
    // either.
    RegFire2(SetFormeRace(), 1, 45.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetForme(), 1), -10.0f);
}

TEST_F(CommonServicesTest, AddersMoveOneFormAndTheTotalOnly)
{
    // Adding zero changes nothing, neither the form nor the total.
    RegFire2(AddFormeRace(), 1, 0.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeRace(), 1), 40.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeTraining(), 1), 30.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetForme(), 1), 70.0f);

    RegFire2(AddFormeTraining(), 1, 5.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeTraining(), 1), 35.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeRace(), 1), 40.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetForme(), 1), 75.0f);
    EXPECT_EQ(m_fn_uiReports(), 0u);

    // Past the training maximum (40): reported, added all the same.
    RegFire2(AddFormeTraining(), 1, 10.0f);
    // 35 + 10 = 45 exceeds 40. The sum is not cut back to the maximum, and the total takes the
    // full 10, from 75 to 85.
    EXPECT_EQ(m_fn_uiReports(), 1u);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeTraining(), 1), 45.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeRace(), 1), 40.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetForme(), 1), 85.0f);

    // A negative amount lowers both values: race 40 to 25, total 85 to 70.
    RegFire2(AddFormeRace(), 1, -15.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeRace(), 1), 25.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetForme(), 1), 70.0f);

    // The setter works from the difference too: training falls from 45 to 10, so the total loses
    // 35 and ends at 35.
    RegFire2(SetFormeTraining(), 1, 10.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeTraining(), 1), 10.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetForme(), 1), 35.0f);
}

TEST_F(CommonServicesTest, MaximaAreWrittenWithoutCheck)
{
    // Both new maxima lie below the current forms, 10 against 40 and 12 against 30. The forms are
    // not lowered to fit and nothing is reported, so a form may stand above its maximum
    // afterwards.
    RegFire2(SetFormeRaceMax(), 1, 10.0f);
    RegFire2(SetFormeTrainingMax(), 1, 12.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeRaceMax(), 1), 10.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeTrainingMax(), 1), 12.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeRace(), 1), 40.0f);
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(CommonServicesTest, AnUnknownRiderReadsEmptyAndIsNeverWritten)
{
    // No rider has the key 99: the writes find no row, and reading it gives 0 rather than a
    // failure.
    RegFire2(SetFormeRace(), 99, 30.0f);
    RegFire2(AddFormeTraining(), 99, 30.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetFormeRace(), 99), 0.0f);
    EXPECT_FLOAT_EQ(RegFire1(GetForme(), 99), 0.0f);
    // In the fixture each of the eight riders has a total equal to race plus training, and that
    // must still hold after the two writes to a missing rider.
    for (int iCyclist = 1; iCyclist <= 8; ++iCyclist)
        EXPECT_FLOAT_EQ(RegFire1(GetForme(), iCyclist),
                        RegFire1(GetFormeRace(), iCyclist) + RegFire1(GetFormeTraining(), iCyclist));
}

TEST_F(CommonServicesTest, MoralLevelsStepEveryFifteenPoints)
{
    const struct
    {
        float m_fMoral;
        int m_iLevel;
    } aoCases[] = {{0.0f, 1}, {14.9f, 1}, {15.0f, 2}, {29.9f, 2}, {30.0f, 3}, {45.0f, 4}, {60.0f, 5},
                   {75.0f, 6}, {89.9f, 6}, {90.0f, 7}, {100.0f, 7}, {-3.0f, 1}};
    // A step begins exactly on its multiple of 15: 29.9 is still level 2 while 30 is level 3. A
    // moral below zero stays at level 1, and 100 is level 7 like 90.
    for (const auto& roCase : aoCases)
        EXPECT_EQ(RegFire1(GetMoralLevel(), roCase.m_fMoral), roCase.m_iLevel) << roCase.m_fMoral;
}

// ---- Characteristics ----------------------------------------------------------------------

TEST_F(CommonServicesTest, CharacteristicsAreReadInTheirIndexOrder)
{
    // Rider 1: plain 75, mountain 70, downhilling 90, cobble 55, time trial 80, sprint 50,
    // acceleration 90, endurance 72, resistance 68, recuperation 65, hill 60, baroudeur 95.
    const float afExpected[] = {70, 60, 65, 72, 68, 75, 50, 80, 55, 95, 90, 90, 70};
    // The position in the array is the index asked for, so the order of the values is what is
    // being tested. Two entries are 70: the mountain characteristic and the total form.
    for (int i = 0; i < static_cast<int>(std::size(afExpected)); ++i)
        EXPECT_FLOAT_EQ(RegFire2(GetCyclistCarac(), i, 1), afExpected[i]) << i;
    // Seasons from the year 2000 to 2007, both counted.
    EXPECT_FLOAT_EQ(RegFire2(GetCyclistCarac(), static_cast<int>(eCarac_YearsPro), 1), 8.0f);
    EXPECT_EQ(m_fn_uiReports(), 0u);

    // An index outside the known range gives 0 and a report quoting that index, on both sides of
    // the range.
    EXPECT_FLOAT_EQ(RegFire2(GetCyclistCarac(), 14, 1), 0.0f);
    EXPECT_FLOAT_EQ(RegFire2(GetCyclistCarac(), -1, 1), 0.0f);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Unknown carac : 14"), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Unknown carac : -1"), 1u);
}

TEST_F(CommonServicesTest, IntegerCharacteristicsHaveAnOrderOfTheirOwn)
{
    // Index 0 is plain (80), 11 hill (77); any other answers 85 after a report.
    EXPECT_EQ(RegFire2(GetCyclistCaracInt(), 0, 1), 80);
    EXPECT_EQ(RegFire2(GetCyclistCaracInt(), 11, 1), 77);
    EXPECT_EQ(m_fn_uiReports(), 0u);
    // Index 12 is valid for GetCyclistCarac but unknown here, and the fallback is 85 instead of 0.
    EXPECT_EQ(RegFire2(GetCyclistCaracInt(), 12, 1), 85);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Unknown carac : 12"), 1u);
    // SetCyclistCarac writes the columns GetCyclistCarac reads, the form and the years aside.
    EXPECT_EQ(GM2_fnGetCaracColumn(eCarac_Mountain), DYN_cyclist_charac_f_mountain);
    EXPECT_EQ(GM2_fnGetCaracColumn(eCarac_Downhilling), DYN_cyclist_charac_f_downhilling);
    // A column of 0 means that there is nothing to write; the form, the years and an index out of
    // range all give it.
    EXPECT_EQ(GM2_fnGetCaracColumn(eCarac_Forme), 0);
    EXPECT_EQ(GM2_fnGetCaracColumn(eCarac_YearsPro), 0);
    EXPECT_EQ(GM2_fnGetCaracColumn(-1), 0);
}

TEST_F(CommonServicesTest, TheTotalIsTheFiveBestOfNineAndIgnoresABestBaroudeur)
{
    // Rider 1: time trial 80, plain 75, endurance 72, mountain 70, resistance 68; baroudeur 95,
    // acceleration and downhilling 90 do not count.
    EXPECT_FLOAT_EQ(RegFire2(GetCyclistTotalCarac(), 1, nullptr), 365.0f);
    // Rider 2 has 79 everywhere, so the five best give 5 x 79 = 395.
    EXPECT_FLOAT_EQ(RegFire2(GetCyclistTotalCarac(), 2, nullptr), 395.0f);
}

TEST_F(CommonServicesTest, PotentialCapsByLevelAndAWarningWithoutLevel)
{
    const struct
    {
        int m_iCyclist;
        float m_fCap;
    } aoCases[] = {{1, 305.0f}, {4, 342.0f}, {5, 355.0f}, {6, 370.0f}, {7, 385.0f}, {8, 410.0f}, {2, 420.0f}};
    for (const auto& roCase : aoCases)
        EXPECT_FLOAT_EQ(RegFire2(GetCyclistPotential(), roCase.m_iCyclist, nullptr), roCase.m_fCap) << roCase.m_iCyclist;
    // None of the seven riders above causes the warning; it belongs to level 0 alone, which still
    // gives a usable cap of 350.
    EXPECT_EQ(m_oLog.m_fn_uiCount("hasn't a potential yet"), 0u);
    // Rider 3 has level 0.
    EXPECT_FLOAT_EQ(RegFire2(GetCyclistPotential(), 3, nullptr), 350.0f);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Cyclist 3 hasn't a potential yet, using a potential of 350 points"), 1u);
}

TEST_F(CommonServicesTest, IsPotentialReachedRewritesTheTotalWhateverItAnswers)
{
    // Rider 1: 365 reaches the cap 305. Rider 2: 395 stays below 420.
    EXPECT_EQ(RegFire2(fn_poEvent_IsPotentialReached(), 1, m_poDatabase.get()), 1);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_gene_f_total_carac, 1), 365.0f);
    EXPECT_EQ(RegFire2(fn_poEvent_IsPotentialReached(), 2, m_poDatabase.get()), 0);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_gene_f_total_carac, 2), 395.0f);
    // Exactly at the cap counts as reached.
    for (int iColumn : {DYN_cyclist_charac_f_mountain, DYN_cyclist_charac_f_hill, DYN_cyclist_charac_f_endurance,
                        DYN_cyclist_charac_f_resistance, DYN_cyclist_charac_f_plain})
        m_fn_vSet(iColumn, 2, 84.0f);
    // Five characteristics at 84 give 420, equal to the cap, and the others stay at 79 and do not
    // count among the five best.
    EXPECT_EQ(RegFire2(fn_poEvent_IsPotentialReached(), 2, m_poDatabase.get()), 1);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_gene_f_total_carac, 2), 420.0f);
}

// ---- Criterion and profile scores -----------------------------------------------------------

TEST_F(CommonServicesTest, TheCriterionScoreScalesByTheForm)
{
    // Rider 2: every characteristic 79.
    const struct
    {
        float m_fForme;
        int m_iCriterion;
        float m_fFactor;
    } aoCases[] = {
        {90.0f, eCarac_Sprint, 1.0f},        {90.0f, eCarac_Endurance, 1.0f},  {0.0f, eCarac_Sprint, 0.82f},
        {0.0f, eCarac_Recuperation, 0.88f}, {0.0f, eCarac_Endurance, 0.88f},  {0.0f, eCarac_Resistance, 0.88f},
        {0.0f, eCarac_Mountain, 0.82f},     {45.0f, eCarac_Plain, 0.91f},      {100.0f, eCarac_Hill, 1.03f},
        {100.0f, eCarac_Resistance, 1.02f}, {95.0f, eCarac_TimeTrial, 1.015f}, {-20.0f, eCarac_Sprint, 0.82f},
        {130.0f, eCarac_Sprint, 1.03f},
    };
    // Below form 90 the factor rises in a straight line from 0.82, or 0.88 for endurance,
    // resistance and recuperation, to 1. Form 45 on the plain gives 0.82 + 0.18 x 45 / 90 = 0.91.
    // Above 90 it goes on to 1.03 at form 100, or 1.02 for resistance, so 95 gives 1.015 in the
    // time trial. Forms of -20 and 130 give the same as 0 and 100.
    for (const auto& roCase : aoCases)
    {
        m_fn_vSet(DYN_cyclist_fitness_f_forme, 2, roCase.m_fForme);
        // Called on the object itself, not through the GetCriteriumScore signal, so this test
        // needs no connected slot.
        EXPECT_NEAR(m_oCommon.m_fn_fGetCriteriumScore(roCase.m_iCriterion, 2), 79.0f * roCase.m_fFactor, 1e-3f)
            << roCase.m_fForme << " " << roCase.m_iCriterion;
    }
}

// The manager answers GetCriteriumScore; the profile scores fire it.
class CCriteriumAnswer
{
public:
    // The slot keeps the address of the services object, which must therefore outlive this helper.
    // In the test below it does: the helper is a local, the services object a member of the
    // fixture.
    explicit CCriteriumAnswer(GM2_CGameManager_Common& _roCommon)
    {
        m_oSlot.m_fn_vSetDelegate(&_roCommon, &GM2_CGameManager_Common::m_fn_fGetCriteriumScore);
        Reg_fnConnect(GetCriteriumScore(), &m_oSlot);
    }

private:
    Reg_CSlot<float(int, int)> m_oSlot;
};

TEST_F(CommonServicesTest, ProfileScoresWeighTheCriterionScores)
{
    // Must exist before any profile score is asked for, as those scores get their criterion values
    // by firing the signal it answers.
    CCriteriumAnswer oAnswer(m_oCommon);
    // At form 90 a criterion score is the characteristic: rider 1's plain 75, endurance 72,
    // sprint 50, hill 60, resistance 68, mountain 70, time trial 80.
    m_fn_vSet(DYN_cyclist_fitness_f_forme, 1, 90.0f);
    // The weights of each profile add up to 1, so a score stays on the scale of the
    // characteristics. The flat one is 18.75 + 18 + 12.5 + 9 + 6.8 = 65.05. The two hill scores
    // differ only in moving 0.1 from the hill to endurance, 64.7 against 65.9 for this rider.
    const struct
    {
        float (*m_pfnScore)(int, int);
        float m_fExpected;
    } aoCases[] = {
        {&GM2_fnGetFlatScore, 0.25f * 75 + 0.25f * 72 + 0.25f * 50 + 0.15f * 60 + 0.1f * 68},
        {&GM2_fnGetHillScore, 0.6f * 60 + 0.2f * 72 + 0.1f * 75 + 0.1f * 68},
        {&GM2_fnGetHillScoreInscription, 0.5f * 60 + 0.3f * 72 + 0.1f * 75 + 0.1f * 68},
        {&GM2_fnGetMountainScore, 0.5f * 70 + 0.2f * 60 + 0.2f * 72 + 0.1f * 68},
        {&GM2_fnGetTimeTrialScore, 0.9f * 80 + 0.1f * 68},
    };
    for (const auto& roCase : aoCases)
        EXPECT_NEAR(roCase.m_pfnScore(1, 0), roCase.m_fExpected, 1e-3f);
    EXPECT_EQ(m_fn_uiReports(), 0u);

    // A criterion other than 0 is reported; the score is answered all the same.
    EXPECT_NEAR(GM2_fnGetTimeTrialScore(1, 1), 0.9f * 80 + 0.1f * 68, 1e-3f);
    EXPECT_EQ(m_oLog.m_fn_uiCount("bordel de sa race"), 1u);
}

// ---- Ranks --------------------------------------------------------------------------------

TEST_F(CommonServicesTest, TeamsAreRankedInEachDivisionAndInactiveTeamsKeepTheirRank)
{
    // The score and rank columns are chosen by name, without the table's prefix, so one service
    // can rank by different scores.
    RegFire2(fn_poEvent_ComputeTeamRanksByDivision(), "score_i_UCI", "rank_i_UCI");
    const struct
    {
        int m_iTeam;
        int m_iRank;
    } aoCases[] = {{1, 2}, {2, 1}, {3, 1}, {4, 2}, {5, 42}, {6, 0}, {61, 0}, {62, 0}};
    // Teams 1 and 2 share one division and teams 3 and 4 another, so rank 1 occurs twice. Team 5
    // is inactive and keeps its 42. Teams 6, 61 and 62 get no rank here, though the ranking of all
    // teams includes them.
    for (const auto& roCase : aoCases)
        EXPECT_EQ(m_fn_iGet(DYN_team_rank_i_UCI, roCase.m_iTeam), roCase.m_iRank) << roCase.m_iTeam;
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(CommonServicesTest, AllActiveTeamsAreRankedAndEqualScoresKeepTheTableOrder)
{
    RegFire2(fn_poEvent_ComputeTeamRanks(), "score_i_UCI", "rank_i_UCI");
    const struct
    {
        int m_iTeam;
        int m_iRank;
    } aoCases[] = {{2, 1}, {1, 2}, {3, 3}, {4, 4}, {6, 5}, {61, 6}, {62, 7}, {5, 42}};
    // The seven active teams take the ranks 1 to 7 without a gap: the inactive team 5 uses up no
    // rank and keeps 42.
    for (const auto& roCase : aoCases)
        EXPECT_EQ(m_fn_iGet(DYN_team_rank_i_UCI, roCase.m_iTeam), roCase.m_iRank) << roCase.m_iTeam;
}

TEST_F(CommonServicesTest, RidersAreRankedWithoutTheRetired)
{
    // Scores: 1: 40, 2: 60, 3: 100 (retired), 4: 10, 5: 0 (pseudo team), 6, 7, 8: 25.
    RegFire2(fn_poEvent_ComputeCyclistRanksByDivision(), "score_f_UCI", "rank_i_UCI");
    // Riders 2, 1, 6 and 8 form one division with 60, 40, 25 and 25, ranked 1 to 4. Riders 7 and 4
    // form the other with 25 and 10. Rider 3 gets -1 despite the best score, and rider 5 gets -1
    // for his pseudo team.
    const int aiByDivision[] = {2, 1, -1, 2, -1, 3, 1, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_rank_i_UCI, i + 1), aiByDivision[i]) << i + 1;

    RegFire2(fn_poEvent_ComputeCyclistRanks(), "score_f_UCI", "rank_i_UCI");
    // Without divisions, rider 5 is ranked too, last with his score of 0; only the retired rider 3
    // keeps -1. Riders 6, 7 and 8 are level on 25 and take 3, 4 and 5 in table order.
    const int aiAll[] = {2, 1, -1, 6, 7, 3, 4, 5};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_rank_i_UCI, i + 1), aiAll[i]) << i + 1;
}

TEST_F(CommonServicesTest, CountriesAreRankedAndBadColumnNamesAreReported)
{
    RegFire2(fn_poEvent_ComputeCountryRanks(), "score_f_UCI", "rank_i_UCI");
    EXPECT_EQ(m_fn_iGet(STA_country_rank_i_UCI, 5), 3);
    EXPECT_EQ(m_fn_iGet(STA_country_rank_i_UCI, 6), 1);
    EXPECT_EQ(m_fn_iGet(STA_country_rank_i_UCI, 7), 2);
    EXPECT_EQ(m_fn_uiReports(), 0u);

    // An unknown column, a null name or a name far longer than a join text holds: reported,
    // and no rank is written.
    const std::string strLong(3000, 'x');
    RegFire2(fn_poEvent_ComputeCountryRanks(), "no_such_score", "rank_i_UCI");
    RegFire2(fn_poEvent_ComputeCountryRanks(), "score_f_UCI", strLong.c_str());
    RegFire2(fn_poEvent_ComputeTeamRanks(), static_cast<const char*>(nullptr), "rank_i_UCI");
    // At least one report for each of the three bad calls; the exact number is left open.
    EXPECT_GE(m_fn_uiReports(), 3u);
    // Country 6 keeps the rank from the valid call at the top, and team 2 still has 0, as no valid
    // team ranking was run in this test.
    EXPECT_EQ(m_fn_iGet(STA_country_rank_i_UCI, 6), 1);
    EXPECT_EQ(m_fn_iGet(DYN_team_rank_i_UCI, 2), 0);
}

// ---- Teams --------------------------------------------------------------------------------

TEST_F(CommonServicesTest, HumanAndNationalTeamsAreReadAsStored)
{
    EXPECT_EQ(RegFire1(fn_poEvent_IsHumanTeam(), 2), 1);
    EXPECT_EQ(RegFire1(fn_poEvent_IsHumanTeam(), 1), 0);
    EXPECT_EQ(RegFire1(fn_poEvent_IsHumanCyclist(), 2), 1);
    EXPECT_EQ(RegFire1(fn_poEvent_IsHumanCyclist(), 1), 0);
    // The answer is the stored value, 7 for team 6, and not a plain 1, so callers should test it
    // against zero.
    EXPECT_EQ(RegFire1(fn_poEvent_IsNationalTeam(), 6), 7);
    EXPECT_EQ(RegFire1(fn_poEvent_IsNationalTeam(), 1), 0);
}

TEST_F(CommonServicesTest, ATeamsManagerIsTheFirstOfItsContractsAndOtherCountsAreReported)
{
    EXPECT_EQ(RegFire1(fn_poEvent_GetTeamManagerContract(), 1), 10);
    EXPECT_EQ(m_fn_uiReports(), 0u);
    // Team 2 has two managers, team 3 none.
    EXPECT_EQ(RegFire1(fn_poEvent_GetTeamManagerContract(), 2), 11);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Invalid number of manager for team ID 2 (found 2 manager(s))"), 1u);
    EXPECT_EQ(RegFire1(fn_poEvent_GetTeamManagerContract(), 3), 0);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Invalid number of manager for team ID 3 (found 0 manager(s))"), 1u);
}

TEST_F(CommonServicesTest, TheTeamHistoryGainsTheRidersTeamAndTheYear)
{
    RegFire1(AddCyclistTeamHistory(), 6);
    DBS_CAccessor oCyclist(m_poDatabase.get(), DYN_team_history_fkIDcyclist);
    // The fixture already holds one history row, so the added one is at index 1.
    ASSERT_EQ(oCyclist.GetNumRows(), 2);
    EXPECT_EQ(oCyclist.iGet(EROW_Index, 1), 6);
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_team_history_fkIDteam).iGet(EROW_Index, 1), 2);
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_team_history_gene_i_year).iGet(EROW_Index, 1), g_iCurrentYear);
    // Turns the position into a key: the new row must have a key other than 1.
    EXPECT_NE(oCyclist.GetRow(1, EROW_Index, EROW_Key), 1);
}

// ---- Dates and sprint types -----------------------------------------------------------------

TEST_F(CommonServicesTest, DatesAreNoonsAndTheSeasonEndsOnTheFourteenthOfOctober)
{
    EXPECT_EQ(RegFire3(fn_poEvent_MakeDate(), 1, 3, 2007), 1172750400);
    // 43200 is twelve hours in seconds, the noon of the first day.
    EXPECT_EQ(RegFire3(fn_poEvent_MakeDate(), 1, 1, 1970), 43200);
    // Days and months past their end carry on, as the sums do.
    EXPECT_EQ(RegFire3(fn_poEvent_MakeDate(), 30, 2, 2007), RegFire3(fn_poEvent_MakeDate(), 2, 3, 2007));
    // Takes the year from the fixed current year of the fixture and so gives the same noon as 1
    // March 2007 above.
    EXPECT_EQ(RegFire2(fn_poEvent_GetDateThisYear(), 1, 3), 1172750400);

    // The day and the month must be weighed together: 3 November is after the end although 3 is
    // less than 14, and 30 September is before it although 30 is greater. The 14th of October
    // itself still belongs to the season.
    const struct
    {
        int m_iDay;
        int m_iMonth;
        int m_bAfter;
    } aoCases[] = {{14, 10, 0}, {15, 10, 1}, {3, 11, 1}, {31, 12, 1}, {30, 9, 0}, {1, 1, 0}};
    for (const auto& roCase : aoCases)
        EXPECT_EQ(RegFire1(fn_poEvent_IsAfterSeasonEnd(), RegFire3(fn_poEvent_MakeDate(), roCase.m_iDay, roCase.m_iMonth, 2007)),
                  roCase.m_bAfter)
            << roCase.m_iDay << "/" << roCase.m_iMonth;
}

TEST_F(CommonServicesTest, SprintTypesAreFoundByTheirExactName)
{
    EXPECT_EQ(RegFire1(fn_poEvent_GetSprintTypeByName(), "Mountain"), 2);
    EXPECT_EQ(RegFire1(fn_poEvent_GetSprintTypeByName(), "Finish"), 3);
    EXPECT_EQ(m_fn_uiReports(), 0u);
    // The comparison is case-sensitive. A name that is not found gives type 8 and a report, so 8
    // is the fallback, and a null name gives it too.
    EXPECT_EQ(RegFire1(fn_poEvent_GetSprintTypeByName(), "mountain"), 8);
    EXPECT_EQ(m_oLog.m_fn_uiCount("sprint mountain not found"), 1u);
    EXPECT_EQ(RegFire1(fn_poEvent_GetSprintTypeByName(), static_cast<const char*>(nullptr)), 8);
}

TEST_F(CommonServicesTest, EmptyHooksAnswerNothing)
{
    // Firing these hooks gives 0 whatever the arguments are.
    EXPECT_EQ(RegFire2(fn_poEvent_UnusedHook2a(), 1, 2), 0);
    EXPECT_EQ(RegFire2(fn_poEvent_UnusedHook2b(), 1, 2), 0);
    EXPECT_EQ(RegFire1(fn_poEvent_UnusedHook1(), 1), 0);
    EXPECT_EQ(RegFire0(fn_poEvent_UnusedHook0()), 0);
}

TEST_F(CommonServicesTest, ADestroyedServicesObjectLeavesTheOthersAnswering)
{
    {
        GM2_CGameManager_Common oSecond;
        // With two services objects alive, the form is still 70 and not a sum of two answers.
        EXPECT_FLOAT_EQ(RegFire1(GetForme(), 1), 70.0f);
    }
    // The first object still answers once the second is gone.
    EXPECT_FLOAT_EQ(RegFire1(GetForme(), 1), 70.0f);
}
