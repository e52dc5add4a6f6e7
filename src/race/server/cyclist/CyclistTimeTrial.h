// The riders of the time trials: IRS2_CTimeTrialCyclist rides alone against the clock,
// IRS2_CTeamTimeTrialCyclist with its team. Both keep to the lane of the road their group was
// given instead of the road race's ideal line; the team time-triallist's order slider maps
// straight onto the power.
#pragma once

#include "race/server/cyclist/AbstractCyclist.h"

class IRS2_CTimeTrialCyclist : public IRS2_CAbstractCyclist
{
public:
    IRS2_CTimeTrialCyclist();
    void m_fn_vComputeForce(int _iKind, float* _pfLong, float* _pfLat, float _fDt) override;
    using IRS2_CAbstractCyclist::m_fn_vComputeForce;
};

class IRS2_CTeamTimeTrialCyclist : public IRS2_CAbstractCyclist
{
public:
    IRS2_CTeamTimeTrialCyclist();
    void m_fn_vComputeForce(int _iKind, float* _pfLong, float* _pfLat, float _fDt) override;
    using IRS2_CAbstractCyclist::m_fn_vComputeForce;
    // Below 30 the slider brakes (-300 at 0), above it rides 0..100.
    float m_fn_fGetPowerForSlider(float _fSlider) override;
};

// The line force of a time-triallist: towards the road's ideal line mapped into its group's
// lane (the ideal line itself without a group); no longitudinal part.
void IRS2_fnComputeLaneForce(const IRS2_CAbstractCyclist* _poCyclist, float* _pfLong, float* _pfLat);
