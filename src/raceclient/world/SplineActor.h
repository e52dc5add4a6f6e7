// IRC2_CSplineActor: what the client shows of something on the road (a rider or a vehicle):
// four pairs of values, each received from the race server and displayed. The packets write
// the received halves; the smoothing moves the displayed ones towards them frame by frame.
//
// The displayed place is a function of the race time the frame shows, never of how long the
// frames are or how fast the race or its replay runs: between two position packets it follows
// the last packet's place and speed, and the gap between that place and where the actor was
// shown when the packet came fades out over a time of its own. A replay that reads the same
// packets thus shows the actor where the live race showed him at the same race time.
#pragma once

#include "race/common/InRacePacket.h"

// The pairs, by index.
enum eSplineActorValue
{
    eSplineActorValue_Position = 0,
    eSplineActorValue_Speed = 1,
    eSplineActorValue_Acceleration = 2,
    eSplineActorValue_Line = 3,
    eSplineActorValue_Count = 4,
};

// What one frame's smoothing needs to know of the race clock.
struct IRC2_SSmoothingStep
{
    float m_fDt = 0.0f;              // frame time in race seconds (0: the clock stands still)
    float m_fClock = 0.0f;           // the race time this frame shows
    float m_fSplineLength = 0.0f;    // the displayed position stays within [0, length]
    bool m_bSnap = false;            // jump to the received values
};

class IRC2_CSplineActor : public InRacePacket_CPositionActor
{
public:
    // The displayed speed stays between -10 and 100 km/h.
    static constexpr float s_fMinSpeed = -2.777778f;
    static constexpr float s_fMaxSpeed = 27.777779f;
    // A frame gap of this length or more jumps to the extrapolated received position.
    static constexpr float s_fJumpGap = 10.0f;
    // The gap left when a packet comes fades with this time constant per unit of the packet's
    // time factor (race seconds), and at least this one: half a second of what is watched,
    // whatever the race speed.
    static constexpr float s_fFadeSeconds = 0.5f;

    // What stands on the road: the road placement chooses a section's borders by it.
    enum EKind
    {
        eKind_Cyclist = 0,
        eKind_Vehicle = 1,
    };
    // Where the actor is with regard to a section of the road that has borders of its own.
    enum ESectionState
    {
        eSection_Outside = 0,
        eSection_Ordinary = 1,
        eSection_Own = 2,
    };

    // Lowers the program-wide snap flag, as every new actor does.
    IRC2_CSplineActor();
    explicit IRC2_CSplineActor(int _iKind) : IRC2_CSplineActor() { m_iKind = _iKind; }
    ~IRC2_CSplineActor() override = default;

    float m_fn_fGetReceived(int _iValue) const { return m_afReceived[_iValue]; }
    float m_fn_fGetDisplayed(int _iValue) const { return m_afDisplayed[_iValue]; }
    void m_fn_vSetDisplayed(int _iValue, float _fValue) { m_afDisplayed[_iValue] = _fValue; }
    // Every displayed value := its received value; the place then follows the received one
    // from the last packet's time, with no gap.
    void m_fn_vSnapToReceived();
    // The received place and speed, just read from a packet of race time _fPacketTime and time
    // factor _fTimeFactor, become the course the displayed place follows; what the previous
    // course showed at that race time, less the new place, is the gap that fades. Call it for
    // every packet read, in race-time order (a packet older than the course gives no gap).
    void m_fn_vTakePacket(float _fPacketTime, float _fTimeFactor);
    // The place and speed the course gives at race time _fClock (not clamped).
    float m_fn_fGetCoursePosition(float _fClock) const;
    float m_fn_fGetCourseSpeed(float _fClock) const;
    // One frame of smoothing of the displayed position, speed and line.
    void m_fn_vSmooth(const IRC2_SSmoothingStep& _roStep);

    float m_fn_fGetDisplayedPosition() const { return m_afDisplayed[eSplineActorValue_Position]; }
    float m_fn_fGetDisplayedSpeed() const { return m_afDisplayed[eSplineActorValue_Speed]; }
    float m_fn_fGetDisplayedLine() const { return m_afDisplayed[eSplineActorValue_Line]; }

    // InRacePacket_CPositionActor: the received halves.
    float m_fn_fGetSplinePosition() const override { return m_afReceived[eSplineActorValue_Position]; }
    float m_fn_fGetSplineSpeed() const override { return m_afReceived[eSplineActorValue_Speed]; }
    float m_fn_fGetAcceleration() const override { return m_afReceived[eSplineActorValue_Acceleration]; }
    float m_fn_fGetLine() const override { return m_afReceived[eSplineActorValue_Line]; }
    void m_fn_vSetSplinePosition(float _fPosition) override { m_afReceived[eSplineActorValue_Position] = _fPosition; }
    void m_fn_vSetSplineSpeed(float _fSpeed) override { m_afReceived[eSplineActorValue_Speed] = _fSpeed; }
    void m_fn_vSetAcceleration(float _fAcceleration) override { m_afReceived[eSplineActorValue_Acceleration] = _fAcceleration; }
    void m_fn_vSetLine(float _fLine) override { m_afReceived[eSplineActorValue_Line] = _fLine; }

    int m_fn_iGetKind() const { return m_iKind; }
    int m_fn_iGetSectionState() const { return m_iSectionState; }
    void m_fn_vSetSectionState(int _iState) { m_iSectionState = _iState; }

private:
    // The course since the last packet taken: its race time, place and speed, the gap at that
    // time and the gap's fading time constant.
    struct SCourse
    {
        bool m_bSet = false;
        float m_fTime = 0.0f;
        float m_fPosition = 0.0f;
        float m_fSpeed = 0.0f;
        float m_fGap = 0.0f;
        float m_fFade = s_fFadeSeconds;
    };

    // exp(-(clock - course time) / fade), 1 before the course's time.
    float m_fn_fGapWeight(float _fClock) const;

    int m_iKind = eKind_Cyclist;
    int m_iSectionState = eSection_Outside;
    float m_afReceived[eSplineActorValue_Count] = {};
    float m_afDisplayed[eSplineActorValue_Count] = {};
    SCourse m_oCourse;
};
