// Colour packing and modulation.
#include "core/tools/Color.h"

#include "core/basic/Assert.h"
#include "core/tools/Basic3D.h"

#include <cmath>

namespace {

// A float truncated toward zero and kept to one byte, so that a value out of range cannot
// spill into the neighbouring channel (or reach an undefined conversion).
DWORD fnTruncatedByte(float _fValue)
{
    if (!(std::fabs(_fValue) < 2147483648.0f))
        return 0;
    return static_cast<DWORD>(static_cast<int>(_fValue)) & 0xFFu;
}

DWORD fnChannel(DWORD _dwColor, int _iShift)
{
    return (_dwColor >> _iShift) & 0xFFu;
}

} // namespace

DWORD Math_fnMakeARGB(int a, int r, int g, int b)
{
    VZ_ASSERT(a>=0&&a<256, "Bad parameter.");
    VZ_ASSERT(r>=0&&r<256, "Bad parameter.");
    VZ_ASSERT(g>=0&&g<256, "Bad parameter.");
    VZ_ASSERT(b>=0&&b<256, "Bad parameter.");
    return (static_cast<DWORD>(a) << 24) | (static_cast<DWORD>(r) << 16) | (static_cast<DWORD>(g) << 8) |
           static_cast<DWORD>(b);
}

DWORD Basic_fnModulateColor(DWORD _dwColor1, DWORD _dwColor2)
{
    DWORD dwResult = 0;
    for (int iShift = 0; iShift < 32; iShift += 8)
        dwResult |= (fnChannel(_dwColor1, iShift) * fnChannel(_dwColor2, iShift) / 255u) << iShift;
    return dwResult;
}

DWORD Basic_fnPackNormal(const Basic_CVector& _roNormal, float _fScalar)
{
    return (fnTruncatedByte(_fScalar * 255.0f) << 24) | (fnTruncatedByte(_roNormal.x * 127.0f + 128.0f) << 16) |
           (fnTruncatedByte(_roNormal.y * 127.0f + 128.0f) << 8) | fnTruncatedByte(_roNormal.z * 127.0f + 128.0f);
}
