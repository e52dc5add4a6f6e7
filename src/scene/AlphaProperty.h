// Blending and alpha testing of the geometry below. Blended geometry is drawn after the opaque,
// far to near, unless the no-sorter flag keeps it in the opaque order.
#pragma once

#include "scene/Property.h"

#include <cstdint>

class Scene_CAlphaProperty : public Scene_CProperty
{
public:
    SCENE_PROPERTY_BODY(Scene_CAlphaProperty, eAlpha)

    enum EBlend : std::uint8_t
    {
        eOne,
        eZero,
        eSrcColor,
        eInvSrcColor,
        eDestColor,
        eInvDestColor,
        eSrcAlpha,
        eInvSrcAlpha,
        eDestAlpha,
        eInvDestAlpha,
        eSrcAlphaSat,
    };
    enum ETest : std::uint8_t
    {
        eAlways,
        eLess,
        eEqual,
        eLessEqual,
        eGreater,
        eNotEqual,
        eGreaterEqual,
        eNever,
    };

    bool operator==(const Scene_CAlphaProperty& _roOther) const;

    bool m_bBlending = false;
    EBlend m_eSrcBlend = eSrcAlpha;
    EBlend m_eDestBlend = eInvSrcAlpha;
    bool m_bTesting = false;
    ETest m_eTest = eAlways;
    std::uint8_t m_ucReference = 0;
    bool m_bNoSorter = false;
};
