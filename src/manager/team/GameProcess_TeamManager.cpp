// The "Team Manager" process: its connections, its turn handlers, and the manager's career
// (dismissals, the September market, applications, the player's contracts and new team).
// The divisions, presentations and star riders live in GameProcess_TeamManagerDivisions.cpp; the
// budget forecast, the transport charges and the team states in GameProcess_TeamManagerBudget.cpp.
#include "manager/team/GameProcess_TeamManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/timer/SystemTime.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/ServiceSupport.h"
#include "manager/team/TeamManagerRows.h"

#include <algorithm>

using namespace GM2_TeamManager;

namespace {

constexpr int g_iSeptember = 9;
constexpr int g_iJanuary = 1;
// The day of January on which every search for a manager stops and the level may rise.
constexpr int g_iResetDay = 17;
// Applications made before this day of January count against the year before's contract.
constexpr int g_iContractYearDay = 19;
// The years after the start of the game in which the player's manager gains a level.
constexpr int g_aiLevelYears[] = {1, 3, 5};

// The player's sponsor confidence: dismissed for sure at or below the first, never from the
// second on.
constexpr float g_fConfidenceCertainDismissal = 20.0f;
constexpr float g_fConfidenceSafe = 50.0f;
// A computer team this many places below its budget position never dismisses its manager,
// from the second on always plans to.
constexpr int g_iRankDiffSafe = 3;
constexpr int g_iRankDiffCertain = 9;

// An application waits this long for its answer; before, it is answered with a chance of one
// in the days of the wait.
constexpr int g_iApplicationDays = 7;
constexpr int g_iSecondsPerDay = 86400;

// The chance in percent that a team looking for a manager finds one on a day of September.
float fnFindManagerChance(int _iDay)
{
    if (_iDay <= 15)
        return 25.0f;
    if (_iDay <= 29)
        return 50.0f;
    return 100.0f;
}

// What a team of a budget class asks of an applying manager of level L: chance = a·L + b in
// percent; a dismissed manager is refused and one of his seasons must have ended with a result
// code up to the best code, unless the class asks nothing.
struct SApplicationRule
{
    int m_iBudgetClass;
    float m_fPerLevel;
    float m_fBase;
    bool m_bDemanding;
    int m_iBestCode;
};
constexpr SApplicationRule g_aoApplicationRules[] = {
    {1, 2.5f, 0.0f, true, 2},
    {2, 3.0f, 15.0f, true, 3},
    {3, 5.0f, 30.0f, true, 4},
    {4, 10.0f, 50.0f, false, 0},
    {5, 0.0f, 100.0f, false, 0},
    {6, 0.0f, 100.0f, false, 0},
};

// The news texts of a refused application and of a computer team dismissing its manager.
constexpr int g_iTextFoundManager = 686;
constexpr int g_iObjectFoundManager = 685;
constexpr int g_iTextAccepted = 617;
constexpr int g_iObjectAccepted = 616;
constexpr int g_iLastAccepted = 6;
constexpr int g_iObjectRefused = 619;
constexpr int g_iObjectComputerDismissal = 612;
constexpr int g_iLastComputerDismissal = 15;
constexpr int g_iTextPlayerDismissed = 636;
constexpr int g_iObjectPlayerDismissed = 635;

float fnDrawPercent()
{
    return fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 100.0f);
}

int fnCurrentYear()
{
    return RegFire0(fn_poEvent_GetCurrentYear());
}

int fnDateThisYear(int _iDay, int _iMonth)
{
    return RegFire2(fn_poEvent_GetDateThisYear(), _iDay, _iMonth);
}

// The team of a manager's current contract (the manager row given as the row type says); -1
// for a manager without a contract, who runs no team, not even none.
int fnGetContractTeam(DBS_CDatabaseData* _poDatabase, EROW _eRowType, int _iManager)
{
    const int iContract = DBS_CAccessor(_poDatabase, DYN_manager_fkIDxchange_manager).iGet(_eRowType, _iManager);
    if (iContract <= 0)
        return -1;
    return DBS_CAccessor(_poDatabase, DYN_contract_manager_fkIDteam).iGet(EROW_Key, iContract);
}

// The first manager row whose current contract is with the team; -1 when none.
int fnFindManagerOfTeam(DBS_CDatabaseData* _poDatabase, int _iTeam)
{
    const int iNumManagers = DBS_CAccessor(_poDatabase, DYN_manager_IDmanager).GetNumRows();
    for (int i = 0; i < iNumManagers; ++i)
        if (fnGetContractTeam(_poDatabase, EROW_Index, i) == _iTeam)
            return i;
    return -1;
}

// 1 February of the year after next, at the start of the day: the end of a new contract.
int fnContractEndDate(int _iYear)
{
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(0);
    oDate.m_fn_vAddYears(_iYear - 1969);
    oDate.m_fn_vAddDays(31);
    oDate.m_fn_vAddMonths(12);
    return oDate.m_fn_iGetTime();
}

} // namespace

GM2_CGameProcess_TeamManager::GM2_CGameProcess_TeamManager()
{
    m_fn_vSetName("Team Manager");
    GM2_BIND_HANDLER(m_oWeekTurnSlot, m_fn_vOnWeekTurn);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oPreRaceSlot, m_fn_vOnPreRace);
    m_oInitTeamBeforeTeamSelectedSlot.m_fn_vBind(this, &GM2_CGameProcess_TeamManager::m_fn_vInitTeamBeforeTeamSelected);
    Reg_fnConnect(InitTeamBeforeTeamSelected(), &m_oInitTeamBeforeTeamSelectedSlot);
    m_oComputeTeamUCIRanksSlot.m_fn_vBind(this, &GM2_CGameProcess_TeamManager::m_fn_vComputeTeamUCIRanks);
    Reg_fnConnect(ComputeTeamUCIRanks(), &m_oComputeTeamUCIRanksSlot);
    m_oSetPlayerNewTeamSlot.m_fn_vBind(this, &GM2_CGameProcess_TeamManager::m_fn_vSetPlayerNewTeam);
    Reg_fnConnect(SetPlayerNewTeam(), &m_oSetPlayerNewTeamSlot);
    GM2_fnConnectAnswer(GetTransportCharges(), m_oGetTransportChargesSlot, this,
                        &GM2_CGameProcess_TeamManager::m_fn_iGetTransportCharges);
}

// ---- Turn handlers --------------------------------------------------------------------------

void GM2_CGameProcess_TeamManager::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return;
    const int iDay = _roNewDate.m_fn_iGetMDay();
    const int iMonth = _roNewDate.m_fn_iGetMonth();

    // Every team in the order of its budget; the pseudo and national teams take a position
    // but are not checked.
    if (iMonth == g_iSeptember && iDay == 1)
    {
        DBS_CAccessor oBudget(poDatabase, DYN_team_finan_f_budget);
        const std::vector<int> aiTeams = fnSortedTeams(
            poDatabase, [&oBudget](int _iTeam) { return oBudget.fGet(EROW_Key, _iTeam); }, true,
            [](int) { return true; });
        // The team's rank among all teams, as the transfer market keeps it.
        DBS_CAccessor oRank(poDatabase, DYN_team_gene_i_transfer_level);
        int iPosition = 0;
        for (int iTeam : aiTeams)
        {
            ++iPosition;
            if (!fnIsPseudoTeam(iTeam) && RegFire1(fn_poEvent_IsNationalTeam(), iTeam) == 0)
                m_fn_vCheckEndOfSeasonDismissal(iTeam, iPosition, oRank.iGet(EROW_Key, iTeam));
        }
    }

    if (iMonth == g_iSeptember)
        m_fn_vRunManagerMarket(poDatabase, _roNewDate);

    if (iMonth == g_iJanuary && iDay == g_iResetDay)
    {
        DBS_CAccessor(poDatabase, DYN_team_gene_b_looking_for_manager).iSetAllRows(0);
        const int iYears = fnCurrentYear() - DBS_CAccessor(poDatabase, GAM_config_gene_i_year).iGet(EROW_Index, 0);
        for (int iLevelYear : g_aiLevelYears)
            if (iYears == iLevelYear)
                DBS_CAccessor(poDatabase, DYN_manager_gene_i_level).iAdd(EROW_Index, g_iPlayerRow, 1);
    }

    const int iMode = DBS_CAccessor(poDatabase, GAM_config_gene_i_game_mode).iGet(EROW_Index, 0);
    if (iMode == GM2_eGameMode_Career || iMode == GM2_eGameMode_Season)
    {
        if (iMonth == g_iJanuary && iDay == 1)
            m_fn_vPlanTeamPresentations(_roNewDate);
        m_fn_vPresentTeamsDue(poDatabase, _roNewDate);
    }

    m_fn_vMarkNextDivisions(_roNewDate);
}

void GM2_CGameProcess_TeamManager::m_fn_vOnMonthTurn(const SystemTime&)
{
}

void GM2_CGameProcess_TeamManager::m_fn_vOnInterSeason()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return;
    m_fn_vChangeDivisions(poDatabase);
    m_fn_vCarryPlayerContract(poDatabase);
}

// ---- Dismissals -----------------------------------------------------------------------------

void GM2_CGameProcess_TeamManager::m_fn_vCheckEndOfSeasonDismissal(int _iTeam, int _iBudgetPosition, int _iRank)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return;
    DBS_CAccessor oLooking(poDatabase, DYN_team_gene_b_looking_for_manager);
    if (RegFire1(fn_poEvent_IsHumanTeam(), _iTeam) != 0)
    {
        const float fConfidence =
            DBS_CAccessor(poDatabase, DYN_manager_gene_f_sponsor_confidence).fGet(EROW_Index, g_iPlayerRow);
        const float fThreshold =
            1.0f - Math_fnGetRatio(fConfidence, g_fConfidenceCertainDismissal, g_fConfidenceSafe);
        const float fDraw = fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f);
        Log_fnWriteLine("LICENCIEMENT FIN DE SAISON POUR LE JOUEUR HUMAIN");
        Log_fnWriteLine("   confiance du sponsor : %f", static_cast<double>(fConfidence));
        Log_fnWriteLine("   test (%f<%f)", static_cast<double>(fDraw), static_cast<double>(fThreshold));
        if (fDraw >= fThreshold)
            return;
        const int iNews = fnCreateNews(g_iTextPlayerDismissed, g_iObjectPlayerDismissed, 1);
        RegFire3(SetNewsSender(), iNews, g_iSenderTeam, _iTeam);
        RegFire3(SetNewsPrivateTeam(), iNews, 1, _iTeam);
        const int iContract = DBS_CAccessor(poDatabase, DYN_manager_fkIDxchange_manager).iGet(EROW_Index, g_iPlayerRow);
        if (VZ_CHECK(iContract > 0, "the dismissed player has no contract"))
            DBS_CAccessor(poDatabase, DYN_contract_manager_gene_i_dismissed).iSet(EROW_Key, iContract, 1);
        oLooking.iSet(EROW_Key, _iTeam, 1);
        return;
    }

    const int iRankDiff = _iRank - _iBudgetPosition;
    const float fRatio = Math_fnGetRatioInt(iRankDiff, g_iRankDiffSafe, g_iRankDiffCertain);
    const float fDraw = fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f);
    Log_fnWriteLine("LICENCIEMENT FIN DE SAISON POUR L'IA %s",
                    DBS_CAccessor(poDatabase, DYN_team_gene_sz_name).szGet(EROW_Key, _iTeam));
    Log_fnWriteLine("   iRankDiff : %d  - test (%f<%f)", iRankDiff, static_cast<double>(fDraw),
                    static_cast<double>(fRatio));
    if (fDraw >= fRatio)
        return;
    const int iDate = fn_poGetRandom()->m_fn_iGetIntRange(fnDateThisYear(1, g_iSeptember), fnDateThisYear(30, g_iSeptember));
    DBS_CAccessor(poDatabase, DYN_team_gene_i_manager_dismissal_date).iSet(EROW_Key, _iTeam, iDate);
    oLooking.iSet(EROW_Key, _iTeam, 0);
}

// ---- The September market -------------------------------------------------------------------

void GM2_CGameProcess_TeamManager::m_fn_vRunManagerMarket(DBS_CDatabaseData* _poDatabase, const SystemTime& _roDate)
{
    const int iDay = _roDate.m_fn_iGetMDay();
    const int iDate = _roDate.m_fn_iGetTime();
    DBS_CAccessor oKeys(_poDatabase, DYN_team_IDteam);
    DBS_CAccessor oLooking(_poDatabase, DYN_team_gene_b_looking_for_manager);
    const int iNumTeams = oKeys.GetNumRows();

    // On the last day of September every team still looking finds its manager.
    const float fChance = fnFindManagerChance(iDay);
    for (int i = 0; i < iNumTeams; ++i)
    {
        if (oLooking.iGet(EROW_Index, i) != 1)
            continue;
        const float fDraw = fnDrawPercent();
        if (!(fChance > fDraw) && iDay < 30)
            continue;
        const int iTeam = oKeys.iGet(EROW_Index, i);
        oLooking.iSet(EROW_Index, i, 0);
        const int iNews = fnCreateNews(g_iTextFoundManager, g_iObjectFoundManager, 1);
        RegFire3(SetNewsSender(), iNews, g_iSenderGame, 1);
        RegFire2(SetNewsTeam(), iNews, iTeam);
    }

    m_fn_vAnswerApplications(_poDatabase, iDate);

    // The computer teams whose dismissal date has passed part with their manager.
    const int iPlayerTeam = std::max(0, fnGetContractTeam(_poDatabase, EROW_Index, g_iPlayerRow));
    DBS_CAccessor oDismissal(_poDatabase, DYN_team_gene_i_manager_dismissal_date);
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iDismissal = oDismissal.iGet(EROW_Index, i);
        if (iDismissal <= 0 || iDismissal >= iDate)
            continue;
        const int iTeam = oKeys.iGet(EROW_Index, i);
        const float fDraw = fnDrawPercent();
        const int iText = fDraw < 33.0f ? 613 : fDraw < 66.0f ? 614 : 615;
        const int iNews = fnCreatePrivateTeamNews(iText, g_iObjectComputerDismissal, g_iLastComputerDismissal, iTeam,
                                                  iPlayerTeam);
        RegFire2(SetNewsTeam(), iNews, iTeam);
        oDismissal.iSet(EROW_Index, i, 0);
        oLooking.iSet(EROW_Index, i, 1);
    }
}

void GM2_CGameProcess_TeamManager::m_fn_vAnswerApplications(DBS_CDatabaseData* _poDatabase, int _iDate)
{
    DBS_CAccessor oManager(_poDatabase, DYN_manager_application_fkIDmanager);
    DBS_CAccessor oTeam(_poDatabase, DYN_manager_application_fkIDteam);
    DBS_CAccessor oApplied(_poDatabase, DYN_manager_application_gene_i_date);
    const int iNumApplications = oManager.GetNumRows();
    bool bAnswered = false;
    for (int i = 0; i < iNumApplications; ++i)
    {
        const int iDue = oApplied.iGet(EROW_Index, i) + g_iApplicationDays * g_iSecondsPerDay;
        if (_iDate < iDue && !(fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, static_cast<float>(g_iApplicationDays)) < 1.0f))
            continue;
        const int iManager = oManager.iGet(EROW_Index, i);
        const int iTeam = oTeam.iGet(EROW_Index, i);
        const int iPreviousTeam = std::max(0, fnGetContractTeam(_poDatabase, EROW_Key, iManager));
        if (m_fn_bAcceptManagerApplication(iTeam, iManager))
        {
            const int iNews = fnCreatePrivateTeamNews(g_iTextAccepted, g_iObjectAccepted, g_iLastAccepted, iTeam, iPreviousTeam);
            RegFire2(SetNewsTeam(), iNews, iTeam);
        }
        else
        {
            const int iText = fnDrawPercent() < 50.0f ? 620 : 621;
            fnCreatePrivateTeamNews(iText, g_iObjectRefused, 1, iTeam, iPreviousTeam);
        }
        oManager.DeleteRow(i, EROW_Index);
        bAnswered = true;
    }
    // The answered rows go at once, so that no application is answered twice.
    if (bAnswered)
        oManager.DeleteNow();
}

bool GM2_CGameProcess_TeamManager::m_fn_bAcceptManagerApplication(int _iTeam, int _iManager)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return false;
    // Until 19 January the season just ended is the contract's.
    int iYear = fnCurrentYear();
    if (RegFire0(fn_poEvent_GetCurrentDate()) < fnDateThisYear(g_iContractYearDay, g_iJanuary))
        --iYear;

    DBS_CAccessor oManager(poDatabase, DYN_contract_manager_fkIDmanager);
    DBS_CAccessor oSeason(poDatabase, DYN_contract_manager_gene_i_season);
    DBS_CAccessor oCode(poDatabase, DYN_contract_manager_gene_i_result_code);
    const int iNumContracts = oManager.GetNumRows();
    int iContractThisYear = -1;
    int iBestCode = 0;
    for (int i = 0; i < iNumContracts; ++i)
    {
        if (oManager.iGet(EROW_Index, i) != _iManager)
            continue;
        if (iContractThisYear < 0 && oSeason.iGet(EROW_Index, i) == iYear)
            iContractThisYear = i;
        const int iCode = oCode.iGet(EROW_Index, i);
        if (iCode >= 1 && (iBestCode == 0 || iCode < iBestCode))
            iBestCode = iCode;
    }
    if (iContractThisYear < 0)
    {
        VZ_REPORT("iIDContractThisYear > 0", "Comment ca il avait pas de contrat ???");
        return false;
    }

    const bool bDismissed =
        DBS_CAccessor(poDatabase, DYN_contract_manager_gene_i_dismissed).iGet(EROW_Index, iContractThisYear) != 0;
    const int iBudgetClass = DBS_CAccessor(poDatabase, DYN_team_fkIDsalary_scale).iGet(EROW_Key, _iTeam);
    const int iLevel = DBS_CAccessor(poDatabase, DYN_manager_gene_i_level).iGet(EROW_Key, _iManager);
    const SApplicationRule* poRule = nullptr;
    for (const SApplicationRule& roRule : g_aoApplicationRules)
        if (roRule.m_iBudgetClass == iBudgetClass)
            poRule = &roRule;
    if (poRule == nullptr)
    {
        VZ_WARNING(false, Basic_fnFormat("Unknown BMSC : %d", iBudgetClass));
        return false;
    }
    if (poRule->m_bDemanding && (bDismissed || iBestCode == 0 || iBestCode > poRule->m_iBestCode))
        return false;
    const float fChance = poRule->m_fPerLevel * static_cast<float>(iLevel) + poRule->m_fBase;
    return fnDrawPercent() <= fChance;
}

// ---- Contracts ------------------------------------------------------------------------------

void GM2_CGameProcess_TeamManager::m_fn_vCarryPlayerContract(DBS_CDatabaseData* _poDatabase)
{
    const int iManager = fnFindManagerOfTeam(_poDatabase, fnGetPlayerTeam(_poDatabase));
    if (iManager < 0)
        return;
    DBS_CAccessor oCurrent(_poDatabase, DYN_manager_fkIDxchange_manager);
    DBS_CAccessor oContracts(_poDatabase, DYN_contract_manager_IDcontract_manager);
    const int iOld = oCurrent.iGet(EROW_Index, iManager);
    if (!VZ_CHECK(oContracts.IsKey(iOld), Basic_fnFormat("the player's contract %d names no row", iOld)))
        return;
    const int iRow = oContracts.AddAndCopyRow(&oContracts, EROW_Key, iOld);
    if (iRow < 0)
        return;
    DBS_CAccessor(_poDatabase, DYN_contract_manager_gene_i_season).iSet(EROW_Index, iRow, fnCurrentYear() + 1);
    for (int iColumn : {DYN_contract_manager_gene_i_first_places, DYN_contract_manager_gene_i_second_places,
                        DYN_contract_manager_gene_i_third_places, DYN_contract_manager_gene_i_season_result})
        DBS_CAccessor(_poDatabase, iColumn).iSet(EROW_Index, iRow, 0);
    oCurrent.iSet(EROW_Index, iManager, oContracts.iGet(EROW_Index, iRow));
}

void GM2_CGameProcess_TeamManager::m_fn_vSetPlayerNewTeam(int _iNewTeam, int _iUser)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the team manager"))
        return;
    DBS_CAccessor oTeams(poDatabase, DYN_team_IDteam);
    DBS_CAccessor oUserTeam(poDatabase, GAM_user_fkIDteam);
    if (!VZ_CHECK(DBS_CAccessor(poDatabase, GAM_user_ID).IsKey(_iUser),
                  Basic_fnFormat("SetPlayerNewTeam: user %d names no row", _iUser)) ||
        !VZ_CHECK(_iNewTeam == 0 || oTeams.IsKey(_iNewTeam),
                  Basic_fnFormat("SetPlayerNewTeam: team %d names no row", _iNewTeam)))
        return;

    const int iOldTeam = oUserTeam.iGet(EROW_Key, _iUser);
    RegFire2(AddManagerXPForNewTeam(), iOldTeam, _iNewTeam);
    DBS_CAccessor oTeamUser(poDatabase, DYN_team_fkIDuser);
    if (oTeams.IsKey(iOldTeam))
        oTeamUser.iSet(EROW_Key, iOldTeam, 0);

    // Without a manager under contract with the old team there is no contract to move: the
    // user and the teams still change.
    const int iManager = fnFindManagerOfTeam(poDatabase, iOldTeam);
    if (VZ_CHECK(iManager >= 0, Basic_fnFormat("SetPlayerNewTeam: no manager under contract with team %d", iOldTeam)))
    {
        DBS_CAccessor oContracts(poDatabase, DYN_contract_manager_IDcontract_manager);
        const int iRow = oContracts.AddRow(EROW_Index, 0);
        if (iRow >= 0)
        {
            const int iYear = fnCurrentYear();
            const int iManagerKey = DBS_CAccessor(poDatabase, DYN_manager_IDmanager).iGet(EROW_Index, iManager);
            DBS_CAccessor(poDatabase, DYN_manager_fkIDxchange_manager)
                .iSet(EROW_Index, iManager, oContracts.iGet(EROW_Index, iRow));
            DBS_CAccessor(poDatabase, DYN_contract_manager_fkIDmanager).iSet(EROW_Index, iRow, iManagerKey);
            DBS_CAccessor(poDatabase, DYN_contract_manager_fkIDteam).iSet(EROW_Index, iRow, _iNewTeam);
            DBS_CAccessor(poDatabase, DYN_contract_manager_gene_i_season).iSet(EROW_Index, iRow, iYear);
            if (_iNewTeam > 0)
            {
                int iDivision = DBS_CAccessor(poDatabase, DYN_team_gene_i_division_next).iGet(EROW_Key, _iNewTeam);
                if (iDivision < 1)
                    iDivision = DBS_CAccessor(poDatabase, DYN_team_fkIDdivision).iGet(EROW_Key, _iNewTeam);
                DBS_CAccessor(poDatabase, DYN_contract_manager_gene_i_division).iSet(EROW_Index, iRow, iDivision);
            }
            DBS_CAccessor(poDatabase, DYN_contract_manager_gene_i_date_end).iSet(EROW_Index, iRow, fnContractEndDate(iYear));
        }
    }

    oUserTeam.iSet(EROW_Key, _iUser, _iNewTeam);
    if (_iNewTeam > 0)
        oTeamUser.iSet(EROW_Key, _iNewTeam, _iUser);

    DBS_CAccessor(poDatabase, DYN_manager_application).DeleteAllRows();
    RegFire0(RefreshSponsorObjectives());
    RegFire0(RefreshLeaderParticipations());
    DBS_CAccessor(poDatabase, DYN_cyclist_invitation).DeleteAllRows();
}
