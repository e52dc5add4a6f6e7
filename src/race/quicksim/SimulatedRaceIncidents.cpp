// The incidents of a simulated stage: punctures and falls, some of which injure the rider and
// end his race, and in the second half of a stage race the riders who give up from fatigue,
// drawn together so that a stage loses about as many as their chances add up to; neither
// crosses the line.
// The game hears of withdrawals and injuries through the global signals.
#include "race/quicksim/SimulatedRace.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/quicksim/TourWithdrawals.h"
#include "race/quicksim/XmlFunctionLib.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

constexpr int SIMINCIDENT_PUNCTURE = 1;
constexpr int SIMINCIDENT_FALL = 2;
// More incidents than this many per rider are a formula gone wrong.
constexpr int SIMINCIDENT_MAX_PER_CYCLIST = 10;

} // namespace

void IRS2_CSimulatedRace::m_fn_vDrawIncidents()
{
    IRS2_SIMLOG(*this, "Cr\xe9" "ation des \xe9v\xe9nements annexes");
    const int iNumCyclists = static_cast<int>(m_vecSimulatedCyclists.size());
    *m_apoLibs[eLib_Events]->m_fn_pfGetVariable("NumCyclists") = static_cast<float>(iNumCyclists);
    int n = std::max(s_fn_iTruncate(m_fn_fEvaluate(eFormula_NumEvents)), 0);
    if (!VZ_CHECK(n <= iNumCyclists * SIMINCIDENT_MAX_PER_CYCLIST, "too many incidents for the stage's riders"))
        n = iNumCyclists * SIMINCIDENT_MAX_PER_CYCLIST;
    IRS2_SIMLOG(*this, "  - %d incidents", n);
    CRandom& roRandom = *fn_poGetRandom();
    for (int i = 0; i < n; ++i)
    {
        IRS2_CSimulatedCyclistBase& roCyclist = *m_vecSimulatedCyclists[roRandom.m_fn_iGetIntRange(0, iNumCyclists - 1)];
        const int iType = s_fn_iTruncate(m_fn_fEvaluate(eFormula_EventType));
        bool bInjured = false;
        if (iType == SIMINCIDENT_PUNCTURE)
            roCyclist.m_iPuncture = 1;
        else if (iType == SIMINCIDENT_FALL)
        {
            roCyclist.m_iFell = 1;
            if (s_fn_iTruncate(m_fn_fEvaluate(eFormula_IsCyclistInjured)) != 0)
            {
                bInjured = true;
                roCyclist.m_iInjured = 1;
                RegFire3(fn_poEvent_WithdrawCyclist(), roCyclist.m_iID, m_iRaceID, m_iStageID);
                RegFire3(fn_poEvent_CreateRaceInjury(), roCyclist.m_iID, m_iRaceID, m_iStageID);
            }
        }
        else
        {
            VZ_REPORT("falsex", "retour de 'EventType' non reconnu (1:Crevaison, 2:Chute");
            continue;
        }
        IRS2_SIMLOG(*this, "  #%d : %s %s", i, roCyclist.m_szName,
                    iType == SIMINCIDENT_PUNCTURE ? "creve" : (bInjured ? "chute et se blesse" : "chute"));
    }

    // Fatigue tells only in the second half of a stage race.
    if (m_iStageNumber - 1 <= m_iNumStages / 2)
        return;
    IRS2_SIMLOG(*this, "abandons de fatigue");
    float* pfRecuperation = m_apoLibs[eLib_Events]->m_fn_pfGetVariable("Recup");
    DBS_CAccessor oRecuperation(m_poDatabase, DYN_cyclist_fitness_i_recovery_state);
    std::vector<float> vecChances;
    for (const auto& poCyclist : m_vecSimulatedCyclists)
    {
        *pfRecuperation = static_cast<float>(oRecuperation.iGet(EROW_Key, poCyclist->m_iID));
        vecChances.push_back(m_fn_fEvaluate(eFormula_ProbaToWithdrawInTour));
    }
    // The riders are drawn together: each gives up with his own chance, and the stage loses
    // as many as their chances add up to.
    const std::vector<float> vecDraws = IRS2_fnDrawGiveUps(vecChances, *fn_poGetRandom());
    for (std::size_t i = 0; i < m_vecSimulatedCyclists.size(); ++i)
    {
        const auto& poCyclist = m_vecSimulatedCyclists[i];
        const float p = vecChances[i];
        if (p <= 0.0f)
            continue;
        const float r = vecDraws[i];
        IRS2_SIMLOG(*this, "  - Test d'abandon pour %s : Proba:%f Random:%f)", poCyclist->m_szName, p, r);
        if (p > r)
        {
            IRS2_SIMLOG(*this, "  -> ABANDON");
            // He leaves the race before it is decided: he crosses no checkpoint and no line.
            poCyclist->m_iGaveUp = 1;
            RegFire3(fn_poEvent_WithdrawCyclist(), poCyclist->m_iID, m_iRaceID, m_iStageID);
        }
    }
}
