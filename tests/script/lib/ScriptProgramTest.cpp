// The libraries linked to a loaded program, called from script code as the game calls them.
#include "core/basic/Options.h"
#include "core/memory/MemBlock.h"
#include "script/lib/NativeCall.h"
#include "script/lib/StandardLibrary.h"
#include "script/lib/Stdio.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"
#include "script/vm/ProgramBuilder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

// The compiler hook is a plain function without a place for a test's data, so the count is kept
// here. SetUp clears it before every test.
int g_iCompilations = 0;

void fnDebugFunction(ProgramBuilder& _roBuilder, VM_CSymbol* _poFunction, const char* _szName, std::int32_t _iFile,
                     std::uint32_t _uiLine)
{
    VM_CMemory& roCode = _roBuilder.m_fn_roCode();
    // The address is taken before anything is emitted, so a call lands on enterFunction and passes
    // the name and the location before it reaches the function's own enter.
    _poFunction->SetAddress(static_cast<std::int32_t>(_roBuilder.m_fn_uiHere()));
    _poFunction->SetInitialized(1);
    roCode.EmitString(VM_EOPCODE_enterFunction, _szName);
    roCode.EmitSized(VM_EOPCODE_functionLocation, _uiLine, static_cast<std::uint32_t>(_iFile));
    roCode.EmitSymbol(VM_EOPCODE_enter, _poFunction);
}

// join(a, b) returns strcat(a, b); say(text) logs the text at line 21 of /dev/menu.cn; make()
// returns a new Rider; stamp(name) returns the array that File_GetLastWriteTimeInMinutes fills.
VM_ECompileStatus fnCompileNatives(VM_CParser*, VM_CMemory* _poProgram)
{
    ++g_iCompilations;
    ProgramBuilder oBuilder(*_poProgram);
    VM_CMemory& roCode = oBuilder.m_fn_roCode();
    // The names must match those in the libraries' tables, for they are how the natives are found.
    // The returned numbers are what the call instructions below use.
    const int iStrCat = oBuilder.m_fn_iExtern("strcat", 2);
    const int iLog = oBuilder.m_fn_iExtern("LOG", 1);
    const int iStamp = oBuilder.m_fn_iExtern("File_GetLastWriteTimeInMinutes", 2);
    const std::int32_t iFile = roCode.AddSourceFile("/dev/menu.cn");

    VM_CSymbol* poJoin = oBuilder.m_fn_poFunction("join", 2, 2, {VM_TYPE_SZX, VM_TYPE_SZX});
    oBuilder.m_fn_vBegin(poJoin);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiPushLocal(1);
    // The arguments are pushed from left to right, and the native's result stays on the stack,
    // where the return takes it as join's own value.
    oBuilder.m_fn_uiCallExtern(iStrCat, 2);
    oBuilder.m_fn_uiReturnValue(poJoin);
    oBuilder.m_fn_vExport(poJoin);

    VM_CSymbol* poSay = oBuilder.m_fn_poFunction("say", 1, 1, {VM_TYPE_SZX});
    fnDebugFunction(oBuilder, poSay, "say", iFile, 20);
    roCode.Emit(VM_EOPCODE_line, 21);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiCallExtern(iLog, 1);
    // A native call leaves a result even when the script has no use for it, so it is taken off the
    // stack before the function ends.
    oBuilder.m_fn_uiOp(VM_EOPCODE_pop);
    roCode.Emit(VM_EOPCODE_leaveFunction);
    oBuilder.m_fn_uiReturn(poSay);
    oBuilder.m_fn_vExport(poSay);

    VM_CSymbol* poMake = oBuilder.m_fn_poFunction("make", 0, 0);
    oBuilder.m_fn_vBegin(poMake);
    roCode.Emit(VM_EOPCODE_new, 2);
    // The type name directly follows the creation of the object it belongs to. GetObjectType later
    // gives back this text.
    roCode.EmitString(VM_EOPCODE_objectTypeName, "Rider");
    oBuilder.m_fn_uiReturnValue(poMake);
    oBuilder.m_fn_vExport(poMake);

    // stamp has one argument and two locals: local 0 is the file name, and local 1 holds the
    // array.
    VM_CSymbol* poStamp = oBuilder.m_fn_poFunction("stamp", 1, 2, {VM_TYPE_SZX});
    oBuilder.m_fn_vBegin(poStamp);
    // The array's length is pushed first: five slots, for day, month, year, hour and minute.
    oBuilder.m_fn_uiPushInt(5);
    oBuilder.m_fn_uiOp(VM_EOPCODE_newArray);
    oBuilder.m_fn_uiStoreLocal(1);
    oBuilder.m_fn_uiPushLocal(0);
    oBuilder.m_fn_uiPushLocal(1);
    oBuilder.m_fn_uiCallExtern(iStamp, 2);
    oBuilder.m_fn_uiOp(VM_EOPCODE_pop);
    // The native's own result has been dropped, and the array is pushed again to be returned. What
    // the native wrote is visible here because the local and the argument refer to the same array.
    oBuilder.m_fn_uiPushLocal(1);
    oBuilder.m_fn_uiReturnValue(poStamp);
    oBuilder.m_fn_vExport(poStamp);

    // Linking comes last, when every function and export has been emitted.
    oBuilder.m_fn_vLink();
    return VM_eCompile_Ok;
}

// Loads the hand-built program into a real parser and links both libraries to it. They hold on to
// the parser and the block, so they are declared after them and are destroyed first.
class ScriptProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_iCompilations = 0;
        // The hook has to be in place before Init, which compiles through it. fnCompileNatives
        // ignores the project, so no menu.cnd is needed on disk.
        m_pfnOldCompiler = VM_CParser::s_fn_pfnSetCompiler(fnCompileNatives);
        ASSERT_EQ(m_oParser.Init({}, "menu.cnd", "natives.cxe", 1024, 64, 256, 1, 1, 0, 0, 0, nullptr), 1);
        // The libraries are made after Init because they are linked to a program that is already
        // loaded.
        m_poStandard = std::make_unique<VM_CStandardLibrary>(&m_oParser);
        m_poStdio = std::make_unique<VM_CStdio>(&m_oParser, &m_oBlock);
    }
    void TearDown() override
    {
        // The option and the hook belong to the whole process, so both are put back here;
        // otherwise later tests would run with them. TearDown also runs when an ASSERT ended the
        // test early.
        Basic_fnSetOption(Basic_eOption_Debug, 0);
        VM_CParser::s_fn_pfnSetCompiler(m_pfnOldCompiler);
    }

    Net_CArgument m_fn_oCall(const char* _szFunction, std::initializer_list<Net_CArgument> _aoArgs)
    {
        const std::vector<Net_CArgument> aoArgs(_aoArgs);
        Net_CArgument oResult;
        m_oParser.CallFunction(_szFunction, static_cast<std::uint32_t>(aoArgs.size()), aoArgs.data(), &oResult);
        return oResult;
    }

    LogCapture m_oLog;
    VM_tdfnCompileProject m_pfnOldCompiler = nullptr;
    VM_CParser m_oParser;
    Mem_CBlock m_oBlock{MEM_eBlockMode_NoBlock, 4096, "StdioLib block"};
    std::unique_ptr<VM_CStandardLibrary> m_poStandard;
    std::unique_ptr<VM_CStdio> m_poStdio;
};

} // namespace

TEST_F(ScriptProgramTest, ScriptsReachTheNativesByTheirNames)
{
    m_oParser.CheckExternalFunctionsLinked();
    // This covers all three externs of the program, including those that join does not call.
    EXPECT_FALSE(m_oLog.m_fn_bContains("function not linked"));
    Net_CArgument oResult = m_fn_oCall("join", {Net_fnText("Tour "), Net_fnText("2007")});
    ASSERT_EQ(oResult.GetType(), szt);
    EXPECT_STREQ(oResult.Get_szValue(), "Tour 2007");
}

TEST_F(ScriptProgramTest, ALogLineCarriesTheScriptsFileAndLine)
{
    // LOG treats the text as a format, so "%%" comes out as one "%". The line number is padded to
    // four digits, 21 as 0021.
    m_fn_oCall("say", {Net_fnText("100%% done")});
    EXPECT_TRUE(m_oLog.m_fn_bContains("/dev/menu.cn(0021):  100% done\n")) << m_oLog.m_fn_strText();
}

TEST_F(ScriptProgramTest, ObjectTypesAreNamedAndCheckedInDebugMode)
{
    const Net_CArgument oRider = m_fn_oCall("make", {});
    ASSERT_EQ(oRider.GetType(), dynamict);
    // The natives get the memory of the program that made the object, since the Rider can only be
    // looked up there.
    NativeCaller oCall(VM_CStandardLibrary::s_fn_aoGetNatives(), m_poStandard.get(), m_oParser.GetMemory());
    EXPECT_EQ(oCall.m_fn_strCall("GetObjectType", {oRider}), "Rider");
    // An integer is no object, so the native writes no result at all.
    EXPECT_EQ(oCall.m_fn_oCall("GetObjectType", {Net_fnInt(0)}).GetType(), eNoType);

    // Without the debug option every check passes.
    EXPECT_EQ(oCall.m_fn_iCall("CheckObjectType", {oRider, Net_fnText("Team")}), 1);
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    EXPECT_EQ(oCall.m_fn_iCall("CheckObjectType", {oRider, Net_fnText("Rider")}), 1);
    // This must come before the mismatch below, as the same capture collects the whole test and
    // would then contain the message.
    EXPECT_FALSE(m_oLog.m_fn_bContains("check object type failed"));
    EXPECT_EQ(oCall.m_fn_iCall("CheckObjectType", {oRider, Net_fnText("Team")}), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("check object type failed Team expected instead of Rider"));
    Net_CArgument oNull;
    oNull.m_fn_vSetDynamic(nullptr);
    // A null object passes for any type, even with the debug option on.
    EXPECT_EQ(oCall.m_fn_iCall("CheckObjectType", {oNull, Net_fnText("Team")}), 1);
}

TEST_F(ScriptProgramTest, CompileScriptWaitsForTheHostsCheck)
{
    NativeCaller oCall(VM_CStandardLibrary::s_fn_aoGetNatives(), m_poStandard.get(), m_oParser.GetMemory());
    EXPECT_EQ(g_iCompilations, 1);
    // The native only notes the request, so the count stays at 1 and the program is not replaced
    // in the middle of a call. The host's CompileIfRequested then brings it to 2.
    EXPECT_EQ(oCall.m_fn_iCall("CompileScript"), 0);
    EXPECT_EQ(g_iCompilations, 1);
    m_oParser.CompileIfRequested();
    EXPECT_EQ(g_iCompilations, 2);
    // The reloaded program keeps its natives.
    Net_CArgument oResult = m_fn_oCall("join", {Net_fnText("a"), Net_fnText("b")});
    ASSERT_EQ(oResult.GetType(), szt);
    EXPECT_STREQ(oResult.Get_szValue(), "ab");
}

TEST_F(ScriptProgramTest, TheLastWriteTimeFillsTheScriptsArrayInUniversalTime)
{
    {
        // The inner block closes the file before its time is set; a later flush would replace that
        // time with the present one.
        std::ofstream oFile("stamp.txt");
        oFile << "x";
    }
    // 4 January 2010, 13:45 UTC.
    const std::chrono::sys_seconds oWhen{std::chrono::seconds{1262612700}};
    std::filesystem::last_write_time("stamp.txt", std::chrono::file_clock::from_sys(oWhen));

    // The name is given in capitals although the file's is in small letters, so the native must
    // find it regardless of case, also on a file system that tells them apart.
    const Net_CArgument oStamp = m_fn_oCall("stamp", {Net_fnText("STAMP.TXT")});
    std::uint32_t uiCount = 0;
    const Net_CArgument* poSlots = m_oParser.GetMemory()->GetObjectSlots(oStamp, &uiCount);
    ASSERT_NE(poSlots, nullptr);
    ASSERT_EQ(uiCount, 5u);
    // Day, month, year, hour and minute, with the months counted from 1.
    const std::int32_t aiExpected[5] = {4, 1, 2010, 13, 45};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(poSlots[i].Get_i32Value(), aiExpected[i]) << i;

    const Net_CArgument oMissing = m_fn_oCall("stamp", {Net_fnText("missing.txt")});
    // The slots are fetched again because this call of stamp made an array of its own.
    poSlots = m_oParser.GetMemory()->GetObjectSlots(oMissing, &uiCount);
    ASSERT_NE(poSlots, nullptr);
    // A new array's slots have no type, so finding them all untyped shows that the native wrote
    // nothing for a file it could not find.
    for (std::uint32_t i = 0; i < uiCount; ++i)
        EXPECT_EQ(poSlots[i].GetType(), eNoType) << "left as it was";
}
