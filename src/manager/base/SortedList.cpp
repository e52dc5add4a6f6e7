// The bounded sorted list: insertion at the value's place, the tail dropped past the capacity.
#include "manager/base/SortedList.h"

#include <algorithm>

GM2_CSortedList::GM2_CSortedList(int _iMax, int _bAscending)
    : m_iMax(std::max(_iMax, 0)), m_bAscending(_bAscending)
{
    m_piID = std::make_unique<int[]>(m_iMax);
    m_pfValue = std::make_unique<float[]>(m_iMax);
}

GM2_CSortedList::GM2_CSortedList(const GM2_CSortedList& _roOther)
    : GM2_CSortedList(_roOther.m_iMax, _roOther.m_bAscending)
{
    m_iNum = _roOther.m_iNum;
    std::copy_n(_roOther.m_piID.get(), m_iNum, m_piID.get());
    std::copy_n(_roOther.m_pfValue.get(), m_iNum, m_pfValue.get());
}

void GM2_CSortedList::m_fn_vInsert(int _iID, float _fValue)
{
    int iPos = 0;
    while (iPos < m_iNum &&
           (m_bAscending != 0 ? m_pfValue[iPos] < _fValue : m_pfValue[iPos] > _fValue))
        ++iPos;
    if (iPos >= m_iMax)
        return;
    // Full: the last entry falls off; otherwise the list grows by one.
    const int iLast = m_iNum < m_iMax ? m_iNum : m_iMax - 1;
    for (int i = iLast; i > iPos; --i)
    {
        m_piID[i] = m_piID[i - 1];
        m_pfValue[i] = m_pfValue[i - 1];
    }
    m_piID[iPos] = _iID;
    m_pfValue[iPos] = _fValue;
    if (m_iNum < m_iMax)
        ++m_iNum;
}
