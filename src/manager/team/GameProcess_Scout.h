// GM2_CGameProcess_Scout ("Scout"): the player's scouts. The scripts send a scout to an area
// (its young riders not yet professional), to a team or, for some weeks, to one rider; when
// the mission's days are over the day turn reports on every rider concerned, keeps what the
// scout found in the scouting record of (rider, scout) and tells the player with a news. The
// findings (the potential verdict and the hidden facts a long mission on one rider reveals)
// live in GameProcess_ScoutDiscoveries.cpp.
#pragma once

#include "core/signal/Slot.h"
#include "manager/base/GameProcess.h"

// The verdicts on a rider's potential, as text ids.
enum GM2_EScoutVerdict
{
    GM2_eScoutVerdict_NoFuture = 5493,
    GM2_eScoutVerdict_ToWatch = 5494,
    GM2_eScoutVerdict_Promising = 5495,
    GM2_eScoutVerdict_Excellent = 5496,
};
constexpr int GM2_NUM_SCOUT_VERDICTS = 4;

// The decline-age comments.
constexpr int GM2_SCOUT_DECLINE_EARLY = 5498;
constexpr int GM2_SCOUT_DECLINE_MIDDLE = 5499;
constexpr int GM2_SCOUT_DECLINE_LATE = 5500;

class GM2_CGameProcess_Scout : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_Scout();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);

    // Mission lengths in days: an area's by its minimum number of riders (0, reported, for a
    // value the table does not hold); a team's by its number of riders.
    int m_fn_iGetScoutAreaLength(int _iArea);
    static int s_fn_iGetTeamMissionLength(int _iNumRiders);
    // The missions the scripts ask for, starting today.
    void m_fn_vSendScoutToArea(int _iArea, int _iScout);
    void m_fn_vSendScoutToTeam(int _iTeam, int _iScout);
    void m_fn_vSendScoutToCyclist(int _iCyclist, int _iScout, int _iWeeks);
    // The report at the end of a mission (a row of table 43), dated _iToday.
    void m_fn_vReportMission(int _iMission, int _iToday);

    // ---- Discoveries: what one report finds on one rider (record = a scouting row key) ----
    // The verdict percentages (no future .. excellent) of a rider's rating, a scout's fame and
    // the weeks of the mission.
    static void s_fn_vGetPotentialPercentages(int _iRating, int _iFame, int _iWeeks, float _afPercentages[GM2_NUM_SCOUT_VERDICTS]);
    // The verdict a draw in 0..100 falls on.
    static GM2_EScoutVerdict s_fn_eChooseVerdict(const float _afPercentages[GM2_NUM_SCOUT_VERDICTS], float _fDraw);
    // The characteristics found by one trial of a draw in 0..100.
    static int s_fn_iCaracsOfDraw(int _iFame, float _fDraw);
    // The right decline-age comment of a decline age.
    static int s_fn_iGetDeclineComment(int _iDeclineAge);

    void m_fn_vEstimatePotential(int _iRecord, int _iRating, int _iFame, int _iWeeks);
    int m_fn_iCountFoundCaracs(int _iFame, int _iWeeks);
    void m_fn_vRevealCaracs(int _iRecord, int _iCount);
    void m_fn_vFindDeclineAge(int _iRecord, int _iDeclineAge, int _iFame, int _iWeeks);
    void m_fn_vFindWeather(int _iRecord, int _iFame, int _iWeeks);
    void m_fn_vFindMedia(int _iRecord, int _iFame, int _iWeeks);
    void m_fn_vFindLimitedCarac(int _iRecord, int _iFame, int _iWeeks);
    void m_fn_vFindFavouriteRaces(int _iRecord, int _iFame, int _iWeeks);
    void m_fn_vFindRiderType(int _iRecord, int _iRiderType);

    // Set by any finding of the report under way.
    int m_fn_bHasNewDiscovery() const { return m_bNewDiscovery; }

private:
    // The gameplay log of scouting, written in debug mode only.
    static void s_fn_vLog(const char* _szFormat, ...) __attribute__((format(printf, 1, 2)));
    // A mission row starting today and ending _iDays calendar days later.
    void m_fn_vAddMission(int _iScout, int _iArea, int _iCyclist, int _iTeam, int _iDays);
    // One flag of the record found with the chance against a new draw ("trouvé" or not).
    void m_fn_vSearchFlag(int _iRecord, int _iColumn, float _fChance, const char* _szFound, const char* _szMissed);

    int m_bNewDiscovery = 0;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    Reg_CSlot<int(int)> m_oGetScoutAreaLengthSlot;
    GM2_CHandlerSlot<int(int, int)> m_oSendScoutToTeamSlot;
    GM2_CHandlerSlot<int(int, int)> m_oSendScoutToAreaSlot;
    GM2_CHandlerSlot<int(int, int, int)> m_oSendScoutToCyclistSlot;
};
