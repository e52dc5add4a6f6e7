// IRS2_CNormalRace: a road stage or one-day race with a mass start. Every rider rides at once,
// groups form and split, the computer's teams decide their tactics in staggered windows, riders
// fall, puncture and eat, the rear of the race is swept by the broom wagon and the race ends
// when nobody is racing any more. Near the finish of a watched race the clock slows down.
#pragma once

#include "race/server/kinds/AbstractRace.h"
#include "race/server/field/NormalCyclistManager.h"
#include "race/server/events/IncidentGenerator.h"
#include "race/server/field/Strategy.h"
#include "race/server/field/Team.h"
#include "race/server/vehicles/VehiculeManager.h"
#include "core/tools/Random.h"

#include <memory>
#include <string>

class IRS2_CNormalRace : public IRS2_CAbstractRace
{
public:
    static constexpr int s_iNumTeamSteps = 4;
    // The start countdown (1 s in a tutorial mission) and the wait once nobody races.
    static constexpr float s_fStartCountdown = 20.0f;
    static constexpr float s_fTutorialStartCountdown = 1.0f;
    static constexpr float s_fStoppingCountdown = 20.0f;
    // Limits not computed yet.
    static constexpr float s_fNoLimit = 3.4028235e38f;
    // Leader types a classic race has finder entries for.
    static constexpr int s_iNumLeaderTypes = 11;

    explicit IRS2_CNormalRace(const IRS2_SRaceArguments& _roArguments);
    ~IRS2_CNormalRace() override;

    void m_fn_vUpdate(float _fDt) override;
    float m_fn_fGetRaceProgress() override;
    float m_fn_fGetTimeScale() override;

    IRS2_CNormalCyclistManager& m_fn_roGetNormalCyclistManager() { return m_oCyclistManager; }
    IRS2_CTeamManager& m_fn_roGetTeamManagerObject() { return m_oTeamManager; }
    IRS2_CFallGenerator& m_fn_roGetFallGenerator() { return m_oFallGenerator; }
    IRS2_CFlatTireGenerator& m_fn_roGetFlatTireGenerator() { return m_oFlatTireGenerator; }
    IRS2_CNormalBikeManager& m_fn_roGetBikeManager() { return m_oBikeManager; }
    IRS2_CNormalCarManager& m_fn_roGetCarManager() { return m_oCarManager; }

    float m_fn_fGetStartCountdown() const { return m_fStartCountdown; }
    float m_fn_fGetStoppingCountdown() const { return m_fStoppingCountdown; }
    float m_fn_fGetWideTimeLimit() const { return m_fWideTimeLimit; }
    float m_fn_fGetEliminationTimeLimit() const { return m_fEliminationTimeLimit; }
    int m_fn_iAreLimitsComputed() const { return m_iLimitsComputed; }
    float m_fn_fGetTailPosition() const { return m_fTailPosition; }
    float m_fn_fGetTailTarget() const { return m_fTailTarget; }
    int m_fn_iGetTickCount() const { return m_iTickCount; }
    IRS2_CAbstractCyclist* m_fn_poGetFinishCameraTarget(int _iIndex) const { return m_apoFinishCameraTarget[_iIndex]; }
    // The window a team step handled in the last racing tick: its first team and its size.
    int m_fn_iGetStepCursor(int _iStep) const { return m_aiStepCursor[_iStep]; }
    int m_fn_iGetStepSize(int _iStep) const { return m_aiStepSize[_iStep]; }
    float m_fn_fGetTeamClock(int _iStep, int _iTeam) const { return m_aafTeamClock[_iStep][_iTeam]; }
    // The teams the team steps handled in the last racing tick, per step, in order.
    int m_fn_iGetNumHandled(int _iStep) const { return m_aiNumHandled[_iStep]; }
    int m_fn_iGetHandled(int _iStep, int _iIndex) const { return m_aaiHandled[_iStep][_iIndex]; }

    // The time limits once the arrival has a winner's time (1/10000 s): classic races one
    // limit, tour races an elimination limit and a wider one, in tenths of a second.
    void m_fn_vComputeTimeLimits(int _iWinnerTime);
    // Gives the race's end its arrival limits (the tests of the end of race).
    void m_fn_vSetEliminationTimeLimit(float _fLimit) { m_fEliminationTimeLimit = _fLimit; }
    // The race's end: who leaves the race (time cut or no finish).
    void m_fn_vRaceEnd();
    // A rider's role turned into the action he rides (with the time since his team's last
    // turn), and his action into the steering wish of his spline actor.
    void m_fn_vRoleToAction(IRS2_CAbstractCyclist* _poCyclist, float _fDt);
    void m_fn_vActionToSteering(IRS2_CAbstractCyclist* _poCyclist);
    // What a fall (an incident outcome above none) does to a rider, who lies down for a
    // duration: a fall that ends his race, or a fall he gets up from, hurt on an injury.
    void m_fn_vApplyFall(IRS2_CAbstractCyclist* _poCyclist, int _iOutcome, float _fDuration);
    // A rider's feeding this tick (the finish on the race spline given).
    void m_fn_vFeed(IRS2_CAbstractCyclist* _poCyclist, float _fFinish);
    // The commentary of the riders the main group drops, when its tail changes.
    void m_fn_vGroupCommentary();
    // The rider the race view follows over the line.
    void m_fn_vUpdateFinishCamera();
    // The breakaways' relay sharing of a tick: who relays at their front and who sits on.
    void m_fn_vShareRelays(float _fScaledDt);

protected:
    // The parts of the race kind as the base takes them.
    static IRS2_SRaceParts s_fn_oParts(IRS2_CNormalRace* _poRace);

private:
    // --- The racing tick ---
    void m_fn_vRacingTick(float _fDt, float _fScaledDt);
    void m_fn_vUpdateTimeLimits(float _fScaledDt);
    void m_fn_vRecordHeadPassage();
    void m_fn_vNeighbourPass();
    void m_fn_vUpdateTail(float _fScaledDt);
    void m_fn_vDetectEnd();
    void m_fn_vCameraShotExchange();
    // --- The team steps (NormalRaceTeams.cpp) ---
    void m_fn_vTeamWork(float _fScaledDt);
    // The window of a step: advances its cursor after the first tick, then lists its teams.
    int m_fn_iTakeWindow(int _iStep, int* _piTeams);
    void m_fn_vResetClocks(int _iStep, const int* _piTeams, int _iNumTeams);
    void m_fn_vStrategyStep(const int* _piTeams, int _iNumTeams, float _fScaledDt);
    void m_fn_vTacticsStep(const int* _piTeams, int _iNumTeams);
    void m_fn_vRoleToActionStep(const int* _piTeams, int _iNumTeams);
    void m_fn_vActionToSteeringStep(const int* _piTeams, int _iNumTeams);
    void m_fn_vEndOfRaceRoles();
    void m_fn_vRelayAccounting(float _fScaledDt);
    void m_fn_vEscapeDistance(float _fScaledDt);
    // The relay rotation of every road group, then the riders placed behind each relay line.
    void m_fn_vUpdatePelotonRoles(float _fScaledDt);
    void m_fn_vUpdateGroupRelays(float _fScaledDt);
    // The finish on the race spline (0 without a spline).
    float m_fn_fGetEndOfRace() const;
    // --- Construction ---
    void m_fn_vInitWeatherPreferences();
    int m_fn_iGetGameMode() const;
    // The mission the local database's current slot names ("" without one, reported).
    std::string m_fn_strGetTutorialMissionName() const;

    IRS2_CNormalCyclistManager m_oCyclistManager;
    IRS2_CTeamManager m_oTeamManager;
    IRS2_CFallGenerator m_oFallGenerator;
    IRS2_CFlatTireGenerator m_oFlatTireGenerator;
    IRS2_CNormalBikeManager m_oBikeManager;
    IRS2_CNormalCarManager m_oCarManager;
    // The vehicles' start lines are drawn from a generator of their own, seeded from the run's
    // seed, so that the riders' draws are the same with or without vehicles on the road.
    CRandomUnique m_oVehiculeRandom;
    std::unique_ptr<IRS2_CStrategy> m_poStrategy;
    IRS2_CAbstractCyclist* m_apoFinishCameraTarget[3] = {};
    float m_fWideTimeLimit = s_fNoLimit;
    float m_fEliminationTimeLimit = s_fNoLimit;
    int m_iLimitsComputed = 0;
    float m_fTailTarget = 0.0f;
    float m_fTailPosition = 0.0f;
    int m_aiLeaderFinderCount[s_iNumLeaderTypes] = {};
    float m_aafLeaderFinderValues[2][s_iNumLeaderTypes] = {};
    int m_iRememberedTailPlace = 0;
    float m_fLastGroupCommentaryTime = -3.4028235e38f;
    int m_iCameraShotWritten = 0;
    int m_iTickCount = 0;
    int m_aiStepSize[s_iNumTeamSteps] = {2, 3, 6, 10};
    int m_aiStepCursor[s_iNumTeamSteps] = {};
    float m_aafTeamClock[s_iNumTeamSteps][IRS2_CTeamManager::s_iMaxTeams] = {};
    int m_aiNumHandled[s_iNumTeamSteps] = {};
    int m_aaiHandled[s_iNumTeamSteps][IRS2_CTeamManager::s_iMaxTeams] = {};
    float m_fFivePeriodCounter = 0.0f;
    float m_fStartCountdown = 0.0f;
    float m_fStoppingCountdown = 0.0f;
    // The head's passage row is filled only forward.
    float m_fLastPassagePosition = -3.4028235e38f;
    // Group distances of the riders as the last manager update left them.
    int m_aiLastGroupDistance[IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS] = {};
};
