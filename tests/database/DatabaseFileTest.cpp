// The database file: what the writer lays out, what the reader gives back, reloading in
// place, the "~" backup, and the files the reader refuses.
#include "DatabaseTestSupport.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"

#include "core/chunk/ChunkSave.h"
#include "database/DatabaseFile.h"
#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A chunk of a plain file, parsed by the container's layout alone.
struct SRawChunk
{
    std::uint32_t m_uiId = 0;
    std::string m_strDescription;
    // Holds everything between the header and the end tag, so up to three padding bytes can follow
    // the real content. Empty for chunks that hold other chunks.
    std::vector<std::uint8_t> m_oData; // padded data of a leaf chunk
    // In file order. The elements of an array appear here directly, since the array's own tags are
    // skipped while parsing.
    std::vector<SRawChunk> m_oChildren;

    // Returns the match number _iNth, counted from 0, or nullptr when there are fewer. The count
    // goes down only on a matching id, because && skips the decrement otherwise. The pointer leads
    // into m_oChildren, so it lasts no longer than this chunk.
    const SRawChunk* m_fn_poFind(std::uint32_t _uiId, int _iNth = 0) const
    {
        for (const SRawChunk& roChild : m_oChildren)
            if (roChild.m_uiId == _uiId && _iNth-- == 0)
                return &roChild;
        return nullptr;
    }
};

// Chunks 0, 1, 16, 18 and 32 of a database file hold chunks (and arrays); the others data.
SRawChunk fnParseChunk(const std::vector<std::uint8_t>& _oBytes, std::size_t _uiAt)
{
    SRawChunk oChunk;
    const std::uint8_t* p = _oBytes.data() + _uiAt;
    // EXPECT rather than ASSERT, which needs a function returning void. A wrong tag is therefore
    // reported and the parse goes on.
    EXPECT_EQ(Plat_fnReadU32(p), 0xAAAAAAAAu);
    // The size counts the whole chunk, from the start tag up to and including the end tag.
    const std::uint32_t uiSize = Plat_fnReadU32(p + 4);
    oChunk.m_uiId = Plat_fnReadU32(p + 8);
    // Five words come before the optional description. The last of them, at offset 16, is nonzero
    // when a description follows.
    std::size_t uiHeader = 20;
    if (Plat_fnReadU32(p + 16) != 0)
    {
        const std::uint32_t uiLength = Plat_fnReadU32(p + 20);
        // The stored length counts the terminating zero, which is dropped here. The test for 0
        // keeps the subtraction from wrapping round.
        oChunk.m_strDescription.assign(reinterpret_cast<const char*>(p + 24), uiLength > 0 ? uiLength - 1 : 0);
        uiHeader = 24 + uiLength;
    }
    // The header is padded to whole words and closed by one more tag. "STA_empty" is stored with
    // length 10: 24 + 10 = 34, rounded up to 36, plus 4 puts the content at offset 40. Without a
    // description it starts at 24.
    uiHeader = (uiHeader + 3) / 4 * 4 + 4;
    EXPECT_EQ(Plat_fnReadU32(p + uiHeader - 4), 0xBBBBBBBBu);
    EXPECT_EQ(Plat_fnReadU32(p + uiSize - 4), 0xCCCCCCCCu);
    const bool bContainer = oChunk.m_uiId == 0 || oChunk.m_uiId == 1 || oChunk.m_uiId == 16 || oChunk.m_uiId == 18 ||
                            oChunk.m_uiId == 32;
    if (!bContainer)
    {
        oChunk.m_oData.assign(p + uiHeader, p + uiSize - 4);
        return oChunk;
    }
    // Walks the content up to the end tag. An array's opening takes two words and its closing one;
    // anything else must be the start of a child chunk.
    for (std::size_t uiOffset = uiHeader; uiOffset < uiSize - 4;)
    {
        const std::uint32_t uiWord = Plat_fnReadU32(p + uiOffset);
        if (uiWord == 0xDDDDDDDDu)
            uiOffset += 8;
        else if (uiWord == 0xEEEEEEEEu)
            uiOffset += 4;
        else
        {
            oChunk.m_oChildren.push_back(fnParseChunk(_oBytes, _uiAt + uiOffset));
            // The child's own size word covers its tags as well, so this lands exactly on whatever
            // follows it.
            uiOffset += Plat_fnReadU32(p + uiOffset + 4);
        }
    }
    return oChunk;
}

// Gives each test a fresh database of three tables: one with every type and 12 rows, one without
// rows, and one of 9 rows for the boolean bits. The tests address them by position 0, 1 and 2, not
// by their ids 7, 2 and 9.
class DatabaseFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnBuildDatabase(m_oDatabase, {fnAllTypesTable("DYN_all", 7),
                                      {"STA_empty", 2, {{"IDempty", EDATATYPE_Int}, {"gene_sz_text", EDATATYPE_String}}},
                                      {"GAM_flags", 9, {{"IDflag", EDATATYPE_Int}, {"gene_b_on", EDATATYPE_Bool}, {"gene_sz_note", EDATATYPE_String}}}});
        DBS_CTableData* poAll = m_oDatabase.GetTableData(0);
        for (int i = 0; i < 12; ++i)
            fnFillAllTypesRow(*poAll, poAll->AddRow(EROW_Index), i);
        DBS_CTableData* poFlags = m_oDatabase.GetTableData(2);
        // Only rows 0 and 8 are true, so the packed booleans have their lowest bit set in each of
        // two bytes. The texts in column 2 are left unset.
        for (int i = 0; i < 9; ++i)
            poFlags->GetColumn(1)->iSet(poFlags->AddRow(EROW_Index), i == 0 || i == 8);
    }

    DBS_CDatabaseData m_oDatabase{nullptr};
};

TEST_F(DatabaseFileTest, WhatIsWrittenReadsBackTheSame)
{
    for (bool bCompress : {false, true})
    {
        SCOPED_TRACE(bCompress ? "compressed" : "plain");
        ASSERT_TRUE(m_oDatabase.Save("Round.cdb", bCompress));
        DBS_CDatabaseData oRead(nullptr);
        ASSERT_TRUE(oRead.Load("Round.cdb"));
        EXPECT_EQ(fnDescribe(oRead), fnDescribe(m_oDatabase));
        // GetTable takes the table id multiplied by 256, here 2304 for id 9, while GetTableData
        // takes the position.
        EXPECT_EQ(oRead.GetTable(9 * 256), oRead.GetTableData(2));
        // Row keys start at 1, so the twelfth row has key 12 and index 11.
        EXPECT_EQ(oRead.GetTableData(0)->GetIndexFromKey(12), 11);
        // With EROW_Key the new row's key is returned instead of its index. This changes oRead, so
        // it has to come after the comparison.
        EXPECT_EQ(oRead.GetTableData(0)->AddRow(EROW_Key), 13);
    }
}

TEST_F(DatabaseFileTest, TextsComeBackInACompactPool)
{
    DBS_CColumn* poText = m_oDatabase.GetTableData(0)->GetColumn(3);
    // The same cell is set twice, first long and then short, so that space spent on the longer
    // text would show up in the pool size checked below.
    poText->szSet(1, "a much longer text than before");
    poText->szSet(1, "short");
    ASSERT_TRUE(m_oDatabase.Save("Compact.cdb", false));
    DBS_CDatabaseData oRead(nullptr);
    ASSERT_TRUE(oRead.Load("Compact.cdb"));
    int iBytes = 0;
    for (int r = 0; r < 12; ++r)
        iBytes += static_cast<int>(std::strlen(poText->szGet(r))) + 1;
    EXPECT_EQ(oRead.GetTableData(0)->GetColumn(3)->GetVariableUsed(), iBytes);
    EXPECT_STREQ(oRead.GetTableData(0)->GetColumn(3)->szGet(1), "short");
}

TEST_F(DatabaseFileTest, TheFileHoldsOneBlockPerColumn)
{
    DBS_CTableData* poFlags = m_oDatabase.GetTableData(2);
    // Writes an empty text into each of the nine cells, whose runs and pool are checked at the end
    // of this test.
    for (int r = 0; r < 9; ++r)
        poFlags->GetColumn(2)->szSet(r, "");
    // Saved plain, because fnParseChunk reads the chunk tags straight from the bytes.
    ASSERT_TRUE(m_oDatabase.Save("Layout.cdb", false));
    const std::vector<std::uint8_t> oBytes = fnReadFileBytes("Layout.cdb");
    const SRawChunk oRoot = fnParseChunk(oBytes, 0);
    EXPECT_EQ(oRoot.m_strDescription, "halvern database");
    ASSERT_NE(oRoot.m_fn_poFind(DBS_EChunk_NumOriginalTables), nullptr);
    // The largest table id, 9, and not the number of tables, which is 3.
    EXPECT_EQ(Plat_fnReadI32(oRoot.m_fn_poFind(DBS_EChunk_NumOriginalTables)->m_oData.data()), 9);
    const SRawChunk& roTables = *oRoot.m_fn_poFind(DBS_EChunk_Tables);
    // Must stop the test on failure, as the children are indexed below.
    ASSERT_EQ(roTables.m_oChildren.size(), 3u);

    // A table of no rows: empty cell blocks and no pool.
    const SRawChunk& roEmpty = roTables.m_oChildren[1];
    EXPECT_EQ(roEmpty.m_strDescription, "STA_empty");
    const SRawChunk& roEmptyText = roEmpty.m_fn_poFind(DBS_EChunk_Columns)->m_oChildren[1];
    // The cell block is still written when there are no rows, with no data in it, whereas the pool
    // chunk is left out altogether.
    EXPECT_TRUE(roEmptyText.m_fn_poFind(DBS_EChunk_FixedData)->m_oData.empty());
    EXPECT_EQ(roEmptyText.m_fn_poFind(DBS_EChunk_VariableData), nullptr);

    // Nine booleans take two bytes, row 0 in the lowest bit; nine empty texts one byte each.
    const SRawChunk& roFlags = roTables.m_oChildren[2];
    EXPECT_EQ(Plat_fnReadI32(roFlags.m_fn_poFind(DBS_EChunk_TableId)->m_oData.data()), 9);
    EXPECT_EQ(Plat_fnReadI32(roFlags.m_fn_poFind(DBS_EChunk_NumRows)->m_oData.data()), 9);
    const SRawChunk& roBool = roFlags.m_fn_poFind(DBS_EChunk_Columns)->m_oChildren[1];
    EXPECT_EQ(roBool.m_strDescription, "gene_b_on");
    EXPECT_EQ(Plat_fnReadI32(roBool.m_fn_poFind(DBS_EChunk_DataType)->m_oData.data()), EDATATYPE_Bool);
    // Row 0 is bit 0 of the first byte and row 8 bit 0 of the second. The two zeros after them pad
    // the block to a whole word.
    EXPECT_EQ(roBool.m_fn_poFind(DBS_EChunk_FixedData)->m_oData, (std::vector<std::uint8_t>{0x01, 0x01, 0, 0}));
    const SRawChunk& roNotes = roFlags.m_fn_poFind(DBS_EChunk_Columns)->m_oChildren[2];
    const std::vector<std::uint8_t>& roSizes = roNotes.m_fn_poFind(DBS_EChunk_FixedData)->m_oData;
    // One 32-bit size per row: 9 * 4 = 36 bytes. Each size counts the terminating zero, so an
    // empty text has size 1.
    ASSERT_EQ(roSizes.size(), 36u);
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(Plat_fnReadU32(roSizes.data() + 4 * r), 1u);
    const std::vector<std::uint8_t>& roPool = roNotes.m_fn_poFind(DBS_EChunk_VariableData)->m_oData;
    // The pool chunk begins with its length in bytes, 9 * 1 here, and the texts come after that
    // word.
    EXPECT_EQ(Plat_fnReadU32(roPool.data()), 9u);
}

TEST_F(DatabaseFileTest, RowsMarkedForDeletionAreNotWritten)
{
    // Covers both ways of naming a row: by key 3, which is index 2, and by index 0 in the other
    // table.
    m_oDatabase.GetTableData(0)->DeleteRow(3, EROW_Key);
    m_oDatabase.GetTableData(2)->DeleteRow(0, EROW_Index);
    ASSERT_TRUE(m_oDatabase.Save("Marked.cdb", false));
    DBS_CDatabaseData oRead(nullptr);
    ASSERT_TRUE(oRead.Load("Marked.cdb"));
    EXPECT_EQ(oRead.GetTableData(0)->GetNumRows(), 11);
    EXPECT_FALSE(oRead.GetTableData(0)->IsKey(3));
    EXPECT_EQ(oRead.GetTableData(2)->GetNumRows(), 8);
    EXPECT_EQ(fnDescribe(oRead), fnDescribe(m_oDatabase));
}

// A table that records a reload of its parent.
class CReloadProbe : public DBS_CTableData
{
public:
    CReloadProbe() : DBS_CTableData(nullptr) {}
    // Adds the flag itself, so only calls that ask for a reselection are counted.
    void Resync(bool _bReselect) override { m_iReloads += _bReselect; }
    int m_iReloads = 0;
};

TEST_F(DatabaseFileTest, ReloadingReplacesOnlyTheTablesAndColumnsTheFileNames)
{
    DBS_CDatabaseData oFile(nullptr);
    // Differs from the fixture's GAM_flags on purpose: table id 3 instead of 9, no gene_b_on, and
    // the text in column 1 instead of 2. The column gene_i_new and the table SYS_unknown do not
    // exist in the database being reloaded.
    fnBuildDatabase(oFile, {{"GAM_flags", 3, {{"IDflag", EDATATYPE_Int}, {"gene_sz_note", EDATATYPE_String}, {"gene_i_new", EDATATYPE_Int}}},
                            {"SYS_unknown", 4, {{"IDunknown", EDATATYPE_Int}}}});
    for (int i = 0; i < 2; ++i)
        oFile.GetTableData(0)->GetColumn(1)->szSet(oFile.GetTableData(0)->AddRow(EROW_Index, 5 + i), "from file");
    ASSERT_TRUE(oFile.Save("Reload.cdb", false));

    DBS_CTableData* poFlags = m_oDatabase.GetTableData(2);
    CReloadProbe oProbe;
    poFlags->AddChild(&oProbe);
    // Sorts before the reload so that the check further down can show that the reload drops the
    // order.
    poFlags->SortByColumn(1, 1);
    // Takes the description up to the second table, which leaves the part about DYN_all. The file
    // does not name that table, so the reload must leave it untouched.
    const std::string strAllBefore = fnDescribe(m_oDatabase).substr(0, fnDescribe(m_oDatabase).find("table STA_empty"));
    ASSERT_TRUE(m_oDatabase.Load("Reload.cdb"));

    // The table object is refilled and not replaced, so pointers to it and its registered children
    // stay valid across a reload.
    EXPECT_EQ(m_oDatabase.GetTableData(2), poFlags);
    EXPECT_EQ(m_oDatabase.GetNumTables(), 3);
    EXPECT_EQ(poFlags->GetNumRows(), 2);
    EXPECT_EQ(poFlags->GetKeyFromIndex(1), 6);
    EXPECT_STREQ(poFlags->GetColumn(2)->szGet(0), "from file");
    // A column the file lacks is empty; ids and types stay the table's.
    EXPECT_EQ(poFlags->GetColumn(1)->iGet(1), 0);
    EXPECT_EQ(poFlags->GetTableId(), 9);
    EXPECT_EQ(m_oDatabase.GetTable(9 * 256), poFlags);
    EXPECT_FALSE(poFlags->IsSorted());
    EXPECT_EQ(oProbe.m_iReloads, 1);
    EXPECT_EQ(fnDescribe(m_oDatabase).substr(0, strAllBefore.size()), strAllBefore);
    // The probe is a local and goes away before the fixture's database, so the table must let go
    // of it first.
    poFlags->RemoveChild(&oProbe);
}

TEST_F(DatabaseFileTest, AReloadWhoseColumnTypeDiffersChangesNothing)
{
    DBS_CDatabaseData oFile(nullptr);
    // gene_b_on is a boolean in the database and an 8-bit integer here. The row added below would
    // show up in the description if the load had gone part of the way.
    fnBuildDatabase(oFile, {{"GAM_flags", 9, {{"IDflag", EDATATYPE_Int}, {"gene_b_on", EDATATYPE_Int8}}}});
    oFile.GetTableData(0)->AddRow(EROW_Index);
    ASSERT_TRUE(oFile.Save("Mismatch.cdb", false));
    const std::string strBefore = fnDescribe(m_oDatabase);
    LogCapture oLog;
    EXPECT_FALSE(m_oDatabase.Load("Mismatch.cdb"));
    EXPECT_EQ(fnDescribe(m_oDatabase), strBefore);
    EXPECT_TRUE(oLog.m_fn_bContains("column GAM_flags.gene_b_on is of type 4 in the file, 3 in the database"));
}

TEST_F(DatabaseFileTest, AMissingFileIsLoadedFromItsBackupAndRestored)
{
    // Only the backup is written, so Local.cdb is missing when the load asks for it.
    ASSERT_TRUE(m_oDatabase.Save("Local.cdb~", true));
    DBS_CDatabaseData oRead(nullptr);
    ASSERT_TRUE(oRead.Load("Local.cdb"));
    EXPECT_EQ(fnDescribe(oRead), fnDescribe(m_oDatabase));
    ASSERT_TRUE(std::filesystem::exists("Local.cdb"));
    // The bytes are compared, not just the content: the restored file has to be an exact copy of
    // the backup, compression included.
    EXPECT_EQ(fnReadFileBytes("Local.cdb"), fnReadFileBytes("Local.cdb~"));
}

TEST_F(DatabaseFileTest, ARefusedFileFallsBackToItsBackupAndIsLeftAsItIs)
{
    for (const bool bCompressed : {false, true})
    {
        SCOPED_TRACE(bCompressed ? "compressed" : "plain");
        ASSERT_TRUE(m_oDatabase.Save("Local.cdb~", bCompressed));
        std::vector<std::uint8_t> oBytes = fnReadFileBytes("Local.cdb~");
        // One missing byte is enough for a refusal. The plain file loses part of its end tag, and
        // the compressed one fails while being decompressed, hence the two different reports
        // expected below.
        oBytes.pop_back();
        fnWriteFileBytes("Local.cdb", oBytes);
        LogCapture oLog;
        DBS_CDatabaseData oRead(nullptr);
        ASSERT_TRUE(oRead.Load("Local.cdb"));
        EXPECT_EQ(fnDescribe(oRead), fnDescribe(m_oDatabase));
        EXPECT_TRUE(oLog.m_fn_bContains(bCompressed ? "Decompression error" : "refused"));
        // What the damaged file still holds is not replaced by the backup.
        EXPECT_EQ(fnReadFileBytes("Local.cdb"), oBytes);
        EXPECT_EQ(oRead.GetRefusedFiles(), std::vector<std::string>{"Local.cdb"});
        // A load that succeeds through the backup counts as good, even though the file it was
        // asked for is listed as refused.
        EXPECT_FALSE(oRead.HasFailedToLoad());
    }
}

TEST_F(DatabaseFileTest, ADatabaseThatFailedToLoadIsNeverSavedOverTheFilesItRefused)
{
    ASSERT_TRUE(m_oDatabase.Save("Full.cdb", true));
    std::vector<std::uint8_t> oBytes = fnReadFileBytes("Full.cdb");
    oBytes.pop_back();
    fnWriteFileBytes("Local.cdb", oBytes);
    // The backup has to be bad as well, otherwise the load would fall back to it and succeed.
    fnWriteFileBytes("Local.cdb~", {0xFF, 0xFF, 0xFF, 0xFF, 1});

    LogCapture oLog;
    DBS_CDatabaseData oRead(nullptr);
    ASSERT_FALSE(oRead.Load("Local.cdb"));
    EXPECT_TRUE(oRead.HasFailedToLoad());
    // Listed in the order they were tried, the file before its backup.
    EXPECT_EQ(oRead.GetRefusedFiles(), (std::vector<std::string>{"Local.cdb", "Local.cdb~"}));
    // Neither the file nor its backup is written over, however the name is spelt.
    for (const char* szName : {"Local.cdb", "./local.cdb", "Local.cdb~"})
    {
        SCOPED_TRACE(szName);
        EXPECT_FALSE(oRead.Save(szName, true));
        EXPECT_TRUE(oLog.m_fn_bContains(std::string("Database ") + szName + " not saved: it could not be loaded"));
    }
    EXPECT_EQ(fnReadFileBytes("Local.cdb"), oBytes);
    EXPECT_EQ(fnReadFileBytes("Local.cdb~"), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 1}));
    // A further failed load adds to what is kept.
    EXPECT_FALSE(oRead.Load("Local.cdb~"));
    // The second load named only the backup, yet Local.cdb stays protected: refused names add up
    // over failed loads.
    EXPECT_FALSE(oRead.Save("Local.cdb", true));
    // Elsewhere it saves; and once a file loads, the database is a good one again.
    EXPECT_TRUE(oRead.Save("Elsewhere.cdb", true));
    ASSERT_TRUE(oRead.Load("Full.cdb"));
    EXPECT_FALSE(oRead.HasFailedToLoad());
    EXPECT_TRUE(oRead.Save("Local.cdb", true));
    // Saving the same content with the same compression gives the same bytes, so equality shows
    // that the damaged file was really overwritten.
    EXPECT_EQ(fnReadFileBytes("Local.cdb"), fnReadFileBytes("Full.cdb"));
}

TEST_F(DatabaseFileTest, AMissingFileWithoutBackupIsNoFileToKeep)
{
    // A database the scripts fill after a load that found nothing may save under that name.
    LogCapture oLog;
    DBS_CDatabaseData oRead(nullptr);
    EXPECT_FALSE(oRead.Load("New.cdb"));
    // Saving is barred only for files that were found and refused. A missing one has nothing to
    // protect, so its name stays free.
    EXPECT_TRUE(oRead.GetRefusedFiles().empty());
    EXPECT_TRUE(oRead.Save("New.cdb", false));
}

TEST_F(DatabaseFileTest, APipeInPlaceOfTheFileIsRefusedWithoutWaiting)
{
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
    // A loader that simply opened it would hang the test instead of failing it.
    ASSERT_EQ(mkfifo("Piped.cdb", 0600), 0);
    LogCapture oLog;
    DBS_CDatabaseData oRead(nullptr);
    EXPECT_FALSE(oRead.Load("Piped.cdb"));
    EXPECT_TRUE(oLog.m_fn_bContains("not a regular file"));
    EXPECT_EQ(oRead.GetRefusedFiles(), std::vector<std::string>{"Piped.cdb"});
}

TEST_F(DatabaseFileTest, WithoutAGoodFileTheDatabaseStaysAsItWas)
{
    const std::string strBefore = fnDescribe(m_oDatabase);
    LogCapture oLog;
    EXPECT_FALSE(m_oDatabase.Load("Nowhere.cdb"));
    EXPECT_TRUE(oLog.m_fn_bContains("Database Nowhere.cdb not found"));
    // Begins with a valid chunk tag but ends after three of the four bytes of the size word. The
    // backup is bad too, so there is nothing to fall back on.
    fnWriteFileBytes("Bad.cdb", {0xAA, 0xAA, 0xAA, 0xAA, 1, 2, 3});
    fnWriteFileBytes("Bad.cdb~", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_FALSE(m_oDatabase.Load("Bad.cdb"));
    EXPECT_EQ(fnDescribe(m_oDatabase), strBefore);
    // A failed load must not leave an empty file behind under the name it looked for.
    EXPECT_FALSE(std::filesystem::exists("Nowhere.cdb"));
}

TEST_F(DatabaseFileTest, ADatabaseTravelsThroughMemory)
{
    ASSERT_TRUE(m_oDatabase.Save("Memory.cdb", true));
    const std::vector<std::uint8_t> oBytes = fnReadFileBytes("Memory.cdb");
    DBS_CDatabaseData oRead(nullptr);
    oRead.SetName("DATABASE_CLIENT");
    // Takes the bytes of a whole file as saved, compressed here, with no unpacking by the caller.
    ASSERT_TRUE(oRead.LoadFromMemory(oBytes.data(), static_cast<unsigned int>(oBytes.size())));
    EXPECT_EQ(fnDescribe(oRead), fnDescribe(m_oDatabase));
}

TEST_F(DatabaseFileTest, ASaveThatCannotBeWrittenReportsAndLeavesNoFile)
{
    LogCapture oLog;
    // The folder does not exist and saving does not create it.
    EXPECT_FALSE(m_oDatabase.Save("missing/folder/Save.cdb", false));
    EXPECT_FALSE(std::filesystem::exists("missing/folder/Save.cdb"));
}

// A disk that fills up: the save fails, says the disk is full, and the file saved before is
// left whole, with no temporary file beside it; plain or compressed alike.
TEST_F(DatabaseFileTest, AFullDiskIsSaidAsSuchAndLeavesTheOldFileWhole)
{
    SFullDisk oDisk("disk", 256);
    // Mounting a file system may not be permitted where the tests run, so the test is skipped
    // there and not failed.
    if (!oDisk.m_fn_bReady())
        GTEST_SKIP() << "no file system of the test's own can be mounted here";
    const std::string strFile = oDisk.m_fn_strFolder() + "/Local.cdb";
    // The old file has to be saved while there is still room; the disk is filled only afterwards.
    ASSERT_TRUE(m_oDatabase.Save(strFile.c_str(), false));
    const auto fnRead = [](const std::string& _strPath) {
        std::ifstream oFile(_strPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
    };
    const std::string strOld = fnRead(strFile);
    // fnRead gives an empty string for a file it cannot open, so without this check two failed
    // reads would compare as equal.
    ASSERT_FALSE(strOld.empty());
    ASSERT_TRUE(oDisk.m_fn_bFill());

    for (bool bCompress : {false, true})
    {
        LogCapture oLog;
        EXPECT_FALSE(m_oDatabase.Save(strFile.c_str(), bCompress)) << bCompress;
        EXPECT_TRUE(oLog.m_fn_bContains("the disk is full (ENOSPC: No space left on device)")) << oLog.m_fn_strText();
        EXPECT_EQ(fnRead(strFile), strOld) << bCompress;
        // A set, because a directory is listed in no particular order. Besides the saved file only
        // the one that fills the disk may be there, so a leftover temporary file fails the
        // comparison.
        std::set<std::string> setstrFiles;
        for (const auto& roEntry : std::filesystem::directory_iterator(oDisk.m_fn_strFolder()))
            setstrFiles.insert(roEntry.path().filename().string());
        EXPECT_EQ(setstrFiles, (std::set<std::string>{"Local.cdb", "filler"})) << bCompress;
    }
}

// Hand-made files: one table of a key column and a second column, every block given as bytes.
struct SCraftedFile
{
    // The largest table id allowed: with 1 here, a table id of 2 is refused.
    std::int32_t m_iNumOriginalTables = 1;
    std::int32_t m_iTableId = 1;
    // The key cells and the run sizes must each have exactly this many entries.
    std::int32_t m_iNumRows = 2;
    std::int32_t m_iKeyType = EDATATYPE_Int;
    std::vector<std::int32_t> m_oKeys = {1, 2};
    std::int32_t m_iColumnId = 1;
    std::int32_t m_iType = EDATATYPE_String;
    // Bytes per row in the pool, terminating zero included: "a" takes 2 and "bc" takes 3, which
    // makes the 5 bytes of m_oPool.
    std::vector<std::int32_t> m_oSizes = {2, 3};
    std::vector<std::uint8_t> m_oPool = {'a', 0, 'b', 'c', 0};
    // Written in front of the pool and kept apart from m_oPool.size(), so that a case can announce
    // a length the bytes do not have.
    std::int32_t m_iPoolSize = 5;
    bool m_bHasKeyCells = true;
};

// Lays the numbers out as consecutive 32-bit words through the platform writer, in the byte order
// the file uses.
std::vector<std::uint8_t> fnWords(const std::vector<std::int32_t>& _oWords)
{
    std::vector<std::uint8_t> oBytes(4 * _oWords.size());
    for (std::size_t i = 0; i < _oWords.size(); ++i)
        Plat_fnWriteI32(&oBytes[4 * i], _oWords[i]);
    return oBytes;
}

// Writes through the real chunk writer, so the framing is right whatever the fields say and only
// the contents of the blocks can be wrong. The ids are bare numbers, nested as chunk 0, 1, an
// array, 16, 18, an array, then one chunk 32 per column. A failed ASSERT leaves only this
// function, not the test that called it.
void fnWriteCrafted(const char* _szName, const SCraftedFile& _roFile)
{
    Chk_CSave oWriter(nullptr);
    ASSERT_EQ(oWriter.vOpenFile(_szName), C_File_eError_OK);
    auto fnChunk = [&](unsigned int _uiId, const std::vector<std::uint8_t>& _oData, const char* _szDesc = nullptr) {
        oWriter.vOpenChunk(_uiId, _szDesc);
        oWriter.vWrite(_oData.data(), static_cast<unsigned int>(_oData.size()));
        oWriter.vCloseChunk();
    };
    oWriter.vOpenChunk(0, "halvern database");
    fnChunk(2, fnWords({_roFile.m_iNumOriginalTables}));
    oWriter.vOpenChunk(1);
    oWriter.vOpenArray(1);
    oWriter.vOpenChunk(16, "DYN_crafted");
    fnChunk(21, fnWords({_roFile.m_iTableId}));
    fnChunk(17, fnWords({_roFile.m_iNumRows}));
    fnChunk(22, fnWords({2}));
    oWriter.vOpenChunk(18);
    oWriter.vOpenArray(2);
    oWriter.vOpenChunk(32, "IDcrafted");
    fnChunk(36, fnWords({0}));
    fnChunk(33, fnWords({_roFile.m_iKeyType}), "IDcrafted");
    // Leaving the chunk out is not the same as writing an empty one; the reader reports a missing
    // block in its own words.
    if (_roFile.m_bHasKeyCells)
        fnChunk(34, fnWords(_roFile.m_oKeys));
    oWriter.vCloseChunk();
    oWriter.vOpenChunk(32, "gene_crafted");
    fnChunk(36, fnWords({_roFile.m_iColumnId}));
    fnChunk(33, fnWords({_roFile.m_iType}), "gene_crafted");
    fnChunk(34, fnWords(_roFile.m_oSizes));
    // The announced length goes first, then the bytes as they are, with no check that the two
    // agree.
    std::vector<std::uint8_t> oPool = fnWords({_roFile.m_iPoolSize});
    oPool.insert(oPool.end(), _roFile.m_oPool.begin(), _roFile.m_oPool.end());
    fnChunk(35, oPool);
    oWriter.vCloseChunk();
    // Closes in the reverse order of opening: the column array, chunks 18 and 16, the table array,
    // chunks 1 and 0.
    oWriter.vCloseArray();
    oWriter.vCloseChunk();
    oWriter.vCloseChunk();
    oWriter.vCloseArray();
    oWriter.vCloseChunk();
    oWriter.vCloseChunk();
    ASSERT_EQ(oWriter.vCloseFile(), C_File_eError_OK);
}

struct SRefusedCase
{
    const char* m_szWhat;
    // Applied to a fresh, sound SCraftedFile, so each case holds only its own damage.
    std::function<void(SCraftedFile&)> m_fnDamage;
    // A fragment of the expected log text, which ties the refusal to the intended check and not to
    // some earlier one.
    const char* m_szReport;
};

TEST(DatabaseFileRefusal, ACraftedFileThatIsSoundLoads)
{
    // The control for the cases below: the undamaged defaults load, so a refusal there comes from
    // the damage.
    fnWriteCrafted("Sound.cdb", SCraftedFile{});
    DBS_CDatabaseData oRead(nullptr);
    ASSERT_TRUE(oRead.Load("Sound.cdb"));
    // The second text starts where the first run ends, at byte 2 of the pool.
    EXPECT_STREQ(oRead.GetTableData(0)->GetColumn(1)->szGet(1), "bc");
}

TEST(DatabaseFileRefusal, DamagedFilesAreRefusedWithAReport)
{
    // Some values are picked to get past simpler checks. Run sizes -1 and 6 still add up to the 5
    // bytes of the pool. Four zeros are added to the pool because chunks are padded to whole
    // words: 4 + 5 = 9 bytes already take up 12, so up to three extra bytes would look like
    // padding. One list element of 4 bytes does not fill a pool of 5.
    const SRefusedCase aoCases[] = {
        {"key block shorter than the rows", [](SCraftedFile& f) { f.m_oKeys = {1}; }, "column IDcrafted: cells shorter than the rows"},
        {"key block longer than the rows", [](SCraftedFile& f) { f.m_oKeys = {1, 2, 3}; }, "column IDcrafted: cells longer than the rows"},
        {"row count far beyond the cells", [](SCraftedFile& f) { f.m_iNumRows = DBS_MAX_ROWS; }, "column IDcrafted: cells shorter than the rows"},
        {"typed column with rows and no cells", [](SCraftedFile& f) { f.m_bHasKeyCells = false; }, "column IDcrafted has no cells for its rows"},
        {"pool longer than announced", [](SCraftedFile& f) { f.m_oPool.insert(f.m_oPool.end(), {0, 0, 0, 0}); }, "pool longer than announced"},
        {"text running past its run", [](SCraftedFile& f) { f.m_oPool = {'a', 'b', 'b', 'c', 0}; }, "do not match its pool"},
        {"pool larger than its runs", [](SCraftedFile& f) { f.m_oPool.push_back(0); f.m_iPoolSize = 6; }, "pool of 6 bytes"},
        {"pool announced beyond the file", [](SCraftedFile& f) { f.m_iPoolSize = 0x7FFFFFF0; }, "pool of"},
        {"negative run size", [](SCraftedFile& f) { f.m_oSizes = {-1, 6}; }, "wrong size -1"},
        {"key beyond any key map", [](SCraftedFile& f) { f.m_oKeys = {1, DBS_MAX_KEY + 1}; }, "too large"},
        {"keys too sparse to map", [](SCraftedFile& f) { f.m_oKeys = {1, DBS_KEY_MAP_FLOOR + 1}; }, "too sparse to be mapped"},
        {"unknown type", [](SCraftedFile& f) { f.m_iType = 12; }, "unknown type 12"},
        {"key column of floats", [](SCraftedFile& f) { f.m_iKeyType = EDATATYPE_Float; }, "no primary key"},
        {"table id beyond the largest", [](SCraftedFile& f) { f.m_iTableId = 2; }, "wrong table id 2"},
        {"negative row count", [](SCraftedFile& f) { f.m_iNumRows = -2; }, "wrong row count -2"},
        {"absurd row count", [](SCraftedFile& f) { f.m_iNumRows = 1 << 30; }, "wrong row count"},
        {"column id beyond the table's", [](SCraftedFile& f) { f.m_iColumnId = 3; }, "wrong column id 3"},
        {"two columns with one id", [](SCraftedFile& f) { f.m_iColumnId = 0; }, "two columns with id 0"},
        {"list pool cut inside an element", [](SCraftedFile& f) { f.m_iType = EDATATYPE_ListInt; f.m_oSizes = {1, 0}; }, "pool of 5 bytes"},
    };
    for (const SRefusedCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        SCraftedFile oFile;
        roCase.m_fnDamage(oFile);
        fnWriteCrafted("Damaged.cdb", oFile);
        LogCapture oLog;
        DBS_CDatabaseData oRead(nullptr);
        EXPECT_FALSE(oRead.Load("Damaged.cdb"));
        // A refused file leaves nothing behind, not even the tables that were sound up to the
        // damage.
        EXPECT_EQ(oRead.GetNumTables(), 0);
        EXPECT_TRUE(oLog.m_fn_bContains("refused")) << oLog.m_fn_strText();
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport)) << oLog.m_fn_strText();
        // Sizes are checked against the chunk before anything is read or allocated for them.
        EXPECT_FALSE(oLog.m_fn_bContains("Read out of chunk")) << oLog.m_fn_strText();
    }
}

TEST(DatabaseFileRefusal, ARowWithoutKeyIsDroppedAndTheRestLoads)
{
    SCraftedFile oFile;
    // Key 0 is not a valid key. Unlike the damage above, it costs only its own row, and the load
    // still succeeds.
    oFile.m_oKeys = {0, 2};
    fnWriteCrafted("KeyZero.cdb", oFile);
    LogCapture oLog;
    DBS_CDatabaseData oRead(nullptr);
    ASSERT_TRUE(oRead.Load("KeyZero.cdb"));
    ASSERT_EQ(oRead.GetTableData(0)->GetNumRows(), 1);
    // The remaining row moves to index 0 but must keep its own text. The dropped row's run of 2
    // bytes still has to be skipped in the pool, or "a" would be read here.
    EXPECT_STREQ(oRead.GetTableData(0)->GetColumn(1)->szGet(0), "bc");
    EXPECT_TRUE(oLog.m_fn_bContains("Wrong Primary key in table DYN_crafted"));
}

TEST(DatabaseFileRefusal, KeysUpToTheMapsFloorLoad)
{
    SCraftedFile oFile;
    // The largest key that two rows may have. One more is refused as too sparse in the cases
    // above, so the two tests together fix the limit from both sides.
    oFile.m_oKeys = {1, DBS_KEY_MAP_FLOOR};
    fnWriteCrafted("Spread.cdb", oFile);
    DBS_CDatabaseData oRead(nullptr);
    ASSERT_TRUE(oRead.Load("Spread.cdb"));
    EXPECT_EQ(oRead.GetTableData(0)->GetLastKey(), DBS_KEY_MAP_FLOOR);
}

} // namespace
