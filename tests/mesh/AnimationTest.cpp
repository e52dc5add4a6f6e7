// Animations and their levels of detail: the levels a scene keeps, attributes, copies, merges
// and the stored form.
#include "MeshTestSupport.h"

#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Attribute.h"
#include "mesh/Module.h"

namespace {

using AnimationTest = MeshFixture;

// An animation item of _iNumLods levels, level i of frame rate 10 + i and one MATRIX module
// without faces named "m<i>".
TPicBytes fnAnimationFile(int _iNumLods)
{
    CChunkBytes oBytes;
    oBytes.m_fn_roOpenItem(8, 176, "anim").m_fn_roOpen(179).m_fn_roFloats({2.0f}).m_fn_roClose();
    // The array count is written ahead of its entries, so the loop below must write exactly
    // _iNumLods of them.
    oBytes.m_fn_roOpen(177).m_fn_roArray(static_cast<std::uint32_t>(_iNumLods));
    for (int i = 0; i < _iNumLods; ++i)
    {
        const std::string strModule = "m" + std::to_string(i);
        // Number and frame rate both follow from i, so a test can tell which level it holds after
        // others were skipped: level 3 has rate 10 + 3 = 13 and module "m3".
        oBytes.m_fn_roOpen(192).m_fn_roIntChunk(193, i).m_fn_roOpen(194).m_fn_roFloats({10.0f + static_cast<float>(i)});
        oBytes.m_fn_roClose().m_fn_roIntChunk(198, 1).m_fn_roOpen(197).m_fn_roArray(1).m_fn_roOpen(208, strModule.c_str());
        oBytes.m_fn_roIntChunk(216, 2).m_fn_roOpen(214).m_fn_roFloats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        // The calls close in reverse order of opening: the matrix chunk 214, module 208, the
        // module array, its chunk 197, then level 192. A missing close would nest the next level
        // inside this one.
        oBytes.m_fn_roClose().m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose().m_fn_roClose();
    }
    oBytes.m_fn_roArrayEnd().m_fn_roClose();
    return oBytes.m_fn_vecCloseItem();
}

TEST_F(AnimationTest, TheFirstLevelsAreSkippedButTheLastIsAlwaysKept)
{
    struct SCase
    {
        int m_iFirstLod;
        std::vector<int> m_vecLevels;
    };
    // Of four levels, a first level of 2 keeps 2 and 3. A first level of 5 lies past the end and
    // still keeps level 3, and -1 skips nothing.
    const SCase aoCases[] = {{0, {0, 1, 2, 3}}, {2, {2, 3}}, {3, {3}}, {5, {3}}, {-1, {0, 1, 2, 3}}};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iFirstLod);
        Msh_Scene oScene(&m_oBlock);
        // The first level must be set before the load, because the skipping takes place while the
        // file is read.
        oScene.m_iFirstLod = roCase.m_iFirstLod;
        ASSERT_EQ(m_fn_eLoadBytes(oScene, fnAnimationFile(4)), C_File_eError_OK);
        ASSERT_EQ(oScene.GetNumAnimations(), 1);
        const Msh_CAnimation* poAnimation = oScene.GetAnimation(0);
        EXPECT_EQ(poAnimation->GetDuration(), 2.0f);
        std::vector<int> vecLevels;
        for (int i = 0; i < poAnimation->GetNumLods(); ++i)
            vecLevels.push_back(poAnimation->GetLod(i)->GetLevel());
        EXPECT_EQ(vecLevels, roCase.m_vecLevels);
        // Whatever was skipped, the last level kept is level 3 with its own rate and module. This
        // shows that the data after skipped levels is still read from the right place.
        const Msh_CAnimationLod* poLast = poAnimation->GetLod(poAnimation->GetNumLods() - 1);
        EXPECT_EQ(poLast->GetFrameRate(), 13.0f);
        EXPECT_STREQ(poLast->GetModule(0)->GetName(), "m3");
        EXPECT_EQ(poLast->GetModule(0)->GetFrameType(), Msh_EFrameType_MATRIX);
    }
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();

    // No level at all is reported.
    Msh_Scene oEmpty(&m_oBlock);
    // A file without levels still loads with the OK code; the problem shows in the reports alone.
    ASSERT_EQ(m_fn_eLoadBytes(oEmpty, fnAnimationFile(0)), C_File_eError_OK);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("pb with lod"));
}

TEST_F(AnimationTest, LevelsAreFoundSortedAndReadWithoutReportBeyondTheCount)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CAnimation oAnimation(&oScene);
    for (const int iLevel : {2, 0, 1, 0})
        oAnimation.AddLod(iLevel);
    EXPECT_EQ(oAnimation.GetLodCapacity(), 32);
    // Level 0 was added twice, at indices 1 and 3, and the search returns the first match.
    EXPECT_EQ(oAnimation.FindLod(0), 1);
    EXPECT_EQ(oAnimation.FindLod(5), -1);
    EXPECT_EQ(oAnimation.GetLod(4), nullptr);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);
    // Index 1 is the earlier of the two entries of level 0. The frame rate marks it, so that its
    // place after the sort shows whether equal levels kept their order.
    oAnimation.GetLod(1)->SetFrameRate(7.0f);
    oAnimation.SortLods();
    std::vector<int> vecLevels;
    for (int i = 0; i < oAnimation.GetNumLods(); ++i)
        vecLevels.push_back(oAnimation.GetLod(i)->GetLevel());
    EXPECT_EQ(vecLevels, (std::vector<int>{0, 0, 1, 2}));
    // Equal levels keep their order.
    EXPECT_EQ(oAnimation.GetLod(0)->GetFrameRate(), 7.0f);
    EXPECT_EQ(oAnimation.GetLodCapacity(), 32);
}

TEST_F(AnimationTest, MissingAttributesReadAsEmptyValues)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CAnimation oAnimation(&oScene);
    EXPECT_STREQ(oAnimation.GetAttributeString("halv_prelight"), "");
    EXPECT_EQ(oAnimation.GetAttributeInt("count"), 0);
    EXPECT_EQ(oAnimation.GetAttributeFloat("speed"), 0.0f);
    oAnimation.AddIntAttribute("count", 4);
    oAnimation.AddStringAttribute("kind", "crowd");
    EXPECT_EQ(oAnimation.GetAttributeInt("count"), 4);
    EXPECT_STREQ(oAnimation.GetAttributeString("kind"), "crowd");
    EXPECT_EQ(oAnimation.FindAttribute("Kind"), nullptr);
    // With two attributes, index 2 is one past the end: the result is null and the report gives
    // index and count as "2:2".
    EXPECT_EQ(oAnimation.GetAttribute(2), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("wrong index 2:2"));
    // Unnamed attributes are passed over.
    oAnimation.SetNumAttributes(0);
    EXPECT_EQ(oAnimation.GetNumAttributes(), 2);
    // The request for 0 left both attributes in place. This request for 2 also leaves a count of
    // 2, but "count" can no longer be found, so the call is not a resize that keeps the old
    // entries.
    oAnimation.SetNumAttributes(2);
    EXPECT_EQ(oAnimation.GetNumAttributes(), 2);
    EXPECT_EQ(oAnimation.FindAttribute("count"), nullptr);
}

TEST_F(AnimationTest, AttributesAreWrittenOnlyWhenThereAreSome)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CAnimation* poAnimation = oScene.GetAnimation(oScene.AddAnimation("plain"));
    poAnimation->AddLod(0);
    TPicBytes vecSaved = m_fn_vecSave(oScene);
    EXPECT_EQ(fnChildIds(vecSaved, fnFirstItem(vecSaved)), (std::vector<std::uint32_t>{179, 181, 177}));
    poAnimation->AddFloatAttribute("speed", 3.0f);
    vecSaved = m_fn_vecSave(oScene);
    // Chunk 178 appears between 181 and 177 once there is an attribute. Ids are compared in order,
    // so a moved chunk would fail as well.
    EXPECT_EQ(fnChildIds(vecSaved, fnFirstItem(vecSaved)), (std::vector<std::uint32_t>{179, 181, 178, 177}));
    Msh_Scene oLoaded(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oLoaded, vecSaved), C_File_eError_OK);
    EXPECT_EQ(oLoaded.GetAnimation(0)->GetAttributeFloat("speed"), 3.0f);
}

TEST_F(AnimationTest, FlatAttributesNameThemselvesAndAStringNeedsNoZero)
{
    CChunkBytes oBytes;
    oBytes.m_fn_roOpenItem(8, 176, "anim").m_fn_roOpen(178).m_fn_roArray(4);
    // The word 5 is the length of the text, and no zero byte follows it, so the loader has to end
    // the string itself.
    oBytes.m_fn_roOpen(224, "greeting").m_fn_roWord(5).m_fn_roBytes({'h', 'e', 'l', 'l', 'o'}).m_fn_roClose();
    oBytes.m_fn_roOpen(225, "count").m_fn_roWord(12).m_fn_roClose();
    oBytes.m_fn_roOpen(226, "speed").m_fn_roFloats({1.5f}).m_fn_roClose();
    // The announced length of 1100 bytes is met by 275 words of four bytes, so the chunk is well
    // formed and the length alone causes the refusal. The attribute still counts among the four,
    // with its type left at NULL.
    oBytes.m_fn_roOpen(224, "long").m_fn_roWord(1100);
    for (int i = 0; i < 275; ++i)
        oBytes.m_fn_roWord(0x41414141u);
    oBytes.m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    oBytes.m_fn_roOpen(177).m_fn_roArray(1).m_fn_roOpen(192).m_fn_roIntChunk(198, 1).m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oScene, oBytes.m_fn_vecCloseItem()), C_File_eError_OK);
    const Msh_CAnimation* poAnimation = oScene.GetAnimation(0);
    ASSERT_EQ(poAnimation->GetNumAttributes(), 4);
    EXPECT_STREQ(poAnimation->GetAttributeString("greeting"), "hello");
    EXPECT_EQ(poAnimation->GetAttributeInt("count"), 12);
    EXPECT_EQ(poAnimation->GetAttributeFloat("speed"), 1.5f);
    // A text over 1023 bytes is skipped, reported.
    EXPECT_EQ(poAnimation->FindAttribute("long")->GetType(), Msh_EAttributeType_NULL);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("attribute long : string value too long"));
}

TEST_F(AnimationTest, TheOlderPositionsChunkPlacesTheAnimation)
{
    CChunkBytes oBytes;
    oBytes.m_fn_roOpenItem(8, 176, "anim").m_fn_roOpen(177).m_fn_roArray(1).m_fn_roOpen(192);
    // Three positions give three frames, and the first of them, 4, 5, 6, becomes the translation
    // in matrix elements 12 to 14. The file has no other source for these values.
    oBytes.m_fn_roOpen(196).m_fn_roArray(3).m_fn_roFloats({4, 5, 6, 7, 8, 9, 1, 2, 3}).m_fn_roArrayEnd().m_fn_roClose();
    oBytes.m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oScene, oBytes.m_fn_vecCloseItem()), C_File_eError_OK);
    const Msh_CAnimation* poAnimation = oScene.GetAnimation(0);
    EXPECT_EQ(poAnimation->GetLod(0)->GetNumFrames(), 3);
    EXPECT_EQ(std::vector<float>(poAnimation->GetMatrix() + 12, poAnimation->GetMatrix() + 16),
              (std::vector<float>{4, 5, 6, 1}));
}

TEST_F(AnimationTest, MergingCountsCreatesTheLevelsUpToTheIndex)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CAnimation oSource(&oScene);
    // The source has one level with two modules of the same name, each of one element, one face
    // and three wedges, so that merging has something to join.
    Msh_CAnimationLod* poSourceLod = oSource.GetLod(oSource.AddLod(0));
    for (int i = 0; i < 2; ++i)
    {
        Msh_CModule* poModule = poSourceLod->GetModule(poSourceLod->AddModule("part"));
        poModule->SetFrameType(Msh_EFrameType_MATRIX);
        poModule->SetNumFrames(1);
        poModule->SetNumElements(1);
        poModule->SetFaces(1);
        // SetWedges takes a size in bytes, here three wedges of 24 bytes, while the wedge count 3
        // is stored separately below.
        poModule->SetWedges(3 * 24);
        poModule->GetFaceCounts()[0] = 1;
        poModule->GetWedgeCounts()[0] = 3;
        poModule->GetFaces()[2] = static_cast<std::uint16_t>(2);
        poModule->InitFrames();
    }

    Msh_CAnimation oMerged(&oScene);
    // Index 2 on an animation without levels creates levels 0 to 2. Each of them reports level
    // number 2 and holds one module for the two source modules named "part".
    oMerged.AddLodCounts(&oSource, 2);
    ASSERT_EQ(oMerged.GetNumLods(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(oMerged.GetLod(i)->GetLevel(), 2) << i;
        EXPECT_EQ(oMerged.GetLod(i)->GetNumModules(), 1) << i;
    }
    // A null source is passed over before any level is created: index 4 would otherwise have
    // raised the count to 5.
    oMerged.AddLodCounts(nullptr, 4);
    EXPECT_EQ(oMerged.GetNumLods(), 3);

    // A merge runs in three steps: AddLodCounts gathers the sizes, PrepareMergedLods readies the
    // levels, and AppendAnimation then puts in the geometry. The joined module has type MESH
    // although its sources are MATRIX, with 1 + 1 elements and faces and 2 * 72 = 144 wedge bytes.
    oMerged.PrepareMergedLods();
    oMerged.AppendAnimation(&oSource, 2);
    const Msh_CModule* poModule = oMerged.GetLod(2)->GetModule(0);
    EXPECT_EQ(poModule->GetFrameType(), Msh_EFrameType_MESH);
    EXPECT_EQ(poModule->GetNumFrames(), 1);
    EXPECT_EQ(poModule->GetNumElements(), 2);
    EXPECT_EQ(poModule->GetNumFaces(), 2);
    EXPECT_EQ(poModule->GetWedgeBytes(0), 2 * 3 * 24);
    oMerged.AppendAnimation(&oSource, 3);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("wrong lod 3/3"));
    // Here oMerged serves as the source; it has three levels, while a source to append must have
    // exactly one.
    oMerged.AppendAnimation(&oMerged, 0);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("expecting one lod"));
}

TEST_F(AnimationTest, ACopyHoldsTheSameLevelsModulesAndAttributes)
{
    Msh_Scene oScene(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oScene, fnAnimationFile(2)), C_File_eError_OK);
    Msh_CAnimation* poAnimation = oScene.GetAnimation(0);
    poAnimation->AddIntAttribute("count", 3);
    // An attribute with a name but no type must survive the copy too, at index 1 and still of type
    // NULL.
    poAnimation->GetAttributes().AddAttribute("untyped");
    Msh_CAnimation oCopy(&oScene);
    oCopy.Copy(*poAnimation);
    EXPECT_TRUE(oCopy == *poAnimation);
    EXPECT_EQ(oCopy.GetAttribute(1)->GetType(), Msh_EAttributeType_NULL);
}

} // namespace
