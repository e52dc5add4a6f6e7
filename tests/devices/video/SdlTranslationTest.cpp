// SDL events as window messages, without a display.
#include "devices/video/real/SdlTranslation.h"

#include "devices/video/Keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Any non-null handle: the translation only addresses messages to it.
Plat_HWindow const g_hSdlTestWindow = reinterpret_cast<Plat_HWindow>(std::uintptr_t(0x1000));

// Runs one event through the translation with an input state made anew for each call, so nothing
// carries over from one call to the next. A test that needs the cursor somewhere must say so
// through _oCursor; moving the mouse in an earlier call has no effect on a later one.
std::vector<Plat_SMessage> fnTranslate(const SDL_Event& _roEvent, Plat_SPoint _oCursor = {})
{
    Plat_SSdlInputState oState;
    oState.m_hWindow = g_hSdlTestWindow;
    oState.m_oCursor = _oCursor;
    std::vector<Plat_SMessage> aoMessages;
    // The vector starts empty, so its size afterwards is the number of messages this one event
    // gave, in the order they were added.
    Plat_fnTranslateSdlEvent(_roEvent, oState, &aoMessages);
    return aoMessages;
}

// Builds a key event from zeroed memory and fills in the scancode but not the key symbol, so the
// expected virtual keys can only come from the physical key. The pressed or released state follows
// the event type, which keeps the two from contradicting each other.
SDL_Event fnKey(Uint32 _uiType, SDL_Scancode _eScancode, Uint16 _uiMods = KMOD_NONE, Uint8 _uiRepeat = 0)
{
    SDL_Event oEvent{};
    oEvent.key.type = _uiType;
    oEvent.key.state = _uiType == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    oEvent.key.repeat = _uiRepeat;
    oEvent.key.keysym.scancode = _eScancode;
    oEvent.key.keysym.mod = _uiMods;
    return oEvent;
}

SDL_Event fnText(const char* _szUtf8)
{
    SDL_Event oEvent{};
    oEvent.text.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the field holds. The event was zeroed, so the last byte
    // stays 0 and the text is terminated even when it is cut; the cut counts bytes and could split
    // a UTF-8 sequence.
    std::strncpy(oEvent.text.text, _szUtf8, sizeof oEvent.text.text - 1);
    return oEvent;
}

// The expected lParam holds the repeat count in its low word, the scan code in bits 16 to 23 and
// the extended flag in bit 24. Left arrow and keypad 4 share scan code 0x4B and differ by that
// flag alone: 0x014B0001 against 0x004B0001.
TEST(SdlTranslation, KeysGiveVirtualKeysAndTheirLParam)
{
    struct SCase { SDL_Scancode m_eScancode; unsigned m_uiVirtualKey; std::uint32_t m_uiLParam; };
    const SCase aoCases[] = {
        {SDL_SCANCODE_LEFT, 37, 0x014B0001}, {SDL_SCANCODE_UP, 38, 0x01480001},
        {SDL_SCANCODE_RIGHT, 39, 0x014D0001}, {SDL_SCANCODE_DOWN, 40, 0x01500001},
        {SDL_SCANCODE_SPACE, 32, 0x00390001}, {SDL_SCANCODE_A, 65, 0x001E0001},
        {SDL_SCANCODE_Z, 90, 0x002C0001},     {SDL_SCANCODE_F5, 0x74, 0x003F0001},
        {SDL_SCANCODE_KP_4, 0x64, 0x004B0001},
    };
    for (const SCase& roCase : aoCases)
    {
        const std::vector<Plat_SMessage> aoDown = fnTranslate(fnKey(SDL_KEYDOWN, roCase.m_eScancode));
        // The size is asserted before the first element is read, and the scancode is printed
        // because the loop would otherwise not tell which row failed.
        ASSERT_EQ(aoDown.size(), 1u) << roCase.m_eScancode;
        EXPECT_EQ(aoDown[0].m_hWindow, g_hSdlTestWindow);
        EXPECT_EQ(aoDown[0].m_uiMessage, Plat_eWM_KeyDown);
        EXPECT_EQ(aoDown[0].m_wParam, roCase.m_uiVirtualKey);
        EXPECT_EQ(std::uint32_t(aoDown[0].m_lParam), roCase.m_uiLParam);
        // Up: the key was down and goes up.
        const std::vector<Plat_SMessage> aoUp = fnTranslate(fnKey(SDL_KEYUP, roCase.m_eScancode));
        ASSERT_EQ(aoUp.size(), 1u);
        EXPECT_EQ(aoUp[0].m_uiMessage, Plat_eWM_KeyUp);
        // A release sets bit 30 (the key was down before) and bit 31 (it is going up) and leaves
        // the rest as in the press: 0x014B0001 becomes 0xC14B0001 for the left arrow.
        EXPECT_EQ(std::uint32_t(aoUp[0].m_lParam), roCase.m_uiLParam | 0xC0000000u);
    }
    // SDL numbers the letter scancodes in a row from A to Z, and the virtual keys are the capital
    // letters' codes, so one offset serves both: 25 gives SDL_SCANCODE_Z and 90.
    for (unsigned uiLetter = 0; uiLetter < 26; ++uiLetter)
        EXPECT_EQ(fnTranslate(fnKey(SDL_KEYDOWN, SDL_Scancode(SDL_SCANCODE_A + uiLetter)))[0].m_wParam, 'A' + uiLetter);
    // A held key repeats with its previous state set.
    EXPECT_EQ(std::uint32_t(fnTranslate(fnKey(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1))[0].m_lParam), 0x401E0001u);
    // Keys the game does not know give nothing.
    EXPECT_TRUE(fnTranslate(fnKey(SDL_KEYDOWN, SDL_SCANCODE_AUDIONEXT)).empty());
}

// SDL sends no text event for control characters, so for these keys the press itself has to yield
// the character. Both messages come from the one key event, the key first and the character
// second, which is the order a window procedure expects.
TEST(SdlTranslation, EnterBackspaceTabAndEscapeBringTheirCharacter)
{
    struct SCase { SDL_Scancode m_eScancode; unsigned m_uiCharacter; };
    const SCase aoCases[] = {
        {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_BACKSPACE, 8},
        {SDL_SCANCODE_TAB, 9},     {SDL_SCANCODE_ESCAPE, 27},
    };
    for (const SCase& roCase : aoCases)
    {
        const std::vector<Plat_SMessage> aoMessages = fnTranslate(fnKey(SDL_KEYDOWN, roCase.m_eScancode));
        ASSERT_EQ(aoMessages.size(), 2u) << roCase.m_eScancode;
        EXPECT_EQ(aoMessages[0].m_uiMessage, Plat_eWM_KeyDown);
        EXPECT_EQ(aoMessages[1].m_uiMessage, Plat_eWM_Char);
        EXPECT_EQ(aoMessages[1].m_wParam, roCase.m_uiCharacter);
        // The character belongs to the press; if the release gave one too, each Enter or Backspace
        // would count twice.
        EXPECT_EQ(fnTranslate(fnKey(SDL_KEYUP, roCase.m_eScancode)).size(), 1u);
    }
    // For Enter the virtual key and the character are both 13, so this looks at the first message,
    // the key press, to tell the two apart.
    EXPECT_EQ(fnTranslate(fnKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN))[0].m_wParam, 13u);
}

// System forms are chosen from both the modifiers and the key itself. The cases below separate the
// two reasons: F4 counts because Alt is held, F10 although nothing is held, and Alt on its own
// press and release.
TEST(SdlTranslation, AltMakesTheSystemForms)
{
    const std::vector<Plat_SMessage> aoAltF4 = fnTranslate(fnKey(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT));
    ASSERT_EQ(aoAltF4.size(), 1u);
    EXPECT_EQ(aoAltF4[0].m_uiMessage, Plat_eWM_SysKeyDown);
    // Bit 29 says that Alt was held. The mask hides the other bits, so this check does not depend
    // on the scan code of F4.
    EXPECT_EQ(std::uint32_t(aoAltF4[0].m_lParam) & (1u << 29), 1u << 29);
    // Alt itself and F10 are system keys; Ctrl with Alt (AltGr) is not.
    EXPECT_EQ(fnTranslate(fnKey(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT))[0].m_uiMessage, Plat_eWM_SysKeyDown);
    // The release of Alt arrives with no modifier set, since Alt is already up, so the system form
    // has to follow from the key and not from the modifier state.
    EXPECT_EQ(fnTranslate(fnKey(SDL_KEYUP, SDL_SCANCODE_LALT))[0].m_uiMessage, Plat_eWM_SysKeyUp);
    EXPECT_EQ(fnTranslate(fnKey(SDL_KEYDOWN, SDL_SCANCODE_F10))[0].m_uiMessage, Plat_eWM_SysKeyDown);
    // AltGr reports itself as right Alt with left Ctrl on many layouts. Taking it for Alt would
    // turn the typing of characters such as @ into system keys.
    EXPECT_EQ(fnTranslate(fnKey(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_RALT | KMOD_LCTRL))[0].m_uiMessage, Plat_eWM_KeyDown);
    // Alt with Enter gives no character.
    EXPECT_EQ(fnTranslate(fnKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT)).size(), 1u);
}

// Each character of the UTF-8 text becomes one character message holding its Windows-1252 code,
// and whatever has no such code is dropped without ending the text. The euro sign takes three
// bytes in and gives the single code 0x80, which is not its Unicode number, so a plain narrowing
// of the code point would fail here.
TEST(SdlTranslation, TextArrivesInWindows1252)
{
    // An empty list means that the text must give no message at all, not a replacement character.
    struct SCase { const char* m_szUtf8; std::vector<unsigned> m_auiCharacters; };
    const SCase aoCases[] = {
        {"a", {'a'}},
        {"\xC3\xA9", {0xE9}},                  // é
        {"\xE2\x82\xAC", {0x80}},              // €
        {"\xCE\xA9", {}},                      // Ω: not in Windows-1252
        {"x\xE4\xB8\xADy", {'x', 'y'}},        // 中 dropped between two kept
        {"\xC3", {}},                          // a broken sequence
    };
    for (const SCase& roCase : aoCases)
    {
        const std::vector<Plat_SMessage> aoMessages = fnTranslate(fnText(roCase.m_szUtf8));
        std::vector<unsigned> auiCharacters;
        for (const Plat_SMessage& roMessage : aoMessages)
        {
            EXPECT_EQ(roMessage.m_uiMessage, Plat_eWM_Char);
            // The codes are gathered in order and compared as a whole, so a missing, extra or
            // swapped character fails the same comparison and no separate size check is needed.
            auiCharacters.push_back(unsigned(roMessage.m_wParam));
        }
        EXPECT_EQ(auiCharacters, roCase.m_auiCharacters) << roCase.m_szUtf8;
    }
}

// The cursor in the input state decides how many messages a button event gives, and it is also the
// position a wheel message reports. Each call therefore passes the cursor the case needs.
TEST(SdlTranslation, TheMouseMovesClicksAndTurns)
{
    SDL_Event oMotion{};
    oMotion.motion.type = SDL_MOUSEMOTION;
    oMotion.motion.x = 12;
    oMotion.motion.y = 34;
    std::vector<Plat_SMessage> aoMessages = fnTranslate(oMotion);
    ASSERT_EQ(aoMessages.size(), 1u);
    EXPECT_EQ(aoMessages[0].m_uiMessage, Plat_eWM_MouseMove);
    EXPECT_EQ(aoMessages[0].m_lParam, Plat_fnMakeLParam(12, 34));

    // A click where the cursor is not yet: a move first. One where it is: the button alone.
    SDL_Event oButton{};
    oButton.button.type = SDL_MOUSEBUTTONDOWN;
    oButton.button.button = SDL_BUTTON_RIGHT;
    oButton.button.clicks = 1;
    oButton.button.x = 40;
    oButton.button.y = 50;
    // The cursor is at (12, 34) and the click at (40, 50), so a move to the click's place must
    // precede the button; a window that tracks the mouse by moves would otherwise see a click at a
    // point it never heard of.
    aoMessages = fnTranslate(oButton, Plat_SPoint{12, 34});
    ASSERT_EQ(aoMessages.size(), 2u);
    EXPECT_EQ(aoMessages[0].m_uiMessage, Plat_eWM_MouseMove);
    EXPECT_EQ(aoMessages[1].m_uiMessage, Plat_eWM_RButtonDown);
    EXPECT_EQ(aoMessages[1].m_lParam, Plat_fnMakeLParam(40, 50));
    oButton.button.button = SDL_BUTTON_LEFT;
    oButton.button.clicks = 2;
    // Same event position, but now the cursor is already at (40, 50), so the move falls away. The
    // click count of 2 turns the press into a double click.
    aoMessages = fnTranslate(oButton, Plat_SPoint{40, 50});
    ASSERT_EQ(aoMessages.size(), 1u);
    EXPECT_EQ(aoMessages[0].m_uiMessage, Plat_eWM_LButtonDblClk);
    oButton.button.type = SDL_MOUSEBUTTONUP;
    oButton.button.button = SDL_BUTTON_MIDDLE;
    // The click count is still 2 from the case before, yet a release stays a plain release: only
    // presses have a double-click form.
    EXPECT_EQ(fnTranslate(oButton, Plat_SPoint{40, 50})[0].m_uiMessage, Plat_eWM_MButtonUp);
    oButton.button.button = SDL_BUTTON_X1;
    EXPECT_TRUE(fnTranslate(oButton, Plat_SPoint{40, 50}).empty());

    // One notch is 120 units, so the delta is the y count times 120, with its sign turned when SDL
    // reports the direction as flipped: 2 gives 240, and 1 flipped gives -120.
    struct SWheel { int m_iY; Uint32 m_uiDirection; int m_iDelta; };
    const SWheel aoWheels[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, 120}, {-1, SDL_MOUSEWHEEL_NORMAL, -120},
        {2, SDL_MOUSEWHEEL_NORMAL, 240}, {1, SDL_MOUSEWHEEL_FLIPPED, -120},
    };
    for (const SWheel& roWheel : aoWheels)
    {
        SDL_Event oWheel{};
        oWheel.wheel.type = SDL_MOUSEWHEEL;
        oWheel.wheel.y = roWheel.m_iY;
        oWheel.wheel.direction = roWheel.m_uiDirection;
        // The event's own fields hold no position here, so the (7, 8) expected below can only come
        // from the cursor in the input state.
        aoMessages = fnTranslate(oWheel, Plat_SPoint{7, 8});
        ASSERT_EQ(aoMessages.size(), 1u);
        EXPECT_EQ(aoMessages[0].m_uiMessage, Plat_eWM_MouseWheel);
        // The delta sits in the high word of wParam as a signed 16-bit number; read unsigned, -120
        // would come out as 65416.
        EXPECT_EQ(Plat_fnSignedHighWord(aoMessages[0].m_wParam), roWheel.m_iDelta);
        EXPECT_EQ(aoMessages[0].m_lParam, Plat_fnMakeLParam(7, 8));
    }
    SDL_Event oSideways{};
    oSideways.wheel.type = SDL_MOUSEWHEEL;
    // Only x is set and y stays 0, so a turn to the side must not appear as a wheel message with a
    // delta of 0.
    oSideways.wheel.x = 1;
    EXPECT_TRUE(fnTranslate(oSideways).empty());
}

TEST(SdlTranslation, WindowEventsAndOthers)
{
    // The message is a signed number so that -1 can mark events which must give nothing.
    struct SCase { Uint8 m_uiEvent; int m_iMessage; Plat_WParam m_wParam; Plat_LParam m_lParam; };
    const SCase aoCases[] = {
        {SDL_WINDOWEVENT_CLOSE, Plat_eWM_Close, 0, 0},
        {SDL_WINDOWEVENT_SIZE_CHANGED, Plat_eWM_Size, 0, Plat_fnMakeLParam(640, 480)},
        {SDL_WINDOWEVENT_EXPOSED, Plat_eWM_Paint, 0, 0},
        {SDL_WINDOWEVENT_FOCUS_GAINED, Plat_eWM_ActivateApp, 1, 0},
        {SDL_WINDOWEVENT_FOCUS_LOST, Plat_eWM_ActivateApp, 0, 0},
        {SDL_WINDOWEVENT_ENTER, -1, 0, 0},
        {SDL_WINDOWEVENT_MOVED, -1, 0, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        SDL_Event oEvent{};
        oEvent.window.type = SDL_WINDOWEVENT;
        oEvent.window.event = roCase.m_uiEvent;
        // Every case carries 640 and 480, though only the size change uses them. The zero lParam
        // expected of the others shows that the data does not leak into their messages.
        oEvent.window.data1 = 640;
        oEvent.window.data2 = 480;
        const std::vector<Plat_SMessage> aoMessages = fnTranslate(oEvent);
        // The rows marked -1 leave the loop here, before the code below reads a first message that
        // they do not have.
        if (roCase.m_iMessage < 0)
        {
            EXPECT_TRUE(aoMessages.empty()) << int(roCase.m_uiEvent);
            continue;
        }
        ASSERT_EQ(aoMessages.size(), 1u) << int(roCase.m_uiEvent);
        EXPECT_EQ(aoMessages[0].m_uiMessage, unsigned(roCase.m_iMessage));
        EXPECT_EQ(aoMessages[0].m_wParam, roCase.m_wParam);
        EXPECT_EQ(aoMessages[0].m_lParam, roCase.m_lParam);
    }
    // The desktop's request to end the program closes the window, as its close button does.
    SDL_Event oQuit{};
    // A quit event names no window, so the message has to be addressed to the window in the input
    // state.
    oQuit.type = SDL_QUIT;
    const std::vector<Plat_SMessage> aoQuit = fnTranslate(oQuit);
    ASSERT_EQ(aoQuit.size(), 1u);
    EXPECT_EQ(aoQuit[0].m_uiMessage, unsigned(Plat_eWM_Close));
    EXPECT_EQ(aoQuit[0].m_hWindow, g_hSdlTestWindow);
    EXPECT_EQ(aoQuit[0].m_wParam, Plat_WParam(0));
    EXPECT_EQ(aoQuit[0].m_lParam, Plat_LParam(0));
    // These events are zeroed apart from their type: input from other devices and an application's
    // own events must pass without a message.
    for (Uint32 uiType : {Uint32(SDL_JOYAXISMOTION), Uint32(SDL_FINGERDOWN), Uint32(SDL_USEREVENT)})
    {
        SDL_Event oEvent{};
        oEvent.type = uiType;
        EXPECT_TRUE(fnTranslate(oEvent).empty()) << uiType;
    }
    // Without a window, nothing.
    std::vector<Plat_SMessage> aoMessages;
    // Calls the translation directly because fnTranslate fills in a window. The same kind of text
    // gives a character message when a window is set, so the empty result is due to the missing
    // window alone.
    Plat_fnTranslateSdlEvent(fnText("a"), Plat_SSdlInputState{}, &aoMessages);
    EXPECT_TRUE(aoMessages.empty());
}

} // namespace
