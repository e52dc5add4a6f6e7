// The border objects of a crossing: sign sets by the road types that meet, corner offsets and
// ranges, barriers and continuous objects on the race, spectators in the corners, and clones
// that fail.
#include "BorderRoadFixture.h"

#include "stage/StageBuilder.h"
#include "world/roadside/RoadBorderBuilderNetwork.h"
#include "world/roadside/RoadBorderIntersectionBuilder.h"
#include "world/roadside/RoadBorderObjectsField.h"

#include <set>

namespace {

using O = RoadBorderObject;

// The reports raised while it lives.
class CReports
{
public:
    // Only lines with the report prefix count, so ordinary log output does not disturb the checks
    // for zero.
    std::size_t m_fn_uiCount() const { return m_oLog.m_fn_uiCount("ASSERT ! "); }
    bool m_fn_bRaised(const std::string& _strMessage) const { return m_oLog.m_fn_bContains("ASSERT ! " + _strMessage); }

private:
    LogCapture m_oLog;
};

void fnExpectNear(const Scene_CPoint3& _roActual, const Scene_CPoint3& _roExpected, float _fTolerance)
{
    EXPECT_LT((_roActual - _roExpected).Length(), _fTolerance) << _roActual.x << " " << _roActual.y << " " << _roActual.z;
}

// A crossing at (100, 50) heading +y of two roads of those types, square on the left (W), with
// its crossing pieces as the network leaves them.
CIntersection fnCrossing(int _iType, int _iRoad0, int _iRoad1, int _iShape = 1)
{
    // Branch flags are left unset, so a crossing from this helper is off the race until a test
    // flags its branches.
    CIntersection oIntersection;
    oIntersection.fnSet(_iType, 1, 2, _iShape);
    oIntersection.fnSetRoad(0, _iRoad0);
    oIntersection.fnSetRoad(1, _iRoad1);
    oIntersection.fnSetDirection({0.0f, 1.0f, 0.0f});
    const Scene_CPoint3 P(100.0f, 50.0f, 2.0f);
    oIntersection.fnSetPosition(P);
    // The first road's pieces lie 20 before and 20 beyond the centre along the heading, each 9
    // wide (4.5 to either side).
    oIntersection.m_vecPairs = {{P + Scene_CPoint3(-4.5f, -20, 0), P + Scene_CPoint3(4.5f, -20, 0)},
                                {P + Scene_CPoint3(-4.5f, 20, 0), P + Scene_CPoint3(4.5f, 20, 0)}};
    // The second road's pieces lie 20 to the right and then 20 to the left, 8 wide, with their two
    // points in opposite order along y.
    oIntersection.m_vecOtherPairs = {{P + Scene_CPoint3(20, 4, 0), P + Scene_CPoint3(20, -4, 0)},
                                     {P + Scene_CPoint3(-20, -4, 0), P + Scene_CPoint3(-20, 4, 0)}};
    return oIntersection;
}

// The models placed under the crossing's node whose name begins with the object's.
std::vector<Scene_CPoint3> fnPlaced(const CIntersection& _roIntersection, const std::string& _strObject)
{
    std::vector<Scene_CPoint3> vecPlaced;
    // A crossing where nothing was placed may have no node at all; that counts as an empty result,
    // not a failure.
    if (_roIntersection.m_spBorderNode == nullptr)
        return vecPlaced;
    // Matching is by the start of the name, so the objects of one test need names that do not
    // begin with one another. The positions are world positions and are right only after the node
    // has been updated, which m_fn_bBuild does.
    for (int i = 0; i < _roIntersection.m_spBorderNode->GetChildCount(); ++i)
        if (const Scene_CObject* poChild = _roIntersection.m_spBorderNode->GetAt(i))
            if (poChild->GetName().rfind(_strObject, 0) == 0)
                vecPlaced.push_back(poChild->GetWorldTranslate());
    return vecPlaced;
}

// Gives each test a builder, a selection to fill and border data. The audience option is global
// and is put back afterwards, and both generators are alive for the whole test. Spots gather in
// m_oData over all builds of a test, so a check that needs a clean count uses data of its own.
class RoadBorderIntersectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RoadBorderIntersectionBuilder_InitRandom();
        RoadBorderObjectsField_InitRandom();
        m_iAudience = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience);
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 3);
    }
    void TearDown() override
    {
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, m_iAudience);
        RoadBorderObjectsField_ReleaseRandom();
        RoadBorderIntersectionBuilder_ReleaseRandom();
    }
    // The builder over the selection at the crossing, its models updated to the world.
    bool m_fn_bBuild(CIntersection& _roIntersection)
    {
        const bool bBuilt = m_oBuilder.Build(_roIntersection, &m_oData, &m_oSelection.m_oStage);
        // Updated even if the build reported a failure, since the objects that did succeed are
        // still placed and looked up.
        if (_roIntersection.m_spBorderNode != nullptr)
            _roIntersection.m_spBorderNode->Update(0.0f);
        return bBuilt;
    }
    RoadBorderData m_oData;
    BorderTestSelection m_oSelection;
    RoadBorderIntersectionBuilder m_oBuilder;
    int m_iAudience = 0;
};

} // namespace

TEST(RoadBorderIntersection, SignRegimesFollowTheRoadTypesThatMeet)
{
    using B = RoadBorderIntersectionBuilder;
    // Two roads of type 0 give stop signs, 0 with 2 gives priority, and pairs made of 2 and 3 give
    // plot signs. A pair with type 1, 4 or 6 gives none, and so does the invalid type -1.
    const struct
    {
        int m_iRoad0;
        int m_iRoad1;
        int m_iRegime;
    } aoCases[] = {{0, 0, B::eRegime_Stop},     {0, 2, B::eRegime_Priority}, {2, 3, B::eRegime_Plot}, {1, 0, B::eRegime_None},
                   {3, 3, B::eRegime_Plot},     {0, 4, B::eRegime_None},     {6, 1, B::eRegime_None}, {-1, 0, B::eRegime_None}};
    for (const auto& roCase : aoCases)
        EXPECT_EQ(B::GetSignRegime(roCase.m_iRoad0, roCase.m_iRoad1), roCase.m_iRegime) << roCase.m_iRoad0 << " " << roCase.m_iRoad1;
}

TEST_F(RoadBorderIntersectionTest, OnlyTheSignSetOfTheRegimeStandsOneAtATTwoOpposedAtACrossing)
{
    CReports oReports;
    for (const char* szName : {"stop", "priority", "plot"})
    {
        const O::EPlacement ePlacement = std::string(szName) == "stop" ? O::ePlacement_SignStop
                                         : std::string(szName) == "priority" ? O::ePlacement_SignPriority
                                                                             : O::ePlacement_SignPlot;
        O oSign = fnBorderTestObject(szName, ePlacement, 1.0f);
        oSign.m_fBorderOffset = 1.0f;
        // All three sign objects are on offer in every case, unranked, so the counts below show
        // the regime's choice and not what the selection happened to hold.
        m_oSelection.Add(oSign, -1);
    }
    // Stop signs number two at an X and one at a T, and priority signs two at an X. Plot signs
    // come to twice as many, four at an X and two at a T.
    const struct
    {
        int m_iType;
        int m_iRoad0;
        int m_iRoad1;
        std::size_t m_uiStop;
        std::size_t m_uiPriority;
        std::size_t m_uiPlot;
    } aoCases[] = {{CStageConstant_EIntersection_X, 0, 2, 0, 2, 0},     {CStageConstant_EIntersection_X, 2, 3, 0, 0, 4},
                   {CStageConstant_EIntersection_X, 1, 0, 0, 0, 0},     {CStageConstant_EIntersection_T_Major, 0, 0, 1, 0, 0},
                   {CStageConstant_EIntersection_X, 0, 0, 2, 0, 0},     {CStageConstant_EIntersection_T_Minor, 2, 3, 0, 0, 2}};
    for (const auto& roCase : aoCases)
    {
        CIntersection oIntersection = fnCrossing(roCase.m_iType, roCase.m_iRoad0, roCase.m_iRoad1);
        // A crossing whose regime has no signs still builds successfully; placing nothing is not a
        // failure.
        EXPECT_TRUE(m_fn_bBuild(oIntersection));
        EXPECT_EQ(fnPlaced(oIntersection, "stop").size(), roCase.m_uiStop) << roCase.m_iType << roCase.m_iRoad0 << roCase.m_iRoad1;
        EXPECT_EQ(fnPlaced(oIntersection, "priority").size(), roCase.m_uiPriority) << roCase.m_iType << roCase.m_iRoad0 << roCase.m_iRoad1;
        EXPECT_EQ(fnPlaced(oIntersection, "plot").size(), roCase.m_uiPlot) << roCase.m_iType << roCase.m_iRoad0 << roCase.m_iRoad1;
    }
    // A crossing's two stop signs stand on opposite sides of it.
    CIntersection oCrossing = fnCrossing(CStageConstant_EIntersection_X, 0, 0);
    m_fn_bBuild(oCrossing);
    const std::vector<Scene_CPoint3> vecStops = fnPlaced(oCrossing, "stop");
    ASSERT_EQ(vecStops.size(), 2u);
    // The midpoint of the two signs is the centre of the crossing, so they are opposed. The
    // distance check that follows rules out both standing on the centre: it must exceed the road's
    // width of 9.
    fnExpectNear((vecStops[0] + vecStops[1]) * 0.5f, oCrossing.fnGetPosition(), 1e-3f);
    EXPECT_GT((vecStops[0] - vecStops[1]).Length(), 9.0f);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

TEST_F(RoadBorderIntersectionTest, CornerOffsetsTakeTheRankOrTheObjectsBorderOffset)
{
    O oObject = fnBorderTestObject("barrier", O::ePlacement_IntersectionBarrier, 1.0f);
    oObject.m_fBorderOffset = 3.0f;
    // A Nationale (9) met by a Locale (6.5).
    const CIntersection oIntersection = fnCrossing(CStageConstant_EIntersection_X, 0, 2, 3);
    // The frame has to be computed before the offsets. Once is enough here, because the crossings
    // further down share position, heading and road types and differ only in shape.
    m_oBuilder.ComputeFrame(oIntersection);
    // Without a rank (-1) the object's own border offset of 3 is added to half the road's width:
    // 4.5 + 3 = 7.5 for the first road and 3.25 + 3 = 6.25 for the second.
    m_oBuilder.ComputeCornerOffsets(oIntersection, oObject, -1);
    EXPECT_FLOAT_EQ(m_oBuilder.GetOffset(0), 7.5f);
    EXPECT_FLOAT_EQ(m_oBuilder.GetOffset(1), 6.25f);
    // With a rank the border offset is ignored and the rank's own distance applies, 1.0 at rank 2:
    // 4.5 + 1 = 5.5, and 3.25 + 1 = 4.25 for the other road.
    m_oBuilder.ComputeCornerOffsets(oIntersection, oObject, 2);
    EXPECT_FLOAT_EQ(m_oBuilder.GetOffset(0), 5.5f);
    // Shape N (3): end = o1 x sqrt(2) + o0, start = end - 2 sqrt(2) o1.
    const float o0 = 5.5f;
    const float o1 = 4.25f;
    // In numbers, 4.25 x 1.414 + 5.5 is about 11.51 for the end, and 5.5 - 6.01 is about -0.51 for
    // the start.
    EXPECT_NEAR(m_oBuilder.GetRangeEnd(), o1 * std::sqrt(2.0f) + o0, 1e-4f);
    EXPECT_NEAR(m_oBuilder.GetRangeStart(), o0 - o1 * std::sqrt(2.0f), 1e-4f);
    // Square shapes: [-o1, o1]; shapes 0 and 6 mirrored.
    const CIntersection oSquare = fnCrossing(CStageConstant_EIntersection_X, 0, 2, 5);
    m_oBuilder.ComputeCornerOffsets(oSquare, oObject, 2);
    EXPECT_FLOAT_EQ(m_oBuilder.GetRangeStart(), -o1);
    EXPECT_FLOAT_EQ(m_oBuilder.GetRangeEnd(), o1);
    const CIntersection oMirrored = fnCrossing(CStageConstant_EIntersection_X, 0, 2, 0);
    m_oBuilder.ComputeCornerOffsets(oMirrored, oObject, 2);
    // The mirrored shape starts where shape 3 ends, with the sign turned: about -11.51.
    EXPECT_NEAR(m_oBuilder.GetRangeStart(), -(o1 * std::sqrt(2.0f) + o0), 1e-4f);
}

TEST_F(RoadBorderIntersectionTest, BarriersAndContinuousObjectsDressOnlyACrossingOnTheRace)
{
    CReports oReports;
    O oBarrier = fnBorderTestObject("barrier", O::ePlacement_IntersectionBarrier, 0.0f);
    oBarrier.m_fLength = 2.0f;
    oBarrier.m_fSpace = 0.5f;
    // A fixed offset puts the barriers on a known line, so their distance from the centre can be
    // checked to a thousandth below.
    oBarrier.m_eOffsetMethod = O::eOffset_Fixed;
    m_oSelection.Add(oBarrier, 1);
    O oFence = fnBorderTestObject("fence", O::ePlacement_Continuous, 0.0f);
    oFence.m_fLength = 2.0f;
    oFence.m_eOffsetMethod = O::eOffset_Fixed;
    m_oSelection.Add(oFence, 2);
    // A copy of the fence that may also stand at crossings. Since the plain fence stays out and
    // this one is placed, the constraint is what lets a continuous object in.
    O oLinked = oFence;
    oLinked.m_strName = "linked";
    oLinked.m_uiConstraints = O::eConstraint_AllowOnIntersection;
    oLinked.m_fBorderOffset = 1.0f;
    m_oSelection.Add(oLinked, 3);

    // No branch is flagged, so the race does not pass here. The build succeeds and places neither
    // barriers nor continuous objects.
    CIntersection oOff = fnCrossing(CStageConstant_EIntersection_X, 0, 1);
    EXPECT_TRUE(m_fn_bBuild(oOff));
    EXPECT_TRUE(fnPlaced(oOff, "barrier").empty());
    EXPECT_TRUE(fnPlaced(oOff, "linked").empty());

    // The race goes straight through: both side roads are closed by barriers across them.
    CIntersection oThrough = fnCrossing(CStageConstant_EIntersection_X, 0, 1);
    // Branches 0 and 2 lie opposite each other, which makes the race go straight on. The turning
    // case below flags 2 and 1, which are neighbours.
    oThrough.fnSetBranchFlag(0, 1);
    oThrough.fnSetBranchFlag(2, 1);
    EXPECT_TRUE(m_fn_bBuild(oThrough));
    const std::vector<Scene_CPoint3> vecBarriers = fnPlaced(oThrough, "barrier");
    ASSERT_GT(vecBarriers.size(), 4u);
    // Holds true for the right side and false for the left, so a size of two means that both
    // mouths are closed.
    std::set<bool> setSides;
    for (const Scene_CPoint3& roPoint : vecBarriers)
    {
        // Along the road's edges at the barrier's rank (x = 100 -/+ (4.5 + 0.25)), across the
        // side road's mouth (y = 50 -/+ (3.75 + 0.25)).
        EXPECT_NEAR(std::fabs(roPoint.x - 100.0f), 4.75f, 1e-3f);
        EXPECT_LE(std::fabs(roPoint.y - 50.0f), 4.0f);
        setSides.insert(roPoint.x > 100.0f);
    }
    EXPECT_EQ(setSides.size(), 2u);
    // Continuous objects: only those allowed at crossings, round both corners.
    EXPECT_TRUE(fnPlaced(oThrough, "fence").empty());
    EXPECT_FALSE(fnPlaced(oThrough, "linked").empty());

    // A turning race: the barrier follows the corner's curve.
    CIntersection oTurn = fnCrossing(CStageConstant_EIntersection_X, 0, 1);
    oTurn.fnSetBranchFlag(2, 1);
    oTurn.fnSetBranchFlag(1, 1);
    EXPECT_TRUE(m_fn_bBuild(oTurn));
    // The corner points are those of the build just made; a turning race gives three of them for
    // the curve.
    EXPECT_EQ(m_oBuilder.GetCornerPoints().size(), 3u);
    EXPECT_FALSE(fnPlaced(oTurn, "barrier").empty());
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

TEST_F(RoadBorderIntersectionTest, SpectatorsFillTheCornersOfACrossingOnTheRace)
{
    CReports oReports;
    O oCrowd = fnBorderTestObject("crowd", O::ePlacement_Audience, 6.0f, 1.0f);
    oCrowd.m_fDensity = 1.0f;
    // The border data is passed in as well, because the spectators' model ids are kept there.
    m_oSelection.Add(oCrowd, -1, 2, &m_oData);
    CIntersection oIntersection = fnCrossing(CStageConstant_EIntersection_T_Major, 0, 1);
    // Flagging two neighbouring branches makes the race turn at this T, which gives the builder
    // corners to fill.
    oIntersection.fnSetBranchFlag(2, 1);
    oIntersection.fnSetBranchFlag(1, 1);
    // The crossing lies 3000 into a race that ends at 10000.
    oIntersection.m_fRaceDistance = 3000.0f;
    m_oBuilder.m_fRaceEnd = 10000.0f;
    EXPECT_TRUE(m_fn_bBuild(oIntersection));
    const auto& rvecRecords = m_oData.GetAudienceData()->GetRecords();
    ASSERT_FALSE(rvecRecords.empty());
    // The two counts agree because m_oData was empty before and this is the only build that has
    // added to it.
    EXPECT_EQ(static_cast<int>(rvecRecords.size()), m_oBuilder.GetNumAudienceRecords());
    for (const AudienceRecord& roRecord : rvecRecords)
    {
        EXPECT_EQ(roRecord.GetSide(), 1);
        EXPECT_TRUE(roRecord.IsCalm());
        EXPECT_FALSE(roRecord.IsFront());
        // In the corners, not far off.
        EXPECT_LT((roRecord.GetPosition() - oIntersection.fnGetPosition()).Length(), 60.0f);
    }

    // With the audience off, no spot.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 0);
    // Fresh data, so the spots of the first build cannot hide the result. Build is called directly
    // because m_fn_bBuild always passes m_oData.
    RoadBorderData oQuiet;
    EXPECT_TRUE(m_oBuilder.Build(oIntersection, &oQuiet, &m_oSelection.m_oStage));
    EXPECT_TRUE(oQuiet.GetAudienceData()->GetRecords().empty());
    // A crossing with a single branch of the race has no corner: reported.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 3);
    CIntersection oLone = fnCrossing(CStageConstant_EIntersection_X, 0, 1);
    // A single flagged branch means the race enters and never leaves, so there is no pair of roads
    // to form a corner between; the build returns false and reports it.
    oLone.fnSetBranchFlag(0, 1);
    EXPECT_FALSE(m_oBuilder.Build(oLone, &oQuiet, &m_oSelection.m_oStage));
    EXPECT_TRUE(oReports.m_fn_bRaised("intersection must have waypoints on 2 roads"));
}

TEST_F(RoadBorderIntersectionTest, AModelThatCannotBeClonedIsReportedAndTheCrossingGoesOn)
{
    CReports oReports;
    O oStop = fnBorderTestObject("stop", O::ePlacement_SignStop, 1.0f);
    // Add hands back the model entry it made. Taking its model away leaves an object that is
    // selected as usual but fails when it is cloned.
    m_oSelection.Add(oStop, -1)->m_spModel = nullptr;
    O oLight = fnBorderTestObject("light", O::ePlacement_TrafficLight, 1.0f);
    m_oSelection.Add(oLight, -1);
    CIntersection oIntersection = fnCrossing(CStageConstant_EIntersection_X, 0, 0);
    // One failed clone makes the whole result false, although the remaining objects are still
    // placed, as the count of lights shows.
    EXPECT_FALSE(m_fn_bBuild(oIntersection));
    EXPECT_TRUE(oReports.m_fn_bRaised("Border objects error: Cloning failed."));
    // The traffic lights stand all the same: two sets of two at a crossing.
    EXPECT_EQ(fnPlaced(oIntersection, "light").size(), 4u);
    // Without border data or selection nothing is built.
    EXPECT_FALSE(m_oBuilder.Build(oIntersection, nullptr, &m_oSelection.m_oStage));
    EXPECT_FALSE(m_oBuilder.Build(oIntersection, &m_oData, nullptr));
}
