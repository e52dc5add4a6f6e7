// The free-look camera's motion (yaw and pitch angles, a speed, moves along its own axes) and
// the orbit of a camera around the point it looks at.
#pragma once

#include "core/tools/Basic3D.h"

class C3DCameraMotion
{
public:
    void m_fn_vSwitchOn() { m_bOn = true; }
    void m_fn_vSwitchOff() { m_bOn = false; }
    bool m_fn_bIsOn() const { return m_bOn; }

    // speed += amount, never below 0.1.
    void m_fn_vChangeSpeed(float _fAmount);
    // Turns by an amount (radians); amounts below 0.005 in magnitude are ignored, and the
    // angle is brought back into [-pi, pi].
    void m_fn_vTurnYaw(float _fAmount);
    void m_fn_vTurnPitch(float _fAmount);
    void m_fn_vResetPitch() { m_fPitch = 0.0f; }

    // The matrix from yaw and pitch, with the position as translation, and its inverse.
    void m_fn_vRebuild();

    // Moves by an amount along the matrix's row 0, 1 or 2; the previous position is the one
    // before the move.
    void m_fn_vMoveX(float _fAmount) { m_fn_vMoveAlong(0, _fAmount); }
    void m_fn_vMoveY(float _fAmount) { m_fn_vMoveAlong(1, _fAmount); }
    void m_fn_vMoveZ(float _fAmount) { m_fn_vMoveAlong(2, _fAmount); }
    void m_fn_vMove(float _fAmountX, float _fAmountY, float _fAmountZ);

    // velocity = (position - previous position) / time above 0.001 s, else 0; then the
    // previous position catches up.
    void m_fn_vUpdateVelocity(float _fTime);
    void m_fn_vUpdate(float _fTime, bool _bRebuild);

    Basic_CMatrix m_oMatrix;
    Basic_CMatrix m_oInverse;
    Basic_CVector m_oPosition;
    Basic_CVector m_oPreviousPosition;
    Basic_CVector m_oVelocity;
    float m_fSpeed = 1.0f;
    bool m_bOn = false;
    float m_fYaw = 0.0f;
    float m_fPitch = 0.0f;

private:
    void m_fn_vMoveAlong(int _iRow, float _fAmount);
};

// What a camera that orbits its target keeps. The camera itself looks at its target between
// the two steps:
//     oCamera.eye = oOrbit.m_fn_oOrbitEye(fAngle, nullptr, oCamera.target, oCamera.lookUp);
//     oCamera.m_fn_vLookAt();
//     oOrbit.m_fn_vApplyPitch(&oCamera.cameraToWorld, &oCamera.worldToCamera);
class C3DCameraOrbit
{
public:
    // Turns the orbit by an angle (radians) about the vertical axis and gives the new eye:
    // target + distance x the turned direction + height x the look-up vector. A given
    // direction replaces the horizontal direction (negated, flattened and normalised).
    Basic_CVector m_fn_oOrbitEye(float _fAngle, const Basic_CVector* _poNewDirection, const Basic_CVector& _roTarget,
                                 const Basic_CVector& _roLookUp);
    // Turns the camera matrix by the orbit pitch about its own x axis, and recomputes its inverse.
    void m_fn_vApplyPitch(Basic_CMatrix* _poCameraToWorld, Basic_CMatrix* _poWorldToCamera) const;

    float m_fOrbitYaw = 0.0f;
    float m_fOrbitPitch = 0.0f;
    float m_fDistance = 0.0f;
    float m_fHeight = 0.0f;
    Basic_CVector m_oDirection{0.0f, 0.0f, 1.0f};
};
