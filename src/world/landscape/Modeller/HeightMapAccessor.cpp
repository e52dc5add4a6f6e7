/*
 * Reads and writes single vertices of the terrain grid, in two parallel arrays that hold a height
 * and a compute state for each vertex. Callers give coordinates relative to a rectangle chosen
 * with SetDomain, and m_fn_lIndex turns them into one element number used for both arrays. The
 * arrays belong to the caller and must outlive the accessor.
 */
#include "world/landscape/Modeller/HeightMapAccessor.h"

#include "core/basic/Assert.h"

DataAccessor::DataAccessor(float* _pfHeights, int* _piStates, int _iNumVertX, int _iNumVertY)
    : m_pfHeights(_pfHeights),
      m_piStates(_piStates),
      m_iNumVertX(_iNumVertX),
      m_iNumVertY(_iNumVertY),
      m_iSizeX(_iNumVertX),
      m_iSizeY(_iNumVertY)
{
}

bool DataAccessor::SetDomain(int _iOffSetX, int _iOffSetY, int _iSizeX, int _iSizeY)
{
    // Negative offsets or sizes would reach outside the grid as surely as too large ones.
    const bool bInside = _iOffSetX >= 0 && _iOffSetY >= 0 && _iSizeX >= 0 && _iSizeY >= 0 &&
                         _iOffSetX + _iSizeX <= m_iNumVertX && _iOffSetY + _iSizeY <= m_iNumVertY;
    if (!VZ_CHECK(bInside, "Mauvais domaine d'acc\xe8s dans le data accessor"))
        return false;
    m_iOffsetX = _iOffSetX;
    m_iOffsetY = _iOffSetY;
    m_iSizeX = _iSizeX;
    m_iSizeY = _iSizeY;
    return true;
}

long DataAccessor::m_fn_lIndex(int _iX, int _iY) const
{
    if (!VZ_CHECK(_iX >= 0 && _iX < m_iSizeX && _iY >= 0 && _iY < m_iSizeY, "Mauvaises coordonn\xe9" "es de heightmap"))
        return -1;
    // A step in x skips a whole column of m_iNumVertY elements: with 5 vertices in y and offsets
    // (1, 2), the point (2, 1) gives (2 + 1) * 5 + 2 + 1 = 18.
    return static_cast<long>(_iX + m_iOffsetX) * m_iNumVertY + m_iOffsetY + _iY;
}

void DataAccessor::SetHeight(int _iX, int _iY, float _fHeight)
{
    if (const long lIndex = m_fn_lIndex(_iX, _iY); lIndex >= 0)
        m_pfHeights[lIndex] = _fHeight;
}

void DataAccessor::AddHeight(int _iX, int _iY, float _fDelta)
{
    if (const long lIndex = m_fn_lIndex(_iX, _iY); lIndex >= 0)
        m_pfHeights[lIndex] += _fDelta;
}

float DataAccessor::GetHeight(int _iX, int _iY) const
{
    const long lIndex = m_fn_lIndex(_iX, _iY);
    return lIndex >= 0 ? m_pfHeights[lIndex] : 0.0f;
}

void DataAccessor::SetComputeState(int _iX, int _iY, int _iState)
{
    if (const long lIndex = m_fn_lIndex(_iX, _iY); lIndex >= 0)
        m_piStates[lIndex] = _iState;
}

int DataAccessor::GetComputeState(int _iX, int _iY) const
{
    const long lIndex = m_fn_lIndex(_iX, _iY);
    return lIndex >= 0 ? m_piStates[lIndex] : LCS_NONE;
}

void DataAccessor::SetHeightIfNotComputed(int _iX, int _iY, float _fHeight)
{
    const long lIndex = m_fn_lIndex(_iX, _iY);
    // A pending vertex is left alone as well, since only LCS_NONE lets the write through.
    if (lIndex >= 0 && m_piStates[lIndex] == LCS_NONE)
        m_pfHeights[lIndex] = _fHeight;
}
