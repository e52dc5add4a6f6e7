/*
 * Checks what a failed assertion or warning does in each mode: nothing, a log line or a message
 * box, and how the answer to a box affects later reports. The fixture puts its own handler in
 * place of the platform's message box, which counts the boxes, keeps the last text and returns a
 * scripted answer, so no test waits for a user. Modes and reporting sites are global state, so
 * each test starts with the sites cleared, sets the modes it needs, and leaves both on log.
 */
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "platform/MessageBox.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Runs each test with both kinds in a given mode and a scripted answer to every box.
class AssertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Sites left by an earlier test would use up the table, and the full-table test counts on
        // exactly 255 free places.
        Assert_fnResetSites();
        // The handler captures this fixture, so TearDown must put the old one back before the
        // object dies.
        m_fnOldHandler = Plat_fnSetMessageBoxHandler([this](const char*, const char* _szText, unsigned) {
            ++m_iBoxes;
            m_strLastBox = _szText;
            if (m_fnDuringBox)
                m_fnDuringBox();
            return m_iAnswer;
        });
    }
    void TearDown() override
    {
        Plat_fnSetMessageBoxHandler(m_fnOldHandler);
        Assert_aiMode[0] = Assert_aiMode[1] = Assert_eMode_Log;
    }

    static std::string fnLocationColumn(const char* _szFile, int _iLine)
    {
        std::string strLocation = Basic_fnFormat("%s(%04d):", _szFile, _iLine);
        if (strLocation.size() > 80)
            strLocation = strLocation.substr(strLocation.size() - 80);
        return std::string(80 - strLocation.size(), ' ') + strLocation + "  ";
    }

    LogCapture m_oLog;
    Plat_tdfnMessageBox m_fnOldHandler;
    int m_iAnswer = Plat_eAnswer_Ignore;
    int m_iBoxes = 0;
    std::string m_strLastBox;
    // Runs while a box counts as open, after its text is kept; empty unless a test sets it.
    std::function<void()> m_fnDuringBox;
};

} // namespace

TEST_F(AssertTest, ModeOffEvaluatesNothing)
{
    Assert_aiMode[Assert_eType_Assert] = Assert_eMode_Off;
    int iEvaluated = 0;
    VZ_ASSERT(++iEvaluated == 0, "never");
    EXPECT_EQ(iEvaluated, 0);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

TEST_F(AssertTest, LogModeWritesOneLineAtTheReportingSite)
{
    Assert_aiMode[Assert_eType_Assert] = Assert_eMode_Log;
    // Must stay directly above the assertion, whose line it computes.
    const int iLine = __LINE__ + 1;
    VZ_ASSERT(1 + 1 == 3, "arithmetic is broken\n\n");
    // The message's two trailing newlines are gone here: the condition follows on the same line,
    // and one newline ends it.
    const std::string strExpected =
        fnLocationColumn(__FILE__, iLine) + "ASSERT ! arithmetic is broken (1 + 1 == 3)\n";
    EXPECT_NE(m_oLog.m_fn_strText().find(strExpected), std::string::npos) << m_oLog.m_fn_strText();
    EXPECT_EQ(m_iBoxes, 0);
}

TEST_F(AssertTest, WarningsHaveTheirOwnModeAndForm)
{
    Assert_aiMode[Assert_eType_Assert] = Assert_eMode_Off;
    Assert_aiMode[Assert_eType_Warning] = Assert_eMode_Log;
    VZ_WARNING(false, "careful");
    VZ_ASSERT(false, "not logged");
    EXPECT_TRUE(m_oLog.m_fn_bContains("WARNING ! careful (false)\n"));
    EXPECT_FALSE(m_oLog.m_fn_bContains("not logged"));
}

TEST_F(AssertTest, CheckReportsAndGivesTheCondition)
{
    int iEvaluated = 0;
    EXPECT_TRUE(VZ_CHECK(++iEvaluated == 1, "fine"));
    // The text reads "value 2", so the message is built after the condition has raised the
    // counter.
    EXPECT_FALSE(VZ_CHECK(++iEvaluated == 1, Basic_fnFormat("value %d", iEvaluated)));
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! value 2 (++iEvaluated == 1)"));
    // With the report off the check still guards its fallback.
    Assert_aiMode[Assert_eType_Assert] = Assert_eMode_Off;
    EXPECT_FALSE(VZ_CHECK(++iEvaluated == 1, "silent"));
    EXPECT_EQ(iEvaluated, 3);
}

TEST_F(AssertTest, AbortSilencesOnlyThatSite)
{
    Assert_aiMode[Assert_eType_Assert] = Assert_eMode_MessageBox;
    m_iAnswer = Plat_eAnswer_Abort;
    for (int i = 0; i < 3; ++i)
        VZ_ASSERT(false, "silenced after the first");
    EXPECT_EQ(m_iBoxes, 1);
    const std::string strText = m_oLog.m_fn_strText();
    // Equal first and last positions mean the text is logged at most once, so a silenced site
    // stops logging too.
    EXPECT_EQ(strText.find("silenced after the first"), strText.rfind("silenced after the first"));

    VZ_ASSERT(false, "another line of the same file");
    EXPECT_EQ(m_iBoxes, 2);
    EXPECT_NE(m_strLastBox.find("another line of the same file"), std::string::npos);
    EXPECT_NE(m_strLastBox.find("Line number\t : "), std::string::npos);
}

TEST_F(AssertTest, RetryAsksTheCallerToBreak)
{
    Assert_aiMode[Assert_eType_Assert] = Assert_eMode_MessageBox;
    m_iAnswer = Plat_eAnswer_Retry;
    EXPECT_TRUE(Assert_fnReport(Assert_eType_Assert, 10, "file.cpp", "x", "retry me"));
    m_iAnswer = Plat_eAnswer_Ignore;
    EXPECT_FALSE(Assert_fnReport(Assert_eType_Assert, 10, "file.cpp", "x", "ignore me"));
    EXPECT_EQ(Assert_iBoxCount, 0);
}

TEST_F(AssertTest, AFullSiteTableOnlyLogs)
{
    Assert_aiMode[Assert_eType_Assert] = Assert_eMode_MessageBox;
    for (int iLine = 1; iLine <= 255; ++iLine)
        Assert_fnReport(Assert_eType_Assert, iLine, "sites.cpp", "c", "box");
    EXPECT_EQ(m_iBoxes, 255);
    // The 256th distinct site fills the table: logged, no box; so is everything after it.
    Assert_fnReport(Assert_eType_Assert, 256, "sites.cpp", "c", "site 256");
    // This site had its box earlier, yet a full table gives it only a log line.
    Assert_fnReport(Assert_eType_Assert, 1, "sites.cpp", "c", "site 1 again");
    Assert_fnReport(Assert_eType_Assert, 999, "sites.cpp", "c", "site 999");
    EXPECT_EQ(m_iBoxes, 255);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! site 256 (c)"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! site 1 again (c)"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! site 999 (c)"));
}

TEST_F(AssertTest, AReportWhileABoxIsOpenIsDropped)
{
    Assert_aiMode[Assert_eType_Assert] = Assert_eMode_MessageBox;
    bool bNested = true;
    // Starting from true, the flag turns false only if the nested call ran and returned false.
    m_fnDuringBox = [&] { bNested = Assert_fnReport(Assert_eType_Assert, 2, "nested.cpp", "c", "nested report"); };
    Assert_fnReport(Assert_eType_Assert, 1, "outer.cpp", "c", "outer report");
    EXPECT_FALSE(bNested);
    EXPECT_EQ(m_iBoxes, 1);
    EXPECT_FALSE(m_oLog.m_fn_bContains("nested report"));
}

TEST_F(AssertTest, LongAndMissingTextsAreSafe)
{
    Assert_aiMode[Assert_eType_Assert] = Assert_eMode_MessageBox;
    const std::string strLong(20000, 'x');
    const std::string strLongFile = std::string(400, 'd') + "/file.cpp";
    Assert_fnReport(Assert_eType_Assert, 1, strLongFile.c_str(), strLong.c_str(), strLong.c_str());
    Assert_fnReport(Assert_eType_Assert, 2, nullptr, nullptr, nullptr);
    EXPECT_EQ(m_iBoxes, 2);
    EXPECT_LT(m_strLastBox.size(), 2048u);
    // Null condition and message print as empty texts, hence the two spaces before the empty
    // brackets.
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT !  ()"));
}
