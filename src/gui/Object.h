// Gui_CObject: the component that holds children. Children sit in numbered slots and in a
// z-order, a list through their sibling links from the front (first for the mouse) to the
// back (drawn first). The object owns the chain of draw records through which its children
// are drawn: its own record runs the back child's slot record, and each slot record runs its
// child's record and goes on to the slot record of the child in front of it, so the front
// child is drawn last, on top. Numbered events are routed to the children (the mouse to the
// one under the pointer or the one pressed, keys to the focused one) before the object's own
// handler sees them.
#pragma once

#include "gui/Component.h"

#include <memory>
#include <vector>

class Gui_CObject : public Gui_CComponent
{
public:
    explicit Gui_CObject(Gui_CTreeContext* _poManager) : Gui_CComponent(_poManager) {}
    // Children still in a slot leave it (their manager owns them); the slot records go.
    ~Gui_CObject() override;

    // The program-wide switch that lets objects route keys to their focused child ("UseFocus").
    static void s_fn_vSetUseFocus(bool _bUse);
    static bool s_fn_bGetUseFocus();

    bool m_fn_bIsObject() const override { return true; }
    bool m_fn_bIsContainer() const override { return false; }
    Gui_CComponent* m_fn_poGetFocusedLeaf() override;

    // ---- Slots ------------------------------------------------------------------------------
    // Grows the slot table to _iNum slots; it never shrinks.
    void m_fn_vSetComponentNumber(std::int32_t _iNum);
    std::int32_t m_fn_iGetComponentNumber() const { return m_iNumComponents; }
    // The number of occupied slots.
    std::int32_t m_fn_iGetActiveComponentNumber() const;
    // Mounts in the first free slot from the hint onwards, the table growing to the next power
    // of two when full; the slot id, or -1 when refused.
    std::int32_t m_fn_iMountComponent(Gui_CComponent* _poComponent);
    // Mounts in slot _iId, in front of the other children; refused (reported) for a null
    // child, a child mounted already, an id outside the table or a used slot. No event is sent.
    void m_fn_vMountComponentWithId(Gui_CComponent* _poComponent, std::int32_t _iId);
    // Takes the child out of slot _iId: it comes back enabled, without parent, at (0, 0); null
    // for an empty slot or a bad id. No event is sent.
    Gui_CComponent* m_fn_poUnmountComponent(std::int32_t _iId);
    // The child of a slot; null for an empty slot or a bad id.
    Gui_CComponent* m_fn_poGetComponent(std::int32_t _iId) const;

    // ---- Z-order and focus ------------------------------------------------------------------
    void m_fn_vGoToForeground(std::int32_t _iId);
    void m_fn_vGoToBackground(std::int32_t _iId);
    Gui_CComponent* m_fn_poGetFront() const { return m_poFront; }
    Gui_CComponent* m_fn_poGetBack() const { return m_poBack; }
    // Gives the focus to the child of slot _iId, and so the whole chain up to the root.
    virtual void m_fn_vGiveFocus(std::int32_t _iId);
    Gui_CComponent* m_fn_poGetFocusedChild() const { return m_poFocused; }
    // The direct child that received the last button press, or null.
    virtual Gui_CComponent* m_fn_poGetCapturedChild() const { return m_poCaptured; }
    // Forgets the press down the chain of captured children: its release will not come here.
    void m_fn_vReleaseCapture();
    Gui_CComponent* m_fn_poGetHoveredChild() const { return m_poHovered; }
    Gui_CComponent* m_fn_poGetEnteredChild() const { return m_poEntered; }
    // The record of a slot (for the tests of the drawing order), or null.
    const MultiAPI_CCommand* m_fn_poGetSlotRecord(std::int32_t _iId) const;

    // ---- Geometry and look --------------------------------------------------------------------
    void m_fn_vSetWidth(float _fWidth) override;
    void m_fn_vSetHeight(float _fHeight) override;
    void m_fn_vInvalidateClip() override;
    void m_fn_vTranslate(float _fDX, float _fDY) override;
    // The deepest enabled, visible child under the point, from the front; else the object
    // itself when it is enabled, visible and under the point; else null.
    Gui_CComponent* m_fn_poHitTest(float _fX, float _fY) override;
    Gui_CComponent* m_fn_poPickComponent(float _fX, float _fY) { return m_fn_poHitTest(_fX, _fY); }
    Gui_CComponent* m_fn_poHitTestDroppable(float _fX, float _fY) override;
    void m_fn_vSetColor(std::uint32_t _uiColor) override;
    void m_fn_vSetModulateColor(std::uint32_t _uiColor) override;
    void m_fn_vSetParentModulateColor(std::uint32_t _uiColor) override;
    void m_fn_vUpdateDrawState() override;

    // ---- Events and edition -------------------------------------------------------------------
    int m_fn_iOnEvent(int _iArgCount, Net_CMessage* _poMessage) override;
    // To the hovered child when there is one.
    void m_fn_vEditionMoveKey(int _iKey) override;
    void m_fn_vEditionStretchKey(int _iKey) override;

    // Forgets children, hover, capture and focus; the slot table and its records stay. The
    // children have been unmounted already (deletion unmounts them).
    void m_fn_vReset() override;

private:
    // The hover walk of a mouse event: enter and leave, focus and capture in button mode, and
    // the delivery to the child under the point. The child's answer, or 0.
    int m_fn_iHoverWalk(Net_CMessage* _poMessage, bool _bButtonMode);
    // Sends the event _iEvent, with (x, y) for the mouse ones, to a child; its answer.
    int m_fn_iSendTo(Gui_CComponent* _poChild, int _iEvent, std::int32_t _iX = 0, std::int32_t _iY = 0);
    void m_fn_vLoseFocusOf(Gui_CComponent* _poChild);
    // Takes a child out of the z-order; the neighbours are linked to each other.
    void m_fn_vUnlinkZ(Gui_CComponent* _poChild);
    void m_fn_vLinkFront(Gui_CComponent* _poChild);
    void m_fn_vLinkBack(Gui_CComponent* _poChild);
    // Chains the slot records from the back to the front and starts the object's record at the
    // back child's.
    void m_fn_vRechain();
    // Forgets the child as the entered, captured and hovered one.
    void m_fn_vForgetPointer(const Gui_CComponent* _poChild);
    bool m_fn_bCheckId(std::int32_t _iId, const char* _szMessage) const;

    std::int32_t m_iNumComponents = 0;
    std::vector<Gui_CComponent*> m_apoComponents;
    std::int32_t m_iFreeSlotHint = 0;
    // One per slot, made with the slot: their addresses are chained, so they never move.
    std::vector<std::unique_ptr<MultiAPI_CCommand>> m_apoSlotRecords;
    Gui_CComponent* m_poFront = nullptr;
    Gui_CComponent* m_poBack = nullptr;
    Gui_CComponent* m_poFocused = nullptr;
    Gui_CComponent* m_poEntered = nullptr;
    Gui_CComponent* m_poCaptured = nullptr;
    Gui_CComponent* m_poHovered = nullptr;
};
