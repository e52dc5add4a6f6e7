// CTransferPool: the meeting place of one batch of transfer decisions, team offers on one
// side and rider evaluations on the other. The pool decides nothing: it fixes who sees whom
// and in which order (insertion order on both sides), and owns everything put into it.
#pragma once

#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/TeamOffer.h"

#include <memory>
#include <vector>

class CTransferPool
{
public:
    CTransferPool() = default;
    ~CTransferPool();
    CTransferPool(const CTransferPool&) = delete;
    CTransferPool& operator=(const CTransferPool&) = delete;

    void m_fn_vAddTeamOffer(std::unique_ptr<CTeamOffer> _poOffer);
    void m_fn_vAddCyclistOffer(std::unique_ptr<CCyclistOffer> _poOffer);

    // Each team offer in turn: begin, consider every rider not taken yet, solve.
    void m_fn_vResolveTeams();
    // Each rider in turn: begin, consider every offer still open, end.
    void m_fn_vResolveCyclists();
    // The teams' pass, then the riders' pass.
    void m_fn_vResolve();

    // Deletes every team offer and empties the team side.
    void m_fn_vDeleteOffers();
    // Deletes every rider evaluation and empties the rider side.
    void m_fn_vDeleteOffers2();

    const std::vector<std::unique_ptr<CTeamOffer>>& m_fn_aoGetTeamOffers() const { return m_apoTeamOffers; }
    const std::vector<std::unique_ptr<CCyclistOffer>>& m_fn_aoGetCyclistOffers() const { return m_apoCyclistOffers; }

private:
    std::vector<std::unique_ptr<CTeamOffer>> m_apoTeamOffers;
    std::vector<std::unique_ptr<CCyclistOffer>> m_apoCyclistOffers;
};
