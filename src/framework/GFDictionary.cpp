/*
 * Provides the helpers the dictionaries share: a checksum of a text, the file name of a font
 * description, and the report for an object without a base. The font name serves both as key and
 * as file name, so its format must match the files on disk.
 */
#include "framework/GFDictionary.h"

#include <zlib.h>

#include <cstring>

std::uint32_t fn_uCrc32String(const char* _szText)
{
    if (_szText == nullptr)
        return 0;
    // Calling zlib with a null buffer gives the starting value for the checksum.
    const uLong uCrc = crc32(0L, Z_NULL, 0);
    return static_cast<std::uint32_t>(
        crc32(uCrc, reinterpret_cast<const Bytef*>(_szText), static_cast<uInt>(std::strlen(_szText))));
}

std::string GFFontKeyName(const GFFontDescription& _roFont)
{
    // Arial at height -16, bold and italic, gives "Arial-16_BI.NFF"; without styles the underscore
    // goes too. The letters keep the order B, I, U, S, A.
    std::string strName = Basic_fnFormat("%s%i", _roFont.m_strFaceName.c_str(), static_cast<int>(_roFont.m_iHeight));
    std::string strStyles;
    if (_roFont.m_iWeight > GFFontDescription::s_iBoldWeight - 1)
        strStyles += 'B';
    if (_roFont.m_bItalic)
        strStyles += 'I';
    if (_roFont.m_bUnderline)
        strStyles += 'U';
    if (_roFont.m_bStrikeOut)
        strStyles += 'S';
    if (_roFont.m_uiQuality == GFFontDescription::s_uiQualityAntialiased)
        strStyles += 'A';
    if (!strStyles.empty())
        strName += "_" + strStyles;
    return strName + ".NFF";
}

// The message is split after \xE9 because the following "e" would otherwise be read as another
// hexadecimal digit.
void GFDictionary_fnReportNoBase()
{
    // The loader has named the object in its own report.
    Assert_fnRaise(Assert_eType_Assert, __LINE__, __FILE__, "_oBaseProduct", "L'objet n'a pas \xE9t\xE9 cr\xE9" "e dans le dictionnaire !");
}
