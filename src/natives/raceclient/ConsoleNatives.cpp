// The race client's debug console (a typed word switches a rendering or weather feature while a
// race is shown) and the level map of the scripts' small game.
#include "natives/raceclient/ClientNatives.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "framework/TimeManager.h"
#include "natives/manager/GameInterface.h"
#include "natives/raceclient/ConsoleNatives.h"
#include "raceclient/race/RaceAbstract.h"
#include "script/vm/Memory.h"
#include "signals/FrameworkSignals.h"
#include "stage/StageData.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/StageDomeLight.h"

#include <cstring>
#include <string>

namespace {

// The level map, row by row from the top, one digit a cell: 0 free, 1 and 9 walls, 2 the
// letters and the band the scripts' game gives its meaning.
constexpr const char* g_aszLevel0[InRaceClient_iLevelRows] = {
        "1119999999990009999999000099999111",
        "1000000000000000000000000000000001",
        "1000010000000000000000000000100001",
        "1000000000000099990000000000000001",
        "1000000000000000000000000000009001",
        "1000000090000000000000000000000001",
        "1000000000000000000000001100000001",
        "1000000000000000000000000000000001",
        "9000000002220222020202200000000009",
        "9000000000200202020202020000000009",
        "9000000000200202020202200000000009",
        "9000000000200222022202020000000009",
        "0000000000000000000000000000000001",
        "0000000000000000000000000000000001",
        "1000000020002022202000222000000001",
        "1000000020002020002000202000000001",
        "1000000002020022002000202000000001",
        "1000000002020020002000202000000001",
        "1000000000200022202220222000000001",
        "1001111100111111111100111111111001",
        "1001000000002222222222000000001001",
        "1001000000002222222222000000001001",
        "1000000000000000000000000000000001",
        "1000000000000000000000000000000000",
        "1000000000000000000000000000000000",
        "1000000000000000000000000000000001",
        "1000000000000000000000000000000001",
        "1000000000000000000000000000000001",
        "1000000000000000000000000000000001",
        "1119900009099999099909900999999111",
};

} // namespace

int InRaceClient_fnGetLevelCell(int _iCell)
{
    if (_iCell < 0 || _iCell >= InRaceClient_iLevelCells)
        return 0;
    return g_aszLevel0[_iCell / InRaceClient_iLevelColumns][_iCell % InRaceClient_iLevelColumns] - '0';
}

std::string InRaceClient_fnRunConsoleCommand(GameManager_IGame* _poGame, std::string_view _oCommand)
{
    IRC2_CRace_Abstract* poClient = _poGame != nullptr ? _poGame->m_fn_poGetRaceClient() : nullptr;
    CStageData* poStage = poClient != nullptr ? poClient->m_fn_poGetStage() : nullptr;
    const bool bWorld = _poGame != nullptr && _poGame->m_fn_bHasGameWorld();
    if (_oCommand == "shadow")
    {
        if (_poGame != nullptr)
            _poGame->m_fn_vToggleShadows();
        return "";
    }
    if (_oCommand == "nextWeather")
    {
        if (poStage == nullptr)
            return "";
        poStage->fnNextWeather();
        poStage->fnSelectLightPreset();
        return poStage->fnGetWeather();
    }
    if (_oCommand == "rdl")
    {
        if (_poGame != nullptr)
            _poGame->m_fn_vReloadGraphicConfigFile();
        if (poStage != nullptr && _poGame != nullptr)
        {
            // Without a 3D world there is no root either: only the preset is taken.
            World_SBuiltStage oNone;
            World_SBuiltStage* poBuilt = _poGame->m_fn_poGetBuiltStage();
            World_fnAttachDomeLight(*poStage, poBuilt != nullptr ? *poBuilt : oNone, _poGame->m_fn_poGetWorldRoot());
        }
        return "";
    }
    if (_oCommand == "doom")
    {
        if (!bWorld)
            return "";
        const bool bOn = !GFTimeManager::IsDebugMode();
        GFTimeManager::SetDebugMode(bOn ? 1 : 0);
        if (bOn)
            RegFire1(GFDebugSetCamera(), RegFire1(GetViewportCamera(), 0));
        return "";
    }
    if (_oCommand == "flush")
    {
        // The rendering process of the 3D world answers: its shader library's programs are
        // built again from their sources.
        if (bWorld)
            Log_fnText(Basic_fnFormat("[console] flush: %d shader programs built again", RegFire0(GFOnFlush())));
        return "";
    }
    if (_oCommand == "pp")
    {
        if (bWorld)
            _poGame->m_fn_vTogglePostProcess();
        return "";
    }
    return "what ?";
}

namespace InRaceClient_Natives {

// "IRC_ConsoleCommand" (word): a text in every case.
VM_NATIVE(fnConsoleCommand)
{
    const std::string strCommand = oArgs.m_fn_strGetText(0);
    _poResult->Set_szValue("");
    _poResult->Set_szValue(InRaceClient_fnRunConsoleCommand(fnGame(_pContext), strCommand).c_str());
    return true;
}

// "IRC_LoadLevel0" (array): the level map into the array's first 1020 elements, as integers.
VM_NATIVE(fnLoadLevel0)
{
    Net_CArgument* poCells = fnMembers(pMemory, oArgs, 0, InRaceClient_iLevelCells, "IRC_LoadLevel0");
    if (poCells == nullptr)
        return true;
    for (int k = 0; k < InRaceClient_iLevelCells; ++k)
        poCells[k].Set_i32Value(InRaceClient_fnGetLevelCell(k));
    return true;
}

} // namespace InRaceClient_Natives
