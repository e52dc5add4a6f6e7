// Ordering visible geometry for blending.
#include "scene/AlphaAccumulator.h"

#include "scene/AlphaProperty.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"

#include <algorithm>

void Scene_CAlphaAccumulator::Append(Scene_CGeometry& _roGeometry)
{
    const auto* poAlpha = _roGeometry.GetPropertyState().Get<Scene_CAlphaProperty>();
    if (poAlpha != nullptr && poAlpha->m_bBlending && !poAlpha->m_bNoSorter)
        m_vecBlended.push_back(&_roGeometry);
    else
        m_vecVisible.push_back(&_roGeometry);
}

void Scene_CAlphaAccumulator::Finish()
{
    const Scene_CPoint3 oEye = GetCamera().GetWorldTranslate();
    const Scene_CPoint3 oDirection = GetCamera().GetWorldDirection();
    const auto fnDepth = [&](const Scene_CGeometry* _poGeometry) { return oDirection.Dot(_poGeometry->GetWorldBound().GetCenter() - oEye); };
    // Stable: blended geometry at one depth keeps the order it was found in.
    std::stable_sort(m_vecBlended.begin(), m_vecBlended.end(),
                     [&](const Scene_CGeometry* _poA, const Scene_CGeometry* _poB) { return fnDepth(_poA) > fnDepth(_poB); });
    m_vecVisible.insert(m_vecVisible.end(), m_vecBlended.begin(), m_vecBlended.end());
    m_vecBlended.clear();
}
