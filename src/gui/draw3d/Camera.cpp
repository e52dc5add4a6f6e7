// The 3D drawing layer's cameras and view projection.
#include "gui/draw3d/Camera.h"

#include "core/basic/Assert.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace
{
// Half the horizontal field of view of a fresh camera, in radians (54.4 degrees in all).
constexpr float DEFAULT_HALF_FIELD_OF_VIEW = 0.4747295677661896f;
// The full angle, which replaces one the projection's constructor refuses.
constexpr float DEFAULT_FIELD_OF_VIEW_DEGREES = 54.4f;
constexpr float DEFAULT_ASPECT = 1.3f;
constexpr float PI = std::numbers::pi_v<float>;

// The shortest vector a look-at accepts.
constexpr float MIN_LOOK_LENGTH = 0.001f;
// The smallest focal and field of view the field-of-view change accepts.
constexpr float MIN_FOCAL = 0.0001f;
constexpr float MIN_FIELD_OF_VIEW = 0.01f;
constexpr float MAX_FIELD_OF_VIEW = 179.99f;

// The following camera: beyond this distance from the goal it narrows to its far focal.
constexpr float FOLLOW_FAR_DISTANCE = 45.0f;
// This and the near value are half angles, passed unhalved to fn_fFocalOfDegrees: the full fields
// are 10 and 50.4 degrees.
constexpr float FOLLOW_FAR_DEGREES = 5.0f;
constexpr float FOLLOW_NEAR_DEGREES = 25.2f;
// The share of the goal's own move the target takes at once.
constexpr float FOLLOW_GOAL_SHARE = 0.9f;

// Takes half the field of view: 5 degrees give a focal of about 11.43, and 25.2 degrees about
// 2.125.
float fn_fFocalOfDegrees(float _fDegrees)
{
    return 1.0f / std::tan(_fDegrees * PI / 180.0f);
}
} // namespace

Draw3D_CCameraBase::Draw3D_CCameraBase()
    : m_fFocale(1.0f / std::tan(DEFAULT_HALF_FIELD_OF_VIEW)), m_fAspect(DEFAULT_ASPECT)
{
}

// Shared by both copy methods. The null test comes first, so a null camera is reported once and
// the comparison is skipped.
bool Draw3D_CCameraBase::m_fn_bCheckCameraMan(const Draw3D_CCameraBase* _poCameraMan) const
{
    return VZ_CHECK(_poCameraMan != nullptr, "Invalid parameter") && VZ_CHECK(this != _poCameraMan, "Invalid parameter");
}

// Turns the focal into a full angle in degrees, adds the change and turns it back. A focal of 1 is
// 90 degrees; 10 more give 100 degrees and a focal of about 0.839.
void Draw3D_CCameraBase::m_fn_vChangeFieldOfView(float _fDeltaFOVh, float _fDeltaFOVv)
{
    // A focal this small has no field of view to start from.
    if (!VZ_CHECK(std::fabs(m_fFocale) > MIN_FOCAL, "Error in focale value."))
        return;
    VZ_ASSERT(_fDeltaFOVh == _fDeltaFOVv, "Do not change aspect ratio.");
    float fFieldOfView = std::atan(1.0f / m_fFocale) * 360.0f / PI;
    const float fWanted = fFieldOfView + _fDeltaFOVh;
    // A result outside the limits is dropped, not clamped, so the angle stays what it was.
    if (_fDeltaFOVh != 0.0f && fWanted > MIN_FIELD_OF_VIEW && fWanted < MAX_FIELD_OF_VIEW)
        fFieldOfView = fWanted;
    m_fFocale = 1.0f / std::tan(PI * fFieldOfView / 360.0f);
    VZ_ASSERT(std::fabs(m_fFocale) > MIN_FOCAL, "Error in focale value.");
}

// The eye starts one unit behind the origin, looking along +z with +y up. These vectors pass the
// checks of m_fn_vLookAt, which builds the matrices from them.
Draw3D_CCamera::Draw3D_CCamera()
{
    m_oMotion.m_oPosition = Basic_CVector(0.0f, 0.0f, -1.0f);
    m_oTarget = Basic_CVector(0.0f, 0.0f, 0.0f);
    m_oGlobalLookUpVector = Basic_CVector(0.0f, 1.0f, 0.0f);
}

// Takes over the place and direction, but neither the focal nor the aspect. The matrices here
// change at the next m_fn_vLookAt.
void Draw3D_CCamera::m_fn_vCopyFrom(const Draw3D_CCameraBase* _poCameraMan)
{
    if (!m_fn_bCheckCameraMan(_poCameraMan))
        return;
    const Basic_CMatrix& roOther = _poCameraMan->m_oCameraToWorldMatrix;
    m_oMotion.m_oPosition = roOther.m_fn_oGetRow(3);
    // Row 2 is the viewing direction, so the target lies one such vector ahead of the eye.
    m_oTarget = m_oMotion.m_oPosition + roOther.m_fn_oGetRow(2);
    m_oGlobalLookUpVector = roOther.m_fn_oGetRow(1);
}

void Draw3D_CCamera::m_fn_vUpdate(float _fTime)
{
    m_oMotion.m_fn_vUpdateVelocity(_fTime);
}

// Builds both matrices from the position, target and up vector. Each check comes before the first
// write, so a refused look-at leaves the previous matrices in place.
void Draw3D_CCamera::m_fn_vLookAt()
{
    Basic_CVector oForward = m_oTarget - m_oMotion.m_oPosition;
    if (!VZ_CHECK(std::fabs(oForward.m_fn_fNorme()) > MIN_LOOK_LENGTH, "Cannot look at with a null vector .") ||
        !VZ_CHECK(std::fabs(m_oGlobalLookUpVector.m_fn_fNorme()) > MIN_LOOK_LENGTH, "Cannot look up with a null vector ."))
        return;
    oForward.m_fn_vNormalize();
    // Up +y and forward +z give right +x. The up vector is not normalized first, so its length
    // also scales what the colinearity check measures.
    Basic_CVector oRight = m_oGlobalLookUpVector.m_fn_oCross(oForward);
    if (!VZ_CHECK(std::fabs(oRight.m_fn_fNorme()) > MIN_LOOK_LENGTH, "Look up and look at vector are colinear ."))
        return;
    oRight.m_fn_vNormalize();
    // Recomputed because the global up vector need not be perpendicular to the view. Two
    // perpendicular unit vectors give a unit result, so it needs no normalizing.
    const Basic_CVector oUp = oForward.m_fn_oCross(oRight);
    m_oCameraToWorldMatrix.m_fn_vSetIdentity();
    m_oCameraToWorldMatrix.m_fn_vSetRow(0, oRight);
    m_oCameraToWorldMatrix.m_fn_vSetRow(1, oUp);
    m_oCameraToWorldMatrix.m_fn_vSetRow(2, oForward);
    m_oCameraToWorldMatrix.m_fn_vSetRow(3, m_oMotion.m_oPosition);
    // Must follow the last row written, since it inverts the finished matrix.
    m_oWorldToCameraMatrix.m_fn_fInvert(&m_oCameraToWorldMatrix);
}

void Draw3D_CAngleCamera::m_fn_vCopyFrom(const Draw3D_CCameraBase* _poCameraMan)
{
    if (!m_fn_bCheckCameraMan(_poCameraMan))
        return;
    // Has to be copied before m_fn_vComputeAngles, which reads the angles and the position from
    // it.
    m_oCameraToWorldMatrix = _poCameraMan->m_oCameraToWorldMatrix;
    m_fFocale = _poCameraMan->m_fFocale;
    m_fAspect = _poCameraMan->m_fAspect;
    m_fn_vComputeAngles();
}

void Draw3D_CAngleCamera::m_fn_vComputeAngles()
{
    const Basic_CMatrix& roMatrix = m_oCameraToWorldMatrix;
    const char* szMessage = "Cannot get Phi and Theta from WorldToCameraMatrix.";
    // acos outside [-1, 1] has no angle: both stay.
    if (VZ_CHECK(roMatrix.m[0][0] <= 1.0f, szMessage) && VZ_CHECK(roMatrix.m[0][0] >= -1.0f, szMessage) &&
        VZ_CHECK(roMatrix.m[1][1] <= 1.0f, szMessage) && VZ_CHECK(roMatrix.m[1][1] >= -1.0f, szMessage))
    {
        // acos gives an angle from 0 to pi without its sign, so a second matrix element decides
        // the sign of each angle.
        m_fPhi = std::acos(roMatrix.m[0][0]);
        if (roMatrix.m[0][2] > 0.0f)
            m_fPhi = -m_fPhi;
        m_fTheta = std::acos(roMatrix.m[1][1]);
        if (roMatrix.m[2][1] > 0.0f)
            m_fTheta = -m_fTheta;
    }
    // The position is taken even when the angles were refused. Making the previous one equal
    // leaves no apparent move from the jump.
    m_oMotion.m_oPosition = roMatrix.m_fn_oGetRow(3);
    m_oMotion.m_oPreviousPosition = m_oMotion.m_oPosition;
}

Draw3D_CFollowCamera::Draw3D_CFollowCamera()
    : m_fFarFocale(fn_fFocalOfDegrees(FOLLOW_FAR_DEGREES)), m_fNearFocale(fn_fFocalOfDegrees(FOLLOW_NEAR_DEGREES))
{
    m_fFocale = m_fNearFocale;
}

// Changes the focal and the target but not the eye's position. The look-at comes after the target
// is final, so the matrices match this step.
void Draw3D_CFollowCamera::m_fn_vUpdate(float _fTime)
{
    const float fDistance = (m_oGoal - m_oMotion.m_oPosition).m_fn_fNorme();
    const float fWanted = fDistance > FOLLOW_FAR_DISTANCE ? m_fFarFocale : m_fNearFocale;
    // Closes the share _fTime of the gap: with 0.1, a focal of 2.125 heading for 11.43 becomes
    // about 3.06.
    m_fFocale += (fWanted - m_fFocale) * _fTime;
    // If the goal moves from 0 to 10 with the target at 0 and _fTime 0.1, the target goes to 9
    // here and to 9.1 on the next line.
    m_oTarget += (m_oGoal - m_oPreviousGoal) * FOLLOW_GOAL_SHARE;
    m_oTarget += (m_oGoal - m_oTarget) * _fTime;
    // Stored after its use above; any earlier and the goal's move would come out as zero.
    m_oPreviousGoal = m_oGoal;
    m_fn_vLookAt();
    m_oMotion.m_fn_vUpdateVelocity(_fTime);
}

// Takes the full horizontal angle in degrees; dividing by 360 below halves it. The view pair is
// filled by m_fn_vSetCameraMan.
Draw3D_CProjection::Draw3D_CProjection(float _fFOVh, float _fAspect, float _fNear, float _fFar)
    : m_fAspect(_fAspect), m_fNear(_fNear), m_fFar(_fFar)
{
    if (!VZ_CHECK(std::fabs(_fFOVh) > MIN_FIELD_OF_VIEW, "Camera field of view is too small."))
        _fFOVh = DEFAULT_FIELD_OF_VIEW_DEGREES;
    // The nodes point at matrices inside this object, so rebuilding those in place needs no
    // relinking.
    m_aoCommands[0].m_fn_vSet(MultiAPI_ECommand_SetProjection, &m_oProjection, &m_aoCommands[1]);
    m_aoCommands[1].m_fn_vSet(MultiAPI_ECommand_SetView, &m_oViewPair, &m_aoCommands[2]);
    m_aoCommands[2].m_fn_vSet(MultiAPI_ECommand_Execute, nullptr, nullptr);
    m_fFocale = 1.0f / std::tan(_fFOVh * PI / 360.0f);
    m_fn_vBuildMatrices();
}

void Draw3D_CProjection::m_fn_vBuildMatrices()
{
    // Also runs on rebuilds, and only some terms are written below, so old values must be cleared
    // first.
    for (Basic_CMatrix* poMatrix : {&m_oProjection, &m_oFlatProjection})
        for (auto& raRow : poMatrix->m)
            for (float& rfValue : raRow)
                rfValue = 0.0f;
    m_oProjection.m[0][0] = m_fFocale;
    m_oProjection.m[1][1] = m_fFocale * m_fAspect;
    // Equal near and far would divide by 0: the depth terms then stay 0.
    const float fDepth = m_fFar - m_fNear;
    if (VZ_CHECK(fDepth != 0.0f, "Projection with equal near and far"))
    {
        // Maps the near plane to depth 0 and the far plane to 1. Near 1 and far 101 give 1.01 and
        // -1.01: z = 1 yields 0, and z = 101 yields 101 / 101 = 1.
        m_oProjection.m[2][2] = m_fFar / fDepth;
        m_oProjection.m[3][2] = -m_fNear * m_fFar / fDepth;
    }
    // Copies the view depth into w, for the perspective divide.
    m_oProjection.m[2][3] = 1.0f;

    m_oFlatProjection.m[0][0] = m_fFocale;
    m_oFlatProjection.m[1][1] = m_fFocale * m_fAspect;
    m_oFlatProjection.m[2][2] = 1.0f;
    m_oFlatProjection.m[3][3] = 1.0f;

    // A zero aspect has no vertical planes: their terms stay 0 (nothing is culled by them).
    const float fHorizontal = std::sqrt(m_fFocale * m_fFocale + 1.0f);
    // Dividing by the length makes the plane's normal a unit vector, so m_fn_iIsSphereVisible can
    // compare its result directly with a radius. A focal of 1 gives 0.7071 for both terms.
    m_afSidePlanes[0] = m_fFocale / fHorizontal;
    m_afSidePlanes[1] = 1.0f / fHorizontal;
    m_afSidePlanes[2] = m_afSidePlanes[3] = 0.0f;
    if (VZ_CHECK(m_fAspect != 0.0f, "Projection with a null aspect"))
    {
        const float fInverseAspect = 1.0f / m_fAspect;
        const float fVertical = std::sqrt(m_fFocale * m_fFocale + fInverseAspect * fInverseAspect);
        // The sign has no effect on the culling, which tests the term both added and subtracted.
        m_afSidePlanes[2] = -m_fFocale / fVertical;
        m_afSidePlanes[3] = fInverseAspect / fVertical;
    }
}

// Copies the matrices, so it must be called again after the camera moves, once its own matrices
// are up to date. The focal comes separately through m_fn_vCopyFocalFrom.
void Draw3D_CProjection::m_fn_vSetCameraMan(const Draw3D_CCameraBase* _poCameraMan)
{
    if (!VZ_CHECK(_poCameraMan != nullptr, "Invalid parameter."))
        return;
    m_oViewPair.m_oWorldToCamera = _poCameraMan->m_oWorldToCameraMatrix;
    m_oViewPair.m_oCameraToWorld = _poCameraMan->m_oCameraToWorldMatrix;
}

void Draw3D_CProjection::m_fn_vCopyFocalFrom(const Draw3D_CCameraBase* _poCameraMan)
{
    if (!VZ_CHECK(_poCameraMan != nullptr, "Invalid parameter."))
        return;
    m_fFocale = _poCameraMan->m_fFocale;
    m_fAspect = _poCameraMan->m_fAspect;
    // The projection matrices and side planes derive from focal and aspect, so they must be
    // rebuilt together; near and far stay.
    m_fn_vBuildMatrices();
}

int Draw3D_CProjection::m_fn_iIsSphereVisible(const Draw3D_CSphere* _p_oSphere, float* _pfProjectedSize,
                                              float* _pfSquaredDistance, const float* _p_fObjectFarCulling) const
{
    if (!VZ_CHECK(_p_oSphere != nullptr, "Bad parameter."))
        return 0;
    Basic_CVector oView;
    oView.m_fn_vMultiplyVertex(&m_oViewPair.m_oWorldToCamera, &_p_oSphere->m_oCenter);
    // Written before the culling, so the caller gets the distance of a culled sphere too. The
    // projected size is written only for a visible one.
    if (_pfSquaredDistance != nullptr)
        *_pfSquaredDistance = oView.m_fn_fDot(oView);
    float fFar = m_fFar;
    if (_p_fObjectFarCulling != nullptr)
    {
        VZ_ASSERT(*_p_fObjectFarCulling >= 0.0f, "Bad parameter.");
        // Replaces the far limit for this test alone; the projection matrix keeps its own.
        fFar = *_p_fObjectFarCulling;
    }
    const float r = _p_oSphere->m_fRadius;
    const float* s = m_afSidePlanes;
    // A sphere is rejected once its centre lies more than r outside one plane. With near 1 and r
    // 2, a centre at z = -0.5 passes the near test (-1.5) and one at z = -2 fails it (-3). A
    // sphere outside near a corner of the view can still pass.
    if (oView.z * s[1] + oView.x * s[0] < -r || oView.z * s[1] - oView.x * s[0] < -r || oView.z - m_fNear < -r ||
        fFar - oView.z < -r || oView.z * s[3] + oView.y * s[2] < -r || oView.z * s[3] - oView.y * s[2] < -r)
        return 0;
    // Focal 2, radius 3 and depth 12 give 0.5. Nearer than 1 the division is left out, so the size
    // stays at focal times radius instead of growing without limit.
    if (_pfProjectedSize != nullptr)
        *_pfProjectedSize = std::fabs(oView.z) >= 1.0f ? m_fFocale * r / std::fabs(oView.z) : m_fFocale * r;
    return 1;
}
