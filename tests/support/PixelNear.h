// Test support for the tests that read pixels back: a 0xAARRGGBB pixel against the colour
// wanted, each of red, green and blue within a tolerance (alpha aside).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

inline ::testing::AssertionResult fnPixelNear(std::uint32_t _uiPixel, std::uint32_t _uiWanted, int _iTolerance)
{
    for (int iShift : {16, 8, 0})
    {
        const int iGot = static_cast<int>((_uiPixel >> iShift) & 0xFFu);
        const int iWanted = static_cast<int>((_uiWanted >> iShift) & 0xFFu);
        if (std::abs(iGot - iWanted) > _iTolerance)
            return ::testing::AssertionFailure() << std::hex << "pixel " << _uiPixel << " is not " << _uiWanted << std::dec
                                                 << " within " << _iTolerance;
    }
    return ::testing::AssertionSuccess();
}
