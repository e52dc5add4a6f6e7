// The rider evaluation: salary and value by rank, the status demanded, the potential factor,
// the contract length drawn, rounding, the wishes read from the database (sprinter, clause,
// request modifier), the buy price, the former team, and the wishes given to the menus and to
// TransferGetCyclistWishes; on the transfer_offers fixture.
#include "manager/transfer/CyclistOffer.h"

#include "manager/transfer/GameProcess_Transfer_IA.h"
#include "manager/transfer/TeamOffer.h"
#include "manager/transfer/TransferTestSupport.h"

namespace {

TEST_F(TransferTest, TheSalaryWishIsTheLargestPartialWishRounded)
{
    struct SCase
    {
        int m_iRank5, m_iRank6, m_iRank1, m_iRank4;
        float m_fWish;
    };
    const SCase aoCases[] = {
        // Four ranks 0: partial wishes 120000, 100000 and 80000.
        {0, 0, 0, 0, 120000},
        {1000, 1000, 0, 1000, 120000},
        {0, 1000, 1000, 1000, 100000},
        {1000, 0, 1000, 1000, 100000},
        {1000, 1000, 1000, 0, 80000},
        // Type 1 halfway between 5 and 25: 80000 + (20000 - 80000) * 0.5.
        {500, 500, 15, 500, 50000},
        // 59000 (type 1), 76000 (rank 3 of type 5) and 4750 (type 4): 76000 rounds to 80000.
        {3, 40, 12, 200, 80000},
        {350, 350, 350, 350, 1500},
        {400, 400, 400, 400, 1000},
        {1000, 1000, 1000, 1000, 1000},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(CCyclistOffer::m_fn_fGetSalaryWish(roCase.m_iRank5, roCase.m_iRank6, roCase.m_iRank1, roCase.m_iRank4),
                  roCase.m_fWish)
            << roCase.m_iRank5 << " " << roCase.m_iRank6 << " " << roCase.m_iRank1 << " " << roCase.m_iRank4;
    EXPECT_TRUE(m_fn_astrTakeReports().empty());

    // A rank beyond every bound reads the row of bound 400.
    EXPECT_EQ(CCyclistOffer::m_fn_fGetSalaryWish(INT_MAX, INT_MAX, INT_MAX, INT_MAX), 1000.0f);
    const std::vector<std::string> astrReports = m_fn_astrTakeReports();
    ASSERT_EQ(astrReports.size(), 3u);
    EXPECT_NE(astrReports.front().find("Le rang n'a pas \xe9t\xe9 trouv\xe9 dans le tableau"), std::string::npos);
}

TEST_F(TransferTest, TheValueFallsWithAgeAndFollowsTheSeasonsThenIsRounded)
{
    struct SCase
    {
        int m_iAge, m_iQuality, m_iQualityLastYear;
        float m_fValue;
    };
    // Rank 75 of type 1 is worth 1000000.
    const SCase aoCases[] = {
        {25, 3, 3, 1000000}, {30, 3, 3, 1000000}, {32, 3, 3, 650000}, {34, 3, 3, 300000}, {40, 3, 3, 10000},
        {32, 1, 1, 850000},  {32, 5, 5, 450000},  {25, 2, 5, 1000000}, {25, 1, 3, 1200000}, {25, 4, 2, 950000},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(CCyclistOffer::m_fn_fGetCyclistValue(roCase.m_iAge, 500, 500, 75, 500, roCase.m_iQuality,
                                                       roCase.m_iQualityLastYear),
                  roCase.m_fValue)
            << "age " << roCase.m_iAge << " qualities " << roCase.m_iQuality << " " << roCase.m_iQualityLastYear;
    EXPECT_EQ(CCyclistOffer::m_fn_fGetCyclistValue(25, 0, 0, 0, 0, 3, 3), 6000000.0f);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());

    // Bad quality ids: below 1 no quality factor at all; above 5 that season's part only.
    EXPECT_EQ(CCyclistOffer::m_fn_fGetCyclistValue(25, 500, 500, 75, 500, 0, 1), 1000000.0f);
    EXPECT_TRUE(m_fn_bReportedOnce("Mauvais ids de qualit\xe9 de saisons"));
    EXPECT_EQ(CCyclistOffer::m_fn_fGetCyclistValue(25, 500, 500, 75, 500, 6, 1), 1100000.0f);
    EXPECT_TRUE(m_fn_bReportedOnce("fkIDseason_quality INVALIDE"));
    EXPECT_EQ(CCyclistOffer::m_fn_fGetCyclistValue(25, 500, 500, 75, 500, 1, 9), 1200000.0f);
    EXPECT_TRUE(m_fn_bReportedOnce("fkIDseason_quality INVALIDE"));
}

TEST_F(TransferTest, ThePotentialFactorOfAYoungRider)
{
    struct SCase
    {
        int m_iPotential, m_iAge;
        float m_fFactor;
    };
    const SCase aoCases[] = {
        {8, 20, 3.0f}, {8, 22, 2.2f}, {8, 25, 1.0f}, {8, 24, 1.4f}, {8, 17, 3.0f},  {1, 20, 0.25f},
        {1, 22, 0.55f}, {4, 20, 1.0f}, {5, 20, 1.25f}, {6, 21, 1.4f}, {7, 20, 2.0f}, {3, 40, 1.0f},
        // Past 24 the potential is not even read.
        {0, 25, 1.0f}, {12, 30, 1.0f},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_NEAR(CCyclistOffer::m_fn_fGetPotentialFactor(roCase.m_iPotential, roCase.m_iAge), roCase.m_fFactor, 1e-5f)
            << "potential " << roCase.m_iPotential << " age " << roCase.m_iAge;
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
    for (int iPotential : {0, 9, -1})
    {
        EXPECT_EQ(CCyclistOffer::m_fn_fGetPotentialFactor(iPotential, 20), 1.0f);
        EXPECT_TRUE(m_fn_bReportedOnce("Potentiel non valide plac\xe9 en parametre")) << iPotential;
    }
}

TEST_F(TransferTest, TheStatusARiderDemandsByRankAgeAndTeamLevel)
{
    struct SCase
    {
        int m_iBestRank, m_iAge, m_iLevel, m_iStatus;
    };
    const SCase aoCases[] = {
        {110, 21, 3, 6}, {110, 22, 3, 8}, {0, 30, 1, 1},   {10, 30, 18, 1},  {10, 30, 19, 0},  {10, 30, 21, 1},
        {10, 30, 23, 0}, {11, 30, 12, 4}, {25, 30, 13, 1}, {26, 30, 1, 5},   {60, 30, 34, 1},  {60, 30, 36, 0},
        {80, 30, 10, 5}, {80, 19, 4, 6},  {100, 30, 40, 4}, {130, 30, 23, 5}, {151, 30, 40, 5}, {201, 30, 40, 8},
        {201, 20, 40, 6}, {5000, 18, 1, 6},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(CCyclistOffer::m_fn_iGetRequiredStatus(roCase.m_iBestRank, roCase.m_iAge, roCase.m_iLevel),
                  roCase.m_iStatus)
            << "rank " << roCase.m_iBestRank << " age " << roCase.m_iAge << " level " << roCase.m_iLevel;
}

TEST_F(TransferTest, AmountsRoundToTheNearestStepHalfAStepDown)
{
    struct SCase
    {
        float m_fAmount, m_fSalary, m_fValue;
    };
    const SCase aoCases[] = {
        {3750, 3500, 4000},        {3760, 4000, 4000},        {249, 250, 0},        {125, 0, 0},
        {50000, 50000, 50000},     {54999, 50000, 55000},     {55001, 60000, 55000}, {27500, 25000, 27000},
        {11250, 10000, 11000},     {11251, 12500, 11000},     {1000000, 1000000, 1000000},
        {1049999, 1049999.0f, 1000000}, {5250000, 5250000, 5000000}, {5250001, 5250001.0f, 5500000},
    };
    for (const SCase& roCase : aoCases)
    {
        if (roCase.m_fAmount < 1000000)
        {
            EXPECT_EQ(CCyclistOffer::m_fn_fRoundSalary(roCase.m_fAmount), roCase.m_fSalary) << roCase.m_fAmount;
        }
        EXPECT_EQ(CCyclistOffer::m_fn_fRoundValue(roCase.m_fAmount), roCase.m_fValue) << roCase.m_fAmount;
    }
    EXPECT_TRUE(m_fn_astrTakeReports().empty());

    // A negative amount is reported and rounded as it is.
    EXPECT_EQ(CCyclistOffer::m_fn_fRoundSalary(-3750), -3750.0f);
    EXPECT_TRUE(m_fn_bReportedOnce("L'arrondi sur les salaires de cyclistes ne fonctionnent pas en n\xe9gatif."));
    EXPECT_EQ(CCyclistOffer::m_fn_fRoundValue(-3750), -3000.0f);
    EXPECT_TRUE(m_fn_bReportedOnce("L'arrondi sur les valeurs de cyclistes ne fonctionnent pas en n\xe9gatif."));
}

TEST_F(TransferTest, TheContractLengthDrawnFollowsTheAgeChances)
{
    // From the reference age on, one year only.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(CCyclistOffer::m_fn_iDrawContractLength(33, 33), 1);
    struct SCase
    {
        int m_iAge;
        float m_afChances[3];
    };
    const SCase aoCases[] = {
        {20, {0.0f, 0.2f, 0.8f}}, {25, {0.1f, 0.8f, 0.1f}}, {30, {0.4f, 0.45f, 0.15f}}, {35, {0.9f, 0.0f, 0.1f}}};
    constexpr int iDraws = 4000;
    for (const SCase& roCase : aoCases)
    {
        int aiCounts[3] = {};
        for (int i = 0; i < iDraws; ++i)
        {
            const int iLength = CCyclistOffer::m_fn_iDrawContractLength(roCase.m_iAge, 40);
            ASSERT_GE(iLength, 1);
            ASSERT_LE(iLength, 3);
            ++aiCounts[iLength - 1];
        }
        for (int l = 0; l < 3; ++l)
        {
            if (roCase.m_afChances[l] == 0.0f)
                EXPECT_EQ(aiCounts[l], 0) << "age " << roCase.m_iAge << " length " << l + 1;
            else
                EXPECT_NEAR(aiCounts[l] / float(iDraws), roCase.m_afChances[l], 0.04f)
                    << "age " << roCase.m_iAge << " length " << l + 1;
        }
    }
    // The chances sum to 1 up to float rounding: no report.
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(TransferTest, TheWishesOfARiderAndTheRequestModifier)
{
    CCyclistOffer oOffer;
    oOffer.m_fn_vInit(1, false);
    EXPECT_EQ(oOffer.m_iCyclist, 1);
    EXPECT_EQ(oOffer.m_iTeam, 3);
    EXPECT_EQ(oOffer.m_iAge, 28);
    EXPECT_EQ(oOffer.m_iBestRank, 3);
    EXPECT_EQ(oOffer.m_fSalaryWish, 80000.0f);
    EXPECT_EQ(oOffer.m_iContractLengthWish, 2);
    EXPECT_EQ(oOffer.m_iSprintRank, 200);
    EXPECT_EQ(oOffer.m_iSprinter, 0);
    EXPECT_EQ(oOffer.m_iRelegationClause, 1);
    EXPECT_EQ(oOffer.m_fBuyPrice, 0.0f);
    EXPECT_EQ(oOffer.m_poTakenBy, nullptr);
    EXPECT_EQ(oOffer.m_fn_iGetTeamInterest(20), 0);
    EXPECT_EQ(oOffer.m_fn_iGetTeamInterest(21), 1);

    // A less demanding rider: his demands follow ranks 50 worse, not his sprint or clause.
    oOffer.m_fn_vComputeWishes(50);
    EXPECT_EQ(oOffer.m_iRequestModifier, 50);
    EXPECT_EQ(oOffer.m_iBestRank, 53);
    EXPECT_EQ(oOffer.m_fSalaryWish, 15000.0f);
    EXPECT_EQ(oOffer.m_iSprintRank, 200);
    EXPECT_EQ(oOffer.m_iRelegationClause, 1);
    EXPECT_EQ(oOffer.m_fn_iGetTeamInterest(20), 4);

    // A negative modifier stops at rank 0.
    m_fn_vSetRanks(1, 10, 50, 500, 500);
    oOffer.m_fn_vComputeWishes(-30);
    EXPECT_EQ(oOffer.m_iBestRank, 0);
    EXPECT_EQ(oOffer.m_fSalaryWish, 100000.0f);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(TransferTest, ASprinterByHisRankOrByHisSprint)
{
    struct SCase
    {
        int m_iRank5, m_iRank6, m_iRank1, m_iRank4;
        float m_fSprint;
        int m_iSprinter;
    };
    const SCase aoCases[] = {
        {0, 0, 0, 24, 10, 1},   {0, 0, 0, 25, 80, 0},    {300, 300, 300, 30, 75, 1}, {300, 300, 300, 30, 70, 0},
        {300, 29, 300, 30, 90, 0}, {30, 300, 300, 30, 90, 1}, {300, 300, 29, 30, 90, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        m_fn_vSetRanks(4, roCase.m_iRank5, roCase.m_iRank6, roCase.m_iRank1, roCase.m_iRank4);
        m_fn_vSetFloat(DYN_cyclist_charac_f_sprint, 4, roCase.m_fSprint);
        CCyclistOffer oOffer;
        oOffer.m_fn_vInit(4, false);
        EXPECT_EQ(oOffer.m_iSprinter, roCase.m_iSprinter)
            << roCase.m_iRank5 << " " << roCase.m_iRank6 << " " << roCase.m_iRank1 << " " << roCase.m_iRank4 << " sprint "
            << roCase.m_fSprint;
    }
}

TEST_F(TransferTest, ATopTwentyFiveRiderGetsTheRelegationClauseUntilTheSeasonIsOver)
{
    m_iSeasonEnd = SystemTime::s_fn_iMakeTime(g_iTransferYear, 10, 15);
    m_iToday = SystemTime::s_fn_iMakeTime(g_iTransferYear, 10, 13);
    CCyclistOffer oOffer;
    oOffer.m_fn_vInit(8, false);
    EXPECT_EQ(oOffer.m_iRelegationClause, 1);
    // On 14 October the next day is the season's end.
    m_iToday = SystemTime::s_fn_iMakeTime(g_iTransferYear, 10, 14);
    oOffer.m_fn_vComputeWishes(0);
    EXPECT_EQ(oOffer.m_iRelegationClause, 0);
    m_iSeasonEnd = SystemTime::s_fn_iMakeTime(g_iTransferYear, 10, 20);
    oOffer.m_fn_vComputeWishes(0);
    EXPECT_EQ(oOffer.m_iRelegationClause, 1);

    // No rank below 25: no clause, whatever the date.
    m_fn_vSetRanks(8, 25, 30, 25, 220);
    oOffer.m_fn_vComputeWishes(-20);
    EXPECT_EQ(oOffer.m_iRelegationClause, 0);
    EXPECT_EQ(oOffer.m_iBestRank, 5);
}

TEST_F(TransferTest, TheBuyPriceFollowsThePlanAndThePotential)
{
    struct SCase
    {
        int m_iCyclist;
        float m_fBuyPrice;
    };
    const SCase aoCases[] = {
        {1, 4000000.0f},   // primary leader: 2.0
        {2, 1360000.0f},   // primary protégé: 1.7
        {4, 165000.0f},    // secondary équipier: 1.1
        {5, 300000.0f},    // tertiary young: 1.0, potential 8 at 20: 3.0
        {6, 300000.0f},    // not-affiliated luxe: 1.2
        {8, 5250000.0f},   // secondary leader: 1.75
        {11, 4375000.0f},  // a player's primary leader is priced as a secondary one: 1.75
        {7, 20000.0f},     // no record
        {12, 50000.0f},    // no team, no record; potential 4 at 24: 1.0
    };
    for (const SCase& roCase : aoCases)
    {
        CCyclistOffer oOffer;
        oOffer.m_fn_vInit(roCase.m_iCyclist, true);
        EXPECT_NEAR(oOffer.m_fBuyPrice, roCase.m_fBuyPrice, roCase.m_fBuyPrice * 1e-6f) << roCase.m_iCyclist;
    }
    EXPECT_TRUE(m_fn_astrTakeReports().empty());

    // Potential 8 at 22: 2.2.
    m_fn_vSet(DYN_cyclist_gene_i_age, 5, 22);
    CCyclistOffer oYoung;
    oYoung.m_fn_vInit(5, true);
    EXPECT_NEAR(oYoung.m_fBuyPrice, 220000.0f, 0.5f);

    // A record whose status id is 0 adds no coefficient; bad index and status are reported.
    m_fn_vSet(DYN_next_year_fkIDstatut, 2, 0);
    CCyclistOffer oNoStatus;
    oNoStatus.m_fn_vInit(2, true);
    EXPECT_EQ(oNoStatus.m_fBuyPrice, 800000.0f);
    m_fn_vSet(DYN_next_year_fkIDstatut, 2, 3);
    m_fn_vSet(DYN_next_year_gene_i_affiliation, 2, 7);
    CCyclistOffer oBadRecord;
    oBadRecord.m_fn_vInit(2, true);
    EXPECT_NEAR(oBadRecord.m_fBuyPrice, 840000.0f, 0.1f);
    const std::vector<std::string> astrReports = m_fn_astrTakeReports();
    ASSERT_EQ(astrReports.size(), 2u);
    EXPECT_NE(astrReports[0].find("Pas d'eAffiliationStatus"), std::string::npos);
    EXPECT_NE(astrReports[1].find("index d'affiliation invalide"), std::string::npos);

    // A not-affiliated leader is reported and priced 1.65.
    EXPECT_NEAR(CCyclistOffer::s_fn_fTeam_GetValueCoeff(3, eAffiliationStatus_Leader), 1.65f, 1e-6f);
    EXPECT_TRUE(m_fn_bReportedOnce("s_fn_fTeam_GetValueCoeff: Un leader ne peut pas \xeatre Non Affili\xe9 !"));
}

TEST_F(TransferTest, TheValueCoefficientTable)
{
    const float aafCoeff[5][4] = {{2.0f, 1.75f, 1.65f, 1.65f}, {1.7f, 1.6f, 1.6f, 1.65f}, {1.5f, 1.25f, 1.25f, 1.2f},
                                  {1.15f, 1.1f, 1.1f, 1.05f},  {1.0f, 1.0f, 1.0f, 1.0f}};
    for (int s = 0; s < 5; ++s)
        for (int i = 0; i < 4; ++i)
        {
            if (s != 0 || i != 3)
            {
                EXPECT_EQ(CCyclistOffer::s_fn_fTeam_GetValueCoeff(i, s), aafCoeff[s][i]) << s << " " << i;
            }
        }
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(TransferTest, ARetiringRiderIsReportedAndEvaluatedAllTheSame)
{
    m_fn_vSet(DYN_cyclist_gene_i_retiring, 2, 1);
    CCyclistOffer oOffer;
    oOffer.m_fn_vInit(2, false);
    EXPECT_TRUE(m_fn_bReportedOnce("Il ne faut pas cr\xe9" "er de CyclistOffer pour un cycliste partant \xe0 la retraite"));
    EXPECT_EQ(oOffer.m_iBestRank, 60);
}

TEST_F(TransferTest, OnlyARiderWithoutTeamHasAFormerTeamLookedUpOnce)
{
    CCyclistOffer oFree;
    oFree.m_fn_vInit(12, false);
    EXPECT_EQ(oFree.m_iFormerTeam, 0);
    // The first history row of this year: team 2 (team 4 was last year's, team 1 comes later).
    EXPECT_TRUE(oFree.m_fn_bIsFormerTeam(2));
    EXPECT_EQ(oFree.m_iFormerTeam, 2);
    EXPECT_FALSE(oFree.m_fn_bIsFormerTeam(4));
    EXPECT_FALSE(oFree.m_fn_bIsFormerTeam(1));
    // The answer is kept for the evaluation's life.
    m_fn_vSet(DYN_team_history_fkIDteam, 3, 5);
    EXPECT_TRUE(oFree.m_fn_bIsFormerTeam(2));

    CCyclistOffer oUnderContract;
    oUnderContract.m_fn_vInit(7, false);
    EXPECT_FALSE(oUnderContract.m_fn_bIsFormerTeam(3));
    EXPECT_EQ(oUnderContract.m_iFormerTeam, 0);

    // Without a row of this year: none.
    m_fn_vSet(DYN_cyclist_fkIDteam, 7, DYN_team_LOOSER_TEAM);
    m_fn_vSet(DYN_team_history_gene_i_year, 2, 2005);
    CCyclistOffer oNoHistory;
    oNoHistory.m_fn_vInit(7, false);
    EXPECT_FALSE(oNoHistory.m_fn_bIsFormerTeam(3));
    EXPECT_EQ(oNoHistory.m_iFormerTeam, -1);
}

TEST_F(TransferTest, TheTeamHistoryIndexAnswersAsTheScanAndFollowsTheHistoryAsItGrows)
{
    DBS_CDatabaseData* poDatabase = m_poDatabase.get();
    CTeamHistoryIndex& roIndex = GM2_fnTransferTeamHistoryIndex();
    const auto fnScan = [&](int _iCyclist, int _iYear) {
        DBS_CAccessor oCyclist(poDatabase, DYN_team_history_fkIDcyclist);
        for (int i = 0; i < oCyclist.GetNumRows(); ++i)
            if (oCyclist.iGet(EROW_Index, i) == _iCyclist &&
                DBS_CAccessor(poDatabase, DYN_team_history_gene_i_year).iGet(EROW_Index, i) == _iYear)
                return DBS_CAccessor(poDatabase, DYN_team_history_fkIDteam).iGet(EROW_Index, i);
        return -1;
    };
    const auto fnAddRow = [&](int _iCyclist, int _iTeam, int _iYear) {
        const int iRow = DBS_CAccessor(poDatabase, DYN_team_history).AddRow(EROW_Index, 0);
        DBS_CAccessor(poDatabase, DYN_team_history_fkIDcyclist).iSet(EROW_Index, iRow, _iCyclist);
        DBS_CAccessor(poDatabase, DYN_team_history_fkIDteam).iSet(EROW_Index, iRow, _iTeam);
        DBS_CAccessor(poDatabase, DYN_team_history_gene_i_year).iSet(EROW_Index, iRow, _iYear);
    };
    const auto fnExpectAsTheScan = [&](const char* _szWhen) {
        for (int iCyclist : {7, 12, 13, 99})
            for (int iYear : {2005, 2006, 2007, 2008})
                EXPECT_EQ(roIndex.m_fn_iGetTeam(poDatabase, iCyclist, iYear), fnScan(iCyclist, iYear))
                    << _szWhen << ": rider " << iCyclist << " in " << iYear;
    };

    // Outside a pass every look-up scans and nothing is kept.
    fnExpectAsTheScan("outside a pass");
    EXPECT_EQ(roIndex.m_fn_iGetNumIndexedRows(), 0);
    {
        const CTeamHistoryIndex::CScope oPass;
        // Of the rider's rows of a year the first answers.
        EXPECT_EQ(roIndex.m_fn_iGetTeam(poDatabase, 12, 2007), 2);
        EXPECT_EQ(roIndex.m_fn_iGetNumIndexedRows(), 4);
        fnExpectAsTheScan("indexed");
        // Rows added while the pass runs are indexed at the next look-up, and a later row of a
        // rider and year already seen does not take the first one's place.
        fnAddRow(13, 5, 2008);
        fnAddRow(12, 6, 2007);
        {
            const CTeamHistoryIndex::CScope oNested;
            EXPECT_EQ(roIndex.m_fn_iGetTeam(poDatabase, 13, 2008), 5);
        }
        EXPECT_EQ(roIndex.m_fn_iGetNumIndexedRows(), 6);
        fnExpectAsTheScan("grown");
        // A row rewritten in place: the index does not answer from what the row said, and
        // indexes the history again.
        m_fn_vSet(DYN_team_history_gene_i_year, 3, 2005);
        EXPECT_EQ(roIndex.m_fn_iGetTeam(poDatabase, 12, 2007), 1);
        fnExpectAsTheScan("rewritten");
    }
    // The last pass's end forgets the index.
    EXPECT_EQ(roIndex.m_fn_iGetNumIndexedRows(), 0);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(TransferTest, TheWishesTheMenusAndTheSignalAnswerGive)
{
    m_fn_vSetRanks(12, 40, 40, 40, 40);
    // In June nothing presses a rider without a team.
    m_iToday = SystemTime::s_fn_iMakeTime(g_iTransferYear, 6, 1);
    GM2_SContractWishes oWishes = GM2_fnGetCyclistContractWishes(12, 3);
    EXPECT_EQ(oWishes.m_iContractLength, 1);
    EXPECT_EQ(oWishes.m_iTeamInterest, 1);
    EXPECT_EQ(oWishes.m_fSalary, 17500.0f);
    EXPECT_EQ(oWishes.m_iSprinter, 0);
    EXPECT_EQ(oWishes.m_iRelegationClause, 0);
    // On 20 December he takes 15 ranks off his demands.
    m_iToday = SystemTime::s_fn_iMakeTime(g_iTransferYear, 12, 20);
    oWishes = GM2_fnGetCyclistContractWishes(12, 3);
    EXPECT_EQ(oWishes.m_iTeamInterest, 4);
    EXPECT_EQ(oWishes.m_fSalary, 15000.0f);
    // Nobody is paid to let a rider without a team go.
    EXPECT_EQ(oWishes.m_fBuyPrice, 0.0f);
    // A rider under contract does not; his team asks the evaluation's buy price for him, from
    // another team only.
    m_fn_vSetRanks(2, 40, 40, 40, 40);
    oWishes = GM2_fnGetCyclistContractWishes(2, 3);
    EXPECT_EQ(oWishes.m_iTeamInterest, 1);
    EXPECT_EQ(oWishes.m_fSalary, 17500.0f);
    EXPECT_EQ(oWishes.m_iContractLength, 2);
    CCyclistOffer oPriced;
    oPriced.m_fn_vInit(2, true);
    EXPECT_GT(oPriced.m_fBuyPrice, 0.0f);
    const int iOtherTeam = oPriced.m_iTeam == 3 ? 4 : 3;
    EXPECT_EQ(GM2_fnGetCyclistContractWishes(2, iOtherTeam).m_fBuyPrice, oPriced.m_fBuyPrice);
    EXPECT_EQ(GM2_fnGetCyclistContractWishes(2, oPriced.m_iTeam).m_fBuyPrice, 0.0f);

    int iLength = 0, iStatus = 0;
    float fSalary = 0.0f;
    GM2_CGameProcess_Transfer_IA::m_fn_vTransferGetCyclistWishes(1, 4, iLength, iStatus, fSalary);
    EXPECT_EQ(iLength, 2);
    EXPECT_EQ(iStatus, 1);
    EXPECT_EQ(fSalary, 80000.0f);
    GM2_CGameProcess_Transfer_IA::m_fn_vTransferGetCyclistWishes(5, 3, iLength, iStatus, fSalary);
    EXPECT_EQ(iLength, 3);
    EXPECT_EQ(iStatus, 6);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

} // namespace
