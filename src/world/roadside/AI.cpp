/*
 * Drives the roadside spectators: some idle in place, some walk to the road edge when the camera
 * comes near, and some run along the road beside it. On an update a behaviour first runs its
 * OnUpdate, which looks at the camera and writes a wish into command 0; its state function then
 * reads that command, changes state and moves the actor. OnUpdate also advances movement and
 * animation. Camera, random generator and list of runners are shared through the audience context.
 * Positions are kept as an offset from a sample of the stage's spline and converted to world
 * points when needed.
 */
#include "world/roadside/AI.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/StageData.h"
#include "world/roadside/Actor.h"
#include "world/roadside/AnimSet.h"
#include "world/roadside/AudienceContext.h"

#include <algorithm>
#include <cmath>

namespace {

// Incremented before use, so the first behaviour gets 1 and 0 stays free to mean no receiver, as
// SendMessage tests.
int g_iLastAIId = 0;

constexpr char g_szUnexpectedState[] = "on n'est pas cens\xe9 arriver ici!!";
constexpr float g_fArrivalDistance = 0.3f;
constexpr float g_fWalkSpeed = 2.5f;
constexpr float g_fRunSpeed = 5.0f;

// Null when any link of the chain is missing: the actor, its animation set or the set's stage.
// Callers then skip the decisions that need the spline.
CStageData* AI_fnStageOf(const Actor* _poActor)
{
    return _poActor != nullptr && _poActor->GetAnimSet() != nullptr ? _poActor->GetAnimSet()->GetStageData() : nullptr;
}

} // namespace

// --- AI ---------------------------------------------------------------------------------------

AI::AI() : m_iID(++g_iLastAIId) {}

// The OnUpdate or OnMessage hook runs before the state is looked at, whatever the state is. In
// state 0 an event counts as handled except for a message that is missing or has a non-zero id;
// the global state handles nothing itself.
bool AI::m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState)
{
    if (_iEvent == StateMachine_eEvent_Update)
        OnUpdate();
    else if (_iEvent == StateMachine_eEvent_Message && _poMsg != nullptr)
        OnMessage(*_poMsg);
    switch (_iState)
    {
    case STATEMACHINE_GLOBAL_STATE:
        return false;
    case 0:
        if (_iEvent == StateMachine_eEvent_Message && (_poMsg == nullptr || _poMsg->m_uiId != 0))
            return false;
        m_fn_vNotifyHandled();
        return true;
    default:
        VZ_ASSERT(false, g_szUnexpectedState);
        return false;
    }
}

// Both times are set before the state function runs, so the hooks it calls already see the new
// step. The update goes straight to the current state rather than through a posted message.
void AI::Update(float _fTime)
{
    m_fPreviousTime = m_fTime;
    m_fTime = _fTime;
    m_fn_bStates(StateMachine_eEvent_Update, nullptr, m_fn_iGetState());
}

AI_SCommand* AI::GetCommand(int _iIndex)
{
    if (_iIndex < 0 || _iIndex >= static_cast<int>(m_vecCommands.size()))
        return nullptr;
    // The pointer leads into the vector, so it must not be kept across a change in the number of
    // commands.
    return &m_vecCommands[static_cast<std::size_t>(_iIndex)];
}

void AI::SendMessage(std::uint32_t _uiEvent, float _fDelay, std::int32_t _iA, std::intptr_t _iB)
{
    if (!VZ_CHECK(m_iID != 0, "pas de receiver pour ce message!"))
        return;
    // The behaviour posts to itself: its own id is the receiver.
    m_fn_vPostDelayedEvent(_uiEvent, _iA, m_iID, _fDelay, STATEMACHINE_GLOBAL_STATE, _iB);
}

// --- AudienceAI -------------------------------------------------------------------------------

bool AudienceAI::m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int /*_iState*/)
{
    if (_iEvent == StateMachine_eEvent_Update)
        OnUpdate();
    else if (_iEvent == StateMachine_eEvent_Message && _poMsg != nullptr)
        OnMessage(*_poMsg);
    return true;
}

void AudienceAI::OnUpdate() { m_fn_vMoveAndAnimate(); }

void AudienceAI::m_fn_vMoveAndAnimate()
{
    // A step of zero or less leaves the actor untouched, so neither movement nor animation runs
    // backwards when time does.
    const float fDelta = GetDeltaTime();
    if (fDelta > 0.0f && m_poActor != nullptr)
    {
        m_poActor->Move(fDelta);
        m_poActor->Animate(fDelta);
    }
}

// Null when the actor is of another kind, or when there is none; callers test the result before
// using it.
AudienceActor* AudienceAI::GetAudienceActor() const { return dynamic_cast<AudienceActor*>(m_poActor); }

// One generator serves all these behaviours, so an added or removed draw in one of them shifts the
// numbers the others get.
CRandom& AudienceAI::GetRandomGenerator() { return AudienceContext_fnGet().m_oRandom; }

// --- AudienceAIWait ---------------------------------------------------------------------------

AudienceAIWait::AudienceAIWait(Actor* _poActor) : AudienceAI(_poActor)
{
    if (!VZ_CHECK(_poActor != nullptr, "Error bad actor parameter: crash"))
        return;
    ChooseIdleAnim(true);
    m_fn_iSetState(1);
}

void AudienceAIWait::ChooseIdleAnim(bool _bFirst)
{
    CRandom& roRandom = GetRandomGenerator();
    const int iDraw = roRandom.m_fn_iGetIntRange(1, 15);
    // Draws 1, 2 and 3 pick animations 0, 1 and 2, and every higher draw picks 3: a draw of 9
    // gives 3. Animation 3 then also lasts longer, 8 to 16 against 4 to 8 for the others.
    const int iAnim = iDraw <= 3 ? iDraw - 1 : 3;
    m_fCountdown = iAnim == 3 ? roRandom.m_fn_fGetFloatRange(8.0f, 16.0f) : roRandom.m_fn_fGetFloatRange(4.0f, 8.0f);
    if (m_poActor == nullptr)
        return;
    if (_bFirst)
    {
        // Neighbours out of step: the first loop starts anywhere.
        m_poActor->SetAnim(iAnim, true, false);
        m_poActor->AddAnimTime(roRandom.m_fn_fGetFloatRange(0.0f, 10.0f));
    }
    else
        m_poActor->SetAnim(iAnim, false, false);
}

void AudienceAIWait::OnUpdate()
{
    // The new choice comes on the update after the countdown ran out: with 0.05 left, a step of
    // 0.1 takes it to -0.05, and the next update picks the animation without subtracting its own
    // step.
    if (m_fCountdown <= 0.0f)
        ChooseIdleAnim(false);
    else
        m_fCountdown -= GetDeltaTime();
    m_fn_vMoveAndAnimate();
}

bool AudienceAIWait::m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState)
{
    if (_iEvent == StateMachine_eEvent_Update)
        OnUpdate();
    else if (_iEvent == StateMachine_eEvent_Message && _poMsg != nullptr)
        OnMessage(*_poMsg);
    switch (_iState)
    {
    case 0:
    case 1:
        return true;
    case 2:
        // Turned away from its scene.
        if (_iEvent == StateMachine_eEvent_Enter)
        {
            AudienceActor* poActor = GetAudienceActor();
            if (m_poAwayFrom != nullptr && poActor != nullptr)
            {
                // The vector points from the scene to the actor, and dropping z keeps the
                // spectator from tilting: an actor at (5, 0, 1) and a scene at (2, 0, 0) give the
                // direction (3, 0, 0).
                Scene_CPoint3 oAway = poActor->GetTranslate() - m_poAwayFrom->GetWorldTranslate();
                oAway.z = 0.0f;
                poActor->FaceDirection(oAway);
            }
        }
        return true;
    default:
        VZ_ASSERT(false, g_szUnexpectedState);
        return false;
    }
}

// --- AudienceAISpot ---------------------------------------------------------------------------

bool AudienceAISpot::m_fn_bPrelude(int _iEvent, const StateMachinePostedMsg* _poMsg)
{
    // Shared first step of the moving spectators. True means that the state's own code should go
    // on; false means that the event is finished here, which the callers report as handled.
    if (_iEvent == StateMachine_eEvent_Update)
    {
        // The state is remembered before OnUpdate because OnUpdate may change it.
        const int iState = m_fn_iGetState();
        OnUpdate();
        // Added after OnUpdate, so a decision there that waits for a time in the state sees the
        // total up to the previous update.
        m_fTimeInState += GetDeltaTime();
        // A behaviour that changed its state while looking around has entered the new one: the
        // update of the state it left no longer applies.
        if (m_fn_iGetState() != iState)
            return false;
    }
    else if (_iEvent == StateMachine_eEvent_Message && _poMsg != nullptr)
        OnMessage(*_poMsg);
    else if (_iEvent == StateMachine_eEvent_Enter)
        m_fTimeInState = 0.0f;
    // Leaving is handled in every state.
    return VZ_CHECK(GetCommand(0) != nullptr, "No command") && _iEvent != StateMachine_eEvent_Leave;
}

// --- AudienceAIWiding -------------------------------------------------------------------------

AudienceAIWiding::AudienceAIWiding(Actor* _poActor) : AudienceAISpot(_poActor)
{
    if (!VZ_CHECK(_poActor != nullptr, "Error bad actor parameter: crash"))
        return;
    AnimSet* poSet = _poActor->GetAnimSet();
    if (VZ_CHECK(poSet != nullptr && poSet->GetNumAnims() >= 3,
                 Basic_fnFormat("Bad anim index for %s", poSet != nullptr ? poSet->GetName().c_str() : "")))
        _poActor->SetAnim(2, true, false);
    _poActor->AddAnimTime(GetRandomGenerator().m_fn_fGetFloatRange(0.0f, 15.0f));
    // The command has to exist before the state is set: m_fn_bPrelude stops the Enter event of a
    // behaviour without one, and the state would start without its animation and speed.
    m_vecCommands.push_back(AI_SCommand());
    m_fn_iSetState(eSpot);
}

// Draws below 70 give animation 4 and the rest give 0, so 35 picks 4 and 82 picks 0.
int AudienceAIWiding::s_fn_iChooseIdle() { return GetRandomGenerator().m_fn_iGetIntRange(0, 100) < 70 ? 4 : 0; }

bool AudienceAIWiding::m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState)
{
    // Past this line command 0 exists and the event is not Leave, so the switch can dereference
    // the command without a test.
    if (!m_fn_bPrelude(_iEvent, _poMsg) || _iState == 0)
        return true;
    AI_SCommand& roCommand = *GetCommand(0);
    Actor& roActor = *m_poActor;
    // The states form a loop steered by the command's kind: eToRoad leads from the spot through
    // walking to the road edge, and eAtSpot leads from there through walking back to the spot.
    switch (_iState)
    {
    case eSpot:
        if (_iEvent == StateMachine_eEvent_Enter)
        {
            const bool bTeleport = roCommand.m_iTeleport != 0;
            if (bTeleport)
                roActor.SetTranslate(roCommand.m_oPoint);
            // The walk may already have started an idle animation just before arriving. An actor
            // heading for 0 or 4 therefore keeps it, and a new one is drawn only for other
            // animations or after a teleport.
            if (bTeleport || (roActor.GetTargetAnim() != 0 && roActor.GetTargetAnim() != 4))
                roActor.SetAnim(s_fn_iChooseIdle(), true, bTeleport);
            roActor.SetMoveSpeed(0.0f);
        }
        else if (_iEvent == StateMachine_eEvent_Update && roCommand.m_iKind == AI_SCommand::eToRoad)
            m_fn_iSetState(eWalking);
        return true;
    case eWalking:
        if (_iEvent == StateMachine_eEvent_Enter)
        {
            // If the actor takes no direction from this vector it stands still, and the next
            // update decides by the distance whether it has arrived.
            if (!roActor.SetMoveDirection(roCommand.m_oPoint - roActor.GetTranslate()))
                roActor.SetMoveSpeed(0.0f);
            else
            {
                roActor.SetMoveSpeed(roCommand.m_fSpeed);
                roActor.SetAnim(roCommand.m_iKind == AI_SCommand::eToRoad ? 1 : 3, true, false);
            }
        }
        else if (_iEvent == StateMachine_eEvent_Update)
        {
            const float fDistance = roActor.DistanceTo(roCommand.m_oPoint);
            if (fDistance <= g_fArrivalDistance)
            {
                m_fn_iSetState(roCommand.m_iKind == AI_SCommand::eToRoad ? eRoadEdge : eSpot);
                return true;
            }
            // The direction is taken anew on every update, so small errors in the path do not
            // carry the actor past its target.
            roActor.SetMoveDirection(roCommand.m_oPoint - roActor.GetTranslate());
            // Close enough that the arrival's animation starts now.
            AnimSet* poSet = roActor.GetAnimSet();
            // The next animation starts once the remaining walk takes no longer than one run of
            // animation 0. With a length of 1, an animation speed of 1 and a walking speed of 2.5
            // that is from a distance of 2.8, since (2.8 - 0.3) / 2.5 = 1. Both speeds are
            // divisors and must be above zero.
            if (poSet != nullptr && roActor.GetMoveSpeed() > 0.0f && roActor.GetAnimSpeed() > 0.0f &&
                poSet->GetAnimLength(0) / roActor.GetAnimSpeed() >= (fDistance - g_fArrivalDistance) / roActor.GetMoveSpeed())
                roActor.SetAnim(roCommand.m_iKind == AI_SCommand::eToRoad ? 2 : s_fn_iChooseIdle(), true, false);
        }
        return true;
    case eRoadEdge:
        if (_iEvent == StateMachine_eEvent_Enter)
        {
            if (roCommand.m_iTeleport != 0)
            {
                roActor.SetTranslate(roCommand.m_oPoint);
                roActor.SetAnim(2, true, true);
            }
            else
                roActor.SetAnim(2, false, false);
            roActor.SetMoveSpeed(0.0f);
        }
        else if (_iEvent == StateMachine_eEvent_Update && roCommand.m_iKind == AI_SCommand::eAtSpot)
            m_fn_iSetState(eWalking);
        return true;
    default:
        VZ_ASSERT(false, g_szUnexpectedState);
        return false;
    }
}

// Only writes the command here; the state function, which runs right after in the same update,
// turns it into a change of state.
void AudienceAIWiding::OnUpdate()
{
    AI_SCommand* poCommand = GetCommand(0);
    if (!VZ_CHECK(poCommand != nullptr, "No command"))
        return;
    Scene_CCamera* poCamera = AudienceContext_fnGet().m_spCamera.get();
    CStageData* poStage = AI_fnStageOf(m_poActor);
    AudienceActor* poActor = GetAudienceActor();
    if (poCamera != nullptr && poStage != nullptr && poActor != nullptr)
    {
        const float fCamera = poActor->DistanceTo(poCamera->GetWorldTranslate());
        // A runner cheering close by keeps this one at its spot.
        bool bBlocked = false;
        if (const auto* pvecRunners = AudienceContext_fnGet().m_pvecRunners)
            for (const std::unique_ptr<AudienceActor>& rpoRunner : *pvecRunners)
            {
                const AI* poAI = rpoRunner->GetAI();
                // Equal times mean that the runner has already been updated to the same moment as
                // this spectator; a runner whose time differs does not block, however near it is.
                if (poAI != nullptr && poAI->GetTime() == GetTime() && poAI->m_fn_iGetState() == AudienceAIRunning::eRunning &&
                    rpoRunner->DistanceTo(poActor->GetTranslate()) < 5.0f)
                    bBlocked = true;
            }
        const bool bNear = fCamera >= 10.0f && fCamera <= 200.0f;
        // No new command is given during a walk, so the target and kind the walk started with
        // still hold on arrival.
        if (m_fn_iGetState() != eWalking)
        {
            // Going to the road needs at least 2.0 spent in the current state, which keeps a
            // spectator from setting off again at once. The way back has no such wait.
            if (bNear && poCommand->m_iKind != AI_SCommand::eToRoad && m_fTimeInState >= 2.0f && !bBlocked)
            {
                // The space byte scales the step towards the road: 9 gives a ratio of 1 and a step
                // of 3.5, 1 is clamped to 0 and gives 1.0. The random factor then shortens it, so
                // a byte of 9 ends between 1.4 and 3.5.
                const float fRatio = std::clamp((static_cast<float>(poActor->GetSpaceByte()) - 1.5f) / 7.5f, 0.0f, 1.0f);
                const float fStep = (1.0f + fRatio * 2.5f) * GetRandomGenerator().m_fn_fGetFloatRange(0.4f, 1.0f);
                // A copy is shifted, with the sign set by the side of the road; m_oBaseOffset
                // itself stays as it is because the way back aims at it.
                Scene_CPoint3 oOffset = m_oBaseOffset;
                oOffset.x += poActor->GetRoadSide() != 0 ? -fStep : fStep;
                poCommand->m_oPoint = poStage->fnSplineToWorld(m_iSampleIndex, oOffset);
                poCommand->m_iKind = AI_SCommand::eToRoad;
                poCommand->m_fSpeed = g_fWalkSpeed;
            }
            else if ((!bNear || bBlocked) && poCommand->m_iKind != AI_SCommand::eAtSpot)
            {
                poCommand->m_oPoint = poStage->fnSplineToWorld(m_iSampleIndex, m_oBaseOffset);
                poCommand->m_iKind = AI_SCommand::eAtSpot;
                poCommand->m_fSpeed = g_fWalkSpeed;
            }
        }
    }
    m_fn_vMoveAndAnimate();
}

// --- AudienceAIRunning ------------------------------------------------------------------------

AudienceAIRunning::AudienceAIRunning(Actor* _poActor) : AudienceAISpot(_poActor)
{
    if (!VZ_CHECK(_poActor != nullptr, "Error bad actor parameter: crash"))
        return;
    AnimSet* poSet = _poActor->GetAnimSet();
    if (VZ_CHECK(poSet != nullptr && poSet->GetNumAnims() >= 1,
                 Basic_fnFormat("Bad anim index for %s", poSet != nullptr ? poSet->GetName().c_str() : "")))
        _poActor->SetAnim(0, true, false);
    _poActor->AddAnimTime(GetRandomGenerator().m_fn_fGetFloatRange(0.0f, 10.0f));
    m_vecCommands.push_back(AI_SCommand());
    m_fn_iSetState(eStanding);
}

bool AudienceAIRunning::m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState)
{
    if (!m_fn_bPrelude(_iEvent, _poMsg) || _iState == 0)
        return true;
    AI_SCommand& roCommand = *GetCommand(0);
    Actor& roActor = *m_poActor;
    switch (_iState)
    {
    case eStanding:
        if (_iEvent == StateMachine_eEvent_Enter)
        {
            if (roCommand.m_iTeleport != 0)
            {
                roActor.SetTranslate(roCommand.m_oPoint);
                roActor.SetAnim(0, true, true);
                // The jump is done, so the flag is cleared; otherwise the next entry into a state
                // would move the actor to the old point again.
                roCommand.m_iTeleport = 0;
            }
            else
                roActor.SetAnim(0, true, false);
            roActor.SetMoveSpeed(0.0f);
        }
        else if (_iEvent == StateMachine_eEvent_Update && roCommand.m_iKind == AI_SCommand::eToRoad)
            m_fn_iSetState(eRunning);
        return true;
    case eRunning:
        if (_iEvent == StateMachine_eEvent_Enter)
        {
            if (roCommand.m_iTeleport != 0)
            {
                roActor.SetTranslate(roCommand.m_oPoint);
                roActor.SetAnim(1, true, true);
                roCommand.m_iTeleport = 0;
            }
            else
                roActor.SetAnim(1, false, false);
        }
        else if (_iEvent == StateMachine_eEvent_Update)
        {
            if (roCommand.m_iKind == AI_SCommand::eAtSpot)
            {
                m_fn_iSetState(eStanding);
                return true;
            }
            CStageData* poStage = AI_fnStageOf(m_poActor);
            AudienceActor* poActor = GetAudienceActor();
            if (poStage == nullptr || poActor == nullptr)
                return true;
            // Progress counts spline samples, not distance. At the run speed of 5.0 it grows by
            // 2.5 per unit of time, so a step of 0.1 adds 0.25 and ten samples take 4.
            roCommand.m_fProgress += GetDeltaTime() * roCommand.m_fSpeed * 0.5f;
            if (roCommand.m_fProgress >= static_cast<float>(m_iSampleIndex + 10))
            {
                // Ten samples run: stop there, that is the new spot.
                roCommand.m_iKind = AI_SCommand::eAtSpot;
                roCommand.m_fSpeed = 0.0f;
                roCommand.m_fProgress = 0.0f;
                // The index moves on before the offset is measured, because the offset belongs to
                // a sample. Taken against the old sample, the stored pair would describe a
                // different place from the one the runner stopped at.
                m_iSampleIndex += 10;
                poActor->FaceSplinePoint(m_iSampleIndex);
                m_oBaseOffset = poStage->fnWorldToSpline(m_iSampleIndex, poActor->GetTranslate());
                poActor->SetTranslate(poStage->fnSplineToWorld(m_iSampleIndex, m_oBaseOffset));
                m_fn_iSetState(eStanding);
            }
            else
            {
                // The position is blended between two neighbouring samples: a progress of 42.25
                // takes 0.75 of sample 42 and 0.25 of sample 43. The second sample is at most ten
                // past the start, which OnUpdate checked against the spline's size before the run
                // began.
                const int iSample = static_cast<int>(roCommand.m_fProgress);
                const float fFraction = std::fmod(roCommand.m_fProgress, 1.0f);
                poActor->FaceSplinePoint(iSample);
                poActor->SetTranslate(poStage->fnSplineToWorld(iSample, m_oBaseOffset) * (1.0f - fFraction) +
                                      poStage->fnSplineToWorld(iSample + 1, m_oBaseOffset) * fFraction);
            }
        }
        return true;
    default:
        VZ_ASSERT(false, g_szUnexpectedState);
        return false;
    }
}

void AudienceAIRunning::OnUpdate()
{
    AI_SCommand* poCommand = GetCommand(0);
    if (!VZ_CHECK(poCommand != nullptr, "No command"))
        return;
    Scene_CCamera* poCamera = AudienceContext_fnGet().m_spCamera.get();
    CStageData* poStage = AI_fnStageOf(m_poActor);
    if (poCamera != nullptr && poStage != nullptr && m_poActor != nullptr)
    {
        if (GetDeltaTime() > 0.5f)
        {
            // A jump in time: back to the spot at once.
            poCommand->m_oPoint = poStage->fnSplineToWorld(m_iSampleIndex, m_oBaseOffset);
            // Point and flag are written before the state is set, because entering the standing
            // state reads both.
            poCommand->m_iTeleport = 1;
            m_fn_iSetState(eStanding);
        }
        else if (m_fn_iGetState() != eRunning && m_poActor->DistanceTo(poCamera->GetWorldTranslate()) <= 8.0f &&
                 poCommand->m_iKind != AI_SCommand::eToRoad && m_fTimeInState >= 2.0f &&
                 m_iSampleIndex + 10 < static_cast<int>(poStage->fnGetSpline().size()))
        {
            poCommand->m_iKind = AI_SCommand::eToRoad;
            poCommand->m_fSpeed = g_fRunSpeed;
            // Progress starts at the runner's own sample, so the run begins from its spot and ends
            // when it is ten higher.
            poCommand->m_fProgress = static_cast<float>(m_iSampleIndex);
        }
    }
    // A run takes its position from the spline in the state function; the move speed was set to
    // zero on standing and the run does not raise it.
    m_fn_vMoveAndAnimate();
}
