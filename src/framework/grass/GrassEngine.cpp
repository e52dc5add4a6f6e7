// The grass field's engine: its defaults, the blade pass and the grid of regions.
#include "framework/grass/GrassEngine.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"

#include <algorithm>
#include <cmath>

namespace {

// The most regions a field is cut into; a region size that would make more is refused.
constexpr double g_dMaxRegions = 65536.0;

// Both the blade pass and the region building ask this, so a blade left out of the bounds is also
// left out of the regions.
bool fnIsFinite(const GrassLayer& _roBlade)
{
    return std::isfinite(_roBlade.m_afPosition[0]) && std::isfinite(_roBlade.m_afPosition[1]) && std::isfinite(_roBlade.m_afPosition[2]);
}

// A factor drawn in its range applied to a byte once.
void fnDrawFactor(CRandomUnique& _roRandom, const std::array<float, 2>& _rafRange, std::uint8_t& _rucByte)
{
    const float fFactor = _roRandom.m_fn_fGetFloatRange(_rafRange[0], _rafRange[1]);
    _rucByte = GrassLayer::s_fn_ucToByte(fFactor * static_cast<float>(_rucByte));
}

} // namespace

// Starting with one map keeps the range of the even map draw, 0 to count - 1, valid before maps
// are set.
GrassEngine::GrassEngine() : m_vecMaps(1) {}

GrassEngine::~GrassEngine() = default;

// The pointer goes straight into the vector's storage, so it is valid only until the regions are
// released or built again.
GrassRegion* GrassEngine::GetRegions(int& _riCount)
{
    _riCount = m_iRegionCount;
    return m_vecRegions.empty() ? nullptr : m_vecRegions.data();
}

void GrassEngine::GetFadeDistances(float& _rfBeginAlphaDistance, float& _rfAlphaRange) const
{
    _rfBeginAlphaDistance = m_fBeginAlphaDistance;
    _rfAlphaRange = m_fAlphaRange;
}

void GrassEngine::SetFadeDistances(float _fBeginAlphaDistance, float _fAlphaRange)
{
    m_fBeginAlphaDistance = _fBeginAlphaDistance;
    m_fAlphaRange = _fAlphaRange;
}

void GrassEngine::SetPerspective(float _fA, float _fB)
{
    m_fAspect = _fA;
    // The product is kept in single precision before it turns from degrees into radians.
    const float fDegrees = _fA * _fB;
    // 57.29578 is the number of degrees in a radian: 1.5 and 60 give 90 degrees, stored as about
    // 1.5708.
    m_fFieldOfView = fDegrees / 57.29578f;
}

void GrassEngine::ReleaseRegions()
{
    m_vecRegions.clear();
    // Clearing alone keeps the vector's capacity; this asks for the memory back as well.
    m_vecRegions.shrink_to_fit();
    m_iRegionCount = 0;
}

// Changes the blades in place and widens the bounds without resetting them. The region building
// reads those bounds and the final height bytes, so it belongs after this pass. A second pass over
// the same blades would scale their bytes again.
void GrassEngine::m_fn_vDrawBlades(std::vector<GrassLayer>& _rvecBlades)
{
    CRandomUnique oRandom;
    // The fixed seed gives the same field for the same blades and settings. The order of the draws
    // is part of that result: adding, removing or moving one changes what every later draw yields.
    oRandom.m_fn_vSetSeed(0);
    const int iMapCount = static_cast<int>(m_vecMaps.size());
    int iNoNumber = 0;
    int iBeyondMaps = 0;
    for (GrassLayer& roBlade : _rvecBlades)
    {
        if (!fnIsFinite(roBlade))
        {
            ++iNoNumber;
            continue;
        }
        m_oBoundsMin.x = std::min(m_oBoundsMin.x, roBlade.m_afPosition[0]);
        m_oBoundsMin.y = std::min(m_oBoundsMin.y, roBlade.m_afPosition[1]);
        m_oBoundsMin.z = std::min(m_oBoundsMin.z, roBlade.m_afPosition[2]);
        m_oBoundsMax.x = std::max(m_oBoundsMax.x, roBlade.m_afPosition[0]);
        m_oBoundsMax.y = std::max(m_oBoundsMax.y, roBlade.m_afPosition[1]);
        m_oBoundsMax.z = std::max(m_oBoundsMax.z, roBlade.m_afPosition[2]);
        if (m_aiRandom[eRandomMap] != 0)
        {
            bool bChosen = false;
            if (m_iTotalChance >= 1)
            {
                // The first map whose running sum of chances reaches the draw; three in ten
                // mirrored.
                const int iDraw = oRandom.m_fn_iGetIntRange(0, m_iTotalChance);
                // With chances 20, 50 and 30 a draw of 60 passes the first sum, 20, and stops at
                // the second, 70, which picks map 1.
                int iSum = 0;
                for (int i = 0; i < iMapCount && !bChosen; ++i)
                {
                    iSum += m_vecMaps[static_cast<std::size_t>(i)].m_iChance;
                    if (iSum >= iDraw)
                    {
                        roBlade.m_ucMap = static_cast<std::uint8_t>(i);
                        // The mirror flag shares the byte with the map index, so a reader must
                        // mask with s_ucMapIndex to get the index.
                        if (oRandom.m_fn_iGetIntRange(0, 100) < 31)
                            roBlade.m_ucMap |= GrassLayer::s_ucMirror;
                        bChosen = true;
                    }
                }
            }
            // Reached when the total chance is below 1 or the running sum never gets to the draw;
            // every map is then drawn from evenly.
            if (!bChosen)
                roBlade.m_ucMap = static_cast<std::uint8_t>(oRandom.m_fn_iGetIntRange(0, iMapCount - 1));
        }
        else if ((roBlade.m_ucMap & GrassLayer::s_ucMapIndex) >= iMapCount)
            ++iBeyondMaps;
        // Each property has its own switch, and one that is off takes no number from the
        // generator, so turning it on also shifts the draws that follow.
        if (m_aiRandom[eRandomHeight] != 0)
            fnDrawFactor(oRandom, m_afHeightRange, roBlade.m_ucHeight);
        if (m_aiRandom[eRandomWidth] != 0)
            fnDrawFactor(oRandom, m_afWidthRange, roBlade.m_ucWidth);
        if (m_aiRandom[eRandomWind] != 0)
            fnDrawFactor(oRandom, m_afWindRange, roBlade.m_ucWind);
        if (m_aiRandom[eRandomNoise] != 0)
            fnDrawFactor(oRandom, m_afNoiseRange, roBlade.m_ucNoise);
    }
    // Counted in the loop and reported once here, so that a bad field gives one message instead of
    // one per blade.
    VZ_CHECK(iNoNumber == 0, Basic_fnFormat("Grass : %d blades of %zu have a position that is no number, left out", iNoNumber,
                                            _rvecBlades.size()));
    VZ_CHECK(iBeyondMaps == 0,
             Basic_fnFormat("Grass : %d blades name a map beyond the %d maps, drawn with map 0", iBeyondMaps, iMapCount));
}

// Answers -1 below the range and the count above it, so callers must clamp. In 0 to 100 with 4
// cells, 30 gives 1.2 and so cell 1, while 100 itself gives 4, one past the last cell.
int GrassEngine::m_fn_iCellOf(float _fValue, float _fMin, float _fMax, int _iCount) const
{
    const float fExtent = _fMax - _fMin;
    // A range without extent would divide by zero; a value lying on it belongs to cell 0.
    if (!(fExtent > 0.0f))
        return _fValue < _fMin ? -1 : _fValue > _fMax ? _iCount : 0;
    const float fU = (_fValue - _fMin) / fExtent;
    // A value that is no number counts as below the grid.
    if (!(fU >= 0.0f))
        return -1;
    if (fU > 1.0f)
        return _iCount;
    return static_cast<int>(fU * static_cast<float>(_iCount));
}

// Cuts the bounds into equal cells, files copies of the blades into them in blocks, then fits each
// used cell's height, centre and radius to its blades. False means that no regions exist.
bool GrassEngine::m_fn_bBuildRegions(const std::vector<GrassLayer>& _rvecBlades, float _fRegionSize)
{
    // Released before the checks, so that each refusal below leaves an empty field and not the
    // previous one.
    ReleaseRegions();
    const float fWidth = m_oBoundsMax.x - m_oBoundsMin.x;
    const float fHeight = m_oBoundsMax.y - m_oBoundsMin.y;
    // No blade and no corners leave the bounds inverted: there is no field to cut.
    if (!(fWidth >= 0.0f) || !(fHeight >= 0.0f))
        return false;
    // Finite corners can still lie so far apart that their difference overflows to infinity.
    if (!VZ_CHECK(std::isfinite(fWidth) && std::isfinite(fHeight),
                  Basic_fnFormat("Grass : the field's bounds (%g, %g)-(%g, %g) cannot be cut into regions", m_oBoundsMin.x,
                                 m_oBoundsMin.y, m_oBoundsMax.x, m_oBoundsMax.y)))
        return false;
    if (!VZ_CHECK(std::isfinite(_fRegionSize) && _fRegionSize > 0.0f,
                  Basic_fnFormat("Grass : a region size of %g cuts no field", _fRegionSize)))
        return false;
    // The added 1 gives at least one column and, once truncated, cells no larger than asked for: a
    // width of 100 at size 30 gives 4.33, so 4 columns of 25.
    const float fColumns = fWidth / _fRegionSize + 1.0f;
    const float fRows = fHeight / _fRegionSize + 1.0f;
    // Tested before the conversion to int, which could not hold a huge or infinite count. 300 by
    // 300 makes 90000 and is refused.
    if (!VZ_CHECK(static_cast<double>(fColumns) * static_cast<double>(fRows) <= g_dMaxRegions,
                  Basic_fnFormat("Grass : a region size of %g cuts the field into more than %.0f regions", _fRegionSize,
                                 g_dMaxRegions)))
        return false;
    m_iColumns = static_cast<int>(fColumns);
    m_iRows = static_cast<int>(fRows);
    const float fCellWidth = fWidth / static_cast<float>(m_iColumns);
    const float fCellHeight = fHeight / static_cast<float>(m_iRows);
    m_iRegionCount = m_iColumns * m_iRows;
    m_vecRegions.resize(static_cast<std::size_t>(m_iRegionCount));

    // The cells are walked by adding their sides, as the field was always cut.
    const float fRadius = 1.2f * std::sqrt((fCellWidth / 2.0f) * (fCellWidth / 2.0f) + (fCellHeight / 2.0f) * (fCellHeight / 2.0f));
    float fY0 = m_oBoundsMin.y;
    for (int iRow = 0; iRow < m_iRows; ++iRow)
    {
        float fX0 = m_oBoundsMin.x;
        for (int iColumn = 0; iColumn < m_iColumns; ++iColumn)
        {
            // Regions lie row by row: with 4 columns, column 1 of row 2 is region 9. The blade
            // loop below uses the same formula.
            GrassRegion& roRegion = m_vecRegions[static_cast<std::size_t>(iColumn + iRow * m_iColumns)];
            roRegion.m_oMin.x = fX0;
            roRegion.m_oMin.y = fY0;
            roRegion.m_oMax.x = fX0 + fCellWidth;
            roRegion.m_oMax.y = fY0 + fCellHeight;
            roRegion.m_oCenter.x = (roRegion.m_oMin.x + roRegion.m_oMax.x) / 2.0f;
            roRegion.m_oCenter.y = (roRegion.m_oMin.y + roRegion.m_oMax.y) / 2.0f;
            roRegion.m_fRadius = fRadius;
            fX0 += fCellWidth;
        }
        fY0 += fCellHeight;
    }
    // A field with bounds but no blades still counts as built, with its flat cells.
    if (_rvecBlades.empty())
        return true;

    for (GrassRegion& roRegion : m_vecRegions)
    {
        // Inverted limits let the first blade of a region set both its bottom and its top.
        roRegion.m_oMin.z = FLT_MAX;
        roRegion.m_oMax.z = -FLT_MAX;
    }
    for (const GrassLayer& roBlade : _rvecBlades)
    {
        if (!fnIsFinite(roBlade))
            continue;
        // The clamp brings a blade on the far edge, which gets the column count, back into the
        // last column; the row works alike.
        const int iColumn = std::clamp(m_fn_iCellOf(roBlade.m_afPosition[0], m_oBoundsMin.x, m_oBoundsMax.x, m_iColumns), 0, m_iColumns - 1);
        const int iRow = std::clamp(m_fn_iCellOf(roBlade.m_afPosition[1], m_oBoundsMin.y, m_oBoundsMax.y, m_iRows), 0, m_iRows - 1);
        GrassRegion& roRegion = m_vecRegions[static_cast<std::size_t>(iColumn + iRow * m_iColumns)];
        // Only the last block is ever filled; a new one starts when there is none or the last has
        // reached the block size.
        if (roRegion.m_vecBlocks.empty() || roRegion.m_vecBlocks.back().size() >= static_cast<std::size_t>(GrassRegion::s_iBlockSize))
            roRegion.m_vecBlocks.emplace_back();
        roRegion.m_vecBlocks.back().push_back(roBlade);
        roRegion.m_oMin.z = std::min(roRegion.m_oMin.z, roBlade.m_afPosition[2]);
        // The top includes the blade's height above its root, so that the region encloses whole
        // blades and not just their positions.
        roRegion.m_oMax.z =
            std::max(roRegion.m_oMax.z, roBlade.m_afPosition[2] + GrassLayer::s_fHeightUnit * static_cast<float>(roBlade.m_ucHeight));
    }
    for (GrassRegion& roRegion : m_vecRegions)
    {
        roRegion.m_bDirty = true;
        // A region without blades keeps its flat centre and radius: it is never seen.
        if (roRegion.m_vecBlocks.empty())
            continue;
        // The height centre must be set first, because the radius is measured from it to the upper
        // corner. Half sides of 3, 4 and 12 give a length of 13 and a radius of 15.6.
        roRegion.m_oCenter.z = (roRegion.m_oMin.z + roRegion.m_oMax.z) / 2.0f;
        roRegion.m_fRadius = 1.2f * (roRegion.m_oMax - roRegion.m_oCenter).Length();
    }
    return true;
}
