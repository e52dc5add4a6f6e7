// The transfer process on a generated league: team transfer levels, the settlement of a
// signing (with recording answers of the finance, moral, media and manager signals), the
// inter-season with the relegation clause and the cap of the player's team, the 10 October
// check, the precontacts, the withdrawal of obsolete offers, sacking and the calendar.
#include "core/tools/Random.h"
#include "manager/base/SolvedOffer.h"
#include "manager/transfer/GameProcess_Transfer_IA.h"
#include "manager/transfer/TransferDayTestSupport.h"
#include "manager/transfer/TransferLeague.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using Transfer = GM2_CGameProcess_Transfer_IA;

// Runs the transfer process on a generated league held in memory and checks what it leaves behind.
// A test writes rows by key, calls the process directly or fires the global signal it answers,
// then reads back the rows, the news items and the reports. The finance, moral, media and manager
// signals end in recorders here, so a settlement can be followed from the solved offer to each
// receiver. The clock is shared state: the day being turned, the current date and the season's end
// decide whether a rider moves at once or at the inter-season, so a test sets them before it calls
// the process.
class TransferProcessTest : public TransferDayTest
{
protected:
    TransferProcessTest() : TransferDayTest(fnNewTransferLeague("league", {}))
    {
        // The recorders are connected before the process is created, so a signal fired at any
        // point of its life finds its answer in place.
        fnAnswer(FinanceAddTransfer(), m_oFinanceSlot, &TransferProcessTest::m_fn_iFinance);
        fnAnswer(StoreWeeklyMoral(), m_oWeeklyMoralSlot, &TransferProcessTest::m_fn_iWeeklyMoral);
        fnAnswer(SetMoralHistoryValue(), m_oMoralHistorySlot, &TransferProcessTest::m_fn_iMoralHistory);
        fnAnswer(MediaStarTransfer(), m_oMediaSlot, &TransferProcessTest::m_fn_iMedia);
        fnAnswer(AddManagerXPForSignedCyclist(), m_oXPSlot, &TransferProcessTest::m_fn_iXP);
        m_poProcess = std::make_unique<Transfer>();
    }

    int m_fn_iFinance(int _iOld, int _iNew, float _fReceived, float _fPaid)
    {
        // The braces fill SFinance in the order of its fields: old team, new team, amount
        // received, amount paid.
        m_aoFinance.push_back({_iOld, _iNew, _fReceived, _fPaid});
        return 0;
    }
    int m_fn_iWeeklyMoral(int _iCyclist) { return m_fn_iRecord('W', _iCyclist); }
    int m_fn_iMoralHistory(int _iCyclist, int _iTeam)
    {
        m_aoMoralHistory.emplace_back(_iCyclist, _iTeam);
        return 0;
    }
    int m_fn_iMedia(int _iCyclist) { return m_fn_iRecord('M', _iCyclist); }
    int m_fn_iXP(int _iCyclist) { return m_fn_iRecord('X', _iCyclist); }
    // One log serves three signals, told apart by a letter: W for the weekly moral, M for the
    // media, X for the manager's experience. The entries stay in the order of firing.
    int m_fn_iRecord(char _cKind, int _iCyclist)
    {
        m_aoSignals.emplace_back(_cKind, _iCyclist);
        return 0;
    }
    // True if the signal was fired at least once for that rider; it tells neither how often nor in
    // which order.
    bool m_fn_bFired(char _cKind, int _iCyclist) const
    {
        return std::find(m_aoSignals.begin(), m_aoSignals.end(), std::make_pair(_cKind, _iCyclist)) != m_aoSignals.end();
    }

    // The keys are copied in row order, so a caller may add or delete rows while it walks the
    // result.
    std::vector<int> m_fn_aiGetKeys(int _iKeyColumn)
    {
        std::vector<int> aiKeys;
        DBS_CAccessor oKey(m_poDatabase.get(), _iKeyColumn);
        for (int r = 0; r < oKey.GetNumRows(); ++r)
            aiKeys.push_back(oKey.iGet(EROW_Index, r));
        return aiKeys;
    }
    // The riders of a team, in key order; with a record or without.
    std::vector<int> m_fn_aiGetRiders(int _iTeam, bool _bWithRecord)
    {
        std::vector<int> aiRiders;
        // A rider has a record for next season when his own next_year column is not 0; the test
        // reads that link, not the record table.
        for (int iCyclist : m_fn_aiGetKeys(DYN_cyclist_IDcyclist))
            if (m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist) == _iTeam &&
                (m_fn_iGet(DYN_cyclist_fkIDnext_year, iCyclist) != 0) == _bWithRecord)
                aiRiders.push_back(iCyclist);
        return aiRiders;
    }
    // Links both ways: the record names the rider and the rider names the record. A rider who
    // already had a record is pointed to the new one, and the old row stays in its table. A
    // contract of 0 leaves the record without one.
    int m_fn_iAddRecord(int _iCyclist, int _iTeam, int _iStatus, int _iIndex, int _iContract = 0)
    {
        const int iRecord = m_fn_iAddRow(DYN_next_year_IDnext_year);
        m_fn_vSet(DYN_next_year_fkIDcyclist, iRecord, _iCyclist);
        m_fn_vSet(DYN_next_year_fkIDteam, iRecord, _iTeam);
        m_fn_vSet(DYN_next_year_fkIDstatut, iRecord, _iStatus);
        m_fn_vSet(DYN_next_year_gene_i_affiliation, iRecord, _iIndex);
        m_fn_vSet(DYN_next_year_fkIDcontract_cyclist, iRecord, _iContract);
        m_fn_vSet(DYN_cyclist_fkIDnext_year, _iCyclist, iRecord);
        return iRecord;
    }
    // The contract is not attached to the rider's current season; it takes effect through the
    // record that the caller passes its key to. It ends on 1 November 2009, and a relegation
    // clause of 1 means it has one.
    int m_fn_iAddContract(int _iCyclist, int _iTeam, int _iRelegationClause)
    {
        const int iContract = m_fn_iAddRow(DYN_contract_cyclist_IDcontract_cyclist);
        m_fn_vSet(DYN_contract_cyclist_fkIDcyclist, iContract, _iCyclist);
        m_fn_vSet(DYN_contract_cyclist_fkIDteam, iContract, _iTeam);
        m_fn_vSet(DYN_contract_cyclist_gene_i_date_end, iContract, SystemTime::s_fn_iMakeTime(2009, 11, 1));
        m_fn_vSet(DYN_contract_cyclist_gene_i_relegation_clause, iContract, _iRelegationClause);
        return iContract;
    }
    // A signing through a new list of the team: the settlement record.
    SSolvedOffer m_fn_oSigning(int _iCyclist, int _iTeam, int _iLength = 2)
    {
        SSolvedOffer oOffer;
        // Each call adds a row to the search lists, which a test that counts lists has to allow
        // for.
        oOffer.iSearchList = m_fn_iAddList(_iTeam, GM2_STATUS_EQUIPIER, m_iTurn - 10 * g_iOneDay, 1);
        oOffer.iCyclist = _iCyclist;
        oOffer.iTeam = _iTeam;
        oOffer.iStatus = GM2_STATUS_EQUIPIER;
        oOffer.fSalary = 4000;
        oOffer.iContractLength = _iLength;
        oOffer.iAffiliationIndex = 1;
        return oOffer;
    }
    // The news items with that text.
    std::vector<SRecordedNews> m_fn_aoGetNews(int _iText) const
    {
        std::vector<SRecordedNews> aoNews;
        for (const SRecordedNews& roNews : m_aoNews)
            if (roNews.m_iText == _iText)
                aoNews.push_back(roNews);
        return aoNews;
    }

    // One settlement as the finance signal reported it. The two amounts can differ: in the
    // purchase test the old team receives 50000 while the new one pays 55000.
    struct SFinance
    {
        int m_iOld, m_iNew;
        float m_fReceived, m_fPaid;
    };
    std::vector<SFinance> m_aoFinance;
    // Pairs of rider and team, in the order of the calls.
    std::vector<std::pair<int, int>> m_aoMoralHistory;
    std::vector<std::pair<char, int>> m_aoSignals;
    Reg_CSlot<int(int, int, float, float)> m_oFinanceSlot;
    Reg_CSlot<int(int)> m_oWeeklyMoralSlot;
    Reg_CSlot<int(int, int)> m_oMoralHistorySlot;
    Reg_CSlot<int(int)> m_oMediaSlot;
    Reg_CSlot<int(int)> m_oXPSlot;
    // Declared last and therefore destroyed first, while the slots and the database of the base
    // class still exist.
    std::unique_ptr<Transfer> m_poProcess;
};

TEST(TransferLevel, TheSecondDivisionComesAfterTheFirst)
{
    struct SCase
    {
        int m_iDivision, m_iRank, m_iLevel;
    };
    // The best two of division 11 come between ranks 18 and 19 of division 10: rank 18 has level
    // 18, the two follow at 19 and 20, and rank 19 comes at 21. From its third rank on, division
    // 11 is behind: rank 3 gives 23.
    for (const SCase& roCase : {SCase{11, 2, 20}, SCase{11, 1, 19}, SCase{11, 3, 23}, SCase{10, 19, 21},
                                SCase{10, 18, 18}, SCase{10, 1, 1}})
        EXPECT_EQ(Transfer::m_fn_iGetTeamTransferLevel(roCase.m_iDivision, roCase.m_iRank), roCase.m_iLevel)
            << roCase.m_iDivision << " " << roCase.m_iRank;
}

TEST_F(TransferProcessTest, TheLevelsAreWrittenForTheTeamsButNotThePseudoTeams)
{
    // Team 8 as second of division 11 and team 3 as nineteenth of division 10 repeat two cases of
    // the level test, now read from last season's columns and written to the team rows.
    m_fn_vSet(DYN_team_gene_i_division_previous, 8, 11);
    m_fn_vSet(DYN_team_rank_i_UCI_previous, 8, 2);
    m_fn_vSet(DYN_team_gene_i_division_previous, 3, 10);
    m_fn_vSet(DYN_team_rank_i_UCI_previous, 3, 19);
    Transfer::m_fn_vComputeTeamTransferLevels();
    EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_transfer_level, 8), 20);
    EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_transfer_level, 3), 21);
    // Team 61 takes the riders without a team, such as the sacked ones, and must not get a level
    // worked out from a rank.
    EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_transfer_level, 61), 40);
}

// The riders still racing are ranked among themselves: a retired rider, whatever his
// characteristics, ranks behind all of them in every rider type.
TEST_F(TransferProcessTest, ARetiredRiderRanksBehindEveryRiderStillRacing)
{
    constexpr int aiRankColumns[] = {DYN_cyclist_gene_i_rank_type_5, DYN_cyclist_gene_i_rank_type_6,
                                     DYN_cyclist_gene_i_rank_type_1, DYN_cyclist_gene_i_rank_type_4};
    // The ranks must exist before the loop, which looks for the holder of rank 0.
    Transfer::m_fn_vComputeCyclistRanks();
    DBS_CAccessor oKey(m_poDatabase.get(), DYN_cyclist_IDcyclist);
    const int iRiders = oKey.GetNumRows();
    ASSERT_GT(iRiders, 2);
    for (int iColumn : aiRankColumns)
    {
        SCOPED_TRACE(iColumn);
        // 0 stands for "not found", which the assertion after the loop rules out.
        int iBest = 0;
        for (int i = 0; i < iRiders; ++i)
            if (m_fn_iGet(iColumn, oKey.iGet(EROW_Index, i)) == 0)
                iBest = oKey.iGet(EROW_Index, i);
        ASSERT_NE(iBest, 0);
        // The state is kept so that the rider can race again before the next column is checked;
        // otherwise the retired riders would add up and the expected last rank would no longer
        // hold.
        const int iState = m_fn_iGet(DYN_cyclist_fkIDcyclist_state, iBest);
        // The best rider of the type is the hardest case: on his characteristics alone he would
        // stay first.
        m_fn_vSet(DYN_cyclist_fkIDcyclist_state, iBest, 5);
        Transfer::m_fn_vComputeCyclistRanks();
        // Ranks start at 0, so the last of all riders has the number of riders minus 1.
        EXPECT_EQ(m_fn_iGet(iColumn, iBest), iRiders - 1);
        // A set drops duplicates, so its size, lowest and highest value together prove that the
        // others hold each rank once and without a gap. With 4 riders the retired one has rank 3
        // and the set must be 0, 1, 2.
        std::set<int> setiRanks;
        for (int i = 0; i < iRiders; ++i)
            if (oKey.iGet(EROW_Index, i) != iBest)
                setiRanks.insert(m_fn_iGet(iColumn, oKey.iGet(EROW_Index, i)));
        EXPECT_EQ(static_cast<int>(setiRanks.size()), iRiders - 1);
        EXPECT_EQ(*setiRanks.begin(), 0);
        EXPECT_EQ(*setiRanks.rbegin(), iRiders - 2);
        m_fn_vSet(DYN_cyclist_fkIDcyclist_state, iBest, iState);
        Transfer::m_fn_vComputeCyclistRanks();
    }
}

TEST_F(TransferProcessTest, ARenewalRaisesTheMoralAndTellsNeitherTheMediaNorTheManager)
{
    const int iRider = m_fn_aiGetRiders(g_iPlayerTeam, false).at(0);
    m_fn_vSetFloat(DYN_cyclist_gene_f_moral, iRider, 50);
    // The rider already belongs to the team that signs him, and this makes the signing a renewal.
    m_poProcess->m_fn_vTransferOfferSolved(m_fn_oSigning(iRider, g_iPlayerTeam));
    const float fMoral = m_fn_fGet(DYN_cyclist_gene_f_moral, iRider);
    // From 50, a lift of 15 to 40 points gives 65 to 90.
    EXPECT_GE(fMoral, 65.0f);
    EXPECT_LE(fMoral, 90.0f);
    EXPECT_TRUE(m_fn_bFired('W', iRider));
    EXPECT_FALSE(m_fn_bFired('M', iRider));
    EXPECT_FALSE(m_fn_bFired('X', iRider));
    // A renewal is still reported to the finances, with the same team as old and new.
    ASSERT_EQ(m_aoFinance.size(), 1u);
    EXPECT_EQ(m_aoFinance[0].m_iOld, g_iPlayerTeam);
    EXPECT_EQ(m_aoFinance[0].m_iNew, g_iPlayerTeam);

    const int iOther = m_fn_aiGetRiders(2, false).at(0);
    // From 90 even the smallest lift of 15 would give 105, so the result has to stop at 100
    // whatever is drawn.
    m_fn_vSetFloat(DYN_cyclist_gene_f_moral, iOther, 90);
    m_poProcess->m_fn_vTransferOfferSolved(m_fn_oSigning(iOther, 2));
    EXPECT_EQ(m_fn_fGet(DYN_cyclist_gene_f_moral, iOther), 100.0f);
}

// The renewal's lift is drawn anew each time, from 15 to 40 points: over many renewals the
// lowest and the highest come near both ends and never pass them.
TEST_F(TransferProcessTest, ARenewalsMoralLiftIsDrawnFromFifteenToForty)
{
    // A fixed seed makes the 150 draws the same in each run, so the narrow bounds below cannot
    // fail by chance from one run to the next.
    CRandom_fnSetRunSeed(5);
    const int iRider = m_fn_aiGetRiders(g_iPlayerTeam, false).at(0);
    float fLowest = 100.0f;
    float fHighest = 0.0f;
    for (int i = 0; i < 150; ++i)
    {
        // Starting from 0, the moral after the signing is the lift itself, and the cap of 100
        // cannot cut it.
        m_fn_vSetFloat(DYN_cyclist_gene_f_moral, iRider, 0);
        m_poProcess->m_fn_vTransferOfferSolved(m_fn_oSigning(iRider, g_iPlayerTeam));
        fLowest = std::min(fLowest, m_fn_fGet(DYN_cyclist_gene_f_moral, iRider));
        fHighest = std::max(fHighest, m_fn_fGet(DYN_cyclist_gene_f_moral, iRider));
    }
    // Gives up the fixed seed, so that it does not reach the tests that follow.
    CRandom_fnClearRunSeed();
    EXPECT_GE(fLowest, 15.0f);
    // The range spans 25 points. If the draws are even, 150 of them miss the lowest point in about
    // 0.2 percent of the runs, and the highest point as rarely.
    EXPECT_LT(fLowest, 16.0f);
    EXPECT_LE(fHighest, 40.0f);
    EXPECT_GT(fHighest, 39.0f);
}

TEST_F(TransferProcessTest, APurchaseByThePlayersTeamTellsTheMediaAndTheManager)
{
    const int iRider = m_fn_aiGetRiders(2, false).at(0);
    SSolvedOffer oOffer = m_fn_oSigning(iRider, g_iPlayerTeam);
    oOffer.fMoneyToBuy = 50000;
    oOffer.fExtraAmount = 5000;
    // Fired as a signal instead of called, so the test also covers the connection of the process
    // to it.
    RegFire1(TransferOfferSolved(), oOffer);
    EXPECT_TRUE(m_fn_bFired('M', iRider));
    EXPECT_TRUE(m_fn_bFired('X', iRider));
    ASSERT_EQ(m_aoFinance.size(), 1u);
    EXPECT_EQ(m_aoFinance[0].m_iOld, 2);
    EXPECT_EQ(m_aoFinance[0].m_fReceived, 50000.0f);
    // The extra amount is paid by the buyer but does not reach the old team: 50000 + 5000 = 55000
    // paid, 50000 received.
    EXPECT_EQ(m_aoFinance[0].m_fPaid, 55000.0f);
    // The signature, tomorrow, on the list and in a new record and contract.
    EXPECT_EQ(m_fn_iGet(DYN_search_list_fkIDcyclist_signed, oOffer.iSearchList), iRider);
    EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_signature_date, oOffer.iSearchList), m_iToday + g_iOneDay);
    const int iRecord = m_fn_iGet(DYN_cyclist_fkIDnext_year, iRider);
    ASSERT_NE(iRecord, 0);
    EXPECT_EQ(m_fn_iGet(DYN_next_year_fkIDteam, iRecord), g_iPlayerTeam);
    // The new contract hangs on the next-season record; the rider's own contract column still
    // belongs to the season under way.
    const int iContract = m_fn_iGet(DYN_next_year_fkIDcontract_cyclist, iRecord);
    EXPECT_EQ(m_fn_iGet(DYN_contract_cyclist_fkIDteam, iContract), g_iPlayerTeam);
    // A length of 2 signed during 2007 covers 2008 and 2009, so it ends on 1 November 2009.
    EXPECT_EQ(m_fn_iGet(DYN_contract_cyclist_gene_i_date_end, iContract), SystemTime::s_fn_iMakeTime(2009, 11, 1));
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, iRider), 2) << "he moves at the inter-season";
}

TEST_F(TransferProcessTest, ANegativePurchaseAmountIsReportedAndBookedAsNothing)
{
    SSolvedOffer oOffer = m_fn_oSigning(m_fn_aiGetRiders(2, false).at(0), 3);
    oOffer.fMoneyToBuy = -1000;
    // Empties the reports made so far, so that the one looked for below comes from this
    // settlement.
    m_fn_astrTakeReports();
    m_poProcess->m_fn_vTransferOfferSolved(oOffer);
    EXPECT_TRUE(m_fn_bReported("Offre r\xe9solue, mais le montant de l'achat est n\xe9gatif"));
    ASSERT_EQ(m_aoFinance.size(), 1u);
    EXPECT_EQ(m_aoFinance[0].m_fReceived, 0.0f);
}

TEST_F(TransferProcessTest, ATeamBoughtOutLooksForAReplacementUntilChristmas)
{
    const std::vector<int> aiContracted = m_fn_aiGetRiders(2, true);
    ASSERT_GE(aiContracted.size(), 2u);
    // The signing itself uses another status, so a replacement list with this one shows that the
    // status came from the record of the rider who left.
    for (int iCyclist : aiContracted)
        m_fn_vSet(DYN_next_year_fkIDstatut, m_fn_iGet(DYN_cyclist_fkIDnext_year, iCyclist), GM2_STATUS_LUXE);
    // Signed on 25 December, the signature falls on the 26th: too late.
    m_fn_vSetTurn(12, 26);
    // The 1 is the list that m_fn_oSigning adds for the buyer. An unchanged count after the
    // settlement then means that no replacement is sought.
    const std::size_t uiLists = m_fn_aiGetKeys(DYN_search_list_IDsearch_list).size() + 1;
    m_poProcess->m_fn_vTransferOfferSolved(m_fn_oSigning(aiContracted[0], 3));
    EXPECT_EQ(m_fn_aiGetKeys(DYN_search_list_IDsearch_list).size(), uiLists);

    m_fn_vSetTurn(12, 20);
    m_poProcess->m_fn_vTransferOfferSolved(m_fn_oSigning(aiContracted[1], 3));
    const std::vector<int> aiLists = m_fn_aiGetKeys(DYN_search_list_IDsearch_list);
    // The count now holds the second signing's own list and the replacement list. If there were 10
    // lists at the start, uiLists is 11 and 13 are expected.
    ASSERT_EQ(aiLists.size(), uiLists + 2);
    // New rows come last, so the last key is the replacement list, and it belongs to the team that
    // lost the rider.
    EXPECT_EQ(m_fn_iGet(DYN_search_list_fkIDteam, aiLists.back()), 2);
    EXPECT_EQ(m_fn_iGet(DYN_search_list_fkIDstatut, aiLists.back()), GM2_STATUS_LUXE);
    // After the season's end the riders move at once.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, aiContracted[1]), 3);
}

TEST_F(TransferProcessTest, AWinterSigningChangesTeamAtOnceAndKeepsARecordOnlyBeyondOneYear)
{
    // With this end the January date is not after the season, so the immediate move comes from the
    // winter date and not from the rule for signings after the season's end.
    m_iSeasonEnd = SystemTime::s_fn_iMakeTime(2008, 10, 20);
    m_fn_vSetTurn(1, 15);
    const std::vector<int> aiFree = m_fn_aiGetRiders(2, false);
    ASSERT_GE(aiFree.size(), 2u);
    m_poProcess->m_fn_vTransferOfferSolved(m_fn_oSigning(aiFree[0], 3, 1));
    m_poProcess->m_fn_vTransferOfferSolved(m_fn_oSigning(aiFree[1], 3, 2));
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, aiFree[0]), 3);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, aiFree[1]), 3);
    // One year is used up by the season under way, so nothing is left to record for the next one.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDnext_year, aiFree[0]), 0);
    const int iRecord = m_fn_iGet(DYN_cyclist_fkIDnext_year, aiFree[1]);
    ASSERT_NE(iRecord, 0);
    // The record only says where he rides next season. His contract is already the current one,
    // held by the rider's own row, so the record carries none.
    EXPECT_EQ(m_fn_iGet(DYN_next_year_fkIDcontract_cyclist, iRecord), 0);
    EXPECT_EQ(m_fn_iGet(DYN_next_year_fkIDteam, iRecord), 3);
    // The contract now counts for this season: it ends a year earlier.
    EXPECT_EQ(m_fn_iGet(DYN_contract_cyclist_gene_i_date_end, m_fn_iGet(DYN_cyclist_fkIDcontract_cyclist, aiFree[0])),
              SystemTime::s_fn_iMakeTime(2007, 11, 1));
    EXPECT_EQ(m_fn_iGet(DYN_contract_cyclist_gene_i_date_end, m_fn_iGet(DYN_cyclist_fkIDcontract_cyclist, aiFree[1])),
              SystemTime::s_fn_iMakeTime(2008, 11, 1));
    // The change of team is also noted in the moral history, with the new team.
    EXPECT_NE(std::find(m_aoMoralHistory.begin(), m_aoMoralHistory.end(), std::make_pair(aiFree[0], 3)),
              m_aoMoralHistory.end());
}

TEST_F(TransferProcessTest, ARelegationVoidsTheContractAtTheInterSeason)
{
    const int iRider = m_fn_aiGetRiders(2, false).at(0);
    // Team 3 is put in division 11 while the contract carries the clause; team 4 below has the
    // same clause but stays in division 10. The division alone makes the difference.
    m_fn_vSet(DYN_team_fkIDdivision, 3, 11);
    m_fn_iAddRecord(iRider, 3, GM2_STATUS_LUXE, 1, m_fn_iAddContract(iRider, 3, 1));
    // The first rider has a record by now and has dropped out of this list, so position 1 is
    // another rider.
    const int iKept = m_fn_aiGetRiders(2, false).at(1);
    m_fn_iAddRecord(iKept, 4, GM2_STATUS_LUXE, 1, m_fn_iAddContract(iKept, 4, 1));
    m_fn_vSet(DYN_team_fkIDdivision, 4, 10);
    m_fn_astrTakeReports();
    m_poProcess->m_fn_vOnInterSeason();
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, iRider), 61);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, iKept), 4);
    // A single item for two clauses: the contract that was kept makes no such news.
    const std::vector<SRecordedNews> aoNews = m_fn_aoGetNews(977);
    ASSERT_EQ(aoNews.size(), 1u);
    EXPECT_EQ(aoNews[0].m_iObject, 978);
}

TEST_F(TransferProcessTest, ThePlayersTeamKeepsItsMostRecentSigningsUpToThirtyRiders)
{
    // 25 riders stay in the player's team; the others of his team leave it.
    std::vector<int> aiStaying = m_fn_aiGetRiders(g_iPlayerTeam, true);
    for (int iCyclist : m_fn_aiGetRiders(g_iPlayerTeam, false))
        if (aiStaying.size() < 25u)
        {
            // Fills up to 25 from the riders without a record. With 18 recorded at the start, 7
            // are added.
            m_fn_iAddRecord(iCyclist, g_iPlayerTeam, GM2_STATUS_EQUIPIER, 3);
            aiStaying.push_back(iCyclist);
        }
    // Riders beyond the 25th lose their link and so leave the team. The minimum keeps the start of
    // the range from passing the end when there are fewer than 25.
    for (int iCyclist : std::vector<int>(aiStaying.begin() + std::min<std::size_t>(25, aiStaying.size()), aiStaying.end()))
        m_fn_vSet(DYN_cyclist_fkIDnext_year, iCyclist, 0);
    aiStaying.resize(std::min<std::size_t>(25, aiStaying.size()));
    // A rider of the team may have a record for another team; all that are left are pointed at the
    // player's team, so that exactly these 25 stay.
    for (int iCyclist : m_fn_aiGetRiders(g_iPlayerTeam, true))
        m_fn_vSet(DYN_next_year_fkIDteam, m_fn_iGet(DYN_cyclist_fkIDnext_year, iCyclist), g_iPlayerTeam);
    ASSERT_EQ(aiStaying.size(), 25u);
    // 8 riders of team 2 signed for it, on the 1st to the 8th of October.
    const std::vector<int> aiIncoming = m_fn_aiGetRiders(2, false);
    ASSERT_GE(aiIncoming.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        const int iCyclist = aiIncoming[i];
        m_fn_iAddRecord(iCyclist, g_iPlayerTeam, GM2_STATUS_EQUIPIER, 3, m_fn_iAddContract(iCyclist, g_iPlayerTeam, 0));
        const int iList = m_fn_iAddList(g_iPlayerTeam, GM2_STATUS_EQUIPIER, m_fn_iDate(9, 1), 1);
        m_fn_vSet(DYN_search_list_fkIDcyclist_signed, iList, iCyclist);
        // Multiplying by 3 modulo 8 gives each day once but out of order: 1, 4, 7, 2, 5, 8, 3, 6.
        // Keeping the riders by key order instead of by signature date would therefore fail.
        m_fn_vSet(DYN_search_list_gene_i_signature_date, iList, m_fn_iDate(10, 1 + (i * 3) % 8));
    }
    m_fn_vSetTurn(10, 25);
    m_poProcess->m_fn_vOnInterSeason();

    int iInPlayerTeam = 0;
    for (int iCyclist : m_fn_aiGetKeys(DYN_cyclist_IDcyclist))
        iInPlayerTeam += m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist) == g_iPlayerTeam;
    // 25 staying and 8 incoming make 33, which is 3 over the limit of 30.
    EXPECT_EQ(iInPlayerTeam, 30);
    std::vector<int> aiRefused;
    for (int i = 0; i < 8; ++i)
    {
        const int iDay = 1 + (i * 3) % 8;
        // The three oldest signatures, on days 1 to 3 (i = 0, 3 and 6), are refused and those
        // riders go to team 61.
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, aiIncoming[i]), iDay > 3 ? g_iPlayerTeam : 61) << iDay;
        if (iDay <= 3)
            aiRefused.push_back(aiIncoming[i]);
    }
    const std::vector<SRecordedNews> aoNews = m_fn_aoGetNews(1136);
    ASSERT_EQ(aoNews.size(), 3u);
    // Field 10 of the news holds the rider's key; each item must be about one of the refused
    // riders.
    for (const SRecordedNews& roNews : aoNews)
        EXPECT_NE(std::find(aiRefused.begin(), aiRefused.end(), roNews.m_aiFields.at(10)), aiRefused.end());
}

TEST_F(TransferProcessTest, OnTenthOctoberThePlayerHearsOfTheRidersTooMany)
{
    std::vector<int> aiRiders;
    // Candidates are riders of other teams who are not yet signed for next season.
    for (int iCyclist : m_fn_aiGetKeys(DYN_cyclist_IDcyclist))
        if (m_fn_iGet(DYN_cyclist_fkIDnext_year, iCyclist) == 0 && m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist) != g_iPlayerTeam)
            aiRiders.push_back(iCyclist);
    // Counts next season's team by the records, whatever team the riders have now, so renewals and
    // arrivals both count.
    int iCount = 0;
    for (int iCyclist : m_fn_aiGetKeys(DYN_cyclist_IDcyclist))
    {
        const int iRecord = m_fn_iGet(DYN_cyclist_fkIDnext_year, iCyclist);
        if (iRecord != 0 && m_fn_iGet(DYN_next_year_fkIDteam, iRecord) == g_iPlayerTeam)
            ++iCount;
    }
    for (int iCyclist : aiRiders)
        if (iCount < 31)
        {
            m_fn_iAddRecord(iCyclist, g_iPlayerTeam, GM2_STATUS_EQUIPIER, 3, m_fn_iAddContract(iCyclist, g_iPlayerTeam, 0));
            const int iList = m_fn_iAddList(g_iPlayerTeam, GM2_STATUS_EQUIPIER, m_fn_iDate(9, 1), 1);
            m_fn_vSet(DYN_search_list_fkIDcyclist_signed, iList, iCyclist);
            // Adding the running count gives each signing its own day. The last one, at a count of
            // 30, falls on 2 October, still before the check.
            m_fn_vSet(DYN_search_list_gene_i_signature_date, iList, m_fn_iDate(9, 2) + iCount * g_iOneDay);
            ++iCount;
        }
    // 31 is the smallest number above the limit of 30, so exactly one rider must be named in the
    // news.
    ASSERT_EQ(iCount, 31);
    m_fn_vSetTurn(10, 10);
    m_poProcess->m_fn_vCheckPlayerTeamSize();
    const std::vector<SRecordedNews> aoNews = m_fn_aoGetNews(1140);
    ASSERT_EQ(aoNews.size(), 1u);
    EXPECT_EQ(aoNews[0].m_aiCyclists.size(), 1u);
}

TEST_F(TransferProcessTest, APrecontactIsAnsweredOnItsDayAndAStaleOneDeletedWithoutNews)
{
    const std::vector<int> aiRiders = m_fn_aiGetRiders(2, false);
    auto fnAddPrecontact = [&](int _iCyclist, int _iDate) {
        const int iRow = m_fn_iAddRow(DYN_precontact_IDprecontact);
        m_fn_vSet(DYN_precontact_gene_i_answer_date, iRow, _iDate);
        m_fn_vSet(DYN_precontact_fkIDcyclist, iRow, _iCyclist);
    };
    // Three cases around the day: an answer date already past, one that is due, and one still to
    // come.
    fnAddPrecontact(aiRiders.at(0), m_iTurn - g_iOneDay);
    fnAddPrecontact(aiRiders.at(1), m_iTurn);
    fnAddPrecontact(aiRiders.at(2), m_iTurn + g_iOneDay);
    m_fn_astrTakeReports();
    Transfer::m_fn_vAnswerPrecontacts(m_iTurn);
    // The literal is split after the escape because a hexadecimal escape takes in all hex digits
    // that follow, and the "c" of the next word is one.
    EXPECT_TRUE(m_fn_bReportedOnce("On a une date de pr\xe9" "contact dans la base inf\xe9rieure a la date courante"));
    ASSERT_EQ(m_aoNews.size(), 1u);
    // The rider's answer may go either way, so both texts are accepted.
    EXPECT_TRUE(m_aoNews[0].m_iText == 973 || m_aoNews[0].m_iText == 974);
    EXPECT_EQ(m_aoNews[0].m_iSenderType, 2);
    EXPECT_EQ(m_aoNews[0].m_aiFields.at(10), aiRiders[1]);
    const std::vector<int> aiLeft = m_fn_aiGetKeys(DYN_precontact_IDprecontact);
    // The stale one and the answered one are both deleted; only tomorrow's is left.
    ASSERT_EQ(aiLeft.size(), 1u);
    EXPECT_EQ(m_fn_iGet(DYN_precontact_fkIDcyclist, aiLeft[0]), aiRiders[2]);
}

TEST_F(TransferProcessTest, ASigningWithdrawsTheListsOtherOffersAndTheOtherListsOffersToTheRider)
{
    const std::vector<int> aiRiders = m_fn_aiGetRiders(61, false);
    const int iSigned = aiRiders.at(0), iOther = aiRiders.at(1);
    // Team 2's list was signed on the day that is turned, which makes the other offers around it
    // obsolete.
    const int iList = m_fn_iAddList(2, GM2_STATUS_EQUIPIER, m_iTurn - 10 * g_iOneDay, 2);
    m_fn_vSet(DYN_search_list_fkIDcyclist_signed, iList, iSigned);
    m_fn_vSet(DYN_search_list_gene_i_signature_date, iList, m_iTurn);
    m_fn_iAddOffer(iList, 0, iSigned, m_iTurn - 5 * g_iOneDay, m_iTurn - g_iOneDay);
    // The contact is still to come, so withdrawing it clears the contact date before the rider
    // hears of it.
    const int iToOther = m_fn_iAddOffer(iList, 1, iOther, m_iTurn + g_iOneDay, g_iNoDate);
    const int iElsewhere = m_fn_iAddList(3, GM2_STATUS_EQUIPIER, m_iTurn - 10 * g_iOneDay, 1);
    // This rider was already contacted and owes an answer in two days; here the decision date is
    // what has to go.
    const int iFromElsewhere = m_fn_iAddOffer(iElsewhere, 0, iSigned, m_iTurn - 2 * g_iOneDay, m_iTurn + 2 * g_iOneDay);
    // The buy-out hangs on the offer from team 3 and has all its dates ahead, so it must fall
    // together with that offer.
    const int iBuyOut = m_fn_iAddBuyOut(iFromElsewhere, 1000, 0, 0, m_iTurn + g_iOneDay, m_iTurn + 2 * g_iOneDay,
                                        m_iTurn + 3 * g_iOneDay);
    const int iPrecontact = m_fn_iAddRow(DYN_precontact_IDprecontact);
    m_fn_vSet(DYN_precontact_fkIDcyclist, iPrecontact, iSigned);
    m_fn_vSet(DYN_precontact_gene_i_answer_date, iPrecontact, m_iTurn + 5 * g_iOneDay);

    m_poProcess->m_fn_vWithdrawObsoleteOffers(m_iTurn);
    // Withdrawn offers keep their rows and lose the dates that would trigger them. The precontact,
    // in contrast, is deleted.
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_contact_date, iToOther), g_iNoDate);
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_decision_date, iFromElsewhere), g_iNoDate);
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_team_gene_i_send_date, iBuyOut), g_iNoDate);
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_team_gene_i_final_answer_date, iBuyOut), g_iNoDate);
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_team_gene_i_temporary_answer_date, iBuyOut), g_iNoDate);
    EXPECT_TRUE(m_fn_aiGetKeys(DYN_precontact_IDprecontact).empty());
}

TEST_F(TransferProcessTest, ASackedRiderLeavesForTheRidersWithoutTeamAndHisTeamPays)
{
    const int iRider = m_fn_aiGetRiders(2, true).at(0);
    // Read before the sacking, which clears the rider's link to it.
    const int iContract = m_fn_iGet(DYN_cyclist_fkIDcontract_cyclist, iRider);
    const float fAccount = m_fn_fGet(DYN_team_finan_f_transfer_purchases_month, 2);
    RegFire2(TransferFireCyclist(), iRider, 20000.0f);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, iRider), 61);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcontract_cyclist, iRider), 0);
    // The contract row itself is gone, not only the rider's link to it.
    EXPECT_FALSE(DBS_CAccessor(m_poDatabase.get(), DYN_contract_cyclist_IDcontract_cyclist).IsKey(iContract));
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDnext_year, iRider), 0);
    // The compensation is taken off the team's monthly purchases account, so a cost makes that
    // value smaller.
    EXPECT_EQ(m_fn_fGet(DYN_team_finan_f_transfer_purchases_month, 2), fAccount - 20000.0f);

    // A rider signed elsewhere for next season keeps that signing.
    const int iSignedElsewhere = m_fn_aiGetRiders(2, false).at(0);
    const int iRecord =
        m_fn_iAddRecord(iSignedElsewhere, 3, GM2_STATUS_LUXE, 1, m_fn_iAddContract(iSignedElsewhere, 3, 0));
    // His record names team 3 and not the team that sacks him, so the link must survive.
    m_poProcess->m_fn_vTransferFireCyclist(iSignedElsewhere, 0.0f);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, iSignedElsewhere), 61);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDnext_year, iSignedElsewhere), iRecord);
}

TEST_F(TransferProcessTest, ABadlyTakenProposalLowersTheMoralNeverBelowNothing)
{
    const int iRider = m_fn_aiGetRiders(g_iPlayerTeam, false).at(0);
    m_fn_vSetFloat(DYN_cyclist_gene_f_moral, iRider, 50);
    RegFire1(TransferOfferBadlyTaken(), iRider);
    // The loss is 5 to 20 points: from 50 the moral ends between 30 and 45.
    EXPECT_GE(m_fn_fGet(DYN_cyclist_gene_f_moral, iRider), 30.0f);
    EXPECT_LE(m_fn_fGet(DYN_cyclist_gene_f_moral, iRider), 45.0f);
    EXPECT_EQ(m_fn_aoGetNews(1005).size(), 1u);
    // From 2 even the smallest loss of 5 would give -3, so the result must stop at 0.
    m_fn_vSetFloat(DYN_cyclist_gene_f_moral, iRider, 2);
    m_poProcess->m_fn_vTransferOfferBadlyTaken(iRider);
    EXPECT_EQ(m_fn_fGet(DYN_cyclist_gene_f_moral, iRider), 0.0f);
}

TEST_F(TransferProcessTest, TheInitPlacesEveryTeamsRidersAndRebuildsTheRecordsFromTheContracts)
{
    m_poProcess->m_fn_vOnInit();
    for (int iCyclist : m_fn_aiGetKeys(DYN_cyclist_IDcyclist))
    {
        const int iTeam = m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist);
        // Teams 61 and 62 and the retiring riders are left out, as the rules checked below are for
        // riders who go on in a real team.
        if (iTeam == 61 || iTeam == 62 || m_fn_iGet(DYN_cyclist_gene_i_retiring, iCyclist) != 0)
            continue;
        EXPECT_NE(m_fn_iGet(DYN_cyclist_fkIDstatut, iCyclist), 0) << iCyclist;
        const int iEnd = m_fn_iGet(DYN_contract_cyclist_gene_i_date_end, m_fn_iGet(DYN_cyclist_fkIDcontract_cyclist, iCyclist));
        // A record is expected exactly when the contract outlasts 2007: an end on 1 November 2008
        // gives one, an end on 1 November 2007 gives none.
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDnext_year, iCyclist) != 0, iEnd > SystemTime::s_fn_iMakeTime(2008, 1, 1))
            << iCyclist;
    }
}

TEST_F(TransferProcessTest, TheDayTurnsOfTheSummerBuildTheListsAndTheFirstOfJanuaryClearsThem)
{
    m_poProcess->m_fn_vOnInit();
    m_fn_astrTakeReports();
    SystemTime oDate;
    for (int iDay = 1; iDay <= 20; ++iDay)
    {
        m_fn_vSetTurn(7, iDay);
        // The date handed over must be the same day as the turn set above, since the process also
        // asks for the current date through a signal.
        oDate.m_fn_vSetTimeUTC(m_iTurn);
        m_poProcess->m_fn_vOnDayTurn(oDate);
    }
    EXPECT_FALSE(m_fn_aiGetKeys(DYN_search_list_IDsearch_list).empty());
    bool bContacted = false;
    // One offer with a contact date is enough, as the loop only collects whether any was planned.
    for (int iOffer : m_fn_aiGetKeys(DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist))
        bContacted = bContacted || m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_contact_date, iOffer) != g_iNoDate;
    EXPECT_TRUE(bContacted);

    // The season's end moves on with the year. Left at 20 October 2007, it would make 1 January
    // 2008 count as after the season.
    m_iSeasonEnd = SystemTime::s_fn_iMakeTime(2008, 10, 20);
    m_iTurn = SystemTime::s_fn_iMakeTime(2008, 1, 1);
    // The current date is still the day before while the day is being turned.
    m_iToday = m_iTurn - g_iOneDay;
    oDate.m_fn_vSetTimeUTC(m_iTurn);
    m_poProcess->m_fn_vOnDayTurn(oDate);
    EXPECT_TRUE(m_fn_aiGetKeys(DYN_search_list_IDsearch_list).empty());
    EXPECT_TRUE(m_fn_aiGetKeys(DYN_transfer_team_to_team_IDtransfer_team_to_team).empty());
}

TEST_F(TransferProcessTest, TheYearTurnClearsTheMarketAndRebuildsTheRecordsBeforeTheNewYearsFirstDay)
{
    m_poProcess->m_fn_vOnInit();
    const int iList = m_fn_iAddList(2, GM2_STATUS_EQUIPIER, m_fn_iDate(12, 1), 0);
    m_fn_vSet(DYN_search_list_fkIDcyclist_signed, iList, 1);
    const int iPrecontact = m_fn_iAddRow(DYN_precontact_IDprecontact);
    m_fn_vSet(DYN_precontact_fkIDcyclist, iPrecontact, 2);
    // The answer date lies after the new year, so the row can be neither due nor stale on 1
    // January; if it is gone, the clearing of the market removed it.
    m_fn_vSet(DYN_precontact_gene_i_answer_date, iPrecontact, SystemTime::s_fn_iMakeTime(2008, 1, 10));
    // The manager turns the year before the day, both on the new date.
    m_iToday = m_fn_iDate(12, 31);
    m_iSeasonEnd = SystemTime::s_fn_iMakeTime(2008, 10, 20);
    SystemTime oNewYear;
    oNewYear.m_fn_vSetTimeUTC(SystemTime::s_fn_iMakeTime(2008, 1, 1));
    m_fn_astrTakeReports();
    // The year must be turned first: the day turn of 1 January then works on the cleared market
    // and the new records.
    m_poProcess->m_fn_vOnYearTurn(oNewYear);
    m_poProcess->m_fn_vOnDayTurn(oNewYear);
    EXPECT_TRUE(m_fn_aiGetKeys(DYN_search_list_IDsearch_list).empty());
    EXPECT_TRUE(m_fn_aiGetKeys(DYN_precontact_IDprecontact).empty());
    for (int iCyclist : m_fn_aiGetKeys(DYN_cyclist_IDcyclist))
    {
        const int iTeam = m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist);
        if (iTeam == 61 || iTeam == 62)
            continue;
        const int iEnd = m_fn_iGet(DYN_contract_cyclist_gene_i_date_end, m_fn_iGet(DYN_cyclist_fkIDcontract_cyclist, iCyclist));
        // The same rule as at the init, one year on: only a contract that runs beyond 1 January
        // 2009 gives a record, so one ending on 1 November 2008 no longer does.
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDnext_year, iCyclist) != 0, iEnd > SystemTime::s_fn_iMakeTime(2009, 1, 1))
            << iCyclist;
    }
}

TEST_F(TransferProcessTest, InDebugModeTheCalendarWritesItsBannersAndSettlementsToTheTransferLog)
{
    // The log lines checked below are written in debug mode, so the option is set before the first
    // call to the process.
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    m_poProcess->m_fn_vOnInit();
    SystemTime oDate;
    m_fn_vSetTurn(7, 1);
    oDate.m_fn_vSetTimeUTC(m_iTurn);
    m_poProcess->m_fn_vOnDayTurn(oDate);
    const int iRider = m_fn_aiGetRiders(g_iPlayerTeam, false).at(0);
    // The same rider is renewed, offended and then sacked, so that each of these settlements
    // leaves its line in the log.
    m_poProcess->m_fn_vTransferOfferSolved(m_fn_oSigning(iRider, g_iPlayerTeam));
    m_poProcess->m_fn_vTransferOfferBadlyTaken(iRider);
    m_poProcess->m_fn_vTransferFireCyclist(iRider, 1000.0f);
    m_fn_vSetTurn(10, 10);
    m_poProcess->m_fn_vCheckPlayerTeamSize();
    m_poProcess->m_fn_vOnInterSeason();
    // Read once after the last step. The text comes back in code page 1252, which is why the
    // accented letter below is a single byte.
    const std::string strLog = m_fn_strTransferLog();
    // Each entry is looked for as a part of the log, so names and numbers that follow it do not
    // matter, nor does the order of the lines. The day banner writes the day before the month: 1,7
    // is 1 July.
    for (const char* szLine :
         {"========================================== INIT ===============================================",
          "======================================= DAY TURN 1,7 ========================================",
          "Calcul des rangs des cyclistes", " Augmentation du moral sur renouvellement ",
          "Proposition de contrat mal prise par ", " Licenciement de ", "$$$ Budget ",
          "    Avertissement au 10 octobre : Nombre de coureurs dans l'\xe9quipe : ",
          "INERSAISON : Le joueur va essayer de signer "})
        EXPECT_NE(strLog.find(szLine), std::string::npos) << szLine;
}

} // namespace
