// A plane n . p = c; points with n . p >= c lie on its positive (inner) side.
#pragma once

#include "scene/Point3.h"

class Scene_CPlane
{
public:
    Scene_CPlane() = default;
    Scene_CPlane(const Scene_CPoint3& _roNormal, float _fConstant) : m_oNormal(_roNormal), m_fConstant(_fConstant) {}
    // The plane through _roPoint with that normal.
    Scene_CPlane(const Scene_CPoint3& _roNormal, const Scene_CPoint3& _roPoint)
        : m_oNormal(_roNormal), m_fConstant(_roNormal.Dot(_roPoint))
    {
    }

    const Scene_CPoint3& GetNormal() const { return m_oNormal; }
    float GetConstant() const { return m_fConstant; }
    // Signed distance (for a unit normal) of a point from the plane.
    float Distance(const Scene_CPoint3& _roPoint) const { return m_oNormal.Dot(_roPoint) - m_fConstant; }

private:
    Scene_CPoint3 m_oNormal{0.0f, 0.0f, 1.0f};
    float m_fConstant = 0.0f;
};
