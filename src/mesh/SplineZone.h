// Msh_CSplineZone: a spline cut into consecutive zones of constant value, for a path split into
// runs of similar slope. It is a list of markers, each a position along the path and the value
// that holds from there to the next marker; zone k runs from marker k to marker k + 1. It is
// built from the spline's gradient, quantised by a table of thresholds and smoothed by a median
// filter. A scene holds at most one (the mesh file's section 240); a zone can also be written
// alone into a mesh file of its own.
#pragma once

#include "core/file/File.h"

#include <vector>

class Chk_CLoad;
class Chk_CSave;
class Mem_CBlock;
class Msh_Scene;
class Msh_Spline;

// The most markers a zone holds.
constexpr int MSH_MAX_ZONE_MARKERS = 655536;

class Msh_CSplineZone
{
public:
    explicit Msh_CSplineZone(Msh_Scene* _poScene = nullptr, Mem_CBlock* _poMemoryBlock = nullptr)
        : m_poMemoryBlock(_poMemoryBlock), m_poScene(_poScene)
    {
    }

    // The value of the table's class of _fValue: t[0] below t[0], the middle of t[i − 1] and
    // t[i] for the first threshold t[i] above it, t[c − 1] above them all. An empty table is
    // reported (0); a table not strictly ascending is reported per pair out of order.
    static float s_fn_fQuantify(float _fValue, const float* _dfQuantificationArray, int _iQuantificationArraySize);
    // Output i is the median of the window of _iWindowSize values centred on value i N / n (cut
    // at both ends). False, reported, when a window holds no value: the outputs are then not all
    // written.
    static bool s_fn_vMedianResample(const float* _dfValues, int _iNumValues, float* _dfOutput, int _iNumOutputValues,
                                     int _iWindowSize);

    // Markers from the spline's slopes: one sample per 100 units of length, a median window of
    // the vertices of 1/(m + 1) of the path, the runs of equal samples longer than a fifth of
    // that window each a marker, and a closing marker at the length. A spline too short or a
    // window that does not fit is reported and leaves the zone empty.
    void m_fn_vBuild(const Msh_Spline& _roSpline, int _iWindowDivisor, const float* _dfQuantificationArray,
                     int _iQuantificationArraySize);

    int m_fn_iGetNumMarker() const { return m_iNumMarker; }
    int m_fn_iGetMarkerCapacity() const { return static_cast<int>(m_vecPositions.size()); }
    int m_fn_iGetNumZones() const { return m_iNumMarker > 1 ? m_iNumMarker - 1 : 0; }
    // Another count frees both arrays and makes n zeroed markers (count and capacity n); a count
    // outside 0..MSH_MAX_ZONE_MARKERS is reported and changes nothing.
    void m_fn_vSetNumMarkers(int _iNumMarkers);
    // Appends a marker; the first one always stands at 0.
    void m_fn_vAddMarker(float _fPosition, float _fValue);
    float* m_fn_pfGetPositions() { return m_vecPositions.data(); }
    float* m_fn_pfGetValues() { return m_vecValues.data(); }
    // Zone k's value, start and length; 0 after the report of a zone that does not exist.
    float m_fn_fGetZoneValue(int _iZoneIndex) const;
    float m_fn_fGetZoneStart(int _iZoneIndex) const;
    float m_fn_fGetZoneLength(int _iZoneIndex) const;

    // Payload of the scene's section 240 (positions 241 and values 242), read over what the zone
    // held; positions and values that disagree are reported and leave the zone empty.
    void m_fn_vLoad(Chk_CLoad& _roLoad);
    void m_fn_vSave(Chk_CSave& _roSave) const;
    // Writes a mesh file whose only content is this zone; a failure is reported.
    void m_fn_vSaveFile(const char* _szFileName) const;
    // Frees both arrays: no marker.
    void m_fn_vRelease();

    Msh_Scene* GetScene() const { return m_poScene; }
    Mem_CBlock* GetMemoryBlock() const { return m_poMemoryBlock; }
    bool operator==(const Msh_CSplineZone& _roOther) const;

private:
    bool m_fn_bCheckZone(int _iZoneIndex) const;

    Mem_CBlock* m_poMemoryBlock;
    Msh_Scene* m_poScene;
    // The markers: the first m_iNumMarker entries of both arrays (their size is the capacity).
    int m_iNumMarker = 0;
    std::vector<float> m_vecValues;
    std::vector<float> m_vecPositions;
};
