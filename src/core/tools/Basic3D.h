// Three-float vectors and 4x4 affine matrices in row-vector form (a point p is transformed as
// p x M: rows 0 to 2 hold the linear part, row 3 the translation, column 3 is 0, 0, 0, 1),
// and the rotation matrices of the menu sprites.
#pragma once

class Basic_CMatrix;

class Basic_CVector
{
public:
    Basic_CVector() = default;
    Basic_CVector(float _fX, float _fY, float _fZ) : x(_fX), y(_fY), z(_fZ) {}

    float m_fn_fNorme() const;
    float m_fn_fDot(const Basic_CVector& _roOther) const { return x * _roOther.x + y * _roOther.y + z * _roOther.z; }
    Basic_CVector m_fn_oCross(const Basic_CVector& _roOther) const;

    // this = source / its length; nothing when the length is 0.
    void m_fn_vNormalize(const Basic_CVector& _roSource);
    void m_fn_vNormalize() { m_fn_vNormalize(*this); }

    // this = source x the matrix's 3x3 block (a direction).
    void m_fn_vMultiplyVector(const Basic_CMatrix* _poMatrix, const Basic_CVector* _poSrcVector);
    // this = source x the 3x3 block + the translation row (a point).
    void m_fn_vMultiplyVertex(const Basic_CMatrix* _poMatrix, const Basic_CVector* _poSrcVertex);

    Basic_CVector operator+(const Basic_CVector& _roOther) const { return {x + _roOther.x, y + _roOther.y, z + _roOther.z}; }
    Basic_CVector operator-(const Basic_CVector& _roOther) const { return {x - _roOther.x, y - _roOther.y, z - _roOther.z}; }
    Basic_CVector operator-() const { return {-x, -y, -z}; }
    Basic_CVector operator*(float _fScale) const { return {x * _fScale, y * _fScale, z * _fScale}; }
    Basic_CVector operator/(float _fScale) const { return {x / _fScale, y / _fScale, z / _fScale}; }
    Basic_CVector& operator+=(const Basic_CVector& _roOther) { return *this = *this + _roOther; }
    bool operator==(const Basic_CVector&) const = default;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class Basic_CMatrix
{
public:
    // The identity.
    Basic_CMatrix();

    void m_fn_vSetIdentity();
    Basic_CVector m_fn_oGetRow(int _iRow) const { return {m[_iRow][0], m[_iRow][1], m[_iRow][2]}; }
    void m_fn_vSetRow(int _iRow, const Basic_CVector& _roRow);

    // this = second x first as affine matrices: transforming by the result transforms by
    // second, then by first. Column 3 becomes 0, 0, 0, 1.
    void m_fn_vMultiply(const Basic_CMatrix* _poSrc1, const Basic_CMatrix* _poSrc2);
    // this = the inverse of an affine source; returns the reciprocal of the 3x3 determinant.
    // A determinant of at most 0.0001 in magnitude leaves this unchanged and is returned.
    float m_fn_fInvert(const Basic_CMatrix* _poSrc);

    bool operator==(const Basic_CMatrix&) const = default;

    float m[4][4];
};

// out = a x b for full 4x4 matrices; nothing when any of the three is missing.
void Math_fnMatrixMultiply44(const Basic_CMatrix* _poA, const Basic_CMatrix* _poB, Basic_CMatrix* _poOut);

// Writes "print matrix" and the four rows to the run log.
void Basic_fnPrintMatrix(const Basic_CMatrix& _roMatrix);

// The rotation about one axis (0 x, 1 y, 2 z) by an angle in radians, as the 3D layer turns
// its objects: about x, y turns towards z; about y, x turns towards z; about z, x turns
// towards y. Any other axis gives the all-zero matrix.
void Basic_fnAxisRotation(Basic_CMatrix* _poOut, int _iAxis, float _fAngle);
// The identity with the translation row (x, y, z).
void Basic_fnTranslation(Basic_CMatrix* _poOut, float _fX, float _fY, float _fZ);
// The product of two affine matrices in application order: out transforms by _poFirst, then
// by _poSecond. _poOut may be either of them.
void Basic_fnThen(Basic_CMatrix* _poOut, const Basic_CMatrix& _roFirst, const Basic_CMatrix& _roSecond);

// The rotation of a menu sprite from angles (radians) about x, y and z: a point is turned
// about z, then y, then x. The untransformed 2D sprites turn the other way about x and z.
void Basic_fnSpriteRotation3D(Basic_CMatrix* _poOut, float _fAngleX, float _fAngleY, float _fAngleZ);
void Basic_fnSpriteRotation2DUT(Basic_CMatrix* _poOut, float _fAngleX, float _fAngleY, float _fAngleZ);
