// The painter of vzart: coverage of each shape per pixel, blending, text through FreeType, and
// the TGA file.
#include "ArtPainter.h"

#include "picture/TgaPicture.h"

#include "core/file/File.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Samples per pixel side where a polygon's edge is counted.
constexpr int g_iPolygonSamples = 4;

// Puts the parts together as 0xAARRGGBB, so opaque red is 0xFFFF0000. Each part must lie in 0 to
// 255, since nothing is masked here and a larger one would spill into its neighbour.
std::uint32_t fnPackParts(int _iRed, int _iGreen, int _iBlue, int _iAlpha)
{
    return (static_cast<std::uint32_t>(_iAlpha) << 24) | (static_cast<std::uint32_t>(_iRed) << 16) |
           (static_cast<std::uint32_t>(_iGreen) << 8) | static_cast<std::uint32_t>(_iBlue);
}

// Lays a colour over a pixel with a coverage of 0 to 255 ("over", straight alpha).
void fnBlend(std::uint32_t* _puiPixel, const Vzart_SColour& _roColour, int _iCoverage)
{
    // The colour's own alpha scaled by the coverage, rounded: alpha 128 at coverage 128 gives 64.
    const int iSource = (_roColour.m_ucAlpha * _iCoverage + 127) / 255;
    // Leaving here also keeps the division in fnChannel sound: past this point iSource, and so
    // iAlpha, is at least 1.
    if (iSource == 0)
        return;
    const std::uint32_t uiOld = *_puiPixel;
    const int iOldAlpha = static_cast<int>(uiOld >> 24);
    // The old pixel's weight under the new one, in 255ths.
    const int iBelow = (iOldAlpha * (255 - iSource) + 127) / 255;
    // Cannot pass 255: over an opaque pixel iBelow is exactly 255 - iSource, and over a less
    // opaque one it is smaller.
    const int iAlpha = iSource + iBelow;
    // The mean of both colours weighted by their alphas, divided by the new alpha because the
    // stored colour is not premultiplied. White at coverage 128 over opaque black gives grey 128
    // with alpha 255; over an empty pixel it stays white 255 with alpha 128.
    auto fnChannel = [&](int _iSource, int _iShift) {
        const int iOld = static_cast<int>((uiOld >> _iShift) & 0xFF);
        return (_iSource * iSource + iOld * iBelow + iAlpha / 2) / iAlpha;
    };
    *_puiPixel = fnPackParts(fnChannel(_roColour.m_ucRed, 16), fnChannel(_roColour.m_ucGreen, 8),
                             fnChannel(_roColour.m_ucBlue, 0), iAlpha);
}

// Coverage 0 to 255 from a signed distance to an edge (negative inside), over a pixel's width.
int fnCoverage(double _dDistance)
{
    // The edge softens over one pixel: a distance of -0.5 or less is full, 0.5 or more is empty,
    // and a centre right on the edge gives 128.
    const double dCoverage = std::clamp(0.5 - _dDistance, 0.0, 1.0);
    return static_cast<int>(std::lround(dCoverage * 255.0));
}

// Signed distance of a point to a box with rounded corners.
double fnRoundBoxDistance(double _dX, double _dY, double _dLeft, double _dTop, double _dRight, double _dBottom,
                          double _dRadius)
{
    // A radius beyond half the shorter side would turn the straight part's length negative; held
    // to that half, it makes a pill or a disc.
    const double dRadius = std::min({_dRadius, (_dRight - _dLeft) / 2.0, (_dBottom - _dTop) / 2.0});
    const double dCentreX = (_dLeft + _dRight) / 2.0;
    const double dCentreY = (_dTop + _dBottom) / 2.0;
    // By symmetry one quadrant is enough: dQx and dQy tell how far the point lies past the box
    // shrunk by the radius, and are negative inside it.
    const double dQx = std::abs(_dX - dCentreX) - ((_dRight - _dLeft) / 2.0 - dRadius);
    const double dQy = std::abs(_dY - dCentreY) - ((_dBottom - _dTop) / 2.0 - dRadius);
    const double dOutside = std::hypot(std::max(dQx, 0.0), std::max(dQy, 0.0));
    // Outside the shrunk box the distance is the hypotenuse to its corner or side, inside it the
    // nearer side counts, and the radius then moves the edge outwards. For a box from 0 to 10 with
    // radius 2, the centre gives 0 - 3 - 2 = -5.
    return dOutside + std::min(std::max(dQx, dQy), 0.0) - dRadius;
}

// The pixels of a box, clipped to the canvas: calls _fnPixel(x, y, pixel).
template <typename TPixel>
void fnForBox(Vzart_SCanvas* _poCanvas, int _iLeft, int _iTop, int _iRight, int _iBottom, TPixel _fnPixel)
{
    // Right and bottom are exclusive. A box wholly off the canvas leaves an empty range, so
    // nothing is called. The callback gets canvas coordinates, so a shape cut by the canvas edge
    // keeps its gradient or stripes in place.
    _iLeft = std::max(_iLeft, 0);
    _iTop = std::max(_iTop, 0);
    _iRight = std::min(_iRight, _poCanvas->m_iWidth);
    _iBottom = std::min(_iBottom, _poCanvas->m_iHeight);
    for (int iY = _iTop; iY < _iBottom; ++iY)
        for (int iX = _iLeft; iX < _iRight; ++iX)
            _fnPixel(iX, iY,
                     &_poCanvas->m_vecPixels[static_cast<std::size_t>(iY) * static_cast<std::size_t>(_poCanvas->m_iWidth) +
                                             static_cast<std::size_t>(iX)]);
}

// Coverage of a pixel by a box of the shape, inset by _iInset, its radius shrunk with it.
int fnBoxCoverage(const Vzart_SShape& _roShape, int _iX, int _iY, int _iInset)
{
    const double dLeft = _roShape.m_iX + _iInset;
    const double dTop = _roShape.m_iY + _iInset;
    const double dRight = _roShape.m_iX + _roShape.m_iWidth - _iInset;
    const double dBottom = _roShape.m_iY + _roShape.m_iHeight - _iInset;
    // An inset that eats the whole box covers nothing, so a border thicker than half its box comes
    // out as a filled box.
    if (dRight <= dLeft || dBottom <= dTop)
        return 0;
    // Measured at the pixel's centre. Box sides lie on whole coordinates, so the outermost pixel's
    // centre is 0.5 inside and fully covered: straight sides stay sharp and only rounded corners
    // blend.
    return fnCoverage(fnRoundBoxDistance(_iX + 0.5, _iY + 0.5, dLeft, dTop, dRight, dBottom,
                                         std::max(_roShape.m_iRadius - _iInset, 0)));
}

// The colour at one step of a run, with _iStep from 0 to _iSteps - 1. Since centres are sampled,
// the ends fall a little short of the pure colours: a channel going from 0 to 255 in 4 steps gives
// 32, 96, 159, 223.
Vzart_SColour fnMix(const Vzart_SColour& _roFrom, const Vzart_SColour& _roTo, int _iStep, int _iSteps)
{
    // The pixel's centre along the run: (2 step + 1) / (2 steps).
    const int iWeight = 2 * _iStep + 1;
    const int iTotal = 2 * _iSteps;
    auto fnChannel = [&](std::uint8_t _ucFrom, std::uint8_t _ucTo) {
        return static_cast<std::uint8_t>((_ucFrom * (iTotal - iWeight) + _ucTo * iWeight + iTotal / 2) / iTotal);
    };
    return {fnChannel(_roFrom.m_ucRed, _roTo.m_ucRed), fnChannel(_roFrom.m_ucGreen, _roTo.m_ucGreen),
            fnChannel(_roFrom.m_ucBlue, _roTo.m_ucBlue), fnChannel(_roFrom.m_ucAlpha, _roTo.m_ucAlpha)};
}

// Even-odd test: counts the edges crossed by a ray from the point to the right, an odd number
// meaning inside. Points are x, y pairs, and j starting at the last one closes the outline. Where
// an outline overlaps itself twice, the overlap is a hole.
bool fnInsidePolygon(const std::vector<int>& _vecPoints, double _dX, double _dY)
{
    bool bInside = false;
    const std::size_t uiCount = _vecPoints.size() / 2;
    for (std::size_t i = 0, j = uiCount - 1; i < uiCount; j = i++)
    {
        const double dXi = _vecPoints[2 * i], dYi = _vecPoints[2 * i + 1];
        const double dXj = _vecPoints[2 * j], dYj = _vecPoints[2 * j + 1];
        // Comparing strictly on both ends counts a vertex shared by two edges once, and skips
        // level edges, for which the division would be by zero.
        if ((dYi > _dY) != (dYj > _dY) && _dX < (dXj - dXi) * (_dY - dYi) / (dYj - dYi) + dXi)
            bInside = !bInside;
    }
    return bInside;
}

// Needs at least one point and an even number of values, since the first pair is read before the
// loop. The bounding box only limits the pixels tried; the shape itself comes from the samples.
void fnPaintPolygon(const Vzart_SShape& _roShape, Vzart_SCanvas* _poCanvas)
{
    int iLeft = _roShape.m_vecPoints[0], iRight = iLeft;
    int iTop = _roShape.m_vecPoints[1], iBottom = iTop;
    for (std::size_t i = 0; i < _roShape.m_vecPoints.size(); i += 2)
    {
        iLeft = std::min(iLeft, _roShape.m_vecPoints[i]);
        iRight = std::max(iRight, _roShape.m_vecPoints[i]);
        iTop = std::min(iTop, _roShape.m_vecPoints[i + 1]);
        iBottom = std::max(iBottom, _roShape.m_vecPoints[i + 1]);
    }
    constexpr int iSamples = g_iPolygonSamples * g_iPolygonSamples;
    fnForBox(_poCanvas, iLeft, iTop, iRight + 1, iBottom + 1, [&](int _iX, int _iY, std::uint32_t* _puiPixel) {
        int iIn = 0;
        for (int iSy = 0; iSy < g_iPolygonSamples; ++iSy)
            for (int iSx = 0; iSx < g_iPolygonSamples; ++iSx)
                iIn += fnInsidePolygon(_roShape.m_vecPoints, _iX + (iSx + 0.5) / g_iPolygonSamples,
                                       _iY + (iSy + 0.5) / g_iPolygonSamples)
                           ? 1
                           : 0;
        // Turns 0 to 16 hits into a coverage of 0 to 255, rounded: 8 hits give 128 and 16 give
        // 255.
        fnBlend(_puiPixel, _roShape.m_vecColours[0], (iIn * 255 + iSamples / 2) / iSamples);
    });
}

// Decodes UTF-8; a byte that starts no valid sequence stands for itself (Latin-1).
std::vector<char32_t> fnDecode(const std::string& _strText)
{
    std::vector<char32_t> vecCodes;
    for (std::size_t i = 0; i < _strText.size();)
    {
        const unsigned char ucFirst = static_cast<unsigned char>(_strText[i]);
        // The number of bytes that follow, told from the first byte. ASCII and stray continuation
        // bytes (0x80 to 0xBF) get 0 and stand for themselves.
        int iMore = ucFirst >= 0xF0 ? 3 : ucFirst >= 0xE0 ? 2 : ucFirst >= 0xC0 ? 1 : 0;
        // The mask keeps the first byte's payload, 5, 4 or 3 bits for 1, 2 or 3 further bytes. C3
        // A9 starts as 3, then (3 << 6) | 0x29 makes U+00E9.
        char32_t cCode = iMore == 0 ? ucFirst : (ucFirst & (0x3F >> iMore));
        // The sequence's last byte must still be in the text; otherwise the loop below reads
        // nothing.
        bool bValid = i + static_cast<std::size_t>(iMore) < _strText.size();
        for (int k = 1; k <= iMore && bValid; ++k)
        {
            const unsigned char ucNext = static_cast<unsigned char>(_strText[i + static_cast<std::size_t>(k)]);
            bValid = (ucNext & 0xC0) == 0x80;
            cCode = (cCode << 6) | (ucNext & 0x3F);
        }
        // Only the first byte is used up, so the bytes after it are decoded afresh. A lone Latin-1
        // E9 thus gives U+00E9, the same character as its UTF-8 form.
        if (!bValid)
        {
            iMore = 0;
            cCode = ucFirst;
        }
        vecCodes.push_back(cCode);
        i += static_cast<std::size_t>(iMore) + 1;
    }
    return vecCodes;
}

// Undoes the sRGB curve: a channel of 0 to 255 becomes linear light of 0 to 1, the form in which
// luminances may be added.
double fnLinear(int _iChannel)
{
    const double dValue = _iChannel / 255.0;
    return dValue <= 0.04045 ? dValue / 12.92 : std::pow((dValue + 0.055) / 1.055, 2.4);
}

// Relative luminance from 0 for black to 1 for white, as the three weights add up to 1. The alpha
// bits are not read.
double fnLuminance(std::uint32_t _uiColour)
{
    return 0.2126 * fnLinear(static_cast<int>((_uiColour >> 16) & 0xFF)) +
           0.7152 * fnLinear(static_cast<int>((_uiColour >> 8) & 0xFF)) + 0.0722 * fnLinear(static_cast<int>(_uiColour & 0xFF));
}

} // namespace

// The FreeType state behind Vzart_CFaces. The library starts at the first request, and each face
// file is opened once and kept under its name for every size.
struct Vzart_CFaces::SLibrary
{
    FT_Library m_poLibrary = nullptr;
    std::map<std::string, FT_Face> m_mapFaces;

    ~SLibrary()
    {
        // Faces go first: FT_Done_FreeType frees the faces still open, and closing them afterwards
        // would touch freed memory.
        for (auto& [strName, poFace] : m_mapFaces)
            FT_Done_Face(poFace);
        if (m_poLibrary != nullptr)
            FT_Done_FreeType(m_poLibrary);
    }

    // The face of a name at a pixel size, or null with the reason.
    FT_Face m_fn_poFace(const std::string& _strFolder, const std::string& _strFace, int _iSize, std::string* _pstrError)
    {
        if (m_poLibrary == nullptr && FT_Init_FreeType(&m_poLibrary) != 0)
        {
            *_pstrError = "FreeType cannot start";
            return nullptr;
        }
        FT_Face poFace = nullptr;
        const auto it = m_mapFaces.find(_strFace);
        if (it != m_mapFaces.end())
            poFace = it->second;
        else
        {
            const std::string strFile = _strFolder + "/" + Vzart_fnFaceFile(_strFace);
            if (FT_New_Face(m_poLibrary, strFile.c_str(), 0, &poFace) != 0)
            {
                *_pstrError = "cannot read the face " + strFile;
                return nullptr;
            }
            // Stored only once opened, so a name that failed is tried again, and reported again,
            // at the next request.
            m_mapFaces[_strFace] = poFace;
        }
        // A width of 0 means the same as the height. The size belongs to the shared face, so it is
        // set on every request; asking for another size of the same name also changes the handle
        // given out before.
        if (FT_Set_Pixel_Sizes(poFace, 0, static_cast<FT_UInt>(_iSize)) != 0)
        {
            *_pstrError = "the face " + _strFace + " has no size " + std::to_string(_iSize);
            return nullptr;
        }
        return poFace;
    }
};

Vzart_CFaces::Vzart_CFaces(std::string _strFolder) : m_strFolder(std::move(_strFolder)), m_poLibrary(new SLibrary)
{
}

// Defaulted here, below the body of SLibrary, where that type is complete.
Vzart_CFaces::~Vzart_CFaces() = default;

// Adds up the characters' advances, without kerning. Also serves as the check that the face has
// every character of the text. *_piWidth is written only on success; an empty text has width 0 but
// still needs its face.
bool Vzart_CFaces::m_fn_bTextWidth(const std::string& _strFace, int _iSize, const std::string& _strText, int* _piWidth,
                                   std::string* _pstrError)
{
    const FT_Face poFace = m_poLibrary->m_fn_poFace(m_strFolder, _strFace, _iSize, _pstrError);
    if (poFace == nullptr)
        return false;
    int iWidth = 0;
    for (const char32_t cCode : fnDecode(_strText))
    {
        const FT_UInt uiIndex = FT_Get_Char_Index(poFace, cCode);
        // Index 0 is the font's "missing character" glyph: it is refused here instead of being
        // painted as a box.
        if (uiIndex == 0 || FT_Load_Glyph(poFace, uiIndex, FT_LOAD_DEFAULT) != 0)
        {
            char acCode[16];
            std::snprintf(acCode, sizeof acCode, "U+%04X", static_cast<unsigned>(cCode));
            *_pstrError = "the face " + _strFace + " has no character " + acCode;
            return false;
        }
        // Advances are in 64ths of a pixel; adding 32 rounds to the nearest, so 480 (7.5 pixels)
        // gives 8. m_fn_bTextMask moves its pen by the same rounding, which keeps the alignment
        // exact.
        iWidth += static_cast<int>((poFace->glyph->advance.x + 32) >> 6);
    }
    *_piWidth = iWidth;
    return true;
}

// Renders a text's coverage, 0 to 255 per pixel, into a mask of the whole canvas size. Both the
// painting of text and the contrast check use it, so they agree on which pixels the text touches.
bool Vzart_CFaces::m_fn_bTextMask(const Vzart_SShape& _roText, int _iWidth, int _iHeight,
                                  std::vector<std::uint8_t>* _pvecMask, std::string* _pstrError)
{
    int iTextWidth = 0;
    // Measuring comes first because the alignment needs the width, and because it refuses
    // characters the face lacks before any is rendered.
    if (!m_fn_bTextWidth(_roText.m_strFace, _roText.m_iSize, _roText.m_strText, &iTextWidth, _pstrError))
        return false;
    const FT_Face poFace = m_poLibrary->m_fn_poFace(m_strFolder, _roText.m_strFace, _roText.m_iSize, _pstrError);
    const FT_Size_Metrics& roMetrics = poFace->size->metrics;
    // Both are rounded up to whole pixels. The descender is negative below the baseline, hence the
    // change of sign.
    const int iAscent = static_cast<int>((roMetrics.ascender + 63) >> 6);
    const int iDescent = static_cast<int>((-roMetrics.descender + 63) >> 6);
    // Centres the face's full line height, not the letters at hand, so texts of one face and size
    // sit at the same height in equal boxes. With height 40, ascent 19 and descent 5, the baseline
    // is 8 + 19 = 27 below the top.
    const int iBaseline = _roText.m_iY + (_roText.m_iHeight - iAscent - iDescent) / 2 + iAscent;
    // The box places the text but does not cut it: a text that is too wide overhangs on both sides
    // when centred, and on the left when aligned right.
    int iPen = _roText.m_iX;
    if (_roText.m_eAlign == Vzart_EAlign::Centre)
        iPen += (_roText.m_iWidth - iTextWidth) / 2;
    else if (_roText.m_eAlign == Vzart_EAlign::Right)
        iPen += _roText.m_iWidth - iTextWidth;
    _pvecMask->assign(static_cast<std::size_t>(_iWidth) * static_cast<std::size_t>(_iHeight), 0);
    for (const char32_t cCode : fnDecode(_roText.m_strText))
    {
        FT_Load_Glyph(poFace, FT_Get_Char_Index(poFace, cCode), FT_LOAD_RENDER);
        const FT_GlyphSlot poSlot = poFace->glyph;
        const FT_Bitmap& roBitmap = poSlot->bitmap;
        for (unsigned int uiRow = 0; uiRow < roBitmap.rows; ++uiRow)
            for (unsigned int uiColumn = 0; uiColumn < roBitmap.width; ++uiColumn)
            {
                // bitmap_left runs rightwards from the pen, while bitmap_top counts upwards from
                // the baseline and is therefore subtracted from y.
                const int iX = iPen + poSlot->bitmap_left + static_cast<int>(uiColumn);
                const int iY = iBaseline - poSlot->bitmap_top + static_cast<int>(uiRow);
                if (iX < 0 || iY < 0 || iX >= _iWidth || iY >= _iHeight)
                    continue;
                // Rows lie pitch bytes apart, which need not equal the width.
                const unsigned char* pucRow = roBitmap.buffer + static_cast<std::ptrdiff_t>(uiRow) * roBitmap.pitch;
                // A mono bitmap packs 8 pixels in a byte, the leftmost in the highest bit: column
                // 10 is byte 1 shifted right by 5. Otherwise a byte is one pixel's coverage.
                const std::uint8_t ucValue = roBitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                                 ? ((pucRow[uiColumn / 8] >> (7 - uiColumn % 8)) & 1 ? 255 : 0)
                                                 : pucRow[uiColumn];
                std::uint8_t& rucMask = (*_pvecMask)[static_cast<std::size_t>(iY) * static_cast<std::size_t>(_iWidth) +
                                                     static_cast<std::size_t>(iX)];
                // Where neighbouring glyphs overlap the stronger coverage wins, so a translucent
                // text is not laid twice there.
                rucMask = std::max(rucMask, ucValue);
            }
        iPen += static_cast<int>((poSlot->advance.x + 32) >> 6);
    }
    return true;
}

std::uint32_t Vzart_fnPack(const Vzart_SColour& _roColour)
{
    return fnPackParts(_roColour.m_ucRed, _roColour.m_ucGreen, _roColour.m_ucBlue, _roColour.m_ucAlpha);
}

// Paints one shape over what the canvas already holds; the canvas must have its size and pixels.
// Gradient and Bevel read two colours, the other painted kinds at least one. Only Text can fail.
bool Vzart_fnPaintShape(const Vzart_SShape& _roShape, Vzart_CFaces& _roFaces, Vzart_SCanvas* _poCanvas,
                        std::string* _pstrError)
{
    const Vzart_SShape& s = _roShape;
    // Exclusive ends, meaningful for the box-like kinds only: Circle and Ring use m_iX, m_iY as
    // their centre, and Line keeps its second point in the width and height.
    const int iRight = s.m_iX + s.m_iWidth;
    const int iBottom = s.m_iY + s.m_iHeight;
    switch (s.m_eKind)
    {
    case Vzart_EShape::Fill:
        // Replaces the pixels instead of blending, so a translucent colour is stored with its own
        // alpha and earlier shapes vanish.
        std::fill(_poCanvas->m_vecPixels.begin(), _poCanvas->m_vecPixels.end(), Vzart_fnPack(s.m_vecColours[0]));
        break;
    case Vzart_EShape::Rect:
        fnForBox(_poCanvas, s.m_iX, s.m_iY, iRight, iBottom, [&](int _iX, int _iY, std::uint32_t* _puiPixel) {
            fnBlend(_puiPixel, s.m_vecColours[0], fnBoxCoverage(s, _iX, _iY, 0));
        });
        break;
    case Vzart_EShape::Gradient:
        fnForBox(_poCanvas, s.m_iX, s.m_iY, iRight, iBottom, [&](int _iX, int _iY, std::uint32_t* _puiPixel) {
            const bool bDown = s.m_eDirection == Vzart_EDirection::Vertical;
            const Vzart_SColour oColour = fnMix(s.m_vecColours[0], s.m_vecColours[1], bDown ? _iY - s.m_iY : _iX - s.m_iX,
                                                bDown ? s.m_iHeight : s.m_iWidth);
            fnBlend(_puiPixel, oColour, fnBoxCoverage(s, _iX, _iY, 0));
        });
        break;
    case Vzart_EShape::Border:
        fnForBox(_poCanvas, s.m_iX, s.m_iY, iRight, iBottom, [&](int _iX, int _iY, std::uint32_t* _puiPixel) {
            // The border is the outer box less the box inset by the thickness. The radius shrinks
            // along, so the corners stay concentric: radius 8 with thickness 2 has an inner radius
            // of 6.
            const int iOuter = fnBoxCoverage(s, _iX, _iY, 0);
            const int iInner = fnBoxCoverage(s, _iX, _iY, s.m_iThickness);
            fnBlend(_puiPixel, s.m_vecColours[0], std::max(iOuter - iInner, 0));
        });
        break;
    case Vzart_EShape::Bevel:
        fnForBox(_poCanvas, s.m_iX, s.m_iY, iRight, iBottom, [&](int _iX, int _iY, std::uint32_t* _puiPixel) {
            const int iLeftEdge = _iX - s.m_iX;
            const int iTopEdge = _iY - s.m_iY;
            const int iRightEdge = iRight - 1 - _iX;
            const int iBottomEdge = iBottom - 1 - _iY;
            // Whole pixels to the nearest side, 0 for the outermost row, so exactly m_iThickness
            // rows are painted and the middle is left alone.
            const int iNear = std::min({iLeftEdge, iTopEdge, iRightEdge, iBottomEdge});
            if (iNear >= s.m_iThickness)
                return;
            // Corners are parted on their diagonal: the lit side takes the top left half.
            const bool bLit = std::min(iLeftEdge, iTopEdge) < std::min(iRightEdge, iBottomEdge) ||
                              (std::min(iLeftEdge, iTopEdge) == std::min(iRightEdge, iBottomEdge) &&
                               iTopEdge + iLeftEdge < iRightEdge + iBottomEdge);
            // The first colour is the lit one, the second the shaded one. In a 10 by 10 box the
            // top right pixel has 0 to both top and right and equal sums of 9, so it is shaded.
            fnBlend(_puiPixel, s.m_vecColours[bLit ? 0 : 1], 255);
        });
        break;
    case Vzart_EShape::Circle:
    case Vzart_EShape::Ring:
        // The centre is a corner between pixels: radius 5 at x = 10 spans 5 to 15. The extra pixel
        // on each side leaves room for the soft edge.
        fnForBox(_poCanvas, s.m_iX - s.m_iRadius - 1, s.m_iY - s.m_iRadius - 1, s.m_iX + s.m_iRadius + 1,
                 s.m_iY + s.m_iRadius + 1, [&](int _iX, int _iY, std::uint32_t* _puiPixel) {
                     const double dDistance = std::hypot(_iX + 0.5 - s.m_iX, _iY + 0.5 - s.m_iY);
                     // A ring takes away the disc that is smaller by the thickness, so it grows
                     // inwards from the radius.
                     int iCoverage = fnCoverage(dDistance - s.m_iRadius);
                     if (s.m_eKind == Vzart_EShape::Ring)
                         iCoverage = std::max(iCoverage - fnCoverage(dDistance - (s.m_iRadius - s.m_iThickness)), 0);
                     fnBlend(_puiPixel, s.m_vecColours[0], iCoverage);
                 });
        break;
    case Vzart_EShape::Line:
    {
        // From (m_iX, m_iY) to (m_iWidth, m_iHeight): the distance to the segment, ends round.
        const double dHalf = s.m_iThickness / 2.0;
        // The ends are pixel corners too, so a level line of thickness 1 at y = 10 covers rows 9
        // and 10 by half each.
        const double dAx = s.m_iX, dAy = s.m_iY, dBx = s.m_iWidth, dBy = s.m_iHeight;
        const double dLength2 = (dBx - dAx) * (dBx - dAx) + (dBy - dAy) * (dBy - dAy);
        const int iPad = s.m_iThickness + 1;
        fnForBox(_poCanvas, std::min(s.m_iX, s.m_iWidth) - iPad, std::min(s.m_iY, s.m_iHeight) - iPad,
                 std::max(s.m_iX, s.m_iWidth) + iPad, std::max(s.m_iY, s.m_iHeight) + iPad,
                 [&](int _iX, int _iY, std::uint32_t* _puiPixel) {
                     const double dPx = _iX + 0.5, dPy = _iY + 0.5;
                     // Where the point falls along the segment, 0 at the first end and 1 at the
                     // second; clamping it makes the ends round. Two equal ends would divide by
                     // zero, so they take 0 and paint a dot.
                     double dT = dLength2 > 0 ? ((dPx - dAx) * (dBx - dAx) + (dPy - dAy) * (dBy - dAy)) / dLength2 : 0.0;
                     dT = std::clamp(dT, 0.0, 1.0);
                     const double dDistance = std::hypot(dPx - (dAx + dT * (dBx - dAx)), dPy - (dAy + dT * (dBy - dAy)));
                     fnBlend(_puiPixel, s.m_vecColours[0], fnCoverage(dDistance - dHalf));
                 });
        break;
    }
    case Vzart_EShape::Polygon:
        fnPaintPolygon(s, _poCanvas);
        break;
    case Vzart_EShape::Stripes:
        fnForBox(_poCanvas, s.m_iX, s.m_iY, iRight, iBottom, [&](int _iX, int _iY, std::uint32_t* _puiPixel) {
            // Distance from the shape's own corner, so stripes move with it. The diagonal case
            // adds x and y, which gives bands rising to the right.
            const int iAlong = s.m_eDirection == Vzart_EDirection::Vertical     ? _iY - s.m_iY
                               : s.m_eDirection == Vzart_EDirection::Horizontal ? _iX - s.m_iX
                                                                                : _iX - s.m_iX + _iY - s.m_iY;
            // Colours repeat in turn: with thickness 4 and three colours, pixel 13 is in band 3
            // and takes colour 0 again. The thickness must not be 0.
            const std::size_t uiBand = static_cast<std::size_t>(iAlong / s.m_iThickness) % s.m_vecColours.size();
            fnBlend(_puiPixel, s.m_vecColours[uiBand], 255);
        });
        break;
    // Paints nothing; it only marks a region for Vzart_fnTextContrast.
    case Vzart_EShape::TextArea:
        break;
    case Vzart_EShape::Text:
    {
        std::vector<std::uint8_t> vecMask;
        if (!_roFaces.m_fn_bTextMask(s, _poCanvas->m_iWidth, _poCanvas->m_iHeight, &vecMask, _pstrError))
            return false;
        // The mask has the canvas's size, so one index serves both.
        for (std::size_t i = 0; i < vecMask.size(); ++i)
            if (vecMask[i] != 0)
                fnBlend(&_poCanvas->m_vecPixels[i], s.m_vecColours[0], vecMask[i]);
        break;
    }
    }
    return true;
}

// Sizes the canvas, clears it to transparent and paints the first _uiShapes shapes in their order,
// later ones on top. On failure the canvas keeps what was painted before the refused shape.
bool Vzart_fnPaint(const Vzart_SDescription& _roDescription, const Vzart_SPicture& _roPicture, Vzart_CFaces& _roFaces,
                   Vzart_SCanvas* _poCanvas, std::string* _pstrError, std::size_t _uiShapes)
{
    _poCanvas->m_iWidth = _roPicture.m_iWidth;
    _poCanvas->m_iHeight = _roPicture.m_iHeight;
    _poCanvas->m_vecPixels.assign(static_cast<std::size_t>(_roPicture.m_iWidth) * static_cast<std::size_t>(_roPicture.m_iHeight),
                                  0);
    const std::size_t uiCount = std::min(_uiShapes, _roPicture.m_vecShapes.size());
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        std::string strError;
        if (!Vzart_fnPaintShape(_roPicture.m_vecShapes[i], _roFaces, _poCanvas, &strError))
        {
            *_pstrError = _roDescription.m_strFile + ":" + std::to_string(_roPicture.m_vecShapes[i].m_iLine) + ": " + strError;
            return false;
        }
    }
    return true;
}

// The WCAG contrast ratio, from 1 for equal luminances to 1.05 / 0.05 = 21 for black and white.
// The order of the colours does not matter.
double Vzart_fnContrastRatio(std::uint32_t _uiFirst, std::uint32_t _uiSecond)
{
    const double dFirst = fnLuminance(_uiFirst);
    const double dSecond = fnLuminance(_uiSecond);
    return (std::max(dFirst, dSecond) + 0.05) / (std::min(dFirst, dSecond) + 0.05);
}

// Finds the lowest contrast between a text's colour and the pixels under it, by repainting the
// picture on a canvas of its own. _uiText must be the index of a Text or TextArea shape.
bool Vzart_fnTextContrast(const Vzart_SDescription& _roDescription, const Vzart_SPicture& _roPicture,
                          std::size_t _uiText, Vzart_CFaces& _roFaces, double* _pdRatio, std::string* _pstrError)
{
    const Vzart_SShape& roText = _roPicture.m_vecShapes[_uiText];
    const bool bArea = roText.m_eKind == Vzart_EShape::TextArea;
    // A text area lies under text the menus write over the finished picture: all of it counts.
    Vzart_SCanvas oCanvas;
    // For a painted text only the shapes before it count: with the text itself on the canvas, its
    // colour would be compared with itself.
    if (!Vzart_fnPaint(_roDescription, _roPicture, _roFaces, &oCanvas, _pstrError,
                       bArea ? _roPicture.m_vecShapes.size() : _uiText))
        return false;
    std::vector<std::uint8_t> vecMask(oCanvas.m_vecPixels.size(), 0);
    if (bArea)
        fnForBox(&oCanvas, roText.m_iX, roText.m_iY, roText.m_iX + roText.m_iWidth, roText.m_iY + roText.m_iHeight,
                 [&](int _iX, int _iY, std::uint32_t*) {
                     vecMask[static_cast<std::size_t>(_iY) * static_cast<std::size_t>(oCanvas.m_iWidth) +
                             static_cast<std::size_t>(_iX)] = 255;
                 });
    else if (!_roFaces.m_fn_bTextMask(roText, oCanvas.m_iWidth, oCanvas.m_iHeight, &vecMask, _pstrError))
        return false;
    // The highest ratio there is, so the first pixel touched can only keep or lower it; it also
    // stays the answer when the text touches no pixel.
    double dLowest = 21.0;
    const std::uint32_t uiText = Vzart_fnPack(roText.m_vecColours[0]);
    // A faintly covered edge pixel counts as much as a full one, as the worst spot decides.
    for (std::size_t i = 0; i < vecMask.size(); ++i)
        if (vecMask[i] != 0)
            dLowest = std::min(dLowest, Vzart_fnContrastRatio(uiText, oCanvas.m_vecPixels[i]));
    *_pdRatio = dLowest;
    return true;
}

bool Vzart_fnSavePicture(const std::string& _strPath, const Vzart_SCanvas& _roCanvas, std::string* _pstrError)
{
    std::error_code oError;
    const std::filesystem::path oPath(_strPath);
    // A bare file name has no folder to make. The error code is not read: a folder that could not
    // be made shows up as a failed save below.
    if (oPath.has_parent_path())
        std::filesystem::create_directories(oPath.parent_path(), oError);
    // The save may touch its buffer: it gets a copy.
    std::vector<std::uint32_t> vecPixels = _roCanvas.m_vecPixels;
    Pic_CTGA oTga;
    if (oTga.m_fn_eSaveFlipped(_strPath.c_str(), C_File_eLocation_PLAIN, vecPixels.data(), _roCanvas.m_iWidth,
                               _roCanvas.m_iHeight, Pic_eSaveFormat_32) != Pic_eResult_OK)
    {
        *_pstrError = "cannot write " + _strPath;
        return false;
    }
    return true;
}

bool Vzart_fnLoadPicture(const std::string& _strPath, Vzart_SCanvas* _poCanvas, std::string* _pstrError)
{
    Pic_CTGA oTga;
    Pic_CLoadOptions oOptions;
    // The header is read first because the buffer needs its size. The product is taken in 64 bits
    // so that huge sides cannot wrap round and slip under the limit.
    if (oTga.m_fn_eGetInfo(_strPath.c_str(), C_File_eLocation_PLAIN, &oOptions) != Pic_eResult_OK ||
        oOptions.m_uiWidth == 0 || oOptions.m_uiHeight == 0 ||
        static_cast<std::uint64_t>(oOptions.m_uiWidth) * oOptions.m_uiHeight > PIC_MAX_PIXELS)
    {
        *_pstrError = "cannot read " + _strPath;
        return false;
    }
    const int iWidth = static_cast<int>(oOptions.m_uiWidth);
    const int iHeight = static_cast<int>(oOptions.m_uiHeight);
    std::vector<std::uint32_t> vecRows(static_cast<std::size_t>(iWidth) * static_cast<std::size_t>(iHeight));
    // Loads into a buffer of its own, so the caller's canvas is untouched if the reading fails.
    if (oTga.m_fn_eLoad(_strPath.c_str(), C_File_eLocation_PLAIN, vecRows.data(), oOptions.m_uiWidth, oOptions.m_uiHeight,
                        0, 0, &oOptions, nullptr, nullptr) != Pic_eResult_OK)
    {
        *_pstrError = "cannot read " + _strPath;
        return false;
    }
    // The reader gives the rows from the bottom.
    _poCanvas->m_iWidth = iWidth;
    _poCanvas->m_iHeight = iHeight;
    _poCanvas->m_vecPixels.resize(vecRows.size());
    // Turns the rows over, the canvas having its top row first: with 3 rows, rows 0, 1, 2 take
    // rows 2, 1, 0 of the reader.
    for (int iY = 0; iY < iHeight; ++iY)
        std::copy_n(vecRows.begin() + static_cast<std::ptrdiff_t>(iHeight - 1 - iY) * iWidth, iWidth,
                    _poCanvas->m_vecPixels.begin() + static_cast<std::ptrdiff_t>(iY) * iWidth);
    return true;
}
