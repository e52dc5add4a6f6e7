// Gui_CComponent: the base of every GUI component, for now its message dispatch. Script
// interfaces are mounted on a component; a message posted to it (a script's send, a network
// event, a timer) runs the script function that the last mounted interface answering to the
// message's name binds to it.
#pragma once

#include "core/state/StateMachine.h"
#include "core/value/MessageTarget.h"

#include <cstdint>
#include <vector>

class Net_CMessage;
class VM_CInterface;
class VM_CMemory;

// The component a script's handle names, as a receiver; null for none. The core's script
// libraries (network, timers) are given it to find the components scripts pass them.
Net_CMessageReceiver* Gui_fnFindComponent(std::int32_t _iHandle);

class Gui_CComponent : public StateMachine, public Net_CMessageTarget
{
public:
    Gui_CComponent() = default;
    ~Gui_CComponent() override = default;

    // Mounts interface _iInterfaceIndex (a script Interface value) of the machine, with data of
    // the caller's; interfaces mounted later answer first.
    void m_fn_vSetInterface(VM_CMemory* _poMemory, int _iInterfaceIndex, void* _pData = nullptr);
    int m_fn_iGetNumInterfaces() const { return static_cast<int>(m_aoInterfaces.size()); }
    // The data given with mounted interface _iIndex (0 the first mounted), or null.
    void* m_fn_pGetInterfaceData(int _iIndex) const;

    void m_fn_vPostMessage(Net_CMessage* _poMessage, int _iNumValues) override;
    // The dispatch: true when a script function (or a built-in command) handled the message.
    bool m_fn_bDispatchMessage(Net_CMessage* _poMessage, int _iNumValues);

    const char* m_fn_szGetName() const override { return "Gui_CComponent"; }
    bool m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState) override;

protected:
    // The component's own commands, tried for a message that holds only its name and that no
    // interface answers; true when handled. The base has none.
    virtual bool m_fn_bRunCommand(const char* _szName);

private:
    struct SMountedInterface
    {
        VM_CMemory* m_poMemory;
        VM_CInterface* m_poInterface;
        void* m_pData;
    };

    std::vector<SMountedInterface> m_aoInterfaces;
};
