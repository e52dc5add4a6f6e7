// The sponsor objectives' shared rows and figures.
#include "manager/team/SponsorObjectives.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "core/tools/MathTool.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/team/TeamManagerRows.h"

#include <cstdarg>
#include <string>

namespace GM2_SponsorObjectives {

namespace {

// First-division scales end at the value where the other divisions' scales begin, so the two
// ranges meet at 15 without overlapping.
constexpr float g_fBottomScale = 15.0f;
constexpr float g_fOtherDivisionTop = 15.0f;
constexpr float g_fOtherDivisionBottom = 1.0f;
constexpr int g_iFirstDivisionPlaces = 20;
constexpr int g_iOtherDivisionPlaces = 30;

constexpr int g_iObjectiveNewsKind = 1;
constexpr int g_iObjectiveObject = 629;

} // namespace

// Tests the database pointer first, then the columns, then the manager row, and stops at the first
// failure, because each test relies on the one before it. The getters and setters below do not
// repeat these tests, so this should have returned true before they are used.
bool fnHasObjectiveTables(DBS_CDatabaseData* _poDatabase)
{
    if (!VZ_CHECK(_poDatabase != nullptr, "no game database to keep the sponsor objectives in"))
        return false;
    const int aiColumns[] = {
        DYN_sponsor_objective_fkIDobjectif_sponsor, DYN_sponsor_objective_gene_i_state, DYN_sponsor_points_fkIDcyclist,
        DYN_sponsor_points_gene_f_confidence_points, DYN_sponsor_points_gene_li_stages, STA_objectif_sponsor_gene_i_kind,
        STA_objectif_sponsor_fkIDrace, DYN_manager_gene_f_sponsor_confidence, DYN_manager_gene_f_points_scale,
        DYN_manager_gene_i_proposed_objective_level, GAM_user_fkIDteam};
    // One absent column is enough to refuse the whole feature, and the log names only the first
    // one found.
    for (int iColumn : aiColumns)
        if (!_poDatabase->IsValidId(iColumn))
        {
            Log_fnWriteLine("[ObjectifsSponsor] the database has no column %d: no sponsor objectives", iColumn);
            return false;
        }
    // The sponsor figures are read and written at row index 0, which does not exist in an empty
    // manager table.
    if (DBS_CAccessor(_poDatabase, DYN_manager_IDmanager).GetNumRows() == 0)
    {
        Log_fnWriteLine("[ObjectifsSponsor] no manager row: no sponsor objectives");
        return false;
    }
    return true;
}

float fnGetConfidence(DBS_CDatabaseData* _poDatabase)
{
    return DBS_CAccessor(_poDatabase, DYN_manager_gene_f_sponsor_confidence).fGet(EROW_Index, GM2_TeamManager::g_iPlayerRow);
}

void fnSetConfidence(DBS_CDatabaseData* _poDatabase, float _fConfidence)
{
    DBS_CAccessor(_poDatabase, DYN_manager_gene_f_sponsor_confidence)
        .fSet(EROW_Index, GM2_TeamManager::g_iPlayerRow, _fConfidence);
}

float fnGetPointsScale(DBS_CDatabaseData* _poDatabase)
{
    return DBS_CAccessor(_poDatabase, DYN_manager_gene_f_points_scale).fGet(EROW_Index, GM2_TeamManager::g_iPlayerRow);
}

void fnSetPointsScale(DBS_CDatabaseData* _poDatabase, float _fScale)
{
    DBS_CAccessor(_poDatabase, DYN_manager_gene_f_points_scale).fSet(EROW_Index, GM2_TeamManager::g_iPlayerRow, _fScale);
}

// The old rows go first, so an empty list simply leaves the player without objectives. An id given
// twice gets two rows, as nothing here filters duplicates.
void fnInstallObjectives(DBS_CDatabaseData* _poDatabase, const std::vector<int>& _raiObjectives)
{
    DBS_CAccessor(_poDatabase, DYN_sponsor_objective).DeleteAllRows();
    DBS_CAccessor oTable(_poDatabase, DYN_sponsor_objective);
    DBS_CAccessor oObjective(_poDatabase, DYN_sponsor_objective_fkIDobjectif_sponsor);
    DBS_CAccessor oState(_poDatabase, DYN_sponsor_objective_gene_i_state);
    for (int iObjective : _raiObjectives)
    {
        const int iRow = oTable.AddRow(EROW_Index, 0);
        // A failed addition ends the installation: the rows already added stay and the remaining
        // ids are dropped.
        if (!VZ_CHECK(iRow >= 0, Basic_fnFormat("no room for sponsor objective %d", iObjective)))
            return;
        oObjective.iSet(EROW_Index, iRow, iObjective);
        oState.iSet(EROW_Index, iRow, g_iStateOpen);
    }
}

// Copies the cell into a vector of its own, so the result does not follow later changes to the
// table; an empty cell gives an empty vector.
std::vector<int> fnReadList(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iRow)
{
    DBS_CAccessor oList(_poDatabase, _iColumn);
    std::vector<int> aiValues;
    const int iSize = oList.GetListSize(EROW_Index, _iRow);
    for (int i = 0; i < iSize; ++i)
        aiValues.push_back(oList.iListGet(EROW_Index, _iRow, i));
    return aiValues;
}

// Only the award rows are deleted. The confidence figure sits on the manager row and keeps its
// value until fnSetConfidence changes it.
void fnClearHistory(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor(_poDatabase, DYN_sponsor_points).DeleteAllRows();
}

// Interpolates linearly from the top value at rank 1 to the bottom value at the last place.
// Outside the first division a ratio of 0.5 gives 15 - 14 * 0.5 = 8, and _fFirstDivisionTop plays
// no part.
float fnPointsScale(int _iDivision, int _iRank, float _fFirstDivisionTop)
{
    if (_iDivision == GM2_TeamManager::g_iFirstDivision)
        return _fFirstDivisionTop -
               (_fFirstDivisionTop - g_fBottomScale) * Math_fnGetRatioInt(_iRank, 1, g_iFirstDivisionPlaces);
    return g_fOtherDivisionTop -
           (g_fOtherDivisionTop - g_fOtherDivisionBottom) * Math_fnGetRatioInt(_iRank, 1, g_iOtherDivisionPlaces);
}

int fnCreateObjectiveNews(int _iText)
{
    const int iNews = RegFire4(CreateNews(), g_iObjectiveNewsKind, _iText, g_iObjectiveObject, 1);
    // The sender is attached through the key, so the news must be created first. The last argument
    // is a sender id, which sender kind 6 ignores.
    RegFire3(SetNewsSender(), iNews, GM2_TeamManager::g_iSenderGame, 1);
    return iNews;
}

void fnTrace(const char* _szFormat, ...)
{
    // Leaving here skips the formatting and the file write, but callers have already evaluated
    // their arguments, so these should have no side effects.
    if (!Basic_fnIsDebug())
        return;
    va_list oArguments;
    va_start(oArguments, _szFormat);
    Log_fnVPrintfToFile("Gameplay\\Log\\ObjectifsSponsor", _szFormat, oArguments);
    va_end(oArguments);
}

} // namespace GM2_SponsorObjectives
