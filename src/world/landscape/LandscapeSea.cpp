// The landscape's last ground steps: the sea flooded from its sources with its water surface,
// the ground where roads cut the grid, kept in the disk cache, and the cell normals.
#include "world/landscape/Landscape.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "platform/FileSystem.h"
#include "render/HardDriveCache.h"
#include "scene/AlphaProperty.h"
#include "scene/MaterialProperty.h"
#include "scene/TextureEffect.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "scene/VertexColorProperty.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "world/landscape/TriangleWrapper.h"
#include "world/scenery/BlocManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <fstream>
#include <numbers>

namespace {

bool fnCanRead(const std::string& _strPath)
{
    return std::ifstream(Plat_fnResolvePath(_strPath), std::ios::binary).is_open();
}

// The sky file of the stage's current weather, or none.
std::string fnSkyFile(const CStageData* _poStage)
{
    // Without a stage or a light preset the name is empty, which the length test in
    // BuildSeaGeometry then takes as no sky.
    if (_poStage == nullptr || _poStage->fnGetLightPreset() == nullptr)
        return {};
    return _poStage->fnGetLightPreset()->GetSkyFile();
}

} // namespace

// The load and the save in BuildSeaAndJunction both take their name from here, so a new build key
// or stage name leaves an older file unfound instead of reusing it.
std::string CLandscape::GetJunctionCacheName()
{
    return StageBuilder_BuildCacheKey() + StageBuilder_GetStageCacheName() + ".boolean.nif";
}

// The order matters. The seas are all flooded before the first gets its geometry, because
// BuildSeaGeometry raises the sea floor: a sea at level 100 lifts ground at 30 up to 90, and a
// later flood at level 50 would then find it dry. The normals come last, since they must follow
// the raised heights.
void CLandscape::BuildSeaAndJunction()
{
    PlaceFields();

    Landscape_fnReportProgress(5, "Landscape::Sea_creation");
    std::vector<LandscapeCellSet> vecSeas(m_vecSeaSources.size());
    for (std::size_t uiSource = 0; uiSource < m_vecSeaSources.size(); ++uiSource)
    {
        CollectQuads(m_vecSeaSources[uiSource], vecSeas[uiSource], UINT_MAX);
        // The shore is widened on a copy, so that the sand and the sea level reach one ring beyond
        // the water while vecSeas keeps the flooded cells alone for the surface.
        LandscapeCellSet oShore = vecSeas[uiSource];
        DilateCells(oShore);
        MarkSeaVertices(oShore, CLIMAT_SAND, m_vecSeaSources[uiSource].z);
    }

    Landscape_fnReportProgress(6, "Landscape::Sea_geom");
    for (std::size_t uiSource = 0; uiSource < m_vecSeaSources.size(); ++uiSource)
    {
        Scene_TPointer<Scene_CNode> spSea = BuildSeaGeometry(vecSeas[uiSource], m_vecSeaSources[uiSource].z);
        if (spSea != nullptr && m_pScene != nullptr)
            m_pScene->AttachChild(spSea.get());
    }

    Landscape_fnReportProgress(7, "Landscape::Boolean_junction");
    const std::string strCacheName = GetJunctionCacheName();
    GFHardDriveCache* poCache = CBlocManager::GetHDCache();
    Scene_CNode* poGround = nullptr;
    if (m_pScene != nullptr)
        if (Scene_CObject* poObject = m_pScene->GetObjectByName("whole_ground"))
            poGround = poObject->AsNode();
    bool bLoaded = false;
    // Only flag values 0 and 1 let the cached junction be read. With bit 1 set, as in 2 or 3, the
    // junction is rebuilt instead.
    if (m_uiCacheFlags < 2 && poCache != nullptr)
    {
        Scene_TPointer<Scene_CObject> spObject;
        const std::string strStageFile = StageBuilder_GetStageCacheSource();
        if (poCache->LoadObject(strCacheName, spObject, nullptr, nullptr, strStageFile.empty() ? nullptr : strStageFile.c_str()) &&
            spObject != nullptr && spObject->AsNode() != nullptr)
        {
            Log_fnWriteLine("* using landscape nif cache");
            m_spJunctionNode = spObject->AsNode();
            m_spJunctionNode->Update();
            if (poGround != nullptr)
                poGround->AttachChild(m_spJunctionNode.get());
            bLoaded = true;
        }
    }
    if (!bLoaded && m_spTriangulator != nullptr)
    {
        // The border has to be in the triangulator before GetResult is asked for the junction.
        BuildJunctionBorder();
        if (StageBuilder_GetDebugOption(StageBuilder_eDebug_DebugBoolean) != 0)
            m_spTriangulator->SaveDebugLines(false);
        RegFire1(BuildSlice(), "Landscape::junction geometry");
        m_spJunctionNode = m_spTriangulator->GetResult();
        if (m_spJunctionNode != nullptr)
        {
            RegFire1(BuildSlice(), "Landscape::junction update");
            m_spJunctionNode->Update();
            RegFire1(BuildSlice(), "Landscape::junction cache");
            if (poCache != nullptr)
                poCache->SaveObject(strCacheName, m_spJunctionNode.get());
            // Clears bit 1 alone, whether or not there was a disk cache to save to. Bit 0 belongs
            // to the ground's textures, and CreateTextureFromPixels clears it.
            m_uiCacheFlags &= ~2u;
        }
    }

    Landscape_fnReportProgress(8, "Landscape::Normals");
    ComputeCellNormals();
}

// A breadth-first flood from the cell under the point, through ground lower than the point's z.
// The result also serves as the record of visited cells, so cells already in it on entry are not
// flooded through. A start outside the grid or on dry ground adds nothing.
void CLandscape::CollectQuads(const Scene_CPoint3& _roPoint, LandscapeCellSet& _roResult, unsigned _uiMaxQuads) const
{
    if (m_spHeights == nullptr || _uiMaxQuads == 0)
        return;
    const Math_CPoint2D oStart = GetGridCell(_roPoint.x, _roPoint.y);
    std::deque<std::pair<int, int>> dequeCells;
    dequeCells.emplace_back(static_cast<int>(oStart.x), static_cast<int>(oStart.y));
    const float fLevel = _roPoint.z;
    while (!dequeCells.empty())
    {
        const auto [iX, iY] = dequeCells.front();
        dequeCells.pop_front();
        if (iX < 0 || iY < 0 || iX + 1 >= m_iNumCellsX || iY + 1 >= m_iNumCellsY || _roResult.count({iX, iY}) != 0)
            continue;
        // The comparison is strict, so a corner exactly at the water level counts as dry. One wet
        // corner of the four is enough to take the cell.
        const bool a = GetHeight(iX, iY) < fLevel;
        const bool b = GetHeight(iX + 1, iY) < fLevel;
        const bool c = GetHeight(iX, iY + 1) < fLevel;
        const bool e = GetHeight(iX + 1, iY + 1) < fLevel;
        if (!(a || b || c || e))
            continue;
        _roResult.emplace(iX, iY);
        if (_roResult.size() >= _uiMaxQuads)
            break;
        // The flood crosses a side only where both its ends are wet, and a corner where that
        // corner is wet. If e alone is wet, the single cell queued is the diagonal one at (iX + 1,
        // iY + 1).
        if (e && b)
            dequeCells.emplace_back(iX + 1, iY);
        if (c && a)
            dequeCells.emplace_back(iX - 1, iY);
        if (e && c)
            dequeCells.emplace_back(iX, iY + 1);
        if (b && a)
            dequeCells.emplace_back(iX, iY - 1);
        if (e)
            dequeCells.emplace_back(iX + 1, iY + 1);
        if (b)
            dequeCells.emplace_back(iX + 1, iY - 1);
        if (c)
            dequeCells.emplace_back(iX - 1, iY + 1);
        if (a)
            dequeCells.emplace_back(iX - 1, iY - 1);
    }
    VZ_ASSERT(_roResult.size() <= _uiMaxQuads, "result_.size() <= maxQuads_");
}

// Adds one ring of side neighbours: a lone cell (5, 5) becomes five cells. Neighbours refused by
// m_fn_bIsVertex are left out.
void CLandscape::DilateCells(LandscapeCellSet& _roCells) const
{
    // The loop runs over a copy, because cells added to the set being walked could be visited in
    // turn and spread further than one ring.
    const LandscapeCellSet oCells = _roCells;
    static constexpr int s_aiSteps[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    for (const auto& [iX, iY] : oCells)
        for (const auto& aiStep : s_aiSteps)
            if (m_fn_bIsVertex(iX + aiStep[0], iY + aiStep[1]))
                _roCells.emplace(iX + aiStep[0], iY + aiStep[1]);
}

void CLandscape::MarkSeaVertices(const LandscapeCellSet& _roCells, int _iOverride, float _fLevel)
{
    for (const auto& [iX, iY] : _roCells)
    {
        SetClimateOverride(iX, iY, _iOverride);
        SetSeaLevel(iX, iY, _fLevel);
    }
}

// Each cell gets its own four vertices, flat at the water level, with the depth kept in the vertex
// alpha. An empty set gives null. The call also changes the landscape's heights at its end, once
// the depths have been read.
Scene_TPointer<Scene_CNode> CLandscape::BuildSeaGeometry(const LandscapeCellSet& _roCells, float _fLevel)
{
    if (_roCells.empty())
        return nullptr;
    Scene_TPointer<Scene_CNode> spSea(new Scene_CNode());
    spSea->SetName("Sea");

    std::vector<std::pair<int, int>> vecCells(_roCells.begin(), _roCells.end());
    // The triangle indices are 16 bits wide and a cell uses four vertices, so s_uiSeaCellsPerShape
    // must not exceed 16384: the last index is then 65535.
    for (std::size_t uiFirst = 0; uiFirst < vecCells.size(); uiFirst += s_uiSeaCellsPerShape)
    {
        const std::size_t uiEnd = std::min(vecCells.size(), uiFirst + s_uiSeaCellsPerShape);
        std::vector<Scene_CPoint3> vecPositions;
        std::vector<Scene_CColor> vecColours;
        std::vector<Scene_CTexCoord> vecUVs;
        std::vector<std::array<std::uint16_t, 3>> vecTriangles;
        vecPositions.reserve((uiEnd - uiFirst) * 4);
        for (std::size_t uiCell = uiFirst; uiCell < uiEnd; ++uiCell)
        {
            const auto [iX, iY] = vecCells[uiCell];
            const auto uiBase = static_cast<std::uint16_t>(vecPositions.size());
            const int aiCorners[4][2] = {{iX, iY}, {iX, iY + 1}, {iX + 1, iY}, {iX + 1, iY + 1}};
            for (const auto& aiCorner : aiCorners)
            {
                Scene_CPoint3 oPosition = GetVertexPosition(aiCorner[0], aiCorner[1]);
                // Full opacity is reached 100 units down, and ground above the water is clamped to
                // 0. The square root taken below makes shallow water gain opacity sooner: a depth
                // of 25 gives 0.25 here and an alpha of 0.5.
                const float fDepth = std::clamp((_fLevel - oPosition.z) / 100.0f, 0.0f, 1.0f);
                oPosition.z = _fLevel;
                vecPositions.push_back(oPosition);
                vecColours.push_back({0.0f, 0.0f, 0.0f, std::sqrt(fDepth)});
                // The coordinates come from the position, not from the cell, so the pattern runs
                // on between cells and shapes and repeats every 400 units.
                vecUVs.push_back({oPosition.x / 400.0f, oPosition.y / 400.0f});
            }
            // A, B, C, D = (i, j), (i, j + 1), (i + 1, j), (i + 1, j + 1): (A, C, B), (B, C, D).
            vecTriangles.push_back({uiBase, static_cast<std::uint16_t>(uiBase + 2), static_cast<std::uint16_t>(uiBase + 1)});
            vecTriangles.push_back({static_cast<std::uint16_t>(uiBase + 1), static_cast<std::uint16_t>(uiBase + 2),
                                    static_cast<std::uint16_t>(uiBase + 3)});
        }
        Scene_TPointer<Scene_CTriShapeData> spData(new Scene_CTriShapeData());
        spData->SetVertices(std::move(vecPositions), {}, std::move(vecColours), {std::move(vecUVs)});
        spData->SetTriangles(std::move(vecTriangles));
        spData->m_eConsistency = Scene_CGeometryData::eStatic;
        Scene_TPointer<Scene_CTriShape> spShape(new Scene_CTriShape(spData.get()));
        spShape->SetName("Sea geom");
        spSea->AttachChild(spShape.get());
    }

    Scene_TPointer<Scene_CVertexColorProperty> spColours(new Scene_CVertexColorProperty());
    // The vertex colours are black, so it is their alpha that carries information, and the
    // blending set below is what turns it into see-through shallows.
    spColours->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
    spColours->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
    spSea->AttachProperty(spColours.get());
    Scene_TPointer<Scene_CAlphaProperty> spAlpha(new Scene_CAlphaProperty());
    spAlpha->m_bBlending = true;
    spSea->AttachProperty(spAlpha.get());
    spSea->AttachProperty(new Scene_CMaterialProperty());
    static const char* const s_szBump = "StageEditor/SeaBump2.tga";
    if (fnCanRead(StageBuilder_GetDataPath() + s_szBump))
    {
        Scene_TPointer<Scene_CTexturingProperty> spTexturing(new Scene_CTexturingProperty());
        Scene_CTextureMap oBump;
        oBump.m_spTexture = StageBuilder_LoadTexture(s_szBump).get();
        oBump.m_uiUVSet = 0;
        oBump.m_eClamp = Scene_CTextureMap::eWrapST;
        oBump.m_eFilter = Scene_CTextureMap::eTrilinear;
        spTexturing->SetMap(Scene_CTexturingProperty::eBump, oBump);
        spSea->AttachProperty(spTexturing.get());
    }

    const std::string strSky = fnSkyFile(fnGetStage());
    // The name must be longer than its four-character extension before that is cut off, or the
    // subtraction could wrap round. "Dawn.dds" gives "Blocs/Sky/Dawn_R.dds".
    if (strSky.size() > 4)
    {
        const std::string strEnvironment = "Blocs/Sky/" + strSky.substr(0, strSky.size() - 4) + "_R.dds";
        if (fnCanRead(StageBuilder_GetDataPath() + strEnvironment))
        {
            Scene_TPointer<Scene_CTextureEffect> spEffect(new Scene_CTextureEffect());
            spEffect->SetRotate(Scene_CMatrix3::s_fn_oRotation(-std::numbers::pi_v<float> / 2.0f, {0.0f, 1.0f, 0.0f}));
            spEffect->m_spTexture = StageBuilder_LoadTexture(strEnvironment).get();
            spEffect->m_eType = Scene_CTextureEffect::eEnvironmentMap;
            spEffect->m_eCoordinates = Scene_CTextureEffect::eSphereMap;
            spEffect->AttachAffectedNode(spSea.get());
            spSea->AttachChild(spEffect.get());
            spEffect->Update();
        }
    }
    spSea->UpdateEffects();
    spSea->UpdateProperties();
    spSea->Update();

    // The sea floor: never deeper than 10 under the water.
    for (const auto& [iX, iY] : vecCells)
        for (int iCorner = 0; iCorner < 4; ++iCorner)
        {
            // This pass follows the vertices because their alpha needs the depth before the lift:
            // 40 units give an alpha of about 0.63, where a floor already lifted to 10 would give
            // about 0.32. At level 100 a height of 60 becomes 90, and 95 stays.
            const int iCornerX = iX + iCorner / 2;
            const int iCornerY = iY + iCorner % 2;
            if (_fLevel - GetHeight(iCornerX, iCornerY) > 10.0f)
                SetHeight(iCornerX, iCornerY, _fLevel - 10.0f);
        }
    return spSea;
}

void CLandscape::RenewTriangulator()
{
    m_spTriangulator = std::make_shared<TriangleWrapper>(this);
}

// Outlines the removed cells. One pass finds the runs along y and gives the sides lying along x;
// the second, on swapped pairs, gives the sides along y. A side between two removed cells gets no
// segment, because only the ends of a run are drawn.
void CLandscape::BuildJunctionBorder()
{
    if (m_spTriangulator == nullptr || m_spVertexInfos == nullptr)
        return;
    std::vector<std::pair<int, int>> vecRemoved;
    for (int iX = 0; iX < m_iNumVertsX; ++iX)
        for (int iY = 0; iY < m_iNumVertsY; ++iY)
            if (GetVertexInfo(iX, iY).m_ui8QuadRemoved != 0)
                vecRemoved.emplace_back(iX, iY);

    // The runs of removed cells along the second coordinate; _bSwapped: the list holds (j, i).
    auto fnRuns = [this](const std::vector<std::pair<int, int>>& _rvecCells, bool _bSwapped) {
        auto fnVertex = [this, _bSwapped](int _iA, int _iB) {
            return _bSwapped ? std::make_pair(_iB, _iA) : std::make_pair(_iA, _iB);
        };
        auto fnSegment = [this, &fnVertex](int _iA0, int _iB0, int _iA1, int _iB1) {
            const auto [iX0, iY0] = fnVertex(_iA0, _iB0);
            const auto [iX1, iY1] = fnVertex(_iA1, _iB1);
            m_spTriangulator->AddSegment(GetVertexPosition(iX0, iY0), GetVertexPosition(iX1, iY1), GetNormal(iX0, iY0),
                                         GetNormal(iX1, iY1));
        };
        std::size_t uiRun = 0;
        while (uiRun < _rvecCells.size())
        {
            std::size_t uiLast = uiRun;
            // A run goes on while the first coordinate stays the same and the second rises by one.
            // Cells (3, 4), (3, 5), (3, 6) and (3, 9) make two runs, 4 to 6 and 9 alone; the first
            // has its segments at 4 and 7.
            while (uiLast + 1 < _rvecCells.size() && _rvecCells[uiLast + 1].first == _rvecCells[uiRun].first &&
                   _rvecCells[uiLast + 1].second - _rvecCells[uiLast].second <= 1)
                ++uiLast;
            const int iA = _rvecCells[uiRun].first;
            const int iB0 = _rvecCells[uiRun].second;
            const int iB1 = _rvecCells[uiLast].second;
            fnSegment(iA, iB0, iA + 1, iB0);
            for (int iCorner = 0; iCorner < 4; ++iCorner)
            {
                const auto [iX, iY] = fnVertex(iA + iCorner % 2, iB0 + iCorner / 2);
                m_spTriangulator->AddVertex(GetVertexPosition(iX, iY), GetNormal(iX, iY));
            }
            fnSegment(iA, iB1 + 1, iA + 1, iB1 + 1);
            uiRun = uiLast + 1;
        }
    };
    fnRuns(vecRemoved, false);
    for (std::pair<int, int>& roCell : vecRemoved)
        std::swap(roCell.first, roCell.second);
    // fnRuns needs neighbours side by side in the list. Cells (3, 4), (3, 5), (4, 4) swap to (4,
    // 3), (5, 3), (4, 4), and unsorted the run 3 to 4 would break in two.
    std::sort(vecRemoved.begin(), vecRemoved.end());
    fnRuns(vecRemoved, true);
}
