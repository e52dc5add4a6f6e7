// Vector and affine matrix arithmetic, kept in single precision at every step.
#include "core/tools/Basic3D.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"

#include <cmath>

// Does the arithmetic for row vectors multiplied by matrices, with the translation in row 3. The
// affine product and inverse compute three columns and write column 3 as 0, 0, 0, 1, while
// Math_fnMatrixMultiply44 works on all sixteen elements. The sprite rotations and Basic_fnThen are
// built on m_fn_vMultiply, which applies its second source first, so the order of its arguments
// decides the result. The matrix products and the inverse work from copies or a local result,
// because the output may also be a source.
float Basic_CVector::m_fn_fNorme() const
{
    return std::sqrt(x * x + y * y + z * z);
}

Basic_CVector Basic_CVector::m_fn_oCross(const Basic_CVector& _roOther) const
{
    // Swapping the operands flips the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), the reverse
    // gives (0, 0, -1).
    return {y * _roOther.z - z * _roOther.y, z * _roOther.x - x * _roOther.z, x * _roOther.y - y * _roOther.x};
}

void Basic_CVector::m_fn_vNormalize(const Basic_CVector& _roSource)
{
    const float fLength = _roSource.m_fn_fNorme();
    // The target is left as it was, not zeroed: normalising from another vector of length 0 keeps
    // the old value here. Only an exact 0 is caught, so a tiny length still divides.
    if (fLength == 0.0f)
        return;
    *this = _roSource / fLength;
}

void Basic_CVector::m_fn_vMultiplyVector(const Basic_CMatrix* _poMatrix, const Basic_CVector* _poSrcVector)
{
    VZ_ASSERT((_poSrcVector!=this), "Cannot multiply a vector by a matrix into the same vector.");
    // Read through a copy, so that even the reported in-place call gives the right result.
    const Basic_CVector oSrc = *_poSrcVector;
    const auto& m = _poMatrix->m;
    x = oSrc.x * m[0][0] + oSrc.y * m[1][0] + oSrc.z * m[2][0];
    y = oSrc.x * m[0][1] + oSrc.y * m[1][1] + oSrc.z * m[2][1];
    z = oSrc.x * m[0][2] + oSrc.y * m[1][2] + oSrc.z * m[2][2];
}

void Basic_CVector::m_fn_vMultiplyVertex(const Basic_CMatrix* _poMatrix, const Basic_CVector* _poSrcVertex)
{
    VZ_ASSERT((_poSrcVertex!=this), "Cannot multiply a vertex by a matrix into the same vertex.");
    // Without the copy, an in-place call would compute y and z from the x already overwritten.
    const Basic_CVector oSrc = *_poSrcVertex;
    const auto& m = _poMatrix->m;
    x = oSrc.x * m[0][0] + oSrc.y * m[1][0] + oSrc.z * m[2][0] + m[3][0];
    y = oSrc.x * m[0][1] + oSrc.y * m[1][1] + oSrc.z * m[2][1] + m[3][1];
    z = oSrc.x * m[0][2] + oSrc.y * m[1][2] + oSrc.z * m[2][2] + m[3][2];
}

Basic_CMatrix::Basic_CMatrix()
{
    m_fn_vSetIdentity();
}

void Basic_CMatrix::m_fn_vSetIdentity()
{
    for (int iRow = 0; iRow < 4; ++iRow)
        for (int iColumn = 0; iColumn < 4; ++iColumn)
            m[iRow][iColumn] = iRow == iColumn ? 1.0f : 0.0f;
}

void Basic_CMatrix::m_fn_vSetRow(int _iRow, const Basic_CVector& _roRow)
{
    // Column 3 is not touched, so setting row 3 moves the translation and keeps its final 1.
    m[_iRow][0] = _roRow.x;
    m[_iRow][1] = _roRow.y;
    m[_iRow][2] = _roRow.z;
}

void Basic_CMatrix::m_fn_vMultiply(const Basic_CMatrix* _poSrc1, const Basic_CMatrix* _poSrc2)
{
    VZ_ASSERT((_poSrc1!=this), "Cannot multiply two matrices in one of the two.");
    VZ_ASSERT((_poSrc2!=this), "Cannot multiply two matrices in one of the two.");
    const Basic_CMatrix oFirst = *_poSrc1;
    const Basic_CMatrix oSecond = *_poSrc2;
    // The names cross over: a is the second source and stands on the left. With a translation of
    // (1, 0, 0) as second source and a scaling by 2 as first, row 3 becomes (2, 0, 0): moved, then
    // scaled.
    const auto& a = oSecond.m;
    const auto& b = oFirst.m;
    for (int iRow = 0; iRow < 4; ++iRow)
    {
        for (int iColumn = 0; iColumn < 3; ++iColumn)
        {
            float fSum = a[iRow][0] * b[0][iColumn] + a[iRow][1] * b[1][iColumn] + a[iRow][2] * b[2][iColumn];
            // Column 3 of a is not read but taken as 0, 0, 0, 1, so only row 3 picks up the
            // translation of b.
            if (iRow == 3)
                fSum += b[3][iColumn];
            m[iRow][iColumn] = fSum;
        }
        m[iRow][3] = iRow == 3 ? 1.0f : 0.0f;
    }
}

float Basic_CMatrix::m_fn_fInvert(const Basic_CMatrix* _poSrc)
{
    VZ_ASSERT((_poSrc!=this), "Cannot invert a matrix into itself.");
    const Basic_CMatrix oSrc = *_poSrc;
    const auto& s = oSrc.m;
    // Cofactors along column 0.
    const float fDeterminant = s[0][0] * (s[1][1] * s[2][2] - s[2][1] * s[1][2]) -
                               s[1][0] * (s[0][1] * s[2][2] - s[2][1] * s[0][2]) +
                               s[2][0] * (s[0][1] * s[1][2] - s[1][1] * s[0][2]);
    // The limit applies to the volume scale, not to a length: a uniform scaling by 0.05 has
    // determinant 0.000125 and is inverted, one by 0.04 has 0.000064 and is not. The caller then
    // gets the determinant itself instead of its reciprocal.
    if (std::fabs(fDeterminant) <= 0.0001f)
        return fDeterminant;

    const float fInverse = 1.0f / fDeterminant;
    // Each element is the cofactor of the mirrored position over the determinant, so the index
    // pairs look transposed.
    m[0][0] = (s[1][1] * s[2][2] - s[1][2] * s[2][1]) * fInverse;
    m[0][1] = (s[0][2] * s[2][1] - s[0][1] * s[2][2]) * fInverse;
    m[0][2] = (s[0][1] * s[1][2] - s[0][2] * s[1][1]) * fInverse;
    m[1][0] = (s[1][2] * s[2][0] - s[1][0] * s[2][2]) * fInverse;
    m[1][1] = (s[0][0] * s[2][2] - s[0][2] * s[2][0]) * fInverse;
    m[1][2] = (s[0][2] * s[1][0] - s[0][0] * s[1][2]) * fInverse;
    m[2][0] = (s[1][0] * s[2][1] - s[1][1] * s[2][0]) * fInverse;
    m[2][1] = (s[0][1] * s[2][0] - s[0][0] * s[2][1]) * fInverse;
    m[2][2] = (s[0][0] * s[1][1] - s[0][1] * s[1][0]) * fInverse;
    // The new translation is minus the old one times the inverted block, so it can only be
    // computed once the nine elements above are written. Scaling by 2 with translation (4, 0, 0)
    // gives 0.5 and (-2, 0, 0): 1 goes to 6, and back to 6 x 0.5 - 2 = 1.
    for (int iColumn = 0; iColumn < 3; ++iColumn)
        m[3][iColumn] = -(s[3][0] * m[0][iColumn] + s[3][1] * m[1][iColumn] + s[3][2] * m[2][iColumn]);
    m[0][3] = m[1][3] = m[2][3] = 0.0f;
    m[3][3] = 1.0f;
    return fInverse;
}

void Math_fnMatrixMultiply44(const Basic_CMatrix* _poA, const Basic_CMatrix* _poB, Basic_CMatrix* _poOut)
{
    if (!_poA || !_poB || !_poOut)
        return;
    // Collected in a local matrix, so that _poOut may be the same object as _poA or _poB.
    Basic_CMatrix oResult;
    for (int iRow = 0; iRow < 4; ++iRow)
        for (int iColumn = 0; iColumn < 4; ++iColumn)
            oResult.m[iRow][iColumn] = _poA->m[iRow][0] * _poB->m[0][iColumn] + _poA->m[iRow][1] * _poB->m[1][iColumn] +
                                       _poA->m[iRow][2] * _poB->m[2][iColumn] + _poA->m[iRow][3] * _poB->m[3][iColumn];
    *_poOut = oResult;
}

void Basic_fnPrintMatrix(const Basic_CMatrix& _roMatrix)
{
    Log_fnPrintf("print matrix\n");
    for (const auto& afRow : _roMatrix.m)
        Log_fnPrintf("%f %f %f %f \n", afRow[0], afRow[1], afRow[2], afRow[3]);
}

namespace {

// The rotation about one axis from the cosine and sine of its angle: the rows of the 3D layer,
// zero translation, column 3 = 0, 0, 0, 1. Any other axis gives the all-zero matrix.
Basic_CMatrix fnAxisRotation(int _iAxis, float c, float s)
{
    Basic_CMatrix oMatrix;
    if (_iAxis < 0 || _iAxis > 2)
    {
        for (auto& afRow : oMatrix.m)
            for (float& rfValue : afRow)
                rfValue = 0.0f;
        return oMatrix;
    }
    // The middle block does not follow the cyclic pattern of the other two: that would turn z
    // towards x, whereas here x turns towards z. Giving it its neighbours' sign layout would
    // reverse the rotation about y.
    const float aafRows[3][3][3] = {
        {{1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c}},
        {{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}},
        {{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}},
    };
    // Only the 3x3 block is copied; row 3 and column 3 keep the identity values set by the
    // constructor.
    for (int iRow = 0; iRow < 3; ++iRow)
        for (int iColumn = 0; iColumn < 3; ++iColumn)
            oMatrix.m[iRow][iColumn] = aafRows[_iAxis][iRow][iColumn];
    return oMatrix;
}

// The sign flips the x and z rotations (+1 for the 3D sprites, -1 for the untransformed ones).
void fnSpriteRotation(Basic_CMatrix* _poOut, float _fAngleX, float _fAngleY, float _fAngleZ, float _fSign)
{
    const Basic_CMatrix oRotationX = fnAxisRotation(0, std::cos(_fAngleX), _fSign * std::sin(_fAngleX));
    const Basic_CMatrix oRotationY = fnAxisRotation(1, std::cos(_fAngleY), std::sin(_fAngleY));
    const Basic_CMatrix oRotationZ = fnAxisRotation(2, std::cos(_fAngleZ), _fSign * std::sin(_fAngleZ));
    Basic_CMatrix oTemp;
    // The second source is applied first, so oTemp turns about z and then y, and the next product
    // adds x last. Rotations do not commute, so swapping any of these arguments changes the
    // sprite's orientation.
    oTemp.m_fn_vMultiply(&oRotationY, &oRotationZ);
    _poOut->m_fn_vMultiply(&oRotationX, &oTemp);
}

} // namespace

void Basic_fnSpriteRotation3D(Basic_CMatrix* _poOut, float _fAngleX, float _fAngleY, float _fAngleZ)
{
    fnSpriteRotation(_poOut, _fAngleX, _fAngleY, _fAngleZ, 1.0f);
}

void Basic_fnSpriteRotation2DUT(Basic_CMatrix* _poOut, float _fAngleX, float _fAngleY, float _fAngleZ)
{
    fnSpriteRotation(_poOut, _fAngleX, _fAngleY, _fAngleZ, -1.0f);
}

void Basic_fnAxisRotation(Basic_CMatrix* _poOut, int _iAxis, float _fAngle)
{
    if (_poOut != nullptr)
        *_poOut = fnAxisRotation(_iAxis, std::cos(_fAngle), std::sin(_fAngle));
}

void Basic_fnTranslation(Basic_CMatrix* _poOut, float _fX, float _fY, float _fZ)
{
    if (_poOut == nullptr)
        return;
    // Clears whatever the output held before, column 3 included, since only three elements are
    // written afterwards.
    _poOut->m_fn_vSetIdentity();
    _poOut->m[3][0] = _fX;
    _poOut->m[3][1] = _fY;
    _poOut->m[3][2] = _fZ;
}

void Basic_fnThen(Basic_CMatrix* _poOut, const Basic_CMatrix& _roFirst, const Basic_CMatrix& _roSecond)
{
    if (_poOut == nullptr)
        return;
    // The product reads its sources through copies, but refuses to be handed its own output.
    const Basic_CMatrix oFirst = _roFirst;
    const Basic_CMatrix oSecond = _roSecond;
    // The arguments are reversed on purpose, because m_fn_vMultiply applies its second source
    // first.
    _poOut->m_fn_vMultiply(&oSecond, &oFirst);
}
