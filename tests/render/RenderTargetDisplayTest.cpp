// Render targets and cached textures on a real GPU device (SDL's offscreen driver, Mesa's
// software renderer): a frame copied into a smaller target, the target saved as TGA and BMP
// pictures, and a block-compressed texture through the disk cache. The target's pictures stay in
// the build folder.
#include "render/GFRenderTarget.h"
#include "render/HardDriveCache.h"

#include "picture/DxtCodec.h"
#include "support/GlTestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The frame is twice the target's side, so a target pixel stands for 2 by 2 frame pixels and the
// colour border at frame column 32 falls exactly between target columns 15 and 16.
constexpr int s_iFrameSide = 64;
constexpr int s_iTargetSide = 32;

std::vector<std::uint8_t> fnReadBytes(const fs::path& _oPath)
{
    // A file that did not open gives an empty vector, so callers assert the size before they
    // index. The stream buffer iterators read raw bytes and skip no white space.
    std::ifstream oFile(_oPath, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

class RenderTargetDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here makes GoogleTest skip the test's body, so the tests can use
        // m_poDevice without a null check.
        ASSERT_TRUE(m_oWindow.m_fn_oOpen("TargetTest", s_iFrameSide, s_iFrameSide));
        m_poDevice = &m_oWindow.m_fn_roGetDevice();
    }

    GlTestWindow m_oWindow;
    // Borrowed from m_oWindow, which has to stay open for as long as the pointer is used.
    Plat_CGlGpuDevice* m_poDevice = nullptr;
};

} // namespace

TEST_F(RenderTargetDisplayTest, AFrameWithARedLeftHalfCopiedIntoASmallerTargetReadsRedOnItsLeftAndIsSavedAsItReads)
{
    m_poDevice->m_fn_vSetViewport(0, 0, s_iFrameSide, s_iFrameSide);
    m_poDevice->m_fn_vClear(true, 0xFF000000u, true, 1.0f);
    // The test counts on the clear keeping to the viewport: columns 0 to 31 turn red while 32 to
    // 63 stay black.
    m_poDevice->m_fn_vSetViewport(0, 0, s_iFrameSide / 2, s_iFrameSide);
    m_poDevice->m_fn_vClear(true, 0xFFFF0000u, false, 1.0f);
    // The viewport goes back to the whole frame, so nothing later is confined to the left half.
    m_poDevice->m_fn_vSetViewport(0, 0, s_iFrameSide, s_iFrameSide);

    Scene_TPointer<GFRenderTarget> spTarget = new GFRenderTarget(m_poDevice);
    // A refused format must leave the object usable, as the next line creates the same target
    // again with a supported one.
    EXPECT_FALSE(spTarget->Create(s_iTargetSide, s_iTargetSide, 20));
    ASSERT_TRUE(spTarget->Create(s_iTargetSide, s_iTargetSide, GFRenderTarget::eFormat_X8R8G8B8));
    ASSERT_TRUE(spTarget->CopyFromSurface(0, Plat_EGpuFilter::Point));
    // ReadPixels gets a bare pointer and no size, so the buffer must hold the whole target: 32 *
    // 32 = 1024 pixels.
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(s_iTargetSide * s_iTargetSide));
    ASSERT_TRUE(spTarget->ReadPixels(vecPixels.data()));
    // Top, middle and bottom rows are sampled. Column 2 stands for frame columns 4 and 5, in the
    // red half, and column 29 for 58 and 59, in the black one.
    for (int y : {0, s_iTargetSide / 2, s_iTargetSide - 1})
    {
        EXPECT_EQ(vecPixels[static_cast<std::size_t>(y * s_iTargetSide + 2)], 0xFFFF0000u) << y;
        EXPECT_EQ(vecPixels[static_cast<std::size_t>(y * s_iTargetSide + s_iTargetSide - 3)], 0xFF000000u) << y;
    }

    const fs::path oFolder = VZV_SCREENSHOT_DIR;
    fs::create_directories(oFolder);
    const std::string strTga = (oFolder / "RenderTarget.tga").string();
    const std::string strBmp = (oFolder / "RenderTarget.bmp").string();
    // Nothing is drawn between ReadPixels and this save, so the file can be compared with
    // vecPixels pixel for pixel.
    ASSERT_TRUE(spTarget->SaveToFile(0, Plat_EGpuFilter::Point, strTga.c_str(), GFRenderTarget::eFile_TGA));
    ASSERT_TRUE(spTarget->SaveToFile(0, Plat_EGpuFilter::Linear, strBmp.c_str(), GFRenderTarget::eFile_BMP));
    EXPECT_FALSE(spTarget->SaveToFile(0, Plat_EGpuFilter::Point, "shot.jpg", 1));

    // The TGA: its 18-byte header, then the rows from the bottom, blue, green, red, alpha.
    const std::vector<std::uint8_t> vecTga = fnReadBytes(strTga);
    // 18 + 4 * 1024 = 4114 bytes, so the pixels are stored uncompressed with nothing after them.
    // The assertion also guards the indexing below.
    ASSERT_EQ(vecTga.size(), 18u + 4u * s_iTargetSide * s_iTargetSide);
    EXPECT_EQ(vecTga[12] | (vecTga[13] << 8), s_iTargetSide);
    for (int y = 0; y < s_iTargetSide; ++y)
        for (int x = 0; x < s_iTargetSide; ++x)
        {
            // The picture's row y is row 31 - y of the file: the pixel at (0, 0) starts at byte 18
            // + 4 * 992 = 3986, and the bottom row starts at byte 18.
            const std::size_t uiAt = 18u + 4u * static_cast<std::size_t>((s_iTargetSide - 1 - y) * s_iTargetSide + x);
            // The alpha byte is widened to unsigned before its shift, because 0xFF shifted by 24
            // does not fit a signed int.
            const std::uint32_t uiFile = vecTga[uiAt] | (vecTga[uiAt + 1] << 8) | (vecTga[uiAt + 2] << 16) |
                                         (static_cast<std::uint32_t>(vecTga[uiAt + 3]) << 24);
            ASSERT_EQ(uiFile, vecPixels[static_cast<std::size_t>(y * s_iTargetSide + x)]) << x << ", " << y;
        }
    const std::vector<std::uint8_t> vecBmp = fnReadBytes(strBmp);
    // A BMP has a 14-byte file header and usually a 40-byte information header, so more than 54
    // bytes means that pixels follow.
    ASSERT_GT(vecBmp.size(), 54u);
    EXPECT_EQ(vecBmp[0], 'B');
    EXPECT_EQ(vecBmp[1], 'M');

    // A device reset takes the texture away and brings it back.
    EXPECT_TRUE(spTarget->OnDeviceReset(true));
    // Handle 0 stands for no texture. After the second call the target must have one again and
    // accept a new copy of the frame.
    EXPECT_EQ(spTarget->GetTexture(), 0u);
    EXPECT_TRUE(spTarget->OnDeviceReset(false));
    EXPECT_NE(spTarget->GetTexture(), 0u);
    EXPECT_TRUE(spTarget->CopyFromSurface(0, Plat_EGpuFilter::Point));
}

TEST_F(RenderTargetDisplayTest, ABlockCompressedTextureComesBackEqualThroughTheDiskCache)
{
    if (!m_poDevice->m_fn_oGetLimits().m_bCompressedS3TC)
        GTEST_SKIP() << "the driver has no block-compressed textures";
    // Blocks of one colour each: their encoding is exact, so the blocks read back encode again
    // to the same bytes.
    constexpr std::uint32_t uiSide = 8;
    std::vector<std::uint32_t> vecPixels(uiSide * uiSide);
    // The colours go to the four 4 by 4 blocks by (y / 4) * 2 + x / 4: pixel (5, 2) takes entry 1
    // and pixel (0, 4) takes entry 2. The differing alphas exercise DXT5's alpha half as well.
    const std::uint32_t auiColors[4] = {0x80FF0000u, 0xFF00FF00u, 0x400000FFu, 0xFFFFFFFFu};
    for (std::uint32_t y = 0; y < uiSide; ++y)
        for (std::uint32_t x = 0; x < uiSide; ++x)
            vecPixels[y * uiSide + x] = auiColors[(y / 4) * 2 + x / 4];
    // DXT5 takes 16 bytes for a block of 4 by 4 pixels, so 8 by 8 pixels need 64 bytes.
    std::vector<std::uint8_t> vecBlocks(Pic_fnDxtLevelSize(Pic_EDxt::DXT5, uiSide, uiSide));
    Pic_fnEncodeDxt(Pic_EDxt::DXT5, vecPixels.data(), uiSide, uiSide, vecBlocks.data());

    Plat_SGpuTextureDesc oDesc;
    oDesc.m_eFormat = Plat_EGpuFormat::DXT5;
    oDesc.m_iWidth = static_cast<int>(uiSide);
    oDesc.m_iHeight = static_cast<int>(uiSide);
    const Plat_HGpuTexture hTexture = m_poDevice->m_fn_hCreateTextureOf(oDesc);
    ASSERT_NE(hTexture, 0u);
    ASSERT_TRUE(m_poDevice->m_fn_bUploadTextureLevel(hTexture, 0, 0, vecBlocks.data(), vecBlocks.size()));

    GFHardDriveCache oCache("cache", "config", 1 << 20);
    ASSERT_TRUE(oCache.Initialize());
    ASSERT_TRUE(oCache.SaveTexture("team:jersey", *m_poDevice, hTexture));
    // In the file's name the key's colon appears as "$D", since a colon is not allowed in file
    // names on every platform.
    const std::vector<std::uint8_t> vecFile = fnReadBytes("cache/team$Djersey.hdc");
    // 128 bytes come before the blocks, which gives 128 + 64 = 192. The blocks follow as they were
    // uploaded, not compressed a second time.
    ASSERT_EQ(vecFile.size(), 128u + vecBlocks.size());
    EXPECT_TRUE(std::equal(vecBlocks.begin(), vecBlocks.end(), vecFile.begin() + 128));

    Plat_HGpuTexture hLoaded = 0;
    ASSERT_TRUE(oCache.LoadTexture("team:jersey", hLoaded, *m_poDevice));
    std::vector<std::uint32_t> vecOriginal(uiSide * uiSide);
    std::vector<std::uint32_t> vecLoaded(uiSide * uiSide);
    // Both textures are read back through the same device, so their decoded pixels must agree
    // exactly, however the driver rounds when it decodes a block.
    ASSERT_TRUE(m_poDevice->m_fn_bReadTexture(hTexture, 0, 0, vecOriginal.data()));
    ASSERT_TRUE(m_poDevice->m_fn_bReadTexture(hLoaded, 0, 0, vecLoaded.data()));
    EXPECT_EQ(vecLoaded, vecOriginal);
    // LoadTexture hands back a texture of its own, so it is released separately from the one that
    // was uploaded.
    m_poDevice->m_fn_vReleaseTexture(hLoaded);
    m_poDevice->m_fn_vReleaseTexture(hTexture);
}
