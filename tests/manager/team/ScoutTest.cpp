// Scout missions and what they find: mission lengths, the day turn's reports into one record
// per rider and scout, the player's news, and the discoveries by fame and weeks.
#include "manager/team/GameProcess_Scout.h"
#include "platform/CodePage.h"

#include "core/basic/Options.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "rules/ManagerSignals.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// 1 March 2007, noon.
const int g_iFirstMarch = SystemTime::s_fn_iMakeTime(2007, 3, 1);
// The expected setter rows name this team as the second value of the -2 row, so it has to agree
// with the team the staff fixture gives the player.
constexpr int g_iPlayerTeam = 2;
// Both scout keys must exist in the staff fixture. Scout 501 already has a record on rider 1001
// there, and some expectations below lean on it.
constexpr int g_iFameFourScout = 501;
constexpr int g_iFameOneScout = 502;

// Records the news a report publishes (answering CreateNews with key 7) while it lives.
class CNewsRecorder
{
public:
    // Each slot gets its delegate before it is connected, so a signal fired after the connection
    // finds its handler in place.
    CNewsRecorder()
    {
        m_oCreate.m_fn_vSetDelegate(this, &CNewsRecorder::m_fn_iCreate);
        Reg_fnConnect(CreateNews(), &m_oCreate);
        m_oSender.m_fn_vSetDelegate(this, &CNewsRecorder::m_fn_iSender);
        Reg_fnConnect(SetNewsSender(), &m_oSender);
        m_oPrivate.m_fn_vSetDelegate(this, &CNewsRecorder::m_fn_iPrivate);
        Reg_fnConnect(SetNewsPrivateTeam(), &m_oPrivate);
        m_oTeam.m_fn_vSetDelegate(this, &CNewsRecorder::m_fn_iTeam);
        Reg_fnConnect(SetNewsTeam(), &m_oTeam);
        m_oField10.m_fn_vSetDelegate(this, &CNewsRecorder::m_fn_iField10);
        Reg_fnConnect(SetNewsField10(), &m_oField10);
        m_oField37.m_fn_vSetDelegate(this, &CNewsRecorder::m_fn_iField37);
        Reg_fnConnect(SetNewsField37(), &m_oField37);
    }
    // The returned 7 becomes the news key. The setter rows start with the key they were given, so
    // a 7 there shows that the report passed this answer on.
    int m_fn_iCreate(int _iKind, int _iText, int _iObject, int _iFlag)
    {
        m_aoNews.push_back({_iKind, _iText, _iObject, _iFlag});
        return 7;
    }
    // The second number marks the setter: -1 sender, -2 private team, -3 team, -10 and -37 the two
    // numbered fields. Setters with one value add a 0, so each row has four numbers and whole
    // lists can be compared.
    int m_fn_iSender(int _iNews, int _iType, int _iSender) { return m_fn_iRecord({_iNews, -1, _iType, _iSender}); }
    int m_fn_iPrivate(int _iNews, int _iFlag, int _iTeam) { return m_fn_iRecord({_iNews, -2, _iFlag, _iTeam}); }
    int m_fn_iTeam(int _iNews, int _iTeam) { return m_fn_iRecord({_iNews, -3, _iTeam, 0}); }
    int m_fn_iField10(int _iNews, int _iValue) { return m_fn_iRecord({_iNews, -10, _iValue, 0}); }
    int m_fn_iField37(int _iNews, int _iValue) { return m_fn_iRecord({_iNews, -37, _iValue, 0}); }

    // (kind, text, object, flag) of each news made.
    std::vector<std::vector<int>> m_aoNews;
    // (news, setter, values) of each setter called.
    std::vector<std::vector<int>> m_aoSetters;

private:
    // Rows are appended in call order, so a test that compares m_aoSetters also fixes the order in
    // which a report calls the setters.
    int m_fn_iRecord(std::vector<int> _aiCall)
    {
        m_aoSetters.push_back(std::move(_aiCall));
        return 0;
    }

    // The slots are declared after the two lists. Members are destroyed in reverse order, so the
    // slots go before the lists their handlers write to.
    Reg_CSlot<int(int, int, int, int)> m_oCreate;
    Reg_CSlot<int(int, int, int)> m_oSender;
    Reg_CSlot<int(int, int, int)> m_oPrivate;
    Reg_CSlot<int(int, int)> m_oTeam;
    Reg_CSlot<int(int, int)> m_oField10;
    Reg_CSlot<int(int, int)> m_oField37;
};

// Runs missions against a database loaded anew for each test. A test fires a Send signal, which
// adds a mission row, then calls m_fn_vDayTurn, which closes the missions that are due, writes the
// scouting records and publishes news. Records are then read back through the helpers, and news
// and reports through the recorders.
class ScoutTest : public ::testing::Test
{
protected:
    // A fixed seed makes the random draws repeat from run to run, so tests that depend on chance
    // give the same result each time.
    void SetUp() override { CRandom_fnSetRunSeed(55); }
    void TearDown() override
    {
        // The cleanup sits here and not at the end of a test, because a failed ASSERT leaves the
        // test body at once while TearDown still runs. Otherwise the seed or the debug option
        // could reach the next test.
        CRandom_fnClearRunSeed();
        Basic_fnSetOption(Basic_eOption_Debug, 0);
    }

    // The rows of table 44 on the rider, by scout.
    std::vector<int> m_fn_aiRecords(int _iRider)
    {
        // Both accessors look at columns of the same table, so row index i means the same record
        // in each. The result holds record keys, not row indexes, in row order.
        DBS_CAccessor oRider(m_poDatabase.get(), DYN_scouting_fkIDcyclist);
        DBS_CAccessor oKeys(m_poDatabase.get(), DYN_scouting_IDscouting);
        std::vector<int> aiRecords;
        for (int i = 0; i < oRider.GetNumRows(); ++i)
            if (oRider.iGet(EROW_Index, i) == _iRider)
                aiRecords.push_back(oKeys.iGet(EROW_Index, i));
        return aiRecords;
    }
    // Gives the key of the first record that matches both rider and scout, or 0 if there is none.
    // A second record of the same pair would go unseen here, so tests for duplicates count
    // m_fn_aiRecords instead.
    int m_fn_iRecord(int _iRider, int _iScout)
    {
        for (const int iRecord : m_fn_aiRecords(_iRider))
            if (m_fn_iGet(DYN_scouting_fkIDstaff, iRecord) == _iScout)
                return iRecord;
        return 0;
    }
    // Reads by record key (EROW_Key), unlike the loops over rows, which use EROW_Index. Passing a
    // row index here would read another record.
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    int m_fn_iNumMissions() { return DBS_CAccessor(m_poDatabase.get(), DYN_scout_mission_IDscout_mission).GetNumRows(); }
    // Hands the date straight to the scout process. m_oToday is not moved, so a mission sent after
    // a day turn still starts on 1 March.
    void m_fn_vDayTurn(int _iYear, int _iMonth, int _iDay)
    {
        SystemTime oDate;
        oDate.m_fn_vSetTime(SystemTime::s_fn_iMakeTime(_iYear, _iMonth, _iDay));
        m_oScout.m_fn_vOnDayTurn(oDate);
    }
    // The flags a report may set besides the characteristics.
    std::vector<int> m_fn_aiHiddenFacts(int _iRecord)
    {
        // The order matters to callers: places 0 and 1 are weather and temperature, and place 6 is
        // the decline comment, which holds a text number and not a 0 or 1.
        std::vector<int> aiFacts;
        for (const int iColumn : {DYN_scouting_gene_i_weather_known, DYN_scouting_gene_i_temperature_known,
                                  DYN_scouting_gene_i_media_known, DYN_scouting_gene_i_pro_known,
                                  DYN_scouting_gene_i_social_known, DYN_scouting_gene_i_limited_charac_known,
                                  DYN_scouting_gene_i_decline_age_comment, DYN_scouting_gene_i_favourite_races_known})
            aiFacts.push_back(m_fn_iGet(iColumn, _iRecord));
        return aiFacts;
    }
    // Adds up the flags and relies on the twelve column numbers following one another from
    // DYN_scouting_gene_i_charac_known_1. Inserting a column between them would make the sum
    // wrong.
    int m_fn_iNumCaracsKnown(int _iRecord)
    {
        int iKnown = 0;
        for (int i = 0; i < 12; ++i)
            iKnown += m_fn_iGet(DYN_scouting_gene_i_charac_known_1 + i, _iRecord);
        return iKnown;
    }

    // Must stay the first member: m_oDatabaseAnswer is built from it, and members are initialised
    // in the order of their declaration.
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("staff");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    // Answers the current date with 1 March, which is why the end dates in the tests are counted
    // from that day.
    CIntAnswer m_oToday{fn_poEvent_GetCurrentDate(), g_iFirstMarch};
    LogCapture m_oLog;
    CProcessRecorder m_oRecorder;
    CNewsRecorder m_oNews;
    GM2_CGameProcess_Scout m_oScout;
};

} // namespace

TEST_F(ScoutTest, MissionLengthsGoByTheAreasSizeAndTheTeamsRiders)
{
    EXPECT_EQ(RegFire1(GetScoutAreaLength(), 1), 20);
    EXPECT_EQ(RegFire1(GetScoutAreaLength(), 2), 55);
    // Checked before area 3 is asked, so that the single report found afterwards can only come
    // from that call, which also returns 0.
    EXPECT_TRUE(m_oRecorder.m_astrReports.empty());
    EXPECT_EQ(RegFire1(GetScoutAreaLength(), 3), 0);
    ASSERT_EQ(m_oRecorder.m_astrReports.size(), 1u);
    EXPECT_NE(m_oRecorder.m_astrReports[0].find("Invalid min riders in this area"), std::string::npos);

    // The pairs stand on both sides of each step: 14 and 15 riders, 17 and 18, 21 and 22. A limit
    // moved by one rider fails here.
    const std::pair<int, int> aTeams[] = {{0, 15}, {14, 15}, {15, 20}, {17, 20}, {18, 25}, {21, 25}, {22, 30}, {40, 30}};
    for (const auto& [iRiders, iDays] : aTeams)
        EXPECT_EQ(GM2_CGameProcess_Scout::s_fn_iGetTeamMissionLength(iRiders), iDays) << iRiders;
}

TEST_F(ScoutTest, ARiderMissionSentOnTheFirstOfMarchIsReportedOnTheTwentySecond)
{
    // The last argument counts weeks: 3 weeks are 21 days, and 1 March plus 21 days is 22 March.
    RegFire3(SendScoutToCyclist(), 1003, g_iFameFourScout, 3);
    ASSERT_EQ(m_fn_iNumMissions(), 1);
    DBS_CAccessor oEnd(m_poDatabase.get(), DYN_scout_mission_gene_i_date_end);
    EXPECT_EQ(oEnd.iGet(EROW_Index, 0), SystemTime::s_fn_iMakeTime(2007, 3, 22));
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_scout_mission_gene_i_date_start).iGet(EROW_Index, 0), g_iFirstMarch);

    // The day before the end must change nothing. The mission row stays and no record appears, so
    // the report is tied to the end date itself.
    m_fn_vDayTurn(2007, 3, 21);
    EXPECT_EQ(m_fn_iNumMissions(), 1);
    EXPECT_TRUE(m_fn_aiRecords(1003).empty());
    m_fn_vDayTurn(2007, 3, 22);
    EXPECT_EQ(m_fn_iNumMissions(), 0);
    const int iRecord = m_fn_iRecord(1003, g_iFameFourScout);
    ASSERT_NE(iRecord, 0);
    EXPECT_EQ(m_fn_iGet(DYN_scouting_gene_i_mission_days, iRecord), 21);
    EXPECT_EQ(m_fn_iGet(DYN_scouting_gene_i_last_report_date, iRecord), SystemTime::s_fn_iMakeTime(2007, 3, 22));
    // Three weeks by a fame-4 scout: the weather and temperature are sure to be found (80 + 20).
    EXPECT_EQ(m_fn_iGet(DYN_scouting_gene_i_weather_known, iRecord), 1);
    EXPECT_EQ(m_fn_iGet(DYN_scouting_gene_i_temperature_known, iRecord), 1);
    // Three weeks are too few for a decline comment, which needs four, so this 0 does not depend
    // on the draw.
    EXPECT_EQ(m_fn_iGet(DYN_scouting_gene_i_decline_age_comment, iRecord), 0);
    // Comparing the whole list also proves that just one news was made. Text 1057 stands for a
    // report with discoveries; a report without any uses 1058.
    const std::vector<std::vector<int>> aoNews = {{5, 1057, 1075, 1}};
    EXPECT_EQ(m_oNews.m_aoNews, aoNews);
    // A rider report passes the rider through the -10 setter, where a team report passes the team
    // through the -3 setter.
    const std::vector<std::vector<int>> aoSetters = {
        {7, -1, 3, g_iFameFourScout}, {7, -2, 1, g_iPlayerTeam}, {7, -10, 1003, 0}, {7, -37, 17, 0}};
    EXPECT_EQ(m_oNews.m_aoSetters, aoSetters);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_oRecorder.m_astrReports.empty()) << m_oRecorder.m_astrReports.front();
}

TEST_F(ScoutTest, OneRecordPerRiderAndScoutGathersTheDaysOfEveryMission)
{
    RegFire3(SendScoutToCyclist(), 1003, g_iFameOneScout, 1);
    RegFire3(SendScoutToCyclist(), 1003, g_iFameOneScout, 2);
    RegFire3(SendScoutToCyclist(), 1003, g_iFameFourScout, 1);
    // The longest of the three missions ends on 15 March, so a day turn after the end date must
    // still close them all.
    m_fn_vDayTurn(2007, 3, 20);
    EXPECT_EQ(m_fn_iNumMissions(), 0);
    ASSERT_EQ(m_fn_aiRecords(1003).size(), 2u);
    // One week and two weeks by the same scout add up to 7 + 14 = 21 days on one record, while the
    // other scout's record keeps its own 7.
    EXPECT_EQ(m_fn_iGet(DYN_scouting_gene_i_mission_days, m_fn_iRecord(1003, g_iFameOneScout)), 21);
    EXPECT_EQ(m_fn_iGet(DYN_scouting_gene_i_mission_days, m_fn_iRecord(1003, g_iFameFourScout)), 7);
    // News goes by mission and not by record: three missions give three news although only two
    // records exist.
    EXPECT_EQ(m_oNews.m_aoNews.size(), 3u);
}

TEST_F(ScoutTest, ATeamMissionReportsThePotentialOfEachRiderAndNothingMore)
{
    RegFire2(SendScoutToTeam(), 1, g_iFameFourScout);
    // Team 1 has five riders: 15 days.
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_scout_mission_gene_i_date_end).iGet(EROW_Index, 0),
              SystemTime::s_fn_iMakeTime(2007, 3, 16));
    m_fn_vDayTurn(2007, 3, 16);
    for (const int iRider : {1001, 1002, 1003, 1004, 1005})
    {
        SCOPED_TRACE(iRider);
        const int iRecord = m_fn_iRecord(iRider, g_iFameFourScout);
        ASSERT_NE(iRecord, 0);
        // A team mission adds no days. The 28 of rider 1001 come from the record the fixture
        // already holds, and the records made here stay at 0.
        EXPECT_EQ(m_fn_iGet(DYN_scouting_gene_i_mission_days, iRecord), iRider == 1001 ? 28 : 0);
        // The verdict is drawn at random, so only its range is checked, which relies on the enum
        // running from NoFuture to Excellent.
        const int iVerdict = m_fn_iGet(DYN_scouting_gene_i_potential_verdict, iRecord);
        EXPECT_GE(iVerdict, GM2_eScoutVerdict_NoFuture);
        EXPECT_LE(iVerdict, GM2_eScoutVerdict_Excellent);
        EXPECT_NE(m_fn_iGet(DYN_scouting_gene_i_potential_text, iRecord), 0);
        // Rider 1001 is left out because scout 501 already knew his characteristics and hidden
        // facts before this mission.
        if (iRider != 1001)
        {
            EXPECT_EQ(m_fn_iNumCaracsKnown(iRecord), 0);
            EXPECT_EQ(m_fn_aiHiddenFacts(iRecord), std::vector<int>(8, 0));
        }
    }
    // Five riders are reported on, yet the team mission makes a single news.
    const std::vector<std::vector<int>> aoNews = {{5, 341, 1076, 1}};
    EXPECT_EQ(m_oNews.m_aoNews, aoNews);
    const std::vector<std::vector<int>> aoSetters = {
        {7, -1, 3, g_iFameFourScout}, {7, -2, 1, g_iPlayerTeam}, {7, -3, 1, 0}, {7, -37, 17, 0}};
    EXPECT_EQ(m_oNews.m_aoSetters, aoSetters);
}

TEST_F(ScoutTest, AnAreaMissionLooksAtItsYoungRidersAndTellsTheirType)
{
    RegFire2(SendScoutToArea(), 1, g_iFameOneScout);
    // Area 1 takes 20 days, so a mission sent on 1 March is due on 21 March.
    m_fn_vDayTurn(2007, 3, 21);
    EXPECT_EQ(m_fn_aiRecords(6201).size(), 1u);
    EXPECT_EQ(m_fn_aiRecords(6202).size(), 1u);
    EXPECT_TRUE(m_fn_aiRecords(6203).empty());
    // Type 3: 1143 to 1148 or 1189; type 1: 1131 to 1136 or 1187.
    const int iClimberText = m_fn_iGet(DYN_scouting_gene_i_rider_type_text, m_fn_iRecord(6201, g_iFameOneScout));
    EXPECT_TRUE((iClimberText >= 1143 && iClimberText <= 1148) || iClimberText == 1189) << iClimberText;
    const int iSprinterText = m_fn_iGet(DYN_scouting_gene_i_rider_type_text, m_fn_iRecord(6202, g_iFameOneScout));
    EXPECT_TRUE((iSprinterText >= 1131 && iSprinterText <= 1136) || iSprinterText == 1187) << iSprinterText;
    const std::vector<std::vector<int>> aoNews = {{5, 159, 158, 1}};
    EXPECT_EQ(m_oNews.m_aoNews, aoNews);
}

TEST_F(ScoutTest, AMissionThatFindsNothingNewSaysSo)
{
    // Scout 501 already knows everything of rider 1001; a mission of no weeks finds only the
    // potential.
    for (const auto& [iRider, iWeeks] : {std::pair{1001, 4}, std::pair{1003, 0}})
    {
        SCOPED_TRACE(iRider);
        // The recorder lives through both passes. Without this the second comparison would also
        // find the news of the first.
        m_oNews.m_aoNews.clear();
        RegFire3(SendScoutToCyclist(), iRider, g_iFameFourScout, iWeeks);
        m_fn_vDayTurn(2007, 4, 1);
        const std::vector<std::vector<int>> aoNews = {{5, 1058, 1075, 1}};
        EXPECT_EQ(m_oNews.m_aoNews, aoNews);
        // This asks the process about the report it has just made, so it has to follow the day
        // turn.
        EXPECT_FALSE(m_oScout.m_fn_bHasNewDiscovery());
    }
    // The wrong decline comment found once stays.
    EXPECT_EQ(m_fn_iGet(DYN_scouting_gene_i_decline_age_comment, 1), GM2_SCOUT_DECLINE_LATE);
}

TEST_F(ScoutTest, BadIdsAreReportedAndTheMissionIsMadeAllTheSame)
{
    // This one call has two bad ids, area and staff, and each must be logged once. The mission row
    // is still added, as the count of 3 shows.
    RegFire2(SendScoutToArea(), 0, 0);
    RegFire2(SendScoutToTeam(), -1, g_iFameOneScout);
    RegFire3(SendScoutToCyclist(), 0, 999, 1);
    EXPECT_EQ(m_fn_iNumMissions(), 3);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Invalid area to scout : 0"), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Invalid staff for scout : 0"), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Invalid team to scout : -1"), 1u);
    // For the rider the log holds the text of the failed condition itself, not a sentence with the
    // id.
    EXPECT_EQ(m_oLog.m_fn_uiCount("_iCyclistID > 0"), 1u);
    // The reports read empty values and go on.
    m_fn_vDayTurn(2007, 5, 1);
    EXPECT_EQ(m_fn_iNumMissions(), 0);
    EXPECT_EQ(m_oNews.m_aoNews.size(), 3u);
}

TEST_F(ScoutTest, TheDebugGameplayLogTellsTheReport)
{
    // The option has to be on before the day turn, since the report is written to the log during
    // that call.
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    RegFire3(SendScoutToCyclist(), 1003, g_iFameFourScout, 4);
    m_fn_vDayTurn(2007, 4, 1);
    // Binary mode keeps the line ends as they are in the file, so that the "\n" in the expected
    // lines matches exactly.
    std::ifstream oFile("GamePlay/Log/Scout.log", std::ios::binary);
    ASSERT_TRUE(oFile.good());
    const std::string strText =
        Plat_fnUtf8ToCp1252(std::string((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>()));
    // The adjustment adds 5 points per week to the favoured share and takes a third of that from
    // each other one. Four weeks give 70 + 20 = 90 and 6 - 6.67 = -0.67. The literals are split
    // after \xe9 because a hex escape would swallow the following c or d as another digit.
    for (const char* szLine : {"Scout report (Scout Four)\n", "-> sur le cycliste C.Old Sprinter\n", "   - C.Old Sprinter\n",
                               "   - nombre de semaines : 4\n", "     * maj du potentiel\n", "       . reel = 6\n",
                               "       . probas avant ajustement(sans avenir -> futur grand) : 6.00, 12.00, 70.00, 12.00\n",
                               "       . probas apr\xe8s ajustement(sans avenir -> futur grand) : -0.67, 5.33, 90.00, 5.33\n",
                               "     * age de d\xe9" "clin\n", "     * m\xe9" "dias\n", "     * courses favorites\n"})
        EXPECT_NE(strText.find(szLine), std::string::npos) << szLine;
}

TEST(ScoutDiscoveries, TheVerdictWalksThePercentagesAdjustedByTheWeeks)
{
    // Each week moves 5 points to the share that fits the rating, and the other three lose a third
    // each, so the sum stays 100. Rating 3 with three weeks: 60 + 15 = 75, the others minus 5.
    // Shares may fall below zero and are not cut off. The cases with no weeks show the plain
    // tables.
    const struct
    {
        int m_iRating, m_iFame, m_iWeeks;
        float m_afPercentages[4];
    } aCases[] = {
        {8, 4, 4, {0.0f - 20.0f / 3, 5.0f - 20.0f / 3, 15.0f - 20.0f / 3, 100.0f}},
        {7, 1, 0, {15, 20, 30, 35}},
        {6, 2, 0, {15, 20, 45, 20}},
        {3, 3, 3, {15 - 5, 60 + 15, 15 - 5, 10 - 5}},
        {2, 4, 1, {85, 15 - 5.0f / 3, 5 - 5.0f / 3, 0 - 5.0f / 3}},
    };
    for (const auto& roCase : aCases)
    {
        float afPercentages[4];
        GM2_CGameProcess_Scout::s_fn_vGetPotentialPercentages(roCase.m_iRating, roCase.m_iFame, roCase.m_iWeeks, afPercentages);
        // The thirds have no exact float value, so the comparison allows for rounding.
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(afPercentages[i], roCase.m_afPercentages[i]) << roCase.m_iRating << " " << i;
    }
    // The fame-4 scout on a rating-8 rider for four weeks: excellent for every draw above 0.
    float afPercentages[4];
    // The shares are about -6.67, -1.67, 8.33 and 100. The first three add up to 0, so any draw
    // above 0 passes them and lands in the last one. This works only because negative shares count
    // in the running sum.
    GM2_CGameProcess_Scout::s_fn_vGetPotentialPercentages(8, 4, 4, afPercentages);
    for (const float fDraw : {0.001f, 1.0f, 50.0f, 99.9f, 100.0f})
        EXPECT_EQ(GM2_CGameProcess_Scout::s_fn_eChooseVerdict(afPercentages, fDraw), GM2_eScoutVerdict_Excellent) << fDraw;
    // The running sums are 10, 30, 60 and 100. A draw equal to a limit still belongs to the lower
    // verdict: 10.0 gives NoFuture, 10.5 gives ToWatch.
    const float afPlain[4] = {10, 20, 30, 40};
    const std::pair<float, GM2_EScoutVerdict> aDraws[] = {{0.0f, GM2_eScoutVerdict_NoFuture},
                                                          {10.0f, GM2_eScoutVerdict_NoFuture},
                                                          {10.5f, GM2_eScoutVerdict_ToWatch},
                                                          {30.5f, GM2_eScoutVerdict_Promising},
                                                          {60.5f, GM2_eScoutVerdict_Excellent}};
    for (const auto& [fDraw, eVerdict] : aDraws)
        EXPECT_EQ(GM2_CGameProcess_Scout::s_fn_eChooseVerdict(afPlain, fDraw), eVerdict) << fDraw;
}

TEST(ScoutDiscoveries, AnUnknownFameOrAnOverflowingDrawIsReportedWithItsFallback)
{
    LogCapture oLog;
    CProcessRecorder oReports;
    float afPercentages[4];
    // Fame 9 has no table, so the function reports it and still fills the array, here with the
    // same shares as rating 7 at fame 1 without weeks.
    GM2_CGameProcess_Scout::s_fn_vGetPotentialPercentages(2, 9, 0, afPercentages);
    EXPECT_EQ(std::vector<float>(afPercentages, afPercentages + 4), (std::vector<float>{15, 20, 30, 35}));
    // These shares add up to only 40, so a draw of 50 runs past the last one. The choice then
    // falls back to Excellent and makes a report.
    const float afShort[4] = {10, 10, 10, 10};
    EXPECT_EQ(GM2_CGameProcess_Scout::s_fn_eChooseVerdict(afShort, 50.0f), GM2_eScoutVerdict_Excellent);
    ASSERT_EQ(oReports.m_astrReports.size(), 2u);
    EXPECT_NE(oReports.m_astrReports[0].find("bad scout fame"), std::string::npos);
    EXPECT_NE(oReports.m_astrReports[1].find("Problem when choosing a scout comment"), std::string::npos);
}

TEST(ScoutDiscoveries, CharacteristicTrialsAndDeclineCommentsFollowTheirTables)
{
    // Each fame has its own limits, and a draw on a limit counts as the lower number. For fame 1,
    // draws up to 45 find none, up to 85 one, above that two. For fame 4 only a draw of 0 finds
    // none.
    const struct
    {
        int m_iFame;
        float m_fDraw;
        int m_iFound;
    } aTrials[] = {{1, 0.0f, 0},  {1, 45.0f, 0},  {1, 45.5f, 1},  {1, 85.0f, 1}, {1, 85.5f, 2},
                   {1, 100.0f, 2}, {4, 0.0f, 0}, {4, 0.5f, 1},   {4, 35.0f, 1}, {4, 35.5f, 2},
                   {4, 85.0f, 2}, {4, 85.1f, 3}, {4, 100.0f, 3}, {2, 95.5f, 3}, {3, 50.0f, 1}};
    for (const auto& roTrial : aTrials)
        EXPECT_EQ(GM2_CGameProcess_Scout::s_fn_iCaracsOfDraw(roTrial.m_iFame, roTrial.m_fDraw), roTrial.m_iFound)
            << roTrial.m_iFame << " " << roTrial.m_fDraw;
    // The ages stand at the edges of the three groups: up to 29, 30 to 34, and from 35 on.
    const std::pair<int, int> aAges[] = {{25, 5498}, {29, 5498}, {30, 5499}, {34, 5499}, {35, 5500}, {40, 5500}};
    for (const auto& [iAge, iComment] : aAges)
        EXPECT_EQ(GM2_CGameProcess_Scout::s_fn_iGetDeclineComment(iAge), iComment) << iAge;
}

TEST_F(ScoutTest, EachFindingWaitsForItsWeeks)
{
    // A fresh record of scout 501 on rider 1003 for every number of weeks.
    DBS_CAccessor oKeys(m_poDatabase.get(), DYN_scouting_IDscouting);
    DBS_CAccessor oRider(m_poDatabase.get(), DYN_scouting_fkIDcyclist);
    // Returns the key of the new row, not its index, because the finding methods and m_fn_iGet
    // work with keys.
    auto fnNewRecord = [&]() {
        const int iRow = oKeys.AddRow(EROW_Index, 0);
        oRider.iSet(EROW_Index, iRow, 1003);
        return oKeys.iGet(EROW_Index, iRow);
    };
    // Calls the finding methods directly with fame 4, without a mission or a day turn, so that
    // only the number of weeks varies. The right comment for the 30 passed to the decline search
    // is 5499.
    auto fnFindAll = [&](int _iRecord, int _iWeeks) {
        m_oScout.m_fn_vRevealCaracs(_iRecord, m_oScout.m_fn_iCountFoundCaracs(4, _iWeeks));
        m_oScout.m_fn_vFindDeclineAge(_iRecord, 30, 4, _iWeeks);
        m_oScout.m_fn_vFindWeather(_iRecord, 4, _iWeeks);
        m_oScout.m_fn_vFindMedia(_iRecord, 4, _iWeeks);
        m_oScout.m_fn_vFindLimitedCarac(_iRecord, 4, _iWeeks);
        m_oScout.m_fn_vFindFavouriteRaces(_iRecord, 4, _iWeeks);
    };
    const int iOneWeek = fnNewRecord();
    fnFindAll(iOneWeek, 1);
    EXPECT_EQ(m_fn_aiHiddenFacts(iOneWeek), std::vector<int>(8, 0));
    // Weather needs two weeks (certain for fame 4: 95 + 20); the rest four.
    const int iThreeWeeks = fnNewRecord();
    fnFindAll(iThreeWeeks, 3);
    EXPECT_EQ(m_fn_aiHiddenFacts(iThreeWeeks), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0}));
    // Over twenty four-week searches each finding turns up (a decline comment right or wrong).
    std::vector<int> aiFound(8, 0);
    for (int i = 0; i < 20; ++i)
    {
        // Each round needs a new record, because a finding stored in an earlier round would
        // otherwise be counted again.
        const int iRecord = fnNewRecord();
        fnFindAll(iRecord, 4);
        const std::vector<int> aiFacts = m_fn_aiHiddenFacts(iRecord);
        // Tests for non-zero instead of adding the values, since the decline place holds a text
        // number such as 5499.
        for (std::size_t j = 0; j < aiFacts.size(); ++j)
            aiFound[j] += aiFacts[j] != 0 ? 1 : 0;
        const int iComment = aiFacts[6];
        EXPECT_TRUE(iComment == 0 || iComment == 5498 || iComment == 5499 || iComment == 5500) << iComment;
    }
    for (std::size_t j = 0; j < aiFound.size(); ++j)
        EXPECT_GT(aiFound[j], 0) << j;
}

TEST_F(ScoutTest, TwoScoutsNeverRevealTheSameCharacteristicTwice)
{
    // Scout 502 knows two of rider 1002's characteristics already.
    RegFire3(SendScoutToCyclist(), 1002, g_iFameFourScout, 8);
    // The second mission of scout 501 adds to his first, which makes sixteen weeks on one record.
    // All three missions last 56 days and end on 26 April, before the day turn of 1 June.
    RegFire3(SendScoutToCyclist(), 1002, g_iFameFourScout, 8);
    RegFire3(SendScoutToCyclist(), 1002, g_iFameOneScout, 8);
    m_fn_vDayTurn(2007, 6, 1);
    // Counts for each characteristic how many records of the rider have it known. A 2 would mean
    // that both scouts hold the same one.
    std::vector<int> aiSeen(12, 0);
    for (const int iRecord : m_fn_aiRecords(1002))
        for (int i = 0; i < 12; ++i)
            aiSeen[static_cast<std::size_t>(i)] += m_fn_iGet(DYN_scouting_gene_i_charac_known_1 + i, iRecord);
    for (const int iSeen : aiSeen)
        EXPECT_LE(iSeen, 1);
    // Sixteen weeks of a fame-4 scout find them all.
    EXPECT_EQ(std::count(aiSeen.begin(), aiSeen.end(), 1), 12);
}
