// The race side of the stage runner: the race object of a stage, either built simulation-only so
// that its constructor resolves the whole stage by the quick simulation, or raced live: the race
// server ticked in the game's step with the computer teams' tactics, on the route the stage's
// roads give, built without the 3D world (or, when they give none, a path along its waypoints).
#pragma once

#include <memory>
#include <string>

class CRaceSpline;
class CStageData;
class DBS_CDatabaseData;
class GM2_CBonusSprint;
class IRS2_CAbstractRace;
class Net_CManager;

// Registers the quick simulation for the races when none is registered yet.
void Session_fnUseQuickSimulation();

// The path of a stage's file in the stage folder ("./TQ_Stages/<file>"; a ladder game's file
// when the game is one); "" for a stage without a file or unknown to the database, and, reported,
// for a file name that would lead outside the stage folder.
std::string Session_fnGetStageFilePath(DBS_CDatabaseData* _poDatabase, int _iStage);

// Loads the stage's file and builds its race object of the stage's kind (normal race, time
// trial or team time trial) with the rules given, already resolved. Null, reported, for a
// stage of no race kind.
std::unique_ptr<IRS2_CAbstractRace> Session_fnNewResolvedRace(DBS_CDatabaseData* _poDatabase, int _iStage,
                                                          GM2_CBonusSprint& _roSprintBonus);

// A stage's race raced live: the race spline it runs on outlives the race object.
struct Session_SLiveRace
{
    std::unique_ptr<CRaceSpline> m_poSpline;
    std::unique_ptr<IRS2_CAbstractRace> m_poRace; // null for a stage of no race kind
    Session_SLiveRace();
    Session_SLiveRace(Session_SLiveRace&&) noexcept;
    Session_SLiveRace& operator=(Session_SLiveRace&&) noexcept;
    ~Session_SLiveRace();
};

// What a live race did with its starters: each either crossed the finish once or withdrew.
struct Session_SLiveTally
{
    int m_iStarters = 0;
    int m_iArrived = 0;
    int m_iWithdrawn = 0;
    int m_iUnaccounted = 0; // neither, or over the line more than once
};

// The race settings the game hands a race object (the player's options, or the defaults): the
// time factor, the reset of the speed on events (18), the road race's option flag (19), the
// rule option (20) and the per-rider set-up switch (42); the race server's datagram port.
struct Session_SRaceSettings
{
    float m_fTimeFactor = 1.0f;
    int m_iSetting18 = 0;
    int m_iSetting19 = 0;
    int m_iSetting20 = 0;
    int m_iSetting42 = 0;
    int m_iPort = 3033;
};

// The stage of a file loaded as the current stage of the stage builder and given the weather's
// name (none when it is ""), nothing built: the 3D world's build lays its route and roads. Null,
// reported, when the file gives no stage to race on (it does not load, or it has no waypoints).
CStageData* Session_fnLoadRaceStage(const std::string& _strStageFile, const std::string& _strWeather);

// Why the route a stage's scene build stored is not one to race on: no route, or a sprint off
// it; "" when it is one.
std::string Session_fnGetRouteFault(const CStageData& _roStage);

// The stage of a file made ready to be raced on: loaded (the current stage of the stage
// builder), given the weather's name, and, when no scene was built for it, its route built from
// its roads as the 3D world's build builds it. When that route cannot be raced on (no road, a
// sprint off the route, a length that is not the profile's) it is reported once and the file
// is loaded again with a race path laid along its waypoints. Null, reported, when the file
// gives no stage to race on (it does not load, or it has no waypoints).
CStageData* Session_fnPrepareRaceStage(const std::string& _strStageFile, const std::string& _strWeather);

// The race object of the stage's kind (normal race, time trial or team time trial) on a stage
// and its race path, with the settings given (a time trial has no option flag), the tactics
// registered, not simulated; a kind given (not 0) is raced in place of the stage's. Null,
// reported, for a stage of no race kind.
std::unique_ptr<IRS2_CAbstractRace> Session_fnNewRaceOnStage(DBS_CDatabaseData* _poDatabase, int _iStage, CStageData& _roStage,
                                                         CRaceSpline* _poSpline, GM2_CBonusSprint& _roSprintBonus,
                                                         const Session_SRaceSettings& _roSettings, Net_CManager* _poNetManager,
                                                         int _iKind = 0);

// Loads the stage's file, lays its race path when it has none, and builds its race object of
// the stage's kind over that path with the rules given and the tactics registered, ready to
// run. The race is null, reported, for a stage of no race kind.
Session_SLiveRace Session_fnNewLiveRace(DBS_CDatabaseData* _poDatabase, int _iStage, GM2_CBonusSprint& _roSprintBonus);
// Runs the race in the game's step until it stops; false, reported, when it has not stopped
// after the frames the longest stage takes.
bool Session_fnRunLiveRace(IRS2_CAbstractRace& _roRace);
// Counts the starters of a stopped race by what became of them.
Session_SLiveTally Session_fnTallyStarters(IRS2_CAbstractRace& _roRace, DBS_CDatabaseData* _poDatabase);
// Takes the tactics out again once the live race is gone.
void Session_fnReleaseTactics();

// Lets go of the stage file the last race loaded.
void Session_fnReleaseStageFile();
