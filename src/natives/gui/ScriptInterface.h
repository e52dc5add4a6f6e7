// Gui_CScriptInterface: a script Interface value mounted on a GUI component as its message
// handler. It answers the messages the interface binds to functions: a message with the
// function's number of values runs it on the machine; any other count is refused (logged).
#pragma once

#include "gui/MessageHandler.h"

class Gui_CComponent;
class VM_CInterface;
class VM_CMemory;

class Gui_CScriptInterface : public Gui_CMessageHandler
{
public:
    Gui_CScriptInterface(VM_CMemory* _poMemory, VM_CInterface* _poInterface)
        : m_poMemory(_poMemory), m_poInterface(_poInterface)
    {
    }

    EAnswer m_fn_eHandle(const char* _szName, const Net_CArgument* _aoValues, int _iNumValues) override;

private:
    VM_CMemory* m_poMemory;
    VM_CInterface* m_poInterface;
};

// Mounts interface _iInterfaceIndex of the machine on the component, with data of the caller's;
// interfaces mounted later answer first. A missing machine or an interface the program does not
// have is reported and mounts nothing.
void Gui_fnMountScriptInterface(Gui_CComponent& _roComponent, VM_CMemory* _poMemory, int _iInterfaceIndex,
                                void* _pData = nullptr);
