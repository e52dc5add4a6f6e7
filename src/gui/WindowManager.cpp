// The window manager: window messages turned into GUI events.
//
// 1. Nothing happens before a root is set.
// 2. The mouse position is the system cursor's, in client pixels times the mouse factors; the
//    events carry that stored position, never the message's own coordinates.
// 3. A move the program caused (a warp, the lock pulling the cursor back) is swallowed once.
// 4. Input goes to the pop-ups when any is registered, else to the root (m_fn_iDispatchEvent).
#include "gui/WindowManager.h"

#include "core/basic/Assert.h"
#include "devices/video/Windows.h"
#include "gui/Object.h"
#include "gui/menu/MenuEngine.h"

namespace {

// The virtual keys of the arrows, and the neighbour each moves to.
struct SNavigationKey
{
    int m_iKey;
    Gui_EDirection m_eDirection;
};
constexpr SNavigationKey g_aoNavigationKeys[] = {
    {37, Gui_eDirection_Left},
    {38, Gui_eDirection_Up},
    {39, Gui_eDirection_Right},
    {40, Gui_eDirection_Down},
};

} // namespace

void Gui_CWindowManager::m_fn_vInit(Menu_CEngine* _poMenuEngine, Plat_HWindow _hWindow)
{
    Gui_CManager::m_fn_vInit(_poMenuEngine, _hWindow);
}

int Gui_CWindowManager::m_fn_iGetKeyState(int _iKey)
{
    // The held state sits in the high byte, as in the Windows call; the low byte is masked out so
    // that an earlier press does not count. 0x8000 gives 1, 0x0001 gives 0.
    return (Plat_fnGetAsyncKeyState(_iKey) & 0xFF00) != 0 ? 1 : 0;
}

void Gui_CWindowManager::m_fn_vUpdate()
{
    Gui_CManager::m_fn_vUpdate();
}

void Gui_CWindowManager::m_fn_vSetCursorPos(int _iX, int _iY)
{
    if (m_hWindow == nullptr)
        return;
    // The division undoes the scaling of m_fn_vOnMouseMove: with a factor of 2, GUI position 200
    // is client pixel 100. It comes before the change to screen coordinates, as the factors apply
    // to client pixels only.
    Plat_SPoint oPoint{static_cast<int>(static_cast<float>(_iX) / m_fMouseFactorX),
                       static_cast<int>(static_cast<float>(_iY) / m_fMouseFactorY)};
    Plat_fnClientToScreen(m_hWindow, &oPoint);
    Plat_fnSetCursorPos(oPoint.m_iX, oPoint.m_iY);
    // Zero makes m_fn_vOnMouseMove swallow the next move and then set the flag back to 1.
    m_bAcceptNextMouseMove = 0;
}

const Plat_SPoint* Gui_CWindowManager::m_fn_poGetCursorPos()
{
    m_oMousePos = Plat_fnGetCursorPos();
    // The pointer is to the member itself, so what the caller reads through it changes with the
    // next mouse move.
    return &m_oMousePos;
}

void Gui_CWindowManager::m_fn_vGetMousePos(int* _piX, int* _piY) const
{
    if (_piX != nullptr)
        *_piX = m_oMousePos.m_iX;
    if (_piY != nullptr)
        *_piY = m_oMousePos.m_iY;
}

void Gui_CWindowManager::m_fn_vTakeMouseDelta(int* _piDX, int* _piDY)
{
    if (_piDX != nullptr)
        *_piDX = m_oMouseDelta.m_iX;
    if (_piDY != nullptr)
        *_piDY = m_oMouseDelta.m_iY;
    // The reset comes even when both pointers are null, so such a call just throws the movement
    // away.
    m_oMouseDelta = Plat_SPoint{};
}

int Gui_CWindowManager::m_fn_iTakeWheelDelta()
{
    const int iDelta = m_iLastWheelDelta;
    m_iLastWheelDelta = 0;
    return iDelta;
}

int Gui_CWindowManager::m_fn_iDispatchInts(Gui_EEvent _eEvent, std::initializer_list<std::int32_t> _aiValues)
{
    // The template is shared: a handler that causes the same event again overwrites these values,
    // so they must not be relied on after the dispatch.
    Net_CMessage& roEvent = m_fn_roGetNumberTemplate(_eEvent);
    // Values go in from argument 1; argument 0 is left as the template has it.
    int iArg = 1;
    for (std::int32_t iValue : _aiValues)
        roEvent.m_fn_poGetArg(iArg++)->Set_i32Value(iValue);
    return m_fn_iDispatchEvent(&roEvent);
}

int Gui_CWindowManager::m_fn_iOnWindowMessage(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam,
                                              Plat_LParam _lParam)
{
    if (m_poObject == nullptr)
        return 0;
    // Copied before any handler runs, so both events of a double click carry the same place even
    // if a handler changes the stored position.
    const int iX = m_oMousePos.m_iX;
    const int iY = m_oMousePos.m_iY;
    switch (_uiMessage)
    {
    case Plat_eWM_Size:
        if (m_poMenuEngine != nullptr)
        {
            // With factors of 1, GUI pixels and client pixels are the same from here on.
            m_fMouseFactorX = 1.0f;
            m_fMouseFactorY = 1.0f;
        }
        return 0;
    case Plat_eWM_SetCursor:
        if (m_poMenuEngine == nullptr)
            return 0;
        // The menus draw their own cursor.
        Plat_fnSetCursor(nullptr);
        m_poMenuEngine->m_fn_vShowMouse();
        return 1;
    case Plat_eWM_KeyDown:
    case Plat_eWM_SysKeyDown:
        // The focus moves before the KeyDown event goes out, so its handlers find the focus
        // already on the neighbour.
        m_fn_vOnNavigationKey(static_cast<int>(_wParam));
        // Edition mode: the keys move and resize the container under the pointer.
        if (m_poObject != nullptr && m_poObject->m_fn_poGetDebugData() != nullptr)
        {
            m_poObject->m_fn_vEditionStretchKey(static_cast<int>(_wParam));
            m_poObject->m_fn_vEditionMoveKey(static_cast<int>(_wParam));
        }
        // The low word of the second parameter is the key's repeat count.
        m_fn_iDispatchInts(Gui_eEvent_KeyDown, {static_cast<std::int32_t>(_wParam),
                                                static_cast<std::int32_t>(Plat_fnLowWord(std::uintptr_t(_lParam)))});
        return 0;
    case Plat_eWM_KeyUp:
    case Plat_eWM_SysKeyUp:
        m_fn_iDispatchInts(Gui_eEvent_KeyUp, {static_cast<std::int32_t>(_wParam)});
        return 0;
    case Plat_eWM_Char:
    {
        // The character travels as a string of one byte and its terminating zero, which is why
        // this event does not go through m_fn_iDispatchInts.
        const char acChar[2] = {static_cast<char>(_wParam & 0xFF), 0};
        Net_CMessage& roChar = m_fn_roGetNumberTemplate(Gui_eEvent_Char);
        roChar.m_fn_poGetArg(1)->Set_szValue(acChar);
        roChar.m_fn_poGetArg(2)->Set_i32Value(static_cast<std::int32_t>(Plat_fnLowWord(std::uintptr_t(_lParam))));
        m_fn_iDispatchEvent(&roChar);
        return 0;
    }
    case Plat_eWM_MouseMove:
        m_fn_vOnMouseMove(_hWindow);
        return 0;
    case Plat_eWM_LButtonDown:
    case Plat_eWM_RButtonDown:
    case Plat_eWM_MButtonDown:
        // The press messages of the buttons lie 3 apart, so the division gives 0 for left, 1 for
        // right and 2 for middle.
        m_fn_iDispatchInts(Gui_eEvent_MouseDown, {iX, iY, static_cast<std::int32_t>((_uiMessage - Plat_eWM_LButtonDown) / 3)});
        return 0;
    case Plat_eWM_LButtonUp:
    case Plat_eWM_RButtonUp:
    case Plat_eWM_MButtonUp:
    {
        const auto iButton = static_cast<std::int32_t>((_uiMessage - Plat_eWM_LButtonUp) / 3);
        // The click is tested before MouseUp goes out, so it sees the captured child as it stood
        // when the release arrived.
        m_fn_vClickTest(iButton);
        m_fn_iDispatchInts(Gui_eEvent_MouseUp, {iX, iY, iButton});
        return 0;
    }
    case Plat_eWM_LButtonDblClk:
        // Windows sends the double click in place of the second press, so a MouseDown goes out
        // first and the coming MouseUp has its partner.
        m_fn_iDispatchInts(Gui_eEvent_MouseDown, {iX, iY, 0});
        m_fn_iDispatchInts(Gui_eEvent_MouseDblClick, {iX, iY, 0});
        return 0;
    case Plat_eWM_RButtonDblClk:
    case Plat_eWM_MButtonDblClk:
        m_fn_iDispatchInts(Gui_eEvent_MouseDblClick,
                           {iX, iY, static_cast<std::int32_t>((_uiMessage - Plat_eWM_LButtonDblClk) / 3)});
        return 0;
    case Plat_eWM_MouseWheel:
        // The delta is signed, one notch being 120 or -120. It replaces the stored one and is not
        // added to it.
        m_iLastWheelDelta = Plat_fnSignedHighWord(_wParam);
        m_fn_iDispatchInts(Gui_eEvent_MouseRoll, {iX, iY, m_iLastWheelDelta});
        return 0;
    default:
        return 0;
    }
}

void Gui_CWindowManager::m_fn_vOnMouseMove(Plat_HWindow _hWindow)
{
    // Kept before the stored position is overwritten: both the delta and the locked cursor's
    // return need it.
    Plat_SPoint oPrevious = m_oMousePos;
    Plat_SPoint oClient = Plat_fnGetCursorPos();
    Plat_fnScreenToClient(m_hWindow != nullptr ? m_hWindow : _hWindow, &oClient);
    if (m_poMenuEngine != nullptr)
        m_poMenuEngine->m_fn_vSetMousePosition(oClient.m_iX, oClient.m_iY);
    // The menu engine was given plain client pixels; the stored position is scaled and truncated,
    // so client 101 with a factor of 1.5 is stored as 151.
    m_oMousePos = Plat_SPoint{static_cast<int>(static_cast<float>(oClient.m_iX) * m_fMouseFactorX),
                              static_cast<int>(static_cast<float>(oClient.m_iY) * m_fMouseFactorY)};
    // The first move is measured from where it finds the cursor, not from the corner.
    if (!m_bMousePosKnown)
        oPrevious = m_oMousePos;
    m_bMousePosKnown = true;
    if (!m_bAcceptNextMouseMove)
    {
        // The swallowed move has updated the stored position, so the next delta starts from there,
        // but it leaves no delta and sends no event.
        m_bAcceptNextMouseMove = 1;
        return;
    }
    // A move from (100, 100) to (110, 95) gives (10, -5). It must be worked out before the lock
    // below puts the old position back.
    m_oMouseDelta = Plat_SPoint{m_oMousePos.m_iX - oPrevious.m_iX, m_oMousePos.m_iY - oPrevious.m_iY};
    if (m_bCursorLocked)
    {
        // The cursor goes back where it was: the movement is measured, the position stays.
        m_fn_vSetCursorPos(oPrevious.m_iX, oPrevious.m_iY);
        // The warp above has cleared the accept flag, so the move it causes is swallowed and does
        // not cancel the delta just measured.
        m_oMousePos = oPrevious;
    }
    m_fn_iDispatchInts(Gui_eEvent_MouseMove, {m_oMousePos.m_iX, m_oMousePos.m_iY});
}

void Gui_CWindowManager::m_fn_vClickTest(int _iButton)
{
    // The click goes where the press went: to the pop-ups while there are any, else the root.
    const auto fnTest = [&](Gui_CComponent* _poTarget) {
        if (_poTarget == nullptr || !_poTarget->m_fn_bIsObject())
            return;
        // Only an object has a captured child, and the test above is what makes this cast valid.
        Gui_CComponent* poCaptured = static_cast<Gui_CObject*>(_poTarget)->m_fn_poGetCapturedChild();
        if (poCaptured == nullptr ||
            poCaptured->m_fn_poHitTest(static_cast<float>(m_oMousePos.m_iX), static_cast<float>(m_oMousePos.m_iY)) == nullptr)
            return;
        Net_CMessage& roClick = m_fn_roGetNumberTemplate(Gui_eEvent_MouseClick);
        roClick.m_fn_poGetArg(1)->Set_i32Value(m_oMousePos.m_iX);
        roClick.m_fn_poGetArg(2)->Set_i32Value(m_oMousePos.m_iY);
        roClick.m_fn_poGetArg(3)->Set_i32Value(_iButton);
        // Posted straight to the captured child, not dispatched from the root; a release outside
        // that child has already returned.
        poCaptured->m_fn_iPostMessage(&roClick);
    };
    if (m_fn_iGetNumPopUps() == 0)
    {
        fnTest(m_poObject);
        return;
    }
    // By index: a click's handler may close a pop-up.
    for (int i = 0; i < m_fn_iGetNumPopUps(); ++i)
        fnTest(m_fn_poGetPopUp(i));
}

void Gui_CWindowManager::m_fn_vOnNavigationKey(int _iKey)
{
    // The root is not null here, as m_fn_iOnWindowMessage returns early without one. A leaf that
    // holds the focus lock keeps the arrows for itself.
    Gui_CComponent* poLeaf = m_poObject->m_fn_poGetFocusedLeaf();
    if (poLeaf == nullptr || poLeaf->m_fn_bHasFocusLock())
        return;
    for (const SNavigationKey& roKey : g_aoNavigationKeys)
    {
        if (roKey.m_iKey != _iKey)
            continue;
        Gui_CComponent* poNeighbour = poLeaf->m_fn_poGetNeighbour(roKey.m_eDirection);
        if (poNeighbour == nullptr)
            return;
        // The focus is given by the neighbour's own parent, which need not be the leaf's, so an
        // arrow can lead into another container.
        Gui_CComponent* poParent = poNeighbour->m_fn_poGetParent();
        if (!VZ_CHECK(poParent != nullptr, "Gui : Bad parameters") || !poParent->m_fn_bIsObject())
            return;
        static_cast<Gui_CObject*>(poParent)->m_fn_vGiveFocus(poNeighbour->m_fn_iGetId());
        return;
    }
}
