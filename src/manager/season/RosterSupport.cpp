// The roster log, the names it shows, and the storing of final rosters.
#include "manager/season/RosterSupport.h"

#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <cstdarg>
#include <string>

namespace {

// A team without riders for a race.
constexpr int g_iNoRiderState = 6;

} // namespace

// Tested twice for a line written through GM2_ROSTER_LOG: the macro asks first so that its
// arguments are not evaluated for nothing, and GM2_fnRosterLog asks again for direct calls.
bool GM2_fnIsRosterLogOn()
{
    return Basic_fnIsDebug();
}

void GM2_fnRosterLog(const char* _szFormat, ...)
{
    // Leaving before va_start keeps va_start and va_end paired on both paths.
    if (!GM2_fnIsRosterLogOn())
        return;
    va_list oArguments;
    va_start(oArguments, _szFormat);
    Log_fnVPrintfToFile(".\\GamePlay\\Log\\Roster", _szFormat, oArguments);
    va_end(oArguments);
}

// Hands back the accessor's pointer, not a copy, so it is meant for immediate use in a log line.
const char* GM2_fnCyclistName(int _iCyclist)
{
    return DBS_CAccessor(GM2_fnGetDatabase(), DYN_cyclist_gene_sz_shortname).szGet(EROW_Key, _iCyclist);
}

const char* GM2_fnTeamName(int _iTeam)
{
    return DBS_CAccessor(GM2_fnGetDatabase(), DYN_team_gene_sz_name).szGet(EROW_Key, _iTeam);
}

const char* GM2_fnRaceName(int _iRace)
{
    return DBS_CAccessor(GM2_fnGetDatabase(), STA_race_gene_sz_name).szGet(EROW_Key, _iRace);
}

void GM2_fnStoreFinalRoster(int _iRace, int _iTeam, const GM2_CRoster& _roRoster)
{
    RegFire3(SetRoster(), _iRace, _iTeam, _roRoster);
    // SetInvitationState takes the team first and SetRoster the race first; both are plain ints,
    // so a swap would compile. A team that has riders keeps the state it had.
    if (_roRoster.m_fn_iGetNumCyclists() == 0)
        RegFire3(SetInvitationState(), _iTeam, _iRace, g_iNoRiderState);
}

std::vector<int> GM2_fnGetRaceTeams(int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oRace(poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oTeam(poDatabase, DYN_team_race_fkIDteam);
    DBS_CAccessor oDoRace(poDatabase, DYN_team_race_fkIDinvitation_state, STA_invitation_state_gene_b_dorace);
    std::vector<int> aiTeams;
    const int iNumRows = oRace.GetNumRows();
    // The three accessors read the same table, so index i is one participation row in each; the
    // third follows the row's invitation state to its "do race" flag.
    for (int i = 0; i < iNumRows; ++i)
        if (oRace.iGet(EROW_Index, i) == _iRace && oDoRace.iGet(EROW_Index, i) == 1)
            aiTeams.push_back(oTeam.iGet(EROW_Index, i));
    return aiTeams;
}
