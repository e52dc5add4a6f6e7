// The transfer pool's two passes.
#include "manager/transfer/TransferPool.h"

// Runs a batch of team offers against a batch of rider evaluations in two nested loops, with the
// sides swapped for the second pass. Both sides must be filled before resolving: adding or
// deleting offers during a pass would invalidate the loops' iterators. The passes hand out raw
// pointers, which are good only until the pool empties that side or is destroyed.
CTransferPool::~CTransferPool()
{
    m_fn_vDeleteOffers();
    m_fn_vDeleteOffers2();
}

void CTransferPool::m_fn_vAddTeamOffer(std::unique_ptr<CTeamOffer> _poOffer)
{
    m_apoTeamOffers.push_back(std::move(_poOffer));
}

void CTransferPool::m_fn_vAddCyclistOffer(std::unique_ptr<CCyclistOffer> _poOffer)
{
    m_apoCyclistOffers.push_back(std::move(_poOffer));
}

// The closed flags are read at each pair: a rider or an offer closed while a pass runs is
// skipped by every later pair.
void CTransferPool::m_fn_vResolveTeams()
{
    for (const std::unique_ptr<CTeamOffer>& poTeamOffer : m_apoTeamOffers)
    {
        poTeamOffer->m_fn_vBegin();
        for (const std::unique_ptr<CCyclistOffer>& poCyclistOffer : m_apoCyclistOffers)
            if (!poCyclistOffer->m_fn_bIsClosed())
                poTeamOffer->m_fn_vConsider(poCyclistOffer.get());
        poTeamOffer->m_fn_vSolve();
    }
}

void CTransferPool::m_fn_vResolveCyclists()
{
    for (const std::unique_ptr<CCyclistOffer>& poCyclistOffer : m_apoCyclistOffers)
    {
        poCyclistOffer->m_fn_vBegin();
        for (const std::unique_ptr<CTeamOffer>& poTeamOffer : m_apoTeamOffers)
            if (!poTeamOffer->m_fn_bIsClosed())
                poCyclistOffer->m_fn_vConsider(poTeamOffer.get());
        poCyclistOffer->m_fn_vEnd();
    }
}

void CTransferPool::m_fn_vResolve()
{
    // Lives until the method returns, so the same scope object covers both passes.
    const CTeamHistoryIndex::CScope oHistoryIndex;
    m_fn_vResolveTeams();
    m_fn_vResolveCyclists();
}

void CTransferPool::m_fn_vDeleteOffers()
{
    m_apoTeamOffers.clear();
}

void CTransferPool::m_fn_vDeleteOffers2()
{
    m_apoCyclistOffers.clear();
}
