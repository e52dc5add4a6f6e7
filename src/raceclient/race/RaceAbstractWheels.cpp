// The riders' wheels: the wheel texture each rider's bike shows, from the equipment his team
// gives him for the stage, and one batched wheel buffer of the race world per texture key.
#include "raceclient/race/RaceAbstract.h"

#include "core/basic/Format.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "raceclient/race/ClientData.h"

#include <map>

namespace {

constexpr int s_iStageTypeRoad = 1;
constexpr int s_iReliefMountain = 4;

// The element of a row's list of integers; 0 for a missing column, row or element.
int fnGetListElement(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iKey, int _iIndex)
{
    if (!IRC2_fnHasColumn(_poDatabase, _iColumn))
        return 0;
    DBS_CAccessor* poAccessor = _poDatabase->Join(_iColumn);
    if (poAccessor == nullptr || !poAccessor->IsKey(_iKey) || _iIndex < 0 || _iIndex >= poAccessor->GetListSize(EROW_Key, _iKey))
        return 0;
    return poAccessor->iListGet(EROW_Key, _iKey, _iIndex);
}

} // namespace

void IRC2_CRace_Abstract::m_fn_vInitWheels(DBS_CDatabaseData* _poDatabase)
{
    const int iStageType = IRC2_fnHasColumn(_poDatabase, STA_stage_fkIDstage_type)
                               ? IRC2_fnGetIntByKey(_poDatabase, STA_stage_fkIDstage_type, m_iStageID)
                               : m_iStageType;
    // In the mountains a time trial is ridden on road wheels.
    const bool bTimeTrialWheels =
        iStageType != s_iStageTypeRoad && IRC2_fnGetIntByKey(_poDatabase, STA_stage_fkIDrelief, m_iStageID) != s_iReliefMountain;
    std::map<int, IRC2_CWorld::SWheelUse> mapUses;
    for (const std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
    {
        const int iID = rspCyclist->m_fn_iGetID();
        const int iTeam = IRC2_fnGetIntByKey(_poDatabase, DYN_cyclist_fkIDteam, iID);
        const int iChoice = IRC2_fnGetIntByKey(_poDatabase, bTimeTrialWheels ? DYN_cyclist_gene_i_equipment_tt : DYN_cyclist_gene_i_equipment_road, iID);
        const int iEquipment =
            fnGetListElement(_poDatabase, bTimeTrialWheels ? DYN_team_gene_li_equipment_tt : DYN_team_gene_li_equipment_road, iTeam, iChoice);
        const int iFront = IRC2_fnGetIntByKey(_poDatabase, STA_equipment_fkIDwheel_texture,
                                              IRC2_fnGetIntByKey(_poDatabase, DYN_equipment_set_fkIDequipment_front_wheel, iEquipment));
        const int iRear = IRC2_fnGetIntByKey(_poDatabase, STA_equipment_fkIDwheel_texture,
                                             IRC2_fnGetIntByKey(_poDatabase, DYN_equipment_set_fkIDequipment_rear_wheel, iEquipment));
        rspCyclist->m_fn_vSetWheelKeys(iFront, iRear);
        for (int iKey : {iFront, iRear})
        {
            IRC2_CWorld::SWheelUse& roUse = mapUses[iKey];
            if (roUse.m_iCount++ == 0)
                roUse.m_strTexture =
                    Basic_fnFormat("%s/%s",
                                   IRC2_fnGetStringByKey(_poDatabase, STA_directory_gene_sz_folder,
                                                         IRC2_fnGetIntByKey(_poDatabase, STA_TGA_fkIDdirectory, iKey))
                                       .c_str(),
                                   IRC2_fnGetStringByKey(_poDatabase, STA_TGA_gene_sz_file, iKey).c_str());
        }
    }
    m_oWorld.m_fn_vMakeWheelBuffers(mapUses);
}
