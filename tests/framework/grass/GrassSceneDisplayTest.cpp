// The grass field drawn for real on SDL's offscreen driver: a field of 20 x 20 blades seen from
// above and behind shows its blades where they were planted, nothing around the field and
// nothing beyond the end of the fade. The frames are kept as pictures in the build folder.
#include "framework/grass/GrassScene.h"

#include "GrassTestSupport.h"

#include "render/Renderer.h"
#include "support/GlTestWindow.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int s_iSide = 96;

class GrassSceneDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oWindow.m_fn_oOpen("GrassTest", s_iSide, s_iSide));
        m_poRenderer = std::make_unique<Render_CRenderer>(m_oWindow.m_fn_roGetDevice());
        m_poRenderer->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        ASSERT_TRUE(fnWriteAtlas(0xFFFFFFFFu));
        m_spCamera = fnCameraAt({10.0f, -10.0f, 10.0f}, {10.0f, 6.0f, 0.0f});
        Scene_CFrustum oFrustum = m_spCamera->GetViewFrustum();
        oFrustum.m_fLeft = oFrustum.m_fBottom = -1.0f;
        oFrustum.m_fRight = oFrustum.m_fTop = 1.0f;
        m_spCamera->SetViewFrustum(oFrustum);
    }
    void TearDown() override
    {
        m_poGrass.reset();
        m_spRoot = nullptr;
        m_poRenderer.reset();
        m_oWindow.m_fn_vClose();
    }
    void m_fn_vBuild(const char* _szFade, std::vector<GrassLayer> _vecBlades = fnField(20, 1.0f, 0.0f, 0.0f, 2.0f))
    {
        fnWriteText("grass.xml", fnConfig(std::string(_szFade) + " alphatestvalue=\"0\""));
        m_spRoot = new Scene_CNode();
        m_poGrass = std::make_unique<GrassScene>(m_poRenderer.get(), m_spRoot.get(), 1);
        m_poGrass->LoadConfig("grass.xml", "", _vecBlades, 400.0f);
        m_poGrass->SetWindDirection(1.0f, 0.0f, 0.0f);
    }
    void m_fn_vDraw(const std::string& _strName)
    {
        m_poGrass->SetCamera(m_spCamera.get());
        m_poGrass->UpdateFromCamera();
        m_spRoot->Update();
        m_spRoot->UpdateProperties();
        ASSERT_TRUE(m_poRenderer->BeginFrame());
        ASSERT_TRUE(m_poRenderer->BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
        m_poRenderer->RenderScene(*m_spRoot, *m_spCamera);
        m_poRenderer->EndUsingRenderTarget();
        ASSERT_TRUE(m_poRenderer->EndFrame());
        m_vecFrame.assign(static_cast<std::size_t>(s_iSide * s_iSide), 0);
        ASSERT_TRUE(m_oWindow.m_fn_roGetDevice().m_fn_bReadBack(m_vecFrame.data()));
        const std::filesystem::path oFolder = VZV_SCREENSHOT_DIR;
        std::filesystem::create_directories(oFolder);
        m_poRenderer->SaveScreenShot((oFolder / (_strName + ".tga")).string());
    }
    // The frame's pixel where a world point is seen (0x00RRGGBB).
    std::uint32_t m_fn_uiSeen(const Scene_CPoint3& _roPoint) const
    {
        float fX = 0.0f;
        float fY = 0.0f;
        EXPECT_TRUE(m_spCamera->WorldPtToScreenPt(_roPoint, fX, fY));
        const int iX = std::clamp(static_cast<int>(fX * s_iSide), 0, s_iSide - 1);
        const int iY = std::clamp(static_cast<int>(fY * s_iSide), 0, s_iSide - 1);
        return m_vecFrame[static_cast<std::size_t>(iY * s_iSide + iX)] & 0xFFFFFFu;
    }
    static bool s_fn_bIsGrass(std::uint32_t _uiPixel)
    {
        const int iRed = static_cast<int>((_uiPixel >> 16) & 0xFFu);
        const int iGreen = static_cast<int>((_uiPixel >> 8) & 0xFFu);
        return iGreen > 100 && iGreen > iRed;
    }

    LogCapture m_oLog;
    GlTestWindow m_oWindow;
    std::unique_ptr<Render_CRenderer> m_poRenderer;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    Scene_TPointer<Scene_CNode> m_spRoot;
    std::unique_ptr<GrassScene> m_poGrass;
    std::vector<std::uint32_t> m_vecFrame;
};

} // namespace

TEST_F(GrassSceneDisplayTest, BladesShowWherePlantedAndNoneBeyondTheFade)
{
    // The fade ends 20 units from the eye: the blades up to y = 7 stand, those behind are gone.
    m_fn_vBuild("beginalphadistance=\"16\" endalphadistance=\"20\"");
    m_fn_vDraw("GrassFadeEndsAt20");
    EXPECT_TRUE(s_fn_bIsGrass(m_fn_uiSeen({10.0f, 2.0f, 1.0f})));
    EXPECT_TRUE(s_fn_bIsGrass(m_fn_uiSeen({4.0f, 1.0f, 1.0f})));
    EXPECT_EQ(m_fn_uiSeen({10.0f, 14.0f, 1.0f}), 0u);
    EXPECT_EQ(m_fn_uiSeen({16.0f, 17.0f, 1.0f}), 0u);
    // Nothing beside the field.
    EXPECT_EQ(m_fn_uiSeen({-4.0f, 2.0f, 0.5f}), 0u);
    EXPECT_EQ(m_fn_uiSeen({10.0f, 2.0f, 6.0f}), 0u);

    // A longer fade shows the far blades too.
    m_fn_vBuild("beginalphadistance=\"100\" endalphadistance=\"137.5\"");
    m_fn_vDraw("GrassFadeEndsAt137");
    EXPECT_TRUE(s_fn_bIsGrass(m_fn_uiSeen({10.0f, 14.0f, 1.0f})));
    EXPECT_EQ(m_fn_uiSeen({-4.0f, 2.0f, 0.5f}), 0u);
    // The program took every constant the grass gave it.
    EXPECT_FALSE(m_oLog.m_fn_bContains("GPU :")) << m_oLog.m_fn_strText();
}

TEST_F(GrassSceneDisplayTest, TheAtlasStandsUprightOnTheBlades)
{
    // An atlas whose upper half is clear: the blades show their lower half only. The picture's
    // rows are written from the bottom.
    std::vector<std::uint32_t> vecPixels(256u * 64u, 0x00FFFFFFu);
    std::fill(vecPixels.begin(), vecPixels.begin() + 256 * 32, 0xFFFFFFFFu);
    Pic_CTGA oTga;
    ASSERT_EQ(oTga.m_fn_eSave("atlas.tga", C_File_eLocation_PLAIN, vecPixels.data(), 256, 64, Pic_eSaveFormat_32), Pic_eResult_OK);
    // A row of blades 2 units tall along x, seen level from the side.
    std::vector<GrassLayer> vecRow;
    for (int i = 0; i < 20; ++i)
        vecRow.push_back(fnField(1, 1.0f, static_cast<float>(i), 0.0f, 2.0f)[0]);
    m_spCamera = fnCameraAt({10.0f, -10.0f, 1.0f}, {10.0f, 0.0f, 1.0f});
    m_fn_vBuild("beginalphadistance=\"100\" endalphadistance=\"137.5\"", vecRow);
    m_poGrass->SetWindDirection(0.0f, 0.0f, 0.0f);
    m_fn_vDraw("GrassHalfAtlas");
    EXPECT_TRUE(s_fn_bIsGrass(m_fn_uiSeen({10.0f, 0.0f, 0.5f})));
    EXPECT_EQ(m_fn_uiSeen({10.0f, 0.0f, 1.6f}), 0u);
    EXPECT_EQ(m_fn_uiSeen({10.0f, 0.0f, 2.4f}), 0u);
}
