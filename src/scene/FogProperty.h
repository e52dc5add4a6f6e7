// Fog over the geometry below; the nearest fog on the path wins.
#pragma once

#include "scene/Property.h"
#include "scene/Point3.h"

#include <cstdint>

class Scene_CFogProperty : public Scene_CProperty
{
public:
    SCENE_PROPERTY_BODY(Scene_CFogProperty, eFog)

    enum EFunction : std::uint8_t
    {
        eZLinear,
        eRangeSquared,
        eVertexAlpha,
    };
    bool operator==(const Scene_CFogProperty& _roOther) const;

    bool m_bFog = false;
    EFunction m_eFunction = eZLinear;
    float m_fDepth = 1.0f;
    Scene_CPoint3 m_oColor{0.5f, 0.5f, 0.5f};
};
