// The difference file: what a recorded change writes, applied to another copy of the database;
// differences that do not match the receiver; damaged differences, refused whole; deltas on disk.
#include "SyncTestSupport.h"
#include "support/LogCapture.h"

#include "core/basic/Assert.h"
#include "database/DiffFile.h"
#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using namespace RiderDb;

// Turns warnings on for the test: the dropped keys are reported as warnings.
class SWarningsOn
{
public:
    // The mode is a global entry, so the old value is kept and put back by the destructor, even
    // when a failed ASSERT leaves the test early.
    SWarningsOn() : m_iMode(Assert_aiMode[Assert_eType_Warning])
    {
        Assert_aiMode[Assert_eType_Warning] = Assert_eMode_Log;
    }
    ~SWarningsOn() { Assert_aiMode[Assert_eType_Warning] = m_iMode; }

private:
    int m_iMode;
};

// A difference carries every float kind as a 32-bit float: the double column of a table built
// by fnAllTypesTable arrives rounded in the rows the delta sent.
void fnRoundSentDoubles(DBS_CTableData& _roTable)
{
    // Works on the sending side after the delta was applied: a double such as 0.1 reaches the
    // receiver with float precision only, so the source must lose the same digits before the two
    // are compared. Rows outside delta 1 were never sent and keep their full value on both sides,
    // hence the test on each row. The delta's change marks must still be there when this runs.
    DBS_CColumn* poDoubles = _roTable.GetColumn(7);
    for (int r = 0; r < _roTable.GetNumRows(); ++r)
        if (_roTable.GetDiff(1)->IsRowChanged(r))
            poDoubles->dSet(r, static_cast<float>(poDoubles->dGet(r)), true);
}

// A database of riders and teams, and a copy of it.
class DiffFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnBuild(m_oSource);
        const int iTeam = fnAddTeam(m_oSource, "Alpha", 100.0f);
        fnAddTeam(m_oSource, "Beta", 200.0f);
        for (int i = 1; i <= 5; ++i)
            fnAddRider(m_oSource, ("Rider " + std::to_string(i)).c_str(), iTeam, 70 + i, i * 0.5f);
        // The copy is taken once all rows exist, so both databases start equal, with riders 1 to 5
        // and teams 1 and 2. Changes made to the source later reach the copy only through a
        // difference.
        m_oCopy.CopyFrom(&m_oSource);
        // Gives the receiver a name of its own, which the refusal messages quote.
        m_oCopy.SetName("COPY");
    }

    DBS_CDatabaseData m_oSource{nullptr};
    DBS_CDatabaseData m_oCopy{nullptr};
};

TEST_F(DiffFileTest, OneChangedCellSendsOneRowWithTheKeyAndThatColumnOnly)
{
    // Pairs with mode 0 in the save below; the tests that call BeginDelta save with mode 1.
    m_oSource.BeginSynchronize();
    DBS_CTableData* poRiders = fnRiders(m_oSource);
    poRiders->GetColumn(3)->iSet(poRiders->GetIndexFromKey(4), 99);

    // The file as the peers read it, built by hand.
    Chk_CSave oExpected(nullptr);
    ASSERT_EQ(oExpected.vOpenFile("expected.cdb", false, true), C_File_eError_OK);
    // Integers go through the endian helper so that the expected bytes do not depend on the
    // machine running the test.
    auto fnWriteI32 = [&](std::int32_t _iValue) {
        std::uint8_t aucBytes[4];
        Plat_fnWriteI32(aucBytes, _iValue);
        oExpected.vWrite(aucBytes, 4);
    };
    // A column is a named chunk 32 holding a chunk 34 with its values, here a single one because
    // one row changed.
    auto fnWriteColumn = [&](const char* _szName, std::int32_t _iValue) {
        oExpected.vOpenChunk(32, _szName);
        oExpected.vOpenChunk(34);
        fnWriteI32(_iValue);
        oExpected.vCloseChunk();
        oExpected.vCloseChunk();
    };
    // The chunk ids are plain numbers here, not the DBS_EDiffChunk names used further down.
    // Renumbering the enumeration would then break this test instead of silently changing the
    // format peers read.
    oExpected.vOpenChunk(0);
    oExpected.vOpenChunk(1);
    // One table only: the teams were not touched and must not appear.
    oExpected.vOpenArray(1);
    oExpected.vOpenChunk(16, "DYN_cyclist");
    oExpected.vOpenChunk(17);
    fnWriteI32(1);
    oExpected.vCloseChunk();
    oExpected.vOpenChunk(18);
    // Two columns, the key first and then the changed one. The row's name, team and total stay
    // out.
    oExpected.vOpenArray(2);
    fnWriteColumn("IDcyclist", 4);
    fnWriteColumn("gene_i_potential", 99);
    oExpected.vCloseArray();
    oExpected.vCloseChunk();
    oExpected.vCloseChunk();
    oExpected.vCloseArray();
    oExpected.vCloseChunk();
    oExpected.vCloseChunk();
    const auto* pucExpected = static_cast<const std::uint8_t*>(oExpected.m_fn_pGetMemory());
    // The bytes are copied while the writer is still open, since the pointer leads into its own
    // memory.
    const std::vector<std::uint8_t> aucExpected(pucExpected, pucExpected + oExpected.m_fn_iGetSize());
    oExpected.vCloseFile();

    EXPECT_EQ(fnSaveDiff(m_oSource, 0), aucExpected);
}

TEST_F(DiffFileTest, EveryKindOfChangeAppliedToACopyGivesTheSameDatabase)
{
    DBS_CDatabaseData oSource(nullptr);
    fnBuildDatabase(oSource, {fnAllTypesTable("DYN_all", 1),
                              {"STA_other", 2, {{"IDother", EDATATYPE_Int}, {"gene_i_value", EDATATYPE_Int}}}});
    DBS_CTableData* poAll = oSource.GetTableData(0);
    for (int i = 0; i < 8; ++i)
        fnFillAllTypesRow(*poAll, poAll->AddRow(EROW_Index), i);
    DBS_CDatabaseData oCopy(nullptr);
    oCopy.CopyFrom(&oSource);

    // Both rounds run on the same pair of databases, so the compressed round starts from what the
    // plain one left and also checks that successive deltas add up.
    for (const bool bCompress : {false, true})
    {
        oSource.BeginDelta();
        fnFillAllTypesRow(*poAll, poAll->GetIndexFromKey(2), 40);
        // The text differs between rounds; otherwise the second round would set the value the row
        // already holds.
        poAll->GetColumn(3)->szSet(poAll->GetIndexFromKey(3), bCompress ? "second" : "first");
        poAll->DeleteRow(5, EROW_Key);
        // Key 6 is not added again by name as key 5 is, so the delta has to carry both a plain
        // deletion and a recreation.
        poAll->DeleteRow(6, EROW_Key);
        // Key 5 comes back: recreated, with only some of its cells set.
        const int iRecreated = poAll->AddRow(EROW_Index, 5);
        // Just one cell is set, so the comparison also covers what the other cells of a recreated
        // row hold on the receiver.
        poAll->GetColumn(1)->iSet(iRecreated, 123);
        fnFillAllTypesRow(*poAll, poAll->AddRow(EROW_Index), 77);
        // Makes sure the steps above really reached the recreated state; without it the test could
        // pass while covering only ordinary changes.
        EXPECT_EQ(poAll->GetDiff(1)->GetKeyStatus(5), DBS_EKeyStatus_RECREATED);

        ASSERT_TRUE(fnApplyDiff(oCopy, fnSaveDiff(oSource, 1, bCompress)));
        // Has to follow the save, and precede the next BeginDelta, because it relies on the marks
        // of the delta just sent.
        fnRoundSentDoubles(*poAll);
        // The recreated row stays in its place on the copy.
        EXPECT_EQ(fnDescribeRowsInAnyOrder(oCopy), fnDescribeRowsInAnyOrder(oSource)) << "compressed " << bCompress;
        EXPECT_TRUE(fnKeysAreConsistent(oCopy));
    }
}

TEST_F(DiffFileTest, AKeyTheReceiverLacksIsSkippedAndTheFollowingValuesStayInStep)
{
    DBS_CDatabaseData oSource(nullptr);
    fnBuildDatabase(oSource, {fnAllTypesTable()});
    DBS_CTableData* poAll = oSource.GetTableData(0);
    for (int i = 0; i < 5; ++i)
        fnFillAllTypesRow(*poAll, poAll->AddRow(EROW_Index), i);
    DBS_CDatabaseData oCopy(nullptr);
    oCopy.CopyFrom(&oSource);
    // Key 2 is missing on the receiver while 1, 3 and 4 exist, so the value to skip lies in the
    // middle of every column sent.
    oCopy.GetTableData(0)->DeleteRow(2, EROW_Key);
    oCopy.GetTableData(0)->DeleteNow();

    oSource.BeginDelta();
    // Texts and lists of varying sizes: a value skipped wrongly would shift the rest.
    for (int iKey = 1; iKey <= 4; ++iKey)
        fnFillAllTypesRow(*poAll, poAll->GetIndexFromKey(iKey), 10 + iKey);
    LogCapture oLog;
    SWarningsOn oWarnings;
    ASSERT_TRUE(fnApplyDiff(oCopy, fnSaveDiff(oSource, 1)));
    EXPECT_TRUE(oLog.m_fn_bContains("Table DYN_all : key is dropped 2"));

    // The source drops key 2 as well, so that both sides can be equal. This comes after the save,
    // so the deletion is not part of the delta applied.
    oSource.GetTableData(0)->DeleteRow(2, EROW_Key);
    oSource.GetTableData(0)->DeleteNow();
    fnRoundSentDoubles(*poAll);
    EXPECT_EQ(fnDescribe(oCopy), fnDescribe(oSource));
}

TEST_F(DiffFileTest, ATableOrColumnTheReceiverLacksIsPassedOver)
{
    DBS_CDatabaseData oReceiver(nullptr);
    // The riders without their potential, and no team table.
    fnBuildDatabase(oReceiver, {{"DYN_cyclist",
                                 12,
                                 {{"IDcyclist", EDATATYPE_Int, 0},
                                  {"gene_sz_lastname", EDATATYPE_String, 1},
                                  {"fkIDteam", EDATATYPE_Int, 4},
                                  {"gene_f_total", EDATATYPE_Float, 10},
                                  {"fkIDcyclist_state", EDATATYPE_Int, 19}}}});
    // Five added rows take keys 1 to 5, matching the riders of the source; their cells are left
    // unset.
    DBS_CTableData* poReceived = oReceiver.GetTableData(0);
    for (int i = 0; i < 5; ++i)
        poReceived->AddRow(EROW_Index);

    m_oSource.BeginDelta();
    DBS_CTableData* poRiders = fnRiders(m_oSource);
    const int iRow = poRiders->GetIndexFromKey(3);
    poRiders->GetColumn(1)->szSet(iRow, "Renamed");
    poRiders->GetColumn(3)->iSet(iRow, 12);
    poRiders->GetColumn(4)->fSet(iRow, 2.5f);
    // Touches a team so that the delta contains a table the receiver does not have.
    fnTeams(m_oSource)->GetColumn(2)->fSet(0, 5.0f);

    LogCapture oLog;
    // The absent table and column are logged, yet the difference still counts as applied.
    ASSERT_TRUE(fnApplyDiff(oReceiver, fnSaveDiff(m_oSource, 1)));
    EXPECT_TRUE(oLog.m_fn_bContains("Table not found\t: DYN_team"));
    EXPECT_TRUE(oLog.m_fn_bContains("column not found : gene_i_potential"));
    EXPECT_STREQ(poReceived->GetColumn(1)->szGet(poReceived->GetIndexFromKey(3)), "Renamed");
    // The total is column 4 in the source but column 3 here, since the potential is absent. The
    // value arrives all the same, so columns are not matched by position.
    EXPECT_EQ(poReceived->GetColumn(3)->fGet(poReceived->GetIndexFromKey(3)), 2.5f);
}

// Writes a difference by hand, chunk by chunk.
class SDiffWriter
{
public:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    SDiffWriter() { EXPECT_EQ(m_oWriter.vOpenFile("crafted.cdb", false, true), C_File_eError_OK); }

    // Nothing here checks the nesting: whoever opens a chunk or an array must close it, innermost
    // first.
    void m_fn_vOpen(unsigned int _uiId, const char* _szDescription = nullptr)
    {
        m_oWriter.vOpenChunk(_uiId, _szDescription);
    }
    void m_fn_vClose() { m_oWriter.vCloseChunk(); }
    void m_fn_vI32(std::int32_t _iValue)
    {
        std::uint8_t aucBytes[4];
        Plat_fnWriteI32(aucBytes, _iValue);
        m_oWriter.vWrite(aucBytes, 4);
    }
    // The size is passed explicitly, so zero bytes inside the text are written too.
    void m_fn_vBytes(const char* _szBytes, unsigned int _uiSize) { m_oWriter.vWrite(_szBytes, _uiSize); }
    // An array of keys, announcing the count given (-1: the true count).
    void m_fn_vKeys(unsigned int _uiId, std::initializer_list<std::int32_t> _aiKeys, int _iAnnounced = -1)
    {
        m_fn_vOpen(_uiId);
        // Only the announced count can be falsified; the keys written are still those of the list.
        // Any count from 0 up is taken as given.
        m_oWriter.vOpenArray(_iAnnounced >= 0 ? static_cast<unsigned int>(_iAnnounced)
                                              : static_cast<unsigned int>(_aiKeys.size()));
        for (std::int32_t iKey : _aiKeys)
            m_fn_vI32(iKey);
        m_oWriter.vCloseArray();
        m_fn_vClose();
    }
    void m_fn_vRowCount(std::int32_t _iCount)
    {
        m_fn_vOpen(DBS_EDiffChunk_NumRows);
        m_fn_vI32(_iCount);
        m_fn_vClose();
    }
    // A column of integer values.
    void m_fn_vIntColumn(const char* _szName, std::initializer_list<std::int32_t> _aiValues)
    {
        m_fn_vOpen(DBS_EDiffChunk_Column, _szName);
        m_fn_vOpen(DBS_EDiffChunk_Values);
        for (std::int32_t iValue : _aiValues)
            m_fn_vI32(iValue);
        m_fn_vClose();
        m_fn_vClose();
    }
    void m_fn_vOpenArray(unsigned int _uiCount) { m_oWriter.vOpenArray(_uiCount); }
    void m_fn_vCloseArray() { m_oWriter.vCloseArray(); }

    // The whole file: chunk 0 and the array of the table parts each writer fills.
    std::vector<std::uint8_t> m_fn_aucFile(
        std::initializer_list<std::pair<const char*, std::function<void(SDiffWriter&)>>> _aoTables,
        int _iAnnounced = -1, unsigned int _uiRootId = DBS_EDiffChunk_Difference)
    {
        // The root id can be replaced to build a file that is well formed but is not a difference.
        m_fn_vOpen(_uiRootId);
        m_fn_vOpen(DBS_EDiffChunk_Tables);
        m_oWriter.vOpenArray(_iAnnounced >= 0 ? static_cast<unsigned int>(_iAnnounced)
                                              : static_cast<unsigned int>(_aoTables.size()));
        // Each writer runs inside its table's open chunk and must leave that chunk open, since it
        // is closed here.
        for (const auto& [szTable, fnWrite] : _aoTables)
        {
            m_fn_vOpen(DBS_EDiffChunk_Table, szTable);
            fnWrite(*this);
            m_fn_vClose();
        }
        m_oWriter.vCloseArray();
        m_fn_vClose();
        m_fn_vClose();
        const auto* pucBytes = static_cast<const std::uint8_t*>(m_oWriter.m_fn_pGetMemory());
        std::vector<std::uint8_t> aucBytes(pucBytes, pucBytes + m_oWriter.m_fn_iGetSize());
        // Closing ends the use of this writer, so each file is built from a fresh SDiffWriter.
        m_oWriter.vCloseFile();
        return aucBytes;
    }

private:
    Chk_CSave m_oWriter{nullptr};
};

using tdfnTablePart = std::function<void(SDiffWriter&)>;

// The changed rows' keys and one column of values.
tdfnTablePart fnRowsPart(std::int32_t _iCount, std::initializer_list<std::int32_t> _aiKeys, const char* _szColumn,
                         std::initializer_list<std::int32_t> _aiValues)
{
    // The lists are copied into vectors because the returned function runs later. Capturing an
    // initializer_list copies only a view of its elements, which may be gone by then.
    std::vector<std::int32_t> aiKeys(_aiKeys);
    std::vector<std::int32_t> aiValues(_aiValues);
    return [=](SDiffWriter& _roWriter) {
        // The count is written as given and not compared with the keys or values, which lets a
        // case announce 2 rows and supply one value.
        _roWriter.m_fn_vRowCount(_iCount);
        _roWriter.m_fn_vOpen(DBS_EDiffChunk_Columns);
        _roWriter.m_fn_vOpenArray(2);
        _roWriter.m_fn_vOpen(DBS_EDiffChunk_Column, "IDcyclist");
        _roWriter.m_fn_vOpen(DBS_EDiffChunk_Values);
        for (std::int32_t iKey : aiKeys)
            _roWriter.m_fn_vI32(iKey);
        _roWriter.m_fn_vClose();
        _roWriter.m_fn_vClose();
        _roWriter.m_fn_vOpen(DBS_EDiffChunk_Column, _szColumn);
        _roWriter.m_fn_vOpen(DBS_EDiffChunk_Values);
        for (std::int32_t iValue : aiValues)
            _roWriter.m_fn_vI32(iValue);
        _roWriter.m_fn_vClose();
        _roWriter.m_fn_vClose();
        _roWriter.m_fn_vCloseArray();
        _roWriter.m_fn_vClose();
    };
}

// One row's text or list, written raw after the key.
tdfnTablePart fnRawValuePart(const char* _szColumn, std::uint32_t _uiSize, const char* _szBytes, unsigned int _uiBytes)
{
    // Only the pointers are captured, so the column name and bytes must outlive the returned
    // function; the string literals passed by the cases do.
    return [=](SDiffWriter& _roWriter) {
        _roWriter.m_fn_vRowCount(1);
        _roWriter.m_fn_vOpen(DBS_EDiffChunk_Columns);
        _roWriter.m_fn_vOpenArray(2);
        _roWriter.m_fn_vIntColumn("IDcyclist", {1});
        _roWriter.m_fn_vOpen(DBS_EDiffChunk_Column, _szColumn);
        _roWriter.m_fn_vOpen(DBS_EDiffChunk_Values);
        // The announced size is independent of the bytes that follow, so it can claim 1000 where 4
        // are written.
        _roWriter.m_fn_vI32(static_cast<std::int32_t>(_uiSize));
        _roWriter.m_fn_vBytes(_szBytes, _uiBytes);
        _roWriter.m_fn_vClose();
        _roWriter.m_fn_vClose();
        _roWriter.m_fn_vCloseArray();
        _roWriter.m_fn_vClose();
    };
}

// One row of the table of damaged files. The file is built only when the loop reaches the case,
// and the reason is a piece of text the log must contain.
struct SDamagedCase
{
    const char* m_szWhat;
    std::function<std::vector<std::uint8_t>()> m_fnBuild;
    const char* m_szReason;
};

TEST_F(DiffFileTest, ADamagedDifferenceIsRefusedWholeAndChangesNothing)
{
    // A good part for the teams comes first in some: it must not be applied either.
    const tdfnTablePart fnGoodTeams = [](SDiffWriter& _roWriter) {
        _roWriter.m_fn_vRowCount(1);
        _roWriter.m_fn_vOpen(DBS_EDiffChunk_Columns);
        _roWriter.m_fn_vOpenArray(1);
        _roWriter.m_fn_vIntColumn("IDteam", {1});
        _roWriter.m_fn_vCloseArray();
        _roWriter.m_fn_vClose();
        // Deleting team 2 is the visible effect of this part: if it were applied before a later
        // table is refused, the copy's description would change.
        _roWriter.m_fn_vKeys(DBS_EDiffChunk_DeletedKeys, {2});
    };
    const SDamagedCase aoCases[] = {
        {"a changed row of key 0",
         [] {
             return SDiffWriter().m_fn_aucFile({{"DYN_cyclist", fnRowsPart(1, {0}, "gene_i_potential", {5})}});
         },
         "wrong key 0"},
        {"a good table, then a damaged one",
         [&] {
             // The valid team part precedes the bad key, so tables cannot be applied one by one as
             // they are read.
             return SDiffWriter().m_fn_aucFile(
                 {{"DYN_team", fnGoodTeams}, {"DYN_cyclist", fnRowsPart(1, {-3}, "gene_i_potential", {5})}});
         },
         "wrong key -3"},
        {"fewer values than rows",
         [] {
             // Two rows need 8 bytes of values and the column holds 4.
             return SDiffWriter().m_fn_aucFile({{"DYN_cyclist", fnRowsPart(2, {1, 2}, "gene_i_potential", {5})}});
         },
         "values shorter than the rows"},
        {"more values than rows",
         [] {
             return SDiffWriter().m_fn_aucFile({{"DYN_cyclist", fnRowsPart(1, {1}, "gene_i_potential", {5, 6})}});
         },
         "values longer than the rows"},
        {"the key column among the values",
         [] {
             // Accepting this column would overwrite key 1 with 2.
             return SDiffWriter().m_fn_aucFile({{"DYN_cyclist", fnRowsPart(1, {1}, "IDcyclist", {2})}});
         },
         "the key column IDcyclist among the values"},
        {"a text without its end",
         [] {
             // The 4 bytes fit the chunk exactly, so the missing final zero is the only error.
             return SDiffWriter().m_fn_aucFile({{"DYN_cyclist", fnRawValuePart("gene_sz_lastname", 4, "abcd", 4)}});
         },
         "text of row 0 has no end"},
        {"a text longer than its chunk",
         [] {
             // Here the text does end in zeros, leaving the announced length as the only error.
             return SDiffWriter().m_fn_aucFile(
                 {{"DYN_cyclist", fnRawValuePart("gene_sz_lastname", 1000, "ab\0\0", 4)}});
         },
         "text of 1000 bytes in row 0"},
        {"a list longer than its chunk",
         [] {
             return SDiffWriter().m_fn_aucFile({{"DYN_team", [](SDiffWriter& _roWriter) {
                                                     _roWriter.m_fn_vRowCount(1);
                                                     _roWriter.m_fn_vOpen(DBS_EDiffChunk_Columns);
                                                     _roWriter.m_fn_vOpenArray(2);
                                                     _roWriter.m_fn_vIntColumn("IDteam", {1});
                                                     // The first integer is read as the element count and
                                                     // the second as the only element. 0x40000000
                                                     // elements of 4 bytes make 2 to the power 32, which
                                                     // wraps to 0 in 32 bits, so a size check done in 32
                                                     // bits would let it through.
                                                     _roWriter.m_fn_vIntColumn("gene_li_leaders", {0x40000000, 1});
                                                     _roWriter.m_fn_vCloseArray();
                                                     _roWriter.m_fn_vClose();
                                                 }}});
         },
         "list of 1073741824 elements in row 0"},
        {"values before their row count",
         [] {
             return SDiffWriter().m_fn_aucFile({{"DYN_cyclist", [](SDiffWriter& _roWriter) {
                                                     _roWriter.m_fn_vOpen(DBS_EDiffChunk_Columns);
                                                     _roWriter.m_fn_vOpenArray(1);
                                                     _roWriter.m_fn_vIntColumn("IDcyclist", {1});
                                                     _roWriter.m_fn_vCloseArray();
                                                     _roWriter.m_fn_vClose();
                                                 }}});
         },
         "values before their row count"},
        {"more deleted keys announced than held",
         [] {
             return SDiffWriter().m_fn_aucFile({{"DYN_cyclist", [](SDiffWriter& _roWriter) {
                                                     // One key is present, but the count would need
                                                     // 400000 bytes.
                                                     _roWriter.m_fn_vKeys(DBS_EDiffChunk_DeletedKeys, {1}, 100000);
                                                 }}});
         },
         "100000 keys announced"},
        {"a recreated key beyond the key range",
         [] {
             return SDiffWriter().m_fn_aucFile(
                 {{"DYN_cyclist", [](SDiffWriter& _roWriter) {
                       // The message shows 16777217, so the largest key allowed is 16777216. The
                       // valid key 1 before it does not save the list.
                       _roWriter.m_fn_vKeys(DBS_EDiffChunk_RecreatedKeys, {1, DBS_MAX_KEY + 1});
                   }}});
         },
         "wrong key 16777217"},
        {"two tables announced, one given",
         [&] {
             return SDiffWriter().m_fn_aucFile({{"DYN_team", fnGoodTeams}}, 2);
         },
         "2 tables announced, 1 found"},
        {"not a difference",
         [&] {
             // The table part and its count are correct; only the root id 7 is wrong.
             return SDiffWriter().m_fn_aucFile({{"DYN_team", fnGoodTeams}}, -1, 7);
         },
         "not a difference"},
    };
    // One snapshot serves every case, since none of them may change the copy.
    const std::string strBefore = fnDescribe(m_oCopy);
    for (const SDamagedCase& roCase : aoCases)
    {
        // A new capture per case keeps a reason logged by an earlier case from satisfying a later
        // one.
        LogCapture oLog;
        EXPECT_FALSE(fnApplyDiff(m_oCopy, roCase.m_fnBuild())) << roCase.m_szWhat;
        EXPECT_TRUE(oLog.m_fn_bContains("Difference for database COPY refused")) << roCase.m_szWhat;
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReason)) << roCase.m_szWhat << "\n" << oLog.m_fn_strText();
        EXPECT_EQ(fnDescribe(m_oCopy), strBefore) << roCase.m_szWhat;
    }
    // The good part alone does apply.
    EXPECT_TRUE(fnApplyDiff(m_oCopy, SDiffWriter().m_fn_aucFile({{"DYN_team", fnGoodTeams}})));
    // Shows that the good part has a real effect, without which the unchanged copies above would
    // prove nothing.
    EXPECT_FALSE(fnTeams(m_oCopy)->IsKey(2));
}

TEST_F(DiffFileTest, ADeltaOnDiskIsReadAgainFromItsBackup)
{
    m_oSource.BeginDelta();
    fnAddRider(m_oSource, "New rider", 2, 50);
    fnRiders(m_oSource)->DeleteRow(1, EROW_Key);
    ASSERT_TRUE(m_oSource.SaveDelta("season.dif", 1, true));
    // Leaves only the name ending in a tilde on disk, so the load below has to fall back on it.
    std::filesystem::rename("season.dif", "season.dif~");

    ASSERT_TRUE(m_oCopy.LoadDelta("season.dif", 1));
    EXPECT_EQ(fnDescribe(m_oCopy), fnDescribe(m_oSource));
    // The backup restored the file.
    EXPECT_TRUE(std::filesystem::exists("season.dif"));

    LogCapture oLog;
    // Neither this file nor a backup of it exists, so nothing can be restored.
    EXPECT_FALSE(m_oCopy.LoadDelta("missing.dif", 1));
    EXPECT_TRUE(oLog.m_fn_bContains("Database diff missing.dif not found"));

    // A mode that names no difference applies nothing.
    fnAddRider(m_oSource, "Later rider", 2, 60);
    // The file is valid and holds a rider the copy lacks, so the refusal can come only from mode
    // 2, and an applied delta would show in the description.
    ASSERT_TRUE(m_oSource.SaveDelta("later.dif", 1, false));
    const std::string strBefore = fnDescribe(m_oCopy);
    EXPECT_FALSE(m_oCopy.LoadDelta("later.dif", 2));
    EXPECT_TRUE(oLog.m_fn_bContains("wrong difference mode 2"));
    EXPECT_EQ(fnDescribe(m_oCopy), strBefore);
}

TEST_F(DiffFileTest, ADeltaThatWasNeverBegunWritesNoTable)
{
    // The cell is changed without a BeginDelta before it, so there is no delta to record it.
    fnRiders(m_oSource)->GetColumn(3)->iSet(0, 1);
    LogCapture oLog;
    const std::vector<std::uint8_t> aucBytes = fnSaveDiff(m_oSource, 1);
    EXPECT_TRUE(oLog.m_fn_bContains("no delta begun"));
    // The result is still a complete file, with a table array announcing 0 entries, not an empty
    // buffer.
    EXPECT_EQ(aucBytes, SDiffWriter().m_fn_aucFile({}));
}

} // namespace
