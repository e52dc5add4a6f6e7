// The race server's natives on a tutorial race of the tutorial test world: restarting the
// mission puts the scenario's riders back, saving writes the race as a scenario of the tutorial
// folder (and nowhere else), and without a race, or outside the tutorial, nothing happens.
#include "NativeCall.h"
#include "TutorialWorld.h"

#include "natives/race/RaceLibrary.h"
#include "race/server/events/TutorialMission.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int GAME_MODE_CAREER = 1;
constexpr int SLOT_MISSION_3 = 3;
constexpr int PLACED_ID = 14;

class RaceLibraryTest : public ::testing::Test
{
protected:
    RaceLibraryTest()
    {
        std::ofstream("Tutorial/Mission_3.xml") << "<Tutorial><ScenarioInfos><Cyclist ID=\"14\" Position=\"321\" Line=\"0.3\" "
                                                   "GreenEnergy=\"60\"/></ScenarioInfos></Tutorial>";
        std::ofstream("Tutorial/Tutorial_default.xml") << "<Tutorial/>";
        m_oWorld.m_oLocal.m_fn_vSetCurrentSlot(SLOT_MISSION_3);
    }
    ~RaceLibraryTest() override { m_oLibrary.m_fn_vSetRace(nullptr); }

    IRS2_CNormalRace& m_fn_roMake(int _iGameMode)
    {
        IRS2_CNormalRace& roRace = m_oWorld.m_fn_roMake(_iGameMode);
        m_oLibrary.m_fn_vSetRace(&roRace);
        return roRace;
    }
    IRS2_CAbstractCyclist* m_fn_poRider(int _iID) { return m_oWorld.m_fn_poRider(_iID); }

    CTutorialWorld m_oWorld{3000.0f};
    IRS2_Library m_oLibrary{nullptr};
    NativeCaller m_oNatives{IRS2_Library::s_fn_aoGetNatives(), &m_oLibrary};
};

} // namespace

TEST_F(RaceLibraryTest, RestartingTheMissionPutsTheScenariosRidersBack)
{
    m_fn_roMake(CTutorialWorld::s_iGameModeTutorial);
    IRS2_CAbstractCyclist* poRider = m_fn_poRider(PLACED_ID);
    ASSERT_NE(poRider, nullptr);
    IRS2_CTutorialMission* poMission = m_oWorld.m_poRace->m_fn_poGetTutorialMission();
    ASSERT_NE(poMission, nullptr);
    poRider->m_fn_vSetSplineActorPosition(900.0f);
    poRider->IRS2_CSplineActor::m_fn_vSetLine(0.9f);
    poMission->m_fn_vUpdate(0.5f);
    CRaceReports oReports;
    EXPECT_EQ(m_oNatives.m_fn_oCall("IRS_RestartMission").GetType(), eNoType);
    EXPECT_FLOAT_EQ(poRider->m_fn_fGetSplinePosition(), 321.0f);
    EXPECT_FLOAT_EQ(poRider->m_fn_fGetLine(), 0.3f);
    EXPECT_NEAR(poRider->m_fn_poGetPhysio()->m_fn_fGetGreenEnergyPercent(), 60.0f, 1e-3f);
    EXPECT_FLOAT_EQ(poMission->m_fn_fGetStepTimer(), 1.0f);
    // The mission stays the same one.
    EXPECT_EQ(m_oWorld.m_poRace->m_fn_poGetTutorialMission(), poMission);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(RaceLibraryTest, SavingWritesTheRaceAsAScenarioOfTheTutorialFolderOnly)
{
    m_fn_roMake(CTutorialWorld::s_iGameModeTutorial);
    m_fn_poRider(PLACED_ID)->m_fn_vSetSplineActorPosition(654.25f);
    m_oNatives.m_fn_oCall("IRS_SaveScenarioInfos", {Net_fnText("Saved")});
    ASSERT_TRUE(std::filesystem::exists("Tutorial/Saved.xml"));
    // Loaded back as a mission's scenario, it places the rider where he was.
    std::filesystem::copy_file("Tutorial/Saved.xml", "Tutorial/Mission_3.xml", std::filesystem::copy_options::overwrite_existing);
    m_fn_poRider(PLACED_ID)->m_fn_vSetSplineActorPosition(10.0f);
    m_oNatives.m_fn_oCall("IRS_RestartMission");
    EXPECT_FLOAT_EQ(m_fn_poRider(PLACED_ID)->m_fn_fGetSplinePosition(), 654.25f);

    // A name that leaves the folder, or none, is refused and writes nothing.
    for (const char* szName : {"../Escaped", ""})
    {
        CRaceReports oReports;
        m_oNatives.m_fn_oCall("IRS_SaveScenarioInfos", {Net_fnText(szName)});
        EXPECT_EQ(oReports.m_fn_uiCount(std::string("scenario name \"") + szName + "\" refused"), 1u) << szName;
    }
    CRaceReports oReports;
    m_oNatives.m_fn_oCallWith("IRS_SaveScenarioInfos", {});
    EXPECT_EQ(oReports.m_fn_uiCount("scenario name \"\" refused"), 1u);
    EXPECT_FALSE(std::filesystem::exists("Escaped.xml"));
    EXPECT_FALSE(std::filesystem::exists("Tutorial/.xml"));
}

TEST_F(RaceLibraryTest, OutsideTheTutorialRestartingReportsAndChangesNothing)
{
    m_fn_roMake(GAME_MODE_CAREER);
    IRS2_CAbstractCyclist* poRider = m_fn_poRider(PLACED_ID);
    ASSERT_NE(poRider, nullptr);
    poRider->m_fn_vSetSplineActorPosition(900.0f);
    CRaceReports oReports;
    m_oNatives.m_fn_oCall("IRS_RestartMission");
    EXPECT_EQ(oReports.m_fn_uiCount("you must be in tutorial mode"), 1u);
    EXPECT_FLOAT_EQ(poRider->m_fn_fGetSplinePosition(), 900.0f);
}

TEST_F(RaceLibraryTest, WithoutARaceTheNativesDoNothing)
{
    CRaceReports oReports;
    EXPECT_EQ(m_oNatives.m_fn_oCall("IRS_RestartMission").GetType(), eNoType);
    EXPECT_EQ(m_oNatives.m_fn_oCall("IRS_SaveScenarioInfos", {Net_fnText("Saved")}).GetType(), eNoType);
    EXPECT_FALSE(std::filesystem::exists("Tutorial/Saved.xml"));
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
}
