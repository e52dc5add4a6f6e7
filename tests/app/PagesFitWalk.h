// Every page of a career's section bar walked at a screen size, from the career save, with each
// page's texts held to their boxes: a text is never drawn wider than its box, and a text shown
// cut ("...") is a label's text longer than its box by nature (a name in a narrow column, a news
// line) that shows whole in the tooltip; no button, tab or column header is ever cut. A page
// that opens a dialog is checked with it, then the dialog is closed by Escape. Each page's frame
// is kept under the build's artefacts.
#pragma once

#include "GamePagesWalk.h"

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// More sections and entries than a career's bar shows: the walk clicks those that are there.
constexpr int g_iFitMaxSections = 8;
constexpr int g_iFitMaxEntries = 8;

// A screen size's Options.xml: the window the player chose.
std::string fnFitOptions(const std::string& _strRun, int _iWidth, int _iHeight)
{
    const std::string strOptions = (std::filesystem::current_path() / (_strRun + "-Options.xml")).string();
    std::ofstream(strOptions) << "<Options><param autodetect=\"0\" language=\"English\" fullscreen=\"0\" shadows=\"1\""
                                 " hardwaremouse=\"0\" width=\"" << _iWidth << "\" height=\"" << _iHeight
                              << "\" bits=\"32\" antialiasing=\"0\" volmusic=\"60\" volcomment=\"80\" volfx=\"80\""
                                 " vertex_shader=\"2\" pixel_shader=\"2\" database=\"OfficialRelease.cdb\"/></Options>";
    return strOptions;
}

std::vector<std::string> fnFitSplit(const std::string& _strList)
{
    std::vector<std::string> astrItems;
    std::size_t uiStart = 0;
    for (std::size_t uiAt = _strList.find(';'); uiAt != std::string::npos; uiAt = _strList.find(';', uiStart))
    {
        astrItems.push_back(_strList.substr(uiStart, uiAt - uiStart));
        uiStart = uiAt + 1;
    }
    return astrItems;
}

// Whether a control's id names a column's header of a table ("<table>.h<column>").
bool fnFitIsHeader(const std::string& _strId)
{
    const std::size_t uiDot = _strId.rfind(".h");
    if (uiDot == std::string::npos || uiDot + 2 >= _strId.size())
        return false;
    return _strId.find_first_not_of("0123456789", uiDot + 2) == std::string::npos;
}

// What is wrong with the texts of the screen shown now ("" when each fits its box).
std::string fnFitProblems(App_CProgramHarness& _roRun)
{
    constexpr int iKindLabel = 3;
    std::string strProblems;
    for (const std::string& rstrId : fnFitSplit(_roRun.m_fn_strCallScript("UiTest_OverflowControls")))
        strProblems += "  \"" + rstrId + "\" is drawn wider than its box: \"" + _roRun.m_fn_strControlText(rstrId) + "\"\n";
    for (const std::string& rstrCut : fnFitSplit(_roRun.m_fn_strCallScript("UiTest_CutControls")))
    {
        // "<id>:<kind>:<tip>"
        const std::size_t uiTip = rstrCut.rfind(':');
        const std::size_t uiKind = rstrCut.rfind(':', uiTip - 1);
        if (uiTip == std::string::npos || uiKind == std::string::npos)
        {
            strProblems += "  unreadable cut control \"" + rstrCut + "\"\n";
            continue;
        }
        const std::string strId = rstrCut.substr(0, uiKind);
        const int iKind = std::stoi(rstrCut.substr(uiKind + 1, uiTip - uiKind - 1));
        const bool bTip = rstrCut.substr(uiTip + 1) == "1";
        const std::string strShown = "\"" + strId + "\" is cut: \"" + _roRun.m_fn_strControlText(strId) + "\"";
        if (iKind != iKindLabel)
            strProblems += "  " + strShown + " (a control's own text)\n";
        else if (fnFitIsHeader(strId))
            strProblems += "  " + strShown + " (a column's header)\n";
        else if (!bTip)
            strProblems += "  " + strShown + " without its whole text in the tooltip\n";
    }
    return strProblems;
}

// What the walk keeps: the problems of every page, by page, and the pages seen.
struct SFitWalk
{
    std::string m_strProblems;
    std::vector<std::string> m_astrPages;
};

// The frames a page is given to be built and drawn before it is read.
constexpr int g_iFitSettleFrames = 3;

// A click on a control when it is on the screen (none, and no frame kept, when it is not); the
// page it shows, or the dialog it opens, is read a few frames later under the name the
// function gives, and the step's frame is its screenshot.
void fnAddFitClick(App_CProgramHarness& _roRun, const std::string& _strStep,
                   std::function<std::string(App_CProgramHarness&)> _fnControl,
                   std::function<std::string(App_CProgramHarness&)> _fnPage, SFitWalk* _poWalk)
{
    auto piFrames = std::make_shared<int>(0);
    auto pstrPage = std::make_shared<std::string>();
    _roRun.m_fn_vClickOn(
        _strStep,
        [_fnControl, _fnPage, piFrames, pstrPage](App_CProgramHarness& _roHarness) -> std::string {
            *piFrames = 0;
            const std::string strControl = _fnControl(_roHarness);
            if (!strControl.empty())
                *pstrPage = _fnPage(_roHarness);
            return strControl;
        },
        [piFrames, pstrPage, _poWalk](App_CProgramHarness& _roHarness) -> std::string {
            if (++*piFrames < g_iFitSettleFrames)
                return "not drawn yet";
            _poWalk->m_astrPages.push_back(*pstrPage);
            const std::string strProblems = fnFitProblems(_roHarness);
            if (!strProblems.empty())
                _poWalk->m_strProblems += *pstrPage + ":\n" + strProblems;
            return "";
        });
}

// The control's id when it is on the screen, else "".
std::function<std::string(App_CProgramHarness&)> fnFitIfShown(const std::string& _strControl)
{
    return [_strControl](App_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_poFindControl(_strControl) != nullptr ? _strControl : "";
    };
}

// A page's name: the texts of the buttons that lead to it.
std::function<std::string(App_CProgramHarness&)> fnFitName(const std::vector<std::string>& _astrControls)
{
    return [_astrControls](App_CProgramHarness& _roRun) -> std::string {
        std::string strName;
        for (const std::string& rstrControl : _astrControls)
            strName += (strName.empty() ? "" : " > ") + _roRun.m_fn_strControlText(rstrControl);
        return strName;
    };
}

// The hub, then every section and every entry of each (a dialog an entry opens is read, then
// cancelled as a player cancels it), then the options page's tabs.
void fnAddFitWalk(App_CProgramHarness& _roRun, const std::string& _strSize, SFitWalk* _poWalk)
{
    _roRun.m_fn_vWaitForState(_strSize + "-in-game", g_iPagesStateCalendar, 300);
    _roRun.m_fn_vWaitForControl(_strSize + "-hub-shown", "section.home");
    fnAddFitClick(_roRun, _strSize + "-hub", fnFitIfShown("section.home"), fnFitName({"section.home"}), _poWalk);
    for (int iSection = 0; iSection < g_iFitMaxSections; ++iSection)
    {
        const std::string strSection = "section" + std::to_string(iSection);
        const std::string strStep = _strSize + "-s" + std::to_string(iSection);
        fnAddFitClick(_roRun, strStep, fnFitIfShown(strSection), fnFitName({strSection}), _poWalk);
        for (int iEntry = 0; iEntry < g_iFitMaxEntries; ++iEntry)
        {
            const std::string strEntry = "section.item" + std::to_string(iEntry);
            const std::string strEntryStep = strStep + "-e" + std::to_string(iEntry);
            // An entry of this section only (the section's button is on the screen with it) that
            // shows a page or a dialog: one that runs a game action leaves the hub.
            fnAddFitClick(
                _roRun, strEntryStep,
                [strSection, strEntry](App_CProgramHarness& _roHarness) -> std::string {
                    if (_roHarness.m_fn_poFindControl(strSection) == nullptr || _roHarness.m_fn_poFindControl(strEntry) == nullptr)
                        return "";
                    if (_roHarness.m_fn_iCallScript("UiTest_SectionEntryLeaves", {strEntry}) != 0)
                        return "";
                    return strEntry;
                },
                fnFitName({strSection, strEntry}), _poWalk);
            _roRun.m_fn_vClickOn(strEntryStep + "-cancel", [](App_CProgramHarness& _roHarness) -> std::string {
                return _roHarness.m_fn_strCallScript("UiTest_DialogCancel");
            });
        }
    }
    // The options page's tabs.
    _roRun.m_fn_vClick(_strSize + "-game-section", g_szGameSection);
    _roRun.m_fn_vClick(_strSize + "-options-page", g_szOptionsPage);
    _roRun.m_fn_vWaitForControl(_strSize + "-options-shown", "options.tabs");
    for (const char* szTab : {"options.tabs.t0", "options.tabs.t1", "options.tabs.t2"})
        fnAddFitClick(_roRun, _strSize + "-" + szTab, fnFitIfShown(szTab), fnFitName({g_szGameSection, g_szOptionsPage, szTab}),
                      _poWalk);
    _roRun.m_fn_vClick(_strSize + "-options-cancel", "options.cancel");
    _roRun.m_fn_vWaitForControl(_strSize + "-options-closed", "options.tabs", false);
}

} // namespace
