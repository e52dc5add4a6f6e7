// The drag rectangle's riders and the depth in view.
#include "raceclient/cameras/Selection.h"

#include "raceclient/riders/Cyclist.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "stage/RaceSpline.h"

#include <algorithm>

void IRC2_fn_vSelectCyclistsInWindow(const Scene_CCamera& _roCamera, const CRaceSpline& _roSpline,
                                     const std::vector<IRC2_CCyclist*>& _roCyclists, int _iLeft, int _iTop, int _iRight,
                                     int _iBottom, int _iWidth, int _iHeight, std::set<IRC2_CCyclist*>& _rsetSelection)
{
    _rsetSelection.clear();
    if (_iWidth <= 0 || _iHeight <= 0)
        return;
    const float fWidth = static_cast<float>(_iWidth);
    const float fHeight = static_cast<float>(_iHeight);
    for (IRC2_CCyclist* poCyclist : _roCyclists)
    {
        if (!poCyclist)
            continue;
        Scene_CPoint3 oRight;
        Scene_CPoint3 oLeft;
        _roSpline.fnGetBorders(poCyclist->m_fn_fGetDisplayedPosition(), &oRight, &oLeft, true);
        const Scene_CPoint3 oPosition = oLeft + (oRight - oLeft) * poCyclist->m_fn_fGetDisplayedLine();
        float x = 0.0f;
        float y = 0.0f;
        if (!_roCamera.WorldPtToScreenPt(oPosition, x, y))
            continue;
        if (static_cast<float>(_iLeft) / fWidth <= x && x <= static_cast<float>(_iRight) / fWidth &&
            1.0f - static_cast<float>(_iBottom) / fHeight <= y && y <= 1.0f - static_cast<float>(_iTop) / fHeight)
            _rsetSelection.insert(poCyclist);
    }
}

namespace {

// A world point through a camera's view and projection: its clip coordinates.
void fnToClip(const Scene_CPoint3& _roPoint, const Render_SMatrix& _roMatrix, float _afClip[4])
{
    for (int k = 0; k < 4; ++k)
        _afClip[k] = _roPoint.x * _roMatrix.m[0][k] + _roPoint.y * _roMatrix.m[1][k] + _roPoint.z * _roMatrix.m[2][k] + _roMatrix.m[3][k];
}

} // namespace

float IRC2_fn_fGetDepthInView(const Scene_CPoint3& _roPoint, const Scene_CCamera& _roCamera)
{
    float afClip[4];
    fnToClip(_roPoint, Render_CRenderer::s_fn_oViewOf(_roCamera) * Render_CRenderer::s_fn_oProjectionOf(_roCamera), afClip);
    const float fDepth = afClip[3] != 0.0f ? afClip[2] / afClip[3] : afClip[2];
    // A point behind the eye divides by a negative w: beyond the far plane.
    if (afClip[3] < 0.0f)
        return 1.0f;
    return std::clamp(fDepth, 0.0f, 1.0f);
}

float IRC2_fn_fGetShownDepthInView(const Scene_CPoint3& _roPoint, const Scene_CCamera& _roCamera, unsigned _uiKey)
{
    const float fDepth = IRC2_fn_fGetDepthInView(_roPoint, _roCamera);
    Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent();
    float fX = 0.0f;
    float fY = 0.0f;
    if (poRenderer == nullptr || fDepth >= 1.0f || !_roCamera.WorldPtToScreenPt(_roPoint, fX, fY))
        return fDepth;
    Render_CDepthProbes& roProbes = poRenderer->GetDepthProbes();
    float fDrawn = 1.0f;
    const bool bAnswered = roProbes.m_fn_bGetAnswer(_roCamera, _uiKey, fDrawn);
    roProbes.m_fn_vAsk(_roCamera, _uiKey, fX, fY);
    if (!bAnswered)
        return fDepth;
    // Both depths back to distances along the view, where the margin is in metres: a depth z
    // comes from a distance d as (d p22 + p32) / (d p23 + p33).
    const Render_SMatrix oProjection = Render_CRenderer::s_fn_oProjectionOf(_roCamera);
    const float(&p)[4][4] = oProjection.m;
    auto fnDistance = [&](float _fDepth) {
        const float fDivisor = _fDepth * p[2][3] - p[2][2];
        return fDivisor != 0.0f ? (p[3][2] - _fDepth * p[3][3]) / fDivisor : 0.0f;
    };
    return fnDistance(fDrawn) < fnDistance(fDepth) - IRC2_s_fHiddenMargin ? 1.0f : fDepth;
}
