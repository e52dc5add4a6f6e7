// Gui_CComponent: the base of every GUI component, for now its message dispatch. Message
// handlers (the game's are script interfaces) are mounted on a component; a message posted to
// it (a script's send, a network event, a timer) is run by the last mounted handler that
// answers to the message's name.
#pragma once

#include "core/state/StateMachine.h"
#include "core/value/MessageTarget.h"
#include "gui/MessageHandler.h"

#include <cstdint>
#include <memory>
#include <vector>

class Net_CMessage;

// The component a script's handle names, as a receiver; null for none. The core's script
// libraries (network, timers) are given it to find the components scripts pass them.
Net_CMessageReceiver* Gui_fnFindComponent(std::int32_t _iHandle);

class Gui_CComponent : public StateMachine, public Net_CMessageTarget
{
public:
    Gui_CComponent() = default;
    ~Gui_CComponent() override = default;

    // Mounts a handler, owned by the component, with data of the caller's; handlers mounted
    // later answer first. A null handler is reported and mounts nothing.
    void m_fn_vMountHandler(std::unique_ptr<Gui_CMessageHandler> _poHandler, void* _pData = nullptr);
    int m_fn_iGetNumInterfaces() const { return static_cast<int>(m_aoInterfaces.size()); }
    // The data given with mounted handler _iIndex (0 the first mounted), or null.
    void* m_fn_pGetInterfaceData(int _iIndex) const;

    void m_fn_vPostMessage(Net_CMessage* _poMessage, int _iNumValues) override;
    // The dispatch: true when a handler (or a built-in command) handled the message.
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
        std::unique_ptr<Gui_CMessageHandler> m_poHandler;
        void* m_pData;
    };

    std::vector<SMountedInterface> m_aoInterfaces;
};
