// The bloc library: the palette's ".dds" twins, indexing, the lookups, the banner draws,
// flattening, missing and broken libraries and the release of the created blocs.
#include "SceneryTestSupport.h"

#include "scene/Optimize.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/StageBuilderUtils.h"

#include <gtest/gtest.h>

namespace {

// Builds its data folder from small libraries written by each test, so a library that a test does
// not write is a missing one. The texture palette, the cache and the list of created blocs are
// reached through the class and not through a manager, so they have to be set up and cleared
// around each test.
class BlocLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnUseWorkingFolderAsData();
        // Comes before any manager or palette is asked for; some tests here use the palette or the
        // cache without making a manager.
        CBlocManager::InitResources("cache", "config");
    }
    void TearDown() override
    {
        // The list is shared by all managers, so a bloc left in it would reach the next test. It
        // is emptied before the builder's resources are released.
        CBlocManager::GetCreatedBlocs().clear();
        StageBuilder_Release();
    }

    // Every library but the ones named missing, with a few blocs each.
    void m_fn_vWriteLibraries()
    {
        // The names exercise the index: one exact, one with a digit after its prefix, one in lower
        // case and one that fits no prefix.
        fnWriteLibrary("Blocs/Roads/bloc_roads.nif", {"Pave", "Nationale2", "intersection_nationale_departementale", "Haystack"});
        fnWriteLibrary("Blocs/Borders/bloc_borders.nif", {"tree"});
        fnWriteLibrary("Blocs/Borders/Finish_Line.nif", {"line"});
        // The numbers of candidates matter to the draws: two Arrivee_c, one Arrivee_a, three
        // Depart_ and one Ban_.
        fnWriteLibrary("Blocs/Sprints/bloc_sprints.nif",
                       {"Arrivee_c1", "Arrivee_a1", "Arrivee_c2", "Depart_a", "Depart_b", "Depart_c", "departCLM_a", "Ban_x"});
        fnWriteLibrary("Blocs/Roads/bloc_streets.nif", {"streeta", "street", "streetb", "corner90_1"});
        fnWriteLibrary("Blocs/Roads/bloc_streets_villages.nif", {"street"});
    }

    SceneryReports m_oReports;
};

TEST_F(BlocLibrary, PaletteReadsDdsTwinsAndTgaOnly)
{
    // The road exists in both formats, the kerb only as .tga, and the sign in a format that is not
    // looked for.
    fnWriteDataFile("Textures/road.dds", "dds");
    fnWriteDataFile("Textures/road.TGA", "tga");
    fnWriteDataFile("Textures/kerb.tga", "tga");
    fnWriteDataFile("Textures/sign.bmp", "bmp");
    Scene_TPointer<CDDSTexturePalette> spPalette = CBlocManager::GetTexturePalette();
    ASSERT_TRUE(spPalette);

    Scene_CSourceTexture* poRoad = spPalette->GetTexture("Textures/road.TGA");
    ASSERT_NE(poRoad, nullptr);
    EXPECT_EQ(std::filesystem::path(poRoad->GetFoundFile()).filename(), "road.dds");
    // The texture is kept under the name it was asked by, not under that of the file found.
    EXPECT_EQ(spPalette->FindCached("Textures/road.TGA"), poRoad);
    std::filesystem::remove("Textures/road.dds");
    // The twin is gone by now, so a second search of the disk would have found the .TGA file.
    // Getting the same pointer shows there was none.
    EXPECT_EQ(spPalette->GetTexture("Textures/road.TGA"), poRoad) << "answered from the palette the second time";

    Scene_CSourceTexture* poKerb = spPalette->GetTexture("Textures/kerb.tga");
    ASSERT_NE(poKerb, nullptr);
    EXPECT_EQ(std::filesystem::path(poKerb->GetFoundFile()).filename(), "kerb.tga");
    EXPECT_EQ(spPalette->GetTexture("Textures/sign.bmp"), nullptr) << "only .tga names are looked for on disk";
    EXPECT_EQ(spPalette->GetTexture("Textures/none.tga"), nullptr);

    // The stage builder's textures come from the same palette.
    EXPECT_EQ(StageBuilder_LoadTexture("Textures/kerb.tga").get(), poKerb);
}

TEST(StageBuilderText, CutsAndNumbers)
{
    // A length beyond the end of the text gives the whole text instead of failing; LeftString does
    // the same below.
    EXPECT_EQ(StageBuilder_RightString(4, "ab"), "ab");
    EXPECT_EQ(StageBuilder_RightString(2, "abcd"), "cd");
    EXPECT_EQ(StageBuilder_LeftString(2, "abcd"), "ab");
    EXPECT_EQ(StageBuilder_LeftString(9, "abcd"), "abcd");
    // The largest 64-bit value, which a conversion through a signed or narrower type would get
    // wrong.
    EXPECT_EQ(StageBuilder_UInt64ToString(18446744073709551615ull), "18446744073709551615");
    EXPECT_EQ(StageBuilder_UInt64ToString(0), "0");
    StageBuilder_SBoundingBox oBox;
    StageBuilder_InitBoundingBox(oBox);
    // The empty box is inside out, with its minimum at the largest float and its maximum at the
    // lowest. The first point added then becomes both bounds.
    EXPECT_EQ(oBox.m_oMin.x, 3.4028235e38f);
    EXPECT_EQ(oBox.m_oMax.z, -3.4028235e38f);
}

TEST_F(BlocLibrary, IndexesUnderTheListedPrefixes)
{
    m_fn_vWriteLibraries();
    CBlocManager oManager(nullptr);
    const CBlocManager::BlocIndex& roIndex = oManager.GetRoadIndex();
    // Searches backwards from a bloc's name to the key it was filed under. The fallback text is no
    // key, so a missing bloc fails the comparison visibly.
    auto fnKeyOf = [&roIndex](const std::string& _strName) {
        for (const auto& [strKey, spBloc] : roIndex)
            if (spBloc->GetName() == _strName)
                return strKey;
        return std::string("(absent)");
    };
    // The bloc's name is in lower case but its key has the prefix's own spelling, so matching
    // ignores case.
    EXPECT_EQ(fnKeyOf("intersection_nationale_departementale"), "intersection_Nationale_Departementale");
    EXPECT_EQ(fnKeyOf("Nationale2"), "Nationale");
    // A bloc that fits no prefix is kept under a common key and not dropped.
    EXPECT_EQ(fnKeyOf("Haystack"), "default");
    EXPECT_EQ(fnKeyOf("Pave"), "Pave");
    // The 28 equals the number of unordered pairs among 7, each paired with itself included: 7 * 8
    // / 2.
    EXPECT_EQ(CBlocManager::GetRoadPrefixes().size(), 1u + 7u + 28u);

    EXPECT_EQ(oManager.GetPaveBloc(0, false)->GetName(), "Nationale2");
    EXPECT_EQ(oManager.GetPaveBloc(3, true)->GetName(), "Pave");
    // The library holds no bloc for type 1, which gives an empty pointer and, as the count at the
    // end shows, no report.
    EXPECT_FALSE(oManager.GetPaveBloc(1, false));
    // The second argument picks the variant: 0 is streeta, 1 is street and 2 is streetb.
    EXPECT_EQ(oManager.GetStreetBloc(3, 0)->GetName(), "streeta");
    EXPECT_EQ(oManager.GetStreetBloc(3, 2)->GetName(), "streetb");
    EXPECT_EQ(oManager.GetStreetBloc(1, 1)->GetName(), "street");
    // Null although bloc_streets.nif has a streeta, so a first argument of 1 does not look there.
    EXPECT_EQ(oManager.GetStreetBloc(1, 0), nullptr);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);
}

TEST_F(BlocLibrary, IntersectionsTakeTheLowerTypeFirst)
{
    m_fn_vWriteLibraries();
    CBlocManager oManager(nullptr);
    // The library does hold this crossing, but the types are not sorted for the caller: with the
    // higher one first it is reported as missing and nothing is returned.
    EXPECT_FALSE(oManager.GetIntersectionBloc(1, 0));
    EXPECT_TRUE(m_oReports.m_fn_bRaised("intersection does not exist Departementale/Nationale"));
    Scene_TPointer<Scene_CNode> spBloc = oManager.GetIntersectionBloc(0, 1);
    ASSERT_TRUE(spBloc);
    EXPECT_EQ(spBloc->GetName(), "intersection_nationale_departementale");
}

TEST_F(BlocLibrary, BannersAreDrawnAmongTheirPrefixAlikeInEveryManager)
{
    m_fn_vWriteLibraries();
    // One list of draws for each of two managers, compared at the end.
    std::vector<std::string> vecDraws[2];
    for (std::vector<std::string>& rvecDraws : vecDraws)
    {
        CBlocManager oManager(nullptr);
        for (int i = 0; i < 12; ++i)
        {
            Scene_CNode* poFinish = oManager.GetRoadBloc("finish_flatstage", 2);
            ASSERT_NE(poFinish, nullptr);
            // Being found at position 0 means the name starts with the prefix. Arrivee_a1 is in
            // the same library and must never be drawn here.
            EXPECT_EQ(poFinish->GetName().rfind("Arrivee_c", 0), 0u) << poFinish->GetName();
            Scene_CNode* poStart = oManager.GetRoadBloc("start", i % 7);
            ASSERT_NE(poStart, nullptr);
            EXPECT_EQ(poStart->GetName().rfind("Depart_", 0), 0u) << poStart->GetName();
            // Both names of a round are joined, so a difference in either draw makes the lists
            // unequal.
            rvecDraws.push_back(poFinish->GetName() + poStart->GetName());
        }
        EXPECT_EQ(oManager.GetRoadBloc("no_such_kind", 0), nullptr);
        EXPECT_TRUE(oManager.IsFinishSprint("finish_ttt"));
        EXPECT_FALSE(oManager.IsFinishSprint("start_clm"));
        // Only one bloc has this prefix, so the result is certain whatever is drawn. The call
        // comes after the loop and leaves the recorded draws alone.
        EXPECT_EQ(oManager.GetRoadBloc("finish_itt", 9)->GetName(), "Arrivee_a1");
    }
    EXPECT_TRUE(m_oReports.m_fn_bRaised("unknown roadtype"));
    // The draws start afresh with each manager, so the same calls in the same order give the same
    // blocs.
    EXPECT_EQ(vecDraws[0], vecDraws[1]);
    // A count of 12 would mean that every round repeated the first one. There are 2 * 3 = 6
    // possible pairs.
    EXPECT_NE(std::count(vecDraws[0].begin(), vecDraws[0].end(), vecDraws[0][0]), 12) << "the draws vary";
}

TEST_F(BlocLibrary, MissingBorderLibrariesAreReportedAndTheBuildGoesOn)
{
    // The only library written; the borders, sprints and streets are all absent.
    fnWriteLibrary("Blocs/Roads/bloc_roads.nif", {"Nationale"});
    CBlocManager oManager(nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Border objects error: Unable to load file"));
    // This line appears though the file was never written. It shows that loading went on to this
    // library, not that anything was found there.
    EXPECT_TRUE(m_oReports.m_fn_bLogged("loading Blocs/Roads/bloc_streets_villages.nif ok"));
    EXPECT_TRUE(oManager.GetPaveBloc(0, false));
    EXPECT_FALSE(oManager.m_spBorderRoot);
    // The start banners come from the sprint library, so without it the request gives null.
    EXPECT_EQ(oManager.GetRoadBloc("start", 0), nullptr);
}

TEST_F(BlocLibrary, BrokenLibraryIsRefusedWithAnEmptyIndex)
{
    m_fn_vWriteLibraries();
    // Takes the bytes of a valid library as the basis for the damage. The inner scope closes the
    // file before it is overwritten below.
    std::string strBytes;
    {
        std::ifstream oFile("Blocs/Roads/bloc_roads.nif", std::ios::binary);
        strBytes.assign(std::istreambuf_iterator<char>(oFile), {});
    }
    // Two kinds of damage: a file that begins well and breaks off halfway, and one of the right
    // size whose content is wrong from the first byte.
    for (const std::string& rstrBroken : {strBytes.substr(0, strBytes.size() / 2), std::string(strBytes.size(), '\x5a')})
    {
        fnWriteDataFile("Blocs/Roads/bloc_roads.nif", rstrBroken);
        // A collector for each round, so the count covers this manager alone.
        SceneryReports oReports;
        CBlocManager oManager(nullptr);
        EXPECT_GT(oReports.m_fn_uiCount(), 0u);
        // The index stays empty and is not left half filled, which matters most for the file that
        // breaks off. The lookups below then give empty pointers.
        EXPECT_TRUE(oManager.GetRoadIndex().empty());
        EXPECT_FALSE(oManager.GetPaveBloc(0, false));
        EXPECT_FALSE(oManager.GetIntersectionBloc(0, 1));
        EXPECT_NE(oManager.GetRoadBloc("start", 0), nullptr) << "the other libraries still load";
    }
}

TEST_F(BlocLibrary, FlatteningHangsShapesUnderTheBlocWhereTheyWere)
{
    // The shape sits two levels deep under a bloc that is itself off the origin, so the checks can
    // tell which offsets are folded in and which are dropped.
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    auto* poBloc = new Scene_CNode();
    poBloc->SetName("Ban_arch");
    poBloc->SetTranslate({100, 0, 0});
    auto* poGroup = new Scene_CNode();
    poGroup->SetName("pillar");
    poGroup->SetTranslate({0, 0, 5});
    poGroup->AttachChild(fnTriangle("Editable Poly", {1, 2, 3}));
    auto* poInstance = new Scene_CNode();
    poInstance->SetName("spectators");
    poInstance->AddExtraData(new Scene_CStringExtraData("instance", "spectator"));
    poGroup->AttachChild(poInstance);
    poBloc->AttachChild(poGroup);
    spRoot->AttachChild(poBloc);
    auto* poClm = fnBloc("departCLM_a");
    spRoot->AttachChild(poClm);
    fnWriteLibraryRoot("Blocs/Sprints/bloc_sprints.nif", spRoot.get());

    CBlocManager oManager(nullptr);
    // The Ban_ prefix answers to this kind, and Ban_arch is the only such bloc in the file.
    Scene_CNode* poArch = oManager.GetRoadBloc("mountain_1", 0);
    ASSERT_NE(poArch, nullptr);
    poArch->Update(0.0f);
    Scene_CObject* poShape = poArch->GetChildByName("pillar");
    ASSERT_NE(poShape, nullptr) << "the shape took its parent's name";
    // The group was called pillar as well. Being geometry proves that the shape was found and not
    // the group.
    ASSERT_NE(poShape->AsGeometry(), nullptr);
    EXPECT_EQ(poShape->GetParent(), poArch);
    // The shape's (1, 2, 3) plus the group's (0, 0, 5). The bloc's own 100 along x is not folded
    // in; it is dropped, as the last check on the arch shows.
    EXPECT_EQ(poShape->GetTranslate(), Scene_CPoint3(1, 2, 8));
    Scene_CObject* poKept = poArch->GetChildByName("spectators");
    ASSERT_NE(poKept, nullptr);
    // The spectators node has no shape. It survives as a direct child because of its instance data
    // and carries the keep mark afterwards.
    EXPECT_NE(poKept->GetExtraData(Scene_szOptimizeKeep), nullptr);
    EXPECT_EQ(poArch->GetTranslate(), Scene_CPoint3(0, 0, 0));

    Scene_CNode* poStart = oManager.GetRoadBloc("start_clm", 0);
    ASSERT_NE(poStart, nullptr);
    Scene_CObject* poLifted = poStart->GetChildByName("departCLM_a_shape");
    ASSERT_NE(poLifted, nullptr);
    // The shape of this start bloc ends up at 3.159 along y.
    EXPECT_NEAR(poLifted->GetTranslate().y, 3.159f, 1e-5f);
}

TEST_F(BlocLibrary, CloneStillHeldWhenTheManagerGoesIsReported)
{
    m_fn_vWriteLibraries();
    // Declared outside the inner scope so that this reference outlives the manager.
    Scene_TPointer<Scene_CNode> spHeld;
    Scene_TPointer<Scene_CNode> spScene = new Scene_CNode();
    {
        CBlocManager oManager(nullptr);
        Scene_TPointer<Scene_CNode> spClone = static_cast<Scene_CNode*>(oManager.GetPaveBloc(0, false)->Clone());
        spScene->AttachChild(spClone.get());
        CBlocManager::GetCreatedBlocs().push_back(spClone);
        spHeld = spClone;
        // Leaves three references: the scene's, the list's and spHeld.
        spClone = nullptr;
    }
    // The manager takes the clone out of the scene first, so the list and spHeld remain and the
    // report says 2.
    EXPECT_TRUE(m_oReports.m_fn_bRaised("ref count pb on object=2"));
    EXPECT_TRUE(m_oReports.m_fn_bLogged("~CBlocManager"));
    // With the list emptied, spHeld is the last owner. The clone stays valid, but it no longer
    // hangs in the scene.
    EXPECT_EQ(spHeld->GetRefCount(), 1u);
    EXPECT_EQ(spHeld->GetParent(), nullptr);
    EXPECT_EQ(spScene->GetChildByName("Nationale2"), nullptr);
    EXPECT_TRUE(CBlocManager::GetCreatedBlocs().empty());
}

TEST_F(BlocLibrary, CacheIsMadeOnceAndReachable)
{
    // InitResources in SetUp is enough for the cache to exist; no manager is made here.
    EXPECT_NE(CBlocManager::GetHDCache(), nullptr);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);
}

} // namespace
