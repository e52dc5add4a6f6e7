// The receiver directory the core's script libraries use by default: scripts name a
// component by the integer handle of its message target (src/core/value/MessageTarget.h), and a
// handle whose component is gone names nothing.
#pragma once

#include "core/value/ReceiverDirectory.h"

class Net_CTargetDirectory : public Net_CReceiverDirectory
{
public:
    // An integer, or a dynamic value whose cell holds the handle.
    Net_CMessageReceiver* m_fn_poGetReceiver(const Net_CArgument& _roValue) override;
    // The handle as a dynamic value (Net_fnSetHandleValue); 0 for a null receiver or one
    // without a handle.
    void m_fn_vSetReceiverValue(Net_CMessageReceiver* _poReceiver, Net_CArgument* _poResult) override;
};

// The program-wide directory.
Net_CTargetDirectory* Net_fnGetTargetDirectory();
