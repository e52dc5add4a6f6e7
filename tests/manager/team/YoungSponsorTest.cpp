// The young riders' sponsors on the sponsor_objectives fixture: the player's team 1 (country 5, area 1,
// his manager of characteristic 10 and 100 experience points), computer teams 2 (first
// division, country 3, areas 1 and 2, manager of characteristic 0) and 3 (second division,
// area 2), national team 4, the second player's team 5; young free riders 101 (country 5,
// area 1, class 8), 102 (country 20, area 1, class 3), 103 (country 99, area 2, class 5), 104
// (area 3, class 7) and 105 (country 4, area 2, sponsored by team 3).
#include "../ManagerTestSupport.h"
#include "NewsRecorder.h"

#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "rules/ManagerSignals.h"
#include "manager/team/GameProcess_YoungSponsor.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// These ids are keys of the sponsor_objectives fixture, so they must change together with it.
// Teams 2 and 3 are the two that the tests expect to sponsor riders on their own during day turns.
constexpr int g_iYoungSponsorPlayerTeam = 1;
constexpr int g_iComputerTeam = 2;
constexpr int g_iSecondDivisionTeam = 3;

// The n-th draw of the runtime library's generator restarted from 0.
int fnDrawAfterSeedZero(int _iDraw)
{
    // Restarting the generator here has a side effect: it is left _iDraw draws past seed 0,
    // whatever its state was before the call.
    Basic_fnSRand(0);
    int iValue = 0;
    // Draws count from 1. With _iDraw 0 the loop does not run and the returned 0 is no draw at
    // all.
    for (int i = 0; i < _iDraw; ++i)
        iValue = Basic_fnRand();
    return iValue;
}

// Each test gets a fresh database, log and news recorder, so changed countries, signatures and
// costs never leak into the next test. Offers arrive by the MakeOfferYoungSponsor signal or by
// direct calls on m_oYoungSponsor, and results are read back from the database, the news and the
// log.
class YoungSponsorTest : public ::testing::Test
{
protected:
    DBS_CDatabaseData* m_fn_poDb() { return m_poDatabase.get(); }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_fn_poDb(), _iColumn).iGet(EROW_Key, _iKey); }
    float m_fn_fGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_fn_poDb(), _iColumn).fGet(EROW_Key, _iKey); }
    void m_fn_vSet(int _iColumn, int _iKey, int _iValue) { DBS_CAccessor(m_fn_poDb(), _iColumn).iSet(EROW_Key, _iKey, _iValue); }
    // The column holds the sponsoring team's key, and 0 means that the rider has no sponsor.
    int m_fn_iSponsor(int _iCyclist) { return m_fn_iGet(DYN_cyclist_fkIDteam_young_sponsor, _iCyclist); }
    // Reads by row position rather than by key: the first manager row, whose experience starts at
    // 100 in this fixture.
    int m_fn_iExperience() { return DBS_CAccessor(m_fn_poDb(), DYN_manager_gene_i_experience).iGet(EROW_Index, 0); }
    void m_fn_vSetAreas(int _iTeam, const std::vector<int>& _raiAreas)
    {
        // The list must be resized before its entries are written. An empty vector leaves a list
        // of size 0, which is how a test gives a team no area at all.
        DBS_CAccessor oAreas(m_fn_poDb(), DYN_team_gene_li_young_rider_areas);
        oAreas.SetListSize(EROW_Key, _iTeam, static_cast<int>(_raiAreas.size()));
        for (std::size_t i = 0; i < _raiAreas.size(); ++i)
            oAreas.iListSet(EROW_Key, _iTeam, static_cast<int>(i), _raiAreas[i]);
    }
    // The sponsoring teams of the riders who have one.
    std::set<int> m_fn_oSponsoringTeams()
    {
        // Walks the whole cyclist table by row index, so a sponsor that no test expects shows up
        // too. A team with several riders appears once in the set.
        DBS_CAccessor oSponsor(m_fn_poDb(), DYN_cyclist_fkIDteam_young_sponsor);
        std::set<int> oTeams;
        for (int i = 0; i < oSponsor.GetNumRows(); ++i)
            if (oSponsor.iGet(EROW_Index, i) != 0)
                oTeams.insert(oSponsor.iGet(EROW_Index, i));
        return oTeams;
    }
    int m_fn_iNumSponsored()
    {
        int iCount = 0;
        // Adds up the process's own counts, so only sponsorships by these teams are seen. The
        // untouched fixture gives 1, for rider 105 of team 3.
        for (int iTeam : {1, 2, 3, 4, 5, 61, 62})
            iCount += m_oYoungSponsor.m_fn_iCountSponsoredRiders(iTeam);
        return iCount;
    }

    LogCapture m_oLog;
    // The member order matters: the database has to be loaded before m_oDatabaseAnswer is
    // initialised with it, and the process comes last so that it is built after the services and
    // destroyed before them.
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("sponsor_objectives");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    GM2_CGameManager_Common m_oCommon;
    CNewsRecorder m_oNews;
    GM2_CGameProcess_YoungSponsor m_oYoungSponsor;
};

} // namespace

TEST_F(YoungSponsorTest, TheOfferIsWeighedByTheManagerThePackAndTheCountries)
{
    // Each score is written as manager + pack + country, with some zero terms left out.
    // Characteristic 10 gives 30, 5 gives 5, 4 and 11 give 0, and 0 gives -40; packs 1, 2 and 3
    // give -5, 0 and 10. The first case is therefore 30 + 10 + 50 = 90.
    const struct
    {
        int m_iCyclist;
        int m_iTeam;
        int m_iTeamCountry;   // of the player's team
        int m_iCharacteristic; // of the player's manager
        int m_iPack;
        int m_iScore;
    } aoCases[] = {
        {101, g_iYoungSponsorPlayerTeam, 5, 10, 3, 30 + 10 + 50},
        {101, g_iYoungSponsorPlayerTeam, 3, 10, 2, 30 + 0 + 5},
        {101, g_iYoungSponsorPlayerTeam, 5, 0, 1, -40 - 5 + 50},
        {101, g_iYoungSponsorPlayerTeam, 5, 4, 2, 0 + 50},
        {101, g_iYoungSponsorPlayerTeam, 5, 5, 2, 5 + 50},
        {101, g_iYoungSponsorPlayerTeam, 5, 11, 2, 0 + 50},
        // A rider of country 20 never gets the bonus of his own country.
        {102, g_iYoungSponsorPlayerTeam, 20, 10, 2, 30 + 5},
        {102, g_iYoungSponsorPlayerTeam, 3, 10, 2, 30 + 20},
        {102, g_iYoungSponsorPlayerTeam, 5, 10, 2, 30 + 10},
        {102, g_iYoungSponsorPlayerTeam, 7, 10, 2, 30 + 5},
        // A country the table does not list always adds 15.
        {103, g_iYoungSponsorPlayerTeam, 99, 10, 2, 30 + 15},
        {103, g_iYoungSponsorPlayerTeam, 5, 10, 2, 30 + 15},
        {105, g_iYoungSponsorPlayerTeam, 5, 10, 2, 30 + 40},
        {105, g_iYoungSponsorPlayerTeam, 3, 10, 2, 30 + 20},
        {105, g_iYoungSponsorPlayerTeam, 4, 10, 2, 30 + 50},
        // Team 2's own manager, of characteristic 0, and its country 3.
        {101, g_iComputerTeam, 5, 10, 1, -40 - 5 + 5},
    };
    for (const auto& roCase : aoCases)
    {
        // The country and the characteristic go to the player's team and manager even when team 2
        // makes the offer. The last case relies on this: with the player's values it would score
        // 30 - 5 + 50 = 75, not the expected -40.
        m_fn_vSet(DYN_team_fkIDcountry, g_iYoungSponsorPlayerTeam, roCase.m_iTeamCountry);
        m_fn_vSet(DYN_manager_gene_i_charac_0, 1, roCase.m_iCharacteristic);
        // The function is static but its result depends on the rows just written, so both writes
        // must come before the call.
        EXPECT_EQ(GM2_CGameProcess_YoungSponsor::s_fn_iScoreOffer(roCase.m_iCyclist, roCase.m_iTeam, roCase.m_iPack),
                  roCase.m_iScore)
            << "rider " << roCase.m_iCyclist << " team " << roCase.m_iTeam << " country " << roCase.m_iTeamCountry
            << " manager " << roCase.m_iCharacteristic << " pack " << roCase.m_iPack;
    }
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
}

TEST_F(YoungSponsorTest, ASponsoredRiderRefusesWhateverTheScoreWithTheFirstTextAfterSeedZero)
{
    // 90 points: the rider would accept most offers.
    m_fn_vSet(DYN_team_fkIDcountry, g_iYoungSponsorPlayerTeam, 4);
    // Twenty offers are made because a single refusal could also be chance at such a high score.
    for (int i = 0; i < 20; ++i)
        RegFire3(MakeOfferYoungSponsor(), 105, g_iYoungSponsorPlayerTeam, 3);
    // Sponsor, pack level and wages must still hold the fixture's values: a refused offer costs
    // the team nothing.
    EXPECT_EQ(m_fn_iSponsor(105), g_iSecondDivisionTeam);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_young_sponsor_level, 105), 2);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_rider_wages_month, g_iYoungSponsorPlayerTeam), -1000.0f);
    ASSERT_EQ(m_oNews.m_aoNews.size(), 20u);
    // The first draw after seed 0 is 38: 553 + 38 % 3.
    ASSERT_EQ(fnDrawAfterSeedZero(1), 38);
    // 38 % 3 is 2, which gives text 555 for all twenty news. The text does not vary between offers
    // because its draw follows a restart from seed 0. The literal 555 depends on this generator,
    // hence the assertion on 38 first.
    for (const SRecordedNews& roNews : m_oNews.m_aoNews)
    {
        EXPECT_EQ(roNews.m_iKind, 7);
        EXPECT_EQ(roNews.m_iText, 555);
        EXPECT_EQ(roNews.m_iObject, 689);
        EXPECT_EQ(roNews.m_iLast, 1);
        EXPECT_EQ(roNews.m_iSenderKind, 2);
        EXPECT_EQ(roNews.m_iSender, 105);
        EXPECT_EQ(roNews.m_iPrivate, 1);
        EXPECT_EQ(roNews.m_iPrivateTeam, g_iYoungSponsorPlayerTeam);
        EXPECT_EQ(roNews.m_iTeam, g_iYoungSponsorPlayerTeam);
        EXPECT_EQ(roNews.m_iField10, 105);
    }
}

TEST_F(YoungSponsorTest, AnAcceptedOfferSignsCostsThePackAndBringsThePlayerExperience)
{
    // 90 points: a few offers at most before the rider accepts.
    for (int i = 0; i < 100 && m_fn_iSponsor(101) == 0; ++i)
        RegFire3(MakeOfferYoungSponsor(), 101, g_iYoungSponsorPlayerTeam, 3);
    // The loop also ends after 100 refusals, so this assertion tells a signature from giving up.
    ASSERT_EQ(m_fn_iSponsor(101), g_iYoungSponsorPlayerTeam);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_young_sponsor_level, 101), 3);
    // Exactly one pack of 30000 is charged, however many offers were refused before the accepted
    // one.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_rider_wages_month, g_iYoungSponsorPlayerTeam), -1000.0f - 30000.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_rider_wages_season, g_iYoungSponsorPlayerTeam), -5000.0f - 30000.0f);
    // Refusals may have left news before this one, so the last entry is the acceptance. It is a
    // reference into the recorder's list and is read only before further offers add to it.
    const SRecordedNews& roNews = m_oNews.m_aoNews.back();
    // With a first draw of 38 the text is 544 + 2 = 546.
    EXPECT_EQ(roNews.m_iText, 544 + fnDrawAfterSeedZero(1) % 3);
    EXPECT_EQ(roNews.m_iObject, 181);
    EXPECT_EQ(roNews.m_iSenderKind, 2);
    EXPECT_EQ(roNews.m_iSender, 101);
    EXPECT_EQ(roNews.m_iPrivateTeam, g_iYoungSponsorPlayerTeam);
    EXPECT_EQ(roNews.m_iField10, 101);
    // The top pack, the draw that follows the text's, and a rider of class 8.
    EXPECT_EQ(m_fn_iExperience(), 100 + 25 + fnDrawAfterSeedZero(2) % 6 + 30);
    // The log is compared as text, so the wording, the leading spaces and the six decimals of the
    // amount are all part of what is checked.
    EXPECT_TRUE(m_oLog.m_fn_bContains(" Player is sponsorizing Sam Star with a pack of level 3\n"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("     30000.000000 euros en moins dans le budget\n"));

    // Now he is sponsored, he refuses.
    const std::size_t uiNews = m_oNews.m_aoNews.size();
    for (int i = 0; i < 10; ++i)
        RegFire3(MakeOfferYoungSponsor(), 101, g_iYoungSponsorPlayerTeam, 3);
    // Every refused offer still sends one news, but the experience below stays as it was after the
    // signature.
    EXPECT_EQ(m_oNews.m_aoNews.size(), uiNews + 10);
    EXPECT_EQ(m_oNews.m_aoNews.back().m_iText, 555);
    EXPECT_EQ(m_fn_iExperience(), 100 + 25 + fnDrawAfterSeedZero(2) % 6 + 30);
}

TEST_F(YoungSponsorTest, ASignatureDebitsThePackFromBothWagesAccounts)
{
    // The experience of a signature is the pack's share, plus 0 to 5 from the second draw after
    // seed 0, plus the share of the rider's class. Packs 1 and 2 both bring 10 and only pack 3
    // brings 25.
    const struct
    {
        int m_iPack;
        float m_fCost;
        int m_iPackExperience;
    } aoCases[] = {{1, 8000.0f, 10}, {2, 15000.0f, 10}, {3, 30000.0f, 25}};
    for (const auto& roCase : aoCases)
    {
        // The balances are read again in each pass because the costs add up: after the three packs
        // both accounts are down by 53000.
        const float fMonth = m_fn_fGet(DYN_team_finan_f_rider_wages_month, g_iYoungSponsorPlayerTeam);
        const float fSeason = m_fn_fGet(DYN_team_finan_f_rider_wages_season, g_iYoungSponsorPlayerTeam);
        const int iExperience = m_fn_iExperience();
        // The direct call skips the weighing of the offer and the rider's answer. It signs rider
        // 102 again in each pass although he already has a sponsor, so that check belongs to the
        // offer and not to the signature.
        m_oYoungSponsor.m_fn_vSignYoungSponsor(102, g_iYoungSponsorPlayerTeam, roCase.m_iPack);
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_rider_wages_month, g_iYoungSponsorPlayerTeam), fMonth - roCase.m_fCost);
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_rider_wages_season, g_iYoungSponsorPlayerTeam), fSeason - roCase.m_fCost);
        // Rider 102 is of class 3: 20 points.
        EXPECT_EQ(m_fn_iExperience(), iExperience + roCase.m_iPackExperience + fnDrawAfterSeedZero(2) % 6 + 20);
    }
}

TEST_F(YoungSponsorTest, AComputerTeamsSignatureOfAStarIsPublishedAndBringsNoExperience)
{
    m_oYoungSponsor.m_fn_vSignYoungSponsor(101, g_iComputerTeam, 1);
    EXPECT_EQ(m_fn_iSponsor(101), g_iComputerTeam);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_rider_wages_month, g_iComputerTeam), -8000.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_rider_wages_season, g_iComputerTeam), -8000.0f);
    // Only the player's own signatures bring experience, so the starting 100 must be untouched.
    EXPECT_EQ(m_fn_iExperience(), 100);
    ASSERT_EQ(m_oNews.m_aoNews.size(), 1u);
    const SRecordedNews& roNews = m_oNews.m_aoNews.front();
    // One draw picks both the text and the object, which keeps the two paired: 38 % 5 is 3, so
    // text 520 goes with object 515.
    const int iChoice = fnDrawAfterSeedZero(1) % 5;
    EXPECT_EQ(roNews.m_iKind, 7);
    EXPECT_EQ(roNews.m_iText, 517 + iChoice);
    EXPECT_EQ(roNews.m_iObject, 512 + iChoice);
    EXPECT_EQ(roNews.m_iSenderKind, 6);
    EXPECT_EQ(roNews.m_iSender, 1);
    // Unlike the answer to a player's offer, this news is not private to a team.
    EXPECT_EQ(roNews.m_iPrivate, 0);
    EXPECT_EQ(roNews.m_iTeam, g_iComputerTeam);
    EXPECT_EQ(roNews.m_iField10, 101);
}

TEST_F(YoungSponsorTest, AnOfferNamingAnUnknownRiderTeamOrPackIsReportedAndChangesNothing)
{
    // Each case has a single wrong value, so its report can come only from that one. Packs 0 and 4
    // lie just outside the valid range of 1 to 3.
    const struct
    {
        int m_iCyclist, m_iTeam, m_iPack;
        const char* m_szReport;
    } aoCases[] = {
        {999, g_iYoungSponsorPlayerTeam, 2, "young sponsor offer to unknown rider 999"},
        {101, 99, 2, "young sponsor offer by unknown team 99"},
        {101, g_iYoungSponsorPlayerTeam, 0, "young sponsor offer with unknown pack level 0"},
        {101, g_iYoungSponsorPlayerTeam, 4, "young sponsor offer with unknown pack level 4"},
    };
    for (const auto& roCase : aoCases)
    {
        RegFire3(MakeOfferYoungSponsor(), roCase.m_iCyclist, roCase.m_iTeam, roCase.m_iPack);
        EXPECT_TRUE(m_oLog.m_fn_bContains(roCase.m_szReport)) << roCase.m_szReport;
    }
    // These checks cover all four offers together: no news, no sponsor, no cost and no experience.
    EXPECT_TRUE(m_oNews.m_aoNews.empty());
    EXPECT_EQ(m_fn_iSponsor(101), 0);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_rider_wages_month, g_iYoungSponsorPlayerTeam), -1000.0f);
    EXPECT_EQ(m_fn_iExperience(), 100);
}

TEST_F(YoungSponsorTest, ComputerTeamsLookSignAndChooseThePackByTheirDivisionsTables)
{
    // A team looks when its draw is at most the limit for its division and its number of sponsored
    // riders. In division 10 with none the limit is 40, so 40.0 looks and 40.1 does not. From five
    // riders on, and in division 12, even a draw of 0 must fail, which an inclusive comparison
    // with a limit of 0 would let through.
    const struct
    {
        int m_iDivision, m_iSponsored;
        float m_fDraw;
        bool m_bLooks;
    } aoLooks[] = {
        {10, 0, 40.0f, true},  {10, 0, 40.1f, false}, {10, 1, 25.0f, true},  {10, 1, 25.1f, false},
        {10, 2, 15.0f, true},  {10, 3, 15.0f, true},  {10, 3, 15.1f, false}, {10, 4, 10.0f, true},
        {10, 4, 10.1f, false}, {10, 5, 0.0f, false},  {10, 6, 0.0f, false},  {11, 0, 30.0f, true},
        {11, 0, 30.1f, false}, {11, 1, 20.0f, true},  {11, 1, 20.1f, false}, {11, 2, 12.0f, true},
        {11, 3, 12.1f, false}, {11, 4, 7.5f, true},   {11, 4, 7.6f, false},  {11, 5, 0.0f, false},
        {12, 0, 0.0f, false},
    };
    for (const auto& roCase : aoLooks)
        EXPECT_EQ(GM2_CGameProcess_YoungSponsor::s_fn_bLooksForRider(roCase.m_iDivision, roCase.m_iSponsored, roCase.m_fDraw),
                  roCase.m_bLooks)
            << roCase.m_iDivision << " with " << roCase.m_iSponsored << " at " << roCase.m_fDraw;

    // Low draws give the better packs. Division 10 gets pack 3 up to 60 and pack 2 up to 90;
    // division 11 gets pack 3 only up to 10 and pack 2 up to 60. Higher draws give pack 1, and
    // each limit belongs to the better pack.
    const struct
    {
        int m_iDivision;
        float m_fDraw;
        int m_iPack;
    } aoPacks[] = {{10, 0.0f, 3},  {10, 60.0f, 3}, {10, 60.1f, 2}, {10, 90.0f, 2}, {10, 90.1f, 1}, {10, 100.0f, 1},
                   {11, 10.0f, 3}, {11, 10.1f, 2}, {11, 60.0f, 2}, {11, 60.1f, 1}};
    for (const auto& roCase : aoPacks)
        EXPECT_EQ(GM2_CGameProcess_YoungSponsor::s_fn_iPackLevel(roCase.m_iDivision, roCase.m_fDraw), roCase.m_iPack)
            << roCase.m_iDivision << " at " << roCase.m_fDraw;

    // Classes 7 and 8 are signed even at the highest draw. Below them the inclusive limit falls
    // with the class, from 90 for class 6 to 2 for class 1.
    const struct
    {
        int m_iClass;
        float m_fDraw;
        bool m_bSigns;
    } aoSigns[] = {{8, 100.0f, true}, {7, 100.0f, true}, {6, 90.0f, true},  {6, 90.1f, false}, {5, 70.0f, true},
                   {5, 70.1f, false}, {4, 35.0f, true},  {4, 35.1f, false}, {3, 20.0f, true},  {3, 20.1f, false},
                   {2, 10.0f, true},  {2, 10.1f, false}, {1, 2.0f, true},   {1, 2.1f, false}};
    for (const auto& roCase : aoSigns)
        EXPECT_EQ(GM2_CGameProcess_YoungSponsor::s_fn_bSignsFoundRider(roCase.m_iClass, roCase.m_fDraw), roCase.m_bSigns)
            << "class " << roCase.m_iClass << " at " << roCase.m_fDraw;
}

TEST_F(YoungSponsorTest, AComputerTeamPicksAFreeUnsponsoredRiderOfItsAreas)
{
    // Area 2 holds 103 and 105, whom team 3 sponsors already.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(m_oYoungSponsor.m_fn_iPickYoungFreeRider(g_iSecondDivisionTeam), 103);
    // The pick is random, so the set gathers what 200 picks return. It must hold both free riders
    // of area 1 and nobody else.
    std::set<int> oPicked;
    for (int i = 0; i < 200; ++i)
        oPicked.insert(m_oYoungSponsor.m_fn_iPickYoungFreeRider(g_iYoungSponsorPlayerTeam));
    EXPECT_EQ(oPicked, (std::set<int>{101, 102}));
    m_fn_vSetAreas(g_iComputerTeam, {3});
    EXPECT_EQ(m_oYoungSponsor.m_fn_iPickYoungFreeRider(g_iComputerTeam), 104);
    // Without areas there is no candidate and the result is -1, which a caller must test before
    // using it as a rider's key.
    m_fn_vSetAreas(g_iComputerTeam, {});
    EXPECT_EQ(m_oYoungSponsor.m_fn_iPickYoungFreeRider(g_iComputerTeam), -1);
    // Picking only chooses. After all the picks above team 3 still has just rider 105 and team 2
    // has nobody.
    EXPECT_EQ(m_oYoungSponsor.m_fn_iCountSponsoredRiders(g_iSecondDivisionTeam), 1);
    EXPECT_EQ(m_oYoungSponsor.m_fn_iCountSponsoredRiders(g_iComputerTeam), 0);
}

TEST_F(YoungSponsorTest, ComputerTeamsSponsorOnlyFromTwelveFebruaryToFifteenJune)
{
    // The first two dates are the days just outside the period. A hundred turns on each make it
    // unlikely that a wrongly open day goes unnoticed by chance.
    for (const auto& [iMonth, iDay] : {std::pair{2, 11}, std::pair{6, 16}, std::pair{1, 1}, std::pair{12, 31}})
        for (int i = 0; i < 100; ++i)
            m_oYoungSponsor.m_fn_vOnDayTurn(fnLocalDate(2008, iMonth, iDay));
    // The one sponsorship is rider 105's, present from the start.
    EXPECT_EQ(m_fn_iNumSponsored(), 1);

    // Both limits of the period are included. Signing depends on chance, so turns repeat until the
    // count rises, and stopping there avoids using up the free riders before the second date.
    for (const auto& [iMonth, iDay] : {std::pair{2, 12}, std::pair{6, 15}})
    {
        const int iBefore = m_fn_iNumSponsored();
        for (int i = 0; i < 300 && m_fn_iNumSponsored() == iBefore; ++i)
            m_oYoungSponsor.m_fn_vOnDayTurn(fnLocalDate(2008, iMonth, iDay));
        EXPECT_GT(m_fn_iNumSponsored(), iBefore) << iMonth << "/" << iDay;
    }
    // Human, national and pseudo teams never sponsor by chance.
    for (int i = 0; i < 300; ++i)
        m_oYoungSponsor.m_fn_vOnDayTurn(fnLocalDate(2008, 4, 1));
    // Taken from the whole cyclist table, so a team outside the list in m_fn_iNumSponsored would
    // be found as well. Team 3 is there from the start through rider 105.
    const std::set<int> oTeams = m_fn_oSponsoringTeams();
    for (int iTeam : oTeams)
        EXPECT_TRUE(iTeam == g_iComputerTeam || iTeam == g_iSecondDivisionTeam) << iTeam;
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
}

TEST_F(YoungSponsorTest, AComputerTeamWithFiveSponsoredRidersNeverLooksForASixth)
{
    // Rider 105 is moved here from team 3 to team 2. Riders 101, 102 and 103 stay unsponsored in
    // team 2's areas, so candidates for a sixth exist and only the limit of five keeps the team
    // from looking.
    for (int iCyclist : {11, 12, 21, 104, 105})
        m_fn_vSet(DYN_cyclist_fkIDteam_young_sponsor, iCyclist, g_iComputerTeam);
    for (int i = 0; i < 300; ++i)
        m_oYoungSponsor.m_fn_vOnDayTurn(fnLocalDate(2008, 3, 1));
    EXPECT_EQ(m_oYoungSponsor.m_fn_iCountSponsoredRiders(g_iComputerTeam), 5);
}

TEST_F(YoungSponsorTest, ADatabaseWithoutYoungSponsorsKeepsNoneAndReportsNothing)
{
    // The assignment destroys the database that the process was built with, so the process has to
    // ask for the current one at each call instead of keeping a pointer to it.
    m_poDatabase = fnLoadFixture("game");
    m_oYoungSponsor.m_fn_vOnDayTurn(fnLocalDate(2007, 5, 2));
    RegFire3(MakeOfferYoungSponsor(), 1, 1, 2);
    // The missing column is noted in the log, but neither the day turn nor the offer may raise an
    // assertion or send news.
    EXPECT_TRUE(m_oLog.m_fn_bContains("[Young Sponsor] the database has no column"));
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
    EXPECT_TRUE(m_oNews.m_aoNews.empty());
}
