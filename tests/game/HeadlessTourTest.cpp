// The race game on the installation's world databases: the season's three-week tour played
// alone, 20 teams of 8 riders on the real rosters, each stage raced by the stage runner and
// classified by the manager. The sanitizer build plays its first three stages with one seed;
// the plausibility build (VZV_FULL_GAMES) plays it whole with 30 seeds and wants a tour that
// looks like one: 72 % to 85 % of its 160 riders reach the last stage on average over the seeds
// (falls, fatigue and the time cut take the others), each tour 62.5 % to 88 %, and the final
// leader is one of the field's 10 best climbers in at least 70 % of the tours; its flat stages
// end in a bunch as often as the same tour's in a season.
#include "GameInstallation.h"
#include "ResultSeeds.h"
#include "game/HeadlessGame.h"
#include "core/basic/Format.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "manager/base/GameManager_Abstract.h"
#include "race/quicksim/TourWithdrawals.h"
#include "race/server/kinds/TimeTrialRace.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

#ifdef VZV_FULL_GAMES
constexpr int g_iTourSeeds = 30;
constexpr int g_iTourStagesPlayed = -1; // to the tour's end
#else
constexpr int g_iTourSeeds = 1;
constexpr int g_iTourStagesPlayed = 3;
#endif
// The tours' seeds: 101, 103 and on.
constexpr std::uint32_t g_uiTourFirstSeed = 101;
constexpr std::uint32_t g_uiTourSeedStep = 2;
// The season's three-week tour (21 stages) and the race game's field: its 20 teams, 8 riders each.
constexpr int g_iTourRace = 25;
constexpr int g_iTourStages = 21;
constexpr int g_iTourTeams = 20;
constexpr int g_iTourRidersPerTeam = 8;
constexpr int g_iTourKindTime = 1;
constexpr int g_iTourInClassification = 1;
constexpr std::size_t g_uiTourBestClimbers = 10;

// What one tour gave, and the first fault it showed (empty when none).
struct STourOutcome
{
    int m_iStarters = 0;
    int m_iTeams = 0;
    std::vector<int> m_aiStageNumbers; // of the stages raced, in the order raced
    int m_iLastStageRiders = 0;        // riders classified in the last stage raced
    int m_iLeader = 0;
    bool m_bLeaderTopClimber = false;
    bool m_bFinished = false;
    std::string m_strFault;
};

// The riders of the tour's riding teams who have not left it, and the number of those teams.
std::set<int> fnTourRiders(DBS_CDatabaseData* _poDatabase, int* _piTeams)
{
    DBS_CAccessor oRace(_poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oState(_poDatabase, DYN_team_race_fkIDinvitation_state);
    DBS_CAccessor oRoster(_poDatabase, DYN_team_race_gene_li_roster);
    DBS_CAccessor oRides(_poDatabase, STA_invitation_state_gene_b_dorace);
    DBS_CAccessor oWithdrawn(_poDatabase, DYN_cyclist_race_b_withdrawal);
    std::set<int> setiRiders;
    *_piTeams = 0;
    for (int i = 0; i < oRace.GetNumRows(); ++i)
    {
        const int iState = oState.iGet(EROW_Index, i);
        if (oRace.iGet(EROW_Index, i) != g_iTourRace || !oRides.IsKey(iState) || oRides.iGet(EROW_Key, iState) == 0)
            continue;
        ++*_piTeams;
        for (int j = 0; j < oRoster.GetListSize(EROW_Index, i); ++j)
        {
            const int iRider = oRoster.iListGet(EROW_Index, i, j);
            if (oWithdrawn.iGet(EROW_Key, iRider) == 0)
                setiRiders.insert(iRider);
        }
    }
    return setiRiders;
}

// The riders in a stage's (or the race's) time classification, by rank; empty when the ranks
// are not 1..n by time.
std::vector<int> fnTourRanked(DBS_CDatabaseData* _poDatabase, bool _bStage, int _iOwner)
{
    const int iOwner = _bStage ? DYN_classification_stage_vab5_fkIDstage : DYN_classification_race_vab5_fkIDrace;
    const int iKind = _bStage ? DYN_classification_stage_vab5_fkIDclassification : DYN_classification_race_vab5_fkIDclassification;
    const int iState =
        _bStage ? DYN_classification_stage_vab5_fkIDclassification_state : DYN_classification_race_vab5_fkIDclassification_state;
    const int iRider = _bStage ? DYN_classification_stage_vab5_fkIDcyclist : DYN_classification_race_vab5_fkIDcyclist;
    const int iRank = _bStage ? DYN_classification_stage_vab5_gene_i_rank : DYN_classification_race_vab5_gene_i_rank;
    const int iValue = _bStage ? DYN_classification_stage_vab5_gene_i_value : DYN_classification_race_vab5_gene_i_value;
    DBS_CAccessor oOwner(_poDatabase, iOwner);
    std::vector<std::pair<int, std::pair<int, int>>> aoRows; // rank, (time, rider)
    for (int i = 0; i < oOwner.GetNumRows(); ++i)
        if (oOwner.iGet(EROW_Index, i) == _iOwner && DBS_CAccessor(_poDatabase, iKind).iGet(EROW_Index, i) == g_iTourKindTime &&
            DBS_CAccessor(_poDatabase, iState).iGet(EROW_Index, i) == g_iTourInClassification)
            aoRows.push_back({DBS_CAccessor(_poDatabase, iRank).iGet(EROW_Index, i),
                              {DBS_CAccessor(_poDatabase, iValue).iGet(EROW_Index, i), DBS_CAccessor(_poDatabase, iRider).iGet(EROW_Index, i)}});
    std::sort(aoRows.begin(), aoRows.end());
    std::vector<int> aiRiders;
    for (std::size_t i = 0; i < aoRows.size(); ++i)
    {
        if (aoRows[i].first != static_cast<int>(i) + 1 || (i > 0 && aoRows[i].second.first < aoRows[i - 1].second.first))
            return {};
        aiRiders.push_back(aoRows[i].second.second);
    }
    return aiRiders;
}

// The tour played as a race game with a seed, checked after every stage: it races only the
// tour's stages, in order; its riders only leave it; every rider still in it is ranked by time
// in the stage and the race, whose leader the race table names.
STourOutcome fnPlayTour(std::uint32_t _uiSeed, int _iStagesToPlay)
{
    STourOutcome oOutcome;
    SGameInstallation oInstallation(VZV_GAME_DIR, "tour_install", _uiSeed);
    if (!oInstallation.m_fn_bIsLoaded())
    {
        oOutcome.m_strFault = "the installation's world databases do not load";
        return oOutcome;
    }
    DBS_CDatabaseData* poDatabase = &oInstallation.m_fn_roGetDatabase();
    DBS_CAccessor(poDatabase, STA_race_gene_i_riders_per_team).iSet(EROW_Key, g_iTourRace, g_iTourRidersPerTeam);
    Session_CHeadlessGame oGame(Session_eGame_Race, poDatabase, -1, g_iTourRace);
    if (!oGame.m_fn_bStart())
    {
        oOutcome.m_strFault = "the race game does not start";
        return oOutcome;
    }

    std::set<int> setiRiders = fnTourRiders(poDatabase, &oOutcome.m_iTeams);
    oOutcome.m_iStarters = static_cast<int>(setiRiders.size());
    std::vector<std::pair<float, int>> aoClimbers;
    for (int iRider : setiRiders)
        aoClimbers.emplace_back(DBS_CAccessor(poDatabase, DYN_cyclist_charac_f_mountain).fGet(EROW_Key, iRider), iRider);
    std::sort(aoClimbers.rbegin(), aoClimbers.rend());
    aoClimbers.resize(std::min(aoClimbers.size(), g_uiTourBestClimbers));

    auto fnFault = [&](const std::string& _strFault) {
        if (oOutcome.m_strFault.empty())
            oOutcome.m_strFault = Basic_fnFormat("seed %u, stage %zu: ", _uiSeed, oOutcome.m_aiStageNumbers.size()) + _strFault;
    };
    while (!oGame.m_fn_bIsOver() &&
           (_iStagesToPlay < 0 || static_cast<int>(oOutcome.m_aiStageNumbers.size()) < _iStagesToPlay))
    {
        GM2_CGameManager_Abstract* poManager = oGame.m_fn_poGetManager();
        if (poManager->m_fn_bIsStageDay() == 0)
        {
            fnFault("the race game turned a day instead of racing a stage");
            break;
        }
        const int iStage = poManager->m_fn_iGetCurrentStageID();
        oGame.m_fn_bStep();
        if (DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, iStage) != g_iTourRace)
            fnFault(Basic_fnFormat("stage %d of another race was raced", iStage));
        oOutcome.m_aiStageNumbers.push_back(DBS_CAccessor(poDatabase, STA_stage_gene_i_stage_number).iGet(EROW_Key, iStage));

        int iTeams = 0;
        const std::set<int> setiNow = fnTourRiders(poDatabase, &iTeams);
        if (!std::includes(setiRiders.begin(), setiRiders.end(), setiNow.begin(), setiNow.end()))
            fnFault("a rider joined the tour");
        setiRiders = setiNow;
        const std::vector<int> aiStage = fnTourRanked(poDatabase, true, iStage);
        const std::vector<int> aiRace = fnTourRanked(poDatabase, false, g_iTourRace);
        if (setiRiders.empty() || std::set<int>(aiStage.begin(), aiStage.end()) != setiRiders ||
            std::set<int>(aiRace.begin(), aiRace.end()) != setiRiders)
            fnFault(Basic_fnFormat("%zu riders in the tour, %zu ranked in the stage and %zu in the race", setiRiders.size(),
                                   aiStage.size(), aiRace.size()));
        else if (DBS_CAccessor(poDatabase, STA_race_fkIDcyclist_leader).iGet(EROW_Key, g_iTourRace) != aiRace.front())
            fnFault("the race table names another leader than the race's rank 1");
        oOutcome.m_iLastStageRiders = static_cast<int>(aiStage.size());
    }
    oOutcome.m_bFinished = oGame.m_fn_bIsOver() && oGame.m_fn_roGetSummary().m_bFinished;
    oOutcome.m_iLeader = DBS_CAccessor(poDatabase, STA_race_fkIDcyclist_leader).iGet(EROW_Key, g_iTourRace);
    oOutcome.m_bLeaderTopClimber = std::any_of(aoClimbers.begin(), aoClimbers.end(),
                                               [&](const auto& _roClimber) { return _roClimber.second == oOutcome.m_iLeader; });
    return oOutcome;
}

} // namespace

TEST(HeadlessTourTest, TheRaceGamePlaysTheTourOnItsRostersAndClassifications)
{
    LogCapture oLog{"Tour"};
    // VZV_RESULT_SEEDS="<first> <count>" plays other seeds in place of the checked ones (every
    // line still checked over them).
    const SResultSeeds oSeeds = fnResultSeeds({g_uiTourFirstSeed, g_iTourSeeds, g_uiTourSeedStep});
    const int iSeeds = oSeeds.m_iCount;
    int iTopClimberLeaders = 0;
    int iLastStageRiders = 0;
    for (int s = 0; s < iSeeds; ++s)
    {
        const std::uint32_t uiSeed = oSeeds.m_fn_uiSeed(s);
        const STourOutcome oTour = fnPlayTour(uiSeed, g_iTourStagesPlayed);
        EXPECT_EQ(oTour.m_strFault, "");
        EXPECT_EQ(oTour.m_iTeams, g_iTourTeams) << "seed " << uiSeed;
        EXPECT_EQ(oTour.m_iStarters, g_iTourTeams * g_iTourRidersPerTeam) << "seed " << uiSeed;
        // The tour's stages, each once, in their order.
        const int iStages = g_iTourStagesPlayed < 0 ? g_iTourStages : g_iTourStagesPlayed;
        std::vector<int> aiExpected(static_cast<std::size_t>(iStages));
        for (int i = 0; i < iStages; ++i)
            aiExpected[static_cast<std::size_t>(i)] = i + 1;
        EXPECT_EQ(oTour.m_aiStageNumbers, aiExpected) << "seed " << uiSeed;
        EXPECT_NE(oTour.m_iLeader, 0) << "seed " << uiSeed;
        if (g_iTourStagesPlayed < 0)
        {
            EXPECT_TRUE(oTour.m_bFinished) << "seed " << uiSeed;
            // A stage loses as many worn-out riders as their chances add up to, and a tour about
            // 37 with its falls (a hundred seeds: 118 to 125 at the end); fewer than 100 left
            // is a rule at fault, not bad luck.
            EXPECT_GE(oTour.m_iLastStageRiders, 100) << "seed " << uiSeed;
            EXPECT_LE(oTour.m_iLastStageRiders, 141) << "seed " << uiSeed;
        }
        iLastStageRiders += oTour.m_iLastStageRiders;
        iTopClimberLeaders += oTour.m_bLeaderTopClimber ? 1 : 0;
        std::printf("tour seed %u: %d riders at the last stage, leader %d%s\n", uiSeed, oTour.m_iLastStageRiders, oTour.m_iLeader,
                    oTour.m_bLeaderTopClimber ? " (one of the 10 best climbers)" : "");
    }
    if (g_iTourStagesPlayed < 0)
    {
        EXPECT_GE(100 * iTopClimberLeaders, 70 * iSeeds) << iTopClimberLeaders << " of " << iSeeds;
        // On average over the seeds a three-week tour keeps what the sport's keep.
        const int iStarters = iSeeds * g_iTourTeams * g_iTourRidersPerTeam;
        EXPECT_GE(100 * iLastStageRiders, 72 * iStarters) << iLastStageRiders << " of " << iStarters << " starters at the last stage";
        EXPECT_LE(100 * iLastStageRiders, 85 * iStarters) << iLastStageRiders << " of " << iStarters << " starters at the last stage";
    }
}

// The tour's time trials as the game's stage day builds them and races them live: the prologue
// sends the teams wave by wave (each team's first rider in the last wave); a later time trial
// sends the riders in the reverse order of the general classification the rules kept before it,
// its leader last. The tour is played up to its first time trial after the first stage, which is
// raced live.
TEST(HeadlessTourTest, TheTimeTrialsStartTheirRidersInTheOrderOfTheRules)
{
    constexpr int g_iStageTimeTrial = 2;
    SGameInstallation oInstallation(VZV_GAME_DIR, "tour_start_order", g_uiTourFirstSeed);
    ASSERT_TRUE(oInstallation.m_fn_bIsLoaded());
    DBS_CDatabaseData* poDatabase = &oInstallation.m_fn_roGetDatabase();
    DBS_CAccessor(poDatabase, STA_race_gene_i_riders_per_team).iSet(EROW_Key, g_iTourRace, g_iTourRidersPerTeam);
    Session_CHeadlessGame oGame(Session_eGame_Race, poDatabase, -1, g_iTourRace);
    ASSERT_TRUE(oGame.m_fn_bStart());
    // Each time trial's stage number, the general classification before it and its start list
    // (rider ids, first starter first).
    struct STimeTrial
    {
        int m_iNumber = 0;
        std::vector<int> m_aiClassification;
        std::vector<int> m_aiStarters;
    };
    std::vector<STimeTrial> aoTimeTrials;
    oGame.m_fn_roGetStageRunner().m_fn_vSetRaceWatcher([&aoTimeTrials](IRS2_CAbstractRace& _roRace) {
        auto* poTimeTrial = dynamic_cast<IRS2_CTimeTrialRace*>(&_roRace);
        if (poTimeTrial == nullptr)
            return;
        STimeTrial& roTrial = aoTimeTrials.back();
        for (int k = 0; k < poTimeTrial->m_fn_iGetNumStarters(); ++k)
        {
            const IRS2_CAbstractCyclist* poRider =
                poTimeTrial->m_fn_roGetTimeTrialCyclistManager().m_fn_poGetCyclist(poTimeTrial->m_fn_iGetStarter(k));
            roTrial.m_aiStarters.push_back(poRider != nullptr ? poRider->m_fn_iGetID() : -1);
        }
    });
    while (!oGame.m_fn_bIsOver())
    {
        GM2_CGameManager_Abstract* poManager = oGame.m_fn_poGetManager();
        const int iStage = poManager->m_fn_iGetCurrentStageID();
        const bool bTimeTrial = poManager->m_fn_bIsStageDay() != 0 &&
                                DBS_CAccessor(poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, iStage) == g_iStageTimeTrial;
        if (bTimeTrial)
        {
            STimeTrial oTrial;
            oTrial.m_iNumber = DBS_CAccessor(poDatabase, STA_stage_gene_i_stage_number).iGet(EROW_Key, iStage);
            oTrial.m_aiClassification = fnTourRanked(poDatabase, false, g_iTourRace);
            aoTimeTrials.push_back(oTrial);
        }
        // The later time trials are raced as a player watches them; the other stages resolved.
        oGame.m_fn_vSetLiveRaces(bTimeTrial && !aoTimeTrials.empty() && aoTimeTrials.back().m_iNumber > 1);
        oGame.m_fn_bStep();
        // The first time trial after the first stage is the last one needed.
        if (bTimeTrial && aoTimeTrials.back().m_iNumber > 1)
            break;
    }
    ASSERT_FALSE(aoTimeTrials.empty()) << "the tour has no time trial";
    bool bLaterSeen = false;
    for (const STimeTrial& roTrial : aoTimeTrials)
    {
        SCOPED_TRACE("time trial of stage " + std::to_string(roTrial.m_iNumber));
        ASSERT_FALSE(roTrial.m_aiStarters.empty());
        if (roTrial.m_iNumber == 1)
        {
            // Wave by wave: the last wave holds one rider of each team.
            ASSERT_GE(roTrial.m_aiStarters.size(), static_cast<std::size_t>(g_iTourTeams));
            const std::set<int> setiLastWave(roTrial.m_aiStarters.end() - g_iTourTeams, roTrial.m_aiStarters.end());
            std::set<int> setiTeams;
            for (int iRider : setiLastWave)
                setiTeams.insert(DBS_CAccessor(poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, iRider));
            EXPECT_EQ(setiTeams.size(), static_cast<std::size_t>(g_iTourTeams)) << "the last wave is not one rider of each team";
            continue;
        }
        bLaterSeen = true;
        std::vector<int> aiReversed(roTrial.m_aiClassification.rbegin(), roTrial.m_aiClassification.rend());
        ASSERT_FALSE(aiReversed.empty()) << "no general classification before the stage";
        const auto oDiffer = std::mismatch(roTrial.m_aiStarters.begin(), roTrial.m_aiStarters.end(), aiReversed.begin(), aiReversed.end());
        EXPECT_TRUE(oDiffer.first == roTrial.m_aiStarters.end() && oDiffer.second == aiReversed.end())
            << roTrial.m_aiStarters.size() << " starters for " << aiReversed.size() << " riders classified; starter "
            << (oDiffer.first - roTrial.m_aiStarters.begin()) << " is rider "
            << (oDiffer.first != roTrial.m_aiStarters.end() ? *oDiffer.first : 0) << " where the classification gives "
            << (oDiffer.second != aiReversed.end() ? *oDiffer.second : 0);
        EXPECT_EQ(roTrial.m_aiStarters.back(), roTrial.m_aiClassification.front()) << "the leader does not start last";
    }
    EXPECT_TRUE(bLaterSeen) << "no time trial after the first stage was raced";
}

// A race game needs a race: without one it does not start, and says so.
TEST(HeadlessTourTest, ARaceGameWithoutItsRaceDoesNotStart)
{
    LogCapture oLog{"TourNoRace"};
    SGameInstallation oInstallation(VZV_GAME_DIR, "tour_norace_install", g_uiTourFirstSeed);
    ASSERT_TRUE(oInstallation.m_fn_bIsLoaded());
    for (int iRace : {0, -3, 99999})
    {
        Session_CHeadlessGame oGame(Session_eGame_Race, &oInstallation.m_fn_roGetDatabase(), -1, iRace);
        EXPECT_FALSE(oGame.m_fn_bStart()) << iRace;
        EXPECT_TRUE(oGame.m_fn_bIsOver()) << iRace;
        EXPECT_FALSE(oGame.m_fn_bStep()) << iRace;
    }
}

namespace {

// A race of the calendar damaged so that a race game could not play it.
struct SUnplayableRace
{
    const char* m_szName;
    void (*m_pfnDamage)(DBS_CDatabaseData*, int _iRace);
    const char* m_szFault; // the start of the reason the game gives
};

void fnForEachStageOf(DBS_CDatabaseData* _poDatabase, int _iRace, int _iColumn, float _fValue)
{
    DBS_CAccessor oRace(_poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oColumn(_poDatabase, _iColumn);
    for (int i = 0; i < oRace.GetNumRows(); ++i)
        if (oRace.iGet(EROW_Index, i) == _iRace)
        {
            if (_iColumn == STA_stage_gene_f_length)
                oColumn.fSet(EROW_Index, i, _fValue);
            else
                oColumn.iSet(EROW_Index, i, static_cast<int>(_fValue));
        }
}

const SUnplayableRace g_aoUnplayableRaces[] = {
    {"NoStage", [](DBS_CDatabaseData* _poDatabase, int _iRace) { fnForEachStageOf(_poDatabase, _iRace, STA_stage_fkIDrace, 99999); },
     "race 25 has no stage"},
    {"NoLength", [](DBS_CDatabaseData* _poDatabase, int _iRace) { fnForEachStageOf(_poDatabase, _iRace, STA_stage_gene_f_length, 0.0f); },
     "stage "},
    {"NoRider",
     [](DBS_CDatabaseData* _poDatabase, int) {
         DBS_CAccessor oState(_poDatabase, DYN_cyclist_fkIDcyclist_state);
         for (int i = 0; i < oState.GetNumRows(); ++i)
             oState.iSet(EROW_Index, i, 5);
     },
     "no rider of the "},
};

} // namespace

// A race that nobody could ride, or that holds nothing to ride, is refused at the start with
// its reason, never "played" by nobody.
TEST(HeadlessTourTest, ARaceGameWithNothingToRideIsRefusedWithItsReason)
{
    LogCapture oLog{"TourUnplayable"};
    for (const SUnplayableRace& roCase : g_aoUnplayableRaces)
    {
        SGameInstallation oInstallation(VZV_GAME_DIR, "tour_unplayable_install", g_uiTourFirstSeed);
        ASSERT_TRUE(oInstallation.m_fn_bIsLoaded());
        DBS_CDatabaseData* poDatabase = &oInstallation.m_fn_roGetDatabase();
        roCase.m_pfnDamage(poDatabase, g_iTourRace);
        Session_CHeadlessGame oGame(Session_eGame_Race, poDatabase, -1, g_iTourRace);
        EXPECT_FALSE(oGame.m_fn_bStart()) << roCase.m_szName;
        EXPECT_TRUE(oGame.m_fn_bIsOver()) << roCase.m_szName;
        EXPECT_EQ(oGame.m_fn_roGetSummary().m_strFault.rfind(roCase.m_szFault, 0), 0u)
            << roCase.m_szName << ": " << oGame.m_fn_roGetSummary().m_strFault;
        EXPECT_EQ(oGame.m_fn_roGetSummary().m_iStages, 0) << roCase.m_szName;
    }
}

// A race whose stages fall on no day of the calendar is never reached: the game stops after a
// year of days, on a fault, instead of turning days for ever.
TEST(HeadlessTourTest, ARaceGameThatNeverReachesItsRaceStopsAfterAYear)
{
    LogCapture oLog{"TourNeverReached"};
    SGameInstallation oInstallation(VZV_GAME_DIR, "tour_unreached_install", g_uiTourFirstSeed);
    ASSERT_TRUE(oInstallation.m_fn_bIsLoaded());
    DBS_CDatabaseData* poDatabase = &oInstallation.m_fn_roGetDatabase();
    Session_CHeadlessGame oGame(Session_eGame_Race, poDatabase, -1, g_iTourRace);
    ASSERT_TRUE(oGame.m_fn_bStart());
    // Its stages, once the calendar is made, in a month no year has, whatever the year turn
    // makes of them.
    int iSteps = 0;
    do
        fnForEachStageOf(poDatabase, g_iTourRace, STA_stage_gene_i_month, 13.0f);
    while (oGame.m_fn_bStep() && ++iSteps < 2000);
    const Session_SGameSummary& roSummary = oGame.m_fn_roGetSummary();
    EXPECT_TRUE(oGame.m_fn_bIsOver());
    EXPECT_FALSE(roSummary.m_bFinished);
    EXPECT_EQ(roSummary.m_iStages, 0);
    EXPECT_NE(roSummary.m_strFault.find("race 25 was not reached in 367 days"), std::string::npos) << roSummary.m_strFault;
}

// A whole season to the tour's end is too long a run for the sanitizer build: the comparison
// is played in the plausibility build only.
#ifdef VZV_FULL_GAMES
namespace {

constexpr int g_iBunchSeeds = 20;
constexpr std::uint32_t g_uiBunchFirstSeed = 60;
// A bunch finish: this many riders or more share the winner's time.
constexpr int g_iBunchRiders = 20;
// The stages' kind and relief of a flat road stage.
constexpr int g_iBunchRoad = 1;
constexpr int g_iBunchFlat = 1;

// The tour's flat road stages a game played to the tour's end, and of them those that ended in
// a bunch.
struct STourBunches
{
    int m_iFlat = 0;
    int m_iBunches = 0;
};

// The riders of a stage's time classification in the winner's time.
int fnRidersInWinnersTime(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    DBS_CAccessor oStage(_poDatabase, DYN_classification_stage_vab5_fkIDstage);
    DBS_CAccessor oKind(_poDatabase, DYN_classification_stage_vab5_fkIDclassification);
    DBS_CAccessor oState(_poDatabase, DYN_classification_stage_vab5_fkIDclassification_state);
    DBS_CAccessor oRank(_poDatabase, DYN_classification_stage_vab5_gene_i_rank);
    DBS_CAccessor oValue(_poDatabase, DYN_classification_stage_vab5_gene_i_value);
    std::vector<std::pair<int, int>> aoRows; // rank, time
    for (int i = 0; i < oStage.GetNumRows(); ++i)
        if (oStage.iGet(EROW_Index, i) == _iStage && oKind.iGet(EROW_Index, i) == g_iTourKindTime &&
            oState.iGet(EROW_Index, i) == g_iTourInClassification)
            aoRows.emplace_back(oRank.iGet(EROW_Index, i), oValue.iGet(EROW_Index, i));
    if (aoRows.empty())
        return 0;
    std::sort(aoRows.begin(), aoRows.end());
    return static_cast<int>(std::count_if(aoRows.begin(), aoRows.end(),
                                          [&](const std::pair<int, int>& _roRow) { return _roRow.second == aoRows.front().second; }));
}

// The tour's flat stages in a game of the given kind (the race game on its own rosters, or a
// season), played with a seed to the tour's last stage.
STourBunches fnPlayTourBunches(Session_EGame _eGame, std::uint32_t _uiSeed, std::string* _pstrFault)
{
    STourBunches oBunches;
    SGameInstallation oInstallation(VZV_GAME_DIR, "bunch_install", _uiSeed);
    if (!oInstallation.m_fn_bIsLoaded())
    {
        *_pstrFault = "the installation's world databases do not load";
        return oBunches;
    }
    DBS_CDatabaseData* poDatabase = &oInstallation.m_fn_roGetDatabase();
    Session_CHeadlessGame oGame(_eGame, poDatabase, -1, _eGame == Session_eGame_Race ? g_iTourRace : 0);
    if (!oGame.m_fn_bStart())
    {
        *_pstrFault = "the game does not start";
        return oBunches;
    }
    DBS_CAccessor oStageRace(poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oKind(poDatabase, STA_stage_fkIDstage_type);
    DBS_CAccessor oRelief(poDatabase, STA_stage_fkIDrelief);
    const int iLastStage = DBS_CAccessor(poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, g_iTourRace);
    int iTourStages = 0;
    while (!oGame.m_fn_bIsOver())
    {
        GM2_CGameManager_Abstract* poManager = oGame.m_fn_poGetManager();
        const bool bStageDay = poManager->m_fn_bIsStageDay() != 0;
        const int iStage = poManager->m_fn_iGetCurrentStageID();
        oGame.m_fn_bStep();
        if (!bStageDay || oStageRace.iGet(EROW_Key, iStage) != g_iTourRace)
            continue;
        ++iTourStages;
        if (oKind.iGet(EROW_Key, iStage) == g_iBunchRoad && oRelief.iGet(EROW_Key, iStage) == g_iBunchFlat)
        {
            ++oBunches.m_iFlat;
            oBunches.m_iBunches += fnRidersInWinnersTime(poDatabase, iStage) >= g_iBunchRiders ? 1 : 0;
        }
        if (iStage == iLastStage)
            break;
    }
    if (iTourStages != g_iTourStages)
        *_pstrFault = Basic_fnFormat("%d of the tour's %d stages raced", iTourStages, g_iTourStages);
    return oBunches;
}

} // namespace

// The quick simulation resolves the tour's stages by the same rules in a race game as in a
// season: its flat stages end in a bunch as often (within 10 points over the seeds played;
// VZV_RESULT_SEEDS="<first> <count>" plays other seeds). Seven flat stages a tour make a share
// of one seed swing by 14 points: twenty seeds hold the difference of the two shares to about 5.
TEST(HeadlessTourTest, TheToursFlatStagesEndInABunchAsOftenInARaceGameAsInASeason)
{
    LogCapture oLog{"TourBunches"};
    const SResultSeeds oSeeds = fnResultSeeds({g_uiBunchFirstSeed, g_iBunchSeeds, 1});
    const int iSeeds = oSeeds.m_iCount;
    STourBunches aoGames[2];
    const Session_EGame aeGames[2] = {Session_eGame_Race, Session_eGame_Season};
    for (int s = 0; s < iSeeds; ++s)
        for (int g = 0; g < 2; ++g)
        {
            const std::uint32_t uiSeed = oSeeds.m_fn_uiSeed(s);
            std::string strFault;
            const STourBunches oGame = fnPlayTourBunches(aeGames[g], uiSeed, &strFault);
            EXPECT_EQ(strFault, "") << "seed " << uiSeed << (g == 0 ? ", race game" : ", season");
            std::printf("seed %u, %s: %d of the tour's %d flat stages end in a bunch\n", uiSeed, g == 0 ? "race game" : "season",
                        oGame.m_iBunches, oGame.m_iFlat);
            aoGames[g].m_iFlat += oGame.m_iFlat;
            aoGames[g].m_iBunches += oGame.m_iBunches;
        }
    ASSERT_GT(aoGames[0].m_iFlat, 0);
    ASSERT_GT(aoGames[1].m_iFlat, 0);
    const double dRaceGame = 100.0 * aoGames[0].m_iBunches / aoGames[0].m_iFlat;
    const double dSeason = 100.0 * aoGames[1].m_iBunches / aoGames[1].m_iFlat;
    EXPECT_LE(std::abs(dRaceGame - dSeason), 10.0) << "flat stages ending in a bunch: " << aoGames[0].m_iBunches << " of "
                                                   << aoGames[0].m_iFlat << " in the race game, " << aoGames[1].m_iBunches
                                                   << " of " << aoGames[1].m_iFlat << " in the season";
}
#endif

namespace {

// The riders given up, counted apart for the worn-out ones.
struct SWithdrawals
{
    std::set<int> m_setiWorn;
    int m_iWornOut = 0;
    int m_iMiddleOut = 0;
    int m_fn_iWithdraw(int _iRider, int, int)
    {
        ++(m_setiWorn.count(_iRider) > 0 ? m_iWornOut : m_iMiddleOut);
        return 0;
    }
};

} // namespace

// Before a road stage of a tour's second half raced live, the riders give up by their recovery
// state set against their field's middle: the middle at a fresh rider's rate, a rider worn out
// more than his field more often, and no one before the second half.
TEST(HeadlessTourTest, ALiveStageRaceLosesItsWornOutRidersMoreOftenThanItsMiddle)
{
    LogCapture oLog{"TourWithdrawals"};
    SGameInstallation oInstallation(VZV_GAME_DIR, "tour_withdrawals", 7);
    ASSERT_TRUE(oInstallation.m_fn_bIsLoaded());
    DBS_CDatabaseData* poDatabase = &oInstallation.m_fn_roGetDatabase();
    // The tour's road stages by their number.
    DBS_CAccessor oStageRace(poDatabase, STA_stage_fkIDrace);
    int iEarly = 0;
    int iLate = 0;
    for (int i = 0; i < oStageRace.GetNumRows(); ++i)
    {
        const int iStage = DBS_CAccessor(poDatabase, STA_stage_ID).iGet(EROW_Index, i);
        if (oStageRace.iGet(EROW_Index, i) != g_iTourRace || DBS_CAccessor(poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Index, i) != 1)
            continue;
        const int iNumber = DBS_CAccessor(poDatabase, STA_stage_gene_i_stage_number).iGet(EROW_Index, i);
        if (iNumber == 2)
            iEarly = iStage;
        else if (iNumber >= 15 && iLate == 0)
            iLate = iStage;
    }
    ASSERT_NE(iEarly, 0);
    ASSERT_NE(iLate, 0);
    // 160 riders in the tour: the first 20 worn out (state 6), the others in state 2.
    constexpr int iRiders = 160;
    constexpr int iWorn = 20;
    DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
    ASSERT_GE(oKeys.GetNumRows(), iRiders);
    std::set<int> setiWorn;
    for (int i = 0; i < oKeys.GetNumRows(); ++i)
    {
        const int iRider = oKeys.iGet(EROW_Index, i);
        DBS_CAccessor(poDatabase, DYN_cyclist_fkIDrace).iSet(EROW_Index, i, i < iRiders ? g_iTourRace : 0);
        DBS_CAccessor(poDatabase, DYN_cyclist_race_b_withdrawal).iSet(EROW_Index, i, 0);
        DBS_CAccessor(poDatabase, DYN_cyclist_fitness_i_recovery_state).iSet(EROW_Index, i, i < iWorn ? 6 : 2);
        if (i < iWorn)
            setiWorn.insert(iRider);
    }
    SWithdrawals oWithdrawals;
    oWithdrawals.m_setiWorn = setiWorn;
    Reg_CSlot<int(int, int, int)> oWithdrawn;
    oWithdrawn.m_fn_vSetDelegate(&oWithdrawals, &SWithdrawals::m_fn_iWithdraw);
    Reg_fnConnect(fn_poEvent_WithdrawCyclist(), &oWithdrawn);
    EXPECT_EQ(IRS2_fnWithdrawWornOutRiders(poDatabase, iEarly), 0);
    // Every draw tests the same field again.
    constexpr int iDraws = 200;
    for (int d = 0; d < iDraws; ++d)
    {
        IRS2_fnWithdrawWornOutRiders(poDatabase, iLate);
        for (int i = 0; i < iRiders; ++i)
            DBS_CAccessor(poDatabase, DYN_cyclist_race_b_withdrawal).iSet(EROW_Index, i, 0);
    }
    const double dMiddle = static_cast<double>(oWithdrawals.m_iMiddleOut) / ((iRiders - iWorn) * iDraws);
    const double dWorn = static_cast<double>(oWithdrawals.m_iWornOut) / (iWorn * iDraws);
    // A fresh rider's rate is 1.8 to 2.5 % by the terrain; state 6's rate is about 2.3 times
    // state 2's on every terrain.
    EXPECT_GE(dMiddle, 0.015);
    EXPECT_LE(dMiddle, 0.03);
    EXPECT_GE(dWorn, 1.8 * dMiddle);
    EXPECT_LE(dWorn, 3.0 * dMiddle);
}
