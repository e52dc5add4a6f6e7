// Registration tables, linking and script locations for the libraries of natives.
#include "script/lib/NativeSupport.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/value/NetArgument.h"
#include "core/value/ReceiverDirectory.h"
#include "script/vm/DebugCall.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <cstring>

// Connects tables of native rows to a script machine, finds a row by name, and ties log lines to
// the calling script. Linking passes each row on in table order with one shared context pointer.
// Relinking first looks the native up in the machine's memory, then either swaps the context in
// place or links the row as new. The location helper stands apart and works through the log's held
// state.
void VM_fnLinkNatives(VM_CParser* _poParser, void* _pContext, std::span<const VM_SNative> _aoNatives)
{
    if (!VZ_CHECK(_poParser != nullptr, "no script machine to link the natives to"))
        return;
    for (const VM_SNative& roNative : _aoNatives)
        _poParser->LinkNative(_pContext, roNative);
}

void VM_fnRelinkNatives(VM_CParser* _poParser, void* _pContext, std::span<const VM_SNative> _aoNatives)
{
    if (!VZ_CHECK(_poParser != nullptr && _poParser->GetMemory() != nullptr, "no script machine to link the natives to"))
        return;
    VM_CMemory& roMemory = *_poParser->GetMemory();
    for (const VM_SNative& roNative : _aoNatives)
    {
        const int iFunction = roMemory.FindExternalFunction(roNative.m_szName);
        VM_CExternalFunction* poFunction = iFunction >= 0 ? roMemory.GetExternalFunction(iFunction) : nullptr;
        // An entry can exist without being linked: it then goes through LinkNative, as a name not
        // found does.
        if (poFunction != nullptr && poFunction->m_fn_bIsLinked())
            poFunction->m_fn_vSetNative(_pContext, roNative);
        else
            _poParser->LinkNative(_pContext, roNative);
    }
}

const VM_SNative* VM_fnFindNative(std::span<const VM_SNative> _aoNatives, const char* _szName)
{
    if (_szName == nullptr)
        return nullptr;
    for (const VM_SNative& roNative : _aoNatives)
        if (std::strcmp(roNative.m_szName, _szName) == 0)
            return &roNative;
    return nullptr;
}

void VM_fnHoldScriptLocation(const VM_CMemory* _poMemory)
{
    if (Log_fnIsLocationHeld())
        return;
    const char* szFile = VM_fnGetCurrentScriptFile(_poMemory);
    Log_fnSetLocation(VM_fnGetCurrentScriptLine(_poMemory), szFile != nullptr ? szFile : "");
    // The hold is what the test above sees, so a second call before the next log line keeps the
    // first location.
    Log_fnHoldLocation();
}
