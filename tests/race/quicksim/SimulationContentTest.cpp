// The quick simulation's 25 formula libraries as the game ships them (data/GamePlay/Simu): they
// are what their templates give, they load without a report, every formula the simulation looks
// up is there for every relief, they read only what the simulation writes into their library,
// and their values stay in the ranges the simulation relies on.
#include "SimulationLibraries.h"

#include "SimGen.h"
#include "support/LogCapture.h"

#include "DatabaseText.h"
#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "database/DatabaseData.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "core/xml/XmlDocument.h"
#include "race/quicksim/XmlFunctionLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The variables the simulation writes into each library, by library file.
const std::map<std::string, std::set<std::string>> g_mapWritten = {
    {"Main", {"x", "y", "UseRandom", "WasInFailedBreakAway", "WasInFailedPunchers"}},
    {"BreakAway",
     {"x", "Gap", "MadeUneven", "NumCyclists", "TeamRank", "TeamateRank", "SameCountry", "BaroudeurIA",
      "DaysSinceLastBreakaway", "PlayerIsLeader", "MinTimeToTakeLeaderShirt", "MaxTimeFromWhichLeaderShirtCantBeTaken",
      "DifferenceWithPelotonInSeconds_Group1", "DifferenceWithPelotonInSeconds_Group2", "WasInFailedBreakAway",
      "WasInFailedPunchers"}},
    {"Punchers",
     {"x", "Gap", "MadeUneven", "DaysSinceLastBreakaway", "DaysSinceLastPunchers", "WasInFailedBreakAway",
      "PuncherForceAverage"}},
    {"Peloton",
     {"Gap", "MadeUneven", "HasFallen", "HadPuncture", "NumTeamates", "WasInFailedBreakAway", "WasInFailedPunchers"}},
    {"Events", {"NumCyclists", "Recup"}},
};
// The eight rider characteristics, each in a plain and a "_CLASS" form. The list is closed: a
// library that names any other characteristic fails
// FormulasReadOnlyWhatTheSimulationWritesIntoTheirLibrary.
const std::set<std::string> g_setCharacs = {"PL",       "MO",       "SP",        "ACC",       "PAV",       "BAR",
                                            "END",      "RES",      "PL_CLASS",  "MO_CLASS",  "SP_CLASS",  "ACC_CLASS",
                                            "PAV_CLASS", "BAR_CLASS", "END_CLASS", "RES_CLASS"};
// Formulas evaluated with no rider copied into their library first: a characteristic there
// would be some earlier rider's.
const std::set<std::string> g_setRiderless = {
    "AverageSpeed", "BreakAwayStartInPercent", "BreakAwayEndInPercent", "NumCyclists", "ProbaBase_Classic",
    "ProbaBase_LessThan10Stages", "ProbaBase_MoreThan10Stages", "TeamateWork_Classic", "TeamateWork_LessThan10Stages",
    "TeamateWork_MoreThan10Stages", "ProbaBaseToKeepLeaderShirt_LessThan10Stages",
    "ProbaBaseToKeepLeaderShirt_MoreThan10Stages", "TeamateWorkToKeepLeaderShirt_LessThan10Stages",
    "TeamateWorkToKeepLeaderShirt_MoreThan10Stages", "BreakAwaySplitProbability", "MaxTimeFromWhichLeaderShirtCantBeTaken",
    "DifferenceWithPelotonInSeconds_Group1_Classic", "DifferenceWithPelotonInSeconds_Group1_Race",
    "DifferenceWithPelotonInSeconds_Group2", "DifferenceWithPelotonInSeconds_Group3",
    "DifferenceWithPelotonInSeconds_LeaderShirtTaken_Group1", "DifferenceWithPelotonInSeconds_LeaderShirtTaken_Group2",
    "DifferenceWithPelotonInSeconds_LeaderShirtTaken_Group3", "PuncherSuccessProba", "DifferenceWithPelotonInSeconds",
    "ModifOnPreClassification", "FractionInGrupetto", "TimeDiffGrupettoInSec", "FractionInFirstGroup", "NumGroups",
    "MinScoreDifferenceToCreateNewSmallGroup", "TimeDiffInterGroupSelector", "TimeDiffInterGroupInSec1",
    "TimeDiffInterGroupInSec2", "TimeDiffInterGroupInSec3", "TimeDiffGroupGroupSelector", "TimeDiffGroupGroupInSec1",
    "TimeDiffGroupGroupInSec2", "TimeDiffGroupGroupInSec3", "NumEvents", "EventType", "IsCyclistInjured",
    "ProbaToWithdrawInTour"};

// What a formula's value may be: a range, and whether it must be a whole number.
struct SRange
{
    // Spelled as in g_aszLibFiles, without the relief. fnLibraryIndex turns it into an index that
    // the range test uses unchecked, so a misspelt name must not get in here.
    const char* m_szLibrary;
    const char* m_szName;
    // Both bounds belong to the range: a probability of exactly 0 or 1 passes.
    float m_fMin, m_fMax;
    bool m_bWhole; // the simulation takes the integer part: the value itself must be whole
};
// Stands for "no upper bound", but it is still compared like any other maximum, so a score
// difference above one million fails.
constexpr float NO_LIMIT = 1.0e6f;
// Each entry is evaluated on every relief and every random draw. The library is part of the key
// because a formula name can occur twice: NumCyclists must give at least 1 in BreakAway but may
// give 0 in Punchers.
const SRange g_aoRanges[] = {
    {"Main", "AverageSpeed", 30.0f, 50.0f, false},
    {"Main", "BreakAwayStartInPercent", 0.0f, 100.0f, false},
    {"Main", "BreakAwayEndInPercent", 0.0f, 100.0f, false},
    {"BreakAway", "NumCyclists", 1.0f, 20.0f, false},
    {"BreakAway", "ProbaBase_Classic", 0.0f, 1.0f, false},
    {"BreakAway", "ProbaBase_LessThan10Stages", 0.0f, 1.0f, false},
    {"BreakAway", "ProbaBase_MoreThan10Stages", 0.0f, 1.0f, false},
    {"BreakAway", "TeamateWork_Classic", 0.0f, 1.0f, false},
    {"BreakAway", "TeamateWork_LessThan10Stages", 0.0f, 1.0f, false},
    {"BreakAway", "TeamateWork_MoreThan10Stages", 0.0f, 1.0f, false},
    {"BreakAway", "ProbaBaseToKeepLeaderShirt_LessThan10Stages", 0.0f, 1.0f, false},
    {"BreakAway", "ProbaBaseToKeepLeaderShirt_MoreThan10Stages", 0.0f, 1.0f, false},
    {"BreakAway", "TeamateWorkToKeepLeaderShirt_LessThan10Stages", 0.0f, 1.0f, false},
    {"BreakAway", "TeamateWorkToKeepLeaderShirt_MoreThan10Stages", 0.0f, 1.0f, false},
    {"BreakAway", "BreakAwaySplitProbability", 0.0f, 1.0f, false},
    {"BreakAway", "MaxTimeFromWhichLeaderShirtCantBeTaken", 0.0f, 3600.0f, false},
    {"BreakAway", "DifferenceWithPelotonInSeconds_Group1_Classic", 0.0f, 900.0f, false},
    {"BreakAway", "DifferenceWithPelotonInSeconds_Group1_Race", 0.0f, 900.0f, false},
    {"BreakAway", "DifferenceWithPelotonInSeconds_Group2", 0.0f, 900.0f, false},
    {"BreakAway", "DifferenceWithPelotonInSeconds_Group3", 0.0f, 900.0f, false},
    {"BreakAway", "DifferenceWithPelotonInSeconds_LeaderShirtTaken_Group1", 0.0f, 900.0f, false},
    {"BreakAway", "DifferenceWithPelotonInSeconds_LeaderShirtTaken_Group2", 0.0f, 900.0f, false},
    {"BreakAway", "DifferenceWithPelotonInSeconds_LeaderShirtTaken_Group3", 0.0f, 900.0f, false},
    {"Punchers", "NumCyclists", 0.0f, 20.0f, false},
    {"Punchers", "PuncherSuccessProba", 0.0f, 1.0f, false},
    {"Punchers", "DifferenceWithPelotonInSeconds", 0.0f, 900.0f, false},
    {"Peloton", "FractionInGrupetto", 0.0f, 1.0f, false},
    {"Peloton", "TimeDiffGrupettoInSec", 0.0f, 3600.0f, false},
    {"Peloton", "FractionInFirstGroup", 0.0f, 1.0f, false},
    {"Peloton", "NumGroups", 1.0f, 10.0f, true},
    {"Peloton", "MinScoreDifferenceToCreateNewSmallGroup", 0.0f, NO_LIMIT, false},
    {"Peloton", "TimeDiffInterGroupSelector", 1.0f, 3.0f, true},
    {"Peloton", "TimeDiffInterGroupInSec1", 0.0f, 900.0f, false},
    {"Peloton", "TimeDiffInterGroupInSec2", 0.0f, 900.0f, false},
    {"Peloton", "TimeDiffInterGroupInSec3", 0.0f, 900.0f, false},
    {"Peloton", "TimeDiffGroupGroupSelector", 1.0f, 3.0f, true},
    {"Peloton", "TimeDiffGroupGroupInSec1", 0.0f, 1800.0f, false},
    {"Peloton", "TimeDiffGroupGroupInSec2", 0.0f, 1800.0f, false},
    {"Peloton", "TimeDiffGroupGroupInSec3", 0.0f, 1800.0f, false},
    {"Peloton", "PoissonPilote", 0.0f, 20.0f, false},
    {"Events", "NumEvents", 0.0f, 50.0f, false},
    {"Events", "EventType", 1.0f, 2.0f, true},
    {"Events", "IsCyclistInjured", 0.0f, 1.0f, true},
    {"Events", "ProbaToWithdrawInTour", 0.0f, 1.0f, false},
};

// The values each variable takes in a stage, by library ("*" for every library).
struct SDomain
{
    // Only the first character is tested for '*'; any other text must equal a name in
    // g_aszLibFiles, or the entry is never applied.
    const char* m_szLibrary;
    const char* m_szName;
    float m_fMin, m_fMax;
    // Whole values are drawn with both ends included, so 0 to 1 gives a flag that is 0 or 1. The
    // others are drawn from the minimum up to, but not including, the maximum.
    bool m_bWhole;
};
// A "*" entry is written into all five libraries, even those whose formulas do not read it, so
// each library must give a valid address for the name. NumCyclists has two entries because its
// span differs: up to 12 in BreakAway, up to 200 in Events. All entries draw from one generator,
// so adding or moving one changes the values drawn after it.
const SDomain g_aoDomains[] = {
    {"*", "x", 0.0f, 2.0f, false},       {"Main", "y", 0.0f, 4.0f, false},
    {"*", "UseRandom", 0.0f, 1.0f, true}, {"*", "Gap", 0.0f, 30.0f, false},
    {"*", "MadeUneven", 0.0f, 5000.0f, false}, {"BreakAway", "NumCyclists", 1.0f, 12.0f, true},
    {"Events", "NumCyclists", 1.0f, 200.0f, true}, {"*", "Recup", 0.0f, 10.0f, true},
    {"*", "TeamRank", 0.0f, 6.0f, true}, {"*", "TeamateRank", 0.0f, 8.0f, true},
    {"*", "NumTeamates", 0.0f, 8.0f, true}, {"*", "HasFallen", 0.0f, 1.0f, true},
    {"*", "HadPuncture", 0.0f, 1.0f, true}, {"*", "WasInFailedBreakAway", 0.0f, 1.0f, true},
    {"*", "WasInFailedPunchers", 0.0f, 1.0f, true}, {"*", "DaysSinceLastBreakaway", 0.0f, 400.0f, true},
    {"*", "DaysSinceLastPunchers", 0.0f, 400.0f, true}, {"*", "SameCountry", 0.0f, 1.0f, true},
    {"*", "BaroudeurIA", 0.0f, 1.0f, true}, {"*", "PuncherForceAverage", 30.0f, 90.0f, false},
    {"*", "DifferenceWithPelotonInSeconds_Group1", 0.0f, 900.0f, false},
    {"*", "DifferenceWithPelotonInSeconds_Group2", 0.0f, 900.0f, false},
    {"*", "MinTimeToTakeLeaderShirt", 0.0f, 900.0f, false},
    {"*", "MaxTimeFromWhichLeaderShirtCantBeTaken", 0.0f, 900.0f, false},
    {"*", "PlayerIsLeader", 0.0f, 1.0f, true},
};

// Scores the simulation ranks riders by: with the luck off, a rider better in everything
// scores higher.
const std::pair<const char*, const char*> g_aoScores[] = {
    {"Main", "PreClassification"}, {"Main", "Classification_Stage"}, {"Main", "Classification_Sprint_GapLessThan10"},
    {"Main", "Classification_Sprint_GapMoreThan10"}, {"Main", "Classification_FlatCheckpoint"},
    {"Main", "Classification_MountainCheckpoint"}, {"BreakAway", "TeamateValue"},
    {"Punchers", "PuncherForce_GapLessThan10"}, {"Punchers", "PuncherForce_GapMoreThan10"},
};

// The path is relative to the working directory and points into the folder the fixture fills, so
// it is valid only once the fixture has been constructed.
std::string fnPath(const char* _szRelief, const std::string& _strLibrary)
{
    return std::string("GamePlay/Simu/") + _szRelief + "_" + _strLibrary + ".xml";
}

// Gives the position of a library in g_aszLibFiles, which is also its position in the vector of
// loaded libraries in the range test.
int fnLibraryIndex(const std::string& _strLibrary)
{
    // The count must equal the number of entries in g_aszLibFiles; the test that loads every
    // library uses the same 5.
    for (int l = 0; l < 5; ++l)
        if (_strLibrary == g_aszLibFiles[l])
            return l;
    // A caller that casts this to std::size_t without testing it gets a huge index, so names
    // passed in must be known ones.
    return -1;
}

// Every node of an element's tree, depth first.
void fnWalk(const TiXmlElement& _roElement, const std::function<void(const TiXmlElement&)>& _fnVisit)
{
    // The element itself is visited before its children, so the walk over a formula starts with
    // the formula's own node.
    _fnVisit(_roElement);
    // An element handle converts to false once there is no further sibling, which ends the loop.
    // Recursion goes as deep as the XML is nested.
    for (TiXmlElement oChild = _roElement.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
        fnWalk(oChild, _fnVisit);
}

// Gives each test the reference database, a local copy of the shipped libraries and a freshly
// seeded random generator. GoogleTest builds a new fixture for each test, so all of this is
// repeated every time and no test depends on the state another one left. The database is connected
// in the constructor, before a test body can load a library.
class SimulationContentTest : public ::testing::Test
{
protected:
    // Failures here are recorded with EXPECT, since GoogleTest's ASSERT macros return from the
    // function and cannot be used in a constructor. A failed read therefore does not stop the test
    // body from running.
    SimulationContentTest()
    {
        std::string strError;
        EXPECT_TRUE(Vzdb_fnReadFolder(SIMCONTENT_REFERENCE, m_oDatabase, &strError)) << strError;
        // The slot calls back into this very fixture, so it may answer only while the fixture is
        // alive.
        m_oDatabaseSlot.m_fn_vSetDelegate(this, &SimulationContentTest::m_fn_poAnswerDatabase);
        // From here on, whoever raises the event for the database receives m_oDatabase.
        Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oDatabaseSlot);
        // The libraries are read where the game reads them, where their trace files go too.
        fs::create_directories("GamePlay/Simu");
        // Overwriting is needed because the copy runs again for each test: without that option
        // copy_file throws when the target is already there. It also replaces copies left by an
        // earlier run.
        for (const fs::directory_entry& roEntry : fs::directory_iterator(SIMCONTENT_LIBRARIES))
            fs::copy_file(roEntry.path(), fs::path("GamePlay/Simu") / roEntry.path().filename(), fs::copy_options::overwrite_existing);
        // The generator is dropped before the seeding, not after, so that the seed goes to the one
        // the test will use. Every test then starts from the same random sequence, whatever ran
        // before it.
        fn_vDeleteRandom();
        fn_poGetRandom()->m_fn_vSetSeed(45);
    }

    // Returns a new library owned by the caller, so values written into it do not reach another
    // load. The pointer is never null: a failed load is recorded as a test failure and the library
    // is returned all the same, as ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<XmlFunctionLib> m_fn_poLoad(const char* _szRelief, const std::string& _strLibrary)
    {
        auto poLib = std::make_unique<XmlFunctionLib>(1);
        EXPECT_TRUE(poLib->m_fn_bLoadFile(fnPath(_szRelief, _strLibrary).c_str())) << _szRelief << " " << _strLibrary;
        return poLib;
    }

    // Hands out the address of a member; the fixture keeps ownership.
    DBS_CDatabaseData* m_fn_poAnswerDatabase() { return &m_oDatabase; }

    // Declared before the slot, so it is destroyed after it: the object whose address the slot
    // hands out outlives the slot.
    DBS_CDatabaseData m_oDatabase{nullptr};
    Reg_CSlot<DBS_CDatabaseData*()> m_oDatabaseSlot;
};

} // namespace

// Runs the generator on the templates against the shipped libraries and passes only if it succeeds
// and names no stale file.
TEST_F(SimulationContentTest, TheCommittedLibrariesAreWhatTheTemplatesGive)
{
    std::vector<std::string> vecStale;
    std::string strError;
    // Stops here on failure, because an empty vecStale means nothing unless the generator ran to
    // its end.
    ASSERT_TRUE(Vzsg_fnGenerate(SIMCONTENT_TEMPLATES, SIMCONTENT_LIBRARIES, true, &vecStale, &strError)) << strError;
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(vecStale.empty()) << vecStale.front() << " differs: run vzsimgen and commit its output";
}

// Compares the formulas in both directions. Each name in the lookup list must be found, and the
// total must equal the length of the list: with 10 names all found but 11 functions held, one
// formula is extra.
TEST_F(SimulationContentTest, EveryLibraryLoadsWithoutAReportAndHoldsEveryFormula)
{
    // Must exist before the first load, or reports made while loading would be missed.
    LogCapture oLog;
    for (const char* szRelief : g_aszSimReliefs)
        for (int l = 0; l < 5; ++l)
        {
            const auto poLib = m_fn_poLoad(szRelief, g_aszLibFiles[l]);
            EXPECT_EQ(poLib->m_fn_strGetName(), std::string(szRelief) + "_" + g_aszLibFiles[l]);
            EXPECT_TRUE(fs::exists(std::string("GamePlay/Simu/Simu_") + szRelief + "_" + g_aszLibFiles[l] + ".log"));
            for (const std::string& strName : g_vecLibFormulas[static_cast<std::size_t>(l)])
                EXPECT_NE(poLib->m_fn_poGetFunction(strName.c_str()), nullptr) << szRelief << " " << strName;
            // This count proves there are no extra formulas only as long as g_vecLibFormulas lists
            // no name twice within a library.
            EXPECT_EQ(poLib->m_fn_iGetNumFunctions(), static_cast<int>(g_vecLibFormulas[static_cast<std::size_t>(l)].size()))
                << szRelief << " " << g_aszLibFiles[l] << " holds a formula the simulation never looks up";
        }
    // Checked once after all the loads, so one report from any library fails the test; the
    // captured text in the message shows which.
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! "), 0u) << oLog.m_fn_strText();
}

// Inspects the XML instead of evaluating it, so it also covers parts of a formula that a given set
// of values would not reach.
TEST_F(SimulationContentTest, FormulasReadOnlyWhatTheSimulationWritesIntoTheirLibrary)
{
    for (const char* szRelief : g_aszSimReliefs)
        for (const char* szLibrary : g_aszLibFiles)
        {
            TiXmlDocument oDocument(fnPath(szRelief, szLibrary).c_str());
            // Ends the whole test at the first unreadable file, since the loop below needs a root
            // element.
            ASSERT_TRUE(oDocument.LoadFile());
            // Uses at() because the map is constant and a library without an entry should throw,
            // not pass as one with no variables.
            const std::set<std::string>& setWritten = g_mapWritten.at(szLibrary);
            // Compares the text, as == on two character pointers would compare addresses. In
            // Events no formula may read a rider, whether or not it is listed in g_setRiderless.
            const bool bEvents = std::strcmp(szLibrary, "Events") == 0;
            for (TiXmlElement oFunction = oDocument.RootElement().FirstChildElement(); oFunction;
                 oFunction = oFunction.NextSiblingElement())
            {
                // Each child of the root must carry a name: a std::string cannot be built from a
                // null pointer.
                const std::string strFormula = oFunction.Attribute("name");
                // Matched by formula name alone, so an entry applies to every library that has
                // that name: NumCyclists covers both BreakAway and Punchers.
                const bool bRiderless = g_setRiderless.count(strFormula) != 0;
                fnWalk(oFunction, [&](const TiXmlElement& _roNode) {
                    const std::string strTag = _roNode.Value();
                    // A weight names its variable in the "variable" attribute, other nodes in
                    // "name". The result is null when the attribute is missing, so it is used only
                    // under the tags that need it.
                    const char* szName = _roNode.Attribute(strTag == "weight" ? "variable" : "name");
                    const std::string strWhere = std::string(szRelief) + "_" + szLibrary + " " + strFormula + ": ";
                    // A weight without a "variable" attribute reads no variable and is skipped; a
                    // variable node is expected to have its name.
                    if (strTag == "variable" || (strTag == "weight" && szName != nullptr))
                    {
                        EXPECT_EQ(setWritten.count(szName), 1u) << strWhere << "reads variable " << szName;
                        // The pace is known before any variable of its library is written.
                        EXPECT_NE(strFormula, "AverageSpeed") << strWhere << "reads variable " << szName;
                    }
                    if (strTag == "inrace_charac")
                    {
                        // Two separate rules: the characteristic must be a known one, and the
                        // formula must be one that has a rider to read it from.
                        EXPECT_EQ(g_setCharacs.count(szName), 1u) << strWhere << "reads characteristic " << szName;
                        EXPECT_FALSE(bRiderless || bEvents) << strWhere << "reads characteristic " << szName << " of no rider";
                    }
                    // Only the presence of a rider is checked for orders and tactics; their names
                    // are not compared with any list.
                    if (strTag == "inrace_order" || strTag == "inrace_tactic")
                    {
                        EXPECT_FALSE(bRiderless || bEvents) << strWhere << "reads the orders of no rider";
                    }
                });
            }
        }
}

// For each relief, fills the five libraries with random riders and variables 1000 times and
// evaluates every formula of g_aoRanges on each draw. It then checks two relations between
// formulas that single ranges cannot express.
TEST_F(SimulationContentTest, ValuesStayInTheirRangesOnRandomRiders)
{
    // The test's inputs come from their own generator, apart from the game's. The engine's
    // sequence is fixed by the C++ standard, but the distributions are not, so another standard
    // library may draw other values from the same seed.
    std::mt19937 oDraw(45);
    auto fnUniform = [&](float _fMin, float _fMax, bool _bWhole) {
        if (_bWhole)
            return static_cast<float>(std::uniform_int_distribution<int>(static_cast<int>(_fMin), static_cast<int>(_fMax))(oDraw));
        return std::uniform_real_distribution<float>(_fMin, _fMax)(oDraw);
    };
    for (const char* szRelief : g_aszSimReliefs)
    {
        // Loaded once per relief and kept in the order of g_aszLibFiles, which the fixed indices 0
        // for Main and 3 for Peloton below rely on.
        std::vector<std::unique_ptr<XmlFunctionLib>> vecLibs;
        for (const char* szLibrary : g_aszLibFiles)
            vecLibs.push_back(m_fn_poLoad(szRelief, szLibrary));
        for (int e = 0; e < 1000; ++e)
        {
            // Each library gets its own draws: x in Main and x in BreakAway differ within the same
            // pass.
            for (std::size_t l = 0; l < vecLibs.size(); ++l)
            {
                // A reference into the library's own rider, so the writes below are what its
                // formulas evaluate next.
                IRS2_SCyclistCharacs& roCharacs = vecLibs[l]->m_fn_poGetCurrentRider()->m_oCharacs;
                for (float* pfValue : {&roCharacs.m_fPlain, &roCharacs.m_fMountain, &roCharacs.m_fSprint, &roCharacs.m_fAcceleration,
                                       &roCharacs.m_fCobble, &roCharacs.m_fBaroudeur, &roCharacs.m_fEndurance, &roCharacs.m_fResistance})
                    *pfValue = fnUniform(30.0f, 90.0f, false);
                for (const SDomain& roDomain : g_aoDomains)
                    if (roDomain.m_szLibrary[0] == '*' || std::strcmp(roDomain.m_szLibrary, g_aszLibFiles[l]) == 0)
                        *vecLibs[l]->m_fn_pfGetVariable(roDomain.m_szName) = fnUniform(roDomain.m_fMin, roDomain.m_fMax, roDomain.m_bWhole);
            }
            for (const SRange& roRange : g_aoRanges)
            {
                XmlFunction* poFunction = vecLibs[static_cast<std::size_t>(fnLibraryIndex(roRange.m_szLibrary))]->m_fn_poGetFunction(roRange.m_szName);
                // Must come before the evaluation, which dereferences the pointer. It also covers
                // the unchecked lookups further down, whose four formulas are all listed in
                // g_aoRanges.
                ASSERT_NE(poFunction, nullptr) << roRange.m_szName;
                const float fValue = poFunction->m_fn_fEvaluate();
                EXPECT_TRUE(std::isfinite(fValue) && fValue >= roRange.m_fMin && fValue <= roRange.m_fMax)
                    << szRelief << " " << roRange.m_szLibrary << "." << roRange.m_szName << " = " << fValue;
                if (roRange.m_bWhole)
                {
                    // An exact comparison is right here: 2.0 equals its truncation, while 2.5
                    // truncates to 2 and fails.
                    EXPECT_EQ(fValue, std::trunc(fValue)) << szRelief << " " << roRange.m_szName;
                }
            }
            // The first big group leaves at least one rider for each big group behind it, in
            // every peloton of ten riders or more that splits.
            XmlFunctionLib& roPeloton = *vecLibs[3];
            // Evaluated anew, so the checks below use this value and not the one tested in the
            // range loop.
            const int iNumGroups = static_cast<int>(roPeloton.m_fn_poGetFunction("NumGroups")->m_fn_fEvaluate());
            const float fFraction = roPeloton.m_fn_poGetFunction("FractionInFirstGroup")->m_fn_fEvaluate();
            // The group count does not change inside the loop, so with a single group the body
            // never runs.
            for (int r = 10; r <= 200 && iNumGroups >= 2; ++r)
            {
                // With 3 groups and 10 riders the limit is 10 - 2 = 8. A fraction of 0.85 gives
                // 8.5, cut to 8, and passes; 0.95 gives 9 and fails, as one rider would be left
                // for two groups.
                ASSERT_LE(static_cast<int>(fFraction * static_cast<float>(r)), r - (iNumGroups - 1))
                    << szRelief << ": " << fFraction << " of " << r << " riders in " << iNumGroups << " groups";
            }
            const float fStart = vecLibs[0]->m_fn_poGetFunction("BreakAwayStartInPercent")->m_fn_fEvaluate();
            const float fEnd = vecLibs[0]->m_fn_poGetFunction("BreakAwayEndInPercent")->m_fn_fEvaluate();
            // The breakaway must end strictly after it starts; equal percentages fail.
            EXPECT_LT(fStart, fEnd) << szRelief;
        }
    }
}

// Evaluates each score for two riders who differ only in their characteristics, 60 against 75 in
// all eight. Everything else in the library stays the same between the two evaluations, so a
// difference comes from the rider alone.
TEST_F(SimulationContentTest, ABetterRiderScoresHigherWhenLuckIsOff)
{
    for (const char* szRelief : g_aszSimReliefs)
        for (const auto& [szLibrary, szName] : g_aoScores)
        {
            const auto poLib = m_fn_poLoad(szRelief, szLibrary);
            *poLib->m_fn_pfGetVariable("UseRandom") = 0.0f;
            *poLib->m_fn_pfGetVariable("x") = 1.0f;
            // Index 0 holds the score of the weaker rider, index 1 that of the better one.
            float afScores[2] = {};
            for (int b = 0; b < 2; ++b)
            {
                // The same rider object is overwritten for the second pass, so the formula must be
                // evaluated again after the writes.
                IRS2_SCyclistCharacs& roCharacs = poLib->m_fn_poGetCurrentRider()->m_oCharacs;
                for (float* pfValue : {&roCharacs.m_fPlain, &roCharacs.m_fMountain, &roCharacs.m_fSprint, &roCharacs.m_fAcceleration,
                                       &roCharacs.m_fCobble, &roCharacs.m_fBaroudeur, &roCharacs.m_fEndurance, &roCharacs.m_fResistance})
                    *pfValue = b == 0 ? 60.0f : 75.0f;
                afScores[b] = poLib->m_fn_poGetFunction(szName)->m_fn_fEvaluate();
            }
            // Strictly greater: a score that ignores the characteristics would give two equal
            // values and fail.
            EXPECT_GT(afScores[1], afScores[0]) << szRelief << " " << szName;
        }
}

// The recovery states from the freshest to the most spent are 1, 2, 3, 7, 4, 5, 6 (7 is the even
// one, which neither helps nor hurts a rider's day): a tour's fatigue give-ups follow that order
// on every relief, the even state no more often than state 4 and no less than state 3.
TEST_F(SimulationContentTest, RidersGiveUpMoreOftenTheWorseTheirRecoveryState)
{
    const int aiBySeverity[] = {1, 2, 3, 7, 4, 5, 6};
    for (const char* szRelief : g_aszSimReliefs)
    {
        const auto poLib = m_fn_poLoad(szRelief, "Events");
        // Looked up once and evaluated again for each state; only Recup changes between
        // evaluations.
        XmlFunction* poGiveUp = poLib->m_fn_poGetFunction("ProbaToWithdrawInTour");
        ASSERT_NE(poGiveUp, nullptr) << szRelief;
        // Starting from 0 with a strict comparison means that even the freshest state must have
        // some chance of giving up.
        float fPrevious = 0.0f;
        for (int iState : aiBySeverity)
        {
            *poLib->m_fn_pfGetVariable("Recup") = static_cast<float>(iState);
            const float fProbability = poGiveUp->m_fn_fEvaluate();
            // Each state is compared with the one before it in aiBySeverity, so the order of that
            // array is the rule being tested, and two states with equal probabilities fail.
            EXPECT_GT(fProbability, fPrevious) << szRelief << ", recovery state " << iState;
            // A much tighter cap than the 0 to 1 allowed in g_aoRanges, where Recup is also drawn
            // outside the seven states, from 0 to 10.
            EXPECT_LT(fProbability, 0.1f) << szRelief << ", recovery state " << iState;
            fPrevious = fProbability;
        }
    }
}
