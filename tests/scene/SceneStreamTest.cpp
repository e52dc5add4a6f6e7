// The scene stream: every kind saved and loaded back equal, the same bytes saved again, texture
// names found on disk, kinds of other subsystems, damaged files refused without harm, and big
// scenes saved and loaded in slices.
#include "SceneFixtures.h"
#include "core/chunk/ChunkSave.h"
#include "core/file/File.h"
#include "core/file/InstallationFiles.h"
#include "scene/AlphaProperty.h"
#include "scene/BillboardNode.h"
#include "scene/FogProperty.h"
#include "scene/LODNode.h"
#include "scene/MaterialProperty.h"
#include "scene/Node.h"
#include "scene/SpecularProperty.h"
#include "scene/StencilProperty.h"
#include "scene/SourceTexture.h"
#include "scene/Stream.h"
#include "scene/Texture.h"
#include "support/LogCapture.h"
#include "support/SliceRecorder.h"
#include "scene/Lines.h"
#include "scene/Particles.h"
#include "scene/ScreenSpaceCamera.h"
#include "scene/TextureEffect.h"
#include "scene/TriStrips.h"
#include "scene/TexturingProperty.h"
#include "scene/VertexColorProperty.h"
#include "scene/WireframeProperty.h"
#include "scene/ZBufferProperty.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
// A scene holding every kind of the library, with values away from the defaults.
Scene_TPointer<Scene_CNode> SceneStream_fnMakeScene()
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetName("Root");
    spRoot->SetTranslate({1.0f, 2.0f, 3.0f});
    spRoot->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(0.5f));
    spRoot->SetScale(1.5f);
    spRoot->AddExtraData(new Scene_CStringExtraData("instance", "spectator"));
    spRoot->AddExtraData(new Scene_CIntegerExtraData("count", -4));
    spRoot->AddExtraData(new Scene_CFloatExtraData("weight", 0.5f));
    spRoot->AddExtraData(new Scene_CFloatsExtraData("curve", {1.0f, 2.5f}));
    spRoot->AddExtraData(new Scene_CExtraData("NiOptimizeKeep"));

    auto* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oMap;
    oMap.m_spTexture = new Scene_CSourceTexture("Textures/Road.tga");
    oMap.m_eFilter = Scene_CTextureMap::eBilinear;
    // The glow map below is set from this same map, so the scale and filter are written twice
    // while the texture behind them must remain a single object after loading.
    oMap.m_bHasTransform = true;
    oMap.m_fScaleU = 4.0f;
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    poTexturing->SetMap(Scene_CTexturingProperty::eGlow, oMap); // one texture, two maps
    poTexturing->SetShaderMap(1, oMap);
    spRoot->AttachProperty(poTexturing);
    auto* poFog = new Scene_CFogProperty();
    poFog->m_bFog = true;
    poFog->m_fDepth = 0.25f;
    spRoot->AttachProperty(poFog);

    auto* poLOD = new Scene_CLODNode();
    poLOD->SetName("Tree");
    poLOD->SetCenter({0.0f, 0.0f, 4.0f});
    poLOD->SetRange(0, 0.0f, 100.0f);
    poLOD->SetRange(1, 100.0f, 400.0f);
    Scene_CTriShape* poShape = SceneTest_fnMakeQuad(2.0f);
    poShape->SetName("Leaves");
    poShape->SetShaderName("Foliage");
    poShape->SetMaterialName("Leaf");
    // The arrays get four entries each, one for each corner of the quad. The two UV sets are
    // filled alike, so their number is what is tested here and not their order.
    poShape->GetTriData()->m_vecNormals.assign(4, {-1.0f, 0.0f, 0.0f});
    poShape->GetTriData()->m_vecColors.assign(4, {0.5f, 0.25f, 1.0f, 0.75f});
    poShape->GetTriData()->m_vecUVSets.assign(2, std::vector<Scene_CTexCoord>(4, {0.5f, 1.0f}));
    poShape->GetTriData()->m_eConsistency = Scene_CGeometryData::eStatic;
    poShape->GetTriData()->m_uiKeepFlags = Scene_CGeometryData::ePositions;
    // One of the quad's two triangles is active, so the active count and the full count differ and
    // a load that mixed them up would show.
    poShape->GetTriData()->SetActiveTriangleCount(1);
    auto* poAlpha = new Scene_CAlphaProperty();
    poAlpha->m_bBlending = true;
    poAlpha->m_bTesting = true;
    poAlpha->m_eTest = Scene_CAlphaProperty::eGreater;
    poAlpha->m_ucReference = 128;
    poShape->AttachProperty(poAlpha);
    poShape->AttachProperty(new Scene_CMaterialProperty());
    poShape->AttachProperty(new Scene_CZBufferProperty());
    poShape->AttachProperty(new Scene_CStencilProperty());
    poShape->AttachProperty(new Scene_CVertexColorProperty());
    poShape->AttachProperty(new Scene_CWireframeProperty());
    poShape->AttachProperty(new Scene_CSpecularProperty());
    poLOD->AttachChild(poShape);
    // The second level shares the first's data.
    Scene_CTriShape* poCoarse = new Scene_CTriShape(poShape->GetTriData());
    poCoarse->SetName("Coarse");
    poLOD->AttachChild(poCoarse);
    // The level-of-detail node goes to slot 0 and the billboard to slot 2, which leaves slot 1
    // empty. The light attached further down fills that gap, and the round-trip test looks for it
    // at index 1.
    spRoot->SetAt(0, poLOD);
    auto* poBoard = new Scene_CBillboardNode();
    poBoard->SetMode(Scene_CBillboardNode::eRotateAboutUp);
    poBoard->SetAppCulled(true);
    spRoot->SetAt(2, poBoard);
    Scene_CGeometry* poPlain = new Scene_CGeometry(64, true);
    poPlain->SetFixedBound(Scene_CBound({0.0f, 1.0f, 0.0f}, 3.0f));
    poBoard->AttachChild(poPlain);
    auto* poLight = new Scene_CLight(Scene_CLight::ePoint);
    poLight->SetColor({1.0f, 0.5f, 0.0f});
    poLight->m_fLinear = 0.125f;
    // This is a link and not a parentage: the node already hangs under the root. After loading,
    // the light must point at that same node and not at a second one.
    poLight->AttachAffectedNode(poLOD);
    spRoot->AttachChild(poLight);
    auto* poSky = new Scene_CTextureEffect();
    poSky->m_spTexture = oMap.m_spTexture;
    poSky->m_eCoordinates = Scene_CTextureEffect::eSpecularCubeMap;
    // This link leads back up to an ancestor of the effect. Links to affected nodes may close such
    // a circle, while a circle of child links makes a load fail.
    poSky->AttachAffectedNode(spRoot.get());
    poSky->AttachAffectedNode(poBoard);
    spRoot->AttachChild(poSky);
    auto* poCamera = new Scene_CCamera();
    poCamera->SetViewFrustum({-0.5f, 0.5f, 0.375f, -0.375f, 1.0f, 5000.0f, true});
    poCamera->SetViewPort({0.0f, 0.5f, 1.0f, 0.5f});
    poCamera->SetPlaneActive(Scene_CCamera::eFarPlane, false);
    spRoot->AttachChild(poCamera);
    auto* poStripsData = new Scene_CTriStripsData();
    poStripsData->SetVertices({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}});
    // One strip of four indices makes two triangles, the second sharing an edge with the first.
    EXPECT_TRUE(poStripsData->SetStrips({4}, {0, 1, 2, 3}));
    poBoard->AttachChild(new Scene_CTriStrips(poStripsData));
    auto* poLinesData = new Scene_CLinesData();
    poLinesData->SetVertices({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}});
    // One entry for each of the three vertices, with the middle one off, so the pattern cannot be
    // mistaken for a plain run of connected points.
    EXPECT_TRUE(poLinesData->SetConnections({1, 0, 1}));
    poBoard->AttachChild(new Scene_CLines(poLinesData));
    auto* poSmokeData = new Scene_CParticlesData();
    poSmokeData->SetVertices({{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 6.0f}}, {}, {{1.0f, 1.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 1.0f, 0.25f}});
    poSmokeData->m_vecSizes = {0.5f, 0.75f};
    // One of the two particles is active. The inactive one still has to be saved with its colour
    // and size, as the data are compared whole.
    poSmokeData->SetActiveVertexCount(1);
    poBoard->AttachChild(new Scene_CParticles(poSmokeData));
    auto* poScreen = new Scene_CScreenSpaceCamera();
    auto* poCursor = new Scene_CScreenGeometry();
    Scene_CScreenRect oRect;
    oRect.m_iLeft = 10;
    oRect.m_iWidth = 32;
    oRect.m_fV1 = 0.5f;
    poCursor->m_vecRects = {oRect, oRect};
    poScreen->AddScreenGeometry(poCursor);
    spRoot->AttachChild(poScreen);
    // An empty slot before the last child.
    spRoot->SetAt(spRoot->GetChildCount() + 1, new Scene_CObject());
    return spRoot;
}

// Saves one object and what hangs under it, with a stream of its own so that nothing carries over
// between calls. A failed save is reported as a test failure, yet the bytes are returned all the
// same and the calling test goes on.
std::vector<std::uint8_t> SceneStream_fnSave(Scene_CObject* _poTop)
{
    Scene_CStream oStream;
    oStream.InsertObject(_poTop);
    std::vector<std::uint8_t> vecBytes;
    EXPECT_TRUE(oStream.SaveToMemory(vecBytes));
    return vecBytes;
}

// True when both objects lack the property or both have it with equal values. The static casts
// rest on the rule that the property found under T::s_eType is a T.
template <class T>
bool SceneStream_fnSameProperty(const Scene_CObject& _roA, const Scene_CObject& _roB)
{
    const auto* poA = static_cast<const T*>(_roA.GetProperty(T::s_eType));
    const auto* poB = static_cast<const T*>(_roB.GetProperty(T::s_eType));
    // The first comparison fails when one side alone has the property, so the dereference is
    // reached with both pointers set. With both null, the second part is true without a look at
    // the values.
    return (poA == nullptr) == (poB == nullptr) && (poA == nullptr || *poA == *poB);
}

// Compares the model data as type T. Data of another type count as absent, so a geometry can be
// put through the check for each data type in turn: where neither side is a T the answer is true,
// and where one side alone is a T it is false.
template <class T>
bool SceneStream_fnSameData(const Scene_CGeometry& _roA, const Scene_CGeometry& _roB)
{
    const auto* poA = dynamic_cast<const T*>(_roA.GetModelData());
    const auto* poB = dynamic_cast<const T*>(_roB.GetModelData());
    return (poA == nullptr) == (poB == nullptr) && (poA == nullptr || *poA == *poB);
}

// Compares two subtrees object by object (the texture maps by file name).
void SceneStream_fnExpectEqual(Scene_CObject* _poA, Scene_CObject* _poB, const std::string& _strPath)
{
    // A fatal assertion returns from this call alone. In the recursion below, the caller goes on
    // with the next child, so one missing object does not hide differences elsewhere. Such
    // assertions need a function returning void, which is why this one gives no result.
    ASSERT_EQ(_poA == nullptr, _poB == nullptr) << _strPath;
    if (_poA == nullptr)
        return;
    // The kinds are compared by address, as each class has one kind object. The casts of _poB
    // further down rely on both sides being of the same kind.
    EXPECT_EQ(&_poA->GetKind(), &_poB->GetKind()) << _strPath;
    EXPECT_EQ(_poA->GetName(), _poB->GetName()) << _strPath;
    EXPECT_TRUE(_poA->GetLocalTransform() == _poB->GetLocalTransform()) << _strPath;
    EXPECT_EQ(_poA->GetAppCulled(), _poB->GetAppCulled()) << _strPath;
    EXPECT_EQ(_poA->HasFixedBound(), _poB->HasFixedBound()) << _strPath;
    EXPECT_TRUE(_poA->GetFixedBound() == _poB->GetFixedBound()) << _strPath;
    // The number of extra data is compared here, not their contents. The round-trip test looks at
    // two of the values itself and covers the others by comparing the saved bytes.
    EXPECT_EQ(_poA->GetExtraDataSize(), _poB->GetExtraDataSize()) << _strPath;
    // Stands in for the kinds not compared one by one below, such as the depth buffer and
    // wireframe properties: a lost one shows up as a smaller count.
    EXPECT_EQ(_poA->GetProperties().size(), _poB->GetProperties().size()) << _strPath;
    EXPECT_TRUE(SceneStream_fnSameProperty<Scene_CAlphaProperty>(*_poA, *_poB)) << _strPath;
    EXPECT_TRUE(SceneStream_fnSameProperty<Scene_CFogProperty>(*_poA, *_poB)) << _strPath;
    EXPECT_TRUE(SceneStream_fnSameProperty<Scene_CMaterialProperty>(*_poA, *_poB)) << _strPath;
    EXPECT_TRUE(SceneStream_fnSameProperty<Scene_CStencilProperty>(*_poA, *_poB)) << _strPath;
    // Loaded textures are other objects than the originals, so the file names are compared instead
    // of the whole property. The block expects a base map with a file texture on both sides and a
    // glow map on the loaded one, as the scene above has them.
    if (const auto* poTexturing = static_cast<const Scene_CTexturingProperty*>(_poA->GetProperty(Scene_CProperty::eTexturing)))
    {
        const auto* poOther = static_cast<const Scene_CTexturingProperty*>(_poB->GetProperty(Scene_CProperty::eTexturing));
        ASSERT_NE(poOther, nullptr) << _strPath;
        const Scene_CTextureMap* poMap = poOther->GetMap(Scene_CTexturingProperty::eBase);
        ASSERT_NE(poMap, nullptr) << _strPath;
        EXPECT_EQ(static_cast<Scene_CSourceTexture*>(poMap->m_spTexture.get())->GetFile(),
                  static_cast<Scene_CSourceTexture*>(poTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture.get())->GetFile());
        // One texture in the file stays one texture.
        EXPECT_EQ(poMap->m_spTexture, poOther->GetMap(Scene_CTexturingProperty::eGlow)->m_spTexture) << _strPath;
        EXPECT_EQ(poOther->GetShaderMapCount(), poTexturing->GetShaderMapCount()) << _strPath;
    }
    if (Scene_CGeometry* poGeometry = _poA->AsGeometry())
    {
        Scene_CGeometry* poOther = _poB->AsGeometry();
        EXPECT_EQ(poGeometry->GetVertexCount(), poOther->GetVertexCount()) << _strPath;
        EXPECT_EQ(poGeometry->IsParticleSystem(), poOther->IsParticleSystem()) << _strPath;
        EXPECT_EQ(poGeometry->GetShaderName(), poOther->GetShaderName()) << _strPath;
        // Geometry without model data is allowed, as long as both sides lack it. The four type
        // checks that follow would also pass if neither side had data, so presence is checked
        // first.
        ASSERT_EQ(poGeometry->GetModelData() == nullptr, poOther->GetModelData() == nullptr) << _strPath;
        EXPECT_TRUE(SceneStream_fnSameData<Scene_CTriShapeData>(*poGeometry, *poOther)) << _strPath;
        EXPECT_TRUE(SceneStream_fnSameData<Scene_CTriStripsData>(*poGeometry, *poOther)) << _strPath;
        EXPECT_TRUE(SceneStream_fnSameData<Scene_CLinesData>(*poGeometry, *poOther)) << _strPath;
        EXPECT_TRUE(SceneStream_fnSameData<Scene_CParticlesData>(*poGeometry, *poOther)) << _strPath;
        if (const auto* poScreen = Scene_fn_poDynamicCast<const Scene_CScreenGeometry>(poGeometry))
        {
            EXPECT_EQ(poScreen->m_vecRects, static_cast<const Scene_CScreenGeometry*>(poOther)->m_vecRects) << _strPath;
        }
    }
    if (const auto* poEffect = Scene_fn_poDynamicCast<const Scene_CTextureEffect>(_poA))
    {
        const auto* poOther = static_cast<const Scene_CTextureEffect*>(_poB);
        EXPECT_EQ(poEffect->m_eCoordinates, poOther->m_eCoordinates) << _strPath;
        // The numbers of affected nodes are compared, not the nodes themselves. That a link leads
        // to the right node is checked for the light in the round-trip test.
        EXPECT_EQ(poEffect->GetAffectedNodes().size(), poOther->GetAffectedNodes().size()) << _strPath;
        // The expected name is written out, which ties this function to the scene built above: a
        // texture effect with another file would fail here.
        EXPECT_EQ(static_cast<Scene_CSourceTexture*>(poOther->m_spTexture.get())->GetFile(), "Textures/Road.tga") << _strPath;
    }
    if (const auto* poScreen = Scene_fn_poDynamicCast<const Scene_CScreenSpaceCamera>(_poA))
    {
        const auto* poOther = static_cast<const Scene_CScreenSpaceCamera*>(_poB);
        // Screen geometry is reached through the camera's own list, so the loop over child slots
        // at the end is not relied on for it. The sizes must match before the loop uses one index
        // for both lists.
        ASSERT_EQ(poScreen->GetScreenGeometry().size(), poOther->GetScreenGeometry().size()) << _strPath;
        for (std::size_t i = 0; i < poScreen->GetScreenGeometry().size(); ++i)
            SceneStream_fnExpectEqual(poScreen->GetScreenGeometry()[i].get(), poOther->GetScreenGeometry()[i].get(), _strPath + "/screen");
    }
    if (Scene_CLight* poLight = _poA->AsLight())
    {
        EXPECT_EQ(poLight->GetType(), _poB->AsLight()->GetType()) << _strPath;
        EXPECT_EQ(poLight->GetAffectedNodes().size(), _poB->AsLight()->GetAffectedNodes().size()) << _strPath;
    }
    if (Scene_CNode* poNode = _poA->AsNode())
    {
        // The counts must agree before both nodes are read by the same index. Empty slots count
        // too: they arrive below as a pair of nulls and end there, so a gap that moved or closed
        // is noticed. The path grows with the slot, for example Root/2/1 for the second child of
        // the billboard.
        ASSERT_EQ(poNode->GetChildCount(), _poB->AsNode()->GetChildCount()) << _strPath;
        for (int i = 0; i < poNode->GetChildCount(); ++i)
            SceneStream_fnExpectEqual(poNode->GetAt(i), _poB->AsNode()->GetAt(i), _strPath + "/" + std::to_string(i));
    }
}

// Chunk-file bytes laid out as the stream lays them: a header, then objects of the given kinds
// and bytes, then the top objects.
std::vector<std::uint8_t> SceneStream_fnHandMade(const std::vector<std::pair<std::string, Scene_CStreamBytesWriter>>& _rvecObjects,
                                                 std::vector<std::uint32_t> _vecTop, std::uint32_t _uiAnnounced)
{
    // The file is built in memory, and its bytes are fetched from the saver at the end, so nothing
    // is written to the test's folder.
    Chk_CSave oSave(nullptr);
    EXPECT_EQ(oSave.vOpenFile("hand made", false, true), C_File_eError_OK);
    // Writes one chunk whose content starts with its own length in four bytes, followed by the
    // bytes themselves. A seven-byte property therefore takes eleven bytes inside its chunk.
    const auto fnChunk = [&](unsigned int _uiId, const char* _szKind, const std::vector<std::uint8_t>& _rvecBytes) {
        oSave.vOpenChunk(_uiId, _szKind);
        Scene_CStreamBytesWriter oSize;
        oSize.WriteU32(static_cast<std::uint32_t>(_rvecBytes.size()));
        oSave.vWrite(oSize.GetBytes().data(), 4);
        // Empty content is the length 0 alone. The data pointer of an empty vector may be null, so
        // it is not passed on.
        if (!_rvecBytes.empty())
            oSave.vWrite(_rvecBytes.data(), static_cast<unsigned int>(_rvecBytes.size()));
        oSave.vCloseChunk();
    };
    // This outer chunk encloses all the others and is closed last, after the list of top objects.
    oSave.vOpenChunk(0x4E435356u, "Scene");
    Scene_CStreamBytesWriter oHeader;
    oHeader.WriteU32(1);
    // The announced number comes from the caller and not from the list, so that a case can
    // announce 2 objects and deliver 1.
    oHeader.WriteU32(_uiAnnounced);
    fnChunk(1, nullptr, oHeader.GetBytes());
    // The order of the list is the numbering: the first object is 0, and both the child links and
    // the top list refer to objects by that number.
    for (const auto& [strKind, roBytes] : _rvecObjects)
        fnChunk(2, strKind.c_str(), roBytes.GetBytes());
    Scene_CStreamBytesWriter oTop;
    oTop.WriteU32(static_cast<std::uint32_t>(_vecTop.size()));
    for (const std::uint32_t uiIndex : _vecTop)
        oTop.WriteU32(uiIndex);
    fnChunk(3, nullptr, oTop.GetBytes());
    oSave.vCloseChunk();
    // The bytes are copied while the saver still has the file open, and the returned vector no
    // longer depends on the saver's memory.
    const auto* pBytes = static_cast<const std::uint8_t*>(oSave.m_fn_pGetMemory());
    std::vector<std::uint8_t> vecBytes(pBytes, pBytes + oSave.m_fn_iGetSize());
    oSave.vCloseFile();
    return vecBytes;
}

// The bytes of a plain node with those child links (no name, identity placement).
Scene_CStreamBytesWriter SceneStream_fnNodeBytes(const std::vector<std::uint32_t>& _rvecChildren, std::uint32_t _uiChildCount)
{
    // The fields must follow the order in which the stream reads a node. If the node's layout
    // changes, this function has to change with it. Otherwise the good tree stops loading, and the
    // bad cases are refused for the wrong reason.
    Scene_CStreamBytesWriter w;
    w.WriteString("");
    for (int i = 0; i < 3; ++i)
        w.WriteF32(0.0f);
    // Of the nine numbers, those at 0, 4 and 8 are 1, which is the diagonal of a 3 x 3 identity
    // matrix.
    for (int i = 0; i < 9; ++i)
        w.WriteF32(i % 4 == 0 ? 1.0f : 0.0f);
    w.WriteF32(1.0f);
    w.WriteBool(false);
    w.WriteBool(true);
    w.WriteBool(false);
    w.WriteU32(0); // properties
    w.WriteU32(0); // extra data
    // The count is written as given, independent of the links that follow. Two links with a count
    // of 1 leave four bytes unread, and a huge count with no links promises far more than the
    // chunk holds.
    w.WriteU32(_uiChildCount);
    for (const std::uint32_t uiChild : _rvecChildren)
        w.WriteU32(uiChild);
    return w;
}
} // namespace

// Two checks complete each other. Comparing the objects finds a field that is lost on the way, and
// saving the loaded scene again finds differences in fields that the comparison leaves out.
TEST(SceneStream, EveryKindLoadsBackEqualAndSavesTheSameBytes)
{
    Scene_TPointer<Scene_CNode> spScene = SceneStream_fnMakeScene();
    const std::vector<std::uint8_t> vecFirst = SceneStream_fnSave(spScene.get());
    Scene_CStream oLoad;
    ASSERT_TRUE(oLoad.Load(vecFirst.data(), static_cast<unsigned int>(vecFirst.size())));
    ASSERT_EQ(oLoad.GetObjectCount(), 1);
    SceneStream_fnExpectEqual(spScene.get(), oLoad.GetObjectAt(0), "Root");
    // Shared data stays shared; the light still lights the level-of-detail node.
    Scene_CNode* poLOD = oLoad.GetObjectAt(0)->AsNode()->GetAt(0)->AsNode();
    EXPECT_EQ(poLOD->GetAt(0)->AsGeometry()->GetModelData(), poLOD->GetAt(1)->AsGeometry()->GetModelData());
    Scene_CLight* poLight = oLoad.GetObjectAt(0)->AsNode()->GetAt(1)->AsLight(); // the light filled the empty slot
    ASSERT_NE(poLight, nullptr);
    // The pointers are compared, so the light must hold the very node that stands in slot 0 and
    // not a copy of it.
    EXPECT_EQ(poLight->GetAffectedNodes(), std::vector<Scene_CNode*>{poLOD});
    EXPECT_EQ(*oLoad.GetObjectAt(0)->GetStringExtraData("instance"), "spectator");
    EXPECT_EQ(dynamic_cast<Scene_CFloatsExtraData*>(oLoad.GetObjectAt(0)->GetExtraData("curve"))->GetValue(),
              (std::vector<float>{1.0f, 2.5f}));
    // Equal bytes need more than equal values: objects, links and shared data must also be written
    // in the same order when the scene was loaded and not built by hand.
    const std::vector<std::uint8_t> vecSecond = SceneStream_fnSave(oLoad.GetObjectAt(0));
    EXPECT_EQ(vecSecond, vecFirst);

    // Through a file as well.
    Scene_CStream oSave;
    oSave.InsertObject(oLoad.GetObjectAt(0));
    ASSERT_TRUE(oSave.Save("Tree.scn"));
    Scene_CStream oFromFile;
    ASSERT_TRUE(oFromFile.Load("Tree.scn"));
    EXPECT_EQ(SceneStream_fnSave(oFromFile.GetObjectAt(0)), vecFirst);
    // The stream still holds the tree from the load before. A failed load must leave it empty and
    // not with the former objects.
    EXPECT_FALSE(oFromFile.Load("Missing.scn"));
    EXPECT_EQ(oFromFile.GetObjectCount(), 0);
}

TEST(SceneStream, TextureNamesAreFoundOnDiskPackedFirst)
{
    struct SCase
    {
        const char* szName;
        std::vector<std::string> vecFiles;
        std::string strFound;
    };
    // The second case has both files on disk, and the .dds wins although the scene names the .tga.
    // The third falls back to the name as given. The fourth is written with a backslash and
    // capitals and is still found as sub/y.dds. In the last, nothing is on disk, and the load
    // succeeds with an empty found name.
    const SCase aoCases[] = {
        {"x.tga", {"x.dds"}, "maps/x.dds"},
        {"x.tga", {"x.dds", "x.tga"}, "maps/x.dds"},
        {"x.tga", {"x.tga"}, "maps/x.tga"},
        {"Sub\\Y.TGA", {"sub/y.dds"}, "maps/sub/y.dds"},
        {"z.tga", {}, ""},
    };
    int iCase = 0;
    for (const SCase& roCase : aoCases)
    {
        // Each case gets a folder of its own, so a file made for one case cannot be found by
        // another.
        const std::string strFolder = "case" + std::to_string(iCase++);
        for (const std::string& rstrFile : roCase.vecFiles)
        {
            std::filesystem::create_directories(std::filesystem::path(strFolder + "/maps/" + rstrFile).parent_path());
            // The stream is a temporary, closed at the end of the statement, so the file is
            // complete before the load looks for it. Its content is no picture, since the case is
            // about finding names.
            std::ofstream(strFolder + "/maps/" + rstrFile) << "texture";
        }
        Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
        auto* poTexturing = new Scene_CTexturingProperty();
        Scene_CTextureMap oMap;
        oMap.m_spTexture = new Scene_CSourceTexture(roCase.szName);
        poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
        spNode->AttachProperty(poTexturing);
        const std::vector<std::uint8_t> vecBytes = SceneStream_fnSave(spNode.get());

        Scene_CStream oStream;
        Scene_TPointer<Scene_CTexturePalette> spPalette = new Scene_CTexturePalette();
        oStream.SetTexturePalette(spPalette.get());
        oStream.SetSearchPath(strFolder + "/maps");
        ASSERT_TRUE(oStream.Load(vecBytes.data(), static_cast<unsigned int>(vecBytes.size())));
        const auto* poLoaded = static_cast<Scene_CTexturingProperty*>(oStream.GetObjectAt(0)->GetProperty(Scene_CProperty::eTexturing));
        const auto* poTexture = static_cast<Scene_CSourceTexture*>(poLoaded->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture.get());
        // The name from the scene stays as it was written, and the path on disk is kept beside it.
        // For the first case these are x.tga and case0/maps/x.dds.
        EXPECT_EQ(poTexture->GetFile(), roCase.szName);
        EXPECT_EQ(poTexture->GetFoundFile(), roCase.strFound.empty() ? "" : strFolder + "/" + roCase.strFound) << roCase.szName;
        // A second scene with the palette shares the texture.
        Scene_CStream oAgain;
        // This stream gets the palette but no search path. The same pointer as in the first scene
        // can therefore be explained by the palette alone, and the count of 1 shows that no second
        // entry was added for the name.
        oAgain.SetTexturePalette(spPalette.get());
        ASSERT_TRUE(oAgain.Load(vecBytes.data(), static_cast<unsigned int>(vecBytes.size())));
        const auto* poAgain = static_cast<Scene_CTexturingProperty*>(oAgain.GetObjectAt(0)->GetProperty(Scene_CProperty::eTexturing));
        EXPECT_EQ(poAgain->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture.get(), poTexture);
        EXPECT_EQ(spPalette->GetTextureCount(), 1);
    }
}

namespace
{
class SceneStreamRiver : public Scene_CNode
{
public:
    SCENE_DECLARE_KIND
    float m_fFlow = 0.0f;

protected:
    // Goes through the copy constructor, so the flow is copied along with the node's part. Without
    // this override a copy would not be a river.
    Scene_CObject* m_fn_poCreateCopy() const override { return new SceneStreamRiver(*this); }
};
SCENE_DEFINE_KIND(SceneStreamRiver, "CRiver", Scene_CNode);

// Has a kind but is never registered with the stream, so there is nothing to write it with. Two
// tests use it, once as the top object and once below a node.
class SceneStreamUnsaved : public Scene_CObject
{
public:
    SCENE_DECLARE_KIND
};
SCENE_DEFINE_KIND(SceneStreamUnsaved, "CUnsaved", Scene_CObject);
} // namespace

TEST(SceneStream, KindsOfOtherSubsystemsByTheirNames)
{
    // A river reads and writes the node's fields through the node's kind, then its own.
    const Scene_CStream::SKindIO* poNode = Scene_CStream::s_fn_poFindKind("Node");
    ASSERT_NE(poNode, nullptr);
    // The functions registered below capture nothing. A static variable can be used in them
    // without a capture, where the local pointer could not.
    static const Scene_CStream::SKindIO* s_poNode = poNode;
    Scene_CStream::s_fn_vRegisterKind(
        "CRiver", {[](Scene_CStream&, Scene_CStreamBytesReader&) -> Scene_CRefObject* { return new SceneStreamRiver(); },
                   [](Scene_CStream& s, Scene_CStreamBytesReader& r, Scene_CRefObject& o) {
                       // The node's fields come first, then the flow, and the writer below keeps
                       // the same order. If the two differed, the flow would be read from the
                       // node's bytes.
                       s_poNode->m_pfnRead(s, r, o);
                       static_cast<SceneStreamRiver&>(o).m_fFlow = r.ReadF32();
                   },
                   [](Scene_CStream& s, Scene_CStreamBytesWriter& w, const Scene_CRefObject& o) {
                       s_poNode->m_pfnWrite(s, w, o);
                       w.WriteF32(static_cast<const SceneStreamRiver&>(o).m_fFlow);
                   }});
    Scene_TPointer<SceneStreamRiver> spRiver = new SceneStreamRiver();
    spRiver->m_fFlow = 2.5f;
    spRiver->AttachChild(SceneTest_fnMakeQuad(1.0f));
    const std::vector<std::uint8_t> vecBytes = SceneStream_fnSave(spRiver.get());
    Scene_CStream oStream;
    ASSERT_TRUE(oStream.Load(vecBytes.data(), static_cast<unsigned int>(vecBytes.size())));
    auto* poRiver = Scene_fn_poDynamicCast<SceneStreamRiver>(oStream.GetObjectAt(0));
    ASSERT_NE(poRiver, nullptr);
    EXPECT_FLOAT_EQ(poRiver->m_fFlow, 2.5f);
    EXPECT_EQ(poRiver->GetChildCount(), 1);

    // A top object of a kind nobody registered cannot be saved: reported, nothing written.
    Scene_CStream oUnsaved;
    oUnsaved.InsertObject(new SceneStreamUnsaved());
    std::vector<std::uint8_t> vecNone;
    // A top object cannot be replaced by an empty link as one further down can, so the whole save
    // fails. Both ways of saving are tried, and neither may leave anything behind: no bytes and no
    // file.
    EXPECT_FALSE(oUnsaved.SaveToMemory(vecNone));
    EXPECT_TRUE(vecNone.empty());
    EXPECT_FALSE(oUnsaved.Save("Unsaved.scn"));
    EXPECT_FALSE(std::filesystem::exists("Unsaved.scn"));
}

namespace
{
// A texture made in memory: the format has no kind for it.
class SceneStreamMemoryTexture : public Scene_CTexture
{
};
} // namespace

// An object that cannot be written is no reason to lose the scene. Links to it are saved as empty,
// one warning names what was left out, and what remains must load without error.
TEST(SceneStream, ObjectsOfKindsWithoutWriterAreLeftOutAndTheRestReloads)
{
    // Under the node: an object of an unregistered kind, and a quad whose two maps share a
    // texture made in memory; the quad's texturing property also holds a texture of a file.
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetName("root");
    spRoot->AttachChild(new SceneStreamUnsaved());
    Scene_CTriShape* poQuad = SceneTest_fnMakeQuad(1.0f);
    poQuad->SetName("quad");
    spRoot->AttachChild(poQuad);
    Scene_TPointer<Scene_CTexture> spMemory = new SceneStreamMemoryTexture();
    Scene_TPointer<Scene_CTexturingProperty> spTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oMap;
    oMap.m_spTexture = spMemory;
    spTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    // The second map with the same texture must not raise the count: the warning speaks of 2
    // objects, the unregistered child and this texture.
    spTexturing->SetMap(Scene_CTexturingProperty::eDetail, oMap);
    oMap.m_spTexture = new Scene_CSourceTexture("grass.dds");
    spTexturing->SetShaderMap(0, oMap);
    poQuad->AttachProperty(spTexturing.get());

    // The capture has to exist before the save, since the warning is given during it.
    LogCapture oLog;
    Scene_CStream oStream;
    oStream.InsertObject(spRoot.get());
    std::vector<std::uint8_t> vecBytes;
    ASSERT_TRUE(oStream.SaveToMemory(vecBytes));
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT !"), 0u);
    // One warning sums up all that was left out, instead of one for each object or link.
    EXPECT_EQ(oLog.m_fn_uiCount("WARNING !"), 1u);
    EXPECT_TRUE(oLog.m_fn_bContains(
        "Scene saved without 2 object(s) of a kind without writer (CUnsaved, a texture made in memory): linked as nothing"))
        << oLog.m_fn_strText();

    Scene_CStream oLoaded;
    ASSERT_TRUE(oLoaded.Load(vecBytes.data(), static_cast<unsigned int>(vecBytes.size())));
    Scene_CNode* poRoot = oLoaded.GetObjectAt(0) != nullptr ? oLoaded.GetObjectAt(0)->AsNode() : nullptr;
    ASSERT_NE(poRoot, nullptr);
    auto* poLoadedQuad = Scene_fn_poDynamicCast<Scene_CTriShape>(poRoot->GetObjectByName("quad"));
    ASSERT_NE(poLoadedQuad, nullptr);
    const auto* poLoadedTexturing =
        static_cast<const Scene_CTexturingProperty*>(poLoadedQuad->GetProperty(Scene_CTexturingProperty::s_eType));
    ASSERT_NE(poLoadedTexturing, nullptr);
    // The map itself survives with its slot, and it is the texture in it that is gone. The shader
    // map checked below still has its texture, because that one comes from a file.
    ASSERT_NE(poLoadedTexturing->GetMap(Scene_CTexturingProperty::eBase), nullptr);
    EXPECT_EQ(poLoadedTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture, nullptr);
    ASSERT_GE(poLoadedTexturing->GetShaderMapCount(), 1);
    EXPECT_NE(dynamic_cast<const Scene_CSourceTexture*>(poLoadedTexturing->GetShaderMap(0)->m_spTexture.get()), nullptr);
    int iChildren = 0;
    // Counts the filled slots, so the test holds whether the child left out leaves an empty slot
    // or none at all.
    for (int i = 0; i < poRoot->GetChildCount(); ++i)
        iChildren += poRoot->GetAt(i) != nullptr ? 1 : 0;
    EXPECT_EQ(iChildren, 1);
}

// Each case is a small file made by hand with one thing wrong, apart from the first, which is
// right. That one shows that the hand-made layout is accepted, so a refusal of the others can be
// put down to their fault.
TEST(SceneStream, LinksCyclesAndCountsAreChecked)
{
    using Objects = std::vector<std::pair<std::string, Scene_CStreamBytesWriter>>;
    // Stays empty on purpose: the last case uses it as a property with no bytes at all. The other
    // one is filled, so that the cases using it differ by what links to it and not by missing
    // bytes.
    Scene_CStreamBytesWriter oAlpha;
    Scene_CStreamBytesWriter oGoodAlpha;
    for (const std::uint8_t ucByte : {0, 6, 7, 0, 0, 0, 0})
        oGoodAlpha.WriteU8(ucByte);
    struct SCase
    {
        const char* szName;
        Objects vecObjects;
        std::vector<std::uint32_t> vecTop;
        std::uint32_t uiAnnounced;
        bool bLoads;
    };
    // The links are object numbers. In the case with two parents, object 0 has children 1 and 2,
    // and object 1 names 2 as well. In the case of a link past the objects, the number 5 is used
    // where just object 0 exists.
    const SCase aoCases[] = {
        {"a good tree", {{"Node", SceneStream_fnNodeBytes({1}, 1)}, {"Node", SceneStream_fnNodeBytes({}, 0)}}, {0}, 2, true},
        {"a child of the wrong kind", {{"Node", SceneStream_fnNodeBytes({1}, 1)}, {"AlphaProperty", oGoodAlpha}}, {0}, 2, false},
        {"a node its own child", {{"Node", SceneStream_fnNodeBytes({0}, 1)}}, {0}, 1, false},
        {"two nodes each the other's child",
         {{"Node", SceneStream_fnNodeBytes({1}, 1)}, {"Node", SceneStream_fnNodeBytes({0}, 1)}}, {0}, 2, false},
        {"a child with two parents",
         {{"Node", SceneStream_fnNodeBytes({1, 2}, 2)}, {"Node", SceneStream_fnNodeBytes({2}, 1)}, {"Node", SceneStream_fnNodeBytes({}, 0)}},
         {0},
         3,
         false},
        {"a link past the objects", {{"Node", SceneStream_fnNodeBytes({5}, 1)}}, {0}, 1, false},
        {"a count beyond the bytes", {{"Node", SceneStream_fnNodeBytes({}, 0xFFFFFFFFu)}}, {0}, 1, false},
        {"bytes left over", {{"Node", SceneStream_fnNodeBytes({1, 1}, 1)}}, {0}, 1, false},
        {"an unknown kind", {{"NoSuchKind", SceneStream_fnNodeBytes({}, 0)}}, {0}, 1, false},
        {"fewer objects than announced", {{"Node", SceneStream_fnNodeBytes({}, 0)}}, {0}, 2, false},
        {"more objects than announced", {{"Node", SceneStream_fnNodeBytes({}, 0)}, {"Node", SceneStream_fnNodeBytes({}, 0)}}, {0}, 1, false},
        {"a top object that is a property", {{"AlphaProperty", oGoodAlpha}}, {0}, 1, false},
        {"a property too short", {{"Node", SceneStream_fnNodeBytes({}, 0)}, {"AlphaProperty", oAlpha}}, {0}, 2, false},
    };
    for (const SCase& roCase : aoCases)
    {
        const std::vector<std::uint8_t> vecBytes = SceneStream_fnHandMade(roCase.vecObjects, roCase.vecTop, roCase.uiAnnounced);
        Scene_CStream oStream;
        EXPECT_EQ(oStream.Load(vecBytes.data(), static_cast<unsigned int>(vecBytes.size())), roCase.bLoads) << roCase.szName;
        // Every case lists one top object, so a load that succeeds gives 1. A refused one must
        // give 0, even when some of its objects were read before the fault was met.
        EXPECT_EQ(oStream.GetObjectCount(), roCase.bLoads ? 1 : 0) << roCase.szName;
        // The error text is empty exactly when the load succeeds, so a refusal always comes with a
        // reason.
        EXPECT_EQ(oStream.GetLastError().empty(), roCase.bLoads) << roCase.szName << ": " << oStream.GetLastError();
    }
}

TEST(SceneStream, DamagedFilesAreRefusedNeverReadBeyond)
{
    Scene_TPointer<Scene_CNode> spScene = SceneStream_fnMakeScene();
    const std::vector<std::uint8_t> vecGood = SceneStream_fnSave(spScene.get());
    // Every cut: the bytes are copied so that a read beyond them is caught by the sanitizer.
    for (std::size_t uiSize = 0; uiSize < vecGood.size(); ++uiSize)
    {
        // The cuts run from no bytes at all to one byte short of the whole, and each must be
        // refused. A file that lost just its last byte is no exception.
        const std::vector<std::uint8_t> vecCut(vecGood.begin(), vecGood.begin() + static_cast<std::ptrdiff_t>(uiSize));
        Scene_CStream oStream;
        EXPECT_FALSE(oStream.Load(vecCut.data(), static_cast<unsigned int>(vecCut.size()))) << uiSize;
        EXPECT_EQ(oStream.GetObjectCount(), 0) << uiSize;
    }
    // Random bytes changed: refused or loaded, never a crash; what loads saves again.
    std::mt19937 oRandom(119);
    // The seed is fixed and the generator's sequence is laid down by the standard, so a run that
    // fails can be repeated by its number.
    for (int iRun = 0; iRun < 400; ++iRun)
    {
        std::vector<std::uint8_t> vecDamaged = vecGood;
        // Runs 0 to 3 change 1, 2, 3 and 4 bytes, and then it starts over, which gives 100 runs
        // for each number. A position may be drawn twice or get its old value back, so these are
        // upper limits.
        const int iChanges = 1 + iRun % 4;
        for (int i = 0; i < iChanges; ++i)
            vecDamaged[oRandom() % vecDamaged.size()] = static_cast<std::uint8_t>(oRandom());
        Scene_CStream oStream;
        // Either outcome is accepted, as a changed byte may just be another valid value, such as a
        // different colour. What did load has to be sound enough to be saved.
        if (oStream.Load(vecDamaged.data(), static_cast<unsigned int>(vecDamaged.size())))
        {
            std::vector<std::uint8_t> vecAgain;
            EXPECT_TRUE(oStream.SaveToMemory(vecAgain)) << iRun;
        }
    }
}

TEST(SceneStream, AMissingOrCutFileOfTheInstallationIsNotedAndTheProfilesCacheNever)
{
    // The test's folder is the installation; its "UserHome" holds the profile's cache.
    File_fnSetRootDir(std::filesystem::current_path().string().c_str());
    // The list is shared by the whole process, so notes left by earlier tests are dropped first.
    // The same call at the end keeps this test's notes from later ones.
    File_fnForgetUnloadedInstallationFiles();
    Scene_TPointer<Scene_CNode> spScene = SceneStream_fnMakeScene();
    const std::vector<std::uint8_t> vecGood = SceneStream_fnSave(spScene.get());
    std::filesystem::create_directories("Blocs");
    std::filesystem::create_directories("UserHome/AppData/Cache");
    // Half of the good bytes is a cut that the test above shows to be refused. Binary mode keeps
    // the bytes from being changed as line ends on Windows.
    for (const char* szFile : {"Blocs/Cut.nif", "UserHome/AppData/Cache/Cut.nif"})
        std::ofstream(szFile, std::ios::binary).write(reinterpret_cast<const char*>(vecGood.data()),
                                                     static_cast<std::streamsize>(vecGood.size() / 2));
    for (const char* szFile : {"Blocs/Gone.nif", "Blocs/Cut.nif", "UserHome/AppData/Cache/Cut.nif", "UserHome/AppData/Cache/Gone.nif"})
    {
        Scene_CStream oStream;
        EXPECT_FALSE(oStream.Load(szFile)) << szFile;
    }
    std::vector<std::string> astrNoted;
    for (const File_SUnloadedFile& roFile : File_fnGetUnloadedInstallationFiles())
        astrNoted.push_back(roFile.m_strPath + " (" + roFile.m_strKind + ")");
    // All four loads fail, but the two files under the profile's cache are not noted. The order is
    // that of the attempts, so the missing file comes before the cut one.
    EXPECT_EQ(astrNoted, (std::vector<std::string>{"Blocs/Gone.nif (scene)", "Blocs/Cut.nif (scene)"}));
    File_fnForgetUnloadedInstallationFiles();
}

TEST(SceneStream, ABigSceneIsSavedAndLoadedInSlicesOfObjectsEachEndedByTheBuildsSignal)
{
    // A root and its children: one object each.
    const auto fnMakeScene = [](int _iObjects) {
        // The number includes the root, so the loop starts at 1 and 5000 objects mean a root with
        // 4999 children.
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        spRoot->SetName("root");
        for (int i = 1; i < _iObjects; ++i)
        {
            auto* poChild = new Scene_CNode();
            poChild->SetName("child " + std::to_string(i));
            spRoot->AttachChild(poChild);
        }
        return spRoot;
    };
    // Made before the first save, so it sees the signals of everything below. It keeps collecting
    // until it is cleared.
    SliceRecorder oSlices;
    // Below one slice's objects: no signal.
    const Scene_TPointer<Scene_CNode> spSmall = fnMakeScene(2047);
    const std::vector<std::uint8_t> vecSmall = SceneStream_fnSave(spSmall.get());
    Scene_CStream oSmall;
    // The recorder is looked at after both the save and the load, so 2047 objects must pass
    // through each of them without a signal.
    ASSERT_TRUE(oSmall.Load(vecSmall.data(), static_cast<unsigned int>(vecSmall.size())));
    EXPECT_TRUE(oSlices.m_fn_vecSlices().empty());

    // 5000 objects: two ends of a slice in each of the save's two passes and the load's two.
    const Scene_TPointer<Scene_CNode> spBig = fnMakeScene(5000);
    const std::vector<std::uint8_t> vecBig = SceneStream_fnSave(spBig.get());
    // With slices of 2048 objects, for example, a pass over 5000 ends a slice after 2048 and after
    // 4096, and the remaining 904 end without a signal. The names show that the writing pass is
    // finished before the chunks are begun.
    EXPECT_EQ(oSlices.m_fn_vecSlices(), (std::vector<std::string>{"scene stream: writing", "scene stream: writing",
                                                                   "scene stream: chunks", "scene stream: chunks"}));
    // Cleared so that the next comparison sees the signals of the load alone.
    oSlices.m_fn_vClear();
    Scene_CStream oBig;
    ASSERT_TRUE(oBig.Load(vecBig.data(), static_cast<unsigned int>(vecBig.size())));
    EXPECT_EQ(oSlices.m_fn_vecSlices(), (std::vector<std::string>{"scene stream: objects", "scene stream: objects",
                                                                   "scene stream: fields", "scene stream: fields"}));
    // What the slices load is the scene whole.
    ASSERT_EQ(oBig.GetObjectCount(), 1);
    ASSERT_NE(oBig.GetObjectAt(0)->AsNode(), nullptr);
    // The names start at 1 and the slots at 0, so the last child, number 4999, stands in slot
    // 4998. A child lost or doubled at the border of a slice would shift it.
    EXPECT_EQ(oBig.GetObjectAt(0)->AsNode()->GetChildCount(), 4999);
    EXPECT_EQ(oBig.GetObjectAt(0)->AsNode()->GetAt(4998)->GetName(), "child 4999");
    EXPECT_EQ(SceneStream_fnSave(oBig.GetObjectAt(0)), vecBig);
}
