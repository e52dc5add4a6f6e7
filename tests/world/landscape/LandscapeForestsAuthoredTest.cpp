// Forest placement on a stage of the season (from Augsburg, Bavarian hills): how much forest the
// road sees, hedges along the hedged-field strips, and crops in rows.
#include "LandscapeTestSupport.h"

#include "render/GFContext.h"
#include "world/testkit/ForestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Forest placement run on a stage of the season, static forests only (the live trees are then
// exactly the hedges).
void fnPlaceForests(const std::string& _strStage, WorldTestkit_SAuthoredForests& _roStage)
{
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 2);
    GFContext::GetInstance().m_ucGrass = 1;
    const bool bPrepared = WorldTestkit_fnPrepareAuthoredForests(std::string(VZV_GAME_DIR) + "/TQ_Stages/" + _strStage + ".xml",
                                                                 std::string(VZV_GAME_DIR) + "/", _roStage);
    if (bPrepared)
    {
        CLandscape& roLandscape = *_roStage.m_poLandscape;
        roLandscape.m_fLiveTreeRangeFactor = 0.0f;
        roLandscape.BeginForestPlacement(_roStage.m_oKit, *_roStage.m_poModels);
        roLandscape.RunForestPasses();
        roLandscape.EndForestPlacement();
    }
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
    GFContext::GetInstance().m_ucGrass = 0;
    ASSERT_TRUE(bPrepared) << _strStage;
}

std::pair<int, int> fnCellOf(const CLandscape& _roLandscape, const Scene_CPoint3& _roPosition)
{
    const Math_CPoint2D oLocal = _roLandscape.WorldToLocal(_roPosition.x, _roPosition.y);
    return {static_cast<int>(oLocal.x), static_cast<int>(oLocal.y)};
}

// The share of the cells within 2000 of the road that hold a forest tree; -1 when the road sees
// too few cells to tell.
float fnForestCover(const CLandscape& _roLandscape)
{
    std::set<std::pair<int, int>> setForest;
    for (const auto& rvecTrees : _roLandscape.m_vecStaticTrees)
        for (const Scene_CPoint3& roTree : rvecTrees)
            setForest.insert(fnCellOf(_roLandscape, roTree));
    int iNear = 0;
    int iWooded = 0;
    for (int iX = 0; iX < _roLandscape.m_iNumCellsX; ++iX)
        for (int iY = 0; iY < _roLandscape.m_iNumCellsY; ++iY)
            if (!_roLandscape.IsFarFromRoadPoints(iX, iY, 2000.0f))
            {
                ++iNear;
                iWooded += setForest.count({iX, iY}) != 0 ? 1 : 0;
            }
    return iNear > 1000 ? static_cast<float>(iWooded) / static_cast<float>(iNear) : -1.0f;
}

TEST(LandscapeForestsAuthoredTest, ForestsCoverPartOfTheRoadsSurroundingsHedgesFollowTheStripsAndCropsGrowInRows)
{
    LandscapeReports oReports;
    WorldTestkit_SAuthoredForests oStage;
    ASSERT_NO_FATAL_FAILURE(fnPlaceForests("top_race106_stage_2", oStage));
    CLandscape& roLandscape = *oStage.m_poLandscape;
    const auto fnCell = [&](const Scene_CPoint3& _roPosition) { return fnCellOf(roLandscape, _roPosition); };

    // Forest cover of the cells within 2000 of the road.
    const float fCover = fnForestCover(roLandscape);
    EXPECT_GE(fCover, 0.05f);
    EXPECT_LE(fCover, 0.35f);

    // Hedges: in or beside a hedged-field cell (the strips), on hedge ground of the culture map.
    std::size_t uiHedges = 0;
    std::size_t uiBesideStrips = 0;
    for (const auto& rvecTrees : roLandscape.m_vecLiveTrees)
        for (const Scene_CPoint3& roTree : rvecTrees)
        {
            ++uiHedges;
            EXPECT_EQ(roLandscape.GetFieldCultureAt(roTree), 0);
            const auto [iX, iY] = fnCell(roTree);
            bool bBeside = false;
            for (int iDX = -2; iDX <= 2; ++iDX)
                for (int iDY = -2; iDY <= 2; ++iDY)
                    bBeside = bBeside || roLandscape.GetMapValue(iX + iDX, iY + iDY) == CLIMAT_FIELD2;
            uiBesideStrips += bBeside ? 1 : 0;
        }
    ASSERT_GT(uiHedges, 100u);
    EXPECT_GE(uiBesideStrips * 10, uiHedges * 9);

    // Crops in rows: a culture planting every third step (0.5 a step) keeps its blades within the
    // jitter (0.55) of its rows, 1.5 apart across the cell.
    const std::vector<GrassLayer>& rvecBlades = roLandscape.m_vecFieldGrassBlades;
    ASSERT_GT(rvecBlades.size(), 1000u);
    const std::vector<LandscapeFieldMap>& rvecMaps = roLandscape.GetFieldMaps();
    std::size_t uiMaize = 0;
    for (const GrassLayer& roBlade : rvecBlades)
    {
        const int iMap = roBlade.m_ucMap & GrassLayer::s_ucMapIndex;
        ASSERT_LT(static_cast<std::size_t>(iMap), rvecMaps.size());
        if (rvecMaps[static_cast<std::size_t>(iMap)].m_strName != "maize")
            continue;
        const Math_CPoint2D oLocal = roLandscape.WorldToLocal(roBlade.m_afPosition[0], roBlade.m_afPosition[1]);
        const float fInCell = (oLocal.x - std::floor(oLocal.x)) * roLandscape.m_fCellSizeX;
        if (fInCell < 1.0f || fInCell > roLandscape.m_fCellSizeX - 1.0f)
            continue;
        const float fStep = roLandscape.m_fCellSizeX / std::floor(2.0f * roLandscape.m_fCellSizeX);
        const float fRow = fInCell / (3.0f * fStep);
        EXPECT_LE(std::fabs(fRow - std::round(fRow)) * 3.0f * fStep, 0.56f) << fInCell;
        ++uiMaize;
    }
    EXPECT_GT(uiMaize, 100u);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

// The forest cover near the road by relief: the open farmland of the northern plains (fields and
// the copses beside them; Flanders and the Loire a tenth of their land in woods or a little
// more), the wooded hills of southern Germany and the Low Countries' uplands, and the Alps below
// the tree line.
TEST(LandscapeForestsAuthoredTest, TheForestCoverNearTheRoadSuitsTheStagesRelief)
{
    const struct
    {
        const char* m_szStage;
        const char* m_szKind;
        float m_fMin;
        float m_fMax;
    } aoCases[] = {
        {"top_race100_stage_1", "flat, Douai", 0.15f, 0.35f},
        {"top_race68_stage_1", "flat, Leuven", 0.10f, 0.35f},
        {"top_race511_stage_1", "flat, Blois", 0.10f, 0.35f},
        {"top_race106_stage_2", "hilly, Augsburg", 0.08f, 0.30f},
        {"top_race87_stage_1", "hilly, Sittard", 0.08f, 0.30f},
        {"top_race168_stage_5", "mountain, St. Anton", 0.15f, 0.35f},
    };
    for (const auto& roCase : aoCases)
    {
        LandscapeReports oReports;
        WorldTestkit_SAuthoredForests oStage;
        ASSERT_NO_FATAL_FAILURE(fnPlaceForests(roCase.m_szStage, oStage));
        const float fCover = fnForestCover(*oStage.m_poLandscape);
        EXPECT_GE(fCover, roCase.m_fMin) << roCase.m_szKind;
        EXPECT_LE(fCover, roCase.m_fMax) << roCase.m_szKind;
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << roCase.m_szKind;
    }
}

} // namespace
