// What the race answers about its cyclists.
#include "race/server/AbstractRace.h"

#include "core/basic/Assert.h"
#include "race/server/Cyclist.h"
#include "race/server/CyclistManager.h"

// Answers with kind 0 and the rider's id for a slot; without a manager or a rider the check
// reports it and the id is -1. Either output may be null.
void IRS2_CAbstractRace::m_fn_vGetCyclistIdentity(int _iIndex, int* _piKind, int* _piID)
{
    IRS2_CAbstractCyclist* poCyclist = m_poCyclistManager ? m_poCyclistManager->m_fn_poGetCyclist(_iIndex) : nullptr;
    VZ_CHECK(poCyclist != nullptr, "no cyclist in that slot");
    if (_piKind)
        *_piKind = 0;
    if (_piID)
        *_piID = poCyclist ? poCyclist->m_fn_iGetID() : -1;
}
