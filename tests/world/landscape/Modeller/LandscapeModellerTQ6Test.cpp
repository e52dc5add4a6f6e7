// The older terrain modeller: the ground laid under the roads and blended away from them, the
// noise far from them, the soft stamps of constraints and rivers. The grids are 11 x 11 over
// 1100 units, so that the modeller's cell (extent / vertex count) is 100 units.
#include "../LandscapeTestSupport.h"
#include "world/landscape/Modeller/LandscapeModeller_TQ6.h"
#include "world/landscape/Modeller/TerrainNoise.h"
#include "world/testkit/StageInputs.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Runs LandscapeModeller_TQ6 on a small grid and compares heights and vertex records with values
// worked out by hand. TQ6Grid owns the stage, heights and records and gives the modeller raw
// pointers to them, so the vectors must keep their storage and a grid must not be copied or moved.
// Tests run the whole Model() or call single steps such as AlignTerrain and StampDisc. A position
// becomes grid steps of 110 units, while distances count 100 a step. Averages and stamp altitudes
// are multiplied by 0.2; road heights are taken as they are.
struct TQ6Grid
{
    static constexpr int s_iN = 11;
    std::vector<float> m_vecHeights;
    std::vector<LandscapeVertexInfo> m_vecRecords;
    Scene_TPointer<CStageData> m_spStage;
    std::vector<CLandscapeConstraint*> m_vecConstraints;
    // Declared last, so it is destroyed before the vectors and the stage it points to.
    LandscapeModeller_TQ6 m_oModeller;

    explicit TQ6Grid(const WorldTestkit_SStageInputs& _roInputs = {}, float _fAverage = 0.0f)
        : m_vecHeights(s_iN * s_iN, 0.0f), m_vecRecords(s_iN * s_iN), m_spStage(WorldTestkit_fnMakeStage(_roInputs))
    {
        m_oModeller.SetBoundingBox({0.0f, 0.0f, 0.0f}, {1100.0f, 1100.0f, 0.0f});
        m_oModeller.SetScale(0.2f);
        m_oModeller.SetAverageHeight(_fAverage);
        m_oModeller.SetRoadNetwork(m_spStage->fnGetRoadNetwork());
        m_oModeller.SetRiverNetwork(m_spStage->fnGetRiverNetwork());
        for (int i = 0; i < m_spStage->fnGetNumLandscapeConstraints(); ++i)
            m_vecConstraints.push_back(m_spStage->fnGetLandscapeConstraint(i));
        m_oModeller.SetLandscapeConstraints(&m_vecConstraints);
        m_oModeller.SetFieldData(m_vecRecords.data());
        m_oModeller.SetData(m_vecHeights.data(), s_iN, s_iN);
    }
    // x is the outer index: (6, 5) is at 6 * 11 + 5 = 71.
    float At(int _iX, int _iY) const { return m_vecHeights[static_cast<std::size_t>(_iX * s_iN + _iY)]; }
    LandscapeVertexInfo& Record(int _iX, int _iY) { return m_vecRecords[static_cast<std::size_t>(_iX * s_iN + _iY)]; }
};

// The pure noise height of vertex (i, j) of a TQ6Grid: 0.2 x (average + 0.55 x scale x sum).
float fnNoiseHeight(int _iX, int _iY, float _fAverage, float _fScale, float _fPersistence, int _iOctaves)
{
    const TerrainNoise oNoise;
    float fSum = 0.0f;
    float fAmplitude = 1.0f;
    float fFrequency = 0.001f;
    for (int iOctave = 0; iOctave < _iOctaves; ++iOctave)
    {
        // Divides by the 11 vertices, not the 10 gaps, so vertex 3 is at 300 units and reads the
        // first octave at 0.3 and the second at 0.6.
        const float afAt[2] = {1100.0f * static_cast<float>(_iX) / 11.0f * fFrequency, 1100.0f * static_cast<float>(_iY) / 11.0f * fFrequency};
        fSum += oNoise.Noise2(afAt) * fAmplitude;
        fFrequency *= 2.0f;
        fAmplitude *= _fPersistence;
    }
    // With no octaves the sum is 0, and an average of 800 gives 160.
    return (fSum * 0.55f * _fScale + _fAverage) * 0.2f;
}

} // namespace

TEST(LandscapeModellerTQ6, AVertexInsideTheCoreTakesTheRoadHeightAndOneOnTheRingBlends)
{
    // The world x of grid x 5.249 and 5.251: 24.9 and 25.1 from vertex (5, 5).
    TQ6Grid oCore;
    // 0.249 of a grid step counts as 24.9, just inside the core of 25, where the vertex takes the
    // road height exactly.
    oCore.m_oModeller.AlignTerrain({{5.249f * 110.0f, 550.0f, 30.0f}});
    EXPECT_NEAR(oCore.Record(5, 5).m_fNearestRoadDistance, 24.9f, 1e-3f);
    EXPECT_EQ(oCore.At(5, 5), 30.0f);
    EXPECT_EQ(oCore.Record(5, 5).m_fRoadWeight, 1000000.0f);

    TQ6Grid oRing;
    oRing.m_oModeller.AlignTerrain({{5.251f * 110.0f, 550.0f, 30.0f}});
    const LandscapeVertexInfo& roRecord = oRing.Record(5, 5);
    EXPECT_NEAR(roRecord.m_fNearestRoadDistance, 25.1f, 1e-3f);
    // The ring fades over 300 units beyond the core: (325 - 25.1) / 330 = 0.9088. The factor 1.1
    // keeps a weight on the ring below 1.
    EXPECT_NEAR(roRecord.m_fRoadWeight, (325.0f - 25.1f) / (300.0f * 1.1f), 1e-3f);
    EXPECT_NEAR(roRecord.m_fRoadWeight, 0.9088f, 1e-3f);
    EXPECT_FLOAT_EQ(roRecord.m_fWeightedRoadAltitude, roRecord.m_fRoadWeight * 30.0f);
    // The base is 0 here, so the height is 1 - exp(-1.8176) = 0.8376 of 30, about 25.13.
    EXPECT_NEAR(oRing.At(5, 5), (1.0f - std::exp(-2.0f * roRecord.m_fRoadWeight)) * 30.0f, 1e-4f);
    // Out of reach (more than 325 away): the base altitude, 0.2 x the average (0 here).
    EXPECT_EQ(oRing.Record(0, 0).m_fRoadWeight, 0.0f);
    EXPECT_EQ(oRing.At(0, 0), 0.0f);
}

TEST(LandscapeModellerTQ6, AWeightOfOneLands86PercentOfTheWayToTheRoadHeight)
{
    TQ6Grid oGrid({}, 500.0f);
    LandscapeVertexInfo& roRecord = oGrid.Record(2, 2);
    // The record is filled in by hand. AlignTerrain keeps what it finds there, and its one point,
    // at grid (10, 10), is about 1131 away and out of reach.
    roRecord.m_fNearestRoadDistance = 1000.0f;
    roRecord.m_fRoadWeight = 1.0f;
    roRecord.m_fWeightedRoadAltitude = 200.0f;
    // A point far from (2, 2) so that only the blend acts there; the base altitude is 100.
    oGrid.m_oModeller.AlignTerrain({{1100.0f, 1100.0f, 0.0f}});
    // 1 - exp(-2) = 0.8647, so the vertex ends near 186.5, between the base of 100 and the road at
    // 200.
    EXPECT_NEAR((oGrid.At(2, 2) - 100.0f) / (200.0f - 100.0f), 0.8647f, 1e-4f);
}

TEST(LandscapeModellerTQ6, AFirstRoadPointKeepsAVertexAgainstOneAtTheSameDistance)
{
    TQ6Grid oGrid;
    // The first two points are at distance 0 from vertex (5, 5) and the third at 10 / 110 of a
    // step, about 9.1. Only a strictly nearer point replaces the one held, so 9 and 11 lose to 7.
    oGrid.m_oModeller.AlignTerrain({{550.0f, 550.0f, 7.0f}, {550.0f, 550.0f, 9.0f}, {560.0f, 550.0f, 11.0f}});
    EXPECT_EQ(oGrid.At(5, 5), 7.0f);
    EXPECT_EQ(oGrid.Record(5, 5).m_fNearestRoadDistance, 0.0f);

    // Far outside the bounds, a point acts from the border.
    TQ6Grid oOutside;
    oOutside.m_oModeller.AlignTerrain({{-5000.0f, 550.0f, 12.0f}});
    EXPECT_EQ(oOutside.At(0, 5), 12.0f);
    // The point was brought to column 0, so vertex (4, 5) is 400 away, beyond the reach of 325.
    EXPECT_EQ(oOutside.Record(4, 5).m_fRoadWeight, 0.0f);
}

TEST(LandscapeModellerTQ6, WithoutRoadsEveryHeightIsTheNoiseAroundTheAverage)
{
    const struct
    {
        float m_fPersistence;
        int m_iOctaves;
    } aoCases[] = {{0.5f, 8}, {0.5f, 0}, {0.0f, 8}, {0.0f, 1}};
    for (const auto& roCase : aoCases)
    {
        TQ6Grid oGrid({}, 800.0f);
        oGrid.m_oModeller.SetTerrainNoise(2000.0f, roCase.m_fPersistence, roCase.m_iOctaves);
        oGrid.m_oModeller.Model();
        // The floats must be equal to the last bit, so fnNoiseHeight has to follow the modeller's
        // order of operations; rearranging either can break this.
        for (int iX = 0; iX < TQ6Grid::s_iN; ++iX)
            for (int iY = 0; iY < TQ6Grid::s_iN; ++iY)
                ASSERT_EQ(oGrid.At(iX, iY), fnNoiseHeight(iX, iY, 800.0f, 2000.0f, roCase.m_fPersistence, roCase.m_iOctaves))
                    << iX << "," << iY << " octaves " << roCase.m_iOctaves;
        if (roCase.m_iOctaves == 0)
        {
            EXPECT_EQ(oGrid.At(3, 4), 160.0f);
        }
    }
    // Persistence 0 is the first octave alone.
    EXPECT_EQ(fnNoiseHeight(3, 4, 800.0f, 2000.0f, 0.0f, 8), fnNoiseHeight(3, 4, 800.0f, 2000.0f, 0.0f, 1));
    // Shows that the noise is not 0 at this vertex, since otherwise the line above would say
    // nothing about octaves.
    EXPECT_NE(fnNoiseHeight(3, 4, 800.0f, 2000.0f, 0.0f, 1), 160.0f);
}

TEST(LandscapeModellerTQ6, WithoutARoadNetworkItIsReportedAndTheGroundIsTheNoise)
{
    TQ6Grid oGrid({}, 800.0f);
    oGrid.m_oModeller.SetRoadNetwork(nullptr);
    CProgressRecord oProgress;
    LandscapeReports oReports;
    oGrid.m_oModeller.Model();
    EXPECT_TRUE(oReports.m_fn_bRaised("no road network"));
    EXPECT_EQ(oGrid.Record(5, 5).m_fRoadWeight, 0.0f);
    // SetTerrainNoise was not called, so 2000, 0.5 and 8 are the modeller's own defaults.
    EXPECT_EQ(oGrid.At(5, 5), fnNoiseHeight(5, 5, 800.0f, 2000.0f, 0.5f, 8));
    EXPECT_EQ(oProgress.m_vecSteps, (std::vector<std::string>{"2/13 Landscape::AlignTerrain", "3/13 Landscape::Deformation"}));
}

TEST(LandscapeModellerTQ6, RoadsAreCollectedFromEveryBuiltSegmentBothPointsOfEachSample)
{
    TQ6Grid oGrid;
    // The coordinates count up through roads, segments, samples and the two points of a sample, so
    // a lost or misplaced point breaks the formula below. The roads give 6 + 0 + 2 = 8 points.
    WorldTestkit_fnAddImprintRoad(*oGrid.m_spStage, {{{{1, 2, 3}, {4, 5, 6}}}, {{{7, 8, 9}, {10, 11, 12}}, {{13, 14, 15}, {16, 17, 18}}}});
    WorldTestkit_fnAddImprintRoad(*oGrid.m_spStage, {});
    WorldTestkit_fnAddImprintRoad(*oGrid.m_spStage, {{{{19, 20, 21}, {22, 23, 24}}}});
    // This first point must be gone afterwards: the list is replaced, not added to.
    std::vector<Scene_CPoint3> vecPoints{{0, 0, 0}};
    oGrid.m_oModeller.CollectRoadPoints(vecPoints);
    ASSERT_EQ(vecPoints.size(), 8u);
    for (std::size_t i = 0; i < vecPoints.size(); ++i)
        EXPECT_EQ(vecPoints[i], (Scene_CPoint3{3.0f * i + 1, 3.0f * i + 2, 3.0f * i + 3})) << i;
}

TEST(LandscapeModellerTQ6, StampsBringTheirCentreToTheTargetAndFadeToTheRim)
{
    TQ6Grid oGrid;
    // The length does not change, so assign reuses the storage and the modeller's pointer stays
    // valid.
    oGrid.m_vecHeights.assign(oGrid.m_vecHeights.size(), 37.0f);
    // Radius 1000: 100 world units, one modeller cell.
    oGrid.m_oModeller.StampDisc({550.0f, 550.0f, 500.0f}, 1000.0f);
    // The target is 0.2 * 500 = 100. The neighbours lie exactly on the rim, where the weight is 0.
    EXPECT_EQ(oGrid.At(5, 5), 100.0f);
    EXPECT_EQ(oGrid.At(6, 5), 37.0f);
    EXPECT_EQ(oGrid.At(5, 4), 37.0f);

    oGrid.m_oModeller.StampDisc({550.0f, 550.0f, 500.0f}, 2000.0f);
    // Half the radius: w = 0.5 + 0.5 cos(pi / 2), the delta that of the centre (0).
    EXPECT_EQ(oGrid.At(6, 5), 37.0f);
    // Lowering the centre makes its correction 100. Half of that is added to the neighbour, giving
    // 87, whatever the neighbour's own distance from the target.
    oGrid.m_vecHeights[5 * 11 + 5] = 0.0f;
    oGrid.m_oModeller.StampDisc({550.0f, 550.0f, 500.0f}, 2000.0f);
    EXPECT_NEAR(oGrid.At(6, 5), 37.0f + 0.5f * 100.0f, 1e-4f);

    const std::vector<float> vecBefore = oGrid.m_vecHeights;
    oGrid.m_oModeller.StampDisc({550.0f, 550.0f, 500.0f}, 0.0f);
    oGrid.m_oModeller.StampDisc({-5000.0f, 550.0f, 500.0f}, 0.0f);
    EXPECT_EQ(oGrid.m_vecHeights, vecBefore);
}

TEST(LandscapeModellerTQ6, RiversAreStampedAlongTheirPointsAndRefusedWhenNarrow)
{
    // Each run has the same constraint, so a difference in heights comes from the rivers. The grid
    // is on the heap because it must not move.
    const auto fnModel = [](const std::vector<WorldTestkit_SRiver>& _rvecRivers) {
        WorldTestkit_SStageInputs oInputs;
        oInputs.m_vecRivers = _rvecRivers;
        oInputs.m_vecConstraints = {{{300.0f, 300.0f, 400.0f}, 2000.0f}};
        auto poGrid = std::make_unique<TQ6Grid>(oInputs, 800.0f);
        poGrid->m_oModeller.Model();
        return poGrid;
    };
    const std::unique_ptr<TQ6Grid> poDry = fnModel({});
    {
        LandscapeReports oReports;
        EXPECT_EQ(fnModel({{{{550, 550, 0}, {900, 550, 0}}, 100.0f, 50.0f, 5.0f}})->m_vecHeights, poDry->m_vecHeights);
        EXPECT_TRUE(oReports.m_fn_bRaised("bad river width"));
    }
    {
        // One point: one stamp, of the bed (altitude - depth) and the river's width.
        std::unique_ptr<TQ6Grid> poWet = fnModel({{{{550, 550, 0}}, 300.0f, 1000.0f, 100.0f}});
        // The bed is 300 - 100 = 200, and the width of 1000 serves as the radius. From here on
        // poDry carries this stamp, and the segments below are compared with it.
        poDry->m_oModeller.StampDisc({550.0f, 550.0f, 200.0f}, 1000.0f);
        EXPECT_EQ(poWet->m_vecHeights, poDry->m_vecHeights);
    }
    const struct
    {
        float m_fLength;
        std::size_t m_uiSteps;
    } aoSegments[] = {{0.5f, 0}, {10.5f, 10}, {1500.0f, 999}};
    // One stamp per whole unit of length lies between the two points, up to 999: 10.5 gives 10 and
    // 1500 is cut to 999. At 0.5 there is none between, yet the ground still changes.
    for (const auto& roCase : aoSegments)
    {
        // A bed 1000 or deeper: each stamp between the points reports its altitude, and is made.
        LandscapeReports oReports;
        std::unique_ptr<TQ6Grid> poWet = fnModel({{{{200, 550, 0}, {200 + roCase.m_fLength, 550, 0}}, 1500.0f, 100.0f, 100.0f}});
        EXPECT_EQ(oReports.m_fn_uiRaised("pb with riverpoint altitude"), roCase.m_uiSteps) << roCase.m_fLength;
        EXPECT_NE(poWet->m_vecHeights, poDry->m_vecHeights);
    }
}

TEST(LandscapeModellerTQ6, StampsOutsideTheBoundsActFromTheBorderAndPointsThatAreNotNumbersNothing)
{
    TQ6Grid oGrid;
    oGrid.m_vecHeights.assign(oGrid.m_vecHeights.size(), 37.0f);
    oGrid.m_oModeller.StampDisc({-5000.0f, 550.0f, 500.0f}, 1000.0f);
    EXPECT_EQ(oGrid.At(0, 5), 100.0f);
    EXPECT_EQ(oGrid.At(1, 5), 37.0f);

    LandscapeReports oReports;
    // A value that is not a number slips through comparisons with the bounds, so it has to be
    // refused before it is turned into a grid index.
    oGrid.m_oModeller.StampDisc({NAN, 550.0f, 500.0f}, 1000.0f);
    oGrid.m_oModeller.AlignTerrain({{NAN, 550.0f, 500.0f}});
    EXPECT_TRUE(oReports.m_fn_bRaised("modeller point is not a number"));
    EXPECT_EQ(oGrid.Record(5, 5).m_fRoadWeight, 0.0f);
    // The record keeps its starting distance, which any real point in reach would beat.
    EXPECT_EQ(oGrid.Record(5, 5).m_fNearestRoadDistance, FLT_MAX);
}
