// The one-day rules with which a leader's team rides the race hard: emptying the finale,
// answering the pressure of players' leaders, chasing large groups and breakaways down, and
// controlling the race for its leader.
#include "race/tactics/oneday/ClassicRules.h"

#include "core/tools/MathTool.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/Team.h"
#include "race/tactics/common/CommonRules.h"
#include "race/tactics/common/RuleTests.h"
#include "race/tactics/oneday/ClassicRulesSupport.h"
#include "race/tactics/strategy/NormalStrategy.h"

#include <algorithm>

using namespace classic_rules;

namespace {

// Handed to fnActivate by the cobbled variant of the pressure alone; the other variant never
// locks.
constexpr int PRESSURE_LOCK_STEPS = 4;
constexpr int HARDEN_LOCK_STEPS = 4;
// These two are spans of time rather than steps: the first goes to fnOwnLock, the second to the
// shared chase rule, which takes its lock length as an argument.
constexpr float BIG_GROUP_LOCK_SECONDS = 15.0f;
constexpr float TRAIN_RETURN_LOCK_SECONDS = 35.0f;
// Both kinds of zones, flat and climbs.
constexpr int TRAIN_RETURN_ZONES = 3;

// Whether a rider's rank of a rating kind lies more than a tolerance behind the best of his group.
bool fnTooFarBehindBest(const IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup, int _eRatingType, int _iTolerance)
{
    // In 64 bits: a group without ranks holds the largest integer.
    return static_cast<long long>(_poGroup->m_aiBestRanks[_eRatingType]) + _iTolerance < _poCyclist->m_fn_iGetRatingRank(_eRatingType);
}

// How each kind of "Human Pressure" treats a player's attacking leader: whether it weighs the
// attacker's first leader type or his whole mask, and whether the team's group locks.
struct SPressure
{
    // When true, a match on one of the attacker's leader types is enough; when false, only his
    // primary type counts, so the same attacker may be ignored.
    bool m_bWholeMask;
    // When true, the lock is taken just before the decision on a player's attack, and not when the
    // danger is up the road.
    bool m_bActivate;
};

// Looks for a threat in two steps. A dangerous leader up the road settles it at once at full
// effort; otherwise the attackers of other teams riding ahead of this rider in his own group are
// searched for a player's leader. Both ways end in Harden without a target.
int fnHumanPressure(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                    IRS2_CAbstractCyclist** _ppoTarget, const SPressure& _roPressure)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_SSituation& roSituation = _poStrategy->m_fn_roGetSituation();
    const int t = roSituation.m_fn_iGetTeamIndex(_poCyclist->m_fn_poGetTeam());
    // The index t is negative when the team has no entry in the situation, so this test has to
    // come before the team arrays are read with it.
    if (!poGroup || poGroup->m_fn_iGetNumCyclists() == 0 || t < 0)
        return DECLINE;
    const int iDangerous = roRace.m_fn_iGetProperty(ePropertyType_DangerousLeadersBitField);
    // One bit in common is enough: the mask and the property both hold one bit per leader type.
    // This answer comes before the attackers are looked at and takes no lock, even in the cobbled
    // variant.
    if (roSituation.m_aiOtherMask[t] & iDangerous)
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_Harden);
    const int iLeaders = roRace.m_fn_iGetProperty(ePropertyType_LeadersBitField);
    // The array's size goes in through n and the number of attackers found comes back in it. The
    // search runs from the group's first position to the rider's own place, so attackers behind
    // him do not count.
    IRS2_CAbstractCyclist* apoAttackers[MAX_ATTACKERS_AHEAD];
    int n = MAX_ATTACKERS_AHEAD;
    IRS2_fnSelectAttackersAhead(poGroup->m_fn_iGetFirstPosition(), _poCyclist->m_fn_iGetPlace(),
                                IRS2_fnActionBit(eAI_Action_Attack) | IRS2_fnActionBit(eAI_Action_AttackCounter),
                                IRS2_SELECT_OTHER_TEAMS, IRS2_SELECT_ANY, _poCyclist, apoAttackers, &n);
    // The first attacker who matters decides, not the most dangerous: a leader worth 0.8 found
    // before one worth 0.9 gives 0.8.
    for (int i = 0; i < n; ++i)
    {
        if (fnIsRunByComputer(apoAttackers[i]))
            continue;
        // Both branches give a bit mask, so the tests below are the same for either. For an
        // attacker with types 1 and 3 and primary type 1, the whole mask is binary 1010 and the
        // primary one 0010.
        const int iMask = _roPressure.m_bWholeMask ? apoAttackers[i]->m_fn_iGetLeaderTypeMask() : 1 << fnPrimaryLeaderType(apoAttackers[i]);
        // Dangerous leaders are tested first, so a type present in both fields gives 0.9. Zero
        // marks an attacker of no interest; the exact comparison below holds because the value is
        // one of these three literals.
        const float fEffort = (iMask & iDangerous) ? 0.9f : (iMask & iLeaders) ? 0.8f : 0.0f;
        if (fEffort == 0.0f)
            continue;
        if (_roPressure.m_bActivate)
            fnActivate(_poCyclist, PRESSURE_LOCK_STEPS);
        return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, nullptr, eAI_Tactic_Harden);
    }
    return DECLINE;
}

// How each kind of "Train Return" chases: the rating kind and tolerance by which a rider counts
// among his group's best, the ceiling of the gap scale as the riders ahead get better, the high
// gap factor, and whether a rider further from the group's best rides easier.
struct STrainReturn
{
    // This kind picks the rank for the entry test and for the easing, while the riders up the road
    // are weighed by their Leader rank whatever is set here.
    int m_eRatingType;
    // The limit is inclusive: with a tolerance of 8 and a group's best rank of 3, rank 11 still
    // chases and rank 12 declines.
    int m_iTolerance;
    // The scale is this base plus a share of the range below, the share growing with the best
    // Leader rank up the road. A low rank is a good one, so strong riders ahead keep the scale
    // near the base.
    float m_fScaleBase;
    float m_fScaleRange;
    float m_fHighGapFactor;
    bool m_bEasierWhenFarFromBest;
};

// The scale runs from 15 to 30 as the best rank ahead goes from 0 to 50.
const STrainReturn g_oTrainSprinter = {eRatingType_Sprinter, 8, 15.0f, 15.0f, 1.1f, true};
// With a tolerance of 2, the furthest rider admitted is also the one eased the most, to nine
// tenths of the effort.
const STrainReturn g_oTrainPuncher = {eRatingType_Leader, 2, 15.0f, 15.0f, 1.1f, true};
// The scale runs from 5 to 60, so this chase depends far more on who is up the road than the other
// two do.
const STrainReturn g_oTrainLeader = {eRatingType_Leader, 8, 5.0f, 55.0f, 1.0f, false};

// Filters the rider by rank and team support, turns the riders up the road into a gap scale, lets
// the shared chase rule decide, then tempers its effort. The part of the effort above or below 1
// is multiplied by the group size less one over 29: with 16 riders, 1.2 becomes about 1.10, and a
// rider alone gets 1.
int fnTrainReturn(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                  IRS2_CAbstractCyclist** _ppoTarget, const STrainReturn& _roTrain)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_SSituation& roSituation = _poStrategy->m_fn_roGetSituation();
    const int t = roSituation.m_fn_iGetTeamIndex(_poCyclist->m_fn_poGetTeam());
    // The negative index is refused here because the best ranks up the road are read with it
    // further down.
    if (!poGroup || t < 0 || fnTooFarBehindBest(_poCyclist, poGroup, _roTrain.m_eRatingType, _roTrain.m_iTolerance))
        return DECLINE;
    if (fnNumTeammates(_poCyclist) < 2)
        return DECLINE;
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const float fNear = roRace.m_fn_fGetProperty(ePropertyType_EndTrainReturn);
    const float fFar = roRace.m_fn_fGetProperty(ePropertyType_StartTrainReturn);
    const float b = static_cast<float>(roSituation.m_aaiOtherBestRanks[t][eRatingType_Leader]);
    // With a best rank of 25 ahead, the sprinter's scale is 15 + 15 * 0.5 = 22.5 and the leader's
    // 5 + 55 * 0.5 = 32.5. The call below caps it at 4 * fFar / 1000, so with fFar at 5000 both
    // would become 20.
    const float h = _roTrain.m_fScaleBase + _roTrain.m_fScaleRange * Math_fnGetRatio(b, 0.0f, 50.0f);
    const float fNormalPower = fn_fGetNormalPowerPercent(_poCyclist, 1.0f);
    // Turns the normal power percentage into the factor that reaches 100 %: 80 gives 1.25. The
    // fallback of 1 avoids a division by zero.
    const float fHighValue = fNormalPower > 0.0f ? 100.0f / fNormalPower : 1.0f;
    // The shared rule writes into these locals, so a refusal leaves the caller's effort and target
    // untouched.
    float fEffortFactor = 1.0f;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    if (IRS2_fnRuleTrainReturn(&poTarget, TRAIN_RETURN_ZONES, _poStrategy, _poCyclist, &fEffortFactor, TRAIN_RETURN_LOCK_SECONDS, fNear,
                               fFar, 0.0f, std::min(h, 4.0f * fFar / 1000.0f), 0.7f, _roTrain.m_fHighGapFactor, 0.7f, fHighValue)
        != eAI_Tactic_TrainReturn)
        return DECLINE;
    // A small group shares the chase less.
    fEffortFactor = 1.0f + (fEffortFactor - 1.0f) * Math_fnGetRatio(static_cast<float>(poGroup->m_fn_iGetNumCyclists() - 1), 0.0f, 29.0f);
    // The easing takes up to a tenth off: a rider level with the group's best rank keeps the whole
    // effort, one rank behind keeps 0.95 of it and two ranks behind 0.9.
    if (_roTrain.m_bEasierWhenFarFromBest)
    {
        const float d = static_cast<float>(_poCyclist->m_fn_iGetRatingRank(_roTrain.m_eRatingType))
                        - static_cast<float>(poGroup->m_aiBestRanks[_roTrain.m_eRatingType]);
        fEffortFactor *= 0.9f + 0.1f * (1.0f - Math_fnGetRatio(d, 0.0f, 2.0f));
    }
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffortFactor, poTarget, eAI_Tactic_TrainReturn);
}

} // namespace

// Looks at the race alone, not at the rider's rank, group or teammates, so which riders harden
// depends on the containers that hold the rule. Its effort of 1.1 exceeds the 1.0 that ends the
// ramp of the Harden rule.
int IRS2_fnRuleDemenageTout(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                            IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    // The upper bound leaves the last 200 before the line to other rules.
    if (_poCyclist->m_fn_fGetRacePercentage() < 85.0f || fnRemainingDistance(_poCyclist) < 200.0f)
        return DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.1f, nullptr, eAI_Tactic_Harden);
}

int IRS2_fnRuleHumanPressure(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnHumanPressure(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, SPressure{false, false});
}

int IRS2_fnRuleHumanPressureOnCobbles(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                      IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const float fPercent = _poCyclist->m_fn_fGetRacePercentage();
    // Both ends are included: 50 and 75 still pass. Leaving here comes before the lock can be
    // taken.
    if (fPercent < 50.0f || fPercent > 75.0f)
        return DECLINE;
    return fnHumanPressure(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, SPressure{true, true});
}

// Measures the riders up the road against a limit that grows with the race, and hardens the more
// they exceed it. The group locks itself in the tactic for a while, so the pace does not depend on
// the rule deciding again at once.
int IRS2_fnRuleDontLetGoBigGroup(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                 IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const float fPercent = _poCyclist->m_fn_fGetRacePercentage();
    // The group of index 0 leads the race and has nobody ahead to hold back.
    if (!poGroup || poGroup->m_fn_iGetNumCyclists() == 0 || poGroup->m_iIndex == 0 || fPercent > 30.0f)
        return DECLINE;
    // The riders up the road a group may leave there grow from 5 to 15 over the first 20 %.
    const float f = 5.0f + 10.0f * Math_fnGetRatio(fPercent, 0.0f, 20.0f);
    // The position of the group's first rider serves as the number of riders up the road.
    const int c = poGroup->m_fn_iGetFirstPosition();
    // The limit is cut to a whole number: 7.5 lets 7 riders trigger the rule, and the clamp below
    // then keeps the slightly negative excess at 0.
    if (c < static_cast<int>(f))
        return DECLINE;
    // At 10 % of the race the limit is 10, so 15 riders ahead give 0.9 + 0.4 * 0.5 = 1.1, and 20
    // or more give the full 1.3.
    const float fEffort = 0.9f + 0.4f * std::clamp((static_cast<float>(c) - f) / f, 0.0f, 1.0f);
    fnOwnLock(_poCyclist, eAI_Tactic_Harden, BIG_GROUP_LOCK_SECONDS);
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, nullptr, eAI_Tactic_Harden);
}

int IRS2_fnRuleHarden(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget,
                      IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const float fPercent = _poCyclist->m_fn_fGetRacePercentage();
    // Rank is compared within the rider's own group, so a rider may qualify in a small group and
    // not in a stronger one.
    if (!poGroup || fnTooFarBehindBest(_poCyclist, poGroup, eRatingType_Leader, 2) || fPercent < 75.0f)
        return DECLINE;
    // Taken only once every test has passed, so a refusal leaves no lock behind.
    fnActivate(_poCyclist, HARDEN_LOCK_STEPS);
    // The ramp starts at 70 although the rule starts at 75, so the first effort is about 0.87
    // rather than 0.8; it reaches 1.0 at 85.
    return fnDecide(_pfEffortFactor, _ppoTarget, 0.8f + 0.2f * Math_fnGetRatio(fPercent, 70.0f, 85.0f), nullptr, eAI_Tactic_Harden);
}

int IRS2_fnRuleTrainReturnSprinter(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                   IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnTrainReturn(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, g_oTrainSprinter);
}

int IRS2_fnRuleTrainReturnPuncher(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                  IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnTrainReturn(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, g_oTrainPuncher);
}

int IRS2_fnRuleTrainReturnLeader(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                 IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnTrainReturn(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, g_oTrainLeader);
}

// Adds no test of its own: the shared rule receives the caller's outputs directly and its answer
// is returned as it is. The rating kind is the only difference from the Leader version below.
int IRS2_fnRuleControlBySprinterRank(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                     IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return IRS2_fnRuleControl(_poCyclist, eRatingType_Sprinter, _pfEffortFactor, _ppoTarget, 1, 0.9f, 1.0f);
}

int IRS2_fnRuleControlByLeaderRank(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                   IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return IRS2_fnRuleControl(_poCyclist, eRatingType_Leader, _pfEffortFactor, _ppoTarget, 1, 0.9f, 1.0f);
}
