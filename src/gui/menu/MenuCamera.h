// The menu's camera and projection: a look-at camera and the perspective view of it whose view
// pair and matrix the engine's header list points at (a left-handed world, the camera looking
// along +z; points are rows, p × M). Only what the engine's start needs: the 3D drawing layer
// brings the full cameras.
#pragma once

#include "core/tools/Basic3D.h"

// A look-at camera: camera-to-world rows right, up, forward, position; world-to-camera its
// inverse.
class Menu_CCamera
{
public:
    // Position (0, 0, -1), target the origin, up (0, 1, 0), identity matrices.
    Menu_CCamera();
    // Rebuilds both matrices from position, target and up. A null view direction, a null up or
    // the two colinear are reported and leave the matrices as they were.
    void m_fn_vLookAt();

    Basic_CVector m_oPosition;
    Basic_CVector m_oTarget;
    Basic_CVector m_oLookUp;
    Basic_CMatrix m_oWorldToCamera;
    Basic_CMatrix m_oCameraToWorld;
};

// The view pair sent with code 36: world-to-camera, then camera-to-world.
struct Menu_CViewPair
{
    Basic_CMatrix m_oWorldToCamera;
    Basic_CMatrix m_oCameraToWorld;
};

class Menu_CProjection
{
public:
    // A horizontal field of view in degrees (|fov| of 0.01 or less is reported and 48 used).
    Menu_CProjection(float _fFovDegrees, float _fAspect, float _fNear, float _fFar);
    // P: zero but [0][0] focal, [1][1] focal × aspect, [2][2] far / (far − near), [2][3] 1,
    // [3][2] −near × far / (far − near).
    void m_fn_vBuildMatrices();
    // Copies the camera's matrices into the view pair (taken now: a later move needs another call).
    void m_fn_vSetCameraMan(const Menu_CCamera* _poCamera);

    float m_fn_fGetFocal() const { return m_fFocal; }
    Menu_CViewPair* m_fn_poGetViewPair() { return &m_oViewPair; }
    Basic_CMatrix* m_fn_poGetProjection() { return &m_oProjection; }

private:
    float m_fFocal;
    float m_fAspect;
    float m_fNear;
    float m_fFar;
    Menu_CViewPair m_oViewPair;
    Basic_CMatrix m_oProjection;
};
