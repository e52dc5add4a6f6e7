// The walk through the menus the program tests play, on the real devices and on the null ones.
#pragma once

#include "HarnessDisplays.h"

#include <string>

namespace {

constexpr int g_iKeyReturn = 0x0D;

App_SHarnessSetup fnWalkSetup(const char* _szRun)
{
    App_SHarnessSetup oSetup;
    oSetup.m_strInstallFolder = VZV_GAME_DIR;
    oSetup.m_strScriptsFolder = VZV_SCRIPTS_DIR;
    oSetup.m_strArtefactsFolder = std::string(VZV_ARTEFACTS_DIR) + "/" + _szRun;
    oSetup.m_astrArguments = {"-english", "-noassert"};
    return oSetup;
}

// A control's text is drawn: its rectangle lights pixels (nothing to look at on the null devices).
App_CProgramHarness::FCheck fnHoldsText(const std::string& _strControl, int _iMinLit = 20)
{
    return [_strControl, _iMinLit](App_CProgramHarness& _roRun) -> std::string {
        App_SFrameRect oRect;
        if (!_roRun.m_fn_bControlRect(_strControl, &oRect))
            return "no control \"" + _strControl + "\"";
        if (!_roRun.m_fn_bIsReal())
            return "";
        const int iLit = _roRun.m_fn_iLitPixels(oRect);
        return iLit >= _iMinLit ? "" : "\"" + _strControl + "\" lights " + std::to_string(iLit) + " pixels";
    };
}

void fnAddWalk(App_CProgramHarness& _roRun)
{
    _roRun.m_fn_vWaitForState("title", 4);
    _roRun.m_fn_vCheck("title-lit", fnHoldsText("placeholder.name"));
    _roRun.m_fn_vKey("title-key", g_iKeyReturn);
    _roRun.m_fn_vWaitForState("main-menu", 6);
    _roRun.m_fn_vClick("quit", "placeholder.back");
}

} // namespace
