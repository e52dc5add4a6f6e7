// The tick every race kind's field shares: each rider's role, forces, body and motion, with
// the charge multipliers of his body (the road race adds the final sprint and the sprint trains
// through its hooks).
#include "race/server/field/AbstractCyclistManager.h"

#include "core/basic/Assert.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/Team.h"

#include <algorithm>
#include <cmath>

namespace {

// Supporters within this squared distance shelter a rider.
constexpr float SUPPORT_SQUARED_DISTANCE = 100.0f;
// Helpers past the fourth add nothing, since the count is cut to this before it enters the shelter
// curves.
constexpr int MAX_SUPPORTERS = 4;

// Relative squared distance between two riders.
float fnSquaredDistance(IRS2_CAbstractCyclist* _poFrom, IRS2_CAbstractCyclist* _poTo)
{
    float fLong = 0.0f;
    float fLat = 0.0f;
    _poFrom->m_fn_vGetRelativePosition(_poTo, &fLong, &fLat);
    return fLong * fLong + fLat * fLat;
}

} // namespace

// Starts from neutral values (effort, charge and recovery 1, sprint 0), adjusts them in steps and
// writes all four outputs at the end whatever branch was taken. The pointers are written without a
// null check, so pass four valid ones.
void IRS2_CAbstractCyclistManager::m_fn_vGetPhysioModifiers(IRS2_CAbstractCyclist* _poCyclist, float* _pfEffort,
                                                          float* _pfSprint, float* _pfCharge, float* _pfRecovery) const
{
    float r = 1.0f;
    float e = 1.0f;
    float s = 0.0f;
    float c = 1.0f;
    IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (_poCyclist->m_fn_bIsSprinting())
    {
        s = 1.0f;
        if (poGroup)
        {
            const float fFactor = poGroup->m_fn_fGetSprintEffortFactor(_poCyclist);
            VZ_ASSERT(fFactor >= 0.0f && fFactor <= 1.0f, "sprint effort factor out of 0..1");
            // The result runs from 1 to 10, so a sprinting rider is told apart from the 0 of one
            // who is not, even at factor 0. A factor of 0.5 gives 5.5.
            s = 1.0f + 9.0f * fFactor;
        }
    }
    // This assigns while the steps below multiply, so it has to come first. With the automatic
    // time trial pace on top, c becomes 1.2 * 1.05 = 1.26.
    if (_poCyclist->m_fn_iGetKind() == 2 && _poCyclist->m_fn_eGetAction() == eAI_Action_RelayTake)
        c = 1.2f;
    // The automatic pace of a time trial is dearer.
    if (_poCyclist->m_fn_roGetOrderControllers().m_fn_bIsAutomaticTimeTrial())
        c *= 1.05f;

    if (_poCyclist->m_fn_iGetKind() == 0)
    {
        // Teammates riding for the rider shelter him: they share his effort.
        int h = 0;
        // A computer-controlled leader of a strategic group counts his relayers by role alone,
        // without the distance test that protectors must pass further down.
        const IRS2_CStrategicGroup* poStrategic = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
        if (_poCyclist->m_fn_roGetOrderControllers().m_fn_bIsComputerControlled() && poStrategic &&
            poStrategic->m_fn_poGetLeaderCyclist() == _poCyclist)
            for (int i = 0; i < poStrategic->m_fn_iGetNumTeammates(); ++i)
            {
                const IRS2_SStrategicGroupMember* poMember = poStrategic->m_fn_poGetTeammate(i);
                if (poMember && poMember->m_poCyclist && poMember->m_poCyclist->m_fn_eGetRole() == eAI_Role_RelayRelayer)
                    ++h;
            }
        IRS2_CAbstractCyclist* poTarget = _poCyclist->m_fn_poGetActionTarget();
        // A rider close to the one he protects pays for it: more effort, less recovery (about
        // 0.83) and a dearer charge. He then skips the protector count below, though relayers
        // already in h still help him. If his target is out of range, he can himself count as
        // protected.
        if (_poCyclist->m_fn_eGetAction() == eAI_Action_ProtectCyclist && poTarget &&
            fnSquaredDistance(_poCyclist, poTarget) < SUPPORT_SQUARED_DISTANCE)
        {
            e = 1.2f;
            r = 1.0f / 1.2f;
            c *= 1.04f;
        }
        else if (_poCyclist->m_fn_iGetProtectorCount() > 0)
        {
            IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
            // A rider without a team gets size 0, so the loop does not run and poTeam is not
            // dereferenced.
            const int iTeamSize = poTeam ? poTeam->m_fn_iGetNumCyclists() : 0;
            VZ_WARNING(_poCyclist->m_fn_iGetProtectorCount() < iTeamSize, "too many protectors!");
            // The protector count merely opens this branch. Each mate is tested again for action,
            // target and distance, because one who is protecting from too far away gives no
            // shelter.
            for (int i = 0; i < iTeamSize; ++i)
            {
                IRS2_CAbstractCyclist* poMate = poTeam->m_fn_poGetMember(i);
                if (poMate && poMate != _poCyclist && poMate->m_fn_eGetAction() == eAI_Action_ProtectCyclist &&
                    poMate->m_fn_poGetActionTarget() == _poCyclist &&
                    fnSquaredDistance(_poCyclist, poMate) < SUPPORT_SQUARED_DISTANCE)
                    ++h;
            }
        }
        const int n = std::min(h, MAX_SUPPORTERS);
        // The curve does not pass through 1 at n = 0 (it gives about 0.99), so riders without
        // helpers must skip it to stay neutral.
        if (n > 0)
        {
            const float fN = static_cast<float>(n);
            // A grows with diminishing steps: about 1.10 for one helper, 1.18 for two and 1.25 for
            // four. Recovery is multiplied by it and effort divided by it.
            const float A = 1.126f / (0.366f * std::exp(-0.577f * fN) + 1.0f) + 0.166f;
            r *= A;
            e /= A;
            // The divisor follows the same shape but is weaker: about 1.02 for one helper and 1.05
            // for four.
            c /= 0.27f / (0.295f * std::exp(-0.498f * fN) + 1.0f) + 0.791f;
        }
    }
    *_pfEffort = e;
    *_pfSprint = s;
    *_pfCharge = c;
    *_pfRecovery = r;
}

void IRS2_CAbstractCyclistManager::m_fn_vUpdate(float _fDt)
{
    // Roles are refreshed for the whole field first, because the modifiers of one rider read the
    // roles of others.
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        m_apoSortedCyclists[i]->m_fn_vClearRollCache();
        m_apoSortedCyclists[i]->m_fn_vUpdateRole(_fDt);
    }
    const bool bSimulationOnly = m_poRace && m_poRace->m_fn_iIsSimulationOnly();
    const bool bHideSensation = m_poRace && m_poRace->m_fn_iGetOptionFlag();
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_apoSortedCyclists[i];
        IRS2_CPeloton* poGroup = poCyclist->m_fn_poGetGroup();
        // An empty group is reported and treated as no group, so its head is not asked for.
        // Without a group, the number of riders stands in for the head's place.
        if (poGroup && VZ_CHECK(poGroup->m_fn_iGetNumCyclists() > 0, "no cyclists in group"))
            poCyclist->m_fn_vSetGroup(poGroup, poGroup->m_iPlaceToPeloton, poGroup->m_fn_poGetHead()->m_fn_iGetPlace());
        else
            poCyclist->m_fn_vSetGroup(nullptr, -1, m_iNumCyclists);
        float e = 1.0f;
        float s = 0.0f;
        float c = 1.0f;
        float r = 1.0f;
        m_fn_vGetPhysioModifiers(poCyclist, &e, &s, &c, &r);
        poCyclist->m_fn_vUpdateForces(_fDt);
        // The modifiers were taken before this call, so a sprint started here can reach them on
        // the next tick at the earliest.
        m_fn_bRunFinalSprint(poCyclist, _fDt);
        // The body comes last because its inputs (power, cost factor, action, capacity) are read
        // after the forces and the sprint hook have run. A rider without a body is skipped.
        if (AbstractCyclistPhysio* poPhysio = poCyclist->m_fn_poGetPhysio())
            poPhysio->m_fn_vUpdate(poCyclist->m_fn_fGetCurrentPower() * poCyclist->m_fn_fGetCostFactor(), _fDt,
                                   poCyclist->m_fn_eGetAction(), poCyclist->m_fn_bIsControllable() && !bSimulationOnly,
                                   bHideSensation ? 0 : poCyclist->m_fn_iGetShownSensation(), e, s, c, r,
                                   poCyclist->m_fn_fGetCurrentCapacity());
    }
    // Moving waits for its own pass, so the distances measured above do not depend on which riders
    // have already moved.
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_apoSortedCyclists[i];
        poCyclist->m_fn_vUpdateSensations(_fDt);
        poCyclist->m_fn_vUpdateDayFeelingReveal(_fDt);
        IRS2_CSplineActor::m_fn_vMove(poCyclist, _fDt);
    }
    m_fn_vCheckSprintTrains();
}

void IRS2_CAbstractCyclistManager::m_fn_vFindNeighboursInGroups(IRS2_CSplineActor* _poLeftEdge, IRS2_CSplineActor* _poRightEdge)
{
    IRS2_CSplineActor* apoEdges[2] = {_poLeftEdge, _poRightEdge};
    IRS2_CSplineActor* apoRiders[SPLINEACTOR_MAX_ACTORS];
    for (int g = 0; g < m_fn_iGetNumGroups(); ++g)
    {
        IRS2_CPeloton* poGroup = m_fn_poGetGroup(g);
        // The cap stays two below the array size, matching the two edges passed along. Riders
        // beyond it are left out of the search.
        const int n = std::min(poGroup->m_fn_iGetNumCyclists(), SPLINEACTOR_MAX_ACTORS - 2);
        for (int i = 0; i < n; ++i)
            apoRiders[i] = poGroup->m_fn_poGetCyclist(i);
        // Each group is searched on its own, with the same two edges every time, so this call does
        // not pair riders of different groups.
        IRS2_CSplineActor::s_fn_vFindNeighbours(apoRiders, n, apoEdges, 2);
    }
}
