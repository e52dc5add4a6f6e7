// The forest controller: owns every tree of a stage. It loads one tree model per species and seed
// of the stage's forest kit, merges the static trees into billboard cards grouped by a quad tree
// ("Tree Group"), lays rows of cards along strips, and every frame shows the live trees nearest
// the camera as full animated models, taken from a hidden pool ("AllTrees") of instances.
// It is a time controller of the landscape's "Forests" node; it is never streamed.
#pragma once

#include "scene/AlphaProperty.h"
#include "scene/Camera.h"
#include "scene/Color.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/StencilProperty.h"
#include "scene/TexturingProperty.h"
#include "scene/TimeController.h"
#include "scene/TriShape.h"
#include "scene/VertexColorProperty.h"
#include "stage/ForestDesc.h"
#include "world/scenery/QuadTree.h"
#include "world/scenery/TreeWrapper.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CStageData;
class TreeKit_CTree;

// One model of a species and seed: its master wrapper and the instances the live trees use,
// with the properties every geometry of the model shares.
struct ForestTreeModel
{
    ForestTreeModel();
    ~ForestTreeModel();
    ForestTreeModel(const ForestTreeModel&) = delete;
    ForestTreeModel& operator=(const ForestTreeModel&) = delete;

    std::vector<std::unique_ptr<TreeWrapper>> m_vecWrappers;
    std::string m_strName;
    Scene_TPointer<Scene_CStencilProperty> m_spStencil;
    Scene_TPointer<Scene_CAlphaProperty> m_spAlpha;
    Scene_TPointer<Scene_CTexturingProperty> m_spCompositeTexturing;
    Scene_TPointer<Scene_CVertexColorProperty> m_spCompositeColors;
    // The billboard picture: on the card groups, the strips and the live trees' billboards.
    Scene_TPointer<Scene_CTexturingProperty> m_spBillboardTexturing;
    Scene_TPointer<Scene_CVertexColorProperty> m_spBillboardColors;
    std::vector<Scene_TPointer<Scene_CNode>> m_vecLiveNodes;
    unsigned m_uiUsed = 0;
    float TreeFootprintSize = 3.0f;
    float TreeShadeSize = 40.0f;
};

struct ForestLiveTree
{
    Scene_CPoint3 m_oPosition;
    int m_iModel = 0;
    float m_fScale = 1.0f;
};

// A row of trees along a segment, standing side by side: the length is how many trees the row
// holds (a last one may be cut short).
struct ForestStrip
{
    Scene_CPoint3 m_oStart;
    Scene_CPoint3 m_oEnd;
    float m_fLength = 0.0f;
};

// The static trees of one block of ground merged into one shape of camera-independent cards.
class ForestTreeGroup
{
public:
    // The cards' scale range.
    static constexpr float s_fMinScale = 0.58f;
    static constexpr float s_fMaxScale = 0.72f;
    // The side of the square blocks of ground (on a grid from the world's origin) the cards of
    // a quad-tree node are cut into: a block small enough for the view and the shadow maps'
    // slices to leave out those they do not see.
    static constexpr float s_fBlockSize = 250.0f;

    // The cards of a quad-tree node's trees, four vertices and two triangles a tree, turned and
    // scaled at random by a generator that starts again for every node, cut into one group per
    // block of ground the trees stand on (blocks in the order of their first tree).
    static std::vector<std::unique_ptr<ForestTreeGroup>> s_fn_vecBuildBlocks(TreeKit_CTree& _roKit, const std::vector<QuadTreeItem>& _rvecItems,
                                                                           const std::vector<Scene_CPoint3>& _rvecPositions,
                                                                           const Scene_CColor& _roColor);
    Scene_CTriShape* GetShape() const { return m_spShape.get(); }
    const std::vector<Scene_CPoint3>& GetPositions() const { return m_vecPositions; }
    const Scene_CBound& GetBound() const { return m_oBound; }

private:
    struct SCards;

    Scene_CBound m_oBound{{0.0f, 0.0f, 0.0f}, -1.0f};
    Scene_TPointer<Scene_CTriShape> m_spShape;
    std::vector<Scene_CPoint3> m_vecPositions;
};

class ForestController : public Scene_CTimeController
{
public:
    static const char* const s_szTypeName;
    // The most static trees a card shape holds, strips a strip shape holds.
    static constexpr unsigned s_uiTreesPerGroup = 800;
    static constexpr unsigned s_uiStripsPerGroup = 2000;
    // How far live trees are looked for.
    static constexpr float s_fLiveTreeDistance = 500.0f;

    // Reads the forests option: 2 gives 40 live trees and one model a species, 3 80 and two,
    // any other none and one. The camera is the stage build's current one.
    explicit ForestController(CStageData* _poStage = nullptr);
    ~ForestController() override;
    ForestController(const ForestController&) = delete;
    ForestController& operator=(const ForestController&) = delete;

    const char* GetTypeName() const { return s_szTypeName; }
    // Never streamed and never cloned: a stage has one.
    bool RegisterStreamables() const { return false; }
    Scene_CTimeController* CreateClone() const override { return nullptr; }
    bool TargetIsRequiredType(const Scene_CObject* _poTarget) const override { return _poTarget != nullptr; }

    void SetCamera(Scene_CCamera* _poCamera) { m_spCamera = _poCamera; }
    Scene_CCamera* GetCamera() const { return m_spCamera.get(); }
    // The kit's light 0 from the sun, the kit's static camera, and the colour of the cards.
    void SetLighting(const Scene_CLight& _roSun);
    const Scene_CColor& GetLightingColor() const { return m_oLightingColor; }

    // Loads the models of the kit's species (all, or those of the used indices; the other slots
    // take the first model loaded). Null when the kit is unknown or a model cannot be loaded.
    const ForestDesc::KitDesc* LoadRessources(const ForestDesc& _roDesc, const std::string& _strKit, const std::set<int>& _rsetUsed);
    void CreateTreeGroup(const std::vector<Scene_CPoint3>& _rvecPositions, int _iModel);
    void CreateLiveGroup(const std::vector<Scene_CPoint3>& _rvecPositions, int _iModel);
    void CreateTreeStrips(const std::vector<ForestStrip>& _rvecStrips, int _iModel);
    // After every group: the live trees' quad tree and the display node.
    void Finalize();
    // Shows the nearest live trees of the camera's view.
    void Update(float _fTime, Scene_CObject* _poTarget) override;

    int GetMaxLiveTrees() const { return m_iMaxLiveTrees; }
    int GetNumSeedsByTree() const { return m_iNumSeedsByTree; }
    const std::vector<ForestTreeModel*>& GetModels() const { return m_vecLiveTrees; }
    const std::vector<ForestLiveTree>& GetLiveTrees() const { return m_vecLiveTreeList; }
    const std::vector<std::unique_ptr<ForestTreeGroup>>& GetTreeGroups() const { return m_vecTreeGroups; }
    const QuadTree::VisibleList& GetVisible() const { return m_vecVisible; }
    Scene_CNode* GetGroupNode() const { return m_spGroupNode.get(); }
    Scene_CNode* GetDisplayNode() const { return m_spDisplayNode.get(); }
    Scene_CNode* GetAllTreesNode() const { return m_spAllTrees.get(); }
    Scene_CNode* GetStripsNode() const { return m_spStripsNode.get(); }
    const QuadTree& GetLiveQuadTree() const { return m_oLiveQuadTree; }

private:
    ForestTreeModel* m_fn_poLoadModel(const ForestDesc& _roDesc, const std::string& _strName, int _iSeed, const TreeWrapper& _roSettings);
    // The model of a slot; null for a slot out of range or left empty.
    ForestTreeModel* m_fn_poModel(int _iModel) const;
    void m_fn_vAttachUnparented(Scene_CNode* _poNode);
    static void m_fn_vRemoveChildless(QuadTreeNode* _poNode);

    CStageData* m_poStage;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    std::vector<std::unique_ptr<ForestTreeGroup>> m_vecTreeGroups;
    Scene_TPointer<Scene_CNode> m_spGroupNode;
    int m_iMaxLiveTrees = 0;
    std::vector<ForestLiveTree> m_vecLiveTreeList;
    // Slot (species index x seeds a species + seed) to model; a model may fill several slots.
    std::vector<ForestTreeModel*> m_vecLiveTrees;
    Scene_TPointer<Scene_CNode> m_spDisplayNode;
    Scene_TPointer<Scene_CNode> m_spAllTrees;
    QuadTree::VisibleList m_vecVisible;
    int m_iNumSeedsByTree = 1;
    QuadTree m_oLiveQuadTree;
    Scene_TPointer<Scene_CNode> m_spStripsNode;
    Scene_CColor m_oLightingColor{0.0f, 0.0f, 0.0f, 0.0f};
};

// The shapes of the forest a stage's build placed below a scene: the tree cards, rows and live
// trees below the landscape's "Forests" node; 0 without one.
int ForestController_fnCountShapes(Scene_CObject* _poRoot);

// The camera of the stage being built (not held): set by the stage build, read by the forest.
void ForestController_SetBuilderCamera(Scene_CCamera* _poCamera);
Scene_CCamera* ForestController_GetBuilderCamera();
