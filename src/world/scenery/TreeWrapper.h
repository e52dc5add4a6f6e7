// The tree wrapper: one tree of our tree kit turned into scene geometry (a node of branch strips,
// one of frond strips and one of leaf cards, each with a geometry per level of detail, a node of
// two crossed billboards and, when asked, a horizontal billboard), with the kit's tree kept
// alive so that the forest can move it, let the kit choose its level of detail and copy the
// kit's per-frame results into the geometry. Instances share their master's geometry data.
#pragma once

#include "scene/AlphaProperty.h"
#include "scene/BillboardNode.h"
#include "scene/Color.h"
#include "scene/Node.h"
#include "scene/Point3.h"
#include "scene/TriShape.h"
#include "scene/TriStrips.h"
#include "world/scenery/TreeKitHolder.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TreeWrapper : public TreeKitHolder
{
public:
    // The programs of the shader library the tree geometry is drawn with.
    static constexpr const char* s_szTreeShader = "TreeBranch";
    static constexpr const char* s_szLeafShader = "TreeLeaf";
    // The alpha reference every level starts with (the kit's fade for a level fully shown).
    static constexpr std::uint8_t s_ucAlphaReference = 84;
    // Above this branch or frond fade the level is hidden.
    static constexpr int s_iHiddenFade = 250;

    // Collects the geometry data an update changed (in place of marking it).
    using ChangedData = std::vector<Scene_CGeometryData*>;

    explicit TreeWrapper(bool _bInstance = false);
    ~TreeWrapper();
    TreeWrapper(const TreeWrapper&) = delete;
    TreeWrapper& operator=(const TreeWrapper&) = delete;

    // Loads and computes a tree file with the settings of _roSettings, then builds its geometry and
    // nodes. False when the kit cannot load or compute the file.
    bool LoadTree(const std::string& _strFile, const TreeWrapper& _roSettings, const Scene_CColor& _roBillboardColor, std::uint32_t _uiSeed,
                  float _fSize = -1.0f, float _fSizeVariance = -1.0f);
    // A new instance of this tree, sharing its geometry data; when the kit refuses, the run log
    // gets the kit's error and the instance has no kit.
    TreeWrapper* MakeInstance();
    // Places the tree: the kit learns its position, the nodes get the placement (the billboard
    // node, which turns to the camera by itself, only translation and scale).
    void SetTransform(const Scene_CMatrix3& _roRotation, const Scene_CPoint3& _roPosition, float _fScale);
    // Per frame, in this order; each marks the data it changes unless given a collector.
    void UpdateLeafLod(ChangedData* _pvecChanged = nullptr);
    void UpdateBranchLod(ChangedData* _pvecChanged = nullptr);
    void UpdateFrondLod(ChangedData* _pvecChanged = nullptr);
    void UpdateBillboards(ChangedData* _pvecChanged = nullptr);
    // Lets go of the kit's tree and of every scene object (shared data only by a master).
    void Release();

    // Settings read by LoadTree from the settings wrapper.
    bool m_bSelfShadow = false;
    // 0 none, 1 in the vertex program, 2 on the processor by the kit.
    int m_iWindMode = 0;
    bool m_bShaderLeaves = false;
    bool m_bNormals = true;
    bool m_bHorizontalBillboard = false;
    int m_iNumLeafRockingGroups = 3;
    bool m_bShowLeaves = true;
    bool m_bShowBranches = true;
    bool m_bShowFronds = true;
    bool m_bShowBillboards = true;

    bool IsInstance() const { return m_bInstance; }
    bool IsLeafShaderOn() const { return m_bLeafShaderOn; }
    bool IsTreeShaderOn() const { return m_bTreeShaderOn; }

    Scene_CPoint3 GetBoundingBoxSize() const;
    // The box's centre plus the kit's position of the tree.
    Scene_CPoint3 GetBoundingBoxCenter() const;
    const std::array<float, 6>& GetBoundingBox() const { return m_afBoundingBox; }
    // Takes the box again from the kit.
    void RefreshBoundingBox();

    // New references on the nodes (null before a build).
    Scene_TPointer<Scene_CNode> GetBranchNode() const { return m_spBranchNode; }
    Scene_TPointer<Scene_CNode> GetLeafNode() const { return m_spLeafNode; }
    Scene_TPointer<Scene_CNode> GetFrondNode() const { return m_spFrondNode; }
    Scene_TPointer<Scene_CNode> GetBillboardNode() const { return m_spBillboardNode; }
    Scene_TPointer<Scene_CNode> GetHorizontalBillboardNode() const { return m_spHorizontalNode; }

    // Passed through to the kit's tree: empty without a kit.
    TreeKit_STextures GetTextures() const;
    std::vector<float> GetBranchMaterial() const;
    std::vector<float> GetLeafMaterial() const;
    std::vector<float> GetFrondMaterial() const;
    float GetWindStrength() const;

    // The geometry, for the forest and tests.
    const std::vector<Scene_TPointer<Scene_CTriStrips>>& GetBranchGeometries() const { return m_vecBranchGeometries; }
    const std::vector<Scene_TPointer<Scene_CTriStrips>>& GetFrondGeometries() const { return m_vecFrondGeometries; }
    const std::vector<Scene_TPointer<Scene_CTriShape>>& GetLeafGeometries() const { return m_vecLeafGeometries; }
    const std::array<Scene_TPointer<Scene_CTriShape>, 2>& GetBillboardGeometries() const { return m_aspBillboards; }
    Scene_CTriShape* GetHorizontalBillboard() const { return m_spHorizontal.get(); }
    Scene_CAlphaProperty* GetBranchAlpha(int _iLevel) const { return fn_poAt(m_vecBranchAlpha, _iLevel); }
    Scene_CAlphaProperty* GetFrondAlpha(int _iLevel) const { return fn_poAt(m_vecFrondAlpha, _iLevel); }
    Scene_CAlphaProperty* GetLeafAlpha(int _iLevel) const { return fn_poAt(m_vecLeafAlpha, _iLevel); }
    Scene_CAlphaProperty* GetBillboardAlpha(int _iIndex) const { return m_aspBillboardAlpha[static_cast<std::size_t>(_iIndex & 1)].get(); }

private:
    static Scene_CAlphaProperty* fn_poAt(const std::vector<Scene_TPointer<Scene_CAlphaProperty>>& _rvec, int _iLevel)
    {
        return _iLevel >= 0 && _iLevel < static_cast<int>(_rvec.size()) ? _rvec[static_cast<std::size_t>(_iLevel)].get() : nullptr;
    }
    static Scene_CAlphaProperty* fn_poNewAlpha();
    // Attaches a program of the shader library, reporting a failure with the geometry's name.
    static bool fn_bAttachShader(Scene_CGeometry& _roGeometry, const char* _szShader);
    void fn_vBuildBranchGeometry();
    void fn_vBuildFrondGeometry();
    void fn_vBuildLeafGeometry();
    void fn_vBuildBillboardGeometry(const Scene_CColor& _roColor);
    void fn_vBuildNodes();
    // The branch or frond strips of every level: data (masters) and geometry.
    void fn_vBuildStrips(bool _bFronds);
    // Writes a level's leaf card vertices (card centres, or corners when the processor turns them).
    void fn_vWriteLeafPositions(int _iLevel);
    void fn_vUpdateStripLod(bool _bFronds, ChangedData* _pvecChanged);
    static void fn_vChanged(Scene_CGeometryData* _poData, std::uint32_t _uiArrays, ChangedData* _pvecChanged);

    bool m_bInstance;
    std::array<float, 6> m_afBoundingBox{};

    Scene_TPointer<Scene_CNode> m_spBranchNode;
    std::vector<Scene_TPointer<Scene_CTriStrips>> m_vecBranchGeometries;
    std::vector<Scene_TPointer<Scene_CTriStripsData>> m_vecBranchData;
    std::vector<Scene_TPointer<Scene_CAlphaProperty>> m_vecBranchAlpha;

    Scene_TPointer<Scene_CNode> m_spLeafNode;
    std::vector<Scene_TPointer<Scene_CTriShape>> m_vecLeafGeometries;
    std::vector<Scene_TPointer<Scene_CTriShapeData>> m_vecLeafData;
    std::vector<Scene_TPointer<Scene_CAlphaProperty>> m_vecLeafAlpha;

    Scene_TPointer<Scene_CBillboardNode> m_spBillboardNode;
    std::array<Scene_TPointer<Scene_CTriShape>, 2> m_aspBillboards;
    std::array<Scene_TPointer<Scene_CTriShapeData>, 2> m_aspBillboardData;
    std::array<Scene_TPointer<Scene_CAlphaProperty>, 2> m_aspBillboardAlpha;

    Scene_TPointer<Scene_CNode> m_spHorizontalNode;
    Scene_TPointer<Scene_CTriShape> m_spHorizontal;
    Scene_TPointer<Scene_CTriShapeData> m_spHorizontalData;
    Scene_TPointer<Scene_CAlphaProperty> m_spHorizontalAlpha;

    Scene_TPointer<Scene_CNode> m_spFrondNode;
    std::vector<Scene_TPointer<Scene_CTriStrips>> m_vecFrondGeometries;
    std::vector<Scene_TPointer<Scene_CTriStripsData>> m_vecFrondData;
    std::vector<Scene_TPointer<Scene_CAlphaProperty>> m_vecFrondAlpha;

    bool m_bLeafShaderOn = false;
    bool m_bTreeShaderOn = false;
    // The master whose data an instance shares (not owned; set while the instance is made).
    const TreeWrapper* m_poMaster = nullptr;
};
