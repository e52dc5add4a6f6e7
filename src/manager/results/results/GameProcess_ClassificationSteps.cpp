// The steps of the "Classification" process that hand a classified stage to the results rules:
// the sprint-bonus passes on the process's rows, the UCI and super-prestige points, the stage
// headline, and the answers to the national championships and the results export.
#include "manager/results/results/GameProcess_Classification.h"

#include "core/basic/Saturate.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"
#include "manager/results/results/ClassificationExport.h"
#include "manager/results/results/NationalChampionships.h"
#include "manager/results/media/StageHeadline.h"

void GM2_CGameProcess_Classification::m_fn_vAddToCyclistRow(int _iSource_out, int _iType_out, int _iCyclist,
                                                           int _iValue)
{
    const bool bStage = _iSource_out == GM2_eClassifSource_Stage;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oCyclist(poDatabase, bStage ? DYN_classification_stage_vab5_fkIDcyclist
                                              : DYN_classification_race_vab5_fkIDcyclist);
    DBS_CAccessor oValue(poDatabase, bStage ? DYN_classification_stage_vab5_gene_i_value
                                            : DYN_classification_race_vab5_gene_i_value);
    for (int iRow : bStage ? m_fn_aiSelectStageRows(_iType_out) : m_fn_aiSelectRaceRows(_iType_out))
        if (oCyclist.iGet(EROW_Key, iRow) == _iCyclist)
        {
            oValue.iSet(EROW_Key, iRow, Basic_fnSaturatedAdd(oValue.iGet(EROW_Key, iRow), _iValue));
            return;
        }
}

void GM2_CGameProcess_Classification::m_fn_vRankAgain(int _iSource_out, int _iType_out)
{
    if (_iSource_out == GM2_eClassifSource_Stage)
        m_fn_vRankStageClassification(_iType_out);
    else
        m_fn_vRankRaceClassification(_iType_out);
}

void GM2_CGameProcess_Classification::m_fn_vApplySprintBonuses(int _iSource)
{
    // The game hands no rules object when it has none: the stage then earns no bonus.
    if (m_poBonusSprint == nullptr || m_poSprints == nullptr)
        return;
    m_poBonusSprint->m_fn_vApplySprintBonuses(_iSource, m_iStage, *m_poSprints, *this);
}

void GM2_CGameProcess_Classification::m_fn_vAwardPoints()
{
    const bool bAwarded = GM2_fnAwardUCIPoints(GM2_fnGetDatabase(), m_iStage, [this](const GM2_SPointsAward& _roAward) {
        m_oPointsAwarded.m_fn_rFire(_roAward);
    });
    if (!bAwarded)
        return;
    GM2_fnFireUCIRankServices();
}

int GM2_CGameProcess_Classification::m_fn_iChooseJournalTitle(int _iStageWinner, int _iRaceLeader)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iPreviousLeader = DBS_CAccessor(poDatabase, STA_race_fkIDcyclist_leader).iGet(EROW_Key, m_iRace);
    return GM2_fnChooseHeadline(poDatabase, m_iStage, _iStageWinner, _iRaceLeader, iPreviousLeader);
}

void GM2_CGameProcess_Classification::m_fn_vRunNationalChampionships()
{
    GM2_fnRunNationalChampionships();
}

void GM2_CGameProcess_Classification::m_fn_vExportLastResults(int _iStage)
{
    GM2_fnExportLastResults(_iStage);
}
