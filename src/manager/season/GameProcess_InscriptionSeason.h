// GM2_CGameProcess_InscriptionSeason ("Season Inscription", career only): decides, day after
// day, which teams ride which race of the season. It writes the invitation states of the
// team-race rows: the pro-tour teams' automatic invitations, the human teams of pre-selected
// lists, the answers to the players' requests, the opening, wildcard proposals and final
// choice of the wildcard races and the grand tours, the closed team lists of the races that
// invite them, and the national teams of the world championships. The human players learn
// what happened through news.
//
// The wildcard rules live in GameProcess_InscriptionSeason_Wildcards.cpp, the world
// championships' national teams in GameProcess_InscriptionSeason_WorldChampionships.cpp; this
// file's own source holds the calendar.
#pragma once

#include "core/timer/SystemTime.h"
#include "manager/base/GameProcess.h"

#include <cstdint>

// The invitation states the inscription writes; whether a state rides is its table's flag.
enum GM2_EInvitationState
{
    GM2_eInvitation_WildcardCandidate = 2,
    GM2_eInvitation_Invited = 3,
    GM2_eInvitation_Refused = 4,
    GM2_eInvitation_LeftOutOfClosedList = 5,
    GM2_eInvitation_Request = 7,
    GM2_eInvitation_PreselectedHuman = 8,
    GM2_eInvitation_MayAskWildcard = 9,
    GM2_eInvitation_ProTour = 10,
};

// A set of invitation states: bit s for state s.
constexpr std::uint32_t GM2_fnStateMask(int _iState)
{
    return std::uint32_t{1} << _iState;
}

class GM2_CGameProcess_InscriptionSeason : public GM2_CGameProcess
{
public:
    // A wildcard score: (team, race) -> points, the higher the better.
    using TScore = int (GM2_CGameProcess_InscriptionSeason::*)(int, int);

    GM2_CGameProcess_InscriptionSeason();

    // ---- Handlers ---------------------------------------------------------------------
    // The day's steps, in order: fresh team ranks, pre-selected human teams, requests, grand
    // tours, wildcard races, world championships, closed races.
    void m_fn_vOnDayTurn(const SystemTime& _roDate);
    // A new year: the initialisation again.
    void m_fn_vOnYearTurn(const SystemTime& _roDate);
    // Pre-selected human teams, the pro-tour invitations, then the current day's steps.
    void m_fn_vOnInit();

    // ---- The calendar's steps ------------------------------------------------------------
    // A human team named in the list of a race still open gets state 8 when it has none.
    void m_fn_vOfferPreselectedHumanTeams();
    // Every active first-division team gets state 10 for every race of a pro-tour class.
    void m_fn_vInviteProTourTeams();
    // Answers every request (state 7) with 3 or 4.
    void m_fn_vAnswerRaceRequests();
    void m_fn_vAnswerRaceRequest(int _iTeam, int _iRace);
    // Opening, proposals and final choice of the three grand tours on their fixed dates.
    void m_fn_vGrandTourInscriptions(const SystemTime& _roDate);
    // The same steps 35, 28 and 14 days before the first stage of each wildcard race.
    void m_fn_vWildcardRaceInscriptions(const SystemTime& _roDate);
    // The races of a closed list whose first stage comes within 30 days take their list.
    void m_fn_vClosedRaceInscriptions(const SystemTime& _roDate);
    // The users' teams not invited automatically may ask for a wildcard (state 9) and hear so.
    void m_fn_vOpenInscriptions(int _iRace);
    // The users' teams are left out (5), the listed teams invited (3), the race closed.
    void m_fn_vInscribeListedTeams(int _iRace);
    // Every users' club team gets the state, unless it has one (1 or more) in the keep mask.
    void m_fn_vSetUserTeamsState(int _iRace, int _iState, std::uint32_t _uiKeepMask);
    // A private news of the race to one human team.
    void m_fn_vSendTeamNews(int _iRace, int _iTeam, int _iText, int _iObject, int _iFlag);
    // A public news of the race listing its teams in the states of the mask (at most 64).
    void m_fn_vPublishTeamList(int _iRace, std::uint32_t _uiStateMask, int _iText, int _iObject);
    // Whether a human player runs the team, read from the team row.
    static bool fn_bIsHumanTeam(int _iTeam);
    // The chance in percent that a second-division team's request is granted by draw: by the
    // race's class (25, 28, 26 or 29; 0 for any other), the teams riding and the team's rank.
    static int s_fn_iGetRequestChance(int _iClass, int _iRiding, int _iRank);

    // ---- Wildcards ------------------------------------------------------------------------
    // Suitable second-division computer teams become wildcard candidates (state 2).
    void m_fn_vProposeWildcards(int _iRace);
    // Every candidate is invited (3) or refused (4) by its rank under the score; the race
    // closes.
    void m_fn_vCloseInscriptions(int _iRace, TScore _pfnScore);
    // The score a computer team's proposal for a grand tour (135, 25, 18) is drawn against.
    int m_fn_iGetGrandTourProposalScore(int _iTeam, int _iRace);
    int m_fn_iGetGrandTourWildcardScore(int _iTeam, int _iRace);
    int m_fn_iGetWildcardScore(int _iTeam, int _iRace);
    // The team's riders of that nationality while the regional value is -1; otherwise its
    // riders of that regional value, whatever their nationality.
    int m_fn_iCountRiders(int _iTeam, int _iNationality, int _iRegional);
    // Whether a rider of the team has that leader type (and that nationality unless -1).
    bool m_fn_bHasLeaderOfType(int _iTeam, int _iLeaderType, int _iNationality);
    // The best value of a characteristic index among the team's riders; 0 without riders.
    static float s_fn_fGetBestCarac(int _iTeam, int _iIndex);
    // Last year's palmares of the team in the race: a stage won; a final place in the top n.
    bool m_fn_bWonStageLastYear(int _iTeam, int _iRace);
    bool m_fn_bTopFinishLastYear(int _iTeam, int _iTop, int _iRace);

    // ---- World championships --------------------------------------------------------------
    // 1 September: the national teams' preselections; 20 September: their final selections.
    void m_fn_vWorldChampionshipInscriptions(const SystemTime& _roDate);
    // Every national team is invited with its best riders for the course.
    void m_fn_vPreselectNationalTeams(int _iRace);
    // Every riding national team keeps its best riders, the retired ones aside.
    void m_fn_vSelectNationalTeams(int _iRace);
    // Riders per national team by its country's tier; 0 for a race that is no championship.
    int m_fn_iGetPreselectionSize(int _iTeam, int _iRace);
    int m_fn_iGetSelectionSize(int _iTeam, int _iRace);

    // The date of the last day turn; last year's palmares is read from its year.
    const SystemTime& m_fn_roGetProcessedDate() const { return m_oProcessedDate; }

private:
    // The day's steps, which the day turn and the initialisation run within their own log lines.
    void m_fn_vRunDaySteps(const SystemTime& _roDate);
    // The team's rows of last year's general classification in the race, riders only, ranked
    // 1 to _iBelowRank - 1: its stage rows, or its final rows.
    int m_fn_iCountPalmaresRows(int _iTeam, int _iRace, int _iBelowRank, bool _bStages);

    // Declared in slot order; destroyed in the reverse order.
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    // The global RunSeasonInscription: the initialisation on demand.
    GM2_CHandlerSlot<int()> m_oRunSeasonInscriptionSlot;
    SystemTime m_oProcessedDate;
};
