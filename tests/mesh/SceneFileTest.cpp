// The mesh file: the root chunk, the order of its sections, a golden file plain and compressed,
// the crowd files' blend fix, and every kind saved, loaded back equal and saved again alike.
#include "MeshTestSupport.h"

#include "mesh/ActorSector.h"
#include "mesh/ActorType.h"
#include "mesh/Element.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Texture.h"

#include <zlib.h>

namespace {

using SceneFileTest = MeshFixture;

// The inflated bytes of a compressed chunk file: header -1, plain size, stream size, stream.
TPicBytes fnInflate(const TPicBytes& _vecFile)
{
    // Anything that is not a compressed file gives an empty result, which can never equal the
    // golden bytes. The size is tested first, so that the reads below stay inside the vector.
    if (_vecFile.size() < 12 || Plat_fnReadU32(_vecFile.data()) != 0xFFFFFFFFu)
        return {};
    // uncompress takes this variable as the room available and overwrites it with the bytes
    // produced, so the vector is sized from it before the call and trimmed to it afterwards.
    uLongf uiSize = Plat_fnReadU32(&_vecFile[4]);
    TPicBytes vecPlain(uiSize);
    // The stream starts after the three header words. A damaged stream, or a plain size that is
    // too small for it, makes the call fail and leads to the empty result.
    if (uncompress(vecPlain.data(), &uiSize, &_vecFile[12], static_cast<uLong>(_vecFile.size() - 12)) != Z_OK)
        return {};
    vecPlain.resize(uiSize);
    return vecPlain;
}

// A scene of one texture, one material drawing it and one mesh of 4 wedges and 2 faces.
void fnFillGoldenScene(Msh_Scene& _roScene)
{
    // A new texture already has room for one file, so index 0 can be set without raising the
    // count.
    _roScene.GetTexture(_roScene.AddTexture("wall", 0))->SetFile("wall.tga", 0);
    Msh_Material* poMaterial = _roScene.GetMaterial(_roScene.AddMaterial("stone"));
    poMaterial->SetBlend(2);
    // Only the wrap is set. Texture 0 and the values in chunk 147 of the golden file are the
    // stage's defaults, so changing those defaults breaks the comparison.
    poMaterial->GetStage(0)->SetWrap(1, 0);
    Msh_Mesh* poMesh = _roScene.GetMesh(_roScene.AddMesh("quad"));
    Msh_Element* poElement = poMesh->GetElement(poMesh->AddElement());
    poElement->SetNumWedges(4);
    // The remainder gives x and the quotient y, so wedges 0 to 3 sit at (0,0), (1,0), (0,1) and
    // (1,1), with texture coordinates equal to the position.
    for (int i = 0; i < 4; ++i)
    {
        Msh_CWedge oWedge;
        oWedge.m_afPosition[0] = static_cast<float>(i % 2);
        oWedge.m_afPosition[1] = static_cast<float>(i / 2);
        oWedge.m_afUV[0] = oWedge.m_afPosition[0];
        oWedge.m_afUV[1] = oWedge.m_afPosition[1];
        // One colour byte carries the wedge's number, which makes wedges stored in the wrong order
        // visible. The other three keep their default of 255.
        oWedge.m_acColor[2] = static_cast<std::uint8_t>(i);
        poElement->SetWedge(i, oWedge);
    }
    poElement->AddFace(0, 1, 2);
    // The second triangle shares the edge between wedges 1 and 2 with the first, so four wedges
    // are enough for two faces.
    poElement->AddFace(2, 1, 3);
    poMesh->ComputeBoundingBox();
}

// The golden file of that scene, written from the file's layout.
TPicBytes fnGoldenFile()
{
    // Chunks nest, so every open needs its close in reverse order, and an array is ended before
    // the chunk that holds it is closed. This must be kept in step with fnFillGoldenScene, whose
    // values it repeats by hand.
    CChunkBytes oBytes;
    oBytes.m_fn_roOpen(0, "Mesh export v1.0");
    // Textures: one file, relative, with its zero.
    oBytes.m_fn_roOpen(2).m_fn_roArray(1).m_fn_roOpen(65, "wall").m_fn_roArray(1).m_fn_roOpen(66).m_fn_roOpen(69);
    oBytes.m_fn_roText("wall.tga").m_fn_roClose().m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    oBytes.m_fn_roArrayEnd().m_fn_roClose();
    // Materials: blend 2, one stage of texture 0 wrapping along u, arguments 1 and 3.
    oBytes.m_fn_roOpen(3).m_fn_roArray(1).m_fn_roOpen(48, "stone").m_fn_roIntChunk(49, 2).m_fn_roOpen(53).m_fn_roArray(1);
    oBytes.m_fn_roOpen(144).m_fn_roIntChunk(145, 0).m_fn_roIntChunk(146, 1).m_fn_roOpen(147).m_fn_roBytes({1, 3, 0, 0});
    oBytes.m_fn_roClose().m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose().m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    // Meshes: position, box, one element of material 0 with 4 wedges of format 3 and 2 faces.
    oBytes.m_fn_roOpen(1).m_fn_roArray(1).m_fn_roOpen(16, "quad");
    oBytes.m_fn_roOpen(17).m_fn_roFloats({0, 0, 0}).m_fn_roClose();
    // Chunk 18 holds the low corner of the box and chunk 19 the high one, (1,1,0) for this quad.
    oBytes.m_fn_roOpen(18).m_fn_roFloats({0, 0, 0}).m_fn_roClose();
    oBytes.m_fn_roOpen(19).m_fn_roFloats({1, 1, 0}).m_fn_roClose();
    // Within the element the material comes first, then the wedges in chunk 34, and the faces in
    // chunk 33 last; the ids do not give the order.
    oBytes.m_fn_roOpen(20).m_fn_roArray(1).m_fn_roOpen(32).m_fn_roIntChunk(35, 0).m_fn_roOpen(34).m_fn_roArray(4);
    // A wedge of this format takes 24 bytes: three floats of position, four colour bytes and two
    // floats of texture coordinates, with no normal.
    for (int i = 0; i < 4; ++i)
    {
        const float fX = static_cast<float>(i % 2);
        const float fY = static_cast<float>(i / 2);
        oBytes.m_fn_roFloats({fX, fY, 0}).m_fn_roBytes({255, 255, static_cast<std::uint8_t>(i), 255});
        oBytes.m_fn_roFloats({fX, fY});
    }
    oBytes.m_fn_roArrayEnd().m_fn_roClose().m_fn_roOpen(33).m_fn_roArray(2);
    // Indices are 16 bits with the low byte first, so these twelve bytes are the faces (0, 1, 2)
    // and (2, 1, 3).
    oBytes.m_fn_roBytes({0, 0, 1, 0, 2, 0, 2, 0, 1, 0, 3, 0});
    oBytes.m_fn_roArrayEnd().m_fn_roClose().m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    oBytes.m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    oBytes.m_fn_roClose();
    return oBytes.m_vecBytes;
}

TEST_F(SceneFileTest, AnEmptySceneIsARootChunkOfFiftyTwoBytes)
{
    Msh_Scene oScene(&m_oBlock);
    const TPicBytes vecSaved = m_fn_vecSave(oScene);
    // The root takes 48 bytes before its first child and 4 to close it. The walk over the sections
    // in the next test relies on both numbers.
    EXPECT_EQ(vecSaved.size(), 52u);
    EXPECT_EQ(vecSaved, CChunkBytes().m_fn_roOpen(0, "Mesh export v1.0").m_fn_roClose().m_vecBytes);
    Msh_Scene oLoaded(&m_oBlock);
    EXPECT_EQ(m_fn_eLoadBytes(oLoaded, vecSaved), C_File_eError_OK);
    // Loading gives the scene the name of the file it was read from.
    EXPECT_STREQ(oLoaded.GetFileName(), "loaded.msh");
}

TEST_F(SceneFileTest, SectionsAreWrittenInTheirOrderWhateverTheOrderOfCreation)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.AddActorSector("sector");
    oScene.AddActorType("type");
    oScene.AddMesh("mesh");
    oScene.AddMaterial("material");
    oScene.AddTexture("texture", 0);
    const TPicBytes vecSaved = m_fn_vecSave(oScene);
    // The ids of the root's children, in file order.
    std::vector<std::uint32_t> vecSections;
    // Starts behind the root's 48 bytes and stops before the 4 that close it; the 12 are the
    // marker, size and id of a child, which must all fit.
    for (std::size_t uiAt = 48; uiAt + 12 <= vecSaved.size() - 4;)
    {
        // Each child starts with this marker. Meeting anything else ends the walk, and the
        // shortened list then fails the comparison.
        if (Plat_fnReadU32(&vecSaved[uiAt]) != 0xAAAAAAAAu)
            break;
        vecSections.push_back(Plat_fnReadU32(&vecSaved[uiAt + 8]));
        // A chunk's size counts from its marker and includes all it contains, so adding it lands
        // on the next section without entering this one.
        uiAt += Plat_fnReadU32(&vecSaved[uiAt + 4]);
    }
    EXPECT_EQ(vecSections, (std::vector<std::uint32_t>{2, 3, 1, 5, 6}));
}

TEST_F(SceneFileTest, ATextureMaterialAndMeshEqualTheGoldenFilePlainOrInflated)
{
    Msh_Scene oScene(&m_oBlock);
    fnFillGoldenScene(oScene);
    const TPicBytes vecGolden = fnGoldenFile();
    EXPECT_EQ(m_fn_vecSave(oScene, false, "plain.msh"), vecGolden);
    const TPicBytes vecCompressed = m_fn_vecSave(oScene, true, "packed.msh");
    // The inflated bytes are compared, not the packed ones, because another build of zlib may pack
    // the same data differently.
    EXPECT_EQ(fnInflate(vecCompressed), vecGolden);

    // Both forms load to the same scene.
    for (const char* szName : {"plain.msh", "packed.msh"})
    {
        SCOPED_TRACE(szName);
        Msh_Scene oLoaded(&m_oBlock);
        ASSERT_EQ(oLoaded.Load(szName), C_File_eError_OK);
        EXPECT_TRUE(*oLoaded.GetTexture(0) == *oScene.GetTexture(0));
        EXPECT_TRUE(*oLoaded.GetMaterial(0) == *oScene.GetMaterial(0));
        EXPECT_TRUE(*oLoaded.GetMesh(0) == *oScene.GetMesh(0));
    }
}

TEST_F(SceneFileTest, EveryKindSavesLoadsBackEqualAndSavesAgainAlike)
{
    Msh_Scene oScene(&m_oBlock);
    fnFillGoldenScene(oScene);
    Msh_Texture* poCube = oScene.GetTexture(oScene.AddTexture("sky", 0));
    poCube->SetNumFiles(2);
    poCube->SetFile("sky0.tga", 0);
    poCube->SetFile("sky1.tga", 1);
    poCube->SetCubeEnvironment();
    // A texture with neither name nor file, the barest one the file has to carry.
    oScene.AddTexture(nullptr, 0);
    Msh_Material* poMaterial = oScene.GetMaterial(oScene.AddMaterial("layered"));
    poMaterial->SetNumStages(3);
    poMaterial->GetStage(2)->SetTexture(1);
    poMaterial->GetStage(2)->SetCube(3);
    poMaterial->GetStage(1)->SetBias(1);
    Msh_Mesh* poMesh = oScene.GetMesh(oScene.AddMesh("lit"));
    poMesh->SetNumLights(2);
    // The scene has no lights, yet indices 3 and 4 have to survive: they are stored as plain
    // numbers.
    poMesh->SetLightIndex(0, 3);
    poMesh->SetLightIndex(1, 4);
    Msh_Element* poElement = poMesh->GetElement(poMesh->AddElement());
    // With normals a wedge takes 36 bytes, the 24 of the golden file plus three floats. Format 7,
    // the buffer and the size given to AddWedgeUnique must all agree with that.
    poElement->SetNormals();
    poElement->SetMaterial(1);
    Msh_CWedge oWedge;
    oWedge.m_afNormal[1] = 1.0f;
    std::uint8_t acWedge[36];
    oWedge.m_fn_vStore(acWedge, 7);
    poElement->AddWedgeUnique(acWedge, 36);
    // The element has a single wedge, so 0 is the only index the face can use.
    poElement->AddFace(0, 0, 0);
    oScene.AddActorType("tree");
    Msh_CActorSector* poSector = oScene.GetActorSector(oScene.AddActorSector("north"));
    poSector->AddActor();
    poSector->SetRadius(2.5f);

    // A failed ASSERT inside the lambda leaves only the lambda, not the test. The counts come
    // first so that the items below are not fetched from a scene that lacks them.
    m_fn_vCheckRoundTrips(oScene, [&](Msh_Scene& _roLoaded) {
        ASSERT_EQ(_roLoaded.GetNumTextures(), 3);
        ASSERT_EQ(_roLoaded.GetNumMaterials(), 2);
        ASSERT_EQ(_roLoaded.GetNumMeshes(), 2);
        ASSERT_EQ(_roLoaded.GetNumActorTypes(), 1);
        ASSERT_EQ(_roLoaded.GetNumActorSectors(), 1);
        EXPECT_TRUE(*_roLoaded.GetTexture(1) == *oScene.GetTexture(1));
        // A texture without a file is written as "Null.tga".
        EXPECT_STREQ(_roLoaded.GetTexture(2)->GetFile(0), "Null.tga");
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_TRUE(*_roLoaded.GetMaterial(i) == *oScene.GetMaterial(i)) << i;
            EXPECT_TRUE(*_roLoaded.GetMesh(i) == *oScene.GetMesh(i)) << i;
        }
        EXPECT_TRUE(*_roLoaded.GetActorSector(0) == *oScene.GetActorSector(0));
    });
}

TEST_F(SceneFileTest, CrowdFilesTurnBlendThreeIntoTenByTheExactTailOfTheirName)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.GetMaterial(oScene.AddMaterial("crowd"))->SetBlend(3);
    oScene.GetMaterial(oScene.AddMaterial("other"))->SetBlend(4);
    // Saved once and loaded under four names, so the name alone can explain a different blend.
    const TPicBytes vecSaved = m_fn_vecSave(oScene);
    struct SCase
    {
        const char* m_szName;
        int m_iBlend;
    };
    // The name must end in "PeopleAnims.msh" with the same capitals. A folder before it is
    // optional, and anything after it turns the change off.
    const SCase aoCases[] = {{"x/PeopleAnims.msh", 10}, {"x/peopleanims.msh", 3}, {"PeopleAnims.msh", 10},
                             {"x/PeopleAnims.msh.bak", 3}};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        Msh_Scene oLoaded(&m_oBlock);
        ASSERT_EQ(m_fn_eLoadBytes(oLoaded, vecSaved, roCase.m_szName), C_File_eError_OK);
        EXPECT_EQ(oLoaded.GetMaterial(0)->GetBlend(), roCase.m_iBlend);
        // Only blend 3 is replaced; 4 stays as it is under every name.
        EXPECT_EQ(oLoaded.GetMaterial(1)->GetBlend(), 4);
    }
}

TEST_F(SceneFileTest, ReadingAsStoredLeavesOutWhatLoadingForTheGameAdds)
{
    // A crowd file of one animation: Load turns blend 3 into 10 and makes an instance, reading
    // as stored does neither, and the scene saves back to the file's bytes.
    Msh_Scene oScene(&m_oBlock);
    oScene.GetMaterial(oScene.AddMaterial("crowd"))->SetBlend(3);
    oScene.AddAnimation("wave");
    // Saving under the crowd name leaves blend 3 in the file; the change to 10 belongs to loading.
    const TPicBytes vecSaved = m_fn_vecSave(oScene, false, "PeopleAnims.msh");
    Msh_Scene oLoaded(&m_oBlock);
    ASSERT_EQ(oLoaded.Load("PeopleAnims.msh"), C_File_eError_OK);
    EXPECT_EQ(oLoaded.GetMaterial(0)->GetBlend(), 10);
    EXPECT_EQ(oLoaded.GetNumAnimationInstances(), 1);
    Msh_Scene oStored(&m_oBlock);
    ASSERT_EQ(oStored.LoadAsStored("PeopleAnims.msh"), C_File_eError_OK);
    EXPECT_EQ(oStored.GetMaterial(0)->GetBlend(), 3);
    EXPECT_EQ(oStored.GetNumAnimationInstances(), 0);
    EXPECT_EQ(m_fn_vecSave(oStored, false, "again.msh"), vecSaved);
    // A damaged file is refused as Load refuses it.
    TPicBytes vecCut = vecSaved;
    // Removes the 4 bytes that close the root and the 4 before them, so the file ends before its
    // root chunk does.
    vecCut.resize(vecCut.size() - 8);
    fnWritePicFile("cut.msh", vecCut);
    Msh_Scene oCut(&m_oBlock);
    // A damaged file gives the same code as one that is missing, so a caller cannot tell them
    // apart by it. The scene stays empty and the damage shows up in the reports.
    EXPECT_EQ(oCut.LoadAsStored("cut.msh"), C_File_eError_OPEN);
    EXPECT_EQ(oCut.GetNumMaterials(), 0);
    EXPECT_GT(m_oReports.m_fn_uiCount(), 0u);
}

TEST_F(SceneFileTest, AFileThatCannotBeOpenedOrCreatedGivesTheFileError)
{
    Msh_Scene oScene(&m_oBlock);
    EXPECT_EQ(oScene.Load("missing.msh"), C_File_eError_OPEN);
    // The name is taken over even though the load failed.
    EXPECT_STREQ(oScene.GetFileName(), "missing.msh");
    EXPECT_EQ(oScene.GetNumTextures(), 0);
    oScene.AddMesh("m");
    EXPECT_NE(oScene.Save("no/such/folder/x.msh"), C_File_eError_OK);
    EXPECT_FALSE(std::filesystem::exists("no/such/folder/x.msh"));
}

TEST_F(SceneFileTest, UnknownSectionsAndItemsAreSkipped)
{
    CChunkBytes oBytes;
    // The root's text differs from the one that saving writes and is accepted all the same.
    // Section 77 carries a word of content, so skipping it has to pass over its body too.
    oBytes.m_fn_roOpen(0, "anything").m_fn_roOpen(77).m_fn_roWord(5).m_fn_roClose();
    // The array announces two items, but the first has id 70 where a texture has 65.
    oBytes.m_fn_roOpen(2).m_fn_roArray(2).m_fn_roOpen(70, "unknown").m_fn_roClose();
    oBytes.m_fn_roOpen(65, "known").m_fn_roArray(0).m_fn_roArrayEnd().m_fn_roOpen(99).m_fn_roClose().m_fn_roClose();
    oBytes.m_fn_roArrayEnd().m_fn_roClose().m_fn_roClose();
    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oScene, oBytes.m_vecBytes), C_File_eError_OK);
    // The announced count decides the number of textures, so the skipped item keeps its place as a
    // texture without a name and "known" stays at index 1.
    ASSERT_EQ(oScene.GetNumTextures(), 2);
    EXPECT_EQ(oScene.GetTexture(0)->GetName(), nullptr);
    EXPECT_STREQ(oScene.GetTexture(1)->GetName(), "known");
}

} // namespace
