/*
 * Checks the scalar math helpers and the packed colour helpers against exact results, comparing
 * floats with EXPECT_EQ and no tolerance. Tests of bad parameters also pin the text that gets
 * logged, since a rejected argument is reported and the call still returns. A LogCapture has to
 * exist before the call whose message it looks for. The tests share no state of their own, so
 * their order does not matter.
 */
#include "core/tools/Basic3D.h"
#include "core/tools/Color.h"
#include "core/tools/MathTool.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(MathToolTest, RatiosClampToTheUnitInterval)
{
    struct SCase
    {
        float m_fValue, m_fMin, m_fMax, m_fExpected;
    };
    // The last two cases have an interval of zero width, where dividing by the width would give
    // 0/0 or a division by zero. A value on the bound gives 0 and one above it gives 1.
    const SCase aoCases[] = {
        {5.0f, 0.0f, 10.0f, 0.5f}, {-1.0f, 0.0f, 10.0f, 0.0f}, {10.0f, 0.0f, 10.0f, 1.0f},
        {2.5f, 0.0f, 10.0f, 0.25f}, {3.0f, 3.0f, 3.0f, 0.0f},   {3.5f, 3.0f, 3.0f, 1.0f},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(Math_fnGetRatio(roCase.m_fValue, roCase.m_fMin, roCase.m_fMax), roCase.m_fExpected)
            << roCase.m_fValue << " in [" << roCase.m_fMin << ", " << roCase.m_fMax << "]";
}

TEST(MathToolTest, MixedTypeRatiosAgree)
{
    EXPECT_EQ(Math_fnGetRatioInt(5, 0, 10), 0.5f);
    EXPECT_EQ(Math_fnGetRatioInt(11, 0, 10), 1.0f);
    EXPECT_EQ(Math_fnGetRatioFloatInt(52.5f, 50, 55), 0.5f);
    // (3 - 2) / (6 - 2) = 0.25. The two calls differ only in the type of the lower bound, so both
    // must divide as floats; integer division would give 0.
    EXPECT_EQ(Math_fnGetRatioB(3, 2.0f, 6.0f), 0.25f);
    EXPECT_EQ(Math_fnGetRatioC(3, 2, 6.0f), 0.25f);
    // Bounds far apart do not overflow.
    EXPECT_EQ(Math_fnGetRatioInt(0, -2147483647 - 1, 2147483647), 0.5f);
}

TEST(MathToolTest, AnInvertedRatioIntervalIsReported)
{
    LogCapture oLog;
    // The plain formula would give (5 - 10) / (0 - 10) = 0.5 here, so the expected 0 shows that
    // inverted bounds are caught before they are used.
    EXPECT_EQ(Math_fnGetRatio(5.0f, 10.0f, 0.0f), 0.0f);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Bad parameters. (_fmin<=_fmax)"));
}

TEST(MathToolTest, InterpolationsReportButUseAnOutOfRangeT)
{
    EXPECT_EQ(Math_fnInterpolate(0.25f, 2.0f, 6.0f), 3.0f);
    EXPECT_EQ(Math_fnInterpolateInt(0.5f, 2.0f, 6), 4.0f);
    EXPECT_EQ(Math_fnInterpolateIntInt(0.75f, 2, 6), 5.0f);
    EXPECT_EQ(Math_fnInterpolateB(1.0f, 2, 6.0f), 6.0f);

    LogCapture oLog;
    // T is reported but not clamped: 2 + 1.5 * (6 - 2) = 8, and below, 2 - 1 * (6 - 2) = -2.
    EXPECT_EQ(Math_fnInterpolate(1.5f, 2.0f, 6.0f), 8.0f);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Bad parameter. (_fBetween >= 0.0f && _fBetween <= 1.0f)"));
    EXPECT_EQ(Math_fnInterpolateIntInt(-1.0f, 2, 6), -2.0f);
    // The f32x casts appear only in this message, so the report of the earlier call cannot satisfy
    // the search.
    EXPECT_TRUE(oLog.m_fn_bContains("((f32x)_fBetween >= 0.0f && (f32x)_fBetween <= 1.0f)"));
}

TEST(MathToolTest, Clamps)
{
    struct SCase
    {
        int m_iValue, m_iExpected;
    };
    for (const SCase& roCase : {SCase{7, 5}, SCase{0, 0}, SCase{-4, 0}, SCase{5, 5}, SCase{3, 3}})
    {
        int iValue = roCase.m_iValue;
        Math_fnClampInt(iValue, 0, 5);
        EXPECT_EQ(iValue, roCase.m_iExpected) << roCase.m_iValue;
    }
    float fValue = 7.5f;
    Math_fnClamp(fValue, 0.0f, 5.0f);
    EXPECT_EQ(fValue, 5.0f);
    fValue = -0.5f;
    Math_fnClamp(fValue, 0.0f, 5.0f);
    EXPECT_EQ(fValue, 0.0f);

    LogCapture oLog;
    int iValue = 3;
    // With inverted bounds the lower one wins: 3 is below 5 and becomes 5. Applying the upper
    // bound afterwards would turn it into 0.
    Math_fnClampInt(iValue, 5, 0);
    EXPECT_EQ(iValue, 5);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Bad parameter. (_iMin<=_iMax)"));
}

TEST(MathToolTest, RoundToSnapsDownToTheStep)
{
    struct SCase
    {
        float m_fValue, m_fStep, m_fExpected;
    };
    // Rounding goes towards minus infinity, not towards zero: -0.5 with step 1 gives -1. For 0.7
    // with step 0.25, the quotient 2.8 drops to 2, giving 0.5.
    for (const SCase& roCase : {SCase{7.3f, 2.0f, 6.0f}, SCase{-0.5f, 1.0f, -1.0f}, SCase{6.0f, 2.0f, 6.0f},
                                SCase{0.7f, 0.25f, 0.5f}})
    {
        float fValue = roCase.m_fValue;
        Math_fnRoundTo(fValue, roCase.m_fStep);
        EXPECT_EQ(fValue, roCase.m_fExpected) << roCase.m_fValue << " step " << roCase.m_fStep;
    }
}

TEST(MathToolTest, RoundToAZeroStepIsReportedAndKeepsTheValue)
{
    LogCapture oLog;
    float fValue = 7.3f;
    Math_fnRoundTo(fValue, 0.0f);
    EXPECT_EQ(fValue, 7.3f);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Bad parameter. (_fRoundValue>0.0f)"));
}

TEST(MathToolTest, ASinAcceptsArgumentsBeyondOne)
{
    // std::asin(1.5f) is NaN, which equals nothing, so the argument has to be limited to 1 first.
    EXPECT_EQ(Math_fnASin(1.5f), std::numbers::pi_v<float> / 2);
    EXPECT_EQ(Math_fnASin(-1.0f), -std::numbers::pi_v<float> / 2);
    EXPECT_EQ(Math_fnASin(0.5f), std::asin(0.5f));
}

TEST(ColorTest, MakeARGBPacksTheChannelsFromTheHighestByte)
{
    EXPECT_EQ(Math_fnMakeARGB(255, 1, 2, 3), 0xFF010203u);
    LogCapture oLog;
    // 256 is the first value that no longer fits a byte. Only the report is checked; the packed
    // result is left open.
    Math_fnMakeARGB(0, 256, 0, 0);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Bad parameter. (r>=0&&r<256)"));
}

TEST(ColorTest, ModulateMultipliesEachChannel)
{
    EXPECT_EQ(Basic_fnModulateColor(0xFF808080u, 0x80FFFFFFu), 0x80808080u);
    EXPECT_EQ(Basic_fnModulateColor(0xFFFFFFFFu, 0x12345678u), 0x12345678u);
    EXPECT_EQ(Basic_fnModulateColor(0x01020304u, 0x00000000u), 0u);
    // 100 x 200 / 255 = 78.4: truncated.
    EXPECT_EQ(Basic_fnModulateColor(0x00006400u, 0x0000C800u), 0x00004E00u);
}

TEST(ColorTest, PackNormalMapsUnitComponentsToBytes)
{
    // The bytes fit x * 127 + 128, truncated: 0 gives 0x80, 1 gives 0xFF, -1 gives 0x01, and 0.5
    // gives 191.5, so 0xBF. The second argument fills the highest byte as x * 255: 0.5 gives
    // 127.5, so 0x7F.
    EXPECT_EQ(Basic_fnPackNormal(Basic_CVector(0.0f, 1.0f, -1.0f), 1.0f), 0xFF80FF01u);
    EXPECT_EQ(Basic_fnPackNormal(Basic_CVector(0.5f, -0.5f, 0.0f), 0.5f), 0x7FBF4080u);
}
