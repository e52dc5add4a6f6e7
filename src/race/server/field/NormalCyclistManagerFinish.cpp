// The final sprint of the road race's riders near the arrival.
#include "race/server/field/NormalCyclistManager.h"

#include "core/basic/Assert.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/cyclist/CyclistNormalPhysio.h"

namespace {

// A pilote closer than this (squared contact distance) shelters the sprinter behind him.
constexpr float FINAL_SPRINT_CONTACT = 5.0f;
constexpr float FINAL_SPRINT_MAX_WIND = 100.0f;

} // namespace

// Returns true once the rider's sprint reserve has been updated for this step. A rider of another
// kind, away from the arrival or without a normal road body gives false before anything is
// changed.
bool IRS2_CNormalCyclistManager::m_fn_bRunFinalSprint(IRS2_CAbstractCyclist* _poCyclist, float _fDt)
{
    if (_poCyclist->m_fn_iGetKind() != 0 || !_poCyclist->m_fn_bIsNextCheckpointArrival() || !_poCyclist->m_fn_bIsNearNextCheckpoint1())
        return false;
    CyclistNormalPhysio* poPhysio = dynamic_cast<CyclistNormalPhysio*>(_poCyclist->m_fn_poGetPhysio());
    if (!poPhysio)
        return false;
    IRS2_CAbstractCyclist* poPilote = _poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    // The limit is on the squared distance, so contact ends at about 2.24, the root of 5. Without
    // a pilote the flag is false and the distance isn't asked.
    const bool bInContact = poPilote && _poCyclist->m_fn_fGetSquaredContactDistance(poPilote) < FINAL_SPRINT_CONTACT;
    const float fWind = _poCyclist->m_fn_fGetWindAction();
    VZ_ASSERT(fWind > -FINAL_SPRINT_MAX_WIND && fWind < FINAL_SPRINT_MAX_WIND, "Bad wind value");
    poPhysio->m_fn_vUpdateSprintReserve(_poCyclist->m_fn_eGetAction(), bInContact ? 1 : 0, fWind, _fDt,
                                        _poCyclist->m_fn_fGetCurrentPower() * _poCyclist->m_fn_fGetCostFactor());
    return true;
}
