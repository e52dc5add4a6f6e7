// The registry of named messages: registration, links and broadcasts.
#include "core/state/StateMachine.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

// Keeps named messages in a circular doubly linked list around a static root and carries
// broadcasts from a message to the state machines linked to it. Callers hold handles, a pointer
// with an id; registering, linking and their opposites first pass the handle through
// s_fn_poGetLive, so a stale one reads as null. A message lives while it has a registration, a
// link or a broadcast in progress, and whichever call removes the last of these deletes it.
// Linking finds messages but does not create them, so a message has to be registered first.
std::uint32_t StateMachineMsg::m_uiLastId = 0xFFFF0000u;

namespace {

// "0" matches whatever stands on the other side, so the relation does not chain: "a" and "b" both
// match "0" but not each other.
bool fnFormatsMatch(const std::string& _strStored, const std::string& _strGiven)
{
    return _strStored == "0" || _strGiven == "0" || _strStored == _strGiven;
}

} // namespace

StateMachineMsg* StateMachineMsg::s_fn_poGetLive(StateMachinePostedMsg& _roHandle)
{
    // Handles are copied freely; a copy may still name a message another copy released.
    if (_roHandle.m_poMsg && !s_fn_bIsLive(_roHandle.m_poMsg, _roHandle.m_uiId))
        _roHandle.m_poMsg = nullptr;
    return _roHandle.m_poMsg;
}

StateMachineMsg& StateMachineMsg::s_fn_roRoot()
{
    // Built on the first call, so static constructors elsewhere can already register messages. An
    // empty list is the root linked to itself, which is where the loops stop.
    static StateMachineMsg s_oRoot;
    return s_oRoot;
}

// Walks from newest to oldest, since s_fn_poCreate inserts right after the root. When several
// messages share a name, a request with format "0" gets the newest.
StateMachineMsg* StateMachineMsg::s_fn_poFind(const std::string& _strName, const std::string& _strFormat)
{
    StateMachineMsg& roRoot = s_fn_roRoot();
    for (StateMachineMsg* poMsg = roRoot.m_poNext; poMsg != &roRoot; poMsg = poMsg->m_poNext)
        if (poMsg->m_strName == _strName && fnFormatsMatch(poMsg->m_strFormat, _strFormat))
            return poMsg;
    return nullptr;
}

StateMachineMsg* StateMachineMsg::s_fn_poCreate(const std::string& _strName, const std::string& _strFormat)
{
    // The low half counts creations and does not go back when a message is deleted. Starting from
    // 0xFFFF0000, the 65535th message gets 0xFFFFFFFF and the next call is reported.
    if ((m_uiLastId & 0x0000ffffu) >= 65535)
        VZ_REPORT("(pRootMsg->m_uiLastId&0x0000ffff)<65535", "Lot of registered message : loop of RegisterMsg() ?");
    StateMachineMsg& roRoot = s_fn_roRoot();
    auto* poMsg = new StateMachineMsg;
    poMsg->m_uiId = ++m_uiLastId;
    poMsg->m_strName = _strName;
    poMsg->m_strFormat = _strFormat;
    poMsg->m_poPrev = &roRoot;
    // The root's old neighbour is read here and on the next line, so the root's own m_poNext must
    // be overwritten last. In an empty list that neighbour is the root itself, and the same four
    // writes still close the circle.
    poMsg->m_poNext = roRoot.m_poNext;
    roRoot.m_poNext->m_poPrev = poMsg;
    roRoot.m_poNext = poMsg;
    return poMsg;
}

// The given pointer may name freed memory, so it is only compared, never dereferenced; what gets
// read is the node found in the list. The id tells a message from a later one allocated at the
// same address.
bool StateMachineMsg::s_fn_bIsLive(const StateMachineMsg* _poMsg, std::uint32_t _uiId)
{
    StateMachineMsg& roRoot = s_fn_roRoot();
    for (const StateMachineMsg* poMsg = roRoot.m_poNext; poMsg != &roRoot; poMsg = poMsg->m_poNext)
        if (poMsg == _poMsg)
            return poMsg->m_uiId == _uiId;
    return false;
}

void StateMachineMsg::s_fn_vUnlinkEverywhere(StateMachine* _poMachine)
{
    StateMachineMsg& roRoot = s_fn_roRoot();
    for (StateMachineMsg* poMsg = roRoot.m_poNext; poMsg != &roRoot;)
    {
        // Taken before the links change, because m_fn_bDeleteIfUnused may free poMsg.
        StateMachineMsg* poNext = poMsg->m_poNext;
        if (poMsg->m_fn_bIsLinked(_poMachine))
        {
            poMsg->m_fn_vRemoveLink(_poMachine);
            poMsg->m_fn_bDeleteIfUnused();
        }
        poMsg = poNext;
    }
}

bool StateMachineMsg::m_fn_bIsLinked(const StateMachine* _poMachine) const
{
    for (const auto& roLink : m_oLinks)
        if (roLink.second == _poMachine)
            return true;
    return false;
}

// Removes one entry at most, which is enough because m_fn_bLinkMsg refuses to link the same
// machine twice.
void StateMachineMsg::m_fn_vRemoveLink(const StateMachine* _poMachine)
{
    for (auto it = m_oLinks.begin(); it != m_oLinks.end(); ++it)
        if (it->second == _poMachine)
        {
            // A broadcast in progress walks the links: the entry goes once it has finished.
            if (m_iDispatchDepth > 0)
                it->second = nullptr;
            else
                m_oLinks.erase(it);
            return;
        }
}

// After a true result the object no longer exists, so the caller must drop its pointer. The root
// is excluded because it is a static object and anchors the list.
bool StateMachineMsg::m_fn_bDeleteIfUnused()
{
    if (m_uiNumRegistered != 0 || !m_oLinks.empty() || m_iDispatchDepth != 0 || this == &s_fn_roRoot())
        return false;
    m_poPrev->m_poNext = m_poNext;
    m_poNext->m_poPrev = m_poPrev;
    delete this;
    return true;
}

void StateMachineMsg::m_fn_vBroadcast(StateMachinePostedMsg& _roMsg)
{
    // A depth rather than a flag, because a receiver may broadcast the same message again. Only
    // the outermost call, back at 0, may erase entries; an inner one would pull them from under
    // the outer loop.
    ++m_iDispatchDepth;
    for (auto& roLink : m_oLinks)
    {
        StateMachine* poMachine = roLink.second;
        if (!poMachine)
        {
            VZ_REPORT("pSM", "Invalid state machine in state machine map");
            continue;
        }
        if (poMachine->m_fn_bAccepts(_roMsg))
            poMachine->m_fn_vReceive(_roMsg);
    }
    if (--m_iDispatchDepth > 0)
        return;
    std::erase_if(m_oLinks, [](const auto& _roLink) { return _roLink.second == nullptr; });
    // Must stay the last statement, as it may delete this object when a receiver dropped the last
    // registration or link during the broadcast.
    m_fn_bDeleteIfUnused();
}

StateMachineMsg* StateMachine::m_fn_poRegisterMsg(StateMachinePostedMsg& _roMsg, const std::string& _strName,
                                                  const std::string& _strFormat)
{
    // A live handle decides on its own which message is meant. A different name or format is
    // reported, but the handle's message is still counted and returned.
    StateMachineMsg* poMsg = StateMachineMsg::s_fn_poGetLive(_roMsg);
    if (poMsg)
    {
        if (poMsg->m_strName != _strName)
            VZ_REPORT("pMsg->m_strName == _strName",
                      Basic_fnFormat("Msg %s already registered with another name ! %s", poMsg->m_strName.c_str(),
                                     _strName.c_str()));
        if (!fnFormatsMatch(poMsg->m_strFormat, _strFormat))
            VZ_REPORT("(pMsg->m_strFormat==\"0\")||(_strFormat==\"0\")||(pMsg->m_strFormat == _strFormat)",
                      Basic_fnFormat("Msg %s already registered with another format : %s", poMsg->m_strName.c_str(),
                                     _strFormat.c_str()));
        ++poMsg->m_uiNumRegistered;
        return poMsg;
    }
    poMsg = StateMachineMsg::s_fn_poFind(_strName, _strFormat);
    if (poMsg)
    {
        // A message first registered with "0" takes the first specific format that comes along; a
        // later "0" leaves that format in place.
        if (_strFormat != "0")
            poMsg->m_strFormat = _strFormat;
    }
    else
    {
        poMsg = StateMachineMsg::s_fn_poCreate(_strName, _strFormat);
    }
    _roMsg.m_poMsg = poMsg;
    _roMsg.m_uiId = poMsg->m_uiId;
    ++poMsg->m_uiNumRegistered;
    return poMsg;
}

void StateMachine::m_fn_vUnregisterMsg(StateMachinePostedMsg& _roMsg)
{
    StateMachineMsg* poMsg = StateMachineMsg::s_fn_poGetLive(_roMsg);
    if (!poMsg || poMsg->m_uiNumRegistered == 0)
    {
        VZ_REPORT("_Msg.GetRegistered()->m_uiNumRegistered>0", "Problem with register/unregister msg !");
        return;
    }
    // Each registration needs its own unregistration. The handle is emptied even if other
    // registrations keep the message alive, so it has to be registered or linked again before
    // further use.
    --poMsg->m_uiNumRegistered;
    poMsg->m_fn_bDeleteIfUnused();
    _roMsg.m_poMsg = nullptr;
}

bool StateMachine::m_fn_bLinkMsg(StateMachinePostedMsg& _roMsg, const std::string& _strName,
                                 const std::string& _strFormat, std::uint16_t _usOrder)
{
    // The name is looked up only when the handle is empty or stale. Linking leaves
    // m_uiNumRegistered alone, yet the link itself keeps the message alive after the last
    // unregistration.
    StateMachineMsg* poMsg = StateMachineMsg::s_fn_poGetLive(_roMsg);
    if (!poMsg)
        poMsg = StateMachineMsg::s_fn_poFind(_strName, _strFormat);
    if (!poMsg)
    {
        Assert_fnRaise(Assert_eType_Warning, __LINE__, __FILE__, "pMsg",
                       Basic_fnFormat("Unknown message to link : %s", _strName.c_str()));
        return false;
    }
    // The handle is filled before the duplicate test, so it names the message even when the call
    // returns false for an existing link.
    _roMsg.m_poMsg = poMsg;
    _roMsg.m_uiId = poMsg->m_uiId;
    if (poMsg->m_fn_bIsLinked(this))
    {
        Assert_fnRaise(Assert_eType_Warning, __LINE__, __FILE__, "!bAlreadyLinked",
                       Basic_fnFormat("State machine already linked to event : %s", poMsg->m_strName.c_str()));
        return false;
    }
    poMsg->m_oLinks.emplace(_usOrder, this);
    return true;
}

void StateMachine::m_fn_vUnlinkMsg(StateMachinePostedMsg& _roMsg)
{
    StateMachineMsg* poMsg = StateMachineMsg::s_fn_poGetLive(_roMsg);
    if (!poMsg)
        return;
    // During a broadcast this only blanks the entry and the deletion below is refused; the end of
    // the broadcast then does both.
    poMsg->m_fn_vRemoveLink(this);
    // The handle must not keep a message that is gone.
    if (poMsg->m_fn_bDeleteIfUnused())
        _roMsg.m_poMsg = nullptr;
}
