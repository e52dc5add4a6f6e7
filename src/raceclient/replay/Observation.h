// IRC2_CObservationManager and IRC2_CObservation: a rider of the player's team observes a rider
// of another team in his group. The longer he stays within 10 m of his target, the higher the
// observation level (0 to 5) and the more of the target's hidden values the player learns.
// Observing also blocks the observer's orders, while he observes and for 5 s after.
#pragma once

#include <map>
#include <memory>

class IRC2_CCyclist;

// The target's values an observation can uncover.
enum IRC2_eObservationInfo
{
    IRC2_eObservationInfo_Boost = 0,
    IRC2_eObservationInfo_Energy = 1,   // with the number of supplies
    IRC2_eObservationInfo_Extra = 2,    // the extra state and its percentage
    IRC2_eObservationInfo_Sensation = 3,
    IRC2_eObservationInfo_Count = 4,
};

class IRC2_CObservation
{
public:
    static constexpr int s_iMaxLevel = 5;
    // At the highest level the elapsed time restarts after this (s).
    static constexpr float s_fTopLevelDuration = 10.0f;

    IRC2_CObservation(IRC2_CCyclist* _poTarget, IRC2_CCyclist* _poObserver) : m_poTarget(_poTarget), m_poObserver(_poObserver) {}

    IRC2_CCyclist* m_fn_poGetTarget() const { return m_poTarget; }
    IRC2_CCyclist* m_fn_poGetCurrentObserver() const { return m_poObserver; }
    float m_fn_fGetElapsed() const { return m_fElapsed; }
    int m_fn_iGetLevel() const { return m_iLevel; }
    int m_fn_bIsActive() const { return m_bActive; }
    int m_fn_iGetDiscoveredMask() const { return m_iDiscovered; }
    bool m_fn_bIsDiscovered(int _iKind) const { return (m_iDiscovered & (1 << _iKind)) != 0; }
    float m_fn_fGetBoost() const { return m_fBoost; }
    float m_fn_fGetEnergy() const { return m_fEnergy; }
    int m_fn_iGetNumSupplies() const { return m_iNumSupplies; }
    int m_fn_iGetExtraState() const { return m_iExtraState; }
    float m_fn_fGetExtraPercent() const { return m_fExtraPercent; }
    int m_fn_iGetSensation() const { return m_iSensation; }
    // Observer and target less than 10 m apart along the road.
    bool m_fn_bIsTargetWithinObservationDistance() const;
    // Elapsed time over the current level's duration, in percent (0 for a duration not positive).
    float m_fn_fGetProgressPercent() const;
    // The chance to uncover an info kind on reaching a level.
    static float s_fn_fGetDiscoveryChance(int _iLevel, int _iKind);
    // The time to leave a level (the program-wide table; 10 s at the top level).
    static float s_fn_fGetLevelDuration(int _iLevel);

private:
    friend class IRC2_CObservationManager;
    // Draws the discoveries of the level just reached, copies what is known of the target;
    // answers the number of new discoveries.
    int m_fn_iDiscover();
    void m_fn_vCopyInfos();

    IRC2_CCyclist* m_poTarget;
    IRC2_CCyclist* m_poObserver;
    float m_fElapsed = 0.0f;
    int m_iLevel = 0;
    float m_fBoost = 0.0f;
    float m_fEnergy = 0.0f;
    int m_iNumSupplies = 0;
    int m_iExtraState = 0;
    float m_fExtraPercent = 0.0f;
    int m_iSensation = 0;
    int m_iDiscovered = 0;
    int m_bActive = 1;
};

class IRC2_CObservationManager
{
public:
    // The event a new level sends to the game.
    static constexpr int s_iEventType = 22;
    static constexpr float s_fDistance = 10.0f;
    // The observer's orders stay blocked this long after his observation (s).
    static constexpr float s_fCooldown = 5.0f;

    // Starts (or hands over) the observation of a target; answers 1.
    int m_fn_bStart(IRC2_CCyclist* _poTarget, IRC2_CCyclist* _poObserver);
    // Ends the observation of the target by this observer (another observer is reported).
    void m_fn_vEnd(IRC2_CCyclist* _poTarget, IRC2_CCyclist* _poObserver);
    IRC2_CObservation* m_fn_poFindObservation(const IRC2_CCyclist* _poTarget) const;
    // The frame's step of every observation.
    void m_fn_vUpdate(float _fDt);
    void m_fn_vClear() { m_mapObservations.clear(); }

private:
    // Keyed by the target's pre-race index.
    std::map<int, std::unique_ptr<IRC2_CObservation>> m_mapObservations;
};
