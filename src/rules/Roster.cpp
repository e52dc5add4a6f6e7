// The roster's operations: bounded appends, removal that closes the gaps, checked reads.
#include "rules/Roster.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"

int GM2_CRoster::m_fn_iGetCyclist(int _iIndex) const
{
    // A negative index is refused quietly; the reports below are for indexes past the end.
    if (_iIndex < 0)
        return -1;
    if (_iIndex >= m_iNumCyclists)
    {
        VZ_ASSERT(_iIndex < m_iNumCyclists, "index out of bound");
        // Tells an index past the riders from one past the array: with 5 riders, 7 fails only the
        // first assertion, 9 fails both.
        VZ_ASSERT(_iIndex < DEF_ROSTER_MAX_CYCLIST, "index VERY out of bound");
        return -1;
    }
    return m_aiCyclists[_iIndex];
}

bool GM2_CRoster::m_fn_bIsCyclistInRoster(int _iCyclistId) const
{
    for (int i = 0; i < m_iNumCyclists; ++i)
        if (m_aiCyclists[i] == _iCyclistId)
            return true;
    return false;
}

void GM2_CRoster::m_fn_vAddCyclist(int _iCyclistId, const void*)
{
    if (_iCyclistId < 1)
    {
        VZ_REPORT("falsex", "not a valid cyclist");
        return;
    }
    // No duplicate check is made: adding a key twice gives two entries.
    if (m_iNumCyclists >= DEF_ROSTER_MAX_CYCLIST)
    {
        const char* szName = nullptr;
        // The name is looked up for the refusal only; without a database the report shows "?".
        if (DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase())
            szName = DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_shortname).szGet(EROW_Key, _iCyclistId);
        VZ_REPORT("falsex", Basic_fnFormat("Too many cyclists in roster ! Player : %s will NOT be added to roster",
                                           szName != nullptr ? szName : "?"));
        return;
    }
    m_aiCyclists[m_iNumCyclists++] = _iCyclistId;
}

void GM2_CRoster::m_fn_vRemoveCyclist(int _iCyclistId)
{
    if (_iCyclistId < 1)
    {
        VZ_REPORT("falsex", "not a valid cyclist");
        return;
    }
    // Compacts in place: iKept never passes i, so no unread entry is overwritten. Removing 4 from
    // 4, 7, 4, 9 leaves 7, 9 and a count of 2; the old values behind the count stay.
    int iKept = 0;
    for (int i = 0; i < m_iNumCyclists; ++i)
        if (m_aiCyclists[i] != _iCyclistId)
            m_aiCyclists[iKept++] = m_aiCyclists[i];
    m_iNumCyclists = iKept;
    VZ_ASSERT(m_iNumCyclists >= 0 && m_iNumCyclists <= DEF_ROSTER_MAX_CYCLIST, "wrong num cyclists...");
}
