// Road paintings: their texts, textures, places on the climbs and shapes, and the finish banner.
#include "race/client/RoadTags.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/tools/MathTool.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "platform/CodePage.h"
#include "race/client/ClientContext.h"
#include "race/client/ClientData.h"
#include "race/client/RoadPlacement.h"
#include "race/client/World.h"
#include "race/common/SplineInfo.h"
#include "render/Font.h"
#include "render/ImageConverter.h"
#include "render/RenderTextures.h"
#include "render/TextPicture.h"
#include "scene/LODNode.h"
#include "scene/MaterialProperty.h"
#include "scene/TriShape.h"
#include "scene/ZBufferProperty.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"
#include "world/scenery/BlocManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// Paints names and slogans on the climbs and builds the finish banner. Loading gathers texts from
// the database and the tags file, turns each into a texture, then walks each climb choosing places
// and textures, and builds one shape per texture used there. The banner takes the same geometry
// path with fixed places around the finish. Texture order matters, since placement chooses by
// index: plain names first, styled names next, slogans last. The random draws come from one shared
// generator, so adding or reordering a draw changes what follows. Both loaders do nothing unless
// their root node already exists.
constexpr float s_fTagHeight = 0.03f;
// Aspect x width above this is shrunk by 0.8 steps.
constexpr float s_fMaxAspectWidth = 15.0f;
constexpr float s_fShrink = 0.8f;
// Climb paintings stop this far before the end of the race.
constexpr float s_fFinishMargin = 100.0f;
// Above this bend, paintings with an aspect over 0.5 are not laid.
constexpr float s_fBendLimit = 0.03f;
// Added to a shape's radius to give the distance up to which it is shown.
constexpr float s_fLODMargin = 100.0f;
// Textures 0 to 9 are plain names; 10 to 44 are five names in seven styles. Texture 10 gets style
// 10 / 5 - 2 = 0 and texture 44 gets 44 / 5 - 2 = 6.
constexpr int s_iNumNameTextures = 45;
constexpr int s_iNumNameSlots = 10;
constexpr const char* s_szFont = "./TQ_Gui/FGKlara20_A.NFF";
constexpr const char* s_szTagsFolder = "./TQ_Textures/tags/";

// The styled paintings after the plain names: styles 0 to 6 of the five favourites.
int fnStyleOfTexture(int _iTexture) { return _iTexture < s_iNumNameSlots ? -1 : _iTexture / 5 - 2; }

// Works on single bytes of code page 1252, lower case only. Letters not listed, such as 0xE7, pass
// through unchanged and are left to fnUpper1252 and to the glyph test in IRC2_fn_strFoldTagText.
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

// Most lower case letters of code page 1252 lie 0x20 above their capitals; 0xF7 is left out
// because it is the division sign. The three in the switch lie only 0x10 above theirs.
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
    const char16_t cCode = _roFont.GetNffFont().m_fn_cGetGlyphCode(0);
    for (int i = 1; i < 256; ++i)
        if (Plat_fnCp1252ToUnicode(static_cast<unsigned char>(i)) == static_cast<std::uint32_t>(cCode))
            return static_cast<char>(i);
    return '?';
}

const CRaceSpline* fnCurrentSpline() { return IRC2_fnGetClientContext().m_poCurrentRaceSpline; }

// Without a spline the width is 0, which also ends climb placement, since a painting then has no
// length to step by.
float fnRoadWidth(float _fDistance)
{
    const CRaceSpline* poSpline = fnCurrentSpline();
    return poSpline != nullptr ? poSpline->fnGetRoadWidth(_fDistance) : 0.0f;
}

} // namespace

// IRC2_fn_vPlaceClimbTags knows the road only through these two callables and so depends on no
// spline itself. The spline is looked up at each call, not kept in the result.
IRC2_STagRoad IRC2_fn_oGetCurrentTagRoad()
{
    IRC2_STagRoad oRoad;
    oRoad.m_fnRoadWidth = fnRoadWidth;
    oRoad.m_fnBend = [](float _fDistance) {
        const CRaceSpline* poSpline = fnCurrentSpline();
        float fRight = 0.0f;
        float fLeft = 0.0f;
        if (poSpline == nullptr || !poSpline->fnGetLeftRightCurvature(_fDistance, &fRight, &fLeft, false))
            return 0.0f;
        // The mean of the two curvatures without its sign: 0.02 and 0.06 give 0.04, which is over
        // s_fBendLimit.
        return 0.5f * std::fabs(fLeft + fRight);
    };
    return oRoad;
}

// Writes one painting into slot _iQuad: four vertices from 4 x _iQuad and six indices from 6 x
// _iQuad. The caller moves the slot number on and must fill slots from 0 without gaps, since
// IRC2_fn_spCreateTagShape copies the first ones. A slot out of range is reported and nothing is
// written.
void IRC2_fn_vAddTagQuad(IRC2_STagBuffer& _roBuffer, float _fDistance, float _fLine, float _fSizeRatio, int _iQuad, float _fAspect,
                         bool _bMinimumWidth, bool _bMirror)
{
    if (!VZ_CHECK(_iQuad >= 0 && _iQuad < IRC2_STagBuffer::s_iMaxQuads, "iNumTags<iMaxTagsInGeometry"))
        return;
    // _fLine runs from 0 to 1 across the road. A painting centred at 0.25 may take at most 0.5 of
    // the width, so it does not cross the nearer edge.
    const float fRoom = std::min(_fLine, 1.0f - _fLine);
    const float fRatio = std::min(_fSizeRatio, 2.0f * fRoom);
    float fWidth = fnRoadWidth(_fDistance) * fRatio;
    // Applied after the limit above, so on a narrow road it may exceed it; the shrinking below can
    // still bring the width under 2.5 again.
    if (_bMinimumWidth && fWidth <= 2.5f)
        fWidth = 2.5f;
    // With aspect 4 and width 5 the product goes 20, 16, 12.8, so the width ends at 3.2.
    while (_fAspect * fWidth > s_fMaxAspectWidth)
        fWidth *= s_fShrink;
    Scene_CPoint3 oPosition;
    Scene_CMatrix3 oRotation;
    IRC2_fn_vPlaceOnRoad(oPosition, oRotation, _fDistance, _fLine, 0.0f, 0.0f, nullptr, false);
    const float fHalf = fWidth * 0.5f;
    const float fLength = fWidth * _fAspect;
    // Turning over both axes rotates the painting by half a turn, so it reads from the opposite
    // direction and its triangles keep their winding; turning over one axis would reverse them.
    const float fSide = _bMirror ? -1.0f : 1.0f;
    const Scene_CPoint3 aoCorners[4] = {{-fHalf * fSide, -fLength * fSide, s_fTagHeight},
                                        {fHalf * fSide, -fLength * fSide, s_fTagHeight},
                                        {-fHalf * fSide, fLength * fSide, s_fTagHeight},
                                        {fHalf * fSide, fLength * fSide, s_fTagHeight}};
    // The texture's width runs along the road, reading forwards, the letters' tops to the left
    // (the road frame's +X): a painting's length twice width x aspect then stretches every
    // texture evenly, twice along the road, whatever its aspect.
    static const Scene_CTexCoord s_aoUVs[4] = {{1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}};
    // The road's up direction serves all four corners, as the painting is flat.
    const Scene_CPoint3 oNormal = oRotation * Scene_CPoint3(0.0f, 0.0f, 1.0f);
    const std::size_t uiFirst = static_cast<std::size_t>(_iQuad) * 4u;
    for (std::size_t k = 0; k < 4; ++k)
    {
        const Scene_CPoint3 oCorner = oRotation * aoCorners[k] + oPosition;
        VZ_ASSERT(std::fabs(oCorner.x) < 100000.0f && std::fabs(oCorner.y) < 100000.0f && std::fabs(oCorner.z) < 100000.0f,
                  "a painting's corner lies out of the world");
        _roBuffer.m_aoPositions[uiFirst + k] = oCorner;
        _roBuffer.m_aoNormals[uiFirst + k] = oNormal;
        _roBuffer.m_aoUVs[uiFirst + k] = s_aoUVs[k];
    }
    // Both triangles wind the same way and share the edge between corners 1 and 2. Indices count
    // over the whole buffer: quad 2 gets 8, 9, 10, 9, 11, 10.
    static constexpr std::uint16_t s_auwTriangles[6] = {0, 1, 2, 1, 3, 2};
    for (std::size_t k = 0; k < 6; ++k)
        _roBuffer.m_auwIndices[static_cast<std::size_t>(_iQuad) * 6u + k] = static_cast<std::uint16_t>(uiFirst + s_auwTriangles[k]);
}

// Copies only the filled slots out of the buffer. A count of 0 or less gives null, which callers
// must test, and a count too large is cut to the buffer's size.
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

// Names 0 to 4 are the first five favourites, the ones that later get the styles. Name 5 is drawn
// from favourites 5 and 6, and name 6 from 7 to 9. The last three are riders of the host country,
// where the same rider may come up twice, or favourites 0 to 2 when there are none.
std::array<std::string, 10> IRC2_fn_aGetTagNames(const std::array<std::string, 10>& _raFavourites,
                                                 const std::vector<std::string>& _vecHostRiders, CRandom& _roRandom)
{
    std::array<std::string, 10> aNames;
    for (std::size_t i = 0; i < 5; ++i)
        aNames[i] = _raFavourites[i];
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
    // Text that does not convert exactly is taken as already being in the code page and kept byte
    // for byte.
    if (!Plat_fnUtf8ToCp1252Exact(_strText, &strText, &uiBadOffset))
        strText = _strText;
    // An empty text, such as a missing favourite, becomes a question mark so that there is
    // something to draw.
    return strText.empty() ? std::string("?") : strText;
}

std::string IRC2_fn_strLayoutTagText(const std::string& _strText, int _iStyle, const std::set<std::string>* _psetPrefixes,
                                     CRandom& _roRandom)
{
    // These two styles put each letter on its own line, after a leading line feed. Style 1 runs
    // straight down; style 0 indents each letter by two more spaces, so "AB" becomes A, then B two
    // spaces to the right on the next line.
    if (_iStyle == 0 || _iStyle == 1)
    {
        std::string strOut;
        for (std::size_t i = 0; i < _strText.size(); ++i)
        {
            strOut += '\n';
            if (_iStyle == 0)
                strOut.append(2 * i, ' ');
            strOut += _strText[i];
        }
        return strOut;
    }
    // From style 6 on, a random prefix goes on the line above the name. The prefix is converted
    // here because it comes straight from the tags file, while _strText must already be in the
    // code page.
    if (_iStyle >= 6 && _psetPrefixes != nullptr && !_psetPrefixes->empty())
    {
        const int iIndex = _roRandom.m_fn_iGetIntRange(0, static_cast<int>(_psetPrefixes->size()) - 1);
        const std::string& rstrPrefix = *std::next(_psetPrefixes->begin(), iIndex);
        if (!rstrPrefix.empty())
            return IRC2_fn_strTagTextTo1252(rstrPrefix) + "\n" + _strText;
    }
    return _strText;
}

// Styles 2 to 5 have their own colour; all others, including -1 for plain names and slogans, share
// the light grey.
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

// Accents are removed before capitals are made, so 0xE9 becomes e and then E. A character the font
// lacks is replaced by the one of its first glyph, and line feeds pass through because they carry
// the layout.
std::string IRC2_fn_strFoldTagText(const std::string& _strText, const Render_CFont& _roFont)
{
    const char cFirst = fnFirstGlyphChar(_roFont);
    std::string strOut;
    strOut.reserve(_strText.size());
    for (const char cChar : _strText)
    {
        char cOut = fnUpper1252(static_cast<unsigned char>(fnFoldAccent(static_cast<unsigned char>(cChar))));
        if (cOut != '\n' && !_roFont.HasGlyph(cOut))
            cOut = cFirst;
        strOut += cOut;
    }
    return strOut;
}

// The smallest power of two not below the size, at most 16384: 100 gives 128, 128 stays 128, and 1
// or less gives 1.
int IRC2_fn_iTagTextureSide(float _fSize)
{
    int iSide = 1;
    while (static_cast<float>(iSide) < _fSize && iSide < (1 << 14))
        iSide *= 2;
    return iSide;
}

// Walks from the climb's end down to its start, choosing a texture and moving the cursor back by
// about its painted length each time. Places are appended, so the caller must clear the list
// between climbs.
void IRC2_fn_vPlaceClimbTags(const IRC2_STagRoad& _roRoad, float _fStart, float _fEnd, float _fRaceLength,
                             const std::vector<float>& _vecAspects, CRandom& _roRandom, std::vector<IRC2_STagPlacement>& _rvecPlacements)
{
    const int n = static_cast<int>(_vecAspects.size());
    const float e = std::min(_fEnd, _fRaceLength - s_fFinishMargin);
    const float s = _fStart;
    // Also leaves when the climb lies wholly within the last 100 before the finish, or when a
    // bound is not a number.
    if (n == 0 || !(e > s))
        return;
    float u = e;
    while (s < u)
    {
        // Chooses a band first: 30 in 100 for the ten plain names, 50 for the 35 styled ones and
        // 20 for the slogans behind them. This counts on Math_fnGetRatio staying within 0 to 1
        // outside its band; r = 55 then gives 10 + 17.5 + 0, which is texture 27.
        const float r = _roRandom.m_fn_fGetFloatRange(0.0f, 100.0f);
        const float fIndex = 10.0f * Math_fnGetRatio(r, 0.0f, 30.0f) + 35.0f * Math_fnGetRatio(r, 30.0f, 80.0f) +
                             static_cast<float>(n - s_iNumNameTextures) * Math_fnGetRatio(r, 80.0f, 100.0f);
        // With fewer than 45 textures the last term is negative, and r = 100 reaches n itself, so
        // the index is forced into the list.
        const int iIndex = std::clamp(static_cast<int>(fIndex), 0, n - 1);
        const float a = _vecAspects[static_cast<std::size_t>(iIndex)];
        // The same 0.9 of the road and the same shrinking as a single painting gets in
        // IRC2_fn_vAddTagQuad, so the step matches the size drawn.
        float g = _roRoad.m_fnRoadWidth(u) * 0.9f;
        while (a * g > s_fMaxAspectWidth)
            g *= s_fShrink;
        const float f = g * 2.0f * a;
        // The step is the painted length less 40 percent, but never less by more than 2: a length
        // of 10 steps 8, a length of 2 steps 1.2.
        const float L = f - std::min(0.4f * f, 2.0f);
        // Nothing moves the cursor: a degenerate painting ends the climb.
        if (!(L > 0.0f))
            break;
        // Half the step before placing and half after centres the painting on its stretch. One
        // turned away by the bend has still moved the cursor by half, so the loop always advances.
        u -= L / 2.0f;
        if (2.0f * a > 1.0f && _roRoad.m_fnBend(u) > s_fBendLimit)
            continue;
        _rvecPlacements.push_back({u, iIndex});
        u -= L / 2.0f;
        // x falls from about 1 at the top of the climb to 0.5 at its start, so paintings crowd
        // towards the top. Near the top a gap follows about 1 painting in 11 and measures 10 to
        // 50; near the start it follows about 1 in 6 and measures 10 to 100.
        const float x = 0.5f + 0.5f * Math_fnGetRatio(u, s, e);
        if (_roRandom.m_fn_iGetIntRange(0, static_cast<int>(10.0f * x)) == 0)
            u -= _roRandom.m_fn_fGetFloatRange(10.0f, (1.5f - x) * 100.0f);
    }
}

// ---- The world's paintings -----------------------------------------------------------------

bool IRC2_CWorld::m_fn_bLoadStageXml(const std::string& _strPath, std::set<std::string>& _rsetPrefixes, std::set<std::string>& _rsetSlogans)
{
    Log_fnPrintf("loading %s\n", _strPath.c_str());
    // Numbers are read without the locale: nothing to switch.
    m_spTagsDocument = std::make_unique<TiXmlDocument>();
    const bool bLoaded = m_spTagsDocument->LoadFile(_strPath.c_str()) && m_spTagsDocument->RootElement();
    if (!bLoaded)
    {
        // Both sets keep what they held on failure. m_fn_vLoadRoadTags empties them beforehand and
        // ignores the result, so the names are then painted without prefixes or slogans.
        VZ_REPORT("falsex", Basic_fnFormat("Failed to load stage xml file %s", _strPath.c_str()));
        return false;
    }
    TiXmlElement oFirst = m_spTagsDocument->RootElement().FirstChildElement();
    for (TiXmlElement oEntry = oFirst; oEntry; oEntry = oEntry.NextSiblingElement())
    {
        const char* szName = oEntry.Attribute("name");
        if (szName == nullptr)
            continue;
        // Matched exactly, with "independant" spelled as it stands; other kinds are skipped. The
        // sets drop repeated texts and keep them sorted, which fixes the order of the slogans'
        // textures.
        const std::string strKind = oEntry.Value();
        if (strKind == "prefix")
            _rsetPrefixes.insert(szName);
        else if (strKind == "independant")
            _rsetSlogans.insert(szName);
    }
    return true;
}

Scene_TPointer<Scene_CTexture> IRC2_CWorld::m_fn_spCreateTextTexture(const Render_CFont* _poFont, const std::string& _strText, int _iStyle,
                                                                    const std::set<std::string>* _psetPrefixes)
{
    if (_poFont == nullptr)
        return nullptr;
    CRandom& roRandom = *fn_poGetRandom();
    // The order matters. Conversion comes first because the layout splits the text byte by byte,
    // one byte per letter, and folding comes last so that it covers the prefix the layout may add.
    std::string strText = IRC2_fn_strTagTextTo1252(_strText);
    strText = IRC2_fn_strLayoutTagText(strText, _iStyle, _psetPrefixes, roRandom);
    strText = IRC2_fn_strFoldTagText(strText, *_poFont);
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    _poFont->GetTextExtent(strText, fWidth, fHeight);
    // Written as a negated test so that an extent that is not a number is refused along with an
    // empty one.
    if (!(fWidth * fHeight > 0.0f))
        return nullptr;
    // The sides are rounded up separately, and the aspect used later is that of the texture, not
    // of the text: 300 x 40 becomes 512 x 64, an aspect of 8.
    const int iWidth = IRC2_fn_iTagTextureSide(fWidth);
    const int iHeight = IRC2_fn_iTagTextureSide(fHeight);
    const std::vector<std::uint32_t> vecPixels = Render_fnDrawTextPixels(*_poFont, strText, IRC2_fn_oTagStyleColor(_iStyle), iWidth, iHeight);
    Render_PPixelData poData = Render_fnCompressDxt5Chain(vecPixels, static_cast<std::uint32_t>(iWidth), static_cast<std::uint32_t>(iHeight));
    if (!poData)
        return nullptr;
    return new Render_CDataTexture(std::move(poData));
}

// Works in two ways. For the finish it lays _iCount paintings around _fDistance and ignores the
// placements; otherwise it takes the placements whose texture is _iTexture and ignores _fDistance
// and _iCount. Null comes back when there is no texture or nothing to lay.
Scene_TPointer<Scene_CTriShape> IRC2_CWorld::m_fn_spBuildTagGeometry(Scene_CTexture* _poTexture, float _fDistance, int _iCount, bool _bFinish,
                                                                     const std::vector<IRC2_STagPlacement>& _vecPlacements, int _iTexture)
{
    if (_poTexture == nullptr || _poTexture->GetHeight() <= 0)
        return nullptr;
    const float a = static_cast<float>(_poTexture->GetWidth()) / static_cast<float>(_poTexture->GetHeight());
    IRC2_STagBuffer oBuffer;
    int iQuads = 0;
    if (_bFinish)
    {
        VZ_ASSERT(_iCount < IRC2_STagBuffer::s_iMaxQuads, "Too Much Tags!");
        // With the aspect halved below, a painting is h long unless the minimum width or the
        // shrinking changes it. Steps of 2h therefore leave a gap of one length between
        // neighbours.
        const float h = fnRoadWidth(_fDistance) * 0.9f * a;
        // Paintings come in blocks of six, three before the finish and three mirrored ones after
        // it, and a block is started only if all six fit in the buffer.
        for (int iBlock = 0; iBlock < _iCount && iBlock + 6 <= IRC2_STagBuffer::s_iMaxQuads; iBlock += 6)
        {
            for (const float fSteps : {-2.0f, -4.0f, -6.0f})
                IRC2_fn_vAddTagQuad(oBuffer, _fDistance + fSteps * h, 0.5f, 0.9f, iQuads++, a / 2.0f, true, false);
            for (const float fSteps : {3.0f, 5.0f, 7.0f})
                IRC2_fn_vAddTagQuad(oBuffer, _fDistance + fSteps * h, 0.5f, 0.9f, iQuads++, a / 2.0f, true, true);
        }
    }
    else
    {
        CRandom& roRandom = *fn_poGetRandom();
        for (std::size_t i = 0; i < _vecPlacements.size() && iQuads < IRC2_STagBuffer::s_iMaxQuads; ++i)
        {
            const IRC2_STagPlacement& roPlacement = _vecPlacements[i];
            if (roPlacement.m_iTexture != _iTexture)
                continue;
            const float d = roPlacement.m_fDistance;
            VZ_ASSERT(std::fabs(d) < 100000.0f, "abs(fPosition<100000.0f)");
            // One placement in five may become a triple. The number is drawn before the other
            // conditions are looked at, so they do not change how many draws this line makes.
            const bool bTriple = roRandom.m_fn_uiNext() % 1000u < 200u;
            // A triple needs three free slots and a texture much taller than wide. It repeats the
            // painting at half the usual width, 0.8 apart on the same line across the road.
            if (bTriple && iQuads < IRC2_STagBuffer::s_iMaxQuads - 2 && a < 0.3f)
            {
                const float fLine = roRandom.m_fn_fGetFloatRange(0.25f, 0.75f);
                for (const float fStep : {0.0f, 0.8f, 1.6f})
                    IRC2_fn_vAddTagQuad(oBuffer, d + fStep, fLine, 0.45f, iQuads++, a, false, false);
            }
            else
                IRC2_fn_vAddTagQuad(oBuffer, d, roRandom.m_fn_fGetFloatRange(0.4f, 0.6f), 0.9f, iQuads++, a, false, false);
        }
    }
    Scene_TPointer<Scene_CTriShape> spShape = IRC2_fn_spCreateTagShape(oBuffer, iQuads);
    if (!spShape)
        return nullptr;
    CBlocManager::AttachFixedFunctionShaders(spShape.get());
    Scene_TPointer<Scene_CTexturingProperty> spTexturing = new Scene_CTexturingProperty;
    Scene_CTextureMap oMap;
    oMap.m_spTexture = _poTexture;
    oMap.m_eFilter = Scene_CTextureMap::eTrilinear;
    spTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    spShape->AttachProperty(spTexturing.get());
    spShape->UpdateProperties();
    // m_fn_vLoadRoadTags reads the shape's world bound before attaching it anywhere, so the shape
    // is updated here and not left to the root's update.
    spShape->Update(0.0f);
    return spShape;
}

namespace
{

// Alpha test passing above 0, with or without blending, and a white material.
void fnAttachTagProperties(Scene_CNode& _roRoot, bool _bBlending, bool _bDepth)
{
    Scene_TPointer<Scene_CAlphaProperty> spAlpha = new Scene_CAlphaProperty;
    spAlpha->m_bBlending = _bBlending;
    spAlpha->m_bTesting = true;
    spAlpha->m_eTest = Scene_CAlphaProperty::eGreater;
    spAlpha->m_ucReference = 0;
    _roRoot.AttachProperty(spAlpha.get());
    // The finish banner asks for this and goes without blending; the climb paintings blend and get
    // no depth property here.
    if (_bDepth)
    {
        Scene_TPointer<Scene_CZBufferProperty> spDepth = new Scene_CZBufferProperty;
        spDepth->m_bTest = true;
        spDepth->m_bWrite = true;
        spDepth->m_eFunction = Scene_CAlphaProperty::eLessEqual;
        _roRoot.AttachProperty(spDepth.get());
    }
    Scene_TPointer<Scene_CMaterialProperty> spMaterial = new Scene_CMaterialProperty;
    spMaterial->m_oAmbient = {1.0f, 1.0f, 1.0f};
    spMaterial->m_oDiffuse = {1.0f, 1.0f, 1.0f};
    spMaterial->m_oSpecular = {1.0f, 1.0f, 1.0f};
    _roRoot.AttachProperty(spMaterial.get());
}

void fnUpdateRoot(Scene_CNode& _roRoot)
{
    _roRoot.UpdateProperties();
    _roRoot.UpdateEffects();
    _roRoot.Update(0.0f);
}

std::string fnString(const char* _szText) { return _szText != nullptr ? _szText : ""; }

} // namespace

IRC2_SRoadTagTexts IRC2_CWorld::s_fn_oReadRoadTagTexts(DBS_CDatabaseData* _poDatabase, int _iStageID)
{
    IRC2_SRoadTagTexts oTexts;
    if (_poDatabase == nullptr)
        return oTexts;
    for (int i = 0; i < s_iNumNameSlots; ++i)
    {
        // Relies on the ten favourite columns being numbered one after another. A missing column
        // leaves its name empty, and a table without rows looks up rider 0.
        const int iColumn = DYN_stage_favorite_fkIDcyclist_favorite_1 + i;
        if (!IRC2_fnHasColumn(_poDatabase, iColumn))
            continue;
        DBS_CAccessor* poAccessor = _poDatabase->Join(iColumn);
        const int iRider = poAccessor != nullptr && poAccessor->GetNumRows() > 0 ? poAccessor->iGet(EROW_Index, 0) : 0;
        oTexts.m_aFavourites[static_cast<std::size_t>(i)] = IRC2_fnGetStringByKey(_poDatabase, DYN_cyclist_gene_sz_lastname, iRider);
    }
    const int iRace = IRC2_fnGetIntByKey(_poDatabase, STA_stage_fkIDrace, _iStageID);
    oTexts.m_iHostCountry = IRC2_fnGetIntByKey(_poDatabase, STA_race_fkIDcountry, iRace);
    if (IRC2_fnHasColumn(_poDatabase, DYN_cyclist_fkIDcountry) && IRC2_fnHasColumn(_poDatabase, DYN_cyclist_fkIDrace) &&
        IRC2_fnHasColumn(_poDatabase, DYN_cyclist_gene_sz_lastname))
    {
        DBS_CAccessor* poCountry = _poDatabase->Join(DYN_cyclist_fkIDcountry);
        DBS_CAccessor* poRace = _poDatabase->Join(DYN_cyclist_fkIDrace);
        DBS_CAccessor* poName = _poDatabase->Join(DYN_cyclist_gene_sz_lastname);
        // The three accessors are read side by side, so row i must be the same rider in each. If
        // one is missing, no host riders are collected.
        const int iRows = poCountry != nullptr && poRace != nullptr && poName != nullptr ? poCountry->GetNumRows() : 0;
        for (int i = 0; i < iRows; ++i)
            if (poCountry->iGet(EROW_Index, i) == oTexts.m_iHostCountry && poRace->iGet(EROW_Index, i) == iRace)
                oTexts.m_vecHostRiders.push_back(fnString(poName->szGet(EROW_Index, i)));
    }
    oTexts.m_strTagsFile = IRC2_fnGetStringByKey(_poDatabase, STA_country_gene_sz_tags_file, oTexts.m_iHostCountry);
    return oTexts;
}

void IRC2_CWorld::m_fn_vLoadRoadTags(const SplineInfo* _poZones, int _iStageID, const CStageData* _poStage)
{
    m_fn_vLoadRoadTags(_poZones, s_fn_oReadRoadTagTexts(IRC2_fnGetClientDatabase(), _iStageID), _poStage);
}

void IRC2_CWorld::m_fn_vLoadRoadTags(const SplineInfo* _poZones, const IRC2_SRoadTagTexts& _roTexts, const CStageData* _poStage)
{
    if (!m_spRoadTagsRoot)
        return;
    const Scene_TPointer<Render_CFont> spFont = Render_CFont::Create(s_szFont);
    CRandom& roRandom = *fn_poGetRandom();
    const std::array<std::string, 10> aNames = IRC2_fn_aGetTagNames(_roTexts.m_aFavourites, _roTexts.m_vecHostRiders, roRandom);
    m_setTagPrefixes.clear();
    m_setTagSlogans.clear();
    m_fn_bLoadStageXml(s_szTagsFolder + _roTexts.m_strTagsFile, m_setTagPrefixes, m_setTagSlogans);

    m_vecTagTextures.clear();
    for (int i = 0; i < s_iNumNameTextures; ++i)
    {
        const std::string& rstrText = aNames[static_cast<std::size_t>(i < s_iNumNameSlots ? i : i % 5)];
        Scene_TPointer<Scene_CTexture> spTexture =
            m_fn_spCreateTextTexture(spFont.get(), rstrText, fnStyleOfTexture(i), i < s_iNumNameSlots ? nullptr : &m_setTagPrefixes);
        // A text without a texture leaves no gap, so positions in this list can be lower than the
        // loop's number. Placement and geometry both use the position in the list.
        if (spTexture)
            m_vecTagTextures.push_back(spTexture);
    }
    for (const std::string& rstrSlogan : m_setTagSlogans)
        if (Scene_TPointer<Scene_CTexture> spTexture = m_fn_spCreateTextTexture(spFont.get(), rstrSlogan, -1, nullptr))
            m_vecTagTextures.push_back(spTexture);
    if (m_vecTagTextures.empty())
        return;

    // Reached only when there is something to paint; with no textures the root gets neither
    // properties nor children.
    fnAttachTagProperties(*m_spRoadTagsRoot, true, false);
    std::vector<float> vecAspects;
    for (const Scene_TPointer<Scene_CTexture>& rspTexture : m_vecTagTextures)
        vecAspects.push_back(static_cast<float>(rspTexture->GetWidth()) / static_cast<float>(std::max(rspTexture->GetHeight(), 1)));
    const CRaceSpline* poSpline = fnCurrentSpline();
    const float fRaceLength = poSpline != nullptr ? poSpline->fnGetLength() : 0.0f;
    int iZones = _poZones != nullptr ? _poZones->m_fn_iGetNumZones() : 0;
    // On a circuit only the first lap's share of the zones is painted: 12 zones over 4 laps leave
    // zones 0 to 2. The lap count is tested first, so it never divides by 0.
    if (_poStage != nullptr && _poStage->fnIsCircuit() && _poStage->fnGetNumLaps() > 0)
        iZones /= _poStage->fnGetNumLaps();
    const IRC2_STagRoad oRoad = IRC2_fn_oGetCurrentTagRoad();
    std::vector<IRC2_STagPlacement> vecPlacements;
    for (int iZone = iZones - 1; iZone >= 0; --iZone)
    {
        if (_poZones->m_fn_eGetType(iZone) != eZoneType_Climb)
            continue;
        IRC2_fn_vPlaceClimbTags(oRoad, _poZones->m_fn_fGetStart(iZone), _poZones->m_fn_fGetEnd(iZone), fRaceLength, vecAspects, roRandom,
                                vecPlacements);
        // Each climb gets its own shape for each texture used on it, so every shape covers one
        // climb and can be hidden by distance on its own.
        for (std::size_t j = 0; j < m_vecTagTextures.size(); ++j)
        {
            Scene_TPointer<Scene_CTriShape> spShape =
                m_fn_spBuildTagGeometry(m_vecTagTextures[j].get(), 0.0f, 0, false, vecPlacements, static_cast<int>(j));
            if (!spShape)
                continue;
            const Scene_CBound& roBound = spShape->GetWorldBound();
            Scene_TPointer<Scene_CLODNode> spLOD = new Scene_CLODNode;
            spLOD->SetCenter(roBound.GetCenter());
            // The distance is measured from the shape's centre, so its radius is added to the
            // margin: a radius of 50 keeps it shown up to 150.
            spLOD->SetRange(0, 0.0f, roBound.GetRadius() + s_fLODMargin);
            spLOD->AttachChild(spShape.get());
            m_spRoadTagsRoot->AttachChild(spLOD.get());
        }
        // Without this the next climb would build this one's paintings again.
        vecPlacements.clear();
    }
    fnUpdateRoot(*m_spRoadTagsRoot);
}

void IRC2_CWorld::m_fn_vBuildFinishTags()
{
    if (!m_spFinishRoadTagsRoot)
        return;
    fnAttachTagProperties(*m_spFinishRoadTagsRoot, false, true);
    Render_CImageConverter* poConverter = Render_CImageConverter::m_fn_poGetCurrent();
    Render_PPixelData poData = poConverter != nullptr ? poConverter->m_fn_poReadImageFile(s_szFinishBanner) : nullptr;
    Scene_TPointer<Scene_CTexture> spBanner;
    if (poData)
        spBanner = new Render_CDataTexture(std::move(poData));
    else
        VZ_REPORT("bTexture", Basic_fnFormat("Cannot CreateTextureFromFile %s", s_szFinishBanner));
    const CRaceSpline* poSpline = fnCurrentSpline();
    // The race's length is the distance of the finish, around which the six paintings are laid;
    // without a spline it is 0.
    const float fRaceLength = poSpline != nullptr ? poSpline->fnGetLength() : 0.0f;
    // Without its texture the banner makes no shape and draws nothing.
    if (Scene_TPointer<Scene_CTriShape> spShape = m_fn_spBuildTagGeometry(spBanner.get(), fRaceLength, 6, true, {}, 0))
        m_spFinishRoadTagsRoot->AttachChild(spShape.get());
    fnUpdateRoot(*m_spFinishRoadTagsRoot);
}
