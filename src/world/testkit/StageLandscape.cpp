/*
 * Turns a stage file into a lit scene with a modelled landscape, for callers that need the result
 * of a stage build. The loader reads the stage, lays the race path and stores its two borders as
 * the imprint of one road, handing back their bounds. The builder then makes the lights, sizes the
 * terrain from those bounds and runs the landscape's steps in a fixed order, each working on what
 * the former left. Generate options decide whether the landscape, the forests and the sky are
 * made; the output struct holds whatever was built when it returns.
 */
#include "world/testkit/StageLandscape.h"

#include "core/basic/Assert.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "stage/StageBuilder.h"
#include "stage/StagePath.h"
#include "stage/StageScene.h"
#include "world/roads/StageLandscapeBuild.h"
#include "world/scenery/StageDataSky.h"
#include "world/scenery/StageDomeLight.h"
#include "world/testkit/StageInputs.h"

#include <algorithm>
#include <cfloat>

bool WorldTestkit_fnLoadStageWithRoad(const std::string& _strStageFile, Scene_TPointer<CStageData>& _rspStage, Scene_CPoint3& _roMin,
                                      Scene_CPoint3& _roMax)
{
    _rspStage = new CStageData();
    // fnLoadXml answers true on failure, hence the negation inside the check.
    if (!VZ_CHECK(!_rspStage->fnLoadXml(_strStageFile.c_str()), "the stage reads"))
        return false;
    if (_rspStage->fnGetNumWaypoints() < 2 || _rspStage->GetProfileLength() <= 0.0f)
    {
        VZ_REPORT("fnGetNumWaypoints() >= 2 && GetProfileLength() > 0", "the stage has no race path: its landscape is built without road");
        _roMin = _roMax = {0.0f, 0.0f, 0.0f};
        return true;
    }
    // The spline read next is the product of this call, so the path has to be laid first.
    StagePath_fnLayOnWaypoints(*_rspStage, 7.0f);
    const std::vector<CSplineSample>& rvecPath = _rspStage->fnGetSpline();
    // The bounds start inside out so that the first border point sets both ends on every axis,
    // wherever the path lies.
    _roMin = {FLT_MAX, FLT_MAX, FLT_MAX};
    _roMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    std::vector<WorldTestkit_SImprintSample> vecSamples;
    for (const CSplineSample& roSample : rvecPath)
    {
        vecSamples.push_back({roSample.m_oLeft, roSample.m_oRight});
        for (const Scene_CPoint3& roPoint : {roSample.m_oLeft, roSample.m_oRight})
        {
            _roMin = {std::min(_roMin.x, roPoint.x), std::min(_roMin.y, roPoint.y), std::min(_roMin.z, roPoint.z)};
            _roMax = {std::max(_roMax.x, roPoint.x), std::max(_roMax.y, roPoint.y), std::max(_roMax.z, roPoint.z)};
        }
    }
    // One sample spans no length of road, so at least two are needed. The bounds are put back to 0
    // because the loop may already have moved them.
    if (vecSamples.size() < 2)
    {
        VZ_REPORT("rvecPath.size() >= 2", "the stage has no race path: its landscape is built without road");
        _roMin = _roMax = {0.0f, 0.0f, 0.0f};
        return true;
    }
    // The outer braces make a list of one entry: the whole path becomes a single segment.
    WorldTestkit_fnAddImprintRoad(*_rspStage, {vecSamples});
    return true;
}

bool WorldTestkit_fnBuildStageLandscape(const std::string& _strStageFile, const std::string& _strDataFolder,
                                        WorldTestkit_SStageLandscape& _roOut)
{
    StageBuilder_SetDataPath(_strDataFolder);
    StageBuilder_SetCurrentStageFile(_strStageFile);
    Scene_CPoint3 oMin;
    Scene_CPoint3 oMax;
    if (!WorldTestkit_fnLoadStageWithRoad(_strStageFile, _roOut.m_spStage, oMin, oMax))
        return false;
    CStageData& roStage = *_roOut.m_spStage;

    // The preset's lights.
    _roOut.m_spScene = new Scene_CNode();
    Scene_TPointer<Scene_CLight> spSun(new Scene_CLight(Scene_CLight::eDirectional));
    spSun->SetName("Sun");
    _roOut.m_spScene->AttachChild(spSun.get());
    Scene_TPointer<Scene_CLight> spAmbient(new Scene_CLight(Scene_CLight::eAmbient));
    spAmbient->SetName("Ambient");
    _roOut.m_spScene->AttachChild(spAmbient.get());
    Scene_TPointer<Scene_CNode> spGround(new Scene_CNode());
    spGround->SetName("whole_ground");
    _roOut.m_spScene->AttachChild(spGround.get());
    // The weather is the key looked up in the light set below, so an empty one gets its default
    // before that.
    if (roStage.fnGetWeather().empty())
        roStage.fnSetWeather("good");
    // The preset of the stage's weather sets the sun and the ambient light.
    _roOut.m_oBuiltStage.m_spSunLight = spSun;
    _roOut.m_oBuiltStage.m_spAmbientLight = spAmbient;
    if (roStage.fnGetLightSet().Find(roStage.fnGetWeather()) == nullptr)
        roStage.fnGetLightSet().ReadXml();
    World_fnAttachDomeLight(roStage, _roOut.m_oBuiltStage, _roOut.m_spScene.get());
    _roOut.m_spScene->Update();
    // With the landscape switched off this still counts as success: the stage, scene and lights
    // are ready, but m_poLandscape is not set here and the sky step further down is not reached.
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Landscape) == 0)
        return true;

    Landscape_fnReportProgress(0, "Landscape::Init");
    CLandscape::LoadConfig();
    _roOut.m_poLandscape = std::make_unique<CLandscape>(&roStage, false);
    CLandscape& roLandscape = *_roOut.m_poLandscape;
    roLandscape.SetSceneAndSun(_roOut.m_spScene.get());
    roLandscape.SetAmbientLight(spAmbient.get());
    const float fMargin = StageLandscapeBuild_fnGetMargin(roStage.fnGetVersion());
    roLandscape.InitClimates();
    roLandscape.LoadFieldCultures();
    // Only x and y are widened by the margin; z keeps the road's own range. A stage without race
    // path has bounds 0, so it gets a square of twice the margin centred on the origin.
    roLandscape.RegenTerrain(oMin.x - fMargin, oMin.y - fMargin, oMin.z, oMax.x + fMargin, oMax.y + fMargin, oMax.z, 25.0f, 150, 0);

    const std::vector<CSplineSample>& rvecPath = roStage.fnGetSpline();
    roLandscape.SetSceneNode(nullptr);
    roLandscape.StoreMainRoadPoints(rvecPath);
    roLandscape.AddRoadPoints(rvecPath, 50);
    roLandscape.m_szKitName = roStage.fnGetKit();

    Landscape_fnReportProgress(4, "Landscape::modelling");
    roLandscape.ModelTerrain(roStage);
    Landscape_fnReportProgress(4, "Landscape::sea");
    roLandscape.AddSeaSources(roStage);
    Landscape_fnReportProgress(4, "Landscape::forests");
    roLandscape.AddForestZones(roStage);

    // The road pressed into the ground: the quads along both borders removed; the junction
    // covers the corridor between them.
    for (std::size_t uiSample = 1; uiSample < rvecPath.size(); ++uiSample)
    {
        // A path of n samples gives n - 1 stretches per border, so one with fewer than two samples
        // removes nothing.
        roLandscape.RemoveQuadsAlongWorldSegment(rvecPath[uiSample - 1].m_oLeft, rvecPath[uiSample].m_oLeft);
        roLandscape.RemoveQuadsAlongWorldSegment(rvecPath[uiSample - 1].m_oRight, rvecPath[uiSample].m_oRight);
    }
    roLandscape.BuildSeaAndJunction();

    if (roStage.fnGetNumSprint() > 0 && !rvecPath.empty())
    {
        const float fRace = StageLandscapeBuild_fnGetRaceLength(roStage);
        const float fFinish = roStage.fnGetSprints().back()->fnGetProfileDistance();
        // The reference point is given as a share of the race length: a last sprint at 9000 in a
        // race of 12000 gives 0.75. The test above keeps a zero length out of the division.
        if (fRace > 0.0f)
            roLandscape.SetReferencePoint(rvecPath, fFinish / fRace);
    }
    roLandscape.BuildScene();

    const int iForests = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Forests);
    if (iForests != 0)
    {
        // BuildScene ran after the first update, so the scene is updated again before its nodes
        // are walked. The option's value is handed on as it is, not just as on or off.
        _roOut.m_spScene->Update();
        StageScene_fnApplyToNodesC(_roOut.m_spScene.get(), iForests, roLandscape);
        roLandscape.BuildVegetation();
    }
    if (StageBuilder_GetDebugOption(StageBuilder_eDebug_DebugGrass) != 0)
        roLandscape.BuildGrassNearSpline();

    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Sky) != 0)
    {
        _roOut.m_spSky = new Scene_CNode();
        _roOut.m_spSky->SetName("Sky");
        _roOut.m_oBuiltStage.m_spSkyNode = _roOut.m_spSky;
        // The sky node is not attached to the scene here; the camera argument is null when
        // "TopView" is not a camera.
        World_fnLoadSky(roStage, _roOut.m_oBuiltStage, _roOut.m_spScene.get(), dynamic_cast<Scene_CCamera*>(_roOut.m_spScene->GetObjectByName("TopView")));
    }
    return true;
}
