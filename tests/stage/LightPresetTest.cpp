// Light presets read from lights.xml and the dome lights they load.
#include "stage/LightPreset.h"

#include "StageTestSupport.h"
#include "scene/SphericalHarmonics.h"
#include "support/DomeLightScene.h"
#include "support/StageDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks how light presets are parsed from XML and how the dome lights they name are loaded,
// summed and applied to scene lights. Preset tests parse one element straight from a string, while
// set tests write a lights.xml and read it back through a LightSet. Dome scenes are written to the
// data folder first, because loading finds them there by file name. The fixture points the data
// path at the working folder before each test and puts the process-wide colour depth back
// afterwards.
const Scene_CPoint3 g_oDown(0.0f, 0.0f, -1.0f);

// The body goes between the root tags unchecked, so a caller can pass broken XML on purpose and
// get a malformed file.
void fnWriteLights(const std::string& _strBody) { fnWriteDataFile("GamePlay/StageBuilder/lights.xml", "<lights>" + _strBody + "</lights>"); }

LightSettings fnReadPreset(const std::string& _strElement)
{
    TiXmlDocument oDocument;
    EXPECT_TRUE(oDocument.Parse(_strElement.c_str()));
    LightSettings oPreset;
    oPreset.ReadXml(oDocument.RootElement());
    return oPreset;
}

class LightPresetTest : public ::testing::Test
{
protected:
    void SetUp() override { fnUseWorkingFolderAsData(); }
    // The depth is set through a free function and outlives the preset that used it. Without this
    // reset, a test run after the 16-bit case would read its glare four times too strong.
    void TearDown() override { LightSettings_fnSetColorDepth(32); }
};

} // namespace

// Parses single elements that leave attributes out, to pin down which fields fall to 0 and which
// keep a default. The unknown child element must be passed over without disturbing the rest.
TEST_F(LightPresetTest, ElementsReplaceOnlyWhatTheyName)
{
    LightSettings oBare = fnReadPreset("<light weather='good'><sky file='sky.nif'/><cloud brightness='0.5'/>"
                                       "<glow BrightLimit='0.7' GlareAmount='0.25'/><unknown r='9'/></light>");
    EXPECT_EQ(oBare.GetWeather(), "good");
    EXPECT_EQ(oBare.GetSkyFile(), "sky.nif");
    // Without `fog` the fog keeps its defaults; `cloud` and `glow` store 0 for what they omit.
    EXPECT_EQ(oBare.m_fFogDepth, 1.0f);
    EXPECT_EQ(oBare.m_fFogFar, 5000.0f);
    EXPECT_EQ(oBare.m_fFogNear, 1.0f);
    EXPECT_EQ(oBare.m_afFogColor[0], 1.0f);
    EXPECT_FLOAT_EQ(oBare.m_fCloudBrightness, 0.5f);
    EXPECT_EQ(oBare.m_fCloudAlpha, 0.0f);
    EXPECT_FLOAT_EQ(oBare.m_fGlareAmount, 0.25f);
    EXPECT_EQ(oBare.m_fBlurWidth, 0.0f);
    EXPECT_EQ(oBare.GetDomeLight(), nullptr);

    LightSettings oFog = fnReadPreset("<light weather='fog'><fog r='0.5' far='800' function='2'/><shadow g='0.25'/></light>");
    EXPECT_FLOAT_EQ(oFog.m_afFogColor[0], 0.5f);
    // Inside a `fog` element the colour is taken as a whole: naming only r leaves g at 0. The near
    // distance and the depth still read 1 when they are left out.
    EXPECT_EQ(oFog.m_afFogColor[1], 0.0f);
    EXPECT_EQ(oFog.m_fFogFar, 800.0f);
    EXPECT_EQ(oFog.m_fFogNear, 1.0f);
    EXPECT_EQ(oFog.m_fFogDepth, 1.0f);
    EXPECT_EQ(oFog.m_iFogFunction, 2);
    EXPECT_EQ(oFog.m_afShadowData[0], 0.0f);
    EXPECT_FLOAT_EQ(oFog.m_afShadowData[1], 0.25f);

    // A display of 16 bits makes the glare four times stronger.
    LightSettings_fnSetColorDepth(16);
    // The factor is applied while the element is read, so the depth has to be set first: 0.25 * 4
    // = 1.0 is what the field itself holds.
    EXPECT_FLOAT_EQ(fnReadPreset("<light><glow GlareAmount='0.25'/></light>").m_fGlareAmount, 1.0f);
}

TEST_F(LightPresetTest, ADomeOf29LightsLoadsAndOneOf30IsDiscarded)
{
    // The loop adds 28 lights to MainLight, 29 in all. Their directions turn in the y-z plane by
    // 0.2 radian each, and the last stands at 5.6, short of a full turn, so no two coincide.
    std::vector<SDomeLightEntry> vecLights{{"MainLight", {1, 1, 1}, g_oDown}};
    for (int i = 1; i < 29; ++i)
        vecLights.push_back({"L" + std::to_string(i), {0.1f, 0.1f, 0.1f}, {0.0f, std::sin(0.2f * i), -std::cos(0.2f * i)}});
    ASSERT_TRUE(fnWriteDomeLight("dome29.nif", vecLights));
    vecLights.push_back({"L29", {0.1f, 0.1f, 0.1f}, g_oDown});
    ASSERT_TRUE(fnWriteDomeLight("dome30.nif", vecLights));
    ASSERT_TRUE(fnWriteDomeLight("nosun.nif", {{"Sky", {1, 1, 1}, g_oDown}}));

    CReports oReports;
    DomeLight oDome;
    EXPECT_TRUE(oDome.Load("dome29.nif"));
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    ASSERT_TRUE(oDome.m_spMainLight);
    // Kept only to compare addresses: a refused load must leave the scene that was loaded before
    // it in place.
    Scene_CNode* poLoaded = oDome.m_spLights.get();

    EXPECT_FALSE(oDome.Load("dome30.nif"));
    EXPECT_TRUE(oReports.m_fn_bRaised("More than 30 lights! Domelight discarded! "));
    EXPECT_EQ(oDome.m_spLights.get(), poLoaded);

    DomeLight oNoSun;
    EXPECT_FALSE(oNoSun.Load("nosun.nif"));
    // The warning carries the full path, so the expected text is built from the same data path the
    // loader uses.
    EXPECT_TRUE(oReports.m_fn_bRaised("WARNING : Missing MainLight in " + StageBuilder_GetDataPath() + "DomeLights/nosun.nif !"));
}

// Loads small domes whose sums can be worked out by hand. MainLight is left out of the sums, so
// each expected value comes from the `Sky` light alone.
TEST_F(LightPresetTest, TheDomeSumsToTheSummaryAndAmbientLights)
{
    ASSERT_TRUE(fnWriteDomeLight("sun.nif", {{"MainLight", {1, 0.9f, 0.8f}, g_oDown}}));
    ASSERT_TRUE(fnWriteDomeLight("white.nif", {{"MainLight", {1, 1, 1}, g_oDown}, {"Sky", {1, 1, 1}, g_oDown}}));
    // The fourth value scales the colour: a blue of 0.5 with 2.0 is expected as 1.0 in the ambient
    // colour below.
    ASSERT_TRUE(fnWriteDomeLight("blue.nif", {{"MainLight", {1, 1, 1}, g_oDown}, {"Sky", {0, 0, 0.5f}, {1, 0, 0}, 2.0f}}));

    // The sun alone adds nothing: every constant 0 but cC's last, a black ambient light.
    DomeLight oSun;
    ASSERT_TRUE(oSun.Load("sun.nif"));
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(oSun.m_aafConstants[i][j], i == 6 && j == 3 ? 1.0f : 0.0f) << DomeLight::s_aszConstantNames[i] << j;
    Scene_TPointer<Scene_CLight> spSummary = new Scene_CLight();
    Scene_TPointer<Scene_CLight> spAmbient = new Scene_CLight(Scene_CLight::eAmbient);
    oSun.Apply(spSummary.get(), spAmbient.get());
    EXPECT_EQ(spAmbient->GetColor(), Scene_CPoint3());
    EXPECT_EQ(spAmbient->GetDimmer(), 8.0f);

    // One white light along the sun: the irradiance of a unit light, 1.0625 / 0.96875.
    DomeLight oWhite;
    ASSERT_TRUE(oWhite.Load("white.nif"));
    oWhite.Apply(spSummary.get(), spAmbient.get());
    // About 1.0968, the same for the three channels since the light is white.
    const float fExpected = 1.0625f / 0.96875f;
    EXPECT_NEAR(spSummary->GetColor().x, fExpected, 0.001f);
    EXPECT_NEAR(spSummary->GetColor().y, fExpected, 0.001f);
    EXPECT_NEAR(spSummary->GetColor().z, fExpected, 0.001f);
    EXPECT_EQ(spSummary->GetDimmer(), 2.5f);
    // The direction is compared in world space, so the test does not depend on how it is shared
    // between the light's rotation and its own vector.
    EXPECT_EQ(spSummary->GetWorldRotate() * spSummary->GetDirection(), g_oDown);
    // Two white lights are in the file, yet the sum is 1 and not 2, because MainLight is not
    // counted.
    EXPECT_EQ(spAmbient->GetColor(), Scene_CPoint3(1, 1, 1));

    // Loading a second dome into the same object keeps only the second one's lights.
    DomeLight oFresh;
    ASSERT_TRUE(oFresh.Load("blue.nif"));
    // This object still holds the white dome. Constants added to the old ones instead of replacing
    // them would differ from those of the fresh object.
    ASSERT_TRUE(oWhite.Load("blue.nif"));
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(oWhite.m_aafConstants[i][j], oFresh.m_aafConstants[i][j]) << DomeLight::s_aszConstantNames[i] << j;
    EXPECT_EQ(oWhite.m_oAmbientColor, Scene_CPoint3(0, 0, 1.0f));
    // A blue light along +x lights the faces turned towards it, not those turned away.
    EXPECT_GT(Scene_fnEvalIrradianceSH(oWhite.m_aafConstants, 2, {-1, 0, 0}), 0.9f);
    // The last argument is the way the face looks. The light travels towards +x, so a face looking
    // towards +x has its back to it.
    EXPECT_LT(Scene_fnEvalIrradianceSH(oWhite.m_aafConstants, 2, {1, 0, 0}), 0.1f);
    // Channel 0 is red, which this light lacks, so the result is exactly 0 even on the lit side.
    EXPECT_EQ(Scene_fnEvalIrradianceSH(oWhite.m_aafConstants, 0, {-1, 0, 0}), 0.0f);
}

// Reads a file with two weathers, then loads a second file naming only one of them. The named
// preset takes the new values, and the other must survive untouched.
TEST_F(LightPresetTest, ReloadingReplacesOnlyTheWeathersOfTheFile)
{
    ASSERT_TRUE(fnWriteDomeLight("good.nif", {{"MainLight", {1, 1, 1}, g_oDown}}));
    fnWriteLights("<light weather='good'><domelight file='good.nif'/><fog far='100'/></light>"
                  "<other/><light weather='bad'><fog far='200'/></light>");
    LightSet oSet;
    ASSERT_TRUE(oSet.ReadXml());
    // The `other` element between the two lights makes no preset.
    ASSERT_EQ(oSet.GetPresets().size(), 2u);
    ASSERT_NE(oSet.Find("good")->GetDomeLight(), nullptr);
    EXPECT_TRUE(oSet.Find("good")->GetMainLight() != nullptr);

    fnWriteLights("<light weather='good'><domelight file='good.nif'/><fog far='300'/></light>");
    // Held, so that the reloaded dome cannot be given the old one's address once it is freed.
    const Scene_TPointer<Scene_CNode> spOldDome = oSet.Find("good")->GetDomeLight()->m_spLights;
    ASSERT_TRUE(spOldDome);
    ASSERT_TRUE(oSet.LoadXml());
    EXPECT_EQ(oSet.GetPresets().size(), 2u);
    EXPECT_EQ(oSet.Find("good")->m_fFogFar, 300.0f);
    EXPECT_EQ(oSet.Find("bad")->m_fFogFar, 200.0f);
    // The copy loads a dome light of its own.
    ASSERT_NE(oSet.Find("good")->GetDomeLight(), nullptr);
    EXPECT_NE(oSet.Find("good")->GetDomeLight()->m_spLights.get(), spOldDome.get());
    EXPECT_TRUE(oSet.Find("good")->GetMainLight() != nullptr);
}

TEST_F(LightPresetTest, BadFilesAreReportedAndLeaveNoDomeLight)
{
    CReports oReports;
    // The fog tag is never closed, so the closing root tag added by the helper lands inside it and
    // the parse fails.
    fnWriteLights("<light weather='good'><fog far='1'");
    LightSet oSet;
    EXPECT_FALSE(oSet.ReadXml());
    EXPECT_TRUE(oSet.GetPresets().empty());
    EXPECT_GE(oReports.m_fn_uiCount(), 1u);

    // A dome-light scene cut short or missing: the preset keeps a dome light without scene,
    // which changes no light.
    ASSERT_TRUE(fnWriteDomeLight("whole.nif", {{"MainLight", {1, 1, 1}, g_oDown}}));
    const std::string strWhole = fnReadTextFile(StageBuilder_GetDataPath() + "DomeLights/whole.nif");
    // Half of a valid scene gives a file that opens but ends too early. The other case, none.nif,
    // is never written at all.
    fnWriteDataFile("DomeLights/cut.nif", strWhole.substr(0, strWhole.size() / 2));
    fnWriteLights("<light weather='bad'><domelight file='cut.nif'/></light><light weather='snow'><domelight file='none.nif'/></light>");
    // Reading the set succeeds even though neither dome can be loaded: a bad scene costs the
    // preset its lights, not its place in the set.
    ASSERT_TRUE(oSet.ReadXml());
    for (const char* szWeather : {"bad", "snow"})
    {
        LightSettings* poPreset = oSet.Find(szWeather);
        ASSERT_NE(poPreset, nullptr);
        ASSERT_NE(poPreset->GetDomeLight(), nullptr);
        EXPECT_FALSE(poPreset->GetDomeLight()->m_spLights);
        EXPECT_EQ(poPreset->GetMainLight(), nullptr);
        Scene_TPointer<Scene_CLight> spSummary = new Scene_CLight();
        // A grey that is neither black nor white, so that a write by Apply would show in the
        // comparison below.
        spSummary->SetColor({0.5f, 0.5f, 0.5f});
        Scene_TPointer<Scene_CLight> spAmbient = new Scene_CLight(Scene_CLight::eAmbient);
        poPreset->GetDomeLight()->Apply(spSummary.get(), spAmbient.get());
        EXPECT_EQ(spSummary->GetColor(), Scene_CPoint3(0.5f, 0.5f, 0.5f));
    }
    EXPECT_TRUE(oReports.m_fn_bRaised("Wrong Parameters or DomeLight not Initialized !"));
}
