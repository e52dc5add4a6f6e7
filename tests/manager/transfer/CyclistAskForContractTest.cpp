// The "Cyclists Ask Contracts" process: the request chances by status and moral, the season's
// window, who asks and how often, the news of a request, the year turn, and the player's two
// answers through their signals; on the contract_renewals fixture, whose player's team (5) holds a
// leader, an équipier and a luxe in good spirits, a rider about to leave and a sad équipier.
#include "manager/transfer/GameProcess_CyclistAskForContract.h"

#include "core/timer/SystemTime.h"
#include "manager/transfer/NewsRecorder.h"
#include "manager/transfer/TransferTestSupport.h"

namespace {

constexpr int g_iOneDay = CNewsRecorder::s_iDay;
// The riders of the fixture the tests name.
constexpr int g_iLeader = 40, g_iEquipier = 41, g_iLuxe = 42, g_iLeaving = 43, g_iSad = 44, g_iOtherTeams = 24;

class CyclistAskForContractTest : public TransferTest
{
protected:
    CyclistAskForContractTest() : TransferTest("contract_renewals")
    {
        GM2_fnConnectAnswer(GetMoralLevel(), m_oMoralLevelSlot, this, &CyclistAskForContractTest::m_fn_iGetMoralLevel);
    }

    // As the common services: one level per 15 moral points, 1 to 7.
    int m_fn_iGetMoralLevel(float _fMoral)
    {
        int iLevel = 1;
        for (float fBound = 15.0f; fBound <= 90.0f; fBound += 15.0f)
            iLevel += _fMoral >= fBound ? 1 : 0;
        return iLevel;
    }

    static SystemTime s_fn_oDate(int _iMonth, int _iDay)
    {
        SystemTime oDate;
        oDate.m_fn_vSetTimeUTC(SystemTime::s_fn_iMakeTime(g_iTransferYear, _iMonth, _iDay));
        return oDate;
    }

    std::vector<SRecordedNews> m_fn_aoNewsOf(int _iCyclist)
    {
        std::vector<SRecordedNews> aoNews;
        for (const SRecordedNews& roNews : m_oNews.m_aoNews)
            if (roNews.m_iField10 == _iCyclist)
                aoNews.push_back(roNews);
        return aoNews;
    }

    GM2_CGameProcess_CyclistAskForContract m_oProcess;
    CNewsRecorder m_oNews{m_poDatabase, m_iToday};
    Reg_CSlot<int(float)> m_oMoralLevelSlot;
};

TEST_F(CyclistAskForContractTest, TheChanceToAskGoesByStatusAndMoralLevel)
{
    struct SCase
    {
        int m_iStatusId;
        int m_iMoralLevel;
        float m_fProbability;
    };
    const SCase aoCases[] = {
        {1, 7, 0.0f},    {4, 4, 0.0f},  {4, 5, 0.01f}, {4, 7, 0.05f}, {5, 3, 0.01f}, {5, 7, 0.1f},
        {6, 2, 0.02f},   {6, 6, 0.125f}, {8, 7, 0.15f}, {8, 4, 0.08f}, {8, 1, 0.0f},  {3, 7, 0.0f},
        {8, 8, 0.0f},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(GM2_CGameProcess_CyclistAskForContract::m_fn_fGetRequestProbability(roCase.m_iStatusId,
                                                                                        roCase.m_iMoralLevel),
                  roCase.m_fProbability)
            << roCase.m_iStatusId << " " << roCase.m_iMoralLevel;
}

TEST_F(CyclistAskForContractTest, TheRequestsRunFromTheFirstOfMayToTheTenthOfOctober)
{
    struct SCase
    {
        int m_iMonth, m_iDay;
        bool m_bDraws;
    };
    const SCase aoCases[] = {{4, 30, false}, {5, 1, true}, {7, 14, true}, {10, 10, true}, {10, 11, false},
                             {12, 1, false}};
    for (const SCase& roCase : aoCases)
    {
        const std::size_t uiBefore = m_oLog.m_fn_uiCount("Demande de contrat: ");
        m_oProcess.m_fn_vOnDayTurn(s_fn_oDate(roCase.m_iMonth, roCase.m_iDay));
        // The player's riders whose future is open: the leader, the équipier, the luxe and the
        // sad équipier.
        EXPECT_EQ(m_oLog.m_fn_uiCount("Demande de contrat: ") - uiBefore, roCase.m_bDraws ? 4u : 0u)
            << roCase.m_iMonth << "/" << roCase.m_iDay;
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("Demande de contrat: P.Second\n"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("                    Statut Equipier, moral Excellent, => Probabilit\xe9 : 0.150000\n"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Demande de contrat: P.Triste\n"));
    EXPECT_FALSE(m_oLog.m_fn_bContains("P.Partant"));
    EXPECT_FALSE(m_oLog.m_fn_bContains("V.Valide"));
}

TEST_F(CyclistAskForContractTest, AHappyEquipierAsksAtMostOnceIn25DaysALeaderNever)
{
    // The days on which the équipier's request was accepted.
    std::vector<int> aiDates;
    SystemTime oDate = s_fn_oDate(5, 1);
    for (; oDate.m_fn_iGetMonth() <= 9; oDate.m_fn_vSetTimeUTC(oDate.m_fn_iGetTime() + g_iOneDay))
    {
        const std::size_t uiBefore = m_fn_aoNewsOf(g_iEquipier).size();
        m_oProcess.m_fn_vOnDayTurn(oDate);
        if (m_fn_aoNewsOf(g_iEquipier).size() > uiBefore)
            aiDates.push_back(oDate.m_fn_iGetTime());
    }

    for (const int iSilent : {g_iLeader, g_iLeaving, g_iSad, g_iOtherTeams})
        EXPECT_TRUE(m_fn_aoNewsOf(iSilent).empty()) << iSilent;
    const std::vector<SRecordedNews> aoRequests = m_fn_aoNewsOf(g_iEquipier);
    // 15 in 100 a day over five months: several requests, each at least 25 days after the last.
    ASSERT_GE(aoRequests.size(), 2u);
    for (std::size_t i = 1; i < aiDates.size(); ++i)
        EXPECT_GE(aiDates[i] - aiDates[i - 1], 25 * g_iOneDay);
    for (const SRecordedNews& roNews : aoRequests)
    {
        EXPECT_EQ(roNews.m_iType, 9);
        EXPECT_EQ(roNews.m_iText, 980);
        EXPECT_EQ(roNews.m_iObject, 981);
        EXPECT_EQ(roNews.m_iFlag, 8);
        EXPECT_EQ(roNews.m_iSenderType, 2);
        EXPECT_EQ(roNews.m_iSender, g_iEquipier);
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("                    Ca fait moins de 25 jours\n"));
    // The request rows keep each rider's last request.
    DBS_CAccessor oCyclist(m_poDatabase.get(), DYN_contract_request_fkIDcyclist);
    const int iRow = oCyclist.iFind(EROW_Key, g_iEquipier, 0);
    ASSERT_GT(iRow, 0);
    EXPECT_EQ(m_fn_iGet(DYN_contract_request_gene_i_last_request_date, iRow), aiDates.back());
    // The luxe asked on 24 May already: none of his requests comes within 25 days of it (at one
    // chance in twenty a day he may also make none at all).
    const int iLuxeRow = oCyclist.iFind(EROW_Key, g_iLuxe, 0);
    const int iLuxeLast = m_fn_iGet(DYN_contract_request_gene_i_last_request_date, iLuxeRow);
    EXPECT_TRUE(iLuxeLast == 1180000000 || iLuxeLast >= 1180000000 + 25 * g_iOneDay) << iLuxeLast;

    m_oProcess.m_fn_vOnYearTurn(s_fn_oDate(1, 1));
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_contract_request_IDcontract_request).GetNumRows(), 0);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(CyclistAskForContractTest, ARefusalCostsMoralFifteenTimesInAHundredNeverBelowZero)
{
    int iLosses = 0;
    const int iTrials = 400;
    for (int i = 0; i < iTrials; ++i)
    {
        m_fn_vSetFloat(DYN_cyclist_gene_f_moral, g_iEquipier, 60.0f);
        const int iText = RegFire1(CyclistAskForContract_Refuse(), g_iEquipier);
        const float fMoral = m_fn_fGet(DYN_cyclist_gene_f_moral, g_iEquipier);
        if (iText == 985)
        {
            ++iLosses;
            EXPECT_GE(fMoral, 40.0f);
            EXPECT_LE(fMoral, 55.0f);
        }
        else
        {
            EXPECT_EQ(iText, 984);
            EXPECT_EQ(fMoral, 60.0f);
        }
    }
    EXPECT_GT(iLosses, iTrials * 8 / 100);
    EXPECT_LT(iLosses, iTrials * 22 / 100);
    EXPECT_TRUE(m_oLog.m_fn_bContains("GM2_CGameProcess_CyclistAskForContract : Pas de points de moral de perdu\n"));

    // A rider with 3 moral points left ends at 0.
    for (int i = 0; i < iTrials; ++i)
    {
        m_fn_vSetFloat(DYN_cyclist_gene_f_moral, g_iSad, 3.0f);
        if (RegFire1(CyclistAskForContract_Refuse(), g_iSad) == 985)
        {
            EXPECT_EQ(m_fn_fGet(DYN_cyclist_gene_f_moral, g_iSad), 0.0f);
            break;
        }
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("(moral actuel:3.00\n"));
    EXPECT_TRUE(m_fn_astrTakeReports().empty());
}

TEST_F(CyclistAskForContractTest, NoNewContractMarksTheRiderAndAnswersOnlyForThePlayersRiders)
{
    EXPECT_EQ(RegFire1(CyclistAskForContract_NoNewContract(), g_iEquipier), 986);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_no_new_contract, g_iEquipier), 1);
    EXPECT_TRUE(m_fn_astrTakeReports().empty());

    // A rider of another team, or one no row holds, is reported and left as he is.
    for (const int iStranger : {g_iOtherTeams, 999})
    {
        EXPECT_EQ(RegFire1(CyclistAskForContract_NoNewContract(), iStranger), 986);
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_no_new_contract, g_iOtherTeams), 0);
        const float fMoral = m_fn_fGet(DYN_cyclist_gene_f_moral, g_iOtherTeams);
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(RegFire1(CyclistAskForContract_Refuse(), iStranger), 984);
        EXPECT_EQ(m_fn_fGet(DYN_cyclist_gene_f_moral, g_iOtherTeams), fMoral);
        EXPECT_FALSE(m_fn_astrTakeReports().empty());
    }
}

} // namespace
