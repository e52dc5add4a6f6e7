// The scene's operations over animations: static meshes made animations, finders, detaching,
// instances made by Load, merges of animations, axis modules, sprite-map scenes, the progress of
// a load and every kind saved and loaded back.
#include "MeshTestSupport.h"

#include "mesh/Animation.h"
#include "mesh/AnimationInstance.h"
#include "mesh/AnimationLod.h"
#include "mesh/Attribute.h"
#include "mesh/Curve.h"
#include "mesh/Element.h"
#include "mesh/Light.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Progress.h"
#include "mesh/Set.h"
#include "mesh/Texture.h"

namespace {

using SceneAnimationTest = MeshFixture;

// Adds a static mesh of one element of material _iMaterial: a triangle at x = _fX.
void fnAddTriangleMesh(Msh_Scene& _roScene, const char* _szName, int _iMaterial, float _fX)
{
    // AddMesh and AddElement return indices, which are turned into pointers at once.
    Msh_Mesh* poMesh = _roScene.GetMesh(_roScene.AddMesh(_szName));
    Msh_Element* poElement = poMesh->GetElement(poMesh->AddElement());
    poElement->SetMaterial(_iMaterial);
    poElement->SetNumWedges(3);
    for (int i = 0; i < 3; ++i)
    {
        // The wedges stand at x = _fX, _fX + 1 and _fX + 2 with y = 0, 1, 0. For _fX = 10 the box
        // therefore spans 10 .. 12 in x, the numbers the tests below rely on.
        const float afPosition[3] = {_fX + static_cast<float>(i), static_cast<float>(i % 2), 0.0f};
        poElement->SetWedgePosition(i, afPosition);
    }
    poElement->AddFace(0, 1, 2);
    // Must follow the wedges: the conversions to animations are checked against this box.
    poMesh->ComputeBoundingBox();
}

// The conversion uses up the meshes, appends one animation for each in their order, and makes an
// instance of every animation, including one that was there before.
TEST_F(SceneAnimationTest, MeshesBecomeAnimationsWithAnInstanceOfEveryAnimation)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.AddMaterial("m");
    oScene.GetAnimation(oScene.AddAnimation("before"))->AddLod(0);
    const float afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 0, 0, 1};
    // A shift of 7 in x marks this animation, so the test can see that its instance takes over the
    // matrix.
    oScene.GetAnimation(0)->SetMatrix(afMatrix);
    fnAddTriangleMesh(oScene, "first", 0, 0.0f);
    fnAddTriangleMesh(oScene, "second", 0, 10.0f);
    oScene.MakeAnimationsFromMeshes();

    EXPECT_EQ(oScene.GetNumMeshes(), 0);
    ASSERT_EQ(oScene.GetNumAnimations(), 3);
    ASSERT_EQ(oScene.GetNumAnimationInstances(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(oScene.GetAnimationInstance(i)->GetAnimationIndex(), i);
    EXPECT_EQ(oScene.GetAnimationInstance(0)->GetMatrix()[12], 7.0f);
    // "before" keeps index 0, so the meshes become animations 1 and 2.
    const Msh_CAnimation* poSecond = oScene.GetAnimation(2);
    EXPECT_STREQ(poSecond->GetName(), "second");
    ASSERT_EQ(poSecond->GetNumLods(), 1);
    const Msh_CAnimationLod* poLod = poSecond->GetLod(0);
    EXPECT_EQ(poLod->GetNumFrames(), 1);
    EXPECT_EQ(poLod->GetMin()[0], 10.0f);
    // The box of the second triangle, 10 .. 12, reaches both the level and its module.
    EXPECT_EQ(poLod->GetMax()[0], 12.0f);
    ASSERT_EQ(poLod->GetNumModules(), 1);
    const Msh_CModule* poModule = poLod->GetModule(0);
    EXPECT_STREQ(poModule->GetName(), "second");
    EXPECT_EQ(poModule->GetFrameType(), Msh_EFrameType_MESH);
    EXPECT_EQ(poModule->GetNumFaces(), 1);
    EXPECT_EQ(poModule->GetMax()[0], 12.0f);
    // The two finders look at different names: FindAnimation goes by module, FindAnimationByName
    // by animation. They agree here because the conversion gives both the mesh's name.
    EXPECT_EQ(oScene.FindAnimation("second"), 2);
    EXPECT_EQ(oScene.FindAnimationByName("first"), 1);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();

    // Nothing happens without meshes.
    oScene.MakeAnimationsFromMeshes();
    // A second call without meshes returns before the instances are made; otherwise there would be
    // six.
    EXPECT_EQ(oScene.GetNumAnimationInstances(), 3);
}

// Each mesh becomes one frame of a single module, in mesh order. The meshes differ only in x, so a
// frame can be recognised by its first coordinate.
TEST_F(SceneAnimationTest, AMeshSequenceBecomesTheFramesOfOneAnimation)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.AddMaterial("m");
    for (int i = 0; i < 10; ++i)
        fnAddTriangleMesh(oScene, "frame", 0, static_cast<float>(i));
    oScene.MakeAnimationFromMeshSequence("animation", "module", 24.0f);
    EXPECT_EQ(oScene.GetNumMeshes(), 0);
    // Unlike MakeAnimationsFromMeshes, this conversion makes no instance.
    EXPECT_EQ(oScene.GetNumAnimationInstances(), 0);
    ASSERT_EQ(oScene.GetNumAnimations(), 1);
    const Msh_CAnimation* poAnimation = oScene.GetAnimation(0);
    EXPECT_STREQ(poAnimation->GetName(), "animation");
    // The expected duration is the product of 10 frames and the rate of 24.
    EXPECT_EQ(poAnimation->GetDuration(), 240.0f);
    ASSERT_EQ(poAnimation->GetNumLods(), 1);
    const Msh_CAnimationLod* poLod = poAnimation->GetLod(0);
    EXPECT_EQ(poLod->GetNumFrames(), 10);
    EXPECT_EQ(poLod->GetFrameRate(), 24.0f);
    // The last mesh's box remains.
    EXPECT_EQ(poLod->GetMin()[0], 9.0f);
    Msh_CModule* poModule = poLod->GetModule(0);
    EXPECT_STREQ(poModule->GetName(), "module");
    EXPECT_EQ(poModule->GetNumFrames(), 10);
    EXPECT_EQ(poModule->GetNumMesh(), 10);
    // The first float of a wedge is x, and frame 9 comes from the triangle placed at x = 9.
    EXPECT_EQ(Plat_fnReadF32(poModule->GetFrame(9)->GetWedges(0)), 9.0f);
    // The module's box covers all the frames, from 0 in the first to 9 + 2 = 11 in the last,
    // whereas the level's box starts at 9.
    EXPECT_EQ(poModule->GetMin()[0], 0.0f);
    EXPECT_EQ(poModule->GetMax()[0], 11.0f);
    // Here the module and the animation have different names, which shows that FindAnimation
    // matches the module's name and passes over the animation's.
    EXPECT_EQ(oScene.FindAnimation("module"), 0);
    EXPECT_EQ(oScene.FindAnimation("animation"), -1);
}

TEST_F(SceneAnimationTest, FindersReportANullNameAndDetachingGivesTheAnimationUp)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.AddAnimation("a");
    oScene.AddAnimation("b");
    EXPECT_EQ(oScene.FindAnimationByName(nullptr), -1);
    EXPECT_EQ(oScene.FindAnimation(nullptr), -1);
    // One report from each finder: a null name is reported and answered with -1, like a name that
    // is not found.
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 2u);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("null name"));
    // Ownership passes to the caller: the animation leaves the scene but lives on in the pointer,
    // its name still readable.
    std::unique_ptr<Msh_CAnimation> poDetached = oScene.DetachAnimation(1);
    ASSERT_NE(poDetached, nullptr);
    EXPECT_STREQ(poDetached->GetName(), "b");
    EXPECT_EQ(oScene.GetNumAnimations(), 1);
    EXPECT_EQ(oScene.FindAnimationByName("b"), -1);
    // Index 1 is now past the end, which gives a null pointer and a report.
    EXPECT_EQ(oScene.GetAnimation(1), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("no such Animation"));
}

// Counts the steps of a load.
class CProgressCounter : public Msh_CProgress
{
public:
    void Step() override { ++m_iSteps; }
    void SetTotal(int _iTotal) override { m_iTotal = _iTotal; }
    int m_iSteps = 0;
    // Starts at -1 so that an expected total of 0 proves SetTotal was called.
    int m_iTotal = -1;
};

// Load must make an instance of each animation and carry its matrix over, and it must step only
// the observer whose mode matches the sectors being read.
TEST_F(SceneAnimationTest, AFileOfThreeAnimationsLoadsWithAnInstanceOfEach)
{
    Msh_Scene oScene(&m_oBlock);
    for (const char* szName : {"a", "b", "c"})
    {
        Msh_CAnimation* poAnimation = oScene.GetAnimation(oScene.AddAnimation(szName));
        poAnimation->AddLod(0);
        float afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The letter's code serves as a shift in y, 97 for "a", 98 for "b" and 99 for "c", so a
        // mixed-up instance would show.
        afMatrix[13] = static_cast<float>(szName[0]);
        poAnimation->SetMatrix(afMatrix);
    }
    const TPicBytes vecSaved = m_fn_vecSave(oScene);
    struct SCase
    {
        // Mode 2 follows the animations: three of them give a total of 3 and three steps. Mode 1
        // follows instance sectors and gets a total of 0 and no step from Load.
        int m_iMode;
        int m_iSteps;
        int m_iTotal;
    };
    // The observer of instance sectors learns there are none.
    for (const SCase& roCase : {SCase{2, 3, 3}, SCase{1, 0, 0}})
    {
        SCOPED_TRACE(roCase.m_iMode);
        CProgressCounter oProgress;
        oProgress.m_iMode = roCase.m_iMode;
        Msh_Scene oLoaded(&m_oBlock);
        // Set before the load, since the steps are made during it. The scene is given a bare
        // pointer; oProgress is declared first and so is destroyed after the scene.
        oLoaded.m_poProgress = &oProgress;
        ASSERT_EQ(m_fn_eLoadBytes(oLoaded, vecSaved), C_File_eError_OK);
        EXPECT_EQ(oProgress.m_iSteps, roCase.m_iSteps);
        EXPECT_EQ(oProgress.m_iTotal, roCase.m_iTotal);
        // The instance groups' builder steps the observer that follows instance sectors.
        oLoaded.StepProgress();
        // StepProgress reaches the observer of mode 1 alone: its count goes from 0 to 1, while
        // that of mode 2 stays at 3.
        EXPECT_EQ(oProgress.m_iSteps, roCase.m_iSteps + (roCase.m_iMode == 1 ? 1 : 0));
        ASSERT_EQ(oLoaded.GetNumAnimationInstances(), 3);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(oLoaded.GetAnimationInstance(i)->GetAnimationIndex(), i);
            EXPECT_EQ(oLoaded.GetAnimationInstance(i)->GetMatrix()[13], static_cast<float>('a' + i));
        }
    }
}

// A scene of two materials and an animation "tree" of one level of level _iLevel whose module
// draws with material 1 ("bark").
void fnFillTreeScene(Msh_Scene& _roScene, int _iLevel)
{
    // The order matters: the mesh refers to material 1 by index, and that must be "bark".
    _roScene.AddMaterial("leaves");
    _roScene.AddMaterial("bark");
    fnAddTriangleMesh(_roScene, "tree", 1, 0.0f);
    _roScene.MakeAnimationsFromMeshes();
    // The level is set after the conversion, because only then is there a level to number.
    _roScene.GetAnimation(0)->GetLod(0)->SetLevel(_iLevel);
}

// Material indices hold only within one scene, so a merge has to translate them by name. Whether
// an animation is added or joined depends on its name and its levels.
TEST_F(SceneAnimationTest, MergedAnimationsDrawWithTheMaterialsOfTheirNames)
{
    Msh_Scene oOther(&m_oBlock);
    fnFillTreeScene(oOther, 0);
    oOther.GetAnimation(0)->AddStringAttribute("kind", "oak");

    // Into an empty scene: textures, materials and animations are copied.
    Msh_Scene oEmpty(&m_oBlock);
    oEmpty.Merge(oOther);
    ASSERT_EQ(oEmpty.GetNumAnimations(), 1);
    EXPECT_TRUE(*oEmpty.GetAnimation(0) == *oOther.GetAnimation(0));
    // Merge copies animations without making instances of them.
    EXPECT_EQ(oEmpty.GetNumAnimationInstances(), 0);

    // Into a scene whose materials stand elsewhere: the indices follow the names.
    Msh_Scene oScene(&m_oBlock);
    oScene.AddMaterial("bark");
    oScene.Merge(oOther);
    ASSERT_EQ(oScene.GetNumMaterials(), 2);
    EXPECT_STREQ(oScene.GetMaterial(1)->GetName(), "leaves");
    ASSERT_EQ(oScene.GetNumAnimations(), 1);
    // "bark" is material 1 in the source but 0 here, so the module's index must change from 1 to
    // 0; "leaves", unknown to this scene, is appended as 1.
    EXPECT_EQ(oScene.GetAnimation(0)->GetLod(0)->GetModule(0)->GetMaterial(0), 0);
    EXPECT_STREQ(oScene.GetAnimation(0)->GetAttributeString("kind"), "oak");

    // The same animation of one level of the same level is added again ...
    oScene.Merge(oOther);
    // Both animations are called "tree" and both have level 0, so they are not joined and the
    // scene holds two.
    EXPECT_EQ(oScene.GetNumAnimations(), 2);
    // ... one of another level joins the animation of the same name, levels in order.
    Msh_Scene oFar(&m_oBlock);
    fnFillTreeScene(oFar, 2);
    Msh_Scene oNear(&m_oBlock);
    fnFillTreeScene(oNear, 1);
    oNear.Merge(oFar);
    ASSERT_EQ(oNear.GetNumAnimations(), 1);
    // oNear had level 1 and takes in level 2, which goes behind it.
    ASSERT_EQ(oNear.GetAnimation(0)->GetNumLods(), 2);
    EXPECT_EQ(oNear.GetAnimation(0)->GetLod(1)->GetLevel(), 2);
    oFar.Merge(oNear);
    // The scene held level 2 and receives levels 1 and 2, so the order becomes 1, 2, 2: the new
    // level 1 is put in front, and the repeated level 2 is kept.
    ASSERT_EQ(oFar.GetAnimation(0)->GetNumLods(), 3);
    EXPECT_EQ(oFar.GetAnimation(0)->GetLod(0)->GetLevel(), 1);
    EXPECT_EQ(oFar.GetAnimation(0)->GetLod(2)->GetLevel(), 2);
}

// The kinds follow different rules on equal names: sets are joined into one, while curves stay
// apart.
TEST_F(SceneAnimationTest, SetsCurvesAndLightsMerge)
{
    Msh_Scene oOther(&m_oBlock);
    Msh_CSet* poSet = oOther.GetSet(oOther.AddSet("riders"));
    poSet->AddNode("a");
    poSet->AddNode("b");
    oOther.GetCurve(oOther.AddCurve("road"))->GetAttributes().AddIntAttribute("lanes", 2);
    oOther.GetLight(oOther.AddLight("sun"))->SetType(3);
    Msh_Scene oScene(&m_oBlock);
    oScene.GetSet(oScene.AddSet("riders"))->AddNode("a");
    oScene.AddCurve("road");
    oScene.Merge(oOther);
    ASSERT_EQ(oScene.GetNumSets(), 1);
    // Nodes are appended without dropping duplicates: "a" from the target, then "a" and "b" from
    // the source, so "b" is node 2.
    EXPECT_EQ(oScene.GetSet(0)->GetNumNodes(), 3);
    EXPECT_STREQ(oScene.GetSet(0)->GetNode(2), "b");
    // The target's "road" keeps index 0 and the incoming one, known by its "lanes", becomes curve
    // 1.
    ASSERT_EQ(oScene.GetNumCurves(), 2);
    EXPECT_EQ(oScene.GetCurve(1)->GetIntAttribute("lanes"), 2);
    ASSERT_EQ(oScene.GetNumLights(), 1);
    EXPECT_EQ(oScene.GetLight(0)->GetType(), 3);
}

// The axis scene lends its texture, material and geometry, and each level of the target gets a
// matrix module as long as the level itself.
TEST_F(SceneAnimationTest, AxisModulesAreAddedToEveryLevel)
{
    Msh_Scene oAxis(&m_oBlock);
    oAxis.GetTexture(oAxis.AddTexture("axis", 0))->SetFile("axis.tga", 0);
    oAxis.AddMaterial("axis");
    fnAddTriangleMesh(oAxis, "arrows", 0, 0.0f);
    oAxis.MakeAnimationsFromMeshes();

    Msh_Scene oScene(&m_oBlock);
    fnFillTreeScene(oScene, 0);
    Msh_CAnimation* poTree = oScene.GetAnimation(0);
    // A second level of 3 frames beside the first of 1 frame shows that the frame count is taken
    // level by level.
    poTree->GetLod(poTree->AddLod(1))->SetNumFrames(3);
    oScene.AddAxisFromScene(oAxis);
    ASSERT_EQ(oScene.GetNumTextures(), 1);
    EXPECT_STREQ(oScene.GetTexture(0)->GetFile(0), "axis.tga");
    ASSERT_EQ(oScene.GetNumMaterials(), 3);
    // The axis material is appended behind "leaves" and "bark" as 2, and its texture is index 0
    // because the target had none.
    EXPECT_EQ(oScene.GetMaterial(2)->GetTexture(), 0);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const Msh_CAnimationLod* poLod = oScene.GetAnimation(0)->GetLod(i);
        // The module is found as "axis" although the source mesh was called "arrows".
        const int iAxis = poLod->FindModule("axis");
        ASSERT_GE(iAxis, 0);
        const Msh_CModule* poModule = poLod->GetModule(iAxis);
        EXPECT_EQ(poModule->GetFrameType(), Msh_EFrameType_MATRIX);
        EXPECT_EQ(poModule->GetNumFrames(), poLod->GetNumFrames());
        // The module drew with material 0 in its own scene; it must now point to 2, or the axes
        // would be drawn with "leaves".
        EXPECT_EQ(poModule->GetMaterial(0), 2);
        EXPECT_EQ(poModule->GetNumFaces(), 1);
    }
}

// A two-sprite 32-bit picture: sprites (0, 0)-(1, 1) and (2, 0)-(3, 1) of a 4 × 2 picture.
TPicBytes fnSpriteSheet()
{
    // The lower row comes first, so the second four pixels are the row y = 0. Magenta then stands
    // at (0, 0) and (2, 0), the top left of the two sprites, and at (1, 1) and (3, 1), their
    // bottom right.
    std::vector<std::uint32_t> vecBottomUp = {0xFF000000u, 0xFFFF00FFu, 0xFF000000u, 0xFFFF00FFu,
                                              0xFFFF00FFu, 0xFF000000u, 0xFFFF00FFu, 0xFF000000u};
    return fnTga32(4, 2, vecBottomUp);
}

// Follows sprite maps through the whole path: picture to mesh, mesh to animation, saved bytes, and
// back. What must survive is a pair of wedges for each sprite, without faces.
TEST_F(SceneAnimationTest, ASpriteMapSceneSavesAndLoadsAsAnimationsOfTheMapsWedgePairs)
{
    fnWritePicFile("maps/buttons.tga", fnSpriteSheet());
    fnWritePicFile("maps/icons.tga", fnSpriteSheet());
    Msh_Scene oScene(&m_oBlock);
    // The counts are set before the maps are built, because BuildFromSpriteMap is given the index
    // of an entry to fill, not asked to append one.
    oScene.SetNumTextures(2);
    oScene.SetNumMaterials(2);
    oScene.SetNumMeshes(2);
    // The pictures on disk end in .tga, but the texture keeps the name passed here behind the
    // prefix, as in "menus/icons.spr".
    ASSERT_EQ(oScene.BuildFromSpriteMap(0, "buttons.spr", "maps", "menus/"), 1);
    ASSERT_EQ(oScene.BuildFromSpriteMap(1, "icons.spr", "maps", "menus/"), 1);
    oScene.MakeAnimationsFromMeshes();
    const TPicBytes vecSaved = m_fn_vecSave(oScene);

    Msh_Scene oLoaded(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oLoaded, vecSaved), C_File_eError_OK);
    ASSERT_EQ(oLoaded.GetNumAnimations(), 2);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const Msh_CAnimation* poAnimation = oLoaded.GetAnimation(i);
        EXPECT_STREQ(poAnimation->GetName(), i == 0 ? "buttons" : "icons");
        ASSERT_EQ(poAnimation->GetNumLods(), 1);
        ASSERT_EQ(poAnimation->GetLod(0)->GetNumModules(), 1);
        Msh_CModule* poModule = poAnimation->GetLod(0)->GetModule(0);
        ASSERT_EQ(poModule->GetNumElements(), 1);
        EXPECT_EQ(poModule->GetMaterial(0), i);
        const Msh_CFrame* poFrame = poModule->GetFrame(0);
        // Two sprites with two wedges each make four. The face count of 0 is valid here: the
        // wedges are corner pairs, not triangles.
        ASSERT_EQ(poFrame->GetNumWedges(0), 4);
        EXPECT_EQ(poFrame->GetNumFaces(0), 0);
        // The second sprite's pair: uv (0.5, 0) at the origin, (1, 1) at the picture's size.
        const std::uint8_t* pWedges = poFrame->GetWedges(0);
        // A wedge takes 24 bytes here and its UV starts at byte 16. Wedge 2 is the first of the
        // second sprite, whose left edge at pixel 2 of 4 gives u = 0.5.
        EXPECT_EQ(Plat_fnReadF32(pWedges + 2 * 24 + 16), 0.5f);
        // The position holds the size of the whole picture, 4 × 2, not that of the sprite.
        EXPECT_EQ(Plat_fnReadF32(pWedges + 3 * 24), 4.0f);
        EXPECT_EQ(Plat_fnReadF32(pWedges + 3 * 24 + 4), 2.0f);
        EXPECT_EQ(Plat_fnReadF32(pWedges + 3 * 24 + 16), 1.0f);
    }
    EXPECT_STREQ(oLoaded.GetTexture(1)->GetFile(0), "menus/icons.spr");
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

// A scene of every kind this file holds: lights, attributes, sets, curves, and animations whose
// modules are MESH and MATRIX ones, with lights, compressed or not.
void fnFillEveryKind(Msh_Scene& _roScene)
{
    // Fills the scene in an order the indices depend on: materials and the light first, since
    // meshes and modules refer to them by number, then the sequence, then the rigid animation, and
    // last the conversion of the mesh that remains.
    _roScene.AddMaterial("m0");
    _roScene.AddMaterial("m1");
    Msh_CLight* poLight = _roScene.GetLight(_roScene.AddLight("sun"));
    poLight->SetType(2);
    poLight->SetDiffuse(1, 1, 1);
    Msh_CAttribute* poAttribute = _roScene.GetAttribute(_roScene.AddAttribute("season"));
    poAttribute->SetString("spring");
    poAttribute->SetNote("for the menus");
    _roScene.GetAttribute(_roScene.AddAttribute("version"))->SetInt(3);
    Msh_CSet* poSet = _roScene.GetSet(_roScene.AddSet("group"));
    poSet->AddNode("x");
    poSet->AddNode("y");
    Msh_CCurve* poCurve = _roScene.GetCurve(_roScene.AddCurve("path"));
    poCurve->SetKind(2);
    poCurve->SetNumControlVertices(3);
    // The last of three control vertices, so that a file cut short would show in the comparison.
    poCurve->GetControlVertex(2)[0] = 4.0f;
    poCurve->GetAttributes().AddFloatAttribute("speed", 1.5f);
    for (int i = 0; i < 4; ++i)
        fnAddTriangleMesh(_roScene, "frame", 1, static_cast<float>(i));
    // Uses up the four "frame" meshes, so the "wheel" added next is mesh 0 again.
    _roScene.MakeAnimationFromMeshSequence("vertex", "body", 25.0f);
    Msh_CAnimation* poVertex = _roScene.GetAnimation(0);
    poVertex->AddFloatAttribute("scale", 2.0f);
    // The number of lights comes before the index, which fills entry 0 with light 0, the "sun".
    poVertex->GetLod(0)->GetModule(0)->SetNumLights(1);
    poVertex->GetLod(0)->GetModule(0)->SetLightIndex(0, 0);

    fnAddTriangleMesh(_roScene, "wheel", 1, 0.0f);
    Msh_CAnimation* poRigid = _roScene.GetAnimation(_roScene.AddAnimation("rigid"));
    for (int iLevel = 0; iLevel < 2; ++iLevel)
    {
        Msh_CAnimationLod* poLod = poRigid->GetLod(poRigid->AddLod(iLevel));
        // Two frames, matched by the two matrices added below.
        poLod->SetNumFrames(2);
        Msh_CModule* poModule = poLod->GetModule(poLod->AddModule("wheel"));
        poModule->SetFrameType(Msh_EFrameType_MATRIX);
        // Builds the module from the mesh without using the mesh up: both levels start from the
        // same "wheel".
        poModule->InitMatrixModule(*_roScene.GetMesh(0));
        // A quarter turn about z with a lift of 5: a point (x, y, 0) goes to (-y, x, 5).
        const float afTurn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
        poModule->AddFrameMatrix(nullptr);
        poModule->AddFrameMatrix(afTurn);
        poModule->ComputeBoundingBox();
        poLod->ComputeBoundingBox();
    }
    // Has to be last. It turns the "wheel", still needed as a pattern until here, into the third
    // animation and leaves the scene without meshes.
    _roScene.MakeAnimationsFromMeshes();
}

// Compares by value, kind by kind, after saving and loading.
TEST_F(SceneAnimationTest, EveryKindSavesLoadsBackEqualAndSavesAgainAlike)
{
    Msh_Scene oScene(&m_oBlock);
    fnFillEveryKind(oScene);
    ASSERT_EQ(oScene.GetNumAnimations(), 3);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    // The checks run on a loaded scene while oScene stays as the reference. An ASSERT inside the
    // lambda leaves only the lambda, but it does guard the lookups after it against a missing
    // entry.
    m_fn_vCheckRoundTrips(oScene, [&](Msh_Scene& _roLoaded) {
        ASSERT_EQ(_roLoaded.GetNumLights(), 1);
        EXPECT_TRUE(*_roLoaded.GetLight(0) == *oScene.GetLight(0));
        ASSERT_EQ(_roLoaded.GetNumAttributes(), 2);
        EXPECT_TRUE(*_roLoaded.GetAttribute(0) == *oScene.GetAttribute(0));
        EXPECT_TRUE(*_roLoaded.GetAttribute(1) == *oScene.GetAttribute(1));
        ASSERT_EQ(_roLoaded.GetNumSets(), 1);
        EXPECT_TRUE(*_roLoaded.GetSet(0) == *oScene.GetSet(0));
        ASSERT_EQ(_roLoaded.GetNumCurves(), 1);
        EXPECT_TRUE(*_roLoaded.GetCurve(0) == *oScene.GetCurve(0));
        ASSERT_EQ(_roLoaded.GetNumAnimations(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(*_roLoaded.GetAnimation(i) == *oScene.GetAnimation(i)) << i;
    });
}

TEST_F(SceneAnimationTest, BoxesOfMeshesAndAnimationsAreComputedTogether)
{
    Msh_Scene oScene(&m_oBlock);
    fnFillEveryKind(oScene);
    // fnFillEveryKind leaves no meshes behind, so this one has index 0.
    fnAddTriangleMesh(oScene, "static", 0, 4.0f);
    oScene.ComputeBoundingBoxes();
    // The static mesh is centred on its box.
    EXPECT_EQ(oScene.GetMesh(0)->GetPosition()[0], 5.0f);
    // The rigid animation's level holds its wheel turned and raised.
    const Msh_CAnimationLod* poLod = oScene.GetAnimation(1)->GetLod(0);
    EXPECT_EQ(poLod->GetMax()[2], 5.0f);
    // The turn takes the wheel's wedge (1, 1, 0) to (-1, 1, 5), which gives the smallest x, -1,
    // and the largest z, 5.
    EXPECT_EQ(poLod->GetMin()[0], -1.0f);
    // Done after the checks of the boxes, because afterwards GetWedges returns null; code that
    // reads wedges must run before the release.
    oScene.ReleaseGeometryBuffers(0, 1);
    EXPECT_EQ(oScene.GetAnimation(0)->GetLod(0)->GetModule(0)->GetWedges(), nullptr);
}

} // namespace
