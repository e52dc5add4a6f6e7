// Stencil testing of the geometry below, and which faces it draws.
#pragma once

#include "scene/Property.h"
#include "scene/AlphaProperty.h"

#include <cstdint>

// Holds the stencil test, the actions for its outcomes and the choice of faces as plain fields
// that operator== compares one by one, so a field added here must be added there too, or
// properties that differ in it compare equal.
class Scene_CStencilProperty : public Scene_CProperty
{
public:
    SCENE_PROPERTY_BODY(Scene_CStencilProperty, eStencil)

    enum EAction : std::uint8_t
    {
        eKeep,
        eZeroValue,
        eReplace,
        eIncrement,
        eDecrement,
        eInvert,
    };
    enum EDrawMode : std::uint8_t
    {
        eDrawCounterClockwise,
        eDrawClockwise,
        eDrawBoth,
    };
    bool operator==(const Scene_CStencilProperty& _roOther) const;

    bool m_bEnabled = false;
    Scene_CAlphaProperty::ETest m_eFunction = Scene_CAlphaProperty::eGreater;
    std::uint32_t m_uiReference = 0;
    // All 32 bits take part by default.
    std::uint32_t m_uiMask = 0xFFFFFFFFu;
    EAction m_eFailAction = eKeep;
    EAction m_eZFailAction = eKeep;
    EAction m_ePassAction = eIncrement;
    EDrawMode m_eDrawMode = eDrawCounterClockwise;
};
