// The plain landscape laid along a stage's path: on flat, climbing and descending routes with
// hairpins, the road is drawn over every point of the path and the ground lies below it
// everywhere (never over the road, never missing under it or beside it), and everything is lit.
#include "StageBuildTestSupport.h"

#include "scene/Node.h"
#include "scene/Pick.h"
#include "scene/TriShape.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/testkit/RacePath.h"
#include "world/scenery/BuiltStage.h"
#include "world/stagebuild/PlainScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct SPlainCase
{
    const char* m_szName;
    CTestRoute m_oRoute;
};

CTestRoute fnRoute(std::vector<CTestRouteLeg> _vecLegs, std::vector<CTestRouteSlope> _vecSlopes)
{
    CTestRoute oRoute;
    oRoute.m_fLength = 400.0f;
    oRoute.m_fStartAltitude = 500.0f;
    oRoute.m_vecLegs = std::move(_vecLegs);
    oRoute.m_vecSlopes = std::move(_vecSlopes);
    oRoute.m_vecSprints = {{"finish", "Finish", 400.0f}};
    return oRoute;
}

// The nearest surface of the subtree hit by a ray down through (x, y) from high above: its
// height, or false.
bool fnSurfaceBelow(Scene_CObject* _poTarget, const Scene_CPoint3& _roAt, float* _pfHeight)
{
    Scene_CPick oPick;
    oPick.SetTarget(_poTarget);
    oPick.SetMode(Scene_CPick::eFindAllSorted);
    oPick.SetFrontOnly(false);
    oPick.SetObserveAppCull(false);
    if (!oPick.PickObjects(Scene_CPoint3(_roAt.x, _roAt.y, _roAt.z + 200.0f), Scene_CPoint3(0.0f, 0.0f, -1.0f)) || oPick.GetResults().empty())
        return false;
    *_pfHeight = oPick.GetResults().front().m_oIntersection.z;
    return true;
}

class PlainSceneTest : public ::testing::TestWithParam<SPlainCase>
{
protected:
    void SetUp() override { StageBuilder_SetDataPath(VZV_GAME_DIR); }
    void TearDown() override { StageBuilder_SetDataPath(""); }
};

} // namespace

TEST_P(PlainSceneTest, TheRoadLiesOverEveryPointOfThePathAndTheGroundBelowItAllLit)
{
    const Scene_TPointer<CStageData> spStage = StageTestkit_fnBuildStage(GetParam().m_oRoute);
    const std::vector<CSplineSample>& rvecPath = spStage->fnGetSpline();
    ASSERT_GT(rvecPath.size(), 50u);
    World_SBuiltStage oBuilt;
    const Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    ASSERT_TRUE(World_fnBuildPlainScene(*spStage, oBuilt, spRoot.get(), nullptr));
    Scene_CObject* poGround = spRoot->GetObjectByName(World_szPlainGround);
    Scene_CObject* poRoad = spRoot->GetObjectByName(World_szPlainRoad);
    ASSERT_NE(poGround, nullptr);
    ASSERT_NE(poRoad, nullptr);
    EXPECT_EQ(oBuilt.m_spSkyNode.get(), spRoot->GetObjectByName("sky"));

    int iFaults = 0;
    for (std::size_t i = 0; i < rvecPath.size() && iFaults < 5; ++i)
    {
        const CSplineSample& roPair = rvecPath[i];
        const Scene_CPoint3 oCentre = (roPair.m_oLeft + roPair.m_oRight) * 0.5f;
        // Inside the edges, the road's surface at the path's height, the ground below it.
        for (const Scene_CPoint3& roPoint : {roPair.m_oLeft * 0.9f + roPair.m_oRight * 0.1f, oCentre, roPair.m_oLeft * 0.1f + roPair.m_oRight * 0.9f})
        {
            float fRoad = 0.0f;
            float fGround = 0.0f;
            const std::string strAt = "pair " + std::to_string(i) + " at " + std::to_string(roPoint.x) + ", " + std::to_string(roPoint.y) +
                                      ", " + std::to_string(roPoint.z);
            if (!fnSurfaceBelow(poRoad, roPoint, &fRoad) || std::fabs(fRoad - roPoint.z) > 0.05f)
            {
                ADD_FAILURE() << "no road surface at the path's height at " << strAt;
                ++iFaults;
            }
            if (!fnSurfaceBelow(poGround, roPoint, &fGround) || fGround > roPoint.z - 0.05f)
            {
                ADD_FAILURE() << "the ground is missing or over the road (" << fGround << ") at " << strAt;
                ++iFaults;
            }
        }
        // The ground goes on beside the road, on both sides.
        Scene_CPoint3 oAcross = roPair.m_oLeft - roPair.m_oRight;
        oAcross.z = 0.0f;
        if (oAcross.Unitize() <= 0.0f)
            continue;
        for (float fSide : {-1.0f, 1.0f})
        {
            float fGround = 0.0f;
            if (!fnSurfaceBelow(poGround, oCentre + oAcross * (fSide * 300.0f), &fGround))
            {
                ADD_FAILURE() << "no ground 300 beside pair " << i;
                ++iFaults;
            }
        }
    }

    // Every vertex of the ground and the road is lit: no channel set of it is dark.
    float fDarkest = 1.0f;
    spRoot->Walk([&fDarkest](Scene_CObject& _roObject) {
        if (Scene_CGeometry* poGeometry = _roObject.AsGeometry(); poGeometry != nullptr && poGeometry->GetModelData() != nullptr)
            for (const Scene_CColor& roColour : poGeometry->GetModelData()->m_vecColors)
                fDarkest = std::min(fDarkest, std::max({roColour.r, roColour.g, roColour.b}));
        return true;
    });
    EXPECT_GT(fDarkest, 0.2f);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, PlainSceneTest,
    ::testing::Values(SPlainCase{"Flat", fnRoute({}, {})},
                      // Hairpins on an 8 % climb, then a straight at 12 %.
                      SPlainCase{"HairpinClimb", fnRoute({{40.0f, 0.0f, true}, {47.0f, 15.0f, true}, {40.0f, 0.0f, true}, {47.0f, 15.0f, false}},
                                                         {{200.0f, 0.08f}, {100.0f, 0.12f}})},
                      // A descent in bends of both hands.
                      SPlainCase{"BendingDescent", fnRoute({{30.0f, 60.0f, false}, {30.0f, 60.0f, true}, {30.0f, 25.0f, false}}, {{300.0f, -0.1f}})}),
    [](const ::testing::TestParamInfo<SPlainCase>& _roInfo) { return std::string(_roInfo.param.m_szName); });
