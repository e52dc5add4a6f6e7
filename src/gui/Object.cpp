// The GUI object: its slots, the z-order with the chain of draw records, focus, picking,
// geometry and colours passed on to the children, and its reset.
#include "gui/Object.h"

#include "core/basic/Assert.h"
#include "core/tools/Color.h"

#include <bit>

namespace {

// Keeps three views of the children in step: the slot that gives a child its id, the sibling links
// that give its z-order, and a draw record per slot, chained in that z-order. Mounting, unmounting
// and reordering change the links first and then call m_fn_vRechain, which rebuilds the record
// chain from them. Unmounting also clears the focused, entered, captured and hovered pointers that
// name the child, because the object does not own its children and must not keep hold of one that
// has left. Geometry, colour and picking calls walk the children and recurse through nested
// objects.
bool g_bUseFocus = false;

} // namespace

// The switch is read where m_fn_iOnEvent routes key events. Mouse presses and m_fn_vGiveFocus move
// the focus whatever its value.
void Gui_CObject::s_fn_vSetUseFocus(bool _bUse)
{
    g_bUseFocus = _bUse;
}

bool Gui_CObject::s_fn_bGetUseFocus()
{
    return g_bUseFocus;
}

Gui_CObject::~Gui_CObject()
{
    // The loop takes each slot by reference so that it can empty it. The children are detached,
    // not deleted; otherwise they would keep a parent that no longer exists.
    for (Gui_CComponent*& roChild : m_apoComponents)
        if (roChild != nullptr)
        {
            roChild->m_fn_iDetach();
            roChild = nullptr;
        }
}

Gui_CComponent* Gui_CObject::m_fn_poGetFocusedLeaf()
{
    // Goes down from focused child to focused child and ends at the component that has none, which
    // may be this object itself.
    return m_poFocused != nullptr ? m_poFocused->m_fn_poGetFocusedLeaf() : this;
}

// ---- Slots ------------------------------------------------------------------------------------

bool Gui_CObject::m_fn_bCheckId(std::int32_t _iId, const char* _szMessage) const
{
    return VZ_CHECK(_iId >= 0, _szMessage) && VZ_CHECK(_iId < m_iNumComponents, _szMessage);
}

void Gui_CObject::m_fn_vSetComponentNumber(std::int32_t _iNum)
{
    // This also stops a negative _iNum, which the casts below would turn into a huge size.
    if (_iNum <= m_iNumComponents)
        return;
    m_apoComponents.resize(static_cast<std::size_t>(_iNum), nullptr);
    m_apoSlotRecords.reserve(static_cast<std::size_t>(_iNum));
    while (m_apoSlotRecords.size() < static_cast<std::size_t>(_iNum))
        m_apoSlotRecords.push_back(std::make_unique<MultiAPI_CCommand>());
    m_iNumComponents = _iNum;
}

std::int32_t Gui_CObject::m_fn_iGetActiveComponentNumber() const
{
    std::int32_t iActive = 0;
    for (const Gui_CComponent* poChild : m_apoComponents)
        iActive += poChild != nullptr ? 1 : 0;
    return iActive;
}

Gui_CComponent* Gui_CObject::m_fn_poGetComponent(std::int32_t _iId) const
{
    if (!m_fn_bCheckId(_iId, "bad parameters (m_fn_poGetComponent)"))
        return nullptr;
    return m_apoComponents[static_cast<std::size_t>(_iId)];
}

const MultiAPI_CCommand* Gui_CObject::m_fn_poGetSlotRecord(std::int32_t _iId) const
{
    // Unlike m_fn_poGetComponent, a bad id is not reported here. An empty slot gives its cleared
    // record, not null.
    if (_iId < 0 || _iId >= m_iNumComponents)
        return nullptr;
    return m_apoSlotRecords[static_cast<std::size_t>(_iId)].get();
}

std::int32_t Gui_CObject::m_fn_iMountComponent(Gui_CComponent* _poComponent)
{
    if (!VZ_CHECK(_poComponent != nullptr, "bad parameters (m_fn_iMountComponent)"))
        return -1;
    if (!VZ_CHECK(_poComponent->m_fn_poGetParent() == nullptr, "Component already mounted"))
        return -1;
    std::int32_t iId = -1;
    // Slots before the hint are not searched. Unmounting lowers the hint to the freed id, so that
    // the hole is found again.
    for (std::int32_t i = m_iFreeSlotHint; i < m_iNumComponents && iId < 0; ++i)
        if (m_apoComponents[static_cast<std::size_t>(i)] == nullptr)
            iId = i;
    if (iId < 0)
    {
        // Full from the hint on: the table grows to the next power of two above its size
        // (0 or 1 -> 2, 2 or 3 -> 4, 4 -> 8).
        m_iFreeSlotHint = m_iNumComponents;
        // With 5 slots, 5 | 1 is 5, bit_floor gives 4 and the shift gives 8. The "| 1" is for an
        // empty table, where bit_floor(0) would give 0 and the table would not grow.
        const auto uiSize = static_cast<std::uint32_t>(m_iNumComponents);
        m_fn_vSetComponentNumber(static_cast<std::int32_t>(std::bit_floor(uiSize | 1u) << 1));
        for (std::int32_t i = m_iFreeSlotHint; i < m_iNumComponents && iId < 0; ++i)
            if (m_apoComponents[static_cast<std::size_t>(i)] == nullptr)
                iId = i;
        if (!VZ_CHECK(iId >= 0, "ppoComponent"))
            return -1;
    }
    // The minimum keeps the hint inside the table. Filling slot 3 of 4 leaves the hint at 3; the
    // next mount finds that slot used and grows the table to 8.
    m_iFreeSlotHint = std::min(m_iNumComponents - 1, iId + 1);
    m_fn_vMountComponentWithId(_poComponent, iId);
    // The mount returns nothing, so the parent link tells whether it took the child. It can still
    // refuse here, when the object is asked to mount itself.
    return _poComponent->m_fn_poGetParent() == this ? iId : -1;
}

void Gui_CObject::m_fn_vMountComponentWithId(Gui_CComponent* _poComponent, std::int32_t _iId)
{
    if (!VZ_CHECK(_poComponent != nullptr, "bad parameters (m_fn_vMountComponentWithId)"))
        return;
    if (!VZ_CHECK(_poComponent->m_fn_poGetParent() == nullptr && _poComponent != this, "Component already mounted"))
        return;
    if (!VZ_CHECK(_iId >= 0 && _iId < m_iNumComponents, "bad parameters (m_fn_vMountComponentWithId)"))
        return;
    if (!VZ_CHECK(m_apoComponents[static_cast<std::size_t>(_iId)] == nullptr, "Id already used"))
        return;
    m_apoComponents[static_cast<std::size_t>(_iId)] = _poComponent;
    // Parent and id must be set before m_fn_vRechain, which finds the record of each child by its
    // id.
    _poComponent->m_fn_vSetParent(this, _iId);
    // Shifts the child by the object's own position: a child at (10, 5) mounted in an object at
    // (100, 50) ends at (110, 55). Hit tests pass the same point down unchanged, so parent and
    // child must share their coordinates.
    _poComponent->m_fn_vTranslate(m_fn_fGetX(), m_fn_fGetY());
    m_apoSlotRecords[static_cast<std::size_t>(_iId)]->m_fn_vSet(MultiAPI_ECommand_Execute,
                                                                 _poComponent->m_fn_poGetDrawRecord(), nullptr);
    m_fn_vLinkFront(_poComponent);
    m_fn_vRechain();
}

Gui_CComponent* Gui_CObject::m_fn_poUnmountComponent(std::int32_t _iId)
{
    if (!m_fn_bCheckId(_iId, "bad parameters (m_fn_poUnmountComponent)"))
        return nullptr;
    Gui_CComponent* poChild = m_apoComponents[static_cast<std::size_t>(_iId)];
    if (poChild == nullptr)
        return nullptr;
    // With the hint at 5, freeing slot 2 brings it back to 2, and the next mount reuses that slot.
    m_iFreeSlotHint = std::min(m_iFreeSlotHint, _iId);
    // The child leaves the links first, so that m_fn_vRechain below no longer meets it.
    m_fn_vUnlinkZ(poChild);
    m_fn_vForgetPointer(poChild);
    // The focus is dropped without a LoseFocus event.
    if (m_poFocused == poChild)
        m_poFocused = nullptr;
    poChild->m_fn_vSetEnabled(true);
    m_apoComponents[static_cast<std::size_t>(_iId)] = nullptr;
    *m_apoSlotRecords[static_cast<std::size_t>(_iId)] = MultiAPI_CCommand{};
    // Until this runs, the neighbour behind may still chain to the record just cleared, which
    // would cut off the children in front of it.
    m_fn_vRechain();
    poChild->m_fn_iDetach();
    poChild->m_fn_vResetPosition();
    return poChild;
}

// ---- Z-order ----------------------------------------------------------------------------------

void Gui_CObject::m_fn_vUnlinkZ(Gui_CComponent* _poChild)
{
    // The previous sibling is the one in front, the next one is behind. When the child is an end
    // of the list, that end moves to its one neighbour; when it is the sole child, both ends
    // become null.
    Gui_CComponent* poInFront = _poChild->m_poPrevSibling;
    Gui_CComponent* poBehind = _poChild->m_poNextSibling;
    if (poInFront != nullptr)
        poInFront->m_poNextSibling = poBehind;
    if (poBehind != nullptr)
        poBehind->m_poPrevSibling = poInFront;
    if (m_poFront == _poChild)
        m_poFront = poBehind;
    if (m_poBack == _poChild)
        m_poBack = poInFront;
    _poChild->m_poPrevSibling = nullptr;
    _poChild->m_poNextSibling = nullptr;
}

// The child must be out of the list already, since both its links are overwritten. In an empty
// list it becomes the front and the back.
void Gui_CObject::m_fn_vLinkFront(Gui_CComponent* _poChild)
{
    _poChild->m_poPrevSibling = nullptr;
    _poChild->m_poNextSibling = m_poFront;
    if (m_poFront != nullptr)
        m_poFront->m_poPrevSibling = _poChild;
    m_poFront = _poChild;
    if (m_poBack == nullptr)
        m_poBack = _poChild;
}

// The mirror of m_fn_vLinkFront, with the same precondition: m_fn_vUnlinkZ comes first for a child
// that is already listed.
void Gui_CObject::m_fn_vLinkBack(Gui_CComponent* _poChild)
{
    _poChild->m_poNextSibling = nullptr;
    _poChild->m_poPrevSibling = m_poBack;
    if (m_poBack != nullptr)
        m_poBack->m_poNextSibling = _poChild;
    m_poBack = _poChild;
    if (m_poFront == nullptr)
        m_poFront = _poChild;
}

// Must follow each change of the links, since drawing goes by the records. With A at the back,
// then B, then C in front, the records run A, B, C, and C's next is null.
void Gui_CObject::m_fn_vRechain()
{
    for (Gui_CComponent* poAt = m_poBack; poAt != nullptr; poAt = poAt->m_poPrevSibling)
    {
        Gui_CComponent* poInFront = poAt->m_poPrevSibling;
        m_apoSlotRecords[static_cast<std::size_t>(poAt->m_fn_iGetId())]->next =
            poInFront != nullptr ? m_apoSlotRecords[static_cast<std::size_t>(poInFront->m_fn_iGetId())].get() : nullptr;
    }
    // Without children the record is cleared, or it would go on naming the slot record of the last
    // child that left.
    if (m_poBack == nullptr)
    {
        m_oDrawRecord = MultiAPI_CCommand{};
        return;
    }
    // The chain is rebuilt even while the object is hidden, and the code None keeps that from
    // showing it again.
    m_oDrawRecord.m_fn_vSet(m_fn_bIsHidden() ? MultiAPI_ECommand_None : MultiAPI_ECommand_Execute,
                            m_apoSlotRecords[static_cast<std::size_t>(m_poBack->m_fn_iGetId())].get(), nullptr);
}

// No leave event is sent. As the hover is forgotten too, the next hover walk that finds the
// pointer over the child sends it a new MouseEnter.
void Gui_CObject::m_fn_vForgetPointer(const Gui_CComponent* _poChild)
{
    if (m_poEntered == _poChild)
        m_poEntered = nullptr;
    if (m_poCaptured == _poChild)
        m_poCaptured = nullptr;
    if (m_poHovered == _poChild)
        m_poHovered = nullptr;
}

void Gui_CObject::m_fn_vGoToForeground(std::int32_t _iId)
{
    Gui_CComponent* poCurrent = _iId >= 0 && _iId < m_iNumComponents ? m_apoComponents[static_cast<std::size_t>(_iId)] : nullptr;
    if (!VZ_CHECK(poCurrent != nullptr, "Gui : Bad parameters (m_fn_vGoToForeground)"))
        return;
    // Leaving here also keeps hover and capture untouched when the order would not change.
    if (poCurrent == m_poFront)
        return;
    m_fn_vForgetPointer(poCurrent);
    // A child that is not the front one must have a sibling before it; if it has none, the links
    // and m_poFront disagree.
    if (!VZ_CHECK(poCurrent->m_poPrevSibling != nullptr, "poNextCurrent"))
        return;
    m_fn_vUnlinkZ(poCurrent);
    m_fn_vLinkFront(poCurrent);
    m_fn_vRechain();
}

void Gui_CObject::m_fn_vGoToBackground(std::int32_t _iId)
{
    Gui_CComponent* poCurrent = _iId >= 0 && _iId < m_iNumComponents ? m_apoComponents[static_cast<std::size_t>(_iId)] : nullptr;
    if (!VZ_CHECK(poCurrent != nullptr, "Gui : Bad parameters (m_fn_vGoToBackground)"))
        return;
    if (poCurrent == m_poBack)
        return;
    m_fn_vForgetPointer(poCurrent);
    m_fn_vUnlinkZ(poCurrent);
    m_fn_vLinkBack(poCurrent);
    m_fn_vRechain();
}

// ---- Focus ------------------------------------------------------------------------------------

void Gui_CObject::m_fn_vLoseFocusOf(Gui_CComponent* _poChild)
{
    // The flag falls before the event goes out, so a handler that asks already finds the child
    // unfocused.
    _poChild->m_fn_vSetFocused(false);
    m_fn_iSendTo(_poChild, Gui_eEvent_LoseFocus);
}

void Gui_CObject::m_fn_vGiveFocus(std::int32_t _iId)
{
    if (!m_fn_bCheckId(_iId, "bad parameters (m_fn_vGiveFocus)"))
        return;
    Gui_CComponent* poChild = m_apoComponents[static_cast<std::size_t>(_iId)];
    // Being m_poFocused is not enough to skip the work: if the child's own flag has been cleared
    // meanwhile, the whole change runs again.
    if (poChild == nullptr || (poChild == m_poFocused && poChild->m_fn_bIsFocused()))
        return;
    // A focused child that holds a lock keeps the focus, and the request is dropped without a
    // report.
    if (m_poFocused != nullptr && m_poFocused->m_fn_bHasFocusLock())
        return;
    if (Gui_CComponent* poOld = m_poFocused; poOld != nullptr)
    {
        // Cleared before the event, so that a handler it runs does not find the old child still
        // recorded as focused.
        m_poFocused = nullptr;
        m_fn_vLoseFocusOf(poOld);
    }
    // The whole chain up to the root is focused.
    if (Gui_CComponent* poParent = m_fn_poGetParent(); poParent != nullptr && poParent->m_fn_bIsObject())
        static_cast<Gui_CObject*>(poParent)->m_fn_vGiveFocus(m_fn_iGetId());
    // A handler on the way may have unmounted the child.
    if (m_apoComponents[static_cast<std::size_t>(_iId)] != poChild)
        return;
    // Recorded after the call to the parent, so ancestors that gain the focus hear of it before
    // the child does.
    m_poFocused = poChild;
    poChild->m_fn_vSetFocused(true);
    m_fn_iSendTo(poChild, Gui_eEvent_GainFocus);
}

// ---- Geometry and look ------------------------------------------------------------------------

void Gui_CObject::m_fn_vSetWidth(float _fWidth)
{
    Gui_CComponent::m_fn_vSetWidth(_fWidth);
    m_fn_vInvalidateClip();
}

void Gui_CObject::m_fn_vSetHeight(float _fHeight)
{
    Gui_CComponent::m_fn_vSetHeight(_fHeight);
    m_fn_vInvalidateClip();
}

void Gui_CObject::m_fn_vInvalidateClip()
{
    Gui_CComponent::m_fn_vInvalidateClip();
    // The walk stops at an object that is not clipped; its children keep their clip state as it
    // is.
    if (!m_fn_bIsClipped())
        return;
    for (Gui_CComponent* poChild : m_apoComponents)
        if (poChild != nullptr)
            poChild->m_fn_vInvalidateClip();
}

// Children share the object's coordinates, so the whole subtree has to move by the same amounts.
void Gui_CObject::m_fn_vTranslate(float _fDX, float _fDY)
{
    Gui_CComponent::m_fn_vTranslate(_fDX, _fDY);
    for (auto itChild = m_apoComponents.rbegin(); itChild != m_apoComponents.rend(); ++itChild)
        if (*itChild != nullptr)
            (*itChild)->m_fn_vTranslate(_fDX, _fDY);
}

Gui_CComponent* Gui_CObject::m_fn_poHitTest(float _fX, float _fY)
{
    // The first child from the front that covers the point decides. Its answer is returned as it
    // stands, and the siblings behind it are not tried.
    for (Gui_CComponent* poChild = m_poFront; poChild != nullptr; poChild = poChild->m_poNextSibling)
        if (poChild->m_fn_bIsEnabled() && !poChild->m_fn_bIsHidden() && poChild->m_fn_bContains(_fX, _fY))
            return poChild->m_fn_poHitTest(_fX, _fY);
    return m_fn_bIsEnabled() && !m_fn_bIsHidden() && m_fn_bContains(_fX, _fY) ? this : nullptr;
}

Gui_CComponent* Gui_CObject::m_fn_poHitTestDroppable(float _fX, float _fY)
{
    // A covering child that cannot take the drop is searched inside. The result of that search is
    // final, null included, even where a sibling behind or this object could take the drop.
    for (Gui_CComponent* poChild = m_poFront; poChild != nullptr; poChild = poChild->m_poNextSibling)
        if (poChild->m_fn_bIsEnabled() && !poChild->m_fn_bIsHidden() && poChild->m_fn_bContains(_fX, _fY))
            return poChild->m_fn_bCanReceiveDrop() ? poChild : poChild->m_fn_poHitTestDroppable(_fX, _fY);
    return m_fn_bIsEnabled() && !m_fn_bIsHidden() && m_fn_bContains(_fX, _fY) && m_fn_bCanReceiveDrop() ? this : nullptr;
}

void Gui_CObject::m_fn_vSetColor(std::uint32_t _uiColor)
{
    // The colour is handed to the children and not recorded in the object, so a child mounted
    // later does not receive it.
    for (auto itChild = m_apoComponents.rbegin(); itChild != m_apoComponents.rend(); ++itChild)
        if (*itChild != nullptr)
            (*itChild)->m_fn_vSetColor(_uiColor);
}

void Gui_CObject::m_fn_vSetModulateColor(std::uint32_t _uiColor)
{
    // Recorded while walking the slots: an object without slots keeps its colour.
    for (auto itChild = m_apoComponents.rbegin(); itChild != m_apoComponents.rend(); ++itChild)
    {
        m_uiModulateColor = _uiColor;
        // The child receives the object's own colour and the inherited one already combined, so
        // each level needs no more than its parent's result.
        if (*itChild != nullptr)
            (*itChild)->m_fn_vSetParentModulateColor(Basic_fnModulateColor(_uiColor, m_uiParentModulateColor));
    }
}

void Gui_CObject::m_fn_vSetParentModulateColor(std::uint32_t _uiColor)
{
    for (auto itChild = m_apoComponents.rbegin(); itChild != m_apoComponents.rend(); ++itChild)
    {
        m_uiParentModulateColor = _uiColor;
        // Combines the stored own colour in again, so a change further up does not lose it.
        if (*itChild != nullptr)
            (*itChild)->m_fn_vSetParentModulateColor(Basic_fnModulateColor(m_uiModulateColor, _uiColor));
    }
}

void Gui_CObject::m_fn_vUpdateDrawState()
{
    // Changes the code alone; the chain hung on the record stays, and showing the object again
    // needs no m_fn_vRechain.
    m_oDrawRecord.code = m_fn_bIsHidden() ? MultiAPI_ECommand_None : MultiAPI_ECommand_Execute;
}

// ---- Edition ----------------------------------------------------------------------------------

void Gui_CObject::m_fn_vEditionMoveKey(int _iKey)
{
    // The key travels down the chain of hovered children, and the component at its end is the one
    // edited.
    if (m_poHovered != nullptr)
        m_poHovered->m_fn_vEditionMoveKey(_iKey);
    else
        Gui_CComponent::m_fn_vEditionMoveKey(_iKey);
}

void Gui_CObject::m_fn_vEditionStretchKey(int _iKey)
{
    if (m_poHovered != nullptr)
        m_poHovered->m_fn_vEditionStretchKey(_iKey);
    else
        Gui_CComponent::m_fn_vEditionStretchKey(_iKey);
}

// ---- Reset ------------------------------------------------------------------------------------

void Gui_CObject::m_fn_vReset()
{
    m_poFront = nullptr;
    m_poBack = nullptr;
    // Every slot is emptied below, so the search for a free one starts at the beginning again.
    m_iFreeSlotHint = 0;
    m_poFocused = nullptr;
    m_poEntered = nullptr;
    m_poCaptured = nullptr;
    m_poHovered = nullptr;
    for (std::size_t i = 0; i < m_apoComponents.size(); ++i)
    {
        // A child still here (the manager's own teardown) leaves without its parent.
        if (m_apoComponents[i] != nullptr && m_apoComponents[i]->m_fn_poGetParent() == this)
            m_apoComponents[i]->m_fn_iDetach();
        m_apoComponents[i] = nullptr;
        *m_apoSlotRecords[i] = MultiAPI_CCommand{};
    }
    Gui_CComponent::m_fn_vReset();
}
