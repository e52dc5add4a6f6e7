// The time trials' fields: slots, group formation and lanes.
#include "race/server/field/CyclistManagerTimeTrial.h"

#include "core/basic/Assert.h"
#include "race/server/field/Team.h"

#include <algorithm>

namespace {

// A group's extent reaches this far before its first and behind its last rider.
constexpr float LANE_REACH = 10.0f;

bool fnIsNotStarted(const IRS2_CAbstractCyclist* _poCyclist)
{
    const int eRole = _poCyclist->m_fn_eGetRole();
    return eRole == eAI_Role_RaceNotStarted || eRole == eAI_Role_WaitingForStartRace;
}

// Decided by the action, whereas the two neighbouring tests look at the role. A rider can
// therefore be off the race without finishing it, which m_fn_vAddFinished sorts out.
bool fnIsOffTheRace(const IRS2_CAbstractCyclist* _poCyclist)
{
    const int eAction = _poCyclist->m_fn_eGetAction();
    return eAction == eAI_Action_TBB || eAction == eAI_Action_EndOfRace;
}

bool fnIsFinishing(const IRS2_CAbstractCyclist* _poCyclist)
{
    const int eRole = _poCyclist->m_fn_eGetRole();
    return eRole == eAI_Role_EndingRace || eRole == eAI_Role_EndOfRace;
}

} // namespace

// Counts, for each group, itself plus the groups it directly overlaps, and ranks it by how many of
// those have a larger key. Three groups with keys 5, 2 and 9 that all overlap get ranks 1, 2 and
// 0, so key 9 takes 0 to 1/3, key 5 the middle third and key 2 the top. A group that meets nobody
// has count 1 and rank 0, the whole width.
void IRS2_fnAssignLanes(IRS2_CPeloton* const* _apoGroups, const int* _piKeys, int _iNumGroups)
{
    int aiCount[IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS];
    int aiRank[IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS];
    float afLow[IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS];
    float afHigh[IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS];
    const int n = std::min(_iNumGroups, IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS);
    for (int g = 0; g < n; ++g)
    {
        aiCount[g] = 1;
        aiRank[g] = 0;
        // Every group passed in needs at least one rider, since its first and last are read here.
        // Both callers add a rider right after taking a group.
        afLow[g] = _apoGroups[g]->m_fn_poGetLast()->m_fn_fGetSplinePosition() - LANE_REACH;
        afHigh[g] = _apoGroups[g]->m_fn_poGetHead()->m_fn_fGetSplinePosition() + LANE_REACH;
    }
    // Each pair is visited once. With 10 units of reach on both sides, groups meet when the gap
    // between them is at most 20: a last rider at 500 and a following head at 481 give 490 <= 491,
    // an overlap, while a head at 479 gives none.
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (afLow[a] <= afHigh[b] && afLow[b] <= afHigh[a])
            {
                ++aiCount[a];
                ++aiCount[b];
                // On equal keys the later group in the array gets the higher rank, so two groups
                // of one team still land in different lanes.
                ++aiRank[_piKeys[a] < _piKeys[b] ? a : b];
            }
    for (int g = 0; g < n; ++g)
    {
        const float fCount = static_cast<float>(aiCount[g]);
        _apoGroups[g]->m_fLaneLow = static_cast<float>(aiRank[g]) / fCount;
        _apoGroups[g]->m_fLaneHigh = static_cast<float>(aiRank[g] + 1) / fCount;
    }
}

// --- The shared slots -----------------------------------------------------------------------------

template <class TCyclist, class TPhysio>
void IRS2_TTimeTrialCyclistManager<TCyclist, TPhysio>::m_fn_vInit()
{
    IRS2_CAbstractCyclistManager::m_fn_vInit();
    m_iNumGroups = 0;
    // All slots are cleared, not just those in use, so nothing from an earlier race stays
    // attached.
    for (int i = 0; i < MAX_MANAGED_CYCLISTS; ++i)
    {
        m_poCyclists[i].m_fn_vAttach(nullptr, nullptr);
        m_poCyclists[i].m_fn_vReset();
        m_poCyclists[i].m_fn_vSetGroup(nullptr, -1, 0);
    }
}

template <class TCyclist, class TPhysio>
TCyclist* IRS2_TTimeTrialCyclistManager<TCyclist, TPhysio>::m_fn_poGetTimeTrialCyclist(int _iIndex)
{
    if (!VZ_CHECK(0 <= _iIndex && _iIndex < MAX_MANAGED_CYCLISTS, "invalid index"))
        return nullptr;
    return &m_poCyclists[_iIndex];
}

template <class TCyclist, class TPhysio>
TPhysio* IRS2_TTimeTrialCyclistManager<TCyclist, TPhysio>::m_fn_poGetTimeTrialPhysio(int _iIndex)
{
    if (!VZ_CHECK(0 <= _iIndex && _iIndex < MAX_MANAGED_CYCLISTS, "invalid index"))
        return nullptr;
    return &m_poPhysios[_iIndex];
}

template <class TCyclist, class TPhysio>
IRS2_CPeloton* IRS2_TTimeTrialCyclistManager<TCyclist, TPhysio>::m_fn_poGetGroup(int _iIndex)
{
    // The bound is the size of the pool, not m_iNumGroups: an index past the current count still
    // answers a slot, whose content does not belong to this pass.
    if (!VZ_CHECK(0 <= _iIndex && _iIndex < MAX_MANAGED_CYCLISTS, "invalid index"))
        return nullptr;
    return &m_poGroups[_iIndex];
}

template <class TCyclist, class TPhysio>
IRS2_CPeloton* IRS2_TTimeTrialCyclistManager<TCyclist, TPhysio>::m_fn_poTakeGroup()
{
    if (!VZ_CHECK(m_iNumGroups < MAX_MANAGED_CYCLISTS, "no group left in the pool"))
        return nullptr;
    IRS2_CPeloton* poGroup = &m_poGroups[m_iNumGroups];
    // Forming groups resets the counter without emptying the pool, so a group may still hold the
    // riders of the previous pass until it is cleared here.
    poGroup->m_fn_vClear();
    poGroup->m_iIndex = m_iNumGroups++;
    return poGroup;
}

template <class TCyclist, class TPhysio>
void IRS2_TTimeTrialCyclistManager<TCyclist, TPhysio>::m_fn_vJoin(IRS2_CAbstractCyclist* _poCyclist, IRS2_CPeloton* _poGroup)
{
    if (_poGroup)
        _poGroup->m_fn_vAddCyclist(_poCyclist);
    // The old head place is passed through unchanged, as the group is still filling up. The
    // manager's update sets it from the real head.
    _poCyclist->m_fn_vSetGroup(_poGroup, _poGroup ? 0 : -1, _poCyclist->m_fn_iGetGroupHeadPlace());
}

template <class TCyclist, class TPhysio>
void IRS2_TTimeTrialCyclistManager<TCyclist, TPhysio>::m_fn_vAddFinished(IRS2_CAbstractCyclist* _poCyclist,
                                                                        IRS2_CPeloton** _ppoFinished)
{
    // A rider off the race in any other role has no group: the group he had may serve
    // another rider by now.
    if (!fnIsFinishing(_poCyclist))
    {
        m_fn_vJoin(_poCyclist, nullptr);
        return;
    }
    // The caller keeps this pointer for the whole pass, so later finishers join the same group. If
    // the pool is exhausted it stays null and the rider is joined to no group.
    if (!*_ppoFinished)
        *_ppoFinished = m_fn_poTakeGroup();
    m_fn_vJoin(_poCyclist, *_ppoFinished);
}

// The member bodies live in this source file, so other files can link only against the kinds
// instantiated here. A new time trial kind needs its own line.
template class IRS2_TTimeTrialCyclistManager<IRS2_CTimeTrialCyclist, CyclistTimeTrialPhysio>;
template class IRS2_TTimeTrialCyclistManager<IRS2_CTeamTimeTrialCyclist, CyclistTeamTimeTrialPhysio>;

// --- Group formation ---------------------------------------------------------------------------

int IRS2_CTimeTrialCyclistManager::m_fn_iFormGroups(float)
{
    // Resetting the counter hands the whole pool out afresh. Group pointers from the last pass are
    // stale from here on, which is why the loop must rejoin every rider, including those who get
    // no group.
    m_iNumGroups = 0;
    m_iNumActiveCyclists = 0;
    IRS2_CPeloton* poFinished = nullptr;
    IRS2_CPeloton* apoRiding[MAX_MANAGED_CYCLISTS];
    int aiKeys[MAX_MANAGED_CYCLISTS];
    int iNumRiding = 0;
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_apoSortedCyclists[i];
        if (fnIsOffTheRace(poCyclist))
        {
            m_fn_vAddFinished(poCyclist, &poFinished);
            continue;
        }
        // Riders waiting for their start count as active; those off the race do not.
        ++m_iNumActiveCyclists;
        IRS2_CPeloton* poGroup = fnIsNotStarted(poCyclist) ? nullptr : m_fn_poTakeGroup();
        m_fn_vJoin(poCyclist, poGroup);
        if (poGroup)
        {
            // Only riding groups are listed, so the finishers' group neither takes a lane nor
            // narrows anyone else's.
            apoRiding[iNumRiding] = poGroup;
            // The race index does not change with position, so when two riders overlap, the one
            // with the smaller index keeps the upper half before, during and after an overtaking.
            aiKeys[iNumRiding++] = poCyclist->m_fn_iGetRaceIndex();
        }
    }
    IRS2_fnAssignLanes(apoRiding, aiKeys, iNumRiding);
    return m_iNumGroups;
}

int IRS2_CTeamTimeTrialCyclistManager::m_fn_iFormGroups(float)
{
    m_iNumGroups = 0;
    m_iNumActiveCyclists = 0;
    IRS2_CPeloton* poFinished = nullptr;
    IRS2_CPeloton* apoRiding[MAX_MANAGED_CYCLISTS];
    int aiKeys[MAX_MANAGED_CYCLISTS];
    int iNumRiding = 0;
    // Per team (by team index): the group in use in this pass and its last member.
    IRS2_CPeloton* apoTeamGroup[IRS2_CTeamManager::s_iMaxTeams] = {};
    // The split test relies on front-to-back order: each rider is compared just with the last one
    // added to his team's current group.
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_apoSortedCyclists[i];
        if (fnIsOffTheRace(poCyclist))
        {
            m_fn_vAddFinished(poCyclist, &poFinished);
            continue;
        }
        ++m_iNumActiveCyclists;
        if (fnIsNotStarted(poCyclist))
        {
            m_fn_vJoin(poCyclist, nullptr);
            continue;
        }
        const IRS2_CTeam* poTeam = poCyclist->m_fn_poGetTeam();
        const int iTeam = poTeam ? poTeam->m_fn_iGetTeamIndex() : -1;
        const bool bHasTeam = 0 <= iTeam && iTeam < IRS2_CTeamManager::s_iMaxTeams;
        // A rider without a team of the race rides alone.
        IRS2_CPeloton* poGroup = bHasTeam ? apoTeamGroup[iTeam] : nullptr;
        // The gap is measured to the rider directly ahead, not to the head. Teammates at 1000, 975
        // and 950 stay one group although it spans 50 units; after a last rider at 1000, one at
        // 970 still joins and one at 969 starts a new group. The null test must come first, as it
        // guards the dereference.
        if (!poGroup ||
            poCyclist->m_fn_fGetSplinePosition() < poGroup->m_fn_poGetLast()->m_fn_fGetSplinePosition() - s_fSplitGap)
        {
            poGroup = m_fn_poTakeGroup();
            if (!poGroup)
            {
                m_fn_vJoin(poCyclist, nullptr);
                continue;
            }
            apoRiding[iNumRiding] = poGroup;
            aiKeys[iNumRiding++] = iTeam;
            // The new group replaces the one ahead, so teammates further back are measured against
            // this one. Riders without a team are not recorded and each get their own group.
            if (bHasTeam)
                apoTeamGroup[iTeam] = poGroup;
        }
        m_fn_vJoin(poCyclist, poGroup);
    }
    IRS2_fnAssignLanes(apoRiding, aiKeys, iNumRiding);
    return m_iNumGroups;
}
