// vznff: makes an NFF bitmap font from a face file with FreeType.
//
//   vznff <face file> <pixel size> <output .nff> [--codes <codes>]
//
// The font holds the space first, then the characters of <codes> (items parted by commas, each
// a code or a range "first-last", decimal or "0x" hexadecimal; by default the Windows-1252
// repertoire). Characters the face lacks are named on the standard error and left out. The
// output is written whole or not at all. Status 0 when the font is written, 1 when the face
// cannot be read or the file written, 2 for a command line that cannot be run. README.md tells
// more.
#include "FontGenerator.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

int fnUsage()
{
    std::fprintf(stderr, "usage: vznff <face file> <pixel size> <output .nff> [--codes <codes>]\n");
    return 2;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    if (_iArgc != 4 && _iArgc != 6)
        return fnUsage();
    Vznff_SFontRequest oRequest;
    oRequest.m_strFace = _aszArgv[1];
    const std::string_view oSize = _aszArgv[2];
    const auto oParsed = std::from_chars(oSize.data(), oSize.data() + oSize.size(), oRequest.m_iPixelSize);
    if (oParsed.ec != std::errc() || oParsed.ptr != oSize.data() + oSize.size())
    {
        std::fprintf(stderr, "vznff: '%s' is no pixel size\n", _aszArgv[2]);
        return 2;
    }
    const std::string strOutput = _aszArgv[3];
    oRequest.m_vecCodes = Vznff_fnWindows1252Codes();
    if (_iArgc == 6)
    {
        std::string strError;
        if (std::string_view(_aszArgv[4]) != "--codes")
            return fnUsage();
        if (!Vznff_fnParseCodes(_aszArgv[5], &oRequest.m_vecCodes, &strError))
        {
            std::fprintf(stderr, "vznff: --codes: %s\n", strError.c_str());
            return 2;
        }
    }
    Vznff_SFont oFont;
    std::string strError;
    if (!Vznff_fnMakeFont(oRequest, &oFont, &strError) || !Vznff_fnWriteFile(strOutput, oFont.m_vecBytes, &strError))
    {
        std::fprintf(stderr, "vznff: %s\n", strError.c_str());
        return 1;
    }
    for (const char16_t cCode : oFont.m_vecMissing)
        std::fprintf(stderr, "vznff: %s has no glyph for U+%04X\n", oRequest.m_strFace.c_str(), static_cast<unsigned>(cCode));
    return 0;
}
