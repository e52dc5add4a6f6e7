// CStageData: one race stage as its description file tells it: the top view (waypoints), the
// altitude profile with its sprints, climbs, cobbles, places, cameras and commentary triggers,
// the roads, rivers and ridges, the landscape and forest settings and the isolated buildings.
// Once the stage build has made the 3-D stage it also holds the race path and the 3-D copies of
// the profile marks. One stage is current at a time (StageBuilder_GetStageData).
//
// Units: profile distances are 0.1 unit per metre of road, profile altitudes 0.2 unit per
// metre; top-view positions are as the file writes them; race-path distances are in the unit
// of profile distances.
#pragma once

#include "scene/Node.h"
#include "scene/RefObject.h"
#include "stage/Constraints.h"
#include "stage/IsolatedBuilding.h"
#include "stage/LightPreset.h"
#include "stage/Movable.h"
#include "stage/StageLayout.h"
#include "stage/StageServices.h"
#include "stage/StageSprint.h"
#include "stage/Waypoint.h"

#include <map>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CLandscapeSettings;
class CMountainRidgeNetwork;
class CRiverNetwork;
class CRoad;
class CRoadNetwork;
class CRoadPoint;
class TiXmlDocument;
class TiXmlElement;

// One sample of the race path: the left and the right road border, 2 distance units (20 m)
// from the next.
struct CSplineSample
{
    Scene_CPoint3 m_oLeft;
    Scene_CPoint3 m_oRight;
};

// A span of a distance list: (begin, end).
using CStageSection = std::pair<float, float>;

class CStageData : public Scene_CRefObject, public IMovable, public IStageLayout
{
public:
    CStageData();
    ~CStageData() override;
    STAGE_DECLARE_RTTI

    // --- The description file (StageDataXml.cpp) ------------------------------------------
    // Reads a stage file into this object; false on success, true (reported) when the file
    // cannot be loaded or parsed. The path becomes the stage's file name in both cases.
    bool fnLoadXml(const char* _szPath);
    // The same from a description held in memory, named as its file would be.
    bool fnLoadXmlText(const char* _szText, const char* _szName);
    // What the disk cache of built scenes knows the stage's scene by: a digest of the description
    // as read ("" before a read, and after one that failed). Two files of the same description
    // give the same key, whatever their names, so the scene one built serves the other.
    const std::string& fnGetContentKey() const { return m_strContentKey; }
    // Writes the stage: the profile of the file it was read from as it stood, then what this
    // object holds. False on success, true when the file could not be written.
    bool fnSaveXml(const char* _szPath);

    // --- Copies ----------------------------------------------------------------------------
    // A deep copy: waypoints, buildings, constraints, roads, rivers and ridges are new items
    // with new ids (the copy's roads name the copy's waypoints), the landscape settings the
    // copy's own; sprints, sounds and scene nodes stay shared.
    Scene_TPointer<CStageData> fnClone() const;
    // Takes what another stage object keeps of its built scene, its race path, light set and
    // isolated buildings' nodes (used with a clone); the audience that served the other serves
    // this one (through the audience hooks).
    void fnTakeOverScene(CStageData& _roOther);

    // --- Plain accessors ---------------------------------------------------------------------
    float fnGetVersion() const { return m_fVersion; }
    const std::string& fnGetKit() const { return m_strKit; }
    void fnSetKit(const std::string& _strKit) { m_strKit = _strKit; }
    const std::string& fnGetPodium() const { return m_strPodium; }
    // An empty name changes nothing.
    void fnSetPodium(const std::string& _strPodium);
    std::string fnGetFileName() const { return m_strFileName; }
    bool fnIsSceneBuilt() const { return m_bSceneBuilt; }
    void fnSetSceneBuilt(bool _bBuilt) { m_bSceneBuilt = _bBuilt; }
    bool fnIsCircuit() const { return m_bCircuit; }
    void fnSetCircuit(bool _bCircuit) { m_bCircuit = _bCircuit; }
    int fnGetNumLaps() const { return m_iNumLaps; }
    bool fnIsIndividualTimeTrial() const { return m_bIndividualTimeTrial; }
    int fnGetForestDensity() const { return m_iForestDensity; }
    int fnGetAudienceDensity() const { return m_iAudienceDensity; }
    void fnSetAudienceDensity(int _iDensity) { m_iAudienceDensity = _iDensity; }
    const TiXmlDocument* fnGetXmlDocument() const { return m_poXmlDocument.get(); }
    CRiverNetwork* fnGetRiverNetwork() const { return m_poRiverNetwork.get(); }
    CMountainRidgeNetwork* fnGetMountainRidgeNetwork() const { return m_poMountainRidgeNetwork.get(); }
    // The landscape settings of the file (the terrain built from them is the view's).
    CLandscapeSettings& fnGetLandscapeSettings() const { return *m_poLandscape; }
    const std::vector<Scene_TPointer<CWaypoint>>& fnGetWaypoints() const { return m_vecWaypoints; }
    void fnAddWaypoint(CWaypoint* _poWaypoint) { m_vecWaypoints.emplace_back(_poWaypoint); }
    const std::vector<Scene_TPointer<CStageSound>>& fnGetSounds() const { return m_vecSound; }
    const std::vector<float>& fnGetCheckpoints() const { return m_vecCheckpoint; }
    const std::vector<Scene_CPoint3>& fnGetProfilePoints() const { return m_vecProfilePoint; }
    const std::vector<float>& fnGetProfileLengths() const { return m_vecProfileLength; }
    const std::vector<CStageSection>& fnGetPavementSections() const { return m_vecPavementSection; }
    const std::vector<CStageSection>& fnGetPlaceSections() const { return m_vecPlaceSection; }
    const std::vector<std::string>& fnGetPlaceNames() const { return m_vecPlaceName; }
    const std::vector<float>& fnGetPlaceSlopes() const { return m_vecPlaceSlope; }
    const std::vector<float>& fnGetProfileCameras() const { return m_vecProfileCamera; }
    float fnGetLastSectionMonumentEnd() const { return m_fLastSectionMonumentEnd; }
    float fnGetTotalClimb() const { return m_fTotalClimb; }
    // Monument indices at the first and the last waypoint (0: none) and their lengths (200
    // where there is none).
    int fnGetStartMonument() const { return m_iStartMonument; }
    int fnGetFinishMonument() const { return m_iFinishMonument; }
    float fnGetStartMonumentLength() const;
    float fnGetFinishMonumentLength() const;
    // Where the race path starts when the first waypoint has no monument (0).
    float fnGetStartLengthWithoutMonument() const { return m_fStartLengthWithoutMonument; }

    // Isolated buildings and constraints; index access answers null (reported) outside.
    int fnGetNumIsolatedBuildings() const { return static_cast<int>(m_vecIsolatedBuildings.size()); }
    CIsolatedBuilding* fnGetIsolatedBuilding(int _iIndex) const;
    void fnAddIsolatedBuilding(CIsolatedBuilding* _poBuilding);
    // Drops the building (the view takes its node out of the built scene first).
    void fnRemoveIsolatedBuilding(int _iIndex);
    int fnGetNumLandscapeConstraints() const { return static_cast<int>(m_vecLandscapeConstraints.size()); }
    CLandscapeConstraint* fnGetLandscapeConstraint(int _iIndex) const;
    void fnAddLandscapeConstraint(std::unique_ptr<CLandscapeConstraint> _poConstraint);
    void fnRemoveLandscapeConstraint(int _iID);
    int fnGetNumForestConstraints() const { return static_cast<int>(m_vecForestConstraints.size()); }
    CForestConstraint* fnGetForestConstraint(int _iIndex) const;
    void fnAddForestConstraint(std::unique_ptr<CForestConstraint> _poConstraint);
    // Tells the stage's removal listeners, then deletes the constraint.
    void fnRemoveForestConstraint(CForestConstraint* _poConstraint);

    // The race path and the 3-D lists the stage build fills.
    const std::vector<CSplineSample>& fnGetSpline() const { return m_vecSpline; }
    void fnSetSpline(std::vector<CSplineSample> _vecSpline) { m_vecSpline = std::move(_vecSpline); }
    const std::vector<std::vector<CSplineSample>>& fnGetRoundaboutSplines() const { return m_vecRoundaboutSpline; }
    void fnSetRoundaboutSplines(std::vector<std::vector<CSplineSample>> _vecSplines) { m_vecRoundaboutSpline = std::move(_vecSplines); }
    const std::vector<std::pair<int, int>>& fnGetRoundaboutRanges() const { return m_vecRoundaboutRange; }
    void fnSetRoundaboutRanges(std::vector<std::pair<int, int>> _vecRanges) { m_vecRoundaboutRange = std::move(_vecRanges); }
    void fnSetPavementSections3D(std::vector<CStageSection> _vecSections) { m_vecPavementSection3D = std::move(_vecSections); }
    void fnSetPlaceSections3D(std::vector<CStageSection> _vecSections) { m_vecPlaceSection3D = std::move(_vecSections); }
    const std::vector<CStageSection>& fnGetCoveredSections3D() const { return m_vecCoveredSection3D; }
    void fnSetCoveredSections3D(std::vector<CStageSection> _vecSections) { m_vecCoveredSection3D = std::move(_vecSections); }
    void fnSetCameras3D(std::vector<float> _vecCameras) { m_vecCamera3D = std::move(_vecCameras); }

    // --- The race route as the road network's build stores it (StageDataRouteStore.cpp) ---------
    // On a circuit each lap gets the route again, after a lead-in taken from the end of the
    // loop (half the start monument's length in stations, 200 without monument) and before a
    // run-out taken from its beginning; every mark is repeated per lap and moved past the lead-in.
    // Roundabout ranges in route stations; _iStationsPerLap is the route's station count.
    void fnSetRoundaboutRanges(const std::vector<std::pair<int, int>>& _vecRanges, int _iStationsPerLap);
    // Stores the route (lap after lap on a circuit) with a copy of its first and last pair at
    // its ends.
    void fnShiftDistances(const std::vector<CSplineSample>& _vecRoute);
    // The alternative paths of the roundabouts (once per lap on a circuit), each with a copy of
    // its first and last pair at its ends.
    void fnSetSplineSections(const std::vector<std::vector<CSplineSample>>& _vecSections);
    // On a circuit of two laps or more, the place names (slopes) of one lap again for every lap.
    void fnRepeatPlaceNames();
    void fnRepeatPlaceSlopes();
    // Where the start line stands on the route, when no start monument gives it.
    void fnSetStartLengthWithoutMonument(float _fDistance) { m_fStartLengthWithoutMonument = _fDistance; }

    // The curves of the race path for the race spline: per segment, the left and the right
    // coefficients of the quadratic B-spline through the samples (c0 + t c1 + t^2 c2); the
    // path's length, 2 units per segment less the doubled ends (0 for a path too short).
    void fnGetSplineCoefficients(std::vector<CSplineSample>& _rvecC0, std::vector<CSplineSample>& _rvecC1,
                                 std::vector<CSplineSample>& _rvecC2, float& _rfLength) const;
    // The same for roundabout path _iIndex; _rfLength is -1 and nothing is appended past the last.
    void fnGetRoundaboutSplineCoefficients(int _iIndex, std::vector<CSplineSample>& _rvecC0, std::vector<CSplineSample>& _rvecC1,
                                           std::vector<CSplineSample>& _rvecC2, float& _rfLength) const;
    // The centre of the road on the raw race path at a distance, by linear interpolation between
    // samples 2 units apart; reported and brought to the path's ends outside it.
    Scene_CPoint3 fnGetSplineCenter(float _fDistance) const;

    // --- Queries (StageDataQueries.cpp) --------------------------------------------------
    // Profile length of one lap; 0 without profile.
    float GetProfileLength() const override;
    // The race length for the game: the end of the finishing monument section when there is
    // one, else the profile length times the laps.
    float fnGetProfileLengthWithMonument() const;
    // Horizontal abscissa and altitude (and the drawn profile's slope, twice the road
    // gradient) at a profile distance; a circuit folds the distance into one lap.
    void fnGetProfileAltitude(float _fDistance, float& _rfHorizontal, float& _rfAltitude, float* _pfSlope = nullptr) const;
    int fnGetNumProfilePoints() const { return static_cast<int>(m_vecProfilePoint.size()); }
    // False (reported, outputs untouched) outside the profile.
    bool fnGetProfilePoint(int _iIndex, float& _rfHorizontal, float& _rfAltitude) const;
    bool fnHasPavement() const { return !m_vecPavementSection.empty(); }

    int fnGetNumWaypoints() const override { return static_cast<int>(m_vecWaypoints.size()); }
    CWaypoint* fnGetWaypoint(int _iIndex) const override;
    // False (reported, 0 written) outside the waypoints.
    bool fnGetWaypointPosition(int i, float& _rfX, float& _rfY) const;
    void fnSetWaypointPosition(int i, float _fX, float _fY);
    float fnGetWaypointsLength() const override;
    int fnGetIndexFromID(int _iWaypointID) const override;
    void fnGetCheckpointPositions(std::vector<Scene_CPoint3>& _rvecPositions) const;
    // The first road point, in id order, that refers to the waypoint; null when none does.
    CRoadPoint* fnFindRoadPointOfWaypoint(int _iWaypointID) const;
    CRoadNetwork* fnGetRoadNetwork() const { return m_poRoadNetwork.get(); }
    std::vector<CRoad*> fnGetRoads() const override;

    // Sprints of the whole race (all laps) and of one lap.
    int fnGetNumSprint() const { return static_cast<int>(m_vecSprint.size()); }
    // Null (reported) outside the list.
    Scene_TPointer<CStageSprint> fnGetSprint(int _iIndex) const;
    const std::vector<Scene_TPointer<CStageSprint>>& fnGetSprints() const { return m_vecSprint; }
    int fnGetNumProfileSprint() const { return static_cast<int>(m_vecProfileSprint.size()); }
    const std::vector<Scene_TPointer<CStageSprint>>& fnGetProfileSprints() const { return m_vecProfileSprint; }
    // Replaces both sprint lists (the stage tools and synthetic race paths).
    void fnSetSprints(std::vector<Scene_TPointer<CStageSprint>> _vecRace, std::vector<Scene_TPointer<CStageSprint>> _vecOneLap);

    // Places along the race path (none before the build).
    int fnGetNumPlaces() const { return static_cast<int>(m_vecPlaceSection3D.size()); }
    // False (reported, outputs untouched) for an index not valid in every place list.
    bool fnGetPlace(int _iIndex, std::string& _rstrName, float& _rfBegin, float& _rfLength, float& _rfSlope) const;
    // The name of the first place whose span holds the distance (both ends included).
    bool fnGetPlaceNameAt(float _fDistance, std::string& _rstrName) const;
    const std::vector<CStageSection>& fnGetPlaceSections3D() const;

    int fnGetNumProfileCameras() const { return static_cast<int>(m_vecProfileCamera.size()); }
    // 0 (reported) outside the list.
    float fnGetProfileCamera(int _iIndex) const;
    float fnGetCamera3D(int _iIndex) const;
    const std::vector<float>& fnGetCameras3D() const;

    const std::vector<CStageSection>& fnGetPavementSections3D() const;
    bool fnIsInCoveredSection(float _fDistance) const;
    // 0 inside a covered span, else the distance to the nearest span end; the largest float
    // without spans.
    float fnGetDistanceToCoveredSection(float _fDistance) const;
    // The same for the paved (cobbled) spans of the race path.
    float fnGetDistanceToPavement(float _fDistance) const;

    // The local frame of race-path sample i (left border P0, right border P1). Outside the
    // samples each reports and answers its neutral value.
    Scene_CPoint3 fnGetSplineBorderPoint(int _iSplineIndex) const;
    Scene_CPoint3 fnGetSplineAcross(int _iSplineIndex) const;
    Scene_CPoint3 fnGetSplineUp(int _iSplineIndex) const;
    Scene_CPoint3 fnGetSplineAlong(int _iSplineIndex) const;
    float fnGetSplineSlope(int _iSplineIndex) const;
    Scene_CPoint3 fnWorldToSpline(int _iSplineIndex, const Scene_CPoint3& _roWorld) const;
    Scene_CPoint3 fnSplineToWorld(int _iSplineIndex, const Scene_CPoint3& _roSpline) const;
    Scene_CPoint3 fnGetSplineOffsetPoint(int _iSplineIndex, const Scene_CPoint3& _roOffset) const;

    void fnSetWeather(const std::string& _strWeather) { m_strWeather = _strWeather; }
    const std::string& fnGetWeather() const { return m_strWeather; }
    // verygood -> good -> bad -> verybad -> snow -> fog -> verygood; any other name stays.
    void fnNextWeather();
    // False for bad, verybad, snow and fog; true for every other name.
    bool fnIsGoodWeather() const;
    // Reads the light presets (once) and takes the one of the current weather as the stage's
    // preset; none when no preset has that weather. The view hangs its dome light into the scene
    // (World_fnAttachDomeLight).
    LightSettings* fnSelectLightPreset();
    LightSet& fnGetLightSet() { return m_oLightSet; }
    LightSettings* fnGetLightPreset() const { return m_poLightPreset; }
    // The preset the stage is lit by (one of the light set's, or none).
    void fnSetLightPreset(LightSettings* _poPreset) { m_poLightPreset = _poPreset; }
    // Appends the presets of the stage builder's lights file to the light set (the list is not
    // emptied; of two presets of one weather, Find gives the first), numbers read in the "C"
    // locale whatever the program's. A missing or unreadable file adds nothing, silently.
    void fnLoadLights();
    // The dome light of the current preset, or null.
    DomeLight* fnGetDomeLight() const;

    // --- The top view against the profile (StageDataTopView.cpp) -----------------------------
    // Multiplies every top-view position by the factor: waypoints, road points and river points
    // whole, ridges, terrain and forest constraints in x and y only. A factor that is not a
    // finite number above 0 is reported and nothing moves.
    void fnScale(float _fFactor);
    // Road past the finish: the profile goes on level for _fLength more (a distance and a point
    // (0, last y + _fLength, last z) appended). Nothing without a profile.
    void fnAppendRunOut(float _fLength);
    // Bends the polyline (at least 3 points) until its length is the target: free inner points
    // move between where they are and their place on the chord; flagged ones, the first and the
    // last never move. False (reported) for fewer than 3 points, or when the target is shorter
    // than the chord: the polyline is then stretched to the chord.
    static bool fnFitPolylineLength(std::vector<Scene_CPoint3>& _rvecPoints, float _fTarget, const std::vector<bool>& _vecFixed);
    // Moves the waypoints so that between checkpoints the top view is as long as the profile,
    // then every road point onto its waypoint. False, with nothing moved, when the top view and
    // the profile do not have the same number of checkpoints; false when a piece failed.
    bool fnFitTopViewToProfile();
    // The length of the waypoint polyline up to waypoint _iIndex; the number of waypoints gives
    // the whole length (closed for a circuit), and so does an index beyond it (reported).
    float fnGetWaypointDistance(int _iIndex) const;
    // The waypoint indices of a road section's two ends; on a circuit a section that closes the
    // loop ends (or starts) at the number of waypoints instead of 0.
    void GetElementBounds(int _iFirstID, int _iLastID, int& _riFirst, int& _riLast) const;
    // Inserts a waypoint before (or after) the one with the anchor id (0: appends); answers its id.
    int fnInsertWaypoint(CWaypoint* _poWaypoint, int _iAnchorID, bool _bAfter);
    // Clears every road point's reference to the waypoint, then takes it out of the list.
    void fnRemoveWaypoint(int _iWaypointID);

    // The profile between two distances (clamped into the profile): (0, progress, altitude)
    // points at least 8 units apart, in the order begin to end, progress counted from 0.
    void fnGetProfileSection(std::vector<Scene_CPoint3>& _rvecPoints, float _fBegin, float _fEnd) const;

    // --- The race along a road section (StageDataRoadSections.cpp) ---------------------
    // Whether two waypoints follow each other in the race (the last and the first on a
    // circuit); false when either id is 0.
    bool fnAreWaypointsAdjacent(int _iFirstID, int _iSecondID) const;
    // The parts of the race distances _fBegin to _fEnd that are cobbled, inside a place (with
    // the place's index) or at a profile camera, as fractions 0 to 1 in the order _fBegin to
    // _fEnd (counted from _fEnd when it is the smaller).
    void fnGetPavementFractions(float _fBegin, float _fEnd, std::vector<std::pair<float, float>>& _rvecOut) const;
    void fnGetPlaceFractions(float _fBegin, float _fEnd, std::vector<std::pair<float, float>>& _rvecOut,
                             std::vector<int>& _rvecIndices) const;
    void fnGetCameraFractions(float _fBegin, float _fEnd, std::vector<float>& _rvecOut) const;
    // Copies of the profile sprints between the two distances, their profile distance replaced
    // by their fraction; a finish stays min(0.49 x length, 50) from either end. A finish at the
    // waypoints' length belongs to the section ending there.
    void fnCollectSprintsInSection(float _fBegin, float _fEnd, std::vector<Scene_TPointer<CStageSprint>>& _rvecOut) const;
    // The commentary triggers between the two distances, each given its fraction as race-path
    // distance.
    void fnCollectSoundsInSection(float _fBegin, float _fEnd, std::vector<Scene_TPointer<CStageSound>>& _rvecOut) const;
    // Profile sprint _iIndex; null (reported) outside the list.
    Scene_TPointer<CStageSprint> fnGetProfileSprint(int _iIndex) const;
    // Whether the last profile sprint is a mountain finish ("finish_mountain...").
    bool fnIsMountainFinish() const;
    // Where the start line stands: the start monument's length, else the stored start distance.
    float fnGetStartLineDistance() const;

    // --- Checks, grid snapping and lap copies (StageDataChecks.cpp) ------------------------
    // Snaps every top-view position (x and y) to the 0.005 grid.
    void fnRoundPositions();
    void fnRoundPosition() override { fnRoundPositions(); }
    // Lap copies of a circuit of two laps or more: each first-lap entry again every lap, L
    // further each time.
    void fnRepeatSectionsPerLap(float _fLapLength, std::vector<CStageSection>& _rvecSections) const;
    void fnRepeatDistancesPerLap(float _fLapLength, std::vector<float>& _rvecDistances) const;
    // The sprints of every lap: in profile mode new sprints for laps 2 on (the finish moved to
    // the last lap); in race-path mode the race-path distances of the laps, from the first
    // lap's (the finish's at index n - 1, n being the sprints of one lap).
    void fnShiftSprints(float _fLapLength, bool _bProfileMode);
    // Start and finish monuments from the road's first and last points.
    void fnLinkMonuments(const CRoad& _roRoad);
    // Authoring checks; they report and change nothing, and run only while reports are on.
    void fnCheckWaypoints() const;
    void fnCheckHalfTurns() const;
    void fnCheckRoadPoints() const;
    // The three above in that order.
    void fnCheckAll() const;

private:
    // The member-wise copy the clone starts from: owned members are left empty.
    CStageData(const CStageData& _roOther);

    // Readers of the file's elements (StageDataXml.cpp).
    struct SReading;
    // Reads the document just loaded (or reports that it did not load).
    bool m_fn_bReadDocument(bool _bParsed, const std::string& _strPath);
    void m_fn_vReadProfile(const TiXmlElement& _roProfile);
    void m_fn_vReadWaypoints(const TiXmlElement& _roTop, SReading& _roReading);
    void m_fn_vReadLandscape(const TiXmlElement& _roLandscape);
    void m_fn_vReadForests(const TiXmlElement& _roForests);
    void m_fn_vReadIsolatedBuildings(const TiXmlElement& _roBuildings);
    void m_fn_vReadOther(const TiXmlElement& _roOther);
    void m_fn_vWriteWaypoints(TiXmlElement& _roRoot) const;
    void m_fn_vWriteLandscape(TiXmlElement& _roRoot) const;
    void m_fn_vWriteForests(TiXmlElement& _roRoot) const;
    void m_fn_vWriteIsolatedBuildings(TiXmlElement& _roRoot) const;
    void m_fn_vWriteOther(TiXmlElement& _roRoot) const;
    // Reports a bad index of the race-path samples; true when the index is good.
    bool m_fn_bCheckSplineIndex(int _iSplineIndex) const;

    std::string m_strFileName;
    std::string m_strContentKey;
    float m_fVersion = 1.0f;
    bool m_bSceneBuilt = false;
    std::unique_ptr<TiXmlDocument> m_poXmlDocument;
    std::string m_strKit;
    std::vector<Scene_TPointer<CWaypoint>> m_vecWaypoints;
    std::vector<Scene_CPoint3> m_vecProfilePoint;
    std::vector<float> m_vecProfileLength;
    float m_fLastSectionMonumentEnd = 0.0f;
    std::vector<float> m_vecCheckpoint;
    std::vector<CStageSection> m_vecPavementSection;
    std::vector<CStageSection> m_vecPlaceSection;
    std::vector<std::string> m_vecPlaceName;
    std::vector<float> m_vecPlaceSlope;
    std::vector<Scene_TPointer<CStageSprint>> m_vecSprint;
    std::vector<Scene_TPointer<CStageSprint>> m_vecProfileSprint;
    std::vector<float> m_vecProfileCamera;
    bool m_bCircuit = false;
    int m_iNumLaps = 1;
    int m_iForestDensity = -1;
    std::unique_ptr<CRoadNetwork> m_poRoadNetwork;
    std::unique_ptr<CRiverNetwork> m_poRiverNetwork;
    std::unique_ptr<CMountainRidgeNetwork> m_poMountainRidgeNetwork;
    std::vector<Scene_TPointer<CIsolatedBuilding>> m_vecIsolatedBuildings;
    std::vector<std::unique_ptr<CLandscapeConstraint>> m_vecLandscapeConstraints;
    std::vector<std::unique_ptr<CForestConstraint>> m_vecForestConstraints;
    std::string m_strPodium = "Podium_Commun_Small.nif";
    std::vector<Scene_TPointer<CStageSound>> m_vecSound;
    bool m_bIndividualTimeTrial = false;
    LightSettings* m_poLightPreset = nullptr; // a preset of m_oLightSet
    LightSet m_oLightSet;
    std::string m_strWeather;
    float m_fStartLengthWithoutMonument = 0.0f;
    int m_iStartMonument = 0;
    int m_iFinishMonument = 0;
    std::vector<CSplineSample> m_vecSpline;
    std::vector<std::vector<CSplineSample>> m_vecRoundaboutSpline;
    std::vector<std::pair<int, int>> m_vecRoundaboutRange;
    float m_fTotalClimb = 0.0f;
    std::vector<CStageSection> m_vecPavementSection3D;
    std::vector<CStageSection> m_vecPlaceSection3D;
    std::vector<CStageSection> m_vecCoveredSection3D;
    std::vector<float> m_vecCamera3D;
    std::unique_ptr<CLandscapeSettings> m_poLandscape;
    int m_iAudienceDensity = 1;
};

// --- The current stage ----------------------------------------------------------------------
// With a file name: the current stage when it was loaded from exactly that name, else a new
// stage loaded from it (a failed load gives an empty stage, kept as well: no retry). Without
// one (null): the current stage, possibly none.
CStageData* StageBuilder_GetStageData(const char* _szFileName);
// Drops the current stage (the remembered file name stays).
void StageBuilder_ReleaseStageData();
void StageBuilder_SetCurrentStageFile(const std::string& _strPath);
std::string StageBuilder_GetCurrentStageFile();
// The stage whose scene is being built names its entries in the disk cache by its content key;
// a new current stage file drops it (an empty key does too).
void StageBuilder_SetCurrentStageContent(const std::string& _strContentKey);
// The stage's part of a disk cache identifier: the content key of the stage being built, else
// the current stage file.
std::string StageBuilder_GetStageCacheName();
// The file an entry must be no older than: the current stage file while the entries are named by
// it; none ("") once they are named by the stage's content, which an edit changes.
std::string StageBuilder_GetStageCacheSource();
// Whether the stage of that file has cobbles (false for a file that does not load).
bool CStageData_HasPavement(const char* _szFileName);
