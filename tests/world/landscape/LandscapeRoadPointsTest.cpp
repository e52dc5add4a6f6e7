// What the stage presses into the landscape: race-path points and hedged-field strips, removed
// quads, built-up cells, forest zones, the reference point and the sea sources.
#include "LandscapeTestSupport.h"

#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "stage/Constraints.h"
#include "stage/River.h"
#include "stage/StageData.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace {

// The right border lies half a unit east of the left one, so a stored x tells which border it came
// from: 40 is the first sample's left point, 40.5 its right.
CSplineSample fnSample(float _fX, float _fY, float _fZ = 0.0f)
{
    return {Scene_CPoint3(_fX, _fY, _fZ), Scene_CPoint3(_fX + 0.5f, _fY, _fZ)};
}

// The cells of row _iRow whose removed-quad flag is set.
std::vector<int> fnRemovedInRow(const CLandscape& _roLandscape, int _iRow)
{
    std::vector<int> vecCells;
    for (int iX = 0; iX < _roLandscape.m_iNumVertsX; ++iX)
        if (_roLandscape.GetVertexInfo(iX, _iRow).m_ui8QuadRemoved != 0)
            vecCells.push_back(iX);
    return vecCells;
}

// Adds up the flags themselves, which gives the number of removed cells as long as a set flag is
// 1.
int fnCountRemoved(const CLandscape& _roLandscape)
{
    int iCount = 0;
    for (int iX = 0; iX < _roLandscape.m_iNumVertsX; ++iX)
        for (int iY = 0; iY < _roLandscape.m_iNumVertsY; ++iY)
            iCount += _roLandscape.GetVertexInfo(iX, iY).m_ui8QuadRemoved;
    return iCount;
}

// A stage-sized grid: 256 x 256 cells of 10 world units from (0, 0); local = world / 10.
WorldTestkit_SLandscapeShape fnStageGrid()
{
    WorldTestkit_SLandscapeShape oShape;
    oShape.m_usCells = 0;
    oShape.m_fMaxX = oShape.m_fMaxY = 2560.0f;
    return oShape;
}

// A straight race path along y = 1000 whose point p (left and right borders in turn) lies at x = p,
// at altitude 0, inside the hedged-field band.
std::vector<CSplineSample> fnFlatPath(int _iSamples)
{
    // Sample i supplies the points x = 2i and 2i + 1, so 1000 samples make 2000 points from 0 to
    // 1999, one unit apart. On the stage grid point p therefore falls in column p / 10.
    std::vector<CSplineSample> vecSamples;
    for (int iSample = 0; iSample < _iSamples; ++iSample)
        vecSamples.push_back({Scene_CPoint3(2.0f * static_cast<float>(iSample), 1000.0f, 0.0f),
                              Scene_CPoint3(2.0f * static_cast<float>(iSample) + 1.0f, 1000.0f, 0.0f)});
    return vecSamples;
}

// Columns come out in ascending order, so the result can be compared directly with lists built
// from fnRange.
std::vector<int> fnFieldColumns(const CLandscape& _roLandscape, int _iRow)
{
    std::vector<int> vecColumns;
    for (int iX = 0; iX < _roLandscape.m_iNumVertsX; ++iX)
        if (_roLandscape.GetVertexInfo(iX, _iRow).m_iClimateOverride == CLIMAT_FIELD2)
            vecColumns.push_back(iX);
    return vecColumns;
}

// Both ends are included; a last value below the first gives an empty list.
std::vector<int> fnRange(int _iFirst, int _iLast)
{
    std::vector<int> vecValues;
    for (int i = _iFirst; i <= _iLast; ++i)
        vecValues.push_back(i);
    return vecValues;
}

} // namespace

TEST(LandscapeRoadPoints, ShortInBandPathsPaintNothingButLeaveTheirPointsNearby)
{
    // Declared before the landscape, which gets a bare pointer to it, so that it is destroyed
    // after the landscape.
    Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape({}, spScene.get());
    std::vector<CSplineSample> vecSamples;
    for (int iSample = 0; iSample < 8; ++iSample)
        vecSamples.push_back(fnSample(40.0f + static_cast<float>(iSample), 50.0f));
    // Eight samples make 16 points, far short of the 500 that must be counted before a strip
    // starts.
    poLandscape->StoreMainRoadPoints(vecSamples);
    int iField = 0;
    for (int iX = 0; iX < poLandscape->m_iNumVertsX; ++iX)
        for (int iY = 0; iY < poLandscape->m_iNumVertsY; ++iY)
            iField += poLandscape->GetVertexInfo(iX, iY).m_iClimateOverride == CLIMAT_FIELD2;
    EXPECT_EQ(iField, 0);
    // Reach: a cell's diagonal (14.1) and 15, so 2.9 cells around each point.
    EXPECT_EQ(poLandscape->GetVertexInfo(5, 5).m_vecRoadPoints.size(), 16u);
    // Points are stored sample by sample, left border before right, so index 1 is the first
    // sample's right border.
    EXPECT_EQ(poLandscape->GetVertexInfo(5, 5).m_vecRoadPoints[1], (Math_CPoint2D{40.5f, 50.0f}));
    // The points' local x runs from 4.0 to 4.75. Less the reach of 2.9 that is 1.1 to 1.85, which
    // rounds down to column 1 for all 16 points and leaves column 0 with none.
    EXPECT_EQ(poLandscape->GetVertexInfo(1, 5).m_vecRoadPoints.size(), 16u);
    EXPECT_TRUE(poLandscape->GetVertexInfo(0, 5).m_vecRoadPoints.empty());
    // The same sum along y: 5.0 - 2.9 = 2.1, so row 2 is the lowest one reached.
    EXPECT_TRUE(poLandscape->GetVertexInfo(5, 1).m_vecRoadPoints.empty());
}

TEST(LandscapeRoadPoints, LongFlatStretchesGetHedgedFieldStripsAwayFromTowns)
{
    Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    // 2000 points: a strip of 19 points' reach starts after every 500 counted points, the count
    // starting again after each strip (points 483-501, 1003-1021, 1523-1541).
    {
        std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(fnStageGrid(), spScene.get());
        poLandscape->StoreMainRoadPoints(fnFlatPath(1000));
        // Points 483 to 501 lie at local x 48.3 to 50.1. With 2.9 cells of reach on both sides
        // that is 45.4 to 53.01, rounded outwards to columns 45 to 54. The other two strips follow
        // in the same way.
        std::vector<int> vecExpected = fnRange(45, 54);
        for (const std::vector<int>& rvecStrip : {fnRange(97, 106), fnRange(149, 158)})
            vecExpected.insert(vecExpected.end(), rvecStrip.begin(), rvecStrip.end());
        EXPECT_EQ(fnFieldColumns(*poLandscape, 100), vecExpected);
        // The path runs at local y 100, and 100 - 2.9 = 97.1 rounds down to 97, the lowest painted
        // row; row 96 stays clear.
        EXPECT_EQ(fnFieldColumns(*poLandscape, 97), vecExpected);
        EXPECT_TRUE(fnFieldColumns(*poLandscape, 96).empty());
    }
    // A town at column 100 holds the count at 0 while it is within reach; the next strip comes
    // 500 points after the town (points 1541-1559).
    {
        std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(fnStageGrid(), spScene.get());
        // The town has to be marked before the points are stored, because StoreMainRoadPoints
        // paints the strips in the same call.
        poLandscape->MarkBuiltUp(100, 100);
        poLandscape->StoreMainRoadPoints(fnFlatPath(1000));
        std::vector<int> vecExpected = fnRange(45, 54);
        // Points 1541 to 1559 lie at local x 154.1 to 155.9; the reach widens that to 151.2 and
        // 158.8, so columns 151 to 159. This one strip replaces the second and third of the case
        // without a town.
        const std::vector<int> vecAfter = fnRange(151, 159);
        vecExpected.insert(vecExpected.end(), vecAfter.begin(), vecAfter.end());
        EXPECT_EQ(fnFieldColumns(*poLandscape, 100), vecExpected);
    }
    // Out of the band (above the fields' highest altitude) nothing is painted.
    {
        std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(fnStageGrid(), spScene.get());
        std::vector<CSplineSample> vecHigh = fnFlatPath(1000);
        // Both borders go up to altitude 80 while x and y stay as in the first case, so altitude
        // alone accounts for the missing strips.
        for (CSplineSample& roSample : vecHigh)
            roSample.m_oLeft.z = roSample.m_oRight.z = 400.0f * 0.2f;
        poLandscape->StoreMainRoadPoints(vecHigh);
        EXPECT_TRUE(fnFieldColumns(*poLandscape, 100).empty());
    }
}

TEST(LandscapeRoadPoints, WithoutRecordsTheRaceAndTheTownsAreRefused)
{
    LandscapeReports oReports;
    Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    WorldTestkit_SLandscapeShape oShape;
    oShape.m_bNoVertexInfo = true;
    std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, spScene.get());
    poLandscape->StoreMainRoadPoints({fnSample(10.0f, 10.0f)});
    // The message is compared byte by byte: \xf4 is the single Latin-1 byte for o with a
    // circumflex, which UTF-8 would write as two bytes. The escape ends there because t is no
    // hexadecimal digit.
    EXPECT_TRUE(oReports.m_fn_bRaised("StoreMainRoadPoints :: Appel trop t\xf4t"));
    poLandscape->SetSceneNode(spScene.get());
    poLandscape->ComputeCityPositions();
    EXPECT_TRUE(oReports.m_fn_bRaised("ComputeCityPositions :: Appel trop tot (0)"));
    // Neither refused call has created the records on the side.
    EXPECT_FALSE(poLandscape->HasVertexInfo());
}

TEST(LandscapeRoadPoints, EveryStepthSampleIsARoadPoint)
{
    struct SCase
    {
        int m_iSamples;
        int m_iStep;
        std::size_t m_uiKept;
    };
    // The first sample is kept and then one per step, so the count is samples / step rounded up:
    // 120 samples keep 0, 50 and 100, while 100 samples keep 0 and 50, as index 100 is already
    // past the end.
    const SCase aoCases[] = {{120, 50, 3}, {100, 50, 2}, {101, 50, 3}, {0, 50, 0}, {3, 1, 3}};
    for (const SCase& roCase : aoCases)
    {
        CLandscape oLandscape(nullptr, true);
        std::vector<CSplineSample> vecSamples;
        for (int iSample = 0; iSample < roCase.m_iSamples; ++iSample)
            vecSamples.push_back(fnSample(static_cast<float>(iSample), 7.0f));
        oLandscape.AddRoadPoints(vecSamples, roCase.m_iStep);
        // A fatal check, because the loop below indexes the list up to the expected count.
        ASSERT_EQ(oLandscape.m_vecRoadPoints.size(), roCase.m_uiKept) << roCase.m_iSamples;
        // The whole-numbered x shows that the left border is taken here; the right one would end
        // in .5. StoreMainRoadPoints, by contrast, keeps both borders.
        for (std::size_t ui = 0; ui < roCase.m_uiKept; ++ui)
            EXPECT_EQ(oLandscape.m_vecRoadPoints[ui], (Math_CPoint2D{static_cast<float>(ui * roCase.m_iStep), 7.0f}));
    }
}

TEST(LandscapeRoadPoints, TheReferencePointIsTheSampleAtTheClampedFraction)
{
    CLandscape oLandscape(nullptr, true);
    std::vector<CSplineSample> vecSamples;
    for (int iSample = 0; iSample < 5; ++iSample)
        vecSamples.push_back(fnSample(10.0f * static_cast<float>(iSample), 3.0f));
    // The fraction is clamped to 0..1 and scaled by the last index, not by the count: 0.6 x 4 =
    // 2.4 gives sample 2 at x = 20, whereas 0.6 x 5 would give sample 3 at x = 30.
    const std::pair<float, float> aoCases[] = {{1.3f, 40.0f}, {1.0f, 40.0f}, {0.6f, 20.0f}, {-2.0f, 0.0f}};
    for (const auto& [fFraction, fX] : aoCases)
    {
        oLandscape.SetReferencePoint(vecSamples, fFraction);
        EXPECT_EQ(oLandscape.m_oReferencePoint, (Math_CPoint2D{fX, 3.0f})) << fFraction;
    }
    // An empty race path leaves it where it was.
    oLandscape.SetReferencePoint({}, 0.5f);
    // (0, 3) is what the last case, fraction -2, left behind, so this value depends on the order
    // of the table.
    EXPECT_EQ(oLandscape.m_oReferencePoint, (Math_CPoint2D{0.0f, 3.0f}));
}

TEST(LandscapeRemovedQuads, SegmentsMarkTheCellsTheyCross)
{
    Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    WorldTestkit_SLandscapeShape oShape;
    oShape.m_usCells = 20;
    oShape.m_fMaxX = oShape.m_fMaxY = 200.0f;
    struct SCase
    {
        const char* m_szName;
        Math_CPoint2D m_oA;
        Math_CPoint2D m_oB;
        int m_iRow;
        std::vector<int> m_vecRow;
        // Removed cells over the whole grid, which catches marks outside the row checked. The
        // diagonal crosses (1,1), (2,1), (2,2), (2,3) and (3,3): five cells, two of them in row 1.
        int m_iTotal;
    };
    // Points in local cells (world / 10).
    const SCase aoCases[] = {
        {"inside one cell", {3.2f, 4.1f}, {3.8f, 4.9f}, 4, {3}, 1},
        {"along a grid line towards lower x", {10.0f, 5.5f}, {7.5f, 5.5f}, 5, {7, 8, 9, 10}, 4},
        {"towards higher x", {2.5f, 1.5f}, {6.5f, 1.5f}, 1, {2, 3, 4, 5, 6}, 5},
        {"a diagonal", {1.5f, 1.2f}, {3.5f, 3.8f}, 1, {1, 2}, 5},
        {"up to the far corner, where the last row is no cell", {18.5f, 18.5f}, {20.0f, 20.0f}, 18, {18}, 2},
    };
    for (const SCase& roCase : aoCases)
    {
        // A new landscape for each case, since the flags of an earlier segment would be counted
        // again in the total.
        std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, spScene.get());
        poLandscape->RemoveQuadsAlongWorldSegment(Scene_CPoint3(roCase.m_oA.x * 10.0f, roCase.m_oA.y * 10.0f, 0.0f),
                                                  Scene_CPoint3(roCase.m_oB.x * 10.0f, roCase.m_oB.y * 10.0f, 0.0f));
        EXPECT_EQ(fnRemovedInRow(*poLandscape, roCase.m_iRow), roCase.m_vecRow) << roCase.m_szName;
        EXPECT_EQ(fnCountRemoved(*poLandscape), roCase.m_iTotal) << roCase.m_szName;
    }
    // A point that is no number marks nothing.
    LandscapeReports oReports;
    std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, spScene.get());
    poLandscape->RemoveQuadsAlongSegment(10.0f, 10.0f, std::numeric_limits<float>::quiet_NaN(), 50.0f);
    EXPECT_EQ(fnCountRemoved(*poLandscape), 0);
    // One report for the whole segment: the refusal is neither silent nor repeated for each cell.
    EXPECT_EQ(oReports.m_fn_uiCount(), 1u);
}

TEST(LandscapeTowns, TheCellsUnderATownsGeometryAreBuiltUp)
{
    Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    WorldTestkit_SLandscapeShape oShape;
    oShape.m_usCells = 30;
    oShape.m_fMaxX = oShape.m_fMaxY = 300.0f;
    std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, spScene.get());
    Scene_TPointer<Scene_CNode> spTowns = new Scene_CNode();
    Scene_TPointer<Scene_CNode> spCity = new Scene_CNode();
    spTowns->AttachChild(spCity.get());
    auto* poData = new Scene_CTriShapeData();
    // A house around (150, 150), bound radius sqrt(2) x 10.
    poData->SetVertices({{140.0f, 140.0f, 0.0f}, {160.0f, 160.0f, 0.0f}, {140.0f, 160.0f, 0.0f}});
    poData->SetTriangles({{0, 1, 2}});
    spCity->AttachChild(new Scene_CTriShape(poData));
    // The towns' node is set as the scene to search. The house hangs two levels below it, under
    // its city, and has to be attached before the positions are computed.
    poLandscape->SetSceneNode(spTowns.get());
    poLandscape->ComputeCityPositions();
    std::set<std::pair<int, int>> setBuiltUp;
    for (int iX = 0; iX < poLandscape->m_iNumVertsX; ++iX)
        for (int iY = 0; iY < poLandscape->m_iNumVertsY; ++iY)
            if (poLandscape->GetVertexInfo(iX, iY).m_ui8BuiltUp != 0)
                setBuiltUp.insert({iX, iY});
    // With an empty set the loop at the end would pass without checking a single cell.
    ASSERT_FALSE(setBuiltUp.empty());
    EXPECT_TRUE(setBuiltUp.count({15, 15}));
    // The bound's low edge is 150 - 14.1 = 135.9 on both axes, which falls in cell 13. The corner
    // cell counts too, so the marked area is the square around the bound rather than the circle.
    EXPECT_TRUE(setBuiltUp.count({13, 13}));
    EXPECT_FALSE(setBuiltUp.count({10, 15}));
    EXPECT_FALSE(setBuiltUp.count({15, 18}));
    for (const auto& [iX, iY] : setBuiltUp)
    {
        // The high edge, 150 + 14.1 = 164.1, falls in cell 16. On the low side the limit leaves
        // one cell of room below 13.
        EXPECT_GE(iX, 12);
        EXPECT_LE(iX, 16);
        EXPECT_GE(iY, 12);
        EXPECT_LE(iY, 16);
    }
}

TEST(LandscapeForests, ZonesSeedTheCellsWithinTheirRadius)
{
    Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape({}, spScene.get());
    // A radius of 0 seeds nothing, even though the zone's centre lies exactly on vertex (5, 5).
    poLandscape->AddForestZone(50.0f, 50.0f, 0.0f, 0.0f, 3);
    EXPECT_TRUE(poLandscape->m_ForestSeeds.empty());
    // Less than half a cell still seeds the vertex it covers.
    poLandscape->AddForestZone(51.0f, 49.0f, 0.0f, 2.0f, 3);
    ASSERT_EQ(poLandscape->m_ForestSeeds.size(), 1u);
    EXPECT_EQ(poLandscape->m_ForestSeeds[0], (Math_CPoint2D{5.0f, 5.0f}));
    // Radius 10.5 around a vertex: the vertex and its four neighbours at 10, not the diagonals.
    poLandscape->AddForestZone(30.0f, 30.0f, 0.0f, 10.5f, 7);
    EXPECT_EQ(poLandscape->m_ForestSeeds.size(), 6u);
    // The types run parallel to the seeds: entry i is the tree type of seed i, so both lists must
    // grow and be cleared together.
    EXPECT_EQ(poLandscape->m_ForestTreeType, (std::vector<int>{3, 7, 7, 7, 7, 7}));
    // The zone is scanned column by column, so its lowest column comes first; a scan by rows would
    // have started with (3, 2).
    EXPECT_EQ(poLandscape->m_ForestSeeds[1], (Math_CPoint2D{2.0f, 3.0f}));

    // The stage's forest constraints, their radius in tenths.
    CStageData oStage;
    auto poConstraint = std::make_unique<CForestConstraint>();
    poConstraint->fnSetPosition(Scene_CPoint3(70.0f, 70.0f, 0.0f));
    // 50 tenths are a radius of 5, which covers the vertex at (70, 70) but not its neighbours 10
    // away.
    poConstraint->fnSetRadius(50.0f);
    poConstraint->fnSetTreeType(2);
    // The stage takes ownership and leaves the pointer empty, so the setters have to come first.
    oStage.fnAddForestConstraint(std::move(poConstraint));
    poLandscape->m_ForestSeeds.clear();
    poLandscape->m_ForestTreeType.clear();
    poLandscape->AddForestZones(oStage);
    EXPECT_EQ(poLandscape->m_ForestSeeds, (std::vector<Math_CPoint2D>{{7.0f, 7.0f}}));
    EXPECT_EQ(poLandscape->m_ForestTreeType, (std::vector<int>{2}));
}

TEST(LandscapeSea, SeaConstraintsThenEachRiversFirstPointAreSources)
{
    CStageData oStage;
    // A sea value of 0 makes a constraint no source, while 1 and 2 both do. Altitudes are scaled
    // by 0.2 on the way: 100 becomes 20 and -50 becomes -10.
    const struct
    {
        Scene_CPoint3 m_oPosition;
        int m_iSea;
    } aoConstraints[] = {{{10.0f, 20.0f, 100.0f}, 1}, {{1.0f, 1.0f, 1.0f}, 0}, {{30.0f, 40.0f, -50.0f}, 2}};
    for (const auto& roConstraint : aoConstraints)
    {
        auto poConstraint = std::make_unique<CLandscapeConstraint>();
        poConstraint->fnSetPosition(roConstraint.m_oPosition);
        poConstraint->fnSetSea(roConstraint.m_iSea);
        oStage.fnAddLandscapeConstraint(std::move(poConstraint));
    }
    CRiverNetwork& roRivers = *oStage.fnGetRiverNetwork();
    // A river without points yields no source; otherwise its altitude would show up below as
    // 199.8.
    roRivers.fnNewRiver()->fnSetAltitude(999.0f);
    CRiver* poRiver = roRivers.fnNewRiver();
    poRiver->fnSetAltitude(200.0f);
    poRiver->fnFindOrAddPoint(0, true)->fnSetPosition(Scene_CPoint3(5.0f, 6.0f, 0.0f));
    // This adds a second point behind the first instead of moving it, so the river's source stays
    // at (5, 6).
    poRiver->fnFindOrAddPoint(0, true)->fnSetPosition(Scene_CPoint3(8.0f, 9.0f, 0.0f));

    CLandscape oLandscape(&oStage, true);
    oLandscape.AddSeaSources(oStage);
    // The river's source takes its height from the river's altitude, 200 x 0.2 = 40, and not from
    // the point's own z of 0.
    EXPECT_EQ(oLandscape.m_vecSeaSources, (std::vector<Scene_CPoint3>{{10.0f, 20.0f, 20.0f}, {30.0f, 40.0f, -10.0f}, {5.0f, 6.0f, 40.0f}}));
}

TEST(LandscapeConstraints, IdsAreNeverHandedOutTwiceAndZeroIsRefused)
{
    LogCapture oLog;
    // The registry is shared by the whole class and may have handed out IDs before this test, so
    // the checks compare IDs with one another and not with fixed numbers.
    CConstraintRegistry& roRegistry = CLandscapeConstraint::s_fn_roGetRegistry();
    int iLast = 0;
    {
        // The inner scope destroys the constraints, which unregisters their IDs; iLast outlives it
        // for the checks that follow.
        std::vector<std::unique_ptr<CLandscapeConstraint>> vecConstraints;
        for (int i = 0; i < 3; ++i)
        {
            vecConstraints.push_back(std::make_unique<CLandscapeConstraint>());
            vecConstraints.back()->fnTakeNextFreeID();
        }
        EXPECT_EQ(vecConstraints[1]->fnGetID(), vecConstraints[0]->fnGetID() + 1);
        iLast = vecConstraints[2]->fnGetID();
        EXPECT_EQ(iLast, vecConstraints[0]->fnGetID() + 2);
    }
    EXPECT_FALSE(roRegistry.fnIsRegistered(iLast));
    // Although iLast is no longer registered, the next ID still lies above it: freed numbers are
    // not reused.
    EXPECT_EQ(roRegistry.fnGetNextFreeID(), iLast + 1);
    CLandscapeConstraint oConstraint;
    oConstraint.fnSetID(0);
    EXPECT_TRUE(oLog.m_fn_bContains("can not reset ID"));
    // 0 is the ID a constraint holds before it takes one, so the refused call leaves it as it was.
    EXPECT_EQ(oConstraint.fnGetID(), 0);
}
