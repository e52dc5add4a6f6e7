// The headless game on the installation's world databases, with a fixed seed: what a season
// and a career leave, checked after every step. The sanitizer build plays a season's first two
// stages and a career's first 40 days; the plausibility build (VZV_FULL_GAMES) plays them whole.
#include "GameInstallation.h"
#include "game/HeadlessGame.h"
#include "game/StageRunner.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/timer/SystemTime.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/BonusSprint.h"
#include "manager/season/WorldChampionshipField.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Team.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

#ifdef VZV_FULL_GAMES
constexpr int g_iSeasonStages = -1; // to the season's end
constexpr int g_iCareerDays = -1;   // to 1 January of the next year
#else
constexpr int g_iSeasonStages = 2;
constexpr int g_iCareerDays = 40;
#endif
constexpr std::uint32_t g_uiSeed = 7;
constexpr int g_iMaxRoster = 9;
constexpr int g_iSeasonMaxTeams = 20;
constexpr int g_iInvitedState = 3;
// A team-race state that needs no riders: the team declined.
constexpr int g_iDeclinedState = 6;
constexpr int g_iRetiredState = 5;
constexpr int g_iRefusedState = 4;
constexpr int g_iTeamlessTeam = 61;
// The race whose inscriptions the career's calendar checks follow.
constexpr int g_iRace135 = 135;
// Classification kinds and the team time trial's stage kind.
constexpr int g_iKindTime = 1;
constexpr int g_iKindMountain = 2;
constexpr int g_iKindTeam = 5;
constexpr int g_iStageTeamTimeTrial = 3;

// The manager fits a world championship's field into what the race object starts.
static_assert(GM2_RACE_MAX_TEAMS == IRS2_CTeamManager::s_iMaxTeams, "the race's teams");
static_assert(GM2_RACE_MAX_CYCLISTS == IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS, "the race's riders");

// Counts, from the run log, the races prepared, the reports of a re-entered day turn and the
// reports of the calendar.
class SGameLog : public Log_CHook
{
public:
    SGameLog() { m_poPrevious = Log_fnSetHook(this); }
    ~SGameLog() override { Log_fnSetHook(m_poPrevious); }

    void m_fn_vFilter(std::string_view _oText) override
    {
        static constexpr std::string_view s_oPrepareRace = "start prepare race ";
        const std::size_t uiAt = _oText.find(s_oPrepareRace);
        if (uiAt != std::string_view::npos)
            ++m_mapiPreparedRaces[std::atoi(std::string(_oText.substr(uiAt + s_oPrepareRace.size())).c_str())];
        if (_oText.find("cliquage de bourrin detected") != std::string_view::npos)
            ++m_iReentries;
        if (_oText.find("ASSERT ! the calendar holds no stage to play") != std::string_view::npos)
            ++m_iEmptyCalendars;
        if (_oText.find("ASSERT ! ") != std::string_view::npos)
        {
            std::string strReport;
            for (char c : _oText)
                if (c < '0' || c > '9')
                    strReport += c;
                else if (strReport.empty() || strReport.back() != '#')
                    strReport += '#';
            ++m_mapiReports[strReport];
        }
    }
    bool m_fn_bConsumed() const override { return false; }

    // The reports whose text, numbers read as "#", holds the text given.
    int m_fn_iCount(const std::string& _strText) const
    {
        int iCount = 0;
        for (const auto& [strReport, iTimes] : m_mapiReports)
            iCount += strReport.find(_strText) != std::string::npos ? iTimes : 0;
        return iCount;
    }

    std::map<int, int> m_mapiPreparedRaces;
    int m_iReentries = 0;
    int m_iEmptyCalendars = 0;
    std::map<std::string, int> m_mapiReports;

private:
    Log_CHook* m_poPrevious = nullptr;
};

// A game on a copy of the installation.
class HeadlessGameTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded()); }
    void TearDown() override { m_poGame.reset(); }

    void m_fn_vStart(Session_EGame _eGame, int _iDays)
    {
        m_poGame = std::make_unique<Session_CHeadlessGame>(_eGame, &m_oDatabase, _iDays);
        ASSERT_TRUE(m_poGame->m_fn_bStart());
        m_poManager = m_poGame->m_fn_poGetManager();
    }

    int m_fn_iGame(int _iColumn) { return DBS_CAccessor(&m_oDatabase, _iColumn).iGet(EROW_Index, 0); }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(&m_oDatabase, _iColumn).iGet(EROW_Key, _iKey); }
    bool m_fn_bIsKey(int _iColumn, int _iKey) { return DBS_CAccessor(&m_oDatabase, _iColumn).IsKey(_iKey); }

    // The keys of a table's rows whose column holds the value.
    std::vector<int> m_fn_aiRowsWith(int _iColumn, int _iValue)
    {
        DBS_CAccessor oColumn(&m_oDatabase, _iColumn);
        std::vector<int> aiKeys;
        for (int i = 0; i < oColumn.GetNumRows(); ++i)
            if (oColumn.iGet(EROW_Index, i) == _iValue)
                aiKeys.push_back(oColumn.GetRow(i, EROW_Index, EROW_Key));
        return aiKeys;
    }

    bool m_fn_bRides(int _iTeamRace)
    {
        const int iState = m_fn_iGet(DYN_team_race_fkIDinvitation_state, _iTeamRace);
        return m_fn_bIsKey(STA_invitation_state_gene_b_dorace, iState) &&
               m_fn_iGet(STA_invitation_state_gene_b_dorace, iState) != 0;
    }

    std::vector<int> m_fn_aiRoster(int _iTeamRace)
    {
        DBS_CAccessor oRoster(&m_oDatabase, DYN_team_race_gene_li_roster);
        std::vector<int> aiRiders;
        for (int i = 0; i < oRoster.GetListSize(EROW_Key, _iTeamRace); ++i)
            aiRiders.push_back(oRoster.iListGet(EROW_Key, _iTeamRace, i));
        return aiRiders;
    }

    // The states of the race's team-race rows, ascending, each after a blank.
    std::string m_fn_strRaceStates(int _iRace)
    {
        std::vector<int> aiStates;
        for (int iRow : m_fn_aiRowsWith(DYN_team_race_fkIDrace, _iRace))
            aiStates.push_back(m_fn_iGet(DYN_team_race_fkIDinvitation_state, iRow));
        std::sort(aiStates.begin(), aiStates.end());
        std::string strStates;
        for (int iState : aiStates)
            strStates += " " + std::to_string(iState);
        return strStates;
    }

    std::string m_fn_strDate()
    {
        const SystemTime& roDate = m_poManager->m_fn_roGetCurrentDate();
        return Basic_fnFormat("%d-%02d-%02d", roDate.m_fn_iGetYear(), roDate.m_fn_iGetMonth(), roDate.m_fn_iGetMDay());
    }

    // What must hold after every day of any game; empty when it does, else the first fault.
    std::string m_fn_strCheckTheDay()
    {
        DBS_CAccessor oTeam(&m_oDatabase, DYN_team_race_fkIDteam);
        DBS_CAccessor oRace(&m_oDatabase, DYN_team_race_fkIDrace);
        std::set<std::pair<int, int>> setoPairs;
        std::map<int, int> mapiRiding;
        for (int i = 0; i < oTeam.GetNumRows(); ++i)
        {
            const int iKey = oTeam.GetRow(i, EROW_Index, EROW_Key);
            const int iTeam = oTeam.iGet(EROW_Index, i);
            const int iRace = oRace.iGet(EROW_Index, i);
            if (!setoPairs.insert({iTeam, iRace}).second)
                return Basic_fnFormat("team %d has two rows for race %d", iTeam, iRace);
            if (m_fn_aiRoster(iKey).size() > static_cast<std::size_t>(g_iMaxRoster))
                return Basic_fnFormat("team %d has a roster of %zu riders for race %d", iTeam, m_fn_aiRoster(iKey).size(), iRace);
            // The world championships take every qualified nation: the limit is the clubs'.
            mapiRiding[iRace] += m_fn_bRides(iKey) && m_fn_iGet(DYN_team_gene_b_national, iTeam) == 0 ? 1 : 0;
        }
        for (const auto& [iRace, iRiding] : mapiRiding)
            if (iRiding > m_poManager->m_fn_iGetMaxTeamsInRace(iRace))
            {
                std::string strStates;
                for (int iRow : m_fn_aiRowsWith(DYN_team_race_fkIDrace, iRace))
                    strStates += Basic_fnFormat(" %d:%d", m_fn_iGet(DYN_team_race_fkIDteam, iRow), m_fn_iGet(DYN_team_race_fkIDinvitation_state, iRow));
                return Basic_fnFormat("race %d has %d riding teams (team:state%s)", iRace, iRiding, strStates.c_str());
            }

        DBS_CAccessor oRider(&m_oDatabase, DYN_cyclist_IDcyclist);
        DBS_CAccessor oContract(&m_oDatabase, DYN_cyclist_fkIDcontract_cyclist);
        DBS_CAccessor oRecord(&m_oDatabase, DYN_cyclist_fkIDnext_year);
        DBS_CAccessor oForm(&m_oDatabase, DYN_cyclist_fitness_f_forme);
        DBS_CAccessor oTraining(&m_oDatabase, DYN_cyclist_fitness_f_forme_training);
        DBS_CAccessor oRaceForm(&m_oDatabase, DYN_cyclist_fitness_f_forme_race);
        for (int i = 0; i < oRider.GetNumRows(); ++i)
        {
            const int iRider = oRider.iGet(EROW_Index, i);
            for (const auto& [iColumn, iOwnerColumn] :
                 {std::pair{DYN_cyclist_fkIDcontract_cyclist, DYN_contract_cyclist_fkIDcyclist},
                  std::pair{DYN_cyclist_fkIDnext_year, DYN_next_year_fkIDcyclist}})
            {
                const int iRow = (iColumn == DYN_cyclist_fkIDcontract_cyclist ? oContract : oRecord).iGet(EROW_Index, i);
                if (iRow != 0 && (!m_fn_bIsKey(iOwnerColumn, iRow) || m_fn_iGet(iOwnerColumn, iRow) != iRider))
                    return Basic_fnFormat("rider %d names row %d of another rider or none (column %d)", iRider, iRow, iColumn);
            }
            // A season wears and restores the form itself, without its two parts.
            const float fSum = oTraining.fGet(EROW_Index, i) + oRaceForm.fGet(EROW_Index, i);
            if (m_poManager->m_fn_iGetGameMode() == GM2_eGameMode_Career && std::fabs(oForm.fGet(EROW_Index, i) - fSum) > 0.01f)
                return Basic_fnFormat("rider %d has form %g, not his training and race form %g", iRider,
                                      oForm.fGet(EROW_Index, i), fSum);
        }
        return "";
    }

    // The riding teams of a race that has just started: 1 to 9 distinct riders (or the team
    // declined), numbered 10k + 1 to 10k + 9. A career's player's team is the computer's too.
    std::string m_fn_strCheckStartedRace(int _iRace)
    {
        for (int iRow : m_fn_aiRowsWith(DYN_team_race_fkIDrace, _iRace))
        {
            const int iTeam = m_fn_iGet(DYN_team_race_fkIDteam, iRow);
            if (!m_fn_bRides(iRow) || m_fn_iGet(DYN_team_race_fkIDinvitation_state, iRow) == g_iDeclinedState)
                continue;
            const std::vector<int> aiRoster = m_fn_aiRoster(iRow);
            const std::set<int> setiRiders(aiRoster.begin(), aiRoster.end());
            if (aiRoster.empty() || aiRoster.size() > static_cast<std::size_t>(g_iMaxRoster) || setiRiders.size() != aiRoster.size())
                return Basic_fnFormat("team %d starts race %d with %zu riders (%zu distinct)", iTeam, _iRace, aiRoster.size(),
                                      setiRiders.size());
            for (int iRider : aiRoster)
            {
                const int iNumber = m_fn_iGet(DYN_cyclist_gene_i_race_number, iRider);
                if (iNumber < 1 || iNumber % 10 == 0)
                    return Basic_fnFormat("rider %d of team %d wears %d in race %d", iRider, iTeam, iNumber, _iRace);
            }
        }
        return "";
    }

    // A country's tier as the championship's field ranks it: 1 to 3, any other counts as 4.
    int m_fn_iFieldTier(int _iTeam)
    {
        const int iTier = m_fn_iGet(STA_country_gene_i_tier, m_fn_iGet(DYN_team_fkIDcountry, _iTeam));
        return iTier >= 1 && iTier <= 3 ? iTier : 4;
    }

    // A world championship that has just started: within the race's teams and riders, the
    // nations left out refused with an empty roster, and none of a better tier than a nation
    // riding (a human player's aside). Counts the nations left out.
    std::string m_fn_strCheckChampionshipField(int _iRace)
    {
        int iTeams = 0;
        int iRiders = 0;
        int iWorstRiding = 0;
        int iBestLeftOut = 5;
        for (int iRow : m_fn_aiRowsWith(DYN_team_race_fkIDrace, _iRace))
        {
            const int iTeam = m_fn_iGet(DYN_team_race_fkIDteam, iRow);
            if (m_fn_bRides(iRow))
            {
                ++iTeams;
                iRiders += static_cast<int>(m_fn_aiRoster(iRow).size());
                if (m_fn_iGet(DYN_team_fkIDuser, iTeam) == 0)
                    iWorstRiding = std::max(iWorstRiding, m_fn_iFieldTier(iTeam));
            }
            else if (m_fn_iGet(DYN_team_race_fkIDinvitation_state, iRow) == g_iRefusedState)
            {
                ++m_iNationsLeftOut;
                iBestLeftOut = std::min(iBestLeftOut, m_fn_iFieldTier(iTeam));
                if (!m_fn_aiRoster(iRow).empty())
                    return Basic_fnFormat("team %d is left out of world championship %d with %zu riders", iTeam, _iRace,
                                          m_fn_aiRoster(iRow).size());
            }
        }
        if (iTeams > GM2_RACE_MAX_TEAMS || iRiders > GM2_RACE_MAX_CYCLISTS)
            return Basic_fnFormat("world championship %d starts %d teams and %d riders", _iRace, iTeams, iRiders);
        if (iBestLeftOut < iWorstRiding)
            return Basic_fnFormat("world championship %d leaves out a nation of tier %d and starts one of tier %d", _iRace,
                                  iBestLeftOut, iWorstRiding);
        return "";
    }

    // One row of a stage's or a race's classification.
    struct SRow
    {
        int m_iRider = 0;
        int m_iTeam = 0;
        int m_iValue = 0;
        int m_iRank = 0;
    };

    // The rows in the classification (state 1) of a stage (_bStage) or a race, of one kind, by rank.
    std::vector<SRow> m_fn_aoRows(bool _bStage, int _iOwner, int _iKind)
    {
        const int iOwner = _bStage ? DYN_classification_stage_vab5_fkIDstage : DYN_classification_race_vab5_fkIDrace;
        const int iRider = _bStage ? DYN_classification_stage_vab5_fkIDcyclist : DYN_classification_race_vab5_fkIDcyclist;
        const int iTeam = _bStage ? DYN_classification_stage_vab5_fkIDteam : DYN_classification_race_vab5_fkIDteam;
        const int iKind = _bStage ? DYN_classification_stage_vab5_fkIDclassification : DYN_classification_race_vab5_fkIDclassification;
        const int iValue = _bStage ? DYN_classification_stage_vab5_gene_i_value : DYN_classification_race_vab5_gene_i_value;
        const int iRank = _bStage ? DYN_classification_stage_vab5_gene_i_rank : DYN_classification_race_vab5_gene_i_rank;
        const int iState = _bStage ? DYN_classification_stage_vab5_fkIDclassification_state
                                   : DYN_classification_race_vab5_fkIDclassification_state;
        DBS_CAccessor oOwner(&m_oDatabase, iOwner);
        std::vector<SRow> aoRows;
        for (int i = 0; i < oOwner.GetNumRows(); ++i)
        {
            if (oOwner.iGet(EROW_Index, i) != _iOwner || DBS_CAccessor(&m_oDatabase, iKind).iGet(EROW_Index, i) != _iKind ||
                DBS_CAccessor(&m_oDatabase, iState).iGet(EROW_Index, i) != 1)
                continue;
            aoRows.push_back({DBS_CAccessor(&m_oDatabase, iRider).iGet(EROW_Index, i),
                              DBS_CAccessor(&m_oDatabase, iTeam).iGet(EROW_Index, i),
                              DBS_CAccessor(&m_oDatabase, iValue).iGet(EROW_Index, i),
                              DBS_CAccessor(&m_oDatabase, iRank).iGet(EROW_Index, i)});
        }
        std::stable_sort(aoRows.begin(), aoRows.end(), [](const SRow& _roA, const SRow& _roB) { return _roA.m_iRank < _roB.m_iRank; });
        return aoRows;
    }

    static std::map<int, int> m_fn_mapiValues(const std::vector<SRow>& _aoRows)
    {
        std::map<int, int> mapiValues;
        for (const SRow& roRow : _aoRows)
            mapiValues[roRow.m_iRider] = roRow.m_iValue;
        return mapiValues;
    }

    // Empty when the rows are ranked 1..n by their values (lower first); else the fault.
    static std::string m_fn_strCheckRanked(const std::vector<SRow>& _aoRows, const char* _szWhat)
    {
        for (std::size_t i = 0; i < _aoRows.size(); ++i)
        {
            if (_aoRows[i].m_iRank != static_cast<int>(i) + 1)
                return Basic_fnFormat("%s: rank %d where %zu is due", _szWhat, _aoRows[i].m_iRank, i + 1);
            if (i > 0 && _aoRows[i].m_iValue < _aoRows[i - 1].m_iValue)
                return Basic_fnFormat("%s: rank %zu has %d ms, less than rank %zu", _szWhat, i + 1, _aoRows[i].m_iValue, i);
        }
        return "";
    }

    // The riders of the race's riding teams who have not left it.
    std::set<int> m_fn_setiRiding(int _iRace)
    {
        std::set<int> setiRiders;
        for (int iRow : m_fn_aiRowsWith(DYN_team_race_fkIDrace, _iRace))
            if (m_fn_bRides(iRow))
                for (int iRider : m_fn_aiRoster(iRow))
                    if (m_fn_iGet(DYN_cyclist_race_b_withdrawal, iRider) == 0)
                        setiRiders.insert(iRider);
        return setiRiders;
    }

    // What a raced stage must leave: its checkpoints recorded, every rider still in the race
    // with a stage and a race row of kind 1 ranked by time, the race's leader named, the finish
    // bonus in the race time of the stage's winner, mountain points only for the riders
    // recorded at a climb, and the team rows of a team time trial. Empty when all holds.
    std::string m_fn_strCheckStageResults(int _iStage, int _iRace, const std::map<int, int>& _roTimesBefore,
                                          const std::map<int, int>& _roMountainBefore)
    {
        const Session_CStageRunner& roRunner = m_poGame->m_fn_roGetStageRunner();
        const std::vector<Session_SCheckpoint>& roCheckpoints = roRunner.m_fn_roGetLastCheckpoints();
        if (roCheckpoints.empty() || roCheckpoints.back().m_aiRiders.empty())
            return Basic_fnFormat("stage %d has no rider recorded at its arrival", _iStage);
        ++m_iResolvedStages;

        const std::set<int> setiRiding = m_fn_setiRiding(_iRace);
        const std::vector<SRow> aoStage = m_fn_aoRows(true, _iStage, g_iKindTime);
        const std::vector<SRow> aoRace = m_fn_aoRows(false, _iRace, g_iKindTime);
        for (const auto* paoRows : {&aoStage, &aoRace})
        {
            std::set<int> setiRows;
            for (const SRow& roRow : *paoRows)
                setiRows.insert(roRow.m_iRider);
            // The race rows may still hold a rider who has left the race since its last stage.
            const bool bAll = paoRows == &aoStage ? setiRows == setiRiding
                                                  : std::includes(setiRows.begin(), setiRows.end(), setiRiding.begin(), setiRiding.end());
            if (!bAll || setiRows.size() != paoRows->size())
                return Basic_fnFormat("stage %d: %zu %s rows of kind 1 for %zu riders in the race", _iStage, paoRows->size(),
                                      paoRows == &aoStage ? "stage" : "race", setiRiding.size());
        }
        for (const std::string& strFault : {m_fn_strCheckRanked(aoStage, "stage rows"), m_fn_strCheckRanked(aoRace, "race rows")})
            if (!strFault.empty())
                return Basic_fnFormat("stage %d, %s", _iStage, strFault.c_str());
        if (m_fn_iGet(STA_race_fkIDcyclist_leader, _iRace) != aoRace.front().m_iRider)
            return Basic_fnFormat("race %d names %d as its leader, not its rank 1 %d", _iRace,
                                  m_fn_iGet(STA_race_fkIDcyclist_leader, _iRace), aoRace.front().m_iRider);

        const int iStageKind = m_fn_iGet(STA_stage_fkIDstage_type, _iStage);
        if (iStageKind == g_iStageTeamTimeTrial)
        {
            const std::vector<SRow> aoTeams = m_fn_aoRows(true, _iStage, g_iKindTeam);
            std::set<int> setiTeams;
            for (int iRider : setiRiding)
                setiTeams.insert(m_fn_iGet(DYN_cyclist_fkIDteam, iRider));
            if (aoTeams.size() != setiTeams.size())
                return Basic_fnFormat("team time trial %d ranks %zu teams of %zu", _iStage, aoTeams.size(), setiTeams.size());
            const std::string strFault = m_fn_strCheckRanked(aoTeams, "team rows");
            if (!strFault.empty())
                return Basic_fnFormat("stage %d, %s", _iStage, strFault.c_str());
        }
        else
        {
            const std::string strFault = m_fn_strCheckFinishBonus(aoStage.front(), _iRace, _roTimesBefore);
            if (!strFault.empty())
                return Basic_fnFormat("stage %d, %s", _iStage, strFault.c_str());
        }

        // The mountain points won in this stage went to riders recorded at a climb.
        std::set<int> setiClimbers;
        for (const Session_SCheckpoint& roCheckpoint : roCheckpoints)
            if (fnIsClimb(roCheckpoint.m_iSprintType))
                setiClimbers.insert(roCheckpoint.m_aiRiders.begin(), roCheckpoint.m_aiRiders.end());
        for (const SRow& roRow : m_fn_aoRows(false, _iRace, g_iKindMountain))
        {
            const auto itBefore = _roMountainBefore.find(roRow.m_iRider);
            const int iGain = roRow.m_iValue - (itBefore != _roMountainBefore.end() ? itBefore->second : 0);
            if (iGain == 0)
                continue;
            ++m_iMountainGains;
            if (setiClimbers.count(roRow.m_iRider) == 0)
                return Basic_fnFormat("stage %d gives rider %d %d mountain points without a climb", _iStage, roRow.m_iRider, iGain);
        }
        return "";
    }

    // The stage winner's race time: what it was, plus his stage time, plus the bonus seconds of
    // the stage (the finish's for his rank, the intermediate sprints' for his places there),
    // all in the race's time classification (whole seconds, so within a second of rounding).
    std::string m_fn_strCheckFinishBonus(const SRow& _roWinner, int _iRace, const std::map<int, int>& _roTimesBefore)
    {
        const Session_CStageRunner& roRunner = m_poGame->m_fn_roGetStageRunner();
        const std::vector<Session_SCheckpoint>& roCheckpoints = roRunner.m_fn_roGetLastCheckpoints();
        int iBonus = 0;
        for (const Session_SCheckpoint& roCheckpoint : roCheckpoints)
            for (const GM2_SSprintBonus& roRule : roRunner.m_fn_roGetSprintBonus().m_fn_roGetRules(roCheckpoint.m_iSprintType))
            {
                if (roRule.m_iSource_out != eClassifSource_Race || roRule.m_iType_out != eClassifSourceType_Time)
                    continue;
                // Another rule into the race time than by a checkpoint's order or the stage's
                // ranking: the winner's bonus is not known here.
                if ((roRule.m_iSource_in != eClassifSource_Stage && roRule.m_iSource_in != eClassifSource_Sprint) ||
                    roRule.m_iType_in != eClassifSourceType_Time)
                    return "";
                std::size_t uiPlace = 0;
                if (roRule.m_iSource_in == eClassifSource_Sprint)
                {
                    // Not recorded at the checkpoint: no place, no bonus.
                    const auto itRider = std::find(roCheckpoint.m_aiRiders.begin(), roCheckpoint.m_aiRiders.end(), _roWinner.m_iRider);
                    uiPlace = itRider != roCheckpoint.m_aiRiders.end() ? static_cast<std::size_t>(itRider - roCheckpoint.m_aiRiders.begin())
                                                                       : roRule.m_vBonus.size();
                }
                iBonus += uiPlace < roRule.m_vBonus.size() ? roRule.m_vBonus[uiPlace] : 0;
            }
        // The stage went to the first rider over the line, whatever bonus he or others took.
        if (!roCheckpoints.empty() && !roCheckpoints.back().m_aiRiders.empty() &&
            roCheckpoints.back().m_aiRiders.front() != _roWinner.m_iRider)
            return Basic_fnFormat("the stage goes to %d, not to %d, the first over the line", _roWinner.m_iRider,
                                  roCheckpoints.back().m_aiRiders.front());
        const auto itBefore = _roTimesBefore.find(_roWinner.m_iRider);
        const int iExpected = (itBefore != _roTimesBefore.end() ? itBefore->second : 0) + _roWinner.m_iValue + iBonus;
        const std::map<int, int> mapiTimes = m_fn_mapiValues(m_fn_aoRows(false, _iRace, g_iKindTime));
        const int iTime = mapiTimes.count(_roWinner.m_iRider) != 0 ? mapiTimes.at(_roWinner.m_iRider) : 0;
        if (std::abs(iTime - iExpected) >= 1000)
            return Basic_fnFormat("the winner %d has a race time of %d ms, not %d (a bonus of %d ms)", _roWinner.m_iRider, iTime,
                                  iExpected, iBonus);
        m_iBonusesChecked += iBonus != 0 ? 1 : 0;
        return "";
    }

    static bool fnIsClimb(int _iSprintType)
    {
        return (_iSprintType >= eSprintType_MountainHC && _iSprintType <= eSprintType_Mountain4) ||
               (_iSprintType >= eSprintType_FinishMountainStage && _iSprintType <= eSprintType_FinishMountain3) ||
               _iSprintType == eSprintType_FinishITTMountain;
    }

    // What a whole season leaves: every race's winner in the palmares and a UCI ranking whose
    // first 10 scored.
    std::string m_fn_strCheckSeasonRecords(const Session_SGameSummary& _roSummary)
    {
        if (_roSummary.m_aoRaces.size() != m_fn_setiRacesOf(m_mapiEndedStages).size())
            return Basic_fnFormat("%zu race outcomes for %zu races raced", _roSummary.m_aoRaces.size(),
                                  m_fn_setiRacesOf(m_mapiEndedStages).size());
        // Race winners: riders by time, and the winning team of a race ending with a team time
        // trial (whose palmares names the team only).
        DBS_CAccessor oRider(&m_oDatabase, DYN_palmares_fkIDcyclist);
        std::set<std::pair<int, int>> setoWins;
        std::set<int> setiTeamWins;
        for (int i = 0; i < oRider.GetNumRows(); ++i)
        {
            if (DBS_CAccessor(&m_oDatabase, DYN_palmares_fkIDstage).iGet(EROW_Index, i) != 0 ||
                DBS_CAccessor(&m_oDatabase, DYN_palmares_gene_i_rank).iGet(EROW_Index, i) != 1)
                continue;
            const int iRace = DBS_CAccessor(&m_oDatabase, DYN_palmares_fkIDrace).iGet(EROW_Index, i);
            const int iKind = DBS_CAccessor(&m_oDatabase, DYN_palmares_fkIDclassification).iGet(EROW_Index, i);
            if (iKind == g_iKindTime)
                setoWins.insert({iRace, oRider.iGet(EROW_Index, i)});
            else if (iKind == g_iKindTeam)
                setiTeamWins.insert(iRace);
        }
        for (const Session_SRaceOutcome& roRace : _roSummary.m_aoRaces)
        {
            if (roRace.m_oLeader.m_iKey == 0)
                return Basic_fnFormat("race %d ended without a winner", roRace.m_iRace);
            const int iLastStage = m_fn_iGet(STA_race_fkIDlast_stage, roRace.m_iRace);
            if (m_fn_iGet(STA_stage_fkIDstage_type, iLastStage) == g_iStageTeamTimeTrial)
            {
                if (setiTeamWins.count(roRace.m_iRace) == 0)
                    return Basic_fnFormat("the palmares names no winning team of race %d", roRace.m_iRace);
                continue;
            }
            if (setoWins.count({roRace.m_iRace, roRace.m_oLeader.m_iKey}) == 0)
                return Basic_fnFormat("the palmares does not name %d the winner of race %d", roRace.m_oLeader.m_iKey, roRace.m_iRace);
        }

        // The countries whose championship is drawn, each with one champion among its riders.
        std::map<int, int> mapiChampions;
        for (int iCountry : {37, 35, 12, 13, 14, 19, 28, 32, 18, 31})
            mapiChampions[iCountry] = 0;
        DBS_CAccessor oChampion(&m_oDatabase, DYN_cyclist_gene_i_national_champion);
        for (int i = 0; i < oChampion.GetNumRows(); ++i)
        {
            const int iCountry = DBS_CAccessor(&m_oDatabase, DYN_cyclist_fkIDcountry).iGet(EROW_Index, i);
            if (oChampion.iGet(EROW_Index, i) != 0 && mapiChampions.count(iCountry) != 0 &&
                DBS_CAccessor(&m_oDatabase, DYN_cyclist_fkIDcyclist_state).iGet(EROW_Index, i) != g_iRetiredState)
                ++mapiChampions[iCountry];
        }
        for (const auto& [iCountry, iChampions] : mapiChampions)
            if (iChampions != 1)
                return Basic_fnFormat("country %d has %d national champions", iCountry, iChampions);

        if (_roSummary.m_aoUciRiders.size() != 10 || _roSummary.m_aoUciRiders.back().m_iValue <= 0)
            return Basic_fnFormat("the UCI ranking has %zu riders with a score", _roSummary.m_aoUciRiders.size());
        return "";
    }

    std::set<int> m_fn_setiRacesOf(const std::map<int, int>& _roStages)
    {
        std::set<int> setiRaces;
        for (const auto& roStage : _roStages)
            setiRaces.insert(m_fn_iGet(STA_stage_fkIDrace, roStage.first));
        return setiRaces;
    }

    // The current stage raced, or a day turned, then the day's checks. False once the game is over.
    bool m_fn_bPlayStep()
    {
        const int iDateBefore = m_poManager->m_fn_iGetCurrentDate();
        const bool bStageDay = m_poManager->m_fn_bIsStageDay() != 0;
        const int iStage = m_poManager->m_fn_iGetCurrentStageID();
        const int iRace = m_poManager->m_fn_iGetCurrentRaceID();
        const std::map<int, int> mapiTimesBefore = m_fn_mapiValues(m_fn_aoRows(false, iRace, g_iKindTime));
        const std::map<int, int> mapiMountainBefore = m_fn_mapiValues(m_fn_aoRows(false, iRace, g_iKindMountain));
        const bool bGoesOn = m_poGame->m_fn_bStep();

        const int iDate = m_poManager->m_fn_iGetCurrentDate();
        EXPECT_GE(iDate, iDateBefore) << "the date went back on " << m_fn_strDate();
        if (bStageDay)
        {
            ++m_mapiEndedStages[iStage];
            if (m_bCheckResults)
                m_fn_vNoteFault(m_fn_strCheckStageResults(iStage, iRace, mapiTimesBefore, mapiMountainBefore));
            if (m_fn_iGet(STA_race_fkIDfirst_stage, iRace) == iStage)
            {
                m_fn_vNoteFault(m_fn_strCheckStartedRace(iRace));
                const int iClass = m_fn_iGet(STA_race_fkIDnewUCI_class, iRace);
                if (iClass == STA_UCI_class_WorldChampionship || iClass == STA_UCI_class_WorldChampionshipITT)
                    m_fn_vNoteFault(m_fn_strCheckChampionshipField(iRace));
            }
            if (m_fn_iGet(STA_race_fkIDlast_stage, iRace) == iStage)
                m_setiEndedRaces.insert(iRace);
        }
        // The race statuses go with the day turn that follows a race's end.
        if (iDate != iDateBefore)
            for (int iEnded : m_setiEndedRaces)
                if (!m_fn_aiRowsWith(DYN_race_status_fkIDrace, iEnded).empty())
                    m_fn_vNoteFault(Basic_fnFormat("race %d still has statuses", iEnded));
        if (iDate != iDateBefore)
            m_setiEndedRaces.clear();
        m_fn_vNoteFault(m_fn_strCheckTheDay());
        return bGoesOn;
    }

    // Notes a fault (an empty text is none), counted by its kind: its text with the numbers
    // read as "#"; the first of each kind is kept to be told.
    void m_fn_vNoteFault(const std::string& _strFault)
    {
        if (_strFault.empty())
            return;
        std::string strKind;
        for (char c : _strFault)
            if (c < '0' || c > '9')
                strKind += c;
            else if (strKind.empty() || strKind.back() != '#')
                strKind += '#';
        auto& [iCount, strFirst] = m_mapoFaults[strKind];
        if (iCount++ == 0)
            strFirst = m_fn_strDate() + ": " + _strFault;
    }

    std::string m_fn_strFaults() const
    {
        std::string strFaults;
        for (const auto& [strKind, oFault] : m_mapoFaults)
            strFaults += Basic_fnFormat("%d x, the first %s\n", oFault.first, oFault.second.c_str());
        return strFaults;
    }

    LogCapture m_oLog{"Game"};
    SGameLog m_oGameLog;
    SGameInstallation m_oInstallation{VZV_GAME_DIR, "install", g_uiSeed};
    DBS_CDatabaseData& m_oDatabase = m_oInstallation.m_fn_roGetDatabase();
    std::unique_ptr<Session_CHeadlessGame> m_poGame;
    GM2_CGameManager_Abstract* m_poManager = nullptr;

    std::map<std::string, std::pair<int, std::string>> m_mapoFaults;
    std::map<int, int> m_mapiEndedStages;
    std::set<int> m_setiEndedRaces;
    // Whether the stages' results are checked; how many stages were resolved and checked, how many finish bonuses were seen in a race
    // time, and how many mountain point gains were checked.
    bool m_bCheckResults = false;
    int m_iResolvedStages = 0;
    int m_iBonusesChecked = 0;
    int m_iMountainGains = 0;
    // Every race raced to its end that keeps a roll of honour has its winner in it (a team time
    // trial's winner is a team, which no roll names); the number of such races.
    int m_fn_iCheckRollsOfHonour()
    {
        std::set<int> setiRolls;
        for (int iRow = 0; iRow < m_oDatabase.GetTable(DYN_race_palmares)->GetNumRows(); ++iRow)
            if (DBS_CAccessor(&m_oDatabase, DYN_race_palmares_gene_i_kind).iGet(EROW_Index, iRow) == g_iKindTime)
                setiRolls.insert(DBS_CAccessor(&m_oDatabase, DYN_race_palmares_fkIDrace).iGet(EROW_Index, iRow));
        int iRacesWithRolls = 0;
        for (int iRace : m_fn_setiRacesOf(m_mapiEndedStages))
        {
            const int iLastStage = m_fn_iGet(STA_race_fkIDlast_stage, iRace);
            if (m_mapiEndedStages.count(iLastStage) == 0 || m_fn_iGet(STA_stage_fkIDstage_type, iLastStage) == g_iStageTeamTimeTrial)
                continue;
            const std::vector<int> aiListed = m_fn_aiRowsWith(STA_palmares_race_fkIDrace, iRace);
            EXPECT_EQ(aiListed.size(), 1u) << "race " << iRace << " is not listed for a roll of honour";
            EXPECT_EQ(setiRolls.count(iRace), 1u) << "race " << iRace << " has no roll of honour";
            ++iRacesWithRolls;
        }
        return iRacesWithRolls;
    }

    // The national teams the world championships left out.
    int m_iNationsLeftOut = 0;
};

} // namespace

TEST_F(HeadlessGameTest, ASeasonPlaysEveryPlayableStageOnceInDateOrder)
{
    m_fn_vStart(Session_eGame_Season, -1);
    m_bCheckResults = true;

    // The calendar as the season sees it: the first playable stage is current, every playable
    // race numbers its stages 1..n and has its teams invited.
    DBS_CAccessor oStage(&m_oDatabase, STA_stage_ID);
    std::map<int, std::vector<int>> mapaiNumbers;
    int iFirstDate = 0;
    std::set<int> setiPlayable;
    for (int i = 0; i < oStage.GetNumRows(); ++i)
    {
        const int iStage = oStage.iGet(EROW_Index, i);
        if (m_fn_iGet(STA_stage_gene_i_playable, iStage) == 0)
            continue;
        setiPlayable.insert(iStage);
        const int iDate = m_fn_iGet(STA_stage_gene_i_computed_date, iStage);
        iFirstDate = iFirstDate == 0 ? iDate : std::min(iFirstDate, iDate);
        mapaiNumbers[m_fn_iGet(STA_stage_fkIDrace, iStage)].push_back(m_fn_iGet(STA_stage_gene_i_stage_number, iStage));
    }
    ASSERT_FALSE(setiPlayable.empty());
    const int iCurrent = m_fn_iGame(GAM_config_fkIDstage);
    EXPECT_EQ(setiPlayable.count(iCurrent), 1u);
    EXPECT_EQ(m_fn_iGet(STA_stage_gene_i_computed_date, iCurrent), iFirstDate);

    DBS_CAccessor oNational(&m_oDatabase, DYN_team_gene_b_national);
    int iEligible = 0;
    for (int i = 0; i < oNational.GetNumRows(); ++i)
    {
        const int iTeam = oNational.GetRow(i, EROW_Index, EROW_Key);
        iEligible += oNational.iGet(EROW_Index, i) == 0 && iTeam != DYN_team_LOOSER_TEAM && iTeam != DYN_team_YOUNG_FREE_RIDERS;
    }
    for (auto& [iRace, aiNumbers] : mapaiNumbers)
    {
        std::sort(aiNumbers.begin(), aiNumbers.end());
        for (std::size_t i = 0; i < aiNumbers.size(); ++i)
            EXPECT_EQ(aiNumbers[i], static_cast<int>(i) + 1) << "race " << iRace;
        EXPECT_EQ(m_fn_iGet(STA_race_gene_i_num_stages, iRace), static_cast<int>(aiNumbers.size())) << "race " << iRace;
        int iInvited = 0;
        for (int iRow : m_fn_aiRowsWith(DYN_team_race_fkIDrace, iRace))
            iInvited += m_fn_iGet(DYN_team_race_fkIDinvitation_state, iRow) == g_iInvitedState ? 1 : 0;
        EXPECT_EQ(iInvited, std::min(g_iSeasonMaxTeams, iEligible)) << "race " << iRace;
    }

    while (m_fn_bPlayStep() && (g_iSeasonStages < 0 || static_cast<int>(m_mapiEndedStages.size()) < g_iSeasonStages))
    {
    }
    EXPECT_EQ(m_fn_strFaults(), "");
    for (const auto& [iStage, iEnds] : m_mapiEndedStages)
    {
        EXPECT_EQ(iEnds, 1) << "stage " << iStage;
        EXPECT_EQ(setiPlayable.count(iStage), 1u) << "stage " << iStage << " is not playable";
    }
    // Every stage was resolved and its winner had the finish's bonus seconds.
    EXPECT_EQ(m_iResolvedStages, static_cast<int>(m_mapiEndedStages.size()));
    EXPECT_GT(m_iBonusesChecked, 0);
    for (const auto& [iRace, iPrepared] : m_oGameLog.m_mapiPreparedRaces)
        EXPECT_EQ(iPrepared, 1) << "race " << iRace;
    EXPECT_EQ(m_oGameLog.m_iReentries, 0);
    if (g_iSeasonStages < 0)
    {
        const Session_SGameSummary& roSummary = m_poGame->m_fn_roGetSummary();
        EXPECT_TRUE(roSummary.m_bFinished);
        EXPECT_EQ(m_mapiEndedStages.size(), setiPlayable.size());
        EXPECT_EQ(m_fn_iGame(GAM_config_gene_i_finished), 1);
        EXPECT_EQ(m_fn_strCheckSeasonRecords(roSummary), "");
        // A season keeps its races' rolls of honour as a career does: every race it raced to
        // its end has its winner in its roll.
        EXPECT_GT(m_fn_iCheckRollsOfHonour(), 0);
    }
}

TEST_F(HeadlessGameTest, ACareerYearKeepsTheTeamsRostersAndRidersSound)
{
    const int iPlayerTeam = DBS_CAccessor(&m_oDatabase, GAM_user_fkIDteam).iGet(EROW_Index, 0);
    m_fn_vStart(Session_eGame_Career, g_iCareerDays);
    m_bCheckResults = true;
    // The player runs his team from the start, as the team choice gives it to him.
    const int iUser = DBS_CAccessor(&m_oDatabase, GAM_user_ID).iGet(EROW_Index, 0);
    EXPECT_EQ(m_poGame->m_fn_roGetSummary().m_iPlayerTeam, iPlayerTeam);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDuser, iPlayerTeam), iUser);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDuser_duplicate, iPlayerTeam), iUser);
    EXPECT_EQ(DBS_CAccessor(&m_oDatabase, GAM_user_fkIDteam).iGet(EROW_Index, 0), iPlayerTeam);
    const int iStartYear = m_poManager->m_fn_iGetCurrentYear();

    bool bInterSeasonChecked = false;
    // The days on which race 135's inscription states changed, as "MM-DD".
    std::set<std::string> setstrRace135Changes;
    std::string strRace135 = m_fn_strRaceStates(g_iRace135);
    while (m_fn_bPlayStep())
    {
        const SystemTime& roDate = m_poManager->m_fn_roGetCurrentDate();
        const std::string strDay = Basic_fnFormat("%02d-%02d", roDate.m_fn_iGetMonth(), roDate.m_fn_iGetMDay());
        const std::string strStates = m_fn_strRaceStates(g_iRace135);
        if (strStates != strRace135)
            setstrRace135Changes.insert(strDay);
        strRace135 = strStates;
        // From 31 March the race is closed: no wildcard request is left.
        if (roDate.m_fn_iGetMonth() > 3 || strDay == "03-31")
        {
            EXPECT_EQ(strStates.find(" 2"), std::string::npos) << strDay << ":" << strStates;
        }
        // The national teams of the world championships hold their rosters.
        if (strDay == "09-01" || strDay == "09-20")
            for (int iRace : {175, 248})
                for (int iRow : m_fn_aiRowsWith(DYN_team_race_fkIDrace, iRace))
                {
                    if (m_fn_iGet(DYN_team_gene_b_national, m_fn_iGet(DYN_team_race_fkIDteam, iRow)) != 0 && m_fn_bRides(iRow))
                    {
                        EXPECT_LE(m_fn_aiRoster(iRow).size(), static_cast<std::size_t>(g_iMaxRoster)) << strDay << " race " << iRace;
                    }
                }
        // After the inter-season: the season's classifications are gone, the retired riders
        // have left their teams, and the player's team is within its size.
        if (!bInterSeasonChecked && roDate.m_fn_iGetMonth() == 10 && roDate.m_fn_iGetMDay() >= 16)
        {
            bInterSeasonChecked = true;
            EXPECT_EQ(m_oDatabase.GetTable(DYN_classification_race_vab5)->GetNumRows(), 0);
            EXPECT_EQ(m_oDatabase.GetTable(DYN_classification_stage_vab5)->GetNumRows(), 0);
            for (int iRider : m_fn_aiRowsWith(DYN_cyclist_fkIDcyclist_state, g_iRetiredState))
                EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, iRider), g_iTeamlessTeam) << "retired rider " << iRider;
            EXPECT_LE(m_fn_aiRowsWith(DYN_cyclist_fkIDteam, iPlayerTeam).size(), 30u);
        }
    }
    EXPECT_EQ(m_fn_strFaults(), "");
    EXPECT_EQ(m_oGameLog.m_iReentries, 0);
    for (const auto& [iStage, iEnds] : m_mapiEndedStages)
        EXPECT_EQ(iEnds, 1) << "stage " << iStage;
    EXPECT_TRUE(m_poGame->m_fn_roGetSummary().m_bFinished);
    if (g_iCareerDays < 0)
    {
        // The year ends on 1 January, with the transfer tables emptied.
        EXPECT_TRUE(bInterSeasonChecked);
        // More nations are invited to the world championships than they start.
        EXPECT_GT(m_iNationsLeftOut, 0);
        EXPECT_EQ(m_poManager->m_fn_iGetCurrentYear(), iStartYear + 1);
        EXPECT_EQ(m_poManager->m_fn_iGetCurrentDayOfYear(), 0);
        for (int iTable : {DYN_search_list, DYN_transfer_team_to_cyclist, DYN_transfer_team_to_team})
            EXPECT_EQ(m_oDatabase.GetTable(iTable)->GetNumRows(), 0) << "table " << iTable / 256;
        // The opening of 1 March is the human teams' (it lets them ask for a wildcard): the
        // player's team is one. The proposals and the final choice are the computer's.
        for (const char* szDay : {"03-01", "03-08", "03-31"})
            EXPECT_EQ(setstrRace135Changes.count(szDay), 1u) << "race 135's states on " << szDay;
        EXPECT_GT(m_fn_iCheckRollsOfHonour(), 50);
    }
    else
    {
        EXPECT_EQ(m_poGame->m_fn_roGetSummary().m_iDays, g_iCareerDays);
    }
    // The player's riders ride with their team's equipment, which the game database holds.
    EXPECT_EQ(m_oGameLog.m_fn_iCount("no client database"), 0);
    EXPECT_EQ(m_oGameLog.m_fn_iCount("equipment choice"), 0);
    // The game is the player's to go on with in the menus: his team is the first user's.
    EXPECT_EQ(DBS_CAccessor(&m_oDatabase, GAM_user_fkIDteam).iGet(EROW_Index, 0), iPlayerTeam);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDuser, iPlayerTeam), iUser);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDuser_duplicate, iPlayerTeam), iUser);
}

// The computer teams' side of the transfer market: riders let go, new search lists.
TEST_F(HeadlessGameTest, ACareerYearRunsTheTransferMarketOnItsDays)
{
    m_fn_vStart(Session_eGame_Career, g_iCareerDays);
    std::set<std::string> setstrLetGo;
    std::set<std::string> setstrNewSearchLists;
    std::size_t uiLetGo = m_fn_aiRowsWith(DYN_cyclist_gene_i_no_new_contract, 1).size();
    int iSearchLists = m_oDatabase.GetTable(DYN_search_list)->GetNumRows();
    while (m_fn_bPlayStep())
    {
        const SystemTime& roDate = m_poManager->m_fn_roGetCurrentDate();
        const std::string strDay = Basic_fnFormat("%02d-%02d", roDate.m_fn_iGetMonth(), roDate.m_fn_iGetMDay());
        const std::size_t uiNowLetGo = m_fn_aiRowsWith(DYN_cyclist_gene_i_no_new_contract, 1).size();
        if (uiNowLetGo > uiLetGo)
            setstrLetGo.insert(strDay);
        uiLetGo = uiNowLetGo;
        const int iNowSearchLists = m_oDatabase.GetTable(DYN_search_list)->GetNumRows();
        if (iNowSearchLists > iSearchLists)
            setstrNewSearchLists.insert(strDay);
        iSearchLists = iNowSearchLists;
    }
    if (g_iCareerDays < 0)
    {
        EXPECT_EQ(setstrLetGo.count("06-02"), 1u);
        for (const char* szDay : {"07-01", "11-10"})
            EXPECT_EQ(setstrNewSearchLists.count(szDay), 1u) << "search lists on " << szDay;
    }
}

TEST_F(HeadlessGameTest, ACareerWithoutTheRacesItsRulesNameStillRunsToItsEnd)
{
    // The races the season programme names by their keys, gone with their stages.
    const std::set<int> setiGone = {135, 175, 248};
    DBS_CTable* poStages = m_oDatabase.GetTable(STA_stage);
    DBS_CAccessor oStageRace(&m_oDatabase, STA_stage_fkIDrace);
    for (int i = 0; i < poStages->GetNumRows(); ++i)
        if (setiGone.count(oStageRace.iGet(EROW_Index, i)) != 0)
            poStages->DeleteRow(i, EROW_Index);
    for (int iRace : setiGone)
        if (m_fn_bIsKey(STA_race_IDrace, iRace))
            m_oDatabase.GetTable(STA_race)->DeleteRow(iRace, EROW_Key);
    m_oDatabase.DeleteNow();

    m_fn_vStart(Session_eGame_Career, 20);
    while (m_fn_bPlayStep())
    {
    }
    EXPECT_TRUE(m_poGame->m_fn_roGetSummary().m_bFinished);
    EXPECT_EQ(m_poGame->m_fn_roGetSummary().m_iDays, 20);
}

TEST_F(HeadlessGameTest, ASeasonWithoutAStageToPlayEndsAtOnceWithAReport)
{
    for (int iTable : {STA_stage, STA_race})
    {
        DBS_CTable* poTable = m_oDatabase.GetTable(iTable);
        for (int i = 0; i < poTable->GetNumRows(); ++i)
            poTable->DeleteRow(i, EROW_Index);
    }
    m_oDatabase.DeleteNow();

    Session_CHeadlessGame oSeason(Session_eGame_Season, &m_oDatabase);
    EXPECT_FALSE(oSeason.m_fn_bStart());
    EXPECT_TRUE(oSeason.m_fn_bIsOver());
    EXPECT_FALSE(oSeason.m_fn_bStep());
    EXPECT_EQ(m_oGameLog.m_iEmptyCalendars, 1);
}

namespace {

// The season's first stage turned into another kind, or its race's files broken.
struct SStageCase
{
    const char* m_szName;
    int m_iKind;               // the stage's kind
    const char* m_szRulesFile; // the race's rules file instead of its own; null: its own
    const char* m_szStageFile; // the stage's file instead of its own; null: its own
    const char* m_szReport;    // a report the stage raises; null: none expected
    bool m_bResults;           // whether the stage is classified
};

class HeadlessStageTest : public HeadlessGameTest, public ::testing::WithParamInterface<SStageCase>
{
};

const SStageCase g_aoStageCases[] = {
    {"TimeTrial", 2, nullptr, nullptr, nullptr, true},
    {"TeamTimeTrial", 3, nullptr, nullptr, nullptr, true},
    {"NoRaceKind", 7, nullptr, nullptr, "ASSERT ! stage # is of no race kind (#): it ends without results", false},
    {"MissingRules", 1, "missing.xml", nullptr, "ASSERT ! Failed to load classification xml file ./Classifications/missing.xml", true},
    {"BrokenRules", 1, "broken.xml", nullptr, "ASSERT ! Failed to load classification xml file ./Classifications/broken.xml", true},
    {"MissingStageFile", 1, nullptr, "missing.xml", "ASSERT ! Stage has # sprints, need at least one for finish", true},
};

} // namespace

TEST_P(HeadlessStageTest, TheStageEndsAndTheSeasonGoesOn)
{
    const SStageCase& roCase = GetParam();
    std::ofstream("install/Classifications/broken.xml") << "<classifications><sprint_type type=\"finish_flat\">";
    m_fn_vStart(Session_eGame_Season, -1);
    m_bCheckResults = roCase.m_bResults;
    const int iStage = m_fn_iGame(GAM_config_fkIDstage);
    const int iRace = m_fn_iGet(STA_stage_fkIDrace, iStage);
    DBS_CAccessor(&m_oDatabase, STA_stage_fkIDstage_type).iSet(EROW_Key, iStage, roCase.m_iKind);
    if (roCase.m_szRulesFile != nullptr)
        DBS_CAccessor(&m_oDatabase, STA_race_gene_sz_sprint_bonus_file).szSet(EROW_Key, iRace, roCase.m_szRulesFile);
    if (roCase.m_szStageFile != nullptr)
        DBS_CAccessor(&m_oDatabase, STA_stage_gene_sz_stage_xml).szSet(EROW_Key, iStage, roCase.m_szStageFile);

    // The stage, then the next one: the game goes on.
    ASSERT_TRUE(m_fn_bPlayStep());
    while (m_mapiEndedStages.size() < 2 && m_fn_bPlayStep())
    {
    }
    EXPECT_EQ(m_mapiEndedStages.size(), 2u);
    EXPECT_EQ(m_fn_strFaults(), "");
    const std::vector<SRow> aoStage = m_fn_aoRows(true, iStage, g_iKindTime);
    EXPECT_EQ(!aoStage.empty() && aoStage.front().m_iRank == 1, roCase.m_bResults);
    // A stage without results is counted, for the program to end its run in an error.
    EXPECT_EQ(m_poGame->m_fn_roGetSummary().m_iStagesWithoutFinisher, roCase.m_bResults ? 0 : 1);
    if (roCase.m_bResults)
    {
        EXPECT_EQ(m_iResolvedStages, 2);
    }
    // Without its rules the race pays only the built-in rule: no bonus seconds.
    if (roCase.m_szRulesFile != nullptr)
    {
        EXPECT_EQ(m_iBonusesChecked, 0);
    }
    if (roCase.m_szReport != nullptr)
    {
        EXPECT_GE(m_oGameLog.m_fn_iCount(roCase.m_szReport), 1) << roCase.m_szReport;
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, HeadlessStageTest, ::testing::ValuesIn(g_aoStageCases),
                         [](const ::testing::TestParamInfo<SStageCase>& _roInfo) { return std::string(_roInfo.param.m_szName); });

namespace {

// A season played with the results exported, on a copy of its own, until a number of races
// have ended: the export folder's files by name, with their contents.
std::map<std::string, std::string> fnExportedResults(std::uint32_t _uiSeed, int _iRaces, int* _piRacesEnded)
{
    SGameInstallation oInstallation(VZV_GAME_DIR, "export_install", _uiSeed);
    EXPECT_TRUE(oInstallation.m_fn_bIsLoaded());
    DBS_CDatabaseData& roDatabase = oInstallation.m_fn_roGetDatabase();
    Session_CHeadlessGame oGame(Session_eGame_Season, &roDatabase);
    oGame.m_fn_vSetExportResults(true);
    EXPECT_TRUE(oGame.m_fn_bStart());
    DBS_CAccessor oLastStage(&roDatabase, STA_race_fkIDlast_stage);
    *_piRacesEnded = 0;
    while (*_piRacesEnded < _iRaces && !oGame.m_fn_bIsOver())
    {
        GM2_CGameManager_Abstract* poManager = oGame.m_fn_poGetManager();
        const bool bStageDay = poManager->m_fn_bIsStageDay() != 0;
        const int iStage = poManager->m_fn_iGetCurrentStageID();
        const int iRace = poManager->m_fn_iGetCurrentRaceID();
        oGame.m_fn_bStep();
        *_piRacesEnded += bStageDay && oLastStage.iGet(EROW_Key, iRace) == iStage ? 1 : 0;
    }
    EXPECT_EQ(oGame.m_fn_roGetSummary().m_iExports, *_piRacesEnded);
    // The standings name each race's leader as the race table does, with his time.
    EXPECT_EQ(oGame.m_fn_roGetSummary().m_aoRaces.size(), static_cast<std::size_t>(*_piRacesEnded));
    for (const Session_SRaceOutcome& roRace : oGame.m_fn_roGetSummary().m_aoRaces)
    {
        EXPECT_NE(roRace.m_oLeader.m_iKey, 0) << roRace.m_strName;
        EXPECT_EQ(roRace.m_oLeader.m_iKey, DBS_CAccessor(&roDatabase, STA_race_fkIDcyclist_leader).iGet(EROW_Key, roRace.m_iRace));
        EXPECT_GT(roRace.m_oLeader.m_iValue, 0) << roRace.m_strName;
    }

    std::map<std::string, std::string> mapstrFiles;
    const std::filesystem::path oFolder = RessourceManager::m_fn_poGetSingleton()->m_fn_strGetFolderPath(9);
    std::error_code oError;
    for (const auto& roEntry : std::filesystem::recursive_directory_iterator(oFolder, oError))
        if (roEntry.is_regular_file())
        {
            std::ifstream oFile(roEntry.path(), std::ios::binary);
            mapstrFiles[roEntry.path().lexically_relative(oFolder).string()] =
                std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
        }
    return mapstrFiles;
}

} // namespace

// The export the game's results screen offers, asked for every race: one spreadsheet a race,
// the same for the same seed, another for another seed.
TEST(HeadlessGameExportTest, EachRaceEndedLeavesOneSpreadsheetThatTheSeedRepeats)
{
    LogCapture oLog{"Export"};
    constexpr int iRaces = 2;
    int iEnded = 0;
    const std::map<std::string, std::string> mapstrFirst = fnExportedResults(g_uiSeed, iRaces, &iEnded);
    ASSERT_EQ(iEnded, iRaces);
    ASSERT_EQ(mapstrFirst.size(), static_cast<std::size_t>(iRaces));
    for (const auto& [strName, strContent] : mapstrFirst)
    {
        EXPECT_EQ(std::filesystem::path(strName).extension(), ".xls") << strName;
        TiXmlDocument oDocument;
        EXPECT_TRUE(oDocument.Parse(strContent.c_str())) << strName;
    }

    EXPECT_EQ(fnExportedResults(g_uiSeed, iRaces, &iEnded), mapstrFirst);
    const std::map<std::string, std::string> mapstrOther = fnExportedResults(g_uiSeed + 1, iRaces, &iEnded);
    ASSERT_EQ(mapstrOther.size(), mapstrFirst.size());
    EXPECT_NE(mapstrOther, mapstrFirst);
}
