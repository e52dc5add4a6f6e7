// The crossings of a built network: their pieces, their ground triangles, roundabout requests,
// and each crossing treated once from the road of the lower type.
#include "stage/route/RoadIntersections.h"

#include "stage/route/RaceRoute.h"
#include "stage/route/RoadBuild.h"
#include "stage/route/SectionsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A record at the origin heading +y between two roads of those types.
CIntersection fnRecord(int _iType, int _iShape, int _iRoad0 = 0, int _iRoad1 = 0)
{
    CIntersection oIntersection;
    oIntersection.fnSet(_iType, 1, 2, _iShape);
    oIntersection.fnSetRoad(0, _iRoad0);
    oIntersection.fnSetRoad(1, _iRoad1);
    oIntersection.fnSetDirection({0.0f, 1.0f, 0.0f});
    oIntersection.fnSetPosition({0.0f, 0.0f, 5.0f});
    return oIntersection;
}

class CDressing : public RoadIntersections_IDressing
{
public:
    void fnPlaceBorders(CStageData&, CIntersection& _roIntersection) override { m_vecBorders.push_back(_roIntersection.fnGetPointID(0)); }
    void fnPlaceBloc(CStageData&, CIntersection& _roIntersection) override { m_vecBlocs.push_back(_roIntersection.fnGetPointID(0)); }
    std::vector<int> m_vecBorders;
    std::vector<int> m_vecBlocs;
};

} // namespace

TEST(RoadIntersections, CrossingPiecesRunAcrossBothRoadsAndFromTheCrossingOnAtAT)
{
    // A T of a Nationale (9 wide) met square on its left by a Departementale (7.5).
    CIntersection oT = fnRecord(CStageConstant_EIntersection_T_Major, 1, 0, 1);
    RoadIntersections::fnSetCrossingPairs(oT);
    ASSERT_EQ(oT.m_vecPairs.size(), 2u);
    fnExpectNear(oT.m_vecPairs[0].first, {-4.5f, -20.0f, 5.0f}, 1e-4f);
    fnExpectNear(oT.m_vecPairs[1].second, {4.5f, 20.0f, 5.0f}, 1e-4f);
    // The other road: at 0 and +20 along it, towards the left (-x), its left edge first.
    ASSERT_EQ(oT.m_vecOtherPairs.size(), 2u);
    fnExpectNear((oT.m_vecOtherPairs[0].first + oT.m_vecOtherPairs[0].second) * 0.5f, {0.0f, 0.0f, 5.0f}, 1e-4f);
    fnExpectNear(oT.m_vecOtherPairs[1].first, {-20.0f, -3.75f, 5.0f}, 1e-4f);
    fnExpectNear(oT.m_vecOtherPairs[1].second, {-20.0f, 3.75f, 5.0f}, 1e-4f);

    // A crossing: -20 and +20 along the other road.
    CIntersection oX = fnRecord(CStageConstant_EIntersection_X, 1, 0, 1);
    RoadIntersections::fnSetCrossingPairs(oX);
    ASSERT_EQ(oX.m_vecOtherPairs.size(), 2u);
    fnExpectNear((oX.m_vecOtherPairs[0].first + oX.m_vecOtherPairs[0].second) * 0.5f, {20.0f, 0.0f, 5.0f}, 1e-4f);
}

TEST(RoadIntersections, GroundTrianglesCoverTheCrossingByItsTypeAndShape)
{
    // The corner between the two roads is cut to where their edges meet: a T's two corners and
    // an X's four each take two triangles; roads along each other (N) keep one.
    const struct
    {
        int m_iType;
        int m_iShape;
        std::size_t m_uiTriangles;
    } aoCases[] = {{CStageConstant_EIntersection_X, 1, 12}, {CStageConstant_EIntersection_X, 3, 8}, {CStageConstant_EIntersection_X, 5, 8},
                   {CStageConstant_EIntersection_T_Minor, 1, 8}, {CStageConstant_EIntersection_T_Major, 5, 8},
                   {CStageConstant_EIntersection_T_Major, 0, 8}, {CStageConstant_EIntersection_T_Major, 2, 8},
                   {CStageConstant_EIntersection_T_Major, 4, 8}, {CStageConstant_EIntersection_T_Major, 6, 8},
                   {CStageConstant_EIntersection_X, 2, 12}};
    for (const auto& roCase : aoCases)
    {
        // A Nationale (9 wide) and a Departementale (7.5).
        CIntersection oIntersection = fnRecord(roCase.m_iType, roCase.m_iShape, 0, 1);
        RoadIntersections::fnSetCrossingPairs(oIntersection);
        std::vector<Scene_CPoint3> vecTriangles;
        RoadIntersections::fnAddGroundTriangles(oIntersection, vecTriangles);
        ASSERT_EQ(vecTriangles.size(), 3 * roCase.m_uiTriangles) << roCase.m_iType << " " << roCase.m_iShape;
        // Every triangle turns about the crossing's position.
        for (std::size_t i = 1; i < vecTriangles.size(); i += 3)
            EXPECT_EQ(vecTriangles[i], oIntersection.fnGetPosition());
        // A T closes the side the other road does not take: the right one for a road on the left.
        if (roCase.m_iType != CStageConstant_EIntersection_X)
        {
            const Scene_CPoint3 oClosing = vecTriangles[vecTriangles.size() - 3];
            EXPECT_EQ(oClosing.x > 0.0f, roCase.m_iShape <= 3) << roCase.m_iShape;
        }
        // Nothing is cut but the two pieces: each triangle lies whole in one of them (the
        // ground between the roads, where no piece is drawn, stays closed).
        const auto fnInPiece = [](const std::vector<std::pair<Scene_CPoint3, Scene_CPoint3>>& _rvecPairs, const Scene_CPoint3& _roPoint) {
            const Scene_CPoint3 aoCorners[4] = {_rvecPairs[0].first, _rvecPairs[0].second, _rvecPairs[1].second, _rvecPairs[1].first};
            float fSign = 0.0f;
            for (int i = 0; i < 4; ++i)
            {
                const Scene_CPoint3& a = aoCorners[i];
                const Scene_CPoint3& b = aoCorners[(i + 1) % 4];
                const float fSide = (b.x - a.x) * (_roPoint.y - a.y) - (b.y - a.y) * (_roPoint.x - a.x);
                const float fLength = std::hypot(b.x - a.x, b.y - a.y);
                if (std::fabs(fSide) <= 1e-3f * fLength)
                    continue;
                if (fSign != 0.0f && (fSide > 0.0f) != (fSign > 0.0f))
                    return false;
                fSign = fSide;
            }
            return true;
        };
        for (std::size_t i = 0; i + 2 < vecTriangles.size(); i += 3)
        {
            bool bInOne = false;
            for (const auto* pvecPairs : {&oIntersection.m_vecPairs, &oIntersection.m_vecOtherPairs})
                bInOne = bInOne || (fnInPiece(*pvecPairs, vecTriangles[i]) && fnInPiece(*pvecPairs, vecTriangles[i + 1]) &&
                                    fnInPiece(*pvecPairs, vecTriangles[i + 2]));
            EXPECT_TRUE(bInOne) << roCase.m_iType << " " << roCase.m_iShape << " triangle " << i / 3 << ": (" << vecTriangles[i].x << ", "
                                << vecTriangles[i].y << ") (" << vecTriangles[i + 2].x << ", " << vecTriangles[i + 2].y << ")";
        }
    }
}

TEST(RoadIntersections, RoundaboutRequestsStayOnlyOnSquareCrossingsOfMainRoads)
{
    CReports oReports;
    const struct
    {
        int m_iType;
        int m_iShape;
        int m_iRoad1;
        bool m_bKept;
        bool m_bReported;
    } aoCases[] = {{CStageConstant_EIntersection_X, 1, 1, true, false},
                   {CStageConstant_EIntersection_X, 1, 2, false, false},
                   {CStageConstant_EIntersection_T_Major, 1, 0, false, true},
                   {CStageConstant_EIntersection_X, 5, 0, false, true}};
    for (const auto& roCase : aoCases)
    {
        CIntersection oIntersection = fnRecord(roCase.m_iType, roCase.m_iShape, 0, roCase.m_iRoad1);
        oIntersection.m_iRoundabout = 1;
        const std::size_t uiBefore = oReports.m_fn_uiCount("Roundabout can't be  created on road 7");
        RoadIntersections::fnCheckRoundabout(oIntersection, 7);
        EXPECT_EQ(oIntersection.m_iRoundabout != 0, roCase.m_bKept) << roCase.m_iType << roCase.m_iShape << roCase.m_iRoad1;
        EXPECT_EQ(oReports.m_fn_uiCount("Roundabout can't be  created on road 7") - uiBefore, roCase.m_bReported ? 1u : 0u);
    }
}

TEST(RoadIntersections, EachCrossingIsTreatedOnceFromTheRoadOfTheLowerType)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    // A Locale road first in the network, crossing the Nationale.
    CRoad* poLocale = fnAddSectionRoad(*spStage, {{200, -200}, {200, 0}, {200, 200}}, 2);
    CRoad* poNationale = fnAddSectionRoad(*spStage, {{0, 0}, {200, 0}, {400, 0}}, 0);
    fnLinkIntersection(poLocale->fnGetNode(1), poNationale->fnGetNode(1));
    poNationale->fnGetNode(1)->fnSetRoundabout(1);
    RaceRoute::fnBuildWithoutScene(*spStage);
    // Both roads recorded the crossing; only the Nationale's record gets its pieces.
    const CRoadTemp* poLocaleTemp = CRoadTemp::s_fn_poGet(*poLocale);
    const CRoadTemp* poNationaleTemp = CRoadTemp::s_fn_poGet(*poNationale);
    ASSERT_EQ(poLocaleTemp->m_vecIntersections.size(), 1u);
    ASSERT_EQ(poNationaleTemp->m_vecIntersections.size(), 1u);
    EXPECT_TRUE(poLocaleTemp->m_vecIntersections[0].first.m_vecPairs.empty());
    EXPECT_EQ(poNationaleTemp->m_vecIntersections[0].first.m_vecPairs.size(), 2u);
    EXPECT_EQ(poNationaleTemp->m_vecIntersections[0].first.m_vecOtherPairs.size(), 2u);
    // A Locale is no road for a roundabout: the request is dropped without a word.
    EXPECT_EQ(poNationaleTemp->m_vecIntersections[0].first.m_iRoundabout, 0);
    EXPECT_EQ(oReports.m_fn_uiCount("Roundabout"), 0u);

    // The ground triangles are made afresh by every pass; the dressing is asked once per crossing.
    CDressing oDressing;
    std::vector<Scene_CPoint3> vecTriangles(5);
    RoadIntersections::fnBuild(*spStage, &oDressing, vecTriangles);
    EXPECT_EQ(vecTriangles.size(), 3u * 12u);
    EXPECT_EQ(oDressing.m_vecBorders.size(), 1u);
    EXPECT_EQ(oDressing.m_vecBlocs.size(), 1u);
}

TEST(RoadIntersections, ACrossingThatKeepsItsRoundaboutGetsItsBlocButNoBorderObjects)
{
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    CRoad* poFirst = fnAddSectionRoad(*spStage, {{0, 0}, {200, 0}, {400, 0}}, 0);
    CRoad* poSecond = fnAddSectionRoad(*spStage, {{200, -200}, {200, 0}, {200, 200}}, 1);
    fnLinkIntersection(poFirst->fnGetNode(1), poSecond->fnGetNode(1));
    poFirst->fnGetNode(1)->fnSetRoundabout(1);
    RaceRoute::fnBuildWithoutScene(*spStage);
    CDressing oDressing;
    std::vector<Scene_CPoint3> vecTriangles;
    RoadIntersections::fnBuild(*spStage, &oDressing, vecTriangles);
    EXPECT_TRUE(oDressing.m_vecBorders.empty());
    EXPECT_EQ(oDressing.m_vecBlocs.size(), 1u);
    EXPECT_EQ(CRoadTemp::s_fn_poGet(*poFirst)->m_vecIntersections[0].first.m_iRoundabout, 1);
}
