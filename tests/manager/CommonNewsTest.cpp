// The news services, fired through their global signals on the "common" fixture: a news row's
// creation defaults, its sender, parameters and lists, the news the player may not see, and
// news switched off.
#include "ManagerTestSupport.h"

#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_CommonNews.h"
#include "rules/ManagerSignals.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 1 March 2007, noon; news are dated the day after.
constexpr int g_iNewsToday = 1172750400;
// 1172750400 + 86400 seconds gives 1172836800, the value every created row is expected to carry as
// its date.
constexpr int g_iTomorrow = g_iNewsToday + 86400;

// GoogleTest builds a new fixture for each test, so the log, the loaded database and the news
// object start afresh and no row or report count carries over.
class CommonNewsTest : public ::testing::Test
{
protected:
    // Reads by row key, not by position. Key and position are different things here, and the test
    // on the player's own news reads by position instead.
    int m_fn_iGet(int _iColumn, int _iNews) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iNews); }
    int m_fn_iNumNews() { return DBS_CAccessor(m_poDatabase.get(), DYN_news).GetNumRows(); }
    // Copies one row's list into a vector so that its size and its order are compared in one go;
    // an empty list gives an empty vector.
    std::vector<int> m_fn_oList(int _iColumn, int _iNews)
    {
        DBS_CAccessor oList(m_poDatabase.get(), _iColumn);
        std::vector<int> oValues;
        for (int i = 0; i < oList.GetListSize(EROW_Key, _iNews); ++i)
            oValues.push_back(oList.iListGet(EROW_Key, _iNews, i));
        return oValues;
    }
    // Type 3, text 101 and object 202 are fixed values that the tests look for again in the row.
    // The result is the key of the new row, or 0 while news is switched off.
    int m_fn_iCreate(int _iFlag = 0) { return RegFire4(CreateNews(), 3, 101, 202, _iFlag); }
    // The count runs from the start of the test and is never reset, so an expected value includes
    // the reports provoked by earlier steps.
    std::size_t m_fn_uiReports() const { return m_oLog.m_fn_uiCount("ASSERT !"); }

    LogCapture m_oLog;
    // The declaration order matters: the database must be loaded before the answer below, which is
    // built from it, and members are destroyed in the reverse order.
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("common");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    // Gives the services a fixed current date, so the expected dates do not depend on the clock of
    // the machine.
    CIntAnswer m_oToday{fn_poEvent_GetCurrentDate(), g_iNewsToday};
    // Declared last, so the log, the database and both answers exist before the news object is
    // built and are still there when it is destroyed.
    GM2_CGameManager_CommonNews m_oNews;
};

} // namespace

TEST_F(CommonNewsTest, EachNewsIsANewRowDatedTomorrowWithItsDefaults)
{
    const int iFirst = m_fn_iCreate();
    const int iSecond = m_fn_iCreate();
    EXPECT_GT(iFirst, 0);
    EXPECT_GT(iSecond, 0);
    EXPECT_NE(iFirst, iSecond);
    // Exactly two rows after two creations also shows that the fixture starts with an empty news
    // table.
    EXPECT_EQ(m_fn_iNumNews(), 2);
    // Both rows are read only after both were created, so a second creation that overwrote the
    // first row would be noticed.
    for (int iNews : {iFirst, iSecond})
    {
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_date, iNews), g_iTomorrow);
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_formated_text, iNews), 101);
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_type, iNews), 3);
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_formated_object, iNews), 202);
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_private, iNews), 0);
        EXPECT_EQ(m_fn_iGet(DYN_news_fkIDteam_private, iNews), 0);
    }
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(CommonNewsTest, TheFlagIsKeptAndItsOppositeIsSetUnlessItIs1)
{
    // The opposite is 0 for the flag 1 and 1 for any other case here, including 2 and -1. It is
    // thus a comparison with 1, not a test for zero: 2 is kept as 2 and still gives 1.
    const struct
    {
        int m_iFlag;
        int m_iNotFlag;
    } aoCases[] = {{1, 0}, {0, 1}, {2, 1}, {-1, 1}};
    for (const auto& roCase : aoCases)
    {
        const int iNews = m_fn_iCreate(roCase.m_iFlag);
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_flag, iNews), roCase.m_iFlag);
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_not_flag, iNews), roCase.m_iNotFlag) << roCase.m_iFlag;
    }
}

TEST_F(CommonNewsTest, ZeroTemplatesAreReportedAndTheNewsMadeAllTheSame)
{
    // The text and the object are both 0. Each has its own message, expected once, and neither
    // stops the row from being created.
    const int iNews = RegFire4(CreateNews(), 3, 0, 0, 0);
    EXPECT_GT(iNews, 0);
    EXPECT_EQ(m_oLog.m_fn_uiCount("CreateNews : Bad formated ID"), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("CreateNews : Bad object formated ID"), 1u);
    EXPECT_EQ(m_fn_iNumNews(), 1);
}

TEST_F(CommonNewsTest, EachSenderTypeWritesItsColumnAndItsKindCode)
{
    const struct
    {
        int m_iType;
        int m_iColumn; // 0: the sender is not written
        int m_iKindCode;
    } aoCases[] = {
        {1, DYN_news_fkIDteam, 172},         {2, DYN_news_fkIDcyclist_sender, 129}, {3, DYN_news_fkIDstaff_sender, 128},
        {4, DYN_news_fkIDrace, 135},         {5, 0, 261},                           {6, 0, 91},
    };
    const int aiSenderColumns[] = {DYN_news_fkIDteam, DYN_news_fkIDcyclist_sender, DYN_news_fkIDstaff_sender,
                                   DYN_news_fkIDrace};
    for (const auto& roCase : aoCases)
    {
        // A new row for each case, so a column written for an earlier sender type cannot be
        // mistaken for one written by this case.
        const int iNews = m_fn_iCreate();
        RegFire3(SetNewsSender(), iNews, roCase.m_iType, 77);
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_sender_kind, iNews), roCase.m_iKindCode) << roCase.m_iType;
        // All four sender columns are read each time: the matching one must hold 77 and the others
        // 0. Types 5 and 6 have column 0, which matches none of the four, so all must stay 0 while
        // the kind code is still written.
        for (int iColumn : aiSenderColumns)
            EXPECT_EQ(m_fn_iGet(iColumn, iNews), iColumn == roCase.m_iColumn ? 77 : 0) << roCase.m_iType;
    }
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(CommonNewsTest, BadSendersAreReportedAndAnUnknownTypeWritesNothing)
{
    const int iNews = m_fn_iCreate();
    // A known type with a zero sender is reported, yet its kind code 172 is written, unlike an
    // unknown type, which leaves the kind code at 0.
    RegFire3(SetNewsSender(), iNews, 1, 0);
    EXPECT_EQ(m_oLog.m_fn_uiCount("m_fn_vSetNewsSender : Bad sender ID"), 1u);
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_sender_kind, iNews), 172);

    for (int iType : {7, 0, -2})
    {
        const int iOther = m_fn_iCreate();
        RegFire3(SetNewsSender(), iOther, iType, 77);
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_sender_kind, iOther), 0) << iType;
        EXPECT_EQ(m_fn_iGet(DYN_news_fkIDteam, iOther), 0) << iType;
    }
    // The two messages are not paired: the three unknown types give the first one three times, but
    // the second only once.
    EXPECT_EQ(m_oLog.m_fn_uiCount("CreateNews : C'est quoi ce type de sender ???"), 3u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("m_fn_vSetNewsSender : Bad sender type"), 1u);
}

TEST_F(CommonNewsTest, EachSetterWritesItsOwnColumn)
{
    const struct
    {
        // These setters share one signature, taking the news key and then the value, which lets a
        // single table drive them all. The float and text setters differ and are checked
        // separately below.
        Reg_CEvent<int(int, int)>* m_poSignal;
        int m_iColumn;
    } aoCases[] = {
        {SetNewsTeam(), DYN_news_fkIDteam},          {SetNewsRace(), DYN_news_fkIDrace},
        {SetNewsSponsor(), DYN_news_gene_i_sponsor}, {SetNewsField3(), DYN_news_gene_i_field_3},
        {SetNewsField6(), DYN_news_gene_i_field_6},  {SetNewsField7(), DYN_news_gene_i_field_7},
        {SetNewsField8(), DYN_news_gene_i_field_8},  {SetNewsField10(), DYN_news_gene_i_field_10},
        {SetNewsField13(), DYN_news_gene_i_field_13}, {SetNewsField14(), DYN_news_gene_i_field_14},
        {SetNewsField16(), DYN_news_gene_i_field_16}, {SetNewsField17(), DYN_news_gene_i_field_17},
        {SetNewsField18(), DYN_news_gene_i_field_18}, {SetNewsField25(), DYN_news_gene_i_field_25},
        {SetNewsField27(), DYN_news_gene_i_field_27}, {SetNewsField28(), DYN_news_gene_i_field_28},
        {SetNewsField32(), DYN_news_gene_i_field_32}, {SetNewsField37(), DYN_news_gene_i_field_37},
        {SetNewsField42(), DYN_news_gene_i_field_42},
    };
    const int iNews = m_fn_iCreate();
    // This second row is never written to. Its columns must stay 0, which shows that a setter
    // finds its row by the key and does not write to a neighbour.
    const int iOther = m_fn_iCreate();
    int iValue = 1000;
    for (const auto& roCase : aoCases)
    {
        // Each setter gets a different number, from 1001 for the first to 1019 for the last, so
        // two setters sharing a column would leave a wrong value behind.
        RegFire2(roCase.m_poSignal, iNews, ++iValue);
        EXPECT_EQ(m_fn_iGet(roCase.m_iColumn, iNews), iValue) << roCase.m_iColumn;
        EXPECT_EQ(m_fn_iGet(roCase.m_iColumn, iOther), 0) << roCase.m_iColumn;
    }
    // Every column kept its own value.
    iValue = 1000;
    // The first pass reads a column right after writing it, so it cannot see a later setter
    // overwriting it; this second pass can.
    for (const auto& roCase : aoCases)
        EXPECT_EQ(m_fn_iGet(roCase.m_iColumn, iNews), ++iValue) << roCase.m_iColumn;

    RegFire2(SetNewsFloat(), iNews, 2.5f);
    // The text holds a single byte above 127 and must come back byte for byte. The space after the
    // escape matters, since a hexadecimal escape would swallow any hexadecimal digit that followed
    // it.
    RegFire2(SetNewsText(), iNews, "Caf\xe9 au lait");
    EXPECT_FLOAT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_news_gene_f_field).fGet(EROW_Key, iNews), 2.5f);
    EXPECT_STREQ(DBS_CAccessor(m_poDatabase.get(), DYN_news_gene_sz_text).szGet(EROW_Key, iNews), "Caf\xe9 au lait");
    // A null text is stored as an empty one and replaces the earlier text.
    RegFire2(SetNewsText(), iNews, static_cast<const char*>(nullptr));
    EXPECT_STREQ(DBS_CAccessor(m_poDatabase.get(), DYN_news_gene_sz_text).szGet(EROW_Key, iNews), "");
}

TEST_F(CommonNewsTest, APrivateNewsNamesItsTeamOnlyWhileTheFlagIsSet)
{
    const int iNews = m_fn_iCreate();
    RegFire3(SetNewsPrivateTeam(), iNews, 1, 12);
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_private, iNews), 1);
    EXPECT_EQ(m_fn_iGet(DYN_news_fkIDteam_private, iNews), 12);
    // Team 12 is passed again, but with the flag at 0 the stored team becomes 0: the flag decides
    // whether the team argument counts.
    RegFire3(SetNewsPrivateTeam(), iNews, 0, 12);
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_private, iNews), 0);
    EXPECT_EQ(m_fn_iGet(DYN_news_fkIDteam_private, iNews), 0);
}

TEST_F(CommonNewsTest, ListsGrowByOneAndTheTeamListCanBeReplaced)
{
    const int iNews = m_fn_iCreate();
    RegFire2(AddNewsTeam(), iNews, 4);
    RegFire2(AddNewsTeam(), iNews, 2);
    RegFire2(AddNewsRace(), iNews, 3);
    RegFire2(AddNewsCyclist(), iNews, 8);
    RegFire2(AddNewsCyclist(), iNews, 1);
    RegFire2(AddNewsCyclistToList2(), iNews, 6);
    // Values keep the order in which they were added, 4 before 2 and 8 before 1; they are not
    // sorted. The second cyclist list is separate from the first.
    EXPECT_EQ(m_fn_oList(DYN_news_gene_li_teams, iNews), (std::vector<int>{4, 2}));
    EXPECT_EQ(m_fn_oList(DYN_news_gene_li_races, iNews), (std::vector<int>{3}));
    EXPECT_EQ(m_fn_oList(DYN_news_gene_li_cyclists, iNews), (std::vector<int>{8, 1}));
    EXPECT_EQ(m_fn_oList(DYN_news_gene_li_cyclists_2, iNews), (std::vector<int>{6}));
    EXPECT_EQ(m_fn_uiReports(), 0u);

    const int aiTeams[] = {7, 5, 9};
    // The whole list is replaced: 4 and 2 are gone, not followed by 7, 5 and 9. A count of 0 with
    // a valid pointer then empties it.
    RegFire3(SetNewsIntList(), iNews, aiTeams, 3);
    EXPECT_EQ(m_fn_oList(DYN_news_gene_li_teams, iNews), (std::vector<int>{7, 5, 9}));
    RegFire3(SetNewsIntList(), iNews, aiTeams, 0);
    EXPECT_EQ(m_fn_oList(DYN_news_gene_li_teams, iNews), (std::vector<int>{}));

    // A zero key is reported and stored all the same; a count without values is refused.
    RegFire2(AddNewsTeam(), iNews, 0);
    RegFire2(AddNewsCyclist(), iNews, 0);
    EXPECT_EQ(m_oLog.m_fn_uiCount("m_fn_vAddNewsTeam : Bad argument"), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("m_fn_vAddNewsCyclist : Bad argument"), 1u);
    EXPECT_EQ(m_fn_oList(DYN_news_gene_li_teams, iNews), (std::vector<int>{0}));
    // Neither a null pointer with a count of 4 nor a count of -1 may touch the list, which keeps
    // the single 0 added above.
    RegFire3(SetNewsIntList(), iNews, static_cast<const int*>(nullptr), 4);
    RegFire3(SetNewsIntList(), iNews, aiTeams, -1);
    EXPECT_EQ(m_fn_oList(DYN_news_gene_li_teams, iNews), (std::vector<int>{0}));
    // Two reports for the zero keys and two for the refused lists.
    EXPECT_EQ(m_fn_uiReports(), 4u);
}

TEST_F(CommonNewsTest, ThePlayerKeepsPublicNewsAndHisOwn)
{
    // The player's team is 2.
    const int aiPrivateTeam[] = {0, 2, 5, 0, 3};
    std::vector<int> oNews;
    for (int iTeam : aiPrivateTeam)
    {
        oNews.push_back(m_fn_iCreate());
        // Team 0 clears the flag and so gives a public news; the other teams give a private one.
        RegFire3(SetNewsPrivateTeam(), oNews.back(), iTeam != 0, iTeam);
    }
    RegFire1(SetPlayerTeamNewsPrivate(), 0);
    // With the argument 0, the news of teams 5 and 3 are removed. The two public ones and that of
    // team 2 remain, three out of five.
    ASSERT_EQ(m_fn_iNumNews(), 3);
    // Read by position: the remaining rows close up and keep their order, so the fourth news made
    // is now at index 2.
    DBS_CAccessor oKey(m_poDatabase.get(), DYN_news_IDnews);
    EXPECT_EQ(oKey.iGet(EROW_Index, 0), oNews[0]);
    EXPECT_EQ(oKey.iGet(EROW_Index, 1), oNews[1]);
    EXPECT_EQ(oKey.iGet(EROW_Index, 2), oNews[3]);

    // With the argument 1, the remaining news all go, the public ones included.
    RegFire1(SetPlayerTeamNewsPrivate(), 1);
    EXPECT_EQ(m_fn_iNumNews(), 0);
}

TEST_F(CommonNewsTest, SwitchedOffNewsAreNeitherMadeNorWrittenIntoAnotherRow)
{
    const int iNews = m_fn_iCreate();
    RegFire1(SetNewsEnabled(), 0);
    EXPECT_EQ(m_oNews.m_bEnabled, 0);

    // A rule publishing while news is off writes nowhere.
    const int iOff = m_fn_iCreate();
    // The key 0 is what a caller then hands to the setters below, and it must match no row.
    EXPECT_EQ(iOff, 0);
    RegFire3(SetNewsSender(), iOff, 1, 4);
    RegFire2(SetNewsTeam(), iOff, 4);
    RegFire2(SetNewsField6(), iOff, 9);
    RegFire2(AddNewsCyclist(), iOff, 8);
    RegFire2(SetNewsText(), iOff, "lost");
    EXPECT_EQ(m_fn_iNumNews(), 1);
    EXPECT_EQ(m_fn_iGet(DYN_news_fkIDteam, iNews), 0);
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_field_6, iNews), 0);
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_formated_object, iNews), 202);
    EXPECT_STREQ(DBS_CAccessor(m_poDatabase.get(), DYN_news_gene_sz_text).szGet(EROW_Key, iNews), "");

    // A news made before: its lists stay as they are, its columns are still written.
    RegFire2(AddNewsTeam(), iNews, 4);
    RegFire2(SetNewsTeam(), iNews, 4);
    EXPECT_EQ(m_fn_oList(DYN_news_gene_li_teams, iNews), (std::vector<int>{}));
    EXPECT_EQ(m_fn_iGet(DYN_news_fkIDteam, iNews), 4);
    EXPECT_EQ(m_fn_uiReports(), 0u);

    RegFire1(SetNewsEnabled(), 1);
    // Creation works again with a higher key, and the total of 2 shows that nothing was added
    // while news was off.
    EXPECT_GT(m_fn_iCreate(), iNews);
    EXPECT_EQ(m_fn_iNumNews(), 2);
}
