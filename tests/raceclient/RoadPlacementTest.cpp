// The road placement of the race view and the rider pick: the heading and pitch of a road
// direction, objects stood on a straight test route, the section choice of riders and vehicles
// in a roundabout, and which rider a ray from the camera points at.
#include "RaceHarness.h"

#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/riders/CyclistPick.h"
#include "raceclient/riders/Group.h"
#include "raceclient/world/RoadPlacement.h"
#include "raceclient/world/SplineActor.h"
#include "scene/Node.h"
#include "stage/RaceSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void fnExpectRows(const Scene_CMatrix3& _roMatrix, const std::vector<Scene_CPoint3>& _vecRows, const char* _szCase)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(_roMatrix.m[i][0], _vecRows[i].x, 1e-4f) << _szCase << " row " << i;
        EXPECT_NEAR(_roMatrix.m[i][1], _vecRows[i].y, 1e-4f) << _szCase << " row " << i;
        EXPECT_NEAR(_roMatrix.m[i][2], _vecRows[i].z, 1e-4f) << _szCase << " row " << i;
    }
}

void fnExpectPoint(const Scene_CPoint3& _roActual, const Scene_CPoint3& _roExpected, const char* _szCase)
{
    EXPECT_NEAR(_roActual.x, _roExpected.x, 1e-3f) << _szCase;
    EXPECT_NEAR(_roActual.y, _roExpected.y, 1e-3f) << _szCase;
    EXPECT_NEAR(_roActual.z, _roExpected.z, 1e-3f) << _szCase;
}

class RoadPlacementTest : public ::testing::Test
{
protected:
    RoadPlacementTest()
    {
        IRC2_fnGetClientContext().m_fn_vReset();
        CTestRoute oRoute = fnTestRoute(1000.0f);
        // A roundabout over distances 440 to 520, its own path 3 units right of the road.
        oRoute.m_vecRoundabouts = {{220, 260, 3.0f}};
        m_oCourse = fnBuildCourse(oRoute);
        IRC2_fnGetClientContext().m_poCurrentRaceSpline = m_oCourse.m_poSpline.get();
    }
    ~RoadPlacementTest() override { IRC2_fnGetClientContext().m_fn_vReset(); }

    Scene_CPoint3 m_fn_oPlace(float _fDistance, float _fLine, IRC2_CSplineActor* _poActor = nullptr, bool _bKeep = false,
                              float _fHeight = 0.0f)
    {
        Scene_CPoint3 oPosition;
        Scene_CMatrix3 oRotation;
        IRC2_fn_vPlaceOnRoad(oPosition, oRotation, _fDistance, _fLine, _fHeight, 0.0f, _poActor, _bKeep);
        return oPosition;
    }
    Scene_CPoint3 m_fn_oBorder(float _fDistance, bool _bRight, bool _bOwn) const
    {
        Scene_CPoint3 oRight;
        Scene_CPoint3 oLeft;
        m_oCourse.m_poSpline->fnGetBorders(_fDistance, &oRight, &oLeft, _bOwn);
        return _bRight ? oRight : oLeft;
    }

    CTestCourse m_oCourse;
};

} // namespace

TEST(RoadPlacement, HeadingAndPitchOfARoadDirection)
{
    fnExpectRows(IRC2_fn_oHeadingRotation({0.0f, 1.0f, 0.0f}), {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, "heading north");
    fnExpectRows(IRC2_fn_oHeadingRotation({1.0f, 0.0f, 0.0f}), {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, "heading east");
    const float r = 1.0f / std::sqrt(2.0f);
    fnExpectRows(IRC2_fn_oPitchRotation({0.0f, r, r}), {{1, 0, 0}, {0, 0.7071f, 0.7071f}, {0, -0.7071f, 0.7071f}}, "climb");
    // A vertical or a zero direction gives no division by zero.
    fnExpectRows(IRC2_fn_oHeadingRotation({0.0f, 0.0f, 1.0f}), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, "vertical");
    fnExpectRows(IRC2_fn_oPitchRotation({0.0f, 0.0f, 0.0f}), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, "zero");
}

// The race kit's riders and vehicles face +y with x to their right: on the road their front leads,
// their right side is the road's right and they stand up, whichever way the road runs or climbs.
TEST(RoadPlacement, AKitModelsFrontLeadsAlongTheRoad)
{
    const Scene_CPoint3 aoTangents[] = {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {-0.6f, 0.8f, 0.0f}, {0.3f, -0.9f, 0.2f}, {-1.0f, -0.2f, -0.1f}};
    for (const Scene_CPoint3& roTangent : aoTangents)
    {
        const Scene_CMatrix3 oRotation =
            IRC2_fn_oKitModelOnRoad(IRC2_fn_oHeadingRotation(roTangent) * IRC2_fn_oPitchRotation(roTangent));
        Scene_CPoint3 oAlong = roTangent;
        oAlong.Unitize();
        Scene_CPoint3 oRight(roTangent.y, -roTangent.x, 0.0f);
        oRight.Unitize();
        const Scene_CPoint3 oFront = oRotation * Scene_CPoint3(0.0f, 1.0f, 0.0f);
        const Scene_CPoint3 oSide = oRotation * Scene_CPoint3(1.0f, 0.0f, 0.0f);
        const Scene_CPoint3 oUp = oRotation * Scene_CPoint3(0.0f, 0.0f, 1.0f);
        EXPECT_GT(oFront.Dot(oAlong), 0.999f) << roTangent.x << " " << roTangent.y << " " << roTangent.z;
        EXPECT_GT(oSide.Dot(oRight), 0.999f) << roTangent.x << " " << roTangent.y << " " << roTangent.z;
        EXPECT_GT(oUp.z, 0.97f) << roTangent.x << " " << roTangent.y << " " << roTangent.z;
    }
}

TEST_F(RoadPlacementTest, ObjectsStandBetweenTheBordersAlongTheRoad)
{
    // The route runs towards +x: line 0 is the left border, 1 the right one.
    fnExpectPoint(m_fn_oPlace(100.0f, 0.0f), m_fn_oBorder(100.0f, false, false), "left border");
    fnExpectPoint(m_fn_oPlace(100.0f, 1.0f), m_fn_oBorder(100.0f, true, false), "right border");
    fnExpectPoint(m_fn_oPlace(100.0f, 0.25f),
                  m_fn_oBorder(100.0f, false, false) * 0.75f + m_fn_oBorder(100.0f, true, false) * 0.25f, "a quarter across");
    // The height lifts the object; a distance below 1 stands at 1.
    fnExpectPoint(m_fn_oPlace(100.0f, 0.5f, nullptr, false, 0.05f), m_fn_oPlace(100.0f, 0.5f) + Scene_CPoint3(0, 0, 0.05f), "lifted");
    fnExpectPoint(m_fn_oPlace(-20.0f, 0.5f), m_fn_oPlace(1.0f, 0.5f), "before the start");
    fnExpectPoint(m_fn_oPlace(0.3f, 0.5f), m_fn_oPlace(1.0f, 0.5f), "below 1");

    // Heading along +x, no pitch; the lean turns about Y and the scale multiplies.
    Scene_CPoint3 oPosition;
    Scene_CMatrix3 oRotation;
    IRC2_fn_vPlaceOnRoad(oPosition, oRotation, 100.0f, 0.5f, 0.0f, 0.0f, nullptr, false);
    fnExpectRows(oRotation, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, "flat straight");
    IRC2_fn_vPlaceOnRoad(2.0f, oPosition, oRotation, 100.0f, 0.5f, 0.0f, 0.3f, nullptr, false);
    const Scene_CMatrix3 oExpected = IRC2_fn_oHeadingRotation({1, 0, 0}) *
                                     Scene_CMatrix3::s_fn_oRotation(0.3f, {0, 1, 0});
    fnExpectRows(oRotation, {oExpected.GetRow(0) * 2.0f, oExpected.GetRow(1) * 2.0f, oExpected.GetRow(2) * 2.0f}, "leaning, scaled");

    // Keeping the orientation reuses the last road point whatever the distance asked.
    const Scene_CPoint3 oLast = m_fn_oPlace(300.0f, 0.2f);
    fnExpectPoint(m_fn_oPlace(700.0f, 0.9f, nullptr, true, 1.0f), oLast + Scene_CPoint3(0, 0, 1.0f), "kept");
}

TEST_F(RoadPlacementTest, ARoundaboutsOwnBordersServeWhoEntersItOnTheOutside)
{
    // A vehicle entering on the line 0.5 keeps the ordinary borders, and keeps them inside even
    // when it moves out; one entering further out takes the section's own borders.
    IRC2_CSplineActor oInside(IRC2_CSplineActor::eKind_Vehicle);
    fnExpectPoint(m_fn_oPlace(450.0f, 0.5f, &oInside), m_fn_oPlace(450.0f, 0.5f), "entering on 0.5");
    EXPECT_EQ(oInside.m_fn_iGetSectionState(), IRC2_CSplineActor::eSection_Ordinary);
    m_fn_oPlace(480.0f, 0.9f, &oInside);
    EXPECT_EQ(oInside.m_fn_iGetSectionState(), IRC2_CSplineActor::eSection_Ordinary);

    IRC2_CSplineActor oOutside(IRC2_CSplineActor::eKind_Vehicle);
    fnExpectPoint(m_fn_oPlace(450.0f, 1.0f, &oOutside), m_fn_oBorder(450.0f, true, true), "own right border");
    EXPECT_EQ(oOutside.m_fn_iGetSectionState(), IRC2_CSplineActor::eSection_Own);
    EXPECT_GT(std::fabs(m_fn_oBorder(450.0f, true, true).y - m_fn_oBorder(450.0f, true, false).y), 1.0f);
    // Leaving the section forgets the choice.
    m_fn_oPlace(600.0f, 1.0f, &oOutside);
    EXPECT_EQ(oOutside.m_fn_iGetSectionState(), IRC2_CSplineActor::eSection_Outside);

    // A rider alone keeps the ordinary borders; in a group of 25 the riders behind the 21st take
    // the section's own, the front ones not.
    IRC2_CGroup oGroup(0);
    std::vector<std::unique_ptr<IRC2_CCyclist>> vecRiders;
    for (int i = 0; i < 25; ++i)
    {
        vecRiders.push_back(std::make_unique<IRC2_CCyclist>(false, 100 + i, i, 5000.0f));
        vecRiders.back()->m_fn_vSetDisplayed(eSplineActorValue_Position, 450.0f - static_cast<float>(i) * 0.1f);
        oGroup.m_fn_vAddCyclist(vecRiders.back().get());
    }
    IRC2_CCyclist oAlone(false, 99, 99, 5000.0f);
    m_fn_oPlace(450.0f, 0.9f, &oAlone);
    EXPECT_EQ(oAlone.m_fn_iGetSectionState(), IRC2_CSplineActor::eSection_Ordinary);
    for (int i : {0, 20, 21, 24})
    {
        vecRiders[i]->m_fn_vSetGroup(&oGroup);
        m_fn_oPlace(vecRiders[i]->m_fn_fGetDisplayedPosition(), 0.9f, vecRiders[i].get());
        EXPECT_EQ(vecRiders[i]->m_fn_iGetSectionState(),
                  i > 20 ? IRC2_CSplineActor::eSection_Own : IRC2_CSplineActor::eSection_Ordinary) << i;
    }
}

TEST(CyclistPick, TheNearestRiderWithinOneOfTheRayAnswersTheLowerIndexFirst)
{
    // The segment distance: across, along and behind the ray.
    const Scene_CPoint3 oUp(0, 0, 1);
    EXPECT_NEAR(IRC2_fn_fRaySegmentSqrDistance({0, 0, 0}, {1, 0, 0}, {5, 2, -0.5f}, oUp), 4.0f, 1e-4f);
    EXPECT_NEAR(IRC2_fn_fRaySegmentSqrDistance({0, 0, 0}, {1, 0, 0}, {5, 0, 1.0f}, oUp), 1.0f, 1e-4f);
    EXPECT_NEAR(IRC2_fn_fRaySegmentSqrDistance({0, 0, 0}, {1, 0, 0}, {-3, 0, -0.5f}, oUp), 9.0f, 1e-4f);
    // Parallel to the segment.
    EXPECT_NEAR(IRC2_fn_fRaySegmentSqrDistance({0, 2, 5}, {0, 0, -1}, {0, 0, -0.5f}, oUp), 4.0f, 1e-4f);

    struct SCase
    {
        std::vector<Scene_CPoint3> m_vecCentres;
        int m_iExpected;
    };
    const SCase aoCases[] = {
        {{{10, 1.0f, 0}, {20, -1.5f, 0}}, -1},           // none within 1 (the nearest exactly at 1)
        {{{10, 2, 0}, {20, 0.5f, 0}, {30, 0.2f, 0}}, 2}, // the nearest
        {{{10, 0.5f, 0}, {20, 0.5f, 0}, {15, -0.5f, 0}}, 0}, // ties: the lower index
        {{}, -1},
    };
    for (const SCase& roCase : aoCases)
    {
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode;
        for (const Scene_CPoint3& roCentre : roCase.m_vecCentres)
        {
            auto* poRider = new Scene_CNode;
            poRider->SetTranslate(roCentre);
            spRoot->AttachChild(poRider);
        }
        spRoot->Update(0.0f);
        EXPECT_EQ(IRC2_fn_iPickCyclistOnRay(spRoot.get(), {0, 0, 0}, {1, 0, 0}), roCase.m_iExpected) << roCase.m_vecCentres.size();
    }
    EXPECT_EQ(IRC2_fn_iPickCyclistOnRay(nullptr, {0, 0, 0}, {1, 0, 0}), -1);
}
