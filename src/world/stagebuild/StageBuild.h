// The whole build of a stage's scene, in one pass of fixed order under the root the game hands
// in: options read again, the generators made, the bloc libraries, lights, spectators' animation
// sets and border templates loaded, the route laid out (run-out, temporary road, towns, scale,
// monuments, bridges and tunnels), the road network's scene, isolated buildings, landscape,
// podium, border objects and their spectators, the disk cache written, the blocs optimised,
// prelighting and fog, and the scene-built flag. Options switch steps off; the road and border
// parts come from the disk cache of built stages when it holds them. No step stops the build:
// what is missing is reported and left out. Main thread only. The build offers the loading
// screen a frame between its slices (each step and each report of its progress).
#pragma once

#include "scene/Point3.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CBlocManager;
class CRoadNetwork;
class CStageData;
class Scene_CCamera;
class Scene_CNode;
struct World_SBuiltStage;

// The build on a loaded stage: the root is hidden during the build and shown after; the camera
// (may be null) gets the sky and is handed to the landscape and the audience. What the view
// keeps of the scene (the terrain, the podium, the sky, the build's lists) goes to the built
// stage, emptied first.
void World_fnBuildScene(CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poRoot, Scene_CCamera* _poCamera);

// Loads every isolated building of the stage not made yet (under the built stage's "Isolated"
// node, each in its own "IsolatedLOD" drawn from 0 to 1000 around it), then stands every building
// on the built stage's terrain, when it has one (height and, when not zero, normal), and turns it
// to its normal.
void World_fnBuildIsolatedBuildings(CStageData& _roStage, World_SBuiltStage& _roBuilt, CBlocManager& _roManager);
// Takes isolated building _iIndex out of the built stage's "Isolated" node, then out of the
// stage (an index outside the list is reported by the stage, nothing detached).
void World_fnRemoveIsolatedBuilding(CStageData& _roStage, World_SBuiltStage& _roBuilt, int _iIndex);

// Drops every road's build record; the number of roads.
int CRoadNetwork_fnReleaseRoadTemps(CRoadNetwork& _roNetwork);

// The spectators' factors of the border data: by the stage's audience density index (0 very
// high to 3 low; another index is reported and counts as normal) and by the `audience` option
// (clamped to 0..5).
float StageBuild_fnGetAudienceFactor(int _iStageDensity);
float StageBuild_fnGetDensityFactor(int _iAudienceOption);

// Places the camera _fHeight above the centre of the race path _fBack before the finish line
// (the run-out, or the finish monument's length, before its end), looking at the line's centre, and updates it. False, the camera
// untouched, when the path is too short.
bool StageBuild_fnPlaceFinishCamera(const CStageData& _roStage, Scene_CCamera& _roCamera, float _fBack = 300.0f, float _fHeight = 30.0f);

// The time each step of the last build took, in step order (for the tools and benchmarks).
struct StageBuild_SStepTime
{
    int m_iStep = 0;
    std::string m_strName;
    double m_fSeconds = 0.0;
};
const std::vector<StageBuild_SStepTime>& StageBuild_fnGetLastTimes();

// One object a border builder placed: its name in the border templates and where it stands.
struct StageBuild_SBorderObject
{
    std::string m_strName;
    Scene_CPoint3 m_oPosition;
};
// One side of one road section as the border builders of the last build left it: its kind of
// place (0 field .. 5 large city), its side (1 or 2), whether the race rides it, points every 10
// along it on the road's centre line and on this side's edge, and the objects it placed (the
// copies of its rows and of the finish area; spectators are audience records).
struct StageBuild_SBorderRun
{
    int m_iKind = 0;
    int m_iSide = 1;
    bool m_bOnRoute = false;
    std::vector<Scene_CPoint3> m_vecCentre;
    std::vector<Scene_CPoint3> m_vecEdge;
    std::vector<StageBuild_SBorderObject> m_vecObjects;
};
// The border runs of the last build, in build order; none when its border objects were not built
// (the option off, or the border part taken from the cache).
const std::vector<StageBuild_SBorderRun>& StageBuild_fnGetLastBorderRuns();

// The loading screen's frames while a stage builds. A run of frames lives as long as its object:
// the program makes one with its presenter (drawing and showing one frame of the loading
// screen) around the whole build; the build makes its own, which joins the run under way (or,
// alone, only times the slices). Offers come from each step of the build and, while the run
// lives, from each report of progress and each end of a slice a long step signals (BuildSlice);
// at each the presenter draws a frame when the last one shown is at least the period old. The
// slices between two offers are kept short, so that a frame never waits long; inside the long
// loops the offers come on the clock (BuildSlice_fnYield), so that a thread the machine starves
// offers after less work. A presenter never runs inside itself.
using StageBuild_tdfnPresentFrame = std::function<void()>;
class StageBuild_CFrameRun
{
public:
    static constexpr double s_fDefaultPeriod = 0.2;
    explicit StageBuild_CFrameRun(StageBuild_tdfnPresentFrame _fnPresent = {}, double _fPeriod = s_fDefaultPeriod);
    ~StageBuild_CFrameRun();
    StageBuild_CFrameRun(const StageBuild_CFrameRun&) = delete;
    StageBuild_CFrameRun& operator=(const StageBuild_CFrameRun&) = delete;

private:
    bool m_bOuter = false;
};
// A point where the build may stop for a frame; the label names the slice that starts there
// (null: the slice under way goes on). Nothing happens outside a run.
void StageBuild_fnOfferFrame(const char* _szLabel);

// The slices of one label in a run: how many, their longest and their sum, in seconds.
struct StageBuild_SSliceTimes
{
    int m_iCount = 0;
    double m_fLongest = 0.0;
    double m_fTotal = 0.0;
};
// The frames of the last run: the frames drawn, the longest time from one frame shown to the
// next (the run's start and end count as frames shown) and the slice it ended in; the longest
// slice of work between two offers (the frames' own drawing left out) and its label; the run's
// seconds; the slices by label.
struct StageBuild_SFrameTimes
{
    int m_iFrames = 0;
    double m_fLongestFrame = 0.0;
    std::string m_strLongestFrame;
    double m_fLongestSlice = 0.0;
    std::string m_strLongestSlice;
    double m_fSeconds = 0.0;
    std::map<std::string, StageBuild_SSliceTimes> m_mapSlices;
};
const StageBuild_SFrameTimes& StageBuild_fnGetLastFrameTimes();
