/*
 * Sizes the terrain from the built roads and drives the landscape through its build stages in a
 * fixed order. The border points collected from the road network give a bounding box, which is
 * widened by a margin and becomes the terrain grid; towns, race path, modelling, sea and forests
 * are then laid on that grid before the roads are pressed into it. After that come the sea and
 * junction geometry, the reference point, the scene and the vegetation. The landscape is owned by
 * the built stage, so the later texturing step finds it there. Build slices are fired between the
 * longer steps.
 */
#include "world/roads/StageLandscapeBuild.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/memory/MemManager.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/signal/Mutex.h"
#include "stage/RoadNetwork.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageScene.h"
#include "world/landscape/Landscape.h"
#include "world/roads/StageImprint.h"
#include "world/scenery/BuiltStage.h"
#include "world/roadside/AudienceContext.h"

#include <memory>

namespace {

// The bounds before any point: a box turned inside out.
constexpr float g_fBoundsStart = 1.7014117e38f;
// The version from which stages take the smaller margin.
constexpr float g_fSmallMarginVersion = 2.0f;
constexpr float g_fSmallMargin = 1200.0f;
constexpr float g_fLargeMargin = 2000.0f;
// The grid's arguments: a cell size of 25 and the default cell count.
constexpr float g_fCellSize = 25.0f;
constexpr int g_iRegenUnused = 150;
// Every 50th race-path pair becomes a landscape road point.
constexpr int g_iRoadPointStep = 50;
// The town part the landscape places on its ground.
constexpr int g_iCityVillageStreetPart = 4;

// The stage builder's lock is taken for each report and released on return, so it is not held
// while the landscape step itself runs.
void fnProgress(int _iStep, const char* _szText)
{
    CMutexLock oLock(&StageBuilder_GetCriticalSection());
    Landscape_fnReportProgress(_iStep, _szText);
}

void fnCheckMemory() { Mem_fnGetManager().m_fn_vCheckAllBlocks(); }

} // namespace

float StageLandscapeBuild_fnGetMargin(float _fVersion) { return _fVersion >= g_fSmallMarginVersion ? g_fSmallMargin : g_fLargeMargin; }

float StageLandscapeBuild_fnGetRaceLength(const CStageData& _roStage)
{
    const float fProfile = _roStage.GetProfileLength();
    // Three laps of a 4000 profile with a finish monument of 200 give 3 x 4000 + 200 = 12200. A
    // circuit of one lap falls through to the plain profile length, without the monument.
    if (_roStage.fnIsCircuit() && _roStage.fnGetNumLaps() >= 2)
        return static_cast<float>(_roStage.fnGetNumLaps()) * fProfile + _roStage.fnGetFinishMonumentLength();
    return fProfile;
}

void StageBuilder_ComputeBounds(Scene_CPoint3& _roMin, Scene_CPoint3& _roMax, const std::vector<Scene_CPoint3>& _rvecPoints)
{
    // Starting inside out lets the first point replace both corners without a special case. With
    // no points the corners stay reversed, which is how the build recognises that there is no
    // ground.
    _roMin = {g_fBoundsStart, g_fBoundsStart, g_fBoundsStart};
    _roMax = {-g_fBoundsStart, -g_fBoundsStart, -g_fBoundsStart};
    for (const Scene_CPoint3& roPoint : _rvecPoints)
    {
        // Each axis is taken by itself, so a corner need not be one of the points: (1, 5, 0) and
        // (4, 2, 3) give the minimum (1, 2, 0) and the maximum (4, 5, 3).
        _roMin = {std::min(_roMin.x, roPoint.x), std::min(_roMin.y, roPoint.y), std::min(_roMin.z, roPoint.z)};
        _roMax = {std::max(_roMax.x, roPoint.x), std::max(_roMax.y, roPoint.y), std::max(_roMax.z, roPoint.z)};
    }
    Log_fnWriteLine("bounds min %.1f %.1f, max %.1f %.1f", _roMin.x, _roMin.y, _roMax.x, _roMax.y);
}

void StageLandscapeBuild_fnBuild(CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poStageNode, Scene_CCamera* _poCamera)
{
    fnProgress(0, "Landscape::Init");
    CLandscape::LoadConfig();
    // The landscape is stored in the built stage before the bounds are known. If the bounds check
    // below fails, the object stays there without a generated terrain.
    _roBuilt.m_spLandscape = std::make_shared<CLandscape>(&_roStage, false, _roStage.fnGetLandscapeSettings());
    CLandscape& roLandscape = *_roBuilt.m_spLandscape;
    roLandscape.SetSceneAndSun(_poStageNode);
    roLandscape.SetAmbientLight(_roBuilt.m_spAmbientLight.get());

    std::vector<Scene_CPoint3> vecBorderPoints;
    World_fnCollectRoadBorderPoints(_roStage, vecBorderPoints);
    Scene_CPoint3 oMin;
    Scene_CPoint3 oMax;
    StageBuilder_ComputeBounds(oMin, oMax, vecBorderPoints);
    const float fMargin = StageLandscapeBuild_fnGetMargin(_roStage.fnGetVersion());
    // Only x and y are widened; z keeps the range of the border points. Roads from x 100 to 900
    // with a margin of 1200 give a terrain from -1100 to 2100. An empty box is not repaired by
    // this: at 1.7e38 a float is too coarse for the margin to change it.
    oMin.x -= fMargin;
    oMin.y -= fMargin;
    oMax.x += fMargin;
    oMax.y += fMargin;
    // Without border points the box is still inside out: a grid over it would have no size.
    if (!VZ_CHECK(oMin.x < oMax.x && oMin.y < oMax.y, "the roads give the landscape no ground: it is left out"))
        return;

    roLandscape.InitClimates();
    roLandscape.LoadFieldCultures();
    roLandscape.RegenTerrain(oMin.x, oMin.y, oMin.z, oMax.x, oMax.y, oMax.z, g_fCellSize, g_iRegenUnused, 0);
    RegFire1(BuildSlice(), "Landscape::Init");

    if (CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork())
    {
        roLandscape.SetSceneNode(poNetwork->GetScenePart(g_iCityVillageStreetPart, false).get());
        roLandscape.ComputeCityPositions();
    }
    const std::vector<CSplineSample>& rvecPath = _roStage.fnGetSpline();
    roLandscape.StoreMainRoadPoints(rvecPath);
    roLandscape.AddRoadPoints(rvecPath, g_iRoadPointStep);
    RegFire1(BuildSlice(), "Landscape::Init");
    roLandscape.m_szKitName = _roStage.fnGetKit();

    fnProgress(4, "Landscape::modelling");
    roLandscape.ModelTerrain(_roStage);

    fnProgress(4, "Landscape::sea");
    roLandscape.AddSeaSources(_roStage);

    fnProgress(4, "Landscape::forests");
    roLandscape.AddForestZones(_roStage);

    // The corners passed here already include the margin, so they match the box the grid was
    // generated from.
    World_fnBuildImprintConstraints(_roStage, &roLandscape, vecBorderPoints, _roBuilt.m_vecIntersectionTriangles, oMin, oMax, _poStageNode);
    RegFire1(BuildSlice(), "Landscape::imprint");
    fnCheckMemory();
    roLandscape.BuildSeaAndJunction();
    fnCheckMemory();

    if (_roStage.fnGetNumSprint() > 0)
    {
        // The reference point is given as a fraction of the race: a last sprint at 3050 in a race
        // of 12200 gives 0.25. The length is the divisor, hence the test for a positive value.
        const float fRaceLength = StageLandscapeBuild_fnGetRaceLength(_roStage);
        // Without a race length the finish has no place along the path.
        if (fRaceLength > 0.0f)
            roLandscape.SetReferencePoint(rvecPath, _roStage.fnGetSprints().back()->fnGetProfileDistance() / fRaceLength);
    }

    AudienceContext_fnGet().m_spCamera = _poCamera;
    roLandscape.BuildScene();
    RegFire1(BuildSlice(), "Landscape::vegetation");

    // The option is more than a switch: its value is also handed to the walk over the stage's
    // nodes.
    const int iForests = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Forests);
    if (iForests != 0)
    {
        if (_poStageNode != nullptr)
        {
            // The stage node is updated before its nodes are walked, and the vegetation is built
            // after the walk. Without a stage node only the vegetation is built.
            _poStageNode->Update(0.0f);
            RegFire1(BuildSlice(), "Landscape::vegetation");
            StageScene_fnApplyToNodesC(_poStageNode, iForests, roLandscape);
            RegFire1(BuildSlice(), "Landscape::vegetation");
        }
        roLandscape.BuildVegetation();
        RegFire1(BuildSlice(), "Landscape::vegetation");
    }
    if (StageBuilder_GetDebugOption(StageBuilder_eDebug_DebugGrass) != 0)
        roLandscape.BuildGrassNearSpline();

    fnCheckMemory();
    vecBorderPoints.clear();
    vecBorderPoints.shrink_to_fit();
}

void StageLandscapeBuild_fnMapTerrainTextures(const World_SBuiltStage& _roBuilt, const std::map<std::string, Scene_TPointer<Scene_CNode>>& _rmapNodes)
{
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Landscape) == 0)
        return;
    // The pointer is empty when the landscape section has not run for this built stage; nothing is
    // textured then.
    if (CLandscape* poLandscape = _roBuilt.m_spLandscape.get())
        poLandscape->MapTerrainTexturesOfNodes(_rmapNodes);
}
