// The stage object: the current stage of the program, monuments, copies, the take-over of a
// built scene, the lists it edits, isolated buildings and constraints.
#include "stage/Landscape.h"
#include "stage/Monument.h"
#include "stage/RoadNetwork.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"

#include "StageDescription.h"
#include "StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A stage of three waypoints in a line and a road through them.
Scene_TPointer<CStageData> fnThreeWaypointStage()
{
    // The waypoint attributes of the road count the points of the top view from 1, so the three
    // road points lie on the three waypoints in order.
    fnWriteTextFile("line.xml", R"(<stage><top><point x="0" y="0"/><point x="100" y="0"/><point x="200" y="0"/></top>)"
                                R"(<roads><road><point x="0" y="0" ID="1" waypoint="1"/><point x="100" y="0" ID="2" waypoint="2"/>)"
                                R"(<point x="200" y="0" ID="3" waypoint="3"/></road></roads></stage>)");
    Scene_TPointer<CStageData> spStage = new CStageData();
    // fnLoadXml returns true when it fails, so false is the good result here and in the other
    // tests.
    EXPECT_FALSE(spStage->fnLoadXml("line.xml"));
    return spStage;
}

// Keeps the items themselves, in the order heard, so that a test can tell who was meant. The
// pointers are bare: after an item has been removed they may be compared but not followed.
class CCountingListener : public IMovableListener
{
public:
    void fnNotify(IMovable* _poItem) override { m_vecHeard.push_back(_poItem); }
    std::vector<IMovable*> m_vecHeard;
};

} // namespace

TEST(CurrentStage, OneFileOneObjectAnotherFileReplacesIt)
{
    fnWriteTextFile("a.xml", R"(<stage><top><point x="1" y="2"/></top><other><kit name="A"/></other></stage>)");
    fnWriteTextFile("b.xml", R"(<stage><top><point x="3" y="4"/></top><other><kit name="B"/></other></stage>)");
    CStageData* poFirst = StageBuilder_GetStageData("a.xml");
    ASSERT_NE(poFirst, nullptr);
    // The id is copied now because poFirst dies as soon as another file is asked for; after that
    // the pointer must not be used.
    const int iFirstWaypoint = poFirst->fnGetWaypoint(0)->fnGetID();
    // Asked again, the object is not read again.
    fnWriteTextFile("a.xml", R"(<stage><other><kit name="changed"/></other></stage>)");
    EXPECT_EQ(StageBuilder_GetStageData("a.xml"), poFirst);
    // A null name asks for whatever stage is current, without naming a file.
    EXPECT_EQ(StageBuilder_GetStageData(nullptr), poFirst);
    EXPECT_EQ(poFirst->fnGetKit(), "A");
    EXPECT_EQ(StageBuilder_GetCurrentStageFile(), "a.xml");

    // Another file: the first stage goes before the second is read, so its waypoint's id is free.
    const CStageData* poSecond = StageBuilder_GetStageData("b.xml");
    EXPECT_EQ(poSecond->fnGetKit(), "B");
    // The equal id is the evidence for the order: had the second stage been read while the first
    // still lived, the waypoint would have received a different number.
    EXPECT_EQ(poSecond->fnGetWaypoint(0)->fnGetID(), iFirstWaypoint);
    EXPECT_EQ(StageBuilder_GetCurrentStageFile(), "b.xml");

    // Releasing drops the object but keeps the file name. A null request then finds nothing, while
    // the current file is still b.xml.
    StageBuilder_ReleaseStageData();
    EXPECT_EQ(StageBuilder_GetStageData(nullptr), nullptr);
    EXPECT_EQ(StageBuilder_GetCurrentStageFile(), "b.xml");
}

TEST(CurrentStage, AFailedLoadIsKeptAndNotTriedAgain)
{
    CReports oReports;
    // A failed load still yields an object, an empty one, so the pointer alone does not tell
    // whether the file was read.
    CStageData* poStage = StageBuilder_GetStageData("missing.xml");
    ASSERT_NE(poStage, nullptr);
    EXPECT_EQ(poStage->fnGetNumWaypoints(), 0);
    EXPECT_EQ(oReports.m_fn_uiCount("Failed to load stage xml file missing.xml"), 1u);
    // The same pointer comes back and the count of reports stays at one: the failed file is
    // remembered and not opened a second time.
    EXPECT_EQ(StageBuilder_GetStageData("missing.xml"), poStage);
    EXPECT_EQ(oReports.m_fn_uiCount("Failed to load stage xml file missing.xml"), 1u);
    EXPECT_EQ(StageBuilder_GetCurrentStageFile(), "missing.xml");

    // The pavement query takes a file name and needs no current stage. A file that cannot be read
    // counts as having none.
    EXPECT_FALSE(CStageData_HasPavement("missing.xml"));
    EXPECT_TRUE(CStageData_HasPavement(fnFixturePath("Douai_Roubaix.xml").c_str()));
    EXPECT_FALSE(CStageData_HasPavement(fnFixturePath("Nantes_ChronoIndividuel.xml").c_str()));
    // The current stage is global to the program. Without this release the next test that asks for
    // it would meet the empty one.
    StageBuilder_ReleaseStageData();
}

TEST(StageData, ANewStageIsEmptyAndInvalidatesTheCacheKey)
{
    // A valid looking key is set first, so that the change made by constructing a stage can be
    // seen.
    StageBuilder_SetCacheKey("12632020");
    CStageData oStage;
    EXPECT_EQ(StageBuilder_GetCacheKey(), "Invalid");
    EXPECT_EQ(oStage.fnGetVersion(), 1.0f);
    EXPECT_EQ(oStage.fnGetNumLaps(), 1);
    EXPECT_EQ(oStage.fnGetForestDensity(), -1);
    EXPECT_EQ(oStage.fnGetAudienceDensity(), 1);
    EXPECT_EQ(oStage.fnGetPodium(), "Podium_Commun_Small.nif");
    EXPECT_EQ(oStage.fnGetLandscapeSettings().m_fSnowHeight, 2000.0f);
    EXPECT_EQ(oStage.fnGetLandscapeSettings().m_iTerrainNoiseNumOctaves, 8);
    EXPECT_STREQ(oStage.GetRTTI()->GetName(), "CStageData");
    // An empty name does not blank the podium; the default model remains.
    oStage.fnSetPodium("");
    EXPECT_EQ(oStage.fnGetPodium(), "Podium_Commun_Small.nif");
}

TEST(StageData, MonumentsAtTheEndsOfTheRace)
{
    const auto spStage = fnThreeWaypointStage();
    // 200 is the length given to an end of the race that has no monument.
    EXPECT_EQ(spStage->fnGetStartMonumentLength(), 200.0f);
    EXPECT_EQ(spStage->fnGetFinishMonumentLength(), 200.0f);
    EXPECT_EQ(spStage->fnGetStartLengthWithoutMonument(), 0.0f);

    CRoad* poRoad = spStage->fnGetRoadNetwork()->fnGetRoad(0);
    // On an intermediate waypoint a monument changes nothing.
    CFakeStage oOther;
    CRoad* poMiddle = oOther.fnAddRoad({{100.0f, 0.0f, 0.0f}, {100.0f, 50.0f, 0.0f}});
    // fnLinkMonuments goes by the waypoint id stored in the road point. The road may therefore
    // belong to another stage object, as here, and still address the middle waypoint of this one.
    poMiddle->fnGetNode(0)->fnSetWaypointID(spStage->fnGetWaypoint(1)->fnGetID());
    poMiddle->fnGetNode(0)->fnSetMonument(2);
    spStage->fnLinkMonuments(*poMiddle);
    EXPECT_EQ(spStage->fnGetStartMonument(), 0);
    EXPECT_EQ(spStage->fnGetFinishMonument(), 0);

    // Points 0 and 2 lie on the first and last waypoints, the only places where a monument counts;
    // one call links both ends.
    poRoad->fnGetNode(0)->fnSetMonument(2);
    poRoad->fnGetNode(2)->fnSetMonument(6);
    spStage->fnLinkMonuments(*poRoad);
    EXPECT_EQ(spStage->fnGetStartMonumentLength(), 286.0f);
    // The comparison can be exact because this decimal is precisely a float value, 249 + 2611 /
    // 4096.
    EXPECT_EQ(spStage->fnGetFinishMonumentLength(), 249.637451171875f);

    // The names hold single byte accented letters. The literal is cut after \xe9 because a hex
    // escape takes every hex digit that follows, and the next letter, e, is one.
    const std::pair<int, const char*> aoNames[] = {{0, "none"}, {2, "Champs Elys\xe9" "es"}, {4, "Li\xe8" "ge"}, {6, "Velodrome de Roubaix"}};
    for (const auto& [iIndex, szName] : aoNames)
        EXPECT_STREQ(Stage_fnGetMonument(iIndex)->m_szName, szName);
    CReports oReports;
    // Index 7 is not in the table: the lookup gives null and a report, and the length falls back
    // to the ordinary 200, so callers still get a usable number.
    EXPECT_EQ(Stage_fnGetMonument(7), nullptr);
    EXPECT_EQ(Stage_fnGetEndMonumentLength(7), 200.0f);
    EXPECT_TRUE(oReports.m_fn_bRaised("unknown monument 7"));
}

TEST(StageData, ACloneHasItsOwnItemsWithNewIds)
{
    CStageData oSource;
    ASSERT_FALSE(oSource.fnLoadXml(fnFixturePath("Douai_Roubaix.xml").c_str()));
    const Scene_TPointer<CStageData> spClone = oSource.fnClone();
    // The description writes places instead of ids, which is why a clone with new ids can be
    // compared as text.
    EXPECT_EQ(fnDescribeStage(*spClone), fnDescribeStage(oSource));

    // Source and clone live side by side and share the id registries, so equal ids would be
    // duplicates.
    for (int i = 0; i < oSource.fnGetNumWaypoints(); ++i)
        EXPECT_NE(spClone->fnGetWaypoint(i)->fnGetID(), oSource.fnGetWaypoint(i)->fnGetID());
    EXPECT_NE(spClone->fnGetIsolatedBuilding(0)->fnGetID(), oSource.fnGetIsolatedBuilding(0)->fnGetID());
    EXPECT_NE(spClone->fnGetLandscapeConstraint(0)->fnGetID(), oSource.fnGetLandscapeConstraint(0)->fnGetID());
    EXPECT_NE(spClone->fnGetForestConstraint(1)->fnGetID(), oSource.fnGetForestConstraint(1)->fnGetID());
    // The copied roads lie on the copy's waypoints and meet the copy's roads.
    const CRoad* poRace = spClone->fnGetRoadNetwork()->fnGetRoad(0);
    EXPECT_EQ(poRace->fnGetNode(0)->fnGetWaypointID(), spClone->fnGetWaypoint(0)->fnGetID());
    EXPECT_EQ(poRace->fnGetNode(13)->fnGetWaypointID(), spClone->fnGetWaypoint(7)->fnGetID());
    // Point 5 of the race meets point 1 of the second road. The link must be translated to the new
    // id, or the copy would still point into the source.
    EXPECT_EQ(poRace->fnGetNode(5)->fnGetIntersectionID(), spClone->fnGetRoadNetwork()->fnGetRoad(1)->fnGetNode(1)->fnGetID());
    EXPECT_NE(poRace->fnGetID(), oSource.fnGetRoadNetwork()->fnGetRoad(0)->fnGetID());
    // Sprints stay shared; the document and the landscape are the copy's own.
    EXPECT_EQ(spClone->fnGetSprint(0).get(), oSource.fnGetSprint(0).get());
    EXPECT_NE(spClone->fnGetXmlDocument(), oSource.fnGetXmlDocument());
    EXPECT_EQ(spClone->fnGetXmlDocument()->m_fn_strPrint(), oSource.fnGetXmlDocument()->m_fn_strPrint());
    EXPECT_NE(&spClone->fnGetLandscapeSettings(), &oSource.fnGetLandscapeSettings());
    // Each stage is saved from its own document, with the other still alive.
    ASSERT_FALSE(spClone->fnSaveXml("clone.xml"));
    ASSERT_FALSE(oSource.fnSaveXml("source.xml"));
}

TEST(StageData, AStageTakesTheBuiltSceneOfAnother)
{
    CStageData oBuilt;
    ASSERT_FALSE(oBuilt.fnLoadXml(fnFixturePath("Grenoble_AlpeDHuez.xml").c_str()));
    // The audience follows the stage through its hooks: here a record of where it was sent.
    static const CStageData* s_poServed = nullptr;
    static const CStageData* s_poSetsServe = nullptr;
    // The lambda captures nothing, so what it records has to be static. It is told the old stage,
    // the new one and whether everything is to follow; with that flag the second record moves
    // whatever it held before.
    StageAudienceHooks_fnGet().m_pfnRebind = [](const CStageData* _poOld, CStageData* _poNew, bool _bAll) {
        if (s_poServed == _poOld)
            s_poServed = _poNew;
        if (_bAll || s_poSetsServe == _poOld)
            s_poSetsServe = _poNew;
    };
    s_poServed = &oBuilt;
    s_poSetsServe = &oBuilt;
    // Two cross sections of the road, each a pair of edge points 4 to either side of the middle.
    oBuilt.fnSetSpline({{{0.0f, 4.0f, 0.0f}, {0.0f, -4.0f, 0.0f}}, {{2.0f, 4.0f, 0.0f}, {2.0f, -4.0f, 0.0f}}});
    // The smart pointer keeps the node alive on its own, whichever stage holds it, so the address
    // can be compared later.
    Scene_TPointer<Scene_CNode> spBuildingNode = new Scene_CNode();
    oBuilt.fnGetIsolatedBuilding(1)->fnSetNode(spBuildingNode.get());
    oBuilt.fnGetLightSet().Add(LightSettings("good"));
    oBuilt.fnSetWeather("good");
    oBuilt.fnSelectLightPreset();
    CLandscapeSettings* poLandscape = &oBuilt.fnGetLandscapeSettings();
    // Changed before cloning, so that the clone copies 1500 instead of the default 2000.
    poLandscape->m_fSnowHeight = 1500.0f;

    const Scene_TPointer<CStageData> spClone = oBuilt.fnClone();
    // The clone must exist first: fnTakeOverScene hands built things to items that are already
    // there, such as the building at the same index.
    spClone->fnTakeOverScene(oBuilt);
    EXPECT_EQ(s_poServed, spClone.get());
    EXPECT_EQ(s_poSetsServe, spClone.get());
    EXPECT_EQ(spClone->fnGetSpline().size(), 2u);
    // The spline is moved and not copied; the source is left without one.
    EXPECT_TRUE(oBuilt.fnGetSpline().empty());
    // The landscape settings are the file's: each stage keeps its own (the terrain is the view's).
    EXPECT_EQ(&oBuilt.fnGetLandscapeSettings(), poLandscape);
    EXPECT_EQ(poLandscape->m_fSnowHeight, 1500.0f);
    EXPECT_NE(&spClone->fnGetLandscapeSettings(), poLandscape);
    EXPECT_EQ(spClone->fnGetLandscapeSettings().m_fSnowHeight, 1500.0f);
    EXPECT_EQ(spClone->fnGetIsolatedBuilding(1)->fnGetNode(), spBuildingNode.get());
    ASSERT_NE(spClone->fnGetLightPreset(), nullptr);
    EXPECT_EQ(spClone->fnGetLightPreset()->GetWeather(), "good");

    // A stage that goes lets go of the audience that served it.
    {
        // Destroying a stage calls the hook with null as the new stage. The extra block ends the
        // object's life before the check.
        CStageData oShortLived;
        s_poServed = &oShortLived;
    }
    EXPECT_EQ(s_poServed, nullptr);
    // The first stage goes before the hooks do.
    s_poServed = spClone.get();
    // The hooks are global, so the lambda would otherwise go on being called for the stages of
    // later tests.
    StageAudienceHooks_fnGet().m_pfnRebind = nullptr;
}

TEST(StageData, ListsAreEditedByIndexAndId)
{
    CReports oReports;
    CStageData oStage;
    oStage.fnAddIsolatedBuilding(new CIsolatedBuilding());
    // An index outside the list is reported as index/size and removes nothing: the building is
    // still there for the next call.
    oStage.fnRemoveIsolatedBuilding(3);
    EXPECT_TRUE(oReports.m_fn_bRaised("out of bound 3/1"));
    oStage.fnRemoveIsolatedBuilding(0);
    EXPECT_EQ(oStage.fnGetNumIsolatedBuildings(), 0);
    // Reading outside the list gives null as well as a report, so the result must be tested before
    // use.
    EXPECT_EQ(oStage.fnGetIsolatedBuilding(0), nullptr);
    EXPECT_TRUE(oReports.m_fn_bRaised("isolated building 0 out of 0"));

    auto poTerrain = std::make_unique<CLandscapeConstraint>();
    // Landscape constraints are removed by id, so the item needs one before it goes into the list.
    poTerrain->fnTakeNextFreeID();
    // The id has to be read here, since the pointer is empty after the move below.
    const int iTerrain = poTerrain->fnGetID();
    oStage.fnAddLandscapeConstraint(std::move(poTerrain));
    EXPECT_TRUE(CLandscapeConstraint::s_fn_roGetRegistry().fnIsRegistered(iTerrain));
    oStage.fnRemoveLandscapeConstraint(iTerrain);
    EXPECT_EQ(oStage.fnGetNumLandscapeConstraints(), 0);
    // The id leaves the registry together with the item.
    EXPECT_FALSE(CLandscapeConstraint::s_fn_roGetRegistry().fnIsRegistered(iTerrain));

    CCountingListener oListener;
    oStage.fnAddListener2(&oListener);
    auto poForest = std::make_unique<CForestConstraint>();
    // Forest constraints are removed by address instead of id; the bare pointer is taken before
    // ownership passes to the stage.
    CForestConstraint* poForestItem = poForest.get();
    oStage.fnAddForestConstraint(std::move(poForest));
    oStage.fnRemoveForestConstraint(poForestItem);
    // Adding and removing together give exactly one notification, which names the constraint.
    EXPECT_EQ(oListener.m_vecHeard, std::vector<IMovable*>{poForestItem});
    EXPECT_EQ(oStage.fnGetNumForestConstraints(), 0);
}

TEST(StageData, ConstraintIdsAreNeverReusedAndNeverChanged)
{
    CReports oReports;
    CConstraintRegistry& roRegistry = CForestConstraint::s_fn_roGetRegistry();
    int iFirst = 0;
    {
        CForestConstraint oConstraint;
        oConstraint.fnTakeNextFreeID();
        iFirst = oConstraint.fnGetID();
    }
    EXPECT_FALSE(roRegistry.fnIsRegistered(iFirst));
    // Emptied, the registry goes on counting.
    EXPECT_EQ(roRegistry.fnGetNextFreeID(), iFirst + 1);

    CForestConstraint oConstraint;
    // Zero has a message of its own. Once an id is held, a different one is refused with the other
    // message and the old id stays.
    oConstraint.fnSetID(0);
    EXPECT_TRUE(oReports.m_fn_bRaised("forest constraint: can not reset ID"));
    oConstraint.fnTakeNextFreeID();
    const int iID = oConstraint.fnGetID();
    oConstraint.fnSetID(iID + 5);
    EXPECT_EQ(fnCountOccurrences(oReports.m_fn_strText(), "can not change ID"), 1u);
    EXPECT_EQ(oConstraint.fnGetID(), iID);
    CForestConstraint oTwin;
    // The registry sees that oConstraint still holds this id, and reports the second use.
    oTwin.fnSetID(iID);
    EXPECT_TRUE(oReports.m_fn_bRaised("forest constraint: duplicate ID " + std::to_string(iID)));
}

TEST(IsolatedBuilding, BuildingsListedNotVerticalLeanWithTheGround)
{
    fnWriteTextFile("Blocs/IsolatedBuildings/IsolatedConfig.xml",
                    "<config><not_vertical><chalets/><mines/></not_vertical><vertical><chapels/></vertical></config>");
    // The configuration is cached after its first use. It is dropped here so that the file just
    // written is read, and again at the end so that later tests do not inherit it.
    StageBuilder_ReleaseIsolatedConfig();
    struct SCase
    {
        const char* m_szFile;
        bool m_bUpright;
    };
    // The whole folder part decides, without regard to case or to the kind of slash. Chalets\Old
    // is not the listed folder chalets, and a file without a folder matches nothing, so both stand
    // upright.
    const SCase aoCases[] = {
        {"Chalets\\chalet_01.nif", false}, {"Mines/chevalement.nif", false}, {"chapels/chapelle.nif", true},
        {"Chalets\\Old\\chalet.nif", true}, {"chalet.nif", true},
    };
    for (const SCase& roCase : aoCases)
    {
        CIsolatedBuilding oBuilding;
        oBuilding.fnSetFile(roCase.m_szFile);
        EXPECT_EQ(oBuilding.fnIsUpright(), roCase.m_bUpright) << roCase.m_szFile;
    }
    StageBuilder_ReleaseIsolatedConfig();
}

TEST(IsolatedBuilding, TheNodeStandsAtThePlaceTurnedAndTilted)
{
    fnWriteTextFile("Blocs/IsolatedBuildings/IsolatedConfig.xml", "<config><not_vertical><chalets/></not_vertical></config>");
    StageBuilder_ReleaseIsolatedConfig();
    // The ground leans towards x by about 17 degrees, since the tangent is 0.3.
    const Scene_CPoint3 oNormal = Scene_CPoint3(0.3f, 0.0f, 1.0f).UnitVector();
    for (const bool bUpright : {true, false})
    {
        CIsolatedBuilding oBuilding;
        oBuilding.fnSetFile(bUpright ? "Chapels/a.nif" : "Chalets/a.nif");
        // The node is attached before place, normal and angle are set, so each of these setters
        // must pass its value on to it.
        oBuilding.fnSetNode(new Scene_CNode());
        oBuilding.fnSetPosition({10.0f, 20.0f, 5.0f});
        oBuilding.fnSetNormal(oNormal);
        oBuilding.fnSetAngle(std::numbers::pi_v<float> / 2.0f);
        const Scene_CNode* poNode = oBuilding.fnGetNode();
        EXPECT_EQ(poNode->GetWorldTranslate(), Scene_CPoint3(10.0f, 20.0f, 5.0f));
        const Scene_CPoint3 oUp = poNode->GetWorldRotate() * Scene_CPoint3(0.0f, 0.0f, 1.0f);
        // A leaning building has its own up axis along the ground normal; an upright one ignores
        // the normal.
        fnExpectNear(oUp, bUpright ? Scene_CPoint3(0.0f, 0.0f, 1.0f) : oNormal, 1e-5f);
        // A quarter turn about the vertical takes x to y. This is checked only for the upright
        // building, as leaning would tip that axis too.
        if (bUpright)
            fnExpectNear(poNode->GetWorldRotate() * Scene_CPoint3(1.0f, 0.0f, 0.0f), {0.0f, 1.0f, 0.0f}, 1e-6f);
    }
    StageBuilder_ReleaseIsolatedConfig();
}
