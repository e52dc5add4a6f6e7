// 32-bit fields fed from 64-bit arithmetic and from real numbers: the nearest end of the range,
// never a wrap.
#include "core/basic/Saturate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr std::int32_t g_iMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t g_iMin = std::numeric_limits<std::int32_t>::min();

} // namespace

TEST(Saturate, SumsAndDifferencesStopAtTheEndsOfTheRange)
{
    // Each row gives two operands with their sum and difference. In the third, the sum of about
    // -4.29e9 is held at the minimum while the difference is exactly 18; in the fifth, the sum
    // fits and the difference of -3336445696 is held.
    const struct
    {
        std::int32_t m_iA, m_iB, m_iSum, m_iDifference;
    } aoCases[] = {
        {2, 3, 5, -1},
        {g_iMax, 1, g_iMax, g_iMax - 1},
        {-2147482945, -2147482963, g_iMin, 18},
        {g_iMin, 1, g_iMin + 1, g_iMin},
        {-2147452096, 1188993600, -958458496, g_iMin},
        {g_iMax, g_iMin, -1, g_iMax},
    };
    for (const auto& roCase : aoCases)
    {
        EXPECT_EQ(Basic_fnSaturatedAdd(roCase.m_iA, roCase.m_iB), roCase.m_iSum) << roCase.m_iA << " + " << roCase.m_iB;
        EXPECT_EQ(Basic_fnSaturatedSub(roCase.m_iA, roCase.m_iB), roCase.m_iDifference) << roCase.m_iA << " - " << roCase.m_iB;
    }
    // 2^40 is far above the maximum. The static_assert also requires the function to stay usable
    // in constant expressions.
    static_assert(Basic_fnSaturate32(std::int64_t{1} << 40) == g_iMax);
}

TEST(Saturate, RealNumbersTruncateWithinTheRangeAndNotANumberIsZero)
{
    // Truncation goes towards zero, so -1.9 gives -1. The last row, 2147483647.5, truncates to
    // exactly the maximum.
    const struct
    {
        double m_dValue;
        std::int32_t m_iExpected;
    } aoCases[] = {
        {1.9, 1},
        {-1.9, -1},
        {3.0e38, g_iMax},
        {-3.0e38, g_iMin},
        {std::numeric_limits<double>::infinity(), g_iMax},
        {-std::numeric_limits<double>::infinity(), g_iMin},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {2147483647.5, g_iMax},
    };
    for (const auto& roCase : aoCases)
        EXPECT_EQ(Basic_fnSaturateToInt32(roCase.m_dValue), roCase.m_iExpected) << roCase.m_dValue;

    // The bounds belong to the range. Not-a-number lies in no range, and infinity is refused
    // whatever the bounds are.
    EXPECT_TRUE(Basic_fnIsFiniteIn(5.0, 0.0, 5.0));
    EXPECT_FALSE(Basic_fnIsFiniteIn(5.5, 0.0, 5.0));
    EXPECT_FALSE(Basic_fnIsFiniteIn(std::numeric_limits<double>::quiet_NaN(), 0.0, 5.0));
    EXPECT_FALSE(Basic_fnIsFiniteIn(-std::numeric_limits<double>::infinity(), -1.0e300, 5.0));
}
