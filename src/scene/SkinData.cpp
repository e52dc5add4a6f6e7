// Skin weights and their per-vertex form.
#include "scene/SkinData.h"

#include <algorithm>
#include <cmath>

namespace
{
// Checks the bones' weight lists and turns them into one flat list of influences with a start
// offset for each vertex. IsValid tests the lists against a vertex count and changes nothing;
// GetVertexStarts builds the flat form again whenever the count asked for is not the one it was
// last built for. The influences match a mesh only after GetVertexStarts was called with its
// count, so callers ask for the starts first.
bool fnIsFinite(const Scene_CTransform& t)
{
    for (const auto& roRow : t.m_oRotate.m)
        for (const float f : roRow)
            if (!std::isfinite(f))
                return false;
    return std::isfinite(t.m_oTranslate.x) && std::isfinite(t.m_oTranslate.y) && std::isfinite(t.m_oTranslate.z) &&
           std::isfinite(t.m_fScale);
}
} // namespace

void Scene_CSkinData::SetBones(std::vector<SBone> _vecBones)
{
    m_vecBones = std::move(_vecBones);
    // No mesh has -1 vertices, so the next GetVertexStarts builds again even when its count has
    // not changed.
    m_iBuiltVertexCount = -1;
}

bool Scene_CSkinData::IsValid(int _iVertexCount, std::string* _pstrWhy) const
{
    std::string strWhy;
    if (!fnIsFinite(m_oRootParentToSkin))
        strWhy = "a root placement that is not a number";
    else if (m_vecBones.size() > 0xFFFF)
        strWhy = "more bones than a vertex can name";
    for (const SBone& roBone : m_vecBones)
    {
        if (!strWhy.empty())
            break;
        if (!fnIsFinite(roBone.m_oSkinToBone))
            strWhy = "a bone placement that is not a number";
        // A bone's whole list is gone through, so of several bad weights the last gives the
        // reason; the check at the top of the outer loop then stops before the next bone.
        for (const SVertexWeight& roWeight : roBone.m_vecWeights)
            if (!std::isfinite(roWeight.m_fWeight))
                strWhy = "a weight that is not a number";
            else if (roWeight.m_usVertex >= _iVertexCount)
                strWhy = "a weight on vertex " + std::to_string(roWeight.m_usVertex) + " of a mesh of " +
                         std::to_string(_iVertexCount) + " vertices";
    }
    if (_pstrWhy != nullptr)
        *_pstrWhy = strWhy;
    return strWhy.empty();
}

const std::vector<std::uint32_t>& Scene_CSkinData::GetVertexStarts(int _iVertexCount) const
{
    if (_iVertexCount != m_iBuiltVertexCount)
        m_fn_vBuildInfluences(_iVertexCount);
    return m_vecVertexStarts;
}

void Scene_CSkinData::m_fn_vBuildInfluences(int _iVertexCount) const
{
    // Every (vertex, bone, weight) of the bones' lists, sorted by vertex then bone; one bone
    // named twice for a vertex gives one influence of the summed weight. Vertices at or past the
    // count are left out (IsValid refuses such data before it is used).
    struct STriple
    {
        std::uint16_t m_usVertex;
        std::uint16_t m_usBone;
        float m_fWeight;
    };
    std::vector<STriple> vecTriples;
    for (std::size_t b = 0; b < m_vecBones.size(); ++b)
        for (const SVertexWeight& roWeight : m_vecBones[b].m_vecWeights)
            if (roWeight.m_usVertex < _iVertexCount)
                vecTriples.push_back({roWeight.m_usVertex, static_cast<std::uint16_t>(b), roWeight.m_fWeight});
    std::sort(vecTriples.begin(), vecTriples.end(), [](const STriple& a, const STriple& b) {
        return a.m_usVertex != b.m_usVertex ? a.m_usVertex < b.m_usVertex : a.m_usBone < b.m_usBone;
    });
    m_vecInfluences.clear();
    // One entry more than there are vertices, so that the last vertex has an end too. With two
    // influences on vertex 0, none on vertex 1 and one on vertex 2, the starts are 0, 2, 2, 3.
    m_vecVertexStarts.assign(static_cast<std::size_t>(std::max(0, _iVertexCount)) + 1, 0);
    std::size_t t = 0;
    for (int v = 0; v < _iVertexCount; ++v)
    {
        m_vecVertexStarts[static_cast<std::size_t>(v)] = static_cast<std::uint32_t>(m_vecInfluences.size());
        for (; t < vecTriples.size() && vecTriples[t].m_usVertex == v; ++t)
        {
            const std::size_t uiStart = m_vecVertexStarts[static_cast<std::size_t>(v)];
            // Sorting has put repeats side by side, so comparing with the last influence finds
            // them. The size test keeps the merge inside this vertex: without it, a first
            // influence of bone 4 would be added to the previous vertex's bone 4.
            if (m_vecInfluences.size() > uiStart && m_vecInfluences.back().m_usBone == vecTriples[t].m_usBone)
                m_vecInfluences.back().m_fWeight += vecTriples[t].m_fWeight;
            else
                m_vecInfluences.push_back({vecTriples[t].m_usBone, vecTriples[t].m_fWeight});
        }
    }
    m_vecVertexStarts.back() = static_cast<std::uint32_t>(m_vecInfluences.size());
    m_iBuiltVertexCount = _iVertexCount;
}
