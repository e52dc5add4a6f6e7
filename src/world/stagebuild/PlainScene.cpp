#include "world/stagebuild/PlainScene.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "scene/MaterialProperty.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "stage/LightPreset.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "world/roads/RoadNetworkScene.h"
#include "world/roads/StageFinishBlocs.h"
#include "world/roads/StageLighting.h"
#include "world/scenery/BlocPasses.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/StageDataSky.h"
#include "world/stagebuild/StageBuild.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// The path's centre is kept every this many pairs (pairs are 2 apart): 10 between kept points.
constexpr std::size_t g_uiCentreStep = 5;
// The ground: square tiles of cells, laid wherever the path passes within the reach.
constexpr float g_fCell = 20.0f;
constexpr int g_iCellsPerTile = 25;
constexpr float g_fTile = g_fCell * g_iCellsPerTile;
constexpr float g_fReach = 600.0f;
// Past the reach, out to the fog's far end (the horizon a race camera sees), the far ground:
// tiles of the same size in coarse cells, a little below the near ground where they meet (it
// steps down, never shows a gap from the road), its height taken from a thinned centre line.
constexpr int g_iFarCellsPerTile = 5;
constexpr float g_fFarDrop = 1.5f;
// The tiles' skirts: strips hanging down from their edges over the step where near and far
// ground meet, seen from either side.
constexpr float g_fSkirt = 4.0f * g_fFarDrop;
constexpr float g_fLeastFarReach = 2000.0f;
constexpr float g_fMostFarReach = 6000.0f;
constexpr float g_fFarReachWithoutPreset = 5000.0f;
constexpr std::size_t g_uiFarCentreStep = 10;
constexpr float g_fFarBucket = 1000.0f;
constexpr int g_iFarRings = 8;
// A ground vertex this near a kept centre lies under the lowest of those centres: every road
// point within a cell's diagonal of it is then above it (the road's half width and the step
// between kept centres counted in).
constexpr float g_fUnderRoad = 40.0f;
// How far the ground lies below the road, how high it rises away from it and over what
// distance, and how much it rolls.
constexpr float g_fBelowRoad = 0.25f;
constexpr float g_fRise = 14.0f;
constexpr float g_fRiseDistance = 300.0f;
constexpr float g_fRoll = 3.0f;
// The buckets the kept centres are found by.
constexpr float g_fBucket = 100.0f;
constexpr int g_iMaxRings = 24;
// The grass banks beside the road: their width and the least they go down.
constexpr float g_fBankWidth = 1.5f;
constexpr float g_fLeastBankDrop = 1.0f;
constexpr float g_fMostBankDrop = 12.0f;
// The textures' repeat: the ground's texture every 16, the road's every 8 along it.
constexpr float g_fGroundRepeat = 16.0f;
constexpr float g_fRoadRepeat = 8.0f;
// A road shape holds at most this many pairs (its vertices numbered in 16 bits).
constexpr std::size_t g_uiPairsPerShape = 8000;
// The game's own textures the plain landscape wears.
constexpr const char* g_szGroundTexture = "TQ_Stages/textures/Default_Land.dds";
constexpr const char* g_szRoadTexture = "Blocs/Textures/road_nationale.tga";

struct SCentre
{
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
};

std::int64_t fnBucketKey(int _iX, int _iY)
{
    return (static_cast<std::int64_t>(_iX) << 32) ^ static_cast<std::uint32_t>(_iY);
}

// The path's centre line, found by buckets, and the ground's height over it.
class CPlainGround
{
public:
    explicit CPlainGround(const std::vector<CSplineSample>& _rvecPath)
    {
        for (std::size_t i = 0; i < _rvecPath.size(); i += g_uiCentreStep)
            fnAdd(_rvecPath[i]);
        if (!_rvecPath.empty() && (_rvecPath.size() - 1) % g_uiCentreStep != 0)
            fnAdd(_rvecPath.back());
        double dSum = 0.0;
        for (const SCentre& roCentre : m_vecCentres)
            dSum += roCentre.m_fZ;
        m_fMeanHeight = m_vecCentres.empty() ? 0.0f : static_cast<float>(dSum / static_cast<double>(m_vecCentres.size()));
        for (std::size_t i = 0; i < m_vecCentres.size(); i += g_uiFarCentreStep)
            m_mapFarBuckets[fnBucketKey(fnFarBucket(m_vecCentres[i].m_fX), fnFarBucket(m_vecCentres[i].m_fY))].push_back(i);
    }

    // The far ground's height: as the near ground's away from the road, from the nearest of
    // every tenth centre, and the drop below it.
    float fnFarHeightAt(float _fX, float _fY) const
    {
        const int iBucketX = fnFarBucket(_fX);
        const int iBucketY = fnFarBucket(_fY);
        float fNearest = std::numeric_limits<float>::max();
        float fHeight = m_fMeanHeight;
        for (int iRing = 0; iRing <= g_iFarRings; ++iRing)
        {
            if (fNearest <= (static_cast<float>(iRing) - 1.0f) * g_fFarBucket)
                break;
            for (int iY = iBucketY - iRing; iY <= iBucketY + iRing; ++iY)
                for (int iX = iBucketX - iRing; iX <= iBucketX + iRing; ++iX)
                {
                    if (std::max(std::abs(iX - iBucketX), std::abs(iY - iBucketY)) != iRing)
                        continue;
                    const auto itBucket = m_mapFarBuckets.find(fnBucketKey(iX, iY));
                    if (itBucket == m_mapFarBuckets.end())
                        continue;
                    for (std::size_t uiCentre : itBucket->second)
                    {
                        const SCentre& roCentre = m_vecCentres[uiCentre];
                        const float fDistance = std::hypot(roCentre.m_fX - _fX, roCentre.m_fY - _fY);
                        if (fDistance < fNearest)
                        {
                            fNearest = fDistance;
                            fHeight = roCentre.m_fZ;
                        }
                    }
                }
        }
        return fnAwayHeight(fHeight, fNearest, _fX, _fY) - g_fFarDrop;
    }

    const std::vector<SCentre>& fnGetCentres() const { return m_vecCentres; }

    float fnHeightAt(float _fX, float _fY) const
    {
        const int iBucketX = fnBucket(_fX);
        const int iBucketY = fnBucket(_fY);
        // Under the road: the lowest centre within reach of a cell.
        float fLowest = std::numeric_limits<float>::max();
        const int iNear = static_cast<int>(std::ceil(g_fUnderRoad / g_fBucket));
        for (int iY = iBucketY - iNear; iY <= iBucketY + iNear; ++iY)
            for (int iX = iBucketX - iNear; iX <= iBucketX + iNear; ++iX)
                fnVisit(iX, iY, _fX, _fY, [&](const SCentre& _roCentre, float _fDistance) {
                    if (_fDistance <= g_fUnderRoad)
                        fLowest = std::min(fLowest, _roCentre.m_fZ);
                });
        if (fLowest != std::numeric_limits<float>::max())
            return fLowest - g_fBelowRoad;
        // Away from it: the nearest centre's height, rising and rolling with the distance.
        float fNearest = std::numeric_limits<float>::max();
        float fHeight = m_fMeanHeight;
        for (int iRing = 0; iRing <= g_iMaxRings; ++iRing)
        {
            if (fNearest <= (static_cast<float>(iRing) - 1.0f) * g_fBucket)
                break;
            for (int iY = iBucketY - iRing; iY <= iBucketY + iRing; ++iY)
                for (int iX = iBucketX - iRing; iX <= iBucketX + iRing; ++iX)
                {
                    if (std::max(std::abs(iX - iBucketX), std::abs(iY - iBucketY)) != iRing)
                        continue;
                    fnVisit(iX, iY, _fX, _fY, [&](const SCentre& _roCentre, float _fDistance) {
                        if (_fDistance < fNearest)
                        {
                            fNearest = _fDistance;
                            fHeight = _roCentre.m_fZ;
                        }
                    });
                }
        }
        return fnAwayHeight(fHeight, fNearest, _fX, _fY);
    }

private:
    static int fnBucket(float _fValue) { return static_cast<int>(std::floor(_fValue / g_fBucket)); }
    static int fnFarBucket(float _fValue) { return static_cast<int>(std::floor(_fValue / g_fFarBucket)); }

    // The ground at (x, y) away from the road: the nearest centre's height, rising and rolling
    // with the distance to it (none found: as far as the rise goes).
    static float fnAwayHeight(float _fHeight, float _fNearest, float _fX, float _fY)
    {
        const float fAway = _fNearest == std::numeric_limits<float>::max() ? g_fRiseDistance * 4.0f : std::max(0.0f, _fNearest - g_fUnderRoad);
        const float fRise = g_fRise * (1.0f - std::exp(-fAway / g_fRiseDistance));
        const float fRoll = g_fRoll * std::sin(_fX / 211.0f) * std::cos(_fY / 263.0f) * std::min(1.0f, fAway / 150.0f);
        return _fHeight - g_fBelowRoad + fRise + fRoll;
    }

    void fnAdd(const CSplineSample& _roPair)
    {
        const Scene_CPoint3 oCentre = (_roPair.m_oLeft + _roPair.m_oRight) * 0.5f;
        m_mapBuckets[fnBucketKey(fnBucket(oCentre.x), fnBucket(oCentre.y))].push_back(m_vecCentres.size());
        m_vecCentres.push_back({oCentre.x, oCentre.y, std::min(_roPair.m_oLeft.z, _roPair.m_oRight.z)});
    }

    // Each centre of a bucket with its distance to (x, y).
    template <typename TVisit>
    void fnVisit(int _iX, int _iY, float _fX, float _fY, TVisit&& _fnVisit) const
    {
        const auto itBucket = m_mapBuckets.find(fnBucketKey(_iX, _iY));
        if (itBucket == m_mapBuckets.end())
            return;
        for (std::size_t uiCentre : itBucket->second)
            _fnVisit(m_vecCentres[uiCentre], std::hypot(m_vecCentres[uiCentre].m_fX - _fX, m_vecCentres[uiCentre].m_fY - _fY));
    }

    std::vector<SCentre> m_vecCentres;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> m_mapBuckets;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> m_mapFarBuckets;
    float m_fMeanHeight = 0.0f;
};

// A shape of the plain landscape: its vertices white (the bake lights them), its texture its own.
Scene_TPointer<Scene_CTriShape> fnNewShape(const char* _szName, std::vector<Scene_CPoint3> _vecPositions, std::vector<Scene_CPoint3> _vecNormals,
                                           std::vector<Scene_CTexCoord> _vecUVs, std::vector<std::array<std::uint16_t, 3>> _vecTriangles,
                                           const char* _szTexture)
{
    std::vector<Scene_CColor> vecColours(_vecPositions.size());
    Scene_TPointer<Scene_CTriShapeData> spData(new Scene_CTriShapeData());
    spData->SetVertices(std::move(_vecPositions), std::move(_vecNormals), std::move(vecColours), {std::move(_vecUVs)});
    spData->SetTriangles(std::move(_vecTriangles));
    spData->m_eConsistency = Scene_CGeometryData::eStatic;
    Scene_TPointer<Scene_CTriShape> spShape(new Scene_CTriShape(spData.get()));
    spShape->SetName(_szName);
    spShape->AttachProperty(new Scene_CMaterialProperty());
    Scene_TPointer<Scene_CTexturingProperty> spTexturing(new Scene_CTexturingProperty());
    Scene_CTextureMap oMap;
    oMap.m_spTexture = StageBuilder_LoadTexture(_szTexture).get();
    oMap.m_eClamp = Scene_CTextureMap::eWrapST;
    oMap.m_eFilter = Scene_CTextureMap::eTrilinear;
    spTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    spShape->AttachProperty(spTexturing.get());
    return spShape;
}

// One tile of ground from (x0, y0), of cells of a size, its heights from the function, with a
// skirt that deep round its edges (none at 0); the tile's vertices are numbered in 16 bits.
template <typename THeight>
void fnBuildTile(float _fX0, float _fY0, int _iCells, float _fCell, THeight&& _fnHeight, float _fSkirt, const char* _szName,
                 Scene_CNode* _poParent)
{
    const int iVerts = _iCells + 1;
    // The heights with a ring around the tile, for the normals at its edges.
    const int iPadded = iVerts + 2;
    std::vector<float> vecHeights(static_cast<std::size_t>(iPadded * iPadded));
    for (int j = 0; j < iPadded; ++j)
        for (int i = 0; i < iPadded; ++i)
            vecHeights[static_cast<std::size_t>(j * iPadded + i)] =
                _fnHeight(_fX0 + static_cast<float>(i - 1) * _fCell, _fY0 + static_cast<float>(j - 1) * _fCell);
    const auto fnAt = [&vecHeights, iPadded](int _i, int _j) { return vecHeights[static_cast<std::size_t>((_j + 1) * iPadded + _i + 1)]; };
    std::vector<Scene_CPoint3> vecPositions;
    std::vector<Scene_CPoint3> vecNormals;
    std::vector<Scene_CTexCoord> vecUVs;
    vecPositions.reserve(static_cast<std::size_t>(iVerts * iVerts));
    for (int j = 0; j < iVerts; ++j)
        for (int i = 0; i < iVerts; ++i)
        {
            const float fX = _fX0 + static_cast<float>(i) * _fCell;
            const float fY = _fY0 + static_cast<float>(j) * _fCell;
            vecPositions.emplace_back(fX, fY, fnAt(i, j));
            Scene_CPoint3 oNormal(fnAt(i - 1, j) - fnAt(i + 1, j), fnAt(i, j - 1) - fnAt(i, j + 1), 2.0f * _fCell);
            oNormal.Unitize();
            vecNormals.push_back(oNormal);
            vecUVs.push_back({fX / g_fGroundRepeat, fY / g_fGroundRepeat});
        }
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    vecTriangles.reserve(static_cast<std::size_t>(2 * _iCells * _iCells));
    for (int j = 0; j < _iCells; ++j)
        for (int i = 0; i < _iCells; ++i)
        {
            const auto a = static_cast<std::uint16_t>(j * iVerts + i);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + iVerts);
            const auto d = static_cast<std::uint16_t>(c + 1);
            // Counter-clockwise seen from above.
            vecTriangles.push_back({a, b, d});
            vecTriangles.push_back({a, d, c});
        }
    if (_fSkirt > 0.0f)
    {
        // Each edge's vertices in order, and the same dropped; both faces of the strip.
        const int aiEdges[4][2] = {{0, 1}, {iVerts - 1, iVerts}, {iVerts * (iVerts - 1), 1}, {0, iVerts}};
        for (const auto& roEdge : aiEdges)
        {
            const auto uiFirst = static_cast<std::uint16_t>(vecPositions.size());
            for (int k = 0; k < iVerts; ++k)
            {
                const Scene_CPoint3 oTop = vecPositions[static_cast<std::size_t>(roEdge[0] + k * roEdge[1])];
                const Scene_CPoint3 oNormal = vecNormals[static_cast<std::size_t>(roEdge[0] + k * roEdge[1])];
                vecPositions.push_back(oTop);
                vecPositions.emplace_back(oTop.x, oTop.y, oTop.z - _fSkirt);
                vecNormals.push_back(oNormal);
                vecNormals.push_back(oNormal);
                vecUVs.push_back({oTop.x / g_fGroundRepeat, oTop.y / g_fGroundRepeat});
                vecUVs.push_back({oTop.x / g_fGroundRepeat, (oTop.y + _fSkirt) / g_fGroundRepeat});
            }
            for (int k = 0; k + 1 < iVerts; ++k)
            {
                const auto t0 = static_cast<std::uint16_t>(uiFirst + 2 * k);
                const auto b0 = static_cast<std::uint16_t>(t0 + 1);
                const auto t1 = static_cast<std::uint16_t>(t0 + 2);
                const auto b1 = static_cast<std::uint16_t>(t0 + 3);
                vecTriangles.push_back({t0, b0, b1});
                vecTriangles.push_back({t0, b1, t1});
                vecTriangles.push_back({t0, b1, b0});
                vecTriangles.push_back({t0, t1, b1});
            }
        }
    }
    _poParent->AttachChild(
        fnNewShape(_szName, std::move(vecPositions), std::move(vecNormals), std::move(vecUVs), std::move(vecTriangles), g_szGroundTexture).get());
}

// The tiles within a reach of the centres (every step-th of them).
std::set<std::pair<int, int>> fnTilesWithin(const CPlainGround& _roGround, float _fReach, std::size_t _uiStep)
{
    std::set<std::pair<int, int>> setTiles;
    const int iReach = static_cast<int>(std::ceil(_fReach / g_fTile));
    const std::vector<SCentre>& rvecCentres = _roGround.fnGetCentres();
    const auto fnAround = [&](const SCentre& _roCentre) {
        const int iTileX = static_cast<int>(std::floor(_roCentre.m_fX / g_fTile));
        const int iTileY = static_cast<int>(std::floor(_roCentre.m_fY / g_fTile));
        for (int iY = iTileY - iReach; iY <= iTileY + iReach; ++iY)
            for (int iX = iTileX - iReach; iX <= iTileX + iReach; ++iX)
                setTiles.emplace(iX, iY);
    };
    for (std::size_t c = 0; c < rvecCentres.size(); c += _uiStep)
        fnAround(rvecCentres[c]);
    if (!rvecCentres.empty())
        fnAround(rvecCentres.back());
    return setTiles;
}

// The ground's tiles wherever the path passes within reach, and the far ground's around them
// out to the far reach.
void fnBuildGround(const CPlainGround& _roGround, float _fFarReach, Scene_CNode* _poParent)
{
    const std::set<std::pair<int, int>> setTiles = fnTilesWithin(_roGround, g_fReach, 1);
    // The loading screen gets a frame between runs of tiles.
    constexpr std::size_t uiTilesPerSlice = 64;
    std::size_t uiTile = 0;
    for (const auto& [iTileX, iTileY] : setTiles)
    {
        if (++uiTile % uiTilesPerSlice == 0)
            StageBuild_fnOfferFrame("plain landscape ground");
        fnBuildTile(static_cast<float>(iTileX) * g_fTile, static_cast<float>(iTileY) * g_fTile, g_iCellsPerTile, g_fCell,
                    [&_roGround](float _fX, float _fY) { return _roGround.fnHeightAt(_fX, _fY); }, g_fSkirt, "plain_ground_tile", _poParent);
    }
    // The far tiles: every near tile's neighbours out to the far reach, the centre line thinned
    // as the far heights are (its far end kept).
    const float fFarCell = g_fTile / static_cast<float>(g_iFarCellsPerTile);
    for (const auto& roTile : fnTilesWithin(_roGround, _fFarReach, g_uiFarCentreStep))
    {
        if (setTiles.count(roTile) != 0)
            continue;
        if (++uiTile % uiTilesPerSlice == 0)
            StageBuild_fnOfferFrame("plain landscape ground");
        fnBuildTile(static_cast<float>(roTile.first) * g_fTile, static_cast<float>(roTile.second) * g_fTile, g_iFarCellsPerTile, fFarCell,
                    [&_roGround](float _fX, float _fY) { return _roGround.fnFarHeightAt(_fX, _fY); }, g_fSkirt, "plain_far_ground_tile", _poParent);
    }
}

// How far the far ground reaches: the fog's far end of the stage's light preset, within bounds.
float fnFarReach(const CStageData& _roStage)
{
    const LightSettings* poPreset = _roStage.fnGetLightPreset();
    if (poPreset == nullptr || !std::isfinite(poPreset->m_fFogFar))
        return g_fFarReachWithoutPreset;
    return std::clamp(poPreset->m_fFogFar, g_fLeastFarReach, g_fMostFarReach);
}

// The road along the path, and its banks of grass down to the ground, in shapes of a bounded
// number of pairs that overlap by one.
void fnBuildRoad(const std::vector<CSplineSample>& _rvecPath, const CPlainGround& _roGround, Scene_CNode* _poParent)
{
    const std::size_t uiPairs = _rvecPath.size();
    // The pairs with their left on the left of the way forward, and the distance along.
    std::vector<CSplineSample> vecPairs(_rvecPath);
    std::vector<float> vecAlong(uiPairs, 0.0f);
    for (std::size_t i = 0; i < uiPairs; ++i)
    {
        const std::size_t uiFrom = i > 0 ? i - 1 : 0;
        const std::size_t uiTo = std::min(i + 1, uiPairs - 1);
        const Scene_CPoint3 oForward = (_rvecPath[uiTo].m_oLeft + _rvecPath[uiTo].m_oRight) - (_rvecPath[uiFrom].m_oLeft + _rvecPath[uiFrom].m_oRight);
        const Scene_CPoint3 oAcross = _rvecPath[i].m_oLeft - _rvecPath[i].m_oRight;
        if (oForward.x * oAcross.y - oForward.y * oAcross.x < 0.0f)
            std::swap(vecPairs[i].m_oLeft, vecPairs[i].m_oRight);
        if (i > 0)
            vecAlong[i] = vecAlong[i - 1] + ((vecPairs[i].m_oLeft + vecPairs[i].m_oRight) - (vecPairs[i - 1].m_oLeft + vecPairs[i - 1].m_oRight)).Length() * 0.5f;
    }
    for (std::size_t uiFirst = 0; uiFirst + 1 < uiPairs; uiFirst += g_uiPairsPerShape - 1)
    {
        const std::size_t uiEnd = std::min(uiPairs, uiFirst + g_uiPairsPerShape);
        std::vector<Scene_CPoint3> vecRoad;
        std::vector<Scene_CPoint3> vecRoadNormals;
        std::vector<Scene_CTexCoord> vecRoadUVs;
        std::vector<Scene_CPoint3> vecBanks;
        std::vector<Scene_CPoint3> vecBankNormals;
        std::vector<Scene_CTexCoord> vecBankUVs;
        for (std::size_t i = uiFirst; i < uiEnd; ++i)
        {
            const Scene_CPoint3& roLeft = vecPairs[i].m_oLeft;
            const Scene_CPoint3& roRight = vecPairs[i].m_oRight;
            Scene_CPoint3 oOut(roLeft.x - roRight.x, roLeft.y - roRight.y, 0.0f);
            if (oOut.Unitize() <= 0.0f)
                oOut = Scene_CPoint3(1.0f, 0.0f, 0.0f);
            vecRoad.push_back(roLeft);
            vecRoad.push_back(roRight);
            vecRoadNormals.emplace_back(0.0f, 0.0f, 1.0f);
            vecRoadNormals.emplace_back(0.0f, 0.0f, 1.0f);
            const float fV = vecAlong[i] / g_fRoadRepeat;
            vecRoadUVs.push_back({0.0f, fV});
            vecRoadUVs.push_back({1.0f, fV});
            // Each bank: the road's edge, then its foot, out and down to below the ground.
            for (const auto& [roEdge, fSide] : {std::pair<const Scene_CPoint3&, float>{roLeft, 1.0f}, {roRight, -1.0f}})
            {
                Scene_CPoint3 oFoot = roEdge + oOut * (fSide * g_fBankWidth);
                const float fDrop = std::clamp(roEdge.z - _roGround.fnHeightAt(oFoot.x, oFoot.y) + 0.5f, g_fLeastBankDrop, g_fMostBankDrop);
                oFoot.z = roEdge.z - fDrop;
                Scene_CPoint3 oNormal = oOut * (fSide * fDrop) + Scene_CPoint3(0.0f, 0.0f, g_fBankWidth);
                oNormal.Unitize();
                vecBanks.push_back(roEdge);
                vecBanks.push_back(oFoot);
                vecBankNormals.push_back(oNormal);
                vecBankNormals.push_back(oNormal);
                vecBankUVs.push_back({roEdge.x / g_fGroundRepeat, roEdge.y / g_fGroundRepeat});
                vecBankUVs.push_back({oFoot.x / g_fGroundRepeat, oFoot.y / g_fGroundRepeat});
            }
        }
        std::vector<std::array<std::uint16_t, 3>> vecRoadTriangles;
        std::vector<std::array<std::uint16_t, 3>> vecBankTriangles;
        for (std::size_t k = 0; k + 1 < uiEnd - uiFirst; ++k)
        {
            // Road: left k, right k, left k + 1, right k + 1; counter-clockwise from above.
            const auto l0 = static_cast<std::uint16_t>(2 * k);
            const auto r0 = static_cast<std::uint16_t>(l0 + 1);
            const auto l1 = static_cast<std::uint16_t>(l0 + 2);
            const auto r1 = static_cast<std::uint16_t>(l0 + 3);
            vecRoadTriangles.push_back({r0, r1, l1});
            vecRoadTriangles.push_back({r0, l1, l0});
            // Banks: left edge, left foot, right edge, right foot; each facing out and up.
            const auto e0 = static_cast<std::uint16_t>(4 * k);
            const auto f0 = static_cast<std::uint16_t>(e0 + 1);
            const auto g0 = static_cast<std::uint16_t>(e0 + 2);
            const auto h0 = static_cast<std::uint16_t>(e0 + 3);
            const auto e1 = static_cast<std::uint16_t>(e0 + 4);
            const auto f1 = static_cast<std::uint16_t>(e0 + 5);
            const auto g1 = static_cast<std::uint16_t>(e0 + 6);
            const auto h1 = static_cast<std::uint16_t>(e0 + 7);
            vecBankTriangles.push_back({f0, e0, e1});
            vecBankTriangles.push_back({f0, e1, f1});
            vecBankTriangles.push_back({h0, g1, g0});
            vecBankTriangles.push_back({h0, h1, g1});
        }
        _poParent->AttachChild(fnNewShape("plain_road_surface", std::move(vecRoad), std::move(vecRoadNormals), std::move(vecRoadUVs),
                                          std::move(vecRoadTriangles), g_szRoadTexture)
                                   .get());
        _poParent->AttachChild(fnNewShape("plain_road_banks", std::move(vecBanks), std::move(vecBankNormals), std::move(vecBankUVs),
                                          std::move(vecBankTriangles), g_szGroundTexture)
                                   .get());
    }
}

// The sun of the bake: the preset's dome, or a sun of the plain landscape's own.
StageBuilder_SSun fnPlainSun(const CStageData& _roStage)
{
    StageBuilder_SSun oSun;
    if (StageLighting_fnGetPrelightSun(_roStage, &oSun))
        return oSun;
    oSun.m_oDirection = Scene_CPoint3(-0.4f, -0.3f, -0.87f);
    oSun.m_oDirection.Unitize();
    oSun.m_oAmbient = Scene_CPoint3(0.55f, 0.55f, 0.58f);
    oSun.m_oDiffuse = Scene_CPoint3(0.5f, 0.48f, 0.45f);
    return oSun;
}

} // namespace

float World_fnPlainGroundHeight(const CStageData& _roStage, float _fX, float _fY)
{
    return CPlainGround(_roStage.fnGetSpline()).fnHeightAt(_fX, _fY);
}

bool World_fnBuildPlainScene(CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poRoot, Scene_CCamera* _poCamera)
{
    if (!VZ_CHECK(_poRoot != nullptr, "a plain landscape without root"))
        return false;
    const std::vector<CSplineSample>& rvecPath = _roStage.fnGetSpline();
    if (!VZ_CHECK(rvecPath.size() >= 2, "a plain landscape for a stage without a path"))
        return false;
    _roBuilt = World_SBuiltStage();
    Log_fnText("building the plain landscape..");
    StageLighting_fnLightScene(_roStage, _roBuilt, _poRoot);
    const Scene_TPointer<Scene_CNode> spSky = RoadNetworkScene::fnNewNode("sky", _poRoot);
    _roBuilt.m_spSkyNode = spSky.get();
    if (_poCamera != nullptr)
        World_fnLoadSky(_roStage, _roBuilt, _poRoot, _poCamera);

    const CPlainGround oGround(rvecPath);
    const Scene_TPointer<Scene_CNode> spStage = RoadNetworkScene::fnNewNode("stage", _poRoot);
    const Scene_TPointer<Scene_CNode> spGround = RoadNetworkScene::fnNewNode(World_szPlainGround, spStage.get());
    fnBuildGround(oGround, fnFarReach(_roStage), spGround.get());
    const Scene_TPointer<Scene_CNode> spRoad = RoadNetworkScene::fnNewNode(World_szPlainRoad, spStage.get());
    StageBuild_fnOfferFrame("plain landscape road");
    fnBuildRoad(rvecPath, oGround, spRoad.get());
    StageBuild_fnOfferFrame("plain landscape light");
    // Lit as the stage's weather lights it, whatever the renderer draws of dome lights.
    const StageBuilder_SSun oSun = fnPlainSun(_roStage);
    StageBuilder_PrelightNode(spGround.get(), oSun);
    StageBuilder_PrelightNode(spRoad.get(), oSun);
    // The podium at the finish, as the stage names it.
    World_fnBuildPodium(_roStage, _roBuilt, spStage.get());
    StageLighting_fnApplyFog(_roStage, _poRoot);

    _poRoot->UpdateProperties();
    _poRoot->UpdateEffects();
    _poRoot->Update(0.0f);
    Log_fnText("building the plain landscape ok");
    return true;
}
