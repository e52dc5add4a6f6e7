// The scene optimiser's passes: what each removes or reshapes, what it keeps, and that the
// triangles a tree draws stay the same.
#include "SceneFixtures.h"
#include "scene/LODNode.h"
#include "scene/Node.h"
#include "scene/Optimize.h"
#include "scene/SourceTexture.h"
#include "scene/TexturingProperty.h"
#include "scene/MaterialProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The triangles a tree draws, each as a text: its world corners (rounded), their colours and
// UVs, and the properties that reach it (equal properties give the same number). Sorted, so
// that the order of drawing does not count.
class CDrawnTriangles
{
public:
    // Turns a tree into a list of texts that can be compared before and after a pass. Both updates
    // come first, because the walk reads world transforms and property states. Corners are taken
    // in world space, so a pass may move a transform from a node to its child, merge nodes or
    // reorder children without changing the result. Anything that alters a drawn corner, its
    // colour, its texture coordinates or an effective property shows up as a different text.
    std::vector<std::string> m_fn_vecOf(Scene_CObject& _roRoot)
    {
        _roRoot.Update(0.0f);
        _roRoot.UpdateProperties();
        std::vector<std::string> vecTriangles;
        _roRoot.Walk([&](Scene_CObject& _roObject) {
            // Culling on any ancestor hides the object. Returning true only skips this object and
            // the walk goes on into its children, so each of them climbs to the root for itself.
            for (const Scene_CObject* poUp = &_roObject; poUp != nullptr; poUp = poUp->GetParent())
                if (poUp->GetAppCulled())
                    return true;
            Scene_CGeometry* poGeometry = _roObject.AsGeometry();
            if (poGeometry == nullptr || poGeometry->GetModelData() == nullptr)
                return true;
            const Scene_CGeometryData& roData = *poGeometry->GetModelData();
            // UVs count only where a texture is read through them.
            const auto* poTexturing = poGeometry->GetPropertyState().Get<Scene_CTexturingProperty>();
            // A texturing property counts only if it has a base map. Without one it is written as
            // -1, the same as no property at all, so a pass may drop an empty texturing property
            // without changing the text.
            const bool bTextured = poTexturing != nullptr && poTexturing->GetMap(Scene_CTexturingProperty::eBase) != nullptr;
            std::string strProperties;
            // A texturing property without texture draws as none.
            for (int i = 0; i < Scene_CProperty::eTypeCount; ++i)
                strProperties += std::to_string(i == Scene_CProperty::eTexturing && !bTextured
                                                    ? -1
                                                    : m_fn_iPropertyNumber(poGeometry->GetPropertyState().Get(static_cast<Scene_CProperty::EType>(i)))) +
                                 ",";
            for (int t = 0; t < roData.GetDrawnTriangleCount(); ++t)
            {
                std::array<std::uint16_t, 3> aTriangle{};
                roData.GetDrawnTriangle(t, aTriangle);
                std::vector<std::string> vecCorners;
                for (std::uint16_t uwIndex : aTriangle)
                {
                    // Three decimals hide the small float differences that arise when two
                    // transforms are composed into one: 1.99999 and 2 both print as 2.000.
                    const Scene_CPoint3 oWorld = poGeometry->GetWorldTransform() * roData.m_vecPositions[uwIndex];
                    char szCorner[160];
                    // Only the first UV set is compared, so removing further sets leaves the text
                    // alone. Missing UVs or colours are written as the default values.
                    const Scene_CTexCoord oUV = roData.m_vecUVSets.empty() || !bTextured ? Scene_CTexCoord() : roData.m_vecUVSets[0][uwIndex];
                    const Scene_CColor oColor = roData.m_vecColors.empty() ? Scene_CColor() : roData.m_vecColors[uwIndex];
                    std::snprintf(szCorner, sizeof(szCorner), "(%.3f %.3f %.3f uv %.3f %.3f c %.2f %.2f %.2f)", oWorld.x, oWorld.y,
                                  oWorld.z, oUV.u, oUV.v, oColor.r, oColor.g, oColor.b);
                    vecCorners.emplace_back(szCorner);
                }
                // The same triangle may start at any of its corners.
                std::rotate(vecCorners.begin(), std::min_element(vecCorners.begin(), vecCorners.end()), vecCorners.end());
                // Rotating keeps the cyclic order of the corners: (b, c, a) gives the same text as
                // (a, b, c), while the reversed triangle (a, c, b) gives another. A pass that
                // flips the winding is therefore noticed.
                vecTriangles.push_back(vecCorners[0] + vecCorners[1] + vecCorners[2] + " " + strProperties);
            }
            return true;
        });
        // Repeated triangles stay in the list, so drawing one twice, or losing one of two equal
        // ones, also makes the lists differ.
        std::sort(vecTriangles.begin(), vecTriangles.end());
        return vecTriangles;
    }

private:
    // Numbers properties by value in the order they are first met; a null property is -1. Two
    // separate but equal objects share a number, so merging them does not change the text.
    int m_fn_iPropertyNumber(Scene_CProperty* _poProperty)
    {
        if (_poProperty == nullptr)
            return -1;
        for (std::size_t i = 0; i < m_vecSeen.size(); ++i)
            if (m_vecSeen[i]->IsEqual(*_poProperty))
                return static_cast<int>(i);
        m_vecSeen.emplace_back(_poProperty);
        return static_cast<int>(m_vecSeen.size() - 1);
    }
    // Lives as long as the object, so one CDrawnTriangles must take both the before and the after
    // list. A fresh one could number differently: if brick was met first it is 0 and roof 1, but
    // after a reordering that meets roof first the numbers would swap. The counted pointers also
    // keep properties alive that a pass has dropped from the tree.
    std::vector<Scene_TPointer<Scene_CProperty>> m_vecSeen;
};

// Makes a new property on each call, so two shapes with the same texture get equal but separate
// objects, which is what the sharing of properties needs as input.
Scene_CTexturingProperty* fnTexturing(Scene_CSourceTexture* _poTexture)
{
    auto* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oMap;
    oMap.m_spTexture = _poTexture;
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    return poTexturing;
}

Scene_CTriShape* fnQuadWithUVs(float _fX, int _iNumSets)
{
    Scene_CTriShape* poQuad = SceneTest_fnMakeQuad(_fX);
    // The sets differ only in the last vertex, whose u is the set's index: (0, 1) in set 0 and (2,
    // 1) in set 2. If a pass kept the wrong set, that corner would print another UV.
    for (int i = 0; i < _iNumSets; ++i)
        poQuad->GetModelData()->m_vecUVSets.push_back({{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f + static_cast<float>(i), 1.0f}});
    return poQuad;
}

} // namespace

TEST(SceneOptimize, ChildlessNodesGoUnlessKeptOrUnderALevelOfDetailNode)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    auto* poEmpty = new Scene_CNode();
    auto* poKept = new Scene_CNode();
    poKept->AddExtraData(new Scene_CExtraData(Scene_szOptimizeKeep));
    // A node whose only child is childless goes with it.
    auto* poOuter = new Scene_CNode();
    // The outer node becomes childless only once its inner node is gone, so the pass has to deal
    // with children before their parent.
    poOuter->AttachChild(new Scene_CNode());
    auto* poLOD = new Scene_CLODNode();
    poLOD->SetAt(0, SceneTest_fnMakeQuad(1.0f));
    // An empty node in a level-of-detail node's slot has to stay, although the same node under the
    // root would be removed.
    poLOD->SetAt(1, new Scene_CNode());
    spRoot->AttachChild(poEmpty);
    spRoot->AttachChild(poKept);
    spRoot->AttachChild(poOuter);
    spRoot->AttachChild(poLOD);

    Scene_fnRemoveChildlessNodes(spRoot.get());
    // Four children become two and the slots close up, so the kept node moves from 1 to 0 and the
    // level-of-detail node from 3 to 1. The removed nodes may no longer exist, so their pointers
    // are not read.
    ASSERT_EQ(spRoot->GetChildCount(), 2);
    EXPECT_EQ(spRoot->GetAt(0), poKept);
    EXPECT_EQ(spRoot->GetAt(1), poLOD);
    ASSERT_EQ(poLOD->GetChildCount(), 2);
    EXPECT_NE(poLOD->GetAt(1), nullptr);
}

TEST(SceneOptimize, ASingleChildReplacesItsParentWithThePlacementsComposed)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    auto* poParent = new Scene_CNode();
    poParent->SetTranslate({10.0f, 0.0f, 0.0f});
    poParent->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(1.5707963f));
    poParent->SetScale(2.0f);
    Scene_CTriShape* poQuad = SceneTest_fnMakeQuad(0.0f);
    poQuad->SetTranslate({1.0f, 0.0f, 0.0f});
    poParent->AttachChild(poQuad);
    spRoot->AttachChild(poParent);
    // A single child whose parent carries a property stays below it.
    auto* poDressed = new Scene_CNode();
    // The material reaches the quad through this node. Replacing the node by its child would lose
    // the property, so this pair must stay although it too has a single child.
    poDressed->AttachProperty(new Scene_CMaterialProperty());
    Scene_CTriShape* poDressedQuad = SceneTest_fnMakeQuad(3.0f);
    poDressed->AttachChild(poDressedQuad);
    spRoot->AttachChild(poDressed);

    CDrawnTriangles oDrawn;
    const std::vector<std::string> vecBefore = oDrawn.m_fn_vecOf(*spRoot);
    Scene_fnRemoveSingleChildNodes(spRoot.get());
    EXPECT_EQ(spRoot->GetAt(0), poQuad);
    EXPECT_EQ(spRoot->GetAt(1), poDressed);
    EXPECT_FLOAT_EQ(poQuad->GetScale(), 2.0f);
    // The quad takes over the composed placement: (1, 0, 0) doubled and turned a quarter about z
    // is (0, 2, 0), plus the parent's (10, 0, 0) gives (10, 2, 0), with the parent's scale of 2.
    EXPECT_NEAR(poQuad->GetTranslate().x, 10.0f, 1e-5f);
    EXPECT_NEAR(poQuad->GetTranslate().y, 2.0f, 1e-5f);
    EXPECT_EQ(oDrawn.m_fn_vecOf(*spRoot), vecBefore);
}

TEST(SceneOptimize, DegenerateTrianglesGoAndEqualVerticesCollapseWithTheIndicesFollowing)
{
    auto* poData = new Scene_CTriShapeData();
    // Vertices 0 and 3 are equal in every array, 1 and 4 differ only by their colour.
    poData->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}},
                        {}, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}});
    // The third and fourth triangles name one vertex twice, so they have no area. The first two
    // cover the same positions but differ in colour at one corner, so both must survive.
    poData->SetTriangles({{0, 1, 2}, {3, 4, 2}, {0, 0, 2}, {2, 1, 1}});
    Scene_TPointer<Scene_CTriShape> spShape = new Scene_CTriShape(poData);
    // Clears the change marks left by the setup, so that the triangle mark checked after the pass
    // comes from the pass itself.
    poData->ClearRevision();

    Scene_fnRemoveDegenerateTriangles(spShape.get());
    using tdTriangles = std::vector<std::array<std::uint16_t, 3>>;
    EXPECT_EQ(poData->GetTriangles(), (tdTriangles{{0, 1, 2}, {3, 4, 2}}));
    EXPECT_NE(poData->GetChanged() & Scene_CGeometryData::eTriangles, 0u);

    CDrawnTriangles oDrawn;
    // Taken after the degenerate triangles are gone, because that pass shortens the list. From
    // here the collapse must change nothing that is drawn.
    const std::vector<std::string> vecBefore = oDrawn.m_fn_vecOf(*spShape);
    Scene_fnCollapseDuplicateVertices(spShape.get());
    ASSERT_EQ(poData->GetVertexCount(), 4);
    EXPECT_EQ(poData->m_vecColors.size(), 4u);
    EXPECT_EQ(poData->m_vecPositions[3], Scene_CPoint3(1, 0, 0));
    // Vertex 3 falls onto 0, and the old vertex 4 moves down to index 3, so the triangle (3, 4, 2)
    // becomes (0, 3, 2). The colours shrink along with the positions, or index 3 would read the
    // wrong colour.
    EXPECT_EQ(poData->GetTriangles(), (tdTriangles{{0, 1, 2}, {0, 3, 2}}));
    EXPECT_EQ(oDrawn.m_fn_vecOf(*spShape), vecBefore);
}

TEST(SceneOptimize, TheWholeRunKeepsWhatATreeDraws)
{
    // Houses with chimneys under twin nodes, textures in two files, properties repeated, extra
    // UV sets, a texturing property without texture, a single-child node and an
    // application-culled part.
    Scene_TPointer<Scene_CSourceTexture> spBrick = new Scene_CSourceTexture("brick.dds");
    Scene_TPointer<Scene_CSourceTexture> spRoof = new Scene_CSourceTexture("roof.dds");
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    for (int i = 0; i < 3; ++i)
    {
        auto* poTwin = new Scene_CNode();
        poTwin->SetTranslate({0.0f, 5.0f, 0.0f});
        Scene_CTriShape* poHouse = fnQuadWithUVs(static_cast<float>(i), 3);
        poHouse->AttachProperty(fnTexturing(i % 2 == 0 ? spBrick.get() : spRoof.get()));
        poHouse->AttachProperty(new Scene_CMaterialProperty());
        poTwin->AttachChild(poHouse);
        // A second child without properties keeps each twin from being a single-child node, so the
        // twins can only go by being merged with each other.
        poTwin->AttachChild(SceneTest_fnMakeQuad(static_cast<float>(i) + 0.5f));
        spRoot->AttachChild(poTwin);
    }
    auto* poSingle = new Scene_CNode();
    poSingle->SetTranslate({0.0f, 0.0f, 3.0f});
    poSingle->AttachChild(SceneTest_fnMakeQuad(4.0f));
    spRoot->AttachChild(poSingle);
    auto* poCulled = new Scene_CNode();
    // This node also has a single child, but the quad is hidden only through the node's culled
    // flag. Replacing the node by its child would make the quad appear, and the drawn lists would
    // differ by two triangles.
    poCulled->SetAppCulled(true);
    poCulled->AttachChild(SceneTest_fnMakeQuad(7.0f));
    spRoot->AttachChild(poCulled);
    Scene_CTriShape* poPlain = fnQuadWithUVs(9.0f, 2);
    poPlain->AttachProperty(new Scene_CTexturingProperty());
    spRoot->AttachChild(poPlain);
    spRoot->AttachChild(new Scene_CNode());

    CDrawnTriangles oDrawn;
    // Eight quads are visible: three houses, three chimneys, the one under the single-child node
    // and the plain one. That makes 16 triangles, with the culled quad left out.
    const std::vector<std::string> vecBefore = oDrawn.m_fn_vecOf(*spRoot);
    Scene_fnOptimizeTree(spRoot.get());
    EXPECT_EQ(oDrawn.m_fn_vecOf(*spRoot), vecBefore);

    // The twins merged into one node, the single-child and the empty node went, the houses'
    // extra UV sets went and their equal material properties are one.
    int iNumNodes = 0;
    std::vector<Scene_CTriShape*> vecHouses;
    spRoot->Walk([&](Scene_CObject& _roObject) {
        if (_roObject.AsNode() != nullptr && &_roObject != spRoot.get())
            ++iNumNodes;
        // Only the houses were given a material, so it tells them from the chimneys and the plain
        // quad. They are collected in walk order, which the texture checks below rely on.
        if (_roObject.AsGeometry() != nullptr && _roObject.GetProperty(Scene_CProperty::eMaterial) != nullptr)
            vecHouses.push_back(static_cast<Scene_CTriShape*>(&_roObject));
        return true;
    });
    // The two nodes left below the root are the merged twin and the culled node.
    EXPECT_EQ(iNumNodes, 2);
    ASSERT_EQ(vecHouses.size(), 3u);
    for (Scene_CTriShape* poHouse : vecHouses)
    {
        EXPECT_EQ(poHouse->GetModelData()->m_vecUVSets.size(), 1u);
        // Compares pointers and not values: the houses must now share one material object.
        EXPECT_EQ(poHouse->GetProperty(Scene_CProperty::eMaterial), vecHouses[0]->GetProperty(Scene_CProperty::eMaterial));
    }
    // The houses of one texture follow each other.
    auto fnFile = [](Scene_CTriShape* _poHouse) {
        auto* poTexturing = static_cast<Scene_CTexturingProperty*>(_poHouse->GetProperty(Scene_CProperty::eTexturing));
        return static_cast<Scene_CSourceTexture*>(poTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture.get())->GetFile();
    };
    // The houses were built as brick, roof, brick, so the last one has to move ahead of the roof
    // to bring equal textures together.
    EXPECT_EQ(fnFile(vecHouses[0]), "brick.dds");
    EXPECT_EQ(fnFile(vecHouses[1]), "brick.dds");
    EXPECT_EQ(fnFile(vecHouses[2]), "roof.dds");
    // The empty texturing property, with none above it, went.
    EXPECT_EQ(poPlain->GetProperty(Scene_CProperty::eTexturing), nullptr);
}
