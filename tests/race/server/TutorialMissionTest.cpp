// The tutorial missions: the mission table and its forbidden tactics, the step timer, the
// scenario files read into a road race of the profiles world (5 teams of 8), the race's state
// written back in the same format, and bad scenario files and names.
#include "RaceHarness.h"

#include "core/xml/XmlDocument.h"
#include "manager/base/GameManager_Common.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/NormalRace.h"
#include "race/server/events/TutorialMission.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs the tutorial missions against a real road race that the fixture builds anew for each test.
// A test writes scenario XML into the Tutorial folder, builds a mission by name on that race, then
// loads or updates it and reads position, line and energy back from the riders. Saving goes the
// other way, through the race itself, and needs a template file in the same folder. Riders are
// addressed by their index in the race's manager, while the files name them by ID. Paths are
// relative to the working directory, so the tests share that folder's contents while they run
// there.
class TutorialMissionTest : public ::testing::Test
{
protected:
    TutorialMissionTest() : m_oGame(RACE_TT_WORLD)
    {
        std::filesystem::create_directories("Tutorial");
        // The course comes before the race because the race's arguments are made from it.
        m_oCourse = fnBuildCourse(fnTestRoute(3000.0f));
        m_poRace = std::make_unique<IRS2_CNormalRace>(fnRaceArguments(1, m_oCourse));
    }

    static void s_fn_vWrite(const std::string& _strName, const std::string& _strText)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a mission opens it. An existing file of that name is replaced.
        std::ofstream(std::string("Tutorial/") + _strName) << _strText;
    }
    IRS2_CAbstractCyclist* m_fn_poRider(int _iIndex) { return m_poRace->m_fn_poGetCyclistManager()->m_fn_poGetCyclist(_iIndex); }
    std::string m_fn_strID(int _iIndex) { return std::to_string(m_fn_poRider(_iIndex)->m_fn_iGetID()); }

    // Members are destroyed in reverse order, so the race goes first, while the course and the
    // game it was built on still exist.
    CFixtureGame m_oGame;
    GM2_CGameManager_Common m_oCommon;
    CTestCourse m_oCourse;
    std::unique_ptr<IRS2_CNormalRace> m_poRace;
};

} // namespace

TEST_F(TutorialMissionTest, TheMissionNameChoosesTheMissionAndItsForbiddenTactics)
{
    struct SCase
    {
        const char* m_szName;
        int m_iIndex;
        bool m_bFound;
    };
    // The match is exact and case-sensitive: "Mission_2" gives index 1, "mission_2" gives 0. Index
    // 0 is also Mission_1's, so the index alone can't tell a missing name; only the report does.
    const SCase aoCases[] = {{"Mission_1", 0, true}, {"Mission_2", 1, true}, {"Mission_4", 3, true}, {"Mission_5", 4, true},
                             {"mission_2", 0, false}, {"Mission_6", 0, false}, {"", 0, false}};
    for (const SCase& roCase : aoCases)
    {
        // A recorder per case, made before the mission, catches what its construction reports and
        // keeps the counts of the cases apart.
        CRaceReports oReports;
        IRS2_CTutorialMission oMission(roCase.m_szName, m_poRace.get());
        EXPECT_EQ(oMission.m_fn_iGetMissionIndex(), roCase.m_iIndex) << roCase.m_szName;
        EXPECT_EQ(oReports.m_fn_uiCount("mission name not found, There won't be any AI"), roCase.m_bFound ? 0u : 1u)
            << roCase.m_szName;
        // These five are forbidden whatever the mission, even when the name was not found.
        for (const int eTactic : {eAI_Tactic_Attack, eAI_Tactic_WarnRaton, eAI_Tactic_Harden, eAI_Tactic_MetsLeFeuAuBitume,
                                  eAI_Tactic_AttackPositionAlone})
            EXPECT_TRUE(oMission.m_fn_bForbidsTactic(eTactic)) << roCase.m_szName << " " << eTactic;
        EXPECT_FALSE(oMission.m_fn_bForbidsTactic(eAI_Tactic_Follow)) << roCase.m_szName;
        // Two tactics depend on the mission: one is forbidden at index 1 only, the other at index
        // 3 only. A name not found falls back to index 0 and so forbids neither.
        EXPECT_EQ(oMission.m_fn_bForbidsTactic(eAI_Tactic_AttackCounter), roCase.m_iIndex == 1) << roCase.m_szName;
        EXPECT_EQ(oMission.m_fn_bForbidsTactic(eAI_Tactic_TrainReturn), roCase.m_iIndex == 3) << roCase.m_szName;
    }
}

TEST_F(TutorialMissionTest, TheStepRunsOnceASecondDroppingTheExcess)
{
    IRS2_CTutorialMission oMission("Mission_1", m_poRace.get());
    // 0.4 s frames: the first runs the step, then every third (timer 0.4, 0.8, 1.2).
    std::vector<int> vecStepFrames;
    // The step at 1.2 s puts the timer back to 0, not to 0.2. Carrying the 0.2 s over would bring
    // later steps sooner than every third frame.
    for (int iFrame = 1; iFrame <= 9; ++iFrame)
    {
        const int iBefore = oMission.m_fn_iGetNumSteps();
        oMission.m_fn_vUpdate(0.4f);
        if (oMission.m_fn_iGetNumSteps() > iBefore)
            vecStepFrames.push_back(iFrame);
    }
    EXPECT_EQ(vecStepFrames, (std::vector<int>{1, 4, 7}));

    // A new mission, since the first one's timer is already partway. One 2.5 s frame gives a
    // single step and no catching up: the timer ends at 0, not at 1.5 or 0.5.
    IRS2_CTutorialMission oLong("Mission_1", m_poRace.get());
    oLong.m_fn_vUpdate(2.5f);
    EXPECT_EQ(oLong.m_fn_iGetNumSteps(), 1);
    EXPECT_FLOAT_EQ(oLong.m_fn_fGetStepTimer(), 0.0f);
}

TEST_F(TutorialMissionTest, AScenarioPutsTheListedRidersInPlace)
{
    // Rider 2 appears only in an element that is not a Cyclist, so his line must still be this one
    // after loading.
    const float fLine2 = m_fn_poRider(2)->m_fn_fGetLine();
    // The file has two ScenarioInfos blocks with another element between them. Both are read in
    // document order, which is why rider 3 ends at 600 and not at 500.
    s_fn_vWrite("Mission_3.xml", "<Tutorial><ScenarioInfos>"
                                 "<Cyclist ID=\"" + m_fn_strID(0) + "\" Position=\"1234.5\" Line=\"0.25\" GreenEnergy=\"50\" "
                                 "Supplies=\"3.9\" BlueEnergy=\"40\"/>"
                                 "<Cyclist ID=\"" + m_fn_strID(1) + "\" Position=\"1000\"/>"
                                 "<Cyclist ID=\"" + m_fn_strID(3) + "\" Position=\"500\" Line=\"0.5\"/>"
                                 "<Other ID=\"" + m_fn_strID(2) + "\" Position=\"10\"/>"
                                 "<Cyclist ID=\"999999\" Position=\"77\"/>"
                                 "</ScenarioInfos><Other/><ScenarioInfos>"
                                 "<Cyclist ID=\"" + m_fn_strID(3) + "\" Position=\"600\" Line=\"0.75\"/>"
                                 "</ScenarioInfos></Tutorial>");
    CRaceReports oReports;
    IRS2_CTutorialMission oMission("Mission_3", m_poRace.get());
    oMission.m_fn_vUpdate(0.5f);
    oMission.m_fn_vLoadScenario();
    // The update ran the first step and emptied the timer; loading sets it to a full second, so
    // the next update has a step due.
    EXPECT_FLOAT_EQ(oMission.m_fn_fGetStepTimer(), 1.0f);
    EXPECT_TRUE(oReports.m_fn_bLogged("loading Mission_3\n"));
    // The unknown ID 999999 is reported once and skipped, and the riders listed after it are still
    // placed.
    EXPECT_EQ(oReports.m_fn_uiCount("Cyclist not found"), 1u);

    EXPECT_FLOAT_EQ(m_fn_poRider(0)->m_fn_fGetSplinePosition(), 1234.5f);
    EXPECT_FLOAT_EQ(m_fn_poRider(0)->m_fn_fGetLine(), 0.25f);
    EXPECT_NEAR(m_fn_poRider(0)->m_fn_poGetPhysio()->m_fn_fGetGreenEnergyPercent(), 50.0f, 1e-3f);
    EXPECT_NEAR(m_fn_poRider(0)->m_fn_poGetPhysio()->m_fn_fGetBlueEnergyPercent(), 40.0f, 1e-3f);
    // Supplies are whole: 3.9 gives 3.
    EXPECT_EQ(m_fn_poRider(0)->m_fn_poGetPhysio()->m_fn_iGetValue(8), 3);
    // Without a line the rider rides on line 0.
    EXPECT_FLOAT_EQ(m_fn_poRider(1)->m_fn_fGetLine(), 0.0f);
    // Only Cyclist elements count; a rider listed twice takes the later values.
    EXPECT_FLOAT_EQ(m_fn_poRider(2)->m_fn_fGetLine(), fLine2);
    EXPECT_FLOAT_EQ(m_fn_poRider(3)->m_fn_fGetSplinePosition(), 600.0f);
    EXPECT_FLOAT_EQ(m_fn_poRider(3)->m_fn_fGetLine(), 0.75f);
}

TEST_F(TutorialMissionTest, SavingAndLoadingBackGivesTheSameRiders)
{
    // Saving starts from this template. Its empty ScenarioInfos is the first of the two blocks
    // counted below.
    s_fn_vWrite("Tutorial_default.xml", "<?xml version=\"1.0\" ?>\n<Tutorial><ScenarioInfos/></Tutorial>\n");
    const int n = m_poRace->m_fn_poGetCyclistManager()->m_fn_iGetNumCyclists();
    for (int i = 0; i < n; ++i)
    {
        IRS2_CAbstractCyclist* poRider = m_fn_poRider(i);
        poRider->m_fn_vSetSplineActorPosition(100.0f + 10.3f * i);
        // The qualified name calls the base class's setter directly, whatever the cyclist class
        // declares under the same name.
        poRider->IRS2_CSplineActor::m_fn_vSetLine(0.01f + 0.0237f * i);
        poRider->m_fn_poGetPhysio()->m_fn_vSetEnergy(90.0f - 1.7f * i, 0);
        poRider->m_fn_poGetPhysio()->m_fn_vSetEnergy(static_cast<float>(i % 4), 1);
        poRider->m_fn_poGetPhysio()->m_fn_vSetEnergy(80.0f - 1.3f * i, 2);
    }
    struct SState
    {
        float m_fPosition, m_fLine, m_fGreen, m_fBlue;
        int m_iSupplies;
    };
    // The state is read back from the riders instead of reusing the numbers set above, so a limit
    // or conversion in the setters can't be mistaken for a loss in the file.
    std::vector<SState> vecSaved;
    for (int i = 0; i < n; ++i)
    {
        const IRS2_CAbstractCyclist* poRider = m_fn_poRider(i);
        const AbstractCyclistPhysio* poPhysio = poRider->m_fn_poGetPhysio();
        vecSaved.push_back({poRider->m_fn_fGetSplinePosition(), poRider->m_fn_fGetLine(), poPhysio->m_fn_fGetGreenEnergyPercent(),
                            poPhysio->m_fn_fGetBlueEnergyPercent(), poPhysio->m_fn_iGetValue(8)});
    }
    m_poRace->m_fn_vSaveScenarioInfos("Mission_5");

    // The template's ScenarioInfos stays first, the new one comes last with every rider.
    TiXmlDocument oDocument("Tutorial/Mission_5.xml");
    ASSERT_TRUE(oDocument.LoadFile());
    int iNumInfos = 0;
    // Holds the last block found once the loop has run out; the saved riders are looked for there.
    TiXmlElement oLast;
    for (TiXmlElement oInfos = oDocument.RootElement().FirstChildElement("ScenarioInfos"); oInfos;
         oInfos = oInfos.NextSiblingElement("ScenarioInfos"))
    {
        ++iNumInfos;
        oLast = oInfos;
    }
    EXPECT_EQ(iNumInfos, 2);
    int iNumCyclists = 0;
    for (TiXmlElement oCyclist = oLast.FirstChildElement("Cyclist"); oCyclist; oCyclist = oCyclist.NextSiblingElement("Cyclist"))
        ++iNumCyclists;
    EXPECT_EQ(iNumCyclists, n);
    EXPECT_STREQ(oLast.FirstChildElement("Cyclist").Attribute("ID"), m_fn_strID(0).c_str());

    // Moves the riders off the saved state, so a load that did nothing would fail: saved positions
    // start at 100, and nobody was saved with an energy 0 as low as 1.
    for (int i = 0; i < n; ++i)
    {
        m_fn_poRider(i)->m_fn_vSetSplineActorPosition(5.0f);
        m_fn_poRider(i)->m_fn_poGetPhysio()->m_fn_vSetEnergy(1.0f, 0);
    }
    IRS2_CTutorialMission oMission("Mission_5", m_poRace.get());
    oMission.m_fn_vLoadScenario();
    for (int i = 0; i < n; ++i)
    {
        const IRS2_CAbstractCyclist* poRider = m_fn_poRider(i);
        const AbstractCyclistPhysio* poPhysio = poRider->m_fn_poGetPhysio();
        // Position and line must come back bit for bit, so the file has to write enough digits to
        // restore a float such as 110.3. The percentages are allowed a small rounding error.
        EXPECT_EQ(poRider->m_fn_fGetSplinePosition(), vecSaved[i].m_fPosition) << i;
        EXPECT_EQ(poRider->m_fn_fGetLine(), vecSaved[i].m_fLine) << i;
        EXPECT_NEAR(poPhysio->m_fn_fGetGreenEnergyPercent(), vecSaved[i].m_fGreen, 1e-3f) << i;
        EXPECT_NEAR(poPhysio->m_fn_fGetBlueEnergyPercent(), vecSaved[i].m_fBlue, 1e-3f) << i;
        EXPECT_EQ(poPhysio->m_fn_iGetValue(8), vecSaved[i].m_iSupplies) << i;
    }
}

TEST_F(TutorialMissionTest, BadScenarioFilesAreReportedAndChangeNothing)
{
    const float fPosition = m_fn_poRider(0)->m_fn_fGetSplinePosition();
    struct SCase
    {
        const char* m_szMission;
        std::string m_strText; // empty: no file
        const char* m_szReport;
    };
    // In order: no file, XML cut off in the middle, text in place of a number, and "nan", which
    // the standard number parsers accept and which must therefore be refused on its own. The first
    // two texts have no "Position", which is how the check below knows that the rider must not
    // have moved.
    const SCase aoCases[] = {
        {"Mission_1", "", "Failed to load tutorial xml file Mission_1"},
        {"Mission_2", "<Tutorial><ScenarioInfos><Cyclist ID=\"1\"", "Failed to load tutorial xml file Mission_2"},
        {"Mission_4", "<Tutorial><ScenarioInfos><Cyclist ID=\"" + m_fn_strID(0) + "\" Position=\"far\"/></ScenarioInfos></Tutorial>",
         "scenario attribute Position of cyclist"},
        {"Mission_5", "<Tutorial><ScenarioInfos><Cyclist ID=\"" + m_fn_strID(0) + "\" Position=\"nan\"/></ScenarioInfos></Tutorial>",
         "scenario attribute Position of cyclist"},
    };
    for (const SCase& roCase : aoCases)
    {
        // Clears a file left under this name, or the case without a file would load it. Removing a
        // file that is not there is no error.
        std::filesystem::remove(std::string("Tutorial/") + roCase.m_szMission + ".xml");
        if (!roCase.m_strText.empty())
            s_fn_vWrite(std::string(roCase.m_szMission) + ".xml", roCase.m_strText);
        CRaceReports oReports;
        IRS2_CTutorialMission oMission(roCase.m_szMission, m_poRace.get());
        oMission.m_fn_vLoadScenario();
        EXPECT_EQ(oReports.m_fn_uiCount(roCase.m_szReport), 1u) << roCase.m_szMission;
        // A bad number reads as 0; a file that does not load changes nobody.
        EXPECT_FLOAT_EQ(m_fn_poRider(0)->m_fn_fGetSplinePosition(), roCase.m_strText.find("Position") != std::string::npos ? 0.0f : fPosition)
            << roCase.m_szMission;
        // A bad number has put the rider at 0; he goes back so that the next case starts from the
        // same position.
        m_fn_poRider(0)->m_fn_vSetSplineActorPosition(fPosition);
    }
}

TEST_F(TutorialMissionTest, AScenarioNameMustNameAFileOfTheTutorialFolder)
{
    // With the template in place, only the name can stop the save. The folder "sub" exists for the
    // same reason: a missing directory must not be what blocks "sub/inner".
    s_fn_vWrite("Tutorial_default.xml", "<Tutorial/>");
    std::filesystem::create_directories("Tutorial/sub");
    // Covers both kinds of slash, a drive colon, a control character, the empty name and two dots
    // at the start, alone or in the middle. "a..b" is refused although it would stay in the
    // folder.
    const char* const aszBad[] = {"../escaped", "sub/inner", "sub\\inner", "C:escaped", "tab\there", "..", "", "a..b"};
    for (const char* szName : aszBad)
    {
        CRaceReports oReports;
        m_poRace->m_fn_vSaveScenarioInfos(szName);
        EXPECT_EQ(oReports.m_fn_uiCount(std::string("scenario name \"") + szName + "\" refused"), 1u) << szName;
    }
    // Where "../escaped" would land, one level above the Tutorial folder.
    EXPECT_FALSE(std::filesystem::exists("escaped.xml"));
    EXPECT_FALSE(std::filesystem::exists("Tutorial/sub/inner.xml"));
    // The two entries are the template and "sub", as the iterator does not descend. A file written
    // for another bad name would make three, and so would one already there before the test.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Tutorial"), std::filesystem::directory_iterator()), 2);
    // Without a template nothing is written, and nothing is reported.
    std::filesystem::remove("Tutorial/Tutorial_default.xml");
    CRaceReports oReports;
    // "Saved" is an acceptable name, so the missing template alone prevents the file. The count
    // below looks for the word "scenario", which a refusal of the name would contain too.
    m_poRace->m_fn_vSaveScenarioInfos("Saved");
    EXPECT_FALSE(std::filesystem::exists("Tutorial/Saved.xml"));
    EXPECT_EQ(oReports.m_fn_uiCount("scenario"), 0u);
}
