// Picking with rays: distances, faces, application culling and the order of hits.
#include "SceneFixtures.h"
#include "scene/Node.h"
#include "scene/Pick.h"
#include "scene/TriStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

TEST(ScenePick, CentreRayHitsTheQuadAhead)
{
    Scene_TPointer<Scene_CCamera> spCamera = SceneTest_fnMakeCamera({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_CTriShape* poQuad = SceneTest_fnMakeQuad(10.0f);
    spRoot->AttachChild(poQuad);
    spRoot->Update(0.0f);
    Scene_CPoint3 oOrigin;
    Scene_CPoint3 oDirection;
    ASSERT_TRUE(spCamera->WindowPointToRay(400, 300, 800, 600, oOrigin, oDirection));
    Scene_CPick oPick;
    oPick.SetTarget(spRoot.get());
    ASSERT_TRUE(oPick.PickObjects(oOrigin, oDirection));
    ASSERT_EQ(oPick.GetResults().size(), 1u);
    const Scene_CPickRecord& roHit = oPick.GetResults()[0];
    EXPECT_EQ(roHit.m_poObject, poQuad);
    EXPECT_NEAR(roHit.m_fDistance, 10.0f, 1e-4f);
    EXPECT_NEAR(roHit.m_oNormal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(roHit.m_oIntersection.x, 10.0f, 1e-4f);
}

TEST(ScenePick, FacesCullingAndOrder)
{
    struct SCase
    {
        const char* szName;
        Scene_CPoint3 oOrigin;
        Scene_CPoint3 oDirection;
        bool bFrontOnly;
        bool bObserveAppCull;
        Scene_CPick::EMode eMode;
        std::vector<float> vecDistances; // of the hits, in the order given
    };
    // Quads at x = 10 and x = 20 facing -x, a culled one at x = 5.
    const SCase aoCases[] = {
        {"front, sorted", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true, true, Scene_CPick::eFindAllSorted, {10.0f, 20.0f}},
        {"back only seen", {30.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, true, true, Scene_CPick::eFindAllSorted, {}},
        {"both faces", {30.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, false, true, Scene_CPick::eFindAllSorted, {10.0f, 20.0f}},
        {"culled picked", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true, false, Scene_CPick::eFindAllSorted, {5.0f, 10.0f, 20.0f}},
        {"first", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true, true, Scene_CPick::eFindFirst, {20.0f}},
        {"miss beside", {0.0f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false, false, Scene_CPick::eFindAllSorted, {}},
        {"behind the origin", {25.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false, true, Scene_CPick::eFindAllSorted, {}},
    };
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    // The far quad first: a find-first pick stops at the first hit it meets in the walk.
    spRoot->AttachChild(SceneTest_fnMakeQuad(20.0f));
    spRoot->AttachChild(SceneTest_fnMakeQuad(10.0f));
    Scene_CTriShape* poCulled = SceneTest_fnMakeQuad(5.0f);
    poCulled->SetAppCulled(true);
    spRoot->AttachChild(poCulled);
    spRoot->Update(0.0f);
    for (const SCase& roCase : aoCases)
    {
        Scene_CPick oPick;
        oPick.SetTarget(spRoot.get());
        oPick.SetFrontOnly(roCase.bFrontOnly);
        oPick.SetObserveAppCull(roCase.bObserveAppCull);
        oPick.SetMode(roCase.eMode);
        // With both faces from behind, the distances are from x = 30.
        EXPECT_EQ(oPick.PickObjects(roCase.oOrigin, roCase.oDirection), !roCase.vecDistances.empty()) << roCase.szName;
        std::vector<float> vecDistances;
        for (const Scene_CPickRecord& roHit : oPick.GetResults())
            vecDistances.push_back(roHit.m_fDistance);
        ASSERT_EQ(vecDistances.size(), roCase.vecDistances.size()) << roCase.szName;
        for (std::size_t i = 0; i < vecDistances.size(); ++i)
        {
            // Seen from x = 30 the quads lie at 10 and 20 too, nearer first.
            EXPECT_NEAR(vecDistances[i], roCase.vecDistances[i], 1e-4f) << roCase.szName << " " << i;
        }
    }
}

TEST(ScenePick, StripsArePickedLikeTriangles)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    auto* poData = new Scene_CTriStripsData();
    // A unit quad at x = 10 facing -x, as one strip.
    poData->SetVertices({{10.0f, -0.5f, -0.5f}, {10.0f, -0.5f, 0.5f}, {10.0f, 0.5f, -0.5f}, {10.0f, 0.5f, 0.5f}});
    ASSERT_TRUE(poData->SetStrips({4}, {0, 1, 2, 3}));
    spRoot->AttachChild(new Scene_CTriStrips(poData));
    spRoot->Update(0.0f);
    struct SCase
    {
        Scene_CPoint3 oOrigin;
        Scene_CPoint3 oDirection;
        bool bHit;
    };
    const SCase aoCases[] = {
        {{0.0f, 0.2f, 0.2f}, {1.0f, 0.0f, 0.0f}, true},
        {{0.0f, -0.2f, -0.2f}, {1.0f, 0.0f, 0.0f}, true},
        {{20.0f, 0.2f, 0.2f}, {-1.0f, 0.0f, 0.0f}, false}, // its back
    };
    for (const SCase& roCase : aoCases)
    {
        Scene_CPick oPick;
        oPick.SetTarget(spRoot.get());
        EXPECT_EQ(oPick.PickObjects(roCase.oOrigin, roCase.oDirection), roCase.bHit) << roCase.oOrigin.x << " " << roCase.oOrigin.y;
    }
}

// A segment against a triangle: the line of sight of the race camera. Crossing from either
// side counts; its ends touching the triangle, a segment stopping short or passing beside, in
// the triangle's plane or along an edge's outside do not.
TEST(ScenePick, ASegmentCrossesATriangleBetweenItsEnds)
{
    const Scene_CPoint3 oA(10.0f, -1.0f, -1.0f);
    const Scene_CPoint3 oB(10.0f, 1.0f, -1.0f);
    const Scene_CPoint3 oC(10.0f, 0.0f, 1.0f);
    struct SCase
    {
        const char* szName;
        Scene_CPoint3 oP;
        Scene_CPoint3 oQ;
        bool bCrosses;
    };
    const SCase aoCases[] = {
        {"through", {0.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, true},
        {"through from behind", {20.0f, 0.1f, 0.2f}, {0.0f, 0.1f, 0.2f}, true},
        {"slanting through", {0.0f, -5.0f, 0.0f}, {20.0f, 5.0f, 0.0f}, true},
        {"stops short", {0.0f, 0.0f, 0.0f}, {9.5f, 0.0f, 0.0f}, false},
        {"starts beyond", {10.5f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, false},
        {"ends on it", {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, false},
        {"beside", {0.0f, 2.0f, 0.0f}, {20.0f, 2.0f, 0.0f}, false},
        {"past the slanted edge", {0.0f, 0.9f, 0.9f}, {20.0f, 0.9f, 0.9f}, false},
        {"in its plane", {10.0f, -5.0f, 0.0f}, {10.0f, 5.0f, 0.0f}, false},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(Scene_fnSegmentCrossesTriangle(roCase.oP, roCase.oQ, oA, oB, oC), roCase.bCrosses) << roCase.szName;
    // The line's parameter where it crosses, behind its origin too.
    float fAlong = 0.0f;
    ASSERT_TRUE(Scene_fnLineCrossesTriangle({20.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, oA, oB, oC, &fAlong));
    EXPECT_NEAR(fAlong, -5.0f, 1e-5f);
}

// The geometry walk goes into what is accepted only, in the children's order, and stops when
// asked; the triangles are given in world coordinates.
TEST(ScenePick, TheGeometryWalkAndItsWorldTriangles)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_TPointer<Scene_CNode> spMoved = new Scene_CNode();
    spMoved->SetTranslate({0.0f, 0.0f, 5.0f});
    Scene_CTriShape* poNear = SceneTest_fnMakeQuad(10.0f);
    Scene_CTriShape* poFar = SceneTest_fnMakeQuad(20.0f);
    Scene_CTriShape* poCulled = SceneTest_fnMakeQuad(30.0f);
    poCulled->SetAppCulled(true);
    spMoved->AttachChild(poNear);
    spMoved->AttachChild(poFar);
    spRoot->AttachChild(spMoved.get());
    spRoot->AttachChild(poCulled);
    spRoot->Update(0.0f);

    const auto fnNotCulled = [](Scene_CObject& _roObject) { return !_roObject.GetAppCulled(); };
    std::vector<Scene_CGeometry*> vecMet;
    EXPECT_TRUE(Scene_fnVisitGeometry(*spRoot, fnNotCulled, [&](Scene_CGeometry& _roGeometry) {
        vecMet.push_back(&_roGeometry);
        return true;
    }));
    EXPECT_EQ(vecMet, (std::vector<Scene_CGeometry*>{poNear, poFar}));
    vecMet.clear();
    EXPECT_FALSE(Scene_fnVisitGeometry(*spRoot, fnNotCulled, [&](Scene_CGeometry& _roGeometry) {
        vecMet.push_back(&_roGeometry);
        return false;
    }));
    EXPECT_EQ(vecMet, (std::vector<Scene_CGeometry*>{poNear}));

    std::vector<Scene_CPoint3> vecCorners;
    const auto fnKeep = [&](const Scene_CPoint3& a, const Scene_CPoint3& b, const Scene_CPoint3& c) {
        vecCorners.insert(vecCorners.end(), {a, b, c});
    };
    Scene_fnForEachWorldTriangle(*poNear, fnKeep);
    ASSERT_EQ(vecCorners.size(), 6u);
    for (const Scene_CPoint3& roCorner : vecCorners)
    {
        EXPECT_FLOAT_EQ(roCorner.x, 10.0f);
        EXPECT_NEAR(std::fabs(roCorner.z - 5.0f), 0.5f, 1e-5f);
    }
}

// Rays straight down through the cache of triangles by columns find exactly what the walk over
// every triangle finds: the same geometry, distance, point and normal, on vertices, on edges,
// between them and beside the geometry, on either face, for the first hit and for all, and
// again once the geometry has moved (its entry made again).
TEST(ScenePick, TheDownCacheFindsWhatEveryTriangleFinds)
{
    // A bumpy ground of 12 x 12 cells of 2.5, and a smaller roof over part of it, both facing
    // up, under a node that is moved later; the ground's triangles wind both ways.
    const auto fnGround = [](int _iCells, float _fCell, float _fX, float _fY, float _fZ, bool _bAlternate) {
        auto* poData = new Scene_CTriShapeData();
        std::vector<Scene_CPoint3> vecVertices;
        for (int iY = 0; iY <= _iCells; ++iY)
            for (int iX = 0; iX <= _iCells; ++iX)
                vecVertices.push_back({_fX + static_cast<float>(iX) * _fCell, _fY + static_cast<float>(iY) * _fCell,
                                       _fZ + std::sin(static_cast<float>(iX) * 0.7f) * std::cos(static_cast<float>(iY) * 0.4f) * 3.0f});
        std::vector<std::array<std::uint16_t, 3>> vecTriangles;
        for (int iY = 0; iY < _iCells; ++iY)
            for (int iX = 0; iX < _iCells; ++iX)
            {
                const auto a = static_cast<std::uint16_t>(iY * (_iCells + 1) + iX);
                const auto b = static_cast<std::uint16_t>(a + 1);
                const auto c = static_cast<std::uint16_t>(a + _iCells + 1);
                const auto d = static_cast<std::uint16_t>(c + 1);
                vecTriangles.push_back({a, b, d});
                if (_bAlternate && (iX + iY) % 3 == 0)
                    vecTriangles.push_back({a, c, d}); // facing down
                else
                    vecTriangles.push_back({a, d, c});
            }
        poData->SetVertices(vecVertices);
        poData->SetTriangles(vecTriangles);
        return new Scene_CTriShape(poData);
    };
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_TPointer<Scene_CNode> spMoved = new Scene_CNode();
    spRoot->AttachChild(spMoved.get());
    spMoved->AttachChild(fnGround(4, 2.0f, 5.0f, 5.0f, 8.0f, false));
    spMoved->AttachChild(fnGround(12, 2.5f, 0.0f, 0.0f, 0.0f, true));
    Scene_CDownPickCache oCache;
    const auto fnCompare = [&](const char* _szWhen) -> int {
        int iHits = 0;
        for (const Scene_CPick::EMode eMode : {Scene_CPick::eFindFirst, Scene_CPick::eFindAllSorted})
            for (const bool bFrontOnly : {true, false})
                // Every quarter cell from 2 before the ground to 2 beyond: vertices, edges, diagonals.
                for (float fY = -2.0f; fY <= 32.0f; fY += 0.625f)
                    for (float fX = -2.0f; fX <= 32.0f; fX += 0.625f)
                    {
                        const Scene_CPoint3 oOrigin(fX, fY, 50.0f);
                        Scene_CPick oWhole;
                        Scene_CPick oCached;
                        for (Scene_CPick* poPick : {&oWhole, &oCached})
                        {
                            poPick->SetTarget(spRoot.get());
                            poPick->SetMode(eMode);
                            poPick->SetFrontOnly(bFrontOnly);
                        }
                        oCached.SetDownCache(&oCache);
                        const bool bHit = oWhole.PickObjects(oOrigin, {0.0f, 0.0f, -1.0f});
                        EXPECT_EQ(oCached.PickObjects(oOrigin, {0.0f, 0.0f, -1.0f}), bHit) << _szWhen << " " << fX << " " << fY;
                        EXPECT_EQ(oCached.GetResults().size(), oWhole.GetResults().size()) << _szWhen << " " << fX << " " << fY;
                        for (std::size_t i = 0; i < std::min(oWhole.GetResults().size(), oCached.GetResults().size()); ++i)
                        {
                            const Scene_CPickRecord& roWhole = oWhole.GetResults()[i];
                            const Scene_CPickRecord& roCached = oCached.GetResults()[i];
                            EXPECT_EQ(roCached.m_poObject, roWhole.m_poObject) << _szWhen << " " << fX << " " << fY;
                            EXPECT_EQ(roCached.m_fDistance, roWhole.m_fDistance) << _szWhen << " " << fX << " " << fY;
                            EXPECT_TRUE(roCached.m_oIntersection == roWhole.m_oIntersection) << _szWhen << " " << fX << " " << fY;
                            EXPECT_TRUE(roCached.m_oNormal == roWhole.m_oNormal) << _szWhen << " " << fX << " " << fY;
                        }
                        iHits += bHit ? 1 : 0;
                    }
        return iHits;
    };
    spRoot->Update(0.0f);
    const int iHitsBefore = fnCompare("in place");
    EXPECT_GT(iHitsBefore, 1000);
    // Turned a quarter about z and moved back over the rays: the cached corners no longer stand.
    spMoved->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(std::acos(0.0f)));
    spMoved->SetTranslate({31.3f, 0.0f, -1.0f});
    spRoot->Update(0.0f);
    EXPECT_GT(fnCompare("moved"), 1000);
}
