// The two yearly decisions about riders whose contract ends with the season: whether a rider
// retires, and whether his computer team offers him a new contract at all on 2 June; the riders
// kept go through the renewals of the team's plan.
#include "manager/transfer/GameProcess_Transfer_IA.h"

#include "core/basic/Assert.h"
#include "core/basic/Options.h"
#include "core/signal/Event.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/transfer/AffiliationTable.h"
#include "manager/transfer/RenewalOffers.h"
#include "manager/transfer/TransferLog.h"
#include "manager/transfer/TransferRows.h"
#include "manager/transfer/TransferPool.h"
#include "manager/transfer/TransferTeams.h"

#include <memory>

namespace {

constexpr int g_iDay = 86400;

// The chance to retire by potential (rows: 6 and more, 3 to 5, below 3) and by the age index,
// the age less the reference age plus 3 (columns 0 to 8; older riders read the last column).
constexpr int g_iNumAgeIndexes = 9;
constexpr int g_iAgeIndexOffset = 3;
constexpr float g_aafRetirement[3][g_iNumAgeIndexes] = {
    {0.0f, 0.0f, 0.05f, 0.05f, 0.1f, 0.2f, 0.5f, 0.75f, 1.0f},
    {0.0f, 0.05f, 0.05f, 0.1f, 0.2f, 0.4f, 0.7f, 1.0f, 1.0f},
    {0.1f, 0.15f, 0.25f, 0.4f, 0.7f, 0.9f, 1.0f, 1.0f, 1.0f},
};
constexpr int g_iHighPotential = 6;
constexpr int g_iMiddlePotential = 3;

// The retirement news: its texts (the first among three, the second among two), and the days
// by which its date is put off so that the announcements do not all fall on one day.
constexpr int g_iRetirementNewsType = 6;
constexpr int g_iRetirementFirstText = 229, g_iRetirementLastText = 231;
constexpr int g_iRetirementFirstObject = 232, g_iRetirementLastObject = 233;
constexpr int g_iFixedSender = 6;
constexpr int g_iMinNewsDelay = 2, g_iMaxNewsDelay = 10;
// A rider of a computer team makes the news only above this potential.
constexpr int g_iNewsworthyPotential = 5;

// The chance that a computer team lets a rider go, by age: linear between the points,
// constant outside them.
struct SAgePoint
{
    int m_iAge;
    float m_fProbability;
};
constexpr SAgePoint g_aoEndOfContract[] = {{22, 0.05f}, {28, 0.15f}, {33, 0.3f}, {38, 0.8f}};

// What last season's quality (ids 1 to 5) adds to that chance; after a season of quality 2 the
// chance stays at least this.
constexpr float g_afSeasonQualityAdjustment[] = {0.01f, -0.15f, 0.0f, 0.2f, 0.5f};
constexpr int g_iBestSeasonQuality = 1;
constexpr int g_iGoodSeasonQuality = 2;
constexpr float g_fMinAfterGoodSeason = 0.03f;

// The news of a rider's retirement, when his team is a player's or his potential makes it
// worth telling.
void fnRetirementNews(int _iCyclist)
{
    const int iTeam = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, _iCyclist);
    if (!GM2_fnTransferIsHumanTeam(iTeam) &&
        GM2_fnTransferGetInt(DYN_cyclist_gene_i_potential, _iCyclist) <= g_iNewsworthyPotential)
        return;
    CRandomUnique* poRandom = fn_poGetRandom();
    const int iText = poRandom->m_fn_iGetIntRange(g_iRetirementFirstText, g_iRetirementLastText);
    const int iObject = poRandom->m_fn_iGetIntRange(g_iRetirementFirstObject, g_iRetirementLastObject);
    const int iNews = RegFire4(CreateNews(), g_iRetirementNewsType, iText, iObject, 1);
    if (iNews == 0)
        return;
    RegFire3(SetNewsSender(), iNews, g_iFixedSender, 1);
    RegFire2(SetNewsField10(), iNews, _iCyclist);
    RegFire2(SetNewsField25(), iNews, GM2_fnTransferGetInt(DYN_cyclist_gene_i_age, _iCyclist));
    const int iDelay = poRandom->m_fn_iGetIntRange(g_iMinNewsDelay, g_iMaxNewsDelay) * g_iDay;
    GM2_fnTransferSetInt(DYN_news_gene_i_date, iNews, GM2_fnTransferGetInt(DYN_news_gene_i_date, iNews) + iDelay);
}

} // namespace

float GM2_CGameProcess_Transfer_IA::m_fn_fGetRetirementProbability(int _iAge, int _iReferenceAge, int _iPotential)
{
    const int iAgeIndex = _iAge - _iReferenceAge + g_iAgeIndexOffset;
    if (iAgeIndex < 0)
        return 0.0f;
    const int iRow = _iPotential >= g_iHighPotential ? 0 : _iPotential >= g_iMiddlePotential ? 1 : 2;
    return g_aafRetirement[iRow][std::min(iAgeIndex, g_iNumAgeIndexes - 1)];
}

void GM2_CGameProcess_Transfer_IA::m_fn_vTestRetirements(bool _bInitial)
{
    if (GM2_fnTransferDatabase() == nullptr)
        return;
    for (int iCyclist : GM2_fnTransferGetKeys(DYN_cyclist_IDcyclist))
    {
        // Only a rider whose contract ends with the season thinks of retiring, and once.
        if (GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, iCyclist) != 0 ||
            GM2_fnTransferGetInt(DYN_cyclist_gene_i_retiring, iCyclist) != 0)
            continue;
        if (_bInitial && GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist) == DYN_team_LOOSER_TEAM)
            continue;
        const float fProbability = m_fn_fGetRetirementProbability(
            GM2_fnTransferGetInt(DYN_cyclist_gene_i_age, iCyclist),
            GM2_fnTransferGetInt(DYN_cyclist_gene_i_decline_age, iCyclist),
            GM2_fnTransferGetInt(DYN_cyclist_gene_i_potential, iCyclist));
        if (fProbability == 0.0f)
            continue;
        const float fDraw = fn_poGetRandom()->m_fn_fGetFloat();
        GM2_fnTransferDebugLog("Test de d\xe9part \xe0 la retraite pour %s: probabilit\xe9=%0.2f  random=%0.2f",
                               GM2_fnTransferCyclistName(iCyclist).c_str(), fProbability, fDraw);
        if (fProbability < fDraw)
            continue;
        GM2_fnTransferSetInt(DYN_cyclist_gene_i_retiring, iCyclist, 1);
        fnRetirementNews(iCyclist);
        RegFire1(StoreWeeklyMoral(), iCyclist);
    }
}

float GM2_CGameProcess_Transfer_IA::m_fn_fGetEndOfContractProbability(int _iAge)
{
    if (_iAge <= g_aoEndOfContract[0].m_iAge)
        return g_aoEndOfContract[0].m_fProbability;
    for (std::size_t i = 1; i < std::size(g_aoEndOfContract); ++i)
    {
        const SAgePoint& roFrom = g_aoEndOfContract[i - 1];
        const SAgePoint& roTo = g_aoEndOfContract[i];
        if (_iAge <= roTo.m_iAge)
            return Math_fnInterpolate(Math_fnGetRatioInt(_iAge, roFrom.m_iAge, roTo.m_iAge), roFrom.m_fProbability,
                                      roTo.m_fProbability);
    }
    return g_aoEndOfContract[std::size(g_aoEndOfContract) - 1].m_fProbability;
}

float GM2_CGameProcess_Transfer_IA::m_fn_fGetSeasonQualityAdjustment(int _iSeasonQualityId, float& _rfProbability)
{
    if (!VZ_CHECK(_iSeasonQualityId >= 1 && _iSeasonQualityId <= static_cast<int>(std::size(g_afSeasonQualityAdjustment)),
                  "fkIDseason_quality_last_year INVALIDE"))
        return 0.0f;
    if (_iSeasonQualityId == g_iBestSeasonQuality)
        _rfProbability = 0.0f;
    const float fAdjustment = g_afSeasonQualityAdjustment[_iSeasonQualityId - 1];
    if (_iSeasonQualityId == g_iGoodSeasonQuality && _rfProbability + fAdjustment < g_fMinAfterGoodSeason)
        return g_fMinAfterGoodSeason - _rfProbability;
    return fAdjustment;
}

void GM2_CGameProcess_Transfer_IA::m_fn_vEndOfContractPass()
{
    if (GM2_fnTransferDatabase() == nullptr)
        return;
    const std::vector<int> aiCyclists = GM2_fnTransferGetKeys(DYN_cyclist_IDcyclist);
    for (int iTeam : GM2_fnTransferGetKeys(DYN_team_IDteam))
    {
        if (!GM2_fnIsPlanningTeam(iTeam))
            continue;
        GM2_fnTransferDebugLog("Equipe : %s - rank=%d", GM2_fnTransferGetText(DYN_team_gene_sz_name, iTeam).c_str(),
                               GM2_fnTransferGetInt(DYN_team_gene_i_transfer_level, iTeam));
        std::vector<int> aiRiders;
        for (int iCyclist : aiCyclists)
            if (GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist) == iTeam)
                aiRiders.push_back(iCyclist);
        if (aiRiders.empty())
            continue;

        auto poPool = std::make_unique<CTransferPool>();
        CAffiliationTable(iTeam).m_fn_vAddRenewOffers(*poPool);
        for (int iCyclist : aiRiders)
        {
            const int iRecord = GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, iCyclist);
            if (iRecord != 0)
            {
                GM2_fnAddRecordToRenewal(*poPool, iTeam, iCyclist, iRecord);
                continue;
            }
            if (GM2_fnTransferGetInt(DYN_cyclist_gene_i_retiring, iCyclist) != 0)
            {
                GM2_fnTransferDebugLog(" %s part \xe0 la retraite", GM2_fnTransferCyclistName(iCyclist).c_str());
                continue;
            }
            float fProbability = m_fn_fGetEndOfContractProbability(GM2_fnTransferGetInt(DYN_cyclist_gene_i_age, iCyclist));
            const float fAdjustment = m_fn_fGetSeasonQualityAdjustment(
                GM2_fnTransferGetInt(DYN_cyclist_fkIDseason_quality_last_year, iCyclist), fProbability);
            const float fDraw = fn_poGetRandom()->m_fn_fGetFloat();
            if (fProbability + fAdjustment > fDraw)
            {
                GM2_fnTransferDebugLog(" %.2f<(%.2f+%.2f) [age + qualite_saison] -> PAS DE RESIGNATURE POUR %s", fDraw,
                                       fProbability, fAdjustment, GM2_fnTransferCyclistName(iCyclist).c_str());
                if (m_fnOnNotResigned)
                    m_fnOnNotResigned(iTeam, iCyclist);
                GM2_fnTransferSetInt(DYN_cyclist_gene_i_no_new_contract, iCyclist, 1);
                RegFire1(StoreWeeklyMoral(), iCyclist);
            }
            else
                GM2_fnAddRenewalCyclist(*poPool, iCyclist);
        }
        poPool->m_fn_vResolve();
        poPool.reset();
        if (Basic_fnIsDebug())
            CAffiliationTable(iTeam).m_fn_vDump();
    }
}
