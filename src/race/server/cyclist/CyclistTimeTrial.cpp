// The time-triallists: their lane force and the team time-triallist's slider.
#include "race/server/cyclist/CyclistTimeTrial.h"

#include "core/basic/Assert.h"
#include "core/tools/MathTool.h"
#include "race/server/field/Peloton.h"
#include "stage/RaceSpline.h"

namespace {

constexpr int CYCLIST_KIND_TIME_TRIAL = 1;
constexpr int CYCLIST_KIND_TEAM_TIME_TRIAL = 2;
constexpr float TIME_TRIAL_PACING = 1.0f;
constexpr float TEAM_TIME_TRIAL_PACING = 1.02f;
// How hard a rider is pulled towards the line of its lane.
constexpr float LANE_PULL = 2.5f;
constexpr float MAX_FORCE = 10000.0f;
// The slider value where braking ends and riding begins.
constexpr float SLIDER_BRAKE_END = 30.0f;

} // namespace

// With a lane from 0.2 to 0.6 and an ideal line of 0.5, the goal is 0.2 + 0.5 * 0.4 = 0.4, so a
// rider at 0.3 gets (0.4 - 0.3) * 2.5 = 0.25. Both results are written unconditionally: neither
// pointer may be null.
void IRS2_fnComputeLaneForce(const IRS2_CAbstractCyclist* _poCyclist, float* _pfLong, float* _pfLat)
{
    const CRaceSpline* poSpline = IRS2_CSplineActor::s_poSpline;
    // Without a spline the middle of the road serves as the ideal line.
    const float fIdeal = poSpline ? poSpline->fnGetIdealLineAhead(_poCyclist->m_fn_fGetSplinePosition()) : 0.5f;
    float fLine = fIdeal;
    if (const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup())
        fLine = poGroup->m_fLaneLow + fIdeal * (poGroup->m_fLaneHigh - poGroup->m_fLaneLow);
    *_pfLat = (fLine - _poCyclist->m_fn_fGetLine()) * LANE_PULL;
    *_pfLong = 0.0f;
    // A result that is not a number fails both comparisons, so this catches it too.
    VZ_ASSERT(*_pfLat > -MAX_FORCE && *_pfLat < MAX_FORCE, "invalid force...");
    VZ_ASSERT(*_pfLong > -MAX_FORCE && *_pfLong < MAX_FORCE, "invalid force...");
}

IRS2_CTimeTrialCyclist::IRS2_CTimeTrialCyclist() : IRS2_CAbstractCyclist(CYCLIST_KIND_TIME_TRIAL)
{
    m_fn_vSetPacingCoefficient(TIME_TRIAL_PACING);
}

void IRS2_CTimeTrialCyclist::m_fn_vComputeForce(int _iKind, float* _pfLong, float* _pfLat, float _fDt)
{
    // Only this kind is replaced. The call below names the base class because a plain one would
    // re-enter this override without end.
    if (_iKind == eForceType_TrajIdeale)
        IRS2_fnComputeLaneForce(this, _pfLong, _pfLat);
    else
        IRS2_CAbstractCyclist::m_fn_vComputeForce(_iKind, _pfLong, _pfLat, _fDt);
}

IRS2_CTeamTimeTrialCyclist::IRS2_CTeamTimeTrialCyclist() : IRS2_CAbstractCyclist(CYCLIST_KIND_TEAM_TIME_TRIAL)
{
    m_fn_vSetPacingCoefficient(TEAM_TIME_TRIAL_PACING);
}

void IRS2_CTeamTimeTrialCyclist::m_fn_vComputeForce(int _iKind, float* _pfLong, float* _pfLat, float _fDt)
{
    if (_iKind == eForceType_TrajIdeale)
        IRS2_fnComputeLaneForce(this, _pfLong, _pfLat);
    else
        IRS2_CAbstractCyclist::m_fn_vComputeForce(_iKind, _pfLong, _pfLat, _fDt);
}

// Two straight pieces meet at 30: a slider of 15 gives half the stop power, 65 the middle between
// minimum and maximum power. Exactly 30 already counts as riding.
float IRS2_CTeamTimeTrialCyclist::m_fn_fGetPowerForSlider(float _fSlider)
{
    if (_fSlider < SLIDER_BRAKE_END)
        return Math_fnInterpolate(Math_fnGetRatio(_fSlider, 0.0f, SLIDER_BRAKE_END), IRS2_CAbstractCyclist_STOP_POWER, 0.0f);
    return Math_fnInterpolate(Math_fnGetRatio(_fSlider, SLIDER_BRAKE_END, 100.0f), IRS2_CAbstractCyclist_MIN_POWER,
                              IRS2_CAbstractCyclist_MAX_POWER);
}
