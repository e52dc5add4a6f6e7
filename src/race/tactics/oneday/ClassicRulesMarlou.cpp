// The one-day rules of breakaways and early moves: carrying an attack on, riding a breakaway
// out, the last try of a breakaway about to be caught, moving up in the group, and the answer
// to a player's attack by a teammate sent after it.
#include "race/tactics/oneday/ClassicRules.h"

#include "core/tools/MathTool.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Peloton.h"
#include "race/tactics/common/CommonRules.h"
#include "race/tactics/common/RuleTests.h"
#include "race/tactics/oneday/ClassicAttackRules.h"
#include "race/tactics/oneday/ClassicRulesSupport.h"
#include "race/tactics/strategy/NormalStrategy.h"

using namespace classic_rules;

namespace {

// The collapse gauge above which an attacker stops, and the descent that ends an attack.
constexpr float CONTINUE_COLLAPSE_LIMIT = 80.0f;
constexpr float CONTINUE_MIN_SLOPE = -0.02f;
// Teammates a rider needs beside him to send one after a player, and the counters a group
// sends at most.
constexpr int COUNTER_HUMAN_MIN_TEAMMATES = 4;
constexpr int COUNTER_HUMAN_MAX_COUNTERS = 2;

// Carries an attack on: declines for a raton's counter, without the legs, or on a descent (and
// with a full collapse gauge when it counts); counters the attacker nearest ahead in the group
// when one to nine attack ahead, else attacks.
int fnContinueAttack(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                     IRS2_CAbstractCyclist** _ppoTarget, bool _bUntilEstablished)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    // The attackers are searched by the group's positions, so a rider without a group, or in an
    // empty one, has nothing to search.
    if (!poGroup || poGroup->m_fn_iGetNumCyclists() == 0 || _poCyclist->m_fn_iGetProperty(ePropertyType_RatonCounterAttack) == 1)
        return DECLINE;
    // Needing to be attacking already makes this a rule that prolongs a move and never starts one.
    if (!_poCyclist->m_fn_bHasEnergyToAttack() || !_poCyclist->m_fn_bIsAttacking())
        return DECLINE;
    // The gauge counts in the first variant only. A rider without physical data passes this step,
    // as there is no gauge to read.
    if (!_bUntilEstablished)
    {
        const AbstractCyclistPhysio* poPhysio = _poCyclist->m_fn_poGetPhysio();
        if (poPhysio && poPhysio->m_fn_fGetCollapseGauge() > CONTINUE_COLLAPSE_LIMIT)
            return DECLINE;
    }
    // The limit itself still passes: a slope of -0.02 carries on, -0.03 stops the attack. This
    // holds for both variants.
    if (fnSlope(_poCyclist) < CONTINUE_MIN_SLOPE)
        return DECLINE;
    // Once the breakaway is established the second variant steps aside, which leaves the rider to
    // rules that ride it out.
    if (_bUntilEstablished && IRS2_fnIsEscapeEstablished(_poCyclist, _poStrategy))
        return DECLINE;
    // Teammates are not filtered out, so the rider may end up on the wheel of one of his own. The
    // search stops at his own place, which keeps riders behind him out.
    IRS2_CAbstractCyclist* apoAttackers[MAX_ATTACKERS_AHEAD];
    int n = MAX_ATTACKERS_AHEAD;
    IRS2_fnSelectAttackersAhead(poGroup->m_fn_iGetFirstPosition(), _poCyclist->m_fn_iGetPlace(),
                                IRS2_fnActionBit(eAI_Action_Attack) | IRS2_fnActionBit(eAI_Action_AttackCounter), IRS2_SELECT_ANY,
                                IRS2_SELECT_ANY, _poCyclist, apoAttackers, &n);
    // The attackers come in order from the front of the group, so the last entry is the one
    // nearest ahead: with three found, the target is entry 2. The lower bound also protects that
    // index when nobody was found.
    if (n >= 1 && n <= 9)
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, apoAttackers[n - 1], eAI_Tactic_AttackCounter);
    // Reached with nobody attacking ahead, or with ten or more, where no single wheel is picked.
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_Attack);
}

// The escape rules' two refusals: a breakaway whose attacks have not made it yet is no escape
// to ride out, and a marked leader does not go early.
bool fnMayRideEscape(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup)
{
    // The established test applies only while the group counts attackers; a group without any goes
    // straight to the leader test.
    if (_poGroup->m_iNumAttackers > 0 && !IRS2_fnIsEscapeEstablished(_poCyclist, _poStrategy))
        return false;
    return !IRS2_fnIsMarkedLeaderEarly(_poStrategy, _poCyclist);
}

// The escape's effort: from a base at 60 % of the race to full at 80 % while the breakaway leads
// or players ride up the road, full otherwise.
float fnEscapeEffort(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup, float _fBase)
{
    // Easing needs one of two things: leading the race, or the player situation of
    // fnPlayersUpTheRoad. Any other group ahead of the main one rides at 1.0 from the start.
    if (_poGroup->m_iIndex != 0 && !fnPlayersUpTheRoad(_poStrategy, _poGroup))
        return 1.0f;
    // Halfway up the ramp, at 70 % of the race, a base of 0.7 gives 0.85 and a base of 0.8 gives
    // 0.9.
    return _fBase + (1.0f - _fBase) * Math_fnGetRatio(_poCyclist->m_fn_fGetRacePercentage(), 60.0f, 80.0f);
}

// The first rider of the main group, null without one.
IRS2_CAbstractCyclist* fnPelotonHead(IRS2_CNormalStrategy* _poStrategy)
{
    // The manager may be null; the loop condition tests it, so the function then falls through to
    // null.
    IRS2_CAbstractCyclistManager* poManager = _poStrategy->m_fn_roGetRace().m_fn_poGetCyclistManager();
    for (int g = 0; poManager && g < poManager->m_fn_iGetNumGroups(); ++g)
    {
        const IRS2_CPeloton* poGroup = poManager->m_fn_poGetGroup(g);
        // A place of 0 marks the main group, while the escape rules ask for a positive place, that
        // of a group ahead of it.
        if (poGroup && poGroup->m_iPlaceToPeloton == 0)
            return poGroup->m_fn_poGetHead();
    }
    return nullptr;
}

} // namespace

namespace classic_rules {

// Answers yes only under multi-player control, and only when players ride both in this group and
// in one further ahead. fnEscapeEffort uses it to let a group that does not lead ease as the
// leading one does.
bool fnPlayersUpTheRoad(IRS2_CNormalStrategy* _poStrategy, const IRS2_CPeloton* _poGroup)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    IRS2_CAbstractCyclistManager* poManager = roRace.m_fn_poGetCyclistManager();
    if (!roRace.m_fn_iGetMultiPlayerControlMode() || !poManager)
        return false;
    // One rider not run by the computer is enough; an empty group holds no player.
    auto fnHoldsPlayer = [](const IRS2_CPeloton* _poRiders) {
        for (int i = 0; i < _poRiders->m_fn_iGetNumCyclists(); ++i)
            if (!fnIsRunByComputer(_poRiders->m_fn_poGetCyclist(i)))
                return true;
        return false;
    };
    // A group made up of computer riders stops here, whoever rides ahead of it.
    if (!fnHoldsPlayer(_poGroup))
        return false;
    for (int g = 0; g < poManager->m_fn_iGetNumGroups(); ++g)
    {
        const IRS2_CPeloton* poAhead = poManager->m_fn_poGetGroup(g);
        // Indices grow from the head of the race backwards, so a smaller one is further ahead, and
        // the strict comparison leaves the group itself out.
        if (poAhead && poAhead->m_iIndex < _poGroup->m_iIndex && fnHoldsPlayer(poAhead))
            return true;
    }
    return false;
}

} // namespace classic_rules

// Passing false turns the collapse gauge test on and the established test off; the rule below
// passes true and does the reverse.
int IRS2_fnRuleContinueAttack(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                              IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnContinueAttack(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, false);
}

int IRS2_fnRuleContinueAttackUntilEstablished(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                                              float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnContinueAttack(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, true);
}

// Rides only ahead of the main group, from a base effort of 0.7. In the leading group that base
// gives 0.7 at 60 % of the race and 1.0 at 80 %.
int IRS2_fnRuleMarlouEscape(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                            IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || !fnMayRideEscape(_poStrategy, _poCyclist, poGroup) || poGroup->m_iPlaceToPeloton <= 0)
        return DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, fnEscapeEffort(_poStrategy, _poCyclist, poGroup, 0.7f), nullptr, eAI_Tactic_Escape);
}

// Same conditions as the Marlou's rule, with a base of 0.8, so at 60 % of the race he works harder
// and both meet at full effort at 80 %.
int IRS2_fnRuleEscape(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                      IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || poGroup->m_iPlaceToPeloton <= 0 || !fnMayRideEscape(_poStrategy, _poCyclist, poGroup))
        return DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, fnEscapeEffort(_poStrategy, _poCyclist, poGroup, 0.8f), nullptr, eAI_Tactic_Escape);
}

// Skips fnEscapeEffort, so neither the leading place nor the stage of the race eases him; the
// refusals stay the same.
int IRS2_fnRuleEscapeAtMax(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                           IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || !fnMayRideEscape(_poStrategy, _poCyclist, poGroup) || poGroup->m_iPlaceToPeloton <= 0)
        return DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_Escape);
}

// Narrows down from cheap tests on the rider and his group to the main group's approach, and only
// then asks the shared attack rule, whose own refusal still counts.
int IRS2_fnRuleDespairedAttack(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                               IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (_poCyclist->m_fn_fGetRacePercentage() < 80.0f || !poGroup || poGroup->m_iIndex != 0)
        return DECLINE;
    const int n = poGroup->m_fn_iGetNumCyclists();
    // Groups of 3 and of 30 both qualify, as does an energy of exactly 50.
    if (n < 3 || n > 30 || fnEnergy(_poCyclist) < 50.0f)
        return DECLINE;
    // The main group closes in: between 2 and 8 s behind, and fast for the road left.
    IRS2_CAbstractCyclist* poChaser = fnPelotonHead(_poStrategy);
    if (!poChaser)
        return DECLINE;
    // The gap is taken in tenths of a second: 3.5 s gives 35, inside the 20 to 80 allowed. If the
    // leading group is itself the main group, its head is not behind the rider, the value falls
    // below 20 and the rule declines.
    const float g = (poChaser->m_fn_fGetTimeGapToHead() - _poCyclist->m_fn_fGetTimeGapToHead()) * 10.0f;
    if (g < 20.0f || g > 80.0f || IRS2_fnGetTimeRatio(poChaser, _poCyclist) < 2.0f)
        return DECLINE;
    // The attack rule fills these locals; they reach the caller only when it answers with an
    // attack.
    float fEffortFactor = 1.0f;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    if (IRS2_fnRuleTryAttack(&fEffortFactor, &poTarget, _poCyclist, _poStrategy, 80.0f, 100.0f, SENSATIONS_NOT_COLLAPSED, -0.01f,
                             NO_SLOPE_LIMIT, true)
        != eAI_Tactic_Attack)
        return DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffortFactor, poTarget, eAI_Tactic_Attack);
}

// Has the rider follow at normal effort instead of working, as soon as one player in his breakaway
// has a leader type among the race's marked ones.
int IRS2_fnRuleDontRunForHumanLeadersAtStart(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                                             float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || poGroup->m_iPlaceToPeloton <= 0 || poGroup->m_fn_iGetNumCyclists() == 0
        || _poCyclist->m_fn_fGetRacePercentage() > 40.0f)
        return DECLINE;
    IRS2_CAbstractCyclist* apoPlayers[MAX_ATTACKERS_AHEAD];
    int n = MAX_ATTACKERS_AHEAD;
    // The range covers the whole group, riders behind him included, and the full action mask takes
    // players whatever they are doing. The attack rules, by contrast, look only ahead and only at
    // attackers.
    const int iFirst = poGroup->m_fn_iGetFirstPosition();
    IRS2_fnSelectAttackersAhead(iFirst, iFirst + poGroup->m_fn_iGetNumCyclists(), ~IRS2_tdActionMask{0}, IRS2_SELECT_ANY,
                                IRS2_SELECT_PLAYER, _poCyclist, apoPlayers, &n);
    const int iLeaders = _poStrategy->m_fn_roGetRace().m_fn_iGetProperty(ePropertyType_LeadersBitField);
    // A single shared bit decides, so a player with several leader types counts if one of them is
    // marked.
    for (int i = 0; i < n; ++i)
        if (apoPlayers[i]->m_fn_iGetLeaderTypeMask() & iLeaders)
            return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_Follow);
    return DECLINE;
}

// Shares its decision with the late variant below; only the window differs. This one holds up to
// and including 30 %, the other from 75 %, and in between neither decides.
int IRS2_fnRuleAttackPosition(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                              IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (_poCyclist->m_fn_fGetRacePercentage() > 30.0f)
        return DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_AttackPositionAlone);
}

int IRS2_fnRuleGoToAttackPosition(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                  IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (_poCyclist->m_fn_fGetRacePercentage() < 75.0f)
        return DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_AttackPositionAlone);
}

// Has no test, so it decides whenever it is asked, and a rule placed after it in the same
// container would not get its turn.
int IRS2_fnRuleNothing(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget,
                       IRS2_CRuleExplanation*)
{
    return fnDecide(_pfEffortFactor, _ppoTarget, 0.7f, nullptr, eAI_Tactic_Nothing);
}

// Works through a side effect: it launches a teammate and then declines, so the caller's effort
// and target are never written and the rider's own choice stays open.
int IRS2_fnRuleCounterHumanWithMarlou(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float*,
                                      IRS2_CAbstractCyclist**, IRS2_CRuleExplanation*)
{
    IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const IRS2_CStrategicGroup* poStrategic = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
    // The strategic group is checked before its teammates are counted, and the group's counter is
    // read before any search is made.
    if (!poGroup || !poStrategic || poStrategic->m_fn_iGetNumTeammates() < COUNTER_HUMAN_MIN_TEAMMATES
        || poGroup->m_iHumanCounters > COUNTER_HUMAN_MAX_COUNTERS)
        return DECLINE;
    // Only a player's attack ahead in the group, wherever it is, calls for a teammate.
    float fEffortFactor = 1.0f;
    // Scratch values: both shared rules need somewhere to write, and what they write is not handed
    // on.
    IRS2_CAbstractCyclist* poTarget = nullptr;
    // A probe on the rider himself: only the returned tactic matters, as a yes or no to whether
    // there is a player's attack to answer. Without it no teammate is looked at.
    if (IRS2_fnRuleTryCounterAttack(&fEffortFactor, _poStrategy, _poCyclist, &poTarget, 0.0f, 100.0f, SENSATIONS_ANY, -0.01f,
                                    NO_SLOPE_LIMIT, ANY_LEADER_TYPE, 0, NO_DISTANCE_LIMIT, false)
        != eAI_Tactic_AttackCounter)
        return DECLINE;
    // Goes from the last teammate to the first and takes the first one able to attack, not the
    // strongest.
    for (int i = poStrategic->m_fn_iGetNumTeammates() - 1; i >= 0; --i)
    {
        const IRS2_SStrategicGroupMember* poMember = poStrategic->m_fn_poGetTeammate(i);
        IRS2_CAbstractCyclist* poTeammate = poMember ? poMember->m_poCyclist : nullptr;
        // The null test comes first, so the attack rule is never asked about a missing rider. Each
        // teammate is judged on his own state, and one who has collapsed is passed over.
        if (!poTeammate
            || IRS2_fnRuleTryAttack(&fEffortFactor, &poTarget, poTeammate, _poStrategy, 0.0f, 100.0f, SENSATIONS_NOT_COLLAPSED,
                                    -0.01f, NO_SLOPE_LIMIT, true)
                   != eAI_Tactic_Attack)
            continue;
        // The attack rule above only says that he can go; this call is what sends him.
        IRS2_fnLaunchTeammateAttack(poTeammate);
        // Counted only after a launch, so a search that finds nobody leaves it unchanged. The
        // count sits on the group and is shared by all the riders there who run this rule.
        ++poGroup->m_iHumanCounters;
        // One teammate at most leaves each time the rule runs.
        break;
    }
    // The rider himself goes on with his next rule.
    return DECLINE;
}
