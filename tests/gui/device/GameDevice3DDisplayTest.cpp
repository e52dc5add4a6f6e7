// The game's draw device drawing a module of the 3D layer for real on SDL's offscreen driver:
// a red and a blue quad, untransformed, through an identity world and the menus' camera (which
// puts a point (x, y, 0) at pixel x, y counted up from the frame's bottom), then the same
// module packed and unpacked into buffers of its own; and a module far away drawn as the
// billboard of its picture rendered into a texture. The frames are kept as pictures.
#include "gui/device/GameDevice.h"

#include "gui/device/DisplayWindow.h"
#include "gui/draw3d/Camera.h"
#include "gui/draw3d/Imposter.h"
#include "gui/draw3d/ModuleScenes.h"
#include "picture/PictureTestSupport.h"
#include "picture/TgaPicture.h"
#include "support/LogCapture.h"

#include "core/memory/MemBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

constexpr int VIEW_WIDTH = 128;
constexpr int VIEW_HEIGHT = 96;
constexpr std::uint32_t QUAD_RED = 0xFFFF0000u;
constexpr std::uint32_t QUAD_BLUE = 0xFF0000FFu;
constexpr std::uint32_t CLEAR_BLACK = 0xFF000000u;

// The menus' camera over a frame: 48 degrees wide, standing where the frame's width fills it.
struct SMenuCamera
{
    SMenuCamera() : m_oProjection(48.0f, static_cast<float>(VIEW_WIDTH) / VIEW_HEIGHT, 1.0f, 3000.0f)
    {
        const float fWidth = VIEW_WIDTH;
        const float fHeight = VIEW_HEIGHT;
        m_oCamera.m_fn_roPosition() = Basic_CVector(fWidth / 2.0f, fHeight / 2.0f, -(fWidth / 2.0f) / std::tan(0.41887903f));
        m_oCamera.m_oTarget = Basic_CVector(fWidth / 2.0f, fHeight / 2.0f, 0.0f);
        m_oCamera.m_oGlobalLookUpVector = Basic_CVector(0.0f, 1.0f, 0.0f);
        m_oCamera.m_fn_vLookAt();
        m_oProjection.m_fn_vSetCameraMan(&m_oCamera);
    }
    Draw3D_CProjection m_oProjection;
    Draw3D_CCamera m_oCamera;
};

// The frame after drawing the level's module, rows bottom first.
std::vector<std::uint32_t> fnDrawLevel(Plat_CGlGpuDevice& _roGpu, Gui_CGameDevice& _roDevice, Draw3D_CLod& _roLod, bool _bUnpack)
{
    SMenuCamera oCamera;
    _roDevice.m_fn_vExecute(_roLod.m_fn_poGetLoadList());
    if (_bUnpack)
        _roLod.m_fn_poGetModule(0)->m_fn_vDecompress();
    _roGpu.m_fn_vClearTarget(true, CLEAR_BLACK, true, 1.0f, false, 0);
    _roDevice.m_fn_iCommand(MultiAPI_ECommand_SetView, oCamera.m_oProjection.m_fn_poGetViewPair(), nullptr);
    _roDevice.m_fn_iCommand(MultiAPI_ECommand_SetProjection, oCamera.m_oProjection.m_fn_poGetProjection(), nullptr);
    _roDevice.m_fn_vExecute(_roLod.m_fn_poGetDrawList());
    std::vector<std::uint32_t> vecFrame(VIEW_WIDTH * VIEW_HEIGHT, 0xDEADBEEF);
    EXPECT_TRUE(_roGpu.m_fn_bReadBack(vecFrame.data()));
    _roDevice.m_fn_vExecute(_roLod.m_fn_poGetReleaseList());
    return vecFrame;
}

std::uint32_t fnPixelAt(const std::vector<std::uint32_t>& _vecFrame, int _iX, int _iYUp)
{
    return _vecFrame[static_cast<std::size_t>(_iYUp * VIEW_WIDTH + _iX)];
}

} // namespace

TEST(GameDevice3DDisplayTest, AModuleOfTwoQuadsDrawsThemWherePlacedAndPackedTheSame)
{
    LogCapture oLog;
    DisplayWindow oWindow("GuiDevice3DTest", VIEW_WIDTH, VIEW_HEIGHT);
    Plat_CGlGpuDevice* poGpu = oWindow.m_fn_poGetGpu();
    ASSERT_NE(poGpu, nullptr);

    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "device 3D display test");
    Msh_Scene oScene(&oBlock);
    const std::vector<SElementGeometry> vecQuads = {fnQuadElement(10.0f, 10.0f, 50.0f, 40.0f, 0.0f, QUAD_RED),
                                                    fnQuadElement(70.0f, 50.0f, 110.0f, 80.0f, 0.0f, QUAD_BLUE)};
    Msh_CAnimationLod* poPlain = fnAddMeshModule(oScene, {vecQuads}, MSH_WEDGE_DEFAULT_FORMAT, "plain");
    Msh_CAnimationLod* poPacked = fnAddMeshModule(oScene, {vecQuads}, MSH_WEDGE_DEFAULT_FORMAT, "packed");
    poPacked->GetModule(0)->Compress(10, 8, 8);
    ASSERT_TRUE(poPacked->GetModule(0)->IsCompressed());

    std::vector<std::uint32_t> vecPlain;
    std::vector<std::uint32_t> vecUnpacked;
    {
        Gui_CGameDevice oDevice;
        oDevice.m_fn_vSetRenderer(poGpu);
        Draw3D_SBuildContext oContext;
        oContext.m_poDevice = &oDevice;
        oContext.m_bLocalDecompression = 1;
        Draw3D_CLod oPlain(nullptr, *poPlain, oContext);
        Draw3D_CLod oPacked(nullptr, *poPacked, oContext);
        ASSERT_EQ(oPacked.m_fn_poGetModule(0)->m_fn_eGetVBCompression(), e_3DCompressionInLocalVB);
        vecPlain = fnDrawLevel(*poGpu, oDevice, oPlain, false);
        vecUnpacked = fnDrawLevel(*poGpu, oDevice, oPacked, true);
        oDevice.m_fn_iCommand(MultiAPI_ECommand_SaveScreen, nullptr, nullptr);
        oDevice.m_fn_vSetRenderer(nullptr);
    }

    struct SPixelProbe
    {
        int m_iX, m_iY;
        std::uint32_t m_uiColor;
    };
    // Inside each quad by a pixel, and a pixel outside each edge.
    const SPixelProbe aoProbes[] = {
        {30, 25, QUAD_RED},   {11, 11, QUAD_RED},    {48, 38, QUAD_RED},    {8, 25, CLEAR_BLACK},   {52, 25, CLEAR_BLACK}, {30, 8, CLEAR_BLACK}, {30, 42, CLEAR_BLACK},
        {90, 65, QUAD_BLUE},  {71, 51, QUAD_BLUE},   {108, 78, QUAD_BLUE},  {68, 65, CLEAR_BLACK},  {112, 65, CLEAR_BLACK}, {90, 48, CLEAR_BLACK}, {90, 82, CLEAR_BLACK},
    };
    for (const SPixelProbe& roProbe : aoProbes)
        EXPECT_TRUE(fnNearColor(fnPixelAt(vecPlain, roProbe.m_iX, roProbe.m_iY), roProbe.m_uiColor))
            << roProbe.m_iX << ", " << roProbe.m_iY << ": " << std::hex << fnPixelAt(vecPlain, roProbe.m_iX, roProbe.m_iY);
    int iDiffering = 0;
    for (std::size_t i = 0; i < vecPlain.size(); ++i)
        iDiffering += vecPlain[i] != vecUnpacked[i] ? 1 : 0;
    EXPECT_EQ(iDiffering, 0);
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! "), 0u) << oLog.m_fn_strText();
    fnKeepScreenshot(VZV_SCREENSHOT_DIR, "GameDevice3DDisplayTest.tga");
}

TEST(GameDevice3DDisplayTest, AnImposterRenderedIntoItsTextureShowsTheModuleOnItsBillboard)
{
    LogCapture oLog;
    DisplayWindow oWindow("GuiImposterTest", VIEW_WIDTH, VIEW_HEIGHT);
    Plat_CGlGpuDevice* poGpu = oWindow.m_fn_poGetGpu();
    ASSERT_NE(poGpu, nullptr);
    // The imposters' texture, green until a picture is rendered into it.
    std::filesystem::create_directories("Textures/FX");
    std::vector<std::uint32_t> vecGreen(64 * 64, 0xFF00FF00u);
    Pic_CTGA oWriter;
    ASSERT_EQ(oWriter.m_fn_eSave("Textures/FX/lac01.tga", 0, vecGreen.data(), 64, 64, Pic_eSaveFormat_32), Pic_eResult_OK);

    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "imposter display test");
    Msh_Scene oScene(&oBlock);
    Msh_CAnimationLod* poLevel = fnAddMeshModule(oScene, {{fnQuadElement(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, QUAD_RED)}});
    std::vector<std::uint32_t> vecFrame(VIEW_WIDTH * VIEW_HEIGHT, 0xDEADBEEF);
    std::vector<std::uint32_t> vecPicture(64 * 64, 0xDEADBEEF);
    {
        Gui_CGameDevice oDevice;
        oDevice.m_fn_vSetRenderer(poGpu);
        Draw3D_SBuildContext oContext;
        oContext.m_poDevice = &oDevice;
        Draw3D_CLod oLod(nullptr, *poLevel, oContext);
        oDevice.m_fn_vExecute(oLod.m_fn_poGetLoadList());
        Draw3D_CModule* poModule = oLod.m_fn_poGetModule(0);
        poModule->m_fn_vSetUpImposter();
        ASSERT_EQ(poModule->m_bUseImposter, 1);

        // A viewer far away on -z, narrow enough to see the module large.
        Draw3D_CCamera oCamera;
        oCamera.m_fn_roPosition() = Basic_CVector(0.0f, 0.0f, -4000.0f);
        oCamera.m_oTarget = Basic_CVector(0.0f, 0.0f, 0.0f);
        oCamera.m_fn_vLookAt();
        Draw3D_CProjection oProjection(0.05f, static_cast<float>(VIEW_WIDTH) / VIEW_HEIGHT, 1.0f, 10000.0f);
        oProjection.m_fn_vSetCameraMan(&oCamera);
        poModule->m_fn_vRenderImposter(oCamera.m_oCameraToWorldMatrix);
        EXPECT_EQ(poModule->m_fn_poGetImposter()->m_bValid, 1);
        const Plat_HGpuTexture hPicture = oDevice.m_fn_hGetGpuTexture(poModule->m_fn_poGetImposter()->m_oTexture.m_iDeviceHandle);
        EXPECT_TRUE(poGpu->m_fn_bReadTexture(hPicture, 0, 0, vecPicture.data()));

        poGpu->m_fn_vClearTarget(true, CLEAR_BLACK, true, 1.0f, false, 0);
        Basic_CMatrix oIdentity;
        oIdentity.m_fn_vSetIdentity();
        oDevice.m_fn_iCommand(MultiAPI_ECommand_SetView, oProjection.m_fn_poGetViewPair(), nullptr);
        oDevice.m_fn_iCommand(MultiAPI_ECommand_SetProjection, oProjection.m_fn_poGetProjection(), nullptr);
        oDevice.m_fn_iCommand(MultiAPI_ECommand_SetWorldMatrix, &oIdentity, nullptr);
        oDevice.m_fn_iCommand(MultiAPI_ECommand_Begin3D, nullptr, nullptr);
        oDevice.m_fn_vExecute(oLod.m_fn_poGetDrawList());
        oDevice.m_fn_iCommand(MultiAPI_ECommand_End3D, nullptr, nullptr);
        EXPECT_TRUE(poGpu->m_fn_bReadBack(vecFrame.data()));
        oDevice.m_fn_iCommand(MultiAPI_ECommand_SaveScreen, nullptr, nullptr);
        oDevice.m_fn_vExecute(oLod.m_fn_poGetReleaseList());
        oDevice.m_fn_vSetRenderer(nullptr);
    }
    // The picture: the module in the middle of a cleared texture.
    EXPECT_TRUE(fnNearColor(vecPicture[32 * 64 + 32], QUAD_RED)) << std::hex << vecPicture[32 * 64 + 32];
    EXPECT_EQ(vecPicture[0], 0x00FFFFFFu);
    // The billboard's centre shows the module's colour, the frame's corner stays clear.
    EXPECT_TRUE(fnNearColor(fnPixelAt(vecFrame, VIEW_WIDTH / 2, VIEW_HEIGHT / 2), QUAD_RED))
        << std::hex << fnPixelAt(vecFrame, VIEW_WIDTH / 2, VIEW_HEIGHT / 2);
    EXPECT_TRUE(fnNearColor(fnPixelAt(vecFrame, 2, 2), CLEAR_BLACK)) << std::hex << fnPixelAt(vecFrame, 2, 2);
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! "), 0u) << oLog.m_fn_strText();
    fnKeepScreenshot(VZV_SCREENSHOT_DIR, "GameDevice3DImposterDisplayTest.tga");
}

TEST(GameDevice3DDisplayTest, AViewportBoundsThe3DDrawingAndTheDepthItClears)
{
    LogCapture oLog;
    DisplayWindow oWindow("GuiViewportTest", VIEW_WIDTH, VIEW_HEIGHT);
    Plat_CGlGpuDevice* poGpu = oWindow.m_fn_poGetGpu();
    ASSERT_NE(poGpu, nullptr);

    // A red quad filling the frame in the plane z = 0, a blue one wider behind it.
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "viewport display test");
    Msh_Scene oScene(&oBlock);
    Msh_CAnimationLod* poNear = fnAddMeshModule(oScene, {{fnQuadElement(0.0f, 0.0f, VIEW_WIDTH, VIEW_HEIGHT, 0.0f, QUAD_RED)}},
                                                MSH_WEDGE_DEFAULT_FORMAT, "near");
    Msh_CAnimationLod* poFar = fnAddMeshModule(oScene, {{fnQuadElement(-200.0f, -200.0f, 400.0f, 300.0f, 50.0f, QUAD_BLUE)}},
                                               MSH_WEDGE_DEFAULT_FORMAT, "far");
    // The small viewport: a quarter of the frame, from (32, 16) counted from the top left, so
    // rows 32 to 79 counted from the bottom.
    Menu_CViewport oWhole;
    oWhole.m_iWidth = VIEW_WIDTH;
    oWhole.m_iHeight = VIEW_HEIGHT;
    Menu_CViewport oSmall;
    oSmall.x = 32;
    oSmall.y = 16;
    oSmall.m_iWidth = 64;
    oSmall.m_iHeight = 48;

    std::vector<std::uint32_t> vecInViewport(VIEW_WIDTH * VIEW_HEIGHT, 0xDEADBEEF);
    std::vector<std::uint32_t> vecDepthCleared(VIEW_WIDTH * VIEW_HEIGHT, 0xDEADBEEF);
    {
        Gui_CGameDevice oDevice;
        oDevice.m_fn_vSetRenderer(poGpu);
        Draw3D_SBuildContext oContext;
        oContext.m_poDevice = &oDevice;
        Draw3D_CLod oNear(nullptr, *poNear, oContext);
        Draw3D_CLod oFar(nullptr, *poFar, oContext);
        oDevice.m_fn_vExecute(oNear.m_fn_poGetLoadList());
        oDevice.m_fn_vExecute(oFar.m_fn_poGetLoadList());
        SMenuCamera oCamera;
        oDevice.m_fn_iCommand(MultiAPI_ECommand_SetView, oCamera.m_oProjection.m_fn_poGetViewPair(), nullptr);
        oDevice.m_fn_iCommand(MultiAPI_ECommand_SetProjection, oCamera.m_oProjection.m_fn_poGetProjection(), nullptr);
        oDevice.m_fn_iCommand(MultiAPI_ECommand_Begin3D, nullptr, nullptr);

        // The frame's quad drawn through the small viewport fills the viewport.
        poGpu->m_fn_vClearTarget(true, CLEAR_BLACK, true, 1.0f, false, 0);
        oDevice.m_fn_iCommand(MultiAPI_ECommand_SetViewport, &oSmall, nullptr);
        oDevice.m_fn_vExecute(oNear.m_fn_poGetDrawList());
        EXPECT_TRUE(poGpu->m_fn_bReadBack(vecInViewport.data()));

        // The near quad over the whole frame, the small viewport's depth cleared, then the far
        // quad over the whole frame: it shows where the depth was cleared only.
        poGpu->m_fn_vClearTarget(true, CLEAR_BLACK, true, 1.0f, false, 0);
        oDevice.m_fn_iCommand(MultiAPI_ECommand_SetViewport, &oWhole, nullptr);
        oDevice.m_fn_vExecute(oNear.m_fn_poGetDrawList());
        oDevice.m_fn_iCommand(MultiAPI_ECommand_SetViewport, &oSmall, nullptr);
        oDevice.m_fn_iCommand(MultiAPI_ECommand_ClearViewportDepth, nullptr, nullptr);
        oDevice.m_fn_iCommand(MultiAPI_ECommand_SetViewport, &oWhole, nullptr);
        oDevice.m_fn_vExecute(oFar.m_fn_poGetDrawList());
        EXPECT_TRUE(poGpu->m_fn_bReadBack(vecDepthCleared.data()));
        oDevice.m_fn_iCommand(MultiAPI_ECommand_SaveScreen, nullptr, nullptr);
        oDevice.m_fn_iCommand(MultiAPI_ECommand_End3D, nullptr, nullptr);
        oDevice.m_fn_vExecute(oNear.m_fn_poGetReleaseList());
        oDevice.m_fn_vExecute(oFar.m_fn_poGetReleaseList());
        oDevice.m_fn_vSetRenderer(nullptr);
    }

    struct SProbe
    {
        int m_iX, m_iYUp;
        bool m_bInside;
    };
    // The viewport's corners by a pixel, and a pixel beyond each edge.
    const SProbe aoProbes[] = {{64, 56, true},  {33, 33, true},   {94, 78, true},   {33, 78, true},  {94, 33, true},
                               {30, 56, false}, {97, 56, false},  {64, 30, false},  {64, 81, false}, {2, 2, false}};
    for (const SProbe& roProbe : aoProbes)
    {
        const std::uint32_t uiViewport = fnPixelAt(vecInViewport, roProbe.m_iX, roProbe.m_iYUp);
        EXPECT_TRUE(fnNearColor(uiViewport, roProbe.m_bInside ? QUAD_RED : CLEAR_BLACK))
            << "drawn " << roProbe.m_iX << ", " << roProbe.m_iYUp << ": " << std::hex << uiViewport;
        const std::uint32_t uiCleared = fnPixelAt(vecDepthCleared, roProbe.m_iX, roProbe.m_iYUp);
        EXPECT_TRUE(fnNearColor(uiCleared, roProbe.m_bInside ? QUAD_BLUE : QUAD_RED))
            << "depth " << roProbe.m_iX << ", " << roProbe.m_iYUp << ": " << std::hex << uiCleared;
    }
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! "), 0u) << oLog.m_fn_strText();
    fnKeepScreenshot(VZV_SCREENSHOT_DIR, "GameDevice3DViewportDisplayTest.tga");
}
