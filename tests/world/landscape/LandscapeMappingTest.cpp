// The terrain's mapping on other ground geometry: the three texture coordinates, the sun in the
// vertex colours, the landscape material, and the walks over trees and named nodes.
#include "LandscapeTestSupport.h"
#include "scene/Light.h"
#include "scene/MaterialProperty.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "scene/WireframeProperty.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tests run the terrain's mapping on single points and on whole shapes, and compare texture
// coordinates, colours and material with values worked out by hand. MapTerrainVertex does the work
// for one point, and MapTerrainTexturesOfNodes applies the mapping to the geometry under named
// nodes. The repeat sizes are shared outside the landscape, so they are reset before and after
// each test.
class LandscapeMapping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Landscape_fnGetMappingSizes() = LandscapeMappingSizes();
        WorldTestkit_SLandscapeShape oShape;
        // The minimum corner is off the origin and the sides are 200 and 400, so a forgotten
        // offset or swapped axes would change the results.
        oShape.m_fMinX = -100.0f;
        oShape.m_fMinY = 200.0f;
        oShape.m_fMaxX = 100.0f;
        oShape.m_fMaxY = 600.0f;
        m_poLandscape = WorldTestkit_fnMakeLandscape(oShape, m_spScene.get());
    }
    void TearDown() override { Landscape_fnGetMappingSizes() = LandscapeMappingSizes(); }

    // A shape of the given model-space points, its normals given or none.
    static Scene_TPointer<Scene_CTriShape> s_fn_spShape(std::vector<Scene_CPoint3> _vecPoints, std::vector<Scene_CPoint3> _vecNormals = {})
    {
        Scene_TPointer<Scene_CTriShapeData> spData(new Scene_CTriShapeData());
        spData->SetVertices(std::move(_vecPoints), std::move(_vecNormals));
        return Scene_TPointer<Scene_CTriShape>(new Scene_CTriShape(spData.get()));
    }

    Scene_TPointer<Scene_CNode> m_spScene = WorldTestkit_fnMakeScene();
    std::unique_ptr<CLandscape> m_poLandscape;
};

} // namespace

TEST_F(LandscapeMapping, TheBakedTextureSpansTheBoundsAndTheRepeatsCountFromTheMinimumCorner)
{
    // Three different sizes, so a set that used the wrong one would show.
    Landscape_fnGetMappingSizes().m_fDetail = 20.0f;
    Landscape_fnGetMappingSizes().m_fField1 = 50.0f;
    Landscape_fnGetMappingSizes().m_fField2 = 40.0f;
    const struct
    {
        Scene_CPoint3 m_oWorld;
        float m_fU0, m_fV0;
    } aoCases[] = {
        {{-100.0f, 200.0f, 0.0f}, 0.0f, 0.0f},
        {{100.0f, 600.0f, 3.0f}, 1.0f, 1.0f},
        {{0.0f, 300.0f, 0.0f}, 0.5f, 0.25f},
        {{150.0f, 100.0f, 0.0f}, 1.25f, -0.25f},
    };
    // The point (150, 100) lies outside the bounds: 250 / 200 = 1.25 and -100 / 400 = -0.25. The
    // coordinates run on past 0 and 1 without clamping.
    for (const auto& roCase : aoCases)
    {
        Scene_CTexCoord aoUV[3];
        // Starts as transparent black, so the check at the end proves that the call wrote the
        // default colour even though this test sets no lights.
        Scene_CColor oColour{0.0f, 0.0f, 0.0f, 0.0f};
        m_poLandscape->MapTerrainVertex(roCase.m_oWorld, {0.0f, 0.0f, 1.0f}, aoUV, oColour);
        EXPECT_FLOAT_EQ(aoUV[0].u, roCase.m_fU0);
        EXPECT_FLOAT_EQ(aoUV[0].v, roCase.m_fV0);
        EXPECT_FLOAT_EQ(aoUV[1].u, (roCase.m_oWorld.x + 100.0f) / 20.0f);
        EXPECT_FLOAT_EQ(aoUV[1].v, (roCase.m_oWorld.y - 200.0f) / 20.0f);
        EXPECT_FLOAT_EQ(aoUV[2].u, (roCase.m_oWorld.x + 100.0f) / 40.0f);
        EXPECT_FLOAT_EQ(aoUV[2].v, (roCase.m_oWorld.y - 200.0f) / 40.0f);
        EXPECT_EQ(oColour, Scene_CColor());
    }

    // Next to a field (an extent along either axis) the field repeat takes over.
    m_poLandscape->GetVertexInfo(5, 5).m_fFieldExtentY = 2.0f;
    // Vertex (5, 5) is world (0, 400); a fraction up to 0.8 still rounds down onto it.
    for (const auto& [fX, fY, fSize] : {std::tuple{0.0f, 400.0f, 50.0f}, std::tuple{15.0f, 430.0f, 50.0f},
                                        std::tuple{-5.0f, 400.0f, 40.0f}, std::tuple{17.0f, 400.0f, 40.0f}})
    {
        // Cells are 20 by 40. (15, 430) is grid position (5.75, 5.75) and goes down to vertex (5,
        // 5), so the field size 50 applies. x 17 is 5.85 and rounds up to 6, and x -5 is 4.75 and
        // falls to 4, so both get 40.
        Scene_CTexCoord aoUV[3];
        Scene_CColor oColour;
        m_poLandscape->MapTerrainVertex({fX, fY, 0.0f}, {0.0f, 0.0f, 1.0f}, aoUV, oColour);
        EXPECT_FLOAT_EQ(aoUV[2].u, (fX + 100.0f) / fSize) << fX << "," << fY;
        EXPECT_FLOAT_EQ(aoUV[2].v, (fY - 200.0f) / fSize) << fX << "," << fY;
    }
}

TEST_F(LandscapeMapping, TheSunLightsTheVertexColoursClampedAndTheAmbientComesFromTheBuiltStage)
{
    Scene_TPointer<Scene_CLight> spAmbient(new Scene_CLight(Scene_CLight::eAmbient));
    spAmbient->SetColor({0.2f, 0.3f, 0.4f});
    m_poLandscape->SetAmbientLight(spAmbient.get());
    Scene_TPointer<Scene_CLight> spSun(new Scene_CLight());
    spSun->SetColor({0.6f, 0.8f, 1.0f});
    // The light shines straight down, so an upward normal receives all of it.
    spSun->SetDirection({0.0f, 0.0f, -1.0f});
    spSun->Update();
    m_poLandscape->m_spSun = spSun;

    const struct
    {
        Scene_CPoint3 m_oNormal;
        Scene_CColor m_oColour;
    } aoCases[] = {
        {{0.0f, 0.0f, 1.0f}, {0.8f, 1.0f, 1.0f, 1.0f}},
        {{0.0f, 0.6f, 0.8f}, {0.2f + 0.48f, 0.3f + 0.64f, 1.0f, 1.0f}},
        {{1.0f, 0.0f, 0.0f}, {0.2f, 0.3f, 0.4f, 1.0f}},
        {{0.0f, 0.0f, -1.0f}, {0.2f, 0.3f, 0.4f, 1.0f}},
    };
    // Each channel is ambient plus sun times the cosine between normal and light. For the normal
    // (0, 0.6, 0.8) red is 0.2 + 0.6 * 0.8 = 0.68, and blue would be 0.4 + 0.8 = 1.2 and is held
    // at 1. Normals facing sideways or down get no negative light and keep the ambient colour.
    for (const auto& roCase : aoCases)
    {
        Scene_CTexCoord aoUV[3];
        Scene_CColor oColour;
        m_poLandscape->MapTerrainVertex({0.0f, 300.0f, 0.0f}, roCase.m_oNormal, aoUV, oColour);
        EXPECT_NEAR(oColour.r, roCase.m_oColour.r, 1e-5f);
        EXPECT_NEAR(oColour.g, roCase.m_oColour.g, 1e-5f);
        EXPECT_NEAR(oColour.b, roCase.m_oColour.b, 1e-5f);
        EXPECT_EQ(oColour.a, 1.0f);
    }
}

TEST_F(LandscapeMapping, AGeometryGetsThreeSetsFromItsWorldPlacementAndTheLandscapeMaterial)
{
    Scene_TPointer<Scene_CMaterialProperty> spTerrainMaterial(new Scene_CMaterialProperty());
    m_poLandscape->m_vecTerrainProperties.push_back(Scene_TPointer<Scene_CProperty>(spTerrainMaterial.get()));

    Scene_TPointer<Scene_CNode> spRoot(new Scene_CNode());
    spRoot->SetTranslate({50.0f, 100.0f, 0.0f});
    Scene_TPointer<Scene_CTriShape> spShape = s_fn_spShape({{-150.0f, 100.0f, 0.0f}, {0.0f, 200.0f, 1.0f}});
    // The shape starts with a shader and two properties of its own, so the checks at the end can
    // show that they were replaced and not added to.
    spShape->SetShaderName("Road");
    spShape->AttachProperty(new Scene_CWireframeProperty());
    spShape->AttachProperty(new Scene_CMaterialProperty());
    spRoot->AttachChild(spShape.get());
    spRoot->Update();
    // Changed since the last update: the mapping brings the world placement up to date.
    spShape->SetScale(2.0f);
    // The map also holds a node without any geometry, which the walk has to pass over.
    std::map<std::string, Scene_TPointer<Scene_CNode>> mapNodes{{"b", spRoot}, {"a", Scene_TPointer<Scene_CNode>(new Scene_CNode())}};
    m_poLandscape->MapTerrainTexturesOfNodes(mapNodes);

    const Scene_CGeometryData& roData = *spShape->GetModelData();
    ASSERT_EQ(roData.m_vecUVSets.size(), 3u);
    ASSERT_EQ(roData.m_vecColors.size(), 2u);
    // World: (50 - 300, 100 + 200) and (50, 100 + 400).
    EXPECT_FLOAT_EQ(roData.m_vecUVSets[0][0].u, -150.0f / 200.0f);
    EXPECT_FLOAT_EQ(roData.m_vecUVSets[0][0].v, 100.0f / 400.0f);
    EXPECT_FLOAT_EQ(roData.m_vecUVSets[0][1].u, 150.0f / 200.0f);
    EXPECT_FLOAT_EQ(roData.m_vecUVSets[0][1].v, 300.0f / 400.0f);
    // SetUp restored the default sizes, so the detail repeats every 25 units and the third set
    // every 150.
    EXPECT_FLOAT_EQ(roData.m_vecUVSets[1][1].u, 150.0f / 25.0f);
    EXPECT_FLOAT_EQ(roData.m_vecUVSets[2][1].v, 300.0f / 150.0f);
    EXPECT_EQ(roData.m_vecColors[0], Scene_CColor());

    EXPECT_EQ(spShape->GetShaderName(), "LandscapeLayers");
    ASSERT_EQ(spShape->GetProperties().size(), 1u);
    // The pointer itself is compared: the shape shares the landscape's property object and holds
    // no copy of it.
    EXPECT_EQ(spShape->GetProperties()[0].get(), spTerrainMaterial.get());
}
