// Our tree kit: a tree computed from a species file and a seed into branch and frond tubes drawn
// as one composite strip per level of detail, leaf cards and crossed billboards; each frame it
// chooses the level of detail from the kit's camera, gives fade values for the levels it blends
// (84 fully shown to 255 gone, as alpha references), bends the geometry in the wind on the
// processor and keeps the leaf table that turns leaf cards to the camera. Instances share the
// computed tree of their master and have their own position and level of detail.
#pragma once

#include "core/tools/Basic3D.h"
#include "world/treekit/TreeSpecies.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Vertices shared by every level of a strip geometry (branches or fronds).
struct TreeKit_SVertices
{
    std::vector<Basic_CVector> m_vecPositions;
    std::vector<Basic_CVector> m_vecNormals;
    // Static lighting: the light reaching each vertex, RGBA bytes.
    std::vector<std::array<std::uint8_t, 4>> m_vecColors;
    std::vector<std::array<float, 2>> m_vecTexCoords;
    // Which of the local wind matrices moves the vertex, and how much (0 rooted, 1 free).
    std::vector<std::uint8_t> m_vecWindIndices;
    std::vector<float> m_vecWindWeights;
};

struct TreeKit_SLeafCard
{
    Basic_CVector m_oCenter;
    Basic_CVector m_oNormal;
    std::array<std::uint8_t, 4> m_aColor{};
    std::array<std::array<float, 2>, 4> m_aTexCoords{};
    std::uint8_t m_ucWindIndex = 0;
    float m_fWindWeight = 0.0f;
    // The entry of the leaf table whose corners the card takes.
    std::uint8_t m_ucTableIndex = 0;
};

// A level of a strip geometry: the shared vertices (wind-bent when the processor computed the
// wind), its strip of vertex indices.
struct TreeKit_SStripGeometry
{
    const TreeKit_SVertices* m_poVertices = nullptr;
    const std::vector<Basic_CVector>* m_poPositions = nullptr;
    const std::vector<std::uint16_t>* m_poStrip = nullptr;
    // Projected shadow coordinates: our trees carry none.
    const std::vector<std::array<float, 2>>* m_poShadowTexCoords = nullptr;
};

// A level of leaves: its cards and the size factor the level applies to the leaf table.
struct TreeKit_SLeafGeometry
{
    const std::vector<TreeKit_SLeafCard>* m_poCards = nullptr;
    float m_fSizeAdjustment = 1.0f;
};

// The leaf levels shown at the current level of detail: one, or two while one blends into the
// next, each with its fade.
struct TreeKit_SLeafLod
{
    int m_iNumActive = 0;
    std::array<int, 2> m_aiLevels{-1, -1};
    std::array<int, 2> m_aiFades{255, 255};
};

struct TreeKit_SBillboard
{
    bool m_bActive = false;
    int m_iFade = 255;
    std::array<std::array<float, 2>, 4> m_aTexCoords{};
};

// The billboards: corners (bottom left, bottom right, top right, top left) of the two vertical
// ones in the frame of a node that faces the camera (x towards it, z up) and of the horizontal
// one seen from above; the two vertical cards show the two views of the billboard image nearest
// the camera's heading and blend between them.
struct TreeKit_SBillboardGeometry
{
    std::array<Basic_CVector, 4> m_aoVerticalCorners{};
    std::array<Basic_CVector, 4> m_aoHorizontalCorners{};
    std::array<TreeKit_SBillboard, 2> m_aoVertical{};
    TreeKit_SBillboard m_oHorizontal;
};

enum class TreeKit_ELighting
{
    eDynamic, // normals, lit when drawn
    eStatic,  // the light computed into vertex colours
};

enum class TreeKit_EWind
{
    eShader,    // the vertex program bends the geometry with the local matrices
    eProcessor, // ComputeWindEffects bends it
    eNone,
};

struct TreeKit_STextures
{
    std::string m_strBranch;
    std::string m_strComposite;
    std::string m_strBillboard;
};

class TreeKit_CTree
{
public:
    // Each billboard image holds four side views in its upper half and the view from above in
    // the lower half's first cell.
    static constexpr int s_iBillboardViews = 4;
    // The leaf table: entries of four corners of four floats.
    static constexpr int s_iLeafTableEntries = 8;
    static constexpr int s_iLeafTableFloats = s_iLeafTableEntries * 16;
    static constexpr int s_iFadeShown = 84;
    static constexpr int s_iFadeGone = 255;

    TreeKit_CTree();
    ~TreeKit_CTree();
    TreeKit_CTree(const TreeKit_CTree&) = delete;
    TreeKit_CTree& operator=(const TreeKit_CTree&) = delete;

    // Reads a species file; false, reported, with the reason as the current error, for a file
    // that cannot be read or is not a valid species.
    bool LoadTree(const std::string& _strPath);
    bool LoadTreeFromText(const std::string& _strText);
    const TreeKit_SSpecies& GetSpecies() const;

    // Set-up, before Compute.
    void SetWindStrength(float _fStrength, float _fLeaderOscillation = -1.0f, float _fBranchOscillation = -1.0f);
    float GetWindStrength() const { return m_fWindStrength; }
    // The first of the program's wind matrices the tree uses and how many.
    void SetLocalMatrices(int _iStart, int _iCount);
    int GetLocalMatrixStart() const { return m_iMatrixStart; }
    int GetLocalMatrixCount() const { return m_iMatrixCount; }
    void SetBranchLightingMethod(TreeKit_ELighting _eMethod) { m_aeLighting[0] = _eMethod; }
    void SetLeafLightingMethod(TreeKit_ELighting _eMethod) { m_aeLighting[1] = _eMethod; }
    void SetFrondLightingMethod(TreeKit_ELighting _eMethod) { m_aeLighting[2] = _eMethod; }
    void SetBranchWindMethod(TreeKit_EWind _eMethod) { m_aeWind[0] = _eMethod; }
    void SetLeafWindMethod(TreeKit_EWind _eMethod) { m_aeWind[1] = _eMethod; }
    void SetFrondWindMethod(TreeKit_EWind _eMethod) { m_aeWind[2] = _eMethod; }
    TreeKit_EWind GetBranchWindMethod() const { return m_aeWind[0]; }
    // The height and its variation between seeds, in place of the species' own; ignored unless
    // both are 0 or more.
    void SetTreeSize(float _fSize, float _fVariance);
    void SetNumLeafRockingGroups(int _iGroups);
    int GetNumLeafRockingGroups() const { return m_iRockingGroups; }
    // Lets the tree turn to its billboards when far (on by default; the wrapper sets it).
    void SetDropToBillboard(bool _bDrop) { m_bDropToBillboard = _bDrop; }

    // Grows the tree for a seed; the same file, size and seed always give the same tree. False,
    // with the reason as the current error, without a loaded species.
    bool Compute(const float* _pfTransform, std::uint32_t _uiSeed, bool _bCompositeStrips);
    bool IsComputed() const { return m_spModel != nullptr; }
    // A tree sharing this one's computed geometry; null, with the reason as the current error,
    // when this one is not computed or its branch geometry was deleted.
    TreeKit_CTree* MakeInstance();
    // Frees what only the computation needed (the species' text, the wind's work buffers).
    void DeleteTransientData();
    // Lets go of this tree's hold on the computed geometry.
    void DeleteBranchGeometry();
    // The last error of any tree, "" when none.
    static const std::string& GetCurrentError();

    // Light 0 for static lighting: position (3), diffuse (4), ambient (4), specular (4) and a
    // flag; every tree shares it, as it shares the camera.
    static void SetLightAttributes(int _iLight, const float* _pfAttributes);
    static void SetLightState(int _iLight, bool _bOn);
    static void SetCamera(const Basic_CVector& _roPosition, const Basic_CVector& _roDirection);
    static Basic_CVector GetCameraPosition();
    static Basic_CVector GetCameraDirection();
    // Puts light and camera back as a new program has them.
    static void ResetShared();

    // Queries.
    // Minimum corner then maximum corner.
    std::array<float, 6> GetBoundingBox() const;
    void SetTreePosition(const Basic_CVector& _roPosition) { m_oPosition = _roPosition; }
    const Basic_CVector& GetTreePosition() const { return m_oPosition; }
    TreeKit_STextures GetTextures() const;
    const std::vector<float>& GetBranchMaterial() const;
    const std::vector<float>& GetLeafMaterial() const;
    const std::vector<float>& GetFrondMaterial() const;
    // One factor per leaf level.
    const std::vector<float>& GetLeafLodSizeAdjustments() const;
    // The current leaf table (at most s_iLeafTableFloats floats).
    const std::vector<float>& GetLeafTable() const { return m_vecLeafTable; }
    int GetNumBranchLods() const;
    int GetNumFrondLods() const;
    int GetNumLeafLods() const;
    TreeKit_SStripGeometry GetBranchGeometry(int _iLevel) const;
    TreeKit_SStripGeometry GetFrondGeometry(int _iLevel) const;
    TreeKit_SLeafGeometry GetLeafGeometry(int _iLevel) const;
    // The corner of a card as the processor writes it: centre + the table's corner x the level's size.
    Basic_CVector GetLeafCorner(const TreeKit_SLeafCard& _roCard, int _iCorner, float _fSizeAdjustment) const;
    TreeKit_SBillboardGeometry GetBillboardGeometry() const;

    // Per frame.
    // Level of detail from the kit camera's distance to the tree: 1 full, 0 billboards.
    void ComputeLodLevel();
    void SetLodLevel(float _fLod) { m_fLod = _fLod < 0.0f ? 0.0f : (_fLod > 1.0f ? 1.0f : _fLod); }
    float GetLodLevel() const { return m_fLod; }
    // The branch (or frond) level drawn now and its fade.
    int GetDiscreteBranchLod() const { return fn_iDiscreteLevel(GetNumBranchLods()); }
    int GetDiscreteFrondLod() const { return fn_iDiscreteLevel(GetNumFrondLods()); }
    int GetBranchFade() const { return fn_iModelFade(); }
    TreeKit_SLeafLod GetLeafLod() const;
    // The wind's clock, in seconds.
    void SetWindTime(float _fTime);
    // Per local wind matrix (x, y, z, 0): the offset a fully free vertex moves by now; what the
    // programs read as their wind ("g_avTreeWind") and what the processor's wind bends by.
    std::vector<float> GetLocalWindOffsets() const;
    // Bends, on the processor, the branches and fronds (their positions as queried) and turns
    // the leaf table.
    void ComputeWindEffects(bool _bBranches, bool _bLeaves, bool _bFronds);

private:
    struct SModel;
    int fn_iDiscreteLevel(int _iLevels) const;
    int fn_iModelFade() const;
    void fn_vUpdateLeafTable();
    Basic_CVector fn_oWindOffset(int _iMatrix) const;

    std::shared_ptr<TreeKit_SSpecies> m_spSpecies;
    std::shared_ptr<const SModel> m_spModel;
    // Wind-bent positions of this tree (empty until the processor bends them).
    std::vector<Basic_CVector> m_vecBentBranches;
    std::vector<Basic_CVector> m_vecBentFronds;
    std::vector<float> m_vecLeafTable;
    float m_fWindStrength = 0.0f;
    float m_fWindTime = 0.0f;
    int m_iMatrixStart = 0;
    int m_iMatrixCount = 4;
    std::array<TreeKit_ELighting, 3> m_aeLighting{TreeKit_ELighting::eDynamic, TreeKit_ELighting::eDynamic, TreeKit_ELighting::eDynamic};
    std::array<TreeKit_EWind, 3> m_aeWind{TreeKit_EWind::eNone, TreeKit_EWind::eNone, TreeKit_EWind::eNone};
    float m_fSize = -1.0f;
    float m_fVariance = -1.0f;
    int m_iRockingGroups = 1;
    bool m_bDropToBillboard = true;
    Basic_CVector m_oPosition;
    float m_fLod = 1.0f;
};
