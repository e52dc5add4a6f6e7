// Actors: key-frame tracks and their cycles, sequences blended and cross-faded by the controller
// manager, skinning of a two-bone mesh, actor files, copies of an actor, and the stream kinds of
// animation and skins, good and damaged.
#include "scene/ActorManager.h"
#include "scene/KeyframeController.h"
#include "scene/Node.h"
#include "scene/Stream.h"
#include "scene/TriShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>

namespace
{
// Builds small scenes and animations in code, plays them through an actor manager or a key-frame
// controller, and checks bones, blend shares and skinned vertices against numbers worked out by
// hand. The rig helpers supply a skinned two-bone mesh and two sequences, which the tests animate,
// stream, damage or write out as actor files. Where skinned or world results are checked, the
// actor is updated first, which poses the bones, and the model root second, which brings the world
// transforms up to date. A new or reset actor counts its sequences from its first Update, so tests
// make one such call before the time they care about. The file tests write fixed names into the
// working directory.
constexpr float g_fHalfPi = std::numbers::pi_v<float> / 2.0f;

// The tolerance absorbs the rounding of sines, cosines and blending; the label tells which of
// several checks failed.
void SceneActor_fnExpectNear(const Scene_CPoint3& _roActual, const Scene_CPoint3& _roExpected, const char* _szWhat)
{
    EXPECT_NEAR(_roActual.x, _roExpected.x, 1e-5f) << _szWhat;
    EXPECT_NEAR(_roActual.y, _roExpected.y, 1e-5f) << _szWhat;
    EXPECT_NEAR(_roActual.z, _roExpected.z, 1e-5f) << _szWhat;
}

// The caller takes charge of the new object by passing it to a track or holding it in a
// Scene_TPointer.
Scene_CKeyframeData* SceneActor_fnTranslation(std::vector<Scene_TKey<Scene_CPoint3>> _vecKeys)
{
    auto* poData = new Scene_CKeyframeData();
    poData->m_vecTranslate = std::move(_vecKeys);
    return poData;
}

// The id is the key by which an actor later finds the sequence; the name is not used for that in
// these tests.
Scene_CControllerSequence* SceneActor_fnSequence(std::uint32_t _uiId, const char* _szName, float _fLength, Scene_ECycle _eCycle)
{
    auto* poSequence = new Scene_CControllerSequence();
    poSequence->SetId(_uiId);
    poSequence->SetName(_szName);
    poSequence->SetLength(_fLength);
    poSequence->SetCycle(_eCycle);
    return poSequence;
}

// A model of two bones in a row along x ("Bone0" at the origin, "Bone1" at 1 under it) and a
// mesh skinned to them: vertex 0 at 0.5 on bone 0, vertex 1 at 2 on bone 1, vertex 2 at 1.5
// half on each, and vertex 3 on none.
struct SRig
{
    // Holds the whole tree. The two pointers below point into it without holding anything, so they
    // are valid as long as the root is.
    Scene_TPointer<Scene_CNode> m_spRoot;
    Scene_CNode* m_poBone1 = nullptr;
    Scene_CTriShape* m_poMesh = nullptr;
};
SRig SceneActor_fnMakeRig()
{
    SRig oRig;
    oRig.m_spRoot = new Scene_CNode();
    oRig.m_spRoot->SetName("Rider");
    auto* poBone0 = new Scene_CNode();
    poBone0->SetName("Bone0");
    oRig.m_poBone1 = new Scene_CNode();
    oRig.m_poBone1->SetName("Bone1");
    // Relative to Bone0, so whatever moves Bone0 carries Bone1 along.
    oRig.m_poBone1->SetTranslate({1.0f, 0.0f, 0.0f});
    poBone0->AttachChild(oRig.m_poBone1);
    oRig.m_spRoot->AttachChild(poBone0);

    auto* poData = new Scene_CTriShapeData();
    // Positions in the bind pose, with one normal for each. The first three normals point along y,
    // so a turn about z shows in them.
    poData->SetVertices({{0.5f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}},
                        {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}});
    poData->SetTriangles({{0, 1, 2}, {1, 2, 3}});
    oRig.m_poMesh = new Scene_CTriShape(poData);
    oRig.m_poMesh->SetName("Body");
    oRig.m_spRoot->AttachChild(oRig.m_poMesh);

    Scene_CSkinData::SBone oBone0;
    // The two quarters add up to 0.5, which with Bone1's 0.5 gives vertex 2 a total weight of 1.
    oBone0.m_vecWeights = {{0, 1.0f}, {2, 0.25f}, {2, 0.25f}}; // vertex 2 named twice: merged
    Scene_CSkinData::SBone oBone1;
    // Undoes Bone1's place in the bind pose: vertex 1 at x = 2 becomes 1 in the bone's space, and
    // the unmoved bone puts it back at 2. Bone0 stands at the origin and needs no such offset.
    oBone1.m_oSkinToBone.m_oTranslate = {-1.0f, 0.0f, 0.0f};
    oBone1.m_vecWeights = {{2, 0.5f}, {1, 1.0f}};
    auto* poSkinData = new Scene_CSkinData(Scene_CTransform(), {oBone0, oBone1});
    // The node list must follow the order of the bone data, since position in the list is what
    // pairs a node with its weights.
    oRig.m_poMesh->SetSkinInstance(new Scene_CSkinInstance(poSkinData, oRig.m_spRoot.get(), {poBone0, oRig.m_poBone1}));
    return oRig;
}

// "Bend" turns Bone1 from 0 to 90° about z over 1 s; "Slide" moves Bone0 from 0 to 2 along y
// over 2 s.
std::vector<Scene_TPointer<Scene_CControllerSequence>> SceneActor_fnRigSequences()
{
    auto* poTurn = new Scene_CKeyframeData();
    // Rotation keys alone: the track leaves Bone1's translation as the rig set it, and the
    // expected positions below rely on that.
    poTurn->m_vecRotate = {{0.0f, Scene_CQuaternion()}, {1.0f, Scene_CQuaternion::s_fn_oFromAngleAxis(g_fHalfPi, {0.0f, 0.0f, 1.0f})}};
    Scene_CControllerSequence* poBend = SceneActor_fnSequence(0, "Bend", 1.0f, Scene_eCycleClamp);
    poBend->AddTrack("Bone1", poTurn);
    Scene_CControllerSequence* poSlide = SceneActor_fnSequence(1, "Slide", 2.0f, Scene_eCycleLoop);
    poSlide->AddTrack("Bone0", SceneActor_fnTranslation({{0.0f, {0.0f, 0.0f, 0.0f}}, {2.0f, {0.0f, 2.0f, 0.0f}}}));
    return {poBend, poSlide};
}

// Deforms straight from the bind positions into a new list, bypassing the copy kept per frame, so
// each call shows the current pose. Normals are left out by passing null for both their source and
// their target.
std::vector<Scene_CPoint3> SceneActor_fnSkinned(const SRig& _roRig)
{
    const Scene_CGeometryData& roData = *_roRig.m_poMesh->GetModelData();
    std::vector<Scene_CPoint3> vecOut(roData.m_vecPositions.size());
    _roRig.m_poMesh->GetSkinInstance()->Deform(roData.m_vecPositions.data(), nullptr, roData.GetVertexCount(), vecOut.data(), nullptr);
    return vecOut;
}

void SceneActor_fnWriteText(const char* _szFile, const std::string& _strText)
{
    // Binary mode keeps the bytes exactly as given, without newline translation.
    std::ofstream oFile(_szFile, std::ios::binary);
    oFile << _strText;
}

// Either the object or the sequence may be null and is then left out. A failed ASSERT returns from
// this helper only, so the calling test carries on with the file missing.
void SceneActor_fnSaveFile(const char* _szFile, Scene_CObject* _poObject, Scene_CControllerSequence* _poSequence = nullptr)
{
    Scene_CStream oStream;
    if (_poObject != nullptr)
        oStream.InsertObject(_poObject);
    if (_poSequence != nullptr)
        oStream.InsertSequence(_poSequence);
    ASSERT_TRUE(oStream.Save(_szFile)) << oStream.GetLastError();
}

// Writes "Rider.scn", "Bend.kf", "Slide.kf" and "Rider.kfm" naming them.
void SceneActor_fnWriteActorFiles()
{
    const SRig oRig = SceneActor_fnMakeRig();
    const auto vecSequences = SceneActor_fnRigSequences();
    SceneActor_fnSaveFile("Rider.scn", oRig.m_spRoot.get());
    SceneActor_fnSaveFile("Bend.kf", nullptr, vecSequences[0].get());
    SceneActor_fnSaveFile("Slide.kf", nullptr, vecSequences[1].get());
    // The ids 7 and 8 differ on purpose from the 0 and 1 stored in the sequence files, which lets
    // a test see that the actor file's ids win.
    SceneActor_fnWriteText("Rider.kfm", "<Actor model=\"Rider.scn\" crossfade=\"0.5\">\n"
                                        "  <Sequence id=\"7\" name=\"Bend\" file=\"Bend.kf\"/>\n"
                                        "  <Sequence id=\"8\" name=\"Slide\" file=\"Slide.kf\"/>\n"
                                        "</Actor>\n");
}
} // namespace

TEST(SceneActor, TwoBoneMeshFollowsItsSecondBoneHalfWayThroughTheTurn)
{
    SRig oRig = SceneActor_fnMakeRig();
    Scene_TPointer<Scene_CActorManager> spActor = Scene_CActorManager::Create(oRig.m_spRoot.get(), SceneActor_fnRigSequences());
    ASSERT_TRUE(spActor);
    ASSERT_TRUE(spActor->SetTargetAnimation(0));
    // Starts the sequence at time 0; the next call at 0.5 is then half of the one-second turn,
    // 45°.
    spActor->Update(0.0f);
    spActor->Update(0.5f);
    oRig.m_spRoot->Update(0.5f, false);

    // Bone1 stands at (1, 0, 0) turned 45°: a point d along its x lies at 1 + d (cos 45°, sin 45°).
    const float c = std::cos(g_fHalfPi / 2.0f);
    const std::vector<Scene_CPoint3> vecSkinned = SceneActor_fnSkinned(oRig);
    SceneActor_fnExpectNear(vecSkinned[0], {0.5f, 0.0f, 0.0f}, "on bone 0");
    SceneActor_fnExpectNear(vecSkinned[1], {1.0f + c, c, 0.0f}, "on bone 1");
    // Bone 0 leaves the vertex at 1.5, and Bone1, with d = 0.5, puts it at about (1.354, 0.354).
    // Half of each gives about (1.427, 0.177).
    SceneActor_fnExpectNear(vecSkinned[2], {0.5f * 1.5f + 0.5f * (1.0f + 0.5f * c), 0.5f * 0.5f * c, 0.0f}, "half on each");
    // A vertex without weights keeps its bind position instead of collapsing to the origin.
    SceneActor_fnExpectNear(vecSkinned[3], {0.0f, 3.0f, 0.0f}, "on no bone");

    // Through the frame copy: normals turn with their bone and stay unit; one frame deforms once.
    Scene_CSkinInstance* poSkin = oRig.m_poMesh->GetSkinInstance();
    // The second argument is the frame number. The reference returned stays usable for the checks
    // below because the skin fills the same copy again for later frames.
    Scene_CGeometryData& roFrame = poSkin->DeformForFrame(*oRig.m_poMesh->GetModelData(), 1);
    SceneActor_fnExpectNear(roFrame.m_vecPositions[1], {1.0f + c, c, 0.0f}, "frame copy");
    // The normal (0, 1, 0) turned by 45° about z is (-sin, cos).
    SceneActor_fnExpectNear(roFrame.m_vecNormals[1], {-c, c, 0.0f}, "normal on bone 1");
    // Blending the unturned and the turned normal half and half gives a length of about 0.924, so
    // the result has to be normalised again.
    EXPECT_NEAR(roFrame.m_vecNormals[2].Length(), 1.0f, 1e-5f);
    EXPECT_EQ(oRig.m_poMesh->GetModelData()->m_vecPositions[1], (Scene_CPoint3{2.0f, 0.0f, 0.0f})) << "the bind pose stays";
    spActor->Update(1.0f);
    oRig.m_spRoot->Update(1.0f, false);
    // The bone has reached 90° by now, but the frame number is still 1, so the copy must come back
    // with the 45° pose.
    EXPECT_EQ(&poSkin->DeformForFrame(*oRig.m_poMesh->GetModelData(), 1), &roFrame);
    SceneActor_fnExpectNear(roFrame.m_vecPositions[1], {1.0f + c, c, 0.0f}, "same frame, same pose");
    poSkin->DeformForFrame(*oRig.m_poMesh->GetModelData(), 2);
    // A new frame number makes the skin deform again: vertex 1 lies one unit from Bone1, which now
    // points along y, so it lands at (1, 1, 0).
    SceneActor_fnExpectNear(roFrame.m_vecPositions[1], {1.0f, 1.0f, 0.0f}, "next frame, bone at 90°");
}

TEST(SceneActor, LoopingSequencesGoRoundAndClampedOnesHoldTheirEnd)
{
    struct SCase
    {
        Scene_ECycle eCycle;
        float fTime;
        float fExpected;
    };
    // The keys run x from 0 to 2 in two seconds, so the expected x is the time within the cycle.
    // Looping takes 5 to 1, exactly 4 to 0 and -0.5 to 1.5; clamping holds 5 at 2.
    const SCase aoCases[] = {
        {Scene_eCycleLoop, 5.0f, 1.0f},   {Scene_eCycleClamp, 5.0f, 2.0f}, {Scene_eCycleLoop, 0.5f, 0.5f},
        {Scene_eCycleClamp, 1.5f, 1.5f},  {Scene_eCycleLoop, 4.0f, 0.0f},  {Scene_eCycleLoop, -0.5f, 1.5f},
    };
    for (const SCase& roCase : aoCases)
    {
        // Through a sequence of length 2 started at 0...
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        auto* poMoved = new Scene_CNode();
        poMoved->SetName("Moved");
        spRoot->AttachChild(poMoved);
        Scene_CControllerSequence* poSequence = SceneActor_fnSequence(3, "Move", 2.0f, roCase.eCycle);
        // Held here because the same keys serve both the sequence's track and the controller
        // further down.
        Scene_TPointer<Scene_CKeyframeData> spKeys = SceneActor_fnTranslation({{0.0f, {0.0f, 0.0f, 0.0f}}, {2.0f, {2.0f, 0.0f, 0.0f}}});
        poSequence->AddTrack("Moved", spKeys.get());
        Scene_TPointer<Scene_CActorManager> spActor = Scene_CActorManager::Create(spRoot.get(), {poSequence});
        ASSERT_TRUE(spActor->ActivateSequence(3));
        spActor->Update(0.0f);
        // For the case at -0.5 this steps backwards from the start time.
        spActor->Update(roCase.fTime);
        EXPECT_NEAR(poMoved->GetTranslate().x, roCase.fExpected, 1e-5f) << "sequence, cycle " << int(roCase.eCycle) << " at " << roCase.fTime;

        // ... and through a controller on the object.
        Scene_TPointer<Scene_CNode> spAlone = new Scene_CNode();
        // No length is given to the controller, yet it must wrap or clamp at 2 s as the sequence
        // does, which here is the time of its last key.
        auto* poController = new Scene_CKeyframeController(spKeys.get());
        poController->SetCycle(roCase.eCycle);
        spAlone->AddController(poController);
        spAlone->Update(roCase.fTime);
        EXPECT_NEAR(spAlone->GetTranslate().x, roCase.fExpected, 1e-5f) << "controller, cycle " << int(roCase.eCycle) << " at " << roCase.fTime;
    }
}

TEST(SceneActor, CrossFadeWeighsBothSequencesOnTheWay)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    auto* poMoved = new Scene_CNode();
    poMoved->SetName("Moved");
    spRoot->AttachChild(poMoved);
    Scene_CControllerSequence* poStill = SceneActor_fnSequence(0, "Still", 1.0f, Scene_eCycleLoop);
    // A single key gives the same position at all times, so the blended x depends on the shares
    // and nothing else.
    poStill->AddTrack("Moved", SceneActor_fnTranslation({{0.0f, {0.0f, 0.0f, 0.0f}}}));
    Scene_CControllerSequence* poAway = SceneActor_fnSequence(1, "Away", 1.0f, Scene_eCycleLoop);
    poAway->AddTrack("Moved", SceneActor_fnTranslation({{0.0f, {10.0f, 0.0f, 0.0f}}}));
    Scene_TPointer<Scene_CActorManager> spActor = Scene_CActorManager::Create(spRoot.get(), {poStill, poAway});
    Scene_CControllerManager* poManager = spActor->GetControllerManager();

    ASSERT_TRUE(spActor->SetTargetAnimation(0));
    spActor->Update(0.0f);
    EXPECT_FLOAT_EQ(poManager->GetBlendShare(poStill), 1.0f);
    ASSERT_TRUE(spActor->SetTargetAnimation(1, 0.2f));
    // The target changes at once, while the old sequence is still fading out.
    EXPECT_EQ(spActor->GetTargetAnimation(), 1u);
    // The 0.2 s fade counts from the last update at 0, so 0.1 is half way: 0.5 * 0 + 0.5 * 10 = 5.
    spActor->Update(0.1f);
    EXPECT_NEAR(poManager->GetBlendShare(poStill), 0.5f, 1e-5f);
    EXPECT_NEAR(poManager->GetBlendShare(poAway), 0.5f, 1e-5f);
    EXPECT_NEAR(poMoved->GetTranslate().x, 5.0f, 1e-4f);
    // Past the end of the fade, so the old sequence must be inactive and not merely at share 0.
    spActor->Update(0.3f);
    EXPECT_FALSE(poManager->IsActive(poStill)) << "faded out";
    EXPECT_FLOAT_EQ(poManager->GetBlendShare(poAway), 1.0f);
    EXPECT_FLOAT_EQ(poMoved->GetTranslate().x, 10.0f);

    // A higher priority easing in takes its ease's share; the level below fills the rest.
    spActor->Reset();
    EXPECT_EQ(spActor->GetTargetAnimation(), Scene_CActorManager::s_uiNoSequence);
    ASSERT_TRUE(spActor->ActivateSequence(0));
    // Priority 5 with an ease of one second, above the sequence started on the line before.
    ASSERT_TRUE(spActor->ActivateSequence(1, 5, false, 1.0f, 1.0f));
    spActor->Update(2.0f);
    // A quarter of a second after the start at 2.0, the ease stands at 0.25; the lower priority
    // gets the remaining 1 - 0.25 = 0.75.
    spActor->Update(2.25f);
    EXPECT_NEAR(poManager->GetBlendShare(poAway), 0.25f, 1e-5f);
    EXPECT_NEAR(poManager->GetBlendShare(poStill), 0.75f, 1e-5f);
    EXPECT_FALSE(spActor->ActivateSequence(99)) << "no such id";
    EXPECT_FALSE(spActor->SetTargetAnimation(99));
}

TEST(SceneActor, CopiesOfAnActorFileAnimateApartSharingSequences)
{
    SceneActor_fnWriteActorFiles();
    Scene_TPointer<Scene_CActorManager> spFirst = Scene_CActorManager::Create("Rider.kfm");
    ASSERT_TRUE(spFirst);
    EXPECT_EQ(spFirst->GetSequenceCount(), 2);
    EXPECT_FLOAT_EQ(spFirst->GetDefaultCrossFade(), 0.5f);
    ASSERT_NE(spFirst->GetSequence(7), nullptr);
    EXPECT_EQ(spFirst->GetSequence(7)->GetName(), "Bend");
    EXPECT_EQ(spFirst->GetSequence(0), nullptr) << "the actor file gives the ids";

    Scene_TPointer<Scene_CActorManager> spSecond = spFirst->Clone();
    EXPECT_NE(spSecond->GetModelRoot(), spFirst->GetModelRoot());
    EXPECT_EQ(spSecond->GetModelRoot()->GetName(), "Rider") << "exact names";
    // Sequences are shared by pointer, so a change to one would show in both actors; the model and
    // the controller manager are separate.
    EXPECT_EQ(spSecond->GetSequence(7), spFirst->GetSequence(7));
    EXPECT_NE(spSecond->GetControllerManager(), spFirst->GetControllerManager());

    spFirst->SetTargetAnimation(7);
    spSecond->SetTargetAnimation(8);
    // At 1 s the first actor has finished its 90° turn, and the second is half way through its
    // two-second slide.
    for (Scene_CActorManager* poActor : {spFirst.get(), spSecond.get()})
    {
        poActor->Update(0.0f);
        poActor->Update(1.0f);
        poActor->GetModelRoot()->Update(1.0f, false);
    }
    const auto fnBone = [](Scene_CActorManager& _roActor, const char* _szName) { return _roActor.GetModelRoot()->GetObjectByName(_szName); };
    // For a turn about z this element is the sine of the angle, 1 at 90°; element [0][0], used
    // below, is the cosine, 1 when unturned.
    EXPECT_GT(fnBone(*spFirst, "Bone1")->GetWorldRotate().m[1][0], 0.99f) << "the first turned its bone";
    EXPECT_FLOAT_EQ(fnBone(*spFirst, "Bone0")->GetTranslate().y, 0.0f);
    EXPECT_FLOAT_EQ(fnBone(*spSecond, "Bone0")->GetTranslate().y, 1.0f) << "the second slid";
    EXPECT_FLOAT_EQ(fnBone(*spSecond, "Bone1")->GetWorldRotate().m[0][0], 1.0f);

    // Each copy's skin follows its own skeleton.
    const auto fnSkinnedVertex = [](Scene_CActorManager& _roActor) {
        auto* poMesh = _roActor.GetModelRoot()->GetObjectByName("Body")->AsGeometry();
        // Both copies ask for frame 1. Each must still get its own pose, which holds because each
        // mesh has its own skin instance and frame copy.
        return poMesh->GetSkinInstance()->DeformForFrame(*poMesh->GetModelData(), 1).m_vecPositions[1];
    };
    // The first copy's vertex swings with Bone1 to (1, 1, 0); the second's keeps x = 2 and rises
    // by 1 with Bone0, the parent of its bone.
    SceneActor_fnExpectNear(fnSkinnedVertex(*spFirst), {1.0f, 1.0f, 0.0f}, "first copy's skin");
    SceneActor_fnExpectNear(fnSkinnedVertex(*spSecond), {2.0f, 1.0f, 0.0f}, "second copy's skin");
}

TEST(SceneActor, AnimationKindsRoundTripThroughTheStream)
{
    SRig oRig = SceneActor_fnMakeRig();
    const auto vecSequences = SceneActor_fnRigSequences();
    for (Scene_CControllerSequence* poSequence : {vecSequences[0].get(), vecSequences[1].get()})
    {
        // Scale and rotation tracks too.
        auto* poAll = new Scene_CKeyframeData();
        poAll->m_vecTranslate = {{0.0f, {1.0f, 2.0f, 3.0f}}};
        poAll->m_vecRotate = {{0.5f, Scene_CQuaternion::s_fn_oFromAngleAxis(1.0f, {1.0f, 0.0f, 0.0f})}};
        poAll->m_vecScale = {{0.0f, 1.0f}, {0.75f, 2.0f}};
        poSequence->AddTrack("Body", poAll);
    }
    Scene_CStream oSave;
    oSave.InsertObject(oRig.m_spRoot.get());
    oSave.InsertSequence(vecSequences[0].get());
    oSave.InsertSequence(vecSequences[1].get());
    std::vector<std::uint8_t> vecFirst;
    ASSERT_TRUE(oSave.SaveToMemory(vecFirst));

    Scene_CStream oLoad;
    ASSERT_TRUE(oLoad.Load(vecFirst.data(), static_cast<unsigned int>(vecFirst.size()))) << oLoad.GetLastError();
    ASSERT_EQ(oLoad.GetObjectCount(), 3);
    // Objects and sequences share one numbering in the order of insertion. Asking an entry for the
    // wrong kind gives null, which the saving loop below uses to tell them apart.
    EXPECT_EQ(oLoad.GetSequenceAt(0), nullptr);
    EXPECT_EQ(oLoad.GetObjectAt(1), nullptr);
    for (int i = 0; i < 2; ++i)
    {
        const Scene_CControllerSequence* poLoaded = oLoad.GetSequenceAt(i + 1);
        ASSERT_NE(poLoaded, nullptr);
        EXPECT_EQ(poLoaded->GetId(), vecSequences[i]->GetId());
        EXPECT_EQ(poLoaded->GetName(), vecSequences[i]->GetName());
        EXPECT_EQ(poLoaded->GetLength(), vecSequences[i]->GetLength());
        EXPECT_EQ(poLoaded->GetCycle(), vecSequences[i]->GetCycle());
        ASSERT_EQ(poLoaded->GetTracks().size(), vecSequences[i]->GetTracks().size());
        // Compares the keys by value and exactly, since the loaded data are new objects.
        for (std::size_t t = 0; t < poLoaded->GetTracks().size(); ++t)
            EXPECT_EQ(*poLoaded->GetTracks()[t].m_spData, *vecSequences[i]->GetTracks()[t].m_spData);
    }
    Scene_CObject* poRoot = oLoad.GetObjectAt(0);
    auto* poMesh = poRoot->GetObjectByName("Body")->AsGeometry();
    ASSERT_NE(poMesh->GetSkinInstance(), nullptr);
    EXPECT_EQ(*poMesh->GetSkinInstance()->GetSkinData(), *oRig.m_poMesh->GetSkinInstance()->GetSkinData());
    // The skin's root and bones must point to the nodes loaded with it, not to those of the rig
    // that was saved.
    EXPECT_EQ(poMesh->GetSkinInstance()->GetRootParent(), poRoot);
    EXPECT_EQ(poMesh->GetSkinInstance()->GetBones()[1], poRoot->GetObjectByName("Bone1"));

    Scene_CStream oAgain;
    // The entries go back in their original order; any other order would change the bytes compared
    // at the end.
    for (int i = 0; i < 3; ++i)
        if (oLoad.GetObjectAt(i) != nullptr)
            oAgain.InsertObject(oLoad.GetObjectAt(i));
        else
            oAgain.InsertSequence(oLoad.GetSequenceAt(i));
    std::vector<std::uint8_t> vecSecond;
    ASSERT_TRUE(oAgain.SaveToMemory(vecSecond));
    EXPECT_EQ(vecSecond, vecFirst);
}

TEST(SceneActor, DamagedSkinsAndKeysAreRefused)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
        const char* szName;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing. That is why the NaN is handed in as an argument.
        void (*pfnDamage)(SRig&, Scene_CControllerSequence&, float);
    };
    const SCase aoCases[] = {
        {"a weight on a vertex past the mesh",
         [](SRig& r, Scene_CControllerSequence&, float) {
             // Takes a copy of the bones, changes it and sets it back. The mesh has vertices 0 to
             // 3, so 4 is the first index out of range.
             auto vecBones = r.m_poMesh->GetSkinInstance()->GetSkinData()->GetBones();
             vecBones[1].m_vecWeights.push_back({4, 1.0f});
             r.m_poMesh->GetSkinInstance()->GetSkinData()->SetBones(vecBones);
         }},
        {"a weight that is not a number",
         [](SRig& r, Scene_CControllerSequence&, float n) {
             auto vecBones = r.m_poMesh->GetSkinInstance()->GetSkinData()->GetBones();
             vecBones[0].m_vecWeights[0].m_fWeight = n;
             r.m_poMesh->GetSkinInstance()->GetSkinData()->SetBones(vecBones);
         }},
        {"a bone outside the scene",
         [](SRig& r, Scene_CControllerSequence&, float) {
             // Static, so the stray node outlives the lambda and still exists when the skin that
             // refers to it is saved. The list keeps its two bones, which leaves the node's place
             // outside the tree as the flaw.
             static Scene_TPointer<Scene_CNode> s_spStray = new Scene_CNode();
             r.m_poMesh->GetSkinInstance()->SetBones({r.m_spRoot->GetAt(0), s_spStray.get()});
         }},
        {"a key that is not a number",
         [](SRig&, Scene_CControllerSequence& q, float n) { q.GetTracks()[0].m_spData->m_vecRotate[1].m_fTime = n; }},
        {"keys going back in time",
         [](SRig&, Scene_CControllerSequence& q, float) { q.GetTracks()[0].m_spData->m_vecRotate[1].m_fTime = -1.0f; }},
    };
    for (const SCase& roCase : aoCases)
    {
        SRig oRig = SceneActor_fnMakeRig();
        const auto vecSequences = SceneActor_fnRigSequences();
        roCase.pfnDamage(oRig, *vecSequences[0], fNaN);
        Scene_CStream oSave;
        oSave.InsertObject(oRig.m_spRoot.get());
        oSave.InsertSequence(vecSequences[0].get());
        std::vector<std::uint8_t> vecBytes;
        // A stray bone is saved with the skin, as an object outside the tree.
        ASSERT_TRUE(oSave.SaveToMemory(vecBytes)) << roCase.szName;
        Scene_CStream oLoad;
        EXPECT_FALSE(oLoad.Load(vecBytes.data(), static_cast<unsigned int>(vecBytes.size()))) << roCase.szName;
        // A refused load must not leave part of the scene behind.
        EXPECT_EQ(oLoad.GetObjectCount(), 0) << roCase.szName;
    }

    // A skin that does not fit its mesh is reported when drawn, and the mesh drawn undeformed.
    SRig oRig = SceneActor_fnMakeRig();
    auto vecBones = oRig.m_poMesh->GetSkinInstance()->GetSkinData()->GetBones();
    vecBones[1].m_vecWeights.push_back({9, 1.0f});
    oRig.m_poMesh->GetSkinInstance()->GetSkinData()->SetBones(vecBones);
    Scene_CGeometryData& roBind = *oRig.m_poMesh->GetModelData();
    // Compares addresses: the skin hands back the bind data itself rather than a deformed copy.
    EXPECT_EQ(&oRig.m_poMesh->GetSkinInstance()->DeformForFrame(roBind, 1), &roBind);
}

TEST(SceneActor, BadActorFilesAreReportedAndGiveNull)
{
    // The good files come first because several bad actor files name them; each case then fails
    // for its own flaw and not for a missing file.
    SceneActor_fnWriteActorFiles();
    SceneActor_fnWriteText("Garbage.kf", "not a scene at all");
    struct SCase
    {
        const char* szName;
        const char* szText;
    };
    const SCase aoCases[] = {
        {"not XML", "<Actor model="},
        {"another root", "<Rider model=\"Rider.scn\"/>"},
        {"no model", "<Actor><Sequence id=\"0\" name=\"Bend\" file=\"Bend.kf\"/></Actor>"},
        {"a missing model", "<Actor model=\"Nobody.scn\"/>"},
        {"a model that is a sequence", "<Actor model=\"Bend.kf\"/>"},
        {"a sequence file that is a model", "<Actor model=\"Rider.scn\"><Sequence id=\"0\" name=\"B\" file=\"Rider.scn\"/></Actor>"},
        {"a damaged sequence file", "<Actor model=\"Rider.scn\"><Sequence id=\"0\" name=\"B\" file=\"Garbage.kf\"/></Actor>"},
        {"a sequence without id", "<Actor model=\"Rider.scn\"><Sequence name=\"B\" file=\"Bend.kf\"/></Actor>"},
        {"a negative id", "<Actor model=\"Rider.scn\"><Sequence id=\"-1\" name=\"B\" file=\"Bend.kf\"/></Actor>"},
        {"an id that is no number", "<Actor model=\"Rider.scn\"><Sequence id=\"x\" name=\"B\" file=\"Bend.kf\"/></Actor>"},
        {"two sequences of one id",
         "<Actor model=\"Rider.scn\"><Sequence id=\"1\" name=\"A\" file=\"Bend.kf\"/><Sequence id=\"1\" name=\"B\" file=\"Slide.kf\"/></Actor>"},
        {"a crossfade that is no number", "<Actor model=\"Rider.scn\" crossfade=\"nan\"/>"},
        {"a negative crossfade", "<Actor model=\"Rider.scn\" crossfade=\"-1\"/>"},
    };
    for (const SCase& roCase : aoCases)
    {
        // The same file is overwritten for each case, as opening it for output discards the
        // previous text.
        SceneActor_fnWriteText("Bad.kfm", roCase.szText);
        Scene_TPointer<Scene_CActorManager> spActor = Scene_CActorManager::Create("Bad.kfm");
        EXPECT_FALSE(spActor) << roCase.szName;
    }
    // Create returns a bare pointer here, so the Scene_TPointer releases an actor should one come
    // back.
    EXPECT_FALSE(Scene_TPointer<Scene_CActorManager>(Scene_CActorManager::Create("Missing.kfm")));
    EXPECT_TRUE(Scene_TPointer<Scene_CActorManager>(Scene_CActorManager::Create("Rider.kfm"))) << "the good file still loads";
}
