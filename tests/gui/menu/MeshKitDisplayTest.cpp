// A mesh kit's quad shown by a 3D sprite, drawn for real on SDL's offscreen driver: on a
// 1024 x 768 screen the menus' camera puts one unit on one pixel, so a 40 x 40 quad in a
// 40 x 40 container covers the container's pixels. The frame is kept as a picture.
#include "gui/device/GameDevice.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuKit.h"
#include "gui/menu/MenuSpriteKinds.h"

#include "gui/device/DisplayWindow.h"
#include "gui/draw3d/ModuleScenes.h"
#include "gui/menu/MenuTestSupport.h"
#include "support/LogCapture.h"

#include "core/memory/MemBlock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int MESH_FRAME_WIDTH = 1024;
constexpr int MESH_FRAME_HEIGHT = 768;
constexpr int BOX_AT_X = 100;
constexpr int BOX_AT_Y = 50;
constexpr int BOX_SIDE = 40;
constexpr std::uint32_t BOX_RED = 0xFFFF0000u;
constexpr std::uint32_t CLEAR_BLACK = 0xFF000000u;

} // namespace

TEST(MeshKitDisplayTest, AQuadOfAMeshKitCoversItsSpritesContainer)
{
    LogCapture oLog;
    {
        Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "mesh kit display test");
        Msh_Scene oScene(&oBlock);
        fnAddMeshModule(oScene, {{fnQuadElement(0.0f, 0.0f, 40.0f, 40.0f, 0.0f, BOX_RED)}}, MSH_WEDGE_DEFAULT_FORMAT, "box");
        ASSERT_EQ(oScene.Save("boxes.msh"), 0);
    }
    DisplayWindow oWindow("MeshKitTest", MESH_FRAME_WIDTH, MESH_FRAME_HEIGHT);
    Plat_CGlGpuDevice* poGpu = oWindow.m_fn_poGetGpu();
    ASSERT_NE(poGpu, nullptr);

    std::vector<std::uint32_t> vecFrame(MESH_FRAME_WIDTH * MESH_FRAME_HEIGHT, 0xDEADBEEF);
    {
        Gui_CGameDevice oDevice;
        oDevice.m_fn_vSetRenderer(poGpu);
        Menu_CEngine oEngine;
        Menu_CViewport oViewport;
        oViewport.m_iWidth = MESH_FRAME_WIDTH;
        oViewport.m_iHeight = MESH_FRAME_HEIGHT;
        oEngine.m_fn_vInit(&oDevice, &oViewport, 128, 65535, 32, 1.0f, 3000.0f, 1);
        auto* poKit = dynamic_cast<Menu_CMeshKit*>(oEngine.m_fn_poLoadMeshKit("boxes.msh"));
        ASSERT_NE(poKit, nullptr);
        poKit->m_fn_vAcquireTextures();
        Menu_CSpriteMesh* poBox = poKit->m_fn_poFindMesh("box");
        ASSERT_NE(poBox, nullptr);

        FakeContainer oContainer;
        oContainer.m_fX = static_cast<float>(BOX_AT_X);
        oContainer.m_fY = static_cast<float>(BOX_AT_Y);
        oContainer.m_fWidth = oContainer.m_fHeight = static_cast<float>(BOX_SIDE);
        auto* poSprite = static_cast<Menu_CSprite3D*>(oEngine.m_fn_poNewSprite3D());
        ASSERT_NE(poSprite, nullptr);
        poSprite->m_fn_vSetContainer(&oContainer);
        poSprite->m_fn_vSetMesh(poBox);

        poGpu->m_fn_vClear(true, CLEAR_BLACK, true, 1.0f);
        oDevice.m_fn_vBegin2D();
        oDevice.m_fn_vExecute(oEngine.m_fn_poGetHeaderList());
        oDevice.m_fn_vExecute(poSprite->m_fn_poGetDrawChain());
        oDevice.m_fn_vEnd2D();
        ASSERT_TRUE(poGpu->m_fn_bReadBack(vecFrame.data()));
        oDevice.m_fn_iCommand(MultiAPI_ECommand_SaveScreen, nullptr, nullptr);

        oEngine.m_fn_vReleaseSprite(poSprite);
        poKit->m_fn_vReleaseTextures();
        oEngine.m_fn_vDeleteKit(poKit);
        oDevice.m_fn_vSetRenderer(nullptr);
    }

    // Rows counted down from the top; the read-back's rows go up from the bottom.
    auto fnAt = [&vecFrame](int _iX, int _iY) {
        return vecFrame[static_cast<std::size_t>((MESH_FRAME_HEIGHT - 1 - _iY) * MESH_FRAME_WIDTH + _iX)];
    };
    int iWrong = 0;
    for (int y = BOX_AT_Y + 1; y < BOX_AT_Y + BOX_SIDE - 1; ++y)
        for (int x = BOX_AT_X + 1; x < BOX_AT_X + BOX_SIDE - 1; ++x)
            iWrong += fnNearColor(fnAt(x, y), BOX_RED) ? 0 : 1;
    EXPECT_EQ(iWrong, 0);
    // One pixel beyond each edge (the edges themselves within one pixel) is clear.
    const int aiOutside[4][2] = {{BOX_AT_X - 2, BOX_AT_Y + 20}, {BOX_AT_X + BOX_SIDE + 1, BOX_AT_Y + 20},
                                 {BOX_AT_X + 20, BOX_AT_Y - 2}, {BOX_AT_X + 20, BOX_AT_Y + BOX_SIDE + 1}};
    for (const auto& aiAt : aiOutside)
        EXPECT_TRUE(fnNearColor(fnAt(aiAt[0], aiAt[1]), CLEAR_BLACK)) << aiAt[0] << ", " << aiAt[1] << ": " << std::hex << fnAt(aiAt[0], aiAt[1]);
    fnKeepScreenshot(VZV_SCREENSHOT_DIR, "MeshKitDisplayTest.tga");
}
