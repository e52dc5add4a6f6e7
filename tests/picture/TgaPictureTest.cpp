// TGA pictures: each depth, the packed form and mip levels, the placeholder and the list of
// missing names, the size limits, the header's reports, the queries and saving.
#include "picture/PixelOps.h"
#include "picture/TgaPicture.h"

#include "PictureTestSupport.h"

#include <cstddef>

namespace {

// Exercises the picture reader and writer on small TGA files that each test builds byte by byte in
// its working folder, then compares pixels, options and reports with values worked out by hand. A
// typical case writes a file, loads it through the fixture's helper and reads the outcome from the
// shared buffer and options. The helper refills both before a load, so what a case sees comes from
// its own load. Reports pile up in the base fixture's collector, so tests that look for a message
// per case clear it first. The saving tests run the other way and inspect the bytes of the file
// written.
class TgaPictureTest : public PictureFixture
{
protected:
    // Loads with the default options into a buffer of exactly the largest picture allowed.
    Pic_EResult m_fn_eLoad(const char* _szName, std::uint32_t _uiMaxWidth = 64, std::uint32_t _uiMaxHeight = 64,
                           int* _piMipLevel = nullptr, C_File* _poList = nullptr, int _eVerifPowerOf2 = 0)
    {
        // The fill value marks untouched pixels: a test that still finds 0xDEADBEEF knows that the
        // reader wrote nothing there. A limit of 0 would make this buffer empty, so tests without
        // a limit must size their own.
        m_vecPixels.assign(static_cast<std::size_t>(_uiMaxWidth) * _uiMaxHeight, 0xDEADBEEFu);
        // The options carry requests in and results out, so they are rebuilt for each load.
        // Otherwise the width of an earlier picture could pass for the result of this one.
        m_oOptions = Pic_CLoadOptions();
        return m_oReader.m_fn_eLoad(_szName, C_File_eLocation_PLAIN, m_vecPixels.data(), _uiMaxWidth, _uiMaxHeight,
                                    _eVerifPowerOf2, 0, &m_oOptions, _piMipLevel, _poList);
    }

    // The same reader serves all cases of a test, so state wrongly kept from one load can surface
    // in the next.
    Pic_CTGA m_oReader;
    Pic_CLoadOptions m_oOptions;
    // Holds the pixels of the last load, bottom row first; the contents stay valid until the
    // helper runs again or a test reassigns them.
    std::vector<std::uint32_t> m_vecPixels;
};

} // namespace

TEST_F(TgaPictureTest, LoadOptionsKeepTheirFieldsInOrderWithTheirDefaults)
{
    // The layout is pinned at compile time: fifteen fields of four bytes make 60 bytes, and the
    // last one starts at 14 * 4 = 56. Inserting, removing or resizing a field stops the build here
    // instead of shifting the others unnoticed.
    static_assert(sizeof(Pic_CLoadOptions) == 15 * 4);
    static_assert(offsetof(Pic_CLoadOptions, m_uiColorReduction) == 4);
    static_assert(offsetof(Pic_CLoadOptions, m_uiOriginalHeight) == 28);
    static_assert(offsetof(Pic_CLoadOptions, m_bHasMipFiles) == 32);
    static_assert(offsetof(Pic_CLoadOptions, m_uiMipHalvings) == 36);
    static_assert(offsetof(Pic_CLoadOptions, m_bSkipEdgeCopy) == 44);
    static_assert(offsetof(Pic_CLoadOptions, m_fLightness) == 56);
    const Pic_CLoadOptions oOptions;
    EXPECT_EQ(oOptions.m_uiBPP, 0u);
    EXPECT_EQ(oOptions.m_uiColorReduction, 1u);
    EXPECT_EQ(oOptions.m_uiMipHalvings, 0u);
    EXPECT_EQ(oOptions.m_bSkipEdgeCopy, 0u);
    // Negative values leave the colours alone: loads with these defaults return the file's own
    // colours in the tests below, while setting all three fields recolours the picture.
    EXPECT_EQ(oOptions.m_fHue, -1.0f);
    EXPECT_EQ(oOptions.m_fSaturation, -1.0f);
    EXPECT_EQ(oOptions.m_fLightness, -1.0f);
}

TEST_F(TgaPictureTest, EachDepthLoadsAs32BitPixels)
{
    // Two pixels of each depth, bottom row first, with an identification field to skip.
    TPicBytes vecPalette(768, 0);
    // Palette entries take three bytes in the order blue, green, red, so entry 5 starts at 5 * 3 =
    // 15 and entry 255 at 765. Index 5 therefore loads as 0xFF1E140A and index 255, with only its
    // blue set to 1, as 0xFF000001.
    vecPalette[15] = 10; // entry 5: blue 10, green 20, red 30
    vecPalette[16] = 20;
    vecPalette[17] = 30;
    vecPalette[765] = 1;
    struct SCase
    {
        std::uint8_t m_uiDepth;
        TPicBytes m_vecPalette;
        TPicBytes m_vecPixels;
        std::uint32_t m_auiExpected[2];
    };
    // Depths below 32 bits load with alpha 0xFF. In the 16-bit case, bytes FF 7F form 0x7FFF: each
    // 5-bit channel is 31 and becomes 31 * 8 = 0xF8. Bytes 1F 80 form 0x801F, whose set top bit
    // does not change the alpha and whose blue is 31, hence 0xFF0000F8. The 32-bit case keeps its
    // alphas, 40 (0x28) and even 0.
    const SCase aoCases[] = {
        {8, vecPalette, {5, 255}, {0xFF1E140Au, 0xFF000001u}},
        {16, {}, {0xFF, 0x7F, 0x1F, 0x80}, {0xFFF8F8F8u, 0xFF0000F8u}},
        {24, {}, {10, 20, 30, 255, 0, 128}, {0xFF1E140Au, 0xFF8000FFu}},
        {32, {}, {10, 20, 30, 40, 1, 2, 3, 0}, {0x281E140Au, 0x00030201u}},
    };
    for (const SCase& roCase : aoCases)
    {
        STgaLayout oLayout;
        oLayout.m_uiWidth = 2;
        oLayout.m_uiDepth = roCase.m_uiDepth;
        // Three identification bytes sit between the header and the palette or pixels. A reader
        // that did not skip them would take 'i', 'd' and '!' for picture data and every expected
        // colour would be off.
        oLayout.m_vecId = {'i', 'd', '!'};
        oLayout.m_vecPalette = roCase.m_vecPalette;
        oLayout.m_vecPixels = roCase.m_vecPixels;
        fnWritePicFile("pic.tga", fnTgaBytes(oLayout));
        ASSERT_EQ(m_fn_eLoad("pic.tga"), Pic_eResult_OK) << "depth " << int(roCase.m_uiDepth);
        EXPECT_EQ(m_vecPixels[0], roCase.m_auiExpected[0]) << "depth " << int(roCase.m_uiDepth);
        EXPECT_EQ(m_vecPixels[1], roCase.m_auiExpected[1]) << "depth " << int(roCase.m_uiDepth);
        // The picture has two pixels, so the third must still hold the helper's fill value.
        EXPECT_EQ(m_vecPixels[2], 0xDEADBEEFu) << "written beyond the picture";
        EXPECT_EQ(m_oOptions.m_uiBPP, roCase.m_uiDepth);
        EXPECT_EQ(m_oOptions.m_uiWidth, 2u);
        EXPECT_EQ(m_oOptions.m_uiHeight, 1u);
        // The logarithm belongs to the width of 2, so it is 1.
        EXPECT_EQ(m_oOptions.m_uiWidthLog2, 1u);
    }
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(TgaPictureTest, ThePackedFormIsPreferredAndMipLevelsTryTheirOwnFiles)
{
    // The placeholder stays in the folder through all cases, so a case that wrongly finds no
    // picture shows opaque black and not just a failure.
    fnWritePicFile("null.tga", fnTgaFilled(1, 1, 0xFF000000u));
    struct SCase
    {
        const char* m_szCase;
        std::vector<std::pair<const char*, std::uint32_t>> m_vecFiles; // name and colour; packed for ".ctz"
        int m_iLevelIn;
        // The level is passed in and out: 0 on return means that the file of that level was
        // delivered, while an unchanged value means that the picture itself or the placeholder
        // came back.
        int m_iLevelOut;
        std::uint32_t m_uiExpected;
        Pic_EResult m_eResult;
    };
    // Each file has its own colour, so the first pixel tells which one was read. The order shown
    // is the packed level, the plain level, the packed picture, then the plain picture. In "no
    // level file" level 2 is asked for and only level 1 exists: the reader does not settle for
    // level 1 but loads the full picture and leaves the level at 2.
    const SCase aoCases[] = {
        {"packed beside the picture", {{"wall.tga", 0xFF0000FFu}, {"wall.ctz", 0xFF00FF00u}}, 0, 0, 0xFF00FF00u, Pic_eResult_OK},
        {"packed alone", {{"wall.ctz", 0xFF00FF00u}}, 0, 0, 0xFF00FF00u, Pic_eResult_OK},
        {"picture alone", {{"wall.tga", 0xFF0000FFu}}, 0, 0, 0xFF0000FFu, Pic_eResult_OK},
        {"packed level", {{"wall.tga", 1}, {"wall_mip_2.ctz", 0xFF222222u}, {"wall_mip_2.tga", 3}}, 2, 0, 0xFF222222u, Pic_eResult_OK},
        {"plain level", {{"wall.tga", 1}, {"wall_mip_2.tga", 0xFF333333u}}, 2, 0, 0xFF333333u, Pic_eResult_OK},
        {"no level file", {{"wall.tga", 0xFF444444u}, {"wall_mip_1.tga", 5}}, 2, 2, 0xFF444444u, Pic_eResult_OK},
        {"nothing", {}, 2, 2, 0xFF000000u, Pic_eResult_Placeholder},
    };
    for (const SCase& roCase : aoCases)
    {
        // Files of the previous case must go first: a leftover wall.ctz, for example, would win
        // over the wall.tga of "picture alone". Removing a name that does not exist is not an
        // error.
        for (const char* szName : {"wall.tga", "wall.ctz", "wall_mip_1.tga", "wall_mip_2.tga", "wall_mip_2.ctz"})
            std::filesystem::remove(szName);
        for (const auto& [szName, uiColor] : roCase.m_vecFiles)
        {
            const TPicBytes vecPicture = fnTgaFilled(2, 2, uiColor);
            const bool bPacked = std::string(szName).ends_with(".ctz");
            fnWritePicFile(szName, bPacked ? fnPackedBytes(vecPicture) : vecPicture);
        }
        int iLevel = roCase.m_iLevelIn;
        EXPECT_EQ(m_fn_eLoad("wall.tga", 64, 64, &iLevel), roCase.m_eResult) << roCase.m_szCase;
        EXPECT_EQ(iLevel, roCase.m_iLevelOut) << roCase.m_szCase;
        EXPECT_EQ(m_vecPixels[0], roCase.m_uiExpected) << roCase.m_szCase;
    }
}

TEST_F(TgaPictureTest, AMissingPictureIsListedAndReplacedByThePlaceholder)
{
    fnWritePicFile("null.tga", fnTgaFilled(2, 1, 0xFFFF00FFu));
    C_File oList;
    // The caller opens and closes the list; the loads only append to it, which is why both names
    // end up in one file.
    ASSERT_EQ(oList.m_fn_eOpen("missing.txt", C_File_eMode_WRITE_TRUNC_TEXT), C_File_eError_OK);
    EXPECT_EQ(m_fn_eLoad("wall.tga", 64, 64, nullptr, &oList), Pic_eResult_Placeholder);
    EXPECT_EQ(m_fn_eLoad("sub/roof.ctz", 64, 64, nullptr, &oList), Pic_eResult_Placeholder);
    oList.m_fn_eClose();
    const TPicBytes vecList = fnReadPicFile("missing.txt");
    // Names are listed one per line with the .tga extension, even when the packed name was asked
    // for: sub/roof.ctz appears as sub/roof.tga.
    EXPECT_EQ(std::string(vecList.begin(), vecList.end()), "wall.tga\nsub/roof.tga\n");
    EXPECT_EQ(m_vecPixels[0], 0xFFFF00FFu);
    EXPECT_EQ(m_oOptions.m_uiWidth, 2u);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("WARNING ! WARNING: TGA file missing:wall.tga. (eReturn==C_File_eError_OK)"))
        << m_oReports.m_fn_strAll();

    // Without the placeholder nothing is delivered.
    std::filesystem::remove("null.tga");
    m_oReports.m_fn_vClear();
    EXPECT_EQ(m_fn_eLoad("wall.tga"), Pic_eResult_Failed);
    // The helper refilled the buffer before this load, so the placeholder's colour from the
    // earlier loads cannot be mistaken for a result.
    EXPECT_EQ(m_vecPixels[0], 0xDEADBEEFu);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("null.tga not found.")) << m_oReports.m_fn_strAll();
}

TEST_F(TgaPictureTest, SizeLimitsRefuseAPictureWithoutPixels)
{
    struct SCase
    {
        std::uint16_t m_uiWidth;
        std::uint16_t m_uiHeight;
        std::uint32_t m_uiMaxWidth;
        std::uint32_t m_uiMaxHeight;
        const char* m_szReport; // null: it loads
    };
    // A limit of 0 means no limit for that side, but the total still applies: 2048 * 512 is
    // exactly 1024 * 1024 and loads, twice that is refused. 65535 * 65535 = 4294836225 just fits
    // in 32 unsigned bits but is negative as a signed 32-bit number, so a signed comparison would
    // let it through. Sides equal to their limits are accepted, as the last case shows.
    const SCase aoCases[] = {
        {2048, 512, 0, 0, nullptr},
        {2048, 1024, 0, 0, "Bad size. (uiSize<=1024*1024)"},
        {65535, 65535, 0, 0, "Bad size."},
        {64, 32, 32, 0, "Width of the texture is too big for loading. (((_ui32MaxWidth==0)||(uiOriginalWidth<=_ui32MaxWidth)))"},
        {32, 64, 64, 32, "Height of the texture is too big for loading."},
        {32, 32, 32, 32, nullptr},
    };
    for (const SCase& roCase : aoCases)
    {
        m_oReports.m_fn_vClear();
        STgaLayout oLayout;
        oLayout.m_uiWidth = roCase.m_uiWidth;
        oLayout.m_uiHeight = roCase.m_uiHeight;
        oLayout.m_uiDepth = 24;
        // Pictures due to be refused consist of a header alone, so the refusal has to come from
        // the sizes in it. Giving the 65535-square one its pixels would also take about 12.9 GB.
        if (roCase.m_szReport == nullptr)
            oLayout.m_vecPixels.assign(static_cast<std::size_t>(roCase.m_uiWidth) * roCase.m_uiHeight * 3, 0x40);
        fnWritePicFile("big.tga", fnTgaBytes(oLayout));
        // With either limit at 0 the picture may reach the overall maximum, so the buffer takes
        // that size. This is why the fixture's helper, which multiplies the two limits, is not
        // used here.
        const std::uint32_t uiPixels = roCase.m_uiMaxWidth != 0 && roCase.m_uiMaxHeight != 0
                                           ? roCase.m_uiMaxWidth * roCase.m_uiMaxHeight
                                           : PIC_MAX_PIXELS;
        m_vecPixels.assign(uiPixels, 0xDEADBEEFu);
        m_oOptions = Pic_CLoadOptions();
        const Pic_EResult eResult = m_oReader.m_fn_eLoad("big.tga", 0, m_vecPixels.data(), roCase.m_uiMaxWidth,
                                                         roCase.m_uiMaxHeight, 0, 0, &m_oOptions, nullptr, nullptr);
        if (roCase.m_szReport == nullptr)
        {
            EXPECT_EQ(eResult, Pic_eResult_OK) << roCase.m_uiWidth << "x" << roCase.m_uiHeight << m_oReports.m_fn_strAll();
            // The last element of the buffer is grey exactly when the picture fills the buffer.
            // This catches both a load that stops short and one that runs past a smaller picture.
            EXPECT_EQ(m_vecPixels.back() == 0xFF404040u, roCase.m_uiWidth * roCase.m_uiHeight == uiPixels);
            EXPECT_EQ(m_oOptions.m_uiWidth, roCase.m_uiWidth);
        }
        else
        {
            EXPECT_EQ(eResult, Pic_eResult_Failed) << roCase.m_uiWidth << "x" << roCase.m_uiHeight;
            EXPECT_TRUE(m_oReports.m_fn_bSaw(roCase.m_szReport)) << m_oReports.m_fn_strAll();
            EXPECT_EQ(m_vecPixels[0], 0xDEADBEEFu);
            // A refused picture leaves the width at its default of 0, so callers see no size for
            // pixels they did not get.
            EXPECT_EQ(m_oOptions.m_uiWidth, 0u);
        }
    }
}

TEST_F(TgaPictureTest, HeaderFaultsAreReportedAndTheLoadGoesOn)
{
    struct SCase
    {
        std::uint16_t m_uiWidth;
        std::uint16_t m_uiHeight;
        std::uint8_t m_uiImageType;
        std::uint8_t m_uiDescriptor;
        const char* m_szReport;
    };
    // Image types 9 and 10 and the origin bits 0x30 of the descriptor are reported but do not end
    // the load. The sides 3 and 6 are reported because the load below asks for the power of two
    // check; with that argument at 0 the same sizes pass silently.
    const SCase aoCases[] = {
        {2, 2, 10, 0, "Cannot load TGA with RLE encoding."},
        {2, 2, 9, 0, "((a256_ui8Header[2]!=9)&&(a256_ui8Header[2]!=10)&&(a256_ui8Header[2]!=11))"},
        {2, 2, 2, 0x20, "Cannot load TGA with starting coordinates different from lower left : odd.tga. ((a256_ui8Header[17]&0x30)==0)"},
        {3, 2, 2, 0, "Width of the texture is not a power of 2. (((_eVerifPowerOf2==0)||(fn_uiIsPowerOfTwo(uiOriginalWidth))))"},
        {2, 6, 2, 0, "Height of the texture is not a power of 2."},
    };
    for (const SCase& roCase : aoCases)
    {
        m_oReports.m_fn_vClear();
        STgaLayout oLayout;
        oLayout.m_uiWidth = roCase.m_uiWidth;
        oLayout.m_uiHeight = roCase.m_uiHeight;
        oLayout.m_uiImageType = roCase.m_uiImageType;
        oLayout.m_uiDescriptor = roCase.m_uiDescriptor;
        oLayout.m_uiDepth = 32;
        // All bytes are equal, so the first pixel is 0x7F7F7F7F whatever the order of rows or
        // channels, and one expectation serves all cases.
        oLayout.m_vecPixels.assign(static_cast<std::size_t>(roCase.m_uiWidth) * roCase.m_uiHeight * 4, 0x7F);
        fnWritePicFile("odd.tga", fnTgaBytes(oLayout));
        EXPECT_EQ(m_fn_eLoad("odd.tga", 64, 64, nullptr, nullptr, 1), Pic_eResult_OK) << roCase.m_szReport;
        EXPECT_EQ(m_vecPixels[0], 0x7F7F7F7Fu);
        EXPECT_TRUE(m_oReports.m_fn_bSaw(roCase.m_szReport)) << m_oReports.m_fn_strAll();
    }

    // An unknown depth delivers nothing.
    m_oReports.m_fn_vClear();
    STgaLayout oLayout;
    // Unlike the faults above, an unsupported depth leaves no way to turn the bytes into pixels,
    // so the load fails and the buffer stays as it was.
    oLayout.m_uiDepth = 15;
    oLayout.m_vecPixels = {1, 2};
    fnWritePicFile("odd.tga", fnTgaBytes(oLayout));
    EXPECT_EQ(m_fn_eLoad("odd.tga"), Pic_eResult_Failed);
    EXPECT_EQ(m_vecPixels[0], 0xDEADBEEFu);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("Unknown TGA format.")) << m_oReports.m_fn_strAll();
    EXPECT_EQ(m_fn_eLoad(nullptr), Pic_eResult_Failed);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("Null file passed as argument (_szFileName!=NULL)"));
    EXPECT_EQ(m_oReader.m_fn_eLoad("odd.tga", 0, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr), Pic_eResult_Failed);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("Null buffer passed as argument. (_p_ui32ColorBuf!=NULL)"));
}

TEST_F(TgaPictureTest, FormatInfoAndBinaryAlphaReadTheHeader)
{
    struct SCase
    {
        std::uint8_t m_uiDepth;
        TPicBytes m_vecPixels; // one 2 × 1 picture
        int m_eFormat;
        int m_bBinaryAlpha;
    };
    // The 8-bit case puts its 768 palette bytes and its two indices together in the pixel field.
    // Binary alpha requires a 32-bit picture whose alphas are all 0 or 255: 0 with 255 gives 1,
    // 255 with 128 gives 0, and smaller depths give 0.
    const SCase aoCases[] = {
        {8, TPicBytes(768 + 2, 0), Pic_eFormat_8, 0},
        {16, {0, 0, 0, 0}, Pic_eFormat_16, 0},
        {24, {1, 2, 3, 4, 5, 6}, Pic_eFormat_24, 0},
        {32, {1, 2, 3, 0, 4, 5, 6, 255}, Pic_eFormat_32, 1},
        {32, {1, 2, 3, 255, 4, 5, 6, 128}, Pic_eFormat_32, 0},
        {7, {1, 2}, Pic_eFormat_Unknown, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        STgaLayout oLayout;
        oLayout.m_uiWidth = 2;
        oLayout.m_uiDepth = roCase.m_uiDepth;
        oLayout.m_vecId = {'x'};
        oLayout.m_vecPixels = roCase.m_vecPixels;
        fnWritePicFile("info.tga", fnTgaBytes(oLayout));
        EXPECT_EQ(m_oReader.m_fn_eGetFormat("info.tga", C_File_eLocation_PLAIN), roCase.m_eFormat) << int(roCase.m_uiDepth);
        EXPECT_EQ(m_oReader.m_fn_bHasBinaryAlpha("info.tga", C_File_eLocation_PLAIN), roCase.m_bBinaryAlpha)
            << int(roCase.m_uiDepth);
        Pic_CLoadOptions oOptions;
        // Set beforehand so that the 0 expected below proves that the query clears the field; the
        // default would hide a query that leaves it alone.
        oOptions.m_bHasMipFiles = 1;
        EXPECT_EQ(m_oReader.m_fn_eGetInfo("info.tga", C_File_eLocation_PLAIN, &oOptions), Pic_eResult_OK);
        EXPECT_EQ(oOptions.m_uiBPP, roCase.m_uiDepth);
        EXPECT_EQ(oOptions.m_uiWidth, 2u);
        EXPECT_EQ(oOptions.m_uiWidthLog2, 1u);
        EXPECT_EQ(oOptions.m_bHasMipFiles, 0u);
    }
    // A 32-bit picture of more than one block of 256 pixels, whose last alpha is not binary.
    std::vector<std::uint32_t> vecPixels(600, 0xFF000000u);
    // 600 pixels make two full blocks of 256 and a rest of 88. The odd alpha is the very last one,
    // so a scan that stopped after the first block or dropped the partial one would wrongly answer
    // 1.
    vecPixels.back() = 0x7F000000u;
    fnWritePicFile("blocks.tga", fnTga32(600, 1, vecPixels));
    EXPECT_EQ(m_oReader.m_fn_bHasBinaryAlpha("blocks.tga", C_File_eLocation_PLAIN), 0);
    vecPixels.back() = 0x00000000u;
    fnWritePicFile("blocks.tga", fnTga32(600, 1, vecPixels));
    EXPECT_EQ(m_oReader.m_fn_bHasBinaryAlpha("blocks.tga", C_File_eLocation_PLAIN), 1);

    m_oReports.m_fn_vClear();
    EXPECT_EQ(m_oReader.m_fn_eGetFormat("absent.tga", C_File_eLocation_PLAIN), Pic_eFormat_Unknown);
    // A missing file answers 1 here although the depths below 32 bits answer 0, so callers cannot
    // take 1 as proof that the picture exists. Each of the two queries adds one report, hence the
    // count of 2.
    EXPECT_EQ(m_oReader.m_fn_bHasBinaryAlpha("absent.tga", C_File_eLocation_PLAIN), 1);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 2u);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("File not found. (eReturn==C_File_eError_OK)")) << m_oReports.m_fn_strAll();
    // The information of a missing picture is the placeholder's.
    fnWritePicFile("null.tga", fnTgaFilled(4, 8, 0));
    Pic_CLoadOptions oOptions;
    EXPECT_EQ(m_oReader.m_fn_eGetInfo("absent.tga", C_File_eLocation_PLAIN, &oOptions), Pic_eResult_Placeholder);
    // The height of 8 and its logarithm of 3 differ from the width of 4 and its 2, so swapped
    // sides would show.
    EXPECT_EQ(oOptions.m_uiHeight, 8u);
    EXPECT_EQ(oOptions.m_uiHeightLog2, 3u);
}

TEST_F(TgaPictureTest, LoadProcessingHalvesReducesAndRecolours)
{
    fnWritePicFile("grey.tga", fnTgaFilled(16, 16, 0xFF808080u));
    m_vecPixels.assign(16 * 16, 0);
    // The test keeps its own options because the fixture's helper would reset the requests set
    // here to their defaults.
    Pic_CLoadOptions oOptions;
    // A value of 3 halves the picture twice, 16 to 8 to 4, so the field counts one more than the
    // halvings carried out. The original width reported below remains 16.
    oOptions.m_uiMipHalvings = 3;
    oOptions.m_fHue = 0.0f;
    oOptions.m_fSaturation = 1.0f;
    oOptions.m_fLightness = 0.5f;
    ASSERT_EQ(m_oReader.m_fn_eLoad("grey.tga", 0, m_vecPixels.data(), 16, 16, 1, 0, &oOptions, nullptr, nullptr),
              Pic_eResult_OK);
    EXPECT_EQ(oOptions.m_uiWidth, 4u);
    EXPECT_EQ(oOptions.m_uiHeight, 4u);
    EXPECT_EQ(oOptions.m_uiOriginalWidth, 16u);
    EXPECT_EQ(oOptions.m_uiBPP, 32u);
    // Two halvings keep 0x80 and take the alpha to 0xFC; recoloured at lightness
    // 0.5 + (0x80 / 255 - 0.5).
    EXPECT_EQ(m_vecPixels[0], (0xFCu << 24) | (Pic_fnHSLToColor(0.0f, 1.0f, 0.5f + (128.0f / 255.0f - 0.5f)) & 0xFFFFFF));
}

TEST_F(TgaPictureTest, SavesWriteTheHeaderAndRowsAndReadBack)
{
    const std::vector<std::uint32_t> vecPicture = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u, 0x01020304u, 0x05060708u};
    std::vector<std::uint32_t> vecBuffer = vecPicture;
    ASSERT_EQ(m_oReader.m_fn_eSave("saved.tga", 0, vecBuffer.data(), 2, 3, Pic_eSaveFormat_32), Pic_eResult_OK);
    const TPicBytes vecFile = fnReadPicFile("saved.tga");
    // Comparing the whole file checks the header as well as the order of rows, which are written
    // as they lie in the buffer.
    EXPECT_EQ(vecFile, fnTga32(2, 3, vecPicture));
    ASSERT_EQ(m_fn_eLoad("saved.tga"), Pic_eResult_OK);
    EXPECT_EQ(std::vector<std::uint32_t>(m_vecPixels.begin(), m_vecPixels.begin() + 6), vecPicture);

    // The flipped save writes the rows from the last to the first.
    vecBuffer = vecPicture;
    // Rows change places but pixels within a row do not: rows (0,1), (2,3), (4,5) come out as
    // (4,5), (2,3), (0,1).
    ASSERT_EQ(m_oReader.m_fn_eSaveFlipped("flipped.tga", 0, vecBuffer.data(), 2, 3, Pic_eSaveFormat_32), Pic_eResult_OK);
    EXPECT_EQ(fnReadPicFile("flipped.tga"), fnTga32(2, 3, {vecPicture[4], vecPicture[5], vecPicture[2], vecPicture[3],
                                                           vecPicture[0], vecPicture[1]}));

    // 16 bits: the R5G6B5 values become X1R5G5B5 (in the buffer too) and read back expanded.
    std::vector<std::uint32_t> vec16(2, 0);
    // For a 16-bit save the buffer holds packed 16-bit values, not one pixel per 32-bit element,
    // so two pixels fill just the first four bytes.
    auto* pValues = reinterpret_cast<std::uint8_t*>(vec16.data());
    Plat_fnWriteU16(pValues, 0xFFFF);
    Plat_fnWriteU16(pValues + 2, 0xF800);
    ASSERT_EQ(m_oReader.m_fn_eSave("16.tga", 0, vec16.data(), 2, 1, Pic_eSaveFormat_16), Pic_eResult_OK);
    const TPicBytes vec16File = fnReadPicFile("16.tga");
    ASSERT_EQ(vec16File.size(), 18u + 4u);
    EXPECT_EQ(vec16File[16], 16);
    // White 0xFFFF becomes 0x7FFF as green drops from six bits to five. Pure red 0xF800 has its 31
    // in bits 11 to 15, which moves to bits 10 to 14 and gives 0x7C00; on loading, 31 expands to
    // 0xF8.
    EXPECT_EQ(Plat_fnReadU16(&vec16File[18]), 0x7FFF);
    EXPECT_EQ(Plat_fnReadU16(&vec16File[20]), 0x7C00);
    ASSERT_EQ(m_fn_eLoad("16.tga"), Pic_eResult_OK);
    EXPECT_EQ(m_vecPixels[0], 0xFFF8F8F8u);
    EXPECT_EQ(m_vecPixels[1], 0xFFF80000u);

    // Nothing but the destination is left behind.
    for (const auto& roEntry : std::filesystem::directory_iterator("."))
        EXPECT_FALSE(roEntry.path().string().ends_with(".tmp")) << roEntry.path();
}

TEST_F(TgaPictureTest, SaveChecksReportAndRefuseOnlyWhatCannotBeWritten)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bBuffer;
        int m_iWidth;
        int m_iHeight;
        int m_iFormat;
        bool m_bWritten;
        const char* m_szReport;
    };
    // Sides above 4096 are reported yet still written, up to 65535, the largest value the header's
    // 16-bit size fields can hold; 65536 is refused. A negative width is refused, whereas a height
    // of 0 is reported and still leaves a file. Formats 0 and 2 are written and 1 is unknown.
    const SCase aoCases[] = {
        {"wide.tga", true, 4097, 1, 0, true, "Cannot save TGA width is too big (_iWidth<=D_PIC_TgaWidthMax)"},
        {"tall.tga", true, 1, 4097, 0, true, "Cannot save TGA height is too big (_iHeight<=D_PIC_TgaHeightMax)"},
        {"widest.tga", true, 65535, 1, 2, true, "Cannot save TGA width is too big"},
        {"huge.tga", true, 65536, 1, 0, false, "its sides stop at 65535"},
        {"none.tga", false, 2, 2, 0, false, "Null buffer passed as argument (_p_ui32ColorBuf!=NULL)"},
        {"negative.tga", true, -2, 2, 0, false, "Non positive width passed as argument (_iWidth>0)"},
        {"empty.tga", true, 2, 0, 0, true, "Non positive height passed as argument (_iHeight>0)"},
        {"format.tga", true, 2, 2, 1, false, "Unknown TGA format for saving."},
        {nullptr, true, 2, 2, 0, false, "Null file passed as argument (_szFileName!=NULL)"},
    };
    for (const SCase& roCase : aoCases)
    {
        m_oReports.m_fn_vClear();
        // 70000 pixels cover the widest row asked for, 65536, so no case can read beyond the
        // buffer even if a check were to let it through.
        std::vector<std::uint32_t> vecBuffer(70000, 0xFF102030u);
        const Pic_EResult eResult = m_oReader.m_fn_eSave(roCase.m_szName, 0, roCase.m_bBuffer ? vecBuffer.data() : nullptr,
                                                         roCase.m_iWidth, roCase.m_iHeight, roCase.m_iFormat);
        // Building a string from a null pointer is undefined, so the case without a name gets a
        // printable one for its messages.
        const std::string strName = roCase.m_szName != nullptr ? roCase.m_szName : "(null)";
        EXPECT_EQ(eResult == Pic_eResult_OK, roCase.m_bWritten) << strName;
        EXPECT_TRUE(m_oReports.m_fn_bSaw(roCase.m_szReport)) << strName << ": " << m_oReports.m_fn_strAll();
        if (roCase.m_szName != nullptr)
        {
            EXPECT_EQ(std::filesystem::exists(roCase.m_szName), roCase.m_bWritten) << strName;
        }
        if (roCase.m_bWritten && roCase.m_szName != nullptr)
        {
            const TPicBytes vecFile = fnReadPicFile(roCase.m_szName);
            ASSERT_GE(vecFile.size(), 18u);
            EXPECT_EQ(Plat_fnReadU16(&vecFile[12]), roCase.m_iWidth);
            // The file is the 18-byte header plus two or four bytes per pixel: the 65535-wide
            // 16-bit picture takes 18 + 131070 = 131088 bytes, and the one of height 0 is the
            // header alone.
            EXPECT_EQ(vecFile.size(), 18u + static_cast<std::size_t>(roCase.m_iWidth) * roCase.m_iHeight *
                                                (roCase.m_iFormat == 2 ? 2 : 4));
        }
    }
    // A save that cannot be opened is reported; the flipped one writes a log line instead.
    std::vector<std::uint32_t> vecBuffer(4, 0);
    m_oReports.m_fn_vClear();
    EXPECT_EQ(m_oReader.m_fn_eSave("no/such/folder.tga", 0, vecBuffer.data(), 2, 2, 0), Pic_eResult_Failed);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("could not open file no/such/folder.tga")) << m_oReports.m_fn_strAll();
    m_oReports.m_fn_vClear();
    EXPECT_EQ(m_oReader.m_fn_eSaveFlipped("no/such/folder.tga", 0, vecBuffer.data(), 2, 2, 0), Pic_eResult_Failed);
    // The two saves differ in how they fail: both return the failure, but the flipped one adds no
    // report, so its callers have to look at the result.
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);
}

TEST_F(TgaPictureTest, LocationsNameTheFileAsGivenUnderTheRootOrInMemory)
{
    // The root is the scratch folder; the test works one folder below it.
    fnWritePicFile("null.tga", fnTgaFilled(1, 1, 0xFF000000u));
    // Each place gets its own colour under the same relative name, so the first pixel tells which
    // folder the reader used.
    fnWritePicFile("pics/wall.tga", fnTgaFilled(2, 2, 0xFF0000FFu));
    fnWritePicFile("work/pics/wall.tga", fnTgaFilled(2, 2, 0xFF00FF00u));
    fnWritePicFile("work/pics/roof.ctz", fnPackedBytes(fnTgaFilled(2, 2, 0xFF00FFFFu)));
    fnWritePicFile("pics/roof.ctz", fnPackedBytes(fnTgaFilled(2, 2, 0xFFFFFF00u)));
    // The files above are named relative to the scratch folder, so the change of folder has to
    // come after them. From here on "pics/wall.tga" means the green picture as given and the blue
    // one under the root.
    std::filesystem::current_path("work");
    struct SCase
    {
        const char* m_szName;
        int m_iLocation;
        std::uint32_t m_uiExpected;
        Pic_EResult m_eResult;
    };
    // The packed form is looked for at the same location as the picture: roof.tga exists nowhere,
    // yet each location finds its own roof.ctz.
    const SCase aoCases[] = {
        {"pics/wall.tga", C_File_eLocation_PLAIN, 0xFF00FF00u, Pic_eResult_OK},
        {"pics/wall.tga", C_File_eLocation_ROOT, 0xFF0000FFu, Pic_eResult_OK},
        {"pics/roof.tga", C_File_eLocation_PLAIN, 0xFF00FFFFu, Pic_eResult_OK},
        {"pics/roof.tga", C_File_eLocation_ROOT, 0xFFFFFF00u, Pic_eResult_OK},
        // A memory file holds nothing here: the placeholder of the root stands in.
        {"pics/wall.tga", C_File_eLocation_MEMORY, 0xFF000000u, Pic_eResult_Placeholder},
    };
    for (const SCase& roCase : aoCases)
    {
        m_vecPixels.assign(4, 0);
        Pic_CLoadOptions oOptions;
        EXPECT_EQ(m_oReader.m_fn_eLoad(roCase.m_szName, roCase.m_iLocation, m_vecPixels.data(), 2, 2, 1, 0, &oOptions,
                                       nullptr, nullptr),
                  roCase.m_eResult)
            << roCase.m_szName << " at " << roCase.m_iLocation;
        EXPECT_EQ(m_vecPixels[0], roCase.m_uiExpected) << roCase.m_szName << " at " << roCase.m_iLocation;
    }
    // Saves go under the root the same way; none is made in memory.
    std::vector<std::uint32_t> vecBuffer(4, 0xFF123456u);
    EXPECT_EQ(m_oReader.m_fn_eSave("saved.tga", C_File_eLocation_ROOT, vecBuffer.data(), 2, 2, 0), Pic_eResult_OK);
    // Seen from the work folder, the root is one level up. The check that follows makes sure that
    // the save did not also land in the current folder.
    EXPECT_TRUE(std::filesystem::exists("../saved.tga"));
    EXPECT_FALSE(std::filesystem::exists("saved.tga"));
    EXPECT_EQ(m_oReader.m_fn_eSave("saved.tga", C_File_eLocation_MEMORY, vecBuffer.data(), 2, 2, 0), Pic_eResult_Failed);
    EXPECT_FALSE(std::filesystem::exists("saved.tga"));
}
