// Modules and frames: building from static meshes, frames, boxes, sorting elements, the stored
// form and modules whose counts disagree.
#include "MeshTestSupport.h"

#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"

namespace {

using ModuleTest = MeshFixture;

// A static mesh of one element per (material, wedge count) pair, wedges at x = offset + index,
// faces (0, 1, 2), (1, 2, 3)...
void fnFillMesh(Msh_Mesh& _roMesh, std::initializer_list<std::pair<int, int>> _aoElements, float _fOffset = 0.0f)
{
    // Each pair becomes its own element, even when a material repeats, which the sorting test
    // needs. The material index is also stored as the y coordinate of the wedges.
    for (const auto& [iMaterial, iNumWedges] : _aoElements)
    {
        Msh_Element* poElement = _roMesh.GetElement(_roMesh.AddElement());
        poElement->SetMaterial(iMaterial);
        poElement->SetNumWedges(iNumWedges);
        for (int i = 0; i < iNumWedges; ++i)
        {
            const float afPosition[3] = {_fOffset + static_cast<float>(i), static_cast<float>(iMaterial), 0.0f};
            poElement->SetWedgePosition(i, afPosition);
        }
        // A strip of n wedges gives n - 2 faces: 4 wedges give (0, 1, 2) and (1, 2, 3). Fewer than
        // three wedges give none.
        for (int i = 0; i + 2 < iNumWedges; ++i)
            poElement->AddFace(i, i + 1, i + 2);
    }
    // Comes last because the box is computed from the wedges set above.
    _roMesh.ComputeBoundingBox();
}

// The module of a one-level animation of the scene.
Msh_CModule* fnAddModule(Msh_Scene& _roScene, Msh_EFrameType _eType)
{
    // The module is reached through the scene's animation, so the returned pointer must not
    // outlive _roScene.
    Msh_CAnimation* poAnimation = _roScene.GetAnimation(_roScene.AddAnimation("anim"));
    Msh_CAnimationLod* poLod = poAnimation->GetLod(poAnimation->AddLod(0));
    Msh_CModule* poModule = poLod->GetModule(poLod->AddModule("module"));
    poModule->SetFrameType(_eType);
    return poModule;
}

// 33 frames are one more than 32, so a capacity that grows by doubling has to stand at 64
// afterwards. Each frame brings its own geometry set of 2 + 1 faces, hence 33 sets and 99 faces in
// all.
TEST_F(ModuleTest, FramesAddedOneByOneGrowTheCapacityByDoubling)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.SetNumMaterials(2);
    Msh_Mesh oMesh(&oScene);
    fnFillMesh(oMesh, {{1, 4}, {0, 3}});
    Msh_CModule oModule(&oScene);
    oModule.SetFrameType(Msh_EFrameType_MESH);
    float afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 33; ++i)
    {
        // Element 12 is the x translation. Storing the frame number there lets the test check
        // later that frame 32 kept its own matrix.
        afMatrix[12] = static_cast<float>(i);
        ASSERT_EQ(oModule.AddFrame(oMesh, afMatrix), 1) << i;
    }
    EXPECT_EQ(oModule.GetNumFrames(), 33);
    EXPECT_EQ(oModule.GetFrameCapacity(), 64);
    EXPECT_EQ(oModule.GetNumMesh(), 33);
    EXPECT_EQ(oModule.GetNumElements(), 2);
    EXPECT_EQ(oModule.GetMaterial(0), 1);
    EXPECT_EQ(oModule.GetFrameMatrix(32)[12], 32.0f);
    EXPECT_EQ(oModule.GetNumFaces(), 33 * 3);
    const Msh_CFrame* poFrame = oModule.GetFrame(20);
    ASSERT_NE(poFrame, nullptr);
    EXPECT_EQ(poFrame->GetNumWedges(0), 4);
    EXPECT_EQ(poFrame->GetNumFaces(1), 1);
    // A format 3 wedge takes 24 bytes, so offset 24 is the x of wedge 1, which fnFillMesh set to
    // 1. Below it, index 5 is the last corner of the second face (1, 2, 3).
    EXPECT_EQ(Plat_fnReadF32(poFrame->GetWedges(0) + 24), 1.0f);
    EXPECT_EQ(poFrame->GetFaces(0)[5], 3);
    EXPECT_EQ(poFrame->GetFaces(2), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("element 2 not in range 2"));
    EXPECT_EQ(oModule.GetFrame(33), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("can not get frame 33:33"));

    // A mesh whose elements do not match is refused and changes nothing.
    Msh_Mesh oOther(&oScene);
    // The first element differs from the module's in both material (5 against 1) and wedge count
    // (3 against 4). AddFrame answers 0 and must not leave a half-added frame, so the count stays
    // at 33.
    fnFillMesh(oOther, {{5, 3}, {0, 3}});
    EXPECT_EQ(oModule.AddFrame(oOther, nullptr), 0);
    EXPECT_EQ(oModule.GetNumFrames(), 33);
    // A MATRIX module takes no mesh frames.
    Msh_CModule oRigid(&oScene);
    oRigid.SetFrameType(Msh_EFrameType_MATRIX);
    EXPECT_EQ(oRigid.AddMeshFrame(oMesh, 0), 0);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("Module  has matrices"));
    // Once the type is MATRIX, a request for MESH is ignored and the type stays as it was.
    oRigid.SetFrameType(Msh_EFrameType_MESH);
    EXPECT_EQ(oRigid.GetFrameType(), Msh_EFrameType_MATRIX);
}

// Checks that the box covers placed wedges, not stored ones, for both kinds of module. The tests
// look only at x, since the matrices used move nothing else.
TEST_F(ModuleTest, TheBoxHoldsTheWedgesAsTheirFramesPlaceThem)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Mesh oMesh(&oScene);
    fnFillMesh(oMesh, {{0, 3}});
    // Rigid: every frame moves the one geometry set.
    Msh_CModule oRigid(&oScene);
    oRigid.SetFrameType(Msh_EFrameType_MATRIX);
    oRigid.InitMatrixModule(oMesh);
    float afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    // A null matrix stands for no movement: the wedges at x = 0 to 2 stay there in frame 0 and
    // move to 10 to 12 in frame 1. The box over both frames therefore runs from 0 to 12, although
    // there is one geometry set.
    oRigid.AddFrameMatrix(nullptr);
    oRigid.AddFrameMatrix(afMatrix);
    EXPECT_EQ(oRigid.GetNumMesh(), 1);
    oRigid.ComputeBoundingBox();
    EXPECT_EQ(oRigid.GetMin()[0], 0.0f);
    EXPECT_EQ(oRigid.GetMax()[0], 12.0f);

    // Vertex animation: each set by its own matrix.
    Msh_Mesh oMoved(&oScene);
    fnFillMesh(oMoved, {{0, 3}}, 100.0f);
    Msh_CModule oVertex(&oScene);
    oVertex.SetFrameType(Msh_EFrameType_MESH);
    oVertex.AddFrame(oMesh, nullptr);
    afMatrix[12] = -50.0f;
    // The second set lies at 100 to 102 and its matrix moves it by -50, to 50 to 52. Pairing the
    // sets with the wrong matrices would give a maximum other than 52.
    oVertex.AddFrame(oMoved, afMatrix);
    oVertex.ComputeBoundingBox();
    EXPECT_EQ(oVertex.GetMin()[0], 0.0f);
    EXPECT_EQ(oVertex.GetMax()[0], 52.0f);
}

// Sorted, the material 1 element comes first. The two format 3 elements of material 2 become one
// with 3 + 5 = 8 wedges and 1 + 3 = 4 faces, and the format 7 element of the same material stays
// separate, because wedges of different size cannot share one array.
TEST_F(ModuleTest, SortingElementsMergesOnlySameMaterialAndFormat)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.SetNumMaterials(3);
    Msh_Mesh oMesh(&oScene);
    fnFillMesh(oMesh, {{2, 3}, {1, 4}, {2, 5}});
    // Same material as the first, other format: stays apart.
    Msh_Element* poNormals = oMesh.GetElement(oMesh.AddElement());
    // Normals change the wedge format from 3 to 7, and this is done before the wedges are
    // allocated.
    poNormals->SetNormals();
    poNormals->SetMaterial(2);
    poNormals->SetNumWedges(3);
    poNormals->AddFace(0, 1, 2);
    Msh_CModule oModule(&oScene);
    oModule.SetFrameType(Msh_EFrameType_MATRIX);
    oModule.InitMatrixModule(oMesh);
    oModule.SetNumFrames(1);
    oModule.SortElementsByMaterial();

    ASSERT_EQ(oModule.GetNumElements(), 3);
    EXPECT_EQ(oModule.GetMaterial(0), 1);
    EXPECT_EQ(oModule.GetMaterial(1), 2);
    EXPECT_EQ(oModule.GetMaterial(2), 2);
    EXPECT_EQ(oModule.GetWedgeFormat(1), 3);
    EXPECT_EQ(oModule.GetWedgeFormat(2), 7);
    const Msh_CFrame* poFrame = oModule.GetFrame(0);
    EXPECT_EQ(poFrame->GetNumWedges(1), 8);
    EXPECT_EQ(poFrame->GetNumFaces(1), 4);
    // The merged element's last faces address the wedges of its second part: (3, 4, 5) ...
    const std::uint16_t* pFaces = poFrame->GetFaces(1);
    // The appended part starts after the first 3 wedges, so its indices are raised by 3: its first
    // face (0, 1, 2) becomes (3, 4, 5) and its last, (2, 3, 4), becomes (5, 6, 7).
    EXPECT_EQ(std::vector<int>(pFaces + 3, pFaces + 6), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(std::vector<int>(pFaces + 9, pFaces + 12), (std::vector<int>{5, 6, 7}));
    // ... whose wedges are those of the element of 5 wedges.
    EXPECT_EQ(Plat_fnReadF32(poFrame->GetWedges(1) + 7 * 24), 4.0f);
    // Merging moves faces but neither drops nor adds one: 2 for material 1, 4 for the merged
    // element and 1 for the element with normals.
    EXPECT_EQ(oModule.GetNumFaces(), 2 + 4 + 1);
}

// Both elements agree in material and format, so only their size keeps them apart. Together they
// would have 80000 wedges, while a face index is 16 bits wide and ends at 65535. Index 39999 of
// the second element would become 79999 and wrap to 14463.
TEST_F(ModuleTest, ElementsWhoseMergedWedgesWouldPassSixteenBitsStayApart)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Mesh oMesh(&oScene);
    for (int i = 0; i < 2; ++i)
    {
        Msh_Element* poElement = oMesh.GetElement(oMesh.AddElement());
        poElement->SetNumWedges(40000);
        poElement->AddFace(0, 39999, 1);
    }
    Msh_CModule oModule(&oScene);
    oModule.SetFrameType(Msh_EFrameType_MATRIX);
    oModule.InitMatrixModule(oMesh);
    oModule.SortElementsByMaterial();
    ASSERT_EQ(oModule.GetNumElements(), 2);
    EXPECT_EQ(oModule.GetFrame(0)->GetNumWedges(1), 40000);
    EXPECT_EQ(oModule.GetFrame(0)->GetFaces(1)[1], 39999);
}

TEST_F(ModuleTest, AMatrixModuleWithoutFacesWritesEmptyCountsAndNoLights)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CModule* poModule = fnAddModule(oScene, Msh_EFrameType_MATRIX);
    // The module gets two frames and one element but no faces or wedges, so it has matrices to
    // save and no geometry set.
    poModule->SetNumFrames(2);
    poModule->SetNumElements(1);
    poModule->SetFaces(0);
    poModule->SetWedges(0);
    EXPECT_EQ(poModule->GetNumMesh(), 0);
    // The level has a frame count of its own, which is set to match the module's two frames.
    oScene.GetAnimation(0)->GetLod(0)->SetNumFrames(2);
    const TPicBytes vecSaved = m_fn_vecSave(oScene);
    // Item, levels (177), level (192), modules (197), module (208).
    const SChunkView oLevels = fnChildren(vecSaved, fnFirstItem(vecSaved)).at(2);
    const SChunkView oLevel = fnChildren(vecSaved, oLevels).at(0);
    const SChunkView oModules = fnChildren(vecSaved, oLevel).at(4);
    const SChunkView oModule = fnChildren(vecSaved, oModules).at(0);
    EXPECT_EQ(oModule.m_strDescription, "module");
    EXPECT_EQ(fnChildIds(vecSaved, oModule), (std::vector<std::uint32_t>{216, 214, 217, 213, 212, 209, 211, 210}));
    const std::vector<SChunkView> vecChildren = fnChildren(vecSaved, oModule);
    // Children 1, 6 and 7 are chunks 214, 211 and 210 in the order checked above. The matrices are
    // written in full, 16 floats or 64 bytes for each of two frames, while the face and wedge
    // counts are present but hold no data.
    EXPECT_EQ(vecChildren[1].m_fn_vecData(vecSaved).size(), 2u * 64);
    EXPECT_TRUE(vecChildren[6].m_fn_vecData(vecSaved).empty());
    EXPECT_TRUE(vecChildren[7].m_fn_vecData(vecSaved).empty());

    Msh_Scene oLoaded(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oLoaded, vecSaved), C_File_eError_OK);
    EXPECT_TRUE(*oLoaded.GetAnimation(0) == *oScene.GetAnimation(0));
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

// A module item (208) of a one-level animation of _iFrames frames whose payload _fnPayload
// writes.
template <class F>
TPicBytes fnModuleFile(int _iFrames, F&& _fnPayload, bool _bFramesAfterModules = false)
{
    // Builds the nesting by hand, so a test can write orders and counts that saving a scene would
    // not produce. Every open below needs its close in reverse order, since closing a chunk fills
    // in its size.
    CChunkBytes oBytes;
    oBytes.m_fn_roOpenItem(8, 176, "anim").m_fn_roOpen(177).m_fn_roArray(1).m_fn_roOpen(192);
    if (!_bFramesAfterModules)
        oBytes.m_fn_roIntChunk(198, _iFrames);
    oBytes.m_fn_roOpen(197).m_fn_roArray(1).m_fn_roOpen(208, "module");
    // The module chunk is open at this point. The payload must close whatever it opens itself, or
    // the closes that follow would end the wrong chunks.
    _fnPayload(oBytes);
    oBytes.m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    if (_bFramesAfterModules)
        oBytes.m_fn_roIntChunk(198, _iFrames);
    oBytes.m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    return oBytes.m_fn_vecCloseItem();
}

// One MESH frame of one element: 3 wedges of format 3 at x = 1, 2, 3 moved by x + 10, one face
// (0, 1, _uiLast), counts as given.
void fnMeshModulePayload(CChunkBytes& _roBytes, std::uint16_t _uiLast, int _iFaceCount, int _iWedgeCount, bool _bBox)
{
    // The single frame matrix moves x by 10, which is what separates placed from stored positions
    // in the test of the box.
    _roBytes.m_fn_roIntChunk(216, 1).m_fn_roOpen(214).m_fn_roFloats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1});
    _roBytes.m_fn_roClose();
    if (_bBox)
        _roBytes.m_fn_roOpen(217).m_fn_roFloats({-1, -1, -1, 1, 1, 1}).m_fn_roClose();
    // Three 16-bit indices written low byte first. The array count is 1, the number of faces and
    // not of bytes. Only the low byte of _uiLast is written, so it has to stay below 256.
    _roBytes.m_fn_roOpen(213).m_fn_roArray(1).m_fn_roBytes({0, 0, 1, 0, static_cast<std::uint8_t>(_uiLast), 0});
    _roBytes.m_fn_roArrayEnd().m_fn_roClose();
    // 72 is the size in bytes: 3 wedges of 24 bytes, each made of three position floats, one
    // 32-bit word and two more floats.
    _roBytes.m_fn_roOpen(212).m_fn_roArray(72);
    for (int i = 0; i < 3; ++i)
        _roBytes.m_fn_roFloats({static_cast<float>(i + 1), 0, 0}).m_fn_roWord(0xFFFFFFFFu).m_fn_roFloats({0, 0});
    _roBytes.m_fn_roArrayEnd().m_fn_roClose();
    _roBytes.m_fn_roOpen(209).m_fn_roArray(1).m_fn_roOpen(32).m_fn_roIntChunk(35, 0).m_fn_roIntChunk(37, 3).m_fn_roClose();
    _roBytes.m_fn_roArrayEnd().m_fn_roClose();
    // Both counts come from the parameters and not from the data written above, so a caller can
    // make them disagree with the one face and three wedges that are really there.
    _roBytes.m_fn_roIntChunk(211, _iFaceCount).m_fn_roIntChunk(210, _iWedgeCount);
}

// The wedges lie at x = 1 to 3 and the frame moves them by 10, so a computed box runs from 11 to
// 13. The stored box of -1 to 1 does not contain them at all, which shows that a box found in the
// file is kept and not computed again.
TEST_F(ModuleTest, AModuleReadWithoutItsBoxGetsTheBoxOfItsPlacedWedges)
{
    for (const bool bBox : {false, true})
    {
        SCOPED_TRACE(bBox ? "with a box" : "without a box");
        Msh_Scene oScene(&m_oBlock);
        ASSERT_EQ(m_fn_eLoadBytes(oScene, fnModuleFile(1, [&](CChunkBytes& _ro) {
                                      fnMeshModulePayload(_ro, 2, 1, 3, bBox);
                                  })),
                  C_File_eError_OK);
        const Msh_CModule* poModule = oScene.GetAnimation(0)->GetLod(0)->GetModule(0);
        EXPECT_EQ(poModule->GetNumFaces(), 1);
        EXPECT_EQ(poModule->GetMin()[0], bBox ? -1.0f : 11.0f);
        EXPECT_EQ(poModule->GetMax()[0], bBox ? 1.0f : 13.0f);
        EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    }
}

TEST_F(ModuleTest, AModuleWhoseCountsDisagreeLosesItsGeometryButStays)
{
    struct SCase
    {
        const char* m_szCase;
        std::uint16_t m_uiLast;
        int m_iFaceCount;
        int m_iWedgeCount;
    };
    // The good values are last index 2, one face and three wedges, and each case changes exactly
    // one of them. Index 3 passes the last wedge, 2; two faces are counted where one is stored;
    // and two wedges account for only 48 of the 72 bytes.
    const SCase aoCases[] = {
        {"a face index beyond the wedges", 3, 1, 3},
        {"face counts that do not sum to the faces", 2, 2, 3},
        {"wedge counts that do not fill the wedge bytes", 2, 1, 2},
        {"a negative count", 2, -1, 3},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        m_oReports.m_fn_vClear();
        Msh_Scene oScene(&m_oBlock);
        // Loading still succeeds: a module with inconsistent counts costs its geometry, not the
        // whole file. The module keeps its name and its place in the level.
        ASSERT_EQ(m_fn_eLoadBytes(oScene, fnModuleFile(1, [&](CChunkBytes& _ro) {
                                      fnMeshModulePayload(_ro, roCase.m_uiLast, roCase.m_iFaceCount,
                                                          roCase.m_iWedgeCount, true);
                                  })),
                  C_File_eError_OK);
        const Msh_CModule* poModule = oScene.GetAnimation(0)->GetLod(0)->GetModule(0);
        EXPECT_STREQ(poModule->GetName(), "module");
        EXPECT_EQ(poModule->GetNumElements(), 0);
        EXPECT_EQ(poModule->GetNumFaces(), 0);
        EXPECT_EQ(poModule->GetWedgeBytes(0), 0);
        EXPECT_TRUE(m_oReports.m_fn_bSaw("its geometry is dropped")) << m_oReports.m_fn_strAll();
        // What is left saves and loads without a report.
        m_oReports.m_fn_vClear();
        Msh_Scene oAgain(&m_oBlock);
        ASSERT_EQ(m_fn_eLoadBytes(oAgain, m_fn_vecSave(oScene)), C_File_eError_OK);
        EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    }
}

// The size of a module's matrix data depends on the frame count, so the count has to be read
// first. With the count behind the modules the load fails and no animation is left in the scene.
TEST_F(ModuleTest, AFrameCountAfterItsModulesIsRefused)
{
    Msh_Scene oScene(&m_oBlock);
    EXPECT_EQ(m_fn_eLoadBytes(oScene, fnModuleFile(1, [&](CChunkBytes& _ro) { fnMeshModulePayload(_ro, 2, 1, 3, true); },
                                                   true)),
              C_File_eError_OPEN);
    EXPECT_EQ(oScene.GetNumAnimations(), 0);
    // Frame matrices beyond their chunk.
    Msh_Scene oHuge(&m_oBlock);
    // Here the order is right but the count is not: 0x1000000 matrices of 64 bytes would need 1
    // GiB, while the chunk holds a single matrix.
    EXPECT_EQ(m_fn_eLoadBytes(oHuge, fnModuleFile(0x1000000, [&](CChunkBytes& _ro) { fnMeshModulePayload(_ro, 2, 1, 3, true); })),
              C_File_eError_OPEN);
}

TEST_F(ModuleTest, ACompressedModuleIsCarriedAsStored)
{
    // Its packed wedges and their description, read and written back as they stand.
    const TPicBytes vecFile = fnModuleFile(1, [](CChunkBytes& _ro) {
        _ro.m_fn_roIntChunk(216, 1).m_fn_roOpen(214).m_fn_roFloats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        _ro.m_fn_roClose().m_fn_roOpen(217).m_fn_roFloats({0, 0, 0, 1, 1, 1}).m_fn_roClose();
        _ro.m_fn_roOpen(213).m_fn_roArray(1).m_fn_roBytes({0, 0, 1, 0, 2, 0}).m_fn_roArrayEnd().m_fn_roClose();
        // Three records of 13 bytes: 3·21 + 2·17 + 4 bits each.
        _ro.m_fn_roOpen(218).m_fn_roArray(39);
        // The cast keeps the low 8 bits, so the products wrap past 255. As 9 is odd, all 39 bytes
        // still differ, and a moved or lost byte shows up in the comparison.
        for (int i = 0; i < 39; ++i)
            _ro.m_fn_roBytes({static_cast<std::uint8_t>(9 * i)});
        _ro.m_fn_roArrayEnd().m_fn_roClose();
        // 11 and 10 add up to the 21 in the sum above, and the 9 and 8 of chunk 226 to the 17.
        // With the 4 of chunk 225 a record has 63 + 34 + 4 = 101 bits, rounded up to 13 bytes.
        _ro.m_fn_roOpen(224).m_fn_roWord(11).m_fn_roWord(10).m_fn_roClose();
        _ro.m_fn_roOpen(227).m_fn_roFloats({1, 2, 3}).m_fn_roClose();
        _ro.m_fn_roOpen(226).m_fn_roWord(9).m_fn_roWord(8).m_fn_roClose();
        _ro.m_fn_roOpen(228).m_fn_roFloats({0.5f, 0.25f}).m_fn_roClose();
        _ro.m_fn_roOpen(225).m_fn_roWord(4).m_fn_roWord(1).m_fn_roWord(0).m_fn_roClose();
        _ro.m_fn_roOpen(209).m_fn_roArray(1).m_fn_roOpen(32).m_fn_roIntChunk(35, 0).m_fn_roIntChunk(37, 3).m_fn_roClose();
        _ro.m_fn_roArrayEnd().m_fn_roClose().m_fn_roIntChunk(211, 1).m_fn_roIntChunk(210, 3);
    });
    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oScene, vecFile), C_File_eError_OK);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    Msh_CModule* poModule = oScene.GetAnimation(0)->GetLod(0)->GetModule(0);
    EXPECT_TRUE(poModule->IsCompressed());
    // A packed module has no plain wedge buffer, so code that reads wedges must be ready for null
    // here and in its frames. The wedge count stays available.
    EXPECT_EQ(poModule->GetWedges(), nullptr);
    EXPECT_EQ(poModule->GetFrame(0)->GetNumWedges(0), 3);
    EXPECT_EQ(poModule->GetFrame(0)->GetWedges(0), nullptr);
    // The module's chunk is written back as it was read.
    const TPicBytes vecSaved = m_fn_vecSave(oScene);
    // Finds the module's data by taking the last child at each step, the levels in the item and
    // the modules in the level. Only this part is compared, because the hand-built file leaves out
    // other chunks that a saved item may have.
    const auto fnModuleBytes = [](const TPicBytes& _vecFile) {
        const SChunkView oLevels = fnChildren(_vecFile, fnFirstItem(_vecFile)).back();
        const SChunkView oModules = fnChildren(_vecFile, fnChildren(_vecFile, oLevels).at(0)).back();
        return fnChildren(_vecFile, oModules).at(0).m_fn_vecData(_vecFile);
    };
    EXPECT_EQ(fnModuleBytes(vecSaved), fnModuleBytes(vecFile));
    Msh_Scene oAgain(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oAgain, vecSaved), C_File_eError_OK);
    EXPECT_TRUE(*oAgain.GetAnimation(0) == *oScene.GetAnimation(0));
    // Both files now come from saving a scene, so here the whole file can be compared byte by
    // byte.
    EXPECT_EQ(m_fn_vecSave(oAgain, false, "again.msh"), vecSaved);
}

TEST_F(ModuleTest, ReleasingGeometryKeepsTheFacesOfTransparentMaterials)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.SetNumMaterials(2);
    // This makes material 1 the transparent one; material 0 keeps its default and counts as
    // opaque.
    oScene.GetMaterial(1)->SetBlend(5);
    Msh_Mesh oMesh(&oScene);
    fnFillMesh(oMesh, {{0, 3}});
    struct SCase
    {
        const char* m_szCase;
        int m_iMaterial;
        int m_bIgnoreBlending;
        int m_bFreeFaces;
        bool m_bFacesKept;
    };
    // Faces are freed when that is asked for and the material is opaque or blending is ignored. So
    // the transparent element keeps its faces in the second case and loses them in the third, and
    // the last case keeps them because freeing was not requested.
    const SCase aoCases[] = {
        {"opaque", 0, 0, 1, false},  {"transparent", 1, 0, 1, true}, {"transparent, forced", 1, 1, 1, false},
        {"faces kept", 0, 0, 0, true},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        // Releasing destroys the buffers, so each case starts with a new module.
        Msh_CModule oModule(&oScene);
        oModule.SetFrameType(Msh_EFrameType_MESH);
        oModule.AddFrame(oMesh, nullptr);
        oModule.SetMaterial(0, roCase.m_iMaterial);
        EXPECT_EQ(oModule.UsesMaterial(roCase.m_iMaterial), 1);
        oModule.ReleaseGeometryBuffers(roCase.m_bIgnoreBlending, roCase.m_bFreeFaces);
        EXPECT_EQ(oModule.GetWedges(), nullptr);
        EXPECT_EQ(oModule.GetFaces() != nullptr, roCase.m_bFacesKept);
    }
    Msh_CModule oModule(&oScene);
    oModule.SetNumElements(1);
    // Element 0 exists, but the scene has only materials 0 and 1, so index 2 is one past the end
    // and is reported.
    oModule.SetMaterial(0, 2);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("can not set material element:0:2"));
}

} // namespace
