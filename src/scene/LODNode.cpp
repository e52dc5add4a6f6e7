// Level-of-detail nodes.
#include "scene/LODNode.h"

#include "scene/Camera.h"
#include "scene/Culler.h"

#include <algorithm>

// Chooses which children of a node reach the culler. A global level, shared by all nodes of this
// class, comes before distance; otherwise each child whose range holds the camera's distance is
// processed, so overlapping ranges can draw several at once.
SCENE_DEFINE_KIND(Scene_CLODNode, "LODNode", Scene_CNode);

int Scene_CLODNode::s_iGlobalLOD = -1;

void Scene_CLODNode::SetRange(int _iIndex, float _fNear, float _fFar)
{
    if (_iIndex < 0)
        return;
    if (_iIndex >= static_cast<int>(m_vecRanges.size()))
        m_vecRanges.resize(static_cast<std::size_t>(_iIndex) + 1);
    m_vecRanges[static_cast<std::size_t>(_iIndex)] = {_fNear, _fFar};
}

void Scene_CLODNode::m_fn_vOnVisible(Scene_CCuller& _roCuller)
{
    if (GetChildCount() == 0)
        return;
    if (s_iGlobalLOD >= 0)
    {
        // A level past the last slot falls back to it: level 5 with 3 slots takes slot 2. If that
        // slot is empty, nothing is drawn.
        if (Scene_CObject* poChild = GetAt(std::min(s_iGlobalLOD, GetChildCount() - 1)))
            _roCuller.Process(*poChild);
        return;
    }
    // The distance is taken in world space, so ranges are in world units whatever the node's
    // scale.
    const float fDistance = (GetWorldTransform() * m_oCenter - _roCuller.GetCamera().GetWorldTranslate()).Length();
    const int iRanges = std::min(GetChildCount(), static_cast<int>(m_vecRanges.size()));
    for (int i = 0; i < iRanges; ++i)
    {
        const Scene_CLODRange& roRange = m_vecRanges[static_cast<std::size_t>(i)];
        if (fDistance >= roRange.m_fNear && fDistance < roRange.m_fFar)
            if (Scene_CObject* poChild = GetAt(i))
                _roCuller.Process(*poChild);
    }
}
