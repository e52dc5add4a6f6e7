// The road border builder: one side of one road section, described as stretches of uniform turn,
// slope and surroundings, then dressed with the objects the road's selection offers for the
// section's kind of place (barriers, fences, hard-turn signs, finish-area dressing, spectator
// spots). Positions are decided first, for every object in priority order, so that later objects
// avoid earlier ones; the models are cloned and bent along the road at the end.
#pragma once

#include "scene/Node.h"
#include "world/roadside/RoadBorderObjContainer.h"

#include <cstdint>
#include <map>
#include <vector>

class CLandscape;
class RoadBorderData;
class TQ_Spline;

// One stretch of a section: where it starts (metres in the builder's coordinate), the turn of
// the road axis there (radians, signed), the slope (radians, not negative) and its flags.
struct RoadBorderSectionEntry
{
    // Turn class in the low byte, 1 (almost straight) to 4 (hard turn).
    static constexpr std::uint32_t s_uiTurnClassMask = 0xff;
    static constexpr std::uint32_t s_uiGentleSlope = 0x100;
    static constexpr std::uint32_t s_uiSteepSlope = 0x200;
    static constexpr std::uint32_t s_uiNearIsolated = 0x1000;
    static constexpr std::uint32_t s_uiTerrainMask = 0xff00;
    static constexpr std::uint32_t s_uiClimbing = 0x10000;
    static constexpr std::uint32_t s_uiDescending = 0x20000;

    int GetTurnClass() const { return static_cast<int>(m_uiFlags & s_uiTurnClassMask); }
    // 0x100 field, 0x200 mountain, with 0x1000 added near an isolated building.
    std::uint32_t GetTerrainClass() const { return m_uiFlags & s_uiTerrainMask; }
    bool IsSteep() const { return (m_uiFlags & s_uiSteepSlope) != 0; }
    bool IsDescending() const { return (m_uiFlags & s_uiDescending) != 0; }
    void SetTurnClass(int _iClass) { m_uiFlags = (m_uiFlags & ~s_uiTurnClassMask) | (static_cast<std::uint32_t>(_iClass) & s_uiTurnClassMask); }

    float m_fDistance = 0.0f;
    float m_fTurnAngle = 0.0f;
    float m_fSlopeAngle = 0.0f;
    std::uint32_t m_uiFlags = 0;
};

// One copy decided along a rank: its template, and whether it covers the length before its
// position instead of after it (the begin piece of a continuous run).
struct RoadBorderPlacement
{
    Scene_TPointer<RoadBorderObjectTemplate> m_spTemplate;
    bool m_bBefore = false;
};
// A finish-area copy: its lateral offset beyond the builder's base offset, and its template.
struct RoadBorderFinishPlacement
{
    float m_fLateralOffset = 0.0f;
    Scene_TPointer<RoadBorderObjectTemplate> m_spTemplate;
    bool m_bBefore = false;
};
// By position along the builder's coordinate.
using RoadBorderRankContainer = std::multimap<float, RoadBorderPlacement>;
using RoadBorderRankContainers = RoadBorderRankContainer[RoadBorderObject::s_iNumRanks];
using RoadBorderFinishContainer = std::multimap<float, RoadBorderFinishPlacement>;

// What road and intersection builders share: the race along the place and the spectator density
// it asks for.
class RoadBorderBuilderBase : public Scene_CRefObject
{
public:
    // How many spectators the race asks for at race distance race start + _fDistance, from the
    // base factor: a ramp from 8 over the first 600, a ramp to 10 over the last 1000, almost none
    // inside the start and finish areas, the base (clamped to [0, 10]) elsewhere and off the way.
    float GetAudienceDensityAlongRace(float _fDistance, float _fBase) const;
    // Copies of the template along a spline or a straight segment from A to B, spaced as the
    // template asks, each turned along the line and attached to the parent (a clone's children
    // directly). False (reported "Border objects error: Cloning failed.") when a clone fails.
    bool PlaceClonedObject(const TQ_Spline& _roSpline, const RoadBorderObjectTemplate& _roTemplate, Scene_CNode* _poParent);
    bool PlaceClonedObjectAt(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, const RoadBorderObjectTemplate& _roTemplate,
                             Scene_CNode* _poParent);

    RoadBorderData* m_poBorderData = nullptr;
    bool m_bOnWay = false;
    bool m_bReversed = false;
    float m_fRaceStart = 0.0f;
    float m_fRaceEnd = 0.0f;
    // The kind of place (0 field .. 5 large city); 6 until the road build sets it.
    int m_iKind = eRoadBorderKind_Count;
    bool m_bCorner = false;
};

class RoadBorderBuilder : public RoadBorderBuilderBase
{
public:
    // The rows' lateral offsets beyond the base offset: the edge rank, then ranks 0 to 3.
    static constexpr float s_afRankOffsets[RoadBorderObject::s_iNumRanks] = {-0.2f, 0.25f, 1.0f, 2.0f, 2.5f};

    RoadBorderBuilder() = default;
    RoadBorderBuilder(const RoadBorderBuilder&) = delete;
    RoadBorderBuilder& operator=(const RoadBorderBuilder&) = delete;

    // Sets the run up for one side of a section (the road build's call). The splines are the
    // section's profile (heights), centre (axis), this side's edge and the other edge, in that
    // order; they are not held and must live until the border objects are built. The spline
    // length is the centre's arc length, the usable length what the two offsets leave of it (at
    // least 0.0001). Always 1.
    int Init(int _iKind, int _iSide, float _fStartOffset, float _fEndOffset, const TQ_Spline* _poHeight, const TQ_Spline* _poAxis,
             const TQ_Spline* _poBorder, const TQ_Spline* _poFourth, float _fLateralOffset, int _iRoadType, bool _bOnWay,
             Scene_CNode* _poNode, bool _bSprint, float _fSprintFraction);
    // For sections on the race route: race distance at the spline's start, at the route's end,
    // and whether the race runs against the spline.
    void SetRace(float _fRaceStart, float _fRaceEnd, bool _bReversed);
    void SetCorner(bool _bCorner) { m_bCorner = _bCorner; }

    // Selects the objects of the builder's kind and dresses the side. The isolated buildings are
    // the positions of those the stage hands the borders.
    bool BuildObjects(RoadBorderData* _poData, RoadBorderObjSelection* _poSelection, const CLandscape* _poLandscape,
                      float _fStageVersion, const std::vector<Scene_CPoint3>& _rvecIsolated);
    bool IsValid() const;
    // The run over the selection given (BuildObjects' second half).
    bool PlaceObjects(RoadBorderData* _poData, const RoadBorderRankedStage* _poSelection, const CLandscape* _poLandscape,
                      float _fStageVersion, const std::vector<Scene_CPoint3>& _rvecIsolated);

    // --- Classification ----------------------------------------------------------------------
    // Fills the entries from the section start to its end: a coarse 4-unit walk refined to 1 unit
    // where the stretch changes, a new entry at least every 10, then the turn classes smoothed.
    bool ClassifyRoadSections(const std::vector<Scene_CPoint3>& _rvecIsolated);
    // Runs of turning entries too short for their class take a lower one, or count as straight:
    // a class-4 run needs 10, class 3 20 (15 as class 2), class 2 30. The last run keeps its class.
    static void SmoothTurnClasses(std::vector<RoadBorderSectionEntry>& _rvecEntries);
    // Slope (radians) over 100 around a position, and whether the far end is higher.
    float GetSlope(float _fPosition, bool& _rbRising) const;
    // Signed turn of the axis over 2 around a position.
    float GetTurn(float _fPosition) const;
    // Whether the object stays off this side before any placement (weather, side, way, sprint).
    bool IsObjectExcluded(const RoadBorderObject& _roObject) const;
    // Whether the stretch accepts the object at a position and rank (constraints and ground).
    bool IsEntryAccepted(const RoadBorderObject& _roObject, float _fPosition, const RoadBorderSectionEntry& _roEntry, int _iRank) const;
    // Whether a copy at the position (covering the length before it with _bBefore) comes within
    // the clearances of the copies of its rank, then of the finish area.
    bool CollidesOnRank(const RoadBorderObject& _roObject, float _fPosition, bool _bBefore, const RoadBorderRankContainer& _roRank,
                        const RoadBorderFinishContainer& _roFinish) const;
    // The same against every rank and the finish area, for a copy standing _fLateralOffset beyond
    // the base offset: clearances measured in plan.
    bool CollidesAcrossRanks(const RoadBorderObject& _roObject, float _fPosition, float _fLateralOffset,
                             const RoadBorderRankContainers& _roRanks, const RoadBorderFinishContainer& _roFinish) const;
    // The same-rank rule against the finish-area copies alone.
    bool CollidesInFinishArea(const RoadBorderObject& _roObject, float _fPosition, bool _bBefore,
                              const RoadBorderFinishContainer& _roFinish) const;

    // --- Placement ---------------------------------------------------------------------------
    // Places one object by its kind: distributed, continuous and hard-turn signs along its rank,
    // spectators through an objects field; the intersections' kinds and the finish area are
    // placed elsewhere. An object without a rank cannot take a row: warned and left out.
    bool PlaceObject(const RoadBorderObject& _roObject, RoadBorderRankContainers& _roRanks, const RoadBorderFinishContainer& _roFinish);
    // Chaotic copies at random steps of at least `distance`, uniform ones sharing the section
    // equally; none within 50 of a sprint line.
    bool PlaceDistributed(const RoadBorderObject& _roObject, int _iRank, RoadBorderRankContainer& _roRank,
                          const RoadBorderFinishContainer& _roFinish);
    // Runs over the accepted stretches (gaps extended or removed by the object's policy; the line
    // zone alone for a "finish_section" object), each filled with copies and its end pieces.
    bool PlaceContinuous(const RoadBorderObject& _roObject, int _iRank, RoadBorderRankContainer& _roRank,
                         const RoadBorderFinishContainer& _roFinish);
    // A sign 45 to 55 after each hard turn of its direction, unless another hard turn comes first.
    bool PlaceTurnSign(const RoadBorderObject& _roObject, int _iRank, RoadBorderRankContainer& _roRank,
                       const RoadBorderFinishContainer& _roFinish);
    // Copies around the sprint line at the object's lateral offset, where the ground lies level
    // with the road; nothing on a section without a line.
    bool PlaceFinishArea(const RoadBorderObject& _roObject, RoadBorderFinishContainer& _roFinish);
    // Spectator spots of an objects field, slice by slice, kept off the rows' copies.
    bool PlaceAudience(const RoadBorderObject& _roObject, const RoadBorderRankContainers& _roRanks,
                       const RoadBorderFinishContainer& _roFinish);
    // The spectator density of the 10-unit slice starting at _fSlice along the border spline, and
    // the signed slope there (negative downhill in the race direction).
    float ComputeAudienceDensity(float _fSlice, float& _rfSignedSlope);
    // Clones the decided copies and bends them along the road under the output node.
    bool InstantiateObjects(const RoadBorderRankContainers& _roRanks, const RoadBorderFinishContainer& _roFinish);

    // --- Geometry ----------------------------------------------------------------------------
    // The road point at a position and a lateral offset from the centre line.
    Scene_CPoint3 GetRoadPoint(float _fPosition, float _fLateralOffset) const;
    // The ground under a point; the largest float without ground or landscape.
    float GetTerrainHeight(const Scene_CPoint3& _roPoint) const;
    // The deformer parameter of a position (mirrored on side 2).
    float GetParameter(float _fPosition) const;

    const std::vector<RoadBorderSectionEntry>& GetEntries() const { return m_vecEntries; }
    // What the last run decided.
    const RoadBorderRankContainers& GetRanks() const { return m_aoRanks; }
    const RoadBorderFinishContainer& GetFinishPlacements() const { return m_oFinish; }
    int GetSide() const { return m_iSide; }
    float GetSplineLength() const { return m_fSplineLength; }
    float GetSectionLength() const { return m_fSectionLength; }
    float GetSectionStart() const { return m_fSectionStart; }
    float GetLateralOffset() const { return m_fLateralOffset; }
    bool HasSprint() const { return m_bSprint; }
    float GetSprintFraction() const { return m_fSprintFraction; }
    Scene_CNode* GetNode() const { return m_spNode.get(); }

private:
    // The template of the object a copy takes: at random or by the running counter.
    RoadBorderObjectTemplate* m_fn_poChooseSkin(const RoadBorderObject& _roObject, unsigned _uiCounter) const;
    // How far an object's line zone reaches towards the spline's start and towards its end: its
    // extents before and after the line, exchanged where the race runs against the spline.
    void m_fn_vLineZone(const RoadBorderObject& _roObject, float& _rfTowardsStart, float& _rfTowardsEnd) const;
    // The index of the entry holding a position (the first when none starts before it).
    std::size_t m_fn_uiEntryAt(float _fPosition) const;
    // The run [begin, end) of continuous placement from _fFrom; false when none is left.
    bool m_fn_bFindRun(const RoadBorderObject& _roObject, int _iRank, float _fFrom, float& _rfBegin, float& _rfEnd) const;
    float m_fn_fRoadWidth() const;
    bool m_fn_bInstantiate(RoadBorderObjectTemplate& _roTemplate, float _fPosition, float _fLateral, bool _bTurn, float _fRankOffset);

    const RoadBorderRankedStage* m_poSelection = nullptr;
    const CLandscape* m_poLandscape = nullptr;
    int m_iSide = 0;
    float m_fSplineLength = 0.0f;
    float m_fSectionLength = 0.0f;
    float m_fSectionStart = 0.0f;
    float m_fEndOffset = 0.0f;
    const TQ_Spline* m_poHeightSpline = nullptr;
    const TQ_Spline* m_poAxisSpline = nullptr;
    const TQ_Spline* m_poBorderSpline = nullptr;
    const TQ_Spline* m_poFourthSpline = nullptr;
    float m_fLateralOffset = 0.0f;
    int m_iRoadType = 7;
    Scene_TPointer<Scene_CNode> m_spNode;
    std::vector<RoadBorderSectionEntry> m_vecEntries;
    float m_fSmoothedDensity = -1.0f;
    bool m_bSprint = false;
    float m_fSprintFraction = 0.0f;
    float m_fStageVersion = 0.0f;
    RoadBorderRankContainers m_aoRanks;
    RoadBorderFinishContainer m_oFinish;
};

// Attaches a clone's children to the parent directly, each placed by the clone's transform (an
// object that is no node, itself). Nothing without clone or parent.
void RoadBorder_fnAttachClone(Scene_CObject* _poClone, Scene_CNode* _poParent);
