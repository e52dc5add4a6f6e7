// CTransferNewsEvents: the transfer news collector. The transfer events of a day that do not
// concern the player directly are gathered in six lists and published at the end of the day
// turn as one row of the transfer-news table with a summary news; the rules that decide which
// riders are worth a news item live here too.
#pragma once

#include <utility>
#include <vector>

// The sender types of a news item.
constexpr int GM2_NEWS_SENDER_TEAM = 1;
constexpr int GM2_NEWS_SENDER_CYCLIST = 2;
constexpr int GM2_NEWS_SENDER_FIXED = 6;

// Creates a transfer news item (type 9) with its sender; gives the news key (0 while news
// creation is off, which every setter ignores).
int GM2_fnTransferCreateNews(int _iText, int _iObject, int _iFlag, int _iSenderType, int _iSender);

class CTransferNewsEvents
{
public:
    CTransferNewsEvents() = default;
    virtual ~CTransferNewsEvents() = default;
    CTransferNewsEvents(const CTransferNewsEvents&) = delete;
    CTransferNewsEvents& operator=(const CTransferNewsEvents&) = delete;

    // Empties every list: the start of a day turn or of the inter-season.
    virtual void m_fn_vBegin();

    // An offer of a team reached a rider (his current team, his decision date). The player's
    // own offers are never collected.
    void m_fn_vOfferReachesCyclist(int _iTeam, int _iCurrentTeam, int _iCyclist, int _iDecisionDate);
    // A buying team sent a buy-out offer for a rider to his team.
    void m_fn_vBuyOutSent(int _iBuyer, int _iSeller, int _iCyclist, int _iTemporaryAnswerDate);

    // Whether the rider is worth a news item: a draw weighted by his total characteristic, or,
    // for a young rider with a team, by his potential.
    static bool m_fn_bIsNewsworthy(int _iCyclist);
    // Whether the rider is a star (total characteristic above 380).
    static bool m_fn_bIsStar(int _iCyclist);
    // Whether the player follows the rider.
    static bool m_fn_bIsFollowed(int _iCyclist);

    using tdPair = std::pair<int, int>; // cyclist, team

    std::vector<int> m_aiRenewalProposals;
    std::vector<int> m_aiRenewalsSigned;
    std::vector<tdPair> m_aoOffersToFreeCyclists;
    std::vector<tdPair> m_aoOffersToContractedCyclists;
    std::vector<tdPair> m_aoLeavers;
    std::vector<tdPair> m_aoSignedElsewhere;
};
