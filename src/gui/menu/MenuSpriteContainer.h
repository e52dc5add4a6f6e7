// Menu_ISpriteContainer: what a sprite reads of the GUI container that shows it. The container
// places the sprite (absolute position, size, hot spot, base scale, alignments), spaces its
// letters and lines, may clip it to a rectangle and colours it. GUI containers implement it;
// a sprite without container draws at the origin with no spacing, clipping or colour.
#pragma once

#include <cstdint>

// Horizontal and vertical alignment modes of a sprite in its container.
enum Menu_EAlign : std::int32_t
{
    Menu_eAlign_Start = 0,   // left / top
    Menu_eAlign_Centre = 1,
    Menu_eAlign_End = 2,     // right / bottom
    Menu_eAlign_Fit = 3,     // scaled to the container
    Menu_eAlign_FitAspect = 4, // scaled to the container, both scales the smaller
    Menu_eAlign_Shrink = 5,  // scaled down only when larger than the container
};

// A clip rectangle in screen pixels (x1, y1) to (x2, y2).
struct Menu_SClipRect
{
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
};

class Menu_ISpriteContainer
{
public:
    virtual ~Menu_ISpriteContainer() = default;

    // Absolute position of the container's top-left corner, in screen pixels.
    virtual float m_fn_fGetAbsoluteX() const = 0;
    virtual float m_fn_fGetAbsoluteY() const = 0;
    virtual float m_fn_fGetWidth() const = 0;
    virtual float m_fn_fGetHeight() const = 0;
    // The hot spot: where the sprite's origin sits from the container's corner.
    virtual float m_fn_fGetHotSpotX() const = 0;
    virtual float m_fn_fGetHotSpotY() const = 0;
    // The base scale of the sprite.
    virtual float m_fn_fGetScale() const = 0;
    virtual std::int32_t m_fn_iGetAlignX() const = 0;
    virtual std::int32_t m_fn_iGetAlignY() const = 0;
    virtual float m_fn_fGetLetterSpacing() const = 0;
    virtual float m_fn_fGetLineSpacing() const = 0;
    // True when the sprite is clipped to the rectangle.
    virtual bool m_fn_bClips() const = 0;
    virtual Menu_SClipRect m_fn_oGetClipRect() const = 0;
    // The sprite colour and the component colour (its colour modulated by its modulation
    // colour); 0xFFFFFFFF (-1) when not set.
    virtual std::uint32_t m_fn_uiGetSpriteColor() const = 0;
    virtual std::uint32_t m_fn_uiGetComponentColor() const = 0;
};
