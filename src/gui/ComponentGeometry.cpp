// The GUI component's place on the screen: its size and positions, the clip rectangle, its
// neighbours for the arrow keys with the components that name it, and its reset for the pool.
#include "gui/Component.h"

#include "core/basic/Assert.h"
#include "core/tools/Color.h"
#include "gui/ComponentDebugData.h"
#include "gui/TreeContext.h"

#include <algorithm>

// Keeps a component's rectangle as an absolute and a parent-relative position plus a size, and
// answers hit tests and clip queries from it. Moves end in m_fn_vTranslate, which invalidates the
// clip, while a size change also raises a flag that m_fn_iNotifyStretchTo later turns into one
// message. The editing keys go through these same setters. Neighbour links are stored on both
// sides, the pointer here and a referrer entry there, so m_fn_vReset can cut a component out of
// the tree's links before it is used again.
std::uint32_t Gui_CComponent::m_fn_uiGetEffectiveModulateColor() const
{
    return Basic_fnModulateColor(m_uiModulateColor, m_uiParentModulateColor);
}

// ---- Size and position ------------------------------------------------------------------------

void Gui_CComponent::m_fn_vSetWidth(float _fWidth)
{
    // The flag is raised by a real change and is not lowered when the old value returns: 100 to
    // 120 and back to 100 still counts as changed at the next notification.
    if (_fWidth != m_fWidth)
        m_bWidthChanged = 1;
    m_fWidth = _fWidth;
    // The cached clip rectangle is built from the size, so it has to be computed again on the next
    // query.
    m_bClipValid = 0;
}

void Gui_CComponent::m_fn_vSetHeight(float _fHeight)
{
    if (_fHeight != m_fHeight)
        m_bHeightChanged = 1;
    m_fHeight = _fHeight;
    m_bClipValid = 0;
}

void Gui_CComponent::m_fn_vResetPosition()
{
    m_fRelX = 0.0f;
    m_fRelY = 0.0f;
    // Moving by the negated position, instead of only assigning zero, takes the clip invalidation
    // of m_fn_vTranslate along.
    m_fn_vTranslate(-m_fX, -m_fY);
    m_fX = 0.0f;
    m_fY = 0.0f;
}

void Gui_CComponent::m_fn_vSetRelativePosition(float _fX, float _fY)
{
    // The absolute position follows by the difference, so it stays the parent's plus the
    // relative one.
    const float fDX = _fX - m_fRelX;
    const float fDY = _fY - m_fRelY;
    // The differences must be taken before these lines overwrite the old values. With an absolute
    // x of 110 and a relative x of 10, setting 25 moves by 15 and gives 125.
    m_fRelX = _fX;
    m_fRelY = _fY;
    m_fn_vTranslate(fDX, fDY);
}

void Gui_CComponent::m_fn_vTranslate(float _fDX, float _fDY)
{
    m_fX += _fDX;
    m_fY += _fDY;
    m_fn_vInvalidateClip();
}

// Scales about the origin of the coordinates, not the component's corner. The absolute position
// stays the parent's plus the relative one only if the parent is scaled by the same factors: 100 +
// 10 = 110 becomes 200 + 20 = 220 at factor 2.
void Gui_CComponent::m_fn_vScaleGeometry(float _fFactorX, float _fFactorY)
{
    m_fX *= _fFactorX;
    m_fY *= _fFactorY;
    m_fRelX *= _fFactorX;
    m_fRelY *= _fFactorY;
    m_fn_vSetWidth(m_fWidth * _fFactorX);
    m_fn_vSetHeight(m_fHeight * _fFactorY);
    m_fn_vInvalidateClip();
}

// Left and top belong to the rectangle, right and bottom do not, so two components that share an
// edge never both contain a point on it. A component of zero width or height contains nothing.
bool Gui_CComponent::m_fn_bContains(float _fX, float _fY) const
{
    return m_fX <= _fX && _fX < m_fX + m_fWidth && m_fY <= _fY && _fY < m_fY + m_fHeight;
}

bool Gui_CComponent::m_fn_bIsClippedInTree() const
{
    for (const Gui_CComponent* poAt = this; poAt != nullptr; poAt = poAt->m_poParent)
        if (poAt->m_bClipped)
            return true;
    return false;
}

Gui_CComponent* Gui_CComponent::m_fn_poHitTest(float _fX, float _fY)
{
    return m_fn_bContains(_fX, _fY) ? this : nullptr;
}

Gui_CComponent* Gui_CComponent::m_fn_poHitTestDroppable(float _fX, float _fY)
{
    return m_fn_bCanReceiveDrop() ? m_fn_poHitTest(_fX, _fY) : nullptr;
}

// Finds the nearest clipped component, starting with this one, and returns its cached rectangle,
// so unclipped components keep none of their own. If that component spans x 50 to 150 and its
// parent's clip 0 to 100, the result is 50 to 100.
const Gui_SRect& Gui_CComponent::m_fn_poGetClipRect()
{
    Gui_CComponent* poClipped = this;
    while (poClipped != nullptr && !poClipped->m_bClipped)
        poClipped = poClipped->m_poParent;
    if (poClipped == nullptr)
    {
        // The function returns a reference, so the empty rectangle used without a manager must
        // outlive the call.
        static const Gui_SRect s_oNoScreen;
        return m_poManager != nullptr ? m_poManager->m_fn_roGetScreenRect() : s_oNoScreen;
    }
    if (!poClipped->m_bClipValid)
    {
        Gui_SRect& roRect = poClipped->m_oClipRect;
        roRect = Gui_SRect{poClipped->m_fX, poClipped->m_fY, poClipped->m_fX + poClipped->m_fWidth,
                           poClipped->m_fY + poClipped->m_fHeight};
        // The recursion climbs through the clipped ancestors and stops at the first whose cache is
        // still valid, or at the screen rectangle.
        if (poClipped->m_poParent != nullptr)
            roRect.m_fn_bIntersect(poClipped->m_poParent->m_fn_poGetClipRect());
        poClipped->m_bClipValid = 1;
    }
    return poClipped->m_oClipRect;
}

// Returns 0 only when stretch messages are in use and the size has not changed. Both a posted
// message and a component that does not use them give 1.
int Gui_CComponent::m_fn_iNotifyStretchTo()
{
    if (!m_bUseStretchTo)
        return 1;
    if (!m_bWidthChanged && !m_bHeightChanged)
        return 0;
    // Lowered before the message goes out, so that a size set by a handler counts as a new change
    // and is not wiped afterwards.
    m_bWidthChanged = 0;
    m_bHeightChanged = 0;
    // A message of three values is built in place, never on the heap.
    Net_CMessage oStretch;
    oStretch.m_fn_vAddString("StretchTo");
    oStretch.m_fn_vAddFloat(m_fWidth);
    oStretch.m_fn_vAddFloat(m_fHeight);
    m_fn_iPostMessage(&oStretch);
    return 1;
}

// ---- Keyboard edition ------------------------------------------------------------------------

Gui_CComponent* Gui_CComponent::m_fn_poGetEditedComponent()
{
    // The nearest editable component wins, this one included, so a key pressed on a child without
    // an editable record acts on its ancestor.
    for (Gui_CComponent* poAt = this; poAt != nullptr; poAt = poAt->m_poParent)
        if (poAt->m_poDebugData != nullptr && poAt->m_poDebugData->m_fn_bIsEditable())
            return poAt;
    return nullptr;
}

void Gui_CComponent::m_fn_vEditionMoveKey(int _iKey)
{
    float fDX = 0.0f;
    float fDY = 0.0f;
    switch (_iKey)
    {
    // Left and up have two letters each, which covers both the WASD and the ZQSD layout. Each key
    // press moves by one unit.
    case 'A':
    case 'Q': fDX = -1.0f; break;
    case 'D': fDX = 1.0f; break;
    case 'W':
    case 'Z': fDY = -1.0f; break;
    case 'S': fDY = 1.0f; break;
    default: return;
    }
    Gui_CComponent* poEdited = m_fn_poGetEditedComponent();
    if (poEdited == nullptr || (poEdited->m_poDebugData->m_fn_iGetEditMask() & GUI_EDIT_MOVE) == 0)
        return;
    poEdited->m_fn_vSetRelativePosition(poEdited->m_fRelX + fDX, poEdited->m_fRelY + fDY);
    poEdited->m_poDebugData->m_fn_vSetMoved();
}

void Gui_CComponent::m_fn_vEditionStretchKey(int _iKey)
{
    float fDW = 0.0f;
    float fDH = 0.0f;
    switch (_iKey)
    {
    case 'F': fDW = -1.0f; break;
    case 'H': fDW = 1.0f; break;
    case 'T': fDH = -1.0f; break;
    case 'G': fDH = 1.0f; break;
    default: return;
    }
    Gui_CComponent* poEdited = m_fn_poGetEditedComponent();
    if (poEdited == nullptr || (poEdited->m_poDebugData->m_fn_iGetEditMask() & GUI_EDIT_STRETCH) == 0)
        return;
    if (fDW != 0.0f)
        poEdited->m_fn_vSetWidth(poEdited->m_fWidth + fDW);
    if (fDH != 0.0f)
        poEdited->m_fn_vSetHeight(poEdited->m_fHeight + fDH);
    // The announcement may reach a handler that deletes the component: the record is marked
    // first.
    Gui_CComponentDebugData* poDebugData = poEdited->m_poDebugData.get();
    poDebugData->m_fn_vSetResized();
    poEdited->m_fn_iNotifyStretchTo();
}

// ---- Neighbours -------------------------------------------------------------------------------

Gui_CComponent* Gui_CComponent::m_fn_poGetNeighbour(Gui_EDirection _eDirection) const
{
    // An empty entry means that the parent is asked, so a neighbour set on a group serves all its
    // descendants that name none in that direction.
    for (const Gui_CComponent* poAt = this; poAt != nullptr; poAt = poAt->m_poParent)
        if (Gui_CComponent* poNeighbour = poAt->m_apoNeighbours[_eDirection]; poNeighbour != nullptr)
            return poNeighbour;
    return nullptr;
}

void Gui_CComponent::m_fn_vSetNeighbour(Gui_EDirection _eDirection, Gui_CComponent* _poNeighbour)
{
    if (!VZ_CHECK(_eDirection >= Gui_eDirection_Up && _eDirection <= Gui_eDirection_Right, "Gui : bad direction"))
        return;
    Gui_CComponent* poOld = m_apoNeighbours[_eDirection];
    m_apoNeighbours[_eDirection] = _poNeighbour;
    // The slot is already overwritten, so the search tells whether another direction still names
    // the old neighbour. If Up and Left both name it, replacing Up keeps the referrer entry and
    // replacing Left then removes it.
    if (poOld != nullptr && poOld != this &&
        std::find(std::begin(m_apoNeighbours), std::end(m_apoNeighbours), poOld) == std::end(m_apoNeighbours))
        std::erase(poOld->m_apoReferrers, this);
    // One entry per referrer is enough, however many directions name the neighbour. A link to
    // itself gets none, since m_fn_vUnlinkNeighbours clears the component's own slots anyway.
    if (_poNeighbour != nullptr && _poNeighbour != this &&
        std::find(_poNeighbour->m_apoReferrers.begin(), _poNeighbour->m_apoReferrers.end(), this) ==
            _poNeighbour->m_apoReferrers.end())
        _poNeighbour->m_apoReferrers.push_back(this);
}

void Gui_CComponent::m_fn_vUnlinkNeighbours()
{
    for (Gui_CComponent*& roNeighbour : m_apoNeighbours)
    {
        // A neighbour named in several directions is simply searched again, and the later erases
        // find nothing.
        if (roNeighbour != nullptr && roNeighbour != this)
            std::erase(roNeighbour->m_apoReferrers, this);
        roNeighbour = nullptr;
    }
    // Those that name this component forget it in every direction.
    for (Gui_CComponent* poReferrer : m_apoReferrers)
        for (Gui_CComponent*& roTheirs : poReferrer->m_apoNeighbours)
            if (roTheirs == this)
                roTheirs = nullptr;
    m_apoReferrers.clear();
}

// ---- Reset ------------------------------------------------------------------------------------

void Gui_CComponent::m_fn_vReset()
{
    m_bClipped = 0;
    m_bClipValid = 0;
    m_bTransparent = 0;
    m_oClipRect = Gui_SRect{};
    m_uiFlags = Gui_eFlag_Enabled;
    m_oDrawRecord = MultiAPI_CCommand{};
    m_uiModulateColor = 0xFFFFFFFFu;
    m_uiParentModulateColor = 0xFFFFFFFFu;
    m_bCanReceiveDrop = 0;
    m_bUseStretchTo = 0;
    m_bWidthChanged = 0;
    m_bHeightChanged = 0;
    m_bFocusLock = 0;
    m_iCurrentInterface = 0;
    // The arrays keep their size for the next use.
    std::fill(m_apoInterface.begin(), m_apoInterface.end(), nullptr);
    for (std::unique_ptr<Gui_CData>& roData : m_apoData)
        roData.reset();
    m_iValidInterfaces = 0;
    m_fn_vCheckEventHandlers();
    m_fn_vUnlinkNeighbours();
    m_fn_vClearRegisteredMsgs();
    m_poDebugData.reset();
    m_fn_vResetPosition();
    // Assigned directly, because m_fn_vSetWidth and m_fn_vSetHeight would raise the change flags
    // lowered above.
    m_fWidth = 0.0f;
    m_fHeight = 0.0f;
}
