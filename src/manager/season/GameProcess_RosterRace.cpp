// The "Race Roster" process: the rosters of the race of a race game.
#include "manager/season/GameProcess_RosterRace.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/base/SortedList.h"
#include "manager/season/RaceRosterRules.h"

namespace {

// A custom race reads the selection tables of the Tour.
constexpr int g_iTourRace = 25;

} // namespace

// As in the classic process, the file request is connected here and the race preparation is only
// bound.
GM2_CGameProcess_RosterRace::GM2_CGameProcess_RosterRace()
{
    m_fn_vSetName("Race Roster");
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
    GM2_BIND_HANDLER(m_oUseFileSlot, m_fn_vUseFileToCreateRaceRoster);
    Reg_fnConnect(UseFileToCreateRaceRoster(), &m_oUseFileSlot);
}

void GM2_CGameProcess_RosterRace::m_fn_vOnPrepareRace(int _iRace, int)
{
    m_fn_vLogStart();
    // For a custom race, the replacement key serves both the selection and the scoring, so the
    // home bonus follows the country of race 25. The rosters are still made for _iRace.
    const int iSelectionRace =
        DBS_CAccessor(GM2_fnGetDatabase(), STA_race_gene_i_custom).iGet(EROW_Key, _iRace) != 0 ? g_iTourRace : _iRace;
    // The ladder flag is fixed at false here, and the function captures the selection race by
    // value.
    GM2_fnMakeRaceRosters(_iRace, m_bUseFile != 0,
                          {iSelectionRace, false, [this, iSelectionRace](GM2_CSortedList& _roList, int _iCyclist, int _iCountry) {
                               m_fn_vScoreHelper(_roList, _iCyclist, iSelectionRace, _iCountry);
                           }});
    m_fn_vLogEnd();
}

// Unlike the classic score, this one looks at neither cobbles nor relief: only the total, the
// countries and a draw count.
void GM2_CGameProcess_RosterRace::m_fn_vScoreHelper(GM2_CSortedList& _roList, int _iCyclist, int _iRace, int _iTeamCountry)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iCountry = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDcountry).iGet(EROW_Key, _iCyclist);
    const int iRaceCountry = DBS_CAccessor(poDatabase, STA_race_fkIDcountry).iGet(EROW_Key, _iRace);
    // The bonus needs the rider to share the team's country: 3 if the race is held there as well,
    // otherwise 1. With a draw of up to 2, a foreign rider of equal total can pass one with a
    // bonus of 1, but not one with 3.
    const float fBonus = iCountry != _iTeamCountry ? 0.0f : iCountry == iRaceCountry ? 3.0f : 1.0f;
    const float fTotal = DBS_CAccessor(poDatabase, DYN_cyclist_gene_f_total_carac).fGet(EROW_Key, _iCyclist);
    _roList.m_fn_vInsert(_iCyclist, 10.0f * GM2_fnRosterRatio(fTotal, 270.0f, 370.0f) + fBonus +
                                        fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 2.0f));
}
