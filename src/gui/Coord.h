// Rectangles of the GUI, in GUI pixels: left and top inclusive, right and bottom the far edges.
#pragma once

#include <algorithm>

struct Gui_SRect
{
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 0.0f;
    float m_fBottom = 0.0f;

    // Narrows this rectangle to its overlap with _roOther; true when the overlap is not empty
    // (an empty result is kept as it is).
    bool m_fn_bIntersect(const Gui_SRect& _roOther)
    {
        m_fLeft = std::max(m_fLeft, _roOther.m_fLeft);
        m_fTop = std::max(m_fTop, _roOther.m_fTop);
        m_fRight = std::min(m_fRight, _roOther.m_fRight);
        m_fBottom = std::min(m_fBottom, _roOther.m_fBottom);
        return m_fLeft <= m_fRight && m_fTop <= m_fBottom;
    }
    bool operator==(const Gui_SRect&) const = default;
};
