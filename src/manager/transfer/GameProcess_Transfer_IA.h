// GM2_CGameProcess_Transfer_IA ("Transfer_IA"): the transfer market of the computer-run teams
// and the riders. Its calendar (init, day, month, year and inter-season turns, and the fixed
// dates of the transfer season) runs the market's steps; five global transfer signals reach it
// in every mode: a settled offer, an unsettled one, a badly taken proposal, a rider's contract
// wishes and the sacking of a rider. The news collector it owns gathers a day's transfer news.
#pragma once

#include "core/signal/Slot.h"
#include "manager/base/GameProcess.h"

#include <functional>
#include <memory>
#include <string>

class CCyclistOffer;
class CTransferNewsEvents;
class CTransferPool;
struct SSolvedOffer;

class GM2_CGameProcess_Transfer_IA : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_Transfer_IA();
    ~GM2_CGameProcess_Transfer_IA() override;

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);
    void m_fn_vOnMonthTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInit();
    void m_fn_vOnInterSeason();

    // The answers of the global transfer signals.
    // A signing (a rider's final choice, or the player's confirmed offer) becomes a contract.
    void m_fn_vTransferOfferSolved(const SSolvedOffer& _roOffer);
    void m_fn_vTransferOfferUnsolved(CCyclistOffer* _poOffer);
    // The player's proposal offended his rider: news, and the rider's moral drops.
    void m_fn_vTransferOfferBadlyTaken(int _iCyclist);
    // The team sacks the rider, paying him the amount: he leaves for the riders without team.
    void m_fn_vTransferFireCyclist(int _iCyclist, float _fAmount);

    // Whether the game database holds the market's tables (a game without them has no
    // transfer market: the handlers and answers then do nothing).
    static bool m_fn_bHasMarket();
    // The transfer level of a team: its rank in its division, the second division after the
    // first (its two best teams just behind it).
    static int m_fn_iGetTeamTransferLevel(int _iDivision, int _iRank);
    // Writes the transfer level of every team but the national and the pseudo teams.
    static void m_fn_vComputeTeamTransferLevels();
    // Ranks every rider for the four rider types the market reads (0 = best score; equal
    // scores keep table order).
    static void m_fn_vComputeCyclistRanks();
    // The rider's four ranks (types 5, 6, 1 and 4).
    static void fn_vGetCyclistRanks(int _iCyclist, int (&_raiRanks)[4]);
    // Writes the rider's transfer value (0 for a rider without team).
    static void m_fn_vEvaluateCyclist(int _iCyclist);
    static void m_fn_vEvaluateAllCyclists();
    // Draws every rider's contract-length wish.
    static void m_fn_vDrawContractLengthWishes();
    // Every rider with a team joins the team history of the year.
    static void m_fn_vAddAllCyclistsToTeamHistory();
    // The rider's next-season contract becomes his current one (a rider without one, or whose
    // contract a relegation voids, leaves for the riders without team).
    void m_fn_vApplyNextSeasonContract(int _iCyclist);
    // On 10 October the player hears of the riders his team has too many for next season.
    void m_fn_vCheckPlayerTeamSize();
    // The riders answer the player's precontacts due on the date.
    static void m_fn_vAnswerPrecontacts(int _iDate);
    // Once a rider signed through a list on the date, the other offers of that list and the
    // other lists' offers to him are withdrawn.
    void m_fn_vWithdrawObsoleteOffers(int _iDate);
    // The news collector of the day's transfer news.
    CTransferNewsEvents& m_fn_roGetNews() { return *m_poNews; }

    // Rebuilds the next-season records of the year: every rider whose contract runs beyond it
    // gets one, not affiliated, except the computer teams' orientation leaders, who keep
    // their orientation.
    void m_fn_vBuildAffiliationRecords(int _iYear);
    // Every computer team places its riders under contract for next season in its plan again.
    void m_fn_vReaffiliate();
    // Every computer team whose plan lacks an orientation leader names one among its riders.
    void m_fn_vCheckLeaders();
    // Every rider whose contract ends with the season may decide to retire, the more likely
    // the older he is against his reference age and the lower his potential; at the start of
    // a game (initial) the riders without a team are left alone.
    void m_fn_vTestRetirements(bool _bInitial);
    // Every computer team lets some riders out of contract go, by age and last season, and
    // offers the others and its riders under contract the renewals of its plan.
    void m_fn_vEndOfContractPass();
    // The chance that a rider retires this year (0 when he is too young to think of it).
    static float m_fn_fGetRetirementProbability(int _iAge, int _iReferenceAge, int _iPotential);
    // The chance that a computer team lets a rider of that age go at the end of his contract.
    static float m_fn_fGetEndOfContractProbability(int _iAge);
    // What last season's quality adds to that chance; after a very good season the age no
    // longer counts and the chance is set to 0 (a bad id is reported and adds 0).
    static float m_fn_fGetSeasonQualityAdjustment(int _iSeasonQualityId, float& _rfProbability);

    // The search lists of the computer teams: the candidate marks (a scratch column of the
    // riders: 1 free, 2 under contract for next season, 0 not a candidate).
    static void m_fn_vClearCandidateMarks(int _iColumn);
    // Free: no next-season record, not retiring, not retired (state 5). Reports a market
    // without a single free rider.
    static void m_fn_vMarkFreeRiders(int _iColumn);
    // Under contract for next season with his team, not signed anywhere yet.
    static void m_fn_vMarkContractedRiders(int _iColumn);
    // Unmarks the riders who already received the limit of offers (count column).
    static void m_fn_vUnmarkOfferedRiders(int _iMarkColumn, int _iCountColumn, int _iLimit);
    // Unmarks the riders the team's active lists still wait on, then every rider with an offer
    // still pending anywhere on the date.
    static void m_fn_vUnmarkReservedRiders(int _iMarkColumn, int _iDate, int _iTeam);
    // One evaluation per marked rider on the pool's rider side (with his buy price when he is
    // under contract); a rider without a team lowers his demands by the urgency.
    static void m_fn_vFillCandidates(int _iMarkColumn, CTransferPool& _roPool, int _iUrgency);
    // A creation pass over the computer teams, richest first: free riders only or riders under
    // contract too; the table's places (with the young lists when asked), or else the places
    // of the not-affiliated block.
    static void m_fn_vCreateSearchLists(int _iDate, bool _bFreeRidersOnly, bool _bTableLists, bool _bYoungLists);
    // The lists whose activation date is the date send their offers (a buy-out to the team
    // of a rider under contract).
    static void m_fn_vActivateSearchLists(int _iDate);
    // Closes the active lists of the computer teams whose offers all died unsigned, and marks
    // them for re-resolution unless it is too late in the year; after mid-December they are
    // marked for the year's last try instead.
    static void m_fn_vReactivateSearchLists(int _iMarkColumn, int _iDate);
    // Builds a new list for each marked one, team by team, with halved waits; a last try goes
    // out the next day to the free riders, without rank limit.
    static void m_fn_vResolveReactivatedSearchLists(int _iMarkColumn, int _iDate);
    // A computer team that lost a rider to a buy-out looks for another one at once.
    static void m_fn_vCreateReplacementSearchList(int _iTeam, int _iAffiliationIndex, int _iStatusId, int _iDate);
    // The rider's earliest decision date not before the date; none (GM2_TRANSFER_NO_DATE).
    static int fn_iGetFirstAnswerDate(int _iCyclist, int _iDate);

    // The news collector's hearing of a rider his computer team does not re-sign (team,
    // rider); none while no collector listens.
    std::function<void(int, int)> m_fnOnNotResigned;
    // The sum of the monthly salaries of the current contracts of the team's riders.
    static float m_fn_fGetTeamSalaryMass(int _iTeam);
    // The debug text of the market: a team's affiliation table (kind 0), its search lists
    // (kind 1), or the offers made to a rider (kind 2).
    static std::string m_fn_szDumpOffers(int _iKind, int _iId);
    // A rider's wishes towards a team: contract length, status demanded, monthly salary.
    static void m_fn_vTransferGetCyclistWishes(int _iCyclist, int _iTeam, int& _riLength, int& _riStatus,
                                               float& _rfSalary);

private:
    int m_fn_iOnSolved(const SSolvedOffer& _roOffer);
    int m_fn_iOnUnsolved(CCyclistOffer* _poOffer);
    int m_fn_iOnBadlyTaken(int _iCyclist);
    int m_fn_iOnWishes(int _iCyclist, int _iTeam, int& _riLength, int& _riStatus, float& _rfSalary);
    int m_fn_iOnFire(int _iCyclist, float _fAmount);
    // The fixed dates and the daily steps of a day turn.
    void m_fn_vRunDay(int _iDate);

    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInterSeasonSlot;
    Reg_CSlot<int(const SSolvedOffer&)> m_oSolvedSlot;
    Reg_CSlot<int(CCyclistOffer*)> m_oUnsolvedSlot;
    Reg_CSlot<int(int)> m_oBadlyTakenSlot;
    Reg_CSlot<int(int, int, int&, int&, float&)> m_oWishesSlot;
    Reg_CSlot<int(int, float)> m_oFireSlot;
    std::unique_ptr<CTransferNewsEvents> m_poNews;
};
