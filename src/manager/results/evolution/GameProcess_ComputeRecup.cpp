// The "Compute Recuperation" process: the riders' recuperation states from their efforts and form.
#include "manager/results/evolution/GameProcess_ComputeRecup.h"

#include "core/basic/Assert.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <cfloat>

namespace {

// The sum of the efforts is placed among these bounds; the last one holds every sum.
constexpr int g_iNumThresholds = 8;
constexpr float g_afThresholds[g_iNumThresholds] = {4.5f, 9.0f, 13.5f, 18.0f, 22.5f, 27.0f, 100.0f, FLT_MAX};
// The state ids by index once the form has shifted it.
constexpr int g_iNumStates = 7;
constexpr int g_aiStates[g_iNumStates] = {1, 2, 3, 7, 4, 5, 6};

// The share of each effort in the sum, and the weight of a stage number, which falls from the
// first to the second value as the recuperation score goes from 50 to 90.
constexpr float g_fAccumulatedDivisor = 100.0f;
constexpr float g_fLastDivisor = 15.0f;
constexpr float g_fPreviousDivisor = 30.0f;
constexpr float g_fStageWeightLow = 0.57f;
constexpr float g_fStageWeightHigh = 0.19f;
constexpr float g_fScoreFloor = 50.0f;
constexpr float g_fScoreSpan = 40.0f;

// How far the form moves the index: the lower the form, the worse the state.
int fnFormShift(float _fForm)
{
    if (_fForm < 15.0f)
        return 4;
    if (_fForm < 30.0f)
        return 3;
    if (_fForm < 45.0f)
        return 2;
    if (_fForm < 60.0f)
        return 1;
    if (_fForm < 90.0f)
        return 0;
    return -1;
}

// The state of a rider out of racing, or in a mode that does not follow recuperation.
constexpr int g_iRestedState = 7;
// The characteristic whose effective score is the rider's recuperation score.
constexpr int g_iRecuperationCriterion = 2;

bool fnModeFollowsRecuperation(int _iGameMode)
{
    return _iGameMode == GM2_eGameMode_Career || _iGameMode == GM2_eGameMode_Race || _iGameMode == GM2_eGameMode_Season;
}

} // namespace

int GM2_CGameProcess_ComputeRecup::m_fn_iRecupState(float _fScore, float _fForm, int _iStageNumber, float _fLastEffort,
                                                    float _fPreviousEffort, float _fAccumulatedEffort)
{
    float fSum = 0.0f;
    if (_fAccumulatedEffort > 0.0f)
    {
        fSum = _fAccumulatedEffort / g_fAccumulatedDivisor;
        if (_fLastEffort > 0.0f)
            fSum += _fLastEffort / g_fLastDivisor;
        if (_fPreviousEffort > 0.0f)
            fSum += _fPreviousEffort / g_fPreviousDivisor;
        if (_iStageNumber >= 1)
        {
            const float fT = std::clamp((_fScore - g_fScoreFloor) / g_fScoreSpan, 0.0f, 1.0f);
            fSum += static_cast<float>(_iStageNumber) *
                    (g_fStageWeightLow + (g_fStageWeightHigh - g_fStageWeightLow) * fT);
        }
    }
    int iIndex = 0;
    while (iIndex < g_iNumThresholds - 1 && fSum > g_afThresholds[iIndex])
        ++iIndex;
    VZ_ASSERT(iIndex >= 0 && iIndex < g_iNumThresholds, "index tout naze");
    iIndex += fnFormShift(_fForm);
    return g_aiStates[std::clamp(iIndex, 0, g_iNumStates - 1)];
}

GM2_CGameProcess_ComputeRecup::GM2_CGameProcess_ComputeRecup()
{
    m_fn_vSetName("Compute Recuperation");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oEndStageSlot, m_fn_vOnEndStage);
}

void GM2_CGameProcess_ComputeRecup::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStart();
    m_fn_vComputeRecup();
    m_fn_vLogEnd();
}

void GM2_CGameProcess_ComputeRecup::m_fn_vOnEndStage(int)
{
    m_fn_vLogStart();
    m_fn_vComputeRecup();
    m_fn_vLogEnd();
}

void GM2_CGameProcess_ComputeRecup::m_fn_vComputeRecup()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to compute the recuperation in"))
        return;
    const bool bFollowed = fnModeFollowsRecuperation(RegFire0(fn_poEvent_GetGameMode()));
    DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oLast(poDatabase, DYN_cyclist_fitness_f_effort_last_stage);
    DBS_CAccessor oPrevious(poDatabase, DYN_cyclist_fitness_f_effort_previous_stage);
    DBS_CAccessor oAccumulated(poDatabase, DYN_cyclist_fitness_f_effort_accumulated);
    DBS_CAccessor oForm(poDatabase, DYN_cyclist_fitness_f_forme);
    DBS_CAccessor oState(poDatabase, DYN_cyclist_fitness_i_recovery_state);
    DBS_CAccessor oStageNumber(poDatabase, STA_stage_gene_i_stage_number);
    const int iNumCyclists = oKeys.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        const int iCyclist = oKeys.iGet(EROW_Index, i);
        const int iStage = RegFire1(fn_poEvent_GetCyclistCurrentStage(), iCyclist);
        const int iStageNumber = iStage >= 1 ? oStageNumber.iGet(EROW_Key, iStage) : -1;
        const float fLast = oLast.fGet(EROW_Index, i);
        const float fAccumulated = oAccumulated.fGet(EROW_Index, i);
        int iState = g_iRestedState;
        if (bFollowed && iStageNumber >= 0)
            iState = m_fn_iRecupState(RegFire2(GetCriteriumScore(), g_iRecuperationCriterion, iCyclist),
                                      oForm.fGet(EROW_Index, i), iStageNumber, fLast, oPrevious.fGet(EROW_Index, i),
                                      fAccumulated);
        oState.iSet(EROW_Index, i, iState);
        oPrevious.fSet(EROW_Index, i, fLast);
        oAccumulated.fSet(EROW_Index, i, fAccumulated + fLast);
    }
    oLast.fSetAllRows(0.0f);
}
