// The leaders' jerseys of the race: who wears the general classifications' jerseys (time,
// points, mountain, young) and the two season rankings' (pro tour, continental), decided once
// before the race is shown.
#include "raceclient/race/RaceAbstract.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "raceclient/race/ClientData.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

enum
{
    CLASSIFICATION_TIME = 1,
    CLASSIFICATION_MOUNTAIN = 2,
    CLASSIFICATION_POINTS = 3,
    CLASSIFICATION_YOUNG = 4,
};
constexpr int g_iStateCurrent = 1;
constexpr int g_iDivisionContinental = 11;
constexpr int g_iGameModeCareer = 1;
constexpr int g_iGameModeSeason = 4;

// The riders of a classification of a race (current rows of a positive value), by rank.
std::vector<int> fnGetClassification(DBS_CDatabaseData* _poDatabase, int _iRace, int _iClassification)
{
    std::vector<std::pair<int, int>> vecRanked;
    if (!IRC2_fnHasColumn(_poDatabase, DYN_classification_race_vab5_fkIDclassification_state))
        return {};
    DBS_CAccessor oRace(_poDatabase, DYN_classification_race_vab5_fkIDrace);
    DBS_CAccessor oKind(_poDatabase, DYN_classification_race_vab5_fkIDclassification);
    DBS_CAccessor oState(_poDatabase, DYN_classification_race_vab5_fkIDclassification_state);
    DBS_CAccessor oValue(_poDatabase, DYN_classification_race_vab5_gene_i_value);
    DBS_CAccessor oRank(_poDatabase, DYN_classification_race_vab5_gene_i_rank);
    DBS_CAccessor oCyclist(_poDatabase, DYN_classification_race_vab5_fkIDcyclist);
    for (int i = 0, n = oRace.GetNumRows(); i < n; ++i)
        if (oRace.iGet(EROW_Index, i) == _iRace && oKind.iGet(EROW_Index, i) == _iClassification &&
            oState.iGet(EROW_Index, i) == g_iStateCurrent && oValue.iGet(EROW_Index, i) > 0)
            vecRanked.emplace_back(oRank.iGet(EROW_Index, i), oCyclist.iGet(EROW_Index, i));
    std::stable_sort(vecRanked.begin(), vecRanked.end(),
                     [](const auto& _roA, const auto& _roB) { return _roA.first < _roB.first; });
    std::vector<int> vecRiders;
    for (const auto& roEntry : vecRanked)
        vecRiders.push_back(roEntry.second);
    return vecRiders;
}

// The first of the first rows who holds none of the jerseys given; when every row looked at is
// taken, the last of them; 0 for an empty classification.
int fnChooseHolder(const std::vector<int>& _roRiders, int _iNumRows, std::initializer_list<int> _lstTaken)
{
    const int iLook = std::min<int>(_iNumRows, static_cast<int>(_roRiders.size()));
    for (int i = 0; i < iLook; ++i)
        if (std::find(_lstTaken.begin(), _lstTaken.end(), _roRiders[static_cast<std::size_t>(i)]) == _lstTaken.end())
            return _roRiders[static_cast<std::size_t>(i)];
    return iLook > 0 ? _roRiders[static_cast<std::size_t>(iLook - 1)] : 0;
}

// The season ranking leaders: riders ranked 1 in their division with a positive score.
std::vector<int> fnGetRankingLeaders(DBS_CDatabaseData* _poDatabase)
{
    std::vector<int> vecLeaders;
    if (!IRC2_fnHasColumn(_poDatabase, DYN_cyclist_rank_i_UCI) || !IRC2_fnHasColumn(_poDatabase, DYN_cyclist_score_f_UCI))
        return vecLeaders;
    DBS_CAccessor oID(_poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oRank(_poDatabase, DYN_cyclist_rank_i_UCI);
    DBS_CAccessor oScore(_poDatabase, DYN_cyclist_score_f_UCI);
    for (int i = 0, n = oID.GetNumRows(); i < n; ++i)
        if (oRank.iGet(EROW_Index, i) == 1 && oScore.fGet(EROW_Index, i) > 0.0f)
            vecLeaders.push_back(oID.iGet(EROW_Index, i));
    return vecLeaders;
}

// The log texts of each jersey: with a holder, without one.
struct SJerseyLog
{
    const char* m_szHolder;
    const char* m_szNone;
};
const SJerseyLog g_aoJerseyLogs[IRC2_CRace_Abstract::s_iNumJerseys] = {
    {"%s doit porter le maillot g\xe9n\xe9ral au temps", "pas de maillot g\xe9n\xe9ral au temps"},
    {"%s doit porter le maillot g\xe9n\xe9ral au points", "pas de maillot g\xe9n\xe9ral au points"},
    {"%s doit porter le maillot g\xe9n\xe9ral de la montagne", "pas de maillot g\xe9n\xe9ral de la montagne"},
    {"%s doit porter le maillot g\xe9n\xe9ral des jeunes", "pas de maillot g\xe9n\xe9ral  des jeunes"},
    {"%s doit porter le maillot de leader au pro tour ", "pas de maillot de leader au pro tour"},
    {"%s doit porter le maillot de leader continental", "pas de maillot de leader continental"},
};

} // namespace

void IRC2_CRace_Abstract::m_fn_vInitJerseyHolders(DBS_CDatabaseData* _poDatabase)
{
    std::fill(std::begin(m_aiJerseyHolders), std::end(m_aiJerseyHolders), 0);
    if (!_poDatabase)
        return;
    // 1. The riders of each division ranked by their season score (a world without the season's
    // ranking, as the tutorial's, has no ranking leaders to find).
    if (IRC2_fnHasColumn(_poDatabase, DYN_cyclist_rank_i_UCI) && IRC2_fnHasColumn(_poDatabase, DYN_cyclist_score_f_UCI))
        RegFire2(fn_poEvent_ComputeCyclistRanksByDivision(), "score_f_UCI", "rank_i_UCI");
    // 2. The general classifications, each jersey to the first rider who wears no earlier one.
    const int iRace = IRC2_fnGetIntByKey(_poDatabase, STA_stage_fkIDrace, m_iStageID);
    const int iRaceKind = IRC2_fnGetIntByKey(_poDatabase, STA_race_fkIDnewUCI_class, iRace);
    const int iTime = fnChooseHolder(fnGetClassification(_poDatabase, iRace, CLASSIFICATION_TIME), 1, {});
    const int iPoints = fnChooseHolder(fnGetClassification(_poDatabase, iRace, CLASSIFICATION_POINTS), 2, {iTime});
    const int iMountain = fnChooseHolder(fnGetClassification(_poDatabase, iRace, CLASSIFICATION_MOUNTAIN), 3, {iTime, iPoints});
    const int iYoung =
        fnChooseHolder(fnGetClassification(_poDatabase, iRace, CLASSIFICATION_YOUNG), 4, {iTime, iPoints, iMountain});

    // 3. The season ranking leaders: the one of a continental team wears the continental jersey.
    const int iGameMode = RegFire0(fn_poEvent_GetGameMode());
    const std::vector<int> vecLeaders = fnGetRankingLeaders(_poDatabase);
    VZ_ASSERT(vecLeaders.size() <= 2,
              Basic_fnFormat("Invalid number of leader for UCI classifications (%d leader(s))", static_cast<int>(vecLeaders.size())));
    int iProTour = 0;
    int iContinental = 0;
    if (vecLeaders.size() >= 2)
    {
        const int iFirstTeam = IRC2_fnGetIntByKey(_poDatabase, DYN_cyclist_fkIDteam, vecLeaders[0]);
        const bool bFirstContinental = IRC2_fnGetIntByKey(_poDatabase, DYN_team_fkIDdivision, iFirstTeam) == g_iDivisionContinental;
        iContinental = bFirstContinental ? vecLeaders[0] : vecLeaders[1];
        iProTour = bFirstContinental ? vecLeaders[1] : vecLeaders[0];
    }
    else if (vecLeaders.size() == 1 && iGameMode == g_iGameModeSeason)
        iProTour = vecLeaders[0];
    // 4. Each ranking's jersey is worn only in its races and game modes.
    if (iRaceKind < 20 || iRaceKind > 24 || (iGameMode != g_iGameModeCareer && iGameMode != g_iGameModeSeason))
        iProTour = 0;
    if (iRaceKind < 25 || iRaceKind > 30 || iGameMode != g_iGameModeCareer)
        iContinental = 0;

    const int aiHolders[s_iNumJerseys] = {iTime, iPoints, iMountain, iYoung, iProTour, iContinental};
    for (int i = 0; i < s_iNumJerseys; ++i)
    {
        m_aiJerseyHolders[i] = aiHolders[i];
        // 5. One log line per jersey.
        if (aiHolders[i] != 0)
        {
            const std::string strName = IRC2_fnGetStringByKey(_poDatabase, DYN_cyclist_gene_sz_lastname, aiHolders[i]);
            Log_fnWriteLine(g_aoJerseyLogs[i].m_szHolder, strName.c_str());
        }
        else
            Log_fnWriteLine("%s", g_aoJerseyLogs[i].m_szNone);
    }
}
