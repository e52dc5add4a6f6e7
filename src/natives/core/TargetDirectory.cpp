// Components named by their message-target handles.
#include "natives/core/TargetDirectory.h"

#include "core/net/Network.h"
#include "core/value/MessageTarget.h"
#include "core/value/NetArgument.h"

// Turns script values into message targets and back; a value that is neither an integer nor
// dynamic gives null before its handle is read.
Net_CMessageReceiver* Net_CTargetDirectory::m_fn_poGetReceiver(const Net_CArgument& _roValue)
{
    if (_roValue.GetType() != i32t && _roValue.GetType() != dynamict)
        return nullptr;
    return Net_CMessageTarget::s_fn_poFromHandle(Net_fnGetHandleValue(_roValue));
}

void Net_CTargetDirectory::m_fn_vSetReceiverValue(Net_CMessageReceiver* _poReceiver, Net_CArgument* _poResult)
{
    // The cast also yields null for a null receiver, so both cases write handle 0.
    const auto* poTarget = dynamic_cast<const Net_CMessageTarget*>(_poReceiver);
    Net_fnSetHandleValue(_poResult, poTarget != nullptr ? poTarget->m_fn_iGetHandle() : 0);
}

Net_CTargetDirectory* Net_fnGetTargetDirectory()
{
    static Net_CTargetDirectory s_oDirectory;
    return &s_oDirectory;
}
