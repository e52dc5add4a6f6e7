// A placement: rotation (which may hold a stretch), translation and uniform scale. A point p
// goes to Translate + Scale * (Rotate * p).
#pragma once

#include "scene/Point3.h"

class Scene_CTransform
{
public:
    // This placement applied after _roInner (the world placement of a child from its parent's).
    Scene_CTransform operator*(const Scene_CTransform& _roInner) const
    {
        Scene_CTransform oResult;
        oResult.m_oRotate = m_oRotate * _roInner.m_oRotate;
        oResult.m_oTranslate = m_oTranslate + (m_oRotate * _roInner.m_oTranslate) * m_fScale;
        oResult.m_fScale = m_fScale * _roInner.m_fScale;
        return oResult;
    }
    Scene_CPoint3 operator*(const Scene_CPoint3& _roPoint) const { return m_oTranslate + (m_oRotate * _roPoint) * m_fScale; }
    // The inverse placement; a zero scale gives the identity scale.
    Scene_CTransform Inverse() const
    {
        Scene_CTransform oResult;
        oResult.m_oRotate = m_oRotate.Inverse();
        oResult.m_fScale = m_fScale != 0.0f ? 1.0f / m_fScale : 1.0f;
        oResult.m_oTranslate = (oResult.m_oRotate * -m_oTranslate) * oResult.m_fScale;
        return oResult;
    }
    bool operator==(const Scene_CTransform&) const = default;

    Scene_CMatrix3 m_oRotate;
    Scene_CPoint3 m_oTranslate;
    float m_fScale = 1.0f;
};
