// Subdivide-and-displace: the hierarchy's levels, the propagation from fixed vertices, and the
// midpoint displacement over what is left.
#include "../LandscapeTestSupport.h"
#include "core/tools/Random.h"
#include "world/landscape/Modeller/SubdivideAndDisplace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks the vertex hierarchy and the two displacement phases on small grids whose heights can be
// worked out by hand, and on larger ones through bounds, states and repeatability. SquareGrid owns
// the height and state arrays and an accessor that writes into them; a test fixes some vertices,
// calls Run, then reads the arrays back. Run propagates from the fixed vertices first and
// subdivides the whole square second. A LandscapeReports object counts what is reported while it
// lives, so its place in a test decides which phase it watches.
struct SquareGrid
{
    explicit SquareGrid(int _iN)
        : m_iN(_iN),
          m_vecHeights(static_cast<std::size_t>(_iN * _iN), 0.0f),
          m_vecStates(m_vecHeights.size(), LCS_NONE),
          m_oAccessor(m_vecHeights.data(), m_vecStates.data(), _iN, _iN)
    {
    }
    void Fix(int _iX, int _iY, float _fHeight)
    {
        m_oAccessor.SetHeight(_iX, _iY, _fHeight);
        // The state matters as much as the height: Subdivide reports a corner that is not yet
        // marked as computed.
        m_oAccessor.SetComputeState(_iX, _iY, LCS_DONE);
    }
    // Both phases with a generator of the given seed.
    void Run(float _fDisplace, int _iSeed = 3)
    {
        // Made afresh on each call, so equal seeds start from equal states. Both phases draw from
        // it in turn.
        CRandomUnique oRandom(_iSeed);
        SubdivideAndDisplace oRun(m_iN, &m_oAccessor);
        oRun.PropagateFromFixed(oRandom, _fDisplace);
        oRun.Subdivide(0, 0, m_iN - 1, m_iN - 1, oRandom, _fDisplace);
    }
    // x selects the run of m_iN values and y the place in it: on a grid of 3, (1, 2) is element 1
    // * 3 + 2 = 5.
    float H(int _iX, int _iY) const { return m_vecHeights[static_cast<std::size_t>(_iX * m_iN + _iY)]; }
    int S(int _iX, int _iY) const { return m_vecStates[static_cast<std::size_t>(_iX * m_iN + _iY)]; }

    int m_iN;
    std::vector<float> m_vecHeights;
    std::vector<int> m_vecStates;
    // Must stay declared after the two vectors, since it is built from their data pointers and
    // members are initialised in declaration order. A copied SquareGrid would have an accessor on
    // the original's arrays.
    DataAccessor m_oAccessor;
};

} // namespace

TEST(SubdivideHierarchy, CornersTakeTheLevelOfTheLargestSquareTheyFirstBound)
{
    SubdivideHierarchy oHierarchy(257);
    oHierarchy.Build();
    for (const auto& [iX, iY] : {std::pair{0, 0}, std::pair{0, 256}, std::pair{256, 0}, std::pair{256, 256}})
        EXPECT_EQ(oHierarchy.GetLevel(iX, iY), 8);
    // 257 vertices span 256 = 2^8 cells, hence 8 at the corners; the centre first bounds squares
    // of side 128 = 2^7, and (64, 64) squares of side 64 = 2^6.
    EXPECT_EQ(oHierarchy.GetLevel(128, 128), 7);
    EXPECT_EQ(oHierarchy.GetLevel(128, 0), 7);
    EXPECT_EQ(oHierarchy.GetLevel(64, 64), 6);
    // Never a parent: an odd vertex.
    EXPECT_EQ(oHierarchy.GetLevel(1, 1), 0);
    EXPECT_TRUE(oHierarchy.GetParents(0, 0).empty());

    const std::vector<SubdivideVertex>& rvecCentre = oHierarchy.GetParents(128, 128);
    ASSERT_EQ(rvecCentre.size(), 4u);
    EXPECT_EQ(rvecCentre[1].x, 0);
    EXPECT_EQ(rvecCentre[1].y, 256);
    // The first registration wins: (128, 64) is registered by the lower left quadrant's edge.
    const std::vector<SubdivideVertex>& rvecEdge = oHierarchy.GetParents(128, 64);
    // An edge midpoint has only the two ends of its edge as parents, where a square's centre has
    // four corners.
    ASSERT_EQ(rvecEdge.size(), 2u);
    EXPECT_EQ(rvecEdge[0].x, 128);
    EXPECT_EQ(rvecEdge[0].y, 0);
    EXPECT_EQ(rvecEdge[1].y, 128);

    EXPECT_EQ(SubdivideAndDisplace::s_fn_iNumPasses(257), 17);
    EXPECT_EQ(SubdivideAndDisplace::s_fn_iNumPasses(3), 2);
}

TEST(SubdivideAndDisplace, OnThreeVerticesOnlyTheCentreAndTheEdgeMidpointsAreWritten)
{
    SquareGrid oGrid(3);
    oGrid.Fix(0, 0, 4.0f);
    oGrid.Fix(0, 2, 8.0f);
    oGrid.Fix(2, 0, 12.0f);
    oGrid.Fix(2, 2, 16.0f);
    LandscapeReports oReports;
    oGrid.Run(0.0f);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    EXPECT_EQ(oGrid.H(0, 0), 4.0f);
    EXPECT_EQ(oGrid.H(2, 2), 16.0f);
    // With no displacement the centre is the plain mean of the corners: (4 + 8 + 12 + 16) / 4 =
    // 10.
    EXPECT_EQ(oGrid.H(1, 1), 10.0f);
    // Edge midpoints average their two ends and leave the centre out: (4 + 12) / 2 = 8 here.
    EXPECT_EQ(oGrid.H(1, 0), 8.0f);
    EXPECT_EQ(oGrid.H(2, 1), 14.0f);
    EXPECT_EQ(oGrid.H(1, 2), 12.0f);
    EXPECT_EQ(oGrid.H(0, 1), 6.0f);
    for (int iState : oGrid.m_vecStates)
        EXPECT_EQ(iState, LCS_DONE);
}

TEST(SubdivideAndDisplace, WithoutAFixedVertexTheCornersStayAsTheyAreAfterTheirReports)
{
    SquareGrid oGrid(3);
    oGrid.m_vecHeights[0] = 2.0f;
    {
        CRandomUnique oRandom(1);
        SubdivideAndDisplace oRun(3, &oGrid.m_oAccessor);
        oRun.PropagateFromFixed(oRandom, 1.0f);
        for (int iState : oGrid.m_vecStates)
            EXPECT_EQ(iState, LCS_NONE);
        // Created after the propagation, so the four reports, one for each corner, come from
        // Subdivide alone.
        LandscapeReports oReports;
        oRun.Subdivide(0, 0, 2, 2, oRandom, 0.0f);
        EXPECT_EQ(oReports.m_fn_uiCount(), 4u);
        // The accented letters are single Latin-1 bytes; the same text in UTF-8 would have other
        // bytes.
        EXPECT_TRUE(oReports.m_fn_bRaised("Le sommet est utilis\xe9 pour un subdivide, mais n'a pas encore \xe9t\xe9 calcul\xe9"));
    }
    EXPECT_EQ(oGrid.H(0, 0), 2.0f);
    EXPECT_EQ(oGrid.S(0, 0), LCS_NONE);
    // The uncomputed corners still count with the heights they hold: (2 + 0 + 0 + 0) / 4 = 0.5,
    // and the edge below gives (2 + 0) / 2 = 1.
    EXPECT_EQ(oGrid.H(1, 1), 0.5f);
    EXPECT_EQ(oGrid.H(1, 0), 1.0f);
    EXPECT_EQ(oGrid.S(1, 0), LCS_DONE);
}

TEST(SubdivideAndDisplace, AFullyFixedGridIsLeftUntouched)
{
    SquareGrid oGrid(17);
    for (int iX = 0; iX < 17; ++iX)
        for (int iY = 0; iY < 17; ++iY)
            oGrid.Fix(iX, iY, static_cast<float>(iX * 31 + iY * 7 % 5));
    const std::vector<float> vecBefore = oGrid.m_vecHeights;
    LandscapeReports oReports;
    // The displacement is not zero, so a computed vertex that was moved all the same would show
    // up.
    oGrid.Run(2.0f);
    EXPECT_EQ(oGrid.m_vecHeights, vecBefore);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

TEST(SubdivideAndDisplace, ASingleFixedCentreSpreadsToTheCornersWithinTheirDisplacement)
{
    constexpr float fD = 0.5f;
    // The corners are weighted from what reported to them; each report lies within half its
    // distance times D of the centre's height, the farthest 128 x sqrt(2) cells away.
    const float fReach = 0.5f * 128.0f * std::sqrt(2.0f) * fD;
    for (int iSeed : {1, 2, 9})
    {
        SquareGrid oGrid(257);
        oGrid.Fix(128, 128, 50.0f);
        LandscapeReports oReports;
        oGrid.Run(fD, iSeed);
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
        EXPECT_EQ(oGrid.H(128, 128), 50.0f);
        bool bCornersDiffer = false;
        for (const auto& [iX, iY] : {std::pair{0, 0}, std::pair{0, 256}, std::pair{256, 0}, std::pair{256, 256}})
        {
            EXPECT_EQ(oGrid.S(iX, iY), LCS_DONE);
            EXPECT_NEAR(oGrid.H(iX, iY), 50.0f, fReach) << iSeed;
            bCornersDiffer |= oGrid.H(iX, iY) != 50.0f;
        }
        // Guards against a run that only copies the centre's height outwards, which would pass the
        // range check.
        EXPECT_TRUE(bCornersDiffer);
        for (int iState : oGrid.m_vecStates)
            ASSERT_EQ(iState, LCS_DONE);
    }
}

TEST(SubdivideAndDisplace, TheSameGeneratorStateGivesTheSameHeights)
{
    const auto fnRun = [](int _iSeed) {
        SquareGrid oGrid(65);
        // Fixes 22 vertices on a slanting line from (0, 20) to (63, 35), so both phases have work
        // to do.
        for (int i = 0; i < 65; i += 3)
            oGrid.Fix(i, 20 + i / 4, static_cast<float>(i));
        oGrid.Run(0.3f, _iSeed);
        return oGrid.m_vecHeights;
    };
    const std::vector<float> vecFirst = fnRun(4);
    EXPECT_EQ(fnRun(4), vecFirst);
    // The generator sets the seed's lowest bit: 6 is another stream, 5 is not.
    EXPECT_NE(fnRun(6), vecFirst);
}
