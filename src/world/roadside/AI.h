// The behaviours of spectators: small state machines on the core StateMachine. AI adds a clock,
// a unique id and a queue of commands; AudienceAI binds it to the actor it drives; the wait
// behaviour plays idle loops, the widing one steps from the spot to the road edge, cheers and
// goes back, the running one runs beside the riders for ten samples of the race path.
//
// Animation roles by index: wait 0..3 idles (3 the most common); widing 0 idle at the spot,
// 1 walk to the road, 2 cheer at the road edge, 3 walk back, 4 idle at the spot (preferred);
// running 0 stand, 1 run.
#pragma once

#include "core/state/StateMachine.h"
#include "scene/Point3.h"

#include <vector>

class Actor;
class AudienceActor;
class CRandom;
class Scene_CNode;

// What a behaviour is told to do; only the first command of the queue is read.
struct AI_SCommand
{
    enum EKind
    {
        eAtSpot = 1,   // be at (or go back to) the spot
        eToRoad = 2,   // go to the road edge (widing) or run (running)
    };
    int m_iKind = eAtSpot;
    int m_iTeleport = 0;
    int m_iTarget = 0;
    float m_fSpeed = 0.0f;
    float m_fProgress = 0.0f;
    Scene_CPoint3 m_oPoint;
    Scene_CPoint3 m_oSecondPoint;
};

class AI : public StateMachine
{
public:
    AI();
    ~AI() override = default;

    const char* m_fn_szGetType() const { return "C_AI"; }
    bool m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState) override;
    virtual void OnUpdate() {}
    virtual void OnMessage(const StateMachinePostedMsg& /*_roMsg*/) {}

    // Advances the clock to _fTime and runs the current state's update.
    void Update(float _fTime);
    float GetTime() const { return m_fTime; }
    float GetDeltaTime() const { return m_fTime - m_fPreviousTime; }
    // The time of the update before the last.
    float GetPreviousTime() const { return m_fPreviousTime; }
    int GetID() const { return m_iID; }
    // Null out of range.
    AI_SCommand* GetCommand(int _iIndex);
    std::vector<AI_SCommand>& GetCommands() { return m_vecCommands; }
    // Posts a delayed event to this behaviour.
    void SendMessage(std::uint32_t _uiEvent, float _fDelay, std::int32_t _iA, std::intptr_t _iB);

protected:
    std::vector<AI_SCommand> m_vecCommands;

private:
    int m_iID;
    float m_fPreviousTime = 0.0f;
    float m_fTime = 0.0f;
};

class AudienceAI : public AI
{
public:
    explicit AudienceAI(Actor* _poActor) : m_poActor(_poActor) {}
    bool m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState) override;
    // Moves and animates the actor by the time since the last update.
    void OnUpdate() override;

    Actor* GetActor() const { return m_poActor; }
    void SetActor(Actor* _poActor) { m_poActor = _poActor; }
    // The spectator the actor is, when it is one.
    AudienceActor* GetAudienceActor() const;
    // The audience generator (seed 0, program-wide).
    static CRandom& GetRandomGenerator();

protected:
    // Moves and animates by dt when dt > 0.
    void m_fn_vMoveAndAnimate();

    Actor* m_poActor;
};

class AudienceAIWait : public AudienceAI
{
public:
    explicit AudienceAIWait(Actor* _poActor);
    bool m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState) override;
    void OnUpdate() override;
    // Picks the next idle loop and how long it lasts; the first one starts at a random point.
    void ChooseIdleAnim(bool _bFirst);
    float GetCountdown() const { return m_fCountdown; }
    // The node a scene's spectator stands turned away from when it enters state 2 (not held:
    // its controller holds it while it holds the spectator).
    void SetTurnedAwayFrom(const Scene_CNode* _poNode) { m_poAwayFrom = _poNode; }

private:
    float m_fCountdown = 0.0f;
    const Scene_CNode* m_poAwayFrom = nullptr;
};

// What the widing and running behaviours share: the spot's sample of the race path, its offset
// in that sample's frame and the time spent in the current state.
class AudienceAISpot : public AudienceAI
{
public:
    explicit AudienceAISpot(Actor* _poActor) : AudienceAI(_poActor) {}
    int GetSampleIndex() const { return m_iSampleIndex; }
    void SetSampleIndex(int _iIndex) { m_iSampleIndex = _iIndex; }
    const Scene_CPoint3& GetBaseOffset() const { return m_oBaseOffset; }
    void SetBaseOffset(const Scene_CPoint3& _roOffset) { m_oBaseOffset = _roOffset; }
    float GetTimeInState() const { return m_fTimeInState; }

protected:
    // Runs the events every state shares: the update (then the time in state grows), a
    // message, the time in state cleared on entry; false when the state has nothing more to do:
    // no command (reported), a leave, or a state changed by the update's own look around.
    bool m_fn_bPrelude(int _iEvent, const StateMachinePostedMsg* _poMsg);

    int m_iSampleIndex = -1;
    Scene_CPoint3 m_oBaseOffset;
    float m_fTimeInState = 0.0f;
};

class AudienceAIWiding : public AudienceAISpot
{
public:
    enum EState
    {
        eSpot = 1,
        eRoadEdge = 2,
        eWalking = 3,
    };
    explicit AudienceAIWiding(Actor* _poActor);
    bool m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState) override;
    void OnUpdate() override;

private:
    // 4 (70 in 101) or 0.
    static int s_fn_iChooseIdle();
};

class AudienceAIRunning : public AudienceAISpot
{
public:
    enum EState
    {
        eStanding = 1,
        eRunning = 2,
    };
    explicit AudienceAIRunning(Actor* _poActor);
    bool m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState) override;
    void OnUpdate() override;
};
