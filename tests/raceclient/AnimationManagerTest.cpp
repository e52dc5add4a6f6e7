// The riders' baked animations: frames sampled 16 times per second of animation and skinned at
// the pose of their time, lookups by the riders' clocks with the end of a play, the pools and
// the slots of the cache, the rider nodes, and two hundred riders over a minute of race.
#include "RiderFixture.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/AnimationManager.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/riders/CyclistManager.h"
#include "raceclient/riders/WheelBuffer.h"
#include "raceclient/world/World.h"
#include "signals/FrameworkSignals.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

namespace {

class AnimationManagerTest : public ::testing::Test
{
protected:
    AnimationManagerTest() { IRC2_fnGetClientContext().m_fn_vReset(); }
    ~AnimationManagerTest() override { IRC2_fnGetClientContext().m_fn_vReset(); }
};

using Frame = IRC2_CAnimationManager::SFrame;

// Answers the key state: Home held.
class CHomeKey
{
public:
    CHomeKey()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CHomeKey::m_fn_iIsDown);
        Reg_fnConnect(GFIsKeyDown(), &m_oSlot);
    }

private:
    int m_fn_iIsDown(int _iKey) { return _iKey == IRC2_CAnimationManager::s_iKeyHome ? 1 : 0; }
    Reg_CSlot<int(int)> m_oSlot;
};

IRC2_SAnimState fnState(int _iCode, float _fClock = 0.0f, float _fStart = 0.0f)
{
    IRC2_SAnimState oState;
    oState.m_iTarget = oState.m_iCurrent = oState.m_iNext = _iCode;
    oState.m_iLoop = 99;
    oState.m_fClock = _fClock;
    oState.m_fStart = _fStart;
    return oState;
}

void fnExpectNear(const Scene_CPoint3& _roActual, const Scene_CPoint3& _roExpected, const char* _szWhat)
{
    EXPECT_NEAR(_roActual.x, _roExpected.x, 1e-5f) << _szWhat;
    EXPECT_NEAR(_roActual.y, _roExpected.y, 1e-5f) << _szWhat;
    EXPECT_NEAR(_roActual.z, _roExpected.z, 1e-5f) << _szWhat;
}

} // namespace

TEST_F(AnimationManagerTest, FramesAreSkinnedAtTheTimeOfTheirIndexAndKeepTheNamedNodes)
{
    CRiderOptions oOptions(2.0f, 2.0f);
    IRC2_CAnimationManager oManager;
    oManager.m_fn_vInitWithActor(fnTwoBoneActor({{0, 1.0f, 0.5f * 3.14159265f}, {1, 0.05f, 1.0f}}), false, 2);
    ASSERT_EQ(oManager.m_fn_iGetNumMeshes(), 1);

    // B1 turns to 90 degrees about z over 1 s: frame 8 of 16 stands at 45 degrees.
    IRC2_SAnimState oState = fnState(0, 0.5f);
    const Frame* poFrame = oManager.m_fn_poGetFrame(0, oState, 0);
    ASSERT_NE(poFrame, nullptr);
    EXPECT_EQ(oManager.m_fn_iGetNumFrames(0, 0), 16);
    const float c = std::sqrt(0.5f);
    const std::vector<Scene_CPoint3>& rvecPositions = poFrame->m_spData->m_vecPositions;
    fnExpectNear(rvecPositions[0], {c, c, 1.0f}, "vertex 0");
    fnExpectNear(rvecPositions[1], {-c, c, 1.0f}, "vertex 1");
    fnExpectNear(rvecPositions[2], {0.0f, 0.0f, 2.0f}, "vertex 2");
    fnExpectNear(poFrame->m_spData->m_vecNormals[0], {c, c, 0.0f}, "normal 0");
    // The crank's piece rides on its carrier, which does not move.
    fnExpectNear(rvecPositions[3], {0.0f, 0.0f, 0.3f}, "crank");
    // The head turns with B1: its place at that pose is kept with the frame.
    fnExpectNear(poFrame->m_aoNodes[IRC2_CAnimationManager::eNode_Head].m_oTranslate, {0.0f, 0.0f, 1.5f}, "head");
    fnExpectNear(poFrame->m_aoNodes[IRC2_CAnimationManager::eNode_FrontWheel].m_oTranslate, {0.0f, 0.5f, 0.34f}, "front wheel");

    // A clock at the start of the play shows frame 0, the same frame until 1/16 s has passed.
    IRC2_SAnimState oAtStart = fnState(0, 3.0f, 3.0f);
    const Frame* poFirst = oManager.m_fn_poGetFrame(0, oAtStart, 0);
    fnExpectNear(poFirst->m_spData->m_vecPositions[0], {1.0f, 0.0f, 1.0f}, "frame 0");
    IRC2_SAnimState oSoon = fnState(0, 3.06f, 3.0f);
    EXPECT_EQ(oManager.m_fn_poGetFrame(0, oSoon, 0), poFirst);
    IRC2_SAnimState oLater = fnState(0, 3.07f, 3.0f);
    EXPECT_NE(oManager.m_fn_poGetFrame(0, oLater, 0), poFirst);

    // A sequence shorter than 1/16 s is one frame.
    IRC2_SAnimState oShort = fnState(1, 0.3f);
    ASSERT_NE(oManager.m_fn_poGetFrame(0, oShort, 0), nullptr);
    EXPECT_EQ(oManager.m_fn_iGetNumFrames(0, 1), 1);
}

TEST_F(AnimationManagerTest, ALookupKeepsItsIndexInRangeAndEndsAPlayTowardsTheTarget)
{
    CRiderOptions oOptions(2.0f, 2.0f);
    IRC2_CAnimationManager oManager;
    oManager.m_fn_vInitWithActor(fnTwoBoneActor({{0, 1.0f, 1.0f}, {2, 1.0f, -1.0f}, {7, 0.5f, 0.5f}}), false, 2);
    {
        // A clock before the start is reported and still gives a frame of the play.
        LogCapture oLog("NegativeTime");
        IRC2_SAnimState oState = fnState(0, 1.0f, 1.5f);
        EXPECT_NE(oManager.m_fn_poGetFrame(0, oState, 0), nullptr);
        EXPECT_TRUE(oLog.m_fn_bContains("time should be positive"));
        IRC2_SAnimState oWild = fnState(0, 1e30f, 0.0f);
        EXPECT_NE(oManager.m_fn_poGetFrame(0, oWild, 0), nullptr);
    }
    // Blendable codes (0 and 2) cross-fade: at the end of the play of 0 the next code becomes the
    // target, and while current and next differ the transition is shown.
    IRC2_SAnimState oState = fnState(0, 1.0f, 0.0f);
    oState.m_iTarget = 2;
    ASSERT_NE(oManager.m_fn_poGetFrame(0, oState, 0), nullptr);
    EXPECT_EQ(oState.m_iCurrent, 0);
    EXPECT_EQ(oState.m_iNext, 2);
    EXPECT_FLOAT_EQ(oState.m_fStart, 1.0f);
    EXPECT_EQ(oManager.m_fn_iGetNumFrames(0, IRC2_CAnimationManager::s_fn_iTransitionKey(0, 2)), 16);
    EXPECT_FLOAT_EQ(oManager.m_fn_fGetLife(0, IRC2_CAnimationManager::s_fn_iTransitionKey(0, 2)), 4.0f);
    oState.m_fClock = 2.0f;
    ASSERT_NE(oManager.m_fn_poGetFrame(0, oState, 0), nullptr);
    EXPECT_EQ(oState.m_iCurrent, 2);
    EXPECT_EQ(oState.m_iNext, 2);
    EXPECT_FLOAT_EQ(oManager.m_fn_fGetLife(0, 2), 8.0f);
    // A code that does not blend (7) is taken at once at the end of the play.
    oState.m_iTarget = 7;
    oState.m_fClock = 3.0f;
    ASSERT_NE(oManager.m_fn_poGetFrame(0, oState, 0), nullptr);
    EXPECT_EQ(oState.m_iCurrent, 7);
    EXPECT_EQ(oState.m_iNext, 7);
    // The looping code called for ends the play at once, whatever the clock.
    oState.m_iLoop = 0;
    oState.m_iTarget = 0;
    oState.m_fClock = 3.1f;
    ASSERT_NE(oManager.m_fn_poGetFrame(0, oState, 0), nullptr);
    EXPECT_EQ(oState.m_iCurrent, 0);
    EXPECT_FLOAT_EQ(oState.m_fStart, 3.1f);
    // The looping code past its length starts over at frame 0 without ending.
    oState.m_fClock = 3.1f + 1.5f;
    const Frame* poLate = oManager.m_fn_poGetFrame(0, oState, 0);
    IRC2_SAnimState oFresh = fnState(0, 0.0f, 0.0f);
    EXPECT_EQ(poLate, oManager.m_fn_poGetFrame(0, oFresh, 0));
    // A code the model lacks gives no frame.
    IRC2_SAnimState oMissing = fnState(42);
    EXPECT_EQ(oManager.m_fn_poGetFrame(0, oMissing, 0), nullptr);
}

TEST_F(AnimationManagerTest, PoolsStartWithThirtyFreeBuffersAndTheCacheReleasesOnlyWhileALevelHasFewerFreeThanUsed)
{
    CRiderOptions oOptions(2.0f, 2.0f);
    LogCapture oLog("Pools");
    IRC2_CAnimationManager oManager;
    oManager.m_fn_vInitWithActor(fnTwoBoneActor({{0, 2.0f, 1.0f}, {1, 0.05f, 1.0f}, {2, 1.0f, 1.0f}}), false, 2);
    EXPECT_EQ(oManager.m_fn_iGetPoolFree(0), 30);
    EXPECT_EQ(oManager.m_fn_iGetPoolUsed(0), 0);
    EXPECT_EQ(oManager.m_fn_iGetPoolFree(1), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("[client]\t index 0: 6 vertices\n"));

    // One frame used, 29 free: the slot outlives its 8 s.
    IRC2_SAnimState oShort = fnState(1);
    ASSERT_NE(oManager.m_fn_poGetFrame(0, oShort, 0), nullptr);
    oManager.m_fn_vUpdate(9.0f);
    EXPECT_EQ(oManager.m_fn_iGetNumFrames(0, 1), 1);
    EXPECT_EQ(oManager.m_fn_iGetNumUsedSlots(), 1);

    // 32 more frames: 33 used, none free (3 new buffers). Still alive at 7.9 s, gone at 8.1 s
    // with its frames back in the pool; the short one goes with them while the level is short.
    IRC2_SAnimState oLong = fnState(0);
    ASSERT_NE(oManager.m_fn_poGetFrame(0, oLong, 0), nullptr);
    EXPECT_EQ(oManager.m_fn_iGetPoolUsed(0), 33);
    EXPECT_EQ(oManager.m_fn_iGetPoolFree(0), 0);
    oManager.m_fn_vUpdate(7.9f);
    EXPECT_EQ(oManager.m_fn_iGetNumFrames(0, 0), 32);
    EXPECT_EQ(oManager.m_fn_iGetNumFrames(0, 1), 0);
    EXPECT_EQ(oManager.m_fn_iGetPoolUsed(0), 32);
    oManager.m_fn_vUpdate(0.2f);
    EXPECT_EQ(oManager.m_fn_iGetNumFrames(0, 0), 0);
    EXPECT_EQ(oManager.m_fn_iGetPoolUsed(0), 0);
    EXPECT_EQ(oManager.m_fn_iGetPoolFree(0), 33);
    EXPECT_EQ(oManager.m_fn_iGetNumUsedSlots(), 0);

    // A transition lives 4 s; a lookup gives a slot its life back.
    IRC2_SAnimState oBlend = fnState(0);
    oBlend.m_iNext = 2;
    ASSERT_NE(oManager.m_fn_poGetFrame(0, oBlend, 0), nullptr);
    const int iKey = IRC2_CAnimationManager::s_fn_iTransitionKey(0, 2);
    EXPECT_EQ(oManager.m_fn_iGetNumFrames(0, iKey), 24);
    oManager.m_fn_vUpdate(3.0f);
    oBlend.m_fClock = 0.1f;
    oManager.m_fn_poGetFrame(0, oBlend, 0);
    oManager.m_fn_vUpdate(3.0f);
    EXPECT_EQ(oManager.m_fn_iGetNumFrames(0, iKey), 24);
    oManager.m_fn_vUpdate(1.1f);
    // 24 used, 9 free: released.
    EXPECT_EQ(oManager.m_fn_iGetNumFrames(0, iKey), 0);

    // Home held: the frame statistics of each level.
    CHomeKey oHome;
    oManager.m_fn_vUpdate(0.0f);
    EXPECT_TRUE(oLog.m_fn_bContains("frame stats:\n"));
    EXPECT_TRUE(oLog.m_fn_bContains("\tframe stats (6 vertices):\n\tused : 0\n\tfree : 33\n"));
    EXPECT_EQ(oLog.m_fn_uiCount("\tframe stats ("), 1u);
}

TEST_F(AnimationManagerTest, ABakeWithEverySlotInUseReclaimsTheSlotWithTheLeastLife)
{
    CRiderOptions oOptions(2.0f, 2.0f);
    const std::vector<int> vecBlendable = {0, 2, 3, 5, 26, 27, 28, 29, 31, 32, 33, 34, 38, 45, 46, 47, 48};
    std::vector<STwoBoneSequence> vecSequences;
    for (int iCode : vecBlendable)
        vecSequences.push_back({iCode, 0.05f, 0.01f * static_cast<float>(iCode)});
    IRC2_CAnimationManager oManager;
    oManager.m_fn_vInitWithActor(fnTwoBoneActor(vecSequences), false, 2);
    // Plain animations first (8 s), then transitions (4 s), the cache aging between bakes: the
    // first transition ends up with the least life.
    std::vector<IRC2_SAnimState> vecStates;
    for (int iCode : vecBlendable)
        vecStates.push_back(fnState(iCode));
    for (int a : vecBlendable)
        for (int b : vecBlendable)
            if (a != b)
            {
                IRC2_SAnimState oState = fnState(a);
                oState.m_iNext = b;
                vecStates.push_back(oState);
            }
    ASSERT_GT(vecStates.size(), 257u);
    for (std::size_t i = 0; i < 256; ++i)
    {
        ASSERT_NE(oManager.m_fn_poGetFrame(0, vecStates[i], 0), nullptr) << i;
        oManager.m_fn_vUpdate(0.001f);
    }
    EXPECT_EQ(oManager.m_fn_iGetNumUsedSlots(), 256);
    const int iFirstTransition = IRC2_CAnimationManager::s_fn_iTransitionKey(vecStates[vecBlendable.size()].m_iCurrent,
                                                                             vecStates[vecBlendable.size()].m_iNext);
    ASSERT_EQ(oManager.m_fn_iGetNumFrames(0, iFirstTransition), 1);
    const int iUsed = oManager.m_fn_iGetPoolUsed(0);

    ASSERT_NE(oManager.m_fn_poGetFrame(0, vecStates[256], 0), nullptr);
    EXPECT_EQ(oManager.m_fn_iGetNumUsedSlots(), 256);
    EXPECT_EQ(oManager.m_fn_iGetNumFrames(0, iFirstTransition), 0);
    EXPECT_EQ(oManager.m_fn_iGetNumFrames(0, vecBlendable.front()), 1);
    EXPECT_EQ(oManager.m_fn_iGetPoolUsed(0), iUsed);
    // Asked again, it is baked again.
    ASSERT_NE(oManager.m_fn_poGetFrame(0, vecStates[vecBlendable.size()], 0), nullptr);
    EXPECT_EQ(oManager.m_fn_iGetNumFrames(0, iFirstTransition), 1);
}

TEST_F(AnimationManagerTest, TheRiderModelIsReadFromItsFileAndAMissingFileLeavesRidersWithoutAMesh)
{
    CRiderOptions oOptions(2.0f, 2.0f);
    {
        LogCapture oLog("MissingRider");
        IRC2_CAnimationManager oManager;
        oManager.m_fn_vInit(false);
        EXPECT_TRUE(oLog.m_fn_bContains("missing cyclist file"));
        EXPECT_EQ(oManager.m_fn_iGetNumMeshes(), 0);
        EXPECT_FALSE(oManager.m_fn_spCreateRiderNode(0));
        IRC2_SAnimState oState = fnState(0);
        EXPECT_EQ(oManager.m_fn_poGetFrame(0, oState, 0), nullptr);
    }
    std::string strError;
    ASSERT_TRUE(Vzrider_fnWrite(fnRiderDescription(), ".", &strError)) << strError;
    LogCapture oLog("Rider");
    IRC2_CAnimationManager oManager;
    oManager.m_fn_vInit(false);
    ASSERT_EQ(oManager.m_fn_iGetNumMeshes(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(oManager.m_fn_iGetPoolFree(i), 30);
        EXPECT_TRUE(oLog.m_fn_bContains("[client]\t index " + std::to_string(i) + ": " +
                                        std::to_string(oManager.m_fn_poGetMesh(i)->GetModelData()->GetVertexCount()) + " vertices\n"));
    }
    EXPECT_EQ(IRC2_CCyclistManager::m_fn_fGetLodDistance(2), 40.0f);

    // A damaged model or a missing sequence file: reported, no meshes, no crash.
    {
        ScratchFolder oDamaged("damaged-rider");
        const std::filesystem::path oRider = oDamaged.m_fn_oGetPath() / "TQ_Meshes" / "Cycliste";
        std::filesystem::create_directories(oRider);
        std::filesystem::copy("TQ_Meshes/Cycliste", oRider, std::filesystem::copy_options::recursive);
        const std::filesystem::path oCurrent = std::filesystem::current_path();
        std::filesystem::current_path(oDamaged.m_fn_oGetPath());
        for (const auto& fnDamage : std::vector<std::function<void()>>{
                 [&oRider] { std::filesystem::resize_file(oRider / "cycliste2.nif", 100); },
                 [&oRider] { std::filesystem::remove(oRider / "cycliste2_31.kf"); }})
        {
            fnDamage();
            LogCapture oDamagedLog("DamagedRider");
            IRC2_CAnimationManager oBroken;
            oBroken.m_fn_vInit(false);
            EXPECT_TRUE(oDamagedLog.m_fn_bContains("missing cyclist file"));
            EXPECT_EQ(oBroken.m_fn_iGetNumMeshes(), 0);
            EXPECT_FALSE(oBroken.m_fn_spCreateRiderNode(31));
        }
        std::filesystem::current_path(oCurrent);
    }

    // The rider's node: hidden, one shape "cycliste" drawn with the riders' shader, showing frame 0.
    const Scene_TPointer<Scene_CNode> spNode = oManager.m_fn_spCreateRiderNode(31);
    ASSERT_TRUE(spNode);
    EXPECT_EQ(spNode->GetName(), "cycliste_node");
    EXPECT_TRUE(spNode->GetAppCulled());
    auto* poShape = dynamic_cast<Scene_CTriShape*>(spNode->GetAt(0));
    ASSERT_NE(poShape, nullptr);
    EXPECT_EQ(poShape->GetName(), "cycliste");
    EXPECT_EQ(poShape->GetShaderName(), "RiderBump");
    IRC2_SAnimState oState = fnState(31);
    EXPECT_EQ(poShape->GetModelData(), oManager.m_fn_poGetFrame(0, oState, 0)->m_spData.get());
    IRC2_CCyclistManager::m_fn_vSetLodDistances({});
}

TEST_F(AnimationManagerTest, ARidersStepShowsTheFrameOfHisClockAtHisLevel)
{
    CRiderOptions oOptions(2.0f, 2.0f);
    IRC2_CAnimationManager oManager;
    IRC2_CAnimationManager& roManager = oManager;
    roManager.m_fn_vInitWithActor(Vzrider_fnBuildRider(fnRiderDescription()), false, 2);
    ASSERT_EQ(roManager.m_fn_iGetNumMeshes(), 4);

    IRC2_CCyclist oCyclist(false, 12, 0, 500.0f);
    const Scene_TPointer<Scene_CNode> spModel = roManager.m_fn_spCreateRiderNode(oCyclist.m_fn_iGetCurrentAnimCode());
    ASSERT_TRUE(spModel);
    Scene_CNode* poModel = spModel.get();
    oCyclist.m_fn_vSetDisplayedNode(poModel);
    auto* poShape = dynamic_cast<Scene_CTriShape*>(poModel->GetAt(0));
    ASSERT_NE(poShape, nullptr);

    // Far away he shows the coarsest level (clamped to the last mesh).
    oCyclist.m_fn_vSetLODLevel(5);
    const IRC2_CAnimationManager::SFrame* poFrame = roManager.m_fn_poAnimateRider(0, oCyclist);
    ASSERT_NE(poFrame, nullptr);
    EXPECT_EQ(poShape->GetModelData(), poFrame->m_spData.get());
    EXPECT_EQ(poShape->GetModelData()->GetVertexCount(), roManager.m_fn_poGetMesh(3)->GetModelData()->GetVertexCount());
    // Near, the finest; later in his clock, another frame.
    oCyclist.m_fn_vSetLODLevel(0);
    const IRC2_CAnimationManager::SFrame* poNear = roManager.m_fn_poAnimateRider(0, oCyclist);
    EXPECT_EQ(poShape->GetModelData()->GetVertexCount(), roManager.m_fn_poGetMesh(0)->GetModelData()->GetVertexCount());
    oCyclist.m_fn_vSetAnimTime(0.2f);
    EXPECT_NE(roManager.m_fn_poAnimateRider(0, oCyclist), poNear);
    // Without a shape under his node nothing happens.
    IRC2_CCyclist oBare(false, 13, 1, 500.0f);
    Scene_TPointer<Scene_CNode> spEmpty = new Scene_CNode;
    oBare.m_fn_vSetDisplayedNode(spEmpty.get());
    EXPECT_EQ(roManager.m_fn_poAnimateRider(1, oBare), nullptr);
}

TEST_F(AnimationManagerTest, TwoHundredRidersRideAMinuteWithSkinningOnlyInBakesAndPoolsThatStopGrowing)
{
    CRiderOptions oOptions(2.0f, 2.0f);
    IRC2_CAnimationManager oManager;
    oManager.m_fn_vInitWithActor(Vzrider_fnBuildRider(fnRiderDescription()), false, 2);
    ASSERT_EQ(oManager.m_fn_iGetNumMeshes(), 4);
    // Each rider rides his flat code, stands on the pedals now and then, freewheels down the
    // descents; his level follows his place in the field.
    constexpr int s_iRiders = 200;
    // About one change of target every 3 s per rider.
    const int aiCodes[] = {31, 34, 38};
    std::vector<IRC2_SAnimState> vecStates(s_iRiders);
    std::vector<int> vecLevels(s_iRiders);
    for (int r = 0; r < s_iRiders; ++r)
    {
        vecStates[static_cast<std::size_t>(r)] = fnState(aiCodes[r % 3]);
        vecStates[static_cast<std::size_t>(r)].m_iLoop = 58;
        vecLevels[static_cast<std::size_t>(r)] = r < 20 ? 0 : r < 50 ? 1 : r < 100 ? 2 : 3;
    }
    constexpr float s_fDt = 1.0f / 30.0f;
    std::array<int, 4> aiBuffersAt30{};
    std::uint32_t uiSeed = 1234;
    for (int iFrame = 0; iFrame < 60 * 30; ++iFrame)
    {
        for (int r = 0; r < s_iRiders; ++r)
        {
            IRC2_SAnimState& roState = vecStates[static_cast<std::size_t>(r)];
            roState.m_fClock += s_fDt * (0.9f + 0.001f * static_cast<float>(r));
            uiSeed = uiSeed * 214013u + 2531011u;
            if (((uiSeed >> 16) & 0x7FFF) < 400 && roState.m_iTarget == roState.m_iCurrent)
                roState.m_iTarget = aiCodes[(uiSeed >> 8) % 3];
            ASSERT_NE(oManager.m_fn_poGetFrame(r, roState, vecLevels[static_cast<std::size_t>(r)]), nullptr) << iFrame << " " << r;
        }
        oManager.m_fn_vUpdate(s_fDt);
        ASSERT_LE(oManager.m_fn_iGetNumUsedSlots(), IRC2_CAnimationManager::s_iNumSlots);
        if (iFrame == 30 * 30)
            for (int l = 0; l < 4; ++l)
                aiBuffersAt30[static_cast<std::size_t>(l)] = oManager.m_fn_iGetPoolUsed(l) + oManager.m_fn_iGetPoolFree(l);
    }
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(oManager.m_fn_iGetPoolUsed(l) + oManager.m_fn_iGetPoolFree(l), aiBuffersAt30[static_cast<std::size_t>(l)]) << l;
    // A frame that needs no new code skins nothing: the riders once more at the same clocks.
    const long lSkinned = oManager.m_fn_lGetNumSkinnedFrames();
    EXPECT_GT(lSkinned, 0);
    for (int r = 0; r < s_iRiders; ++r)
        ASSERT_NE(oManager.m_fn_poGetFrame(r, vecStates[static_cast<std::size_t>(r)], vecLevels[static_cast<std::size_t>(r)]), nullptr);
    EXPECT_EQ(oManager.m_fn_lGetNumSkinnedFrames(), lSkinned);
}

TEST_F(AnimationManagerTest, ARidersWheelsStandAtTheirPlacesTurnedForTheNearestAndLeftOutForTheFarthest)
{
    Scene_TPointer<Scene_CTriShape> spTemplate = fnShape("Roue_av_LOD3", {{0.0f, 0.0f, 0.3f}, {0.0f, 0.3f, 0.0f}, {0.0f, 0.0f, -0.3f}});
    IRC2_CWheelBuffer oFront(spTemplate.get(), 4, "roue.tga");
    IRC2_CWheelBuffer oRear(spTemplate.get(), 4, "roue.tga");
    Scene_CTransform oRider;
    oRider.m_oTranslate = Scene_CPoint3(100.0f, 0.0f, 0.0f);
    Scene_CTransform oFrontPlace;
    oFrontPlace.m_oTranslate = Scene_CPoint3(0.0f, 0.5f, 0.34f);
    Scene_CTransform oRearPlace;
    oRearPlace.m_oTranslate = Scene_CPoint3(0.0f, -0.5f, 0.34f);
    const float fQuarter = 0.5f * 3.14159265f;
    const struct
    {
        int m_iClass;
        int m_iCopies;
        Scene_CPoint3 m_oFirstVertex;
    } aoCases[] = {
        {0, 1, {100.0f, 0.5f - 0.3f, 0.34f}},
        {1, 1, {100.0f, 0.5f, 0.34f + 0.3f}},
        {2, 0, {}},
    };
    for (const auto& roCase : aoCases)
    {
        oFront.m_fn_vReset();
        oRear.m_fn_vReset();
        IRC2_fn_vAddRiderWheels(&oFront, &oRear, oRider, oFrontPlace, oRearPlace, fQuarter, roCase.m_iClass);
        oFront.m_fn_vFinish(0.0f);
        EXPECT_EQ(oFront.m_fn_iGetNumCopies(), roCase.m_iCopies) << roCase.m_iClass;
        EXPECT_EQ(oRear.m_fn_iGetNumCopies(), roCase.m_iCopies) << roCase.m_iClass;
        if (roCase.m_iCopies > 0)
            fnExpectNear(oFront.m_fn_poGetShape()->GetTriData()->m_vecPositions[0], roCase.m_oFirstVertex, "front wheel");
    }
    // A rider without a rear buffer still gets his front wheel.
    oFront.m_fn_vReset();
    IRC2_fn_vAddRiderWheels(&oFront, nullptr, oRider, oFrontPlace, oRearPlace, 0.0f, 0);
    EXPECT_EQ(oFront.m_fn_iGetNumCopies(), 1);

    // Without the wheel model the world makes no buffer, and says so.
    LogCapture oLog("NoWheel");
    IRC2_CWorld oWorld(7, 1);
    EXPECT_FALSE(oWorld.m_fn_bMakeWheelBuffer("road", 10, "roue.tga"));
    EXPECT_TRUE(oWorld.m_fn_roGetWheelBuffers().empty());
    EXPECT_TRUE(oLog.m_fn_bContains("no wheel shape 'Roue_av_LOD3' in './TQ_Meshes/Cycliste/roue2.nif'"));
}
