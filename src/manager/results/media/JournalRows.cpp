// Reading helpers of the journal and the career news.
#include "manager/results/media/JournalRows.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"

#include <algorithm>

// These are small stateless reads over the career database; accessors are opened on each call, so
// nothing is remembered between calls. Rows are reached in two ways: EROW_Index walks positions
// from 0, while EROW_Key looks up one id, and ids of 0 or less get a zero result without a key
// lookup. The two random helpers draw from the caller's generator and leave it untouched when
// there is nothing to choose from.
int GM2_fnJournalPlayerTeam(DBS_CDatabase* _poDatabase)
{
    DBS_CAccessor oTeam(_poDatabase, GAM_user_fkIDteam);
    return oTeam.GetNumRows() > 0 ? oTeam.iGet(EROW_Index, 0) : 0;
}

std::vector<int> GM2_fnJournalKeys(DBS_CDatabase* _poDatabase, int _iKeyColumn)
{
    DBS_CAccessor oKey(_poDatabase, _iKeyColumn);
    std::vector<int> aiKeys;
    const int iNumRows = oKey.GetNumRows();
    // A negative row count would turn into a huge size in the cast and make reserve throw, hence
    // the floor at 0.
    aiKeys.reserve(static_cast<std::size_t>(std::max(iNumRows, 0)));
    for (int iRow = 0; iRow < iNumRows; ++iRow)
        aiKeys.push_back(oKey.iGet(EROW_Index, iRow));
    return aiKeys;
}

int GM2_fnJournalRaceLevel(DBS_CDatabase* _poDatabase, int _iRace)
{
    if (_iRace <= 0)
        return 0;
    const int iClass = DBS_CAccessor(_poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, _iRace);
    if (iClass <= 0)
        return 0;
    return DBS_CAccessor(_poDatabase, STA_UCI_class_gene_i_race_level).iGet(EROW_Key, iClass);
}

GM2_SStageDay GM2_fnJournalStageDay(DBS_CDatabase* _poDatabase, int _iStage)
{
    if (_iStage <= 0)
        return {};
    return {DBS_CAccessor(_poDatabase, STA_stage_gene_i_day).iGet(EROW_Key, _iStage),
            DBS_CAccessor(_poDatabase, STA_stage_gene_i_month).iGet(EROW_Key, _iStage)};
}

// Values are read once into pairs, so the comparison never goes back to the database. Ids of 0 or
// less count as value 0 and stay in the list.
void GM2_fnJournalSortByValue(DBS_CDatabase* _poDatabase, std::vector<int>& _raiCyclists)
{
    DBS_CAccessor oValue(_poDatabase, DYN_cyclist_gene_f_total_carac);
    std::vector<std::pair<int, float>> aoValues;
    aoValues.reserve(_raiCyclists.size());
    for (int iCyclist : _raiCyclists)
        aoValues.emplace_back(iCyclist, iCyclist > 0 ? oValue.fGet(EROW_Key, iCyclist) : 0.0f);
    std::stable_sort(aoValues.begin(), aoValues.end(),
                     [](const auto& _roA, const auto& _roB) { return _roA.second > _roB.second; });
    for (std::size_t i = 0; i < aoValues.size(); ++i)
        _raiCyclists[i] = aoValues[i].first;
}

int GM2_fnJournalDrawIndex(CRandom& _roRandom, int _iCount)
{
    return _iCount > 0 ? _roRandom.m_fn_iGetIntRange(0, _iCount - 1) : 0;
}

int GM2_fnJournalConditionClass(float _fValue)
{
    // The bounds must stay in descending order, since the first one exceeded wins: 80.5 gives 80,
    // but exactly 80 gives 60.
    for (int iClass : {80, 60, 40})
        if (_fValue > static_cast<float>(iClass))
            return iClass;
    return 0;
}

int GM2_fnJournalWeightedPick(CRandom& _roRandom, DBS_CDatabase* _poDatabase, int _iKeyColumn, int _iWeightColumn,
                              const std::vector<GM2_SJournalCondition>& _aoConditions)
{
    DBS_CAccessor oKey(_poDatabase, _iKeyColumn);
    DBS_CAccessor oWeight(_poDatabase, _iWeightColumn);
    // Column c belongs to condition c; the row test below relies on both lists having the same
    // order.
    std::vector<DBS_CAccessor> aoColumns;
    for (const GM2_SJournalCondition& roCondition : _aoConditions)
        aoColumns.emplace_back(_poDatabase, roCondition.m_iColumn);
    std::vector<int> aiRows;
    std::vector<int> aiWeights;
    const int iNumRows = oKey.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        bool bMeets = true;
        for (std::size_t c = 0; c < _aoConditions.size() && bMeets; ++c)
            bMeets = aoColumns[c].iGet(EROW_Index, i) == _aoConditions[c].m_iValue;
        if (!bMeets)
            continue;
        aiRows.push_back(oKey.iGet(EROW_Index, i));
        aiWeights.push_back(oWeight.iGet(EROW_Index, i));
    }
    if (aiRows.empty())
        return 0;
    // With weights 30, 50 and 20, a draw of 29 takes the first row and a draw of 30 the second (30
    // is not above 30, 80 is). If the weights add up to less than 100, the last row takes the
    // remaining draws.
    const int iDraw = _roRandom.m_fn_iGetIntRange(0, 99);
    int iSum = 0;
    for (std::size_t i = 0; i < aiRows.size(); ++i)
    {
        iSum += aiWeights[i];
        if (iSum > iDraw)
            return aiRows[i];
    }
    return aiRows.back();
}
