// Placement and follow rules of the race vehicles.
#include "race/server/vehicles/VehiculeManager.h"

#include "core/basic/Assert.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Peloton.h"
#include "race/server/kinds/AbstractRace.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// Near the finish (d metres away, below 1000) a wanted distance b eases to 20 m ahead, then
// to 40 m ahead at the line.
float fnNearFinish(float _fWanted, float _fDistance)
{
    // Distances are signed as in m_fn_vFollow: positive behind, negative ahead. The first term
    // slides from the wanted distance at 1000 m to -20 at 800 m, and the second adds nothing until
    // 200 m, then up to -20 more. A wanted 11 gives -4.5 at 900 m, -20 between 800 and 200 m, -30
    // at 100 m and -40 at the line.
    return Math_fnInterpolate(Math_fnGetRatio(_fDistance, 800.0f, 1000.0f), -20.0f, _fWanted) +
           Math_fnInterpolate(Math_fnGetRatio(_fDistance, 0.0f, 200.0f), -20.0f, 0.0f);
}

// Matches the upper end of the first ramp in fnNearFinish, where the wanted distance comes back
// unchanged. A different value here would make the follow distance jump when the rule switches on.
constexpr float g_fNearFinish = 1000.0f;

} // namespace

IRS2_CAbstractVehiculeManager::IRS2_CAbstractVehiculeManager(IRS2_CAbstractRace* _poRace,
                                                             IRS2_CAbstractCyclistManager* _poCyclistManager)
    : m_poRace(_poRace), m_poCyclistManager(_poCyclistManager)
{
}

IRS2_CVehicule* IRS2_CAbstractVehiculeManager::m_fn_poGetVehicule(int _iIndex) const
{
    // An index outside the registered vehicles gives null, so callers must be ready for it.
    return VZ_CHECK(_iIndex >= 0 && _iIndex < m_iNumVehicules, "vehicle index") ? m_apoVehicules[_iIndex] : nullptr;
}

// Registration order fixes a vehicle's index. The array holds plain pointers to vehicles that the
// derived managers keep as members; once it is full, a further vehicle is left out.
void IRS2_CAbstractVehiculeManager::m_fn_vAddVehicule(IRS2_CVehicule* _poVehicule)
{
    if (!VZ_CHECK(m_iNumVehicules < s_iMaxVehicules, "too many vehicles"))
        return;
    // The vehicle looks up its followed cyclist's slot through this manager. Without it, the
    // camera packet would carry 255 even while the vehicle follows someone.
    _poVehicule->m_fn_vSetCyclistManager(m_poCyclistManager);
    m_apoVehicules[m_iNumVehicules++] = _poVehicule;
}

// Scans the whole field by position, so it does not depend on the manager's order. The strict
// comparison keeps the lowest slot among level riders; an empty field or no manager gives null.
IRS2_CAbstractCyclist* IRS2_CAbstractVehiculeManager::m_fn_poGetFirstCyclist() const
{
    IRS2_CAbstractCyclist* poFirst = nullptr;
    const int iNumCyclists = m_poCyclistManager ? m_poCyclistManager->m_fn_iGetNumCyclists() : 0;
    for (int i = 0; i < iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_poCyclistManager->m_fn_poGetCyclist(i);
        if (poCyclist && (!poFirst || poCyclist->m_fn_fGetSplineActorPosition() > poFirst->m_fn_fGetSplineActorPosition()))
            poFirst = poCyclist;
    }
    return poFirst;
}

// Mirror of the search for the first rider, with the same tie and null rules. With a single rider
// both return him.
IRS2_CAbstractCyclist* IRS2_CAbstractVehiculeManager::m_fn_poGetLastCyclist() const
{
    IRS2_CAbstractCyclist* poLast = nullptr;
    const int iNumCyclists = m_poCyclistManager ? m_poCyclistManager->m_fn_iGetNumCyclists() : 0;
    for (int i = 0; i < iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_poCyclistManager->m_fn_poGetCyclist(i);
        if (poCyclist && (!poLast || poCyclist->m_fn_fGetSplineActorPosition() < poLast->m_fn_fGetSplineActorPosition()))
            poLast = poCyclist;
    }
    return poLast;
}

// Goes negative once the rider is past the line. Without a spline the length counts as 0, so a
// rider at a positive position already falls under the near-finish rules.
float IRS2_CAbstractVehiculeManager::s_fn_fGetDistanceToFinish(const IRS2_CAbstractCyclist* _poCyclist)
{
    const float fLength = IRS2_CSplineActor::s_poSpline ? IRS2_CSplineActor::s_poSpline->fnGetLength() : 0.0f;
    return fLength - _poCyclist->m_fn_fGetSplineActorPosition();
}

// Shared last step of the updates: the vehicles move on the wishes just set, then the parked flag
// is taken from the new position. It is recomputed for each vehicle on every call, so it is not a
// latch.
void IRS2_CAbstractVehiculeManager::m_fn_vMoveAll(float _fDt)
{
    const float fLength = IRS2_CSplineActor::s_poSpline ? IRS2_CSplineActor::s_poSpline->fnGetLength() : 0.0f;
    for (int i = 0; i < m_iNumVehicules; ++i)
    {
        IRS2_CVehicule& roVehicule = *m_apoVehicules[i];
        IRS2_CSplineActor::m_fn_vMove(&roVehicule, _fDt);
        roVehicule.m_fn_vSetParked(roVehicule.m_fn_fGetSplineActorPosition() > fLength - s_fParkingDistance ? 1 : 0);
    }
}

void IRS2_CAbstractVehiculeManager::m_fn_vPlaceAtStart(IRS2_CVehicule& _roVehicule, float _fPosition)
{
    // A placement generator, when set, replaces the race's own. Each vehicle takes exactly one
    // draw, so the order of the placement calls decides which vehicle gets which line.
    CRandom* poRandom = m_poPlacementRandom ? m_poPlacementRandom : &IRS2_fnGetRaceRandom(m_poRace);
    const float fDraw = poRandom->m_fn_fGetFloatRange(0.0f, 1.0f);
    _roVehicule.m_fn_vPlace(_fPosition, 0.1f + (0.9f - 0.1f) * fDraw);
}

IRS2_CNormalBikeManager::IRS2_CNormalBikeManager(IRS2_CAbstractRace* _poRace, IRS2_CAbstractCyclistManager* _poCyclistManager)
    : IRS2_CAbstractVehiculeManager(_poRace, _poCyclistManager)
{
    // Done in the body because the motorbikes are not yet constructed when the base constructor
    // runs. The base keeps their addresses, so this object must stay where it is.
    for (IRS2_CMotorbike& roMotorbike : m_aoMotorbikes)
        m_fn_vAddVehicule(&roMotorbike);
}

// Reads the riders' positions, so they must already be placed. Without riders both references fall
// back to 0.
void IRS2_CNormalBikeManager::m_fn_vInit()
{
    const IRS2_CAbstractCyclist* poFirst = m_fn_poGetFirstCyclist();
    const IRS2_CAbstractCyclist* poLast = m_fn_poGetLastCyclist();
    const float fFirst = poFirst ? poFirst->m_fn_fGetSplineActorPosition() : 0.0f;
    const float fLast = poLast ? poLast->m_fn_fGetSplineActorPosition() : 0.0f;
    // Motorbikes 2 and 4 behind the last rider, 0, 1 and 3 ahead of the first.
    const int aiAhead[s_iNumVehicules] = {3, 2, -1, 0, -1};
    for (int i = 0; i < s_iNumVehicules; ++i)
    {
        // Ahead of the first rider this gives +32, +24 and +8 for motorbikes 0, 1 and 3; behind
        // the last, -6 and -12 for 2 and 4. Positions behind are floored at 10, so with the last
        // rider at 12 both stand at 10 and only their random lines separate them.
        const float fPosition = aiAhead[i] < 0 ? std::max(10.0f, fLast - 3.0f * static_cast<float>(i))
                                               : fFirst + 8.0f + 8.0f * static_cast<float>(aiAhead[i]);
        m_fn_vPlaceAtStart(m_aoMotorbikes[i], fPosition);
    }
}

// Renews each motorbike's follow wish from the current groups, then moves them all. Motorbike 0
// changes role: it goes with the escape when there is one, otherwise it joins motorbike 1 ahead of
// the peloton.
void IRS2_CNormalBikeManager::m_fn_vUpdate(float _fDt)
{
    IRS2_CAbstractCyclist* poFirst = m_fn_poGetFirstCyclist();
    IRS2_CAbstractCyclist* poLast = m_fn_poGetLastCyclist();
    if (poFirst && poLast)
    {
        // The groups from the head of the race; the peloton is group k, k groups ahead of it.
        const int iNumGroups = m_poCyclistManager->m_fn_iGetNumGroups();
        IRS2_CPeloton* poGroup0 = iNumGroups > 0 ? m_poCyclistManager->m_fn_poGetGroup(0) : nullptr;
        int k = 0;
        // The head rider's group distance is used as an index, so it is held within the existing
        // groups: a distance of 5 with three groups gives group 2. A group 0 implies at least one
        // group, which keeps the clamp's bounds in order.
        if (poGroup0 && poGroup0->m_fn_poGetHead())
            k = std::clamp(poGroup0->m_fn_poGetHead()->m_fn_iGetGroupDistance(), 0, iNumGroups - 1);
        IRS2_CPeloton* poPeloton = iNumGroups > 0 ? m_poCyclistManager->m_fn_poGetGroup(k) : nullptr;
        // Both helpers fall back to a given rider when the group is missing or empty, so the rules
        // below still have a target when no groups exist.
        auto fnHead = [](IRS2_CPeloton* _poGroup, IRS2_CAbstractCyclist* _poElse) {
            return _poGroup && _poGroup->m_fn_poGetHead() ? _poGroup->m_fn_poGetHead() : _poElse;
        };
        auto fnTail = [](IRS2_CPeloton* _poGroup, IRS2_CAbstractCyclist* _poElse) {
            const int iNum = _poGroup ? _poGroup->m_fn_iGetNumCyclists() : 0;
            return iNum > 0 ? _poGroup->m_fn_poGetCyclist(iNum - 1) : _poElse;
        };
        IRS2_CAbstractCyclist* poPelotonHead = fnHead(poPeloton, poFirst);
        IRS2_CAbstractCyclist* poPelotonTail = fnTail(poPeloton, poLast);

        // 1. The escape motorbike rides with the first group ahead of the peloton.
        int iFirstPelotonBike = 0;
        if (k >= 1)
        {
            // Motorbike 0 is taken by the escape, so the peloton loop starts at 1 and does not
            // overwrite its wish.
            iFirstPelotonBike = 1;
            IRS2_CAbstractCyclist* poA = fnHead(poGroup0, poFirst);
            IRS2_CAbstractCyclist* poW = fnTail(poGroup0, poFirst);
            // The rider right behind the escape's last, in race order.
            const IRS2_CAbstractCyclist* poN = nullptr;
            // Searches the whole field rather than the next group. A rider exactly level with the
            // escape's last counts as behind him, which makes the gap 0.
            for (int i = 0; i < m_poCyclistManager->m_fn_iGetNumCyclists(); ++i)
            {
                const IRS2_CAbstractCyclist* poCyclist = m_poCyclistManager->m_fn_poGetCyclist(i);
                if (poCyclist && poCyclist != poW &&
                    poCyclist->m_fn_fGetSplineActorPosition() <= poW->m_fn_fGetSplineActorPosition() &&
                    (!poN || poCyclist->m_fn_fGetSplineActorPosition() > poN->m_fn_fGetSplineActorPosition()))
                    poN = poCyclist;
            }
            // A third of the gap, held between 4 and 11, keeps the motorbike nearer the escape
            // than its pursuers: a gap of 24 gives 8, a gap of 6 gives 4, a gap of 60 gives 11.
            // With nobody behind it is 11.
            float fB = poN ? (poW->m_fn_fGetSplineActorPosition() - poN->m_fn_fGetSplineActorPosition()) / 3.0f : 11.0f;
            if (fB <= 4.0f)
                fB = 4.0f;
            else if (fB >= 11.0f)
                fB = 11.0f;
            const float fDistance = s_fn_fGetDistanceToFinish(poA);
            // The target changes from the escape's last rider to its head because the eased
            // distance soon turns negative, and the place ahead must be measured from the front of
            // the group.
            if (fDistance < g_fNearFinish)
                m_aoMotorbikes[0].m_fn_vFollow(poA, fnNearFinish(fB, fDistance));
            else
                m_aoMotorbikes[0].m_fn_vFollow(poW, fB);
        }
        // 2. The peloton motorbikes, 22 and 18 m ahead of its head; near the finish further
        // ahead, moving up over the groups ahead that are within reach.
        for (int i = iFirstPelotonBike; i <= 1; ++i)
        {
            float fB = -(4.0f * static_cast<float>(3 - i) + 10.0f);
            IRS2_CAbstractCyclist* poTarget = poPelotonHead;
            const float fDistance = s_fn_fGetDistanceToFinish(poPelotonHead);
            if (fDistance < g_fNearFinish)
            {
                fB = fnNearFinish(fB, fDistance);
                // Walks forward group by group and stops at the first one out of reach, so the
                // motorbike is not sent into the middle of a group. At 100 m the distance is -30:
                // if the next group's tail is 25 m up the road, its head becomes the target, and
                // the following gap is measured from him.
                for (int j = k - 1; j >= 0; --j)
                {
                    IRS2_CPeloton* poGroup = m_poCyclistManager->m_fn_poGetGroup(j);
                    const IRS2_CAbstractCyclist* poTail = fnTail(poGroup, nullptr);
                    if (!poTail || !(std::fabs(fB) > std::fabs(poTarget->m_fn_fGetSplineActorPosition() -
                                                               poTail->m_fn_fGetSplineActorPosition())))
                        break;
                    poTarget = fnHead(poGroup, poTarget);
                }
            }
            m_aoMotorbikes[i].m_fn_vFollow(poTarget, fB);
        }
        // 3. The back of the peloton.
        m_aoMotorbikes[2].m_fn_vFollow(poPelotonTail, 11.0f);
        // 4. Ahead of the peloton, then away ahead of the race for the finish.
        if (s_fn_fGetDistanceToFinish(poFirst) > 2400.0f)
            m_aoMotorbikes[3].m_fn_vFollow(poPelotonHead, -22.0f);
        else
            m_aoMotorbikes[3].m_fn_vFollow(poFirst, -5000.0f);
        // 5. At the back of the peloton, then out of the race behind it.
        if (s_fn_fGetDistanceToFinish(poLast) > 1200.0f)
            m_aoMotorbikes[4].m_fn_vFollow(poPelotonTail, 11.0f);
        else
            m_aoMotorbikes[4].m_fn_vFollow(poLast, 5000.0f);
    }
    // Runs even with no riders, when the vehicles keep their previous wishes.
    m_fn_vMoveAll(_fDt);
}

IRS2_CNormalCarManager::IRS2_CNormalCarManager(IRS2_CAbstractRace* _poRace, IRS2_CAbstractCyclistManager* _poCyclistManager)
    : IRS2_CAbstractVehiculeManager(_poRace, _poCyclistManager)
{
    for (IRS2_CCar& roCar : m_aoCars)
        m_fn_vAddVehicule(&roCar);
}

void IRS2_CNormalCarManager::m_fn_vInit()
{
    const IRS2_CAbstractCyclist* poFirst = m_fn_poGetFirstCyclist();
    const IRS2_CAbstractCyclist* poLast = m_fn_poGetLastCyclist();
    // The following car starts 50 behind the last rider but not below 10, so a last rider at 30
    // puts it at 10. The other starts 40 ahead of the first.
    m_fn_vPlaceAtStart(m_aoCars[0], std::max(10.0f, (poLast ? poLast->m_fn_fGetSplineActorPosition() : 0.0f) - 50.0f));
    m_fn_vPlaceAtStart(m_aoCars[1], (poFirst ? poFirst->m_fn_fGetSplineActorPosition() : 0.0f) + 40.0f);
}

void IRS2_CNormalCarManager::m_fn_vUpdate(float _fDt)
{
    IRS2_CAbstractCyclist* poFirst = m_fn_poGetFirstCyclist();
    IRS2_CAbstractCyclist* poLast = m_fn_poGetLastCyclist();
    if (poFirst && poLast)
    {
        // The 5000 is not a place to reach: the follow force clamps the error to 8, so the car
        // just keeps dropping back from the rider and swings to the road side. This car goes by
        // the last rider's distance to the finish, the other by the first's, so they leave at
        // different moments.
        m_aoCars[0].m_fn_vFollow(poLast, s_fn_fGetDistanceToFinish(poLast) > 800.0f ? 30.0f : 5000.0f);
        m_aoCars[1].m_fn_vFollow(poFirst, s_fn_fGetDistanceToFinish(poFirst) > 1200.0f ? -18.0f : -5000.0f);
    }
    m_fn_vMoveAll(_fDt);
}
