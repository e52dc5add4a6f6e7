// The 3D drawing layer's cameras and the projection that views the world through one.
//
// Vectors are rows and points are transformed as p x M (rows 0 to 2 the axes, row 3 the
// translation). The world is left-handed: a camera looks along its own +z axis. A camera keeps
// its camera-to-world matrix (rows right, up, forward, position) and its inverse, and moves
// through its C3DCameraMotion; the owner writes position, target, look-up vector, focal and
// aspect directly, then calls m_fn_vLookAt.
//
// A projection takes a copy of a camera's matrices (m_fn_vSetCameraMan) and owns a short
// command fragment - set the projection, set the view, execute a sub-list - that draws a scene
// from that camera; the owner puts the scene's list into the fragment's last node.
#pragma once

#include "core/tools/Basic3D.h"
#include "core/tools/CameraMotion.h"
#include "gui/draw/Command.h"

// What every camera keeps; the two operations are the kind's own.
class Draw3D_CCameraBase
{
public:
    // Focal of a 54.4 degree field of view, aspect 1.3, identity matrices, motion at rest.
    Draw3D_CCameraBase();
    virtual ~Draw3D_CCameraBase() = default;

    // Takes another camera's place; the other camera must exist and not be this one.
    virtual void m_fn_vCopyFrom(const Draw3D_CCameraBase* _poCameraMan) = 0;
    // Follows the camera's motion over _fTime seconds.
    virtual void m_fn_vUpdate(float _fTime) = 0;

    // Widens or narrows the field of view by a horizontal and a vertical delta in degrees,
    // which must be equal (the aspect stays). A field of view that would leave ]0.01, 179.99[
    // keeps its value. A focal of 0.0001 or less in magnitude is reported.
    void m_fn_vChangeFieldOfView(float _fDeltaFOVh, float _fDeltaFOVv);

    Basic_CVector& m_fn_roPosition() { return m_oMotion.m_oPosition; }
    const Basic_CVector& m_fn_roPosition() const { return m_oMotion.m_oPosition; }

    Basic_CMatrix m_oWorldToCameraMatrix;
    Basic_CMatrix m_oCameraToWorldMatrix;
    C3DCameraMotion m_oMotion;
    // 1 / tan(half the horizontal field of view).
    float m_fFocale;
    // Width / height.
    float m_fAspect;
    Basic_CVector m_oTarget;
    Basic_CVector m_oGlobalLookUpVector;

protected:
    // The checks every copy makes: a camera that is not this one.
    bool m_fn_bCheckCameraMan(const Draw3D_CCameraBase* _poCameraMan) const;
};

// The look-at camera: position (0, 0, -1) looking at the origin, up (0, 1, 0).
class Draw3D_CCamera : public Draw3D_CCameraBase
{
public:
    Draw3D_CCamera();

    // Position := the other camera's row 3, target := position + its row 2, look-up := its row
    // 1; the matrices are rebuilt by the next look-at.
    void m_fn_vCopyFrom(const Draw3D_CCameraBase* _poCameraMan) override;
    // Velocity := the move since the last update over _fTime (0 for 0.001 s or less).
    void m_fn_vUpdate(float _fTime) override;

    // Rebuilds both matrices from position, target and look-up vector. A null view direction,
    // a null look-up vector or the two colinear are reported and leave the matrices as they were.
    void m_fn_vLookAt();
};

// A camera that keeps two angles of its camera-to-world matrix: phi from its row 0, theta from
// its row 1.
class Draw3D_CAngleCamera : public Draw3D_CCameraBase
{
public:
    // Takes the other camera's camera-to-world matrix, focal and aspect, then the angles.
    void m_fn_vCopyFrom(const Draw3D_CCameraBase* _poCameraMan) override;
    void m_fn_vUpdate(float _fTime) override { m_oMotion.m_fn_vUpdateVelocity(_fTime); }

    // Phi and theta from the camera-to-world matrix, position and previous position from its
    // row 3. A cosine outside [-1, 1] is reported and leaves the angles as they were.
    void m_fn_vComputeAngles();

    float m_fPhi = 0.0f;
    float m_fTheta = 0.0f;
};

// A camera that follows a goal point: it narrows to its far focal when the goal is further than
// 45 units, widens to its near focal otherwise, and eases its target onto the goal.
class Draw3D_CFollowCamera : public Draw3D_CCamera
{
public:
    Draw3D_CFollowCamera();

    void m_fn_vCopyFrom(const Draw3D_CCameraBase* _poCameraMan) override { Draw3D_CCamera::m_fn_vCopyFrom(_poCameraMan); }
    void m_fn_vUpdate(float _fTime) override;

    float m_fFarFocale;
    float m_fNearFocale;
    Basic_CVector m_oGoal;
    Basic_CVector m_oPreviousGoal;
};

// A look-at camera that carries seven more values, which nothing reads.
class Draw3D_CExtendedCamera : public Draw3D_CCamera
{
public:
    float m_afValues[7] = {0.0f, 0.0f, 8.0f, 2.0f, 1.0f, 0.0f, 0.0f};
};

// The view pair sent with the set-view command: world-to-camera, then camera-to-world.
struct Draw3D_CViewPair
{
    Basic_CMatrix m_oWorldToCamera;
    Basic_CMatrix m_oCameraToWorld;
};

// A sphere, for the visibility test.
struct Draw3D_CSphere
{
    Basic_CVector m_oCenter;
    float m_fRadius = 0.0f;
};

class Draw3D_CProjection
{
public:
    // A horizontal field of view in degrees: one of 0.01 or less in magnitude is reported
    // ("Camera field of view is too small.") and a fresh camera's 54.4 degrees used instead.
    Draw3D_CProjection(float _fFOVh, float _fAspect, float _fNear, float _fFar);
    Draw3D_CProjection(const Draw3D_CProjection&) = delete;
    Draw3D_CProjection& operator=(const Draw3D_CProjection&) = delete;

    // P: zero but [0][0] focal, [1][1] focal x aspect, [2][2] far / (far - near), [2][3] 1,
    // [3][2] -near x far / (far - near); the flat projection and the side-plane terms beside.
    // Equal near and far are reported and leave the depth terms 0.
    void m_fn_vBuildMatrices();
    // Copies the camera's matrices into the view pair (taken now: a later move needs another call).
    void m_fn_vSetCameraMan(const Draw3D_CCameraBase* _poCameraMan);
    // Takes a camera's focal and aspect and rebuilds the matrices.
    void m_fn_vCopyFocalFrom(const Draw3D_CCameraBase* _poCameraMan);
    // Makes P the identity.
    void m_fn_vSetIdentityProjection() { m_oProjection.m_fn_vSetIdentity(); }

    // 1 when the sphere may be seen, 0 when it lies wholly beyond one of the six planes (the
    // far plane moved to *_pfObjectFarCulling when given). With outputs, the projected size
    // (focal x radius / distance, or focal x radius within 1 unit) and the squared distance to
    // the camera. A missing sphere or a negative culling distance is reported; 0 without sphere.
    int m_fn_iIsSphereVisible(const Draw3D_CSphere* _p_oSphere, float* _pfProjectedSize = nullptr,
                              float* _pfSquaredDistance = nullptr, const float* _p_fObjectFarCulling = nullptr) const;

    float m_fn_fGetFocal() const { return m_fFocale; }
    float m_fn_fGetAspect() const { return m_fAspect; }
    float m_fn_fGetNear() const { return m_fNear; }
    float m_fn_fGetFar() const { return m_fFar; }
    Draw3D_CViewPair* m_fn_poGetViewPair() { return &m_oViewPair; }
    Basic_CMatrix* m_fn_poGetProjection() { return &m_oProjection; }
    const Basic_CMatrix& m_fn_roGetFlatProjection() const { return m_oFlatProjection; }
    // Set projection (37), set view (36), execute (106) of the list given here.
    MultiAPI_CCommand* m_fn_poGetCommands() { return &m_aoCommands[0]; }
    void m_fn_vSetSceneList(MultiAPI_CCommand* _poList) { m_aoCommands[2].data = _poList; }

    float m_fFocale;
    float m_fAspect;
    float m_fNear;
    float m_fFar;

private:
    // The side planes' terms, read by the sphere test.
    float m_afSidePlanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Draw3D_CViewPair m_oViewPair;
    Basic_CMatrix m_oProjection;
    Basic_CMatrix m_oFlatProjection;
    MultiAPI_CCommand m_aoCommands[3];
};
