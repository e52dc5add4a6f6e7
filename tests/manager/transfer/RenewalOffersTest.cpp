// The offers a team makes to its own riders: renewals (the leader taken back, statuses kept,
// a not-affiliated place renewing all it accepts, contact dates and salaries), the placements
// of the affiliation table, the leader check, and what becomes of a rider no offer took; on
// the contract_renewals fixture (team 3, level 20, budget 3, default orientations 5, 6 and 1).
#include "manager/transfer/RenewalOffers.h"

#include "core/basic/Options.h"
#include "core/tools/Random.h"
#include "manager/transfer/TransferPool.h"
#include "manager/transfer/TransferTestSupport.h"

#include <cstdio>
#include <set>

namespace {

constexpr int g_iTeam = 3;
constexpr int g_iRenewalDay = 86400;

class RenewalOffersTest : public TransferTest
{
protected:
    RenewalOffersTest() : TransferTest("contract_renewals") {}
    ~RenewalOffersTest() override { Basic_fnSetOption(Basic_eOption_Debug, 0); }

    // Adds a rider evaluation of that kind for each rider, in order; the evaluations stay
    // reachable through the pool.
    template <typename TCyclistOffer>
    std::vector<CCyclistOffer*> m_fn_apoAddCyclists(CTransferPool& _roPool, std::initializer_list<int> _aiCyclists)
    {
        std::vector<CCyclistOffer*> apoCyclists;
        for (int iCyclist : _aiCyclists)
        {
            auto poCyclist = std::make_unique<TCyclistOffer>();
            poCyclist->m_fn_vInit(iCyclist, false);
            apoCyclists.push_back(poCyclist.get());
            _roPool.m_fn_vAddCyclistOffer(std::move(poCyclist));
        }
        return apoCyclists;
    }

    // The renewal offers written, as (cyclist, contact date, salary), in table order; each
    // with its renewal search list checked.
    struct SRenewal
    {
        int m_iCyclist;
        int m_iContactDate;
        float m_fSalary;
        bool operator==(const SRenewal&) const = default;
    };
    std::vector<SRenewal> m_fn_aoRenewals(int _iStatusId, int _iAffiliationIndex, int _iRiderType)
    {
        std::vector<SRenewal> aoRenewals;
        DBS_CAccessor oOffers(m_poDatabase.get(), DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist);
        for (int r = 0; r < oOffers.GetNumRows(); ++r)
        {
            const int iOffer = oOffers.iGet(EROW_Index, r);
            const int iList = m_fn_iGet(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer);
            EXPECT_EQ(m_fn_iGet(DYN_search_list_fkIDteam, iList), g_iTeam);
            EXPECT_EQ(m_fn_iGet(DYN_search_list_fkIDstatut, iList), _iStatusId);
            EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_rider_type, iList), _iRiderType);
            EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_affiliation, iList), _iAffiliationIndex);
            EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_activation_date, iList), 0);
            EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_renewal, iList), 1);
            EXPECT_EQ(m_fn_iGet(DYN_search_list_gene_i_riders_counted, iList), 1);
            EXPECT_EQ(m_fn_iGet(DYN_search_list_fkIDcyclist_signed, iList), 0);
            EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_position, iOffer), 0);
            EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_decision_date, iOffer), INT_MAX);
            aoRenewals.push_back({m_fn_iGet(DYN_transfer_team_to_cyclist_fkIDcyclist, iOffer),
                                  m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_contact_date, iOffer),
                                  m_fn_fGet(DYN_transfer_team_to_cyclist_finan_f_salary, iOffer)});
        }
        return aoRenewals;
    }

    int m_fn_iRecordIndex(int _iCyclist)
    {
        return m_fn_iGet(DYN_next_year_gene_i_affiliation, m_fn_iGet(DYN_cyclist_fkIDnext_year, _iCyclist));
    }
    int m_fn_iRecordStatus(int _iCyclist)
    {
        return m_fn_iGet(DYN_next_year_fkIDstatut, m_fn_iGet(DYN_cyclist_fkIDnext_year, _iCyclist));
    }
    float m_fn_fContractSalary(int _iCyclist)
    {
        return m_fn_fGet(DYN_contract_cyclist_finan_f_salary, m_fn_iGet(DYN_cyclist_fkIDcontract_cyclist, _iCyclist));
    }
};

int fnDaysAfter(int _iDate, int _iDays)
{
    return _iDate + _iDays * g_iRenewalDay;
}

TEST_F(RenewalOffersTest, ALeaderPlaceTakesBackTheOrientationsNotAffiliatedLeaderBeforeAnyone)
{
    // A.Aubert (ranked 300) is team 3's primary leader, not affiliated for next season;
    // B.Blanc (ranked 20 as a type-5 rider) fits the place and comes first.
    CTransferPool oPool;
    oPool.m_fn_vAddTeamOffer(std::make_unique<CRenewTeamOffer>(g_iTeam, 5, 0, GM2_STATUS_LEADER));
    const std::vector<CCyclistOffer*> apoCyclists = m_fn_apoAddCyclists<CRenewCyclistOffer>(oPool, {2, 1});
    oPool.m_fn_vResolve();
    EXPECT_EQ(apoCyclists[0]->m_poTakenBy, nullptr);
    EXPECT_EQ(apoCyclists[1]->m_poTakenBy, oPool.m_fn_aoGetTeamOffers().front().get());
    // Under contract for next season, he only takes his place back: no renewal is offered.
    EXPECT_EQ(m_fn_iRecordIndex(1), 0);
    EXPECT_TRUE(m_fn_aoRenewals(GM2_STATUS_LEADER, 0, 5).empty());
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(RenewalOffersTest, WithoutItsLeaderTheLeaderPlaceRenewsTheBestRiderItAcceptsFourDaysLater)
{
    m_fn_vSet(DYN_team_fkIDcyclist_leader_1, g_iTeam, 0);
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    CTransferPool oPool;
    oPool.m_fn_vAddTeamOffer(std::make_unique<CRenewTeamOffer>(g_iTeam, 5, 0, GM2_STATUS_LEADER));
    // A.Aubert's record keeps him a leader: the place passes him by.
    const std::vector<CCyclistOffer*> apoCyclists = m_fn_apoAddCyclists<CRenewCyclistOffer>(oPool, {1, 2});
    oPool.m_fn_vResolve();
    EXPECT_EQ(apoCyclists[0]->m_poTakenBy, nullptr);
    EXPECT_NE(apoCyclists[1]->m_poTakenBy, nullptr);
    const std::vector<SRenewal> aoRenewals = m_fn_aoRenewals(GM2_STATUS_LEADER, 0, 5);
    ASSERT_EQ(aoRenewals.size(), 1u);
    EXPECT_EQ(aoRenewals[0].m_iCyclist, 2);
    EXPECT_EQ(aoRenewals[0].m_iContactDate, fnDaysAfter(m_iToday, 4));
    const int iOffer = DBS_CAccessor(m_poDatabase.get(), DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist)
                           .iGet(EROW_Index, 0);
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_length, iOffer), 2);
    EXPECT_EQ(m_fn_iGet(DYN_transfer_team_to_cyclist_gene_i_relegation_clause, iOffer), 1);
    EXPECT_NE(m_fn_strTransferLog().find("  Proposition pour B.Blanc en tant que Leader absolu (affil : Primaire) -> "
                                         "contact du cycliste le 5/7\n"),
              std::string::npos);
    // A.Aubert, left by the place, is not affiliated for next season (and a leader at that).
    EXPECT_EQ(m_fn_iRecordIndex(1), 3);
    EXPECT_TRUE(m_fn_bReportedOnce("Un leader passe en non affili\xe9. Ca ne devrait pas \xeatre possible"));
}

TEST_F(RenewalOffersTest, ARiderUnderContractIsTakenOnlyByAPlaceOfHisStatus)
{
    // C.Caron, ranked 10, is a protégé for next season.
    for (const int iStatusId : {GM2_STATUS_LEADER, GM2_STATUS_LUXE, GM2_STATUS_EQUIPIER, GM2_STATUS_PROTEGE})
    {
        SCOPED_TRACE(iStatusId);
        CTransferPool oPool;
        oPool.m_fn_vAddTeamOffer(std::make_unique<CRenewTeamOffer>(g_iTeam, 6, 1, iStatusId));
        const std::vector<CCyclistOffer*> apoCyclists = m_fn_apoAddCyclists<CRenewCyclistOffer>(oPool, {3});
        oPool.m_fn_vResolve();
        const bool bTaken = iStatusId == GM2_STATUS_PROTEGE;
        EXPECT_EQ(apoCyclists[0]->m_poTakenBy != nullptr, bTaken);
        EXPECT_EQ(m_fn_iRecordIndex(3), bTaken ? 1 : 3);
        EXPECT_EQ(m_fn_iRecordStatus(3), GM2_STATUS_PROTEGE);
    }
    EXPECT_TRUE(m_fn_aoRenewals(GM2_STATUS_PROTEGE, 1, 6).empty());
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(RenewalOffersTest, ANotAffiliatedPlaceRenewsEveryRiderItAcceptsInPoolOrder)
{
    // Three équipiers without a record (wishes 2000 to 2500, under the place's 3000), a young
    // rider it refuses (his demand is above an équipier's), and H.Henri, an équipier under
    // contract for next season, whom it takes whatever he demands.
    CTransferPool oPool;
    oPool.m_fn_vAddTeamOffer(
        std::make_unique<CRenewTeamOffer>(g_iTeam, 0, eAffiliationIndex_NotAffiliated, GM2_STATUS_EQUIPIER));
    const std::vector<CCyclistOffer*> apoCyclists =
        m_fn_apoAddCyclists<CRenewCyclistOffer>(oPool, {6, 7, 4, 8, 5});
    oPool.m_fn_vResolve();
    std::vector<int> aiRenewed;
    for (const SRenewal& roRenewal : m_fn_aoRenewals(GM2_STATUS_EQUIPIER, 3, 0))
    {
        aiRenewed.push_back(roRenewal.m_iCyclist);
        // Nineteen days: the last of the team's places to be renewed.
        EXPECT_EQ(roRenewal.m_iContactDate, fnDaysAfter(m_iToday, 19));
    }
    EXPECT_EQ(aiRenewed, (std::vector<int>{6, 4, 5}));
    EXPECT_EQ(apoCyclists[1]->m_poTakenBy, nullptr);
    EXPECT_NE(apoCyclists[3]->m_poTakenBy, nullptr);
    EXPECT_EQ(m_fn_iRecordIndex(8), 3);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(RenewalOffersTest, RenewalContactDatesGoByStatusAndPlaceAYoungRiderAlwaysWaitsFiveDays)
{
    struct SCase
    {
        int m_iIndex;
        int m_iStatusId;
        int m_iDays;
    };
    const SCase aoCases[] = {
        {0, GM2_STATUS_LEADER, 4},    {2, GM2_STATUS_LEADER, 6},    {3, GM2_STATUS_LEADER, 16},
        {0, GM2_STATUS_PROTEGE, 7},   {1, GM2_STATUS_LUXE, 10},     {2, GM2_STATUS_LUXE, 12},
        {1, GM2_STATUS_EQUIPIER, 14}, {3, GM2_STATUS_EQUIPIER, 19}, {0, GM2_STATUS_YOUNG, 5},
        {3, GM2_STATUS_YOUNG, 5},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(CRenewTeamOffer::m_fn_iGetContactDate(m_iToday, roCase.m_iIndex, roCase.m_iStatusId),
                  fnDaysAfter(m_iToday, roCase.m_iDays))
            << roCase.m_iIndex << " " << roCase.m_iStatusId;

    // G.Gamin, 20, demands a young rider's place and gets one.
    CTransferPool oPool;
    oPool.m_fn_vAddTeamOffer(
        std::make_unique<CRenewTeamOffer>(g_iTeam, 0, eAffiliationIndex_NotAffiliated, GM2_STATUS_YOUNG));
    m_fn_apoAddCyclists<CRenewCyclistOffer>(oPool, {7});
    oPool.m_fn_vResolve();
    const std::vector<SRenewal> aoRenewals = m_fn_aoRenewals(GM2_STATUS_YOUNG, 3, 0);
    ASSERT_EQ(aoRenewals.size(), 1u);
    EXPECT_EQ(aoRenewals[0].m_iContactDate, fnDaysAfter(m_iToday, 5));
}

TEST_F(RenewalOffersTest, TheRenewalSalaryIsTheWishOrOneStepMoreButNeverAboveThePlacesMaximum)
{
    // B.Blanc wishes 30000 (step 5000) on a primary leader's place paying up to 100000; on a
    // level-21 team's not-affiliated équipier place (2000 at most) E.Petit's wish of 2000
    // cannot rise.
    m_fn_vSet(DYN_team_fkIDcyclist_leader_1, g_iTeam, 0);
    std::set<float> afLeader, afCapped;
    for (int iSeed = 1; iSeed <= 40; ++iSeed)
    {
        fn_poGetRandom()->m_fn_vSetSeed(iSeed);
        CTransferPool oPool;
        auto poLeader = std::make_unique<CRenewTeamOffer>(g_iTeam, 5, 0, GM2_STATUS_LEADER);
        auto poCapped = std::make_unique<CRenewTeamOffer>(4, 0, eAffiliationIndex_NotAffiliated, GM2_STATUS_EQUIPIER);
        ASSERT_EQ(poCapped->m_fMaxSalary, 2000.0f);
        CRenewTeamOffer* apoOffers[] = {poLeader.get(), poCapped.get()};
        oPool.m_fn_vAddTeamOffer(std::move(poLeader));
        oPool.m_fn_vAddTeamOffer(std::move(poCapped));
        const std::vector<CCyclistOffer*> apoCyclists = m_fn_apoAddCyclists<CRenewCyclistOffer>(oPool, {2, 5});
        for (std::size_t i = 0; i < 2; ++i)
        {
            apoOffers[i]->m_fn_vRenew(apoCyclists[i]);
            EXPECT_EQ(apoCyclists[i]->m_poTakenBy, apoOffers[i]);
        }
        DBS_CAccessor oSalary(m_poDatabase.get(), DYN_transfer_team_to_cyclist_finan_f_salary);
        const int iRows = oSalary.GetNumRows();
        afLeader.insert(oSalary.fGet(EROW_Index, iRows - 2));
        afCapped.insert(oSalary.fGet(EROW_Index, iRows - 1));
    }
    EXPECT_EQ(afLeader, (std::set<float>{30000.0f, 35000.0f}));
    EXPECT_EQ(afCapped, (std::set<float>{2000.0f}));
}

TEST_F(RenewalOffersTest, APlacementLeaderPlaceTakesTheBestRankedRiderWhateverHeDemands)
{
    // H.Henri (ranked 5 everywhere) refuses a level-20 team; B.Blanc (20) would lead it.
    CTransferPool oLeader;
    oLeader.m_fn_vAddTeamOffer(std::make_unique<CReaffiliationTeamOffer>(g_iTeam, 5, 0, GM2_STATUS_LEADER));
    std::vector<CCyclistOffer*> apoCyclists = m_fn_apoAddCyclists<CInitCyclistOffer>(oLeader, {2, 8});
    oLeader.m_fn_vResolve();
    EXPECT_NE(apoCyclists[1]->m_poTakenBy, nullptr);
    EXPECT_EQ(m_fn_iRecordIndex(8), 0);
    EXPECT_EQ(m_fn_iRecordStatus(8), GM2_STATUS_LEADER);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDstatut, 8), GM2_STATUS_LEADER);
    EXPECT_EQ(m_fn_fContractSalary(8), 80000.0f);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_sprinter, 8), 1);
    // B.Blanc, whom no place took, waits outside the plan as a protégé (he would lead it).
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDstatut, 2), GM2_STATUS_PROTEGE);
    EXPECT_EQ(m_fn_fContractSalary(2), 30000.0f);

    // A protégé's place passes H.Henri by and settles B.Blanc's demand to lead for it.
    m_fn_vSet(DYN_cyclist_fkIDstatut, 2, GM2_STATUS_EQUIPIER);
    CTransferPool oProtege;
    oProtege.m_fn_vAddTeamOffer(std::make_unique<CReaffiliationTeamOffer>(g_iTeam, 5, 0, GM2_STATUS_PROTEGE));
    apoCyclists = m_fn_apoAddCyclists<CCyclistOffer>(oProtege, {8, 2});
    oProtege.m_fn_vResolveTeams();
    EXPECT_EQ(apoCyclists[0]->m_poTakenBy, nullptr);
    EXPECT_NE(apoCyclists[1]->m_poTakenBy, nullptr);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDstatut, 2), GM2_STATUS_PROTEGE);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(RenewalOffersTest, ARiderNoPlacementTookWaitsNotAffiliatedWithTheStatusHeDemands)
{
    struct SCase
    {
        int m_iCyclist;
        int m_iStatusId;
    };
    const SCase aoCases[] = {
        {8, GM2_STATUS_PROTEGE},  // refuses the team: protégé
        {3, GM2_STATUS_PROTEGE},  // ranked 10: refuses it too
        {1, GM2_STATUS_EQUIPIER}, // ranked 300, aged 30
    };
    CTransferPool oPool;
    m_fn_apoAddCyclists<CInitCyclistOffer>(oPool, {8, 3, 1});
    oPool.m_fn_vResolve();
    for (const SCase& roCase : aoCases)
    {
        EXPECT_EQ(m_fn_iRecordIndex(roCase.m_iCyclist), 3) << roCase.m_iCyclist;
        EXPECT_EQ(m_fn_iRecordStatus(roCase.m_iCyclist), roCase.m_iStatusId) << roCase.m_iCyclist;
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDstatut, roCase.m_iCyclist), roCase.m_iStatusId) << roCase.m_iCyclist;
    }
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(RenewalOffersTest, ALeaderCheckMakesTheBestRankedNonLeaderTheOrientationsLeader)
{
    // For the type-6 secondary orientation: A.Aubert is a leader already, B.Blanc has no
    // record (reported), C.Caron is ranked 10 and H.Henri 5.
    CTransferPool oPool;
    oPool.m_fn_vAddTeamOffer(std::make_unique<CCheckLeaderTeamOffer>(g_iTeam, 6, 1, 0));
    const std::vector<CCyclistOffer*> apoCyclists = m_fn_apoAddCyclists<CCyclistOffer>(oPool, {1, 2, 3, 8});
    oPool.m_fn_vResolve();
    EXPECT_TRUE(m_fn_bReportedOnce("IDnext_year nul, ca ne devrait pas."));
    EXPECT_NE(apoCyclists[3]->m_poTakenBy, nullptr);
    EXPECT_EQ(m_fn_iRecordIndex(8), 1);
    EXPECT_EQ(m_fn_iRecordStatus(8), GM2_STATUS_LEADER);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDstatut, 8), GM2_STATUS_LEADER);
    EXPECT_EQ(m_fn_iRecordStatus(3), GM2_STATUS_PROTEGE);
    // Written in every mode.
    EXPECT_EQ(m_fn_strTransferLog(), "   => Cycliste Choisi H.Henri\n");
}

TEST_F(RenewalOffersTest, ALeaderCheckOnAnOrientationWithItsLeaderDoesNothingAndReports)
{
    CTransferPool oPool;
    oPool.m_fn_vAddTeamOffer(std::make_unique<CCheckLeaderTeamOffer>(g_iTeam, 5, 0, 1));
    const std::vector<CCyclistOffer*> apoCyclists = m_fn_apoAddCyclists<CCyclistOffer>(oPool, {3, 8});
    oPool.m_fn_vResolve();
    EXPECT_TRUE(m_fn_bReportedOnce("L'offre pour retrouver un leader n'a pas \xe9t\xe9 r\xe9solue."));
    for (const CCyclistOffer* poCyclist : apoCyclists)
        EXPECT_EQ(poCyclist->m_poTakenBy, nullptr);
    EXPECT_EQ(m_fn_iRecordStatus(8), GM2_STATUS_EQUIPIER);
    EXPECT_EQ(m_fn_iRecordStatus(3), GM2_STATUS_PROTEGE);
}

TEST_F(RenewalOffersTest, ALeaderUnderContractShownToTheRenewalsKeepsHisOrientationsLeaderColumn)
{
    // A.Aubert's record names the tertiary orientation, then one outside the plan.
    m_fn_vSet(DYN_team_fkIDcyclist_leader_1, g_iTeam, 0);
    m_fn_vSet(DYN_next_year_gene_i_affiliation, 1, 2);
    CTransferPool oPool;
    GM2_fnAddRecordToRenewal(oPool, g_iTeam, 1, 1);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_3, g_iTeam), 1);
    EXPECT_EQ(m_fn_iRecordIndex(1), 3);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());

    m_fn_vSet(DYN_team_fkIDcyclist_leader_3, g_iTeam, 0);
    m_fn_vSet(DYN_next_year_gene_i_affiliation, 1, 7);
    GM2_fnAddRecordToRenewal(oPool, g_iTeam, 1, 1);
    EXPECT_EQ(m_fn_astrTakeReports().size(), 1u);
    for (int iColumn : {DYN_team_fkIDcyclist_leader_1, DYN_team_fkIDcyclist_leader_2, DYN_team_fkIDcyclist_leader_3})
        EXPECT_EQ(m_fn_iGet(iColumn, g_iTeam), 0);
    EXPECT_EQ(m_fn_iRecordIndex(1), 3);
    // Both times his evaluation joined the riders' side.
    EXPECT_EQ(oPool.m_fn_aoGetCyclistOffers().size(), 2u);
}

TEST_F(RenewalOffersTest, TheNotAffiliatedResigningTestLooksAtDemandSalaryAndRank)
{
    struct SCase
    {
        int m_iCyclist;
        int m_iStatusId;
        bool m_bResigned;
        const char* m_szLog; // the verdict line in debug mode; none when the demand rules him out
    };
    const SCase aoCases[] = {
        {4, GM2_STATUS_EQUIPIER, true, "    OK\n"},
        {4, GM2_STATUS_LUXE, false, "    ECHEC rang : (cycliste:290  equipe:180)\n"}, // a better status
        {7, GM2_STATUS_EQUIPIER, false, nullptr}, // a young rider's demand is above it
        {8, GM2_STATUS_PROTEGE, false, nullptr},  // he refuses the team
        {42, GM2_STATUS_LUXE, false, "    ECHEC salaire : (cycliste:9000.000000  equipe:8500.000000)\n"},
    };
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iCyclist);
        std::remove("Gameplay/Log/TRANSFERTS.log");
        CTeamOffer oOffer;
        oOffer.m_fn_vInit(g_iTeam, 0, eAffiliationIndex_NotAffiliated, roCase.m_iStatusId, true);
        CCyclistOffer oCyclist;
        oCyclist.m_fn_vInit(roCase.m_iCyclist, false);
        EXPECT_EQ(oOffer.m_fn_bTestNotAffiliatedResign(oCyclist), roCase.m_bResigned);
        const std::string strLog = m_fn_strTransferLog();
        if (roCase.m_szLog == nullptr)
            EXPECT_EQ(strLog, "");
        else
        {
            EXPECT_EQ(strLog.find("  Test de resignature pour "), 0u);
            EXPECT_NE(strLog.find(roCase.m_szLog), std::string::npos) << strLog;
        }
    }
}

} // namespace
