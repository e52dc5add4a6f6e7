// The race route: once every road is built (RoadBuild), the sections that follow the race are
// joined into one strip of edge pairs in race order, 2 units apart, with generated transitions
// between them or a designed path through a roundabout (and, where the race goes straight
// across, its mirror as an alternative path). Every mark a section recorded as a fraction
// becomes a distance along the route; route and marks are stored in the stage, which lays them
// out lap after lap on a circuit. Makes no scene node: the headless game builds its route with
// it too. Main thread only.
#pragma once

#include "stage/RoadNetwork.h"
#include "stage/StageData.h"

#include <string>
#include <utility>
#include <vector>

class RoadBuilder;

using RaceRoute_tdPath = std::vector<CSplineSample>;

// A section as the route takes it: its pairs and marks turned into race order.
struct RaceRoute_SSection
{
    RaceRoute_tdPath m_vecPairs;
    std::vector<std::pair<float, float>> m_vecPavement;
    std::vector<std::pair<float, float>> m_vecPlaces;
    std::vector<int> m_vecPlaceIndices;
    std::vector<float> m_vecCameras;
    std::vector<std::pair<Scene_TPointer<CStageSprint>, float>> m_vecSprints; // with their fraction
    std::vector<std::pair<Scene_TPointer<CStageSound>, float>> m_vecSounds;
    float m_fStartFraction = 0.0f; // 0: no start line on the section
    bool m_bCovered = false;
    bool m_bBackward = false;

    // The section's record walked forward or backward (pairs from last to first, left and
    // right exchanged, every fraction f read as 1 - f).
    static RaceRoute_SSection s_fnFrom(const RoadBuilder& _roBuilder, bool _bBackward);
};

// What the assembly keeps while it walks the sections.
struct RaceRoute_SState
{
    RaceRoute_tdPath m_vecRoute;
    std::vector<RaceRoute_tdPath> m_vecSplineSections;
    RaceRoute_tdPath m_vecAlternative; // the alternative path being closed
    std::vector<std::pair<int, int>> m_vecRoundaboutRanges;
    std::vector<CStageSection> m_vecPavement;
    std::vector<CStageSection> m_vecPlaces;
    std::vector<int> m_vecPlaceIndices;
    std::vector<CStageSection> m_vecCovered;
    std::vector<float> m_vecCameras;
    std::vector<CStageSound*> m_vecSounds; // the sounds placed so far
    int m_iSprint = 0; // sprints placed so far
};

// What the build of a stage file's route did: the factors it scaled the top view by, the road it
// laid through the waypoints of a stage that has none, the bridge and tunnel points of the
// roads, and why the route it stored is not one to race on (nothing when it is).
struct RaceRoute_SStageBuild
{
    float m_fScale1 = 0.0f;   // profile over top view before the city maps (0: not applied)
    float m_fScale2 = 0.0f;   // the same after them: the stage stays scaled by it until the end
    int m_iTemporaryRoad = 0; // id of the road laid through the waypoints (0: none laid)
    bool m_bRunOut = false;   // level road appended to the profile past the finish
    std::vector<std::pair<Scene_CPoint3, float>> m_vecBridgePoints; // position, length
    std::vector<std::string> m_vecFailures;
    bool fnSucceeded() const { return m_vecFailures.empty(); }
};

struct RaceRoute
{
    // Road past the finish of a stage that is no circuit and has no finish monument.
    static constexpr float s_fRunOut = 200.0f;
    // How far the route's length may stray from the profile's before it is refused (a fraction).
    static constexpr float s_fLengthTolerance = 0.02f;

    // The roundabout path file, below the data path ("X" crossing, "W" shape).
    static std::string fnGetRoundaboutFile();
    // Appends to the route the pairs of the two edge lists resampled every 2 units of the
    // centre line, its first and last pairs included: the steps are the line's length over 2,
    // rounded, and at least one.
    static void fnResampleEdges(const std::vector<Scene_CPoint3>& _vecLeft, const std::vector<Scene_CPoint3>& _vecRight,
                                RaceRoute_tdPath& _rvecRoute);
    // Reads the path of a turn kind (0 straight: "straight"; 1 and 2: "left", mirrored for 2)
    // from a roundabout file, left edge first. False (reported) when the file does not load or
    // does not hold two curves of the same number of points, more than 2.
    static bool fnLoadRoundaboutSpline(const std::string& _strPath, CRoadNetwork::RoundaboutOutline& _rvecPairs, int _iKind);
    // Appends the template turned along the route's last direction and moved to the centre to
    // the route; for a straight pass its mirror to the alternative path, which starts with the
    // route's last two pairs.
    static void fnPlaceRoundabout(const CRoadNetwork::RoundaboutOutline& _vecTemplate, RaceRoute_tdPath& _rvecRoute,
                                  RaceRoute_tdPath& _rvecAlternative, const Scene_CPoint3& _roCentre, int _iKind);
    // Joins a section to the route: nothing when its first pair meets the route's end, pairs
    // between two nearly aligned ends, else a bent transition; through the roundabout of the
    // intersection given (it may lose its request). The route keeps at least two pairs.
    static void fnJoin(RaceRoute_SState& _roState, const RaceRoute_SSection& _roSection, CIntersection* _poRoundabout);
    // The section's marks as route distances, then its pairs, into the route.
    static void fnAppend(CStageData& _roStage, RaceRoute_SState& _roState, const RaceRoute_SSection& _roSection);
    // The whole assembly over the built roads of the stage's network, stored in the stage; the
    // number of sprints it placed.
    static int fnAssemble(CStageData& _roStage);
    // The stage's roads built without scene (RoadBuild) and its route assembled and stored:
    // what the headless game races on. With _bFitTopView the stage is taken as a stage file
    // gives it, and the whole build of its route runs (fnBuildStage). A road already built
    // keeps its record.
    static void fnBuildWithoutScene(CStageData& _roStage, bool _bFitTopView = false);
    // The roads linked to their monuments, each built without scene, the route assembled and
    // stored, the crossings built, the stage marked built; the sprints the route placed.
    static int fnBuildRoads(CStageData& _roStage);

    // The route of a loaded stage file, built as the stage's scene build builds it, without a
    // scene node: the options read again; the roads post-processed and linked to their
    // monuments; 200 of run-out on the profile unless the stage is a circuit or ends on a
    // monument; a temporary road through every waypoint when the stage has no road; the top
    // view fitted and scaled to the profile, the city maps, the monument then the bridge and
    // tunnel sections (with `save_xml` the four dumps, in the description's units); every
    // road's geometry and the route through them, stored in the stage in profile units; the
    // stage scaled back and the temporary road removed. The stage is marked built.
    // The answer says what failed: no road network or waypoints, no route, a route whose
    // sprints do not all stand on it ("spring bug"), or one whose length is not the profile's
    // (with its run-out, every lap of a circuit) within s_fLengthTolerance. A caller that gets a
    // failure should not race on the stored route.
    static RaceRoute_SStageBuild fnBuildStage(CStageData& _roStage);
    // The same in two halves, for a build that makes the roads' scene in between: the first
    // leaves the stage scaled by m_fScale2 (profile units) with the temporary road in place;
    // the second scales it back and removes that road.
    // The node-free layout both builds share: monuments linked, the run-out, the temporary road,
    // the top view fitted and scaled for the city maps, then scaled to the profile (left so),
    // the monument, bridge and tunnel sections, with the `save_xml` dumps in description units.
    static void fnLayOutStage(CStageData& _roStage, RaceRoute_SStageBuild& _roBuild);
    static RaceRoute_SStageBuild fnBeginStageBuild(CStageData& _roStage);
    static void fnEndStageBuild(CStageData& _roStage, const RaceRoute_SStageBuild& _roBuild);
};
