// The world generator: the full world of seed 1 has the shape a season needs and passes the
// checks the database pre-process makes; a seed always gives the same sources and database
// file; the small fixture world; the fixed rows; and configurations that cannot be met are
// refused without writing anything.
#include "WorldGenerator.h"

#include "DatabaseText.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "manager/base/GameManager_CommonValues.h"
#include "manager/base/LadderCyclist.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Generates worlds as folders of table files, loads them back and checks their rows against each
// other, against fixed ranges and against the game's own computations. fnConfig sets size, seed
// and year, fnGenerate writes the folder from a freshly loaded reference, and CWorldView reads it
// and answers the event that asks for the database, so the common managers work on that world.
// FullWorldTest does this before each of its tests, while the plain tests generate their own and
// partly go through the built tools. Folder names are relative, so the output lands in the current
// folder.
constexpr int g_iYear = 2007;
// Rider keys that must exist in the full world, each with a first-division team; FixedRowsAreThere
// goes through them.
constexpr int g_aiFixedRiders[] = {13, 75, 437, 443, 524, 1244, 1350, 1395, 1455, 1590};
// Each of these countries needs at least ten riders in the full world, not counting the young free
// riders.
constexpr int g_aiChampionshipCountries[] = {37, 35, 12, 13, 14, 19, 28, 32, 18, 31};

std::string fnSourcePath(const std::string& _strPath)
{
    // Without VZV_SOURCE_DIR the path is taken from the current folder, so the tests then find the
    // reference only when they are started at the root of the sources.
    const char* szRoot = std::getenv("VZV_SOURCE_DIR");
    return std::string(szRoot != nullptr ? szRoot : ".") + "/" + _strPath;
}

std::unique_ptr<DBS_CDatabaseData> fnLoadReference()
{
    // Each call loads a reference of its own, so a test may change its rows, as the refusal test
    // does with a country, without touching what the others get.
    auto poReference = std::make_unique<DBS_CDatabaseData>(nullptr);
    std::string strError;
    EXPECT_TRUE(Vzw_fnLoadReference(fnSourcePath("data/db/content"), *poReference, &strError)) << strError;
    return poReference;
}

// Generates a world into the folder; the reasons of a refusal go to the error.
bool fnGenerate(const Vzw_SConfig& _roConfig, const std::string& _strFolder, std::string* _pstrError)
{
    // A reference that fails to load is reported by fnLoadReference as a failure of the test, but
    // generation is still tried with it, so the first message is the one to look at.
    const std::unique_ptr<DBS_CDatabaseData> poReference = fnLoadReference();
    return Vzw_fnGenerate(_roConfig, *poReference, _strFolder, _pstrError);
}

Vzw_SConfig fnConfig(Vzw_ESize _eSize, std::uint32_t _uiSeed)
{
    // The defaults depend on the size, so they come first and the seed and year are written over
    // them.
    Vzw_SConfig oConfig = Vzw_fnDefaultConfig(_eSize);
    oConfig.m_uiSeed = _uiSeed;
    oConfig.m_iYear = g_iYear;
    return oConfig;
}

std::string fnReadFile(const fs::path& _oPath)
{
    // Binary mode keeps the bytes as they are. A missing file reads as an empty string, so two
    // missing files compare equal.
    std::ifstream oFile(_oPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

// The files of a folder by name, with their bytes.
std::map<std::string, std::string> fnReadFolderFiles(const std::string& _strFolder)
{
    // The map sorts by file name, so the order in which the folder is listed has no effect, and
    // two folders are equal exactly when names and bytes are.
    std::map<std::string, std::string> oFiles;
    for (const fs::directory_entry& roEntry : fs::directory_iterator(_strFolder))
        oFiles[roEntry.path().filename().string()] = fnReadFile(roEntry.path());
    return oFiles;
}

int fnRun(const std::string& _strCommand)
{
    // The error output is appended, so ToolErrors.txt holds the messages of all earlier commands
    // too. A test that searches it for one command's message has to remove the file first.
    const int iStatus = std::system((_strCommand + " 2>>ToolErrors.txt").c_str());
    // std::system gives a wait status, not the exit code, so the code has to be taken out of it.
    // -1 stands for a command that did not end by exiting.
    return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}

// A generated world loaded back from its sources, with the common services answering on it.
class CWorldView
{
public:
    // The slot keeps this object's address, so a view has to stay where it was built; the fixture
    // holds its view through a pointer. The slot is connected even when the folder could not be
    // read, so callers check m_bLoaded, or see the failed EXPECT, before they trust the rows.
    explicit CWorldView(const std::string& _strFolder)
    {
        std::string strError;
        m_bLoaded = Vzdb_fnReadFolder(_strFolder, *m_poDatabase, &strError);
        EXPECT_TRUE(m_bLoaded) << strError;
        m_oSlot.m_fn_vSetDelegate(this, &CWorldView::m_fn_poGetDatabase);
        Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oSlot);
    }
    DBS_CDatabaseData* m_fn_poGetDatabase() const { return m_poDatabase.get(); }

    std::vector<int> Keys(int _iKeyColumn)
    {
        // Walks the rows by index, so the keys come in table order and not sorted. The check of
        // the teams' equipment depends on this.
        DBS_CAccessor oKey(m_poDatabase.get(), _iKeyColumn);
        std::vector<int> aiKeys;
        for (int i = 0; i < oKey.GetNumRows(); ++i)
            aiKeys.push_back(oKey.iGet(EROW_Index, i));
        return aiKeys;
    }
    // These one-letter readers take a column and a row's key and make a new accessor for each
    // call, so a value written to the database by a manager in between is seen by the next call.
    int i(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    float f(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).fGet(EROW_Key, _iKey); }
    std::string s(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).szGet(EROW_Key, _iKey); }
    std::vector<int> l(int _iColumn, int _iKey)
    {
        // Copies the row's list in its stored order; an empty list gives an empty vector.
        DBS_CAccessor oList(m_poDatabase.get(), _iColumn);
        std::vector<int> aiValues;
        for (int k = 0; k < oList.GetListSize(EROW_Key, _iKey); ++k)
            aiValues.push_back(oList.iListGet(EROW_Key, _iKey, k));
        return aiValues;
    }
    bool Has(int _iKeyColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iKeyColumn).IsKey(_iKey); }
    bool IsRealTeam(int _iTeam)
    {
        // The two pseudo teams are ruled out by key before the national flag is looked up. What
        // remains are the teams that race in a division and hold contracts.
        return _iTeam != DYN_team_LOOSER_TEAM && _iTeam != DYN_team_YOUNG_FREE_RIDERS && i(DYN_team_gene_b_national, _iTeam) == 0;
    }
    std::map<int, std::vector<int>> RidersByTeam()
    {
        // A team without riders gets no entry here. Callers that index the map with such a team,
        // as the roster check does for national teams, get an empty list and so a size of 0.
        std::map<int, std::vector<int>> oRiders;
        for (int iRider : Keys(DYN_cyclist_IDcyclist))
            oRiders[i(DYN_cyclist_fkIDteam, iRider)].push_back(iRider);
        return oRiders;
    }

    bool m_bLoaded = false;
    // Members are destroyed in reverse order, so the slot declared after the database goes first
    // and never outlives what it hands out.
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
    Reg_CSlot<DBS_CDatabaseData*()> m_oSlot;
};

// The full world of seed 1, generated once per test.
class FullWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strError;
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so the tests may use
        // m_poWorld without a check.
        ASSERT_TRUE(fnGenerate(fnConfig(Vzw_eSize_Full, 1), "world", &strError)) << strError;
        // The log is a member and so exists before SetUp runs; it has heard the whole generation.
        // Counting here, before the world is loaded, keeps messages of the loading out of it.
        EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT !"), 0u) << m_oLog.m_fn_strText();
        m_poWorld = std::make_unique<CWorldView>("world");
        ASSERT_TRUE(m_poWorld->m_bLoaded);
    }

    LogCapture m_oLog;
    std::unique_ptr<CWorldView> m_poWorld;
};

// Takes a copy because it sorts. With an even count the upper of the two middle values is
// returned: 1, 2, 3, 4 gives 3.
float fnMedian(std::vector<float> _afValues)
{
    std::sort(_afValues.begin(), _afValues.end());
    return _afValues.empty() ? 0.0f : _afValues[_afValues.size() / 2];
}

// The budget class thresholds of the season's finances.
int fnExpectedBudgetClass(int _iDivision, float _fBudget)
{
    // The limits fall from left to right and the first one reached decides. A budget of 7000000 in
    // division 10 misses 12 and 9 million and reaches 6 million at k = 2, which gives class 4; in
    // another division it already reaches the first limit and gives class 2.
    const float afFirst[] = {12000000.0f, 9000000.0f, 6000000.0f, 4800000.0f};
    const float afOther[] = {5500000.0f, 4200000.0f, 3200000.0f, 2600000.0f};
    for (int k = 0; k < 4; ++k)
        if (_fBudget >= (_iDivision == 10 ? afFirst : afOther)[k])
            return 2 + k;
    return 6;
}

} // namespace

// Compares the worlds at three stages: the source files, the database built from them, and the
// files dumped back. Equal bytes at each stage mean that neither the generator nor the tool may
// let a time, an address or an unordered walk into its output.
TEST(WorldGenerator, OneSeedTwiceGivesTheSameSourcesAndDatabaseAndAnotherSeedDiffers)
{
    std::string strError;
    ASSERT_TRUE(fnGenerate(fnConfig(Vzw_eSize_Full, 1), "seed1", &strError)) << strError;
    ASSERT_TRUE(fnGenerate(fnConfig(Vzw_eSize_Full, 1), "seed1again", &strError)) << strError;
    ASSERT_TRUE(fnGenerate(fnConfig(Vzw_eSize_Full, 2), "seed2", &strError)) << strError;
    const auto oFirst = fnReadFolderFiles("seed1");
    // One file for each world table, and _database.txt, which lists the tables.
    EXPECT_EQ(oFirst.size(), Vzw_fnWorldTables().size() + 1);
    EXPECT_EQ(oFirst, fnReadFolderFiles("seed1again"));
    const auto oSecond = fnReadFolderFiles("seed2");
    EXPECT_NE(oFirst.at("DYN_cyclist.txt"), oSecond.at("DYN_cyclist.txt"));
    EXPECT_NE(oFirst.at("DYN_team.txt"), oSecond.at("DYN_team.txt"));

    for (const char* szFolder : {"seed1", "seed1again", "seed2"})
        ASSERT_EQ(fnRun(std::string("\"") + VZDB_PATH + "\" build " + szFolder + " " + szFolder + ".cdb"), 0)
            << fnReadFile("ToolErrors.txt");
    EXPECT_EQ(fnReadFile("seed1.cdb"), fnReadFile("seed1again.cdb"));
    EXPECT_NE(fnReadFile("seed1.cdb"), fnReadFile("seed2.cdb"));
    // The sources are in dump's form: the database dumps back to the same files.
    ASSERT_EQ(fnRun(std::string("\"") + VZDB_PATH + "\" dump seed1.cdb dumped"), 0) << fnReadFile("ToolErrors.txt");
    EXPECT_EQ(oFirst, fnReadFolderFiles("dumped"));
}

TEST(WorldGenerator, AssembledWithTheReferenceTheWorldBuildsAgainstTheSchema)
{
    // The reference folder with the world's tables over it (the world's licences hold the
    // reference's): every foreign key into the reference and between world tables is checked.
    std::string strError;
    ASSERT_TRUE(fnGenerate(fnConfig(Vzw_eSize_Full, 1), "world", &strError)) << strError;
    // Copies the files directly in the reference folder but not its subfolders, as fs::copy does
    // without the recursive option. The world's tables are then laid over this copy, so the
    // sources stay untouched.
    fs::copy(fnSourcePath("data/db/content"), "assembled");
    std::string strList = fnReadFile("assembled/_database.txt");
    const std::string strWorldList = fnReadFile("world/_database.txt");
    for (const char* szTable : Vzw_fnWorldTables())
    {
        fs::copy_file(std::string("world/") + szTable + ".txt", std::string("assembled/") + szTable + ".txt",
                      fs::copy_options::overwrite_existing);
        // The tab before and the line break after the name make this a match of the whole name, so
        // a table whose name ends another's is not taken for it.
        if (strList.find(std::string("\t") + szTable + "\n") == std::string::npos)
        {
            // Takes the part of the world's line before the tab and appends it with the table
            // name. For the first line rfind finds no break and returns npos, and npos + 1 wraps
            // to 0, the start of the text. The table has to be in the world's list for this to
            // work.
            const std::size_t uiAt = strWorldList.find(std::string("\t") + szTable + "\n");
            const std::size_t uiStart = strWorldList.rfind('\n', uiAt) + 1;
            strList += strWorldList.substr(uiStart, uiAt - uiStart) + "\t" + szTable + "\n";
        }
    }
    // The stream is a temporary, so the list is flushed and closed before the build command reads
    // it.
    std::ofstream("assembled/_database.txt", std::ios::binary) << strList;
    EXPECT_EQ(fnRun(std::string("\"") + VZDB_PATH + "\" build assembled assembled.cdb --schema \"" +
                    fnSourcePath("data/db/schema") + "\""),
              0)
        << fnReadFile("ToolErrors.txt");
}

TEST_F(FullWorldTest, TeamsAreOfTheirDivisionsSizesAndKeys)
{
    CWorldView& w = *m_poWorld;
    const std::vector<int> aiTeams = w.Keys(DYN_team_IDteam);
    // The generator refuses configurations that go beyond 256 teams or reach a team key of 1000;
    // here the finished world is held to the same limits.
    EXPECT_LE(aiTeams.size(), 256u);
    EXPECT_LT(*std::max_element(aiTeams.begin(), aiTeams.end()), 1000);
    auto oRiders = w.RidersByTeam();
    int iNum10 = 0;
    int iNum11 = 0;
    std::set<int> oNationalCountries;
    for (int iTeam : aiTeams)
    {
        const int iSize = static_cast<int>(oRiders[iTeam].size());
        EXPECT_EQ(w.i(DYN_team_fkIDteam_state, iTeam), 1);
        EXPECT_EQ(w.i(DYN_team_gene_i_active, iTeam), 1);
        EXPECT_FALSE(w.s(DYN_team_gene_sz_name, iTeam).empty());
        // A team's name is stored twice, in its own row and in the licence it points to, and the
        // two have to agree. The third name has its own licence.
        EXPECT_EQ(w.s(DYN_team_gene_sz_name, iTeam), w.s(STA_licence_gene_sz_licensed, w.i(DYN_team_fkIDlicence_1, iTeam)));
        EXPECT_EQ(w.s(DYN_team_gene_sz_name_3, iTeam), w.s(STA_licence_gene_sz_licensed, w.i(DYN_team_fkIDlicence_3, iTeam)));
        if (iTeam == DYN_team_LOOSER_TEAM)
        {
            EXPECT_GE(iSize, 30) << iTeam;
            EXPECT_LE(iSize, 50) << iTeam;
        }
        else if (iTeam == DYN_team_YOUNG_FREE_RIDERS)
        {
            EXPECT_GE(iSize, 60) << iTeam;
            EXPECT_LE(iSize, 100) << iTeam;
        }
        else if (w.i(DYN_team_gene_b_national, iTeam) == 1)
        {
            EXPECT_EQ(iSize, 0);
            // The insert fails for a country already seen, so no country has two national teams.
            // The comparison with the riders' countries further down adds that none is missing and
            // none is there without riders.
            EXPECT_TRUE(oNationalCountries.insert(w.i(DYN_team_fkIDcountry, iTeam)).second);
        }
        else if (w.i(DYN_team_fkIDdivision, iTeam) == 10)
        {
            ++iNum10;
            EXPECT_GE(iSize, 28) << iTeam;
            EXPECT_LE(iSize, 32) << iTeam;
        }
        else
        {
            ++iNum11;
            EXPECT_EQ(w.i(DYN_team_fkIDdivision, iTeam), 11) << iTeam;
            EXPECT_GE(iSize, 24) << iTeam;
            EXPECT_LE(iSize, 30) << iTeam;
        }
    }
    // A racing team's three orientations are distinct types among those the transfer market
    // ranks riders by (stage-race leader, sprinter, puncheur, cobble rider); other teams none.
    const std::set<int> oRankedTypes = {1, 4, 5, 6};
    for (int iTeam : aiTeams)
    {
        // The set drops repeated values: three different orientations leave a size of 3, while a
        // team without any leaves only 0.
        const std::set<int> oOrientations = {w.i(DYN_team_gene_i_orientation_type_1, iTeam),
                                             w.i(DYN_team_gene_i_orientation_type_2, iTeam),
                                             w.i(DYN_team_gene_i_orientation_type_3, iTeam)};
        const bool bRacing = iTeam != DYN_team_LOOSER_TEAM && iTeam != DYN_team_YOUNG_FREE_RIDERS &&
                             w.i(DYN_team_gene_b_national, iTeam) == 0;
        if (!bRacing)
        {
            EXPECT_EQ(oOrientations, std::set<int>{0}) << iTeam;
            continue;
        }
        EXPECT_EQ(oOrientations.size(), 3u) << iTeam;
        for (int iType : oOrientations)
            EXPECT_EQ(oRankedTypes.count(iType), 1u) << "team " << iTeam << " type " << iType;
    }
    EXPECT_GE(iNum10, 18);
    EXPECT_LE(iNum10, 20);
    EXPECT_GE(iNum11, 12);
    EXPECT_LE(iNum11, 18);
    // One national team per country with riders.
    std::set<int> oRiderCountries;
    for (int iRider : w.Keys(DYN_cyclist_IDcyclist))
        oRiderCountries.insert(w.i(DYN_cyclist_fkIDcountry, iRider));
    // Equality works both ways: a country of riders without a national team fails, and so does a
    // national team whose country has no rider.
    EXPECT_EQ(oNationalCountries, oRiderCountries);

    // Six equipment selections per team, in table order t with head 73 + t mod 8.
    for (std::size_t t = 0; t < aiTeams.size(); ++t)
    {
        const int iTeam = aiTeams[t];
        // t is the team's place in the table, not its key. The team at t = 9 gets 9 mod 8 = 1 and
        // so head 74, and all of its selections have to carry the same head.
        EXPECT_EQ(w.i(DYN_team_fkIDequipment_head, iTeam), 73 + static_cast<int>(t) % 8);
        for (int iList : {DYN_team_gene_li_equipment_road, DYN_team_gene_li_equipment_tt})
        {
            const std::vector<int> aiSets = w.l(iList, iTeam);
            // Three selections for the road and three for time trials make the six; the loop below
            // would accept a shorter list, so the size is asserted first.
            ASSERT_EQ(aiSets.size(), 3u);
            for (int iSet : aiSets)
            {
                EXPECT_EQ(w.i(DYN_equipment_set_fkIDequipment_head, iSet), 73 + static_cast<int>(t) % 8);
                EXPECT_EQ(w.i(DYN_equipment_set_fkIDequipment_frame, iSet), 91);
            }
        }
    }
}

TEST_F(FullWorldTest, RidersHaveTheAgesTypesPotentialsAndCountriesOfASeason)
{
    CWorldView& w = *m_poWorld;
    std::vector<int> aiRiders = w.Keys(DYN_cyclist_IDcyclist);
    ASSERT_GT(aiRiders.size(), 900u);
    double dAgeSum = 0.0;
    int iNumOwn = 0;
    int iMinAge = 100;
    int iMaxAge = 0;
    std::map<int, int> oTypes;
    std::map<int, int> oPotentials;
    std::map<int, int> oChampionshipRiders;
    std::vector<float> afTotal10;
    std::vector<float> afTotal11;
    float fFormLowest = 100.0f;
    float fFormHighest = 0.0f;
    int iLeapDays = 0;
    for (int iRider : aiRiders)
    {
        EXPECT_GE(iRider, 1);
        EXPECT_LE(iRider, 1700);
        const int iTeam = w.i(DYN_cyclist_fkIDteam, iRider);
        const int iAge = w.i(DYN_cyclist_gene_i_age, iRider);
        // The age is the one before the birthday in the season's year: a rider born in 1980 has
        // 2007 - 1980 - 1 = 26.
        EXPECT_EQ(iAge, g_iYear - w.i(DYN_cyclist_gene_i_birth_year, iRider) - 1);
        // Types and potentials are counted for all riders, the young free ones included, and the
        // shares below are therefore taken of the full number of riders.
        ++oTypes[w.i(DYN_cyclist_fkIDtype_cyclist, iRider)];
        ++oPotentials[w.i(DYN_cyclist_gene_i_potential, iRider)];
        if (w.i(DYN_cyclist_gene_i_birth_day, iRider) == 29 && w.i(DYN_cyclist_gene_i_birth_month, iRider) == 2)
            ++iLeapDays;
        // The short name is the first character of the first name, a dot and the whole last name.
        EXPECT_EQ(w.s(DYN_cyclist_gene_sz_shortname, iRider),
                  w.s(DYN_cyclist_gene_sz_firstname, iRider).substr(0, 1) + "." + w.s(DYN_cyclist_gene_sz_lastname, iRider));
        EXPECT_EQ(w.i(DYN_cyclist_fkIDcyclist_state, iRider), 3);
        EXPECT_EQ(w.i(DYN_cyclist_fkIDstatut, iRider), 8);
        // The default portrait: no generated rider has one of his own.
        EXPECT_EQ(w.i(DYN_cyclist_fkIDphoto, iRider), 74);
        EXPECT_EQ(w.i(DYN_cyclist_prerace_i_cyclist, iRider), -1);
        EXPECT_GE(w.i(DYN_cyclist_gene_i_decline_age, iRider), 28);
        EXPECT_LE(w.i(DYN_cyclist_gene_i_decline_age, iRider), 35);
        const float fHeight = w.f(DYN_cyclist_gene_f_height, iRider);
        EXPECT_TRUE(fHeight >= 160.0f && fHeight <= 192.0f) << fHeight;
        // The season starts with the training's start of the year: a training form of 20 to
        // 50 (the form, with no race form yet), the maxima 80 and 10, training at 70 %.
        const float fForm = w.f(DYN_cyclist_fitness_f_forme_training, iRider);
        EXPECT_TRUE(fForm >= 20.0f && fForm <= 50.0f) << iRider << ": " << fForm;
        // An exact comparison of floats holds here because the race form added is 0, which the
        // next line checks.
        EXPECT_EQ(w.f(DYN_cyclist_fitness_f_forme, iRider), fForm + w.f(DYN_cyclist_fitness_f_forme_race, iRider)) << iRider;
        EXPECT_EQ(w.f(DYN_cyclist_fitness_f_forme_race, iRider), 0.0f) << iRider;
        EXPECT_EQ(w.f(DYN_cyclist_fitness_f_forme_training_max, iRider), 80.0f) << iRider;
        EXPECT_EQ(w.f(DYN_cyclist_fitness_f_forme_race_max, iRider), 10.0f) << iRider;
        EXPECT_EQ(w.f(DYN_cyclist_fitness_f_training_percentage, iRider), 70.0f) << iRider;
        fFormLowest = std::min(fFormLowest, fForm);
        fFormHighest = std::max(fFormHighest, fForm);
        if (iTeam == DYN_team_YOUNG_FREE_RIDERS)
        {
            EXPECT_GE(iAge, 18);
            EXPECT_LE(iAge, 21);
            const int iArea = w.i(DYN_cyclist_fkIDnewrider_area, iRider);
            EXPECT_GT(iArea, 0);
            EXPECT_EQ(w.i(DYN_cyclist_gene_i_regional, iRider), iArea == 21 ? 1 : 0);
            // Young free riders leave the loop here. They are aged 18 to 21 by their own rule and
            // would pull the mean age down, and they count neither for the championships nor for
            // the totals by division.
            continue;
        }
        ++iNumOwn;
        dAgeSum += iAge;
        iMinAge = std::min(iMinAge, iAge);
        iMaxAge = std::max(iMaxAge, iAge);
        ++oChampionshipRiders[w.i(DYN_cyclist_fkIDcountry, iRider)];
        // Riders whose team is in neither division add to the ages and countries but not to the
        // two lists of totals.
        const int iDivision = w.i(DYN_team_fkIDdivision, iTeam);
        if (iDivision == 10)
            afTotal10.push_back(w.f(DYN_cyclist_gene_f_total_carac, iRider));
        else if (iDivision == 11)
            afTotal11.push_back(w.f(DYN_cyclist_gene_f_total_carac, iRider));
    }
    const double dMeanAge = dAgeSum / iNumOwn;
    EXPECT_GE(dMeanAge, 27.0);
    EXPECT_LE(dMeanAge, 29.0);
    EXPECT_GE(iMinAge, 19);
    EXPECT_LE(iMaxAge, 38);
    const double dRiders = static_cast<double>(aiRiders.size());
    // The shares of types 2 and 4 are bounded on both sides, so a change in how types are drawn
    // shows up here even when the single riders still look right.
    EXPECT_GE(oTypes[2] / dRiders, 0.15);
    EXPECT_LE(oTypes[2] / dRiders, 0.20);
    EXPECT_GE(oTypes[4] / dRiders, 0.10);
    EXPECT_LE(oTypes[4] / dRiders, 0.15);
    // Potential 8 has to be rarer than each of the others by itself, and the line after the loop
    // makes sure that it still occurs.
    for (int iPotential = 1; iPotential <= 7; ++iPotential)
        EXPECT_LT(oPotentials[8], oPotentials[iPotential]) << iPotential;
    EXPECT_GT(oPotentials[8], 0);
    // Medians keep a few outstanding riders from deciding the comparison of the divisions.
    EXPECT_GT(fnMedian(afTotal10), fnMedian(afTotal11));
    for (int iCountry : g_aiChampionshipCountries)
        EXPECT_GE(oChampionshipRiders[iCountry], 10) << iCountry;
    // Exactly one rider is born on 29 February, so code that works with birthdays meets that date
    // in this world.
    EXPECT_EQ(iLeapDays, 1);
    // The forms spread over their range, not one value for all.
    EXPECT_LT(fFormLowest, 23.0f);
    // The forms run from 20 to 50, so both ends have to be nearly reached: one below 23 and one
    // above 47. The starting values 100 and 0 lie outside the range, so the first rider replaces
    // both.
    EXPECT_GT(fFormHighest, 47.0f);
}

TEST_F(FullWorldTest, FixedRowsAreThere)
{
    CWorldView& w = *m_poWorld;
    EXPECT_EQ(w.i(DYN_team_fkIDdivision, 30), 11);
    EXPECT_TRUE(w.Has(DYN_team_IDteam, DYN_team_LOOSER_TEAM));
    EXPECT_TRUE(w.Has(DYN_team_IDteam, DYN_team_YOUNG_FREE_RIDERS));
    // A fixed rider has to be there and also ride for a first-division team, which is looked up
    // through his team's row.
    for (int iRider : g_aiFixedRiders)
    {
        ASSERT_TRUE(w.Has(DYN_cyclist_IDcyclist, iRider)) << iRider;
        EXPECT_EQ(w.i(DYN_team_fkIDdivision, w.i(DYN_cyclist_fkIDteam, iRider)), 10) << iRider;
    }
    for (int iStaff : {DYN_staff_NO_TRAINER, 2117})
    {
        // These two staff rows belong to no team and have no role, which is 0 in both columns. The
        // staff test therefore skips them when it counts by team.
        ASSERT_TRUE(w.Has(DYN_staff_IDstaff, iStaff)) << iStaff;
        EXPECT_EQ(w.i(DYN_staff_fkIDstaff_role, iStaff), 0);
        EXPECT_EQ(w.i(DYN_staff_fkIDteam, iStaff), 0);
    }
    // The player: user 1, active, with a second-division team and manager 1, who runs it.
    ASSERT_TRUE(w.Has(GAM_user_ID, 1));
    // The links are followed in both directions: the user names the team and the team names the
    // user, the manager names the contract and the contract names the manager and that same team.
    // Changing one of these rows alone breaks the circle.
    EXPECT_EQ(w.i(GAM_user_game_i_active, 1), 1);
    const int iTeam = w.i(GAM_user_fkIDteam, 1);
    EXPECT_EQ(w.i(DYN_team_fkIDdivision, iTeam), 11);
    EXPECT_EQ(w.i(GAM_user_fkIDmanager, 1), 1);
    EXPECT_EQ(w.i(DYN_team_fkIDuser, iTeam), 1);
    ASSERT_TRUE(w.Has(DYN_manager_IDmanager, 1));
    const int iContract = w.i(DYN_manager_fkIDxchange_manager, 1);
    EXPECT_EQ(w.i(DYN_contract_manager_fkIDteam, iContract), iTeam);
    EXPECT_EQ(w.i(DYN_contract_manager_fkIDmanager, iContract), 1);
    EXPECT_NE(w.s(DYN_manager_gene_sz_text, 1), "quickpodiumbypass");
}

// The race's commentator says the names of the world's best riders: those of the highest totals
// (the key first among equals) have a sound name, every other rider none. A sound name is what a
// file name keeps: plain letters and digits, the last name's letters without their accents, with
// the first name's when another rider has that last name.
TEST_F(FullWorldTest, TheBestRidersAndOnlyThemHaveSoundNamesOfPlainLetters)
{
    CWorldView& w = *m_poWorld;
    std::vector<std::pair<float, int>> vecRated;
    // The total is negated so that an ascending sort puts the highest first, and equal totals fall
    // to the lower key because the pair's second part is compared next.
    for (int iRider : w.Keys(DYN_cyclist_IDcyclist))
        vecRated.emplace_back(-w.f(DYN_cyclist_gene_f_total_carac, iRider), iRider);
    std::sort(vecRated.begin(), vecRated.end());
    std::set<int> setBest;
    // The second bound matters only for a world with fewer riders than VZW_NAMED_RIDERS, where all
    // of them would be among the best.
    for (std::size_t i = 0; i < vecRated.size() && i < static_cast<std::size_t>(VZW_NAMED_RIDERS); ++i)
        setBest.insert(vecRated[i].second);
    std::set<int> setNamed;
    std::set<std::string> setNames;
    for (int iRider : w.Keys(DYN_cyclist_IDcyclist))
    {
        const std::string strSound = w.s(DYN_cyclist_gene_sz_sound_name, iRider);
        if (strSound.empty())
            continue;
        setNamed.insert(iRider);
        // Two riders with one sound name would share their files, so a repeated name fails here.
        EXPECT_TRUE(setNames.insert(strSound).second) << strSound << " twice";
        EXPECT_TRUE(std::all_of(strSound.begin(), strSound.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            << strSound;
        std::string strLast = w.s(DYN_cyclist_gene_sz_lastname, iRider);
        // Spaces, hyphens and apostrophes are dropped as they cannot be in a sound name. The start
        // of the sound name is then compared only when the rest is plain letters, since a last
        // name with accents is spelled differently there.
        std::erase_if(strLast, [](char c) { return c == ' ' || c == '-' || c == '\''; });
        if (std::all_of(strLast.begin(), strLast.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }))
        {
            // rfind with position 0 can only match at the start, so this asks whether the sound
            // name begins with the last name; a first name may follow it.
            EXPECT_EQ(strSound.rfind(strLast, 0), 0u) << strSound << " for " << strLast;
        }
    }
    EXPECT_EQ(setNamed, setBest);
    // The race looks for a rider without a sound name under his last name: no such name leads
    // to a best rider's remarks, which say his first name too.
    for (int iRider : w.Keys(DYN_cyclist_IDcyclist))
    {
        std::string strLast = w.s(DYN_cyclist_gene_sz_lastname, iRider);
        // Here accented letters are dropped too, not replaced by plain ones, as the cast byte is
        // no letter or digit in the default locale. \"Gonz\xE1lez\" becomes \"Gonzlez\" and is
        // compared with the sound names in that form.
        std::erase_if(strLast, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        if (setNamed.count(iRider) == 0)
        {
            EXPECT_EQ(setNames.count(strLast), 0u) << iRider << " " << strLast;
        }
    }
    // Accents go, the letter stays ("Gonz\xE1lez" is said from "Gonzalez..." files).
    for (int iRider : setNamed)
        if (w.s(DYN_cyclist_gene_sz_lastname, iRider) == "Gonz\xE1lez")
        {
            EXPECT_EQ(w.s(DYN_cyclist_gene_sz_sound_name, iRider).rfind("Gonzalez", 0), 0u);
        }
}

TEST_F(FullWorldTest, ContractsAndBudgetsFollowTheRoster)
{
    CWorldView& w = *m_poWorld;
    // Both managers ask for the database through the event that the view's slot answers, so the
    // view has to be there before they are used.
    GM2_CGameManager_Common oCommon;
    GM2_CGameManager_CommonValues oValues;
    const int iStart = SystemTime::s_fn_iMakeTime(2006, 12, 1);
    // A contract may run to the end of one of three seasons; the start is the same for all of
    // them.
    const std::set<int> oEnds = {SystemTime::s_fn_iMakeTime(2007, 10, 31), SystemTime::s_fn_iMakeTime(2008, 10, 31),
                                 SystemTime::s_fn_iMakeTime(2009, 10, 31)};
    std::map<int, float> oWages;
    std::set<int> oNamed;
    for (int iRider : w.Keys(DYN_cyclist_IDcyclist))
    {
        const int iTeam = w.i(DYN_cyclist_fkIDteam, iRider);
        const int iContract = w.i(DYN_cyclist_fkIDcontract_cyclist, iRider);
        if (!w.IsRealTeam(iTeam))
        {
            // Riders of the pseudo teams have contract 0, which means none.
            EXPECT_EQ(iContract, 0) << iRider;
            continue;
        }
        ASSERT_TRUE(w.Has(DYN_contract_cyclist_IDcontract_cyclist, iContract)) << iRider;
        oNamed.insert(iContract);
        EXPECT_EQ(w.i(DYN_contract_cyclist_fkIDcyclist, iContract), iRider);
        EXPECT_EQ(w.i(DYN_contract_cyclist_fkIDteam, iContract), iTeam);
        EXPECT_EQ(w.i(DYN_contract_cyclist_gene_i_date_start, iContract), iStart);
        EXPECT_EQ(oEnds.count(w.i(DYN_contract_cyclist_gene_i_date_end, iContract)), 1u);
        EXPECT_EQ(w.i(DYN_contract_cyclist_gene_i_flag, iContract), 1);
        // The salary is computed again by the game's own service and must match the stored one up
        // to float rounding, so a change in that formula has to be followed by the generator.
        EXPECT_FLOAT_EQ(w.f(DYN_contract_cyclist_finan_f_salary, iContract), oValues.m_fn_fGetCyclistSalary(iRider));
        EXPECT_FLOAT_EQ(w.f(DYN_contract_cyclist_finan_f_salary_band, iContract), oValues.m_fn_fGetCyclistSalaryBand(iRider));
        // Twelve salaries make a year's wages, summed by team for the comparison with the yearly
        // budget below.
        oWages[iTeam] += 12.0f * w.f(DYN_contract_cyclist_finan_f_salary, iContract);
    }
    // Every contract is one of those: none for the pseudo or national teams.
    EXPECT_EQ(oNamed.size(), w.Keys(DYN_contract_cyclist_IDcontract_cyclist).size());
    // The set holds each contract that a rider points to. An equal count above means that no
    // contract is left over, since each of those keys was found in the table.
    for (int iTeam : w.Keys(DYN_team_IDteam))
    {
        if (!w.IsRealTeam(iTeam))
            continue;
        const float fBudget = w.f(DYN_team_finan_f_budget, iTeam);
        const int iDivision = w.i(DYN_team_fkIDdivision, iTeam);
        EXPECT_EQ(w.i(DYN_team_fkIDsalary_scale, iTeam), fnExpectedBudgetClass(iDivision, fBudget)) << iTeam;
        // Wages have to take 40 to 55 % of the budget: with a budget of 10 million, between 4 and
        // 5.5 million.
        EXPECT_GE(oWages[iTeam] / fBudget, 0.40f) << iTeam;
        EXPECT_LE(oWages[iTeam] / fBudget, 0.55f) << iTeam;
        EXPECT_FLOAT_EQ(w.f(DYN_team_gene_f_budget_copy_1, iTeam), fBudget);
        EXPECT_FLOAT_EQ(w.f(DYN_team_gene_f_budget_copy_2, iTeam), fBudget);
        // The money for buying riders is 40 % of the budget cut down to full hundred thousands:
        // 5430000 gives 2172000, which is cut to 2100000.
        EXPECT_FLOAT_EQ(w.f(DYN_team_finan_f_to_buy_cyclists, iTeam), std::trunc(fBudget * 0.4f / 100000.0f) * 100000.0f);
    }

    // The season before: each division ranked 1..n by budget, richest first, as the first
    // inter-season and the sponsors read it; the division it was in is the division it is in.
    std::map<int, std::vector<std::pair<float, int>>> oByDivision; // division -> (budget, rank)
    for (int iTeam : w.Keys(DYN_team_IDteam))
        if (w.IsRealTeam(iTeam))
        {
            EXPECT_EQ(w.i(DYN_team_gene_i_division_previous, iTeam), w.i(DYN_team_fkIDdivision, iTeam)) << iTeam;
            oByDivision[w.i(DYN_team_fkIDdivision, iTeam)].emplace_back(w.f(DYN_team_finan_f_budget, iTeam),
                                                                         w.i(DYN_team_rank_i_UCI_previous, iTeam));
        }
    for (auto& [iDivision, aoTeams] : oByDivision)
    {
        // Sorted by rank, the ranks have to read 1, 2, 3 and so on, which rules out gaps and
        // shared ranks in one step. The budgets must then never rise from one rank to the next;
        // equal ones are allowed.
        std::sort(aoTeams.begin(), aoTeams.end(), [](const auto& _roA, const auto& _roB) { return _roA.second < _roB.second; });
        for (std::size_t i = 0; i < aoTeams.size(); ++i)
        {
            EXPECT_EQ(aoTeams[i].second, static_cast<int>(i) + 1) << "division " << iDivision;
            if (i > 0)
            {
                EXPECT_LE(aoTeams[i].first, aoTeams[i - 1].first) << "division " << iDivision << " rank " << i + 1;
            }
        }
    }
}

TEST_F(FullWorldTest, ThePreProcessChecksFindNothing)
{
    CWorldView& w = *m_poWorld;
    GM2_CGameManager_Common oCommon;
    for (int iRider : w.Keys(DYN_cyclist_IDcyclist))
    {
        // The rider's country is his national team's.
        const int iNational = w.i(DYN_cyclist_fkIDnationalteam, iRider);
        ASSERT_NE(iNational, 0);
        EXPECT_EQ(w.i(DYN_team_gene_b_national, iNational), 1);
        EXPECT_EQ(w.i(DYN_cyclist_fkIDcountry, iRider), w.i(DYN_team_fkIDcountry, iNational)) << iRider;
        // Nobody is at or over his potential; the total is his.
        const float fTotal = w.f(DYN_cyclist_gene_f_total_carac, iRider);
        // The total was read before this call and is compared again after it, so if the call
        // writes the total anew, the generated value must already have been the same.
        EXPECT_EQ(oCommon.m_fn_bIsPotentialReached(iRider, nullptr), 0) << iRider;
        EXPECT_FLOAT_EQ(w.f(DYN_cyclist_gene_f_total_carac, iRider), fTotal);
        // Strictly below: a rider whose total equals his potential would count as having reached
        // it.
        EXPECT_LT(fTotal, oCommon.m_fn_fGetCyclistPotential(iRider, nullptr));
    }
    // No contract with another team than the rider's.
    for (int iContract : w.Keys(DYN_contract_cyclist_IDcontract_cyclist))
        EXPECT_EQ(w.i(DYN_contract_cyclist_fkIDteam, iContract),
                  w.i(DYN_cyclist_fkIDteam, w.i(DYN_contract_cyclist_fkIDcyclist, iContract)));
    // The UCI ranks by division are the ones the pre-process computes, and not all the same.
    std::map<int, int> oTeamRanks;
    // The generated ranks are copied first because the two compute calls write into the same
    // columns. Read after them, the comparison would only hold the new ranks against themselves.
    std::map<int, int> oRiderRanks;
    for (int iTeam : w.Keys(DYN_team_IDteam))
        oTeamRanks[iTeam] = w.i(DYN_team_rank_i_UCI, iTeam);
    for (int iRider : w.Keys(DYN_cyclist_IDcyclist))
        oRiderRanks[iRider] = w.i(DYN_cyclist_rank_i_UCI, iRider);
    // The names give the score and rank columns. The teams' score is an integer column and the
    // riders' a float one, hence the different prefixes.
    oCommon.m_fn_iComputeTeamRanksByDivision("score_i_UCI", "rank_i_UCI");
    oCommon.m_fn_iComputeCyclistRanksByDivision("score_f_UCI", "rank_i_UCI");
    for (const auto& [iTeam, iRank] : oTeamRanks)
        EXPECT_EQ(w.i(DYN_team_rank_i_UCI, iTeam), iRank) << iTeam;
    for (const auto& [iRider, iRank] : oRiderRanks)
        EXPECT_EQ(w.i(DYN_cyclist_rank_i_UCI, iRider), iRank) << iRider;
    // If all scores were equal, all ranks could be 1 and the comparison above would prove nothing;
    // a rank above 1 shows that there was something to order.
    EXPECT_GT(std::max_element(oTeamRanks.begin(), oTeamRanks.end(), [](const auto& _roA, const auto& _roB) {
                  return _roA.second < _roB.second;
              })->second,
              1);
}

TEST_F(FullWorldTest, StaffManagersAndSponsorsServeTheTeams)
{
    CWorldView& w = *m_poWorld;
    std::map<int, std::map<int, int>> oRoles;
    int iPool = 0;
    const std::set<int> oEnds = {SystemTime::s_fn_iMakeTime(2007, 10, 31), SystemTime::s_fn_iMakeTime(2008, 10, 31),
                                 SystemTime::s_fn_iMakeTime(2009, 10, 31)};
    for (int iStaff : w.Keys(DYN_staff_IDstaff))
    {
        const int iTeam = w.i(DYN_staff_fkIDteam, iStaff);
        if (iTeam == 0)
            continue;
        // Staff kept with this pseudo team form the pool of those without a real team, and their
        // period has no end date. Staff of the other teams end on one of the three dates.
        if (iTeam == DYN_team_LOOSER_TEAM)
        {
            ++iPool;
            EXPECT_EQ(w.i(DYN_staff_finan_i_period_date_end, iStaff), 0);
        }
        else
            EXPECT_EQ(oEnds.count(w.i(DYN_staff_finan_i_period_date_end, iStaff)), 1u) << iStaff;
        ++oRoles[iTeam][w.i(DYN_staff_fkIDstaff_role, iStaff)];
        // Fame follows from the rating in steps of 32, with the fraction cut off first: a rating
        // of 100 gives 100 / 32 = 3 and so a fame of 4.
        EXPECT_EQ(w.i(DYN_staff_gene_i_fame, iStaff), static_cast<int>(w.f(DYN_staff_gene_f_rating, iStaff)) / 32 + 1);
        const int iSpeciality = w.i(DYN_staff_gene_i_speciality, iStaff);
        EXPECT_TRUE(iSpeciality >= 1 && iSpeciality <= 5);
    }
    EXPECT_GE(iPool, 30);
    EXPECT_LE(iPool, 50);
    std::set<int> oManagedTeams;
    // A team may have one manager's contract at most. The count of free managers at the end of
    // this test relies on it.
    for (int iContract : w.Keys(DYN_contract_manager_IDcontract_manager))
        EXPECT_TRUE(oManagedTeams.insert(w.i(DYN_contract_manager_fkIDteam, iContract)).second);
    std::map<int, int> oSponsors;
    for (int iSponsor : w.Keys(DYN_secondary_sponsor_IDsecondary_sponsor))
    {
        const int iTeam = w.i(DYN_secondary_sponsor_fkIDteam, iSponsor);
        const int iBudget = w.i(DYN_secondary_sponsor_fkIDbudget, iSponsor);
        const int iSituation = w.i(DYN_secondary_sponsor_gene_i_financial_situation, iSponsor);
        EXPECT_TRUE(iSituation >= 1 && iSituation <= 7);
        // A sponsor without a team is in state 4 and one with a team in state 5; only the latter
        // are counted for the teams.
        if (iTeam == 0)
        {
            EXPECT_EQ(w.i(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, iSponsor), 4);
            continue;
        }
        ++oSponsors[iTeam];
        EXPECT_EQ(w.i(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, iSponsor), 5);
        // Budget class 3 is open to sponsors of both divisions, while 1 and 2 go with the first
        // and 4 and 5 with the second.
        if (w.i(DYN_team_fkIDdivision, iTeam) == 10)
            EXPECT_TRUE(iBudget >= 1 && iBudget <= 3) << iSponsor;
        else
            EXPECT_TRUE(iBudget >= 3 && iBudget <= 5) << iSponsor;
    }
    const std::size_t uiSponsors = w.Keys(DYN_secondary_sponsor_IDsecondary_sponsor).size();
    EXPECT_GE(uiSponsors, 40u);
    EXPECT_LE(uiSponsors, 60u);
    std::set<int> oObjectiveTeams;
    for (int iList : w.Keys(STA_objectif_sponsor_info_IDobjectif_sponsor_info))
    {
        EXPECT_FALSE(w.l(STA_objectif_sponsor_info_gene_li_objectives, iList).empty());
        oObjectiveTeams.insert(w.i(STA_objectif_sponsor_info_fkIDteam, iList));
    }
    for (int iTeam : w.Keys(DYN_team_IDteam))
    {
        if (!w.IsRealTeam(iTeam))
            continue;
        // A role that nobody in the team has is counted as 0 by the map and fails here. At the
        // least a real team has five staff: two of role 5 and one each of 4, 14 and 6.
        EXPECT_EQ(oRoles[iTeam][5], 2) << iTeam;
        EXPECT_EQ(oRoles[iTeam][4], 1) << iTeam;
        EXPECT_EQ(oRoles[iTeam][14], 1) << iTeam;
        EXPECT_TRUE(oRoles[iTeam][6] >= 1 && oRoles[iTeam][6] <= 2) << iTeam;
        EXPECT_EQ(oManagedTeams.count(iTeam), 1u) << iTeam;
        EXPECT_EQ(oObjectiveTeams.count(iTeam), 1u) << iTeam;
        EXPECT_LE(oSponsors[iTeam], 3);
        // The sponsor slots name the team's sponsors.
        int iSlots = 0;
        // The link is stored on both sides. Each filled slot has to name a sponsor that names this
        // team, and the number of filled slots has to equal the sponsors counted from the other
        // side, so neither side can have one more.
        for (int iSlot : {DYN_team_fkIDsecondary_sponsor_1, DYN_team_fkIDsecondary_sponsor_2, DYN_team_fkIDsecondary_sponsor_3})
            if (w.i(iSlot, iTeam) != 0)
            {
                ++iSlots;
                EXPECT_EQ(w.i(DYN_secondary_sponsor_fkIDteam, w.i(iSlot, iTeam)), iTeam);
            }
        EXPECT_EQ(iSlots, oSponsors[iTeam]);
    }
    // A few managers without a team.
    const int iFree = static_cast<int>(w.Keys(DYN_manager_IDmanager).size() - oManagedTeams.size());
    // Managed teams and their managers match one to one, so the difference is the number of
    // managers left without a team.
    EXPECT_GE(iFree, 3);
    EXPECT_LE(iFree, 6);
}

// The ladder season's riders are the first division's: each keeps his profile, his team's
// means moved to those of all ladder teams, so that the ladder's teams start even.
TEST_F(FullWorldTest, FirstDivisionRidersHaveLadderRidersWhoseTeamsStartEven)
{
    CWorldView& w = *m_poWorld;
    std::set<int> oLadderKeys;
    // By column: each ladder team's mean, and each team's shifts from its riders' own values.
    std::map<int, std::map<int, std::vector<float>>> mapValues;
    // Both maps go from column to team to values. The shift is the ladder rider's value less the
    // rider's own, and shows how far his team was moved.
    std::map<int, std::map<int, std::vector<float>>> mapShifts;
    for (const auto& [iTeam, aiRiders] : w.RidersByTeam())
    {
        const bool bLadder = w.IsRealTeam(iTeam) && w.i(DYN_team_fkIDdivision, iTeam) == 10;
        for (int iRider : aiRiders)
        {
            SCOPED_TRACE(iRider);
            const int iLadder = w.i(DYN_cyclist_fkIDladder_cyclist, iRider);
            if (!bLadder)
            {
                EXPECT_EQ(iLadder, 0);
                EXPECT_EQ(w.i(DYN_cyclist_fkIDteam_ladder, iRider), 0);
                continue;
            }
            ASSERT_TRUE(w.Has(STA_ladder_cyclist_IDladder_cyclist, iLadder));
            // A ladder row may serve one rider only. With the count after the loop this makes the
            // pairing complete: no row is shared and none is left without a rider.
            EXPECT_TRUE(oLadderKeys.insert(iLadder).second) << "ladder rider " << iLadder << " twice";
            EXPECT_EQ(w.i(DYN_cyclist_fkIDteam_ladder, iRider), iTeam);
            // Each entry pairs a column of the ladder table with the number of a characteristic,
            // from which the rider's own column is found.
            for (const auto& [iColumn, iCarac] : GM2_aoLadderCaracs)
            {
                const float fValue = w.f(iColumn, iLadder);
                EXPECT_EQ(fValue, std::round(fValue));
                EXPECT_GE(fValue, 20.0f);
                EXPECT_LE(fValue, 85.0f);
                mapValues[iColumn][iTeam].push_back(fValue);
                // A value at 20 or 85 may have been held at the limit and then no longer shows its
                // team's step. With a step of -3, a rider at 22 would end at 20 and show -2, so
                // such values stay out of the shifts.
                if (fValue > 20.0f && fValue < 85.0f)
                    mapShifts[iColumn][iTeam].push_back(fValue - w.f(GM2_fnGetCaracColumn(iCarac), iRider));
            }
        }
    }
    EXPECT_EQ(oLadderKeys.size(), w.Keys(STA_ladder_cyclist_IDladder_cyclist).size()) << "no ladder rider without his rider";
    EXPECT_GE(mapValues.begin()->second.size(), 18u) << "every first-division team rides the ladder";
    for (const auto& [iColumn, mapTeams] : mapValues)
    {
        SCOPED_TRACE(iColumn);
        std::vector<float> afMeans;
        for (const auto& [iTeam, afValues] : mapTeams)
        {
            // Too few riders would leave a team unable to start, and its mean would also hang on
            // single riders.
            EXPECT_GE(afValues.size(), 15u) << "team " << iTeam << " has too few ladder riders to ride the ladder";
            afMeans.push_back(std::accumulate(afValues.begin(), afValues.end(), 0.0f) / static_cast<float>(afValues.size()));
        }
        const auto [itLow, itHigh] = std::minmax_element(afMeans.begin(), afMeans.end());
        // The means of whole numbers cannot be made exactly equal, so the best and the weakest
        // team may lie up to 1.5 apart in a column.
        EXPECT_LE(*itHigh - *itLow, 1.5f) << "the teams' means differ";
        // A rider keeps his profile: his team's riders all move by the same step, give or take the rounding.
        for (const auto& [iTeam, afShifts] : mapShifts.at(iColumn))
        {
            const auto [itLeast, itMost] = std::minmax_element(afShifts.begin(), afShifts.end());
            // Rounding moves a value by half a point at most, so two riders of a team that got the
            // same step can differ by up to 1.
            EXPECT_LE(*itMost - *itLeast, 1.0f) << "team " << iTeam;
        }
    }
}

// Names a player tells apart: no two riders of a world share first and last name, and no word
// of the teams' names (their sponsors') names more than two teams, on several seeds.
TEST(WorldGenerator, RidersHaveNamesOfTheirOwnAndNoSponsorWordNamesMoreThanTwoTeams)
{
    for (std::uint32_t uiSeed : {1u, 2u, 5u})
    {
        SCOPED_TRACE(uiSeed);
        const std::string strFolder = "names" + std::to_string(uiSeed);
        std::string strError;
        ASSERT_TRUE(fnGenerate(fnConfig(Vzw_eSize_Full, uiSeed), strFolder, &strError)) << strError;
        // The view lives for one turn of the loop, so no two of these worlds answer the database
        // event at the same time.
        CWorldView w(strFolder);
        ASSERT_TRUE(w.m_bLoaded);
        std::map<std::string, int> mapRiders;
        for (int iRider : w.Keys(DYN_cyclist_IDcyclist))
        {
            // emplace keeps the earlier entry when the name is taken, so the iterator leads to the
            // first rider of that name and the message can name both.
            const auto [itName, bNew] = mapRiders.emplace(w.s(DYN_cyclist_gene_sz_firstname, iRider) + " " +
                                                              w.s(DYN_cyclist_gene_sz_lastname, iRider), iRider);
            EXPECT_TRUE(bNew) << "riders " << itName->second << " and " << iRider << " are both " << itName->first;
        }
        // Guards against a world with hardly any riders, in which the names would differ without
        // effort.
        EXPECT_GT(mapRiders.size(), 800u);
        std::map<std::string, std::vector<std::string>> mapTeamsOfWord;
        for (int iTeam : w.Keys(DYN_team_IDteam))
        {
            if (iTeam == DYN_team_LOOSER_TEAM || iTeam == DYN_team_YOUNG_FREE_RIDERS || w.i(DYN_team_gene_b_national, iTeam) == 1)
                continue;
            std::istringstream oWords(w.s(DYN_team_gene_sz_name, iTeam));
            // A word that comes twice in one team's name is to count once, so the words go through
            // a set first. They are split at white space and compared with their case.
            std::set<std::string> setWords;
            for (std::string strWord; oWords >> strWord;)
                setWords.insert(strWord);
            for (const std::string& rstrWord : setWords)
                mapTeamsOfWord[rstrWord].push_back(w.s(DYN_team_gene_sz_name, iTeam));
        }
        // Two teams may share a word; the third makes it fail, and the message lists all the names
        // that have it.
        for (const auto& [strWord, vTeams] : mapTeamsOfWord)
            EXPECT_LE(vTeams.size(), 2u) << "\"" << strWord << "\" names " << ::testing::PrintToString(vTeams);
    }
}

// Pins the counts that tests on the small world can build on: four real teams, one national team,
// the two pseudo teams, 40 riders' contracts and five managers. Changing the defaults of the small
// size changes these numbers.
TEST(WorldGenerator, TheSmallWorldIsTheRuleTestsFixture)
{
    LogCapture oLog;
    std::string strError;
    ASSERT_TRUE(fnGenerate(fnConfig(Vzw_eSize_Small, 1), "small", &strError)) << strError;
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT !"), 0u);
    CWorldView w("small");
    std::vector<int> aiReal;
    std::vector<int> aiNational;
    for (int iTeam : w.Keys(DYN_team_IDteam))
    {
        if (w.i(DYN_team_gene_b_national, iTeam) == 1)
            aiNational.push_back(iTeam);
        else if (w.IsRealTeam(iTeam))
            aiReal.push_back(iTeam);
    }
    EXPECT_EQ(aiReal.size(), 4u);
    EXPECT_EQ(aiNational.size(), 1u);
    EXPECT_TRUE(w.Has(DYN_team_IDteam, 30));
    EXPECT_TRUE(w.Has(DYN_team_IDteam, DYN_team_LOOSER_TEAM));
    EXPECT_TRUE(w.Has(DYN_team_IDteam, DYN_team_YOUNG_FREE_RIDERS));
    EXPECT_EQ(w.Keys(DYN_contract_cyclist_IDcontract_cyclist).size(), 40u);
    EXPECT_EQ(w.Keys(DYN_manager_IDmanager).size(), 5u);
    EXPECT_TRUE(w.Has(GAM_user_ID, 1));
    EXPECT_TRUE(w.Has(DYN_staff_IDstaff, DYN_staff_NO_TRAINER));
    // Five staff for each of the four teams, the least number that the roles checked in the full
    // world add up to, and more besides, such as the row for no trainer.
    EXPECT_GT(w.Keys(DYN_staff_IDstaff).size(), 4u * 5u);
}

TEST(WorldGenerator, ConfigurationsThatCannotBeMetAreRefusedAndNothingIsWritten)
{
    // The settings can be read without error but cannot be met together, so the refusal has to
    // come from the generator. 250 teams alone stay under 256, so the first case shows that the
    // other teams are counted too; 5 to 2 is a range with nothing in it.
    const struct
    {
        const char* m_szSettings;
        const char* m_szReason;
    } aoCases[] = {
        {"teams_10 18 250\n", "more than 256"},
        {"national_team_key_base 950\n", "1000 or more"},
        {"rider_key_max 1000\n", "keys of their range"},
        {"countries 3:10 99:5\n", "country 99 is not in the reference"},
        {"teams_10 5 2\n", "empty"},
    };
    for (const auto& roCase : aoCases)
    {
        // Opening the file anew cuts it to nothing, so no setting of the case before is left in
        // it.
        std::ofstream("world.conf", std::ios::binary) << roCase.m_szSettings;
        Vzw_SConfig oConfig = fnConfig(Vzw_eSize_Full, 1);
        std::string strError;
        ASSERT_TRUE(Vzw_fnReadConfig("world.conf", &oConfig, &strError)) << strError;
        EXPECT_FALSE(fnGenerate(oConfig, "refused", &strError)) << roCase.m_szSettings;
        // The reason is searched for inside the message, so the wording around it may change.
        EXPECT_NE(strError.find(roCase.m_szReason), std::string::npos) << strError;
        // The folder must not even have been created: the refusal has to come before the first
        // write, and the next case uses the same name.
        EXPECT_FALSE(fs::exists("refused")) << roCase.m_szSettings;
    }

    // A country of the riders without names in the reference.
    const std::unique_ptr<DBS_CDatabaseData> poReference = fnLoadReference();
    // Moving the last names of country 35 to country 0 leaves its riders without any. The
    // generator is called directly below, because fnGenerate would load an unchanged reference.
    DBS_CAccessor oCountry(poReference.get(), STA_newrider_lastname_fkIDcountry);
    for (int i = 0; i < oCountry.GetNumRows(); ++i)
        if (oCountry.iGet(EROW_Index, i) == 35)
            oCountry.iSet(EROW_Index, i, 0);
    std::string strError;
    EXPECT_FALSE(Vzw_fnGenerate(fnConfig(Vzw_eSize_Full, 1), *poReference, "refused", &strError));
    EXPECT_NE(strError.find("country 35 has no first names or no last names"), std::string::npos) << strError;
    EXPECT_FALSE(fs::exists("refused"));

    // A setting the file gets wrong names its line.
    std::ofstream("bad.conf", std::ios::binary) << "# sizes\nteams_10 18\n";
    Vzw_SConfig oConfig = fnConfig(Vzw_eSize_Full, 1);
    EXPECT_FALSE(Vzw_fnReadConfig("bad.conf", &oConfig, &strError));
    EXPECT_EQ(strError, "bad.conf:2: teams_10 takes a minimum and a maximum");
    std::ofstream("bad.conf", std::ios::binary) << "team_count 3 4\n";
    EXPECT_FALSE(Vzw_fnReadConfig("bad.conf", &oConfig, &strError));
    EXPECT_EQ(strError, "bad.conf:1: unknown setting 'team_count'");
}

TEST(WorldGenerator, TheToolWritesTheWorldOrRefusesWithAMessage)
{
    // The paths are quoted because the command goes through a shell, which would split them at a
    // space.
    const std::string strTool = std::string("\"") + VZWORLD_PATH + "\" generate ";
    const std::string strContent = " --content \"" + fnSourcePath("data/db/content") + "\" ";
    EXPECT_EQ(fnRun(strTool + "--seed 3 --year 2007 --size small" + strContent + "small"), 0) << fnReadFile("ToolErrors.txt");
    EXPECT_TRUE(fs::exists("small/DYN_cyclist.txt"));

    std::ofstream("huge.conf", std::ios::binary) << "teams_11 12 300\n";
    // Removed so that the search below sees the messages of this run alone; fnRun only ever
    // appends.
    fs::remove("ToolErrors.txt");
    // Status 1 means a world that was refused, while the wrong command lines further down give 2,
    // so a script can tell the two apart.
    EXPECT_EQ(fnRun(strTool + "--seed 3 --year 2007 --size full --config huge.conf" + strContent + "huge"), 1);
    EXPECT_NE(fnReadFile("ToolErrors.txt").find("more than 256"), std::string::npos) << fnReadFile("ToolErrors.txt");
    EXPECT_FALSE(fs::exists("huge"));

    // Wrong command lines.
    for (const char* szArgs : {"--seed 3 --year 2007 --size medium out", "--seed x --year 2007 --size small out",
                               "--seed 3 --year 2007 --size small", "--seed 3 --size small out"})
        EXPECT_EQ(fnRun(strTool + szArgs + strContent), 2) << szArgs;
    // None of the wrong command lines may have written the folder that three of them name.
    EXPECT_FALSE(fs::exists("out"));
}
