// One kind of object that stands along a road or at a crossing (a barrier, a sign, a straw bale,
// spectators): which models it takes, how often and where it may stand, how its copies are
// spaced and how they collide, read from one element of a border template file.
#pragma once

#include "scene/RefObject.h"

#include <cstdint>
#include <string>

class CRandomUnique;
class TiXmlElement;

// The kinds of place that have a border template file; a kind indexes the file table.
enum ERoadBorderKind
{
    eRoadBorderKind_Field,
    eRoadBorderKind_Locality,
    eRoadBorderKind_Village,
    eRoadBorderKind_SmallCity,
    eRoadBorderKind_MediumCity,
    eRoadBorderKind_LargeCity,
    eRoadBorderKind_Count,
};

// "Blocs\\Borders\\" and the six files, in kind order.
extern const char* const g_szRoadBorderFolder;
extern const char* const g_aszRoadBorderFiles[eRoadBorderKind_Count];

class RoadBorderObject : public Scene_CRefObject
{
public:
    enum ESkinAlternance
    {
        eSkin_Random = 1,
        eSkin_Altern = 2,
    };
    enum EPlacement
    {
        ePlacement_None,
        ePlacement_Chaotic,
        ePlacement_Uniform,
        ePlacement_Continuous,
        ePlacement_SignHardTurnLeft,
        ePlacement_SignHardTurnRight,
        ePlacement_SignStop,
        ePlacement_SignPriority,
        ePlacement_SignPlot,
        ePlacement_TrafficLight,
        ePlacement_IntersectionBarrier,
        ePlacement_Audience,
        ePlacement_FinishAreaUniform,
        ePlacement_FinishAreaRandom,
    };
    enum EConstraint : std::uint32_t
    {
        eConstraint_HardTurn = 0x1,
        eConstraint_StraightRoad = 0x2,
        eConstraint_OneSide = 0x4,
        eConstraint_ExternTurn = 0x8,
        eConstraint_OutsideRoad = 0x10,
        eConstraint_FieldOnly = 0x20,
        eConstraint_MountainOnly = 0x40,
        eConstraint_CliffEdge = 0x80,
        eConstraint_OnWay = 0x100,
        eConstraint_WeatherGood = 0x200,
        eConstraint_WeatherBad = 0x400,
        eConstraint_RealSectionLength = 0x800,
        eConstraint_AllowOnIntersection = 0x1000,
        eConstraint_NoInternTurn = 0x2000,
        eConstraint_FinishSection = 0x4000,
        eConstraint_NotOnFinishSection = 0x8000,
        eConstraint_NoVillageIsolated = 0x10000,
    };
    enum EOffsetMethod
    {
        eOffset_Fixed,
        eOffset_HalfDistance,
        eOffset_Random,
        eOffset_Center,
        eOffset_HalfSpace,
    };
    enum ESmallGapPolicy
    {
        eGap_DoNothing,
        eGap_Remove,
        eGap_Extend,
    };
    enum ESpacePolicy
    {
        eSpace_None,
        eSpace_Extend,
    };
    enum EIntersection
    {
        eIntersection_None,
        eIntersection_Body,
        eIntersection_Pivot,
    };
    enum EPlacementMethod
    {
        eMethod_Deform,
        eMethod_Transform,
    };
    enum EPivot
    {
        ePivot_Center,
        ePivot_Extremity,
    };
    static constexpr int s_iNumRanks = 5;

    RoadBorderObject() = default;
    RoadBorderObject(const RoadBorderObject&) = default;
    RoadBorderObject& operator=(const RoadBorderObject&) = default;

    // Reads the element's tags over the values the object holds (so over an inherited generic
    // object). False, with a report, on a keyword outside its table, on a name in a generic
    // object and on a failed Validate; false without a report when the element is exclusive to
    // other kits than _szKit (a null kit accepts every element).
    bool ReadXml(const TiXmlElement& _roElement, const char* _szKit, bool _bGeneric);
    // The required values: name, model, size, priority, street frequency and placement.
    bool Validate() const;

    // Where the first copy stands from the start of a run of length _fLength.
    float ComputeSpacing(float _fLength) const;
    // The gap that makes whole copies fill a run; the whole run when not one copy fits, so that
    // the caller's first position already lies beyond it.
    float ComputeFittedSpacing(float _fLength) const;
    // Half the length for a centred pivot, 0 for a pivot at an end.
    float GetHalfLength() const { return m_ePivotPosition == ePivot_Center ? m_fLength * 0.5f : 0.0f; }
    // The stretch [begin, end] a copy placed at _fX covers along the road; false when the object
    // never collides. A begin piece of a continuous run covers the length before _fX.
    bool GetExtent(float _fX, bool _bBeginPiece, float& _rfBegin, float& _rfEnd) const;

    bool HasConstraint(std::uint32_t _uiFlag) const { return (m_uiConstraints & _uiFlag) != 0; }

    std::string m_strName;
    std::string m_strModelName;
    float m_fSize = -1.0f;
    int m_iPriority = -1;
    int m_iSkinsPerCity = -1;
    int m_iSkinsPerStreet = -1;
    ESkinAlternance m_eSkinAlternance = eSkin_Altern;
    float m_fFrequencyCity = 1.0f;
    float m_fFrequencyStreet = -1.0f;
    float m_fDistance = 0.0f;
    float m_fDistanceMax = 3.402823466e+38f;
    float m_fDensity = 0.0f;
    float m_fLength = 0.0f;
    EPlacement m_ePlacement = ePlacement_None;
    float m_fSlopeMin = 0.0f;
    float m_fSlopeMax = 3.14159265358979f;
    float m_afRankAffinity[s_iNumRanks] = {};
    std::uint32_t m_uiConstraints = 0;
    bool m_bHasBeginObject = false;
    std::string m_strBeginObject;
    bool m_bHasEndObject = false;
    std::string m_strEndObject;
    std::string m_strGroup;
    float m_fFixedOffset = 0.0f;
    EOffsetMethod m_eOffsetMethod = eOffset_HalfDistance;
    float m_fIncrustation = 0.1f;
    ESmallGapPolicy m_eSmallGapPolicy = eGap_DoNothing;
    float m_fSmallGapThreshold = 0.0f;
    float m_fNoiseStrength = 1.0f;
    float m_fSpace = 0.0f;
    ESpacePolicy m_eSpacePolicy = eSpace_None;
    float m_fBorderOffset = 0.0f;
    EIntersection m_eIntersection = eIntersection_Body;
    EPlacementMethod m_ePlacementMethod = eMethod_Deform;
    EPivot m_ePivotPosition = ePivot_Center;
    int m_iChosenSide = 0;
    float m_fDistanceBeforeFinish = 0.0f;
    float m_fDistanceAfterFinish = 0.0f;
    float m_fLateralOffset = 0.0f;
};

// The generator of the "random" offset method, made afresh for every stage build.
void RoadBorderObject_InitRandom();
void RoadBorderObject_ReleaseRandom();
CRandomUnique* RoadBorderObject_GetRandom();
