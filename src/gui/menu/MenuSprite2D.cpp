// The 2D sprites: map, indices, texts, layouts, placement in the container, colour, clipping,
// measures and dumps.
#include "gui/menu/MenuSprite2D.h"

#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuReport.h"
#include "gui/menu/MenuSpriteMap.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/tools/Color.h"
#include "picture/NffFont.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Full white with full alpha. Quads are built in this colour, and a container whose two colours
// both have this value leaves them as they are.
constexpr std::uint32_t NO_COLOR = 0xFFFFFFFFu;
// The depth mode in which m_fn_vColorAndDepth leaves z as m_fn_bBuild wrote it.
constexpr std::int32_t DEPTH_NONE = 8;
// Smallest width reported for a text when the map is backed by a font; other maps use the width of
// their area 0 instead.
constexpr float FONT_START_WIDTH = 2.0f;

// Corners of a quad: top-left, top-right, bottom-left, bottom-right.
template <typename TVertex>
void fnMoveQuad(TVertex* _pQuad, float _fX, float _fY)
{
    // All four corners move by the same amount, so size and texture coordinates stay unchanged.
    for (int k = 0; k < 4; ++k)
    {
        _pQuad[k].x += _fX;
        _pQuad[k].y += _fY;
    }
}

} // namespace

// The command records store the address of m_oFormat, a member of this object, so a sprite has to
// stay where it was constructed: a bytewise copy would point back into the original.
Menu_CSprite2DAbstract::Menu_CSprite2DAbstract(Menu_CEngine* _poEngine, Menu_ESpriteKind _eKind) : Menu_CSprite(_poEngine, _eKind)
{
    m_aoCommands[MENU_SPRITE_CREATION_CHAIN].m_fn_vSet(MultiAPI_ECommand_CreateVertexFormat, &m_oFormat, nullptr);
    m_aoCommands[MENU_SPRITE_DESTRUCTION_CHAIN].m_fn_vSet(MultiAPI_ECommand_ReleaseVertexFormat, &m_oFormat, nullptr);
}

Menu_CSprite2DAbstract::~Menu_CSprite2DAbstract()
{
    // Gives back what m_fn_vSetMap acquired. Maps that were not acquired, those with a single
    // material, must not be released here.
    if (m_bAcquired != 0 && m_poMap != nullptr)
        m_poMap->m_fn_vRelease();
}

// Fills records 6, 7 and 8 of the sprite's eleven and leaves the rest to the derived class, which
// passes the record to run after the cull mode.
void Menu_CSprite2DAbstract::m_fn_vSetDrawChain(MultiAPI_CCommand* _poAfterCull)
{
    MultiAPI_CCommand* poChain = &m_aoCommands[MENU_SPRITE_DRAW_CHAIN];
    // With no following record the chain stops here, so nothing is drawn until m_fn_vSetMap turns
    // this record into the material step and links it to the next one.
    poChain[0].m_fn_vSet(MultiAPI_ECommand_None, &m_oMaterial, nullptr);
    poChain[1].m_fn_vSet(MultiAPI_ECommand_SetFillMode, &m_iFillMode, &poChain[2]);
    poChain[2].m_fn_vSet(MultiAPI_ECommand_SetCullMode, &m_iCull, _poAfterCull);
}

// Brings a sprite back to its starting values before it is used again. The device is told to
// release the vertex format first, while the engine pointer and the records are still in place.
void Menu_CSprite2DAbstract::m_fn_vReset()
{
    if (m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr)
        m_poEngine->m_fn_poGetDevice()->m_fn_vExecute(&m_aoCommands[MENU_SPRITE_DESTRUCTION_CHAIN]);
    // Must come before m_bAcquired is cleared below: m_fn_vSetMap releases the old map only while
    // that flag is set, and the map would otherwise stay acquired.
    m_fn_vSetMap(nullptr);
    m_fScaleX = 1.0f;
    m_fScaleY = 1.0f;
    m_iCount = 0;
    // The capacity has to fall together with the vector, because m_fn_vReserve trusts it and would
    // skip the resize if it stayed high.
    m_iCapacity = 0;
    m_vecIndices.clear();
    m_fDepth = 0.0f;
    m_bTextMode = 0;
    m_bAcquired = 0;
    m_iNumQuads = 0;
    m_strText.clear();
    // Last, as the base class drops the container here.
    Menu_CSprite::m_fn_vReset();
}

// Switches the map, its acquisition and the head of the draw chain together. Glyph numbers already
// stored are not recomputed, so a text has to be set again after a change of map.
void Menu_CSprite2DAbstract::m_fn_vSetMap(Menu_CSpriteMap* _poMap)
{
    MultiAPI_CCommand& roMaterialStep = m_aoCommands[MENU_SPRITE_DRAW_CHAIN];
    // The same map again keeps the sprite's material as it is, with any shading, blending or depth
    // settings made since. It is neither released nor acquired a second time.
    if (_poMap != nullptr && _poMap == m_poMap)
    {
        _poMap->m_fn_vMarkUsed();
        roMaterialStep.m_fn_vSet(MultiAPI_ECommand_SetMaterial, &m_oMaterial, &m_aoCommands[MENU_SPRITE_DRAW_CHAIN + 1]);
        return;
    }
    // Uses the old map's pointer and flag, so it has to run before both are overwritten.
    if (m_bAcquired != 0 && m_poMap != nullptr)
        m_poMap->m_fn_vRelease();
    m_bAcquired = 0;
    m_poMap = _poMap;
    if (_poMap == nullptr)
    {
        // Without a map the chain ends at its first record, and the draw callback is not reached.
        roMaterialStep.m_fn_vSet(MultiAPI_ECommand_None, &m_oMaterial, nullptr);
        return;
    }
    _poMap->m_fn_vMarkUsed();
    // A map built on a single material is used without being acquired, and m_bAcquired records
    // this for the later release.
    if (_poMap->m_fn_poGetSingle() == nullptr)
    {
        _poMap->m_fn_vAcquire();
        m_bAcquired = 1;
    }
    // A copy by value: the setters below change this sprite alone. It also overwrites what they
    // set earlier, so shading, blending and depth modes belong after the map.
    m_oMaterial = *_poMap->m_fn_poGetMaterial();
    roMaterialStep.m_fn_vSet(MultiAPI_ECommand_SetMaterial, &m_oMaterial, &m_aoCommands[MENU_SPRITE_DRAW_CHAIN + 1]);
}

void Menu_CSprite2DAbstract::m_fn_vSetShadingMode(std::int32_t _iColorMode, std::int32_t _iAlphaMode, std::int32_t _iStage)
{
    // The stage indexes a fixed array in the material, so a value outside it is reported and
    // dropped.
    if (!VZ_CHECK(_iStage >= 0 && _iStage < MULTIAPI_MAX_STAGES, "MenuEngine : Bad parameters"))
        return;
    m_oMaterial.m_aoStages[_iStage].m_iColorOp = _iColorMode;
    m_oMaterial.m_aoStages[_iStage].m_iAlphaOp = _iAlphaMode;
}

void Menu_CSprite2DAbstract::m_fn_vSetBlendingMode(std::int32_t _iBlend)
{
    m_oMaterial.m_iBlend = _iBlend;
}

// Grows and does not shrink. The capacity is the size of the index vector, new entries are 0, and
// the entries already there are kept.
void Menu_CSprite2DAbstract::m_fn_vReserve(std::int32_t _iCount)
{
    if (_iCount <= m_iCapacity)
        return;
    m_vecIndices.resize(static_cast<std::size_t>(_iCount), 0);
    m_iCapacity = _iCount;
}

// Stores area numbers, or glyph numbers in text mode. A null array is accepted and gives zeros,
// which shows area 0 in each place.
void Menu_CSprite2DAbstract::m_fn_vSetIndices(const std::int32_t* _piIndices, std::int32_t _iCount)
{
    if (!VZ_CHECK(_iCount >= 0, "MenuEngine : Bad parameters"))
        return;
    if (_iCount > MENU_SPRITE_MAX_QUADS)
    {
        MENU_REPORTF("_iCount<=16383", "Sprite2D : %i indices cut to 16383", _iCount);
        _iCount = MENU_SPRITE_MAX_QUADS;
    }
    // Text mode needs one more slot for the closing 0 written after the loop; that slot is not
    // counted in m_iCount.
    m_fn_vReserve(_iCount + (m_bTextMode != 0 ? 1 : 0));
    for (std::int32_t i = 0; i < _iCount; ++i)
    {
        std::int32_t iIndex = _piIndices != nullptr ? _piIndices[i] : 0;
        // Area numbers come from scripts: a map has 256 at most.
        if (m_bTextMode == 0 && (iIndex < 0 || iIndex > 255))
        {
            // The entry is replaced by area 0 and not dropped, so the number of quads and the
            // places of the others stay as asked.
            MENU_REPORTF("_iIndex>=0 && _iIndex<=255", "Sprite2D : Bad area index %i", iIndex);
            iIndex = 0;
        }
        m_vecIndices[static_cast<std::size_t>(i)] = iIndex;
    }
    if (m_bTextMode != 0)
        m_vecIndices[static_cast<std::size_t>(_iCount)] = 0;
    m_iCount = _iCount;
}

void Menu_CSprite2DAbstract::m_fn_vSetArea(std::int32_t _iArea)
{
    // Text mode must be off before the indices are set; otherwise the range check would be skipped
    // and a closing slot added.
    m_bTextMode = 0;
    m_strText.clear();
    m_fn_vSetIndices(&_iArea, 1);
}

// The route depends on the map: a font takes the 16-bit code directly, a picture map takes one
// byte of code page 1252. Without a map the answer is -1.
std::int32_t Menu_CSprite2DAbstract::m_fn_iGlyphOf(char16_t _cChar) const
{
    if (m_poMap == nullptr)
        return -1;
    if (m_poMap->m_fn_poGetFont() != nullptr)
        return m_poMap->m_fn_iGetGlyphIndex16(_cChar);
    // Picture maps hold the program's code page.
    char cByte = '?';
    // The byte starts as '?', which stays as the fallback if the conversion does not write one.
    Plat_fnUnicodeToCp1252(_cChar, &cByte);
    // The cast matters for accented letters: 0xE9 has to arrive as 233, not as -23 where char is
    // signed.
    return m_poMap->m_fn_iGetGlyphIndex(static_cast<unsigned char>(cByte));
}

// Turns characters into glyph numbers of the current map, so both the map and text mode must be
// set beforehand. A null pointer is accepted for an empty text.
void Menu_CSprite2DAbstract::m_fn_vSetGlyphs16(const char16_t* _pcText, std::int32_t _iCount)
{
    if (!VZ_CHECK(m_bTextMode != 0 && m_poMap != nullptr && (_pcText != nullptr || _iCount == 0) && _iCount >= 0,
                  "MenuEngine : Bad parameters"))
        return;
    if (_iCount > MENU_SPRITE_MAX_QUADS)
    {
        MENU_REPORTF("_iCount<=16383", "Sprite2D : text of %i characters cut to 16383", _iCount);
        _iCount = MENU_SPRITE_MAX_QUADS;
    }
    // One slot more than the text, for the closing 0 that m_iCount leaves out.
    m_fn_vReserve(_iCount + 1);
    // A character without a glyph still takes an entry. It is passed over when the quads are
    // built, so entry numbers keep matching character positions.
    for (std::int32_t i = 0; i < _iCount; ++i)
        m_vecIndices[static_cast<std::size_t>(i)] = m_fn_iGlyphOf(_pcText[i]);
    m_vecIndices[static_cast<std::size_t>(_iCount)] = 0;
    m_iCount = _iCount;
}

// For text already in the map's own byte codes: one byte is one glyph, with no UTF-8 decoding. It
// sets neither text mode nor the stored text.
void Menu_CSprite2DAbstract::m_fn_vSetGlyphsBytes(const char* _pcText, std::int32_t _iCount)
{
    if (!VZ_CHECK(m_poMap != nullptr && (_pcText != nullptr || _iCount == 0) && _iCount >= 0, "MenuEngine : Bad parameters"))
        return;
    // The cut comes before the reserve and the loop, so both work with the same limited count.
    _iCount = std::min(_iCount, MENU_SPRITE_MAX_QUADS);
    m_fn_vReserve(_iCount + 1);
    for (std::int32_t i = 0; i < _iCount; ++i)
        m_vecIndices[static_cast<std::size_t>(i)] = m_poMap->m_fn_iGetGlyphIndex(static_cast<unsigned char>(_pcText[i]));
    m_vecIndices[static_cast<std::size_t>(_iCount)] = 0;
    m_iCount = _iCount;
}

// Fills m_strDecoded, a buffer shared by m_fn_vSetText and the measuring methods, so its contents
// last until the next of those calls. The loop relies on Plat_fnUtf8Next moving uiPos forward.
void Menu_CSprite2DAbstract::m_fn_vDecode(const char* _szText)
{
    m_strDecoded.clear();
    const std::string_view oText(_szText);
    std::size_t uiPos = 0;
    while (uiPos < oText.size())
    {
        // One entry per code point: U+1F600 becomes a single U+FFFD, not a surrogate pair, and so
        // takes the place of one glyph.
        const char32_t cCode = Plat_fnUtf8Next(oText, uiPos);
        // Characters beyond 16 bits have no glyph code.
        m_strDecoded.push_back(cCode <= 0xFFFF ? static_cast<char16_t>(cCode) : u'\xFFFD');
    }
}

void Menu_CSprite2DAbstract::m_fn_vSetText(const char* _szText)
{
    if (!VZ_CHECK(m_poMap != nullptr && _szText != nullptr, "MenuEngine : Bad parameters"))
        return;
    // Has to be on before m_fn_vSetGlyphs16, which refuses to work outside text mode.
    m_bTextMode = 1;
    m_strText = _szText;
    m_fn_vDecode(_szText);
    m_fn_vSetGlyphs16(m_strDecoded.data(), static_cast<std::int32_t>(m_strDecoded.size()));
}

// The pointer goes straight into the sprite's index vector, so setting a longer text or resetting
// the sprite can make it invalid.
const std::int32_t* Menu_CSprite2DAbstract::m_fn_piGetIndices()
{
    if (!VZ_CHECK(m_bTextMode != 0, "MenuEngine : Bad parameters"))
        return nullptr;
    return m_vecIndices.empty() ? nullptr : m_vecIndices.data();
}

void Menu_CSprite2DAbstract::m_fn_vSetDepthValue(float _fZ)
{
    // Written as a negated range so that NaN, for which both comparisons are false, is rejected
    // too. The previous depth is then kept.
    if (!(_fZ >= 0.0f && _fZ <= 1.0f))
    {
        MENU_REPORTF("(_fZValue>=0.0f)&&(_fZValue<=1.0f)", "Sprite2D : Bad ZBuffer value %f", static_cast<double>(_fZ));
        return;
    }
    // Takes effect at the next update, when m_fn_vColorAndDepth writes it to the vertices, and
    // only if the depth mode is not DEPTH_NONE.
    m_fDepth = _fZ;
}

void Menu_CSprite2DAbstract::m_fn_vSetDepthMode(std::int32_t _iMode, std::int32_t _iCompare)
{
    // Both fields are marked valid, as both are set below. This changes the sprite's copy of the
    // material, which a change of map replaces.
    m_oMaterial.m_oDepth.m_iFlags = MULTIAPI_DEPTH_MODE_VALID | MULTIAPI_DEPTH_COMPARE_VALID;
    m_oMaterial.m_oDepth.m_iMode = _iMode;
    m_oMaterial.m_oDepth.m_iCompare = _iCompare;
}

// Finds the area for one entry; callers read null as "no quad here". The building and clipping
// passes both go through this method, which keeps their quad counts in step.
const Menu_CSpriteArea* Menu_CSprite2DAbstract::m_fn_poQuadArea(std::int32_t _iGlyph, bool* _pbNewline) const
{
    const std::int32_t iIndex = m_vecIndices[static_cast<std::size_t>(_iGlyph)];
    *_pbNewline = false;
    if (m_bTextMode == 0)
        return const_cast<Menu_CSpriteMap*>(m_poMap)->m_fn_poGetArea(iIndex);
    // Tested before the general lookup so that a newline borrows the area of the space. It then
    // has a quad of its own, which the layout collapses.
    if (iIndex == m_poMap->m_fn_iGetNewlineArea())
    {
        *_pbNewline = true;
        return m_poMap->m_fn_poFindArea(m_poMap->m_fn_iGetSpaceArea());
    }
    return m_poMap->m_fn_poFindArea(iIndex);
}

// Builds in two passes: quads at the origin first, then their places in a row or in lines. A sign
// of 1 gives pre-transformed vertices with y downwards, -1 gives y upwards. False means there is
// nothing to draw and the sizes are not set.
template <typename TVertex>
bool Menu_CSprite2DAbstract::m_fn_bBuild(TVertex* _pVertices, float _fYSign, float* _pfWidth, float* _pfHeight)
{
    m_iNumQuads = 0;
    if (m_poMap == nullptr || m_iCount <= 0 || m_poMap->m_fn_uiGetNumAreas() == 0)
        return false;
    const bool bPreTransformed = _fYSign > 0.0f;
    // Pre-transformed quads start half a pixel up and left. The layout and the clipping take the
    // same half pixel into account, so the three must change together.
    const float fLow = bPreTransformed ? -0.5f : 0.0f;
    // 1. One quad per glyph with an area, at the origin.
    for (std::int32_t i = 0; i < m_iCount; ++i)
    {
        bool bNewline = false;
        const Menu_CSpriteArea* poArea = m_fn_poQuadArea(i, &bNewline);
        if (poArea == nullptr)
            continue;
        // The quad number advances only for entries with an area, so m_iNumQuads can be lower than
        // m_iCount and the quads stay packed without gaps.
        TVertex* pQuad = _pVertices + 4 * m_iNumQuads++;
        const float afX[4] = {fLow, poArea->m_fWidth + fLow, fLow, poArea->m_fWidth + fLow};
        // An area of 10 by 20 runs from -0.5 to 19.5 in y when pre-transformed, and from 0 to -20
        // otherwise.
        const float afY[4] = {fLow, fLow, _fYSign * poArea->m_fHeight + fLow, _fYSign * poArea->m_fHeight + fLow};
        const float afU[4] = {poArea->m_fLeft, poArea->m_fRight, poArea->m_fLeft, poArea->m_fRight};
        const float afV[4] = {poArea->m_fTop, poArea->m_fTop, poArea->m_fBottom, poArea->m_fBottom};
        for (int k = 0; k < 4; ++k)
        {
            // Clears the fields not set below, since the buffer still holds whatever was last
            // written there.
            pQuad[k] = TVertex{};
            pQuad[k].x = afX[k];
            pQuad[k].y = afY[k];
            pQuad[k].z = bPreTransformed ? 0.01f : 0.0f;
            pQuad[k].m_uiColor = NO_COLOR;
            pQuad[k].u = afU[k];
            pQuad[k].v = afV[k];
        }
        // One template serves both vertex types; the line compiles only for the one with an rhw
        // field, where 1 means no perspective.
        if constexpr (requires { pQuad[0].rhw; })
            for (int k = 0; k < 4; ++k)
                pQuad[k].rhw = 1.0f;
    }
    if (m_iNumQuads == 0)
        return false;
    const float fSpacing = m_poContainer != nullptr ? m_poContainer->m_fn_fGetLetterSpacing() : 0.0f;
    if (m_bTextMode == 0)
    {
        // 2. A row: each quad right of the previous one.
        const Menu_CSpriteArea* poFirst = m_poMap->m_fn_poGetArea(m_vecIndices[0]);
        VZ_ASSERT(poFirst->m_fWidth + fSpacing <= MENU_SPRITE_MAX_AREA_WIDTH, "Bad sprite area width");
        float fX = 0.0f;
        float fHeight = 0.0f;
        for (std::int32_t q = 0; q < m_iNumQuads; ++q)
        {
            bool bNewline = false;
            const Menu_CSpriteArea* poArea = m_fn_poQuadArea(q, &bNewline);
            fnMoveQuad(_pVertices + 4 * q, fX, 0.0f);
            fHeight = std::max(fHeight, poArea->m_fHeight);
            // No spacing follows the last quad. With areas 10 and 20 wide and a spacing of 2, the
            // second moves by 12 and ends at 31.5; adding the half pixel back gives a width of 32.
            if (q + 1 < m_iNumQuads)
                fX += poArea->m_fWidth + fSpacing;
        }
        *_pfWidth = _pVertices[4 * (m_iNumQuads - 1) + 1].x + (bPreTransformed ? 0.5f : 0.0f);
        *_pfHeight = fHeight;
        return true;
    }
    // 2. Lines of text: a newline collapses its quad and starts the next line.
    const float fLineHeight = m_poMap->m_fn_fGetLineHeight() + (m_poContainer != nullptr ? m_poContainer->m_fn_fGetLineSpacing() : 0.0f);
    const float fStartWidth = m_poMap->m_fn_poGetFont() != nullptr ? FONT_START_WIDTH : m_poMap->m_fn_poFindArea(0)->m_fWidth;
    float fX = 0.0f;
    float fY = 0.0f;
    float fLine = fLineHeight;
    float fWidth = fStartWidth;
    std::int32_t q = 0;
    // Repeats the lookups of the first pass in the same order, so q reaches the same quad that was
    // built for entry i.
    for (std::int32_t i = 0; i < m_iCount; ++i)
    {
        bool bNewline = false;
        const Menu_CSpriteArea* poArea = m_fn_poQuadArea(i, &bNewline);
        TVertex* pQuad = poArea != nullptr ? _pVertices + 4 * q++ : nullptr;
        if (bNewline)
        {
            // Putting the four corners on one point leaves a quad without surface. It draws
            // nothing but keeps its place in the buffer and in the count.
            if (pQuad != nullptr)
                for (int k = 0; k < 4; ++k)
                {
                    pQuad[k].x = fX;
                    pQuad[k].y = _fYSign * fY;
                }
            // A text ending with a newline has no empty last line.
            if (i == m_iCount - 1)
                break;
            // With a line height of 20 and no taller glyph, "a", a newline and "b" put the second
            // line at y 20 and give a height of 40.
            fY += fLine;
            fX = 0.0f;
            fLine = fLineHeight;
            // The width starts again with each line, so the value returned belongs to the last
            // line laid out.
            fWidth = fStartWidth;
            continue;
        }
        if (pQuad == nullptr)
            continue;
        // A glyph taller than the line height pushes the next line down, and the effect ends with
        // this line.
        fLine = std::max(fLine, poArea->m_fHeight);
        fnMoveQuad(pQuad, fX, _fYSign * fY);
        // The spacing is added after the last glyph too, so a text's width includes it, unlike the
        // width of a row.
        fX += poArea->m_fWidth + fSpacing;
        fWidth = std::max(fWidth, fX);
    }
    *_pfWidth = fWidth;
    *_pfHeight = std::max(fY + fLine, 0.0f);
    return true;
}

// Works out position and scale for each axis on its own from the container's alignment. The
// container is used without a test, so callers must have checked it.
void Menu_CSprite2DAbstract::m_fn_vPlace(float _fWidth, float _fHeight, float _fWidthForX, float* _pfX, float* _pfY,
                                         float* _pfScaleX, float* _pfScaleY) const
{
    const Menu_ISpriteContainer& roContainer = *m_poContainer;
    const float fScale = roContainer.m_fn_fGetScale();
    bool bAspect = false;
    // One axis: position and scale by its mode.
    auto fnAxis = [&](std::int32_t _iMode, float _fPos, float _fHot, float _fSize, float _fContent, float* _pfOut, float* _pfScale) {
        *_pfScale = fScale;
        switch (_iMode)
        {
        case Menu_eAlign_Start: *_pfOut = _fHot + _fPos; break;
        // Content 100 wide in a container 200 wide, at scale 1, position 10 and no hot spot,
        // starts at 60.
        case Menu_eAlign_Centre: *_pfOut = (_fSize - fScale * _fContent) / 2.0f + _fHot + _fPos; break;
        case Menu_eAlign_End: *_pfOut = _fSize - fScale * _fContent + _fHot + _fPos; break;
        case Menu_eAlign_Fit:
        case Menu_eAlign_FitAspect:
            *_pfOut = _fHot + _fPos;
            // Empty content keeps the container's scale instead of dividing by zero.
            if (_fContent != 0.0f)
                *_pfScale = _fSize / _fContent;
            bAspect = bAspect || _iMode == Menu_eAlign_FitAspect;
            break;
        case Menu_eAlign_Shrink:
            *_pfOut = _fHot + _fPos;
            // Content that already fits keeps the container's scale; this mode does not enlarge it
            // to fill the space.
            if (_fSize < fScale * _fContent)
                *_pfScale = _fSize / (fScale * _fContent);
            break;
        // An unknown mode puts the content at 0, without position or hot spot, at the container's
        // scale.
        default: *_pfOut = 0.0f; break;
        }
    };
    // The width for x is a separate argument because the untransformed sprite passes one that is
    // half a unit smaller.
    fnAxis(roContainer.m_fn_iGetAlignX(), roContainer.m_fn_fGetAbsoluteX(), roContainer.m_fn_fGetHotSpotX(), roContainer.m_fn_fGetWidth(),
           _fWidthForX, _pfX, _pfScaleX);
    fnAxis(roContainer.m_fn_iGetAlignY(), roContainer.m_fn_fGetAbsoluteY(), roContainer.m_fn_fGetHotSpotY(), roContainer.m_fn_fGetHeight(),
           _fHeight, _pfY, _pfScaleY);
    (void)_fWidth;
    // One axis asking for the aspect is enough to bind both. A container of 200 by 100 around
    // content of 100 by 100 gives scales 2 and 1, and both become 1. The positions are not
    // recomputed.
    if (bAspect)
        *_pfScaleX = *_pfScaleY = std::min(*_pfScaleX, *_pfScaleY);
}

// False tells the caller to leave the vertex colours alone, and the output is then not written.
// That covers a missing container and two neutral colours.
bool Menu_CSprite2DAbstract::m_fn_bGetColor(std::uint32_t* _puiColor) const
{
    if (m_poContainer == nullptr)
        return false;
    const std::uint32_t uiSprite = m_poContainer->m_fn_uiGetSpriteColor();
    const std::uint32_t uiComponent = m_poContainer->m_fn_uiGetComponentColor();
    if (uiSprite == NO_COLOR && uiComponent == NO_COLOR)
        return false;
    *_puiColor = Basic_fnModulateColor(uiSprite, uiComponent);
    return true;
}

// Runs over the quads built, after the layout, and touches neither position nor texture
// coordinates.
template <typename TVertex>
void Menu_CSprite2DAbstract::m_fn_vColorAndDepth(TVertex* _pVertices) const
{
    std::uint32_t uiColor = NO_COLOR;
    const bool bColor = m_fn_bGetColor(&uiColor);
    // With depth off, z keeps the value from the build: 0.01 for pre-transformed vertices, 0 for
    // the others.
    const bool bDepth = m_oMaterial.m_oDepth.m_iMode != DEPTH_NONE;
    for (std::int32_t k = 0; k < 4 * m_iNumQuads; ++k)
    {
        if (bColor)
            _pVertices[k].m_uiColor = uiColor;
        if (bDepth)
            _pVertices[k].z = m_fDepth;
    }
}

// Widest line within a range of entries. The sum leaves out the container's letter spacing and
// scale, so it can differ from the width on screen.
float Menu_CSprite2DAbstract::m_fn_fGetGlyphsWidth(std::int32_t _iStart, std::int32_t _iCount)
{
    if (!VZ_CHECK(m_poMap != nullptr, "MenuEngine : Bad parameters"))
        return 0.0f;
    const std::int32_t iStart = std::max(_iStart, 0);
    // The sum is made in 64 bits so that a very large count, meaning "to the end", cannot overflow
    // before it is limited to m_iCount. A negative count gives an empty range.
    const std::int32_t iEnd = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(iStart) + std::max(_iCount, 0), m_iCount));
    float fLine = 0.0f;
    float fWidest = 0.0f;
    for (std::int32_t i = iStart; i < iEnd; ++i)
    {
        const std::int32_t iIndex = m_vecIndices[static_cast<std::size_t>(i)];
        if (m_bTextMode != 0 && iIndex == m_poMap->m_fn_iGetNewlineArea())
        {
            fLine = 0.0f;
            continue;
        }
        // Characters without a glyph are stored as negative numbers and add no width.
        const Menu_CSpriteArea* poArea = iIndex >= 0 ? m_poMap->m_fn_poFindArea(iIndex) : nullptr;
        if (poArea != nullptr)
            fLine += poArea->m_fWidth;
        fWidest = std::max(fWidest, fLine);
    }
    return fWidest;
}

// Counts lines from the stored entries; container spacing and taller glyphs are left out. No
// entries still give one line, and a closing newline counts as a further line, which m_fn_bBuild
// does not add.
float Menu_CSprite2DAbstract::m_fn_fGetTextHeight()
{
    if (!VZ_CHECK(m_poMap != nullptr, "MenuEngine : Bad parameters"))
        return 0.0f;
    std::int32_t iNewlines = 0;
    for (std::int32_t i = 0; i < m_iCount; ++i)
        iNewlines += m_vecIndices[static_cast<std::size_t>(i)] == m_poMap->m_fn_iGetNewlineArea() ? 1 : 0;
    return m_poMap->m_fn_fGetLineHeight() * static_cast<float>(1 + iNewlines);
}

// Measures the last line of a text without laying it out. As a side effect the sprite goes to text
// mode and stores the text, while its quad indices stay those set before.
float Menu_CSprite2DAbstract::m_fn_fPrecalcTextWidth(const char* _szText)
{
    if (!VZ_CHECK(m_poMap != nullptr && _szText != nullptr, "MenuEngine : Bad parameters"))
        return 0.0f;
    m_bTextMode = 1;
    m_strText = _szText;
    m_fn_vDecode(_szText);
    float fWidth = 0.0f;
    // Walks back from the end and stops at the first newline met, so for "abc", a newline and "de"
    // only "e" and "d" are added.
    for (std::size_t i = m_strDecoded.size(); i-- > 0;)
    {
        if (m_strDecoded[i] == u'\n')
            break;
        const Menu_CSpriteArea* poArea = m_poMap->m_fn_poFindArea(m_fn_iGlyphOf(m_strDecoded[i]));
        if (poArea != nullptr)
            fWidth += poArea->m_fWidth;
    }
    return fWidth;
}

// Measures the widest line and, apart from the shared decoding buffer, leaves the sprite's state
// alone.
float Menu_CSprite2DAbstract::m_fn_fPrecalcMaxTextWidth(const char* _szText)
{
    if (!VZ_CHECK(m_poMap != nullptr && _szText != nullptr, "MenuEngine : Bad parameters"))
        return 0.0f;
    m_fn_vDecode(_szText);
    float fLine = 0.0f;
    float fWidest = 0.0f;
    for (const char16_t cChar : m_strDecoded)
    {
        if (cChar == u'\n')
        {
            fLine = 0.0f;
            continue;
        }
        const Menu_CSpriteArea* poArea = m_poMap->m_fn_poFindArea(m_fn_iGlyphOf(cChar));
        if (poArea != nullptr)
            fLine += poArea->m_fWidth;
        // Updated after each character, so the last line counts even though no newline closes it.
        fWidest = std::max(fWidest, fLine);
    }
    return fWidest;
}

float Menu_CSprite2DAbstract::m_fn_fPrecalcTextHeight(const char* _szText)
{
    // The check comes first and stops the evaluation, so a null text is not read. An empty text
    // has height 0, not one line.
    if (!VZ_CHECK(m_poMap != nullptr && _szText != nullptr, "MenuEngine : Bad parameters") || *_szText == '\0')
        return 0.0f;
    // Counting bytes works without decoding, since in UTF-8 the newline byte does not occur inside
    // a longer character.
    const std::int32_t iNewlines = static_cast<std::int32_t>(std::count(_szText, _szText + std::strlen(_szText), '\n'));
    return m_poMap->m_fn_fGetLineHeight() * static_cast<float>(1 + iNewlines);
}

// ---------------------------------------------------------------------------------------------
// Pre-transformed sprite.

Menu_CSprite2D::Menu_CSprite2D(Menu_CEngine* _poEngine) : Menu_CSprite2DAbstract(_poEngine, Menu_eSprite_2D)
{
    if (_poEngine != nullptr)
        m_oFormat.m_iRequestedFormat = _poEngine->m_fn_iGet2DFormat();
    m_fn_vSetDrawChain(&m_aoCommands[MENU_SPRITE_DRAW_CHAIN + 3]);
    // The last step of the chain calls back into this sprite. The cast passes the address of the
    // callback base, the type whose m_fn_vCallback leads to m_fn_vDraw.
    m_aoCommands[MENU_SPRITE_DRAW_CHAIN + 3].m_fn_vSet(MultiAPI_ECommand_Callback, static_cast<MultiAPI_CCallback*>(this), nullptr);
}

// Rebuilds the quads and draws them at once: build, layout, colour and depth, clipping, draw.
// Clipping has to follow the layout because it compares final positions with the container's
// rectangle.
void Menu_CSprite2D::m_fn_vUpdate(float /*_fStep*/)
{
    if (m_poEngine == nullptr || m_poEngine->m_fn_poGetDevice() == nullptr || m_poMap == nullptr || m_iCount <= 0)
        return;
    // Must come before the data pointer is taken, since growing a vector can move its storage. The
    // count of entries is an upper limit for the quads.
    m_poEngine->m_fn_vGrow2DBuffer(m_iCount);
    Menu_C2DBuffer* poBuffer = m_poEngine->m_fn_poGet2DBuffer();
    auto* pVertices = reinterpret_cast<MultiAPI_CVertex2D*>(poBuffer->m_vecVertices.data());
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    if (!m_fn_bBuild(pVertices, 1.0f, &fWidth, &fHeight))
        return;
    if (m_poContainer != nullptr)
        m_fn_vLayout(fWidth, fHeight);
    m_fn_vColorAndDepth(pVertices);
    std::int32_t iLeading = 0;
    std::int32_t iKept = m_iNumQuads;
    // A sprite fully outside the rectangle ends here without a draw command.
    if (m_poContainer != nullptr && m_poContainer->m_fn_bClips() && !m_fn_bClip(pVertices, &iLeading, &iKept))
        return;
    MultiAPI_CPrimitiveList& roList = poBuffer->m_oList;
    roList.m_poVertexFormat = &m_oFormat;
    roList.m_iVertexCount = 4 * m_iNumQuads;
    // A quad takes six indices for its two triangles. With 3 leading quads cut and 5 kept, drawing
    // starts at index 18 and covers 10 triangles; the vertices themselves are not moved.
    roList.m_iFirstIndex = 6 * iLeading;
    roList.SetPrimitiveCount(2 * iKept);
    m_poEngine->m_fn_poGetDevice()->m_fn_iCommand(MultiAPI_ECommand_DrawPrimitiveList, &roList, nullptr);
}

// Moves the quads that m_fn_bBuild has just written to the engine's buffer, so it has to follow a
// build of this same sprite.
void Menu_CSprite2D::m_fn_vLayout(float _fWidth, float _fHeight)
{
    if (m_poContainer == nullptr)
        return;
    float fX = 0.0f;
    float fY = 0.0f;
    m_fn_vPlace(_fWidth, _fHeight, _fWidth, &fX, &fY, &m_fScaleX, &m_fScaleY);
    // Text goes to whole pixels so that glyphs keep an even look: 10.4 becomes 10 and 10.6 becomes
    // 11. Rows of areas keep their fractions.
    if (m_bTextMode != 0)
    {
        fX = static_cast<float>(static_cast<std::int32_t>(fX + 0.5f));
        fY = static_cast<float>(static_cast<std::int32_t>(fY + 0.5f));
    }
    auto* pVertices = reinterpret_cast<MultiAPI_CVertex2D*>(m_poEngine->m_fn_poGet2DBuffer()->m_vecVertices.data());
    if (m_fScaleX == 1.0f && m_fScaleY == 1.0f)
    {
        for (std::int32_t q = 0; q < m_iNumQuads; ++q)
            fnMoveQuad(pVertices + 4 * q, fX, fY);
        return;
    }
    for (std::int32_t k = 0; k < 4 * m_iNumQuads; ++k)
    {
        // The half pixel is taken out before scaling and put back after. At fX 100 and scale 2,
        // corners at -0.5 and 9.5 go to 99.5 and 119.5, exactly twice the width.
        pVertices[k].x = (fX - 0.5f) + m_fScaleX * (pVertices[k].x + 0.5f);
        pVertices[k].y = (fY - 0.5f) + m_fScaleY * (pVertices[k].y + 0.5f);
    }
}

// Shifts what is in the engine's buffer at that moment, so it is meaningful only until another
// sprite builds its quads there.
void Menu_CSprite2D::m_fn_vMoveX(float _fX)
{
    auto* pVertices = reinterpret_cast<MultiAPI_CVertex2D*>(m_poEngine->m_fn_poGet2DBuffer()->m_vecVertices.data());
    for (std::int32_t q = 0; q < m_iNumQuads; ++q)
        fnMoveQuad(pVertices + 4 * q, _fX, 0.0f);
}

void Menu_CSprite2D::m_fn_vMoveY(float _fY)
{
    auto* pVertices = reinterpret_cast<MultiAPI_CVertex2D*>(m_poEngine->m_fn_poGet2DBuffer()->m_vecVertices.data());
    for (std::int32_t q = 0; q < m_iNumQuads; ++q)
        fnMoveQuad(pVertices + 4 * q, 0.0f, _fY);
}

// Expects x as the build left it, starting at -0.5. On quads already laid out it would scale and
// add the position a second time.
void Menu_CSprite2D::m_fn_vPlaceX(float _fX, float _fScale)
{
    auto* pVertices = reinterpret_cast<MultiAPI_CVertex2D*>(m_poEngine->m_fn_poGet2DBuffer()->m_vecVertices.data());
    for (std::int32_t k = 0; k < 4 * m_iNumQuads; ++k)
        pVertices[k].x = (_fX - 0.5f) + _fScale * (pVertices[k].x + 0.5f);
}

// Cuts the quads to the container's rectangle, adjusting the texture coordinates to match. The
// result is a run of quads given by its start and length; false means nothing is left and neither
// output is written.
bool Menu_CSprite2D::m_fn_bClip(MultiAPI_CVertex2D* _pVertices, std::int32_t* _piLeading, std::int32_t* _piKept) const
{
    const Menu_SClipRect oRect = m_poContainer->m_fn_oGetClipRect();
    // The rectangle gets the same half-pixel shift as the vertices, so that an edge at x 100
    // compares with a quad edge at 99.5.
    const float fX1 = oRect.x1 - 0.5f;
    const float fY1 = oRect.y1 - 0.5f;
    const float fX2 = oRect.x2 - 0.5f;
    const float fY2 = oRect.y2 - 0.5f;
    const MultiAPI_CVertex2D* pFirst = _pVertices;
    const MultiAPI_CVertex2D* pLast = _pVertices + 4 * (m_iNumQuads - 1);
    if (pFirst[0].x > fX2 || pFirst[0].y > fY2 || pLast[3].x < fX1 || pLast[3].y < fY1)
        return false;
    // With the engine's flip on, v runs the other way, so the top and bottom corrections change
    // sign.
    const float fFlip = m_poEngine->m_fn_bGetFlip() != 0 ? -1.0f : 1.0f;
    // The area of each quad, in the order they were built.
    std::int32_t iLeading = 0;
    std::int32_t iKept = 0;
    std::int32_t q = 0;
    for (std::int32_t i = 0; i < m_iCount && q < m_iNumQuads; ++i)
    {
        bool bNewline = false;
        const Menu_CSpriteArea* poArea = m_fn_poQuadArea(i, &bNewline);
        if (poArea == nullptr)
            continue;
        MultiAPI_CVertex2D* pQuad = _pVertices + 4 * q++;
        // Pixels per unit of u, with the sprite's scale included. Zero is caught below, where the
        // texture correction is then left at 0.
        const float fUnitX = poArea->m_fScaleX * m_fScaleX;
        if (pQuad[1].x < fX1)
        {
            // Only quads cut before the first kept one move the start of the run.
            if (iKept == 0)
                ++iLeading;
            continue;
        }
        if (pQuad[0].x > fX2)
            break;
        if (pQuad[0].x < fX1)
        {
            // At 256 pixels per unit, cutting 32 pixels from the left adds 0.125 to u. Corners 0
            // and 2 are the left side, 1 and 3 the right.
            const float fDu = fUnitX != 0.0f ? (fX1 - pQuad[0].x) / fUnitX : 0.0f;
            pQuad[0].u += fDu;
            pQuad[2].u += fDu;
            pQuad[0].x = pQuad[2].x = fX1;
        }
        if (pQuad[1].x > fX2)
        {
            const float fDu = fUnitX != 0.0f ? (pQuad[1].x - fX2) / fUnitX : 0.0f;
            pQuad[1].u -= fDu;
            pQuad[3].u -= fDu;
            pQuad[1].x = pQuad[3].x = fX2;
        }
        ++iKept;
    }
    // Needed before the vertical part, which reads the first kept quad.
    if (iKept == 0)
        return false;
    // Top and bottom, over the quads kept.
    MultiAPI_CVertex2D* pKept = _pVertices + 4 * iLeading;
    const Menu_CSpriteArea* poFirstArea = nullptr;
    for (std::int32_t i = 0; i < m_iCount && poFirstArea == nullptr; ++i)
    {
        bool bNewline = false;
        poFirstArea = m_fn_poQuadArea(i, &bNewline);
    }
    // The first area found supplies the vertical scale for all kept quads.
    const float fUnitY = poFirstArea != nullptr ? poFirstArea->m_fScaleY * m_fScaleY : 0.0f;
    if (pFirst[0].y < fY1)
        for (std::int32_t k = 0; k < iKept; ++k)
        {
            MultiAPI_CVertex2D* pQuad = pKept + 4 * k;
            const float fDv = fUnitY != 0.0f ? fFlip * (fY1 - pQuad[0].y) / fUnitY : 0.0f;
            pQuad[0].v += fDv;
            pQuad[1].v += fDv;
            pQuad[0].y = pQuad[1].y = fY1;
        }
    // Saved before the loop, which overwrites this very corner in its first round. Read again
    // later it would equal the limit, and the remaining quads would get no texture correction.
    const float fBottom = pKept[3].y;
    if (fBottom > fY2)
        for (std::int32_t k = 0; k < iKept; ++k)
        {
            MultiAPI_CVertex2D* pQuad = pKept + 4 * k;
            const float fDv = fUnitY != 0.0f ? fFlip * (fBottom - fY2) / fUnitY : 0.0f;
            pQuad[2].v -= fDv;
            pQuad[3].v -= fDv;
            pQuad[2].y = pQuad[3].y = fY2;
        }
    *_piLeading = iLeading;
    *_piKept = iKept;
    return true;
}

void Menu_CSprite2D::m_fn_vDump()
{
    // The number printed is the capacity, which can be higher than the number of entries in use.
    Log_fnPrintf("sprite 2D (%s,  %i sprites)\n", m_bTextMode != 0 ? "text mode" : "sprite mode", m_iCapacity);
}

// ---------------------------------------------------------------------------------------------
// Untransformed sprite.

Menu_CSprite2DUT::Menu_CSprite2DUT(Menu_CEngine* _poEngine) : Menu_CSprite2DAbstract(_poEngine, Menu_eSprite_2DUT)
{
    if (_poEngine != nullptr)
        m_oFormat.m_iRequestedFormat = _poEngine->m_fn_iGet2DUTFormat();
    m_fn_vSetDrawChain(&m_aoCommands[MENU_SPRITE_DRAW_CHAIN + 3]);
    // The world matrix goes between the cull mode and the callback, so this chain uses records 9
    // and 10, the last of the eleven. It stores the address of m_oWorld, which m_fn_vUpdate
    // refills.
    m_aoCommands[MENU_SPRITE_DRAW_CHAIN + 3].m_fn_vSet(MultiAPI_ECommand_SetWorldMatrix, &m_oWorld, &m_aoCommands[MENU_SPRITE_DRAW_CHAIN + 4]);
    m_aoCommands[MENU_SPRITE_DRAW_CHAIN + 4].m_fn_vSet(MultiAPI_ECommand_Callback, static_cast<MultiAPI_CCallback*>(this), nullptr);
}

// Splits the placement in two for the rotation: the position holds the container's point plus its
// hot spot, the offset holds what the alignment adds to it.
void Menu_CSprite2DUT::m_fn_vLayout(float _fWidth, float _fHeight)
{
    if (m_poContainer == nullptr)
        return;
    float fX = 0.0f;
    float fY = 0.0f;
    m_fn_vPlace(_fWidth, _fHeight, _fWidth - 0.5f, &fX, &fY, &m_fScaleX, &m_fScaleY);
    const float fOriginX = m_poContainer->m_fn_fGetAbsoluteX() + m_poContainer->m_fn_fGetHotSpotX();
    const float fOriginY = m_poContainer->m_fn_fGetAbsoluteY() + m_poContainer->m_fn_fGetHotSpotY();
    // For a content width of 100 centred in 200 at scale 1, the width passed is 99.5 and the
    // offset comes to 50.25.
    m_fOffsetX = fX - fOriginX;
    m_fOffsetY = fY - fOriginY;
    m_fLayoutScaleX = m_fScaleX;
    m_fLayoutScaleY = m_fScaleY;
    m_fLayoutScaleZ = 1.0f;
    m_fPositionX = fOriginX;
    // y counts upwards in this space.
    m_fPositionY = static_cast<float>(m_poEngine->m_fn_iGetViewportHeight()) - fOriginY;
}

// Rebuilds the quads in the engine's untransformed buffer and draws them. Placement goes into the
// world matrix and not into the vertices, which stay near the origin so that they can be turned.
void Menu_CSprite2DUT::m_fn_vUpdate(float /*_fStep*/)
{
    if (m_poEngine == nullptr || m_poEngine->m_fn_poGetDevice() == nullptr || m_poMap == nullptr || m_iCount <= 0)
        return;
    m_poEngine->m_fn_vGrow2DUTBuffer(m_iCount);
    Menu_C2DBuffer* poBuffer = m_poEngine->m_fn_poGet2DUTBuffer();
    auto* pVertices = reinterpret_cast<MultiAPI_CVertex2DUT*>(poBuffer->m_vecVertices.data());
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    // The sign of -1 makes the quads grow downwards in a space where y counts upwards.
    if (!m_fn_bBuild(pVertices, -1.0f, &fWidth, &fHeight))
        return;
    if (m_poContainer != nullptr)
    {
        m_fn_vLayout(fWidth, fHeight);
        const float fHotX = m_poContainer->m_fn_fGetHotSpotX();
        const float fHotY = m_poContainer->m_fn_fGetHotSpotY();
        // Turned about the hot spot: world = scale × offset × rotation × position.
        m_oOffset.m_fn_vSetIdentity();
        m_oOffset.m[3][0] = m_fOffsetX - fHotX;
        // Both terms have the opposite sign to the x line, because the layout measures y downwards
        // and this space upwards.
        m_oOffset.m[3][1] = fHotY - m_fOffsetY;
        m_oPosition.m_fn_vSetIdentity();
        m_oPosition.m[3][0] = m_fPositionX;
        m_oPosition.m[3][1] = m_fPositionY;
        m_oScale.m_fn_vSetIdentity();
        m_oScale.m[0][0] = m_fLayoutScaleX;
        m_oScale.m[1][1] = m_fLayoutScaleY;
        m_oScale.m[2][2] = m_fLayoutScaleZ;
        Basic_CMatrix oScaleOffset;
        Basic_CMatrix oTurned;
        // The order of the products is the order of the steps: the translation sits in the fourth
        // row, so the left factor acts first. Swapping offset and rotation would turn the sprite
        // about another point.
        Math_fnMatrixMultiply44(&m_oScale, &m_oOffset, &oScaleOffset);
        Math_fnMatrixMultiply44(&oScaleOffset, &m_oRotation, &oTurned);
        Math_fnMatrixMultiply44(&oTurned, &m_oPosition, &m_oWorld);
    }
    else
    {
        // Without a container there is no placement, and the quads are drawn at the origin
        // unscaled and unturned.
        m_oWorld.m_fn_vSetIdentity();
        Log_fnPrintf("dommage, il n'y a pas de container\n");
    }
    m_fn_vColorAndDepth(pVertices);
    MultiAPI_CPrimitiveList& roList = poBuffer->m_oList;
    roList.m_poVertexFormat = &m_oFormat;
    roList.m_iVertexCount = 4 * m_iNumQuads;
    // The clip rectangle is not applied here: drawing starts at the first quad and covers the
    // whole set.
    roList.m_iFirstIndex = 0;
    roList.SetPrimitiveCount(2 * m_iNumQuads);
    m_poEngine->m_fn_poGetDevice()->m_fn_iCommand(MultiAPI_ECommand_DrawPrimitiveList, &roList, nullptr);
}

void Menu_CSprite2DUT::m_fn_vRotate(float _fX, float _fY, float _fZ)
{
    // Stores the rotation only; it shows at the next m_fn_vUpdate, which multiplies it into the
    // world matrix.
    Basic_fnSpriteRotation2DUT(&m_oRotation, _fX, _fY, _fZ);
}

void Menu_CSprite2DUT::m_fn_vDump()
{
    Log_fnPrintf("sprite 2D untransformed (%s,  %i sprites)\n", m_bTextMode != 0 ? "text mode" : "sprite mode", m_iCapacity);
}
