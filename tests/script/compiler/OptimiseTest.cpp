// The optimise mode: what the exports reach lives, the rest is left out of the program and
// listed in the run log.
#include "ScriptHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

// The names listed between a heading of the run log and its count line.
std::set<std::string> fnListed(const std::string& _strLog, const std::string& _strHeading, const std::string& _strEnd)
{
    std::set<std::string> oNames;
    const std::size_t uiStart = _strLog.find(_strHeading);
    // The search for the end starts at the heading, so an earlier count line cannot be taken for
    // it. When the heading is absent uiStart is npos, this find gives npos as well, and the caller
    // gets an empty set, the same as for a list without names.
    const std::size_t uiEnd = _strLog.find(_strEnd, uiStart);
    if (uiStart == std::string::npos || uiEnd == std::string::npos)
        return oNames;
    // The heading passed in includes its newline, so the cut text starts at the first name:
    // "heading\nleaf\nroot\n- end" leaves "leaf\nroot\n".
    std::istringstream oLines(_strLog.substr(uiStart + _strHeading.size(), uiEnd - uiStart - _strHeading.size()));
    for (std::string strLine; std::getline(oLines, strLine);)
        if (!strLine.empty())
            oNames.insert(strLine);
    return oNames;
}

// Compiles with a list of exports and sorts the run log into two sets that a test can compare
// whole. The log capture is declared before the harness, so it exists before the parser is made
// and is destroyed after it.
class OptimiseTest : public ::testing::Test
{
protected:
    // The list of exports must not be empty: the harness turns the optimise mode on only when it
    // holds a name. A failed ASSERT leaves this method but not the test that called it, which then
    // goes on with both sets still empty.
    void m_fn_vCompile(const std::string& _strSource, std::vector<std::string> _astrExports)
    {
        ScriptOptions oOptions;
        oOptions.m_astrExports = std::move(_astrExports);
        ASSERT_EQ(m_oHarness.m_fn_eCompile(_strSource, oOptions), VM_eCompile_Ok) << ScriptHarness::s_fn_strError();
        const std::string strLog = m_oLog.m_fn_strText();
        // fnListed takes the first heading it meets, so a log that held two optimised compilations
        // would give the lists of the earlier one.
        m_oDead = fnListed(strLog, "- Logging dead symbols\n", "- Dead symbols count");
        m_oLiving = fnListed(strLog, "- Logging living symbols\n", "- Living symbols count");
    }

    LogCapture m_oLog;
    ScriptHarness m_oHarness;
    std::set<std::string> m_oDead;
    std::set<std::string> m_oLiving;
};

TEST_F(OptimiseTest, WhatOnlyDeadCodeCallsIsDead)
{
    // The export keyword alone keeps nothing alive; the list given to the compiler does. From root
    // only leaf is reached. unlisted calls dead and dead calls onlyFromDead, so that whole chain
    // falls although each of its callees has a caller: 2 living and 3 dead of 5.
    m_fn_vCompile("func i32x leaf() { return 1; }\n"
                  "func i32x onlyFromDead() { return 2; }\n"
                  "func i32x dead() { return onlyFromDead(); }\n"
                  "export func i32x root() { return leaf() + 40; }\n"
                  "export func i32x unlisted() { return dead(); }\n",
                  {"root"});
    EXPECT_EQ(m_oLiving, (std::set<std::string>{"leaf", "root"}));
    EXPECT_EQ(m_oDead, (std::set<std::string>{"onlyFromDead", "dead", "unlisted"}));
    EXPECT_TRUE(m_oLog.m_fn_bContains("- Dead symbols count: 3 / 5"));
    EXPECT_EQ(m_oHarness.m_fn_iCall("root"), 41);
    // A dead export is no entry for the host: its code was left out.
    m_oHarness.m_fn_oCall("unlisted");
    EXPECT_TRUE(m_oLog.m_fn_bContains("function 'unlisted' is not an exported function"));
}

TEST_F(OptimiseTest, AFunctionBoundToALivingInterfaceLives)
{
    // Nothing calls onHello or onBye. They live because mount names Used and Used names them, so
    // life passes from function to interface to bound function. Interfaces stand in the same two
    // lists as functions.
    m_fn_vCompile("func void onHello() { }\n"
                  "func void onBye() { }\n"
                  "func void onIgnored() { }\n"
                  "interface Used { onHello Hello; onBye Bye; }\n"
                  "interface Unused { onIgnored Hello; }\n"
                  "export func i32x mount() { var i32x i; i = Used; return i; }\n",
                  {"mount"});
    EXPECT_EQ(m_oLiving, (std::set<std::string>{"onHello", "onBye", "Used", "mount"}));
    EXPECT_EQ(m_oDead, (std::set<std::string>{"onIgnored", "Unused"}));
    EXPECT_EQ(m_oHarness.m_fn_iCall("mount"), 1);
}

TEST_F(OptimiseTest, DeadCodeIsLeftOutOfTheProgram)
{
    const std::string strSource = "func i32x big() { var i32x a; a = 1; a = a + 1; a = a * 3; a = a - 2; return a; }\n"
                                  "export func i32x root() { return 7; }\n";
    // This compilation uses the default options, without exports, and so gives the size with big
    // still in the program.
    ASSERT_EQ(m_oHarness.m_fn_eCompile(strSource), VM_eCompile_Ok);
    // The size has to be taken before the next compilation, because the harness then replaces its
    // parser and m_fn_roMemory refers to the new program.
    const std::uint32_t uiFullSize = m_oHarness.m_fn_roMemory().GetCodeSize();
    m_fn_vCompile(strSource, {"root"});
    EXPECT_LT(m_oHarness.m_fn_roMemory().GetCodeSize(), uiFullSize);
    EXPECT_EQ(m_oHarness.m_fn_iCall("root"), 7);
}

TEST_F(OptimiseTest, FunctionsNamedByGlobalsLiveAndStillRun)
{
    // No code calls answer by name: root calls through current, and only the initial value of that
    // global leads to answer. Its body also comes after the variable that names it, so the
    // reference must hold for a function declared ahead.
    m_fn_vCompile("typedef func i32x Getter();\n"
                  "func i32x answer();\n"
                  "var Getter current = answer;\n"
                  "export func i32x root() { return current(); }\n"
                  "func i32x answer() { return 42; }\n",
                  {"root"});
    // Only answer is looked up, so the test does not depend on whether the typedef or the global
    // is listed too.
    EXPECT_TRUE(m_oLiving.contains("answer"));
    EXPECT_EQ(m_oHarness.m_fn_iCall("root"), 42);
}

TEST_F(OptimiseTest, AnUnknownExportIsReportedAndSkipped)
{
    // The unknown name comes first, so finding root alive shows that the exports after it are
    // still handled. The helper also demands that the compilation ends as Ok.
    m_fn_vCompile("export func i32x root() { return 1; }\n", {"missing", "root"});
    EXPECT_TRUE(m_oLog.m_fn_bContains("missing"));
    EXPECT_EQ(m_oLiving, (std::set<std::string>{"root"}));
}

} // namespace
