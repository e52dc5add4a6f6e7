// Whole DDS files: every level of every face, written and read back byte for byte, the header
// read alone, and files whose header disagrees with their bytes.
#include "picture/DdsPicture.h"
#include "picture/DxtCodec.h"

#include "PictureTestSupport.h"

namespace {

// An image whose levels hold bytes counted from a seed (any bytes are valid blocks).
Pic_CDdsImage fnImage(Pic_EDdsFormat _eFormat, std::uint32_t _uiWidth, std::uint32_t _uiHeight, std::uint32_t _uiLevels,
                      std::uint32_t _uiFaces = 1)
{
    Pic_CDdsImage oImage;
    oImage.m_oHeader.m_uiWidth = _uiWidth;
    oImage.m_oHeader.m_uiHeight = _uiHeight;
    oImage.m_oHeader.m_uiLevels = _uiLevels;
    oImage.m_oHeader.m_uiFaces = _uiFaces;
    oImage.m_oHeader.m_eFormat = _eFormat;
    // The seed runs on through all levels and faces instead of restarting, so a level read from
    // the wrong place is unlikely to match. From 1 the bytes go 20, 11, 150: 20 × 13 + 7 = 267,
    // which is 11 in eight bits.
    std::uint8_t uiSeed = 1;
    for (std::uint32_t f = 0; f < _uiFaces; ++f)
        for (std::uint32_t l = 0; l < _uiLevels; ++l)
        {
            // The sides are halved before the size is taken, so each level has the length the
            // codec expects for its format.
            std::vector<std::uint8_t> vecLevel(
                Pic_fnDdsLevelSize(_eFormat, Pic_fnDdsLevelSide(_uiWidth, l), Pic_fnDdsLevelSide(_uiHeight, l)));
            for (std::uint8_t& ruiByte : vecLevel)
                ruiByte = uiSeed = static_cast<std::uint8_t>(uiSeed * 13 + 7);
            // Levels lie face by face: all levels of face 0, then those of face 1. In a cube of 4
            // levels, the top level of face 1 is at index 4.
            oImage.m_avecLevels.push_back(std::move(vecLevel));
        }
    return oImage;
}

} // namespace

TEST(DdsImageTest, FilesWithMipsAndFacesAreWrittenAndReadBackByteForByte)
{
    struct SCase
    {
        const char* m_szName;
        Pic_EDdsFormat m_eFormat;
        std::uint32_t m_uiWidth, m_uiHeight, m_uiLevels, m_uiFaces;
    };
    // Most cases carry the full chain down to 1 × 1: 64 × 32 halves to that in 7 levels. The 12 ×
    // 20 case stops early at 3 × 5, and single.dds has its top level only.
    const SCase aoCases[] = {
        {"rgba8.dds", Pic_EDdsFormat::RGBA32, 16, 8, 5, 1},  {"dxt1.dds", Pic_EDdsFormat::DXT1, 64, 32, 7, 1},
        {"dxt5.dds", Pic_EDdsFormat::DXT5, 32, 32, 6, 1},    {"dxt3.dds", Pic_EDdsFormat::DXT3, 12, 20, 3, 1},
        {"rgb24.dds", Pic_EDdsFormat::RGB24, 5, 3, 3, 1},    {"cube.dds", Pic_EDdsFormat::DXT1, 8, 8, 4, 6},
        {"single.dds", Pic_EDdsFormat::RGBA32, 3, 3, 1, 1},
    };
    for (const SCase& roCase : aoCases)
    {
        const Pic_CDdsImage oImage = fnImage(roCase.m_eFormat, roCase.m_uiWidth, roCase.m_uiHeight, roCase.m_uiLevels, roCase.m_uiFaces);
        ASSERT_TRUE(Pic_fnSaveDDSImage(roCase.m_szName, oImage)) << roCase.m_szName;
        const TPicBytes vecWritten = fnReadPicFile(roCase.m_szName);
        // For dxt1.dds the data is 1024 + 256 + 64 + 16 + 8 + 8 + 8 = 1384 bytes, since a level
        // smaller than 4 × 4 still takes a whole block. With the header the file has 1512.
        EXPECT_EQ(vecWritten.size(), PIC_DDS_HEADER_BYTES + Pic_fnDdsDataSize(oImage.m_oHeader));

        Pic_CDdsImage oRead;
        ASSERT_EQ(Pic_fnLoadDDSImage(roCase.m_szName, oRead), Pic_eDds_OK) << roCase.m_szName;
        EXPECT_EQ(oRead.m_oHeader.m_uiWidth, roCase.m_uiWidth);
        EXPECT_EQ(oRead.m_oHeader.m_uiHeight, roCase.m_uiHeight);
        EXPECT_EQ(oRead.m_oHeader.m_uiLevels, roCase.m_uiLevels);
        EXPECT_EQ(oRead.m_oHeader.m_uiFaces, roCase.m_uiFaces);
        EXPECT_EQ(oRead.m_oHeader.m_eFormat, roCase.m_eFormat);
        EXPECT_EQ(oRead.m_avecLevels, oImage.m_avecLevels) << roCase.m_szName;
        // Encoding what was read must give the same file again, which also covers header bytes
        // that the field comparisons above don't look at.
        EXPECT_EQ(Pic_fnEncodeDDSImage(oRead), vecWritten) << roCase.m_szName;

        // The header alone is read from its 128 bytes.
        Pic_SDdsHeader oHeader;
        ASSERT_EQ(Pic_fnReadDDSHeader(vecWritten.data(), PIC_DDS_HEADER_BYTES, "h.dds", oHeader), Pic_eDds_OK);
        EXPECT_EQ(oHeader.m_uiLevels, roCase.m_uiLevels);
    }
}

TEST(DdsImageTest, LevelsDecodeToPixelsTopRowFirst)
{
    // A 24-bit file in another channel order is stored as blue, green, red.
    TPicBytes vecFile = fnDdsBytes(2, 1, PIC_TEST_DDPF_RGB, nullptr, 24, {0xFF, 0xFF00, 0xFF0000, 0}, {1, 2, 3, 4, 5, 6});
    Pic_CDdsImage oImage;
    ASSERT_EQ(Pic_fnDecodeDDSImage(vecFile.data(), vecFile.size(), "t.dds", oImage), Pic_eDds_OK);
    // The red mask is 0xFF, so the first byte of each pixel is red: 1, 2, 3 becomes 0xFF010203. A
    // format without alpha reads as opaque.
    EXPECT_EQ(Pic_fnDdsLevelPixels(Pic_EDdsFormat::RGB24, oImage.m_avecLevels[0].data(), oImage.m_avecLevels[0].size(), 2, 1),
              (std::vector<std::uint32_t>{0xFF010203u, 0xFF040506u}));
    // A DXT1 level is what the block decoder makes of it.
    const Pic_CDdsImage oDxt = fnImage(Pic_EDdsFormat::DXT1, 4, 4, 1);
    std::array<std::uint32_t, 16> auiBlock{};
    // A 4 × 4 level is exactly one block, so the block's pixel order is also the level's and the
    // two results can be compared directly.
    Pic_fnDecodeDxtBlock(Pic_EDxt::DXT1, oDxt.m_avecLevels[0].data(), auiBlock.data());
    const std::vector<std::uint32_t> vecPixels = Pic_fnDdsLevelPixels(Pic_EDdsFormat::DXT1, oDxt.m_avecLevels[0].data(), oDxt.m_avecLevels[0].size(), 4, 4);
    EXPECT_TRUE(std::equal(vecPixels.begin(), vecPixels.end(), auiBlock.begin()));
}

TEST(DdsImageTest, HeadersThatDisagreeWithTheirBytesAreRefused)
{
    CPictureReports oReports;
    // The full chain of 16 × 16 in DXT1 is 128 + 32 + 8 + 8 + 8 = 184 bytes, which makes a file of
    // 312.
    const TPicBytes vecGood = Pic_fnEncodeDDSImage(fnImage(Pic_EDdsFormat::DXT1, 16, 16, 5));
    ASSERT_FALSE(vecGood.empty());
    // Changes one 32-bit word in a copy, so that each case differs from the good file in that word
    // alone. Offsets count from the start of the file, magic included: 20 is the pitch or top
    // level size, 28 the level count, 84 the FourCC, 112 the cube and volume flags.
    auto fnWith = [&vecGood](std::size_t _uiAt, std::uint32_t _uiValue) {
        TPicBytes vecBytes = vecGood;
        Plat_fnWriteU32(&vecBytes[_uiAt], _uiValue);
        return vecBytes;
    };
    TPicBytes vecRgba = Pic_fnEncodeDDSImage(fnImage(Pic_EDdsFormat::RGBA32, 16, 16, 1));
    Plat_fnWriteU32(&vecRgba[20], 60); // pitch of 15 pixels
    struct SCase
    {
        const char* m_szName;
        TPicBytes m_vecBytes;
        Pic_EDdsResult m_eResult;
    };
    // 16 × 16 can be halved to 5 levels, so 6 is too many, while writing 5 leaves the file as it
    // was and must still load. The top level has 16 blocks of 8 bytes, 128 in all, so a size of 64
    // contradicts the sides. Six faces would need 6 × 184 bytes where the file holds 184.
    const SCase aoCases[] = {
        {"levels beyond the halvings", fnWith(28, 6), Pic_eDds_Damaged},
        {"levels past the end", fnWith(28, 5), Pic_eDds_OK},
        {"a cut level", TPicBytes(vecGood.begin(), vecGood.end() - 1), Pic_eDds_Damaged},
        {"a pitch of another width", vecRgba, Pic_eDds_Damaged},
        {"a top size of other sides", fnWith(20, 64), Pic_eDds_Damaged},
        {"cube flags without six faces", fnWith(112, 0x200 | 0x400), Pic_eDds_Damaged},
        {"a cube of six faces but one level's bytes", fnWith(112, 0x200 | 0xFC00), Pic_eDds_Damaged},
        {"a volume", fnWith(112, 0x200000), Pic_eDds_Unsupported},
        {"another FourCC", fnWith(84, 0x31495441), Pic_eDds_Unsupported},
        {"a header alone", TPicBytes(vecGood.begin(), vecGood.begin() + 128), Pic_eDds_Damaged},
        {"half a header", TPicBytes(vecGood.begin(), vecGood.begin() + 64), Pic_eDds_Damaged},
    };
    for (const SCase& roCase : aoCases)
    {
        // Reports are cleared for each case, so the count checked below belongs to this decode
        // alone.
        oReports.m_fn_vClear();
        Pic_CDdsImage oImage;
        EXPECT_EQ(Pic_fnDecodeDDSImage(roCase.m_vecBytes.data(), roCase.m_vecBytes.size(), "bad.dds", oImage), roCase.m_eResult)
            << roCase.m_szName;
        // Checked both ways: a refused file must leave a report, and an accepted one must leave
        // none.
        EXPECT_EQ(oReports.m_fn_uiCount() > 0, roCase.m_eResult != Pic_eDds_OK) << roCase.m_szName;
        if (roCase.m_eResult != Pic_eDds_OK)
        {
            EXPECT_TRUE(oImage.m_avecLevels.empty()) << roCase.m_szName;
        }
    }
    // Every cut of a good file is read or refused, never read beyond.
    for (std::size_t uiCut = 0; uiCut < vecGood.size(); uiCut += 7)
    {
        Pic_CDdsImage oImage;
        // The cut is a copy of its own length, not the good file with a smaller size passed, so a
        // memory checker can notice a read past the end.
        const TPicBytes vecCut(vecGood.begin(), vecGood.begin() + static_cast<std::ptrdiff_t>(uiCut));
        EXPECT_EQ(Pic_fnDecodeDDSImage(vecCut.data(), vecCut.size(), "cut.dds", oImage), Pic_eDds_Damaged);
    }
    // An image whose levels do not fit its header is not written.
    Pic_CDdsImage oBroken = fnImage(Pic_EDdsFormat::DXT5, 8, 8, 2);
    // The second level is 4 × 4, one DXT5 block of 16 bytes. With 15 it no longer matches what the
    // header asks for.
    oBroken.m_avecLevels[1].pop_back();
    EXPECT_TRUE(Pic_fnEncodeDDSImage(oBroken).empty());
    EXPECT_FALSE(Pic_fnSaveDDSImage("broken.dds", oBroken));
    // The refusal has to come before the file is created, or an empty or partial one would be left
    // behind.
    EXPECT_FALSE(std::filesystem::exists("broken.dds"));
}
