// CCyclistOffer: how a rider sees himself on the transfer market (the salary he asks, what he
// is worth to his team, the status he demands from a team, the contract length he wants), and
// the tables and formulas of that evaluation, which the transfer process also uses directly.
#pragma once

#include "manager/transfer/AffiliationStatus.h"

#include <cstdint>
#include <unordered_map>

class CTeamOffer;
class DBS_CDatabase;
class DBS_CDatabaseData;
class DBS_CTable;

// The team history by rider and year: the team of a rider's first history row of a year, the
// answer a scan of the history from its first row gives. A market pass (a day of the market, a
// pool resolved) holds a scope; inside it the history is indexed once and kept in step as it
// grows (the rows added since the last look-up are indexed at the next one); another
// database or table, a shorter table, or a row found that no longer names its rider and year
// starts the index again. Outside every scope each look-up scans, and nothing outlives the
// outermost scope: a game loaded or a database freed between passes is never seen through a
// stale index.
class CTeamHistoryIndex
{
public:
    class CScope
    {
    public:
        CScope();
        ~CScope();
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;
    };

    // The team of the rider's first history row of that year; -1 when he has none.
    int m_fn_iGetTeam(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iYear);
    int m_fn_iGetNumIndexedRows() const { return m_iNumIndexedRows; }

private:
    static std::int64_t s_fn_iKey(int _iCyclist, int _iYear)
    {
        return (static_cast<std::int64_t>(_iCyclist) << 32) | static_cast<std::uint32_t>(_iYear);
    }
    void m_fn_vClear();

    int m_iNumScopes = 0;
    DBS_CDatabase* m_poDatabase = nullptr;
    DBS_CTable* m_poTable = nullptr;
    int m_iNumIndexedRows = 0;
    std::unordered_map<std::int64_t, int> m_oFirstRow;
};

// The market's one index of the game's team history.
CTeamHistoryIndex& GM2_fnTransferTeamHistoryIndex();

class CCyclistOffer
{
public:
    CCyclistOffer() = default;
    virtual ~CCyclistOffer() = default;
    CCyclistOffer(const CCyclistOffer&) = delete;
    CCyclistOffer& operator=(const CCyclistOffer&) = delete;

    // Builds the evaluation of a rider; with _bBuyPrice, also what a team must pay his team.
    void m_fn_vInit(int _iCyclist, bool _bBuyPrice);

    // Reads the rider's ranks and wishes; a positive modifier makes him less demanding (his
    // status demand and salary follow a worse rank).
    virtual void m_fn_vComputeWishes(int _iRequestModifier);
    // The transfer pool shows the rider an offer still open.
    virtual void m_fn_vConsider(CTeamOffer* _poTeamOffer);
    // Called before the pool shows the rider any offer.
    virtual void m_fn_vBegin();
    // Called after: the rider acts on the result.
    virtual void m_fn_vEnd();

    // A rider an offer took is closed for the pool.
    bool m_fn_bIsClosed() const { return m_poTakenBy != nullptr; }

    // Whether the team is the one the rider lost this year (only a rider without a team has
    // one); the team-history look-up is made once.
    bool m_fn_bIsFormerTeam(int _iTeam);
    // The status id the rider demands from a team of that transfer level (0: he refuses it).
    int m_fn_iGetTeamInterest(int _iTeamLevel) const;

    // The status id demanded by best rank, age and team transfer level; 0 = refuses.
    static int m_fn_iGetRequiredStatus(int _iBestRank, int _iAge, int _iTeamLevel);
    // The monthly salary a rider asks for his four ranks (types 5, 6, 1 and 4), rounded.
    static float m_fn_fGetSalaryWish(int _iRank5, int _iRank6, int _iRank1, int _iRank4);
    // A rider's transfer value by age, ranks and the season-quality ids of this and last season.
    static float m_fn_fGetCyclistValue(int _iAge, int _iRank5, int _iRank6, int _iRank1, int _iRank4,
                                       int _iSeasonQualityId, int _iSeasonQualityIdLastYear);
    // What a young rider's potential adds to his price.
    static float m_fn_fGetPotentialFactor(int _iPotential, int _iAge);
    // Draws the contract length (1 to 3 years) a rider wishes.
    static int m_fn_iDrawContractLength(int _iAge, int _iReferenceAge);
    static float m_fn_fGetSalaryStep(float _fSalary);
    static float m_fn_fGetValueStep(float _fValue);
    // To the nearest step, a remainder of exactly half a step rounding down.
    static float m_fn_fRoundSalary(float _fCyclistSalary);
    static float m_fn_fRoundValue(float _fCyclistValue);
    // What a team asks on top of the value for a rider by his place in its plan.
    static float s_fn_fTeam_GetValueCoeff(int _iAffiliationIndex, int _iStatus);

    int m_iCyclist = 0;
    int m_iTeam = 0;
    // The team he left this year: 0 not looked up yet, -1 none.
    int m_iFormerTeam = 0;
    int m_iBestRank = 0;
    int m_iAge = 0;
    float m_fSalaryWish = 0.0f;
    // What a team must pay his team; 0 when he is free or it was not asked for.
    float m_fBuyPrice = 0.0f;
    int m_iContractLengthWish = 0;
    int m_iRequestModifier = 0;
    int m_iSprintRank = 0;
    int m_iSprinter = 0;
    int m_iRelegationClause = 0;
    // The offer that took him; owned by the pool.
    CTeamOffer* m_poTakenBy = nullptr;
};

// The contract wishes the menus show for a rider facing a team, and his buy-out price.
struct GM2_SContractWishes
{
    int m_iContractLength = 0;
    int m_iTeamInterest = 0; // status id demanded; 0 = he refuses the team
    float m_fSalary = 0.0f;
    int m_iSprinter = 0;
    int m_iRelegationClause = 0;
    // What his team asks to let him go (0 for a rider without a team).
    float m_fBuyPrice = 0.0f;
};

// A rider's wishes towards a team; a rider without a team lowers them as the year runs out.
GM2_SContractWishes GM2_fnGetCyclistContractWishes(int _iCyclist, int _iTeam);
