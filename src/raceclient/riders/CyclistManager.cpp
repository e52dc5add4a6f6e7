// The riders' level of detail and crowd class, each frame.
#include "raceclient/riders/CyclistManager.h"

#include "core/basic/Assert.h"
#include "raceclient/riders/Peloton.h"
#include "scene/Camera.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Sorts the riders by a distance key each frame, then hands out a level by distance and a crowd
// class by rank. The distances sit in one table shared by the whole program; until they are set
// they are the largest float, which keeps riders at level 0.
float g_afLodDistances[IRC2_CCyclistManager::s_iNumLodDistances] = {
    std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
    std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};

} // namespace

void IRC2_CCyclistManager::m_fn_vSetLodDistances(std::initializer_list<float> _lstDistances)
{
    VZ_ASSERT(_lstDistances.size() <= s_iNumLodDistances, "too many level-of-detail distances");
    int i = 0;
    for (float fDistance : _lstDistances)
        if (i < s_iNumLodDistances)
            g_afLodDistances[i++] = fDistance;
    // Overwrites what a longer earlier list left behind: {20, 40} is stored as 20, 40 and three
    // times the largest float.
    for (; i < s_iNumLodDistances; ++i)
        g_afLodDistances[i] = std::numeric_limits<float>::max();
}

float IRC2_CCyclistManager::m_fn_fGetLodDistance(int _iLevel)
{
    return _iLevel >= 0 && _iLevel < s_iNumLodDistances ? g_afLodDistances[_iLevel] : std::numeric_limits<float>::max();
}

void IRC2_CCyclistManager::m_fn_vUpdate(IRC2_CPeloton& _roPeloton, const Scene_CCamera& _roCamera)
{
    const Scene_CPoint3& roEye = _roCamera.GetWorldTranslate();
    const float fRight = _roCamera.GetViewFrustum().m_fRight;
    std::vector<std::pair<float, int>> vecKeys;
    vecKeys.reserve(static_cast<std::size_t>(_roPeloton.m_fn_iGetNumCyclists()));
    for (int i = 0; i < _roPeloton.m_fn_iGetNumCyclists(); ++i)
    {
        IRC2_CCyclist* poCyclist = _roPeloton.m_fn_poGetCyclist(i);
        // A rider without a node takes no place in the ranking, and his level and crowd class are
        // left as they were.
        if (!poCyclist->m_fn_spGetNode())
        {
            poCyclist->m_fn_vSetDisplayedNode(nullptr);
            continue;
        }
        // A narrower view lowers the key, so zooming in yields finer levels. A rider 30 away with
        // a frustum right of 0.5 has key 30, which is level 2 for distances 10, 20 and 40.
        const float fKey = (roEye - poCyclist->m_fn_roGetWorldPosition()).Length() * fRight * 2.0f;
        vecKeys.emplace_back(fKey, i);
    }
    std::sort(vecKeys.begin(), vecKeys.end(), [](const auto& _roA, const auto& _roB) { return _roA.first < _roB.first; });
    int iNumNearest = 0;
    int iNumMiddle = 0;
    for (const auto& [fKey, iIndex] : vecKeys)
    {
        IRC2_CCyclist* poCyclist = _roPeloton.m_fn_poGetCyclist(iIndex);
        VZ_ASSERT(poCyclist != nullptr && poCyclist->m_fn_iGetIndexInTeam() >= 0 && poCyclist->m_fn_iGetIndexInTeam() <= 10, "bordel");
        if (!poCyclist)
            continue;
        // A key equal to a distance stays in the nearer level; one beyond all five ends at level
        // 5.
        int iLevel = 0;
        while (iLevel < s_iNumLodDistances && fKey > g_afLodDistances[iLevel])
            ++iLevel;
        poCyclist->m_fn_vSetLODLevel(iLevel);
        if (iNumNearest < s_iNumNearest)
        {
            poCyclist->m_fn_vSetCrowdClass(0);
            ++iNumNearest;
        }
        else if (iNumMiddle < s_iNumMiddle)
        {
            poCyclist->m_fn_vSetCrowdClass(1);
            ++iNumMiddle;
        }
        else
            poCyclist->m_fn_vSetCrowdClass(2);
    }
}
