// IRS2_CTimeTrialRace: an individual time trial. The riders leave the start one at a time, in
// an order fixed at construction (team by team on the first stage of a stage race, in reverse
// general classification later) and at a fixed interval; the computer's riders pace themselves
// on what is left of their energy, the players' riders ride the effort their players give;
// riders who come close share the road in lanes. Nobody falls, punctures or drafts a team. The
// race stops when every rider has finished. Built simulation-only, it resolves its stage at
// once through the quick simulation and starts Stopped.
#pragma once

#include "race/server/kinds/AbstractRace.h"
#include "race/server/field/CyclistManagerTimeTrial.h"
#include "race/server/events/IncidentGenerator.h"
#include "race/server/field/Team.h"
#include "race/server/vehicles/VehiculeManager.h"

class IRS2_CTimeTrialRace : public IRS2_CAbstractRace
{
public:
    // The first rider leaves this long after the race starts running; then one every short or
    // long interval (courses up to 2000 units are short), every debug interval in debug mode.
    static constexpr float s_fFirstStartCountdown = 15.0f;
    static constexpr float s_fShortCourse = 2000.0f;
    static constexpr float s_fShortInterval = 8.0f;
    static constexpr float s_fLongInterval = 12.0f;
    static constexpr float s_fDebugInterval = 3.0f;
    // The countdown event sounds when the countdown crosses this.
    static constexpr float s_fCountdownEventTime = 2.0f;
    static constexpr float s_fStoppingCountdown = 20.0f;

    explicit IRS2_CTimeTrialRace(const IRS2_SRaceArguments& _roArguments);
    ~IRS2_CTimeTrialRace() override;

    void m_fn_vUpdate(float _fDt) override;
    float m_fn_fGetRaceProgress() override;

    IRS2_CTimeTrialCyclistManager& m_fn_roGetTimeTrialCyclistManager() { return m_oCyclistManager; }
    IRS2_CTeamManager& m_fn_roGetTeamManagerObject() { return m_oTeamManager; }
    float m_fn_fGetStartCountdown() const { return m_fStartCountdown; }
    float m_fn_fGetStoppingCountdown() const { return m_fStoppingCountdown; }
    int m_fn_iGetNextStarter() const { return m_iNextStarter; }
    // The race index of the rider at a place of the start list (-1 outside it).
    int m_fn_iGetStarter(int _iIndex) const;
    int m_fn_iGetNumStarters() const { return m_iNumStarters; }

    // --- What the team time trial shares ----------------------------------------------------
    // The course's length on the race spline (0 without one).
    static float s_fn_fGetCourseLength();
    // The time between two starters on a course of a length.
    static float s_fn_fGetStartInterval(float _fCourseLength, bool _bDebug);
    // The action a time-trial rider rides for a role; -1 for a role the time trials do not
    // code.
    static int s_fn_iGetActionForRole(int _eRole);
    // Riders past the line finish their race; riders well past it have ended it.
    static void s_fn_vApplyEndOfRaceRoles(IRS2_CAbstractCyclistManager& _roManager);
    // A time-trial rider's action as the steering wish of his spline actor; false (reported) for
    // an action the time trials do not code.
    static bool s_fn_bSteerFreeRide(IRS2_CAbstractCyclist* _poCyclist);
    // The progress of a time trial: riders finished plus the head's share of the course.
    static float s_fn_fGetProgress(const IRS2_CAbstractRace& _roRace, IRS2_CAbstractCyclistManager& _roManager);
    // The tick's start: the field sorted by position, the head's passage recorded on the race
    // spline.
    static void s_fn_vSortAndRecordHead(IRS2_CAbstractCyclistManager& _roManager, float _fRaceClock);
    // The tick's end: the riders and vehicles move, the race stops once nobody is racing (its
    // stopping countdown armed), the weather changes.
    static void s_fn_vEndTick(IRS2_CAbstractRace& _roRace, IRS2_CAbstractCyclistManager& _roManager,
                              IRS2_CAbstractVehiculeManager& _roBikes, IRS2_CAbstractVehiculeManager& _roCars,
                              float* _pfStoppingCountdown, float _fScaledDt);
    // The stopping countdown runs out, then the race stops and writes the recuperation.
    static void s_fn_vRunStopping(IRS2_CAbstractRace& _roRace, float* _pfStoppingCountdown, float _fScaledDt);
    // Every rider leaves from a place standing still on the middle line, his environment
    // sampled there, in his pre-start role.
    static void s_fn_vPlaceAtStart(IRS2_CAbstractCyclist* _poCyclist, float _fPosition, bool _bFirstToStart);

protected:
    static IRS2_SRaceParts s_fn_oParts(IRS2_CTimeTrialRace* _poRace);

    // The start list from the classification or the teams (the construction's step).
    void m_fn_vComputeStartOrder();

private:
    // --- Construction ---
    // Appends a rider's race index to the start list; false once it is full.
    bool m_fn_bAddStarter(int _iRaceIndex);
    void m_fn_vComputeTuning();
    void m_fn_vComputePacingCoefficients();
    // --- The racing tick ---
    void m_fn_vRacingTick(float _fScaledDt);
    void m_fn_vStarter(float _fScaledDt);
    void m_fn_vApplyPacing();
    void m_fn_vRolesToActions(float _fScaledDt);

    IRS2_CTimeTrialCyclistManager m_oCyclistManager;
    IRS2_CTeamManager m_oTeamManager;
    IRS2_CNullIncidentGenerator m_oIncidentGenerator;
    IRS2_CTimeTrialBikeManager m_oBikeManager;
    IRS2_CTimeTrialCarManager m_oCarManager;
    float m_fStartCountdown = 0.0f;
    float m_fStoppingCountdown = 0.0f;
    int m_iNextStarter = 0;
    int m_iNumStarters = 0;
    int m_aiStartList[IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS] = {};
};
