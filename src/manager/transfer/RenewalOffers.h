// The offers a team makes to its own riders: the places of its affiliation table filled at the
// start of a game and at the reaffiliation, the leader check of an orientation without its
// leader, and the renewals of the end-of-contract pass; with the rider evaluations that say
// what becomes of a rider no such offer took.
#pragma once

#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/TeamOffer.h"

#include <vector>

class CTransferPool;

// A place of the affiliation table filled by the team's own riders (initial placement and
// reaffiliation): the best-ranked rider whose demand the place meets; a leader place takes the
// best-ranked rider whatever he demands. A player's team gets limits like any other.
class CReaffiliationTeamOffer : public CTeamOffer
{
public:
    CReaffiliationTeamOffer(int _iTeam, int _iRiderType, int _iAffiliationIndex, int _iStatusId);

    void m_fn_vConsider(CCyclistOffer* _poCyclistOffer) override;
    void m_fn_vBegin() override;
    // Places the chosen rider: his record, status, salary and sprinter flag.
    void m_fn_vSolve() override;

    int m_iBestRank = GM2_TRANSFER_NO_RANK_LIMIT;
};

// An orientation that lacks its leader, looking for one among the team's riders: the
// best-ranked rider for its type who is not a leader yet.
class CCheckLeaderTeamOffer : public CTeamOffer
{
public:
    // No limits are computed: any rider of the team may become the leader.
    CCheckLeaderTeamOffer(int _iTeam, int _iRiderType, int _iAffiliationIndex, int _iLeaderId);

    void m_fn_vConsider(CCyclistOffer* _poCyclistOffer) override;
    void m_fn_vBegin() override;
    // Makes the chosen rider the orientation's leader; reports when none was found.
    void m_fn_vSolve() override;

    int m_iBestRank = GM2_TRANSFER_NO_RANK_LIMIT;
    // The orientation's leader when it has one, else 0.
    int m_iLeaderId = 0;
};

// A renewal place of a team's affiliation table, offered to its own riders. An orientation's
// leader place first takes back the orientation's leader; a not-affiliated place renews every
// rider it accepts; the other places the best-ranked rider they accept.
class CRenewTeamOffer : public CTeamOffer
{
public:
    CRenewTeamOffer(int _iTeam, int _iRiderType, int _iAffiliationIndex, int _iStatusId);

    void m_fn_vConsider(CCyclistOffer* _poCyclistOffer) override;
    void m_fn_vBegin() override;
    void m_fn_vSolve() override;

    // Renews one rider: a rider under contract for next season only changes place; any other
    // gets a renewal search list and one offer, which reaches him days later.
    void m_fn_vRenew(CCyclistOffer* _poCyclistOffer);
    // The date the renewal offer of a place reaches the rider: days after the current date
    // by status and affiliation index, a young rider's always 5.
    static int m_fn_iGetContactDate(int _iCurrentDate, int _iAffiliationIndex, int _iStatusId);

    int m_iBestRank = GM2_TRANSFER_NO_RANK_LIMIT;
    int m_iLeaderFound = 0;
    // The orientation's leader, not affiliated for next season, whom the place takes back.
    int m_iLeaderToResign = 0;
    // The riders a not-affiliated place accepted, in the order the pool showed them.
    std::vector<CCyclistOffer*> m_apoAccepted;
};

// A rider the initial placement shows his team: one no place took stays not affiliated, with
// the status he demands from his team (protégé when he would be its leader or refuses it).
class CInitCyclistOffer : public CCyclistOffer
{
public:
    void m_fn_vEnd() override;
};

// A rider a renewal or a reaffiliation shows his team: one no place took is not affiliated
// when under contract for next season, and else leaves at the end of his contract.
class CRenewCyclistOffer : public CCyclistOffer
{
public:
    void m_fn_vEnd() override;
};

// Shows the team's renewal places a rider under contract for next season: a leader keeps his
// orientation's leader column, his record becomes not affiliated, and his evaluation joins the
// pool's rider side.
void GM2_fnAddRecordToRenewal(CTransferPool& _roPool, int _iTeam, int _iCyclist, int _iRecord);
// Adds a rider's renewal evaluation to the pool's rider side.
void GM2_fnAddRenewalCyclist(CTransferPool& _roPool, int _iCyclist);
