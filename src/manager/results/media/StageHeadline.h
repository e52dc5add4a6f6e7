// The headline of a stage's newspaper page: the stage is sorted into one of fourteen situations
// (a team's one-two, a bunch finish, a new race leader...) and a text id is drawn among the
// texts the headline table lists for it. The Classification process calls it after a stage.
#pragma once

#include <vector>

class DBS_CDatabase;

// The situations, the rows of the headline table.
enum GM2_EHeadlineSituation
{
    GM2_eHeadline_BunchSprint = 1,
    GM2_eHeadline_NationalDay = 2,
    GM2_eHeadline_MountainStage = 3,
    GM2_eHeadline_LeaderWinsAgain = 4,
    GM2_eHeadline_FlatStage = 5,
    GM2_eHeadline_ClassicBunch = 6,
    GM2_eHeadline_ClassicSolo = 7,
    GM2_eHeadline_NewLeaderWins = 8,
    GM2_eHeadline_Race87 = 9,
    GM2_eHeadline_Race4 = 10,
    GM2_eHeadline_Default = 11,
    GM2_eHeadline_TeamOneTwo = 12,
    GM2_eHeadline_TeamOneTwoThree = 13,
    GM2_eHeadline_TeamDominates = 14,
};

// What the situation is read from.
struct GM2_SHeadlineStage
{
    // The stage's ranked riders (rank 250 left out) in rank order: their teams and times (ms).
    std::vector<int> m_viTeams;
    std::vector<int> m_viTimes;
    int m_iRace = 0;
    int m_iUCIClass = 0;
    // STA_stage column 7.
    int m_iValue = 0;
    // The stage date is 14 July.
    bool m_bNationalDay = false;
    int m_iWinnerCountry = 0;
    // Winner, race leader after the stage, race leader before it.
    int m_iWinner = 0;
    int m_iLeader = 0;
    int m_iPreviousLeader = 0;
    // Rows of the race's time classification, rank 250 left out.
    int m_iNumRaceRows = 0;
};

// The situation of a stage. A flat stage is a sprint's only when the bunch came in together.
int GM2_fnChooseHeadlineSituation(const GM2_SHeadlineStage& _roStage);

// A text id drawn from a situation's list (Basic_fnRand() mod its length); -1 when the list is empty or
// the situation has no row.
int GM2_fnPickHeadlineText(DBS_CDatabase* _poDatabase, int _iSituation);

// The situation's draw, falling back once to the default situation when it gives no text; an
// empty default gives 0.
int GM2_fnDrawHeadline(DBS_CDatabase* _poDatabase, int _iSituation);

// The stage's situation read from the database (rankings of the stage and race, stage date and
// value, race and UCI class, winner's country and teams), given the winner, the leader after
// the stage and the leader before it.
GM2_SHeadlineStage GM2_fnReadHeadlineStage(DBS_CDatabase* _poDatabase, int _iStage, int _iWinner, int _iLeader,
                                           int _iPreviousLeader);

// The headline text id of a classified stage.
int GM2_fnChooseHeadline(DBS_CDatabase* _poDatabase, int _iStage, int _iWinner, int _iLeader, int _iPreviousLeader);
