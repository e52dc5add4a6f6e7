/*
 * Numbers are written into one byte buffer and read back, with single bytes checked as well, since
 * a round trip alone would also pass in the host's own order.
 */
#include "platform/Endian.h"

#include <gtest/gtest.h>

TEST(Endian, WritesLittleEndianWhateverTheHost)
{
    std::uint8_t aucBytes[8] = {};
    Plat_fnWriteU32(aucBytes, 0x11223344u);
    EXPECT_EQ(aucBytes[0], 0x44);
    EXPECT_EQ(aucBytes[3], 0x11);
    EXPECT_EQ(Plat_fnReadU32(aucBytes), 0x11223344u);

    Plat_fnWriteI16(aucBytes, -2);
    EXPECT_EQ(Plat_fnReadI16(aucBytes), -2);
    EXPECT_EQ(Plat_fnReadU16(aucBytes), 0xFFFE);

    Plat_fnWriteF32(aucBytes, 1.0f);
    EXPECT_EQ(Plat_fnReadU32(aucBytes), 0x3F800000u);
    EXPECT_EQ(Plat_fnReadF32(aucBytes), 1.0f);

    Plat_fnWriteF64(aucBytes, -2.5);
    EXPECT_EQ(Plat_fnReadF64(aucBytes), -2.5);
    // As a double, -2.5 is 0xC004000000000000, so its highest byte comes last.
    EXPECT_EQ(aucBytes[7], 0xC0);
}
