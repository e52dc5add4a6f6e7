// The "Medias" process: the victory and podium news of a stage.
#include "manager/results/media/MediasClassification.h"
#include "manager/results/media/GameProcess_Medias.h"

#include "core/basic/Assert.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ClassificationOwnerIndex.h"
#include "rules/ServiceSupport.h"
#include "manager/results/media/PlayerTeam.h"
#include "manager/results/results/GameProcess_Classification.h"

namespace {

// Turns the time classification of a finished stage, and of its race, into news about riders of
// the first user's team. Victory and podium news pass the same gate on stage type and race, then
// try the stage classification first. The race classification is tried when the stage gave no news
// and is the last of its race, so one call makes at most one news. Riders are found by a rank
// lookup that answers -1 for no match, which callers must test before using the id as a key.
constexpr int g_iVictoryText = 1070;
constexpr int g_iPodiumText = 1069;
constexpr int g_iSecondsPerWeek = 604800;
// The race the press leaves alone.
constexpr int g_iRaceWithoutNews = 175;
constexpr int g_iStageTypeRoad = 1;

// Whether the stage makes victory and podium news: road stages only (no time trials, and no
// stage of a type the classification does not compute, which has no winner), not race 175.
bool fnIsNewsworthy(DBS_CDatabaseData* _poDatabase, int _iStage, int _iRace)
{
    const int iType = DBS_CAccessor(_poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, _iStage);
    return iType == g_iStageTypeRoad && _iRace != g_iRaceWithoutNews;
}

int fnTeamOf(DBS_CDatabaseData* _poDatabase, int _iCyclist)
{
    return DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist);
}

// Reports an empty first place but still returns the negative id, so the caller has to test the
// result itself.
int fnWinnerOrReport(DBS_CDatabaseData* _poDatabase, int _iOwner, bool _bRace)
{
    const int iWinner = GM2_fnGetTimeClassifiedRider(_poDatabase, _iOwner, _bRace, 1);
    if (iWinner < 0)
        VZ_REPORT("iNumRows", "Le 1er du classement n'a pas \xe9t\xe9 trouv\xe9.");
    return iWinner;
}

} // namespace

// The flag picks the race or the stage table, and all four columns must come from the same one
// because the keys are shared between them. A row must match owner, rank and the time kind
// together; if several do, the first in index order is returned.
int GM2_fnGetTimeClassifiedRider(DBS_CDatabaseData* _poDatabase, int _iOwner, bool _bRace, int _iRank)
{
    const int iOwnerColumn = _bRace ? DYN_classification_race_vab5_fkIDrace : DYN_classification_stage_vab5_fkIDstage;
    const int iRankColumn = _bRace ? DYN_classification_race_vab5_gene_i_rank : DYN_classification_stage_vab5_gene_i_rank;
    const int iKindColumn =
        _bRace ? DYN_classification_race_vab5_fkIDclassification : DYN_classification_stage_vab5_fkIDclassification;
    const int iCyclistColumn = _bRace ? DYN_classification_race_vab5_fkIDcyclist : DYN_classification_stage_vab5_fkIDcyclist;
    DBS_CAccessor oOwner(_poDatabase, iOwnerColumn);
    DBS_CAccessor oRank(_poDatabase, iRankColumn);
    DBS_CAccessor oKind(_poDatabase, iKindColumn);
    // The owner's rows only, through the tables' owner index.
    for (int iKey : GM2_CClassificationOwnerIndex::s_fn_raiGetKeys(_poDatabase, _bRace, _iOwner))
        if (oOwner.iGet(EROW_Key, iKey) == _iOwner && oRank.iGet(EROW_Key, iKey) == _iRank &&
            oKind.iGet(EROW_Key, iKey) == GM2_eClassif_Time)
            return DBS_CAccessor(_poDatabase, iCyclistColumn).iGet(EROW_Key, iKey);
    return -1;
}

void GM2_CGameProcess_Medias::m_fn_vVictoryNews(int _iStage)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    if (!fnIsNewsworthy(poDatabase, _iStage, iRace))
        return;
    const int iTeam = GM2_fnGetPlayerTeamOfFirstUser(poDatabase);
    bool bStageNews = false;
    const int iWinner = fnWinnerOrReport(poDatabase, _iStage, false);
    if (iWinner >= 0 && fnTeamOf(poDatabase, iWinner) == iTeam)
    {
        // A week at least between two victory news of a rider.
        DBS_CAccessor oLastNews(poDatabase, DYN_cyclist_gene_i_last_victory_news_date);
        const int iToday = RegFire0(fn_poEvent_GetCurrentDate());
        // The comparison is strict: with a last news at 1000000, today must be above 1604800, and
        // exactly one week later is still refused.
        if (oLastNews.iGet(EROW_Key, iWinner) + g_iSecondsPerWeek < iToday)
        {
            oLastNews.iSet(EROW_Key, iWinner, iToday);
            m_fn_iCreateMediaNews(iWinner, _iStage, 0, g_iVictoryText);
            bStageNews = true;
        }
    }
    // On the last stage, a stage win held back by the one-week rule still lets the race win be
    // looked at. The race win neither reads nor updates the rider's last news date.
    if (bStageNews || DBS_CAccessor(poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace) != _iStage)
        return;
    const int iRaceWinner = fnWinnerOrReport(poDatabase, iRace, true);
    if (iRaceWinner >= 0 && fnTeamOf(poDatabase, iRaceWinner) == iTeam)
        m_fn_iCreateMediaNews(iRaceWinner, _iStage, 0, g_iVictoryText);
}

void GM2_CGameProcess_Medias::m_fn_vPodiumNews(int _iStage)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    if (!fnIsNewsworthy(poDatabase, _iStage, iRace))
        return;
    // The short circuit matters: the first test creates the news itself when it succeeds, so the
    // race is tested only after the stage gave nothing.
    if (!m_fn_bPodiumTest(_iStage, false) && DBS_CAccessor(poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace) == _iStage)
        m_fn_bPodiumTest(_iStage, true);
}

bool GM2_CGameProcess_Medias::m_fn_bPodiumTest(int _iStage, bool _bRaceClassification)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iOwner = _bRaceClassification ? DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage) : _iStage;
    const int iTeam = GM2_fnGetPlayerTeamOfFirstUser(poDatabase);
    // The sign test comes first so that the -1 of an empty rank is not used as a cyclist key.
    auto fnIsCandidate = [&](int _iCyclist) { return _iCyclist > 0 && fnTeamOf(poDatabase, _iCyclist) == iTeam; };
    // Second place has priority. Third is looked up only if the second is not of the team, so a
    // second-placed team rider who fails the value test below ends the search.
    int iCandidate = GM2_fnGetTimeClassifiedRider(poDatabase, iOwner, _bRaceClassification, 2);
    if (!fnIsCandidate(iCandidate))
        iCandidate = GM2_fnGetTimeClassifiedRider(poDatabase, iOwner, _bRaceClassification, 3);
    if (!fnIsCandidate(iCandidate))
        return false;
    const int iWinner = GM2_fnGetTimeClassifiedRider(poDatabase, iOwner, _bRaceClassification, 1);
    if (iWinner <= 0)
        return false;
    DBS_CAccessor oValue(poDatabase, DYN_cyclist_gene_f_total_carac);
    // The podium counts as news when the candidate is rated strictly above a winner from another
    // team: 72 behind a winner of 70 passes, 70 behind 70 does not.
    if (!(oValue.fGet(EROW_Key, iWinner) < oValue.fGet(EROW_Key, iCandidate)) || fnTeamOf(poDatabase, iWinner) == iTeam)
        return false;
    // The news carries the stage id even when the place was taken in the race classification.
    m_fn_iCreateMediaNews(iCandidate, _iStage, 0, g_iPodiumText);
    return true;
}
