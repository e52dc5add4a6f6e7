// A road group's riders.
#include "race/server/Peloton.h"

#include "core/basic/Assert.h"

// Riders are stored in call order in a fixed array, index 0 being the head; a full group drops the
// newcomer and a bad index gives null.
void IRS2_CPeloton::m_fn_vAddCyclist(IRS2_CAbstractCyclist* _poCyclist)
{
    if (VZ_CHECK(m_iNumCyclists < s_iMaxCyclists, "a group of more than 200 riders"))
        m_apoCyclists[m_iNumCyclists++] = _poCyclist;
}

IRS2_CAbstractCyclist* IRS2_CPeloton::m_fn_poGetCyclist(int _iIndex) const
{
    return VZ_CHECK(_iIndex >= 0 && _iIndex < m_iNumCyclists, "invalid index") ? m_apoCyclists[_iIndex] : nullptr;
}
