// The DDS reader of the texture quality: which levels each quality skips, what is skipped in
// the file, the formats it does not reduce, cube maps, and files that disagree with their bytes.
#include "render/ConfigurableDDSReader.h"

#include "RenderTestSupport.h"

#include "platform/Endian.h"

namespace {

// What one file gave in both ways of reading. A refused header leaves the position at 0, and a
// refused file leaves the pixel data null.
struct SRead
{
    Render_PPixelData m_poData;
    std::uint64_t m_uiPositionAfterHeader = 0;
    std::uint32_t m_uiHeaderWidth = 0;
    std::uint32_t m_uiHeaderHeight = 0;
};

// Each way gets its own stream over the same bytes, because reading moves the position. The reader
// is shared, so a header read first must not disturb the full read after it, and each file is
// opened twice, which doubles its reports.
SRead fnRead(std::uint32_t _uiQuality, const std::vector<std::uint8_t>& _vecFile)
{
    SRead oRead;
    ConfigurableDDSReader oReader(_uiQuality);
    Render_CImageStream oHeaderStream("t.dds", _vecFile);
    Render_SPixelFormat oFormat;
    bool bMipmapped = false;
    if (oReader.m_fn_bReadHeader(oHeaderStream, oRead.m_uiHeaderWidth, oRead.m_uiHeaderHeight, oFormat, bMipmapped))
        oRead.m_uiPositionAfterHeader = oHeaderStream.m_fn_uiGetPosition();
    Render_CImageStream oStream("t.dds", _vecFile);
    oRead.m_poData = oReader.m_fn_poReadFile(oStream);
    return oRead;
}

} // namespace

// Each row gives the bytes skipped and the size expected after it. The files carry their level
// number in the first byte of each level, so the test can tell which levels were really loaded.
TEST(ConfigurableDDSReaderTest, EachQualitySkipsTheLevelsItShould)
{
    struct SCase
    {
        const char* m_szName;
        std::uint32_t m_uiQuality;
        Pic_EDdsFormat m_eFormat;
        std::uint32_t m_uiWidth, m_uiHeight, m_uiLevels;
        std::uint64_t m_uiSkipped;
        std::uint32_t m_uiLoadedWidth, m_uiLoadedHeight, m_uiLoadedLevels;
    };
    // A DXT1 block of 4 x 4 pixels takes 8 bytes, a DXT5 block 16: level 0 of 1024 x 512 is 256 *
    // 128 * 8 = 262144 bytes and the next 65536. Blocks round up, so 130 x 66 needs 33 * 17. At
    // least one level is kept, a shorter side of 64 is not reduced while 66 is, and qualities 0
    // and 7 skip nothing.
    const SCase aoCases[] = {
        {"quality 1, DXT1 1024 x 512 of 11 levels", 1, Pic_EDdsFormat::DXT1, 1024, 512, 11, 262144, 512, 256, 10},
        {"quality 2, DXT1 1024 x 512 of 11 levels", 2, Pic_EDdsFormat::DXT1, 1024, 512, 11, 262144 + 65536, 256, 128, 9},
        {"quality 2, DXT5 128 x 128 of 2 levels", 2, Pic_EDdsFormat::DXT5, 128, 128, 2, 16384, 64, 64, 1},
        {"quality 1, DXT3 128 x 128 of 1 level", 1, Pic_EDdsFormat::DXT3, 128, 128, 1, 0, 128, 128, 1},
        {"quality 1, 64 x 1024", 1, Pic_EDdsFormat::DXT1, 64, 1024, 11, 0, 64, 1024, 11},
        {"quality 2, 64 x 1024", 2, Pic_EDdsFormat::DXT5, 64, 1024, 11, 0, 64, 1024, 11},
        {"quality 0", 0, Pic_EDdsFormat::DXT1, 1024, 512, 11, 0, 1024, 512, 11},
        {"quality 7", 7, Pic_EDdsFormat::DXT1, 256, 256, 9, 0, 256, 256, 9},
        {"quality 1, sides not of whole blocks", 1, Pic_EDdsFormat::DXT1, 130, 66, 3, 33 * 17 * 8, 65, 33, 2},
    };
    CRenderReports oReports;
    for (const SCase& roCase : aoCases)
    {
        const std::vector<std::uint8_t> vecFile = fnDdsFile(roCase.m_eFormat, roCase.m_uiWidth, roCase.m_uiHeight, roCase.m_uiLevels);
        const SRead oRead = fnRead(roCase.m_uiQuality, vecFile);
        ASSERT_NE(oRead.m_poData, nullptr) << roCase.m_szName << oReports.m_strReports;
        // Reading the header also consumes the skipped levels, so the stream stands at the first
        // level to load.
        EXPECT_EQ(oRead.m_uiPositionAfterHeader, PIC_DDS_HEADER_BYTES + roCase.m_uiSkipped) << roCase.m_szName;
        // The header's answer keeps the file's sides.
        EXPECT_EQ(oRead.m_uiHeaderWidth, roCase.m_uiWidth) << roCase.m_szName;
        EXPECT_EQ(oRead.m_uiHeaderHeight, roCase.m_uiHeight) << roCase.m_szName;
        EXPECT_EQ(oRead.m_poData->m_fn_uiGetWidth(), roCase.m_uiLoadedWidth) << roCase.m_szName;
        EXPECT_EQ(oRead.m_poData->m_fn_uiGetHeight(), roCase.m_uiLoadedHeight) << roCase.m_szName;
        EXPECT_EQ(oRead.m_poData->m_fn_uiGetNumLevels(), roCase.m_uiLoadedLevels) << roCase.m_szName;
        // The levels loaded are the file's levels after those skipped (their bytes count levels).
        const std::uint32_t uiFirst = roCase.m_uiLevels - roCase.m_uiLoadedLevels;
        EXPECT_EQ(oRead.m_poData->m_fn_pui8GetPixels(0)[0], uiFirst + 1) << roCase.m_szName;
        EXPECT_EQ(oRead.m_poData->m_fn_pui8GetPixels(roCase.m_uiLoadedLevels - 1)[0], roCase.m_uiLevels) << roCase.m_szName;
    }
    EXPECT_TRUE(oReports.m_strReports.empty()) << oReports.m_strReports;
}

// Uncompressed formats are not an error: the quality is ignored, the file comes back with its full
// size and levels, and a report is made.
TEST(ConfigurableDDSReaderTest, OtherFormatsAreReportedAndLoadedWhole)
{
    CRenderReports oReports;
    for (Pic_EDdsFormat eFormat : {Pic_EDdsFormat::RGBA32, Pic_EDdsFormat::RGB24})
    {
        const SRead oRead = fnRead(1, fnDdsFile(eFormat, 128, 128, 8));
        ASSERT_NE(oRead.m_poData, nullptr);
        EXPECT_EQ(oRead.m_poData->m_fn_uiGetWidth(), 128u);
        EXPECT_EQ(oRead.m_poData->m_fn_uiGetNumLevels(), 8u);
    }
    // Once per file read (each is read twice above: header alone, then whole).
    EXPECT_EQ(oReports.m_fn_uiCount("Le format du DDS n'est pas reconnu par le ConfigurableDDSReader"), 4u) << oReports.m_strReports;
    EXPECT_TRUE(oReports.m_fn_bSaw("falsex"));
    // At full quality, or without levels, there is nothing to report.
    oReports.m_strReports.clear();
    fnRead(0, fnDdsFile(Pic_EDdsFormat::RGBA32, 128, 128, 8));
    // A single level leaves nothing to skip, so the format is not complained about even at quality
    // 2.
    fnRead(2, fnDdsFile(Pic_EDdsFormat::RGBA32, 128, 128, 1));
    EXPECT_TRUE(oReports.m_strReports.empty()) << oReports.m_strReports;
}

// A DDS cube map stores each face with all its levels before the next face. The large level must
// therefore be skipped again at the start of every face, not once after the header.
TEST(ConfigurableDDSReaderTest, CubeMapsLoseTheSameLevelsOnEveryFace)
{
    const SRead oRead = fnRead(1, fnDdsFile(Pic_EDdsFormat::DXT1, 128, 128, 8, 6));
    ASSERT_NE(oRead.m_poData, nullptr);
    ASSERT_EQ(oRead.m_poData->m_fn_uiGetNumFaces(), 6u);
    EXPECT_EQ(oRead.m_poData->m_fn_uiGetWidth(), 64u);
    EXPECT_EQ(oRead.m_poData->m_fn_uiGetNumLevels(), 7u);
    for (std::uint32_t uiFace = 0; uiFace < 6; ++uiFace)
    {
        // The byte is 16 * face + file level + 1. On face 2 the first loaded level is file level
        // 1, giving 34, and the seventh is file level 7, giving 40.
        EXPECT_EQ(oRead.m_poData->m_fn_pui8GetPixels(0, uiFace)[0], 16 * uiFace + 2) << "face " << uiFace;
        EXPECT_EQ(oRead.m_poData->m_fn_pui8GetPixels(6, uiFace)[0], 16 * uiFace + 8) << "face " << uiFace;
    }
}

// Refusal means null pixel data together with a report, at each quality, whether the damage lies
// in levels that are loaded or skipped.
TEST(ConfigurableDDSReaderTest, FilesThatDisagreeWithTheirBytesAreRefused)
{
    CRenderReports oReports;
    std::vector<std::uint8_t> vecFile = fnDdsFile(Pic_EDdsFormat::DXT1, 1024, 512, 11);
    struct SCase
    {
        const char* m_szName;
        std::vector<std::uint8_t> m_vecBytes;
    };
    std::vector<std::uint8_t> vecLevels = vecFile;
    // Offset 28 of a DDS file holds the level count. A side of 1024 halves to 1 in 11 levels, so
    // 12 cannot be right.
    Plat_fnWriteU32(&vecLevels[28], 12);
    std::vector<std::uint8_t> vecCube = fnDdsFile(Pic_EDdsFormat::DXT1, 128, 128, 8, 6);
    // The cuts run from one missing byte to a file of 100 bytes, shorter than the 128 of a DDS
    // header. The cut at 1000 bytes lies inside level 0, so at qualities 1 and 2 the skipping
    // itself has to notice the end of the file.
    const SCase aoCases[] = {
        {"cut in the last level", std::vector<std::uint8_t>(vecFile.begin(), vecFile.end() - 1)},
        {"cut in the level skipped", std::vector<std::uint8_t>(vecFile.begin(), vecFile.begin() + 1000)},
        {"more levels than the sides halve to", vecLevels},
        {"a cube cut in its last face", std::vector<std::uint8_t>(vecCube.begin(), vecCube.end() - 8)},
        {"a header alone", std::vector<std::uint8_t>(vecFile.begin(), vecFile.begin() + 100)},
    };
    for (const SCase& roCase : aoCases)
        for (std::uint32_t uiQuality : {0u, 1u, 2u})
        {
            // Cleared for each read, so that every refusal has to bring its own report.
            oReports.m_strReports.clear();
            EXPECT_EQ(fnRead(uiQuality, roCase.m_vecBytes).m_poData, nullptr) << roCase.m_szName << " at quality " << uiQuality;
            EXPECT_FALSE(oReports.m_strReports.empty()) << roCase.m_szName;
        }
}
