// Menu_CSpriteMap: one texture of the menus and the rectangles (areas) cut out of it. Every 2D
// sprite shows areas of one map: a picture sprite one or a row of areas, a text sprite one area
// per character (the map of a bitmap font has one area per glyph). Maps are made by kits (one
// per picture of a material kit, one per font of a font kit) and by single materials (one
// area). A map loads its texture on first use when its kit works that way, answers pixel
// queries and turns characters into area indices.
#pragma once

#include "gui/draw/Records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Menu_CEngine;
class Menu_CKit;
class Menu_CSingleMaterial;
class Pic_CNffFont;

// An area in texture coordinates and its size in screen pixels: width = |scale x × du|,
// height = |scale y × dv|.
struct Menu_CSpriteArea
{
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 1.0f;
    float m_fBottom = 1.0f;
    float m_fDu = 1.0f;
    float m_fDv = 1.0f;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
};

// The newline of a font map: a marker, not an area. Text sprites break the line there and
// draw the space glyph in its place.
constexpr std::int32_t MENU_FONT_NEWLINE = -2;
constexpr int MENU_CHAR_TABLE_SIZE = 256;

// The texture of a font, loaded on the device from the font's pixels; materials that show the
// font hold a counted reference to it.
class Menu_CFontTexture : public MultiAPI_CTextureOwner
{
public:
    explicit Menu_CFontTexture(std::shared_ptr<const Pic_CNffFont> _spFont);
    MultiAPI_CTexture* m_fn_poGetOwnTexture() override { return &m_oTexture; }
    const Pic_CNffFont& m_fn_roGetFont() const { return *m_spFont; }

private:
    std::shared_ptr<const Pic_CNffFont> m_spFont;
    std::vector<std::uint32_t> m_vecPixels; // 0xAARRGGBB, top row first
    std::string m_strName;
    const char* m_apszNames[1] = {};
    MultiAPI_CTexture m_oTexture;
};

// What a map asks of its owner, a kit or a single material: which of the two it is, the
// texture record behind a stage-0 texture index, and how its textures load.
class Menu_ISpriteMapOwner
{
public:
    virtual Menu_CKit* m_fn_poAsKit() { return nullptr; }
    virtual Menu_CSingleMaterial* m_fn_poAsSingle() { return nullptr; }
    virtual MultiAPI_CTexture* m_fn_poGetTextureRecord(std::int32_t _iIndex) = 0;
    virtual std::int32_t m_fn_iGetLoadMode() const = 0;
    virtual std::int32_t m_fn_bIsOnDemand() const = 0;

protected:
    ~Menu_ISpriteMapOwner() = default;
};

class Menu_CSpriteMap
{
public:
    // A map of a kit: no areas, the character table cleared, factors 1.0, default material.
    // A missing kit is reported ("MenuEngine : Bad parameter !").
    Menu_CSpriteMap(Menu_CEngine* _poEngine, Menu_ISpriteMapOwner* _poKit);
    // The map of a single material: one area from the four coordinates.
    Menu_CSpriteMap(Menu_CEngine* _poEngine, Menu_ISpriteMapOwner* _poSingle, float _fLeft, float _fTop, float _fRight,
                    float _fBottom);
    virtual ~Menu_CSpriteMap();
    Menu_CSpriteMap(const Menu_CSpriteMap&) = delete;
    Menu_CSpriteMap& operator=(const Menu_CSpriteMap&) = delete;

    // Areas from corner pairs of a picture's element: vertices of _iStride floats with x, y
    // first and u, v at _iUvOffset (top-left, then bottom-right corner of each area). Fewer
    // than two vertices, or areas already there, are reported and change nothing.
    void m_fn_vBuildFromCorners(const float* _pfVertices, std::int32_t _iNumVertices, int _iStride, int _iUvOffset);
    // One area per glyph of the font, measured in screen pixels whatever the screen factors;
    // the font's texture goes to the device now.
    void m_fn_vBuildFromFont(std::shared_ptr<const Pic_CNffFont> _spFont, const char* _szName);

    // The area; an index outside the areas is reported ("Mauvais index de spritemap") and
    // gives the first, or null when there is none.
    Menu_CSpriteArea* m_fn_poGetArea(std::int32_t _iIndex);
    // The area of a glyph index, or null when it names none (no report: texts skip them).
    const Menu_CSpriteArea* m_fn_poFindArea(std::int32_t _iIndex) const;
    std::uint32_t m_fn_uiGetNumAreas() const { return static_cast<std::uint32_t>(m_vecAreas.size()); }
    std::vector<Menu_CSpriteArea>& m_fn_rvecGetAreas() { return m_vecAreas; }

    // Fills the character table from a ".def" file (a line per area: character, tab, three
    // numbers) or any other file (a byte per area). A map with a font ignores it; a file that
    // does not open leaves the table as it was.
    void m_fn_vReadMapIndex(const char* _szFileName);
    // Glyph index of a byte and of a 16-bit character (the newline gives the newline area).
    std::int32_t m_fn_iGetGlyphIndex(unsigned char _ucByte) const;
    std::int32_t m_fn_iGetGlyphIndex16(char16_t _cChar) const;

    // Stores the size factors and recomputes the areas; nothing when both are the current ones.
    void m_fn_vSetSize(float _fFactorX, float _fFactorY);
    // Recomputes the areas with the engine's current screen factors.
    void m_fn_vRefresh();

    // Takes the map for a sprite or the cursor (marks it used): on the first acquisition the
    // texture of an on-demand kit's map loads. Release gives it back (the texture goes at 0).
    void m_fn_vAcquire();
    void m_fn_vRelease();

    // The texture record: the kit's, selected by the stage-0 texture index, or the single
    // material's own; null (reported) for a map with neither owner.
    MultiAPI_CTexture* m_fn_poGetTextureRecord();
    void m_fn_vLoadTexture(const char* _szFileName);
    void m_fn_vLoadTemporaryTexture(const char* _szFileName);
    void m_fn_vLoadImage(const char* _szFileName);
    void m_fn_vDeleteImage();
    void m_fn_vOpenVideo(const char* _szFileName);
    // ARGB colours: a texel, an image pixel, a point (u, v from 0 to 1) of an area.
    std::uint32_t m_fn_uiGetTexel(std::int32_t _iX, std::int32_t _iY);
    std::uint32_t m_fn_uiGetImagePixel(std::int32_t _iX, std::int32_t _iY);
    std::uint32_t m_fn_uiGetAreaPixel(std::int32_t _iArea, float _fU, float _fV);
    // Blits a byte text, or one area, from the map's image into a 32-bit buffer at (x, y):
    // along the rows when _bHorizontal, else turned a quarter (downwards). The kit must load
    // its textures as images.
    void m_fn_vBlitText(std::uint32_t* _pBuffer, std::int32_t _iWidth, std::int32_t _iHeight, std::int32_t _iX,
                        std::int32_t _iY, const char* _szText, bool _bHorizontal, std::uint32_t _uiMask);
    void m_fn_vBlitArea(std::uint32_t* _pBuffer, std::int32_t _iWidth, std::int32_t _iHeight, std::int32_t _iX,
                        std::int32_t _iY, std::int32_t _iArea, bool _bHorizontal, std::uint32_t _uiMask);

    MultiAPI_CMaterial* m_fn_poGetMaterial() { return &m_oMaterial; }
    Menu_CEngine* m_fn_poGetEngine() const { return m_poEngine; }
    Menu_CKit* m_fn_poGetKit() const { return m_poKit; }
    Menu_CSingleMaterial* m_fn_poGetSingle() const { return m_poSingle; }
    const std::string& m_fn_strGetName() const { return m_strName; }
    void m_fn_vSetName(const char* _szName) { m_strName = _szName != nullptr ? _szName : ""; }
    bool m_fn_bIsUsed() const { return m_bUsed != 0; }
    void m_fn_vMarkUsed() { m_bUsed = 1; }
    int m_fn_iGetAcquireCount() const { return m_iUseCount; }
    const Pic_CNffFont* m_fn_poGetFont() const { return m_spFont.get(); }
    Menu_CFontTexture* m_fn_poGetFontTexture() const { return m_poFontTexture; }
    float m_fn_fGetFactorX() const { return m_fFactorX; }
    float m_fn_fGetFactorY() const { return m_fFactorY; }
    std::int32_t m_fn_iGetNewlineArea() const { return m_iNewlineArea; }
    std::int32_t m_fn_iGetSpaceArea() const { return m_iSpaceArea; }
    const std::uint8_t* m_fn_pGetCharTable() const { return m_aucCharTable; }
    // The line height of texts: the font's character height, or the height of area 0.
    float m_fn_fGetLineHeight() const;

private:
    void m_fn_vRecompute();
    void m_fn_vFreeFont();
    // The map's texture loads on demand: a kit that works that way, and no font.
    bool m_fn_bLoadsOnDemand() const;
    // The texture record for a command naming a file; null (reported) without name or device.
    MultiAPI_CTexture* m_fn_poGetNamedRecord(const char* _szFileName);
    // Sends a code for a copy of the record carrying another name; the copy is the answer.
    MultiAPI_CTexture m_fn_oSendNamed(std::int32_t _iCode, const char* _szFileName);
    std::uint32_t m_fn_uiQueryPixel(std::int32_t _iCode, std::int32_t _iX, std::int32_t _iY);
    bool m_fn_bCanBlit();
    void m_fn_vBlitOne(const std::uint32_t* _pImage, std::int32_t _iImageWidth, std::int32_t _iImageHeight,
                       const Menu_CSpriteArea& _roArea, std::uint32_t* _pBuffer, std::int32_t _iWidth,
                       std::int32_t _iHeight, std::int32_t _iX, std::int32_t _iY, bool _bHorizontal,
                       std::uint32_t _uiMask) const;

    Menu_CEngine* m_poEngine;
    Menu_ISpriteMapOwner* m_poOwner;
    Menu_CKit* m_poKit;
    Menu_CSingleMaterial* m_poSingle;
    std::string m_strName;
    std::int32_t m_bUsed = 0;
    MultiAPI_CMaterial m_oMaterial;
    float m_fFactorX = 1.0f;
    float m_fFactorY = 1.0f;
    std::uint8_t m_aucCharTable[MENU_CHAR_TABLE_SIZE] = {};
    std::vector<Menu_CSpriteArea> m_vecAreas;
    std::int32_t m_iUseCount = 0;
    std::int32_t m_iNewlineArea = 0;
    std::int32_t m_iSpaceArea = 0;
    std::shared_ptr<const Pic_CNffFont> m_spFont;
    Menu_CFontTexture* m_poFontTexture = nullptr; // counted through the material
};
