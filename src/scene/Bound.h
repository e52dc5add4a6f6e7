// A bounding sphere: a centre and a radius. A radius of 0 with no content is an empty bound
// that merging ignores.
#pragma once

#include "scene/Point3.h"

class Scene_CTransform;

class Scene_CBound
{
public:
    Scene_CBound() = default;
    Scene_CBound(const Scene_CPoint3& _roCenter, float _fRadius) : m_oCenter(_roCenter), m_fRadius(_fRadius) {}

    const Scene_CPoint3& GetCenter() const { return m_oCenter; }
    float GetRadius() const { return m_fRadius; }
    void SetCenter(const Scene_CPoint3& _roCenter) { m_oCenter = _roCenter; }
    void SetRadius(float _fRadius) { m_fRadius = _fRadius; }

    // The smallest sphere holding both spheres.
    void Merge(const Scene_CBound& _roOther);
    // The sphere holding _iCount points (centre of their box, radius to the farthest).
    void ComputeFromPoints(const Scene_CPoint3* _poPoints, int _iCount);
    // The sphere moved by a placement (a stretch in the rotation widens it by its largest axis).
    Scene_CBound Transformed(const Scene_CTransform& _roTransform) const;
    bool operator==(const Scene_CBound&) const = default;

private:
    Scene_CPoint3 m_oCenter;
    float m_fRadius = 0.0f;
};
