// The race server's natives on a tutorial race of the tutorial test world: restarting the
// mission puts the scenario's riders back, saving writes the race as a scenario of the tutorial
// folder (and nowhere else), and without a race, or outside the tutorial, nothing happens.
#include "NativeCall.h"
#include "TutorialWorld.h"

#include "natives/race/RaceLibrary.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/events/TutorialMission.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/OrderController.h"
#include "race/server/field/Team.h"
#include "race/tactics/Tactics.h"
#include "stage/RaceSpline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A mode other than the tutorial's. A race made with it runs without the scenario, and restarting
// the mission is refused.
constexpr int GAME_MODE_CAREER = 1;
// The slot goes with the Mission_3.xml the fixture writes: restarting the mission takes its riders
// from that file, so the two numbers must change together.
constexpr int SLOT_MISSION_3 = 3;
// Must stay equal to the Cyclist ID in the fixture's XML text, the one rider the scenario places.
constexpr int PLACED_ID = 14;

class RaceLibraryTest : public ::testing::Test
{
protected:
    RaceLibraryTest()
    {
        // The stream is a temporary: the file is flushed and closed at the end of the statement,
        // before any test makes a race. An ofstream creates no folder, so Tutorial has to exist by
        // now.
        std::ofstream("Tutorial/Mission_3.xml") << "<Tutorial><ScenarioInfos><Cyclist ID=\"14\" Position=\"321\" Line=\"0.3\" "
                                                   "GreenEnergy=\"60\"/></ScenarioInfos></Tutorial>";
        std::ofstream("Tutorial/Tutorial_default.xml") << "<Tutorial/>";
        m_oWorld.m_oLocal.m_fn_vSetCurrentSlot(SLOT_MISSION_3);
    }
    // This body runs before the members are destroyed, so the library lets go of the race while
    // the world that holds it still exists.
    ~RaceLibraryTest() override { m_oLibrary.m_fn_vSetRace(nullptr); }

    // Until a test calls this the library has no race. The tests of the natives without a race
    // depend on that and use the fixture without calling it.
    IRS2_CNormalRace& m_fn_roMake(int _iGameMode)
    {
        IRS2_CNormalRace& roRace = m_oWorld.m_fn_roMake(_iGameMode);
        m_oLibrary.m_fn_vSetRace(&roRace);
        return roRace;
    }
    IRS2_CAbstractCyclist* m_fn_poRider(int _iID) { return m_oWorld.m_fn_poRider(_iID); }

    // The order of these members matters: the caller holds the library's address and the library
    // is given a race of the world. Destruction runs in reverse, so the world goes last.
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
    // Position and line are moved away from the scenario's 321 and 0.3, so that only the restart
    // can bring those values back.
    poRider->m_fn_vSetSplineActorPosition(900.0f);
    // The qualified name calls the spline actor's own setter, whatever a derived class declares
    // under the same name.
    poRider->IRS2_CSplineActor::m_fn_vSetLine(0.9f);
    poMission->m_fn_vUpdate(0.5f);
    CRaceReports oReports;
    // eNoType means that the native wrote no result.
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
    // 654.25 is exact as a float and needs only two decimals, so the trip through the text file
    // can give back the same value.
    m_fn_poRider(PLACED_ID)->m_fn_vSetSplineActorPosition(654.25f);
    m_oNatives.m_fn_oCall("IRS_SaveScenarioInfos", {Net_fnText("Saved")});
    ASSERT_TRUE(std::filesystem::exists("Tutorial/Saved.xml"));
    // Loaded back as a mission's scenario, it places the rider where he was.
    std::filesystem::copy_file("Tutorial/Saved.xml", "Tutorial/Mission_3.xml", std::filesystem::copy_options::overwrite_existing);
    // Saving leaves the rider at 654.25, so he is moved to 10 first; otherwise the check after the
    // restart would pass even if nothing had been loaded.
    m_fn_poRider(PLACED_ID)->m_fn_vSetSplineActorPosition(10.0f);
    m_oNatives.m_fn_oCall("IRS_RestartMission");
    EXPECT_FLOAT_EQ(m_fn_poRider(PLACED_ID)->m_fn_fGetSplinePosition(), 654.25f);

    // A name that leaves the folder, or none, is refused and writes nothing.
    for (const char* szName : {"../Escaped", ""})
    {
        // A new collector for each name starts from zero, so the one refusal counted belongs to
        // this name.
        CRaceReports oReports;
        m_oNatives.m_fn_oCall("IRS_SaveScenarioInfos", {Net_fnText(szName)});
        EXPECT_EQ(oReports.m_fn_uiCount(std::string("scenario name \"") + szName + "\" refused"), 1u) << szName;
    }
    CRaceReports oReports;
    // A call with no argument at all reads as an empty name and gets the same refusal.
    m_oNatives.m_fn_oCallWith("IRS_SaveScenarioInfos", {});
    EXPECT_EQ(oReports.m_fn_uiCount("scenario name \"\" refused"), 1u);
    // These are the paths the refused names would have given: "../Escaped" under Tutorial leads to
    // Escaped.xml beside the folder, and the empty name to a file called just ".xml" inside it.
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
    // The saving test writes this same path, so the check needs a working folder in which that
    // file was not left behind.
    EXPECT_FALSE(std::filesystem::exists("Tutorial/Saved.xml"));
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
}

// ---- The race's natives on a running road race ------------------------------------------------

namespace {

// The road race of the tutorial world with the tactics' order controllers on its riders.
class RaceNativesTest : public RaceLibraryTest
{
protected:
    // The base constructor has already written the scenario files. The tactics are registered
    // before the race is made, so that its riders get their order controllers.
    RaceNativesTest()
    {
        IRS2_fnRegisterTactics();
        m_fn_roMake(GAME_MODE_CAREER);
    }
    // Runs before the base destructor, so the library still has its race while the tactics are
    // unregistered.
    ~RaceNativesTest() override { IRS2_fnUnregisterTactics(); }

    IRS2_CAbstractRace& m_fn_roRace() { return *m_oWorld.m_poRace; }
    IRS2_CAbstractCyclist* m_fn_poAt(int _iIndex) { return m_fn_roRace().m_fn_poGetCyclistManager()->m_fn_poGetCyclist(_iIndex); }
    int m_fn_iNumRiders() { return m_fn_roRace().m_fn_poGetCyclistManager()->m_fn_iGetNumCyclists(); }
    // The in-race index of the first team of two riders (the tutorial's teams have two), -1
    // when none.
    int m_fn_iTeamOfTwo()
    {
        // Exactly two riders are wanted because the order test uses selection bits: bits 0 and 1
        // name riders, while bit 2 names nobody.
        IRS2_CTeamManager* poTeams = m_fn_roRace().m_fn_poGetTeamManager();
        for (int t = 0; t < poTeams->m_fn_iGetNumTeam(); ++t)
            if (poTeams->m_fn_poGetTeam(t)->m_fn_iGetNumCyclists() == 2)
                return t;
        return -1;
    }
};

} // namespace

TEST_F(RaceNativesTest, AnIndividualOrderReachesTheSelectedRidersOfTheTeamOnly)
{
    const int iTeam = m_fn_iTeamOfTwo();
    ASSERT_GE(iTeam, 0);
    IRS2_CTeam* poTeam = m_fn_roRace().m_fn_poGetTeamManager()->m_fn_poGetTeam(iTeam);
    // Reads the current order of the whole team in team order, so that comparing two snapshots
    // also shows a rider who should have been left alone.
    auto fnOrders = [&] {
        std::vector<int> aiOrders;
        for (int k = 0; k < poTeam->m_fn_iGetNumCyclists(); ++k)
            aiOrders.push_back(poTeam->m_fn_poGetCyclist(k)->m_fn_roGetOrderControllers().m_fn_eGetCurrentOrder());
        return aiOrders;
    };
    // The fifth argument changes its meaning with the order: when riders are taken under orders
    // (order 0) it carries the race kind, and with an individual order it is the target. Selection
    // is a bit mask over the team's riders, so 3 is riders 0 and 1.
    auto fnCall = [&](int _iTeam, int _iSelection, int _iOrder, int _iState, int _iTarget) {
        return m_oNatives.m_fn_iCall("IndividualOrder", {Net_fnInt(_iTeam), Net_fnInt(_iSelection), Net_fnInt(_iOrder),
                                                         Net_fnInt(_iState), Net_fnInt(_iTarget), Net_fnFloat(0.0f)});
    };
    auto fnOrder = [&](int _iTeam, int _iSelection) {
        return fnCall(_iTeam, _iSelection, IRS_eIndividualOrder, IRS_eIndivOrderTypeAttack, 0);
    };
    CRaceReports oReports;
    // The player takes both riders under his orders (order 0, state 0, on a road race).
    EXPECT_EQ(fnCall(iTeam, 3, 0, 0, IRS2_eRaceKind_Normal), 0);
    // Taken after the riders came under the player's orders, since that step may itself change
    // their current order.
    const std::vector<int> aiBefore = fnOrders();
    // Selection 0 has no bit set: the call is accepted without a report and orders nobody.
    EXPECT_EQ(fnOrder(iTeam, 0), 0);
    EXPECT_EQ(fnOrders(), aiBefore);
    // Selection 5 names riders 0 and 2: the team has no rider 2, so rider 0 alone is ordered.
    EXPECT_EQ(fnOrder(iTeam, 5), 0);
    const int iAttack = IRS_eIndivOrderTypeAttack;
    EXPECT_EQ(fnOrders(), (std::vector<int>{iAttack, aiBefore[1]}));
    // Selection 2 is bit 1, rider 1 alone. Rider 0 keeps the attack from the call before, so both
    // now show it.
    EXPECT_EQ(fnOrder(iTeam, 2), 0);
    const std::vector<int> aiAfter = fnOrders();
    EXPECT_EQ(aiAfter, (std::vector<int>{iAttack, iAttack}));
    // Shows that rider 1 was not attacking beforehand, without which the comparisons above would
    // prove nothing about him.
    EXPECT_NE(aiBefore[1], iAttack);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);

    // A team outside the race's teams is reported and orders nobody.
    for (const int iBadTeam : {-1, m_fn_roRace().m_fn_poGetTeamManager()->m_fn_iGetNumTeam(), 1000})
    {
        CRaceReports oBad;
        // 0xff selects more riders than the team has, so a wrongly accepted team would have its
        // whole field ordered.
        EXPECT_EQ(fnOrder(iBadTeam, 0xff), 0);
        EXPECT_EQ(oBad.m_fn_uiCount("Bad parameter."), 1u) << iBadTeam;
    }
    EXPECT_EQ(fnOrders(), aiAfter);
}

TEST_F(RaceNativesTest, TheRaceSpeedIsTruncatedToATenth)
{
    // 2.57 is 25.7 tenths, cut to 25, which gives 2.5 where rounding would give 2.6. In the same
    // way 3.99 gives 3.9 and not 4.0, and anything under a tenth, such as 0.05, gives speed 0.
    const struct
    {
        float m_fGiven;
        float m_fSet;
    } aoCases[] = {{2.57f, 2.5f}, {0.05f, 0.0f}, {1.0f, 1.0f}, {3.99f, 3.9f}};
    for (const auto& roCase : aoCases)
    {
        m_oNatives.m_fn_oCall("SetRaceSpeed", {Net_fnFloat(roCase.m_fGiven)});
        EXPECT_NEAR(m_fn_roRace().m_fn_fGetSpeedFactor(), roCase.m_fSet, 1e-6f) << roCase.m_fGiven;
    }
}

TEST_F(RaceNativesTest, RidersArePlacedAndTheirEnergiesSetByPreRaceIndex)
{
    ASSERT_GE(m_fn_iNumRiders(), 2);
    IRS2_CAbstractCyclist* poRider = m_fn_poAt(1);
    CRaceReports oReports;
    m_oNatives.m_fn_oCall("IRS_SetCyclistSplinePercentagePosition", {Net_fnInt(1), Net_fnFloat(40.0f)});
    EXPECT_NEAR(m_oNatives.m_fn_fCall("IRS_GetCyclistSplinePercentagePosition", {Net_fnInt(1)}), 40.0f, 1e-4f);
    // The native takes a percentage from 0 to 100 while the rider holds a distance along the
    // spline: 40 becomes 0.4 of its length. The tolerance is wider than above because distances
    // are larger numbers.
    EXPECT_NEAR(poRider->m_fn_fGetSplineActorPosition(), 0.4f * IRS2_CSplineActor::s_poSpline->fnGetLength(), 1e-2f);

    m_oNatives.m_fn_oCall("IRS_SetCyclistSplineLine", {Net_fnInt(1), Net_fnFloat(0.25f)});
    EXPECT_FLOAT_EQ(m_oNatives.m_fn_fCall("IRS_GetCyclistSplineLine", {Net_fnInt(1)}), 0.25f);

    m_oNatives.m_fn_oCall("IRS_SetCyclistEnergy", {Net_fnInt(1), Net_fnFloat(55.0f), Net_fnInt(ePhysioEnergy_Green)});
    EXPECT_NEAR(m_oNatives.m_fn_fCall("IRS_GetCyclistEnergy", {Net_fnInt(1), Net_fnInt(ePhysioEnergy_Green)}), 55.0f, 1e-3f);
    // Read back from each rider's physio and not through the getter native, so a fault shared by
    // setter and getter would still show.
    m_oNatives.m_fn_oCall("IRS_SetAllCyclistEnergy", {Net_fnFloat(30.0f), Net_fnInt(ePhysioEnergy_Blue)});
    for (int i = 0; i < m_fn_iNumRiders(); ++i)
        EXPECT_NEAR(m_fn_poAt(i)->m_fn_poGetPhysio()->m_fn_fGetEnergy(ePhysioEnergy_Blue), 30.0f, 1e-3f) << i;

    // 3 comes back as 3: the mode is kept as a number, not reduced to on or off.
    m_oNatives.m_fn_oCall("SetReplayMode", {Net_fnInt(3)});
    EXPECT_EQ(m_oNatives.m_fn_iCall("GetReplayMode"), 3);
    EXPECT_EQ(m_oNatives.m_fn_iCall("AIFall", {Net_fnInt(1)}), 0);
    // AIFall answers 0 here and for an unknown rider alike, so its result says nothing; the race's
    // fall rider and request count show that the call was taken.
    EXPECT_EQ(m_fn_roRace().m_fn_poGetFallCyclist(), poRider);
    EXPECT_EQ(m_fn_roRace().m_fn_iGetFallRequested(), 1);
    EXPECT_EQ(m_oNatives.m_fn_iCall("DebugAIForceWatchedCyclistAttack", {Net_fnInt(1)}), 0);
    EXPECT_EQ(m_oNatives.m_fn_iCall("IRS_GetGroupSortedIndex", {Net_fnInt(1)}), poRider->m_fn_iGetGroupDistance());
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(RaceNativesTest, ARiderOutsideTheRaceIsReportedAndNothingChanges)
{
    const float fSpeed = m_fn_roRace().m_fn_fGetSpeedFactor();
    // One below the range, the first index past its end, and one far outside.
    for (const int iRider : {-1, m_fn_iNumRiders(), 5000})
    {
        CRaceReports oReports;
        // For an unknown rider the getters write no result at all, whereas AIFall and
        // DebugAIForceOnFire below still answer 0.
        EXPECT_EQ(m_oNatives.m_fn_oCall("IRS_GetCyclistSplinePercentagePosition", {Net_fnInt(iRider)}).GetType(), eNoType);
        EXPECT_EQ(m_oNatives.m_fn_oCall("IRS_GetCyclistEnergy", {Net_fnInt(iRider), Net_fnInt(0)}).GetType(), eNoType);
        m_oNatives.m_fn_oCall("IRS_SetCyclistSplinePercentagePosition", {Net_fnInt(iRider), Net_fnFloat(10.0f)});
        EXPECT_EQ(m_oNatives.m_fn_iCall("AIFall", {Net_fnInt(iRider)}), 0);
        EXPECT_EQ(m_oNatives.m_fn_iCall("DebugAIForceOnFire", {Net_fnInt(iRider)}), 0);
        // Five calls were made for this rider, two getters, one setter and two AI calls, and each
        // reports once.
        EXPECT_EQ(oReports.m_fn_uiCount("no rider " + std::to_string(iRider) + " in the race"), 5u) << iRider;
    }
    EXPECT_EQ(m_fn_roRace().m_fn_poGetFallCyclist(), nullptr);
    EXPECT_EQ(m_fn_roRace().m_fn_fGetSpeedFactor(), fSpeed);
    // A text where a number is due reads 0.
    m_oNatives.m_fn_oCall("SetReplayMode", {Net_fnText("two")});
    EXPECT_EQ(m_oNatives.m_fn_iCall("GetReplayMode"), 0);
}

TEST_F(RaceLibraryTest, WithoutARaceNoNativeWritesAResult)
{
    // Every native called with integer arguments enough for any of them.
    for (const VM_SNative& roNative : IRS2_Library::s_fn_aoGetNatives())
    {
        // Parentheses, not braces: this makes as many zero arguments as the native's row declares.
        std::vector<Net_CArgument> aoArgs(roNative.m_ucNumParams, Net_fnInt(0));
        // The save native takes a text, so it gets a valid name; an empty one could be refused for
        // the name and hide what is tested, the missing race.
        if (std::string(roNative.m_szName) == "IRS_SaveScenarioInfos")
            aoArgs[0] = Net_fnText("Saved");
        EXPECT_EQ(m_oNatives.m_fn_oCallWith(roNative.m_szName, aoArgs).GetType(), eNoType) << roNative.m_szName;
    }
    // The count and both ends of the table are pinned: adding, removing or moving a native at
    // either end has to be matched here.
    EXPECT_EQ(IRS2_Library::s_fn_aoGetNatives().size(), 23u);
    EXPECT_STREQ(IRS2_Library::s_fn_aoGetNatives().front().m_szName, "RemoveClient");
    EXPECT_STREQ(IRS2_Library::s_fn_aoGetNatives().back().m_szName, "IRS_GetGroupSortedIndex");
}
