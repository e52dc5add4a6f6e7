// The GUI component's table of registered messages: the records scripts address by number, and
// the texts they carry.
#include "gui/Component.h"

#include "core/basic/Assert.h"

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
    if (_szText == nullptr)
        _szText = "";
    // A copy waiting in the queue points at the current text: that text stays as long as the
    // component, and the record takes a new one.
    if (m_fn_iGetNumWaiting() > 0 && !_roMsg.m_strText.empty())
        m_astrRetiredTexts.push_back(std::move(_roMsg.m_strText));
    else if (m_fn_iGetNumWaiting() == 0)
        m_astrRetiredTexts.clear();
    _roMsg.m_strText.assign(_szText);
    _roMsg.m_oRecord.m_iValue = reinterpret_cast<std::intptr_t>(_roMsg.m_strText.c_str());
}

void Gui_CComponent::m_fn_vClearRegisteredMsgs()
{
    for (Gui_SRegisteredMsg& roMsg : m_aoRegisteredMsgs)
    {
        for (; roMsg.m_iNumRegistrations > 0; --roMsg.m_iNumRegistrations)
            m_fn_vUnregisterMsg(roMsg.m_oRecord);
        m_fn_vUnlinkMsg(roMsg.m_oRecord);
    }
    m_aoRegisteredMsgs.clear();
    m_astrRetiredTexts.clear();
}
