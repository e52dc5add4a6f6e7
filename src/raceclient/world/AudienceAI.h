// The spectators of the race view: race-aware behaviours that replace those of the widing and
// running spectators of the stage's audience. A widing spectator steps forward to the road edge
// while a group approaches and goes back to its spot as it nears (a photographer fires a flash
// at the camera meanwhile); a running spectator runs beside the leader of a slow group for up to
// seven seconds, then walks back to the roadside.
//
// They read the race through the client's current race object, and do nothing while there is
// none: their actors belong to the audience, which may outlive the race view.
//
// What they decide each tick is computed by the plain functions below from what they see of the
// race, so that the rules can be followed without a race.
#pragma once

#include "world/roadside/AI.h"

class IRC2_CCyclist;
class IRC2_CRace_Abstract;

// What a widing spectator does this tick.
enum IRC2_EWidingDecision
{
    IRC2_eWiding_Nothing = 0,
    IRC2_eWiding_WalkToRoad,     // to the forward point, at a walking speed
    IRC2_eWiding_WalkBack,       // to the spot, at the group's walking-back speed
    IRC2_eWiding_WalkBackNoGroup, // to the spot at 2.5 (when it was going to the road)
    IRC2_eWiding_StayAtSpot,     // the command becomes "at the spot", nothing else changes
    IRC2_eWiding_ShowAtSpot,     // shown at once at its spot (state 1)
    IRC2_eWiding_ShowAtRoad,     // shown at once at the road edge (state 2)
};

// What both kinds of spectator see of the race and of themselves this tick.
struct IRC2_SSpectatorView
{
    bool m_bFastRace = false;        // the race's time factor is above 2
    bool m_bTickedLastFrame = false; // its previous tick was the race's previous frame
    int m_iState = 1;                // at the spot, or standing at the roadside
    int m_iKind = AI_SCommand::eAtSpot;
    float m_fTimeInState = 0.0f;
};

// What a widing spectator sees of the race this tick.
struct IRC2_SWidingView : IRC2_SSpectatorView
{
    bool m_bApproaching = false;     // a group comes (its leader before the spectator)
    float m_fGap = 0.0f;
    float m_fApproachDistance = 0.0f;
    bool m_bRoomAhead = true;
    bool m_bBlocked = false;  // a running spectator runs close by
    bool m_bAheadClear = true; // no rider ahead of the leader within 2 beyond the spectator
};

IRC2_EWidingDecision IRC2_fn_eDecideWiding(const IRC2_SWidingView& _roView);

// What a running spectator does this tick.
enum IRC2_ERunningDecision
{
    IRC2_eRunning_Nothing = 0,
    IRC2_eRunning_Start,       // runs beside the leader, no teleport
    IRC2_eRunning_Stop,        // walks back (kind 1, no teleport)
    IRC2_eRunning_ShowRunning, // shown at once running beside the leader (state 2)
    IRC2_eRunning_ShowAtSpot,  // shown at once at the roadside (state 1)
};

struct IRC2_SRunningView : IRC2_SSpectatorView
{
    bool m_bPassing = false; // a group passes (its leader less than 2 beyond the spectator)
    bool m_bStartAllowed = false;
    bool m_bAheadClear = true;
    bool m_bCanFollow = false; // the followed rider exists and may be followed
};

IRC2_ERunningDecision IRC2_fn_eDecideRunning(const IRC2_SRunningView& _roView);

// A group's size and whether one of its riders attacks (AI action 12 to 15).
bool IRC2_fn_bRunnerMayStart(bool _bRoomAhead, int _iNumCyclists, bool _bAttacker, float _fGap, bool _bCrowded);
// The gap below which a widing spectator goes back: 3.5 to 9 with the leader's speed, 1.6 times
// that for a group of 30 or more.
float IRC2_fn_fApproachDistance(float _fLeaderSpeed, int _iNumCyclists);
// How fast a widing spectator walks back: 1.4 to 3 with the leader's speed.
float IRC2_fn_fWalkBackSpeed(float _fLeaderSpeed);
// The flash a photographer fires: one of the twelve, by its behaviour's id.
int IRC2_fn_iFlashEmitter(int _iAIId);
// A photographer flashes at a camera in reach (squared distance up to 1600) that it faces.
bool IRC2_fn_bFacesCamera(const Scene_CMatrix3& _roRotation, const Scene_CPoint3& _roPosition, const Scene_CPoint3& _roCamera);

// The race-aware parts both behaviours keep beside their bases.
struct IRC2_SSpectatorPlace
{
    float m_fDistance = 0.0f; // along the race spline
    float m_fLine = 0.0f;     // 0 and 1 the road's borders; the spot at 1.1 or -0.1
    float m_fStep = 0.0f;     // widing only: how far across it steps, signed
};

class IRC2_CAudienceAIWiding : public AudienceAIWiding
{
public:
    IRC2_CAudienceAIWiding(Actor* _poActor, IRC2_CRace_Abstract* _poRace);
    void OnUpdate() override;
    IRC2_SSpectatorPlace& m_fn_roPlace() { return m_oPlace; }

private:
    void m_fn_vFlash(IRC2_CRace_Abstract& _roRace);
    IRC2_SSpectatorPlace m_oPlace;
};

class IRC2_CAudienceAIRunning : public AudienceAIRunning
{
public:
    static constexpr float s_fMaxRunTime = 7.0f;

    IRC2_CAudienceAIRunning(Actor* _poActor, IRC2_CRace_Abstract* _poRace);
    bool m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState) override;
    void OnUpdate() override;
    IRC2_SSpectatorPlace& m_fn_roPlace() { return m_oPlace; }

    // The rider of the first command's target; null without one.
    IRC2_CCyclist* m_fn_poGetFollowedCyclist() const;
    // Whether a rider may be followed: on its own side of the road, slower than 8.333, the
    // leader of his group.
    bool m_fn_bCanFollow(const IRC2_CCyclist* _poCyclist) const;
    // The line it runs on beside the followed rider's.
    float m_fn_fGetLineTarget() const;
    // Stands it on the road at its distance and line, facing along the road.
    void m_fn_vPlaceOnRoad();

private:
    bool m_fn_bOwnSideIsRight() const;
    IRC2_SSpectatorPlace m_oPlace;
};
