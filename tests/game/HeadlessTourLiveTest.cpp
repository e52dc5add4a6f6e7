// The season's three-week tour raced live (the race server and the computer teams' tactics) on the
// installation's world databases, beside the same tour and seeds resolved by the quick
// simulation, and held to what the sport gives: most starters but not all reach the end (falls,
// fatigue and the time cut take the others), the long flat time trials are ridden at the speed of
// the best time-triallists, the tour is won by a margin a tour is won by, and the flat stages and
// the mountain stages go to the riders made for them at least as often as the quick simulation
// gives them. Each tour's figures are printed, live and quick side by side, with the winner of
// each and how the field ranks him. No rider may win every live tour of the comparison: the
// field's best climber is also among its better time-triallists, and the tours must still be
// raced. VZV_RESULT_SEEDS="<first> <count>" plays other seeds, VZV_LIVE_TOUR_VERBOSE prints every
// stage.
#include "GameInstallation.h"
#include "ResultSeeds.h"
#include "game/HeadlessGame.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int g_iTourRace = 25;
constexpr int g_iRidersPerTeam = 8;
constexpr int g_iKindTime = 1;
constexpr int g_iInClassification = 1;
constexpr int g_iStageNormal = 1;
constexpr int g_iStageTimeTrial = 2;
constexpr int g_iReliefFlat = 1;
constexpr int g_iReliefMountain = 4;
constexpr std::size_t g_uiSpecialists = 10;
constexpr float g_fLongTimeTrialKm = 40.0f;
// The seeds played: the run's own, or those VZV_RESULT_SEEDS="<first> <count>" names.
std::vector<std::uint32_t> fnSeeds()
{
    const SResultSeeds oSeeds = fnResultSeeds({101, 3, 1});
    std::vector<std::uint32_t> auiSeeds;
    for (int i = 0; i < oSeeds.m_iCount; ++i)
        auiSeeds.push_back(oSeeds.m_fn_uiSeed(i));
    return auiSeeds;
}

// One tour as it ended.
struct STour
{
    int m_iStarters = 0;
    int m_iFinishers = 0;  // riders classified in the last stage
    int m_iLeader = 0;
    int m_iMarginMs = 0;   // the second's time behind the leader
    int m_iFlatStages = 0; // flat road stages, and of them those won by a top-10 sprinter
    int m_iFlatToSprinters = 0;
    int m_iMountainStages = 0; // mountain road stages, and of them those won by a top-10 climber
    int m_iMountainToClimbers = 0;
    std::vector<float> m_afLongFlatTimeTrialKmh; // winning speed of each flat time trial of 40 km or more
    std::string m_strFault;
    std::string m_strWinner; // the winner and the second as the field ranks them
};

// The time classification of a stage (or of the race), by rank: (rider, time in ms).
std::vector<std::pair<int, int>> fnRanked(DBS_CDatabaseData* _poDatabase, bool _bStage, int _iOwner)
{
    const int iOwner = _bStage ? DYN_classification_stage_vab5_fkIDstage : DYN_classification_race_vab5_fkIDrace;
    const int iKind = _bStage ? DYN_classification_stage_vab5_fkIDclassification : DYN_classification_race_vab5_fkIDclassification;
    const int iState =
        _bStage ? DYN_classification_stage_vab5_fkIDclassification_state : DYN_classification_race_vab5_fkIDclassification_state;
    const int iRider = _bStage ? DYN_classification_stage_vab5_fkIDcyclist : DYN_classification_race_vab5_fkIDcyclist;
    const int iRank = _bStage ? DYN_classification_stage_vab5_gene_i_rank : DYN_classification_race_vab5_gene_i_rank;
    const int iValue = _bStage ? DYN_classification_stage_vab5_gene_i_value : DYN_classification_race_vab5_gene_i_value;
    DBS_CAccessor oOwner(_poDatabase, iOwner);
    std::vector<std::pair<int, std::pair<int, int>>> aoRows; // rank, (rider, time)
    for (int i = 0; i < oOwner.GetNumRows(); ++i)
        if (oOwner.iGet(EROW_Index, i) == _iOwner && DBS_CAccessor(_poDatabase, iKind).iGet(EROW_Index, i) == g_iKindTime &&
            DBS_CAccessor(_poDatabase, iState).iGet(EROW_Index, i) == g_iInClassification)
            aoRows.push_back({DBS_CAccessor(_poDatabase, iRank).iGet(EROW_Index, i),
                              {DBS_CAccessor(_poDatabase, iRider).iGet(EROW_Index, i), DBS_CAccessor(_poDatabase, iValue).iGet(EROW_Index, i)}});
    std::sort(aoRows.begin(), aoRows.end());
    std::vector<std::pair<int, int>> aoRanked;
    for (const auto& roRow : aoRows)
        aoRanked.push_back(roRow.second);
    return aoRanked;
}

// The riders of the tour's teams who have not left it.
std::set<int> fnRiders(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oRace(_poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oState(_poDatabase, DYN_team_race_fkIDinvitation_state);
    DBS_CAccessor oRoster(_poDatabase, DYN_team_race_gene_li_roster);
    DBS_CAccessor oRides(_poDatabase, STA_invitation_state_gene_b_dorace);
    DBS_CAccessor oWithdrawn(_poDatabase, DYN_cyclist_race_b_withdrawal);
    std::set<int> setiRiders;
    for (int i = 0; i < oRace.GetNumRows(); ++i)
    {
        const int iState = oState.iGet(EROW_Index, i);
        if (oRace.iGet(EROW_Index, i) != g_iTourRace || !oRides.IsKey(iState) || oRides.iGet(EROW_Key, iState) == 0)
            continue;
        for (int j = 0; j < oRoster.GetListSize(EROW_Index, i); ++j)
        {
            const int iRider = oRoster.iListGet(EROW_Index, i, j);
            if (oWithdrawn.iGet(EROW_Key, iRider) == 0)
                setiRiders.insert(iRider);
        }
    }
    return setiRiders;
}

// The field ranked best first at the characteristic _iColumn.
std::vector<int> fnRanking(DBS_CDatabaseData* _poDatabase, const std::set<int>& _setiField, int _iColumn)
{
    std::vector<std::pair<float, int>> aoRiders;
    for (int iRider : _setiField)
        aoRiders.emplace_back(DBS_CAccessor(_poDatabase, _iColumn).fGet(EROW_Key, iRider), iRider);
    std::sort(aoRiders.rbegin(), aoRiders.rend());
    std::vector<int> aiRanking;
    for (const auto& roRider : aoRiders)
        aiRanking.push_back(roRider.second);
    return aiRanking;
}

// A rider's place (1 = best) in a ranking of the field; 0 when he is not in it.
int fnPlace(const std::vector<int>& _aiRanking, int _iRider)
{
    const auto it = std::find(_aiRanking.begin(), _aiRanking.end(), _iRider);
    return it == _aiRanking.end() ? 0 : static_cast<int>(it - _aiRanking.begin()) + 1;
}

// A rider as the field ranks him: climber, time-triallist, sprinter, and four of his values.
std::string fnDescribe(DBS_CDatabaseData* _poDatabase, const std::set<int>& _setiField, int _iRider)
{
    char szText[200];
    std::snprintf(szText, sizeof(szText),
                  "rider %d (climber %d, time-triallist %d, sprinter %d; mountain %.0f, time trial %.0f, recuperation %.0f, endurance %.0f)",
                  _iRider, fnPlace(fnRanking(_poDatabase, _setiField, DYN_cyclist_charac_f_mountain), _iRider),
                  fnPlace(fnRanking(_poDatabase, _setiField, DYN_cyclist_charac_f_timetrial), _iRider),
                  fnPlace(fnRanking(_poDatabase, _setiField, DYN_cyclist_charac_f_sprint), _iRider),
                  DBS_CAccessor(_poDatabase, DYN_cyclist_charac_f_mountain).fGet(EROW_Key, _iRider),
                  DBS_CAccessor(_poDatabase, DYN_cyclist_charac_f_timetrial).fGet(EROW_Key, _iRider),
                  DBS_CAccessor(_poDatabase, DYN_cyclist_charac_f_recuperation).fGet(EROW_Key, _iRider),
                  DBS_CAccessor(_poDatabase, DYN_cyclist_charac_f_endurance).fGet(EROW_Key, _iRider));
    return szText;
}

// The _uiCount riders of the field best at the characteristic _iColumn.
std::set<int> fnBest(DBS_CDatabaseData* _poDatabase, const std::set<int>& _setiField, int _iColumn, std::size_t _uiCount)
{
    std::vector<std::pair<float, int>> aoRiders;
    for (int iRider : _setiField)
        aoRiders.emplace_back(DBS_CAccessor(_poDatabase, _iColumn).fGet(EROW_Key, iRider), iRider);
    std::sort(aoRiders.rbegin(), aoRiders.rend());
    std::set<int> setiBest;
    for (std::size_t i = 0; i < aoRiders.size() && i < _uiCount; ++i)
        setiBest.insert(aoRiders[i].second);
    return setiBest;
}

STour fnPlayTour(std::uint32_t _uiSeed, bool _bLive)
{
    STour oTour;
    SGameInstallation oInstallation(VZV_GAME_DIR, _bLive ? "live_tour" : "quick_tour", _uiSeed);
    if (!oInstallation.m_fn_bIsLoaded())
    {
        oTour.m_strFault = "the installation's world databases do not load";
        return oTour;
    }
    DBS_CDatabaseData* poDatabase = &oInstallation.m_fn_roGetDatabase();
    DBS_CAccessor(poDatabase, STA_race_gene_i_riders_per_team).iSet(EROW_Key, g_iTourRace, g_iRidersPerTeam);
    Session_CHeadlessGame oGame(Session_eGame_Race, poDatabase, -1, g_iTourRace);
    oGame.m_fn_vSetLiveRaces(_bLive);
    if (!oGame.m_fn_bStart())
    {
        oTour.m_strFault = "the race game does not start";
        return oTour;
    }
    const std::set<int> setiStarters = fnRiders(poDatabase);
    oTour.m_iStarters = static_cast<int>(setiStarters.size());
    const std::set<int> setiSprinters = fnBest(poDatabase, setiStarters, DYN_cyclist_charac_f_sprint, g_uiSpecialists);
    const std::set<int> setiClimbers = fnBest(poDatabase, setiStarters, DYN_cyclist_charac_f_mountain, g_uiSpecialists);

    // VZV_LIVE_TOUR_VERBOSE prints every stage's winner and the leading two of the general
    // classification after it.
    const bool bVerbose = std::getenv("VZV_LIVE_TOUR_VERBOSE") != nullptr;
    while (!oGame.m_fn_bIsOver())
    {
        const int iStage = oGame.m_fn_poGetManager()->m_fn_iGetCurrentStageID();
        oGame.m_fn_bStep();
        const std::vector<std::pair<int, int>> aoStage = fnRanked(poDatabase, true, iStage);
        if (aoStage.empty())
        {
            oTour.m_strFault = "a stage without a classified rider";
            break;
        }
        oTour.m_iFinishers = static_cast<int>(aoStage.size());
        const int iType = DBS_CAccessor(poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, iStage);
        const int iRelief = DBS_CAccessor(poDatabase, STA_stage_fkIDrelief).iGet(EROW_Key, iStage);
        const float fLength = DBS_CAccessor(poDatabase, STA_stage_gene_f_length).fGet(EROW_Key, iStage);
        const int iWinner = aoStage.front().first;
        if (bVerbose)
        {
            const std::vector<std::pair<int, int>> aoGeneral = fnRanked(poDatabase, false, g_iTourRace);
            std::printf("  stage %d (type %d, relief %d, %.0f km): %d finish, won by %s; leader %d, second at %d s\n", iStage, iType,
                        iRelief, fLength, static_cast<int>(aoStage.size()), fnDescribe(poDatabase, setiStarters, iWinner).c_str(),
                        aoGeneral.empty() ? 0 : aoGeneral[0].first,
                        aoGeneral.size() < 2 ? 0 : (aoGeneral[1].second - aoGeneral[0].second) / 1000);
            for (std::size_t i = 0; i < aoGeneral.size() && i < 3; ++i)
            {
                const int iRider = aoGeneral[i].first;
                std::printf("    %zu. rider %d at %d s: form %.1f, recovery state %d, stage effort %.0f, accumulated %.0f\n", i + 1,
                            iRider, (aoGeneral[i].second - aoGeneral[0].second) / 1000,
                            DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_forme).fGet(EROW_Key, iRider),
                            DBS_CAccessor(poDatabase, DYN_cyclist_fitness_i_recovery_state).iGet(EROW_Key, iRider),
                            DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_effort_previous_stage).fGet(EROW_Key, iRider),
                            DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_effort_accumulated).fGet(EROW_Key, iRider));
            }
            // The field's five best climbers: their time behind the stage's winner and the
            // recovery state the stage left them in.
            const std::vector<int> aiClimbers = fnRanking(poDatabase, setiStarters, DYN_cyclist_charac_f_mountain);
            std::string strClimbers;
            for (std::size_t i = 0; i < aiClimbers.size() && i < 5; ++i)
            {
                const auto itRider = std::find_if(aoStage.begin(), aoStage.end(), [&](const auto& _roRow) { return _roRow.first == aiClimbers[i]; });
                char szClimber[96];
                std::snprintf(szClimber, sizeof(szClimber), " %d: %s (state %d, effort %.0f);", aiClimbers[i],
                              itRider == aoStage.end() ? "out" : std::to_string((itRider->second - aoStage.front().second) / 1000).c_str(),
                              DBS_CAccessor(poDatabase, DYN_cyclist_fitness_i_recovery_state).iGet(EROW_Key, aiClimbers[i]),
                              DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_effort_previous_stage).fGet(EROW_Key, aiClimbers[i]));
                strClimbers += szClimber;
            }
            std::printf("    climbers:%s\n", strClimbers.c_str());
            // How many of the riders still in the race stand in each recovery state (1 to 7).
            int aiStates[8] = {};
            for (int iRider : fnRiders(poDatabase))
            {
                const int iState = DBS_CAccessor(poDatabase, DYN_cyclist_fitness_i_recovery_state).iGet(EROW_Key, iRider);
                ++aiStates[iState >= 1 && iState <= 7 ? iState : 0];
            }
            std::printf("    recovery states 1-7: %d %d %d %d %d %d %d (other %d)\n", aiStates[1], aiStates[2], aiStates[3], aiStates[4],
                        aiStates[5], aiStates[6], aiStates[7], aiStates[0]);
            // The spread of the stage's efforts over the riders still in the race.
            std::vector<float> afEfforts;
            for (int iRider : fnRiders(poDatabase))
                afEfforts.push_back(DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_effort_previous_stage).fGet(EROW_Key, iRider));
            std::sort(afEfforts.begin(), afEfforts.end());
            if (!afEfforts.empty())
                std::printf("    efforts: lowest %.0f, tenth %.0f, median %.0f, ninetieth %.0f, highest %.0f\n", afEfforts.front(),
                            afEfforts[afEfforts.size() / 10], afEfforts[afEfforts.size() / 2], afEfforts[afEfforts.size() * 9 / 10],
                            afEfforts.back());
            std::fflush(stdout);
        }
        if (iType == g_iStageNormal && iRelief == g_iReliefFlat)
        {
            ++oTour.m_iFlatStages;
            oTour.m_iFlatToSprinters += setiSprinters.count(iWinner) > 0 ? 1 : 0;
        }
        else if (iType == g_iStageNormal && iRelief == g_iReliefMountain)
        {
            ++oTour.m_iMountainStages;
            oTour.m_iMountainToClimbers += setiClimbers.count(iWinner) > 0 ? 1 : 0;
        }
        else if (iType == g_iStageTimeTrial && iRelief == g_iReliefFlat && fLength >= g_fLongTimeTrialKm &&
                 aoStage.front().second > 0)
            oTour.m_afLongFlatTimeTrialKmh.push_back(fLength * 3600000.0f / static_cast<float>(aoStage.front().second));
    }
    const std::vector<std::pair<int, int>> aoGeneral = fnRanked(poDatabase, false, g_iTourRace);
    if (aoGeneral.size() >= 2)
    {
        oTour.m_iLeader = aoGeneral[0].first;
        oTour.m_iMarginMs = aoGeneral[1].second - aoGeneral[0].second;
        oTour.m_strWinner = fnDescribe(poDatabase, setiStarters, aoGeneral[0].first) + ", second " +
                            fnDescribe(poDatabase, setiStarters, aoGeneral[1].first);
    }
    else if (oTour.m_strFault.empty())
        oTour.m_strFault = "no general classification of two riders";
    return oTour;
}

void fnPrint(const char* _szHow, std::uint32_t _uiSeed, const STour& _roTour)
{
    std::string strTimeTrials;
    for (float fKmh : _roTour.m_afLongFlatTimeTrialKmh)
        strTimeTrials += (strTimeTrials.empty() ? "" : ", ") + std::to_string(fKmh).substr(0, 4);
    std::printf("%-5s seed %u: %d of %d starters finish (%.0f %%), won by rider %d by %d s; flat stages to a top-10 sprinter "
                "%d of %d, mountain stages to a top-10 climber %d of %d; long flat time trials won at %s km/h\n",
                _szHow, _uiSeed, _roTour.m_iFinishers, _roTour.m_iStarters,
                _roTour.m_iStarters > 0 ? 100.0 * _roTour.m_iFinishers / _roTour.m_iStarters : 0.0, _roTour.m_iLeader,
                _roTour.m_iMarginMs / 1000, _roTour.m_iFlatToSprinters, _roTour.m_iFlatStages, _roTour.m_iMountainToClimbers,
                _roTour.m_iMountainStages, strTimeTrials.c_str());
    std::printf("      won by %s\n", _roTour.m_strWinner.c_str());
}

} // namespace

TEST(HeadlessTourLiveTest, TheTourRacedLiveRacesAsTheSportAndAsTheQuickSimulationDo)
{
    LogCapture oLog{"TourLive"};
    std::set<int> setiLiveWinners;
    int iLiveFlatToSprinters = 0;
    int iQuickFlatToSprinters = 0;
    int iLiveMountainToClimbers = 0;
    int iQuickMountainToClimbers = 0;
    for (std::uint32_t uiSeed : fnSeeds())
    {
        const STour oLive = fnPlayTour(uiSeed, true);
        const STour oQuick = fnPlayTour(uiSeed, false);
        fnPrint("live", uiSeed, oLive);
        fnPrint("quick", uiSeed, oQuick);
        std::fflush(stdout);
        ASSERT_EQ(oLive.m_strFault, "") << "seed " << uiSeed;
        ASSERT_EQ(oQuick.m_strFault, "") << "seed " << uiSeed;

        EXPECT_GE(100 * oLive.m_iFinishers, 70 * oLive.m_iStarters) << "seed " << uiSeed;
        EXPECT_LE(100 * oLive.m_iFinishers, 88 * oLive.m_iStarters) << "seed " << uiSeed;
        EXPECT_FALSE(oLive.m_afLongFlatTimeTrialKmh.empty()) << "seed " << uiSeed;
        for (float fKmh : oLive.m_afLongFlatTimeTrialKmh)
        {
            EXPECT_GE(fKmh, 48.0f) << "seed " << uiSeed;
            EXPECT_LE(fKmh, 55.0f) << "seed " << uiSeed;
        }
        EXPECT_GE(oLive.m_iMarginMs, 30 * 1000) << "seed " << uiSeed;
        EXPECT_LE(oLive.m_iMarginMs, 15 * 60 * 1000) << "seed " << uiSeed;
        setiLiveWinners.insert(oLive.m_iLeader);
        iLiveFlatToSprinters += oLive.m_iFlatToSprinters;
        iQuickFlatToSprinters += oQuick.m_iFlatToSprinters;
        iLiveMountainToClimbers += oLive.m_iMountainToClimbers;
        iQuickMountainToClimbers += oQuick.m_iMountainToClimbers;
    }
    std::printf("live tours won by %zu different riders\n", setiLiveWinners.size());
    // No rider wins every tour of the comparison (with more than one seed played).
    if (fnSeeds().size() > 1)
    {
        EXPECT_GT(setiLiveWinners.size(), 1u);
    }
    EXPECT_GE(iLiveFlatToSprinters, iQuickFlatToSprinters);
    EXPECT_GE(iLiveMountainToClimbers, iQuickMountainToClimbers);
}
