// The glow post-process over the recorder: the targets it makes for each frame size and card,
// the blur each pixel-shader profile gets, the screen sides and directions its steps give the
// programs, and how a failing step turns the glow off in the main render pass.
#include "render/GlowPass.h"

#include "render/DeviceCaps.h"
#include "render/GFContext.h"
#include "render/RenderingProcess.h"

#include "devices/gl/null/GpuRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Every field but the power-of-two demand keeps its default, so two cards made here differ in that
// alone.
Render_SDeviceDescription fnCard(bool _bPowerOfTwo)
{
    Render_SDeviceDescription oCard;
    oCard.m_bPowerOfTwoOnly = _bPowerOfTwo;
    return oCard;
}

// The values of every setting of a uniform in the trace, in order.
std::vector<std::vector<float>> fnUniformsSet(const Plat_CGpuRecorder& _roDevice, const std::string& _strName)
{
    std::vector<std::vector<float>> vecSettings;
    for (const std::string& strLine : _roDevice.m_fn_raszGetTrace())
    {
        // A setting is traced as the word "uniform", the program, the uniform's name and its
        // values, with spaces between. A shorter line leaves the later strings empty and fails the
        // test below.
        std::istringstream oLine(strLine);
        std::string strWord, strProgram, strUniform;
        oLine >> strWord >> strProgram >> strUniform;
        if (strWord != "uniform" || strUniform != _strName)
            continue;
        std::vector<float> vecValues;
        // Reading stops when no further number follows, so the length of the vector is the count
        // of values in the trace.
        for (float fValue = 0.0f; oLine >> fValue;)
            vecValues.push_back(fValue);
        vecSettings.push_back(vecValues);
    }
    return vecSettings;
}

// A backward search from position 0 can match only at the start of a line, so the text is not
// counted when it stands further on.
std::size_t fnCountLines(const Plat_CGpuRecorder& _roDevice, const std::string& _strStart)
{
    std::size_t uiCount = 0;
    for (const std::string& strLine : _roDevice.m_fn_raszGetTrace())
        uiCount += strLine.rfind(_strStart, 0) == 0 ? 1u : 0u;
    return uiCount;
}

} // namespace

TEST(GlowPassTest, TargetsAreTheFrameAndItsQuarterInPowersOfTwoWhereTheCardDemandsThem)
{
    struct SCase
    {
        int m_iWidth, m_iHeight;
        bool m_bPowerOfTwo;
        int m_iSceneWidth, m_iSceneHeight, m_iGlowWidth, m_iGlowHeight;
    };
    // Where powers of two are demanded, each side goes to the nearer one: 800 is 224 below 1024
    // but 288 above 512 and becomes 1024, while 600 is only 88 above 512 and becomes 512. In the
    // last row the quarters 320.5 and 180.5 lose their fraction.
    const SCase aoCases[] = {
        {1024, 768, false, 1024, 768, 256, 192},
        {800, 600, true, 1024, 512, 256, 128},
        {1024, 768, true, 1024, 1024, 256, 256},
        {1282, 722, false, 1282, 722, 320, 180},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(::testing::Message() << roCase.m_iWidth << " x " << roCase.m_iHeight << " powers of two " << roCase.m_bPowerOfTwo);
        Plat_CGpuRecorder oDevice(roCase.m_iWidth, roCase.m_iHeight);
        Render_CRenderer oRenderer(oDevice);
        GFWGlowPass oGlow(&oRenderer);
        ASSERT_TRUE(oGlow.Init(0, 3, fnCard(roCase.m_bPowerOfTwo)));
        EXPECT_EQ(oGlow.GetSceneTarget()->GetWidth(), roCase.m_iSceneWidth);
        EXPECT_EQ(oGlow.GetSceneTarget()->GetHeight(), roCase.m_iSceneHeight);
        for (GFRenderTarget* poTarget : {oGlow.GetGlowTargetA(), oGlow.GetGlowTargetB()})
        {
            EXPECT_EQ(poTarget->GetWidth(), roCase.m_iGlowWidth);
            EXPECT_EQ(poTarget->GetHeight(), roCase.m_iGlowHeight);
            EXPECT_EQ(poTarget->GetFormat(), GFRenderTarget::eFormat_A8R8G8B8);
        }
        EXPECT_EQ(oGlow.GetQuad()->GetName(), "FullScreenAlignedQuad");
    }
    // 768 lies exactly between 512 and 1024 and goes up, while 767 goes down.
    EXPECT_EQ(GFWGlowPass::s_fn_uiPowerOfTwoSide(768), 1024u);
    EXPECT_EQ(GFWGlowPass::s_fn_uiPowerOfTwoSide(767), 512u);
    EXPECT_EQ(GFWGlowPass::s_fn_uiPowerOfTwoSide(1), 1u);
}

// The frame resized (the player resized the window): the next glow makes its targets for the
// new frame, in powers of two where the card demands them, and draws; the same frame keeps them.
TEST(GlowPassTest, ANewFrameSizeGivesTheNextGlowTargetsOfThatFrame)
{
    struct SCase
    {
        bool m_bPowerOfTwo;
        int m_iSceneWidth, m_iSceneHeight, m_iGlowWidth, m_iGlowHeight;
    };
    // The quarter of 450 is 112.5, cut to 112. In powers of two 450 is 62 below 512 and 194 above
    // 256, so it becomes 512.
    const SCase aoCases[] = {{false, 800, 450, 200, 112}, {true, 1024, 512, 256, 128}};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(::testing::Message() << "powers of two " << roCase.m_bPowerOfTwo);
        Plat_CGpuRecorder oDevice(1024, 768);
        Render_CRenderer oRenderer(oDevice);
        GFWGlowPass oGlow(&oRenderer);
        ASSERT_TRUE(oGlow.Init(0, 3, fnCard(roCase.m_bPowerOfTwo)));
        // Init has already made targets for 1024 x 768 and is not called again, so Render itself
        // has to notice the new size and replace them.
        oDevice.m_fn_vSetFrameSize(800, 450);
        const GFRenderTarget* poFirst = nullptr;
        // The first frame has to replace the targets. The second, at the same size, has to keep
        // them, which shows in the address of the scene target.
        for (int iFrame = 0; iFrame < 2; ++iFrame)
        {
            ASSERT_TRUE(oRenderer.BeginFrame());
            // The default target is opened but not closed here: Render returns with no target
            // open, so EndFrame can follow directly.
            ASSERT_TRUE(oRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
            EXPECT_TRUE(oGlow.Render());
            EXPECT_TRUE(oRenderer.EndFrame());
            const GFRenderTarget* poScene = oGlow.GetSceneTarget();
            ASSERT_NE(poScene, nullptr);
            if (iFrame == 0)
                poFirst = poScene;
            EXPECT_EQ(poScene, poFirst);
            EXPECT_EQ(poScene->GetWidth(), roCase.m_iSceneWidth);
            EXPECT_EQ(poScene->GetHeight(), roCase.m_iSceneHeight);
            for (const GFRenderTarget* poTarget : {oGlow.GetGlowTargetA(), oGlow.GetGlowTargetB()})
            {
                EXPECT_EQ(poTarget->GetWidth(), roCase.m_iGlowWidth);
                EXPECT_EQ(poTarget->GetHeight(), roCase.m_iGlowHeight);
            }
        }
    }
}

TEST(GlowPassTest, ThePixelProfileChoosesTheBlurAndWithoutPixelShadersNothingIsMade)
{
    Plat_CGpuRecorder oDevice(320, 240);
    Render_CRenderer oRenderer(oDevice);
    // Counted after the renderer is made, so that its own textures are part of the starting value.
    const int iTextures = oDevice.m_fn_iGetNumTextures();
    GFWGlowPass oNone(&oRenderer);
    EXPECT_FALSE(oNone.Init(0, 0, fnCard(false)));
    EXPECT_EQ(oNone.GetQuad(), nullptr);
    EXPECT_EQ(oNone.GetSceneTarget(), nullptr);
    EXPECT_FALSE(oNone.HasBlur());
    EXPECT_EQ(oDevice.m_fn_iGetNumTextures(), iTextures);
    EXPECT_FALSE(oNone.Render());

    // The change of blur lies between profiles 2 and 3, so both sides of that border are tried.
    for (const auto& [iProfile, bFourSources] : {std::pair{1, true}, std::pair{2, true}, std::pair{3, false}, std::pair{5, false}})
    {
        GFWGlowPass oGlow(&oRenderer);
        ASSERT_TRUE(oGlow.Init(0, iProfile, fnCard(false)));
        EXPECT_EQ(oGlow.UsesFourSourceBlur(), bFourSources) << "pixel profile " << iProfile;
    }
}

TEST(GlowPassTest, StepsGiveTheQuarterSidesDuringTheBlurAndTheFullSidesOtherwise)
{
    // Profile 3 stands for the blur without a direction and profile 1 for the four-source one. The
    // six steps and their screen sides have to be the same for both.
    for (const int iProfile : {3, 1})
    {
        SCOPED_TRACE(::testing::Message() << "pixel profile " << iProfile);
        LogCapture oLog;
        Plat_CGpuRecorder oDevice(320, 240);
        Render_CRenderer oRenderer(oDevice);
        GFWGlowPass oGlow(&oRenderer);
        ASSERT_TRUE(oGlow.Init(0, iProfile, fnCard(false)));
        ASSERT_TRUE(oRenderer.BeginFrame());
        ASSERT_TRUE(oRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
        // Cleared just before Render, so that nothing traced by the set-up or the clear enters the
        // counts below.
        oDevice.m_fn_vClearTrace();
        EXPECT_TRUE(oGlow.Render());
        EXPECT_FALSE(oRenderer.IsInTarget());
        EXPECT_TRUE(oRenderer.EndFrame());

        // The frame copied once, then six quads: bright pass, four blur steps, composition.
        EXPECT_EQ(fnCountLines(oDevice, "blit 0 to "), 1u);
        EXPECT_EQ(fnCountLines(oDevice, "draw3d program"), 6u);
        // The uniform holds 1 / width, 1 / height, width and height. A quarter of 320 x 240 is 80
        // x 60.
        const std::vector<float> vecFull = {1.0f / 320.0f, 1.0f / 240.0f, 320.0f, 240.0f};
        const std::vector<float> vecQuarter = {1.0f / 80.0f, 1.0f / 60.0f, 80.0f, 60.0f};
        // One setting for each quad, in drawing order. The bright pass still gets the full sides,
        // and quarter sides left set after the blur would show in the last entry.
        const std::vector<std::vector<float>> vecExpected = {vecFull, vecQuarter, vecQuarter, vecQuarter, vecQuarter, vecFull};
        const std::vector<std::vector<float>> vecSet = fnUniformsSet(oDevice, "u_vScreenInfos");
        ASSERT_EQ(vecSet.size(), vecExpected.size());
        for (std::size_t i = 0; i < vecSet.size(); ++i)
        {
            ASSERT_EQ(vecSet[i].size(), 4u);
            // The values were read back from text and may be rounded. The tolerance is relative
            // because they differ so much in size: it allows 0.0032 on 320 but only about 3e-8 on
            // 1 / 320.
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(vecSet[i][static_cast<std::size_t>(k)], vecExpected[i][static_cast<std::size_t>(k)], 1e-5f * vecExpected[i][static_cast<std::size_t>(k)]) << "step " << i;
        }
        // Only the four-source blur gives a direction, across then along, twice.
        const std::vector<std::vector<float>> vecDirections = fnUniformsSet(oDevice, "u_vDirection");
        if (iProfile == 3)
            EXPECT_TRUE(vecDirections.empty());
        else
        {
            // Every program drawn from then on gets the last direction with the other globals.
            ASSERT_GE(vecDirections.size(), 4u);
            const std::vector<std::vector<float>> vecOrder = {{1, 0}, {0, 1}, {1, 0}, {0, 1}};
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(vecDirections[i], vecOrder[i]);
        }
    }
}

TEST(GlowPassTest, AStepThatFailsIsLoggedAndTheMainPassTurnsTheGlowOffUntilItsNextSetUp)
{
    struct SCase
    {
        const char* m_szMissing;
        const char* m_szLine;
    };
    // The shader taken away picks the step that fails: the bright pass in the first case, the blur
    // in the second. Each has a log line of its own besides the general one.
    const SCase aoCases[] = {
        {"SuppressLDR_x_Lum", "Error Rendering fullscreen quad with \"SuppressLDR_x_Lum\" Shader"},
        {"ScreenFiltering", "Error Performing ping-pong blur"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szMissing);
        LogCapture oLog;
        Plat_CGpuRecorder oDevice(256, 256);
        Render_CRenderer oRenderer(oDevice);
        // The capabilities are static and would outlive the case, so they are queried from this
        // device and reset at the end.
        Render_CDeviceCaps::Query(&oDevice);
        GFContext oContext;
        oContext.m_iPixelShaderProfile = GFContext::GetPixelProfileIndex("ps_3_0");
        oContext.m_bPostProcessing = true;
        oContext.m_bGlow = true;
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
        GFRenderingProcess oProcess;
        oProcess.Setup(spRoot.get(), oContext);
        ASSERT_TRUE(oProcess.IsPostProcessingAllowed());
        // The pass is reached through a static accessor: it is there after Setup, and null again
        // once Release has run.
        ASSERT_NE(GFRenderingProcess::GetGlowPass(), nullptr);

        // A frame with its glow, then one whose step fails.
        oProcess.Render(spCamera.get(), oContext);
        EXPECT_EQ(fnCountLines(oDevice, "blit 0 to "), 1u);
        EXPECT_TRUE(oProcess.IsPostProcessingAllowed());
        // Detached only after a frame that worked, so the failure comes in the middle of a run and
        // not in Setup.
        oRenderer.GetShaderLibrary().DetachShader(roCase.m_szMissing);
        oProcess.Render(spCamera.get(), oContext);
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szLine));
        EXPECT_TRUE(oLog.m_fn_bContains("Glow Pass error, disabling Glow !"));
        EXPECT_FALSE(oProcess.IsPostProcessingAllowed());
        // A failing step must still let the frame be closed, or the next Render would begin inside
        // it.
        EXPECT_FALSE(oRenderer.IsInFrame());
        // Off from then on: no more copies of the frame.
        oDevice.m_fn_vClearTrace();
        oProcess.Render(spCamera.get(), oContext);
        EXPECT_EQ(fnCountLines(oDevice, "blit 0 to "), 0u);
        // The glow switched off in the configuration never runs either.
        oProcess.Release();
        // A new Setup lifts the ban left by the failure, on the same process object.
        oProcess.Setup(spRoot.get(), oContext);
        EXPECT_TRUE(oProcess.IsPostProcessingAllowed());
        // The switch is changed after Setup and handed to Render, so it takes effect without
        // setting up again.
        oContext.m_bGlow = false;
        oDevice.m_fn_vClearTrace();
        oProcess.Render(spCamera.get(), oContext);
        EXPECT_EQ(fnCountLines(oDevice, "blit 0 to "), 0u);
        oProcess.Release();
        EXPECT_EQ(GFRenderingProcess::GetGlowPass(), nullptr);
        Render_CDeviceCaps::Reset();
    }
}

TEST(GlowPassTest, TargetsTheDeviceRefusesFailTheInitialisation)
{
    LogCapture oLog;
    // The largest texture of the device is smaller than the frame.
    Plat_CGpuRecorder oDevice(1024, 512, 512);
    Render_CRenderer oRenderer(oDevice);
    GFWGlowPass oGlow(&oRenderer);
    EXPECT_FALSE(oGlow.Init(0, 3, fnCard(false)));
    // Glow targets of 256 x 128 would fit this device, but the scene target of 1024 x 512 does
    // not. After the failure no glow target may be left over.
    EXPECT_EQ(oGlow.GetGlowTargetA(), nullptr);
    ASSERT_TRUE(oRenderer.BeginFrame());
    // Render has to fail without upsetting the open frame, which must still end normally.
    EXPECT_FALSE(oGlow.Render());
    EXPECT_TRUE(oRenderer.EndFrame());
}
