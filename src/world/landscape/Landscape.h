// CLandscape: the terrain of one stage. A regular grid of vertex heights between the stage's
// bounds, a record of working data per vertex that every later landscape step reads and writes,
// the eight climate layers that colour the ground, and what the stage presses into the grid
// before it is modelled (race-path points, hedged-field strips, removed quads, built-up cells,
// forest zones, sea sources).
//
// Coordinates: world (scene x, y, z); local grid coordinates (vertex (i, j) at local (i, j));
// vertex indices. Every per-vertex array is x-major: vertex (i, j) at j + i x vertices along y.
#pragma once

#include "core/tools/Segment2D.h"
#include "framework/grass/GrassLayer.h"
#include "render/PixelData.h"
#include "scene/Geometry.h"
#include "scene/Node.h"
#include "scene/Pick.h"
#include "scene/Point3.h"
#include "scene/Texture.h"
#include "stage/Landscape.h"
#include "stage/StageData.h"

#include <cfloat>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CRandom;
class CRandomUnique;
class ForestController;
class GrassScene;
class QuadTreeNode;
class Scene_CCamera;
class Scene_CLight;
class Scene_CTexture;
class TriangleWrapper;

// Grid cells (i, j) in order of i, then j.
using LandscapeCellSet = std::set<std::pair<int, int>>;

// The climate layers of the ground.
enum LandscapeClimateKind
{
    CLIMAT_SAND = 0,
    CLIMAT_LAND,
    CLIMAT_SLOPE,
    CLIMAT_SLOPEHIGH,
    CLIMAT_BEFORESNOW,
    CLIMAT_SNOW,
    CLIMAT_FIELD1,
    CLIMAT_FIELD2,
    CLIMAT_MAX,
};

// The override of a vertex that has none.
constexpr int LANDSCAPE_NO_CLIMATE_OVERRIDE = 9;

// The working record of one vertex.
struct LandscapeVertexInfo
{
    float m_fNearestRoadDistance = FLT_MAX;
    float m_fRoadWeight = 0.0f;
    float m_fWeightedRoadAltitude = 0.0f;
    // Water height of a sea vertex.
    float m_fSeaLevel = 0.0f;
    // Working values of the field placement, along x and y.
    float m_fFieldMarkX = 0.0f;
    float m_fFieldMarkY = 0.0f;
    float m_fFieldExtentX = 0.0f;
    float m_fFieldExtentY = 0.0f;
    // The race-path border points near the vertex.
    std::vector<Math_CPoint2D> m_vecRoadPoints;
    // LANDSCAPE_NO_CLIMATE_OVERRIDE, CLIMAT_SAND (sea), CLIMAT_FIELD1 or CLIMAT_FIELD2.
    int m_iClimateOverride = LANDSCAPE_NO_CLIMATE_OVERRIDE;
    // The cell of this vertex is cut out of the regular mesh (the road junction covers it).
    std::uint8_t m_ui8QuadRemoved = 0;
    // The cell lies under a town.
    std::uint8_t m_ui8BuiltUp = 0;
};

// A colour with alpha, each channel 0 to 255.
struct LandscapeColour
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// One climate layer: its images, its weighting by altitude and slope (altitudes in scene units),
// and the result of the last weighting.
struct LandscapeClimate
{
    // Altitudes given in metres, kept in scene units (x 0.2).
    LandscapeClimate(int _iKind, float _fFlatWeight, float _fSlopeWeight, float _fAltitudeMin, float _fAltitudeMax,
                     float _fAltitudeTransition, std::uint32_t _uiDebugColour);

    int m_iKind;
    Render_PPixelData m_spColourImage;
    // The grass texture, or the colour image when it cannot be read.
    Render_PPixelData m_spGrassImage;
    Render_PPixelData m_spFieldMapImage;
    float m_fWeight = 0.0f;
    float m_fFlatWeight;
    float m_fSlopeWeight;
    float m_fAltitudeMin;
    float m_fAltitudeMax;
    float m_fAltitudeTransition;
    std::uint32_t m_uiDebugColour;
    std::uint8_t m_ui8Weight = 0;

    // Drops the three images.
    void Release();
};

// World units per texture repeat, read from the stage builder's Landscape.xml.
struct LandscapeMappingSizes
{
    float m_fGrass = 25.0f;
    float m_fDetail = 25.0f;
    float m_fField1 = 300.0f;
    float m_fField2 = 150.0f;
};
LandscapeMappingSizes& Landscape_fnGetMappingSizes();

// Default climate texture names, and the three specular ones.
const char* Landscape_fnGetDefaultClimateTexture(int _iKind);
const char* Landscape_fnGetDefaultSpecularTexture(int _iSlot);

// What the ground's texture bake reads of the forest controller: the shade size of each tree
// model (a tree darkens the texel under it by half of it).
class LandscapeForestShades
{
public:
    virtual ~LandscapeForestShades() = default;
    virtual int GetTreeShadeSize(int _iModel) const = 0;
};

// What forest placement reads of the forest controller's tree models. A model slot is
// type x models per type + variant; a slot may be empty.
class LandscapeForestModels
{
public:
    virtual ~LandscapeForestModels() = default;
    // Models per tree type (1 or 2).
    virtual int GetNumSeedsByTree() const = 0;
    virtual int GetNumModels() const = 0;
    virtual bool HasModel(int _iModel) const = 0;
    // The radius of ground a tree of the model covers.
    virtual float GetFootprintSize(int _iModel) const = 0;
    // Width, depth and height of the model's box.
    virtual Scene_CPoint3 GetBoundingBoxSize(int _iModel) const = 0;
};

// A forest controller's models as the landscape sees them (placement and shade).
class LandscapeControllerModels final : public LandscapeForestModels, public LandscapeForestShades
{
public:
    explicit LandscapeControllerModels(const ForestController& _roController) : m_roController(_roController) {}
    int GetNumSeedsByTree() const override;
    int GetNumModels() const override;
    bool HasModel(int _iModel) const override;
    float GetFootprintSize(int _iModel) const override;
    Scene_CPoint3 GetBoundingBoxSize(int _iModel) const override;
    int GetTreeShadeSize(int _iModel) const override;

private:
    const ForestController& m_roController;
};

// What the vegetation build asks of the forest controller: the drawable groups of the placed
// trees, then the controller made ready.
class LandscapeForestGroups
{
public:
    virtual ~LandscapeForestGroups() = default;
    virtual void CreateTreeGroup(const std::vector<Scene_CPoint3>& _rvecPositions, int _iModel) = 0;
    virtual void CreateLiveGroup(const std::vector<Scene_CPoint3>& _rvecPositions, int _iModel) = 0;
    virtual void Finalize() = 0;
};

// A forest controller's groups as the landscape builds them.
class LandscapeControllerGroups final : public LandscapeForestGroups
{
public:
    explicit LandscapeControllerGroups(ForestController& _roController) : m_roController(_roController) {}
    void CreateTreeGroup(const std::vector<Scene_CPoint3>& _rvecPositions, int _iModel) override;
    void CreateLiveGroup(const std::vector<Scene_CPoint3>& _rvecPositions, int _iModel) override;
    void Finalize() override;

private:
    ForestController& m_roController;
};

// The numbers of the grass under trees and along the road, from
// "GamePlay\StageBuilder\VazuvavGrassParam.xml" (element "GrassTree" and "GrassRoad").
struct LandscapeGrassParams
{
    // GrassTree
    float fGrassRoadDistMin = 2.1f;
    float fGrassRoadDistMax = 20.0f;
    float fGrassSectorLength = 150.0f;
    int iNumGrassPerTree = 32;
    float fGrassNormalMin = 0.72f;
    float fGrassRadiusTronc = 0.8f;
    float fGrassRadiusHigh = 3.0f;
    float fGrassRadiusLow = 6.0f;
    float fGrassSizeTronc = 1.6f;
    float fGrassSizeHigh = 1.5f;
    float fGrassSizeLow = 1.4f;
    // GrassRoad
    float fStepMin = 0.0025f;
    float fStepMax = 0.05f;
    float fGapMin = 0.8f;
    float fGapMax = 2.4f;
    float fZoneMin = 20000.0f;
    float fZoneMax = 60000.0f;
    float fBorderMin = 2.5f;
    float fBorderMax = 15.0f;
    float fSizeMin = 0.4f;
    float fSizeMax = 1.0f;

    static constexpr const char* s_szFileName = "GamePlay\\StageBuilder\\VazuvavGrassParam.xml";
    // The file below the stage builder's data folder; whatever is missing or unreadable keeps its
    // default (a file that does not parse is reported). False when the file could not be read.
    bool Load();
    // The same from a file's text (for tests).
    bool LoadText(const char* _szText, const std::string& _strName);
};

// The field cultures of the hedged fields: plant kinds (maps of the atlas), cultures (kinds in
// rows) and field types (a colour of the culture map and the cultures it grows).
struct LandscapeFieldMap
{
    std::string m_strName;
    float m_fMinWidth = 0.0f;
    float m_fMaxWidth = 0.0f;
    float m_fMinHeight = 0.0f;
    float m_fMaxHeight = 0.0f;
    float m_fMinWind = 0.0f;
    float m_fMaxWind = 0.0f;
};
struct LandscapeCulture
{
    std::string m_strName;
    std::vector<int> m_vecMaps;
    std::int32_t m_iRowX = 1;
    std::int32_t m_iRowY = 1;
};
struct LandscapeFieldType
{
    std::string m_strName;
    float m_fR = 0.0f;
    float m_fG = 0.0f;
    float m_fB = 0.0f;
    std::vector<int> m_vecCultures;
    std::int32_t m_iLeftOut = 0;
};

// The suffixes of the baked textures' cache names, in the order main, A1, A2, A3.
constexpr const char* LANDSCAPE_TEXTURE_SUFFIXES[4] = {".LandscapeTexture.dds", ".LandscapeTextureA1.dds", ".LandscapeTextureA2.dds",
                                                       ".LandscapeTextureA3.dds"};

// The steps of a stage's landscape build as the progress signal counts them.
constexpr int LANDSCAPE_PROGRESS_STEPS = 13;
// Reports one step of the landscape build on the progress signal.
void Landscape_fnReportProgress(int _iStep, const char* _szText);

// The reach added to a cell's diagonal around each race-path point.
constexpr float LANDSCAPE_ROAD_REACH = 15.0f;

class CLandscape : public CLandscapeSettings
{
public:
    // The terrain of the stage (none for a terrain of no stage), with a copy of the landscape
    // settings given (the defaults unless given; the stage build gives the stage's own).
    CLandscape(CStageData* _poStage, bool _bNoVertexInfo, const CLandscapeSettings& _roSettings = CLandscapeSettings());
    ~CLandscape();
    CLandscape(const CLandscape&) = delete;
    CLandscape& operator=(const CLandscape&) = delete;

    // The stage this is the terrain of: its path, sky, light preset and forest density.
    CStageData* fnGetStage() const { return m_poStage; }
    void fnSetStage(CStageData* _poStage) { m_poStage = _poStage; }

    // A copy that shares this landscape's heights, records and cell normals (each freed once,
    // with the last landscape that holds it), its stage, settings, parameters, grid description
    // and names.
    std::unique_ptr<CLandscape> m_fn_vCopy() const;

    // --- The grid ----------------------------------------------------------------------------
    // Lays out the grid between the bounds: 256 x 256 cells in tiles of 64, or one tile of
    // _usCellCount cells; the cell size and the int do not change the grid.
    void RegenTerrain(float _fMinX, float _fMinY, float _fMinZ, float _fMaxX, float _fMaxY, float _fMaxZ,
                      float _fCellSize, int _iUnused, std::uint16_t _usCellCount);
    void AllocateGrid();
    void ReleaseGrid();
    // The scene the landscape hangs its nodes under, and the light "Sun" found above it.
    void SetSceneAndSun(Scene_CNode* _poNode);
    // The ambient light the terrain's vertex colours add to the sun's (none: no ambient).
    void SetAmbientLight(Scene_CLight* _poLight) { m_spAmbient = _poLight; }
    // Shapes the grid's heights from the stage's roads, rivers, mountain ridges and landscape
    // constraints with the modeller of its description's version (the older one before 3.0),
    // made, fed, run and deleted here.
    void ModelTerrain(CStageData& _roStage);

    // --- Coordinates -------------------------------------------------------------------------
    Math_CPoint2D GetGridCell(float _fX, float _fY) const;
    Math_CPoint2D WorldToLocal(float _fX, float _fY) const;
    Math_CPoint2D LocalToWorld(float _fLX, float _fLY) const;
    void ClampLocal(Math_CPoint2D& _roPoint) const;
    bool WorldToVertex(float _fX, float _fY, int _aiVertex[2]) const;
    bool IsInGrid(const Scene_CPoint3& _roPoint) const;
    bool IsOnGridLine(const Scene_CPoint3& _roPoint) const;

    // --- Heights and normals -----------------------------------------------------------------
    Scene_CPoint3 GetVertexPosition(int _iX, int _iY) const;
    float GetHeight(int _iX, int _iY) const;
    void SetHeight(int _iX, int _iY, float _fValue);
    float GetVertexPointHeight(float _fX, float _fY) const;
    float InterpolateHeight(const Math_CPoint2D& _roLocal) const;
    Scene_CPoint3 GetNormal(int _iX, int _iY) const;
    void ComputeCellNormals();
    const Scene_CPoint3* GetCellNormals() const;
    float GetMaxSlope(int _iX, int _iY) const;
    // The ground height under a world point: the junction's geometry, else the grid where its
    // quad is not removed, else FLT_MAX (the normal then left as it was).
    float PickHeight(const Scene_CPoint3& _roPosition, Scene_CPoint3* _poNormal = nullptr) const;
    // The junction's triangles kept for the picks go (they are made again at the next pick).
    void ReleasePickCache() { m_oJunctionPicks.m_fn_vClear(); }

    // --- Per-vertex records ------------------------------------------------------------------
    bool HasVertexInfo() const { return m_spVertexInfos != nullptr; }
    LandscapeVertexInfo& GetVertexInfo(int _iX, int _iY);
    const LandscapeVertexInfo& GetVertexInfo(int _iX, int _iY) const;
    void MarkQuadRemoved(int _iX, int _iY);
    // Marks nothing outside the cells.
    void MarkQuadRemovedInCells(int _iX, int _iY);
    void MarkBuiltUp(int _iX, int _iY);
    void SetClimateOverride(int _iX, int _iY, int _iKind);
    void SetSeaLevel(int _iX, int _iY, float _fLevel);
    int GetMapValue(int _iX, int _iY) const;
    bool IsQuadRemoved(const Scene_CPoint3& _roPoint) const;
    bool IsVertexQuadRemoved(const int _aiVertex[2]) const;
    void GetNearestVertex(float _fX, float _fY, int& _riX, int& _riY, float* _pfDX = nullptr, float* _pfDY = nullptr) const;
    float GetRoadDistanceAtNearestCorner(int _iX, int _iY, float _fFX, float _fFY) const;
    float GetMinCornerRoadDistance(int _iX, int _iY) const;

    // --- Configuration and climates ----------------------------------------------------------
    static void LoadConfig();
    void InitClimates();
    LandscapeClimate BuildClimate(int _iKind, float _fFlat, float _fSlope, float _fAltitudeMin, float _fAltitudeMax,
                                  float _fTransition, std::uint32_t _uiDebugColour) const;
    std::string GetClimateTexturePath(int _iKind) const;
    void ComputeClimateWeights(const Scene_CPoint3& _roPosition, const Scene_CPoint3& _roNormal);
    LandscapeColour SampleColour(LandscapeColour& _roColour, const Scene_CPoint3& _roPosition, const Scene_CPoint3& _roNormal,
                                 float _fScale, bool _bWriteWeights);
    LandscapeColour SampleColourAt(LandscapeColour& _roColour, const Scene_CPoint3& _roPosition, const Scene_CPoint3& _roNormal);
    static std::uint32_t SampleTexel(float _fU, float _fV, const Render_CPixelData* _poPixels);
    void PlaceFields();
    void SpreadFieldZones(int _iKind, int _iWidthX, int _iWidthY);
    std::vector<LandscapeClimate>& GetClimates() { return m_vclimats; }
    float GetClimateWeightSum() const { return m_fClimateWeightSum; }
    const std::string& GetClimateTexture(int _iKind) const { return m_aszClimateTextures[_iKind]; }
    void SetClimateTexture(int _iKind, const std::string& _strName) { m_aszClimateTextures[_iKind] = _strName; }

    // --- The ground's textures --------------------------------------------------------------
    // The colour of the whole terrain baked into one texture of 4 texels per cell, its alpha
    // the shade of the forests. The layered bake also writes the weights of the eight climates
    // (A1, A2) and the shade with the two field weights (A3) for the terrain shader; the
    // colour-only one darkens the ground under the trees instead.
    void CreateLandscapeTextureLayers();
    void CreateLandscapeTexture();
    // The bake the card's pixel-shader profile calls for: the layered one from index 2 up.
    void CreateGroundTextures();
    // The four cache names: build key + stage file + suffix.
    static std::vector<std::string> GetLandscapeTextureNames();
    // A texture of the RGBA bytes (R, G, B, A in memory), _iSide x _iSide. With a renderer it is
    // made on its device and saved in the disk cache under the name (bit 0 of the cache flags
    // then cleared); without one it is only made from the pixels.
    Scene_TPointer<Scene_CTexture> CreateTextureFromPixels(const std::string& _strName, const std::vector<std::uint8_t>& _rvecPixels,
                                                           int _iSide);
    bool IsInTerrainLocal(float _fX, float _fY) const;

    // --- The terrain's mapping on other ground geometry ----------------------------------------
    // The three texture coordinates of a world point (the baked texture over the bounds, the
    // detail, the field or meadow repeat) and its colour lit by the sun (white without one).
    void MapTerrainVertex(const Scene_CPoint3& _roWorld, const Scene_CPoint3& _roNormal, Scene_CTexCoord _aoUV[3],
                          Scene_CColor& _roColour) const;
    // A visitor: a geometry gets the mapping of every vertex and the landscape material; other
    // objects are left alone. Always true, so that the walk goes on.
    bool MapTerrainTextures(Scene_CObject& _roObject);
    void MapTerrainTexturesTree(Scene_CObject* _poTree);
    void MapTerrainTexturesOfNodes(const std::map<std::string, Scene_TPointer<Scene_CNode>>& _rmapNodes);
    // The terrain's shader and shared properties in place of the geometry's own, and its
    // constant "uLayers": 1 when the weight layers are there to mix the climates by.
    void ApplyLandscapeMaterial(Scene_CGeometry& _roGeometry) const;
    // The terrain's shader map that holds the eight climate textures side by side (four
    // across, two down, each resampled to 256 x 256), for the program to read them on one unit.
    static constexpr int s_iClimateAtlasShaderMap = 14;
    static constexpr int s_iClimateAtlasTile = 256;
    Scene_TPointer<Scene_CTexture> BuildClimateAtlas() const;

    // --- What the stage presses into the grid ------------------------------------------------
    void SetSceneNode(Scene_CNode* _poNode);
    void ComputeCityPositions();
    void StoreMainRoadPoints(const std::vector<CSplineSample>& _rvecSamples);
    void AddRoadPoints(const std::vector<CSplineSample>& _rvecSamples, int _iStep);
    void AddForestZone(float _fX, float _fY, float _fZ, float _fRadius, int _iTreeType);
    void RemoveQuadsAlongSegment(float _fAX, float _fAY, float _fBX, float _fBY);
    void RemoveQuadsAlongWorldSegment(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB);
    void SetReferencePoint(const std::vector<CSplineSample>& _rvecSamples, float _fFraction);
    // The stage's sea constraints, then each river's first point, at their water levels.
    void AddSeaSources(const CStageData& _roStage);
    // A forest zone for each forest constraint of the stage.
    void AddForestZones(const CStageData& _roStage);

    // --- Sea and ground junction (LandscapeSea.cpp) ------------------------------------------
    // After the road imprint: the fields, the sea flooded from each source with its surface,
    // the ground where roads cut the grid (from the disk cache, or triangulated and saved
    // there) and the cell normals.
    void BuildSeaAndJunction();

    // --- Clouds and mist (LandscapeClouds.cpp) ---------------------------------------------
    // Banks of cloud over the race, or mist along the snow line, by the weather of the current
    // light preset (its cloud alpha is the amount, 0 for none, its cloud brightness the grey):
    // points grouped by a quad tree under "Fog Emitter Pos", one frozen particle system per
    // group.
    void BuildClouds();
    // The particle systems of a quad-tree node's subtree, children first.
    void BuildFogParticles(QuadTreeNode* _poNode, CRandom& _roRandom);
    // Breadth-first from the cell under the point: the cells with a corner below the point's
    // height, spreading across edges and corners that lie below; at most _uiMaxQuads cells.
    void CollectQuads(const Scene_CPoint3& _roPoint, LandscapeCellSet& _roResult, unsigned _uiMaxQuads) const;
    // Adds the edge neighbours of every cell that are vertices of the grid.
    void DilateCells(LandscapeCellSet& _roCells) const;
    void MarkSeaVertices(const LandscapeCellSet& _roCells, int _iOverride, float _fLevel);
    // The water surface over the cells ("Sea", shapes "Sea geom" of at most 8192 cells); null
    // for no cell. Raises the floor to 10 below the water where it lies deeper.
    Scene_TPointer<Scene_CNode> BuildSeaGeometry(const LandscapeCellSet& _roCells, float _fLevel);
    // Hands the border of the removed quads to the triangulator.
    void BuildJunctionBorder();
    // The disk cache's name of this stage's junction under the current build options.
    static std::string GetJunctionCacheName();
    // The triangulator of the junction (made with the grid, shared by copies).
    TriangleWrapper* GetTriangulator() const { return m_spTriangulator.get(); }
    // An empty triangulator in place of this one's (a second junction of the same grid).
    void RenewTriangulator();
    // Cells a sea surface shape holds at most (16-bit vertex indices).
    static constexpr std::size_t s_uiSeaCellsPerShape = 8192;

    // --- The landscape scene (LandscapeScene.cpp) ---------------------------------------------
    // After the junction: the forests (when the build option asks for them), the baked ground
    // textures, the clouds, the properties every piece of terrain shares, the junction mapped
    // like the terrain, the grid as tiles of shapes under "Terrain" (holes where quads are
    // removed) and the camera "TopView" above the whole stage.
    void BuildScene();
    // The properties of m_vecTerrainProperties, appended in their order (stencil, z-buffer,
    // alpha, texturing unless the scene is to be saved, vertex colours).
    void BuildTerrainProperties();
    // The shape of tile (_iTileX, _iTileY): (T + 1)^2 vertices, 2 T^2 triangles, the two of a
    // removed quad degenerate; a tile wider than a block of ground is a node "Terrain tile" of
    // one such shape a block (TerrainBlockCells() cells a side, the last ones cut short).
    Scene_TPointer<Scene_CObject> BuildTerrainTile(int _iTileX, int _iTileY) const;
    // The cells along a side of a block of the terrain's drawing: about s_fTerrainBlockSize.
    int TerrainBlockCells() const;
    static constexpr float s_fTerrainBlockSize = 450.0f;
    // The camera that looks down on the whole stage.
    Scene_TPointer<Scene_CCamera> BuildTopViewCamera() const;
    // Every geometry below the object mapped like the terrain (model-space positions taken as
    // world ones), normals kept only where grass is drawn, with the landscape material.
    void MapJunctionGeometry(Scene_CObject* _poObject);
    // The forest build: its description, the controller and its node "Forests", the trees
    // placed, and the scene of the field cultures' grass ("FieldGrass").
    void CreateForests2();
    // The placed trees handed to the forest groups (the static ones of a type's slots in one
    // group drawn with its first model, each live slot in its own), the grass under the trees,
    // and the tree lists emptied. Without groups only the lists are emptied.
    void BuildVegetation();
    // The node "Forests" of the last successful forest build (cleared when a scene build
    // starts); what the race reads of it.
    static inline Scene_CNode* s_pForestsNode = nullptr;
    // The forest build's description and controller (with its views for placement, shade and
    // groups), the field cultures' grass scene and its node.
    std::unique_ptr<ForestDesc> m_poForestDesc;
    Scene_TPointer<ForestController> m_pkForestController;
    std::unique_ptr<LandscapeControllerModels> m_poControllerModels;
    std::unique_ptr<LandscapeControllerGroups> m_poControllerGroups;
    LandscapeForestGroups* m_poForestGroups = nullptr;
    // Models per tree type of the last forest placement.
    int m_iNumSeedsByTree = 1;
    std::unique_ptr<GrassScene> m_poFieldGrass;
    // The node "Terrain" of the last scene build.
    Scene_TPointer<Scene_CNode> m_spTerrainNode;

    // --- Forest placement (LandscapeForests.cpp) -----------------------------------------------
    // Before the passes: the four per-model lists sized to (trees of the kit) x models per type,
    // the cell map, the parameters and the forest generator (seeded 0). The kit and the models
    // must outlive the passes.
    void BeginForestPlacement(const ForestDesc::KitDesc& _roKit, const LandscapeForestModels& _roModels);
    // The cell pass, then the seed pass when the stage gives seeds; each timed and logged.
    void RunForestPasses();
    // The generator of the placement under way, replaced (tests watch its draws this way).
    void SetForestRandom(std::unique_ptr<CRandomUnique> _poRandom);
    // After the passes: the cell map and the generator are freed (the tree lists stay).
    void EndForestPlacement();
    // One attempt at a forest zone (or at hedges and cultures for a hedged-field cell).
    void AddForestInTile(int _iX, int _iY, bool _bAutomatic, bool _bSeed, int _iIndex);
    bool IsFarFromRoadPoints(int _iX, int _iY, float _fDistance) const;
    // The smallest squared 2-D distance from the position to the road points of the cell's four
    // vertices; FLT_MAX when none are stored.
    float GetSqrDistanceToRoad(int _iX, int _iY, const Scene_CPoint3& _roPosition) const;
    // The byte of a cell: 1 sand and field-1, 2 field-2, 0 others; bit 0 set once taken.
    const std::vector<std::uint8_t>& GetForestCellMap() const { return m_vecForestCells; }

    // --- Field cultures (LandscapeForests.cpp) -------------------------------------------------
    std::string GetGrassTextureName(int _iKind) const;
    std::string GetFieldGrassMapName(int _iKind) const;
    std::string GetFieldGrassXml(int _iKind) const;
    // Reads the cultures file of the hedged-field climate, once.
    void LoadFieldCultures();
    // The same from a file's text (for tests and tools); clears the lists first.
    void LoadFieldCulturesText(const char* _szText, const std::string& _strName);
    // The crops of the hedged-field cells among the zone's cells (the last stage of a hedged
    // field's AddForestInTile), drawn from the forest generator.
    void PlantFieldCultures(const std::vector<std::pair<int, int>>& _rvecCells);
    // The field type under a world position; -1 without a culture map or for a colour of none.
    int GetFieldCultureAt(const Scene_CPoint3& _roPosition) const;
    const std::vector<LandscapeFieldMap>& GetFieldMaps() const { return m_vecFieldMaps; }
    const std::vector<LandscapeCulture>& GetCultures() const { return m_vecCultures; }
    const std::vector<LandscapeFieldType>& GetFieldTypes() const { return m_vecFieldTypes; }

    // --- Grass (LandscapeGrass.cpp) -----------------------------------------------------------
    // Tufts under the trees that stand near the road.
    void BuildGrass();
    // Bands of grass beside the race road.
    void BuildGrassNearSpline();
    // "GamePlay\\StageBuilder\\Grass\\" + the meadow climate's texture name ending in "xml".
    std::string GetGrassLayerFile() const;
    // The blades handed to the grass scene by the last grass build (kept for tests).
    const std::vector<GrassLayer>& GetLastGrassBlades() const { return m_vecLastGrassBlades; }
    GrassScene* GetGrassScene() const { return m_poGrass.get(); }

    // --- Members the later steps read (the stage is fnGetStage's) ------------------------------
    Scene_CNode* m_pScene = nullptr;
    bool m_bNoVertexInfo;
    float m_fFieldRatio = 0.6f;
    int m_iNumCellsX = 0;
    int m_iNumCellsY = 0;
    int m_iNumVertsX = 0;
    int m_iNumVertsY = 0;
    Math_CPoint2D m_oBoundMin;
    Math_CPoint2D m_oBoundMax;
    float m_fMinZ = 0.0f;
    float m_fMaxZ = 0.0f;
    float m_fCellArea = 0.0f;
    std::vector<Math_CPoint2D> m_vecRoadPoints;
    Math_CPoint2D m_oReferencePoint;
    std::vector<Scene_CPoint3> m_vecSeaSources;
    std::vector<Math_CPoint2D> m_ForestSeeds;
    std::vector<int> m_ForestTreeType;
    int m_iNumTilesX = 0;
    int m_iNumTilesY = 0;
    float m_fTileSizeX = 0.0f;
    float m_fTileSizeY = 0.0f;
    float m_fCellSizeX = 0.0f;
    float m_fCellSizeY = 0.0f;
    std::uint16_t m_usTileCells = 0;
    Scene_TPointer<Scene_CLight> m_spSun;
    Scene_TPointer<Scene_CLight> m_spAmbient;
    std::uint32_t m_uiCacheFlags = 0;
    Scene_TPointer<Scene_CNode> m_spJunctionNode;
    // The junction's triangles by columns: the stage build picks its heights by the thousand.
    mutable Scene_CDownPickCache m_oJunctionPicks;
    float m_fLiveTreeRangeFactor = 0.0f;
    std::string m_szKitName;
    Scene_TPointer<Scene_CNode> m_spSceneNode;
    // The clouds and mist ("Fog Emitter Pos"), and the points of the build under way (each
    // quad-tree item's index names one).
    Scene_TPointer<Scene_CNode> m_spFogNode;
    std::vector<Scene_CPoint3> m_vecCloudPoints;
    // The forest controller's tree models (none: every tree shades as a model of 70), and the
    // trees placed on the ground, one list per model.
    const LandscapeForestShades* m_poForestController = nullptr;
    std::vector<std::vector<Scene_CPoint3>> m_vecStaticTrees;
    std::vector<std::vector<Scene_CPoint3>> m_vecLiveTrees;
    // Every tree the vegetation handed to the forest's groups, static ones then live ones, by
    // model slot: kept once the lists above are emptied, to see where the trees stand.
    std::vector<std::vector<Scene_CPoint3>> m_vecVegetationTrees;
    // For each grass scene made (the fields' first, then the grass under the trees): its blade
    // count and a digest of its blades (place, colour, map, sizes), the blades being handed on.
    std::vector<std::pair<std::size_t, std::uint64_t>> m_vecGrassBladePrints;
    // The hedge trees and the live forest trees near the road (grass grows under them), and
    // their distances to the road.
    std::vector<std::vector<Scene_CPoint3>> m_vecGrassTrees;
    std::vector<std::vector<float>> m_vecGrassTreeDistances;
    // Forest placement's parameters.
    float ForestRoadClearance = 0.3f;
    float GrassRoadDistSqr = 400.0f;
    float ForestZoneArea = 50000.0f;
    float m_fForestDensity = 0.15f;
    float ForestCellChance = 0.0f;
    // The blades of the field cultures, handed to the field-grass scene.
    std::vector<GrassLayer> m_vecFieldGrassBlades;
    // The node the grass hangs under (the landscape's node when none).
    Scene_TPointer<Scene_CNode> m_pSpeedGrassNode;
    // The baked textures: colour with shade, the weights of climates 0-3 and 4-7, and the shade
    // with the two field weights.
    Scene_TPointer<Scene_CTexture> m_spTexture;
    Scene_TPointer<Scene_CTexture> m_spTextureA1;
    Scene_TPointer<Scene_CTexture> m_spTextureA2;
    Scene_TPointer<Scene_CTexture> m_spTextureA3;
    // The climates whose weight is above 0 somewhere in the layers (bit k for climate k): the
    // terrain's program reads only these. All of them until a bake says otherwise.
    std::uint32_t m_uiClimatesUsed = 0xFFu;
    // The same by square blocks of s_iClimateBlock texels of the layers, row by row
    // (m_iClimateBlocks across and down); empty before a bake.
    static constexpr int s_iClimateBlock = 8;
    int m_iClimateBlocks = 0;
    int m_iClimateTexels = 0;
    std::vector<std::uint8_t> m_vecClimateBlocks;
    // The climates weighed somewhere under a geometry of the terrain (by the rectangle its
    // texture coordinates of the bake span, with the texels the filter reads beside it); those
    // of the whole layers without them.
    std::uint32_t m_fn_uiClimatesUnder(const Scene_CGeometry& _roGeometry) const;
    // The properties every piece of terrain shares (material, texturing), in order.
    std::vector<Scene_TPointer<Scene_CProperty>> m_vecTerrainProperties;

    float* m_fn_pfGetHeights() { return m_spHeights != nullptr ? m_spHeights->data() : nullptr; }

private:
    bool m_fn_bIsVertex(int _iX, int _iY) const { return _iX >= 0 && _iX < m_iNumVertsX && _iY >= 0 && _iY < m_iNumVertsY; }
    int m_fn_iIndex(int _iX, int _iY) const { return _iY + _iX * m_iNumVertsY; }
    bool m_fn_bCheckVertex(int _iX, int _iY) const;
    void m_fn_vMarkCityCells(Scene_CObject& _roObject);
    void m_fn_vBakeTextures(bool _bLayers);
    // A grass scene of the blades under the grass node (the scene when there is none), read
    // from the file below the data folder; the blades are handed over.
    void m_fn_vMakeGrassScene(std::unique_ptr<GrassScene>& _rpoGrass, std::vector<GrassLayer>& _rvecBlades, const std::string& _strFile,
                              float _fSectorLength);

    CStageData* m_poStage;
    std::shared_ptr<std::vector<float>> m_spHeights;
    std::shared_ptr<std::vector<LandscapeVertexInfo>> m_spVertexInfos;
    std::shared_ptr<std::vector<Scene_CPoint3>> m_spCellNormals;
    std::shared_ptr<TriangleWrapper> m_spTriangulator;
    std::vector<LandscapeClimate> m_vclimats;
    float m_fClimateWeightSum = 0.0f;
    std::string m_aszClimateTextures[CLIMAT_MAX];
    std::string m_aszSpecularTextures[3];

    // Forest placement under way.
    std::vector<std::uint8_t> m_vecForestCells;
    std::unique_ptr<CRandomUnique> m_poForestRandom;
    const ForestDesc::KitDesc* m_poForestKit = nullptr;
    const LandscapeForestModels* m_poForestModels = nullptr;
    std::vector<int> m_vecRateWarned;
    std::vector<int> m_vecFootprintWarned;
    // The field cultures.
    std::vector<LandscapeFieldMap> m_vecFieldMaps;
    std::vector<LandscapeCulture> m_vecCultures;
    std::vector<LandscapeFieldType> m_vecFieldTypes;
    // The grass.
    std::unique_ptr<GrassScene> m_poGrass;
    std::vector<GrassLayer> m_vecLastGrassBlades;
};
