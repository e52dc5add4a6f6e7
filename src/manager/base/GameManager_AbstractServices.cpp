// The manager's answers to global signals: the game database, the date and the current stage,
// the rider's rendement, characteristics and manager characteristics, and the entry points to
// its own operations. The slots are connected in a fixed order; answers that belong to rules
// built elsewhere are bound here too and do nothing until those rules exist.
#include "manager/base/GameManager_Abstract.h"

#include "services/GameSwitches.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <iterator>
#include <limits>

namespace {

// A value or a form at or above every limit of the rendement table.
constexpr float g_fNoLimit = std::numeric_limits<float>::infinity();

// One row of the rendement table: the row holds for a characteristic value below m_fValueBelow
// and a form below m_fFormBelow (the first row that holds is taken); the form is placed on
// its range and the rendement interpolated between the two ends.
struct SRendementRow
{
    float m_fValueBelow;
    float m_fFormBelow;
    float m_fFormFrom;
    float m_fFormTo;
    float m_fRendementFrom;
    float m_fRendementTo;
};

const SRendementRow g_aoRendement[] = {
    {70.0f, 30.0f, 0.0f, 30.0f, 85.0f, 88.0f},
    {70.0f, g_fNoLimit, 30.0f, 100.0f, 88.0f, 102.0f},
    {75.0f, 30.0f, 0.0f, 30.0f, 84.0f, 87.0f},
    {75.0f, g_fNoLimit, 30.0f, 100.0f, 87.0f, 101.0f},
    {80.0f, 10.0f, 0.0f, 10.0f, 80.0f, 81.0f},
    {80.0f, 60.0f, 10.0f, 60.0f, 81.0f, 91.0f},
    {80.0f, g_fNoLimit, 60.0f, 100.0f, 91.0f, 101.0f},
    {g_fNoLimit, 20.0f, 0.0f, 20.0f, 75.0f, 81.0f},
    {g_fNoLimit, 70.0f, 20.0f, 70.0f, 81.0f, 91.0f},
    {g_fNoLimit, g_fNoLimit, 70.0f, 100.0f, 91.0f, 100.0f},
};

// The rendement change of the recovery states 1 to 7, after a race's first stage.
const float g_afRecoveryAdjustment[] = {4.0f, 2.0f, 1.0f, -2.0f, -4.0f, -7.0f, 0.0f};

// The manager characteristics 0 to 3.
const int g_aiManagerCaracColumn[] = {
    DYN_manager_gene_i_charac_0,
    DYN_manager_gene_i_charac_1,
    DYN_manager_gene_i_charac_2,
    DYN_manager_gene_i_charac_3,
};
// A computer team's manager: as good as its division.
constexpr int g_iFirstDivision = 10;
constexpr int g_iComputerManagerFirstDivision = 8;
constexpr int g_iComputerManagerOtherDivision = 6;

template <typename TSignature, typename TAnswer>
void fnConnect(Reg_CEvent<TSignature>* _poSignal, Reg_CSlot<TSignature>& _roSlot, GM2_CGameManager_Abstract* _poManager,
               TAnswer _pfnAnswer)
{
    GM2_fnConnectAnswer(_poSignal, _roSlot, _poManager, _pfnAnswer);
}
template <typename TSignature, typename TAnswer>
void fnConnect(Reg_CEvent<TSignature>* _poSignal, GM2_CHandlerSlot<TSignature>& _roSlot,
               GM2_CGameManager_Abstract* _poManager, TAnswer _pfnAnswer)
{
    _roSlot.m_fn_vBind(_poManager, _pfnAnswer);
    Reg_fnConnect(_poSignal, &_roSlot);
}

} // namespace

void GM2_CGameManager_Abstract::m_fn_vConnectServices()
{
    using M = GM2_CGameManager_Abstract;
    fnConnect(fn_poEvent_GetDatabase(), m_oGetDatabaseSlot, this, &M::m_fn_poGetDatabase);
    fnConnect(fn_poEvent_SetDatabase(), m_oSetDatabaseSlot, this, &M::m_fn_vSetDatabase);
    fnConnect(fn_poEvent_GetCyclistRendement(), m_oGetCyclistRendementSlot, this, &M::m_fn_fGetCyclistRendement);
    fnConnect(fn_poEvent_GetHomeBonus(), m_oGetHomeBonusSlot, this, &M::m_fn_fGetHomeBonus);
    fnConnect(fn_poEvent_GetCyclistDayFeeling(), m_oGetCyclistDayFeelingSlot, this, &M::m_fn_iGetCyclistDayFeeling);
    fnConnect(fn_poEvent_GetEffectiveCarac(), m_oGetEffectiveCaracSlot, this, &M::m_fn_fGetEffectiveCarac);
    fnConnect(fn_poEvent_GetCaracWithMoral(), m_oGetCaracWithMoralSlot, this, &M::m_fn_fGetCaracWithMoral);
    fnConnect(GetCriteriumScore(), m_oGetCriteriumScoreSlot, this, &M::m_fn_fGetCriteriumScore);
    fnConnect(SetCyclistCarac(), m_oSetCyclistCaracSlot, this, &M::m_fn_vSetCyclistCarac);
    fnConnect(GetManagerCarac(), m_oGetManagerCaracSlot, this, &M::m_fn_iGetManagerCarac);
    fnConnect(GetCyclistSalaryFromBMSC(), m_oGetCyclistSalaryFromBMSCSlot, this, &M::m_fn_fGetCyclistSalaryFromBMSC);
    fnConnect(RefreshRaceParticipations(), m_oRefreshRaceParticipationsSlot, this, &M::m_fn_vRefreshRaceParticipations);
    // The three virtual operations: the mode's own rule answers.
    fnConnect(UpdateCyclistStates(), m_oUpdateCyclistStatesSlot, this, &M::m_fn_vUpdateCyclistStates);
    fnConnect(GetMaxTeamsInRace(), m_oGetMaxTeamsInRaceSlot, this, &M::m_fn_iGetMaxTeamsInRace);
    fnConnect(PrecomputeRaceDates(), m_oPrecomputeRaceDatesSlot, this, &M::m_fn_vPrecomputeRaceDates);
    fnConnect(PrecomputeRaceDatesForYear(), m_oPrecomputeRaceDatesForYearSlot, this, &M::m_fn_vPrecomputeRaceDatesForYear);
    fnConnect(fn_poEvent_WithdrawCyclist(), m_oWithdrawCyclistSlot, this, &M::m_fn_vWithdrawCyclist);
    fnConnect(ZeroAnswerQuery(), m_oZeroAnswerQuerySlot, this, &M::m_fn_iZeroAnswerQuery);
    fnConnect(fn_poEvent_GetNoString(), m_oGetNoStringSlot, this, &M::m_fn_szGetNoString);
    fnConnect(SetRoster(), m_oSetRosterSlot, this, &M::m_fn_vSetRoster);
    fnConnect(GetRoster(), m_oGetRosterSlot, this, &M::m_fn_oGetRoster);
    fnConnect(WriteRosterRow(), m_oWriteRosterRowSlot, this, &M::m_fn_vWriteRosterRow);
    fnConnect(GetRosterRow(), m_oGetRosterRowSlot, this, &M::m_fn_oGetRosterRow);
    fnConnect(SetInvitationState(), m_oSetInvitationStateSlot, this, &M::m_fn_vSetInvitationState);
    fnConnect(GetInvitationState(), m_oGetInvitationStateSlot, this, &M::m_fn_iGetInvitationState);
    fnConnect(InviteTeams(), m_oInviteTeamsSlot, this, &M::m_fn_vSelectTeamsForRace);
    fnConnect(ClearRaceParticipations(), m_oClearRaceParticipationsSlot, this, &M::m_fn_vClearRaceParticipations);
    fnConnect(SelectStartDate(), m_oSelectStartDateSlot, this, &M::m_fn_vSelectStartDate);
    fnConnect(fn_poEvent_GetCurrentYear(), m_oGetCurrentYearSlot, this, &M::m_fn_iGetCurrentYear);
    fnConnect(fn_poEvent_GetCurrentMonth(), m_oGetCurrentMonthSlot, this, &M::m_fn_iGetCurrentMonth);
    fnConnect(fn_poEvent_GetCurrentDayOfYear(), m_oGetCurrentDayOfYearSlot, this, &M::m_fn_iGetCurrentDayOfYear);
    fnConnect(fn_poEvent_GetCurrentDate(), m_oGetCurrentDateSlot, this, &M::m_fn_iGetCurrentDate);
    fnConnect(fn_poEvent_GetGameMode(), m_oGetGameModeSlot, this, &M::m_fn_iGetGameMode);
    fnConnect(fn_poEvent_GetCurrentRaceID(), m_oGetCurrentRaceIDSlot, this, &M::m_fn_iGetCurrentRaceID);
    fnConnect(fn_poEvent_GetCurrentStageID(), m_oGetCurrentStageIDSlot, this, &M::m_fn_iGetCurrentStageID);
    fnConnect(fn_poEvent_GetCyclistCurrentStage(), m_oGetCyclistCurrentStageSlot, this, &M::m_fn_iGetCyclistCurrentStage);
    fnConnect(fn_poEvent_GetNumTeamCyclists(), m_oGetNumTeamCyclistsSlot, this, &M::m_fn_iGetNumTeamCyclists);
    // The debug race plays on the game database alone, so the client's is the game's.
    if (Svc_fnGetGameSwitches().m_bLaunchDebugRace)
        fnConnect(fn_poEvent_GetClientDatabase(), m_oClientDatabaseSlot, this, &M::m_fn_poGetDatabase);
}

void GM2_CGameManager_Abstract::m_fn_vSetDatabase(DBS_CDatabaseData* _poDatabase)
{
    if (VZ_CHECK(_poDatabase != nullptr, "SetDatabase: null database refused, the game keeps its database"))
        m_poDatabase = _poDatabase;
}

float GM2_CGameManager_Abstract::m_fn_fGetCyclistRendement(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage,
                                                           float _fValue, float _fBonus)
{
    const float fForm = RegFire1(GetForme(), _iCyclist);
    // Only a NaN misses every row; it takes the last.
    const SRendementRow* poRow = std::end(g_aoRendement) - 1;
    for (const SRendementRow& roRow : g_aoRendement)
        if (_fValue < roRow.m_fValueBelow && fForm < roRow.m_fFormBelow)
        {
            poRow = &roRow;
            break;
        }
    float fRendement = Math_fnInterpolate(Math_fnGetRatio(fForm, poRow->m_fFormFrom, poRow->m_fFormTo),
                                          poRow->m_fRendementFrom, poRow->m_fRendementTo) +
                       _fBonus;

    // A race's first stage comes rested: the recovery counts from the second on.
    if (DBS_CAccessor(_poDatabase, STA_stage_gene_i_stage_number).iGet(EROW_Key, _iStage) != 1)
    {
        const int iState = DBS_CAccessor(_poDatabase, DYN_cyclist_fitness_i_recovery_state).iGet(EROW_Key, _iCyclist);
        const int iNumStates = static_cast<int>(std::size(g_afRecoveryAdjustment));
        if (iState >= 1 && iState <= iNumStates)
            fRendement += g_afRecoveryAdjustment[iState - 1];
        else
            VZ_REPORT("0", Basic_fnFormat("Bad recup ID : %d", iState));
    }
    return fRendement;
}

void GM2_CGameManager_Abstract::m_fn_vSetCyclistCarac(int _iCarac, int _iCyclist, float _fValue)
{
    // The columns are those GetCyclistCarac reads, the form and the years aside.
    const int iColumn = GM2_fnGetCaracColumn(_iCarac);
    if (_iCarac == eCarac_Forme)
        VZ_REPORT("falsex", "Il ne faut plus utiliser SetCyclistCarac avec la carac eCarac_Forme ");
    else if (_iCarac == eCarac_YearsPro)
        VZ_REPORT("falsex", "Can't modify year pro");
    else if (iColumn == 0)
        VZ_REPORT("falsex", Basic_fnFormat("Unknown carac : %d", _iCarac));
    else
        DBS_CAccessor(m_poDatabase, iColumn).fSet(EROW_Key, _iCyclist, _fValue);
}

int GM2_CGameManager_Abstract::m_fn_iGetManagerCarac(int _iCarac, int _iTeam)
{
    if (RegFire1(fn_poEvent_IsHumanTeam(), _iTeam) == 0)
        return DBS_CAccessor(m_poDatabase, DYN_team_fkIDdivision).iGet(EROW_Key, _iTeam) == g_iFirstDivision
                   ? g_iComputerManagerFirstDivision
                   : g_iComputerManagerOtherDivision;
    if (_iCarac < 0 || _iCarac >= static_cast<int>(std::size(g_aiManagerCaracColumn)))
    {
        VZ_REPORT("falsex", Basic_fnFormat("unknown manager carac : %d", _iCarac));
        return 0;
    }
    return DBS_CAccessor(m_poDatabase, DYN_team_fkIDuser, GAM_user_fkIDmanager, g_aiManagerCaracColumn[_iCarac])
        .iGet(EROW_Key, _iTeam);
}

// ---- Answers of the common services --------------------------------------------------------

float GM2_CGameManager_Abstract::m_fn_fGetHomeBonus(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage)
{
    return m_oCommon.m_fn_fGetHomeBonus(_poDatabase, _iCyclist, _iStage);
}

int GM2_CGameManager_Abstract::m_fn_iGetCyclistDayFeeling(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage,
                                                          int _iSpread)
{
    return m_oCommon.m_fn_iGetCyclistDayFeeling(_poDatabase, _iCyclist, _iStage, _iSpread);
}

float GM2_CGameManager_Abstract::m_fn_fGetEffectiveCarac(float _fCarac, float _fRendement)
{
    return m_oCommon.m_fn_fGetEffectiveCarac(_fCarac, _fRendement);
}

float GM2_CGameManager_Abstract::m_fn_fGetCaracWithMoral(float _fCarac, float _fMoral)
{
    return m_oCommon.m_fn_fGetCaracWithMoral(_fCarac, _fMoral);
}

float GM2_CGameManager_Abstract::m_fn_fGetCriteriumScore(int _iCriterion, int _iCyclist)
{
    return m_oCommon.m_fn_fGetCriteriumScore(_iCriterion, _iCyclist);
}

float GM2_CGameManager_Abstract::m_fn_fGetCyclistSalaryFromBMSC(int _iCyclist, int _iTeam)
{
    return m_oCommon.m_fn_fGetCyclistSalaryFromBMSC(_iCyclist, _iTeam);
}
