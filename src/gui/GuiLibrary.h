// The natives of the GUI script library; for now the one every script send to a component
// compiles to, "Gui_Post".
#pragma once

class Net_CArgument;
class VM_CMemory;
class VM_CParser;

// "Gui_Post" (component handle, message name, values...): delivers the message at once through
// the component's dispatch; the integer 1 when a script function handled it, else 0.
bool Gui_fnPostMessage(void* _pContext, VM_CMemory* pMemory, unsigned uiNumParam, Net_CArgument* _doParams,
                       Net_CArgument* _poResult);

// Links the library's natives to the program's externs of their names.
void Gui_fnLinkNatives(VM_CParser* _poParser);
