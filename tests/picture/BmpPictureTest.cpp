// BMP pictures: unpadded rows, mip-level files and their placeholder, longer info headers, the
// header checks, the queries and saving.
#include "picture/BmpPicture.h"
#include "picture/PixelOps.h"

#include "PictureTestSupport.h"

namespace {

// Holds one reader for all loads of a test, along with the pixels and options of the latest load.
// The reports come from PictureFixture and pile up until a test clears them.
class BmpPictureTest : public PictureFixture
{
protected:
    Pic_EResult m_fn_eLoad(const char* _szName, int* _piMipLevel = nullptr, std::uint32_t _uiMax = 16)
    {
        // The marker value shows which pixels a load wrote. The buffer has _uiMax pixels a side,
        // the same limit that is passed to the reader, so a picture within the limit always fits.
        m_vecPixels.assign(static_cast<std::size_t>(_uiMax) * _uiMax, 0xDEADBEEFu);
        // Fresh options keep the sizes of an earlier load from satisfying a later check.
        m_oOptions = Pic_CLoadOptions();
        return m_oReader.m_fn_eLoad(_szName, C_File_eLocation_PLAIN, m_vecPixels.data(), _uiMax, _uiMax, 0, 0,
                                    &m_oOptions, _piMipLevel, nullptr);
    }

    Pic_CBMP m_oReader;
    Pic_CLoadOptions m_oOptions;
    std::vector<std::uint32_t> m_vecPixels;
};

// A 24-bit picture of one colour (0x00RRGGBB).
TPicBytes fnBmpFilled(std::uint32_t _uiWidth, std::uint32_t _uiHeight, std::uint32_t _uiColor)
{
    // Bytes go in as blue, green, red, the order of 24-bit BMP pixels: 0x123456 is stored as 56 34
    // 12. The top byte of the colour is ignored.
    TPicBytes vecPixels;
    for (std::uint32_t i = 0; i < _uiWidth * _uiHeight; ++i)
        vecPixels.insert(vecPixels.end(), {static_cast<std::uint8_t>(_uiColor), static_cast<std::uint8_t>(_uiColor >> 8),
                                           static_cast<std::uint8_t>(_uiColor >> 16)});
    return fnBmpBytes(_uiWidth, _uiHeight, 24, vecPixels);
}

} // namespace

TEST_F(BmpPictureTest, RowsFollowEachOtherWithoutPadding)
{
    // 3 × 2 at 24 bits: the second row starts 9 bytes after the first.
    TPicBytes vecPixels;
    // Each channel has its own range, so swapped channels or shifted rows show up. Pixel 5 has
    // blue 5, green 15 and red 25, which loads as 0xFF190F05.
    for (std::uint8_t i = 0; i < 6; ++i)
        vecPixels.insert(vecPixels.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(10 + i),
                                           static_cast<std::uint8_t>(20 + i)});
    fnWritePicFile("pic.bmp", fnBmpBytes(3, 2, 24, vecPixels));
    ASSERT_EQ(m_fn_eLoad("pic.bmp"), Pic_eResult_OK);
    // The index runs straight through both rows: pixels land in file order, without a vertical
    // flip, and rows are packed at the picture's width of 3, not at the buffer's 16. Alpha is
    // filled with 0xFF.
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(m_vecPixels[i], 0xFF000000u | (20 + i) << 16 | (10 + i) << 8 | i) << i;
    // The seventh pixel keeps the marker, so the load wrote exactly 3 * 2 pixels.
    EXPECT_EQ(m_vecPixels[6], 0xDEADBEEFu);
    EXPECT_EQ(m_oOptions.m_uiWidth, 3u);
    EXPECT_EQ(m_oOptions.m_uiHeight, 2u);
    EXPECT_EQ(m_oOptions.m_uiOriginalWidth, 3u);
    // The logarithm is rounded down: a width of 3 gives 1.
    EXPECT_EQ(m_oOptions.m_uiWidthLog2, 1u);
    EXPECT_EQ(m_oOptions.m_uiBPP, 0u) << "a BMP load leaves the bits per pixel";

    // 16 bits are R5G6B5.
    fnWritePicFile("16.bmp", fnBmpBytes(2, 1, 16, {0xFF, 0xFF, 0xE0, 0x07}));
    ASSERT_EQ(m_fn_eLoad("16.bmp"), Pic_eResult_OK);
    // The channels are shifted up and their low bits stay 0: 0xFFFF has red 31, green 63 and blue
    // 31, which become 0xF8, 0xFC and 0xF8. The second pixel, 0x07E0, is green alone.
    EXPECT_EQ(m_vecPixels[0], 0xFFF8FCF8u);
    EXPECT_EQ(m_vecPixels[1], 0xFF00FC00u);

    // A longer info header (108 bytes) is skipped past.
    fnWritePicFile("v4.bmp", fnBmpBytes(3, 2, 24, vecPixels, 108));
    ASSERT_EQ(m_fn_eLoad("v4.bmp"), Pic_eResult_OK);
    // The last pixel is the telling one: a wrong start of the pixel data would shift every byte up
    // to it.
    EXPECT_EQ(m_vecPixels[5], 0xFF190F05u);
    // Nothing clears the reports in this test, so this covers all three loads.
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(BmpPictureTest, AMipLevelOpensItsOwnFileAndFallsBackToThePlaceholderOnly)
{
    // Each file has a colour of its own, so the first pixel tells which one was opened: blue for
    // the placeholder, red for the base picture, green for level 1.
    fnWritePicFile("null.BMP", fnBmpFilled(1, 1, 0x000000FF));
    fnWritePicFile("pic.bmp", fnBmpFilled(2, 2, 0x00FF0000));
    fnWritePicFile("pic_mml_01.BMP", fnBmpFilled(1, 1, 0x0000FF00));
    struct SCase
    {
        int m_iLevel;
        std::uint32_t m_uiExpected;
        Pic_EResult m_eResult;
    };
    // Level 2 has no file. It must give the blue placeholder and not drop back to level 1 or to
    // the base picture, although both exist.
    for (const SCase& roCase : {SCase{0, 0xFFFF0000u, Pic_eResult_OK}, SCase{1, 0xFF00FF00u, Pic_eResult_OK},
                                SCase{2, 0xFF0000FFu, Pic_eResult_Placeholder}})
    {
        m_oReports.m_fn_vClear();
        // The reader gets a pointer to the level, so a copy is passed and compared with the case
        // afterwards.
        int iLevel = roCase.m_iLevel;
        EXPECT_EQ(m_fn_eLoad("pic.bmp", &iLevel), roCase.m_eResult) << roCase.m_iLevel;
        EXPECT_EQ(iLevel, roCase.m_iLevel) << "the level is never changed";
        EXPECT_EQ(m_vecPixels[0], roCase.m_uiExpected) << roCase.m_iLevel;
        // The missing-file report is expected for the placeholder case and must be absent from the
        // other two. It names the base file, not the file of the level.
        EXPECT_EQ(m_oReports.m_fn_bSaw("WARNING ! WARNING: BMP file missing:pic.bmp. (eReturn==C_File_eError_OK)"),
                  roCase.m_eResult == Pic_eResult_Placeholder)
            << m_oReports.m_fn_strAll();
    }
    // With the placeholder gone too there is nothing left to show, and the result turns from
    // Placeholder into Failed.
    std::filesystem::remove("null.BMP");
    m_oReports.m_fn_vClear();
    EXPECT_EQ(m_fn_eLoad("gone.bmp"), Pic_eResult_Failed);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("null.Bmp not found.")) << m_oReports.m_fn_strAll();
}

TEST_F(BmpPictureTest, HeaderChecksReportAndRefuse)
{
    struct SCase
    {
        const char* m_szCase;
        TPicBytes m_vecFile;
        Pic_EResult m_eResult;
        const char* m_szReport;
    };
    TPicBytes vecWrongType = fnBmpFilled(1, 1, 0x123456);
    // Spoils the first byte of the file's type mark, leaving the rest of the file valid.
    vecWrongType[0] = 'X';
    TPicBytes vecOldHeader = fnBmpFilled(1, 1, 0x123456);
    // The info header begins at offset 14, after the file header, with its own size; 12 is below
    // the 40 bytes the check asks for.
    Plat_fnWriteU32(&vecOldHeader[14], 12);
    // The first two cases are reported but still load; the others refuse. 2048 * 1024 is twice the
    // limit of 1024 * 1024. The top-down height is -1 as a signed number, but is taken as unsigned
    // and so fails as too large. A side of 32 passes the area check and fails against the 16 that
    // m_fn_eLoad allows.
    const SCase aoCases[] = {
        {"wrong type", vecWrongType, Pic_eResult_OK, "Cannot read this type of BMP. (stFileHeader.FileType==PIC_BMP_Type)"},
        {"old header", vecOldHeader, Pic_eResult_OK, "Cannot read previous version of BMP 2.0. (stHeader.biSize>=INFOHEADERSIZE)"},
        {"32 bits", fnBmpBytes(1, 1, 32, {1, 2, 3, 4}), Pic_eResult_Failed, "Unknown Bmp format. (((uiBPP==16)||(uiBPP==24)))"},
        {"8 bits", fnBmpBytes(1, 1, 8, {1}), Pic_eResult_Failed, "Cannot read this type of BMP. (((uiBPP==16)||(uiBPP==24)))"},
        {"too large", fnBmpBytes(2048, 1024, 24, {}), Pic_eResult_Failed, "Bad size. (uiSize<=1024*1024)"},
        // Sides whose 32-bit product would wrap to 0.
        {"wrapping", fnBmpBytes(65536, 65536, 24, {}), Pic_eResult_Failed, "Bad size."},
        {"top-down", fnBmpBytes(1, 0xFFFFFFFFu, 24, {}), Pic_eResult_Failed, "Bad size."},
        {"wide", fnBmpBytes(32, 1, 24, {}), Pic_eResult_Failed, "Width of the texture is too big for loading."},
        {"tall", fnBmpBytes(1, 32, 24, {}), Pic_eResult_Failed, "Height of the texture is too big for loading."},
    };
    for (const SCase& roCase : aoCases)
    {
        // Several cases share the same report text, so without clearing, an earlier case could
        // satisfy a later one.
        m_oReports.m_fn_vClear();
        fnWritePicFile("case.bmp", roCase.m_vecFile);
        EXPECT_EQ(m_fn_eLoad("case.bmp"), roCase.m_eResult) << roCase.m_szCase;
        EXPECT_TRUE(m_oReports.m_fn_bSaw(roCase.m_szReport)) << roCase.m_szCase << ": " << m_oReports.m_fn_strAll();
        // A case that loads must give the right colour in spite of its report; a refused one must
        // leave the buffer untouched.
        if (roCase.m_eResult == Pic_eResult_OK)
            EXPECT_EQ(m_vecPixels[0], 0xFF123456u) << roCase.m_szCase;
        else
            EXPECT_EQ(m_vecPixels[0], 0xDEADBEEFu) << roCase.m_szCase;
    }
}

TEST_F(BmpPictureTest, InfoFormatAndBinaryAlphaReadTheHeaders)
{
    fnWritePicFile("pic.bmp", fnBmpFilled(4, 2, 0));
    Pic_CLoadOptions oOptions;
    EXPECT_EQ(m_oReader.m_fn_eGetInfo("pic.bmp", C_File_eLocation_PLAIN, &oOptions), Pic_eResult_OK);
    EXPECT_EQ(oOptions.m_uiWidth, 4u);
    EXPECT_EQ(oOptions.m_uiHeight, 2u);
    EXPECT_EQ(oOptions.m_uiWidthLog2, 2u);
    EXPECT_EQ(oOptions.m_uiHeightLog2, 1u);
    EXPECT_EQ(oOptions.m_bHasMipFiles, 0u);
    // Level 2 alone is enough to set the flag: no file for level 1 exists here. The base file and
    // the options object are the same as before, so only the new file can change the answer.
    fnWritePicFile("pic_mml_02.BMP", fnBmpFilled(1, 1, 0));
    EXPECT_EQ(m_oReader.m_fn_eGetInfo("pic.bmp", C_File_eLocation_PLAIN, &oOptions), Pic_eResult_OK);
    EXPECT_EQ(oOptions.m_bHasMipFiles, 1u);

    struct SCase
    {
        std::uint16_t m_uiBPP;
        TPicBytes m_vecPixels;
        int m_eFormat;
        int m_bBinaryAlpha;
    };
    // The 32-bit cases have no known format, yet their alpha is still examined: a fourth byte of
    // 255 counts as binary, 7 does not. Pictures of 24 and 16 bits answer 0.
    const SCase aoCases[] = {
        {24, {1, 2, 3}, Pic_eFormat_24, 0},
        {16, {1, 2}, Pic_eFormat_16, 0},
        {32, {1, 2, 3, 255}, Pic_eFormat_Unknown, 1},
        {32, {1, 2, 3, 7}, Pic_eFormat_Unknown, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        fnWritePicFile("q.bmp", fnBmpBytes(1, 1, roCase.m_uiBPP, roCase.m_vecPixels));
        EXPECT_EQ(m_oReader.m_fn_eGetFormat("q.bmp", C_File_eLocation_PLAIN), roCase.m_eFormat) << roCase.m_uiBPP;
        EXPECT_EQ(m_oReader.m_fn_bHasBinaryAlpha("q.bmp", C_File_eLocation_PLAIN), roCase.m_bBinaryAlpha) << roCase.m_uiBPP;
    }
    m_oReports.m_fn_vClear();
    // A file that cannot be opened answers 1, the same as a picture with binary alpha, so this
    // answer alone does not show that the file exists.
    EXPECT_EQ(m_oReader.m_fn_bHasBinaryAlpha("absent.bmp", C_File_eLocation_PLAIN), 1);
    EXPECT_EQ(m_oReader.m_fn_eGetFormat("absent.bmp", C_File_eLocation_PLAIN), Pic_eFormat_Unknown);
    // The two failed queries leave two reports in all.
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 2u) << m_oReports.m_fn_strAll();
}

TEST_F(BmpPictureTest, SavesWriteTheHeadersAndUnpaddedPixels)
{
    // A 2 × 2 save of 32-bit pixels: 54 bytes of headers and 12 of pixels.
    std::vector<std::uint32_t> vecBuffer = {0xFF010203u, 0xFF040506u, 0xFF070809u, 0xFF0A0B0Cu};
    // The 32-bit buffer is saved as 24 bits, dropping alpha: 2 * 2 * 3 gives the 12 bytes. Rows
    // padded to 4 bytes would take 16.
    ASSERT_EQ(m_oReader.m_fn_eSave("two.bmp", 0, vecBuffer.data(), 2, 2, Pic_eSaveFormat_32), Pic_eResult_OK);
    const TPicBytes vecFile = fnReadPicFile("two.bmp");
    ASSERT_EQ(vecFile.size(), 54u + 12u);
    struct SField
    {
        std::size_t m_uiOffset;
        int m_iSize;
        std::uint32_t m_uiValue;
    };
    // Each entry is an offset, a size in bytes and the expected little-endian value. The file size
    // 66 is 54 + 12, and the pixels start at 54, which is the 14-byte file header plus the 40-byte
    // info header.
    const SField aoFields[] = {{0, 2, 0x4D42}, {2, 4, 66},  {6, 4, 0},  {10, 4, 54}, {14, 4, 40},   {18, 4, 2},
                               {22, 4, 2},     {26, 2, 1},  {28, 2, 24}, {30, 4, 0}, {34, 4, 0},    {38, 4, 2834},
                               {42, 4, 2834},  {46, 4, 0},  {50, 4, 0}};
    for (const SField& roField : aoFields)
        EXPECT_EQ(roField.m_iSize == 2 ? Plat_fnReadU16(&vecFile[roField.m_uiOffset]) : Plat_fnReadU32(&vecFile[roField.m_uiOffset]),
                  roField.m_uiValue)
            << "offset " << roField.m_uiOffset;
    // 0xFF010203 is written as 3, 2, 1: blue first. The rows keep the order of the buffer,
    // matching what the reader expects.
    EXPECT_EQ(TPicBytes(vecFile.begin() + 54, vecFile.end()), (TPicBytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
    ASSERT_EQ(m_fn_eLoad("two.bmp"), Pic_eResult_OK);
    EXPECT_EQ(m_vecPixels[3], 0xFF0A0B0Cu);

    // Type 1 writes 3-byte pixels as they are.
    TPicBytes vecPacked = {1, 2, 3, 4, 5, 6};
    // The save takes 32-bit elements, so the 6 packed bytes are copied into two of them; the last
    // 2 bytes are spare and must not reach the file.
    std::vector<std::uint32_t> vecRaw(2, 0);
    std::memcpy(vecRaw.data(), vecPacked.data(), vecPacked.size());
    ASSERT_EQ(m_oReader.m_fn_eSave("raw.bmp", 0, vecRaw.data(), 2, 1, Pic_eSaveFormat_24), Pic_eResult_OK);
    const TPicBytes vecRawFile = fnReadPicFile("raw.bmp");
    EXPECT_EQ(TPicBytes(vecRawFile.begin() + 54, vecRawFile.end()), vecPacked);

    // 16 bits are written as X1R5G5B5 and read back through the R5G6B5 expansion.
    std::vector<std::uint32_t> vec16(1, 0);
    // Two 16-bit pixels share the single 32-bit element, at byte offsets 0 and 2.
    auto* pValues = reinterpret_cast<std::uint8_t*>(vec16.data());
    Plat_fnWriteU16(pValues, 0xFFFF);
    Plat_fnWriteU16(pValues + 2, 0xF81F);
    ASSERT_EQ(m_oReader.m_fn_eSave("16.bmp", 0, vec16.data(), 2, 1, Pic_eSaveFormat_16), Pic_eResult_OK);
    const TPicBytes vec16File = fnReadPicFile("16.bmp");
    ASSERT_EQ(vec16File.size(), 54u + 4u);
    EXPECT_EQ(Plat_fnReadU16(&vec16File[28]), 16);
    // Green loses its lowest bit and red moves down by one: 0xFFFF becomes 0x7FFF. In the next
    // pixel 0xF81F has red 31, green 0 and blue 31, giving 31 << 10 | 31, which is 0x7C1F.
    EXPECT_EQ(Plat_fnReadU16(&vec16File[54]), 0x7FFF);
    EXPECT_EQ(Plat_fnReadU16(&vec16File[56]), 0x7C1F);
    ASSERT_EQ(m_fn_eLoad("16.bmp"), Pic_eResult_OK);
    // The expected colour is computed from the bytes in the file, not from the buffer that was
    // saved: read as R5G6B5, 0x7FFF is red 15, green 63 and blue 31.
    EXPECT_EQ(m_vecPixels[0], Pic_fnExpandPixel(Pic_ePixelSource_R5G6B5, &vec16File[54], nullptr));
    EXPECT_EQ(m_vecPixels[1], Pic_fnExpandPixel(Pic_ePixelSource_R5G6B5, &vec16File[56], nullptr));

    struct SCase
    {
        int m_iWidth;
        int m_iFormat;
        bool m_bWritten;
        const char* m_szReport;
    };
    // Too great a width is reported but the file is still written, while an unknown format or a
    // width below 1 stops the save.
    for (const SCase& roCase : {SCase{4097, 0, true, "Cannot save Bmp width is too big (_iWidth<=D_PIC_BmpWidthMax)"},
                                SCase{2, 3, false, "Unknown Bmp format for saving."},
                                SCase{-1, 0, false, "Non positive width passed as argument"}})
    {
        m_oReports.m_fn_vClear();
        // All cases use one name, so the file of an earlier case must go before its existence can
        // mean anything.
        std::filesystem::remove("case.bmp");
        // Holds as many pixels as the widest case reads, 4097 in one row.
        std::vector<std::uint32_t> vecLine(4097, 0xFF000000u);
        // The returned result and the file on disk must agree: OK exactly when a file was written.
        EXPECT_EQ(m_oReader.m_fn_eSave("case.bmp", 0, vecLine.data(), roCase.m_iWidth, 1, roCase.m_iFormat) == Pic_eResult_OK,
                  roCase.m_bWritten);
        EXPECT_EQ(std::filesystem::exists("case.bmp"), roCase.m_bWritten);
        EXPECT_TRUE(m_oReports.m_fn_bSaw(roCase.m_szReport)) << m_oReports.m_fn_strAll();
    }
    // The base's flipped save writes nothing.
    EXPECT_EQ(m_oReader.m_fn_eSaveFlipped("flipped.bmp", 0, vecBuffer.data(), 2, 2, 0), Pic_eResult_Failed);
    EXPECT_FALSE(std::filesystem::exists("flipped.bmp"));
}
