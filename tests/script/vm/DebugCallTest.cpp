// The script debugger: call records, trace and step lines, the checkpoint dump, and the script
// location natives read, alone and driven by the debugger instructions of a debug compile.
#include "ProgramBuilder.h"

#include "core/memory/MemManager.h"

#include "script/table/StringTable.h"
#include "script/vm/DebugCall.h"
#include "script/vm/Parser.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(DebugCall, TraceLinesShowThePathOfCalls)
{
    LogCapture oLog;
    VM_CDebugCall oDebugger({});
    // Tracing is counted: two TraceOn and one TraceOff leave it on, as the lines expected below
    // show.
    oDebugger.TraceOn();
    oDebugger.TraceOn();
    oDebugger.TraceOff();
    oDebugger.EnterFunction("f", 0, 2);
    // The line for entering is written here and not in EnterFunction, since the file and line it
    // shows are known only now.
    oDebugger.SetLocation(3, "race.cn");
    oDebugger.EnterFunction("g", 4, 6);
    oDebugger.SetLocation(17, "stage.cn");
    EXPECT_EQ(oDebugger.GetCurrentLine(), 17);
    EXPECT_STREQ(oDebugger.GetCurrentFile(), "stage.cn");
    oDebugger.LeaveFunction();
    EXPECT_EQ(oDebugger.GetCurrentLine(), 3);
    oDebugger.LeaveFunction();
    EXPECT_EQ(oDebugger.GetCurrentFile(), nullptr);

    const std::string strLog = oLog.m_fn_strText();
    // The lines show the whole path of open calls. A line for leaving still names the function
    // being left, at the last location set in it, so it is written before the record goes.
    EXPECT_NE(strLog.find("race.cn(0003):  \t -> /f\n"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("stage.cn(0017):  \t -> /f/g\n"), std::string::npos);
    EXPECT_NE(strLog.find("stage.cn(0017):  \t <- /f/g\n"), std::string::npos);
    EXPECT_NE(strLog.find("race.cn(0003):  \t <- /f\n"), std::string::npos);
}

TEST(DebugCall, StepLinesAndMisuseWithoutACall)
{
    LogCapture oLog;
    VM_CDebugCall oDebugger({});
    oDebugger.SetLine(4);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! stack is empty"));
    oDebugger.EnterFunction("f", 0, 0);
    oDebugger.SetLocation(1, "a.cn");
    oDebugger.SetLine(2);
    EXPECT_FALSE(oLog.m_fn_bContains("*step*"));
    oDebugger.StepOn();
    oDebugger.SetLine(3);
    // Step lines print the number without padding, unlike the four digits of trace lines.
    EXPECT_TRUE(oLog.m_fn_bContains("a.cn(3):\t *step*\n"));
}

TEST(DebugCall, CallsDeeperThanTheRecordsAreNotRecorded)
{
    LogCapture oLog;
    VM_CDebugCall oDebugger({});
    // The last three calls find no free record, and together they give a single report.
    for (int i = 0; i < VM_DEBUGGER_STACK + 3; ++i)
        oDebugger.EnterFunction("f", 0, 0);
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! call stack too small"), 1u);
    // The calls without a record still count and need their leave; otherwise the last three leaves
    // would meet an empty stack and be reported.
    for (int i = 0; i < VM_DEBUGGER_STACK + 3; ++i)
        oDebugger.LeaveFunction();
    EXPECT_EQ(oDebugger.GetCallDepth(), 0);
    EXPECT_FALSE(oLog.m_fn_bContains("stack is empty"));
}

namespace {

// The native fnWhere writes both strings while the script runs, and the test reads them after
// CallFunction returns.
std::string g_strLocationSeen;
std::string g_strAllocationLocation;

// What the memory manager would record for the next allocation, taken back.
std::string fnTakeAllocationLocation()
{
    char szFile[256] = {};
    // Starts at -1 and not at 0, which stands for no script line, so that a value never written
    // would show.
    int iLine = -1;
    Mem_fnGetManager().m_fn_vTakeAllocFileName(szFile, sizeof szFile, &iLine);
    return Basic_fnFormat("%s:%d", szFile, iLine);
}

// f(x) { var s = "hello"; g(); } and g() { #checkpoint; Where(); }, with the debugger
// instructions a debug compile adds; "broken" reads outside the heap; "make" creates a Rider
// and returns it.
VM_ECompileStatus fnDebugCompiler(VM_CParser*, VM_CMemory* _poProgram)
{
    ProgramBuilder oBuilder(*_poProgram);
    VM_CMemory& roCode = oBuilder.m_fn_roCode();
    const int iWhere = oBuilder.m_fn_iExtern("Where");
    const std::int32_t iFile = roCode.AddSourceFile("/dev/race.cn");
    VM_CSymbol* poF = oBuilder.m_fn_poFunction("f", 1, 2);
    VM_CSymbol* poG = oBuilder.m_fn_poFunction("g", 0, 0);
    VM_CSymbol* poMake = oBuilder.m_fn_poFunction("make", 0, 0);

    // The address is taken before enterFunction is emitted, so that a call runs the debugger
    // instructions first. g comes before f so that its address is set when f's call to it is
    // emitted.
    poG->SetAddress(static_cast<std::int32_t>(oBuilder.m_fn_uiHere()));
    poG->SetInitialized(1);
    roCode.EmitString(VM_EOPCODE_enterFunction, "g");
    roCode.EmitSized(VM_EOPCODE_functionLocation, 30, static_cast<std::uint32_t>(iFile));
    roCode.EmitSymbol(VM_EOPCODE_enter, poG);
    // A line instruction overwrites the line in g's record: 31 holds for the checkpoint, 32 for
    // the native call.
    roCode.Emit(VM_EOPCODE_line, 31);
    roCode.Emit(VM_EOPCODE_checkpoint);
    roCode.Emit(VM_EOPCODE_line, 32);
    oBuilder.m_fn_uiCallExtern(iWhere, 0);
    // Closes the record opened by enterFunction and so must come before the return.
    roCode.Emit(VM_EOPCODE_leaveFunction);
    oBuilder.m_fn_uiReturnValue(poG);

    poF->SetAddress(static_cast<std::int32_t>(oBuilder.m_fn_uiHere()));
    poF->SetInitialized(1);
    roCode.EmitString(VM_EOPCODE_enterFunction, "f");
    roCode.EmitSized(VM_EOPCODE_functionLocation, 10, static_cast<std::uint32_t>(iFile));
    // The parameter's name is given before enter and the local's after it; the dump pairs them
    // with the values 5 and "hello".
    roCode.EmitString(VM_EOPCODE_parameterName, "x");
    roCode.EmitSymbol(VM_EOPCODE_enter, poF);
    roCode.EmitString(VM_EOPCODE_localName, "s");
    oBuilder.m_fn_uiPushString("hello");
    oBuilder.m_fn_uiStoreLocal(1);
    roCode.Emit(VM_EOPCODE_line, 12);
    oBuilder.m_fn_uiCall(poG);
    roCode.Emit(VM_EOPCODE_leaveFunction);
    oBuilder.m_fn_uiReturnValue(poF);
    oBuilder.m_fn_vExport(poF);

    VM_CSymbol* poBroken = oBuilder.m_fn_poFunction("broken", 0, 0);
    poBroken->SetAddress(static_cast<std::int32_t>(oBuilder.m_fn_uiHere()));
    poBroken->SetInitialized(1);
    roCode.EmitString(VM_EOPCODE_enterFunction, "broken");
    roCode.EmitSized(VM_EOPCODE_functionLocation, 50, static_cast<std::uint32_t>(iFile));
    roCode.EmitSymbol(VM_EOPCODE_enter, poBroken);
    oBuilder.m_fn_uiPushGlobal(1000);
    // Not reached: the read above ends the execution, so the record has to be removed in another
    // way than by this instruction.
    roCode.Emit(VM_EOPCODE_leaveFunction);
    oBuilder.m_fn_uiReturnValue(poBroken);
    oBuilder.m_fn_vExport(poBroken);

    // Enters a record and returns without leaving it, as only a damaged program does.
    VM_CSymbol* poUnbalanced = oBuilder.m_fn_poFunction("unbalanced", 0, 0);
    poUnbalanced->SetAddress(static_cast<std::int32_t>(oBuilder.m_fn_uiHere()));
    poUnbalanced->SetInitialized(1);
    roCode.EmitString(VM_EOPCODE_enterFunction, "unbalanced");
    roCode.EmitSized(VM_EOPCODE_functionLocation, 60, static_cast<std::uint32_t>(iFile));
    roCode.EmitSymbol(VM_EOPCODE_enter, poUnbalanced);
    oBuilder.m_fn_uiReturn(poUnbalanced);
    oBuilder.m_fn_vExport(poUnbalanced);

    oBuilder.m_fn_vBegin(poMake);
    // The object asks for 2 slots and gets a third, which holds the type name given by the next
    // instruction.
    roCode.Emit(VM_EOPCODE_new, 2);
    roCode.EmitString(VM_EOPCODE_objectTypeName, "Rider");
    oBuilder.m_fn_uiReturnValue(poMake);
    oBuilder.m_fn_vExport(poMake);
    oBuilder.m_fn_vLink();
    return VM_eCompile_Ok;
}

bool fnWhere(void*, VM_CMemory* pMemory, unsigned, Net_CArgument*, Net_CArgument*)
{
    const char* szFile = VM_fnGetCurrentScriptFile(pMemory);
    g_strLocationSeen =
        Basic_fnFormat("%s:%d", szFile != nullptr ? szFile : "(none)", VM_fnGetCurrentScriptLine(pMemory));
    // Set and take follow each other directly, because an allocation in between could use up the
    // location.
    VM_fnSetAllocationLocation(pMemory);
    g_strAllocationLocation = fnTakeAllocationLocation();
    return true;
}

} // namespace

TEST(DebugCall, ADebugCompileRecordsCallsDumpsThemAndNamesObjects)
{
    LogCapture oLog;
    // The compiler hook is static and thus shared by all parsers, so the previous one is kept and
    // put back at the end.
    const VM_tdfnCompileProject pfnOld = VM_CParser::s_fn_pfnSetCompiler(fnDebugCompiler);
    VM_CParser oParser;
    ASSERT_EQ(oParser.Init({}, "race.cnd", "debug.cxe", 256, 16, 128, 1, 1, 0, 0, 0, nullptr), 1);
    // "Where" is known only once Init has compiled the program that declares it, and it must be
    // linked before f runs.
    oParser.LinkExternalFunction(nullptr, "Where", fnWhere);
    VM_CMemory* poMemory = oParser.GetMemory();

    Net_CArgument oArg;
    oArg.Set_i32Value(5);
    oParser.CallFunction("f", 1, &oArg, nullptr);
    EXPECT_EQ(g_strLocationSeen, "/dev/race.cn:32");
    EXPECT_EQ(g_strAllocationLocation, "/dev/race.cn:32");
    const std::string strLog = oLog.m_fn_strText();
    const std::size_t uiCheckpoint = strLog.find("/dev/race.cn(0031):  checkpoint");
    const std::size_t uiG = strLog.find("/dev/race.cn(31):g <level:1>");
    const std::size_t uiF = strLog.find("/dev/race.cn(12):f <level:0>");
    ASSERT_NE(uiCheckpoint, std::string::npos) << strLog;
    ASSERT_NE(uiG, std::string::npos) << strLog;
    ASSERT_NE(uiF, std::string::npos) << strLog;
    EXPECT_LT(uiCheckpoint, uiG);
    EXPECT_LT(uiG, uiF) << "innermost first";
    // Searching from f's own line on ties both values to f's record, the outer one.
    EXPECT_NE(strLog.find("s:hello\n", uiF), std::string::npos);
    EXPECT_NE(strLog.find("x:5\n", uiF), std::string::npos);
    EXPECT_EQ(poMemory->GetDebugCall()->GetCallDepth(), 0);
    EXPECT_EQ(VM_fnGetCurrentScriptLine(poMemory), 0) << "outside any call";

    oParser.CallFunction("broken", 0, nullptr, nullptr);
    EXPECT_EQ(poMemory->GetDebugCall()->GetCallDepth(), 0) << "an abandoned call leaves no record";
    oParser.CallFunction("unbalanced", 0, nullptr, nullptr);
    EXPECT_EQ(poMemory->GetDebugCall()->GetCallDepth(), 0) << "a record left open ends with its execution";
    EXPECT_EQ(VM_fnGetCurrentScriptFile(poMemory), nullptr);

    Net_CArgument oRider;
    oParser.CallFunction("make", 0, nullptr, &oRider);
    std::uint32_t uiSlots = 0;
    const Net_CArgument* poSlots = poMemory->GetObjectSlots(oRider, &uiSlots);
    ASSERT_EQ(uiSlots, 3u) << "one slot more for the type name";
    // The extra slot is the last one; its number is an index into the string table, not the text
    // itself.
    EXPECT_EQ(poSlots[2].GetType(), debugtype);
    EXPECT_STREQ(poMemory->GetString(poSlots[2].m_i32Value), "Rider");
    VM_CParser::s_fn_pfnSetCompiler(pfnOld);
}

TEST(DebugCall, WithoutADebugCompileThereIsNoScriptLocation)
{
    // A new parser clears the program-wide debug-compile flag that an earlier test may have set.
    const VM_CParser oParser;
    // Made after the parser has cleared the flag, so this memory gets no debugger.
    VM_CMemory oMemory(nullptr, 16);
    EXPECT_EQ(oMemory.GetDebugCall(), nullptr);
    EXPECT_EQ(VM_fnGetCurrentScriptLine(&oMemory), 0);
    EXPECT_EQ(VM_fnGetCurrentScriptFile(&oMemory), nullptr);
    Mem_fnSetAllocFileName(7, "earlier.cpp");
    VM_fnSetAllocationLocation(&oMemory);
    EXPECT_EQ(fnTakeAllocationLocation(), ":0");
}
