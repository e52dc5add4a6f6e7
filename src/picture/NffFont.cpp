// NFF bitmap fonts: the file read field by field, every count checked against the bytes left,
// and the glyph and text measures.
#include "picture/NffFont.h"

#include "picture/PictureFile.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/File.h"
#include "platform/Endian.h"

#include <cstdint>
#include <cstring>

namespace {

// The longest file name a font is opened with.
constexpr std::size_t g_uiMaxNameLength = 259;
// Stands in for codes the font lacks, but just in m_fn_poGetGlyph; the size measures don't fall
// back to it.
constexpr char16_t g_cSpace = u' ';

// Reads little-endian fields from bytes, never beyond them.
class CNffReader
{
public:
    // The bytes are not copied, so they must outlive the reader.
    CNffReader(const std::uint8_t* _pData, std::size_t _uiSize) : m_pData(_pData), m_uiLeft(_uiSize) {}

    std::size_t m_fn_uiLeft() const { return m_uiLeft; }
    // Like the other reads, this one checks the bytes left before it touches them. A failed read
    // moves nothing and leaves the output as it was.
    bool m_fn_bU32(std::uint32_t* _puiValue)
    {
        if (m_uiLeft < 4)
            return false;
        *_puiValue = Plat_fnReadU32(m_pData);
        m_fn_vAdvance(4);
        return true;
    }
    // Goes through the unsigned read and reinterprets the bits, so FF FF FF FF gives -1. Unlike
    // the other reads it writes its output on failure too, as 0.
    bool m_fn_bI32(std::int32_t* _piValue)
    {
        std::uint32_t uiValue = 0;
        const bool bRead = m_fn_bU32(&uiValue);
        *_piValue = static_cast<std::int32_t>(uiValue);
        return bRead;
    }
    bool m_fn_bF32(float* _pfValue)
    {
        if (m_uiLeft < 4)
            return false;
        *_pfValue = Plat_fnReadF32(m_pData);
        m_fn_vAdvance(4);
        return true;
    }
    bool m_fn_bU16(std::uint16_t* _puiValue)
    {
        if (m_uiLeft < 2)
            return false;
        *_puiValue = Plat_fnReadU16(m_pData);
        m_fn_vAdvance(2);
        return true;
    }
    // Comparing sizes rather than advancing a pointer first means an oversized skip can't run past
    // the end.
    bool m_fn_bSkip(std::size_t _uiSize)
    {
        if (m_uiLeft < _uiSize)
            return false;
        m_fn_vAdvance(_uiSize);
        return true;
    }
    // The first unread byte. Nothing is checked here, so compare m_fn_uiLeft() with the length
    // wanted before reading through it.
    const std::uint8_t* m_fn_pHere() const { return m_pData; }

private:
    // Callers must have compared the size with m_uiLeft already: the count is unsigned and would
    // wrap to a huge value.
    void m_fn_vAdvance(std::size_t _uiSize)
    {
        m_pData += _uiSize;
        m_uiLeft -= _uiSize;
    }

    const std::uint8_t* m_pData;
    std::size_t m_uiLeft;
};

} // namespace

// On failure the font is destroyed along with its last error. A caller that needs to know why a
// load failed has to create the font itself and call m_fn_bLoad.
std::shared_ptr<Pic_CNffFont> Pic_CNffFont::m_fn_spCreate(const char* _szFileName)
{
    auto spFont = std::make_shared<Pic_CNffFont>();
    if (!spFont->m_fn_bLoad(_szFileName))
        return nullptr;
    return spFont;
}

// Leaves m_uiLastError alone, so each load path sets it after clearing.
void Pic_CNffFont::m_fn_vClear()
{
    m_iHeight = 0;
    m_uiCharHeight = 0;
    m_uiFlags = 0;
    m_iGlyphCount = 0;
    m_strGlyphCodes.clear();
    m_oCodeMap.clear();
    m_uiTextureWidth = 0;
    m_uiTextureHeight = 0;
    m_fTextureScale = 0.0f;
    m_vecGlyphs.clear();
    std::memset(m_auiExtra, 0, sizeof(m_auiExtra));
    m_vecPixels.clear();
}

bool Pic_CNffFont::m_fn_bLoad(const char* _szFileName)
{
    // The former content goes first, so a failed load leaves an empty font, not the previous one.
    m_fn_vClear();
    // Set up front to cover each early return below; once the bytes are read, m_fn_bLoadFromMemory
    // sets its own result.
    m_uiLastError = PIC_NFF_ERROR_OPEN;
    // Null is tested before strlen may run. A name of 259 characters passes, one of 260 is
    // refused.
    if (_szFileName == nullptr || std::strlen(_szFileName) > g_uiMaxNameLength)
        return false;
    std::string strName = _szFileName;
    for (char& c : strName)
        if (c == '\\')
            c = '/';
    std::vector<std::uint8_t> vecBytes;
    if (strName.empty() || !Pic_fnReadWholeFile(strName.c_str(), C_File_eLocation_PLAIN, nullptr, &vecBytes))
        return false;
    return m_fn_bLoadFromMemory(vecBytes.data(), vecBytes.size(), strName.c_str());
}

bool Pic_CNffFont::m_fn_bLoadFromMemory(const std::uint8_t* _pData, std::size_t _uiSize, const char* _szName)
{
    // Needed here as well, because this method can be called without m_fn_bLoad.
    m_fn_vClear();
    // A null pointer counts as zero bytes, so the magic read fails and the result is
    // PIC_NFF_ERROR_OPEN.
    CNffReader oReader(_pData, _pData != nullptr ? _uiSize : 0);
    const char* szName = _szName != nullptr ? _szName : "";
    // Shared exit for damaged data: it reports, wipes the fields already filled in, then sets the
    // error. Returning false lets each check end with a single return statement.
    auto fnDamaged = [&](const char* _szWhat) {
        VZ_REPORT("uiNeeded<=uiLeft", Basic_fnFormat("Damaged font %s: %s.", szName, _szWhat));
        m_fn_vClear();
        m_uiLastError = PIC_NFF_ERROR_DAMAGED;
        return false;
    };

    std::uint32_t uiMagic = 0;
    // Both sides go through Plat_fnReadU32, so the four bytes are compared in the same order. A
    // mismatch means another format and is not reported.
    if (!oReader.m_fn_bU32(&uiMagic) || uiMagic != Plat_fnReadU32(reinterpret_cast<const std::uint8_t*>("NFF\0")))
    {
        m_uiLastError = PIC_NFF_ERROR_OPEN;
        return false;
    }
    std::uint32_t uiVersion = 0;
    if (!oReader.m_fn_bU32(&uiVersion))
        return fnDamaged("no version");
    if (uiVersion > PIC_NFF_VERSION)
    {
        m_uiLastError = PIC_NFF_ERROR_VERSION;
        return false;
    }
    // Version 1 goes straight on to the height; version 0 has its extra block stepped over first.
    if (uiVersion == 0 && !oReader.m_fn_bSkip(PIC_NFF_VERSION0_BLOCK))
        return fnDamaged("the version 0 block is cut");
    if (!oReader.m_fn_bI32(&m_iHeight) || !oReader.m_fn_bU32(&m_uiCharHeight) || !oReader.m_fn_bU32(&m_uiFlags) ||
        !oReader.m_fn_bI32(&m_iGlyphCount))
        return fnDamaged("the header is cut");
    // The codes (2 bytes), the texture's sizes and scale (12), the records (16 each), the four
    // values (16) and a, b, c (12) must all be there before anything is made for them.
    const std::uint64_t uiCount = m_iGlyphCount >= 0 ? static_cast<std::uint64_t>(m_iGlyphCount) : 0;
    // 18 is 2 bytes of code plus 16 of record, and 40 is 12 + 16 + 12. For 95 glyphs, 95 * 18 + 40
    // = 1750 bytes must be left. This bounds the resizes below and is why the reads up to a, b and
    // c ignore their results.
    if (m_iGlyphCount < 0 || uiCount * 18 + 40 > oReader.m_fn_uiLeft())
        return fnDamaged(Basic_fnFormat("%d glyphs announced in %zu bytes", m_iGlyphCount, oReader.m_fn_uiLeft()));
    m_strGlyphCodes.resize(uiCount);
    for (std::uint64_t i = 0; i < uiCount; ++i)
    {
        std::uint16_t uiCode = 0;
        oReader.m_fn_bU16(&uiCode);
        m_strGlyphCodes[i] = static_cast<char16_t>(uiCode);
        // A code met twice keeps its first glyph.
        m_oCodeMap.emplace(static_cast<char16_t>(uiCode), static_cast<int>(i));
    }
    oReader.m_fn_bU32(&m_uiTextureWidth);
    oReader.m_fn_bU32(&m_uiTextureHeight);
    oReader.m_fn_bF32(&m_fTextureScale);
    m_vecGlyphs.resize(uiCount);
    for (Pic_SNffGlyph& roGlyph : m_vecGlyphs)
    {
        oReader.m_fn_bF32(&roGlyph.m_fLeft);
        oReader.m_fn_bF32(&roGlyph.m_fTop);
        oReader.m_fn_bF32(&roGlyph.m_fRight);
        oReader.m_fn_bF32(&roGlyph.m_fBottom);
    }
    for (std::uint32_t& ruiValue : m_auiExtra)
        oReader.m_fn_bU32(&ruiValue);
    std::uint32_t uiA = 0;
    std::uint32_t uiB = 0;
    std::uint32_t uiC = 0;
    oReader.m_fn_bU32(&uiA);
    oReader.m_fn_bU32(&uiB);
    oReader.m_fn_bU32(&uiC);
    // a × b fits 64 bits; a product with c beyond them is refused like any other mismatch.
    const std::uint64_t uiAB = static_cast<std::uint64_t>(uiA) * uiB;
    // Testing uiC for 0 first avoids a division by zero; the product is then 0 and matches only a
    // texture without pixels.
    const bool bFits = uiC == 0 || uiAB <= UINT64_MAX / uiC;
    const std::uint64_t uiPixelBytes = static_cast<std::uint64_t>(m_uiTextureWidth) * m_uiTextureHeight * 4;
    // For a 256 x 256 texture, 256 x 256 x 32 bits / 8 = 262144 bytes, equal to 256 * 256 * 4.
    if (!bFits || uiAB * uiC / 8 != uiPixelBytes)
        return fnDamaged(Basic_fnFormat("a pixel block of %u x %u x %u bits for a texture of %u x %u", uiA, uiB, uiC,
                                        m_uiTextureWidth, m_uiTextureHeight));
    if (uiPixelBytes > oReader.m_fn_uiLeft())
        return fnDamaged(Basic_fnFormat("%llu pixel bytes announced, %zu left",
                                        static_cast<unsigned long long>(uiPixelBytes), oReader.m_fn_uiLeft()));
    // The pixels are copied, so the caller may free its buffer afterwards. Bytes after them are
    // ignored.
    m_vecPixels.assign(oReader.m_fn_pHere(), oReader.m_fn_pHere() + uiPixelBytes);
    m_uiLastError = PIC_NFF_ERROR_NONE;
    return true;
}

// An index found here is valid in both m_vecGlyphs and m_strGlyphCodes, since a load gives them
// the same length as the glyph count.
int Pic_CNffFont::m_fn_iGetGlyphIndex(char16_t _cCode) const
{
    const auto oFound = m_oCodeMap.find(_cCode);
    return oFound != m_oCodeMap.end() ? oFound->second : -1;
}

// Tells whether the code has a glyph of its own, without the fallback to the space.
bool Pic_CNffFont::m_fn_bHasGlyph(char16_t _cCode) const
{
    return m_iGlyphCount > 0 && m_fn_iGetGlyphIndex(_cCode) >= 0;
}

// The pointer leads into m_vecGlyphs, so it holds only until the next load or the end of the font.
const Pic_SNffGlyph* Pic_CNffFont::m_fn_poGetGlyph(char16_t _cCode) const
{
    int iIndex = m_fn_iGetGlyphIndex(_cCode);
    if (iIndex < 0)
        iIndex = m_fn_iGetGlyphIndex(g_cSpace);
    return iIndex >= 0 ? &m_vecGlyphs[static_cast<std::size_t>(iIndex)] : nullptr;
}

// Scales the rectangle back to texture pixels: from 0.25 to 0.5 in a texture 256 wide is 64.
// Either output may be null. m_fTextureScale is not applied.
void Pic_CNffFont::m_fn_vGetCharSize(char16_t _cCode, float* _pfWidth, float* _pfHeight) const
{
    const int iIndex = m_fn_iGetGlyphIndex(_cCode);
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    if (iIndex >= 0)
    {
        const Pic_SNffGlyph& roGlyph = m_vecGlyphs[static_cast<std::size_t>(iIndex)];
        fWidth = (roGlyph.m_fRight - roGlyph.m_fLeft) * static_cast<float>(m_uiTextureWidth);
        fHeight = (roGlyph.m_fBottom - roGlyph.m_fTop) * static_cast<float>(m_uiTextureHeight);
    }
    if (_pfWidth != nullptr)
        *_pfWidth = fWidth;
    if (_pfHeight != nullptr)
        *_pfHeight = fHeight;
}

// With glyphs 10 and 12 pixels wide, "AB\nA" runs to 22, restarts and reaches 10: the width is 22
// and the height two lines. Either output may be null.
void Pic_CNffFont::m_fn_vGetTextSize(std::u16string_view _oText, float* _pfWidth, float* _pfHeight) const
{
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    if (!_oText.empty())
    {
        // Text heights are measured on glyph 0 (the space, in the fonts the generator makes).
        const float fLineHeight =
            m_vecGlyphs.empty() ? 0.0f
                                : (m_vecGlyphs[0].m_fBottom - m_vecGlyphs[0].m_fTop) * static_cast<float>(m_uiTextureHeight);
        // The first line counts even when none of its characters has a glyph.
        fHeight = fLineHeight;
        float fX = 0.0f;
        for (const char16_t cCode : _oText)
        {
            // Handled before the lookup, so a glyph stored for the line feed is not measured. A
            // text ending in one gets a further line of height.
            if (cCode == u'\n')
            {
                fX = 0.0f;
                fHeight += fLineHeight;
                continue;
            }
            const int iIndex = m_fn_iGetGlyphIndex(cCode);
            if (iIndex < 0)
                continue;
            const Pic_SNffGlyph& roGlyph = m_vecGlyphs[static_cast<std::size_t>(iIndex)];
            fX += (roGlyph.m_fRight - roGlyph.m_fLeft) * static_cast<float>(m_uiTextureWidth);
            // The maximum is taken after each glyph, so the last line needs no extra step after
            // the loop.
            if (fX > fWidth)
                fWidth = fX;
        }
    }
    if (_pfWidth != nullptr)
        *_pfWidth = fWidth;
    if (_pfHeight != nullptr)
        *_pfHeight = fHeight;
}

// Appends to the list and keeps what it already holds.
void Pic_CNffFont::m_fn_vGetViewerStrings(std::vector<std::string>* _pvecStrings) const
{
    if (_pvecStrings == nullptr)
        return;
    _pvecStrings->emplace_back("Pic_CNffFont");
    _pvecStrings->emplace_back(Basic_fnFormat("m_iHeight = %d", m_iHeight));
    _pvecStrings->emplace_back(Basic_fnFormat("m_uiCharHeight = %u", m_uiCharHeight));
    _pvecStrings->emplace_back(Basic_fnFormat("m_uiFlags = %u", m_uiFlags));
    _pvecStrings->emplace_back(Basic_fnFormat("m_iGlyphCount = %d", m_iGlyphCount));
    _pvecStrings->emplace_back(Basic_fnFormat("m_uiTextureWidth = %u", m_uiTextureWidth));
    _pvecStrings->emplace_back(Basic_fnFormat("m_uiTextureHeight = %u", m_uiTextureHeight));
    _pvecStrings->emplace_back(Basic_fnFormat("m_fTextureScale = %f", static_cast<double>(m_fTextureScale)));
}
