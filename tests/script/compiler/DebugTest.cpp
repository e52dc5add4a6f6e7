// Debug compiles as the script debugger sees them: call paths in trace lines, nested trace
// directives, step lines, checkpoint dumps and the script location natives stamp their lines
// with.
#include "ScriptHarness.h"
#include "support/LogCapture.h"

#include "script/vm/DebugCall.h"

#include <gtest/gtest.h>

namespace {

// Runs small scripts with and without debug code and checks what they leave in the captured log.
// The fixture's run step compiles a source, links the native if the script declares an extern,
// calls the function and then fetches the log for the test to search. What the native learns about
// its caller goes into two globals, which the last test reads after each run. Line numbers in the
// checks count from the first line of the source string, so adding a line to a script moves them.
int g_iNativeLine = -1;
std::string g_strNativeFile;

bool fnWhere(void*, VM_CMemory* pMemory, unsigned, Net_CArgument*, Net_CArgument*)
{
    g_iNativeLine = VM_fnGetCurrentScriptLine(pMemory);
    const char* szFile = VM_fnGetCurrentScriptFile(pMemory);
    // A null file name becomes an empty string, since a std::string must not be assigned from a
    // null pointer.
    g_strNativeFile = szFile != nullptr ? szFile : "";
    return true;
}

class DebugTest : public ::testing::Test
{
protected:
    void m_fn_vRun(const std::string& _strSource, bool _bDebugCompile, const char* _szFunction = "f")
    {
        ScriptOptions oOptions;
        oOptions.m_bDebugCompile = _bDebugCompile;
        // A failed assertion here leaves only this function; the calling test goes on to its own
        // checks with the log text it had before.
        ASSERT_EQ(m_oHarness.m_fn_eCompile(_strSource, oOptions), VM_eCompile_Ok) << ScriptHarness::s_fn_strError();
        // Linked again on every run, after the compile that declares the extern.
        if (m_oHarness.m_fn_roMemory().GetNumExternalFunctions() > 0)
            m_oHarness.m_fn_roParser().LinkExternalFunction(nullptr, "Where", fnWhere);
        m_oHarness.m_fn_oCall(_szFunction);
        m_strLog = m_oLog.m_fn_strText();
    }

    // Declared before the harness, so it is destroyed after it.
    LogCapture m_oLog;
    ScriptHarness m_oHarness;
    std::string m_strLog;
};

TEST_F(DebugTest, TraceLinesShowTheCallPath)
{
    m_fn_vRun("func void g() { }\n"
              "export func void f()\n"
              "{\n"
              "#trace_on\n"
              "    g();\n"
              "#trace_off\n"
              "    g();\n"
              "}\n",
              true);
    EXPECT_NE(m_strLog.find("\t -> /f/g"), std::string::npos);
    // The first and the last match are the same only if there is one. Both would also agree if
    // there were none, which the check for the entry line above rules out.
    EXPECT_NE(m_strLog.find("\t <- /f/g"), std::string::npos);
    // Once off, the second call leaves no line.
    EXPECT_EQ(m_strLog.find("\t -> /f/g"), m_strLog.rfind("\t -> /f/g"));
}

TEST_F(DebugTest, TraceDirectivesNest)
{
    m_fn_vRun("func void g() { }\n"
              "export func void f()\n"
              "{\n"
              "#trace_on\n"
              "#trace_on\n"
              "#trace_off\n"
              "    g();\n"
              "}\n",
              true);
    // Two directives on and one off leave a depth of one, so the call is still traced; a plain
    // switch would be off by now.
    EXPECT_NE(m_strLog.find("\t -> /f/g"), std::string::npos);
}

TEST_F(DebugTest, DirectivesEmitNothingWithoutADebugCompile)
{
    m_fn_vRun("func void g() { }\n"
              "export func void f()\n"
              "{\n"
              "#trace_on\n"
              "#checkpoint\n"
              "    g();\n"
              "}\n",
              false);
    EXPECT_EQ(m_strLog.find("/f/g"), std::string::npos);
    EXPECT_EQ(m_strLog.find("checkpoint"), std::string::npos);
}

TEST_F(DebugTest, StepModeWritesALinePerStatement)
{
    m_fn_vRun("export func void f()\n"
              "{\n"
              "#step_on\n"
              "    var i32x a;\n"
              "    a = 1;\n"
              "}\n",
              true);
    EXPECT_NE(m_strLog.find("main.cn(5):\t *step*"), std::string::npos);
    EXPECT_NE(m_strLog.find("main.cn(6):\t *step*"), std::string::npos);
}

TEST_F(DebugTest, ACheckpointDumpsTheCallsInnermostFirst)
{
    m_fn_vRun("func void g(szx text)\n"
              "{\n"
              "    var i32x count;\n"
              "    count = 3;\n"
              "#checkpoint\n"
              "    count = 4;\n"
              "}\n"
              "export func void f() { g(\"hello\"); }\n",
              true);
    // The searches for both calls start at the checkpoint, so earlier log text cannot match.
    const std::size_t uiCheckpoint = m_strLog.find("checkpoint");
    const std::size_t uiInner = m_strLog.find(":g <level:1>", uiCheckpoint);
    const std::size_t uiOuter = m_strLog.find(":f <level:0>", uiCheckpoint);
    ASSERT_NE(uiCheckpoint, std::string::npos);
    ASSERT_NE(uiInner, std::string::npos);
    ASSERT_NE(uiOuter, std::string::npos);
    EXPECT_LT(uiInner, uiOuter);
    EXPECT_NE(m_strLog.find("text:hello", uiInner), std::string::npos);
    // The dump is taken between the two assignments, so it shows 3 and not 4.
    EXPECT_NE(m_strLog.find("count:3", uiInner), std::string::npos);
}

TEST_F(DebugTest, NativesSeeTheCallingScriptsLineOnlyInADebugCompile)
{
    const std::string strSource = "extern func void Where();\n"
                                  "export func void f()\n"
                                  "{\n"
                                  "    var i32x a;\n"
                                  "    a = 1;\n"
                                  "    Where();\n"
                                  "}\n";
    m_fn_vRun(strSource, false);
    // The global starts at -1, so a 0 also proves that the native was called.
    EXPECT_EQ(g_iNativeLine, 0);
    EXPECT_EQ(g_strNativeFile, "");
    m_fn_vRun(strSource, true);
    // The call of Where stands on the sixth line of the source.
    EXPECT_EQ(g_iNativeLine, 6);
    EXPECT_NE(g_strNativeFile.find("main.cn"), std::string::npos);
}

} // namespace
