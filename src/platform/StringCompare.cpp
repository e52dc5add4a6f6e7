// Case-insensitive comparison of byte strings.
#include "platform/StringCompare.h"

// Compares strings byte by byte after folding A-Z; the two C-string functions share one loop, the
// string_view one answers equality only.
int Plat_fnStrNICmp(const char* _szA, const char* _szB, std::size_t _uiCount)
{
    for (std::size_t i = 0; i < _uiCount; ++i)
    {
        // Unsigned, so bytes from 0x80 up sort after ASCII.
        const int iA = static_cast<unsigned char>(Plat_fnToLowerAscii(_szA[i]));
        const int iB = static_cast<unsigned char>(Plat_fnToLowerAscii(_szB[i]));
        if (iA != iB)
            return iA - iB;
        if (iA == 0)
            return 0;
    }
    return 0;
}

int Plat_fnStrICmp(const char* _szA, const char* _szB)
{
    // The count becomes the largest size_t, so the terminator ends the comparison.
    return Plat_fnStrNICmp(_szA, _szB, static_cast<std::size_t>(-1));
}

bool Plat_fnEqualsNoCase(std::string_view _oA, std::string_view _oB)
{
    if (_oA.size() != _oB.size())
        return false;
    for (std::size_t i = 0; i < _oA.size(); ++i)
        if (Plat_fnToLowerAscii(_oA[i]) != Plat_fnToLowerAscii(_oB[i]))
            return false;
    return true;
}
