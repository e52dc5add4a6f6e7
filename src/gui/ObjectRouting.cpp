// The GUI object's routing of numbered events: the mouse to the pressed child or the one under
// the pointer (with enter, leave, focus and capture), keys to the focused child, Loop to every
// visible child, Destroy down the whole subtree; then the object's own handler.
#include "gui/Object.h"

#include "core/basic/Assert.h"
#include "gui/TreeContext.h"

// Carries a numbered event down the tree: m_fn_iOnEvent picks the child, or lets m_fn_iHoverWalk
// find it, posts the message to it, and then decides from the answer whether the object's own
// handler runs. Enter, leave and focus events that the object raises itself go out through
// m_fn_iSendTo, which writes the position into a template borrowed from the manager. A handler may
// unmount or free a child, so the walk checks the child again after posting to it.
int Gui_CObject::m_fn_iSendTo(Gui_CComponent* _poChild, int _iEvent, std::int32_t _iX, std::int32_t _iY)
{
    Gui_CTreeContext* poManager = m_fn_poGetManager();
    if (poManager == nullptr)
        return 0;
    Net_CMessage& roEvent = poManager->m_fn_roGetNumberTemplate(_iEvent);
    // Argument 0 holds the event number, 1 and 2 the position. A template with fewer arguments is
    // sent as it is.
    if (roEvent.m_fn_uiGetArgCount() >= 3)
    {
        roEvent.m_fn_poGetArg(1)->Set_i32Value(_iX);
        roEvent.m_fn_poGetArg(2)->Set_i32Value(_iY);
    }
    return _poChild->m_fn_iPostMessage(&roEvent);
}

void Gui_CObject::m_fn_vReleaseCapture()
{
    // The pointer is cleared before going down, and a child that has been freed ends the chain.
    Gui_CComponent* poCaptured = m_poCaptured;
    m_poCaptured = nullptr;
    if (poCaptured != nullptr && !poCaptured->m_fn_bIsFreed() && poCaptured->m_fn_bIsObject())
        static_cast<Gui_CObject*>(poCaptured)->m_fn_vReleaseCapture();
}

int Gui_CObject::m_fn_iHoverWalk(Net_CMessage* _poMessage, bool _bButtonMode)
{
    // Without a position no child can be chosen; the 0 lets the object's own handler have the
    // event.
    if (_poMessage->m_fn_uiGetArgCount() < 3)
        return 0;
    const std::int32_t iX = _poMessage->m_fn_poGetArgConst(1)->m_i32Value;
    const std::int32_t iY = _poMessage->m_fn_poGetArgConst(2)->m_i32Value;
    const auto fX = static_cast<float>(iX);
    const auto fY = static_cast<float>(iY);
    // The event's values are kept: the templates the walk sends with may be the event's own.
    Net_CMessage oEvent;
    oEvent.m_fn_vSetArgCount(_poMessage->m_fn_uiGetArgCount());
    for (int i = 0; i < _poMessage->m_fn_uiGetArgCount(); ++i)
        *oEvent.m_fn_poGetArg(i) = *_poMessage->m_fn_poGetArgConst(i);

    for (Gui_CComponent* poChild = m_poFront; poChild != nullptr;)
    {
        // Taken first: a handler may move the child in the z-order.
        Gui_CComponent* poBehind = poChild->m_poNextSibling;
        // A disabled or hidden child is passed over without a leave event, even when it is the
        // hovered one. It gets that event once another child takes the hover.
        if (!poChild->m_fn_bIsEnabled() || poChild->m_fn_bIsHidden())
        {
            poChild = poBehind;
            continue;
        }
        if (!poChild->m_fn_bContains(fX, fY))
        {
            if (poChild == m_poHovered)
            {
                m_poHovered = nullptr;
                m_fn_iSendTo(poChild, Gui_eEvent_MouseLeave, iX, iY);
            }
            poChild = poBehind;
            continue;
        }
        if (poChild != m_poHovered)
        {
            // The old child lies behind this one or was passed over above, so it has not been told
            // yet. Its leave goes out before the new child's enter.
            if (Gui_CComponent* poOld = m_poHovered; poOld != nullptr)
            {
                m_poHovered = nullptr;
                m_fn_iSendTo(poOld, Gui_eEvent_MouseLeave, iX, iY);
            }
            m_poHovered = poChild;
            if (m_fn_iSendTo(poChild, Gui_eEvent_MouseEnter, iX, iY) != 0)
                m_poEntered = poChild;
        }
        // A press on another child takes the focus from the old one before the press itself is
        // delivered.
        if (_bButtonMode && m_poFocused != nullptr && m_poFocused != poChild)
        {
            Gui_CComponent* poOld = m_poFocused;
            m_poFocused = nullptr;
            m_fn_vLoseFocusOf(poOld);
        }
        // Any handler so far may have unmounted or deleted the child.
        if (poChild->m_fn_poGetParent() != this || poChild->m_fn_bIsFreed())
            return 0;
        const int iResult = poChild->m_fn_iPostMessage(&oEvent);
        if (_bButtonMode && !poChild->m_fn_bIsFreed() && poChild->m_fn_poGetParent() == this)
        {
            // The press was delivered first, so a nested object may already have a focused child
            // of its own, and then answers GainFocus with 1. A child that answers 0 has its flag
            // taken back, and no child is focused.
            if (poChild != m_poFocused)
            {
                poChild->m_fn_vSetFocused(true);
                if (m_fn_iSendTo(poChild, Gui_eEvent_GainFocus) != 0)
                    m_poFocused = poChild;
                else
                {
                    poChild->m_fn_vSetFocused(false);
                    m_poFocused = nullptr;
                }
            }
            // The capture does not depend on the focus: a child that refused GainFocus still gets
            // the moves and the release of this press.
            if (!poChild->m_fn_bIsFreed() && poChild->m_fn_poGetParent() == this)
                m_poCaptured = poChild;
        }
        // The first child under the point ends the walk, even when it answers 0.
        return iResult;
    }
    return 0;
}

int Gui_CObject::m_fn_iOnEvent(int _iArgCount, Net_CMessage* _poMessage)
{
    if (!VZ_CHECK(_poMessage != nullptr, "Gui : Bad message"))
        return 0;
    const std::int32_t iEvent = _poMessage->m_fn_poGetArgConst(0)->m_i32Value;
    int iResult = 0;
    switch (iEvent)
    {
    case Gui_eEvent_MouseMove:
        // While a button is held, moves go to the pressed child even when the pointer is outside
        // it, which is what a drag needs.
        if (m_poCaptured != nullptr)
            iResult = m_poCaptured->m_fn_iPostMessage(_poMessage);
        else
            iResult = m_fn_iHoverWalk(_poMessage, false);
        break;
    case Gui_eEvent_MouseDown:
    case Gui_eEvent_MouseDblClick:
    case Gui_eEvent_MouseClick:
        // A further press inside this object stays with the captured child. Outside its bounds, or
        // without a capture, the walk looks for a new target.
        if (m_poCaptured != nullptr && _poMessage->m_fn_uiGetArgCount() >= 3 &&
            m_fn_bContains(static_cast<float>(_poMessage->m_fn_poGetArgConst(1)->m_i32Value),
                           static_cast<float>(_poMessage->m_fn_poGetArgConst(2)->m_i32Value)))
            iResult = m_poCaptured->m_fn_iPostMessage(_poMessage);
        else
            iResult = m_fn_iHoverWalk(_poMessage, true);
        break;
    case Gui_eEvent_MouseUp:
        // Without a captured child the result stays 0, and the release goes to the object's own
        // handler.
        if (Gui_CComponent* poCaptured = m_poCaptured; poCaptured != nullptr)
        {
            iResult = poCaptured->m_fn_iPostMessage(_poMessage);
            m_poCaptured = nullptr;
        }
        break;
    case Gui_eEvent_MouseRoll:
    case Gui_eEvent_MouseEnter:
    case Gui_eEvent_MouseLeave:
        // For a MouseLeave at a point outside the children, the walk sends the leave on to the
        // hovered child and returns 0, so the object's own handler follows.
        iResult = m_fn_iHoverWalk(_poMessage, false);
        break;
    case Gui_eEvent_KeyDown:
    case Gui_eEvent_KeyUp:
    case Gui_eEvent_Char:
        if (s_fn_bGetUseFocus() && m_poFocused != nullptr)
            iResult = m_poFocused->m_fn_iPostMessage(_poMessage);
        break;
    case Gui_eEvent_GainFocus:
        // The children are not told. The answer 1 says that one of them holds the focus already,
        // which lets a parent's button walk keep this object focused.
        iResult = m_poFocused != nullptr ? 1 : 0;
        break;
    case Gui_eEvent_LoseFocus:
        if (Gui_CComponent* poFocused = m_poFocused; poFocused != nullptr)
        {
            // Cleared before the post. A focused child that is an object does the same in turn, so
            // the whole focused chain below is released.
            m_poFocused = nullptr;
            poFocused->m_fn_vSetFocused(false);
            iResult = poFocused->m_fn_iPostMessage(_poMessage);
        }
        break;
    case Gui_eEvent_Loop:
        // By slot: a Loop handler may mount or unmount.
        for (std::size_t i = 0; i < m_apoComponents.size(); ++i)
            if (Gui_CComponent* poChild = m_apoComponents[i]; poChild != nullptr && !poChild->m_fn_bIsHidden())
                poChild->m_fn_iPostMessage(_poMessage);
        // The children's answers are ignored, so the object's own Loop handler runs as well.
        iResult = 0;
        break;
    case Gui_eEvent_Destroy:
        // The subtree is recycled from the leaves up: every child is destroyed and pooled
        // before this object's own handler runs.
        for (std::size_t i = 0; i < m_apoComponents.size(); ++i)
            if (Gui_CComponent* poChild = m_apoComponents[i]; poChild != nullptr)
            {
                // The child handles Destroy while still mounted. Its handler may have unmounted or
                // freed it, hence the second look at the slot and the freed test, which keeps it
                // from being recycled twice.
                poChild->m_fn_iPostMessage(_poMessage);
                if (m_apoComponents[i] == poChild)
                    m_fn_poUnmountComponent(static_cast<std::int32_t>(i));
                if (!poChild->m_fn_bIsFreed() && m_fn_poGetManager() != nullptr)
                    m_fn_poGetManager()->m_fn_vRecycleComponent(poChild);
            }
        break;
    default:
        break;
    }

    // The object's own handler: only when no child handled the event, unless it is forced.
    if (iEvent < 0 || iEvent >= GUI_NUM_EVENTS || m_fn_poGetEventHandler(iEvent) == nullptr)
        return iResult;
    // A child's answer of 1 ends the event here, unless the entry carries GUI_EVENT_FORCED; then
    // the object's handler runs too, and its answer replaces the child's.
    if (iResult != 0 && (m_fn_uiGetEventEntry(iEvent) & GUI_EVENT_FORCED) == 0)
        return iResult;
    return Gui_CComponent::m_fn_iOnEvent(_iArgCount, _poMessage);
}
