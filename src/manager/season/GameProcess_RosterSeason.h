// GM2_CGameProcess_RosterSeason ("Season Roster"): decides which riders every team sends to
// every race of a season or career game. When a game starts it fills the three grand-tour
// rosters and plans the current month; at every month and year turn it plans the rosters of
// the month's races (GameProcess_RosterSeason_ProTour.cpp); on race day it checks and completes
// each participating team's planned roster and stores the final one, with rules of their own
// for the world championships and for the races of riders of the race's country. Riders are
// chosen by their roster score (GameProcess_RosterSeason_Score.cpp); grand tours by draws
// (GameProcess_RosterSeason_GrandTours.cpp).
#pragma once

#include "manager/base/GameProcess.h"
#include "rules/Roster.h"

#include <utility>
#include <vector>

class GM2_CSortedList;

// The busy periods of one rider in the month planning: [start, end] pairs of stage dates in
// seconds.
struct GM2_CAvailability
{
    int m_iCyclist = 0;
    std::vector<int> m_aiStarts;
    std::vector<int> m_aiEnds;
};

// A rider of the team being filled who has no grand-tour specialisation, drawn for the team's
// grand tours.
struct GM2_CGrandTourCandidate
{
    int m_iCyclist;
    int m_iNumTours; // tours taken so far
    int m_iAge;
    int m_bTaken;    // taken by the draw under way
    float m_fTotalCarac;
};

// A race of a team's month planning: its participation row and its priority, the lowest float
// for a race that is not planned.
struct GM2_SRacePriority
{
    int m_iRow;
    float m_fPriority;
};

class GM2_CGameProcess_RosterSeason : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_RosterSeason();

    // The grand tours, then the month of the manager's current date.
    void m_fn_vOnInit();
    // The same as the init; no schedule runs it.
    void m_fn_vOnRosterRequest(int _iUnused);
    // Plans the rosters of the races of the date's month.
    void m_fn_vOnMonthTurnOrYearTurn(const SystemTime& _roNewDate);
    // Completes and stores the roster of every team riding the race (the stage is not read).
    void m_fn_vOnPrepareRace(int _iRace, int _iStage);

    // ---- Race day
    // Drops the riders who cannot race from the planned roster and fills it up to the race's
    // rider count with the best-scored free riders of the team.
    void m_fn_vCompletePreRaceRoster(GM2_CRoster& _roRoster, int _iTeam, int _iRace);
    // A national team's world-championship roster: its planned riders who may be entered, up
    // to the quota of its country's category.
    void m_fn_vFillWorldChampionshipRoster(GM2_CRoster& _roRoster, int _iTeam, int _iRace);
    int m_fn_iGetWorldChampionshipQuota(int _iTeam, int _iRace);
    // The first nine riders of the team's ranked list (rank order).
    void m_fn_vFillNationalChampionshipRoster(GM2_CRoster& _roRoster, int _iTeam, int _iRace,
                                              const GM2_CSortedList& _roRanked);

    // ---- Month planning (GameProcess_RosterSeason_ProTour.cpp)
    // Plans one team: the row ids are its active participations in the month's races.
    void m_fn_vComputeTeamSeasonRosters(const SystemTime& _roDate, int _iTeam, const std::vector<int>& _aiRows);
    // The priority of each race of the list: sponsor objectives of a player's team first, then
    // home races (0.5), then the others (0); races begun before the date and races of a class
    // left to race day are not planned.
    void m_fn_vScoreTeamRaces(int _iTeam, std::vector<GM2_SRacePriority>& _raoRaces, const SystemTime& _roDate);
    // Whether none of the rider's busy periods meets [start, end]; a rider without entry is
    // reported and counts as busy.
    bool m_fn_bIsCyclistAvailable(int _iCyclist, int _iStart, int _iEnd, const std::vector<GM2_CAvailability>& _raoList);
    void m_fn_vAddBusyPeriod(int _iCyclist, int _iStart, int _iEnd, std::vector<GM2_CAvailability>& _raoList);
    // The (leader, race) pairs of the programmes of the team's riders.
    std::vector<std::pair<int, int>> m_fn_aoGetTeamLeaderPrograms(int _iTeam);
    // Enters the race's programme leaders, best total characteristic first, into the free
    // places of the roster; a leader already in it is not entered again, nor one busy over the
    // race's days (the list must hold every rider of the team).
    void m_fn_vAddProgramLeaders(const std::vector<std::pair<int, int>>& _raoPrograms, int _iRace, GM2_CRoster& _roRoster,
                                 int _iNumCyclists, const std::vector<GM2_CAvailability>& _raoAvailability);

    // ---- Grand tours (GameProcess_RosterSeason_GrandTours.cpp)
    // The three grand-tour rosters of every team, when a game starts.
    void m_fn_vFillGrandTourRosters();
    // Draws up to _iPlaces candidates (best total characteristic first in the list) into the
    // roster, by the tour's priority 1 to 3 for the team.
    void m_fn_vDrawGrandTourRoster(GM2_CRoster& _roRoster, int _iPriority,
                                   std::vector<GM2_CGrandTourCandidate>& _raoCandidates, int _iPlaces);

    // ---- Roster score (GameProcess_RosterSeason_Score.cpp)
    // How well the rider suits the race: his characteristics for the race's kind, his home
    // race, his race load among his team-mates and a draw by his rider type, scaled by his form
    // (0.7 at form 0 to 1.0 at 100).
    float m_fn_fGetRosterScore(int _iCyclist, int _iRace);
    // The score's four terms.
    float m_fn_fGetCaracScore(int _iCyclist, int _iRace);
    // 10 for a rider of the race's country in a foreign team, 4 in a team of his own country.
    int m_fn_iGetCountryBonus(int _iCyclist, int _iRace);
    float m_fn_fGetRaceLoadBonus(int _iCyclist, int _iRace);
    float m_fn_fGetRiderTypeBonus(int _iCyclist, int _iRace);
    // Rewrites the race-load level (1 least used to 7 most used) of every rider of the team
    // from his race days against the team's average.
    void m_fn_vUpdateRaceLoadLevels(int _iTeam);

private:
    // The month planning, which the month and year turns and the init run.
    void m_fn_vPlanMonth(const SystemTime& _roDate);
    // The national rosters of a race of class 14 or 15 for its participating teams.
    void m_fn_vMakeNationalRosters(int _iRace, const std::vector<int>& _aiTeams);

    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oRosterRequestSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnOrYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnRaceTurn> m_oPrepareRaceSlot;
};
