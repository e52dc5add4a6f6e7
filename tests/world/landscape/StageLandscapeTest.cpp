// A stage of the season (a mountain stage of the Giro's route, description version 3) built as
// the stage build builds its landscape: every option on, good weather, the card's second pixel
// profile with grass.
#include "LandscapeTestSupport.h"

#include "render/GFContext.h"
#include "render/HardDriveCache.h"
#include "render/RenderTextures.h"
#include "scene/Camera.h"
#include "world/testkit/StageLandscape.h"

#include <gtest/gtest.h>

namespace {

// Builds whole stages through the test kit and checks what the landscape build leaves behind: the
// scene's nodes, the order of the progress steps, the reports and the data of the ground. The
// fixture puts its settings in place before each test, and a test then switches single options off
// before it builds. Recorders of progress and reports have to exist before the build starts, since
// they are read only after it. For repeatability, the results of a build are copied into an
// SBuildPrint and compared with those of a second one.
const std::string s_strStage = std::string(VZV_GAME_DIR) + "/TQ_Stages/top_race135_stage_13.xml";

// The build options and the card's settings of the fixture, restored afterwards, and the disk
// cache of built scenes in the test's folder.
class StageLandscape : public ::testing::Test
{
protected:
    void SetUp() override { m_poSettings = std::make_unique<CStageFixtureSettings>(); }
    // Runs after the test body has ended, so the stage built there is already gone when the
    // settings are restored.
    void TearDown() override { m_poSettings.reset(); }

    std::unique_ptr<CStageFixtureSettings> m_poSettings;
};

} // namespace

TEST_F(StageLandscape, WithoutTheLandscapeOptionNothingOfTheGroundIsMade)
{
    // Has to follow SetUp, which creates the settings object, and precede the build, which reads
    // the option.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Landscape, 0);
    CProgressRecord oProgress;
    WorldTestkit_SStageLandscape oBuilt;
    ASSERT_TRUE(WorldTestkit_fnBuildStageLandscape(s_strStage, std::string(VZV_GAME_DIR) + "/", oBuilt));
    EXPECT_EQ(oBuilt.m_poLandscape, nullptr);
    EXPECT_EQ(oBuilt.m_spScene->GetObjectByName("Terrain"), nullptr);
    EXPECT_EQ(oBuilt.m_spScene->GetObjectByName("TopView"), nullptr);
    // The build still succeeds without the landscape, but not even its Init step may be announced.
    EXPECT_TRUE(oProgress.m_vecSteps.empty());
}

TEST_F(StageLandscape, TheMountainStageBuildsInTheStageBuildsOrder)
{
    CProgressRecord oProgress;
    WorldTestkit_SStageLandscape oBuilt;
    {
        LandscapeReports oReports;
        ASSERT_TRUE(WorldTestkit_fnBuildStageLandscape(s_strStage, std::string(VZV_GAME_DIR) + "/", oBuilt));
        // Headless, the tree cards find no shader and the grass no image reader: nothing else
        // is reported.
        EXPECT_EQ(oReports.m_fn_uiCount(), oReports.m_fn_uiRaised("TreeBranch Shader Attachment Failed") +
                                              oReports.m_fn_uiRaised("Texture : "));
        // The stage sets no forest seeds: the kit of its scenery places the forests.
        EXPECT_TRUE(oReports.m_fn_bLogged("bAutomaticForests=1"));
        EXPECT_TRUE(oReports.m_fn_bLogged("CreateForests2 OK"));
    }
    // The terrain alignment and deformation steps are left out of the comparison; the remaining
    // ones must match in text, number and order.
    std::vector<std::string> vecSteps;
    for (const std::string& rstrStep : oProgress.m_vecSteps)
        if (rstrStep.find("AlignTerrain") == std::string::npos && rstrStep.find("Deformation") == std::string::npos)
            vecSteps.push_back(rstrStep);
    EXPECT_EQ(vecSteps, (std::vector<std::string>{"0/13 Landscape::Init", "1/13 Landscape::Regen_terrain", "4/13 Landscape::modelling",
                                                  "4/13 Landscape::sea", "4/13 Landscape::forests", "5/13 Landscape::Sea_creation",
                                                  "6/13 Landscape::Sea_geom", "7/13 Landscape::Boolean_junction", "8/13 Landscape::Normals",
                                                  "9/13 Landscape::Forests", "10/13 Landscape::Texture", "11/13 Landscape::Clouds",
                                                  "12/13 Landscape::Geometry"}));
    ASSERT_NE(oBuilt.m_poLandscape, nullptr);
    const CLandscape& roLandscape = *oBuilt.m_poLandscape;
    Scene_CObject* poTerrain = oBuilt.m_spScene->GetObjectByName("Terrain");
    ASSERT_NE(poTerrain, nullptr);
    EXPECT_EQ(poTerrain->GetParent()->GetName(), "whole_ground");
    EXPECT_EQ(poTerrain->AsNode()->GetChildCount(), 16);
    // 131072 triangles in all, counted over everything below the node.
    EXPECT_EQ(fnCountShapeTriangles(poTerrain), 16 * 8192);
    EXPECT_NE(roLandscape.m_spJunctionNode, nullptr);
    EXPECT_NE(oBuilt.m_spScene->GetObjectByName("TopView"), nullptr);
    EXPECT_NE(CLandscape::s_pForestsNode, nullptr);
    EXPECT_NE(roLandscape.m_spTexture, nullptr);
    EXPECT_NE(roLandscape.m_spTextureA3, nullptr);
}

namespace {

// What a build leaves that must not depend on anything but the stage: heights, the baked
// textures and the trees handed to the forest.
struct SBuildPrint
{
    std::vector<float> m_vecHeights;
    std::vector<std::vector<std::uint32_t>> m_vecTextures;
    int m_iForestTriangles = 0;
    std::vector<std::vector<Scene_CPoint3>> m_vecTrees;
    std::vector<std::pair<std::size_t, std::uint64_t>> m_vecBlades;
    // Compares member by member, floats exactly, and takes in a member added later without further
    // change.
    bool operator==(const SBuildPrint&) const = default;
};

// Builds the stage and copies out what is compared, because the build is released on return. It
// uses EXPECT, as ASSERT cannot be used in a function that returns a value; without a landscape it
// returns an empty print.
SBuildPrint fnBuildPrint()
{
    WorldTestkit_SStageLandscape oBuilt;
    EXPECT_TRUE(WorldTestkit_fnBuildStageLandscape(s_strStage, std::string(VZV_GAME_DIR) + "/", oBuilt));
    SBuildPrint oPrint;
    if (oBuilt.m_poLandscape == nullptr)
        return oPrint;
    CLandscape& roLandscape = *oBuilt.m_poLandscape;
    const float* pfHeights = roLandscape.m_fn_pfGetHeights();
    oPrint.m_vecHeights.assign(pfHeights, pfHeights + roLandscape.m_iNumVertsX * roLandscape.m_iNumVertsY);
    // A texture that is absent or not a pixel texture is skipped, so the list can hold fewer than
    // four entries.
    for (const auto& rspTexture : {roLandscape.m_spTexture, roLandscape.m_spTextureA1, roLandscape.m_spTextureA2, roLandscape.m_spTextureA3})
        if (const auto* poPixels = dynamic_cast<const Render_CPixelTexture*>(rspTexture.get()))
            oPrint.m_vecTextures.push_back(poPixels->GetPixels());
    // The forest node is reached through a static pointer, so it is counted while the build that
    // made it is still alive.
    oPrint.m_iForestTriangles = fnCountShapeTriangles(CLandscape::s_pForestsNode);
    oPrint.m_vecTrees = roLandscape.m_vecVegetationTrees;
    oPrint.m_vecBlades = roLandscape.m_vecGrassBladePrints;
    return oPrint;
}

} // namespace

TEST_F(StageLandscape, TheSameStageBuildsTheSameGroundTwice)
{
    const SBuildPrint oFirst = fnBuildPrint();
    const SBuildPrint oSecond = fnBuildPrint();
    // Two failed builds would give two empty prints, which are equal. These checks make sure that
    // there is something to compare.
    EXPECT_EQ(oFirst.m_vecTextures.size(), 4u);
    EXPECT_FALSE(oFirst.m_vecHeights.empty());
    EXPECT_FALSE(oFirst.m_vecTrees.empty());
    EXPECT_FALSE(oFirst.m_vecBlades.empty());
    // A failure says only that the prints differ; compare the members one by one to find out
    // where.
    EXPECT_TRUE(oFirst == oSecond);
}

TEST_F(StageLandscape, AStageWithoutWaypointsBuildsGroundWithoutRoadAndSaysSo)
{
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
    // The temporary stream closes the file at the end of this statement, so it is complete on disk
    // before the build reads it.
    std::ofstream("bare.xml") << "<?xml version=\"1.0\"?>\n<stage>\n    <version name=\"3\"/>\n</stage>\n";
    LandscapeReports oReports;
    WorldTestkit_SStageLandscape oBuilt;
    // The file lies in the working directory and not in the game folder, hence the full path.
    ASSERT_TRUE(WorldTestkit_fnBuildStageLandscape((std::filesystem::current_path() / "bare.xml").string(), std::string(VZV_GAME_DIR) + "/",
                                                   oBuilt));
    // The missing path is reported, yet the build carries on and returns success.
    EXPECT_TRUE(oReports.m_fn_bRaised("the stage has no race path"));
    ASSERT_NE(oBuilt.m_poLandscape, nullptr);
    // Without a road there is no junction node, unlike in the mountain stage.
    EXPECT_EQ(oBuilt.m_poLandscape->m_spJunctionNode, nullptr);
    Scene_CObject* poTerrain = oBuilt.m_spScene->GetObjectByName("Terrain");
    ASSERT_NE(poTerrain, nullptr);
    // The same count as for the mountain stage, so the terrain's triangle total does not depend on
    // there being a road.
    EXPECT_EQ(fnCountShapeTriangles(poTerrain), 16 * 8192);
}
