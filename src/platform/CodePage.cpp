// Windows-1252 <-> Unicode tables and UTF-8 coding.
#include "platform/CodePage.h"

namespace {

// Code points of the bytes 0x80..0x9F; every other byte is its own code point.
constexpr char32_t g_acHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

// Stands for whatever cannot be decoded or encoded. It is not in the table above, so converting it
// to Windows-1252 yields '?' and false.
constexpr char32_t g_cReplacement = 0xFFFD;

} // namespace

char32_t Plat_fnCp1252ToUnicode(unsigned char _ucByte)
{
    if (_ucByte >= 0x80 && _ucByte < 0xA0)
        return g_acHighTable[_ucByte - 0x80];
    return _ucByte;
}

// Outside 0x80..0x9F a byte equals its code point, so only the 32 table entries need a search.
// U+20AC is found at index 0 and gives byte 0x80; U+0081 is refused by the range test but found at
// index 1.
bool Plat_fnUnicodeToCp1252(char32_t _cCodePoint, char* _pcByte)
{
    if (_cCodePoint < 0x80 || (_cCodePoint >= 0xA0 && _cCodePoint <= 0xFF))
    {
        *_pcByte = static_cast<char>(_cCodePoint);
        return true;
    }
    for (int i = 0; i < 32; ++i)
    {
        if (g_acHighTable[i] == _cCodePoint)
        {
            *_pcByte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    *_pcByte = '?';
    return false;
}

void Plat_fnUtf8Append(std::string& _rstrOut, char32_t _cCodePoint)
{
    // Replaced before the length is chosen, so a surrogate or too large value comes out as the
    // three bytes EF BF BD.
    if (_cCodePoint > 0x10FFFF || (_cCodePoint >= 0xD800 && _cCodePoint <= 0xDFFF))
        _cCodePoint = g_cReplacement;
    if (_cCodePoint < 0x80)
    {
        _rstrOut += static_cast<char>(_cCodePoint);
    }
    else if (_cCodePoint < 0x800)
    {
        _rstrOut += static_cast<char>(0xC0 | (_cCodePoint >> 6));
        _rstrOut += static_cast<char>(0x80 | (_cCodePoint & 0x3F));
    }
    else if (_cCodePoint < 0x10000)
    {
        // The lead byte takes the top four bits and each following byte six more: U+20AC becomes
        // E2 82 AC.
        _rstrOut += static_cast<char>(0xE0 | (_cCodePoint >> 12));
        _rstrOut += static_cast<char>(0x80 | ((_cCodePoint >> 6) & 0x3F));
        _rstrOut += static_cast<char>(0x80 | (_cCodePoint & 0x3F));
    }
    else
    {
        _rstrOut += static_cast<char>(0xF0 | (_cCodePoint >> 18));
        _rstrOut += static_cast<char>(0x80 | ((_cCodePoint >> 12) & 0x3F));
        _rstrOut += static_cast<char>(0x80 | ((_cCodePoint >> 6) & 0x3F));
        _rstrOut += static_cast<char>(0x80 | (_cCodePoint & 0x3F));
    }
}

// The position must be inside the text, since the lead byte is read without a check. Each call
// moves at least one byte forward, which is what ends the callers' loops.
char32_t Plat_fnUtf8Next(std::string_view _oText, std::size_t& _ruiPos)
{
    const auto fnByte = [&](std::size_t i) { return static_cast<unsigned char>(_oText[i]); };
    const unsigned char ucLead = fnByte(_ruiPos);
    int iLength;
    char32_t cValue;
    char32_t cMinimum;
    if (ucLead < 0x80)
    {
        ++_ruiPos;
        return ucLead;
    }
    else if ((ucLead & 0xE0) == 0xC0)
    {
        iLength = 2;
        cValue = ucLead & 0x1F;
        // The smallest value that needs this length. The final check uses it to refuse over-long
        // forms: C0 80 decodes to 0, below 0x80.
        cMinimum = 0x80;
    }
    else if ((ucLead & 0xF0) == 0xE0)
    {
        iLength = 3;
        cValue = ucLead & 0x0F;
        cMinimum = 0x800;
    }
    else if ((ucLead & 0xF8) == 0xF0)
    {
        iLength = 4;
        cValue = ucLead & 0x07;
        cMinimum = 0x10000;
    }
    else
    {
        // A continuation byte (80..BF) or F8..FF cannot start a sequence.
        ++_ruiPos;
        return g_cReplacement;
    }
    // The sequence is cut off by the end of the text; this test also keeps the loop below within
    // bounds.
    if (_ruiPos + iLength > _oText.size())
    {
        ++_ruiPos;
        return g_cReplacement;
    }
    for (int i = 1; i < iLength; ++i)
    {
        const unsigned char ucNext = fnByte(_ruiPos + i);
        if ((ucNext & 0xC0) != 0x80)
        {
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded
            // afresh: C3 41 gives U+FFFD, then 'A'.
            ++_ruiPos;
            return g_cReplacement;
        }
        // For E2 82 AC the value grows from 0x2 to 0x82 to 0x20AC.
        cValue = (cValue << 6) | (ucNext & 0x3F);
    }
    // Over-long forms, surrogates and values past U+10FFFF are not code points.
    if (cValue < cMinimum || cValue > 0x10FFFF || (cValue >= 0xD800 && cValue <= 0xDFFF))
    {
        ++_ruiPos;
        return g_cReplacement;
    }
    _ruiPos += iLength;
    return cValue;
}

std::string Plat_fnCp1252ToUtf8(std::string_view _oText)
{
    std::string strOut;
    // A lower bound only: bytes from 0x80 up take two or three bytes in UTF-8.
    strOut.reserve(_oText.size());
    for (const char c : _oText)
        Plat_fnUtf8Append(strOut, Plat_fnCp1252ToUnicode(static_cast<unsigned char>(c)));
    return strOut;
}

// Lossy: a character without a Windows-1252 byte becomes one '?', and a malformed sequence gives
// one for each byte skipped.
std::string Plat_fnUtf8ToCp1252(std::string_view _oText)
{
    std::string strOut;
    strOut.reserve(_oText.size());
    std::size_t uiPos = 0;
    while (uiPos < _oText.size())
    {
        char cByte;
        Plat_fnUnicodeToCp1252(Plat_fnUtf8Next(_oText, uiPos), &cByte);
        strOut += cByte;
    }
    return strOut;
}

// On refusal the output keeps the part converted so far. The bad offset is written only then, so
// it means nothing after a true result.
bool Plat_fnUtf8ToCp1252Exact(std::string_view _oText, std::string* _pstrOut, std::size_t* _puiBadOffset)
{
    _pstrOut->clear();
    _pstrOut->reserve(_oText.size());
    std::size_t uiPos = 0;
    while (uiPos < _oText.size())
    {
        // Kept because decoding moves the position past the character to be reported.
        const std::size_t uiStart = uiPos;
        const char32_t cCodePoint = Plat_fnUtf8Next(_oText, uiPos);
        char cByte = 0;
        // A malformed sequence decodes as U+FFFD, which has no Windows-1252 byte either.
        if (cCodePoint == 0 || !Plat_fnUnicodeToCp1252(cCodePoint, &cByte))
        {
            *_puiBadOffset = uiStart;
            return false;
        }
        *_pstrOut += cByte;
    }
    return true;
}

// The offset must lie inside the text, as the decoder reads a byte there at once.
std::string Plat_fnWhyNotCp1252(std::string_view _oText, std::size_t _uiOffset)
{
    static const char s_acHex[] = "0123456789ABCDEF";
    std::size_t uiEnd = _uiOffset;
    const char32_t cCodePoint = Plat_fnUtf8Next(_oText, uiEnd);
    const std::string_view oBytes = _oText.substr(_uiOffset, uiEnd - _uiOffset);
    // The decoder returns U+FFFD both for malformed input and for a genuine U+FFFD; only the
    // genuine one is spelt EF BF BD.
    if (cCodePoint == g_cReplacement && oBytes != "\xEF\xBF\xBD")
    {
        const unsigned char ucByte = static_cast<unsigned char>(oBytes.empty() ? 0 : oBytes[0]);
        return std::string("byte 0x") + s_acHex[ucByte >> 4] + s_acHex[ucByte & 15] + " is not UTF-8";
    }
    std::string strCode;
    // Starts at the highest digit shown: four digits up to U+FFFF, six above, so U+03A9 prints
    // 03A9 and U+1F600 prints 01F600.
    for (int iShift = cCodePoint > 0xFFFF ? 20 : 12; iShift >= 0; iShift -= 4)
        strCode += s_acHex[(cCodePoint >> iShift) & 15];
    if (cCodePoint == 0)
        return "U+0000 cannot be held in a text";
    return "'" + std::string(oBytes) + "' (U+" + strCode + ") is not a Windows-1252 character";
}

// Counts the characters that start before the offset, plus one. With a two-byte first character,
// offsets 1 and 2 both give column 2, and an offset past the end stops at the line's end.
std::size_t Plat_fnUtf8Column(std::string_view _oLine, std::size_t _uiOffset)
{
    std::size_t uiColumn = 1;
    std::size_t uiPos = 0;
    while (uiPos < _oLine.size() && uiPos < _uiOffset)
    {
        Plat_fnUtf8Next(_oLine, uiPos);
        ++uiColumn;
    }
    return uiColumn;
}
