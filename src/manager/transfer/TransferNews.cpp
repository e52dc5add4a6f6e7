// The transfer news collector and the rules that pick the riders worth a news item.
#include "manager/transfer/TransferNews.h"

#include "core/signal/Event.h"
#include "core/tools/Random.h"
#include "gamedata/Schema.h"
#include "manager/base/ManagerSignals.h"
#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferRows.h"

namespace {

// Every transfer news item has this type.
constexpr int g_iTransferNewsType = 9;

// The age above which a rider is judged on what he is, not on what he may become.
constexpr int g_iYoungNewsAge = 22;

// A draw in [0, 1] below the probability.
bool fnDraw(float _fProbability)
{
    return fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f) < _fProbability;
}

} // namespace

int GM2_fnTransferCreateNews(int _iText, int _iObject, int _iFlag, int _iSenderType, int _iSender)
{
    const int iNews = RegFire4(CreateNews(), g_iTransferNewsType, _iText, _iObject, _iFlag);
    RegFire3(SetNewsSender(), iNews, _iSenderType, _iSender);
    return iNews;
}

void CTransferNewsEvents::m_fn_vBegin()
{
    m_aiRenewalProposals.clear();
    m_aiRenewalsSigned.clear();
    m_aoOffersToFreeCyclists.clear();
    m_aoOffersToContractedCyclists.clear();
    m_aoLeavers.clear();
    m_aoSignedElsewhere.clear();
}

void CTransferNewsEvents::m_fn_vOfferReachesCyclist(int _iTeam, int _iCurrentTeam, int _iCyclist, int)
{
    if (GM2_fnTransferIsHumanTeam(_iTeam) || !(m_fn_bIsFollowed(_iCyclist) || m_fn_bIsNewsworthy(_iCyclist)))
        return;
    if (_iTeam == _iCurrentTeam)
        m_aiRenewalProposals.push_back(_iCyclist);
    else if (GM2_fnTransferGetInt(DYN_cyclist_fkIDnext_year, _iCyclist) != 0)
        m_aoOffersToContractedCyclists.emplace_back(_iCyclist, _iTeam);
    else
        m_aoOffersToFreeCyclists.emplace_back(_iCyclist, _iTeam);
}

void CTransferNewsEvents::m_fn_vBuyOutSent(int _iBuyer, int, int _iCyclist, int)
{
    if (m_fn_bIsFollowed(_iCyclist) || m_fn_bIsNewsworthy(_iCyclist))
        m_aoOffersToContractedCyclists.emplace_back(_iCyclist, _iBuyer);
}

bool CTransferNewsEvents::m_fn_bIsNewsworthy(int _iCyclist)
{
    float fProbability = 0.0f;
    if (GM2_fnTransferGetInt(DYN_cyclist_gene_i_age, _iCyclist) > g_iYoungNewsAge ||
        GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, _iCyclist) == DYN_team_YOUNG_FREE_RIDERS)
    {
        const float fTotal = GM2_fnTransferGetFloat(DYN_cyclist_gene_f_total_carac, _iCyclist);
        fProbability = fTotal > 375.0f ? 1.0f : fTotal >= 365.0f ? 0.5f : 0.0f;
    }
    else
    {
        const int iPotential = GM2_fnTransferGetInt(DYN_cyclist_gene_i_potential, _iCyclist);
        fProbability = iPotential > 6 ? 1.0f : iPotential >= 5 ? 0.2f : 0.0f;
    }
    return fnDraw(fProbability);
}

bool CTransferNewsEvents::m_fn_bIsStar(int _iCyclist)
{
    return fnDraw(GM2_fnTransferGetFloat(DYN_cyclist_gene_f_total_carac, _iCyclist) > 380.0f ? 1.0f : 0.0f);
}

bool CTransferNewsEvents::m_fn_bIsFollowed(int _iCyclist)
{
    if (GM2_fnGetDatabase() == nullptr)
        return false;
    return GM2_fnTransferGetInt(DYN_cyclist_gene_i_followed, _iCyclist) != 0;
}
