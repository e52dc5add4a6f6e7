// A module's imposter: far from the viewer the module is drawn as a billboard of its own picture,
// rendered into a texture when the viewer has gone far enough round it.
#include "gui/draw3d/Anim.h"

#include "gui/draw/Device.h"
#include "gui/draw3d/Imposter.h"
#include "gui/draw3d/Report.h"

#include <cmath>

namespace
{
// The billboard is a little larger than the sphere, so that the picture's edge stays inside.
constexpr float BILLBOARD_MARGIN = 1.02f;
// Closer than this the module is drawn as it is.
constexpr float IMPOSTER_DISTANCE = 2600.0f;
// Lengths at or under this are treated as no direction at all, so nothing is divided by them or
// normalised from them.
constexpr float VIEWER_MIN_DISTANCE = 0.01f;
// Scales the measured angles before they are compared with ANGLE_STEP divided by the device's step
// count. With 4 steps the limit is 0.94 / 4 = 0.235, so a picture goes stale once an angle passes
// 0.235 / 0.85, about 0.276 radians.
constexpr float ANGLE_FACTOR = 0.85f;
constexpr float ANGLE_STEP = 0.94f;

Basic_CVector fnNormalised(const Basic_CVector& _roVector)
{
    Basic_CVector oResult = _roVector;
    oResult.m_fn_vNormalize();
    return oResult;
}

// The angle between the directions from _roPosition to the two points.
float fnAngleBetween(const Basic_CVector& _roPosition, const Basic_CVector& _roA, const Basic_CVector& _roB)
{
    const float fDot = fnNormalised(_roA - _roPosition).m_fn_fDot(fnNormalised(_roB - _roPosition));
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN. A
    // NaN compares false with the threshold in m_fn_vCallback, so the picture would not be marked
    // stale.
    return std::acos(fDot > 1.0f ? 1.0f : (fDot < -1.0f ? -1.0f : fDot));
}
} // namespace

Draw3D_CModule::~Draw3D_CModule() = default;

// Without a level of detail the sphere falls back to a default vector and a radius of 0, which
// m_fn_vRenderImposter reports and refuses.
Basic_CVector Draw3D_CModule::m_fn_oGetSphereCentre() const
{
    return m_poLod != nullptr ? m_poLod->m_fn_roGetCenter() : Basic_CVector();
}

float Draw3D_CModule::m_fn_fGetSphereRadius() const
{
    return m_poLod != nullptr ? m_poLod->m_fn_fGetRadius() : 0.0f;
}

// Turns the imposter on: creates it, loads its texture, then describes the billboard's list and
// vertex format. A second call does nothing while the flag is set. After a failed load the flag is
// cleared again, so a later call retries with the same imposter object.
void Draw3D_CModule::m_fn_vSetUpImposter()
{
    if (m_bUseImposter != 0)
        return;
    // Raised before the work is done because m_fn_vBuildBillboard, called at the end, reports an
    // error when it is 0.
    m_bUseImposter = 1;
    MultiAPI_CDevice* poDevice = m_oContext.m_poDevice;
    if (m_poImposter == nullptr)
        m_poImposter.reset(new Draw3D_CImposter(this, poDevice));
    Draw3D_CImposter& roImposter = *m_poImposter;
    if (poDevice != nullptr)
        poDevice->m_fn_iCommand(MultiAPI_ECommand_LoadTexture, &roImposter.m_oTexture, nullptr);
    // A texture that loaded empty could not hold the picture either.
    const MultiAPI_CTexture& roTexture = roImposter.m_oTexture;
    if (roTexture.m_iDeviceHandle < 0 || roTexture.m_iWidth <= 0 || roTexture.m_iHeight <= 0)
    {
        // With the flag back at 0, m_fn_vCallback goes on drawing the real geometry at every
        // distance.
        m_bUseImposter = 0;
        return;
    }
    MultiAPI_CPrimitiveList& roList = roImposter.m_oBillboard;
    // Four corners shared by two triangles, hence six indices.
    roList.m_iVertexCount = 4;
    roList.SetPrimitiveCount(2);
    roList.m_iIndexCapacity = 6;
    roList.m_iStride = MULTIAPI_VERTEX2DUT_STRIDE;
    roList.m_i32Flags = 0;
    roList.m_iFirstIndex = 0;
    roImposter.m_oVertexFormat.m_iRequestedFormat = poDevice->m_fn_iGetVertexFormat(false, false, true, false, 1);
    poDevice->m_fn_iCommand(MultiAPI_ECommand_CreateVertexFormat, &roImposter.m_oVertexFormat, nullptr);
    // The list points into the imposter's own arrays, so m_fn_vBuildBillboard can rewrite the
    // corners in place without touching the list again.
    roList.m_pVertices = roImposter.m_aoVertices;
    roList.m_pui16Indices = roImposter.m_aui16Indices;
    // There is no viewer yet, so the eye counts as a default vector. The callback rebuilds the
    // corners from the real viewer before it draws them.
    m_fn_vBuildBillboard(nullptr);
}

// Draws the module into its texture as seen from _roViewer, but only after m_fn_vCallback has
// marked the picture dirty. It must run outside the callback's own drawing, since it switches the
// render target.
void Draw3D_CModule::m_fn_vRenderImposter(const Basic_CMatrix& _roViewer)
{
    Draw3D_CImposter* poImposter = m_poImposter.get();
    MultiAPI_CDevice* poDevice = m_oContext.m_poDevice;
    if (poImposter == nullptr || poDevice == nullptr || poImposter->m_bDirty == 0 || m_bUseImposter == 0)
        return;
    const Basic_CVector oEye = _roViewer.m_fn_oGetRow(3);
    const Basic_CVector oCentre = m_fn_oGetSphereCentre();
    const float fRadius = m_fn_fGetSphereRadius();
    const float fDistance = (oEye - oCentre).m_fn_fNorme();
    // Checked before the render target is switched, so that this early return cannot leave a
    // target begun and not ended. The picture stays dirty.
    if (!Draw3D_fnHolds(fRadius > 0.0f, "m_fRadius>0", "Bad parameter."))
        return;

    // The texture is cleared, not the frame drawn so far: the clear follows the switch.
    poDevice->m_fn_iCommand(MultiAPI_ECommand_BeginRenderTarget, &poImposter->m_oTexture, nullptr);
    poDevice->m_fn_iCommand(MultiAPI_ECommand_Clear, &poImposter->m_oClear, nullptr);

    Draw3D_CCamera& roCamera = poImposter->m_oCamera;
    roCamera.m_fn_roPosition() = oEye;
    roCamera.m_oTarget = oCentre;
    roCamera.m_fAspect = 1.0f;
    // The focal length that makes the sphere fill the picture. At distance 3000 with radius 100 it
    // is 30, and a point 100 to the side of the centre projects to 30 * 100 / 3000 = 1, the
    // picture's edge.
    roCamera.m_fFocale = fDistance / fRadius;
    roCamera.m_fn_vLookAt();

    // The depth range just encloses the sphere, which needs an eye outside it. With distance 3000
    // and radius 100 the planes lie at 2900 and 3100; [2][2] is 15.5 and [3][2] is -44950, so
    // depth 2900 maps to 0 and 3100 to 1.
    const float fNear = fDistance - fRadius;
    const float fFar = fDistance + fRadius;
    Basic_CMatrix& roProjection = poImposter->m_oProjection;
    for (auto& afRow : roProjection.m)
        for (float& fValue : afRow)
            fValue = 0.0f;
    roProjection.m[0][0] = roProjection.m[1][1] = fDistance / fRadius;
    roProjection.m[2][2] = fFar / (fFar - fNear);
    roProjection.m[2][3] = 1.0f;
    roProjection.m[3][2] = -fNear * fFar / (fFar - fNear);
    poImposter->m_oViewPair.m_oWorldToCamera = roCamera.m_oWorldToCameraMatrix;
    poImposter->m_oViewPair.m_oCameraToWorld = roCamera.m_oCameraToWorldMatrix;

    poDevice->m_fn_iCommand(MultiAPI_ECommand_Enable3DState, nullptr, nullptr);
    poDevice->m_fn_iCommand(MultiAPI_ECommand_SetProjection, &roProjection, nullptr);
    poDevice->m_fn_iCommand(MultiAPI_ECommand_SetView, &poImposter->m_oViewPair, nullptr);
    // No world transform is applied, so the eye, the sphere centre and the geometry have to share
    // one space.
    poDevice->m_fn_iCommand(MultiAPI_ECommand_SetWorldMatrix, &poImposter->m_oIdentity, nullptr);
    // Calls the geometry directly: going through m_fn_vCallback could draw the billboard into its
    // own picture.
    m_fn_vDrawGeometry();
    poDevice->m_fn_iCommand(MultiAPI_ECommand_Disable3DState, nullptr, nullptr);
    poDevice->m_fn_iCommand(MultiAPI_ECommand_EndRenderTarget, nullptr, nullptr);

    // The angle methods measure how far a later eye has moved from this viewer.
    poImposter->m_oLastViewer = _roViewer;
    poImposter->m_bDirty = 0;
    poImposter->m_bValid = 1;
}

// Places the four corners in a square through the sphere's centre, turned towards the viewer's eye
// and kept upright.
void Draw3D_CModule::m_fn_vBuildBillboard(const Basic_CMatrix* _poViewer)
{
    if (!Draw3D_fnHolds(m_bUseImposter != 0 && m_poImposter != nullptr, "m_bUseImposter", "Imposter not initialized"))
        return;
    const Basic_CVector oEye = _poViewer != nullptr ? _poViewer->m_fn_oGetRow(3) : Basic_CVector();
    const Basic_CVector oCentre = m_fn_oGetSphereCentre();
    const Basic_CVector oForward = oCentre - oEye;
    // Forward turned a quarter round the vertical axis: (0, 0, 1) gives right (1, 0, 0), and the
    // cross product below then gives up (0, 1, 0).
    const Basic_CVector oRight = fnNormalised(Basic_CVector(oForward.z, 0.0f, -oForward.x));
    const Basic_CVector oUp = fnNormalised(oForward.m_fn_oCross(oRight));
    const float k = BILLBOARD_MARGIN * m_fn_fGetSphereRadius();
    // Order: top left, top right, bottom left, bottom right. It must stay in step with afUV, where
    // v grows downwards.
    const Basic_CVector aoCorners[4] = {oCentre + (oUp - oRight) * k, oCentre + (oUp + oRight) * k,
                                        oCentre - (oUp + oRight) * k, oCentre + (oRight - oUp) * k};
    const float afUV[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i)
    {
        MultiAPI_CVertex2DUT& roVertex = m_poImposter->m_aoVertices[i];
        roVertex.x = aoCorners[i].x;
        roVertex.y = aoCorners[i].y;
        roVertex.z = aoCorners[i].z;
        roVertex.m_uiColor = 0xFFFFFFFFu;
        roVertex.u = afUV[i][0];
        roVertex.v = afUV[i][1];
    }
}

// Measures parallax along the old line of sight. The two points are where the line from the centre
// to the last viewer pierces the sphere, in front and behind. From that viewer they coincide and
// the angle is 0; it opens as the eye moves round.
float Draw3D_CModule::m_fn_fGetVerticalAngle(const Basic_CVector& _roPosition) const
{
    if (m_poImposter == nullptr)
        return 0.0f;
    const Basic_CVector oCentre = m_fn_oGetSphereCentre();
    const float fRadius = m_fn_fGetSphereRadius();
    const Basic_CVector d = m_poImposter->m_oLastViewer.m_fn_oGetRow(3) - oCentre;
    const float fLength = d.m_fn_fNorme();
    if (fLength <= VIEWER_MIN_DISTANCE)
        return 0.0f;
    const Basic_CVector oAlong = d * (fRadius / fLength);
    return fnAngleBetween(_roPosition, oCentre + oAlong, oCentre - oAlong);
}

// Measures parallax at the sphere's side, using two points that line up from the last viewer. With
// distance 3000 and radius 100, one lies 100 aside at depth 2900 and the other 103.4 aside at
// depth 3000: the same slope, so angle 0 until the eye moves.
float Draw3D_CModule::m_fn_fGetHorizontalAngle(const Basic_CVector& _roPosition) const
{
    if (m_poImposter == nullptr)
        return 0.0f;
    const Basic_CVector oCentre = m_fn_oGetSphereCentre();
    const float fRadius = m_fn_fGetSphereRadius();
    const Basic_CVector d = m_poImposter->m_oLastViewer.m_fn_oGetRow(3) - oCentre;
    const float fLength = d.m_fn_fNorme();
    // At or inside the sphere's surface, the fLength - fRadius divisor below would be zero or
    // negative.
    if (fLength < VIEWER_MIN_DISTANCE || fLength <= fRadius)
        return 0.0f;
    const Basic_CVector w = m_poImposter->m_oLastViewer.m_fn_oGetRow(1).m_fn_oCross(d);
    // A viewer's up along the direction gives no side: no angle.
    if (w.m_fn_fNorme() <= VIEWER_MIN_DISTANCE)
        return 0.0f;
    const Basic_CVector oSide = fnNormalised(w) * fRadius;
    const Basic_CVector oA = oCentre + oSide + d * (fRadius / fLength);
    const Basic_CVector oB = oCentre + oSide * (fLength / (fLength - fRadius));
    return fnAngleBetween(_roPosition, oA, oB);
}

// Chooses per draw between the geometry, the billboard and nothing. It only marks the picture
// dirty; m_fn_vRenderImposter has to be called for it to be redrawn.
void Draw3D_CModule::m_fn_vCallback()
{
    MultiAPI_CDevice* poDevice = m_oContext.m_poDevice;
    if (m_bUseImposter == 0 || m_poImposter == nullptr || poDevice == nullptr)
    {
        m_fn_vDrawGeometry();
        return;
    }
    Draw3D_CImposter& roImposter = *m_poImposter;
    Basic_CMatrix oView;
    oView.m_fn_vSetIdentity();
    poDevice->m_fn_vGetViewState(&oView);
    Basic_CMatrix oViewer;
    // The device holds the world-to-camera view; its inverse has the eye in row 3.
    oViewer.m_fn_fInvert(&oView);
    const Basic_CVector oEye = oViewer.m_fn_oGetRow(3);
    const Basic_CVector oCentre = m_fn_oGetSphereCentre();
    const float fRadius = m_fn_fGetSphereRadius();
    const float fDistance = (oEye - oCentre).m_fn_fNorme();
    if (fDistance <= VIEWER_MIN_DISTANCE)
        return;
    const std::int32_t iSteps = poDevice->m_fn_iGetImposterSteps();
    // More steps give a smaller limit and more frequent redraws. A count of 0 or less is taken as
    // 1.
    const float fThreshold = ANGLE_STEP / static_cast<float>(iSteps > 0 ? iSteps : 1);
    // Measured from the sphere's surface: with radius 100 the geometry is drawn up to distance
    // 2700.
    if (fDistance <= fRadius + IMPOSTER_DISTANCE)
    {
        m_fn_vDrawGeometry();
        return;
    }
    // No picture has been rendered yet, so this pass only asks for one and draws nothing.
    if (roImposter.m_bValid == 0)
    {
        roImposter.m_bDirty = 1;
        return;
    }
    // A stale picture is still drawn this time; it is replaced at the next m_fn_vRenderImposter.
    if (ANGLE_FACTOR * m_fn_fGetVerticalAngle(oEye) > fThreshold || ANGLE_FACTOR * m_fn_fGetHorizontalAngle(oEye) > fThreshold)
        roImposter.m_bDirty = 1;
    m_fn_vBuildBillboard(&oViewer);
    // The billboard is drawn with the 3D state off, so the state found on entry is remembered and
    // put back for whatever follows in the list.
    const bool b3D = poDevice->m_fn_b3DStateActive();
    poDevice->m_fn_iCommand(MultiAPI_ECommand_Disable3DState, nullptr, nullptr);
    poDevice->m_fn_iCommand(MultiAPI_ECommand_SetMaterial, &roImposter.m_oMaterial, nullptr);
    poDevice->m_fn_iCommand(MultiAPI_ECommand_DrawPrimitiveList, &roImposter.m_oBillboard, nullptr);
    if (b3D)
        poDevice->m_fn_iCommand(MultiAPI_ECommand_Enable3DState, nullptr, nullptr);
}
