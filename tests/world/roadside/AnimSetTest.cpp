// Baked animation sets: frames, levels of detail, clothing variants and cross-fades baked from a
// small skinned character, the lookups by time and distance, and damaged character files.
#include "CrowdFixture.h"

#include "scene/TexturingProperty.h"
#include "world/roadside/AnimSet.h"

#include <fstream>

namespace {

// The x of the first upper vertex of a baked frame (the upper bone's slide, less 0.2).
float fnUpperX(Scene_CNode* _poFrame)
{
    EXPECT_NE(_poFrame, nullptr);
    if (_poFrame == nullptr)
        return -1.0f;
    return _poFrame->GetAt(0)->AsGeometry()->GetModelData()->m_vecPositions[2].x;
}

class AnimSetTest : public CrowdTest
{
protected:
    CStageData m_oStage;
};

} // namespace

TEST_F(AnimSetTest, FramesLodsAndVariantsAreBakedFromTheCharacter)
{
    CrowdCharacter oChar;
    oChar.m_vecLengths = {1.0f, 0.5f, 0.05f, 1.0f};
    const std::string strName = fnWriteCrowdCharacter(oChar);
    AnimSet oSet(&m_oStage);
    std::uint64_t uiBytes = 0;
    std::uint64_t uiVertices = 0;
    ASSERT_EQ(oSet.Load(strName, 4, 10.0f, 0.2f, nullptr, &uiBytes, &uiVertices), 1);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);
    EXPECT_EQ(oSet.GetName(), strName);
    EXPECT_EQ(oSet.GetNumFrames(0), 10);
    EXPECT_EQ(oSet.GetNumFrames(1), 5);
    EXPECT_EQ(oSet.GetNumFrames(2), 1) << "shorter than 2 / fps: still one frame";
    EXPECT_EQ(oSet.GetNumFrames(0, 1), 2) << "0.2 s of cross-fade at 10 fps";
    EXPECT_EQ(oSet.GetNumFrames(4, 0), -1);
    EXPECT_FLOAT_EQ(oSet.GetAnimLength(1), 0.5f);
    EXPECT_FLOAT_EQ(oSet.GetAnimLength(-1, 0), -1.0f);
    EXPECT_EQ(oSet.GetNumLods(0, 3), 3);
    EXPECT_EQ(oSet.GetNumLods(0, 10), -1);
    EXPECT_EQ(oSet.GetNumTextures(), 2);
    // 4 vertices per frame and level: 10 + 5 + 1 + 10 frames, 12 cross-fades of 2 frames.
    EXPECT_EQ(uiVertices, (26u + 24u) * 3u * 4u);
    EXPECT_GT(uiBytes, uiVertices * 24u);

    // Frame k of animation 0 is its pose at k / 10 s: the upper bone slid by k / 10.
    for (int k : {0, 3, 9})
        EXPECT_NEAR(fnUpperX(oSet.SampleFrame(nullptr, 0, 0, k, 0, 0)), 0.1f * static_cast<float>(k) - 0.2f, 1e-4f) << k;
    // Each variant wears its own texture, the frames share their data.
    Scene_CNode* poFirst = oSet.SampleFrame(nullptr, 0, 0, 3, 0, 0);
    Scene_CNode* poSecond = oSet.SampleFrame(nullptr, 0, 0, 3, 1, 0);
    ASSERT_NE(poSecond, nullptr);
    EXPECT_NE(poFirst->GetProperty(Scene_CProperty::eTexturing), poSecond->GetProperty(Scene_CProperty::eTexturing));
    EXPECT_EQ(poFirst->GetAt(0)->AsGeometry()->GetModelData(), poSecond->GetAt(0)->AsGeometry()->GetModelData());
    EXPECT_EQ(oSet.SampleFrame(nullptr, 0, 0, 3, 2, 0), nullptr) << "no third variant";
    // Frame and level are brought within those baked.
    EXPECT_EQ(oSet.SampleFrame(nullptr, 0, 0, 99, 0, 9), oSet.SampleFrame(nullptr, 0, 0, 9, 0, 2));

    // By time: wrapped to the loop.
    EXPECT_EQ(oSet.GetAnimNode(nullptr, 0, 1.25f, 0, 0.0f), oSet.SampleFrame(nullptr, 0, 0, 2, 0, 0));
    EXPECT_EQ(oSet.GetFrameAtTime(nullptr, 5, 0, 0.0f, 0, 0.0f), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Bad anim index"));
}

TEST_F(AnimSetTest, TheLevelOfDetailFollowsTheDistance)
{
    CrowdCharacter oChar;
    oChar.m_iNumLods = 4;
    AnimSet oSet(&m_oStage);
    ASSERT_EQ(oSet.Load(fnWriteCrowdCharacter(oChar), 4, 10.0f, 0.2f), 1);
    struct SCase
    {
        float m_fDistance;
        int m_iLod;
    };
    for (const SCase& roCase : {SCase{0.0f, 0}, SCase{20.0f, 0}, SCase{21.0f, 1}, SCase{60.0f, 2}, SCase{100.0f, 3}, SCase{500.0f, 3}})
        EXPECT_EQ(oSet.GetAnimNode(nullptr, 0, 0.0f, 0, roCase.m_fDistance), oSet.SampleFrame(nullptr, 0, 0, 0, 0, roCase.m_iLod))
            << roCase.m_fDistance;
}

TEST_F(AnimSetTest, CrossFadesWeighTheTargetByFrame)
{
    CrowdCharacter oChar;
    oChar.m_bStill = true; // animation i holds the upper bone at x = i
    oChar.m_vecLengths = {1.0f, 1.0f};
    AnimSet oSet(&m_oStage);
    // 0.4 s at 10 fps: F = 4 frames weighing the target 1/6, 2/6, 3/6, 4/6.
    ASSERT_EQ(oSet.Load(fnWriteCrowdCharacter(oChar), 2, 10.0f, 0.4f), 1);
    ASSERT_EQ(oSet.GetNumFrames(0, 1), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(fnUpperX(oSet.SampleFrame(nullptr, 0, 1, k, 0, 0)), static_cast<float>(k + 1) / 6.0f - 0.2f, 1e-4f) << k;
    EXPECT_NEAR(fnUpperX(oSet.SampleFrame(nullptr, 1, 0, 0, 0, 0)), 1.0f - 1.0f / 6.0f - 0.2f, 1e-4f);

    // No transition time: no cross-fade at all; a pair list bakes only its pairs.
    AnimSet oNone(&m_oStage);
    ASSERT_EQ(oNone.Load(oSet.GetName(), 2, 10.0f, 0.0f), 1);
    EXPECT_EQ(oNone.GetNumFrames(0, 1), 0);
    AnimSet oListed(&m_oStage);
    const std::vector<std::pair<int, int>> vecPairs = {{1, 0}};
    ASSERT_EQ(oListed.Load(oSet.GetName(), 2, 10.0f, 0.2f, &vecPairs), 1);
    EXPECT_EQ(oListed.GetNumFrames(0, 1), 0);
    EXPECT_EQ(oListed.GetNumFrames(1, 0), 2);
}

TEST_F(AnimSetTest, LevelsAndVariantsFollowWhatTheFilesHold)
{
    struct SCase
    {
        const char* m_szTitle;
        int m_iNumLods;
        std::vector<int> m_vecTextures;
        int m_iLods;
        int m_iVariants;
    };
    const SCase aoCases[] = {
        {"NoLod", 0, {1}, 1, 1},          // the mesh under the root's first child
        {"OneLod", 1, {1, 2, 3}, 1, 3},
        {"Gap", 2, {1, 3}, 2, 1},         // 1 and 3 without 2: one variant
        {"Bare", 2, {}, 2, 0},            // no texture: reported, still baked
    };
    for (const SCase& roCase : aoCases)
    {
        CrowdCharacter oChar;
        oChar.m_strTitle = roCase.m_szTitle;
        oChar.m_iNumLods = roCase.m_iNumLods;
        oChar.m_vecTextures = roCase.m_vecTextures;
        AnimSet oSet(&m_oStage);
        ASSERT_EQ(oSet.Load(fnWriteCrowdCharacter(oChar), 4, 10.0f, 0.2f), 1) << roCase.m_szTitle;
        EXPECT_EQ(oSet.GetNumLods(1, 0), roCase.m_iLods) << roCase.m_szTitle;
        EXPECT_EQ(oSet.GetNumTextures(), roCase.m_iVariants) << roCase.m_szTitle;
        EXPECT_NE(oSet.SampleFrame(nullptr, 1, 1, 0, 0, 0), nullptr) << "at least one node per frame";
    }
    EXPECT_TRUE(m_oReports.m_fn_bRaised("No texture found for character"));
}

TEST_F(AnimSetTest, DamagedCharactersAreReportedAndDropped)
{
    CrowdCharacter oChar;
    const std::string strGood = fnWriteCrowdCharacter(oChar);
    oChar.m_strTitle = "NoSkin";
    oChar.m_bSkin = false;
    const std::string strNoSkin = fnWriteCrowdCharacter(oChar);
    oChar = CrowdCharacter();
    oChar.m_strTitle = "Cut";
    const std::string strCut = fnWriteCrowdCharacter(oChar);
    std::filesystem::resize_file(strCut + ".nif", std::filesystem::file_size(strCut + ".nif") / 2);
    oChar.m_strTitle = "NoModel";
    const std::string strNoModel = fnWriteCrowdCharacter(oChar);
    std::filesystem::remove(strNoModel + ".nif");
    oChar.m_strTitle = "Garbled";
    const std::string strGarbled = fnWriteCrowdCharacter(oChar);
    std::ofstream(strGarbled + ".kfm") << "<Actor model=";

    struct SCase
    {
        std::string m_strName;
        int m_iNumAnims;
        const char* m_szReport;
    };
    const SCase aoCases[] = {
        {strGood, 5, "Anim 4 not found in file"},
        {strNoSkin, 4, "LOD 1 has no skin instance in file"},
        {strCut, 4, "Cannot load file"},
        {strNoModel, 4, "Cannot load anim set : file"},
        {strGarbled, 4, "Cannot load file"},
        {std::string("Missing/Nobody"), 4, "Cannot load anim set : file"},
    };
    for (const SCase& roCase : aoCases)
    {
        AnimSet oSet(&m_oStage);
        EXPECT_EQ(oSet.Load(roCase.m_strName, roCase.m_iNumAnims, 10.0f, 0.2f), 0) << roCase.m_strName;
        EXPECT_TRUE(m_oReports.m_fn_bRaised(roCase.m_szReport)) << roCase.m_szReport;
        EXPECT_EQ(oSet.GetNumFrames(0), -1) << "nothing baked";
    }
    AnimSet oBadArguments(&m_oStage);
    EXPECT_EQ(oBadArguments.Load(strGood, 0, -1.0f, -1.0f), 0);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Bad number of anims"));
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Bad fps to sample animations"));
}

TEST_F(AnimSetTest, APhotographerKnowsWhereItsFlashGoesOff)
{
    CrowdCharacter oChar;
    oChar.m_strTitle = "Photo";
    oChar.m_bFinger = true;
    oChar.m_bStill = true;
    AnimSet oSet(&m_oStage);
    ASSERT_EQ(oSet.Load(fnWriteCrowdCharacter(oChar), 4, 10.0f, 0.2f), 1);
    // Animation 2 holds the upper bone at x = 2; the finger is 0.5 beside it.
    EXPECT_NEAR(oSet.GetFlashPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(oSet.GetFlashPosition().y, 0.5f, 1e-5f);
    EXPECT_NEAR(oSet.GetFlashPosition().z, 1.0f, 1e-5f);
}
