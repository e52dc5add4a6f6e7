// The rider rows of the classification tables, read in rank order.
#include "manager/results/results/ClassificationRows.h"

#include "database/Accessor.h"
#include "database/Database.h"
#include "gamedata/Schema.h"
#include "rules/ClassificationOwnerIndex.h"

#include <algorithm>
#include <optional>

namespace {

// Reads one classification of a single stage or race and hands it back as plain rows. The flag
// picks a matching set of columns from either the stage or the race table, the owner index
// supplies the candidate keys, each key is tested against owner and kind, and what remains is
// sorted by rank.
constexpr int s_iTeamKind = 5;

} // namespace

std::vector<GM2_SClassificationRow> GM2_fnSelectClassificationRows(DBS_CDatabase* _poDatabase, bool _bStageRows, int _iOwner, int _iKind)
{
    // Every column switches on the same flag, because one row key is used with all the accessors
    // and only has meaning within one table.
    const int iOwnerColumn = _bStageRows ? DYN_classification_stage_vab5_fkIDstage : DYN_classification_race_vab5_fkIDrace;
    const int iKindColumn =
        _bStageRows ? DYN_classification_stage_vab5_fkIDclassification : DYN_classification_race_vab5_fkIDclassification;
    const int iCyclistColumn =
        _bStageRows ? DYN_classification_stage_vab5_fkIDcyclist : DYN_classification_race_vab5_fkIDcyclist;
    const int iValueColumn =
        _bStageRows ? DYN_classification_stage_vab5_gene_i_value : DYN_classification_race_vab5_gene_i_value;
    const int iRankColumn = _bStageRows ? DYN_classification_stage_vab5_gene_i_rank : DYN_classification_race_vab5_gene_i_rank;
    const int iTeamColumn = _bStageRows ? DYN_classification_stage_vab5_fkIDteam : DYN_classification_race_vab5_fkIDteam;
    DBS_CAccessor oOwner(_poDatabase, iOwnerColumn);
    DBS_CAccessor oKind(_poDatabase, iKindColumn);
    DBS_CAccessor oCyclist(_poDatabase, iCyclistColumn);
    DBS_CAccessor oValue(_poDatabase, iValueColumn);
    DBS_CAccessor oRank(_poDatabase, iRankColumn);
    // Only team rows read the team, so rider tables may leave its column out.
    std::optional<DBS_CAccessor> oTeam;
    if (_iKind == s_iTeamKind)
        oTeam.emplace(_poDatabase, iTeamColumn);
    std::vector<GM2_SClassificationRow> vRows;
    // The owner's rows only, through the tables' owner index: the season's other rows are
    // never read.
    for (int iKey : GM2_CClassificationOwnerIndex::s_fn_raiGetKeys(_poDatabase, !_bStageRows, _iOwner))
    {
        // The index is asked by owner only, so the kind has to be tested here; the owner is
        // compared again so that a key listed for another owner is dropped.
        if (oOwner.iGet(EROW_Key, iKey) != _iOwner || oKind.iGet(EROW_Key, iKey) != _iKind)
            continue;
        vRows.push_back({oCyclist.iGet(EROW_Key, iKey), oValue.iGet(EROW_Key, iKey), oRank.iGet(EROW_Key, iKey),
                         oTeam ? oTeam->iGet(EROW_Key, iKey) : 0});
    }
    // The sort must be stable: ranks read as 2, 1, 2 come out as 1, then the two 2s in the order
    // they were read.
    std::stable_sort(vRows.begin(), vRows.end(),
                     [](const GM2_SClassificationRow& _roA, const GM2_SClassificationRow& _roB) { return _roA.m_iRank < _roB.m_iRank; });
    return vRows;
}

