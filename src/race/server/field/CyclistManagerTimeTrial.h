// The fields of the time trials: 200 time-triallists with their bodies and 200 groups. In an
// individual time trial every rider on the road is a group of his own; in a team time trial
// the riders of a team that keep within 30 units of each other ride as one group. Riders (or
// teams) that come close share the road width in lanes instead of riding through each other;
// riders who have finished ride together on the whole road.
#pragma once

#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/cyclist/CyclistTimeTrial.h"
#include "race/server/cyclist/CyclistTimeTrialPhysio.h"
#include "race/server/field/Peloton.h"

#include <memory>

// What both time trials' fields share: the slots, their getters and the lanes.
template <class TCyclist, class TPhysio>
class IRS2_TTimeTrialCyclistManager : public IRS2_CAbstractCyclistManager
{
public:
    explicit IRS2_TTimeTrialCyclistManager(IRS2_CAbstractRace* _poRace)
        : IRS2_CAbstractCyclistManager(_poRace),
          m_poCyclists(std::make_unique<TCyclist[]>(MAX_MANAGED_CYCLISTS)),
          m_poPhysios(std::make_unique<TPhysio[]>(MAX_MANAGED_CYCLISTS)),
          m_poGroups(std::make_unique<IRS2_CPeloton[]>(MAX_MANAGED_CYCLISTS))
    {
    }

    // Empties the field and resets every rider slot; no group memory.
    void m_fn_vInit() override;
    IRS2_CAbstractCyclist* m_fn_poGetCyclist(int _iIndex) override { return m_fn_poGetTimeTrialCyclist(_iIndex); }
    AbstractCyclistPhysio* m_fn_poGetPhysio(int _iIndex) override { return m_fn_poGetTimeTrialPhysio(_iIndex); }
    int m_fn_iGetNumGroups() override { return m_iNumGroups; }
    IRS2_CPeloton* m_fn_poGetGroup(int _iIndex) override;
    // The rider and the body of a slot, null (reported) outside 0..199.
    TCyclist* m_fn_poGetTimeTrialCyclist(int _iIndex);
    TPhysio* m_fn_poGetTimeTrialPhysio(int _iIndex);

protected:
    // The next group of the pool, emptied; null (reported) once all 200 are taken.
    IRS2_CPeloton* m_fn_poTakeGroup();
    // The shared group of the riders who have finished: made when its first member comes.
    void m_fn_vAddFinished(IRS2_CAbstractCyclist* _poCyclist, IRS2_CPeloton** _ppoFinished);
    // A racing rider joins a group (null: none, for a rider who has not started).
    void m_fn_vJoin(IRS2_CAbstractCyclist* _poCyclist, IRS2_CPeloton* _poGroup);

    std::unique_ptr<TCyclist[]> m_poCyclists;
    std::unique_ptr<TPhysio[]> m_poPhysios;
    std::unique_ptr<IRS2_CPeloton[]> m_poGroups;
    int m_iNumGroups = 0;
};

class IRS2_CTimeTrialCyclistManager : public IRS2_TTimeTrialCyclistManager<IRS2_CTimeTrialCyclist, CyclistTimeTrialPhysio>
{
public:
    using IRS2_TTimeTrialCyclistManager::IRS2_TTimeTrialCyclistManager;
    // One group per rider on the road, in position order, each in its lane.
    int m_fn_iFormGroups(float _fDt) override;
};

class IRS2_CTeamTimeTrialCyclistManager
    : public IRS2_TTimeTrialCyclistManager<IRS2_CTeamTimeTrialCyclist, CyclistTeamTimeTrialPhysio>
{
public:
    // A rider more than this behind the teammate ahead of him starts a new group of his team.
    static constexpr float s_fSplitGap = 30.0f;

    using IRS2_TTimeTrialCyclistManager::IRS2_TTimeTrialCyclistManager;
    // The groups of each team, in position order, each in its lane.
    int m_fn_iFormGroups(float _fDt) override;
};

// Shares the road among groups that overlap: each group's extent runs from 10 units behind its
// last rider to 10 units ahead of its first; n groups overlapping one another take a lane of
// 1/n of the width each, the group of the smaller key on the outer (higher) part.
// _piKeys holds one key per group.
void IRS2_fnAssignLanes(IRS2_CPeloton* const* _apoGroups, const int* _piKeys, int _iNumGroups);
