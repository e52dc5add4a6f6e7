// The wind controller of the grass meshes.
#include "framework/grass/GFWindController.h"

#include "framework/grass/GrassEngine.h"

#include "render/Renderer.h"
#include "scene/Geometry.h"

namespace {

// One value shared by all controllers. Each controller adds up its own wind time, so a new speed
// only changes later growth and never shifts the time already reached.
float g_fWindSpeed = 2.0f;

} // namespace

float GFWindController::s_fn_fGetWindSpeed()
{
    return g_fWindSpeed;
}

void GFWindController::s_fn_vSetWindSpeed(float _fSpeed)
{
    g_fWindSpeed = _fSpeed;
}

GFWindController::GFWindController(GrassEngine* _poGrass, Render_CRenderer* _poRenderer) : m_pGrass(_poGrass), m_poRenderer(_poRenderer) {}

void GFWindController::Update(float _fTime, Scene_CObject* _poTarget)
{
    const float fLast = GetLastTime();
    // The render pass asks for time 0 before it culls: an earlier time never moves the wind.
    if (!(_fTime > fLast))
        return;
    // The step is measured from the last time read above, before the base class's Update runs.
    // From 10.0 to 10.5 at speed 2.0 the wind time grows by 1.0.
    m_fWindTime += (_fTime - fLast) * g_fWindSpeed;
    Scene_CTimeController::Update(_fTime, _poTarget);
}

Scene_CFloatsExtraData* GFWindController::s_fn_poFindOrAdd(Scene_CObject& _roTarget, const char* _szName, std::size_t _uiCount)
{
    // An array already hung under that name is reused with its size and values; the count only
    // shapes a new one.
    auto* poData = dynamic_cast<Scene_CFloatsExtraData*>(_roTarget.GetExtraData(_szName));
    if (poData == nullptr)
    {
        poData = new Scene_CFloatsExtraData(_szName, std::vector<float>(_uiCount, 0.0f));
        _roTarget.AddExtraData(poData);
    }
    return poData;
}

void GFWindController::SetTarget(Scene_CObject* _poTarget)
{
    Scene_CTimeController::SetTarget(_poTarget);
    if (_poTarget == nullptr)
    {
        // Letting go of both arrays makes OnPreDisplay return early until a target is set again.
        m_spBillboardTable = nullptr;
        m_spLOD = nullptr;
        return;
    }
    m_spBillboardTable = s_fn_poFindOrAdd(*_poTarget, s_szBillboardTable, 16);
    m_spLOD = s_fn_poFindOrAdd(*_poTarget, s_szLOD, 2);
}

void GFWindController::OnPreDisplay()
{
    if (m_pGrass == nullptr || !m_spBillboardTable || !m_spLOD)
        return;
    std::vector<float> vecTable(16, 0.0f);
    const std::array<Scene_CPoint3, 4>& raoCorners = m_pGrass->GetBillboardCorners();
    for (std::size_t k = 0; k < 4; ++k)
    {
        // Corner k fills four floats from k * 4: corner 2 writes 8 to 10, and 11 keeps its zero.
        vecTable[k * 4] = 2.0f * raoCorners[k].x;
        vecTable[k * 4 + 1] = 2.0f * raoCorners[k].y;
        vecTable[k * 4 + 2] = raoCorners[k].z;
    }
    m_spBillboardTable->SetValue(vecTable);
    float fBegin = 0.0f;
    float fRange = 0.0f;
    m_pGrass->GetFadeDistances(fBegin, fRange);
    // A fade range of 30 is written as 20.
    m_spLOD->SetValue({fBegin, fRange / 1.5f});
    // The renderer given at construction goes before the current one. With neither, the mesh's own
    // arrays are already written and only the global constants are left out.
    Render_CRenderer* poRenderer = m_poRenderer != nullptr ? m_poRenderer : Render_CRenderer::GetCurrent();
    if (poRenderer == nullptr)
        return;
    const Scene_CPoint3& roWind = m_pGrass->GetWindDirection();
    poRenderer->UpdateGlobalShaderConstant(s_szWindDirection, {roWind.x, roWind.y, roWind.z});
    poRenderer->UpdateGlobalShaderConstant(s_szTime, {m_fWindTime, 1.0f});
}

Scene_CTimeController* GFWindController::CreateClone() const
{
    auto* poClone = new GFWindController(m_pGrass, m_poRenderer);
    CopyMembers(*poClone);
    return poClone;
}

void GFWindController::CopyMembers(GFWindController& _roClone) const
{
    // The member copy carries the wind time and the last update; the extra data is the
    // clone's target's own.
    Scene_CObject* poTarget = _roClone.GetTarget();
    // The assignment also copies the two array pointers, so SetTarget must follow it to find the
    // arrays of the clone's own target; otherwise both controllers would write into the same ones.
    _roClone = *this;
    _roClone.SetTarget(poTarget);
}

bool GFWindController::TargetIsRequiredType(const Scene_CObject* _poTarget) const
{
    // The cast also accepts classes derived from the geometry; null is refused.
    return _poTarget != nullptr && dynamic_cast<const Scene_CGeometry*>(_poTarget) != nullptr;
}
