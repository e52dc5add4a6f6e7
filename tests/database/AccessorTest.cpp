// Joins: building them from constants and text, reading and writing through foreign keys,
// aggregates, searches, counts, sorting by the value reached, and row maintenance.
#include "DatabaseTestSupport.h"
#include "support/LogCapture.h"

#include "database/Accessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace RiderDb;

// Checks joins, in which a DBS_CAccessor starts at a row of its first table, follows foreign keys
// and ends at a column of the last table. SetUp gives each test a new database with two teams, and
// tests that need riders add their own. Results are often confirmed on the tables themselves, to
// show in which row a write landed. Failures come back as empty values, zero or -1, and their
// reports are read from a LogCapture that must exist before the failing call.
class AccessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnBuild(m_oDatabase);
        // Alpha is added first and so sits at index 0, with Beta at index 1; several tests below
        // address the team rows by these indices.
        m_iTeamA = fnAddTeam(m_oDatabase, "Alpha", 1.5f);
        m_iTeamB = fnAddTeam(m_oDatabase, "Beta", 2.5f);
    }

    // The keys of the first table in its sorted order.
    std::vector<int> m_fn_oSortedKeys()
    {
        DBS_CTableData* poRiders = fnRiders(m_oDatabase);
        std::vector<int> oKeys;
        // Each sorted position becomes a row index and then that row's key, so the tests can write
        // their expected orders as keys.
        for (int s = 0; s < poRiders->GetNumRows(); ++s)
            oKeys.push_back(poRiders->GetKeyFromIndex(poRiders->GetIndexFromSorted(s)));
        return oKeys;
    }

    DBS_CDatabaseData m_oDatabase{nullptr};
    int m_iTeamA = 0;
    int m_iTeamB = 0;
};

TEST_F(AccessorTest, ATextJoinIsTheSameJoinAsItsConstants)
{
    // The last argument is the key of the rider's state. State 3 allows racing and state 2 does
    // not, so the two riders must read 1 and 0.
    const int iFit = fnAddRider(m_oDatabase, "Fit", m_iTeamA, 0, 0.0f, 3);
    const int iInjured = fnAddRider(m_oDatabase, "Injured", m_iTeamA, 0, 0.0f, 2);
    DBS_CAccessor oConst(&m_oDatabase, CYCLIST_STATE, STATE_CANRACE);
    DBS_CAccessor oText(&m_oDatabase, "DYN_cyclist.fkIDcyclist_state.STA_cyclist_state.gene_b_canrace");
    EXPECT_STREQ(oConst.GetDesc(), "DYN_cyclist.fkIDcyclist_state.STA_cyclist_state.gene_b_canrace");
    // The text has four names but makes two steps: a table and its column are one step, held as
    // one constant.
    ASSERT_EQ(oText.GetLength(), 2);
    EXPECT_EQ(oText.GetConst(0), CYCLIST_STATE);
    EXPECT_EQ(oText.GetConst(1), STATE_CANRACE);
    for (DBS_CAccessor* poJoin : {&oConst, &oText})
    {
        EXPECT_EQ(poJoin->iGet(EROW_Key, iFit), 1);
        EXPECT_EQ(poJoin->iGet(EROW_Key, iInjured), 0);
        EXPECT_EQ(poJoin->GetDataType(), EDATATYPE_Int);
    }
    // A write through one is read through the other: it lands in the state's row.
    oText.iSet(EROW_Key, iInjured, 1);
    EXPECT_EQ(oConst.iGet(EROW_Key, iInjured), 1);
    // Checked straight in the state table, at key 2. The flag belongs to the state, so a write
    // through one rider changes what is read for other riders in that state.
    EXPECT_EQ(m_oDatabase.GetTableData(2)->GetColumn(1)->iGet(m_oDatabase.GetTableData(2)->GetIndexFromKey(2)), 1);

    // The database's shared join takes the text too, in place of its constants.
    DBS_CAccessor* poShared = m_oDatabase.Join(CYCLIST_NAME);
    // This call hands back the same object as the one before and points it at the new join, so a
    // pointer kept from an earlier Join does not keep its old meaning.
    EXPECT_EQ(m_oDatabase.Join("DYN_cyclist.fkIDteam.DYN_team.gene_sz_name"), poShared);
    ASSERT_EQ(poShared->GetLength(), 2);
    EXPECT_EQ(poShared->GetConst(0), CYCLIST_TEAM);
    EXPECT_EQ(poShared->GetConst(1), TEAM_NAME);
    EXPECT_STREQ(poShared->szGet(EROW_Key, iFit), "Alpha");
}

TEST_F(AccessorTest, TheJoinStopsAtTheFirstZeroAndAWholeTableIsOneStep)
{
    // The 0 ends the list, so CYCLIST_NAME behind it is dropped and two steps remain.
    DBS_CAccessor oJoin(&m_oDatabase, CYCLIST_TEAM, TEAM_NAME, 0, CYCLIST_NAME);
    EXPECT_EQ(oJoin.GetLength(), 2);
    DBS_CAccessor oTable(&m_oDatabase, TEAM);
    EXPECT_EQ(oTable.GetLength(), 1);
    EXPECT_STREQ(oTable.GetDesc(), "DYN_team");
    // A whole table names no column, so there is no column description to return.
    EXPECT_EQ(oTable.GetDataDesc(), nullptr);
    EXPECT_EQ(oTable.GetNumRows(), 2);
    DBS_CAccessor oEmpty(&m_oDatabase);
    EXPECT_EQ(oEmpty.GetLength(), 0);

    LogCapture oLog;
    // The length is one past the last step; with two steps, 0 and 1 are valid and 2 is reported.
    EXPECT_EQ(oJoin.GetTableName(oJoin.GetLength()), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("no join"));
}

TEST_F(AccessorTest, ANullForeignKeyReachesNothing)
{
    const int iTeamless = fnAddRider(m_oDatabase, "Teamless", 0);
    DBS_CAccessor oName(&m_oDatabase, CYCLIST_TEAM, TEAM_NAME);
    DBS_CAccessor oId(&m_oDatabase, CYCLIST_TEAM, TEAM_ID);
    LogCapture oLog;
    EXPECT_EQ(oId.iGet(EROW_Key, iTeamless), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("invalid key(0) in DYN_cyclist.fkIDteam.DYN_team.IDteam"));
    EXPECT_STREQ(oName.szGet(EROW_Key, iTeamless), "");
    // Neither write may fall back on some other row. The checks below look at the first team,
    // where a failed lookup taken as index 0 would land, and at the rider's own row.
    oName.szSet(EROW_Key, iTeamless, "written");
    oId.iSet(EROW_Key, iTeamless, 77);
    EXPECT_STREQ(fnTeams(m_oDatabase)->GetColumn(1)->szGet(0), "Alpha");
    EXPECT_EQ(fnTeams(m_oDatabase)->GetKeyFromIndex(0), m_iTeamA);
    EXPECT_EQ(fnRiders(m_oDatabase)->GetColumn(2)->iGet(0), 0);
}

TEST_F(AccessorTest, AKeyWithoutRowReadsEmptyAndWritesNothing)
{
    // Key 40 belongs to no team, so unlike a null key it looks usable until the lookup in the team
    // table fails.
    const int iLost = fnAddRider(m_oDatabase, "Lost", 40);
    DBS_CAccessor oName(&m_oDatabase, CYCLIST_TEAM, TEAM_NAME);
    LogCapture oLog;
    EXPECT_STREQ(oName.szGet(EROW_Key, iLost), "");
    oName.szSet(EROW_Key, iLost, "written");
    EXPECT_STREQ(fnTeams(m_oDatabase)->GetColumn(1)->szGet(0), "Alpha");
    // Here the rider asked for does not exist, so the join fails at its start. The message differs
    // from the one for a null key met along the way.
    EXPECT_EQ(oName.iGet(EROW_Key, 0), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("Invalid Key value : 0 on join DYN_cyclist.fkIDteam.DYN_team.gene_sz_name"));
}

TEST_F(AccessorTest, AggregatesOverTheFirstTable)
{
    DBS_CAccessor oPotential(&m_oDatabase, CYCLIST_POTENTIAL);
    DBS_CAccessor oTotal(&m_oDatabase, CYCLIST_TOTAL);
    for (EROW eAggregate : {EROW_Sum, EROW_Max, EROW_Min, EROW_Average})
    {
        // Without riders the results are 0, not some starting extreme. The 123 is no row to look
        // up: an aggregate covers the whole table.
        EXPECT_EQ(oPotential.iGet(eAggregate, 123), 0);
        EXPECT_EQ(oTotal.fGet(eAggregate, 123), 0.0f);
    }

    struct SCase
    {
        std::vector<int> m_oValues;
        int m_iSum, m_iMax, m_iMin, m_iAverage;
        float m_fAverage;
    };
    // The negative pair catches a maximum that starts from 0, which would give 0 and not -1.
    // Averages read as integers drop the fraction toward zero: -3/2 is -1.5 and reads -1, 5/3 is
    // 1.67 and reads 1.
    const SCase aoCases[] = {
        {{-1, -2}, -3, -1, -2, -1, -1.5f},
        {{1, 2, 2}, 5, 2, 1, 1, 1.6666666f},
    };
    for (const SCase& roCase : aoCases)
    {
        // Removes the riders of the previous case, which would otherwise count in the sums.
        fnRiders(m_oDatabase)->DeleteAllRows();
        for (int iValue : roCase.m_oValues)
            fnAddRider(m_oDatabase, "R", m_iTeamA, iValue, static_cast<float>(iValue));
        EXPECT_EQ(oPotential.iGet(EROW_Sum, 0), roCase.m_iSum);
        EXPECT_EQ(oPotential.iGet(EROW_Max, 0), roCase.m_iMax);
        EXPECT_EQ(oPotential.iGet(EROW_Min, 0), roCase.m_iMin);
        EXPECT_EQ(oPotential.iGet(EROW_Average, 0), roCase.m_iAverage);
        EXPECT_FLOAT_EQ(oPotential.fGet(EROW_Average, 0), roCase.m_fAverage);
        EXPECT_FLOAT_EQ(oTotal.fGet(EROW_Average, 0), roCase.m_fAverage);
    }
}

TEST_F(AccessorTest, AnInvalidRowTypeReadsZeroSilentlyButIsReportedElsewhere)
{
    fnAddRider(m_oDatabase, "Ridley", m_iTeamA, 7);
    DBS_CAccessor oPotential(&m_oDatabase, CYCLIST_POTENTIAL);
    DBS_CAccessor oName(&m_oDatabase, CYCLIST_NAME);
    LogCapture oLog;
    // 8 is not a valid row type. The integer read answers 0 without a word, while the text read
    // below reports it and still returns the name at index 0.
    EXPECT_EQ(oPotential.iGet(static_cast<EROW>(8), 0), 0);
    EXPECT_FALSE(oLog.m_fn_bContains("incorrect row type"));
    EXPECT_STREQ(oName.szGet(static_cast<EROW>(8), 0), "Ridley");
    EXPECT_TRUE(oLog.m_fn_bContains("incorrect row type"));
}

TEST_F(AccessorTest, SearchesFindTheFirstMatchFromTheStart)
{
    fnAddRider(m_oDatabase, "Same", m_iTeamB, 4);
    const int iSecond = fnAddRider(m_oDatabase, "same", m_iTeamA, 9);
    const int iThird = fnAddRider(m_oDatabase, "Same", m_iTeamA, 9);
    DBS_CAccessor oPotential(&m_oDatabase, CYCLIST_POTENTIAL);
    DBS_CAccessor oName(&m_oDatabase, CYCLIST_NAME);
    DBS_CAccessor oTeamName(&m_oDatabase, CYCLIST_TEAM, TEAM_NAME);
    // The last argument is the index to start from, while the row type decides what comes back:
    // here the key of the rider at index 1.
    EXPECT_EQ(oPotential.iFind(EROW_Key, 9, 0), iSecond);
    // The starting row itself is searched, so beginning at index 2 finds index 2.
    EXPECT_EQ(oPotential.iFind(EROW_Index, 9, 2), 2);
    EXPECT_EQ(oPotential.iFind(EROW_Index, 5, 0), -1);
    // Case counts: "Same" at index 0 is passed over for "same" at index 1, and "SAME" matches
    // nothing.
    EXPECT_EQ(oName.szFind(EROW_Key, "same", 0), iSecond);
    EXPECT_EQ(oName.szFind(EROW_Key, "SAME", 0), -1);
    // The value compared is the team's name, but the row returned is a rider. The first rider is
    // in Beta, so the second is the first match.
    EXPECT_EQ(oTeamName.szFind(EROW_Key, "Alpha", 0), iSecond);
    EXPECT_EQ(m_oDatabase.FindKey("DYN_cyclist.fkIDteam.DYN_team.gene_sz_name", "Alpha", EROW_Key), iSecond);
    // Rows are counted in the join's first table: three riders, not two teams.
    EXPECT_EQ(m_oDatabase.GetNumRows("DYN_cyclist.fkIDteam"), 3);

    LogCapture oLog;
    // Starting at the row count, or far past it, finds nothing and must not raise an assertion.
    EXPECT_EQ(oPotential.iFind(EROW_Key, 9, 3), -1);
    EXPECT_EQ(oPotential.iFind(EROW_Key, 9, 1000), -1);
    EXPECT_EQ(oLog.m_fn_strText().find("ASSERT"), std::string::npos) << oLog.m_fn_strText();
    (void)iThird;
}

TEST_F(AccessorTest, SortingPutsRowsThatReachNothingFirstAscendingAndLastDescending)
{
    // Keys 1..5 at indices 0..4; riders 2 and 4 have no team.
    const int aiTeams[] = {m_iTeamB, 0, m_iTeamA, 0, m_iTeamB};
    for (int iTeam : aiTeams)
        fnAddRider(m_oDatabase, "R", iTeam);
    DBS_CAccessor oTeamName(&m_oDatabase, CYCLIST_TEAM, TEAM_NAME);
    LogCapture oLog;
    oTeamName.Sort(1);
    // Riders 2 and 4 reach no name and come first, then Alpha's rider 3, then Beta's riders 1 and
    // 5.
    EXPECT_EQ(m_fn_oSortedKeys(), (std::vector<int>{2, 4, 3, 1, 5}));
    EXPECT_EQ(oTeamName.GetSortDirection(), 1);
    fnRiders(m_oDatabase)->ClearSort();
    oTeamName.Sort(-1);
    // This is not the ascending order read backwards: Beta's riders stay 1 before 5, while the two
    // without a team come out as 4 and then 2.
    EXPECT_EQ(m_fn_oSortedKeys(), (std::vector<int>{1, 5, 3, 4, 2}));
    EXPECT_TRUE(oTeamName.IsSorted());
}

TEST_F(AccessorTest, CountingAndCopyingCountsAndRanks)
{
    const int aiTeams[] = {m_iTeamA, m_iTeamB, m_iTeamB, 0};
    const int aiPotentials[] = {5, 9, 7, 1};
    for (int i = 0; i < 4; ++i)
        fnAddRider(m_oDatabase, "R", aiTeams[i], aiPotentials[i]);
    DBS_CAccessor oTeams(&m_oDatabase, CYCLIST_TEAM, TEAM_ID);
    oTeams.Count();
    // Counts are asked for by rider key and tell how many riders reach the same team. Rider 1 is
    // alone in Alpha, while riders 2 and 3 share Beta, so each of those two gets 2.
    EXPECT_EQ(oTeams.GetCount(1, EROW_Key), 1);
    EXPECT_EQ(oTeams.GetCount(2, EROW_Key), 2);
    EXPECT_EQ(oTeams.GetCount(3, EROW_Key), 2);

    // 1-based ranks, highest potential first, written over the potentials.
    DBS_CAccessor oPotential(&m_oDatabase, CYCLIST_POTENTIAL);
    // Reads by index, the order in which the riders were added, so sorting does not move the
    // values in this list.
    auto fnPotentials = [&] {
        std::vector<int> oValues;
        for (int i = 0; i < 4; ++i)
            oValues.push_back(oPotential.iGet(EROW_Index, i));
        return oValues;
    };
    oPotential.Sort(-1);
    // A first argument of 0 writes ranks and the second is the number given to the first row.
    // Potentials 5, 9, 7, 1 rank as 9, 7, 5, 1, so by index they become 3, 1, 2, 4.
    oPotential.Copy(0, 1);
    EXPECT_EQ(fnPotentials(), (std::vector<int>{3, 1, 2, 4}));
    // 2 selects neither ranks nor counts, so nothing is written.
    oPotential.Copy(2, 100);
    EXPECT_EQ(fnPotentials(), (std::vector<int>{3, 1, 2, 4}));
    // On one table, every row reaches itself once.
    oPotential.Count();
    // A first argument of 1 writes the counts, so Count has to run first; oFresh below skips it
    // and gets the report.
    oPotential.Copy(1, 0);
    EXPECT_EQ(fnPotentials(), (std::vector<int>{1, 1, 1, 1}));

    LogCapture oLog;
    DBS_CAccessor oFresh(&m_oDatabase, STATE_CANRACE);
    oFresh.Copy(1, 0);
    EXPECT_TRUE(oLog.m_fn_bContains("Count array not initialized !"));
}

TEST_F(AccessorTest, RowsAreAddedDeletedAndCopiedByColumnName)
{
    DBS_CDatabaseData oOther(nullptr);
    // The archive shares the state and last name columns with the riders by name, at other
    // positions. gene_i_unrelated has no counterpart and must stay 0 after the copy.
    fnBuildDatabase(oOther, {{"DYN_cyclist_archive",
                              7,
                              {{"IDarchive", EDATATYPE_Int},
                               {"fkIDcyclist_state", EDATATYPE_Int},
                               {"gene_sz_lastname", EDATATYPE_String},
                               {"gene_i_unrelated", EDATATYPE_Int}}}});
    const int iRider = fnAddRider(m_oDatabase, "Copied", m_iTeamB, 6, 0.0f, 5);
    DBS_CAccessor oRiders(&m_oDatabase, CYCLIST);
    // 255 in place of a column position stands for the whole table, here table 7 of the other
    // database.
    DBS_CAccessor oArchive(&oOther, 7 * 256 + 255);
    const int iRow = oArchive.AddAndCopyRow(&oRiders, EROW_Key, iRider, 40);
    ASSERT_EQ(iRow, 0);
    DBS_CTableData* poArchive = oOther.GetTableData(0);
    EXPECT_EQ(poArchive->GetKeyFromIndex(0), 40);
    EXPECT_EQ(poArchive->GetColumn(1)->iGet(0), 5);
    EXPECT_STREQ(poArchive->GetColumn(2)->szGet(0), "Copied");
    EXPECT_EQ(poArchive->GetColumn(3)->iGet(0), 0);

    LogCapture oLog;
    // Key 40 is taken by the first copy, so no row is added and -1 comes back.
    EXPECT_EQ(oArchive.AddAndCopyRow(&oRiders, EROW_Key, iRider, 40), -1);
    EXPECT_TRUE(oLog.m_fn_bContains("impossible de creer cette key"));

    // A key of 0 asks the table to choose one, and it takes the next after the highest in use.
    EXPECT_EQ(oRiders.AddRow(EROW_Key, 0), iRider + 1);
    oRiders.DeleteRow(iRider, EROW_Key);
    oRiders.DeleteNow();
    EXPECT_EQ(oRiders.GetNumRows(), 1);
    EXPECT_FALSE(oRiders.IsKey(iRider));
    oRiders.DeleteAllRows();
    EXPECT_EQ(oRiders.GetNumRows(), 0);

    DBS_CAccessor oTwoSteps(&m_oDatabase, CYCLIST_TEAM, TEAM_ID);
    // Rows can be added through a join that is a whole table; one that ends at a column of another
    // table is refused with a report.
    oTwoSteps.AddRow(EROW_Index, 0);
    EXPECT_TRUE(oLog.m_fn_bContains("DYN_cyclist.fkIDteam.DYN_team.IDteam is not a table"));
}

TEST_F(AccessorTest, ListsAreReadAndWrittenThroughTheJoin)
{
    const int iRider = fnAddRider(m_oDatabase, "Leader", m_iTeamA);
    DBS_CAccessor oLeaders(&m_oDatabase, CYCLIST_TEAM, TEAM_LEADERS);
    // The list belongs to the team the rider points to. It must be sized before the write: three
    // elements allow positions 0 to 2.
    oLeaders.SetListSize(EROW_Key, iRider, 3);
    oLeaders.iListSet(EROW_Key, iRider, 2, 77);
    EXPECT_EQ(oLeaders.GetListSize(EROW_Key, iRider), 3);
    EXPECT_EQ(oLeaders.iListGet(EROW_Key, iRider, 2), 77);
    EXPECT_EQ(oLeaders.FindInList(EROW_Key, iRider, 77), 2);
    EXPECT_EQ(oLeaders.FindInList(EROW_Key, iRider, 78), -1);
}

TEST_F(AccessorTest, TheDescriptionHoldsAtMost254Characters)
{
    DBS_CDatabaseData oLong(nullptr);
    const std::string strTable(200, 't');
    // The table name takes 200 characters and the dot one, so 53 more make exactly 254. The next
    // name has 54, which makes 255 and is cut.
    const std::string strFits(254 - 201, 'c');
    const std::string strTooLong(254 - 200, 'c');
    fnBuildDatabase(oLong, {{strTable.c_str(), 1, {{"ID", EDATATYPE_Int}, {strFits.c_str(), EDATATYPE_Int}, {strTooLong.c_str(), EDATATYPE_Int}}}});
    LogCapture oLog;
    DBS_CAccessor oFits(&oLong, 256 + 1);
    EXPECT_EQ(std::strlen(oFits.GetDesc()), 254u);
    EXPECT_FALSE(oLog.m_fn_bContains("DBS_ACCESSOR_DESC too small"));
    DBS_CAccessor oTooLong(&oLong, 256 + 2);
    EXPECT_EQ(std::strlen(oTooLong.GetDesc()), 254u);
    EXPECT_TRUE(oLog.m_fn_bContains("DBS_ACCESSOR_DESC too small (255>255)"));
}

TEST_F(AccessorTest, AnAccessorBuiltWithoutDatabaseIsBoundLater)
{
    const int iRider = fnAddRider(m_oDatabase, "Later", m_iTeamB);
    DBS_CAccessor oJoin(CYCLIST_TEAM, TEAM_NAME);
    // Names come from the database, so until one is set there is no description, although the
    // constants are already kept.
    EXPECT_STREQ(oJoin.GetDesc(), "");
    oJoin.SetDatabase(&m_oDatabase);
    EXPECT_STREQ(oJoin.GetDesc(), "DYN_cyclist.fkIDteam.DYN_team.gene_sz_name");
    EXPECT_STREQ(oJoin.szGet(EROW_Key, iRider), "Beta");
    // The copy takes the database along with the constants and needs no SetDatabase of its own.
    DBS_CAccessor oCopy(oJoin);
    EXPECT_STREQ(oCopy.szGet(EROW_Key, iRider), "Beta");
    EXPECT_STREQ(m_oDatabase.Join(CYCLIST_TEAM, TEAM_NAME)->szGet(EROW_Key, iRider), "Beta");
}

TEST_F(AccessorTest, AJoinFollowsItsDatabaseThroughAReloadAndAClear)
{
    const int iRider = fnAddRider(m_oDatabase, "Kept", m_iTeamB);
    DBS_CAccessor oJoin(&m_oDatabase, CYCLIST_TEAM, TEAM_NAME);
    ASSERT_TRUE(m_oDatabase.Save("Riders.cdb", false));
    // Without this change, a Load that restored nothing would still read "Beta" and pass.
    fnTeams(m_oDatabase)->GetColumn(1)->szSet(1, "Changed");
    ASSERT_TRUE(m_oDatabase.Load("Riders.cdb"));
    EXPECT_STREQ(oJoin.szGet(EROW_Key, iRider), "Beta");

    // The tables are gone and come back as new objects: the join finds the new ones.
    m_oDatabase.Clear();
    LogCapture oLog;
    // Between Clear and the next Load the accessor stays usable and reads an empty text.
    EXPECT_STREQ(oJoin.szGet(EROW_Key, iRider), "");
    ASSERT_TRUE(m_oDatabase.Load("Riders.cdb"));
    EXPECT_STREQ(oJoin.szGet(EROW_Key, iRider), "Beta");
    EXPECT_STREQ(oJoin.GetTableName(1), "DYN_team");
}

} // namespace
