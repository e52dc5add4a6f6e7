// Test support: what a stage the game just resolved gave, read from the database as a player
// reads it (its classification, the simulation's account of it), for the runs that judge
// whether results look like the sport.
#pragma once

#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/results/results/ClassificationRows.h"
#include "manager/results/results/GameProcess_Classification.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <utility>
#include <vector>

// Stage kinds, reliefs and classification kinds of the tables.
constexpr int g_iOutcomeRoad = 1;
constexpr int g_iOutcomeMountain = 4;
constexpr int g_iOutcomeTime = 1;
// The texts of the simulation's account that tell of a breakaway arriving whole or split.
constexpr int g_iOutcomeBreakawayGrouped = 5438;
constexpr int g_iOutcomeBreakawaySplit = 5439;
// A mountain breakaway's winner counts as a climber when he is one of this many best climbers
// of the stage's field.
constexpr std::size_t g_uiOutcomeBestClimbers = 30;

// The rows of a stage's or a race's classification of one kind that are ranked in it (those out
// of it hold the out rank), by rank.
inline std::vector<GM2_SClassificationRow> fnResultRows(DBS_CDatabaseData* _poDatabase, bool _bStage, int _iOwner, int _iKind)
{
    std::vector<GM2_SClassificationRow> aoRows = GM2_fnSelectClassificationRows(_poDatabase, _bStage, _iOwner, _iKind);
    aoRows.erase(std::remove_if(aoRows.begin(), aoRows.end(),
                                [](const GM2_SClassificationRow& _roRow) { return _roRow.m_iRank == GM2_CLASSIF_RANK_OUT; }),
                 aoRows.end());
    return aoRows;
}

// The riders of a list best at one characteristic, the best first.
inline std::vector<int> fnBestAt(DBS_CDatabaseData* _poDatabase, const std::vector<int>& _aiRiders, int _iCharacteristic,
                                 std::size_t _uiCount)
{
    DBS_CAccessor oValue(_poDatabase, _iCharacteristic);
    std::vector<std::pair<float, int>> aoValues;
    for (int iRider : _aiRiders)
        aoValues.emplace_back(-oValue.fGet(EROW_Key, iRider), iRider);
    std::sort(aoValues.begin(), aoValues.end());
    std::vector<int> aiBest;
    for (std::size_t i = 0; i < aoValues.size() && i < _uiCount; ++i)
        aiBest.push_back(aoValues[i].second);
    return aiBest;
}

inline bool fnIsIn(const std::vector<int>& _aiRiders, int _iRider)
{
    return std::find(_aiRiders.begin(), _aiRiders.end(), _iRider) != _aiRiders.end();
}

// Whether the simulation's account of the stage it resolved last tells of a breakaway that went
// to the finish, whole or split.
inline bool fnBreakawayArrived(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oText(_poDatabase, DYN_simulation_feedback_race_gene_i_text);
    for (int i = 0; i < oText.GetNumRows(); ++i)
        if (oText.iGet(EROW_Index, i) == g_iOutcomeBreakawayGrouped || oText.iGet(EROW_Index, i) == g_iOutcomeBreakawaySplit)
            return true;
    return false;
}

// What the stage just resolved says of mountain breakaways: whether it was a mountain road
// stage won from the breakaway, and if so whether one of its field's best climbers (by the
// riders' mountain characteristic) won it.
struct SMountainBreakaway
{
    bool m_bBreakaway = false;
    bool m_bClimberWon = false;
};

inline SMountainBreakaway fnReadMountainBreakaway(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    SMountainBreakaway oBreak;
    if (DBS_CAccessor(_poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, _iStage) != g_iOutcomeRoad ||
        DBS_CAccessor(_poDatabase, STA_stage_fkIDrelief).iGet(EROW_Key, _iStage) != g_iOutcomeMountain ||
        !fnBreakawayArrived(_poDatabase))
        return oBreak;
    const std::vector<GM2_SClassificationRow> aoStage = fnResultRows(_poDatabase, true, _iStage, g_iOutcomeTime);
    if (aoStage.empty())
        return oBreak;
    std::vector<int> aiField;
    for (const GM2_SClassificationRow& roRow : aoStage)
        aiField.push_back(roRow.m_iCyclist);
    oBreak.m_bBreakaway = true;
    oBreak.m_bClimberWon =
        fnIsIn(fnBestAt(_poDatabase, aiField, DYN_cyclist_charac_f_mountain, g_uiOutcomeBestClimbers), aoStage.front().m_iCyclist);
    // VZV_BREAK_VERBOSE: the field's climbers (the best's and the 30th's mountain values, the 30
    // best's mean form and the field's) and the first eight riders of the stage, each as his
    // rank among the field's climbers, mountain value, form and seconds behind the winner.
    if (std::getenv("VZV_BREAK_VERBOSE") != nullptr)
    {
        const std::vector<int> aiByClass = fnBestAt(_poDatabase, aiField, DYN_cyclist_charac_f_mountain, aiField.size());
        DBS_CAccessor oForm(_poDatabase, DYN_cyclist_fitness_f_forme);
        DBS_CAccessor oMountain(_poDatabase, DYN_cyclist_charac_f_mountain);
        const auto fnRank = [&](int _iRider) {
            return static_cast<int>(std::find(aiByClass.begin(), aiByClass.end(), _iRider) - aiByClass.begin()) + 1;
        };
        const std::size_t uiBest = std::min(aiByClass.size(), g_uiOutcomeBestClimbers);
        double dTopForm = 0.0;
        double dFieldForm = 0.0;
        for (std::size_t i = 0; i < aiByClass.size(); ++i)
        {
            dFieldForm += oForm.fGet(EROW_Key, aiByClass[i]) / aiByClass.size();
            if (i < uiBest)
                dTopForm += oForm.fGet(EROW_Key, aiByClass[i]) / uiBest;
        }
        std::printf("BREAK stage %d race %d field %zu top30 %.1f..%.1f form top30 %.1f field %.1f |", _iStage,
                    DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage), aiField.size(),
                    oMountain.fGet(EROW_Key, aiByClass[0]),
                    oMountain.fGet(EROW_Key, aiByClass[uiBest - 1]), dTopForm, dFieldForm);
        for (std::size_t i = 0; i < 8 && i < aoStage.size(); ++i)
            std::printf(" %d:%.0f/%.0f/%d", fnRank(aoStage[i].m_iCyclist), oMountain.fGet(EROW_Key, aoStage[i].m_iCyclist),
                        oForm.fGet(EROW_Key, aoStage[i].m_iCyclist), (aoStage[i].m_iValue - aoStage[0].m_iValue) / 1000);
        std::printf("\n");
    }
    return oBreak;
}
