// Source textures on the recorder: read through the installed converter and quality reader,
// uploaded level by level in the format their preferences choose, replaced, purged, and the
// placeholder of what cannot be read.
#include "render/SourceTexture.h"

#include "render/ConfigurableDDSReader.h"
#include "render/ConfigurableImageConverter.h"
#include "render/PictureReader.h"

#include "devices/gl/null/GpuRecorder.h"

#include "RenderTestSupport.h"

namespace {

// Drives source textures from file or pixel data to upload, with a recorder standing where the GPU
// device would be. SetUp installs a converter holding a DDS reader and a picture reader as the
// process-wide current one, and textures created from files are read through it. A test then
// creates a texture, inspects its pixel data, uploads it and asks the recorder what arrived.
// TearDown empties the shared slot so that no converter carries over into the next test.
class SourceTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::unique_ptr<ConfigurableImageConverter> poConverter = ConfigurableImageConverter::m_fn_poCreate();
        // The argument is the number of top levels skipped: the 256 x 128 file of the first test
        // is uploaded as 128 x 64.
        poConverter->m_fn_vAddReader(std::make_unique<ConfigurableDDSReader>(1));
        poConverter->m_fn_vAddReader(std::make_unique<Render_CPictureReader>());
        Render_CImageConverter::m_fn_vSetCurrent(std::move(poConverter));
    }
    void TearDown() override { Render_CImageConverter::m_fn_vSetCurrent(nullptr); }

    // A fixture member, so it outlives the textures that are local to a test body and release
    // their GPU texture when destroyed.
    Plat_CGpuRecorder m_oRecorder{64, 64};
};

} // namespace

TEST_F(SourceTextureTest, ADdsFileIsUploadedAsItsBlocksAfterTheLevelsTheQualitySkips)
{
    // Nine levels are the full chain from 256 down to 1. The upper-case extension must still find
    // the DDS reader.
    fnWriteFile("stone.DDS", fnDdsFile(Pic_EDdsFormat::DXT5, 256, 128, 9));
    std::unique_ptr<Render_CSourceTexture> poTexture = Render_CSourceTexture::m_fn_poCreateFromFile("stone.DDS");
    ASSERT_FALSE(poTexture->m_fn_bIsPlaceholder());
    ASSERT_TRUE(poTexture->m_fn_bUpload(m_oRecorder));
    const Plat_SGpuTextureDesc oDesc = m_oRecorder.m_fn_oGetTextureDesc(poTexture->m_fn_hGetTexture());
    EXPECT_EQ(oDesc.m_eFormat, Plat_EGpuFormat::DXT5);
    EXPECT_EQ(oDesc.m_iWidth, 128);
    EXPECT_EQ(oDesc.m_iHeight, 64);
    // Nine levels less the skipped one: 128 x 64 down to 1 x 1 makes eight.
    EXPECT_EQ(oDesc.m_iLevels, 8);
    for (int iLevel = 0; iLevel < 8; ++iLevel)
    {
        const std::vector<std::uint8_t>* pvecLevel = m_oRecorder.m_fn_pvecGetTextureLevel(poTexture->m_fn_hGetTexture(), 0, iLevel);
        ASSERT_NE(pvecLevel, nullptr) << "level " << iLevel;
        EXPECT_EQ(pvecLevel->front(), iLevel + 2) << "level " << iLevel; // the file's level 1 is the first
    }
    // Uploading again changes nothing; purged, the pixels are gone but the texture stays.
    const std::size_t uiLines = m_oRecorder.m_fn_raszGetTrace().size();
    EXPECT_TRUE(poTexture->m_fn_bUpload(m_oRecorder));
    EXPECT_EQ(m_oRecorder.m_fn_raszGetTrace().size(), uiLines);
    poTexture->m_fn_vPurge();
    EXPECT_EQ(poTexture->m_fn_poGetPixelData(), nullptr);
    // A released texture is described with width 0, so a non-zero width shows that purging dropped
    // the system-memory pixels alone.
    EXPECT_NE(m_oRecorder.m_fn_oGetTextureDesc(poTexture->m_fn_hGetTexture()).m_iWidth, 0);
    poTexture.reset();
    EXPECT_EQ(m_oRecorder.m_fn_iGetNumTextures(), 0);
}

TEST_F(SourceTextureTest, PixelDataTakesTheFormatOfItsPreferencesAndIsReplaced)
{
    // A palette with alpha and a compressed layout: DXT3 of the expanded colours; the source of
    // one level keeps one level.
    auto poPalette = std::make_shared<Render_CPixelData>(8, 8, Render_SPixelFormat::m_fn_oPAL8(true));
    // Palette entries read as ARGB: half-transparent red, used by all 64 pixels through index 1.
    poPalette->m_fn_rauiGetPalette()[1] = 0x80FF0000;
    std::fill_n(poPalette->m_fn_pui8GetPixels(), 64, std::uint8_t{1});
    Render_SFormatPrefs oPrefs;
    oPrefs.m_ePixelLayout = Render_EPixelLayout::Compressed;
    oPrefs.m_eAlpha = Render_EAlphaPref::Smooth;
    std::unique_ptr<Render_CSourceTexture> poTexture = Render_CSourceTexture::m_fn_poCreateFromPixelData(poPalette, oPrefs);
    ASSERT_EQ(poTexture->m_fn_poGetPixelData()->m_fn_roGetFormat().m_eFormat, Render_EFormat::DXT3);
    // DXT3 stores four bits of alpha per texel: 0x80 is 128, 128 * 15 / 255 rounds to 8, and 8
    // expands to 0x88. Pure red survives the colour block unchanged.
    EXPECT_EQ(Render_fnLevelToArgb(*poTexture->m_fn_poGetPixelData(), 0)[9], 0x88FF0000u);
    ASSERT_TRUE(poTexture->m_fn_bUpload(m_oRecorder));
    EXPECT_EQ(m_oRecorder.m_fn_oGetTextureDesc(poTexture->m_fn_hGetTexture()).m_eFormat, Plat_EGpuFormat::DXT3);

    // Replaced by opaque 24-bit pixels under the default layout, with mips: 24 bits and the
    // chain, uploaded again under a new texture.
    auto poOpaque = std::make_shared<Render_CPixelData>(4, 2, Render_SPixelFormat::m_fn_oRGB24());
    // 4 x 2 pixels of three bytes each.
    std::fill_n(poOpaque->m_fn_pui8GetPixels(), 24, std::uint8_t{0x33});
    std::unique_ptr<Render_CSourceTexture> poPlain = Render_CSourceTexture::m_fn_poCreateFromPixelData(poOpaque);
    ASSERT_TRUE(poPlain->m_fn_bUpload(m_oRecorder));
    // Kept before the replacement, because after the next upload the texture returns another
    // handle.
    const Plat_HGpuTexture hFirst = poPlain->m_fn_hGetTexture();
    // The palette takes the place of the opaque pixels while the default preferences stay, so it
    // becomes 32-bit with a chain of 8, 4, 2 and 1. The same source was converted to DXT3 above,
    // so that conversion must have left the caller's pixels alone.
    poPlain->m_fn_vReplacePixelData(poPalette);
    ASSERT_TRUE(poPlain->m_fn_bUpload(m_oRecorder));
    EXPECT_EQ(m_oRecorder.m_fn_oGetTextureDesc(hFirst).m_iWidth, 0); // released
    const Plat_SGpuTextureDesc oDesc = m_oRecorder.m_fn_oGetTextureDesc(poPlain->m_fn_hGetTexture());
    EXPECT_EQ(oDesc.m_eFormat, Plat_EGpuFormat::RGBA8);
    EXPECT_EQ(oDesc.m_iLevels, 4);
    std::vector<std::uint32_t> vecTexels(64);
    ASSERT_TRUE(m_oRecorder.m_fn_bReadTexture(poPlain->m_fn_hGetTexture(), 0, 0, vecTexels.data()));
    // Without block compression the alpha stays exactly 0x80, not the 0x88 seen above.
    EXPECT_EQ(vecTexels[0], 0x80FF0000u);
}

namespace {

// A TGA file of 4 x 4 pixels, rows from the bottom: the bottom two rows red, the top two blue
// with alpha 0x40 (in 32 bits).
std::vector<std::uint8_t> fnTga(std::uint8_t _uiDepth)
{
    // The 18-byte TGA header, zero except for the fields set below: type 2 is uncompressed true
    // colour, bytes 12 and 14 are the low bytes of width and height.
    std::vector<std::uint8_t> vecBytes(18, 0);
    vecBytes[2] = 2;
    vecBytes[12] = 4;
    vecBytes[14] = 4;
    vecBytes[16] = _uiDepth;
    // The low bits give the number of alpha bits; the bit for top-first rows stays clear, so the
    // reader has to flip the picture.
    vecBytes[17] = _uiDepth == 32 ? 8 : 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const bool bRed = y < 2;
            // Bytes are in the file's order of blue, green, red, alpha.
            const std::uint8_t aui8Pixel[4] = {static_cast<std::uint8_t>(bRed ? 0 : 0xFF), 0, static_cast<std::uint8_t>(bRed ? 0xFF : 0),
                                               static_cast<std::uint8_t>(bRed ? 0xFF : 0x40)};
            // At 24 bits three bytes are copied, which drops the alpha.
            vecBytes.insert(vecBytes.end(), aui8Pixel, aui8Pixel + _uiDepth / 8);
        }
    return vecBytes;
}

} // namespace

TEST_F(SourceTextureTest, PicturesAreReadTopRowFirstInTheFormatTheirPreferencesChoose)
{
    fnWriteFile("opaque.tga", fnTga(24));
    fnWriteFile("alpha.tga", fnTga(32));
    Render_SFormatPrefs oCompressed;
    oCompressed.m_ePixelLayout = Render_EPixelLayout::Compressed;
    // Without mipmaps the compressed cases keep one level; the default preferences build three, 4,
    // 2 and 1.
    oCompressed.m_eMipmap = Render_EMipmapPref::No;
    struct SCase
    {
        const char* m_szName;
        Render_SFormatPrefs m_oPrefs;
        Render_EFormat m_eFormat;
        std::uint32_t m_uiLevels;
        // The expected top-left pixel as ARGB. For DXT3 the file's alpha 0x40 is 64, 64 * 15 / 255
        // rounds to 4, and 4 expands to 0x44.
        std::uint32_t m_uiTop;
    };
    const SCase aoCases[] = {
        {"opaque.tga", oCompressed, Render_EFormat::DXT1, 1, 0xFF0000FF},
        {"alpha.tga", oCompressed, Render_EFormat::DXT3, 1, 0x440000FF},
        {"alpha.tga", Render_SFormatPrefs{}, Render_EFormat::RGBA32, 3, 0x400000FF},
        {"opaque.tga", Render_SFormatPrefs{}, Render_EFormat::RGB24, 3, 0xFF0000FF},
    };
    for (const SCase& roCase : aoCases)
    {
        std::unique_ptr<Render_CSourceTexture> poTexture = Render_CSourceTexture::m_fn_poCreateFromFile(roCase.m_szName, roCase.m_oPrefs);
        ASSERT_FALSE(poTexture->m_fn_bIsPlaceholder()) << roCase.m_szName;
        const Render_CPixelData& roData = *poTexture->m_fn_poGetPixelData();
        EXPECT_EQ(roData.m_fn_roGetFormat().m_eFormat, roCase.m_eFormat) << roCase.m_szName;
        EXPECT_EQ(roData.m_fn_uiGetNumLevels(), roCase.m_uiLevels) << roCase.m_szName;
        const std::vector<std::uint32_t> vecPixels = Render_fnLevelToArgb(roData, 0);
        EXPECT_EQ(vecPixels[0], roCase.m_uiTop) << roCase.m_szName;
        // The last pixel lies in the bottom row and must be red; together with the blue first
        // pixel this proves that the rows were flipped.
        EXPECT_EQ(vecPixels[15] & 0xFFFFFFu, 0xFF0000u) << roCase.m_szName;
        EXPECT_TRUE(poTexture->m_fn_bUpload(m_oRecorder));
    }
}

TEST_F(SourceTextureTest, WhatCannotBeReadIsReportedAndHoldsThePlaceholder)
{
    CRenderReports oReports;
    std::vector<std::uint8_t> vecDamaged = fnDdsFile(Pic_EDdsFormat::DXT1, 128, 128, 8);
    // Half the length keeps the DDS header but cuts the blocks short of what it announces.
    vecDamaged.resize(vecDamaged.size() / 2);
    fnWriteFile("damaged.dds", vecDamaged);
    fnWriteFile("picture.xyz", {1, 2, 3});
    // A complete header for 64 x 64 pixels at 32 bits, followed by two bytes of pixels.
    fnWriteFile("cut.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0, 32, 8, 1, 2});
    for (const char* szName : {"damaged.dds", "missing.dds", "picture.xyz", "cut.tga", "missing.bmp"})
    {
        // Cleared for each file, so the search and any failure message concern that file's reports
        // alone.
        oReports.m_strReports.clear();
        std::unique_ptr<Render_CSourceTexture> poTexture = Render_CSourceTexture::m_fn_poCreateFromFile(szName);
        EXPECT_TRUE(poTexture->m_fn_bIsPlaceholder()) << szName;
        EXPECT_TRUE(oReports.m_fn_bSaw(std::string("Texture : '") + szName + "' is replaced by the placeholder")) << oReports.m_strReports;
        ASSERT_TRUE(poTexture->m_fn_bUpload(m_oRecorder));
        std::vector<std::uint32_t> vecTexels(64);
        ASSERT_TRUE(m_oRecorder.m_fn_bReadTexture(poTexture->m_fn_hGetTexture(), 0, 0, vecTexels.data()));
        // Opaque magenta here and opaque black two texels on: the placeholder is a pattern, not
        // one flat colour.
        EXPECT_EQ(vecTexels[0], 0xFFFF00FFu);
        EXPECT_EQ(vecTexels[2], 0xFF000000u);
    }
    // Without a converter there is no reader either.
    Render_CImageConverter::m_fn_vSetCurrent(nullptr);
    EXPECT_TRUE(Render_CSourceTexture::m_fn_poCreateFromFile("damaged.dds")->m_fn_bIsPlaceholder());
}
