// Render_CFont: a bitmap font of the renderer, read from an NFF file: its glyphs' texture made
// from the file's pixels, and the measures of texts in the program's code page (Windows-1252).
// A font that does not load is reported and not made. Fonts are shared: the object
// dictionary hands the same one to everyone who asks for its description.
#pragma once

#include "picture/NffFont.h"
#include "scene/RefObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Render_CPixelTexture;

// Where a laid-out text puts one glyph: its rectangle in whole pixels and its glyph.
struct Render_SGlyphPlace
{
    int m_iLeft = 0;
    int m_iTop = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    const Pic_SNffGlyph* m_poGlyph = nullptr;
};

class Render_CFont : public Scene_CRefObject
{
public:
    // The font of the file (separators '\' or '/'), or null after a report when it does not
    // load. _bAntialiased and _iHeight describe the font as it was asked for; the file decides
    // its glyphs.
    static Scene_TPointer<Render_CFont> Create(const char* _szFile, int _iHeight = 0, bool _bAntialiased = true);
    ~Render_CFont() override;

    // Whether the character of the code page has a glyph.
    bool HasGlyph(char _cChar) const;
    // The size of a text in pixels: its widest line by one line height per line; characters
    // without glyph add nothing, an empty text is 0 by 0.
    void GetTextExtent(std::string_view _oText, float& _rfWidth, float& _rfHeight) const;
    // The glyph of a character (null without one) and the height of a line in pixels.
    const Pic_SNffGlyph* GetGlyph(char _cChar) const;
    float GetLineHeight() const;
    // The glyphs of a text as strings draw it: side by side as the font measures them, lines a
    // line height apart, each from the block's left, the block from (x, y) or centred on it;
    // characters without glyph and empty rectangles are left out.
    std::vector<Render_SGlyphPlace> LayOut(std::string_view _oText, float _fX, float _fY, bool _bCentred) const;

    // The texture of the glyphs (0xAARRGGBB pixels), shared by the strings drawn in the font.
    Render_CPixelTexture* GetTexture() const { return m_spTexture.get(); }
    const Pic_CNffFont& GetNffFont() const { return *m_poNff; }
    const std::string& GetFileName() const { return m_strFile; }
    int GetHeight() const { return m_iHeight; }
    bool IsAntialiased() const { return m_bAntialiased; }

private:
    Render_CFont() = default;

    std::unique_ptr<Pic_CNffFont> m_poNff;
    Scene_TPointer<Render_CPixelTexture> m_spTexture;
    std::string m_strFile;
    int m_iHeight = 0;
    bool m_bAntialiased = true;
};

// The UTF-16 code of a character of the program's code page, as the NFF files map glyphs.
char16_t Render_fnFontCode(char _cChar);
