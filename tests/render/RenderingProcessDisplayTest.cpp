// The main render pass drawing for real on SDL's offscreen driver (Mesa's software renderer): a
// box above a plane lit from straight above casts its shadow, the shadow colour scaling the
// light under it; with shadows off the plane is lit throughout. Frames are kept as pictures.
#include "render/RenderingProcess.h"

#include "render/DeviceCaps.h"
#include "render/GFContext.h"

#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"
#include "scene/MaterialProperty.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// The window is square and this many pixels a side, so the frame holds 128 * 128 = 16384 pixels
// and one factor turns both screen coordinates into pixels.
constexpr int s_iSide = 128;

Plat_LResult fnPassTestProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

// Axis-aligned faces around a centre, counter-clockwise seen from outside: each face given by
// its normal and two axes whose cross product is the normal.
Scene_TPointer<Scene_CTriShape> fnFaces(const Scene_CPoint3& _roCentre, float _fHalf, bool _bBox)
{
    struct SFace
    {
        Scene_CPoint3 m_oNormal, m_oU, m_oV;
    };
    // The upward face alone makes the plane: its axes x and y cross to z. The other five are added
    // only for a box.
    std::vector<SFace> vecFaces = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
    if (_bBox)
        vecFaces.insert(vecFaces.end(), {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
                                         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                         {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                         {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
                                         {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
    std::vector<Scene_CPoint3> vecPositions;
    std::vector<Scene_CPoint3> vecNormals;
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    for (const SFace& roFace : vecFaces)
    {
        // A box moves each face out from the centre by the half side, while the plane goes through
        // the centre itself. The box at z 5 with half side 1 thus reaches from z 4 to z 6.
        const Scene_CPoint3 oCentre = _roCentre + roFace.m_oNormal * (_bBox ? _fHalf : 0.0f);
        // Taken before the face's corners are added, so it is the index of its first one: 0, 4, 8
        // and so on up to 20. Corners aren't shared between faces, because each face needs its own
        // normal.
        const std::uint16_t uwBase = static_cast<std::uint16_t>(vecPositions.size());
        for (const auto& [fU, fV] : {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{1.0f, 1.0f}, std::pair{-1.0f, 1.0f}})
        {
            vecPositions.push_back(oCentre + roFace.m_oU * (fU * _fHalf) + roFace.m_oV * (fV * _fHalf));
            vecNormals.push_back(roFace.m_oNormal);
        }
        vecTriangles.push_back({uwBase, static_cast<std::uint16_t>(uwBase + 1), static_cast<std::uint16_t>(uwBase + 2)});
        vecTriangles.push_back({uwBase, static_cast<std::uint16_t>(uwBase + 2), static_cast<std::uint16_t>(uwBase + 3)});
    }
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices(std::move(vecPositions), std::move(vecNormals));
    poData->SetTriangles(std::move(vecTriangles));
    poData->m_eConsistency = Scene_CGeometryData::eStatic;
    Scene_TPointer<Scene_CTriShape> spShape = new Scene_CTriShape(poData);
    auto* poMaterial = new Scene_CMaterialProperty();
    // White under light and black without it: what the plane shows comes from the main light
    // alone, so a test can expect 255 where the light falls straight on it.
    poMaterial->m_oDiffuse = {1.0f, 1.0f, 1.0f};
    poMaterial->m_oAmbient = {0.0f, 0.0f, 0.0f};
    spShape->AttachProperty(poMaterial);
    return spShape;
}

// Draws a small scene into a real window and reads the pixels back. SetUp builds the device and
// the scene, but a test must call Setup on the process itself, after its own changes, then
// m_fn_vDraw, and only then m_fn_iRedAt.
class RenderingProcessDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oVideo.m_fn_bIsOpen());
        Plat_fnRegisterWindowClass("PassTest", 0, &fnPassTestProc);
        m_hWindow = Plat_fnCreateWindow("PassTest", "Pass", Plat_eWS_Visible, 0, 0, s_iSide, s_iSide, nullptr);
        ASSERT_NE(m_hWindow, nullptr);
        m_poDevice = Plat_CGlGpuDevice::m_fn_poCreate(m_oVideo.m_fn_poGetNativeWindow(m_hWindow));
        ASSERT_NE(m_poDevice, nullptr);
        m_poRenderer = std::make_unique<Render_CRenderer>(*m_poDevice);
        m_poRenderer->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        Render_CDeviceCaps::Query(m_poDevice.get());
        m_oContext.m_iPixelShaderProfile = GFContext::GetPixelProfileIndex("ps_3_0");
        m_oContext.m_bShadows = true;
        m_oContext.m_iShadowMapSize = 512;
        // No splits means a single shadow map covering the view up to the one distance below. The
        // eye is about 17 units from the scene's centre, well inside the 60.
        m_oContext.m_iShadowSplits = 0;
        m_oContext.m_vecSplitDistances = {60.0f};
        m_oContext.m_fLightHeightOffset = 100.0f;

        // Seen from the side and above, so that the plane under the box shows below it.
        m_spCamera = new Scene_CCamera();
        Scene_CFrustum oFrustum;
        oFrustum.m_fNear = 1.0f;
        oFrustum.m_fFar = 100.0f;
        m_spCamera->SetViewFrustum(oFrustum);
        m_spCamera->SetTranslate({-12.0f, 0.0f, 12.0f});
        // Updated after the move and again after the turn, so that each change has been carried
        // through before the camera is used.
        m_spCamera->Update();
        m_spCamera->LookAtWorldPoint({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        m_spCamera->Update();

        m_spRoot = new Scene_CNode();
        m_spPlane = fnFaces({0.0f, 0.0f, 0.0f}, 20.0f, false);
        // The plane receives shadows: it has the shadow map's slot.
        auto* poTexturing = new Scene_CTexturingProperty();
        poTexturing->SetShaderMap(Render_CRenderer::s_iShadowShaderMap, Scene_CTextureMap());
        m_spPlane->AttachProperty(poTexturing);
        m_spRoot->AttachChild(m_spPlane.get());
        // The pointer fnFaces returns ends with this statement, and the root keeps the box from
        // then on. Under the light from straight above its shadow covers x and y from -1 to 1 on
        // the plane.
        m_spRoot->AttachChild(fnFaces({0.0f, 0.0f, 5.0f}, 1.0f, true).get());
        m_spLight = new Scene_CLight(Scene_CLight::eDirectional);
        m_spLight->SetName(GFRenderingProcess::s_szMainLight);
        m_spLight->SetDirection({0.0f, 0.0f, -1.0f});
        m_spLight->AttachAffectedNode(m_spRoot.get());
        m_spRoot->AttachChild(m_spLight.get());
        // Done once the tree is whole. A test that attaches or turns something later has to call
        // both again before Setup.
        m_spRoot->Update();
        m_spRoot->UpdateProperties();
    }
    // Runs even when SetUp stopped at a failed assertion. The main light and the shadow colour are
    // static in GFRenderingProcess and would otherwise pass into the next test.
    void TearDown() override
    {
        // The order matters: the process lets go while the renderer still stands, the renderer
        // goes before the device it was built on, and the window after the device that draws into
        // it.
        m_oProcess.Release();
        GFRenderingProcess::ResetMainLight();
        GFRenderingProcess::SetShadowData(1.0f, 1.0f, 1.0f);
        m_spRoot = nullptr;
        m_spPlane = nullptr;
        m_spLight = nullptr;
        m_poRenderer.reset();
        m_poDevice.reset();
        Render_CDeviceCaps::Reset();
        if (m_hWindow != nullptr)
            Plat_fnDestroyWindow(m_hWindow);
        Plat_fnUnregisterWindowClass("PassTest");
    }
    void m_fn_vDraw(const char* _szName)
    {
        ASSERT_TRUE(m_poRenderer->BeginFrame());
        ASSERT_TRUE(m_poRenderer->BeginUsingDefaultRenderTarget(0));
        m_oProcess.Render(m_spCamera.get(), m_oContext);
        m_poRenderer->EndUsingRenderTarget();
        ASSERT_TRUE(m_poRenderer->EndFrame());
        // Sized before the read back, which writes through the bare pointer: one 32-bit word for
        // each pixel of the window.
        m_vecFrame.assign(static_cast<std::size_t>(s_iSide * s_iSide), 0);
        ASSERT_TRUE(m_poDevice->m_fn_bReadBack(m_vecFrame.data()));
        const std::filesystem::path oFolder = VZV_SCREENSHOT_DIR;
        std::filesystem::create_directories(oFolder);
        m_poRenderer->SaveScreenShot((oFolder / (std::string(_szName) + ".tga")).string());
    }
    // The red channel where a world point shows.
    int m_fn_iRedAt(const Scene_CPoint3& _roPoint) const
    {
        float fX = 0.0f;
        float fY = 0.0f;
        EXPECT_TRUE(m_spCamera->WorldPtToScreenPt(_roPoint, fX, fY));
        // The screen coordinates run from 0 to 1, so 0.5 gives pixel 64. A point right on the far
        // edge would give 128, one past the last, and is held at 127.
        const int iX = std::clamp(static_cast<int>(fX * s_iSide), 0, s_iSide - 1);
        const int iRow = std::clamp(static_cast<int>(fY * s_iSide), 0, s_iSide - 1); // from the bottom
        // Red lies in bits 16 to 23 of the pixel: 0x00FF0000 gives 255.
        return static_cast<int>((m_vecFrame[static_cast<std::size_t>(iRow * s_iSide + iX)] >> 16) & 0xFFu);
    }

    // Members are destroyed in the reverse of this order, so the log outlives the rest and the
    // video device outlives the graphics device and the renderer.
    LogCapture m_oLog;
    Plat_CSdlVideoDevice m_oVideo;
    Plat_HWindow m_hWindow = nullptr;
    std::unique_ptr<Plat_CGlGpuDevice> m_poDevice;
    std::unique_ptr<Render_CRenderer> m_poRenderer;
    GFContext m_oContext;
    GFRenderingProcess m_oProcess;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    Scene_TPointer<Scene_CNode> m_spRoot;
    Scene_TPointer<Scene_CTriShape> m_spPlane;
    Scene_TPointer<Scene_CLight> m_spLight;
    std::vector<std::uint32_t> m_vecFrame;
};

} // namespace

TEST_F(RenderingProcessDisplayTest, TheBoxShadowsThePlaneUnderItByTheShadowColour)
{
    GFRenderingProcess::SetShadowData(0.5f, 0.5f, 0.5f);
    m_oProcess.Setup(m_spRoot.get(), m_oContext);
    ASSERT_TRUE(GFRenderingProcess::AreShadowsActive());
    m_fn_vDraw("ShadowedPlane");
    // Outside the shadow and still in sight: the line from the eye to this point is at z 3.75
    // where it reaches the box's near side at x -1, just below the box's bottom at 4. Moving the
    // point further out along x would hide it.
    const int iLit = m_fn_iRedAt({4.0f, 0.0f, 0.0f});
    EXPECT_NEAR(iLit, 255, 2);
    // Both this point and the next lie inside the shadow's square. The colour 0.5 makes 127.5 of
    // 255, and the tolerance takes up the rounding.
    EXPECT_NEAR(m_fn_iRedAt({0.3f, 0.0f, 0.0f}), iLit / 2, 2);
    EXPECT_NEAR(m_fn_iRedAt({-0.5f, 0.5f, 0.0f}), iLit / 2, 2);
    EXPECT_NEAR(m_fn_iRedAt({0.0f, 4.0f, 0.0f}), iLit, 2);

    // Shadows off: the same frame lit throughout.
    GFRenderingProcess::SetShadowsActive(false);
    // Only the static switch has changed. The process isn't set up again, and iLit still comes
    // from the first frame, so the two frames are compared with each other.
    m_fn_vDraw("UnshadowedPlane");
    EXPECT_NEAR(m_fn_iRedAt({0.3f, 0.0f, 0.0f}), iLit, 2);
    EXPECT_NEAR(m_fn_iRedAt({4.0f, 0.0f, 0.0f}), iLit, 2);
}

TEST_F(RenderingProcessDisplayTest, ABoxBehindTheEyeStillShadowsWhatTheEyeSees)
{
    // A larger box behind and above the eye, out of the view, and the light slanting from it
    // down through the plane's centre: its shadow falls in the view, so it stays a caster.
    m_spRoot->AttachChild(fnFaces({-22.0f, 0.0f, 14.0f}, 2.0f, true).get());
    // The direction from the larger box to the origin, so its shadow is centred there. The small
    // box at z 5 now throws its shadow to about x 5.3 to 10.4, clear of both sampled points, and
    // can't darken the origin in its place.
    Scene_CPoint3 oSlant{22.0f, 0.0f, -14.0f};
    oSlant.Unitize();
    m_spLight->SetDirection(oSlant);
    m_spRoot->Update();
    m_spRoot->UpdateProperties();
    float fX = 0.0f;
    float fY = 0.0f;
    // The test would prove nothing if the larger box were in view. The centre counts as seen only
    // if it projects and both coordinates lie between 0 and 1.
    ASSERT_FALSE(m_spCamera->WorldPtToScreenPt({-22.0f, 0.0f, 14.0f}, fX, fY) && fX >= 0.0f && fX <= 1.0f && fY >= 0.0f && fY <= 1.0f);
    GFRenderingProcess::SetShadowData(0.5f, 0.5f, 0.5f);
    m_oProcess.Setup(m_spRoot.get(), m_oContext);
    ASSERT_TRUE(GFRenderingProcess::AreShadowsActive());
    m_fn_vDraw("ShadowFromBehindTheEye");
    // Six units to the side, beyond the larger box's shadow, which reaches only 2 units either way
    // from the middle.
    const int iLit = m_fn_iRedAt({0.0f, 6.0f, 0.0f});
    // The slanting light falls on the plane with a cosine of 14 / 26.08, about 0.54, so the lit
    // value is near 137 rather than 255. The bound makes sure that the half below is measured
    // against real light.
    EXPECT_GT(iLit, 100);
    EXPECT_NEAR(m_fn_iRedAt({0.0f, 0.0f, 0.0f}), iLit / 2, 3);
}
