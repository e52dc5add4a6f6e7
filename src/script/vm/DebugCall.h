// VM_CDebugCall: the script debugger of a program compiled for debugging. It keeps one record
// per script call in progress (function, file, line, named parameters and locals), stamps
// natives' log lines with the calling script's location, traces calls and steps when the
// scripts ask for it, and dumps the call stack at a checkpoint.
#pragma once

#include <array>
#include <cstdint>
#include <span>

class Net_CArgument;
class VM_CMemory;

// Whether the program is compiled for debugging: one switch for the whole process, which the
// parser sets as it compiles or loads and the machine, the file names and natives read.
void VM_fnSetDebugCompile(int _iDebugCompile);
int VM_fnGetDebugCompile();

// Nested calls recorded; deeper calls are not.
constexpr int VM_DEBUGGER_STACK = 256;
// Parameters and locals named per call.
constexpr int VM_DEBUGGER_NAMES = 32;

class VM_CDebugCall
{
public:
    // Becomes the process-wide debugger. _aoStack is the machine's stack, whose slots the
    // records name (the machine keeps it for as long as its debugger lives).
    explicit VM_CDebugCall(std::span<const Net_CArgument> _aoStack);
    ~VM_CDebugCall();

    VM_CDebugCall(const VM_CDebugCall&) = delete;
    VM_CDebugCall& operator=(const VM_CDebugCall&) = delete;

    // Opens the next record: parameters start at stack slot _uiParameterBase, further locals
    // at _uiLocalBase.
    void EnterFunction(const char* _szFunction, std::uint32_t _uiParameterBase, std::uint32_t _uiLocalBase);
    void SetLocation(int _iLine, const char* _szFile);
    void AddParameter(const char* _szName);
    void AddLocal(const char* _szName);
    void SetLine(int _iLine);
    void LeaveFunction();
    // Forgets the records of calls above _iDepth, without trace lines (calls abandoned by a
    // fault never reach their leave instruction).
    void m_fn_vLeaveTo(int _iDepth);
    void TraceOn() { ++m_iTraceCounter; }
    void TraceOff() { --m_iTraceCounter; }
    void StepOn() { ++m_iStepCounter; }
    void StepOff() { --m_iStepCounter; }
    // Writes every record, innermost first, with its parameters' and locals' values.
    void Dump() const;

    int GetCurrentLine() const;
    // Null when no call is recorded.
    const char* GetCurrentFile() const;
    int GetCallDepth() const { return m_iCallDepth; }

    // The most recently constructed debugger, or null.
    static VM_CDebugCall* s_fn_poGetCurrent() { return s_poCurrent; }

private:
    struct SName
    {
        const char* m_szName = nullptr;
        std::uint32_t m_uiSlot = 0;
    };
    struct SCallRecord
    {
        const char* m_szFile = nullptr;
        int m_iLine = 0;
        const char* m_szFunction = nullptr;
        std::array<SName, VM_DEBUGGER_NAMES> m_aoParameters;
        std::array<SName, VM_DEBUGGER_NAMES> m_aoLocals;
        int m_iNumParameters = 0;
        int m_iNumLocals = 0;
        std::uint32_t m_uiParameterBase = 0;
        std::uint32_t m_uiLocalBase = 0;
    };

    // Reports "stack is empty" when no record is current.
    bool m_fn_bHasCurrentCall() const;
    bool m_fn_bIsTracing() const { return m_iTraceCounter > 0 || m_iStepCounter > 0; }
    // "\t -> /f/g" style line, attributed to the current script location.
    void m_fn_vWriteTrace(const char* _szArrow) const;
    void m_fn_vDumpName(const SName& _roName) const;

    std::span<const Net_CArgument> m_aoStack;
    SCallRecord* m_poCurrentCall = nullptr;
    std::array<SCallRecord, VM_DEBUGGER_STACK> m_aoRecords;
    int m_iCallDepth = 0;
    int m_iStepCounter = 0;
    int m_iTraceCounter = 0;

    static VM_CDebugCall* s_poCurrent;
};

// The current script line and file of the machine's debugger: 0 and null without one.
int VM_fnGetCurrentScriptLine(const VM_CMemory* _poMemory);
const char* VM_fnGetCurrentScriptFile(const VM_CMemory* _poMemory);
// The next allocations of the memory manager are attributed to the machine's current script
// file and line (an empty name and line 0 without them).
void VM_fnSetAllocationLocation(const VM_CMemory* _poMemory);
// Dumps the process-wide debugger, when there is one (the crash-dump hook).
void VM_fnDumpCurrentDebugger();
