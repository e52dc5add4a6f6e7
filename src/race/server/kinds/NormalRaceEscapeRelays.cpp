// How the riders of a breakaway share its relays: the road race counts, for each small group
// ahead of the main group, the time its riders spend at the front and the time its passengers
// sit on; a rider who sits on too long is a "raton" the others warn about.
#include "race/server/kinds/NormalRace.h"

#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Peloton.h"

#include "core/basic/Assert.h"

namespace {

// Passengers riding these actions are not sitting on: they attack, sprint or ride for a teammate.
bool fnIsWorking(int _eAction)
{
    switch (_eAction)
    {
    case eAI_Action_Pilote:
    case eAI_Action_FollowPilote:
    case eAI_Action_SprintAndFollow:
    case eAI_Action_Attack:
    case eAI_Action_AttackCounter:
    case eAI_Action_Sprint:
        return true;
    default:
        return false;
    }
}

} // namespace

void IRS2_CNormalRace::m_fn_vShareRelays(float _fScaledDt)
{
    for (int g = 0; g < m_oCyclistManager.m_fn_iGetNumGroups(); ++g)
    {
        IRS2_CPeloton* poGroup = m_oCyclistManager.m_fn_poGetGroup(g);
        const int n = poGroup->m_fn_iGetNumCyclists();
        if (poGroup->m_iPlaceToPeloton < 1 || n < 2 || n > IRS2_CPeloton::MAX_RELAYERS_IN_ESCAPE)
            continue;
        VZ_ASSERT(poGroup->m_fn_GetMaxRelayer() <= IRS2_CPeloton::MAX_RELAYERS_IN_ESCAPE, "Bad MaxRelayer for group");
        if (poGroup->m_fn_GetMaxRelayer() < n)
            continue;
        IRS2_CAbstractCyclist* apoPassengers[IRS2_CPeloton::MAX_RELAYERS_IN_ESCAPE];
        int iNumPassengers = 0;
        for (int i = 0; i < n; ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = poGroup->m_fn_poGetCyclist(i);
            if (poCyclist->m_fn_eGetAction() == eAI_Action_RelayTake)
                poCyclist->m_fn_vAddEscapeRelayTime(_fScaledDt);
            if (m_poStrategy && poCyclist->m_fn_eGetAction() != eAI_Action_CantFollow && m_poStrategy->m_fn_bRefusesRelay(*poCyclist))
                apoPassengers[iNumPassengers++] = poCyclist;
        }
        for (int i = 0; i < iNumPassengers; ++i)
            if (!fnIsWorking(apoPassengers[i]->m_fn_eGetAction()))
                apoPassengers[i]->m_fn_vAddEscapeTime(_fScaledDt / static_cast<float>(iNumPassengers));
    }
}
