// IRS2_CQuickSimulation: the quick simulation of a race that is not watched. It checks that it
// covers the race, draws each rider's luck of the day, resolves time trials and team time trials
// with the case-line simulators and road stages with the full simulation, records every rider's
// finishing time at the arrival and writes the energy each spent to the game database.
#pragma once

#include "race/quicksim/CheckpointCyclist.h"
#include "race/server/kinds/QuickSimulator.h"

class CRandom;
class DBS_CDatabaseData;

class IRS2_CQuickSimulation : public IRS2_CQuickSimulator
{
public:
    // The speeds (km/h) the base time of each relief is ridden at.
    static constexpr float s_afFlatSpeed[2] = {50.0f, 55.0f};
    static constexpr float s_afHillSpeed[2] = {42.0f, 48.0f};
    static constexpr float s_afMountainSpeed[2] = {25.0f, 30.0f};
    // A team relaying its riders rides faster than any of them alone: above the flat time
    // trial's range.
    static constexpr float s_afTeamSpeed[2] = {54.0f, 58.0f};
    // The text of the player manager's row that, with the game setting 1, lifts the player's
    // riders to the front of the results.
    static constexpr const char* s_szPodiumBypass = "quickpodiumbypass";

    bool m_fn_bCanQuickSimulate(IRS2_CAbstractRace& _roRace) override;
    bool m_fn_bRunQuickSimulation(IRS2_CAbstractRace& _roRace) override;
    bool m_fn_bRunFallbackSimulation(IRS2_CAbstractRace& _roRace) override;

protected:
    // The speed of the day (km/h) the base time is ridden at, drawn in a relief's range.
    virtual float m_fn_fDrawSpeed(CRandom& _roRandom, const float (&_afRange)[2]);

private:
    // Resolves the stage: by the race's kind, or as a time trial of its relief for the
    // fallback. True when resolved.
    bool m_fn_bResolve(IRS2_CAbstractRace& _roRace, bool _bFallback);
    // One entry per rider in manager order with his draw of the day (the classification
    // leaders' bonus taken off); the number of entries.
    int m_fn_iBuildEntries(IRS2_CAbstractRace& _roRace, IRS2_CCheckpointCyclist* _aoEntries);
    // The team time trial: the teams ranked and flattened into the result in ranked order; the
    // speed of the day.
    float m_fn_fSimulateTeams(IRS2_CAbstractRace& _roRace, float _fLength, IRS2_CCheckpointCyclist* _aoResult, int _iCount);
    // A time trial by a case-line simulator for the relief (mountain, or flat otherwise).
    void m_fn_vSimulateIndividual(IRS2_CAbstractRace& _roRace, int _iStageRuleType, float _fLength,
                                  const IRS2_CCheckpointCyclist* _aoEntries, IRS2_CCheckpointCyclist* _aoResult,
                                  int _iCount);
    // The diagnostics of a time trial's result; they change nothing.
    void m_fn_vCheckResult(IRS2_CAbstractRace& _roRace, const IRS2_CCheckpointCyclist* _aoResult, int _iCount);
    // The hidden mode: the player's riders moved to the front places.
    void m_fn_vApplyPodiumBypass(DBS_CDatabaseData& _roDatabase, IRS2_CCheckpointCyclist* _aoResult, int _iCount);
    // Records the result at the arrival from the base time on and writes the riders' energy.
    void m_fn_vRecord(IRS2_CAbstractRace& _roRace, DBS_CDatabaseData& _roDatabase, float _fBaseTime,
                      const IRS2_CCheckpointCyclist* _aoResult, int _iCount);
};

// How much lower a rider's draw of the day is for his rank in the general classification: 10
// for the leader, 5 for ranks 2 to 5 and for a rider without rank (0 or below).
float IRS2_fnGetDrawBonus(int _iRank);
// The values written for a rider's energy: the stage effort (energy x 20) and the green energy
// he keeps for recuperation (energy x 21, at most 100).
float IRS2_fnGetStageEffort(float _fEnergy);
float IRS2_fnGetGreenEnergy(float _fEnergy);

// The base time in milliseconds of a stage of _fLength km ridden at _fSpeed km/h, in single
// precision.
float IRS2_fnGetBaseTime(float _fLength, float _fSpeed);

// The program's quick simulation, registered with the race server (idempotent).
void IRS2_fnRegisterQuickSimulation();
