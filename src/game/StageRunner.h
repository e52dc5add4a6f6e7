// Session_CStageRunner: races the manager's current stage in the game object's place, without the
// 3D race, by the stage day the game in its window plays too (StageDay.h): the day opened (the
// sprint-bonus rules of the stage's race, the manager's pre-stage), the race object of the
// stage's kind built simulation-only (its constructor resolves the whole stage and leaves it
// Stopped) or, raced live, run with the computer teams' tactics until it stops, the day closed
// with the race's checkpoints and the rules, and the race deleted. Either way the end of stage
// is the same.
//
// Whatever goes wrong, the stage ends and the game goes on: a rules file that does not load
// leaves the built-in rule only, a stage file that does not load leaves the simulation its
// fallbacks, and a stage of no known kind (or a race left running) ends without results.
#pragma once

#include "game/StageDay.h"

#include <functional>
#include <vector>

class GM2_CGameManager_Abstract;
class IRS2_CAbstractRace;
class IRS2_CSprintList;

// One checkpoint of a raced stage as the race recorded it: its sprint type and the riders
// that crossed it, in crossing order, with their times (milliseconds).
struct Session_SCheckpoint
{
    int m_iSprintType = 0;
    std::vector<int> m_aiRiders;
    std::vector<int> m_aiTimes;
};

class Session_CStageRunner
{
public:
    // Registers the quick simulation for the races when none is registered yet.
    Session_CStageRunner();

    // Opens the manager's current stage: its race's rules, then the manager's pre-stage.
    void m_fn_vOpenStage(GM2_CGameManager_Abstract& _roManager);
    // Races and ends the manager's current stage, once opened.
    void m_fn_vRunStage(GM2_CGameManager_Abstract& _roManager);

    // Whether the stages are raced live by the race server and the tactics rather than
    // resolved by the quick simulation (off unless asked).
    void m_fn_vSetLive(bool _bLive) { m_bLive = _bLive; }
    bool m_fn_bIsLive() const { return m_bLive; }
    // Over the stages raced live: their starters, and those that neither crossed the finish
    // once nor withdrew.
    int m_fn_iGetLiveStages() const { return m_iLiveStages; }
    int m_fn_iGetLiveStarters() const { return m_iLiveStarters; }
    int m_fn_iGetLiveUnaccounted() const { return m_iLiveUnaccounted; }

    // Shown each race of a stage once it is built, before it runs (live) or as it was resolved
    // (simulation-only): what a tool or a test looks at of the race the game made.
    void m_fn_vSetRaceWatcher(std::function<void(IRS2_CAbstractRace&)> _fnWatcher) { m_fnRaceWatcher = std::move(_fnWatcher); }

    // The rules of the last race raced (the built-in rule before any).
    const GM2_CBonusSprint& m_fn_roGetSprintBonus() const { return m_oDay.m_fn_roGetSprintBonus(); }
    // The checkpoints of the last stage run, the arrival last; empty when it ended without
    // results.
    const std::vector<Session_SCheckpoint>& m_fn_roGetLastCheckpoints() const { return m_aoLastCheckpoints; }

    // Where the time went, summed over the stages run (seconds): the race's set-up and
    // simulation, and the manager's end of stage.
    double m_fn_dGetRaceSeconds() const { return m_dRaceSeconds; }
    double m_fn_dGetEndStageSeconds() const { return m_dEndStageSeconds; }

private:
    void m_fn_vKeepCheckpoints(const IRS2_CSprintList& _roSprints);

    bool m_bLive = false;
    std::function<void(IRS2_CAbstractRace&)> m_fnRaceWatcher;
    int m_iLiveStages = 0;
    int m_iLiveStarters = 0;
    int m_iLiveUnaccounted = 0;
    Session_CStageDay m_oDay;
    std::vector<Session_SCheckpoint> m_aoLastCheckpoints;
    double m_dRaceSeconds = 0.0;
    double m_dEndStageSeconds = 0.0;
};
