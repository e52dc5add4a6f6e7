// The upper-case table and the UTF-8 upper-casing of texts.
#include "script/lib/UnicodeCase.h"

#include "platform/CodePage.h"

#include <array>

namespace {

enum EParity
{
    eParity_All,  // every code point of the range is a lower-case letter
    eParity_Odd,  // pairs upper/lower: the odd code points are the lower-case ones
    eParity_Even, // pairs lower after upper starting on an odd code point
};

struct SCaseRange
{
    char32_t m_cFirst;
    char32_t m_cLast;
    int m_iDelta; // added to a lower-case code point of the range
    EParity m_eParity;
};

constexpr std::array<SCaseRange, 22> g_aoRanges = {{
    {0x0061, 0x007A, -0x20, eParity_All},   // a-z
    {0x00B5, 0x00B5, 0x02E7, eParity_All},  // micro sign -> Greek capital mu
    {0x00E0, 0x00F6, -0x20, eParity_All},   // Latin-1 letters before the division sign
    {0x00F8, 0x00FE, -0x20, eParity_All},   // and after it
    {0x00FF, 0x00FF, 0x0079, eParity_All},  // y with diaeresis
    {0x0100, 0x012F, -1, eParity_Odd},      // Latin Extended-A
    {0x0131, 0x0131, -0xE8, eParity_All},   // dotless i -> I
    {0x0132, 0x0137, -1, eParity_Odd},
    {0x0139, 0x0148, -1, eParity_Even},
    {0x014A, 0x0177, -1, eParity_Odd},
    {0x017A, 0x017E, -1, eParity_Even},
    {0x017F, 0x017F, -0x012C, eParity_All}, // long s -> S
    {0x03AC, 0x03AC, -0x26, eParity_All},   // Greek with tonos
    {0x03AD, 0x03AF, -0x25, eParity_All},
    {0x03B1, 0x03C1, -0x20, eParity_All},   // Greek alpha to rho
    {0x03C2, 0x03C2, -0x1F, eParity_All},   // final sigma -> sigma
    {0x03C3, 0x03CB, -0x20, eParity_All},
    {0x03CC, 0x03CC, -0x40, eParity_All},
    {0x03CD, 0x03CE, -0x3F, eParity_All},
    {0x0430, 0x044F, -0x20, eParity_All},   // Cyrillic a to ya
    {0x0450, 0x045F, -0x50, eParity_All},   // Cyrillic ie with grave to dzhe
    {0x1E00, 0x1EFF, -1, eParity_Odd},      // Latin Extended Additional (Vietnamese)
}};

bool fnIsLowerInRange(const SCaseRange& _roRange, char32_t _cCodePoint)
{
    if (_cCodePoint < _roRange.m_cFirst || _cCodePoint > _roRange.m_cLast)
        return false;
    switch (_roRange.m_eParity)
    {
    case eParity_Odd:
        return (_cCodePoint & 1) == 1;
    case eParity_Even:
        return (_cCodePoint & 1) == 0;
    default:
        return true;
    }
}

} // namespace

char32_t VM_fnToUpperCodePoint(char32_t _cCodePoint)
{
    // U+1E96..U+1E9F are letters without a capital of their own.
    if (_cCodePoint >= 0x1E96 && _cCodePoint <= 0x1E9F)
        return _cCodePoint;
    for (const SCaseRange& roRange : g_aoRanges)
        if (fnIsLowerInRange(roRange, _cCodePoint))
            return static_cast<char32_t>(static_cast<int>(_cCodePoint) + roRange.m_iDelta);
    return _cCodePoint;
}

std::string VM_fnToUpperUtf8(std::string_view _oText)
{
    std::string strOut;
    strOut.reserve(_oText.size());
    std::size_t uiPos = 0;
    while (uiPos < _oText.size())
    {
        const std::size_t uiStart = uiPos;
        const char32_t cCodePoint = Plat_fnUtf8Next(_oText, uiPos);
        const std::string_view oOriginal = _oText.substr(uiStart, uiPos - uiStart);
        std::string strUpper;
        Plat_fnUtf8Append(strUpper, VM_fnToUpperCodePoint(cCodePoint));
        // A malformed byte decodes to U+FFFD, whose encoding never has the byte's length of 1.
        strOut += strUpper.size() == oOriginal.size() ? std::string_view(strUpper) : oOriginal;
    }
    return strOut;
}
