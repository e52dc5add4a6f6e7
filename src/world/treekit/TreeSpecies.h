// A tree species as its ".spt" file describes it: the trunk, the branch generations growing from
// it, the crown's outline, the leaf cards and fronds, the colours, the level-of-detail distances
// and counts and the billboard's size. The file is our own XML, documented in
// tools/vzscenery/README.md; reading checks every value before a tree may be computed from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The outline the first branch generation follows up the trunk: the length of a branch as a
// function of the height where it starts.
enum class TreeKit_ECrown
{
    eCone,     // longest at the foot, none at the top (firs)
    eSphere,   // longest half way up (oaks, beech)
    eUmbrella, // longest near the top (stone pine, acacia)
    eColumn,   // about the same all the way (poplar-like aspen)
    eFlame,    // longest a third of the way up, narrowing slowly (elm, plane)
};

struct TreeKit_SColor
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const TreeKit_SColor&) const = default;
};

// One generation of branches: how many grow from each branch of the generation before.
struct TreeKit_SBranchLevel
{
    int m_iCount = 0;           // per parent branch
    float m_fLength = 0.0f;     // as a fraction of the parent's length
    float m_fAngle = 0.0f;      // degrees away from the parent's direction
    float m_fStart = 0.0f;      // first place along the parent (0 foot, 1 tip) where they grow
    float m_fRadius = 0.0f;     // as a fraction of the parent's radius where they grow
    float m_fBend = 0.0f;       // upward (> 0) or drooping (< 0) curve over the branch's length
    int m_iSides = 0;           // around the tube
    int m_iSegments = 0;        // along the tube
    bool operator==(const TreeKit_SBranchLevel&) const = default;
};

struct TreeKit_SSpecies
{
    std::string m_strName;
    // Height in scene units and its variation either way between seeds.
    float m_fHeight = 0.0f;
    float m_fHeightVariance = 0.0f;
    // The trunk: the part of the height it rises to, its radius at the foot, its sides and
    // segments, and how far it leans between seeds.
    float m_fTrunkLength = 1.0f;
    float m_fTrunkRadius = 0.0f;
    int m_iTrunkSides = 0;
    int m_iTrunkSegments = 0;
    float m_fTrunkLean = 0.0f;
    std::vector<TreeKit_SBranchLevel> m_vecBranchLevels;
    TreeKit_ECrown m_eCrown = TreeKit_ECrown::eSphere;
    // The crown's width as a fraction of the height: the first generation's lengths are scaled
    // to reach it.
    float m_fCrownWidth = 0.5f;
    // Leaf cards, grown on the outer half of the last generation: per branch, their size in
    // scene units, and how far they spread round the branch.
    int m_iLeavesPerBranch = 0;
    float m_fLeafSize = 0.0f;
    float m_fLeafSpread = 0.0f;
    // Fronds: ribbons along the first generation (palms); none when the count is 0.
    int m_iFrondsPerBranch = 0;
    float m_fFrondWidth = 0.0f;
    TreeKit_SColor m_oBarkColor;
    TreeKit_SColor m_oLeafColor;
    TreeKit_SColor m_oFrondColor;
    // Level of detail: full detail up to the near distance, billboards from the far one.
    float m_fLodNear = 0.0f;
    float m_fLodFar = 0.0f;
    int m_iBranchLods = 0;
    int m_iLeafLods = 0;
    int m_iFrondLods = 0;
    // Materials: diffuse, ambient, specular and emissive colours and shininess (17 floats).
    std::vector<float> m_vecBranchMaterial;
    std::vector<float> m_vecLeafMaterial;
    std::vector<float> m_vecFrondMaterial;

    bool operator==(const TreeKit_SSpecies&) const = default;
};

// The limits a species file must keep.
constexpr int TREEKIT_MAX_VERTICES = 65535;
constexpr int TREEKIT_MAX_LODS = 8;
constexpr int TREEKIT_MAX_BRANCH_LEVELS = 4;

// Reads a species from the text of a ".spt" file. False, with the reason in _pstrError, for text
// that is not a species or holds a value out of range; _poSpecies is then left as it was.
bool TreeKit_fnParseSpecies(const std::string& _strText, TreeKit_SSpecies* _poSpecies, std::string* _pstrError);
// The ".spt" text of a species (what TreeKit_fnParseSpecies reads back the same).
std::string TreeKit_fnPrintSpecies(const TreeKit_SSpecies& _roSpecies);
// The vertices each kind of geometry will have once computed: branches, fronds and, per leaf
// level, leaf cards x 4.
int TreeKit_fnCountBranchVertices(const TreeKit_SSpecies& _roSpecies);
int TreeKit_fnCountFrondVertices(const TreeKit_SSpecies& _roSpecies);
int TreeKit_fnCountLeafVertices(const TreeKit_SSpecies& _roSpecies);
