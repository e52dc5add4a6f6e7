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

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int STAGE_KIND_ROAD = 1;
constexpr int RELIEF_FLAT = 1;
constexpr int RELIEF_MOUNTAIN = 4;
// The freshest recovery state.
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

std::vector<float> IRS2_fnDrawGiveUps(const std::vector<float>& _vecChances, CRandom& _roRandom)
{
    const std::size_t uiNumRiders = _vecChances.size();
    std::vector<float> vecValues(uiNumRiders, 1.0f);
    if (uiNumRiders == 0)
        return vecValues;
    std::vector<std::size_t> vecOrder(uiNumRiders);
    std::iota(vecOrder.begin(), vecOrder.end(), std::size_t{0});
    for (std::size_t i = uiNumRiders - 1; i > 0; --i)
        std::swap(vecOrder[i], vecOrder[static_cast<std::size_t>(_roRandom.m_fn_iGetIntRange(0, static_cast<int>(i)))]);
    // Each rider takes the room of his chance on a line that starts at the draw: he gives up
    // when a whole number falls in his room, so each with his chance, and the field as many
    // times as the line holds whole numbers.
    double dAt = _roRandom.m_fn_fGetFloatRange(0.0f, 1.0f);
    for (std::size_t uiRider : vecOrder)
    {
        vecValues[uiRider] = static_cast<float>(std::ceil(dAt) - dAt);
        dAt += std::clamp(static_cast<double>(_vecChances[uiRider]), 0.0, 1.0);
    }
    return vecValues;
}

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
    // Each rider's rate by his own recovery state, as a simulated stage tests its riders, but
    // set against the rate of the field's middle: a stage raced live already takes its toll of
    // the field's common wear (the day's characteristics lowered by the state, the time limit
    // taking those left too far behind), which a simulated stage does not. So the field's
    // middle gives up at a fresh rider's rate, and a rider the race has worn out more than his
    // field (the breakaways, the chases, the days in the wind) in proportion more often.
    float* pfRecovery = oEvents.m_fn_pfGetVariable("Recup");
    *pfRecovery = RECOVERY_FRESH;
    const float fFresh = poProbability->m_fn_fEvaluate();
    DBS_CAccessor oKeys(_poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oRace(_poDatabase, DYN_cyclist_fkIDrace);
    DBS_CAccessor oWithdrawn(_poDatabase, DYN_cyclist_race_b_withdrawal);
    DBS_CAccessor oRecovery(_poDatabase, DYN_cyclist_fitness_i_recovery_state);
    std::vector<std::pair<int, float>> vecRiders; // row, rate by his state
    for (int i = 0; i < oKeys.GetNumRows(); ++i)
    {
        if (oRace.iGet(EROW_Index, i) != iRace || oWithdrawn.iGet(EROW_Index, i) != 0)
            continue;
        *pfRecovery = static_cast<float>(oRecovery.iGet(EROW_Index, i));
        vecRiders.emplace_back(i, poProbability->m_fn_fEvaluate());
    }
    if (vecRiders.empty())
        return 0;
    std::vector<float> vecRates;
    for (const auto& roRider : vecRiders)
        vecRates.push_back(roRider.second);
    const auto itMiddle = vecRates.begin() + static_cast<std::ptrdiff_t>(vecRates.size() / 2);
    std::nth_element(vecRates.begin(), itMiddle, vecRates.end());
    const float fScale = *itMiddle > 0.0f ? fFresh / *itMiddle : 0.0f;
    // Each rider drawn on his own: the live race's own falls, time limits and exhaustion make
    // its count of abandons, of which this is only a part.
    int iWithdrawn = 0;
    for (const auto& [iRow, fRate] : vecRiders)
    {
        const float p = fRate * fScale;
        if (p > 0.0f && p > fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f))
        {
            RegFire3(fn_poEvent_WithdrawCyclist(), oKeys.iGet(EROW_Index, iRow), iRace, _iStage);
            ++iWithdrawn;
        }
    }
    return iWithdrawn;
}
