// The 2D menu sprites: pictures and texts cut from a sprite map. Menu_CSprite2DAbstract keeps
// the map, the material copied from it and the index array (area numbers in picture mode,
// glyphs in text mode); at each draw it builds one quad per index into the engine's shared
// list, lays them out as a row or as lines of text, places them in the container, colours and
// clips them and sends the list. Menu_CSprite2D draws pre-transformed quads on the screen;
// Menu_CSprite2DUT draws the same in 3D space through its world matrix.
#pragma once

#include "gui/draw/Records.h"
#include "gui/menu/MenuSprite.h"

#include "core/tools/Basic3D.h"

#include <cstdint>
#include <string>
#include <vector>

class Menu_CSpriteMap;
struct Menu_CSpriteArea;

// The most quads a text or a row draws at once: 16-bit indices reach 16,384 quads, the last
// kept free.
constexpr std::int32_t MENU_SPRITE_MAX_QUADS = 16383;
// The widest first area a row accepts.
constexpr float MENU_SPRITE_MAX_AREA_WIDTH = 2048.0f;

class Menu_CSprite2DAbstract : public Menu_CSprite
{
public:
    Menu_CSprite2DAbstract(Menu_CEngine* _poEngine, Menu_ESpriteKind _eKind);
    ~Menu_CSprite2DAbstract() override;

    // Runs the destruction chain and forgets the map, the indices, the scales and the depth.
    void m_fn_vReset() override;

    virtual Menu_CSpriteMap* m_fn_poGetMap() const { return m_poMap; }
    virtual void m_fn_vSetFillMode(std::int32_t _iFillMode) { m_iFillMode = _iFillMode; }
    // Shows a map: acquires it (unless it is a single material's) and copies its material;
    // null switches the material step off, so that the sprite draws nothing.
    virtual void m_fn_vSetMap(Menu_CSpriteMap* _poMap);
    virtual Menu_CSpriteMap* m_fn_poGetMapAgain() const { return m_poMap; }
    // The operations of a stage (0 to 3) of the sprite's own material.
    virtual void m_fn_vSetShadingMode(std::int32_t _iColorMode, std::int32_t _iAlphaMode, std::int32_t _iStage);
    virtual void m_fn_vSetBlendingMode(std::int32_t _iBlend);
    // Places content of width × height in the container.
    virtual void m_fn_vLayout(float _fWidth, float _fHeight) = 0;
    // Grows the index array to at least n entries; never shrinks it.
    virtual void m_fn_vReserve(std::int32_t _iCount);
    // Glyphs of n 16-bit characters (text mode only) and of n bytes.
    virtual void m_fn_vSetGlyphs16(const char16_t* _pcText, std::int32_t _iCount);
    virtual void m_fn_vSetGlyphsBytes(const char* _pcText, std::int32_t _iCount);
    // n indices as given (null: n zeros). Area numbers of picture mode are kept to 0 to 255.
    virtual void m_fn_vSetIndices(const std::int32_t* _piIndices, std::int32_t _iCount);
    // Picture mode with one area.
    virtual void m_fn_vSetArea(std::int32_t _iArea);
    // A UTF-8 text in text mode (malformed sequences become replacement characters).
    virtual void m_fn_vSetText(const char* _szText);
    virtual void m_fn_vSetTextUnicode(const char* _szText) { m_fn_vSetText(_szText); }
    // The glyphs of text mode; null, reported, in picture mode.
    virtual const std::int32_t* m_fn_piGetIndices();
    virtual std::int32_t m_fn_iGetFirstIndex() const { return m_iCount > 0 ? m_vecIndices[0] : 0; }

    // The depth value from 0 to 1 ("Sprite2D : Bad ZBuffer value %f" outside).
    void m_fn_vSetDepthValue(float _fZ);
    // The same without the range check.
    void m_fn_vStoreDepthValue(float _fZ) { m_fDepth = _fZ; }
    float m_fn_fGetDepthValue() const { return m_fDepth; }
    void m_fn_vSetDepthMode(std::int32_t _iMode, std::int32_t _iCompare);

    // Measures of the glyphs set: the widest line of a range, of all, and the text's height.
    float m_fn_fGetGlyphsWidth(std::int32_t _iStart, std::int32_t _iCount);
    float m_fn_fGetAllGlyphsWidth() { return m_fn_fGetGlyphsWidth(0, m_iCount); }
    float m_fn_fGetTextHeight();
    // Measures of a UTF-8 text without building it: the last line's width, the widest line,
    // and the height of its lines (0 for an empty text). No letter spacing counts.
    float m_fn_fPrecalcTextWidth(const char* _szText);
    float m_fn_fPrecalcMaxTextWidth(const char* _szText);
    float m_fn_fPrecalcTextHeight(const char* _szText);

    bool m_fn_bIsTextMode() const { return m_bTextMode != 0; }
    // The last text set (UTF-8), empty when none or after an index or area set.
    const std::string& m_fn_strGetText() const { return m_strText; }
    // The index array as it stands, text mode or not: m_fn_iGetCount() entries.
    const std::int32_t* m_fn_piGetIndexArray() const { return m_vecIndices.data(); }
    bool m_fn_bHasAcquiredMap() const { return m_bAcquired != 0; }
    std::int32_t m_fn_iGetCount() const { return m_iCount; }
    std::int32_t m_fn_iGetCapacity() const { return m_iCapacity; }
    float m_fn_fGetScaleX() const { return m_fScaleX; }
    float m_fn_fGetScaleY() const { return m_fScaleY; }
    MultiAPI_CMaterial* m_fn_poGetMaterial() { return &m_oMaterial; }
    MultiAPI_CVertexFormat* m_fn_poGetVertexFormat() { return &m_oFormat; }
    // Quads of the last build (newlines included, glyphs without area left out).
    std::int32_t m_fn_iGetNumQuads() const { return m_iNumQuads; }

protected:
    // The area of glyph i and whether it is a line break; null when it has none.
    const Menu_CSpriteArea* m_fn_poQuadArea(std::int32_t _iGlyph, bool* _pbNewline) const;
    // The glyph of a 16-bit character in the map.
    std::int32_t m_fn_iGlyphOf(char16_t _cChar) const;
    // Builds the quads at the origin and lays them out (text or row); false when there is
    // nothing to draw. _fYSign is -1 where y counts upwards. Returns the content's size.
    template <typename TVertex>
    bool m_fn_bBuild(TVertex* _pVertices, float _fYSign, float* _pfWidth, float* _pfHeight);
    // Where content of width × height goes in the container, and its scales.
    void m_fn_vPlace(float _fWidth, float _fHeight, float _fWidthForX, float* _pfX, float* _pfY, float* _pfScaleX,
                     float* _pfScaleY) const;
    // The container's colour and the depth value onto the quads built, when they are set.
    template <typename TVertex>
    void m_fn_vColorAndDepth(TVertex* _pVertices) const;
    // The container's colour for the vertices; false when it sets none.
    bool m_fn_bGetColor(std::uint32_t* _puiColor) const;
    void m_fn_vSetDrawChain(MultiAPI_CCommand* _poAfterCull);
    void m_fn_vDecode(const char* _szText);

    MultiAPI_CMaterial m_oMaterial;
    Menu_CSpriteMap* m_poMap = nullptr;
    std::int32_t m_bAcquired = 0;
    std::int32_t m_iFillMode = 1;
    std::int32_t m_bTextMode = 0;
    std::int32_t m_iCapacity = 0;
    std::int32_t m_iCount = 0;
    std::vector<std::int32_t> m_vecIndices;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fDepth = 0.0f;
    std::int32_t m_iCull = MultiAPI_ECull_None;
    MultiAPI_CVertexFormat m_oFormat;
    std::int32_t m_iNumQuads = 0;
    std::u16string m_strDecoded; // reused between texts
    std::string m_strText;
};

class Menu_CSprite2D : public Menu_CSprite2DAbstract
{
public:
    explicit Menu_CSprite2D(Menu_CEngine* _poEngine);
    void m_fn_vDraw() override { m_fn_vUpdate(0.0f); }
    void m_fn_vUpdate(float _fStep) override;
    void m_fn_vDump() override;
    void m_fn_vLayout(float _fWidth, float _fHeight) override;
    // Moves of every quad built along x only, along y only, and the scaled placement along x.
    void m_fn_vMoveX(float _fX);
    void m_fn_vMoveY(float _fY);
    void m_fn_vPlaceX(float _fX, float _fScale);

private:
    // Cuts the quads to the container's clip rectangle; false when nothing is left. Writes the
    // first index and the quads kept.
    bool m_fn_bClip(MultiAPI_CVertex2D* _pVertices, std::int32_t* _piLeading, std::int32_t* _piKept) const;
};

class Menu_CSprite2DUT : public Menu_CSprite2DAbstract
{
public:
    explicit Menu_CSprite2DUT(Menu_CEngine* _poEngine);
    void m_fn_vDraw() override { m_fn_vUpdate(0.0f); }
    void m_fn_vUpdate(float _fStep) override;
    // Angles in radians; the rotation turns about z, then y, then x.
    void m_fn_vRotate(float _fX, float _fY, float _fZ) override;
    void m_fn_vDump() override;
    void m_fn_vLayout(float _fWidth, float _fHeight) override;

    const Basic_CMatrix& m_fn_roGetWorld() const { return m_oWorld; }
    float m_fn_fGetOffsetX() const { return m_fOffsetX; }
    float m_fn_fGetOffsetY() const { return m_fOffsetY; }

private:
    Basic_CMatrix m_oOffset;
    Basic_CMatrix m_oPosition;
    Basic_CMatrix m_oRotation;
    Basic_CMatrix m_oScale;
    Basic_CMatrix m_oWorld;
    float m_fOffsetX = 0.0f;
    float m_fOffsetY = 0.0f;
    float m_fLayoutScaleX = 1.0f;
    float m_fLayoutScaleY = 1.0f;
    float m_fLayoutScaleZ = 1.0f;
    float m_fPositionX = 0.0f;
    float m_fPositionY = 0.0f;
};
