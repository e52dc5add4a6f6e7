// A race rider's classifications.
#include "race/server/ClassificationData.h"

unsigned fn_uClassificationKindIndex(int _iKind)
{
    switch (_iKind)
    {
    case IRS2_eClassificationKind_Time:
        return 0u;
    case IRS2_eClassificationKind_Mountain:
        return 1u;
    case IRS2_eClassificationKind_Points:
        return 2u;
    case IRS2_eClassificationKind_Team:
        return 3u;
    default:
        return static_cast<unsigned>(-1);
    }
}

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
