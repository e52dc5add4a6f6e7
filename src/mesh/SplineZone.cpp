// The spline zone: its build from a spline's slopes, its markers and zones, and its payload.
#include "mesh/SplineZone.h"

#include "mesh/MeshArray.h"
#include "mesh/MeshChunk.h"
#include "mesh/Scene.h"
#include "mesh/Spline.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace {

// The two child chunks of the payload hold parallel arrays: entry i of the positions and entry i
// of the values together make marker i. Saving and loading must agree on both ids.
constexpr unsigned int g_uiPositionsChunk = 241;
constexpr unsigned int g_uiValuesChunk = 242;

// One output sample per this many units of length.
constexpr float g_fSampleLength = 100.0f;

// The array lies inside its chunk and is closed before it; fnReadFloatArray expects this same
// nesting.
void fnWriteFloatArray(Chk_CSave& _roSave, unsigned int _uiId, const float* _afValues, int _iCount)
{
    _roSave.vOpenChunk(_uiId);
    _roSave.vOpenArray(static_cast<unsigned int>(_iCount));
    Msh_fnWriteFloats(_roSave, _afValues, _iCount);
    _roSave.vCloseArray();
    _roSave.vCloseChunk(_uiId);
}

// Reads a counted array of floats; false when its count cannot be true (counted on the reader).
bool fnReadFloatArray(Chk_CLoad& _roLoad, std::vector<float>* _pvecValues)
{
    int iCount = 0;
    if (!Msh_fnOpenCountedArray(_roLoad, 4, &iCount, "spline zone markers"))
        return false;
    // The vector gets its full size first, because the read writes straight into its storage. When
    // the count is refused, the vector keeps what it held.
    _pvecValues->assign(static_cast<std::size_t>(iCount), 0.0f);
    Msh_fnReadFloats(_roLoad, _pvecValues->data(), iCount);
    _roLoad.vCloseArray();
    return true;
}

} // namespace

// Maps a value to a level by the bracket it falls in. With the borders 0, 2, 6, a value of -1
// gives 0, 3 gives the midpoint 4, and 6 or more gives 6. A value equal to a border belongs to the
// bracket above it, so 2 also gives 4.
float Msh_CSplineZone::s_fn_fQuantify(float _fValue, const float* _dfQuantificationArray, int _iQuantificationArraySize)
{
    if (_dfQuantificationArray == nullptr || _iQuantificationArraySize <= 0)
    {
        VZ_REPORT("iQuantificationArraySize>0", "Bad parameter.");
        return 0.0f;
    }
    // The borders must ascend strictly, so equal neighbours are reported too. The report does not
    // stop the search, which then takes the first border above the value.
    for (int i = 0; i + 1 < _iQuantificationArraySize; ++i)
        if (!(_dfQuantificationArray[i] < _dfQuantificationArray[i + 1]))
            VZ_REPORT("_dfQuantificationArray[i]<_dfQuantificationArray[i+1]", "Bad parameter: array not sorted.");
    if (_fValue < _dfQuantificationArray[0])
        return _dfQuantificationArray[0];
    for (int i = 1; i < _iQuantificationArraySize; ++i)
        if (_fValue < _dfQuantificationArray[i])
            return (_dfQuantificationArray[i - 1] + _dfQuantificationArray[i]) / 2.0f;
    return _dfQuantificationArray[_iQuantificationArraySize - 1];
}

// Shrinks the values to fewer samples, each the median of a window around its place in the input.
// A median is one of the input values and never a blend, so quantified input gives output with the
// same levels. On false, the samples before the failing one are already written.
bool Msh_CSplineZone::s_fn_vMedianResample(const float* _dfValues, int _iNumValues, float* _dfOutput,
                                           int _iNumOutputValues, int _iWindowSize)
{
    std::vector<float> vecWindow;
    for (int i = 0; i < _iNumOutputValues; ++i)
    {
        // The product is taken in 64 bits because index times count can exceed an int. With 10
        // values and 5 outputs, sample 4 is centred on value 8.
        const int iCentre = static_cast<int>(static_cast<std::int64_t>(i) * _iNumValues / _iNumOutputValues);
        int iStart = iCentre - _iWindowSize / 2;
        int iLocalWindowSize = _iWindowSize;
        if (iStart < 0)
        {
            // A window reaching before the first value loses that part instead of being shifted:
            // size 4 centred on 0 starts at -2 and keeps the 2 values 0 and 1.
            iLocalWindowSize = _iWindowSize + iStart;
            iStart = 0;
        }
        if (static_cast<std::int64_t>(iStart) + iLocalWindowSize >= _iNumValues)
            iLocalWindowSize = _iNumValues - iStart;
        // An empty window has no median: nothing is read beyond the values.
        if (iLocalWindowSize <= 0)
        {
            VZ_REPORT("iLocalWindowSize>0", "wrong window size");
            return false;
        }
        vecWindow.assign(_dfValues + iStart, _dfValues + iStart + iLocalWindowSize);
        std::sort(vecWindow.begin(), vecWindow.end(), Msh_fnFloatLess);
        // For an even count this is the upper of the two middle values.
        _dfOutput[i] = vecWindow[static_cast<std::size_t>(iLocalWindowSize / 2)];
    }
    return true;
}

// Turns the vertex slopes into zones: each slope is quantified, the row is smoothed by the median,
// and each long enough run of equal samples gets a marker at its start. A last marker closes the
// path. For example, length 20000, 400 vertices and divisor 19 give 200 samples, a window of 20
// vertices and a minimum run of 2.
void Msh_CSplineZone::m_fn_vBuild(const Msh_Spline& _roSpline, int _iWindowDivisor, const float* _dfQuantificationArray,
                                  int _iQuantificationArraySize)
{
    m_poScene = _roSpline.GetScene();
    m_poMemoryBlock = m_poScene != nullptr ? m_poScene->GetMemoryBlock() : nullptr;
    // Old markers go first, so each early return below leaves an empty zone. The release keeps the
    // scene and memory block set just above.
    m_fn_vRelease();

    const int iNumValues = _roSpline.m_fn_iGetNumVertices();
    const float fLength = _roSpline.m_fn_fGetLength();
    const float fWindowLength = fLength / (static_cast<float>(_iWindowDivisor) + 1.0f);

    // The sizes are checked before any slope is taken: a spline without length has none.
    const int iNumOutputValues = Msh_fnTruncate(fLength / g_fSampleLength, 0, INT_MAX);
    if (iNumOutputValues <= 0)
    {
        VZ_REPORT("iNumOutputValues>0", "no value to sample");
        return;
    }
    // Apart from rounding this is the window divisor plus one, the number of windows that fit in
    // the path.
    const float fDivisor = fLength / fWindowLength;
    const float fWindowSize = static_cast<float>(iNumValues) / fDivisor;
    // Written as a negation so that a result that is no number is refused as well. A spline
    // without vertices also stops here, and so does a divisor of 0, whose window would span all
    // vertices.
    if (!(fWindowSize >= 0.0f && fWindowSize < static_cast<float>(iNumValues)))
    {
        VZ_REPORT("iWindowSize<iNumValues", "incorrect window size");
        return;
    }
    const int iWindowSize = static_cast<int>(fWindowSize);
    // The resampling only ever reduces: a length of 20000 makes 200 samples and so needs at least
    // 201 vertices.
    if (iNumOutputValues >= iNumValues)
    {
        VZ_REPORT("iNumOutputValues<iNumValues", "incorrect resample");
        return;
    }

    std::vector<float> vecValues(static_cast<std::size_t>(iNumValues));
    for (int i = 0; i < iNumValues; ++i)
        vecValues[static_cast<std::size_t>(i)] =
            s_fn_fQuantify(_roSpline.m_fn_fGetVertexSlope(i), _dfQuantificationArray, _iQuantificationArraySize);
    std::vector<float> vecOutput(static_cast<std::size_t>(iNumOutputValues));
    if (!s_fn_vMedianResample(vecValues.data(), iNumValues, vecOutput.data(), iNumOutputValues, iWindowSize))
        return;

    // Runs of equal samples; one no longer than a fifth of the window is dropped, the value
    // before it going on over it.
    const int iMinRun = Msh_fnTruncate(static_cast<float>(iNumOutputValues) / fDivisor, 0, INT_MAX) / 5;
    // Scales by the real sample count, not by the nominal sample length: at length 20050 there are
    // 200 samples, and sample 50 lies at 5012.5.
    const auto fnPosition = [&](int _iSample) {
        return static_cast<float>(_iSample) / static_cast<float>(iNumOutputValues) * fLength;
    };
    float fValue = vecOutput[0];
    int iRunStart = 0;
    for (int i = 1; i < iNumOutputValues; ++i)
    {
        // Exact comparison of floats works here because slopes of the same bracket were quantified
        // to the identical value.
        if (vecOutput[static_cast<std::size_t>(i)] == fValue)
            continue;
        // With a minimum run of 2, a run of 3 samples gets a marker and one of 2 does not. Two
        // long runs of the same value around a dropped one still get a marker each, so
        // neighbouring zones can share a value.
        if (i - iRunStart > iMinRun)
            m_fn_vAddMarker(fnPosition(iRunStart), fValue);
        fValue = vecOutput[static_cast<std::size_t>(i)];
        iRunStart = i;
    }
    // The last run is counted one sample short.
    if (iNumOutputValues - iRunStart - 1 > iMinRun)
        m_fn_vAddMarker(fnPosition(iRunStart), fValue);
    // The closing marker only ends the last zone; its value is not reachable through
    // m_fn_fGetZoneValue.
    m_fn_vAddMarker(fLength, fValue);
}

// Another count discards the old markers and leaves zeroed ones; the same count keeps the
// contents. A refused count changes nothing, so a caller has to compare the count afterwards.
void Msh_CSplineZone::m_fn_vSetNumMarkers(int _iNumMarkers)
{
    if (_iNumMarkers == m_iNumMarker)
        return;
    if (_iNumMarkers < 0 || _iNumMarkers > MSH_MAX_ZONE_MARKERS)
    {
        VZ_REPORT("_iNumMarkers>=0&&_iNumMarkers<=655536", "Bad parameter.");
        return;
    }
    // The capacity follows the count, so that markers added afterwards grow the arrays.
    m_vecPositions.assign(static_cast<std::size_t>(_iNumMarkers), 0.0f);
    m_vecValues.assign(static_cast<std::size_t>(_iNumMarkers), 0.0f);
    m_vecPositions.shrink_to_fit();
    m_vecValues.shrink_to_fit();
    m_iNumMarker = _iNumMarkers;
}

// Both arrays grow together and may be longer than the marker count. Code that walks them has to
// stop at m_iNumMarker, not at their size.
void Msh_CSplineZone::m_fn_vAddMarker(float _fPosition, float _fValue)
{
    const int iCapacity = m_fn_iGetMarkerCapacity();
    if (m_iNumMarker == iCapacity)
    {
        const int iGrown = Msh_TItemArray<float>::s_fn_iGrownCapacity(iCapacity);
        m_vecPositions.resize(static_cast<std::size_t>(iGrown), 0.0f);
        m_vecValues.resize(static_cast<std::size_t>(iGrown), 0.0f);
    }
    // The first marker is put at 0 whatever position is passed. When the opening run of a build
    // was dropped, the first zone therefore still begins at the start of the path.
    m_vecPositions[static_cast<std::size_t>(m_iNumMarker)] = m_iNumMarker == 0 ? 0.0f : _fPosition;
    m_vecValues[static_cast<std::size_t>(m_iNumMarker)] = _fValue;
    ++m_iNumMarker;
}

// A zone lies between two successive markers, so n markers make n - 1 zones, and with none or one
// every index is refused. This bound also lets m_fn_fGetZoneLength read the marker after the zone.
bool Msh_CSplineZone::m_fn_bCheckZone(int _iZoneIndex) const
{
    if (_iZoneIndex >= 0 && _iZoneIndex < m_iNumMarker - 1)
        return true;
    VZ_REPORT("_iZoneIndex<m_iNumMarker-1", Basic_fnFormat("zone %d does not exist", _iZoneIndex));
    return false;
}

float Msh_CSplineZone::m_fn_fGetZoneValue(int _iZoneIndex) const
{
    return m_fn_bCheckZone(_iZoneIndex) ? m_vecValues[static_cast<std::size_t>(_iZoneIndex)] : 0.0f;
}

float Msh_CSplineZone::m_fn_fGetZoneStart(int _iZoneIndex) const
{
    return m_fn_bCheckZone(_iZoneIndex) ? m_vecPositions[static_cast<std::size_t>(_iZoneIndex)] : 0.0f;
}

float Msh_CSplineZone::m_fn_fGetZoneLength(int _iZoneIndex) const
{
    if (!m_fn_bCheckZone(_iZoneIndex))
        return 0.0f;
    const auto uiZone = static_cast<std::size_t>(_iZoneIndex);
    // With markers at 0, 1200 and 5000, zone 1 is 3800 long.
    return m_vecPositions[uiZone + 1] - m_vecPositions[uiZone];
}

// Replaces the markers by those of the payload. The two chunks may come in either order; after any
// failure the zone stays empty, since it is released first.
void Msh_CSplineZone::m_fn_vLoad(Chk_CLoad& _roLoad)
{
    m_fn_vRelease();
    // Positions and values are read aside and kept only together.
    std::vector<float> vecPositions;
    std::vector<float> vecValues;
    bool bPositions = false;
    bool bValues = false;
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        if (_uiId == g_uiPositionsChunk)
            bPositions = fnReadFloatArray(_roLoad, &vecPositions);
        else if (_uiId == g_uiValuesChunk)
            bValues = fnReadFloatArray(_roLoad, &vecValues);
    });
    // Having neither array is accepted silently as a zone without markers, while one array alone
    // is reported below.
    if (_roLoad.miErrorCount != 0 || (!bPositions && !bValues))
        return;
    if (bPositions != bValues || vecPositions.size() != vecValues.size())
    {
        VZ_REPORT("iNumMarkers==m_fn_iGetNumMarker()", "Zone Positions not loaded yet.");
        return;
    }
    const int iNumMarkers = static_cast<int>(vecPositions.size());
    m_fn_vSetNumMarkers(iNumMarkers);
    // The count stays at 0 when m_fn_vSetNumMarkers refused it, and copying would then write past
    // the empty arrays.
    if (m_iNumMarker != iNumMarkers)
        return;
    std::copy(vecPositions.begin(), vecPositions.end(), m_vecPositions.begin());
    std::copy(vecValues.begin(), vecValues.end(), m_vecValues.begin());
}

// Writes the count of markers in use, so spare capacity never reaches the file.
void Msh_CSplineZone::m_fn_vSave(Chk_CSave& _roSave) const
{
    fnWriteFloatArray(_roSave, g_uiPositionsChunk, m_vecPositions.data(), m_iNumMarker);
    fnWriteFloatArray(_roSave, g_uiValuesChunk, m_vecValues.data(), m_iNumMarker);
}

void Msh_CSplineZone::m_fn_vSaveFile(const char* _szFileName) const
{
    // The scene of the file holds a copy: this zone stays with its owner.
    Msh_Scene oScene(m_poMemoryBlock);
    // The temporary scene owns the copy and frees it on return. A failed save is only reported;
    // the caller gets no result.
    oScene.SetSplineZone(std::make_unique<Msh_CSplineZone>(*this));
    if (oScene.Save(_szFileName) != C_File_eError_OK)
        VZ_REPORT("Save()==0", Basic_fnFormat("spline zone file %s could not be written", _szFileName));
}

// Clearing alone would keep the storage, hence the shrinking. The count has to be reset along with
// the arrays it indexes.
void Msh_CSplineZone::m_fn_vRelease()
{
    m_iNumMarker = 0;
    m_vecPositions.clear();
    m_vecPositions.shrink_to_fit();
    m_vecValues.clear();
    m_vecValues.shrink_to_fit();
}

bool Msh_CSplineZone::operator==(const Msh_CSplineZone& _roOther) const
{
    // The counts are compared first because the ranges of the other zone are read up to this
    // zone's count. Spare capacity, the scene and the memory block take no part in equality.
    return m_iNumMarker == _roOther.m_iNumMarker &&
           std::equal(m_vecPositions.begin(), m_vecPositions.begin() + m_iNumMarker, _roOther.m_vecPositions.begin()) &&
           std::equal(m_vecValues.begin(), m_vecValues.begin() + m_iNumMarker, _roOther.m_vecValues.begin());
}
