// RoadBuilder: the build record of one section of a road, and the geometry made from it. The
// road build fills its control points and profile; the builder turns them into the section's
// four splines (profile, centre, left and right edge) and its imprint pairs, one every 2 units,
// which the terrain, the race route and the border objects read; it lays out the chain of road
// modules with their pavement ranges. The scene nodes and blocs bent along the splines are made
// by the world's road builders over this record. Reference counted; main thread only.
#pragma once

#include "scene/Point3.h"
#include "scene/RefObject.h"
#include "stage/Spline.h"
#include "stage/StageSprint.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CRandom;

using RoadBuilder_tdPair = std::pair<Scene_CPoint3, Scene_CPoint3>;
using RoadBuilder_tdRange = std::pair<float, float>;

// One module of the road surface chain (fnLayoutModules).
struct RoadBuilder_SModule
{
    float m_fStartParameter = 0.0f; // centre spline parameters of its two ends
    float m_fEndParameter = 0.0f;
    bool m_bBend = false;     // turns by more than 45 degrees: high tessellation, 40 border samples
    bool m_bCobbled = false;  // a cobbled piece of a Locale road
};

class RoadBuilder : public Scene_CRefObject
{
public:
    // The spline kinds, in the record's order.
    enum ESpline
    {
        eSpline_Profile = 0,
        eSpline_Centre = 1,
        eSpline_Left = 2,
        eSpline_Right = 3,
        eNumSplines = 4,
    };
    // A mark bloc of the section and its fraction along it.
    struct SMark
    {
        std::string m_strBloc;
        float m_fFraction = 0.0f;
    };

    RoadBuilder() = default;

    // Copies the top-view points, z set to 0.
    void fnSetControlPoints(const std::vector<Scene_CPoint3>& _vecPoints);
    // The profile (0, distance, altitude) with a flat piece at each end that is an intersection,
    // its length by the corner types of that end (A the road's side, B the other) and the town
    // kind. Fewer than 2 points are reported ("road must have at least 2 points") and the
    // profile stays empty; a profile shorter than its two flat pieces is reported ("negative
    // scale") and stays unscaled.
    void fnSetProfile(const std::vector<Scene_CPoint3>& _vecPoints, bool _bStartTransition, bool _bEndTransition,
                      int _iStartCornerA, int _iEndCornerA, int _iStartCornerB, int _iEndCornerB, int _iTownKind);
    // The four splines, the centre length and the imprint pairs. A section whose profile has
    // fewer than 2 points or a segment of no length is reported and gets none of them.
    void fnBuildSplines();

    // Records a mark of the section (RoadBuilder.cpp): kind 0 the start line ("start", only its
    // fraction on a circuit), 1 the time-trial start ("start_clm"), both setting the start
    // fraction; 2 "last_km", 3 "mountain_last_km". Another kind is reported and adds nothing.
    void fnAddMark(int _iKind, float _fFraction, bool _bCircuit);

    // Moves every inner corner (2 to n - 3) so that the road's inner edge runs straight into it;
    // stops at the first corner that is nearly straight. Only with more than 4 points.
    void fnRelaxCorners();
    // The edge and centre samples of the section: mitred edges, corner pairs kept a road width
    // apart on the outer side, sampled about every 2 units. False (nothing made) without a
    // usable line.
    bool fnBuildEdges(std::vector<Scene_CPoint3>& _rvecLeft, std::vector<Scene_CPoint3>& _rvecCentre,
                      std::vector<Scene_CPoint3>& _rvecRight);
    // The profile's control points: each segment's ends and two inner points up to 30 from
    // them. False after a segment of no length (reported "null length profile").
    bool fnBuildProfileControlPoints(std::vector<Scene_CPoint3>& _rvecOut) const;

    // The module chain of the road surface: round(centre length / 40) modules (at least 1),
    // their ends evenly spaced along the centre, the bend test, and the pavement ranges pushed
    // off (other than Locale roads) or snapped to the modules' ends (Locale).
    std::vector<RoadBuilder_SModule> fnLayoutModules();
    // Whether a pavement range (start, end) holds start <= fraction < end.
    bool fnIsInPavement(float _fFraction) const;
    // In the first range holding the fraction, its start (_iWhich 1) or end (0) becomes the value.
    void fnSetPavementBound(float _fFraction, float _fValue, int _iWhich);

    bool HasSplines() const { return m_apSplines[eSpline_Centre] != nullptr; }
    const TQ_Spline& GetSpline(ESpline _eSpline) const { return *m_apSplines[_eSpline]; }
    float GetRoadWidth() const;
    float GetSurfaceWidth() const;

    // The record (in this order).
    std::vector<Scene_CPoint3> m_vecProfilePoints;
    std::vector<Scene_CPoint3> m_vecControlPoints;
    std::vector<RoadBuilder_tdRange> m_vecPavementFractions;
    std::vector<RoadBuilder_tdRange> m_vecPlaceFractions;
    std::vector<int> m_vecPlaceIndices;
    std::vector<SMark> m_vecMarks;
    std::vector<Scene_TPointer<CStageSound>> m_vecSoundTriggers;
    int m_iMesh0 = 0;
    int m_iMesh1 = 0;
    int m_iRoadType = 7;
    float m_fCentreLength = 0.0f;
    std::shared_ptr<TQ_Spline> m_apSplines[eNumSplines];
    std::string m_strMarkingName;
    std::vector<RoadBuilder_tdPair> m_vecAreas;
    std::vector<Scene_CPoint3> m_vecStripPoints;
    bool m_bCovered = false;
    std::vector<RoadBuilder_tdPair> m_vecImprintPairs;
    float m_fStartFraction = -1.0f;
    std::vector<float> m_vecCameraFractions;
    std::vector<Scene_TPointer<CStageSprint>> m_vecSprints;
    bool m_bOnRoute = false;
    float m_fStartDistance = 0.0f;
    bool m_bReversed = false;

private:
    // The flat piece of one end: its length, from the corner types, the town kind and the
    // distance between the end's two given points.
    static float m_fn_fTransitionLength(int _iCornerA, int _iCornerB, int _iTownKind, float _fEndDistance);
};

// The road mesh builder's generator: made with fixed seeding at the start of a stage build, so
// that a stage is dressed the same way every time; deleted at its end. Asked again while one
// exists, it deletes that one, reports "unique random error" and makes a fresh one.
CRandom* RoadBuilder_InitRandom();
CRandom* RoadBuilder_fnGetRandom();
void RoadBuilder_fnDeleteRandom();
