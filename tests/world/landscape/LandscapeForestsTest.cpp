// Forest placement on hand-set landscapes: the cell map, the two passes, the zones and their
// trees, hedges in the hedged fields.
#include "LandscapeTestSupport.h"

#include "core/tools/Random.h"
#include "render/GFContext.h"
#include "world/scenery/ForestController.h"
#include "world/testkit/ForestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Counts the chance draws of the cell pass (draws between 0 and 1).
class CountingRandom : public CRandomUnique
{
public:
    // The base generator gets the same constant 0 in every run, so the count of draws can be
    // compared with an exact number.
    CountingRandom() : CRandomUnique(0) {}
    float m_fn_fGetFloatRange(float _fA, float _fB) override
    {
        // The exact comparison relies on the cell pass asking for precisely 0 to 1. Draws over
        // other ranges pass through uncounted.
        if (_fA == 0.0f && _fB == 1.0f)
            ++m_iChanceDraws;
        // The base class still supplies the value, so counting does not change the sequence the
        // placement sees.
        return CRandomUnique::m_fn_fGetFloatRange(_fA, _fB);
    }
    int m_iChanceDraws = 0;
};

// Fixture with a flat landscape of 20 x 20 cells at height 10, spanning 1000 to 3000 on both axes.
// A cell is therefore 2000 / 20 = 100 units wide, and cell (x, y) starts at world (1000 + 100x,
// 1000 + 100y).
class LandscapeForestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnUseWorkingFolderAsData();
        WorldTestkit_SLandscapeShape oShape;
        oShape.m_usCells = 20;
        oShape.m_fMinX = 1000.0f;
        oShape.m_fMinY = 1000.0f;
        oShape.m_fMaxX = 3000.0f;
        oShape.m_fMaxY = 3000.0f;
        m_poLandscape = WorldTestkit_fnMakeLandscape(oShape, m_spScene.get());
        WorldTestkit_fnSetHeights(*m_poLandscape, [](int, int) { return 10.0f; });
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 1);
        // A factor of 0 leaves no forest tree live, so live trees can only be hedges unless a test
        // raises it.
        m_poLandscape->m_fLiveTreeRangeFactor = 0.0f;
    }
    // The option is set through a global function and outlives the fixture, so it goes back to 0
    // even after a failed assertion.
    void TearDown() override { StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0); }

    // The cell (x, y) of a world position.
    std::pair<int, int> fnCellOf(const Scene_CPoint3& _roPosition) const
    {
        // Local coordinates count in cells and the cast drops the fraction: world (1250, 1310)
        // becomes local (2.5, 3.1), which is cell (2, 3).
        const Math_CPoint2D oLocal = m_poLandscape->WorldToLocal(_roPosition.x, _roPosition.y);
        return {static_cast<int>(oLocal.x), static_cast<int>(oLocal.y)};
    }
    // Totals the trees over the slots, for checks that do not care which tree type or model a tree
    // has.
    static std::size_t fnCount(const std::vector<std::vector<Scene_CPoint3>>& _rvecLists)
    {
        std::size_t uiCount = 0;
        for (const auto& rvecList : _rvecLists)
            uiCount += rvecList.size();
        return uiCount;
    }
    // Leaves the placement open on purpose: EndForestPlacement empties the cell map, which several
    // tests read after the run.
    void fnRun()
    {
        m_poLandscape->BeginForestPlacement(m_oKit, m_oModels);
        m_poLandscape->RunForestPasses();
    }
    // Field-2 cells in column x, all y.
    void fnHedgedColumn(int _iX)
    {
        // Runs through 20 inclusive, one past the last cell row, 19.
        for (int iY = 0; iY <= 20; ++iY)
            m_poLandscape->SetClimateOverride(_iX, iY, CLIMAT_FIELD2);
    }

    // Members are destroyed in reverse order, so the landscape goes before the scene it was made
    // with, and the reports last.
    LandscapeReports m_oReports;
    Scene_TPointer<Scene_CNode> m_spScene = WorldTestkit_fnMakeScene();
    std::unique_ptr<CLandscape> m_poLandscape;
    // Two tree types here and one model per type below give 2 x 1 = 2 slots, so a slot's index
    // equals the tree type's index.
    ForestDesc::KitDesc m_oKit = WorldTestkit_fnMakeForestKit(2, 1000.0f);
    WorldTestkit_CForestModels m_oModels{2, 1};
};

TEST_F(LandscapeForestsTest, TheCellMapMarksSandAndField1OneField2TwoOthersZero)
{
    m_poLandscape->SetClimateOverride(2, 3, CLIMAT_SAND);
    m_poLandscape->SetClimateOverride(4, 5, CLIMAT_FIELD1);
    m_poLandscape->SetClimateOverride(6, 7, CLIMAT_FIELD2);
    m_poLandscape->BeginForestPlacement(m_oKit, m_oModels);
    const std::vector<std::uint8_t>& rvecMap = m_poLandscape->GetForestCellMap();
    ASSERT_EQ(rvecMap.size(), 400u);
    // The map is indexed by x * 20 + y, so cell (2, 3) is entry 43.
    EXPECT_EQ(rvecMap[2 * 20 + 3], 1);
    EXPECT_EQ(rvecMap[4 * 20 + 5], 1);
    EXPECT_EQ(rvecMap[6 * 20 + 7], 2);
    // The 400 cells less the three set above.
    EXPECT_EQ(std::count(rvecMap.begin(), rvecMap.end(), 0), 397);
    // The slots: (trees of the kit) x models per type, all empty.
    EXPECT_EQ(m_poLandscape->m_vecStaticTrees.size(), 2u);
    EXPECT_EQ(m_poLandscape->m_vecGrassTreeDistances.size(), 2u);
    // Without a stage the kit's density; half the most fields (0.3 of 0.6) leave 1.6 of it.
    EXPECT_FLOAT_EQ(m_poLandscape->m_fForestDensity, 0.15f);
    m_poLandscape->m_fFieldRatio = 0.3f;
    // Placement begins again so that the new field ratio enters the cell chance.
    m_poLandscape->BeginForestPlacement(m_oKit, m_oModels);
    // The cell's area over the zone's, times density and field factor: 10000 x 0.15 / 50000 =
    // 0.03, and 0.03 x 1.6 = 0.048.
    EXPECT_FLOAT_EQ(m_poLandscape->ForestCellChance, 10000.0f * 0.15f / 50000.0f * 1.6f);
    EXPECT_FLOAT_EQ(m_poLandscape->ForestRoadClearance, 0.3f);
    EXPECT_FLOAT_EQ(m_poLandscape->ForestZoneArea, 50000.0f);
    m_poLandscape->EndForestPlacement();
    EXPECT_TRUE(m_poLandscape->GetForestCellMap().empty());
}

// The ground lies at 10, above the band's top of 0 set below, so a successful draw still claims
// nothing and cannot change what later cells see.
TEST_F(LandscapeForestsTest, WithoutSeedsACellBesideAFieldSkipsTheChanceDrawAndEveryOtherFreeCellDrawsOnce)
{
    // No band covers the ground: no zone ever claims a cell, so every cell is visited as it is.
    m_oKit.m_vecClimats.front().m_fAltitudeMax = 0.0f;
    for (int iY = 0; iY <= 20; ++iY)
    {
        m_poLandscape->SetClimateOverride(5, iY, CLIMAT_FIELD1);
        m_poLandscape->SetClimateOverride(15, iY, CLIMAT_SAND);
    }
    // The counter goes in between the start and the passes, so it counts the draws of the passes
    // alone.
    m_poLandscape->BeginForestPlacement(m_oKit, m_oModels);
    auto poCounting = std::make_unique<CountingRandom>();
    // The raw pointer is taken before the move, since the landscape owns the generator afterwards.
    // It is valid only as long as the landscape keeps that generator.
    CountingRandom* poDraws = poCounting.get();
    m_poLandscape->SetForestRandom(std::move(poCounting));
    m_poLandscape->RunForestPasses();
    // 400 cells: 40 taken (field-1 and sand columns), 40 beside the field column.
    EXPECT_EQ(poDraws->m_iChanceDraws, 320);
    EXPECT_TRUE(m_oReports.m_fn_bLogged("bAutomaticForests=1"));
    EXPECT_TRUE(m_oReports.m_fn_bLogged("AddforestinTile1:Time="));
}

// Calls AddForestInTile directly to separate the two uses of it: with the fourth argument false it
// handles a plain cell, with true it grows the zone of the seed whose index comes last.
TEST_F(LandscapeForestsTest, WithSeedsTheCellPassPlantsOnlyHedgesAndEachZoneTakesItsSeedsType)
{
    fnHedgedColumn(3);
    // The culture map is black throughout, the colour of the field type "hedge" in the text below,
    // so the ground of column 3 counts as hedge ground wherever it is sampled.
    WorldTestkit_fnSetCultureMap(*m_poLandscape, WorldTestkit_fnMakeCultureMap(4, 4, [](int, int) { return 0x000000u; }));
    m_poLandscape->LoadFieldCulturesText("<f><h nummap='1' numculture='1' numfieldtype='1'/><m><a name='w' minwidth='1' maxwidth='1'/></m>"
                                         "<c><b name='c' nummap='1'><x name='w'/></b></c><t><e name='hedge' r='0' g='0' b='0'/></t></f>",
                                         "cultures");
    // Seeds are in local cell units: (12.5, 5.5) is the middle of cell (12, 5), at world (2250,
    // 1550).
    m_poLandscape->m_ForestSeeds = {{12.5f, 5.5f}, {12.5f, 15.5f}};
    // Entries pair with the seeds by index. The order is swapped, seed 0 with type 1 and seed 1
    // with type 0, so that mistaking the seed's index for its type would show.
    m_poLandscape->m_ForestTreeType = {1, 0};
    m_poLandscape->BeginForestPlacement(m_oKit, m_oModels);
    for (int iX = 0; iX < 20; ++iX)
        for (int iY = 0; iY < 20; ++iY)
            m_poLandscape->AddForestInTile(iX, iY, false, false, iX * 20 + iY);
    // Only hedges: live and grass trees, never a static one.
    EXPECT_EQ(fnCount(m_poLandscape->m_vecStaticTrees), 0u);
    ASSERT_GT(fnCount(m_poLandscape->m_vecLiveTrees), 0u);
    // A hedge tree is entered in both the live and the grass lists, hence the equal totals.
    EXPECT_EQ(fnCount(m_poLandscape->m_vecLiveTrees), fnCount(m_poLandscape->m_vecGrassTrees));
    // Kept to show below that growing the zones adds no live tree.
    const std::size_t uiHedges = fnCount(m_poLandscape->m_vecLiveTrees);

    m_poLandscape->AddForestInTile(12, 5, false, true, 0);
    EXPECT_EQ(m_poLandscape->m_vecStaticTrees[0].size(), 0u);
    EXPECT_GT(m_poLandscape->m_vecStaticTrees[1].size(), 0u);
    const std::size_t uiFirst = m_poLandscape->m_vecStaticTrees[1].size();
    m_poLandscape->AddForestInTile(12, 15, false, true, 1);
    EXPECT_GT(m_poLandscape->m_vecStaticTrees[0].size(), 0u);
    EXPECT_EQ(m_poLandscape->m_vecStaticTrees[1].size(), uiFirst);
    // With forests 1 every forest tree is static: the hedges are the only live trees.
    EXPECT_EQ(fnCount(m_poLandscape->m_vecLiveTrees), uiHedges);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);
}

// The first seed lies in cell (5, 5) on the slope and the second two columns away on the plateau.
// Both types must still get trees, so the first zone has to find flat cells while competing with
// the second for them.
TEST_F(LandscapeForestsTest, TwoZonesNeverShareACellAndZonesKeepOffSteepCellsAndTheRoad)
{
    // Steep ground (normal z about 0.64) in the columns below 6.
    WorldTestkit_fnSetHeights(*m_poLandscape, [](int _iX, int) { return _iX < 6 ? 130.0f * static_cast<float>(_iX) : 780.0f; });
    // The slope was set after the landscape was made, and the steepness check reads the cell
    // normals, so they are recomputed before the run.
    m_poLandscape->ComputeCellNormals();
    WorldTestkit_fnAddStraightRoad(*m_poLandscape, {2000.0f, 1000.0f, 0.0f}, {2000.0f, 3000.0f, 0.0f}, 2.0f);
    m_poLandscape->m_ForestSeeds = {{5.0f, 5.0f}, {7.0f, 5.0f}};
    m_poLandscape->m_ForestTreeType = {0, 1};
    fnRun();
    const Scene_CPoint3* poNormals = m_poLandscape->GetCellNormals();
    std::set<std::pair<int, int>> setCells[2];
    for (int iType = 0; iType < 2; ++iType)
    {
        ASSERT_FALSE(m_poLandscape->m_vecStaticTrees[static_cast<std::size_t>(iType)].empty());
        for (const Scene_CPoint3& roTree : m_poLandscape->m_vecStaticTrees[static_cast<std::size_t>(iType)])
        {
            const auto [iX, iY] = fnCellOf(roTree);
            setCells[iType].insert({iX, iY});
            // Normals use the same layout as the cell map, y + x * 20.
            EXPECT_GE(poNormals[iY + iX * 20].z, 0.8f) << iX << "," << iY;
            // A tree must keep the clearance plus half its box's width from the road. Both sides
            // are compared squared, and a cell without road points yields FLT_MAX, which passes.
            const float fClear = m_poLandscape->ForestRoadClearance + 0.5f * m_oModels.m_oBox.x;
            EXPECT_GE(m_poLandscape->GetSqrDistanceToRoad(iX, iY, roTree), fClear * fClear);
        }
    }
    // One direction is enough, as a cell shared by both sets would be found from either.
    for (const auto& roCell : setCells[1])
        EXPECT_EQ(setCells[0].count(roCell), 0u) << roCell.first << "," << roCell.second;
    // Every cell either zone holds is taken in the map.
    for (const auto& rsetCells : setCells)
        for (const auto& [iX, iY] : rsetCells)
            EXPECT_EQ(m_poLandscape->GetForestCellMap()[static_cast<std::size_t>(iX * 20 + iY)] & 1, 1);
}

TEST_F(LandscapeForestsTest, AZoneClaimsTheKitsZoneAreaAndAtLeastItsOwnCell)
{
    // Cells of 100 x 100: a seed's zone on flat open ground claims zone area / 10000 cells, and a
    // zone smaller than a cell still claims the cell it starts in.
    const struct
    {
        float m_fZoneArea;
        long m_lCells;
    } aoCases[] = {{50000.0f, 5}, {30000.0f, 3}, {3000.0f, 1}};
    for (const auto& roCase : aoCases)
    {
        // Set in the kit before the run, because BeginForestPlacement takes the zone area from
        // there.
        m_oKit.m_fZoneArea = roCase.m_fZoneArea;
        m_poLandscape->m_ForestSeeds = {{10.0f, 10.0f}};
        m_poLandscape->m_ForestTreeType = {0};
        fnRun();
        EXPECT_FLOAT_EQ(m_poLandscape->ForestZoneArea, roCase.m_fZoneArea);
        // This refers to the landscape's own map, so it must be read before EndForestPlacement
        // empties it at the end of the loop.
        const std::vector<std::uint8_t>& rvecMap = m_poLandscape->GetForestCellMap();
        // The ground has no sand or fields here, so the ones in the map come from the zone alone.
        EXPECT_EQ(std::count(rvecMap.begin(), rvecMap.end(), 1), roCase.m_lCells) << roCase.m_fZoneArea;
        std::set<std::pair<int, int>> setCells;
        for (const Scene_CPoint3& roTree : m_poLandscape->m_vecStaticTrees[0])
            setCells.insert(fnCellOf(roTree));
        // Each claimed cell must also hold a tree, and no tree may stand outside the claimed
        // cells.
        EXPECT_EQ(static_cast<long>(setCells.size()), roCase.m_lCells) << roCase.m_fZoneArea;
        m_poLandscape->EndForestPlacement();
    }
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);
}

TEST_F(LandscapeForestsTest, ATreeWhoseFootprintHalfAndClearanceExceedItsRoadDistanceIsRejected)
{
    // A road across the middle: with a box of 40 (half 20) no tree stands within 20.3 of it.
    WorldTestkit_fnAddStraightRoad(*m_poLandscape, {1000.0f, 2000.0f, 0.0f}, {3000.0f, 2000.0f, 0.0f}, 1.0f);
    m_oModels.m_oBox = {40.0f, 10.0f, 12.0f};
    // Local (10, 10) is world (2000, 2000), on the road itself, so the zone starts where trees
    // have to be rejected.
    m_poLandscape->m_ForestSeeds = {{10.0f, 10.0f}};
    m_poLandscape->m_ForestTreeType = {0};
    fnRun();
    ASSERT_FALSE(m_poLandscape->m_vecStaticTrees[0].empty());
    // Distances are measured to the road's points and not to the line between them, so a tree
    // between two points may stand slightly nearer than 20.3; the 0.5 allows for that.
    for (const Scene_CPoint3& roTree : m_poLandscape->m_vecStaticTrees[0])
        EXPECT_GE(std::fabs(roTree.y - 2000.0f), 20.3f - 0.5f) << roTree.y;
    float fNearest = FLT_MAX;
    for (const Scene_CPoint3& roTree : m_poLandscape->m_vecStaticTrees[0])
        fNearest = std::min(fNearest, std::fabs(roTree.y - 2000.0f));
    // The upper bound shows that trees do grow close to the limit. Without it, a zone kept far
    // from the road would pass too.
    EXPECT_LT(fNearest, 30.0f);
}

TEST_F(LandscapeForestsTest, LiveTreesStandNearTheRoadAndOnForestEdgesWhenForestsIsTwo)
{
    // Replaces the fixture's 0, which would leave the live list empty.
    m_poLandscape->m_fLiveTreeRangeFactor = 15.0f;
    WorldTestkit_fnAddStraightRoad(*m_poLandscape, {2000.0f, 1000.0f, 0.0f}, {2000.0f, 3000.0f, 0.0f}, 2.0f);
    m_poLandscape->m_ForestSeeds = {{10.0f, 10.0f}};
    m_poLandscape->m_ForestTreeType = {0};
    fnRun();
    ASSERT_FALSE(m_poLandscape->m_vecLiveTrees[0].empty());
    ASSERT_FALSE(m_poLandscape->m_vecStaticTrees[0].empty());
    // Within size x 15 / 3 = 15 of the road every tree is live; beyond sqrt(10) x 15 none is.
    for (const Scene_CPoint3& roTree : m_poLandscape->m_vecStaticTrees[0])
        EXPECT_GE(std::fabs(roTree.x - 2000.0f), 15.0f - 1.0f);
    // The outer limit is about 47.4 + 1 = 48.4. Between the two limits a tree may be of either
    // kind, so neither loop says anything about that stretch.
    for (const Scene_CPoint3& roTree : m_poLandscape->m_vecLiveTrees[0])
        EXPECT_LT(std::fabs(roTree.x - 2000.0f), std::sqrt(10.0f) * 15.0f + 1.0f);
    // Live trees nearer than 20 also carry grass, with their distance.
    ASSERT_EQ(m_poLandscape->m_vecGrassTrees[0].size(), m_poLandscape->m_vecGrassTreeDistances[0].size());
    for (std::size_t i = 0; i < m_poLandscape->m_vecGrassTrees[0].size(); ++i)
        EXPECT_LT(m_poLandscape->m_vecGrassTreeDistances[0][i], 20.0f);
}

TEST_F(LandscapeForestsTest, BadRatesAMissingModelAndAFootprintOfZeroAreReported)
{
    // Rates that never exceed the draw: the band's first type.
    m_oKit.m_vecClimats.front().m_vecRates = {0.0f, 0.0f};
    // Type 1 comes first, so falling back to the band's first entry can be told from falling back
    // to type 0.
    m_oKit.m_vecClimats.front().m_vecTrees = {1, 0};
    m_poLandscape->m_ForestSeeds = {{5.0f, 5.0f}};
    // A type of -1 leaves the choice to the band's rates instead of fixing it for the seed.
    m_poLandscape->m_ForestTreeType = {-1};
    fnRun();
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Pb de rates"));
    EXPECT_TRUE(m_poLandscape->m_vecStaticTrees[0].empty());
    EXPECT_FALSE(m_poLandscape->m_vecStaticTrees[1].empty());

    // A missing model: reported, the zone's cells stay taken.
    m_oModels.m_vecPresent[1] = false;
    m_poLandscape->m_ForestSeeds = {{15.0f, 15.0f}};
    m_poLandscape->m_ForestTreeType = {1};
    fnRun();
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Tree type not loaded"));
    // The run before filled this list, so finding it empty also shows that a new run does not keep
    // old trees.
    EXPECT_TRUE(m_poLandscape->m_vecStaticTrees[1].empty());
    EXPECT_EQ(m_poLandscape->GetForestCellMap()[15 * 20 + 15] & 1, 1);

    // A footprint of 0 never covers its zone: the zone ends, reported once for the model.
    m_oModels.m_vecPresent[1] = true;
    m_oModels.m_vecFootprints[0] = 0.0f;
    // Two zones of the same type meet the same faulty model, yet the count below allows one
    // report.
    m_poLandscape->m_ForestSeeds = {{3.0f, 3.0f}, {16.0f, 4.0f}};
    m_poLandscape->m_ForestTreeType = {0, 0};
    fnRun();
    EXPECT_EQ(m_oReports.m_fn_uiRaised("Tree model 0 has no footprint"), 1u);
    EXPECT_TRUE(m_poLandscape->m_vecStaticTrees[0].empty());
}

TEST_F(LandscapeForestsTest, RoadDistancesComeFromTheCellsFourVertices)
{
    // With no road point at the cell's corners the distance is FLT_MAX, so any comparison treats
    // the road as far away.
    EXPECT_EQ(m_poLandscape->GetSqrDistanceToRoad(3, 3, {1300.0f, 1300.0f, 0.0f}), FLT_MAX);
    EXPECT_TRUE(m_poLandscape->IsFarFromRoadPoints(3, 3, 2000.0f));
    m_poLandscape->GetVertexInfo(4, 3).m_vecRoadPoints.push_back({1320.0f, 1300.0f});
    m_poLandscape->GetVertexInfo(4, 4).m_vecRoadPoints.push_back({1310.0f, 1300.0f});
    // Vertex (5, 5) is no corner of cell (3, 3). Its point lies exactly on the queried position,
    // so using it would give 0 instead of 100.
    m_poLandscape->GetVertexInfo(5, 5).m_vecRoadPoints.push_back({1300.0f, 1300.0f});
    // The corner points are 20 and 10 away; the nearer one wins, and 10 squared is 100.
    EXPECT_FLOAT_EQ(m_poLandscape->GetSqrDistanceToRoad(3, 3, {1300.0f, 1300.0f, 0.0f}), 100.0f);
    // IsFarFromRoadPoints reads this list of the landscape, not the vertices' points. The new
    // point is 30 from the cell's low corner (1300, 1300): near for a limit of 31, far for 30, so
    // a distance equal to the limit counts as far.
    m_poLandscape->m_vecRoadPoints.push_back({1330.0f, 1300.0f});
    EXPECT_FALSE(m_poLandscape->IsFarFromRoadPoints(3, 3, 31.0f));
    EXPECT_TRUE(m_poLandscape->IsFarFromRoadPoints(3, 3, 30.0f));
    // The far corners of the last cell lie outside the grid: reported, the others still count.
    m_poLandscape->GetVertexInfo(20, 20).m_vecRoadPoints.push_back({3000.0f, 3000.0f});
    EXPECT_FLOAT_EQ(m_poLandscape->GetSqrDistanceToRoad(20, 20, {3000.0f, 2990.0f, 0.0f}), 100.0f);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Bad locals coords!!!"));
}

// Guards the order of the random draws: adding, dropping or moving one in the placement can shift
// the trees after it. No seeds are set, so the forests come from the cell pass.
TEST_F(LandscapeForestsTest, TreePositionsOfAFixtureStageEqualTheGoldenList)
{
    m_poLandscape->m_fLiveTreeRangeFactor = 15.0f;
    WorldTestkit_fnAddStraightRoad(*m_poLandscape, {1000.0f, 1400.0f, 0.0f}, {3000.0f, 2600.0f, 0.0f}, 2.0f);
    for (int iY = 0; iY <= 20; ++iY)
        m_poLandscape->SetClimateOverride(17, iY, CLIMAT_FIELD1);
    fnRun();
    std::vector<Scene_CPoint3> vecTrees;
    // Static lists come before live ones, slot by slot; the golden positions depend on this order.
    for (const auto* pvecLists : {&m_poLandscape->m_vecStaticTrees, &m_poLandscape->m_vecLiveTrees})
        for (const auto& rvecList : *pvecLists)
            vecTrees.insert(vecTrees.end(), rvecList.begin(), rvecList.end());
    // The same seed-0 draws always give these trees, in this order.
    const Scene_CPoint3 aoGolden[] = {{1640.057f, 2726.819f, 0.0f}, {1721.874f, 2829.845f, 0.0f}, {1539.093f, 2854.967f, 0.0f},
                                      {1540.063f, 2888.710f, 0.0f}, {1789.552f, 2771.476f, 0.0f}, {1666.582f, 2873.528f, 0.0f}};
    // The total covers every tree, while only the first six positions are compared.
    ASSERT_EQ(vecTrees.size(), 30436u);
    for (std::size_t i = 0; i < std::size(aoGolden); ++i)
    {
        // The golden coordinates are rounded to three decimals, hence the tolerance.
        EXPECT_NEAR(vecTrees[i].x, aoGolden[i].x, 0.002f) << i;
        EXPECT_NEAR(vecTrees[i].y, aoGolden[i].y, 0.002f) << i;
        // Height is checked against the flat ground at 10; the z of the golden entries is not
        // used.
        EXPECT_EQ(vecTrees[i].z, 10.0f) << i;
    }
}

} // namespace

namespace {

// The game's forest controller seen through the landscape: its models' footprints and boxes
// drive the placement of a zone.
TEST(LandscapeControllerModelsTest, TheGamesModelsPlaceAZone)
{
    LandscapeReports oReports;
    const std::string strGame = std::string(VZV_GAME_DIR) + "/";
    StageBuilder_SetDataPath(strGame);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 1);
    const ForestDesc oDesc(strGame + ForestDesc::s_szFileName);
    // Declared before the controller that targets it, so it is released after the controller is
    // gone.
    Scene_TPointer<Scene_CNode> spForests = new Scene_CNode();
    ForestController oController;
    oController.SetTarget(spForests.get());
    const ForestDesc::KitDesc* poKit = oController.LoadRessources(oDesc, oDesc.fnGetDefaultKit(), {0});
    // Stops the test before the kit is dereferenced below.
    ASSERT_NE(poKit, nullptr);
    const LandscapeControllerModels oModels(oController);
    ASSERT_TRUE(oModels.HasModel(0));
    // The radius is stored as a double, and the same narrowing to float makes exact equality fair.
    EXPECT_EQ(oModels.GetFootprintSize(0), static_cast<float>(oDesc.GetTree(poKit->m_vecTrees[0])->m_dRadius));
    EXPECT_GT(oModels.GetBoundingBoxSize(0).z, 1.0f);
    // The count itself is one past the last valid index and must be refused.
    EXPECT_FALSE(oModels.HasModel(oModels.GetNumModels()));
    EXPECT_EQ(oModels.GetTreeShadeSize(-1), 70);

    Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    WorldTestkit_SLandscapeShape oShape;
    // 10 cells over 1000 units keep the cell width of 100.
    oShape.m_usCells = 10;
    oShape.m_fMinX = oShape.m_fMinY = 1000.0f;
    oShape.m_fMaxX = oShape.m_fMaxY = 2000.0f;
    std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, spScene.get());
    poLandscape->m_ForestSeeds = {{5.0f, 5.0f}};
    poLandscape->m_ForestTreeType = {0};
    poLandscape->BeginForestPlacement(*poKit, oModels);
    poLandscape->RunForestPasses();
    poLandscape->EndForestPlacement();
    // The trees outlast EndForestPlacement, and this check protects the access to slot 0 that
    // follows.
    ASSERT_FALSE(poLandscape->m_vecStaticTrees.empty());
    EXPECT_GT(poLandscape->m_vecStaticTrees[0].size(), 100u);
    // A plain TEST has no TearDown, so the global option is put back by hand.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
}

} // namespace
