// The options screen as a player sets it, the steps the program tests play on the real devices
// and on the null ones: the screen modes listed are the adapter's, a volume is heard as its
// slider moves and Cancel restores every option, the glow is greyed until post-processing is
// ticked, OK writes "Options.xml", the scenery's quality into "StageBuilder.xml" and the
// post-processing and its glow into "GraphicConfig.xml", and French then English changes the main
// menu's entries and back.
#pragma once

#include "MenuWalk.h"
#include "database/DatabaseData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int g_iOptionForests = 10;
constexpr int g_iOptionWidth = 11;
constexpr int g_iOptionHeight = 12;
constexpr int g_iOptionCity = 16;
constexpr int g_iOptionMusic = 24;
constexpr int g_iOptionLanguage = 27;
constexpr int g_iOptionPostProcessing = 44;
constexpr int g_iOptionGlow = 45;

float fnOption(const AppTestkit_CProgramHarness& _roRun, int _iOption)
{
    DBS_CDatabaseData* poLocal = _roRun.m_fn_roGetParts().m_poLocalDatabase;
    return poLocal != nullptr ? poLocal->GetFloatData("GAM_option.gene_f_value", EROW_Key, _iOption) : -1.0f;
}

// The music option, the music's volume as heard and the menus' playlist's (thousandths; the
// playlist's channel keeps 256 steps).
AppTestkit_CProgramHarness::FCheck fnMusicIs(float _fOption)
{
    return [_fOption](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const float fOption = fnOption(_roRun, g_iOptionMusic);
        const int iHeard = _roRun.m_fn_iCallScript("UiTest_MusicVolume");
        const int iPlaylist = _roRun.m_fn_iCallScript("UiTest_PlaylistVolume");
        const int iWanted = static_cast<int>(_fOption * 10.0f);
        if (std::fabs(fOption - _fOption) > 0.01f || std::abs(iHeard - iWanted) > 1 || std::abs(iPlaylist - iWanted) > 4)
            return "option 24 is " + std::to_string(fOption) + ", the music heard at " + std::to_string(iHeard) + "/1000, the playlist at " +
                   std::to_string(iPlaylist) + "/1000";
        return "";
    };
}

AppTestkit_CProgramHarness::FCheck fnEntryReads(const std::string& _strText)
{
    return [_strText](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strText = _roRun.m_fn_strControlText("main.new_game");
        return strText == _strText ? "" : "the first entry reads \"" + strText + "\"";
    };
}

// A check box as it is shown: ticked or not, greyed or not.
AppTestkit_CProgramHarness::FCheck fnCheckBoxIs(const std::string& _strControl, bool _bTicked, bool _bGreyed)
{
    return [_strControl, _bTicked, _bGreyed](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iShown = _roRun.m_fn_iCallScript("UiTest_CheckBox", {_strControl});
        if (iShown == (_bTicked ? 1 : 0) + (_bGreyed ? 2 : 0))
            return "";
        if (iShown < 0)
            return "no check box \"" + _strControl + "\"";
        return "\"" + _strControl + "\" is " + ((iShown & 1) != 0 ? "ticked" : "not ticked") + " and " +
               ((iShown & 2) != 0 ? "greyed" : "not greyed");
    };
}

// Every text of the screen is shown whole, none cut to its control's width.
AppTestkit_CProgramHarness::FCheck fnNothingCut()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strCut = _roRun.m_fn_strCallScript("UiTest_FirstCut");
        return strCut.empty() ? "" : "the text of \"" + strCut + "\" is cut on \"" + _roRun.m_fn_strCurrentScreen() + "\"";
    };
}

// The darkest pixel of a control (the mean of its channels): its text's ink, where it is drawn
// darkest; 255 when the control is not found.
int fnDarkest(AppTestkit_CProgramHarness& _roRun, const std::string& _strControl)
{
    AppTestkit_SFrameRect oRect;
    if (!_roRun.m_fn_bControlRect(_strControl, &oRect))
        return 255;
    int iDarkest = 255;
    for (std::uint32_t uiPixel : _roRun.m_fn_auiGetRegion(oRect))
        iDarkest = std::min(iDarkest, static_cast<int>(((uiPixel >> 16) & 0xFF) + ((uiPixel >> 8) & 0xFF) + (uiPixel & 0xFF)) / 3);
    return iDarkest;
}

// On a real display, the glow's box and text are drawn faded beside the post-processing's when
// greyed, and as dark when not (nothing to look at on the null devices).
AppTestkit_CProgramHarness::FCheck fnGlowDrawnGreyed(bool _bGreyed)
{
    return [_bGreyed](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (!_roRun.m_fn_bIsReal())
            return "";
        const int iGlow = fnDarkest(_roRun, "options.glow");
        const int iPost = fnDarkest(_roRun, "options.post_processing");
        // Two fifths of the ink over the paper leave the darkest pixel well above the ink's.
        const bool bFaded = iGlow > iPost + 60;
        if (bFaded == _bGreyed)
            return "";
        return "the glow's darkest pixel is " + std::to_string(iGlow) + ", the post-processing's " + std::to_string(iPost);
    };
}

std::string fnReadText(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// An element of a file as written, from its name to its end ("" without the element).
std::string fnElementText(const std::string& _strFile, const std::string& _strElement)
{
    const std::string strText = fnReadText(_strFile);
    const std::size_t uiStart = strText.find("<" + _strElement + " ");
    return uiStart == std::string::npos ? "" : strText.substr(uiStart, strText.find('>', uiStart) - uiStart);
}

// Chooses a language (its item in the list) and leaves by OK.
void fnChooseLanguage(AppTestkit_CProgramHarness& _roRun, const std::string& _strStep, int _iItem)
{
    _roRun.m_fn_vClick(_strStep + "-options", "main.options");
    _roRun.m_fn_vWaitForScreen(_strStep + "-screen", "options");
    _roRun.m_fn_vClick(_strStep + "-open-list", "options.language");
    _roRun.m_fn_vClick(_strStep + "-language", "options.language.i" + std::to_string(_iItem));
    _roRun.m_fn_vClick(_strStep + "-ok", "options.ok");
    _roRun.m_fn_vWaitForScreen(_strStep + "-main-menu", "main_menu");
}

// What the walk keeps between its steps: the options file, the music and towns options found
// first.
struct SOptionsWalk
{
    std::string m_strOptionsFile;
    float m_fMusicBefore = -1.0f;
    float m_fCityBefore = -1.0f;
};

// The walk on a run made by fnWalkSetup(_szRun, false) ("-english" would hold the texts English).
// On a real display, the controls are also seen drawn.
[[maybe_unused]] void fnAddOptionsWalk(AppTestkit_CProgramHarness& _roWalk, const char* _szRun, SOptionsWalk* _poState)
{
    _poState->m_strOptionsFile = (std::filesystem::current_path() / _szRun / "UserHome/AppData/Config/Options.xml").string();

    _roWalk.m_fn_vWaitForState("title", g_iStateTitle);
    _roWalk.m_fn_vKey("title-key", g_iKeyReturn);
    _roWalk.m_fn_vWaitForScreen("main-menu", "main_menu");
    _roWalk.m_fn_vCheck("english-first", fnEntryReads("New game"));
    _roWalk.m_fn_vClick("options", "main.options");
    _roWalk.m_fn_vWaitForScreen("options-screen", "options");
    for (const char* szControl : {"options.mode", "options.full_screen", "options.music", "options.language", "options.speed",
                                  "options.ok", "options.cancel"})
        _roWalk.m_fn_vCheck(std::string("drawn-") + szControl, fnHoldsText(szControl, 10));
    _roWalk.m_fn_vCheck("the-adapters-modes", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        DBS_CDatabaseData* poLocal = _roRun.m_fn_roGetParts().m_poLocalDatabase;
        if (poLocal == nullptr || poLocal->GetNumRows("DYN_display_device.IDdisplay_device") <= 0)
            return "no display adapter in the local database";
        const int iAdapter = poLocal->GetIntData("DYN_display_device.IDdisplay_device", EROW_Index, 0);
        int iModes = 0;
        for (int iRow = 0; iRow < poLocal->GetNumRows("DYN_video_mode.fkIDdisplay_device"); ++iRow)
            iModes += poLocal->GetIntData("DYN_video_mode.fkIDdisplay_device", EROW_Index, iRow) == iAdapter ? 1 : 0;
        int iItems = 0;
        while (_roRun.m_fn_poFindControl("options.mode.i" + std::to_string(iItems)) != nullptr)
            ++iItems;
        // SDL's offscreen driver offers no mode; the null display's adapter has its list. A
        // window of a size the adapter does not list is shown after them as it is.
        const std::string strWindow = std::to_string(static_cast<int>(fnOption(_roRun, g_iOptionWidth))) + " x " +
                                      std::to_string(static_cast<int>(fnOption(_roRun, g_iOptionHeight)));
        const bool bWindowAfter = iItems == iModes + 1 && _roRun.m_fn_strControlText("options.mode.i" + std::to_string(iModes)) == strWindow;
        if ((iItems != iModes && !bWindowAfter) || (iModes == 0 && !_roRun.m_fn_bIsReal()))
            return std::to_string(iItems) + " modes listed for the adapter's " + std::to_string(iModes);
        if (_roRun.m_fn_strControlText("options.mode").empty())
            return "the screen mode's box is empty";
        return "";
    });
    _roWalk.m_fn_vCheck("options-fit", fnNoOverflow());
    _roWalk.m_fn_vCheck("options-whole", fnNothingCut());
    // The glow means nothing without the post-processing: greyed, a click on it does nothing.
    _roWalk.m_fn_vCheck("glow-greyed", fnCheckBoxIs("options.glow", false, true));
    _roWalk.m_fn_vCheck("glow-drawn-greyed", fnGlowDrawnGreyed(true));
    _roWalk.m_fn_vClick("glow-while-greyed", "options.glow");
    _roWalk.m_fn_vCheck("glow-still-greyed", fnCheckBoxIs("options.glow", false, true));
    _roWalk.m_fn_vClick("post-processing", "options.post_processing");
    _roWalk.m_fn_vWaitUntil("glow-given-back", fnCheckBoxIs("options.glow", false, false));
    _roWalk.m_fn_vCheck("glow-drawn-plain", fnGlowDrawnGreyed(false));
    _roWalk.m_fn_vDo("music-before", [_poState](AppTestkit_CProgramHarness& _roRun) { _poState->m_fMusicBefore = fnOption(_roRun, g_iOptionMusic); });
    _roWalk.m_fn_vDo("music-at-0.3", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("UiTest_SetSlider", {"options.music", "30"}); });
    _roWalk.m_fn_vWaitFrames("music-heard", 2);
    _roWalk.m_fn_vCheck("music-option-and-volume", fnMusicIs(30.0f));
    _roWalk.m_fn_vClick("cancel", "options.cancel");
    _roWalk.m_fn_vWaitForScreen("cancelled", "main_menu");
    _roWalk.m_fn_vCheck("all-restored", [_poState](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_poState->m_fMusicBefore < 0.0f)
            return "no music option before";
        return fnMusicIs(_poState->m_fMusicBefore)(_roRun);
    });
    _roWalk.m_fn_vCheck("no-file-on-cancel", [_poState](AppTestkit_CProgramHarness&) -> std::string {
        return fnReadText(_poState->m_strOptionsFile).find("volmusic=\"30\"") == std::string::npos ? "" : "Cancel wrote the options";
    });
    _roWalk.m_fn_vCheck("post-processing-restored", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return fnOption(_roRun, g_iOptionPostProcessing) == 0.0f ? "" : "Cancel kept the post-processing ticked";
    });

    // OK writes the file, the option as set, read back equal.
    _roWalk.m_fn_vClick("options-again", "main.options");
    _roWalk.m_fn_vWaitForScreen("options-again-screen", "options");
    _roWalk.m_fn_vDo("music-at-0.3-again", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("UiTest_SetSlider", {"options.music", "30"}); });
    // The scenery's quality: the forests' level as its slider is left (the machine's video memory
    // may hold it lower), detailed towns turned over; both into the stage builder's file.
    _roWalk.m_fn_vDo("forests-at-0.8", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("UiTest_SetSlider", {"options.forests", "0.8"}); });
    _roWalk.m_fn_vDo("city-before", [_poState](AppTestkit_CProgramHarness& _roRun) { _poState->m_fCityBefore = fnOption(_roRun, g_iOptionCity); });
    _roWalk.m_fn_vClick("city", "options.city");
    // Post-processing and its glow, both ticked: the glow is given back once its box is.
    _roWalk.m_fn_vCheck("glow-greyed-again", fnCheckBoxIs("options.glow", false, true));
    _roWalk.m_fn_vClick("post-processing-on", "options.post_processing");
    _roWalk.m_fn_vWaitUntil("glow-usable", fnCheckBoxIs("options.glow", false, false));
    _roWalk.m_fn_vClick("glow-on", "options.glow");
    _roWalk.m_fn_vCheck("glow-ticked", fnCheckBoxIs("options.glow", true, false));
    _roWalk.m_fn_vWaitFrames("music-heard-again", 2);
    _roWalk.m_fn_vClick("ok", "options.ok");
    _roWalk.m_fn_vWaitForScreen("written", "main_menu");
    _roWalk.m_fn_vCheck("file-written", [_poState](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strFile = fnReadText(_poState->m_strOptionsFile);
        if (strFile.find("volmusic=\"30\"") == std::string::npos)
            return "Options.xml holds: " + strFile;
        return fnMusicIs(30.0f)(_roRun);
    });
    _roWalk.m_fn_vCheck("quality-written", [_poState](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const float fCity = 1.0f - _poState->m_fCityBefore;
        const float fForests = fnOption(_roRun, g_iOptionForests);
        if (fForests > 1.0f || fnOption(_roRun, g_iOptionCity) != fCity)
            return "forests " + std::to_string(fForests) + ", towns " + std::to_string(fnOption(_roRun, g_iOptionCity));
        const std::string strFile =
            fnReadText((std::filesystem::path(_poState->m_strOptionsFile).parent_path() / "StageBuilder.xml").string());
        const std::string strForests = "forests=\"" + std::to_string(static_cast<int>(fForests)) + "\"";
        const std::string strCity = "city=\"" + std::to_string(static_cast<int>(fCity)) + "\"";
        return strFile.find(strForests) != std::string::npos && strFile.find(strCity) != std::string::npos
                   ? ""
                   : "StageBuilder.xml holds: " + strFile;
    });

    _roWalk.m_fn_vCheck("post-processing-written", [_poState](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (fnOption(_roRun, g_iOptionPostProcessing) != 1.0f || fnOption(_roRun, g_iOptionGlow) != 1.0f)
            return "options 44 and 45 are " + std::to_string(fnOption(_roRun, g_iOptionPostProcessing)) + " and " +
                   std::to_string(fnOption(_roRun, g_iOptionGlow));
        const std::string strOptions = fnElementText(_poState->m_strOptionsFile, "param");
        if (strOptions.find("postprocessing=\"1\"") == std::string::npos || strOptions.find("glow=\"1\"") == std::string::npos)
            return "Options.xml holds " + strOptions;
        const std::string strGraphic = fnElementText(
            (std::filesystem::path(_poState->m_strOptionsFile).parent_path() / "GraphicConfig.xml").string(), "postprocessing");
        return strGraphic.find("enabled=\"1\"") != std::string::npos && strGraphic.find("glow=\"1\"") != std::string::npos
                   ? ""
                   : "GraphicConfig.xml holds " + strGraphic;
    });

    // French, then English: the main menu's entries follow.
    fnChooseLanguage(_roWalk, "french", 1);
    _roWalk.m_fn_vCheck("french-entries", fnEntryReads("Nouvelle partie"));
    _roWalk.m_fn_vCheck("french-fits", fnNoOverflow());
    _roWalk.m_fn_vCheck("french-written", [_poState](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (static_cast<int>(fnOption(_roRun, g_iOptionLanguage)) != 22)
            return "option 27 is " + std::to_string(fnOption(_roRun, g_iOptionLanguage));
        return fnReadText(_poState->m_strOptionsFile).find("language=\"French\"") != std::string::npos ? "" : "no French in Options.xml";
    });
    fnChooseLanguage(_roWalk, "english", 0);
    _roWalk.m_fn_vCheck("english-again", fnEntryReads("New game"));
}

} // namespace
