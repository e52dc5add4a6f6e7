// The text form of databases that vzdb builds from and dumps to.
#include "DatabaseTestSupport.h"

#include "DatabaseText.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>

namespace {

// A folder as vzdb writes it, with a value of every kind that needs care.
const CFolder g_oCanonical = {
    {"_database.txt", "largest_table_id\t80\n"
                      "12\tDYN_cyclist\n"
                      "55\tSTA_équipe\t9\n"
                      "3\tSYS_empty\n"},
    {"DYN_cyclist.txt",
     "0:int\t1:string\t2:float\t3:double\t4:bool\t5:int8\t6:int16\t7:list_float\t8:list_int\n"
     "_IDcyclist\t_gene_sz_name\t_gene_f_weight\t_gene_f_money\t_gene_b_pro\t_gene_i_age\t_gene_i_rank\t_gene_lf_marks\t_gene_li_ids\n"
     "1\tJean Dupré\t0.1\t0.1\t1\t-128\t32767\t(0.5,-0,1e+30)\t(1,-2147483648,2147483647)\n"
     "7\tTab\\there\\\\and\\nnew line €\\x81\t-0\t1e-300\t0\t127\t-32768\t()\t()\n"
     "3\t\t3.4028235e+38\t-1.7976931348623157e+308\t0\t0\t0\t(inf,-inf)\t(0)\n"},
    {"STA_équipe.txt", "0:int\t4:string\t2:bool\n"
                       "_IDteam\t_gene_sz_name\t_gene_b_pro\n"
                       "2\tVazu\t1\n"},
    {"SYS_empty.txt", "0:int\n_IDempty\n"},
};

// Tests the text form of a database in both directions: single texts, whole folders, and the
// command line tool that builds and dumps. Texts are held in memory as Windows-1252 bytes and in
// files as UTF-8 with backslash escapes, so a round trip must restore the exact bytes on either
// side. Refusal tests change one thing in a good folder or database and check the message, and
// then that no tables, output folder or leftover file remain. The canonical folder is written just
// as a dump would write it, which is why it can be compared directly with dumped output.
TEST(DatabaseText, TextsAreEscapedIntoUtf8AndBack)
{
    // Byte 0x80 is the euro sign in Windows-1252 and becomes UTF-8. Byte 0x81 has no character
    // there, and 0x01 and 0x7F are control characters, so they become hexadecimal escapes with
    // upper-case digits.
    const std::pair<const char*, const char*> aoCases[] = {
        {"plain", "plain"},
        {"tab\there", "tab\\there"},
        {"back\\slash", "back\\\\slash"},
        {"line\nend\r", "line\\nend\\r"},
        {"caf\xe9 \x80", "café €"},
        {"\x81\x01\x7f", "\\x81\\x01\\x7F"},
        {"", ""},
    };
    for (const auto& [szText, szCell] : aoCases)
    {
        SCOPED_TRACE(szCell);
        EXPECT_EQ(Vzdb_fnEscapeText(szText), szCell);
        std::string strText;
        std::string strError;
        ASSERT_TRUE(Vzdb_fnUnescapeText(szCell, &strText, &strError)) << strError;
        EXPECT_EQ(strText, szText);
    }
}

TEST(DatabaseText, CellsThatHoldNoWindows1252TextAreRefused)
{
    // In order: an unknown escape, a lone backslash at the end, one hex digit instead of two, a
    // zero byte, which would end a C string early, a digit that is not hexadecimal, bytes that are
    // not UTF-8, and two valid characters that Windows-1252 does not have.
    for (const char* szCell : {"a\\q", "end\\", "\\x4", "\\x00", "\\xG1", "\xff\xfe", "\xe6\x97\xa5", "\xef\xbf\xbd"})
    {
        std::string strText;
        std::string strError;
        EXPECT_FALSE(Vzdb_fnUnescapeText(szCell, &strText, &strError)) << szCell;
        EXPECT_FALSE(strError.empty());
    }
}

// The message is searched for as a part of the error, so a case may give just the telling piece of
// it.
struct SBadFolderCase
{
    const char* m_szWhat;
    const char* m_szFile;
    const char* m_szText;
    const char* m_szError;
};

TEST(DatabaseText, TextsAreStoredInWindows1252AndWrittenBackInUtf8)
{
    // The two names begin with characters that take two bytes in UTF-8 and one in Windows-1252: C3
    // 8E becomes CE, and C5 BD becomes 8E. The second shows that the 0x80 to 0x9F range is
    // converted as Windows-1252 and not as Latin-1.
    const CFolder oFolder = {
        {"_database.txt", "96\tSTA_country\n"},
        {"STA_country.txt", "0:int\t1:string\n_IDcountry\t_gene_sz_name\n1\t\xC3\x8Ele-de-France\n2\t\xC5\xBD\n"},
    };
    fnWriteFolder("In", oFolder);
    DBS_CDatabaseData oDatabase(nullptr);
    std::string strError;
    ASSERT_TRUE(Vzdb_fnReadFolder("In", oDatabase, &strError)) << strError;
    EXPECT_STREQ(oDatabase.GetTableData(0)->GetColumn(1)->szGet(0), "\xCEle-de-France");
    EXPECT_STREQ(oDatabase.GetTableData(0)->GetColumn(1)->szGet(1), "\x8E");
    ASSERT_TRUE(Vzdb_fnWriteFolder(oDatabase, "Out", &strError)) << strError;
    // Also shows that no largest_table_id line is written when the largest id belongs to a table.
    EXPECT_EQ(fnReadFolder("Out"), oFolder);
}

TEST(DatabaseText, ACharacterOutsideWindows1252IsRefusedWithFileLineAndColumn)
{
    // Columns count characters, not bytes. In the second case the digit and the tab are 1 and 2,
    // the two accented letters 3 and 4, and the refused character is 5, although it starts at byte
    // 7. An escape counts as it is written: the backslash and the t in the first case are two
    // characters, which puts the refused one at 7.
    const SBadFolderCase aoCases[] = {
        {"in a cell", "DYN_cyclist.txt", "0:int\t1:string\n_IDc\t_gene_sz_name\n1\tok\n2\tab\\t\xCE\xA9\n",
         "DYN_cyclist.txt:4:7: column gene_sz_name: '\xCE\xA9' (U+03A9) is not a Windows-1252 character"},
        {"after accents", "DYN_cyclist.txt", "0:int\t1:string\n_IDc\t_s\n1\t\xC3\xA9\xC3\xA9\xE6\x97\xA5\n",
         "DYN_cyclist.txt:3:5: column s: '\xE6\x97\xA5' (U+65E5) is not a Windows-1252 character"},
        {"not UTF-8", "DYN_cyclist.txt", "0:int\t1:string\n_IDc\t_s\n1\tx\xE9y\n", "DYN_cyclist.txt:3:4: column s: byte 0xE9 is not UTF-8"},
        {"in a column name", "DYN_cyclist.txt", "0:int\t1:string\n_IDc\t_gene_\xCE\xA9\n", "DYN_cyclist.txt:2:12: column 2: '\xCE\xA9'"},
        {"in a table name", "_database.txt", "12\tDYN_\xCE\xA9\n", "_database.txt:1:8: table name: '\xCE\xA9' (U+03A9)"},
    };
    for (const SBadFolderCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        std::filesystem::remove_all("Bad");
        // A folder that is valid by itself; the case then replaces one of its two files.
        CFolder oFolder = {{"_database.txt", "12\tDYN_cyclist\n"}, {"DYN_cyclist.txt", "0:int\n_IDc\n1\n"}};
        oFolder[roCase.m_szFile] = roCase.m_szText;
        fnWriteFolder("Bad", oFolder);
        DBS_CDatabaseData oDatabase(nullptr);
        std::string strError;
        EXPECT_FALSE(Vzdb_fnReadFolder("Bad", oDatabase, &strError));
        EXPECT_NE(strError.find(roCase.m_szError), std::string::npos) << strError;
        // Nothing of the tables read before the fault may stay in the database.
        EXPECT_EQ(oDatabase.GetNumTables(), 0);
    }
}

TEST(DatabaseText, AFolderBuildsADatabaseThatDumpsToTheSameFolder)
{
    fnWriteFolder("In", g_oCanonical);
    DBS_CDatabaseData oDatabase(nullptr);
    std::string strError;
    ASSERT_TRUE(Vzdb_fnReadFolder("In", oDatabase, &strError)) << strError;
    // Going through a database file checks that saving and loading keep what the text describes,
    // not just the reader and the writer of the text.
    ASSERT_TRUE(oDatabase.Save("Built.cdb", true));
    DBS_CDatabaseData oRead(nullptr);
    ASSERT_TRUE(oRead.Load("Built.cdb"));
    ASSERT_TRUE(Vzdb_fnWriteFolder(oRead, "Out", &strError)) << strError;
    // Equality holds because the canonical numbers are in the shortest form that reads back the
    // same: 0.1 is written alike for float and double, though the stored values differ.
    EXPECT_EQ(fnReadFolder("Out"), g_oCanonical);

    // Comes from the largest_table_id line; the largest id in use is 55.
    EXPECT_EQ(oRead.GetNumOriginalTables(), 80);
    DBS_CTableData* poCyclists = oRead.GetTableData(0);
    EXPECT_EQ(oRead.GetTable(12 * 256), poCyclists);
    // Rows keep the order of the file, here keys 1, 7, 3, so key 7 is at index 1.
    EXPECT_EQ(poCyclists->GetIndexFromKey(7), 1);
    EXPECT_STREQ(poCyclists->GetColumn(1)->szGet(0), "Jean Dupr\xe9");
    EXPECT_EQ(poCyclists->GetColumn(3)->dGet(0), 0.1);
    // The columns of this table have the ids 0, 4, 2 in that order, so id 4 is at position 1.
    EXPECT_EQ(oRead.GetTableData(1)->GetColumnIndexFromId(4), 1);
    // The 9 after the table's name in _database.txt sets the id range; the ids in use would need
    // just 5.
    EXPECT_EQ(oRead.GetTableData(1)->GetNumOriginalColumns(), 9);
}

TEST(DatabaseText, ADatabaseGoesThroughTextUnchanged)
{
    DBS_CDatabaseData oDatabase(nullptr);
    fnBuildDatabase(oDatabase, {fnAllTypesTable("DYN_all", 4)});
    DBS_CTableData* poTable = oDatabase.GetTableData(0);
    // Seeds run from 1 to 274 in steps of 7, so empty and filled texts and lists of different
    // lengths all occur.
    for (int i = 0; i < 40; ++i)
        fnFillAllTypesRow(*poTable, poTable->AddRow(EROW_Index), i * 7 + 1);
    // A third has no exact float, so the digits written must be enough to read back the identical
    // value.
    poTable->GetColumn(2)->fSet(3, 1.0f / 3.0f);
    // Mixes the three characters with short escapes, a control byte, a byte Windows-1252 leaves
    // unassigned, and 0xFF, which is a letter there.
    poTable->GetColumn(3)->szSet(4, "\t\\\n\x01\x9d\xff");
    std::string strError;
    ASSERT_TRUE(Vzdb_fnWriteFolder(oDatabase, "Text", &strError)) << strError;
    DBS_CDatabaseData oBuilt(nullptr);
    ASSERT_TRUE(Vzdb_fnReadFolder("Text", oBuilt, &strError)) << strError;
    EXPECT_EQ(fnDescribe(oBuilt), fnDescribe(oDatabase));
}


TEST(DatabaseText, AFolderThatIsNotAValidTextFormIsRefusedWithItsPlace)
{
    const SBadFolderCase aoCases[] = {
        {"missing cell", "DYN_cyclist.txt", "0:int\t1:int8\n_IDc\t_gene_i\n1\n", "DYN_cyclist.txt:3:2: 1 cells for 2 columns"},
        {"int8 out of range", "DYN_cyclist.txt", "0:int\t1:int8\n_IDc\t_gene_i\n1\t128\n", "DYN_cyclist.txt:3:3: column gene_i: '128' is not a int8"},
        {"bool of 2", "DYN_cyclist.txt", "0:int\t1:bool\n_IDc\t_gene_b\n1\t2\n", "'2' is not a bool"},
        {"float with a comma", "DYN_cyclist.txt", "0:int\t1:float\n_IDc\t_gene_f\n1\t0,5\n", "'0,5' is not a float"},
        {"key twice", "DYN_cyclist.txt", "0:int\n_IDc\n4\n\n4\n", "DYN_cyclist.txt:5:1: key 4 is not positive"},
        {"key zero", "DYN_cyclist.txt", "0:int\n_IDc\n0\n", "key 0 is not positive"},
        {"unknown type", "DYN_cyclist.txt", "0:int\t1:text\n_IDc\t_x\n", "DYN_cyclist.txt:1:7: column 2: expected <id>:<type>"},
        {"column id twice", "DYN_cyclist.txt", "0:int\t0:int\n_IDc\t_x\n", "column id 0 is out of range or given twice"},
        {"keys that are not int", "DYN_cyclist.txt", "0:int16\n_IDc\n", "its type must be int"},
        {"name without underscore", "DYN_cyclist.txt", "0:int\nIDc\n", "DYN_cyclist.txt:2:1: column 1: expected _<name>"},
        {"bad escape", "DYN_cyclist.txt", "0:int\t1:string\n_IDc\t_s\n1\ta\\b\n", "unknown escape '\\b'"},
        {"list without parentheses", "DYN_cyclist.txt", "0:int\t1:list_int\n_IDc\t_l\n1\t1,2\n", "a list is written"},
        {"list element", "DYN_cyclist.txt", "0:int\t1:list_int\n_IDc\t_l\n1\t(1,x)\n", "DYN_cyclist.txt:3:6: column l: element 'x' is not a int"},
        {"a cell too many", "DYN_cyclist.txt", "0:int\t1:int\n_IDc\t_i\n1\t2\t3\n", "DYN_cyclist.txt:3:5: 3 cells for 2 columns"},
        {"table without file", "_database.txt", "12\tDYN_cyclist\n13\tDYN_gone\n", "DYN_gone.txt:0: cannot be read"},
        {"table id twice", "_database.txt", "12\tDYN_cyclist\n12\tDYN_other\n", "_database.txt:2: table id 12"},
        {"table name with a folder", "_database.txt", "12\t../DYN_cyclist\n", "cannot name a file"},
        {"largest id below a table's", "_database.txt", "largest_table_id\t5\n12\tDYN_cyclist\n", "table id above largest_table_id"},
    };
    for (const SBadFolderCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        std::filesystem::remove_all("Bad");
        CFolder oFolder = {{"_database.txt", "12\tDYN_cyclist\n"}, {"DYN_cyclist.txt", "0:int\n_IDc\n1\n"}};
        // For a case about _database.txt this replaces the list of tables, and DYN_cyclist.txt
        // stays valid.
        oFolder[roCase.m_szFile] = roCase.m_szText;
        fnWriteFolder("Bad", oFolder);
        DBS_CDatabaseData oDatabase(nullptr);
        std::string strError;
        EXPECT_FALSE(Vzdb_fnReadFolder("Bad", oDatabase, &strError));
        EXPECT_NE(strError.find(roCase.m_szError), std::string::npos) << strError;
        EXPECT_EQ(oDatabase.GetNumTables(), 0);
    }
}

TEST(DatabaseText, ATableThatCannotBeAFileIsNotDumped)
{
    DBS_CDatabaseData oDatabase(nullptr);
    // A slash in a table's name would lead into another folder. The good table comes first, to
    // show that it is not written either.
    fnBuildDatabase(oDatabase, {{"DYN_ok", 1, {{"IDok", EDATATYPE_Int}}}, {"DYN/bad", 2, {{"IDbad", EDATATYPE_Int}}}});
    std::string strError;
    EXPECT_FALSE(Vzdb_fnWriteFolder(oDatabase, "Refused", &strError));
    EXPECT_NE(strError.find("DYN/bad"), std::string::npos);
    // The refusal must leave no folder, not even one holding the first table.
    EXPECT_FALSE(std::filesystem::exists("Refused"));
}

TEST(DatabaseText, TheToolBuildsAndDumpsBackTheSameFiles)
{
    fnWriteFolder("Source", g_oCanonical);
    const std::string strTool = std::string("\"") + VZDB_PATH + "\"";
    ASSERT_EQ(std::system((strTool + " build Source Tool.cdb").c_str()), 0);
    ASSERT_EQ(std::system((strTool + " dump Tool.cdb Dumped").c_str()), 0);
    // Covers the whole way through the tool: text to database file to text, with identical bytes.
    EXPECT_EQ(fnReadFolder("Dumped"), g_oCanonical);
    // Wrong use must show in the exit status: an input that does not exist, and a command without
    // its arguments.
    EXPECT_NE(std::system((strTool + " dump Missing.cdb Nowhere 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((strTool + " build 2>/dev/null").c_str()), 0);
}

TEST(DatabaseText, ARefusedBuildLeavesThePriorDatabaseByteForByte)
{
    namespace fs = std::filesystem;
    const std::string strTool = std::string("\"") + VZDB_PATH + "\"";
    fnWriteFolder("Source", g_oCanonical);
    // The output gets a folder to itself, so that counting its files later reveals leftovers.
    fs::create_directories("Out");
    // An absolute path, put in single quotes for the shell because the current folder's name may
    // hold spaces.
    const std::string strOutput = (fs::current_path() / "Out/Tool.cdb").string();
    ASSERT_EQ(std::system((strTool + " build Source '" + strOutput + "'").c_str()), 0);
    // The reference for the cases below: a refused build must leave exactly these bytes.
    const std::vector<std::uint8_t> oPrior = fnReadFileBytes(strOutput);

    struct SCase
    {
        const char* m_szWhat;
        const char* m_szFile;
        // The file's text; null makes it a folder.
        const char* m_szText;
        const char* m_szMessage;
    };
    // Must outlive aoCases, which keeps a pointer into it. 5000 letters exceed the limit of 4096
    // given in the message.
    const std::string strLongName = "0:int\t1:int\n_IDempty\t_" + std::string(5000, 'n') + "\n";
    // The first case fails on a cell, the next three on columns that a database file cannot hold,
    // and the last two on a folder standing where a file is expected. Faulty columns are reported
    // where they start: "0:int" and a tab take six characters, so the second type is at 7.
    const SCase aoCases[] = {
        {"a cell that is no number", "SYS_empty.txt", "0:int\n_IDempty\nfour\n", "SYS_empty.txt:3:1: column IDempty: 'four' is not a int"},
        {"an untyped column given values", "SYS_empty.txt", "0:int\t1:untyped\n_IDempty\t_x\n4\t7\n", "SYS_empty.txt:1:7: column 2: a database file cannot be written with a column of type untyped"},
        {"a reserved column", "SYS_empty.txt", "0:int\t1:reserved8\n_IDempty\t_x\n4\t\n", "type reserved8"},
        {"a column name over the limit", "SYS_empty.txt", strLongName.c_str(), "SYS_empty.txt:2:10: column 2: name too long (at most 4096 characters)"},
        {"a table file that is a folder", "SYS_empty.txt", nullptr, "SYS_empty.txt:0: cannot be read: not a regular file"},
        {"a table list that is a folder", "_database.txt", nullptr, "_database.txt:0: cannot be read: not a regular file"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        fs::remove_all("Changed");
        CFolder oFolder = g_oCanonical;
        // A null text takes the file out of the map, so that a folder of that name can be created
        // once the others are written.
        if (roCase.m_szText != nullptr)
            oFolder[roCase.m_szFile] = roCase.m_szText;
        else
            oFolder.erase(roCase.m_szFile);
        fnWriteFolder("Changed", oFolder);
        if (roCase.m_szText == nullptr)
            fs::create_directories(std::string("Changed/") + roCase.m_szFile);
        const std::string strChanged = (fs::current_path() / "Changed").string();
        const int iStatus = std::system((strTool + " build '" + strChanged + "' '" + strOutput + "' 2>Errors.txt").c_str());
        // Status 1 after a normal exit is required; a crash would also be nonzero but does not
        // count as a refusal.
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 1) << iStatus;
        const std::vector<std::uint8_t> oErrors = fnReadFileBytes("Errors.txt");
        EXPECT_NE(std::string(oErrors.begin(), oErrors.end()).find(roCase.m_szMessage), std::string::npos)
            << std::string(oErrors.begin(), oErrors.end());
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
        // files.
        EXPECT_TRUE(fnReadFileBytes(strOutput) == oPrior) << "the prior database was replaced";
        EXPECT_EQ(fnReadFolder("Out").size(), 1u); // nothing left beside it
    }

    // A build that goes through replaces it, and clears what a build that was killed left
    // (the temporary file of a process that is gone).
    CFolder oOther = g_oCanonical;
    // Adds a row with key 4 to the empty table, so the new file has to differ from the prior one.
    oOther["SYS_empty.txt"] = "0:int\n_IDempty\n4\n";
    fs::remove_all("Changed");
    fnWriteFolder("Changed", oOther);
    // The temporary stream is closed at the end of this statement, so the leftover is complete on
    // disk before the tool starts. Its name is the output's name followed by a process number, a
    // counter and .tmp.
    std::ofstream(strOutput + ".2147483646.1.tmp") << "cut short";
    ASSERT_EQ(std::system((strTool + " build Changed '" + strOutput + "'").c_str()), 0);
    EXPECT_TRUE(fnReadFileBytes(strOutput) != oPrior);
    // One file means that both the old leftover and the temporary file of this build are gone.
    EXPECT_EQ(fnReadFolder("Out").size(), 1u);
}

TEST(DatabaseText, TheToolDumpsNothingThatItWouldRefuseToBuild)
{
    // The game loads a table of keys this large, but says so: a build would be refused.
    DBS_CDatabaseData oDatabase(nullptr);
    fnBuildDatabase(oDatabase, {{"DYN_large", 1, {{"IDlarge", EDATATYPE_Int}}}});
    {
        // Limited to this block: it takes the reports that adding such a large key makes.
        LogCapture oLog;
        oDatabase.GetTableData(0)->AddRow(EROW_Index, 300000);
    }
    // Saving accepts the table, so the refusal below comes from the dump and not from a file that
    // could not be made.
    ASSERT_TRUE(oDatabase.Save("Large.cdb", true));
    const std::string strTool = std::string("\"") + VZDB_PATH + "\"";
    const int iStatus = std::system((strTool + " dump Large.cdb Dumped 2>Errors.txt").c_str());
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 1) << iStatus;
    const std::vector<std::uint8_t> oErrors = fnReadFileBytes("Errors.txt");
    // The dump tries the way back before it is done, and a build that makes reports counts as a
    // failure even if its data would be the same.
    EXPECT_NE(std::string(oErrors.begin(), oErrors.end()).find("would not build back the same database: building it makes the reports above"),
              std::string::npos)
        << std::string(oErrors.begin(), oErrors.end());
    EXPECT_FALSE(std::filesystem::exists("Dumped"));
}

TEST(DatabaseText, ADatabaseTheTextCannotCarryIsNotDumped)
{
    // The change is a function because these states cannot come from a table description alone: it
    // is applied to a database that is already built and filled.
    struct SCase
    {
        const char* m_szWhat;
        std::function<void(DBS_CDatabaseData&)> m_fnDamage;
        const char* m_szReason;
    };
    // The first two are refused for the column's type. The third gives the column at position 2
    // the id 1, which position 1 already has; the dump finds this when it builds the text back.
    // "0:int", a tab, "1:int" and a tab are 12 characters, so the repeated id is at 13.
    const SCase aoCases[] = {
        {"a column of a reserved type", [](DBS_CDatabaseData& _roDatabase) { _roDatabase.GetTableData(0)->SetColumnDataType(2, static_cast<EDATATYPE>(8)); },
         "column gene_f_float of table DYN_all is of type reserved8"},
        {"an untyped column", [](DBS_CDatabaseData& _roDatabase) { _roDatabase.GetTableData(0)->SetColumnDataType(2, EDATATYPE_Unknown); },
         "is of type untyped"},
        {"two columns of one id", [](DBS_CDatabaseData& _roDatabase) { _roDatabase.GetTableData(0)->SetColumnId(2, 1); },
         "would not build back the same database: DYN_all.txt:1:13: column id 1 is out of range or given twice"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        DBS_CDatabaseData oDatabase(nullptr);
        fnBuildDatabase(oDatabase, {fnAllTypesTable("DYN_all", 4)});
        fnFillAllTypesRow(*oDatabase.GetTableData(0), oDatabase.GetTableData(0)->AddRow(EROW_Index), 1);
        LogCapture oLog;
        // Comes after the row is filled, since filling needs the columns with their proper types.
        roCase.m_fnDamage(oDatabase);
        std::string strError;
        EXPECT_FALSE(Vzdb_fnWriteFolder(oDatabase, "Refused", &strError));
        EXPECT_NE(strError.find(roCase.m_szReason), std::string::npos) << strError;
        // The third case is found by building back, and even then no folder may remain.
        EXPECT_FALSE(std::filesystem::exists("Refused"));
    }
}

} // namespace
