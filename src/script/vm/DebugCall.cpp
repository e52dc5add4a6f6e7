// The script debugger: call records, trace and step lines, checkpoint dumps, and the script
// location that natives put on their log lines.
#include "script/vm/DebugCall.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/value/NetArgument.h"

#include <string>

// Keeps a fixed array of call records, filled in as the running script enters functions, names its
// variables and changes line, and emptied as it leaves them. m_iCallDepth counts the calls,
// recorded or not, and m_poCurrentCall points at the deepest record. EnterFunction has to come
// first, because SetLocation, AddParameter, AddLocal and SetLine write into the record it opens.
// Variables are held as stack slot numbers, so Dump shows the values at the time of the dump. The
// trace and step counters decide what is logged, not what is recorded.
VM_CDebugCall* VM_CDebugCall::s_poCurrent = nullptr;

namespace {

int g_iDebugCompile = 0;

} // namespace

void VM_fnSetDebugCompile(int _iDebugCompile)
{
    g_iDebugCompile = _iDebugCompile;
}

int VM_fnGetDebugCompile()
{
    return g_iDebugCompile;
}

VM_CDebugCall::VM_CDebugCall(std::span<const Net_CArgument> _aoStack) : m_aoStack(_aoStack)
{
    s_poCurrent = this;
}

VM_CDebugCall::~VM_CDebugCall()
{
    // A debugger constructed later has taken the pointer over and must keep it when this one goes.
    if (s_poCurrent == this)
        s_poCurrent = nullptr;
}

bool VM_CDebugCall::m_fn_bHasCurrentCall() const
{
    // Inside a call too deep to be recorded: nothing to note, and nothing wrong.
    if (m_iCallDepth > VM_DEBUGGER_STACK)
        return false;
    return VZ_CHECK(m_poCurrentCall != nullptr, "stack is empty");
}

void VM_CDebugCall::EnterFunction(const char* _szFunction, std::uint32_t _uiParameterBase, std::uint32_t _uiLocalBase)
{
    if (m_iCallDepth >= VM_DEBUGGER_STACK)
    {
        // Reported on the step from 256 to 257 only, so deeper nesting does not repeat it.
        if (m_iCallDepth == VM_DEBUGGER_STACK)
            VZ_REPORT("m_iCallDepth<VM_DEBUGGER_STACK", "call stack too small");
        // The call is not recorded, but its leave must still pair with this enter.
        ++m_iCallDepth;
        return;
    }
    m_poCurrentCall = &m_aoRecords[static_cast<std::size_t>(m_iCallDepth)];
    ++m_iCallDepth;
    *m_poCurrentCall = SCallRecord();
    m_poCurrentCall->m_szFunction = _szFunction;
    m_poCurrentCall->m_uiParameterBase = _uiParameterBase;
    m_poCurrentCall->m_uiLocalBase = _uiLocalBase;
}

void VM_CDebugCall::SetLocation(int _iLine, const char* _szFile)
{
    if (!m_fn_bHasCurrentCall())
        return;
    // Stored before the trace line, which takes its location from the record.
    m_poCurrentCall->m_iLine = _iLine;
    m_poCurrentCall->m_szFile = _szFile;
    if (m_fn_bIsTracing())
        m_fn_vWriteTrace("\t -> ");
}

void VM_CDebugCall::AddParameter(const char* _szName)
{
    // The record check runs first, as it guards the pointer read after it. A 33rd name is dropped.
    if (!m_fn_bHasCurrentCall() || m_poCurrentCall->m_iNumParameters >= VM_DEBUGGER_NAMES)
        return;
    // With base 40 the third parameter gets position 2 and slot 42.
    const int iPosition = m_poCurrentCall->m_iNumParameters++;
    m_poCurrentCall->m_aoParameters[static_cast<std::size_t>(iPosition)] =
        SName{_szName, m_poCurrentCall->m_uiParameterBase + static_cast<std::uint32_t>(iPosition)};
}

void VM_CDebugCall::AddLocal(const char* _szName)
{
    if (!m_fn_bHasCurrentCall() || m_poCurrentCall->m_iNumLocals >= VM_DEBUGGER_NAMES)
        return;
    const int iPosition = m_poCurrentCall->m_iNumLocals++;
    m_poCurrentCall->m_aoLocals[static_cast<std::size_t>(iPosition)] =
        SName{_szName, m_poCurrentCall->m_uiLocalBase + static_cast<std::uint32_t>(iPosition)};
}

void VM_CDebugCall::SetLine(int _iLine)
{
    if (!m_fn_bHasCurrentCall())
        return;
    m_poCurrentCall->m_iLine = _iLine;
    if (m_iStepCounter > 0)
    {
        const char* szFile = m_poCurrentCall->m_szFile != nullptr ? m_poCurrentCall->m_szFile : "";
        Log_fnRaw(Basic_fnFormatStd("%s(%d):\t *step*\n", szFile, _iLine));
    }
}

void VM_CDebugCall::LeaveFunction()
{
    if (m_iCallDepth > VM_DEBUGGER_STACK)
    {
        // m_poCurrentCall still points at record 255, so it is right again once the depth is back
        // at 256.
        --m_iCallDepth;
        return;
    }
    if (!m_fn_bHasCurrentCall())
        return;
    // Traced while the record is intact, since the path and the location come from it.
    if (m_fn_bIsTracing())
        m_fn_vWriteTrace("\t <- ");
    *m_poCurrentCall = SCallRecord();
    --m_iCallDepth;
    m_poCurrentCall = m_iCallDepth > 0 ? &m_aoRecords[static_cast<std::size_t>(m_iCallDepth - 1)] : nullptr;
}

void VM_CDebugCall::m_fn_vLeaveTo(int _iDepth)
{
    // Depths past 256 have no record to clear: from 258 down to 3, the first two steps only count
    // and the rest clear records 255 to 3, which leaves record 2 current.
    for (; m_iCallDepth > _iDepth && m_iCallDepth > 0; --m_iCallDepth)
        if (m_iCallDepth <= VM_DEBUGGER_STACK)
            m_aoRecords[static_cast<std::size_t>(m_iCallDepth - 1)] = SCallRecord();
    const int iTop = m_iCallDepth < VM_DEBUGGER_STACK ? m_iCallDepth : VM_DEBUGGER_STACK;
    m_poCurrentCall = iTop > 0 ? &m_aoRecords[static_cast<std::size_t>(iTop - 1)] : nullptr;
}

// Needs a current record; both callers check for one first.
void VM_CDebugCall::m_fn_vWriteTrace(const char* _szArrow) const
{
    std::string strPath = _szArrow;
    for (int i = 0; i < m_iCallDepth && i < VM_DEBUGGER_STACK; ++i)
    {
        const char* szFunction = m_aoRecords[static_cast<std::size_t>(i)].m_szFunction;
        strPath += '/';
        strPath += szFunction != nullptr ? szFunction : "";
    }
    Log_fnSetLocation(m_poCurrentCall->m_iLine, m_poCurrentCall->m_szFile != nullptr ? m_poCurrentCall->m_szFile : "");
    Log_fnHoldLocation();
    Log_fnText(strPath);
}

void VM_CDebugCall::Dump() const
{
    const int iTop = m_iCallDepth < VM_DEBUGGER_STACK ? m_iCallDepth : VM_DEBUGGER_STACK;
    for (int iLevel = iTop - 1; iLevel >= 0; --iLevel)
    {
        const SCallRecord& roRecord = m_aoRecords[static_cast<std::size_t>(iLevel)];
        Log_fnText(Basic_fnFormatStd("%s(%i):%s <level:%d>", roRecord.m_szFile != nullptr ? roRecord.m_szFile : "",
                                     roRecord.m_iLine, roRecord.m_szFunction != nullptr ? roRecord.m_szFunction : "",
                                     iLevel));
        for (int i = 0; i < roRecord.m_iNumLocals; ++i)
            m_fn_vDumpName(roRecord.m_aoLocals[static_cast<std::size_t>(i)]);
        for (int i = 0; i < roRecord.m_iNumParameters; ++i)
            m_fn_vDumpName(roRecord.m_aoParameters[static_cast<std::size_t>(i)]);
    }
}

void VM_CDebugCall::m_fn_vDumpName(const SName& _roName) const
{
    const char* szName = _roName.m_szName != nullptr ? _roName.m_szName : "";
    // A slot outside the machine's stack has no value to show, and its name is left out of the
    // dump.
    const Net_CArgument* poSlot = _roName.m_uiSlot < m_aoStack.size() ? &m_aoStack[_roName.m_uiSlot] : nullptr;
    if (poSlot == nullptr)
        return;
    switch (poSlot->GetType())
    {
    case szt:
    {
        // The view of the stack is const, so the text is taken from a copy and the slot stays as
        // it is.
        Net_CArgument oCopy(*poSlot);
        Log_fnText(Basic_fnFormatStd("%s:%s", szName, oCopy.Get_szValue()));
        break;
    }
    case i32t:
        Log_fnText(Basic_fnFormatStd("%s:%d", szName, poSlot->m_i32Value));
        break;
    case f32t:
        Log_fnText(Basic_fnFormatStd("%s:%f", szName, static_cast<double>(poSlot->m_f32Value)));
        break;
    default:
        Log_fnText(Basic_fnFormatStd("%s:0x%X", szName, static_cast<unsigned>(poSlot->m_i32Value)));
        break;
    }
}

int VM_CDebugCall::GetCurrentLine() const
{
    // Reports nothing when no call is recorded. In a call too deep to be recorded it gives the
    // line of record 255.
    return m_poCurrentCall != nullptr ? m_poCurrentCall->m_iLine : 0;
}

const char* VM_CDebugCall::GetCurrentFile() const
{
    return m_poCurrentCall != nullptr ? m_poCurrentCall->m_szFile : nullptr;
}

void VM_fnDumpCurrentDebugger()
{
    if (VM_CDebugCall::s_fn_poGetCurrent() != nullptr)
        VM_CDebugCall::s_fn_poGetCurrent()->Dump();
}
