// Strings drawn for real in the game's debug font on SDL's offscreen driver: the glyphs light
// pixels only inside the text's measured extent, in its colour, and a string moved, recoloured
// and given a new text draws there. Each frame is kept as a picture in the build folder.
#include "render/RenderTextures.h"
#include "render/Renderer.h"
#include "render/String2D.h"

#include "scene/TexturingProperty.h"

#include "support/GlTestWindow.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int s_iStringSide = 64;

class StringDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oWindow.m_fn_oOpen("StringTest", s_iStringSide, s_iStringSide));
        m_poRenderer = std::make_unique<Render_CRenderer>(m_oWindow.m_fn_roGetDevice());
        m_poRenderer->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        m_spFont = Render_CFont::Create(VZV_GAME_DIR "/Data/DefaultFont.NFF");
        ASSERT_TRUE(m_spFont);
    }
    void TearDown() override
    {
        m_poRenderer.reset();
        m_oWindow.m_fn_vClose();
    }
    // Draws the string into a black frame and reads it back, rows from the top.
    void m_fn_vDraw(Render_CString2D& _roString, const char* _szPicture)
    {
        ASSERT_TRUE(m_poRenderer->BeginFrame());
        ASSERT_TRUE(m_poRenderer->BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
        _roString.Draw(*m_poRenderer);
        m_poRenderer->EndUsingRenderTarget();
        ASSERT_TRUE(m_poRenderer->EndFrame());
        std::vector<std::uint32_t> vecRead(static_cast<std::size_t>(s_iStringSide * s_iStringSide), 0);
        ASSERT_TRUE(m_oWindow.m_fn_roGetDevice().m_fn_bReadBack(vecRead.data()));
        m_vecFrame.assign(vecRead.size(), 0);
        for (int y = 0; y < s_iStringSide; ++y)
            for (int x = 0; x < s_iStringSide; ++x)
                m_vecFrame[static_cast<std::size_t>(y * s_iStringSide + x)] = vecRead[static_cast<std::size_t>((s_iStringSide - 1 - y) * s_iStringSide + x)];
        const std::filesystem::path oFolder = VZV_SCREENSHOT_DIR;
        std::filesystem::create_directories(oFolder);
        m_poRenderer->SaveScreenShot((oFolder / (std::string(_szPicture) + ".tga")).string());
    }
    // The lit pixels (any colour channel above 8) all inside [x, x + w) x [y, y + h), and how
    // many there are; each lit pixel's colour goes through _fnColour.
    int m_fn_iLitInside(int _iX, int _iY, float _fWidth, float _fHeight, const std::function<void(std::uint32_t)>& _fnColour)
    {
        int iLit = 0;
        for (int y = 0; y < s_iStringSide; ++y)
            for (int x = 0; x < s_iStringSide; ++x)
            {
                const std::uint32_t uiPixel = m_vecFrame[static_cast<std::size_t>(y * s_iStringSide + x)] & 0xFFFFFFu;
                if (((uiPixel >> 16) & 0xFFu) <= 8 && ((uiPixel >> 8) & 0xFFu) <= 8 && (uiPixel & 0xFFu) <= 8)
                    continue;
                ++iLit;
                EXPECT_TRUE(x >= _iX && x < _iX + static_cast<int>(std::ceil(_fWidth)) && y >= _iY &&
                            y < _iY + static_cast<int>(std::ceil(_fHeight)))
                    << "pixel (" << x << ", " << y << ") lit outside the text";
                _fnColour(uiPixel);
            }
        return iLit;
    }

    LogCapture m_oLog;
    GlTestWindow m_oWindow;
    std::unique_ptr<Render_CRenderer> m_poRenderer;
    Scene_TPointer<Render_CFont> m_spFont;
    std::vector<std::uint32_t> m_vecFrame;
};

} // namespace

TEST_F(StringDisplayTest, WhiteTextLightsOnlyItsExtentAndTheSameStringMovesRecoloursAndChangesText)
{
    Scene_TPointer<Render_CString2D> spString = new Render_CString2D(m_spFont.get(), 0, 255, "abc", {1.0f, 1.0f, 1.0f, 1.0f}, 5, 5);
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    spString->GetTextExtent(fWidth, fHeight);
    ASSERT_GT(fWidth, 10.0f);
    ASSERT_GT(fHeight, 5.0f);
    m_fn_vDraw(*spString, "StringWhiteAbc");
    // Grey levels only: white glyphs, antialiased at their edges.
    const int iWhite = m_fn_iLitInside(5, 5, fWidth, fHeight, [](std::uint32_t _uiPixel) {
        EXPECT_EQ((_uiPixel >> 16) & 0xFFu, _uiPixel & 0xFFu);
    });
    EXPECT_GT(iWhite, 20);

    spString->SetText("xyz\nx");
    spString->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    spString->SetPosition(20, 30);
    spString->GetTextExtent(fWidth, fHeight);
    m_fn_vDraw(*spString, "StringRedMoved");
    const int iRed = m_fn_iLitInside(20, 30, fWidth, fHeight, [](std::uint32_t _uiPixel) {
        EXPECT_EQ(_uiPixel & 0xFFFFu, 0u) << std::hex << _uiPixel;
    });
    EXPECT_GT(iRed, 20);
}

TEST_F(StringDisplayTest, ACentredStringDrawsAroundItsPositionIntoATextureDrawnInto)
{
    Scene_TPointer<Render_CString2D> spString =
        new Render_CString2D(m_spFont.get(), Render_CString2D::s_uiCentered, 0, "Tour", {0.0f, 1.0f, 0.0f, 1.0f}, 32, 32);
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    spString->GetTextExtent(fWidth, fHeight);
    // The text into a texture, then the texture shown on the frame.
    Scene_TPointer<Render_CRenderedTexture> spTarget = new Render_CRenderedTexture(s_iStringSide, s_iStringSide);
    ASSERT_TRUE(m_poRenderer->BeginFrame());
    ASSERT_TRUE(m_poRenderer->BeginUsingRenderTarget(spTarget.get(), Render_CRenderer::s_uiClearAll));
    spString->Draw(*m_poRenderer);
    m_poRenderer->EndUsingRenderTarget();
    ASSERT_TRUE(m_poRenderer->EndFrame());
    Scene_TPointer<Scene_CScreenGeometry> spShown = new Scene_CScreenGeometry();
    auto* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oMap;
    oMap.m_spTexture = spTarget.get();
    oMap.m_eFilter = Scene_CTextureMap::eNearest;
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    spShown->AttachProperty(poTexturing);
    spShown->UpdateProperties();
    Scene_CScreenRect oRect;
    oRect.m_iWidth = s_iStringSide;
    oRect.m_iHeight = s_iStringSide;
    spShown->m_vecRects.push_back(oRect);
    Scene_TPointer<Scene_CScreenSpaceCamera> spCamera = new Scene_CScreenSpaceCamera();
    spCamera->AddScreenGeometry(spShown.get());
    ASSERT_TRUE(m_poRenderer->BeginFrame());
    ASSERT_TRUE(m_poRenderer->BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
    m_poRenderer->RenderScreenSpace(*spCamera);
    m_poRenderer->EndUsingRenderTarget();
    ASSERT_TRUE(m_poRenderer->EndFrame());
    std::vector<std::uint32_t> vecRead(static_cast<std::size_t>(s_iStringSide * s_iStringSide), 0);
    ASSERT_TRUE(m_oWindow.m_fn_roGetDevice().m_fn_bReadBack(vecRead.data()));
    // Lit pixels in the centred extent, green; whichever way up the texture is shown, a box
    // centred on the frame's centre stays where it is.
    const int iLeft = 32 - static_cast<int>(std::floor(fWidth / 2.0f));
    const int iTop = 32 - static_cast<int>(std::floor(fHeight / 2.0f));
    int iLit = 0;
    for (int y = 0; y < s_iStringSide; ++y)
        for (int x = 0; x < s_iStringSide; ++x)
        {
            const std::uint32_t uiPixel = vecRead[static_cast<std::size_t>((s_iStringSide - 1 - y) * s_iStringSide + x)] & 0xFFFFFFu;
            if (uiPixel == 0)
                continue;
            ++iLit;
            EXPECT_EQ(uiPixel & 0xFF00FFu, 0u) << std::hex << uiPixel;
            EXPECT_TRUE(x >= iLeft && x < iLeft + static_cast<int>(std::ceil(fWidth))) << x;
            EXPECT_TRUE(y >= iTop - 1 && y <= iTop + static_cast<int>(std::ceil(fHeight))) << y;
        }
    EXPECT_GT(iLit, 20);
}
