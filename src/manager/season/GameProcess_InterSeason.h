// GM2_CGameProcess_InterSeason ("Inter Season"): the riders' ageing between two seasons of a
// career. On the inter-season signal (15 October) every rider whose retirement was decided
// leaves the peloton, every rider who has reached his decline age loses a few percent of his
// characteristics, and the season's scores, ranks and classifications are cleared.
#pragma once

#include "manager/base/GameProcess.h"

#include <memory>

class CRandom;

class GM2_CGameProcess_InterSeason : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_InterSeason();
    ~GM2_CGameProcess_InterSeason() override;

    void m_fn_vOnInterSeason();

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInterSeasonSlot;
    // Never drawn from: building it reseeds the C-style generator with 0 when the career game
    // creates its processes, which later draws of that generator depend on.
    std::unique_ptr<CRandom> m_poRandom;
};
