// The yearly decisions about riders whose contract ends: the retirement chances and test with
// its news, the end-of-contract chances by age and last season, and the 2 June pass over the
// computer teams; on the contract_renewals fixture, with recording answers to the news signals and to
// StoreWeeklyMoral.
#include "manager/transfer/GameProcess_Transfer_IA.h"

#include "core/basic/Options.h"
#include "manager/transfer/NewsRecorder.h"
#include "manager/transfer/TransferTestSupport.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr int g_iRetirementDay = CNewsRecorder::s_iDay;

class RetirementsTest : public TransferTest
{
protected:
    RetirementsTest() : TransferTest("contract_renewals") {}
    ~RetirementsTest() override { Basic_fnSetOption(Basic_eOption_Debug, 0); }

    std::vector<int> m_fn_aiRetiring()
    {
        std::vector<int> aiRetiring;
        DBS_CAccessor oKey(m_poDatabase.get(), DYN_cyclist_IDcyclist);
        for (int r = 0; r < oKey.GetNumRows(); ++r)
            if (m_fn_iGet(DYN_cyclist_gene_i_retiring, oKey.iGet(EROW_Index, r)) != 0)
                aiRetiring.push_back(oKey.iGet(EROW_Index, r));
        return aiRetiring;
    }

    CNewsRecorder m_oNews{m_poDatabase, m_iToday};
    std::vector<SRecordedNews>& m_aoNews = m_oNews.m_aoNews;
    std::vector<int>& m_aiMoralStored = m_oNews.m_aiMoralStored;
};

TEST_F(RetirementsTest, TheChanceToRetireGrowsWithAgeOverTheReferenceAgeAndLowPotential)
{
    struct SCase
    {
        int m_iYearsOver; // age - reference age
        int m_iPotential;
        float m_fProbability;
    };
    const SCase aoCases[] = {
        {-4, 1, 0.0f},  {-3, 2, 0.1f},  {-2, 7, 0.0f}, {-2, 2, 0.15f}, {-2, 3, 0.05f},
        {1, 5, 0.2f},   {1, 6, 0.1f},   {3, 7, 0.5f},  {4, 7, 0.75f}, {5, 7, 1.0f},   {6, 7, 1.0f},
        {12, 8, 1.0f},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_fGetRetirementProbability(30 + roCase.m_iYearsOver, 30,
                                                                                 roCase.m_iPotential),
                  roCase.m_fProbability)
            << roCase.m_iYearsOver << " " << roCase.m_iPotential;
}

TEST_F(RetirementsTest, RidersOutOfContractRetireWithNewsForThePlayersRidersAndTheGreatOnes)
{
    // Certain retirements: R.Vieux (potential 7), S.Senior (3), U.Use (the player's, 2) and
    // T.Tardif, without a team, who is left alone at the start of a game. V.Valide is two
    // years short of his reference age with potential 7: never.
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    GM2_CGameProcess_Transfer_IA oProcess;
    oProcess.m_fn_vTestRetirements(true);
    // Z.Zola had decided already.
    EXPECT_EQ(m_fn_aiRetiring(), (std::vector<int>{20, 21, 23, 32}));
    EXPECT_EQ(m_aiMoralStored, (std::vector<int>{20, 21, 23}));
    ASSERT_EQ(m_aoNews.size(), 2u);
    for (std::size_t i = 0; i < m_aoNews.size(); ++i)
    {
        const SRecordedNews& roNews = m_aoNews[i];
        const int iCyclist = i == 0 ? 20 : 23;
        EXPECT_EQ(roNews.m_iType, 6);
        EXPECT_GE(roNews.m_iText, 229);
        EXPECT_LE(roNews.m_iText, 231);
        EXPECT_GE(roNews.m_iObject, 232);
        EXPECT_LE(roNews.m_iObject, 233);
        EXPECT_EQ(roNews.m_iFlag, 1);
        EXPECT_EQ(std::tie(roNews.m_iSenderType, roNews.m_iSender), std::make_tuple(6, 1));
        EXPECT_EQ(roNews.m_iField10, iCyclist);
        EXPECT_EQ(roNews.m_iField25, m_fn_iGet(DYN_cyclist_gene_i_age, iCyclist));
        // Put off by 2 to 10 days from the day the service dated it.
        const int iDelay = m_fn_iGet(DYN_news_gene_i_date, roNews.m_iKey) - (m_iToday + g_iRetirementDay);
        EXPECT_EQ(iDelay % g_iRetirementDay, 0);
        EXPECT_GE(iDelay / g_iRetirementDay, 2);
        EXPECT_LE(iDelay / g_iRetirementDay, 10);
    }
    EXPECT_NE(m_fn_strTransferLog().find("Test de d\xe9part \xe0 la retraite pour R.Vieux: probabilit\xe9=1.00  random="),
              std::string::npos);

    // At the year turn the rider without a team is tested too; a rider who decided already is
    // not asked again.
    m_aiMoralStored.clear();
    oProcess.m_fn_vTestRetirements(false);
    EXPECT_EQ(m_fn_aiRetiring(), (std::vector<int>{20, 21, 22, 23, 32}));
    EXPECT_EQ(m_aiMoralStored, (std::vector<int>{22}));
    EXPECT_EQ(m_aoNews.size(), 2u);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(RetirementsTest, TheChanceToBeLetGoFollowsTheAgeCurve)
{
    struct SCase
    {
        int m_iAge;
        float m_fProbability;
    };
    const SCase aoCases[] = {{18, 0.05f}, {22, 0.05f}, {25, 0.1f}, {28, 0.15f}, {30, 0.21f},
                             {33, 0.3f},  {36, 0.6f},  {38, 0.8f}, {41, 0.8f}};
    for (const SCase& roCase : aoCases)
        EXPECT_NEAR(GM2_CGameProcess_Transfer_IA::m_fn_fGetEndOfContractProbability(roCase.m_iAge),
                    roCase.m_fProbability, 1e-6f)
            << roCase.m_iAge;
}

TEST_F(RetirementsTest, LastSeasonsQualityAdjustsTheChanceToBeLetGo)
{
    struct SCase
    {
        int m_iQuality;
        float m_fProbability;
        float m_fAdjusted; // the chance after the call
        float m_fAdjustment;
    };
    const SCase aoCases[] = {
        {1, 0.8f, 0.0f, 0.01f},   // after the best season, 1 in 100 whatever the age
        {2, 0.3f, 0.3f, -0.15f},  {2, 0.15f, 0.15f, -0.12f}, // never below 0.03 in all
        {3, 0.3f, 0.3f, 0.0f},    {4, 0.1f, 0.1f, 0.2f},     {5, 0.8f, 0.8f, 0.5f},
    };
    for (const SCase& roCase : aoCases)
    {
        float fProbability = roCase.m_fProbability;
        EXPECT_NEAR(GM2_CGameProcess_Transfer_IA::m_fn_fGetSeasonQualityAdjustment(roCase.m_iQuality, fProbability),
                    roCase.m_fAdjustment, 1e-6f)
            << roCase.m_iQuality << " " << roCase.m_fProbability;
        EXPECT_EQ(fProbability, roCase.m_fAdjusted);
    }
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
    for (const int iBadQuality : {0, 6})
    {
        float fProbability = 0.4f;
        EXPECT_EQ(GM2_CGameProcess_Transfer_IA::m_fn_fGetSeasonQualityAdjustment(iBadQuality, fProbability), 0.0f);
        EXPECT_EQ(fProbability, 0.4f);
        EXPECT_TRUE(m_fn_bReportedOnce("fkIDseason_quality_last_year INVALIDE"));
    }
}

TEST_F(RetirementsTest, TheEndOfContractPassLetsRidersGoAndRenewsTheOthersOfTheComputerTeams)
{
    // Team 2: W.Wagner, 38 after a season of quality 5, always goes; Y.Yves, its secondary
    // leader under contract, is taken back by his place; Z.Zola retires; Q.Quinn's season
    // quality is unknown.
    std::vector<std::pair<int, int>> aoNotResigned;
    GM2_CGameProcess_Transfer_IA oProcess;
    oProcess.m_fnOnNotResigned = [&](int _iTeam, int _iCyclist) { aoNotResigned.emplace_back(_iTeam, _iCyclist); };
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    oProcess.m_fn_vEndOfContractPass();

    EXPECT_TRUE(m_fn_bReportedOnce("fkIDseason_quality_last_year INVALIDE"));
    EXPECT_NE(std::find(aoNotResigned.begin(), aoNotResigned.end(), std::make_pair(2, 30)), aoNotResigned.end());
    // Every rider let go is marked and his moral stored, in the pass's order.
    std::vector<int> aiLetGo;
    for (const auto& [iTeam, iCyclist] : aoNotResigned)
    {
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist), iTeam);
        EXPECT_NE(iTeam, g_iHumanTeam);
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDnext_year, iCyclist), 0);
        aiLetGo.push_back(iCyclist);
    }
    EXPECT_EQ(m_aiMoralStored, aiLetGo);
    DBS_CAccessor oKey(m_poDatabase.get(), DYN_cyclist_IDcyclist);
    for (int r = 0; r < oKey.GetNumRows(); ++r)
    {
        const int iCyclist = oKey.iGet(EROW_Index, r);
        const bool bLetGo = std::find(aiLetGo.begin(), aiLetGo.end(), iCyclist) != aiLetGo.end();
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_no_new_contract, iCyclist), bLetGo ? 1 : 0) << iCyclist;
    }
    EXPECT_NE(m_fn_strTransferLog().find("<(0.80+0.50) [age + qualite_saison] -> PAS DE RESIGNATURE POUR W.Wagner\n"),
              std::string::npos);
    EXPECT_NE(m_fn_strTransferLog().find(" Z.Zola part \xe0 la retraite\n"), std::string::npos);

    // The leaders under contract keep their orientations: Y.Yves the secondary one of team 2,
    // A.Aubert, not affiliated until now, the primary one of team 3.
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_2, 2), 31);
    EXPECT_EQ(m_fn_iGet(DYN_next_year_gene_i_affiliation, 31), 1);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDcyclist_leader_1, 3), 1);
    EXPECT_EQ(m_fn_iGet(DYN_next_year_gene_i_affiliation, 1), 0);
    // The riders kept out of contract got their renewals: never one of the player's team.
    DBS_CAccessor oOffers(m_poDatabase.get(), DYN_transfer_team_to_cyclist_fkIDcyclist);
    EXPECT_GT(oOffers.GetNumRows(), 0);
    for (int r = 0; r < oOffers.GetNumRows(); ++r)
    {
        const int iCyclist = oOffers.iGet(EROW_Index, r);
        EXPECT_EQ(std::find(aiLetGo.begin(), aiLetGo.end(), iCyclist), aiLetGo.end()) << iCyclist;
        EXPECT_NE(m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist), g_iHumanTeam) << iCyclist;
        EXPECT_NE(iCyclist, 32);
    }
}

} // namespace
