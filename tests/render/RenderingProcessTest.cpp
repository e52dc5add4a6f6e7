// The main render pass over the recorder: the atlas it sets up for each split count, its log,
// the constants the shadowed frame gives the shaders and the order of its passes; its helpers
// (the clamp, the split scheme, the matrix conversions), the ambient light's harmonics and the
// culling into opaque and blended geometry.
#include "render/RenderingProcess.h"

#include "render/DeviceCaps.h"
#include "render/GFContext.h"
#include "render/MainPassStageHooks.h"

#include "core/signal/Event.h"
#include "devices/gl/null/GpuRecorder.h"
#include "scene/AlphaProperty.h"
#include "scene/TexturingProperty.h"
#include "scene/Transform.h"
#include "scene/TriShape.h"
#include "signals/FrameworkSignals.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace {

// A square of side 2 in the plane x = _fX facing -x; _iCorners 3 makes it a triangle.
Scene_TPointer<Scene_CTriShape> fnSquare(float _fX, int _iCorners = 4)
{
    // The corners are ordered so that the front faces the camera at the origin: the first
    // triangle's edges (0, 0, 2) and (0, 2, 2) cross to (-4, 0, 0), in line with the normals.
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{_fX, -1.0f, -1.0f}, {_fX, -1.0f, 1.0f}, {_fX, 1.0f, 1.0f}, {_fX, 1.0f, -1.0f}},
                        {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}});
    // All four corners stay in the data, and only the second triangle is left out. The draw then
    // has 3 indices instead of 6, which is how the trace tells one shape from another.
    if (_iCorners == 3)
        poData->SetTriangles({{0, 1, 2}});
    else
        poData->SetTriangles({{0, 1, 2}, {0, 2, 3}});
    poData->m_eConsistency = Scene_CGeometryData::eStatic;
    return new Scene_CTriShape(poData);
}

// Blending is what sends a shape to the blended geometry; testing alone leaves it among the
// opaque, as the culling test checks. The property comes as a bare pointer, to be attached to a
// shape at once.
Scene_CAlphaProperty* fnAlpha(bool _bBlending, bool _bTesting)
{
    auto* poAlpha = new Scene_CAlphaProperty();
    poAlpha->m_bBlending = _bBlending;
    poAlpha->m_bTesting = _bTesting;
    return poAlpha;
}

// A camera at the origin looking along +x with z up, near 1, far 100.
Scene_TPointer<Scene_CCamera> fnCamera()
{
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum;
    oFrustum.m_fNear = 1.0f;
    oFrustum.m_fFar = 100.0f;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->Update();
    spCamera->LookAtWorldPoint({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    spCamera->Update();
    return spCamera;
}

// Whether the texts stand in the log in this order.
::testing::AssertionResult fnInOrder(const std::string& _strLog, const std::vector<std::string>& _vecLines)
{
    // Each search starts behind the text found before, so a text named twice must stand in the log
    // twice. Other text may lie between the matches.
    std::size_t uiAt = 0;
    for (const std::string& strLine : _vecLines)
    {
        const std::size_t uiFound = _strLog.find(strLine, uiAt);
        if (uiFound == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << strLine << "\" missing or out of order";
        uiAt = uiFound + strLine.size();
    }
    return ::testing::AssertionSuccess();
}

// The pass runs here over a device that only records its calls, so the tests read a trace of text
// lines instead of pixels. They change m_oContext first if they need to, then call Setup, and
// clear the trace before the part they want to judge.
class RenderingProcessTest : public ::testing::Test
{
protected:
    RenderingProcessTest() : m_oDevice(256, 256), m_oRenderer(m_oDevice)
    {
        Render_CDeviceCaps::Query(&m_oDevice);
        m_oContext.m_iPixelShaderProfile = GFContext::GetPixelProfileIndex("ps_3_0");
        m_oContext.m_bShadows = true;
        m_oContext.m_iShadowMapSize = 256;
        // One split gives two shadow maps of 256 side by side, an atlas of 512 by 256. The
        // expected texel sizes, map counts and log lines below rest on these settings.
        m_oContext.m_iShadowSplits = 1;
        m_oContext.m_vecSplitDistances = {20.0f, 40.0f};
        m_oContext.m_fLightHeightOffset = 10.0f;
        m_spRoot = new Scene_CNode();
        m_spCamera = fnCamera();
    }
    // The main light and the device caps are static and outlive the fixture, so they are cleared
    // for the next test. A process made in a test body is already gone by now, while the renderer
    // and the device still stand.
    ~RenderingProcessTest() override
    {
        GFRenderingProcess::ResetMainLight();
        Render_CDeviceCaps::Reset();
    }
    // A main light shining down on the root.
    void m_fn_vAddMainLight()
    {
        // The light hangs in the tree and also has the root as its affected node. A test has to
        // update the root after this call, and one that takes the light away has to undo both
        // ties.
        m_spLight = new Scene_CLight(Scene_CLight::eDirectional);
        m_spLight->SetName(GFRenderingProcess::s_szMainLight);
        m_spLight->SetDirection({0.0f, 0.0f, -1.0f});
        m_spLight->AttachAffectedNode(m_spRoot.get());
        m_spRoot->AttachChild(m_spLight.get());
    }
    const std::vector<float>& m_fn_rvecGlobal(const char* _szName)
    {
        static const std::vector<float> s_vecNone;
        const std::vector<float>* pvecValues = m_oRenderer.GetShaderLibrary().GetGlobalShaderConstant(_szName);
        // A constant that was never set comes back as an empty list, so a comparison with the
        // wanted values fails with a readable message instead of reading through a null pointer.
        return pvecValues != nullptr ? *pvecValues : s_vecNone;
    }

    LogCapture m_oLog;
    // Declared before the renderer, which is constructed on it and so has to be destroyed first.
    Plat_CGpuRecorder m_oDevice;
    Render_CRenderer m_oRenderer;
    GFContext m_oContext;
    Scene_TPointer<Scene_CNode> m_spRoot;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    Scene_TPointer<Scene_CLight> m_spLight;
};

} // namespace

// The first three values are the shadow colour and the fourth is the number of shadow maps.
// Setting the colour must leave the fourth alone.
TEST(RenderingProcessShadowDataTest, StartsWhiteAndKeepsTheMapCount)
{
    // The pointer leads to the live values, not to a copy: it is fetched once, and the reads after
    // SetShadowData see the new colour through it.
    const float* pfData = GFRenderingProcess::GetShadowData();
    EXPECT_EQ(pfData[0], 1.0f);
    EXPECT_EQ(pfData[1], 1.0f);
    EXPECT_EQ(pfData[2], 1.0f);
    // Kept as found rather than compared with a fixed number, since the value is static and each
    // Setup in another test writes its own map count there.
    const float fCount = pfData[3];
    GFRenderingProcess::SetShadowData(0.25f, 0.5f, 0.75f);
    EXPECT_EQ(pfData[0], 0.25f);
    EXPECT_EQ(pfData[1], 0.5f);
    EXPECT_EQ(pfData[2], 0.75f);
    EXPECT_EQ(pfData[3], fCount);
    // White again, because the colour is static and later tests count on shadows that change
    // nothing until they set their own.
    GFRenderingProcess::SetShadowData(1.0f, 1.0f, 1.0f);
}

// The stage's hooks the program and the tools share: what the stage tells them reaches the main
// pass (the shadow colour it darkens with, the main light looked up again) and is kept as the
// recording base keeps it.
TEST(RenderingProcessShadowDataTest, MainPassStageHooksHandTheStageLightsToThePass)
{
    Render_CMainPassStageHooks oHooks;
    StageRenderHooks_fnSet(&oHooks);
    StageRenderHooks_fnGet().SetShadowData(0.5f, 0.25f, 0.125f);
    StageRenderHooks_fnGet().ResetMainLight();
    // The hooks are a local object, so they are taken out before it ends. What they passed on is
    // checked afterwards, on both sides: in the pass and in the hooks' own record.
    StageRenderHooks_fnSet(nullptr);
    const float* pfData = GFRenderingProcess::GetShadowData();
    EXPECT_EQ(pfData[0], 0.5f);
    EXPECT_EQ(pfData[1], 0.25f);
    EXPECT_EQ(pfData[2], 0.125f);
    EXPECT_EQ(oHooks.m_afShadowData[1], 0.25f);
    EXPECT_EQ(oHooks.m_iNumMainLightResets, 1);
    // Nothing has been rendered since the reset, so no new main light has been looked up yet.
    EXPECT_EQ(GFRenderingProcess::GetMainLight(), nullptr);
    GFRenderingProcess::SetShadowData(1.0f, 1.0f, 1.0f);
}

// A split count of n gives n + 1 maps, at most four: 7 splits still make 4. One map fills the
// atlas, two stand side by side, and three or four share a square of two by two tiles, so with
// tiles of 256 the atlas grows from 256 by 256 to 512 by 512.
TEST_F(RenderingProcessTest, EachSplitCountGivesItsAtlas)
{
    struct SCase
    {
        int m_iSplits;
        unsigned m_uiMaps;
        unsigned m_uiWidth;
        unsigned m_uiHeight;
    };
    for (const SCase& roCase : {SCase{0, 1, 256, 256}, SCase{1, 2, 512, 256}, SCase{2, 3, 512, 512}, SCase{3, 4, 512, 512},
                                SCase{7, 4, 512, 512}})
    {
        SCOPED_TRACE(roCase.m_iSplits);
        m_oContext.m_iShadowSplits = roCase.m_iSplits;
        // Five distances, so that the four maps of the largest case all have one of their own.
        m_oContext.m_vecSplitDistances = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f};
        // A new process for each case, so the atlas comes from this Setup alone and is let go at
        // the end of the turn.
        GFRenderingProcess oProcess;
        oProcess.Setup(m_spRoot.get(), m_oContext);
        EXPECT_EQ(oProcess.GetShadowMapCount(), roCase.m_uiMaps);
        EXPECT_EQ(GFRenderingProcess::GetShadowData()[3], static_cast<float>(roCase.m_uiMaps));
        EXPECT_EQ(oProcess.GetAtlasWidth(), roCase.m_uiWidth);
        EXPECT_EQ(oProcess.GetAtlasHeight(), roCase.m_uiHeight);
        ASSERT_NE(GFRenderingProcess::GetShadowBuffer(), nullptr);
        EXPECT_EQ(GFRenderingProcess::GetShadowBuffer()->GetWidth(), roCase.m_uiWidth);
        EXPECT_TRUE(GFRenderingProcess::AreShadowsActive());
        // Map 0 the lower left tile, inset by a texel; for three maps the upper right is left.
        const Scene_CViewport& roFirst = oProcess.GetSplitViewport(0);
        // Viewports are given as fractions of the atlas. For two maps of 256 the first tile goes
        // from 1/512 to 0.5 - 1/512 across and from 1/256 to 1 - 1/256 up, so a border of one
        // texel separates neighbouring tiles.
        EXPECT_FLOAT_EQ(roFirst.m_fLeft, 1.0f / static_cast<float>(roCase.m_uiWidth));
        EXPECT_FLOAT_EQ(roFirst.m_fBottom, 1.0f / static_cast<float>(roCase.m_uiHeight));
        // The tile is half the width from two maps on, but half the height only from three on,
        // when the second row is added.
        EXPECT_FLOAT_EQ(roFirst.m_fRight, (roCase.m_uiMaps >= 2 ? 0.5f : 1.0f) - 1.0f / static_cast<float>(roCase.m_uiWidth));
        EXPECT_FLOAT_EQ(roFirst.m_fTop, (roCase.m_uiMaps >= 3 ? 0.5f : 1.0f) - 1.0f / static_cast<float>(roCase.m_uiHeight));
    }
}

// Three setups one after another over the same context and the same log. The order of the blocks
// matters, since the log keeps what earlier blocks wrote and the context keeps what they changed.
TEST_F(RenderingProcessTest, ShadowsNeedPixelShadersTwoAndTheLogSaysHowTheyAreSet)
{
    {
        m_oContext.m_iPixelShaderProfile = GFContext::GetPixelProfileIndex("ps_1_4");
        GFRenderingProcess oProcess;
        oProcess.Setup(m_spRoot.get(), m_oContext);
        EXPECT_EQ(GFRenderingProcess::GetShadowBuffer(), nullptr);
        EXPECT_FALSE(GFRenderingProcess::AreShadowsActive());
        // This can only be checked in the first block: the later setups write the heading into the
        // same log.
        EXPECT_EQ(m_oLog.m_fn_strText().find("<RENDERING_PROCESS_SETUP>"), std::string::npos);
    }
    {
        // ps_2_0 with shadows off: the buffer is made all the same.
        m_oContext.m_iPixelShaderProfile = GFContext::GetPixelProfileIndex("ps_2_0");
        m_oContext.m_bShadows = false;
        GFRenderingProcess oProcess;
        oProcess.Setup(m_spRoot.get(), m_oContext);
        EXPECT_NE(GFRenderingProcess::GetShadowBuffer(), nullptr);
        EXPECT_FALSE(GFRenderingProcess::AreShadowsActive());
        EXPECT_TRUE(fnInOrder(m_oLog.m_fn_strText(), {"<RENDERING_PROCESS_SETUP>", "Shadows Disabled", "</RENDERING_PROCESS_SETUP>"}));
    }
    {
        // The profile is still ps_2_0 from the block before, so this also shows that it is enough
        // for shadows.
        m_oContext.m_bShadows = true;
        GFRenderingProcess oProcess;
        oProcess.Setup(m_spRoot.get(), m_oContext);
        EXPECT_TRUE(GFRenderingProcess::AreShadowsActive());
        // The search runs over the whole log, and the heading it finds first is the one from the
        // setup with shadows disabled. The lines after it occur only in the new setup, so the
        // order still holds.
        EXPECT_TRUE(fnInOrder(m_oLog.m_fn_strText(),
                              {"<RENDERING_PROCESS_SETUP>", "Parallel Split Shadows Enabled", "Shadow Buffers Count : 2",
                               "Shadow Buffer [0] Resolution : 256", "Shadow Buffer [1] Resolution : 256", "Split Offset [0] : 20.000000",
                               "Split Offset [1] : 40.000000", "Light Height Offset : 10.000000", "</RENDERING_PROCESS_SETUP>",
                               "AllowPostProcessing 1"}));
    }
}

// Draws the same scene four times and reads from the trace how often the atlas was bound, which
// groups of passes were opened, what was drawn in them and whether anything had to be built. The
// shader constants are checked after the last frame.
TEST_F(RenderingProcessTest, AShadowedFrameGivesTheShadersItsSplitsAndDrawsItsPassesInOrder)
{
    m_fn_vAddMainLight();
    // Opaque ground, and two blended squares, the near one a triangle to tell them apart.
    Scene_TPointer<Scene_CTriShape> spGround = fnSquare(30.0f);
    m_spRoot->AttachChild(spGround.get());
    // Blended geometry is sorted by its place, not its vertices'.
    Scene_TPointer<Scene_CTriShape> spNear = fnSquare(0.0f, 3);
    spNear->SetTranslate({5.0f, 0.0f, 0.0f});
    spNear->AttachProperty(fnAlpha(true, false));
    // The near square is attached before the far one, the opposite of the order wanted in the
    // draws. Only a sort from back to front can make the check pass.
    m_spRoot->AttachChild(spNear.get());
    Scene_TPointer<Scene_CTriShape> spFar = fnSquare(0.0f);
    spFar->SetTranslate({15.0f, 0.0f, 0.0f});
    spFar->AttachProperty(fnAlpha(true, false));
    m_spRoot->AttachChild(spFar.get());
    m_spRoot->Update();
    m_spRoot->UpdateProperties();

    GFRenderingProcess oProcess;
    oProcess.Setup(m_spRoot.get(), m_oContext);
    const Plat_HGpuTarget hAtlas = GFRenderingProcess::GetShadowBuffer()->GetTarget();
    ASSERT_NE(hAtlas, 0u);
    // The line the recorder writes when the atlas becomes the render target. It is compared whole,
    // so a target whose number merely starts with the same digits isn't counted.
    const std::string strAtlas = "set target " + std::to_string(hAtlas);
    // Frames 0 and 1 draw the main pass as the scene (the default), 2 and 3 with a pass of depth
    // first and the pieces in the scene's order.
    for (int iFrame = 0; iFrame < 4; ++iFrame)
    {
        SCOPED_TRACE(iFrame);
        const bool bAsScene = iFrame < 2;
        oProcess.SetMainPassAsScene(bAsScene);
        // Cleared for each frame, since the counts and groups below are for one frame only.
        m_oDevice.m_fn_vClearTrace();
        oProcess.Render(m_spCamera.get(), m_oContext);
        const std::vector<std::string>& vecTrace = m_oDevice.m_fn_raszGetTrace();
        int iAtlasSwitches = 0;
        int iMade = 0;
        std::vector<std::string> vecGroups;
        std::vector<std::string> vecBlendedDraws;
        bool bInBlended = false;
        for (const std::string& strLine : vecTrace)
        {
            // One switch is expected for the whole frame: both shadow maps are drawn while the
            // atlas is bound once, each in its own tile.
            iAtlasSwitches += strLine == strAtlas ? 1 : 0;
            // A search from the end limited to position 0 asks whether the line starts with the
            // word. These four words mark the making of a buffer, texture, target or program.
            if (strLine.rfind("buffer ", 0) == 0 || strLine.rfind("texture ", 0) == 0 || strLine.rfind("target ", 0) == 0 ||
                strLine.rfind("program ", 0) == 0)
                ++iMade;
            if (strLine.rfind("group ", 0) == 0)
            {
                // What follows " @" is cut off, so that only the group's name is compared.
                vecGroups.push_back(strLine.substr(0, strLine.find(" @")));
                // Set anew at each group line, so it holds for the draws up to the next one.
                // Depending on the mode the draws of interest are in the scene group or in the
                // blended group, and those of the shadow maps are left out in both.
                bInBlended = strLine.find(bAsScene ? "scene" : "blended") != std::string::npos;
            }
            if (bInBlended && strLine.rfind("draw3d ", 0) == 0)
                vecBlendedDraws.push_back(strLine.substr(strLine.find(" count ")));
        }
        EXPECT_EQ(iAtlasSwitches, 1);
        // The first frame may build what it needs. The others must reuse it, frame 2 included,
        // although the main pass changes its mode there.
        if (iFrame > 0)
        {
            EXPECT_EQ(iMade, 0);
        }
        const std::vector<std::string> vecWanted =
            bAsScene ? std::vector<std::string>{"group GFRenderingProcess::ShadowedRender", "group GFRenderingProcess::ShadowedRender",
                                                "group GFRenderingProcess::ShadowedRender scene"}
                     : std::vector<std::string>{"group GFRenderingProcess::ShadowedRender", "group GFRenderingProcess::ShadowedRender",
                                                "group GFRenderingProcess::ShadowedRender depth",
                                                "group GFRenderingProcess::ShadowedRender opaque",
                                                "group GFRenderingProcess::ShadowedRender blended"};
        EXPECT_EQ(vecGroups, vecWanted);
        // The ground once (as the scene) or twice (its depth first), then the blended far (two
        // triangles) before near (one).
        const std::vector<std::string> vecWantedDraws =
            bAsScene ? std::vector<std::string>{" count 6", " count 6", " count 3"} : std::vector<std::string>{" count 6", " count 3"};
        EXPECT_EQ(vecBlendedDraws, vecWantedDraws);
    }
    // The split distances 20 and 40 are counted from the near plane at 1, which gives 21 and 41.
    // The two places without a map hold the far distance, 100.
    EXPECT_EQ(m_fn_rvecGlobal("g_vSplitDepth"), (std::vector<float>{21.0f, 41.0f, 100.0f, 100.0f}));
    // One over the atlas's width and height, not over the side of a single map: two tiles of 256
    // make it 512 wide and 256 high.
    EXPECT_EQ(m_fn_rvecGlobal("g_vShadowTexelSize"), (std::vector<float>{1.0f / 512.0f, 1.0f / 256.0f}));
    // Sixty-four floats are four matrices of sixteen, the most maps there can be, although only
    // two are in use here.
    EXPECT_EQ(m_fn_rvecGlobal("g_amLight").size(), 64u);
    EXPECT_EQ(m_fn_rvecGlobal("g_vShadowData")[3], 2.0f);
    EXPECT_EQ(m_fn_rvecGlobal("g_vMainLightDirection"), (std::vector<float>{0.0f, 0.0f, -1.0f}));
}

// In a shadowed frame a geometry with a shadow map receives the shadows, and with them the sky's
// light, whether it names no program or the fixed pipeline (as the scenery's passes name it):
// drawn with the plain fixed pipeline, a wall turned from the few lights it is given showed near
// black. Without a shadow map it stays on the plain pipeline.
TEST_F(RenderingProcessTest, AGeometryNamingTheFixedPipelineReceivesTheShadowsAsAnUnnamedOneDoes)
{
    m_fn_vAddMainLight();
    struct SCase
    {
        const char* m_szName;
        const char* m_szProgram;
        bool m_bShadowMap;
        // The one program the geometry may be drawn with in the main pass.
        const char* m_szDrawnWith;
    };
    const SCase aoCases[] = {
        {"unnamed", "", true, Render_CShaderLibrary::s_szShadowReceiver},
        {"naming the fixed pipeline", Render_CShaderLibrary::s_szFixedFunction, true, Render_CShaderLibrary::s_szShadowReceiver},
        {"without a shadow map", Render_CShaderLibrary::s_szFixedFunction, false, Render_CShaderLibrary::s_szFixedFunction},
    };
    std::vector<Scene_TPointer<Scene_CTriShape>> vecSquares;
    for (const SCase& roCase : aoCases)
    {
        // The list's size before the square is added places them at x 10, 15 and 20, all between
        // the camera's near and far planes.
        Scene_TPointer<Scene_CTriShape> spSquare = fnSquare(10.0f + 5.0f * static_cast<float>(vecSquares.size()));
        // The name is the key under which the observer below files the programs, so each case
        // needs its own.
        spSquare->SetName(roCase.m_szName);
        spSquare->SetShaderName(roCase.m_szProgram);
        if (roCase.m_bShadowMap)
        {
            // An empty map in the shadow slot is enough to mark the geometry as a receiver; no
            // texture has to be given.
            auto* poTexturing = new Scene_CTexturingProperty();
            poTexturing->SetShaderMap(Render_CRenderer::s_iShadowShaderMap, Scene_CTextureMap());
            spSquare->AttachProperty(poTexturing);
        }
        m_spRoot->AttachChild(spSquare.get());
        vecSquares.push_back(spSquare);
    }
    m_spRoot->Update();
    m_spRoot->UpdateProperties();

    // The programs of each geometry's draws outside the shadow maps' depth.
    struct CPrograms : Render_CRenderer::IDrawObserver
    {
        void OnBeforeDraw(const Scene_CGeometry& _roGeometry, const std::string& _strProgram) override
        {
            // The shadow maps draw the squares with the depth program as well, whatever the case,
            // so those draws are left out. The rest go into a set, where drawing twice with one
            // program counts once.
            if (_strProgram != Render_CShaderLibrary::s_szShadowDepth)
                m_mapPrograms[_roGeometry.GetName()].insert(_strProgram);
        }
        void OnAfterDraw(const Scene_CGeometry&, const std::string&) override {}
        std::map<std::string, std::set<std::string>> m_mapPrograms;
    } oPrograms;
    m_oRenderer.SetDrawObserver(&oPrograms);
    GFRenderingProcess oProcess;
    oProcess.Setup(m_spRoot.get(), m_oContext);
    oProcess.Render(m_spCamera.get(), m_oContext);
    // The observer is a local object, so the renderer must forget it before the test ends.
    m_oRenderer.SetDrawObserver(nullptr);
    // The sets are compared whole: a second program fails the check, and so does a square that was
    // never drawn, for which the map gives an empty set.
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(oPrograms.m_mapPrograms[roCase.m_szName], std::set<std::string>{roCase.m_szDrawnWith}) << roCase.m_szName;
}

// Shadows being active isn't enough for the shadowed path; it also takes a main light in the
// scene. The groups in the trace are the sign of that path, so there must be none, while the
// ground is still drawn.
TEST_F(RenderingProcessTest, WithoutAMainLightTheFrameTakesThePlainPath)
{
    Scene_TPointer<Scene_CTriShape> spGround = fnSquare(30.0f);
    m_spRoot->AttachChild(spGround.get());
    m_spRoot->Update();
    m_spRoot->UpdateProperties();
    GFRenderingProcess oProcess;
    oProcess.Setup(m_spRoot.get(), m_oContext);
    ASSERT_TRUE(GFRenderingProcess::AreShadowsActive());
    m_oDevice.m_fn_vClearTrace();
    oProcess.Render(m_spCamera.get(), m_oContext);
    const std::string strTrace = m_oDevice.m_fn_szGetTraceText();
    EXPECT_EQ(strTrace.find("group "), std::string::npos);
    EXPECT_NE(strTrace.find("draw3d "), std::string::npos);
}

// Render has to come back with a message in the log instead of reading through the null camera.
// Setup runs first, so the camera is the only thing wanting.
TEST_F(RenderingProcessTest, ANullCameraIsReported)
{
    GFRenderingProcess oProcess;
    oProcess.Setup(m_spRoot.get(), m_oContext);
    oProcess.Render(nullptr, m_oContext);
    EXPECT_NE(m_oLog.m_fn_strText().find("Invalid Camera"), std::string::npos);
}

// The arguments go in by address. The last case has its bounds crossed, low 2 above high 1, and
// there the low bound wins: 0.5 becomes 2.
TEST(RenderingProcessHelpersTest, ClampKeepsTheValueBetweenItsBounds)
{
    struct SCase
    {
        float m_fValue, m_fLow, m_fHigh, m_fWanted;
    };
    for (const SCase& roCase : {SCase{5.0f, 0.0f, 1.0f, 1.0f}, SCase{-1.0f, 0.0f, 1.0f, 0.0f}, SCase{0.5f, 0.0f, 1.0f, 0.5f},
                                SCase{0.5f, 2.0f, 1.0f, 2.0f}})
        EXPECT_EQ(GFClamp(&roCase.m_fValue, &roCase.m_fLow, &roCase.m_fHigh), roCase.m_fWanted);
}

// A caster counts if its sphere, moved along the light, can touch the slice. A sphere outside one
// plane is ruled out only if the light doesn't carry it back over that plane, so the cases pair a
// place with a light that brings it in or takes it away.
TEST(RenderingProcessHelpersTest, ACasterCountsWhereItsBoundPushedAlongTheLightReachesTheSlice)
{
    // The slice: the cube from 0 to 10 on each axis.
    const Scene_CPlane aoCube[6] = {Scene_CPlane({1, 0, 0}, 0.0f),  Scene_CPlane({-1, 0, 0}, -10.0f), Scene_CPlane({0, 1, 0}, 0.0f),
                                    Scene_CPlane({0, -1, 0}, -10.0f), Scene_CPlane({0, 0, 1}, 0.0f),  Scene_CPlane({0, 0, -1}, -10.0f)};
    struct SCase
    {
        const char* m_szWhat;
        Scene_CPoint3 m_oCentre;
        float m_fRadius;
        Scene_CPoint3 m_oLight;
        // Widens the sphere's reach. With radius 1 and margin 1 a centre 1.5 outside a side still
        // counts, and one 2.5 outside doesn't.
        float m_fMargin;
        bool m_bCasts;
    };
    // The aslant case traced: from (-20, 5, 40) along (0.6, 0, -0.8) the centre is at (2.5, 5, 10)
    // after 37.5 units, on the top of the cube. The case over a side and below touches the side
    // plane, but the light takes it further from the bottom.
    const SCase aoCases[] = {
        {"inside, whatever the light", {5, 5, 5}, 1.0f, {0, 0, -1}, 0.0f, true},
        {"above, the light shining down onto the slice", {5, 5, 40}, 1.0f, {0, 0, -1}, 0.0f, true},
        {"above, the light shining down aslant from far off", {-20, 5, 40}, 1.0f, {0.6f, 0.0f, -0.8f}, 0.0f, true},
        {"below, the light shining down: its shadow goes away", {5, 5, -20}, 1.0f, {0, 0, -1}, 0.0f, false},
        {"beside, the light along the side it stands by", {-20, 5, 5}, 1.0f, {0, 1, 0}, 0.0f, false},
        {"beside and the light pushing it further out", {5, 25, 5}, 1.0f, {0.0f, 0.6f, -0.8f}, 0.0f, false},
        {"over a side and below, the light shining down", {-0.5f, 5, -5}, 1.0f, {0, 0, -1}, 0.0f, false},
        {"over a side and above, the light shining down", {-0.5f, 5, 15}, 1.0f, {0, 0, -1}, 0.0f, true},
        {"just outside, within the margin", {-1.5f, 5, 15}, 1.0f, {0, 0, -1}, 1.0f, true},
        {"just outside, the margin too small", {-2.5f, 5, 15}, 1.0f, {0, 0, -1}, 1.0f, false},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(GFRenderingProcess::s_fn_bCastsInto(Scene_CBound(roCase.m_oCentre, roCase.m_fRadius), roCase.m_oLight, aoCube, 6,
                                                      roCase.m_fMargin),
                  roCase.m_bCasts)
            << roCase.m_szWhat;
}

// For two maps between 1 and 100 the logarithmic middle is 100 to the power 0.5, which is 10, and
// the uniform one is 1 + 99 / 2 = 50.5. A blend of 0.5 gives their mean, 30.25.
TEST(RenderingProcessHelpersTest, TheSplitSchemeBlendsLogarithmicAndUniformSplits)
{
    struct SCase
    {
        float m_fBlend, m_fMiddle;
    };
    // The blend is the weight of the logarithmic split and is held between 0 and 1: 2 acts as 1
    // and gives 10, -1 acts as 0 and gives 50.5.
    for (const SCase& roCase : {SCase{0.5f, 30.25f}, SCase{2.0f, 10.0f}, SCase{-1.0f, 50.5f}})
    {
        GFRenderingProcess oProcess;
        // The scheme is plain arithmetic on the map count and needs no Setup, renderer or device.
        oProcess.SetShadowMapCount(2);
        oProcess.ComputeSplitScheme(1.0f, 100.0f, roCase.m_fBlend);
        // Two maps have three borders: near, middle and far. Checked by assertion because the
        // lines below index the list.
        ASSERT_GE(oProcess.GetSplitDepths().size(), 3u);
        EXPECT_FLOAT_EQ(oProcess.GetSplitDepths()[0], 1.0f);
        EXPECT_FLOAT_EQ(oProcess.GetSplitDepths()[1], roCase.m_fMiddle);
        EXPECT_FLOAT_EQ(oProcess.GetSplitDepths()[2], 100.0f);
    }
}

// The matrix is filled with 9 beforehand, so an element that the conversion leaves alone can be
// told from one it writes.
TEST(RenderingProcessHelpersTest, MatrixConversionsFillTheRotationAndTranslationOnly)
{
    Render_SMatrix oMatrix;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            oMatrix.m[i][j] = 9.0f;
    Scene_CTransform oTransform;
    oTransform.m_oTranslate = {1.0f, 2.0f, 3.0f};
    // A scale other than 1 shows that the conversion drops it: the diagonal below must be 1, not
    // 5, and the transform read back has a scale of 1.
    oTransform.m_fScale = 5.0f;
    GFMatrixFromTransform(oMatrix, oTransform);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(oMatrix.m[i][j], i == j ? 1.0f : 0.0f);
    // The translation stands in the fourth row, as for vectors multiplied from the left. The
    // fourth column isn't written and keeps its 9.
    EXPECT_EQ(oMatrix.m[3][0], 1.0f);
    EXPECT_EQ(oMatrix.m[3][1], 2.0f);
    EXPECT_EQ(oMatrix.m[3][2], 3.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(oMatrix.m[i][3], 9.0f);

    // A rotation goes in as its transpose and comes back as it was.
    oTransform.m_oRotate = Scene_CMatrix3::s_fn_oRotationZ(0.3f);
    GFMatrixFromTransform(oMatrix, oTransform);
    EXPECT_EQ(oMatrix.m[0][1], oTransform.m_oRotate.m[1][0]);
    Scene_CTransform oBack;
    GFTransformFromMatrix(oBack, oMatrix);
    // Compared exactly, since the elements only change places on the way there and back and
    // nothing is calculated from them.
    EXPECT_EQ(oBack.m_oRotate, oTransform.m_oRotate);
    EXPECT_EQ(oBack.m_oTranslate.y, 2.0f);
    EXPECT_EQ(oBack.m_fScale, 1.0f);
}

// Turns one light into seven packed rows of constants and then evaluates them for different
// normals. The light per normal is judged by order, symmetry and rough size, not by exact values.
TEST(RenderingProcessAmbientTest, OneWhiteLightLightsTheNormalsFacingIt)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_TPointer<Scene_CLight> spLight = new Scene_CLight(Scene_CLight::eDirectional);
    // Shining down and along x: it arrives from (-1, 0, 1).
    Scene_CPoint3 oDirection{1.0f, 0.0f, -1.0f};
    oDirection.Unitize();
    spLight->SetDirection(oDirection);
    spRoot->AttachChild(spLight.get());
    spRoot->Update();
    GFAmbientSH oAmbient;
    float aafPacked[7][4] = {};
    oAmbient.Compute({spLight.get()}, aafPacked, false);
    // The light's direction is the way it shines, so a normal faces the light when it points the
    // opposite way.
    const Scene_CPoint3 oToLight = -oDirection;
    auto fnLight = [&](const Scene_CPoint3& _roNormal) { return GFAmbientSH::s_fn_oEvaluate(aafPacked, _roNormal).x; };
    const float fFacing = fnLight(oToLight);
    const float fAway = fnLight(-oToLight);
    // Two normals at 60 degrees from the light on either side.
    const Scene_CPoint3 oSide{0.0f, 1.0f, 0.0f};
    // The side vector is at right angles to the light, so half of one and the root of 0.75 of the
    // other make a unit vector: 0.25 + 0.75 = 1. Its cosine to the light is 0.5, which is 60
    // degrees.
    const Scene_CPoint3 oLeft = oToLight * 0.5f + oSide * std::sqrt(0.75f);
    const Scene_CPoint3 oRight = oToLight * 0.5f - oSide * std::sqrt(0.75f);
    EXPECT_GT(fFacing, fnLight(oLeft));
    EXPECT_GT(fnLight(oLeft), fAway);
    EXPECT_NEAR(fnLight(oLeft), fnLight(oRight), 1e-5f);
    // A few harmonics only come close to the true 1 and 0 of a surface facing the light or turned
    // away, hence the wide tolerance.
    EXPECT_NEAR(fFacing, 1.0f, 0.15f);
    EXPECT_NEAR(fAway, 0.0f, 0.15f);
    // The three channels alike for a white light; cC.w marks the constants as given.
    EXPECT_FLOAT_EQ(GFAmbientSH::s_fn_oEvaluate(aafPacked, oLeft).y, fnLight(oLeft));
    EXPECT_EQ(aafPacked[6][3], 1.0f);

    // The excluded light counts only when asked for; an empty list leaves the output.
    oAmbient.SetExcludedLight(spLight.get());
    float aafNone[7][4] = {};
    // The only light in the list is the excluded one, so without the flag nothing adds up and the
    // result is exactly 0. With the flag, the same call gives the value found before the light was
    // excluded.
    oAmbient.Compute({spLight.get()}, aafNone, false);
    EXPECT_EQ(GFAmbientSH::s_fn_oEvaluate(aafNone, oToLight).x, 0.0f);
    oAmbient.Compute({spLight.get()}, aafNone, true);
    EXPECT_FLOAT_EQ(GFAmbientSH::s_fn_oEvaluate(aafNone, oToLight).x, fFacing);
    // A mark that no calculation here would give: if the empty list cleared or rewrote the output,
    // the 7 would be gone.
    aafNone[0][0] = 7.0f;
    oAmbient.Compute({}, aafNone, true);
    EXPECT_EQ(aafNone[0][0], 7.0f);
}

// Four squares along the view: a plain one, one with alpha testing, one with blending and one
// behind the camera. The last must be in neither list, and the opaque ones must come in the order
// they were attached.
TEST(RenderingProcessCullingTest, CullingSplitsBlendedFromOpaqueAndForgetsThePreviousCull)
{
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_TPointer<Scene_CTriShape> spPlain = fnSquare(10.0f);
    Scene_TPointer<Scene_CTriShape> spTested = fnSquare(11.0f);
    spTested->AttachProperty(fnAlpha(false, true));
    Scene_TPointer<Scene_CTriShape> spBlended = fnSquare(12.0f);
    spBlended->AttachProperty(fnAlpha(true, false));
    Scene_TPointer<Scene_CTriShape> spBehind = fnSquare(-10.0f);
    for (Scene_CTriShape* poShape : {spPlain.get(), spTested.get(), spBlended.get(), spBehind.get()})
        spRoot->AttachChild(poShape);
    spRoot->Update();
    spRoot->UpdateProperties();
    GFWCullingProcess oCulling;
    oCulling.Cull(spCamera.get(), spRoot.get());
    EXPECT_EQ(oCulling.m_kOpaqueGeometry, (std::vector<Scene_CGeometry*>{spPlain.get(), spTested.get()}));
    EXPECT_EQ(oCulling.m_kBlendedGeometry, (std::vector<Scene_CGeometry*>{spBlended.get()}));

    // A second cull with the same object over an empty tree: the lists must hold this cull's
    // result only, not the four squares' leftovers.
    Scene_TPointer<Scene_CNode> spEmpty = new Scene_CNode();
    spEmpty->Update();
    oCulling.Cull(spCamera.get(), spEmpty.get());
    EXPECT_TRUE(oCulling.m_kOpaqueGeometry.empty());
    EXPECT_TRUE(oCulling.m_kBlendedGeometry.empty());
    // Nothing to cull with: nothing done.
    oCulling.Cull(nullptr, spRoot.get());
    // The lists were empty before the call, so this shows that a null camera adds nothing,
    // although the tree given has shapes in it.
    EXPECT_TRUE(oCulling.m_kOpaqueGeometry.empty());
}

// Goes through the shadow buffer's choices from the plain tables up to a real buffer: the size the
// card allows, the pair of formats it can use, and the release and making anew around a device
// reset.
TEST(RenderingProcessShadowBufferTest, SidesAndFormatsFollowTheCard)
{
    // Powers of two: the nearest one above, or the one below when the side is well under it.
    struct SSide
    {
        unsigned m_uiSide, m_uiWanted;
    };
    Render_SShadowFormatCaps oCaps;
    oCaps.m_bPowerOfTwoOnly = true;
    oCaps.m_uiMaxWidth = 2048;
    oCaps.m_uiMaxHeight = 1024;
    // 700 and 800 both lie between 512 and 1024, yet the first goes down and the second up. 4000
    // is held at the greatest width, 2048. The height, 1000 each time, goes up to 1024, which is
    // also its limit.
    for (const SSide& roCase : {SSide{1024, 1024}, SSide{700, 512}, SSide{800, 1024}, SSide{4000, 2048}})
    {
        unsigned uiWidth = roCase.m_uiSide;
        unsigned uiHeight = 1000;
        GFShadowBuffer::s_fn_vAdjustSize(uiWidth, uiHeight, oCaps);
        EXPECT_EQ(uiWidth, roCase.m_uiWanted) << roCase.m_uiSide;
        EXPECT_EQ(uiHeight, 1024u);
    }
    // With this set, sides that aren't powers of two are allowed: 700 stays as it is. The limits
    // still hold, so a height of 3000 comes down to 1024.
    oCaps.m_bConditionalNonPowerOfTwo = true;
    unsigned uiWidth = 700;
    unsigned uiHeight = 3000;
    GFShadowBuffer::s_fn_vAdjustSize(uiWidth, uiHeight, oCaps);
    EXPECT_EQ(uiWidth, 700u);
    EXPECT_EQ(uiHeight, 1024u);

    // Formats: the first depth the card takes, with the first colour that goes with it.
    struct SFormat
    {
        std::vector<std::uint32_t> m_vecDepths;
        std::vector<std::uint32_t> m_vecColors;
        // Pairs of a depth and a colour format that the card takes singly but not together, the
        // depth first.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> m_vecMismatches;
        bool m_bFound;
        Render_SShadowFormat m_oWanted;
    };
    // The order of preference is the function's own, not the table's: the first case lists colour
    // 22 first and gets 23, the second lists 0x36314644 first and gets 0x34324644. In the third
    // the mismatched 33 is passed over for 22; in the fourth the only pair is ruled out, so
    // nothing is found.
    const SFormat aoCases[] = {
        {{75, 0x34324644, 0x36314644}, {22, 33, 23}, {}, true, {75, 23, std::ldexp(1.0f, -23), 2.0f}},
        {{0x36314644, 0x34324644}, {22}, {}, true, {0x34324644, 22, std::ldexp(1.0f, -24), 2.0f}},
        {{0x36314644}, {33, 22}, {{0x36314644, 33}}, true, {0x36314644, 22, std::ldexp(1.0f, -18), 6.0f}},
        {{75}, {22}, {{75, 22}}, false, {}},
        {{}, {22}, {}, false, {}},
    };
    for (const SFormat& roCase : aoCases)
    {
        Render_SShadowFormatCaps oTable;
        oTable.m_vecDepthFormats = roCase.m_vecDepths;
        oTable.m_vecColorFormats = roCase.m_vecColors;
        oTable.m_vecMismatches = roCase.m_vecMismatches;
        Render_SShadowFormat oFormat;
        ASSERT_EQ(GFShadowBuffer::s_fn_bChooseFormat(oTable, oFormat), roCase.m_bFound);
        // Without a match there is no format to compare.
        if (!roCase.m_bFound)
            continue;
        EXPECT_EQ(oFormat.m_uiDepth, roCase.m_oWanted.m_uiDepth);
        EXPECT_EQ(oFormat.m_uiColor, roCase.m_oWanted.m_uiColor);
        // Powers of two such as 2 to the -23 are held exactly in a float, so an exact comparison
        // is right.
        EXPECT_EQ(oFormat.m_fDepthRangeFactor, roCase.m_oWanted.m_fDepthRangeFactor);
        EXPECT_EQ(oFormat.m_fSlopeScaleBias, roCase.m_oWanted.m_fSlopeScaleBias);
    }

    // The GL's row: D24S8 as a 24-bit depth texture.
    Plat_CGpuRecorder oDevice(64, 64);
    Render_SShadowFormat oFormat;
    ASSERT_TRUE(GFShadowBuffer::s_fn_bChooseFormat(Render_SShadowFormatCaps::s_fn_oOf(oDevice), oFormat));
    EXPECT_EQ(oFormat.m_uiDepth, GFShadowBuffer::s_uiD24S8);
    Render_CRenderer oRenderer(oDevice);
    GFShadowBuffer oBuffer(&oRenderer);
    ASSERT_TRUE(oBuffer.Create(128, 64));
    EXPECT_EQ(oDevice.m_fn_oGetTextureDesc(oBuffer.GetDepthHandle()).m_eFormat, Plat_EGpuFormat::Depth24);
    // True stands for the moment before the reset, when the buffer gives up its target, and false
    // for the moment after, when it makes it again at the size it already knows.
    EXPECT_TRUE(oBuffer.OnDeviceReset(true));
    EXPECT_EQ(oBuffer.GetTarget(), 0u);
    EXPECT_TRUE(oBuffer.OnDeviceReset(false));
    EXPECT_NE(oBuffer.GetTarget(), 0u);
}

// The pass listens for the flush event only from Setup until it is destroyed. The inner block ends
// its life, and after that the same event must do nothing.
TEST_F(RenderingProcessTest, TheConsolesFlushBuildsTheProgramsAgainWhileThePassIsSetUp)
{
    {
        GFRenderingProcess oProcess;
        oProcess.Setup(m_spRoot.get(), m_oContext);
        // Setup builds programs too, so its lines are cleared away first. Whatever the trace shows
        // then comes from the flush.
        m_oDevice.m_fn_vClearTrace();
        RegFire0(GFOnFlush());
        const std::size_t uiBuilt = m_oDevice.m_fn_szGetTraceText().find("program ");
        EXPECT_NE(uiBuilt, std::string::npos);
        EXPECT_TRUE(m_oRenderer.GetShaderLibrary().HasShader(Render_CShaderLibrary::s_szShadowReceiver));
    }
    // Gone with the pass.
    m_oDevice.m_fn_vClearTrace();
    RegFire0(GFOnFlush());
    // The whole trace must be empty, not just free of programs: after the process is gone no
    // listener may touch the device.
    EXPECT_TRUE(m_oDevice.m_fn_raszGetTrace().empty());
}

TEST_F(RenderingProcessTest, DebugLinesDrawTheTwelveEdgesOfABox)
{
    GFRenderingProcess oProcess;
    oProcess.Setup(m_spRoot.get(), m_oContext);
    // The lines are drawn at once, so they need an open frame, a render target and a camera. The
    // trace is cleared after these steps, so it holds only the lines' own draws.
    ASSERT_TRUE(m_oRenderer.BeginFrame());
    ASSERT_TRUE(m_oRenderer.BeginUsingDefaultRenderTarget(0));
    m_oRenderer.SetCameraData(*m_spCamera);
    m_oDevice.m_fn_vClearTrace();
    Scene_CFrustum oFrustum;
    oFrustum.m_fNear = 2.0f;
    oFrustum.m_fFar = 10.0f;
    oProcess.DrawFrustumLines(oFrustum, {0.0f, 0.0f, 0.0f}, Scene_CMatrix3());
    m_oRenderer.EndUsingRenderTarget();
    ASSERT_TRUE(m_oRenderer.EndFrame());
    // Near, far and the edges between: three sets of four segments.
    int iSegments = 0;
    // Each segment takes two vertices, so half the count is the number of segments. The 7 skips
    // the length of " count ", which leaves the number at the start of the text: a count of 8
    // gives 4.
    for (const std::string& strLine : m_oDevice.m_fn_raszGetTrace())
        if (strLine.rfind("draw3d ", 0) == 0)
            iSegments += std::stoi(strLine.substr(strLine.find(" count ") + 7)) / 2;
    EXPECT_EQ(iSegments, 12);
}

// The pass must not rely on the main light it found in an earlier frame, since the light can go
// without ResetMainLight being called.
TEST_F(RenderingProcessTest, AMainLightThatLeftTheSceneIsNeverReadAgain)
{
    m_fn_vAddMainLight();
    m_spRoot->Update();
    GFRenderingProcess oProcess;
    oProcess.Setup(m_spRoot.get(), m_oContext);
    oProcess.Render(m_spCamera.get(), m_oContext);
    // Makes sure that the pass really did find the light, or the check after its removal would
    // pass for nothing.
    ASSERT_EQ(GFRenderingProcess::GetMainLight(), m_spLight.get());
    // The light goes with no reset: the next frame finds none and draws the plain way.
    m_spLight->DetachAffectedNode(m_spRoot.get());
    m_spRoot->DetachChild(m_spLight.get());
    // Both ties to the root are undone and this drops the fixture's own pointer, so the light may
    // no longer exist. A remembered address must not be followed in the next frame.
    m_spLight = nullptr;
    m_oDevice.m_fn_vClearTrace();
    oProcess.Render(m_spCamera.get(), m_oContext);
    EXPECT_EQ(GFRenderingProcess::GetMainLight(), nullptr);
    EXPECT_EQ(m_oDevice.m_fn_szGetTraceText().find("group "), std::string::npos);
}

// No process is set up and no frame is drawn: the values must reach the shader library with the
// call itself. The first parameter fills the first three places and the second goes into the
// fourth.
TEST_F(RenderingProcessTest, GlareParametersGoToTheShadersAtOnce)
{
    GFRenderingProcess::SetGlareParams(0.8f, 0.3f);
    EXPECT_EQ(m_fn_rvecGlobal("u_vGlareParams"), (std::vector<float>{0.8f, 0.8f, 0.8f, 0.3f}));
}
