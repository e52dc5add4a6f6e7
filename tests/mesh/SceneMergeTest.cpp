// Merging scenes: items matched by name, the indices they hold translated, and the merge of a
// file.
#include "MeshTestSupport.h"

#include "mesh/Actor.h"
#include "mesh/ActorSector.h"
#include "mesh/ActorType.h"
#include "mesh/Camera.h"
#include "mesh/Material.h"
#include "mesh/Texture.h"

namespace {

using SceneMergeTest = MeshFixture;

// A scene of two textures, a material drawing the second on stage 0 and the first on stage 1,
// an actor of type "house", and a camera.
void fnFillMergeSource(Msh_Scene& _roScene)
{
    // The order of adding gives the indices used further down: grass is texture 0 and sky 1, tree
    // is actor type 0 and house 1.
    Msh_Texture* poGrass = _roScene.GetTexture(_roScene.AddTexture("grass", 5));
    poGrass->SetFileWithBase("base/", "grass.tga", 0);
    Msh_Texture* poSky = _roScene.GetTexture(_roScene.AddTexture("sky", 0));
    poSky->SetCubeEnvironment();
    Msh_Material* poMaterial = _roScene.GetMaterial(_roScene.AddMaterial("field"));
    poMaterial->SetNumStages(2);
    poMaterial->SetBlend(3);
    // The stages are crossed on purpose, sky on stage 0 and grass on stage 1, so that indices
    // copied without translation can be told from translated ones.
    poMaterial->GetStage(0)->SetTexture(1);
    poMaterial->GetStage(1)->SetTexture(0);
    _roScene.AddActorType("tree");
    _roScene.AddActorType("house");
    Msh_CActorSector* poSector = _roScene.GetActorSector(_roScene.AddActorSector("town"));
    Msh_CActor* poActor = poSector->GetActor(poSector->AddActor());
    poActor->SetTypeIndex(1);
    _roScene.GetCamera(_roScene.AddCamera("view"))->SetFactor(2.0f);
}

TEST_F(SceneMergeTest, MergeIntoAnEmptySceneCopiesTheItemsWithTheirIndicesTranslated)
{
    Msh_Scene oOther(&m_oBlock);
    fnFillMergeSource(oOther);
    Msh_Scene oScene(&m_oBlock);
    // Sky and house stand at index 0 here and at 1 in the other scene, so a merge has to translate
    // in both directions: sky 1 to 0, grass 0 to 1.
    oScene.AddTexture("sky", 9);
    oScene.AddActorType("house");
    oScene.Merge(oOther);

    ASSERT_EQ(oScene.GetNumTextures(), 2);
    // The tag is still 9 and not the other scene's 0: an item matched by name keeps its own
    // values.
    EXPECT_EQ(oScene.GetTexture(0)->GetTag(), 9);
    const Msh_Texture* poGrass = oScene.GetTexture(1);
    EXPECT_STREQ(poGrass->GetName(), "grass");
    EXPECT_EQ(poGrass->GetTag(), 5);
    // The file is set as the name after the other scene's base folder.
    EXPECT_STREQ(poGrass->GetFullPath(0), "grass.tga");

    ASSERT_EQ(oScene.GetNumMaterials(), 1);
    const Msh_Material* poMaterial = oScene.GetMaterial(0);
    EXPECT_EQ(poMaterial->GetBlend(), 3);
    EXPECT_EQ(poMaterial->GetNumStages(), 2);
    // Stage 0 held 1, the other scene's sky, which is 0 here; stage 1 held 0 for grass, which was
    // appended as 1.
    EXPECT_EQ(poMaterial->GetStage(0)->GetTexture(), 0);
    EXPECT_EQ(poMaterial->GetStage(1)->GetTexture(), 1);

    ASSERT_EQ(oScene.GetNumActorTypes(), 2);
    EXPECT_STREQ(oScene.GetActorType(1)->GetName(), "tree");
    ASSERT_EQ(oScene.GetNumActorSectors(), 1);
    // The actor's type 1, house in the other scene, has become 0; tree was appended behind it.
    EXPECT_EQ(oScene.GetActorSector(0)->GetActor(0)->GetTypeIndex(), 0);
    ASSERT_EQ(oScene.GetNumCameras(), 1);
    EXPECT_EQ(oScene.GetCamera(0)->GetFactor(), 2.0f);

    // A second merge adds nothing that exists by name, but cameras and actors again.
    oScene.Merge(oOther);
    EXPECT_EQ(oScene.GetNumTextures(), 2);
    EXPECT_EQ(oScene.GetNumMaterials(), 1);
    EXPECT_EQ(oScene.GetNumActorSectors(), 1);
    // The sector is matched by its name and stays a single one, but the actors have no name to
    // match by, so its one actor is added again.
    EXPECT_EQ(oScene.GetActorSector(0)->GetNumActors(), 2);
    EXPECT_EQ(oScene.GetNumCameras(), 2);
}

// A null name must not match another null name, or the second texture would be dropped and the
// material would draw the wrong file.
TEST_F(SceneMergeTest, TexturesWithoutANameAreMergedEachAsItsOwn)
{
    Msh_Scene oOther(&m_oBlock);
    oOther.GetTexture(oOther.AddTexture(nullptr, 0))->SetFile("a.tga", 0);
    oOther.GetTexture(oOther.AddTexture(nullptr, 0))->SetFile("b.tga", 0);
    oOther.GetMaterial(oOther.AddMaterial("m"))->SetTexture(1);
    Msh_Scene oScene(&m_oBlock);
    oScene.AddTexture("first", 0);
    oScene.Merge(oOther);
    ASSERT_EQ(oScene.GetNumTextures(), 3);
    EXPECT_STREQ(oScene.GetTexture(2)->GetFile(0), "b.tga");
    // The material named texture 1, b.tga. Behind "first" the two files take the places 1 and 2,
    // so its index becomes 2.
    EXPECT_EQ(oScene.GetMaterial(0)->GetTexture(), 2);
}

TEST_F(SceneMergeTest, LoadAndMergeAddsAFileAndAFailedLoadMergesNothing)
{
    Msh_Scene oOther(&m_oBlock);
    fnFillMergeSource(oOther);
    ASSERT_EQ(oOther.Save("source.msh"), C_File_eError_OK);

    Msh_Scene oScene(&m_oBlock);
    oScene.AddMaterial("own");
    // The missing file is tried first, so the counts after it show the scene as it was before the
    // good merge.
    EXPECT_EQ(oScene.LoadAndMerge("missing.msh"), C_File_eError_OPEN);
    EXPECT_EQ(oScene.GetNumMaterials(), 1);
    EXPECT_EQ(oScene.GetNumTextures(), 0);
    EXPECT_EQ(oScene.LoadAndMerge("source.msh"), C_File_eError_OK);
    EXPECT_EQ(oScene.GetNumMaterials(), 2);
    EXPECT_EQ(oScene.GetNumTextures(), 2);
    // The material follows "own" at index 1. The scene had no textures of its own, so sky keeps
    // the index 1 it has in the file.
    EXPECT_EQ(oScene.GetMaterial(1)->GetStage(0)->GetTexture(), 1);
    EXPECT_EQ(oScene.GetNumActorSectors(), 1);
    // Cameras are not stored in files.
    EXPECT_EQ(oScene.GetNumCameras(), 0);
    // A merge takes the file's items but not its name: the scene stays without one.
    EXPECT_EQ(oScene.GetFileName(), nullptr);
}

} // namespace
