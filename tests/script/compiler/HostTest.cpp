// The compiler behind VM_CParser::Init: compile or load, forced compiles, debug compiles, a
// missing or empty project, and compile errors as the host sees them.
#include "ScriptHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Drives VM_CParser::Init against real files in the working directory. A test writes a small
// project whose exported function returns a number of its own, runs Init and then calls the
// function, so the number that comes back tells which source the running program was built from.
// The bytes of the compiled file, the compiler's last status and the captured log confirm which
// path Init took. Some tests depend on game.cxe being absent at their start, so files left by
// another test would change what they measure.
std::string fnReadHostFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

class HostTest : public ::testing::Test
{
protected:
    // Init as the game calls it, with the given force flag.
    int m_fn_iInit(VM_CParser& _roParser, int _iForce, int _iDebug = 0, const char* _szProject = "main.cn")
    {
        return _roParser.Init({}, _szProject, "game.cxe", 0x4000, 0x100, 4096, _iForce, _iDebug, 0, 1, 0, nullptr);
    }

    // Any result that is not an i32 becomes -1000, a value none of the scripts return, so a failed
    // call cannot pass for a version number.
    static std::int32_t s_fn_iCall(VM_CParser& _roParser, const char* _szName)
    {
        Net_CArgument oResult;
        _roParser.CallFunction(_szName, 0, nullptr, &oResult);
        return oResult.GetType() == i32t ? oResult.m_i32Value : -1000;
    }

    // Declared before the harness, so it is constructed first and destroyed last: the capture
    // spans the harness's whole lifetime.
    LogCapture m_oLog;
    ScriptHarness m_oHarness; // plugs the compiler in
};

TEST_F(HostTest, AValidCompiledFileIsLoadedWithoutCompiling)
{
    ScriptHarness::s_fn_vWriteFile("main.cn", "export func i32x version() { return 1; }\n");
    {
        // The inner block destroys this parser before the file is read back and a second parser
        // starts from it.
        VM_CParser oParser;
        ASSERT_EQ(m_fn_iInit(oParser, 1), 1);
        EXPECT_EQ(s_fn_iCall(oParser, "version"), 1);
    }
    const std::string strCompiled = fnReadHostFile("game.cxe");
    // fnReadHostFile gives an empty string for a file it cannot open, so without this check the
    // final comparison could pass on two failed reads.
    ASSERT_FALSE(strCompiled.empty());

    // The sources change, but nothing asks for a compilation: the file's program runs.
    ScriptHarness::s_fn_vWriteFile("main.cn", "export func i32x version() { return 2; }\n");
    // This takes the first occurrence of the message and the later check the last one; they match
    // only if no further compile was logged in between.
    const std::size_t uiCompilesBefore = m_oLog.m_fn_strText().find("Compiling ok !");
    VM_CParser oParser;
    ASSERT_EQ(m_fn_iInit(oParser, 0), 1);
    EXPECT_EQ(s_fn_iCall(oParser, "version"), 1);
    EXPECT_EQ(m_oLog.m_fn_strText().rfind("Compiling ok !"), uiCompilesBefore);
    EXPECT_EQ(fnReadHostFile("game.cxe"), strCompiled);
}

TEST_F(HostTest, AForcedCompileRewritesTheCompiledFile)
{
    ScriptHarness::s_fn_vWriteFile("main.cn", "export func i32x version() { return 1; }\n");
    {
        VM_CParser oParser;
        ASSERT_EQ(m_fn_iInit(oParser, 1), 1);
    }
    const std::string strFirst = fnReadHostFile("game.cxe");
    ScriptHarness::s_fn_vWriteFile("main.cn", "export func i32x version() { return 2; }\n");
    VM_CParser oParser;
    ASSERT_EQ(m_fn_iInit(oParser, 1), 1);
    EXPECT_EQ(s_fn_iCall(oParser, "version"), 2);
    // The call above shows that the program in memory is new; this shows that the file on disk was
    // replaced too.
    EXPECT_NE(fnReadHostFile("game.cxe"), strFirst);
}

TEST_F(HostTest, NoCompiledFileMeansACompile)
{
    ScriptHarness::s_fn_vWriteFile("main.cn", "export func i32x version() { return 3; }\n");
    VM_CParser oParser;
    // The force flag is 0, as in the load test; only the absence of game.cxe leads to the compile.
    ASSERT_EQ(m_fn_iInit(oParser, 0), 1);
    EXPECT_EQ(s_fn_iCall(oParser, "version"), 3);
    EXPECT_TRUE(std::filesystem::exists("game.cxe"));
}

TEST_F(HostTest, AMissingProjectGivesAnEmptyProgram)
{
    VM_CParser oParser;
    m_fn_iInit(oParser, 1, 0, "nowhere.cn");
    // The status is asked of the compiler class, not of this parser, so it has to be read before
    // anything else compiles.
    EXPECT_EQ(VM_CScriptCompiler::s_fn_eGetLastStatus(), VM_eCompile_NotFound);
    Net_CArgument oResult;
    oParser.CallFunction("version", 0, nullptr, &oResult);
    EXPECT_EQ(oResult.GetType(), eNoType);
    EXPECT_TRUE(m_oLog.m_fn_bContains("function 'version' is not an exported function"));
}

TEST_F(HostTest, AnEmptyProjectCountsAsMissing)
{
    ScriptHarness::s_fn_vWriteFile("main.cn", "");
    VM_CParser oParser;
    m_fn_iInit(oParser, 1);
    EXPECT_EQ(VM_CScriptCompiler::s_fn_eGetLastStatus(), VM_eCompile_NotFound);
    EXPECT_FALSE(m_oLog.m_fn_bContains("Compiling ok !"));
}

TEST_F(HostTest, ADebugCompileUsesItsOwnFileAndThreeTimesTheStack)
{
    ScriptHarness::s_fn_vWriteFile("main.cn", "export func i32x version() { return 4; }\n");
    VM_CParser oParser;
    ASSERT_EQ(m_fn_iInit(oParser, 1, 1), 1);
    EXPECT_EQ(s_fn_iCall(oParser, "version"), 4);
    EXPECT_TRUE(std::filesystem::exists("game.cxe_debug"));
    EXPECT_FALSE(std::filesystem::exists("game.cxe"));
    // The stack size passed to Init is 4096, so a debug compile ends up with 3 * 4096 = 12288
    // slots.
    EXPECT_EQ(oParser.GetMemory()->GetStackSize(), 3u * 4096u);
}

TEST_F(HostTest, ACompileErrorIsReportedInTheCompilersFormat)
{
    ScriptHarness::s_fn_vWriteFile("main.cn", "export func i32x f()\n{\n    return 1.0;\n}\n");
    VM_CParser oParser;
    m_fn_iInit(oParser, 1);
    ASSERT_EQ(VM_CScriptCompiler::s_fn_eGetLastStatus(), VM_eCompile_Error);
    const VM_SCompileError& roError = VM_CScriptCompiler::s_fn_roGetLastError();
    EXPECT_EQ(roError.m_strFile, "main.cn");
    EXPECT_EQ(roError.m_iLine, 3);
    EXPECT_EQ(roError.m_fn_strFormat(), "main.cn(3): error [15]: Please, pay attention to the return types...\n");
    EXPECT_TRUE(m_oLog.m_fn_bContains(roError.m_fn_strFormat()));
    EXPECT_FALSE(m_oLog.m_fn_bContains("Compiling ok !"));
}

TEST_F(HostTest, AnExportListForcesAnOptimisedCompile)
{
    ScriptHarness::s_fn_vWriteFile("main.cn", "export func i32x version() { return 5; }\n");
    {
        VM_CParser oParser;
        ASSERT_EQ(m_fn_iInit(oParser, 1), 1);
    }
    ScriptHarness::s_fn_vWriteFile("main.cn", "export func i32x version() { return 6; }\n");
    const std::vector<std::string> astrExports = {"version"};
    VM_CParser oParser;
    // The force flag is 0 and a valid game.cxe exists, the conditions under which the load test
    // keeps the old program; getting 6 and not 5 proves that the export list brought about the
    // compile.
    ASSERT_EQ(oParser.Init({}, "main.cn", "game.cxe", 0x4000, 0x100, 4096, 0, 0, 0, 0, 1, &astrExports), 1);
    EXPECT_EQ(s_fn_iCall(oParser, "version"), 6);
    EXPECT_TRUE(m_oLog.m_fn_bContains("- Living symbols count: 1 / 1"));
}

TEST_F(HostTest, InitWithOneFolderFindsTheProjectThereAndCompressesTheCompiledFile)
{
    std::filesystem::create_directories("scripts");
    ScriptHarness::s_fn_vWriteFile("scripts/main.cn", "export func i32x version() { return 7; }\n");
    VM_CParser oParser;
    ASSERT_EQ(oParser.InitWithDirectory("scripts", "main.cn", "game.cxe", 0x4000, 0x100, 4096, 0, 0, 0), 1);
    EXPECT_EQ(s_fn_iCall(oParser, "version"), 7);
    const std::string strCompiled = fnReadHostFile("game.cxe");
    // Guards the prefix check below, which needs four bytes to compare.
    ASSERT_GE(strCompiled.size(), 4u);
    EXPECT_EQ(strCompiled.substr(0, 4), std::string(4, '\xFF'));
}

} // namespace
