// The script location a machine's debugger holds, for the log and the memory manager: apart
// from DebugCall.cpp, so that the debugger stands below the machine it records.
#include "script/vm/DebugCall.h"

#include "core/memory/MemManager.h"
#include "script/vm/Memory.h"

int VM_fnGetCurrentScriptLine(const VM_CMemory* _poMemory)
{
    const VM_CDebugCall* poDebugCall = _poMemory != nullptr ? _poMemory->GetDebugCall() : nullptr;
    return poDebugCall != nullptr ? poDebugCall->GetCurrentLine() : 0;
}

const char* VM_fnGetCurrentScriptFile(const VM_CMemory* _poMemory)
{
    const VM_CDebugCall* poDebugCall = _poMemory != nullptr ? _poMemory->GetDebugCall() : nullptr;
    return poDebugCall != nullptr ? poDebugCall->GetCurrentFile() : nullptr;
}

void VM_fnSetAllocationLocation(const VM_CMemory* _poMemory)
{
    const char* szFile = VM_fnGetCurrentScriptFile(_poMemory);
    Mem_fnSetAllocFileName(VM_fnGetCurrentScriptLine(_poMemory), szFile != nullptr ? szFile : "");
}
