// The NFF font generator: a face file rendered with FreeType at one pixel size, its glyphs
// packed into one power-of-two texture (white, the coverage in alpha) and written as an NFF
// version-1 file that the picture library's Pic_CNffFont reads. The same input gives the same
// bytes. README.md documents the values the file carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What one font is made from.
struct Vznff_SFontRequest
{
    std::string m_strFace;      // a face file FreeType reads (TrueType, OpenType)
    int m_iPixelSize = 16;      // the nominal size in pixels (the em square's height)
    std::vector<char16_t> m_vecCodes; // the characters, as UTF-16 codes; the space comes first in any case
};

// A made font: the file's bytes, and the codes the face has no glyph for (left out of it).
struct Vznff_SFont
{
    std::vector<std::uint8_t> m_vecBytes;
    std::vector<char16_t> m_vecMissing;
};

// The Windows-1252 repertoire as UTF-16 codes: every printable character of the code page
// (0x20 to 0x7E, its 27 characters from 0x80 to 0x9F, 0xA0 to 0xFF), without the controls and
// the five bytes it leaves undefined.
std::vector<char16_t> Vznff_fnWindows1252Codes();

// Reads a list of codes: items parted by commas, each a code or a range "first-last", in
// decimal or with "0x" in hexadecimal ("32-126,0x20AC"). False, with the reason, for anything
// else, a code above 0xFFFF or a range that runs backwards.
bool Vznff_fnParseCodes(std::string_view _oText, std::vector<char16_t>* _pvecCodes, std::string* _pstrError);

// Makes the font. False, with the reason, when the face cannot be read or the size is not
// between 4 and 256 pixels, or the glyphs do not fit a 4096 × 4096 texture.
bool Vznff_fnMakeFont(const Vznff_SFontRequest& _roRequest, Vznff_SFont* _poFont, std::string* _pstrError);

// Writes bytes to a file through a temporary file beside it, so that a failed write leaves the
// old file as it was. False, with the reason, on failure.
bool Vznff_fnWriteFile(const std::string& _strPath, const std::vector<std::uint8_t>& _vecBytes, std::string* _pstrError);
