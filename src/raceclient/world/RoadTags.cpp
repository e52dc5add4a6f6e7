// Road paintings: their names, texts, places on the climbs and quads.
#include "raceclient/world/RoadTags.h"

#include "core/basic/Assert.h"
#include "core/tools/MathTool.h"
#include "platform/CodePage.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/world/RoadPlacement.h"
#include "render/Font.h"
#include "scene/TriShape.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// Measured in the painting's own frame. It keeps the quad off the road surface, where the two
// would compete for the same depth.
constexpr float s_fTagHeight = 0.03f;
// Aspect x width above this is shrunk by 0.8 steps.
constexpr float s_fMaxAspectWidth = 15.0f;
constexpr float s_fShrink = 0.8f;
constexpr float s_fFinishMargin = 100.0f;
constexpr float s_fBendLimit = 0.03f;
// The first two bands of the texture draw in IRC2_fn_vPlaceClimbTags cover this many entries (10 +
// 35). The textures after them share the last band.
constexpr int s_iNumNameTextures = 45;

// Knows only lower case codes of the code page, so it has to run before fnUpper1252. Codes not
// listed, such as 0xE7, pass through unchanged.
char fnFoldAccent(unsigned char _ucChar)
{
    switch (_ucChar)
    {
    case 0xE0: case 0xE2: case 0xE4: return 'a';
    case 0xE8: case 0xE9: case 0xEA: case 0xEB: return 'e';
    case 0xEC: case 0xEE: case 0xEF: return 'i';
    case 0xF2: case 0xF4: case 0xF6: return 'o';
    case 0xF9: case 0xFB: case 0xFC: return 'u';
    case 0xFF: return 'y';
    default: return static_cast<char>(_ucChar);
    }
}

// In code page 1252 the accented capitals lie 0x20 below their small letters. 0xF7 is left out
// because it is the division sign. The three letters in the switch lie only 0x10 above their
// capitals and need cases of their own.
char fnUpper1252(unsigned char _ucChar)
{
    if ((_ucChar >= 'a' && _ucChar <= 'z') || (_ucChar >= 0xE0 && _ucChar <= 0xFE && _ucChar != 0xF7))
        return static_cast<char>(_ucChar - 0x20);
    switch (_ucChar)
    {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    default: return static_cast<char>(_ucChar);
    }
}

// The character of the code page the font's first glyph stands for ('?' when none does).
char fnFirstGlyphChar(const Render_CFont& _roFont)
{
    // The font stores Unicode while the texts are in the code page, so the reverse mapping is
    // found by trying every byte except 0.
    const char16_t cCode = _roFont.GetNffFont().m_fn_cGetGlyphCode(0);
    for (int i = 1; i < 256; ++i)
        if (Plat_fnCp1252ToUnicode(static_cast<unsigned char>(i)) == static_cast<std::uint32_t>(cCode))
            return static_cast<char>(i);
    return '?';
}

const CRaceSpline* fnCurrentSpline() { return IRC2_fnGetClientContext().m_poCurrentRaceSpline; }

} // namespace

float IRC2_fn_fGetTagRoadWidth(float _fDistance)
{
    const CRaceSpline* poSpline = fnCurrentSpline();
    return poSpline != nullptr ? poSpline->fnGetRoadWidth(_fDistance) : 0.0f;
}

IRC2_STagRoad IRC2_fn_oGetCurrentTagRoad()
{
    IRC2_STagRoad oRoad;
    oRoad.m_fnRoadWidth = IRC2_fn_fGetTagRoadWidth;
    // The spline is looked up at each call and not captured, so the returned road follows a change
    // of the current race spline.
    oRoad.m_fnBend = [](float _fDistance) {
        const CRaceSpline* poSpline = fnCurrentSpline();
        float fRight = 0.0f;
        float fLeft = 0.0f;
        if (poSpline == nullptr || !poSpline->fnGetLeftRightCurvature(_fDistance, &fRight, &fLeft, false))
            return 0.0f;
        // Curvatures of 0.04 and 0.06 give 0.05, which is above s_fBendLimit. The sum is taken
        // before the absolute value, so opposite signs cancel.
        return 0.5f * std::fabs(fLeft + fRight);
    };
    return oRoad;
}

void IRC2_fn_vAddTagQuad(IRC2_STagBuffer& _roBuffer, float _fDistance, float _fLine, float _fSizeRatio, int _iQuad, float _fAspect,
                         bool _bMinimumWidth, bool _bMirror)
{
    if (!VZ_CHECK(_iQuad >= 0 && _iQuad < IRC2_STagBuffer::s_iMaxQuads, "iNumTags<iMaxTagsInGeometry"))
        return;
    const float fRoom = std::min(_fLine, 1.0f - _fLine);
    const float fRatio = std::min(_fSizeRatio, 2.0f * fRoom);
    float fWidth = IRC2_fn_fGetTagRoadWidth(_fDistance) * fRatio;
    // The minimum comes after the border limit and before the shrink, so a long text can still end
    // up narrower. Aspect 8 at 2.5 makes 20, then 16, then 12.8, leaving a width of 1.6.
    if (_bMinimumWidth && fWidth <= 2.5f)
        fWidth = 2.5f;
    while (_fAspect * fWidth > s_fMaxAspectWidth)
        fWidth *= s_fShrink;
    Scene_CPoint3 oPosition;
    Scene_CMatrix3 oRotation;
    // Without an actor the ordinary borders are used. The call also replaces the placement kept in
    // the client context.
    IRC2_fn_vPlaceOnRoad(oPosition, oRotation, _fDistance, _fLine, 0.0f, 0.0f, nullptr, false);
    const float fHalf = fWidth * 0.5f;
    const float fLength = fWidth * _fAspect;
    // Negating both x and y is a half turn, not a reflection, so the lettering stays readable and
    // the triangles keep their winding.
    const float fSide = _bMirror ? -1.0f : 1.0f;
    const Scene_CPoint3 aoCorners[4] = {{-fHalf * fSide, -fLength * fSide, s_fTagHeight},
                                        {fHalf * fSide, -fLength * fSide, s_fTagHeight},
                                        {-fHalf * fSide, fLength * fSide, s_fTagHeight},
                                        {fHalf * fSide, fLength * fSide, s_fTagHeight}};
    // The texture's width runs along the road, reading forwards, the letters' tops to the left
    // (the road frame's +X): a painting's length twice width x aspect then stretches every
    // texture evenly, twice along the road, whatever its aspect.
    static const Scene_CTexCoord s_aoUVs[4] = {{1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}};
    const Scene_CPoint3 oNormal = oRotation * Scene_CPoint3(0.0f, 0.0f, 1.0f);
    const std::size_t uiFirst = static_cast<std::size_t>(_iQuad) * 4u;
    for (std::size_t k = 0; k < 4; ++k)
    {
        // Corners are stored already turned and moved onto the road, which lets quads from
        // different places share one buffer and one shape.
        const Scene_CPoint3 oCorner = oRotation * aoCorners[k] + oPosition;
        VZ_ASSERT(std::fabs(oCorner.x) < 100000.0f && std::fabs(oCorner.y) < 100000.0f && std::fabs(oCorner.z) < 100000.0f,
                  "a painting's corner lies out of the world");
        _roBuffer.m_aoPositions[uiFirst + k] = oCorner;
        _roBuffer.m_aoNormals[uiFirst + k] = oNormal;
        _roBuffer.m_aoUVs[uiFirst + k] = s_aoUVs[k];
    }
    // Both triangles share the edge 1-2 and wind the same way seen from above. Quad 2 starts at
    // vertex 8 and gets 8, 9, 10 and 9, 11, 10.
    static constexpr std::uint16_t s_auwTriangles[6] = {0, 1, 2, 1, 3, 2};
    for (std::size_t k = 0; k < 6; ++k)
        _roBuffer.m_auwIndices[static_cast<std::size_t>(_iQuad) * 6u + k] = static_cast<std::uint16_t>(uiFirst + s_auwTriangles[k]);
}

// Quads must have been written from 0 upwards without gaps, since the first _iQuads are copied
// whether filled or not. Larger counts are cut to the buffer's 50.
Scene_TPointer<Scene_CTriShape> IRC2_fn_spCreateTagShape(const IRC2_STagBuffer& _roBuffer, int _iQuads)
{
    const int iQuads = std::clamp(_iQuads, 0, IRC2_STagBuffer::s_iMaxQuads);
    if (iQuads == 0)
        return nullptr;
    const std::size_t uiVertices = static_cast<std::size_t>(iQuads) * 4u;
    std::vector<Scene_CPoint3> vecPositions(_roBuffer.m_aoPositions.begin(), _roBuffer.m_aoPositions.begin() + static_cast<std::ptrdiff_t>(uiVertices));
    std::vector<Scene_CPoint3> vecNormals(_roBuffer.m_aoNormals.begin(), _roBuffer.m_aoNormals.begin() + static_cast<std::ptrdiff_t>(uiVertices));
    std::vector<Scene_CTexCoord> vecUVs(_roBuffer.m_aoUVs.begin(), _roBuffer.m_aoUVs.begin() + static_cast<std::ptrdiff_t>(uiVertices));
    std::vector<Scene_CColor> vecColors(uiVertices, Scene_CColor{1.0f, 1.0f, 1.0f, 1.0f});
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    for (std::size_t t = 0; t < static_cast<std::size_t>(iQuads) * 2u; ++t)
        vecTriangles.push_back({_roBuffer.m_auwIndices[t * 3], _roBuffer.m_auwIndices[t * 3 + 1], _roBuffer.m_auwIndices[t * 3 + 2]});
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices(std::move(vecPositions), std::move(vecNormals), std::move(vecColors), {std::move(vecUVs)});
    poData->SetTriangles(std::move(vecTriangles));
    return new Scene_CTriShape(poData);
}

std::array<std::string, 10> IRC2_fn_aGetTagNames(const std::array<std::string, 10>& _raFavourites,
                                                 const std::vector<std::string>& _vecHostRiders, CRandom& _roRandom)
{
    std::array<std::string, 10> aNames;
    for (std::size_t i = 0; i < 5; ++i)
        aNames[i] = _raFavourites[i];
    // The bounds are zero-based and inclusive. The order and number of draws matter to whatever
    // uses the same generator next: two here, then three more only if there are host riders.
    aNames[5] = _raFavourites[static_cast<std::size_t>(_roRandom.m_fn_iGetIntRange(5, 6))];
    aNames[6] = _raFavourites[static_cast<std::size_t>(_roRandom.m_fn_iGetIntRange(7, 9))];
    for (std::size_t i = 7; i < 10; ++i)
    {
        if (_vecHostRiders.empty())
            aNames[i] = _raFavourites[i - 7];
        else
            aNames[i] = _vecHostRiders[static_cast<std::size_t>(_roRandom.m_fn_iGetIntRange(0, static_cast<int>(_vecHostRiders.size()) - 1))];
    }
    return aNames;
}

std::string IRC2_fn_strTagTextTo1252(const std::string& _strText)
{
    std::string strText;
    // Names of the database are already in the code page; texts of the tags files are UTF-8.
    std::size_t uiBadOffset = 0;
    // When the conversion fails, the input replaces whatever the conversion may have left in
    // strText.
    if (!Plat_fnUtf8ToCp1252Exact(_strText, &strText, &uiBadOffset))
        strText = _strText;
    return strText.empty() ? std::string("?") : strText;
}

std::string IRC2_fn_strLayoutTagText(const std::string& _strText, int _iStyle, const std::set<std::string>* _psetPrefixes,
                                     CRandom& _roRandom)
{
    if (_iStyle == 0 || _iStyle == 1)
    {
        std::string strOut;
        for (std::size_t i = 0; i < _strText.size(); ++i)
        {
            // Each letter is preceded by its line break, so the result begins with one. In style 0
            // "ABC" becomes a break and A, a break, two spaces and B, then a break, four spaces
            // and C.
            strOut += '\n';
            if (_iStyle == 0)
                strOut.append(2 * i, ' ');
            strOut += _strText[i];
        }
        return strOut;
    }
    if (_iStyle >= 6 && _psetPrefixes != nullptr && !_psetPrefixes->empty())
    {
        // The draw happens even if it lands on an empty prefix, in which case the text is returned
        // alone. Only the prefix is converted here, so _strText must already be in the code page.
        const int iIndex = _roRandom.m_fn_iGetIntRange(0, static_cast<int>(_psetPrefixes->size()) - 1);
        const std::string& rstrPrefix = *std::next(_psetPrefixes->begin(), iIndex);
        if (!rstrPrefix.empty())
            return IRC2_fn_strTagTextTo1252(rstrPrefix) + "\n" + _strText;
    }
    return _strText;
}

Scene_CColor IRC2_fn_oTagStyleColor(int _iStyle)
{
    switch (_iStyle)
    {
    case 2: return {0.42f, 0.69f, 0.34f, 0.9f};
    case 3: return {0.28f, 0.76f, 0.84f, 0.9f};
    case 4: return {0.76f, 0.25f, 0.30f, 0.9f};
    case 5: return {0.87f, 0.86f, 0.21f, 0.9f};
    default: return {0.85f, 0.85f, 0.85f, 0.9f};
    }
}

std::string IRC2_fn_strFoldTagText(const std::string& _strText, const Render_CFont& _roFont)
{
    const char cFirst = fnFirstGlyphChar(_roFont);
    std::string strOut;
    strOut.reserve(_strText.size());
    for (const char cChar : _strText)
    {
        // Folding comes first: 0xE9 becomes 'e' and then 'E'. Upper case first would give 0xC9,
        // which fnFoldAccent doesn't know.
        char cOut = fnUpper1252(static_cast<unsigned char>(fnFoldAccent(static_cast<unsigned char>(cChar))));
        // The glyph is checked on the final character. Line breaks are exempt because they carry
        // the layout; a space the font lacks is replaced like any other character.
        if (cOut != '\n' && !_roFont.HasGlyph(cOut))
            cOut = cFirst;
        strOut += cOut;
    }
    return strOut;
}

int IRC2_fn_iTagTextureSide(float _fSize)
{
    int iSide = 1;
    // A size of 300 gives 512, 256 stays 256, and anything up to 1 gives 1. The side stops at
    // 16384 even for a larger size.
    while (static_cast<float>(iSide) < _fSize && iSide < (1 << 14))
        iSide *= 2;
    return iSide;
}

// Walks a cursor from the top of the climb down to its start and appends to the list without
// clearing it, so the new placements come in falling distance.
void IRC2_fn_vPlaceClimbTags(const IRC2_STagRoad& _roRoad, float _fStart, float _fEnd, float _fRaceLength,
                             const std::vector<float>& _vecAspects, CRandom& _roRandom, std::vector<IRC2_STagPlacement>& _rvecPlacements)
{
    const int n = static_cast<int>(_vecAspects.size());
    const float e = std::min(_fEnd, _fRaceLength - s_fFinishMargin);
    const float s = _fStart;
    // Written as a negation so that a NaN bound also returns here.
    if (n == 0 || !(e > s))
        return;
    float u = e;
    while (s < u)
    {
        const float r = _roRandom.m_fn_fGetFloatRange(0.0f, 100.0f);
        // With each ratio held between 0 and 1, a draw of 55 gives 10 + 17.5 and picks texture 27.
        // The first 10 textures thus share 30 percent of the draws, the next 35 half of them, and
        // the rest 20 percent.
        const float fIndex = 10.0f * Math_fnGetRatio(r, 0.0f, 30.0f) + 35.0f * Math_fnGetRatio(r, 30.0f, 80.0f) +
                             static_cast<float>(n - s_iNumNameTextures) * Math_fnGetRatio(r, 80.0f, 100.0f);
        // With fewer than 45 textures the last term turns negative and the first two can pass the
        // end of the list, so the index is clamped.
        const int iIndex = std::clamp(static_cast<int>(fIndex), 0, n - 1);
        const float a = _vecAspects[static_cast<std::size_t>(iIndex)];
        // Uses the shrink rule of IRC2_fn_vAddTagQuad, so the length reckoned below fits a quad of
        // size ratio 0.9 on the middle line. Change the two together.
        float g = _roRoad.m_fnRoadWidth(u) * 0.9f;
        while (a * g > s_fMaxAspectWidth)
            g *= s_fShrink;
        const float f = g * 2.0f * a;
        // The step is the painting's length less an overlap of at most 2. Aspect 2 on a road 6
        // wide gives g 5.4, f 21.6 and L 19.6.
        const float L = f - std::min(0.4f * f, 2.0f);
        // Nothing moves the cursor: a degenerate painting ends the climb.
        if (!(L > 0.0f))
            break;
        // Half the step before and half after makes the stored distance the middle of the
        // painting.
        u -= L / 2.0f;
        // Only paintings longer than they are wide are refused in a bend. The cursor keeps its
        // half step, so the loop still advances and draws another texture from there.
        if (2.0f * a > 1.0f && _roRoad.m_fnBend(u) > s_fBendLimit)
            continue;
        _rvecPlacements.push_back({u, iIndex});
        u -= L / 2.0f;
        const float x = 0.5f + 0.5f * Math_fnGetRatio(u, s, e);
        // Gaps grow likelier and longer towards the foot. At the top x is 1, giving a chance of 1
        // in 11 and a gap of 10 to 50; at the start x is 0.5, giving 1 in 6 and 10 to 100.
        if (_roRandom.m_fn_iGetIntRange(0, static_cast<int>(10.0f * x)) == 0)
            u -= _roRandom.m_fn_fGetFloatRange(10.0f, (1.5f - x) * 100.0f);
    }
}
