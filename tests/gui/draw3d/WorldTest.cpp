// Animation instances and 3D worlds over scenes saved by the mesh library, and the operations
// for owners that cull, pick levels, advance, count uses and draw imposters, over a device that
// records what it runs.
#include "gui/draw3d/World.h"

#include "gui/draw/FakeDevice.h"
#include "gui/draw3d/Anim.h"
#include "gui/draw3d/Imposter.h"
#include "gui/draw3d/ModuleScenes.h"
#include "mesh/AnimationInstance.h"
#include "mesh/WedgeFormat.h"
#include "support/LogCapture.h"

#include "core/memory/MemBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// One animation of the test scene: its name, duration and levels (each one quad module).
struct SAnimation
{
    const char* m_szName;
    // Zero means the animation has no length: its time is never wrapped and it never hands over to
    // another one.
    float m_fDuration;
    // Zero is allowed and saves an animation without any level, which the test of bad worlds
    // relies on.
    int m_iLods;
};

// walk: 2 s, 3 levels; run: 3 s, 1 level; still: no duration, 4 levels.
const std::vector<SAnimation> TEST_ANIMATIONS = {{"walk", 2.0f, 3}, {"run", 3.0f, 1}, {"still", 0.0f, 4}};

// Fixture that writes a scene to a file with the mesh library and opens it again as a world. The
// worlds are locals of the test bodies, so they are destroyed before the device and the memory
// block held here, whose addresses they were built with.
class WorldTest : public ::testing::Test
{
protected:
    // Each level of each animation holds one module "Body" of one quad frame, the quads of
    // level l being 40 / (l + 1) wide.
    std::string m_fn_strSaveScene(const std::vector<SAnimation>& _vecAnimations, const char* _szName = "world.msh")
    {
        // The scene lives only for this call. What a test sees later is what was read back from
        // the saved file.
        Msh_Scene oScene(&m_oBlock);
        for (const SAnimation& roAnimation : _vecAnimations)
        {
            Msh_CAnimation* poAnimation = oScene.GetAnimation(oScene.AddAnimation(roAnimation.m_szName));
            poAnimation->SetDuration(roAnimation.m_fDuration);
            for (int l = 0; l < roAnimation.m_iLods; ++l)
            {
                // The side tells the levels apart: 40, 20, 13.33 and 10 for levels 0 to 3.
                const float fSide = 40.0f / static_cast<float>(l + 1);
                Msh_CAnimationLod* poLod =
                    fnAddLodModule(oScene, *poAnimation, {{fnQuadElement(0.0f, 0.0f, fSide, fSide, 0.0f, 0xFFFF0000u)}},
                                   MSH_WEDGE_DEFAULT_FORMAT, "Body", l);
                poLod->SetFrameRate(10.0f);
            }
        }
        // The check is an EXPECT because the ASSERT macros return without a value and cannot be
        // used in a function that returns a string.
        EXPECT_EQ(oScene.Save(_szName), 0);
        // Returning the name lets a call be nested in m_fn_poNewWorld; the temporary string lives
        // until that whole expression has ended.
        return _szName;
    }
    std::unique_ptr<Draw3D_CWorld> m_fn_poNewWorld(const char* _szFile = nullptr)
    {
        // A null name saves the standard three animations as world.msh first. A test that needs a
        // second scene beside it passes its own file name, or the first file would be overwritten.
        const std::string strFile = _szFile != nullptr ? std::string(_szFile) : m_fn_strSaveScene(TEST_ANIMATIONS);
        return std::make_unique<Draw3D_CWorld>(strFile.c_str(), &m_oDevice, 1048576, Draw3D_SAnimBufferArgs());
    }

    // Declared first, so it is built before the block and the device and destroyed after them.
    LogCapture m_oLog;
    Mem_CBlock m_oBlock{MEM_eBlockMode_WithFree, 0x100000, "world test"};
    FakeDevice m_oDevice;
};

// A projection whose sphere test sees everything in front of the camera at (0, 0, -10).
struct SProjection
{
    SProjection() : m_oProjection(60.0f, 1.0f, 1.0f, 1000.0f)
    {
        // Position and target are filled in before the camera computes its view from them, and the
        // matrices are built last, once the projection has been given the camera.
        m_oCamera.m_fn_roPosition() = Basic_CVector(0.0f, 0.0f, -10.0f);
        m_oCamera.m_oTarget = Basic_CVector(0.0f, 0.0f, 0.0f);
        m_oCamera.m_fn_vLookAt();
        m_oProjection.m_fn_vSetCameraMan(&m_oCamera);
        m_oProjection.m_fn_vBuildMatrices();
    }
    // Declared before the projection, so the camera whose address the projection receives is built
    // earlier and destroyed later.
    Draw3D_CCamera m_oCamera;
    Draw3D_CProjection m_oProjection;
};

} // namespace

TEST_F(WorldTest, ATimeIsBroughtIntoOnePeriodOfTheAnimation)
{
    auto poWorld = m_fn_poNewWorld();
    Draw3D_CAnimInstance oInstance(poWorld->m_fn_poGetAnimBuffer());
    struct SCase
    {
        int m_iAnim;
        float m_fTime, m_fStored;
    };
    // For walk, 5.5 less two periods of 2 leaves 1.5, and exactly 2.0 is already the start of the
    // next period. Negative times are stored as given. With a duration of zero there is no period
    // to divide by, so 7.25 stays. The 1e30 row needs a real remainder: taking off 3 at a time
    // would never change so large a float.
    const SCase aoCases[] = {{0, 5.5f, 1.5f}, {0, -1.0f, -1.0f}, {0, 2.0f, 0.0f}, {0, 1.0f, 1.0f},
                             {2, 7.25f, 7.25f}, {2, -3.0f, -3.0f}, {1, 1e30f, std::fmod(1e30f, 3.0f)}};
    for (const SCase& roCase : aoCases)
    {
        oInstance.m_fn_vSetAnim(roCase.m_iAnim, roCase.m_fTime);
        EXPECT_FLOAT_EQ(oInstance.m_fn_fGetTime(), roCase.m_fStored) << roCase.m_iAnim << " at " << roCase.m_fTime;
    }
}

TEST_F(WorldTest, EveryPlacementOfTheSceneIsAnInstanceDrawingLevelZeroAtTimeZero)
{
    auto poWorld = m_fn_poNewWorld();
    Draw3D_CAnimBuffer* poBuffer = poWorld->m_fn_poGetAnimBuffer();
    // No placement was added by hand when the scene was saved, yet one instance per animation is
    // expected, in the order of the animations. The check is an ASSERT because the loop
    // dereferences each instance.
    ASSERT_EQ(poWorld->m_fn_iGetNumInstances(), 3);
    for (int i = 0; i < 3; ++i)
    {
        Draw3D_CAnimInstance* poInstance = poWorld->m_fn_poGetInstance(i);
        EXPECT_EQ(poInstance->m_fn_iGetAnimIndex(), i);
        EXPECT_EQ(poInstance->m_fn_iGetLod(), 0);
        EXPECT_EQ(poInstance->m_fn_fGetTime(), 0.0f);
    }

    // Drawing a new instance: its world matrix, the frame selection, then level 0's modules
    // from the node after the level's own world matrix.
    Draw3D_CAnimInstance* poWalk = poWorld->m_fn_poGetInstance(0);
    Draw3D_CLod* poLevel0 = poBuffer->m_fn_poGetAnim(0)->m_fn_poGetLOD(0);
    MultiAPI_CCommand* poList = poWalk->m_fn_poGetDrawList();
    EXPECT_EQ(poList[0].code, MultiAPI_ECommand_SetWorldMatrix);
    EXPECT_EQ(poList[0].data, poWalk->m_fn_poGetWorldMatrix());
    EXPECT_EQ(poList[1].code, MultiAPI_ECommand_Callback);
    EXPECT_EQ(poList[2].code, MultiAPI_ECommand_Execute);
    // The jump goes to node 1 of the level's list. Entering at node 0 would run the level's own
    // matrix and replace the one the instance has just set.
    EXPECT_EQ(poList[2].data, &poLevel0->m_fn_poGetDrawList()[1]);
    // Running the list also runs the callback node, so the frame checked below is the one chosen
    // by the instance at time zero.
    m_oDevice.m_fn_vExecute(poList);
    EXPECT_EQ(m_oDevice.m_fn_vecCodes().front(), MultiAPI_ECommand_SetWorldMatrix);
    EXPECT_EQ(m_oDevice.m_fn_uiCount(MultiAPI_ECommand_DrawPrimitiveList), 1u);
    EXPECT_EQ(poLevel0->m_fn_poGetModule(0)->m_fn_iGetCurrentFrame(), 0);

    // Three placements of one animation share it, each with its own matrix.
    Msh_Scene* poScene = poBuffer->m_fn_poGetScene();
    for (int i = 0; i < 2; ++i)
    {
        Msh_CAnimationInstance* poPlacement = poScene->GetAnimationInstance(poScene->AddAnimationInstance());
        poPlacement->SetAnimationIndex(0);
        float afMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Element 12 of the flat matrix is m[3][0], the x translation, so the two added placements
        // stand at 10 and 20.
        afMatrix[12] = 10.0f * static_cast<float>(i + 1);
        poPlacement->SetMatrix(afMatrix);
    }
    // Placements added to the scene become instances only through this call. It starts over from
    // the whole scene: the result is 3 + 2 = 5 instances, not the old 3 plus another 5.
    poWorld->m_fn_vPlaceInstances();
    ASSERT_EQ(poWorld->m_fn_iGetNumInstances(), 5);
    // Instance 0 is the walk from the saved file, 1 and 2 are run and still, and the two
    // placements added above follow as 3 and 4.
    const int aiWalks[3] = {0, 3, 4};
    const float afX[3] = {0.0f, 10.0f, 20.0f};
    for (int i = 0; i < 3; ++i)
    {
        Draw3D_CAnimInstance* poInstance = poWorld->m_fn_poGetInstance(aiWalks[i]);
        EXPECT_EQ(poInstance->m_fn_poGetAnim(), poBuffer->m_fn_poGetAnim(0));
        EXPECT_EQ(poInstance->m_fn_poGetWorldMatrix()->m[3][0], afX[i]);
        // All three lists jump to the same node, so the geometry exists once however many
        // instances draw it.
        EXPECT_EQ(poInstance->m_fn_poGetDrawList()[2].data, &poLevel0->m_fn_poGetDrawList()[1]);
    }
    EXPECT_NE(poWorld->m_fn_poGetInstance(3)->m_fn_poGetWorldMatrix(), poWorld->m_fn_poGetInstance(4)->m_fn_poGetWorldMatrix());

    // The statistics sum the first levels: one quad module each, five instances.
    EXPECT_EQ(poWorld->m_fn_iGetNumElements(), 5);
    // A quad is two triangles with four corners, so five instances give 10 faces and 20 wedges.
    // Walk's other two levels and still's other three add nothing.
    EXPECT_EQ(poWorld->m_fn_iGetNumFaces(), 10);
    EXPECT_EQ(poWorld->m_fn_iGetNumWedges(), 20);
}

TEST_F(WorldTest, IndicesOutOfRangeAreReportedAndChangeNothing)
{
    auto poWorld = m_fn_poNewWorld();
    Draw3D_CAnimInstance* poWalk = poWorld->m_fn_poGetInstance(0);
    // A valid state that differs from the defaults is set first, so that a rejected call which
    // resets something is noticed as well as one which stores its argument.
    poWalk->m_fn_vSetAnim(0, 1.0f);
    poWalk->m_fn_vSetLod(2);
    // Valid indices are 0 to 2, so 3 is the first one outside. The time passed with it has to be
    // dropped too: 1.0 is expected afterwards, not 0.5.
    poWalk->m_fn_vSetAnim(3, 0.5f);
    EXPECT_TRUE(m_oLog.m_fn_bContains("_iAnim>=0&&_iAnim<m_poAnimBuffer->m_fn_iGetNumAnim()"));
    // Walk has levels 0 to 2, so this is one past the last; the level stays at 2 instead of being
    // clamped or reset.
    poWalk->m_fn_vSetLod(3);
    EXPECT_TRUE(m_oLog.m_fn_bContains("_iLOD>=0&&_iLOD<m_poAnimBuffer->m_fn_poGetAnim(m_iAnim)->m_fn_iGetNumLOD()"));
    poWalk->m_fn_vSetLod(-1);
    // Offsets 0 to 31 are accepted, which makes 32 the smallest rejected value.
    poWalk->m_fn_vSetLodOffset(32);
    EXPECT_TRUE(m_oLog.m_fn_bContains("_iLODOffset>=0&&_iLODOffset<32"));
    EXPECT_EQ(poWalk->m_fn_iGetAnimIndex(), 0);
    EXPECT_EQ(poWalk->m_fn_fGetTime(), 1.0f);
    EXPECT_EQ(poWalk->m_fn_iGetLod(), 2);
    EXPECT_EQ(poWalk->m_fn_iGetLodOffset(), 0);
    EXPECT_EQ(poWorld->m_fn_poGetInstance(3), nullptr);
    EXPECT_EQ(poWorld->m_fn_poGetInstance(-1), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("_iInstance>=0&&_iInstance<m_iNumInstance"));

    // An instance without an animation draws nothing; one without a buffer is reported.
    Draw3D_CAnimInstance oUnset(poWorld->m_fn_poGetAnimBuffer());
    SProjection oView;
    EXPECT_EQ(oUnset.m_fn_iDraw(&m_oDevice, oView.m_oProjection), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("3DEngine: Error on animation index."));
    oUnset.m_fn_vAdvance(0, 1.0f);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Animation not initialized: you should call SetAnim."));
    // A placement naming an animation the scene does not have: reported, drawn as nothing.
    Msh_Scene* poScene = poWorld->m_fn_poGetAnimBuffer()->m_fn_poGetScene();
    // The scene has animations 0 to 2. The placement accepts 9 without complaint; the index
    // matters only when the world places its instances.
    poScene->GetAnimationInstance(poScene->AddAnimationInstance())->SetAnimationIndex(9);
    poWorld->m_fn_vPlaceInstances();
    // The bad placement still takes up an instance, which keeps instance numbers in step with the
    // placements of the scene.
    ASSERT_EQ(poWorld->m_fn_iGetNumInstances(), 4);
    // Earlier commands are dropped so that the count below covers this one list alone.
    m_oDevice.m_vecRuns.clear();
    m_oDevice.m_fn_vExecute(poWorld->m_fn_poGetInstance(3)->m_fn_poGetDrawList());
    EXPECT_EQ(m_oDevice.m_fn_uiCount(MultiAPI_ECommand_DrawPrimitiveList), 0u);
    EXPECT_EQ(poWorld->m_fn_poGetInstance(3)->m_fn_poGetAnim(), nullptr);
    Draw3D_CAnimInstance oOrphan(nullptr);
    oOrphan.m_fn_vSetAnim(0, 0.0f);
    oOrphan.m_fn_vUpdateSphere();
    EXPECT_TRUE(m_oLog.m_fn_bContains("_poAnimBuffer"));
}

TEST_F(WorldTest, BadWorldsAreReportedAndEmpty)
{
    // A null name, a missing file, an animation without levels.
    Draw3D_CWorld oNull(nullptr, &m_oDevice, 4096, Draw3D_SAnimBufferArgs());
    EXPECT_TRUE(m_oLog.m_fn_bContains("3D Engine error : Null name for world MSH file."));
    EXPECT_EQ(oNull.m_fn_iGetNumInstances(), 0);
    Draw3D_CWorld oMissing("missing.msh", &m_oDevice, 4096, Draw3D_SAnimBufferArgs());
    EXPECT_EQ(oMissing.m_fn_iGetNumInstances(), 0);
    // With no levels the range of valid level numbers is empty, which shows in the log as a
    // minimum above its maximum.
    auto poHollow = m_fn_poNewWorld(m_fn_strSaveScene({{"hollow", 1.0f, 0}}, "hollow.msh").c_str());
    EXPECT_TRUE(m_oLog.m_fn_bContains("_iMin<=_iMax"));
    // The animation itself exists, so its placement still becomes an instance; only its drawing
    // and its statistics come out empty.
    ASSERT_EQ(poHollow->m_fn_iGetNumInstances(), 1);
    Draw3D_CAnimInstance* poInstance = poHollow->m_fn_poGetInstance(0);
    m_oDevice.m_vecRuns.clear();
    m_oDevice.m_fn_vExecute(poInstance->m_fn_poGetDrawList());
    EXPECT_EQ(m_oDevice.m_fn_uiCount(MultiAPI_ECommand_DrawPrimitiveList), 0u);
    // No expectation follows directly: the call exercises choosing a level where there is none to
    // choose.
    poInstance->m_fn_vSelectLodBySize(1.0f);
    EXPECT_EQ(poHollow->m_fn_iGetNumFaces(), 0);
}

TEST_F(WorldTest, TheLevelFollowsTheProjectedSizeAndTheOffset)
{
    auto poWorld = m_fn_poNewWorld();
    Draw3D_CAnimInstance* poInstance = poWorld->m_fn_poGetInstance(0);
    struct SCase
    {
        int m_iAnim, m_iOffset;
        float m_fSize;
        int m_iLod;
    };
    // walk has 3 levels, still 4, run 1.
    const SCase aoCases[] = {{0, 1, 2.0f, 1}, {0, 1, 0.05f, 2}, {0, 0, 2.0f, 0}, {0, 31, 2.0f, 2},
                             {2, 0, 1.0f, 0}, {2, 0, 0.1f, 3},  {2, 0, 0.5f, 1}, {1, 0, 0.01f, 0}};
    for (const SCase& roCase : aoCases)
    {
        // One instance serves all rows, so the animation and the offset are set again each time
        // before the level is chosen.
        poInstance->m_fn_vSetAnim(roCase.m_iAnim, 0.0f);
        poInstance->m_fn_vSetLodOffset(roCase.m_iOffset);
        poInstance->m_fn_vSelectLodBySize(roCase.m_fSize);
        EXPECT_EQ(poInstance->m_fn_iGetLod(), roCase.m_iLod) << roCase.m_iAnim << " size " << roCase.m_fSize;
        EXPECT_EQ(poInstance->m_fn_poGetCurrentLod(), poWorld->m_fn_poGetAnimBuffer()->m_fn_poGetAnim(roCase.m_iAnim)->m_fn_poGetLOD(roCase.m_iLod));
    }

    // Seen from in front: drawn at a level of its size; from behind: nothing.
    SProjection oView;
    // The loop left the instance on run, so walk is put back before drawing.
    poInstance->m_fn_vSetAnim(0, 0.0f);
    poInstance->m_fn_vSetLodOffset(0);
    m_oDevice.m_vecRuns.clear();
    EXPECT_EQ(poInstance->m_fn_iDraw(&m_oDevice, oView.m_oProjection), 1);
    // The placement does not scale, so the sphere in the world keeps the radius of the level's own
    // sphere.
    EXPECT_EQ(poInstance->m_fn_roGetSphere().m_fRadius, poInstance->m_fn_poGetAnim()->m_fn_poGetLOD(0)->m_fn_fGetRadius());
    EXPECT_EQ(m_oDevice.m_fn_uiCount(MultiAPI_ECommand_DrawPrimitiveList), 1u);
    // This writes straight into the live matrix. The camera stands at z = -10 and looks towards
    // the origin, so z = -100 lies 90 behind it. The next draw has to work out the sphere from the
    // matrix again; the one from the draw before would still be in view.
    poInstance->m_fn_poGetWorldMatrix()->m[3][2] = -100.0f;
    m_oDevice.m_vecRuns.clear();
    EXPECT_EQ(poInstance->m_fn_iDraw(&m_oDevice, oView.m_oProjection), 0);
    EXPECT_TRUE(m_oDevice.m_vecRuns.empty());
}

TEST_F(WorldTest, AdvancingPastTheEndGoesOnIntoTheNextAnimation)
{
    auto poWorld = m_fn_poNewWorld();
    Draw3D_CAnimInstance* poInstance = poWorld->m_fn_poGetInstance(0);
    struct SCase
    {
        int m_iAnim;
        float m_fTime;
        int m_iNext;
        float m_fDt;
        int m_iAnimAfter;
        float m_fTimeAfter;
    };
    // Time is advanced first and compared with the current duration. Whole periods of the current
    // animation are removed, and the rest becomes the time in the next one: 1.5 + 6.0 = 7.5, and
    // 7.5 less three times 2 is 1.5. Removing only one period would carry 5.5 into run, which
    // wraps to 2.5.
    const SCase aoCases[] = {
        {0, 1.5f, 1, 1.0f, 1, 0.5f},   // walk (2 s) into run (3 s)
        {0, 1.5f, 1, 0.25f, 0, 1.75f}, // still in walk
        {0, 1.5f, 1, 6.0f, 1, 1.5f},   // 7.5 s: three walks, then 1.5 into run
        {0, 1.5f, 2, 1.0f, 2, 0.0f},   // into still, which has no length: held at its start
        {2, 3.0f, 0, 5.0f, 2, 8.0f},   // still never ends
    };
    for (const SCase& roCase : aoCases)
    {
        poInstance->m_fn_vSetAnim(roCase.m_iAnim, roCase.m_fTime);
        poInstance->m_fn_vAdvance(roCase.m_iNext, roCase.m_fDt);
        EXPECT_EQ(poInstance->m_fn_iGetAnimIndex(), roCase.m_iAnimAfter) << roCase.m_fTime << " + " << roCase.m_fDt;
        EXPECT_FLOAT_EQ(poInstance->m_fn_fGetTime(), roCase.m_fTimeAfter) << roCase.m_fTime << " + " << roCase.m_fDt;
    }
    // The last row left the instance on still at 8.0. Still never ends, so the next animation
    // would not be entered, yet its index is checked all the same and the time stays at 8.0
    // instead of moving to 9.0.
    poInstance->m_fn_vAdvance(7, 1.0f);
    EXPECT_TRUE(m_oLog.m_fn_bContains("_iAnim>=0&&_iAnim<m_poAnimBuffer->m_fn_iGetNumAnim()"));
    EXPECT_FLOAT_EQ(poInstance->m_fn_fGetTime(), 8.0f);
}

TEST_F(WorldTest, ALoadedAnimationNoOneUsesIsLetGoOfAtTheSixtiethStep)
{
    auto poWorld = m_fn_poNewWorld();
    Draw3D_CAnimBuffer* poBuffer = poWorld->m_fn_poGetAnimBuffer();
    Draw3D_CAnim* poWalk = poBuffer->m_fn_poGetAnim(0);
    Draw3D_CAnim* poRun = poBuffer->m_fn_poGetAnim(1);
    // Uses counted so far are discarded, so the counts below come from this test alone.
    poBuffer->m_fn_vClearUseCounts();
    poWalk->m_fn_vAcquire();
    poRun->m_fn_vAcquire();
    // Each acquire adds one use even when the animation is already loaded.
    poRun->m_fn_vAcquire();
    EXPECT_EQ(poRun->m_iUseCount, 2);
    EXPECT_EQ(poWalk->m_bLoaded, 1);
    // Walk was used in this step, so its idle count has not begun and the first step of the loop
    // is its first idle one.
    poBuffer->m_fn_vIdleStep();
    // From now on walk is acquired in no step, run in every one.
    for (int iStep = 1; iStep <= 60; ++iStep)
    {
        // The order matters: the idle step judges an animation by the uses counted since the last
        // clear. Clearing after the acquire would make run look unused as well.
        poBuffer->m_fn_vClearUseCounts();
        poRun->m_fn_vAcquire();
        poBuffer->m_fn_vIdleStep();
        // Walk stays loaded through step 59 and is released in step 60 itself, not in the one
        // after.
        EXPECT_EQ(poWalk->m_bLoaded, iStep < 60 ? 1 : 0) << "step " << iStep;
    }
    // Releasing sets the idle count back to zero, so a later load starts a fresh sixty steps.
    EXPECT_EQ(poWalk->m_iIdleFrames, 0);
    EXPECT_EQ(poRun->m_bLoaded, 1);
    EXPECT_EQ(poRun->m_iIdleFrames, 0);
}

TEST_F(WorldTest, APackedAnimationIsUnpackedWhenAcquiredAndItsPositionsChecked)
{
    // A walk of one level whose quad module is packed, unpacked into buffers of its own.
    Msh_Scene oScene(&m_oBlock);
    Msh_CAnimation* poWalk = oScene.GetAnimation(oScene.AddAnimation("walk"));
    poWalk->SetDuration(2.0f);
    Msh_CAnimationLod* poSceneLod = fnAddLodModule(oScene, *poWalk, {{fnQuadElement(0.0f, 0.0f, 40.0f, 20.0f, 5.0f, 0xFFFF0000u)}},
                                                   MSH_WEDGE_DEFAULT_FORMAT, "Body", 0);
    poSceneLod->SetFrameRate(10.0f);
    // Packing happens before saving, so the file holds the packed form and the world has to unpack
    // it.
    poWalk->Compress(10, 8, 4);
    ASSERT_EQ(oScene.Save("packed.msh"), 0);

    // The device lends each vertex buffer locked from memory of its own, and says, as the
    // game's does, whether a list holds buffers.
    std::vector<std::vector<std::uint8_t>> vecLent;
    std::set<const void*> setHolding;
    // The handler is set before the world is built so that it also sees the commands run during
    // building. It refers to the two locals above; the world is declared after them and destroyed
    // first, so commands run while it is torn down still find them.
    m_oDevice.m_fnOnRun = [&vecLent, &setHolding](MultiAPI_CCommand& _roCommand) {
        // The cast is made before the command is known, and the pointer is used only in the cases
        // whose data is a primitive list. Stream2 carries a query and casts the data again.
        auto* poList = static_cast<MultiAPI_CPrimitiveList*>(_roCommand.data);
        switch (_roCommand.code)
        {
        case MultiAPI_ECommand_LockVertices:
            // The fill is deliberately not zero: untouched memory would otherwise read as (0, 0),
            // which is a genuine corner of the quad.
            vecLent.emplace_back(4096u, std::uint8_t{0xCD});
            poList->m_pLockedVertices = vecLent.back().data();
            break;
        case MultiAPI_ECommand_CreateBuffers:
        case MultiAPI_ECommand_CreateVertexBuffer:
            // Packed data gets its buffers from the unpacking steps only.
            if ((poList->m_i32Flags & DLC_Primitive_Unpacked) == 0)
                setHolding.insert(poList);
            break;
        case MultiAPI_ECommand_ReleaseBuffers:
        case MultiAPI_ECommand_ReleaseBuffers2: setHolding.erase(poList); break;
        case MultiAPI_ECommand_Stream2:
        {
            auto* poQuery = static_cast<MultiAPI_CStreamQuery*>(_roCommand.data);
            // The answer depends on the buffers created and released so far, so after a release
            // the same list is reported as holding none.
            poQuery->m_iAnswer = setHolding.count(poQuery->m_poList) != 0 ? 1 : 0;
            break;
        }
        default: break;
        }
    };
    auto poWorld = m_fn_poNewWorld("packed.msh");
    Draw3D_CAnim* poAnim = poWorld->m_fn_poGetAnimBuffer()->m_fn_poGetAnim(0);
    ASSERT_NE(poAnim, nullptr);
    Draw3D_CModule* poModule = poAnim->m_fn_poGetLOD(0)->m_fn_poGetModule(0);
    ASSERT_EQ(poModule->m_fn_eGetVBCompression(), e_3DCompressionInLocalVB);

    // The counts of unlocks and releases below begin here, after the commands of building the
    // world.
    m_oDevice.m_vecRuns.clear();
    poAnim->m_fn_vAcquire();
    EXPECT_EQ(poAnim->m_bLoaded, 1);
    // Exactly one buffer also shows that building the world locked none: unpacking waits for the
    // first acquire.
    ASSERT_EQ(vecLent.size(), 1u);
    EXPECT_EQ(m_oDevice.m_fn_uiCount(MultiAPI_ECommand_UnlockVertices), 1u);
    // The corners come back within the packing's precision, each checked against the box.
    const std::size_t uiWedge = static_cast<std::size_t>(Msh_fnGetWedgeSize(MSH_WEDGE_DEFAULT_FORMAT));
    const float afCorners[4][2] = {{0.0f, 0.0f}, {40.0f, 0.0f}, {40.0f, 20.0f}, {0.0f, 20.0f}};
    for (std::size_t w = 0; w < 4; ++w)
    {
        float afPosition[3];
        // The position is read from the first three floats of each wedge, stepping by the size of
        // the wedge format. Copying the bytes avoids reading floats through a pointer into a byte
        // buffer.
        std::memcpy(afPosition, vecLent[0].data() + w * uiWedge, sizeof(afPosition));
        bool bCorner = false;
        // Each vertex may match any corner, because the order in which unpacking writes them is
        // not part of what is checked.
        for (const auto& roCorner : afCorners)
            bCorner = bCorner || (std::fabs(afPosition[0] - roCorner[0]) < 0.1f && std::fabs(afPosition[1] - roCorner[1]) < 0.1f);
        EXPECT_TRUE(bCorner) << w << ": " << afPosition[0] << ", " << afPosition[1];
        EXPECT_NEAR(afPosition[2], 5.0f, 0.1f);
    }
    EXPECT_FALSE(m_oLog.m_fn_bContains("point not in bounding box"));

    // A second user unpacks nothing more; sixty idle steps let go of the buffers.
    poAnim->m_fn_vAcquire();
    // The second acquire finds the animation loaded and only adds a use.
    EXPECT_EQ(vecLent.size(), 1u);
    for (int iStep = 0; iStep < 60; ++iStep)
    {
        // The first clear drops the two uses above, so all sixty steps count as idle.
        poWorld->m_fn_poGetAnimBuffer()->m_fn_vClearUseCounts();
        poWorld->m_fn_poGetAnimBuffer()->m_fn_vIdleStep();
    }
    EXPECT_EQ(poAnim->m_bLoaded, 0);
    // Either release command is accepted, but the two together must have run just once for the
    // single module.
    EXPECT_EQ(m_oDevice.m_fn_uiCount(MultiAPI_ECommand_ReleaseBuffers) + m_oDevice.m_fn_uiCount(MultiAPI_ECommand_ReleaseBuffers2), 1u);

    // Positions that leave the module's box (here the box is moved away) are reported as they
    // are unpacked, once per element.
    poModule->m_fn_poGetSceneModule()->SetBoundingBox(100.0f, 100.0f, 100.0f, 101.0f, 101.0f, 101.0f);
    // The buffers were released above, so this acquire unpacks again and a second buffer is lent.
    poAnim->m_fn_vAcquire();
    EXPECT_EQ(vecLent.size(), 2u);
    // Three messages are one for each axis of a single vertex. Checking stops at the first bad
    // vertex; going on through all four corners would give twelve.
    EXPECT_EQ(m_oLog.m_fn_uiCount("point not in bounding box for module Body in MSH packed.msh"), 3u);
}

TEST_F(WorldTest, NamesAreLookedUpExactly)
{
    auto poWorld = m_fn_poNewWorld();
    Draw3D_CAnimBuffer* poBuffer = poWorld->m_fn_poGetAnimBuffer();
    EXPECT_EQ(poBuffer->m_fn_iGetAnimIndex("run"), 1);
    // Case counts in the comparison: a name that differs only in its first letter gives -1 and a
    // message, not the nearest match.
    EXPECT_EQ(poBuffer->m_fn_iGetAnimIndex("Run"), -1);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Cannot find anim Run in anim buffer world.msh."));
    Draw3D_CAnim* poWalk = poBuffer->m_fn_poGetAnim(0);
    EXPECT_EQ(poWalk->m_fn_iGetModuleIndex("Body"), 0);
    EXPECT_EQ(poWalk->m_fn_iGetModuleIndex("body"), -1);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Cannot find module body in anim walk."));
}

TEST_F(WorldTest, LightScenesAreSharedWithTheModules)
{
    auto poWorld = m_fn_poNewWorld();
    // The second scene has its own file name, so both worlds exist side by side, each with its own
    // light kit.
    auto poOther = m_fn_poNewWorld(m_fn_strSaveScene({{"lamp", 1.0f, 1}}, "other.msh").c_str());
    Draw3D_CAnimBuffer* poBuffer = poWorld->m_fn_poGetAnimBuffer();
    // The last level of the last animation is sampled, which an assignment stopping at the first
    // level or animation would not reach.
    Draw3D_CModule* poModule = poBuffer->m_fn_poGetAnim(2)->m_fn_poGetLOD(3)->m_fn_poGetModule(0);
    poOther->m_fn_poGetAnimBuffer()->m_fn_poGetLightKit()->m_oLightScene.m_iNumLights = 2;
    poBuffer->m_fn_vAssignLightSceneFrom(poOther->m_fn_poGetAnimBuffer());
    // The module's record holds the address of the other buffer's light scene, not a copy, so that
    // buffer has to live for as long as the record points to it.
    EXPECT_EQ(poModule->m_fn_roGetLightRecord().m_pvLightScene, &poOther->m_fn_poGetAnimBuffer()->m_fn_poGetLightKit()->m_oLightScene);
    EXPECT_EQ(poModule->m_fn_roGetLightRecord().m_ai32Used[1], 1);
    // With two lights, entries 0 and 1 are in use and entry 2 is the first unused one.
    EXPECT_EQ(poModule->m_fn_roGetLightRecord().m_ai32Used[2], 0);
    poWorld->m_fn_vAssignSecondLightScene();
    // The world's own second light scene replaces the borrowed one, so from here on the record no
    // longer depends on the other world.
    EXPECT_EQ(poModule->m_fn_roGetLightRecord().m_pvLightScene, &poBuffer->m_fn_poGetLightKit()->m_oSecondLightScene);
    EXPECT_EQ(poModule->m_fn_roGetLightRecord().m_ai32Used[1], 1);
    poBuffer->m_fn_vAssignLightSceneFrom(nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Bad anim buffer"));
}

TEST_F(WorldTest, ModulesGiveTheirMatrixAtATimeAndTwoAttachmentSlots)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CAnimationLod* poSceneLod = fnAddMeshModule(oScene, {{fnQuadElement(0, 0, 1, 1, 0, 0xFFFFFFFFu)}});
    // This box, 0 to 1 in x and y and flat in z, is the one the vertex checks at the end of the
    // test measure against.
    poSceneLod->GetModule(0)->SetBoundingBox(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    Msh_CAnimation* poTurning = oScene.GetAnimation(oScene.AddAnimation("turning"));
    Msh_CAnimationLod* poTurningLod = poTurning->GetLod(poTurning->AddLod(0));
    poTurningLod->SetFrameRate(24.0f);
    Msh_CModule* poTurningModule = poTurningLod->GetModule(poTurningLod->AddModule("turning"));
    poTurningModule->SetFrameType(Msh_EFrameType_MATRIX);
    for (int i = 0; i < 10; ++i)
    {
        Basic_CMatrix oMatrix;
        // The x translation equals the frame number, so reading it back tells which frame was
        // picked.
        oMatrix.m[3][0] = static_cast<float>(i);
        poTurningModule->AddFrameMatrix(&oMatrix.m[0][0]);
    }
    Draw3D_SBuildContext oContext;
    oContext.m_poDevice = &m_oDevice;
    // The level is built straight from the scene, without an owning animation; the context
    // supplies the device.
    Draw3D_CLod oTurning(nullptr, *poTurningLod, oContext);
    // trunc(1.05 x 24) = 25, 25 mod 10; the drawn frame is not moved.
    const Basic_CMatrix* poMatrix = oTurning.m_fn_poGetModule(0)->m_fn_poGetMatrix(1.05f);
    ASSERT_NE(poMatrix, nullptr);
    EXPECT_EQ(poMatrix->m[3][0], 5.0f);
    // Asking for the matrix at a time is a pure lookup: the current frame is still 0 afterwards.
    EXPECT_EQ(oTurning.m_fn_poGetModule(0)->m_fn_poGetCurrentMatrix()->m[3][0], 0.0f);

    Draw3D_CLod oLod(nullptr, *poSceneLod, oContext);
    Draw3D_CModule* poModule = oLod.m_fn_poGetModule(0);
    // The two slots are nodes 4 and 5 of the module's own draw list, so whatever is hung there
    // runs as part of drawing the module.
    EXPECT_EQ(poModule->m_fn_poGetAttachmentSlot(0), &poModule->m_fn_poGetDrawList()[4]);
    EXPECT_EQ(poModule->m_fn_poGetAttachmentSlot(1), &poModule->m_fn_poGetDrawList()[5]);
    EXPECT_EQ(poModule->m_fn_poGetAttachmentSlot(2), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("_iMeshIndex>=0&&_iMeshIndex<=1"));

    // The attachment callback hangs the target's list in the matrix module's slot, keeping the
    // slot's link on; without a target it empties the slot; without a matrix module it does nothing.
    Draw3D_CModule* poTurningModule2 = oTurning.m_fn_poGetModule(0);
    MultiAPI_CCommand* poSlot = poTurningModule2->m_fn_poGetAttachmentSlot(1);
    // The link is remembered because the callback rewrites the node's command and data in the
    // middle of a linked list; losing the link would cut off every node behind it.
    MultiAPI_CCommand* poNext = poSlot->next;
    Draw3D_CAttachmentCallback oAttach;
    oAttach.m_poTargetModule = poModule;
    oAttach.m_iSlot = 1;
    oAttach.m_fn_vCallback();
    // Only the target and the slot number are set so far. With no matrix module there is no list
    // to change, so the slot is still empty.
    EXPECT_EQ(poSlot->code, MultiAPI_ECommand_None);
    oAttach.m_poMatrixModule = poTurningModule2;
    oAttach.m_fn_vCallback();
    EXPECT_EQ(poSlot->code, MultiAPI_ECommand_Execute);
    EXPECT_EQ(poSlot->data, poModule->m_fn_poGetDrawList());
    EXPECT_EQ(poSlot->next, poNext);
    // This has to be checked before the module without matrices is tried below, since the log
    // keeps its messages and that case produces this very one.
    EXPECT_FALSE(m_oLog.m_fn_bContains("Error in set module callback"));
    oAttach.m_poTargetModule = nullptr;
    oAttach.m_fn_vCallback();
    EXPECT_EQ(poSlot->code, MultiAPI_ECommand_None);
    EXPECT_EQ(poSlot->data, nullptr);
    EXPECT_EQ(poSlot->next, poNext);
    // A matrix module without matrices is reported.
    Msh_CAnimation* poBare = oScene.GetAnimation(oScene.AddAnimation("bare"));
    Msh_CAnimationLod* poBareLod = poBare->GetLod(poBare->AddLod(0));
    // No frame type or frame matrix is given, so asking for a matrix at any time yields null,
    // which is the case the callback has to catch.
    poBareLod->AddModule("bare");
    Draw3D_CLod oBare(nullptr, *poBareLod, oContext);
    Draw3D_CAttachmentCallback oWithoutMatrix;
    oWithoutMatrix.m_poMatrixModule = oBare.m_fn_poGetModule(0);
    oWithoutMatrix.m_poTargetModule = poTurningModule2;
    ASSERT_EQ(oBare.m_fn_poGetModule(0)->m_fn_poGetMatrix(0.0f), nullptr);
    oWithoutMatrix.m_fn_vCallback();
    EXPECT_TRUE(m_oLog.m_fn_bContains("Error in set module callback"));

    // Unpacked positions outside the box widened by 10, or not numbers, are reported.
    const Draw3D_CElement* poElement = poModule->m_fn_poGetElement(0);
    // Widened by 10, the box runs from -10 to 11 in x and y and from -10 to 10 in z, so 10.5 and
    // -9.5 are both just inside.
    const float afInside[3] = {10.5f, -9.5f, 0.0f};
    // Two coordinates fail, x with 11.5 above 11 and z with -10.5 below -10, and each gives its
    // own message, hence the count of two.
    const float afOutside[3] = {11.5f, 0.0f, -10.5f};
    // Comparisons with NaN are false, so a plain range test could let it through; it is recognised
    // separately and has a message of its own.
    const float afNaN[3] = {0.0f, std::nanf(""), 0.0f};
    EXPECT_TRUE(poElement->m_fn_bCheckDecodedVertex(afInside));
    EXPECT_FALSE(poElement->m_fn_bCheckDecodedVertex(afOutside));
    EXPECT_EQ(m_oLog.m_fn_uiCount("point not in bounding box for module module in MSH"), 2u);
    EXPECT_FALSE(poElement->m_fn_bCheckDecodedVertex(afNaN));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Error while reading wedges for module module in MSH"));
}

TEST_F(WorldTest, AnImposterFacesItsViewerAndIsRenderedIntoItsTexture)
{
    auto poWorld = m_fn_poNewWorld();
    Draw3D_CLod* poLod = poWorld->m_fn_poGetAnimBuffer()->m_fn_poGetAnim(0)->m_fn_poGetLOD(0);
    Draw3D_CModule* poModule = poLod->m_fn_poGetModule(0);

    // A texture that does not load leaves the imposter off.
    poModule->m_fn_vSetUpImposter();
    EXPECT_EQ(poModule->m_bUseImposter, 0);
    ASSERT_NE(poModule->m_fn_poGetImposter(), nullptr);
    EXPECT_STREQ(poModule->m_fn_poGetImposter()->m_oTexture.m_fn_szGetName(), "Textures/FX/lac01.tga");
    // Nor does one the device holds empty (its picture missing).
    m_oDevice.m_fnOnRun = [](MultiAPI_CCommand& _roCommand) {
        if (_roCommand.code == MultiAPI_ECommand_LoadTexture)
            static_cast<MultiAPI_CTexture*>(_roCommand.data)->m_iDeviceHandle = 4;
    };
    poModule->m_fn_vSetUpImposter();
    EXPECT_EQ(poModule->m_bUseImposter, 0);

    m_oDevice.m_fnOnRun = [](MultiAPI_CCommand& _roCommand) {
        if (_roCommand.code == MultiAPI_ECommand_LoadTexture)
        {
            MultiAPI_CTexture* poTexture = static_cast<MultiAPI_CTexture*>(_roCommand.data);
            poTexture->m_iDeviceHandle = 5;
            poTexture->m_iWidth = poTexture->m_iHeight = 64;
        }
    };
    m_oDevice.m_vecRuns.clear();
    // A setup that failed can be repeated: the same module switches its imposter on once the
    // texture loads.
    poModule->m_fn_vSetUpImposter();
    ASSERT_EQ(poModule->m_bUseImposter, 1);
    EXPECT_EQ(m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{MultiAPI_ECommand_LoadTexture, MultiAPI_ECommand_CreateVertexFormat}));
    Draw3D_CImposter& roImposter = *poModule->m_fn_poGetImposter();
    EXPECT_EQ(roImposter.m_oBillboard.m_iVertexCount, 4);
    EXPECT_EQ(roImposter.m_oBillboard.m_iPrimitiveCount, 2);

    // The billboard of a unit sphere at the origin seen from (0, 0, -10).
    const Basic_CVector oCentre = poLod->m_fn_roGetCenter();
    const float fRadius = poLod->m_fn_fGetRadius();
    Basic_CMatrix oViewer;
    oViewer.m_fn_vSetIdentity();
    // Row 3 of the viewer matrix is its position, ten radii in front of the centre along z.
    oViewer.m_fn_vSetRow(3, oCentre + Basic_CVector(0.0f, 0.0f, -10.0f * fRadius));
    poModule->m_fn_vBuildBillboard(&oViewer);
    const MultiAPI_CVertex2DUT& roFirst = roImposter.m_aoVertices[0];
    // The billboard reaches 1.02 radii from the centre, slightly beyond the sphere. The viewer
    // looks along z, so all of its extent lies in x and y and its depth is that of the centre.
    EXPECT_NEAR((roFirst.x - oCentre.x) / fRadius, -1.02f, 1e-5f);
    EXPECT_NEAR((roFirst.y - oCentre.y) / fRadius, 1.02f, 1e-5f);
    EXPECT_NEAR(roFirst.z - oCentre.z, 0.0f, 1e-4f);
    EXPECT_EQ(roImposter.m_aoVertices[3].u, 1.0f);
    EXPECT_EQ(roImposter.m_aoVertices[3].v, 1.0f);

    // Rendering: into the texture, cleared, drawn through its own camera, then back.
    m_oDevice.m_vecRuns.clear();
    // The imposter is still dirty from its setup, so this call really renders. The commands come
    // in pairs, with the 3D state and the render target both closed again in reverse order.
    poModule->m_fn_vRenderImposter(oViewer);
    const std::vector<std::int32_t> vecRender = {MultiAPI_ECommand_BeginRenderTarget, MultiAPI_ECommand_Clear,
                                                 MultiAPI_ECommand_Enable3DState,   MultiAPI_ECommand_SetProjection,
                                                 MultiAPI_ECommand_SetView,         MultiAPI_ECommand_SetWorldMatrix,
                                                 MultiAPI_ECommand_None,            MultiAPI_ECommand_DrawPrimitiveList,
                                                 MultiAPI_ECommand_Disable3DState,  MultiAPI_ECommand_EndRenderTarget};
    EXPECT_EQ(m_oDevice.m_fn_vecCodes(), vecRender);
    EXPECT_EQ(roImposter.m_bValid, 1);
    EXPECT_EQ(roImposter.m_bDirty, 0);
    // The scale is the viewer's distance over the radius, 10 to 1, which makes the sphere fill the
    // texture.
    EXPECT_FLOAT_EQ(roImposter.m_oProjection.m[0][0], 10.0f);
    EXPECT_FLOAT_EQ(roImposter.m_oProjection.m[2][3], 1.0f);
    // Nothing more while it is clean.
    m_oDevice.m_vecRuns.clear();
    // The clean flag alone decides here: the viewer is the same as before and no command at all is
    // run.
    poModule->m_fn_vRenderImposter(oViewer);
    EXPECT_TRUE(m_oDevice.m_vecRuns.empty());
    // Seen from where it was rendered there is no angle; from the side the sphere's depth is
    // seen across.
    EXPECT_NEAR(poModule->m_fn_fGetVerticalAngle(oViewer.m_fn_oGetRow(3)), 0.0f, 1e-3f);
    EXPECT_NEAR(poModule->m_fn_fGetHorizontalAngle(oViewer.m_fn_oGetRow(3)), 0.0f, 1e-3f);
    // From ten radii to the side, the sphere's depth spans twice atan(1 / 10), about 0.199
    // radians.
    EXPECT_NEAR(poModule->m_fn_fGetVerticalAngle(oCentre + Basic_CVector(10.0f * fRadius, 0.0f, 0.0f)), 2.0f * std::atan(0.1f), 1e-3f);
}

TEST_F(WorldTest, TheDrawCallbackShowsTheBillboardOnlyFarAway)
{
    auto poWorld = m_fn_poNewWorld();
    Draw3D_CModule* poModule = poWorld->m_fn_poGetAnimBuffer()->m_fn_poGetAnim(1)->m_fn_poGetLOD(0)->m_fn_poGetModule(0);
    m_oDevice.m_fnOnRun = [](MultiAPI_CCommand& _roCommand) {
        if (_roCommand.code == MultiAPI_ECommand_LoadTexture)
        {
            MultiAPI_CTexture* poTexture = static_cast<MultiAPI_CTexture*>(_roCommand.data);
            poTexture->m_iDeviceHandle = 1;
            poTexture->m_iWidth = poTexture->m_iHeight = 64;
        }
    };
    poModule->m_fn_vSetUpImposter();
    ASSERT_EQ(poModule->m_bUseImposter, 1);
    // The recorder's view state is the identity: the viewer stands at the origin, close.
    m_oDevice.m_vecRuns.clear();
    // The callback is called directly instead of through a draw list, so the recorded commands are
    // its own.
    poModule->m_fn_vCallback();
    EXPECT_EQ(m_oDevice.m_fn_uiCount(MultiAPI_ECommand_DrawPrimitiveList), 1u);
    // Switching the 3D state off belongs to the billboard path, so its absence shows that the
    // single draw was the real mesh.
    EXPECT_EQ(m_oDevice.m_fn_uiCount(MultiAPI_ECommand_Disable3DState), 0u);

    // Far away without a picture: marked for rendering, nothing drawn; with one: the billboard.
    class CFarDevice : public FakeDevice
    {
    public:
        // The draw callback takes the viewer's position from the device's view state, so
        // overriding this is enough to move the viewer 5000 away along z.
        void m_fn_vGetViewState(void* _pData) override
        {
            Basic_CMatrix* poView = static_cast<Basic_CMatrix*>(_pData);
            poView->m_fn_vSetIdentity();
            poView->m_fn_vSetRow(3, Basic_CVector(0.0f, 0.0f, 5000.0f));
        }
    };
    // Declared before the level built on it, so the device outlives the module that uses it.
    CFarDevice oFar;
    oFar.m_fn_vSet3DStateActive(true);
    // The context is copied, and further down only its device is exchanged, so the other module
    // keeps its own.
    Draw3D_SBuildContext oContext = poModule->m_fn_roGetContext();
    Draw3D_CImposter& roImposter = *poModule->m_fn_poGetImposter();
    roImposter.m_bDirty = 0;
    Msh_Scene oScene(&m_oBlock);
    Msh_CAnimationLod* poSceneLod = fnAddMeshModule(oScene, {{fnQuadElement(0, 0, 1, 1, 0, 0xFFFFFFFFu)}});
    oContext.m_poDevice = &oFar;
    Draw3D_CLod oLod(nullptr, *poSceneLod, oContext);
    Draw3D_CModule* poFarModule = oLod.m_fn_poGetModule(0);
    // The handler has to be in place before the setup, or the texture would not load and the
    // imposter would stay off. It captures nothing, so the copy stands on its own.
    oFar.m_fnOnRun = m_oDevice.m_fnOnRun;
    poFarModule->m_fn_vSetUpImposter();
    // Setup leaves the imposter dirty. Clearing the flag here means that the 1 found after the
    // callback was set by the callback.
    poFarModule->m_fn_poGetImposter()->m_bDirty = 0;
    oFar.m_vecRuns.clear();
    poFarModule->m_fn_vCallback();
    EXPECT_TRUE(oFar.m_vecRuns.empty());
    EXPECT_EQ(poFarModule->m_fn_poGetImposter()->m_bDirty, 1);
    // Set by hand in place of a real rendering, since the callback asks only whether there is a
    // picture.
    poFarModule->m_fn_poGetImposter()->m_bValid = 1;
    poFarModule->m_fn_vCallback();
    // The billboard is drawn with the 3D state off, and the state is switched on again afterwards
    // so that whatever is drawn next finds it as it was.
    EXPECT_EQ(oFar.m_fn_vecCodes(), (std::vector<std::int32_t>{MultiAPI_ECommand_Disable3DState, MultiAPI_ECommand_SetMaterial,
                                                                MultiAPI_ECommand_DrawPrimitiveList, MultiAPI_ECommand_Enable3DState}));
    EXPECT_EQ(oFar.m_vecRuns[2].m_pData, &poFarModule->m_fn_poGetImposter()->m_oBillboard);
}
