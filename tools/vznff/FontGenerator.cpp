// The NFF font generator: rendering with FreeType, packing the glyph cells, writing the file.
#include "FontGenerator.h"

#include "core/file/TemporaryFile.h"
#include "platform/CodePage.h"
#include "platform/Endian.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

constexpr std::uint32_t g_uiNffVersion = 1;
// Vznff_fnMakeFont checks these bounds before FreeType is opened. Its message spells out 4 and 256
// as text, so a change here needs the same change there.
constexpr int g_iMinPixelSize = 4;
constexpr int g_iMaxPixelSize = 256;
// The width search starts here and doubles up to the largest, so both have to be powers of two.
// The failure message names 4096 in words as well.
constexpr std::uint32_t g_uiSmallestTexture = 64;
constexpr std::uint32_t g_uiLargestTexture = 4096;
// Empty pixels between cells, so that a filtered sample never takes a neighbour's ink.
constexpr std::uint32_t g_uiPadding = 1;

// One glyph cell: the character's advance wide and a line tall, its ink placed on the baseline.
struct SCell
{
    char16_t m_cCode;
    std::uint32_t m_uiWidth;
    std::vector<std::uint8_t> m_vecCoverage; // m_uiWidth × line height, top row first
    // Written by fnPack and overwritten by each further packing attempt, so the position means
    // something only once a texture width has been chosen.
    std::uint32_t m_uiX = 0;
    std::uint32_t m_uiY = 0;
};

// FreeType's library and face, given back in every case.
struct SFace
{
    // The face goes before the library: FT_Done_FreeType also discards the faces opened through
    // it, so the other order would release the face twice. The null checks cover a library or face
    // that was never opened.
    ~SFace()
    {
        if (m_poFace != nullptr)
            FT_Done_Face(m_poFace);
        if (m_poLibrary != nullptr)
            FT_Done_FreeType(m_poLibrary);
    }
    FT_Library m_poLibrary = nullptr;
    FT_Face m_poFace = nullptr;
};

// FreeType's metrics are in 64ths of a pixel. Adding 63 before the shift rounds up: 64 gives 1, 65
// gives 2. Zero and negative values give 0, so the result never wraps when made unsigned.
std::uint32_t fnCeilPixels(FT_Pos _iValue)
{
    return _iValue > 0 ? static_cast<std::uint32_t>((_iValue + 63) >> 6) : 0;
}

// The coverage of a rendered glyph at (row, column) of its bitmap, 0 to 255.
std::uint8_t fnCoverage(const FT_Bitmap& _roBitmap, unsigned int _uiRow, unsigned int _uiColumn)
{
    const int iPitch = _roBitmap.pitch;
    const unsigned int uiPitch = static_cast<unsigned int>(iPitch < 0 ? -iPitch : iPitch);
    // A negative pitch means that the rows are stored bottom first. Of 3 rows, row 0 is then
    // stored row 2, while the distance between rows stays the positive uiPitch.
    const unsigned int uiStoredRow = iPitch < 0 ? _roBitmap.rows - 1 - _uiRow : _uiRow;
    const unsigned char* pRow = _roBitmap.buffer + static_cast<std::size_t>(uiStoredRow) * uiPitch;
    // One bit per pixel, the leftmost in the highest bit: column 10 is in byte 1 under the mask
    // 0x20.
    if (_roBitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        return (pRow[_uiColumn / 8] & (0x80 >> (_uiColumn % 8))) != 0 ? 255 : 0;
    // With fewer than two grey levels the division below would have a zero divisor.
    if (_roBitmap.num_grays <= 1)
        return 0;
    // Stretches 0 to num_grays - 1 over 0 to 255: with 256 levels the value stays as it is, with
    // 17 levels 8 becomes 127.
    return static_cast<std::uint8_t>(pRow[_uiColumn] * 255u / static_cast<unsigned int>(_roBitmap.num_grays - 1));
}

// Places the cells in rows of a texture _uiWidth wide; the height used, or 0 when a cell is
// wider than the texture.
std::uint32_t fnPack(std::vector<SCell>& _rvecCells, std::uint32_t _uiWidth, std::uint32_t _uiLineHeight)
{
    // All cells are one line tall, so plain rows filled from left to right waste no height within
    // a row. Widths 30, 30 and 10 in a texture 64 wide with lines of 20: the first two go to x 0
    // and 31, the third would end at 72 and starts a row at y 21, and the height used is 41.
    std::uint32_t uiX = 0;
    std::uint32_t uiY = 0;
    for (SCell& roCell : _rvecCells)
    {
        // Checked before the wrap, so that a cell moved to a new row is sure to fit there.
        if (roCell.m_uiWidth > _uiWidth)
            return 0;
        // The padding after the cell isn't counted, so a cell may end exactly at the right edge.
        if (uiX + roCell.m_uiWidth > _uiWidth)
        {
            uiX = 0;
            uiY += _uiLineHeight + g_uiPadding;
        }
        roCell.m_uiX = uiX;
        roCell.m_uiY = uiY;
        uiX += roCell.m_uiWidth + g_uiPadding;
    }
    return uiY + _uiLineHeight;
}

std::uint32_t fnNextPowerOfTwo(std::uint32_t _uiValue)
{
    // A power of two is returned unchanged and 41 becomes 64; 0 and 1 both give 1.
    std::uint32_t uiPower = 1;
    while (uiPower < _uiValue)
        uiPower <<= 1;
    return uiPower;
}

void fnAppendU32(std::vector<std::uint8_t>& _rvecBytes, std::uint32_t _uiValue)
{
    // The word goes through a byte array, so the file's byte order is the one Plat_fnWriteU32
    // writes and the vector's end needs no alignment.
    std::uint8_t acWord[4];
    Plat_fnWriteU32(acWord, _uiValue);
    _rvecBytes.insert(_rvecBytes.end(), acWord, acWord + 4);
}

void fnAppendF32(std::vector<std::uint8_t>& _rvecBytes, float _fValue)
{
    std::uint8_t acWord[4];
    Plat_fnWriteF32(acWord, _fValue);
    _rvecBytes.insert(_rvecBytes.end(), acWord, acWord + 4);
}

bool fnParseCode(std::string_view _oText, std::uint32_t* _puiCode)
{
    int iBase = 10;
    // A bare "0x" is too short for the prefix and is read as decimal, where the parse stops at the
    // "x" and the check below refuses it.
    if (_oText.size() > 2 && _oText[0] == '0' && (_oText[1] == 'x' || _oText[1] == 'X'))
    {
        _oText.remove_prefix(2);
        iBase = 16;
    }
    const auto oResult = std::from_chars(_oText.data(), _oText.data() + _oText.size(), *_puiCode, iBase);
    // The whole text has to be used up, so "32a" and an empty item fail. The upper limit keeps the
    // callers' cast to char16_t from cutting a code. On failure *_puiCode may still have been
    // changed.
    return oResult.ec == std::errc() && oResult.ptr == _oText.data() + _oText.size() && *_puiCode <= 0xFFFF;
}

} // namespace

std::vector<char16_t> Vznff_fnWindows1252Codes()
{
    std::vector<char16_t> vecCodes;
    for (unsigned int uiByte = 0x20; uiByte <= 0xFF; ++uiByte)
    {
        // The test below is on the Unicode value, not the byte: byte 0x80 becomes U+20AC and
        // stays, though the byte itself lies in the range that is skipped.
        const char32_t cCode = Plat_fnCp1252ToUnicode(static_cast<unsigned char>(uiByte));
        // The delete control, and the undefined bytes, which map to C1 controls.
        if (cCode == 0x7F || (cCode >= 0x80 && cCode <= 0x9F))
            continue;
        vecCodes.push_back(static_cast<char16_t>(cCode));
    }
    return vecCodes;
}

bool Vznff_fnParseCodes(std::string_view _oText, std::vector<char16_t>* _pvecCodes, std::string* _pstrError)
{
    // The list is replaced, not extended; main passes one that already holds the default
    // repertoire. After a failure it may hold the codes of the items before the bad one.
    _pvecCodes->clear();
    while (!_oText.empty())
    {
        const std::size_t uiComma = _oText.find(',');
        const std::string_view oItem = _oText.substr(0, uiComma);
        // The rest is cut off before the item is read, so each pass shortens the text and the loop
        // ends. An empty item between two commas is refused by fnParseCode.
        _oText = uiComma == std::string_view::npos ? std::string_view() : _oText.substr(uiComma + 1);
        const std::size_t uiDash = oItem.find('-');
        std::uint32_t uiFirst = 0;
        std::uint32_t uiLast = 0;
        // A single code is read into both ends and becomes a range of one. Only the first dash
        // splits, so "1-2-3" fails on its second half "2-3".
        const bool bRead = uiDash == std::string_view::npos
                               ? fnParseCode(oItem, &uiFirst) && fnParseCode(oItem, &uiLast)
                               : fnParseCode(oItem.substr(0, uiDash), &uiFirst) && fnParseCode(oItem.substr(uiDash + 1), &uiLast);
        if (!bRead || uiLast < uiFirst)
        {
            *_pstrError = "'" + std::string(oItem) + "' is no code from 0 to 0xFFFF nor a range of them";
            return false;
        }
        // The counter is 32 bits wide on purpose: a char16_t would wrap from 0xFFFF to 0 and a
        // range ending there would never finish.
        for (std::uint32_t uiCode = uiFirst; uiCode <= uiLast; ++uiCode)
            _pvecCodes->push_back(static_cast<char16_t>(uiCode));
    }
    if (_pvecCodes->empty())
    {
        *_pstrError = "no code";
        return false;
    }
    return true;
}

bool Vznff_fnMakeFont(const Vznff_SFontRequest& _roRequest, Vznff_SFont* _poFont, std::string* _pstrError)
{
    // The bytes are filled only after the last check that can fail, so they stay empty on failure;
    // the missing codes may already be partly listed by then.
    _poFont->m_vecBytes.clear();
    _poFont->m_vecMissing.clear();
    if (_roRequest.m_iPixelSize < g_iMinPixelSize || _roRequest.m_iPixelSize > g_iMaxPixelSize)
    {
        *_pstrError = "the pixel size " + std::to_string(_roRequest.m_iPixelSize) + " is not between 4 and 256";
        return false;
    }
    // Closes FreeType on every return below. The metrics and the glyph slot used further on belong
    // to the face, so they must not outlive this object.
    SFace oFace;
    // Each call needs the one before it, and || stops at the first failure. Face index 0 takes the
    // first face of a collection, and a width of 0 means the same as the height.
    if (FT_Init_FreeType(&oFace.m_poLibrary) != 0 ||
        FT_New_Face(oFace.m_poLibrary, _roRequest.m_strFace.c_str(), 0, &oFace.m_poFace) != 0 ||
        FT_Set_Pixel_Sizes(oFace.m_poFace, 0, static_cast<FT_UInt>(_roRequest.m_iPixelSize)) != 0)
    {
        *_pstrError = "cannot read the face " + _roRequest.m_strFace;
        return false;
    }
    const FT_Size_Metrics& roMetrics = oFace.m_poFace->size->metrics;
    const std::uint32_t uiAscent = fnCeilPixels(roMetrics.ascender);
    // The descender is negative below the baseline, hence the sign. An ascender of 928 (14.5
    // pixels) gives 15 and a descender of -208 (3.25 pixels) gives 4, so a line is 19 tall.
    const std::uint32_t uiDescent = fnCeilPixels(-roMetrics.descender);
    // At least 1, because a height of 0 would make fnPack return 0, its sign for a cell that is
    // too wide.
    const std::uint32_t uiLineHeight = std::max<std::uint32_t>(uiAscent + uiDescent, 1);

    // The space first (text heights are measured on glyph 0), then each code once, in order.
    std::vector<char16_t> vecCodes = {u' '};
    // The first occurrence fixes a character's place. This order carries through the cells into
    // the code table and the rectangles of the file.
    for (const char16_t cCode : _roRequest.m_vecCodes)
        if (std::find(vecCodes.begin(), vecCodes.end(), cCode) == vecCodes.end())
            vecCodes.push_back(cCode);

    std::vector<SCell> vecCells;
    for (const char16_t cCode : vecCodes)
    {
        const FT_UInt uiIndex = FT_Get_Char_Index(oFace.m_poFace, cCode);
        // Index 0 is FreeType's answer for a character the face doesn't map. The space goes on, so
        // that glyph 0 exists in every font.
        if (uiIndex == 0 && cCode != u' ')
        {
            _poFont->m_vecMissing.push_back(cCode);
            continue;
        }
        SCell oCell;
        oCell.m_cCode = cCode;
        if (uiIndex == 0 || FT_Load_Glyph(oFace.m_poFace, uiIndex, FT_LOAD_RENDER) != 0)
        {
            // A face without a space still gets one: a third of the size, empty.
            if (cCode != u' ')
            {
                _poFont->m_vecMissing.push_back(cCode);
                continue;
            }
            // The smallest size, 4, still gives a width of 1, so the space is never a cell without
            // pixels.
            oCell.m_uiWidth = static_cast<std::uint32_t>(_roRequest.m_iPixelSize / 3);
            oCell.m_vecCoverage.assign(static_cast<std::size_t>(oCell.m_uiWidth) * uiLineHeight, 0);
            vecCells.push_back(std::move(oCell));
            continue;
        }
        // The slot is the face's only one and the next FT_Load_Glyph overwrites it, so the ink is
        // copied into the cell in this pass.
        const FT_GlyphSlot poSlot = oFace.m_poFace->glyph;
        const FT_Bitmap& roBitmap = poSlot->bitmap;
        // The advance is rounded to the nearest pixel: 600 / 64 is 9.375 and gives 9. A mark with
        // no advance still gets a cell 1 wide.
        oCell.m_uiWidth = std::max<std::uint32_t>(static_cast<std::uint32_t>((poSlot->advance.x + 32) >> 6), 1);
        oCell.m_vecCoverage.assign(static_cast<std::size_t>(oCell.m_uiWidth) * uiLineHeight, 0);
        // The ink on the baseline at its bearing, moved right when it would start before the cell
        // and cut where it passes its right edge, so that the cell stays the advance wide.
        const int iWidth = static_cast<int>(oCell.m_uiWidth);
        const int iInkWidth = static_cast<int>(roBitmap.width);
        // The clamp also pulls ink to the left when its bearing would push it over the right edge.
        // With a cell of 9 and ink of 7, the left stays within 0 to 2; ink of 11 starts at 0 and
        // loses two columns.
        const int iLeft = std::clamp(poSlot->bitmap_left, 0, std::max(0, iWidth - iInkWidth));
        // bitmap_top counts upwards from the baseline: with an ascent of 15 and a top of 11 the
        // ink starts in row 4. Ink taller than the ascent gives a negative row, which is skipped
        // below.
        const int iTop = static_cast<int>(uiAscent) - poSlot->bitmap_top;
        for (unsigned int uiRow = 0; uiRow < roBitmap.rows; ++uiRow)
        {
            const int iY = iTop + static_cast<int>(uiRow);
            if (iY < 0 || iY >= static_cast<int>(uiLineHeight))
                continue;
            for (unsigned int uiColumn = 0; uiColumn < roBitmap.width; ++uiColumn)
            {
                const int iX = iLeft + static_cast<int>(uiColumn);
                // iLeft is never negative, so only the right edge needs a check.
                if (iX < iWidth)
                    oCell.m_vecCoverage[static_cast<std::size_t>(iY) * oCell.m_uiWidth + static_cast<std::size_t>(iX)] =
                        fnCoverage(roBitmap, uiRow, uiColumn);
            }
        }
        vecCells.push_back(std::move(oCell));
    }

    // The narrowest square-or-wider power-of-two texture that holds every cell.
    std::uint32_t uiTextureWidth = 0;
    std::uint32_t uiTextureHeight = 0;
    for (std::uint32_t uiWidth = g_uiSmallestTexture; uiWidth <= g_uiLargestTexture && uiTextureWidth == 0; uiWidth *= 2)
    {
        // Each try packs all cells anew. The loop ends at the first width that fits, so the
        // positions left in the cells belong to the chosen texture.
        const std::uint32_t uiUsed = fnPack(vecCells, uiWidth, uiLineHeight);
        // The height may be less than the width but not more: 100 rows used at width 256 give a
        // height of 128, while 300 rows at width 128 would need 512 and the next width is tried.
        if (uiUsed != 0 && fnNextPowerOfTwo(uiUsed) <= uiWidth)
        {
            uiTextureWidth = uiWidth;
            uiTextureHeight = fnNextPowerOfTwo(uiUsed);
        }
    }
    if (uiTextureWidth == 0)
    {
        *_pstrError = "the glyphs do not fit a texture of 4096 x 4096";
        return false;
    }
    // The colour is white even where alpha is 0, so a filtered sample at the edge of the ink mixes
    // only in alpha and picks up no dark fringe.
    std::vector<std::uint8_t> vecPixels(static_cast<std::size_t>(uiTextureWidth) * uiTextureHeight * 4, 0);
    for (std::size_t i = 0; i < vecPixels.size(); i += 4)
        vecPixels[i] = vecPixels[i + 1] = vecPixels[i + 2] = 255;
    // Only the fourth byte of each pixel is written. In a texture 64 wide, row 2 and column 3 of a
    // cell at (31, 21) is pixel 23 * 64 + 34 = 1506, its alpha byte 6027.
    for (const SCell& roCell : vecCells)
        for (std::uint32_t uiRow = 0; uiRow < uiLineHeight; ++uiRow)
            for (std::uint32_t x = 0; x < roCell.m_uiWidth; ++x)
                vecPixels[((static_cast<std::size_t>(roCell.m_uiY) + uiRow) * uiTextureWidth + roCell.m_uiX + x) * 4 + 3] =
                    roCell.m_vecCoverage[static_cast<std::size_t>(uiRow) * roCell.m_uiWidth + x];

    std::vector<std::uint8_t>& rvecBytes = _poFont->m_vecBytes;
    // From here on nothing returns false. The order of the appends is the file's layout, so a
    // value can't be moved or added without changing the format.
    rvecBytes = {'N', 'F', 'F', 0};
    fnAppendU32(rvecBytes, g_uiNffVersion);
    fnAppendU32(rvecBytes, static_cast<std::uint32_t>(_roRequest.m_iPixelSize));
    fnAppendU32(rvecBytes, uiLineHeight);
    fnAppendU32(rvecBytes, 0); // flags
    fnAppendU32(rvecBytes, static_cast<std::uint32_t>(vecCells.size()));
    for (const SCell& roCell : vecCells)
    {
        // Codes and rectangles are matched by position alone, so both loops have to run over
        // vecCells in the same order. The codes aren't padded: 3 of them after the 24 header bytes
        // put the next word at offset 30.
        std::uint8_t acCode[2];
        Plat_fnWriteU16(acCode, static_cast<std::uint16_t>(roCell.m_cCode));
        rvecBytes.insert(rvecBytes.end(), acCode, acCode + 2);
    }
    fnAppendU32(rvecBytes, uiTextureWidth);
    fnAppendU32(rvecBytes, uiTextureHeight);
    fnAppendF32(rvecBytes, 1.0f);
    const float fWidth = static_cast<float>(uiTextureWidth);
    const float fHeight = static_cast<float>(uiTextureHeight);
    for (const SCell& roCell : vecCells)
    {
        // Left, top, right and bottom as fractions of the texture, without the padding: a cell at
        // x 31 and 30 wide in a texture of 64 runs from 0.484375 to 0.953125.
        fnAppendF32(rvecBytes, static_cast<float>(roCell.m_uiX) / fWidth);
        fnAppendF32(rvecBytes, static_cast<float>(roCell.m_uiY) / fHeight);
        fnAppendF32(rvecBytes, static_cast<float>(roCell.m_uiX + roCell.m_uiWidth) / fWidth);
        fnAppendF32(rvecBytes, static_cast<float>(roCell.m_uiY + uiLineHeight) / fHeight);
    }
    // The four values after the glyphs: the baseline from a cell's top, the depth below it, the
    // face's line spacing, and 0.
    fnAppendU32(rvecBytes, uiAscent);
    fnAppendU32(rvecBytes, uiDescent);
    // The face's own line spacing, which may differ from uiLineHeight, the height of the cells.
    fnAppendU32(rvecBytes, fnCeilPixels(roMetrics.height));
    fnAppendU32(rvecBytes, 0);
    // a, b, c: their product over 8 is the pixel bytes.
    fnAppendU32(rvecBytes, uiTextureWidth);
    fnAppendU32(rvecBytes, uiTextureHeight);
    // The bits of a pixel: 64 * 64 * 32 / 8 is 16384, the size of vecPixels for that texture.
    fnAppendU32(rvecBytes, 32);
    rvecBytes.insert(rvecBytes.end(), vecPixels.begin(), vecPixels.end());
    return true;
}

bool Vznff_fnWriteFile(const std::string& _strPath, const std::vector<std::uint8_t>& _vecBytes, std::string* _pstrError)
{
    std::error_code oError;
    const std::filesystem::path oPath(_strPath);
    // A bare file name has no parent to create. An error here isn't looked at; a folder that is
    // still absent makes the open below fail.
    if (oPath.has_parent_path())
        std::filesystem::create_directories(oPath.parent_path(), oError);
    const std::string strTemporary = File_fnTemporaryPath(_strPath);
    {
        std::ofstream oFile(strTemporary, std::ios::binary | std::ios::trunc);
        oFile.write(reinterpret_cast<const char*>(_vecBytes.data()), static_cast<std::streamsize>(_vecBytes.size()));
        // Closed before the test, because the last buffered bytes are written only now and a full
        // disk may show only here. A failed open is caught by the same test, since writing to such
        // a stream just leaves it failed.
        oFile.close();
        if (!oFile)
        {
            std::filesystem::remove(strTemporary, oError);
            *_pstrError = "cannot write " + _strPath;
            return false;
        }
    }
    // The target is replaced only once the new content is complete and closed; until then an
    // existing file is untouched.
    std::filesystem::rename(strTemporary, _strPath, oError);
    if (oError)
    {
        // This overwrites oError, which has been tested by now, and leaves no temporary file
        // behind.
        std::filesystem::remove(strTemporary, oError);
        *_pstrError = "cannot write " + _strPath;
        return false;
    }
    return true;
}
