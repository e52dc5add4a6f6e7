// A race rider's classifications.
#include "race/server/ClassificationData.h"

// Maps a classification kind to its entry of values, or to null when the index is out of range;
// the reset puts each entry back to zeros, rank 0 included.
IRS2_SClassificationValues* IRS2_CClassificationData::m_fn_pfGet(int _iKind)
{
    const unsigned uIndex = fn_uClassificationKindIndex(_iKind);
    return uIndex < static_cast<unsigned>(s_iNumKinds) ? &m_aoKinds[uIndex] : nullptr;
}

const IRS2_SClassificationValues* IRS2_CClassificationData::m_fn_pfGet(int _iKind) const
{
    return const_cast<IRS2_CClassificationData*>(this)->m_fn_pfGet(_iKind);
}

void IRS2_CClassificationData::m_fn_vReset()
{
    for (IRS2_SClassificationValues& roKind : m_aoKinds)
        roKind = IRS2_SClassificationValues{};
}
