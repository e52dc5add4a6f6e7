// Msh_CLattice: a free-form deformation grid of X × Y × Z control points standing for the
// corners of a box. A lattice instance of an instance group bends a copy of a rigid animation
// (one frame per level of detail) through its lattice: positions are mapped into the box's
// units (0 to 1 from its minimum to its maximum on each axis) and moved by trilinear
// interpolation of the points of their cell, normals turned by the same interpolation of the
// axes along the grid.
#pragma once

#include "core/tools/Basic3D.h"

#include <vector>

class Msh_CAnimation;
class Msh_CAnimationLod;
class Msh_Scene;

class Msh_CLattice
{
public:
    explicit Msh_CLattice(Msh_Scene* _poScene) : m_poScene(_poScene) {}

    // Sizes the lattice: X·Y·Z points at the origin. A lattice that has points is reported and
    // sized again; a negative division is reported and changes nothing.
    void Init(int _iNumDivisionX, int _iNumDivisionY, int _iNumDivisionZ);
    void GetDivisions(int* _piX, int* _piY, int* _piZ) const;
    int GetNumPoints() const { return static_cast<int>(m_vecPoints.size()); }
    // Point (x, y, z) at index x + (y + z·Y)·X; null after the report of a lattice without points.
    const Basic_CVector* GetPoints() const;
    // A copy of a point; the origin after the report of a point outside the lattice.
    Basic_CVector GetPoint(int _iX, int _iY, int _iZ) const;
    void SetPoint(int _iX, int _iY, int _iZ, const Basic_CVector* _poPoint);
    // The unit vectors towards the neighbouring point along x, y and z (ComputeAxes); unchecked.
    const Basic_CVector& GetAxisX(int _iX, int _iY, int _iZ) const { return m_vecAxisX[m_fn_iIndex(_iX, _iY, _iZ)]; }
    const Basic_CVector& GetAxisY(int _iX, int _iY, int _iZ) const { return m_vecAxisY[m_fn_iIndex(_iX, _iY, _iZ)]; }
    const Basic_CVector& GetAxisZ(int _iX, int _iY, int _iZ) const { return m_vecAxisZ[m_fn_iIndex(_iX, _iY, _iZ)]; }
    // The box mapped onto the lattice: minimum then maximum.
    const float* GetBoundingBox() const { return m_afBox; }
    float* GetBoundingBox() { return m_afBox; }
    void SetBoundingBox(const float* _afMin, const float* _afMax);

    // True when every axis has the 2 points a cell needs.
    bool HasCells() const;
    // Fills the axes from the points (the last point of an axis takes its predecessor's).
    void ComputeAxes();
    // Deforms a point given in box units, and the normal when one is given (made unit length).
    // Points outside the box are extrapolated from the border cell.
    void Evaluate(Basic_CVector* _poPoint, Basic_CVector* _poNormal) const;
    // Deforms the plain wedges of a one-frame level: positions placed by the matrix, then bent
    // through the lattice; normals turned by the matrix, then by the lattice. A level of several
    // frames, a lattice without cells and a compressed module are reported and left as they are.
    void DeformLod(Msh_CAnimationLod* _poLod, const float* _afMatrix) const;
    // DeformLod on every level with the animation's placement matrix.
    void DeformAnimation(Msh_CAnimation* _poAnimation) const;
    // The other's divisions, points and box (the axes are not computed).
    void Copy(const Msh_CLattice& _roOther);
    // Writes the points to the run log, row by row and plane by plane.
    void Print() const;
    // Frees the points and the axes.
    void Release();

    Msh_Scene* GetScene() const { return m_poScene; }

private:
    int m_fn_iIndex(int _iX, int _iY, int _iZ) const { return _iX + (_iY + _iZ * m_iNumDivisionY) * m_iNumDivisionX; }

    int m_iNumDivisionX = 0;
    int m_iNumDivisionY = 0;
    int m_iNumDivisionZ = 0;
    std::vector<Basic_CVector> m_vecPoints;
    std::vector<Basic_CVector> m_vecAxisX;
    std::vector<Basic_CVector> m_vecAxisY;
    std::vector<Basic_CVector> m_vecAxisZ;
    float m_afBox[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    Msh_Scene* m_poScene;
};
