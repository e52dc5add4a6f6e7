// The grass the landscape plants: the parameter file, tufts under trees near the road and bands
// of blades beside it.
#include "LandscapeTestSupport.h"

#include "framework/grass/GrassScene.h"
#include "render/GFContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// The tests plant grass on one flat 200 by 200 landscape at height 50 and read the blades back. A
// test writes the parameter file, places trees by hand or gives the stage a road spline, calls
// BuildGrass or BuildGrassNearSpline, then inspects GetLastGrassBlades and the captured log.
// Planting also depends on process-wide settings, which SetUp raises to the values that allow
// grass and TearDown puts back to 0.
class LandscapeGrassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnUseWorkingFolderAsData();
        WorldTestkit_SLandscapeShape oShape;
        // Ten cells over 200 units make cells of 20, which the slope test relies on for its
        // gradient.
        oShape.m_usCells = 10;
        oShape.m_fMinX = 1000.0f;
        oShape.m_fMinY = 1000.0f;
        oShape.m_fMaxX = 1200.0f;
        oShape.m_fMaxY = 1200.0f;
        m_poLandscape = WorldTestkit_fnMakeLandscape(oShape, m_spScene.get());
        WorldTestkit_fnSetHeights(*m_poLandscape, [](int, int) { return 50.0f; });
        m_poLandscape->fnSetStage(&m_oStage);
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 3);
        GFContext::GetInstance().m_ucGrass = 1;
        GFContext::GetInstance().m_iPixelShaderProfile = 2;
    }
    void TearDown() override
    {
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
        GFContext::GetInstance().m_ucGrass = 0;
        GFContext::GetInstance().m_iPixelShaderProfile = 0;
    }
    void fnParams(const std::string& _strTree, const std::string& _strRoad = "")
    {
        // Both elements are written even when their attribute string is empty, so an empty string
        // means defaults rather than a missing element.
        fnWriteDataFile("GamePlay/StageBuilder/VazuvavGrassParam.xml",
                        "<p><GrassTree " + _strTree + "/><GrassRoad " + _strRoad + "/></p>");
    }
    // One grass tree at (1100, 1100) with its road distance.
    void fnTree(float _fRoad)
    {
        // The tree and its road distance live in separate lists, so they are set together. The
        // height comes from the ground itself, which keeps the tree on the surface whatever
        // heights a test has set.
        m_poLandscape->m_vecStaticTrees = {{}};
        m_poLandscape->m_vecGrassTrees = {{Scene_CPoint3(1100.0f, 1100.0f, m_poLandscape->PickHeight({1100.0f, 1100.0f, 0.0f}))}};
        m_poLandscape->m_vecGrassTreeDistances = {{_fRoad}};
    }

    // Members are destroyed in reverse order: the landscape goes first, while the scene and stage
    // it was given pointers to still exist, and the reports last.
    LandscapeReports m_oReports;
    CStageData m_oStage;
    Scene_TPointer<Scene_CNode> m_spScene = WorldTestkit_fnMakeScene();
    std::unique_ptr<CLandscape> m_poLandscape;
};

TEST(LandscapeGrassParamsTest, MissingAttributesKeepTheirDefaultsAndMalformedFilesAreReported)
{
    LandscapeReports oReports;
    LandscapeGrassParams oParams;
    // The load succeeds although one value is refused. Neither the unknown element nor the absent
    // attributes add a report, so the count of one below belongs to the negative step alone.
    EXPECT_TRUE(oParams.LoadText("<p><GrassTree fGrassRoadDistMax='35' iNumGrassPerTree='8'/><Other fStepMin='9'/>"
                                 "<GrassRoad fBorderMin='4' fStepMin='-1'/></p>",
                                 "param.xml"));
    EXPECT_EQ(oParams.fGrassRoadDistMax, 35.0f);
    EXPECT_EQ(oParams.iNumGrassPerTree, 8);
    EXPECT_EQ(oParams.fBorderMin, 4.0f);
    EXPECT_FLOAT_EQ(oParams.fGrassRoadDistMin, 2.1f);
    EXPECT_FLOAT_EQ(oParams.fBorderMax, 15.0f);
    // A step that would never move along the road keeps the default, reported.
    EXPECT_FLOAT_EQ(oParams.fStepMin, 0.0025f);
    EXPECT_EQ(oReports.m_fn_uiCount(), 1u);
    LandscapeGrassParams oBroken;
    // The text breaks off after a readable attribute. The load fails and the 35 must not leak into
    // the parameters, so the default of 20 stays.
    EXPECT_FALSE(oBroken.LoadText("<p><GrassTree fGrassRoadDistMax='35'", "broken.xml"));
    EXPECT_FLOAT_EQ(oBroken.fGrassRoadDistMax, 20.0f);
    EXPECT_EQ(oReports.m_fn_uiCount(), 2u);
}

// BeginForestPlacement reads the file anew on each call and stores the square: the default 20
// gives 400 and 7 gives 49. A distance of 0 is not squared but becomes FLT_MAX.
TEST_F(LandscapeGrassTest, ForestPlacementReadsTheGrassRoadDistanceSquared)
{
    ForestDesc::KitDesc oKit;
    // The smallest model source that placement accepts: it offers no models, so only the parameter
    // reading matters here.
    struct SModels : LandscapeForestModels
    {
        int GetNumSeedsByTree() const override { return 1; }
        int GetNumModels() const override { return 0; }
        bool HasModel(int) const override { return false; }
        float GetFootprintSize(int) const override { return 0.0f; }
        Scene_CPoint3 GetBoundingBoxSize(int) const override { return {}; }
    } oModels;
    struct SCase
    {
        const char* m_szFile;
        float m_fExpected;
    };
    for (const SCase& roCase : {SCase{nullptr, 400.0f}, SCase{"fGrassRoadDistMax='7'", 49.0f}, SCase{"fGrassRoadDistMax='0'", FLT_MAX}})
    {
        // Without this the first case could read a file left in the working folder instead of
        // falling back to the defaults. Removing a file that does not exist is no error.
        std::filesystem::remove("GamePlay/StageBuilder/VazuvavGrassParam.xml");
        if (roCase.m_szFile != nullptr)
            fnParams(roCase.m_szFile);
        m_poLandscape->BeginForestPlacement(oKit, oModels);
        EXPECT_EQ(m_poLandscape->GrassRoadDistSqr, roCase.m_fExpected);
        m_poLandscape->EndForestPlacement();
    }
}

// The numbers straddle the default fGrassRoadDistMin of 2.1: 3 - 0.8 = 2.2 lies above it and 3 - 1
// = 2 below. A road distance of 0 does not block planting.
TEST_F(LandscapeGrassTest, ATreeThreeFromTheRoadPlantsTuftsOfRadiusPointEightAndSkipsThoseOfOne)
{
    struct SCase
    {
        float m_fRadius;
        float m_fRoad;
        bool m_bPlanted;
    };
    for (const SCase& roCase : {SCase{0.8f, 3.0f, true}, SCase{1.0f, 3.0f, false}, SCase{1.0f, 0.0f, true}})
    {
        const std::string strRadius = std::to_string(roCase.m_fRadius);
        // All three radii get the same value, so the tufts have one known radius and a case plants
        // either all twenty or none.
        fnParams("iNumGrassPerTree='20' fGrassRadiusTronc='" + strRadius + "' fGrassRadiusHigh='" + strRadius + "' fGrassRadiusLow='" +
                 strRadius + "'");
        // Each case builds on its own copy, so blades planted by one case cannot count in the
        // next. The copy shares the grid, so its ground is still at 50.
        auto poLandscape = m_poLandscape->m_fn_vCopy();
        poLandscape->fnSetStage(&m_oStage);
        poLandscape->m_vecStaticTrees = {{}};
        poLandscape->m_vecGrassTrees = {{Scene_CPoint3(1100.0f, 1100.0f, 50.0f)}};
        poLandscape->m_vecGrassTreeDistances = {{roCase.m_fRoad}};
        poLandscape->BuildGrass();
        EXPECT_EQ(poLandscape->GetLastGrassBlades().size(), roCase.m_bPlanted ? 20u : 0u) << roCase.m_fRadius << " " << roCase.m_fRoad;
        for (const GrassLayer& roBlade : poLandscape->GetLastGrassBlades())
        {
            const float fDX = roBlade.m_afPosition[0] - 1100.0f;
            const float fDY = roBlade.m_afPosition[1] - 1100.0f;
            // Floats near 1100 are about 0.0001 apart, so the distance worked back from the
            // positions needs this tolerance.
            EXPECT_NEAR(std::sqrt(fDX * fDX + fDY * fDY), roCase.m_fRadius, 1.0e-3f);
        }
    }
}

TEST_F(LandscapeGrassTest, TuftsOnFlatGroundKeepTheirSizeAndOnSlopesGrowAndSink)
{
    fnParams("iNumGrassPerTree='40'");
    fnTree(0.0f);
    m_poLandscape->BuildGrass();
    ASSERT_EQ(m_poLandscape->GetLastGrassBlades().size(), 40u);
    for (const GrassLayer& roBlade : m_poLandscape->GetLastGrassBlades())
    {
        EXPECT_EQ(roBlade.m_afPosition[2], 50.0f);
        // Sizes between 1.4 and 1.6, width 1.5, white, sway 0.15 to 0.35.
        EXPECT_GE(roBlade.m_ucHeight, 35);
        // The byte holds 25 steps a unit: 1.4 gives 35 and 1.6 gives 40. The width of 1.5 would be
        // 37.5 and loses its fraction, hence 37 below.
        EXPECT_LE(roBlade.m_ucHeight, 40);
        EXPECT_EQ(roBlade.m_ucWidth, 37);
        EXPECT_EQ(roBlade.m_aucColor[1], 255);
        // Sway is kept in hundredths, so 0.15 to 0.35 becomes 15 to 35.
        EXPECT_GE(roBlade.m_ucWind, 15);
        EXPECT_LE(roBlade.m_ucWind, 35);
    }
    EXPECT_TRUE(m_oReports.m_fn_bLogged("BuildGrass:Num Blades under trees=40=0Mb in memory"));
    EXPECT_NE(m_poLandscape->GetGrassScene(), nullptr);

    // A plane rising 0.75 a unit along x: every normal has z 0.8; tufts are 1.09 times larger
    // and sunk by 0.09 times their size below the plane.
    auto poSlope = m_poLandscape->m_fn_vCopy();
    poSlope->fnSetStage(&m_oStage);
    // Fifteen per vertex over cells of 20 gives the 0.75, and vertex 5 at x 1100 gets the height
    // 75 used below. The copy shares its heights with the fixture's landscape, so the flat blades
    // had to be built before this line.
    WorldTestkit_fnSetHeights(*poSlope, [](int _iX, int) { return 15.0f * static_cast<float>(_iX); });
    poSlope->m_vecStaticTrees = {{}};
    poSlope->m_vecGrassTrees = {{Scene_CPoint3(1100.0f, 1100.0f, 75.0f)}};
    poSlope->m_vecGrassTreeDistances = {{0.0f}};
    poSlope->BuildGrass();
    ASSERT_EQ(poSlope->GetLastGrassBlades().size(), 40u);
    for (std::size_t i = 0; i < 40; ++i)
    {
        const GrassLayer& roSlope = poSlope->GetLastGrassBlades()[i];
        // Comparing by index needs both builds to produce their tufts in the same order with the
        // same random sizes.
        const GrassLayer& roFlat = m_poLandscape->GetLastGrassBlades()[i];
        // The size is recovered from the byte to within 0.04, which changes the sinking by less
        // than 0.004, well inside the tolerance of 0.05.
        const float fSize = roSlope.m_ucHeight / 25.0f;
        const float fPlane = 75.0f + 0.75f * (roSlope.m_afPosition[0] - 1100.0f);
        EXPECT_NEAR(roSlope.m_afPosition[2], fPlane - 0.09f * fSize, 0.05f);
        // Each byte may have lost almost a whole step, and the flat one's loss is scaled by 1.09,
        // so the two sides can differ by just under 1.09.
        EXPECT_NEAR(roSlope.m_ucHeight, roFlat.m_ucHeight * 1.09f, 1.1f);
    }
}

TEST_F(LandscapeGrassTest, OnceTreesMadeGrassTheRoadBandsDoNothing)
{
    fnParams("iNumGrassPerTree='4'");
    fnTree(0.0f);
    // The end sample is given twice because the bands stop one stretch before the last sample.
    // With three samples the full road would be lined if the trees had not made grass first.
    m_oStage.fnSetSpline({{{1100.0f, 1010.0f, 50.0f}, {1090.0f, 1010.0f, 50.0f}}, {{1100.0f, 1190.0f, 50.0f}, {1090.0f, 1190.0f, 50.0f}},
                          {{1100.0f, 1190.0f, 50.0f}, {1090.0f, 1190.0f, 50.0f}}});
    m_poLandscape->BuildGrass();
    ASSERT_EQ(m_poLandscape->GetLastGrassBlades().size(), 4u);
    m_poLandscape->BuildGrassNearSpline();
    EXPECT_EQ(m_poLandscape->GetLastGrassBlades().size(), 4u);
    // The missing log line tells an early return from a run that went through the road and planted
    // nothing.
    EXPECT_FALSE(m_oReports.m_fn_bLogged("BuildGrassNearSpline"));
}

TEST_F(LandscapeGrassTest, WithOneBorderDistanceEachSidesBladesLieOnOneLine)
{
    // Equal border limits take the randomness out of the sideways offset: the blades stand at 1110
    // + 5 and 1090 - 5. Sizes 0.4 to 1.0 become height bytes 10 to 25.
    fnParams("", "fBorderMin='5' fBorderMax='5' fStepMin='0.001' fStepMax='0.002' fSizeMin='0.4' fSizeMax='1.0'");
    // A straight road along y, left border at x 1110, right at 1090; forty samples.
    std::vector<CSplineSample> vecPath;
    for (int i = 0; i < 40; ++i)
        vecPath.push_back({{1110.0f, 1010.0f + 4.0f * static_cast<float>(i), 50.0f}, {1090.0f, 1010.0f + 4.0f * static_cast<float>(i), 50.0f}});
    m_oStage.fnSetSpline(vecPath);
    m_poLandscape->BuildGrassNearSpline();
    const std::vector<GrassLayer>& rvecBlades = m_poLandscape->GetLastGrassBlades();
    // Stops here if too few blades were planted, since the loop below would pass on an empty list.
    ASSERT_GT(rvecBlades.size(), 100u);
    std::set<float> setLines;
    // Each side's blades in every stretch between two samples: the bands line the whole road.
    std::set<std::pair<float, int>> setStretches;
    for (const GrassLayer& roBlade : rvecBlades)
    {
        setLines.insert(roBlade.m_afPosition[0]);
        EXPECT_GE(roBlade.m_ucHeight, 10);
        EXPECT_LE(roBlade.m_ucHeight, 25);
        EXPECT_EQ(roBlade.m_afPosition[2], 50.0f);
        EXPECT_GE(roBlade.m_afPosition[1], 1010.0f);
        // Forty samples make 39 stretches, but the last one stays bare, so blades end at sample
        // 38.
        EXPECT_LE(roBlade.m_afPosition[1], 1010.0f + 4.0f * 38.0f + 0.01f);
        // The key joins the side's line with the stretch number, for example y 1019 gives 9 / 4,
        // cut to 2. Two sides of 38 stretches must give 76 different keys.
        setStretches.insert({roBlade.m_afPosition[0], static_cast<int>((roBlade.m_afPosition[1] - 1010.0f) / 4.0f)});
    }
    EXPECT_EQ(setLines, (std::set<float>{1085.0f, 1115.0f}));
    EXPECT_EQ(setStretches.size(), 2u * 38u);
    EXPECT_TRUE(m_oReports.m_fn_bLogged("BuildGrassNearSpline:Num Blades="));
}

TEST_F(LandscapeGrassTest, NoGrassWithoutTheFlagTheProfileOrTrees)
{
    fnParams("");
    fnTree(0.0f);
    struct SCase
    {
        int m_iProfile;
        int m_iGrass;
        int m_iForests;
    };
    // The fixture's working values are profile 2, grass 1 and forests 3. Each case lowers just one
    // of them, with a tree in place, so that setting alone must stop the planting.
    for (const SCase& roCase : {SCase{1, 1, 3}, SCase{2, 0, 3}, SCase{2, 1, 2}})
    {
        GFContext::GetInstance().m_iPixelShaderProfile = roCase.m_iProfile;
        GFContext::GetInstance().m_ucGrass = static_cast<std::uint8_t>(roCase.m_iGrass);
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, roCase.m_iForests);
        m_poLandscape->BuildGrass();
        EXPECT_TRUE(m_poLandscape->GetLastGrassBlades().empty());
        // No scene object is left behind either, so callers must expect null here.
        EXPECT_EQ(m_poLandscape->GetGrassScene(), nullptr);
    }
}

} // namespace
