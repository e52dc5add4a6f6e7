// The scene renderer over the recorder: what reaches the device for static, mutable and
// volatile geometry, what culling and levels of detail keep from it, programs by name and their
// constants, the camera's matrices, clears and targets.
#include "render/Renderer.h"

#include "render/RenderTextures.h"
#include "render/GFRenderTarget.h"
#include "render/ScenePrecache.h"

#include "core/basic/Format.h"
#include "core/file/File.h"
#include "core/file/InstallationFiles.h"
#include "devices/gl/null/GpuRecorder.h"
#include "scene/AlphaProperty.h"
#include "scene/Camera.h"
#include "scene/LODNode.h"
#include "scene/Node.h"
#include "scene/Particles.h"
#include "scene/ScreenSpaceCamera.h"
#include "scene/SourceTexture.h"
#include "scene/TriShape.h"
#include "scene/ValueExtraData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A square of two triangles in the plane x = _fX, facing -x (towards a camera at the origin
// looking along +x).
Scene_TPointer<Scene_CTriShape> fnSquare(float _fX, Scene_CGeometryData::EConsistency _eConsistency)
{
    // The data object goes straight into the shape's constructor, and the caller receives the
    // shape in a counted pointer, so a test holds the geometry through the shape and reaches it
    // again with GetModelData.
    auto* poData = new Scene_CTriShapeData();
    // The corners run round the square in the (y, z) plane from (-1, -1). Other tests rely on this
    // order: the skinning test reads corner 0 and expects it to start at y = -1, z = -1.
    poData->SetVertices({{_fX, -1.0f, -1.0f}, {_fX, -1.0f, 1.0f}, {_fX, 1.0f, 1.0f}, {_fX, 1.0f, -1.0f}},
                        {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}});
    // The winding agrees with the normals. For 0, 1, 2 the edges (0, 0, 2) and (0, 2, 2) have the
    // cross product (-4, 0, 0), which points along -x; 0, 2, 3 gives the same. Reversing either
    // triangle would turn it away from the camera.
    poData->SetTriangles({{0, 1, 2}, {0, 2, 3}});
    poData->m_eConsistency = _eConsistency;
    return new Scene_CTriShape(poData);
}

// A camera at the origin looking along +x with z up.
Scene_TPointer<Scene_CCamera> fnCamera()
{
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    // These two distances are part of what the tests check: the matrix test expects depth 0 at 0.5
    // and depth 1 at 100, and the level-of-detail test puts a node at 80, nearer than the far
    // plane, so that its ranges alone decide the result.
    Scene_CFrustum oFrustum;
    oFrustum.m_fNear = 0.5f;
    oFrustum.m_fFar = 100.0f;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->Update();
    spCamera->LookAtWorldPoint({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    spCamera->Update();
    return spCamera;
}

// Google Test builds a new fixture for each test, so the trace, the log and the buffer numbers
// start afresh and no test depends on another having run.
class RendererTest : public ::testing::Test
{
protected:
    // The device's 64 by 64 pixels are the size of the default target, which the target and screen
    // rectangle tests read back.
    RendererTest() : m_oDevice(64, 64), m_oRenderer(m_oDevice) {}

    // The trace's lines that begin with the text.
    std::size_t m_fn_uiCount(const std::string& _strStart) const
    {
        // rfind with position 0 can match at the start of the line alone, so this is a prefix
        // test. It keeps "program " apart from "draw3d program", and the space at the end of a
        // prefix keeps longer words out of the count.
        const std::vector<std::string>& raszTrace = m_oDevice.m_fn_raszGetTrace();
        return static_cast<std::size_t>(std::count_if(raszTrace.begin(), raszTrace.end(), [&](const std::string& _rstrLine) {
            return _rstrLine.rfind(_strStart, 0) == 0;
        }));
    }
    // Draws one whole frame into the default target, in the order the renderer is driven: frame,
    // target, scene, end of target, end of frame, display. A failed ASSERT leaves this helper but
    // not the test that called it, so the test goes on to its own checks.
    void m_fn_vFrame(Scene_CObject& _roScene, const Scene_CCamera& _roCamera)
    {
        ASSERT_TRUE(m_oRenderer.BeginFrame());
        ASSERT_TRUE(m_oRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
        m_oRenderer.RenderScene(_roScene, _roCamera);
        m_oRenderer.EndUsingRenderTarget();
        ASSERT_TRUE(m_oRenderer.EndFrame());
        ASSERT_TRUE(m_oRenderer.DisplayFrame());
    }

    // Members are built in the order they are declared and destroyed in reverse. The log is
    // therefore in place before the device and the renderer exist, and the device, which the
    // renderer is constructed on, outlives it.
    LogCapture m_oLog;
    Plat_CGpuRecorder m_oDevice;
    Render_CRenderer m_oRenderer;
};

} // namespace

// Draws the same scene a hundred times and counts over the whole trace, so a second upload in any
// of the frames would show.
TEST_F(RendererTest, AStaticShapeIsUploadedOnceOverAHundredFrames)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->AttachChild(fnSquare(5.0f, Scene_CGeometryData::eStatic).get());
    spRoot->Update();
    spRoot->UpdateProperties();
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    // Dropping what the trace holds so far makes the counts below belong to the hundred frames.
    m_oDevice.m_fn_vClearTrace();
    for (int i = 0; i < 100; ++i)
        m_fn_vFrame(*spRoot, *spCamera);
    EXPECT_EQ(m_fn_uiCount("buffer "), 2u); // its vertices and its indices
    EXPECT_EQ(m_fn_uiCount("update "), 0u);
    EXPECT_EQ(m_fn_uiCount("draw3d program"), 100u);
    EXPECT_EQ(m_fn_uiCount("draw3d refused"), 0u);
    EXPECT_EQ(m_fn_uiCount("swap"), 100u);
    // The statistics cover the last frame and do not add up: after 100 frames of one draw the
    // figure is 1, while the trace holds 100 draws.
    EXPECT_EQ(m_oRenderer.GetStatistics().m_iDraws, 1);
}

// After a first frame that makes the buffers, each case marks some arrays as changed, draws a
// frame and counts the buffer updates it caused.
TEST_F(RendererTest, AMutableShapeUploadsOnlyTheArraysMarkedChanged)
{
    Scene_TPointer<Scene_CTriShape> spShape = fnSquare(5.0f, Scene_CGeometryData::eMutable);
    spShape->Update();
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    m_fn_vFrame(*spShape, *spCamera);
    // The trace has not been cleared since the fixture was built, so the 2 also shows that setting
    // up the renderer makes no such buffer itself.
    EXPECT_EQ(m_fn_uiCount("buffer "), 2u);
    Scene_CGeometryData* poData = spShape->GetModelData();

    // A set of marks and the number of buffer updates the next frame must issue for it.
    struct SCase
    {
        const char* m_szName;
        std::uint32_t m_uiMarks;
        std::size_t m_uiUpdates;
    };
    // Positions, normals and colours share one vertex buffer, so a mark on any of them costs one
    // update; triangles have the index buffer. Normals with triangles touch both, hence 2. The
    // square is given no colours, yet the colour mark still rewrites its vertex buffer.
    const SCase aoCases[] = {
        {"nothing marked", 0u, 0u},
        {"positions: the vertex buffer", Scene_CGeometryData::ePositions, 1u},
        {"colours: the vertex buffer", Scene_CGeometryData::eColors, 1u},
        {"triangles: the index buffer", Scene_CGeometryData::eTriangles, 1u},
        {"both", Scene_CGeometryData::eNormals | Scene_CGeometryData::eTriangles, 2u},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        m_oDevice.m_fn_vClearTrace();
        // The marks must be set before the frame, which consumes them: GetChanged is 0 afterwards.
        // Without that, the marks of one case would be counted again in the next.
        poData->MarkAsChanged(roCase.m_uiMarks);
        m_fn_vFrame(*spShape, *spCamera);
        EXPECT_EQ(m_fn_uiCount("update "), roCase.m_uiUpdates);
        EXPECT_EQ(m_fn_uiCount("buffer "), 0u);
        EXPECT_EQ(poData->GetChanged(), 0u);
    }
    // Only the active triangles are drawn.
    static_cast<Scene_CTriShapeData*>(poData)->SetActiveTriangleCount(1);
    // Lowering the active count from 2 to 1 changes how much of the index buffer is drawn, not
    // what is in it. The draw therefore covers 1 x 3 = 3 indices and nothing is uploaded.
    m_oDevice.m_fn_vClearTrace();
    m_fn_vFrame(*spShape, *spCamera);
    EXPECT_EQ(m_fn_uiCount("update "), 0u);
    EXPECT_TRUE(m_oDevice.m_fn_szGetTraceText().find("from 0 count 3") != std::string::npos);
}

// Puts four squares in the scene, each under a different rule for being left out, and expects one
// draw; then moves the level-of-detail node beyond its ranges and expects none.
TEST_F(RendererTest, CulledAndOutOfRangeGeometryIssuesNoDraw)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_TPointer<Scene_CTriShape> spCulled = fnSquare(5.0f, Scene_CGeometryData::eStatic);
    spCulled->SetAppCulled(true);
    spRoot->AttachChild(spCulled.get());
    // Behind the camera.
    spRoot->AttachChild(fnSquare(-5.0f, Scene_CGeometryData::eStatic).get());
    // A level-of-detail node whose near child is drawn from 0 to 10 and far one from 10 to 50.
    Scene_TPointer<Scene_CLODNode> spLOD = new Scene_CLODNode();
    // At 20 from the camera the node is outside 0 to 10 and inside 10 to 50, so child 1, at x =
    // 20.5, is the single draw of the first frame.
    spLOD->SetTranslate({20.0f, 0.0f, 0.0f});
    spLOD->AttachChild(fnSquare(0.0f, Scene_CGeometryData::eStatic).get());
    spLOD->AttachChild(fnSquare(0.5f, Scene_CGeometryData::eStatic).get());
    spLOD->SetRange(0, 0.0f, 10.0f);
    spLOD->SetRange(1, 10.0f, 50.0f);
    spRoot->AttachChild(spLOD.get());
    spRoot->Update();
    spRoot->UpdateProperties();
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    m_oDevice.m_fn_vClearTrace();
    m_fn_vFrame(*spRoot, *spCamera);
    EXPECT_EQ(m_fn_uiCount("draw3d program"), 1u);

    // Out of every range: nothing of it.
    spLOD->SetTranslate({80.0f, 0.0f, 0.0f});
    // The new translation reaches the children's world positions through Update. At 80 the node is
    // past the last range, which ends at 50, but still nearer than the camera's far distance of
    // 100.
    spRoot->Update();
    m_oDevice.m_fn_vClearTrace();
    m_fn_vFrame(*spRoot, *spCamera);
    EXPECT_EQ(m_fn_uiCount("draw3d program"), 0u);
}

// Mixes one opaque square at 6 with blended ones at 3 and 9. Blending needs what lies behind to be
// in the target already, which is why opaque geometry goes first and blended geometry from far to
// near.
TEST_F(RendererTest, BlendedGeometryIsDrawnAfterTheOpaqueFarToNear)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_TPointer<Scene_CTriShape> spNear = fnSquare(3.0f, Scene_CGeometryData::eStatic);
    Scene_TPointer<Scene_CTriShape> spFar = fnSquare(9.0f, Scene_CGeometryData::eStatic);
    Scene_TPointer<Scene_CTriShape> spOpaque = fnSquare(6.0f, Scene_CGeometryData::eStatic);
    // Both blended squares share this one property object; the opaque square has none.
    auto* poAlpha = new Scene_CAlphaProperty();
    poAlpha->m_bBlending = true;
    spNear->AttachProperty(poAlpha);
    spFar->AttachProperty(poAlpha);
    // The squares are attached as near, far, opaque, which differs from the drawing order opaque,
    // far, near.
    for (Scene_CTriShape* poShape : {spNear.get(), spFar.get(), spOpaque.get()})
        spRoot->AttachChild(poShape);
    spRoot->Update();
    spRoot->UpdateProperties();
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    m_oDevice.m_fn_vClearTrace();
    m_fn_vFrame(*spRoot, *spCamera);
    // The buffers are made in drawing order: opaque, far, near.
    std::vector<std::string> vecDraws;
    // Picks the two characters that follow "vertices " in each draw line, a buffer number and a
    // plus sign. A shape takes two buffers, vertices then indices, so the vertex buffers are
    // numbered 1, 3 and 5. Numbers of two digits would not fit this cut.
    for (const std::string& rstrLine : m_oDevice.m_fn_raszGetTrace())
        if (rstrLine.rfind("draw3d program", 0) == 0)
            vecDraws.push_back(rstrLine.substr(rstrLine.find("vertices ") + 9, 2));
    ASSERT_EQ(vecDraws.size(), 3u);
    EXPECT_EQ(vecDraws[0], "1+");
    EXPECT_EQ(vecDraws[1], "3+");
    EXPECT_EQ(vecDraws[2], "5+");
    EXPECT_TRUE(m_oDevice.m_fn_szGetTraceText().find("state blend 1") != std::string::npos);
}

// Follows one shape whose program name is unknown at first and known later, and reads back from
// the device which values its constants received.
TEST_F(RendererTest, ProgramsByNameTakeTheGeometrysConstantsBeforeTheGlobals)
{
    Scene_TPointer<Scene_CTriShape> spShape = fnSquare(5.0f, Scene_CGeometryData::eStatic);
    spShape->SetShaderName("Billboards");
    spShape->AddExtraData(new Scene_CFloatsExtraData("u_vBillboardTable", {1, 2, 3, 4, 5, 6, 7, 8}));
    spShape->Update();
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    // The same name is set here and on the shape, with different lengths and values, so the result
    // tells which one won: the shape's eight floats, not these four nines. g_vTime is set globally
    // alone and reaches whichever program draws the shape.
    m_oRenderer.UpdateGlobalShaderConstant("u_vBillboardTable", {9, 9, 9, 9});
    m_oRenderer.UpdateGlobalShaderConstant("g_vTime", {0.5f});

    // Unknown: drawn with the fixed-function program, reported once.
    m_fn_vFrame(*spShape, *spCamera);
    m_fn_vFrame(*spShape, *spCamera);
    // Two frames asked for the missing program, but the log holds one message: the report is made
    // once for the name, not once per frame.
    EXPECT_EQ(m_oLog.m_fn_uiCount("no program \"Billboards\""), 1u);
    const Plat_HGpuProgram hFixed = m_oRenderer.GetShaderLibrary().GetProgram("FixedFunction");
    EXPECT_EQ(m_oDevice.m_fn_afGetUniform(hFixed, "g_vTime"), std::vector<float>{0.5f});

    // Nothing on the shape changes here. The next frame finds the program under the name it
    // already had, so an earlier failed lookup does not tie the shape to the fixed-function
    // program.
    ASSERT_TRUE(m_oRenderer.GetShaderLibrary().AttachShader("Billboards", "void main() {}", "void main() {}"));
    const Plat_HGpuProgram hBillboards = m_oRenderer.GetShaderLibrary().GetProgram("Billboards");
    EXPECT_NE(hBillboards, hFixed);
    m_fn_vFrame(*spShape, *spCamera);
    EXPECT_EQ(m_oDevice.m_fn_afGetUniform(hBillboards, "u_vBillboardTable"), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(m_oDevice.m_fn_afGetUniform(hBillboards, "g_vTime"), std::vector<float>{0.5f});
}

// Some of a shape's constants are written as #define lines into its program's source instead of
// being set as uniforms. Shapes with equal lines share one variant, and the test follows the
// variants through repeated frames, the switch that turns them off, and new sources.
TEST_F(RendererTest, AGeometrysBuiltInConstantsChooseAVariantOfItsProgramBuiltOncePerValue)
{
    Render_CShaderLibrary& roShaders = m_oRenderer.GetShaderLibrary();
    ASSERT_TRUE(roShaders.AttachShader("Layered", "void main() {}", "void main() {}"));
    const Plat_HGpuProgram hBase = roShaders.GetProgram("Layered");
    // Three squares one behind the other: no constant, a mask of 6 twice (and a constant set as
    // usual), a mask of 3 with a fraction beside it.
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    // A negative entry means that the square gets no VZ_MASK at all, not a mask of that value.
    const float afMasks[4] = {-1.0f, 6.0f, 6.0f, 3.0f};
    std::vector<Scene_CTriShape*> vecShapes;
    for (int i = 0; i < 4; ++i)
    {
        // Distances 5, 6, 7 and 8 put the opaque squares in a known near-to-far order, so entry i
        // of the programs collected below belongs to square i.
        Scene_TPointer<Scene_CTriShape> spShape = fnSquare(5.0f + static_cast<float>(i), Scene_CGeometryData::eStatic);
        spShape->SetShaderName("Layered");
        if (afMasks[i] >= 0.0f)
            spShape->AddExtraData(new Scene_CFloatExtraData("VZ_MASK", afMasks[i]));
        spShape->AddExtraData(new Scene_CFloatExtraData("uTint", 0.25f));
        if (i == 3)
            spShape->AddExtraData(new Scene_CFloatExtraData("VZ_SCALE", 0.5f));
        spRoot->AttachChild(spShape.get());
        // The plain pointers stay valid after spShape goes out of scope because the root keeps its
        // children.
        vecShapes.push_back(spShape.get());
    }
    spRoot->Update();
    spRoot->UpdateProperties();
    // uTint is on each square but appears in none of these strings. Whole values are written
    // without a fraction, 6 and not 6.0, while 0.5 keeps its own; each constant gets a line ending
    // in a newline.
    EXPECT_EQ(Render_CRenderer::s_fn_strBuiltInConstants(*vecShapes[0]), "");
    EXPECT_EQ(Render_CRenderer::s_fn_strBuiltInConstants(*vecShapes[1]), "#define VZ_MASK 6\n");
    EXPECT_EQ(Render_CRenderer::s_fn_strBuiltInConstants(*vecShapes[3]), "#define VZ_MASK 3\n#define VZ_SCALE 0.5\n");

    // The programs the frame's draws went out with, near to far.
    const auto fnPrograms = [&] {
        // Clearing here means that the trace afterwards holds the latest frame alone, which the
        // count of newly made programs further down relies on.
        m_oDevice.m_fn_vClearTrace();
        // The temporary camera pointer lives until the end of the full expression, so the camera
        // exists for the whole of the frame.
        m_fn_vFrame(*spRoot, *fnCamera());
        std::vector<Plat_HGpuProgram> vecPrograms;
        for (const std::string& rstrLine : m_oDevice.m_fn_raszGetTrace())
        {
            unsigned uiProgram = 0;
            // sscanf returns 1 when the text matched and a number was read, so other lines of the
            // trace are passed over.
            if (std::sscanf(rstrLine.c_str(), "draw3d program %u", &uiProgram) == 1)
                vecPrograms.push_back(uiProgram);
        }
        return vecPrograms;
    };
    const std::vector<Plat_HGpuProgram> vecFirst = fnPrograms();
    // The expected pattern is base, A, A, B: no constants, mask 6, mask 6 again, and mask 3 with
    // the scale.
    ASSERT_EQ(vecFirst.size(), 4u);
    EXPECT_EQ(vecFirst[0], hBase);
    EXPECT_NE(vecFirst[1], hBase);
    EXPECT_EQ(vecFirst[2], vecFirst[1]);
    EXPECT_NE(vecFirst[3], hBase);
    EXPECT_NE(vecFirst[3], vecFirst[1]);
    // Built into the program, not set on it; the other constants are.
    EXPECT_TRUE(m_oDevice.m_fn_afGetUniform(vecFirst[1], "VZ_MASK").empty());
    EXPECT_EQ(m_oDevice.m_fn_afGetUniform(vecFirst[1], "uTint"), std::vector<float>{0.25f});
    // Built once: the next frame draws with the same programs, none made.
    EXPECT_EQ(fnPrograms(), vecFirst);
    // "program " at the start of a line marks a program being made, whereas draws begin with
    // "draw3d". The trace was cleared inside the call above, so this counts the second frame.
    EXPECT_EQ(m_fn_uiCount("program "), 0u);

    // Switched off, every square is drawn with the program itself.
    m_oRenderer.SetBuiltInConstants(false);
    // With the switch off the variants' values no longer matter: the four draws share the handle
    // obtained before any variant was made.
    EXPECT_EQ(fnPrograms(), std::vector<Plat_HGpuProgram>(4, hBase));
    m_oRenderer.SetBuiltInConstants(true);
    // New sources make new variants: the former ones are not drawn again.
    ASSERT_TRUE(roShaders.AttachShader("Layered", "void main() { }", "void main() { }"));
    // The sources attached again differ from the first by one space, which is enough to replace
    // the program. Square 0 must use the handle the library now gives for the name, and squares 1
    // to 3 must use handles absent from the first frame.
    const std::vector<Plat_HGpuProgram> vecAfter = fnPrograms();
    ASSERT_EQ(vecAfter.size(), 4u);
    EXPECT_EQ(vecAfter[0], roShaders.GetProgram("Layered"));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(std::count(vecFirst.begin(), vecFirst.end(), vecAfter[static_cast<std::size_t>(i)]), 0) << i;
    // A program without sources has no variant.
    EXPECT_EQ(roShaders.GetSwitchVariant("Gone", "#define VZ_MASK 1\n"), 0u);
}

// Fills a folder with one complete vertex and fragment pair and one lone vertex file, then checks
// which programs the library offers and which files it notes as not loaded.
TEST_F(RendererTest, TheLibrarysFolderNotesAProgramMissingAFileOnceAndAProgramWithoutFiles)
{
    // The test's folder is the installation.
    File_fnSetRootDir(std::filesystem::current_path().string().c_str());
    // The list of unloaded files is shared state outside the fixture. It is emptied before the
    // test so that the exact comparison below sees its own entries, and again at the end so that
    // none are left for later tests.
    File_fnForgetUnloadedInstallationFiles();
    std::filesystem::create_directories("Shaders");
    // Each temporary stream is closed at the end of its statement, so the files are complete on
    // disk before the folder is read.
    for (const char* szFile : {"Shaders/Whole.vert", "Shaders/Whole.frag", "Shaders/Half.vert"})
        std::ofstream(szFile) << "void main() {}";
    Render_CShaderLibrary& roShaders = m_oRenderer.GetShaderLibrary();
    // The result counts programs, not files: three files are present, but one pair is whole.
    EXPECT_EQ(roShaders.AttachFolder("Shaders/"), 1);
    EXPECT_NE(roShaders.GetProgram("Whole"), roShaders.GetProgram("FixedFunction"));
    // Asked for, the half pair and a program of no file are drawn with the fixed function.
    EXPECT_EQ(roShaders.GetProgram("Half"), roShaders.GetProgram("FixedFunction"));
    EXPECT_EQ(roShaders.GetProgram("Gone"), roShaders.GetProgram("FixedFunction"));
    std::vector<std::string> astrNoted;
    for (const File_SUnloadedFile& roFile : File_fnGetUnloadedInstallationFiles())
        astrNoted.push_back(roFile.m_strPath + " (" + roFile.m_strKind + ")");
    // For the half pair the note names the file that is lacking, the .frag. For a program with
    // neither file a single note, for the .vert, stands for both. Half passes through the folder
    // scan and a request, yet is listed once.
    EXPECT_EQ(astrNoted, (std::vector<std::string>{"Shaders/Half.frag (shader)", "Shaders/Gone.vert (shader)"}));
    File_fnForgetUnloadedInstallationFiles();
}

// Multiplies points by the camera's matrices by hand and checks depth at both planes and the
// direction of screen x.
TEST_F(RendererTest, TheCameraGivesARowVectorViewAndADepthFromZeroToOne)
{
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    m_oRenderer.SetCameraData(*spCamera);
    // With points as rows the view comes first: p x view x projection. Swapping the factors would
    // give a different matrix.
    const Render_SMatrix oViewProjection = m_oRenderer.GetViewMatrix() * m_oRenderer.GetProjectionMatrix();
    // A point p (a row) on the near and far planes, straight ahead: depth 0 and 1 after the divide.
    for (const auto& [fDistance, fDepth] : {std::pair{0.5f, 0.0f}, std::pair{100.0f, 1.0f}})
    {
        const float afPoint[4] = {fDistance, 0.0f, 0.0f, 1.0f};
        float afClip[4] = {};
        // Component j of the result is the sum over k of point[k] times m[k][j], a row times a
        // column. Reading m[j][k] instead would test the transposed convention.
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                afClip[j] += afPoint[k] * oViewProjection.m[k][j];
        // Depth is meaningful after the division by w, so the near point must give 0 and the far
        // point 1. The x of a point straight ahead is 0 before the division already.
        EXPECT_NEAR(afClip[2] / afClip[3], fDepth, 1e-5f);
        EXPECT_NEAR(afClip[0], 0.0f, 1e-5f);
    }
    // Left of the camera (+y when looking along +x with z up) is left on screen.
    const float afLeft[4] = {10.0f, 1.0f, 0.0f, 1.0f};
    // Clip x alone is computed. The point is 10 in front of the camera, where dividing by a
    // positive w would leave the sign, and so the side of the screen, unchanged.
    float fX = 0.0f;
    for (int k = 0; k < 4; ++k)
        fX += afLeft[k] * oViewProjection.m[k][0];
    EXPECT_LT(fX, 0.0f);
}

// Uses an off-screen target and the default target in turn for three frames and checks that the
// off-screen one is made a single time.
TEST_F(RendererTest, TargetsAreMadeOnceAndClearedAsAsked)
{
    Scene_TPointer<Render_CRenderedTexture> spTarget = new Render_CRenderedTexture(32, 16);
    m_oRenderer.SetBackgroundColor({1.0f, 0.0f, 0.0f, 1.0f});
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(m_oRenderer.BeginFrame());
        ASSERT_TRUE(m_oRenderer.BeginUsingRenderTarget(spTarget.get(), Render_CRenderer::s_uiClearBackBuffer));
        // The reported width follows the target in use: 32 for the texture, then 64 for the
        // device's own target once that has begun.
        EXPECT_EQ(m_oRenderer.GetTargetWidth(), 32);
        m_oRenderer.EndUsingRenderTarget();
        ASSERT_TRUE(m_oRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearZBuffer));
        EXPECT_EQ(m_oRenderer.GetTargetWidth(), 64);
        // The default target is still in use here; EndFrame is expected to succeed without a
        // separate EndUsingRenderTarget.
        ASSERT_TRUE(m_oRenderer.EndFrame());
    }
    EXPECT_EQ(m_fn_uiCount("target "), 1u);
    EXPECT_EQ(m_oRenderer.GetFlags() & 0x200u, 0x200u);
    // Outside a frame nothing begins.
    EXPECT_FALSE(m_oRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
}

// Each particle becomes a quad of two triangles, so three particles give 3 x 6 = 18 indices. Two
// frames leave two updates but still the same two buffers: the quads are rewritten in place, not
// given new buffers.
TEST_F(RendererTest, ParticlesAreCameraFacingQuadsWrittenEveryFrame)
{
    auto* poData = new Scene_CParticlesData();
    poData->SetVertices({{5.0f, 0.0f, 0.0f}, {6.0f, 1.0f, 0.0f}, {7.0f, -1.0f, 0.0f}});
    // One size per particle, the full width of its quad: the first, of size 1, reaches 0.5 to each
    // side of its centre.
    poData->m_vecSizes = {1.0f, 2.0f, 0.5f};
    Scene_TPointer<Scene_CParticles> spParticles = new Scene_CParticles(poData);
    spParticles->Update();
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    m_fn_vFrame(*spParticles, *spCamera);
    m_fn_vFrame(*spParticles, *spCamera);
    EXPECT_EQ(m_fn_uiCount("buffer "), 2u);
    EXPECT_EQ(m_fn_uiCount("update "), 2u);
    EXPECT_TRUE(m_oDevice.m_fn_szGetTraceText().find("from 0 count 18") != std::string::npos);
    // The first particle's quad: 1 across, in the plane facing the camera (x = 5).
    const std::vector<std::uint8_t>* pvecVertices = m_oDevice.m_fn_pvecGetBuffer(1);
    ASSERT_NE(pvecVertices, nullptr);
    // Four corners of 24 bytes are needed for the first quad; the check keeps the copy below
    // inside the buffer.
    ASSERT_GE(pvecVertices->size(), 4u * 24u);
    float afCorner[3];
    // Skips two vertices of 24 bytes and copies the three floats at the start of the third, its
    // position. Copying avoids reading floats through a pointer to bytes.
    std::memcpy(afCorner, pvecVertices->data() + 2 * 24, sizeof(afCorner));
    EXPECT_FLOAT_EQ(afCorner[0], 5.0f);
    // Absolute values leave open which corner of the quad comes third.
    EXPECT_FLOAT_EQ(std::abs(afCorner[1]), 0.5f);
    EXPECT_FLOAT_EQ(std::abs(afCorner[2]), 0.5f);
}

// Drives the two drawing calls that take no scene, lines in the world and rectangles in pixels,
// inside one frame and on one target.
TEST_F(RendererTest, LinesAndScreenRectanglesAreDrawnWithTheirOwnPrograms)
{
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    ASSERT_TRUE(m_oRenderer.BeginFrame());
    ASSERT_TRUE(m_oRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
    // RenderLines is given no camera, so the camera has to be set beforehand.
    m_oRenderer.SetCameraData(*spCamera);
    m_oDevice.m_fn_vClearTrace();
    m_oRenderer.RenderLines({{5, 0, 0}, {5, 1, 0}, {5, 0, 1}, {5, 1, 1}, {9, 9, 9}}, 0xFFFF0000u);
    const Plat_HGpuProgram hLines = m_oRenderer.GetShaderLibrary().GetProgram("Lines");
    // Two segments (the odd point left out), as a line list.
    EXPECT_TRUE(m_oDevice.m_fn_szGetTraceText().find(Basic_fnFormat("draw3d program %u", hLines)) != std::string::npos);
    EXPECT_TRUE(m_oDevice.m_fn_szGetTraceText().find("primitive 2 from 0 count 4") != std::string::npos);

    Scene_TPointer<Scene_CScreenSpaceCamera> spScreen = new Scene_CScreenSpaceCamera();
    Scene_TPointer<Scene_CScreenGeometry> spRects = new Scene_CScreenGeometry();
    Scene_CScreenRect oRect;
    oRect.m_iLeft = 10;
    oRect.m_iTop = 12;
    oRect.m_iWidth = 20;
    oRect.m_iHeight = 8;
    // The same rectangle twice gives two quads of 6 indices, hence the count of 12 in a single
    // draw.
    spRects->m_vecRects = {oRect, oRect};
    spScreen->AddScreenGeometry(spRects.get());
    m_oDevice.m_fn_vClearTrace();
    m_oRenderer.RenderScreenSpace(*spScreen);
    const Plat_HGpuProgram hScreen = m_oRenderer.GetShaderLibrary().GetProgram("Screen");
    // The program receives the size of the current target, here the device's 64 by 64, since the
    // corners themselves are in pixels.
    EXPECT_EQ(m_oDevice.m_fn_afGetUniform(hScreen, "uTargetSize"), (std::vector<float>{64.0f, 64.0f}));
    EXPECT_TRUE(m_oDevice.m_fn_szGetTraceText().find("from 0 count 12") != std::string::npos);
    // Corners in pixels of the target: the rectangle's edges.
    const auto* poShape = dynamic_cast<Scene_CTriShapeData*>(spRects->GetModelData());
    ASSERT_NE(poShape, nullptr);
    // Corner 0 is left and top, (10, 12). Corner 2 is the opposite one: 10 + 20 = 30 and 12 + 8 =
    // 20.
    EXPECT_EQ(poShape->m_vecPositions[0], Scene_CPoint3(10.0f, 12.0f, 0.0f));
    EXPECT_EQ(poShape->m_vecPositions[2], Scene_CPoint3(30.0f, 20.0f, 0.0f));
    ASSERT_TRUE(m_oRenderer.EndFrame());
}

// Asks the texture manager for a file, a missing file and pixels in memory, then checks handles,
// uploads and how textures are let go.
TEST_F(RendererTest, TexturesAreMadeOnceAndFollowTheirPixels)
{
    // A 2 x 1 picture found on disk, one that is not, and pixels in memory.
    {
        // The inner block closes the stream and so flushes the file before the texture manager
        // opens it.
        std::ofstream oFile("grass.tga", std::ios::binary);
        const unsigned char aucHeader[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 8};
        oFile.write(reinterpret_cast<const char*>(aucHeader), sizeof(aucHeader));
        // Two pixels of 4 bytes. The length is given explicitly, which leaves out the literal's
        // terminating zero.
        oFile.write("\x10\x20\x30\xFF\x40\x50\x60\xFF", 8);
    }
    Scene_TPointer<Scene_CSourceTexture> spFound = new Scene_CSourceTexture("grass.tga");
    Scene_TPointer<Scene_CSourceTexture> spMissing = new Scene_CSourceTexture("nowhere.tga");
    Scene_TPointer<Render_CPixelTexture> spPixels = new Render_CPixelTexture(1, 1, {0xFF112233u});
    Render_CTextureManager& roManager = m_oRenderer.GetTextureManager();
    const Plat_HGpuTexture hFound = roManager.m_fn_hGetTexture(*spFound);
    ASSERT_NE(hFound, 0u);
    EXPECT_EQ(roManager.m_fn_hGetTexture(*spFound), hFound);
    EXPECT_EQ(spFound->GetWidth(), 2);
    EXPECT_EQ(m_oDevice.m_fn_oGetTextureDesc(hFound).m_iWidth, 2);
    // The placeholder stands in for the missing one, reported.
    EXPECT_NE(roManager.m_fn_hGetTexture(*spMissing), 0u);
    EXPECT_TRUE(m_oLog.m_fn_bContains("nowhere.tga' is replaced by the placeholder"));

    const Plat_HGpuTexture hPixels = roManager.m_fn_hGetTexture(*spPixels);
    ASSERT_NE(hPixels, 0u);
    // Asking again with unchanged pixels must upload nothing; SetPixels then causes one upload at
    // the next request, under the same handle.
    m_oDevice.m_fn_vClearTrace();
    EXPECT_EQ(roManager.m_fn_hGetTexture(*spPixels), hPixels);
    EXPECT_EQ(m_fn_uiCount("upload "), 0u);
    spPixels->SetPixels({0xFF445566u});
    EXPECT_EQ(roManager.m_fn_hGetTexture(*spPixels), hPixels);
    EXPECT_EQ(m_fn_uiCount("upload "), 1u);
    const std::vector<std::uint8_t>* pvecLevel = m_oDevice.m_fn_pvecGetTextureLevel(hPixels, 0, 0);
    ASSERT_NE(pvecLevel, nullptr);
    // The pixel 0xFF445566 is stored lowest byte first, so byte 0 is 0x66 and byte 2 is 0x44.
    EXPECT_EQ((*pvecLevel)[0], 0x66);
    EXPECT_EQ((*pvecLevel)[2], 0x44);

    // Textures no one holds any more go from the device.
    EXPECT_EQ(roManager.m_fn_iGetNumTextures(), 3);
    // The missing picture has its own entry among the three, although a placeholder stands in for
    // it. Dropping the test's pointer releases the texture, and the entry goes when the purge
    // runs.
    spMissing = nullptr;
    roManager.m_fn_vPurgeUnused();
    EXPECT_EQ(roManager.m_fn_iGetNumTextures(), 2);
}

// Checks precaching through the renderer's base interface first, and then render targets whose
// textures are sampled like any others.
TEST_F(RendererTest, ScenesArePrecachedThroughTheRendererAndRenderTargetTexturesAreHandedOut)
{
    // The renderer keeps static geometry on the card: a precached scene is uploaded once, its
    // first frame uploads nothing more.
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    // Mutable on purpose: precaching is expected to turn it static, since the renderer's flags say
    // that it keeps static geometry.
    Scene_TPointer<Scene_CTriShape> spSquare = fnSquare(5.0f, Scene_CGeometryData::eMutable);
    spRoot->AttachChild(spSquare.get());
    spRoot->Update();
    spRoot->UpdateProperties();
    Render_CPrecacheRenderer& roPrecache = m_oRenderer;
    EXPECT_EQ(roPrecache.GetFlags() & Render_CPrecacheRenderer::s_uiStaticGeometryFlag, Render_CPrecacheRenderer::s_uiStaticGeometryFlag);
    // Runs outside BeginFrame and EndFrame; the buffers are made here and not at the first draw.
    GFScene::PrecacheScene(spRoot.get(), 0, roPrecache);
    EXPECT_EQ(spSquare->GetModelData()->m_eConsistency, Scene_CGeometryData::eStatic);
    const std::size_t uiBuffers = m_fn_uiCount("buffer ");
    EXPECT_EQ(uiBuffers, 2u);
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    m_fn_vFrame(*spRoot, *spCamera);
    // The trace is not cleared between the two counts, so equal totals mean that the frame made no
    // buffer of its own.
    EXPECT_EQ(m_fn_uiCount("buffer "), uiBuffers);
    EXPECT_EQ(m_oRenderer.GetStatistics().m_iDraws, 1);

    // A render-target texture on the renderer's device, sampled through a scene texture that
    // answers the device's own handle; a format it does not know gives none.
    Scene_TPointer<GFRenderTarget> spTarget = m_oRenderer.CreateRenderTarget(32, 16, GFRenderTarget::eFormat_A8R8G8B8);
    ASSERT_TRUE(spTarget);
    EXPECT_EQ(m_oDevice.m_fn_oGetTextureDesc(spTarget->GetTexture()).m_iWidth, 32);
    Scene_TPointer<Scene_CTexture> spSampled = Render_CRenderer::s_fn_spWrapTexture(spTarget->GetTexture(), 32, 16);
    EXPECT_EQ(m_oRenderer.GetTextureManager().m_fn_hGetTexture(*spSampled), spTarget->GetTexture());
    // The wrapped texture was answered with its own handle and not entered in the manager, whose
    // count stays 0.
    EXPECT_EQ(m_oRenderer.GetTextureManager().m_fn_iGetNumTextures(), 0);
    EXPECT_FALSE(m_oRenderer.CreateRenderTarget(32, 16, 99));
}

// Draws a skinned square twice in one frame and again in the next with the bone moved, checking
// the deformed positions beside the uploads.
TEST_F(RendererTest, ASkinnedShapeIsDrawnFromItsPoseDeformedOncePerFrame)
{
    // A square bound whole to one bone: moving the bone moves what is drawn, not the bind pose.
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    auto* poBone = new Scene_CNode();
    spRoot->AttachChild(poBone);
    Scene_TPointer<Scene_CTriShape> spShape = fnSquare(5.0f, Scene_CGeometryData::eStatic);
    spRoot->AttachChild(spShape.get());
    Scene_CSkinData::SBone oBone;
    // Each pair is a vertex index and its weight. With full weight on one bone and default
    // transforms, a deformed corner is the original plus the bone's translation.
    oBone.m_vecWeights = {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}, {3, 1.0f}};
    spShape->SetSkinInstance(new Scene_CSkinInstance(new Scene_CSkinData(Scene_CTransform(), {oBone}), spRoot.get(), {poBone}));
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    Scene_CSkinInstance* poSkin = spShape->GetSkinInstance();

    poBone->SetTranslate({0.0f, 0.5f, 0.0f});
    spRoot->Update();
    m_oDevice.m_fn_vClearTrace();
    ASSERT_TRUE(m_oRenderer.BeginFrame());
    // Two targets in one frame: one deformation, one upload.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(m_oRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
        m_oRenderer.RenderScene(*spRoot, *spCamera);
        m_oRenderer.EndUsingRenderTarget();
    }
    ASSERT_TRUE(m_oRenderer.EndFrame());
    ASSERT_NE(poSkin->GetDeformedData(), nullptr);
    // Corner 0 starts at y = -1 and the bone adds 0.5, giving -0.5. The result is kept apart from
    // the model data, which still holds -1.
    EXPECT_FLOAT_EQ(poSkin->GetDeformedData()->m_vecPositions[0].y, -0.5f);
    EXPECT_FLOAT_EQ(spShape->GetModelData()->m_vecPositions[0].y, -1.0f) << "the bind pose stays";
    EXPECT_EQ(m_fn_uiCount("draw3d program"), 2u);
    // Buffers made and updates are added together, so the expected 2 covers both targets of the
    // frame whichever way the data was uploaded.
    const std::size_t uiFirstUploads = m_fn_uiCount("buffer ") + m_fn_uiCount("update ");

    // Replaces the former translation, so y is back at the bind pose and z becomes -1 + 2 = 1.
    poBone->SetTranslate({0.0f, 0.0f, 2.0f});
    spRoot->Update();
    m_oDevice.m_fn_vClearTrace();
    m_fn_vFrame(*spRoot, *spCamera);
    EXPECT_FLOAT_EQ(poSkin->GetDeformedData()->m_vecPositions[0].z, 1.0f);
    // The square is marked static, yet its pose is uploaded again in the new frame. The indices do
    // not depend on the pose, so one update is enough.
    EXPECT_EQ(m_fn_uiCount("update "), 1u) << "the next frame uploads the new pose's vertices";
    EXPECT_EQ(uiFirstUploads, 2u) << "made once: vertices and indices";
}
