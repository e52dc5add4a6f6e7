// The results export: whole files against golden files written from the template by hand, the
// time texts, the file names of repeated exports and names that must not steer the path.
#include "manager/results/results/ClassificationExport.h"

#include "services/ResourceManager.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string fnReadFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

std::string fnGolden(const std::string& _strName)
{
    const char* szRoot = std::getenv("VZV_SOURCE_DIR");
    return fnReadFile(std::string(szRoot != nullptr ? szRoot : ".") + "/tests/manager/results/golden/" + _strName);
}

class ClassificationExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_poDatabase = fnLoadFixture("result_services/results");
        fs::create_directories("Export");
    }

    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
};

} // namespace

TEST(ResultTimeText, SplitsRoundsAndCarries)
{
    const struct
    {
        float m_fSeconds;
        bool m_bGap;
        const char* m_szText;
    } aCases[] = {
        {14399.6f, false, "4h00'00"}, {59.6f, true, "+ 1'00"},   {1.0f, true, "+ 1"},
        {0.4f, false, "0"},           {3725.0f, false, "1h02'05"}, {61.2f, true, "+ 1'01"},
        {3599.5f, true, "+ 1h00'00"}, {4000000.0f, false, "999h06'40"},
    };
    for (const auto& roCase : aCases)
        EXPECT_EQ(GM2_fnFormatResultTime(roCase.m_fSeconds, roCase.m_bGap), roCase.m_szText) << roCase.m_fSeconds;
}

TEST_F(ClassificationExportTest, AStageOfATourMatchesItsGoldenFile)
{
    // Rank-250 riders leave the time sheets, withdrawn riders the points; "s.t." within 0.99 s
    // of the row before; the player "Halvern" reads "Player"; names escaped in UTF-8.
    EXPECT_EQ(GM2_fnBuildResultsDocument(m_poDatabase.get(), 11), fnGolden("Tour_Prologue.xls"));
}

TEST_F(ClassificationExportTest, AOneDayRaceGivesEqualStageAndGeneralSheets)
{
    EXPECT_EQ(GM2_fnBuildResultsDocument(m_poDatabase.get(), 21), fnGolden("OneDay_Finale.xls"));
}

TEST_F(ClassificationExportTest, RepeatedExportsAreCountedInTheirSubfolder)
{
    std::string strPath;
    ASSERT_TRUE(GM2_fnExportStageResults(m_poDatabase.get(), 11, "Export/", &strPath));
    EXPECT_EQ(strPath, "Export/Tour _ Prologue.xls");
    ASSERT_TRUE(GM2_fnExportStageResults(m_poDatabase.get(), 11, "Export/", &strPath));
    EXPECT_EQ(strPath, "Export/Exported results/Tour _ Prologue (1).xls");
    ASSERT_TRUE(GM2_fnExportStageResults(m_poDatabase.get(), 11, "Export/", &strPath));
    EXPECT_EQ(strPath, "Export/Exported results/Tour _ Prologue (2).xls");
    EXPECT_EQ(fnReadFile(strPath), fnGolden("Tour_Prologue.xls"));
}

TEST_F(ClassificationExportTest, NamesNeverLeaveTheExportFolder)
{
    std::string strPath;
    ASSERT_TRUE(GM2_fnExportStageResults(m_poDatabase.get(), 21, "Export/", &strPath));
    // "Boucles/Été": the slash becomes '_', the accents UTF-8 as in the file.
    EXPECT_EQ(strPath, "Export/Boucles_Été _ Finale.xls");
    EXPECT_TRUE(fs::exists(strPath));

    DBS_CAccessor(m_poDatabase.get(), STA_stage_gene_sz_name).szSet(EROW_Key, 21, "../..\x01/x");
    ASSERT_TRUE(GM2_fnExportStageResults(m_poDatabase.get(), 21, "Export/", &strPath));
    EXPECT_EQ(strPath, "Export/Boucles_Été _ .._..__x.xls");
    EXPECT_TRUE(fs::exists(strPath));
}

TEST_F(ClassificationExportTest, AFolderThatCannotBeWrittenIsReportedAndWritesNothing)
{
    LogCapture oLog;
    EXPECT_FALSE(GM2_fnExportStageResults(m_poDatabase.get(), 11, "NoSuchFolder/", nullptr));
    EXPECT_TRUE(oLog.m_fn_bContains("results export NoSuchFolder/Tour _ Prologue.xls could not be created: "
                                    "ENOENT: No such file or directory"))
        << oLog.m_fn_strText();
    EXPECT_FALSE(fs::exists("NoSuchFolder"));
}

// Names longer than a file name may be are shortened to what the file system takes, between
// two characters, the counted copies too.
TEST_F(ClassificationExportTest, LongNamesAreShortenedToWhatTheFileSystemTakes)
{
    const int iRace = DBS_CAccessor(m_poDatabase.get(), STA_stage_fkIDrace).iGet(EROW_Key, 11);
    DBS_CAccessor(m_poDatabase.get(), STA_race_gene_sz_name).szSet(EROW_Key, iRace, std::string(300, '\xe9').c_str());
    DBS_CAccessor(m_poDatabase.get(), STA_stage_gene_sz_name).szSet(EROW_Key, 11, std::string(300, 'a').c_str());
    for (int i = 0; i < 2; ++i)
    {
        std::string strPath;
        ASSERT_TRUE(GM2_fnExportStageResults(m_poDatabase.get(), 11, "Export/", &strPath)) << i;
        const std::string strName = fs::path(strPath).filename().string();
        EXPECT_LE(strName.size(), 255u) << strName;
        // Whole characters: "é" is two bytes, and the race's part keeps an even count.
        const std::size_t uiRace = strName.find(" _ ");
        ASSERT_NE(uiRace, std::string::npos) << strName;
        EXPECT_EQ(uiRace % 2, 0u) << strName;
        EXPECT_EQ(strName.substr(0, 2), "\xc3\xa9");
        EXPECT_EQ(fnReadFile(strPath).empty(), false) << strPath;
    }
}

// A disk that fills up: the export fails, says the disk is full, and leaves no part of a file.
TEST_F(ClassificationExportTest, AnExportOntoAFullDiskLeavesNothingAndSaysWhy)
{
    SFullDisk oDisk("disk", 64);
    if (!oDisk.m_fn_bReady())
        GTEST_SKIP() << "no file system of the test's own can be mounted here";
    ASSERT_TRUE(oDisk.m_fn_bFill());
    LogCapture oLog;
    EXPECT_FALSE(GM2_fnExportStageResults(m_poDatabase.get(), 11, oDisk.m_fn_strFolder() + "/", nullptr));
    EXPECT_TRUE(oLog.m_fn_bContains("the disk is full (ENOSPC: No space left on device)")) << oLog.m_fn_strText();
    EXPECT_FALSE(fs::exists(oDisk.m_fn_strFolder() + "/Tour _ Prologue.xls"));
}

TEST_F(ClassificationExportTest, TheGameExportGoesToTheUsersExportFolder)
{
    CDatabaseAnswer oDatabase(m_poDatabase);
    RessourceManager::m_fn_vCreate("Vazuvav", false, "install/");
    const std::string strFolder = RessourceManager::m_fn_poGetSingleton()->m_fn_strGetFolderPath(9);
    EXPECT_TRUE(GM2_fnExportLastResults(11));
    RessourceManager::m_fn_vDestroy();
    EXPECT_EQ(fnReadFile(strFolder + "Tour _ Prologue.xls"), fnGolden("Tour_Prologue.xls"));
}
