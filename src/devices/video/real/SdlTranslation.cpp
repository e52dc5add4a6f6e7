// SDL events as window messages.
#include "devices/video/real/SdlTranslation.h"

#include "devices/video/Keys.h"
#include "platform/CodePage.h"

#include <cstring>
#include <string_view>

namespace {

// The target window comes from the state, not from the SDL event, so the caller must have resolved
// it first.
void fnAdd(std::vector<Plat_SMessage>* _paoMessages, const Plat_SSdlInputState& _roState, unsigned _uiMessage,
           Plat_WParam _wParam, Plat_LParam _lParam)
{
    _paoMessages->push_back(Plat_SMessage{_roState.m_hWindow, _uiMessage, _wParam, _lParam});
}

// The character a key down gives that no text event brings.
char fnControlCharacter(int _iVirtualKey)
{
    switch (_iVirtualKey)
    {
    case Plat_eVK_Return: return 13;
    case Plat_eVK_Back: return 8;
    case Plat_eVK_Tab: return 9;
    case Plat_eVK_Escape: return 27;
    default: return 0;
    }
}

void fnTranslateKey(const SDL_KeyboardEvent& _roKey, const Plat_SSdlInputState& _roState,
                    std::vector<Plat_SMessage>* _paoMessages)
{
    // SDL scan codes are USB usage numbers, which name a key's place on the keyboard, so the
    // lookup does not depend on the layout.
    const Plat_SKey* poKey = Plat_fnFindKeyByUsage(unsigned(_roKey.keysym.scancode));
    if (poKey == nullptr)
        return;
    const bool bDown = _roKey.type == SDL_KEYDOWN;
    const unsigned uiMods = _roKey.keysym.mod;
    // With Ctrl held as well, Alt does not count: AltGr can arrive as Ctrl+Alt, and the key then
    // keeps its ordinary form.
    const bool bAlt = (uiMods & KMOD_ALT) != 0 && (uiMods & KMOD_CTRL) == 0;
    // Alt's own key is tested apart from the modifier bits, because its release can come with the
    // bit already cleared.
    const bool bSystem = bAlt || poKey->m_iVirtualKey == Plat_eVK_F10 || poKey->m_iVirtualKey == Plat_eVK_Menu;
    // The last two arguments separate three cases: a first press passes false, false; an
    // auto-repeat true, false; a release true, true.
    const Plat_LParam lParam =
        Plat_fnKeyLParam(1, poKey->m_uiScanCode, poKey->m_bExtended, bAlt, !bDown || _roKey.repeat != 0, !bDown);
    const unsigned uiMessage = bDown ? (bSystem ? Plat_eWM_SysKeyDown : Plat_eWM_KeyDown)
                                     : (bSystem ? Plat_eWM_SysKeyUp : Plat_eWM_KeyUp);
    fnAdd(_paoMessages, _roState, uiMessage, Plat_WParam(poKey->m_iVirtualKey), lParam);
    const char cCharacter = fnControlCharacter(poKey->m_iVirtualKey);
    // Printable characters come with the text event; adding them here too would type them twice.
    if (bDown && !bSystem && cCharacter != 0)
        fnAdd(_paoMessages, _roState, Plat_eWM_Char, Plat_WParam(cCharacter), lParam);
}

void fnTranslateText(const char* _szText, const Plat_SSdlInputState& _roState, std::vector<Plat_SMessage>* _paoMessages)
{
    // Bounded by the event's fixed buffer, so text without a terminator is not read past its end.
    const std::string_view oText(_szText, strnlen(_szText, SDL_TEXTINPUTEVENT_TEXT_SIZE));
    std::size_t uiPos = 0;
    while (uiPos < oText.size())
    {
        char cByte = 0;
        // Through unsigned char, since Windows-1252 uses the upper half: é is 0xE9 and must arrive
        // as 233, not as a sign-extended negative.
        if (Plat_fnUnicodeToCp1252(Plat_fnUtf8Next(oText, uiPos), &cByte))
            fnAdd(_paoMessages, _roState, Plat_eWM_Char, Plat_WParam(static_cast<unsigned char>(cByte)), 1);
    }
}

void fnTranslateButton(const SDL_MouseButtonEvent& _roButton, const Plat_SSdlInputState& _roState,
                       std::vector<Plat_SMessage>* _paoMessages)
{
    unsigned uiDown = 0;
    switch (_roButton.button)
    {
    case SDL_BUTTON_LEFT: uiDown = Plat_eWM_LButtonDown; break;
    case SDL_BUTTON_RIGHT: uiDown = Plat_eWM_RButtonDown; break;
    case SDL_BUTTON_MIDDLE: uiDown = Plat_eWM_MButtonDown; break;
    default: return;
    }
    const Plat_LParam lPoint = Plat_fnMakeLParam(_roButton.x, _roButton.y);
    // With the cursor last at (10, 10), a press at (40, 25) gives a move to (40, 25), then the
    // button there.
    if (_roButton.x != _roState.m_oCursor.m_iX || _roButton.y != _roState.m_oCursor.m_iY)
        fnAdd(_paoMessages, _roState, Plat_eWM_MouseMove, 0, lPoint);
    // Relies on each button's codes following one another: down, up, double click.
    unsigned uiMessage = uiDown + 1; // up
    // SDL keeps counting quick clicks: 1, 2, 3, 4 become down, double click, down, double click.
    if (_roButton.type == SDL_MOUSEBUTTONDOWN)
        uiMessage = _roButton.clicks >= 2 && _roButton.clicks % 2 == 0 ? uiDown + 2 : uiDown;
    fnAdd(_paoMessages, _roState, uiMessage, 0, lPoint);
}

void fnTranslateWindow(const SDL_WindowEvent& _roWindow, const Plat_SSdlInputState& _roState,
                       std::vector<Plat_SMessage>* _paoMessages)
{
    switch (_roWindow.event)
    {
    case SDL_WINDOWEVENT_CLOSE: fnAdd(_paoMessages, _roState, Plat_eWM_Close, 0, 0); break;
    // SDL sends this for changes made by the program and by the user; the resized event that may
    // follow falls to the default, so one change gives one message.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        fnAdd(_paoMessages, _roState, Plat_eWM_Size, 0, Plat_fnMakeLParam(_roWindow.data1, _roWindow.data2));
        break;
    case SDL_WINDOWEVENT_EXPOSED: fnAdd(_paoMessages, _roState, Plat_eWM_Paint, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: fnAdd(_paoMessages, _roState, Plat_eWM_ActivateApp, 1, 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: fnAdd(_paoMessages, _roState, Plat_eWM_ActivateApp, 0, 0); break;
    default: break;
    }
}

} // namespace

void Plat_fnTranslateSdlEvent(const SDL_Event& _roEvent, const Plat_SSdlInputState& _roState,
                              std::vector<Plat_SMessage>* _paoMessages)
{
    // The state is only read: the caller must carry the cursor position on between events.
    if (_roState.m_hWindow == nullptr || _paoMessages == nullptr)
        return;
    switch (_roEvent.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        fnTranslateKey(_roEvent.key, _roState, _paoMessages);
        break;
    case SDL_TEXTINPUT:
        fnTranslateText(_roEvent.text.text, _roState, _paoMessages);
        break;
    case SDL_MOUSEMOTION:
        fnAdd(_paoMessages, _roState, Plat_eWM_MouseMove, 0, Plat_fnMakeLParam(_roEvent.motion.x, _roEvent.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        fnTranslateButton(_roEvent.button, _roState, _paoMessages);
        break;
    case SDL_MOUSEWHEEL:
    {
        int iNotches = _roEvent.wheel.y;
        // A flipped wheel reports the opposite sign; negating it restores the usual direction.
        if (_roEvent.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            iNotches = -iNotches;
        // A purely horizontal scroll has no notches here and gives nothing. The signed distance
        // sits in the high word: -1 notch is -120, 0xFF88 in 16 bits, so the wparam is 0xFF880000.
        if (iNotches != 0)
            fnAdd(_paoMessages, _roState, Plat_eWM_MouseWheel,
                  Plat_WParam(std::uint32_t(std::uint16_t(std::int16_t(iNotches * PLAT_WHEEL_DELTA))) << 16),
                  Plat_fnMakeLParam(_roState.m_oCursor.m_iX, _roState.m_oCursor.m_iY));
        break;
    }
    case SDL_WINDOWEVENT:
        fnTranslateWindow(_roEvent.window, _roState, _paoMessages);
        break;
    // The desktop asks the program to end (the session closing, the close of a window when SDL
    // reports it so): a close of the window, which the program answers as it answers the
    // window's own close button.
    case SDL_QUIT:
        fnAdd(_paoMessages, _roState, Plat_eWM_Close, 0, 0);
        break;
    default:
        break;
    }
}
