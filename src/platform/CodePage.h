// Text conversion between the program's own encoding, Windows-1252 (one byte a character, as
// the original's ANSI code page), Unicode code points and UTF-8. Our own tables: the process
// locale never takes part.
//
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 control characters of the same value, as Windows itself converts them, so all 256 bytes
// survive a round trip through UTF-8. A code point with no Windows-1252 byte becomes '?'.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The code point of a Windows-1252 byte.
char32_t Plat_fnCp1252ToUnicode(unsigned char _ucByte);

// The Windows-1252 byte of a code point; false (and '?') when it has none.
bool Plat_fnUnicodeToCp1252(char32_t _cCodePoint, char* _pcByte);

// Appends the UTF-8 form of a code point (U+FFFD for a value that is not one).
void Plat_fnUtf8Append(std::string& _rstrOut, char32_t _cCodePoint);

// Decodes the code point at _ruiPos and moves past it. A malformed sequence gives U+FFFD and
// moves past one byte.
char32_t Plat_fnUtf8Next(std::string_view _oText, std::size_t& _ruiPos);

std::string Plat_fnCp1252ToUtf8(std::string_view _oText);
std::string Plat_fnUtf8ToCp1252(std::string_view _oText);

// The UTF-8 text in Windows-1252, refusing rather than replacing: false at the first malformed
// sequence, NUL or character that Windows-1252 cannot hold, with that character's byte offset.
// For texts that must arrive exactly (the sources of databases and schemas).
bool Plat_fnUtf8ToCp1252Exact(std::string_view _oText, std::string* _pstrOut, std::size_t* _puiBadOffset);

// Why Plat_fnUtf8ToCp1252Exact refused the character at that offset, for a message:
// "'Ω' (U+03A9) is not a Windows-1252 character", "byte 0xC3 is not UTF-8".
std::string Plat_fnWhyNotCp1252(std::string_view _oText, std::size_t _uiOffset);

// The 1-based column of a byte offset in a UTF-8 line, counted in characters as an editor
// shows them.
std::size_t Plat_fnUtf8Column(std::string_view _oLine, std::size_t _uiOffset);
