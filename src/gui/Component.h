// Gui_CComponent: the node of the GUI tree, a rectangle on the screen that scripts program.
// What a component does is written as interfaces (Interface.h), each with its data object; the
// last interface added that handles an event wins. Input events arrive by number and run the
// handler bound when the interfaces last changed; named messages (a script's send, a network
// event, a timer, a registered message) are searched by name at every delivery. Components
// are also state machines, which is how registered messages reach them.
#pragma once

#include "core/state/StateMachine.h"
#include "core/value/MessageTarget.h"
#include "core/value/NetMessage.h"
#include "gui/Coord.h"
#include "gui/Events.h"
#include "gui/Interface.h"
#include "gui/draw/Command.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class Gui_CComponentDebugData;
class Gui_CObject;
class Gui_CTreeContext;

// Deletes an edition record where its type is known (ComponentDebugData.cpp), so that the
// component never needs it.
struct Gui_SDebugDataDeleter
{
    void operator()(Gui_CComponentDebugData* _poDebugData) const;
};
using Gui_TDebugDataPtr = std::unique_ptr<Gui_CComponentDebugData, Gui_SDebugDataDeleter>;

// The component a script's handle names, as a receiver; null for none. The core's script
// libraries (network, timers) are given it to find the components scripts pass them.
Net_CMessageReceiver* Gui_fnFindComponent(std::int32_t _iHandle);

// Flags of a component.
enum Gui_EComponentFlag : std::uint32_t
{
    Gui_eFlag_Enabled = 0x01,
    Gui_eFlag_Focused = 0x02,
    Gui_eFlag_Hidden = 0x10,
    Gui_eFlag_Freed = 0x20, // waiting in a pool of the manager
};

// An event entry: the index of the interface whose handler is bound, or GUI_EVENT_NONE, with
// the bits that objects keep beside it.
constexpr std::uint32_t GUI_EVENT_NONE = 0x20000000u;
constexpr std::uint32_t GUI_EVENT_FORCED = 0x10000000u;
constexpr std::uint32_t GUI_EVENT_CAUGHT = 0x40000000u;

// One record of a component's table of registered messages: the handle through which the
// component registers, links and sends the message, and the copy of the text a script gave as
// its value (a script's argument storage is reused once the native returns).
struct Gui_SRegisteredMsg
{
    StateMachinePostedMsg m_oRecord;
    std::unique_ptr<std::string> m_poText;
    // Registrations made through this record, given back when the component is reset.
    std::int32_t m_iNumRegistrations = 0;
};

// The directions of the neighbours the arrow keys move to.
enum Gui_EDirection : int
{
    Gui_eDirection_Up = 0,
    Gui_eDirection_Down = 1,
    Gui_eDirection_Left = 2,
    Gui_eDirection_Right = 3,
};

class Gui_CComponent : public StateMachine, public Net_CMessageTarget
{
public:
    // _poManager: the manager of the tree (reported when null; such a component runs no handler).
    explicit Gui_CComponent(Gui_CTreeContext* _poManager);
    ~Gui_CComponent() override;

    // ---- Tree ---------------------------------------------------------------------------------
    virtual void m_fn_vSetParent(Gui_CComponent* _poParent, std::int32_t _iId);
    Gui_CComponent* m_fn_poGetParent() const { return m_poParent; }
    std::int32_t m_fn_iGetId() const { return m_iId; }
    // Parent null, id -1, sibling links null.
    virtual int m_fn_iDetach();
    virtual bool m_fn_bIsObject() const { return false; }
    virtual bool m_fn_bIsContainer() const { return false; }
    // The deepest component on the focus chain: a plain component is its own.
    virtual Gui_CComponent* m_fn_poGetFocusedLeaf() { return this; }
    Gui_CTreeContext* m_fn_poGetManager() const { return m_poManager; }

    // ---- Interfaces and data -------------------------------------------------------------------
    // Sets interface 0 (adds it when the component has none); the data object replaces data 0
    // only when one is given.
    virtual void m_fn_vSetInterface(Gui_CInterface* _poInterface, std::unique_ptr<Gui_CData> _poData = nullptr);
    virtual void m_fn_vAddInterface(Gui_CInterface* _poInterface, std::unique_ptr<Gui_CData> _poData = nullptr);
    // Removes the interface whose handler runs now; never interface 0.
    virtual void m_fn_vRemoveInterface();
    // The size of the interface arrays (0, 2, 4, 8...), not the number of interfaces set.
    virtual int m_fn_iGetNumInterfaces() const { return m_iNumInterfaces; }
    int m_fn_iGetNumValidInterfaces() const { return m_iValidInterfaces; }
    int m_fn_iGetCurrentInterface() const { return m_iCurrentInterface; }
    Gui_CInterface* m_fn_poGetInterface(int _iIndex) const;
    // The data of the interface whose handler runs now.
    Gui_CData* m_fn_poGetData() const;
    Gui_CData* m_fn_poGetPrimaryData() const;
    // The data of the interface given, or null (reported) when the component lacks it.
    Gui_CData* m_fn_poGetDataOf(const Gui_CInterface* _poInterface) const;
    // Sets the primary data object, once.
    void m_fn_vSetData(std::unique_ptr<Gui_CData> _poData);
    // Binds every event to the handler of the last interface that declares it rightly.
    void m_fn_vCheckEventHandlers();
    std::uint32_t m_fn_uiGetEventEntry(int _iEvent) const;
    Gui_CHandler* m_fn_poGetEventHandler(int _iEvent) const;
    // The bits objects keep in an entry; lost when the interfaces change.
    void m_fn_vSetEventBits(int _iEvent, std::uint32_t _uiBits, bool _bSet);

    // ---- Delivery ----------------------------------------------------------------------------
    // Delivers a named message (argument 0 a text) or a numbered event (argument 0 an event
    // number); 1 when a handler ran and answered non-zero, else 0.
    int m_fn_iPostMessage(Net_CMessage* _poMessage);
    void m_fn_vPostMessage(Net_CMessage* _poMessage, int _iNumValues) override;
    // The values must be as many as the parameters of the handler the message would run, and of
    // their types (a script object never comes from a peer).
    bool m_fn_bTakesValues(Net_CMessage* _poMessage, std::string& _rstrWhy) override;
    int m_fn_iSendEvent(Net_CMessage* _poMessage);
    // A numbered event, with the message's argument count.
    virtual int m_fn_iOnEvent(int _iArgCount, Net_CMessage* _poMessage);
    // Whether _poSource is reached from this component through transparent ancestors only.
    bool m_fn_bIsPassedThroughTransparent(const Gui_CComponent* _poSource) const;

    bool m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState) override;

    // ---- Flags and look ------------------------------------------------------------------------
    std::uint32_t m_fn_uiGetFlags() const { return m_uiFlags; }
    bool m_fn_bIsEnabled() const { return (m_uiFlags & Gui_eFlag_Enabled) != 0; }
    bool m_fn_bIsHidden() const { return (m_uiFlags & Gui_eFlag_Hidden) != 0; }
    bool m_fn_bIsFreed() const { return (m_uiFlags & Gui_eFlag_Freed) != 0; }
    bool m_fn_bIsFocused() const { return (m_uiFlags & Gui_eFlag_Focused) != 0; }
    void m_fn_vSetFreed(bool _bFreed);
    void m_fn_vSetEnabled(bool _bEnabled);
    void m_fn_vSetFocused(bool _bFocused);
    virtual void m_fn_vUpdateDrawState() {}
    MultiAPI_CCommand* m_fn_poGetDrawRecord() { return &m_oDrawRecord; }
    void m_fn_vSetTransparent(bool _bTransparent) { m_bTransparent = _bTransparent ? 1 : 0; }
    bool m_fn_bIsTransparent() const { return m_bTransparent != 0; }
    void m_fn_vSetFocusLock(bool _bLock) { m_bFocusLock = _bLock ? 1 : 0; }
    bool m_fn_bHasFocusLock() const { return m_bFocusLock != 0; }
    virtual void m_fn_vSetColor(std::uint32_t) {}
    virtual void m_fn_vSetModulateColor(std::uint32_t) {}
    virtual void m_fn_vSetParentModulateColor(std::uint32_t) {}
    std::uint32_t m_fn_uiGetModulateColor() const { return m_uiModulateColor; }
    std::uint32_t m_fn_uiGetParentModulateColor() const { return m_uiParentModulateColor; }
    // The colour sprites draw with: the own and the parent modulate colours multiplied.
    std::uint32_t m_fn_uiGetEffectiveModulateColor() const;
    virtual bool m_fn_bCanReceiveDrop() const { return m_bCanReceiveDrop != 0; }
    virtual void m_fn_vSetCanReceiveDrop(bool _bCan) { m_bCanReceiveDrop = _bCan ? 1 : 0; }
    Gui_CComponentDebugData* m_fn_poGetDebugData() const { return m_poDebugData.get(); }
    void m_fn_vSetDebugData(Gui_TDebugDataPtr _poDebugData);

    // ---- Neighbours --------------------------------------------------------------------------
    // Own neighbour, else the parent's, else null.
    Gui_CComponent* m_fn_poGetNeighbour(Gui_EDirection _eDirection) const;
    Gui_CComponent* m_fn_poGetUpComponent() const { return m_fn_poGetNeighbour(Gui_eDirection_Up); }
    Gui_CComponent* m_fn_poGetDownComponent() const { return m_fn_poGetNeighbour(Gui_eDirection_Down); }
    Gui_CComponent* m_fn_poGetLeftComponent() const { return m_fn_poGetNeighbour(Gui_eDirection_Left); }
    Gui_CComponent* m_fn_poGetRightComponent() const { return m_fn_poGetNeighbour(Gui_eDirection_Right); }
    Gui_CComponent* m_fn_poGetOwnNeighbour(Gui_EDirection _eDirection) const { return m_apoNeighbours[_eDirection]; }
    void m_fn_vSetNeighbour(Gui_EDirection _eDirection, Gui_CComponent* _poNeighbour);
    const std::vector<Gui_CComponent*>& m_fn_roGetReferrers() const { return m_apoReferrers; }

    // ---- Geometry ----------------------------------------------------------------------------
    float m_fn_fGetX() const { return m_fX; }
    float m_fn_fGetY() const { return m_fY; }
    float m_fn_fGetRelativeX() const { return m_fRelX; }
    float m_fn_fGetRelativeY() const { return m_fRelY; }
    float m_fn_fGetWidth() const { return m_fWidth; }
    float m_fn_fGetHeight() const { return m_fHeight; }
    virtual void m_fn_vSetWidth(float _fWidth);
    virtual void m_fn_vSetHeight(float _fHeight);
    virtual void m_fn_vClip() { m_bClipped = 1; }
    virtual void m_fn_vUnclip() { m_bClipped = 0; }
    bool m_fn_bIsClipped() const { return m_bClipped != 0; }
    virtual void m_fn_vInvalidateClip() { m_bClipValid = 0; }
    // Relative and absolute position (0, 0).
    virtual void m_fn_vResetPosition();
    virtual void m_fn_vSetRelativePosition(float _fX, float _fY);
    virtual void m_fn_vTranslate(float _fDX, float _fDY);
    // Place and size multiplied by the factors (the screen it lies on changed size): applied to
    // every component of a tree, each stays where its parent's place and its own say.
    void m_fn_vScaleGeometry(float _fFactorX, float _fFactorY);
    // Whether the point lies inside the rectangle: left and top inclusive, the far edges not.
    bool m_fn_bContains(float _fX, float _fY) const;
    // Whether this component or one of its ancestors clips its drawing.
    bool m_fn_bIsClippedInTree() const;
    // Itself when the point lies inside its rectangle, else null.
    virtual Gui_CComponent* m_fn_poHitTest(float _fX, float _fY);
    virtual Gui_CComponent* m_fn_poHitTestDroppable(float _fX, float _fY);
    // The rectangle this component's drawing is clipped to.
    const Gui_SRect& m_fn_poGetClipRect();
    void m_fn_vSetUseStretchTo(bool _bUse) { m_bUseStretchTo = _bUse ? 1 : 0; }
    // Posts "StretchTo" (width, height) when used and the size changed; 0 only when used and
    // nothing changed.
    int m_fn_iNotifyStretchTo();

    // ---- Registered messages -----------------------------------------------------------------
    // Appends a record to the component's table; its index is the id scripts address it by.
    // Records stay until the component is deleted (its reset unregisters and unlinks them all),
    // so ids stay valid.
    std::int32_t m_fn_iAppendRegisteredMsg();
    // The record of an id, or null ("Bad registered message") outside the table.
    Gui_SRegisteredMsg* m_fn_poGetRegisteredMsg(std::int32_t _iId);
    int m_fn_iGetNumRegisteredMsgs() const { return static_cast<int>(m_aoRegisteredMsgs.size()); }
    // Keeps a copy of the text as the record's value. A copy still waiting in the delayed queue
    // keeps reading the text it was sent with.
    void m_fn_vSetRegisteredMsgText(Gui_SRegisteredMsg& _roMsg, const char* _szText);
    // The record's value as a text: its copy while the value is that copy, else "".
    static const char* s_fn_szGetRegisteredMsgText(const Gui_SRegisteredMsg& _roMsg);
    // The payloads delivery may read as a text or a message: any other value of a record of
    // such a format (an integer a script stored there) is not followed as an address.
    static void s_fn_vAddLivePayload(const void* _pPayload);
    static void s_fn_vRemoveLivePayload(const void* _pPayload);
    static bool s_fn_bIsLivePayload(std::intptr_t _iValue);

    // ---- Keyboard edition ----------------------------------------------------------------------
    // Moves (A/Q, D, W/Z, S) or resizes (F, H, T, G) by one pixel the nearest editable
    // container from this component up; other keys do nothing.
    virtual void m_fn_vEditionMoveKey(int _iKey);
    virtual void m_fn_vEditionStretchKey(int _iKey);

    // Back to the state of a pooled component (interfaces, data, neighbours, flags dropped).
    virtual void m_fn_vReset();

protected:
    friend class Gui_CObject;

    // Runs a handler of interface _iInterface with the component on the manager's stack; 1
    // when it ran and answered non-zero.
    int m_fn_iRunHandler(int _iInterface, Gui_CHandler* _poHandler, const Net_CArgument* _aoValues, int _iNumValues);

    Gui_CComponent* m_poNextSibling = nullptr; // behind this one in the parent's z-order
    Gui_CComponent* m_poPrevSibling = nullptr; // in front of it
    MultiAPI_CCommand m_oDrawRecord;
    std::uint32_t m_uiModulateColor = 0xFFFFFFFFu;
    std::uint32_t m_uiParentModulateColor = 0xFFFFFFFFu;

private:
    int m_fn_iDeliverNamed(Net_CMessage* _poMessage);
    // This component, or its nearest ancestor, whose edition record is editable; null when none.
    Gui_CComponent* m_fn_poGetEditedComponent();
    // Unregisters and unlinks every record and empties the table.
    void m_fn_vClearRegisteredMsgs();
    void m_fn_vGrowInterfaces();
    void m_fn_vUnlinkNeighbours();

    Gui_TDebugDataPtr m_poDebugData;
    Net_CMessage m_oScratchMessage;
    Gui_CTreeContext* m_poManager;
    Gui_CComponent* m_poParent = nullptr;
    std::int32_t m_bFocusLock = 0;
    Gui_CComponent* m_apoNeighbours[4] = {};
    std::vector<Gui_CComponent*> m_apoReferrers;
    std::int32_t m_iId = -1;
    std::uint32_t m_uiFlags = Gui_eFlag_Enabled;
    std::int32_t m_bClipped = 0;
    std::int32_t m_bClipValid = 0;
    std::int32_t m_bTransparent = 0;
    std::int32_t m_bWidthChanged = 0;
    std::int32_t m_bHeightChanged = 0;
    std::int32_t m_bCanReceiveDrop = 0;
    Gui_SRect m_oClipRect;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fRelX = 0.0f;
    float m_fRelY = 0.0f;
    std::int32_t m_bUseStretchTo = 0;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    std::uint32_t m_auiEvents[GUI_NUM_EVENTS];
    std::vector<std::unique_ptr<Gui_CData>> m_apoData;
    Gui_CHandler* m_apoHandlers[GUI_NUM_EVENTS] = {};
    std::vector<Gui_CInterface*> m_apoInterface;
    // A deque: records keep their place (and their texts' storage) as the table grows.
    std::deque<Gui_SRegisteredMsg> m_aoRegisteredMsgs;
    // Texts replaced while a copy of their record was still waiting in the delayed queue.
    std::vector<std::unique_ptr<std::string>> m_apoRetiredTexts;
    std::int32_t m_iNumInterfaces = 0;
    std::int32_t m_iCurrentInterface = 0;
    std::int32_t m_iValidInterfaces = 0;
};
