// The rider's final choice: the terms of his opinion, staying against the offers, the choice,
// the signing by a computer or a player's team, and the player's confirmation; on the
// transfer_day fixture.
#include "manager/transfer/FinalChoice.h"

#include "manager/transfer/TeamOffer.h"
#include "manager/transfer/TransferDayTestSupport.h"

#include <cmath>

namespace {

constexpr float g_fIncompatible = GM2_TRANSFER_INCOMPATIBLE;

class FinalChoiceTest : public TransferDayTest
{
protected:
    FinalChoiceTest() { m_fn_vClearOffers(); }

    // An offer of a team's list (status) to a rider, decided on the day turn.
    int m_fn_iOffer(int _iTeam, int _iStatus, int _iCyclist, float _fSalary, int _iLength = 2)
    {
        const int iList = m_fn_iAddList(_iTeam, _iStatus, m_iTurn - 5 * g_iOneDay, 3);
        return m_fn_iAddOffer(iList, 0, _iCyclist, m_iTurn - 3 * g_iOneDay, m_iTurn, _fSalary, _iLength);
    }
};

TEST_F(FinalChoiceTest, TheStatusSalaryAndDurationTerms)
{
    struct SStatusCase
    {
        int m_iDemanded, m_iOffered;
        float m_fOpinion;
    };
    const SStatusCase aoStatus[] = {
        {1, 1, 0}, {4, 1, 2},  {5, 1, 5}, {8, 1, 8}, {1, 4, -5}, {1, 5, g_fIncompatible}, {8, 4, 5},
        {6, 6, 0}, {6, 8, -5}, {6, 5, 2}, {6, 4, 5}, {6, 1, 8},  {4, 8, g_fIncompatible},
    };
    for (const SStatusCase& roCase : aoStatus)
        EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetStatusOpinion(roCase.m_iDemanded, roCase.m_iOffered),
                  roCase.m_fOpinion)
            << roCase.m_iDemanded << " " << roCase.m_iOffered;
    EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetStatusOpinion(0, 1), 0.0f);
    EXPECT_TRUE(m_fn_bReported("Le cycliste n'a pas de statut dans sa propre \xe9quipe"));

    // A wish of 20000 moves by steps of 2500.
    const float afOffered[] = {27500, 27499, 25000, 22500, 20000, 17500, 17499, 12500, 12499};
    const float afSalary[] = {6, 3, 3, 1.5f, 0, -3, -6, -12, g_fIncompatible};
    for (std::size_t i = 0; i < std::size(afOffered); ++i)
        EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetSalaryOpinion(20000, afOffered[i]), afSalary[i]) << afOffered[i];

    EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetDurationOpinion(2, 2), 0.0f);
    EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetDurationOpinion(1, 2), -2.0f);
    EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetDurationOpinion(3, 2), -2.0f);
    EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetDurationOpinion(1, 3), -6.0f);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(FinalChoiceTest, TheMoralSprintNationalismAndAmbitionTerms)
{
    struct SMoralCase
    {
        float m_fMoral, m_fStay, m_fLeave;
    };
    const SMoralCase aoMoral[] = {{0, -6, 5},       {14.9f, -6, 5},   {15, -4, 3}, {44, -2, 2}, {59, 0.5f, 0.5f},
                                  {60, 1.5f, 0.5f}, {89, 2.5f, 0.5f}, {90, 5, -5}, {100, 5, -5}};
    for (const SMoralCase& roCase : aoMoral)
    {
        float fStay = 0, fLeave = 0;
        CFinalChoiceCyclistOffer::s_fn_vGetMoralTerms(roCase.m_fMoral, fStay, fLeave);
        EXPECT_EQ(fStay, roCase.m_fStay) << roCase.m_fMoral;
        EXPECT_EQ(fLeave, roCase.m_fLeave) << roCase.m_fMoral;
    }

    struct SSprintCase
    {
        int m_iSprinter, m_iPlace, m_iRank;
        float m_fOpinion;
    };
    // A top sprinter refuses ordinary places; a non-sprinter ranked 80th takes a sprinter
    // place at -5.
    const SSprintCase aoSprint[] = {
        {1, 1, 3, 0},   {1, 0, 3, g_fIncompatible},  {0, 0, 500, 0}, {0, 1, 49, 0}, {0, 1, 50, -3}, {0, 1, 80, -5},
        {0, 1, 99, -5}, {0, 1, 100, g_fIncompatible}};
    for (const SSprintCase& roCase : aoSprint)
        EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetSprintOpinion(roCase.m_iSprinter, roCase.m_iPlace, roCase.m_iRank),
                  roCase.m_fOpinion)
            << roCase.m_iSprinter << " " << roCase.m_iPlace << " " << roCase.m_iRank;

    EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetNationalismOpinion(1), 0.0f);
    EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetNationalismOpinion(2), 2.0f);
    EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetNationalismOpinion(3), 4.0f);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
    EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetNationalismOpinion(4), 0.0f);
    EXPECT_TRUE(m_fn_bReported("Mauvaise valeur de nationalisme"));

    struct SAmbitionCase
    {
        int m_iLevel, m_iAmbition;
        float m_fOpinion;
    };
    const SAmbitionCase aoAmbition[] = {{1, 1, 10},  {4, 5, 2},   {5, 1, 7},   {12, 4, 3},  {18, 5, 4},   {19, 3, 0},
                                        {22, 1, -1}, {25, 2, -5}, {30, 3, -6}, {35, 4, -8}, {36, 5, -10}, {99, 1, -30}};
    for (const SAmbitionCase& roCase : aoAmbition)
        EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetAmbitionOpinion(roCase.m_iLevel, roCase.m_iAmbition),
                  roCase.m_fOpinion)
            << roCase.m_iLevel << " " << roCase.m_iAmbition;
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
    // An unknown ambition reads the column of ambition 3.
    EXPECT_EQ(CFinalChoiceCyclistOffer::s_fn_fGetAmbitionOpinion(12, 0), 2.0f);
    EXPECT_TRUE(m_fn_bReported("Opinion suivant l'ambition: _iCyclistAmbitionId \xe9gal 0"));
}

TEST_F(FinalChoiceTest, TheBaseOpinionOfStaying)
{
    // A rider without a team compares every offer with -20.
    CFinalChoiceCyclistOffer oTeamless(3);
    oTeamless.m_fn_vBegin();
    EXPECT_EQ(oTeamless.m_fBestOpinion, -20.0f);
    EXPECT_EQ(oTeamless.m_fMoralLeave, 0.0f);

    // Rider 1 (team 2 of level 12, a protégé paid 20000, as he asks, moral 50): status 0,
    // salary 0, another country, ambition 3 at level 12 gives 2, and a draw in [-2, 2].
    CFinalChoiceCyclistOffer oRider(1);
    fn_poGetRandom()->m_fn_vSetSeed(11);
    oRider.m_fn_vBegin();
    fn_poGetRandom()->m_fn_vSetSeed(11);
    EXPECT_EQ(oRider.m_fBestOpinion, 2.0f + fn_poGetRandom()->m_fn_fGetFloatRange(-2.0f, 2.0f));
    EXPECT_EQ(oRider.m_fMoralStay, 0.5f);
    EXPECT_EQ(oRider.m_fMoralLeave, 0.5f);

    // Paid far below his wish, he would leave whatever.
    m_fn_vSetFloat(DYN_contract_cyclist_finan_f_salary, 1, 5000.0f);
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    CFinalChoiceCyclistOffer oUnderpaid(1);
    oUnderpaid.m_fn_vBegin();
    EXPECT_EQ(oUnderpaid.m_fBestOpinion, g_fIncompatible);
    EXPECT_NE(m_fn_strTransferLog().find("  ~salaire incompatible"), std::string::npos);
}

TEST_F(FinalChoiceTest, EqualOpinionsKeepTheEarlierOfferOrStaying)
{
    const int iFirst = m_fn_iOffer(4, 4, 1, 30000);
    const int iSecond = m_fn_iOffer(4, 4, 1, 30000);
    CFinalChoiceTeamOffer oFirst(iFirst);
    CFinalChoiceTeamOffer oSecond(iSecond);
    CFinalChoiceCyclistOffer oRider(1);
    oRider.m_fBestOpinion = g_fIncompatible;
    fn_poGetRandom()->m_fn_vSetSeed(5);
    oRider.m_fn_vConsider(&oFirst);
    ASSERT_EQ(oRider.m_poTakenBy, &oFirst);
    const float fOpinion = oRider.m_fBestOpinion;
    EXPECT_EQ(oRider.m_fChosenSalary, 30000.0f);
    // The same opinion again: the first offer keeps him.
    fn_poGetRandom()->m_fn_vSetSeed(5);
    oRider.m_fn_vConsider(&oSecond);
    EXPECT_EQ(oRider.m_poTakenBy, &oFirst);

    // An offer only as good as staying loses to staying.
    CFinalChoiceCyclistOffer oStaying(1);
    oStaying.m_fBestOpinion = fOpinion;
    fn_poGetRandom()->m_fn_vSetSeed(5);
    oStaying.m_fn_vConsider(&oFirst);
    EXPECT_EQ(oStaying.m_poTakenBy, nullptr);
    oStaying.m_fBestOpinion = std::nextafter(fOpinion, -1e9f);
    fn_poGetRandom()->m_fn_vSetSeed(5);
    oStaying.m_fn_vConsider(&oFirst);
    EXPECT_EQ(oStaying.m_poTakenBy, &oFirst);
}

TEST_F(FinalChoiceTest, AComputerTeamsSigningIsSettledWithTheTenFields)
{
    // Team 4 (level 8) offers rider 1 a protégé place at 30000 and buys him for 900000.
    const int iOffer = m_fn_iOffer(4, 4, 1, 30000);
    m_fn_vSet(DYN_transfer_team_to_cyclist_gene_i_relegation_clause, iOffer, 1);
    m_fn_vSetFloat(DYN_transfer_team_to_cyclist_finan_f_extra_amount, iOffer, 1000.0f);
    m_fn_iAddBuyOut(iOffer, 900000, 0, 1, g_iNoDate, g_iNoDate, g_iNoDate);
    // An offer too poor to meet his demand, and one decided another day.
    m_fn_iOffer(2, 8, 1, 30000);
    m_fn_iAddOffer(m_fn_iAddList(3, 4, 0, 1), 0, 1, m_iTurn, m_iTurn + g_iOneDay, 90000);
    GM2_fnTransferFinalChoiceStep(m_iTurn);
    ASSERT_EQ(m_aoSolved.size(), 1u);
    const SSolvedOffer& roSolved = m_aoSolved[0];
    EXPECT_EQ(roSolved.iSearchList, m_fn_iGet(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer));
    EXPECT_EQ(roSolved.iCyclist, 1);
    EXPECT_EQ(roSolved.iTeam, 4);
    EXPECT_EQ(roSolved.iStatus, 4);
    EXPECT_EQ(roSolved.fSalary, 30000.0f);
    EXPECT_EQ(roSolved.fMoneyToBuy, 900000.0f);
    EXPECT_EQ(roSolved.iContractLength, 2);
    EXPECT_EQ(roSolved.iAffiliationIndex, 1);
    EXPECT_EQ(roSolved.iRelegationClause, 1);
    EXPECT_EQ(roSolved.fExtraAmount, 1000.0f);
    EXPECT_TRUE(m_aoEvents.empty());
    EXPECT_TRUE(m_aoNews.empty());
}

TEST_F(FinalChoiceTest, ARiderWithNoOfferLeftStaysUndecided)
{
    // The list was filled today by another rider; the other offer's buyer has run short.
    const int iFilled = m_fn_iOffer(4, 4, 1, 30000);
    const int iList = m_fn_iGet(DYN_transfer_team_to_cyclist_fkIDsearch_list, iFilled);
    m_fn_vSet(DYN_search_list_fkIDcyclist_signed, iList, 9);
    m_fn_vSet(DYN_search_list_gene_i_signature_date, iList, m_iTurn);
    m_fn_iAddBuyOut(m_fn_iOffer(1, 4, 1, 30000), 2500000, 0, 1, g_iNoDate, g_iNoDate, g_iNoDate);
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    GM2_fnTransferFinalChoiceStep(m_iTurn);
    EXPECT_TRUE(m_aoSolved.empty());
    EXPECT_EQ(m_aoEvents, (std::vector<std::pair<char, int>>{{'U', 1}}));
    const std::string strLog = m_fn_strTransferLog();
    EXPECT_NE(strLog.find("*** Le cycliste A.Aubert va choisir la meilleure offre"), std::string::npos);
    EXPECT_NE(strLog.find("Il ne reste plus assez de sous pour l'\xe9quipe UNE  (2000000.000000<2500000.000000)"),
              std::string::npos);
    EXPECT_NE(strLog.find("Offre non r\xe9solue"), std::string::npos);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());

    // A list filled another day is reported.
    m_aoEvents.clear();
    m_fn_vSet(DYN_search_list_gene_i_signature_date, iList, m_iTurn - g_iOneDay);
    GM2_fnTransferFinalChoiceStep(m_iTurn);
    EXPECT_TRUE(
        m_fn_bReported("Un cycliste est en train de tester une proposition d'une offre d\xe9j\xe0 r\xe9solue un "
                       "autre jour qu'aujourd'hui"));
}

TEST_F(FinalChoiceTest, HisOwnPlayersWorseProposalOffendsHimEvenWhenHeSignsElsewhere)
{
    // Rider 5 of the player's team demands a protégé place: the player offers an équipier's.
    m_fn_iOffer(g_iPlayerTeam, 8, 5, 20000);
    m_fn_iOffer(4, 4, 5, 30000);
    GM2_fnTransferFinalChoiceStep(m_iTurn);
    ASSERT_EQ(m_aoSolved.size(), 1u);
    EXPECT_EQ(m_aoSolved[0].iTeam, 4);
    EXPECT_EQ(m_aoEvents, (std::vector<std::pair<char, int>>{{'B', 5}}));
}

TEST_F(FinalChoiceTest, ATeamlessRiderGrowsLessDemandingAtTheVeryEndOfTheYear)
{
    // Rider 3 (no team, best rank 80) demands a protégé place from a team of level 25, a luxe
    // place once his ranks count 50 worse: team 3 offers an équipier's.
    m_fn_vSet(DYN_team_gene_i_transfer_level, 3, 25);
    struct SCase
    {
        int m_iMonth, m_iDay;
        bool m_bSigns;
    };
    // 30 December leaves 3 days in the year (urgency 50), 1 December 32 (none).
    for (const SCase& roCase : {SCase{12, 30, true}, SCase{12, 1, false}})
    {
        m_fn_vClearOffers();
        m_aoSolved.clear();
        m_aoEvents.clear();
        m_fn_vSetTurn(roCase.m_iMonth, roCase.m_iDay);
        m_fn_iOffer(3, 8, 3, 12500, 1);
        GM2_fnTransferFinalChoiceStep(m_iTurn);
        EXPECT_EQ(m_aoSolved.size(), roCase.m_bSigns ? 1u : 0u) << roCase.m_iDay << "/" << roCase.m_iMonth;
        EXPECT_EQ(m_aoEvents.size(), roCase.m_bSigns ? 0u : 1u) << roCase.m_iDay << "/" << roCase.m_iMonth;
    }
}

TEST_F(FinalChoiceTest, ANonSprinterTakesASprinterPlaceAtACost)
{
    // Rider 9 is ranked 80th for sprint.
    const int iOffer = m_fn_iOffer(1, 8, 9, 9000);
    m_fn_vSet(DYN_transfer_team_to_cyclist_gene_i_sprinter_place, iOffer, 1);
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    GM2_fnTransferFinalChoiceStep(m_iTurn);
    EXPECT_NE(m_fn_strTransferLog().find("sprint:-5"), std::string::npos);
    EXPECT_EQ(m_aoSolved.size(), 1u);
}

TEST_F(FinalChoiceTest, APlayersTeamIsToldByNewsAndConfirmsTheSigning)
{
    struct SCase
    {
        int m_iMonth, m_iDay, m_iSeasonEndMonth;
        int m_iText;
    };
    // A January signing from another team, and any signing after the season's end, have
    // their own text.
    const SCase aoCases[] = {{7, 10, 10, 987}, {1, 15, 10, 1133}, {10, 25, 10, 1133}, {10, 25, 11, 987}};
    for (const SCase& roCase : aoCases)
    {
        m_fn_vClearOffers();
        m_aoNews.clear();
        m_fn_vSetTurn(roCase.m_iMonth, roCase.m_iDay);
        m_iSeasonEnd = m_fn_iDate(roCase.m_iSeasonEndMonth, 20);
        const int iOffer = m_fn_iOffer(g_iPlayerTeam, 8, 2, 15000);
        GM2_fnTransferFinalChoiceStep(m_iTurn);
        EXPECT_TRUE(m_aoSolved.empty());
        ASSERT_EQ(m_aoNews.size(), 1u) << roCase.m_iDay << "/" << roCase.m_iMonth;
        const SRecordedNews& roNews = m_aoNews[0];
        EXPECT_EQ(roNews.m_iText, roCase.m_iText) << roCase.m_iDay << "/" << roCase.m_iMonth;
        EXPECT_EQ(roNews.m_iObject, 988);
        EXPECT_EQ(roNews.m_iFlag, 6);
        EXPECT_EQ(roNews.m_iSenderType, 6);
        EXPECT_EQ(roNews.m_aiFields, (std::map<int, int>{{10, 2}, {25, iOffer}}));
    }

    // His confirmation settles the offer the news pointed to.
    GM2_fnTransferPlayerOfferSolved(m_aoNews[0].m_aiFields[25], 2);
    ASSERT_EQ(m_aoSolved.size(), 1u);
    EXPECT_EQ(m_aoSolved[0].iCyclist, 2);
    EXPECT_EQ(m_aoSolved[0].iTeam, g_iPlayerTeam);
    EXPECT_EQ(m_aoSolved[0].iStatus, 8);
    EXPECT_EQ(m_aoSolved[0].fSalary, 15000.0f);
    EXPECT_EQ(m_aoSolved[0].iAffiliationIndex, 1);
}

TEST_F(FinalChoiceTest, OffersNamingADeletedRiderOrListAreReportedAndLeftOut)
{
    m_fn_iAddOffer(999, 0, 1, m_iTurn - g_iOneDay, m_iTurn, 90000);
    m_fn_iOffer(4, 4, 998, 90000);
    // A row dated in the past is not decided again.
    m_fn_iAddOffer(m_fn_iAddList(4, 4, 0, 1), 0, 2, m_iTurn - 9 * g_iOneDay, m_iTurn - 2 * g_iOneDay, 90000);
    GM2_fnTransferFinalChoiceStep(m_iTurn);
    EXPECT_TRUE(m_aoSolved.empty());
    EXPECT_TRUE(m_fn_bReported("offre de transfert 1 d'une liste de recherche inconnue 999"));
    // Rider 1, left without an offer, stays undecided.
    EXPECT_EQ(m_aoEvents, (std::vector<std::pair<char, int>>{{'U', 1}}));
    m_fn_iOffer(4, 4, 998, 90000);
    GM2_fnTransferFinalChoiceStep(m_iTurn);
    EXPECT_TRUE(m_fn_bReported("offres de transfert faites au cycliste inconnu 998"));
    EXPECT_TRUE(m_aoSolved.empty());
}

} // namespace
