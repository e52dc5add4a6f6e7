// The test kit drawn for real on SDL's offscreen driver: a 2D sprite on area 1 of the button
// strip, in a container, on a 1024 x 768 screen (one design unit a pixel, so one texel a pixel),
// reads back as the strip's right half. The frame is kept as a picture in the build folder.
#include "gui/device/GameDevice.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuMaterialKit.h"
#include "gui/menu/MenuSprite2D.h"
#include "picture/TgaPicture.h"

#include "gui/device/DisplayWindow.h"
#include "gui/menu/MenuTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int KIT_FRAME_WIDTH = 1024;
constexpr int KIT_FRAME_HEIGHT = 768;
constexpr int STRIP_WIDTH = 128;
constexpr int STRIP_HEIGHT = 64;
constexpr int KIT_AT_X = 100;
constexpr int KIT_AT_Y = 50;

} // namespace

TEST(MaterialKitDisplayTest, ASpriteOnTheSecondButtonShowsTheStripsRightHalf)
{
    LogCapture oLog;
    // The strip as the kit's folder holds it, bottom row first.
    const std::string strStrip = (std::filesystem::path(VZV_TEST_KIT).replace_extension("") / "button.tga").string();
    std::vector<std::uint32_t> vecStrip(STRIP_WIDTH * STRIP_HEIGHT);
    Pic_CTGA oReader;
    ASSERT_EQ(oReader.m_fn_eLoad(strStrip.c_str(), 0, vecStrip.data(), STRIP_WIDTH, STRIP_HEIGHT, 0, 0, nullptr, nullptr, nullptr),
              Pic_eResult_OK);

    DisplayWindow oWindow("MaterialKitTest", KIT_FRAME_WIDTH, KIT_FRAME_HEIGHT);
    Plat_CGlGpuDevice* poGpu = oWindow.m_fn_poGetGpu();
    ASSERT_NE(poGpu, nullptr);

    std::vector<std::uint32_t> vecFrame(KIT_FRAME_WIDTH * KIT_FRAME_HEIGHT, 0xDEADBEEF);
    {
        Gui_CGameDevice oDevice;
        oDevice.m_fn_vSetRenderer(poGpu);
        Menu_CEngine oEngine;
        Menu_CViewport oViewport;
        oViewport.m_iWidth = KIT_FRAME_WIDTH;
        oViewport.m_iHeight = KIT_FRAME_HEIGHT;
        oEngine.m_fn_vInit(&oDevice, &oViewport, 128, 65535, 32, 1.0f, 3000.0f, 1);
        Menu_CKit* poKit = oEngine.m_fn_poLoadMaterialKit(VZV_TEST_KIT, DLC_Tex_Load_InTexture, 0);
        ASSERT_NE(poKit, nullptr);
        poKit->m_fn_vAcquireTextures();
        Menu_CSpriteMap* poButton = poKit->m_fn_poFindSpriteMap("button");
        ASSERT_NE(poButton, nullptr);
        ASSERT_EQ(poButton->m_fn_poGetTextureRecord()->m_iWidth, STRIP_WIDTH);

        // The sprite at the container's top-left corner, unscaled.
        FakeContainer oContainer;
        oContainer.m_fX = static_cast<float>(KIT_AT_X);
        oContainer.m_fY = static_cast<float>(KIT_AT_Y);
        oContainer.m_fWidth = oContainer.m_fHeight = 64.0f;
        auto* poSprite = static_cast<Menu_CSprite2D*>(oEngine.m_fn_poNewSprite2D());
        ASSERT_NE(poSprite, nullptr);
        poSprite->m_fn_vSetContainer(&oContainer);
        poSprite->m_fn_vSetMap(poButton);
        poSprite->m_fn_vSetArea(1);

        poGpu->m_fn_vClear(true, 0xFF000000, true, 1.0f);
        oDevice.m_fn_vBegin2D();
        oDevice.m_fn_vExecute(oEngine.m_fn_poGetHeaderList());
        oDevice.m_fn_vExecute(poSprite->m_fn_poGetDrawChain());
        oDevice.m_fn_vEnd2D();
        ASSERT_TRUE(poGpu->m_fn_bReadBack(vecFrame.data()));

        oEngine.m_fn_vReleaseSprite(poSprite);
        poKit->m_fn_vReleaseTextures();
        oEngine.m_fn_vDeleteKit(poKit);
        oDevice.m_fn_vSetRenderer(nullptr);
    }

    // Both are bottom row first: the frame's row of the strip's row y from the top.
    int iWrong = 0;
    for (int y = 0; y < STRIP_HEIGHT; ++y)
        for (int x = 0; x < STRIP_WIDTH / 2; ++x)
        {
            const std::uint32_t uiWanted = vecStrip[static_cast<std::size_t>((STRIP_HEIGHT - 1 - y) * STRIP_WIDTH + STRIP_WIDTH / 2 + x)];
            const std::uint32_t uiRead = vecFrame[static_cast<std::size_t>((KIT_FRAME_HEIGHT - 1 - (KIT_AT_Y + y)) * KIT_FRAME_WIDTH + KIT_AT_X + x)];
            iWrong += fnNearColor(uiRead, uiWanted) ? 0 : 1;
        }
    EXPECT_EQ(iWrong, 0);
    // Nothing beside it.
    EXPECT_TRUE(fnNearColor(vecFrame[static_cast<std::size_t>((KIT_FRAME_HEIGHT - 1 - KIT_AT_Y) * KIT_FRAME_WIDTH + KIT_AT_X + STRIP_WIDTH / 2)], 0xFF000000u));
    EXPECT_TRUE(fnNearColor(vecFrame[static_cast<std::size_t>((KIT_FRAME_HEIGHT - 1 - KIT_AT_Y) * KIT_FRAME_WIDTH + KIT_AT_X - 1)], 0xFF000000u));
    EXPECT_FALSE(oLog.m_fn_bContains("not found"));

    // The frame is kept beside the build's other screenshots.
    const std::filesystem::path oKept = std::filesystem::path(VZV_SCREENSHOT_DIR) / "MaterialKitDisplayTest.tga";
    std::filesystem::create_directories(oKept.parent_path());
    Pic_CTGA oWriter;
    oWriter.m_fn_eSave(oKept.string().c_str(), 0, vecFrame.data(), KIT_FRAME_WIDTH, KIT_FRAME_HEIGHT, Pic_eSaveFormat_32);
}
