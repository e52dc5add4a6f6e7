// Cyclist invitations: the offers of the day turn (month, lead time, team list, probability,
// compatriots and stars), the fee's negotiation and counter-proposal, and its payment after
// the race's last stage.
#include "manager/results/media/GameProcess_CyclistInvitation.h"

#include "CareerResultsSupport.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"

#include <gtest/gtest.h>

namespace {

// The one-day race 1 (country 10, the player's) and the stage race 2 (country 20, last stage
// 203); both list the player's team 1, race 3 lists none.
constexpr int g_iInvitationOneDayRace = 1;
// In these tests a stage id is the race id times 100 plus the stage number: 101 belongs to race 1,
// 201 to 203 to race 2 and 301 to race 3.
constexpr int g_iInvitationOneDayStage = 101;
constexpr int g_iInvitationStageRace = 2;
constexpr int g_iStageRaceFirst = 201;
constexpr int g_iStageRaceLast = 203;

// A time of the day (s_fn_iMakeTime gives noon).
SystemTime fnDate(int _iYear, int _iMonth, int _iDay, int _iHour)
{
    // Built from noon and shifted by whole hours: hour 0 gives (0 - 12) * 3600 = -43200 seconds,
    // the midnight that opens the same day, and hour 12 leaves noon unchanged.
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(SystemTime::s_fn_iMakeTime(_iYear, _iMonth, _iDay) + (_iHour - 12) * 3600);
    return oDate;
}

// Stage dates are stored at noon, so the tests use this both to date a stage and to check the date
// a news row carries.
int fnNoon(int _iYear, int _iMonth, int _iDay)
{
    return SystemTime::s_fn_iMakeTime(_iYear, _iMonth, _iDay);
}

// Each test dates a race, shapes the riders, then drives the process directly through a day turn
// or the end of a stage, and reads the outcome back from the news rows, the team's money and the
// reports.
class CyclistInvitationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The offers depend on random draws; a fixed seed makes each run draw the same numbers,
        // and TearDown clears it so that it does not leak into other tests.
        CRandom_fnSetRunSeed(59);
        // The races no day turn of these tests reaches, unless a test dates them.
        for (int iStage : {g_iInvitationOneDayStage, g_iStageRaceFirst, 301, 401, 931, 1751})
            m_oWorld.m_fn_vSet(STA_stage_gene_i_computed_date, iStage, 0);
    }
    void TearDown() override { CRandom_fnClearRunSeed(); }

    // The race's first stage on that day of that month, certain to be drawn.
    void m_fn_vDateRace(int _iStage, int _iRace, int _iYear, int _iMonth, int _iDay)
    {
        // The date and the month are separate columns, and both must agree for the race to come up
        // on the intended day. The probability is set to 1 here, so a test that wants another
        // value must set it after this call.
        m_oWorld.m_fn_vSet(STA_stage_gene_i_computed_date, _iStage, fnNoon(_iYear, _iMonth, _iDay));
        m_oWorld.m_fn_vSet(STA_stage_gene_i_month, _iStage, _iMonth);
        m_oWorld.m_fn_vSetFloat(STA_race_gene_f_invitation_probability, _iRace, 1.0f);
    }
    // Every rider of the team at that value and press trait.
    void m_fn_vSetTeam(int _iTeam, float _fValue, int _iTrait)
    {
        // Scans rider keys 1 to 17 and changes those now in the team, so a rider moved to another
        // team beforehand is left as he is.
        for (int iCyclist = 1; iCyclist <= 17; ++iCyclist)
            if (m_oWorld.m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist) == _iTeam)
            {
                m_oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_total_carac, iCyclist, _fValue);
                m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_press_media, iCyclist, _iTrait);
            }
    }
    // The current month is given apart from the date, because the two may differ at the turn of a
    // month: the date can read 1 May while April is still current. The answer lives for this call
    // alone.
    void m_fn_vDayTurn(int _iMonth, const SystemTime& _roDate)
    {
        CIntAnswer oMonth(fn_poEvent_GetCurrentMonth(), _iMonth);
        m_oProcess.m_fn_vOnDayTurn(_roDate);
    }
    void m_fn_vAddInvitation(int _iCyclist, int _iRace, float _fFee)
    {
        // The row's fields are set through the key that AddRow returns. Rows added earlier come
        // first, which matters where only a race's first invitation counts.
        const int iKey = DBS_CAccessor(m_oWorld.m_fn_poDb(), DYN_cyclist_invitation).AddRow(EROW_Key, 0);
        m_oWorld.m_fn_vSet(DYN_cyclist_invitation_fkIDcyclist, iKey, _iCyclist);
        m_oWorld.m_fn_vSet(DYN_cyclist_invitation_fkIDrace, iKey, _iRace);
        m_oWorld.m_fn_vSetFloat(DYN_cyclist_invitation_finan_f_fee, iKey, _fFee);
    }
    int m_fn_iNewsField(int _iColumn) const
    {
        // Reads the row at index 0, the oldest news, so a test must first make sure that a news
        // row exists.
        return DBS_CAccessor(m_oWorld.m_fn_poDb(), _iColumn).iGet(EROW_Index, 0);
    }

    // Declared before the process, so the database and the services are built first and destroyed
    // last.
    SCareerWorld m_oWorld;
    GM2_CGameProcess_CyclistInvitation m_oProcess;
};

} // namespace

TEST(CyclistInvitationRules, AppealsAndFeesFollowTheRidersValue)
{
    struct SCase
    {
        float m_fValue;
        float m_fCompatriot;
        float m_fStar;
        float m_fFeeOfTrait2;
    };
    // The rows at 350, 370 and 390 lie halfway between their neighbours and pin straight-line
    // interpolation: at 370 the compatriot appeal is (15 + 40) / 2 = 27.5 and the fee (3500 +
    // 5000) / 2 = 4250. From 400 on both appeals stay at 75 and 30, while the fee jumps from about
    // 8333 at 400 to 12500 at 405 and keeps rising.
    const SCase aoCases[] = {
        {330.0f, 0.0f, 0.0f, 2000.0f},   {340.0f, 0.0f, 0.0f, 2000.0f},     {350.0f, 7.5f, 2.5f, 2750.0f},
        {360.0f, 15.0f, 5.0f, 3500.0f},  {370.0f, 27.5f, 10.0f, 4250.0f},   {380.0f, 40.0f, 15.0f, 5000.0f},
        {390.0f, 57.5f, 22.5f, 5000.0f + 5000.0f / 3.0f},                   {400.0f, 75.0f, 30.0f, 5000.0f + 10000.0f / 3.0f},
        {405.0f, 75.0f, 30.0f, 12500.0f}, {420.0f, 75.0f, 30.0f, 15000.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_fValue);
        EXPECT_FLOAT_EQ(GM2_fnCompatriotAppeal(roCase.m_fValue), roCase.m_fCompatriot);
        EXPECT_FLOAT_EQ(GM2_fnStarAppeal(roCase.m_fValue), roCase.m_fStar);
        EXPECT_FLOAT_EQ(GM2_fnReferenceFee(roCase.m_fValue, 2), roCase.m_fFeeOfTrait2);
        EXPECT_FLOAT_EQ(GM2_fnReferenceFee(roCase.m_fValue, 3), 1.5f * roCase.m_fFeeOfTrait2);
    }
}

TEST(CyclistInvitationRules, TheOrganiserAcceptsUpToTheReferenceAndRefusesFromOneAndAHalfTimesIt)
{
    struct SCase
    {
        float m_fFee;
        float m_fDraw;
        int m_iAnswer;
    };
    // The chance of acceptance falls in a straight line from 1 at the reference to 0 at one and a
    // half times it, and the draw must be strictly below it. At 1250 the chance is 0.5, so 0.49 is
    // accepted and 0.5 refused; at 1500 even a draw of 0 is refused. Only above 1500 does the
    // answer become "far too high".
    const SCase aoCases[] = {
        {500.0f, 0.999f, GM2_INVITATION_ACCEPTED}, {1000.0f, 0.999f, GM2_INVITATION_ACCEPTED},
        {1000.0f, 1.0f, GM2_INVITATION_REFUSED},   {1250.0f, 0.49f, GM2_INVITATION_ACCEPTED},
        {1250.0f, 0.5f, GM2_INVITATION_REFUSED},   {1500.0f, 0.0f, GM2_INVITATION_REFUSED},
        {1501.0f, 0.0f, GM2_INVITATION_FAR_TOO_HIGH},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(GM2_fnInvitationAnswer(roCase.m_fFee, 1000.0f, roCase.m_fDraw), roCase.m_iAnswer)
            << roCase.m_fFee << " with draw " << roCase.m_fDraw;
}

TEST(CyclistInvitationRules, ACounterProposalIsCutDownToFifties)
{
    // The fee times the share is rounded down to a multiple of 50: 690 gives 650 and 799 gives
    // 750. The shares 0.6 and 0.8 must land on 600 and 800 themselves, not one step lower.
    EXPECT_EQ(GM2_fnCounterProposal(1000.0f, 0.6f), 600.0f);
    EXPECT_EQ(GM2_fnCounterProposal(1000.0f, 0.69f), 650.0f);
    EXPECT_EQ(GM2_fnCounterProposal(1000.0f, 0.74f), 700.0f);
    EXPECT_EQ(GM2_fnCounterProposal(1000.0f, 0.799f), 750.0f);
    EXPECT_EQ(GM2_fnCounterProposal(1000.0f, 0.8f), 800.0f);
}

TEST_F(CyclistInvitationTest, TheSignalsAnswerTheNegotiationAndAnUnknownRiderGetsNothing)
{
    m_oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_total_carac, 1, 405.0f);
    m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_press_media, 1, 2); // reference 12500
    // These fees have the same answer for any draw below 1: 18750 is exactly 1.5 * 12500, where
    // the chance is 0, and 100 is far below the reference.
    EXPECT_EQ(RegFire2(ValidateInvitationNegociation(), 1, 18751.0f), GM2_INVITATION_FAR_TOO_HIGH);
    EXPECT_EQ(RegFire2(ValidateInvitationNegociation(), 1, 18750.0f), GM2_INVITATION_REFUSED);
    EXPECT_EQ(RegFire2(ValidateInvitationNegociation(), 1, 100.0f), GM2_INVITATION_ACCEPTED);
    // Taking the reports also empties them, so the check below can only match a report made for
    // rider 99.
    EXPECT_TRUE(m_oWorld.m_fn_astrTakeReports().empty());
    EXPECT_EQ(RegFire2(ValidateInvitationNegociation(), 99, 100.0f), 0);
    EXPECT_TRUE(m_oWorld.m_fn_bReported("unknown rider 99"));
    // The share is drawn at random, so repeated calls are checked against the possible steps of 50
    // rather than one value.
    for (int i = 0; i < 50; ++i)
    {
        const float fCounter = RegFire1(GetInvitationCounterProposal(), 1000.0f);
        EXPECT_TRUE(fCounter == 600.0f || fCounter == 650.0f || fCounter == 700.0f || fCounter == 750.0f ||
                    fCounter == 800.0f)
            << fCounter;
    }
}

TEST_F(CyclistInvitationTest, TheBestCompatriotIsOfferedTheLeadTimeBeforeTheRace)
{
    // Race 1 on 20 February: 20 days before, the day turn to 31 January (January still current).
    m_fn_vDateRace(g_iInvitationOneDayStage, g_iInvitationOneDayRace, 2008, 2, 20);
    m_fn_vSetTeam(1, 400.0f, 3); // certain: (draw + 75) x 1.5 > 100
    // One point above his team mates is enough to make rider 4 the best compatriot; rider 3,
    // better still at 410, is ruled out by his country.
    m_oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_total_carac, 4, 401.0f);
    m_oWorld.m_fn_vSet(DYN_cyclist_fkIDcountry, 3, 20);
    m_oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_total_carac, 3, 410.0f); // not a compatriot
    // One day too early: 30 January is 21 days before the race.
    m_fn_vDayTurn(1, fnDate(2008, 1, 30, 0));
    EXPECT_TRUE(m_oWorld.m_fn_aoNews().empty());
    // The turn is at midnight and the stage at noon, 20 and a half days apart, which must still
    // count as 20 days.
    m_fn_vDayTurn(1, fnDate(2008, 1, 31, 0));
    ASSERT_EQ(m_oWorld.m_fn_aoNews(), (std::vector<SCareerNews>{{1, 873, 836, 4}}));
    EXPECT_EQ(m_fn_iNewsField(DYN_news_gene_i_sender_kind), 135); // a race
    EXPECT_EQ(m_fn_iNewsField(DYN_news_fkIDrace), g_iInvitationOneDayRace);
    EXPECT_EQ(m_fn_iNewsField(DYN_news_gene_i_private), 1);
    EXPECT_EQ(m_fn_iNewsField(DYN_news_fkIDteam_private), 1);
    EXPECT_EQ(m_fn_iNewsField(DYN_news_gene_i_field_32), fnNoon(2008, 2, 20));
    EXPECT_TRUE(m_oWorld.m_fn_astrTakeReports().empty());
}

TEST_F(CyclistInvitationTest, NoOfferAcrossTheYearOutsideTheTeamListOrWithoutProbability)
{
    m_fn_vSetTeam(1, 400.0f, 3);
    // 10 January: 15 days before is in December, whose next month is not January.
    m_fn_vDateRace(g_iInvitationOneDayStage, g_iInvitationOneDayRace, 2008, 1, 10);
    // 26 December plus 15 days is 10 January, so the month alone rules the offer out.
    m_fn_vDayTurn(12, fnDate(2007, 12, 26, 12));
    // The player's team not in the list.
    m_oWorld.m_fn_vSet(STA_stage_gene_i_computed_date, g_iInvitationOneDayStage, 0);
    // Race 3 is 30 days after the turn and in the month after the current one, which leaves the
    // team list as the reason for no offer.
    m_fn_vDateRace(301, 3, 2008, 4, 30);
    m_fn_vDayTurn(3, fnDate(2008, 3, 31, 12));
    // A probability of 0.
    m_fn_vDateRace(g_iStageRaceFirst, g_iInvitationStageRace, 2008, 5, 31);
    // Must follow the dating of the race, which sets the probability to 1.
    m_oWorld.m_fn_vSetFloat(STA_race_gene_f_invitation_probability, g_iInvitationStageRace, 0.0f);
    m_fn_vDayTurn(4, fnDate(2008, 5, 1, 12));
    EXPECT_TRUE(m_oWorld.m_fn_aoNews().empty());
    // The same with a probability of 1 and a compatriot of the race (country 20), in a stage
    // race's text.
    m_oWorld.m_fn_vSetFloat(STA_race_gene_f_invitation_probability, g_iInvitationStageRace, 1.0f);
    m_oWorld.m_fn_vSet(DYN_cyclist_fkIDcountry, 1, 20);
    // The race keeps its date of 31 May. The current month is now 5, the race's own, where the
    // turn above had 4: a race in the current month is offered too.
    m_fn_vDayTurn(5, fnDate(2008, 5, 1, 12));
    EXPECT_EQ(m_oWorld.m_fn_aoNews().size(), 1u);
    EXPECT_EQ(m_oWorld.m_fn_aoNews().front().m_iText, 837);
}

TEST_F(CyclistInvitationTest, WithoutCompatriotsOnlyStarsAboveThreeHundredAndFortyAreOffered)
{
    // Race 2 is in country 20; the player's riders are of country 10.
    m_fn_vSetTeam(1, 340.0f, 3);
    // Race and day turn move on together, from 11 May and 11 April to 30 May and 30 April, so each
    // pass is again 30 days before the race.
    for (int iDay = 1; iDay <= 20; ++iDay)
    {
        m_fn_vDateRace(g_iStageRaceFirst, g_iInvitationStageRace, 2008, 5, iDay + 10);
        m_fn_vDayTurn(4, fnDate(2008, 4, iDay + 10, 12));
    }
    EXPECT_TRUE(m_oWorld.m_fn_aoNews().empty());
    // Stars of 400 (S = 30): an offer with a chance of 45 to 60 % each time.
    m_fn_vSetTeam(1, 400.0f, 3);
    for (int iDay = 1; iDay <= 20; ++iDay)
    {
        m_fn_vDateRace(g_iStageRaceFirst, g_iInvitationStageRace, 2008, 5, iDay + 10);
        m_fn_vDayTurn(4, fnDate(2008, 4, iDay + 10, 12));
    }
    const std::size_t uiOffers = m_oWorld.m_fn_aoNews().size();
    // Twenty turns at 45 to 60 % give 9 to 12 offers on average; the bounds leave a wide margin on
    // both sides.
    EXPECT_GT(uiOffers, 4u);
    EXPECT_LT(uiOffers, 18u);
}

TEST_F(CyclistInvitationTest, ATeamWithoutRidersIsReported)
{
    m_oWorld.m_fn_vSet(GAM_user_fkIDteam, 1, 2);
    // Moves the riders of team 2, now the player's, to another team so that none is left to choose
    // from.
    for (int iCyclist = 9; iCyclist <= 16; ++iCyclist)
        m_oWorld.m_fn_vSet(DYN_cyclist_fkIDteam, iCyclist, 61);
    m_fn_vDateRace(g_iStageRaceFirst, g_iInvitationStageRace, 2008, 5, 31);
    m_fn_vDayTurn(5, fnDate(2008, 5, 1, 12));
    // The expected text is in single-byte Latin-1, where \xe9 is "é"; a UTF-8 literal would not
    // match.
    EXPECT_TRUE(m_oWorld.m_fn_bReported("Aucun cycliste n'a \xe9t\xe9 trouv\xe9 dans l'\xe9quipe"));
    EXPECT_TRUE(m_oWorld.m_fn_aoNews().empty());
}

TEST_F(CyclistInvitationTest, TheFirstInvitationOfTheRaceIsPaidAfterItsLastStageToARiderStillInIt)
{
    // The fraction shows where the fee is cut: the team's month and season totals receive 4321.7,
    // the news shows 4321.
    m_fn_vAddInvitation(2, g_iInvitationStageRace, 4321.7f);
    m_fn_vAddInvitation(3, g_iInvitationStageRace, 1000.0f);
    m_oWorld.m_fn_vSet(DYN_cyclist_fkIDrace, 2, g_iInvitationStageRace);
    m_oWorld.m_fn_vSet(DYN_cyclist_fkIDrace, 3, g_iInvitationStageRace);
    m_oWorld.m_fn_vSet(DYN_cyclist_race_b_withdrawal, 2, 1); // still in the race
    // Stage 201 is not the race's last, so no payment may follow yet.
    m_oProcess.m_fn_vOnEndStageResults(g_iStageRaceFirst, nullptr, 0, nullptr);
    EXPECT_TRUE(m_oWorld.m_fn_aoNews().empty());
    m_oProcess.m_fn_vOnEndStageResults(g_iStageRaceLast, nullptr, 0, nullptr);
    EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGet(DYN_team_finan_f_prize_money_month, 1), 4321.7f);
    EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGet(DYN_team_finan_f_prize_money_season, 1), 4321.7f);
    ASSERT_EQ(m_oWorld.m_fn_aoNews(), (std::vector<SCareerNews>{{1, 869, 868, 2}}));
    EXPECT_EQ(m_fn_iNewsField(DYN_news_gene_i_field_27), 4321);
    EXPECT_EQ(m_fn_iNewsField(DYN_news_fkIDrace), g_iInvitationStageRace);
    // A rider no longer in the race earns nothing.
    m_oWorld.m_fn_vSet(DYN_cyclist_fkIDrace, 2, 0);
    // Rider 3 keeps his invitation and his race, yet the total and the news count stay as they
    // were: the fee does not pass to the next invitation.
    m_oProcess.m_fn_vOnEndStageResults(g_iStageRaceLast, nullptr, 0, nullptr);
    EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGet(DYN_team_finan_f_prize_money_season, 1), 4321.7f);
    EXPECT_EQ(m_oWorld.m_fn_aoNews().size(), 1u);
}
