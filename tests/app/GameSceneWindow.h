// The game object's window and renderer on SDL's offscreen driver, as the display tests of the
// race's scene open them: the graphics file of that size written in the scratch folder, the
// renderer made on the window the program's device holds.
#pragma once

#include "app/GameVazuvav.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// False when the window or its renderer cannot be made. _szName names the window and the
// scratch files.
inline bool fnOpenGameSceneWindow(Game_Vazuvav& _roGame, Plat_CSdlVideoDevice& _roDisplay, const char* _szName, int _iWidth,
                                  int _iHeight)
{
    const std::filesystem::path oHere = std::filesystem::current_path();
    const std::string strGraphics = (oHere / (std::string(_szName) + "-graphics.xml")).string();
    std::ofstream(strGraphics) << "<config><context fullscreen=\"0\" width=\"" << _iWidth << "\" height=\"" << _iHeight
                               << "\" bitdepth=\"32\" multisamples=\"0\"/></config>";
    Game_Vazuvav::SRendererServices oRenderer;
    oRenderer.m_strGraphicConfigFile = strGraphics;
    oRenderer.m_strOptionsFile = (oHere / (std::string(_szName) + "-options.xml")).string();
    oRenderer.m_fnCreateRenderer = [&_roDisplay](const Game_Vazuvav::SRendererRequest& _roRequest) -> std::unique_ptr<Plat_CGpuDevice> {
        Plat_HWindow hWindow = _roRequest.m_hWindow;
        while (_roDisplay.m_fn_poGetNativeWindow(hWindow) == nullptr && Plat_fnGetParent(hWindow) != nullptr)
            hWindow = Plat_fnGetParent(hWindow);
        return Plat_CGlGpuDevice::m_fn_poCreate(_roDisplay.m_fn_poGetNativeWindow(hWindow));
    };
    _roGame.m_fn_vSetRendererServices(oRenderer);
    return _roGame.m_fn_bOpenWindow(_szName, _iWidth, _iHeight, false) && _roGame.m_fn_bCheckGpuAndCreateRenderer();
}

// A career begun on the game object over its game database, its manager on the first of January
// of the database's year and ready for its days to turn; null when no manager is made.
inline GM2_CGameManager_Abstract* fnStartCareer(Game_Vazuvav& _roGame, DBS_CDatabaseData& _roDatabase)
{
    constexpr int iCareerMode = 1;
    DBS_CAccessor(&_roDatabase, GAM_config_gene_i_game_mode).iSet(EROW_Index, 0, iCareerMode);
    _roGame.m_fn_vSetGameManager(_roGame.m_fn_poNewGameManager(iCareerMode));
    GM2_CGameManager_Abstract* poManager = _roGame.m_fn_poGetGameManager();
    if (poManager == nullptr)
        return nullptr;
    poManager->m_fn_vSelectStartDate(1, 1, DBS_CAccessor(&_roDatabase, GAM_config_gene_i_year).iGet(EROW_Index, 0));
    poManager->m_fn_vInitBeforeTeamSelected();
    poManager->m_fn_vInit();
    poManager->m_fn_vUpdateFirstAndLastStage();
    return poManager;
}
