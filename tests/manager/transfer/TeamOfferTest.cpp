// The team offer: the limits of a place (rank and salary tables, the player's team, the
// request modifier), the shared tools (status gap, affiliation status, rank columns), the
// offer's text and the transfer debug texts of teams and riders; on the transfer_offers fixture.
#include "manager/transfer/TeamOffer.h"

#include "manager/base/SolvedOffer.h"
#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/GameProcess_Transfer_IA.h"
#include "manager/transfer/TransferTestSupport.h"

#include <cfloat>

namespace {

// Two conditions together lift the limits: the last argument is true and the team is the player's.
// INT_MAX and FLT_MAX stand for "no limit". The two later offers each drop one of the conditions
// and get table values back.
TEST_F(TransferTest, APlayersOfferWithTheHumanFlagHasNoLimitEvenAfterAModifier)
{
    CTeamOffer oOffer;
    oOffer.m_fn_vInit(g_iHumanTeam, 5, eAffiliationIndex_Primary, GM2_STATUS_LEADER, true);
    EXPECT_EQ(oOffer.m_iMaxRank, INT_MAX);
    EXPECT_EQ(oOffer.m_fMaxSalary, FLT_MAX);
    // The modifier makes the offer work out its maximum rank again. That must not pull an
    // unlimited offer back to the table, where level 8 + 5 = 13 would give a primary leader 25.
    oOffer.SetRequestModifier(5);
    EXPECT_EQ(oOffer.m_iRequestModifier, 5);
    EXPECT_EQ(oOffer.m_iMaxRank, INT_MAX);
    EXPECT_EQ(oOffer.m_fMaxSalary, FLT_MAX);

    // Without the flag (the reaffiliation) the player's team has the limits of its level 8.
    CTeamOffer oLimited;
    // The arguments match the first offer's except for the flag. 15 and 120000 are what the tables
    // give a primary leader at level 8 with budget 2.
    oLimited.m_fn_vInit(g_iHumanTeam, 5, eAffiliationIndex_Primary, GM2_STATUS_LEADER, false);
    EXPECT_EQ(oLimited.m_iMaxRank, 15);
    EXPECT_EQ(oLimited.m_fMaxSalary, 120000.0f);
    // A computer team with the flag has its limits too.
    CTeamOffer oComputer;
    oComputer.m_fn_vInit(3, 5, eAffiliationIndex_Primary, GM2_STATUS_LEADER, true);
    EXPECT_EQ(oComputer.m_iMaxRank, 30);
    EXPECT_EQ(oComputer.m_fMaxSalary, 100000.0f);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

// Init copies the team's level, country and transfer money into the offer, then derives both
// limits from the tables. A later modifier goes through the rank lookup again but leaves the
// salary as Init set it.
TEST_F(TransferTest, InitReadsTheTeamAndTheModifierLoosensOnlyTheRank)
{
    CTeamOffer oOffer;
    oOffer.m_fn_vInit(2, 5, eAffiliationIndex_Primary, GM2_STATUS_LEADER, false);
    EXPECT_EQ(oOffer.m_iTeam, 2);
    EXPECT_EQ(oOffer.m_iTeamLevel, 8);
    EXPECT_EQ(oOffer.m_iCountry, 2);
    EXPECT_EQ(oOffer.m_fTransferMoney, 400000.0f);
    EXPECT_EQ(oOffer.m_iRiderType, 5);
    EXPECT_EQ(oOffer.m_iMaxRank, 15);
    EXPECT_EQ(oOffer.m_fMaxSalary, 50000.0f);
    EXPECT_EQ(oOffer.m_pSolvedCyclistOffer, nullptr);

    // Level 8 + 5 ranks like the levels 13 to 18; the salary stays level 8's.
    oOffer.SetRequestModifier(5);
    EXPECT_EQ(oOffer.m_iMaxRank, 25);
    EXPECT_EQ(oOffer.m_fMaxSalary, 50000.0f);

    // A budget id outside the tables reads budget 6's row, after a report.
    m_fn_vSet(DYN_team_fkIDsalary_scale, 2, 7);
    CTeamOffer oBadBudget;
    // Init reads the budget from the team's row, so the bad id has to be written before this call.
    // An offer set up earlier keeps the limits it already has.
    oBadBudget.m_fn_vInit(2, 5, eAffiliationIndex_Secondary, GM2_STATUS_PROTEGE, false);
    EXPECT_TRUE(m_fn_bReportedOnce("Le budget n'a pas \xe9t\xe9 trouv\xe9 dans le tableau"));
    EXPECT_EQ(oBadBudget.m_fMaxSalary, 20000.0f);
    // The rank depends on level, orientation and status, not on the budget, so the bad budget id
    // leaves it at the normal value for a secondary protégé.
    EXPECT_EQ(oBadBudget.m_iMaxRank, 75);

    // A status id outside the table is an équipier's place.
    CTeamOffer oBadStatus;
    oBadStatus.m_fn_vInit(3, 5, eAffiliationIndex_Primary, 3, false);
    EXPECT_TRUE(m_fn_bReportedOnce("Pas d'eAffiliationStatus correspondant \xe0 l'ID de STA_cyclist_statut"));
    // The équipier fallback has two visible effects: the rank limit disappears, because équipiers
    // have no maximum rank, while the salary drops to 4000 from the 100000 this team offers a
    // primary leader.
    EXPECT_EQ(oBadStatus.m_iMaxRank, INT_MAX);
    EXPECT_EQ(oBadStatus.m_fMaxSalary, 4000.0f);
}

// The status here is the table index from 0 to 4, not the database id that Init receives. Ids 1,
// 4, 5, 8 and 6 map to the indexes 0 to 4 in that order.
TEST_F(TransferTest, TheMaximumRankTableByLevelOrientationAndStatus)
{
    struct SCase
    {
        int m_iLevel, m_iIndex, m_iStatus, m_iMaxRank;
    };
    // Each row is level, affiliation index, status index and expected rank. Levels share values in
    // bands: 13 and 18 are the two ends of one band, and a primary leader's maximum grows from 15
    // at level 5 to 25 at level 13 and 300 at level 36. Level 99 still finds a value.
    const SCase aoCases[] = {
        {5, 0, 0, 15},       {5, 1, 1, 75},      {4, 0, 2, 100},       {1, 2, 0, 35},        {13, 0, 0, 25},
        {18, 1, 2, 170},     {19, 0, 1, 70},     {21, 2, 2, 220},      {22, 0, 0, 50},       {25, 1, 0, 150},
        {30, 0, 2, 320},     {35, 1, 1, 400},    {36, 0, 0, 300},      {99, 2, 2, 700},
        // The not-affiliated places read the other places' values.
        {3, 3, 1, 70},
        // Équipiers and young riders have no maximum.
        {8, 0, 3, INT_MAX},  {8, 1, 4, INT_MAX}, {40, 3, 3, INT_MAX},
    };
    // EXPECT lets the loop go on after a mismatch, so the streamed level, index and status are
    // what identify the failing row.
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(CTeamOffer::m_fn_iGetMaxRank(roCase.m_iLevel, roCase.m_iIndex, roCase.m_iStatus), roCase.m_iMaxRank)
            << "level " << roCase.m_iLevel << " index " << roCase.m_iIndex << " status " << roCase.m_iStatus;
    EXPECT_TRUE(m_fn_astrTakeReports().empty());

    // An affiliation index outside the plan counts as not affiliated, after a report.
    EXPECT_EQ(CTeamOffer::m_fn_iGetMaxRank(5, 9, 0), 40);
    // The valid rows above must stay silent, which the empty check before this call ensures. The
    // report seen here therefore comes from index 9.
    EXPECT_TRUE(m_fn_bReportedOnce("index d'affiliation invalide"));
}

// The salary lookup adds the budget to the rank table's three keys. Its levels are grouped
// differently: a primary leader with budget 2 gets 120000 at level 8 but 40000 at level 21.
TEST_F(TransferTest, TheSalaryMaximumTablesByBudgetLevelOrientationAndStatus)
{
    struct SCase
    {
        int m_iBudget, m_iLevel, m_iIndex, m_iStatus;
        float m_fSalary;
    };
    // The columns are budget, level, affiliation index, status index and salary. The whole-number
    // salaries may initialise a float inside braces because they are constants that a float holds
    // exactly, which also makes the exact comparison below valid.
    const SCase aoCases[] = {
        {2, 8, 0, 0, 120000}, {2, 8, 1, 0, 100000}, {2, 20, 2, 4, 10000}, {3, 1, 0, 2, 10000},
        {3, 12, 3, 1, 40000}, {4, 8, 1, 0, 65500},  {5, 20, 0, 3, 2000},  {6, 5, 3, 4, 1500},
        {2, 21, 0, 0, 40000}, {3, 22, 1, 2, 7000},  {4, 30, 0, 4, 5000},  {5, 40, 3, 1, 7500},
        {6, 21, 2, 3, 1000},
        // The richest budget, 1, pays as 2.
        {1, 8, 0, 1, 70000},  {1, 21, 1, 1, 15000},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(CTeamOffer::m_fn_fGetMaxSalary(roCase.m_iBudget, roCase.m_iLevel, roCase.m_iIndex, roCase.m_iStatus),
                  roCase.m_fSalary)
            << "budget " << roCase.m_iBudget << " level " << roCase.m_iLevel << " index " << roCase.m_iIndex
            << " status " << roCase.m_iStatus;
    EXPECT_TRUE(m_fn_astrTakeReports().empty());

    // 0 and 7 lie just outside the valid budgets 1 to 6, and -3 covers negative ids. They are
    // reported and read budget 6's row, so a leader at level 8 gets 50000. Budget 1 differs: it is
    // valid, pays as 2 and is not reported.
    for (int iBudget : {0, 7, -3})
    {
        EXPECT_EQ(CTeamOffer::m_fn_fGetMaxSalary(iBudget, 8, 0, 0), 50000.0f) << iBudget;
        EXPECT_TRUE(m_fn_bReportedOnce("Le budget n'a pas \xe9t\xe9 trouv\xe9 dans le tableau")) << iBudget;
    }
    // A status index outside the table is an équipier's.
    EXPECT_EQ(CTeamOffer::m_fn_fGetMaxSalary(2, 8, 0, 5), 5000.0f);
    // Index 5 is one past the last status, 4. The fallback keeps the budget and level asked for
    // and replaces the status alone, hence 5000 instead of the leader's 120000.
    EXPECT_TRUE(m_fn_bReportedOnce("index de statut d'affiliation invalide"));
}

// The gap is the demanded status's place minus the offered one's, with ids 1, 4, 5 in places 0, 1,
// 2 and both 8 and 6 in place 3. Offering 1 for 6 gives 3 - 0 = 3. Zero or more means that the
// demand is met, a negative gap that the offer falls short.
TEST_F(TransferTest, TheStatusGapSaysWhetherAnOfferMeetsADemand)
{
    struct SCase
    {
        int m_iOffered, m_iDemanded, m_iGap;
    };
    // Ids 8 and 6 share a place but do not replace one another: 8 for 6 and 6 for 8 both give -1,
    // where plain subtraction would give 0. Code that turns the gap into a simple ranking must
    // keep this exception.
    const SCase aoCases[] = {
        {8, 6, -1}, {5, 6, 1}, {1, 4, 1}, {4, 1, -1}, {8, 8, 0}, {6, 6, 0},
        {1, 6, 3},  {4, 6, 2}, {6, 8, -1}, {1, 8, 3}, {8, 1, -3}, {5, 4, -1},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(CTeamOffer::m_fn_iGetStatusGap(roCase.m_iOffered, roCase.m_iDemanded), roCase.m_iGap)
            << roCase.m_iOffered << " for " << roCase.m_iDemanded;
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(TransferTest, StatusIdsAndRiderTypesMapToTheirTablesWithReportedFallbacks)
{
    // The position in this array is the expected enum value, so its order must follow
    // eAffiliationStatus. Note that id 8 comes before id 6: the ids do not increase with the
    // index.
    const int aiStatusIds[] = {1, 4, 5, 8, 6};
    for (int s = 0; s < eAffiliationStatus_Count; ++s)
        EXPECT_EQ(CTeamOffer::m_fn_eGetAffiliationStatus(aiStatusIds[s]), s);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
    // These ids are the holes between the valid ones and the values at either end. Each must give
    // its own report, which is why the check sits inside the loop.
    for (int iStatusId : {0, 2, 7, 9})
    {
        EXPECT_EQ(CTeamOffer::m_fn_eGetAffiliationStatus(iStatusId), eAffiliationStatus_Equipier);
        EXPECT_TRUE(m_fn_bReportedOnce("Pas d'eAffiliationStatus correspondant")) << iStatusId;
    }

    EXPECT_EQ(CTeamOffer::m_fn_iGetRankColumn(1), DYN_cyclist_gene_i_rank_type_1);
    EXPECT_EQ(CTeamOffer::m_fn_iGetRankColumn(4), DYN_cyclist_gene_i_rank_type_4);
    EXPECT_EQ(CTeamOffer::m_fn_iGetRankColumn(5), DYN_cyclist_gene_i_rank_type_5);
    EXPECT_EQ(CTeamOffer::m_fn_iGetRankColumn(6), DYN_cyclist_gene_i_rank_type_6);
    // Rider 1 has a different rank in each column, 3 for type 5 and 200 for type 4, so reading the
    // wrong column would show up here.
    EXPECT_EQ(CTeamOffer::m_fn_iGetRiderRank(1, 5), 3);
    EXPECT_EQ(CTeamOffer::m_fn_iGetRiderRank(1, 4), 200);
    // This holds only if m_fn_bReportedOnce has used up the reports of the status loop above. What
    // is checked here is that valid rider types add none.
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
    for (int iType : {0, 2, 7})
    {
        EXPECT_EQ(CTeamOffer::m_fn_iGetRankColumn(iType), DYN_cyclist_gene_i_rank_type_1);
        EXPECT_TRUE(m_fn_bReportedOnce("Il n'y a pas de colonne tri\xe9 correspondant au type_rider")) << iType;
    }
    // Type 3 has no column of its own, so the rank comes from type 1's column after a report, and
    // the caller gets 12 instead of an error value.
    EXPECT_EQ(CTeamOffer::m_fn_iGetRiderRank(1, 3), 12);
    EXPECT_TRUE(m_fn_bReportedOnce("type_rider"));
}

TEST_F(TransferTest, ATeamAffordsAFreeRiderAndAPriceWithinItsTransferMoney)
{
    CTeamOffer oOffer;
    // Team 3 has 250000 for transfers, which is the bound the prices below are set around.
    oOffer.m_fn_vInit(3, 5, eAffiliationIndex_Primary, GM2_STATUS_LEADER, false);
    CCyclistOffer oRider;
    oRider.m_fBuyPrice = 0.0f;
    EXPECT_TRUE(oOffer.m_fn_bCanAfford(oRider));
    oRider.m_fBuyPrice = 250000.0f;
    EXPECT_TRUE(oOffer.m_fn_bCanAfford(oRider));
    // One unit above the bound is enough to fail, so a price equal to the money is accepted.
    // Floats represent both numbers exactly at this size.
    oRider.m_fBuyPrice = 250001.0f;
    EXPECT_FALSE(oOffer.m_fn_bCanAfford(oRider));
    // A free rider has to be accepted before any comparison with the money: 0 <= -10 is false, so
    // a team in debt could otherwise not sign him.
    oOffer.m_fTransferMoney = -10.0f;
    oRider.m_fBuyPrice = 0.0f;
    EXPECT_TRUE(oOffer.m_fn_bCanAfford(oRider));
}

// In these offers a non-zero rider type puts its name in the text and ends it with the team's
// totals. With type 0 the name is left out and the ending describes the budget.
TEST_F(TransferTest, TheOfferTextWithAndWithoutRiderTypeAndItsLogLine)
{
    CTeamOffer oOffer;
    oOffer.m_fn_vInit(3, 5, eAffiliationIndex_Primary, GM2_STATUS_PROTEGE, false);
    EXPECT_EQ(oOffer.m_fn_szGetText(), "OFFRE de TRO : Primaire Rouleur Prot\xe9g\xe9 (salaire max: 60000, rank max 70) "
                                       "(total:5000000 dont transferts:250000, BMSC max:100000 -utilisee XXX-)");
    CTeamOffer oNotAffiliated;
    oNotAffiliated.m_fn_vInit(4, 0, eAffiliationIndex_NotAffiliated, GM2_STATUS_LUXE, false);
    EXPECT_EQ(oNotAffiliated.m_fn_szGetText(),
              "OFFRE de QUA : Non Affili\xe9 Luxe (salaire max: 8500, rank max 220) (budget Tres riche)");
    // An unlimited amount prints as the largest integer.
    CTeamOffer oPlayer;
    // An équipier has no maximum rank in any case, so it is the salary that shows the effect of
    // the player's flag here.
    oPlayer.m_fn_vInit(g_iHumanTeam, 0, eAffiliationIndex_Tertiary, GM2_STATUS_EQUIPIER, true);
    EXPECT_EQ(oPlayer.m_fn_szGetText(),
              "OFFRE de JOU : Tertiaire Equipier (salaire max: 2147483647, rank max 2147483647) (budget Riche)");

    oOffer.m_fn_vLog();
    oNotAffiliated.m_fn_vLog();
    // The log must hold exactly the two offer texts, in call order and each with its own line end.
    // The texts are rebuilt from the offers, so a change of wording needs no change here.
    EXPECT_EQ(m_fn_strTransferLog(), oOffer.m_fn_szGetText() + "\n" + oNotAffiliated.m_fn_szGetText() + "\n");
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(TransferTest, AnEmptyOfferAndAnEmptySettledOffer)
{
    const CTeamOffer oOffer;
    EXPECT_EQ(oOffer.m_iTeam, 0);
    EXPECT_EQ(oOffer.m_iStatusId, 0);
    EXPECT_EQ(oOffer.m_iRiderType, 0);
    // The affiliation index is the default that is not zero. 0 would mean a primary place, so an
    // offer that was not filled in starts as not affiliated, and SSolvedOffer follows the same
    // rule.
    EXPECT_EQ(oOffer.m_iAffiliationIndex, 3);
    EXPECT_EQ(oOffer.m_fTransferMoney, 0.0f);
    EXPECT_EQ(oOffer.m_iRequestModifier, 0);
    EXPECT_FALSE(oOffer.m_fn_bIsClosed());

    const SSolvedOffer oSolved;
    EXPECT_EQ(oSolved.iSearchList + oSolved.iCyclist + oSolved.iTeam + oSolved.iStatus + oSolved.iContractLength +
                  oSolved.iRelegationClause,
              0);
    EXPECT_EQ(oSolved.fSalary + oSolved.fMoneyToBuy + oSolved.fExtraAmount, 0.0f);
    EXPECT_EQ(oSolved.iAffiliationIndex, 3);
}

// This offer reports the call and ignores it. Had the modifier been applied, level 8 + 5 would
// have raised the maximum rank from 15 to 25.
TEST_F(TransferTest, TheFinalChoiceOfferRefusesARequestModifier)
{
    CFinalChoiceTeamOffer oOffer;
    oOffer.m_fn_vInit(2, 5, eAffiliationIndex_Primary, GM2_STATUS_LEADER, true);
    oOffer.SetRequestModifier(5);
    EXPECT_TRUE(m_fn_bReportedOnce("SetRequestModifier n'est pas utilisable avec CFinalChoiceTeamOffer"));
    EXPECT_EQ(oOffer.m_iRequestModifier, 0);
    EXPECT_EQ(oOffer.m_iMaxRank, 15);
}

TEST_F(TransferTest, TheDebugTextOfATeamsSearchLists)
{
    // The date matters to the text: H.Henry's answer falls on 9/7, so from this day his line
    // carries [ECHEC]. The later part of the test goes back one day to see it without the mark.
    m_iToday = SystemTime::s_fn_iMakeTime(g_iTransferYear, 7, 9);
    const std::string strList1 = "OFFRE de TRO : Primaire Rouleur Leader absolu (salaire max: 100000, rank max 30) "
                                 "(total:5000000 dont transferts:250000, BMSC max:100000 -utilisee XXX-)";
    const std::string strList2 = "OFFRE de TRO : Primaire Rouleur Equipier (salaire max: 4000, rank max 2147483647) "
                                 "(total:5000000 dont transferts:250000, BMSC max:100000 -utilisee XXX-)";
    // The first argument chooses the kind of text, 1 for a team's search lists and 2 for the
    // offers made to a rider; the second is the team's or rider's id. In "remport\xe9" "e" the
    // literal is split because a hex escape takes in every hex digit that follows, and e is one.
    EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(1, 3),
              strList1 +
                  "\n  + activation le 2/7\n"
                  "  : H.Henry [Quatre][Quatre] ( 50000/mois) (2 ans)"
                  "\n      (offre a l'equipe 2/7 reponse 3/7 accepted=oui)\n      , contact le 5/7, reponse le 9/7 "
                  "[ECHEC]\n"
                  "  : L.Lambert [Sans equipe][-] ( 45000/mois) (1 ans)\n"
                  "\n--\n" +
                  strList2 + "\n  + renouvellement\n  : remport\xe9" "e par G.Girard le 10/7\n--\n");

    // The day before the decision it has not failed yet; a list that was let down says so.
    m_iToday = SystemTime::s_fn_iMakeTime(g_iTransferYear, 7, 8);
    m_fn_vSet(DYN_search_list_gene_i_activation_date, 2, INT_MAX);
    const std::string strText = GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(1, 3);
    // The line end straight after the date is the real check: with [ECHEC] still there, this text
    // would not be found.
    EXPECT_NE(strText.find(", reponse le 9/7\n"), std::string::npos) << strText;
    EXPECT_NE(strText.find(strList2 + "\n  + renouvellement echoue.\n"), std::string::npos) << strText;
    // The wording of a list whose activation date is INT_MAX depends on its renewal flag. This
    // write builds on the previous one: same date, flag cleared, and the failed renewal becomes a
    // deactivated list.
    m_fn_vSet(DYN_search_list_gene_i_renewal, 2, 0);
    EXPECT_NE(GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(1, 3).find("\n  + desactivee/echouee.\n"),
              std::string::npos);
    // A team with nothing to show gives an empty string, whereas a rider without offers still gets
    // the header.
    EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(1, 6), "");
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(TransferTest, TheDebugTextOfTheOffersMadeToARider)
{
    const std::string strHeader = "Offres faites au cycliste:\n================\n";
    // Without offers: the header only.
    EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(2, 2), strHeader);

    const std::string strList2 = "OFFRE de TRO : Primaire Rouleur Equipier (salaire max: 4000, rank max 2147483647) "
                                 "(total:5000000 dont transferts:250000, BMSC max:100000 -utilisee XXX-)";
    // A signed offer appears twice, first in its own block with the signing date and then among
    // the offers received. Salaries are padded to six characters, hence the extra spaces before
    // 2500.
    EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(2, 7),
              "Offre SIGNEE par le cycliste:\n===================\n" + strList2 + "\nle 10/7\n\n" + strHeader +
                  strList2 + "\n  Envoyee le 3/7 (salaire   2500) non consideree car remportee par G.Girard le 10/7\n--\n");

    const std::string strList1 = "OFFRE de TRO : Primaire Rouleur Leader absolu (salaire max: 100000, rank max 30) "
                                 "(total:5000000 dont transferts:250000, BMSC max:100000 -utilisee XXX-)";
    const std::string strList3 = "OFFRE de QUA : Secondaire Grimpeur Prot\xe9g\xe9 (salaire max: 15000, rank max 140) "
                                 "(total:2000000 dont transferts:120000, BMSC max:60000 -utilisee XXX-)";
    // The two offers show both outcomes of a sent offer: one has a date on which the rider
    // considers it, the other has none and is described as not considered.
    EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(2, 8),
              strHeader + strList1 +
                  "\n      (Envoi equipe le 2/7 reponse 3/7 accepted=oui)\n      Envoyee le 5/7 ( 50000/mois) (2 ans) "
                  "Consideree le 9/7\n--\n" +
                  strList3 + "\n  Envoyee le 5/7 (salaire  20000) non consideree (car arrivee trop tard ?)\n--\n");

    // This offer has not reached the rider, so the text falls back on the activation date of its
    // list, written with the year unlike the other dates.
    EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(2, 12),
              strHeader + strList1 +
                  "\n  activation de l'offre le 2/7/2007 - Pas encore ou bien jamais envoyee au cycliste\n--\n");
    // A kind other than 1 or 2 returns this fixed text without a report. The spelling is part of
    // the expected output.
    EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(3, 1), "UNKNOW DEBUG STRING ID");
    EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_szDumpOffers(-1, 1), "UNKNOW DEBUG STRING ID");
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

} // namespace
