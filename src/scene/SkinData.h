// How a mesh follows its skeleton: per bone, the placement from the mesh's bind pose (skin
// space) into the bone's space and the vertices it moves with their weights; and the placement
// from the skeleton root's parent into skin space. Built from the bones' lists into one list of
// (bone, weight) per vertex, sorted by bone with repeats merged, that Deform runs through.
#pragma once

#include "scene/Transform.h"
#include "scene/RefObject.h"

#include <cstdint>
#include <string>
#include <vector>

class Scene_CSkinData : public Scene_CRefObject
{
public:
    struct SVertexWeight
    {
        bool operator==(const SVertexWeight&) const = default;
        std::uint16_t m_usVertex = 0;
        float m_fWeight = 0.0f;
    };
    struct SBone
    {
        bool operator==(const SBone&) const = default;
        Scene_CTransform m_oSkinToBone;
        std::vector<SVertexWeight> m_vecWeights;
    };
    // One influence on a vertex, in the per-vertex list.
    struct SInfluence
    {
        std::uint16_t m_usBone = 0;
        float m_fWeight = 0.0f;
    };

    Scene_CSkinData() = default;
    Scene_CSkinData(const Scene_CTransform& _roRootParentToSkin, std::vector<SBone> _vecBones)
        : m_oRootParentToSkin(_roRootParentToSkin), m_vecBones(std::move(_vecBones))
    {
    }

    const Scene_CTransform& GetRootParentToSkin() const { return m_oRootParentToSkin; }
    void SetRootParentToSkin(const Scene_CTransform& _roTransform) { m_oRootParentToSkin = _roTransform; }
    const std::vector<SBone>& GetBones() const { return m_vecBones; }
    int GetBoneCount() const { return static_cast<int>(m_vecBones.size()); }
    void SetBones(std::vector<SBone> _vecBones);

    // Whether every weight and placement is a number and every vertex lies below _iVertexCount;
    // the reason otherwise.
    bool IsValid(int _iVertexCount, std::string* _pstrWhy = nullptr) const;
    // The influences of each vertex (built from the bones on first use): vertex v has entries
    // [GetVertexStart(v), GetVertexStart(v + 1)) of GetInfluences. Vertices of no bone have none.
    const std::vector<std::uint32_t>& GetVertexStarts(int _iVertexCount) const;
    const std::vector<SInfluence>& GetInfluences() const { return m_vecInfluences; }

    bool operator==(const Scene_CSkinData& _roOther) const
    {
        return m_oRootParentToSkin == _roOther.m_oRootParentToSkin && m_vecBones == _roOther.m_vecBones;
    }

private:
    void m_fn_vBuildInfluences(int _iVertexCount) const;

    Scene_CTransform m_oRootParentToSkin;
    std::vector<SBone> m_vecBones;
    // Built form, made again when the vertex count asked for changes.
    mutable int m_iBuiltVertexCount = -1;
    mutable std::vector<std::uint32_t> m_vecVertexStarts;
    mutable std::vector<SInfluence> m_vecInfluences;
};
