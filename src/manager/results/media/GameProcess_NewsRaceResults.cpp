// The "News Race Results" process: the first riders (or teams) of a classified stage and of its
// race, in a news of the career's feed.
#include "manager/results/media/GameProcess_NewsRaceResults.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/results/results/ClassificationRows.h"
#include "manager/results/media/JournalRows.h"

#include <vector>

namespace {

constexpr int s_iSecondDivision = 11;
constexpr int s_iStageTypeTeamTimeTrial = 3;
constexpr int s_iKindTime = 1;
constexpr int s_iKindTeam = 5;
constexpr int s_iStagePlaces = 3;
constexpr int s_iRacePlacesOfStageRace = 3;
constexpr int s_iRacePlacesOfTeamTimeTrial = 5;
constexpr int s_iRacePlacesOfOneDayRace = 10;

constexpr int s_iNewsKind = 8;
constexpr int s_iNewsObject = 881;
constexpr int s_iNewsSenderKind = 6;
constexpr int s_iNewsResultsMark = 5;
// The texts: a one-day race (team time trial or not), the end of a stage race (its last stage
// won by the race's winner or not), a stage before the last (team time trial or not).
constexpr int s_iTextOneDayTeamTimeTrial = 880;
constexpr int s_iTextOneDay = 882;
constexpr int s_iTextLastStageWinnerWins = 879;
constexpr int s_iTextLastStage = 878;
constexpr int s_iTextStageTeamTimeTrial = 885;
constexpr int s_iTextStage = 877;

// Whether the team rides the race: its first team-race row for the race says so.
bool fnRidesRace(DBS_CDatabase* _poDatabase, int _iTeam, int _iRace)
{
    DBS_CAccessor oTeam(_poDatabase, DYN_team_race_fkIDteam);
    DBS_CAccessor oRace(_poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oState(_poDatabase, DYN_team_race_fkIDinvitation_state);
    const int iNumRows = oTeam.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        if (oTeam.iGet(EROW_Index, i) == _iTeam && oRace.iGet(EROW_Index, i) == _iRace)
        {
            const int iState = oState.iGet(EROW_Index, i);
            return iState > 0 && DBS_CAccessor(_poDatabase, STA_invitation_state_gene_b_dorace).iGet(EROW_Key, iState) != 0;
        }
    return false;
}

// The rows ranked 1 to _iPlaces, in rank order.
std::vector<GM2_SClassificationRow> fnPlaces(DBS_CDatabase* _poDatabase, bool _bStage, int _iOwner, int _iKind,
                                             int _iPlaces)
{
    std::vector<GM2_SClassificationRow> aoPlaces;
    for (const GM2_SClassificationRow& roRow : GM2_fnSelectClassificationRows(_poDatabase, _bStage, _iOwner, _iKind))
        if (roRow.m_iRank >= 1 && roRow.m_iRank <= _iPlaces)
            aoPlaces.push_back(roRow);
    return aoPlaces;
}

// A place in the news: the rider and his team, or the team of a team row.
void fnAddPlace(DBS_CDatabase* _poDatabase, int _iNews, const GM2_SClassificationRow& _roRow, bool _bRider)
{
    if (_bRider)
    {
        RegFire2(AddNewsCyclist(), _iNews, _roRow.m_iCyclist);
        RegFire2(AddNewsTeam(), _iNews, DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _roRow.m_iCyclist));
    }
    else
        RegFire2(AddNewsTeam(), _iNews, _roRow.m_iTeam);
}

} // namespace

GM2_CGameProcess_NewsRaceResults::GM2_CGameProcess_NewsRaceResults()
{
    m_fn_vSetName("News Race Results");
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
}

void GM2_CGameProcess_NewsRaceResults::m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList*, int,
                                                               const GM2_CBonusSprint*)
{
    if (RegFire0(fn_poEvent_GetGameMode()) != GM2_eGameMode_Career)
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the results news") ||
        !VZ_CHECK(_iStage > 0, "no stage for the results news"))
        return;
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    if (!VZ_CHECK(iRace > 0, "a stage without race for the results news"))
        return;
    const bool bMulti = DBS_CAccessor(poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, iRace) !=
                        DBS_CAccessor(poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace);
    const bool bLast = DBS_CAccessor(poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace) == _iStage;
    const bool bTeamTimeTrial =
        DBS_CAccessor(poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, _iStage) == s_iStageTypeTeamTimeTrial;
    const int iPlayerTeam = GM2_fnJournalPlayerTeam(poDatabase);
    const int iDivision = iPlayerTeam > 0 ? DBS_CAccessor(poDatabase, DYN_team_fkIDdivision).iGet(EROW_Key, iPlayerTeam) : 0;
    const int iClass = DBS_CAccessor(poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, iRace);
    const bool bClassFlag = iClass > 0 && DBS_CAccessor(poDatabase, STA_UCI_class_gene_i_pro_tour).iGet(EROW_Key, iClass) != 0;

    // A first-division player hears of the races his team is not in; a second-division player of
    // those too, and of every stage of the races whose class carries the flag.
    const bool bRaceEnds = !bMulti || bLast;
    if (iDivision != s_iSecondDivision)
    {
        if (bClassFlag || fnRidesRace(poDatabase, iPlayerTeam, iRace) || !bRaceEnds)
            return;
    }
    else if (!bClassFlag && !bRaceEnds)
        return;

    const int iStagePlaces = bMulti ? s_iStagePlaces : 0;
    const int iRacePlaces = bMulti ? s_iRacePlacesOfStageRace
                                   : bTeamTimeTrial ? s_iRacePlacesOfTeamTimeTrial : s_iRacePlacesOfOneDayRace;
    const std::vector<GM2_SClassificationRow> aoStagePlaces =
        iStagePlaces > 0 ? fnPlaces(poDatabase, true, _iStage, bTeamTimeTrial ? s_iKindTeam : s_iKindTime, iStagePlaces)
                         : std::vector<GM2_SClassificationRow>();
    if (static_cast<int>(aoStagePlaces.size()) < iStagePlaces)
    {
        VZ_REPORT("falsex", "Pas assez de personnes ont fini l'\xe9tape...");
        return;
    }
    const std::vector<GM2_SClassificationRow> aoRacePlaces =
        fnPlaces(poDatabase, false, iRace, bTeamTimeTrial && !bMulti ? s_iKindTeam : s_iKindTime, iRacePlaces);
    if (static_cast<int>(aoRacePlaces.size()) < iRacePlaces)
    {
        VZ_REPORT("falsex", "Moins de 3 personnes ont fini le tour... (assert pas important apres un teleport)");
        return;
    }

    int iText = bTeamTimeTrial ? s_iTextStageTeamTimeTrial : s_iTextStage;
    if (!bMulti)
        iText = bTeamTimeTrial ? s_iTextOneDayTeamTimeTrial : s_iTextOneDay;
    else if (bLast)
        iText = aoStagePlaces.front().m_iCyclist == aoRacePlaces.front().m_iCyclist ? s_iTextLastStageWinnerWins
                                                                                     : s_iTextLastStage;

    const int iRowNews = RegFire4(CreateNews(), s_iNewsKind, iText, s_iNewsObject, 1);
    VZ_ASSERT(iRowNews!=0, "La news n'a pas \xe9t\xe9 cr\xe9\xe9""e !");
    RegFire3(SetNewsSender(), iRowNews, s_iNewsSenderKind, 1);
    RegFire2(SetNewsRace(), iRowNews, iRace);
    RegFire2(SetNewsField14(), iRowNews, _iStage);
    RegFire2(SetNewsField37(), iRowNews, s_iNewsResultsMark);
    for (const GM2_SClassificationRow& roRow : aoStagePlaces)
        fnAddPlace(poDatabase, iRowNews, roRow, !bTeamTimeTrial);
    for (const GM2_SClassificationRow& roRow : aoRacePlaces)
        fnAddPlace(poDatabase, iRowNews, roRow, !bTeamTimeTrial || bMulti);
}
