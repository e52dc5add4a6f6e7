// The transfer process's calendar: its construction and signals, the init, day, month, year
// and inter-season turns, the team transfer levels, the riders' ranks and values.
#include "manager/transfer/GameProcess_Transfer_IA.h"

#include "core/basic/Assert.h"
#include "core/basic/Options.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "gamedata/Schema.h"
#include "manager/base/CyclistStates.h"
#include "rules/ManagerSignals.h"
#include "rules/RiderTypeScore.h"
#include "manager/transfer/AffiliationTable.h"
#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/FinalChoice.h"
#include "manager/transfer/RenewalOffers.h"
#include "manager/transfer/TransferBuyOut.h"
#include "manager/transfer/TransferLog.h"
#include "manager/transfer/TransferNegotiation.h"
#include "manager/transfer/TransferNews.h"
#include "manager/transfer/TransferPool.h"
#include "manager/transfer/TransferTeams.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// The rider types the market ranks every rider for, with their rank columns, in the order of
// the ranks a rider's value reads.
struct SRankedType
{
    // Types count from 1 here, while GM2_fnGetRiderTypeScore is called with the type less one:
    // type 5 is asked for as 4.
    int m_iRiderType;
    int m_iColumn;
};
constexpr SRankedType g_aoRankedTypes[4] = {
    {5, DYN_cyclist_gene_i_rank_type_5},
    {6, DYN_cyclist_gene_i_rank_type_6},
    {1, DYN_cyclist_gene_i_rank_type_1},
    {4, DYN_cyclist_gene_i_rank_type_4},
};

constexpr int g_iSecondDivision = 11;
constexpr int g_iFirstDivision = 10;

// The dates the unanswered lists are looked at again: (month, day).
constexpr int g_aaiReactivationDates[][2] = {{8, 10}, {9, 10}, {10, 10}, {11, 10}, {12, 5}, {12, 18}};

// Tells the teams that get a transfer level and a plan from the placeholders and the national
// teams. The two placeholder ids are compared first, so the signal is not fired for them; an
// answer of 0 means the team is not a national one.
bool fnIsMarketTeam(int _iTeam)
{
    return _iTeam != DYN_team_LOOSER_TEAM && _iTeam != DYN_team_YOUNG_FREE_RIDERS &&
           RegFire1(fn_poEvent_IsNationalTeam(), _iTeam) == 0;
}

void fnDebugBanner(const char* _szTitle)
{
    if (!Basic_fnIsDebug())
        return;
    // Texts go through "%s", the title included, so that a percent sign in them is printed and not
    // read as a format.
    GM2_fnTransferLog("%s", "");
    GM2_fnTransferLog("%s", _szTitle);
    GM2_fnTransferLog("===============================================================================================");
    GM2_fnTransferLog("%s", "");
}

void fnDeleteAllRows(int _iTable)
{
    DBS_CAccessor oRows(GM2_fnTransferDatabase(), _iTable);
    oRows.DeleteAllRows();
    oRows.DeleteNow();
}

} // namespace

GM2_CGameProcess_Transfer_IA::GM2_CGameProcess_Transfer_IA()
{
    m_fn_vSetName("Transfer_IA");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
    m_poNews = std::make_unique<CTransferNewsEvents>();
    // The callback receives the team first and the news function takes the rider first, so the two
    // are swapped here. Both are plain ints, so the compiler would not notice a mix-up.
    // m_fn_vEndOfContractPass calls it for each rider his team does not keep, if it is set.
    m_fnOnNotResigned = [](int _iTeam, int _iCyclist) { CTransferNewsEvents::m_fn_vNotReSigned(_iCyclist, _iTeam); };
    // The market's signals reach the process in every mode, whatever the schedule connects.
    m_oSolvedSlot.m_fn_vSetDelegate(this, &GM2_CGameProcess_Transfer_IA::m_fn_iOnSolved);
    // The delegate is set before the slot is connected, so a signal fired from then on finds its
    // handler in place. The four pairs below keep the same order.
    Reg_fnConnect(TransferOfferSolved(), &m_oSolvedSlot);
    m_oUnsolvedSlot.m_fn_vSetDelegate(this, &GM2_CGameProcess_Transfer_IA::m_fn_iOnUnsolved);
    Reg_fnConnect(TransferOfferUnsolved(), &m_oUnsolvedSlot);
    m_oBadlyTakenSlot.m_fn_vSetDelegate(this, &GM2_CGameProcess_Transfer_IA::m_fn_iOnBadlyTaken);
    Reg_fnConnect(TransferOfferBadlyTaken(), &m_oBadlyTakenSlot);
    m_oWishesSlot.m_fn_vSetDelegate(this, &GM2_CGameProcess_Transfer_IA::m_fn_iOnWishes);
    Reg_fnConnect(TransferGetCyclistWishes(), &m_oWishesSlot);
    m_oFireSlot.m_fn_vSetDelegate(this, &GM2_CGameProcess_Transfer_IA::m_fn_iOnFire);
    Reg_fnConnect(TransferFireCyclist(), &m_oFireSlot);
}

// The collector goes first; the slots then disconnect in the reverse order of their members.
GM2_CGameProcess_Transfer_IA::~GM2_CGameProcess_Transfer_IA()
{
    m_poNews.reset();
}

int GM2_CGameProcess_Transfer_IA::m_fn_iOnSolved(const SSolvedOffer& _roOffer)
{
    m_fn_vTransferOfferSolved(_roOffer);
    return 0;
}

int GM2_CGameProcess_Transfer_IA::m_fn_iOnUnsolved(CCyclistOffer* _poOffer)
{
    m_fn_vTransferOfferUnsolved(_poOffer);
    return 0;
}

int GM2_CGameProcess_Transfer_IA::m_fn_iOnBadlyTaken(int _iCyclist)
{
    m_fn_vTransferOfferBadlyTaken(_iCyclist);
    return 0;
}

// The wishes go back to the sender through the three references; the returned 0 carries no
// information.
int GM2_CGameProcess_Transfer_IA::m_fn_iOnWishes(int _iCyclist, int _iTeam, int& _riLength, int& _riStatus,
                                                float& _rfSalary)
{
    m_fn_vTransferGetCyclistWishes(_iCyclist, _iTeam, _riLength, _riStatus, _rfSalary);
    return 0;
}

int GM2_CGameProcess_Transfer_IA::m_fn_iOnFire(int _iCyclist, float _fAmount)
{
    m_fn_vTransferFireCyclist(_iCyclist, _fAmount);
    return 0;
}

void GM2_CGameProcess_Transfer_IA::m_fn_vTransferOfferUnsolved(CCyclistOffer* _poOffer)
{
    // The check also serves as the condition: an offer that is null is reported and then skipped,
    // so the rider is not read through it.
    if (VZ_CHECK(_poOffer != nullptr, "offre non r\xe9solue sans cycliste"))
        CTransferNewsEvents::m_fn_vTransferOfferUnsolved(_poOffer->m_iCyclist);
}

// Guards the init, day, month and year turns. One missing column is enough to answer false, and
// the turn then only opens and closes its log. A new table or column the market depends on belongs
// in this list, otherwise a database without it would get past the guard.
bool GM2_CGameProcess_Transfer_IA::m_fn_bHasMarket()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (poDatabase == nullptr)
        return false;
    for (int iColumn : {DYN_cyclist_fkIDnext_year, DYN_team_gene_i_transfer_level, DYN_next_year_IDnext_year,
                        DYN_contract_cyclist_IDcontract_cyclist, DYN_search_list_IDsearch_list,
                        DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist,
                        DYN_transfer_team_to_team_IDtransfer_team_to_team, DYN_precontact_IDprecontact})
        if (!poDatabase->IsValidId(iColumn))
            return false;
    return true;
}

// Puts the two divisions on one scale where a lower level is better. In the second division, ranks
// 1 and 2 give 19 and 20, and rank 3 gives 23. In the first, rank 18 stays 18 while 19 and 20 give
// 21 and 22. The two best teams of the second division thus come before the last two of the first.
// The levels stay distinct as long as the first division has no more than 20 ranks. Another
// division keeps its plain rank.
int GM2_CGameProcess_Transfer_IA::m_fn_iGetTeamTransferLevel(int _iDivision, int _iRank)
{
    if (_iDivision == g_iSecondDivision)
        return _iRank + (_iRank <= 2 ? 18 : 20);
    if (_iDivision == g_iFirstDivision && _iRank > 18)
        return _iRank + 2;
    return _iRank;
}

void GM2_CGameProcess_Transfer_IA::m_fn_vComputeTeamTransferLevels()
{
    // Both inputs are the previous season's division and UCI rank. A team that is not a market
    // team is passed over, and its stored level is left as it was.
    for (int iTeam : GM2_fnTransferGetKeys(DYN_team_IDteam))
        if (fnIsMarketTeam(iTeam))
            GM2_fnTransferSetInt(DYN_team_gene_i_transfer_level, iTeam,
                                 m_fn_iGetTeamTransferLevel(GM2_fnTransferGetInt(DYN_team_gene_i_division_previous, iTeam),
                                                            GM2_fnTransferGetInt(DYN_team_rank_i_UCI_previous, iTeam)));
}

// Writes one rank per rider and type, 0 for the best and the rider count less one for the last.
// With scores of 60, 80 and 70, the ascending order is riders 0, 2, 1, and the ranks written are
// 2, 0 and 1. Values are computed from these columns, so this has to run before
// m_fn_vEvaluateAllCyclists when fresh ranks are wanted.
void GM2_CGameProcess_Transfer_IA::m_fn_vComputeCyclistRanks()
{
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    if (poDatabase == nullptr)
        return;
    if (Basic_fnIsDebug())
        GM2_fnTransferLog("Calcul des rangs des cyclistes");
    const std::vector<int> aiCyclists = GM2_fnTransferGetKeys(DYN_cyclist_IDcyclist);
    const int iCount = static_cast<int>(aiCyclists.size());
    // Scores are indexed like aiCyclists, and aiOrder holds such indexes, not rider ids; the id is
    // looked up only when the rank is written.
    std::vector<float> afScores(aiCyclists.size());
    std::vector<int> aiOrder(aiCyclists.size());
    DBS_CAccessor oState(poDatabase, DYN_cyclist_fkIDcyclist_state);
    for (const SRankedType& roType : g_aoRankedTypes)
    {
        // A retired rider stays in the table but races no more: he ranks behind every other,
        // so that the riders still racing are ranked among themselves.
        for (int i = 0; i < iCount; ++i)
            afScores[i] = oState.iGet(EROW_Key, aiCyclists[i]) == GM2_eCyclistState_Retired
                              ? -std::numeric_limits<float>::infinity()
                              : GM2_fnGetRiderTypeScore(aiCyclists[i], roType.m_iRiderType - 1, poDatabase);
        // The order is rebuilt for each type, so ties do not depend on how the previous type was
        // sorted.
        std::iota(aiOrder.begin(), aiOrder.end(), 0);
        // Equal scores keep the order of the keys. As positions are then counted from the end, the
        // later key of two tied riders gets the better rank.
        std::stable_sort(aiOrder.begin(), aiOrder.end(), [&](int _iA, int _iB) { return afScores[_iA] < afScores[_iB]; });
        DBS_CAccessor oRank(poDatabase, roType.m_iColumn);
        for (int iPosition = 0; iPosition < iCount; ++iPosition)
            oRank.iSet(EROW_Key, aiCyclists[aiOrder[iPosition]], iCount - 1 - iPosition);
    }
}

void GM2_CGameProcess_Transfer_IA::fn_vGetCyclistRanks(int _iCyclist, int (&_raiRanks)[4])
{
    for (int i = 0; i < 4; ++i)
        _raiRanks[i] = GM2_fnTransferGetInt(g_aoRankedTypes[i].m_iColumn, _iCyclist);
}

// Reads the stored ranks and does not compute them, so the value is only as recent as the last
// ranking. A rider of either placeholder team gets 0, which also wipes a value left from an
// earlier team.
void GM2_CGameProcess_Transfer_IA::m_fn_vEvaluateCyclist(int _iCyclist)
{
    const int iTeam = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, _iCyclist);
    float fValue = 0.0f;
    if (iTeam != DYN_team_LOOSER_TEAM && iTeam != DYN_team_YOUNG_FREE_RIDERS)
    {
        // The ranks follow g_aoRankedTypes, here types 5, 6, 1 and 4, and are passed on by
        // position. Reordering that table would change the values without any compile error.
        int aiRanks[4];
        fn_vGetCyclistRanks(_iCyclist, aiRanks);
        fValue = CCyclistOffer::m_fn_fGetCyclistValue(
            GM2_fnTransferGetInt(DYN_cyclist_gene_i_age, _iCyclist), aiRanks[0], aiRanks[1], aiRanks[2], aiRanks[3],
            GM2_fnTransferGetInt(DYN_cyclist_fkIDseason_quality, _iCyclist),
            GM2_fnTransferGetInt(DYN_cyclist_fkIDseason_quality_last_year, _iCyclist));
    }
    GM2_fnTransferSetFloat(DYN_cyclist_finan_f_transfer_value, _iCyclist, fValue);
}

void GM2_CGameProcess_Transfer_IA::m_fn_vEvaluateAllCyclists()
{
    for (int iCyclist : GM2_fnTransferGetKeys(DYN_cyclist_IDcyclist))
        m_fn_vEvaluateCyclist(iCyclist);
}

void GM2_CGameProcess_Transfer_IA::m_fn_vDrawContractLengthWishes()
{
    for (int iCyclist : GM2_fnTransferGetKeys(DYN_cyclist_IDcyclist))
        GM2_fnTransferSetInt(DYN_cyclist_gene_i_contract_length_wish, iCyclist,
                             CCyclistOffer::m_fn_iDrawContractLength(
                                 GM2_fnTransferGetInt(DYN_cyclist_gene_i_age, iCyclist),
                                 GM2_fnTransferGetInt(DYN_cyclist_gene_i_decline_age, iCyclist)));
}

void GM2_CGameProcess_Transfer_IA::m_fn_vAddAllCyclistsToTeamHistory()
{
    for (int iCyclist : GM2_fnTransferGetKeys(DYN_cyclist_IDcyclist))
    {
        const int iTeam = GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist);
        // Only the two placeholder teams are left out; unlike fnIsMarketTeam, this does not ask
        // about national teams.
        if (iTeam != DYN_team_LOOSER_TEAM && iTeam != DYN_team_YOUNG_FREE_RIDERS)
            RegFire1(AddCyclistTeamHistory(), iCyclist);
    }
}

void GM2_CGameProcess_Transfer_IA::m_fn_vOnInit()
{
    m_fn_vLogStart();
    if (!m_fn_bHasMarket())
    {
        m_fn_vLogEnd();
        return;
    }
    fnDebugBanner("========================================== INIT ===============================================");
    GM2_fnForgetRankReports();
    m_fn_vAddAllCyclistsToTeamHistory();
    m_fn_vComputeCyclistRanks();

    // Every rider starts from a record of his current team, neither placed nor with a status.
    DBS_CDatabaseData* poDatabase = GM2_fnTransferDatabase();
    DBS_CAccessor(poDatabase, DYN_cyclist_fkIDstatut).iSetAllRows(0);
    fnDeleteAllRows(DYN_next_year);
    // The old records have just been deleted, so the links are cleared too; a rider whose new
    // record can't be created then has 0 and not the id of a deleted row.
    DBS_CAccessor(poDatabase, DYN_cyclist_fkIDnext_year).iSetAllRows(0);
    DBS_CAccessor oRecords(poDatabase, DYN_next_year);
    const std::vector<int> aiCyclists = GM2_fnTransferGetKeys(DYN_cyclist_IDcyclist);
    for (int iCyclist : aiCyclists)
    {
        const int iRecord = oRecords.AddRow(EROW_Key, 0);
        // The text is cut in two after \xe9 because the next letter, e, is also a hexadecimal
        // digit and would be read as part of the escape.
        if (!VZ_CHECK(iRecord > 0, "impossible de cr\xe9" "er l'affiliation du cycliste"))
            continue;
        GM2_fnTransferSetInt(DYN_next_year_fkIDcyclist, iRecord, iCyclist);
        GM2_fnTransferSetInt(DYN_next_year_fkIDteam, iRecord, GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist));
        GM2_fnTransferSetInt(DYN_next_year_fkIDstatut, iRecord, 0);
        GM2_fnTransferSetInt(DYN_next_year_fkIDcontract_cyclist, iRecord, 0);
        GM2_fnTransferSetInt(DYN_next_year_gene_i_affiliation, iRecord, eAffiliationIndex_NotAffiliated);
        GM2_fnTransferSetInt(DYN_cyclist_fkIDnext_year, iCyclist, iRecord);
    }

    // Each team places its riders in its plan.
    m_fn_vComputeTeamTransferLevels();
    std::vector<int> aiTeams;
    for (int iTeam : GM2_fnTransferGetKeys(DYN_team_IDteam))
        if (fnIsMarketTeam(iTeam))
            aiTeams.push_back(iTeam);
    for (int iTeam : aiTeams)
    {
        // Each team gets its own pool, filled with the table's initial offers and then with the
        // riders whose current team it is, and resolved before the next team starts.
        CTransferPool oPool;
        CAffiliationTable(iTeam).m_fn_vAddInitialOffers(oPool);
        for (int iCyclist : aiCyclists)
        {
            if (GM2_fnTransferGetInt(DYN_cyclist_fkIDteam, iCyclist) != iTeam)
                continue;
            auto poRider = std::make_unique<CInitCyclistOffer>();
            poRider->m_fn_vInit(iCyclist, false);
            oPool.m_fn_vAddCyclistOffer(std::move(poRider));
        }
        oPool.m_fn_vResolve();
    }
    // The plans are dumped in a second loop, once the pools of all the teams have been resolved.
    for (int iTeam : aiTeams)
        CAffiliationTable(iTeam).m_fn_vDump();

    DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_followed).iSetAllRows(0);
    m_fn_vBuildAffiliationRecords(RegFire0(fn_poEvent_GetCurrentYear()));
    // Needs the ranks computed at the start of this method.
    m_fn_vEvaluateAllCyclists();
    m_fn_vDrawContractLengthWishes();
    // The initial test leaves out riders of DYN_team_LOOSER_TEAM. It considers only riders whose
    // next-year link is 0, while the loop above gave each rider with a new record a link, so its
    // place after the record building matters. At age 36 with a decline age of 35 and a potential
    // of 4, the index is 36 - 35 + 3 = 4 and the chance 0.2.
    m_fn_vTestRetirements(true);
    m_fn_vLogEnd();
}

void GM2_CGameProcess_Transfer_IA::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    m_fn_vLogStart();
    if (m_fn_bHasMarket())
    {
        // Every pool of the day looks the riders' former teams up in one index.
        const CTeamHistoryIndex::CScope oHistoryIndex;
        m_fn_vComputeTeamTransferLevels();
        if (Basic_fnIsDebug())
        {
            GM2_fnTransferLog("%s", "");
            GM2_fnTransferLog("======================================= DAY TURN %d,%d ========================================",
                              _roNewDate.m_fn_iGetMDay(), _roNewDate.m_fn_iGetMonth());
            GM2_fnTransferLog("===============================================================================================");
            GM2_fnTransferLog("%s", "");
        }
        // The collector is opened before the day's steps, which receive it by pointer, and
        // published once they are all done.
        m_poNews->m_fn_vBegin();
        m_fn_vRunDay(_roNewDate.m_fn_iGetTime());
        m_poNews->m_fn_vPublish();
    }
    m_fn_vLogEnd();
}

// First comes at most one dated action, then the steps that run daily, then the reactivation dates
// and the precontacts. Because the dated action comes first, the daily steps work on what it left:
// lists created on 1 July are there for that day's activation, and on 1 January the steps start
// from emptied tables.
void GM2_CGameProcess_Transfer_IA::m_fn_vRunDay(int _iDate)
{
    const GM2_STransferDay oDay = GM2_fnTransferGetDay(_iDate);
    const int iDay = oDay.m_iDay, iMonth = oDay.m_iMonth;
    if (iMonth == 6 && iDay == 2)
    {
        m_fn_vComputeCyclistRanks();
        // Riders already marked as retiring get no offer here. For the others without a next-year
        // record, a draw decides: at 25 the age gives 0.10, a last season of quality 4 adds 0.2,
        // and the rider is let go if the draw is below 0.30.
        m_fn_vEndOfContractPass();
    }
    else if (iMonth == 7 && iDay == 1)
    {
        m_fn_vComputeCyclistRanks();
        m_fn_vReaffiliate();
        m_fn_vCreateSearchLists(_iDate, true, true, true);
    }
    else if (iMonth == 10 && iDay == 10)
        m_fn_vCheckPlayerTeamSize();
    else if (iMonth == 11 && iDay == 10)
    {
        m_fn_vComputeCyclistRanks();
        m_fn_vCreateSearchLists(_iDate, false, false, false);
    }
    else if (iMonth == 1 && iDay == 1)
    {
        fnDeleteAllRows(DYN_transfer_team_to_team);
        fnDeleteAllRows(DYN_search_list);
        fnDeleteAllRows(DYN_transfer_team_to_cyclist);
    }

    GM2_fnTransferContactStep(_iDate, m_poNews.get());
    m_fn_vActivateSearchLists(_iDate);
    GM2_fnTransferBuyOutSendStep(_iDate, m_poNews.get());
    GM2_fnTransferBuyOutTemporaryAnswerStep(_iDate);
    GM2_fnTransferBuyOutFinalAnswerStep(_iDate);
    GM2_fnTransferFinalChoiceStep(_iDate);
    m_fn_vWithdrawObsoleteOffers(_iDate);

    // Tested apart from the branches above, since 10 October and 10 November appear in both: on
    // those days the dated action and the reactivation both run. The dates differ from one
    // another, so at most one matches.
    for (const auto& raiDate : g_aaiReactivationDates)
        if (iMonth == raiDate[0] && iDay == raiDate[1])
        {
            // The reactivation and the resolving share the same mark column and must be given the
            // same one, in this order.
            m_fn_vReactivateSearchLists(DYN_search_list_gene_i_reactivation_mark, _iDate);
            m_fn_vResolveReactivatedSearchLists(DYN_search_list_gene_i_reactivation_mark, _iDate);
        }
    m_fn_vAnswerPrecontacts(_iDate);
}

void GM2_CGameProcess_Transfer_IA::m_fn_vOnMonthTurn(const SystemTime&)
{
    m_fn_vLogStart();
    if (m_fn_bHasMarket())
    {
        // Ranks come first because the values are computed from them.
        m_fn_vComputeCyclistRanks();
        m_fn_vEvaluateAllCyclists();
    }
    m_fn_vLogEnd();
}

void GM2_CGameProcess_Transfer_IA::m_fn_vOnYearTurn(const SystemTime& _roNewDate)
{
    m_fn_vLogStart();
    if (m_fn_bHasMarket())
    {
        fnDeleteAllRows(DYN_search_list);
        fnDeleteAllRows(DYN_transfer_team_to_cyclist);
        fnDeleteAllRows(DYN_transfer_team_to_team);
        // Precontacts are emptied only here; the 1 January branch of m_fn_vRunDay clears the other
        // three tables.
        fnDeleteAllRows(DYN_precontact);
        // The history is recorded before the reaffiliation below, while riders are still listed
        // under the teams of the season that ends.
        m_fn_vAddAllCyclistsToTeamHistory();
        m_fn_vReaffiliate();
        m_fn_vCheckLeaders();
        m_fn_vBuildAffiliationRecords(_roNewDate.m_fn_iGetYear());
        // Reaffiliation runs on both sides of the record building, so this second call works on
        // the records as m_fn_vBuildAffiliationRecords leaves them.
        m_fn_vReaffiliate();
        m_fn_vEvaluateAllCyclists();
        m_fn_vDrawContractLengthWishes();
        // Unlike at init, riders of DYN_team_LOOSER_TEAM are tested too. A rider already marked as
        // retiring is skipped, so he is neither drawn again nor announced twice.
        m_fn_vTestRetirements(false);
    }
    m_fn_vLogEnd();
}
