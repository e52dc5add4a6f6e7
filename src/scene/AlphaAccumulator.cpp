// Ordering visible geometry for blending.
#include "scene/AlphaAccumulator.h"

#include "scene/AlphaProperty.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/StencilProperty.h"
#include "scene/ZBufferProperty.h"

#include <algorithm>

// Visible geometry is split into two lists as it arrives, blended pieces that may be sorted and
// everything else, and Finish joins them again into one draw order in the visible list. Finish has
// to run after the last Append, with the camera still placed as it was for culling, since depths
// are measured from it at that moment. A blended piece with the no-sorter flag stays among the
// opaque, where it is never moved and so ends a run of sorted pieces.
void Scene_CAlphaAccumulator::Append(Scene_CGeometry& _roGeometry)
{
    const auto* poAlpha = _roGeometry.GetPropertyState().Get<Scene_CAlphaProperty>();
    if (poAlpha != nullptr && poAlpha->m_bBlending && !poAlpha->m_bNoSorter)
        m_vecBlended.push_back(&_roGeometry);
    else
        m_vecVisible.push_back(&_roGeometry);
}

bool Scene_CAlphaAccumulator::s_fn_bDepthOrdered(const Scene_CGeometry& _roGeometry)
{
    const Scene_CPropertyState& roState = _roGeometry.GetPropertyState();
    if (const auto* poAlpha = roState.Get<Scene_CAlphaProperty>(); poAlpha != nullptr && poAlpha->m_bBlending)
        return false;
    if (const auto* poStencil = roState.Get<Scene_CStencilProperty>(); poStencil != nullptr && poStencil->m_bEnabled)
        return false;
    if (const auto* poZ = roState.Get<Scene_CZBufferProperty>())
        return poZ->m_bTest && poZ->m_bWrite &&
               (poZ->m_eFunction == Scene_CAlphaProperty::eLess || poZ->m_eFunction == Scene_CAlphaProperty::eLessEqual);
    // A piece without a depth property counts as depth-ordered.
    return true;
}

void Scene_CAlphaAccumulator::Finish(bool _bOpaqueNearToFar, bool _bByFarSide)
{
    const Scene_CPoint3 oEye = GetCamera().GetWorldTranslate();
    const Scene_CPoint3 oDirection = GetCamera().GetWorldDirection();
    const auto fnDepth = [&](const Scene_CGeometry* _poGeometry) { return oDirection.Dot(_poGeometry->GetWorldBound().GetCenter() - oEye); };
    if (_bOpaqueNearToFar)
    {
        // Each run of depth-ordered geometry sorted near to far (stable: equal depths keep the
        // order they were found in); the others stay between the runs.
        m_vecDepths.resize(m_vecVisible.size());
        // Each depth is computed once here instead of in every comparison. The pairs match the
        // visible list index for index, so a run found in one is the same range in the other.
        for (std::size_t i = 0; i < m_vecVisible.size(); ++i)
            m_vecDepths[i] = {fnDepth(m_vecVisible[i]) + (_bByFarSide ? m_vecVisible[i]->GetWorldBound().GetRadius() : 0.0f), m_vecVisible[i]};
        for (std::size_t uiBegin = 0; uiBegin < m_vecVisible.size();)
        {
            std::size_t uiEnd = uiBegin;
            while (uiEnd < m_vecVisible.size() && s_fn_bDepthOrdered(*m_vecVisible[uiEnd]))
                ++uiEnd;
            std::stable_sort(m_vecDepths.begin() + static_cast<std::ptrdiff_t>(uiBegin), m_vecDepths.begin() + static_cast<std::ptrdiff_t>(uiEnd),
                             [](const auto& _roA, const auto& _roB) { return _roA.first < _roB.first; });
            // uiEnd is at the piece that ended the run, which keeps its place, so the next run
            // begins after it. With ordered pieces at 0, 1 and 3 and another kind at 2, the runs
            // are 0 to 1 and 3 alone.
            uiBegin = uiEnd + 1;
        }
        for (std::size_t i = 0; i < m_vecVisible.size(); ++i)
            m_vecVisible[i] = m_vecDepths[i].second;
    }
    // Stable: blended geometry at one depth keeps the order it was found in.
    std::stable_sort(m_vecBlended.begin(), m_vecBlended.end(),
                     [&](const Scene_CGeometry* _poA, const Scene_CGeometry* _poB) { return fnDepth(_poA) > fnDepth(_poB); });
    m_vecVisible.insert(m_vecVisible.end(), m_vecBlended.begin(), m_vecBlended.end());
    m_vecBlended.clear();
}
