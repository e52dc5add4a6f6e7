// The newer terrain modeller: the votes of roads, the ridge lines, the blend discs and the terrain
// grown without inputs, on small grids of 10-unit cells.
#include "../LandscapeTestSupport.h"
#include "core/tools/Random.h"
#include "world/landscape/Modeller/LandscapeModeller_TQ7.h"
#include "world/landscape/Modeller/SubdivideAndDisplace.h"
#include "world/testkit/StageInputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// An N x N grid of 10-unit cells from the origin, modelled at scale 0.2 with the stage's inputs.
struct TQ7Grid
{
    int m_iN;
    std::vector<float> m_vecHeights;
    Scene_TPointer<CStageData> m_spStage;
    std::vector<CLandscapeConstraint*> m_vecConstraints;
    LandscapeModeller_TQ7 m_oModeller;

    // The modeller keeps pointers into this object: the heights buffer, the constraint list and
    // the stage's networks. A copied or moved grid would leave its modeller pointing at the old
    // one, so build each grid in place.
    explicit TQ7Grid(int _iN, const WorldTestkit_SStageInputs& _roInputs = {}, float _fHeight = 0.0f)
        : m_iN(_iN), m_vecHeights(static_cast<std::size_t>(_iN * _iN), _fHeight), m_spStage(WorldTestkit_fnMakeStage(_roInputs))
    {
        // N vertices span N - 1 cells, so the box runs from 0 to 100 for 11 vertices and to 320
        // for 33. That makes vertex (x, y) stand at (10x, 10y) in the world.
        const float fExtent = 10.0f * static_cast<float>(_iN - 1);
        m_oModeller.SetBoundingBox({0.0f, 0.0f, 0.0f}, {fExtent, fExtent, 0.0f});
        m_oModeller.SetScale(0.2f);
        m_oModeller.SetRoadNetwork(m_spStage->fnGetRoadNetwork());
        m_oModeller.SetRiverNetwork(m_spStage->fnGetRiverNetwork());
        m_oModeller.SetMountainRidgeNetwork(m_spStage->fnGetMountainRidgeNetwork());
        for (int i = 0; i < m_spStage->fnGetNumLandscapeConstraints(); ++i)
            m_vecConstraints.push_back(m_spStage->fnGetLandscapeConstraint(i));
        // The address of the member is handed over, not a temporary list, so the list lives as
        // long as the modeller that reads it.
        m_oModeller.SetLandscapeConstraints(&m_vecConstraints);
        m_oModeller.SetData(m_vecHeights.data(), _iN, _iN);
    }
    // x is the major index: on an 11 x 11 grid, At(5, 6) reads element 5 x 11 + 6 = 61. Heights
    // and states share this layout.
    float At(int _iX, int _iY) const { return m_vecHeights[static_cast<std::size_t>(_iX * m_iN + _iY)]; }
    int State(int _iX, int _iY) const { return m_oModeller.GetComputeStates()[static_cast<std::size_t>(_iX * m_iN + _iY)]; }
    // One road whose single segment's samples start at these points.
    void AddRoad(const std::vector<Scene_CPoint3>& _rvecPoints)
    {
        std::vector<WorldTestkit_SImprintSample> vecSamples;
        // The sample's second point lies 1000 units further along y, far outside the 100-unit
        // grids used for roads here, so the votes seen in the tests come from the first points.
        for (const Scene_CPoint3& roPoint : _rvecPoints)
            vecSamples.push_back({roPoint, roPoint + Scene_CPoint3{0.0f, 1000.0f, 0.0f}});
        WorldTestkit_fnAddImprintRoad(*m_spStage, {vecSamples});
    }
    // The roads' votes alone, resolved.
    void VoteRoads()
    {
        // The order matters: the votes need their storage before roads add to it, and heights and
        // LCS_DONE states appear when the sums are resolved. Call AddRoad before this.
        m_oModeller.AllocateVotes();
        m_oModeller.ImprintRoads();
        m_oModeller.ResolveInfluences();
    }
    int CountDone() const
    {
        int iDone = 0;
        for (int iState : m_oModeller.GetComputeStates())
            iDone += iState == LCS_DONE;
        return iDone;
    }
};

} // namespace

TEST(LandscapeModellerTQ7, WithoutInputsBothPassesGrowTheTerrainFromTheCornersAsTheyAre)
{
    // A power of two plus one (16 + 1), so halving the square lands on vertices down to single
    // cells; its middle is vertex 8.
    constexpr int s_iN = 17;
    TQ7Grid oGrid(s_iN);
    LandscapeReports oReports;
    oGrid.m_oModeller.Model();
    // The corners are read as sources while still LCS_NONE, which raises this message. The run
    // goes on with their heights of 0.
    EXPECT_TRUE(oReports.m_fn_bRaised("Le sommet est utilis\xe9 pour un subdivide, mais n'a pas encore \xe9t\xe9 calcul\xe9"));
    EXPECT_FALSE(oReports.m_fn_bRaised("no road network"));

    // The same two passes by hand: the default generator, 0.2 x 10 x 1 per cell.
    std::vector<float> vecHeights(static_cast<std::size_t>(s_iN * s_iN), 0.0f);
    std::vector<int> vecStates(vecHeights.size(), LCS_NONE);
    DataAccessor oAccessor(vecHeights.data(), vecStates.data(), s_iN, s_iN);
    // One generator serves both passes, so the second goes on drawing where the first stopped.
    // Creating it inside the loop would repeat the same draws and the heights would no longer
    // match.
    CRandomUnique oRandom;
    for (int iPass = 0; iPass < 2; ++iPass)
    {
        // States are cleared between passes but heights are kept, so the second pass starts from
        // the terrain the first one left.
        std::fill(vecStates.begin(), vecStates.end(), LCS_NONE);
        SubdivideAndDisplace oRun(s_iN, &oAccessor);
        oRun.PropagateFromFixed(oRandom, 2.0f);
        oRun.Subdivide(0, 0, s_iN - 1, s_iN - 1, oRandom, 2.0f);
    }
    // The comparison is exact, with no tolerance: the modeller has to make the same draws in the
    // same order as the passes above.
    EXPECT_EQ(oGrid.m_vecHeights, vecHeights);
    EXPECT_EQ(oGrid.At(0, 0), 0.0f);
    EXPECT_EQ(oGrid.At(s_iN - 1, s_iN - 1), 0.0f);
    EXPECT_NE(oGrid.At(8, 8), 0.0f);
    // Everything but the corners, which nothing computes.
    EXPECT_EQ(oGrid.CountDone(), s_iN * s_iN - 4);
    EXPECT_EQ(oGrid.State(0, s_iN - 1), LCS_NONE);
}

TEST(LandscapeModellerTQ7, RoadPointsVoteTheirOwnHeightsByInverseCubedDistance)
{
    {
        // Equal distances: the mean, in the road's own (scene) heights.
        TQ7Grid oGrid(11);
        // Vertex (5, 5) is at (50, 50), 3 units from both points, so both weigh 1 / 27 and the
        // result is (10 + 20) / 2 = 15. The scale of 0.2 is not applied to road heights.
        oGrid.AddRoad({{47.0f, 50.0f, 10.0f}, {53.0f, 50.0f, 20.0f}});
        oGrid.VoteRoads();
        EXPECT_FLOAT_EQ(oGrid.At(5, 5), 15.0f);
        EXPECT_EQ(oGrid.State(5, 5), LCS_DONE);
        // Vertex (0, 0) is about 69 units from the nearer point, beyond the reach of 60, so its
        // state stays untouched.
        EXPECT_EQ(oGrid.State(0, 0), LCS_NONE);
    }
    {
        // A point on a vertex outweighs one 5 units away (k / 1e-21 against 1 / 125).
        TQ7Grid oGrid(11);
        oGrid.AddRoad({{30.0f, 30.0f, 7.0f}, {35.0f, 30.0f, 100.0f}});
        oGrid.VoteRoads();
        EXPECT_NEAR(oGrid.At(3, 3), 7.0f, 1e-6f);
        // Vertex (4, 3) is 10 units from the first point and 5 from the second, so the weights are
        // 1 / 1000 and 1 / 125, or 1 to 8: (7 + 8 x 100) / 9.
        EXPECT_NEAR(oGrid.At(4, 3), 807.0f / 9.0f, 1e-3f);
    }
    {
        // The window leaves out the grid's last column and row.
        TQ7Grid oGrid(11);
        // Vertices (9, 9) and (10, 10) are equally far from this point, about 7 units. The first
        // gets a vote and the second does not, so distance alone does not decide.
        oGrid.AddRoad({{95.0f, 95.0f, 5.0f}});
        oGrid.VoteRoads();
        EXPECT_EQ(oGrid.State(9, 9), LCS_DONE);
        for (int i = 0; i < 11; ++i)
        {
            EXPECT_EQ(oGrid.State(10, i), LCS_NONE) << i;
            EXPECT_EQ(oGrid.State(i, 10), LCS_NONE) << i;
        }
    }
    {
        // A point outside the bounds reaches the border vertices within 60 of it.
        TQ7Grid oGrid(11);
        oGrid.AddRoad({{-30.0f, 50.0f, 9.0f}});
        oGrid.VoteRoads();
        // The vertex is 30 units from the point. With a single voter the weight cancels out and
        // the height is the road's own. Vertex (3, 5), at exactly 60, gets nothing.
        EXPECT_FLOAT_EQ(oGrid.At(0, 5), 9.0f);
        EXPECT_EQ(oGrid.State(3, 5), LCS_NONE);
    }
}

TEST(LandscapeModellerTQ7, WithoutARoadNetworkItIsReportedAndNoVertexGetsAVote)
{
    TQ7Grid oGrid(5);
    // Replaces the network the constructor had set, so that the missing one is met inside
    // ImprintRoads, after the votes were allocated.
    oGrid.m_oModeller.SetRoadNetwork(nullptr);
    LandscapeReports oReports;
    oGrid.VoteRoads();
    EXPECT_TRUE(oReports.m_fn_bRaised("no road network"));
    // Resolving votes whose weights are all 0 must leave the states alone rather than divide by
    // the zero weight.
    EXPECT_EQ(oGrid.CountDone(), 0);
    for (const LandscapeModeller_TQ7::Votes& roVotes : oGrid.m_oModeller.GetVotes())
        EXPECT_EQ(roVotes.m_fWeights, 0.0f);
}

TEST(LandscapeModellerTQ7, ARidgeLineIsDrawnOnlyInsideTheGridAndOverMoreThanACell)
{
    // The 33-vertex grid spans 0 to 320, so 0 and 320 are its borders. In the last case the line
    // is 5 units long, half a cell.
    const struct
    {
        Scene_CPoint3 m_oA;
        Scene_CPoint3 m_oB;
        const char* m_szCase;
    } aoNothing[] = {
        {{0.0f, 160.0f, 500.0f}, {160.0f, 160.0f, 500.0f}, "an end on the border"},
        {{-50.0f, 160.0f, 500.0f}, {160.0f, 160.0f, 500.0f}, "an end outside the bounds"},
        {{100.0f, 100.0f, 500.0f}, {100.0f, 320.0f, 500.0f}, "an end on the far border"},
        {{100.0f, 160.0f, 500.0f}, {105.0f, 160.0f, 500.0f}, "shorter than a cell"},
    };
    for (const auto& roCase : aoNothing)
    {
        // A new grid for each case, so that vertices marked by one line cannot hide the outcome of
        // the next.
        TQ7Grid oGrid(33);
        oGrid.m_oModeller.DisplaceRidgeLine(roCase.m_oA, roCase.m_oB, 0.5f);
        EXPECT_EQ(oGrid.CountDone(), 0) << roCase.m_szCase;
    }

    TQ7Grid oGrid(33);
    // In grid units the line runs from (5, 16) to (25, 16), 200 world units long, with its middle
    // at vertex 15. Along a straight row, a marked vertex off y = 16 would be an error.
    oGrid.m_oModeller.DisplaceRidgeLine({50.0f, 160.0f, 1000.0f}, {250.0f, 160.0f, 1000.0f}, 0.5f);
    EXPECT_GT(oGrid.CountDone(), 10);
    for (int iX = 0; iX < 33; ++iX)
        for (int iY = 0; iY < 33; ++iY)
            if (oGrid.State(iX, iY) == LCS_DONE)
            {
                EXPECT_EQ(iY, 16);
                EXPECT_TRUE(iX >= 5 && iX <= 25) << iX;
            }
    // The middle: 0.2 x (1000 +/- 200 x 0.5 / 2).
    ASSERT_EQ(oGrid.State(15, 16), LCS_DONE);
    EXPECT_GE(oGrid.At(15, 16), 190.0f);
    EXPECT_LE(oGrid.At(15, 16), 210.0f);
}

TEST(LandscapeModellerTQ7, RidgesDrawBetweenSummitsAndDownToFlanksStandingOnTheFirstPass)
{
    {
        WorldTestkit_SStageInputs oInputs;
        // A single summit gives no segment to draw, and its flank is skipped with it.
        oInputs.m_vecRidges.push_back({{{160.0f, 160.0f, 1000.0f}, Scene_CPoint3{160.0f, 60.0f, 0.0f}, {}}});
        TQ7Grid oGrid(33, oInputs);
        oGrid.m_oModeller.ImprintRidges();
        EXPECT_EQ(oGrid.CountDone(), 0) << "a ridge of one summit";
    }
    // The first pass left 50 everywhere; the flank's own altitude (9999) is not used.
    WorldTestkit_SStageInputs oInputs;
    oInputs.m_vecRidges.push_back({{{160.0f, 160.0f, 1000.0f}, Scene_CPoint3{160.0f, 60.0f, 9999.0f}, {}},
                                   {{250.0f, 160.0f, 1000.0f}, Scene_CPoint3{250.0f, 60.0f, 9999.0f}, {}}});
    // The height of 50 stands in for the terrain of the first pass. A flank takes its foot from
    // there, so ridges have to be imprinted after that pass.
    TQ7Grid oGrid(33, oInputs, 50.0f);
    // Without displacement the lines are straight interpolations, which lets the heights below be
    // checked exactly instead of by range.
    oGrid.m_oModeller.SetSubdivideDisplaceCoeff(0.0f);
    oGrid.m_oModeller.ImprintRidges();
    // Half-way down the flank: 0.2 x (1000 + 50 / 0.2) / 2.
    EXPECT_FLOAT_EQ(oGrid.At(16, 11), 125.0f);
    // Vertex (20, 16) lies on the line between the summits at grid x 16 and 25, both at altitude
    // 1000, hence 0.2 x 1000.
    EXPECT_FLOAT_EQ(oGrid.At(20, 16), 200.0f);
    // The last summit's flank is not drawn.
    EXPECT_EQ(oGrid.State(25, 11), LCS_NONE);
}

TEST(LandscapeModellerTQ7, ABlendDiscPullsTowardsItsCentreAndKeepsItsRim)
{
    TQ7Grid oGrid(11, {}, 10.0f);
    // The disc pulls towards 0.2 x 100 = 20. The expected weights follow (radius / distance)
    // squared minus 1, against 1 for the height already there: 0 on the rim, and growing without
    // limit towards the centre.
    oGrid.m_oModeller.BlendDisc({50.0f, 50.0f, 100.0f}, 30.0f);
    EXPECT_EQ(oGrid.At(8, 5), 10.0f) << "on the rim";
    EXPECT_EQ(oGrid.At(5, 2), 10.0f) << "on the rim";
    EXPECT_NEAR(oGrid.At(5, 5), 20.0f, 1e-5f);
    // Vertex (7, 5) is 20 units from the centre of a 30-unit disc: 1.5 squared minus 1 gives 1.25,
    // so the height becomes 35 / 2.25, about 15.56.
    EXPECT_NEAR(oGrid.At(7, 5), (1.25f * 20.0f + 10.0f) / 2.25f, 1e-5f);
    EXPECT_EQ(oGrid.At(9, 5), 10.0f);

    // At half the radius the weight is 3.
    TQ7Grid oHalf(11, {}, 10.0f);
    oHalf.m_oModeller.BlendDisc({50.0f, 50.0f, 100.0f}, 40.0f);
    EXPECT_FLOAT_EQ(oHalf.At(7, 5), (3.0f * 20.0f + 10.0f) / 4.0f);

    // Constraints of radius 0, on a vertex or between, change nothing; the radius is x 0.1.
    WorldTestkit_SStageInputs oInputs;
    // The first constraint sits exactly on vertex (5, 5), where distance and radius are both 0;
    // the second touches no vertex at all.
    oInputs.m_vecConstraints = {{{50.0f, 50.0f, 100.0f}, 0.0f}, {{53.0f, 57.0f, 100.0f}, 0.0f}};
    TQ7Grid oZero(11, oInputs, 10.0f);
    oZero.m_oModeller.ApplyConstraints();
    for (float fHeight : oZero.m_vecHeights)
        EXPECT_EQ(fHeight, 10.0f);
    oInputs.m_vecConstraints = {{{50.0f, 50.0f, 100.0f}, 300.0f}};
    // The stage is built from the inputs in the constructor, so changed inputs need a new grid. A
    // radius of 300 x 0.1 = 30 must give exactly the first disc's terrain.
    TQ7Grid oConstrained(11, oInputs, 10.0f);
    oConstrained.m_oModeller.ApplyConstraints();
    EXPECT_EQ(oConstrained.m_vecHeights, oGrid.m_vecHeights);
}

TEST(LandscapeModellerTQ7, RiversVoteAlongTheirCourseAndDigTheirBedsAfterwards)
{
    WorldTestkit_SStageInputs oInputs;
    // Width 100: samples every 10 reaching 15, 40 above its altitude; the bed 5 below.
    oInputs.m_vecRivers.push_back({{{20.0f, 50.0f, 0.0f}, {80.0f, 50.0f, 0.0f}}, 100.0f, 100.0f, 5.0f});
    TQ7Grid oGrid(11, oInputs);
    oGrid.m_oModeller.AllocateVotes();
    oGrid.m_oModeller.ImprintRivers();
    oGrid.m_oModeller.ResolveInfluences();
    // The votes give 0.2 x (100 + 40) = 28: unlike road heights, the river's altitude is scaled.
    for (int iX = 2; iX < 8; ++iX)
        EXPECT_FLOAT_EQ(oGrid.At(iX, 5), 28.0f) << iX;
    // The last sample (70) reaches 15 units: the last point has none of its own.
    EXPECT_EQ(oGrid.State(9, 5), LCS_NONE);
    EXPECT_EQ(oGrid.State(5, 7), LCS_NONE);

    // Digging blends into heights that already exist, so it has to follow ResolveInfluences. The
    // bed ends at 0.2 x (100 - 5) = 19.
    oGrid.m_oModeller.DigRiverBeds();
    for (int iX = 2; iX < 8; ++iX)
        EXPECT_NEAR(oGrid.At(iX, 5), 19.0f, 1e-4f) << iX;
    // This vertex is 10 units from its nearest sample, where the disc's weight is 0, so it keeps
    // the voted height.
    EXPECT_FLOAT_EQ(oGrid.At(5, 6), 28.0f) << "on the rim of every disc";
}

TEST(LandscapeModellerTQ7, PointsOutsideTheBoundsReachTheBorderAndPointsThatAreNotNumbersNothing)
{
    TQ7Grid oGrid(11, {}, 10.0f);
    oGrid.m_oModeller.BlendDisc({-20.0f, 50.0f, 100.0f}, 30.0f);
    // 20 of 30 from the centre: weight 1.25.
    EXPECT_NEAR(oGrid.At(0, 5), (1.25f * 20.0f + 10.0f) / 2.25f, 1e-5f);
    // Vertex (1, 5) is exactly 30 units from the centre, on the rim, so it keeps its height.
    EXPECT_EQ(oGrid.At(1, 5), 10.0f);

    TQ7Grid oBad(11, {}, 10.0f);
    // One coordinate is NaN and the other infinite. NaN makes ordered comparisons false, so a test
    // for being below the minimum or above the maximum does not catch it; it needs a check of its
    // own.
    oBad.AddRoad({{NAN, 50.0f, 9.0f}, {50.0f, INFINITY, 9.0f}});
    LandscapeReports oReports;
    oBad.VoteRoads();
    oBad.m_oModeller.BlendDisc({NAN, 50.0f, 100.0f}, 30.0f);
    oBad.m_oModeller.DisplaceRidgeLine({NAN, 50.0f, 100.0f}, {200.0f, 50.0f, 100.0f}, 1.0f);
    EXPECT_TRUE(oReports.m_fn_bRaised("modeller point is not a number"));
    EXPECT_EQ(oBad.CountDone(), 0);
    for (float fHeight : oBad.m_vecHeights)
        EXPECT_EQ(fHeight, 10.0f);
}
