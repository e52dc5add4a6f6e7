// A race rider's classifications.
#include "race/server/kinds/ClassificationData.h"

#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ClassificationOwnerIndex.h"

// The index is unsigned, so one comparison bounds it on both sides: 0 to 2 pass, anything else
// gives null. The pointer leads into this object and must not outlive it.
IRS2_SClassificationValues* IRS2_CClassificationData::m_fn_pfGet(int _iKind)
{
    const unsigned uIndex = fn_uClassificationKindIndex(_iKind);
    return uIndex < static_cast<unsigned>(s_iNumKinds) ? &m_aoKinds[uIndex] : nullptr;
}

const IRS2_SClassificationValues* IRS2_CClassificationData::m_fn_pfGet(int _iKind) const
{
    // Casting const away is harmless because the other overload only computes an address, and the
    // result is const again on return.
    return const_cast<IRS2_CClassificationData*>(this)->m_fn_pfGet(_iKind);
}

void IRS2_CClassificationData::m_fn_vReset()
{
    for (IRS2_SClassificationValues& roKind : m_aoKinds)
        roKind = IRS2_SClassificationValues{};
}

IRS2_CRaceClassificationRows::IRS2_CRaceClassificationRows(DBS_CDatabaseData& _roDatabase, int _iRaceID)
{
    DBS_CAccessor oRace(&_roDatabase, DYN_classification_race_vab5_fkIDrace);
    DBS_CAccessor oCyclist(&_roDatabase, DYN_classification_race_vab5_fkIDcyclist);
    DBS_CAccessor oKind(&_roDatabase, DYN_classification_race_vab5_fkIDclassification);
    // The race's rows only, in storage order, through the tables' owner index: the season's
    // other races are never read.
    for (int iKey : GM2_CClassificationOwnerIndex::s_fn_raiGetKeys(&_roDatabase, true, _iRaceID))
    {
        // Keys from the owner index are checked against the row itself, so a row that names
        // another race is not counted.
        if (oRace.iGet(EROW_Key, iKey) != _iRaceID)
            continue;
        const unsigned uIndex = fn_uClassificationKindIndex(oKind.iGet(EROW_Key, iKey));
        if (uIndex >= static_cast<unsigned>(IRS2_CClassificationData::s_iNumKinds))
            continue;
        auto [it, bNew] = m_mapRows.try_emplace(oCyclist.iGet(EROW_Key, iKey));
        // A new entry starts as zeros, and 0 is a valid row index: without the fill, a kind the
        // rider has no row for would point at the table's first row.
        if (bNew)
            it->second.fill(-1);
        // The first row met wins: if a rider has two rows of one kind, at indices 4 and then 9, 4
        // is kept. What is stored is the row's index, not its key, so it holds only while the
        // table's rows keep their places.
        if (it->second[uIndex] < 0)
            it->second[uIndex] = oRace.GetRow(iKey, EROW_Key, EROW_Index);
    }
}

IRS2_CRaceClassificationRows::Rows IRS2_CRaceClassificationRows::m_fn_aiGetRows(int _iCyclistID) const
{
    const auto it = m_mapRows.find(_iCyclistID);
    if (it != m_mapRows.end())
        return it->second;
    // A rider without rows gets the same -1 marks as a missing kind, so callers need one test for
    // both.
    Rows aiNone;
    aiNone.fill(-1);
    return aiNone;
}
