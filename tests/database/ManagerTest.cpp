// The database manager: handles of databases, joins and queries, their growth and reuse, the
// ring of temporary joins, condition handles, and objects cut loose from a deleted database.
#include "DatabaseTestSupport.h"
#include "support/LogCapture.h"

#include "database/Accessor.h"
#include "database/DatabaseSubset.h"
#include "database/Manager.h"
#include "database/Query.h"
#include "database/TableSubset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace RiderDb;

// Exercises a database manager that hands out integer handles for databases, joins, queries and
// conditions, and checks how those handles are numbered, reused and refused. Each fixture test
// starts from three databases whose handles 1 to 3 follow creation order; database 2 alone has
// tables, one team and four riders with potentials 0 to 3. Ring joins hold handles 1 to 32,
// created joins start at 33 and created queries at 256, with fixed-index queries below that.
// Messages in the log count slots from 0, so handle 9 is reported as index 8. Refused calls are
// checked by their return value, by the captured log, or both.
class DatabaseManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* szName : {"DATABASE_LOCAL", "DATABASE_SERVER", "DATABASE_CLIENT"})
            m_oManager.CreateDatabase(szName);
        fnBuild(*m_oManager.GetDatabaseData(2));
        m_iTeam = fnAddTeam(*m_oManager.GetDatabaseData(2), "Alpha");
        for (int i = 0; i < 4; ++i)
            fnAddRider(*m_oManager.GetDatabaseData(2), "R", m_iTeam, i);
    }

    DBS_CManager m_oManager{nullptr};
    int m_iTeam = 0;
};

// The ring takes the first 32 join handles and reuses them in a circle, so a handle from Join
// stays valid only until 32 further calls have been made.
TEST_F(DatabaseManagerTest, TheRingJoinsComeFirstAndAreRedefinedInTurn)
{
    DBS_CManager oFresh(nullptr);
    EXPECT_EQ(oFresh.GetMaxJoins(), 32);
    oFresh.CreateDatabase("DATABASE_SERVER");
    // The new database has no tables, yet each call still takes the next ring slot, which is how
    // the loop can check the numbering alone.
    for (int i = 1; i <= 32; ++i)
        EXPECT_EQ(oFresh.Join(1, CYCLIST_NAME), i);
    // A created join never lands in the ring: its first handle is 33. The table held just the 32
    // ring slots, so making room for it grows the table by 16, to 48.
    EXPECT_EQ(oFresh.CreateJoin(-1, CYCLIST_NAME), 33);
    EXPECT_EQ(oFresh.GetMaxJoins(), 48);

    const int iFirst = m_oManager.Join(2, CYCLIST_TEAM, TEAM_NAME);
    EXPECT_STREQ(m_oManager.GetJoin(iFirst)->szGet(EROW_Index, 0), "Alpha");
    // The first call and these 31 use up all 32 slots, so the next call must come back to the
    // first one.
    for (int i = 0; i < 31; ++i)
        m_oManager.Join(2, CYCLIST_NAME);
    // The slot is redefined in place: the handle that read team names now reads potentials, and
    // row 3 holds potential 3.
    EXPECT_EQ(m_oManager.Join(2, CYCLIST_POTENTIAL), iFirst);
    EXPECT_EQ(m_oManager.GetJoin(iFirst)->iGet(EROW_Index, 3), 3);
    EXPECT_EQ(m_oManager.FindJoin("DYN_cyclist.gene_i_potential", 2), iFirst);
    // The text is the same but the ring slot belongs to database 2, so a search in database 1
    // finds nothing and gives 0.
    EXPECT_EQ(m_oManager.FindJoin("DYN_cyclist.gene_i_potential", 1), 0);
}

// A ring join on a database that was never created still returns a usable handle, to a join
// without database. The slot counts as used: the next call gets the handle after it.
TEST_F(DatabaseManagerTest, ARingJoinOnAMissingDatabaseHasNoneAndTheRingStillTurns)
{
    LogCapture oLog;
    const int iJoin = m_oManager.Join(9, CYCLIST_NAME);
    EXPECT_EQ(m_oManager.GetJoin(iJoin)->GetDatabase(), nullptr);
    EXPECT_EQ(m_oManager.Join(2, CYCLIST_NAME), iJoin + 1);
    EXPECT_TRUE(oLog.m_fn_bContains("database 8 not created"));
}

TEST_F(DatabaseManagerTest, DeletedJoinsGiveTheirHandlesBack)
{
    std::vector<int> oJoins;
    for (int i = 0; i < 10; ++i)
        oJoins.push_back(m_oManager.CreateJoin(2, CYCLIST_NAME));
    // The ten joins take handles 33 to 42, so 40 is one of them and 43 is the first handle past
    // them.
    EXPECT_EQ(oJoins.front(), 33);
    EXPECT_EQ(m_oManager.DeleteJoin(40), DBS_EDeleteJoin_Deleted);
    EXPECT_EQ(m_oManager.GetJoin(40), nullptr);
    EXPECT_EQ(m_oManager.CreateJoin(2, CYCLIST_NAME), 40);
    // With 40 filled again there is no gap from 33 to 42, and the next join goes to 43.
    EXPECT_EQ(m_oManager.CreateJoin(2, CYCLIST_NAME), 43);

    LogCapture oLog;
    // Ring joins belong to the manager and can't be deleted by handle; the join must still be
    // there after the refusal.
    EXPECT_EQ(m_oManager.DeleteJoin(5), DBS_EDeleteJoin_Refused);
    EXPECT_TRUE(oLog.m_fn_bContains("can not delete ring join (4)"));
    EXPECT_NE(m_oManager.GetJoin(5), nullptr);
    EXPECT_EQ(m_oManager.DeleteJoin(35), DBS_EDeleteJoin_Deleted);
    // A second delete finds a valid slot with nothing in it, which gives Empty; a handle beyond
    // the table, such as 1000, gives Refused.
    EXPECT_EQ(m_oManager.DeleteJoin(35), DBS_EDeleteJoin_Empty);
    EXPECT_EQ(m_oManager.DeleteJoin(1000), DBS_EDeleteJoin_Refused);
    EXPECT_EQ(m_oManager.CreateJoin(2, CYCLIST_NAME), 35);
    // Joins 35 and 40 were made again under their old handles, so the ten handles in the list are
    // all live here. Join 43 isn't in the list and is left to the manager.
    for (int iJoin : oJoins)
        m_oManager.DeleteJoin(iJoin);
}

TEST_F(DatabaseManagerTest, JoinsFromTextAndTheirDatabase)
{
    // The text follows the rider's foreign key to the team's name, so reading it for rider key 1
    // must give the name of that rider's team.
    const int iJoin = m_oManager.CreateJoinFromText(2, "DYN_cyclist.fkIDteam.DYN_team.gene_sz_name");
    ASSERT_GT(iJoin, 32);
    EXPECT_STREQ(m_oManager.GetJoin(iJoin)->szGet(EROW_Key, 1), "Alpha");
    EXPECT_EQ(m_oManager.GetDatabaseIndex(m_oManager.GetJoin(iJoin)->GetDatabase()), 2);
    LogCapture oLog;
    // Database -1 is accepted only without a text: with one, the result is 0, and with a null text
    // it is a real join that has no database.
    EXPECT_EQ(m_oManager.CreateJoinFromText(-1, "DYN_cyclist"), 0);
    EXPECT_EQ(m_oManager.CreateJoin(7, CYCLIST_NAME), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("database does not exist"));
    const int iEmpty = m_oManager.CreateJoinFromText(-1, nullptr);
    EXPECT_EQ(m_oManager.GetJoin(iEmpty)->GetDatabase(), nullptr);
}

TEST_F(DatabaseManagerTest, DatabaseHandlesAreReusedAndTheTableGrowsByDoubling)
{
    EXPECT_EQ(m_oManager.FindDatabase("DATABASE_SERVER"), 2);
    EXPECT_EQ(m_oManager.FindDatabase("DATABASE_NONE"), -1);
    // Deleting database 2 frees its slot, and the next creation takes it whatever its kind: the
    // subset made on database 1 gets handle 2.
    m_oManager.DeleteDatabase(2);
    EXPECT_EQ(m_oManager.GetNumDatabases(), 2);
    EXPECT_EQ(m_oManager.CreateDatabaseSubset("SUBSET", 1), 2);
    EXPECT_EQ(m_oManager.GetDatabase(2)->GetType(), EDATABASETYPE_Subset);
    EXPECT_EQ(m_oManager.GetNumDatabases(), 3);
    EXPECT_EQ(m_oManager.CreateDatabase("DATABASE_SERVER"), 4);
    EXPECT_EQ(m_oManager.CreateDatabase("DATABASE_SERVER"), 5);
    // Two databases now share the name, and the search gives the lower handle.
    EXPECT_EQ(m_oManager.FindDatabase("DATABASE_SERVER"), 4);
    // Handles 6 to 16 fill the last of the 16 slots, so the seventeenth database forces the table
    // to double to 32.
    for (int i = 6; i <= 16; ++i)
        m_oManager.CreateDatabase("MORE");
    EXPECT_EQ(m_oManager.GetNumAllocatedDatabases(), 16);
    EXPECT_EQ(m_oManager.CreateDatabase("MORE"), 17);
    EXPECT_EQ(m_oManager.GetNumAllocatedDatabases(), 32);

    LogCapture oLog;
    // Handle 2 now names a subset and handle 1 plain data; asking for the wrong kind gives null
    // and a message, not a cast pointer.
    EXPECT_EQ(m_oManager.GetDatabaseData(2), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("this is not a database data"));
    EXPECT_EQ(m_oManager.GetDatabaseSubset(1), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("this is not a database subset"));
    EXPECT_EQ(m_oManager.CreateDatabaseSubset("SUBSET", 40), -1);
    EXPECT_TRUE(oLog.m_fn_bContains("wrong database index 39 (32)"));
    EXPECT_EQ(m_oManager.CreateDatabase(nullptr), -1);
    // Handle 18 is inside the 32 allocated slots but holds no database, so the delete is reported
    // and the count stays at 17.
    m_oManager.DeleteDatabase(18);
    EXPECT_TRUE(oLog.m_fn_bContains("wrong database index 17"));
    EXPECT_EQ(m_oManager.GetNumDatabases(), 17);
}

TEST_F(DatabaseManagerTest, ACopyIsADatabaseOfItsOwn)
{
    const int iCopy = m_oManager.CreateDatabaseCopy("COPY", 2);
    DBS_CDatabaseData* poCopy = m_oManager.GetDatabaseData(iCopy);
    ASSERT_NE(poCopy, nullptr);
    EXPECT_STREQ(poCopy->GetName(), "COPY");
    // The descriptions match although the names differ, so the comparison covers the contents and
    // not the database name.
    EXPECT_EQ(fnDescribe(*poCopy), fnDescribe(*m_oManager.GetDatabaseData(2)));
    EXPECT_EQ(poCopy->GetMemoryBlock(), &m_oManager);
}

TEST_F(DatabaseManagerTest, QueryHandles)
{
    const int iSubset = m_oManager.CreateDatabaseSubset("RESULT", 2);
    LogCapture oLog;
    // A query writes its rows to a subset, so a handle to plain data is refused with -1.
    EXPECT_EQ(m_oManager.CreateQuery(2), -1);
    EXPECT_TRUE(oLog.m_fn_bContains("this is not a database subset"));
    std::vector<int> oQueries;
    // Seventeen queries take handles 256 to 272 and leave a table of 32 slots, the size given in
    // the message checked below.
    for (int i = 0; i < 17; ++i)
        oQueries.push_back(m_oManager.CreateQuery(iSubset));
    EXPECT_EQ(oQueries.front(), 256);
    EXPECT_EQ(oQueries.back(), 272);
    m_oManager.DeleteQuery(260);
    EXPECT_EQ(m_oManager.GetQuery(260), nullptr);
    EXPECT_EQ(m_oManager.CreateQuery(iSubset), 260);
    // Handle 288 is slot 32, the first one outside a table of 32.
    EXPECT_EQ(m_oManager.GetQuery(256 + 32), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("wrong query index 32 (32)"));

    // Fixed-index queries.
    m_oManager.AllocObsoleteQueries(32);
    // Asking for fewer fixed-index queries than there are doesn't shrink the table: it stays at
    // 32.
    m_oManager.AllocObsoleteQueries(8);
    EXPECT_EQ(m_oManager.GetNumObsoleteQueries(), 32);
    // Allocation makes slots, not queries, so an index is null until a query is created in it.
    EXPECT_EQ(m_oManager.GetQuery(5), nullptr);
    m_oManager.CreateObsoleteQuery(5, iSubset);
    DBS_CQuery* poFirst = m_oManager.GetQuery(5);
    ASSERT_NE(poFirst, nullptr);
    // The index is already taken, so the first query stays and the pointer to it remains good.
    m_oManager.CreateObsoleteQuery(5, 1);
    EXPECT_EQ(m_oManager.GetQuery(5), poFirst);
    m_oManager.CreateObsoleteQuery(40, iSubset);
    EXPECT_TRUE(oLog.m_fn_bContains("not enough queries"));
    // Both handles are below 256 and so are looked up among the fixed-index queries, where neither
    // lies in 0 to 31.
    for (int iHandle : {-1, 40})
        EXPECT_EQ(m_oManager.GetQuery(iHandle), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("no such query"));
    for (int iQuery = 256; iQuery <= 272; ++iQuery)
        m_oManager.DeleteQuery(iQuery);
    m_oManager.DeleteDatabase(iSubset);
}

TEST_F(DatabaseManagerTest, ConditionHandlesNameLiveConditionsOnly)
{
    const int iSubset = m_oManager.CreateDatabaseSubset("RESULT", 2);
    m_oManager.GetDatabaseSubset(iSubset)->SelectTable("DYN_cyclist");
    const int iQuery = m_oManager.CreateQuery(iSubset);
    DBS_CQuery* poQuery = m_oManager.GetQuery(iQuery);
    poQuery->SelectTable("DYN_cyclist");
    // Condition handles are positive, which leaves 0 free to mean that a condition has none.
    const int iRoot = m_oManager.GetConditionHandle(poQuery->GetRootCondition());
    EXPECT_GT(iRoot, 0);
    DBS_CCondition* poCondition = poQuery->Add_iCondition("DYN_cyclist.gene_i_potential", ECONDITIONTYPE_Equal, 2);
    const int iCondition = m_oManager.GetConditionHandle(poCondition);
    EXPECT_NE(iCondition, iRoot);
    EXPECT_EQ(m_oManager.GetCondition(iCondition), poCondition);
    EXPECT_EQ(m_oManager.GetCondition(iRoot), poQuery->GetRootCondition());
    poQuery->Execute(false);
    // Execute(false) drops the conditions that were added but keeps the root, and the root keeps
    // its handle.
    EXPECT_EQ(m_oManager.GetConditionHandle(poQuery->GetRootCondition()), iRoot);

    // Another query in the same slot does not answer the old handles.
    m_oManager.DeleteQuery(iQuery);
    // The new query gets the old query's handle, so a condition handle can't be matched by query
    // slot alone: both old ones must give null.
    EXPECT_EQ(m_oManager.CreateQuery(iSubset), iQuery);
    LogCapture oLog;
    EXPECT_EQ(m_oManager.GetCondition(iRoot), nullptr);
    EXPECT_EQ(m_oManager.GetCondition(iCondition), nullptr);
    EXPECT_EQ(m_oManager.GetCondition(12345), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("its query is gone"));
    // This query is built directly on the subset and not through the manager, so its root
    // condition has no handle.
    DBS_CQuery oOutside(m_oManager.GetDatabaseSubset(iSubset));
    EXPECT_EQ(m_oManager.GetConditionHandle(oOutside.GetRootCondition()), 0);
    m_oManager.DeleteQuery(iQuery);
}

TEST_F(DatabaseManagerTest, ADeletedDatabaseLeavesItsJoinsQueriesAndSubsetsHarmless)
{
    const int iSubset = m_oManager.CreateDatabaseSubset("RESULT", 2);
    m_oManager.GetDatabaseSubset(iSubset)->SelectTable("DYN_cyclist");
    const int iQuery = m_oManager.CreateQuery(iSubset);
    m_oManager.GetQuery(iQuery)->SelectTable("DYN_cyclist");
    const int iJoin = m_oManager.CreateJoin(2, CYCLIST_NAME);
    const int iRing = m_oManager.Join(2, CYCLIST_NAME);
    // The subset, query and both joins still refer to database 2 when it goes, and their handles
    // must go on working without it.
    m_oManager.DeleteDatabase(2);

    LogCapture oLog;
    EXPECT_EQ(m_oManager.GetJoin(iJoin)->GetDatabase(), nullptr);
    // A join cut loose reads as an empty text, whether it was created or comes from the ring.
    EXPECT_STREQ(m_oManager.GetJoin(iJoin)->szGet(EROW_Index, 0), "");
    EXPECT_STREQ(m_oManager.GetJoin(iRing)->szGet(EROW_Index, 0), "");
    m_oManager.GetQuery(iQuery)->Execute(false);
    EXPECT_TRUE(oLog.m_fn_bContains("query without database"));
    EXPECT_EQ(m_oManager.GetDatabaseSubset(iSubset)->SelectTable("DYN_team"), -1);
    // The table selected before the delete is still there in the subset, but it now has no rows.
    EXPECT_EQ(m_oManager.GetDatabaseSubset(iSubset)->GetTableSubset(0)->GetNumRows(), 0);

    m_oManager.DeleteQuery(iQuery);
    m_oManager.DeleteJoin(iJoin);
    m_oManager.DeleteDatabase(iSubset);
}

// Leaves one object of each kind undeleted, including a fixed-index query, so that the manager's
// destructor has to free them all.
TEST(DatabaseManagerLifetime, TheManagerDeletesWhatItsCreatorsLeft)
{
    DBS_CManager oManager(nullptr);
    const int iDatabase = oManager.CreateDatabase("LEFT");
    fnBuild(*oManager.GetDatabaseData(iDatabase));
    const int iSubset = oManager.CreateDatabaseSubset("LEFT_SUBSET", iDatabase);
    oManager.GetDatabaseSubset(iSubset)->SelectTable(CYCLIST);
    oManager.CreateQuery(iSubset);
    oManager.CreateJoin(iDatabase, CYCLIST_NAME);
    oManager.AllocObsoleteQueries(4);
    oManager.CreateObsoleteQuery(1, iSubset);
    // The sanitizer's leak check is the assertion here.
}

} // namespace
