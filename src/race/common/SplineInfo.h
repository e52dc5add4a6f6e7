// SplineInfo: the race spline cut into consecutive zones of one terrain kind (flat, climb,
// descent), and for any position the zone that holds it and how much road of each kind is left
// to the finish. The race server and the race client each build one from their own copy of the
// spline, so every threshold, step and rounding below is part of what both must agree on.
#pragma once

class CRaceSpline;

enum eZoneType
{
    eZoneType_Flat = 0,
    eZoneType_Climb = 1,
    eZoneType_Descent = 2,
    eZoneType_Unknown = 3, // no classification yet
    eZoneType_Count = 4,
};

// Selections of zone types by bit: bit t for type t.
constexpr int ZONE_MASK_FLAT = 1 << eZoneType_Flat;
constexpr int ZONE_MASK_CLIMB = 1 << eZoneType_Climb;

constexpr int DEF_MAX_ZONES_BUFFER = 2048;

// One fixed-size object: nothing is allocated after construction, and every query is a binary
// search plus constant work, because the tactics ask for remaining lengths many times a tick.
class SplineInfo
{
public:
    // Cuts the spline into zones, classifying every 0.25 units.
    explicit SplineInfo(const CRaceSpline& _roSpline);
    ~SplineInfo() = default;
    SplineInfo(const SplineInfo&) = delete;
    SplineInfo& operator=(const SplineInfo&) = delete;

    // Appends a zone; with the table full it reports and the last zone absorbs the stretch.
    void m_fn_vAddZone(eZoneType _eType, float _fStart, float _fEnd);
    // The terrain at a position from the gradient around it, biased by the previous type so
    // that a climb or a descent does not flicker at its threshold.
    static eZoneType m_fn_iClassifyPosition(const CRaceSpline& _roSpline, float _fPosition, eZoneType _ePrevious);
    // The zone holding a position between two zone indexes (both included); positions outside
    // the table give its first or last zone.
    int m_fn_iFindZone(float _fPosition, int _iFirst, int _iLast) const;
    // The zone at a position: its type and the distance to its end (negative beyond the last
    // zone), and when asked (null skips): per type, the zones after it, the road left to the
    // finish from the position, and the zones from the first up to this one.
    void m_fn_vGetZoneAt(float _fPosition, eZoneType* _peType, float* _pfDistanceToEnd, int* _piNumZonesAfter = nullptr,
                         float* _pfLengthRemaining = nullptr, int* _piNumZonesSoFar = nullptr) const;
    // The road left to the finish from a position, summed over the types of the mask.
    float m_fn_fGetRemainingZoneLength(float _fPosition, int _iTypeMask) const;

    int m_fn_iGetNumZones() const { return m_iNumZones; }
    eZoneType m_fn_eGetType(int _iZone) const;
    float m_fn_fGetStart(int _iZone) const;
    float m_fn_fGetEnd(int _iZone) const;
    int m_fn_iGetNumZonesOfType(int _iType) const;

private:
    // Zone of a position over the whole table.
    int m_fn_iFindZone(float _fPosition) const { return m_fn_iFindZone(_fPosition, 0, m_iNumZones - 1); }
    bool m_fn_bIsValidZone(int _iZone) const;

    int m_iNumZones = 0;
    eZoneType m_aeType[DEF_MAX_ZONES_BUFFER];
    float m_afStart[DEF_MAX_ZONES_BUFFER];
    float m_afEnd[DEF_MAX_ZONES_BUFFER];
    int m_aiNumZonesOfType[eZoneType_Count];
    // For zone i and type t: the zones of type t after zone i, and their summed length.
    int m_aaiNumZonesAfter[DEF_MAX_ZONES_BUFFER][eZoneType_Count];
    float m_aafLengthAfter[DEF_MAX_ZONES_BUFFER][eZoneType_Count];
};
