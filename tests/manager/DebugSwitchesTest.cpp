// The developer's switches file of a career game, "./UserHome/Debug/Processes.xml": processes
// switched off, news switched off and chosen races, read in local-data mode only; and damaged
// files, which change nothing beyond their valid elements.
#include "ManagerTestSupport.h"

#include "services/ResourceManager.h"
#include "manager/base/GameProcess.h"
#include "manager/modes/GameManagerFactory.h"
#include "manager/modes/GameManager_Career.h"
#include "support/FileMutator.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Relative to the working directory, so the tests write into the directory they are run from.
constexpr const char* g_szSwitchesFile = "UserHome/Debug/Processes.xml";

// Replaces the whole file. It stays on disk after the test, so a test that needs it absent has to
// remove it.
void fnWriteSwitches(const std::string& _strText)
{
    // An output stream does not create missing directories; this call does, and accepts those that
    // already exist.
    std::filesystem::create_directories("UserHome/Debug");
    // Binary mode keeps the bytes as given, without newline translation, which matters for the
    // damaged files. The stream closes when the function returns, so the text is complete before a
    // game reads it.
    std::ofstream oFile(g_szSwitchesFile, std::ios::binary | std::ios::trunc);
    oFile << _strText;
}

// A test writes the file first and builds the career afterwards, since the file is read during
// construction. The manager is declared last and so destroyed first, while the database it was
// given as a plain pointer still exists.
class DebugSwitchesTest : public ::testing::Test
{
protected:
    // The second argument turns local-data mode on, without which the file is ignored; one test
    // below replaces this instance with one where it is off.
    void SetUp() override { RessourceManager::m_fn_vCreate("Vazuvav", true, "install/"); }
    void TearDown() override { RessourceManager::m_fn_vDestroy(); }

    // A career game, which reads the file as it is built.
    GM2_CGameManager_Career& m_fn_roNewCareer()
    {
        // The new game is built before the assignment destroys the previous one, so a reference
        // returned by an earlier call is no longer valid after this.
        m_poManager = GM2_fnNewGameManager(GM2_eGameMode_Career, m_poDatabase.get());
        // A cast to a reference throws if the factory returns another kind of manager, so the test
        // fails here instead of going on with a wrong type.
        return dynamic_cast<GM2_CGameManager_Career&>(*m_poManager);
    }
    // Gives the stored number and not just true or false, so a test can see a value such as 7. An
    // unknown name fails the test and gives -1; a fatal assertion cannot be used in a function
    // that returns a value.
    int m_fn_bIsEnabled(const char* _szProcess)
    {
        GM2_CGameProcess* poProcess = m_poManager->m_fn_poGetProcess(_szProcess);
        EXPECT_NE(poProcess, nullptr) << _szProcess;
        return poProcess != nullptr ? poProcess->m_fn_bIsEnabled() : -1;
    }
    int m_fn_bIsNewsEnabled() { return m_poManager->m_fn_roGetCommonNews().m_bEnabled; }
    // The processes switched off.
    std::set<std::string> m_fn_oDisabled()
    {
        // A set, so that comparisons do not depend on the order in which the manager holds its
        // processes.
        std::set<std::string> oNames;
        for (const GM2_CGameProcess* poProcess : m_poManager->m_fn_roGetProcesses())
            if (!poProcess->m_fn_bIsEnabled())
                oNames.emplace(poProcess->m_fn_szGetName());
        return oNames;
    }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("game");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    std::unique_ptr<GM2_CGameManager_Abstract> m_poManager;
};

} // namespace

TEST_F(DebugSwitchesTest, ProcessesNewsAndRacesAreSwitchedByTheFile)
{
    // For a race any "selected" other than 0 counts, even -2, and an absent one counts as 0. Race
    // 3 is therefore taken twice and race 1 not at all.
    fnWriteSwitches("<Debug>\n"
                    "  <Process name=\"training\"/>\n"
                    "  <Process name=\"Medias\" enabled=\"0\"/>\n"
                    "  <Process name=\"Sponsor\" enabled=\"7\"/>\n"
                    "  <News/>\n"
                    "  <Race IDrace=\"3\" selected=\"1\"/>\n"
                    "  <Race IDrace=\"1\"/>\n"
                    "  <Race IDrace=\"3\" selected=\"-2\"/>\n"
                    "</Debug>\n");
    GM2_CGameManager_Career& roCareer = m_fn_roNewCareer();
    // Names are matched whatever their letter case; an absent "enabled" counts as 0.
    EXPECT_EQ(m_fn_oDisabled(), (std::set<std::string>{"Training", "Medias"}));
    // The number is stored as written and not reduced to 1; anything but 0 leaves the process on.
    EXPECT_EQ(m_fn_bIsEnabled("Sponsor"), 7);
    EXPECT_EQ(m_fn_bIsNewsEnabled(), 0);
    // A race listed twice is kept twice.
    EXPECT_EQ(roCareer.m_fn_roGetSelectedRaces(), (std::vector<int>{3, 3}));
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT !"), 0u);
}

// An absent News element and one without "enabled" differ: the first leaves the news on, the
// second switches them off.
TEST_F(DebugSwitchesTest, NewsStayOnWithoutANewsElementAndOnlyItsFirstCounts)
{
    fnWriteSwitches("<Debug><Process name=\"Medias\" enabled=\"0\"/></Debug>");
    m_fn_roNewCareer();
    EXPECT_EQ(m_fn_bIsNewsEnabled(), 1);

    fnWriteSwitches("<Debug><News enabled=\"1\"/><News enabled=\"0\"/></Debug>");
    m_fn_roNewCareer();
    EXPECT_EQ(m_fn_bIsNewsEnabled(), 1);
}

TEST_F(DebugSwitchesTest, EveryElementFromTheFirstOfAKindCountsWhateverItsName)
{
    // Processes are read from the first Process on, so the Other element leaves Sponsor on. Races
    // are read from the first Race on, by IDrace: 9, then Course 2, then 4 from the Process named
    // Scout. The Process without a name changes nothing.
    fnWriteSwitches("<Debug>\n"
                    "  <Other name=\"Sponsor\" enabled=\"0\"/>\n"
                    "  <Race IDrace=\"9\" selected=\"1\"/>\n"
                    "  <Process name=\"Training\" enabled=\"0\"/>\n"
                    "  <Switch name=\"Medias\" enabled=\"0\"/>\n"
                    "  <Process enabled=\"0\"/>\n"
                    "  <Course IDrace=\"2\" selected=\"1\"/>\n"
                    "  <Process name=\"Scout\" IDrace=\"4\" selected=\"1\" enabled=\"0\"/>\n"
                    "</Debug>\n");
    GM2_CGameManager_Career& roCareer = m_fn_roNewCareer();
    // Before the first Process nothing counts; after it, anything with a name.
    EXPECT_EQ(m_fn_oDisabled(), (std::set<std::string>{"Training", "Scout", "Medias"}));
    EXPECT_EQ(roCareer.m_fn_roGetSelectedRaces(), (std::vector<int>{9, 2, 4}));
}

TEST_F(DebugSwitchesTest, AnUnknownProcessIsReportedAndTheRestIsRead)
{
    // The unknown name stands first, so Medias and race 5 show that reading goes on after the
    // report.
    fnWriteSwitches("<Debug><Process name=\"No Such Process\" enabled=\"0\"/>"
                    "<Process name=\"Medias\" enabled=\"0\"/><Race IDrace=\"5\" selected=\"1\"/></Debug>");
    GM2_CGameManager_Career& roCareer = m_fn_roNewCareer();
    EXPECT_EQ(m_oLog.m_fn_uiCount("Process non trouv"), 1u);
    EXPECT_TRUE(m_oLog.m_fn_bContains(": No Such Process"));
    EXPECT_EQ(m_fn_oDisabled(), (std::set<std::string>{"Medias"}));
    EXPECT_EQ(roCareer.m_fn_roGetSelectedRaces(), (std::vector<int>{5}));
}

TEST_F(DebugSwitchesTest, OutsideLocalDataTheFileIsIgnored)
{
    // One element of each kind, each of which would change something if the file were read.
    fnWriteSwitches("<Debug><Process name=\"Medias\" enabled=\"0\"/><News enabled=\"0\"/>"
                    "<Race IDrace=\"5\" selected=\"1\"/></Debug>");
    // The instance made by SetUp has to go first, to be created again with local-data mode off.
    RessourceManager::m_fn_vDestroy();
    RessourceManager::m_fn_vCreate("Vazuvav", false, "install/");
    GM2_CGameManager_Career& roCareer = m_fn_roNewCareer();
    EXPECT_TRUE(m_fn_oDisabled().empty());
    EXPECT_EQ(m_fn_bIsNewsEnabled(), 1);
    EXPECT_TRUE(roCareer.m_fn_roGetSelectedRaces().empty());

    // Nor without the resource manager at all.
    RessourceManager::m_fn_vDestroy();
    // TearDown will call m_fn_vDestroy once more after this, so that call has to accept that there
    // is no instance.
    m_fn_roNewCareer();
    EXPECT_TRUE(m_fn_oDisabled().empty());
}

// The text with the unclosed Debug holds a complete Process element, yet Medias stays on: a file
// that does not parse is dropped as a whole.
TEST_F(DebugSwitchesTest, MissingEmptyOrBrokenFilesChangeNothing)
{
    const char* aszTexts[] = {
        nullptr, // no file
        "",
        "not xml at all",
        "<Debug><Process name=\"Medias\" enabled=\"0\"/>",
        "<?xml version=\"1.0\"?>",
        "<Debug/>",
    };
    for (const char* szText : aszTexts)
    {
        // Clears what the previous pass or an earlier test left behind; otherwise the case without
        // a file would read an old one.
        std::filesystem::remove_all("UserHome");
        // The null entry must not reach fnWriteSwitches, whose std::string parameter cannot be
        // built from a null pointer.
        if (szText != nullptr)
            fnWriteSwitches(szText);
        GM2_CGameManager_Career& roCareer = m_fn_roNewCareer();
        EXPECT_TRUE(m_fn_oDisabled().empty()) << (szText ? szText : "(none)");
        EXPECT_EQ(m_fn_bIsNewsEnabled(), 1);
        EXPECT_TRUE(roCareer.m_fn_roGetSelectedRaces().empty());
    }
}

// Spaces around a number are accepted, so Training goes off, and so is a minus sign. Hexadecimal,
// an exponent, trailing letters and a number too large for an int are refused, and the process,
// news or race concerned stays as it was.
TEST_F(DebugSwitchesTest, ANumberThatIsNoIntegerIsReportedAndItsElementChangesNothing)
{
    fnWriteSwitches("<Debug>\n"
                    "  <Process name=\"Medias\" enabled=\"off\"/>\n"
                    "  <Process name=\"Sponsor\" enabled=\"99999999999999999999\"/>\n"
                    "  <Process name=\"Scout\" enabled=\"0x10\"/>\n"
                    "  <Process name=\"Training\" enabled=\" 0 \"/>\n"
                    "  <News enabled=\"\"/>\n"
                    "  <Race IDrace=\"7x\" selected=\"1\"/>\n"
                    "  <Race IDrace=\"8\" selected=\"1e3\"/>\n"
                    "  <Race IDrace=\"-4\" selected=\"1\"/>\n"
                    "</Debug>\n");
    GM2_CGameManager_Career& roCareer = m_fn_roNewCareer();
    EXPECT_EQ(m_fn_oDisabled(), (std::set<std::string>{"Training"}));
    EXPECT_EQ(m_fn_bIsNewsEnabled(), 1);
    EXPECT_EQ(roCareer.m_fn_roGetSelectedRaces(), (std::vector<int>{-4}));
    // Three processes (Medias, Sponsor, Scout), the News element and the races 7x and 1e3.
    EXPECT_EQ(m_oLog.m_fn_uiCount("is not an integer, the element is ignored"), 6u);
    // Kept, as the file says, but named: no race of the game has that key.
    EXPECT_EQ(m_oLog.m_fn_uiCount("race -4 is no race of the game: it selects no stage"), 1u);
}

TEST_F(DebugSwitchesTest, DamagedFilesNeverCrashTheReader)
{
    const std::string strValid = "<?xml version=\"1.0\"?>\n<Debug>\n"
                                 "  <Process name=\"Training\" enabled=\"0\"/>\n"
                                 "  <Process name=\"Medias\" enabled=\"1\"/>\n"
                                 "  <News enabled=\"0\"/>\n"
                                 "  <Race IDrace=\"3\" selected=\"1\"/>\n"
                                 "  <Race IDrace=\"2\" selected=\"0\"/>\n"
                                 "</Debug>\n";
    const std::vector<std::uint8_t> oValid(strValid.begin(), strValid.end());
    const std::uint32_t auiWords[] = {0, 0x3C3C3C3C, 0x3E3E3E3E, 0x22222222, 0x39393939, 0x2F2F2F2F, 0xFFFFFFFF};
    // One career serves for all the files; the loop calls the reader directly instead of building
    // a game each time.
    GM2_CGameManager_Career& roCareer = m_fn_roNewCareer();
    CReportCounter oCounter;
    Log_fnSetHook(&oCounter);
    // A fixed seed gives the same sequence of files on each run, so the number in a failure
    // message leads back to the same file.
    std::mt19937 oRandom(27);
    for (int i = 0; i < 1500; ++i)
    {
        // Each file is made from the valid text and not from the previous result, so the damage
        // does not pile up.
        const std::vector<std::uint8_t> oBytes = fnMutateFile(oValid, oRandom, auiWords);
        fnWriteSwitches(std::string(oBytes.begin(), oBytes.end()));
        // A selected race needs an element and an element needs a '<', which gives the bound
        // below. A list that grew from one read to the next would soon exceed it.
        roCareer.m_fn_vReadDebugProcesses();
        // At most one race per element of the file.
        ASSERT_LE(roCareer.m_fn_roGetSelectedRaces().size(), static_cast<std::size_t>(std::count(oBytes.begin(), oBytes.end(), '<')))
            << "file " << i;
        // A read changes only the processes its file names, so all are switched on again, and the
        // news after them; otherwise one file's effects would carry over to the next.
        for (GM2_CGameProcess* poProcess : m_poManager->m_fn_roGetProcesses())
            poProcess->m_fn_vSetEnabled(1);
        m_poManager->m_fn_roGetCommonNews().m_bEnabled = 1;
    }
    Log_fnSetHook(nullptr);
}
