// The race world built without a window: its roots and their names and parents, the markers
// and the windsock from the object dictionary (a missing one left out), the seven vehicles with
// their models by kind, livery and weather (none on a time trial), the vehicles stood on the
// road with their wheels turning, the rain of wet stages and the rider pick through a camera.
#include "RaceHarness.h"
#include "RaceWorldDoubles.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/GameWorld.h"
#include "raceclient/riders/WorldRiderNodes.h"
#include "raceclient/world/RoadPlacement.h"
#include "raceclient/world/World.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/SourceTexture.h"
#include "signals/FrameworkSignals.h"
#include "stage/LightPreset.h"
#include "stage/RaceSpline.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "world/scenery/RainController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Googletest makes a fresh fixture for each test, so no course, model recorder or game world
// carries over. The worlds are locals of the test bodies and are destroyed before these members,
// whose spline, stage and game world they are given by plain pointer.
class RaceWorldTest : public ::testing::Test
{
protected:
    RaceWorldTest() : m_oCourse(fnBuildCourse(fnTestRoute(1000.0f)))
    {
        // The client context is shared by the whole process: a world registers itself there when
        // constructed, and its build stores the race spline there. Resetting it keeps one test's
        // pointers out of the next.
        IRC2_fnGetClientContext().m_fn_vReset();
        Basic_fnSetAssertMode(Assert_eMode_Off);
    }
    ~RaceWorldTest() override
    {
        // The destructor body runs before the members are destroyed, so the context is reset while
        // the course's spline still exists. The assert mode is process-wide too and is set to
        // logging outright, whatever it was before the test.
        Basic_fnSetAssertMode(Assert_eMode_Log);
        IRC2_fnGetClientContext().m_fn_vReset();
    }

    // Livery 3 and weather 1 are the plain case: French police motorbikes with the GW model and no
    // rain. The result borrows the fixture's spline and stage, so it must not outlive the fixture.
    // Tests that need another relief, race kind or stage change the returned copy before building.
    IRC2_SWorldBuild m_fn_oBuild(int _iLivery = 3, int _iWeather = 1) const
    {
        IRC2_SWorldBuild oBuild;
        oBuild.m_poSpline = m_oCourse.m_poSpline.get();
        oBuild.m_iPoliceLivery = _iLivery;
        oBuild.m_iWeather = _iWeather;
        oBuild.m_poStage = m_oCourse.m_spStage.get();
        return oBuild;
    }

    CTestCourse m_oCourse;
    CTestModels m_oModels;
    CTestGameWorld m_oGame;
};

} // namespace

// Checks the finished scene graph node by node. The game world and the wheel buffers have to be
// handed over before the build, because the build is what attaches the buffers' shapes and finds
// the stage and the sun.
TEST_F(RaceWorldTest, TheRootsHaveTheirNamesAndParents)
{
    IRC2_CWorld oWorld(7, 1);
    // The constructor alone registers the world in the context; no build is needed for that.
    EXPECT_EQ(IRC2_fnGetClientContext().m_poWorldInstance, &oWorld);
    // Inserted as b then a on purpose: the wheel root's first child is expected to be wheel_a, so
    // the shapes follow the map's sorted keys and not the order of insertion.
    oWorld.m_fn_roGetWheelBuffers()["wheel_b"] = std::make_unique<IRC2_CWheelBuffer>(nullptr, 4, "wheel_b.tga");
    oWorld.m_fn_roGetWheelBuffers()["wheel_a"] = std::make_unique<IRC2_CWheelBuffer>(nullptr, 4, "wheel_a.tga");
    oWorld.m_fn_vSetGameWorld(&m_oGame);
    oWorld.m_fn_vBuildScene(m_fn_oBuild());
    EXPECT_EQ(IRC2_fnGetClientContext().m_poCurrentRaceSpline, m_oCourse.m_poSpline.get());

    Scene_CNode* poRoot = oWorld.m_fn_spGetWorldRootNode();
    ASSERT_NE(poRoot, nullptr);
    EXPECT_EQ(poRoot->GetName(), "worldroot");
    EXPECT_TRUE(poRoot->GetAppCulled());
    EXPECT_EQ(poRoot->GetParent(), nullptr);
    const std::vector<std::string> vecChildren = {"wheelroot",    "cyclistroot",   "selectionroot",      "vehiclesroot",
                                                  "roadtagsroot", "roadflagsroot", "finishroadtagsroot"};
    // A lower bound, since the root holds more than these seven: the windsock's group hangs there
    // as well. The positions of the first seven are fixed, so a new root belongs after them.
    ASSERT_GE(poRoot->GetChildCount(), static_cast<int>(vecChildren.size()));
    for (std::size_t i = 0; i < vecChildren.size(); ++i)
        EXPECT_EQ(poRoot->GetAt(static_cast<int>(i))->GetName(), vecChildren[i]) << i;
    // With a fixed bound the cyclist root keeps this radius whatever riders are attached under it
    // or wherever they move.
    EXPECT_EQ(oWorld.m_fn_poGetCyclistRoot()->GetFixedBound().GetRadius(), 100000.0f);
    EXPECT_TRUE(oWorld.m_fn_poGetCyclistRoot()->HasFixedBound());
    // The wheel buffers in the map's order, the four marker groups, the stage and the sun found.
    EXPECT_EQ(oWorld.m_fn_poGetWheelRoot()->GetChildCount(), 2);
    EXPECT_EQ(oWorld.m_fn_poGetWheelRoot()->GetAt(0), oWorld.m_fn_roGetWheelBuffers()["wheel_a"]->m_fn_poGetShape());
    EXPECT_EQ(oWorld.m_fn_poGetSelectionRoot()->GetChildCount(), 4);
    for (int i = 0; i < IRC2_CWorld::eMarker_Count; ++i)
    {
        ASSERT_NE(oWorld.m_fn_poGetMarker(i), nullptr) << i;
        EXPECT_EQ(oWorld.m_fn_poGetMarker(i)->GetName(), IRC2_CWorld::s_aszMarkerFiles[i]);
        // Two steps up, because each marker model hangs in a group of its own and the groups are
        // the children of the selection root.
        EXPECT_EQ(oWorld.m_fn_poGetMarker(i)->GetParent()->GetParent(), oWorld.m_fn_poGetSelectionRoot());
    }
    // The stage node is not created by the race world: it is the first child of the game world's
    // own root.
    EXPECT_EQ(oWorld.m_fn_poGetStageNode(), m_oGame.m_spRoot->GetAt(0));
    // The sun lists the cyclist root itself, which is how riders attached to that root later come
    // under its light.
    const auto& roAffected = m_oGame.m_spSun->GetAffectedNodes();
    EXPECT_NE(std::find(roAffected.begin(), roAffected.end(), oWorld.m_fn_poGetCyclistRoot()), roAffected.end());
    // The windsock, in a group of its own.
    ASSERT_NE(oWorld.m_fn_poGetWindsock(), nullptr);
    EXPECT_EQ(oWorld.m_fn_poGetWindsock()->GetName(), "manche");
    EXPECT_EQ(oWorld.m_fn_poGetWindsock()->GetParent()->GetParent(), poRoot);
    // A dry stage has no rain; a flat-free stage with a finish line asks for the finish banners.
    EXPECT_EQ(oWorld.m_fn_poGetRainController(), nullptr);
    EXPECT_TRUE(oWorld.m_fn_bFinishTagsAsked());
}

// Race types 2 and 3 keep the same seven vehicle slots, so code that walks the vehicles by index
// still works, but each slot has a null model and the vehicles' root is empty and culled.
TEST_F(RaceWorldTest, ATimeTrialKeepsSevenVehiclesWithoutModels)
{
    for (int iType : {2, 3})
    {
        IRC2_CWorld oWorld(7, iType);
        oWorld.m_fn_vSetGameWorld(&m_oGame);
        // The recorder belongs to the fixture and outlives each pass, so the requests of the first
        // type are cleared before the second is built.
        m_oModels.m_vecAsked.clear();
        oWorld.m_fn_vBuildScene(m_fn_oBuild());
        EXPECT_TRUE(oWorld.m_fn_poGetVehiclesRoot()->GetAppCulled()) << iType;
        EXPECT_TRUE(oWorld.m_fn_bAreVehiclesHidden()) << iType;
        EXPECT_EQ(oWorld.m_fn_iGetNumVehicles(), 7);
        for (int i = 0; i < oWorld.m_fn_iGetNumVehicles(); ++i)
            EXPECT_EQ(oWorld.m_fn_roGetVehicle(i).m_fn_poGetModel(), nullptr) << i;
        EXPECT_EQ(oWorld.m_fn_poGetVehiclesRoot()->GetChildCount(), 0);
        // A null model could also mean a load that failed. Looking through the requests shows that
        // no motorbike file was even asked for.
        for (const std::string& roAsked : m_oModels.m_vecAsked)
            EXPECT_EQ(roAsked.find("TQ_Meshes/Motos"), std::string::npos) << roAsked;
    }
}

// Three files are made to fail, one each among the markers, the windsock and the vehicles. Each
// leaves a null pointer in its own slot and does not stop what is built after it.
TEST_F(RaceWorldTest, AMissingModelIsLeftOutAndTheRestIsBuilt)
{
    m_oModels.m_setMissing = {IRC2_CWorld::s_aszMarkerFiles[IRC2_CWorld::eMarker_Selected], IRC2_CWorld::s_szWindsockFile,
                              "./TQ_Meshes/Cars/Director/car_director.nif"};
    IRC2_CWorld oWorld(7, 1);
    oWorld.m_fn_vBuildScene(m_fn_oBuild());
    // The group of the missing marker is still created, so there are four groups for three loaded
    // models and the marker indexes do not shift.
    EXPECT_EQ(oWorld.m_fn_poGetSelectionRoot()->GetChildCount(), 4);
    EXPECT_EQ(oWorld.m_fn_poGetMarker(IRC2_CWorld::eMarker_Selected), nullptr);
    EXPECT_NE(oWorld.m_fn_poGetMarker(IRC2_CWorld::eMarker_Picked), nullptr);
    EXPECT_EQ(oWorld.m_fn_poGetWindsock(), nullptr);
    EXPECT_EQ(oWorld.m_fn_roGetVehicle(5).m_fn_poGetModel(), nullptr);
    EXPECT_NE(oWorld.m_fn_roGetVehicle(6).m_fn_poGetModel(), nullptr);
    // Seven vehicles less the director's car in slot 5. Unlike the markers, a vehicle without a
    // model adds no child here, so a child's position under this root is not a vehicle index.
    EXPECT_EQ(oWorld.m_fn_poGetVehiclesRoot()->GetChildCount(), 6);
    // Without the game's root there is no stage node and no sun to light the riders.
    EXPECT_EQ(oWorld.m_fn_poGetStageNode(), nullptr);
    IRC2_SSmoothingStep oStep;
    // There is nothing to compare: the test passes if an update of a vehicle without a model
    // returns normally.
    oWorld.m_fn_roGetVehicle(5).m_fn_vUpdate(oStep, 0.0f);
}

// First the choice of file as a plain function of three numbers, then the same choice seen through
// a whole build, where the vehicle's index settles its kind.
TEST_F(RaceWorldTest, VehicleModelsFollowTheKindTheLiveryAndTheWeather)
{
    struct SCase
    {
        int m_iKind;
        int m_iLivery;
        int m_iWeather;
        const char* m_szFile;
    };
    // Livery and weather matter for kind 1 alone. Liveries 0 and 4 both give CO, while 1, 2 and 3
    // give ES, IT and FR; weathers 1 and 2 take the GW file, 3 and 4 the BW one. So livery 2 in
    // weather 4 gives moto_police_IT_BW. Kinds 4 and 5 share one car.
    const SCase aoCases[] = {
        {0, 1, 3, "./TQ_Meshes/Motos/TV/moto_press.nif"},
        {1, 0, 1, "./TQ_Meshes/Motos/Police/moto_police_CO_GW.nif"},
        {1, 4, 2, "./TQ_Meshes/Motos/Police/moto_police_CO_GW.nif"},
        {1, 4, 3, "./TQ_Meshes/Motos/Police/moto_police_CO_BW.nif"},
        {1, 1, 2, "./TQ_Meshes/Motos/Police/moto_police_ES_GW.nif"},
        {1, 2, 4, "./TQ_Meshes/Motos/Police/moto_police_IT_BW.nif"},
        {1, 3, 1, "./TQ_Meshes/Motos/Police/moto_police_FR_GW.nif"},
        {2, 0, 1, "./TQ_Meshes/Cars/Director/car_director.nif"},
        {3, 0, 1, "./TQ_Meshes/Cars/Help/car_help01.nif"},
        {4, 0, 1, "./TQ_Meshes/Cars/Help/car_help02.nif"},
        {5, 0, 1, "./TQ_Meshes/Cars/Help/car_help02.nif"},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(IRC2_CVehicle::s_fn_strGetModelFile(roCase.m_iKind, roCase.m_iLivery, roCase.m_iWeather), roCase.m_szFile)
            << roCase.m_iKind << " " << roCase.m_iLivery << " " << roCase.m_iWeather;

    // The build: three press motorbikes, two police ones of the race's livery, the two cars,
    // each named "vehicle", lit by the sun and hidden until its first update.
    IRC2_CWorld oWorld(7, 1);
    oWorld.m_fn_vSetGameWorld(&m_oGame);
    oWorld.m_fn_vBuildScene(m_fn_oBuild(4, 3));
    // Expected files by vehicle index. Livery 4 and weather 3 lead to the CO_BW police model in
    // slots 3 and 4.
    const char* aszFiles[] = {"moto_press.nif",          "moto_press.nif",       "moto_press.nif",
                              "moto_police_CO_BW.nif",   "moto_police_CO_BW.nif", "car_director.nif",
                              "car_help02.nif"};
    // The recorder also holds the requests for markers and windsock, so the vehicles' are filtered
    // out by folder. Their order is kept, which lets request i be matched with vehicle i below.
    std::vector<std::string> vecVehicles;
    for (const std::string& roAsked : m_oModels.m_vecAsked)
        if (roAsked.find("/Motos/") != std::string::npos || roAsked.find("/Cars/") != std::string::npos)
            vecVehicles.push_back(roAsked);
    // Has to be an assertion that stops the test, as the loop below indexes the list up to 6.
    ASSERT_EQ(vecVehicles.size(), 7u);
    const auto& roAffected = m_oGame.m_spSun->GetAffectedNodes();
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_NE(vecVehicles[static_cast<std::size_t>(i)].find(aszFiles[i]), std::string::npos) << i;
        const Scene_CNode* poModel = oWorld.m_fn_roGetVehicle(i).m_fn_poGetModel();
        ASSERT_NE(poModel, nullptr) << i;
        EXPECT_EQ(poModel->GetName(), "vehicle");
        EXPECT_TRUE(poModel->GetAppCulled());
        EXPECT_EQ(poModel->GetParent(), oWorld.m_fn_poGetVehiclesRoot());
        EXPECT_NE(std::find(roAffected.begin(), roAffected.end(), poModel), roAffected.end()) << i;
        for (int iWheel = 0; iWheel < IRC2_CVehicle::s_iNumWheels; ++iWheel)
            EXPECT_NE(oWorld.m_fn_roGetVehicle(i).m_fn_poGetWheel(iWheel), nullptr);
    }
    // Weather 3 with a camera: the rain's streaks hang under the world root.
    ASSERT_NE(oWorld.m_fn_poGetRainController(), nullptr);
    EXPECT_EQ(oWorld.m_fn_poGetRainController()->GetGeometry()->GetParent(), oWorld.m_fn_spGetWorldRootNode());
}

// Compares the vehicle with a direct call of the road placement for the same distance and line, so
// both must keep using the same arguments.
TEST_F(RaceWorldTest, AVehicleStandsOnTheRoadAndItsWheelsTurnFourRadiansPerUnit)
{
    IRC2_CWorld oWorld(7, 1);
    oWorld.m_fn_vBuildScene(m_fn_oBuild());
    IRC2_CVehicle& roVehicle = oWorld.m_fn_roGetVehicle(0);
    IRC2_SSmoothingStep oStep;
    // Snapping makes a single update land on the target values; the expected position and wheel
    // angle can then be computed from the distance alone.
    oStep.m_bSnap = true;
    // The model stands half a unit above the point that the road placement returns.
    const Scene_CPoint3 oBase(0.0f, 0.0f, 0.5f);
    // The wheel angle is four times the whole distance: 100 gives 400 radians and 100.25 gives
    // 401, so a quarter of a unit turns the wheel by one radian. That is the roll of a wheel of
    // radius 0.25. The jump to 300 expects 1200 radians in one update.
    for (float fDistance : {100.0f, 100.25f, 300.0f})
    {
        roVehicle.m_fn_vSetSplinePosition(fDistance);
        roVehicle.m_fn_vSetLine(0.3f);
        roVehicle.m_fn_vUpdate(oStep, 1.0f);
        Scene_CPoint3 oPosition;
        Scene_CMatrix3 oRotation;
        IRC2_fn_vPlaceOnRoad(oPosition, oRotation, fDistance, 0.3f, 0.05f, 0.0f, nullptr, false);
        const Scene_CNode* poModel = roVehicle.m_fn_poGetModel();
        EXPECT_FALSE(poModel->GetAppCulled());
        EXPECT_NEAR((poModel->GetTranslate() - (oBase + oPosition)).Length(), 0.0f, 1e-3f) << fDistance;
        const Scene_CMatrix3 oSpin = Scene_CMatrix3::s_fn_oRotation(fDistance * 4.0f, {1.0f, 0.0f, 0.0f});
        // Compared cell by cell with a tolerance, because angles of hundreds of radians lose some
        // precision in float.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(roVehicle.m_fn_poGetWheel(2)->GetRotate().m[i][j], oSpin.m[i][j], 1e-3f) << fDistance;
    }
    // Hidden: placed further on, not drawn, the wheels as they were.
    const Scene_CMatrix3 oWheel = roVehicle.m_fn_poGetWheel(0)->GetRotate();
    const float fBefore = roVehicle.m_fn_poGetModel()->GetTranslate().x;
    roVehicle.m_fn_vSetHidden(true);
    roVehicle.m_fn_vSetSplinePosition(500.0f);
    roVehicle.m_fn_vUpdate(oStep, 2.0f);
    EXPECT_TRUE(roVehicle.m_fn_poGetModel()->GetAppCulled());
    // The vehicle goes from 300 to 500 along the road. Asking for 100 of those 200 units in x
    // leaves room for the road to bend. A hidden vehicle therefore keeps its place up to date and
    // is right when shown again.
    EXPECT_GT(roVehicle.m_fn_poGetModel()->GetTranslate().x, fBefore + 100.0f);
    // Exact equality is meant here: the rotation must be left untouched, not computed again to
    // nearly the same value.
    EXPECT_EQ(roVehicle.m_fn_poGetWheel(0)->GetRotate(), oWheel);
}

// A vehicle loaded again lets go of its former model: it leaves the vehicles' root and the sun,
// which would otherwise keep lighting it. The game world may build its scene again, sun
// included, while the race world lives: the vehicle keeps nothing of the former one, and the new
// sun lights the model loaded after.
TEST_F(RaceWorldTest, AVehicleLoadedAgainLetsGoOfItsFormerModelAndOfTheSunThatLitIt)
{
    IRC2_CWorld oWorld(7, 1);
    oWorld.m_fn_vSetGameWorld(&m_oGame);
    oWorld.m_fn_vBuildScene(m_fn_oBuild());
    IRC2_CVehicle& roVehicle = oWorld.m_fn_roGetVehicle(6);
    // This reference keeps the former model alive after the vehicle drops it, so its parent can
    // still be read. It also keeps its address in use, so the new model cannot get the same one
    // and the pointer comparisons below mean something.
    const Scene_TPointer<Scene_CNode> spFormer = roVehicle.m_fn_poGetModel();
    ASSERT_TRUE(spFormer);
    const int iVehicles = oWorld.m_fn_poGetVehiclesRoot()->GetChildCount();
    // The sun's list holds plain pointers, so a model that is destroyed without being taken off it
    // would leave a dangling entry.
    const auto fnLitBy = [](const Scene_CLight& _roSun, const Scene_CNode* _poModel) {
        const std::vector<Scene_CNode*>& rvecLit = _roSun.GetAffectedNodes();
        return std::find(rvecLit.begin(), rvecLit.end(), _poModel) != rvecLit.end();
    };
    ASSERT_TRUE(fnLitBy(*m_oGame.m_spSun, spFormer.get()));

    // Slot 6 held a help car and becomes a director's car: the kind belongs to the load, not to
    // the index. The game's root is passed along with each load.
    roVehicle.m_fn_vLoadModel(IRC2_CVehicle::eKind_DirectorCar, 0, 1, m_oGame.m_fn_poGetRoot());
    ASSERT_NE(roVehicle.m_fn_poGetModel(), nullptr);
    EXPECT_NE(roVehicle.m_fn_poGetModel(), spFormer.get());
    EXPECT_EQ(roVehicle.m_fn_iGetVehicleKind(), IRC2_CVehicle::eKind_DirectorCar);
    EXPECT_EQ(spFormer->GetParent(), nullptr);
    EXPECT_FALSE(fnLitBy(*m_oGame.m_spSun, spFormer.get()));
    EXPECT_TRUE(fnLitBy(*m_oGame.m_spSun, roVehicle.m_fn_poGetModel()));
    // One model detached and one attached, so the count stays the same. A count one higher would
    // mean the former model was still in the scene.
    EXPECT_EQ(oWorld.m_fn_poGetVehiclesRoot()->GetChildCount(), iVehicles);
    EXPECT_NE(roVehicle.m_fn_poGetWheel(0), nullptr);

    // The game's scene built again: its former root and sun are gone.
    m_oGame.m_spSun = new Scene_CLight(Scene_CLight::eDirectional);
    m_oGame.m_spSun->SetName("Sun");
    m_oGame.m_spRoot = new Scene_CNode;
    m_oGame.m_spRoot->AttachChild(m_oGame.m_spSun.get());
    // The model being replaced was lit by the sun that is now gone. A vehicle that had remembered
    // that light by plain pointer would reach into freed memory here.
    roVehicle.m_fn_vLoadModel(IRC2_CVehicle::eKind_PressMotorbike, 0, 1, m_oGame.m_fn_poGetRoot());
    ASSERT_NE(roVehicle.m_fn_poGetModel(), nullptr);
    EXPECT_TRUE(fnLitBy(*m_oGame.m_spSun, roVehicle.m_fn_poGetModel()));
    EXPECT_EQ(oWorld.m_fn_poGetVehiclesRoot()->GetChildCount(), iVehicles);
    // Released: nothing of it stays in the scene or the sun.
    const Scene_TPointer<Scene_CNode> spLast = roVehicle.m_fn_poGetModel();
    // Release undoes the whole load: model and wheels become null and the sun's list loses the
    // entry. The vehicle object itself stays usable, as the update that follows shows.
    roVehicle.m_fn_vReleaseModel(m_oGame.m_fn_poGetRoot());
    EXPECT_EQ(roVehicle.m_fn_poGetModel(), nullptr);
    EXPECT_EQ(roVehicle.m_fn_poGetWheel(0), nullptr);
    EXPECT_EQ(spLast->GetParent(), nullptr);
    EXPECT_FALSE(fnLitBy(*m_oGame.m_spSun, spLast.get()));
    IRC2_SSmoothingStep oStep;
    oStep.m_bSnap = true;
    roVehicle.m_fn_vUpdate(oStep, 1.0f);
}

// The pick returns the rider's child index under the cyclist root, or -1 when no rider is hit or
// there is no camera.
TEST_F(RaceWorldTest, TheRiderPickLooksThroughTheViewportsCamera)
{
    IRC2_CWorld oWorld(7, 1);
    oWorld.m_fn_vSetGameWorld(&m_oGame);
    oWorld.m_fn_vBuildScene(m_fn_oBuild());
    // Rider 0 is 3 units beside the line of sight, rider 1 is 0.3 beside it and rider 2 is exactly
    // on it. The expected answer is 2, although it is the farthest from the camera: closeness to
    // the line counts, not closeness to the eye.
    for (const Scene_CPoint3& roCentre : {Scene_CPoint3(10, 3, 0), Scene_CPoint3(20, 0.3f, 0), Scene_CPoint3(30, 0, 0)})
    {
        auto* poRider = new Scene_CNode;
        poRider->SetTranslate(roCentre);
        oWorld.m_fn_poGetCyclistRoot()->AttachChild(poRider);
    }
    // The riders were given local translations only; this update carries them into the world
    // transforms.
    oWorld.m_fn_spGetWorldRootNode()->Update(0.0f);
    // The camera looks along +x from the origin: the window's centre points at the riders.
    constexpr int iWidth = 1280; // pixels: an intended literal
    constexpr int iHeight = 720;
    EXPECT_EQ(oWorld.m_fn_iPickCyclist(0, iWidth / 2, iHeight / 2, iWidth, iHeight), 2);
    EXPECT_EQ(oWorld.m_fn_iPickCyclist(0, 0, 0, iWidth, iHeight), -1);
    m_oGame.m_bCamera = false;
    // The same pixel that found rider 2 a moment ago now finds none, so the missing camera is the
    // reason.
    EXPECT_EQ(oWorld.m_fn_iPickCyclist(0, iWidth / 2, iHeight / 2, iWidth, iHeight), -1);
}

// The expected place is worked out from the same position and line as the followed rider's
// displayed values, with the pole raised 2 units above the road.
TEST_F(RaceWorldTest, TheWindsockStandsOverTheFollowedRiderTurnedWithTheWind)
{
    IRC2_CWorld oWorld(7, 1);
    oWorld.m_fn_vBuildScene(m_fn_oBuild());
    IRC2_CSplineActor oFollowed(IRC2_CSplineActor::eKind_Cyclist);
    oFollowed.m_fn_vSetDisplayed(eSplineActorValue_Position, 150.0f);
    oFollowed.m_fn_vSetDisplayed(eSplineActorValue_Line, 0.2f);
    Scene_CPoint3 oRoad;
    Scene_CMatrix3 oRotation;
    IRC2_fn_vPlaceOnRoad(oRoad, oRotation, 150.0f, 0.2f, 0.0f, 0.0f, nullptr, false);

    // The wind blows along +x with a strong upward part of 5. The expected rotation keeps the
    // vertical axis at (0, 0, 1), so the vertical part does not tilt the windsock.
    oWorld.m_fn_vPlaceWindsock(oFollowed, 3.0f, {2.0f, 0.0f, 5.0f}, false);
    const Scene_CNode* poWindsock = oWorld.m_fn_poGetWindsock();
    EXPECT_NEAR((poWindsock->GetTranslate() - (oRoad + Scene_CPoint3(0.0f, 0.0f, 2.0f))).Length(), 0.0f, 1e-3f);
    EXPECT_EQ(poWindsock->GetRotate(), Scene_CMatrix3({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(poWindsock->GetLastUpdateTime(), 3.0f);
    EXPECT_FALSE(poWindsock->GetAppCulled());
    // The player's option hides it; a calm keeps its last heading.
    oWorld.m_fn_vPlaceWindsock(oFollowed, 4.0f, {0.0f, 0.0f, 0.0f}, true);
    EXPECT_TRUE(poWindsock->GetAppCulled());
    EXPECT_EQ(poWindsock->GetRotate(), Scene_CMatrix3({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}));
}

// Follows one rider slot from its first request through its reuse to the properties it shares with
// a second rider.
TEST_F(RaceWorldTest, ARiderSlotGetsItsNodeWithTheSharedAlphaTestAndItsShirtsTextures)
{
    IRC2_CWorld oWorld(7, 1);
    oWorld.m_fn_vBuildScene(m_fn_oBuild());
    Scene_TPointer<Scene_CTexture> spComposed = new Scene_CSourceTexture("composed.tga");
    Scene_CNode* poModel = oWorld.m_fn_poGetRiderModel(3, spComposed.get(), 1, 1.1f);
    ASSERT_NE(poModel, nullptr);
    EXPECT_EQ(poModel->GetScale(), 1.1f);
    Scene_CNode* poRoot = oWorld.m_fn_poGetCyclistRoot();
    // Slot 3 is filled first, so the root's child array reaches four entries with 0 to 2 empty.
    // Code that walks the cyclist root must expect null children.
    ASSERT_EQ(poRoot->GetChildCount(), 4);
    EXPECT_EQ(poRoot->GetAt(0), nullptr);
    const Scene_CObject* poNode = poRoot->GetAt(3);
    EXPECT_EQ(poNode->GetName(), "cyclist3");
    // Scale and model sit below the slot's node, while the alpha, vertex colour and texturing
    // properties checked next are on the node itself.
    EXPECT_EQ(poModel->GetParent(), poNode);
    // The same slot again: the same model.
    EXPECT_EQ(oWorld.m_fn_poGetRiderModel(3, spComposed.get(), 1, 1.3f), poModel);

    // Testing without blending gives hard edges: a pixel is drawn if its alpha is greater than
    // 128, so 129 shows and 128 does not.
    const auto* poAlpha = dynamic_cast<const Scene_CAlphaProperty*>(poNode->GetProperty(Scene_CProperty::eAlpha));
    ASSERT_NE(poAlpha, nullptr);
    EXPECT_FALSE(poAlpha->m_bBlending);
    EXPECT_TRUE(poAlpha->m_bTesting);
    EXPECT_EQ(poAlpha->m_eTest, Scene_CAlphaProperty::eGreater);
    EXPECT_EQ(poAlpha->m_ucReference, 128);
    // Without hardware vertex shaders the vertex colours are drawn.
    EXPECT_NE(poNode->GetProperty(Scene_CProperty::eVertexColor), nullptr);

    const auto* poTexturing = dynamic_cast<const Scene_CTexturingProperty*>(poNode->GetProperty(Scene_CProperty::eTexturing));
    ASSERT_NE(poTexturing, nullptr);
    EXPECT_EQ(poTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture.get(), spComposed.get());
    ASSERT_GE(poTexturing->GetShaderMapCount(), 2);
    // The position of a shader map matters: the n texture is at 0 and the s texture at 1.
    const auto* poFirst = dynamic_cast<const Scene_CSourceTexture*>(poTexturing->GetShaderMap(0)->m_spTexture.get());
    const auto* poSecond = dynamic_cast<const Scene_CSourceTexture*>(poTexturing->GetShaderMap(1)->m_spTexture.get());
    ASSERT_NE(poFirst, nullptr);
    ASSERT_NE(poSecond, nullptr);
    EXPECT_EQ(poFirst->GetFile(), "tq_textures/cycliste/cycliste_ref_n_handles.tga");
    EXPECT_EQ(poSecond->GetFile(), "tq_textures/cycliste/cycliste_ref_s_handles.tga");

    // A second rider shares the alpha test and, with the same composed texture, the texturing.
    oWorld.m_fn_poGetRiderModel(0, spComposed.get(), 1, 1.0f);
    EXPECT_EQ(poRoot->GetAt(0)->GetProperty(Scene_CProperty::eAlpha), poAlpha);
    EXPECT_EQ(poRoot->GetAt(0)->GetProperty(Scene_CProperty::eTexturing), poTexturing);
    // Without a normalisation cube map a model's textures stay as they are.
    IRC2_fn_vApplyNormalizationCubeMap(poRoot);
    EXPECT_EQ(poTexturing->GetShaderMapCount(), 2);
}

// Covers the vehicles' own hidden flag, which is set for all seven when the spectator value is 3
// and left alone when it is 0.
TEST_F(RaceWorldTest, SpectatorsOnTheRoadHideTheVehiclesAndWithoutThemTheyStayShown)
{
    {
        IRC2_CWorld oWorld(7, 1);
        oWorld.m_fn_vBuildScene(m_fn_oBuild());
        oWorld.m_fn_vHideVehiclesForSpectators(0);
        for (int i = 0; i < oWorld.m_fn_iGetNumVehicles(); ++i)
            EXPECT_FALSE(oWorld.m_fn_roGetVehicle(i).m_fn_bIsHidden()) << i;
        oWorld.m_fn_vHideVehiclesForSpectators(3);
        for (int i = 0; i < oWorld.m_fn_iGetNumVehicles(); ++i)
            EXPECT_TRUE(oWorld.m_fn_roGetVehicle(i).m_fn_bIsHidden()) << i;
    }
    // On a time trial the vehicles are not shown: nothing to hide.
    IRC2_CWorld oTimeTrial(7, 2);
    oTimeTrial.m_fn_vBuildScene(m_fn_oBuild());
    oTimeTrial.m_fn_vHideVehiclesForSpectators(3);
    // This flag differs from the world's m_fn_bAreVehiclesHidden, which is true on a time trial:
    // there the whole root is culled and the single vehicles are not marked.
    EXPECT_FALSE(oTimeTrial.m_fn_roGetVehicle(0).m_fn_bIsHidden());
}

TEST_F(RaceWorldTest, ClimbPaintingsAreAskedForOnAHillyRoadRaceWithSpectators)
{
    struct SCase
    {
        int m_iAudience;
        bool m_bNotRoadRace;
        int m_iRelief;
        bool m_bAsked;
    };
    // Three conditions must hold together: spectators, a road race and a relief of at least 2.
    // Each refused row changes one value of the first row, so each condition is tested alone. Mind
    // that the flag is negative: false means a road race.
    const SCase aoCases[] = {
        {3, false, 2, true}, {3, false, 3, true}, {0, false, 2, false}, {3, true, 2, false}, {3, false, 1, false},
    };
    for (const SCase& roCase : aoCases)
    {
        // The audience is a setting of the stage builder and not part of the build data, so it has
        // to be set before the build reads it.
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, roCase.m_iAudience);
        IRC2_CWorld oWorld(7, 1);
        IRC2_SWorldBuild oBuild = m_fn_oBuild();
        oBuild.m_bNotRoadRace = roCase.m_bNotRoadRace;
        oBuild.m_iRelief = roCase.m_iRelief;
        oWorld.m_fn_vBuildScene(oBuild);
        EXPECT_EQ(oWorld.m_fn_bRoadTagsAsked(), roCase.m_bAsked)
            << roCase.m_iAudience << " " << roCase.m_bNotRoadRace << " " << roCase.m_iRelief;
    }
    // The fixture does not reset this process-wide option, so the test puts it back to 0 itself
    // for those that follow.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 0);
}

// The counterpart of the first test, where the fixture's own stage does ask for the finish
// paintings.
TEST_F(RaceWorldTest, AFinishUnderAMonumentAsksForNoFinishPaintings)
{
    CTestRoute oRoute = fnTestRoute(1000.0f);
    oRoute.m_iFinishMonument = 1;
    const CTestCourse oMonumentCourse = fnBuildCourse(oRoute);
    // Makes sure that the route's setting reached the built stage; without it the refusal below
    // could have another cause.
    ASSERT_NE(oMonumentCourse.m_spStage->fnGetFinishMonument(), 0);
    IRC2_CWorld oWorld(7, 1);
    IRC2_SWorldBuild oBuild = m_fn_oBuild();
    // The stage is swapped and the spline stays the fixture's. The course is declared before the
    // world, so it outlives it.
    oBuild.m_poStage = oMonumentCourse.m_spStage.get();
    oWorld.m_fn_vBuildScene(oBuild);
    EXPECT_FALSE(oWorld.m_fn_bFinishTagsAsked());
}

TEST_F(RaceWorldTest, TheFlareFollowsTheStagesSunThroughTheViewportsCamera)
{
    std::filesystem::create_directories("GamePlay/StageBuilder");
    // The stream is a temporary that closes at the end of the statement, so the whole file is on
    // disk before the build reads it. The path is relative to the working directory.
    std::ofstream("GamePlay/StageBuilder/lensflare.xml")
        << "<lensflare><flare weather=\"good\"><element file=\"sun.dds\" pos=\"0\" size=\"0.1\"/></flare></lensflare>";
    // The stage's weather has to match the weather attribute in the file for the flare's single
    // element to be loaded.
    m_oCourse.m_spStage->fnSetWeather("good");
    LightSettings oPreset("good");
    auto poDome = std::make_unique<DomeLight>();
    poDome->m_spMainLight = new Scene_CLight(Scene_CLight::eDirectional);
    // Taken before the dome is moved into the preset, after which poDome is null. The light is
    // held by pointer and does not move, so the reference stays valid.
    Scene_CLight& roSun = *poDome->m_spMainLight;
    oPreset.SetDomeLight(std::move(poDome));
    m_oCourse.m_spStage->fnSetLightPreset(&oPreset);
    IRC2_CWorld oWorld(7, 1);
    oWorld.m_fn_vSetGameWorld(&m_oGame);
    oWorld.m_fn_vBuildScene(m_fn_oBuild());
    const IRC2_CLensFlare& roFlare = oWorld.m_fn_roGetLensFlare();
    ASSERT_EQ(roFlare.m_fn_roGetElements().size(), 1u);

    // The sunlight comes from ahead of the camera: the flare fades in.
    roSun.SetDirection({-1.0f, 0.0f, -0.6f});
    // The new direction is local to the light until this update brings its world data up to date.
    roSun.Update(0.0f);
    oWorld.m_fn_vUpdateLensFlare(0.5f);
    const float fFadeIn = roFlare.m_fn_fGetColorFade();
    EXPECT_GT(fFadeIn, 0.0f);
    // From behind it the flare fades out again.
    roSun.SetDirection({1.0f, 0.0f, -0.6f});
    roSun.Update(0.0f);
    oWorld.m_fn_vUpdateLensFlare(1.0f);
    EXPECT_LT(roFlare.m_fn_fGetColorFade(), fFadeIn);
    // Without the viewport's camera, or without the stage's light preset, it stays as it is.
    const float fFadeOut = roFlare.m_fn_fGetColorFade();
    // The sun is put ahead again, where an update that ran would raise the fade. An unchanged
    // value therefore shows that the update was left early.
    roSun.SetDirection({-1.0f, 0.0f, -0.6f});
    roSun.Update(0.0f);
    m_oGame.m_bCamera = false;
    oWorld.m_fn_vUpdateLensFlare(0.5f);
    EXPECT_EQ(roFlare.m_fn_fGetColorFade(), fFadeOut);
    // The camera is given back so that the missing light preset is the one remaining reason for
    // the fade to stay.
    m_oGame.m_bCamera = true;
    m_oCourse.m_spStage->fnSetLightPreset(nullptr);
    oWorld.m_fn_vUpdateLensFlare(0.5f);
    EXPECT_EQ(roFlare.m_fn_fGetColorFade(), fFadeOut);
}
