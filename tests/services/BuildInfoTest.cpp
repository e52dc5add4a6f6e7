/*
 * Checks the build record, one object shared by the whole process that is created from a build
 * file, read through a global accessor and freed again. The fixture frees it after each test,
 * because a creation keeps a record that already exists and the next test would see old values.
 * The last test covers the file check, which ignores the case of a name and does not count a
 * folder as a file.
 */
#include "services/BuildInfo.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class BuildInfoTest : public ::testing::Test
{
protected:
    void TearDown() override { CBuildInfo::m_fn_vFreeBuildInfo(); }
};

} // namespace

TEST_F(BuildInfoTest, TheBuildFileSetsWhatItCarriesAndTheRestKeepsTheDefaults)
{
    fs::create_directories("DomeLights");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // record is created.
    std::ofstream("DomeLights/DL_Average.nif") << "<Build><info RAD_All=\"1\" versioninfo=\"preview\"/>"
                                                  "<language english=\"1\"/></Build>";
    EXPECT_EQ(fn_poGetBuildInfo(), nullptr);
    CBuildInfo::m_fn_vCreateBuildInfo();
    const CBuildInfo* poInfo = fn_poGetBuildInfo();
    ASSERT_NE(poInfo, nullptr);
    EXPECT_TRUE(poInfo->m_bRadAll);
    EXPECT_TRUE(poInfo->m_bAso);
    EXPECT_TRUE(poInfo->m_bAdvertising);
    EXPECT_EQ(poInfo->m_strVersionInfo, "preview");

    // A second creation keeps the record as read.
    std::ofstream("DomeLights/DL_Average.nif") << "<Build><info RAD_All=\"0\"/></Build>";
    CBuildInfo::m_fn_vCreateBuildInfo();
    EXPECT_EQ(fn_poGetBuildInfo(), poInfo);
    EXPECT_TRUE(poInfo->m_bRadAll);
}

TEST_F(BuildInfoTest, AMissingOrMalformedBuildFileKeepsTheDefaults)
{
    struct SCase { const char* m_szContent; bool m_bReported; };
    const SCase aoCases[] = {
        {nullptr, false},                           // no file
        {"<Build><info aso=\"0\" RAD_All=", true},  // cut short
        {"", true},                                 // empty
    };
    for (const SCase& roCase : aoCases)
    {
        LogCapture oLog;
        if (roCase.m_szContent != nullptr)
            std::ofstream("build.xml") << roCase.m_szContent;
        else
            fs::remove("build.xml");
        CBuildInfo::m_fn_vCreateBuildInfo("build.xml");
        const CBuildInfo* poInfo = fn_poGetBuildInfo();
        ASSERT_NE(poInfo, nullptr);
        // In the file cut short, aso="0" stands before the cut, yet the default of true is
        // expected: nothing from a malformed file may be applied.
        EXPECT_TRUE(poInfo->m_bAso);
        EXPECT_FALSE(poInfo->m_bRadAll);
        EXPECT_EQ(poInfo->m_strVersionInfo, "goldmaster");
        EXPECT_EQ(oLog.m_fn_bContains("the build's defaults are kept"), roCase.m_bReported) << oLog.m_fn_strText();
        // Without this the next case would keep this record and its file would not be tested.
        CBuildInfo::m_fn_vFreeBuildInfo();
        EXPECT_EQ(fn_poGetBuildInfo(), nullptr);
    }
}

TEST_F(BuildInfoTest, AFileExistsWhenItCanBeReadAndItsNameMayBeCasedOtherwise)
{
    std::ofstream("Present.txt") << "x";
    fs::create_directories("folder");
    EXPECT_TRUE(fn_bFileExists("Present.txt"));
    EXPECT_TRUE(fn_bFileExists("present.TXT"));
    EXPECT_FALSE(fn_bFileExists("absent.txt"));
    EXPECT_FALSE(fn_bFileExists(""));
    EXPECT_FALSE(fn_bFileExists(nullptr));
    LogCapture oLog;
    EXPECT_FALSE(fn_bFileExists("folder"));
}
