// GM2_CGameProcess_ObjectifsSponsorResults ("Objectifs Sponsor"), career only: the sponsor's
// confidence moved by results. Every super-prestige points award won by a rider of the
// player's team raises the confidence, weighted by the objectives of the race and by the
// points scale; an award that fulfils an open objective is worth four times as much, sends
// a news and brings manager experience. Each award is kept in the points history.
#pragma once

#include "manager/base/GameProcess.h"

struct GM2_SPointsAward;
class GM2_CGameProcess_Classification;

class GM2_CGameProcess_ObjectifsSponsorResults : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ObjectifsSponsorResults();

    // One award of the classification: ignored unless in the career mode, of super-prestige
    // points and won by a rider of the player's team.
    void m_fn_vOnPointsAwarded(GM2_SPointsAward _oAward);
    // Listens to the awards of the Classification process (the career manager connects it).
    void m_fn_vListenTo(GM2_CGameProcess_Classification& _roClassification);

private:
    GM2_CHandlerSlot<int(GM2_SPointsAward)> m_oPointsAwardedSlot;
};
