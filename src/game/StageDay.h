// Session_CStageDay: the day of a stage, played the same way by the game in its window and by the
// game without one. The day holds the sprint-bonus rules of the stage's race, which the race
// object and the manager's end of stage read; its steps, in order:
//  1. Open: the rules of the current stage's race are loaded (from the menus' copy of the game
//     database when it holds the races, else from the game database), then the manager's
//     pre-stage runs, unless the stage was opened already (a race left and resolved from its
//     start);
//  2. the stage is raced with the day's rules, one of three ways: resolved by the quick
//     simulation as its race object is built (Resolve), raced live by the race server with the
//     computer teams' tactics (RaceLive), or watched in 3D, raced on the stage the window built
//     (RaceOnStage): the window supplies only the built stage, its race path and the player's
//     settings, and shows the race;
//  3. Close: a race that stopped hands its checkpoints and the rules to the manager's end of
//     stage; no race (a stage of no race kind, or one that could not be made) or one that has
//     not stopped (reported) ends the stage without results. The race is the caller's to let go.
#pragma once

#include "game/StageRace.h"
#include "rules/BonusSprint.h"

#include <memory>

class CRaceSpline;
class CStageData;
class DBS_CDatabaseData;
class GM2_CGameManager_Abstract;
class IRS2_CAbstractRace;
class Net_CManager;

class Session_CStageDay
{
public:
    // Step 1 on the game database given (the one the manager plays on). The rules are loaded
    // only for a stage the database knows; false, reported, when the manager has none.
    bool m_fn_bOpen(GM2_CGameManager_Abstract& _roManager, DBS_CDatabaseData* _poDatabase, bool _bPreStage = true);

    // Step 2 resolved: the race object of the current stage's kind, built simulation-only on the
    // stage's file with the day's rules (its construction resolves the whole stage and leaves it
    // stopped). Null for a stage the database does not know or of no race kind (reported).
    std::unique_ptr<IRS2_CAbstractRace> m_fn_poResolve(GM2_CGameManager_Abstract& _roManager, DBS_CDatabaseData* _poDatabase);
    // Step 2 raced live: the stage's file loaded, its race path laid and the race object of its
    // kind built over it with the day's rules and the tactics, ready to run
    // (Session_fnNewLiveRace). No race for a stage the database does not know.
    Session_SLiveRace m_fn_oRaceLive(DBS_CDatabaseData* _poDatabase, int _iStage);
    // Step 2 watched: the race object of the stage's kind (or of the kind given, not 0) on the
    // stage and race path the window built, with the day's rules and the settings given, not
    // simulated (Session_fnNewRaceOnStage). Null, reported, for a stage of no race kind.
    std::unique_ptr<IRS2_CAbstractRace> m_fn_poRaceOnStage(DBS_CDatabaseData* _poDatabase, int _iStage, CStageData& _roStage,
                                                           CRaceSpline* _poSpline, const Session_SRaceSettings& _roSettings,
                                                           Net_CManager* _poNetManager, int _iKind = 0);

    // Step 3: the manager's end of stage, with the race's results when it stopped.
    void m_fn_vClose(GM2_CGameManager_Abstract& _roManager, IRS2_CAbstractRace* _poRace);

    // Whether the database knows the stage (and so its race): a stage it does not know is raced
    // by no race.
    static bool s_fn_bIsKnownStage(DBS_CDatabaseData* _poDatabase, int _iStage);
    // Whether a race has stopped and so gives results; one that has not is reported.
    static bool s_fn_bHasStopped(const IRS2_CAbstractRace& _roRace);

    // The rules of the last race opened (the built-in rule before any). The menus read and load
    // them too, through the game object.
    GM2_CBonusSprint& m_fn_roGetSprintBonus() { return m_oSprintBonus; }
    const GM2_CBonusSprint& m_fn_roGetSprintBonus() const { return m_oSprintBonus; }

private:
    GM2_CBonusSprint m_oSprintBonus;
};
