// The scene renderer drawing for real on SDL's offscreen driver (Mesa's software renderer):
// textures under light, blending in either order, alpha test, fog, emissive vertex colours,
// wireframe, screen rectangles to the pixel, a scene drawn into a target and shown again, and
// opaque geometry drawn near to far for the frame of the scene's order.
// Each test keeps its frame as a picture in the build folder.
#include "render/Renderer.h"

#include "render/RenderTextures.h"

#include "scene/AlphaProperty.h"
#include "scene/Camera.h"
#include "scene/FogProperty.h"
#include "scene/MaterialProperty.h"
#include "scene/Node.h"
#include "scene/ScreenSpaceCamera.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "scene/VertexColorProperty.h"
#include "scene/WireframeProperty.h"
#include "scene/ZBufferProperty.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// At the camera's opening a half side h at distance x reaches 64 * h / x pixels from the centre.
// fnQuad(5) thus covers about 12.8 pixels each way, columns and rows 19 to 44.
constexpr int s_iSide = 64;

// A square of side 2 at x = _fX facing the camera, with colours and one UV set.
Scene_TPointer<Scene_CTriShape> fnQuad(float _fX, Scene_CColor _oColor = {})
{
    // Seen from the camera, which looks along +x with z up, +y is on the left. The corners
    // therefore run lower left, lower right, upper right, upper left, counter-clockwise, and v = 0
    // is the top edge. The shared diagonal goes from the lower left to the upper right.
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{_fX, 1.0f, -1.0f}, {_fX, -1.0f, -1.0f}, {_fX, -1.0f, 1.0f}, {_fX, 1.0f, 1.0f}},
                        {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}, std::vector<Scene_CColor>(4, _oColor),
                        {{{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}}});
    poData->SetTriangles({{0, 1, 2}, {0, 2, 3}});
    poData->m_eConsistency = Scene_CGeometryData::eStatic;
    return new Scene_CTriShape(poData);
}

Scene_CTexturingProperty* fnTexturing(std::uint32_t _uiTexel)
{
    // All 16 texels are the same 0xAARRGGBB colour, so the result does not depend on where in the
    // texture a pixel samples. The caller gets a bare pointer and attaches it to a geometry.
    auto* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oMap;
    oMap.m_spTexture = new Render_CPixelTexture(4, 4, std::vector<std::uint32_t>(16, _uiTexel));
    oMap.m_eFilter = Scene_CTextureMap::eNearest;
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    return poTexturing;
}

Scene_CMaterialProperty* fnMaterial(Scene_CPoint3 _oDiffuse, float _fAlpha = 1.0f)
{
    // Just the diffuse colour and the alpha are set; the material's other values keep their
    // defaults. The tests that want the alpha to mix with what lies behind attach fnBlend() as
    // well.
    auto* poMaterial = new Scene_CMaterialProperty();
    poMaterial->m_oDiffuse = _oDiffuse;
    poMaterial->m_fAlpha = _fAlpha;
    return poMaterial;
}

Scene_CAlphaProperty* fnBlend()
{
    // The blend factors stay at their defaults. The tests expect these to weigh the new colour by
    // its alpha and the frame by one minus it.
    auto* poAlpha = new Scene_CAlphaProperty();
    poAlpha->m_bBlending = true;
    return poAlpha;
}

// Opens a window, a renderer and a camera for each test, which hangs its geometry under m_spRoot.
// m_fn_vDraw() renders that tree and calls m_fn_vRead(), which fills m_vecFrame for
// m_fn_uiPixel(). Tests that drive the renderer themselves call m_fn_vRead() after EndFrame().
class RendererDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oWindow.m_fn_oOpen("RenderTest", s_iSide, s_iSide));
        m_poDevice = &m_oWindow.m_fn_roGetDevice();
        m_poRenderer = std::make_unique<Render_CRenderer>(*m_poDevice);
        // A black background makes a pixel that nothing covered read as 0 in its colour bits.
        m_poRenderer->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        m_spCamera = new Scene_CCamera();
        Scene_CFrustum oFrustum;
        // Geometry has to lie between 0.5 and 100 in front of the camera to be seen; the tests
        // place theirs from 2 to 50.
        oFrustum.m_fNear = 0.5f;
        oFrustum.m_fFar = 100.0f;
        m_spCamera->SetViewFrustum(oFrustum);
        m_spCamera->Update();
        m_spCamera->LookAtWorldPoint({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        m_spRoot = new Scene_CNode();
    }
    void TearDown() override
    {
        // The order matters: the scene goes first, then the renderer, which was built on the
        // device, and the window that owns the device is closed last.
        m_spRoot = nullptr;
        m_poRenderer.reset();
        m_poDevice = nullptr;
        m_oWindow.m_fn_vClose();
    }
    // Draws the root with the camera into the frame and reads it back; (x, y) from the top left.
    void m_fn_vDraw()
    {
        // The updates come first so that whatever the test attached, detached or moved since the
        // last draw is in the frame. A failed assertion in here leaves this helper but not the
        // calling test.
        m_spRoot->Update();
        m_spRoot->UpdateProperties();
        ASSERT_TRUE(m_poRenderer->BeginFrame());
        ASSERT_TRUE(m_poRenderer->BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
        m_poRenderer->RenderScene(*m_spRoot, *m_spCamera);
        m_poRenderer->EndUsingRenderTarget();
        ASSERT_TRUE(m_poRenderer->EndFrame());
        m_fn_vRead();
    }
    void m_fn_vRead()
    {
        // The buffer is given its full size before the device writes through the bare pointer. A
        // second draw overwrites it, so a test that compares two frames copies the first.
        m_vecFrame.assign(static_cast<std::size_t>(s_iSide * s_iSide), 0);
        ASSERT_TRUE(m_poDevice->m_fn_bReadBack(m_vecFrame.data()));
        const std::filesystem::path oFolder = VZV_SCREENSHOT_DIR;
        std::filesystem::create_directories(oFolder);
        // The picture is named after the running test, so a test that draws several times keeps
        // its last frame.
        const ::testing::TestInfo* poTest = ::testing::UnitTest::GetInstance()->current_test_info();
        m_poRenderer->SaveScreenShot((oFolder / (std::string(poTest->name()) + ".tga")).string());
    }
    std::uint32_t m_fn_uiPixel(int _iX, int _iY) const
    {
        // The rows are stored from the bottom up, so y is turned over: (32, 32) is read at 31 * 64
        // + 32 = 2016.
        return m_vecFrame[static_cast<std::size_t>((s_iSide - 1 - _iY) * s_iSide + _iX)];
    }
    // A white directional light shining along the view, reaching the root.
    void m_fn_vLight(Scene_CPoint3 _oColor = {1.0f, 1.0f, 1.0f})
    {
        // The light is tied to the root of this moment, both as the node it lights and as the
        // parent through which it is updated. A test that replaces m_spRoot has to call this
        // afterwards.
        m_spLight = new Scene_CLight(Scene_CLight::eDirectional);
        m_spLight->SetDirection({1.0f, 0.0f, 0.0f});
        m_spLight->SetColor(_oColor);
        m_spLight->AttachAffectedNode(m_spRoot.get());
        m_spRoot->AttachChild(m_spLight.get());
    }

    LogCapture m_oLog;
    GlTestWindow m_oWindow;
    Plat_CGlGpuDevice* m_poDevice = nullptr;
    std::unique_ptr<Render_CRenderer> m_poRenderer;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    Scene_TPointer<Scene_CNode> m_spRoot;
    Scene_TPointer<Scene_CLight> m_spLight;
    // The last frame read back, 64 * 64 pixels from the bottom row up. Read single pixels through
    // m_fn_uiPixel(), which counts from the top.
    std::vector<std::uint32_t> m_vecFrame;
};

} // namespace

TEST_F(RendererDisplayTest, ALitTexturedQuadReadsItsTexel)
{
    Scene_TPointer<Scene_CTriShape> spQuad = fnQuad(5.0f);
    // Without vertex colours the material supplies the surface colour.
    spQuad->GetModelData()->m_vecColors.clear();
    spQuad->AttachProperty(fnTexturing(0xFF40C080u));
    spQuad->AttachProperty(fnMaterial({1.0f, 1.0f, 1.0f}));
    m_spRoot->AttachChild(spQuad.get());
    m_fn_vLight();
    m_fn_vDraw();
    // The light falls straight onto the quad, whose normal points back along it, so white light on
    // a white material leaves the texel as it is. Two steps of rounding are allowed.
    EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(32, 32), 0x40C080u, 2));
    // Pixel (1, 1) is far outside the quad's columns 19 to 44 and must show the untouched
    // background.
    EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(1, 1), 0x000000u, 0));
}

TEST_F(RendererDisplayTest, BlendedQuadsMixInEitherOrder)
{
    Scene_TPointer<Scene_CTriShape> spOpaque = fnQuad(8.0f);
    spOpaque->GetModelData()->m_vecColors.clear();
    spOpaque->AttachProperty(fnMaterial({1.0f, 0.0f, 0.0f}));
    m_spRoot->AttachChild(spOpaque.get());
    Scene_TPointer<Scene_CTriShape> spGreen = fnQuad(5.0f);
    spGreen->GetModelData()->m_vecColors.clear();
    spGreen->AttachProperty(fnMaterial({0.0f, 1.0f, 0.0f}, 0.5f));
    spGreen->AttachProperty(fnBlend());
    m_spRoot->AttachChild(spGreen.get());
    m_fn_vDraw();
    // No light is attached, and the materials are expected in their plain colours. Green at alpha
    // 0.5 over red leaves half of both: 127.5, or 0x80 within one step.
    EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(32, 32), 0x808000u, 1));

    // A blue one nearer still: the same picture whichever was attached first.
    Scene_TPointer<Scene_CTriShape> spBlue = fnQuad(3.0f);
    spBlue->GetModelData()->m_vecColors.clear();
    spBlue->AttachProperty(fnMaterial({0.0f, 0.0f, 1.0f}, 0.5f));
    spBlue->AttachProperty(fnBlend());
    m_spRoot->AttachChild(spBlue.get());
    m_fn_vDraw();
    const std::uint32_t uiFirst = m_fn_uiPixel(32, 32);
    // Half of 0x808000 plus half of full blue gives 0x40, 0x40 and 0x80.
    EXPECT_TRUE(fnPixelNear(uiFirst, 0x404080u, 1));
    // Attaching the green quad again puts it after the blue one in the root. Drawn in that order
    // the pixel would come out near 0x408040, so an equal result shows that blended geometry is
    // sorted by distance. spGreen keeps the quad alive while it has no parent.
    m_spRoot->DetachChild(spGreen.get());
    m_spRoot->AttachChild(spGreen.get());
    m_fn_vDraw();
    EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(32, 32), uiFirst, 0));
}

TEST_F(RendererDisplayTest, AlphaTestGreaterDropsTheTexelsBelowItsReference)
{
    // The texels' alphas are 0x64 = 100 and 0xC8 = 200, on either side of the reference 128. The
    // first is dropped and leaves the black background. The second is written in full white, as
    // blending is not switched on.
    for (const auto& [uiTexel, uiWanted] : {std::pair{0x64FFFFFFu, 0x000000u}, std::pair{0xC8FFFFFFu, 0xFFFFFFu}})
    {
        // A new root for each pass, so the quad of the pass before is no longer in the scene.
        m_spRoot = new Scene_CNode();
        Scene_TPointer<Scene_CTriShape> spQuad = fnQuad(5.0f);
        spQuad->GetModelData()->m_vecColors.clear();
        spQuad->AttachProperty(fnTexturing(uiTexel));
        auto* poAlpha = new Scene_CAlphaProperty();
        poAlpha->m_bTesting = true;
        poAlpha->m_eTest = Scene_CAlphaProperty::eGreater;
        poAlpha->m_ucReference = 128;
        spQuad->AttachProperty(poAlpha);
        m_spRoot->AttachChild(spQuad.get());
        m_fn_vDraw();
        EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(32, 32), uiWanted, 0));
    }
}

TEST_F(RendererDisplayTest, FullFogGivesTheFogColour)
{
    // The vertex alpha of 0 stands for full fog here, so nothing of the quad's red may remain.
    Scene_TPointer<Scene_CTriShape> spQuad = fnQuad(5.0f, {1.0f, 0.0f, 0.0f, 0.0f});
    auto* poFog = new Scene_CFogProperty();
    poFog->m_bFog = true;
    poFog->m_eFunction = Scene_CFogProperty::eVertexAlpha;
    poFog->m_oColor = {0.25f, 0.5f, 0.75f};
    spQuad->AttachProperty(poFog);
    m_spRoot->AttachChild(spQuad.get());
    m_fn_vDraw();
    // 0.25, 0.5 and 0.75 of 255 are 63.75, 127.5 and 191.25, which round to 0x40, 0x80 and 0xBF.
    EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(32, 32), 0x4080BFu, 1));
}

TEST_F(RendererDisplayTest, EmissiveVertexColoursIgnoreTheLight)
{
    Scene_TPointer<Scene_CTriShape> spQuad = fnQuad(5.0f, {0.0f, 0.0f, 1.0f, 1.0f});
    auto* poColors = new Scene_CVertexColorProperty();
    poColors->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
    poColors->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
    spQuad->AttachProperty(poColors);
    m_spRoot->AttachChild(spQuad.get());
    // The light is pure red and the vertices pure blue, so light that reached the surface would
    // show up in the red channel.
    m_fn_vLight({1.0f, 0.0f, 0.0f});
    m_fn_vDraw();
    EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(32, 32), 0x0000FFu, 1));
}

TEST_F(RendererDisplayTest, TheProgramBuiltForAGeometrysSwitchesDrawsTheSameFrameAsTheGeneralOne)
{
    // Four quads side by side, each with other switches: lit with a base and a dark map, emissive vertex
    // colours, an alpha test on a texture, fog from the vertices' alpha over a blended material.
    const auto fnScene = [this] {
        // The scene is built from nothing at each call, root included, so the frames compared
        // below come from equal scenes that share no geometry.
        m_spRoot = new Scene_CNode();
        Scene_TPointer<Scene_CTriShape> aspQuads[4];
        for (int i = 0; i < 4; ++i)
        {
            // Red rises from 0.2 to 0.8 and blue falls from 1.0 to 0.4 across the four. The alpha
            // of 0.5 serves the last quad, whose fog it sets halfway.
            aspQuads[i] = fnQuad(5.0f, {0.2f + 0.2f * static_cast<float>(i), 0.5f, 1.0f - 0.2f * static_cast<float>(i), 0.5f});
            aspQuads[i]->SetTranslate({0.0f, 1.5f - static_cast<float>(i), 0.0f});
            aspQuads[i]->SetScale(0.45f);
            m_spRoot->AttachChild(aspQuads[i].get());
        }
        aspQuads[0]->GetModelData()->m_vecColors.clear();
        // A dark map beside the base map: each map read at its own unit.
        Scene_CTexturingProperty* poTexturing = fnTexturing(0xFF40C080u);
        Scene_CTextureMap oDark;
        oDark.m_spTexture = new Render_CPixelTexture(4, 4, std::vector<std::uint32_t>(16, 0xFF8080FFu));
        oDark.m_eFilter = Scene_CTextureMap::eNearest;
        poTexturing->SetMap(Scene_CTexturingProperty::eDark, oDark);
        aspQuads[0]->AttachProperty(poTexturing);
        aspQuads[0]->AttachProperty(fnMaterial({0.8f, 0.6f, 1.0f}));
        auto* poColors = new Scene_CVertexColorProperty();
        poColors->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
        poColors->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
        aspQuads[1]->AttachProperty(poColors);
        // An alpha of 0xC8 = 200 passes the test against 128 below, so the quad is still seen
        // while the alpha test is part of its program.
        aspQuads[2]->AttachProperty(fnTexturing(0xC8FF8040u));
        auto* poAlpha = new Scene_CAlphaProperty();
        poAlpha->m_bTesting = true;
        poAlpha->m_eTest = Scene_CAlphaProperty::eGreater;
        poAlpha->m_ucReference = 128;
        aspQuads[2]->AttachProperty(poAlpha);
        auto* poFog = new Scene_CFogProperty();
        poFog->m_bFog = true;
        poFog->m_eFunction = Scene_CFogProperty::eVertexAlpha;
        poFog->m_oColor = {0.25f, 0.5f, 0.75f};
        aspQuads[3]->AttachProperty(poFog);
        aspQuads[3]->AttachProperty(fnMaterial({0.3f, 0.9f, 0.2f}, 0.5f));
        aspQuads[3]->AttachProperty(fnBlend());
        // This has to follow the new root above, because m_fn_vLight() ties the light to whatever
        // m_spRoot holds.
        m_fn_vLight({0.5f, 0.4f, 0.3f});
        // A point light before the upper quads beside the directional one: each light's way.
        Scene_TPointer<Scene_CLight> spPoint = new Scene_CLight(Scene_CLight::ePoint);
        spPoint->SetTranslate({3.0f, 0.5f, 0.3f});
        spPoint->SetColor({0.4f, 0.4f, 0.6f});
        spPoint->m_fConstant = 0.5f;
        spPoint->m_fLinear = 0.2f;
        spPoint->AttachAffectedNode(m_spRoot.get());
        // The root keeps the light after the local pointer is gone at the end of the lambda.
        m_spRoot->AttachChild(spPoint.get());
    };
    fnScene();
    // The first frame, drawn by the general program, is the reference. It is copied because the
    // next draw overwrites m_vecFrame.
    m_poRenderer->SetSwitchVariants(false);
    m_fn_vDraw();
    const std::vector<std::uint32_t> vecGeneral = m_vecFrame;
    int iLit = 0;
    for (std::uint32_t uiPixel : vecGeneral)
        iLit += (uiPixel & 0xFFFFFFu) != 0 ? 1 : 0;
    // Two black frames would be equal as well, so at least an eighth of the 4096 pixels, more than
    // 512, must be lit for the comparison to mean something.
    EXPECT_GT(iLit, s_iSide * s_iSide / 8);
    // The variants with the lights' kinds built in, and without.
    for (const bool bLightVariants : {true, false})
    {
        SCOPED_TRACE(bLightVariants ? "lights' kinds built in" : "lights' kinds tested per pixel");
        fnScene();
        m_poRenderer->SetSwitchVariants(true);
        m_poRenderer->SetLightVariants(bLightVariants);
        m_fn_vDraw();
        // The frames are compared whole and without tolerance: a specialised program has to reach
        // the same bits as the general one in every pixel.
        EXPECT_EQ(m_vecFrame, vecGeneral);
    }
    m_poRenderer->SetLightVariants(true);
}

TEST_F(RendererDisplayTest, AWireframeQuadLightsItsEdgesOnly)
{
    Scene_TPointer<Scene_CTriShape> spQuad = fnQuad(5.0f);
    spQuad->GetModelData()->m_vecColors.clear();
    auto* poWire = new Scene_CWireframeProperty();
    poWire->m_bWireframe = true;
    spQuad->AttachProperty(poWire);
    m_spRoot->AttachChild(spQuad.get());
    m_fn_vDraw();
    // The pixel lies inside the quad but off its edges. On row 26, six rows above the centre, the
    // diagonal passes near column 38, so column 26 must stay black.
    EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(26, 26), 0x000000u, 0));
    int iLit = 0;
    for (int x = 0; x < s_iSide; ++x)
        iLit += (m_fn_uiPixel(x, 26) & 0xFFFFFFu) != 0 ? 1 : 0;
    // The left and right edges cross the row (the diagonal too).
    EXPECT_GE(iLit, 2);
    // Up to three lines cross the row, and the limit leaves room for lines more than a pixel wide.
    // A filled quad would light about 26 pixels.
    EXPECT_LE(iLit, 8);
}

TEST_F(RendererDisplayTest, AScreenRectangleCoversItsPixelsExactly)
{
    Scene_TPointer<Scene_CScreenSpaceCamera> spScreen = new Scene_CScreenSpaceCamera();
    Scene_TPointer<Scene_CScreenGeometry> spRects = new Scene_CScreenGeometry();
    Scene_CScreenRect oRect;
    // The rectangle covers columns and rows 10 to 29; left + width = 30 is the first column
    // outside.
    oRect.m_iLeft = 10;
    oRect.m_iTop = 10;
    oRect.m_iWidth = 20;
    oRect.m_iHeight = 20;
    oRect.m_oColor = {1.0f, 1.0f, 1.0f, 1.0f};
    spRects->m_vecRects.push_back(oRect);
    spScreen->AddScreenGeometry(spRects.get());
    ASSERT_TRUE(m_poRenderer->BeginFrame());
    ASSERT_TRUE(m_poRenderer->BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
    m_poRenderer->RenderScreenSpace(*spScreen);
    ASSERT_TRUE(m_poRenderer->EndFrame());
    // m_fn_vDraw() is not used here because it renders the scene's root, so the frame is read back
    // by hand.
    m_fn_vRead();
    struct SPixel
    {
        int x;
        int y;
        bool m_bIn;
    };
    // Corners inside the rectangle are paired with neighbours one pixel outside, with no
    // tolerance, so a shift by a single pixel on any side fails.
    for (const SPixel& roPixel : {SPixel{10, 10, true}, SPixel{29, 29, true}, SPixel{29, 10, true}, SPixel{9, 10, false},
                                  SPixel{30, 29, false}, SPixel{10, 9, false}, SPixel{10, 30, false}})
        EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(roPixel.x, roPixel.y), roPixel.m_bIn ? 0xFFFFFFu : 0u, 0))
            << roPixel.x << ", " << roPixel.y;
}

TEST_F(RendererDisplayTest, ASceneDrawnIntoATargetShowsTheSameOnAQuad)
{
    Scene_TPointer<Scene_CTriShape> spQuad = fnQuad(5.0f);
    spQuad->GetModelData()->m_vecColors.clear();
    spQuad->AttachProperty(fnMaterial({1.0f, 0.5f, 0.0f}));
    m_spRoot->AttachChild(spQuad.get());
    // The scene is rendered without m_fn_vDraw(), so its updates have to be made here.
    m_spRoot->Update();
    m_spRoot->UpdateProperties();
    // The target is cleared to blue and the frame, later, to black. Blue near the frame's corners
    // therefore proves that the target was shown over all of it.
    m_poRenderer->SetBackgroundColor({0.0f, 0.0f, 1.0f, 1.0f});
    Scene_TPointer<Render_CRenderedTexture> spTarget = new Render_CRenderedTexture(256, 256);
    ASSERT_TRUE(m_poRenderer->BeginFrame());
    ASSERT_TRUE(m_poRenderer->BeginUsingRenderTarget(spTarget.get(), Render_CRenderer::s_uiClearAll));
    m_poRenderer->RenderScene(*m_spRoot, *m_spCamera);
    // Drawing into the target has to end before it is used as a texture below.
    m_poRenderer->EndUsingRenderTarget();
    // Shown over the whole frame.
    m_poRenderer->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(m_poRenderer->BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
    Scene_TPointer<Scene_CScreenSpaceCamera> spScreen = new Scene_CScreenSpaceCamera();
    Scene_TPointer<Scene_CScreenGeometry> spShown = new Scene_CScreenGeometry();
    Scene_CScreenRect oRect;
    // Left and top keep their defaults; the size is that of the whole frame, so the 256 by 256
    // target is shown at a quarter of its side.
    oRect.m_iWidth = s_iSide;
    oRect.m_iHeight = s_iSide;
    spShown->m_vecRects.push_back(oRect);
    Scene_CTexturingProperty* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oMap;
    oMap.m_spTexture = spTarget.get();
    oMap.m_eFilter = Scene_CTextureMap::eBilinear;
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    spShown->AttachProperty(poTexturing);
    // This geometry does not hang under m_spRoot, so the root's update does not reach its
    // texturing property.
    spShown->UpdateProperties();
    spScreen->AddScreenGeometry(spShown.get());
    m_poRenderer->RenderScreenSpace(*spScreen);
    ASSERT_TRUE(m_poRenderer->EndFrame());
    m_fn_vRead();
    EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(32, 32), 0xFF8000u, 1));
    EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(2, 2), 0x0000FFu, 1));
    EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(61, 61), 0x0000FFu, 1));
    // The quad's top edge sits where the frame drawn directly has it.
    auto fnTopRow = [this] {
        // Looks down the middle column for the first row with more than half red. Both
        // backgrounds, blue and black, have no red, so the same test finds the quad in either
        // frame. It returns -1 when there is none.
        for (int y = 0; y < s_iSide; ++y)
            if (((m_fn_uiPixel(32, y) >> 16) & 0xFFu) > 0x80u)
                return y;
        return -1;
    };
    // Taken before m_fn_vDraw(), which overwrites the frame that shows the target.
    const int iShownTop = fnTopRow();
    m_fn_vDraw();
    EXPECT_GE(iShownTop, 0);
    // The edge is expected near row 19, as 32 - 12.8 = 19.2. One row of difference is allowed
    // because the shown picture is filtered down from a finer one.
    EXPECT_NEAR(iShownTop, fnTopRow(), 1);
}

TEST_F(RendererDisplayTest, TheScissorKeepsDrawsToItsPartOfTheFrameAndOfATargetAndNotTheNextClear)
{
    // An unlit orange quad over the whole view, kept to the upper left quarter (fractions from
    // the bottom left, as viewports are).
    Scene_TPointer<Scene_CTriShape> spQuad = fnQuad(0.5f);
    // The scale acts on the quad's x as well: 0.5 * 10 puts it at distance 5 with a half side of
    // 10. It reaches 128 pixels from the centre and so covers the whole view.
    spQuad->SetScale(10.0f);
    spQuad->GetModelData()->m_vecColors.clear();
    spQuad->AttachProperty(fnMaterial({1.0f, 0.5f, 0.0f}));
    m_spRoot->AttachChild(spQuad.get());
    // Bottom 0.5 to top 1.0 is the upper half, so the quarter is columns 0 to 31 and rows 0 to 31
    // counted from the top.
    Scene_CViewport oQuarter;
    oQuarter.m_fLeft = 0.0f;
    oQuarter.m_fRight = 0.5f;
    oQuarter.m_fBottom = 0.5f;
    oQuarter.m_fTop = 1.0f;
    const auto fnExpectQuarter = [this](const char* _szWhere) {
        SCOPED_TRACE(_szWhere);
        // The points stop at 29 inside and start at 34 outside, so the exact border at 32 is left
        // unchecked. (2, 34) would turn orange if the quarter were upside down.
        for (const auto& [iX, iY] : {std::pair{2, 2}, std::pair{29, 29}, std::pair{16, 16}})
            EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(iX, iY), 0xFF8000u, 1)) << iX << ", " << iY;
        for (const auto& [iX, iY] : {std::pair{34, 2}, std::pair{2, 34}, std::pair{61, 61}, std::pair{48, 16}})
            EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(iX, iY), 0x0000FFu, 1)) << iX << ", " << iY;
    };
    m_poRenderer->SetBackgroundColor({0.0f, 0.0f, 1.0f, 1.0f});
    m_poRenderer->SetScissor(&oQuarter);
    // Beyond the quarter the frame must be blue: the scissor limits the quad but not the clear
    // that opens the frame.
    m_fn_vDraw();
    fnExpectQuarter("in the frame");

    // Into a target, whose rows the device turns over, then shown over the whole frame.
    Scene_TPointer<Render_CRenderedTexture> spTarget = new Render_CRenderedTexture(s_iSide, s_iSide);
    ASSERT_TRUE(m_poRenderer->BeginFrame());
    ASSERT_TRUE(m_poRenderer->BeginUsingRenderTarget(spTarget.get(), Render_CRenderer::s_uiClearAll));
    // The scissor is still set, and its fractions now count for the target.
    m_poRenderer->RenderScene(*m_spRoot, *m_spCamera);
    m_poRenderer->EndUsingRenderTarget();
    // Lifted before the target is shown, so that the rectangle below can cover the whole frame.
    m_poRenderer->SetScissor(nullptr);
    ASSERT_TRUE(m_poRenderer->BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
    Scene_TPointer<Scene_CScreenSpaceCamera> spScreen = new Scene_CScreenSpaceCamera();
    Scene_TPointer<Scene_CScreenGeometry> spShown = new Scene_CScreenGeometry();
    Scene_CScreenRect oRect;
    oRect.m_iWidth = s_iSide;
    oRect.m_iHeight = s_iSide;
    spShown->m_vecRects.push_back(oRect);
    Scene_CTexturingProperty* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oMap;
    oMap.m_spTexture = spTarget.get();
    // Target and frame have the same size, so with nearest filtering a pixel shows exactly one
    // texel.
    oMap.m_eFilter = Scene_CTextureMap::eNearest;
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    spShown->AttachProperty(poTexturing);
    spShown->UpdateProperties();
    spScreen->AddScreenGeometry(spShown.get());
    m_poRenderer->RenderScreenSpace(*spScreen);
    ASSERT_TRUE(m_poRenderer->EndFrame());
    m_fn_vRead();
    fnExpectQuarter("in a target");

    // A scissored draw last, then a frame without it: cleared and drawn whole.
    m_poRenderer->SetScissor(&oQuarter);
    m_fn_vDraw();
    m_poRenderer->SetScissor(nullptr);
    // With the quad gone the last frame consists of the clear alone. Red was not a background
    // before, so red in all four corners shows that the earlier scissor did not hold the clear
    // back.
    m_spRoot->DetachChild(spQuad.get());
    m_poRenderer->SetBackgroundColor({1.0f, 0.0f, 0.0f, 1.0f});
    m_fn_vDraw();
    for (const auto& [iX, iY] : {std::pair{2, 2}, std::pair{61, 2}, std::pair{2, 61}, std::pair{61, 61}})
        EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(iX, iY), 0xFF0000u, 1)) << iX << ", " << iY;
}

TEST_F(RendererDisplayTest, AProgramTheDriverRefusesIsReportedAndTheDefaultDraws)
{
    // The call to vzClip with a lone number is meant to fail. The refusal must come back as false
    // and be logged with the program's name, and the renderer must go on working.
    EXPECT_FALSE(m_poRenderer->GetShaderLibrary().AttachShader("Broken", "void main() { gl_Position = vzClip(1); }",
                                                               "out vec4 oColor; void main() { oColor = vec4(1); }"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("the program \"Broken\" is refused"));
    Scene_TPointer<Scene_CTriShape> spQuad = fnQuad(5.0f);
    spQuad->GetModelData()->m_vecColors.clear();
    // The geometry asks for the refused program by name. The material's green in the frame shows
    // that the default program was drawn with instead.
    spQuad->SetShaderName("Broken");
    spQuad->AttachProperty(fnMaterial({0.0f, 1.0f, 0.0f}));
    m_spRoot->AttachChild(spQuad.get());
    m_fn_vDraw();
    EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(32, 32), 0x00FF00u, 1));
}

TEST_F(RendererDisplayTest, OpaqueGeometryDrawnNearToFarGivesTheFrameOfTheScenesOrder)
{
    // Found far first: a sky without depth, a red square with a green and a magenta one before
    // it, a yellow decal that writes no depth between them and the white square behind, which
    // covers the decal where nothing else wrote a depth before it.
    struct SSquare
    {
        float m_fX;
        float m_fHalfSide;
        Scene_CColor m_oColor;
        bool m_bDepthTest;
        bool m_bDepthWrite;
    };
    // The reaches in pixels from the centre are 128 for the sky, 16 for red, 8 for green, 23.8 for
    // yellow, 28.4 for white and 4.3 for magenta. The order of the rows is the order of
    // attachment, and the result depends on it.
    const SSquare aoSquares[] = {
        {50.0f, 100.0f, {0.0f, 0.0f, 1.0f, 1.0f}, false, false},
        {8.0f, 2.0f, {1.0f, 0.0f, 0.0f, 1.0f}, true, true},
        {4.0f, 0.5f, {0.0f, 1.0f, 0.0f, 1.0f}, true, true},
        {7.0f, 2.6f, {1.0f, 1.0f, 0.0f, 1.0f}, true, false},
        {9.0f, 4.0f, {1.0f, 1.0f, 1.0f, 1.0f}, true, true},
        {3.0f, 0.2f, {1.0f, 0.0f, 1.0f, 1.0f}, true, true},
    };
    for (const SSquare& roSquare : aoSquares)
    {
        // The quad is made at x = 0 so that the scale changes its size but not its distance; with
        // corners at 1, the scale is the half side itself.
        Scene_TPointer<Scene_CTriShape> spSquare = fnQuad(0.0f, roSquare.m_oColor);
        spSquare->SetTranslate({roSquare.m_fX, 0.0f, 0.0f});
        spSquare->SetScale(roSquare.m_fHalfSide);
        auto* poColors = new Scene_CVertexColorProperty();
        // The vertex colours are shown as they are, with no light in the scene.
        poColors->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
        poColors->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
        spSquare->AttachProperty(poColors);
        auto* poDepth = new Scene_CZBufferProperty();
        poDepth->m_bTest = roSquare.m_bDepthTest;
        poDepth->m_bWrite = roSquare.m_bDepthWrite;
        spSquare->AttachProperty(poDepth);
        m_spRoot->AttachChild(spSquare.get());
    }
    // The frame in the scene's own order is the reference; the same scene is then drawn again with
    // sorting on.
    m_poRenderer->SetOpaqueNearToFar(false);
    m_fn_vDraw();
    const std::vector<std::uint32_t> vecInOrder = m_vecFrame;
    m_poRenderer->SetOpaqueNearToFar(true);
    m_fn_vDraw();
    // Sorting must leave the squares without depth writes in their place. Were yellow, at distance
    // 7, drawn after white, at 9, it would cover white at offset 20, where the scene's order gives
    // white. At offset 12 yellow stays, because red's depth of 8 already keeps white out.
    EXPECT_EQ(m_vecFrame, vecInOrder);
    // Along the middle row, from the centre out (a square of half side h at distance x reaches
    // 64 h / x pixels from it).
    for (const auto& [iOffset, uiWanted] : {std::pair{0, 0xFF00FFu}, std::pair{6, 0x00FF00u}, std::pair{12, 0xFFFF00u},
                                            std::pair{20, 0xFFFFFFu}, std::pair{26, 0xFFFFFFu}, std::pair{31, 0x0000FFu}})
        EXPECT_TRUE(fnPixelNear(m_fn_uiPixel(32 + iOffset, 32), uiWanted, 1)) << iOffset;
}
