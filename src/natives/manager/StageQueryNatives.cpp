// The game library's stage queries: a stage's sprints (count, names, types, positions), its
// profile cameras and its length, read from the stage's description file, and the sprint-bonus
// rules of the stage's race. The stage object is the program's current one, loaded again only
// when a query names another file.
#include "natives/manager/GameNatives.h"

#include "natives/manager/GameInterface.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/BonusSprint.h"
#include "stage/StageData.h"

#include <string>
#include <string_view>

namespace GameManager_Natives {

namespace {

// The sprint type of a name no row of the sprint-type table holds.
constexpr int g_iUnknownSprintType = 8;

// The stage object of a stage of the menus' database: its ladder file in a ladder game, else
// its own (loaded when the current stage object came from another file); null, reported, when
// the stage names no usable file or there is no database.
CStageData* fnGetStage(void* _pContext, int _iStage, const char* _szNative)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return nullptr;
    const int iColumn = RegFire0(IsLadderSignal()) != 0 ? STA_stage_gene_sz_stage_xml_ladder : STA_stage_gene_sz_stage_xml;
    const std::string strPath = fnGetStageFilePath(poGame->m_fn_poGetClientDatabase(), _iStage, iColumn);
    if (!VZ_CHECK(!strPath.empty(), Basic_fnFormat("%s : stage %d has no stage file", _szNative, _iStage)))
        return nullptr;
    return StageBuilder_GetStageData(strPath.c_str());
}

// Sprint or camera _iNth (from 1) of a list of _iCount: its index, or -1 outside the list. A
// number below 1 has been reported already; one past the count is reported here.
int fnGetIndex(int _iNth, int _iCount, const char* _szNative, const char* _szWhat)
{
    if (_iNth < 1)
        return -1;
    if (!VZ_CHECK(_iNth <= _iCount, Basic_fnFormat("%s : %s %d asked of a stage that has %d", _szNative, _szWhat, _iNth, _iCount)))
        return -1;
    return _iNth - 1;
}

// The sprint _iNth of the stage, or null (reported) when it has none of that number.
Scene_TPointer<CStageSprint> fnGetSprint(void* _pContext, int _iStage, int _iNth, const char* _szNative)
{
    if (_iNth < 1)
        VZ_REPORT("iNthSprint > 0", Basic_fnFormat("%s : Sprint number must be >= 1", _szNative));
    const CStageData* poStage = fnGetStage(_pContext, _iStage, _szNative);
    if (poStage == nullptr)
        return nullptr;
    const int iIndex = fnGetIndex(_iNth, poStage->fnGetNumSprint(), _szNative, "sprint");
    return iIndex >= 0 ? poStage->fnGetSprint(iIndex) : nullptr;
}

// The race of the stage, whose sprint-bonus rules the game object then holds.
GM2_CBonusSprint* fnLoadSprintBonus(void* _pContext, int _iStage)
{
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return nullptr;
    DBS_CDatabaseData* poClient = poGame->m_fn_poGetClientDatabase();
    const int iRace = DBS_CAccessor(poClient, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    GM2_CBonusSprint& roBonus = poGame->m_fn_roGetSprintBonus();
    roBonus.m_fn_vLoad(iRace, poClient);
    return &roBonus;
}

} // namespace

bool fnIsSafeStageFileName(std::string_view _oName)
{
    if (_oName.empty() || _oName.front() == '/' || _oName.front() == '\\' || _oName.find(':') != std::string_view::npos)
        return false;
    return _oName.find("..") == std::string_view::npos;
}

std::string fnGetStageFilePath(DBS_CDatabaseData* _poDatabase, int _iStage, int _iColumn)
{
    const char* szName = DBS_CAccessor(_poDatabase, _iColumn).szGet(EROW_Key, _iStage);
    if (szName == nullptr || szName[0] == '\0')
        return std::string();
    if (!VZ_CHECK(fnIsSafeStageFileName(szName),
                  Basic_fnFormat("the stage file \"%s\" of stage %d leaves the stages' folder: it is not read", szName, _iStage)))
        return std::string();
    return Basic_fnFormat("./TQ_Stages/%s", szName);
}

// "GameManager_IsValidSprintClassif" (stage, sprint type, kind) -> whether a bonus rule of the
// stage's race gives that kind at that sprint type.
VM_NATIVE(fnIsValidSprintClassif)
{
    const int iStage = oArgs.m_fn_iGetInt(0);
    const int iSprintType = oArgs.m_fn_iGetInt(1);
    const int iKind = oArgs.m_fn_iGetInt(2);
    const GM2_CBonusSprint* poBonus = fnLoadSprintBonus(_pContext, iStage);
    if (poBonus == nullptr)
        return false;
    _poResult->Set_i32Value(poBonus->m_fn_bIsValidSprintClassif(iSprintType, iKind));
    return true;
}

// "GameManager_GetSprintBonusValue" (stage, sprint type, kind, rank) -> the bonus of that rank.
VM_NATIVE(fnGetSprintBonusValue)
{
    const int iStage = oArgs.m_fn_iGetInt(0);
    const int iSprintType = oArgs.m_fn_iGetInt(1);
    const int iKind = oArgs.m_fn_iGetInt(2);
    const int iRank = oArgs.m_fn_iGetInt(3);
    const GM2_CBonusSprint* poBonus = fnLoadSprintBonus(_pContext, iStage);
    if (poBonus == nullptr)
        return false;
    _poResult->Set_i32Value(poBonus->m_fn_iGetSprintBonusValue(iSprintType, iKind, iRank - 1));
    return true;
}

// "GameManager_GetNumSprints" (stage) -> its sprints, the finish included.
VM_NATIVE(fnGetNumSprints)
{
    const int iStage = oArgs.m_fn_iGetInt(0);
    if (fnGame(_pContext) == nullptr)
        return false;
    const CStageData* poStage = fnGetStage(_pContext, iStage, "GameManager_GetNumSprints");
    _poResult->Set_i32Value(poStage != nullptr ? poStage->fnGetNumSprint() : 0);
    return true;
}

// "GameManager_GetSprintName" (stage, n) -> the name of sprint n; "" when it has none.
VM_NATIVE(fnGetSprintName)
{
    const int iStage = oArgs.m_fn_iGetInt(0);
    const int iNth = oArgs.m_fn_iGetInt(1);
    if (fnGame(_pContext) == nullptr)
        return false;
    const Scene_TPointer<CStageSprint> spSprint = fnGetSprint(_pContext, iStage, iNth, "GameManager_GetSprintName");
    _poResult->Set_szValue(spSprint != nullptr ? spSprint->fnGetName().c_str() : "");
    return true;
}

// "GameManager_GetSprintType" (stage, n) -> the sprint-type id of sprint n's type name; 8,
// reported, for a name the table does not hold.
VM_NATIVE(fnGetSprintType)
{
    const int iStage = oArgs.m_fn_iGetInt(0);
    const int iNth = oArgs.m_fn_iGetInt(1);
    GameManager_IGame* poGame = fnGame(_pContext);
    if (poGame == nullptr)
        return false;
    const Scene_TPointer<CStageSprint> spSprint = fnGetSprint(_pContext, iStage, iNth, "GameManager_GetSprintType");
    if (spSprint == nullptr)
    {
        _poResult->Set_i32Value(0);
        return false;
    }
    const std::string& strType = spSprint->fnGetType();
    DBS_CAccessor oId(poGame->m_fn_poGetClientDatabase(), STA_type_sprint_vab5_IDtype_sprint_vab5);
    DBS_CAccessor oName(poGame->m_fn_poGetClientDatabase(), STA_type_sprint_vab5_gene_sz_name);
    const int iRow = oName.szFind(EROW_Index, strType.c_str(), 0);
    if (iRow < 0)
    {
        VZ_REPORT("0", Basic_fnFormat("sprint %s not found", strType.c_str()));
        _poResult->Set_i32Value(g_iUnknownSprintType);
        return true;
    }
    _poResult->Set_i32Value(oId.iGet(EROW_Index, iRow));
    return true;
}

// "GameManager_GetSprintPos" (stage, n) -> where sprint n lies: along the race path once the
// stage's scene is built, on the profile before.
VM_NATIVE(fnGetSprintPos)
{
    const int iStage = oArgs.m_fn_iGetInt(0);
    const int iNth = oArgs.m_fn_iGetInt(1);
    if (fnGame(_pContext) == nullptr)
        return false;
    const Scene_TPointer<CStageSprint> spSprint = fnGetSprint(_pContext, iStage, iNth, "GameManager_GetSprintPos");
    float fPosition = 0.0f;
    if (spSprint != nullptr)
    {
        const CStageData* poStage = StageBuilder_GetStageData(nullptr);
        const bool bBuilt = poStage != nullptr && poStage->fnIsSceneBuilt();
        fPosition = bBuilt ? spSprint->fnGetSplineDistance() : spSprint->fnGetProfileDistance();
    }
    _poResult->Set_f32Value(fPosition);
    return true;
}

// "GameManager_GetProfileLengthWithMonument" (stage) -> the race's length.
VM_NATIVE(fnGetProfileLengthWithMonument)
{
    const int iStage = oArgs.m_fn_iGetInt(0);
    if (fnGame(_pContext) == nullptr)
        return false;
    const CStageData* poStage = fnGetStage(_pContext, iStage, "GameManager_GetProfileLengthWithMonument");
    _poResult->Set_f32Value(poStage != nullptr ? poStage->fnGetProfileLengthWithMonument() : 0.0f);
    return true;
}

// "GameManager_GetNumProfileCameras" (stage) -> its camera marks.
VM_NATIVE(fnGetNumProfileCameras)
{
    const int iStage = oArgs.m_fn_iGetInt(0);
    if (fnGame(_pContext) == nullptr)
        return false;
    const CStageData* poStage = fnGetStage(_pContext, iStage, "GameManager_GetNumProfileCameras");
    _poResult->Set_i32Value(poStage != nullptr ? poStage->fnGetNumProfileCameras() : 0);
    return true;
}

// "GameManager_GetProfileCameraPos" (stage, n) -> where camera mark n lies: along the race
// path once the stage's scene is built, on the profile before.
VM_NATIVE(fnGetProfileCameraPos)
{
    const int iStage = oArgs.m_fn_iGetInt(0);
    const int iNth = oArgs.m_fn_iGetInt(1);
    if (fnGame(_pContext) == nullptr)
        return false;
    if (iNth < 1)
        VZ_REPORT("iNthCamera > 0", "GameManager_GetProfileCameraPos : Camera number must be >= 1");
    const CStageData* poStage = fnGetStage(_pContext, iStage, "GameManager_GetProfileCameraPos");
    float fPosition = 0.0f;
    if (poStage != nullptr)
    {
        const int iIndex = fnGetIndex(iNth, poStage->fnGetNumProfileCameras(), "GameManager_GetProfileCameraPos", "camera");
        if (iIndex >= 0)
            fPosition = poStage->fnIsSceneBuilt() ? poStage->fnGetCamera3D(iIndex) : poStage->fnGetProfileCamera(iIndex);
    }
    _poResult->Set_f32Value(fPosition);
    return true;
}

} // namespace GameManager_Natives
