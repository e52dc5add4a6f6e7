// The team tactics: what each strategic group's tactic asks of its leader and of the teammates
// who work for him, as roles with a target, a power, a duration and the group's effort factor.
#include "race/tactics/strategy/NormalStrategy.h"

#include "core/basic/Assert.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/StrategicGroup.h"
#include "race/server/field/Team.h"

#include <algorithm>

namespace {

// The share of the race after which a team's train no longer returns for its leader.
constexpr float TACTICS_LATE_RACE_PERCENT = 70.0f;
// A group this large rides as a peloton: its leaders fight for position.
constexpr int TACTICS_PELOTON_SIZE = 25;
// The time a protection count is kept, in seconds.
constexpr float TACTICS_PROTECTION_TIME = 20.0f;
// Upper bound for the assertion in m_fn_vSetProtection. The draw there starts from 2 and its
// random part is bounded by 2 at the most, so a drawn count stays at 4 or below.
constexpr int TACTICS_MAX_PROTECTORS = 5;

// The parameter is taken by value because Math_fnClamp writes the limited value back into its
// argument; the caller's number is left as it was.
float fnClamp01(float _fValue)
{
    Math_fnClamp(_fValue, 0.0f, 1.0f);
    return _fValue;
}

float fnNormal(const IRS2_CAbstractCyclist* _poCyclist, float _fX)
{
    return fn_fGetNormalPowerPercent(_poCyclist, _fX);
}

// An empty slot and a slot without a rider both come out as nullptr, so the loops over teammates
// need a single test.
IRS2_CAbstractCyclist* fnCyclistOf(const IRS2_SStrategicGroupMember* _poMember)
{
    return _poMember ? _poMember->m_poCyclist : nullptr;
}

// Whether a rider holds one of the race's sprinter types.
bool fnIsRaceSprinter(IRS2_CAbstractCyclist* _poCyclist)
{
    IRS2_CAbstractRace* poRace = _poCyclist->m_fn_poGetRace();
    // One shared bit between the rider's leader types and the race's sprinter mask is enough. A
    // rider without a race counts as no sprinter.
    return poRace && (_poCyclist->m_fn_iGetLeaderTypeMask() & poRace->m_fn_iGetProperty(ePropertyType_SprintersBitField)) != 0;
}

// A group behind the main group, or a rider in none.
bool fnIsBehindPeloton(const IRS2_CAbstractCyclist* _poCyclist)
{
    return _poCyclist->m_fn_iGetGroupDistance() < 0;
}

// The power of a leader fighting for his place: his normal power raised towards the top as the
// group strings out in an echelon.
float fnEchelonPower(const IRS2_CAbstractCyclist* _poLeader)
{
    // Up to an intensity of 0.5 the result is the plain normal power, and from 0.8 it is 100. With
    // a normal power of 60 and an intensity of 0.65, the ramp gives 0.15 / 0.3 = 0.5, so 60 + 40 *
    // 0.5 = 80. A leader without a group counts as intensity 0.
    const IRS2_CPeloton* poGroup = _poLeader->m_fn_poGetGroup();
    const float fIntensity = poGroup ? poGroup->m_fEchelonIntensity : 0.0f;
    const float fNormal = fnNormal(_poLeader, 1.0f);
    return fNormal + (100.0f - fNormal) * fnClamp01((fIntensity - 0.5f) / 0.3f);
}

} // namespace

// Roles are handed out again on each call, which renews those with a short duration as long as the
// tactic holds. The elapsed time only serves the countdown of the protection count.
void IRS2_CNormalStrategy::m_fn_vUpdateTactics(IRS2_CTeam& _roTeam, float _fElapsed)
{
    for (int g = 0; g < _roTeam.m_fn_iGetNumStrategicGroups(); ++g)
    {
        IRS2_CStrategicGroup* poGroup = _roTeam.m_fn_poGetStrategicGroup(g);
        IRS2_CAbstractCyclist* poLeader = poGroup ? poGroup->m_fn_poGetLeaderCyclist() : nullptr;
        // Skipping here skips the teammates too: a group whose leader is missing or not run by the
        // computer gets no roles from this pass.
        if (!poLeader || !m_fn_bIsRunByComputer(poLeader))
            continue;
        // A leader waiting for his bike keeps his role; only his call for help goes on.
        const int eRequested = poLeader->m_fn_eGetRequestedRole();
        if (poGroup->m_fn_eGetTactic() != eAI_Tactic_LeaderNeedHelp && (eRequested == eAI_Role_FRWFB || eRequested == eAI_Role_FLWFB))
            continue;
        m_fn_vApplyGroupTactic(*poGroup, _fElapsed);
    }
}

// The group must have a leader: he is used at once without a test, and m_fn_vUpdateTactics has
// already ruled out the null case.
void IRS2_CNormalStrategy::m_fn_vApplyGroupTactic(IRS2_CStrategicGroup& _roGroup, float _fElapsed)
{
    IRS2_CAbstractCyclist* poLeader = _roGroup.m_fn_poGetLeaderCyclist();
    // The target may be null. Tactics that depend on one warn about it, the others hand it on as
    // it is.
    IRS2_CAbstractCyclist* poTarget = poLeader->m_fn_poGetDecisionTarget();
    const float f = _roGroup.m_fn_fGetEffortFactor();
    // This counts slots, including those that hold no rider, so it can be larger than the number
    // of teammates who receive a role.
    const int n = _roGroup.m_fn_iGetNumTeammates();
    const float fClimb = poLeader->m_fn_fGetClimbEffort();
    const bool bArrivalNext = poLeader->m_fn_bIsNextCheckpointArrival();

    // Every teammate in order, with its index.
    auto fnForEachTeammate = [&](auto&& _fnApply) {
        // The index passed on is that of the slot. An empty slot among the first ones therefore
        // uses up a protector's place in fnProtectThenRole instead of moving the next teammate
        // into it.
        for (int i = 0; i < n; ++i)
            if (IRS2_CAbstractCyclist* poMate = fnCyclistOf(_roGroup.m_fn_poGetTeammate(i)))
                _fnApply(i, poMate);
    };
    // The same role for every teammate, at the teammate's own power.
    auto fnTeammatesRole = [&](int _eRole, auto&& _fnPower, float _fDuration) {
        // The power is worked out separately for each teammate, so a normal power follows the
        // rider who has to deliver it. A tactic that wants the leader's pace captures that value
        // beforehand.
        fnForEachTeammate([&](int, IRS2_CAbstractCyclist* poMate) {
            poMate->m_fn_bSetRole(_eRole, nullptr, _fnPower(poMate), _fDuration, f);
        });
    };
    auto fnFull = [](const IRS2_CAbstractCyclist*) { return 100.0f; };
    // The share is captured by value because the inner lambda is used after this call has
    // returned, when a reference to the parameter would dangle.
    auto fnNormalOf = [](float _fX) { return [_fX](const IRS2_CAbstractCyclist* _poCyclist) { return fnNormal(_poCyclist, _fX); }; };
    // The first teammates protect the leader, the others take a role of their own.
    auto fnProtectThenRole = [&](int _iNumProtectors, int _eRole, auto&& _fnPower, float _fDuration) {
        fnForEachTeammate([&](int i, IRS2_CAbstractCyclist* poMate) {
            if (i < _iNumProtectors)
            {
                // Protectors ride at their own normal power without a time limit, and the property
                // set next records whom they protect. The power and duration given by the caller
                // apply only to the teammates after them.
                poMate->m_fn_bSetRole(eAI_Role_ProtectCyclist, poLeader, fnNormal(poMate, 1.0f), IRS2_CYCLIST_FOREVER, f);
                poMate->m_fn_vSetProperty(ePropertyType_ProtectedCyclist, poLeader);
            }
            else
                poMate->m_fn_bSetRole(_eRole, nullptr, _fnPower(poMate), _fDuration, f);
        });
    };
    // The sprint finishes: teammates sprint for the arrival, or lead the group up to a checkpoint.
    auto fnSprintTeammates = [&]() {
        if (bArrivalNext)
            fnTeammatesRole(eAI_Role_Sprinter, fnFull, IRS2_CYCLIST_FOREVER);
        else
            fnTeammatesRole(eAI_Role_RelayRelayer, fnFull, IRS2_CYCLIST_FOREVER);
    };
    auto fnWarnNoTarget = [&]() { VZ_WARNING(poTarget != nullptr, "no target for tactic..."); };

    switch (_roGroup.m_fn_eGetTactic())
    {
    case eAI_Tactic_Sprint:
        poLeader->m_fn_bSetRoleWithSlider(eAI_Role_Sprinter, poTarget, 100.0f, IRS2_CYCLIST_FOREVER, f);
        fnSprintTeammates();
        break;
    case eAI_Tactic_TrainReturn:
        m_fn_vSetTrainReturnRole(poLeader, n, f);
        fnTeammatesRole(eAI_Role_RelayRelayer, fnNormalOf(1.0f), 15.0f);
        break;
    case eAI_Tactic_Follow:
        poLeader->m_fn_bSetRole(eAI_Role_Follower, nullptr, fn_fGetWeatherAdjustedPower(poLeader, 0.6f), IRS2_CYCLIST_FOREVER, f);
        fnTeammatesRole(eAI_Role_Follower, [](const IRS2_CAbstractCyclist* _poCyclist) { return fn_fGetWeatherAdjustedPower(_poCyclist, 0.6f); },
                        IRS2_CYCLIST_FOREVER);
        break;
    case eAI_Tactic_Nothing:
    {
        // The teammates follow at the leader's normal power rather than their own, so one value is
        // computed here and shared.
        const float fLeaderNormal = fnNormal(poLeader, 1.0f);
        poLeader->m_fn_bSetRole(eAI_Role_Follower, nullptr, fLeaderNormal, IRS2_CYCLIST_FOREVER, f);
        fnTeammatesRole(eAI_Role_Follower, [fLeaderNormal](const IRS2_CAbstractCyclist*) { return fLeaderNormal; }, IRS2_CYCLIST_FOREVER);
        break;
    }
    case eAI_Tactic_Control:
    {
        // The leader gets a fixed factor of 1.0 here; the group's effort factor goes to the
        // teammates only.
        poLeader->m_fn_bSetRole(eAI_Role_AttackPosition, nullptr, fnNormal(poLeader, 1.0f), 7.0f, 1.0f);
        // At a high effort factor fewer teammates are held back for protection and more go to
        // work. With 7 teammates, a factor of 1.0 gives min(7 / 3, 2) = 2 protectors and 0.9 gives
        // min(7 / 2, 3) = 3. The integer division leaves 2 teammates with no protector at 1.0 and
        // one at 0.9.
        const int k = f > 0.95f ? std::min(n / 3, 2) : std::min(n / 2, 3);
        fnProtectThenRole(k, eAI_Role_RelayRelayer, fnNormalOf(0.8f), 15.0f);
        break;
    }
    case eAI_Tactic_Harden:
        m_fn_vSetHardenRole(poLeader, n, f);
        fnTeammatesRole(eAI_Role_RelayRelayer, fnFull, 15.0f);
        break;
    case eAI_Tactic_Attack:
        poLeader->m_fn_bSetRoleWithSlider(eAI_Role_Attacker, poTarget, 100.0f, IRS2_CYCLIST_FOREVER, f);
        fnTeammatesRole(eAI_Role_RelayRelayer, fnNormalOf(0.4f), 15.0f);
        break;
    case eAI_Tactic_AttackCounter:
        fnWarnNoTarget();
        poLeader->m_fn_bSetRoleWithSlider(eAI_Role_AttackCounter, poTarget, 100.0f, IRS2_CYCLIST_FOREVER, f);
        fnTeammatesRole(eAI_Role_RelayRelayer, fnNormalOf(0.4f), 15.0f);
        break;
    case eAI_Tactic_LeaderNeedHelp:
    {
        const int eRequested = poLeader->m_fn_eGetRequestedRole();
        // A leader who has already requested one of the two waiting roles keeps it, since a new
        // role here would replace it. m_fn_vUpdateTactics lets this tactic through for such a
        // leader so that his teammates are still called.
        if (eRequested != eAI_Role_FRWFB && eRequested != eAI_Role_FLWFB)
            poLeader->m_fn_bSetRole(eAI_Role_RelayRelayer, nullptr, 100.0f, 10.0f, f);
        m_fn_vSetWaitingTeammates(_roGroup, f);
        break;
    }
    case eAI_Tactic_AttackPosition:
        poLeader->m_fn_bSetRole(eAI_Role_AttackPosition, nullptr, fnNormal(poLeader, 1.0f), IRS2_CYCLIST_FOREVER, f);
        fnTeammatesRole(eAI_Role_RelayRelayer, fnNormalOf(1.0f), 15.0f);
        break;
    case eAI_Tactic_AttackPositionAlone:
        poLeader->m_fn_bSetRole(eAI_Role_AttackPosition, nullptr, 100.0f, IRS2_CYCLIST_FOREVER, f);
        // With three teammates or fewer they are all protectors and the follower role goes to
        // nobody.
        fnProtectThenRole(std::min(n, 3), eAI_Role_Follower,
                          [](const IRS2_CAbstractCyclist* _poCyclist) { return fn_fGetWeatherAdjustedPower(_poCyclist, 0.6f); },
                          IRS2_CYCLIST_FOREVER);
        break;
    case eAI_Tactic_DraftRaton:
        poLeader->m_fn_bSetRole(eAI_Role_DraftRaton, nullptr, 100.0f, IRS2_CYCLIST_FOREVER, f);
        fnTeammatesRole(eAI_Role_DraftRaton, fnFull, IRS2_CYCLIST_FOREVER);
        break;
    case eAI_Tactic_FollowPilote:
    case eAI_Tactic_FollowSprinter:
    {
        m_fn_vSetFollowingLeader(poLeader, poTarget, f);
        if (bArrivalNext)
            fnTeammatesRole(eAI_Role_RelayRelayer, fnFull, 15.0f);
        else
        {
            // Away from the finish the teammates match the leader's normal power; when the arrival
            // is next they relay at full power instead.
            const float fLeaderNormal = fnNormal(poLeader, 1.0f);
            fnTeammatesRole(eAI_Role_Follower, [fLeaderNormal](const IRS2_CAbstractCyclist*) { return fLeaderNormal; },
                            IRS2_CYCLIST_FOREVER);
        }
        break;
    }
    case eAI_Tactic_SprintAndFollow:
        poLeader->m_fn_bSetRoleWithSlider(eAI_Role_SprintAndFollow, poTarget, 100.0f, IRS2_CYCLIST_FOREVER, f);
        fnSprintTeammates();
        break;
    case eAI_Tactic_FreeEffort:
        poLeader->m_fn_bSetRole(eAI_Role_FreeEffort, nullptr, 100.0f * fClimb, IRS2_CYCLIST_FOREVER, f);
        fnTeammatesRole(eAI_Role_RelayRelayer, fnNormalOf(1.0f), 15.0f);
        break;
    case eAI_Tactic_Pilote:
        poLeader->m_fn_bSetRole(eAI_Role_Pilote, nullptr, 100.0f, IRS2_CYCLIST_FOREVER, f);
        fnTeammatesRole(eAI_Role_RelayRelayer, fnFull, 15.0f);
        break;
    case eAI_Tactic_Escape:
        // Alone he rides his climbing pace; with his teammates he takes turns at his normal one.
        if (n == 0)
            poLeader->m_fn_bSetRole(eAI_Role_RelayRelayer, nullptr, 100.0f * fClimb, 10.0f, f);
        else
            poLeader->m_fn_bSetRole(eAI_Role_RelayRelayer, nullptr, fnNormal(poLeader, 1.0f) * fClimb, 7.0f, f);
        fnTeammatesRole(eAI_Role_RelayRelayer, fnFull, 15.0f);
        break;
    case eAI_Tactic_MetsLeFeuAuBitume:
        poLeader->m_fn_bSetRole(eAI_Role_AttackPosition, nullptr, fnNormal(poLeader, 1.0f), 7.0f, f);
        fnForEachTeammate([&](int, IRS2_CAbstractCyclist* poMate) {
            // The teammate who is the decision target is the one sent to attack. If the target is
            // null or rides outside this group, nobody attacks and the teammates all relay at 0.8.
            if (poMate == poTarget)
                poMate->m_fn_bSetRoleWithSlider(eAI_Role_Attacker, poTarget, 100.0f, IRS2_CYCLIST_FOREVER, f);
            else
                poMate->m_fn_bSetRole(eAI_Role_RelayRelayer, nullptr, fnNormal(poMate, 0.8f), 15.0f, f);
        });
        break;
    case eAI_Tactic_ProtectCyclist:
        poLeader->m_fn_bSetRole(eAI_Role_Follower, nullptr, fnNormal(poLeader, 1.0f), IRS2_CYCLIST_FOREVER, f);
        m_fn_vSetProtection(_roGroup, _fElapsed, f);
        break;
    case eAI_Tactic_WarnRaton:
        fnWarnNoTarget();
        poLeader->m_fn_bSetRoleWithSlider(eAI_Role_WarnRaton, poTarget, fnNormal(poLeader, 1.0f), IRS2_CYCLIST_FOREVER, f);
        fnTeammatesRole(eAI_Role_RelayRelayer, fnNormalOf(1.0f), 15.0f);
        break;
    case eAI_Tactic_Grupetto:
        poLeader->m_fn_bSetRole(eAI_Role_RelayRelayer, nullptr, fnNormal(poLeader, 1.0f) * fClimb, 15.0f, f);
        fnTeammatesRole(eAI_Role_RelayRelayer, [fClimb](const IRS2_CAbstractCyclist* _poCyclist) { return fnNormal(_poCyclist, 1.0f) * fClimb; },
                        15.0f);
        break;
    default:
        // An unknown tactic is reported and sets no role, so the riders are left with what they
        // had.
        VZ_REPORT("falsex", "uncoded tactic case");
        break;
    }
}

void IRS2_CNormalStrategy::m_fn_vSetTrainReturnRole(IRS2_CAbstractCyclist* _poLeader, int _iNumTeammates, float _fFactor)
{
    const float p = _poLeader->m_fn_fGetRacePercentage();
    const IRS2_CPeloton* poGroup = _poLeader->m_fn_poGetGroup();
    const int iGroupSize = poGroup ? poGroup->m_fn_iGetNumCyclists() : 1;
    // With teammates at hand, the team works until 75 percent of the race, and after that on
    // slopes below 0.07 or for a race sprinter. At 80 percent on a slope of 0.08, a leader who is
    // no sprinter, in a group of 10, falls through to relaying himself.
    const bool bTeamWorks = _iNumTeammates > 0
                            && (p < 75.0f || _poLeader->m_fn_fGetHalfSlope() < 0.07f || fnIsRaceSprinter(_poLeader));
    if (bTeamWorks || p < TACTICS_LATE_RACE_PERCENT || iGroupSize > TACTICS_PELOTON_SIZE)
    {
        // Outside the first four of his group he moves up; among them he rides easy.
        const IRS2_CAbstractCyclist* poHead = poGroup ? poGroup->m_fn_poGetHead() : _poLeader;
        // With the head in place 1, a leader in place 5 moves up (1 + 3 < 5) and one in place 4
        // does not. Without a group he is compared with himself, so he rides easy.
        if (poHead->m_fn_iGetPlace() + 3 < _poLeader->m_fn_iGetPlace())
            _poLeader->m_fn_bSetRole(eAI_Role_AttackPosition, nullptr, fnEchelonPower(_poLeader), IRS2_CYCLIST_FOREVER, _fFactor);
        else
            _poLeader->m_fn_bSetRole(eAI_Role_FreeEffort, nullptr, fnNormal(_poLeader, 0.4f), IRS2_CYCLIST_FOREVER, _fFactor);
    }
    else
        _poLeader->m_fn_bSetRole(eAI_Role_RelayRelayer, nullptr, fnNormal(_poLeader, 1.0f), 10.0f, _fFactor);
}

// Either the leader fights for position while others do the work, or he relays himself with a
// power that grows late in the race.
void IRS2_CNormalStrategy::m_fn_vSetHardenRole(IRS2_CAbstractCyclist* _poLeader, int _iNumTeammates, float _fFactor)
{
    const float c = _poLeader->m_fn_fGetClimbEffort();
    const float x = _poLeader->m_fn_fGetWindExposure();
    const float p = _poLeader->m_fn_fGetRacePercentage();
    const IRS2_CPeloton* poGroup = _poLeader->m_fn_poGetGroup();
    const int iGroupSize = poGroup ? poGroup->m_fn_iGetNumCyclists() : 1;
    const bool bBehind = fnIsBehindPeloton(_poLeader);
    // Being behind the main group rules out the last two conditions but not the first: with two
    // teammates or more he still goes for position early in the race, in strong wind exposure or
    // as a race sprinter.
    if ((_iNumTeammates > 1 && (p < TACTICS_LATE_RACE_PERCENT || x > 0.8f || fnIsRaceSprinter(_poLeader)))
        || (p < TACTICS_LATE_RACE_PERCENT && !bBehind) || (iGroupSize > TACTICS_PELOTON_SIZE && !bBehind))
        _poLeader->m_fn_bSetRole(eAI_Role_AttackPosition, nullptr, fnEchelonPower(_poLeader), 7.0f, _fFactor);
    else
    {
        const float fNormal = fnNormal(_poLeader, 1.0f);
        // The ramp runs from 70 to 85 percent of the race. A normal power of 60 gives 80 at 77.5
        // percent and 100 from 85 on, before the climb effort scales it. Below 70 percent the
        // clamp keeps it at the normal power.
        const float fPower = (fNormal + (100.0f - fNormal) * fnClamp01((p - 70.0f) / 15.0f)) * c;
        _poLeader->m_fn_bSetRole(eAI_Role_RelayRelayer, nullptr, fPower, 7.0f, _fFactor);
    }
}

void IRS2_CNormalStrategy::m_fn_vSetWaitingTeammates(IRS2_CStrategicGroup& _roGroup, float _fFactor)
{
    IRS2_CAbstractCyclist* poLeader = _roGroup.m_fn_poGetLeaderCyclist();
    const float fLeaderSpeed = poLeader->m_fn_fGetSplineSpeed();
    const float s = poLeader->m_fn_fGetHalfSlope();
    // The gap tolerated ahead of the leader shrinks as the road steepens: 8 on the flat or
    // downhill, 5 at a slope of 0.05, and 2 from 0.1 on.
    const float a = 8.0f - 6.0f * fnClamp01(s / 0.1f);
    for (int i = 0; i < _roGroup.m_fn_iGetNumTeammates(); ++i)
    {
        IRS2_CAbstractCyclist* poMate = fnCyclistOf(_roGroup.m_fn_poGetTeammate(i));
        if (!poMate)
            continue;
        // A positive distance means the teammate is ahead of the leader, a positive speed
        // difference that he is drawing away.
        const float d = poMate->m_fn_fGetSplinePosition() - poLeader->m_fn_fGetSplinePosition();
        const float v = poMate->m_fn_fGetSplineSpeed() - fLeaderSpeed;
        // Teammates within the tolerated gap or behind the leader ride at full power. Beyond it
        // the wanted speed drops: with a gap limit of 8, a lead of 20 at equal speed gives 1 - 12
        // / 24 = 0.5 of the leader's speed. It reaches zero once lead plus twice the speed
        // difference is four times the limit.
        if (d > a)
        {
            // Ahead of his leader he eases off the more the further ahead and faster he rides.
            float fSpeed = (1.0f - fnClamp01((d + 2.0f * v - a) / (3.0f * a))) * fLeaderSpeed;
            float fPower = poMate->m_fn_fGetPowerForSpeedHere(&fSpeed, 1);
            // The lower limit is below zero on purpose of slowing down: a negative power is passed
            // on to the role as it is.
            Math_fnClamp(fPower, -150.0f, 100.0f);
            poMate->m_fn_bSetRole(eAI_Role_FreeEffort, nullptr, fPower, 10.0f, _fFactor);
        }
        else
            poMate->m_fn_bSetRole(eAI_Role_RelayRelayer, nullptr, 100.0f, 10.0f, _fFactor);
    }
}

void IRS2_CNormalStrategy::m_fn_vSetFollowingLeader(IRS2_CAbstractCyclist* _poLeader, IRS2_CAbstractCyclist* _poTarget,
                                                    float _fFactor)
{
    VZ_WARNING(_poTarget != nullptr, "no target for tactic...");
    IRS2_CAbstractCyclist* poPilote = _poLeader->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    // The train is joined only when the wanted pilote changes or no pilote is set. Later passes
    // with the same target skip this and just renew the role.
    if (_poTarget != _poLeader->m_fn_poGetCyclistProperty(ePropertyType_WantedPilote) || !poPilote)
    {
        // His old pilote no longer leads him out.
        if (poPilote && poPilote->m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter) == _poLeader)
            poPilote->m_fn_vSetProperty(ePropertyType_FollowingSprinter, static_cast<IRS2_CAbstractCyclist*>(nullptr));
        _poLeader->m_fn_vSetProperty(ePropertyType_WantedPilote, _poTarget);
        if (_poTarget)
            _poLeader->m_fn_vJoinSprintTrain(_poTarget, 0);
    }
    // Read again because joining the train above may have changed the property, which makes the
    // earlier pointer stale.
    poPilote = _poLeader->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    VZ_ASSERT(poPilote != nullptr, "Property not initialized!");
    _poLeader->m_fn_bSetRole(eAI_Role_FollowPilote, poPilote, 100.0f, IRS2_CYCLIST_FOREVER, _fFactor);
}

// The number of protectors and its timer are stored on the leader, so the choice lasts from one
// update to the next.
void IRS2_CNormalStrategy::m_fn_vSetProtection(IRS2_CStrategicGroup& _roGroup, float _fElapsed, float _fFactor)
{
    IRS2_CAbstractCyclist* poLeader = _roGroup.m_fn_poGetLeaderCyclist();
    const int n = _roGroup.m_fn_iGetNumTeammates();
    const float fTimer = poLeader->m_fn_fGetProtectorTimer() - _fElapsed;
    poLeader->m_fn_vSetProtectorTimer(fTimer);
    // With fewer than three teammates they all protect. The timer is left at zero so that a count
    // is drawn at once when the group grows to three.
    if (n < 3)
    {
        poLeader->m_fn_vSetNumProtectCyclists(n);
        poLeader->m_fn_vSetProtectorTimer(0.0f);
    }
    else if (fTimer <= 0.0f)
    {
        // The upper bound of the random part is 1 for three teammates and 2 for four or more, so
        // the count never exceeds the group size. Keeping it for a set time stops the roles from
        // changing at each update.
        poLeader->m_fn_vSetNumProtectCyclists(2 + m_roRace.m_fn_poGetRandom()->m_fn_iGetIntRange(0, std::min(n - 1, 3) - 1));
        poLeader->m_fn_vSetProtectorTimer(TACTICS_PROTECTION_TIME);
    }
    const int iNumProtectCyclists = poLeader->m_fn_iGetNumProtectCyclists();
    VZ_ASSERT(iNumProtectCyclists <= TACTICS_MAX_PROTECTORS, "bad number of teammates for protection");

    // The last teammates ride beside him; those before them follow at his pace.
    const int iFirstProtector = n - std::min(n, iNumProtectCyclists);
    const float fLeaderNormal = fnNormal(poLeader, 1.0f);
    for (int i = 0; i < n; ++i)
    {
        IRS2_CAbstractCyclist* poMate = fnCyclistOf(_roGroup.m_fn_poGetTeammate(i));
        if (!poMate)
            continue;
        if (i >= iFirstProtector)
        {
            // A protector rides at his own normal power, while the followers below are given the
            // leader's.
            poMate->m_fn_bSetRole(eAI_Role_ProtectCyclist, poLeader, fnNormal(poMate, 1.0f), IRS2_CYCLIST_FOREVER, _fFactor);
            poMate->m_fn_vSetProperty(ePropertyType_ProtectedCyclist, poLeader);
        }
        else
            poMate->m_fn_bSetRole(eAI_Role_Follower, nullptr, fLeaderNormal, IRS2_CYCLIST_FOREVER, _fFactor);
    }
}
