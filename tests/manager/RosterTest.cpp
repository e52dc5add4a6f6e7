// The roster value type: bounded appends with their reports, removal of every copy, checked
// reads; and the bounded sorted list the roster rules rank riders with.
#include "ManagerTestSupport.h"

#include "rules/Roster.h"
#include "manager/base/SortedList.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies only the first m_fn_iGetNumCyclists() slots of m_aiCyclists, so an empty roster gives an
// empty vector and slots past the count stay out of every comparison.
std::vector<int> fnRiders(const GM2_CRoster& _roRoster)
{
    return std::vector<int>(_roRoster.m_aiCyclists, _roRoster.m_aiCyclists + _roRoster.m_fn_iGetNumCyclists());
}

class RosterTest : public ::testing::Test
{
protected:
    // Counts the log text "ASSERT !", which lets a test show that a call stayed quiet as well as
    // that it reported.
    std::size_t m_fn_uiReports() const { return m_oLog.m_fn_uiCount("ASSERT !"); }

    LogCapture m_oLog;
    // Members are built in declaration order: the log listens before the fixture loads, and the
    // database exists before m_oDatabaseAnswer is given it.
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("common");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
};

} // namespace

TEST_F(RosterTest, ATenthRiderIsRefusedWithHisNameAndTheNineStayInOrder)
{
    GM2_CRoster oRoster;
    for (int iRider = 11; iRider <= 19; ++iRider)
        oRoster.m_fn_vAddCyclist(iRider);
    // Keys 11 to 19 fill the nine places, so key 1 is the tenth. The call passes only a key, yet
    // the report is expected to carry the rider's name.
    oRoster.m_fn_vAddCyclist(1);
    EXPECT_EQ(fnRiders(oRoster), (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Too many cyclists in roster ! Player : J.Anquetil will NOT be added to roster"));
}

TEST_F(RosterTest, KeysBelowOneAreRefused)
{
    GM2_CRoster oRoster;
    oRoster.m_fn_vAddCyclist(0);
    oRoster.m_fn_vAddCyclist(-4);
    oRoster.m_fn_vRemoveCyclist(0);
    EXPECT_EQ(oRoster.m_fn_iGetNumCyclists(), 0);
    // Two refused adds and one refused removal, each reported once, make 3.
    EXPECT_EQ(m_oLog.m_fn_uiCount("not a valid cyclist"), 3u);
}

TEST_F(RosterTest, OneRemoveDropsEveryCopyAndKeepsTheOthersInOrder)
{
    GM2_CRoster oRoster;
    for (int iRider : {4, 7, 5, 7, 9})
        oRoster.m_fn_vAddCyclist(iRider);
    EXPECT_TRUE(oRoster.m_fn_bIsCyclistInRoster(7));
    // The two 7s stand at indexes 1 and 3; a removal that stopped at the first match would leave
    // {4, 5, 7, 9}.
    oRoster.m_fn_vRemoveCyclist(7);
    EXPECT_EQ(fnRiders(oRoster), (std::vector<int>{4, 5, 9}));
    EXPECT_FALSE(oRoster.m_fn_bIsCyclistInRoster(7));
    // An absent rider: nothing changes, nothing is reported.
    oRoster.m_fn_vRemoveCyclist(8);
    EXPECT_EQ(fnRiders(oRoster), (std::vector<int>{4, 5, 9}));
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(RosterTest, ReadsOutsideTheRosterGiveMinusOneAndOnlyThosePastTheCountAreReported)
{
    GM2_CRoster oRoster;
    oRoster.m_fn_vAddCyclist(4);
    oRoster.m_fn_vAddCyclist(6);
    EXPECT_EQ(oRoster.m_fn_iGetCyclist(1), 6);
    // With two riders the valid indexes are 0 and 1. The log accumulates over the test, so the
    // silent negative read is checked before any read that reports.
    EXPECT_EQ(oRoster.m_fn_iGetCyclist(-1), -1);
    EXPECT_EQ(m_fn_uiReports(), 0u);
    EXPECT_EQ(oRoster.m_fn_iGetCyclist(2), -1);
    EXPECT_TRUE(m_oLog.m_fn_bContains("index out of bound"));
    // Index 2 is just past the count and gets the milder report. This must be checked before index
    // 9 is read, which lies beyond the nine places and adds the "VERY" text.
    EXPECT_FALSE(m_oLog.m_fn_bContains("index VERY out of bound"));
    EXPECT_EQ(oRoster.m_fn_iGetCyclist(9), -1);
    EXPECT_TRUE(m_oLog.m_fn_bContains("index VERY out of bound"));
}

TEST_F(RosterTest, ACopyIsWholeAndIndependent)
{
    GM2_CRoster oRoster;
    oRoster.m_fn_vAddCyclist(3);
    GM2_CRoster oCopy = oRoster;
    // Cleared after the copy is taken: storage shared between the two would lose rider 3 from the
    // copy as well.
    oRoster.m_fn_vClear();
    EXPECT_EQ(fnRiders(oCopy), (std::vector<int>{3}));
    EXPECT_EQ(oRoster.m_fn_iGetNumCyclists(), 0);
}

namespace {

std::vector<int> fnIDs(const GM2_CSortedList& _roList)
{
    std::vector<int> aiIDs;
    for (int i = 0; i < _roList.m_fn_iGetNum(); ++i)
        aiIDs.push_back(_roList.m_fn_iGetID(i));
    return aiIDs;
}

struct SSortedCase
{
    const char* m_szName;
    int m_iMax;
    // In the cases below, 0 puts the largest value first and 1 the smallest.
    int m_bAscending;
    std::vector<float> m_afValues; // inserted in order; the id of each is its value
    std::vector<int> m_aiExpected;
};

} // namespace

TEST(SortedList, KeepsTheBestEntriesInOrderUpToItsCapacity)
{
    // In the second case 5, 9, 7 fill the list as 9, 7, 5; then 8 goes in behind 9 and pushes the
    // 5 out.
    const SSortedCase aoCases[] = {
        {"descending, the 1 dropped", 3, 0, {5, 9, 7, 1}, {9, 7, 5}},
        {"a full list takes the 8 and drops the 5", 3, 0, {5, 9, 7, 8}, {9, 8, 7}},
        {"an equal to the last of a full list is dropped", 3, 0, {5, 9, 7, 5}, {9, 7, 5}},
        {"ascending", 3, 1, {5, 9, 7, 1}, {1, 5, 7}},
        {"capacity 0 keeps nothing", 0, 0, {5, 9}, {}},
        {"not full", 5, 0, {2, 4}, {4, 2}},
    };
    for (const SSortedCase& roCase : aoCases)
    {
        GM2_CSortedList oList(roCase.m_iMax, roCase.m_bAscending);
        // The values are small whole numbers, so the cast to an id loses nothing.
        for (float fValue : roCase.m_afValues)
            oList.m_fn_vInsert(static_cast<int>(fValue), fValue);
        EXPECT_EQ(fnIDs(oList), roCase.m_aiExpected) << roCase.m_szName;
    }
}

TEST(SortedList, TheLaterOfTwoEqualValuesComesFirstAndAClearedListStartsAgain)
{
    GM2_CSortedList oList(3, 0);
    oList.m_fn_vInsert(1, 4.0f);
    oList.m_fn_vInsert(2, 4.0f);
    EXPECT_EQ(fnIDs(oList), (std::vector<int>{2, 1}));
    const GM2_CSortedList oCopy(oList);
    oList.m_fn_vClear();
    EXPECT_EQ(oList.m_fn_iGetNum(), 0);
    for (int iID = 1; iID <= 4; ++iID)
        oList.m_fn_vInsert(iID, static_cast<float>(iID));
    // Capacity is still 3 after the clear: 1, 2, 3 give 3, 2, 1, then 4 takes the front and 1
    // drops off.
    EXPECT_EQ(fnIDs(oList), (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(fnIDs(oCopy), (std::vector<int>{2, 1}));
}
