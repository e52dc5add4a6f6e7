// The "Classic Roster" process: the rosters of the race of a classic game.
#include "manager/season/GameProcess_RosterClassic.h"

#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/base/SortedList.h"
#include "manager/season/RaceRosterRules.h"
#include "stage/StageData.h"

#include <string>

namespace {

// The characteristic that weighs with the total by the first stage's relief.
struct SReliefCarac
{
    // Compared with the relief key of the race's first stage.
    int m_iRelief;
    int m_iColumn;
};
// A relief that is not listed adds nothing, so the total characteristic alone then speaks for the
// rider's ability.
const SReliefCarac g_aoReliefCaracs[] = {
    {1, DYN_cyclist_charac_f_plain},
    {2, DYN_cyclist_charac_f_hill},
    {4, DYN_cyclist_charac_f_mountain},
};

} // namespace

// The file request is connected to its own signal here, while the race preparation slot is only
// bound to its handler.
GM2_CGameProcess_RosterClassic::GM2_CGameProcess_RosterClassic()
{
    m_fn_vSetName("Classic Roster");
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
    GM2_BIND_HANDLER(m_oUseFileSlot, m_fn_vUseFileToCreateRaceRoster);
    Reg_fnConnect(UseFileToCreateClassicRoster(), &m_oUseFileSlot);
}

// Works out once what holds for the whole race, then hands GM2_fnMakeRaceRosters a function that
// scores one rider for one team's country. The cobbles flag is captured by value, so the stage
// description is not read again for each rider.
void GM2_CGameProcess_RosterClassic::m_fn_vOnPrepareRace(int _iRace, int _iStage)
{
    m_fn_vLogStart();
    // A stage without file name (a test calendar, a stage still being built) has no
    // description to read, hence no cobbles.
    const std::string strStage = DBS_CAccessor(GM2_fnGetDatabase(), STA_stage_gene_sz_stage_xml).szGet(EROW_Key, _iStage);
    const bool bCobbles = !strStage.empty() && CStageData_HasPavement(("TQ_Stages/" + strStage).c_str());
    const bool bLadder = RegFire0(IsLadderSignal()) != 0;
    // The race itself is given as the selection race, and the ladder flag goes along with it.
    GM2_fnMakeRaceRosters(_iRace, m_bUseFile != 0,
                          {_iRace, bLadder, [this, _iRace, bCobbles](GM2_CSortedList& _roList, int _iCyclist, int _iCountry) {
                               m_fn_vScoreHelper(_roList, _iCyclist, _iRace, _iCountry, bCobbles);
                           }});
    m_fn_vLogEnd();
}

void GM2_CGameProcess_RosterClassic::m_fn_vScoreHelper(GM2_CSortedList& _roList, int _iCyclist, int _iRace,
                                                       int _iTeamCountry, bool _bCobbles)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    auto fnCarac = [&](int _iColumn) { return DBS_CAccessor(poDatabase, _iColumn).fGet(EROW_Key, _iCyclist); };
    const int iCountry = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDcountry).iGet(EROW_Key, _iCyclist);
    const int iRaceCountry = DBS_CAccessor(poDatabase, STA_race_fkIDcountry).iGet(EROW_Key, _iRace);
    // A rider from the team's country gets 2 points, or 4 if the race is held there too. Any other
    // rider gets 0, even in his own country's race. The draw of up to 3 can thus outweigh a
    // 2-point lead.
    float fScore = (iCountry != _iTeamCountry ? 0.0f : iCountry == iRaceCountry ? 4.0f : 2.0f) +
                   fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 3.0f);
    // Cobbles replace the other terms: neither the total nor the relief counts then, and the
    // single term weighs 10, as much as the two 5-point terms together.
    if (_bCobbles)
        fScore += 10.0f * GM2_fnRosterRatio(fnCarac(DYN_cyclist_charac_f_cobble), 60.0f, 80.0f);
    else
    {
        fScore += 5.0f * GM2_fnRosterRatio(fnCarac(DYN_cyclist_gene_f_total_carac), 270.0f, 370.0f);
        // The relief is that of the race's first stage, whereas the cobbles were read from the
        // stage passed to m_fn_vOnPrepareRace.
        const int iRelief = DBS_CAccessor(poDatabase, STA_race_fkIDfirst_stage, STA_stage_fkIDrelief).iGet(EROW_Key, _iRace);
        for (const SReliefCarac& roRelief : g_aoReliefCaracs)
            if (roRelief.m_iRelief == iRelief)
                fScore += 5.0f * GM2_fnRosterRatio(fnCarac(roRelief.m_iColumn), 60.0f, 80.0f);
    }
    _roList.m_fn_vInsert(_iCyclist, fScore);
}
