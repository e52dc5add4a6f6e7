// The secondary sponsors on the secondary_sponsors fixture: the player's team 1 (first division,
// country 5, three riders of country 9 and two of country 8, rank 12 now and 2 last season),
// computer team 2 (second division), computer team 3 with three sponsors under contract, the
// second player's team 4 with sponsor 14 (branch 1), retired team 5; free sponsors 1 (country
// 5, further 6 and 5, case 3, situation 4, branch 1), 2 (country 9, further 8, case 1,
// situation 3) and 3 (country 5 twice, case 5, situation 1), sponsor 15 agreed with team 1.
#include "../ManagerTestSupport.h"

#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/team/GameProcess_Sponsor.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct SNews
{
    int m_iText = 0;
    int m_iObject = 0;
    int m_iLast = 0;
    int m_iSender = 0;
    int m_iPrivate = -1;
    int m_iPrivateTeam = 0;
    int m_iSponsor = 0;
    int m_iLength = 0;
    int m_iAmount = 0;
};

// Answers the human-team question from the database and records the news.
class CSponsorAnswers
{
public:
    CSponsorAnswers()
    {
        GM2_fnConnectAnswer(fn_poEvent_IsHumanTeam(), m_oHumanSlot, this, &CSponsorAnswers::m_fn_iIsHuman);
        GM2_fnConnectAnswer(CreateNews(), m_oCreateSlot, this, &CSponsorAnswers::m_fn_iCreate);
        GM2_fnConnectAnswer(SetNewsSender(), m_oSenderSlot, this, &CSponsorAnswers::m_fn_iSender);
        GM2_fnConnectAnswer(SetNewsPrivateTeam(), m_oPrivateSlot, this, &CSponsorAnswers::m_fn_iPrivate);
        GM2_fnConnectAnswer(SetNewsSponsor(), m_oSponsorSlot, this, &CSponsorAnswers::m_fn_iSponsor);
        GM2_fnConnectAnswer(SetNewsField25(), m_oLengthSlot, this, &CSponsorAnswers::m_fn_iLength);
        GM2_fnConnectAnswer(SetNewsField27(), m_oAmountSlot, this, &CSponsorAnswers::m_fn_iAmount);
    }
    std::vector<SNews> m_aoNews;

private:
    SNews& m_fn_roNews(int _iNews) { return m_aoNews.at(static_cast<std::size_t>(_iNews)); }
    int m_fn_iIsHuman(int _iTeam)
    {
        return DBS_CAccessor(RegFire0(fn_poEvent_GetDatabase()), DYN_team_fkIDuser).iGet(EROW_Key, _iTeam) != 0;
    }
    int m_fn_iCreate(int _iKind, int _iText, int _iObject, int _iLast)
    {
        EXPECT_EQ(_iKind, 5);
        m_aoNews.push_back({_iText, _iObject, _iLast});
        return static_cast<int>(m_aoNews.size()) - 1;
    }
    int m_fn_iSender(int _iNews, int _iKind, int _iTeam)
    {
        EXPECT_EQ(_iKind, 1);
        m_fn_roNews(_iNews).m_iSender = _iTeam;
        return 0;
    }
    int m_fn_iPrivate(int _iNews, int _iPrivate, int _iTeam)
    {
        m_fn_roNews(_iNews).m_iPrivate = _iPrivate;
        m_fn_roNews(_iNews).m_iPrivateTeam = _iTeam;
        return 0;
    }
    int m_fn_iSponsor(int _iNews, int _iSponsor)
    {
        m_fn_roNews(_iNews).m_iSponsor = _iSponsor;
        return 0;
    }
    int m_fn_iLength(int _iNews, int _iLength)
    {
        m_fn_roNews(_iNews).m_iLength = _iLength;
        return 0;
    }
    int m_fn_iAmount(int _iNews, int _iAmount)
    {
        m_fn_roNews(_iNews).m_iAmount = _iAmount;
        return 0;
    }

    Reg_CSlot<int(int)> m_oHumanSlot;
    Reg_CSlot<int(int, int, int, int)> m_oCreateSlot;
    Reg_CSlot<int(int, int, int)> m_oSenderSlot;
    Reg_CSlot<int(int, int, int)> m_oPrivateSlot;
    Reg_CSlot<int(int, int)> m_oSponsorSlot;
    Reg_CSlot<int(int, int)> m_oLengthSlot;
    Reg_CSlot<int(int, int)> m_oAmountSlot;
};

class SponsorTest : public ::testing::Test
{
protected:
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    float m_fn_fGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).fGet(EROW_Key, _iKey); }
    void m_fn_vSet(int _iColumn, int _iKey, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).iSet(EROW_Key, _iKey, _iValue);
    }
    bool m_fn_bRefused(int _iSponsor, int _iTeam)
    {
        return DBS_CAccessor(m_poDatabase.get(), DYN_secondary_sponsor_gene_li_teams_refused)
                   .FindInList(EROW_Key, _iSponsor, _iTeam) >= 0;
    }
    int m_fn_iState(int _iSponsor) { return m_fn_iGet(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, _iSponsor); }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("secondary_sponsors");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    CSponsorAnswers m_oAnswers;
    GM2_CGameProcess_Sponsor m_oSponsor;
};

} // namespace

TEST_F(SponsorTest, TheScoreWeighsCountriesSponsorsSituationDivisionAndRank)
{
    struct SCase
    {
        int m_iTeam;
        int m_iSponsor;
        int m_iMonth;
        int m_iDay;
        int m_iScore;
    };
    const SCase aoCases[] = {
        // Main and further country are the team's: +50 and +30, no rider counted; case 3
        // judged on last season's 2nd place on 30 April, on the running 12th on 1 May.
        {1, 1, 4, 30, 80},
        {1, 1, 5, 1, 70},
        // Three riders of the main country +20, two of the further one +5, situation 3 +10,
        // case 1 at 2nd place -10.
        {1, 2, 4, 30, 25},
        // A second-division team with a case-1 sponsor always loses 100.
        {2, 2, 6, 1, -100 + 10},
        // One sponsor of the same branch under contract: -10 and -50.
        {4, 1, 6, 1, -60},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(GM2_CGameProcess_Sponsor::s_fn_iScoreRequest(roCase.m_iTeam, roCase.m_iSponsor,
                                                                fnLocalDate(2027, roCase.m_iMonth, roCase.m_iDay)),
                  roCase.m_iScore)
            << "team " << roCase.m_iTeam << " sponsor " << roCase.m_iSponsor << " on " << roCase.m_iMonth << "/"
            << roCase.m_iDay;
}

TEST_F(SponsorTest, ATeamWithThreeSponsorsIsAlwaysRefusedAndNotedAsRefused)
{
    CIntAnswer oDate(fn_poEvent_GetCurrentDate(), SystemTime::s_fn_iMakeTime(2027, 6, 1));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(m_oSponsor.m_fn_vAskingForSecondarySponsor(3, 3), 0);
    EXPECT_TRUE(m_fn_bRefused(3, 3));
    ASSERT_FALSE(m_oAnswers.m_aoNews.empty());
    const SNews& roNews = m_oAnswers.m_aoNews.back();
    EXPECT_GE(roNews.m_iText, 51);
    EXPECT_LE(roNews.m_iText, 54);
    EXPECT_EQ(roNews.m_iObject, 55);
    EXPECT_EQ(roNews.m_iPrivateTeam, 3);
    EXPECT_EQ(roNews.m_iSponsor, 3);
}

TEST_F(SponsorTest, ASureSponsorAgreesWithItsOfferUntilItHasRefusedTheTeam)
{
    CIntAnswer oDate(fn_poEvent_GetCurrentDate(), SystemTime::s_fn_iMakeTime(2027, 6, 1));
    // Sponsor 3 scores 110 with team 1: more than any draw.
    ASSERT_EQ(m_oSponsor.m_fn_vAskingForSecondarySponsor(1, 3), 1);
    const SNews& roNews = m_oAnswers.m_aoNews.back();
    EXPECT_GE(roNews.m_iText, 56);
    EXPECT_LE(roNews.m_iText, 58);
    EXPECT_EQ(roNews.m_iObject, 59);
    EXPECT_EQ(roNews.m_iLast, 4);
    EXPECT_EQ(roNews.m_iPrivate, 1);
    EXPECT_EQ(roNews.m_iSender, 1);
    // Situation 1 on a base of 2,500: between 2,875 and 3,250, by steps of 250.
    constexpr int iBase = 2500;
    EXPECT_GE(roNews.m_iAmount, iBase * 115 / 100 - iBase * 115 / 100 % 250);
    EXPECT_LE(roNews.m_iAmount, iBase * 130 / 100);
    EXPECT_EQ(roNews.m_iAmount % 250, 0);
    EXPECT_TRUE(roNews.m_iLength == 6 || roNews.m_iLength == 12 || roNews.m_iLength == 18 || roNews.m_iLength == 24);
    // Asking records nothing: the day turn does.
    EXPECT_EQ(m_fn_iState(3), 4);

    DBS_CAccessor oRefused(m_poDatabase.get(), DYN_secondary_sponsor_gene_li_teams_refused);
    oRefused.SetListSize(EROW_Key, 3, 1);
    oRefused.iListSet(EROW_Key, 3, 0, 1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(m_oSponsor.m_fn_vAskingForSecondarySponsor(1, 3), 0);
}

TEST_F(SponsorTest, TheContractEndsByItsLengthFromTheMonthOfSignature)
{
    struct SCase
    {
        int m_iMonth;
        int m_iLength;
        int m_iEndMonth;
        int m_iEndYear;
    };
    const SCase aoCases[] = {{9, 6, 3, 2028}, {5, 24, 5, 2029}, {1, 12, 1, 2028}, {7, 18, 1, 2029}};
    for (const SCase& roCase : aoCases)
    {
        CIntAnswer oDate(fn_poEvent_GetCurrentDate(), SystemTime::s_fn_iMakeTime(2027, roCase.m_iMonth, 10));
        m_fn_vSet(DYN_secondary_sponsor_fkIDteam, 1, 0);
        m_fn_vSet(DYN_team_fkIDsecondary_sponsor_1, 1, 0);
        m_oSponsor.m_fn_vSignASponsorWithTeam(1, 1, roCase.m_iLength, 4000);
        EXPECT_EQ(m_fn_iGet(DYN_secondary_sponsor_gene_i_contract_end_month, 1), roCase.m_iEndMonth);
        EXPECT_EQ(m_fn_iGet(DYN_secondary_sponsor_gene_i_contract_end_year, 1), roCase.m_iEndYear);
        EXPECT_EQ(m_fn_iState(1), 5);
        EXPECT_EQ(m_fn_iGet(DYN_secondary_sponsor_fkIDteam, 1), 1);
        EXPECT_EQ(m_fn_iGet(DYN_secondary_sponsor_finan_i_monthly_amount, 1), 4000);
        EXPECT_EQ(m_fn_iGet(DYN_team_fkIDsecondary_sponsor_1, 1), 1);
    }
    // The scripts' signature announces nothing.
    EXPECT_TRUE(m_oAnswers.m_aoNews.empty());
}

TEST_F(SponsorTest, SignaturesTheTeamOrTheSponsorCannotTakeChangeNothingOrFreeTheSponsor)
{
    CIntAnswer oDate(fn_poEvent_GetCurrentDate(), SystemTime::s_fn_iMakeTime(2027, 6, 10));
    // Sponsor 14 is bound to team 4.
    m_oSponsor.m_fn_vSignASponsorWithTeam(1, 14, 12, 4000);
    EXPECT_EQ(m_fn_iGet(DYN_secondary_sponsor_fkIDteam, 14), 4);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDsecondary_sponsor_1, 1), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("le sponsor ID 14"));
    // Unknown team or sponsor, empty contract.
    m_oSponsor.m_fn_vSignASponsorWithTeam(99, 1, 12, 4000);
    m_oSponsor.m_fn_vSignASponsorWithTeam(1, 99, 12, 4000);
    m_oSponsor.m_fn_vSignASponsorWithTeam(1, 1, 0, 4000);
    m_oSponsor.m_fn_vSignASponsorWithTeam(1, 1, 12, 0);
    EXPECT_EQ(m_fn_iState(1), 4);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDsecondary_sponsor_1, 1), 0);
    // A fourth sponsor for team 3 is turned away with a news and left free.
    m_oSponsor.m_fn_vSignASponsorWithTeam(3, 1, 12, 4000);
    EXPECT_EQ(m_fn_iState(1), 4);
    EXPECT_EQ(m_fn_iGet(DYN_secondary_sponsor_fkIDteam, 1), 0);
    ASSERT_EQ(m_oAnswers.m_aoNews.size(), 1u);
    EXPECT_EQ(m_oAnswers.m_aoNews[0].m_iText, 92);
    EXPECT_EQ(m_oAnswers.m_aoNews[0].m_iObject, 93);
}

TEST_F(SponsorTest, TheMonthTurnPaysEveryTeamUnderContractAndEndsContracts)
{
    // The computer team 3 is paid by its three sponsors as the player's team by its one.
    float fTeam3 = 0.0f;
    for (int iSponsor : {11, 12, 13})
        if (m_fn_iGet(DYN_secondary_sponsor_fkIDteam, iSponsor) == 3)
            fTeam3 += static_cast<float>(m_fn_iGet(DYN_secondary_sponsor_finan_i_monthly_amount, iSponsor));
    ASSERT_GT(fTeam3, 0.0f);
    m_oSponsor.m_fn_vOnMonthTurn(fnLocalDate(2027, 5, 1));
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_secondary_sponsors_month, 4), 5000.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_secondary_sponsors_season, 4), 5000.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_secondary_sponsors_month, 3), fTeam3);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_secondary_sponsors_season, 3), fTeam3);
    EXPECT_EQ(m_fn_iState(11), 5);

    // In the end month the contracts are over.
    m_oSponsor.m_fn_vOnMonthTurn(fnLocalDate(2027, 6, 1));
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_secondary_sponsors_month, 4), 5000.0f);
    for (int iSponsor : {11, 12, 13, 14})
    {
        EXPECT_EQ(m_fn_iState(iSponsor), 4);
        EXPECT_EQ(m_fn_iGet(DYN_secondary_sponsor_fkIDteam, iSponsor), 0);
        EXPECT_EQ(m_fn_iGet(DYN_secondary_sponsor_gene_i_contract_end_month, iSponsor), 0);
    }
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDsecondary_sponsor_1, 3), 0);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDsecondary_sponsor_3, 3), 0);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDsecondary_sponsor_1, 4), 0);
    // The pending agreement loses its team but keeps its state: the day turn lapses it.
    EXPECT_EQ(m_fn_iState(15), 2);
    EXPECT_EQ(m_fn_iGet(DYN_secondary_sponsor_fkIDteam, 15), 0);
    // The situations stay within 1..7.
    for (int iSponsor : {1, 2, 3, 11, 12, 13, 14, 15})
    {
        const int iSituation = m_fn_iGet(DYN_secondary_sponsor_gene_i_financial_situation, iSponsor);
        EXPECT_GE(iSituation, 1);
        EXPECT_LE(iSituation, 7);
    }
}

TEST_F(SponsorTest, AnAgreementLapsesAfterSevenDaysAndQueuedRequestsAreAnswered)
{
    m_fn_vSet(DYN_secondary_sponsor_gene_i_agreement_date, 15, SystemTime::s_fn_iMakeTime(2027, 6, 1));
    // The computer teams find nobody: sponsors 1 and 2 are taken, and sponsor 15, once
    // lapsed, is of a case the only looking team (team 2, second division) cannot take.
    for (int iSponsor : {1, 2})
        m_fn_vSet(DYN_secondary_sponsor_fkIDsecondary_sponsor_state, iSponsor, 5);
    m_fn_vSet(DYN_secondary_sponsor_fkIDbudget, 15, 1);

    m_oSponsor.m_fn_vOnDayTurn(fnLocalDate(2027, 6, 7));
    EXPECT_EQ(m_fn_iState(15), 2);
    // The queued request of team 1 to sponsor 3 (score 110) is an agreement.
    EXPECT_EQ(m_fn_iState(3), 2);
    EXPECT_EQ(m_fn_iGet(DYN_secondary_sponsor_fkIDteam, 3), 1);
    EXPECT_EQ(m_fn_iGet(DYN_secondary_sponsor_gene_i_agreement_date, 3), SystemTime::s_fn_iMakeTime(2027, 6, 7));
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_secondary_sponsor_negociation_fkIDteam).GetNumRows(), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Sponsor ID 3 has agreed to sponsorize player's team ID 1"));

    m_oAnswers.m_aoNews.clear();
    m_oSponsor.m_fn_vOnDayTurn(fnLocalDate(2027, 6, 8));
    EXPECT_EQ(m_fn_iState(15), 3);
    EXPECT_EQ(m_fn_iGet(DYN_secondary_sponsor_fkIDteam, 15), 0);
    EXPECT_TRUE(m_fn_bRefused(15, 1));
    ASSERT_EQ(m_oAnswers.m_aoNews.size(), 1u);
    EXPECT_EQ(m_oAnswers.m_aoNews[0].m_iText, 29);
    EXPECT_EQ(m_oAnswers.m_aoNews[0].m_iObject, 62);
    EXPECT_EQ(m_oAnswers.m_aoNews[0].m_iPrivateTeam, 1);
    EXPECT_EQ(m_oAnswers.m_aoNews[0].m_iSponsor, 15);

    // The year turn forgives: refused sponsors are free again and their lists empty.
    m_oSponsor.m_fn_vOnYearTurn(fnLocalDate(2028, 1, 1));
    EXPECT_EQ(m_fn_iState(15), 4);
    EXPECT_FALSE(m_fn_bRefused(15, 1));
}

TEST_F(SponsorTest, ComputerTeamsFindSponsorsOfTheirDivisionAndRidersCountries)
{
    // Team 2 (second division, riders of countries 7 and 3) may take cases 3 to 5 only.
    m_fn_vSet(DYN_secondary_sponsor_fkIDcountry, 1, 3);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(m_oSponsor.m_fn_iFindSponsorForTeam(2), 1);
    m_fn_vSet(DYN_secondary_sponsor_fkIDbudget, 1, 2);
    m_fn_vSet(DYN_secondary_sponsor_fkIDbudget, 3, 1);
    EXPECT_EQ(m_oSponsor.m_fn_iFindSponsorForTeam(2), 0);
    // Team 5 has no riders: the search goes on without the country, among the free sponsors
    // of first-division cases (1, 2 and 3), each found in turn.
    m_fn_vSet(DYN_secondary_sponsor_fkIDbudget, 1, 3);
    std::vector<int> aiFound;
    for (int i = 0; i < 60; ++i)
        aiFound.push_back(m_oSponsor.m_fn_iFindSponsorForTeam(5));
    for (int iSponsor : {1, 2, 3})
        EXPECT_NE(std::find(aiFound.begin(), aiFound.end(), iSponsor), aiFound.end()) << iSponsor;
    for (int iSponsor : aiFound)
        EXPECT_TRUE(iSponsor >= 1 && iSponsor <= 3) << iSponsor;

    // Over many days the computer teams sign, are announced, and are paid from the next month.
    CIntAnswer oDate(fn_poEvent_GetCurrentDate(), SystemTime::s_fn_iMakeTime(2027, 6, 10));
    for (int iDay = 1; iDay <= 30; ++iDay)
        m_oSponsor.m_fn_vOnDayTurn(fnLocalDate(2027, 6, iDay));
    EXPECT_NE(m_fn_iGet(DYN_team_fkIDsecondary_sponsor_1, 2), 0);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDsecondary_sponsor_1, 5), 0) << "a retired team signs nobody";
    EXPECT_TRUE(m_oLog.m_fn_bContains("Second is signing with"));
    const int iSigned = m_fn_iGet(DYN_team_fkIDsecondary_sponsor_1, 2);
    const float fAmount = static_cast<float>(m_fn_iGet(DYN_secondary_sponsor_finan_i_monthly_amount, iSigned));
    m_oSponsor.m_fn_vOnMonthTurn(fnLocalDate(2027, 7, 1));
    EXPECT_GT(fAmount, 0.0f);
    EXPECT_GE(m_fn_fGet(DYN_team_finan_f_secondary_sponsors_month, 2), fAmount);
}

TEST_F(SponsorTest, ADatabaseWithoutSponsorsRunsNoSponsors)
{
    std::unique_ptr<DBS_CDatabaseData> poOther = fnLoadFixture("team_finance");
    CDatabaseAnswer oOther{poOther};
    m_oSponsor.m_fn_vOnDayTurn(fnLocalDate(2027, 6, 1));
    m_oSponsor.m_fn_vOnMonthTurn(fnLocalDate(2027, 6, 1));
    m_oSponsor.m_fn_vOnYearTurn(fnLocalDate(2027, 1, 1));
    EXPECT_TRUE(m_oLog.m_fn_bContains("[Sponsor] the database has no column"));
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
}
