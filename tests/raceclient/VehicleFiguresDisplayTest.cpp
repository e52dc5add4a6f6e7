// The race vehicles' riders and drivers drawn for real on SDL's offscreen driver (Mesa's software
// renderer): the run folder's press motorbike, seen from its side, shows its rider's suit at his
// torso; the director's car shows its driver through the glass of its cabin. The frames are kept
// as pictures in the build folder.
#include "core/basic/Assert.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/Stream.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int s_iFiguresFrameWidth = 1280; // pixels: an intended literal
constexpr int s_iFiguresFrameHeight = 720;
constexpr std::uint32_t s_uiRiderSuit = 0x23283a;

} // namespace

TEST(VehicleFiguresDisplay, TheMotorbikesRiderAndTheCarsDriverAreDrawnSeated)
{
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("VehicleFiguresTest", s_iFiguresFrameWidth, s_iFiguresFrameHeight));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    Basic_fnSetAssertMode(Assert_eMode_Off);
    const std::filesystem::path oRun(VZV_GAME_DIR);
    std::filesystem::copy(oRun / "TQ_Meshes", "TQ_Meshes",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    Render_CRenderer oRenderer(roDevice);
    oRenderer.SetBackgroundColor(fnColourOfRgb(0x4073cc));
    ASSERT_TRUE(TQ_ShaderLib_Init(oRun.string() + "/"));

    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera;
    Scene_CFrustum oFrustum;
    oFrustum.m_fLeft = -0.5f * s_iFiguresFrameWidth / s_iFiguresFrameHeight;
    oFrustum.m_fRight = 0.5f * s_iFiguresFrameWidth / s_iFiguresFrameHeight;
    oFrustum.m_fNear = 0.2f;
    oFrustum.m_fFar = 500.0f;
    spCamera->SetViewFrustum(oFrustum);

    // A vehicle from its left side; the frame with and without its figure, and the screen point
    // of the figure's torso.
    const auto fnDraw = [&](const char* _szFile, bool _bFigure, const std::string& _strShot, float& _rfX, float& _rfY) {
        Scene_CStream oStream;
        EXPECT_TRUE(oStream.Load(_szFile)) << _szFile;
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode;
        spRoot->AttachChild(fnEmissiveQuad("ground", {{{-50, -50, 0}, {50, -50, 0}, {-50, 50, 0}, {50, 50, 0}}}, fnColourOfRgb(0x1e6620)).get());
        if (oStream.GetObjectAt(0) != nullptr)
            spRoot->AttachChild(oStream.GetObjectAt(0));
        Scene_CObject* poFigure = spRoot->GetObjectByName("figure");
        EXPECT_NE(poFigure, nullptr) << _szFile;
        if (poFigure != nullptr)
            poFigure->SetAppCulled(!_bFigure);
        spRoot->Update(0.0f);
        spRoot->UpdateProperties();
        spCamera->SetTranslate({-6.0f, 0.0f, 1.3f});
        spCamera->Update(0.0f);
        spCamera->LookAtWorldPoint({0.0f, 0.0f, 1.1f}, {0.0f, 0.0f, 1.0f});
        spCamera->Update(0.0f);
        const Scene_CObject* poPelvis = spRoot->GetObjectByName("Bip01 Pelvis");
        const Scene_CObject* poNeck = spRoot->GetObjectByName("Bip01 Neck");
        if (poPelvis != nullptr && poNeck != nullptr)
        {
            EXPECT_TRUE(spCamera->WorldPtToScreenPt((poPelvis->GetWorldTranslate() + poNeck->GetWorldTranslate()) * 0.5f, _rfX, _rfY));
        }
        return fnDrawScenesFrame(oRenderer, roDevice, {spRoot.get()}, *spCamera, s_iFiguresFrameWidth, s_iFiguresFrameHeight,
                                 VZV_SCREENSHOT_DIR, _strShot);
    };

    float fX = 0.0f;
    float fY = 0.0f;
    const std::vector<std::uint32_t> vecRider = fnDraw("TQ_Meshes/Motos/TV/moto_press.nif", true, "moto_press_rider.tga", fX, fY);
    const auto fnAt = [](const std::vector<std::uint32_t>& _roFrame, float _fX, float _fY) {
        return fnFramePixelAt(_roFrame, s_iFiguresFrameWidth, s_iFiguresFrameHeight, _fX, _fY);
    };
    EXPECT_TRUE(fnPixelNear(fnAt(vecRider, fX, fY), s_uiRiderSuit, 12)) << fX << " " << fY;

    // The driver shows through the cabin's glass: his torso's pixel is not the empty cabin's.
    const std::vector<std::uint32_t> vecDriver = fnDraw("TQ_Meshes/Cars/Director/car_director.nif", true, "car_director_driver.tga", fX, fY);
    const std::vector<std::uint32_t> vecEmpty = fnDraw("TQ_Meshes/Cars/Director/car_director.nif", false, "car_director_empty.tga", fX, fY);
    EXPECT_FALSE(fnPixelNear(fnAt(vecDriver, fX, fY), fnAt(vecEmpty, fX, fY), 12)) << fX << " " << fY;
}
