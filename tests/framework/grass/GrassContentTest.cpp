// The default grass: its configuration as the game ships it and the atlas the build draws for
// it, read together as the landscape reads them.
#include "framework/grass/GrassScene.h"

#include "GrassTestSupport.h"

#include "devices/gl/null/GpuRecorder.h"
#include "render/Renderer.h"
#include "render/SourceTexture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

TEST(GrassContentTest, TheDefaultGrassReadsFourMapsOfItsAtlas)
{
    // Capturing starts before the grass is loaded, so that the search for "Grass :" below covers
    // whatever the loading logs.
    LogCapture oLog;
    Plat_CGpuRecorder oDevice(64, 64);
    Render_CRenderer oRenderer(oDevice);
    const std::string strGame = std::string(VZV_GAME_DIR) + "/";
    const auto poAtlas = Render_CSourceTexture::m_fn_poCreateFromFile(strGame + "GamePlay/StageBuilder/Grass/Default_Land.tga");
    // Checked before the sizes, so that these are measured on the picture itself and not on a
    // placeholder.
    ASSERT_FALSE(poAtlas->m_fn_bIsPlaceholder());
    EXPECT_EQ(poAtlas->m_fn_poGetPixelData()->m_fn_uiGetWidth(), 256u);
    EXPECT_EQ(poAtlas->m_fn_poGetPixelData()->m_fn_uiGetHeight(), 64u);

    Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
    GrassScene oGrass(&oRenderer, spParent.get(), 1);
    std::vector<GrassLayer> vecBlades = fnField(10, 1.0f);
    oGrass.LoadConfig(VZV_GRASS_CONFIG, strGame, vecBlades, 400.0f);
    EXPECT_EQ(oLog.m_fn_strText().find("Grass :"), std::string::npos) << oLog.m_fn_strText();
    float fBegin = 0.0f;
    float fRange = 0.0f;
    oGrass.GetFadeDistances(fBegin, fRange);
    EXPECT_EQ(fBegin, 100.0f);
    // The second distance is a range counted from the first, not an end: 100 + 37.5 = 137.5.
    EXPECT_EQ(fBegin + fRange, 137.5f);
    ASSERT_EQ(oGrass.GetMaps().size(), 4u);
    // The maps are four equal strips side by side, so map 1 spans u from 0.25 to 0.5. Quarters are
    // exact in a float, which allows the plain comparison.
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(oGrass.GetMaps()[i].m_fUMin, static_cast<float>(i) * 0.25f);
        EXPECT_EQ(oGrass.GetMaps()[i].m_fUMax, static_cast<float>(i + 1) * 0.25f);
        EXPECT_EQ(oGrass.GetMaps()[i].m_fVMin, 0.0f);
        EXPECT_EQ(oGrass.GetMaps()[i].m_fVMax, 1.0f);
    }
    EXPECT_EQ(oGrass.GetTotalChance(), 100);
    EXPECT_FALSE(oGrass.GetMeshes().empty());
}

TEST(GrassContentTest, EveryMapOfTheAtlasHoldsBladesAndSpaceAroundThem)
{
    // An uncompressed 32-bit picture: its header, an identification, then blue, green, red and
    // alpha per texel, row after row.
    std::ifstream oFile(std::string(VZV_GAME_DIR) + "/GamePlay/StageBuilder/Grass/Default_Land.tga", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> vecBytes((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    // The TGA header is 18 bytes long; the fixed offsets below may be read once that many are
    // there.
    ASSERT_GE(vecBytes.size(), 18u);
    ASSERT_EQ(vecBytes[2], 2);
    ASSERT_EQ(vecBytes[16], 32);
    // Sizes are stored low byte first: 256 is the bytes 0 and 1.
    const int iWidth = vecBytes[12] | (vecBytes[13] << 8);
    const int iHeight = vecBytes[14] | (vecBytes[15] << 8);
    ASSERT_EQ(iWidth, 256);
    ASSERT_EQ(iHeight, 64);
    // Byte 0 gives the length of the identification, which lies between the header and the texels.
    const std::size_t uiFirst = 18u + vecBytes[0];
    ASSERT_EQ(vecBytes.size() - uiFirst >= 256u * 64u * 4u, true);
    for (int iMap = 0; iMap < 4; ++iMap)
    {
        int iOpaque = 0;
        int iClear = 0;
        for (int y = 0; y < iHeight; ++y)
            for (int x = iMap * 64; x < iMap * 64 + 64; ++x)
            {
                // Alpha is the fourth byte of a texel, hence the 3: the first texel of map 1 has
                // its alpha at uiFirst + 64 * 4 + 3.
                const unsigned char ucAlpha = vecBytes[uiFirst + static_cast<std::size_t>(y * iWidth + x) * 4u + 3u];
                iOpaque += ucAlpha == 255 ? 1 : 0;
                iClear += ucAlpha == 0 ? 1 : 0;
            }
        // Of a map's 4096 texels, at least 205 must be fully opaque and at least 2049 fully clear.
        // Partly transparent ones count for neither.
        EXPECT_GT(iOpaque, 64 * 64 / 20) << "map " << iMap;
        EXPECT_GT(iClear, 64 * 64 / 2) << "map " << iMap;
    }
}
