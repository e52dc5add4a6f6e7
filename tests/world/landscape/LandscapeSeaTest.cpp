// The sea flooded from its sources, its water surface, and the ground junction kept in the disk
// cache.
#include "LandscapeTestSupport.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "render/HardDriveCache.h"
#include "scene/AlphaProperty.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "stage/StageData.h"
#include "stage/StageServices.h"
#include "world/landscape/TriangleWrapper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

// A hand-set landscape whose scene holds "whole_ground", with the disk cache of built scenes in
// the test's folder and a stage file to date its entries by.
struct SSeaFixture
{
    // Builds the world for one pass. The cache and the stage file are made only if missing, so a
    // second fixture in the same test finds what the first one stored. Tests that need a larger
    // grid pass the number of cells a side.
    explicit SSeaFixture(std::uint16_t _usCells = 10)
    {
        fnUseWorkingFolderAsData();
        if (GFHardDriveCache_fnGet() == nullptr)
        {
            auto* poCache = new GFHardDriveCache("cache", "cache", 64u << 20);
            // An EXPECT and not an ASSERT, because the fatal form returns from the function and
            // cannot be used in a constructor.
            EXPECT_TRUE(poCache->Initialize());
            GFHardDriveCache_fnSet(poCache, &GFHardDriveCache::s_fn_vDelete);
        }
        // An existing file is left alone: writing it again would give it a new date, and a
        // junction stored by an earlier fixture would then count as out of date.
        if (!std::filesystem::exists("stage.xml"))
            std::ofstream("stage.xml") << "<stage/>";
        StageBuilder_SetCurrentStageFile((std::filesystem::current_path() / "stage.xml").string());
        spScene = WorldTestkit_fnMakeScene();
        spGround = new Scene_CNode();
        spGround->SetName("whole_ground");
        spScene->AttachChild(spGround.get());
        WorldTestkit_SLandscapeShape oShape;
        oShape.m_usCells = _usCells;
        poLandscape = WorldTestkit_fnMakeLandscape(oShape, spScene.get());
    }

    // Looks only at the scene's direct children and keeps their order. A child slot can be empty,
    // hence the null check. The pointers do not own the nodes and hold only while the scene does.
    std::vector<Scene_CNode*> SeaNodes() const
    {
        std::vector<Scene_CNode*> vecSeas;
        for (int iChild = 0; iChild < spScene->GetChildCount(); ++iChild)
            if (Scene_CObject* poChild = spScene->GetAt(iChild); poChild != nullptr && poChild->GetName() == "Sea")
                vecSeas.push_back(poChild->AsNode());
        return vecSeas;
    }

    Scene_TPointer<Scene_CNode> spScene;
    Scene_TPointer<Scene_CNode> spGround;
    std::unique_ptr<CLandscape> poLandscape;
};

// Deletes the cache object at the end of the test, also when an ASSERT leaves early. Declared
// before the fixture, it is destroyed after it, so the landscape never outlives the cache it may
// use.
struct SCacheReset
{
    ~SCacheReset() { GFHardDriveCache_fnDelete(); }
};

// The cast is unchecked, so the index must be that of an existing child which is a shape.
Scene_CTriShapeData& fnShapeData(Scene_CNode& _roSea, int _iShape)
{
    return *static_cast<Scene_CTriShape*>(_roSea.GetAt(_iShape))->GetTriData();
}


} // namespace

TEST(LandscapeSeaTest, ASourceBelowTheGroundFloodsNothing)
{
    SCacheReset oReset;
    SSeaFixture oFixture;
    oFixture.poLandscape->m_vecSeaSources.emplace_back(50.0f, 50.0f, -5.0f);
    CProgressRecord oProgress;
    oFixture.poLandscape->BuildSeaAndJunction();
    EXPECT_TRUE(oFixture.SeaNodes().empty());
    // All four steps are reported even though nothing is flooded and no quad is removed: the
    // progress does not depend on there being work.
    EXPECT_EQ(oProgress.m_vecSteps, (std::vector<std::string>{"5/13 Landscape::Sea_creation", "6/13 Landscape::Sea_geom",
                                                              "7/13 Landscape::Boolean_junction", "8/13 Landscape::Normals"}));
    // No removed quad: nothing to triangulate, no junction.
    EXPECT_EQ(oFixture.poLandscape->m_spJunctionNode, nullptr);
    EXPECT_NE(oFixture.poLandscape->GetVertexInfo(5, 5).m_iClimateOverride, CLIMAT_SAND);
}

TEST(LandscapeSeaTest, DeepWaterIsClearerAndItsFloorIsRaised)
{
    SCacheReset oReset;
    SSeaFixture oFixture;
    CLandscape& roLandscape = *oFixture.poLandscape;
    // A basin 25 deep whose rim (i or j = 0 or 10) stands at 5.
    WorldTestkit_fnSetHeights(roLandscape, [](int _iX, int _iY) {
        return (_iX == 0 || _iY == 0 || _iX == 10 || _iY == 10) ? 5.0f : -25.0f;
    });
    // With 10 cells of 10 a side, (50, 50) is the middle vertex (5, 5). The water level is the
    // source's z, 0, which lies between the floor at -25 and the rim at 5.
    roLandscape.m_vecSeaSources.emplace_back(50.0f, 50.0f, 0.0f);
    roLandscape.BuildSeaAndJunction();
    const std::vector<Scene_CNode*> vecSeas = oFixture.SeaNodes();
    ASSERT_EQ(vecSeas.size(), 1u);
    Scene_CNode& roSea = *vecSeas[0];
    ASSERT_EQ(roSea.GetChildCount(), 1);
    EXPECT_EQ(roSea.GetAt(0)->GetName(), "Sea geom");
    auto* poAlpha = static_cast<Scene_CAlphaProperty*>(roSea.GetProperty(Scene_CProperty::eAlpha));
    ASSERT_NE(poAlpha, nullptr);
    EXPECT_TRUE(poAlpha->m_bBlending);

    // Every cell with a corner below the water, but the last row and column: 9 x 9 cells.
    const Scene_CTriShapeData& roData = fnShapeData(roSea, 0);
    // Cells do not share vertices: each has its own four, so 81 cells give 324 vertices and 162
    // triangles. All fit in one shape, as the limit is 8192 cells.
    ASSERT_EQ(roData.GetVertexCount(), 81 * 4);
    ASSERT_EQ(roData.GetTriangleCount(), 81 * 2);
    // The first cell (0, 0): A (0, 0) on the rim, B (0, 1) on the rim, C (1, 0), D (1, 1) 25 deep.
    EXPECT_FLOAT_EQ(roData.m_vecColors[0].a, 0.0f);
    // The alpha follows the depth at each corner: 0 at the rim, where the ground is above the
    // water, and 0.5 over the floor 25 below.
    EXPECT_FLOAT_EQ(roData.m_vecColors[3].a, 0.5f);
    EXPECT_EQ(roData.m_vecPositions[3], Scene_CPoint3(10.0f, 10.0f, 0.0f));
    EXPECT_FLOAT_EQ(roData.m_vecUVSets[0][3].u, 10.0f / 400.0f);
    // A, C, B and then B, C, D: both triangles run counter-clockwise seen from above, so the
    // surface faces up.
    EXPECT_EQ(roData.GetTriangles()[0], (std::array<std::uint16_t, 3>{0, 2, 1}));
    EXPECT_EQ(roData.GetTriangles()[1], (std::array<std::uint16_t, 3>{1, 2, 3}));
    // The floor: 10 under the water; the rim stays.
    EXPECT_FLOAT_EQ(roLandscape.GetHeight(1, 1), -10.0f);
    EXPECT_FLOAT_EQ(roLandscape.GetHeight(0, 0), 5.0f);
    // The flooded cells and their edge neighbours are sand at the water's level.
    EXPECT_EQ(roLandscape.GetVertexInfo(8, 8).m_iClimateOverride, CLIMAT_SAND);
    // The flooded cells end at index 8. Vertex (9, 8) is an edge neighbour of (8, 8) and becomes
    // sand; (9, 9) touches it only at the corner and does not.
    EXPECT_EQ(roLandscape.GetVertexInfo(9, 8).m_iClimateOverride, CLIMAT_SAND);
    EXPECT_FLOAT_EQ(roLandscape.GetVertexInfo(9, 8).m_fSeaLevel, 0.0f);
    EXPECT_NE(roLandscape.GetVertexInfo(9, 9).m_iClimateOverride, CLIMAT_SAND);
}

TEST(LandscapeSeaTest, EachSourceHasItsOwnSurface)
{
    SCacheReset oReset;
    SSeaFixture oFixture;
    // Both sources stand at the same level over the same ground, so each flood covers the same
    // area. The two surfaces are still built separately and are equal in size.
    oFixture.poLandscape->m_vecSeaSources.emplace_back(50.0f, 50.0f, 1.0f);
    oFixture.poLandscape->m_vecSeaSources.emplace_back(20.0f, 70.0f, 1.0f);
    oFixture.poLandscape->BuildSeaAndJunction();
    const std::vector<Scene_CNode*> vecSeas = oFixture.SeaNodes();
    ASSERT_EQ(vecSeas.size(), 2u);
    EXPECT_EQ(fnShapeData(*vecSeas[0], 0).GetVertexCount(), fnShapeData(*vecSeas[1], 0).GetVertexCount());
}

TEST(LandscapeSeaTest, LargeSeasAreCutIntoShapesOf8192Cells)
{
    SCacheReset oReset;
    SSeaFixture oFixture(150);
    oFixture.poLandscape->m_vecSeaSources.emplace_back(50.0f, 50.0f, 1.0f);
    oFixture.poLandscape->BuildSeaAndJunction();
    const std::vector<Scene_CNode*> vecSeas = oFixture.SeaNodes();
    ASSERT_EQ(vecSeas.size(), 1u);
    // 149 x 149 = 22201 cells.
    ASSERT_EQ(vecSeas[0]->GetChildCount(), 3);
    EXPECT_EQ(fnShapeData(*vecSeas[0], 0).GetTriangleCount(), 2 * 8192);
    EXPECT_EQ(fnShapeData(*vecSeas[0], 2).GetTriangleCount(), 2 * (149 * 149 - 2 * 8192));
}

TEST(LandscapeSeaTest, CollectQuadsKeepsToItsLimitAndToCellsBelowThePoint)
{
    SCacheReset oReset;
    SSeaFixture oFixture;
    // A ridge at i = 5 splits two low halves.
    WorldTestkit_fnSetHeights(*oFixture.poLandscape, [](int _iX, int) { return _iX == 5 ? 10.0f : 0.0f; });
    // Heights of 0 lie under the point's z of 5 and the ridge of 10 lies above it. Cell 4 still
    // counts, because its corners at i = 4 are low; cell 5 has low corners at i = 6, yet the flood
    // does not cross the ridge to get there.
    LandscapeCellSet oCells;
    oFixture.poLandscape->CollectQuads({15.0f, 15.0f, 5.0f}, oCells, UINT_MAX);
    // Cells 0..4 on the near side reach the ridge; the far side is not reached.
    EXPECT_EQ(oCells.size(), 5u * 9u);
    EXPECT_EQ(oCells.count({4, 0}), 1u);
    EXPECT_EQ(oCells.count({5, 0}), 0u);
    // CollectQuads fills the set it is given, so the 45 cells of the first run are removed before
    // the limit is tested.
    oCells.clear();
    oFixture.poLandscape->CollectQuads({15.0f, 15.0f, 5.0f}, oCells, 7);
    EXPECT_EQ(oCells.size(), 7u);

    LandscapeCellSet oCorner = {{0, 0}, {9, 9}};
    oFixture.poLandscape->DilateCells(oCorner);
    // Only the four edge neighbours are added. At (0, 0) the negative ones are dropped, while at
    // (9, 9) index 10 is kept: it is past the last cell but is still a vertex of the 11 a side.
    EXPECT_EQ(oCorner, (LandscapeCellSet{{0, 0}, {0, 1}, {1, 0}, {8, 9}, {9, 8}, {9, 9}, {9, 10}, {10, 9}}));
}

namespace {

// A landscape with a removed block, its junction built (or loaded) by the sea and junction step.
int fnBuildJunction(SSeaFixture& _roFixture)
{
    // Three quads in a row and one on its own give two separate holes. They must be marked before
    // the build, since without a removed quad there is no junction. No sea source is set, so the
    // triangles counted come from the junction alone.
    for (int iX = 3; iX <= 5; ++iX)
        _roFixture.poLandscape->MarkQuadRemoved(iX, 4);
    _roFixture.poLandscape->MarkQuadRemoved(7, 7);
    _roFixture.poLandscape->BuildSeaAndJunction();
    return fnCountShapeTriangles(_roFixture.poLandscape->m_spJunctionNode.get());
}

} // namespace

TEST(LandscapeSeaTest, TheJunctionIsTakenFromTheCacheUntilTheStageChanges)
{
    // Stands outside the three blocks so that the cache lives on from one fixture to the next.
    SCacheReset oReset;
    int iBuilt = 0;
    {
        SSeaFixture oFixture;
        LogCapture oLog;
        iBuilt = fnBuildJunction(oFixture);
        // Without this check, a build that yields no triangles would match the later comparisons
        // with iBuilt just as well.
        EXPECT_GT(iBuilt, 0);
        EXPECT_FALSE(oLog.m_fn_bContains("* using landscape nif cache"));
        EXPECT_EQ(oFixture.poLandscape->m_spJunctionNode->GetParent(), oFixture.spGround.get());
        EXPECT_TRUE(GFHardDriveCache_fnGet()->IsCached(CLandscape::GetJunctionCacheName()));
    }
    {
        SSeaFixture oFixture;
        LogCapture oLog;
        EXPECT_EQ(fnBuildJunction(oFixture), iBuilt);
        EXPECT_TRUE(oLog.m_fn_bContains("* using landscape nif cache"));
        // An empty point list shows that the triangulator did no work, which the log line alone
        // would not prove.
        EXPECT_TRUE(oFixture.poLandscape->GetTriangulator()->GetPoints().empty());
        EXPECT_EQ(oFixture.poLandscape->m_spJunctionNode->GetParent(), oFixture.spGround.get());
    }
    {
        // The stage file changed after the entry was made: built again.
        std::filesystem::last_write_time("stage.xml", std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
        // The new date is set before this fixture is made. Its constructor finds the file and
        // leaves it untouched, so the stage stays an hour newer than the stored junction.
        SSeaFixture oFixture;
        LogCapture oLog;
        EXPECT_EQ(fnBuildJunction(oFixture), iBuilt);
        EXPECT_FALSE(oLog.m_fn_bContains("* using landscape nif cache"));
        EXPECT_FALSE(oFixture.poLandscape->GetTriangulator()->GetPoints().empty());
    }
}

TEST(LandscapeSeaTest, ACorruptJunctionEntryIsTriangulatedAgain)
{
    SCacheReset oReset;
    int iBuilt = 0;
    {
        SSeaFixture oFixture;
        iBuilt = fnBuildJunction(oFixture);
    }
    const auto& roEntries = GFHardDriveCache_fnGet()->GetEntries();
    // With exactly one entry, begin() must be the junction, whose file is damaged below.
    ASSERT_EQ(roEntries.size(), 1u);
    // A copy of the path, because the entry is written again in each pass of the loop.
    const std::string strEntry = roEntries.begin()->second.m_strPath;
    const std::uintmax_t uiSize = std::filesystem::file_size(strEntry);
    // Tries an empty file and one cut in half. The second pass relies on the first having written
    // a whole entry again, which the size check at the end of the pass confirms.
    for (const std::uintmax_t uiKept : {std::uintmax_t{0}, uiSize / 2})
    {
        SCOPED_TRACE(uiKept);
        std::filesystem::resize_file(strEntry, uiKept);
        SSeaFixture oFixture;
        LogCapture oLog;
        EXPECT_EQ(fnBuildJunction(oFixture), iBuilt);
        EXPECT_FALSE(oLog.m_fn_bContains("* using landscape nif cache"));
        // The entry written again is whole.
        EXPECT_EQ(std::filesystem::file_size(GFHardDriveCache_fnGet()->GetEntries().begin()->second.m_strPath), uiSize);
    }
}

TEST(LandscapeSeaTest, WithoutTheCacheTheJunctionIsStillBuiltAndTheLackReported)
{
    SSeaFixture oFixture;
    // The fixture's constructor makes a cache if there is none, so it is deleted only afterwards.
    // From here on the build finds no cache, either to read from or to store in.
    GFHardDriveCache_fnDelete();
    LandscapeReports oReports;
    EXPECT_GT(fnBuildJunction(oFixture), 0);
    EXPECT_TRUE(oReports.m_fn_bRaised("The cache manager is not yet instantiated"));
}
