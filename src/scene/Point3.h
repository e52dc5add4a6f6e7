// Points and rotations of the scene graph: a 3-float point (also used as a direction) and a
// 3x3 rotation matrix that turns column vectors. Everything is single precision, as the stage
// builders and the race compute it.
#pragma once

class Scene_CPoint3
{
public:
    constexpr Scene_CPoint3() = default;
    constexpr Scene_CPoint3(float _fX, float _fY, float _fZ) : x(_fX), y(_fY), z(_fZ) {}

    Scene_CPoint3 operator+(const Scene_CPoint3& _roOther) const { return {x + _roOther.x, y + _roOther.y, z + _roOther.z}; }
    Scene_CPoint3 operator-(const Scene_CPoint3& _roOther) const { return {x - _roOther.x, y - _roOther.y, z - _roOther.z}; }
    Scene_CPoint3 operator-() const { return {-x, -y, -z}; }
    Scene_CPoint3 operator*(float _fScale) const { return {x * _fScale, y * _fScale, z * _fScale}; }
    Scene_CPoint3 operator/(float _fScale) const { return {x / _fScale, y / _fScale, z / _fScale}; }
    Scene_CPoint3& operator+=(const Scene_CPoint3& _roOther) { return *this = *this + _roOther; }
    Scene_CPoint3& operator-=(const Scene_CPoint3& _roOther) { return *this = *this - _roOther; }
    Scene_CPoint3& operator*=(float _fScale) { return *this = *this * _fScale; }
    // Exact comparison: the stage links items that lie at exactly one place.
    bool operator==(const Scene_CPoint3&) const = default;

    float Dot(const Scene_CPoint3& _roOther) const { return x * _roOther.x + y * _roOther.y + z * _roOther.z; }
    Scene_CPoint3 Cross(const Scene_CPoint3& _roOther) const
    {
        return {y * _roOther.z - z * _roOther.y, z * _roOther.x - x * _roOther.z, x * _roOther.y - y * _roOther.x};
    }
    float SqrLength() const { return Dot(*this); }
    float Length() const;
    // Makes the vector unit length and returns its former length; a zero vector stays zero
    // (never a division by zero).
    float Unitize();
    // A unit copy; the zero vector for the zero vector.
    Scene_CPoint3 UnitVector() const;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline Scene_CPoint3 operator*(float _fScale, const Scene_CPoint3& _roPoint) { return _roPoint * _fScale; }

// A rotation (or any linear map) of column vectors: v' = M v.
class Scene_CMatrix3
{
public:
    // The identity.
    Scene_CMatrix3();
    Scene_CMatrix3(const Scene_CPoint3& _roRow0, const Scene_CPoint3& _roRow1, const Scene_CPoint3& _roRow2);

    // The counter-clockwise rotation by _fAngle radians about the vertical (z) axis.
    static Scene_CMatrix3 s_fn_oRotationZ(float _fAngle);
    // The rotation by _fAngle radians about a unit axis (right-hand rule).
    static Scene_CMatrix3 s_fn_oRotation(float _fAngle, const Scene_CPoint3& _roAxis);

    Scene_CPoint3 GetRow(int _iRow) const { return {m[_iRow][0], m[_iRow][1], m[_iRow][2]}; }
    Scene_CPoint3 GetColumn(int _iColumn) const { return {m[0][_iColumn], m[1][_iColumn], m[2][_iColumn]}; }

    // The matrix whose columns are the three points.
    static Scene_CMatrix3 s_fn_oFromColumns(const Scene_CPoint3& _roColumn0, const Scene_CPoint3& _roColumn1,
                                            const Scene_CPoint3& _roColumn2);
    // The transpose: the inverse of a pure rotation.
    Scene_CMatrix3 Transpose() const;
    // The inverse; the identity for a singular matrix.
    Scene_CMatrix3 Inverse() const;

    Scene_CMatrix3 operator*(const Scene_CMatrix3& _roOther) const;
    Scene_CPoint3 operator*(const Scene_CPoint3& _roPoint) const;
    bool operator==(const Scene_CMatrix3&) const = default;

    float m[3][3];
};
