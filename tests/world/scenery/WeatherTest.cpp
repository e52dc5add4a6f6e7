// The weather's dressing: the sky kept on the camera and loaded per light preset, the glare and
// dome-light constants handed to the renderer, the rain streaks around the camera.
#include "SceneryTestSupport.h"

#include "devices/gl/null/GpuRecorder.h"
#include "render/GFContext.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/VertexColorProperty.h"
#include "scene/ZBufferProperty.h"
#include "stage/StageData.h"
#include "support/DomeLightScene.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/DomeLightShaders.h"
#include "world/scenery/RainController.h"
#include "world/scenery/SkyBoxController.h"
#include "world/scenery/StageDataSky.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A sky scene: a root over a dome named "ciel", saved below "Blocs/Sky/".
void fnWriteSky(const std::string& _strFile, bool _bWithAlpha)
{
    // The smart pointer owns the root for the length of this function. The tests see the scene
    // again only as a fresh copy read back from the file.
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetName("SkyRoot");
    Scene_CTriShape* poCiel = fnTriangle("ciel");
    // Blending and testing are both switched on so that the file differs from what a loaded sky
    // must show. The follow test expects both off after the load. Without the flag the dome is
    // saved with no alpha property at all.
    if (_bWithAlpha)
    {
        auto* poAlpha = new Scene_CAlphaProperty();
        poAlpha->m_bBlending = true;
        poAlpha->m_bTesting = true;
        poCiel->AttachProperty(poAlpha);
    }
    spRoot->AttachChild(poCiel);
    // The folder is made under the current path, and the save below uses a path relative to it, so
    // both name the same place only while the working folder stays unchanged.
    std::filesystem::create_directories(std::filesystem::current_path() / "Blocs/Sky");
    Scene_CStream oStream;
    oStream.InsertObject(spRoot.get());
    ASSERT_TRUE(oStream.Save(("Blocs/Sky/" + _strFile).c_str()));
}

// Fixture for loading skies by weather. It writes a light file that gives three weathers a sky
// file each, but none of the sky files themselves: each test writes those it needs with
// fnWriteSky, picks a weather with m_fn_vUseWeather and then calls World_fnLoadSky, which puts the
// sky under the node shared through m_oBuilt.
class SkyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnUseWorkingFolderAsData();
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Sky, 1);
        // This option must be off here, because a sky loaded while it is on gets no controller and
        // so would not follow the camera.
        StageBuilder_SetDebugOption(StageBuilder_eDebug_SaveAsNif, 0);
        // "good" leads to clear.nif, "bad" to grey.nif and "fog" to cut.nif. The file has to be
        // written before ReadXml below reads the presets.
        fnWriteDataFile("GamePlay/StageBuilder/lights.xml",
                        "<lights><light weather='good'><sky file='clear.nif'/></light>"
                        "<light weather='bad'><sky file='grey.nif'/></light><light weather='fog'><sky file='cut.nif'/></light></lights>");
        m_oBuilt.m_spSkyNode = m_spSkyNode;
        ASSERT_TRUE(m_oStage.fnGetLightSet().ReadXml());
        m_spCamera->SetTranslate({10.0f, 20.0f, 800.0f});
        m_spCamera->Update();
    }
    void TearDown() override
    {
        // The options are set through free functions and outlive the fixture, so both go back to 0
        // for the tests that run afterwards.
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Sky, 0);
        StageBuilder_SetDebugOption(StageBuilder_eDebug_SaveAsNif, 0);
    }
    // Only selects the preset of the weather. The sky under the node stays as it is until
    // World_fnLoadSky is called.
    void m_fn_vUseWeather(const char* _szWeather)
    {
        m_oStage.fnSetWeather(_szWeather);
        m_oStage.fnSelectLightPreset();
    }

    CStageData m_oStage;
    World_SBuiltStage m_oBuilt;
    Scene_TPointer<Scene_CNode> m_spSkyNode = new Scene_CNode();
    Scene_TPointer<Scene_CCamera> m_spCamera = new Scene_CCamera();
};

} // namespace

// Loads a sky whose file has alpha switched on, checks the drawing state the load gave it, then
// moves time and camera to see when the sky moves along and when it stays.
TEST_F(SkyTest, TheSkyFollowsTheCameraJustBelowIt)
{
    fnWriteSky("clear.nif", true);
    m_fn_vUseWeather("good");
    // The root may be null here: the sky is hung under the node held by m_oBuilt.
    World_fnLoadSky(m_oStage, m_oBuilt, nullptr, m_spCamera.get());
    ASSERT_EQ(m_spSkyNode->GetChildCount(), 1);
    Scene_CObject* poSky = m_spSkyNode->GetAt(0);
    // Drawn behind all: no depth test or write; the dome shows its vertex colours unlit.
    auto* poZBuffer = dynamic_cast<Scene_CZBufferProperty*>(poSky->GetProperty(Scene_CProperty::eZBuffer));
    ASSERT_NE(poZBuffer, nullptr);
    EXPECT_FALSE(poZBuffer->m_bTest);
    EXPECT_FALSE(poZBuffer->m_bWrite);
    Scene_CObject* poCiel = poSky->GetObjectByName("ciel");
    ASSERT_NE(poCiel, nullptr);
    auto* poColors = dynamic_cast<Scene_CVertexColorProperty*>(poCiel->GetProperty(Scene_CProperty::eVertexColor));
    ASSERT_NE(poColors, nullptr);
    EXPECT_EQ(poColors->m_eSource, Scene_CVertexColorProperty::eSourceEmissive);
    EXPECT_EQ(poColors->m_eLighting, Scene_CVertexColorProperty::eLightingEmissive);
    auto* poAlpha = dynamic_cast<Scene_CAlphaProperty*>(poCiel->GetProperty(Scene_CProperty::eAlpha));
    ASSERT_NE(poAlpha, nullptr);
    // The file was saved with both flags true, so false here proves that the load changed the
    // property it found.
    EXPECT_FALSE(poAlpha->m_bBlending);
    EXPECT_FALSE(poAlpha->m_bTesting);

    m_spSkyNode->Update(0.5f);
    // The camera stands at (10, 20, 800). The sky takes its x and y and lies one unit lower: 800 -
    // 1 = 799.
    EXPECT_EQ(poSky->GetWorldTranslate(), Scene_CPoint3(10.0f, 20.0f, 799.0f));

    // Without camera, or with a target of another controller, the sky stays.
    auto* poController = dynamic_cast<CSkyBoxController*>(m_oBuilt.m_spSkyController.get());
    ASSERT_NE(poController, nullptr);
    EXPECT_STREQ(poController->GetTypeName(), "CSkyBoxController");
    EXPECT_EQ(poController->GetCamera(), m_spCamera.get());
    // The camera is taken away before it moves. Had the sky still followed, the next update would
    // put it at (0, 0, 79) instead of leaving it at 799.
    poController->SetCamera(nullptr);
    m_spCamera->SetTranslate({0.0f, 0.0f, 80.0f});
    m_spCamera->Update();
    m_spSkyNode->Update(1.0f);
    EXPECT_EQ(poSky->GetWorldTranslate(), Scene_CPoint3(10.0f, 20.0f, 799.0f));
    // This controller has the moved camera but was never attached to the sky, so the sky is not
    // its target. Updating it with the sky as argument must therefore move nothing.
    Scene_TPointer<CSkyBoxController> spLoose = new CSkyBoxController();
    spLoose->SetCamera(m_spCamera.get());
    spLoose->Update(1.0f, poSky);
    EXPECT_EQ(poSky->GetWorldTranslate(), Scene_CPoint3(10.0f, 20.0f, 799.0f));
}

// Runs four loads in a row on the same node: a first sky, another weather, the same weather for
// saving, and one with the sky option off. The child count must stay at one throughout, so skies
// do not pile up.
TEST_F(SkyTest, ALoadReplacesTheSkyAndItsController)
{
    fnWriteSky("clear.nif", false);
    fnWriteSky("grey.nif", false);
    m_fn_vUseWeather("good");
    World_fnLoadSky(m_oStage, m_oBuilt, nullptr, m_spCamera.get());
    // Holding the first controller keeps it alive through the next load. Its address cannot be
    // used again for the new one, which makes the comparison of the two pointers below meaningful.
    Scene_TPointer<Scene_CTimeController> spFirst = m_oBuilt.m_spSkyController;
    // A sky without alpha property gets the defaults.
    EXPECT_NE(m_spSkyNode->GetAt(0)->GetObjectByName("ciel")->GetProperty(Scene_CProperty::eAlpha), nullptr);

    m_fn_vUseWeather("bad");
    World_fnLoadSky(m_oStage, m_oBuilt, nullptr, m_spCamera.get());
    ASSERT_NE(m_oBuilt.m_spSkyController.get(), nullptr);
    EXPECT_NE(m_oBuilt.m_spSkyController.get(), spFirst.get());
    ASSERT_EQ(m_spSkyNode->GetChildCount(), 1);
    // The stored controller must drive the sky now under the node, not the one that was replaced,
    // and it must be the only controller on it.
    EXPECT_EQ(m_spSkyNode->GetAt(0), m_oBuilt.m_spSkyController->GetTarget());
    EXPECT_EQ(m_spSkyNode->GetAt(0)->GetControllers().size(), 1u);

    // Saving the scene as a file: a sky without controller, in place of the one before.
    StageBuilder_SetDebugOption(StageBuilder_eDebug_SaveAsNif, 1);
    // The weather is still "bad", so the same file is loaded again and only the option makes the
    // difference.
    World_fnLoadSky(m_oStage, m_oBuilt, nullptr, m_spCamera.get());
    EXPECT_EQ(m_oBuilt.m_spSkyController.get(), nullptr);
    ASSERT_EQ(m_spSkyNode->GetChildCount(), 1);
    EXPECT_FALSE(m_spSkyNode->GetAt(0)->HasControllers());

    // Without the sky option nothing is loaded.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Sky, 0);
    World_fnLoadSky(m_oStage, m_oBuilt, nullptr, m_spCamera.get());
    // The one child is the sky of the load before: with the option off the node is not emptied
    // either.
    EXPECT_EQ(m_spSkyNode->GetChildCount(), 1);
}

// Two kinds of bad file: "fog" names a sky cut short, "bad" names grey.nif, which this test does
// not write. The second case relies on that file being absent from the data folder.
TEST_F(SkyTest, ASkyCutOrMissingIsRefused)
{
    fnWriteSky("clear.nif", false);
    // Read in binary mode so that the bytes arrive unchanged, and the cut copy differs from the
    // whole file only by its missing end.
    const std::string strWhole = [] {
        std::ifstream oFile("Blocs/Sky/clear.nif", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(oFile), {});
    }();
    // Dropping the last 7 bytes leaves a file that starts correctly and ends too early, so the
    // fault shows only once reading is under way.
    fnWriteDataFile("Blocs/Sky/cut.nif", strWhole.substr(0, strWhole.size() - 7));
    SceneryReports oReports;
    for (const char* szWeather : {"fog", "bad"})
    {
        m_fn_vUseWeather(szWeather);
        World_fnLoadSky(m_oStage, m_oBuilt, nullptr, m_spCamera.get());
        // A refused sky leaves neither a child nor a controller behind.
        EXPECT_EQ(m_spSkyNode->GetChildCount(), 0) << szWeather;
        EXPECT_EQ(m_oBuilt.m_spSkyController.get(), nullptr);
    }
    // Two loads are refused, so at least two reports are due; more are accepted.
    EXPECT_GE(oReports.m_fn_uiCount(), 2u);
}

namespace {

// Near plane fixed at 0.5, far plane chosen by the caller, the other frustum values left at their
// defaults. The position lies away from the origin, so drops placed around the origin instead of
// the camera would be noticed.
Scene_TPointer<Scene_CCamera> fnRainCamera(float _fFar)
{
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum;
    oFrustum.m_fNear = 0.5f;
    oFrustum.m_fFar = _fFar;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->SetTranslate({100.0f, 50.0f, 2.0f});
    spCamera->Update();
    return spCamera;
}

} // namespace

// The shape is built once for 400 drops, with 4 vertices and 2 triangles each: 1600 and 800.
// Intensity then changes only the active counts, while the corners and indices stay laid out drop
// by drop.
TEST(RainTest, StrengthChangesOnlyHowManyDropsAreDrawn)
{
    fnUseWorkingFolderAsData();
    Scene_TPointer<Scene_CCamera> spCamera = fnRainCamera(1000.0f);
    Scene_TPointer<RainController> spRain = new RainController();
    spRain->SetCamera(spCamera.get());
    Scene_TPointer<Scene_CTriShape> spShape = spRain->GetGeometry();
    ASSERT_TRUE(spShape);
    EXPECT_EQ(spShape->GetName(), "Rain FX");
    EXPECT_EQ(spShape->GetControllers().front().get(), spRain.get());
    Scene_CTriShapeData* poData = spShape->GetTriData();
    ASSERT_EQ(poData->GetVertexCount(), 1600);
    ASSERT_EQ(poData->GetTriangleCount(), 800);
    // Each drop: corners (0, 0), (0, 1), (1, 0), (1, 1) and two triangles over them.
    const std::vector<Scene_CTexCoord> vecCorners{{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    // The first, the second and the last drop stand for all 400.
    for (int k : {0, 1, 399})
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(poData->m_vecUVSets[0][4 * k + i], vecCorners[i]) << k << " " << i;
        // Drop 1 starts at vertex 4 and has the triangles (4, 6, 5) and (5, 6, 7), which share the
        // edge 5-6 and turn the same way. The highest index, 4 * 399 + 3 = 1599, fits into 16
        // bits. The casts are needed because the sums are int and braces refuse narrowing.
        const auto uiBase = static_cast<std::uint16_t>(4 * k);
        EXPECT_EQ(poData->GetTriangles()[2 * k], (std::array<std::uint16_t, 3>{uiBase, std::uint16_t(uiBase + 2), std::uint16_t(uiBase + 1)}));
        EXPECT_EQ(poData->GetTriangles()[2 * k + 1],
                  (std::array<std::uint16_t, 3>{std::uint16_t(uiBase + 1), std::uint16_t(uiBase + 2), std::uint16_t(uiBase + 3)}));
    }

    struct SCase
    {
        float m_fIntensity;
        unsigned m_uiDrops;
    };
    // Half intensity gives 400 * 0.5 = 200 drops, so 800 vertices and 400 triangles. An intensity
    // of 2 would ask for 800 drops and is held at the 400 that exist.
    for (const SCase& roCase : {SCase{0.0f, 0}, SCase{0.5f, 200}, SCase{2.0f, 400}})
    {
        spRain->SetRainParameters(0.02f, 15.0f, roCase.m_fIntensity, 1.0f);
        // The active counts are read after an update with the new parameters. The time is 1.0 in
        // each round, yet every call counts, which gives the 3 updates expected below.
        spShape->Update(1.0f);
        EXPECT_EQ(poData->GetActiveVertexCount(), static_cast<int>(4 * roCase.m_uiDrops)) << roCase.m_fIntensity;
        EXPECT_EQ(poData->GetActiveTriangleCount(), static_cast<int>(2 * roCase.m_uiDrops)) << roCase.m_fIntensity;
    }
    // Half of the 0.02 passed as first parameter.
    EXPECT_FLOAT_EQ(spRain->GetHalfLength(), 0.01f);
    EXPECT_FLOAT_EQ(spRain->GetHalfWidth(), 0.25f);
    EXPECT_EQ(spRain->GetNumUpdates(), 3);
    // The shape lists the rain among its controllers, so the rain is released explicitly before
    // the smart pointers go out of scope.
    spRain->Release();
}

// The ring holds the places of the drops relative to the camera. It may be made anew only when the
// projection changes; a camera that moves or turns must shift the vertices and leave the ring
// alone.
TEST(RainTest, TheRingStaysInFrontOfTheCameraAndChangesOnlyWithItsProjection)
{
    fnUseWorkingFolderAsData();
    Scene_TPointer<Scene_CCamera> spCamera = fnRainCamera(1000.0f);
    Scene_TPointer<RainController> spRain = new RainController();
    spRain->SetCamera(spCamera.get());
    Scene_TPointer<Scene_CTriShape> spShape = spRain->GetGeometry();
    // A far plane of 1000 still keeps the drops within near' (1) + 15 of the camera.
    for (const Scene_CPoint3& roPlace : spRain->GetRing())
    {
        EXPECT_GE(roPlace.x, 1.0f);
        EXPECT_LE(roPlace.x, 16.0f);
    }
    // Length() gives the squared length, hence the root. The limit of 32 is twice the ring's
    // greatest x, leaving room for places off the viewing axis.
    for (const Scene_CPoint3& roCorner : spShape->GetTriData()->m_vecPositions)
        EXPECT_LT(std::sqrt((roCorner - spCamera->GetWorldTranslate()).Length()), 16.0f + 16.0f);

    // Moving and turning keep the ring; the drops follow the camera.
    const auto aoRing = spRain->GetRing();
    spCamera->SetTranslate({-300.0f, 20.0f, 40.0f});
    spCamera->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(1.2f));
    spCamera->Update();
    spShape->Update(1.0f);
    EXPECT_EQ(spRain->GetRing(), aoRing);
    // The ring reaches from 1 to 16 in front of the camera, so a point 8 ahead lies near its
    // middle. The centre of the drops must be within 4 of it, which also checks that they turned
    // with the camera.
    const Scene_CPoint3 oAhead = spCamera->GetWorldTranslate() + spCamera->GetWorldDirection() * 8.0f;
    EXPECT_LT(std::sqrt((spShape->GetTriData()->GetBound().GetCenter() - oAhead).Length()), 4.0f);

    // A new field of view makes it again.
    Scene_CFrustum oWider = spCamera->GetViewFrustum();
    oWider.m_fLeft = -0.8f;
    oWider.m_fRight = 0.8f;
    spCamera->SetViewFrustum(oWider);
    // The shape's update is what notices the new frustum and makes the ring again.
    spShape->Update(2.0f);
    EXPECT_NE(spRain->GetRing(), aoRing);
    spRain->Release();
}

// Checks the game's own data instead of files written by the test: each of the six weathers needs
// a preset with its lights, an existing sky texture and a sky that loads without a single report.
TEST(WeatherContent, EachWeatherHasItsPresetAndEverySkyAndDomeLightLoads)
{
    SceneryReports oReports;
    const std::string strGame = std::string(VZV_GAME_DIR) + "/";
    StageBuilder_SetDataPath(strGame);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Sky, 1);
    CStageData oStage;
    World_SBuiltStage oBuilt;
    Scene_TPointer<Scene_CNode> spSkyNode = new Scene_CNode();
    oBuilt.m_spSkyNode = spSkyNode;
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    ASSERT_TRUE(oStage.fnGetLightSet().ReadXml());
    for (const char* szWeather : {"verygood", "good", "bad", "verybad", "snow", "fog"})
    {
        LightSettings* poPreset = oStage.fnGetLightSet().Find(szWeather);
        ASSERT_NE(poPreset, nullptr) << szWeather;
        ASSERT_NE(poPreset->GetDomeLight(), nullptr) << szWeather;
        EXPECT_NE(poPreset->GetMainLight(), nullptr) << szWeather;
        EXPECT_NE(poPreset->GetDomeLightFile(), "DL_Average.nif");
        const std::string& rstrSky = poPreset->GetSkyFile();
        // The last four characters, the extension, are replaced: clear.nif would need clear_R.dds
        // beside it.
        EXPECT_TRUE(std::filesystem::exists(strGame + "Blocs/Sky/" + rstrSky.substr(0, rstrSky.size() - 4) + "_R.dds")) << rstrSky;
        oStage.fnSetWeather(szWeather);
        oStage.fnSelectLightPreset();
        World_fnLoadSky(oStage, oBuilt, nullptr, spCamera.get());
        ASSERT_EQ(spSkyNode->GetChildCount(), 1) << szWeather;
        auto* poCiel = dynamic_cast<Scene_CTriShape*>(spSkyNode->GetAt(0)->GetObjectByName("ciel"));
        ASSERT_NE(poCiel, nullptr) << szWeather;
        // The dome is drawn unlit from its vertex colours, so each vertex needs one.
        EXPECT_EQ(poCiel->GetTriData()->m_vecColors.size(), poCiel->GetTriData()->m_vecPositions.size());
    }
    for (const char* szTexture : {"TQ_Textures/FX/Goutte.dds", "StageEditor/MountainCloud.dds"})
        EXPECT_TRUE(std::filesystem::exists(strGame + szTexture)) << szTexture;
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Sky, 0);
}

// The calls under test are not handed a renderer. One has to exist before them, and the results
// are read back from its shader library.
TEST(WeatherShading, TheDomeLightAndTheGlareGoToTheShaders)
{
    fnUseWorkingFolderAsData();
    ASSERT_TRUE(fnWriteDomeLight("dome.nif", {{"MainLight", {1.0f, 0.5f, 0.25f}, {0, 0, -1}, 2.0f}, {"Sky", {0.2f, 0.4f, 0.8f}, {1, 0, 0}}}));
    fnWriteDataFile("GamePlay/StageBuilder/lights.xml", "<l><light weather='good'><domelight file='dome.nif'/>"
                                                        "<glow BrightLimit='0.75' GlareAmount='0.5'/></light></l>");
    Plat_CGpuRecorder oDevice(64, 64);
    Render_CRenderer oRenderer(oDevice);
    // A constant that was never set comes back as an empty vector, so absence and values can be
    // checked in the same way.
    const auto fnGlobal = [&](const char* _szName) {
        const std::vector<float>* pvecValues = oRenderer.GetShaderLibrary().GetGlobalShaderConstant(_szName);
        return pvecValues != nullptr ? *pvecValues : std::vector<float>{};
    };
    CStageData oStage;
    ASSERT_TRUE(oStage.fnGetLightSet().ReadXml());
    // No weather is chosen yet, so there is no preset to take the glare from and the constant
    // stays unset.
    World_fnApplyGlare(oStage);
    EXPECT_TRUE(fnGlobal("u_vGlareParams").empty());
    oStage.fnSetWeather("good");
    oStage.fnSelectLightPreset();
    World_fnApplyGlare(oStage);
    // BrightLimit fills the first three values, GlareAmount the fourth.
    EXPECT_EQ(fnGlobal("u_vGlareParams"), (std::vector<float>{0.75f, 0.75f, 0.75f, 0.5f}));

    // Only while dome lights are drawn.
    const DomeLight& roDome = *oStage.fnGetDomeLight();
    // The flag belongs to a shared instance, so its value is kept and put back at the end.
    const bool bSupport = GFContext::GetInstance().m_bDomeLightSupport;
    GFContext::GetInstance().m_bDomeLightSupport = false;
    World_fnSetDomeLightShaderConstants(roDome);
    // This must be checked before the flag is turned on, since constants once set would remain in
    // the library.
    EXPECT_TRUE(fnGlobal("cAr").empty());
    GFContext::GetInstance().m_bDomeLightSupport = true;
    World_fnSetDomeLightShaderConstants(roDome);
    // Seven constants of four floats each, compared row by row under their shader names.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(fnGlobal(DomeLight::s_aszConstantNames[i]), std::vector<float>(roDome.m_aafConstants[i], roDome.m_aafConstants[i] + 4));
    EXPECT_EQ(fnGlobal("g_vMainLightDirection"), (std::vector<float>{0.0f, 0.0f, -1.0f}));
    // The light's colour times its strength of 2: (1, 0.5, 0.25) becomes (2, 1, 0.5).
    EXPECT_EQ(fnGlobal("g_vMainLightDiffuse"), (std::vector<float>{2.0f, 1.0f, 0.5f}));
    GFContext::GetInstance().m_bDomeLightSupport = bSupport;
}
