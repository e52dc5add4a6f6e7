// The top view made to agree with the profile: scaling, the polyline fit, the fit of the
// waypoints between checkpoints, waypoint distances and indices, and profile sections.
#include "stage/MountainRidge.h"
#include "stage/River.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Sums the straight distances between neighbouring points, so fewer than two points give 0. For
// the "shortened" case below, 50 + 85.44 + 56.57 gives about 192 before the fit, against a target
// of 120.
float fnPolylineLength(const std::vector<Scene_CPoint3>& _vecPoints)
{
    float fLength = 0.0f;
    for (std::size_t i = 1; i < _vecPoints.size(); ++i)
        fLength += (_vecPoints[i] - _vecPoints[i - 1]).Length();
    return fLength;
}

// The length of the waypoint polyline from waypoint _iFrom to waypoint _iTo (wrapping to 0).
float fnWaypointSpan(const CStageData& _roStage, int _iFrom, int _iTo)
{
    // Only the far end of a step wraps, so _iTo may be as large as the number of waypoints but not
    // larger. With four waypoints, the span 2 to 4 adds the steps 2-3 and 3-0, which closes a
    // circuit.
    float fLength = 0.0f;
    const int n = _roStage.fnGetNumWaypoints();
    for (int i = _iFrom; i < _iTo; ++i)
        fLength += (_roStage.fnGetWaypoint((i + 1) % n)->fnGetPosition() - _roStage.fnGetWaypoint(i)->fnGetPosition()).Length();
    return fLength;
}

// Returns copies, not references into the stage, so a list taken before a fit still holds the old
// places once the waypoints have moved.
std::vector<Scene_CPoint3> fnWaypointPositions(const CStageData& _roStage)
{
    std::vector<Scene_CPoint3> vecPositions;
    for (int i = 0; i < _roStage.fnGetNumWaypoints(); ++i)
        vecPositions.push_back(_roStage.fnGetWaypoint(i)->fnGetPosition());
    return vecPositions;
}

// A stage of the given profile marks and top-view points, with one road through every
// waypoint (its points carry the given extra attributes, one text per waypoint).
Scene_TPointer<CStageData> fnStage(const std::string& _strProfile, const std::vector<std::string>& _vecTop,
                                   const std::vector<std::string>& _vecRoadAttributes = {})
{
    // The same attribute text is used for the waypoint and for its road point, so a checkpoint
    // mark in _vecTop appears in both elements.
    std::string strText = "<stage><profile>" + _strProfile + "</profile><top>";
    for (const std::string& strPoint : _vecTop)
        strText += "<point " + strPoint + "/>";
    strText += "</top><roads><road>";
    // IDs and waypoint numbers count from 1, so entry 0 becomes road point 1 on waypoint 1.
    // _vecRoadAttributes may be shorter than _vecTop: {"", "", "city=\"2\""} marks the third road
    // point only, and the points after it get no extra text.
    for (std::size_t i = 0; i < _vecTop.size(); ++i)
        strText += "<point " + _vecTop[i] + " ID=\"" + std::to_string(i + 1) + "\" waypoint=\"" + std::to_string(i + 1) + "\" " +
                   (i < _vecRoadAttributes.size() ? _vecRoadAttributes[i] : std::string()) + "/>";
    strText += "</road></roads></stage>";
    return fnLoadStageText(strText);
}

} // namespace

// Each case fits a copy of its points and compares it with the original. The ends must not move,
// fixed points must not move, and a report must come exactly when the fit returns false.
TEST(StageTopView, APolylineIsBentToItsTargetLength)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<Scene_CPoint3> m_vecPoints;
        float m_fTarget;
        // One flag per point, true for a point that must stay; empty when no point is held.
        std::vector<bool> m_vecFixed;
        bool m_bResult;
        std::vector<Scene_CPoint3> m_vecExpected; // empty: only the length is checked
    };
    // The first case is 141.42 long and its target equals the distance between its ends, so the
    // middle point drops onto the line. The second is 100.02 long, near enough to 100 to be left
    // as it is. The last asks for 50 between ends 100 apart: the fit fails, yet the points are
    // still flattened onto the line.
    const SCase aoCases[] = {
        {"onto the chord", {{0, 0, 0}, {50, 50, 0}, {100, 0, 0}}, 100.0f, {}, true, {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}},
        {"close enough", {{0, 0, 0}, {50, 1, 0}, {100, 0, 0}}, 100.0f, {}, true, {{0, 0, 0}, {50, 1, 0}, {100, 0, 0}}},
        {"stretched", {{0, 0, 0}, {50, 10, 0}, {70, -5, 0}, {100, 0, 0}}, 150.0f, {}, true, {}},
        {"shortened", {{0, 0, 0}, {30, 40, 0}, {60, -40, 0}, {100, 0, 0}}, 120.0f, {}, true, {}},
        {"a fixed point", {{0, 0, 0}, {25, 30, 0}, {50, 10, 0}, {75, 30, 0}, {100, 0, 0}}, 120.0f, {false, false, true, false, false}, true, {}},
        {"too far away", {{0, 0, 0}, {50, 50, 0}, {100, 0, 0}}, 50.0f, {}, false, {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}},
    };
    for (const SCase& roCase : aoCases)
    {
        // A log per case, so that a report raised by one case can't satisfy the check of the next.
        CReports oReports;
        std::vector<Scene_CPoint3> vecPoints = roCase.m_vecPoints;
        EXPECT_EQ(CStageData::fnFitPolylineLength(vecPoints, roCase.m_fTarget, roCase.m_vecFixed), roCase.m_bResult) << roCase.m_szName;
        // The ends are compared exactly, without a tolerance: the neighbouring pieces of a top
        // view share them, so a fit may move only what lies between.
        EXPECT_EQ(vecPoints.front(), roCase.m_vecPoints.front()) << roCase.m_szName;
        EXPECT_EQ(vecPoints.back(), roCase.m_vecPoints.back()) << roCase.m_szName;
        for (std::size_t i = 0; i < roCase.m_vecFixed.size(); ++i)
        {
            if (roCase.m_vecFixed[i])
            {
                EXPECT_EQ(vecPoints[i], roCase.m_vecPoints[i]) << roCase.m_szName;
            }
        }
        // Where the result is known it is checked point by point. Otherwise many shapes have the
        // right length, so the length alone is checked, to within 1 unit.
        if (!roCase.m_vecExpected.empty())
        {
            for (std::size_t i = 0; i < vecPoints.size(); ++i)
                fnExpectNear(vecPoints[i], roCase.m_vecExpected[i], 1e-4f);
        }
        else if (roCase.m_vecFixed.empty())
        {
            // Fixed points hold the bend back: the fit is then not bound to reach its target.
            EXPECT_NEAR(fnPolylineLength(vecPoints), roCase.m_fTarget, 1.0f) << roCase.m_szName;
        }
        // Compares two booleans, so a missing report and a needless one both fail. The 100.000000
        // in the text is the distance between the ends of the one failing case.
        EXPECT_EQ(oReports.m_fn_bRaised("scale : waypoints in top view are to far away 100.000000 (fFinalLength>=fMinLength)"),
                  !roCase.m_bResult) << roCase.m_szName;
    }

    CReports oReports;
    // Two points have nothing between them to bend, so the length of 10 can't become 20. The call
    // reports this and leaves the points as they were.
    std::vector<Scene_CPoint3> vecTwo{{0, 0, 0}, {10, 0, 0}};
    EXPECT_FALSE(CStageData::fnFitPolylineLength(vecTwo, 20.0f, {}));
    EXPECT_TRUE(oReports.m_fn_bRaised("scale : we need vertices between 2 checkpoints (vecPoint.size()>2)"));
    EXPECT_EQ(vecTwo[1], Scene_CPoint3(10, 0, 0));
}

// The stage holds one of each kind of top-view position, so a kind that the scaling passes over
// shows up as an unchanged coordinate.
TEST(StageTopView, ScalingMovesEveryTopViewPosition)
{
    const auto spStage = fnLoadStageText(
        R"(<stage><top><point x="1" y="-2"/></top><roads><road><point x="1" y="-2" ID="1" waypoint="1"/>)"
        R"(<point x="7" y="3" ID="2"/></road></roads><landscape><constraint x="5" y="1" z="3"/></landscape>)"
        R"(<forests><constraint x="-1" y="2"/></forests><rivers><river><point x="4" y="1" ID="1"/></river></rivers>)"
        R"(<mountain_ridges><mountain_ridge><mountain_top><point x="4" y="4" z="7"/></mountain_top></mountain_ridge></mountain_ridges></stage>)");
    CMountainRidgeTop* poSummit = spStage->fnGetMountainRidgeNetwork()->fnGetMountainRidge(0)->fnGetPoint(0);
    // The side point is created here, not read from the text, and it must exist before the
    // description is taken so that the comparison covers the same stage.
    poSummit->fnCreateSide0()->fnSetPosition({6.0f, 5.0f, 2.0f});
    const std::string strBefore = fnDescribeStage(*spStage);

    // Factors that are no scale are reported and move nothing.
    CReports oReports;
    // Zero, a negative number, NaN and infinity: each must raise its own report, hence the count
    // of 4.
    for (const float fFactor : {0.0f, -2.0f, std::nanf(""), INFINITY})
        spStage->fnScale(fFactor);
    EXPECT_EQ(oReports.m_fn_uiCount("scale factor"), 4u);
    EXPECT_EQ(fnDescribeStage(*spStage), strBefore);

    spStage->fnScale(2.0f);
    EXPECT_EQ(spStage->fnGetWaypoint(0)->fnGetPosition(), Scene_CPoint3(2.0f, -4.0f, 0.0f));
    // Node 1 has no waypoint attribute, so it can't get its new place from one: (7, 3) has to be
    // scaled on its own to (14, 6).
    EXPECT_EQ(spStage->fnGetRoadNetwork()->fnGetRoad(0)->fnGetNode(1)->fnGetPosition(), Scene_CPoint3(14.0f, 6.0f, 0.0f));
    // Constraints and ridges in x and y only.
    EXPECT_EQ(spStage->fnGetLandscapeConstraint(0)->fnGetPosition(), Scene_CPoint3(10.0f, 2.0f, 3.0f));
    EXPECT_EQ(spStage->fnGetForestConstraint(0)->fnGetPosition(), Scene_CPoint3(-2.0f, 4.0f, 0.0f));
    EXPECT_EQ(poSummit->fnGetPosition(), Scene_CPoint3(8.0f, 8.0f, 7.0f));
    CMountainRidgeSide* poSide0 = nullptr;
    CMountainRidgeSide* poSide1 = nullptr;
    // Reads the sides back through the summit: the side made at (6, 5, 2) comes out at (12, 10,
    // 2), its height kept as for the summit itself.
    poSummit->fnGetSides(poSide0, poSide1);
    EXPECT_EQ(poSide0->fnGetPosition(), Scene_CPoint3(12.0f, 10.0f, 2.0f));
    float fX = 0.0f, fY = 0.0f;
    spStage->fnGetRiverNetwork()->fnGetRiver(0)->fnGetPoint(0, fX, fY);
    EXPECT_EQ(fX, 8.0f);
    EXPECT_EQ(fY, 2.0f);
    // Scaling moves the constraints in place; the counts would grow if it added moved copies
    // beside the old ones.
    EXPECT_EQ(spStage->fnGetNumLandscapeConstraints(), 1);
    EXPECT_EQ(spStage->fnGetNumForestConstraints(), 1);
    EXPECT_EQ(CStageData().fnGetNumWaypoints(), 0);
}

TEST(StageTopView, WaypointDistancesAndTheBoundsOfASection)
{
    // A zigzag with x rising by 10 and y switching between 0 and 10, so neighbouring waypoints are
    // all sqrt(200), about 14.14, apart.
    std::vector<std::string> vecTop;
    for (int i = 0; i < 10; ++i)
        vecTop.push_back("x=\"" + std::to_string(i * 10) + "\" y=\"" + std::to_string(i % 2 == 0 ? 0 : 10) + "\"");
    const auto spCircuit = fnStage(R"(<circuit loop="2"/><section length="1" slope="0"/>)", vecTop);
    const auto spLine = fnStage(R"(<section length="1" slope="0"/>)", vecTop);
    // GetElementBounds takes waypoint IDs while the cases are written as indices, so each stage
    // translates them with its own IDs.
    auto fnID = [](const CStageData& _roStage, int _iIndex) { return _roStage.fnGetWaypoint(_iIndex)->fnGetID(); };

    struct SCase
    {
        int m_iFirst;
        int m_iLast;
        int m_iCircuitFirst;
        int m_iCircuitLast;
    };
    // On the circuit index 0 is also 10, the end of the lap, and the value nearer to the other
    // bound is expected. From 6 it is 4 steps on to 10 but 6 back to 0, so {6, 0} gives {6, 10};
    // from 4 the way back is shorter and 0 stays. The open line keeps the indices as given.
    const SCase aoCases[] = {{9, 0, 9, 10}, {0, 9, 10, 9}, {2, 3, 2, 3}, {0, 3, 0, 3}, {4, 0, 4, 0}, {6, 0, 6, 10}};
    for (const SCase& roCase : aoCases)
    {
        int iFirst = -1, iLast = -1;
        spCircuit->GetElementBounds(fnID(*spCircuit, roCase.m_iFirst), fnID(*spCircuit, roCase.m_iLast), iFirst, iLast);
        EXPECT_EQ(std::make_pair(iFirst, iLast), std::make_pair(roCase.m_iCircuitFirst, roCase.m_iCircuitLast))
            << roCase.m_iFirst << "-" << roCase.m_iLast;
        spLine->GetElementBounds(fnID(*spLine, roCase.m_iFirst), fnID(*spLine, roCase.m_iLast), iFirst, iLast);
        EXPECT_EQ(std::make_pair(iFirst, iLast), std::make_pair(roCase.m_iFirst, roCase.m_iLast));
    }

    CReports oReports;
    const float fStep = std::sqrt(200.0f);
    EXPECT_FLOAT_EQ(spLine->fnGetWaypointDistance(0), 0.0f);
    EXPECT_FLOAT_EQ(spLine->fnGetWaypointDistance(3), 3.0f * fStep);
    // Index 10 is one past the last waypoint. On a circuit it stands for the return to waypoint 0,
    // so it gives the full length without a report; on the open line below, the same index is too
    // large.
    EXPECT_FLOAT_EQ(spCircuit->fnGetWaypointDistance(10), spCircuit->fnGetWaypointsLength());
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    // Beyond the list: reported, the whole length.
    EXPECT_FLOAT_EQ(spLine->fnGetWaypointDistance(10), spLine->fnGetWaypointsLength());
    EXPECT_FLOAT_EQ(spCircuit->fnGetWaypointDistance(11), spCircuit->fnGetWaypointsLength());
    EXPECT_EQ(oReports.m_fn_uiCount("index too large"), 2u);
}

TEST(StageTopView, AProfileSectionComesOutInRaceOrderFromZero)
{
    // Five sections of 10 units climbing, then one flat.
    std::string strProfile;
    for (int i = 0; i < 5; ++i)
        strProfile += R"(<section length="0.1" slope="10"/>)";
    strProfile += R"(<section length="0.1" slope="0"/>)";
    const auto spStage = fnStage(strProfile, {"x=\"0\" y=\"0\"", "x=\"60\" y=\"0\""});
    // The altitudes at 5 and 35 are read first and serve as the expected heights of the section's
    // ends. The horizontal value is filled by the call but not checked.
    float fHorizontal = 0.0f, fAt5 = 0.0f, fAt35 = 0.0f;
    spStage->fnGetProfileAltitude(5.0f, fHorizontal, fAt5);
    spStage->fnGetProfileAltitude(35.0f, fHorizontal, fAt35);

    CReports oReports;
    std::vector<Scene_CPoint3> vecForward;
    spStage->fnGetProfileSection(vecForward, 5.0f, 35.0f);
    // The point at 10 is too close to the first one, the end replaces the one at 30.
    ASSERT_EQ(vecForward.size(), 3u);
    EXPECT_EQ(vecForward[0].y, 0.0f);
    EXPECT_NEAR(vecForward[0].z, fAt5, 1e-4f);
    EXPECT_NEAR(vecForward[2].z, fAt35, 1e-4f);
    // The points lie at 5, 20 and 35, so both steps are 15. Keeping the points at 10 and 30 would
    // have left short steps of 5 at the ends.
    EXPECT_NEAR(vecForward[2].y - vecForward[1].y, vecForward[1].y - vecForward[0].y, 1e-3f);

    // Starts with a leftover point to show that the call replaces the content of the list instead
    // of adding to it. The distances still rise from 0 although the section runs down the profile.
    std::vector<Scene_CPoint3> vecBackward{{1, 2, 3}};
    spStage->fnGetProfileSection(vecBackward, 35.0f, 5.0f);
    ASSERT_EQ(vecBackward.size(), 3u);
    EXPECT_EQ(vecBackward[0].y, 0.0f);
    EXPECT_NEAR(vecBackward[0].z, fAt35, 1e-4f);
    EXPECT_NEAR(vecBackward[2].z, fAt5, 1e-4f);
    EXPECT_NEAR(vecBackward[2].y, vecForward[2].y, 1e-3f);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);

    // Clamped into the profile; a section of no length is reported.
    std::vector<Scene_CPoint3> vecWhole;
    // The bounds are cut to 0 and 60, which gives the seven points at 0, 10 and so on up to 60.
    spStage->fnGetProfileSection(vecWhole, -20.0f, 1000.0f);
    EXPECT_EQ(vecWhole.size(), 7u);
    // The list still holds seven points here; even the reported section replaces them, with two
    // points.
    spStage->fnGetProfileSection(vecWhole, 20.0f, 20.0f);
    EXPECT_TRUE(oReports.m_fn_bRaised("null length section (fDistBegin!=fDistEnd)"));
    EXPECT_EQ(vecWhole.size(), 2u);

    // A section shorter than the points' spacing, and one past the profile's end (the last
    // altitude is the climb's top, at 50): both ends over the section's own length, without a
    // report (past the end, the ends were one point and the road builder got no profile).
    float fTop = 0.0f;
    spStage->fnGetProfileAltitude(60.0f, fHorizontal, fTop);
    struct SCase
    {
        float m_fBegin;
        float m_fEnd;
        float m_fFirstZ;
        float m_fLastZ;
    };
    float fAt21 = 0.0f;
    float fAt24 = 0.0f;
    spStage->fnGetProfileAltitude(21.0f, fHorizontal, fAt21);
    spStage->fnGetProfileAltitude(24.0f, fHorizontal, fAt24);
    const SCase aoCases[] = {{21.0f, 24.0f, fAt21, fAt24}, {24.0f, 21.0f, fAt24, fAt21}, {64.0f, 80.0f, fTop, fTop}, {70.0f, 66.0f, fTop, fTop}};
    // The section of no length above has already raised a report, so the cases are checked against
    // the count so far and not against zero.
    const std::size_t uiReportsBefore = oReports.m_fn_uiCount();
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(std::to_string(roCase.m_fBegin) + " to " + std::to_string(roCase.m_fEnd));
        std::vector<Scene_CPoint3> vecShort;
        spStage->fnGetProfileSection(vecShort, roCase.m_fBegin, roCase.m_fEnd);
        // Stops the test here if the size is wrong, because the checks below read both points by
        // index.
        ASSERT_EQ(vecShort.size(), 2u);
        EXPECT_EQ(vecShort[0].y, 0.0f);
        // The distance is that of the section as asked for, not as cut to the profile: 64 to 80
        // gives 16 although the profile ends at 60.
        EXPECT_NEAR(vecShort[1].y, std::fabs(roCase.m_fEnd - roCase.m_fBegin), 1e-4f);
        EXPECT_NEAR(vecShort[0].z, roCase.m_fFirstZ, 1e-3f);
        EXPECT_NEAR(vecShort[1].z, roCase.m_fLastZ, 1e-3f);
    }
    EXPECT_EQ(oReports.m_fn_uiCount(), uiReportsBefore) << oReports.m_fn_strText();
}

TEST(StageTopView, TheTopViewIsFittedPieceByPieceToTheProfile)
{
    const char* const szProfile = R"(<section length="1" slope="0"/><checkpoint/><section length="1" slope="0"/>)";
    const std::vector<std::string> vecTop{"x=\"0\" y=\"0\"",  "x=\"20\" y=\"10\"",  "x=\"40\" y=\"0\"",
                                          "x=\"60\" y=\"10\"", "x=\"80\" y=\"0\" checkpoint=\"1\"",
                                          "x=\"110\" y=\"40\"", "x=\"140\" y=\"0\""};
    // The third waypoint lies under a village: it keeps its place.
    const auto spStage = fnStage(szProfile, vecTop, {"", "", "city=\"2\""});
    // Before the fit the pieces are about 89.4 and 100 long, a ratio of 0.89, so the check within
    // 0.02 of 1 can't pass unless the fit has moved something.
    const std::vector<Scene_CPoint3> vecBefore = fnWaypointPositions(*spStage);
    CReports oReports;
    EXPECT_TRUE(spStage->fnFitTopViewToProfile());
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    const std::vector<Scene_CPoint3> vecAfter = fnWaypointPositions(*spStage);
    // Waypoints 0, 4 and 6 are the ends of the two pieces and 2 is held by the village, so only 1,
    // 3 and 5 are free to take up the change in length.
    for (const int i : {0, 2, 4, 6})
        fnExpectNear(vecAfter[static_cast<std::size_t>(i)], vecBefore[static_cast<std::size_t>(i)], 1e-3f);
    for (const int i : {1, 3, 5})
        EXPECT_NE(vecAfter[static_cast<std::size_t>(i)], vecBefore[static_cast<std::size_t>(i)]) << i;
    // Both pieces are 100 long on the profile: they are as long as each other now.
    EXPECT_NEAR(fnWaypointSpan(*spStage, 0, 4) / fnWaypointSpan(*spStage, 4, 6), 1.0f, 0.02f);
    // The road follows its waypoints.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(spStage->fnGetRoadNetwork()->fnGetRoad(0)->fnGetNode(i)->fnGetPosition(), vecAfter[static_cast<std::size_t>(i)]);

    // A last waypoint that is a checkpoint adds no end: the profile's last checkpoint is its end.
    std::vector<std::string> vecClosed = vecTop;
    vecClosed[6] = "x=\"140\" y=\"0\" checkpoint=\"1\"";
    // The profile gets a closing checkpoint as well, so that both views end on one and still have
    // two pieces each.
    const auto spClosed = fnStage(std::string(szProfile) + "<checkpoint/>", vecClosed);
    EXPECT_TRUE(spClosed->fnFitTopViewToProfile());
    EXPECT_NEAR(fnWaypointSpan(*spClosed, 0, 4) / fnWaypointSpan(*spClosed, 4, 6), 1.0f, 0.02f);

    // On a circuit the last piece closes on the first waypoint.
    const auto spCircuit = fnStage(std::string(R"(<circuit loop="2"/>)") + szProfile,
                                   {"x=\"0\" y=\"0\"", "x=\"30\" y=\"10\"", "x=\"60\" y=\"0\" checkpoint=\"1\"", "x=\"30\" y=\"-50\""});
    EXPECT_TRUE(spCircuit->fnFitTopViewToProfile());
    // The span 2 to 4 runs through waypoint 3 and back to 0. The pieces start at about 63.2 and
    // 116.6, far from equal.
    EXPECT_NEAR(fnWaypointSpan(*spCircuit, 0, 2) / fnWaypointSpan(*spCircuit, 2, 4), 1.0f, 0.02f);
}

TEST(StageTopView, ATopViewThatDisagreesWithItsProfileIsLeftAlone)
{
    // Three top-view checkpoints (the end included) against two on the profile.
    const auto spStage = fnStage(R"(<section length="1" slope="0"/><checkpoint/><section length="1" slope="0"/>)",
                                 {"x=\"0\" y=\"0\"", "x=\"30\" y=\"10\" checkpoint=\"1\"", "x=\"60\" y=\"0\" checkpoint=\"1\"",
                                  "x=\"90\" y=\"40\"", "x=\"120\" y=\"0\""});
    const std::vector<Scene_CPoint3> vecBefore = fnWaypointPositions(*spStage);
    CReports oReports;
    EXPECT_FALSE(spStage->fnFitTopViewToProfile());
    EXPECT_TRUE(oReports.m_fn_bRaised("top view of 3 checkpoints, profile of 2"));
    // An exact comparison: the numbers of checkpoints have to be compared before the first
    // waypoint is moved.
    EXPECT_EQ(fnWaypointPositions(*spStage), vecBefore);

    // Two checkpoints side by side leave no waypoint to move: that piece and the later ones fail.
    const auto spTight = fnStage(R"(<section length="1" slope="0"/><checkpoint/><section length="1" slope="0"/>)",
                                 {"x=\"0\" y=\"0\"", "x=\"60\" y=\"0\" checkpoint=\"1\"", "x=\"90\" y=\"40\"", "x=\"120\" y=\"0\""});
    const std::vector<Scene_CPoint3> vecTight = fnWaypointPositions(*spTight);
    EXPECT_FALSE(spTight->fnFitTopViewToProfile());
    EXPECT_TRUE(oReports.m_fn_bRaised("scale : we need vertices between 2 checkpoints"));
    // The second piece has a free waypoint and could be fitted alone, but it stays put too because
    // the piece before it failed.
    EXPECT_EQ(fnWaypointPositions(*spTight), vecTight);
}
