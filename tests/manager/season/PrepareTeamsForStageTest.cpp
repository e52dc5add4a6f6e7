// The stage preparation of teams: the riding teams, the favourite teams of a team time trial,
// the favourite riders by the kind of stage and their form, the end of the stage, the cap on
// scored riders and the ladder teams.
#include "StagePreparationSupport.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "manager/season/GameProcess_PrepareTeamsForStage.h"
#include "stage/StageData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

namespace {

using GM2_CPrepare = GM2_CGameProcess_PrepareTeamsForStage;

// These ids must agree with the stage_preparation/game fixture. The notes beside the stages give
// the values the score is chosen by; some tests overwrite them.
constexpr int g_iTour = 1;
constexpr int g_iClassic = 2;
constexpr int g_iFirstStage = 101;   // number 1, flat, cobbles
constexpr int g_iSecondStage = 102;  // number 2, flat, cobbles
constexpr int g_iTeamTimeTrial = 103;
constexpr int g_iTimeTrial = 109;    // individual, flat
constexpr int g_iMountainStage = 110; // relief 4, gap 5
constexpr int g_iClassicStage = 201;
// The team-race rows of the tour's riding teams 1, 2 and 3.
constexpr int g_aiTourRows[] = {1, 2, 3};

class PrepareTeamsForStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The form factor is drawn at random, so the seed makes each run repeat the same scores.
        CRandom_fnSetRunSeed(49);
        // Stage files: the cobbled classic and a time trial without cobbles.
        const char* szRoot = std::getenv("VZV_SOURCE_DIR");
        // The source folder comes from the environment, or is the working directory when the
        // variable is not set.
        const std::filesystem::path oFixtures = std::filesystem::path(szRoot != nullptr ? szRoot : ".") / "tests/stage/fixtures";
        std::filesystem::create_directories("TQ_Stages");
        // Without an overwrite option copy_file throws when the target exists, so a test has to
        // start in a working directory that does not yet hold these two files.
        std::filesystem::copy_file(oFixtures / "Douai_Roubaix.xml", "TQ_Stages/cobbles.xml");
        std::filesystem::copy_file(oFixtures / "Nantes_ChronoIndividuel.xml", "TQ_Stages/flat.xml");
    }
    void TearDown() override
    {
        // The stage data is held outside the fixture object, so it is released here to keep one
        // test's stage from reaching the next.
        StageBuilder_ReleaseStageData();
        CRandom_fnClearRunSeed();
    }

    DBS_CDatabaseData* m_fn_poDatabase() { return m_poDatabase.get(); }
    // Enters a rider in a race without putting him in a roster. That is enough for the team time
    // trial; the individual favourites are taken from the rosters. The default form of 80 gives a
    // factor from 1.0 to 1.02.
    int m_fn_iAdd(int _iTeam, int _iRace, std::initializer_list<TPrepCarac> _aoCaracs, float _fForme = 80.0f)
    {
        return fnAddPrepRider(m_fn_poDatabase(), _iTeam, _iRace, _fForme, _aoCaracs);
    }
    // A rider of a tour team who is in its roster.
    int m_fn_iAddToTour(int _iTeam, std::initializer_list<TPrepCarac> _aoCaracs, float _fForme = 80.0f)
    {
        // The rider needs both the race entry and a place in his team's roster to be scored. The
        // row is looked up by team number less one, so the team must be 1, 2 or 3.
        const int iCyclist = m_fn_iAdd(_iTeam, g_iTour, _aoCaracs, _fForme);
        fnAddToRoster(m_fn_poDatabase(), g_aiTourRows[_iTeam - 1], iCyclist);
        return iCyclist;
    }
    // Reads neighbouring columns of the first row, which works because the schema numbers the
    // favourite columns one after another.
    std::vector<int> m_fn_aiColumns(int _iFirst, int _iCount)
    {
        std::vector<int> aiValues;
        for (int i = 0; i < _iCount; ++i)
            aiValues.push_back(DBS_CAccessor(m_fn_poDatabase(), _iFirst + i).iGet(EROW_Index, 0));
        return aiValues;
    }
    // Five places for teams and, below, sixteen for riders; an unused place holds 0.
    std::vector<int> m_fn_aiFavouriteTeams() { return m_fn_aiColumns(DYN_stage_favorite_fkIDteam_ttt_favorite_1, 5); }
    std::vector<int> m_fn_aiFavouriteRiders() { return m_fn_aiColumns(DYN_stage_favorite_fkIDcyclist_favorite_1, 16); }
    // The race the team is riding, 0 when it rides none.
    int m_fn_iTeamRace(int _iTeam) { return DBS_CAccessor(m_fn_poDatabase(), DYN_team_fkIDrace).iGet(EROW_Key, _iTeam); }
    void m_fn_vSetStage(int _iColumn, int _iStage, int _iValue)
    {
        DBS_CAccessor(m_fn_poDatabase(), _iColumn).iSet(EROW_Key, _iStage, _iValue);
    }

    // The order of the members is the order of construction: the log capture and the database
    // stand before the answers and the process, and are destroyed after them.
    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("stage_preparation/game");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    CParticipationAnswers m_oParticipations;
    // Answers 0, no ladder game, until a test changes the value.
    CSettableAnswer m_oLadder{IsLadderSignal(), 0};
    GM2_CGameManager_Common m_oCommon;
    GM2_CPrepare m_oProcess;
};

} // namespace

TEST_F(PrepareTeamsForStageTest, ThePreparedStageMarksTheTeamsThatRideItsRaceOnly)
{
    // Stale marks: team 4 still stands in the classic and team 6 in the tour. Preparing the tour
    // must put both back to 0, so the mark has to be cleared as well as set.
    DBS_CAccessor(m_fn_poDatabase(), DYN_team_fkIDrace).iSet(EROW_Key, 4, g_iClassic);
    DBS_CAccessor(m_fn_poDatabase(), DYN_team_fkIDrace).iSet(EROW_Key, 6, g_iTour);

    m_oProcess.m_fn_vOnPrepareStage(g_iSecondStage);
    // Team 4 only asked to ride the tour; team 6 is not entered.
    EXPECT_EQ((std::vector<int>{m_fn_iTeamRace(1), m_fn_iTeamRace(2), m_fn_iTeamRace(3), m_fn_iTeamRace(4), m_fn_iTeamRace(6)}),
              (std::vector<int>{g_iTour, g_iTour, g_iTour, 0, 0}));

    // A second preparation moves teams 1 and 2 to the classic and clears team 3, which was riding
    // the tour a moment ago.
    m_oProcess.m_fn_vOnPrepareStage(g_iClassicStage);
    EXPECT_EQ((std::vector<int>{m_fn_iTeamRace(1), m_fn_iTeamRace(2), m_fn_iTeamRace(3)}),
              (std::vector<int>{g_iClassic, g_iClassic, 0}));
}

TEST_F(PrepareTeamsForStageTest, ATeamOfSevenInATeamTimeTrialScoresFiveBelowItsMean)
{
    // Preparing the stage marks teams 1, 2 and 3 as riding, and the scoring then ranks the teams
    // that carry that mark.
    m_oProcess.m_fn_vOnPrepareStage(g_iTeamTimeTrial);
    // Team 1: seven riders, mean 0.8 x 80 + 0.2 x 50 = 74, so 69 after the penalty. Team 2:
    // eight riders at 69.5; team 3: eight at 68.9. Without the penalty team 1 would lead;
    // with one of 10 it would come last.
    for (int i = 0; i < 7; ++i)
        m_fn_iAdd(1, g_iTour, {{eCarac_TimeTrial, 80.0f}, {eCarac_Resistance, 50.0f}});
    // Equal values for both characteristics make the mean equal to them, 0.8 x 69.5 + 0.2 x 69.5 =
    // 69.5, so the order is 69.5, 69 and 68.9.
    for (int i = 0; i < 8; ++i)
    {
        m_fn_iAdd(2, g_iTour, {{eCarac_TimeTrial, 69.5f}, {eCarac_Resistance, 69.5f}});
        m_fn_iAdd(3, g_iTour, {{eCarac_TimeTrial, 68.9f}, {eCarac_Resistance, 68.9f}});
    }
    // A rider of team 1 in another race does not count.
    m_fn_iAdd(1, g_iClassic, {{eCarac_TimeTrial, 10.0f}});

    // Fired as a signal, so the test also covers the connection between the signal and the
    // process.
    RegFire1(SetFavorisForStage(), g_iTeamTimeTrial);
    // Three teams: the last two columns stay empty.
    EXPECT_EQ(m_fn_aiFavouriteTeams(), (std::vector<int>{2, 1, 3, 0, 0}));
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

// A weak team can score below zero, so a team without riders cannot simply count as 0: it would
// then pass team 2, which stands at -20.
TEST_F(PrepareTeamsForStageTest, ATimeTrialTeamWithoutRidersComesAfterEveryTeamWithRiders)
{
    m_oProcess.m_fn_vOnPrepareStage(g_iTeamTimeTrial);
    // Marks team 4 as riding by hand, after the preparation, which would have cleared the mark.
    DBS_CAccessor(m_fn_poDatabase(), DYN_team_fkIDrace).iSet(EROW_Key, 4, g_iTour);
    // Team 1 has no rider; team 2 five weak ones (score -20 + 0); team 3 one (score 40 - 20).
    for (int i = 0; i < 5; ++i)
        m_fn_iAdd(2, g_iTour, {});
    m_fn_iAdd(3, g_iTour, {{eCarac_TimeTrial, 50.0f}});
    // One rider at 60 gives a mean of 60 and, less 20 for the small team, a score of 40. That is
    // ahead of team 3 with 20 and team 2 with -20.
    m_fn_iAdd(4, g_iTour, {{eCarac_TimeTrial, 60.0f}, {eCarac_Resistance, 60.0f}});

    m_oProcess.m_fn_vSetFavorisForStage(g_iTeamTimeTrial);
    EXPECT_EQ(m_fn_aiFavouriteTeams(), (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST_F(PrepareTeamsForStageTest, TeamCountsOutsideTheRaceLimitsAreReportedAndTheStepGoesOn)
{
    // Three teams ride the tour, so a limit of 2 is enough to cause the report; the number in the
    // message is fixed text.
    m_oParticipations.m_iMaxTeams = 2;
    m_oProcess.m_fn_vOnPrepareStage(g_iTeamTimeTrial);
    m_fn_iAdd(3, g_iTour, {{eCarac_TimeTrial, 50.0f}});
    m_oProcess.m_fn_vSetFavorisForStage(g_iTeamTimeTrial);
    EXPECT_TRUE(m_oLog.m_fn_bContains("More than 20 teams ???"));
    // Team 3 has the sole rider, so it leads even though the count was reported.
    EXPECT_EQ(m_fn_aiFavouriteTeams()[0], 3);

    // Takes the mark from every team. The call before left team 3 in the first place, so the zeros
    // expected below show that old favourites are cleared even when no team rides.
    DBS_CAccessor(m_fn_poDatabase(), DYN_team_fkIDrace).iSetAllRows(0);
    m_oProcess.m_fn_vSetFavorisForStage(g_iTeamTimeTrial);
    EXPECT_TRUE(m_oLog.m_fn_bContains("No team participating to this race"));
    EXPECT_EQ(m_fn_aiFavouriteTeams(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(PrepareTeamsForStageTest, AWithdrawnRiderIsNeverAFavourite)
{
    // On the flat he would score 0.8 x 95 + 0.1 x 95 + 0.1 x 95 = 95, ahead of the others, so his
    // absence can only come from the withdrawal.
    const int iWithdrawn = m_fn_iAddToTour(1, {{eCarac_TimeTrial, 95.0f}, {eCarac_Endurance, 95.0f}, {eCarac_Resistance, 95.0f}});
    DBS_CAccessor(m_fn_poDatabase(), DYN_cyclist_race_b_withdrawal).iSet(EROW_Key, iWithdrawn, 1);
    const int iSecond = m_fn_iAddToTour(2, {{eCarac_TimeTrial, 60.0f}});
    const int iFirst = m_fn_iAddToTour(3, {{eCarac_TimeTrial, 80.0f}});
    // A rider of team 4, which did not get to ride, is not in the running either.
    fnAddToRoster(m_fn_poDatabase(), 4, m_fn_iAdd(4, g_iTour, {{eCarac_TimeTrial, 99.0f}}));

    m_oProcess.m_fn_vSetFavorisForStage(g_iTimeTrial);
    // The two riders left score 64 and 48 before the form factor. The factor adds at most 2
    // percent, so the draw cannot change their order; the fourteen other places stay 0.
    std::vector<int> aiExpected(16, 0);
    aiExpected[0] = iFirst;
    aiExpected[1] = iSecond;
    EXPECT_EQ(m_fn_aiFavouriteRiders(), aiExpected);
}

// A comparison with NaN is false in both directions, which breaks the ordering that sorting relies
// on. The ranking has to treat such a score as a case of its own: behind the real scores, but
// still ahead of the empty places.
TEST_F(PrepareTeamsForStageTest, ARiderWhoseScoreIsNoNumberComesLast)
{
    const int iDamaged = m_fn_iAddToTour(1, {{eCarac_TimeTrial, std::numeric_limits<float>::quiet_NaN()}});
    const int iSecond = m_fn_iAddToTour(2, {{eCarac_TimeTrial, 60.0f}});
    const int iFirst = m_fn_iAddToTour(3, {{eCarac_TimeTrial, 80.0f}});
    m_oProcess.m_fn_vSetFavorisForStage(g_iTimeTrial);
    const std::vector<int> aiFavourites = m_fn_aiFavouriteRiders();
    EXPECT_EQ((std::vector<int>(aiFavourites.begin(), aiFavourites.begin() + 4)), (std::vector<int>{iFirst, iSecond, iDamaged, 0}));
}

TEST_F(PrepareTeamsForStageTest, CobblesWeighMostOnAFirstStageAndSprintOnALaterOne)
{
    // The two riders differ in cobble and sprint alone, 85 against 60, so the 25 points between
    // them show the weight. On the first stage 73.75 is 60 + 0.55 x 25, while the sprinter stays
    // at 60 because sprint does not count there.
    const int iCobbleRider = m_fn_iAddToTour(1, {{eCarac_Cobble, 85.0f}, {eCarac_Plain, 60.0f}, {eCarac_Endurance, 60.0f},
                                                 {eCarac_Sprint, 60.0f}});
    const int iSprinter = m_fn_iAddToTour(2, {{eCarac_Cobble, 60.0f}, {eCarac_Plain, 60.0f}, {eCarac_Endurance, 60.0f},
                                              {eCarac_Sprint, 85.0f}});

    // First stage: 73.75 against 60.
    m_oProcess.m_fn_vSetFavorisForStage(g_iFirstStage);
    EXPECT_EQ(m_fn_aiFavouriteRiders()[0], iCobbleRider);
    EXPECT_EQ(m_fn_aiFavouriteRiders()[1], iSprinter);

    // The same stage as the second of the race: 66.25 against 72.5.
    m_oProcess.m_fn_vSetFavorisForStage(g_iSecondStage);
    // Cobble now brings 0.25 x 25 = 6.25 and sprint 0.5 x 25 = 12.5. Even with the highest form
    // factor the cobble rider reaches 66.25 x 1.02 = 67.6, so the draw cannot turn the result
    // round.
    EXPECT_EQ(m_fn_aiFavouriteRiders()[0], iSprinter);
    EXPECT_EQ(m_fn_aiFavouriteRiders()[1], iCobbleRider);
}

// The base score is made exactly 100, so dividing the result by 100 leaves the form factor, which
// must lie between the low end of its form and 0.02 above it.
TEST_F(PrepareTeamsForStageTest, TheFormFactorSpreadsTheScoreByTwoHundredths)
{
    struct SCase
    {
        float m_fForme;
        float m_fLow;
    };
    // The cases sit on both sides of two limits: 90 belongs to the higher step and 89.9 does not;
    // 15 belongs to the 0.96 step and 14.9 falls to 0.95.
    const SCase aoCases[] = {{95.0f, 1.01f}, {90.0f, 1.01f}, {89.9f, 1.0f}, {60.0f, 0.99f}, {15.0f, 0.96f},
                             {14.9f, 0.95f}, {10.0f, 0.95f}};
    // A marker, not a real file. If the score loaded a stage to look for cobbles, the name would
    // no longer be the same at the end.
    StageBuilder_SetCurrentStageFile("none");
    GM2_CPrepare::SFavouriteRider oEntry;
    // Time trial on the flat: 0.8 x 100 + 0.1 x 100 + 0.1 x 100.
    oEntry.m_afCarac[eCarac_TimeTrial] = oEntry.m_afCarac[eCarac_Endurance] = oEntry.m_afCarac[eCarac_Resistance] = 100.0f;
    for (const SCase& roCase : aoCases)
    {
        oEntry.m_afCarac[eCarac_Forme] = roCase.m_fForme;
        // The factor is drawn anew at each call, so a single draw could land in the right interval
        // by luck.
        for (int i = 0; i < 50; ++i)
        {
            const float fFactor = m_oProcess.m_fn_fGetStageScore(g_iTimeTrial, oEntry) / 100.0f;
            // The small margin absorbs float rounding at the ends of the interval.
            EXPECT_GE(fFactor, roCase.m_fLow - 1e-5f) << "form " << roCase.m_fForme;
            EXPECT_LE(fFactor, roCase.m_fLow + 0.02f + 1e-5f) << "form " << roCase.m_fForme;
        }
    }
    // A time trial's score never reads the stage file for cobbles.
    EXPECT_EQ(StageBuilder_GetCurrentStageFile(), "none");
}

TEST_F(PrepareTeamsForStageTest, TheBaseScoreFollowsTheKindOfStage)
{
    // Every characteristic a different power of two, so that each base names its weights;
    // form 80 with the draw in [1.0, 1.02].
    GM2_CPrepare::SFavouriteRider oEntry;
    oEntry.m_afCarac[eCarac_Forme] = 80.0f;
    const GM2_ECarac aeCaracs[] = {eCarac_Mountain, eCarac_Hill, eCarac_Endurance, eCarac_Resistance,
                                   eCarac_Plain,    eCarac_Sprint, eCarac_TimeTrial, eCarac_Cobble};
    // Values run from 1 for mountain to 128 for cobble, so a weight given to the wrong
    // characteristic moves the sum to another value.
    for (int i = 0; i < 8; ++i)
        oEntry.m_afCarac[aeCaracs[i]] = static_cast<float>(1 << i);
    // Works out the expected base from pairs of position and weight. The first case gives 0.7 x 64
    // + 0.15 x 2 + 0.05 x 4 + 0.1 x 8 = 46.1.
    auto fnBase = [](std::initializer_list<std::pair<int, float>> _aoWeights) {
        float fBase = 0.0f;
        for (const auto& roWeight : _aoWeights)
            fBase += roWeight.second * static_cast<float>(1 << roWeight.first);
        return fBase;
    };
    // Positions in aeCaracs; both lists must keep the same order, since the position is also the
    // power of two.
    enum { Mo, Hi, En, Re, Pl, Sp, Tt, Co };
    struct SCase
    {
        int m_iStage, m_iType, m_iNumber, m_iRelief;
        float m_fGap;
        float m_fBase;
    };
    // Neighbouring cases differ around a time gap of 10. With relief 1 or 2 a gap of exactly 10
    // still uses the weights of the smaller gap, while the relief 4 case at 10 already counts
    // sprint. The stage number separates a first stage from a later one.
    const SCase aoCases[] = {
        {g_iTimeTrial, 2, 9, 2, 0.0f, fnBase({{Tt, 0.7f}, {Hi, 0.15f}, {En, 0.05f}, {Re, 0.1f}})},
        {g_iTimeTrial, 2, 1, 4, 0.0f, fnBase({{Mo, 0.75f}, {En, 0.1f}, {Re, 0.15f}})},
        {g_iMountainStage, 1, 10, 4, 10.0f, fnBase({{Mo, 0.6f}, {Sp, 0.2f}, {En, 0.1f}, {Re, 0.1f}})},
        {g_iMountainStage, 1, 1, 4, 9.5f, fnBase({{Mo, 0.7f}, {En, 0.15f}, {Re, 0.15f}})},
        {g_iMountainStage, 1, 1, 1, 10.5f, fnBase({{Pl, 0.4f}, {Sp, 0.4f}, {En, 0.2f}})},
        {g_iMountainStage, 1, 1, 1, 10.0f, fnBase({{Pl, 0.5f}, {Hi, 0.15f}, {Sp, 0.15f}, {En, 0.2f}})},
        {g_iMountainStage, 1, 1, 2, 11.0f, fnBase({{Hi, 0.6f}, {Sp, 0.15f}, {En, 0.25f}})},
        {g_iMountainStage, 1, 1, 2, 10.0f, fnBase({{Hi, 0.7f}, {Mo, 0.1f}, {En, 0.2f}})},
        {g_iMountainStage, 1, 5, 1, 11.0f, fnBase({{Sp, 0.75f}, {En, 0.15f}, {Pl, 0.1f}})},
        {g_iMountainStage, 1, 5, 1, 10.0f, fnBase({{Hi, 0.4f}, {Sp, 0.35f}, {En, 0.15f}, {Pl, 0.1f}})},
        {g_iMountainStage, 1, 5, 2, 11.0f, fnBase({{Hi, 0.55f}, {Mo, 0.15f}, {Sp, 0.15f}, {En, 0.15f}})},
        {g_iMountainStage, 1, 5, 2, 10.0f, fnBase({{Hi, 0.65f}, {Mo, 0.2f}, {En, 0.15f}})},
        {g_iFirstStage, 1, 1, 2, 15.0f, fnBase({{Co, 0.4f}, {Hi, 0.2f}, {Sp, 0.15f}, {En, 0.15f}, {Pl, 0.1f}})},
        {g_iFirstStage, 1, 2, 2, 15.0f, fnBase({{Hi, 0.35f}, {Co, 0.35f}, {Sp, 0.15f}, {En, 0.15f}})},
        // A time trial does not look at the cobbles.
        {g_iFirstStage, 2, 1, 1, 15.0f, fnBase({{Tt, 0.8f}, {En, 0.1f}, {Re, 0.1f}})},
    };
    for (const SCase& roCase : aoCases)
    {
        // The cases reuse a few stages in one database, so each one writes the four columns afresh
        // and inherits nothing. The stage id still matters, because it brings the cobbles.
        m_fn_vSetStage(STA_stage_fkIDstage_type, roCase.m_iStage, roCase.m_iType);
        m_fn_vSetStage(STA_stage_gene_i_stage_number, roCase.m_iStage, roCase.m_iNumber);
        m_fn_vSetStage(STA_stage_fkIDrelief, roCase.m_iStage, roCase.m_iRelief);
        DBS_CAccessor(m_fn_poDatabase(), STA_stage_gene_f_time_gap).fSet(EROW_Key, roCase.m_iStage, roCase.m_fGap);
        const float fScore = m_oProcess.m_fn_fGetStageScore(roCase.m_iStage, oEntry);
        // The form factor for 80 lies between 1.0 and 1.02; the limits are a hair wider for
        // rounding. For a base of 46.1 the score may lie between about 46.10 and 47.03.
        EXPECT_GE(fScore, roCase.m_fBase * 0.9999f) << "stage " << roCase.m_iStage << " number " << roCase.m_iNumber;
        EXPECT_LE(fScore, roCase.m_fBase * 1.0201f) << "stage " << roCase.m_iStage << " number " << roCase.m_iNumber;
    }
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

TEST_F(PrepareTeamsForStageTest, AStageNoRowFitsScoresZeroWithItsReport)
{
    GM2_CPrepare::SFavouriteRider oEntry;
    oEntry.m_afCarac[eCarac_Mountain] = oEntry.m_afCarac[eCarac_Plain] = 80.0f;
    // Relief 3 has no weights on an ordinary stage. The base stays 0, so the form factor cannot
    // lift it and the exact comparison holds.
    m_fn_vSetStage(STA_stage_fkIDrelief, g_iMountainStage, 3);
    EXPECT_EQ(m_oProcess.m_fn_fGetStageScore(g_iMountainStage, oEntry), 0.0f);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Unknown relief"), 1u);

    // A stage with cobbles has no weights for relief 4 either, and it gives a report of its own.
    m_fn_vSetStage(STA_stage_fkIDrelief, g_iFirstStage, 4);
    EXPECT_EQ(m_oProcess.m_fn_fGetStageScore(g_iFirstStage, oEntry), 0.0f);
    EXPECT_EQ(m_oLog.m_fn_uiCount("can't have cobble in mountain"), 1u);
}

TEST_F(PrepareTeamsForStageTest, TheEndOfTheStageClearsEveryFavourite)
{
    // Fills 21 neighbouring columns with 100 to 120. The values differ, so a column that was left
    // alone can be recognised by its number.
    for (int i = 0; i < 21; ++i)
        DBS_CAccessor(m_fn_poDatabase(), DYN_stage_favorite_fkIDcyclist_favorite_1 + i).iSet(EROW_Index, 0, 100 + i);
    m_oProcess.m_fn_vOnEndStage(g_iFirstStage);
    EXPECT_EQ(m_fn_aiColumns(DYN_stage_favorite_fkIDcyclist_favorite_1, 21), std::vector<int>(21, 0));
}

TEST_F(PrepareTeamsForStageTest, NoMoreThanTwoHundredRidersAreScored)
{
    // 23 teams of nine in the classic: 207 riders; the best of all comes last.
    DBS_CAccessor oRowTeam(m_fn_poDatabase(), DYN_team_race_fkIDteam);
    DBS_CAccessor oRowRace(m_fn_poDatabase(), DYN_team_race_fkIDrace);
    DBS_CAccessor oRowState(m_fn_poDatabase(), DYN_team_race_fkIDinvitation_state);
    // Detaches the fixture's own rows from their races, so that the classic has just the 23 rows
    // added below.
    DBS_CAccessor(m_fn_poDatabase(), DYN_team_race_fkIDrace).iSetAllRows(0);
    std::vector<int> aiRiders;
    for (int t = 0; t < 23; ++t)
    {
        const int iRow = oRowTeam.AddRow(EROW_Key, 0);
        // The rows all name team 1. What counts here is the number of roster rows, not the number
        // of different teams.
        oRowTeam.iSet(EROW_Key, iRow, 1);
        oRowRace.iSet(EROW_Key, iRow, g_iClassic);
        oRowState.iSet(EROW_Key, iRow, 3);
        for (int i = 0; i < 9; ++i)
        {
            // Each rider is 0.01 better than the one before: the 200th has 51.99 and the 207th
            // 52.06. The form factor can outweigh such small steps, so the test checks who is
            // among the favourites and not their order.
            const int iCyclist = m_fn_iAdd(1, g_iClassic, {{eCarac_Plain, 50.0f + static_cast<float>(aiRiders.size()) * 0.01f}});
            fnAddToRoster(m_fn_poDatabase(), iRow, iCyclist);
            aiRiders.push_back(iCyclist);
        }
    }
    m_oProcess.m_fn_vSetFavorisForStage(g_iClassicStage);
    // Reported once for the stage, not once for each rider left out.
    EXPECT_EQ(m_oLog.m_fn_uiCount("oh my god: more than 200 cyclists in race"), 1u);
    const std::vector<int> aiFavourites = m_fn_aiFavouriteRiders();
    // The 201st and later riders were never scored, so the best scored is the 200th.
    for (int iFavourite : aiFavourites)
        EXPECT_TRUE(std::find(aiRiders.begin(), aiRiders.begin() + 200, iFavourite) != aiRiders.begin() + 200);
    // The last of the sixteen places is filled, so the cap did not cut the ranking short.
    EXPECT_NE(aiFavourites[15], 0);
}

TEST_F(PrepareTeamsForStageTest, ALadderTeamWithFourteenLadderRidersLeavesTheGame)
{
    // Opens the list again at each call, so it shows the race's teams as they are at that moment.
    auto fnTeams = [&](int _iRace) {
        DBS_CAccessor oList(m_fn_poDatabase(), STA_race_gene_li_teams);
        std::vector<int> aiTeams;
        for (int i = 0; i < oList.GetListSize(EROW_Key, _iRace); ++i)
            aiTeams.push_back(oList.iListGet(EROW_Key, _iRace, i));
        return aiTeams;
    };
    DBS_CAccessor oTeam(m_fn_poDatabase(), DYN_cyclist_fkIDteam);
    DBS_CAccessor oKeep(m_fn_poDatabase(), DYN_team_gene_i_active);

    // Outside a ladder game nothing changes.
    RegFire0(SelectLadderTeams());
    // The ladder answer is still 0, so the signal must leave the six teams in place.
    EXPECT_EQ(fnTeams(g_iTour), (std::vector<int>{1, 2, 3, 4, 5, 6}));

    // From here on the same signal is answered as in a ladder game.
    m_oLadder.m_iValue = 1;
    RegFire0(SelectLadderTeams());
    // Team 5 (riders 1-14) and the teams without ladder riders go; team 6 (riders 15-29) stays.
    EXPECT_EQ(fnTeams(g_iTour), (std::vector<int>{6}));
    // None of the classic's teams survives, and an empty list is accepted as the result.
    EXPECT_EQ(fnTeams(g_iClassic), (std::vector<int>{}));
    EXPECT_EQ(fnTeams(3), (std::vector<int>{6}));
    // Fourteen ladder riders are too few and fifteen are enough: team 5 loses its active mark and
    // team 6 keeps it.
    EXPECT_EQ(oKeep.iGet(EROW_Key, 5), 0);
    EXPECT_EQ(oKeep.iGet(EROW_Key, 6), 1);
    // The ladder riders of the team that goes are left without a team, which is stored as 0.
    for (int i = 1; i <= 14; ++i)
        EXPECT_EQ(oTeam.iGet(EROW_Key, i), 0) << "rider " << i;
    for (int i = 15; i <= 29; ++i)
        EXPECT_EQ(oTeam.iGet(EROW_Key, i), 6) << "rider " << i;
    // The free riders' team stays, but its ladder rider leaves it; only ladder riders lose a team.
    EXPECT_EQ(oKeep.iGet(EROW_Key, DYN_team_LOOSER_TEAM), 1);
    // Rider 30 is the ladder rider among the free riders. Rider 31 is not one and stays where he
    // is, and rider 32 keeps pointing at team 5 although that team is no longer active.
    EXPECT_EQ(oTeam.iGet(EROW_Key, 30), 0);
    EXPECT_EQ(oTeam.iGet(EROW_Key, 31), DYN_team_LOOSER_TEAM);
    EXPECT_EQ(oTeam.iGet(EROW_Key, 32), 5);
}
