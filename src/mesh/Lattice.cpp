// Lattices: their points and axes, the trilinear deformation and its application to levels of
// detail and animations.
#include "mesh/Lattice.h"

#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Module.h"
#include "mesh/WedgeFormat.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The cell of a coordinate in grid units on an axis of _iNumPoints points: its integer part,
// kept to the cells there are (0 below 1 or when there is one cell).
int fnCell(float _fValue, int _iNumPoints)
{
    // Truncation and flooring differ only below zero, and those coordinates end in cell 0 either
    // way.
    const float fWhole = std::trunc(_fValue);
    const int iLast = _iNumPoints - 2;
    // The negated comparison also catches NaN, which compares false with everything and so gets
    // cell 0 instead of reaching the cast to int below.
    if (!(fWhole >= 1.0f) || iLast < 1)
        return 0;
    // The limit is tested in float before the cast, so a huge coordinate never has to fit an int.
    // On 4 points iLast is 2: 1.7 gives cell 1, while 3.0, the last point itself, gives cell 2 and
    // is reached as that cell's far corner.
    return fWhole >= static_cast<float>(iLast) ? iLast : static_cast<int>(fWhole);
}

Basic_CMatrix fnMatrixOf(const float* _afMatrix)
{
    // The copy takes the full size of the matrix member, so the caller's array must hold at least
    // that many floats.
    Basic_CMatrix oMatrix;
    std::memcpy(oMatrix.m, _afMatrix, sizeof(oMatrix.m));
    return oMatrix;
}

} // namespace

void Msh_CLattice::Init(int _iNumDivisionX, int _iNumDivisionY, int _iNumDivisionZ)
{
    // The old points go before the new divisions are stored. The bounding box is not touched here
    // or in Release, so a box set before Init stays valid for the new grid.
    if (!m_vecPoints.empty())
    {
        VZ_REPORT("m_doPoints==NULL", "lattice not null");
        Release();
    }
    if (_iNumDivisionX < 0 || _iNumDivisionY < 0 || _iNumDivisionZ < 0)
    {
        VZ_REPORT("_iNumDivisionX>=0 && _iNumDivisionY>=0 && _iNumDivisionZ>=0", "incorrect division");
        return;
    }
    m_iNumDivisionX = _iNumDivisionX;
    m_iNumDivisionY = _iNumDivisionY;
    m_iNumDivisionZ = _iNumDivisionZ;
    // The factors are widened before they are multiplied, so the product is not formed in int; the
    // negative divisions refused above would turn into huge counts here. One division of 0 makes
    // the product 0, and the lattice then counts as having no points.
    const std::size_t uiNumPoints =
        static_cast<std::size_t>(_iNumDivisionX) * static_cast<std::size_t>(_iNumDivisionY) * _iNumDivisionZ;
    // The points and the three axis arrays share one size and one index formula, so an index that
    // fits one fits all four. The axes hold no directions until ComputeAxes runs.
    m_vecPoints.assign(uiNumPoints, Basic_CVector());
    m_vecAxisX.assign(uiNumPoints, Basic_CVector());
    m_vecAxisY.assign(uiNumPoints, Basic_CVector());
    m_vecAxisZ.assign(uiNumPoints, Basic_CVector());
}

void Msh_CLattice::GetDivisions(int* _piX, int* _piY, int* _piZ) const
{
    *_piX = m_iNumDivisionX;
    *_piY = m_iNumDivisionY;
    *_piZ = m_iNumDivisionZ;
}

const Basic_CVector* Msh_CLattice::GetPoints() const
{
    if (!VZ_CHECK(!m_vecPoints.empty(), "lattice null"))
        return nullptr;
    return m_vecPoints.data();
}

Basic_CVector Msh_CLattice::GetPoint(int _iX, int _iY, int _iZ) const
{
    if (!VZ_CHECK(!m_vecPoints.empty(), "lattice null"))
        return Basic_CVector();
    // Each coordinate is tested by itself because a bad one can still give an index inside the
    // array: on a 3 x 3 x 3 lattice (3, 0, 0) would give index 3, which is the point (0, 1, 0).
    if (!(_iX >= 0 && _iX < m_iNumDivisionX && _iY >= 0 && _iY < m_iNumDivisionY && _iZ >= 0 && _iZ < m_iNumDivisionZ))
    {
        VZ_REPORT("(x>=0)&&(x<m_iNumDivisionX)&&(y>=0)&&(y<m_iNumDivisionY)&&(z>=0)&&(z<m_iNumDivisionZ)",
                  "internal lattice error");
        return Basic_CVector();
    }
    return m_vecPoints[m_fn_iIndex(_iX, _iY, _iZ)];
}

void Msh_CLattice::SetPoint(int _iX, int _iY, int _iZ, const Basic_CVector* _poPoint)
{
    if (!VZ_CHECK(!m_vecPoints.empty(), "lattice null") || !VZ_CHECK(_poPoint != nullptr, "point null"))
        return;
    if (!(_iX >= 0 && _iX < m_iNumDivisionX && _iY >= 0 && _iY < m_iNumDivisionY && _iZ >= 0 && _iZ < m_iNumDivisionZ))
    {
        VZ_REPORT("x<m_iNumDivisionX && y<m_iNumDivisionY && z<m_iNumDivisionZ", "incorrect division");
        return;
    }
    // Only the point changes. The stored axes still describe the old shape until ComputeAxes is
    // called again, so call it after the last SetPoint and before normals are deformed.
    m_vecPoints[m_fn_iIndex(_iX, _iY, _iZ)] = *_poPoint;
}

void Msh_CLattice::SetBoundingBox(const float* _afMin, const float* _afMax)
{
    // The six floats are laid out as minimum x, y, z and then maximum x, y, z; DeformLod relies on
    // this when it subtracts element a from element 3 + a.
    std::copy_n(_afMin, 3, m_afBox);
    std::copy_n(_afMax, 3, m_afBox + 3);
}

bool Msh_CLattice::HasCells() const
{
    return m_iNumDivisionX >= 2 && m_iNumDivisionY >= 2 && m_iNumDivisionZ >= 2 && !m_vecPoints.empty();
}

// Must run after the points are final and before Evaluate is given a normal, since Evaluate blends
// these stored axes and does not derive them itself. It reads the points only, so running it again
// is harmless.
void Msh_CLattice::ComputeAxes()
{
    // An axis of one point has no neighbour to point at: its axes stay zero.
    const auto fnAxis = [this](int _iX, int _iY, int _iZ, int _iDX, int _iDY, int _iDZ, int _iAt, int _iNum) {
        if (_iNum < 2)
            return Basic_CVector();
        // Every point but the last looks forward to its neighbour; the last looks back but
        // subtracts in the same order, so its axis still points towards rising indices. With 3
        // points along x, point 0 uses P1 - P0, while points 1 and 2 both use P2 - P1.
        Basic_CVector oAxis = _iAt + 1 < _iNum
                                  ? m_vecPoints[m_fn_iIndex(_iX + _iDX, _iY + _iDY, _iZ + _iDZ)] -
                                        m_vecPoints[m_fn_iIndex(_iX, _iY, _iZ)]
                                  : m_vecPoints[m_fn_iIndex(_iX, _iY, _iZ)] -
                                        m_vecPoints[m_fn_iIndex(_iX - _iDX, _iY - _iDY, _iZ - _iDZ)];
        // Only the direction is kept: the spacing of the points must not weight one axis against
        // another when a normal is rebuilt from the three.
        oAxis.m_fn_vNormalize();
        return oAxis;
    };
    for (int k = 0; k < m_iNumDivisionZ; ++k)
        for (int j = 0; j < m_iNumDivisionY; ++j)
            for (int i = 0; i < m_iNumDivisionX; ++i)
            {
                const int iIndex = m_fn_iIndex(i, j, k);
                // The three numbers after the indices are the step to the neighbour along one grid
                // direction; the last two arguments are the position and the point count on that
                // same direction and must match it.
                m_vecAxisX[iIndex] = fnAxis(i, j, k, 1, 0, 0, i, m_iNumDivisionX);
                m_vecAxisY[iIndex] = fnAxis(i, j, k, 0, 1, 0, j, m_iNumDivisionY);
                m_vecAxisZ[iIndex] = fnAxis(i, j, k, 0, 0, 1, k, m_iNumDivisionZ);
            }
}

void Msh_CLattice::Evaluate(Basic_CVector* _poPoint, Basic_CVector* _poNormal) const
{
    // The interpolation reads the point one step further on every axis, so each axis needs two
    // points. Without cells the point and the normal are returned unchanged.
    if (!HasCells())
        return;
    // Box units become grid units: N points span N - 1 cells. With 4 points, x = 0.5 becomes 1.5,
    // which is cell 1 with weights 0.5 and 0.5; x = 1 becomes 3, which is cell 2 with weights 0
    // and 1, exactly the last point.
    const float fA = static_cast<float>(m_iNumDivisionX - 1) * _poPoint->x;
    const float fB = static_cast<float>(m_iNumDivisionY - 1) * _poPoint->y;
    const float fC = static_cast<float>(m_iNumDivisionZ - 1) * _poPoint->z;
    const int i = fnCell(fA, m_iNumDivisionX);
    const int j = fnCell(fB, m_iNumDivisionY);
    const int k = fnCell(fC, m_iNumDivisionZ);
    // Not clamped: beyond the box the border cell goes on linearly.
    const float afWeight[3][2] = {{1.0f - (fA - static_cast<float>(i)), fA - static_cast<float>(i)},
                                  {1.0f - (fB - static_cast<float>(j)), fB - static_cast<float>(j)},
                                  {1.0f - (fC - static_cast<float>(k)), fC - static_cast<float>(k)}};
    // Shared by the points and the three axis fields, so a position and its normal are always
    // blended from the same cell with the same weights. The weights are fixed before the point is
    // overwritten, which lets the normal be computed after it.
    const auto fnInterpolate = [&](const std::vector<Basic_CVector>& _vecField) {
        Basic_CVector oSum;
        for (int c = 0; c < 8; ++c)
        {
            // The low three bits of c choose the near or far corner on x, y and z: c = 5 is binary
            // 101, the corner (i + 1, j, k + 1). Each pair of weights sums to 1, and so do the
            // eight products.
            const int iDX = c & 1;
            const int iDY = (c >> 1) & 1;
            const int iDZ = (c >> 2) & 1;
            oSum += _vecField[m_fn_iIndex(i + iDX, j + iDY, k + iDZ)] *
                    (afWeight[0][iDX] * afWeight[1][iDY] * afWeight[2][iDZ]);
        }
        return oSum;
    };
    *_poPoint = fnInterpolate(m_vecPoints);
    if (_poNormal != nullptr)
    {
        const Basic_CVector oAxisX = fnInterpolate(m_vecAxisX);
        const Basic_CVector oAxisY = fnInterpolate(m_vecAxisY);
        const Basic_CVector oAxisZ = fnInterpolate(m_vecAxisZ);
        // The normal's components are reused as amounts along the bent grid directions. Where the
        // blended axes are still the plain x, y and z directions, the normal keeps its direction.
        Basic_CVector oNormal = oAxisX * _poNormal->x + oAxisY * _poNormal->y + oAxisZ * _poNormal->z;
        // A blend of unit axes that point different ways is shorter than 1, so the length has to
        // be restored.
        oNormal.m_fn_vNormalize();
        *_poNormal = oNormal;
    }
}

void Msh_CLattice::DeformLod(Msh_CAnimationLod* _poLod, const float* _afMatrix) const
{
    if (_poLod == nullptr || _afMatrix == nullptr)
        return;
    if (!VZ_CHECK(_poLod->GetNumFrames() == 1, "not a rigid body"))
        return;
    // Checked here although Evaluate checks it too: Evaluate would leave the point in box units,
    // and the loop below would then write those units into the wedges as positions.
    if (!HasCells())
    {
        VZ_REPORT("m_iNumDivisionX>=2 && m_iNumDivisionY>=2 && m_iNumDivisionZ>=2",
                  Basic_fnFormat("a lattice of %d x %d x %d points has no cell to deform with", m_iNumDivisionX,
                                 m_iNumDivisionY, m_iNumDivisionZ));
        return;
    }
    const Basic_CMatrix oMatrix = fnMatrixOf(_afMatrix);
    float afExtent[3];
    for (int a = 0; a < 3; ++a)
        afExtent[a] = m_afBox[3 + a] - m_afBox[a];
    for (int iModule = 0; iModule < _poLod->GetNumModules(); ++iModule)
    {
        Msh_CModule* poModule = _poLod->GetModule(iModule);
        if (poModule->IsCompressed())
        {
            // The name may be null, and a null must not reach the %s of the format.
            VZ_REPORT("!m_bCompression", Basic_fnFormat("module %s: packed wedges cannot be bent by a lattice",
                                                        poModule->GetName() != nullptr ? poModule->GetName() : ""));
            continue;
        }
        for (int s = 0; s < poModule->GetNumMesh(); ++s)
            for (int e = 0; e < poModule->GetNumElements(); ++e)
            {
                // Format, wedge size and the presence of a normal are taken per element, as
                // elements of one module may differ in them.
                const int iFormat = poModule->GetWedgeFormat(e);
                const int iSize = Msh_fnGetWedgeSize(iFormat);
                const bool bNormal = Msh_fnHasWedgeFlag(iFormat, MSH_WEDGE_NORMAL) != 0;
                std::uint8_t* pWedges = poModule->GetElementWedges(s, e);
                // An element without wedge data gets a count of 0, so the loop below is skipped.
                const int iNumWedges = pWedges != nullptr ? poModule->GetElementNumWedges(s, e) : 0;
                for (int w = 0; w < iNumWedges; ++w)
                {
                    std::uint8_t* pWedge = pWedges + static_cast<std::size_t>(w) * iSize;
                    // Fetched for every format but used only when the format has the normal flag.
                    std::uint8_t* pNormal = Msh_fnGetWedgeComponent(pWedge, iFormat, MSH_WEDGE_COMPONENT_NORMAL);
                    float afValues[3];
                    Basic_CVector oNormal;
                    if (bNormal)
                    {
                        // Normal and position are both read before either is written back, so the
                        // in-place update never reads a value it has already bent.
                        Msh_fnGetWedgeFloats(pNormal, afValues, 3);
                        const Basic_CVector oSource(afValues[0], afValues[1], afValues[2]);
                        oNormal.m_fn_vMultiplyVector(&oMatrix, &oSource);
                    }
                    Msh_fnGetWedgeFloats(pWedge, afValues, 3);
                    const Basic_CVector oSource(afValues[0], afValues[1], afValues[2]);
                    Basic_CVector oPlaced;
                    oPlaced.m_fn_vMultiplyVertex(&oMatrix, &oSource);
                    // In box units; a flat box maps its one value to 0.
                    const float afPlaced[3] = {oPlaced.x, oPlaced.y, oPlaced.z};
                    // A box from 10 to 30 turns a placed 15 into (15 - 10) / 20 = 0.25. The test
                    // on the extent keeps a flat axis from dividing by zero.
                    float afUnits[3];
                    for (int a = 0; a < 3; ++a)
                        afUnits[a] = afExtent[a] != 0.0f ? (afPlaced[a] - m_afBox[a]) / afExtent[a] : 0.0f;
                    Basic_CVector oPoint(afUnits[0], afUnits[1], afUnits[2]);
                    Evaluate(&oPoint, bNormal ? &oNormal : nullptr);
                    const float afPosition[3] = {oPoint.x, oPoint.y, oPoint.z};
                    // The result replaces the source position and already includes the matrix, so
                    // a second call would place and bend the bent wedges again. Deform a copy when
                    // the original is still needed.
                    Msh_fnSetWedgeFloats(pWedge, afPosition, 3);
                    if (bNormal)
                    {
                        const float afNormal[3] = {oNormal.x, oNormal.y, oNormal.z};
                        Msh_fnSetWedgeFloats(pNormal, afNormal, 3);
                    }
                }
            }
    }
}

void Msh_CLattice::DeformAnimation(Msh_CAnimation* _poAnimation) const
{
    if (_poAnimation == nullptr)
        return;
    // A null level or a null matrix is passed on as it is, because DeformLod returns on either
    // without a report.
    for (int i = 0; i < _poAnimation->GetNumLods(); ++i)
        DeformLod(_poAnimation->GetLod(i), _poAnimation->GetMatrix());
}

void Msh_CLattice::Copy(const Msh_CLattice& _roOther)
{
    // Tested before Init, so an empty source leaves this lattice with its own points.
    if (!VZ_CHECK(!_roOther.m_vecPoints.empty(), "lattice null"))
        return;
    // Init also sizes the axis arrays to the new grid; call ComputeAxes after the copy before
    // bending normals. A lattice that already has points is reported by Init, so release it first
    // to avoid that.
    Init(_roOther.m_iNumDivisionX, _roOther.m_iNumDivisionY, _roOther.m_iNumDivisionZ);
    m_vecPoints = _roOther.m_vecPoints;
    std::copy_n(_roOther.m_afBox, 6, m_afBox);
}

void Msh_CLattice::Print() const
{
    // A plane has a fixed x, a row a fixed y, and z runs along the row: 2 x 3 x 4 points print as
    // two planes of three rows with four points each. After Release the divisions are 0 and
    // nothing is printed.
    for (int i = 0; i < m_iNumDivisionX; ++i)
    {
        std::string strPlane;
        for (int j = 0; j < m_iNumDivisionY; ++j)
        {
            for (int k = 0; k < m_iNumDivisionZ; ++k)
            {
                const Basic_CVector& roPoint = m_vecPoints[m_fn_iIndex(i, j, k)];
                strPlane += Basic_fnFormat("(%.3g,%.3g,%.3g):", static_cast<double>(roPoint.x),
                                           static_cast<double>(roPoint.y), static_cast<double>(roPoint.z));
            }
            strPlane += "\n";
        }
        strPlane += "-- \n";
        Log_fnRaw(strPlane);
    }
}

void Msh_CLattice::Release()
{
    m_vecPoints.clear();
    m_vecAxisX.clear();
    m_vecAxisY.clear();
    m_vecAxisZ.clear();
    // The divisions are reset together with the arrays, since the range checks and the index
    // formula depend on them. The box and the scene pointer stay.
    m_iNumDivisionX = 0;
    m_iNumDivisionY = 0;
    m_iNumDivisionZ = 0;
}
