// Skinning on the CPU.
#include "scene/SkinInstance.h"

#include "core/basic/Assert.h"
#include "scene/Object.h"

#include <cmath>

// Moves a mesh's vertices to the current pose of its skeleton and keeps the result for the frame.
// DeformForFrame checks the skin with IsValid when it needs a new copy of the mesh data, then has
// Deform write into that copy at most once per frame number. Deform reads the bones' world
// placements as they stand, so these must be up to date before the first call of a frame.
bool Scene_CSkinInstance::IsValid(int _iVertexCount, std::string* _pstrWhy) const
{
    std::string strWhy;
    if (!m_spData)
        strWhy = "a skin without data";
    else if (m_spData->GetBoneCount() != static_cast<int>(m_vecBones.size()))
        strWhy = "a skin of " + std::to_string(m_vecBones.size()) + " bones over data of " + std::to_string(m_spData->GetBoneCount());
    else
        m_spData->IsValid(_iVertexCount, &strWhy);
    if (_pstrWhy != nullptr)
        *_pstrWhy = strWhy;
    return strWhy.empty();
}

void Scene_CSkinInstance::Deform(const Scene_CPoint3* _pPositions, const Scene_CPoint3* _pNormals, int _iCount,
                                 Scene_CPoint3* _pOutPositions, Scene_CPoint3* _pOutNormals) const
{
    if (!m_spData || _iCount <= 0)
        return;
    // Each bone's placement from skin space at bind to skin space now:
    // root parent to skin × (root parent's world)⁻¹ × bone's world × skin to bone.
    const Scene_CTransform oWorldToSkin = m_spData->GetRootParentToSkin() * (m_poRootParent != nullptr ? m_poRootParent->GetWorldTransform().Inverse() : Scene_CTransform());
    struct SMatrix
    {
        float m[3][4];
    };
    const std::vector<Scene_CSkinData::SBone>& rvecBones = m_spData->GetBones();
    std::vector<SMatrix> vecMatrices(rvecBones.size());
    for (std::size_t b = 0; b < rvecBones.size(); ++b)
    {
        // A bone without an object counts as standing at the world's origin, unturned and
        // unscaled, as a missing root parent does above.
        const Scene_CTransform oBoneWorld = b < m_vecBones.size() && m_vecBones[b] != nullptr ? m_vecBones[b]->GetWorldTransform() : Scene_CTransform();
        const Scene_CTransform oBone = oWorldToSkin * oBoneWorld * rvecBones[b].m_oSkinToBone;
        for (int i = 0; i < 3; ++i)
        {
            // The uniform scale is folded into the rotation part, so that blending only has to add
            // up twelve floats per bone.
            for (int j = 0; j < 3; ++j)
                vecMatrices[b].m[i][j] = oBone.m_oRotate.m[i][j] * oBone.m_fScale;
        }
        vecMatrices[b].m[0][3] = oBone.m_oTranslate.x;
        vecMatrices[b].m[1][3] = oBone.m_oTranslate.y;
        vecMatrices[b].m[2][3] = oBone.m_oTranslate.z;
    }

    // The starts must be asked for before the influences are read: this call is what builds both
    // lists for _iCount vertices.
    const std::vector<std::uint32_t>& rvecStarts = m_spData->GetVertexStarts(_iCount);
    const std::vector<Scene_CSkinData::SInfluence>& rvecInfluences = m_spData->GetInfluences();
    for (int v = 0; v < _iCount; ++v)
    {
        const std::uint32_t uiBegin = rvecStarts[static_cast<std::size_t>(v)];
        const std::uint32_t uiEnd = rvecStarts[static_cast<std::size_t>(v) + 1];
        if (uiBegin == uiEnd)
        {
            if (_pPositions != nullptr && _pOutPositions != nullptr)
                _pOutPositions[v] = _pPositions[v];
            if (_pNormals != nullptr && _pOutNormals != nullptr)
                _pOutNormals[v] = _pNormals[v];
            continue;
        }
        // The weighted sum of the bones' matrices, applied once.
        float m[3][4] = {};
        // The weights are used as they are, not brought to a sum of 1. With bones that have not
        // moved from bind, weights 0.5 and 0.5 leave a vertex in place, while 0.5 and 0.25 would
        // give 0.75 times its position.
        for (std::uint32_t k = uiBegin; k < uiEnd; ++k)
        {
            const SMatrix& roMatrix = vecMatrices[rvecInfluences[k].m_usBone];
            const float w = rvecInfluences[k].m_fWeight;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 4; ++j)
                    m[i][j] += roMatrix.m[i][j] * w;
        }
        if (_pPositions != nullptr && _pOutPositions != nullptr)
        {
            const Scene_CPoint3 p = _pPositions[v];
            _pOutPositions[v] = {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3], m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                                 m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
        }
        if (_pNormals != nullptr && _pOutNormals != nullptr)
        {
            const Scene_CPoint3 n = _pNormals[v];
            // A normal is a direction, so the translation column is left out. Scale and blended
            // rotations change its length, which Unitize puts right.
            Scene_CPoint3 oNormal{m[0][0] * n.x + m[0][1] * n.y + m[0][2] * n.z, m[1][0] * n.x + m[1][1] * n.y + m[1][2] * n.z,
                                  m[2][0] * n.x + m[2][1] * n.y + m[2][2] * n.z};
            oNormal.Unitize();
            _pOutNormals[v] = oNormal;
        }
    }
}

Scene_CGeometryData& Scene_CSkinInstance::DeformForFrame(Scene_CGeometryData& _roBind, std::uint32_t _uiFrame)
{
    const int iCount = _roBind.GetVertexCount();
    // A new copy is needed for the first call, for other bind data (told apart by address) and
    // when the vertex count has changed. The skin's fit is checked here only, not on each frame.
    if (!m_spDeformed || m_poDeformedFrom != &_roBind || m_spDeformed->GetVertexCount() != iCount)
    {
        std::string strWhy;
        if (!IsValid(iCount, &strWhy))
        {
            if (!m_bReported)
                VZ_REPORT("skin.IsValid(vertices)", ("Skin : a skin that does not fit its mesh: " + strWhy).c_str());
            m_bReported = true;
            return _roBind;
        }
        m_spDeformed = _roBind.CreateClone();
        m_spDeformed->m_eConsistency = Scene_CGeometryData::eMutable;
        m_poDeformedFrom = &_roBind;
        // A fresh copy still holds the bind pose, so it must be deformed even if its frame number
        // equals the one kept from the copy before.
        m_bDeformedOnce = false;
    }
    if (m_bDeformedOnce && m_uiDeformedFrame == _uiFrame)
        return *m_spDeformed;
    // Normals are deformed only when there is one per position; otherwise Deform would read past
    // the end of a shorter list.
    const bool bNormals = _roBind.m_vecNormals.size() == _roBind.m_vecPositions.size();
    Deform(_roBind.m_vecPositions.data(), bNormals ? _roBind.m_vecNormals.data() : nullptr, iCount, m_spDeformed->m_vecPositions.data(),
           bNormals ? m_spDeformed->m_vecNormals.data() : nullptr);
    // The bound is taken from the new positions, so it has to follow Deform.
    m_spDeformed->UpdateBound();
    m_spDeformed->MarkAsChanged(Scene_CGeometryData::ePositions | (bNormals ? Scene_CGeometryData::eNormals : 0u));
    m_uiDeformedFrame = _uiFrame;
    m_bDeformedOnce = true;
    return *m_spDeformed;
}
