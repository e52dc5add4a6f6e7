// Points and rotations of the scene graph.
#include "scene/Point3.h"

#include <cmath>

// Computes vector lengths and builds, multiplies, transposes and inverts 3x3 matrices held as
// m[row][column]. A vector is multiplied from the right, so in A * B the factor B acts on it
// first. Transposing, building from columns and inverting all work by handing vectors to the
// constructor that takes rows.
float Scene_CPoint3::Length() const { return std::sqrt(SqrLength()); }

float Scene_CPoint3::Unitize()
{
    const float fLength = Length();
    // The squares can underflow: components near 1e-30 give length 0, so such a vector also stays
    // as it is.
    if (fLength > 0.0f)
        *this = *this / fLength;
    return fLength;
}

Scene_CPoint3 Scene_CPoint3::UnitVector() const
{
    Scene_CPoint3 oUnit = *this;
    oUnit.Unitize();
    return oUnit;
}

Scene_CMatrix3::Scene_CMatrix3() : Scene_CMatrix3({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}) {}

Scene_CMatrix3::Scene_CMatrix3(const Scene_CPoint3& _roRow0, const Scene_CPoint3& _roRow1, const Scene_CPoint3& _roRow2)
    : m{{_roRow0.x, _roRow0.y, _roRow0.z}, {_roRow1.x, _roRow1.y, _roRow1.z}, {_roRow2.x, _roRow2.y, _roRow2.z}}
{
}

Scene_CMatrix3 Scene_CMatrix3::s_fn_oRotationZ(float _fAngle)
{
    const float fCos = std::cos(_fAngle);
    const float fSin = std::sin(_fAngle);
    // The columns are the images of the axes: a quarter turn takes (1, 0, 0) to about (0, 1, 0).
    return Scene_CMatrix3({fCos, -fSin, 0.0f}, {fSin, fCos, 0.0f}, {0.0f, 0.0f, 1.0f});
}

Scene_CMatrix3 Scene_CMatrix3::s_fn_oRotation(float _fAngle, const Scene_CPoint3& _roAxis)
{
    // Rodrigues' formula: R = cI + s[a]x + (1 - c) a a^T.
    const float c = std::cos(_fAngle);
    const float s = std::sin(_fAngle);
    const float t = 1.0f - c;
    const float x = _roAxis.x;
    const float y = _roAxis.y;
    const float z = _roAxis.z;
    // The axis must have unit length, or the result also scales and shears. For (0, 0, 1) the last
    // diagonal term is t + c = 1 and the matrix equals s_fn_oRotationZ.
    return Scene_CMatrix3({t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                          {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                          {t * x * z - s * y, t * y * z + s * x, t * z * z + c});
}

Scene_CMatrix3 Scene_CMatrix3::operator*(const Scene_CMatrix3& _roOther) const
{
    Scene_CMatrix3 oResult;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            oResult.m[i][j] = m[i][0] * _roOther.m[0][j] + m[i][1] * _roOther.m[1][j] + m[i][2] * _roOther.m[2][j];
    return oResult;
}

Scene_CPoint3 Scene_CMatrix3::operator*(const Scene_CPoint3& _roPoint) const
{
    return {GetRow(0).Dot(_roPoint), GetRow(1).Dot(_roPoint), GetRow(2).Dot(_roPoint)};
}

Scene_CMatrix3 Scene_CMatrix3::s_fn_oFromColumns(const Scene_CPoint3& _roColumn0, const Scene_CPoint3& _roColumn1,
                                                 const Scene_CPoint3& _roColumn2)
{
    // The points go in as rows, and the transpose turns them into columns.
    return Scene_CMatrix3(_roColumn0, _roColumn1, _roColumn2).Transpose();
}

Scene_CMatrix3 Scene_CMatrix3::Transpose() const
{
    return Scene_CMatrix3(GetColumn(0), GetColumn(1), GetColumn(2));
}

Scene_CMatrix3 Scene_CMatrix3::Inverse() const
{
    // The adjugate over the determinant: rows of the inverse are cross products of columns.
    const Scene_CPoint3 oC0 = GetColumn(0);
    const Scene_CPoint3 oC1 = GetColumn(1);
    const Scene_CPoint3 oC2 = GetColumn(2);
    const float fDeterminant = oC0.Dot(oC1.Cross(oC2));
    // Only an exact 0 counts as singular.
    if (fDeterminant == 0.0f)
        return Scene_CMatrix3();
    // Each row dotted with its own column gives 1 and with the others 0. For diagonal 2, 4, 5 the
    // determinant is 40 and the first row is (20, 0, 0) / 40 = (0.5, 0, 0).
    return Scene_CMatrix3(oC1.Cross(oC2) / fDeterminant, oC2.Cross(oC0) / fDeterminant, oC0.Cross(oC1) / fDeterminant);
}
