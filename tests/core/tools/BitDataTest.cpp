/*
 * Checks a bit stream that packs numbers into fields whose widths are declared per data type. The
 * order of use is: declare the types, clear, write, reset the counter, then read the fields back
 * in the order they were written. One counter serves both writing and reading and moves on by the
 * width of each field. The tests compare the raw words as well as the values read, since the
 * layout is what goes over the wire.
 */
#include "core/tools/BitData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The constructor reports a null block, so the tests pass a non-null address. No block lives
// there, so it must not be dereferenced.
Mem_CBlock* const g_poBlock = reinterpret_cast<Mem_CBlock*>(0x1000);

// The first word of the stream as bytes, in the little-endian order of the wire.
std::uint32_t fnWord(const CBitData& _roData, int _iWord)
{
    // Bytes are stored from the start of the stream, so reaching word n takes 4 * (n + 1) of them.
    std::vector<BYTE> aucBytes(static_cast<std::size_t>(4 * (_iWord + 1)));
    EXPECT_TRUE(_roData.m_fn_bStoreBytes(aucBytes.data(), static_cast<int>(aucBytes.size())));
    const BYTE* puc = &aucBytes[static_cast<std::size_t>(4 * _iWord)];
    // The top byte is made unsigned before the shift; as an int, a value of 0x80 or more would be
    // shifted into the sign bit.
    return puc[0] | (puc[1] << 8) | (puc[2] << 16) | (static_cast<std::uint32_t>(puc[3]) << 24);
}

} // namespace

TEST(BitDataTest, IntegerFields)
{
    // A declaration, the value written, the raw field expected and the value read back, which
    // differs when the offset drops low bits.
    struct SCase
    {
        int m_iSign, m_iEntire, m_iOffset;
        int m_iValue;
        std::uint32_t m_uiField;
        int m_iRead;
    };
    // Fields hold a sign and a magnitude, with the sign in the bit above the magnitude: -5 in 1+7
    // bits is 0x80 | 5 = 0x85. The offset drops low bits before storing: 13 with offset 2 is
    // stored as 3 and read as 12, and -13 becomes 0x10 | 3 = 0x13. The last case has no bits at
    // all and must leave the counter at 0.
    const SCase aoCases[] = {
        {1, 7, 0, -5, 0x85, -5},
        {1, 7, 0, 127, 0x7F, 127},
        {0, 4, 2, 13, 3, 12},
        {1, 4, 2, -13, 0x13, -12},
        {0, 30, 0, 1073741823, 0x3FFFFFFF, 1073741823},
        {1, 30, 0, -1073741823, 0x7FFFFFFF, -1073741823},
        {0, 0, 0, 0, 0, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        CBitData oData(g_poBlock, 1, 8);
        oData.m_fn_vSetDataType(0, roCase.m_iSign, roCase.m_iEntire, 0, roCase.m_iOffset);
        oData.m_fn_vClear();
        oData.m_fn_vWriteInt(roCase.m_iValue, 0);
        // Offset bits are dropped, not sent, so they don't count towards the width.
        EXPECT_EQ(oData.m_fn_iGetCounter(), roCase.m_iSign + roCase.m_iEntire);
        EXPECT_EQ(fnWord(oData, 0), roCase.m_uiField) << roCase.m_iValue;
        oData.m_fn_vResetCounter();
        EXPECT_EQ(oData.m_fn_iReadInt(0), roCase.m_iRead) << roCase.m_iValue;
    }
}

TEST(BitDataTest, FloatFields)
{
    struct SCase
    {
        int m_iSign, m_iEntire, m_iDecimal, m_iOffset;
        float m_fValue;
        std::uint32_t m_uiField;
        float m_fRead;
    };
    // The magnitude is scaled by a power of two and cut, not rounded: 2.5 * 16 = 40 = 0x28, plus
    // the sign bit 0x80 gives 0xA8, and 0.03 * 16 = 0.48 becomes 0. An offset lowers the scale:
    // with 2 decimal bits and offset 1 it is 2, so 100.9 gives 201 and reads as 100.5. The last
    // two cases fill all 32 bits.
    const SCase aoCases[] = {
        {1, 3, 4, 0, -2.5f, 0xA8, -2.5f},
        {1, 3, 4, 0, 0.03f, 0, 0.0f},
        {1, 3, 4, 0, 7.9375f, 0x7F, 7.9375f},
        {0, 8, 2, 1, 100.9f, 201, 100.5f},
        {0, 0, 32, 0, 0.5f, 0x80000000u, 0.5f},
        {1, 30, 1, 0, -1000000.5f, 0x80000000u | 2000001u, -1000000.5f},
    };
    for (const SCase& roCase : aoCases)
    {
        CBitData oData(g_poBlock, 1, 8);
        oData.m_fn_vSetDataType(0, roCase.m_iSign, roCase.m_iEntire, roCase.m_iDecimal, roCase.m_iOffset);
        oData.m_fn_vClear();
        oData.m_fn_vWriteFloat(roCase.m_fValue, 0);
        EXPECT_EQ(fnWord(oData, 0), roCase.m_uiField) << roCase.m_fValue;
        oData.m_fn_vResetCounter();
        EXPECT_EQ(oData.m_fn_fReadFloat(0), roCase.m_fRead) << roCase.m_fValue;
    }
}

TEST(BitDataTest, FieldsCrossWordBoundaries)
{
    // The fields take 20, 1+19 and 30 bits, 70 in all. The second crosses from word 0 to word 1
    // and the third from word 1 to word 2.
    CBitData oData(g_poBlock, 3, 12);
    oData.m_fn_vSetDataType(0, 0, 20, 0, 0);
    oData.m_fn_vSetDataType(1, 1, 19, 0, 0);
    oData.m_fn_vSetDataType(2, 0, 30, 0, 0);
    oData.m_fn_vClear();
    oData.m_fn_vWriteInt(0xABCDE, 0);
    oData.m_fn_vWriteInt(-0x12345, 1);
    oData.m_fn_vWriteInt(0x3456789A, 2);
    EXPECT_EQ(oData.m_fn_iGetCounter(), 70);
    // Field 2 is 0x92345: its low 12 bits top word 0, its high 8 bits start word 1.
    EXPECT_EQ(fnWord(oData, 0), 0x345ABCDEu);
    EXPECT_EQ(fnWord(oData, 1) & 0xFFu, 0x92u);
    // The third field starts at bit 8 of word 1, which takes its low 24 bits; the other 6 go to
    // word 2.
    EXPECT_EQ(fnWord(oData, 1) >> 8, 0x3456789Au & 0xFFFFFFu);
    EXPECT_EQ(fnWord(oData, 2), 0x3456789Au >> 24);

    oData.m_fn_vResetCounter();
    EXPECT_EQ(oData.m_fn_iReadInt(0), 0xABCDE);
    EXPECT_EQ(oData.m_fn_iReadInt(1), -0x12345);
    EXPECT_EQ(oData.m_fn_iReadInt(2), 0x3456789A);
    EXPECT_EQ(oData.m_fn_iGetCounter(), 70);
}

TEST(BitDataTest, AMixedRecordRoundTripsThroughBytes)
{
    CBitData oWriter(g_poBlock, 4, 64);
    // The reader is made with size 0 and still has to accept the whole message when it is loaded.
    CBitData oReader(g_poBlock, 4, 0);
    // Nothing in the bytes describes the fields, so both sides need the same declarations.
    for (CBitData* poData : {&oWriter, &oReader})
    {
        poData->m_fn_vSetDataType(0, 1, 12, 6, 0);
        poData->m_fn_vSetDataType(1, 0, 5, 0, 0);
        poData->m_fn_vSetDataType(2, 1, 15, 0, 3);
        poData->m_fn_vSetDataType(3, 0, 1, 0, 0);
    }
    oWriter.m_fn_vClear();
    // The values are chosen to survive exactly: 3.25 is a multiple of 1/64, and 1000 is a multiple
    // of 8, so the offset of 3 loses nothing.
    for (int i = 0; i < 10; ++i)
    {
        oWriter.m_fn_vWriteFloat(-3.25f * i, 0);
        oWriter.m_fn_vWriteInt(i * 3, 1);
        oWriter.m_fn_vWriteInt(-1000 * i, 2);
        oWriter.m_fn_vWriteInt(i & 1, 3);
    }
    // A record is 19 + 5 + 16 + 1 = 41 bits, so ten take 410 bits, rounded up to 52 bytes.
    const int iBytes = (oWriter.m_fn_iGetCounter() + 7) / 8;
    std::vector<BYTE> aucWire(static_cast<std::size_t>(iBytes));
    ASSERT_TRUE(oWriter.m_fn_bStoreBytes(aucWire.data(), iBytes));
    ASSERT_TRUE(oReader.m_fn_bLoadBytes(aucWire.data(), iBytes));
    // No counter reset is needed here: after loading, reading starts at the first field.
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(oReader.m_fn_fReadFloat(0), -3.25f * i);
        EXPECT_EQ(oReader.m_fn_iReadInt(1), i * 3);
        EXPECT_EQ(oReader.m_fn_iReadInt(2), -1000 * i);
        EXPECT_EQ(oReader.m_fn_iReadInt(3), i & 1);
    }
    EXPECT_EQ(oReader.m_fn_iGetCounter(), oWriter.m_fn_iGetCounter());
}

TEST(BitDataTest, MustSendWidthSumsTheFlaggedTypes)
{
    CBitData oData(g_poBlock, 10, 4);
    oData.m_fn_vSetDataType(0, 1, 8, 0, 0);
    oData.m_fn_vSetDataType(1, 0, 20, 0, 0);
    oData.m_fn_vSetDataType(2, 0, 3, 2, 0);
    oData.m_fn_vSetDataType(9, 0, 4, 0, 0);
    oData.m_fn_vSetMustSend(0, 1);
    oData.m_fn_vSetMustSend(2, 1);
    oData.m_fn_vSetMustSend(9, 1);
    oData.m_fn_vSetMustSend(9, 0);
    EXPECT_TRUE(oData.m_fn_bMustSend(2));
    EXPECT_FALSE(oData.m_fn_bMustSend(1));
    EXPECT_FALSE(oData.m_fn_bMustSend(9));
    // Type 0 gives 1 + 8 and type 2 gives 3 + 2, so 14. Type 1 was never flagged, and type 9 had
    // its flag taken back.
    EXPECT_EQ(oData.m_fn_iGetMustSendBits(), 14);
}

TEST(BitDataTest, WritingPastTheBufferIsRefused)
{
    LogCapture oLog;
    CBitData oData(g_poBlock, 1, 4);
    oData.m_fn_vSetDataType(0, 0, 30, 0, 0);
    oData.m_fn_vClear();
    oData.m_fn_vWriteInt(5, 0);
    // 30 + 30 bits don't fit in 32. The field is refused whole: the counter stays at 30 and the
    // first value is intact.
    oData.m_fn_vWriteInt(6, 0);
    EXPECT_EQ(oData.m_fn_iGetCounter(), 30);
    EXPECT_TRUE(oLog.m_fn_bContains("(m_iNumBitsCounter<=m_iNumBitsAllocated)"));
    EXPECT_EQ(fnWord(oData, 0), 5u);
    oData.m_fn_vResetCounter();
    EXPECT_EQ(oData.m_fn_iReadInt(0), 5);
    // Reading past the end gives 0 and leaves the counter in place too.
    EXPECT_EQ(oData.m_fn_iReadInt(0), 0);
    EXPECT_EQ(oData.m_fn_iGetCounter(), 30);
}

TEST(BitDataTest, AFieldEndingInTheLastWordLeavesMemoryAlone)
{
    // Under AddressSanitizer: a write at a bit offset in the last word must not touch the
    // word after it.
    CBitData oData(g_poBlock, 1, 4);
    oData.m_fn_vSetDataType(0, 0, 4, 0, 0);
    oData.m_fn_vClear();
    for (int i = 0; i < 8; ++i)
        oData.m_fn_vWriteInt(i, 0);
    // Eight fields of 4 bits fill the word exactly, the first one in the lowest bits.
    EXPECT_EQ(fnWord(oData, 0), 0x76543210u);
}

TEST(BitDataTest, OutOfRangeValuesAreReportedAndKeptInTheirField)
{
    LogCapture oLog;
    CBitData oData(g_poBlock, 2, 8);
    oData.m_fn_vSetDataType(0, 0, 4, 0, 0);
    oData.m_fn_vSetDataType(1, 0, 4, 0, 0);
    oData.m_fn_vClear();
    // 20 needs five bits and the field has four; the -3 after it has no sign bit to go to.
    oData.m_fn_vWriteInt(20, 0);
    oData.m_fn_vWriteInt(-3, 0);
    oData.m_fn_vWriteInt(9, 1);
    EXPECT_TRUE(oLog.m_fn_bContains("(abs(_iValue)<1<<(m_iEntireBits+m_iOffset))"));
    EXPECT_TRUE(oLog.m_fn_bContains("((m_iSignBit==1)||(_iValue>=0))"));
    oData.m_fn_vResetCounter();
    // What these two fields hold is left open. They are read only to move the counter on to the
    // third.
    oData.m_fn_iReadInt(0);
    oData.m_fn_iReadInt(0);
    // The neighbouring field is intact.
    EXPECT_EQ(oData.m_fn_iReadInt(1), 9);
}

TEST(BitDataTest, BadDeclarationsAndIndexesAreRefused)
{
    LogCapture oLog;
    CBitData oData(g_poBlock, 2, 8);
    // 1 + 20 + 12 = 33 bits, one more than a word. The next declaration fails on 11 + 20 = 31,
    // above the limit of 30.
    oData.m_fn_vSetDataType(0, 1, 20, 12, 0);
    EXPECT_TRUE(oLog.m_fn_bContains("(_iSignBit+_iEntireBits+_iDecimalBits<=32)"));
    oData.m_fn_vSetDataType(0, 0, 20, 0, 11);
    EXPECT_TRUE(oLog.m_fn_bContains("(_iOffset+_iEntireBits<=30)"));
    EXPECT_FALSE(oData.m_fn_poGetDataType(0)->m_fn_bIsDeclared());

    oData.m_fn_vClear();
    // The type is still undeclared, so the write does nothing and the counter doesn't move.
    oData.m_fn_vWriteInt(1, 0);
    EXPECT_EQ(oData.m_fn_iGetCounter(), 0);
    oData.m_fn_vSetDataType(2, 0, 4, 0, 0);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Bad parameter (_iDataType<m_iNumDataType)"));
    EXPECT_EQ(oData.m_fn_iReadInt(-1), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Bad parameter (_iDataType>=0)"));
}

TEST(BitDataTest, ConstructionChecks)
{
    LogCapture oLog;
    CBitData oOdd(g_poBlock, 1, 6);
    EXPECT_TRUE(oLog.m_fn_bContains("Buffer must be aligned on 4 bytes."));
    // An odd size is reported but kept: 6 bytes are 48 bits.
    EXPECT_EQ(oOdd.m_fn_iGetNumBitsAllocated(), 48);
    // Breaks three limits at once. Each is reported, and the buffer ends up with no bits.
    CBitData oHuge(nullptr, 2000, 64 * 1024 * 1024);
    EXPECT_TRUE(oLog.m_fn_bContains("(_iNumDataType<1024)"));
    EXPECT_TRUE(oLog.m_fn_bContains("(_iBuffersize<=32*1024*1024)"));
    EXPECT_TRUE(oLog.m_fn_bContains("(_poMemBlock)"));
    EXPECT_EQ(oHuge.m_fn_iGetNumBitsAllocated(), 0);
}

TEST(BitDataTest, ClearForBitsZeroesOnlyTheWordsReached)
{
    CBitData oData(g_poBlock, 1, 12);
    oData.m_fn_vSetDataType(0, 0, 30, 0, 0);
    oData.m_fn_vClear();
    // Ninety one bits reach into word 2, so a word that wasn't cleared can be told from one that
    // was.
    for (int i = 0; i < 3; ++i)
        oData.m_fn_vWriteInt(0x3FFFFFFF, 0);
    // 40 bits end inside word 1, so words 0 and 1 are zeroed whole and word 2 is kept.
    oData.m_fn_vClearBits(40);
    EXPECT_EQ(oData.m_fn_iGetCounter(), 0);
    EXPECT_EQ(fnWord(oData, 0), 0u);
    EXPECT_EQ(fnWord(oData, 1), 0u);
    EXPECT_NE(fnWord(oData, 2), 0u);
    // Clearing exactly the whole buffer stays inside it.
    oData.m_fn_vClearBits(96);
    EXPECT_EQ(fnWord(oData, 2), 0u);
}

TEST(BitDataTest, LoadingRefusesDataLongerThanAFixedBuffer)
{
    LogCapture oLog;
    CBitData oData(g_poBlock, 1, 4);
    const BYTE aucData[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(oData.m_fn_bLoadBytes(aucData, 8));
    EXPECT_TRUE(oData.m_fn_bLoadBytes(aucData, 3));
    // Three bytes were loaded, and the fourth byte of the word must be zero.
    EXPECT_EQ(fnWord(oData, 0), 0x030201u);
}
