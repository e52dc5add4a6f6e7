// The landscape section of the stage build on a flat stage whose one road runs 2000 along x
// (7 wide), over the game's landscape settings: the margin by version, the progress and the
// bounds' log line, the sun, the sea points, the reference point and the tree placeholders left
// alone with the forests off; the terrain held by the built stage with a copy of the stage's
// settings; the race length by circuit and laps.
#include "scene/ValueExtraData.h"
#include "stage/Constraints.h"
#include "stage/StageData.h"
#include "world/landscape/LandscapeTestSupport.h"
#include "world/roadside/AudienceContext.h"
#include "world/roads/StageLandscapeBuild.h"
#include "world/scenery/BuiltStage.h"
#include "world/testkit/StageInputs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class StageLandscapeBuild : public testing::Test
{
protected:
    void SetUp() override
    {
        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
        m_poSettings = std::make_unique<CStageFixtureSettings>();
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 0);
    }
    void TearDown() override
    {
        m_poSettings.reset();
        AudienceContext_fnReset();
    }

    // A flat stage of that version with the road, and its scene: the root with "Sun" and
    // "stage", which holds "whole_ground" and a tree placeholder.
    Scene_TPointer<CStageData> fnMakeStage(float _fVersion)
    {
        Scene_TPointer<CStageData> spStage = new CStageData();
        const std::string strText = "<stage><version name=\"" + std::to_string(_fVersion) +
                                    "\"/><profile><section length=\"20\" slope=\"0\"/></profile></stage>";
        EXPECT_FALSE(spStage->fnLoadXmlText(strText.c_str(), "flat.xml"));
        std::vector<WorldTestkit_SImprintSample> vecSamples;
        std::vector<CSplineSample> vecPath;
        for (int i = 0; i <= 100; ++i)
        {
            const float fX = 20.0f * static_cast<float>(i);
            vecSamples.push_back({{fX, -3.5f, 0.0f}, {fX, 3.5f, 0.0f}});
            vecPath.push_back({{fX, -3.5f, 0.0f}, {fX, 3.5f, 0.0f}});
        }
        WorldTestkit_fnAddImprintRoad(*spStage, {vecSamples});
        spStage->fnSetSpline(vecPath);

        m_spRoot = new Scene_CNode();
        Scene_TPointer<Scene_CLight> spSun = new Scene_CLight(Scene_CLight::eDirectional);
        spSun->SetName("Sun");
        m_spRoot->AttachChild(spSun.get());
        m_spStageNode = new Scene_CNode();
        m_spStageNode->SetName("stage");
        m_spRoot->AttachChild(m_spStageNode.get());
        Scene_TPointer<Scene_CNode> spGround = new Scene_CNode();
        spGround->SetName("whole_ground");
        m_spStageNode->AttachChild(spGround.get());
        m_spTree = new Scene_CNode();
        m_spTree->AddExtraData(new Scene_CStringExtraData("instance", "tree::oak"));
        m_spTree->AddExtraData(new Scene_CStringExtraData("NiOptimizeKeep", ""));
        m_spStageNode->AttachChild(m_spTree.get());
        return spStage;
    }

    std::unique_ptr<CStageFixtureSettings> m_poSettings;
    Scene_TPointer<Scene_CNode> m_spRoot;
    Scene_TPointer<Scene_CNode> m_spStageNode;
    Scene_TPointer<Scene_CNode> m_spTree;
};

TEST_F(StageLandscapeBuild, TheTerrainIsSizedFromTheRoadsWithTheMarginOfTheVersionAndBuiltInOrder)
{
    const struct
    {
        float m_fVersion;
        float m_fMargin;
        bool m_bSprints;
    } aoCases[] = {{2.0f, 1200.0f, false}, {1.9f, 2000.0f, true}};
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_fVersion);
        Scene_TPointer<CStageData> spStage = fnMakeStage(roCase.m_fVersion);
        auto poDry = std::make_unique<CLandscapeConstraint>();
        poDry->fnSetSea(0);
        spStage->fnAddLandscapeConstraint(std::move(poDry));
        // The flat stage's finish (200 before the end of its 2000) unless the sprints go.
        if (!roCase.m_bSprints)
            spStage->fnSetSprints({}, {});
        CProgressRecord oProgress;
        LandscapeReports oReports;
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
        World_SBuiltStage oBuilt;
        StageLandscapeBuild_fnBuild(*spStage, oBuilt, m_spStageNode.get(), spCamera.get());
        // The build's camera is the audience's until its controller sets its own.
        EXPECT_EQ(AudienceContext_fnGet().m_spCamera.get(), spCamera.get());

        const CLandscape* poLandscape = oBuilt.m_spLandscape.get();
        ASSERT_NE(poLandscape, nullptr);
        EXPECT_TRUE(oReports.m_fn_bLogged("bounds min 0.0 -3.5, max 2000.0 3.5"));
        EXPECT_FLOAT_EQ(poLandscape->m_oBoundMin.x, -roCase.m_fMargin);
        EXPECT_FLOAT_EQ(poLandscape->m_oBoundMin.y, -3.5f - roCase.m_fMargin);
        EXPECT_FLOAT_EQ(poLandscape->m_oBoundMax.x, 2000.0f + roCase.m_fMargin);
        EXPECT_FLOAT_EQ(poLandscape->m_oBoundMax.y, 3.5f + roCase.m_fMargin);
        EXPECT_EQ(poLandscape->m_iNumCellsX, 256);
        // The modeller's own steps left aside.
        std::vector<std::string> vecSteps;
        for (const std::string& rstrStep : oProgress.m_vecSteps)
            if (rstrStep.find("AlignTerrain") == std::string::npos && rstrStep.find("Deformation") == std::string::npos)
                vecSteps.push_back(rstrStep);
        ASSERT_GE(vecSteps.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(vecSteps.begin(), vecSteps.begin() + 5),
                  (std::vector<std::string>{"0/13 Landscape::Init", "1/13 Landscape::Regen_terrain", "4/13 Landscape::modelling",
                                            "4/13 Landscape::sea", "4/13 Landscape::forests"}));
        EXPECT_EQ(oProgress.m_vecSteps.back(), "12/13 Landscape::Geometry");
        EXPECT_EQ(poLandscape->m_spSun.get(), m_spRoot->GetChildByName("Sun"));
        EXPECT_TRUE(poLandscape->m_vecSeaSources.empty());
        EXPECT_NE(m_spStageNode->GetObjectByName("Terrain"), nullptr);
        // The finish at 1980 of 2000: the path's sample 99; no sprint, no reference point.
        if (roCase.m_bSprints)
            EXPECT_FLOAT_EQ(poLandscape->m_oReferencePoint.x, 1980.0f);
        else
            EXPECT_FLOAT_EQ(poLandscape->m_oReferencePoint.x, 0.0f);
        // Forests off: the placeholder keeps its "NiOptimizeKeep" and plants nothing.
        EXPECT_NE(m_spTree->GetExtraData("NiOptimizeKeep"), nullptr);
    }
}

TEST_F(StageLandscapeBuild, WithoutBuiltRoadsTheSectionReportsAndEnds)
{
    Scene_TPointer<CStageData> spStage = fnMakeStage(3.0f);
    spStage->fnGetRoadNetwork()->fnRemoveRoad(spStage->fnGetRoadNetwork()->fnGetRoads().back().get());
    LandscapeReports oReports;
    World_SBuiltStage oBuilt;
    StageLandscapeBuild_fnBuild(*spStage, oBuilt, m_spStageNode.get(), nullptr);
    EXPECT_TRUE(oReports.m_fn_bRaised("the roads give the landscape no ground"));
    EXPECT_EQ(m_spStageNode->GetObjectByName("Terrain"), nullptr);
}

TEST_F(StageLandscapeBuild, TheTerrainIsTheBuiltStagesMadeFromACopyOfTheStagesSettings)
{
    Scene_TPointer<CStageData> spStage = fnMakeStage(3.0f);
    CLandscapeSettings& roSettings = spStage->fnGetLandscapeSettings();
    roSettings.m_fSnowHeight = 1500.0f;
    roSettings.m_fCloudHeight = 300.0f;
    roSettings.m_iTerrainNoiseNumOctaves = 6;
    roSettings.fnSetTexture(CLandscape_eTexture_Snow, "Snow_Alps.dds");
    LandscapeReports oReports;
    World_SBuiltStage oBuilt;
    StageLandscapeBuild_fnBuild(*spStage, oBuilt, m_spStageNode.get(), nullptr);
    std::shared_ptr<CLandscape> spTerrain = oBuilt.m_spLandscape;
    ASSERT_NE(spTerrain, nullptr);
    EXPECT_EQ(spTerrain->fnGetStage(), spStage.get());
    EXPECT_NE(static_cast<const CLandscapeSettings*>(spTerrain.get()), &roSettings);
    EXPECT_EQ(spTerrain->m_fSnowHeight, 1500.0f);
    EXPECT_EQ(spTerrain->m_fCloudHeight, 300.0f);
    EXPECT_EQ(spTerrain->m_iTerrainNoiseNumOctaves, 6);
    EXPECT_EQ(spTerrain->fnGetTexture(CLandscape_eTexture_Snow), "Snow_Alps.dds");
    EXPECT_GT(spTerrain->m_iNumCellsX, 0);
    // What the build does to the terrain stays the view's: the stage keeps the settings it read.
    spTerrain->m_fSnowHeight = 900.0f;
    EXPECT_EQ(roSettings.m_fSnowHeight, 1500.0f);

    // Emptied with the scene, the record lets the terrain go; the stage still has its settings.
    const std::weak_ptr<CLandscape> wpTerrain = spTerrain;
    spTerrain.reset();
    oBuilt = World_SBuiltStage();
    EXPECT_TRUE(wpTerrain.expired());
    EXPECT_EQ(spStage->fnGetLandscapeSettings().fnGetTexture(CLandscape_eTexture_Snow), "Snow_Alps.dds");
}

TEST(StageLandscapeRaceLength, ACircuitOfSeveralLapsAddsItsFinishMonument)
{
    const struct
    {
        const char* m_szProfile;
        float m_fLength;
    } aoCases[] = {
        {R"(<circuit loop="3"/><section length="100" slope="0"/>)", 30200.0f}, // 3 x 10000 + 200
        {R"(<circuit loop="1"/><section length="100" slope="0"/>)", 10000.0f},
        {R"(<section length="100" slope="0"/>)", 10000.0f},
        {"", 0.0f},
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szProfile);
        CStageData oStage;
        const std::string strText = std::string("<stage><profile>") + roCase.m_szProfile + "</profile></stage>";
        oStage.fnLoadXmlText(strText.c_str(), "circuit.xml");
        EXPECT_FLOAT_EQ(StageLandscapeBuild_fnGetRaceLength(oStage), roCase.m_fLength);
    }
    EXPECT_FLOAT_EQ(StageLandscapeBuild_fnGetMargin(2.0f), 1200.0f);
    EXPECT_FLOAT_EQ(StageLandscapeBuild_fnGetMargin(1.99f), 2000.0f);
}

} // namespace
