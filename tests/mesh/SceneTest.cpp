// The mesh scene's items: the growth of its arrays, adders, finders, index checks, bulk creation
// and the base folder of texture files.
#include "MeshTestSupport.h"

#include "mesh/ActorSector.h"
#include "mesh/ActorType.h"
#include "mesh/Camera.h"
#include "mesh/Element.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/MeshArray.h"
#include "mesh/Texture.h"

namespace {

using SceneTest = MeshFixture;

// Capacity and count are checked apart, since spare slots must not be taken for items. The values
// added equal their indices, which makes later moves easy to trace.
TEST(MeshItemArrayTest, GrowsToThirtyTwoThenDoublesAndReservesExactly)
{
    Msh_TItemArray<int> aoItems;
    EXPECT_EQ(aoItems.m_fn_iGetCapacity(), 0);
    // An empty array allocates nothing until this first add, which makes 32 slots at once. The add
    // takes over the pointer and returns the index of the new item.
    EXPECT_EQ(aoItems.m_fn_iAdd(std::make_unique<int>(0)), 0);
    EXPECT_EQ(aoItems.m_fn_iGetCapacity(), 32);
    for (int i = 1; i < 32; ++i)
        aoItems.m_fn_iAdd(std::make_unique<int>(i));
    EXPECT_EQ(aoItems.m_fn_iGetCapacity(), 32);
    // Indices 0 to 31 fill the first 32 slots, so this 33rd item is the one that forces the
    // doubling to 64.
    EXPECT_EQ(aoItems.m_fn_iAdd(std::make_unique<int>(32)), 32);
    EXPECT_EQ(aoItems.m_fn_iGetCapacity(), 64);
    // A reserve never shrinks and raises to exactly what is asked.
    aoItems.m_fn_vReserve(10);
    EXPECT_EQ(aoItems.m_fn_iGetCapacity(), 64);
    aoItems.m_fn_vReserve(70);
    EXPECT_EQ(aoItems.m_fn_iGetCapacity(), 70);
    // The item goes to index 33, well inside the 70 slots, so the add must not grow the array
    // again.
    EXPECT_EQ(aoItems.m_fn_iAdd(std::make_unique<int>(33)), 33);
    EXPECT_EQ(aoItems.m_fn_iGetCapacity(), 70);
    // Slots beyond the count are null; a detached slot leaves the count one lower.
    EXPECT_EQ(aoItems.m_fn_poGet(34), nullptr);
    // Ownership passes to the caller, so the value can still be read after the array has let go of
    // it. Index 33 was the last one, leaving 0 to 32 in place.
    std::unique_ptr<int> poLast = aoItems.m_fn_poDetach(33);
    ASSERT_NE(poLast, nullptr);
    EXPECT_EQ(*poLast, 33);
    EXPECT_EQ(aoItems.m_fn_iGetCount(), 33);
    // Of the values 0 to 32, 16 are odd and go, and 17 are even and stay. The survivors close up
    // in order, so 32 moves from index 32 to 16.
    aoItems.m_fn_vRemoveIf([](int _iValue) { return _iValue % 2 == 1; });
    ASSERT_EQ(aoItems.m_fn_iGetCount(), 17);
    EXPECT_EQ(*aoItems.m_fn_poGet(16), 32);
}

TEST_F(SceneTest, AddersReturnIndicesAndFindersCompareNamesExactly)
{
    Msh_Scene oScene(&m_oBlock);
    EXPECT_EQ(oScene.AddTexture("a", 7), 0);
    EXPECT_EQ(oScene.AddTexture("b", 0), 1);
    EXPECT_EQ(oScene.GetTexture(0)->GetTag(), 7);
    EXPECT_EQ(oScene.FindTexture("a"), 0);
    EXPECT_EQ(oScene.FindTexture("A"), -1);
    EXPECT_EQ(oScene.FindTexture("b"), 1);
    // A null name is a plain miss with the same -1 as an unknown one.
    EXPECT_EQ(oScene.FindTexture(nullptr), -1);

    // Lambdas without captures convert to plain function pointers, which lets one loop drive the
    // differently named adders and finders of each kind.
    struct SKind
    {
        const char* m_szCase;
        int (*m_fnAdd)(Msh_Scene&, const char*);
        int (*m_fnFind)(const Msh_Scene&, const char*);
    };
    const SKind aoKinds[] = {
        {"material", [](Msh_Scene& _ro, const char* _sz) { return _ro.AddMaterial(_sz); },
         [](const Msh_Scene& _ro, const char* _sz) { return _ro.FindMaterial(_sz); }},
        {"actor type", [](Msh_Scene& _ro, const char* _sz) { return _ro.AddActorType(_sz); },
         [](const Msh_Scene& _ro, const char* _sz) { return _ro.FindActorType(_sz); }},
        {"actor sector", [](Msh_Scene& _ro, const char* _sz) { return _ro.AddActorSector(_sz); },
         [](const Msh_Scene& _ro, const char* _sz) { return _ro.FindActorSector(_sz); }},
    };
    // All kinds share one scene that already holds two textures. Each still starts at index 0, so
    // the kinds are numbered separately.
    for (const SKind& roKind : aoKinds)
    {
        SCOPED_TRACE(roKind.m_szCase);
        EXPECT_EQ(roKind.m_fnAdd(oScene, "x"), 0);
        EXPECT_EQ(roKind.m_fnAdd(oScene, "y"), 1);
        // A duplicate name is accepted and gets its own index, 2, but the finder returns the first
        // match, 0. The later item can be reached by index only.
        EXPECT_EQ(roKind.m_fnAdd(oScene, "x"), 2);
        EXPECT_EQ(roKind.m_fnFind(oScene, "x"), 0);
        EXPECT_EQ(roKind.m_fnFind(oScene, "y"), 1);
        EXPECT_EQ(roKind.m_fnFind(oScene, "X"), -1);
    }
}

TEST_F(SceneTest, AnIndexOutOfRangeIsReportedAndGivesNull)
{
    Msh_Scene oScene(&m_oBlock);
    // With one texture, index 1 is the first one past the end. The other kinds are empty, so the
    // same index is out of range for them too.
    oScene.AddTexture("a", 0);
    struct SLookup
    {
        const char* m_szReport;
        // The getters return pointers to different types, and const void* is enough for a
        // comparison with null.
        const void* (*m_fnGet)(const Msh_Scene&, int);
    };
    // Some texts carry the index and the count: 1/0 is index 1 among 0 items. They therefore match
    // the lookup of 1, not the one of -1.
    const SLookup aoLookups[] = {
        {"no such texture _iTextureIndex:1 m_iNumTextures:1",
         [](const Msh_Scene& _ro, int i) -> const void* { return _ro.GetTexture(i); }},
        {"no such material", [](const Msh_Scene& _ro, int i) -> const void* { return _ro.GetMaterial(i); }},
        {"no such mesh", [](const Msh_Scene& _ro, int i) -> const void* { return _ro.GetMesh(i); }},
        {"incorrect actor type index 1/0", [](const Msh_Scene& _ro, int i) -> const void* { return _ro.GetActorType(i); }},
        {"incorrect actor sector index 1/0",
         [](const Msh_Scene& _ro, int i) -> const void* { return _ro.GetActorSector(i); }},
        {"no such Camera", [](const Msh_Scene& _ro, int i) -> const void* { return _ro.GetCamera(i); }},
    };
    for (const SLookup& roLookup : aoLookups)
    {
        SCOPED_TRACE(roLookup.m_szReport);
        // Clearing first keeps a report from an earlier lookup from satisfying this one.
        m_oReports.m_fn_vClear();
        EXPECT_EQ(roLookup.m_fnGet(oScene, 1), nullptr);
        EXPECT_EQ(roLookup.m_fnGet(oScene, -1), nullptr);
        EXPECT_TRUE(m_oReports.m_fn_bSaw(roLookup.m_szReport)) << m_oReports.m_fn_strAll();
    }
    EXPECT_NE(oScene.GetTexture(0), nullptr);
}

TEST_F(SceneTest, BulkCreationMakesEmptyItemsAndASecondMeshArrayIsReported)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.SetNumTextures(0);
    EXPECT_EQ(oScene.GetNumTextures(), 0);
    oScene.AddTexture("kept", 0);
    // The number is a total, not an amount to add: one texture becomes three, and the named one
    // stays at index 0.
    oScene.SetNumTextures(3);
    ASSERT_EQ(oScene.GetNumTextures(), 3);
    EXPECT_STREQ(oScene.GetTexture(0)->GetName(), "kept");
    // An item made in bulk has a null name rather than an empty one, so callers must check before
    // using it as a string.
    EXPECT_EQ(oScene.GetTexture(2)->GetName(), nullptr);
    oScene.SetNumMaterials(2);
    EXPECT_EQ(oScene.GetNumMaterials(), 2);
    EXPECT_EQ(oScene.GetMaterial(1)->GetNumStages(), 1);

    oScene.SetNumMeshes(2);
    EXPECT_EQ(oScene.GetNumMeshes(), 2);
    // This has to be checked before the second mesh call, which is expected to report.
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);
    // The report does not stop the call: the mesh count still becomes 4.
    oScene.SetNumMeshes(4);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("already allocated"));
    EXPECT_EQ(oScene.GetNumMeshes(), 4);
}

TEST_F(SceneTest, ReleaseEmptiesEveryArrayAndTheSceneFillsAgain)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.AddTexture("t", 0);
    oScene.AddMaterial("m");
    oScene.AddMesh("mesh");
    oScene.AddActorType("type");
    oScene.AddActorSector("sector");
    oScene.AddCamera("camera");
    oScene.Release();
    // Counts are not negative, so a sum of 0 means that each of the six arrays is empty.
    EXPECT_EQ(oScene.GetNumTextures() + oScene.GetNumMaterials() + oScene.GetNumMeshes() + oScene.GetNumActorTypes() +
                  oScene.GetNumActorSectors() + oScene.GetNumCameras(),
              0);
    EXPECT_EQ(oScene.GetFileName(), nullptr);
    // Releasing an empty scene again must do no harm, and the next mesh starts from index 0.
    oScene.Release();
    EXPECT_EQ(oScene.AddMesh("again"), 0);
}

TEST(MeshBaseFolderTest, PathModesMakeTheBaseFolderOfTextureFiles)
{
    struct SCase
    {
        int m_iMode;
        const char* m_szRoot;
        const char* m_szFolder;
        const char* m_szFile;
        const char* m_szBase;
    };
    // Mode 2 joins the root and the file's own folder, drops a drive such as C:, adds a slash
    // where needed and ignores the folder argument. Mode 1 puts the folder argument straight
    // before the file's folder, so "levels" and "a/" give "levelsa/": the caller must supply the
    // slash. A null folder counts as empty in modes 1 and 0. Backslashes also end a folder and are
    // kept as they are.
    const SCase aoCases[] = {
        {2, "D:/game", nullptr, "C:/data/x.msh", "D:/game/data/"},
        {2, "/opt/game", "ignored/", "menus\\kits\\x.msh", "/opt/game/menus\\kits\\"},
        {1, "D:/game", "levels/", "a/x.msh", "levels/a/"},
        {1, "D:/game", "levels", "a/x.msh", "levelsa/"},
        {1, "D:/game", nullptr, "a/b/x.msh", "a/b/"},
        {0, "D:/game", nullptr, "x.msh", ""},
        {0, "D:/game", "levels/", "x.msh", "levels/"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szFile);
        // The function is called on the class, so no scene or fixture is needed.
        EXPECT_EQ(Msh_Scene::MakeBaseFolder(roCase.m_iMode, roCase.m_szRoot, roCase.m_szFolder, roCase.m_szFile),
                  roCase.m_szBase);
    }
}

} // namespace
