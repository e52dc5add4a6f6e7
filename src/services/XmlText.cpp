// The escape of texts for XML read by other programs.
#include "services/XmlText.h"

#include "core/basic/Assert.h"

#include <cstdio>
#include <cstring>

// Escapes a text byte by byte into a fixed buffer, which is terminated after each step, so a cut
// result is still a valid string.
void fn_vEscapeXmlText(const char* _szText, char* _szOut, std::size_t _uiOutSize)
{
    if (!VZ_CHECK(_szOut != nullptr && _uiOutSize > 0, "no room for the escaped text"))
        return;
    _szOut[0] = '\0';
    if (!VZ_CHECK(_szText != nullptr, "no text to escape"))
        return;
    std::size_t uiLength = 0;
    // Bytes are read as unsigned so that 0xE9 becomes "&#233;" and not a negative number.
    for (const unsigned char* pucByte = reinterpret_cast<const unsigned char*>(_szText); *pucByte != 0; ++pucByte)
    {
        const unsigned char ucByte = *pucByte;
        char szItem[FN_XML_ESCAPE_MAX_BYTES + 1];
        const bool bPlain = (ucByte >= '0' && ucByte <= '9') || (ucByte >= 'A' && ucByte <= 'Z') || (ucByte >= 'a' && ucByte <= 'z');
        if (bPlain)
        {
            szItem[0] = static_cast<char>(ucByte);
            szItem[1] = '\0';
        }
        else
            std::snprintf(szItem, sizeof szItem, "&#%i;", static_cast<int>(ucByte));
        const std::size_t uiItem = std::strlen(szItem);
        // The strict comparison keeps a byte for the terminator: "a&" becomes "a&#38;", 6
        // characters, and needs a buffer of 7.
        if (!VZ_CHECK(uiLength + uiItem < _uiOutSize, "escaped text cut to its buffer"))
            break;
        std::memcpy(_szOut + uiLength, szItem, uiItem);
        uiLength += uiItem;
        _szOut[uiLength] = '\0';
    }
}
