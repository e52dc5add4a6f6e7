// The profiles world of the race tests: a seed always gives the same sources, the field has the
// asked shape, every rider's characteristics lie within his type's starting ranges (a leader at
// the level asked, his domestiques at the low end), the reference rows the race reads are the
// reference's and every team's equipment can be read, and settings that cannot be met are
// refused without writing anything.
#include "WorldProfiles.h"
#include "WorldGenerator.h"
#include "WorldTables.h"

#include "DatabaseText.h"

#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Generates small race worlds from a Vzw_SProfiles into folders of the working directory and
// checks them as raw bytes, as a database read back from the text files, and through the
// command-line tools. The fixture loads the reference database before the test body, and the
// generator and the range checks then use that same copy. A test generates a folder first and then
// reads it, so a failed generation ends the test there. The last two tests need no reference in
// memory: they exercise the parser of type lists and the tool's own options.
class WorldProfilesTest : public ::testing::Test
{
protected:
    WorldProfilesTest()
    {
        // getenv gives null when the variable is unset, and a std::string must not be built from
        // null, so the current directory stands in as the source root.
        const char* szRoot = std::getenv("VZV_SOURCE_DIR");
        std::string strError;
        // An ASSERT cannot be used in a constructor because it returns from the function. A failed
        // load is therefore recorded here, and the test body still runs.
        EXPECT_TRUE(Vzw_fnLoadReference(std::string(szRoot != nullptr ? szRoot : ".") + "/data/db/content", m_oReference, &strError))
            << strError;
    }
    // Callers that only need the outcome leave out the error string; the message then goes to a
    // local and is dropped.
    bool m_fn_bGenerate(const Vzw_SProfiles& _roProfiles, const std::string& _strFolder, std::string* _pstrError = nullptr)
    {
        std::string strError;
        return Vzw_fnGenerateProfiles(_roProfiles, m_oReference, _strFolder, _pstrError ? _pstrError : &strError);
    }
    // Keys the bytes of each file by its bare name, so two folders compare equal whatever their
    // own names. The map also sorts the names, which matters because a directory iterator has no
    // fixed order.
    static std::map<std::string, std::string> s_fn_mapFiles(const std::string& _strFolder)
    {
        std::map<std::string, std::string> mapFiles;
        for (const auto& roEntry : fs::directory_iterator(_strFolder))
        {
            // Binary mode keeps line ends untouched, so a comparison of two maps is one of exact
            // bytes.
            std::ifstream oFile(roEntry.path(), std::ios::binary);
            mapFiles[roEntry.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
        }
        return mapFiles;
    }

    DBS_CDatabaseData m_oReference{nullptr};
};

} // namespace

TEST_F(WorldProfilesTest, OneSeedGivesTheSameSourcesTwice)
{
    // The profile keeps its defaults until the seed becomes 2 below, so the last check relies on
    // the default seed being another number.
    Vzw_SProfiles oProfiles;
    ASSERT_TRUE(m_fn_bGenerate(oProfiles, "First"));
    ASSERT_TRUE(m_fn_bGenerate(oProfiles, "Second"));
    const auto mapFirst = s_fn_mapFiles("First");
    // Comparing whole maps covers the set of file names as well as their contents: a file written
    // in one run but not in the other fails too.
    EXPECT_EQ(mapFirst, s_fn_mapFiles("Second"));
    EXPECT_EQ(mapFirst.count("DYN_cyclist.txt"), 1u);
    EXPECT_EQ(mapFirst.count("STA_type_sprint_vab5.txt"), 1u);
    oProfiles.m_uiSeed = 2;
    ASSERT_TRUE(m_fn_bGenerate(oProfiles, "Third"));
    EXPECT_NE(s_fn_mapFiles("Third").at("DYN_cyclist.txt"), mapFirst.at("DYN_cyclist.txt"));
}

TEST_F(WorldProfilesTest, EveryRiderLiesWithinHisTypesRanges)
{
    Vzw_SProfiles oProfiles;
    // 7 teams of 6 riders give the 42 cyclist rows expected below.
    oProfiles.m_iNumTeams = 7;
    oProfiles.m_iRidersPerTeam = 6;
    oProfiles.m_vecTypes = {1, 4, 7};
    // 1 is the top of the level's range, where leaders and domestiques lie furthest apart and the
    // two bands below can be checked.
    oProfiles.m_fLevel = 1.0f;
    ASSERT_TRUE(m_fn_bGenerate(oProfiles, "World"));
    DBS_CDatabaseData oWorld(nullptr);
    std::string strError;
    ASSERT_TRUE(Vzdb_fnReadFolder("World", oWorld, &strError)) << strError;
    DBS_CAccessor oKeys(&oWorld, DYN_cyclist_IDcyclist);
    ASSERT_EQ(oKeys.GetNumRows(), 42);
    std::map<int, int> mapTeamSizes;
    for (int i = 0; i < oKeys.GetNumRows(); ++i)
    {
        // EROW_Index addresses a row by its position and EROW_Key by its identifier. The position
        // serves only to fetch the rider's key; his other columns are then read by that key.
        const int iKey = oKeys.iGet(EROW_Index, i);
        const int iType = DBS_CAccessor(&oWorld, DYN_cyclist_fkIDtype_cyclist).iGet(EROW_Key, iKey);
        EXPECT_TRUE(iType == 1 || iType == 4 || iType == 7) << iKey;
        ++mapTeamSizes[DBS_CAccessor(&oWorld, DYN_cyclist_fkIDteam).iGet(EROW_Key, iKey)];
        EXPECT_EQ(DBS_CAccessor(&oWorld, DYN_cyclist_fkIDphoto).iGet(EROW_Key, iKey), 74) << iKey;
        // The last two digits of the key give the rider's place in his team: 301 % 100 is 1, a
        // leader, while 302 is not.
        const bool bLeader = iKey % 100 == 1;
        for (const Vzw_SCaracDraw& roDraw : Vzw_aoCaracDraws)
        {
            // An entry of the draw table names three columns. The two bounds are read from the
            // reference by the rider's type, the value from the generated world by the rider's
            // key.
            const float fMin = DBS_CAccessor(&m_oReference, roDraw.m_iMin).fGet(EROW_Key, iType);
            const float fMax = DBS_CAccessor(&m_oReference, roDraw.m_iMax).fGet(EROW_Key, iType);
            // With a range of 50 to 70, a leader needs at least 70 - 1 - 0.5 = 68.5 and a
            // domestique at most 50 + 5 + 0.5 = 55.5.
            const float fValue = DBS_CAccessor(&oWorld, roDraw.m_iColumn).fGet(EROW_Key, iKey);
            EXPECT_GE(fValue, fMin) << iKey;
            EXPECT_LE(fValue, fMax) << iKey;
            // At level 1 a leader rides the top of his ranges, a domestique their lowest quarter.
            if (bLeader)
                EXPECT_GE(fValue, fMax - 0.05f * (fMax - fMin) - 0.5f) << iKey;
            else
                EXPECT_LE(fValue, fMin + 0.25f * (fMax - fMin) + 0.5f) << iKey;
        }
    }
    EXPECT_EQ(mapTeamSizes.size(), 7u);
    for (const auto& [iTeam, iSize] : mapTeamSizes)
        EXPECT_EQ(iSize, 6) << iTeam;
}

TEST_F(WorldProfilesTest, TheWorldHoldsTheReferenceRowsTheRaceReadsAndEveryTeamItsEquipment)
{
    Vzw_SProfiles oProfiles;
    ASSERT_TRUE(m_fn_bGenerate(oProfiles, "World"));
    // The equipment with its bonuses and the tables its items point into, the handicap rows and
    // the temperature classes, as the reference holds them.
    std::string strError;
    // The reference is written out by the library rather than compared with its source files, so
    // the text layout of those sources plays no part in the comparison.
    ASSERT_TRUE(Vzdb_fnWriteFolder(m_oReference, "Reference", &strError)) << strError;
    const auto mapWorld = s_fn_mapFiles("World");
    const auto mapReference = s_fn_mapFiles("Reference");
    for (const char* szTable : {"STA_equipment", "STA_equipment_delta_charac", "STA_equipment_marques", "STA_type_equipment",
                                "STA_licence", "STA_handicap", "STA_temperature_class"})
    {
        const std::string strFile = std::string(szTable) + ".txt";
        // This has to be an ASSERT, since at() below throws when the file is absent.
        ASSERT_EQ(mapWorld.count(strFile), 1u) << szTable;
        EXPECT_EQ(mapWorld.at(strFile), mapReference.at(strFile)) << szTable;
    }
    // Every key the world's rows name is a row it holds: the teams' selections, their items and
    // the items' bonus rows, the handicaps' next rows.
    const char* szRoot = std::getenv("VZV_SOURCE_DIR");
    const std::string strSchema = std::string(szRoot != nullptr ? szRoot : ".") + "/data/db/schema";
    // The build tool's exit status carries the verdict, and its output is discarded. The quotes
    // keep a path with spaces in one argument.
    EXPECT_EQ(std::system((std::string("\"") + VZDB_PATH + "\" build World World.cdb --schema \"" + strSchema + "\" > /dev/null 2>&1")
                              .c_str()),
              0);

    // Every team, national ones included, has selections for the road and the time trials, and
    // every rider's choices index his team's lists.
    DBS_CDatabaseData oWorld(nullptr);
    ASSERT_TRUE(Vzdb_fnReadFolder("World", oWorld, &strError)) << strError;
    DBS_CAccessor oTeams(&oWorld, DYN_team_IDteam);
    // The count belongs to the default profile; a change in its number of teams has to be matched
    // here.
    ASSERT_EQ(oTeams.GetNumRows(), 24);
    DBS_CAccessor oRoad(&oWorld, DYN_team_gene_li_equipment_road);
    DBS_CAccessor oClock(&oWorld, DYN_team_gene_li_equipment_tt);
    // One set serves all teams and both lists, so a selection used twice is caught even when one
    // team rides it on the road and another in a time trial.
    std::set<int> setSets;
    for (int i = 0; i < oTeams.GetNumRows(); ++i)
    {
        const int iTeam = oTeams.iGet(EROW_Index, i);
        for (DBS_CAccessor* poList : {&oRoad, &oClock})
        {
            // The length is asserted before the loop indexes the list by the same constant.
            ASSERT_EQ(poList->GetListSize(EROW_Key, iTeam), Vzw_iNumEquipmentSelections) << iTeam;
            for (int k = 0; k < Vzw_iNumEquipmentSelections; ++k)
                EXPECT_TRUE(setSets.insert(poList->iListGet(EROW_Key, iTeam, k)).second) << iTeam << " shares a selection";
        }
    }
    DBS_CAccessor oRiders(&oWorld, DYN_cyclist_IDcyclist);
    // Road and time trial choices are pooled. As they lie between 0 and the list size less one,
    // having as many distinct values as selections means that none was left out.
    std::set<int> setChoices;
    for (int i = 0; i < oRiders.GetNumRows(); ++i)
    {
        const int iRider = oRiders.iGet(EROW_Index, i);
        const int iTeam = DBS_CAccessor(&oWorld, DYN_cyclist_fkIDteam).iGet(EROW_Key, iRider);
        // Pairs the column of a rider's choice with the team list it indexes, so that a road
        // choice is checked against the road list and not the other.
        for (const auto& [iChoiceColumn, poList] : {std::pair{DYN_cyclist_gene_i_equipment_road, &oRoad},
                                                    std::pair{DYN_cyclist_gene_i_equipment_tt, &oClock}})
        {
            const int iChoice = DBS_CAccessor(&oWorld, iChoiceColumn).iGet(EROW_Key, iRider);
            EXPECT_GE(iChoice, 0) << iRider;
            EXPECT_LT(iChoice, poList->GetListSize(EROW_Key, iTeam)) << iRider;
            setChoices.insert(iChoice);
        }
    }
    // The riders ride every selection.
    EXPECT_EQ(setChoices.size(), static_cast<std::size_t>(Vzw_iNumEquipmentSelections));
}

TEST_F(WorldProfilesTest, SettingsThatCannotBeMetAreRefusedWithoutWriting)
{
    // One set of settings, copied over the default profile before generating.
    struct SCase
    {
        int m_iTeams;
        int m_iRiders;
        std::vector<int> m_vecTypes;
        float m_fLevel;
    };
    // A row departs from valid settings in one value only, so a refusal can be put down to it: 0
    // and 26 teams, 0 and 11 riders, no type, type 8, and levels above 1 and below 0.
    const SCase aoCases[] = {
        {0, 8, {1}, 0.5f}, {26, 8, {1}, 0.5f}, {20, 0, {1}, 0.5f}, {20, 11, {1}, 0.5f},
        {20, 8, {}, 0.5f}, {20, 8, {8}, 0.5f}, {20, 8, {1}, 1.5f}, {20, 8, {1}, -0.1f},
    };
    for (const SCase& roCase : aoCases)
    {
        Vzw_SProfiles oProfiles;
        oProfiles.m_iNumTeams = roCase.m_iTeams;
        oProfiles.m_iRidersPerTeam = roCase.m_iRiders;
        oProfiles.m_vecTypes = roCase.m_vecTypes;
        oProfiles.m_fLevel = roCase.m_fLevel;
        std::string strError;
        EXPECT_FALSE(m_fn_bGenerate(oProfiles, "Refused", &strError)) << roCase.m_iTeams << " " << roCase.m_iRiders;
        EXPECT_FALSE(strError.empty());
        // The cases share one folder name, so a folder left by one of them fails the later ones as
        // well.
        EXPECT_FALSE(fs::exists("Refused"));
    }
}

TEST(WorldProfilesTypes, AListOfTypesIsReadOrRefused)
{
    std::vector<int> vecTypes;
    EXPECT_TRUE(Vzw_fnParseTypes("1,4,7", &vecTypes));
    EXPECT_EQ(vecTypes, (std::vector<int>{1, 4, 7}));
    // Covers an empty list, a comma at either end, a doubled comma, a wrong separator and a
    // letter. What the vector holds after a refusal is not checked.
    for (const char* szBad : {"", "1,", ",1", "1;2", "a", "1,,2"})
        EXPECT_FALSE(Vzw_fnParseTypes(szBad, &vecTypes)) << szBad;
}

TEST(WorldProfilesCommandLine, TheProfilesModeWritesTheWorldAndRefusesTheGameWorldsSettings)
{
    const std::string strTool = VZWORLD_PATH;
    const char* szRoot = std::getenv("VZV_SOURCE_DIR");
    const std::string strContent = std::string(szRoot != nullptr ? szRoot : ".") + "/data/db/content";
    EXPECT_EQ(std::system((strTool + " generate --profiles --seed 3 --teams 4 --riders 5 --types 2,3 --level 0.5 --content " +
                           strContent + " Cli > /dev/null 2>&1")
                              .c_str()),
              0);
    // The database file in the folder shows that the run wrote a world there, beyond exiting with
    // 0.
    EXPECT_TRUE(fs::exists("Cli/_database.txt"));
    // A size cannot be combined with the profiles mode; the tool must exit with an error instead
    // of ignoring the option.
    EXPECT_NE(std::system((strTool + " generate --profiles --seed 3 --size small Other > /dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system((strTool + " generate --profiles --seed 3 --types 1,x Other > /dev/null 2>&1").c_str()), 0);
    // Checked once after both refused runs, which name the same folder.
    EXPECT_FALSE(fs::exists("Other"));
}
