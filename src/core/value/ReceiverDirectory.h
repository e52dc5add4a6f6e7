// How scripts name the components that receive network and timer events. The GUI owns the
// components and the script values that name them; the core's script libraries only turn one
// into the other through this directory.
#pragma once

class Net_CArgument;
class Net_CMessageReceiver;

class Net_CReceiverDirectory
{
public:
    virtual ~Net_CReceiverDirectory() = default;

    // The live component a script value names; null for none, a stale or an unknown value.
    virtual Net_CMessageReceiver* m_fn_poGetReceiver(const Net_CArgument& _roValue) = 0;
    // Writes into _poResult the script value that names the component (a null component
    // names none).
    virtual void m_fn_vSetReceiverValue(Net_CMessageReceiver* _poReceiver, Net_CArgument* _poResult) = 0;
};
