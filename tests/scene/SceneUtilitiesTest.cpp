// Scene utilities: clones with geometry data of their own, the normals display and fog.
#include "SceneFixtures.h"
#include "scene/GFFog.h"
#include "scene/GFScene.h"
#include "scene/Lines.h"
#include "scene/Node.h"
#include "scene/VertexColorProperty.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

// Exercises the scene helpers that copy a graph, build a line display of its normals and put fog
// on a node. Scenes are made from fixture quads hung under nodes, and results are read back
// through child indices and unchecked casts, so the order of children matters. Clone and Apply are
// also given null, where the outcome is checked through captured log text.
TEST(SceneUtilities, ACloneSharesNoGeometryDataWithItsSourceAndACloneOfNothingIsReported)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_TPointer<Scene_CNode> spInner = new Scene_CNode();
    Scene_CTriShape* poQuad = SceneTest_fnMakeQuad(2.0f);
    spInner->AttachChild(poQuad);
    spRoot->AttachChild(spInner.get());

    Scene_TPointer<Scene_CObject> spClone;
    GFScene::Clone(spClone, spRoot.get());
    ASSERT_TRUE(spClone);
    // The path follows the source: root, then inner node, then quad. The cast is unchecked and
    // relies on the clone keeping the same nesting and child order.
    auto* poClonedQuad = static_cast<Scene_CTriShape*>(spClone->AsNode()->GetAt(0)->AsNode()->GetAt(0));
    ASSERT_NE(poClonedQuad->GetModelData(), poQuad->GetModelData());
    // Writing to the clone and then reading the source shows that the positions are separate
    // storage, which different data pointers alone would not prove.
    poClonedQuad->GetModelData()->m_vecPositions[0] = {9.0f, 9.0f, 9.0f};
    EXPECT_EQ(poQuad->GetModelData()->m_vecPositions[0], Scene_CPoint3(2.0f, -0.5f, -0.5f));
    EXPECT_EQ(poClonedQuad->GetTriData()->GetTriangles(), poQuad->GetTriData()->GetTriangles());

    LogCapture oLog;
    // Starts out holding an object, so the empty pointer afterwards shows that Clone overwrites
    // its target even when there is nothing to clone.
    Scene_TPointer<Scene_CObject> spNothing = new Scene_CObject();
    GFScene::Clone(spNothing, nullptr);
    EXPECT_FALSE(spNothing);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Probleme de clonage ! (spClone)"));
}

TEST(SceneUtilities, TheNormalsDisplayDrawsTwoPointsPerNormalAndSixWithBinormalsAndTangents)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_CTriShape* poPlain = SceneTest_fnMakeQuad(0.0f);
    poPlain->GetModelData()->m_vecNormals.assign(4, {-1.0f, 0.0f, 0.0f});
    Scene_CTriShape* poFramed = SceneTest_fnMakeQuad(1.0f);
    poFramed->GetModelData()->m_vecNormals.assign(4, {-1.0f, 0.0f, 0.0f});
    poFramed->GetModelData()->m_vecBinormals.assign(4, {0.0f, 1.0f, 0.0f});
    poFramed->GetModelData()->m_vecTangents.assign(4, {0.0f, 0.0f, 1.0f});
    Scene_CTriShape* poBare = SceneTest_fnMakeQuad(2.0f);
    spRoot->AttachChild(poPlain);
    spRoot->AttachChild(poFramed);
    spRoot->AttachChild(poBare);
    spRoot->SetTranslate({0.0f, 0.0f, 10.0f});
    // World placements must be current before the display is built, because the line sets take
    // their translation from them.
    spRoot->Update(0.0f);

    const Scene_TPointer<Scene_CNode> spNormals = GFScene::CreateNormalsDisplay(spRoot.get());
    ASSERT_TRUE(spNormals);
    EXPECT_EQ(spNormals->GetName(), "normals");
    // The quad without normals has no line set.
    ASSERT_EQ(spNormals->GetChildCount(), 2);

    const Scene_CColor oGreen{0.0f, 1.0f, 0.0f, 1.0f};
    const Scene_CColor oRed{1.0f, 0.0f, 0.0f, 1.0f};
    const Scene_CColor oBlue{0.0f, 0.0f, 1.0f, 1.0f};
    auto* poPlainLines = static_cast<Scene_CLines*>(spNormals->GetAt(0));
    const Scene_CLinesData* poPlainData = poPlainLines->GetLinesData();
    // Four normals at two points each give 8 vertices and 4 separate segments.
    ASSERT_EQ(poPlainData->GetVertexCount(), 8);
    EXPECT_EQ(poPlainData->GetSegmentCount(), 4);
    // Odd points are the tips: corner (0, -0.5, -0.5) plus the normal (-1, 0, 0) gives (-1, -0.5,
    // -0.5).
    EXPECT_EQ(poPlainData->m_vecPositions[1], Scene_CPoint3(-1.0f, -0.5f, -0.5f));
    for (const Scene_CColor& roColor : poPlainData->m_vecColors)
        EXPECT_EQ(roColor, oGreen);
    // The quad's world offset of 10 along z arrives as the line set's local translation. Its world
    // translation still reads zero because the display has not been updated yet.
    EXPECT_EQ(poPlainLines->GetWorldTranslate(), Scene_CPoint3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(poPlainLines->GetTranslate(), Scene_CPoint3(0.0f, 0.0f, 10.0f));
    auto* poVertexColor = static_cast<Scene_CVertexColorProperty*>(poPlainLines->GetProperty(Scene_CProperty::eVertexColor));
    ASSERT_NE(poVertexColor, nullptr);
    EXPECT_EQ(poVertexColor->m_eSource, Scene_CVertexColorProperty::eSourceEmissive);
    EXPECT_EQ(poVertexColor->m_eLighting, Scene_CVertexColorProperty::eLightingEmissive);

    const Scene_CLinesData* poFramedData = static_cast<Scene_CLines*>(spNormals->GetAt(1))->GetLinesData();
    // Each of the 4 vertices adds three pairs of points: normal in green, binormal in red, tangent
    // in blue. That makes 24 points and 12 segments.
    ASSERT_EQ(poFramedData->GetVertexCount(), 24);
    EXPECT_EQ(poFramedData->GetSegmentCount(), 12);
    EXPECT_EQ(poFramedData->m_vecColors[0], oGreen);
    EXPECT_EQ(poFramedData->m_vecColors[2], oRed);
    EXPECT_EQ(poFramedData->m_vecColors[4], oBlue);
    // Point 5 is the tip of the first vertex's tangent: (1, -0.5, -0.5) plus (0, 0, 1).
    EXPECT_EQ(poFramedData->m_vecPositions[5], Scene_CPoint3(1.0f, -0.5f, 0.5f));
}

TEST(SceneUtilities, FogAppliedTwiceChangesOneFogPropertyAndANullNodeIsReported)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_SFogParams oParams;
    oParams.m_afColor[0] = 0.25f;
    oParams.m_fDepth = 0.5f;
    EXPECT_EQ(GFFog::Apply(spRoot.get(), oParams), 1);
    auto* poFog = static_cast<Scene_CFogProperty*>(spRoot->GetProperty(Scene_CProperty::eFog));
    ASSERT_NE(poFog, nullptr);
    EXPECT_TRUE(poFog->m_bFog);
    // Only the first component was set above; the two 0.5 values are what the parameters start
    // with.
    EXPECT_EQ(poFog->m_oColor, Scene_CPoint3(0.25f, 0.5f, 0.5f));

    poFog->m_bFog = false; // switched off by someone: a second apply keeps that
    oParams.m_fDepth = 0.75f;
    oParams.m_eFunction = Scene_CFogProperty::eRangeSquared;
    EXPECT_EQ(GFFog::Apply(spRoot.get(), oParams), 1);
    EXPECT_EQ(spRoot->GetProperties().size(), 1u);
    // The property is reused rather than replaced, so poFog still points at the live one and its
    // new depth and function can be read through it.
    EXPECT_EQ(spRoot->GetProperty(Scene_CProperty::eFog), poFog);
    EXPECT_FLOAT_EQ(poFog->m_fDepth, 0.75f);
    EXPECT_EQ(poFog->m_eFunction, Scene_CFogProperty::eRangeSquared);
    EXPECT_FALSE(poFog->m_bFog);

    LogCapture oLog;
    // The result is 1 here as well, so the return value does not tell a null node from success;
    // the log message does.
    EXPECT_EQ(GFFog::Apply(nullptr, oParams), 1);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Pas de noeud sur lequel parametrer un Fog! (pkScene)"));
}
