// The landscape's scene: the forests, the baked ground textures and the clouds, the properties
// every piece of terrain shares, the grid cut into tiles of shapes with holes where the roads'
// junction lies, the camera above the stage, and the vegetation of the placed trees.
#include "world/landscape/Landscape.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "framework/grass/GrassScene.h"
#include "platform/FileSystem.h"
#include "render/GFContext.h"
#include "scene/AlphaProperty.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/SourceTexture.h"
#include "scene/StencilProperty.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "scene/VertexColorProperty.h"
#include "scene/ZBufferProperty.h"
#include "stage/ForestDesc.h"
#include "stage/StageBuilder.h"
#include "world/scenery/ForestController.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

// A file that opens; a folder opens as well on this system, and is no file to read.
bool fnCanRead(const std::string& _strPath)
{
    const std::string strResolved = Plat_fnResolvePath(_strPath);
    std::error_code oError;
    // The error code keeps a failed folder query from throwing. Such a query counts as no folder,
    // and the attempt to open the file then decides.
    return !std::filesystem::is_directory(strResolved, oError) && std::ifstream(strResolved, std::ios::binary).is_open();
}

// A texture read straight from its file (not shared through the stage builder's cache); null
// when the file cannot be read.
Scene_TPointer<Scene_CTexture> fnLoadTextureFile(const std::string& _strPath)
{
    if (!fnCanRead(_strPath))
        return nullptr;
    Scene_TPointer<Scene_CSourceTexture> spTexture(new Scene_CSourceTexture(_strPath));
    spTexture->SetFoundFile(Plat_fnResolvePath(_strPath));
    // The second pointer is built from the raw one while the first still holds the texture, which
    // relies on the reference count living in the object itself.
    return Scene_TPointer<Scene_CTexture>(spTexture.get());
}

// Bundles the settings of one texture slot. A null texture is accepted and gives a map with
// settings but no image, which the callers use for layers or files that are not there.
Scene_CTextureMap fnMakeMap(Scene_TPointer<Scene_CTexture> _spTexture, std::uint32_t _uiUVSet, Scene_CTextureMap::EClamp _eClamp,
                            Scene_CTextureMap::EFilter _eFilter)
{
    Scene_CTextureMap oMap;
    oMap.m_spTexture = std::move(_spTexture);
    oMap.m_uiUVSet = _uiUVSet;
    oMap.m_eClamp = _eClamp;
    oMap.m_eFilter = _eFilter;
    return oMap;
}

// The farthest a road may leave grass under a tree, squared, from the grass parameters
// (element "GrassTree"): 20 when unread, no limit for 0 or less.
float fnReadGrassRoadDistSqr()
{
    LandscapeGrassParams oParams;
    oParams.Load();
    const float fDistance = oParams.fGrassRoadDistMax;
    // Squared so that it can be compared with squared distances: 20 becomes 400. Zero and negative
    // values are caught first, since squaring -5 would turn "no limit" into a limit of 25.
    return fDistance <= 0.0f ? FLT_MAX : fDistance * fDistance;
}

} // namespace

// --- The forest controller's groups ---------------------------------------------------------

void LandscapeControllerGroups::CreateTreeGroup(const std::vector<Scene_CPoint3>& _rvecPositions, int _iModel)
{
    m_roController.CreateTreeGroup(_rvecPositions, _iModel);
}

void LandscapeControllerGroups::CreateLiveGroup(const std::vector<Scene_CPoint3>& _rvecPositions, int _iModel)
{
    m_roController.CreateLiveGroup(_rvecPositions, _iModel);
}

void LandscapeControllerGroups::Finalize()
{
    m_roController.Finalize();
}

// --- The scene ------------------------------------------------------------------------------

void CLandscape::BuildScene()
{
    // Reset first, because CreateForests2 sets it only after a complete forest build. With forests
    // switched off or a kit that fails to load it therefore stays null.
    s_pForestsNode = nullptr;
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Forests) != 0)
    {
        Landscape_fnReportProgress(9, "Landscape::Forests");
        CreateForests2();
    }
    Landscape_fnReportProgress(10, "Landscape::Texture");
    // The baked textures have to be ready before BuildTerrainProperties puts them into the shared
    // maps, and those properties before the junction and the tiles receive their material.
    CreateGroundTextures();
    Landscape_fnReportProgress(11, "Landscape::Clouds");
    BuildClouds();
    BuildTerrainProperties();
    RegFire1(BuildSlice(), "Landscape::Clouds");
    if (m_spJunctionNode != nullptr)
        MapJunctionGeometry(m_spJunctionNode.get());

    Landscape_fnReportProgress(12, "Landscape::Geometry");
    // Tested only here, so without a scene the textures, clouds, properties and junction mapping
    // are already done, while the tiles and the camera are left out.
    if (!VZ_CHECK(m_pScene != nullptr, "landscape scene built without a scene"))
        return;
    m_spTerrainNode = new Scene_CNode();
    m_spTerrainNode->SetName("Terrain");
    Scene_CNode* poGround = nullptr;
    // An object of that name that is not a node also leaves the pointer null and leads to the
    // fallback below.
    if (Scene_CObject* poObject = m_pScene->GetObjectByName("whole_ground"))
        poGround = poObject->AsNode();
    if (poGround == nullptr)
    {
        VZ_REPORT("poWholeGround", "landscape scene: the scene has no \"whole_ground\" node; the terrain hangs under the scene");
        poGround = m_pScene;
    }
    poGround->AttachChild(m_spTerrainNode.get());
    // Without heights or with a tile size of 0 the terrain node stays in the scene with no
    // children.
    if (m_spHeights != nullptr && m_usTileCells != 0)
        for (int iTileX = 0; iTileX < m_iNumTilesX; ++iTileX)
            for (int iTileY = 0; iTileY < m_iNumTilesY; ++iTileY)
            {
                // The tile is held by a temporary pointer that ends with this statement, so the
                // node must take its own reference during the call.
                m_spTerrainNode->AttachChild(BuildTerrainTile(iTileX, iTileY).get());
                RegFire1(BuildSlice(), "Landscape::Geometry");
            }

    m_pScene->AttachChild(BuildTopViewCamera().get());
    m_uiCacheFlags = 0;
}

// Fills the list of properties that all terrain shapes share: face culling, depth, opacity,
// textures and vertex colours. Entries are appended without emptying the list, so a second call
// would add a second set.
void CLandscape::BuildTerrainProperties()
{
    Scene_TPointer<Scene_CStencilProperty> spStencil(new Scene_CStencilProperty());
    // Matches the corner order of BuildTerrainTile, whose triangles run counterclockwise seen from
    // above.
    spStencil->m_eDrawMode = Scene_CStencilProperty::eDrawCounterClockwise;
    m_vecTerrainProperties.emplace_back(spStencil.get());

    Scene_TPointer<Scene_CZBufferProperty> spDepth(new Scene_CZBufferProperty());
    spDepth->m_bTest = true;
    spDepth->m_bWrite = true;
    spDepth->m_eFunction = Scene_CAlphaProperty::eLessEqual;
    m_vecTerrainProperties.emplace_back(spDepth.get());

    Scene_TPointer<Scene_CAlphaProperty> spAlpha(new Scene_CAlphaProperty());
    // The ground is opaque: no blending and no alpha test. The comparison and the reference are
    // set to values that would let every pixel through anyway.
    spAlpha->m_bTesting = false;
    spAlpha->m_bBlending = false;
    spAlpha->m_eTest = Scene_CAlphaProperty::eAlways;
    spAlpha->m_ucReference = 0;
    m_vecTerrainProperties.emplace_back(spAlpha.get());

    // With the debug option for saving set, the terrain gets no texturing property at all, and
    // none of the texture files below are read.
    if (StageBuilder_GetDebugOption(StageBuilder_eDebug_SaveAsNif) == 0)
    {
        Scene_TPointer<Scene_CTexturingProperty> spTexturing(new Scene_CTexturingProperty());
        spTexturing->SetMap(Scene_CTexturingProperty::eBase,
                            fnMakeMap(m_spTexture, 0, Scene_CTextureMap::eClampST, Scene_CTextureMap::eBilinear));
        // The colour-only bake is owned by the property from here on.
        if (GFContext::GetInstance().m_iPixelShaderProfile < 2)
            m_spTexture = nullptr;
        const std::string strData = StageBuilder_GetDataPath();
        // The detail texture repeats over the second UV set. When its file cannot be read the slot
        // is simply not set.
        if (Scene_TPointer<Scene_CTexture> spDetail = fnLoadTextureFile(strData + "StageEditor/detail1024.dds"); spDetail != nullptr)
            spTexturing->SetMap(Scene_CTexturingProperty::eDetail,
                                fnMakeMap(spDetail, 1, Scene_CTextureMap::eWrapST, Scene_CTextureMap::eTrilinear));
        const Scene_TPointer<Scene_CTexture> aspLayers[3] = {m_spTextureA1, m_spTextureA2, m_spTextureA3};
        // Each baked layer is paired with the UV set of the same number, so the order of this
        // array must match the order in which MapTerrainVertex fills its sets.
        for (int iLayer = 0; iLayer < 3; ++iLayer)
            spTexturing->SetShaderMap(iLayer, fnMakeMap(aspLayers[iLayer], static_cast<std::uint32_t>(iLayer), Scene_CTextureMap::eClampST,
                                                        Scene_CTextureMap::eBilinear));
        // Shader slots 0 to 2 hold the baked layers, the climates start at 3 and the specular maps
        // at 11. That leaves room for eight climates; a ninth would be overwritten by the first
        // specular map.
        for (int iClimate = 0; iClimate < CLIMAT_MAX; ++iClimate)
        {
            std::string strPath = GetClimateTexturePath(iClimate);
            // The last four characters are taken as the extension, so "grass.tga" becomes
            // "grass.dds". The length test keeps the unsigned subtraction from wrapping on a very
            // short path.
            if (strPath.size() > 4)
                strPath.replace(strPath.size() - 4, 4, ".dds");
            // The slot is set even when the file cannot be read, and then holds a map without a
            // texture.
            spTexturing->SetShaderMap(3 + iClimate, fnMakeMap(fnLoadTextureFile(strPath), 0, Scene_CTextureMap::eWrapST,
                                                              Scene_CTextureMap::eTrilinear));
        }
        // A slot without a name (the snow's by default) keeps its map empty.
        for (int iSpecular = 0; iSpecular < 3; ++iSpecular)
        {
            const std::string& rstrName = m_aszSpecularTextures[iSpecular];
            Scene_TPointer<Scene_CTexture> spSpecular =
                rstrName.empty() ? nullptr : fnLoadTextureFile(strData + "TQ_Stages\\textures\\" + rstrName);
            spTexturing->SetShaderMap(11 + iSpecular,
                                      fnMakeMap(std::move(spSpecular), 0, Scene_CTextureMap::eWrapST, Scene_CTextureMap::eTrilinear));
        }
        // The program mixes the climates on one unit: their textures side by side.
        if (m_spTextureA1 != nullptr)
            spTexturing->SetShaderMap(s_iClimateAtlasShaderMap, fnMakeMap(BuildClimateAtlas(), 0, Scene_CTextureMap::eClampST,
                                                                          Scene_CTextureMap::eBilinear));
        m_vecTerrainProperties.emplace_back(spTexturing.get());
    }

    // The colours written by MapTerrainVertex feed the emissive term, and the lighting mode is set
    // to that same term.
    Scene_TPointer<Scene_CVertexColorProperty> spColours(new Scene_CVertexColorProperty());
    spColours->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
    spColours->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
    m_vecTerrainProperties.emplace_back(spColours.get());
}

// Builds one tile as a square of vertices, computes position, normal, UV sets and colour for each,
// and then lays two triangles over every cell. The result is a single shape or, for a wide tile, a
// node of block shapes copied from the same arrays. Corner indices have 16 bits, so a tile can
// have at most 255 cells per side: 256 x 256 vertices is the limit.
Scene_TPointer<Scene_CObject> CLandscape::BuildTerrainTile(int _iTileX, int _iTileY) const
{
    const int iCells = m_usTileCells;
    const int iSide = iCells + 1;
    const float fOriginX = m_oBoundMin.x + static_cast<float>(_iTileX) * m_fTileSizeX;
    const float fOriginY = m_oBoundMin.y + static_cast<float>(_iTileY) * m_fTileSizeY;
    // The shapes store normals only with grass enabled. They are still worked out for every
    // vertex, because MapTerrainVertex needs them.
    const bool bNormals = GFContext::GetInstance().m_ucGrass != 0;
    const auto uiVertices = static_cast<std::size_t>(iSide * iSide);

    std::vector<Scene_CPoint3> vecPositions(uiVertices);
    std::vector<Scene_CPoint3> vecNormals(bNormals ? uiVertices : 0);
    std::vector<Scene_CColor> vecColours(uiVertices);
    std::vector<std::vector<Scene_CTexCoord>> vecUVSets(3, std::vector<Scene_CTexCoord>(uiVertices));
    for (int iA = 0; iA <= iCells; ++iA)
        for (int iB = 0; iB <= iCells; ++iB)
        {
            // With 32 cells per tile, vertex 5 of tile 2 is grid vertex 69. The last row of a tile
            // is the first row of its neighbour, so both read the same heights and the seam
            // closes.
            const int iGridX = iCells * _iTileX + iA;
            const int iGridY = iCells * _iTileY + iB;
            // A tile may reach past the grid. Such vertices still get an entry, flat and facing
            // up, so that the index arithmetic holds for the whole square.
            const bool bInGrid = m_fn_bIsVertex(iGridX, iGridY);
            const auto uiIndex = static_cast<std::size_t>(iA * iSide + iB);
            const Scene_CPoint3 oPosition(fOriginX + m_fTileSizeX * static_cast<float>(iA) / static_cast<float>(iCells),
                                          fOriginY + m_fTileSizeY * static_cast<float>(iB) / static_cast<float>(iCells),
                                          bInGrid ? GetHeight(iGridX, iGridY) : 0.0f);
            const Scene_CPoint3 oNormal = bInGrid ? GetNormal(iGridX, iGridY) : Scene_CPoint3(0.0f, 0.0f, 1.0f);
            vecPositions[uiIndex] = oPosition;
            if (bNormals)
                vecNormals[uiIndex] = oNormal;
            Scene_CTexCoord aoUV[3];
            MapTerrainVertex(oPosition, oNormal, aoUV, vecColours[uiIndex]);
            for (std::size_t uiSet = 0; uiSet < 3; ++uiSet)
                vecUVSets[uiSet][uiIndex] = aoUV[uiSet];
        }

    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    vecTriangles.reserve(static_cast<std::size_t>(2 * iCells * iCells));
    for (int iA = 0; iA < iCells; ++iA)
        for (int iB = 0; iB < iCells; ++iB)
        {
            const auto fnVertex = [iSide](int _iA, int _iB) { return static_cast<std::uint16_t>(_iA * iSide + _iB); };
            // Both triangles share the diagonal and run counterclockwise seen from above. With 33
            // vertices per side, cell (0, 0) gives 0, 33, 1 and 1, 33, 34.
            std::array<std::uint16_t, 3> aFirst = {fnVertex(iA, iB), fnVertex(iA + 1, iB), fnVertex(iA, iB + 1)};
            std::array<std::uint16_t, 3> aSecond = {fnVertex(iA, iB + 1), fnVertex(iA + 1, iB), fnVertex(iA + 1, iB + 1)};
            const int iGridX = iCells * _iTileX + iA;
            const int iGridY = iCells * _iTileY + iB;
            // The junction covers a removed quad: both triangles collapse to a line.
            if (!m_fn_bIsVertex(iGridX, iGridY) || (HasVertexInfo() && GetVertexInfo(iGridX, iGridY).m_ui8QuadRemoved != 0))
            {
                // The triangles are flattened, not dropped, so each cell keeps exactly two entries
                // and the block code below can find them by cell number. In the example they
                // become 0, 33, 33 and 1, 34, 34.
                aFirst[2] = aFirst[1];
                aSecond[1] = aSecond[2];
            }
            vecTriangles.push_back(aFirst);
            vecTriangles.push_back(aSecond);
        }

    // Every terrain shape is made here, for whole tiles and blocks alike, so they all get the same
    // material. The arrays are taken by value and moved into the shape's data, which then owns
    // them.
    const auto fnShape = [this](std::vector<Scene_CPoint3> _vecPositions, std::vector<Scene_CPoint3> _vecNormals,
                                std::vector<Scene_CColor> _vecColours, std::vector<std::vector<Scene_CTexCoord>> _vecUVSets,
                                std::vector<std::array<std::uint16_t, 3>> _vecTriangles) {
        Scene_TPointer<Scene_CTriShapeData> spData(new Scene_CTriShapeData());
        spData->SetVertices(std::move(_vecPositions), std::move(_vecNormals), std::move(_vecColours), std::move(_vecUVSets));
        spData->SetTriangles(std::move(_vecTriangles));
        spData->m_eConsistency = Scene_CGeometryData::eStatic;
        Scene_TPointer<Scene_CTriShape> spShape(new Scene_CTriShape(spData.get()));
        ApplyLandscapeMaterial(*spShape);
        return spShape;
    };
    const int iBlockCells = TerrainBlockCells();
    // The arrays are moved away in this branch, which is fine only because it returns at once; the
    // block code below reads them many times.
    if (iBlockCells >= iCells)
        return Scene_TPointer<Scene_CObject>(
            fnShape(std::move(vecPositions), std::move(vecNormals), std::move(vecColours), std::move(vecUVSets), std::move(vecTriangles)).get());

    // A tile wider than a block: its cells cut into blocks, each a shape of its own with the
    // tile's vertices of its cells (the same values: the blocks meet without a crack), so that the
    // view and the shadow maps leave out the blocks they do not see, the blocks are drawn near to
    // far, and each reads only the climates under it.
    Scene_TPointer<Scene_CNode> spTile(new Scene_CNode());
    spTile->SetName("Terrain tile");
    for (int iFromA = 0; iFromA < iCells; iFromA += iBlockCells)
        for (int iFromB = 0; iFromB < iCells; iFromB += iBlockCells)
        {
            // The last block takes what is left: 32 cells in blocks of 20 give blocks of 20 and 12
            // cells, with 21 and 13 vertices per side. The extra row is repeated in the
            // neighbouring block.
            const int iSideA = std::min(iBlockCells, iCells - iFromA) + 1;
            const int iSideB = std::min(iBlockCells, iCells - iFromB) + 1;
            std::vector<Scene_CPoint3> vecBlockPositions;
            std::vector<Scene_CPoint3> vecBlockNormals;
            std::vector<Scene_CColor> vecBlockColours;
            std::vector<std::vector<Scene_CTexCoord>> vecBlockUVSets(vecUVSets.size());
            for (int iA = 0; iA < iSideA; ++iA)
                for (int iB = 0; iB < iSideB; ++iB)
                {
                    const auto uiIndex = static_cast<std::size_t>((iFromA + iA) * iSide + iFromB + iB);
                    vecBlockPositions.push_back(vecPositions[uiIndex]);
                    // Without grass the tile's normal array is empty and must not be indexed.
                    if (bNormals)
                        vecBlockNormals.push_back(vecNormals[uiIndex]);
                    vecBlockColours.push_back(vecColours[uiIndex]);
                    for (std::size_t uiSet = 0; uiSet < vecUVSets.size(); ++uiSet)
                        vecBlockUVSets[uiSet].push_back(vecUVSets[uiSet][uiIndex]);
                }
            std::vector<std::array<std::uint16_t, 3>> vecBlockTriangles;
            for (int iA = 0; iA + 1 < iSideA; ++iA)
                for (int iB = 0; iB + 1 < iSideB; ++iB)
                {
                    // The tile's two triangles of the cell, their corners renumbered in the block.
                    const std::size_t uiCell = static_cast<std::size_t>(2 * ((iFromA + iA) * iCells + iFromB + iB));
                    for (std::size_t uiHalf = 0; uiHalf < 2; ++uiHalf)
                    {
                        std::array<std::uint16_t, 3> aTriangle = vecTriangles[uiCell + uiHalf];
                        for (std::uint16_t& ruiCorner : aTriangle)
                        {
                            // Division and remainder recover the row and column within the tile.
                            // With 33 vertices per side, corner 696 is row 21, column 3; in a
                            // block starting at (20, 0) with 21 columns it becomes 1 * 21 + 3 =
                            // 24. Corners of flattened triangles belong to the same cell, so they
                            // convert the same way.
                            const int iTileA = ruiCorner / iSide - iFromA;
                            const int iTileB = ruiCorner % iSide - iFromB;
                            ruiCorner = static_cast<std::uint16_t>(iTileA * iSideB + iTileB);
                        }
                        vecBlockTriangles.push_back(aTriangle);
                    }
                }
            spTile->AttachChild(fnShape(std::move(vecBlockPositions), std::move(vecBlockNormals), std::move(vecBlockColours),
                                        std::move(vecBlockUVSets), std::move(vecBlockTriangles))
                                    .get());
        }
    return Scene_TPointer<Scene_CObject>(spTile.get());
}

// Turns the wanted block size into a number of cells, using the longer cell side. A size of 100
// with cells of 8 by 6 gives 12.5, rounded to 13.
int CLandscape::TerrainBlockCells() const
{
    const float fCell = std::max(m_fCellSizeX, m_fCellSizeY);
    // Written as a negated comparison so that a cell size that is not a number is caught too. The
    // answer is then the whole tile, kept at 1 or more because BuildTerrainTile uses it as a loop
    // step.
    if (!(fCell > 0.0f) || !std::isfinite(fCell))
        return std::max<int>(1, m_usTileCells);
    // The lower limit keeps the block loops advancing when a cell is larger than a block, and the
    // upper one keeps the cast to an integer in range.
    return static_cast<int>(std::clamp(std::round(s_fTerrainBlockSize / fCell), 1.0f, 65536.0f));
}

// Places a camera above the origin, looking straight down with +y at the top of the picture.
Scene_TPointer<Scene_CCamera> CLandscape::BuildTopViewCamera() const
{
    Scene_TPointer<Scene_CCamera> spCamera(new Scene_CCamera());
    spCamera->SetName("TopView");
    // A perspective of sides +-0.5 at distance 1, from 1 to beyond the lowest ground.
    spCamera->SetViewFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, m_fMaxZ - m_fMinZ + 10000.0f, false});
    // With ground between -50 and 300 the camera stands at 1300. The lowest ground is 1350 away
    // and the far plane lies at 10350, so 9000 is left to spare whatever the heights are.
    spCamera->SetTranslate({0.0f, 0.0f, m_fMaxZ + 1000.0f});
    // The aim is given in world space, so the new position has to reach the world transform first.
    // The second update does the same for the rotation.
    spCamera->Update(0.0f, false);
    spCamera->LookAtWorldPoint({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    spCamera->Update(0.0f, false);
    return spCamera;
}

// Gives the junction the same UV sets, colours and material as the tiles by sending its vertices
// through the same MapTerrainVertex, so that the ground looks continuous across the hole. Nodes
// are only passed through; the work is done on the geometry below them, and a null child ends its
// branch.
void CLandscape::MapJunctionGeometry(Scene_CObject* _poObject)
{
    if (_poObject == nullptr)
        return;
    if (Scene_CGeometry* poGeometry = _poObject->AsGeometry())
    {
        Scene_CGeometryData* poData = poGeometry->GetModelData();
        if (poData == nullptr)
            return;
        const std::size_t uiCount = static_cast<std::size_t>(poData->GetVertexCount());
        // Whatever UV sets and colours the model brought along are replaced.
        poData->m_vecUVSets.assign(3, std::vector<Scene_CTexCoord>(uiCount));
        poData->m_vecColors.assign(uiCount, Scene_CColor());
        // Normals are used only when there is one per vertex; otherwise each vertex counts as
        // facing straight up.
        const bool bNormals = poData->m_vecNormals.size() == uiCount;
        for (std::size_t i = 0; i < uiCount; ++i)
        {
            const Scene_CPoint3 oNormal = bNormals ? poData->m_vecNormals[i] : Scene_CPoint3(0.0f, 0.0f, 1.0f);
            Scene_CTexCoord aoUV[3];
            // Positions are passed as the model stores them, with no node transform applied, so
            // they must already be in the terrain's coordinates.
            MapTerrainVertex(poData->m_vecPositions[i], oNormal, aoUV, poData->m_vecColors[i]);
            for (std::size_t uiSet = 0; uiSet < 3; ++uiSet)
                poData->m_vecUVSets[uiSet][i] = aoUV[uiSet];
        }
        // The normals go only after the loop has read them, and under the same condition that
        // leaves them out of the tiles.
        if (GFContext::GetInstance().m_ucGrass == 0)
            poData->m_vecNormals.clear();
        poData->MarkAsChanged(Scene_CGeometryData::eTexCoords | Scene_CGeometryData::eColors | Scene_CGeometryData::eNormals);
        ApplyLandscapeMaterial(*poGeometry);
        return;
    }
    if (Scene_CNode* poNode = _poObject->AsNode())
        for (int iChild = 0; iChild < poNode->GetChildCount(); ++iChild)
            MapJunctionGeometry(poNode->GetAt(iChild));
}

// --- The forests ----------------------------------------------------------------------------

void CLandscape::CreateForests2()
{
    // The description, the clearance and the grass distance are set even when the scene check
    // below stops the build.
    m_poForestDesc = std::make_unique<ForestDesc>(StageBuilder_GetDataPath() + ForestDesc::s_szFileName);
    ForestRoadClearance = 0.3f;
    GrassRoadDistSqr = fnReadGrassRoadDistSqr();

    if (!VZ_CHECK(m_pScene != nullptr, "forest build without a scene"))
        return;
    Scene_TPointer<Scene_CNode> spForests(new Scene_CNode());
    spForests->SetName("Forests");
    m_pScene->AttachChild(spForests.get());
    m_pkForestController = new ForestController(fnGetStage());
    // Models and groups are two faces of one controller, and the groups keep only a reference to
    // it, so the controller has to outlive them.
    m_poControllerModels = std::make_unique<LandscapeControllerModels>(*m_pkForestController);
    m_poControllerGroups = std::make_unique<LandscapeControllerGroups>(*m_pkForestController);
    m_poForestController = m_poControllerModels.get();
    m_poForestGroups = m_poControllerGroups.get();
    if (m_spSun != nullptr)
        m_pkForestController->SetLighting(*m_spSun);
    m_pkForestController->SetTarget(spForests.get());

    // Seeds from AddForestZones switch the build to the custom kit. A stage whose zones reached no
    // grid vertex counts as having none and gets the kit that belongs to the city kit, or the
    // default one.
    const bool bAutomatic = m_ForestSeeds.empty();
    std::string strKit = "Custom";
    if (bAutomatic)
    {
        strKit = m_poForestDesc->GetKitOfCityKit(m_szKitName);
        if (strKit.empty())
            strKit = m_poForestDesc->fnGetDefaultKit();
    }
    std::set<int> vecUsedTreeType;
    if (!bAutomatic)
    {
        // The list has one entry per seed, so the set reduces it to the distinct types: 5, 5, 7
        // becomes 5, 7. In the automatic case the set stays empty.
        vecUsedTreeType.insert(m_ForestTreeType.begin(), m_ForestTreeType.end());
        VZ_ASSERT(vecUsedTreeType.size() < 6, "Many Forest types! Loading will take a lot of time.");
    }
    const ForestDesc::KitDesc* poKit = m_pkForestController->LoadRessources(*m_poForestDesc, strKit, vecUsedTreeType);
    // On this exit the "Forests" node stays attached to the scene, but s_pForestsNode remains
    // null.
    if (poKit == nullptr)
    {
        Log_fnText(Basic_fnFormat("CreateForests2: the forest kit \"%s\" could not be loaded; no forest", strKit.c_str()));
        return;
    }

    RegFire1(BuildSlice(), "Landscape::Forests");
    // Placement is bracketed by this call and EndForestPlacement. The passes run in between, and
    // the field grass is built from the collected blades before the bracket closes.
    BeginForestPlacement(*poKit, *m_poControllerModels);
    RegFire1(BuildSlice(), "Landscape::Forests");
    RunForestPasses();
    RegFire1(BuildSlice(), "Landscape::Forests");

    // The node is created even when no blades were collected.
    m_pSpeedGrassNode = new Scene_CNode();
    m_pSpeedGrassNode->SetName("FieldGrass");
    if (!m_vecFieldGrassBlades.empty())
    {
        const int iCount = static_cast<int>(m_vecFieldGrassBlades.size());
        Log_fnText(Basic_fnFormat("Start build fieldgrass:Num Blades in fields =%d", iCount));
        // The grass scene reads its file under the data folder; the climate's file names it.
        const std::string strFieldGrass = GetFieldGrassXml(CLIMAT_FIELD2);
        const std::string strData = StageBuilder_GetDataPath();
        // The data folder is cut off the front when the path starts with it, since the grass scene
        // adds it again; any other path goes through unchanged.
        m_fn_vMakeGrassScene(m_poFieldGrass, m_vecFieldGrassBlades,
                             strFieldGrass.starts_with(strData) ? strFieldGrass.substr(strData.size()) : strFieldGrass, 400.0f);
        // Counts 120 bytes per blade, so a million blades log as 114 Mb. The product is formed in
        // 64 bits because it would overflow an int above about 17.9 million blades.
        Log_fnText(Basic_fnFormat("BuildGrass:Num Blades in fields =%d=%dMb in memory", iCount,
                                  static_cast<int>(static_cast<long long>(iCount) * 120 / 1048576)));
        m_vecFieldGrassBlades.clear();
        RegFire1(BuildSlice(), "Landscape::Forests");
    }

    EndForestPlacement();
    // Set as the last step, so a non-null node means that the whole forest build ran through.
    s_pForestsNode = spForests.get();
    Log_fnText("CreateForests2 OK");
}

// Turns the placed trees into groups of the forest controller, keeps a copy of their positions and
// empties the working lists. It depends on CreateForests2 having set up the groups object; without
// one, only the grass is built and the lists are cleared.
void CLandscape::BuildVegetation()
{
    BuildGrass();
    RegFire1(BuildSlice(), "Landscape::trees");
    if (m_poForestGroups != nullptr)
    {
        // Held at 1 or more, because it is the step of the loop below.
        const std::size_t uiPerType = static_cast<std::size_t>(std::max(1, m_iNumSeedsByTree));
        // Neighbouring slots are variants of one tree type and are merged into one group. With 3
        // variants and 7 slots the groups start at slots 0, 3 and 6, and these first slots are the
        // model numbers passed on.
        for (std::size_t uiSlot = 0; uiSlot < m_vecStaticTrees.size(); uiSlot += uiPerType)
        {
            // A copy, because the variants are appended to it while the original lists are still
            // needed for m_vecVegetationTrees.
            std::vector<Scene_CPoint3> vecPositions = m_vecStaticTrees[uiSlot];
            // The second condition covers a last type with fewer slots than the others.
            for (std::size_t uiVariant = 1; uiVariant < uiPerType && uiSlot + uiVariant < m_vecStaticTrees.size(); ++uiVariant)
                vecPositions.insert(vecPositions.end(), m_vecStaticTrees[uiSlot + uiVariant].begin(),
                                    m_vecStaticTrees[uiSlot + uiVariant].end());
            m_poForestGroups->CreateTreeGroup(vecPositions, static_cast<int>(uiSlot));
            RegFire1(BuildSlice(), "Landscape::trees");
        }
        // Live trees are not merged: each slot becomes its own group under its own number.
        for (std::size_t uiSlot = 0; uiSlot < m_vecLiveTrees.size(); ++uiSlot)
        {
            m_poForestGroups->CreateLiveGroup(m_vecLiveTrees[uiSlot], static_cast<int>(uiSlot));
            RegFire1(BuildSlice(), "Landscape::live trees");
        }
        // Comes after the last group of either kind has been handed over.
        m_poForestGroups->Finalize();
        // Static slots come first and live slots follow, so live slot n is found at the number of
        // static slots plus n. This has to happen before the lists are cleared.
        m_vecVegetationTrees = m_vecStaticTrees;
        m_vecVegetationTrees.insert(m_vecVegetationTrees.end(), m_vecLiveTrees.begin(), m_vecLiveTrees.end());
    }
    // Cleared on both paths. Calling the method again without placing trees anew would replace the
    // kept copy with empty lists.
    m_vecStaticTrees.clear();
    m_vecLiveTrees.clear();
    m_vecGrassTrees.clear();
    m_vecGrassTreeDistances.clear();
}
