/*
 * Pins down the conventions of the vector and matrix code with small cases worked by hand. Points
 * are row vectors, so a matrix row says where an axis goes and row 3 holds the translation. Most
 * cases build matrices with fnAffine, send points through fnTransform and compare exactly or
 * within a tolerance. Misuse is observed through a LogCapture, which has to exist before the call
 * that logs. The last test covers the levels of a matrix stack.
 */
#include "core/tools/Basic3D.h"
#include "core/tools/MatrixStack.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float g_fHalfPi = std::numbers::pi_v<float> / 2;

// Fills only the first three columns. The fourth keeps what a default matrix holds, 0 0 0 1 from
// top to bottom, which is what makes the result affine.
Basic_CMatrix fnAffine(const float (&_afRows)[4][3])
{
    Basic_CMatrix oMatrix;
    for (int iRow = 0; iRow < 4; ++iRow)
        oMatrix.m_fn_vSetRow(iRow, {_afRows[iRow][0], _afRows[iRow][1], _afRows[iRow][2]});
    return oMatrix;
}

// Quarter turns go through a rounded pi, so their sines and cosines miss 0 and 1 slightly and
// exact comparison would fail.
void fnExpectNear(const Basic_CVector& _roActual, const Basic_CVector& _roExpected, float _fTolerance = 1e-5f)
{
    EXPECT_NEAR(_roActual.x, _roExpected.x, _fTolerance);
    EXPECT_NEAR(_roActual.y, _roExpected.y, _fTolerance);
    EXPECT_NEAR(_roActual.z, _roExpected.z, _fTolerance);
}

Basic_CVector fnTransform(const Basic_CMatrix& _roMatrix, const Basic_CVector& _roPoint)
{
    Basic_CVector oResult;
    oResult.m_fn_vMultiplyVertex(&_roMatrix, &_roPoint);
    return oResult;
}

// A skewed affine matrix with a translation, used where any invertible matrix will do.
const Basic_CMatrix g_oSkewed = fnAffine({{2.0f, 1.0f, 0.0f}, {0.0f, 3.0f, 1.0f}, {1.0f, 0.0f, 4.0f}, {5.0f, -2.0f, 7.0f}});

} // namespace

TEST(Basic3DTest, VectorsTransformAsRowVectors)
{
    const Basic_CVector oPoint(1.0f, 2.0f, 3.0f);
    Basic_CVector oResult;
    oResult.m_fn_vMultiplyVector(&g_oSkewed, &oPoint);
    // The three rows weighted by the point: 1*(2,1,0) + 2*(0,3,1) + 3*(1,0,4) = (5,7,14). Row 3
    // takes no part, as a direction has no position.
    EXPECT_EQ(oResult, Basic_CVector(5.0f, 7.0f, 14.0f));
    oResult.m_fn_vMultiplyVertex(&g_oSkewed, &oPoint);
    // The same sum plus the translation row (5,-2,7).
    EXPECT_EQ(oResult, Basic_CVector(10.0f, 5.0f, 21.0f));
}

TEST(Basic3DTest, TransformingIntoTheSourceIsReportedButStillRight)
{
    LogCapture oLog;
    Basic_CVector oPoint(1.0f, 2.0f, 3.0f);
    // Source and target are one object, so writing x early would spoil y and z. The result must
    // equal the one from separate objects.
    oPoint.m_fn_vMultiplyVertex(&g_oSkewed, &oPoint);
    EXPECT_EQ(oPoint, Basic_CVector(10.0f, 5.0f, 21.0f));
    EXPECT_TRUE(oLog.m_fn_bContains("Cannot multiply a vertex by a matrix into the same vertex. ((_poSrcVertex!=this))"));
}

TEST(Basic3DTest, NormalizeLeavesAZeroVectorAlone)
{
    Basic_CVector oVector;
    oVector.m_fn_vNormalize(Basic_CVector(3.0f, 0.0f, 4.0f));
    EXPECT_EQ(oVector, Basic_CVector(0.6f, 0.0f, 0.8f));
    EXPECT_FLOAT_EQ(oVector.m_fn_fNorme(), 1.0f);
    Basic_CVector oZero;
    // A zero vector has no direction to scale to length 1. The target keeps its earlier value
    // instead of receiving zeros or a division by zero.
    oVector.m_fn_vNormalize(oZero);
    EXPECT_EQ(oVector, Basic_CVector(0.6f, 0.0f, 0.8f));
}

TEST(Basic3DTest, AProductTransformsBySecondThenFirst)
{
    const Basic_CMatrix oTurn = fnAffine({{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}});
    const Basic_CMatrix oShift = fnAffine({{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {10.0f, 0.0f, 0.0f}});
    Basic_CMatrix oProduct;
    // The second argument acts on the point first: the shift takes (1,2,3) to (11,2,3), then the
    // turn gives (-2,11,3). The other order would give (8,1,3).
    oProduct.m_fn_vMultiply(&oTurn, &oShift);
    const Basic_CVector oPoint(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(fnTransform(oProduct, oPoint), fnTransform(oTurn, fnTransform(oShift, oPoint)));
    EXPECT_EQ(fnTransform(oProduct, oPoint), Basic_CVector(-2.0f, 11.0f, 3.0f));
    // The product of two affine matrices must stay affine, so the fourth column is still 0 0 0 1.
    EXPECT_EQ(oProduct.m[0][3], 0.0f);
    EXPECT_EQ(oProduct.m[3][3], 1.0f);
}

TEST(Basic3DTest, InvertGivesTheInverseAndTheReciprocalDeterminant)
{
    Basic_CMatrix oInverse;
    // det = 2 (12 - 0) - 0 + 1 (1 - 0) = 25.
    EXPECT_FLOAT_EQ(oInverse.m_fn_fInvert(&g_oSkewed), 1.0f / 25.0f);
    const Basic_CVector oPoint(1.0f, -4.0f, 2.5f);
    fnExpectNear(fnTransform(oInverse, fnTransform(g_oSkewed, oPoint)), oPoint);
    Basic_CMatrix oIdentity;
    // The round trip above tries a single point; this product checks all sixteen entries, fourth
    // column included.
    oIdentity.m_fn_vMultiply(&g_oSkewed, &oInverse);
    for (int iRow = 0; iRow < 4; ++iRow)
        for (int iColumn = 0; iColumn < 4; ++iColumn)
            EXPECT_NEAR(oIdentity.m[iRow][iColumn], iRow == iColumn ? 1.0f : 0.0f, 1e-5f);
}

TEST(Basic3DTest, ANearlySingularMatrixIsNotInverted)
{
    // The determinant is 0.05 * 0.001 * 1 = 0.00005.
    const Basic_CMatrix oFlat = fnAffine({{0.05f, 0.0f, 0.0f}, {0.0f, 0.001f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 2.0f, 3.0f}});
    Basic_CMatrix oTarget = g_oSkewed;
    // On refusal the return value is the determinant itself, not its reciprocal, which would be
    // 20000. Callers can't tell success from the number's meaning alone. The target starts as
    // another matrix so that the next check shows it was left untouched.
    EXPECT_FLOAT_EQ(oTarget.m_fn_fInvert(&oFlat), 0.00005f);
    EXPECT_EQ(oTarget, g_oSkewed);
}

TEST(Basic3DTest, InvertingIntoItselfIsReportedButStillRight)
{
    LogCapture oLog;
    Basic_CMatrix oMatrix = g_oSkewed;
    Basic_CMatrix oExpected;
    // The reference comes from a separate target, so the in-place result is compared with an
    // ordinary inversion.
    oExpected.m_fn_fInvert(&g_oSkewed);
    oMatrix.m_fn_fInvert(&oMatrix);
    EXPECT_EQ(oMatrix, oExpected);
    EXPECT_TRUE(oLog.m_fn_bContains("Cannot invert a matrix into itself."));
}

TEST(Basic3DTest, FullProductUsesAllSixteenTerms)
{
    // Unlike the affine matrices above, these have a fourth column other than 0 0 0 1, so a
    // product that took that column for granted would give wrong sums.
    Basic_CMatrix oA, oB, oOut;
    for (int i = 0; i < 16; ++i)
    {
        oA.m[i / 4][i % 4] = static_cast<float>(i + 1);
        oB.m[i / 4][i % 4] = static_cast<float>(16 - i);
    }
    Math_fnMatrixMultiply44(&oA, &oB, &oOut);
    // Row 0 of A (1 2 3 4) by column 0 of B (16 12 8 4); row 3 (13..16) by column 3 (13 9 5 1).
    EXPECT_EQ(oOut.m[0][0], 80.0f);
    EXPECT_EQ(oOut.m[3][3], 13 * 13.0f + 14 * 9.0f + 15 * 5.0f + 16 * 1.0f);
    // A null source leaves the output as it was, so the 80 from the first product is still there.
    Math_fnMatrixMultiply44(&oA, nullptr, &oOut);
    EXPECT_EQ(oOut.m[0][0], 80.0f);
}

TEST(Basic3DTest, PrintMatrixWritesTheRows)
{
    LogCapture oLog;
    Basic_fnPrintMatrix(g_oSkewed);
    EXPECT_TRUE(oLog.m_fn_bContains("print matrix\n"));
    // Row 3 with its fourth entry: six decimals each, and a space after every number, the last one
    // included.
    EXPECT_TRUE(oLog.m_fn_bContains("5.000000 -2.000000 7.000000 1.000000 \n"));
}

TEST(Basic3DTest, SpriteRotationsTurnAboutZThenYThenX)
{
    const Basic_CVector oX(1.0f, 0.0f, 0.0f);
    Basic_CMatrix oRotation;
    // The angles are passed in the order x, y, z, although the turn about z is applied first.
    Basic_fnSpriteRotation3D(&oRotation, 0.0f, 0.0f, g_fHalfPi);
    fnExpectNear(fnTransform(oRotation, oX), {0.0f, 1.0f, 0.0f});
    // z then x: x -> y -> z.
    Basic_fnSpriteRotation3D(&oRotation, g_fHalfPi, 0.0f, g_fHalfPi);
    fnExpectNear(fnTransform(oRotation, oX), {0.0f, 0.0f, 1.0f});
    // z then y: x -> y, which y leaves alone.
    Basic_fnSpriteRotation3D(&oRotation, 0.0f, g_fHalfPi, g_fHalfPi);
    fnExpectNear(fnTransform(oRotation, oX), {0.0f, 1.0f, 0.0f});
    Basic_fnSpriteRotation3D(&oRotation, 0.0f, g_fHalfPi, 0.0f);
    // Turning about y alone takes +x to +z.
    fnExpectNear(fnTransform(oRotation, oX), {0.0f, 0.0f, 1.0f});
}

TEST(Basic3DTest, UntransformedSpritesTurnTheOtherWayAboutXAndZ)
{
    const Basic_CVector oX(1.0f, 0.0f, 0.0f);
    const Basic_CVector oY(0.0f, 1.0f, 0.0f);
    Basic_CMatrix oRotation;
    // The same angle took +x to +y in the 3D version. Only the turns about x and z change sign;
    // the one about y below still takes +x to +z.
    Basic_fnSpriteRotation2DUT(&oRotation, 0.0f, 0.0f, g_fHalfPi);
    fnExpectNear(fnTransform(oRotation, oX), {0.0f, -1.0f, 0.0f});
    Basic_fnSpriteRotation2DUT(&oRotation, g_fHalfPi, 0.0f, 0.0f);
    fnExpectNear(fnTransform(oRotation, oY), {0.0f, 0.0f, -1.0f});
    Basic_fnSpriteRotation2DUT(&oRotation, 0.0f, g_fHalfPi, 0.0f);
    fnExpectNear(fnTransform(oRotation, oX), {0.0f, 0.0f, 1.0f});
}

TEST(Basic3DTest, AxisRotationsTurnAsTheirRowsSayAndOtherAxesGiveZero)
{
    // One axis number, a point to turn and where it must land.
    struct SCase
    {
        int m_iAxis;
        Basic_CVector m_oPoint;
        Basic_CVector m_oTurned; // by a quarter turn
    };
    const SCase aoCases[] = {
        {0, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {1, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {2, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {3, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}},
        {-1, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const SCase& roCase : aoCases)
    {
        Basic_CMatrix oRotation;
        Basic_fnAxisRotation(&oRotation, roCase.m_iAxis, g_fHalfPi);
        // For axes 3 and -1 the point lands on the origin. An untouched default matrix would have
        // returned (1,2,3), so the target really is overwritten.
        fnExpectNear(fnTransform(oRotation, roCase.m_oPoint), roCase.m_oTurned);
    }
}

TEST(Basic3DTest, ThenAppliesTheFirstMatrixFirstEvenIntoOneOfThem)
{
    // Translated by (10, 0, 0), then turned a quarter about z: (0, 10, 0).
    Basic_CMatrix oMatrix;
    Basic_fnTranslation(&oMatrix, 10.0f, 0.0f, 0.0f);
    Basic_CMatrix oRotation;
    Basic_fnAxisRotation(&oRotation, 2, g_fHalfPi);
    // The target is also the first source here, and the second source further down. Both need the
    // product finished before the target is overwritten.
    Basic_fnThen(&oMatrix, oMatrix, oRotation);
    fnExpectNear(fnTransform(oMatrix, {0.0f, 0.0f, 0.0f}), {0.0f, 10.0f, 0.0f});
    // Turned first, then translated: (1, 0, 0) goes to (10, 1, 0).
    Basic_fnTranslation(&oMatrix, 10.0f, 0.0f, 0.0f);
    Basic_fnThen(&oMatrix, oRotation, oMatrix);
    fnExpectNear(fnTransform(oMatrix, {1.0f, 0.0f, 0.0f}), {10.0f, 1.0f, 0.0f});
}

TEST(MatrixStackTest, StartsWithIdentityLevels)
{
    Basic_CMatrixStack oStack(nullptr, 16);
    EXPECT_EQ(oStack.m_fn_iGetSize(), 16);
    EXPECT_EQ(*oStack.m_fn_poGetMatrix(0), Basic_CMatrix());
    EXPECT_EQ(*oStack.m_fn_piGetLevelValue(15), 0);
    // Sixteen levels are numbered 0 to 15, so 16 is the first index out of range and gives null.
    EXPECT_EQ(oStack.m_fn_poGetMatrix(16), nullptr);
    EXPECT_EQ(oStack.m_fn_iGetDepth(), 0);

    LogCapture oLog;
    Basic_CMatrixStack oEmpty(nullptr, 0);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Bad parameter. (_iMatrixStackSize>0)"));
    // A size of 0 is reported, yet level 0 still exists, so a caller that goes on has a matrix to
    // use.
    EXPECT_NE(oEmpty.m_fn_poGetMatrix(0), nullptr);
}
