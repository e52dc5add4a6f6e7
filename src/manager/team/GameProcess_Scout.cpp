// The "Scout" process: scout missions, from the scripts' requests to the day turn's reports.
#include "manager/team/GameProcess_Scout.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace {

// Turns scout requests into mission rows and, once their days are over, into findings and a news.
// The three send methods work out a length in days and go through m_fn_vAddMission, which stores
// the dates and puts the target in one of the area, cyclist and team columns with 0 in the others.
// The day turn reads the rows back, has m_fn_vReportMission handle those that are due, then
// deletes them. Between request and report the state lives in the database; m_bNewDiscovery serves
// a single report, reset at its start and read when its news is made.
constexpr int g_iSecondsPerDay = 86400;
constexpr int g_iDaysPerWeek = 7;

// An area's mission length in days by its minimum number of riders.
struct SAreaLength
{
    int m_iMinRiders;
    int m_iDays;
};
// Matched by equality, not as ranges: a minimum of 6 riders gives 35 days, while 7 has no line and
// falls through to the error path of m_fn_iGetScoutAreaLength.
const SAreaLength g_aoAreaLengths[] = {{1, 15}, {2, 20}, {6, 35}, {8, 40}, {10, 45}, {12, 50}, {15, 55}};

// A team's mission length in days: the first line whose bound its number of riders is under.
struct STeamLength
{
    int m_iRidersBelow;
    int m_iDays;
};
// The bounds must rise, as the first match wins: 14 riders give 15 days, 15 give 20, 21 give 25,
// and from 22 on g_iLongestTeamMission applies.
const STeamLength g_aoTeamLengths[] = {{15, 15}, {18, 20}, {22, 25}};
constexpr int g_iLongestTeamMission = 30;

// The player's news of a report, by the kind of mission.
constexpr int g_iNewsKind = 5;
constexpr int g_iNewsSenderStaff = 3;
constexpr int g_iScoutReportField = 17;
constexpr int g_iAreaNewsText = 159;
constexpr int g_iAreaNewsObject = 158;
constexpr int g_iTeamNewsText = 341;
constexpr int g_iTeamNewsObject = 1076;
// A mission on one rider has two possible texts, chosen by m_bNewDiscovery, that share one object
// id; area and team missions have one text each.
constexpr int g_iRiderNewsDiscovery = 1057;
constexpr int g_iRiderNewsNothing = 1058;
constexpr int g_iRiderNewsObject = 1075;

// A mission with a bad id is reported and made all the same, as the scripts asked.
void fnCheckScout(int _iScout)
{
    if (_iScout <= 0)
        VZ_REPORT("_iScoutID > 0", Basic_fnFormat("Invalid staff for scout : %d", _iScout));
}

} // namespace

GM2_CGameProcess_Scout::GM2_CGameProcess_Scout()
{
    m_fn_vSetName("Scout");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    // Unlike the three send requests, this one hands a value back to whoever asks, so it is
    // connected as an answer.
    GM2_fnConnectAnswer(GetScoutAreaLength(), m_oGetScoutAreaLengthSlot, this,
                        &GM2_CGameProcess_Scout::m_fn_iGetScoutAreaLength);
    m_oSendScoutToTeamSlot.m_fn_vBind(this, &GM2_CGameProcess_Scout::m_fn_vSendScoutToTeam);
    Reg_fnConnect(SendScoutToTeam(), &m_oSendScoutToTeamSlot);
    m_oSendScoutToAreaSlot.m_fn_vBind(this, &GM2_CGameProcess_Scout::m_fn_vSendScoutToArea);
    Reg_fnConnect(SendScoutToArea(), &m_oSendScoutToAreaSlot);
    m_oSendScoutToCyclistSlot.m_fn_vBind(this, &GM2_CGameProcess_Scout::m_fn_vSendScoutToCyclist);
    Reg_fnConnect(SendScoutToCyclist(), &m_oSendScoutToCyclistSlot);
}

// Callers' arguments are evaluated before the debug test, so the names they look up in the
// database are read even when nothing is written.
void GM2_CGameProcess_Scout::s_fn_vLog(const char* _szFormat, ...)
{
    if (!Basic_fnIsDebug())
        return;
    va_list oArguments;
    va_start(oArguments, _szFormat);
    Log_fnVPrintfToFile(".\\GamePlay\\Log\\Scout", _szFormat, oArguments);
    va_end(oArguments);
}

// The length comes from the area's own row. An unlisted minimum gives 0 days, so such a mission
// ends on its start date and is due at the first day turn that follows.
int GM2_CGameProcess_Scout::m_fn_iGetScoutAreaLength(int _iArea)
{
    const int iMinRiders =
        DBS_CAccessor(GM2_fnGetDatabase(), STA_newrider_area_gene_i_young_riders_min).iGet(EROW_Key, _iArea);
    for (const SAreaLength& roLength : g_aoAreaLengths)
        if (roLength.m_iMinRiders == iMinRiders)
            return roLength.m_iDays;
    VZ_REPORT("0", "Invalid min riders in this area");
    return 0;
}

// Needs no database: the caller counts the riders, and a team without riders gets the shortest
// length, 15 days.
int GM2_CGameProcess_Scout::s_fn_iGetTeamMissionLength(int _iNumRiders)
{
    for (const STeamLength& roLength : g_aoTeamLengths)
        if (_iNumRiders < roLength.m_iRidersBelow)
            return roLength.m_iDays;
    return g_iLongestTeamMission;
}

void GM2_CGameProcess_Scout::m_fn_vSendScoutToArea(int _iArea, int _iScout)
{
    if (_iArea <= 0)
        VZ_REPORT("_iAreaID > 0", Basic_fnFormat("Invalid area to scout : %d", _iArea));
    fnCheckScout(_iScout);
    // The zeros for cyclist and team matter: m_fn_vReportMission tells the kind of mission from
    // which of the three ids is not 0.
    m_fn_vAddMission(_iScout, _iArea, 0, 0, m_fn_iGetScoutAreaLength(_iArea));
}

void GM2_CGameProcess_Scout::m_fn_vSendScoutToTeam(int _iTeam, int _iScout)
{
    if (_iTeam <= 0)
        VZ_REPORT("_iTeamID > 0", Basic_fnFormat("Invalid team to scout : %d", _iTeam));
    fnCheckScout(_iScout);
    DBS_CAccessor oTeam(GM2_fnGetDatabase(), DYN_cyclist_fkIDteam);
    // The team's size is counted at sending time and fixes the end date; riders who join or leave
    // later change who is reported on, not the length.
    int iNumRiders = 0;
    for (int i = 0; i < oTeam.GetNumRows(); ++i)
        iNumRiders += oTeam.iGet(EROW_Index, i) == _iTeam ? 1 : 0;
    m_fn_vAddMission(_iScout, 0, 0, _iTeam, s_fn_iGetTeamMissionLength(iNumRiders));
}

void GM2_CGameProcess_Scout::m_fn_vSendScoutToCyclist(int _iCyclist, int _iScout, int _iWeeks)
{
    if (_iCyclist <= 0)
        VZ_REPORT("_iCyclistID > 0", Basic_fnFormat("Invalid cyclist to scout : %d", _iCyclist));
    fnCheckScout(_iScout);
    // Whole weeks are stored as days and turned back into weeks by the report: 3 weeks become 21
    // days, and 21 / 7 gives 3 again.
    m_fn_vAddMission(_iScout, 0, _iCyclist, 0, _iWeeks * g_iDaysPerWeek);
}

void GM2_CGameProcess_Scout::m_fn_vAddMission(int _iScout, int _iArea, int _iCyclist, int _iTeam, int _iDays)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to send a scout in"))
        return;
    SystemTime oStart;
    oStart.m_fn_vSetTime(RegFire0(fn_poEvent_GetCurrentDate()));
    // The end is moved from a copy of the start, so both dates share the same time of day and
    // their difference reflects the days added.
    SystemTime oEnd = oStart;
    oEnd.m_fn_vAddDays(_iDays);

    DBS_CAccessor oScout(poDatabase, DYN_scout_mission_fkIDstaff);
    // AddRow gives the new row's index, negative on failure. The columns below are then filled by
    // that index, not by key, and the synchronization comes after the last of them.
    const int iRow = oScout.AddRow(EROW_Index, 0);
    if (!VZ_CHECK(iRow >= 0, "no scout mission row could be made"))
        return;
    oScout.iSet(EROW_Index, iRow, _iScout);
    DBS_CAccessor(poDatabase, DYN_scout_mission_fkIDnewrider_area).iSet(EROW_Index, iRow, _iArea);
    DBS_CAccessor(poDatabase, DYN_scout_mission_fkIDcyclist).iSet(EROW_Index, iRow, _iCyclist);
    DBS_CAccessor(poDatabase, DYN_scout_mission_fkIDteam).iSet(EROW_Index, iRow, _iTeam);
    DBS_CAccessor(poDatabase, DYN_scout_mission_gene_i_date_end).iSet(EROW_Index, iRow, oEnd.m_fn_iGetTime());
    DBS_CAccessor(poDatabase, DYN_scout_mission_gene_i_date_start).iSet(EROW_Index, iRow, oStart.m_fn_iGetTime());
    GM2_fnSynchronize(poDatabase);
}

// Scans the missions by row index and finishes those whose end date is today or earlier, so a date
// that was passed over is still caught at the next turn.
void GM2_CGameProcess_Scout::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to report the scouts in"))
        return;
    DBS_CAccessor oMissions(poDatabase, DYN_scout_mission_IDscout_mission);
    DBS_CAccessor oEnd(poDatabase, DYN_scout_mission_gene_i_date_end);
    bool bDeleted = false;
    for (int i = 0; i < oMissions.GetNumRows(); ++i)
        if (oEnd.iGet(EROW_Index, i) <= _roNewDate.m_fn_iGetTime())
        {
            // The report must come before the deletion, because it reads the mission's columns
            // again by key.
            m_fn_vReportMission(oMissions.iGet(EROW_Index, i), _roNewDate.m_fn_iGetTime());
            oMissions.DeleteRow(i, EROW_Index);
            bDeleted = true;
        }
    if (!bDeleted)
        return;
    // The loop goes on with i + 1 after DeleteRow, which relies on rows keeping their index until
    // DeleteNow; deleting at once inside the loop would make it skip the next row.
    oMissions.DeleteNow();
    GM2_fnSynchronize(poDatabase);
}

// Works in three steps: collect the riders the mission covers, update the scouting record of each
// with this scout, then send one news for the whole mission. The mission is given by key and its
// row must still exist.
void GM2_CGameProcess_Scout::m_fn_vReportMission(int _iMission, int _iToday)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iScout = DBS_CAccessor(poDatabase, DYN_scout_mission_fkIDstaff).iGet(EROW_Key, _iMission);
    const int iArea = DBS_CAccessor(poDatabase, DYN_scout_mission_fkIDnewrider_area).iGet(EROW_Key, _iMission);
    const int iCyclist = DBS_CAccessor(poDatabase, DYN_scout_mission_fkIDcyclist).iGet(EROW_Key, _iMission);
    const int iTeam = DBS_CAccessor(poDatabase, DYN_scout_mission_fkIDteam).iGet(EROW_Key, _iMission);
    const int iStart = DBS_CAccessor(poDatabase, DYN_scout_mission_gene_i_date_start).iGet(EROW_Key, _iMission);
    const int iEnd = DBS_CAccessor(poDatabase, DYN_scout_mission_gene_i_date_end).iGet(EROW_Key, _iMission);

    // Reset here because the findings below only ever set it; a leftover 1 would announce a
    // discovery that an earlier mission made.
    m_bNewDiscovery = 0;
    s_fn_vLog("Scout report (%s)", DBS_CAccessor(poDatabase, DYN_staff_gene_sz_name).szGet(EROW_Key, iScout));
    // Only missions on one rider last weeks that count; the others reveal the potential (and
    // for areas the rider type) alone.
    const int iDays = iCyclist != 0 ? (iEnd - iStart) / g_iSecondsPerDay : 0;
    // With 0 weeks the methods that need two or four weeks return at once and no characteristic is
    // drawn. A mission of 28 days gives 4 weeks and opens them all.
    const int iWeeks = iDays / g_iDaysPerWeek;

    DBS_CAccessor oRiderKeys(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oRiderTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oRiderArea(poDatabase, DYN_cyclist_fkIDnewrider_area);
    // The keys are gathered before any record is touched. Team is tested first, then area, and a
    // single rider is what remains.
    std::vector<int> aiRiders;
    if (iTeam != 0)
    {
        s_fn_vLog("-> sur l'\xe9quipe %s", DBS_CAccessor(poDatabase, DYN_team_gene_sz_name).szGet(EROW_Key, iTeam));
        for (int i = 0; i < oRiderKeys.GetNumRows(); ++i)
            if (oRiderTeam.iGet(EROW_Index, i) == iTeam)
                aiRiders.push_back(oRiderKeys.iGet(EROW_Index, i));
    }
    else if (iArea != 0)
    {
        s_fn_vLog("-> sur la zone %s", DBS_CAccessor(poDatabase, STA_newrider_area_gene_sz_name).szGet(EROW_Key, iArea));
        for (int i = 0; i < oRiderKeys.GetNumRows(); ++i)
            if (oRiderTeam.iGet(EROW_Index, i) == DYN_team_YOUNG_FREE_RIDERS && oRiderArea.iGet(EROW_Index, i) == iArea)
                aiRiders.push_back(oRiderKeys.iGet(EROW_Index, i));
    }
    else
    {
        s_fn_vLog("-> sur le cycliste %s", DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_shortname).szGet(EROW_Key, iCyclist));
        aiRiders.push_back(iCyclist);
    }

    const int iFame = DBS_CAccessor(poDatabase, DYN_staff_gene_i_fame).iGet(EROW_Key, iScout);
    DBS_CAccessor oRecordKeys(poDatabase, DYN_scouting_IDscouting);
    DBS_CAccessor oRecordRider(poDatabase, DYN_scouting_fkIDcyclist);
    DBS_CAccessor oRecordScout(poDatabase, DYN_scouting_fkIDstaff);
    DBS_CAccessor oRecordDate(poDatabase, DYN_scouting_gene_i_last_report_date);
    DBS_CAccessor oRecordDays(poDatabase, DYN_scouting_gene_i_mission_days);
    for (const int iRider : aiRiders)
    {
        s_fn_vLog("   - %s", DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_shortname).szGet(EROW_Key, iRider));
        // There is one record per pair of rider and scout: the first match is reused, and a row is
        // added when there is none, so repeated missions build on earlier findings.
        int iRow = -1;
        for (int i = 0; i < oRecordKeys.GetNumRows() && iRow < 0; ++i)
            if (oRecordRider.iGet(EROW_Index, i) == iRider && oRecordScout.iGet(EROW_Index, i) == iScout)
                iRow = i;
        if (iRow < 0)
        {
            iRow = oRecordKeys.AddRow(EROW_Index, 0);
            // A failed row drops this rider alone; the others are still handled and the news still
            // goes out.
            if (!VZ_CHECK(iRow >= 0, "no scouting row could be made"))
                continue;
            oRecordRider.iSet(EROW_Index, iRow, iRider);
            oRecordScout.iSet(EROW_Index, iRow, iScout);
        }
        // From here on the record is addressed by key, which is what the finding methods expect,
        // and no longer by row index.
        const int iRecord = oRecordKeys.iGet(EROW_Index, iRow);
        oRecordDate.iSet(EROW_Key, iRecord, _iToday);
        // The date is replaced but the days add up over missions: two missions of 14 days on one
        // rider leave 28. Area and team missions add 0.
        oRecordDays.iAdd(EROW_Key, iRecord, iDays);
        s_fn_vLog("   - nombre de semaines : %d", iWeeks);

        m_fn_vEstimatePotential(iRecord, DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_potential).iGet(EROW_Key, iRider),
                                iFame, iWeeks);
        // The count is drawn per week and summed, then that many hidden characteristics are
        // revealed, fewer if the rider has fewer left.
        m_fn_vRevealCaracs(iRecord, m_fn_iCountFoundCaracs(iFame, iWeeks));
        m_fn_vFindDeclineAge(iRecord, DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_decline_age).iGet(EROW_Key, iRider),
                             iFame, iWeeks);
        m_fn_vFindWeather(iRecord, iFame, iWeeks);
        m_fn_vFindMedia(iRecord, iFame, iWeeks);
        m_fn_vFindLimitedCarac(iRecord, iFame, iWeeks);
        m_fn_vFindFavouriteRaces(iRecord, iFame, iWeeks);
        if (iArea != 0)
            m_fn_vFindRiderType(iRecord, DBS_CAccessor(poDatabase, DYN_cyclist_fkIDtype_cyclist).iGet(EROW_Key, iRider));
    }

    // The order of the tests matches the one used to collect the riders. The discovery mark is
    // consulted for a mission on one rider and ignored for the other two kinds.
    int iNews = 0;
    if (iTeam != 0)
        iNews = RegFire4(CreateNews(), g_iNewsKind, g_iTeamNewsText, g_iTeamNewsObject, 1);
    else if (iArea != 0)
        iNews = RegFire4(CreateNews(), g_iNewsKind, g_iAreaNewsText, g_iAreaNewsObject, 1);
    else
        iNews = RegFire4(CreateNews(), g_iNewsKind, m_bNewDiscovery ? g_iRiderNewsDiscovery : g_iRiderNewsNothing,
                         g_iRiderNewsObject, 1);
    // An id of 0 means there is no news to fill in, so the setters below are skipped; the records
    // are already updated by then.
    if (iNews == 0)
        return;
    RegFire3(SetNewsSender(), iNews, g_iNewsSenderStaff, iScout);
    // The news is kept to the team of the first user row.
    RegFire3(SetNewsPrivateTeam(), iNews, 1, DBS_CAccessor(poDatabase, GAM_user_fkIDteam).iGet(EROW_Index, 0));
    // A team mission attaches the team and a rider mission the rider; an area mission attaches
    // neither.
    if (iTeam != 0)
        RegFire2(SetNewsTeam(), iNews, iTeam);
    else if (iArea == 0)
        RegFire2(SetNewsField10(), iNews, iCyclist);
    RegFire2(SetNewsField37(), iNews, g_iScoutReportField);
}
