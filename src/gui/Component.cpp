// The GUI component's message dispatch to its mounted handlers.
#include "gui/Component.h"

#include "core/basic/Assert.h"
#include "core/value/NetMessage.h"

#include <bit>

Net_CMessageReceiver* Gui_fnFindComponent(std::int32_t _iHandle)
{
    return dynamic_cast<Gui_CComponent*>(Net_CMessageTarget::s_fn_poFromHandle(_iHandle));
}

void Gui_CComponent::m_fn_vMountHandler(std::unique_ptr<Gui_CMessageHandler> _poHandler, void* _pData)
{
    if (!VZ_CHECK(_poHandler != nullptr, "Gui : Null interface"))
        return;
    // The list grows by powers of two.
    if (m_aoInterfaces.size() == m_aoInterfaces.capacity())
        m_aoInterfaces.reserve(std::bit_ceil(m_aoInterfaces.size() + 1));
    m_aoInterfaces.push_back(SMountedInterface{std::move(_poHandler), _pData});
}

void* Gui_CComponent::m_fn_pGetInterfaceData(int _iIndex) const
{
    if (_iIndex < 0 || _iIndex >= m_fn_iGetNumInterfaces())
        return nullptr;
    return m_aoInterfaces[static_cast<std::size_t>(_iIndex)].m_pData;
}

void Gui_CComponent::m_fn_vPostMessage(Net_CMessage* _poMessage, int _iNumValues)
{
    m_fn_bDispatchMessage(_poMessage, _iNumValues);
}

bool Gui_CComponent::m_fn_bDispatchMessage(Net_CMessage* _poMessage, int _iNumValues)
{
    if (!VZ_CHECK(_poMessage != nullptr && _poMessage->m_fn_uiGetArgCount() >= 1, "Gui : message without a name"))
        return false;
    // The values must be in the message: a peer's count is not taken on trust.
    if (!VZ_CHECK(_iNumValues >= 0 && _iNumValues < _poMessage->m_fn_uiGetArgCount(), "Gui : bad number of values"))
        return false;
    Net_CArgument* poName = _poMessage->m_fn_poGetArg(0);
    if (!VZ_CHECK(poName->GetType() == szt, "Gui : message name is not a text"))
        return false;
    const char* szName = poName->Get_szValue();
    const Net_CArgument* aoValues = _iNumValues > 0 ? _poMessage->m_fn_poGetArg(1) : nullptr;

    // Indexes, not iterators: a handler may mount others while it runs. Nothing of this
    // component is touched once one has handled the message: it may have been destroyed.
    for (std::size_t i = m_aoInterfaces.size(); i-- > 0;)
    {
        switch (m_aoInterfaces[i].m_poHandler->m_fn_eHandle(szName, aoValues, _iNumValues))
        {
        case Gui_CMessageHandler::eAnswer_NotMine: continue;
        case Gui_CMessageHandler::eAnswer_Handled: return true;
        case Gui_CMessageHandler::eAnswer_Refused: return false;
        }
    }
    if (_iNumValues == 0)
        return m_fn_bRunCommand(szName);
    return false;
}

bool Gui_CComponent::m_fn_bRunCommand(const char* /*_szName: the base has no commands*/)
{
    return false;
}

bool Gui_CComponent::m_fn_bStates(int /*_iEvent*/, const StateMachinePostedMsg* /*_poMsg*/, int /*_iState*/)
{
    return false;
}
