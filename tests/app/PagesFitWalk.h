// Every page of a career's section bar walked at a screen size, from the career save, with each
// page's texts held to their boxes: a text is never drawn wider than its box, and a text shown
// cut ("...") is a label's text longer than its box by nature (a name in a narrow column, a news
// line) that shows whole in the tooltip; no button, tab or column header is ever cut. Each page
// shows names, never the codes the game stores (a field of the names' table below), no panel of
// a screen still to be written, no sentence with a name left out or a text key in brackets, and
// content of its own (no two pages alike); a table with more rows than it shows says so by its
// scroll bar's thumb, a list of the first rows by a line under it. A page that opens a dialog is
// checked with it, then the dialog is closed by Escape; a rider's page and an offer, opened from
// the pages' tables, a news opened from the inbox and a race's results opened from the races'
// winners are checked too. Before the walk the player plays the days until the inbox holds a
// news the rules brought that asks him something, which the walk opens and answers. Each page's frame is kept under the build's artefacts.
#pragma once

#include "GamePagesWalk.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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

// The fields that show a code's name: a label whose id ends so, or a table's column under that
// header (the player's language of the walk is English).
struct SFitNameField
{
    const char* m_szIdEnd;
    const char* m_szHeader;
    const char* m_szKind;
};
const SFitNameField g_aoFitNameFields[] = {
    {".division", "Division", "division"},
    {".country", "Country", "country"},
    {".nationality", "Nationality", "country"},
    {".speciality", "Speciality", "speciality"},
    {".class", "Class", "race class"},
    {".role", "Role", "role"},
    {".status", "Status", "role"},
    {".type", "Type", "rider type"},
};

// Whether a text is a code as the game stores it: a number, or a country's short code ("usa").
bool fnFitIsRawCode(const std::string& _strText)
{
    if (_strText.empty())
        return false;
    const std::size_t uiFirst = _strText[0] == '-' ? 1 : 0;
    if (uiFirst < _strText.size() && _strText.find_first_not_of("0123456789", uiFirst) == std::string::npos)
        return true;
    return _strText.size() >= 2 && _strText.size() <= 3 &&
           std::all_of(_strText.begin(), _strText.end(), [](char _c) { return _c >= 'a' && _c <= 'z'; });
}

// The kind of name a control shows by the table above ("" for none): by its id's end, or for a
// table's cell ("<table>.r<row>.c<column>") by its column's header.
std::string fnFitNameKind(AppTestkit_CProgramHarness& _roRun, const std::string& _strId)
{
    for (const SFitNameField& roField : g_aoFitNameFields)
    {
        const std::string strEnd = roField.m_szIdEnd;
        if (_strId.size() > strEnd.size() && _strId.compare(_strId.size() - strEnd.size(), strEnd.size(), strEnd) == 0)
            return roField.m_szKind;
    }
    const std::size_t uiColumn = _strId.rfind(".c");
    const std::size_t uiRow = _strId.rfind(".r", uiColumn);
    if (uiColumn == std::string::npos || uiRow == std::string::npos || uiColumn + 2 >= _strId.size() ||
        _strId.find_first_not_of("0123456789", uiColumn + 2) != std::string::npos)
        return "";
    const std::string strHeader = _roRun.m_fn_strControlText(_strId.substr(0, uiRow) + ".h" + _strId.substr(uiColumn + 2));
    for (const SFitNameField& roField : g_aoFitNameFields)
        if (strHeader == roField.m_szHeader)
            return roField.m_szKind;
    return "";
}

// What a sentence shows where a name is left out ("" when none is): a text key in brackets, two
// spaces, a space opening the text or before a punctuation mark.
std::string fnFitEmptyName(const std::string& _strText)
{
    for (std::size_t uiOpen = _strText.find('['); uiOpen != std::string::npos; uiOpen = _strText.find('[', uiOpen + 1))
    {
        const std::size_t uiClose = _strText.find(']', uiOpen);
        if (uiClose != std::string::npos && uiClose > uiOpen + 1 &&
            _strText.find_first_not_of("0123456789", uiOpen + 1) == uiClose)
            return "a text key in brackets";
    }
    if (_strText.find("  ") != std::string::npos)
        return "two spaces";
    if (!_strText.empty() && _strText[0] == ' ')
        return "a space opening it";
    for (const char* szGap : {" ,", " .", " ;", " )", "( ", ": ."})
        if (_strText.find(szGap) != std::string::npos)
            return std::string("\"") + szGap + "\"";
    return "";
}

// The tables and lists of the screen with more rows than they show and no thumb to tell it: a
// thumb shorter than its track, of another colour than the track beside it.
std::string fnFitScrollProblems(AppTestkit_CProgramHarness& _roRun)
{
    std::string strProblems;
    for (const std::string& rstrBar : fnFitSplit(_roRun.m_fn_strCallScript("UiTest_ScrollBars")))
    {
        // "<id>:<rows>:<shown>:<first shown>", the bar of a table or of a list of rows.
        const std::string rstrTable = rstrBar.substr(0, rstrBar.rfind(':'));
        const std::size_t uiShown = rstrTable.rfind(':');
        const std::size_t uiRows = uiShown == std::string::npos ? std::string::npos : rstrTable.rfind(':', uiShown - 1);
        if (uiShown == std::string::npos || uiRows == std::string::npos)
            continue;
        const std::string strId = rstrTable.substr(0, uiRows);
        const int iRows = std::stoi(rstrTable.substr(uiRows + 1, uiShown - uiRows - 1));
        const int iShown = std::stoi(rstrTable.substr(uiShown + 1));
        if (iRows <= iShown)
            continue;
        const std::string strWhat = "  the list \"" + strId + "\" shows " + std::to_string(iShown) + " of " +
                                    std::to_string(iRows) + " rows ";
        AppTestkit_SFrameRect oThumb;
        AppTestkit_SFrameRect oTrack;
        if (!_roRun.m_fn_bControlRect(strId + ".thumb", &oThumb) || !_roRun.m_fn_bControlRect(strId + ".track", &oTrack))
        {
            strProblems += strWhat + "without a scroll bar\n";
            continue;
        }
        if (oThumb.m_iHeight <= 0 || oThumb.m_iHeight >= oTrack.m_iHeight - 1 || oTrack.m_iX < 0 ||
            oTrack.m_iX + oTrack.m_iWidth > _roRun.m_fn_iGetWidth() || oTrack.m_iY + oTrack.m_iHeight > _roRun.m_fn_iGetHeight())
        {
            strProblems += strWhat + "with a thumb as long as its track or a track off the screen\n";
            continue;
        }
        // The track beside the thumb: below it, or above it when the thumb is at the track's end.
        AppTestkit_SFrameRect oBeside = oTrack;
        const int iBelow = oTrack.m_iY + oTrack.m_iHeight - (oThumb.m_iY + oThumb.m_iHeight);
        const int iAbove = oThumb.m_iY - oTrack.m_iY;
        if (iBelow >= iAbove)
        {
            oBeside.m_iY = oThumb.m_iY + oThumb.m_iHeight + 1;
            oBeside.m_iHeight = iBelow - 1;
        }
        else
            oBeside.m_iHeight = iAbove - 1;
        AppTestkit_SFrameRect oInside = oThumb;
        oInside.m_iY += 1;
        oInside.m_iHeight = std::max(1, oThumb.m_iHeight - 2);
        const std::uint32_t uiThumb = _roRun.m_fn_uiMeanColour(oInside);
        const std::uint32_t uiTrack = _roRun.m_fn_uiMeanColour(oBeside);
        int iDistance = 0;
        for (int iShift : {0, 8, 16})
            iDistance += std::abs(static_cast<int>((uiThumb >> iShift) & 0xFFu) - static_cast<int>((uiTrack >> iShift) & 0xFFu));
        if (oBeside.m_iHeight <= 0 || iDistance < 24)
            strProblems += strWhat + "with a thumb that does not show on its track\n";
    }
    // The lists of their first rows (the standings, the latest news), each with a line under it
    // that tells how many of all, and the function that counts them ("<in all>:<shown>").
    for (const auto& roList : {std::pair<const char*, const char*>{"stand.more", "UiTest_StandingsRows"},
                               std::pair<const char*, const char*>{"news.more", "UiTest_NewsRows"}})
    {
        if (_roRun.m_fn_poFindControl(roList.first) == nullptr)
            continue;
        const std::string strRows = _roRun.m_fn_strCallScript(roList.second);
        const std::size_t uiColon = strRows.find(':');
        const int iAll = uiColon == std::string::npos ? 0 : std::stoi(strRows.substr(0, uiColon));
        const int iShown = uiColon == std::string::npos ? 0 : std::stoi(strRows.substr(uiColon + 1));
        if (iAll > iShown && _roRun.m_fn_strControlText(roList.first).empty())
            strProblems += "  the list over \"" + std::string(roList.first) + "\" shows " + std::to_string(iShown) + " of " +
                           std::to_string(iAll) + " rows and does not say so\n";
    }
    return strProblems;
}

// What is wrong with the texts of the screen shown now ("" when each fits its box).
std::string fnFitProblems(AppTestkit_CProgramHarness& _roRun)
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
    for (const std::string& rstrId : fnFitSplit(_roRun.m_fn_strCallScript("UiTest_PageTextControls")))
    {
        const std::string strText = _roRun.m_fn_strControlText(rstrId);
        const std::string strShown = "\"" + rstrId + "\" shows \"" + strText + "\"";
        if (rstrId.rfind("placeholder.", 0) == 0)
            strProblems += "  " + strShown + ": the panel of a screen still to be written\n";
        const std::string strKind = fnFitNameKind(_roRun, rstrId);
        if (!strKind.empty() && fnFitIsRawCode(strText))
            strProblems += "  " + strShown + ": a code where a " + strKind + "'s name belongs\n";
        const std::string strGap = fnFitEmptyName(strText);
        if (!strGap.empty())
            strProblems += "  " + strShown + ": a name left out (" + strGap + ")\n";
    }
    return strProblems + fnFitScrollProblems(_roRun);
}

// What a page shows of its own (its texts but the caption of the entry that opened it, which
// names it), "" when no page of the section bar is shown or a dialog covers it.
std::string fnFitPageContent(AppTestkit_CProgramHarness& _roRun, const std::string& _strCaption)
{
    if (_roRun.m_fn_iCallScript("UiTest_PageShown") == 0 || !_roRun.m_fn_strCallScript("UiTest_DialogCancel").empty())
        return "";
    std::vector<std::string> astrTexts;
    for (const std::string& rstrId : fnFitSplit(_roRun.m_fn_strCallScript("UiTest_PageTextControls")))
    {
        const std::string strText = _roRun.m_fn_strControlText(rstrId);
        if (!strText.empty() && strText != _strCaption)
            astrTexts.push_back(strText);
    }
    std::sort(astrTexts.begin(), astrTexts.end());
    std::string strContent;
    for (const std::string& rstrText : astrTexts)
        strContent += rstrText + "\n";
    return strContent;
}

// What the walk keeps: the problems of every page, by page, and the pages seen.
struct SFitWalk
{
    std::string m_strProblems;
    std::vector<std::string> m_astrPages;
    // Each page's content with its name, to find two pages alike.
    std::vector<std::pair<std::string, std::string>> m_aoContents;
};

// The frames a page is given to be built and drawn before it is read.
constexpr int g_iFitSettleFrames = 3;

// A click on a control when it is on the screen (none, and no frame kept, when it is not); the
// page it shows, or the dialog it opens, is read a few frames later under the name the
// function gives, and the step's frame is its screenshot.
void fnAddFitClick(AppTestkit_CProgramHarness& _roRun, const std::string& _strStep,
                   std::function<std::string(AppTestkit_CProgramHarness&)> _fnControl,
                   std::function<std::string(AppTestkit_CProgramHarness&)> _fnPage, SFitWalk* _poWalk)
{
    auto piFrames = std::make_shared<int>(0);
    auto pstrPage = std::make_shared<std::string>();
    _roRun.m_fn_vClickOn(
        _strStep,
        [_fnControl, _fnPage, piFrames, pstrPage](AppTestkit_CProgramHarness& _roHarness) -> std::string {
            *piFrames = 0;
            const std::string strControl = _fnControl(_roHarness);
            if (!strControl.empty())
                *pstrPage = _fnPage(_roHarness);
            return strControl;
        },
        [piFrames, pstrPage, _poWalk](AppTestkit_CProgramHarness& _roHarness) -> std::string {
            if (++*piFrames < g_iFitSettleFrames)
                return "not drawn yet";
            _poWalk->m_astrPages.push_back(*pstrPage);
            std::string strProblems = fnFitProblems(_roHarness);
            const std::size_t uiCaption = pstrPage->rfind(" > ");
            const std::string strContent =
                fnFitPageContent(_roHarness, uiCaption == std::string::npos ? *pstrPage : pstrPage->substr(uiCaption + 3));
            if (!strContent.empty())
            {
                // A tab of a page is the page itself.
                for (const auto& roSeen : _poWalk->m_aoContents)
                    if (roSeen.first == strContent && roSeen.second != *pstrPage &&
                        pstrPage->rfind(roSeen.second + " > ", 0) != 0 && roSeen.second.rfind(*pstrPage + " > ", 0) != 0)
                        strProblems += "  the same content as \"" + roSeen.second + "\"\n";
                _poWalk->m_aoContents.emplace_back(strContent, *pstrPage);
            }
            if (!strProblems.empty())
                _poWalk->m_strProblems += *pstrPage + ":\n" + strProblems;
            return "";
        });
}

// The control's id when it is on the screen, else "".
std::function<std::string(AppTestkit_CProgramHarness&)> fnFitIfShown(const std::string& _strControl)
{
    return [_strControl](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_poFindControl(_strControl) != nullptr ? _strControl : "";
    };
}

// A page's name: the texts of the buttons that lead to it.
std::function<std::string(AppTestkit_CProgramHarness&)> fnFitName(const std::vector<std::string>& _astrControls)
{
    return [_astrControls](AppTestkit_CProgramHarness& _roRun) -> std::string {
        std::string strName;
        for (const std::string& rstrControl : _astrControls)
            strName += (strName.empty() ? "" : " > ") + _roRun.m_fn_strControlText(rstrControl);
        return strName;
    };
}

// The hub, then every section and every entry of each (a dialog an entry opens is read, then
// cancelled as a player cancels it), then the options page's tabs.
// The presses of the days played before the walk, at most, for a news that asks something.
constexpr int g_iFitDayPresses = 60;
constexpr int g_iFitStatePreparation = 28;
constexpr int g_iFitStateResults = 30;

// A news that asks something of the player, as the rules bring one: the days played as a
// player plays them ("Continue"; on a race day its stage simulated and its results left) until
// the inbox holds a news that waits for him (none when the career already holds one).
void fnAddFitAskingNews(AppTestkit_CProgramHarness& _roRun, const std::string& _strSize)
{
    const std::string strStep = _strSize + "-asking";
    auto fnAtRest = [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iState = _roHarness.m_fn_iGetState();
        const std::string strScreen = _roHarness.m_fn_strCurrentScreen();
        if ((iState == g_iPagesStateCalendar && strScreen == "hub") || (iState == g_iFitStatePreparation && strScreen == "race_prep") ||
            (iState == g_iFitStateResults && strScreen == "results"))
            return "";
        return "still moving: state " + std::to_string(iState) + " on \"" + strScreen + "\"";
    };
    for (int i = 0; i < g_iFitDayPresses; ++i)
        _roRun.m_fn_vClickOn(
            strStep + "-day-" + std::to_string(i),
            [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
                const int iState = _roHarness.m_fn_iGetState();
                if (iState == g_iFitStatePreparation)
                    return "prep.simulate";
                if (iState == g_iFitStateResults)
                    return "results.continue";
                if (iState != g_iPagesStateCalendar || !_roHarness.m_fn_strCallScript("UiTest_NewsRowAsking").empty())
                    return "";
                return "hub.continue";
            },
            fnAtRest, 1500);
    _roRun.m_fn_vCheck(strStep + "-news", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (_roHarness.m_fn_iGetState() != g_iPagesStateCalendar)
            return "the days end in state " + std::to_string(_roHarness.m_fn_iGetState());
        return !_roHarness.m_fn_strCallScript("UiTest_NewsRowAsking").empty() ? "" : "no news asks the player anything in the days played";
    });
}

void fnAddFitWalk(AppTestkit_CProgramHarness& _roRun, const std::string& _strSize, SFitWalk* _poWalk)
{
    _roRun.m_fn_vWaitForState(_strSize + "-in-game", g_iPagesStateCalendar, 300);
    _roRun.m_fn_vWaitForControl(_strSize + "-hub-shown", "section.home");
    fnAddFitAskingNews(_roRun, _strSize);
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
                [strSection, strEntry](AppTestkit_CProgramHarness& _roHarness) -> std::string {
                    if (_roHarness.m_fn_poFindControl(strSection) == nullptr || _roHarness.m_fn_poFindControl(strEntry) == nullptr)
                        return "";
                    if (_roHarness.m_fn_iCallScript("UiTest_SectionEntryLeaves", {strEntry}) != 0)
                        return "";
                    return strEntry;
                },
                fnFitName({strSection, strEntry}), _poWalk);
            _roRun.m_fn_vClickOn(strEntryStep + "-cancel", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
                return _roHarness.m_fn_strCallScript("UiTest_DialogCancel");
            });
        }
    }
    // Pages opened from a page as the player opens them: the first rider of the team's riders
    // (a click on his row), the first rider of the transfer market and the offer made to him.
    _roRun.m_fn_vClick(_strSize + "-team-again", "section0");
    _roRun.m_fn_vClick(_strSize + "-riders-again", "section.item0");
    _roRun.m_fn_vWaitForControl(_strSize + "-roster-shown", "roster.table.r0.c0");
    fnAddFitClick(_roRun, _strSize + "-rider-page", fnFitIfShown("roster.table.r0.c0"),
                  fnFitName({"section0", "section.item0", "roster.table.r0.c0"}), _poWalk);
    _roRun.m_fn_vClick(_strSize + "-transfers-again", "section2");
    _roRun.m_fn_vClick(_strSize + "-market-again", "section.item0");
    _roRun.m_fn_vWaitForControl(_strSize + "-market-shown", "market.table.r0.c0");
    fnAddFitClick(_roRun, _strSize + "-market-rider", fnFitIfShown("market.table.r0.c0"),
                  fnFitName({"section2", "section.item0", "market.table.r0.c0"}), _poWalk);
    fnAddFitClick(_roRun, _strSize + "-market-offer", fnFitIfShown("market.offer"),
                  fnFitName({"section2", "section.item0", "market.offer"}), _poWalk);
    // The news as the player reads them from the inbox: its first row's news opened; the news
    // that waits for an answer (the days before the walk brought one) opened and answered with
    // its first answer.
    _roRun.m_fn_vClick(_strSize + "-news-again", "section5");
    _roRun.m_fn_vClick(_strSize + "-inbox-again", "section.item0");
    _roRun.m_fn_vWaitForControl(_strSize + "-inbox-shown", "news.r0.open");
    fnAddFitClick(_roRun, _strSize + "-news-item", fnFitIfShown("news.r0.open"), fnFitName({"section5", "section.item0", "news.r0.date"}),
                  _poWalk);
    _roRun.m_fn_vClickOn(_strSize + "-news-item-back", fnFitIfShown("news.item.back"));
    _roRun.m_fn_vWaitForControl(_strSize + "-inbox-back", "news.r0.open");
    fnAddFitClick(_roRun, _strSize + "-news-question", fnFitIfShown("news.question.open"),
                  fnFitName({"section5", "section.item0", "news.question.open"}), _poWalk);
    fnAddFitClick(_roRun, _strSize + "-news-answered", fnFitIfShown("news.item.answer0"),
                  fnFitName({"section5", "section.item0", "news.item.answer0"}), _poWalk);
    // Whether the walk has answered a news (what came of the answer shown), or followed one to
    // the market's page.
    auto pbAnswered = std::make_shared<bool>(false);
    auto fnNoteAnswered = [pbAnswered](AppTestkit_CProgramHarness& _roHarness) {
        if (!_roHarness.m_fn_strControlText("news.item.outcome0").empty() ||
            (_roHarness.m_fn_poFindControl("market.table") != nullptr && _roHarness.m_fn_poFindControl("news.item.back") == nullptr))
            *pbAnswered = true;
    };
    _roRun.m_fn_vDo(_strSize + "-news-answered-read", fnNoteAnswered);
    // The first news of the inbox that asks something of the player (an answer, a page of the
    // office, the market's), opened; answered, or followed to the market.
    _roRun.m_fn_vClick(_strSize + "-news-for-answer", "section5");
    _roRun.m_fn_vClick(_strSize + "-inbox-for-answer", "section.item0");
    _roRun.m_fn_vWaitForControl(_strSize + "-inbox-for-answer-shown", "news.r0.open");
    auto pstrRow = std::make_shared<std::string>();
    fnAddFitClick(
        _roRun, _strSize + "-news-asking",
        [pstrRow](AppTestkit_CProgramHarness& _roHarness) -> std::string {
            *pstrRow = _roHarness.m_fn_strCallScript("UiTest_NewsRowAsking");
            return *pstrRow;
        },
        [pstrRow](AppTestkit_CProgramHarness& _roHarness) -> std::string {
            return _roHarness.m_fn_strControlText("section5") + " > " + _roHarness.m_fn_strControlText("section.item0") + " > " +
                   _roHarness.m_fn_strControlText(pstrRow->substr(0, pstrRow->size() - 5) + ".date");
        },
        _poWalk);
    fnAddFitClick(_roRun, _strSize + "-news-asking-answered", fnFitIfShown("news.item.answer0"),
                  fnFitName({"section5", "section.item0", "news.item.answer0"}), _poWalk);
    _roRun.m_fn_vDo(_strSize + "-news-asking-answered-read", fnNoteAnswered);
    // A transfer's news leads to the market's page: the transfers' first page, named as the bar
    // names it.
    fnAddFitClick(_roRun, _strSize + "-news-asking-market", fnFitIfShown("news.item.market"),
                  [_poWalk](AppTestkit_CProgramHarness& _roHarness) -> std::string {
                      const std::string strSection = _roHarness.m_fn_strControlText("section2") + " > ";
                      for (const std::string& rstrPage : _poWalk->m_astrPages)
                          if (rstrPage.rfind(strSection, 0) == 0)
                              return rstrPage;
                      return strSection;
                  },
                  _poWalk);
    _roRun.m_fn_vDo(_strSize + "-news-asking-market-read", fnNoteAnswered);
    _roRun.m_fn_vCheck(_strSize + "-a-news-answered", [pbAnswered](AppTestkit_CProgramHarness&) -> std::string {
        return *pbAnswered ? "" : "the walk answered no news: none in the inbox asks something";
    });
    // A race of the races' winners opened on its results.
    _roRun.m_fn_vClick(_strSize + "-results-again", "section4");
    _roRun.m_fn_vClick(_strSize + "-races-again", "section.item1");
    _roRun.m_fn_vWaitForControl(_strSize + "-races-shown", "stand.r0.open");
    fnAddFitClick(_roRun, _strSize + "-race-results", fnFitIfShown("stand.r0.open"),
                  fnFitName({"section4", "section.item1", "stand.r0.b"}), _poWalk);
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
