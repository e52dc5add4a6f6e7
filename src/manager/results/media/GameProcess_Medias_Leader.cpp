// The "Medias" process: the news of the player's only favourite at the start of a big race.
#include "manager/results/media/GameProcess_Medias.h"

#include "core/basic/Assert.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/results/media/PlayerTeam.h"

#include <cfloat>

namespace {

constexpr int g_iLeaderText = 1072;

// The big races' weightings of the characteristics in a favourite's score.
struct SLeaderWeight
{
    // 0 marks an unused entry, which m_fn_fLeaderScore skips.
    int m_iColumn;
    float m_fWeight;
};
// The arrays have a fixed size and shorter lists are filled with zeros by the initialisation, so 0
// can serve neither as a race nor as a column in a rule.
struct SLeaderRule
{
    int m_aiRaces[5];
    SLeaderWeight m_aoWeights[4];
};
// The weights of each rule add up to 1, which keeps the weighted sum on the scale of the
// characteristics themselves, as the fixed 50 to 80 bounds in the score expect. Each race appears
// in one rule only, so the order of the rules is free.
const SLeaderRule g_aoLeaderRules[] = {
    {{5, 19, 74, 91, 168},
     {{DYN_cyclist_charac_f_mountain, 0.5f}, {DYN_cyclist_charac_f_recuperation, 0.2f},
      {DYN_cyclist_charac_f_timetrial, 0.2f}, {DYN_cyclist_charac_f_hill, 0.1f}}},
    {{12, 133, 359},
     {{DYN_cyclist_charac_f_hill, 0.6f}, {DYN_cyclist_charac_f_mountain, 0.2f},
      {DYN_cyclist_charac_f_recuperation, 0.1f}, {DYN_cyclist_charac_f_timetrial, 0.1f}}},
    {{18, 25, 135},
     {{DYN_cyclist_charac_f_mountain, 0.5f}, {DYN_cyclist_charac_f_recuperation, 0.3f},
      {DYN_cyclist_charac_f_timetrial, 0.2f}}},
    {{93},
     {{DYN_cyclist_charac_f_plain, 0.4f}, {DYN_cyclist_charac_f_hill, 0.3f}, {DYN_cyclist_charac_f_timetrial, 0.2f},
      {DYN_cyclist_charac_f_cobble, 0.1f}}},
    {{139},
     {{DYN_cyclist_charac_f_hill, 0.4f}, {DYN_cyclist_charac_f_plain, 0.3f}, {DYN_cyclist_charac_f_sprint, 0.2f},
      {DYN_cyclist_charac_f_recuperation, 0.1f}}},
};

// Serves both to pick the weights and to tell whether a race counts as big: null means it has no
// rule. The pointer is into the constant table.
const SLeaderRule* fnFindRule(int _iRace)
{
    for (const SLeaderRule& roRule : g_aoLeaderRules)
        for (int iRace : roRule.m_aiRaces)
            if (iRace != 0 && iRace == _iRace)
                return &roRule;
    return nullptr;
}

} // namespace

float GM2_CGameProcess_Medias::m_fn_fLeaderScore(int _iCyclist, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    float fWeighted = 0.0f;
    const SLeaderRule* poRule = fnFindRule(_iRace);
    // Without a rule the weighted part stays at 0 and only the form counts. m_fn_vLeaderNews
    // rejects such races before it asks for scores.
    if (poRule == nullptr)
        VZ_REPORT("falsex", "Pas de r\xe8gle de score attribu\xe9 pour ce tour");
    else
        for (const SLeaderWeight& roWeight : poRule->m_aoWeights)
            if (roWeight.m_iColumn != 0)
                fWeighted += roWeight.m_fWeight * DBS_CAccessor(poDatabase, roWeight.m_iColumn).fGet(EROW_Key, _iCyclist);
    const float fForm = RegFire1(GetForme(), _iCyclist);
    // Characteristics bring up to 60 points and form up to 40. With both ratios at 0.5 the score
    // is 30 + 20 = 50.
    return 60.0f * Math_fnGetRatio(fWeighted, 50.0f, 80.0f) + 40.0f * Math_fnGetRatio(fForm, 0.0f, 100.0f);
}

void GM2_CGameProcess_Medias::m_fn_vLeaderNews(int _iStage)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    // Limits the news to the first stage of a race with several stages and a rule, so the later
    // stages don't repeat it.
    if (DBS_CAccessor(poDatabase, STA_race_gene_i_num_stages).iGet(EROW_Key, iRace) == 1 ||
        DBS_CAccessor(poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, iRace) != _iStage || fnFindRule(iRace) == nullptr)
        return;
    // The list is a member and outlives the call, so the riders of an earlier race would otherwise
    // compete with these.
    m_oLeaders.m_fn_vClear();
    DBS_CAccessor oRace(poDatabase, DYN_cyclist_fkIDrace);
    const int iNumRows = oRace.GetNumRows();
    for (int iRow = 0; iRow < iNumRows; ++iRow)
    {
        if (oRace.iGet(EROW_Index, iRow) != iRace)
            continue;
        const int iCyclist = oRace.GetRow(iRow, EROW_Index, EROW_Key);
        // Dividing turns the best score into the smallest value: 80 becomes 125 and 50 becomes
        // 200, so the rider with 80 ranks first.
        const float fScore = m_fn_fLeaderScore(iCyclist, iRace);
        // The list keeps the smallest values: a score of 0 goes last.
        m_oLeaders.m_fn_vInsert(iCyclist, fScore > 0.0f ? 10000.0f / fScore : FLT_MAX);
    }
    const int iTeam = GM2_fnGetPlayerTeamOfFirstUser(poDatabase);
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    int iCount = 0;
    int iPlayerRider = 0;
    // Goes by the number held, as fewer than five riders may have been inserted. iPlayerRider
    // keeps the last match, which is meaningful only when the count is 1.
    for (int i = 0; i < m_oLeaders.m_fn_iGetNum(); ++i)
        if (oTeam.iGet(EROW_Key, m_oLeaders.m_fn_iGetID(i)) == iTeam)
        {
            ++iCount;
            iPlayerRider = m_oLeaders.m_fn_iGetID(i);
        }
    // Two or more of the team's riders among the leaders make no news, and neither does none.
    if (iCount == 1)
        m_fn_iCreateMediaNews(iPlayerRider, _iStage, 0, g_iLeaderText);
}
