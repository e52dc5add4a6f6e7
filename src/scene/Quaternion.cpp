// Quaternion rotations of the key-frame tracks.
#include "scene/Quaternion.h"

#include <cmath>

Scene_CQuaternion Scene_CQuaternion::s_fn_oFromAngleAxis(float _fAngle, const Scene_CPoint3& _roAxis)
{
    const float fSin = std::sin(_fAngle * 0.5f);
    return {std::cos(_fAngle * 0.5f), _roAxis.x * fSin, _roAxis.y * fSin, _roAxis.z * fSin};
}

Scene_CQuaternion Scene_CQuaternion::s_fn_oFromRotation(const Scene_CMatrix3& _roRotation)
{
    // Shepperd's method: start from the largest of the four squares so that nothing divides by
    // a value near zero.
    const float (&m)[3][3] = _roRotation.m;
    const float fTrace = m[0][0] + m[1][1] + m[2][2];
    Scene_CQuaternion q;
    if (fTrace > 0.0f)
    {
        const float s = std::sqrt(fTrace + 1.0f) * 2.0f;
        q = {0.25f * s, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s};
    }
    else if (m[0][0] > m[1][1] && m[0][0] > m[2][2])
    {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        q = {(m[2][1] - m[1][2]) / s, 0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s};
    }
    else if (m[1][1] > m[2][2])
    {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        q = {(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s};
    }
    else
    {
        const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        q = {(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s};
    }
    q.Normalize();
    return q;
}

void Scene_CQuaternion::Normalize()
{
    const float fLength = std::sqrt(Dot(*this));
    if (!(fLength > 0.0f) || !std::isfinite(fLength))
    {
        *this = Scene_CQuaternion();
        return;
    }
    w /= fLength;
    x /= fLength;
    y /= fLength;
    z /= fLength;
}

Scene_CMatrix3 Scene_CQuaternion::ToRotation() const
{
    Scene_CQuaternion q = *this;
    q.Normalize();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return Scene_CMatrix3({1.0f - 2.0f * (yy + zz), 2.0f * (xy - wz), 2.0f * (xz + wy)},
                          {2.0f * (xy + wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz - wx)},
                          {2.0f * (xz - wy), 2.0f * (yz + wx), 1.0f - 2.0f * (xx + yy)});
}

Scene_CQuaternion Scene_CQuaternion::s_fn_oSlerp(float _fT, const Scene_CQuaternion& _roFrom, const Scene_CQuaternion& _roTo)
{
    // q and -q are one rotation: take the one on the near side so the path is the short one.
    float fCos = _roFrom.Dot(_roTo);
    Scene_CQuaternion oTo = _roTo;
    if (fCos < 0.0f)
    {
        fCos = -fCos;
        oTo = {-oTo.w, -oTo.x, -oTo.y, -oTo.z};
    }
    float fFrom = 1.0f - _fT;
    float fTo = _fT;
    // Nearly one rotation: the sine below would vanish; a straight blend is as good there.
    if (fCos < 0.9995f)
    {
        const float fAngle = std::acos(fCos);
        const float fSin = std::sin(fAngle);
        fFrom = std::sin(fFrom * fAngle) / fSin;
        fTo = std::sin(fTo * fAngle) / fSin;
    }
    Scene_CQuaternion q(fFrom * _roFrom.w + fTo * oTo.w, fFrom * _roFrom.x + fTo * oTo.x, fFrom * _roFrom.y + fTo * oTo.y,
                        fFrom * _roFrom.z + fTo * oTo.z);
    q.Normalize();
    return q;
}
