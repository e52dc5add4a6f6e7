// Results a follower of the sport believes, over whole seasons played headless with several
// seeds: every stage goes to the first rider over the line; flat bunch finishes to sprinters,
// summit finishes to climbers, time trials to time-triallists; no rider wins more than 8 % of a
// season's stages; the three-week tours keep a real race to the end (none won by more than 15
// minutes, fewer than one in ten by less than 30 s); the stage's points are the sprints' and the
// finish's; rain falls in spring more than in summer; every race raced to its end names its
// winner in its roll of honour. The sanitizer build plays the first stages
// of one season and checks what each stage must hold; the plausibility build (VZV_FULL_GAMES)
// plays five seasons whole and checks the shares.
#include "GameInstallation.h"
#include "ResultSeeds.h"
#include "StageOutcome.h"
#include "game/HeadlessGame.h"
#include "game/StageRunner.h"
#include "core/basic/Format.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/BonusSprint.h"
#include "manager/results/results/ClassificationRows.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

#ifdef VZV_FULL_GAMES
constexpr int g_iResultSeasons = 5;
constexpr int g_iResultStages = -1; // to the season's end
#else
constexpr int g_iResultSeasons = 1;
constexpr int g_iResultStages = 4;
#endif
constexpr std::uint32_t g_uiResultFirstSeed = 40;

// Stage kinds, reliefs and classification kinds of the tables.
constexpr int g_iResultRoad = 1;
constexpr int g_iResultTimeTrial = 2;
constexpr int g_iResultTeamTimeTrial = 3;
constexpr int g_iResultFlat = 1;
constexpr int g_iResultTime = 1;
constexpr int g_iResultMountainKind = 2;
constexpr int g_iResultPoints = 3;
constexpr int g_iResultTeam = 5;
// The weathers from which it rains (3 often, 4 always, 5 snows).
constexpr int g_iResultFirstWetWeather = 3;
// A bunch finish: this many riders or more share the winner's time.
constexpr std::size_t g_uiResultBunch = 20;
// A share of hits among cases, and its text.
struct SResultShare
{
    int m_iHits = 0;
    int m_iCases = 0;
    void m_fn_vAdd(bool _bHit)
    {
        m_iHits += _bHit ? 1 : 0;
        ++m_iCases;
    }
    bool m_fn_bAtLeast(int _iPercent) const { return 100 * m_iHits >= _iPercent * m_iCases; }
    bool m_fn_bBelow(int _iPercent) const { return 100 * m_iHits < _iPercent * m_iCases; }
    std::string m_fn_strText() const { return Basic_fnFormat("%d of %d", m_iHits, m_iCases); }
};

// What the seasons gave.
struct SResultSeasons
{
    SResultShare m_oFirstOverTheLine; // every stage but team time trials
    SResultShare m_oBunchSprinters;   // flat road stages ending in a bunch: a top-10 sprinter won
    SResultShare m_oSummitClimbers;   // summit finishes: a top-10 climber won
    SResultShare m_oTimeTrialists;    // flat and hilly time trials: a top-10 time-triallist won
    SResultShare m_oBreakawayClimbers; // mountain stages won from a breakaway: a top-30 climber won
    SResultShare m_oRainInJuly;
    SResultShare m_oRainInMarch;
    SResultShare m_oProcessionTours; // three-week tours won by more than 15 minutes
    SResultShare m_oCloseTours;      // three-week tours won by less than 30 s
    int m_iPointsSprinterSeasons = 0;  // seasons whose tours' points went to sprinters mostly
    int m_iMountainClimberSeasons = 0; // seasons whose tours' mountain prizes went to climbers mostly
    std::vector<double> m_adTourFinishers; // share of each tour's starters at the end
    std::vector<std::string> m_astrFaults;
};

// One season played with a seed, its stages checked and counted into the outcome.
void fnPlayResultSeason(std::uint32_t _uiSeed, SResultSeasons* _poOutcome)
{
    SGameInstallation oInstallation(VZV_GAME_DIR, "results_install", _uiSeed);
    if (!oInstallation.m_fn_bIsLoaded())
    {
        _poOutcome->m_astrFaults.push_back("the installation's world databases do not load");
        return;
    }
    DBS_CDatabaseData* poDatabase = &oInstallation.m_fn_roGetDatabase();
    Session_CHeadlessGame oGame(Session_eGame_Season, poDatabase);
    if (!oGame.m_fn_bStart())
    {
        _poOutcome->m_astrFaults.push_back("the season does not start");
        return;
    }
    const auto fnFault = [&](const std::string& _strFault) {
        if (_poOutcome->m_astrFaults.size() < 20)
            _poOutcome->m_astrFaults.push_back(Basic_fnFormat("seed %u: ", _uiSeed) + _strFault);
    };
    DBS_CAccessor oStageRace(poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oStageType(poDatabase, STA_stage_fkIDstage_type);
    DBS_CAccessor oRelief(poDatabase, STA_stage_fkIDrelief);
    DBS_CAccessor oMonth(poDatabase, STA_stage_gene_i_month);
    DBS_CAccessor oWeather(poDatabase, STA_stage_fkIDweather);
    DBS_CAccessor oLength(poDatabase, STA_stage_gene_f_length);
    DBS_CAccessor oFirstStage(poDatabase, STA_race_fkIDfirst_stage);
    DBS_CAccessor oLastStage(poDatabase, STA_race_fkIDlast_stage);
    DBS_CAccessor oNumStages(poDatabase, STA_race_gene_i_num_stages);

    std::map<int, int> mapiStageWins;
    int iStages = 0;
    std::map<int, std::vector<int>> mapaiStarters; // race: its riders at its first stage
    std::map<int, int> mapiTourWins;
    int iTours = 0;
    int iPointsSprinters = 0;
    int iMountainClimbers = 0;
    std::vector<double> adTimeTrialSpeeds;
    std::vector<double> adTeamTimeTrialSpeeds;
    std::map<int, std::pair<int, int>> mapoEndedRaces; // race raced to its end whose last stage a rider won: year, winner
    SResultShare oSeasonBreaks; // this season's mountain breakaways: a top-30 climber won
    while (!oGame.m_fn_bIsOver() && (g_iResultStages < 0 || iStages < g_iResultStages))
    {
        GM2_CGameManager_Abstract* poManager = oGame.m_fn_poGetManager();
        const bool bStageDay = poManager->m_fn_bIsStageDay() != 0;
        const int iStage = poManager->m_fn_iGetCurrentStageID();
        oGame.m_fn_bStep();
        if (!bStageDay)
            continue;
        const std::vector<Session_SCheckpoint>& roCheckpoints = oGame.m_fn_roGetStageRunner().m_fn_roGetLastCheckpoints();
        const std::vector<GM2_SClassificationRow> aoStage = fnResultRows(poDatabase, true, iStage, g_iResultTime);
        if (roCheckpoints.empty() || roCheckpoints.back().m_aiRiders.empty() || aoStage.empty())
        {
            fnFault(Basic_fnFormat("stage %d has no result", iStage));
            continue;
        }
        ++iStages;
        const int iRace = oStageRace.iGet(EROW_Key, iStage);
        const int iKind = oStageType.iGet(EROW_Key, iStage);
        const int iRelief = oRelief.iGet(EROW_Key, iStage);
        const int iArrival = roCheckpoints.back().m_iSprintType;
        const int iWinner = aoStage.front().m_iCyclist;
        ++mapiStageWins[iWinner];
        std::vector<int> aiField;
        for (const GM2_SClassificationRow& roRow : aoStage)
            aiField.push_back(roRow.m_iCyclist);
        if (oFirstStage.iGet(EROW_Key, iRace) == iStage)
            mapaiStarters[iRace] = aiField;

        // The weather of the day.
        const int iMonth = oMonth.iGet(EROW_Key, iStage);
        if (iMonth == 3 || iMonth == 7)
            (iMonth == 3 ? _poOutcome->m_oRainInMarch : _poOutcome->m_oRainInJuly)
                .m_fn_vAdd(oWeather.iGet(EROW_Key, iStage) >= g_iResultFirstWetWeather);

        const float fLength = oLength.fGet(EROW_Key, iStage);
        if (iKind == g_iResultTeamTimeTrial)
        {
            const std::vector<GM2_SClassificationRow> aoTeams = fnResultRows(poDatabase, true, iStage, g_iResultTeam);
            if (!aoTeams.empty() && aoTeams.front().m_iValue > 0)
                adTeamTimeTrialSpeeds.push_back(fLength * 3600000.0 / aoTeams.front().m_iValue);
        }
        else
        {
            // The stage ranks the riders by the time they crossed the line.
            const bool bFirst = iWinner == roCheckpoints.back().m_aiRiders.front();
            _poOutcome->m_oFirstOverTheLine.m_fn_vAdd(bFirst);
            if (!bFirst)
            {
                const Session_SCheckpoint& roArrival = roCheckpoints.back();
                const std::size_t uiAt = static_cast<std::size_t>(
                    std::find(roArrival.m_aiRiders.begin(), roArrival.m_aiRiders.end(), iWinner) - roArrival.m_aiRiders.begin());
                fnFault(Basic_fnFormat("stage %d (kind %d, relief %d) goes to %d, the first over the line is %d (%d ms; the winner "
                                       "crossed %zu-th at %d ms; stage times %d, %d)",
                                       iStage, iKind, iRelief, iWinner, roArrival.m_aiRiders.front(), roArrival.m_aiTimes.front(), uiAt,
                                       uiAt < roArrival.m_aiTimes.size() ? roArrival.m_aiTimes[uiAt] : -1, aoStage[0].m_iValue,
                                       aoStage.size() > 1 ? aoStage[1].m_iValue : -1));
            }
        }
        const std::vector<int> aiTopClimbers = fnBestAt(poDatabase, aiField, DYN_cyclist_charac_f_mountain, 10);
        const bool bSummit = (iArrival >= eSprintType_FinishMountainHC && iArrival <= eSprintType_FinishMountain3) ||
                             iArrival == eSprintType_FinishITTMountain;
        if (bSummit)
            _poOutcome->m_oSummitClimbers.m_fn_vAdd(fnIsIn(aiTopClimbers, iWinner));
        if (iKind == g_iResultTimeTrial && !bSummit)
        {
            _poOutcome->m_oTimeTrialists.m_fn_vAdd(fnIsIn(fnBestAt(poDatabase, aiField, DYN_cyclist_charac_f_timetrial, 10), iWinner));
            // Prologues are no comparable course.
            if (iRelief == g_iResultFlat && fLength >= 15.0f && aoStage.front().m_iValue > 0)
                adTimeTrialSpeeds.push_back(fLength * 3600000.0 / aoStage.front().m_iValue);
        }
        if (iKind == g_iResultRoad && iRelief == g_iResultFlat)
        {
            const std::size_t uiWithWinner = static_cast<std::size_t>(std::count_if(
                aoStage.begin(), aoStage.end(), [&](const GM2_SClassificationRow& _roRow) { return _roRow.m_iValue == aoStage.front().m_iValue; }));
            if (uiWithWinner >= g_uiResultBunch)
                _poOutcome->m_oBunchSprinters.m_fn_vAdd(fnIsIn(fnBestAt(poDatabase, aiField, DYN_cyclist_charac_f_sprint, 10), iWinner));
        }
        // A mountain stage the breakaway won: the simulation's account of the stage says it went
        // to the finish.
        const SMountainBreakaway oBreak = fnReadMountainBreakaway(poDatabase, iStage);
        if (oBreak.m_bBreakaway)
        {
            _poOutcome->m_oBreakawayClimbers.m_fn_vAdd(oBreak.m_bClimberWon);
            oSeasonBreaks.m_fn_vAdd(oBreak.m_bClimberWon);
        }

        // The stage's points: what each intermediate sprint and the finish gave.
        const GM2_CBonusSprint& roRules = oGame.m_fn_roGetStageRunner().m_fn_roGetSprintBonus();
        std::map<int, int> mapiExpected;
        for (const Session_SCheckpoint& roCheckpoint : roCheckpoints)
            for (const GM2_SSprintBonus& roRule : roRules.m_fn_roGetRules(roCheckpoint.m_iSprintType))
            {
                if (roRule.m_iSource_out != eClassifSource_Stage || roRule.m_iType_out != eClassifSourceType_Points ||
                    roRule.m_iType_in != eClassifSourceType_Time)
                    continue;
                for (std::size_t i = 0; i < roRule.m_vBonus.size(); ++i)
                {
                    const bool bSprint = roRule.m_iSource_in == eClassifSource_Sprint;
                    if ((bSprint ? roCheckpoint.m_aiRiders.size() : aoStage.size()) <= i)
                        break;
                    mapiExpected[bSprint ? roCheckpoint.m_aiRiders[i] : aoStage[i].m_iCyclist] += roRule.m_vBonus[i];
                }
            }
        if (GM2_fnKeepsSecondaryClassifications(poDatabase, iRace))
            for (const GM2_SClassificationRow& roRow : fnResultRows(poDatabase, true, iStage, g_iResultPoints))
            {
                const auto itExpected = mapiExpected.find(roRow.m_iCyclist);
                const int iExpected = itExpected != mapiExpected.end() ? itExpected->second : 0;
                if (roRow.m_iValue != iExpected)
                {
                    fnFault(Basic_fnFormat("stage %d gives rider %d %d points, %d from its sprints and finish", iStage,
                                           roRow.m_iCyclist, roRow.m_iValue, iExpected));
                    break;
                }
            }

        if (oLastStage.iGet(EROW_Key, iRace) == iStage && iKind != g_iResultTeamTimeTrial)
        {
            const std::vector<GM2_SClassificationRow> aoRace = fnResultRows(poDatabase, false, iRace, g_iResultTime);
            mapoEndedRaces[iRace] = {poManager->m_fn_iGetCurrentYear(), aoRace.empty() ? 0 : aoRace.front().m_iCyclist};
        }
        // A three-week tour's end.
        if (oLastStage.iGet(EROW_Key, iRace) != iStage || oNumStages.iGet(EROW_Key, iRace) < 21)
            continue;
        ++iTours;
        const std::vector<GM2_SClassificationRow> aoGeneral = fnResultRows(poDatabase, false, iRace, g_iResultTime);
        const std::vector<int>& roStarters = mapaiStarters[iRace];
        if (aoGeneral.size() < 2 || roStarters.empty())
        {
            fnFault(Basic_fnFormat("tour %d ends without a general classification", iRace));
            continue;
        }
        ++mapiTourWins[aoGeneral.front().m_iCyclist];
        const int iMargin = aoGeneral[1].m_iValue - aoGeneral[0].m_iValue;
        // A tour is a race to the end, neither a procession nor a lottery: won by 30 s to 15
        // minutes, but for the rare photo finish (counted over the seasons below).
        _poOutcome->m_oProcessionTours.m_fn_vAdd(iMargin > 15 * 60000);
        _poOutcome->m_oCloseTours.m_fn_vAdd(iMargin < 30000);
        if (iMargin > 15 * 60000)
            fnFault(Basic_fnFormat("tour %d is won by %d s", iRace, iMargin / 1000));
        const double dFinishers = static_cast<double>(aoGeneral.size()) / static_cast<double>(roStarters.size());
        _poOutcome->m_adTourFinishers.push_back(dFinishers);
        if (dFinishers < 0.70 || dFinishers > 0.88)
            fnFault(Basic_fnFormat("tour %d keeps %zu of its %zu starters", iRace, aoGeneral.size(), roStarters.size()));
        const std::vector<GM2_SClassificationRow> aoPoints = fnResultRows(poDatabase, false, iRace, g_iResultPoints);
        const std::vector<GM2_SClassificationRow> aoMountain = fnResultRows(poDatabase, false, iRace, g_iResultMountainKind);
        iPointsSprinters += !aoPoints.empty() && fnIsIn(fnBestAt(poDatabase, roStarters, DYN_cyclist_charac_f_sprint, 10), aoPoints.front().m_iCyclist);
        iMountainClimbers +=
            !aoMountain.empty() && fnIsIn(fnBestAt(poDatabase, roStarters, DYN_cyclist_charac_f_mountain, 10), aoMountain.front().m_iCyclist);
        // The points' winner as the starters rank him: sprinter and climber.
        const auto fnRankAt = [&](int _iCharacteristic, int _iRider) {
            const std::vector<int> aiRanked = fnBestAt(poDatabase, roStarters, _iCharacteristic, roStarters.size());
            return static_cast<int>(std::find(aiRanked.begin(), aiRanked.end(), _iRider) - aiRanked.begin()) + 1;
        };
        const int iPointsWinner = aoPoints.empty() ? 0 : aoPoints.front().m_iCyclist;
        std::printf("seed %u, tour %d: won by %d by %d s, %zu of %zu riders at the end, points %d (sprinter %d, climber %d), "
                    "mountain %d\n",
                    _uiSeed, iRace, aoGeneral.front().m_iCyclist, iMargin / 1000, aoGeneral.size(), roStarters.size(), iPointsWinner,
                    fnRankAt(DYN_cyclist_charac_f_sprint, iPointsWinner), fnRankAt(DYN_cyclist_charac_f_mountain, iPointsWinner),
                    aoMountain.empty() ? 0 : aoMountain.front().m_iCyclist);
    }

    if (g_iResultStages >= 0)
        return;
    // Every race raced to its end is listed for a roll of honour and its winner is in it with
    // that year, as in a career (a team time trial's winner is a team, which no roll names).
    DBS_CAccessor oListed(poDatabase, STA_palmares_race_fkIDrace);
    DBS_CAccessor oRollRace(poDatabase, DYN_race_palmares_fkIDrace);
    DBS_CAccessor oRollKind(poDatabase, DYN_race_palmares_gene_i_kind);
    DBS_CAccessor oRollRider(poDatabase, DYN_race_palmares_fkIDpalmares_cyclist);
    DBS_CAccessor oRollYears(poDatabase, DYN_race_palmares_gene_li_years);
    DBS_CAccessor oPalmaresRider(poDatabase, DYN_palmares_cyclist_fkIDcyclist);
    for (const auto& [iRace, oEnd] : mapoEndedRaces)
    {
        const auto [iYear, iWinner] = oEnd;
        int iListed = 0;
        for (int i = 0; i < oListed.GetNumRows(); ++i)
            iListed += oListed.iGet(EROW_Index, i) == iRace ? 1 : 0;
        bool bWon = false;
        for (int i = 0; i < oRollRace.GetNumRows(); ++i)
        {
            const int iPalmaresRider = oRollRider.iGet(EROW_Index, i);
            if (oRollRace.iGet(EROW_Index, i) != iRace || oRollKind.iGet(EROW_Index, i) != g_iResultTime ||
                !oPalmaresRider.IsKey(iPalmaresRider) || oPalmaresRider.iGet(EROW_Key, iPalmaresRider) != iWinner)
                continue;
            for (int j = 0; j < oRollYears.GetListSize(EROW_Index, i); ++j)
                bWon = bWon || oRollYears.iListGet(EROW_Index, i, j) == iYear;
        }
        if (iListed != 1 || !bWon)
            fnFault(Basic_fnFormat("race %d, won by %d in %d, is listed %d times for a roll of honour%s", iRace, iWinner, iYear,
                                   iListed, bWon ? "" : " and its roll does not name him for that year"));
    }
    std::printf("seed %u: %zu races raced to their end, each with its winner in its roll of honour\n", _uiSeed, mapoEndedRaces.size());
    // Riders hurt or ill in the season's races heal by the day: at its end only the last
    // weeks' are still out.
    DBS_CAccessor oInjury(poDatabase, DYN_cyclist_fkIDinjury);
    int iInjured = 0;
    for (int i = 0; i < oInjury.GetNumRows(); ++i)
        iInjured += oInjury.iGet(EROW_Index, i) != 0;
    std::printf("seed %u: %d riders injured or ill at the season's end\n", _uiSeed, iInjured);
    // The season's spread of wins.
    for (const auto& [iRider, iWins] : mapiStageWins)
        if (100 * iWins > 8 * iStages)
            fnFault(Basic_fnFormat("rider %d wins %d of the season's %d stages", iRider, iWins, iStages));
    for (const auto& [iRider, iWins] : mapiTourWins)
        if (iWins > 2)
            fnFault(Basic_fnFormat("rider %d wins %d three-week tours", iRider, iWins));
    _poOutcome->m_iPointsSprinterSeasons += 2 * iPointsSprinters > iTours ? 1 : 0;
    _poOutcome->m_iMountainClimberSeasons += 2 * iMountainClimbers > iTours ? 1 : 0;
    // A team rides a time trial faster than its riders alone.
    double dTimeTrial = 0.0;
    for (double dSpeed : adTimeTrialSpeeds)
        dTimeTrial += dSpeed / static_cast<double>(adTimeTrialSpeeds.size());
    for (double dSpeed : adTeamTimeTrialSpeeds)
        if (!adTimeTrialSpeeds.empty() && dSpeed <= dTimeTrial)
            fnFault(Basic_fnFormat("a team time trial is won at %.1f km/h, the time trials at %.1f km/h", dSpeed, dTimeTrial));
    const auto itMostWins = std::max_element(mapiStageWins.begin(), mapiStageWins.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
    std::printf("seed %u: %d stages, the most wins %d (rider %d); team time trials won at", _uiSeed, iStages,
                itMostWins == mapiStageWins.end() ? 0 : itMostWins->second, itMostWins == mapiStageWins.end() ? 0 : itMostWins->first);
    for (double dSpeed : adTeamTimeTrialSpeeds)
        std::printf(" %.1f", dSpeed);
    std::printf(" km/h, time trials at %.1f km/h; mountain breakaways to climbers %s\n", dTimeTrial,
                oSeasonBreaks.m_fn_strText().c_str());
}

} // namespace

TEST(HeadlessSeasonResultsTest, StagesAndToursGoToTheRidersTheSportWouldExpect)
{
    LogCapture oLog{"SeasonResults"};
    SResultSeasons oSeasons;
    // To measure the simulation over other seeds, VZV_RESULT_SEEDS="<first> <count>" plays
    // those seasons in place of the checked ones (the shares are still checked over them).
    const SResultSeeds oSeeds = fnResultSeeds({g_uiResultFirstSeed, g_iResultSeasons, 1});
    for (int s = 0; s < oSeeds.m_iCount; ++s)
        fnPlayResultSeason(oSeeds.m_fn_uiSeed(s), &oSeasons);
    std::string strFaults;
    for (const std::string& strFault : oSeasons.m_astrFaults)
        strFaults += strFault + "\n";
    EXPECT_EQ(strFaults, "");
    EXPECT_GT(oSeasons.m_oFirstOverTheLine.m_iCases, 0);
    EXPECT_EQ(oSeasons.m_oFirstOverTheLine.m_iHits, oSeasons.m_oFirstOverTheLine.m_iCases);
    std::printf("first over the line %s, bunch sprints to sprinters %s, summits to climbers %s, time trials to time-triallists %s, "
                "breakaways to climbers %s, rain in July %s, in March %s\n",
                oSeasons.m_oFirstOverTheLine.m_fn_strText().c_str(), oSeasons.m_oBunchSprinters.m_fn_strText().c_str(),
                oSeasons.m_oSummitClimbers.m_fn_strText().c_str(), oSeasons.m_oTimeTrialists.m_fn_strText().c_str(),
                oSeasons.m_oBreakawayClimbers.m_fn_strText().c_str(), oSeasons.m_oRainInJuly.m_fn_strText().c_str(),
                oSeasons.m_oRainInMarch.m_fn_strText().c_str());
    if (g_iResultStages >= 0)
        return;
    EXPECT_TRUE(oSeasons.m_oBunchSprinters.m_fn_bAtLeast(60)) << oSeasons.m_oBunchSprinters.m_fn_strText();
    EXPECT_TRUE(oSeasons.m_oSummitClimbers.m_fn_bAtLeast(60)) << oSeasons.m_oSummitClimbers.m_fn_strText();
    EXPECT_TRUE(oSeasons.m_oTimeTrialists.m_fn_bAtLeast(50)) << oSeasons.m_oTimeTrialists.m_fn_strText();
    EXPECT_TRUE(oSeasons.m_oBreakawayClimbers.m_fn_bAtLeast(80)) << oSeasons.m_oBreakawayClimbers.m_fn_strText();
    EXPECT_TRUE(oSeasons.m_oRainInJuly.m_fn_bBelow(25)) << oSeasons.m_oRainInJuly.m_fn_strText();
    EXPECT_EQ(oSeasons.m_oProcessionTours.m_iHits, 0) << oSeasons.m_oProcessionTours.m_fn_strText() << " tours won by more than 15 min";
    // The contenders race for the lead to the end: a tour still decided by seconds after its
    // final decisive stages is rare, but it is the day's draw, not a rule at fault: the sport
    // has about one in twenty three-week tours won by less than 30 s, and forty seasons of
    // seeds no test plays two in 120. One in ten is too many.
    EXPECT_TRUE(oSeasons.m_oCloseTours.m_fn_bBelow(10)) << oSeasons.m_oCloseTours.m_fn_strText() << " tours won by less than 30 s";
    EXPECT_GT(100 * oSeasons.m_oRainInMarch.m_iHits, 25 * oSeasons.m_oRainInMarch.m_iCases) << oSeasons.m_oRainInMarch.m_fn_strText();
    // In four seasons of five.
    const int iSeasons = oSeeds.m_iCount;
    EXPECT_GE(oSeasons.m_iPointsSprinterSeasons, iSeasons - iSeasons / 5);
    EXPECT_GE(oSeasons.m_iMountainClimberSeasons, iSeasons - iSeasons / 5);
    double dFinishers = 0.0;
    for (double dShare : oSeasons.m_adTourFinishers)
        dFinishers += dShare / static_cast<double>(oSeasons.m_adTourFinishers.size());
    EXPECT_GE(dFinishers, 0.72);
    EXPECT_LE(dFinishers, 0.85);
}

namespace {

#ifdef VZV_FULL_GAMES
constexpr std::uint32_t g_uiDistinctSeeds = 20;
#else
constexpr std::uint32_t g_uiDistinctSeeds = 2;
#endif

// The season's first stage played with a seed: its riders in the order of the stage's time
// classification.
std::vector<int> fnFirstStageOrder(std::uint32_t _uiSeed)
{
    SGameInstallation oInstallation(VZV_GAME_DIR, "distinct_install", _uiSeed);
    if (!oInstallation.m_fn_bIsLoaded())
        return {};
    DBS_CDatabaseData* poDatabase = &oInstallation.m_fn_roGetDatabase();
    Session_CHeadlessGame oGame(Session_eGame_Season, poDatabase);
    if (!oGame.m_fn_bStart())
        return {};
    while (!oGame.m_fn_bIsOver())
    {
        const bool bStageDay = oGame.m_fn_poGetManager()->m_fn_bIsStageDay() != 0;
        const int iStage = oGame.m_fn_poGetManager()->m_fn_iGetCurrentStageID();
        oGame.m_fn_bStep();
        if (!bStageDay)
            continue;
        std::vector<int> aiOrder;
        for (const GM2_SClassificationRow& roRow : fnResultRows(poDatabase, true, iStage, g_iResultTime))
            aiOrder.push_back(roRow.m_iCyclist);
        return aiOrder;
    }
    return {};
}

} // namespace

// Every seed its own game: consecutive seeds (an even one and the odd one after it among them)
// play seasons that differ from their first stage on.
TEST(HeadlessSeasonResultsTest, ConsecutiveSeedsPlayDifferentSeasons)
{
    LogCapture oLog{"DistinctSeasons"};
    std::set<std::vector<int>> setaiOrders;
    for (std::uint32_t uiSeed = g_uiResultFirstSeed; uiSeed < g_uiResultFirstSeed + g_uiDistinctSeeds; ++uiSeed)
    {
        const std::vector<int> aiOrder = fnFirstStageOrder(uiSeed);
        EXPECT_FALSE(aiOrder.empty()) << "seed " << uiSeed;
        setaiOrders.insert(aiOrder);
    }
    EXPECT_EQ(setaiOrders.size(), g_uiDistinctSeeds);
}
