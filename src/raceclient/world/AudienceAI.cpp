/*
 * Decides and carries out, tick by tick, how two kinds of roadside spectator react to the race.
 * Each OnUpdate fills a view from the race and the spectator's own state, passes it to a plain
 * decision function and writes the answer into command 0 before m_fn_vMoveAndAnimate runs. The
 * widing kind gets its targets as world points; the running kind stores a rider index, and
 * m_fn_bStates moves it by distance and line on the spline. m_oPlace needs the spectator's
 * distance, and for widing its step, before the first tick, since the code here only reads or
 * advances them.
 */
#include "raceclient/world/AudienceAI.h"

#include "core/basic/Assert.h"
#include "core/tools/MathTool.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/RaceAbstract.h"
#include "scene/Camera.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"
#include "world/roadside/Actor.h"
#include "world/roadside/AnimSet.h"
#include "world/roadside/AudienceContext.h"

#include <algorithm>
#include <cmath>

namespace
{

// The race above this time factor: spectators go back to their spots.
constexpr float s_fFastTimeFactor = 2.0f;
// A widing spectator steps forward while the approaching group's gap lies in this window.
constexpr float s_fStepForwardFrom = 25.0f;
constexpr float s_fStepForwardTo = 200.0f;
// Beyond this gap the gap is measured half along the road, half in a straight line.
constexpr float s_fStraightGapFrom = 2.0f;
// Fixed, because without a group there is no leader whose speed could set the pace.
constexpr float s_fNoGroupWalkSpeed = 2.5f;
// A fresh value between this and the next limit is drawn for each walk forward, so neighbours
// differ in pace.
constexpr float s_fMinForwardSpeed = 1.2f;
constexpr float s_fMaxForwardSpeed = 2.2f;
// A rider ahead of the leader must be this far beyond the spectator.
constexpr float s_fWidingRoomAhead = 10.0f;
constexpr float s_fRunningRoomAhead = 6.0f;
constexpr float s_fAheadClear = 2.0f;
constexpr float s_fWidingBlockRadius = 7.0f;
constexpr float s_fRunnerCrowdRadius = 30.0f;
// Running: a group is passing while its leader is less than this beyond the spectator.
constexpr float s_fPassingAhead = 2.0f;
constexpr int s_iLargestFollowedGroup = 16;
constexpr float s_fStartGap = 0.5f;
constexpr float s_fFastestFollowed = 8.333f;
// A share of the road's width, as lines run from 0 at the left border to 1 at the right: the
// runner keeps about this far to its own side of the rider.
constexpr float s_fRunLine = 0.17f;
// Riders attacking: AI actions 12 to 15.
constexpr int s_iFirstAttack = 12;
constexpr int s_iLastAttack = 15;
// A photographer flashes at a camera this close (squared) and this much in front of it.
constexpr float s_fFlashReach2 = 1600.0f;
// Compared with a cosine, so the camera may stand up to about 49 degrees off the facing axis.
constexpr float s_fFlashFacing = 0.65f;
constexpr float s_fFlashNearLeader = 12.0f;
constexpr int s_iNumFlashes = IRC2_CWorld::s_iNumFlashes;
constexpr int s_iRaceCameraMode = IRC2_CCameraManager::s_iModeRace;
// Lines of the two spots and how fast a runner walks back across the road.
constexpr float s_fSpotLineRight = 1.1f;
constexpr float s_fSpotLineLeft = -0.1f;
constexpr float s_fWalkBackAcross = 0.5f;
constexpr float s_fFaceAhead = 3.0f;

// Looked up at each use instead of being kept from the constructor, because the actors may outlive
// the race. Callers have to handle null.
IRC2_CRace_Abstract* fnRace() { return IRC2_fnGetClientContext().m_poCurrent; }

// The race's pace, whether the spectator was ticked on the race's previous frame (an off-screen
// one is re-placed at once), and its own state and command.
void fnSeeSelf(IRC2_SSpectatorView& _roView, const AudienceAISpot& _roAI, const AI_SCommand& _roCommand,
               const IRC2_CRace_Abstract& _roRace)
{
    _roView.m_bFastRace = _roRace.m_fn_fGetTimeFactor() > s_fFastTimeFactor;
    // The comparison is exact: any difference between the two clocks counts as a missed frame and
    // leads to a placement at once instead of a walk.
    _roView.m_bTickedLastFrame = _roAI.GetPreviousTime() == _roRace.m_fn_fGetPreviousDisplayClock();
    _roView.m_iState = _roAI.m_fn_iGetState();
    _roView.m_iKind = _roCommand.m_iKind;
    _roView.m_fTimeInState = _roAI.GetTimeInState();
}

// The leader of the first group (from group 0) whose leader is before a spline position.
IRC2_CGroup* fnFirstGroupBefore(IRC2_CRace_Abstract& _roRace, float _fPosition, IRC2_CCyclist** _ppoLeader)
{
    // Takes the first match in the peloton's own group order. With leaders at 520, 480 and 300 and
    // a position of 500, group 0 is skipped, even if its last riders are still to come, and group
    // 1 is returned.
    IRC2_CPeloton& roPeloton = _roRace.m_fn_roGetPeloton();
    for (int i = 0; i < roPeloton.m_fn_iGetNumGroups(); ++i)
    {
        IRC2_CGroup* poGroup = roPeloton.m_fn_poGetGroup(i);
        // An empty group has no leader to measure from, so it is passed over without ending the
        // search.
        if (poGroup == nullptr || poGroup->m_fn_iGetNumCyclists() == 0)
            continue;
        IRC2_CCyclist* poLeader = poGroup->m_fn_poGetCyclist(0);
        // Strictly before: a leader exactly level with the position no longer counts.
        if (poLeader != nullptr && poLeader->m_fn_fGetDisplayedPosition() < _fPosition)
        {
            *_ppoLeader = poLeader;
            return poGroup;
        }
    }
    // The leader argument is left untouched here, so callers set it to null beforehand and test
    // the returned group.
    return nullptr;
}

// Whether the rider ahead of the leader, if any, is more than _fMargin beyond a spline position.
bool fnAheadBeyond(const IRC2_CCyclist& _roLeader, float _fPosition, float _fMargin)
{
    const IRC2_CCyclist* poAhead = _roLeader.m_fn_poGetCyclistAhead();
    // No rider ahead counts as room enough. Otherwise the margin is strict: with a margin of 10
    // and a spectator at 500, a rider at 510 still blocks and one at 510.5 does not.
    return poAhead == nullptr || poAhead->m_fn_fGetDisplayedPosition() - _fPosition > _fMargin;
}

// Another running spectator of the audience in the running state within a radius; with
// _bSameTime only one ticked at that time, with _iSide >= 0 only one of that road side.
bool fnRunnerNear(const AI* _poSelf, const Actor& _roActor, float _fRadius, bool _bSameTime, int _iSide)
{
    const auto* pvecRunners = AudienceContext_fnGet().m_pvecRunners;
    if (pvecRunners == nullptr)
        return false;
    for (const std::unique_ptr<AudienceActor>& rpoRunner : *pvecRunners)
    {
        const AI* poAI = rpoRunner ? rpoRunner->GetAI() : nullptr;
        // A runner walking back is still in eRunning, so it counts as near until it stands again.
        if (poAI == nullptr || poAI == _poSelf || poAI->m_fn_iGetState() != AudienceAIRunning::eRunning)
            continue;
        // Leaves out a runner that stayed in eRunning but was not ticked at this clock, whose
        // position may be stale.
        if (_bSameTime && poAI->GetTime() != _poSelf->GetTime())
            continue;
        if (_iSide >= 0 && rpoRunner->GetRoadSide() != _iSide)
            continue;
        if (rpoRunner->DistanceTo(_roActor.GetTranslate()) <= _fRadius)
            return true;
    }
    return false;
}

} // namespace

// --- The rules -----------------------------------------------------------------------------------

IRC2_EWidingDecision IRC2_fn_eDecideWiding(const IRC2_SWidingView& _roView)
{
    // The tests run from strongest to weakest, so their order matters. A fast race overrides
    // everything, and once the spectator is at its spot nothing more is ordered.
    if (_roView.m_bFastRace)
        return _roView.m_iState != AudienceAIWiding::eSpot ? IRC2_eWiding_ShowAtSpot : IRC2_eWiding_Nothing;
    const bool bWalking = _roView.m_iState == AudienceAIWiding::eWalking;
    // After a missed frame nobody saw the spectator move, so it is put straight where it would
    // stand by now. Here the lower limit is the approach distance, not 25: at a gap of 18 with an
    // approach distance of 9 it appears at the road, though it would no longer set out on foot.
    if (!_roView.m_bTickedLastFrame)
        return _roView.m_bApproaching && _roView.m_bRoomAhead && !_roView.m_bBlocked &&
                       _roView.m_fGap >= _roView.m_fApproachDistance && _roView.m_fGap <= s_fStepForwardTo
                   ? IRC2_eWiding_ShowAtRoad
                   : IRC2_eWiding_ShowAtSpot;
    // Handled before the walking test, so a spectator still on its way to the road turns round
    // when the group is gone.
    if (!_roView.m_bApproaching)
        return _roView.m_iKind == AI_SCommand::eToRoad ? IRC2_eWiding_WalkBackNoGroup : IRC2_eWiding_StayAtSpot;
    // A walk under way is finished before the gap is looked at again, which keeps the spectator
    // from turning back and forth.
    if (bWalking)
        return IRC2_eWiding_Nothing;
    // Inside the window this returns in either case, so the walk back below is reached only
    // outside it or when the way is blocked. The second spent in the present state keeps a
    // spectator from setting out again straight after returning.
    if (_roView.m_bRoomAhead && !_roView.m_bBlocked && _roView.m_fGap >= s_fStepForwardFrom && _roView.m_fGap <= s_fStepForwardTo)
        return _roView.m_iKind != AI_SCommand::eToRoad && _roView.m_fTimeInState >= 1.0f && _roView.m_bAheadClear
                   ? IRC2_eWiding_WalkToRoad
                   : IRC2_eWiding_Nothing;
    // Between the approach distance and 25 neither rule applies and the spectator stays where it
    // is. With an approach distance of 14.4 it may set out at a gap of 120, holds at 20 and goes
    // back at 14.
    if (_roView.m_fGap < _roView.m_fApproachDistance && _roView.m_iKind != AI_SCommand::eAtSpot)
        return IRC2_eWiding_WalkBack;
    return IRC2_eWiding_Nothing;
}

// Works like the widing rules, but a missed frame may put the spectator straight into a run. Start
// and ShowRunning are returned only while a group is passing, which the caller relies on when it
// reads the leader.
IRC2_ERunningDecision IRC2_fn_eDecideRunning(const IRC2_SRunningView& _roView)
{
    if (_roView.m_bFastRace)
        return _roView.m_iState != AudienceAIRunning::eStanding ? IRC2_eRunning_ShowAtSpot : IRC2_eRunning_Nothing;
    if (!_roView.m_bTickedLastFrame)
        return _roView.m_bPassing && _roView.m_bStartAllowed ? IRC2_eRunning_ShowRunning : IRC2_eRunning_ShowAtSpot;
    // Comes back on each tick without a group; repeating it is harmless, as it only sets the same
    // command again.
    if (!_roView.m_bPassing)
        return IRC2_eRunning_Stop;
    // Both are needed: in eRunning with the command at eAtSpot the spectator is already walking
    // back, and the limits below no longer concern it.
    const bool bRunning = _roView.m_iState == AudienceAIRunning::eRunning && _roView.m_iKind == AI_SCommand::eToRoad;
    if (_roView.m_iState != AudienceAIRunning::eRunning && _roView.m_bStartAllowed && _roView.m_iKind != AI_SCommand::eToRoad &&
        _roView.m_fTimeInState >= 1.0f && _roView.m_bAheadClear)
        return IRC2_eRunning_Start;
    // Ends a run after seven seconds, or earlier when the rider speeds up, loses the lead of his
    // group or comes too near the runner's border.
    if (bRunning && (_roView.m_fTimeInState >= IRC2_CAudienceAIRunning::s_fMaxRunTime || !_roView.m_bCanFollow))
        return IRC2_eRunning_Stop;
    return IRC2_eRunning_Nothing;
}

bool IRC2_fn_bRunnerMayStart(bool _bRoomAhead, int _iNumCyclists, bool _bAttacker, float _fGap, bool _bCrowded)
{
    // Covers the sizes that would otherwise be accepted, so in effect a group of up to 16 is
    // followed only if none of its riders attacks. Ten calm riders at a gap of 0.4 allow a start;
    // 17 never do.
    const bool bBusy = _iNumCyclists >= 1 && _iNumCyclists <= s_iLargestFollowedGroup && _bAttacker;
    return _bRoomAhead && _iNumCyclists <= s_iLargestFollowedGroup && !bBusy && _fGap <= s_fStartGap && !_bCrowded;
}

float IRC2_fn_fApproachDistance(float _fLeaderSpeed, int _iNumCyclists)
{
    const float fDistance = 3.5f + (9.0f - 3.5f) * Math_fnGetRatio(_fLeaderSpeed, 3.0f, 10.0f);
    // The step at 30 is sharp: if the speed gives 6.25, a group of 29 keeps 6.25 and a group of 30
    // gets 10, so a big group sends spectators back earlier.
    return _iNumCyclists >= 30 ? fDistance * 1.6f : fDistance;
}

float IRC2_fn_fWalkBackSpeed(float _fLeaderSpeed) { return 1.4f + (3.0f - 1.4f) * Math_fnGetRatio(_fLeaderSpeed, 2.0f, 20.0f); }

// The remainder of a negative number is negative in C++, so the count is added and the remainder
// taken again. With twelve flashes, -1 becomes 11 and 25 becomes 1.
int IRC2_fn_iFlashEmitter(int _iAIId) { return ((_iAIId % s_iNumFlashes) + s_iNumFlashes) % s_iNumFlashes; }

bool IRC2_fn_bFacesCamera(const Scene_CMatrix3& _roRotation, const Scene_CPoint3& _roPosition, const Scene_CPoint3& _roCamera)
{
    const Scene_CPoint3 d = _roCamera - _roPosition;
    const float fLength2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // Tested on the square, so the reach is 40. A camera exactly at the spectator has no direction
    // and is refused, which also avoids dividing by zero below.
    if (fLength2 > s_fFlashReach2 || fLength2 <= 0.0f)
        return false;
    const Scene_CPoint3 oFacing = _roRotation.GetRow(0);
    const float fLength = std::sqrt(fLength2);
    // The dot product over the length is the cosine of the angle to the facing axis. A camera 20
    // away and 15 along that axis gives 0.75 and passes; 12 along it gives 0.6 and fails.
    return (oFacing.x * d.x + oFacing.y * d.y + oFacing.z * d.z) / fLength >= s_fFlashFacing;
}

// --- Widing ----------------------------------------------------------------------------------------

IRC2_CAudienceAIWiding::IRC2_CAudienceAIWiding(Actor* _poActor, IRC2_CRace_Abstract* _poRace) : AudienceAIWiding(_poActor)
{
    // The race is only checked, not stored; each tick asks the client context for the current one.
    VZ_ASSERT(_poRace != nullptr, "Bad parameter");
}

void IRC2_CAudienceAIWiding::OnUpdate()
{
    AI_SCommand* poCommand = GetCommand(0);
    IRC2_CRace_Abstract* poRace = fnRace();
    CStageData* poStage = poRace != nullptr ? poRace->m_fn_poGetStage() : nullptr;
    if (!VZ_CHECK(poCommand != nullptr, "No command") || poRace == nullptr || poStage == nullptr || m_poActor == nullptr)
    {
        // Without a race the last command stays as it is, and the actor still gets its move and
        // animation.
        m_fn_vMoveAndAnimate();
        return;
    }
    IRC2_SWidingView oView;
    fnSeeSelf(oView, *this, *poCommand, *poRace);
    IRC2_CCyclist* poLeader = nullptr;
    // Everything filled in below depends on this group; without one the view keeps its defaults
    // and poLeader stays null.
    IRC2_CGroup* poGroup = fnFirstGroupBefore(*poRace, m_oPlace.m_fDistance, &poLeader);
    if (poGroup != nullptr)
    {
        oView.m_bApproaching = true;
        oView.m_fGap = m_oPlace.m_fDistance - poLeader->m_fn_fGetDisplayedPosition();
        // On a bend the road is longer than the line of sight, so the two are averaged: 40 along
        // the road and 30 straight give 35. Very close leaders keep the plain spline gap.
        if (oView.m_fGap >= s_fStraightGapFrom)
            oView.m_fGap = 0.5f * (m_poActor->GetTranslate() - poLeader->m_fn_roGetWorldPosition()).Length() + 0.5f * oView.m_fGap;
        oView.m_fApproachDistance = IRC2_fn_fApproachDistance(poLeader->m_fn_fGetDisplayedSpeed(), poGroup->m_fn_iGetNumCyclists());
        oView.m_bRoomAhead = fnAheadBeyond(*poLeader, m_oPlace.m_fDistance, s_fWidingRoomAhead);
        oView.m_bAheadClear = fnAheadBeyond(*poLeader, m_oPlace.m_fDistance, s_fAheadClear);
        // Side -1 accepts runners from both sides of the road, since any of them near the edge
        // would be in the way.
        oView.m_bBlocked = fnRunnerNear(this, *m_poActor, s_fWidingBlockRadius, true, -1);
    }
    const Scene_CPoint3 oSpot = poStage->fnSplineToWorld(m_iSampleIndex, m_oBaseOffset);
    Scene_CPoint3 oForwardOffset = m_oBaseOffset;
    // The step is added to the offset's x alone, so its sign decides which way across the road the
    // spectator goes.
    oForwardOffset.x += m_oPlace.m_fStep;
    switch (IRC2_fn_eDecideWiding(oView))
    {
    case IRC2_eWiding_Nothing:
        break;
    case IRC2_eWiding_WalkToRoad:
        poCommand->m_oPoint = poStage->fnSplineToWorld(m_iSampleIndex, oForwardOffset);
        poCommand->m_iKind = AI_SCommand::eToRoad;
        poCommand->m_fSpeed = GetRandomGenerator().m_fn_fGetFloatRange(s_fMinForwardSpeed, s_fMaxForwardSpeed);
        poCommand->m_iTeleport = 0;
        break;
    case IRC2_eWiding_WalkBack:
        poCommand->m_oPoint = oSpot;
        poCommand->m_iKind = AI_SCommand::eAtSpot;
        // The leader is not null here, because WalkBack is only decided when a group is
        // approaching.
        poCommand->m_fSpeed = IRC2_fn_fWalkBackSpeed(poLeader->m_fn_fGetDisplayedSpeed());
        poCommand->m_iTeleport = 0;
        break;
    case IRC2_eWiding_WalkBackNoGroup:
        poCommand->m_oPoint = oSpot;
        poCommand->m_fSpeed = s_fNoGroupWalkSpeed;
        poCommand->m_iKind = AI_SCommand::eAtSpot;
        poCommand->m_iTeleport = 0;
        break;
    // Point and speed keep their old values; only a pending order to the road or a teleport is
    // cancelled.
    case IRC2_eWiding_StayAtSpot:
        poCommand->m_iKind = AI_SCommand::eAtSpot;
        poCommand->m_iTeleport = 0;
        break;
    case IRC2_eWiding_ShowAtSpot:
        poCommand->m_oPoint = oSpot;
        poCommand->m_iKind = AI_SCommand::eAtSpot;
        poCommand->m_fSpeed = 0.0f;
        poCommand->m_iTeleport = 1;
        // The state is set directly, as there is no walk whose end could bring it about; the
        // command above is complete by then.
        m_fn_iSetState(eSpot);
        break;
    case IRC2_eWiding_ShowAtRoad:
        poCommand->m_oPoint = poStage->fnSplineToWorld(m_iSampleIndex, oForwardOffset);
        poCommand->m_iKind = AI_SCommand::eToRoad;
        poCommand->m_fSpeed = 0.0f;
        poCommand->m_iTeleport = 1;
        m_fn_iSetState(eRoadEdge);
        break;
    }
    m_fn_vMoveAndAnimate();
    // Comes after the move, so that the flash starts from where the actor stands on this tick.
    m_fn_vFlash(*poRace);
}

// Runs on every tick but gets past the first test only at the road edge with the order to the road
// still in force, so a spectator about to go back does not flash.
void IRC2_CAudienceAIWiding::m_fn_vFlash(IRC2_CRace_Abstract& _roRace)
{
    const AI_SCommand* poCommand = GetCommand(0);
    AnimSet* poSet = m_poActor->GetAnimSet();
    if (poCommand == nullptr || m_fn_iGetState() != eRoadEdge || poCommand->m_iKind != AI_SCommand::eToRoad || poSet == nullptr)
        return;
    const Scene_CPoint3& roFlash = poSet->GetFlashPosition();
    // A position left at its default value marks an animation set without a flash.
    if (roFlash == Scene_CPoint3())
        return;
    IRC2_CCameraManager& roCameras = _roRace.m_fn_roGetCameraManager();
    // In any mode but the race camera a flash is allowed at once. In race mode the leader of the
    // followed rider's group has to be within 12 of the spectator, before or beyond it; if there
    // is no such leader, it is allowed too.
    bool bAllowed = roCameras.m_fn_iGetMode() != s_iRaceCameraMode;
    if (!bAllowed)
    {
        const IRC2_CCyclist* poFollowed = roCameras.m_fn_poGetFollowedCyclist();
        const IRC2_CGroup* poGroup = poFollowed != nullptr ? poFollowed->m_fn_poGetGroup() : nullptr;
        const IRC2_CCyclist* poLeader = poGroup != nullptr && poGroup->m_fn_iGetNumCyclists() > 0 ? poGroup->m_fn_poGetCyclist(0) : nullptr;
        bAllowed = poLeader == nullptr ||
                   std::fabs(poLeader->m_fn_fGetDisplayedPosition() - m_oPlace.m_fDistance) <= s_fFlashNearLeader;
    }
    const Scene_CCamera* poCamera = roCameras.m_fn_poGetCamera();
    if (!bAllowed || poCamera == nullptr)
        return;
    const Scene_CPoint3 oPosition = m_poActor->GetTranslate();
    const Scene_CMatrix3 oRotation = m_poActor->GetRotate();
    if (!IRC2_fn_bFacesCamera(oRotation, oPosition, poCamera->GetWorldTranslate()))
        return;
    // The flash position is mirrored in x and turned with the actor, then moved 0.2 along the
    // facing axis.
    const Scene_CPoint3 oHand = oPosition + oRotation * Scene_CPoint3(-roFlash.x, roFlash.y, roFlash.z) + oRotation.GetRow(0) * 0.2f;
    // Spectators whose ids differ by a multiple of the number of flashes share an emitter.
    _roRace.m_fn_roGetWorld().m_fn_vFireFlash(IRC2_fn_iFlashEmitter(GetID()), GetTime(), oHand, oRotation);
}

// --- Running ---------------------------------------------------------------------------------------

IRC2_CAudienceAIRunning::IRC2_CAudienceAIRunning(Actor* _poActor, IRC2_CRace_Abstract* _poRace) : AudienceAIRunning(_poActor)
{
    VZ_ASSERT(_poRace != nullptr, "Bad parameter");
}

bool IRC2_CAudienceAIRunning::m_fn_bOwnSideIsRight() const
{
    const AudienceActor* poActor = GetAudienceActor();
    // Without an audience actor the right side is assumed, so the line rules below still have a
    // side to work with.
    return poActor == nullptr || poActor->GetRoadSide() != 0;
}

IRC2_CCyclist* IRC2_CAudienceAIRunning::m_fn_poGetFollowedCyclist() const
{
    IRC2_CRace_Abstract* poRace = fnRace();
    if (poRace == nullptr || m_vecCommands.empty())
        return nullptr;
    // Looked up again on each call, so no rider pointer is kept between ticks. The target was
    // stored as a pre-race index, and the peloton must number its riders the same way.
    const int iTarget = m_vecCommands.front().m_iTarget;
    if (iTarget < 0 || iTarget >= poRace->m_fn_roGetPeloton().m_fn_iGetNumCyclists())
        return nullptr;
    return poRace->m_fn_roGetPeloton().m_fn_poGetCyclist(iTarget);
}

bool IRC2_CAudienceAIRunning::m_fn_bCanFollow(const IRC2_CCyclist* _poCyclist) const
{
    if (_poCyclist == nullptr)
        return false;
    const float fLine = _poCyclist->m_fn_fGetDisplayedLine();
    // Refuses a rider too near the runner's own border, where no room is left beside him. At 0.7
    // the right-hand runner could be sent to 0.7 + 0.17 + 0.15 = 1.02, just off the road; a
    // left-hand runner may follow the same rider.
    if (m_fn_bOwnSideIsRight() ? fLine >= 0.7f : fLine <= 0.3f)
        return false;
    if (_poCyclist->m_fn_fGetDisplayedSpeed() >= s_fFastestFollowed)
        return false;
    const IRC2_CGroup* poGroup = _poCyclist->m_fn_poGetGroup();
    const IRC2_CCyclist* poFirst = poGroup != nullptr && poGroup->m_fn_iGetNumCyclists() > 0 ? poGroup->m_fn_poGetCyclist(0) : nullptr;
    // A rider without a group passes, as does the first of his group; anyone else means the lead
    // has changed.
    return poFirst == nullptr || poFirst == _poCyclist;
}

float IRC2_CAudienceAIRunning::m_fn_fGetLineTarget() const
{
    float fLine = m_fn_bOwnSideIsRight() ? s_fRunLine : -s_fRunLine;
    if (const IRC2_CCyclist* poCyclist = m_fn_poGetFollowedCyclist())
        fLine += -0.15f + 0.3f * Math_fnGetRatio(poCyclist->m_fn_fGetRoll(), -8.0f, 8.0f);
    return fLine;
}

void IRC2_CAudienceAIRunning::m_fn_vPlaceOnRoad()
{
    IRC2_CRace_Abstract* poRace = fnRace();
    const CRaceSpline* poSpline = poRace != nullptr ? poRace->m_fn_poGetSpline() : nullptr;
    AudienceActor* poActor = GetAudienceActor();
    if (poSpline == nullptr || poActor == nullptr)
        return;
    Scene_CPoint3 oDirection;
    poSpline->fnGetBorderDirections(m_oPlace.m_fDistance, &oDirection, nullptr, true);
    Scene_CPoint3 oRight;
    Scene_CPoint3 oLeft;
    poSpline->fnGetBorders(m_oPlace.m_fDistance, &oRight, &oLeft, true);
    poActor->FaceDirection(oDirection);
    // Blends the two borders by the line, which may leave the range 0 to 1: at 1.1 the actor
    // stands a tenth of the road's width outside the right border.
    poActor->SetTranslate(oRight * m_oPlace.m_fLine + oLeft * (1.0f - m_oPlace.m_fLine));
}

void IRC2_CAudienceAIRunning::OnUpdate()
{
    AI_SCommand* poCommand = GetCommand(0);
    IRC2_CRace_Abstract* poRace = fnRace();
    if (!VZ_CHECK(poCommand != nullptr, "No command") || poRace == nullptr || m_poActor == nullptr)
    {
        m_fn_vMoveAndAnimate();
        return;
    }
    IRC2_SRunningView oView;
    fnSeeSelf(oView, *this, *poCommand, *poRace);
    IRC2_CCyclist* poLeader = nullptr;
    IRC2_CGroup* poGroup = fnFirstGroupBefore(*poRace, m_oPlace.m_fDistance + s_fPassingAhead, &poLeader);
    if (poGroup != nullptr)
    {
        oView.m_bPassing = true;
        float fGap = m_oPlace.m_fDistance - poLeader->m_fn_fGetDisplayedPosition();
        // A leader already past would give a negative gap, and -1.5 would pass the start test of
        // at most 0.5. The straight distance keeps him too far away in that case.
        if (fGap < 0.0f)
            fGap = (m_poActor->GetTranslate() - poLeader->m_fn_roGetWorldPosition()).Length();
        bool bAttacker = false;
        for (int i = 0; i < poGroup->m_fn_iGetNumCyclists(); ++i)
            if (const IRC2_CCyclist* poCyclist = poGroup->m_fn_poGetCyclist(i))
                bAttacker = bAttacker || (poCyclist->m_fn_iGetAIAction() >= s_iFirstAttack && poCyclist->m_fn_iGetAIAction() <= s_iLastAttack);
        const AudienceActor* poActor = GetAudienceActor();
        // Runners count here whatever their last tick was, unlike in the widing test, but only
        // those on this spectator's side.
        const bool bCrowded = fnRunnerNear(this, *m_poActor, s_fRunnerCrowdRadius, false, poActor != nullptr ? poActor->GetRoadSide() : -1);
        oView.m_bStartAllowed = IRC2_fn_bRunnerMayStart(fnAheadBeyond(*poLeader, m_oPlace.m_fDistance, s_fRunningRoomAhead),
                                                        poGroup->m_fn_iGetNumCyclists(), bAttacker, fGap, bCrowded);
        oView.m_bAheadClear = fnAheadBeyond(*poLeader, m_oPlace.m_fDistance, s_fAheadClear);
    }
    oView.m_bCanFollow = m_fn_bCanFollow(m_fn_poGetFollowedCyclist());
    switch (IRC2_fn_eDecideRunning(oView))
    {
    case IRC2_eRunning_Nothing:
        break;
    case IRC2_eRunning_Start:
        poCommand->m_iKind = AI_SCommand::eToRoad;
        poCommand->m_iTeleport = 0;
        // Stores the index rather than the pointer; poLeader is set because Start needs a passing
        // group.
        poCommand->m_iTarget = poLeader->m_fn_iGetPreRaceIndex();
        break;
    case IRC2_eRunning_Stop:
        // Only the command changes. The state stays eRunning, and m_fn_bStates uses it for the
        // walk back to the roadside.
        poCommand->m_iKind = AI_SCommand::eAtSpot;
        poCommand->m_iTeleport = 0;
        break;
    case IRC2_eRunning_ShowRunning:
        poCommand->m_iKind = AI_SCommand::eToRoad;
        poCommand->m_iTeleport = 1;
        poCommand->m_iTarget = poLeader->m_fn_iGetPreRaceIndex();
        m_fn_iSetState(eRunning);
        break;
    case IRC2_eRunning_ShowAtSpot:
        poCommand->m_iKind = AI_SCommand::eAtSpot;
        // Has to be set before the state, because entering eStanding reads it to decide on the
        // jump back to the spot line.
        poCommand->m_iTeleport = 1;
        m_fn_iSetState(eStanding);
        break;
    }
    m_fn_vMoveAndAnimate();
}

bool IRC2_CAudienceAIRunning::m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState)
{
    if (!m_fn_bPrelude(_iEvent, _poMsg) || _iState == 0)
        return true;
    // Nothing moves while no race is shown.
    if (fnRace() == nullptr || m_poActor == nullptr)
        return true;
    AI_SCommand& roCommand = *GetCommand(0);
    Actor& roActor = *m_poActor;
    const bool bRight = m_fn_bOwnSideIsRight();
    switch (_iState)
    {
    // On entry after a walk the line already reached is kept. On update the run begins only if the
    // target still leads to a rider; otherwise the spectator goes on standing.
    case eStanding:
        if (_iEvent == StateMachine_eEvent_Enter)
        {
            const bool bTeleport = roCommand.m_iTeleport != 0;
            roActor.SetAnim(0, true, bTeleport);
            roActor.SetMoveSpeed(0.0f);
            // Shown at once: back on its own side of the road.
            if (bTeleport)
                m_oPlace.m_fLine = bRight ? s_fSpotLineRight : s_fSpotLineLeft;
            // Used up here, so a later entry on foot is not taken for a jump.
            roCommand.m_iTeleport = 0;
            m_fn_vPlaceOnRoad();
        }
        else if (_iEvent == StateMachine_eEvent_Update && roCommand.m_iKind == AI_SCommand::eToRoad && m_fn_poGetFollowedCyclist() != nullptr)
            m_fn_iSetState(eRunning);
        return true;
    case eRunning:
        if (_iEvent == StateMachine_eEvent_Enter)
        {
            if (roCommand.m_iTeleport != 0)
            {
                roActor.SetAnim(1, true, true);
                roCommand.m_iTeleport = 0;
            }
            else
                roActor.SetAnim(1, false, false);
            roActor.SetAnimSpeed(1.0f);
        }
        else if (_iEvent == StateMachine_eEvent_Update)
        {
            const float dt = GetDeltaTime();
            if (roCommand.m_iKind != AI_SCommand::eAtSpot)
            {
                const IRC2_CCyclist* poCyclist = m_fn_poGetFollowedCyclist();
                // The rider can vanish during a run; the order is turned into a return, which
                // begins on the next update.
                if (poCyclist == nullptr)
                {
                    roCommand.m_iKind = AI_SCommand::eAtSpot;
                    return true;
                }
                const float P = poCyclist->m_fn_fGetDisplayedPosition();
                const float L = poCyclist->m_fn_fGetDisplayedLine();
                const float v = poCyclist->m_fn_fGetDisplayedSpeed();
                // Moves towards a point 1.5 ahead of the rider as a weighted mean of target and
                // old value, so a long frame cannot overshoot. With dt 0.05, the rider at 100 and
                // the runner at 100, the result is (0.2 * 101.5 + 100) / 1.2 = 100.25.
                m_oPlace.m_fDistance = (dt * 4.0f * (P + 1.5f) + m_oPlace.m_fDistance) / (dt * 4.0f + 1.0f);
                // The same mean without the factor 4, so the runner drifts sideways more slowly
                // than it catches up.
                m_oPlace.m_fLine = (dt * (m_fn_fGetLineTarget() + L) + m_oPlace.m_fLine) / (dt + 1.0f);
                m_fn_vPlaceOnRoad();
                // The place is set directly from the spline, so the actor gets no move speed of
                // its own on top.
                roActor.SetMoveSpeed(0.0f);
                roActor.SetAnimSpeed(0.5f + 0.5f * Math_fnGetRatio(v, 4.1667f, 6.9444f));
                return true;
            }
            // The walk back ends at the line where the spot lies, and a runner already past it
            // stands at once.
            if (bRight ? m_oPlace.m_fLine >= s_fSpotLineRight : m_oPlace.m_fLine <= s_fSpotLineLeft)
            {
                m_fn_iSetState(eStanding);
                return true;
            }
            m_oPlace.m_fLine += (bRight ? s_fWalkBackAcross : -s_fWalkBackAcross) * dt;
            m_oPlace.m_fDistance += dt;
            m_fn_vPlaceOnRoad();
            roActor.SetMoveSpeed(0.0f);
            const CRaceSpline* poSpline = fnRace()->m_fn_poGetSpline();
            AudienceActor* poActor = GetAudienceActor();
            if (poSpline != nullptr && poActor != nullptr)
            {
                Scene_CPoint3 oRight;
                Scene_CPoint3 oLeft;
                poSpline->fnGetBorders(m_oPlace.m_fDistance + s_fFaceAhead, &oRight, &oLeft, true);
                // Aiming at the border point 3 further on turns the runner diagonally off the
                // road, in keeping with its path.
                poActor->FaceDirection((bRight ? oRight : oLeft) - poActor->GetTranslate());
            }
        }
        return true;
    default:
        VZ_ASSERT(false, "on n'est pas cens\xe9 arriver ici!!");
        return false;
    }
}
