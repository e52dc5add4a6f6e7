// The GUI component: construction and destruction, its interfaces and data objects, and the
// binding of the 22 events to their handlers.
#include "gui/Component.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "gui/TreeContext.h"

#include <algorithm>

// Keeps a component's place in the tree, its state flags, its interfaces with their data objects,
// and the table that binds events to handlers. Interfaces and data lie in two parallel arrays
// under one slot index; m_iNumInterfaces counts the slots allocated and m_iValidInterfaces those
// in use, packed from slot 0. Adding, setting or removing an interface rebuilds the whole event
// table, so the bindings follow the slots. The lookup by handle gives null for a target that is
// not a component.
Net_CMessageReceiver* Gui_fnFindComponent(std::int32_t _iHandle)
{
    return dynamic_cast<Gui_CComponent*>(Net_CMessageTarget::s_fn_poFromHandle(_iHandle));
}

Gui_CComponent::Gui_CComponent(Gui_CTreeContext* _poManager) : m_poManager(_poManager)
{
    VZ_ASSERT(_poManager != nullptr, "bad parameters (Gui_CComponent)");
    std::fill(std::begin(m_auiEvents), std::end(m_auiEvents), GUI_EVENT_NONE);
}

Gui_CComponent::~Gui_CComponent()
{
    // A component has to be detached from its parent before it is destroyed.
    VZ_ASSERT(!m_poParent, "Gui: Bad parameters (~Gui_CComponent)");
    m_fn_vUnlinkNeighbours();
    m_fn_vClearRegisteredMsgs();
}

void Gui_CComponent::m_fn_vSetParent(Gui_CComponent* _poParent, std::int32_t _iId)
{
    m_poParent = _poParent;
    m_iId = _iId;
}

// Resets this component's own links only; the siblings' links to it are not touched here.
int Gui_CComponent::m_fn_iDetach()
{
    m_poParent = nullptr;
    m_iId = -1;
    m_poNextSibling = nullptr;
    m_poPrevSibling = nullptr;
    return 0;
}

void Gui_CComponent::m_fn_vSetFreed(bool _bFreed)
{
    if (_bFreed)
        m_uiFlags |= Gui_eFlag_Freed;
    else
        m_uiFlags &= ~static_cast<std::uint32_t>(Gui_eFlag_Freed);
}

void Gui_CComponent::m_fn_vSetEnabled(bool _bEnabled)
{
    if (_bEnabled)
        m_uiFlags |= Gui_eFlag_Enabled;
    else
        m_uiFlags &= ~static_cast<std::uint32_t>(Gui_eFlag_Enabled);
}

void Gui_CComponent::m_fn_vSetFocused(bool _bFocused)
{
    if (_bFocused)
        m_uiFlags |= Gui_eFlag_Focused;
    else
        m_uiFlags &= ~static_cast<std::uint32_t>(Gui_eFlag_Focused);
}

void Gui_CComponent::m_fn_vSetDebugData(Gui_TDebugDataPtr _poDebugData)
{
    m_poDebugData = std::move(_poDebugData);
}

// ---- Interfaces -------------------------------------------------------------------------------

void Gui_CComponent::m_fn_vGrowInterfaces()
{
    // 0 or 1 -> 2, then doubling; the new entries are empty.
    const std::int32_t iNewSize = m_iNumInterfaces < 2 ? 2 : m_iNumInterfaces * 2;
    // Both arrays get the same length, so an index valid for one is valid for the other. Starting
    // from none, the sizes run 2, 4, 8.
    m_apoInterface.resize(static_cast<std::size_t>(iNewSize), nullptr);
    m_apoData.resize(static_cast<std::size_t>(iNewSize));
    m_iNumInterfaces = iNewSize;
}

// Appends the interface in the first unused slot and makes it the first candidate for every event.
// The component owns the data object, but holds the interface as a plain pointer that it does not
// delete here.
void Gui_CComponent::m_fn_vAddInterface(Gui_CInterface* _poInterface, std::unique_ptr<Gui_CData> _poData)
{
    if (!VZ_CHECK(_poInterface != nullptr, "Gui : Null interface"))
        return;
    // With two slots allocated and both in use, the arrays grow to four and the new interface goes
    // into slot 2.
    if (m_iValidInterfaces == m_iNumInterfaces)
        m_fn_vGrowInterfaces();
    const auto uiSlot = static_cast<std::size_t>(m_iValidInterfaces);
    // A data object left in the slot would be lost: keep it rather than replace it.
    if (!VZ_CHECK(m_apoData[uiSlot] == nullptr || _poData == nullptr, "Gui : possible memory leak"))
        _poData.reset();
    m_apoInterface[uiSlot] = _poInterface;
    if (_poData != nullptr)
        m_apoData[uiSlot] = std::move(_poData);
    // Counted before the rebinding, which searches the slots in use only and would otherwise miss
    // the new interface.
    ++m_iValidInterfaces;
    m_fn_vCheckEventHandlers();
}

// Replaces the interface in slot 0 and leaves the later ones alone; with no slot allocated yet it
// becomes an ordinary add.
void Gui_CComponent::m_fn_vSetInterface(Gui_CInterface* _poInterface, std::unique_ptr<Gui_CData> _poData)
{
    if (!VZ_CHECK(_poInterface != nullptr, "Gui : bad parameters (m_fn_vSetInterface)"))
        return;
    if (m_iNumInterfaces == 0)
    {
        m_fn_vAddInterface(_poInterface, std::move(_poData));
        return;
    }
    m_apoInterface[0] = _poInterface;
    // New data destroys the old object of slot 0; null data keeps the old object for the new
    // interface.
    if (_poData != nullptr)
        m_apoData[0] = std::move(_poData);
    m_iValidInterfaces = std::max(m_iValidInterfaces, 1);
    m_fn_vCheckEventHandlers();
}

// Removes the current interface, not one chosen by the caller. Slot 0 is refused, so the primary
// interface stays.
void Gui_CComponent::m_fn_vRemoveInterface()
{
    if (!VZ_CHECK(m_iCurrentInterface < m_iValidInterfaces, "Gui : bad parameters (m_fn_vRemoveInterface)"))
        return;
    if (m_iCurrentInterface <= 0)
    {
        VZ_REPORT("m_iCurrentInterface>0", "Gui : bad parameters (m_fn_vRemoveInterface)");
        return;
    }
    VZ_ASSERT(m_apoData[static_cast<std::size_t>(m_iCurrentInterface)], "Gui : interface without data removed");
    // The later interfaces move down one place; the data object goes with its interface.
    const auto itData = m_apoData.begin() + m_iCurrentInterface;
    // Freed first, so that the rotation carries an empty pointer to the last slot in use. With
    // four in use and slot 1 current, the order 0 1 2 3 becomes 0 2 3 1, and slot 3 is the one
    // given up.
    itData->reset();
    std::rotate(itData, itData + 1, m_apoData.begin() + m_iValidInterfaces);
    const auto itInterface = m_apoInterface.begin() + m_iCurrentInterface;
    std::rotate(itInterface, itInterface + 1, m_apoInterface.begin() + m_iValidInterfaces);
    --m_iValidInterfaces;
    // The rotation left the removed interface here, now just past the slots in use; the data
    // beside it is already empty.
    m_apoInterface[static_cast<std::size_t>(m_iValidInterfaces)] = nullptr;
    // The interface before the removed one becomes current. The index was at least 1, so it cannot
    // fall below 0.
    --m_iCurrentInterface;
    m_fn_vCheckEventHandlers();
}

Gui_CInterface* Gui_CComponent::m_fn_poGetInterface(int _iIndex) const
{
    // Bounded by the slots in use, so an allocated but unused slot is treated as out of range.
    if (_iIndex < 0 || _iIndex >= m_iValidInterfaces)
        return nullptr;
    return m_apoInterface[static_cast<std::size_t>(_iIndex)];
}

Gui_CData* Gui_CComponent::m_fn_poGetData() const
{
    if (!VZ_CHECK(m_iCurrentInterface < m_iNumInterfaces, "Gui : bad parameters (m_fn_poGetData)"))
        return nullptr;
    return m_apoData[static_cast<std::size_t>(m_iCurrentInterface)].get();
}

// Slot 0's data whichever interface is current; null before the first interface is added. The
// component keeps ownership.
Gui_CData* Gui_CComponent::m_fn_poGetPrimaryData() const
{
    if (!VZ_CHECK(m_iCurrentInterface >= 0, "Gui : bad parameters (m_fn_poGetPrimaryData)"))
        return nullptr;
    return m_apoData.empty() ? nullptr : m_apoData[0].get();
}

// Searches from slot 0 up, so if an interface was added twice the data of its earliest slot is
// returned.
Gui_CData* Gui_CComponent::m_fn_poGetDataOf(const Gui_CInterface* _poInterface) const
{
    for (int i = 0; i < m_iValidInterfaces; ++i)
        if (m_apoInterface[static_cast<std::size_t>(i)] == _poInterface)
        {
            Gui_CData* poData = m_apoData[static_cast<std::size_t>(i)].get();
            VZ_ASSERT(poData != nullptr,
                      "Gui : No Data class for this object (t'aurais pas oubli\xe9 ton SetData par hasard ?)");
            return poData;
        }
    VZ_REPORT("_poInterface", "Gui : this component doesn't have this interface");
    return nullptr;
}

void Gui_CComponent::m_fn_vSetData(std::unique_ptr<Gui_CData> _poData)
{
    if (!VZ_CHECK(m_iNumInterfaces > 0, "Gui : bad parameters (m_fn_vSetData)"))
        return;
    // Data may only go into an empty slot, while null is accepted at any time. Replacing an object
    // therefore takes two calls, first with null and then with the new one.
    if (!VZ_CHECK((!_poData) || (_poData && (m_apoData[0] == nullptr)), "Gui : bad parameters (m_fn_vSetData)"))
        return;
    m_apoData[0] = std::move(_poData);
}

// ---- Binding ----------------------------------------------------------------------------------

void Gui_CComponent::m_fn_vCheckEventHandlers()
{
    // Whole entries are overwritten, so bits set through m_fn_vSetEventBits are lost whenever the
    // interfaces change.
    std::fill(std::begin(m_auiEvents), std::end(m_auiEvents), GUI_EVENT_NONE);
    std::fill(std::begin(m_apoHandlers), std::end(m_apoHandlers), nullptr);
    if (m_iNumInterfaces == 0)
        return;
    for (int iEvent = 0; iEvent < GUI_NUM_EVENTS; ++iEvent)
    {
        const Gui_SEventInfo& roEvent = *Gui_fnGetEventInfo(iEvent);
        // The last interface is asked first, so a later one overrides an earlier one for the
        // events it handles, and the others fall through to the earlier.
        for (int i = m_iValidInterfaces - 1; i >= 0; --i)
        {
            Gui_CInterface* poInterface = m_apoInterface[static_cast<std::size_t>(i)];
            Gui_CHandler* poHandler = poInterface != nullptr ? poInterface->m_fn_poGetHandler(roEvent.m_szName) : nullptr;
            if (poHandler == nullptr)
                continue;
            const int iNumParameters = poHandler->m_fn_iGetNumParameters();
            // The event's argument count is one more than the handler's parameters: an event of
            // three arguments needs a handler of two.
            if (iNumParameters != roEvent.m_iNumArgs - 1)
            {
                Log_fnWriteLine("Bad argument number in message [%s]", roEvent.m_szName);
                // A handler that does not fit is logged and passed over; an earlier interface can
                // still take the event.
                continue;
            }
            bool bTypesFit = true;
            for (int iParameter = 0; iParameter < iNumParameters && bTypesFit; ++iParameter)
            {
                const Net_EArgumentType eWanted = roEvent.m_aeTypes[iParameter];
                // An event argument of eNoType accepts a parameter of whatever type.
                bTypesFit = eWanted == eNoType || poHandler->m_fn_eGetParameterType(iParameter) == eWanted;
            }
            if (!bTypesFit)
            {
                Log_fnWriteLine("Bad argument type in message [%s]", roEvent.m_szName);
                continue;
            }
            // The entry holds the slot index of the interface that supplied the handler, and both
            // tables are written together so they agree.
            m_auiEvents[iEvent] = static_cast<std::uint32_t>(i);
            m_apoHandlers[iEvent] = poHandler;
            break;
        }
    }
}

// Returns the raw entry, with any forced or caught bits still combined with the slot index.
std::uint32_t Gui_CComponent::m_fn_uiGetEventEntry(int _iEvent) const
{
    if (!VZ_CHECK(_iEvent >= 0 && _iEvent < GUI_NUM_EVENTS, "Gui : bad event number"))
        return GUI_EVENT_NONE;
    return m_auiEvents[_iEvent];
}

// Unlike m_fn_uiGetEventEntry, a number out of range gives null without a report; null also means
// that no handler is bound.
Gui_CHandler* Gui_CComponent::m_fn_poGetEventHandler(int _iEvent) const
{
    if (_iEvent < 0 || _iEvent >= GUI_NUM_EVENTS)
        return nullptr;
    return m_apoHandlers[_iEvent];
}

void Gui_CComponent::m_fn_vSetEventBits(int _iEvent, std::uint32_t _uiBits, bool _bSet)
{
    if (!VZ_CHECK(_iEvent >= 0 && _iEvent < GUI_NUM_EVENTS, "Gui : bad event number"))
        return;
    // Other bits are dropped, so a caller cannot alter the slot index kept in the same entry.
    _uiBits &= GUI_EVENT_FORCED | GUI_EVENT_CAUGHT;
    if (_bSet)
        m_auiEvents[_iEvent] |= _uiBits;
    else
        m_auiEvents[_iEvent] &= ~_uiBits;
}
