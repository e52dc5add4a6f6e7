// The landscape's grid: its life cycle, layout, coordinates, heights, normals and records.
#include "world/landscape/Landscape.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "framework/grass/GrassScene.h"
#include "scene/Light.h"
#include "scene/Pick.h"
#include "stage/StageBuilder.h"
#include "world/scenery/ForestController.h"

#include <algorithm>
#include <cmath>

namespace {

// Unlike std::clamp, this has a defined result for an inverted range: after the assertion it gives
// _iMin.
int fnClamp(int _iValue, int _iMin, int _iMax)
{
    VZ_ASSERT(_iMin <= _iMax, "_iMin<=_iMax");
    return std::max(_iMin, std::min(_iValue, _iMax));
}

} // namespace

void Landscape_fnReportProgress(int _iStep, const char* _szText)
{
    RegFire5(UpdateProgress(), _iStep, LANDSCAPE_PROGRESS_STEPS, 0.0f, 1.0f, _szText);
}

CLandscape::CLandscape(CStageData* _poStage, bool _bNoVertexInfo, const CLandscapeSettings& _roSettings)
    : CLandscapeSettings(_roSettings), m_bNoVertexInfo(_bNoVertexInfo), m_poStage(_poStage)
{
    for (int iKind = 0; iKind < CLIMAT_MAX; ++iKind)
        m_aszClimateTextures[iKind] = Landscape_fnGetDefaultClimateTexture(iKind);
    for (int iSlot = 0; iSlot < 3; ++iSlot)
        m_aszSpecularTextures[iSlot] = Landscape_fnGetDefaultSpecularTexture(iSlot);
}

CLandscape::~CLandscape()
{
    // Drops just this landscape's share of the buffers; a copy that still holds them keeps its
    // grid.
    ReleaseGrid();
}

// Copies the layout and names by value but shares the grid buffers, so a height or record written
// through one landscape shows in the other until one of them allocates anew. The fields are listed
// by hand: one added to the class has to be added here as well, or the copy keeps its initial
// value.
std::unique_ptr<CLandscape> CLandscape::m_fn_vCopy() const
{
    auto poCopy = std::make_unique<CLandscape>(m_poStage, m_bNoVertexInfo);
    // The stage file's values and names.
    static_cast<CLandscapeSettings&>(*poCopy) = *this;
    poCopy->m_pScene = m_pScene;
    poCopy->m_iNumCellsX = m_iNumCellsX;
    poCopy->m_iNumCellsY = m_iNumCellsY;
    poCopy->m_iNumVertsX = m_iNumVertsX;
    poCopy->m_iNumVertsY = m_iNumVertsY;
    poCopy->m_oBoundMin = m_oBoundMin;
    poCopy->m_oBoundMax = m_oBoundMax;
    poCopy->m_fMinZ = m_fMinZ;
    poCopy->m_fMaxZ = m_fMaxZ;
    poCopy->m_fCellArea = m_fCellArea;
    poCopy->m_iNumTilesX = m_iNumTilesX;
    poCopy->m_iNumTilesY = m_iNumTilesY;
    poCopy->m_fTileSizeX = m_fTileSizeX;
    poCopy->m_fTileSizeY = m_fTileSizeY;
    poCopy->m_fCellSizeX = m_fCellSizeX;
    poCopy->m_fCellSizeY = m_fCellSizeY;
    poCopy->m_usTileCells = m_usTileCells;
    poCopy->m_oReferencePoint = m_oReferencePoint;
    poCopy->m_uiCacheFlags = m_uiCacheFlags;
    poCopy->m_uiClimatesUsed = m_uiClimatesUsed;
    poCopy->m_iClimateBlocks = m_iClimateBlocks;
    poCopy->m_iClimateTexels = m_iClimateTexels;
    poCopy->m_vecClimateBlocks = m_vecClimateBlocks;
    poCopy->m_fLiveTreeRangeFactor = m_fLiveTreeRangeFactor;
    for (int iKind = 0; iKind < CLIMAT_MAX; ++iKind)
        poCopy->m_aszClimateTextures[iKind] = m_aszClimateTextures[iKind];
    for (int iSlot = 0; iSlot < 3; ++iSlot)
        poCopy->m_aszSpecularTextures[iSlot] = m_aszSpecularTextures[iSlot];
    poCopy->m_szKitName = m_szKitName;
    poCopy->m_spJunctionNode = m_spJunctionNode;
    poCopy->m_spSceneNode = m_spSceneNode;
    // The grid is shared: the last landscape that holds a buffer frees it.
    poCopy->m_spHeights = m_spHeights;
    poCopy->m_spVertexInfos = m_spVertexInfos;
    poCopy->m_spCellNormals = m_spCellNormals;
    poCopy->m_spTriangulator = m_spTriangulator;
    return poCopy;
}

// Lays out a square grid over the given bounds, then allocates it. A cell count of 0 selects the
// standard layout of 256 cells a side in tiles of 64; another count makes a single tile of that
// many cells.
void CLandscape::RegenTerrain(float _fMinX, float _fMinY, float _fMinZ, float _fMaxX, float _fMaxY, float _fMaxZ,
                              float /*_fCellSize*/, int /*_iUnused*/, std::uint16_t _usCellCount)
{
    if (_usCellCount == 0)
        Landscape_fnReportProgress(1, "Landscape::Regen_terrain");
    m_oBoundMin = {_fMinX, _fMinY};
    m_oBoundMax = {_fMaxX, _fMaxY};
    m_fMinZ = _fMinZ;
    m_fMaxZ = _fMaxZ;
    int iTile = 64;
    int iCells = 256;
    if (_usCellCount != 0)
    {
        iTile = iCells = _usCellCount;
        m_usTileCells = _usCellCount;
    }
    else
        m_usTileCells = 64;
    // Rounds up to whole tiles: (64 + 256 - 1) / 64 gives 4 tiles a side, hence 256 cells and 257
    // vertices. With a count of 32 it is (32 + 32 - 1) / 32, a single tile.
    const int iTiles = std::max(1, (iTile + iCells - 1) / iTile);
    m_iNumTilesX = m_iNumTilesY = iTiles;
    m_iNumCellsX = m_iNumCellsY = iTile * iTiles;
    m_iNumVertsX = m_iNumVertsY = m_iNumCellsX + 1;
    // Over a side of 1024 units the standard layout has tiles of 256 and cells of 4. The two axes
    // are sized apart, so cells need not be square.
    m_fTileSizeX = (_fMaxX - _fMinX) / static_cast<float>(iTiles);
    m_fTileSizeY = (_fMaxY - _fMinY) / static_cast<float>(iTiles);
    m_fCellSizeX = m_fTileSizeX / static_cast<float>(iTile);
    m_fCellSizeY = m_fTileSizeY / static_cast<float>(iTile);
    m_fCellArea = ((_fMaxX - _fMinX) / static_cast<float>(m_iNumCellsX)) * (_fMaxY - _fMinY) / static_cast<float>(m_iNumCellsY);
    // Has to follow the layout above, since the buffers are sized from the vertex counts.
    AllocateGrid();
    m_fLiveTreeRangeFactor = StageBuilder_GetGenerateOption(6) > 1 ? 15.0f : 0.0f;
}

void CLandscape::AllocateGrid()
{
    // Letting go of the old buffers first means an empty grid leaves null pointers behind, which
    // the height and record accessors test for, rather than buffers of an earlier size.
    ReleaseGrid();
    const int iCount = m_iNumVertsX * m_iNumVertsY;
    VZ_ASSERT(iCount != 0, "m_iNumVertsX*m_iNumVertsY");
    if (iCount <= 0)
        return;
    m_spHeights = std::make_shared<std::vector<float>>(static_cast<std::size_t>(iCount), 0.0f);
    // A landscape made without vertex records keeps this pointer null. Its heights work, while
    // GetVertexInfo reports each access and hands out a blank record.
    if (!m_bNoVertexInfo)
        m_spVertexInfos = std::make_shared<std::vector<LandscapeVertexInfo>>(static_cast<std::size_t>(iCount));
    RenewTriangulator();
    // The scene node is expected to be in place before the grid is allocated.
    VZ_ASSERT(m_pScene != nullptr, "m_pScene");
}

void CLandscape::ReleaseGrid()
{
    m_spHeights.reset();
    m_spVertexInfos.reset();
    m_spCellNormals.reset();
    m_spTriangulator.reset();
}

void CLandscape::SetSceneAndSun(Scene_CNode* _poNode)
{
    m_pScene = _poNode;
    // Cleared before the search, so a scene without a sun does not keep the light of the previous
    // one.
    m_spSun = nullptr;
    if (_poNode == nullptr)
        return;
    // The search starts one level up when there is a parent, which also finds a sun standing
    // beside the given node.
    Scene_CNode* poSearched = _poNode->GetParent() != nullptr ? _poNode->GetParent() : _poNode;
    Scene_CObject* poSun = poSearched->GetObjectByName("Sun");
    if (poSun != nullptr)
        m_spSun = poSun->AsLight();
}

// --- Coordinates -----------------------------------------------------------------------------

Math_CPoint2D CLandscape::WorldToLocal(float _fX, float _fY) const
{
    // Maps the bounds onto 0 to the cell count without clamping: with bounds 0 to 1024 and 256
    // cells, x = 512 gives 128 and x = -4 gives -1. The bounds must have an extent on both axes,
    // as it is the divisor.
    return {(_fX - m_oBoundMin.x) / (m_oBoundMax.x - m_oBoundMin.x) * static_cast<float>(m_iNumCellsX),
            (_fY - m_oBoundMin.y) / (m_oBoundMax.y - m_oBoundMin.y) * static_cast<float>(m_iNumCellsY)};
}

Math_CPoint2D CLandscape::LocalToWorld(float _fLX, float _fLY) const
{
    // The inverse of WorldToLocal, equally unclamped.
    return {m_oBoundMin.x + _fLX / static_cast<float>(m_iNumCellsX) * (m_oBoundMax.x - m_oBoundMin.x),
            m_oBoundMin.y + _fLY / static_cast<float>(m_iNumCellsY) * (m_oBoundMax.y - m_oBoundMin.y)};
}

void CLandscape::ClampLocal(Math_CPoint2D& _roPoint) const
{
    // The upper limit is the cell count itself, which is the index of the last vertex and one past
    // the last cell.
    _roPoint.x = std::clamp(_roPoint.x, 0.0f, static_cast<float>(m_iNumCellsX));
    _roPoint.y = std::clamp(_roPoint.y, 0.0f, static_cast<float>(m_iNumCellsY));
}

Math_CPoint2D CLandscape::GetGridCell(float _fX, float _fY) const
{
    // The result keeps its fraction: the whole part names the cell and the rest the place inside
    // it, which InterpolateHeight relies on. A point outside the bounds is moved to the border.
    Math_CPoint2D oLocal = WorldToLocal(_fX, _fY);
    ClampLocal(oLocal);
    return oLocal;
}

bool CLandscape::WorldToVertex(float _fX, float _fY, int _aiVertex[2]) const
{
    const Math_CPoint2D oLocal = GetGridCell(_fX, _fY);
    // Truncation takes the cell's corner with the lower indices, so 128.7 gives 128. The
    // coordinates cannot be negative after the clamp, so this equals rounding down.
    _aiVertex[0] = static_cast<int>(oLocal.x);
    _aiVertex[1] = static_cast<int>(oLocal.y);
    return m_fn_bIsVertex(_aiVertex[0], _aiVertex[1]);
}

bool CLandscape::IsInGrid(const Scene_CPoint3& _roPoint) const
{
    int aiVertex[2];
    return WorldToVertex(_roPoint.x, _roPoint.y, aiVertex);
}

bool CLandscape::IsOnGridLine(const Scene_CPoint3& _roPoint) const
{
    const Math_CPoint2D oLocal = GetGridCell(_roPoint.x, _roPoint.y);
    // The comparison is made in cell units, so the tolerance is a thousandth of a cell whatever
    // the cell's size.
    return oLocal.x - std::floor(oLocal.x) < 0.001f || oLocal.y - std::floor(oLocal.y) < 0.001f;
}

// --- Heights and normals ---------------------------------------------------------------------

Scene_CPoint3 CLandscape::GetVertexPosition(int _iX, int _iY) const
{
    // Clamped here as well as in GetHeight, so that x, y and the height belong to the same border
    // vertex when an index lies outside.
    _iX = std::clamp(_iX, 0, m_iNumCellsX);
    _iY = std::clamp(_iY, 0, m_iNumCellsY);
    return {m_oBoundMin.x + (m_oBoundMax.x - m_oBoundMin.x) * static_cast<float>(_iX) / static_cast<float>(m_iNumCellsX),
            m_oBoundMin.y + (m_oBoundMax.y - m_oBoundMin.y) * static_cast<float>(_iY) / static_cast<float>(m_iNumCellsY),
            GetHeight(_iX, _iY)};
}

float CLandscape::GetHeight(int _iX, int _iY) const
{
    // Callers such as InterpolateHeight ask for the vertex after the last one at the border and
    // get the border's height. The checks that follow still catch a grid without vertices, where
    // the clamp leaves 0 but 0 is not below the vertex count.
    _iX = std::clamp(_iX, 0, m_iNumCellsX);
    _iY = std::clamp(_iY, 0, m_iNumCellsY);
    const bool bInX = VZ_CHECK(_iX >= 0 && _iX < m_iNumVertsX, "x_>=0 && x_<m_iNumVertsX");
    const bool bInY = VZ_CHECK(_iY >= 0 && _iY < m_iNumVertsY, "y_>=0 && y_<m_iNumVertsY");
    // No height is -FLT_MAX here, whereas GetVertexPointHeight and PickHeight answer FLT_MAX when
    // they find none.
    if (!bInX || !bInY || m_spHeights == nullptr)
        return -FLT_MAX;
    return (*m_spHeights)[static_cast<std::size_t>(m_fn_iIndex(_iX, _iY))];
}

void CLandscape::SetHeight(int _iX, int _iY, float _fValue)
{
    VZ_ASSERT(_iX >= 0 && _iX <= m_iNumVertsX, "x_>=0 && x_<=m_iNumVertsX");
    VZ_ASSERT(_iY >= 0 && _iY <= m_iNumVertsY, "y_>=0 && y_<=m_iNumVertsY");
    // A write to something that is not a vertex, or before the heights exist, is dropped. Cell
    // normals already computed are not refreshed by a write.
    if (m_fn_bIsVertex(_iX, _iY) && m_spHeights != nullptr)
        (*m_spHeights)[static_cast<std::size_t>(m_fn_iIndex(_iX, _iY))] = _fValue;
}

float CLandscape::GetVertexPointHeight(float _fX, float _fY) const
{
    const Math_CPoint2D oLocal = WorldToLocal(_fX, _fY);
    // Answers just for a point exactly on a vertex: local (128, 64) is read, (128.5, 64) gives
    // FLT_MAX. It uses the unclamped coordinates so that points outside are refused instead of
    // moved to the border.
    if (oLocal.x < 0.0f || oLocal.y < 0.0f || oLocal.x > static_cast<float>(m_iNumCellsX) ||
        oLocal.y > static_cast<float>(m_iNumCellsY) || oLocal.x != std::floor(oLocal.x) || oLocal.y != std::floor(oLocal.y))
        return FLT_MAX;
    return GetHeight(static_cast<int>(oLocal.x), static_cast<int>(oLocal.y));
}

// Reads the height on the flat triangle that holds the point, out of the two that make up the
// cell. With corner heights 0 at (0, 0), 4 at (1, 0), 8 at (0, 1) and 20 at (1, 1), the point
// (0.25, 0.25) gives 0 + 1 + 2 = 3.
float CLandscape::InterpolateHeight(const Math_CPoint2D& _roLocal) const
{
    const int iX = static_cast<int>(_roLocal.x);
    const int iY = static_cast<int>(_roLocal.y);
    const float fFX = _roLocal.x - static_cast<float>(iX);
    const float fFY = _roLocal.y - static_cast<float>(iY);
    const float fH00 = GetHeight(iX, iY);
    const float fH10 = GetHeight(iX + 1, iY);
    const float fH01 = GetHeight(iX, iY + 1);
    const float fH11 = GetHeight(iX + 1, iY + 1);
    // The split runs from (x + 1, y) to (x, y + 1).
    if (fFX + fFY <= 1.0f)
        return fH00 + fFX * (fH10 - fH00) + fFY * (fH01 - fH00);
    // The second triangle is measured back from its far corner: in the same cell (0.75, 0.75)
    // gives 20 - 3 - 4 = 13. On the split both formulas agree, 6 at (0.5, 0.5), so the surface has
    // no step there.
    return fH11 + (1.0f - fFX) * (fH01 - fH11) + (1.0f - fFY) * (fH10 - fH11);
}

// Averages the normals of the triangles spanned by the vertex and two successive neighbours out of
// four.
Scene_CPoint3 CLandscape::GetNormal(int _iX, int _iY) const
{
    if (!m_fn_bIsVertex(_iX, _iY))
        return {0.0f, 0.0f, 1.0f};
    // The neighbours go round the vertex in order, so entry k and the next one always span a
    // quarter turn.
    static const int s_aiDX[4] = {0, -1, 0, 1};
    static const int s_aiDY[4] = {-1, 0, 1, 0};
    const float fH = GetHeight(_iX, _iY);
    Scene_CPoint3 oSum;
    int iCount = 0;
    for (int iK = 0; iK < 4; ++iK)
    {
        const int iL = (iK + 1) % 4;
        // A pair with a neighbour off the grid is left out: an inner vertex has four pairs, one on
        // a side two and a corner one.
        if (!m_fn_bIsVertex(_iX + s_aiDX[iK], _iY + s_aiDY[iK]) || !m_fn_bIsVertex(_iX + s_aiDX[iL], _iY + s_aiDY[iL]))
            continue;
        const Scene_CPoint3 oK(static_cast<float>(s_aiDX[iK]) * m_fCellSizeX, static_cast<float>(s_aiDY[iK]) * m_fCellSizeY,
                               GetHeight(_iX + s_aiDX[iK], _iY + s_aiDY[iK]) - fH);
        const Scene_CPoint3 oL(static_cast<float>(s_aiDX[iL]) * m_fCellSizeX, static_cast<float>(s_aiDY[iL]) * m_fCellSizeY,
                               GetHeight(_iX + s_aiDX[iL], _iY + s_aiDY[iL]) - fH);
        // The order of the product makes the normal point up: for the offsets (0, -1) and (-1, 0)
        // its z is the cell area, positive. Each normal is brought to length 1 before the sum, so
        // a steep triangle counts no more than a flat one.
        oSum += oL.Cross(oK).UnitVector();
        ++iCount;
    }
    // Happens on a grid a single vertex wide, where no pair is complete; it also avoids a division
    // by zero.
    if (iCount == 0)
        return {0.0f, 0.0f, 1.0f};
    return (oSum / static_cast<float>(iCount)).UnitVector();
}

// Takes a snapshot of the heights as they are now, so it has to run again after they change.
void CLandscape::ComputeCellNormals()
{
    // Filled in order (column after column): the pages of a big grid are touched band by band,
    // not all at once before the first.
    m_spCellNormals = std::make_shared<std::vector<Scene_CPoint3>>();
    m_spCellNormals->reserve(static_cast<std::size_t>(std::max(0, m_iNumCellsX * m_iNumCellsY)));
    const float fSX = m_fCellSizeX;
    const float fSY = m_fCellSizeY;
    // In bands of columns, each a slice of a build's work.
    constexpr int iSliceColumns = 128;
    for (int iX = 0; iX < m_iNumCellsX; ++iX)
        for (int iY = 0; iY < m_iNumCellsY; ++iY)
        {
            // Signals once in 128 columns, on entering columns 127, 255 and so on.
            if (iY == 0 && iX % iSliceColumns == iSliceColumns - 1)
                RegFire1(BuildSlice(), "Landscape::normals");
            const float fH00 = GetHeight(iX, iY);
            const float fH10 = GetHeight(iX + 1, iY);
            const float fH01 = GetHeight(iX, iY + 1);
            const float fH11 = GetHeight(iX + 1, iY + 1);
            // The two triangles of the cell, split as in InterpolateHeight: the first is spanned
            // from corner (x, y), the second from (x + 1, y + 1). With both edges of the second
            // reversed, its normal points up as well.
            const Scene_CPoint3 oA = Scene_CPoint3(fSX, 0.0f, fH10 - fH00).Cross(Scene_CPoint3(0.0f, fSY, fH01 - fH00)).UnitVector();
            const Scene_CPoint3 oB = Scene_CPoint3(-fSX, 0.0f, fH01 - fH11).Cross(Scene_CPoint3(0.0f, -fSY, fH10 - fH11)).UnitVector();
            // Cell (iX, iY) at iY + iX * m_iNumCellsY.
            m_spCellNormals->push_back((oA + oB).UnitVector());
        }
}

const Scene_CPoint3* CLandscape::GetCellNormals() const
{
    // The pointer is borrowed: it ends when the normals are computed again or the last landscape
    // sharing them lets go.
    return m_spCellNormals != nullptr ? m_spCellNormals->data() : nullptr;
}

float CLandscape::GetMaxSlope(int _iX, int _iY) const
{
    _iX = fnClamp(_iX, 0, m_iNumVertsX - 1);
    _iY = fnClamp(_iY, 0, m_iNumVertsY - 1);
    const float fH = GetHeight(_iX, _iY);
    float fMax = 0.0f;
    for (const int iD : {-1, 1})
    {
        // The slope is rise over run towards each direct neighbour, so 3 units up over a cell of 4
        // gives 0.75. Neighbours off the grid are passed over, and diagonals are not looked at.
        if (m_fn_bIsVertex(_iX + iD, _iY))
            fMax = std::max(fMax, std::fabs(GetHeight(_iX + iD, _iY) - fH) / m_fCellSizeX);
        if (m_fn_bIsVertex(_iX, _iY + iD))
            fMax = std::max(fMax, std::fabs(GetHeight(_iX, _iY + iD) - fH) / m_fCellSizeY);
    }
    return fMax;
}

float CLandscape::PickHeight(const Scene_CPoint3& _roPosition, Scene_CPoint3* _poNormal) const
{
    // The builders pick heights by the thousand: a stop for the loading screen when one is due.
    BuildSlice_fnYield();
    // The junction mesh has precedence over the grid; the grid answers when there is no mesh or
    // the ray misses it.
    if (m_spJunctionNode != nullptr)
    {
        Scene_CPick oPick;
        oPick.SetTarget(m_spJunctionNode.get());
        oPick.SetMode(Scene_CPick::eFindFirst);
        oPick.SetDownCache(&m_oJunctionPicks);
        // The ray starts 100 above the grid's upper bound and goes straight down, so the z of the
        // given position plays no part.
        if (oPick.PickObjects(Scene_CPoint3(_roPosition.x, _roPosition.y, m_fMaxZ + 100.0f), Scene_CPoint3(0.0f, 0.0f, -1.0f)) &&
            !oPick.GetResults().empty())
        {
            const Scene_CPickRecord& roHit = oPick.GetResults().front();
            if (_poNormal != nullptr)
                *_poNormal = roHit.m_oNormal;
            return roHit.m_oIntersection.z;
        }
    }
    const Math_CPoint2D oLocal = GetGridCell(_roPosition.x, _roPosition.y);
    const int iX = static_cast<int>(oLocal.x);
    const int iY = static_cast<int>(oLocal.y);
    // A removed quad has no grid ground, so the pick fails there with FLT_MAX and leaves the
    // caller's normal unwritten. A landscape without records counts its quads as present.
    if (m_fn_bIsVertex(iX, iY) && m_spHeights != nullptr &&
        (m_spVertexInfos == nullptr || (*m_spVertexInfos)[static_cast<std::size_t>(m_fn_iIndex(iX, iY))].m_ui8QuadRemoved == 0))
    {
        if (_poNormal != nullptr)
            *_poNormal = GetNormal(iX, iY);
        return InterpolateHeight(oLocal);
    }
    return FLT_MAX;
}

// --- Per-vertex records ----------------------------------------------------------------------

bool CLandscape::m_fn_bCheckVertex(int _iX, int _iY) const
{
    return VZ_CHECK(m_fn_bIsVertex(_iX, _iY) && m_spVertexInfos != nullptr, "Bad locals coords!!!");
}

LandscapeVertexInfo& CLandscape::GetVertexInfo(int _iX, int _iY)
{
    // Goes through the const overload to keep the check in one place. Casting the const away is
    // allowed because this object is not const.
    return const_cast<LandscapeVertexInfo&>(static_cast<const CLandscape&>(*this).GetVertexInfo(_iX, _iY));
}

const LandscapeVertexInfo& CLandscape::GetVertexInfo(int _iX, int _iY) const
{
    if (!m_fn_bCheckVertex(_iX, _iY))
    {
        // A record of nothing, so that a bad index reads the defaults and writes nowhere that counts.
        static thread_local LandscapeVertexInfo s_oNone;
        // Wiped at each bad access, because a caller may have written to it through the non-const
        // overload. A reference kept from an earlier bad access sees the wipe too.
        s_oNone = LandscapeVertexInfo();
        return s_oNone;
    }
    return (*m_spVertexInfos)[static_cast<std::size_t>(m_fn_iIndex(_iX, _iY))];
}

void CLandscape::MarkQuadRemoved(int _iX, int _iY)
{
    if (m_fn_bCheckVertex(_iX, _iY))
        GetVertexInfo(_iX, _iY).m_ui8QuadRemoved = 1;
}

void CLandscape::MarkQuadRemovedInCells(int _iX, int _iY)
{
    // Vertices in the last row and column own no cell: in a 256-cell grid index 256 is ignored
    // here without a report, while MarkQuadRemoved would accept it as a vertex.
    if (_iX >= 0 && _iX < m_iNumCellsX && _iY >= 0 && _iY < m_iNumCellsY)
        MarkQuadRemoved(_iX, _iY);
}

void CLandscape::MarkBuiltUp(int _iX, int _iY)
{
    if (m_fn_bCheckVertex(_iX, _iY))
        GetVertexInfo(_iX, _iY).m_ui8BuiltUp = 1;
}

void CLandscape::SetClimateOverride(int _iX, int _iY, int _iKind)
{
    if (m_fn_bCheckVertex(_iX, _iY))
        GetVertexInfo(_iX, _iY).m_iClimateOverride = _iKind;
}

void CLandscape::SetSeaLevel(int _iX, int _iY, float _fLevel)
{
    if (m_fn_bCheckVertex(_iX, _iY))
        GetVertexInfo(_iX, _iY).m_fSeaLevel = _fLevel;
}

int CLandscape::GetMapValue(int _iX, int _iY) const
{
    // An index outside reads the nearest border vertex instead of being reported as bad.
    _iX = fnClamp(_iX, 0, m_iNumVertsX - 1);
    _iY = fnClamp(_iY, 0, m_iNumVertsY - 1);
    return GetVertexInfo(_iX, _iY).m_iClimateOverride;
}

bool CLandscape::IsQuadRemoved(const Scene_CPoint3& _roPoint) const
{
    int aiVertex[2];
    WorldToVertex(_roPoint.x, _roPoint.y, aiVertex);
    return IsVertexQuadRemoved(aiVertex);
}

bool CLandscape::IsVertexQuadRemoved(const int _aiVertex[2]) const
{
    // Without records the answer is removed, the opposite of how PickHeight treats such a
    // landscape.
    if (!m_fn_bIsVertex(_aiVertex[0], _aiVertex[1]) || m_spVertexInfos == nullptr)
        return true;
    return (*m_spVertexInfos)[static_cast<std::size_t>(m_fn_iIndex(_aiVertex[0], _aiVertex[1]))].m_ui8QuadRemoved != 0;
}

void CLandscape::GetNearestVertex(float _fX, float _fY, int& _riX, int& _riY, float* _pfDX, float* _pfDY) const
{
    const Math_CPoint2D oLocal = GetGridCell(_fX, _fY);
    const auto fnRound = [](float _fValue, int& _riIndex, float* _pfDistance) {
        _riIndex = static_cast<int>(_fValue);
        const float fFraction = _fValue - static_cast<float>(_riIndex);
        float fDistance = fFraction;
        // Leans towards the lower vertex: 12.7 stays at 12 with a distance of 0.7, and 12.9 moves
        // on to 13 with a distance of 0.1.
        if (fFraction > 0.8f)
        {
            ++_riIndex;
            fDistance = 1.0f - fFraction;
        }
        if (_pfDistance != nullptr)
            *_pfDistance = fDistance;
    };
    fnRound(oLocal.x, _riX, _pfDX);
    fnRound(oLocal.y, _riY, _pfDY);
    // The result is limited to indices that own a cell, so 256 becomes 255 in a 256-cell grid. The
    // inner maximum keeps the range valid when there are no cells.
    _riX = std::clamp(_riX, 0, std::max(0, m_iNumCellsX - 1));
    _riY = std::clamp(_riY, 0, std::max(0, m_iNumCellsY - 1));
}

float CLandscape::GetRoadDistanceAtNearestCorner(int _iX, int _iY, float _fFX, float _fFY) const
{
    // Each axis picks its nearer corner on its own, with 0.5 going to the higher one: fractions
    // (0.5, 0.2) read vertex (x + 1, y).
    return GetVertexInfo(_iX + (_fFX >= 0.5f ? 1 : 0), _iY + (_fFY >= 0.5f ? 1 : 0)).m_fNearestRoadDistance;
}

float CLandscape::GetMinCornerRoadDistance(int _iX, int _iY) const
{
    // Expects a cell index, since the corners one further on both axes are read and one off the
    // grid would be reported.
    return std::min({GetVertexInfo(_iX, _iY).m_fNearestRoadDistance, GetVertexInfo(_iX + 1, _iY).m_fNearestRoadDistance,
                     GetVertexInfo(_iX, _iY + 1).m_fNearestRoadDistance, GetVertexInfo(_iX + 1, _iY + 1).m_fNearestRoadDistance});
}
