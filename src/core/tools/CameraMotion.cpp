// Free-look camera motion and orbiting.
#include "core/tools/CameraMotion.h"

#include <cmath>
#include <numbers>

namespace {

// Keeps a free-look camera's axes, position and velocity, and works out the eye and tilt of a
// camera circling a target. Turns change only the stored angles, and moves follow the matrix rows
// as last rebuilt, so a turn alters the direction of travel only after a rebuild. The orbit class
// shares no state with the free-look class and works on matrices its caller passes in.
constexpr float g_fPi = std::numbers::pi_v<float>;
constexpr float g_fTwoPi = 2.0f * g_fPi;

void fnTurn(float& _rfAngle, float _fAmount)
{
    if (_fAmount > -0.005f && _fAmount < 0.005f)
        return;
    _rfAngle += _fAmount;
    // One correction is enough while the amount stays within 2 pi: 3.0 turned by 0.5 gives 3.5,
    // which wraps to about -2.78.
    if (_rfAngle > g_fPi)
        _rfAngle -= g_fTwoPi;
    else if (_rfAngle < -g_fPi)
        _rfAngle += g_fTwoPi;
}

} // namespace

void C3DCameraMotion::m_fn_vChangeSpeed(float _fAmount)
{
    m_fSpeed += _fAmount;
    if (m_fSpeed <= 0.1f)
        m_fSpeed = 0.1f;
}

void C3DCameraMotion::m_fn_vTurnYaw(float _fAmount)
{
    fnTurn(m_fYaw, _fAmount);
}

void C3DCameraMotion::m_fn_vTurnPitch(float _fAmount)
{
    fnTurn(m_fPitch, _fAmount);
}

void C3DCameraMotion::m_fn_vRebuild()
{
    const float fCosA = std::cos(m_fYaw), fSinA = std::sin(m_fYaw);
    const float fCosB = std::cos(m_fPitch), fSinB = std::sin(m_fPitch);
    m_oMatrix.m_fn_vSetRow(0, {fCosA, 0.0f, -fSinA});
    m_oMatrix.m_fn_vSetRow(1, {fSinA * fSinB, fCosB, fCosA * fSinB});
    m_oMatrix.m_fn_vSetRow(2, {fSinA * fCosB, -fSinB, fCosA * fCosB});
    m_oMatrix.m_fn_vSetRow(3, m_oPosition);
    // Inverted last, because the inverse must include the translation row just written.
    m_oInverse.m_fn_fInvert(&m_oMatrix);
}

void C3DCameraMotion::m_fn_vMoveAlong(int _iRow, float _fAmount)
{
    m_oPreviousPosition = m_oPosition;
    // Only the position changes here; the matrix's translation row and the inverse keep the old
    // place until the next rebuild.
    m_oPosition += m_oMatrix.m_fn_oGetRow(_iRow) * _fAmount;
}

void C3DCameraMotion::m_fn_vMove(float _fAmountX, float _fAmountY, float _fAmountZ)
{
    m_fn_vMoveX(_fAmountX);
    m_fn_vMoveY(_fAmountY);
    m_fn_vMoveZ(_fAmountZ);
}

void C3DCameraMotion::m_fn_vUpdateVelocity(float _fTime)
{
    // The threshold keeps a zero or tiny time step from blowing up the division; 2 units in 0.5 s
    // give a speed of 4.
    m_oVelocity = _fTime > 0.001f ? (m_oPosition - m_oPreviousPosition) / _fTime : Basic_CVector();
    m_oPreviousPosition = m_oPosition;
}

void C3DCameraMotion::m_fn_vUpdate(float _fTime, bool _bRebuild)
{
    if (_bRebuild)
        m_fn_vRebuild();
    m_fn_vUpdateVelocity(_fTime);
}

Basic_CVector C3DCameraOrbit::m_fn_oOrbitEye(float _fAngle, const Basic_CVector* _poNewDirection,
                                            const Basic_CVector& _roTarget, const Basic_CVector& _roLookUp)
{
    if (_poNewDirection)
    {
        // The eye sits opposite the given direction, behind the target. The orbit yaw gathered so
        // far is not reset and still turns the new direction.
        Basic_CVector oDirection = -*_poNewDirection;
        oDirection.y = 0.0f;
        m_oDirection.m_fn_vNormalize(oDirection);
    }
    m_fOrbitYaw += _fAngle;
    // Turned about y the way the free-look yaw turns its axes.
    const float fCos = std::cos(m_fOrbitYaw), fSin = std::sin(m_fOrbitYaw);
    // With the starting direction (0, 0, 1), a yaw of pi/2 gives (1, 0, 0).
    const Basic_CVector oTurned(m_oDirection.x * fCos + m_oDirection.z * fSin, m_oDirection.y,
                                m_oDirection.z * fCos - m_oDirection.x * fSin);
    return _roTarget + oTurned * m_fDistance + _roLookUp * m_fHeight;
}

void C3DCameraOrbit::m_fn_vApplyPitch(Basic_CMatrix* _poCameraToWorld, Basic_CMatrix* _poWorldToCamera) const
{
    const float fCos = std::cos(m_fOrbitPitch), fSin = std::sin(m_fOrbitPitch);
    Basic_CMatrix oPitch;
    oPitch.m_fn_vSetRow(1, {0.0f, fCos, fSin});
    oPitch.m_fn_vSetRow(2, {0.0f, -fSin, fCos});
    // The product is written into the matrix that is also its operand, so the multiplication reads
    // from a copy.
    const Basic_CMatrix oCamera = *_poCameraToWorld;
    // The pitch is applied before the camera's own matrix.
    _poCameraToWorld->m_fn_vMultiply(&oCamera, &oPitch);
    _poWorldToCamera->m_fn_fInvert(_poCameraToWorld);
}
