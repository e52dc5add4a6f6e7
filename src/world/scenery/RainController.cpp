// Rain streaks around the camera.
#include "world/scenery/RainController.h"

#include "scene/AlphaProperty.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShapeData.h"
#include "scene/VertexColorProperty.h"
#include "scene/ZBufferProperty.h"
#include "stage/StageBuilder.h"

#include <algorithm>
#include <cmath>

const char* const RainController::s_szTypeName = "RainController";
const char* const RainController::s_szTexture = "TQ_Textures/FX/Goutte.dds";

// Null just detaches the camera, and Update then leaves the drops alone. Otherwise the order
// matters: the geometry is filled from the places, which are drawn from the frustum and then
// turned by the copied camera transform.
void RainController::SetCamera(Scene_CCamera* _poCamera)
{
    m_spCamera = _poCamera;
    if (!m_spCamera)
        return;
    m_oFrustum = m_spCamera->GetViewFrustum();
    m_fn_vCopyCamera();
    GeneratePositions();
    m_fn_vCreateRainGeometry();
}

// Sizes and count take effect at the next UpdateDrops; places already in the ring keep the scatter
// of the former divisor until they are regenerated.
void RainController::SetRainParameters(float _fLength, float _fWidth, float _fIntensity, float _fDivisor)
{
    m_fLength = _fLength / _fDivisor;
    m_fWidth = _fWidth / _fDivisor;
    m_fIntensity = _fIntensity;
    m_fDivisor = _fDivisor;
    m_fHalfLength = m_fLength * 0.5f;
    m_fHalfWidth = m_fWidth / 60.0f;
    // Clamping keeps the count within the vertex buffer, and the fraction is cut off: an intensity
    // of 0.5 draws half of s_uiMaxDrops.
    const float fDrops = std::clamp(_fIntensity, 0.0f, 1.0f) * static_cast<float>(s_uiMaxDrops);
    m_uiActiveDrops = std::min(static_cast<unsigned>(fDrops), s_uiMaxDrops);
}

void RainController::m_fn_vCopyCamera() { m_oCameraWorld = m_spCamera->GetWorldTransform(); }

// Compares with the frustum the places were made for, not with last frame's, so slow zooming adds
// up until a limit is passed. Far moving from 1000 to 1000.5 regenerates nothing.
bool RainController::m_fn_bProjectionChanged() const
{
    const Scene_CFrustum& roNow = m_spCamera->GetViewFrustum();
    return std::fabs(roNow.m_fNear - m_oFrustum.m_fNear) > 0.1f || std::fabs(roNow.m_fFar - m_oFrustum.m_fFar) > 1.0f
           || std::fabs(roNow.m_fLeft - m_oFrustum.m_fLeft) > 0.001f || std::fabs(roNow.m_fTop - m_oFrustum.m_fTop) > 0.001f;
}

void RainController::GeneratePositions()
{
    // Places are in camera axes, x along the view. A near of 0.1 and a far of 1000 become 1 and
    // 15, so x lies between 1 and 16.
    const float fNear = std::max(m_oFrustum.m_fNear, 1.0f);
    const float fFar = std::min(m_oFrustum.m_fFar, 15.0f);
    const float fDepth = fNear + fFar;
    const float fScatter = 1.0f / m_fDivisor;
    for (unsigned i = 0; i < s_uiRingSize; ++i)
    {
        Scene_CPoint3 oPoint;
        oPoint.x = m_oRandom.m_fn_fGetFloatRange(fNear, fDepth);
        // The side spread uses the full depth for every x, so the places fill a box rather than a
        // cone: a top of 0.5 gives y up to 8 at depth 16, before the scatter.
        oPoint.y = m_oRandom.m_fn_fGetFloatRange(m_oFrustum.m_fBottom, m_oFrustum.m_fTop) * fDepth;
        oPoint.z = m_oRandom.m_fn_fGetFloatRange(m_oFrustum.m_fLeft, m_oFrustum.m_fRight) * fDepth;
        oPoint.y += m_oRandom.m_fn_fGetFloatRange(-fScatter, fScatter);
        oPoint.z += m_oRandom.m_fn_fGetFloatRange(-fScatter, fScatter);
        // A full turn of the ring replaces each place once and leaves the cursor where it was.
        m_uiRing = (m_uiRing + 1) % s_uiRingSize;
        m_aoRing[m_uiRing] = oPoint;
    }
}

void RainController::UpdateDrops(std::vector<Scene_CPoint3>& _rvecVertices)
{
    // Each tilt leans a streak about the view direction, then turns it with the camera.
    for (unsigned i = 0; i < s_uiNumTilts; ++i)
    {
        const float fAngle = m_oRandom.m_fn_fGetFloatRange(-0.1f, 0.1f) + 0.2f;
        m_uiTilt = (m_uiTilt + 1) % s_uiNumTilts;
        m_aoTilts[m_uiTilt] = m_oCameraWorld.m_oRotate * Scene_CMatrix3::s_fn_oRotation(fAngle, {1.0f, 0.0f, 0.0f});
    }
    // Sized for the most drops allowed; vertices past the active ones are kept out by the active
    // counts.
    _rvecVertices.resize(4 * s_uiMaxDrops);
    const Scene_CPoint3& roCenter = m_oCameraWorld.m_oTranslate;
    const float hw = m_fHalfWidth;
    const float hl = m_fHalfLength;
    for (unsigned uiDrop = 0; uiDrop < m_uiActiveDrops; ++uiDrop)
    {
        // The cursor carries over between frames, so drops go on from the next places in the ring
        // instead of starting again at the first.
        m_uiRing = (m_uiRing + 1) % s_uiRingSize;
        const Scene_CPoint3& roPlace = m_aoRing[m_uiRing];
        m_uiTilt = (m_uiTilt + 1) % s_uiNumTilts;
        const Scene_CMatrix3& roTilt = m_aoTilts[m_uiTilt];
        Scene_CPoint3* poCorner = &_rvecVertices[4 * uiDrop];
        // Corners 0 and 1 are one end of the streak, 2 and 3 the other; texture coordinates and
        // triangles rely on this order.
        poCorner[0] = roTilt * (roPlace + Scene_CPoint3(0.0f, -hw, -hl)) + roCenter;
        poCorner[1] = roTilt * (roPlace + Scene_CPoint3(0.0f, hw, -hl)) + roCenter;
        poCorner[2] = roTilt * (roPlace + Scene_CPoint3(0.0f, -hw, hl)) + roCenter;
        poCorner[3] = roTilt * (roPlace + Scene_CPoint3(0.0f, hw, hl)) + roCenter;
    }
}

void RainController::m_fn_vCreateRainGeometry()
{
    const unsigned uiVertices = 4 * s_uiMaxDrops;
    std::vector<Scene_CColor> vecColors(uiVertices, Scene_CColor{1.0f, 1.0f, 1.0f, 0.8f});
    std::vector<Scene_CTexCoord> vecUV(uiVertices);
    // Corners 0 to 3 get (0,0), (0,1), (1,0), (1,1): u runs along the streak, v across it.
    for (unsigned i = 0; i < uiVertices; ++i)
        vecUV[i] = {static_cast<float>((i >> 1) & 1u), static_cast<float>(i & 1u)};
    std::vector<Scene_CPoint3> vecPositions;
    UpdateDrops(vecPositions);
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    vecTriangles.reserve(2 * s_uiMaxDrops);
    for (unsigned k = 0; k < s_uiMaxDrops; ++k)
    {
        // Indices are 16 bits wide, so four times s_uiMaxDrops must not exceed 65536.
        const auto uiBase = static_cast<std::uint16_t>(4 * k);
        vecTriangles.push_back({uiBase, static_cast<std::uint16_t>(uiBase + 2), static_cast<std::uint16_t>(uiBase + 1)});
        vecTriangles.push_back({static_cast<std::uint16_t>(uiBase + 1), static_cast<std::uint16_t>(uiBase + 2), static_cast<std::uint16_t>(uiBase + 3)});
    }
    Scene_TPointer<Scene_CTriShapeData> spData = new Scene_CTriShapeData();
    spData->SetVertices(std::move(vecPositions), {}, std::move(vecColors), {std::move(vecUV)});
    spData->SetTriangles(std::move(vecTriangles));
    spData->m_eConsistency = Scene_CGeometryData::eMutable;
    spData->SetActiveVertexCount(static_cast<int>(4 * m_uiActiveDrops));
    spData->SetActiveTriangleCount(static_cast<int>(2 * m_uiActiveDrops));

    m_spGeometry = new Scene_CTriShape(spData.get());
    m_spGeometry->SetName("Rain FX");
    m_spGeometry->AddController(this);

    auto* poColors = new Scene_CVertexColorProperty();
    poColors->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
    poColors->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
    m_spGeometry->AttachProperty(poColors);
    auto* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oMap;
    oMap.m_spTexture = StageBuilder_LoadTexture(s_szTexture).get();
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    poTexturing->m_eApply = Scene_CTexturingProperty::eModulate;
    m_spGeometry->AttachProperty(poTexturing);
    auto* poAlpha = new Scene_CAlphaProperty();
    poAlpha->m_bBlending = true;
    m_spGeometry->AttachProperty(poAlpha);
    auto* poZBuffer = new Scene_CZBufferProperty();
    // Streaks leave the depth buffer alone, so a blended one does not hide what is drawn behind it
    // later.
    poZBuffer->m_bWrite = false;
    m_spGeometry->AttachProperty(poZBuffer);
}

bool RainController::TargetIsRequiredType(const Scene_CObject* _poTarget) const
{
    return _poTarget != nullptr && _poTarget->IsKindOf(Scene_CTriShape::s_oKind);
}

void RainController::Update(float _fTime, Scene_CObject* _poTarget)
{
    Scene_CTimeController::Update(_fTime, _poTarget);
    if (!m_spCamera || _poTarget != GetTarget() || !TargetIsRequiredType(_poTarget))
        return;
    auto* poData = static_cast<Scene_CTriShape*>(_poTarget)->GetTriData();
    if (poData == nullptr)
        return;
    m_fn_vCopyCamera();
    if (m_fn_bProjectionChanged())
    {
        // Remembered before regenerating, since GeneratePositions reads it and the next comparison
        // starts from it.
        m_oFrustum = m_spCamera->GetViewFrustum();
        GeneratePositions();
    }
    UpdateDrops(poData->m_vecPositions);
    poData->MarkAsChanged(Scene_CGeometryData::ePositions);
    poData->UpdateBound();
    // Set every time because SetRainParameters may have changed the drop count since.
    poData->SetActiveVertexCount(static_cast<int>(4 * m_uiActiveDrops));
    poData->SetActiveTriangleCount(static_cast<int>(2 * m_uiActiveDrops));
}
