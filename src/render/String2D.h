// Render_CString2D: a line of text in a bitmap font drawn over what the current target holds
// (the back buffer or a texture drawn into), at a position in pixels from the target's top
// left, in one colour. It keeps at most 255 characters; a longer text is cut. The text, the
// colour and the position change in place: the string is made once and drawn every frame.
#pragma once

#include "render/Font.h"

#include "scene/Color.h"
#include "scene/RefObject.h"
#include "scene/ScreenSpaceCamera.h"

#include <string>
#include <string_view>

class Render_CRenderer;

class Render_CString2D : public Scene_CRefObject
{
public:
    // Flags: bit 2, the position is the text's centre (otherwise its top left); the other bits
    // are kept. The glyphs' texels are always tinted by the colour.
    static constexpr unsigned s_uiCentered = 2;
    static constexpr unsigned s_uiMaxLength = 255;

    // _uiMaxLength: the characters kept, at most 255 (0 takes 255).
    Render_CString2D(Render_CFont* _poFont, unsigned _uiFlags, unsigned _uiMaxLength, std::string_view _oText,
                     const Scene_CColor& _roColor, int _iX, int _iY);
    ~Render_CString2D() override;

    void SetText(std::string_view _oText);
    void SetColor(const Scene_CColor& _roColor);
    void SetPosition(int _iX, int _iY);
    // The size of the text in pixels (the font's measure of what is kept).
    void GetTextExtent(float& _rfWidth, float& _rfHeight) const;
    // Draws into the renderer's current target; nothing outside a target or without a font.
    void Draw(Render_CRenderer& _roRenderer);

    const std::string& GetText() const { return m_strText; }
    const Scene_CColor& GetColor() const { return m_oColor; }
    int GetX() const { return m_iX; }
    int GetY() const { return m_iY; }
    unsigned GetFlags() const { return m_uiFlags; }
    Render_CFont* GetFont() const { return m_spFont.get(); }

private:
    // The glyphs' rectangles for the text, colour and position.
    void m_fn_vBuild();

    Scene_TPointer<Render_CFont> m_spFont;
    unsigned m_uiFlags;
    unsigned m_uiMaxLength;
    std::string m_strText;
    Scene_CColor m_oColor;
    int m_iX;
    int m_iY;
    bool m_bDirty = true;
    Scene_TPointer<Scene_CScreenGeometry> m_spGeometry;
    Scene_TPointer<Scene_CScreenSpaceCamera> m_spCamera;
};
