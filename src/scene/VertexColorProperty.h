// Which material colour the vertex colours stand for, and how lighting uses them.
#pragma once

#include "scene/Property.h"

#include <cstdint>

class Scene_CVertexColorProperty : public Scene_CProperty
{
public:
    SCENE_PROPERTY_BODY(Scene_CVertexColorProperty, eVertexColor)

    enum ESource : std::uint8_t
    {
        eSourceIgnore,
        eSourceEmissive,
        eSourceAmbientDiffuse,
    };
    enum ELighting : std::uint8_t
    {
        eLightingEmissive,
        eLightingEmissiveAmbientDiffuse,
    };
    bool operator==(const Scene_CVertexColorProperty& _roOther) const;

    ESource m_eSource = eSourceIgnore;
    ELighting m_eLighting = eLightingEmissiveAmbientDiffuse;
};
