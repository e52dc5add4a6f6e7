// The road build without its scene: a road cut into sections, each with its build record
// (RoadBuilder), its race route ids, its special piece (monument, bridge or tunnel) with the
// piece's border pairs, its end and transition lengths, its town flags, the corner geometry of
// its ends at intersections with their intersection records, its control points and its
// splines with their imprint pairs. The world's road build runs it first and makes the scene
// nodes from what it leaves; the headless game runs it alone. Main thread only.
#pragma once

#include "scene/Point3.h"
#include "stage/Intersection.h"
#include "stage/RoadBuildRecord.h"
#include "stage/route/RoadBuilder.h"
#include "stage/route/RoadSpecialPieces.h"

#include <utility>
#include <vector>

class CRoad;
class CRoadPoint;
class CStageData;

// The road's temporary build data, held by the road as its build record: the section records
// in road order, per section the waypoint ids at which it starts and stops following the race
// (0 off the route), and the intersections met at section starts with their section index.
// The stage's part of the record (imprint pairs, areas, strip points per section) is copied
// from the section records by fnFillRecord.
class CRoadTemp : public CRoadBuildRecord
{
public:
    std::vector<Scene_TPointer<RoadBuilder>> m_vecBuilders;
    std::vector<int> m_vecRouteStart;
    std::vector<int> m_vecRouteEnd;
    std::vector<std::pair<CIntersection, int>> m_vecIntersections;

    void fnFillRecord();
    // The road's temporary data, or null when it has none (or another kind of record).
    static CRoadTemp* s_fn_poGet(const CRoad& _roRoad);
};

// Gives the road a new empty temporary record; one already there is reported ("memory leak")
// and replaced.
CRoadTemp& RoadBuild_fnNewRoadTemp(CRoad& _roRoad);

// What a section end knows about the intersection at it.
struct RoadBuild_SEnd
{
    int m_iKind = CStageConstant_EIntersection_None;
    const CRoad* m_poOther = nullptr;
    int m_iOtherPointID = 0;
    int m_iOtherRoadType = 0;
    int m_iCorner = 0;          // corner type 1 to 3, 0 without intersection
    int m_iMirrored = 0;
    float m_fAngle = 0.0f;      // radians
    float m_fInvSin = 1.0f;     // 1 / sin(angle)
    Scene_CPoint3 m_oDirection; // the road direction at the end (at the corner when there is one)
    Scene_CPoint3 m_oFinalLeft;
    Scene_CPoint3 m_oFinalRight;
    bool m_bLeft = false;       // a branch of the other road lies on that side
    bool m_bRight = false;

    bool fnIsIntersection() const { return m_iKind != CStageConstant_EIntersection_None; }
};

// What the build decided for one section.
struct RoadBuild_SSection
{
    enum EKind
    {
        eKind_Road = 0,
        eKind_Monument = 1,
        eKind_Bridge = 2,
    };
    int m_iBegin = 0;
    int m_iEnd = 0;
    EKind m_eKind = eKind_Road;
    int m_iPieceKind = 0;               // monument or bridge kind
    RoadSpecialPieces_SFrame m_oFrame;  // of a special piece
    float m_afEndLength[2] = {};
    float m_afTransition[2] = {};
    bool m_bTown = false;
    int m_iTownKind = 0;
    bool m_bLeftClosed = false;
    bool m_bRightClosed = false;
    RoadBuild_SEnd m_aoEnds[2];
    std::vector<Scene_CPoint3> m_vecProfile;
};

// Places the special pieces of a build. The headless game's placer only asks whether the
// piece's bloc file is there; the world's loads and places it.
class RoadBuild_IPieces
{
public:
    virtual ~RoadBuild_IPieces() = default;
    // False when the piece's bloc does not load: the section is then built as road.
    virtual bool fnPlaceMonument(CStageData& _roStage, const CRoad& _roRoad, const RoadBuild_SSection& _roSection) = 0;
    virtual bool fnPlaceBridge(CStageData& _roStage, const CRoad& _roRoad, const RoadBuild_SSection& _roSection) = 0;
};

class RoadBuild_CPieceFiles : public RoadBuild_IPieces
{
public:
    bool fnPlaceMonument(CStageData& _roStage, const CRoad& _roRoad, const RoadBuild_SSection& _roSection) override;
    bool fnPlaceBridge(CStageData& _roStage, const CRoad& _roRoad, const RoadBuild_SSection& _roSection) override;
};

struct RoadBuild
{
    // 0 crossing, 1 this road ends there, 2 the other road ends there, 3 no intersection.
    static int fnGetIntersectionKind(const CRoad& _roRoad, int _iIndex);
    // The road and point met at point _iIndex; null without intersection.
    static const CRoad* fnGetOtherRoad(const CRoad& _roRoad, int _iIndex, const CRoadPoint** _ppoMatch = nullptr);
    // The corner type (1: 45, 2: 90, 3: 135 degrees) between this road's direction and the other
    // road's, and its mirror; right angles where either road is a river.
    static void fnGetCornerType(const CRoad& _roRoad, const CRoad& _roOther, const Scene_CPoint3& _roDirection,
                                const Scene_CPoint3& _roOtherDirection, int& _riType, int& _riMirrored);
    // The corner angle of a type, in radians (0 for type 0 or unknown).
    static float fnGetCornerAngle(int _iType);
    // The road direction at the corner and the two directions along the crossing road's edge.
    static void fnGetCornerDirections(float _fAngle, const Scene_CPoint3& _roDirection, const Scene_CPoint3& _roOtherDirection,
                                      Scene_CPoint3& _roRoadDirection, Scene_CPoint3& _roFinalLeft, Scene_CPoint3& _roFinalRight);
    // The branches of the intersection at point _iIndex that the race uses.
    static void fnSetIntersectionRouteFlags(const CStageData& _roStage, const CRoad& _roRoad, CIntersection& _roIntersection,
                                            int _iIndex);
    // The end of a section at point _iIndex: the road's direction there and, when the point is
    // an intersection, its corner geometry.
    static RoadBuild_SEnd fnGetEnd(const CRoad& _roRoad, int _iIndex);

    // The whole build of the road without its scene, into its temporary record (made when the
    // road has none). Answers what it decided per section.
    static std::vector<RoadBuild_SSection> fnBuild(CRoad& _roRoad, CStageData& _roStage, RoadBuild_IPieces& _roPieces);
};
