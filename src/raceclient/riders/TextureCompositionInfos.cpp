// The outfit texture's composition table and its block copy.
#include "raceclient/riders/TextureCompositionInfos.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{

// One row of the constant table below, which the constructor copies into the parts' strings and
// numbers. The rows use plain pointers and integers so that the table can be constexpr.
struct SPartRow
{
    const char* m_szSuffix;
    // Chooses the folder the file is looked up in: the country folder when true, the team folder
    // otherwise.
    bool m_bCountry;
    std::int32_t m_iKind;
    std::int32_t m_iFlag;
    // Bit k admits jersey kind k, so 2046 covers kinds 1 to 10, 126 covers kinds 1 to 6, 6144
    // (2048 + 4096) covers kinds 11 and 12, and -1 sets every bit.
    std::int32_t m_iJerseyMask;
    std::int32_t m_iSecondCode;
    // Serves as both source and destination rectangle at the start, so a part begins at the same
    // place in both.
    TextureCompositionInfos_SRect m_oRect;
    std::int32_t m_iBlend;
};

// The parts in the order they are drawn: later ones cover earlier ones.
constexpr SPartRow s_aoParts[TextureCompositionInfos::s_iNumParts] = {
    {"_maillot.tga", false, 3, 0, -1, 0, {0, 267, 395, 245}, 0},
    {"", false, 0, 0, 2046, 0, {0, 267, 395, 169}, 1},
    {"_transfert_av.tga", false, 3, 0, 126, 0, {59, 325, 79, 52}, 0},
    {"_transfert_ar.tga", false, 3, 0, 126, 0, {262, 328, 69, 46}, 0},
    {"", false, 4, 0, -1, 0, {247, 398, 42, 36}, 0},
    {"", false, 4, 0, -1, 0, {304, 398, 42, 36}, 0},
    {"_cadre_b.tga", false, 3, 1, -1, 0, {395, 227, 117, 97}, 1},
    {"_cadre_a.tga", false, 3, 1, -1, 0, {0, 227, 430, 40}, 1},
    {"_casque.tga", false, 3, 0, -1, 0, {430, 312, 82, 133}, 0},
    {"_socquettes.tga", false, 3, 1, -1, 0, {45, 195, 53, 29}, 0},
    {"_shoes.tga", false, 3, 1, -1, 0, {0, 0, 41, 168}, 0},
    {"", false, 3, 1, -1, 0, {407, 359, 17, 84}, 0},
    {"_manchettes.tga", false, 3, 0, -1, 0, {372, 0, 141, 133}, 0},
    // The leg warmers, long and to the knee: one file, two heights.
    {"_jambieres.tga", false, 3, 0, -1, 0, {232, 0, 140, 226}, 0},
    {"_jambieres.tga", false, 3, 0, -1, 0, {232, 0, 140, 115}, 0},
    {"_gants.tga", false, 3, 0, -1, 0, {378, 134, 132, 73}, 1},
    {"", false, 3, 1, -1, 0, {183, 195, 46, 29}, 0},
    {"_bidon.tga", false, 3, 1, -1, 0, {102, 195, 77, 29}, 0},
    {"_lisere_a.tga", true, 2, 0, 6144, 2372, {2, 273, 6, 64}, 1}, // pipings' kinds 11, 12: an intended literal
    {"_lisere_b.tga", true, 2, 0, 6144, 2373, {189, 273, 6, 64}, 1}, // pipings' kinds 11, 12: an intended literal
    {"_lisere_a.tga", true, 2, 0, 6144, 2372, {200, 273, 6, 64}, 1}, // pipings' kinds 11, 12: an intended literal
    {"_lisere_b.tga", true, 2, 0, 6144, 2373, {387, 273, 6, 64}, 1}, // pipings' kinds 11, 12: an intended literal
};

// Entries 1 to 10 have a name while 0, 11 and 12 are empty, the same split as mask 2046 on the
// leader's jersey row. The order matters, because the constructor copies the names index by index.
constexpr const char* s_aszJerseyNames[TextureCompositionInfos::s_iNumJerseyNames] = {
    "",
    "maillot_time",
    "maillot_points",
    "maillot_mountain",
    "maillot_young",
    "maillot_toptour",
    "maillot_continental",
    "maillot_world",
    "maillot_world_itt",
    "maillot",
    "maillot",
    "",
    "",
};

// Stores the reason when the caller gave a string and returns -1 either way, so a failed check can
// report and leave in one return statement.
int fnFail(std::string* _pstrMessage, const std::string& _strMessage)
{
    if (_pstrMessage != nullptr)
        *_pstrMessage = _strMessage;
    return -1;
}

// The bytes a pixel takes; 0 for the block forms.
std::uint32_t fnPixelSize(const Render_SPixelFormat& _roFormat)
{
    // Palette pixels give 0 as well: their bytes are indices, not colours, so they cannot be split
    // into channels. fn_vCopySubImage turns a 0 into an error.
    return _roFormat.m_fn_bIsCompressed() || _roFormat.m_eFormat == Render_EFormat::PAL8 ? 0 : _roFormat.m_uiBits / 8;
}

// Builds the pixel with the lowest byte first, whatever the machine's byte order: bytes 0x11, 0x22
// give 0x2211. The size must not exceed 4, the bytes the result can hold.
std::uint32_t fnReadPixel(const std::uint8_t* _pui8Pixel, std::uint32_t _uiSize)
{
    std::uint32_t uiPixel = 0;
    for (std::uint32_t b = 0; b < _uiSize; ++b)
        uiPixel |= static_cast<std::uint32_t>(_pui8Pixel[b]) << (8 * b);
    return uiPixel;
}

// The inverse of fnReadPixel: the lowest byte is written first, and exactly _uiSize bytes are
// touched, so a 3-byte pixel leaves its neighbour alone.
void fnWritePixel(std::uint8_t* _pui8Pixel, std::uint32_t _uiSize, std::uint32_t _uiPixel)
{
    for (std::uint32_t b = 0; b < _uiSize; ++b)
        _pui8Pixel[b] = static_cast<std::uint8_t>(_uiPixel >> (8 * b));
}

} // namespace

// Expands the constant table into parts the composition can change for itself. Fields the table
// does not carry, such as the file name and the champion overlay, keep their defaults.
TextureCompositionInfos::TextureCompositionInfos()
{
    for (int i = 0; i < s_iNumParts; ++i)
    {
        const SPartRow& roRow = s_aoParts[i];
        TextureCompositionInfos_SPart& roPart = m_aoParts[static_cast<std::size_t>(i)];
        roPart.m_strSuffix = roRow.m_szSuffix;
        roPart.m_strFolder = roRow.m_bCountry ? s_szCountryFolder : s_szTeamFolder;
        roPart.m_iKind = roRow.m_iKind;
        roPart.m_iFlag = roRow.m_iFlag;
        roPart.m_iJerseyMask = roRow.m_iJerseyMask;
        roPart.m_iSecondCode = roRow.m_iSecondCode;
        roPart.m_oSource = roRow.m_oRect;
        // Starts equal to the source rectangle but is a separate copy, so the drawing place can
        // change without losing the table's one.
        roPart.m_oDestination = roRow.m_oRect;
        roPart.m_iBlend = roRow.m_iBlend;
    }
    for (int i = 0; i < s_iNumJerseyNames; ++i)
        m_astrJerseyNames[static_cast<std::size_t>(i)] = s_aszJerseyNames[i];
}

// Runs in three stages: checks that refuse the block with -1, a trim to both pictures' edges, then
// a row by row copy or blend. The destination is not written before the checks have passed, so a
// failure leaves it as it was.
int TextureCompositionInfos::fn_vCopySubImage(const Render_CPixelData& _roSource, Render_CPixelData& _roDestination, int _iX,
                                              int _iY, int _iWidth, int _iHeight, bool _bBlend, int _iSourceX, int _iSourceY,
                                              std::string* _pstrMessage)
{
    const Render_SPixelFormat& roFormat = _roSource.m_fn_roGetFormat();
    // The rows are moved as raw bytes and blended with a single set of masks, which only works
    // when both pictures lay out their pixels alike.
    if (!(roFormat == _roDestination.m_fn_roGetFormat()))
    {
        VZ_ASSERT(false, "source and destination have different formats!!");
        return fnFail(_pstrMessage, "sub image and image have different pixel formats");
    }
    const int iSourceWidth = static_cast<int>(_roSource.m_fn_uiGetWidth());
    const int iSourceHeight = static_cast<int>(_roSource.m_fn_uiGetHeight());
    const int iWidth = static_cast<int>(_roDestination.m_fn_uiGetWidth());
    const int iHeight = static_cast<int>(_roDestination.m_fn_uiGetHeight());
    if (iSourceWidth < 1 || iSourceHeight < 1)
        return fnFail(_pstrMessage, Basic_fnFormat("invalid source image size: %ix%i", iSourceWidth, iSourceHeight));
    if (iWidth < 1 || iHeight < 1)
        return fnFail(_pstrMessage, Basic_fnFormat("invalid destination image size: %ix%i", iWidth, iHeight));
    // The size tests use the requested block, before any trimming: a block larger than a whole
    // picture is an error, while one that merely starts too far right or down is trimmed later.
    if (iSourceWidth < _iWidth)
        return fnFail(_pstrMessage, Basic_fnFormat("sub texture width (%i) greater than sub image width (%i)", _iWidth, iSourceWidth));
    if (iWidth < _iWidth)
        return fnFail(_pstrMessage, Basic_fnFormat("sub texture width (%i) greater than image width (%i)", _iWidth, iWidth));
    if (iSourceHeight < _iHeight)
        return fnFail(_pstrMessage,
                      Basic_fnFormat("sub texture height (%i) greater than sub image height (%i)", _iHeight, iSourceHeight));
    if (iHeight < _iHeight)
        return fnFail(_pstrMessage, Basic_fnFormat("sub texture height (%i) greater than sub image height (%i)", _iHeight, iHeight));
    const std::uint32_t uiPixelSize = fnPixelSize(roFormat);
    if (uiPixelSize == 0 || uiPixelSize != fnPixelSize(_roDestination.m_fn_roGetFormat()))
        return fnFail(_pstrMessage, "wrong pixel stride");
    // A block reaching past either picture is cut at its edge (the sleeves' rectangle ends one
    // column past the outfit texture): nothing is read or written outside the pictures.
    if (_iX < 0 || _iY < 0 || _iSourceX < 0 || _iSourceY < 0)
        return fnFail(_pstrMessage, Basic_fnFormat("sub texture placed before the image's origin: %i,%i from %i,%i", _iX, _iY,
                                                   _iSourceX, _iSourceY));
    // For the sleeves, x 372 and width 141 in a 512 wide picture leave min(141, 512 - 372) = 140
    // columns, provided the source has as many. Without the trim the last pixel would land in the
    // next row.
    _iWidth = std::min({_iWidth, iWidth - _iX, iSourceWidth - _iSourceX});
    _iHeight = std::min({_iHeight, iHeight - _iY, iSourceHeight - _iSourceY});
    // A block lying wholly past an edge, or asked for with no size, counts as success and draws
    // nothing.
    if (_iWidth <= 0 || _iHeight <= 0)
        return 0;

    const std::uint8_t* pui8Source = _roSource.m_fn_pui8GetPixels();
    std::uint8_t* pui8Destination = _roDestination.m_fn_pui8GetPixels();
    const std::size_t uiRowBytes = static_cast<std::size_t>(_iWidth) * uiPixelSize;
    for (int y = 0; y < _iHeight; ++y)
    {
        // Rows are taken to follow each other without padding, so pixel (x, y) is at (y * width +
        // x) * pixel size, each picture using its own width.
        const std::uint8_t* pui8From =
            pui8Source + (static_cast<std::size_t>(_iSourceY + y) * static_cast<std::size_t>(iSourceWidth) +
                          static_cast<std::size_t>(_iSourceX)) * uiPixelSize;
        std::uint8_t* pui8To = pui8Destination + (static_cast<std::size_t>(_iY + y) * static_cast<std::size_t>(iWidth) +
                                                  static_cast<std::size_t>(_iX)) * uiPixelSize;
        if (_bBlend)
            fn_vBlendRow(pui8From, pui8To, _iWidth, roFormat);
        else
            std::memcpy(pui8To, pui8From, uiRowBytes);
    }
    return 0;
}

// Both rows must hold _iNumPixels pixels of the given format. A format without an alpha mask
// unpacks as 255, so its pixels are simply copied.
void TextureCompositionInfos::fn_vBlendRow(const std::uint8_t* _pui8Source, std::uint8_t* _pui8Destination, int _iNumPixels,
                                           const Render_SPixelFormat& _roFormat)
{
    const std::uint32_t uiSize = fnPixelSize(_roFormat);
    if (uiSize == 0)
        return;
    for (int i = 0; i < _iNumPixels; ++i)
    {
        const std::uint8_t* pui8From = _pui8Source + static_cast<std::size_t>(i) * uiSize;
        std::uint8_t* pui8To = _pui8Destination + static_cast<std::size_t>(i) * uiSize;
        std::uint8_t r = 0;
        std::uint8_t g = 0;
        std::uint8_t b = 0;
        std::uint8_t a = 0;
        fn_vUnpack(fnReadPixel(pui8From, uiSize), _roFormat, &r, &g, &b, &a);
        // Copied whole, so the destination takes alpha 255 too. The mix below would turn a channel
        // of 255 into 255 * 255 / 256 = 254.
        if (a == 255)
        {
            std::memcpy(pui8To, pui8From, uiSize);
            continue;
        }
        // Skipping keeps the destination exact; the mix would turn a 200 into 255 * 200 / 256 =
        // 199.
        if (a == 0)
            continue;
        std::uint8_t dr = 0;
        std::uint8_t dg = 0;
        std::uint8_t db = 0;
        std::uint8_t da = 0;
        fn_vUnpack(fnReadPixel(pui8To, uiSize), _roFormat, &dr, &dg, &db, &da);
        // With alpha 128, 200 over 100 gives (25600 + 12700) / 256 = 149. The products are
        // computed as int, so they do not overflow a byte.
        const auto fnMix = [a](std::uint8_t _ucSource, std::uint8_t _ucDestination) {
            return static_cast<std::uint8_t>((a * _ucSource + (255 - a) * _ucDestination) / 256);
        };
        fnWritePixel(pui8To, uiSize, fn_uiPack(_roFormat, fnMix(r, dr), fnMix(g, dg), fnMix(b, db), da));
    }
}

// Shifts each channel up to the lowest bit of its mask: red 0x80 with mask 0x00FF0000 becomes
// 0x00800000. The masks are in the order red, green, blue, alpha, and bits outside them come out
// as 0.
std::uint32_t TextureCompositionInfos::fn_uiPack(const Render_SPixelFormat& _roFormat, std::uint8_t _ucRed,
                                                 std::uint8_t _ucGreen, std::uint8_t _ucBlue, std::uint8_t _ucAlpha)
{
    const std::uint8_t aucChannels[4] = {_ucRed, _ucGreen, _ucBlue, _ucAlpha};
    std::uint32_t uiPixel = 0;
    for (int c = 0; c < 4; ++c)
    {
        const std::uint32_t uiMask = _roFormat.m_auiMasks[c];
        // An absent channel must be skipped: the count of trailing zeros of 0 is 32, and shifting
        // a 32-bit value that far is undefined.
        if (uiMask != 0)
            uiPixel |= (static_cast<std::uint32_t>(aucChannels[c]) << std::countr_zero(uiMask)) & uiMask;
    }
    return uiPixel;
}

// Undoes fn_uiPack: mask 0x0000FF00 on 0x00123456 leaves 0x3400, which shifts down to 0x34. Absent
// colours read as 0. All four pointers are written, so none may be null.
void TextureCompositionInfos::fn_vUnpack(std::uint32_t _uiPixel, const Render_SPixelFormat& _roFormat, std::uint8_t* _pucRed,
                                         std::uint8_t* _pucGreen, std::uint8_t* _pucBlue, std::uint8_t* _pucAlpha)
{
    std::uint8_t* apucChannels[4] = {_pucRed, _pucGreen, _pucBlue, _pucAlpha};
    for (int c = 0; c < 4; ++c)
    {
        const std::uint32_t uiMask = _roFormat.m_auiMasks[c];
        // A format without alpha is opaque.
        *apucChannels[c] = uiMask != 0 ? static_cast<std::uint8_t>((_uiPixel & uiMask) >> std::countr_zero(uiMask))
                                       : static_cast<std::uint8_t>(c == 3 ? 255 : 0);
    }
}
