// A light (ambient, directional or point), an effect that lights the subtrees of its nodes. A
// directional light shines along its direction; a point light fades with distance by its
// attenuation.
#pragma once

#include "scene/DynamicEffect.h"

class Scene_CLight : public Scene_CDynamicEffect
{
public:
    SCENE_DECLARE_KIND

    enum EType
    {
        eAmbient,
        eDirectional,
        ePoint,
    };
    explicit Scene_CLight(EType _eType = eDirectional) : m_eType(_eType) {}

    EType GetType() const { return m_eType; }
    void SetType(EType _eType) { m_eType = _eType; }
    // Colour (red, green, blue) and, for a directional light, the direction it shines along.
    const Scene_CPoint3& GetColor() const { return m_oColor; }
    void SetColor(const Scene_CPoint3& _roColor) { m_oColor = _roColor; }
    const Scene_CPoint3& GetDirection() const { return m_oDirection; }
    void SetDirection(const Scene_CPoint3& _roDirection) { m_oDirection = _roDirection; }
    float GetDimmer() const { return m_fDimmer; }
    void SetDimmer(float _fDimmer) { m_fDimmer = _fDimmer; }
    // Point lights: the light at distance d is divided by constant + linear d + quadratic d².
    float m_fConstant = 1.0f;
    float m_fLinear = 0.0f;
    float m_fQuadratic = 0.0f;

    Scene_CLight* AsLight() override { return this; }

protected:
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CLight(*this); }

private:
    EType m_eType;
    Scene_CPoint3 m_oColor{1.0f, 1.0f, 1.0f};
    Scene_CPoint3 m_oDirection{0.0f, 0.0f, -1.0f};
    float m_fDimmer = 1.0f;
};
