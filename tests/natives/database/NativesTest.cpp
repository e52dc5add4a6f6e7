// The database natives called as the script machine calls them: handles in, one tagged value
// out, and the failure value for a handle that names nothing.
#include "database/DatabaseTestSupport.h"
#include "support/LogCapture.h"

#include "core/value/NetArgument.h"
#include "database/Accessor.h"
#include "database/Condition.h"
#include "database/DatabaseSubset.h"
#include "database/Manager.h"
#include "database/TableSubset.h"
#include "natives/database/ScriptLibrary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace RiderDb;

using tdValue = std::variant<int, float, const char*>;

// Google Test builds a new fixture for each test, so rows, handles and the cache left by one test
// never reach the next. Tests call natives through m_fn_oCall, or through m_fn_iCall and
// m_fn_strCall when the result must be an int or a text. The literal handles they expect, such as
// 4, 33 or 256, hold only while SetUp creates exactly the same things in the same order.
class DatabaseNativesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order of creation fixes the handles: the server database gets 2, which m_fn_roServer
        // and nearly every call rely on, and the next database made by a test gets 4.
        for (const char* szName : {"DATABASE_LOCAL", "DATABASE_SERVER", "DATABASE_CLIENT"})
            m_oManager.CreateDatabase(szName);
        // This sets how many numbered queries a script may pick with Query_Create: 5 is accepted
        // later, while 40 lies beyond the 32 and is logged.
        m_oManager.AllocObsoleteQueries(32);
        fnBuild(m_fn_roServer());
        m_iTeamA = fnAddTeam(m_fn_roServer(), "Alpha");
        m_iTeamB = fnAddTeam(m_fn_roServer(), "Beta");
        // Keys run from 1 to 6, and name and potential follow the key. Odd riders join Alpha and
        // even ones Beta: R1, R3, R5 against R2, R4, R6. The expected sums, searches and counts
        // are worked out from this layout.
        for (int i = 1; i <= 6; ++i)
            fnAddRider(m_fn_roServer(), ("R" + std::to_string(i)).c_str(), i % 2 ? m_iTeamA : m_iTeamB, i);
    }

    // Valid only once SetUp has created the second database, because the pointer is dereferenced
    // without a check.
    DBS_CDatabaseData& m_fn_roServer() { return *m_oManager.GetDatabaseData(2); }

    // Calls a native by its script name; the result as the script would get it.
    Net_CArgument m_fn_oCall(const char* _szName, std::initializer_list<tdValue> _oArgs)
    {
        // Sized up front so that each value is set in place by its index. A native without
        // arguments gets a count of 0.
        std::vector<Net_CArgument> aoArgs(_oArgs.size());
        std::size_t i = 0;
        for (const tdValue& roValue : _oArgs)
        {
            // The tag follows the C++ type of the literal in the test, so a float argument must be
            // written as 7.5f; a plain 7 would reach the native as an int.
            if (const int* piValue = std::get_if<int>(&roValue))
                aoArgs[i].Set_i32Value(*piValue);
            else if (const float* pfValue = std::get_if<float>(&roValue))
                aoArgs[i].Set_f32Value(*pfValue);
            else
                aoArgs[i].Set_szValue(std::get<const char*>(roValue));
            ++i;
        }
        Net_CArgument oResult;
        const VM_SNative* poNative = VM_fnFindNative(m_aoNatives, _szName);
        // An ASSERT cannot be used in a function that returns a value, so an unknown name is
        // reported here and the test below skips the call instead of going through a null pointer.
        EXPECT_NE(poNative, nullptr) << _szName;
        if (poNative != nullptr)
            VM_fnCallNative(*poNative, &m_oLibrary, nullptr, static_cast<unsigned>(aoArgs.size()), aoArgs.data(), &oResult);
        return oResult;
    }
    // The tag is checked before the value is read, so a native that returns nothing or a float
    // fails here. Use m_fn_oCall for those.
    int m_fn_iCall(const char* _szName, std::initializer_list<tdValue> _oArgs)
    {
        Net_CArgument oResult = m_fn_oCall(_szName, _oArgs);
        EXPECT_EQ(oResult.GetType(), i32t) << _szName;
        return oResult.Get_i32Value();
    }
    std::string m_fn_strCall(const char* _szName, std::initializer_list<tdValue> _oArgs)
    {
        Net_CArgument oResult = m_fn_oCall(_szName, _oArgs);
        EXPECT_EQ(oResult.GetType(), szt) << _szName;
        // Returned as a std::string so that EXPECT_EQ compares the characters; with two char
        // pointers it would compare addresses.
        return oResult.Get_szValue();
    }

    // Must stay declared before m_oLibrary, which takes its address: members are built in this
    // order and destroyed in reverse, so the library goes before the manager it points to.
    DBS_CManager m_oManager{nullptr};
    DBS_ScriptLibrary m_oLibrary{nullptr, &m_oManager};
    const std::vector<VM_SNative> m_aoNatives = DBS_ScriptLibrary::s_fn_aoGetNatives();
    int m_iTeamA = 0;
    int m_iTeamB = 0;
};

TEST_F(DatabaseNativesTest, EveryNativeHasANameOfItsOwn)
{
    std::set<std::string> oNames;
    for (const VM_SNative& roNative : m_aoNatives)
    {
        // insert gives false in second when the name is already in the set. Calls are resolved by
        // name, so two natives sharing one could not be told apart.
        EXPECT_TRUE(oNames.insert(roNative.m_szName).second) << roNative.m_szName;
        EXPECT_NE(roNative.m_pfnNative, nullptr) << roNative.m_szName;
    }
}

TEST_F(DatabaseNativesTest, DatabasesByHandle)
{
    EXPECT_EQ(m_fn_iCall("Database_Constructor", {"DATABASE_TEMP"}), 4);
    EXPECT_EQ(m_fn_iCall("Database_Find", {"DATABASE_SERVER"}), 2);
    EXPECT_EQ(m_fn_iCall("Database_Find", {"DATABASE_NONE"}), -1);
    EXPECT_EQ(m_fn_iCall("DatabaseManager_GetNumActiveDatabases", {}), 4);
    EXPECT_EQ(m_fn_strCall("Database_GetName", {2}), "DATABASE_SERVER");
    EXPECT_EQ(m_fn_iCall("Database_GetNumTables", {2}), 3);
    // Subsets draw their handles from the same range as databases, which is why Database_GetType
    // accepts both and tells them apart.
    const int iSubset = m_fn_iCall("Subset_Constructor", {"SUBSET", 2});
    EXPECT_EQ(m_fn_iCall("Database_GetType", {iSubset}), EDATABASETYPE_Subset);
    EXPECT_EQ(m_fn_iCall("Database_GetType", {2}), EDATABASETYPE_Data);

    LogCapture oLog;
    // The handle exists but is of the wrong kind. The result is the empty text, and the log tells
    // this apart from a database without a name.
    EXPECT_EQ(m_fn_strCall("Database_GetName", {iSubset}), "");
    EXPECT_TRUE(oLog.m_fn_bContains("this is not a database data"));
    // The failure value depends on the native: -1 for a type, 0 for a number of tables.
    EXPECT_EQ(m_fn_iCall("Database_GetType", {40}), -1);
    EXPECT_EQ(m_fn_iCall("Database_GetNumTables", {0}), 0);
    EXPECT_EQ(m_fn_iCall("Database_Destructor", {iSubset}), 0);
    // The slot freed by the destructor is handed out again, so a script that keeps an old handle
    // would reach the new subset with it.
    EXPECT_EQ(m_fn_iCall("Subset_Constructor", {"AGAIN", 2}), iSubset);
}

TEST_F(DatabaseNativesTest, SavingAndLoadingByHandle)
{
    // Saving answers 1 on success, whereas loading below answers 0 on success.
    EXPECT_EQ(m_fn_iCall("Database_Save", {2, "Server.cdb", 1}), 1);
    const int iOther = m_fn_iCall("Database_Constructor", {"OTHER"});
    EXPECT_EQ(m_fn_iCall("Database_Load", {iOther, "Server.cdb"}), 0);
    EXPECT_EQ(fnDescribe(*m_oManager.GetDatabaseData(iOther)), fnDescribe(m_fn_roServer()));
    const int iCopy = m_fn_iCall("Database_CopyConstructor", {"COPY", 2});
    EXPECT_EQ(fnDescribe(*m_oManager.GetDatabaseData(iCopy)), fnDescribe(m_fn_roServer()));

    // A save that writes nothing says so to the script, and the library counts it.
    LogCapture oLog;
    EXPECT_EQ(m_fn_iCall("Database_Save", {2, "no/such/folder/Server.cdb", 1}), 0);
    EXPECT_EQ(m_fn_iCall("Database_Save", {40, "Server.cdb", 1}), 0);
    // The two failures are the missing folder and the unknown handle 40; the successful save at
    // the start of the test adds nothing to the count.
    EXPECT_EQ(m_oLibrary.m_fn_iGetNumFailedSaves(), 2);
}

TEST_F(DatabaseNativesTest, CellsByDescription)
{
    EXPECT_EQ(m_fn_iCall("Database_GetNumRows", {2, "DYN_cyclist"}), 6);
    // The description goes from the foreign key of one table to a column of the next. Rider 2 is
    // even, so its team is Beta.
    EXPECT_EQ(m_fn_strCall("Database_GetStringData", {2, "DYN_cyclist.fkIDteam.DYN_team.gene_sz_name", EROW_Key, 2}), "Beta");
    EXPECT_EQ(m_fn_iCall("Database_SetFloatData", {2, "DYN_team.gene_f_budget", EROW_Key, m_iTeamA, 7.5f}), 0);
    // The budget was written on Alpha directly and is read back from the rider at index 0, R1,
    // whose foreign key leads to the same team row.
    EXPECT_FLOAT_EQ(m_fn_oCall("Database_GetFloatData", {2, "DYN_cyclist.fkIDteam.DYN_team.gene_f_budget", EROW_Index, 0}).Get_f32Value(), 7.5f);
    // The list gets its size before an element is written. Positions start at 0, so a size of 2
    // makes position 1 the last one.
    EXPECT_EQ(m_fn_iCall("Database_SetListSize", {2, "DYN_team.gene_li_leaders", EROW_Key, m_iTeamB, 2}), 0);
    EXPECT_EQ(m_fn_iCall("Database_SetListIntData", {2, "DYN_team.gene_li_leaders", EROW_Key, m_iTeamB, 1, 6}), 0);
    EXPECT_EQ(m_fn_iCall("Database_GetListIntData", {2, "DYN_cyclist.fkIDteam.DYN_team.gene_li_leaders", EROW_Key, 4, 1}), 6);
    LogCapture oLog;
    EXPECT_EQ(m_fn_strCall("Database_GetStringData", {9, "DYN_cyclist.gene_sz_lastname", EROW_Index, 0}), "");
    EXPECT_EQ(m_fn_iCall("Database_GetIntData", {9, "DYN_cyclist.gene_i_potential", EROW_Index, 0}), 0);
}

TEST_F(DatabaseNativesTest, TablesByPosition)
{
    EXPECT_EQ(m_fn_strCall("Table_GetName", {2, 1}), "DYN_team");
    EXPECT_EQ(m_fn_strCall("Column_GetName", {2, 0, 2}), "fkIDteam");
    EXPECT_EQ(m_fn_iCall("Table_GetNumRows", {2, 0}), 6);
    EXPECT_EQ(m_fn_iCall("Table_IsKey", {2, 0, 6}), 1);
    EXPECT_EQ(m_fn_iCall("Table_IsKey", {2, 0, 7}), 0);
    // The row comes first here, after the from type with DB_GetRow.
    EXPECT_EQ(m_fn_iCall("Table_GetRow", {2, 0, 3, EROW_Index, EROW_Key}), 4);
    // Indexes start at 0 and keys at 1 here, so index 3 is the fourth rider, key 4, in both
    // argument orders.
    EXPECT_EQ(m_fn_iCall("DB_GetRow", {2, CYCLIST, EROW_Index, 3, EROW_Key}), 4);
    EXPECT_EQ(m_fn_iCall("Table_GetIndexFromName", {2, "STA_cyclist_state"}), 2);
    EXPECT_EQ(m_fn_iCall("Table_GetIndexFromName", {2, "DYN_nowhere"}), -1);
    // The result is the index of the new row: the two teams hold 0 and 1, so the third gets 2.
    EXPECT_EQ(m_fn_iCall("Table_AddRow", {2, 1}), 2);
    EXPECT_EQ(m_fn_iCall("Table_Sort", {2, "DYN_cyclist", "gene_i_potential", -1}), 0);
    EXPECT_EQ(m_fn_iCall("Table_GetSortDirection", {2, 0}), -1);
    EXPECT_EQ(m_fn_iCall("DB_IsValidId", {2, CYCLIST_STATE}), 1);
    // A constant is the table number times 256 plus the column number. This one keeps table 12,
    // the riders, but names a column 77 that the table does not have.
    EXPECT_EQ(m_fn_iCall("DB_IsValidId", {2, 12 * 256 + 77}), 0);

    LogCapture oLog;
    // A missing database gives 0, while a missing table in an existing database gives -1 as above.
    EXPECT_EQ(m_fn_iCall("Table_GetIndexFromName", {40, "DYN_cyclist"}), 0);
    EXPECT_EQ(m_fn_iCall("Table_Sort", {2, "DYN_nowhere", "gene_i_potential", 1}), -1);
    const int iSubset = m_fn_iCall("Subset_Constructor", {"SUBSET", 2});
    EXPECT_EQ(m_fn_iCall("Subset_SelectTable", {iSubset, "DYN_cyclist"}), 0);
    m_fn_iCall("TableSubset_SelectAllRows", {iSubset, 0});
    // The form by key wants a database data and logs its refusal of a subset, yet still returns 0,
    // so the log is what shows the difference.
    EXPECT_EQ(m_fn_iCall("Table_DeleteRowFromKey", {iSubset, 0, 1}), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("this is not a database data"));
    // The form by index accepts the subset. Rows are counted after Database_DeleteNow, when the
    // server table and the subset have both gone from 6 to 5.
    EXPECT_EQ(m_fn_iCall("Table_DeleteRowFromIndex", {iSubset, 0, 0}), 0);
    EXPECT_EQ(m_fn_iCall("Database_DeleteNow", {2}), 0);
    EXPECT_EQ(m_fn_iCall("Table_GetNumRows", {2, 0}), 5);
    EXPECT_EQ(m_fn_iCall("Table_GetNumRows", {iSubset, 0}), 5);
}

TEST_F(DatabaseNativesTest, RowsAreCopiedIntoNewRowsOrIntoTheRowOfAKey)
{
    // Within one database, the row read is the source table's.
    const int iRow = m_fn_iCall("DB_AddAndCopyRow", {2, CYCLIST, 0, 2, CYCLIST, EROW_Key, 3});
    // The result is an index, not a key: six riders occupy 0 to 5, so the copy lands at 6.
    EXPECT_EQ(iRow, 6);
    EXPECT_STREQ(fnRiders(m_fn_roServer())->GetColumn(1)->szGet(6), "R3");
    // Source and target may be different tables. The row is added to the teams, whose indexes 0
    // and 1 are taken, hence 2.
    EXPECT_EQ(m_fn_iCall("DB_AddAndCopyRow", {2, TEAM, 0, 2, CYCLIST, EROW_Key, 3}), 2);
    // This form takes the source row as an index, so 0 is R1, where the call by constant above
    // named key 3.
    EXPECT_EQ(m_fn_iCall("Table_AddAndCopyRow", {2, 0, 2, 0, 0}), 7);
    EXPECT_STREQ(fnRiders(m_fn_roServer())->GetColumn(1)->szGet(7), "R1");
    // The last argument is the forced key and the 5 before it the source index, R6. Key 2 already
    // exists at index 1, so that row is overwritten and no row is added.
    EXPECT_EQ(m_fn_iCall("Table_AddAndCopyRowWithForcedKey", {2, 0, 2, 0, 5, 2}), 1);
    EXPECT_STREQ(fnRiders(m_fn_roServer())->GetColumn(1)->szGet(1), "R6");
    // Key 0 names no rider, so a new row is appended after indexes 0 to 7.
    EXPECT_EQ(m_fn_iCall("Table_AddAndCopyRowWithForcedKey", {2, 0, 2, 0, 5, 0}), 8);
}

TEST_F(DatabaseNativesTest, RowsByColumnConstant)
{
    EXPECT_EQ(m_fn_iCall("DB_GetNumRows", {2, CYCLIST}), 6);
    EXPECT_EQ(m_fn_iCall("DB_IsKey", {2, CYCLIST, 6}), 1);
    // The row type chooses what comes back: asked by key, the seventh rider answers 7. The next
    // call adds key 50 and, asked by index, also answers 7, as the eighth row.
    EXPECT_EQ(m_fn_iCall("DB_AddRow", {2, CYCLIST, EROW_Key}), 7);
    EXPECT_EQ(m_fn_iCall("DB_AddRowSpecificKey", {2, CYCLIST, EROW_Index, 50}), 7);
    m_fn_oCall("DB_DeleteRow", {2, CYCLIST, EROW_Key, 50});
    m_fn_oCall("DB_DeleteNow", {2, CYCLIST});
    EXPECT_EQ(m_fn_iCall("DB_GetNumRows", {2, CYCLIST}), 7);
    // Unlike the single deletion above, this is counted straight away, with no DB_DeleteNow in
    // between.
    m_fn_oCall("DB_DeleteAllRows", {2, TEAM});
    EXPECT_EQ(m_fn_iCall("DB_GetNumRows", {2, TEAM}), 0);
    LogCapture oLog;
    EXPECT_EQ(m_fn_iCall("DB_GetNumRows", {0, CYCLIST}), 0);
    EXPECT_EQ(m_fn_oCall("DB_DeleteNow", {0, CYCLIST}).GetType(), eNoType);
}

TEST_F(DatabaseNativesTest, RingAndPersistentJoins)
{
    const int iRing = m_fn_iCall("Join", {2, CYCLIST_TEAM, TEAM_NAME});
    // Joins made by Join come from a ring numbered from 1; those made by the constructors start at
    // 33, after the 32 ring places.
    EXPECT_EQ(iRing, 1);
    EXPECT_EQ(m_fn_strCall("Join_GetStringFromKey", {iRing, 2}), "Beta");
    EXPECT_EQ(m_fn_strCall("Join_GetDesc", {iRing}), "DYN_cyclist.fkIDteam.DYN_team.gene_sz_name");
    EXPECT_EQ(m_fn_iCall("Join_GetDatabase", {iRing}), 2);
    EXPECT_EQ(m_fn_iCall("Join_Find", {"DYN_cyclist.fkIDteam.DYN_team.gene_sz_name", 2}), iRing);

    const int iTable = m_fn_iCall("Join", {2, CYCLIST});
    EXPECT_EQ(m_fn_iCall("Join_GetNumRows", {iTable}), 6);
    EXPECT_EQ(m_fn_strCall("Join_GetDataDesc", {iTable}), "");

    const int iPersistent = m_fn_iCall("Join_Constructor", {2, "DYN_cyclist.gene_i_potential"});
    EXPECT_EQ(iPersistent, 33);
    // The zeros are unused steps: two real steps and six zeros fill the eight places that follow
    // the database handle.
    EXPECT_EQ(m_fn_iCall("Join_Constructor2", {2, CYCLIST_TEAM, TEAM_ID, 0, 0, 0, 0, 0, 0}), 34);
    EXPECT_EQ(m_fn_iCall("Join_GetIntFromKey", {34, 4}), m_iTeamB);
    EXPECT_EQ(m_fn_iCall("Join_Destructor", {iPersistent}), 0);

    LogCapture oLog;
    // The two ways of reading a text fail differently on the deleted join: "#NULL#" here, the
    // empty text from Join_szGet.
    EXPECT_EQ(m_fn_strCall("Join_GetStringFromKey", {iPersistent, 1}), "#NULL#");
    EXPECT_EQ(m_fn_strCall("Join_szGet", {iPersistent, EROW_Key, 1}), "");
    EXPECT_EQ(m_fn_iCall("Join_GetDataType", {iPersistent}), EDATATYPE_Unknown);
    EXPECT_EQ(m_fn_iCall("Join_GetDataType", {500}), EDATATYPE_Unknown);
    // The log counts joins from 0 while handles count from 1, so handle 33 appears as join 32, and
    // ring handle 1 below as join 0.
    EXPECT_TRUE(oLog.m_fn_bContains("join (32) does not exist : pointer is null"));
    EXPECT_EQ(m_fn_iCall("Join_Destructor", {iRing}), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("can not delete ring join (0)"));
    EXPECT_EQ(m_fn_strCall("Join_GetStringFromKey", {iRing, 2}), "Beta");
    // Nine steps follow the database, one more than the eight a join takes. The call is logged but
    // still uses up the third ring place and returns its handle.
    EXPECT_EQ(m_fn_iCall("Join", {2, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 3);
    EXPECT_TRUE(oLog.m_fn_bContains("too much args"));
}

TEST_F(DatabaseNativesTest, ReadsAndWritesThroughAJoin)
{
    const int iJoin = m_fn_iCall("Join_Constructor2", {2, CYCLIST_TEAM, TEAM_BUDGET});
    EXPECT_EQ(m_fn_iCall("Join_SetFloatFromKey", {iJoin, 1, 2.5f}), 0);
    // Written through rider 1 and read at index 2, R3: both are in Alpha, so they share one budget
    // cell. The addition below works the same way, 2.5 + 1.0 read through key 3.
    EXPECT_FLOAT_EQ(m_fn_oCall("Join_GetFloatFromIndex", {iJoin, 2}).Get_f32Value(), 2.5f);
    EXPECT_EQ(m_fn_iCall("Join_fAdd", {iJoin, EROW_Key, 1, 1.0f}), 0);
    EXPECT_FLOAT_EQ(m_fn_oCall("Join_fGet", {iJoin, EROW_Key, 3}).Get_f32Value(), 3.5f);

    const int iPotential = m_fn_iCall("Join_Constructor2", {2, CYCLIST_POTENTIAL});
    // 1 + 2 + 3 + 4 + 5 + 6 = 21. A sum covers the whole column, so the 0 passed as the row
    // selects nothing.
    EXPECT_EQ(m_fn_iCall("Join_iGet", {iPotential, EROW_Sum, 0}), 21);
    EXPECT_EQ(m_fn_iCall("Join_iAdd", {iPotential, EROW_Index, 0, 10}), 0);
    EXPECT_EQ(m_fn_iCall("Join_GetIntFromIndex", {iPotential, 0}), 11);
    EXPECT_EQ(m_fn_iCall("Join_iSetAllRows", {iPotential, 4}), 0);
    EXPECT_EQ(m_fn_iCall("Join_iGet", {iPotential, EROW_Average, 0}), 4);
    EXPECT_EQ(m_fn_iCall("Join_Sort", {iPotential, 1}), 0);
    EXPECT_EQ(m_fn_iCall("Join_GetSortDirection", {iPotential}), 1);
    // Every potential was just set to 4, so the last sorted position reads 4 whatever order equal
    // values end up in.
    EXPECT_EQ(m_fn_iCall("Join_GetIntFromSortedIndex", {iPotential, 5}), 4);

    const int iLeaders = m_fn_iCall("Join_Constructor2", {2, CYCLIST_TEAM, TEAM_LEADERS});
    EXPECT_EQ(m_fn_iCall("Join_SetListSizeFromKey", {iLeaders, 1, 3}), 0);
    EXPECT_EQ(m_fn_iCall("Join_iListSet", {iLeaders, EROW_Key, 1, 2, 44}), 0);
    // Index 2 is R3, a team mate of rider 1, so it sees the size given to the list of Alpha.
    EXPECT_EQ(m_fn_iCall("Join_GetListSizeFromIndex", {iLeaders, 2}), 3);
    EXPECT_EQ(m_fn_iCall("Join_GetListIntDataFromKey", {iLeaders, 3, 2}), 44);
    LogCapture oLog;
    // The list has 3 elements at positions 0 to 2, so position 3 is just past the end: it is
    // logged and reads as 0.
    EXPECT_EQ(m_fn_iCall("Join_iListGet", {iLeaders, EROW_Key, 1, 3}), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("OUT OF BOUNDS ILIST ACCESS !"));
    // The row is left out on purpose: a call with too few arguments gives an int 0 and a log line
    // with both counts.
    EXPECT_EQ(m_fn_iCall("Join_iGet", {iLeaders, EROW_Key}), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("Bad parameters: Join_iGet takes 3 argument(s), the call gives 2"));
}

TEST_F(DatabaseNativesTest, SearchesAndConstants)
{
    const int iName = m_fn_iCall("Join_Constructor2", {2, CYCLIST_NAME});
    EXPECT_EQ(m_fn_iCall("Join_FindKeyFromStringData", {iName, "R4"}), 4);
    EXPECT_EQ(m_fn_iCall("Join_FindIndexFromStringData", {iName, "R9"}), -1);
    const int iTeam = m_fn_iCall("Join_Constructor2", {2, CYCLIST_TEAM});
    EXPECT_EQ(m_fn_iCall("Join_iFind", {iTeam, EROW_Key, m_iTeamB}), 2);
    // The optional fourth argument moves the start of the search on: with 2 it passes over R2 and
    // finds R4, with 6 no rider is left.
    EXPECT_EQ(m_fn_iCall("Join_iFind", {iTeam, EROW_Key, m_iTeamB, 2}), 4);
    EXPECT_EQ(m_fn_iCall("Join_iFind", {iTeam, EROW_Key, m_iTeamB, 6}), -1);
    // A join that does not exist gives 0, whereas a search that finds nothing gives -1.
    EXPECT_EQ(m_fn_iCall("Join_FindIndexFromIntData", {999, 1}), 0);

    // Asked twice, the constant comes from the cache even after its row is gone.
    const int iTeamName = m_fn_iCall("Join_Constructor2", {2, TEAM_NAME});
    EXPECT_EQ(m_fn_iCall("Join_FindConstant", {iTeamName, EROW_Key, "Beta"}), m_iTeamB);
    // The same constant can be asked for as a key or as an index, so an answer for one must not be
    // served for the other: Beta is key 2 but index 1.
    EXPECT_EQ(m_fn_iCall("Join_FindConstant", {iTeamName, EROW_Index, "Beta"}), 1);
    m_fn_iCall("DB_AddRowSpecificKey", {2, TEAM, EROW_Index, 9});
    m_fn_iCall("Join_SetStringFromKey", {iTeamName, 9, "Gamma"});
    // This miss is remembered as well. Team 9 is renamed to Delta just below, yet the second
    // question still answers -1.
    EXPECT_EQ(m_fn_iCall("Join_FindConstant", {iTeamName, EROW_Key, "Delta"}), -1);
    m_fn_iCall("Join_SetStringFromKey", {iTeamName, 9, "Delta"});
    EXPECT_EQ(m_fn_iCall("Join_FindConstant", {iTeamName, EROW_Key, "Delta"}), -1);
    // Gamma was not asked for before the rename, so there is no earlier answer to return, and no
    // team bears the name any more.
    EXPECT_EQ(m_fn_iCall("Join_FindConstant", {iTeamName, EROW_Key, "Gamma"}), -1);
    // Cache entries are named by the table, an underscore and the text searched for.
    EXPECT_EQ(m_oLibrary.GetConstantCache().count("DYN_team_Delta"), 1u);
    EXPECT_EQ(m_fn_oCall("Join_FindConstant", {777, EROW_Key, "Beta"}).GetType(), eNoType);
}

TEST_F(DatabaseNativesTest, CountsAndCopies)
{
    const int iTeams = m_fn_iCall("Join_Constructor2", {2, CYCLIST_TEAM, TEAM_ID});
    // The 0 is a status, not a count. The numbers are read afterwards with Join_GetCount: team key
    // 1 has R1, R3 and R5.
    EXPECT_EQ(m_fn_iCall("Join_Count", {iTeams}), 0);
    EXPECT_EQ(m_fn_iCall("Join_GetCount", {iTeams, 1, EROW_Key}), 3);
    const int iPotential = m_fn_iCall("Join_Constructor2", {2, CYCLIST_POTENTIAL});
    m_fn_iCall("Join_Sort", {iPotential, -1});
    EXPECT_EQ(m_fn_iCall("Join_Copy", {iPotential, 0, 1}), 0);
    // The sorted values 6, 5, 4, 3, 2, 1 land on the rows in table order, so key 1 gets 6 and key
    // 6 gets 1. Had the copy overwritten key 1 before reading it for key 6, this would be 6.
    EXPECT_EQ(m_fn_iCall("Join_GetIntFromKey", {iPotential, 6}), 1);
    EXPECT_EQ(m_fn_iCall("Join_GetIntFromKey", {iPotential, 1}), 6);
}

TEST_F(DatabaseNativesTest, AQueryBuiltByAScript)
{
    const int iSubset = m_fn_iCall("Subset_Constructor", {"RESULT", 2});
    EXPECT_EQ(m_fn_iCall("Subset_SelectTable", {iSubset, "DYN_cyclist"}), 0);
    m_fn_oCall("Subset_SelectTable2", {iSubset, TEAM});
    EXPECT_EQ(m_fn_iCall("TableSubset_SelectColumns", {iSubset, 0, "*"}), 0);
    m_fn_oCall("Subset_SelectAllColumns", {iSubset, TEAM});
    // Clearing the subset keeps its selected tables and columns: the query below still fills the
    // riders and their names can be read.
    EXPECT_EQ(m_fn_iCall("DatabaseSubset_Clear", {iSubset}), 0);
    const int iQuery = m_fn_iCall("Query_Constructor", {iSubset});
    // Queries made by the constructor are numbered from 256, away from the numbers a script
    // chooses itself with Query_Create.
    EXPECT_EQ(iQuery, 256);
    EXPECT_EQ(m_fn_iCall("Query_SelectTable", {iQuery, "DYN_cyclist"}), 0);
    const int iRoot = m_fn_iCall("Query_GetRootOperator", {iQuery});
    EXPECT_GT(iRoot, 0);

    // potential >= 3 and (team is Alpha or potential is 6)
    const int iFirst = m_fn_iCall("Operator_Add_iCondition", {iRoot, "DYN_cyclist.gene_i_potential", ECONDITIONTYPE_GreaterOrEqual, 3});
    EXPECT_GT(iFirst, 0);
    const int iOr = m_fn_iCall("Operator_Add_OperatorCondition", {iRoot, ECONDITIONTYPE_Or});
    m_fn_iCall("Operator_Add_szCondition", {iOr, "DYN_cyclist.fkIDteam.DYN_team.gene_sz_name", ECONDITIONTYPE_Equal, "Alpha"});
    const int iPotentialJoin = m_fn_iCall("Join_Constructor2", {2, CYCLIST_POTENTIAL});
    // Added with 5 and then changed to 6, to show that a condition can be altered until the query
    // runs. With 5 only R3 and R5 would match; with 6, R6 joins them and the count below is 3.
    const int iSix = m_fn_iCall("Operator_iAddCondition", {iOr, iPotentialJoin, ECONDITIONTYPE_Equal, 5});
    m_fn_oCall("Condition_iSet", {iSix, 6});
    m_fn_oCall("Query_Execute", {iQuery});

    const int iNames = m_fn_iCall("Join", {iSubset, CYCLIST_NAME});
    EXPECT_EQ(m_fn_iCall("Join_GetNumRows", {iNames}), 3);
    EXPECT_EQ(m_fn_strCall("Join_GetStringFromIndex", {iNames, 0}), "R3");
    EXPECT_EQ(m_fn_strCall("Join_GetStringFromIndex", {iNames, 2}), "R6");
    // The conditions are consumed; the root keeps its handle and is an empty And.
    EXPECT_EQ(m_fn_iCall("Query_GetRootOperator", {iQuery}), iRoot);
    EXPECT_EQ(m_oManager.GetCondition(iRoot)->GetNumConditions(), 0);

    // Writing through a join on the subset writes the selected rows.
    const int iPotential = m_fn_iCall("Join", {iSubset, CYCLIST_POTENTIAL});
    m_fn_iCall("Join_iSetAllRows", {iPotential, 0});
    // Read through the server database and not the subset: R3, R5 and R6 were set to 0, which
    // leaves R1, R2 and R4.
    EXPECT_EQ(m_fn_iCall("Join_iGet", {m_fn_iCall("Join", {2, CYCLIST_POTENTIAL}), EROW_Sum, 0}), 1 + 2 + 4);

    EXPECT_EQ(m_fn_iCall("Query_SetRootOperator", {iQuery, ECONDITIONTYPE_Or}), iRoot);
    LogCapture oLog;
    // LessThan compares values and cannot group conditions, so it is refused with a log line and
    // the root handle is still returned.
    EXPECT_EQ(m_fn_iCall("Query_SetRootOperator", {iQuery, ECONDITIONTYPE_LessThan}), iRoot);
    EXPECT_TRUE(oLog.m_fn_bContains("not an operator"));
    m_fn_oCall("Query_Destructor", {iQuery});
    // Handles of conditions end with their query. The value and the root below both give no
    // result, as does handle 0.
    EXPECT_EQ(m_fn_oCall("Condition_iSet", {iSix, 1}).GetType(), eNoType);
    EXPECT_TRUE(oLog.m_fn_bContains("its query is gone"));
    EXPECT_EQ(m_fn_oCall("Operator_Add_iCondition", {iRoot, "DYN_cyclist.gene_i_potential", 1, 1}).GetType(), eNoType);
    EXPECT_EQ(m_fn_oCall("Operator_Reset", {0}).GetType(), eNoType);
}

TEST_F(DatabaseNativesTest, ListConditions)
{
    m_fn_iCall("Database_SetListSize", {2, "DYN_team.gene_li_leaders", EROW_Key, m_iTeamA, 3});
    m_fn_iCall("Database_SetListIntData", {2, "DYN_team.gene_li_leaders", EROW_Key, m_iTeamA, 2, 5});
    const int iSubset = m_fn_iCall("Subset_Constructor", {"RESULT", 2});
    m_fn_iCall("Subset_SelectTable", {iSubset, "DYN_team"});
    const int iQuery = m_fn_iCall("Query_Constructor", {iSubset});
    m_fn_iCall("Query_SelectTable", {iQuery, "DYN_team"});
    const int iRoot = m_fn_iCall("Query_GetRootOperator", {iQuery});
    // The last two arguments are the value and the position in the list: position 2 must hold 5.
    // Alpha was given that above, and Beta has no such element, so one team matches.
    const int iCondition = m_fn_iCall("Operator_Add_iListCondition", {iRoot, "DYN_team.gene_li_leaders", ECONDITIONTYPE_Equal, 5, 2});
    EXPECT_EQ(m_oManager.GetCondition(iCondition)->GetDataType(), EDATATYPE_ListInt);
    EXPECT_EQ(m_oManager.GetCondition(iRoot)->GetConditionType(), ECONDITIONTYPE_And);
    m_fn_oCall("Query_ExecuteKeepCondition", {iQuery});
    EXPECT_EQ(m_oManager.GetTableSubset(iSubset, 0)->GetNumRows(), 1);
    EXPECT_EQ(m_oManager.GetTableSubset(iSubset, 0)->GetKeyFromIndex(0), m_iTeamA);
}

TEST_F(DatabaseNativesTest, QueryHandlesThatNameNothing)
{
    const int iSubset = m_fn_iCall("Subset_Constructor", {"RESULT", 2});
    LogCapture oLog;
    EXPECT_EQ(m_fn_iCall("Query_Constructor", {2}), -1);
    // Query_Create returns 0 for the number 40 just as for the valid 5 below, so the log is the
    // only sign of the refusal.
    EXPECT_EQ(m_fn_iCall("Query_Create", {40, iSubset}), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("not enough queries"));
    EXPECT_EQ(m_fn_iCall("Query_Create", {5, iSubset}), 0);
    EXPECT_GT(m_fn_iCall("Query_GetRootOperator", {5}), 0);
    for (int iQuery : {-1, 40})
        EXPECT_EQ(m_fn_oCall("Query_GetRootOperator", {iQuery}).GetType(), eNoType);
    EXPECT_TRUE(oLog.m_fn_bContains("no such query"));
    EXPECT_EQ(m_fn_iCall("Subset_SelectTable", {2, "DYN_cyclist"}), -1);
    EXPECT_EQ(m_fn_iCall("Subset_SelectTable", {iSubset, "DYN_nowhere"}), -1);
    // A database that is not a subset is not deleted as one.
    EXPECT_EQ(m_fn_iCall("Subset_Destructor", {2}), 0);
    // Subset_Destructor returned 0 even for a plain database, so only looking the database up
    // shows that it was spared.
    EXPECT_NE(m_oManager.GetDatabase(2), nullptr);
}

} // namespace
