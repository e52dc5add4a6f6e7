// Case-insensitive comparison of byte strings, as the Windows C runtime's _stricmp in the
// "C" locale: only the ASCII letters fold.
#pragma once

#include <cstddef>
#include <string_view>

int Plat_fnStrICmp(const char* _szA, const char* _szB);
int Plat_fnStrNICmp(const char* _szA, const char* _szB, std::size_t _uiCount);
bool Plat_fnEqualsNoCase(std::string_view _oA, std::string_view _oB);

inline char Plat_fnToLowerAscii(char _c)
{
    return (_c >= 'A' && _c <= 'Z') ? static_cast<char>(_c - 'A' + 'a') : _c;
}

inline char Plat_fnToUpperAscii(char _c)
{
    return (_c >= 'a' && _c <= 'z') ? static_cast<char>(_c - 'a' + 'A') : _c;
}
