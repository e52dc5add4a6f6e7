// IRS2_CSoundEvents: the commentary of the road race. Every racing tick it looks at the race
// (how far the head is, the gap of the main group, the work at its front, the riders eating or
// in collapse, the climbs ahead) and sends the commentary sounds, most of them once per race,
// some at most every so often. It also keeps the time of the last "broom wagon" sound the
// riders' incident roles read.
#pragma once

class IRS2_CAbstractRace;
class IRS2_CNormalCyclistManager;

class IRS2_CSoundEvents
{
public:
    static constexpr int s_iNumGapLevels = 5;
    static constexpr int s_iMaxSounds = 100;
    static constexpr int s_iMaxCyclists = 200;

    // Without a race (the tests of the riders' roles) the update does nothing.
    explicit IRS2_CSoundEvents(IRS2_CAbstractRace* _poRace = nullptr, IRS2_CNormalCyclistManager* _poManager = nullptr)
        : m_poRace(_poRace), m_poManager(_poManager)
    {
    }

    // One racing tick, by the unscaled frame time.
    void m_fn_vUpdate(float _fDt);

    // The gap levels (tenths of a second) the commentary announces.
    static float s_fn_fGetGapLevel(int _iLevel);
    bool m_fn_bWasSent(int _iSound) const { return _iSound >= 0 && _iSound < s_iMaxSounds && m_abSent[_iSound]; }
    float m_fn_fGetRelayEffortMean() const { return m_fRelayEffortMean; }

    // Race time of the last "broom wagon" sound; none yet at the start.
    float m_fLastBusSoundTime = -3.4028235e38f;

private:
    // Sends a sound; true when it went to the race.
    bool m_fn_bSend(int _iSound, int _bForce, int _iCyclistID = 0);
    // Sends a sound once per race.
    bool m_fn_bSendOnce(int _iSound, int _bForce, int _iCyclistID = 0);
    void m_fn_vUpdateDistanceCommentary(float _fPercent, float _fK, bool _bMainIsFirst, float _fGap, int _iFirstGroupSize,
                                        bool _bHeadSprinting);
    void m_fn_vUpdateMountainCommentary(float _fPosition);
    // The main group's gap and relay work, while it holds at least 50 riders.
    void m_fn_vUpdateGapLadder(float _fDt, bool _bMainIsFirst, float _fGap, int _iPlace);
    void m_fn_vUpdateRelayEffort(float _fDt, bool _bMainIsFirst, float _fEffort);
    void m_fn_vResetMainGroupWatch(int _iPlace);

    IRS2_CAbstractRace* m_poRace;
    IRS2_CNormalCyclistManager* m_poManager;
    // The commentary's own clock (unscaled seconds).
    float m_fClock = 0.0f;
    float m_fGapTimer = 0.0f;
    int m_iRememberedPlace = 0;
    float m_fRememberedGap = 0.0f;
    bool m_abGapReached[s_iNumGapLevels] = {};
    bool m_abGapLost[s_iNumGapLevels] = {};
    float m_fRelayEffortSum = 0.0f;
    float m_fRelayEffortTimer = 0.0f;
    float m_fRelayEffortMean = 50.0f;
    float m_fLastRelayCommentTime = -3.4028235e38f;
    bool m_abSent[s_iMaxSounds] = {};
    float m_fLastFeedingCommentTime = -3.4028235e38f;
    const void* m_poLastHead = nullptr;
    float m_fLastClimbFinishTime = -3.4028235e38f;
    float m_fLastExhaustionTime = -3.4028235e38f;
    float m_afCollapseTime[s_iMaxCyclists] = {};
    bool m_abCollapseSent[s_iMaxCyclists] = {};
};
