// The status bar's window class: its parts and texts, kept by window.
#include "devices/video/StatusBar.h"

#include <map>

namespace {

// Keeps the part ends and texts of each status bar in a map keyed by window, and lets window
// messages read and change them. fnStatusBarProc makes the entry on create, erases it on destroy
// and serves the messages in between. The getters at the end send it a pointer to a local, which
// it fills before the send returns.
struct SStatusBar
{
    std::vector<int> m_aiParts;
    std::vector<std::string> m_astrTexts;
};

std::map<Plat_HWindow, SStatusBar>& fnBars()
{
    static std::map<Plat_HWindow, SStatusBar> s_oBars;
    return s_oBars;
}

Plat_LResult fnStatusBarProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    switch (_uiMessage)
    {
    case Plat_eWM_Create:
        // Starts with one part and one empty text; the two vectors must stay equally long.
        fnBars()[_hWindow] = SStatusBar{{-1}, {""}};
        return 0;
    case Plat_eWM_Destroy:
        fnBars().erase(_hWindow);
        return 0;
    case Plat_eSB_SetParts:
    {
        const int iCount = int(_wParam);
        const int* aiEnds = reinterpret_cast<const int*>(_lParam);
        // The limit of 256 matches Plat_eSB_SetText, which takes the part from the low byte and so
        // reaches 0 to 255.
        if (iCount < 1 || iCount > 256 || aiEnds == nullptr)
            return 0;
        SStatusBar& roBar = fnBars()[_hWindow];
        roBar.m_aiParts.assign(aiEnds, aiEnds + iCount);
        // Parts that remain keep their texts, new ones start empty, and texts past the new count
        // are lost.
        roBar.m_astrTexts.resize(std::size_t(iCount));
        return 1;
    }
    case Plat_eSB_SetText:
    {
        SStatusBar& roBar = fnBars()[_hWindow];
        const char* szText = reinterpret_cast<const char*>(_lParam);
        const std::size_t uiPart = _wParam & 0xFF;
        if (uiPart >= roBar.m_astrTexts.size())
            return 0;
        roBar.m_astrTexts[uiPart] = szText != nullptr ? szText : "";
        return 1;
    }
    case Plat_eSB_GetText:
    {
        const SStatusBar& roBar = fnBars()[_hWindow];
        auto* pstrText = reinterpret_cast<std::string*>(_lParam);
        if (pstrText != nullptr)
            *pstrText = _wParam < roBar.m_astrTexts.size() ? roBar.m_astrTexts[_wParam] : std::string();
        return 0;
    }
    case Plat_eSB_GetParts:
    {
        const SStatusBar& roBar = fnBars()[_hWindow];
        // A null pointer is allowed and just asks for the count.
        if (auto* paiParts = reinterpret_cast<std::vector<int>*>(_lParam))
            *paiParts = roBar.m_aiParts;
        return Plat_LResult(roBar.m_aiParts.size());
    }
    default:
        return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
    }
}

} // namespace

Plat_HWindow Plat_fnCreateStatusBar(Plat_HWindow _hParent)
{
    if (!Plat_fnIsWindow(_hParent))
        return nullptr;
    Plat_fnRegisterWindowClass(PLAT_STATUS_BAR_CLASS, 0, &fnStatusBarProc);
    Plat_SRect oClient;
    Plat_fnGetClientRect(_hParent, &oClient);
    // Placed at the client area's bottom edge with height 0: in an 800 by 600 client it sits at
    // (0, 600), 800 wide.
    return Plat_fnCreateWindow(PLAT_STATUS_BAR_CLASS, "", Plat_eWS_Child | Plat_eWS_Visible, 0, oClient.m_iBottom,
                               oClient.m_iRight, 0, _hParent);
}

int Plat_fnGetStatusBarHeight(Plat_HWindow)
{
    return 0;
}

std::vector<int> Plat_fnGetStatusBarParts(Plat_HWindow _hStatusBar)
{
    std::vector<int> aiParts;
    Plat_fnSendMessage(_hStatusBar, Plat_eSB_GetParts, 0, reinterpret_cast<Plat_LParam>(&aiParts));
    return aiParts;
}

std::string Plat_fnGetStatusBarText(Plat_HWindow _hStatusBar, int _iPart)
{
    std::string strText;
    // A negative part would turn into a huge unsigned number, so it is answered with "" here.
    if (_iPart >= 0)
        Plat_fnSendMessage(_hStatusBar, Plat_eSB_GetText, Plat_WParam(_iPart), reinterpret_cast<Plat_LParam>(&strText));
    return strText;
}
