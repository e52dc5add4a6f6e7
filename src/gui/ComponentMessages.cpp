// The GUI component's table of registered messages: the records scripts address by number, and
// the texts they carry.
#include "gui/Component.h"

#include "core/basic/Assert.h"

#include <unordered_set>

namespace {

// Keeps message records under their index and owns the texts whose addresses they carry as plain
// integers. One set, shared by all components, holds the addresses of the texts that exist, so an
// integer can be tested before it is read as text. Each path here that frees a text therefore
// takes its address out of the set first.
std::unordered_set<std::intptr_t>& fnLivePayloads()
{
    static std::unordered_set<std::intptr_t> s_oPayloads;
    return s_oPayloads;
}

} // namespace

void Gui_CComponent::s_fn_vAddLivePayload(const void* _pPayload)
{
    if (_pPayload != nullptr)
        fnLivePayloads().insert(reinterpret_cast<std::intptr_t>(_pPayload));
}

void Gui_CComponent::s_fn_vRemoveLivePayload(const void* _pPayload)
{
    fnLivePayloads().erase(reinterpret_cast<std::intptr_t>(_pPayload));
}

// Compares the number only and never reads through it, so any integer may be passed.
bool Gui_CComponent::s_fn_bIsLivePayload(std::intptr_t _iValue)
{
    return _iValue != 0 && fnLivePayloads().count(_iValue) != 0;
}

std::int32_t Gui_CComponent::m_fn_iAppendRegisteredMsg()
{
    m_aoRegisteredMsgs.emplace_back();
    return static_cast<std::int32_t>(m_aoRegisteredMsgs.size() - 1);
}

Gui_SRegisteredMsg* Gui_CComponent::m_fn_poGetRegisteredMsg(std::int32_t _iId)
{
    if (!VZ_CHECK(_iId >= 0 && static_cast<std::size_t>(_iId) < m_aoRegisteredMsgs.size(), "Bad registered message"))
        return nullptr;
    return &m_aoRegisteredMsgs[static_cast<std::size_t>(_iId)];
}

void Gui_CComponent::m_fn_vSetRegisteredMsgText(Gui_SRegisteredMsg& _roMsg, const char* _szText)
{
    // The texts of queued copies stay until nothing waits any more.
    if (m_fn_iGetNumWaiting() == 0)
    {
        for (const std::unique_ptr<std::string>& roRetired : m_apoRetiredTexts)
            s_fn_vRemoveLivePayload(roRetired->c_str());
        m_apoRetiredTexts.clear();
    }
    if (_roMsg.m_poText != nullptr)
    {
        // Moving the owning pointer leaves the string object where it is, so the address held by
        // queued copies stays valid and stays in the set.
        if (m_fn_iGetNumWaiting() > 0)
            m_apoRetiredTexts.push_back(std::move(_roMsg.m_poText));
        else
            s_fn_vRemoveLivePayload(_roMsg.m_poText->c_str());
    }
    _roMsg.m_poText = std::make_unique<std::string>(_szText != nullptr ? _szText : "");
    s_fn_vAddLivePayload(_roMsg.m_poText->c_str());
    _roMsg.m_oRecord.m_iValue = reinterpret_cast<std::intptr_t>(_roMsg.m_poText->c_str());
}

const char* Gui_CComponent::s_fn_szGetRegisteredMsgText(const Gui_SRegisteredMsg& _roMsg)
{
    // The text counts only while the record still carries its address. Once the value has been
    // replaced by something else, the answer is an empty string.
    if (_roMsg.m_poText != nullptr && _roMsg.m_oRecord.m_iValue == reinterpret_cast<std::intptr_t>(_roMsg.m_poText->c_str()))
        return _roMsg.m_poText->c_str();
    return "";
}

void Gui_CComponent::m_fn_vClearRegisteredMsgs()
{
    for (Gui_SRegisteredMsg& roMsg : m_aoRegisteredMsgs)
    {
        // Undoes the registrations one by one, as the record counts them. This and the unlinking
        // need the records alive, so the table is cleared only after the loop.
        for (; roMsg.m_iNumRegistrations > 0; --roMsg.m_iNumRegistrations)
            m_fn_vUnregisterMsg(roMsg.m_oRecord);
        m_fn_vUnlinkMsg(roMsg.m_oRecord);
        if (roMsg.m_poText != nullptr)
            s_fn_vRemoveLivePayload(roMsg.m_poText->c_str());
    }
    m_aoRegisteredMsgs.clear();
    for (const std::unique_ptr<std::string>& roRetired : m_apoRetiredTexts)
        s_fn_vRemoveLivePayload(roRetired->c_str());
    m_apoRetiredTexts.clear();
}
