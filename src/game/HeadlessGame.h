// Session_CHeadlessGame: a season, a career or a race game (one stage race) played without menus
// or the 3D race, in the game object's place. It builds the mode's manager over the game
// database, runs the mode's start steps, then, one step at a time, either races the day's
// stage or turns the day, until the game ends (a season or a race game after its last stage, a
// career on 1 January after its years, or any after a given number of days). No menu makes the
// player's choices: a career's player runs his team as one who only goes on through the menus
// (his races prepared by the rules and simulated, his transfers made by the market's rules as
// a computer team's), and the career sums up each year.
//
// Each stage is raced by the stage runner: a race resolved by the quick simulation or, asked
// for, raced live by the race server with the computer teams' tactics, whose results the
// manager's end of stage classifies either way.
#pragma once

#include "game/StageRunner.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class DBS_CDatabaseData;
class GM2_CGameManager_Abstract;

enum Session_EGame
{
    Session_eGame_None = 0,
    Session_eGame_Season = 1,
    Session_eGame_Career = 2,
    Session_eGame_Race = 3,
};

// One place of a standing: a rider or a team with its value (a time in milliseconds or points).
struct Session_SStanding
{
    int m_iKey = 0; // 0: nobody holds the place
    std::string m_strName;
    int m_iValue = 0;
};

// A time of the standings (milliseconds) as the results export prints it: "4h00'00".
std::string Session_fnFormatStandingTime(int _iMilliseconds);

// A race's results, taken after its last stage.
struct Session_SRaceOutcome
{
    int m_iRace = 0;
    std::string m_strName;
    int m_iYear = 0; // the season it was raced in
    int m_iStages = 0;
    Session_SStanding m_oStageWinner; // of the last stage, with his stage time
    // Every stage's winner in stage order, with his stage time (nobody for a stage that ranks
    // teams only, as a team time trial).
    std::vector<Session_SStanding> m_aoStageWinners;
    Session_SStanding m_oLeader;      // the general classification's first, with his time
    Session_SStanding m_oPoints;      // the points classification's first
    Session_SStanding m_oMountain;    // the mountain classification's first
};

// One year of a career as it ended (or as far as it was played): the world, the teams' money,
// the seasons' grades and the player's team.
struct Session_SCareerYear
{
    int m_iYear = 0;
    // Riders not retired at the year's end: under contract with a team, without a team, in the
    // young riders' pool.
    int m_iInTeams = 0;
    int m_iTeamless = 0;
    int m_iYoung = 0;
    int m_iRetirements = 0; // riders retired during the year
    int m_iArrivals = 0;    // riders the world did not hold at the year's start (the young riders)
    int m_iDepartures = 0;  // riders the world no longer holds (young riders past the pool's age)
    int m_iDivisionMoves = 0; // teams that changed division
    // The club teams' season budgets at the year's end: the lowest, the median, the highest.
    float m_fBudgetMin = 0.0f;
    float m_fBudgetMedian = 0.0f;
    float m_fBudgetMax = 0.0f;
    int m_aiGrades[6] = {}; // the season-quality grades 1 to 5 of the year's season, by grade
    // The player's team: its riders at the year's end, the fewest it had on any day, the riders
    // who joined and left it, its budget, its wins (stages and one-day races) and its UCI rank
    // in its division when the season was last ranked (0: never).
    int m_iPlayerRiders = 0;
    int m_iPlayerFewestRiders = 0;
    int m_iPlayerIn = 0;
    int m_iPlayerOut = 0;
    float m_fPlayerBudget = 0.0f;
    int m_iPlayerWins = 0;
    int m_iPlayerUciRank = 0;
    int m_iPlayerDivision = 0;
};

// What a game did, for the program's closing summary.
struct Session_SGameSummary
{
    int m_iDays = 0;        // from the start date to the last date reached
    int m_iStages = 0;      // stages ended
    int m_iStagesWithoutFinisher = 0; // of them, stages nobody was classified in
    int m_iExports = 0;     // races whose results were exported: files written
    int m_iExportFailures = 0; // races whose results file could not be written
    int m_iRaces = 0;       // races started (their first stage raced)
    int m_iInvitations = 0; // riding teams of the races started
    int m_iRosters = 0;     // of them, teams with riders in their roster
    int m_iSignings = 0;    // contracts held at the end that did not exist at the start
    int m_iRetirements = 0; // riders retired since the start
    // The stages raced live, with their starters and those neither over the finish once nor
    // withdrawn; all 0 when the quick simulation resolved the stages.
    bool m_bLive = false;
    int m_iLiveStages = 0;
    int m_iLiveStarters = 0;
    int m_iLiveUnaccounted = 0;
    bool m_bFinished = false; // the game reached its end (not stopped on a fault)
    std::string m_strFault;   // why it did not start or stopped before its end
    bool m_bDayLimit = false; // its end was the number of days asked for
    std::vector<Session_SRaceOutcome> m_aoRaces; // the races ended, in the order they ended
    // The UCI ranking at the game's end: its first 10 riders and first 5 teams by score.
    std::vector<Session_SStanding> m_aoUciRiders;
    std::vector<Session_SStanding> m_aoUciTeams;
    // A career's player: his team, which he leaves as the rules make it, and each year played.
    int m_iPlayerTeam = 0;
    std::string m_strPlayerTeam;
    std::vector<Session_SCareerYear> m_aoYears;
};

// Why a race game cannot play the race _iRace of the database: no such race, a world
// championship, which national teams ride and a race game's teams cannot, a race without
// stages or with a stage of no length. Empty when it can.
std::string Session_fnGetRaceGameProblem(DBS_CDatabaseData* _poDatabase, int _iRace);
// Why the race _iRace, its teams invited, cannot start: no team rides it, or none of their
// riders is left to start. Empty when it can.
std::string Session_fnGetRaceStartProblem(DBS_CDatabaseData* _poDatabase, int _iRace);

class Session_CHeadlessGame
{
public:
    // _iMaxDays < 0: until the game's own end. A race game plays the race _iRace (a key of the
    // race table); the other games take no race.
    Session_CHeadlessGame(Session_EGame _eGame, DBS_CDatabaseData* _poDatabase, int _iMaxDays = -1, int _iRace = 0);
    ~Session_CHeadlessGame();
    Session_CHeadlessGame(const Session_CHeadlessGame&) = delete;
    Session_CHeadlessGame& operator=(const Session_CHeadlessGame&) = delete;

    // Builds the manager and runs the mode's start steps. False, with a report, when the game
    // cannot start (no game table, no manager); the game is then over.
    bool m_fn_bStart();
    // One step: the stage of the day raced, or a day turn. False once the game is over.
    bool m_fn_bStep();
    bool m_fn_bIsOver() const { return m_bOver; }
    // Whether each race's results are exported after its last stage, as the game's export
    // native does, into the profile's export folder (off unless asked).
    void m_fn_vSetExportResults(bool _bExport) { m_bExportResults = _bExport; }
    // Whether each stage is raced live by the race server and the tactics instead of the quick
    // simulation (off unless asked); set it before the start.
    void m_fn_vSetLiveRaces(bool _bLive)
    {
        m_oStageRunner.m_fn_vSetLive(_bLive);
        m_oSummary.m_bLive = _bLive;
    }
    // Whether a career player's transfers are made by the market's rules, as a computer team's
    // (on unless asked), or left undone as by a player who only goes on through the menus; set
    // it before the start.
    void m_fn_vSetPlayerTransfersByRules(bool _bByRules) { m_bPlayerTransfersByRules = _bByRules; }
    // The years a career plays, from 1 (before the start; the other games play one season).
    void m_fn_vSetYears(int _iYears) { m_iYears = _iYears < 1 ? 1 : _iYears; }

    // Null before the start and after a failed one.
    GM2_CGameManager_Abstract* m_fn_poGetManager() const { return m_poManager.get(); }
    const Session_SGameSummary& m_fn_roGetSummary() const { return m_oSummary; }
    const Session_CStageRunner& m_fn_roGetStageRunner() const { return m_oStageRunner; }
    Session_CStageRunner& m_fn_roGetStageRunner() { return m_oStageRunner; }

private:
    void m_fn_vStartSeason();
    void m_fn_vStartCareer();
    // The race selected (its stages become the playable ones, the game starts on its first
    // day and is initialised), its teams invited (the race's own list, then a draw to the
    // mode's 20 teams), then the race prepared with them. False, reported, without the race.
    bool m_fn_bStartRace();
    // The player's team (the game's first user's) made his as the team choice makes it. He
    // then plays as a player who only goes on: he answers no news and changes nothing, so his
    // team trains and races as the rules leave a human team alone, and signs and renews as the
    // market's rules make a computer team's transfers.
    void m_fn_vGiveThePlayerHisTeam();
    // Whether the player's team rides a race (its invitation lets it, or it is in it today).
    bool m_fn_bPlayerTeamRides(int _iRace) const;
    // The world as a career year starts, and the year's summary once it has ended.
    void m_fn_vStartCareerYear();
    void m_fn_vEndCareerYear();
    // After each step of a career: the player's team's fewest riders, its rank, a new year.
    void m_fn_vFollowCareer();
    void m_fn_vRaceStage();
    // After a race's last stage: its outcome kept, its results exported when asked.
    void m_fn_vEndRace(int _iRace, int _iLastStage);
    void m_fn_vTakeUciRanking();
    // Counts the teams and rosters of the race whose first stage is about to start.
    void m_fn_vCountRaceStart(int _iRace);
    // Ends the game before its end, for the fault given; false.
    bool m_fn_bStop(const std::string& _strFault);
    // Whether the date has reached the game's last day.
    bool m_fn_bIsLastDayReached() const;
    void m_fn_vFinish();

    Session_EGame m_eGame;
    DBS_CDatabaseData* m_poDatabase;
    int m_iMaxDays;
    int m_iRace;
    bool m_bExportResults = false;
    bool m_bPlayerTransfersByRules = true;
    std::unique_ptr<GM2_CGameManager_Abstract> m_poManager;
    Session_CStageRunner m_oStageRunner;
    Session_SGameSummary m_oSummary;
    bool m_bOver = false;
    int m_iStartDate = 0;
    int m_iEndDate = 0;
    // Steps in a row that left the date where it was: more than the calendar's stages means
    // the game no longer moves.
    int m_iStillSteps = 0;
    int m_iLastDate = 0;
    std::set<int> m_setiStartContracts;
    int m_iStartRetired = 0;
    // A career: its years, and the year being played from its start.
    int m_iYears = 1;
    Session_SCareerYear m_oYear;
    std::set<int> m_setiYearRiders;       // the riders at the year's start
    std::set<int> m_setiYearPlayerRiders; // the player's team's riders at the year's start
    std::vector<int> m_aiYearDivisions;   // each team's division at the year's start, by team row
    int m_iYearRetired = 0;
    int m_iYearStartDate = 0;
    // The winners of the stages of the races under way, by race.
    std::map<int, std::vector<Session_SStanding>> m_mapaoStageWinners;
};
