// The graphic configuration: what each element of "GraphicConfig.xml" sets, the forcings
// between them, bad values, and the shader models chosen against the device's capabilities
// (cards of the tests and the GL device's own description).
#include "render/CubeTexture.h"
#include "render/DeviceCaps.h"
#include "render/GFContext.h"
#include "render/Renderer.h"

#include "devices/gl/null/GpuRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Wraps the elements in the root element and returns the path. Every call overwrites the same
// file, so a context has to load it before the next call.
std::string fnConfig(const std::string& _strElements)
{
    const std::string strPath = "GraphicConfig.xml";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before its path is returned.
    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << "<config>" << _strElements << "</config>";
    return strPath;
}

// One row of the table below: the elements to load and the fields expected afterwards.
struct SContextCase
{
    const char* m_szName;
    const char* m_szElements;
    bool m_bPostProcessing;
    bool m_bShadows;
    int m_iSplits;
    std::vector<float> m_vecDistances;
};

// The context and the capabilities are static state that outlives a test, so both are cleared
// after each one.
class GFContextTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        GFContext::Destroy();
        Render_CDeviceCaps::Reset();
    }
    // Counts over the whole test, since the capture lives as long as the fixture: a later count
    // includes the earlier reports.
    std::size_t m_fn_uiReports() const { return m_oLog.m_fn_uiCount("ASSERT ! "); }
    LogCapture m_oLog;
};

} // namespace

TEST_F(GFContextTest, TheElementsSetTheirFieldsAndForceEachOther)
{
    // There is one distance more than there are splits: 1 split takes {5, 9}, 3 splits take four
    // values. Without a shadows element the constructor's 2 splits and three distances stay; with
    // one that gives no splits, 3 is the default. Nine splits are clamped to 3, and "10 30" is
    // filled up to 10, 30, 30, 30 by repeating its last number.
    const SContextCase aoCases[] = {
        {"16 bits turn post-processing off", R"(<context bitdepth="16"/><postprocessing enabled="1"/>)", false, false, 2,
         {20, 40, 120}},
        {"32 bits keep it", R"(<context bitdepth="32"/><postprocessing enabled="1"/>)", true, false, 2, {20, 40, 120}},
        {"ps_1_4 has no shadows", R"(<shadermodel psprofile="ps_1_4"/><shadows enabled="1"/>)", false, false, 3,
         {20, 40, 120, 2000}},
        {"ps_2_0 has them", R"(<shadermodel psprofile="ps_2_0"/><shadows enabled="1" splits="1" splitdistances="5 9"/>)", false,
         true, 1, {5, 9}},
        {"only 1 is on", R"(<shadermodel psprofile="ps_3_0"/><shadows enabled="2"/>)", false, false, 3, {20, 40, 120, 2000}},
        {"three splits without distances", R"(<shadows splits="3"/>)", false, false, 3, {20, 40, 120, 2000}},
        {"no shadows element", R"(<shadermodel psprofile="ps_3_0"/>)", false, false, 2, {20, 40, 120}},
        {"splits clamped", R"(<shadermodel psprofile="ps_3_0"/><shadows enabled="1" splits="9"/>)", false, true, 3,
         {20, 40, 120, 2000}},
        {"a short distances text repeats its last", R"(<shadows splits="3" splitdistances="10 30"/>)", false, false, 3,
         {10, 30, 30, 30}},
    };
    for (const SContextCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        // Made anew for each row, so that no field set by one row is left for the next.
        GFContext oContext;
        ASSERT_TRUE(oContext.LoadConfig(fnConfig(roCase.m_szElements).c_str()));
        EXPECT_EQ(oContext.m_bPostProcessing, roCase.m_bPostProcessing);
        EXPECT_EQ(oContext.m_bShadows, roCase.m_bShadows);
        EXPECT_EQ(oContext.m_iShadowSplits, roCase.m_iSplits);
        // The distances are small whole numbers, exact in a float, so the vectors can be compared
        // without a tolerance.
        EXPECT_EQ(oContext.m_vecSplitDistances, roCase.m_vecDistances);
    }
}

TEST_F(GFContextTest, AFileReadsEveryAttributeAndMissingOnesTakeTheirDefaults)
{
    // The string returned by fnConfig lives until the end of this declaration, so the pointer
    // stays valid while the constructor reads the file.
    GFContext oContext(fnConfig(R"(<context adapter="1" fullscreen="1" width="1280" height="1024" multisamples="4"/>)"
                                R"(<postprocessing enabled="1" glow="1"/><shadermodel gf5usesps14="0" vsprofile="vs_2_0" psprofile="ps_2_b"/>)"
                                R"(<shadows enabled="1" size="2048" splits="2" splitdistances="1 2 3" lightheightoffset="250.5"/>)"
                                R"(<textures quality="2"/>)")
                           .c_str());
    // Constructing a context is enough to make it the current instance.
    EXPECT_EQ(&GFContext::GetInstance(), &oContext);
    EXPECT_EQ(oContext.m_iAdapter, 1);
    EXPECT_TRUE(oContext.m_bFullscreen);
    EXPECT_EQ(oContext.m_iWidth, 1280);
    EXPECT_EQ(oContext.m_iHeight, 1024);
    // The element above has no bitdepth, so this is the attribute's default.
    EXPECT_EQ(oContext.m_iBitDepth, 32);
    EXPECT_EQ(oContext.m_iMultisamples, 4);
    EXPECT_TRUE(oContext.m_bPostProcessing);
    EXPECT_TRUE(oContext.m_bGlow);
    EXPECT_FALSE(oContext.m_bGF5UsesPS14);
    EXPECT_EQ(oContext.m_iVertexShaderProfile, 2);
    // Pixel profiles are held as ranks, not version numbers: in these tests ps_1_4 is 2, ps_2_0 is
    // 3, ps_2_b is 5 and ps_3_0 is 6. The vertex ranks seen are 2 for vs_2_0 and 3 for vs_3_0.
    EXPECT_EQ(oContext.m_iPixelShaderProfile, 5);
    EXPECT_TRUE(oContext.m_bShadows);
    EXPECT_EQ(oContext.m_iShadowMapSize, 2048);
    EXPECT_EQ(oContext.m_vecSplitDistances, (std::vector<float>{1, 2, 3}));
    EXPECT_FLOAT_EQ(oContext.m_fLightHeightOffset, 250.5f);
    EXPECT_EQ(oContext.m_iTextureQuality, 2);
    EXPECT_EQ(m_fn_uiReports(), 0u);

    // An empty context element: the attributes' defaults, not the constructor's.
    GFContext::SetInstance(nullptr);
    // The first context is still alive but no longer the instance, so this one takes the place
    // without a report and the count below stays at zero.
    GFContext oEmpty(fnConfig("<context/>").c_str());
    EXPECT_EQ(oEmpty.m_iWidth, 800);
    EXPECT_EQ(oEmpty.m_iHeight, 600);
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(GFContextTest, AMissingFileIsReportedAndKeepsTheDefaults)
{
    GFContext oContext;
    EXPECT_FALSE(oContext.LoadConfig("Nowhere/GraphicConfig.xml"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Failed to load GraphicConfig XML File"));
    // 640 x 480 comes from the constructor. A context element without sizes would have given 800 x
    // 600, so these values show that no attribute was read.
    EXPECT_EQ(oContext.m_iWidth, 640);
    EXPECT_EQ(oContext.m_iHeight, 480);
    EXPECT_EQ(oContext.m_iBitDepth, 32);
    EXPECT_EQ(oContext.m_iShadowMapSize, 1024);
    EXPECT_EQ(oContext.m_iShadowSplits, 2);
    EXPECT_FLOAT_EQ(oContext.m_fLightHeightOffset, 1500.0f);
}

TEST_F(GFContextTest, BadValuesAreReportedAndTakeTheDefaults)
{
    // Each attribute here is bad in its own way: not a number, negative, zero, an unknown profile,
    // or a profile in the wrong case.
    GFContext oContext(fnConfig(R"(<context width="wide" height="-600" bitdepth="0"/>)"
                                R"(<shadermodel vsprofile="VS_3_0" psprofile="ps_4_0"/><shadows size="-1" splitdistances="x"/>)")
                           .c_str());
    EXPECT_EQ(oContext.m_iWidth, 800);
    EXPECT_EQ(oContext.m_iHeight, 600);
    EXPECT_EQ(oContext.m_iBitDepth, 32);
    // Profile names are matched with their case, so "VS_3_0" is as unknown as "ps_4_0" and both
    // give 0.
    EXPECT_EQ(oContext.m_iVertexShaderProfile, 0);
    EXPECT_EQ(oContext.m_iPixelShaderProfile, 0);
    EXPECT_EQ(oContext.m_iShadowMapSize, 1024);
    // The shadows element has no splits, so 3 apply and four distances are needed. The unreadable
    // text gives the first default, 20, which is then repeated.
    EXPECT_EQ(oContext.m_vecSplitDistances, (std::vector<float>{20, 20, 20, 20}));
    EXPECT_TRUE(m_oLog.m_fn_bContains("width=\"wide\" is not a number"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("height=-600 is below 1"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("psprofile=\"ps_4_0\" is no profile"));
    // One report for each bad attribute: width, height, bitdepth, vsprofile, psprofile, size and
    // splitdistances.
    EXPECT_EQ(m_fn_uiReports(), 7u);
}

TEST_F(GFContextTest, ASecondContextIsReportedAndTakesThePlace)
{
    // With no context yet, asking for the instance makes a default one, and asking again returns
    // the same object.
    GFContext& roDefault = GFContext::GetInstance();
    EXPECT_EQ(&GFContext::GetInstance(), &roDefault);
    {
        // The default made for early callers gives way quietly.
        GFContext oFirst;
        EXPECT_EQ(&GFContext::GetInstance(), &oFirst);
        EXPECT_EQ(m_fn_uiReports(), 0u);
        // Unlike the default, oFirst was made explicitly and is still alive, so replacing it is
        // reported. The newer context wins all the same. At the end of the block oSecond is
        // destroyed before oFirst.
        GFContext oSecond;
        EXPECT_TRUE(m_oLog.m_fn_bContains("Context already defined"));
        EXPECT_EQ(&GFContext::GetInstance(), &oSecond);
    }
    // Gone with it: none until asked for again.
    EXPECT_FALSE(GFContext::HasInstance());
}

namespace {

// A card described by hand, the configuration loaded against it, and the profiles, version request
// and dome light support expected from the two.
struct SCapsCase
{
    const char* m_szName;
    Render_SDeviceDescription m_oCard;
    const char* m_szConfig;
    int m_iPixel;
    int m_iVertex;
    std::uint32_t m_uiPixelRequest;
    bool m_bDomeLights;
};

} // namespace

TEST_F(GFContextTest, TheShaderModelsAreTheLesserOfTheConfigurationAndTheCard)
{
    // The upper half of a version number tells pixel (0xFFFF) from vertex (0xFFFE) shaders, the
    // lower half holds major and minor: 0x0200 is 2.0.
    Render_SDeviceDescription oTwoB;
    oTwoB.m_uiPixelShaderVersion = 0xFFFF0200u;
    oTwoB.m_uiVertexShaderVersion = 0xFFFE0200u;
    oTwoB.m_strBestPixelProfile = "ps_2_b";
    oTwoB.m_iSimultaneousTargets = 4;
    // Both cards report pixel version 2.0; the best profile and the number of simultaneous targets
    // tell them apart.
    Render_SDeviceDescription oFirst20 = oTwoB;
    oFirst20.m_strBestPixelProfile = "ps_2_0";
    oFirst20.m_iSimultaneousTargets = 1;
    // In the first row the pixel rank is the lesser of 6 asked and 5 offered, the vertex rank the
    // lesser of 3 and 2. In the second, gf5usesps14 lowers ps_2_0 from 3 to 2, and 1.4 is
    // requested as 0x0104. The third keeps 3; it names no vsprofile, so its vertex rank is 0
    // although the card has 2.0.
    const SCapsCase aoCases[] = {
        {"a 2_b card asked for 3.0", oTwoB, R"(<shadermodel vsprofile="vs_3_0" psprofile="ps_3_0"/>)", 5, 2, 0xFFFF0201u, true},
        {"a first 2.0 card draws 1.4", oFirst20, R"(<shadermodel gf5usesps14="1" vsprofile="vs_2_0" psprofile="ps_2_0"/>)", 2, 2,
         0xFFFF0104u, true},
        {"unless told not to", oFirst20, R"(<shadermodel gf5usesps14="0" psprofile="ps_2_0"/>)", 3, 0, 0xFFFF0200u, false},
    };
    for (const SCapsCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        // The renderer keeps using the device, so the device is declared first and destroyed last.
        Plat_CGpuRecorder oDevice(64, 64);
        Render_CRenderer oRenderer(oDevice);
        GFContext oContext(fnConfig(roCase.m_szConfig).c_str());
        // Fills the static capabilities that RequestShaderVersions compares with the
        // configuration, so it has to come first.
        ASSERT_TRUE(Render_CDeviceCaps::Query(roCase.m_oCard));
        oContext.RequestShaderVersions();
        EXPECT_EQ(oContext.m_iChosenPixelProfile, roCase.m_iPixel);
        EXPECT_EQ(oContext.m_iChosenVertexProfile, roCase.m_iVertex);
        EXPECT_EQ(oContext.m_uiPixelShaderRequest, roCase.m_uiPixelRequest);
        // The context was not handed the renderer, yet its request must have reached it.
        EXPECT_EQ(oRenderer.GetPixelShaderVersion(), roCase.m_uiPixelRequest);
        EXPECT_EQ(oContext.m_bDomeLightSupport, roCase.m_bDomeLights);
        GFContext::SetInstance(nullptr);
    }
    // Looked for after the loop because the capture gathers the messages of all rows. The number
    // logged for 2_b differs from the 0xFFFF0201 requested in that row.
    EXPECT_TRUE(m_oLog.m_fn_bContains("Pixel Shader Model = 2_b (0xFFFF0262)"));
}

TEST_F(GFContextTest, TheFirstShader20CardLoadsTheNormalisationCubeMap)
{
    // Six faces of 2 x 2 pixels where the program looks for them.
    std::filesystem::create_directories("TQ_Textures/FX");
    // The six names must match those the loader puts together, as the faces are separate files in
    // one folder.
    for (const char* szFace : {"PositiveX", "NegativeX", "PositiveY", "NegativeY", "PositiveZ", "NegativeZ"})
    {
        std::ofstream oFile(std::string("TQ_Textures/FX/NormalCubemap") + szFace + ".tga", std::ios::binary);
        const unsigned char aucHeader[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
        oFile.write(reinterpret_cast<const char*>(aucHeader), sizeof(aucHeader));
        // Four pixels of four bytes follow the 18 bytes of header, so each face is a file of 34
        // bytes.
        for (int i = 0; i < 4; ++i)
            oFile.write("\x80\x80\xFF\xFF", 4);
    }
    // Declared outside the block so that it outlives the renderer, whose destruction is what the
    // last check looks at.
    Plat_CGpuRecorder oDevice(64, 64);
    {
        Render_CRenderer oRenderer(oDevice);
        // The best profile and the number of targets keep their defaults; with pixel version 2.0
        // that is enough to count as a first shader 2.0 card.
        Render_SDeviceDescription oCard;
        oCard.m_uiPixelShaderVersion = 0xFFFF0200u;
        oCard.m_uiVertexShaderVersion = 0xFFFE0200u;
        Render_CDeviceCaps::Query(oCard);
        EXPECT_TRUE(Render_CDeviceCaps::ms_bFirstShader20Card);
        GFContext oContext(fnConfig(R"(<shadermodel gf5usesps14="1" psprofile="ps_2_0"/>)").c_str());
        oContext.RequestShaderVersions();
        // Rank 2 is ps_1_4, though ps_2_0 was asked for; on this path the cube map gets loaded
        // too.
        EXPECT_EQ(oContext.m_iChosenPixelProfile, 2);
        // Asserted rather than expected, because the next lines go through the pointer.
        ASSERT_NE(GFContext::GetNormalizationCubeMap(), nullptr);
        EXPECT_EQ(GFContext::GetNormalizationCubeMap()->m_fn_iGetSide(), 2);
        // Asks the recording device what was created, so the faces are known to have become one
        // cube texture and not flat ones.
        EXPECT_EQ(oDevice.m_fn_oGetTextureDesc(GFContext::GetNormalizationCubeMap()->m_fn_hGetTexture()).m_eType,
                  Plat_EGpuTextureType::Cube);
        EXPECT_TRUE(m_oLog.m_fn_bContains("Pixel Shader Model ps_1_4"));
    }
    // The renderer takes it with its device.
    EXPECT_EQ(GFContext::GetNormalizationCubeMap(), nullptr);
}

TEST_F(GFContextTest, TheGlDeviceOffersShaderModel3AndDomeLights)
{
    Plat_CGpuRecorder oDevice(64, 64);
    Render_CRenderer oRenderer(oDevice);
    GFContext oContext(fnConfig(R"(<shadermodel vsprofile="vs_3_0" psprofile="ps_3_0"/>)").c_str());
    // Here the capabilities come from the device's own description instead of a card filled in by
    // the test.
    ASSERT_TRUE(Render_CDeviceCaps::Query(&oRenderer.GetDevice()));
    EXPECT_EQ(Render_CDeviceCaps::ms_uiPixelShaderVersion, 0xFFFF0300u);
    EXPECT_EQ(Render_CDeviceCaps::ms_uiVertexShaderVersion, 0xFFFE0300u);
    oContext.RequestShaderVersions();
    EXPECT_EQ(oContext.m_iChosenPixelProfile, 6);
    EXPECT_EQ(oContext.m_iChosenVertexProfile, 3);
    EXPECT_EQ(oRenderer.GetVertexShaderVersion(), 0xFFFE0300u);
    EXPECT_TRUE(oContext.m_bDomeLightSupport);
    // A single search across three lines, so their order and the absence of anything between them
    // are checked as well.
    EXPECT_TRUE(m_oLog.m_fn_bContains("Pixel Shader Model ps_3_0\nVertex Shader Model vs_3_0\nDomeLight Support 1"));
}

TEST_F(GFContextTest, WithoutARendererTheCapabilitiesAreNotRead)
{
    // A null device makes the query return false and log the failure.
    EXPECT_FALSE(Render_CDeviceCaps::Query(nullptr));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Render device FAILED"));
}

TEST_F(GFContextTest, TheShippedConfigurationLoadsWithoutAReport)
{
    // The variable has to be set by whoever runs the test. The assertion stops before a null
    // pointer would be made into a std::string, which is undefined.
    const char* szSource = std::getenv("VZV_SOURCE_DIR");
    ASSERT_NE(szSource, nullptr);
    GFContext oContext((std::string(szSource) + "/data/Config/GraphicConfig.xml").c_str());
    // Checked right after loading: a misspelt profile or a bad number in the shipped file would be
    // counted here.
    EXPECT_EQ(m_fn_uiReports(), 0u);
    EXPECT_EQ(oContext.m_iWidth, 1024);
    EXPECT_EQ(oContext.m_iShadowSplits, 3);
    // Three splits need four distances, as in the tables above.
    EXPECT_EQ(oContext.m_vecSplitDistances.size(), 4u);
}
