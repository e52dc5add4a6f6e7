// The headless game: the mode's start steps, then stage or day, one step at a time.
#include "game/HeadlessGame.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ClassificationOwnerIndex.h"
#include "manager/base/GameManager_Abstract.h"
#include "manager/transfer/TransferPlayer.h"
#include "rules/ManagerSignals.h"
#include "manager/modes/GameManagerFactory.h"
#include "manager/results/results/ClassificationExport.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr int g_iSecondsPerDay = 86400;
// A race game that has not ended its race after this many days never will: its dates are not
// in the calendar.
constexpr int g_iRaceGameMaxDays = 366;
// The rider state of a retired rider.
constexpr int g_iRetiredState = 5;
// The classification kinds of the standings, and the state of a row in its classification.
constexpr int g_iKindTime = 1;
constexpr int g_iKindMountain = 2;
constexpr int g_iKindPoints = 3;
constexpr int g_iInClassification = 1;
// The UCI ranking the summary shows.
constexpr std::size_t g_uiUciRiders = 10;
constexpr std::size_t g_uiUciTeams = 5;

// A value of the game table's one row.
int fnGetGameValue(DBS_CDatabaseData* _poDatabase, int _iColumn)
{
    return DBS_CAccessor(_poDatabase, _iColumn).iGet(EROW_Index, 0);
}

void fnSetGameValue(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iValue)
{
    DBS_CAccessor(_poDatabase, _iColumn).iSet(EROW_Index, 0, _iValue);
}

int fnCountRetiredRiders(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oState(_poDatabase, DYN_cyclist_fkIDcyclist_state);
    int iRetired = 0;
    for (int i = 0; i < oState.GetNumRows(); ++i)
        iRetired += oState.iGet(EROW_Index, i) == g_iRetiredState ? 1 : 0;
    return iRetired;
}

std::string fnRiderName(DBS_CDatabaseData* _poDatabase, int _iRider)
{
    return std::string(DBS_CAccessor(_poDatabase, DYN_cyclist_gene_sz_firstname).szGet(EROW_Key, _iRider)) + " " +
           DBS_CAccessor(_poDatabase, DYN_cyclist_gene_sz_lastname).szGet(EROW_Key, _iRider);
}

// The rider ranked first in the classification (rows in it, state 1) of a stage or a race, of
// one kind; nobody when no single row holds rank 1.
Session_SStanding fnFirstOf(DBS_CDatabaseData* _poDatabase, bool _bStage, int _iOwner, int _iKind)
{
    const int iOwner = _bStage ? DYN_classification_stage_vab5_fkIDstage : DYN_classification_race_vab5_fkIDrace;
    const int iKind = _bStage ? DYN_classification_stage_vab5_fkIDclassification : DYN_classification_race_vab5_fkIDclassification;
    const int iRank = _bStage ? DYN_classification_stage_vab5_gene_i_rank : DYN_classification_race_vab5_gene_i_rank;
    const int iState =
        _bStage ? DYN_classification_stage_vab5_fkIDclassification_state : DYN_classification_race_vab5_fkIDclassification_state;
    const int iRider = _bStage ? DYN_classification_stage_vab5_fkIDcyclist : DYN_classification_race_vab5_fkIDcyclist;
    const int iValue = _bStage ? DYN_classification_stage_vab5_gene_i_value : DYN_classification_race_vab5_gene_i_value;
    DBS_CAccessor oOwner(_poDatabase, iOwner);
    DBS_CAccessor oKind(_poDatabase, iKind);
    DBS_CAccessor oRank(_poDatabase, iRank);
    DBS_CAccessor oState(_poDatabase, iState);
    Session_SStanding oFirst;
    int iFirsts = 0;
    // The owner's rows only: the season's other rows are never read.
    for (int iKey : GM2_CClassificationOwnerIndex::s_fn_raiGetKeys(_poDatabase, !_bStage, _iOwner))
    {
        if (oOwner.iGet(EROW_Key, iKey) != _iOwner || oKind.iGet(EROW_Key, iKey) != _iKind || oRank.iGet(EROW_Key, iKey) != 1 ||
            oState.iGet(EROW_Key, iKey) != g_iInClassification)
            continue;
        ++iFirsts;
        oFirst.m_iKey = DBS_CAccessor(_poDatabase, iRider).iGet(EROW_Key, iKey);
        oFirst.m_iValue = DBS_CAccessor(_poDatabase, iValue).iGet(EROW_Key, iKey);
    }
    if (iFirsts != 1 || oFirst.m_iKey == 0)
        return Session_SStanding();
    oFirst.m_strName = fnRiderName(_poDatabase, oFirst.m_iKey);
    return oFirst;
}

// The first rows of a table by a score column, highest first (ties in key order), of those
// the filter keeps and whose score is above 0.
template <typename TScore, typename TKeep>
std::vector<std::pair<int, TScore>> fnBestScores(DBS_CDatabaseData* _poDatabase, int _iScore, std::size_t _uiCount, TKeep _fnKeep)
{
    DBS_CAccessor oScore(_poDatabase, _iScore);
    std::vector<std::pair<int, TScore>> aoScores;
    for (int i = 0; i < oScore.GetNumRows(); ++i)
    {
        const int iKey = oScore.GetRow(i, EROW_Index, EROW_Key);
        TScore tScore;
        if constexpr (std::is_same_v<TScore, float>)
            tScore = oScore.fGet(EROW_Index, i);
        else
            tScore = oScore.iGet(EROW_Index, i);
        if (tScore > 0 && _fnKeep(iKey))
            aoScores.emplace_back(iKey, tScore);
    }
    std::stable_sort(aoScores.begin(), aoScores.end(), [](const auto& _roA, const auto& _roB) {
        return _roA.second > _roB.second || (_roA.second == _roB.second && _roA.first < _roB.first);
    });
    if (aoScores.size() > _uiCount)
        aoScores.resize(_uiCount);
    return aoScores;
}

// A team that races for itself: neither a pool of riders without team nor a national team.
bool fnIsClubTeam(DBS_CDatabaseData* _poDatabase, int _iTeam)
{
    DBS_CAccessor oNational(_poDatabase, DYN_team_gene_b_national);
    return _iTeam > 0 && _iTeam != DYN_team_LOOSER_TEAM && _iTeam != DYN_team_YOUNG_FREE_RIDERS && oNational.IsKey(_iTeam) &&
           oNational.iGet(EROW_Key, _iTeam) == 0;
}

// The riders of the team who have not retired.
std::set<int> fnTeamRiders(DBS_CDatabaseData* _poDatabase, int _iTeam)
{
    DBS_CAccessor oTeam(_poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oState(_poDatabase, DYN_cyclist_fkIDcyclist_state);
    std::set<int> setiRiders;
    for (int i = 0; i < oTeam.GetNumRows(); ++i)
        if (oTeam.iGet(EROW_Index, i) == _iTeam && oState.iGet(EROW_Index, i) != g_iRetiredState)
            setiRiders.insert(oTeam.GetRow(i, EROW_Index, EROW_Key));
    return setiRiders;
}

std::set<int> fnRiderKeys(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oKey(_poDatabase, DYN_cyclist_IDcyclist);
    std::set<int> setiKeys;
    for (int i = 0; i < oKey.GetNumRows(); ++i)
        setiKeys.insert(oKey.iGet(EROW_Index, i));
    return setiKeys;
}

std::set<int> fnContractKeys(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oKey(_poDatabase, DYN_contract_cyclist_IDcontract_cyclist);
    std::set<int> setiKeys;
    for (int i = 0; i < oKey.GetNumRows(); ++i)
        setiKeys.insert(oKey.iGet(EROW_Index, i));
    return setiKeys;
}

// The rows (by index) of the team-race table of the teams that ride the race.
std::vector<int> fnRidingTeamRows(DBS_CDatabaseData* _poDatabase, int _iRace)
{
    DBS_CAccessor oRace(_poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oState(_poDatabase, DYN_team_race_fkIDinvitation_state);
    DBS_CAccessor oRides(_poDatabase, STA_invitation_state_gene_b_dorace);
    std::vector<int> aiRows;
    for (int i = 0; i < oRace.GetNumRows(); ++i)
    {
        const int iState = oState.iGet(EROW_Index, i);
        if (oRace.iGet(EROW_Index, i) == _iRace && oRides.IsKey(iState) && oRides.iGet(EROW_Key, iState) != 0)
            aiRows.push_back(i);
    }
    return aiRows;
}

// Whether a rider is ranked first in the stage's time classification (a team time trial ranks its
// riders too): a stage nobody finished ranks nobody.
bool fnStageHasFinisher(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    DBS_CAccessor oState(_poDatabase, DYN_classification_stage_vab5_fkIDclassification_state);
    DBS_CAccessor oOwner(_poDatabase, DYN_classification_stage_vab5_fkIDstage);
    DBS_CAccessor oKind(_poDatabase, DYN_classification_stage_vab5_fkIDclassification);
    DBS_CAccessor oRank(_poDatabase, DYN_classification_stage_vab5_gene_i_rank);
    for (int iKey : GM2_CClassificationOwnerIndex::s_fn_raiGetKeys(_poDatabase, false, _iStage))
        if (oOwner.iGet(EROW_Key, iKey) == _iStage && oState.iGet(EROW_Key, iKey) == g_iInClassification &&
            oKind.iGet(EROW_Key, iKey) == g_iKindTime && oRank.iGet(EROW_Key, iKey) == 1)
            return true;
    return false;
}

} // namespace

std::string Session_fnGetRaceGameProblem(DBS_CDatabaseData* _poDatabase, int _iRace)
{
    DBS_CAccessor oClass(_poDatabase, STA_race_fkIDnewUCI_class);
    if (_iRace <= 0 || !oClass.IsKey(_iRace))
        return Basic_fnFormat("there is no race %d", _iRace);
    const int iClass = oClass.iGet(EROW_Key, _iRace);
    if (iClass == STA_UCI_class_WorldChampionship || iClass == STA_UCI_class_WorldChampionshipITT)
        return Basic_fnFormat("race %d is a world championship, ridden by national teams, not by a race game's teams", _iRace);
    // A race of no stage, or of a stage without length, would end at once "played" by nobody.
    DBS_CAccessor oStageRace(_poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oLength(_poDatabase, STA_stage_gene_f_length);
    int iStages = 0;
    for (int i = 0; i < oStageRace.GetNumRows(); ++i)
    {
        if (oStageRace.iGet(EROW_Index, i) != _iRace)
            continue;
        ++iStages;
        const float fLength = oLength.fGet(EROW_Index, i);
        if (!(fLength > 0.0f))
            return Basic_fnFormat("stage %d of race %d has no length", oStageRace.GetRow(i, EROW_Index, EROW_Key), _iRace);
    }
    if (iStages == 0)
        return Basic_fnFormat("race %d has no stage", _iRace);
    return "";
}

std::string Session_fnGetRaceStartProblem(DBS_CDatabaseData* _poDatabase, int _iRace)
{
    // The teams that ride the race, then their riders who have not retired.
    DBS_CAccessor oTeam(_poDatabase, DYN_team_race_fkIDteam);
    std::set<int> setiTeams;
    for (int iRow : fnRidingTeamRows(_poDatabase, _iRace))
        setiTeams.insert(oTeam.iGet(EROW_Index, iRow));
    if (setiTeams.empty())
        return Basic_fnFormat("no team rides race %d", _iRace);
    DBS_CAccessor oRiderTeam(_poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oRiderState(_poDatabase, DYN_cyclist_fkIDcyclist_state);
    for (int i = 0; i < oRiderTeam.GetNumRows(); ++i)
        if (setiTeams.count(oRiderTeam.iGet(EROW_Index, i)) != 0 && oRiderState.iGet(EROW_Index, i) != g_iRetiredState)
            return "";
    return Basic_fnFormat("no rider of the %zu teams riding race %d can start", setiTeams.size(), _iRace);
}

std::string Session_fnFormatStandingTime(int _iMilliseconds)
{
    return GM2_fnFormatResultTime(static_cast<float>(_iMilliseconds / 1000), false);
}

Session_CHeadlessGame::Session_CHeadlessGame(Session_EGame _eGame, DBS_CDatabaseData* _poDatabase, int _iMaxDays, int _iRace)
    : m_eGame(_eGame), m_poDatabase(_poDatabase), m_iMaxDays(_iMaxDays), m_iRace(_iRace)
{
}

// The manager goes first: its processes still reach the database as they are deleted. The
// player's transfers go back to the menus for the next game.
Session_CHeadlessGame::~Session_CHeadlessGame()
{
    if (m_eGame == Session_eGame_Career)
        GM2_fnTransferSetPlayerRunByRules(false);
}

bool Session_CHeadlessGame::m_fn_bStart()
{
    // Over until the start has gone through.
    m_bOver = true;
    if (!VZ_CHECK(m_eGame == Session_eGame_Season || m_eGame == Session_eGame_Career || m_eGame == Session_eGame_Race,
                  "no game mode to play"))
        return false;
    if (!VZ_CHECK(m_poDatabase != nullptr && DBS_CAccessor(m_poDatabase, GAM_config_gene_i_game_mode).GetNumRows() > 0,
                  "the game database has no game table row: no game can be played on it"))
        return false;

    // The manager answers the game mode from the game table: it is written first.
    const int iMode = m_eGame == Session_eGame_Season ? GM2_eGameMode_Season
                      : m_eGame == Session_eGame_Career ? GM2_eGameMode_Career
                                                    : GM2_eGameMode_Race;
    fnSetGameValue(m_poDatabase, GAM_config_gene_i_game_mode, iMode);
    fnSetGameValue(m_poDatabase, GAM_config_gene_i_finished, 0);
    m_poManager = GM2_fnNewGameManager(iMode, m_poDatabase);
    if (m_poManager == nullptr)
        return false;

    m_setiStartContracts = fnContractKeys(m_poDatabase);
    m_iStartRetired = fnCountRetiredRiders(m_poDatabase);
    if (m_eGame == Session_eGame_Season)
        m_fn_vStartSeason();
    else if (m_eGame == Session_eGame_Career)
        m_fn_vStartCareer();
    else if (!m_fn_bStartRace())
        return false;

    m_iStartDate = m_poManager->m_fn_iGetCurrentDate();
    m_iLastDate = m_iStartDate;
    if (m_iMaxDays >= 0)
        m_iEndDate = m_iStartDate + m_iMaxDays * g_iSecondsPerDay;
    if (!VZ_CHECK(fnGetGameValue(m_poDatabase, GAM_config_fkIDstage) > 0, "the calendar holds no stage to play"))
    {
        m_oSummary.m_strFault = "the calendar holds no stage to play";
        return false;
    }
    m_bOver = false;
    if (m_fn_bIsLastDayReached())
        m_fn_vFinish();
    return true;
}

// The menus' order: the work before the team choice as the player enters it, then, as he starts
// the calendar, the start date and the initialisation (the game object's start of the calendar),
// then the calendar's first and last stages, which bring the date to the first stage and invite
// its race's teams (once: a second time would invite more).
void Session_CHeadlessGame::m_fn_vStartSeason()
{
    m_poManager->m_fn_vInitBeforeTeamSelected();
    m_poManager->m_fn_vSelectStartDate(1, 1, fnGetGameValue(m_poDatabase, GAM_config_gene_i_year));
    m_poManager->m_fn_vInit();
    m_poManager->m_fn_vUpdateFirstAndLastStage();
}

// The menus' order: the new game sets its start date, the team choice opens (the work before it)
// and gives the player his team, then the calendar starts (the start date again and the
// initialisation) and holds its first and last stages. The season's inscriptions so run with
// the game's start, before the first stage is prepared: prepared first, its race would take a
// field of its own and then the inscribed teams on top, without riders.
void Session_CHeadlessGame::m_fn_vStartCareer()
{
    const int iYear = fnGetGameValue(m_poDatabase, GAM_config_gene_i_year);
    m_poManager->m_fn_vSelectStartDate(1, 1, iYear);
    m_poManager->m_fn_vInitBeforeTeamSelected();
    m_fn_vGiveThePlayerHisTeam();
    // No menu makes the player's transfers: the market's rules renew, let go and sign his
    // riders as a computer team's, so that his team keeps its riders year after year.
    GM2_fnTransferSetPlayerRunByRules(m_bPlayerTransfersByRules);
    m_poManager->m_fn_vSelectStartDate(1, 1, iYear);
    m_poManager->m_fn_vInit();
    m_poManager->m_fn_vUpdateFirstAndLastStage();

    // A career's years end on the first day of the year after the last.
    SystemTime oEnd;
    oEnd.m_fn_vSetTimeUTC(m_poManager->m_fn_iGetCurrentDate());
    oEnd.m_fn_vAddDays(1 - oEnd.m_fn_iGetYDayReajuste());
    oEnd.m_fn_vAddYears(m_iYears);
    m_iEndDate = oEnd.m_fn_iGetTime();
    m_fn_vStartCareerYear();
}

bool Session_CHeadlessGame::m_fn_bStartRace()
{
    const std::string strProblem = Session_fnGetRaceGameProblem(m_poDatabase, m_iRace);
    if (!VZ_CHECK(strProblem.empty(), ("race game: " + strProblem).c_str()))
    {
        m_oSummary.m_strFault = strProblem;
        return false;
    }
    // The selection prepares the race's first stage before it initialises the game, which
    // gives the riders their leader types: the rosters made then would find nobody to fill
    // them. The teams are invited once the game is initialised, and the first and last
    // stages updated again prepare the race afresh, with its teams and their rosters.
    RegFire1(SelectRace(), m_iRace);
    RegFire3(InviteTeams(), m_iRace, 1, 0);
    m_poManager->m_fn_vUpdateFirstAndLastStage();
    // As in the menus, where the player then enters the team choice.
    m_poManager->m_fn_vInitBeforeTeamSelected();
    const std::string strStartProblem = Session_fnGetRaceStartProblem(m_poDatabase, m_iRace);
    if (!VZ_CHECK(strStartProblem.empty(), ("race game: " + strStartProblem).c_str()))
    {
        m_oSummary.m_strFault = strStartProblem;
        return false;
    }
    return true;
}

void Session_CHeadlessGame::m_fn_vGiveThePlayerHisTeam()
{
    DBS_CAccessor oUserTeam(m_poDatabase, GAM_user_fkIDteam);
    DBS_CAccessor oTeamUser(m_poDatabase, DYN_team_fkIDuser);
    if (!VZ_CHECK(oUserTeam.GetNumRows() > 0, "the game has no user: the career has no player's team"))
        return;
    const int iUser = DBS_CAccessor(m_poDatabase, GAM_user_ID).iGet(EROW_Index, 0);
    const int iTeam = oUserTeam.iGet(EROW_Index, 0);
    if (!VZ_CHECK(oTeamUser.IsKey(iTeam), Basic_fnFormat("the player's team %d is not a team", iTeam)))
        return;
    // As the team choice gives it: the team names its user, and he his team.
    oTeamUser.iSet(EROW_Key, iTeam, iUser);
    DBS_CAccessor(m_poDatabase, DYN_team_fkIDuser_duplicate).iSet(EROW_Key, iTeam, iUser);
    m_oSummary.m_iPlayerTeam = iTeam;
    m_oSummary.m_strPlayerTeam = DBS_CAccessor(m_poDatabase, DYN_team_gene_sz_name).szGet(EROW_Key, iTeam);
    Log_fnText(Basic_fnFormat("[headless game] the player (user %d) runs team %d", iUser, iTeam));
}

bool Session_CHeadlessGame::m_fn_bPlayerTeamRides(int _iRace) const
{
    const int iTeam = m_oSummary.m_iPlayerTeam;
    if (iTeam <= 0 || !DBS_CAccessor(m_poDatabase, DYN_team_fkIDrace).IsKey(iTeam))
        return false;
    if (DBS_CAccessor(m_poDatabase, DYN_team_fkIDrace).iGet(EROW_Key, iTeam) == _iRace)
        return true;
    // No row of the team in the race: no state (below 0).
    const int iState = RegFire2(GetInvitationState(), iTeam, _iRace);
    DBS_CAccessor oRides(m_poDatabase, STA_invitation_state_gene_b_dorace);
    return iState > 0 && oRides.IsKey(iState) && oRides.iGet(EROW_Key, iState) != 0;
}

void Session_CHeadlessGame::m_fn_vStartCareerYear()
{
    m_oYear = Session_SCareerYear();
    m_oYear.m_iYear = m_poManager->m_fn_iGetCurrentYear();
    m_iYearStartDate = m_poManager->m_fn_iGetCurrentDate();
    m_setiYearRiders = fnRiderKeys(m_poDatabase);
    m_setiYearPlayerRiders = fnTeamRiders(m_poDatabase, m_oSummary.m_iPlayerTeam);
    m_oYear.m_iPlayerFewestRiders = static_cast<int>(m_setiYearPlayerRiders.size());
    m_iYearRetired = fnCountRetiredRiders(m_poDatabase);
    DBS_CAccessor oDivision(m_poDatabase, DYN_team_fkIDdivision);
    m_aiYearDivisions.clear();
    for (int i = 0; i < oDivision.GetNumRows(); ++i)
        m_aiYearDivisions.push_back(oDivision.iGet(EROW_Index, i));
}

void Session_CHeadlessGame::m_fn_vFollowCareer()
{
    const int iPlayerTeam = m_oSummary.m_iPlayerTeam;
    m_oYear.m_iPlayerFewestRiders =
        std::min(m_oYear.m_iPlayerFewestRiders, static_cast<int>(fnTeamRiders(m_poDatabase, iPlayerTeam).size()));
    // The ranks are cleared at the inter-season: the last rank seen is the season's.
    DBS_CAccessor oRank(m_poDatabase, DYN_team_rank_i_UCI);
    if (oRank.IsKey(iPlayerTeam) && oRank.iGet(EROW_Key, iPlayerTeam) > 0)
    {
        m_oYear.m_iPlayerUciRank = oRank.iGet(EROW_Key, iPlayerTeam);
        m_oYear.m_iPlayerDivision = DBS_CAccessor(m_poDatabase, DYN_team_fkIDdivision).iGet(EROW_Key, iPlayerTeam);
    }
    if (m_poManager->m_fn_iGetCurrentYear() != m_oYear.m_iYear)
    {
        m_fn_vEndCareerYear();
        m_fn_vStartCareerYear();
    }
}

void Session_CHeadlessGame::m_fn_vEndCareerYear()
{
    Session_SCareerYear& roYear = m_oSummary.m_aoYears.emplace_back(m_oYear);
    DBS_CAccessor oKey(m_poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oTeam(m_poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oState(m_poDatabase, DYN_cyclist_fkIDcyclist_state);
    DBS_CAccessor oGrade(m_poDatabase, DYN_cyclist_fkIDseason_quality_last_year);
    DBS_CAccessor oGradeNow(m_poDatabase, DYN_cyclist_fkIDseason_quality);
    // After the year turn the season just ended is last year's; a year stopped before its end
    // shows the grades of the running season.
    const bool bTurned = m_poManager->m_fn_iGetCurrentYear() != roYear.m_iYear;
    std::set<int> setiNow;
    for (int i = 0; i < oKey.GetNumRows(); ++i)
    {
        const int iRider = oKey.iGet(EROW_Index, i);
        setiNow.insert(iRider);
        if (m_setiYearRiders.count(iRider) == 0)
            ++roYear.m_iArrivals;
        if (oState.iGet(EROW_Index, i) == g_iRetiredState)
            continue;
        const int iTeam = oTeam.iGet(EROW_Index, i);
        if (iTeam == DYN_team_YOUNG_FREE_RIDERS)
            ++roYear.m_iYoung;
        else if (iTeam == DYN_team_LOOSER_TEAM || iTeam == 0)
            ++roYear.m_iTeamless;
        else
            ++roYear.m_iInTeams;
        const int iGrade = (bTurned ? oGrade : oGradeNow).iGet(EROW_Index, i);
        if (iGrade >= 1 && iGrade <= 5)
            ++roYear.m_aiGrades[iGrade];
    }
    for (int iRider : m_setiYearRiders)
        roYear.m_iDepartures += setiNow.count(iRider) == 0 ? 1 : 0;
    roYear.m_iRetirements = fnCountRetiredRiders(m_poDatabase) - m_iYearRetired;

    DBS_CAccessor oTeamKey(m_poDatabase, DYN_team_IDteam);
    DBS_CAccessor oDivision(m_poDatabase, DYN_team_fkIDdivision);
    DBS_CAccessor oBudget(m_poDatabase, DYN_team_finan_f_budget);
    std::vector<float> afBudgets;
    for (int i = 0; i < oTeamKey.GetNumRows(); ++i)
    {
        if (!fnIsClubTeam(m_poDatabase, oTeamKey.iGet(EROW_Index, i)))
            continue;
        afBudgets.push_back(oBudget.fGet(EROW_Index, i));
        if (i < static_cast<int>(m_aiYearDivisions.size()) && m_aiYearDivisions[static_cast<std::size_t>(i)] != oDivision.iGet(EROW_Index, i))
            ++roYear.m_iDivisionMoves;
    }
    if (!afBudgets.empty())
    {
        std::sort(afBudgets.begin(), afBudgets.end());
        roYear.m_fBudgetMin = afBudgets.front();
        roYear.m_fBudgetMedian = afBudgets[afBudgets.size() / 2];
        roYear.m_fBudgetMax = afBudgets.back();
    }

    const int iPlayerTeam = m_oSummary.m_iPlayerTeam;
    const std::set<int> setiPlayer = fnTeamRiders(m_poDatabase, iPlayerTeam);
    roYear.m_iPlayerRiders = static_cast<int>(setiPlayer.size());
    for (int iRider : setiPlayer)
        roYear.m_iPlayerIn += m_setiYearPlayerRiders.count(iRider) == 0 ? 1 : 0;
    for (int iRider : m_setiYearPlayerRiders)
        roYear.m_iPlayerOut += setiPlayer.count(iRider) == 0 ? 1 : 0;
    if (oBudget.IsKey(iPlayerTeam))
        roYear.m_fPlayerBudget = oBudget.fGet(EROW_Key, iPlayerTeam);
}

bool Session_CHeadlessGame::m_fn_bStep()
{
    if (m_bOver)
        return false;
    VZ_ASSERT(!m_poManager->m_fn_bGetLock(), "!poGame->m_poGameManager->m_fn_bGetLock()");
    if (m_poManager->m_fn_bIsStageDay())
        m_fn_vRaceStage();
    else
        m_poManager->m_fn_vDayTurn();

    const int iDate = m_poManager->m_fn_iGetCurrentDate();
    m_oSummary.m_iDays = static_cast<int>((static_cast<std::int64_t>(iDate) - m_iStartDate) / g_iSecondsPerDay);
    // A stage day holds the date while its stages are raced; more steps in a row than the
    // calendar has stages and the game no longer moves.
    m_iStillSteps = iDate == m_iLastDate ? m_iStillSteps + 1 : 0;
    m_iLastDate = iDate;
    const int iNumStages = DBS_CAccessor(m_poDatabase, STA_stage_ID).GetNumRows();
    if (!VZ_CHECK(m_iStillSteps <= iNumStages, "the game date no longer moves: the game stops here"))
        return m_fn_bStop("the game date no longer moves");
    if (m_eGame == Session_eGame_Race && m_oSummary.m_aoRaces.empty() && m_oSummary.m_iDays > g_iRaceGameMaxDays)
    {
        const std::string strFault = Basic_fnFormat("race %d was not reached in %d days: the calendar does not hold its dates",
                                                    m_iRace, m_oSummary.m_iDays);
        VZ_REPORT("bRaceReached", ("race game: " + strFault).c_str());
        return m_fn_bStop(strFault);
    }

    if (m_eGame == Session_eGame_Career)
        m_fn_vFollowCareer();
    if (fnGetGameValue(m_poDatabase, GAM_config_gene_i_finished) == 1 || m_fn_bIsLastDayReached())
        m_fn_vFinish();
    return !m_bOver;
}

void Session_CHeadlessGame::m_fn_vRaceStage()
{
    const int iStage = m_poManager->m_fn_iGetCurrentStageID();
    const int iRace = m_poManager->m_fn_iGetCurrentRaceID();
    // The player's race is prepared as its screen shows it, with the stage's favourites; he
    // leaves the rules' roster and roles as they are and simulates it.
    if (m_eGame == Session_eGame_Career && m_fn_bPlayerTeamRides(iRace))
        RegFire1(SetFavorisForStage(), iStage);
    m_oStageRunner.m_fn_vOpenStage(*m_poManager);
    if (DBS_CAccessor(m_poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, iRace) == iStage)
        m_fn_vCountRaceStart(iRace);
    m_oStageRunner.m_fn_vRunStage(*m_poManager);
    ++m_oSummary.m_iStages;
    m_oSummary.m_iLiveStages = m_oStageRunner.m_fn_iGetLiveStages();
    m_oSummary.m_iLiveStarters = m_oStageRunner.m_fn_iGetLiveStarters();
    m_oSummary.m_iLiveUnaccounted = m_oStageRunner.m_fn_iGetLiveUnaccounted();
    if (!VZ_CHECK(fnStageHasFinisher(m_poDatabase, iStage), Basic_fnFormat("stage %d of race %d ended with no finisher", iStage, iRace)))
        ++m_oSummary.m_iStagesWithoutFinisher;
    const Session_SStanding oWinner = fnFirstOf(m_poDatabase, true, iStage, g_iKindTime);
    m_mapaoStageWinners[iRace].push_back(oWinner);
    if (m_eGame == Session_eGame_Career && oWinner.m_iKey != 0 &&
        DBS_CAccessor(m_poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, oWinner.m_iKey) == m_oSummary.m_iPlayerTeam)
        ++m_oYear.m_iPlayerWins;
    if (DBS_CAccessor(m_poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace) == iStage)
        m_fn_vEndRace(iRace, iStage);
}

void Session_CHeadlessGame::m_fn_vEndRace(int _iRace, int _iLastStage)
{
    Session_SRaceOutcome& roOutcome = m_oSummary.m_aoRaces.emplace_back();
    roOutcome.m_iRace = _iRace;
    roOutcome.m_strName = DBS_CAccessor(m_poDatabase, STA_race_gene_sz_name).szGet(EROW_Key, _iRace);
    roOutcome.m_iYear = m_poManager->m_fn_iGetCurrentYear();
    roOutcome.m_iStages = DBS_CAccessor(m_poDatabase, STA_race_gene_i_num_stages).iGet(EROW_Key, _iRace);
    roOutcome.m_aoStageWinners = std::move(m_mapaoStageWinners[_iRace]);
    m_mapaoStageWinners.erase(_iRace);
    roOutcome.m_oStageWinner = roOutcome.m_aoStageWinners.empty() ? Session_SStanding() : roOutcome.m_aoStageWinners.back();
    roOutcome.m_oLeader = fnFirstOf(m_poDatabase, false, _iRace, g_iKindTime);
    roOutcome.m_oPoints = fnFirstOf(m_poDatabase, false, _iRace, g_iKindPoints);
    roOutcome.m_oMountain = fnFirstOf(m_poDatabase, false, _iRace, g_iKindMountain);
    if (!m_bExportResults)
        return;
    // Only a file written counts; one that was not is reported with its path and reason.
    if (GM2_fnExportLastResults(_iLastStage))
        ++m_oSummary.m_iExports;
    else
        ++m_oSummary.m_iExportFailures;
}

void Session_CHeadlessGame::m_fn_vCountRaceStart(int _iRace)
{
    ++m_oSummary.m_iRaces;
    DBS_CAccessor oRoster(m_poDatabase, DYN_team_race_gene_li_roster);
    for (int iRow : fnRidingTeamRows(m_poDatabase, _iRace))
    {
        ++m_oSummary.m_iInvitations;
        if (oRoster.GetListSize(EROW_Index, iRow) > 0)
            ++m_oSummary.m_iRosters;
    }
}

bool Session_CHeadlessGame::m_fn_bStop(const std::string& _strFault)
{
    m_bOver = true;
    m_oSummary.m_strFault = _strFault;
    return false;
}

bool Session_CHeadlessGame::m_fn_bIsLastDayReached() const
{
    return m_iEndDate != 0 && m_poManager->m_fn_iGetCurrentDate() >= m_iEndDate;
}

void Session_CHeadlessGame::m_fn_vFinish()
{
    m_bOver = true;
    m_oSummary.m_bFinished = true;
    m_oSummary.m_bDayLimit = m_iMaxDays >= 0 && m_fn_bIsLastDayReached();
    m_oSummary.m_iRetirements = fnCountRetiredRiders(m_poDatabase) - m_iStartRetired;
    // A career stopped within a year: that year as far as it went.
    if (m_eGame == Session_eGame_Career && m_poManager->m_fn_iGetCurrentDate() > m_iYearStartDate)
        m_fn_vEndCareerYear();
    m_fn_vTakeUciRanking();
    m_oSummary.m_iSignings = 0;
    for (int iContract : fnContractKeys(m_poDatabase))
        m_oSummary.m_iSignings += m_setiStartContracts.count(iContract) == 0 ? 1 : 0;
    Log_fnText(Basic_fnFormat("[headless game] over after %d days and %d stages", m_oSummary.m_iDays, m_oSummary.m_iStages));
}

void Session_CHeadlessGame::m_fn_vTakeUciRanking()
{
    DBS_CAccessor oState(m_poDatabase, DYN_cyclist_fkIDcyclist_state);
    m_oSummary.m_aoUciRiders.clear();
    for (const auto& [iRider, fScore] : fnBestScores<float>(m_poDatabase, DYN_cyclist_score_f_UCI, g_uiUciRiders, [&](int _iRider) {
             return oState.iGet(EROW_Key, _iRider) != g_iRetiredState;
         }))
        m_oSummary.m_aoUciRiders.push_back({iRider, fnRiderName(m_poDatabase, iRider), static_cast<int>(fScore)});
    m_oSummary.m_aoUciTeams.clear();
    for (const auto& [iTeam, iScore] :
         fnBestScores<int>(m_poDatabase, DYN_team_score_i_UCI, g_uiUciTeams, [](int) { return true; }))
        m_oSummary.m_aoUciTeams.push_back({iTeam, DBS_CAccessor(m_poDatabase, DYN_team_gene_sz_name).szGet(EROW_Key, iTeam), iScore});
}
