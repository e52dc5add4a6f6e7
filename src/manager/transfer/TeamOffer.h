// CTeamOffer: a team's side of a transfer (the place it offers and what it may pay for it),
// the tables that bound an offer, the small tools the offer rules share, and the kinds of
// offer each transfer step puts into a transfer pool.
#pragma once

#include "manager/transfer/AffiliationStatus.h"

#include <string>
#include <vector>

class CCyclistOffer;
struct SSolvedOffer;

class CTeamOffer
{
public:
    // Team, status and rider type 0, not affiliated, no rider chosen, no money.
    CTeamOffer() = default;
    virtual ~CTeamOffer() = default;
    CTeamOffer(const CTeamOffer&) = delete;
    CTeamOffer& operator=(const CTeamOffer&) = delete;

    // Stores the place, reads the team's level, country and transfer money and computes the
    // limits of the place; with the human flag, a player's team has none.
    void m_fn_vInit(int _iTeam, int _iRiderType, int _iAffiliationIndex, int _iStatusId, bool _bHumanFlag);

    // Loosens the rank maximum as if the team were _iModifier levels weaker; the salary
    // maximum keeps the team's own level. An unlimited offer stays unlimited.
    virtual void SetRequestModifier(int _iModifier);
    // The transfer pool shows the offer a rider not taken yet.
    virtual void m_fn_vConsider(CCyclistOffer* _poCyclistOffer);
    // Called before the pool shows the offer any rider.
    virtual void m_fn_vBegin();
    // Called after: the offer acts on the rider it chose.
    virtual void m_fn_vSolve();

    // An offer that chose its rider is closed for the pool.
    bool m_fn_bIsClosed() const { return m_pSolvedCyclistOffer != nullptr; }

    // Adds the search-list row of the offer's place (no rider signed yet), with its activation
    // date and renewal flag; its key, 0 when no row could be added (reported).
    int m_fn_iAddSearchListRow(int _iActivationDate, int _iRenewal) const;
    // One line describing the offer (Windows-1252).
    std::string m_fn_szGetText() const;
    // Appends the offer's text to the transfer log.
    void m_fn_vLog() const;
    // Whether the team's transfer money covers the rider's buy price (a free rider costs 0).
    bool m_fn_bCanAfford(const CCyclistOffer& _roCyclistOffer) const;
    // Whether the rider's salary wish, rank and status demand fit the place.
    bool m_fn_bTestCyclist(const CCyclistOffer& _roCyclistOffer) const;
    // Whether the rider's rank for the place's type and his status demand fit the place.
    bool m_fn_bTestRankAndStatus(const CCyclistOffer& _roCyclistOffer) const;
    // Whether a not-affiliated place of the team can re-sign the rider: his demand, salary
    // wish and best rank fit it.
    bool m_fn_bTestNotAffiliatedResign(const CCyclistOffer& _roCyclistOffer) const;

    // The worst rank accepted for a place: by the team's level, the orientation (0 primary,
    // the others sharing one set) and the status index; none for équipiers and young riders.
    static int m_fn_iGetMaxRank(int _iLevel, int _iAffiliationIndex, int _iStatus);
    // The highest monthly salary of a place, by the team's budget id and level.
    static float m_fn_fGetMaxSalary(int _iBudget, int _iLevel, int _iAffiliationIndex, int _iStatus);
    // The affiliation status of a status id; an unknown id is reported and gives équipier.
    static eAffiliationStatus m_fn_eGetAffiliationStatus(int _iStatusId);
    // How far the offered status is above the demanded one: 0 or more satisfies the demand.
    static int m_fn_iGetStatusGap(int _iOfferedStatusId, int _iDemandedStatusId);
    // The DYN_cyclist column of the riders' ranks for a rider type.
    static int m_fn_iGetRankColumn(int _iRiderType);
    // A rider's rank for a rider type (0 = best).
    static int m_fn_iGetRiderRank(int _iCyclist, int _iRiderType);
    // What a team of that transfer level takes off the score of a rider from a country it
    // favours, by the status of the place: the weaker the team and the place, the more.
    static float s_fn_fGetTeamOpinionOnNationalism(int _iTeamLevel, int _iStatus);

    int m_iTeam = 0;
    int m_iTeamLevel = 0;
    int m_iStatusId = 0;
    int m_iMaxRank = 0;
    int m_iRiderType = 0;
    float m_fMaxSalary = 0.0f;
    int m_iAffiliationIndex = eAffiliationIndex_NotAffiliated;
    // The rider the offer chose; owned by the pool.
    CCyclistOffer* m_pSolvedCyclistOffer = nullptr;
    float m_fTransferMoney = 0.0f;
    // Used by the final choice only.
    int m_iContractLength = 0;
    int m_iSprinterPlace = 0;
    int m_iRequestModifier = 0;
    int m_iCountry = 0;

protected:
    // The limits of the place at a level, unless the offer is unlimited.
    void m_fn_vComputeLimits(int _iRankLevel);
};

// A place of a search list: scores the riders shown and creates the offers to the best.
class CSearchListTeamOffer : public CTeamOffer
{
public:
    // The place of a computer team (no player's exemption), with the number of candidates it
    // keeps and the day its offers go out (the second date is kept for the log).
    void m_fn_vSetup(int _iTeam, int _iRiderType, int _iAffiliationIndex, int _iStatusId, int _iMaxCandidates,
                     int _iActivationDate, int _iSecondDate);

    // A rider who fits the place joins the candidates with his score: his rank for the
    // place's type, less a favoured country's bonus, less a draw in [-5, 5].
    void m_fn_vConsider(CCyclistOffer* _poCyclistOffer) override;
    // Writes the list and an offer to each of its best candidates, who are closed for the
    // rest of the pool (a buy-out row too for a rider under contract for next season).
    void m_fn_vSolve() override;
    // The candidate's line of the debug log.
    virtual std::string m_fn_szGetCandidateLine(int _iPosition, const CCyclistOffer& _roRider, float _fScore) const;

    // The search list written at the end, 0 before.
    int m_iSearchList = 0;
    int m_iMaxCandidates = 5;
    int m_iActivationDate = 0;
    int m_iSecondDate = 0;

    // A candidate and his score (lowest best), in the order the pool showed the riders.
    struct SCandidate
    {
        CCyclistOffer* m_poCyclistOffer;
        float m_fScore;
    };
    std::vector<SCandidate> m_aoCandidates;
};

// A search-list place for a young rider (21 or younger), scored by his prospects; his buy
// price is not asked.
class CYoungSearchListTeamOffer : public CSearchListTeamOffer
{
public:
    void m_fn_vConsider(CCyclistOffer* _poCyclistOffer) override;
    std::string m_fn_szGetCandidateLine(int _iPosition, const CCyclistOffer& _roRider, float _fScore) const override;
};

// An offer a rider weighs on his decision date, built from a team-to-cyclist offer row; the
// one he chooses signs him. Its salary maximum holds the salary offered, its two integers the
// contract length and the sprinter place flag.
class CFinalChoiceTeamOffer : public CTeamOffer
{
public:
    CFinalChoiceTeamOffer() = default;
    explicit CFinalChoiceTeamOffer(int _iTeamToCyclist);

    // The offer's limits are those of the search list it came from: this one refuses.
    void SetRequestModifier(int _iModifier) override;
    // Signs the rider who chose the offer.
    void m_fn_vSolve() override { m_fn_vSign(); }
    // A computer team's signature is settled at once; a player's team is told by news and
    // confirms through its menus.
    void m_fn_vSign();
    // The settlement record of the offer for the rider.
    void m_fn_vGetSolvedOfferInfos(SSolvedOffer& _roOffer, int _iCyclist) const;

    // The amount of the buy-out agreed with the rider's team, 0 without one.
    float m_fMoneyToBuy = 0.0f;
    int m_iSearchList = 0;
    int m_iRelegationClause = 0;
    int m_iTeamToCyclist = 0;
    float m_fExtraAmount = 0.0f;
};
