// The "Cyclists Ask Contracts" process: the daily requests of the player's riders and his two
// answers.
#include "manager/transfer/GameProcess_CyclistAskForContract.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferTeams.h"

#include <algorithm>

namespace {

// The requests run from 1 May to 10 October.
constexpr int g_iFirstMonth = 5;
constexpr int g_iLastMonth = 10;
constexpr int g_iLastDayOfLastMonth = 10;

// Only the riders whose future is open (kept by the cyclist-future process) ask.
constexpr int g_iFutureStateAsking = 4;

// A rider asks at most once in this many days.
constexpr int g_iDaysBetweenRequests = 25;
constexpr int g_iDay = 86400;

// The chance to ask on a day by status (leader, protégé, luxe, young, équipier) and moral
// level 2 to 7; level 1 and any other status never ask.
struct SRequestRow
{
    int m_iStatusId;
    float m_afByLevel[6];
};
constexpr int g_iFirstAskingLevel = 2;
constexpr SRequestRow g_aoRequestProbabilities[] = {
    {1, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {4, {0.0f, 0.0f, 0.0f, 0.01f, 0.03f, 0.05f}},
    {5, {0.0f, 0.01f, 0.05f, 0.06f, 0.08f, 0.1f}},
    {6, {0.02f, 0.03f, 0.08f, 0.1f, 0.125f, 0.15f}},
    {8, {0.02f, 0.03f, 0.08f, 0.1f, 0.125f, 0.15f}},
};

// The request news: type, texts, flag; the rider is its sender (type 2).
constexpr int g_iRequestNewsType = 9;
constexpr int g_iRequestNewsText = 980, g_iRequestNewsObject = 981, g_iRequestNewsFlag = 8;
constexpr int g_iCyclistSender = 2;

// The refusal costs moral 15 times in 100, from 5 to 20 points.
constexpr float g_fMoralLossChance = 0.15f;
constexpr float g_fMinMoralLoss = 5.0f, g_fMaxMoralLoss = 20.0f;

// The formatted texts of the answers.
constexpr int g_iRefusedText = 984;
constexpr int g_iRefusedWithMoralLossText = 985;
constexpr int g_iNoNewContractText = 986;

int fnGetPlayerTeam(DBS_CDatabaseData* _poDatabase)
{
    return DBS_CAccessor(_poDatabase, GAM_user_fkIDteam).iGet(EROW_Index, 0);
}

// Whether the rider is one of the player's, which the answers of the menus must name; any
// other rider is reported and left as he is.
bool fnIsPlayersRider(DBS_CDatabaseData* _poDatabase, int _iCyclist)
{
    if (_poDatabase == nullptr)
        return false;
    const int iTeam = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, _iCyclist);
    return VZ_CHECK(iTeam != 0 && iTeam == fnGetPlayerTeam(_poDatabase),
                    "the contract request answered does not come from a rider of the player's team");
}

// The rider's request row, created with no request when he has none.
int fnGetRequestRow(DBS_CDatabaseData* _poDatabase, int _iCyclist)
{
    DBS_CAccessor oCyclist(_poDatabase, DYN_contract_request_fkIDcyclist);
    const int iRow = oCyclist.iFind(EROW_Key, _iCyclist, 0);
    if (iRow > 0)
        return iRow;
    const int iKey = DBS_CAccessor(_poDatabase, DYN_contract_request).AddRow(EROW_Key, 0);
    if (!VZ_CHECK(iKey > 0, "impossible de cr\xe9" "er la demande de contrat"))
        return 0;
    GM2_fnTransferSetInt(DYN_contract_request_fkIDcyclist, iKey, _iCyclist);
    GM2_fnTransferSetInt(DYN_contract_request_gene_i_last_request_date, iKey, 0);
    return iKey;
}

} // namespace

GM2_CGameProcess_CyclistAskForContract::GM2_CGameProcess_CyclistAskForContract()
{
    m_fn_vSetName("Cyclists Ask Contracts");
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_fnConnectAnswer(CyclistAskForContract_Refuse(), m_oRefuseSlot, this,
                        &GM2_CGameProcess_CyclistAskForContract::m_fn_vCyclistAskForContract_Refuse);
    GM2_fnConnectAnswer(CyclistAskForContract_NoNewContract(), m_oNoNewContractSlot, this,
                        &GM2_CGameProcess_CyclistAskForContract::m_fn_vCyclistAskForContract_NoNewContract);
}

float GM2_CGameProcess_CyclistAskForContract::m_fn_fGetRequestProbability(int _iStatusId, int _iMoralLevel)
{
    const int iLevel = _iMoralLevel - g_iFirstAskingLevel;
    if (iLevel < 0 || iLevel >= static_cast<int>(std::size(g_aoRequestProbabilities[0].m_afByLevel)))
        return 0.0f;
    for (const SRequestRow& roRow : g_aoRequestProbabilities)
        if (roRow.m_iStatusId == _iStatusId)
            return roRow.m_afByLevel[iLevel];
    return 0.0f;
}

void GM2_CGameProcess_CyclistAskForContract::m_fn_vOnYearTurn(const SystemTime&)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // A database without the request table has no request to forget.
    if (poDatabase == nullptr || poDatabase->GetTable(DYN_contract_request) == nullptr)
        return;
    DBS_CAccessor oRequests(poDatabase, DYN_contract_request);
    oRequests.DeleteAllRows();
    oRequests.DeleteNow();
}

void GM2_CGameProcess_CyclistAskForContract::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    const int iMonth = _roNewDate.m_fn_iGetMonth();
    if (iMonth < g_iFirstMonth || iMonth > g_iLastMonth ||
        (iMonth == g_iLastMonth && _roNewDate.m_fn_iGetMDay() > g_iLastDayOfLastMonth))
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (poDatabase == nullptr)
        return;
    const int iToday = _roNewDate.m_fn_iGetTime();
    const int iPlayerTeam = fnGetPlayerTeam(poDatabase);
    for (int iCyclist : GM2_fnTransferGetKeys(DYN_cyclist_IDcyclist))
    {
        if (iPlayerTeam == 0 || GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist) != iPlayerTeam ||
            GM2_fnTransferGetInt(DYN_cyclist_gene_i_future_state, iCyclist) != g_iFutureStateAsking)
            continue;
        Log_fnWriteLine("Demande de contrat: %s", GM2_fnTransferGetText(DYN_cyclist_gene_sz_shortname, iCyclist).c_str());
        const int iStatusId = GM2_fnTransferGetInt(DYN_cyclist_fkIDstatut, iCyclist);
        const int iMoralLevel = RegFire1(GetMoralLevel(), GM2_fnTransferGetFloat(DYN_cyclist_gene_f_moral, iCyclist));
        const float fProbability = m_fn_fGetRequestProbability(iStatusId, iMoralLevel);
        Log_fnWriteLine("                    Statut %s, moral %s, => Probabilit\xe9 : %f",
                        GM2_fnTransferGetText(STA_cyclist_statut_gene_sz_name, iStatusId).c_str(),
                        GM2_fnTransferGetText(STA_moral_level_gene_sz_name, iMoralLevel).c_str(),
                        static_cast<double>(fProbability));
        if (fProbability == 0.0f || fn_poGetRandom()->m_fn_fGetFloat() > fProbability)
            continue;
        const int iRequest = fnGetRequestRow(poDatabase, iCyclist);
        if (iRequest == 0)
            continue;
        const int iLastRequest = GM2_fnTransferGetInt(DYN_contract_request_gene_i_last_request_date, iRequest);
        if (iToday - iLastRequest < g_iDaysBetweenRequests * g_iDay)
        {
            Log_fnWriteLine("                    Ca fait moins de %d jours", g_iDaysBetweenRequests);
            continue;
        }
        GM2_fnTransferSetInt(DYN_contract_request_gene_i_last_request_date, iRequest, iToday);
        const int iNews = RegFire4(CreateNews(), g_iRequestNewsType, g_iRequestNewsText, g_iRequestNewsObject,
                                   g_iRequestNewsFlag);
        if (iNews == 0)
            continue;
        RegFire3(SetNewsSender(), iNews, g_iCyclistSender, iCyclist);
        RegFire2(SetNewsField10(), iNews, iCyclist);
    }
}

// The rule has nothing to do at the start of a game.
void GM2_CGameProcess_CyclistAskForContract::m_fn_vOnInit() {}

int GM2_CGameProcess_CyclistAskForContract::m_fn_vCyclistAskForContract_Refuse(int _iCyclist)
{
    if (!fnIsPlayersRider(GM2_fnGetDatabase(), _iCyclist))
        return g_iRefusedText;
    CRandomUnique* poRandom = fn_poGetRandom();
    const float fDraw = poRandom->m_fn_fGetFloat();
    Log_fnWriteLine("GM2_CGameProcess_CyclistAskForContract : %.2f < %.2f ?", static_cast<double>(fDraw),
                    static_cast<double>(g_fMoralLossChance));
    if (fDraw > g_fMoralLossChance)
    {
        Log_fnWriteLine("GM2_CGameProcess_CyclistAskForContract : Pas de points de moral de perdu");
        return g_iRefusedText;
    }
    float fLoss = poRandom->m_fn_fGetFloatRange(g_fMinMoralLoss, g_fMaxMoralLoss);
    const float fMoral = GM2_fnTransferGetFloat(DYN_cyclist_gene_f_moral, _iCyclist);
    Log_fnWriteLine("GM2_CGameProcess_CyclistAskForContract : le cycliste perd %.2f points de moral (moral actuel:%.2f",
                    static_cast<double>(fLoss), static_cast<double>(fMoral));
    // The moral never goes below 0.
    fLoss = std::min(fLoss, fMoral);
    GM2_fnTransferSetFloat(DYN_cyclist_gene_f_moral, _iCyclist, fMoral - fLoss);
    return g_iRefusedWithMoralLossText;
}

int GM2_CGameProcess_CyclistAskForContract::m_fn_vCyclistAskForContract_NoNewContract(int _iCyclist)
{
    if (fnIsPlayersRider(GM2_fnGetDatabase(), _iCyclist))
        GM2_fnTransferSetInt(DYN_cyclist_gene_i_no_new_contract, _iCyclist, 1);
    return g_iNoNewContractText;
}
