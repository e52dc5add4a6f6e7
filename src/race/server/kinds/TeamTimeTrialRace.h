// IRS2_CTeamTimeTrialRace: a team time trial. Whole teams leave the start one after another
// (in team order on a first stage, in reverse team classification later) and ride in relays:
// the riders of a team who keep together form a group held at one pace, that of its
// fifth-freshest rider, and the stronger and fresher riders take the longer turns. Riders
// dropped more than 30 units ride on as a group of their own. The players' riders ride as
// their players order. Built simulation-only it resolves its stage at once through the quick
// simulation and starts Stopped.
#pragma once

#include "race/server/kinds/AbstractRace.h"
#include "race/server/field/CyclistManagerTimeTrial.h"
#include "race/server/events/IncidentGenerator.h"
#include "race/server/field/Team.h"
#include "race/server/vehicles/VehiculeManager.h"

class IRS2_CTeamTimeTrialRace : public IRS2_CAbstractRace
{
public:
    // The first team leaves 1 s after the race starts running, then one every short or long
    // interval (courses up to 2000 units are short); a team waits at the start for its last
    // seconds.
    static constexpr float s_fFirstStartCountdown = 1.0f;
    static constexpr float s_fShortInterval = 10.0f;
    static constexpr float s_fLongInterval = 15.0f;
    static constexpr float s_fWaitingTime = 10.0f;
    // The riders of a team line up one behind the other, this far apart.
    static constexpr float s_fStartSpacing = 2.5f;
    // Groups of at most this many computer riders ride flat out.
    static constexpr int s_iFullPowerGroupSize = 4;

    explicit IRS2_CTeamTimeTrialRace(const IRS2_SRaceArguments& _roArguments);
    ~IRS2_CTeamTimeTrialRace() override;

    void m_fn_vUpdate(float _fDt) override;
    float m_fn_fGetRaceProgress() override;

    IRS2_CTeamTimeTrialCyclistManager& m_fn_roGetTeamTimeTrialCyclistManager() { return m_oCyclistManager; }
    IRS2_CTeamManager& m_fn_roGetTeamManagerObject() { return m_oTeamManager; }
    float m_fn_fGetStartCountdown() const { return m_fStartCountdown; }
    int m_fn_iGetNextTeam() const { return m_iNextTeam; }
    int m_fn_iGetNumStartingTeams() const { return m_iNumStartingTeams; }
    // The team index (valid-team order) at a place of the start list, -1 outside it.
    int m_fn_iGetStartingTeam(int _iIndex) const;
    // The time between two teams on a course of a length.
    static float s_fn_fGetStartInterval(float _fCourseLength);
    // A group's pace and its riders' relay durations (the riders of a player's group are left
    // to the player).
    static void s_fn_vPaceGroup(IRS2_CPeloton& _roGroup);

protected:
    static IRS2_SRaceParts s_fn_oParts(IRS2_CTeamTimeTrialRace* _poRace);
    // The start list from the team classification or the team order (the construction's step).
    void m_fn_vComputeStartOrder();

private:
    bool m_fn_bAddStartingTeam(int _iTeam);
    void m_fn_vPlaceTeams();
    void m_fn_vRacingTick(float _fScaledDt);
    void m_fn_vTeamStarter(float _fScaledDt);
    void m_fn_vRolesToActions(float _fScaledDt);
    bool m_fn_bSteer(IRS2_CAbstractCyclist* _poCyclist);

    IRS2_CTeamTimeTrialCyclistManager m_oCyclistManager;
    IRS2_CTeamManager m_oTeamManager;
    IRS2_CNullIncidentGenerator m_oIncidentGenerator;
    IRS2_CTeamTimeTrialBikeManager m_oBikeManager;
    IRS2_CTeamTimeTrialCarManager m_oCarManager;
    float m_fStartCountdown = 0.0f;
    float m_fStoppingCountdown = 0.0f;
    int m_iNextTeam = 0;
    int m_iNumStartingTeams = 0;
    int m_aiStartList[IRS2_CTeamManager::s_iMaxTeams] = {};
};
