// A rotation as a unit quaternion (w, x, y, z): what key-frame tracks store and blend, since
// rotations interpolate along the sphere without the shear a matrix blend would bring.
#pragma once

#include "scene/Point3.h"

class Scene_CQuaternion
{
public:
    Scene_CQuaternion() = default;
    Scene_CQuaternion(float _fW, float _fX, float _fY, float _fZ) : w(_fW), x(_fX), y(_fY), z(_fZ) {}

    // The rotation by _fAngle radians about a unit axis (right-hand rule).
    static Scene_CQuaternion s_fn_oFromAngleAxis(float _fAngle, const Scene_CPoint3& _roAxis);
    // The quaternion of a rotation matrix.
    static Scene_CQuaternion s_fn_oFromRotation(const Scene_CMatrix3& _roRotation);
    // The rotation matrix (of the normalised quaternion; the identity for a zero one).
    Scene_CMatrix3 ToRotation() const;

    float Dot(const Scene_CQuaternion& _roOther) const { return w * _roOther.w + x * _roOther.x + y * _roOther.y + z * _roOther.z; }
    // Scales to length 1; a zero quaternion becomes the identity.
    void Normalize();
    // The shortest spherical path from _roFrom (at 0) to _roTo (at 1).
    static Scene_CQuaternion s_fn_oSlerp(float _fT, const Scene_CQuaternion& _roFrom, const Scene_CQuaternion& _roTo);

    bool operator==(const Scene_CQuaternion&) const = default;

    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
