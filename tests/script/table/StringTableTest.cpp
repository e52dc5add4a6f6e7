/*
 * Checks a table that keeps zero-terminated texts back to back in one buffer and hands out an
 * index for each, so that equal texts share one index. The cases go from adding and growing,
 * through bad indexes and popping, to a save and reload by way of a chunk file. The file helpers
 * nest the table in a chunk with id 4, as the hand-written damaged files must too. Misuse shows in
 * the log, which the fixture captures and the cases search.
 */
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "script/table/StringTable.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StringTableTest : public ::testing::Test
{
protected:
    // Counts over everything captured since the fixture was built, so an expected count of 1 also
    // shows that no earlier step logged the text.
    std::size_t m_fn_uiLogged(const std::string& _strNeedle) const
    {
        return m_oLog.m_fn_uiCount(_strNeedle);
    }

    // Saves _roTable inside a root chunk as the compiled file does, in file _szName.
    static void s_fn_vSave(const VM_CStringTable& _roTable, const char* _szName)
    {
        Chk_CSave oSave(nullptr);
        // ASSERT_EQ needs a void function and leaves only this helper: a failed open ends the
        // save, not the test that called it.
        ASSERT_EQ(oSave.vOpenFile(_szName), C_File_eError_OK);
        oSave.vOpenChunk(4);
        _roTable.Save(oSave);
        oSave.vCloseChunk(4);
        ASSERT_EQ(oSave.vCloseFile(), C_File_eError_OK);
    }

    static bool s_fn_bLoad(VM_CStringTable& _roTable, const char* _szName)
    {
        Chk_CLoad oLoad(nullptr);
        if (oLoad.vOpenFile(_szName) != C_File_eError_OK)
            return false;
        oLoad.vOpenChunk(4);
        const bool bLoaded = _roTable.Load(oLoad);
        // Chunk and file are closed after a refused load as well, hence the result kept in
        // bLoaded.
        oLoad.vCloseChunk(4);
        oLoad.vCloseFile();
        return bLoaded;
    }

    LogCapture m_oLog;
};

} // namespace

TEST_F(StringTableTest, EqualTextsAreStoredOnce)
{
    VM_CStringTable oTable;
    EXPECT_EQ(oTable.AddString("abc"), 0);
    EXPECT_EQ(oTable.GetUsedBytes(), 4);
    EXPECT_EQ(oTable.GetTextCapacity(), 512);
    EXPECT_EQ(oTable.GetOffsetCapacity(), 256);

    EXPECT_EQ(oTable.AddString("abc"), 0);
    EXPECT_EQ(oTable.GetUsedBytes(), 4);
    EXPECT_EQ(oTable.GetNumStrings(), 1);

    // The empty text gets an index like the others and takes just its zero: 4 + 1 = 5 bytes.
    EXPECT_EQ(oTable.AddString(""), 1);
    EXPECT_EQ(oTable.GetUsedBytes(), 5);
    EXPECT_EQ(oTable.FindString("abc"), 0);
    EXPECT_EQ(oTable.FindString("ab"), -1);
    EXPECT_STREQ(oTable.GetString(1), "");
}

TEST_F(StringTableTest, BuffersGrowByTheirRules)
{
    VM_CStringTable oTable;
    // 300 texts of 4 bytes: 1200 bytes (512, then 1024, then 2048) and 300 offsets (256, 512).
    std::vector<std::string> astrTexts;
    for (int i = 0; i < 300; ++i)
    {
        // The numbers 100 to 399 have three digits and none repeats, so each adds 4 bytes and gets
        // index i.
        astrTexts.push_back(std::to_string(100 + i));
        ASSERT_EQ(oTable.AddString(astrTexts.back().c_str()), i);
    }
    EXPECT_EQ(oTable.GetUsedBytes(), 1200);
    EXPECT_EQ(oTable.GetTextCapacity(), 2048);
    EXPECT_EQ(oTable.GetOffsetCapacity(), 512);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(oTable.GetString(i), astrTexts[static_cast<std::size_t>(i)]);
    EXPECT_EQ(m_fn_uiLogged("ASSERT !"), 0u);
}

TEST_F(StringTableTest, TextLongerThanTheFirstBufferIsStoredAndReported)
{
    VM_CStringTable oTable;
    const std::string strLong(600, 'L');
    EXPECT_EQ(oTable.AddString(strLong.c_str()), 0);
    EXPECT_EQ(oTable.GetString(0), strLong);
    // No doubling here: 512 bytes are too few, and the buffer becomes just the text and its zero,
    // 600 + 1.
    EXPECT_EQ(oTable.GetTextCapacity(), 601);
    EXPECT_EQ(m_fn_uiLogged(strLong + " string is too long (601)"), 1u);
    EXPECT_EQ(m_fn_uiLogged("ASSERT ! BUG BUG BUG !!! (0)"), 1u);

    // A text shorter than those already stored only grows the buffer: to twice its size.
    EXPECT_EQ(oTable.AddString(std::string(550, 'M').c_str()), 1);
    // 601 + 551 = 1152 bytes are needed, which twice 601 covers.
    EXPECT_EQ(oTable.GetTextCapacity(), 1202);
    EXPECT_EQ(m_fn_uiLogged("BUG BUG BUG"), 1u);

    // A longer one is reported again, and the buffer grows by the text.
    EXPECT_EQ(oTable.AddString(std::string(1500, 'N').c_str()), 2);
    // Twice 1202 is 2404, short of the 1152 + 1501 = 2653 bytes now needed; 1202 + 1501 = 2703 is
    // enough.
    EXPECT_EQ(oTable.GetTextCapacity(), 1202 + 1501);
    EXPECT_EQ(m_fn_uiLogged("BUG BUG BUG"), 2u);
}

TEST_F(StringTableTest, IndexOutOfRangeGivesEmptyTextAfterTheReport)
{
    VM_CStringTable oTable;
    oTable.AddString("one");
    oTable.AddString("two");
    // With two texts the valid indexes are 0 and 1, so 2 is the first one refused; the caller
    // still gets a readable text, not null.
    EXPECT_STREQ(oTable.GetString(2), "");
    EXPECT_STREQ(oTable.GetString(-1), "");
    EXPECT_EQ(m_fn_uiLogged("ASSERT ! string 2 out of range 2 (_iIndex<m_iNumStrings)"), 1u);
    EXPECT_EQ(m_fn_uiLogged("ASSERT ! string -1 out of range 2"), 1u);

    // 1024 letters is the shortest length that fails the logged condition. The text is reported on
    // reading but still returned whole.
    const std::string strLong(1024, 'x');
    oTable.AddString(strLong.c_str());
    EXPECT_EQ(oTable.GetString(2), strLong);
    EXPECT_EQ(m_fn_uiLogged("ASSERT ! string too long ? (strlen(szString)<1024)"), 1u);
}

TEST_F(StringTableTest, PopRemovesTheLastTextAndItsBytes)
{
    VM_CStringTable oTable;
    oTable.AddString("kept");
    oTable.AddString("popped");
    oTable.PopString();
    EXPECT_EQ(oTable.GetNumStrings(), 1);
    EXPECT_EQ(oTable.GetUsedBytes(), 5);
    EXPECT_EQ(oTable.FindString("popped"), -1);
    // The freed index is given out again, so an index kept from before the pop now names another
    // text.
    EXPECT_EQ(oTable.AddString("new"), 1);
    EXPECT_STREQ(oTable.GetString(1), "new");

    VM_CStringTable oEmpty;
    oEmpty.PopString();
    EXPECT_EQ(oEmpty.GetNumStrings(), 0);
    EXPECT_EQ(m_fn_uiLogged("ASSERT ! cannot pop string (m_iNumStrings>0)"), 1u);
}

TEST_F(StringTableTest, SaveAndLoadKeepEveryIndex)
{
    VM_CStringTable oTable;
    const std::vector<std::string> astrTexts = {"abc", "", "C:/scripts/Main.scr", "abc-longer", "\xE9t\xE9"};
    for (const std::string& roText : astrTexts)
        oTable.AddString(roText.c_str());
    s_fn_vSave(oTable, "strings.chk");

    VM_CStringTable oLoaded;
    oLoaded.AddString("replaced by the load");
    ASSERT_TRUE(s_fn_bLoad(oLoaded, "strings.chk"));
    ASSERT_EQ(oLoaded.GetNumStrings(), static_cast<std::int32_t>(astrTexts.size()));
    for (std::size_t i = 0; i < astrTexts.size(); ++i)
        EXPECT_EQ(oLoaded.GetString(static_cast<std::int32_t>(i)), astrTexts[i]);
    EXPECT_EQ(oLoaded.GetUsedBytes(), oTable.GetUsedBytes());
    // Loading leaves both buffers exactly full, so the next new text has to grow both of them.
    EXPECT_EQ(oLoaded.GetTextCapacity(), oTable.GetUsedBytes());
    EXPECT_EQ(oLoaded.GetOffsetCapacity(), oLoaded.GetNumStrings());

    // A loaded table goes on growing and deduplicating.
    EXPECT_EQ(oLoaded.AddString("abc-longer"), 3);
    EXPECT_EQ(oLoaded.AddString("added after the load"), 5);
    EXPECT_STREQ(oLoaded.GetString(5), "added after the load");

    VM_CStringTable oEmpty;
    s_fn_vSave(oEmpty, "empty.chk");
    // An empty table loads successfully and takes away the six texts held before.
    ASSERT_TRUE(s_fn_bLoad(oLoaded, "empty.chk"));
    EXPECT_EQ(oLoaded.GetNumStrings(), 0);
}

// A damaged file must not leave offsets that point outside the texts.
TEST_F(StringTableTest, DamagedChunksAreRefusedAndTheTableKept)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<char> m_acText;
        std::vector<std::int32_t> m_aiOffsets;
    };
    // In the first case two bytes allow only the offsets 0 and 1, so 2 is past the end. In the
    // third, offset 1 points at the 'b' of "ab" and not at the start of a text. In the fourth,
    // offset 2 starts a text that would be read past the buffer for want of a zero.
    const SCase aoCases[] = {
        {"offset past the texts", {'a', 0}, {0, 2}},
        {"negative offset", {'a', 0}, {-1}},
        {"offset inside a text", {'a', 'b', 0}, {1}},
        {"last text without its zero", {'a', 0, 'b'}, {0, 2}},
        {"offsets without texts", {}, {0}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        {
            Chk_CSave oSave(nullptr);
            ASSERT_EQ(oSave.vOpenFile("damaged.chk"), C_File_eError_OK);
            oSave.vOpenChunk(4);
            oSave.vOpenChunk(VM_CHUNK_STRING_TEXT);
            oSave.vOpenArray(static_cast<unsigned>(roCase.m_acText.size()));
            oSave.vWrite(roCase.m_acText.data(), static_cast<unsigned>(roCase.m_acText.size()));
            oSave.vCloseArray();
            oSave.vCloseChunk();
            oSave.vOpenChunk(VM_CHUNK_STRING_OFFSETS);
            oSave.vOpenArray(static_cast<unsigned>(roCase.m_aiOffsets.size()));
            for (std::int32_t iOffset : roCase.m_aiOffsets)
            {
                // Lowest byte first on any machine: 2 is written as 2, 0, 0, 0 and -1 as four 0xFF
                // bytes.
                const std::uint8_t aucWord[4] = {static_cast<std::uint8_t>(iOffset), static_cast<std::uint8_t>(iOffset >> 8),
                                                 static_cast<std::uint8_t>(iOffset >> 16),
                                                 static_cast<std::uint8_t>(iOffset >> 24)};
                oSave.vWrite(aucWord, 4);
            }
            oSave.vCloseArray();
            oSave.vCloseChunk();
            oSave.vCloseChunk(4);
            ASSERT_EQ(oSave.vCloseFile(), C_File_eError_OK);
        }
        // The table starts with a text so that a refused load which had already emptied or half
        // filled it would show.
        VM_CStringTable oTable;
        oTable.AddString("before");
        EXPECT_FALSE(s_fn_bLoad(oTable, "damaged.chk"));
        EXPECT_EQ(oTable.GetNumStrings(), 1);
        EXPECT_STREQ(oTable.GetString(0), "before");
    }
    EXPECT_EQ(m_fn_uiLogged("damaged string table"), 5u);
}
