// DDS pictures: the 32-bit form and the three block forms decoded bottom row first, and every
// file that must be refused (other formats, damaged, oversized).
#include "picture/DdsPicture.h"

#include "PictureTestSupport.h"

namespace {

// Builds small DDS files in memory and checks the 32-bit pixels, alpha in the top byte, that the
// picture decoder makes of them. The first two helpers make the data part, plain words or colour
// blocks, and fnDdsBytes puts a header in front of it. Decoded pictures hold their bottom row
// first, so most block checks go through fnAt, which takes coordinates from the top. Refused files
// must give the right result code, no pixels and a report, and the last test takes the path
// through a file on disk.
TPicBytes fnU32s(const std::vector<std::uint32_t>& _vecValues)
{
    TPicBytes vecBytes(_vecValues.size() * 4);
    for (std::size_t i = 0; i < _vecValues.size(); ++i)
        Plat_fnWriteU32(&vecBytes[4 * i], _vecValues[i]);
    return vecBytes;
}

// A colour block: two 5:6:5 colours and the 2-bit indices of the 16 pixels, row by row.
TPicBytes fnColorBlock(std::uint16_t _uiC0, std::uint16_t _uiC1, const std::array<int, 16>& _aiIndices)
{
    TPicBytes vecBytes(8, 0);
    Plat_fnWriteU16(&vecBytes[0], _uiC0);
    Plat_fnWriteU16(&vecBytes[2], _uiC1);
    std::uint32_t uiBits = 0;
    // Pixel 0 takes the lowest two bits, so a row of 0, 1, 2, 3 packs into the byte 0xE4. An index
    // above 3 would spill into the next pixel.
    for (int i = 0; i < 16; ++i)
        uiBits |= static_cast<std::uint32_t>(_aiIndices[static_cast<std::size_t>(i)]) << (2 * i);
    Plat_fnWriteU32(&vecBytes[4], uiBits);
    return vecBytes;
}

// Pixel (x, y) counted from the top of the file's picture.
std::uint32_t fnAt(const Pic_CDdsPicture& _roPicture, std::uint32_t _uiX, std::uint32_t _uiY)
{
    // In a 4 × 4 picture the top left pixel is at (4 - 1 - 0) × 4 + 0 = 12. The row must be below
    // the height, as the subtraction is unsigned and would wrap.
    return _roPicture.m_vecPixels[static_cast<std::size_t>(_roPicture.m_uiHeight - 1 - _uiY) * _roPicture.m_uiWidth + _uiX];
}

// Every row runs through all four palette entries, so column x shows entry x whatever the row.
constexpr std::array<int, 16> INDICES_0123 = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

} // namespace

TEST(DdsPictureTest, The32BitFormReadsThroughItsMasksBottomRowFirst)
{
    // Two rows of two: the top row first in the file.
    const TPicBytes vecFile = fnDdsBytes(2, 2, PIC_TEST_DDPF_RGB | PIC_TEST_DDPF_ALPHAPIXELS, nullptr, 32, PIC_TEST_ARGB_MASKS,
                                         fnU32s({0x80FF0000, 0xFF00FF00, 0x000000FF, 0x12345678}));
    Pic_CDdsPicture oPicture;
    ASSERT_EQ(Pic_fnDecodeDDS(vecFile.data(), vecFile.size(), "t.dds", oPicture), Pic_eDds_OK);
    // The file's second row comes first in the result, while the order within a row stays. Alphas
    // are kept as stored, even 0.
    EXPECT_EQ(oPicture.m_vecPixels, (std::vector<std::uint32_t>{0x000000FF, 0x12345678, 0x80FF0000, 0xFF00FF00}));

    // Blue and red swapped in the masks, and no alpha: opaque.
    const TPicBytes vecSwapped = fnDdsBytes(1, 1, PIC_TEST_DDPF_RGB, nullptr, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
                                            fnU32s({0x00112233}));
    // The same picture object is used again, so this decode has to replace the four pixels of the
    // one before.
    ASSERT_EQ(Pic_fnDecodeDDS(vecSwapped.data(), vecSwapped.size(), "t.dds", oPicture), Pic_eDds_OK);
    // The red mask selects the lowest byte, 0x33, and the blue mask 0x11. The alpha mask is filled
    // in, but the alpha flag is not set, so the stored alpha of 0 is ignored and the pixel is
    // opaque.
    EXPECT_EQ(oPicture.m_vecPixels, (std::vector<std::uint32_t>{0xFF332211}));
}

TEST(DdsPictureTest, BlockFormsDecodeTheirPalettesAndAlpha)
{
    // Red (0xF800) and blue (0x001F): four colours when the first is above the second, three
    // and transparent black otherwise (DXT1 only).
    const TPicBytes vecFour = fnColorBlock(0xF800, 0x001F, INDICES_0123);
    const TPicBytes vecThree = fnColorBlock(0x001F, 0xF800, INDICES_0123);
    Pic_CDdsPicture oPicture;

    TPicBytes vecFile = fnDdsBytes(4, 4, PIC_TEST_DDPF_FOURCC, "DXT1", 0, PIC_TEST_NO_MASKS, vecFour);
    ASSERT_EQ(Pic_fnDecodeDDS(vecFile.data(), vecFile.size(), "t.dds", oPicture), Pic_eDds_OK);
    EXPECT_EQ(fnAt(oPicture, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(fnAt(oPicture, 1, 0), 0xFF0000FFu);
    // Entry 2 is two thirds red and one third blue: 510 / 3 = 170 = 0xAA and 255 / 3 = 85 = 0x55.
    // Entry 3 has the shares the other way round.
    EXPECT_EQ(fnAt(oPicture, 2, 0), 0xFFAA0055u);
    EXPECT_EQ(fnAt(oPicture, 3, 3), 0xFF5500AAu);

    vecFile = fnDdsBytes(4, 4, PIC_TEST_DDPF_FOURCC, "DXT1", 0, PIC_TEST_NO_MASKS, vecThree);
    ASSERT_EQ(Pic_fnDecodeDDS(vecFile.data(), vecFile.size(), "t.dds", oPicture), Pic_eDds_OK);
    // With the first colour not above the second, entry 2 is the plain average, 255 / 2 = 127 =
    // 0x7F, and entry 3 is transparent black.
    EXPECT_EQ(fnAt(oPicture, 2, 1), 0xFF7F007Fu);
    EXPECT_EQ(fnAt(oPicture, 3, 1), 0x00000000u);

    // DXT3: explicit 4-bit alphas (pixel i: 0x11 × i); the colour block is always four colours.
    TPicBytes vecDxt3(8, 0);
    // Two pixels share a byte, the even one in the low half: pixels 6 and 7 make the byte 0x76.
    for (int i = 0; i < 16; ++i)
        vecDxt3[static_cast<std::size_t>(i / 2)] |= static_cast<std::uint8_t>(i << (4 * (i % 2)));
    vecDxt3.insert(vecDxt3.end(), vecThree.begin(), vecThree.end());
    vecFile = fnDdsBytes(4, 4, PIC_TEST_DDPF_FOURCC, "DXT3", 0, PIC_TEST_NO_MASKS, vecDxt3);
    ASSERT_EQ(Pic_fnDecodeDDS(vecFile.data(), vecFile.size(), "t.dds", oPicture), Pic_eDds_OK);
    // An alpha of 0 does not clear the colour here: the pixel keeps the blue of entry 0.
    EXPECT_EQ(fnAt(oPicture, 0, 0), 0x000000FFu);
    // Pixel (3, 1) is number 7, hence alpha 0x77. The colours come from vecThree, whose order
    // would make entry 3 transparent black in DXT1; here it is one third blue and two thirds red.
    EXPECT_EQ(fnAt(oPicture, 3, 1), 0x77AA0055u);
    EXPECT_EQ(fnAt(oPicture, 3, 3) >> 24, 0xFFu);

    // DXT5: alphas 255 and 0 interpolated in sevenths; index 1 everywhere but pixel 5 (index 2).
    TPicBytes vecDxt5 = {255, 0, 0, 0, 0, 0, 0, 0};
    // Sixteen indices of 3 bits take 48 bits, and the last is shifted by 45, so 32 bits would not
    // do.
    std::uint64_t uiBits = 0;
    for (int i = 0; i < 16; ++i)
        uiBits |= static_cast<std::uint64_t>(i == 5 ? 2 : 1) << (3 * i);
    // The six index bytes follow the two alphas, lowest byte first.
    for (int i = 0; i < 6; ++i)
        vecDxt5[2 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(uiBits >> (8 * i));
    vecDxt5.insert(vecDxt5.end(), vecFour.begin(), vecFour.end());
    vecFile = fnDdsBytes(4, 4, PIC_TEST_DDPF_FOURCC, "DXT5", 0, PIC_TEST_NO_MASKS, vecDxt5);
    ASSERT_EQ(Pic_fnDecodeDDS(vecFile.data(), vecFile.size(), "t.dds", oPicture), Pic_eDds_OK);
    EXPECT_EQ(fnAt(oPicture, 0, 0), 0x00FF0000u);
    // Pixel 5 is at (1, 1), the only one with index 2. Since the first alpha is above the second,
    // that index is the first of six steps between them.
    EXPECT_EQ(fnAt(oPicture, 1, 1) >> 24, 219u); // (6 × 255 + 0 + 3) / 7
}

TEST(DdsPictureTest, SidesThatAreNotMultiplesOfFourKeepTheirPixels)
{
    TPicBytes vecBlocks;
    for (int i = 0; i < 4; ++i)
    {
        // With all indices 0 a block has a single colour: red for the first block, green for the
        // other three.
        const TPicBytes vecBlock = fnColorBlock(i == 0 ? 0xF800 : 0x07E0, 0, {});
        vecBlocks.insert(vecBlocks.end(), vecBlock.begin(), vecBlock.end());
    }
    const TPicBytes vecFile = fnDdsBytes(5, 6, PIC_TEST_DDPF_FOURCC, "DXT1", 0, PIC_TEST_NO_MASKS, vecBlocks);
    Pic_CDdsPicture oPicture;
    ASSERT_EQ(Pic_fnDecodeDDS(vecFile.data(), vecFile.size(), "t.dds", oPicture), Pic_eDds_OK);
    ASSERT_EQ(oPicture.m_vecPixels.size(), 30u);
    // The picture takes two by two blocks. (3, 3) is the last pixel of the red block and (4, 5)
    // lies in the fourth, so both fail if blocks are misplaced or if columns beyond the width are
    // kept.
    EXPECT_EQ(fnAt(oPicture, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(fnAt(oPicture, 4, 5), 0xFF00FF00u);
}

TEST(DdsPictureTest, FilesThatCannotBeReadAreRefusedWithAReport)
{
    LogCapture oLog;
    const TPicBytes vecBlock = fnColorBlock(0xF800, 0, {});
    struct SCase
    {
        const char* m_szWhat;
        TPicBytes m_vecFile;
        Pic_EDdsResult m_eResult;
    };
    TPicBytes vecBadMagic = fnDdsBytes(4, 4, PIC_TEST_DDPF_FOURCC, "DXT1", 0, PIC_TEST_NO_MASKS, vecBlock);
    vecBadMagic[0] = 'X';
    // The 8 × 4 case needs two blocks and holds one. The DXT2 case has its full 16 bytes, so only
    // its form can be the reason for refusal. Sides of 0x10000 give 2^32 pixels, a count that
    // becomes 0 in 32 bits and must not pass as a small picture.
    const SCase aoCases[] = {
        {"16-bit", fnDdsBytes(1, 1, PIC_TEST_DDPF_RGB, nullptr, 16, PIC_TEST_ARGB_MASKS, TPicBytes(4, 0)), Pic_eDds_Unsupported},
        {"DXT2", fnDdsBytes(4, 4, PIC_TEST_DDPF_FOURCC, "DXT2", 0, PIC_TEST_NO_MASKS, TPicBytes(16, 0)), Pic_eDds_Unsupported},
        {"bad magic", vecBadMagic, Pic_eDds_Damaged},
        {"header cut", TPicBytes(vecBadMagic.begin(), vecBadMagic.begin() + 100), Pic_eDds_Damaged},
        {"data cut", fnDdsBytes(8, 4, PIC_TEST_DDPF_FOURCC, "DXT1", 0, PIC_TEST_NO_MASKS, vecBlock), Pic_eDds_Damaged},
        {"no width", fnDdsBytes(0, 4, PIC_TEST_DDPF_FOURCC, "DXT1", 0, PIC_TEST_NO_MASKS, vecBlock), Pic_eDds_Damaged},
        {"oversized", fnDdsBytes(0x10000, 0x10000, PIC_TEST_DDPF_FOURCC, "DXT1", 0, PIC_TEST_NO_MASKS, vecBlock), Pic_eDds_Damaged},
    };
    for (const SCase& roCase : aoCases)
    {
        Pic_CDdsPicture oPicture;
        // The case's name is passed as the file name, so the report can be looked up by it below.
        EXPECT_EQ(Pic_fnDecodeDDS(roCase.m_vecFile.data(), roCase.m_vecFile.size(), roCase.m_szWhat, oPicture),
                  roCase.m_eResult)
            << roCase.m_szWhat;
        EXPECT_TRUE(oPicture.m_vecPixels.empty()) << roCase.m_szWhat;
        EXPECT_TRUE(oLog.m_fn_bContains(std::string("DDS '") + roCase.m_szWhat) ||
                    oLog.m_fn_bContains(std::string("Damaged DDS ") + roCase.m_szWhat))
            << roCase.m_szWhat;
    }
    // Every truncation of a good file is refused, never read past its end.
    const TPicBytes vecGood = fnDdsBytes(4, 4, PIC_TEST_DDPF_FOURCC, "DXT5", 0, PIC_TEST_NO_MASKS, TPicBytes(16, 7));
    // One DXT5 block is 16 bytes, so the file has 144 and every length from 0 to 143 is tried.
    for (std::size_t uiSize = 0; uiSize < vecGood.size(); ++uiSize)
    {
        Pic_CDdsPicture oPicture;
        TPicBytes vecCut(vecGood.begin(), vecGood.begin() + static_cast<std::ptrdiff_t>(uiSize));
        EXPECT_EQ(Pic_fnDecodeDDS(vecCut.data(), vecCut.size(), "cut", oPicture), Pic_eDds_Damaged) << uiSize;
    }
}

TEST(DdsPictureTest, LoadsFromAFileAndSaysWhenThereIsNone)
{
    fnWritePicFile("a.dds", fnDdsBytes(1, 1, PIC_TEST_DDPF_RGB | PIC_TEST_DDPF_ALPHAPIXELS, nullptr, 32, PIC_TEST_ARGB_MASKS, fnU32s({0x11223344})));
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x10000, "dds test");
    Pic_CDdsPicture oPicture;
    ASSERT_EQ(Pic_fnLoadDDS("a.dds", C_File_eLocation_PLAIN, &oBlock, oPicture), Pic_eDds_OK);
    EXPECT_EQ(oPicture.m_vecPixels, (std::vector<std::uint32_t>{0x11223344}));
    // The picture still holds the pixel of the load before. A failed load must empty it, not leave
    // the old content to be taken for the new.
    EXPECT_EQ(Pic_fnLoadDDS("missing.dds", C_File_eLocation_PLAIN, &oBlock, oPicture), Pic_eDds_NotFound);
    EXPECT_TRUE(oPicture.m_vecPixels.empty());
}
