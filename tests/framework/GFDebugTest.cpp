// The debug overlay over the recorder: what each primitive adds to its line buffer and when it
// is dropped, the texture grid, debug mode binding the debug camera to the debug frames (which
// draw the lines), the scene dump, picking's mouse text and the texture dump's failure.
#include "framework/GFDebug.h"

#include "framework/GFDebugCamera.h"
#include "framework/GFDebugText.h"

#include "core/signal/Event.h"
#include "devices/gl/null/GpuRecorder.h"
#include "render/GFContext.h"
#include "render/RenderTextures.h"
#include "render/Renderer.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/TriShape.h"
#include "signals/FrameworkSignals.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Answers the framework's context and mouse queries for the overlay.
class CDebugAnswers
{
public:
    CDebugAnswers()
    {
        m_oContextSlot.m_fn_vSetDelegate(this, &CDebugAnswers::m_fn_poContext);
        m_oMouseSlot.m_fn_vSetDelegate(this, &CDebugAnswers::m_fn_pfMouse);
        Reg_fnConnect(GFGetContext(), &m_oContextSlot);
        Reg_fnConnect(GFGetMousePosition(), &m_oMouseSlot);
    }
    GFContext* m_fn_poContext() { return &m_oContext; }
    float* m_fn_pfMouse(float* _pfPosition)
    {
        _pfPosition[0] = m_afMouse[0];
        _pfPosition[1] = m_afMouse[1];
        return _pfPosition;
    }

    GFContext m_oContext;
    float m_afMouse[2] = {0.0f, 0.0f};

private:
    Reg_CSlot<GFContext*()> m_oContextSlot;
    Reg_CSlot<float*(float*)> m_oMouseSlot;
};

std::size_t fnCountDraws(const Plat_CGpuRecorder& _roDevice)
{
    std::size_t uiCount = 0;
    for (const std::string& strLine : _roDevice.m_fn_raszGetTrace())
        uiCount += strLine.rfind("draw3d program", 0) == 0 ? 1u : 0u;
    return uiCount;
}

class GFDebugTest : public ::testing::Test
{
protected:
    GFDebugTest() : m_oDevice(500, 400), m_oRenderer(m_oDevice) {}
    void SetUp() override { m_poDebug = GFDebug::Init(0); }
    void TearDown() override
    {
        RegFire1(GFOnDebugMode(), 0);
        m_poDebug->Release();
        delete m_poDebug;
    }
    int m_fn_iUsed() const { return m_poDebug->GetFrameLines().m_uwUsed; }
    // Lines until the frame's buffer holds the count asked (an odd one with a circle of 8 points).
    void m_fn_vFillTo(int _iUsed)
    {
        m_poDebug->OnEmptyFrameLines(0.0f);
        const Scene_CPoint3 oA{0, 0, 0}, oB{1, 0, 0};
        if (_iUsed % 2 != 0)
            m_poDebug->OnDrawCircle(&oA, 1.0f, 0xFFFFFFFFu);
        while (m_fn_iUsed() < _iUsed)
            m_poDebug->OnDrawLine(&oA, &oB, 0xFFFFFFFFu);
        ASSERT_EQ(m_fn_iUsed(), _iUsed);
    }
    int m_fn_iConnections(int _iFrom, int _iTo) const
    {
        const std::vector<std::uint8_t>& roFlags = m_poDebug->GetFrameLines().m_spLines->GetLinesData()->GetConnections();
        int iCount = 0;
        for (int i = _iFrom; i < _iTo; ++i)
            iCount += roFlags[static_cast<std::size_t>(i)];
        return iCount;
    }

    LogCapture m_oLog;
    Plat_CGpuRecorder m_oDevice;
    Render_CRenderer m_oRenderer;
    CDebugAnswers m_oAnswers;
    GFDebug* m_poDebug = nullptr;
};

} // namespace

TEST_F(GFDebugTest, APrimitiveThatDoesNotFitIsDroppedWhole)
{
    const Scene_CPoint3 oA{0, 0, 0}, oB{1, 2, 3}, oC{0, 1, 0};
    struct SCase
    {
        int m_iUsed;
        const char* m_szPrimitive;
        int m_iAfter;
    };
    const SCase aoCases[] = {
        {8094, "line", 8096}, {8095, "line", 8095}, {8091, "triangle", 8095}, {8092, "triangle", 8092},
        {0, "line", 2},       {0, "triangle", 4},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(::testing::Message() << roCase.m_szPrimitive << " at " << roCase.m_iUsed);
        m_fn_vFillTo(roCase.m_iUsed);
        if (std::string(roCase.m_szPrimitive) == "line")
            RegFire3(GFDebugDrawLine(), &oA, &oB, 0x80FF0000u);
        else
            RegFire4(GFDebugDrawTriangle(), &oA, &oB, &oC, 0x80FF0000u);
        // Not connected without debug mode: nothing.
        EXPECT_EQ(m_fn_iUsed(), roCase.m_iUsed);
        if (std::string(roCase.m_szPrimitive) == "line")
            m_poDebug->OnDrawLine(&oA, &oB, 0x80FF0000u);
        else
            m_poDebug->OnDrawTriangle(&oA, &oB, &oC, 0x80FF0000u);
        EXPECT_EQ(m_fn_iUsed(), roCase.m_iAfter);
    }
    // What a triangle writes: a, b, c, a, in the colour, the first three joined.
    m_fn_vFillTo(0);
    m_poDebug->OnDrawTriangle(&oA, &oB, &oC, 0x80FF0000u);
    const Scene_CLinesData* poData = m_poDebug->GetFrameLines().m_spLines->GetLinesData();
    EXPECT_EQ(poData->m_vecPositions[3], oA);
    EXPECT_EQ(poData->m_vecPositions[1], oB);
    EXPECT_EQ(poData->m_vecColors[2], (Scene_CColor{1.0f, 0.0f, 0.0f, 128.0f / 255.0f}));
    EXPECT_EQ(m_fn_iConnections(0, 4), 3);
    EXPECT_EQ(poData->GetVertexCount(), 8096);
}

TEST_F(GFDebugTest, CirclesTakeOnePointAndAHalfPerUnitOfRadiusAtLeastEight)
{
    const Scene_CPoint3 oCentre{1, 2, 3};
    struct SCase
    {
        float m_fRadius;
        int m_iPoints;
    };
    for (const SCase& roCase : {SCase{2.0f, 8}, SCase{5.0f, 8}, SCase{10.0f, 15}, SCase{-10.0f, 15}})
    {
        SCOPED_TRACE(::testing::Message() << "radius " << roCase.m_fRadius);
        m_fn_vFillTo(0);
        m_poDebug->OnDrawCircle(&oCentre, roCase.m_fRadius, 0xFF00FF00u);
        EXPECT_EQ(m_fn_iUsed(), roCase.m_iPoints + 1);
        EXPECT_EQ(m_fn_iConnections(0, roCase.m_iPoints + 1), roCase.m_iPoints - 1);
        // The radius keeps its sign; the circle lies in the plane of the centre's z.
        const Scene_CLinesData* poData = m_poDebug->GetFrameLines().m_spLines->GetLinesData();
        EXPECT_FLOAT_EQ(poData->m_vecPositions[0].x, 1.0f + roCase.m_fRadius);
        EXPECT_FLOAT_EQ(poData->m_vecPositions[0].z, 3.0f);
    }
    // A sphere: three circles, the second in the plane of constant y, the third of constant x.
    m_fn_vFillTo(0);
    m_poDebug->OnDrawSphere(&oCentre, 10.0f, 0xFF00FF00u);
    EXPECT_EQ(m_fn_iUsed(), 48);
    const Scene_CLinesData* poData = m_poDebug->GetFrameLines().m_spLines->GetLinesData();
    EXPECT_FLOAT_EQ(poData->m_vecPositions[16 + 4].y, 2.0f);
    EXPECT_FLOAT_EQ(poData->m_vecPositions[32 + 4].x, 1.0f);
    // A circle of the capacity's points never fits, even into an empty buffer.
    m_fn_vFillTo(0);
    m_poDebug->OnDrawCircle(&oCentre, 5400.0f, 0xFF00FF00u);
    EXPECT_EQ(m_fn_iUsed(), 0);
    // Nothing at all while the frame is post-processed.
    m_oAnswers.m_oContext.m_bPostProcessing = true;
    m_poDebug->OnDrawCircle(&oCentre, 2.0f, 0xFF00FF00u);
    m_poDebug->OnDrawSphere(&oCentre, 2.0f, 0xFF00FF00u);
    EXPECT_EQ(m_fn_iUsed(), 0);
}

TEST_F(GFDebugTest, AnArrowHasAHeadOfTwoCrossedTrianglesUnlessItHasNoLength)
{
    const Scene_CPoint3 oA{0, 0, 0}, oB{0, 0, 10};
    m_fn_vFillTo(0);
    m_poDebug->OnDrawArrow(&oA, &oA, 0xFFFFFFFFu);
    EXPECT_EQ(m_fn_iUsed(), 2);
    m_poDebug->OnDrawArrow(&oA, &oB, 0xFFFFFFFFu);
    EXPECT_EQ(m_fn_iUsed(), 12);
    const Scene_CLinesData* poData = m_poDebug->GetFrameLines().m_spLines->GetLinesData();
    // Each triangle starts at the tip; its other corners lie 8 % of the length back.
    EXPECT_EQ(poData->m_vecPositions[4], oB);
    EXPECT_EQ(poData->m_vecPositions[8], oB);
    EXPECT_FLOAT_EQ(poData->m_vecPositions[5].z, 9.2f);
    EXPECT_FLOAT_EQ(poData->m_vecPositions[10].z, 9.2f);
    // No room for the shaft: nothing; room for the shaft only: the shaft.
    m_fn_vFillTo(8095);
    m_poDebug->OnDrawArrow(&oA, &oB, 0xFFFFFFFFu);
    EXPECT_EQ(m_fn_iUsed(), 8095);
    m_fn_vFillTo(8092);
    m_poDebug->OnDrawArrow(&oA, &oB, 0xFFFFFFFFu);
    EXPECT_EQ(m_fn_iUsed(), 8094);
}

TEST_F(GFDebugTest, DebugModeDrawsTheLinesOnEveryDebugFrameThroughTheDebugCamera)
{
    GFDebugCamera& roCamera = GFDebugCamera::GetInstance();
    ASSERT_NE(roCamera.GetCamera(), nullptr);
    EXPECT_FLOAT_EQ(roCamera.GetCamera()->GetWorldTranslate().y, -10.0f);
    EXPECT_FLOAT_EQ(roCamera.GetCamera()->GetViewFrustum().m_fRight, 0.40000004f);
    EXPECT_FLOAT_EQ(roCamera.GetCamera()->GetViewFrustum().m_fFar, 2000.0f);

    // Off: the debug frames do not move the camera, nothing is drawn.
    const Scene_CPoint3 oA{0, 0, 0}, oB{0, 5, 0};
    m_poDebug->OnDrawLine(&oA, &oB, 0xFFFFFFFFu);
    m_oDevice.m_fn_vClearTrace();
    RegFire1(GFOnDebugFrame2(), 0.1f);
    EXPECT_EQ(fnCountDraws(m_oDevice), 0u);

    // On: every debug frame updates the camera, whose update draws both buffers.
    RegFire1(GFOnDebugMode(), 1);
    EXPECT_TRUE(GFOnDebugFrame2()->m_fn_bIsLinkedTo(&roCamera.GetUpdateSlot()));
    RegFire1(GFOnDebugFrame2(), 0.1f);
    EXPECT_EQ(fnCountDraws(m_oDevice), 1u);
    // The handlers answer the signals; the frame's buffer is emptied on GFOnFrame.
    RegFire3(GFDebugDrawLine(), &oA, &oB, 0xFFFFFFFFu);
    EXPECT_EQ(m_fn_iUsed(), 4);
    RegFire1(GFOnFrame(), 0.1f);
    EXPECT_EQ(m_fn_iUsed(), 0);
    m_oDevice.m_fn_vClearTrace();
    RegFire1(GFOnDebugFrame2(), 0.1f);
    EXPECT_EQ(fnCountDraws(m_oDevice), 0u);

    // Off again: the camera is let go; arrows are still collected (a context exists).
    RegFire1(GFOnDebugMode(), 0);
    EXPECT_FALSE(GFOnDebugFrame2()->m_fn_bIsLinkedTo(&roCamera.GetUpdateSlot()));
    RegFire3(GFDebugDrawLine(), &oA, &oB, 0xFFFFFFFFu);
    EXPECT_EQ(m_fn_iUsed(), 0);
    RegFire3(GFDebugDrawArrow(), &oA, &oB, 0xFFFFFFFFu);
    EXPECT_EQ(m_fn_iUsed(), 10);
    m_oDevice.m_fn_vClearTrace();
    RegFire1(GFOnDebugFrame2(), 0.1f);
    EXPECT_EQ(fnCountDraws(m_oDevice), 0u);

    // The camera handed over is copied into the debug camera.
    Scene_TPointer<Scene_CCamera> spGiven = new Scene_CCamera();
    spGiven->SetTranslate({7.0f, 8.0f, 9.0f});
    spGiven->Update();
    RegFire1(GFDebugSetCamera(), spGiven.get());
    EXPECT_EQ(roCamera.GetCamera()->GetWorldTranslate(), (Scene_CPoint3{7.0f, 8.0f, 9.0f}));
}

TEST_F(GFDebugTest, TheFirstTextureBuildsTheGridAndRefreshingHidesEmptyCells)
{
    // Before the grid a refresh does nothing.
    m_poDebug->OnRefreshTextures(0);
    EXPECT_EQ(m_poDebug->GetGridDrawCount(), 0);
    EXPECT_EQ(m_poDebug->GetGridCamera(), nullptr);
    // A cell outside the grid is reported and builds nothing.
    m_poDebug->OnSetTexture(5, 0, nullptr);
    m_poDebug->OnSetTexture(0, -1, nullptr);
    EXPECT_EQ(m_poDebug->GetGridCamera(), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("GFDebug : no texture cell 5 0"));

    // Refreshing before any texture hides every cell and still draws.
    Scene_TPointer<Scene_CTexture> spTexture = new Render_CPixelTexture(2, 2, std::vector<std::uint32_t>(4, 0xFFFF0000u));
    m_poDebug->OnSetTexture(2, 3, nullptr);
    ASSERT_NE(m_poDebug->GetGridCamera(), nullptr);
    EXPECT_EQ(m_poDebug->GetGridCamera()->GetScreenGeometry().size(), 25u);
    m_poDebug->OnRefreshTextures(0);
    EXPECT_EQ(m_poDebug->GetGridDrawCount(), 1);
    for (int i = 0; i < GFDebug::s_iGridSide; ++i)
        for (int j = 0; j < GFDebug::s_iGridSide; ++j)
            EXPECT_TRUE(m_poDebug->GetCell(i, j).m_spGeometry->GetAppCulled());
    // A texture shows its cell only: row i at x = i fifths of the width, column j at y = j fifths.
    m_poDebug->OnSetTexture(2, 3, spTexture.get());
    m_poDebug->OnRefreshTextures(0);
    const GFDebug::STextureCell& roCell = m_poDebug->GetCell(2, 3);
    EXPECT_FALSE(roCell.m_spGeometry->GetAppCulled());
    EXPECT_TRUE(m_poDebug->GetCell(3, 2).m_spGeometry->GetAppCulled());
    const Scene_CScreenRect& roRect = roCell.m_spGeometry->m_vecRects.front();
    EXPECT_EQ(roRect.m_iLeft, 200);
    EXPECT_EQ(roRect.m_iTop, 240);
    EXPECT_EQ(roRect.m_iWidth, 100);
    EXPECT_EQ(roRect.m_iHeight, 80);
    EXPECT_EQ(roCell.m_spGeometry->GetShaderName(), "FullScreenQuad");
    EXPECT_EQ(roCell.m_spTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture.get(), spTexture.get());
    // Drawn inside a target: the one cell with its own program.
    ASSERT_TRUE(m_oRenderer.BeginFrame());
    ASSERT_TRUE(m_oRenderer.BeginUsingDefaultRenderTarget(0));
    m_oDevice.m_fn_vClearTrace();
    m_poDebug->OnRefreshTextures(0);
    m_oRenderer.EndUsingRenderTarget();
    m_oRenderer.EndFrame();
    EXPECT_EQ(fnCountDraws(m_oDevice), 1u);
}

TEST_F(GFDebugTest, ASceneDumpWritesTheChildrenOfAnUnnamedNodeOneLevelDeeper)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_TPointer<Scene_CNode> spChild = new Scene_CNode();
    spChild->SetName("Rider");
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    poData->SetTriangles({{0, 1, 2}});
    Scene_TPointer<Scene_CTriShape> spShape = new Scene_CTriShape(poData);
    spShape->SetName("Body");
    spShape->SetShaderName("FixedFunction");
    Scene_TPointer<Scene_CNode> spUnnamed = new Scene_CNode();
    Scene_TPointer<Scene_CNode> spLeaf = new Scene_CNode();
    spLeaf->SetName("Leaf");
    spUnnamed->AttachChild(spLeaf.get());
    spChild->AttachChild(spShape.get());
    spRoot->AttachChild(spChild.get());
    spRoot->AttachChild(spUnnamed.get());
    Scene_TPointer<Scene_CLight> spSun = new Scene_CLight(Scene_CLight::eDirectional);
    spSun->SetName("Sun");
    spSun->SetColor({1.0f, 0.5f, 0.25f});
    spSun->AttachAffectedNode(spRoot.get());
    Scene_TPointer<Scene_CLight> spLamp = new Scene_CLight(Scene_CLight::ePoint);
    spLamp->AttachAffectedNode(spChild.get());
    spRoot->AttachChild(spSun.get());
    spRoot->Update();

    GFDebug::DumpScene(spRoot.get(), "scene.txt");
    std::ifstream oFile("scene.txt");
    std::stringstream oText;
    oText << oFile.rdbuf();
    const std::string strExpected = "  Rider\n"
                                    "    Body\n"
                                    "    Shader FixedFunction \n"
                                    "    Light : Light hasnt a name --> Point or spot  Color : 1.000000 1.000000 1.000000\n"
                                    "    Light : Sun --> Directionnal  Color : 1.000000 0.500000 0.250000\n"
                                    "    Leaf\n"
                                    "  Sun\n";
    EXPECT_EQ(oText.str(), strExpected);
    // A file that cannot be opened: nothing.
    GFDebug::DumpScene(spRoot.get(), "no/such/folder/scene.txt");
}

TEST_F(GFDebugTest, PickingShowsTheMouseAndAnswersTheGeometryUnderIt)
{
    m_oAnswers.m_afMouse[0] = 250.7f;
    m_oAnswers.m_afMouse[1] = 200.2f;
    EXPECT_EQ(GFDebug::Pick(nullptr, nullptr), nullptr);
    const std::vector<GFDebugTextItem*>& roList = GFDebugTextRegistry::Get()->GetList(0);
    ASSERT_FALSE(roList.empty());
    EXPECT_EQ(roList.back()->GetText(), "Mouse 250 200");
    const std::size_t uiCount = roList.size();

    // A square facing the camera in the middle of the view.
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{-1, 5, -1}, {1, 5, -1}, {1, 5, 1}, {-1, 5, 1}});
    poData->SetTriangles({{0, 2, 1}, {0, 3, 2}, {0, 1, 2}, {0, 2, 3}});
    Scene_TPointer<Scene_CTriShape> spShape = new Scene_CTriShape(poData);
    spRoot->AttachChild(spShape.get());
    spRoot->Update();
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    spCamera->Update();
    spCamera->LookAtWorldPoint({0, 1, 0}, {0, 0, 1});
    spCamera->Update();
    EXPECT_EQ(GFDebug::Pick(spCamera.get(), spRoot.get()), spShape.get());
    // The text is registered once.
    EXPECT_EQ(roList.size(), uiCount);
    m_oAnswers.m_afMouse[0] = 0.0f;
    m_oAnswers.m_afMouse[1] = 0.0f;
    EXPECT_EQ(GFDebug::Pick(spCamera.get(), spRoot.get()), nullptr);
    EXPECT_EQ(roList.back()->GetText(), "Mouse 0 0");
}

TEST_F(GFDebugTest, ATextureThatCannotBeSavedIsReported)
{
    GFDebug::DumpTexture(nullptr, "none.tga");
    EXPECT_FALSE(m_oLog.m_fn_bContains("Unable to save texture!"));
    Scene_TPointer<Scene_CTexture> spGone = new Render_CDeviceTexture(0, 4, 4);
    GFDebug::DumpTexture(spGone.get(), "gone.tga");
    EXPECT_TRUE(m_oLog.m_fn_bContains("Unable to save texture!"));
}
