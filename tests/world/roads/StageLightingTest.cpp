// The stage build's lighting: the preset of the stage's weather, its dome light or its two
// summary lights, the shadow colour, the prelit road parts and the fog, on presets and dome
// lights written to the test's own data folder.
#include "core/basic/Options.h"
#include "render/GFContext.h"
#include "scene/GFFog.h"
#include "scene/Light.h"
#include "scene/TriShapeData.h"
#include "stage/RoadNetwork.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "support/DomeLightScene.h"
#include "support/LogCapture.h"
#include "support/StageDataFolder.h"
#include "world/roads/RoadsTestSupport.h"
#include "world/roads/StageLighting.h"
#include "world/scenery/BuiltStage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Two presets of "good" (the first with a dome light and shadow 0.1 0.2 0.3, the second
// shadow 0.9), "fog" with its dome light and a grey fog, and "bare" without dome light.
const char* const g_szLights = R"(<lights>
  <light weather="good"><domelight file="good.nif"/><shadow r="0.1" g="0.2" b="0.3"/>
    <fog r="0.8" g="0.8" b="0.9" depth="0.5" far="3000" near="10" function="1"/></light>
  <light weather="good"><shadow r="0.9" g="0.9" b="0.9"/></light>
  <comment weather="good"/>
  <light weather="fog"><domelight file="fog.nif"/><shadow r="0.4" g="0.4" b="0.4"/>
    <fog r="0.6" g="0.62" b="0.65" depth="0.9" far="800" near="1"/></light>
  <light weather="bare"><shadow r="0.5" g="0.6" b="0.7"/><fog r="0.2" g="0.3" b="0.4"/></light>
</lights>)";

// Runs each test against a data folder of its own, with m_oHooks standing in for the renderer's
// hooks. SetUp keeps the process-wide settings the tests change and TearDown puts them back, so
// that no test sees the light support or debug mode of the one before.
class StageLighting : public testing::Test
{
protected:
    void SetUp() override
    {
        // The data path is set first because fnWriteOptions builds the name of its file from
        // StageBuilder_GetDataPath.
        fnUseWorkingFolderAsData();
        // The stage lighting reaches the fixture's member through this registration, which is how
        // the tests read back the shadow colour and the count of main light resets.
        StageRenderHooks_fnSet(&m_oHooks);
        m_bSupport = GFContext::GetInstance().m_bDomeLightSupport;
        m_iDebug = Basic_fnGetOption(Basic_eOption_Debug);
        m_spRoot = new Scene_CNode();
        m_spRoot->SetName("root");
    }
    void TearDown() override
    {
        // The registration points into this fixture, so it is taken back before m_oHooks is
        // destroyed.
        StageRenderHooks_fnSet(nullptr);
        GFContext::GetInstance().m_bDomeLightSupport = m_bSupport;
        Basic_fnSetOption(Basic_eOption_Debug, m_iDebug);
        // A file named by fnWriteOptions would otherwise stay in force for later tests. The name
        // is changed first, then the options are read again.
        StageBuilder_SetOptionsFile("");
        StageBuilder_ReadOptions();
    }
    // Writes lights.xml and the two dome light files its presets name; it has to run before the
    // stage is lit. It returns void because ASSERT_TRUE can only be used in such a function.
    static void fnWritePresets()
    {
        fnWriteDataFile("GamePlay/StageBuilder/lights.xml", g_szLights);
        // Three lights go into this file, and the dome light test expects as many children below
        // "DomeLight".
        ASSERT_TRUE(fnWriteDomeLight("good.nif", {{"MainLight", {1.0f, 0.95f, 0.9f}, {0.3f, 0.2f, -1.0f}, 1.0f},
                                                  {"Sky1", {0.08f, 0.1f, 0.14f}, {0.0f, 0.0f, -1.0f}, 1.0f},
                                                  {"Sky2", {0.06f, 0.06f, 0.08f}, {1.0f, 0.0f, -0.2f}, 1.0f}}));
        ASSERT_TRUE(fnWriteDomeLight("fog.nif", {{"MainLight", {0.5f, 0.5f, 0.5f}, {0.0f, 0.3f, -1.0f}, 1.0f},
                                                 {"Sky1", {0.5f, 0.5f, 0.55f}, {0.0f, 0.0f, -1.0f}, 1.0f}}));
    }
    // The options file with its `debug` element's attributes.
    static void fnWriteOptions(const std::string& _strDebug)
    {
        // The attributes go into the element as they are given, so the caller supplies the quotes
        // as well.
        fnWriteDataFile("StageBuilder.xml", "<StageBuilder><debug " + _strDebug + "/></StageBuilder>");
        StageBuilder_SetOptionsFile(StageBuilder_GetDataPath() + "StageBuilder.xml");
        StageBuilder_ReadOptions();
    }
    // Null when the node has no fog property, since dynamic_cast passes a null pointer through;
    // the tests use this both to find the fog and to prove that there is none.
    static const Scene_CFogProperty* fnFog(const Scene_CNode& _roNode)
    {
        return dynamic_cast<const Scene_CFogProperty*>(_roNode.GetProperty(Scene_CProperty::eFog));
    }

    // Filled by the lighting calls: the shadow colour as red, green, blue, and the number of main
    // light resets.
    StageRenderHooks m_oHooks;
    bool m_bSupport = false;
    int m_iDebug = 0;
    // Owns the root for the length of a test; the lighting functions are handed the raw pointer
    // from get().
    Scene_TPointer<Scene_CNode> m_spRoot;
};

// Each row lights a new stage and checks both the weather the stage ends up with and whether a
// preset was found for it.
TEST_F(StageLighting, TheWeatherOfThePresetComesFromTheStageTheOptionsOrTheDebugOverride)
{
    fnWritePresets();
    const struct
    {
        // The weather set on the stage before lighting; the lighting may replace it with the text
        // from the options.
        const char* m_szStageWeather;
        const char* m_szDebugAttributes;
        bool m_bDebugMode;
        const char* m_szExpected;
        bool m_bPreset; // "bad" has none
    } aoCases[] = {
        {"", R"(weather="fog")", false, "fog", true},                          // an empty weather takes the options' text
        {"bad", R"(no_random_weather="1" weather="fog")", true, "fog", true},  // the debug override
        {"bad", R"(no_random_weather="1" weather="fog")", false, "bad", false}, // no override outside debug mode
        {"bad", R"(no_random_weather="0" weather="fog")", true, "bad", false},  // nor without the option
        {"good", R"(weather="fog")", false, "good", true},
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(std::string(roCase.m_szStageWeather) + " / " + roCase.m_szDebugAttributes);
        // Options and debug mode are in place before the stage is lit, because the weather is
        // settled during that call.
        fnWriteOptions(roCase.m_szDebugAttributes);
        // Rows two and three differ in this setting alone: with it "bad" becomes "fog", without it
        // "bad" stays and finds no preset.
        Basic_fnSetOption(Basic_eOption_Debug, roCase.m_bDebugMode ? 1 : 0);
        // A new stage for each row, because reading the lights appends to a stage's list and a
        // preset found earlier would blur the result.
        CStageData oStage;
        World_SBuiltStage oBuilt;
        oStage.fnSetWeather(roCase.m_szStageWeather);
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        StageLighting_fnLightScene(oStage, oBuilt, spRoot.get());
        // The chosen weather is written back to the stage: in the second row "bad" went in and
        // "fog" comes out.
        EXPECT_EQ(oStage.fnGetWeather(), roCase.m_szExpected);
        // An ASSERT, since the next check reads through the preset pointer.
        ASSERT_EQ(oStage.fnGetLightPreset() != nullptr, roCase.m_bPreset);
        if (roCase.m_bPreset)
        {
            EXPECT_EQ(oStage.fnGetLightPreset()->GetWeather(), roCase.m_szExpected);
        }
    }
}

TEST_F(StageLighting, WithDomeLightsTheRootIsLitByTheDomeNodeAndTheFirstPresetOfAWeatherIsUsed)
{
    fnWritePresets();
    // The flag decides between the dome node and the two summary lights, so it is set before the
    // lighting call.
    GFContext::GetInstance().m_bDomeLightSupport = true;
    CStageData oStage;
    World_SBuiltStage oBuilt;
    oStage.fnSetWeather("good");
    StageLighting_fnLightScene(oStage, oBuilt, m_spRoot.get());

    // Both "good" presets are listed, the comment is not; the first one lights.
    ASSERT_EQ(oStage.fnGetLightSet().GetPresets().size(), 4u);
    // Compared by address: the stage's preset is the list's own first element, not an equal one.
    ASSERT_EQ(oStage.fnGetLightPreset(), &oStage.fnGetLightSet().GetPresets()[0]);
    // The two "good" presets differ here, 0.1 in the first and 0.9 in the second, so the value
    // shows which one was applied.
    EXPECT_FLOAT_EQ(m_oHooks.m_afShadowData[0], 0.1f);
    EXPECT_FLOAT_EQ(m_oHooks.m_afShadowData[2], 0.3f);
    EXPECT_EQ(m_oHooks.m_iNumMainLightResets, 1);

    // "Sun" lights nothing; every light of "DomeLight" lights the root.
    Scene_CObject* poSun = m_spRoot->GetChildByName("Sun");
    ASSERT_NE(poSun, nullptr);
    ASSERT_NE(poSun->AsLight(), nullptr);
    // An empty list of affected nodes is what keeps "Sun" from adding its light to that of the
    // dome.
    EXPECT_TRUE(poSun->AsLight()->GetAffectedNodes().empty());
    Scene_CObject* poDome = m_spRoot->GetChildByName("DomeLight");
    ASSERT_NE(poDome, nullptr);
    ASSERT_NE(poDome->AsNode(), nullptr);
    // The count is asserted before the loop reads the children 0 to 2 by index.
    ASSERT_EQ(poDome->AsNode()->GetChildCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        Scene_CLight* poLight = poDome->AsNode()->GetAt(i)->AsLight();
        ASSERT_NE(poLight, nullptr);
        ASSERT_EQ(poLight->GetAffectedNodes().size(), 1u);
        EXPECT_EQ(poLight->GetAffectedNodes()[0], m_spRoot.get());
    }
    // The summary lights belong to the other branch, so the built stage holds no sun light here.
    EXPECT_EQ(oBuilt.m_spSunLight.get(), nullptr);

    // The fog of the first preset: colour, depth and function on the root.
    StageLighting_fnPrelightAndFog(oStage, m_spRoot.get());
    const Scene_CFogProperty* poFog = fnFog(*m_spRoot);
    ASSERT_NE(poFog, nullptr);
    EXPECT_FLOAT_EQ(poFog->m_fDepth, 0.5f);
    // The preset's function="1" becomes the range squared fog; "bare", which leaves the attribute
    // out, gets the linear one in a later test.
    EXPECT_EQ(poFog->m_eFunction, Scene_CFogProperty::eRangeSquared);
}

TEST_F(StageLighting, WithoutDomeLightsTwoSummaryLightsLightTheRootAndTheRoadPartsAreBaked)
{
    fnWritePresets();
    GFContext::GetInstance().m_bDomeLightSupport = false;
    CStageData oStage;
    World_SBuiltStage oBuilt;
    oStage.fnSetWeather("good");
    // A grey road in the "road" part (grey, so that the sun above does not clamp the bake), a
    // white street in a part taken from the cache.
    CRoadNetwork& roNetwork = *oStage.fnGetRoadNetwork();
    Scene_CTriShape* poRoad = fnPlate("road_shape", -4.0f, 4.0f, 0.0f, 40.0f, 2, {0.4f, 0.4f, 0.4f, 1.0f});
    // The plate hangs in the network's part and not below m_spRoot, so the bake has to find it
    // through the stage.
    roNetwork.AttachToPart(0, poRoad);
    Scene_CTriShape* poCached = fnPlate("cached_shape", -4.0f, 4.0f, 0.0f, 40.0f, 2, {1.0f, 1.0f, 1.0f, 1.0f});
    roNetwork.AttachToPart(3, poCached);
    // Marks part 3 as taken from the cache. The bake must pass it over, which the white plate
    // proves by staying white.
    roNetwork.SetScenePartFlag(3, true);

    StageLighting_fnLightScene(oStage, oBuilt, m_spRoot.get());
    EXPECT_EQ(m_spRoot->GetChildByName("DomeLight"), nullptr);
    Scene_CLight* poSummary = oBuilt.m_spSunLight.get();
    Scene_CLight* poAmbient = oBuilt.m_spAmbientLight.get();
    ASSERT_NE(poSummary, nullptr);
    ASSERT_NE(poAmbient, nullptr);
    EXPECT_EQ(poSummary->GetType(), Scene_CLight::eDirectional);
    EXPECT_EQ(poAmbient->GetType(), Scene_CLight::eAmbient);
    for (Scene_CLight* poLight : {poSummary, poAmbient})
    {
        // Asserted first, so that reading element 0 is valid.
        ASSERT_EQ(poLight->GetAffectedNodes().size(), 1u);
        EXPECT_EQ(poLight->GetAffectedNodes()[0], m_spRoot.get());
    }
    // A second build replaces them.
    Scene_TPointer<Scene_CLight> spFirst = poSummary;
    // spFirst keeps the first light alive through this call. Were it freed, the new light could
    // get the same address and the comparison below would fail by chance.
    StageLighting_fnLightScene(oStage, oBuilt, m_spRoot.get());
    EXPECT_NE(oBuilt.m_spSunLight.get(), spFirst.get());

    LogCapture oLog;
    StageLighting_fnPrelightAndFog(oStage, m_spRoot.get());
    // The message shows that the call took the branch that bakes, apart from what the colours say.
    EXPECT_TRUE(oLog.m_fn_bContains("IsHardwareSupported=false : prelight!"));
    // Taken after the call, so the checks below read the baked colours.
    const std::vector<Scene_CColor>& rvecBaked = static_cast<Scene_CTriShapeData*>(poRoad->GetModelData())->m_vecColors;
    ASSERT_FALSE(rvecBaked.empty());
    bool bAllWhite = true;
    for (const Scene_CColor& roColor : rvecBaked)
    {
        // Exactly 1 in all three channels would mean a clamped bake, which says nothing about the
        // light's colour.
        bAllWhite = bAllWhite && roColor.r == 1.0f && roColor.g == 1.0f && roColor.b == 1.0f;
        EXPECT_NE(roColor.r, 0.4f); // baked
    }
    EXPECT_FALSE(bAllWhite);
    // Together with the check for white this keeps the result between the extremes: a black bake
    // would also differ from 0.4.
    EXPECT_GT(rvecBaked[0].r + rvecBaked[0].g + rvecBaked[0].b, 0.0f); // still lit
    for (const Scene_CColor& roColor : static_cast<Scene_CTriShapeData*>(poCached->GetModelData())->m_vecColors)
        EXPECT_EQ(roColor.r, 1.0f);
    // The fog does not depend on dome light support; it is set in this branch too.
    EXPECT_NE(fnFog(*m_spRoot), nullptr);
}

// The towns' part holds the city part, as the build hangs them: a town's shape is baked once,
// as a road's shape is, not darkened a second time with the part that holds it.
TEST_F(StageLighting, AShapeOfAPartHeldByTheTownsPartIsBakedOnce)
{
    fnWritePresets();
    GFContext::GetInstance().m_bDomeLightSupport = false;
    CStageData oStage;
    World_SBuiltStage oBuilt;
    oStage.fnSetWeather("good");
    CRoadNetwork& roNetwork = *oStage.fnGetRoadNetwork();
    // Grey, so that a light above 1 does not clamp the bake.
    Scene_CTriShape* poRoad = fnPlate("road_shape", -4.0f, 4.0f, 0.0f, 40.0f, 2, {0.2f, 0.2f, 0.2f, 1.0f});
    // The measure for the town: a shape in a plain part, which is baked once.
    roNetwork.AttachToPart(CRoadNetwork::eScenePart_Road, poRoad);
    Scene_CTriShape* poTown = fnPlate("town_shape", -4.0f, 4.0f, 0.0f, 40.0f, 2, {0.2f, 0.2f, 0.2f, 1.0f});
    roNetwork.AttachToPart(CRoadNetwork::eScenePart_City, poTown);
    // From here the city part is reachable in two ways, as a part of its own and below the towns'
    // part. Were each way baked, a light factor of 0.5 would take 0.2 to 0.1 and then to 0.05.
    roNetwork.AttachToPart(CRoadNetwork::eScenePart_Towns, roNetwork.GetScenePart(CRoadNetwork::eScenePart_City, true).get());
    StageLighting_fnLightScene(oStage, oBuilt, m_spRoot.get());
    StageLighting_fnPrelightAndFog(oStage, m_spRoot.get());
    const std::vector<Scene_CColor>& rvecRoad = static_cast<Scene_CTriShapeData*>(poRoad->GetModelData())->m_vecColors;
    const std::vector<Scene_CColor>& rvecTown = static_cast<Scene_CTriShapeData*>(poTown->GetModelData())->m_vecColors;
    // Equal sizes are asserted because the loop uses one index for both lists.
    ASSERT_EQ(rvecTown.size(), rvecRoad.size());
    for (std::size_t i = 0; i < rvecRoad.size(); ++i)
    {
        // Without this check two shapes that were never baked would agree as well, both still at
        // 0.2.
        EXPECT_NE(rvecRoad[i].r, 0.2f) << i;
        EXPECT_FLOAT_EQ(rvecTown[i].r, rvecRoad[i].r) << i;
        EXPECT_FLOAT_EQ(rvecTown[i].g, rvecRoad[i].g) << i;
        EXPECT_FLOAT_EQ(rvecTown[i].b, rvecRoad[i].b) << i;
    }
}

TEST_F(StageLighting, WithoutPresetNothingIsLitNorFoggedAndWithoutDomeLightOnlyTheShadowAndFog)
{
    fnWritePresets();
    GFContext::GetInstance().m_bDomeLightSupport = false;
    // A marker that no preset uses as its shadow red, so finding it unchanged proves that nothing
    // was written.
    m_oHooks.m_afShadowData[0] = 0.75f;
    {
        CStageData oStage;
        World_SBuiltStage oBuilt;
        // No preset is written for "snow", so the whole lighting step has nothing to apply.
        oStage.fnSetWeather("snow");
        Scene_CTriShape* poRoad = fnPlate("road_shape", -4.0f, 4.0f, 0.0f, 40.0f, 2, {1.0f, 1.0f, 1.0f, 1.0f});
        oStage.fnGetRoadNetwork()->AttachToPart(0, poRoad);
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        StageLighting_fnLightScene(oStage, oBuilt, spRoot.get());
        EXPECT_EQ(oStage.fnGetLightPreset(), nullptr);
        EXPECT_EQ(oBuilt.m_spSunLight.get(), nullptr);
        EXPECT_EQ(spRoot->GetChildByName("DomeLight"), nullptr);
        EXPECT_FLOAT_EQ(m_oHooks.m_afShadowData[0], 0.75f);
        EXPECT_EQ(m_oHooks.m_iNumMainLightResets, 0);
        // Started after the lighting call, so the count covers the prelight and fog step alone.
        LogCapture oLog;
        StageLighting_fnPrelightAndFog(oStage, spRoot.get());
        EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! "), 1u); // no dome light to prelight with
        EXPECT_EQ(fnFog(*spRoot), nullptr);
        for (const Scene_CColor& roColor : static_cast<Scene_CTriShapeData*>(poRoad->GetModelData())->m_vecColors)
            EXPECT_EQ(roColor.g, 1.0f);
    }
    {
        CStageData oStage;
        World_SBuiltStage oBuilt;
        // This preset has a shadow and a fog but names no dome light file, hence no lights but the
        // other two effects.
        oStage.fnSetWeather("bare");
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        StageLighting_fnLightScene(oStage, oBuilt, spRoot.get());
        EXPECT_EQ(oBuilt.m_spSunLight.get(), nullptr);
        // The marker 0.75 from above is now overwritten, in contrast to the case without a preset.
        EXPECT_FLOAT_EQ(m_oHooks.m_afShadowData[0], 0.5f);
        EXPECT_FLOAT_EQ(m_oHooks.m_afShadowData[2], 0.7f);
        StageLighting_fnPrelightAndFog(oStage, spRoot.get());
        ASSERT_NE(fnFog(*spRoot), nullptr);
        // The preset gives no function attribute, and the linear fog is what that leads to.
        EXPECT_EQ(fnFog(*spRoot)->m_eFunction, Scene_CFogProperty::eZLinear);
    }
}

TEST_F(StageLighting, AMissingOrBrokenLightsFileLeavesTheSetEmptyWithoutReportAndNumbersReadWithAPoint)
{
    LogCapture oLog;
    CStageData oStage;
    // This test has written no lights file yet, so this is the missing file.
    oStage.fnLoadLights();
    EXPECT_TRUE(oStage.fnGetLightSet().GetPresets().empty());
    // Cut off inside the shadow element: a preset read halfway must not end up in the list.
    fnWriteDataFile("GamePlay/StageBuilder/lights.xml", "<lights><light weather=\"good\"><shadow r=\"0.5\"");
    oStage.fnLoadLights();
    EXPECT_TRUE(oStage.fnGetLightSet().GetPresets().empty());
    // One capture spans both loads, so neither the missing nor the broken file may raise a report.
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! "), 0u);

    // Whatever the program's numeric locale, "0.25" is a quarter; the locale comes back.
    fnWriteDataFile("GamePlay/StageBuilder/lights.xml", R"(<lights><light weather="good"><shadow r="0.25" g="1.5" b="2"/></light></lights>)");
    // The second locale is tried only when the first is not installed. When both fail the locale
    // stays as it was and the rest runs without a comma.
    const bool bComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    // A null locale argument only asks for the current name. It is copied because later setlocale
    // calls may overwrite the returned text.
    const std::string strLocale = std::setlocale(LC_NUMERIC, nullptr);
    oStage.fnLoadLights();
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), strLocale);
    // Put back before the next ASSERT, which could leave the test and take the comma locale into
    // the ones that follow.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_EQ(oStage.fnGetLightSet().GetPresets().size(), 1u);
    // A parser that follows a comma locale would stop at the point and give 0 here and 1 for the
    // green.
    EXPECT_FLOAT_EQ(oStage.fnGetLightSet().GetPresets()[0].m_afShadowData[0], 0.25f);
    EXPECT_FLOAT_EQ(oStage.fnGetLightSet().GetPresets()[0].m_afShadowData[1], 1.5f);
    if (!bComma)
        GTEST_LOG_(INFO) << "no comma locale on this machine: read in the C locale only";
    // A second read appends: the list is not emptied.
    oStage.fnLoadLights();
    // One preset from the load before and the same one again make two.
    EXPECT_EQ(oStage.fnGetLightSet().GetPresets().size(), 2u);
}

} // namespace
