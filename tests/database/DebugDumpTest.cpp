// The debug dumps: HTML pages and separated texts, written only in debug mode or when forced.
#include "DatabaseTestSupport.h"
#include "support/LogCapture.h"

#include "core/basic/Options.h"
#include "core/file/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened yields an empty text, so a missing dump shows up as a failed
// comparison. Binary mode keeps the line ends as they were written.
std::string fnReadText(const std::string& _strName)
{
    std::ifstream oFile(_strName, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

class DebugDumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dumps go under the program root: the test's scratch folder.
        File_fnGetRootDir();
        fnBuildDatabase(m_oDatabase, {{"DYN_team", 1, {{"IDteam", EDATATYPE_Int}, {"gene_sz_name", EDATATYPE_String}, {"gene_f_money", EDATATYPE_Double}, {"gene_lf_marks", EDATATYPE_ListFloat}, {"gene_li_ids", EDATATYPE_ListInt}}},
                                      {"STA_empty", 2, {{"IDempty", EDATATYPE_Int}, {"gene_b_flag", EDATATYPE_Bool}}}});
        DBS_CTableData* poTeams = m_oDatabase.GetTableData(0);
        // The two rows receive keys 1 and 2, which the text dump prints in its first column.
        for (int i = 0; i < 2; ++i)
            poTeams->AddRow(EROW_Index);
        poTeams->GetColumn(1)->szSet(0, "Vazu 100%");
        poTeams->GetColumn(2)->dSet(0, 2.5);
        // Twenty elements go beyond the limit of 16 that the tests pass to the dumps, so only 0 to
        // 7.5 are printed and "..." stands for the rest.
        poTeams->GetColumn(3)->SetListSize(0, 20);
        for (int i = 0; i < 20; ++i)
            poTeams->GetColumn(3)->fListSet(0, i, i * 0.5f);
        // Only the second row gets integers and only the first gets floats, so each list column
        // also shows how an empty list is printed.
        poTeams->GetColumn(4)->SetListSize(1, 3);
        for (int i = 0; i < 3; ++i)
            poTeams->GetColumn(4)->iListSet(1, i, 7 - i);
    }
    // The option is global: left on, it would let unforced dumps through in the tests that follow.
    void TearDown() override { Basic_fnSetOption(Basic_eOption_Debug, 0); }

    DBS_CDatabaseData m_oDatabase{nullptr};
};

TEST_F(DebugDumpTest, TheTextDumpWritesOneSeparatedFilePerTable)
{
    // Debug mode is off here, so the fourth argument forces the dump. A null folder name falls
    // back to DebugHtmlPrint.
    m_oDatabase.DebugTXTPrint(nullptr, "\t", 16, true, false);
    EXPECT_EQ(fnReadText("DebugHtmlPrint/DYN_team.txt"),
              "_IDteam\t_gene_sz_name\t_gene_f_money\t_gene_lf_marks\t_gene_li_ids\n"
              "1\tVazu 100%\t2.500000\t(0,0.5,1,1.5,2,2.5,3,3.5,4,4.5,5,5.5,6,6.5,7,7.5,...)\t()\n"
              "2\t\t0.000000\t()\t(7,6,5)\n");
    EXPECT_EQ(fnReadText("DebugHtmlPrint/STA_empty.txt"), "_IDempty\t_gene_b_flag\n");
}

TEST_F(DebugDumpTest, OutsideDebugModeOnlyAForcedDumpIsWritten)
{
    m_oDatabase.DebugHtmlPrint(nullptr, 16);
    m_oDatabase.DebugTXTPrint("Text", ";", 16, false, false);
    EXPECT_FALSE(std::filesystem::exists("DebugHtmlPrint"));
    EXPECT_FALSE(std::filesystem::exists("Text"));
    // Same call as above except for the forcing argument, so that argument alone makes the
    // difference.
    m_oDatabase.DebugTXTPrint("Text", ";", 16, true, false);
    EXPECT_TRUE(std::filesystem::exists("Text/DYN_team.txt"));
    EXPECT_TRUE(std::filesystem::exists("Text/STA_empty.txt"));
}

TEST_F(DebugDumpTest, TheHtmlDumpWritesAFramesetAndAPagePerTable)
{
    // This call to the HTML dump passes no forcing argument, so debug mode has to be on before it.
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    LogCapture oLog;
    m_oDatabase.DebugHtmlPrint(nullptr, 16);
    for (const char* szFile : {"index.html", "main.html", "menu.html", "DYN_team.html", "STA_empty.html"})
        EXPECT_TRUE(std::filesystem::exists(std::string("DebugHtmlPrint/") + szFile)) << szFile;
    const std::string strMenu = fnReadText("DebugHtmlPrint/menu.html");
    EXPECT_NE(strMenu.find("<A HREF='DYN_team.html' TARGET='main'>DYN_team</A><BR>\n"), std::string::npos);
    const std::string strPage = fnReadText("DebugHtmlPrint/DYN_team.html");
    EXPECT_NE(strPage.find("<TD ALIGN='CENTER'>Vazu 100%</TD>\n"), std::string::npos);
    EXPECT_NE(strPage.find("<TD ALIGN='CENTER'>2.500000</TD>\n"), std::string::npos);
    EXPECT_NE(strPage.find("<TD ALIGN='CENTER'>(0,0.5,1,1.5,2,2.5,3,3.5,4,4.5,5,5.5,6,6.5,7,7.5,...)</TD>\n"), std::string::npos);
    // On the page a short list has no parentheses, while the cut one above has them; the text dump
    // puts them around both.
    EXPECT_NE(strPage.find("<TD ALIGN='CENTER'>7,6,5</TD>\n"), std::string::npos);
    EXPECT_TRUE(oLog.m_fn_bContains("Nb tables : 2"));
    // The logged number is the table's position counted from 0, not the 2 given when it was built.
    EXPECT_TRUE(oLog.m_fn_bContains("Table : 001 STA_empty"));
}

TEST_F(DebugDumpTest, TableNamesNeverLeadOutOfTheDumpFolder)
{
    // The slash becomes an underscore, so "../escaped" stays one file name inside Dump. Unchanged,
    // it would have landed beside that folder, where the first check looks.
    m_oDatabase.GetTableData(1)->SetName("../escaped");
    m_oDatabase.DebugTXTPrint("Dump", nullptr, 16, true, false);
    EXPECT_FALSE(std::filesystem::exists("escaped.txt"));
    EXPECT_TRUE(std::filesystem::exists("Dump/.._escaped.txt"));
}

TEST_F(DebugDumpTest, AnOverlongFolderNameIsReported)
{
    LogCapture oLog;
    m_oDatabase.DebugTXTPrint(std::string(1024, 'd').c_str(), nullptr, 16, true, false);
    EXPECT_TRUE(oLog.m_fn_bContains("Bad directory name."));
}

} // namespace
