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

// A transfer news item's formatted text, formatted object and flag.
struct GM2_STransferNewsText
{
    int m_iText;
    int m_iObject;
    int m_iFlag;
};

// Creates a transfer news item (type 9) with its sender; gives the news key (0 while news
// creation is off, which every setter ignores).
int GM2_fnTransferCreateNews(const GM2_STransferNewsText& _roNews, int _iSenderType, int _iSender);
// A transfer news item about a rider sent by a team, naming a team.
int GM2_fnTransferCreateTeamNews(const GM2_STransferNewsText& _roNews, int _iSender, int _iTeam, int _iCyclist);

class CTransferNewsEvents
{
public:
    CTransferNewsEvents() = default;
    virtual ~CTransferNewsEvents() = default;
    CTransferNewsEvents(const CTransferNewsEvents&) = delete;
    CTransferNewsEvents& operator=(const CTransferNewsEvents&) = delete;

    // Empties every list: the start of a day turn or of the inter-season.
    virtual void m_fn_vBegin();
    // Writes the day's lists into a new row of the transfer-news table with a summary news
    // pointing to it; a day without events publishes nothing. The lists are kept.
    virtual void m_fn_vPublish();

    // An offer of a team reached a rider (his current team, his decision date). The player's
    // own offers are never collected.
    void m_fn_vOfferReachesCyclist(int _iTeam, int _iCurrentTeam, int _iCyclist, int _iDecisionDate);
    // A buying team sent a buy-out offer for a rider to his team.
    void m_fn_vBuyOutSent(int _iBuyer, int _iSeller, int _iCyclist, int _iTemporaryAnswerDate);
    // A rider signed through a search list on the date. Called before the signing changes the
    // rider's team or next-season record: the player hears at once of his own signings, of
    // a rider he wanted, and of the riders he cares about; the others may join the lists.
    void m_fn_vSigning(int _iDate, int _iSearchList, int _iCyclist);
    // A next-season contract became current (rider, team left, new team): the move joins the
    // list of leavers when a human team or a rider worth it is concerned. Answers the new
    // team, or 0 when the move is of no interest.
    int m_fn_iInterSeasonMove(int _iCyclist, int _iTeamLeft, int _iNewTeam);

    // The news told at once.
    // The rider left his offers undecided (the answer of TransferOfferUnsolved).
    static void m_fn_vTransferOfferUnsolved(int _iCyclist);
    // The player's proposal offended his rider.
    static void m_fn_vBadlyTaken(int _iCyclist);
    // A team does not offer the rider a new contract (2 June).
    static void m_fn_vNotReSigned(int _iCyclist, int _iTeam);
    // A team's offer to a rider was withdrawn after another signature.
    static void m_fn_vOfferWithdrawn(int _iTeam, int _iCurrentTeam, int _iCyclist);
    // A next-season contract is void as its team was relegated.
    static void m_fn_vRelegation(int _iTeam, int _iCyclist);
    // The inter-season refused a signing of the player's team (it would exceed 30 riders).
    static void m_fn_vSigningRefused(int _iCyclist);
    // On 10 October the player's team has more riders than it may keep: the excess least
    // recent of its signings, those the inter-season would refuse, are named.
    static void m_fn_vTooManyRiders(int _iPlayerTeam, int _iExcess);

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
