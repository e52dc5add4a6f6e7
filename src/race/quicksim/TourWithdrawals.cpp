// The riders a stage race wears out, tested before a road stage raced live.
#include "race/quicksim/TourWithdrawals.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/quicksim/XmlFunctionLib.h"

#include <string>

namespace {

constexpr int STAGE_KIND_ROAD = 1;
constexpr int RELIEF_FLAT = 1;
constexpr int RELIEF_MOUNTAIN = 4;
// The freshest recovery state. A rider raced live pays for his wear in the race itself: his
// recovery state lowers his day's characteristics, and the time limit takes those it leaves
// too far behind. The give-ups of the simulated stages, whose riders keep fresh states, are
// left to the formula's rate for a fresh rider, so that wear is not counted twice.
constexpr float RECOVERY_FRESH = 1.0f;

// The incident formulas' file of the stage's terrain, as the simulated stage reads it.
std::string fnEventsFile(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    const int iRelief = DBS_CAccessor(_poDatabase, STA_stage_fkIDrelief).iGet(EROW_Key, _iStage);
    const bool bCobbles = DBS_CAccessor(_poDatabase, STA_stage_gene_b_HasCobble).iGet(EROW_Key, _iStage) != 0;
    const char* szTerrain = iRelief == RELIEF_FLAT ? (bCobbles ? "Cobble_Flat" : "Flat")
                            : bCobbles            ? "Cobble_Hill"
                            : iRelief == RELIEF_MOUNTAIN ? "Mountain"
                                                         : "Hill";
    return Basic_fnFormat("GamePlay\\Simu\\%s_Events.xml", szTerrain);
}

} // namespace

int IRS2_fnWithdrawWornOutRiders(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    if (_poDatabase == nullptr || !DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).IsKey(_iStage) ||
        DBS_CAccessor(_poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, _iStage) != STAGE_KIND_ROAD)
        return 0;
    const int iRace = DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    const int iStageNumber = DBS_CAccessor(_poDatabase, STA_stage_gene_i_stage_number).iGet(EROW_Key, _iStage);
    const int iNumStages = DBS_CAccessor(_poDatabase, STA_race_gene_i_num_stages).iGet(EROW_Key, iRace);
    // Fatigue tells only in the second half of a stage race.
    if (iStageNumber - 1 <= iNumStages / 2)
        return 0;

    XmlFunctionLib oEvents(0);
    const std::string strFile = fnEventsFile(_poDatabase, _iStage);
    XmlFunction* poProbability = nullptr;
    if (oEvents.m_fn_bLoadFile(strFile.c_str()))
        poProbability = oEvents.m_fn_poGetFunction("ProbaToWithdrawInTour");
    if (!VZ_CHECK(poProbability != nullptr,
                  Basic_fnFormat("stage %d: no withdrawal formula in %s, nobody gives up", _iStage, strFile.c_str())))
        return 0;
    *oEvents.m_fn_pfGetVariable("Recup") = RECOVERY_FRESH;
    const float p = poProbability->m_fn_fEvaluate();
    if (p <= 0.0f)
        return 0;

    DBS_CAccessor oKeys(_poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oRace(_poDatabase, DYN_cyclist_fkIDrace);
    DBS_CAccessor oWithdrawn(_poDatabase, DYN_cyclist_race_b_withdrawal);
    int iWithdrawn = 0;
    for (int i = 0; i < oKeys.GetNumRows(); ++i)
    {
        if (oRace.iGet(EROW_Index, i) != iRace || oWithdrawn.iGet(EROW_Index, i) != 0)
            continue;
        if (p > fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f))
        {
            RegFire3(fn_poEvent_WithdrawCyclist(), oKeys.iGet(EROW_Index, i), iRace, _iStage);
            ++iWithdrawn;
        }
    }
    return iWithdrawn;
}
