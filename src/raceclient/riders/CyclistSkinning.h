// The rider model's pieces welded into one skinned mesh per level of detail: the body keeps its
// skin, every rigid piece (bicycle frame, helmet, bottle, crank, pedals) is bound wholly to the
// node that carries it. Which pieces make which level depends on the race type (time-trial
// bicycles and helmets) and on the player's rider-detail option.
#pragma once

#include "scene/Geometry.h"
#include "scene/RefObject.h"
#include "scene/SkinData.h"
#include "scene/TriShape.h"

#include <vector>

class Scene_CActorManager;

// The model's pieces, by index, as named once every shape carries its parent's name.
enum IRC2_eCyclistPiece
{
    IRC2_eCyclistPiece_Crank = 0,
    IRC2_eCyclistPiece_LeftPedal = 1,
    IRC2_eCyclistPiece_RightPedal = 2,
    IRC2_eCyclistPiece_Body1 = 3,
    IRC2_eCyclistPiece_Count = 19,
};
extern const char* const IRC2_aszCyclistPieces[IRC2_eCyclistPiece_Count];

// One merged mesh being built, with its fixed capacities. Every append is checked against them
// first: a geometry that would pass one is reported and left out whole.
class IRC2_CSkinMerge
{
public:
    static constexpr int MAX_VERTICES = 5000;
    static constexpr int MAX_TRIS = 16000; // triangle indices
    static constexpr int MAX_BONES = 50;
    static constexpr int MAX_VERTICES_PER_BONES = 3000;

    // The skinned body, its geometry untransformed with its bones and weights; false (reported)
    // when it is left out.
    bool m_fn_bAppendBody(Scene_CGeometry& _roBody);
    // A rigid piece placed by its own local transform and bound with weight 1 to its carrier;
    // false (reported) when it is left out. A carrier that is already one of the bones keeps
    // that bone's transform, the piece's vertices brought into its bind space.
    bool m_fn_bAppendPiece(Scene_CGeometry& _roPiece, Scene_CObject* _poCarrier);
    // The merged shape, skinned over the body's skeleton (the body's root parent and root
    // placement); null when nothing was appended.
    Scene_CTriShape* m_fn_poBuild() const;

    int m_fn_iGetNumVertices() const { return static_cast<int>(m_vecPositions.size()); }
    int m_fn_iGetNumIndices() const { return static_cast<int>(m_vecTriangles.size()) * 3; }
    int m_fn_iGetNumBones() const { return static_cast<int>(m_vecBones.size()); }
    int m_fn_iGetNumWeights(int _iBone) const;

private:
    // Room for a geometry of that size, reported when there is none.
    bool m_fn_bFits(const Scene_CTriShapeData& _roData) const;
    // The bone of a node (added with the transform when missing); -1, reported, when all 50 are
    // taken.
    int m_fn_iBone(Scene_CObject* _poNode, const Scene_CTransform& _roSkinToBone);
    // Appends the geometry's arrays through a placement.
    void m_fn_vAppendData(const Scene_CTriShapeData& _roData, const Scene_CTransform& _roPlace);
    // A weight for a bone, reported (once per geometry, with the limit's text) when the bone is full.
    void m_fn_vAddWeight(int _iBone, int _iVertex, float _fWeight, const char* _szLimit, bool* _pbReported);

    std::vector<Scene_CPoint3> m_vecPositions;
    std::vector<Scene_CPoint3> m_vecNormals;
    std::vector<Scene_CPoint3> m_vecBinormals;
    std::vector<Scene_CPoint3> m_vecTangents;
    std::vector<Scene_CTexCoord> m_vecUVs;
    std::vector<std::array<std::uint16_t, 3>> m_vecTriangles;
    bool m_bHasBinormals = true;
    std::vector<Scene_CObject*> m_vecBoneNodes;
    std::vector<Scene_CSkinData::SBone> m_vecBones;
    Scene_CObject* m_poRootParent = nullptr;
    Scene_CTransform m_oRootParentToSkin;
    bool m_bHasBody = false;
};

// Renames every triangle shape of the tree "<parent>/<name>" (logged) and wraps their texture
// coordinates into [0, 1).
void IRC2_fn_vPrepareCyclistTree(Scene_CObject* _poRoot);
// The level meshes of the rider model, finest first, attached to the model's root; hands the
// level-of-detail distances to the riders' level selection. The rider-detail option is option
// 5 of the game's options; the second form takes it.
void IRC2_fn_vOptimizeCyclistSkinning(Scene_CActorManager& _roActor, std::vector<Scene_TPointer<Scene_CTriShape>>& _rvecMeshes,
                                      bool _bTimeTrial);
void IRC2_fn_vOptimizeCyclistSkinning(Scene_CActorManager& _roActor, std::vector<Scene_TPointer<Scene_CTriShape>>& _rvecMeshes,
                                      bool _bTimeTrial, int _iRiderDetail);
