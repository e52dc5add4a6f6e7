// The scene's text diagnostics: the description of every item (Dump) and the counts of every mesh
// frame (DumpStatistics), compared with texts written out by hand from their formats.
#include "MeshTestSupport.h"

#include "mesh/Actor.h"
#include "mesh/ActorSector.h"
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Light.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Spline.h"
#include "mesh/Texture.h"

#include <string>

namespace {

using SceneDumpTest = MeshFixture;

// Returns the whole file as one string, tabs and line breaks included, so the tests compare each
// byte and not only the visible words.
std::string fnReadText(const char* _szPath)
{
    const TPicBytes vecBytes = fnReadPicFile(_szPath);
    return std::string(vecBytes.begin(), vecBytes.end());
}

// The headers of the sections, each with its count.
std::string fnHeaders(int _iTextures, int _iMaterials, int _iTypes, int _iLights, int _iSectors)
{
    // Each header follows the previous one with no items between, so the result only matches a
    // scene in which these five sections print nothing. The Animations and Meshes headers open
    // with three line breaks instead of two, and the callers append them.
    return "\n\n**** " + std::to_string(_iTextures) + " Textures ****\n" + "\n\n**** " +
           std::to_string(_iMaterials) + " Materials ****\n" + "\n\n**** " + std::to_string(_iTypes) +
           " Actor samples ****\n" + "\n\n**** " + std::to_string(_iLights) + " Lights ****\n" + "\n\n**** " +
           std::to_string(_iSectors) + " Actor sectors ****\n";
}

// A triangle at x = 0, 1, 2 with y = 0, 1, 0.
void fnFillTriangle(Msh_Mesh& _roMesh, int _iMaterial)
{
    // Each call appends a new element to the mesh, so calling this twice on one mesh gives two
    // elements of three wedges and one face each.
    Msh_Element* poElement = _roMesh.GetElement(_roMesh.AddElement());
    poElement->SetMaterial(_iMaterial);
    poElement->SetNumWedges(3);
    for (int i = 0; i < 3; ++i)
    {
        // i % 2 lifts only the middle corner, giving (0,0,0), (1,1,0) and (2,0,0).
        const float afPosition[3] = {static_cast<float>(i), static_cast<float>(i % 2), 0.0f};
        poElement->SetWedgePosition(i, afPosition);
    }
    poElement->AddFace(0, 1, 2);
    // The box comes from the wedge positions, so it is computed after they are set: min (0,0,0)
    // and max (2,1,0), as the dump of "rock" prints.
    _roMesh.ComputeBoundingBox();
}

// An animation "spin" of one level whose one MATRIX module "hub" (lit by scene light 0) turns
// the mesh through two frames; the static mesh is used up.
void fnAddSpin(Msh_Scene& _roScene, const Msh_Mesh& _roMesh)
{
    // Add calls return an index and Get calls turn it into a pointer, here and for the level and
    // the module below. The callers add a light first, so that light index 0 names one.
    Msh_CAnimation* poAnimation = _roScene.GetAnimation(_roScene.AddAnimation("spin"));
    poAnimation->SetDuration(2.0f);
    Msh_CAnimationLod* poLod = poAnimation->GetLod(poAnimation->AddLod(0));
    poLod->SetNumFrames(2);
    poLod->SetFrameRate(25.0f);
    Msh_CModule* poModule = poLod->GetModule(poLod->AddModule("hub"));
    poModule->SetFrameType(Msh_EFrameType_MATRIX);
    poModule->InitMatrixModule(_roMesh);
    // The last row is the translation, so a point (x, y, z) goes to (0.5 - y, x, z + 5). The
    // triangle's corners land on (0.5,0,5), (-0.5,1,5) and (0.5,2,5).
    const float afTurn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0.5f, 0, 5, 1};
    // A null matrix adds an identity frame, which the dump prints as matrix:0.
    poModule->AddFrameMatrix(nullptr);
    poModule->AddFrameMatrix(afTurn);
    poModule->SetNumLights(1);
    poModule->SetLightIndex(0, 0);
    // Computed after both frames are in, because the level's box spans the mesh in every frame.
    // The resting triangle gives the low z of 0 and the high x of 2. The turned one gives the low
    // x of -0.5, the high y of 2 and the high z of 5.
    poLod->ComputeBoundingBox();
}

// The section that fnAddSpin's animation prints once the caller has added the attributes count,
// scale and kind, in that order. Changing the triangle, the matrix or the frame rate above means
// changing the numbers here too. Floats in this section carry six decimals.
const char* const g_szSpinDump = "\n\n\n**** 1 Animations ****\n"
                                 "\n\n*** Animation[0]:spin duration:2.000000 lods[1] attributes[3]***\n"
                                 "attribute[0] count:3\n"
                                 "attribute[1] scale:1.500000\n"
                                 "attribute[2] kind:wheel\n"
                                 "\n\n*** Lod[0] level:0 frames:2 modules:1 framerate:25.000000 "
                                 "min:(-0.500000,0.000000,0.000000) maz:(2.000000,2.000000,5.000000)***\n"
                                 "\n** Module 0:hub frames:2 elements:1 lights:1**\n"
                                 "* Mesh 0 *\n"
                                 "-Element 0 faces:1 wedges:3 normal:0-\n"
                                 "* Frame 0 *\n"
                                 "matrix:0 [ 1.000000 0.000000 0.000000 0.000000\n"
                                 "            0.000000 1.000000 0.000000 0.000000\n"
                                 "            0.000000 0.000000 1.000000 0.000000\n"
                                 "            0.000000 0.000000 0.000000 1.000000 ]\n\n"
                                 "* Frame 1 *\n"
                                 "matrix:1 [ 0.000000 1.000000 0.000000 0.000000\n"
                                 "            -1.000000 0.000000 0.000000 0.000000\n"
                                 "            0.000000 0.000000 1.000000 0.000000\n"
                                 "            0.500000 0.000000 5.000000 1.000000 ]\n\n";

TEST_F(SceneDumpTest, AnEmptySceneGivesTheSevenHeadersAndNoSpline)
{
    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(oScene.Dump("empty.txt"), C_File_eError_OK);
    // Sections without items still print their header with a zero count, whereas the spline leaves
    // no trace at all.
    EXPECT_EQ(fnReadText("empty.txt"), fnHeaders(0, 0, 0, 0, 0) + "\n\n\n**** 0 Animations ****\n" +
                                           "\n\n\n**** 0 Meshes ****\n");
    // With no animations the statistics consist of the column titles alone.
    ASSERT_EQ(oScene.DumpStatistics("stats.txt"), C_File_eError_OK);
    EXPECT_EQ(fnReadText("stats.txt"), "name\tnum faces\tnum wedges\tnum elements\n");
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(SceneDumpTest, ASplineOfVerticesEndsTheDumpWithItsLocatorsAndBothCurves)
{
    Msh_Scene oScene(&m_oBlock);
    // A new scene already has its spline, so nothing has to be added before it is filled.
    Msh_Spline& roSpline = *oScene.GetSpline();
    // Locators alone print nothing: the block needs a vertex.
    roSpline.m_fn_vAddLocator(10.0f);
    ASSERT_EQ(oScene.Dump("locators.txt"), C_File_eError_OK);
    // Only the absence of the block matters here; the headers around it are covered by the test of
    // the empty scene.
    EXPECT_EQ(fnReadText("locators.txt").find("Spline"), std::string::npos);

    // One call sizes both curves, which is why the block prints "num vertices : 2" twice. Vertices
    // left alone stay at the origin, so each curve below sets a different one, and swapping the
    // curves or the indices would change the text.
    roSpline.m_fn_vSetNumVertices(2);
    roSpline.m_fn_poGetVertices()[1] = Basic_CVector(1.5f, -2.0f, 0.25f);
    roSpline.m_fn_poGetVertices2()[0] = Basic_CVector(0.0f, 3.0f, 0.0f);
    roSpline.m_fn_vSetLength(100.0f);
    // Typed locators are counted and numbered apart from the plain ones, so this one is again
    // number 0. Positions print without trailing zeros, as 10 and 20.5, while the length keeps six
    // decimals.
    roSpline.m_fn_iAddTypeLocator(20.5f, "sprint");
    ASSERT_EQ(oScene.Dump("spline.txt"), C_File_eError_OK);
    const std::string strBlock = "\n\n**** Spline ****\n"
                                 "length\t : 100.000000\n"
                                 "num locators:1\n"
                                 "locator:0 position:10\n"
                                 "num type locators:1\n"
                                 "type locator:0 position:20.5 type:sprint\n"
                                 "num vertices\t : 2\n"
                                 "xyz:(0, 0, 0)\n"
                                 "xyz:(1.5, -2, 0.25)\n"
                                 "num vertices\t : 2\n"
                                 "xyz:(0, 3, 0)\n"
                                 "xyz:(0, 0, 0)\n";
    // The spline block follows the Meshes section and is the last thing in the file.
    EXPECT_EQ(fnReadText("spline.txt"), fnHeaders(0, 0, 0, 0, 0) + "\n\n\n**** 0 Animations ****\n" +
                                            "\n\n\n**** 0 Meshes ****\n" + strBlock);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(SceneDumpTest, MaterialsOfOneStageTakeOneLineAndOthersALinePerStage)
{
    // With exactly one stage its values join the material's own line, where the stage's blend is
    // labelled "stage" because "blend" is already taken by the material. With two, each stage has
    // its own line and its blend is labelled "blend".
    const struct
    {
        int m_iNumStages;
        const char* m_szExpected;
    } aoCases[] = {
        {0, "Material 0 : (blend:4)\n"},
        {1, "Material 0 : (blend:4,texture:2,wrapu:1,wrapv:0,stage:7,cube:1)\n"},
        {2, "Material 0 : (blend:4)\n"
            "Material 0 Layer 0: (texture:2,wrapu:1,wrapv:0,blend:7,cube:1)\n"
            "Material 0 Layer 1: (texture:5,wrapu:0,wrapv:1,blend:0,cube:0)\n"},
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iNumStages);
        Msh_Scene oScene(&m_oBlock);
        Msh_Material* poMaterial = oScene.GetMaterial(oScene.AddMaterial("paint"));
        poMaterial->SetBlend(4);
        // The count decides what is printed, not which stages may be set. Both stages are filled
        // in every case, so the zero case also shows that texture 2 stays out of the text, and the
        // one case that texture 5 does.
        poMaterial->SetNumStages(roCase.m_iNumStages);
        Msh_CMaterialStage* poFirst = poMaterial->GetStage(0);
        poFirst->SetTexture(2);
        poFirst->SetWrap(1, 0);
        poFirst->SetBlend(7);
        poFirst->SetCube(1);
        Msh_CMaterialStage* poSecond = poMaterial->GetStage(1);
        poSecond->SetTexture(5);
        // The wrap flags are the reverse of the first stage's, so mixing up u and v or the two
        // stages would show. Blend and cube stay unset and print as 0.
        poSecond->SetWrap(0, 1);
        ASSERT_EQ(oScene.Dump("materials.txt"), C_File_eError_OK);
        EXPECT_EQ(fnReadText("materials.txt"), "\n\n**** 0 Textures ****\n\n\n**** 1 Materials ****\n" +
                                                   std::string(roCase.m_szExpected) +
                                                   "\n\n**** 0 Actor samples ****\n" + "\n\n**** 0 Lights ****\n" +
                                                   "\n\n**** 0 Actor sectors ****\n" +
                                                   "\n\n\n**** 0 Animations ****\n" + "\n\n\n**** 0 Meshes ****\n");
    }
}

TEST_F(SceneDumpTest, ASceneOfEveryKindIsDescribedItemByItem)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Texture* poWood = oScene.GetTexture(oScene.AddTexture("wood", 0));
    // The file count is raised before index 1 is filled; each file then gets its own line,
    // numbered texture.file.
    poWood->SetNumFiles(2);
    poWood->SetFile("wood.tga", 0);
    poWood->SetFile("wood_dark.tga", 1);
    // No file is set for this texture, so its line falls back to "Null.tga".
    oScene.GetTexture(oScene.AddTexture("sky", 0))->SetCubeEnvironment();
    Msh_Material* poMaterial = oScene.GetMaterial(oScene.AddMaterial("bark"));
    poMaterial->SetBlend(1);
    // Setting the texture on the material reaches its first stage, and a new material has one
    // stage, so the one-line form with texture:0 is expected.
    poMaterial->SetTexture(0);
    oScene.AddActorType("tree");
    Msh_CLight* poLight = oScene.GetLight(oScene.AddLight("sun"));
    // The type is printed as its number, 3. The specular colour is never set and prints as zeros.
    poLight->SetType(MSH_LIGHT_DIRECTIONAL);
    poLight->SetPosition(1, 2, 3);
    poLight->SetDirection(0, -1, 0);
    poLight->SetAmbient(0.25f, 0.25f, 0.25f);
    poLight->SetDiffuse(1, 1, 1);
    Msh_CActorSector* poSector = oScene.GetActorSector(oScene.AddActorSector("grove"));
    // The actor is given no type of its own and prints as sample 0, which is "tree", the one type
    // added above.
    Msh_CActor* poActor = poSector->GetActor(poSector->AddActor());
    poActor->SetName("oak");
    poActor->SetPosition(1.5f, 0.0f, -2.0f);
    poActor->SetRadius(0.5f);
    const float afCentre[3] = {1.5f, 0.0f, -2.0f};
    poSector->SetPosition(afCentre);
    poSector->SetRadius(0.5f);

    Msh_Mesh* poRock = oScene.GetMesh(oScene.AddMesh("rock"));
    fnFillTriangle(*poRock, 0);
    poRock->SetNumLights(1);
    poRock->SetLightIndex(0, 0);
    // The spin reads the mesh through a const reference, and the expected text still lists "rock"
    // with its element under Meshes.
    fnAddSpin(oScene, *poRock);
    Msh_CAnimation* poSpin = oScene.GetAnimation(0);
    poSpin->AddIntAttribute("count", 3);
    poSpin->AddFloatAttribute("scale", 1.5f);
    poSpin->AddStringAttribute("kind", "wheel");
    poSpin->AddAttribute("untyped");
    // Checked before the dump as well, so that a report caused by building the scene is not
    // mistaken for one caused by printing it.
    ASSERT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();

    ASSERT_EQ(oScene.Dump("every kind.txt"), C_File_eError_OK);
    // A copy is edited because the constant is shared with the matrix test. The 13 passed to
    // replace is the length of "attributes[3]", which is swapped for a text of equal length.
    std::string strSpin = g_szSpinDump;
    // The untyped fourth attribute is counted but prints nothing.
    strSpin.replace(strSpin.find("attributes[3]"), 13, "attributes[4]");
    EXPECT_EQ(fnReadText("every kind.txt"),
              std::string("\n\n**** 2 Textures ****\n"
                          "Texture 0.0 \t\t: wood.tga\n"
                          "Texture 0.1 \t\t: wood_dark.tga\n"
                          "Texture 1 is cube environment\n"
                          "Texture 1.0 \t\t: Null.tga\n"
                          "\n\n**** 1 Materials ****\n"
                          "Material 0 : (blend:1,texture:0,wrapu:0,wrapv:0,stage:0,cube:0)\n"
                          "\n\n**** 1 Actor samples ****\n"
                          "Actor sample 0 : (tree)\n"
                          "\n\n**** 1 Lights ****\n"
                          "light 0 : (name:sun) (type:3)\n"
                          "light 0 : (pos:1.000000,2.000000,3.000000)\n"
                          "light 0 : (dir:0.000000,-1.000000,0.000000)\n"
                          "light 0 : (ambient rgb:0.250000,0.250000,0.250000)\n"
                          "light 0 : (diffuse rgb:1.000000,1.000000,1.000000)\n"
                          "light 0 : (specular rgb:0.000000,0.000000,0.000000)\n"
                          "\n\n**** 1 Actor sectors ****\n"
                          "\n*** Actor sector 0 : (grove) ***\n"
                          "Position :  (1.5,0,-2)\n"
                          "Radius :  0.5\n"
                          "1 Actor objects\n"
                          "\n** Actor object 0 : (oak) **\n"
                          "Position :  (1.5,0,-2)\n"
                          "Radius :  0.5\n"
                          "Sample 0 :  tree\n") +
                  strSpin +
                  "\n\n\n**** 1 Meshes ****\n"
                  "\n\n*** Mesh 0 : rock ***\n"
                  "Position\t (0,0,0)\n"
                  "Min\t (0,0,0)\n"
                  "Max\t (2,1,0)\n"
                  "1 Lights :0\n"
                  "\n\n\n** 1 Elements **\n"
                  "Material:0 Normals:0\n"
                  "* 3 Wedges *\n"
                  "pos( 0, 0, 0)\n"
                  "pos( 1, 1, 0)\n"
                  "pos( 2, 0, 0)\n"
                  "\n* 1 Faces *\n"
                  "( 0, \t1, \t2)\n");
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(SceneDumpTest, OneMatrixModuleOfTwoFramesPrintsTwoMatrixBlocks)
{
    Msh_Scene oScene(&m_oBlock);
    // The material and the light are here so that index 0, used by the triangle and by the module,
    // refers to something in the scene.
    oScene.AddMaterial("m");
    oScene.AddLight("lamp");
    Msh_Mesh* poMesh = oScene.GetMesh(oScene.AddMesh("wheel"));
    fnFillTriangle(*poMesh, 0);
    fnAddSpin(oScene, *poMesh);
    Msh_CAnimation* poSpin = oScene.GetAnimation(0);
    poSpin->AddIntAttribute("count", 3);
    poSpin->AddFloatAttribute("scale", 1.5f);
    poSpin->AddStringAttribute("kind", "wheel");
    ASSERT_EQ(oScene.Dump("matrix.txt"), C_File_eError_OK);
    const std::string strText = fnReadText("matrix.txt");
    // The test cuts the animation section out of the dump, from its header up to the header of the
    // meshes. The search texts include the three leading line breaks, so the two that close the
    // last matrix stay inside the cut.
    const std::size_t uiAnimations = strText.find("\n\n\n**** 1 Animations");
    const std::size_t uiMeshes = strText.find("\n\n\n**** 1 Meshes");
    // Both positions must be found before cutting: substr throws when its start is npos, and a
    // missing end would make the cut run to the end of the text.
    ASSERT_NE(uiAnimations, std::string::npos);
    ASSERT_NE(uiMeshes, std::string::npos);
    EXPECT_EQ(strText.substr(uiAnimations, uiMeshes - uiAnimations), g_szSpinDump);
}

TEST_F(SceneDumpTest, StatisticsGiveALinePerMeshFrameOfEveryModule)
{
    // Three frames of a vertex-animated mesh of one element, the last of two triangles...
    Msh_Scene oSteps(&m_oBlock);
    oSteps.AddMaterial("m");
    for (int iFrame = 0; iFrame < 3; ++iFrame)
    {
        Msh_Mesh* poMesh = oSteps.GetMesh(oSteps.AddMesh("step"));
        fnFillTriangle(*poMesh, 0);
        // The extra face reuses the three wedges, so only the face count of the last frame
        // changes: its row reads 2 faces, 3 wedges, 1 element.
        if (iFrame == 2)
            poMesh->GetElement(0)->AddFace(2, 1, 0);
    }
    oSteps.MakeAnimationFromMeshSequence("walk", "legs", 10.0f);
    // ...and a rigid one of two elements, one mesh however many frames.
    Msh_Mesh* poWheel = oSteps.GetMesh(oSteps.AddMesh("wheel"));
    // Two calls on one mesh make the two elements, hence 2 faces, 6 wedges and 2 elements in the
    // row of "spin".
    fnFillTriangle(*poWheel, 0);
    fnFillTriangle(*poWheel, 0);
    oSteps.AddLight("lamp");
    fnAddSpin(oSteps, *poWheel);
    // Rows follow the order of the animations: "walk" was made first and gives three rows, "spin"
    // gives one although it has two matrix frames.
    ASSERT_EQ(oSteps.GetNumAnimations(), 2);
    ASSERT_EQ(oSteps.DumpStatistics("stats.txt"), C_File_eError_OK);
    EXPECT_EQ(fnReadText("stats.txt"), "name\tnum faces\tnum wedges\tnum elements\n"
                                       "walk\t1\t3\t1\n"
                                       "walk\t1\t3\t1\n"
                                       "walk\t2\t3\t1\n"
                                       "spin\t2\t6\t2\n");
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(SceneDumpTest, AFileThatCannotBeWrittenIsReportedAndNothingElseHappens)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.AddMaterial("m");
    // Creating a file does not create its folder, so both calls fail. Any error code will do here;
    // the exact one is not part of the check.
    EXPECT_NE(oScene.Dump("no such folder/dump.txt"), C_File_eError_OK);
    EXPECT_NE(oScene.DumpStatistics("no such folder/stats.txt"), C_File_eError_OK);
    // The scene keeps its material after both failures.
    EXPECT_EQ(oScene.GetNumMaterials(), 1);
}

} // namespace
