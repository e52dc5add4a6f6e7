// The script side of the GUI's interfaces: a script Interface value as a Gui_CInterface, and
// each message it binds to a function as a Gui_CHandler that runs the function on the machine.
#pragma once

#include "gui/Interface.h"

#include <memory>
#include <unordered_map>

class VM_CInterface;
class VM_CMemory;
class VM_CMessage;

// A message of a script interface: the function it binds, with its parameters as the GUI sees
// them. The message is read at every use, so a reloaded program's functions take over.
class Gui_CScriptHandler : public Gui_CHandler
{
public:
    Gui_CScriptHandler(VM_CMemory* _poMemory, const VM_CMessage* _poMessage) : m_poMemory(_poMemory), m_poMessage(_poMessage) {}

    int m_fn_iGetNumParameters() const override;
    Net_EArgumentType m_fn_eGetParameterType(int _iIndex) const override;
    // A call whose count differs from the function's is refused (logged): the function would
    // read values that are not there. A call that faults answers false.
    bool m_fn_bRun(const Net_CArgument* _aoValues, int _iNumValues, Net_CArgument* _poResult) override;

private:
    VM_CMemory* m_poMemory;
    const VM_CMessage* m_poMessage;
};

class Gui_CScriptInterface : public Gui_CInterface
{
public:
    Gui_CScriptInterface(VM_CMemory* _poMemory, VM_CInterface* _poInterface)
        : m_poMemory(_poMemory), m_poInterface(_poInterface)
    {
    }

    // The handler of the interface's message of that name, made when first asked.
    Gui_CHandler* m_fn_poGetHandler(const char* _szName) override;
    VM_CInterface* m_fn_poGetScriptInterface() const { return m_poInterface; }

private:
    VM_CMemory* m_poMemory;
    VM_CInterface* m_poInterface;
    std::unordered_map<const VM_CMessage*, std::unique_ptr<Gui_CScriptHandler>> m_apoHandlers;
};

// The script interfaces of one program as the GUI sees them: one Gui_CScriptInterface per
// interface of the machine, made when first asked and kept as long as the program.
class Gui_CScriptInterfaces
{
public:
    // The interface _iInterfaceIndex of the machine; null (reported) for a missing machine or
    // an interface the program does not have.
    Gui_CInterface* m_fn_poGet(VM_CMemory* _poMemory, int _iInterfaceIndex);

private:
    std::unordered_map<const VM_CInterface*, std::unique_ptr<Gui_CScriptInterface>> m_apoInterfaces;
};

// The data object a script gives a component with an interface: a script object (or none),
// kept as the script value that names it. The script machine owns the object; a value whose
// object the script has deleted is refused by the machine when it is used again.
class Gui_CScriptData : public Gui_CData
{
public:
    explicit Gui_CScriptData(const Net_CArgument& _roObject) : m_oObject(_roObject) {}

    const Net_CArgument& m_fn_roGetObject() const { return m_oObject; }

private:
    Net_CArgument m_oObject;
};
