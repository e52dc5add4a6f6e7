// Particle systems: births at a rate while active, deaths at the end of life, colour keys,
// grow and fade, gravity and drag, world-space systems, and systems emitted once then frozen.
#include "scene/Node.h"
#include "scene/ParticleSystemController.h"

#include "core/tools/Random.h"

#include <gtest/gtest.h>

namespace
{
// Bundles a test tree with the parts the tests reach into. The root pointer holds the tree; the
// other three are plain pointers into it and are valid only while the root lives. A test adds
// emitters or modifiers to the controller and then updates the root, which drives the particles.
struct SSystem
{
    Scene_TPointer<Scene_CNode> m_spRoot;
    Scene_CParticles* m_poSystem = nullptr;
    Scene_CParticleSystemController* m_poController = nullptr;
    Scene_CNode* m_poEmitterNode = nullptr;
};

// Nothing is updated here, so world placements are not yet computed. Tests that call Emit by hand
// first update the root at time 0, which puts the emitter node at (5, 0, 0) in the world. That
// node hangs beside the system and not below it, so moving the system leaves the birth place where
// it is.
SSystem SceneParticle_fnMake(int _iMaxParticles, bool _bWorldSpace = false)
{
    SSystem oSystem;
    oSystem.m_spRoot = new Scene_CNode();
    oSystem.m_poSystem = Scene_CParticleSystemController::s_fn_poCreateSystem(_iMaxParticles, _bWorldSpace);
    oSystem.m_spRoot->AttachChild(oSystem.m_poSystem);
    oSystem.m_poController = Scene_CParticleSystemController::s_fn_poFind(*oSystem.m_poSystem);
    oSystem.m_poEmitterNode = new Scene_CNode();
    oSystem.m_poEmitterNode->SetTranslate({5.0f, 0.0f, 0.0f});
    oSystem.m_spRoot->AttachChild(oSystem.m_poEmitterNode);
    return oSystem;
}

// A rate of 0 gives an emitter without births of its own, for tests that call Emit themselves. The
// particle radius of 0.5 appears as a size of 1 in the particle data.
Scene_CParticleBoxEmitter* SceneParticle_fnBox(float _fRate, float _fLife)
{
    auto* poEmitter = new Scene_CParticleBoxEmitter();
    poEmitter->SetName("Box Emitter");
    poEmitter->m_fWidth = 0.5f;
    poEmitter->m_fHeight = 2.0f;
    poEmitter->m_fDepth = 0.2f;
    poEmitter->m_fBirthRate = _fRate;
    poEmitter->m_fLife = _fLife;
    poEmitter->m_fRadius = 0.5f;
    return poEmitter;
}

// Updates the scene from _fFrom to _fTo in steps of a sixtieth of a second.
void SceneParticle_fnRun(SSystem& _roSystem, float _fFrom, float _fTo)
{
    // Adding 0.5 rounds to the nearest whole step: 0.99 s gives 59.4, so 59 steps. Both ends are
    // updated, so a following run repeats the shared time once. The span must be at least 1/120 s,
    // because the step count is a divisor below.
    const int iSteps = static_cast<int>((_fTo - _fFrom) * 60.0f + 0.5f);
    for (int i = 0; i <= iSteps; ++i)
        _roSystem.m_spRoot->Update(_fFrom + (_fTo - _fFrom) * static_cast<float>(i) / static_cast<float>(iSteps));
}
} // namespace

TEST(SceneParticle, BoxEmitterBearsItsRateAndParticlesDieAtTheEndOfLife)
{
    // A fixed seed makes the random birth places the same in each run.
    Basic_fnSRand(7);
    SSystem oSystem = SceneParticle_fnMake(200);
    Scene_CParticleBoxEmitter* poEmitter = SceneParticle_fnBox(10.0f, 0.5f);
    poEmitter->SetEmitterObject(oSystem.m_poEmitterNode);
    // Active from 0 to 1 s only.
    poEmitter->m_vecActiveKeys = {{0.0f, true}, {1.0f, false}};
    // Clamping holds the last key's value, off, after 1 s. With a repeating cycle the emitter
    // would become active again before the check at 1.6 s.
    poEmitter->m_eActiveCycle = Scene_eCycleClamp;
    oSystem.m_poController->AddEmitter(poEmitter);

    // Births are counted with a life long enough for none to die first.
    SSystem oCounted = SceneParticle_fnMake(200);
    oCounted.m_poController->AddEmitter(SceneParticle_fnBox(10.0f, 100.0f));
    SceneParticle_fnRun(oCounted, 0.0f, 1.0f);
    // Ten births a second for one second give 10; the tolerance of 1 allows for a birth that falls
    // on either end of the run.
    EXPECT_NEAR(oCounted.m_poController->GetParticleCount(), 10, 1);

    SceneParticle_fnRun(oSystem, 0.0f, 0.99f);
    // With a life of 0.5 s, only the births of the last half second are still alive: 10 times 0.5
    // is 5.
    EXPECT_NEAR(oSystem.m_poController->GetParticleCount(), 5, 1) << "half a second of births alive";
    const Scene_CParticlesData& roData = *oSystem.m_poSystem->GetParticlesData();
    ASSERT_GT(roData.GetVertexCount(), 0);
    for (const Scene_CPoint3& roPosition : roData.m_vecPositions)
        EXPECT_NEAR(roPosition.x, 5.0f, 0.25f + 1e-4f) << "born in the box about the emitter node";
    EXPECT_FLOAT_EQ(roData.m_vecSizes[0], 1.0f) << "a radius of 0.5 across";
    SceneParticle_fnRun(oSystem, 0.99f, 1.6f);
    EXPECT_EQ(oSystem.m_poController->GetParticleCount(), 0) << "0.6 s after the last birth";
    EXPECT_EQ(roData.GetVertexCount(), 0);
}

TEST(SceneParticle, ColourKeysAndGrowFadeFollowTheAge)
{
    Scene_CParticleColorKeys oKeys;
    Scene_CColor oClear;
    oClear.a = 0.0f;
    Scene_CColor oHalf;
    oHalf.a = 0.5f;
    oKeys.m_vecKeys = {{0.0f, oClear}, {1.0f, oHalf}};
    // Between the keys the value is linear: 0.4 of the way from 0 to 0.5 is 0.2. Before the first
    // key and after the last, the nearest key's value holds.
    EXPECT_NEAR(oKeys.Sample(0.4f).a, 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(oKeys.Sample(0.4f).r, 1.0f);
    EXPECT_FLOAT_EQ(oKeys.Sample(-1.0f).a, 0.0f);
    EXPECT_FLOAT_EQ(oKeys.Sample(2.0f).a, 0.5f);

    // Through a system: one particle of life 1, its colour and size at several ages.
    SSystem oSystem = SceneParticle_fnMake(4);
    // A heap copy, because the controller keeps the modifier it is given while oKeys lives on the
    // stack.
    auto* poColors = new Scene_CParticleColorKeys(oKeys);
    auto* poGrowFade = new Scene_CParticleGrowFade();
    poGrowFade->m_fGrowTime = 0.1f;
    poGrowFade->m_fFadeTime = 0.25f;
    oSystem.m_poController->AddModifier(poColors);
    oSystem.m_poController->AddModifier(poGrowFade);
    oSystem.m_spRoot->Update(0.0f);
    Scene_TPointer<Scene_CParticleBoxEmitter> spOnce = SceneParticle_fnBox(0.0f, 1.0f);
    // Emit returns the index of the first new particle. With a life of 1 and a birth at time 0,
    // the scene time, the age and the fraction of life used up are the same number.
    ASSERT_EQ(oSystem.m_poController->Emit(*spOnce), 0);
    struct SCase
    {
        float fAge;
        float fAlpha;
        float fSize;
    };
    // Full size is 1. At 0.05 the particle is halfway through its growth (0.05 / 0.1 = 0.5); at
    // 0.4 it is full; at 0.9 it has 0.1 of its life left out of a fade of 0.25, which gives 0.4.
    // The alpha is half the age.
    const SCase aoCases[] = {{0.05f, 0.025f, 0.5f}, {0.4f, 0.2f, 1.0f}, {0.9f, 0.45f, 0.4f}};
    for (const SCase& roCase : aoCases)
    {
        oSystem.m_spRoot->Update(roCase.fAge);
        ASSERT_EQ(oSystem.m_poController->GetParticleCount(), 1);
        EXPECT_NEAR(oSystem.m_poSystem->GetParticlesData()->m_vecColors[0].a, roCase.fAlpha, 1e-5f) << roCase.fAge;
        EXPECT_NEAR(oSystem.m_poSystem->GetParticlesData()->m_vecSizes[0], roCase.fSize, 1e-5f) << roCase.fAge;
    }
}

TEST(SceneParticle, GravityPullsAndDragSlowsOnlyWithinItsReach)
{
    SSystem oSystem = SceneParticle_fnMake(4);
    auto* poGravity = new Scene_CParticleGravity();
    poGravity->SetName("Gravity");
    poGravity->m_fStrength = 2.45f;
    oSystem.m_poController->AddModifier(poGravity);
    oSystem.m_spRoot->Update(0.0f);
    Scene_TPointer<Scene_CParticleBoxEmitter> spEmitter = SceneParticle_fnBox(0.0f, 10.0f);
    // A box without extent puts each birth exactly at its centre, so the positions below depend on
    // motion alone.
    spEmitter->m_fWidth = spEmitter->m_fHeight = spEmitter->m_fDepth = 0.0f;
    oSystem.m_poController->Emit(*spEmitter);
    SceneParticle_fnRun(oSystem, 0.0f, 1.0f);
    EXPECT_NEAR(oSystem.m_poController->Velocity(0).z, -2.45f, 1e-4f);
    // Moving in steps of 1/60 s misses the exact half g t² by about 2.45 / 2 / 60 = 0.02, which
    // the tolerance of 0.05 covers.
    EXPECT_NEAR(oSystem.m_poSystem->GetParticlesData()->m_vecPositions[0].z, -2.45f / 2.0f, 0.05f) << "fallen half g t²";

    // Drag about the emitter node, reaching 1 unit: a particle there slows, one far away not.
    ASSERT_TRUE(oSystem.m_poController->RemoveModifier("Gravity"));
    auto* poDrag = new Scene_CParticleDrag();
    poDrag->m_spObject = oSystem.m_poEmitterNode;
    poDrag->m_fMagnitude = 7.0f;
    poDrag->m_fAttenuation = 20.0f;
    poDrag->m_bUseMaxDistance = true;
    poDrag->m_fMaxDistance = 1.0f;
    oSystem.m_poController->AddModifier(poDrag);
    // From now on births happen at the emitter node, which is also the drag's centre. Particle 1
    // starts within the reach of 1, while particle 0 has fallen near the origin, about 5 units
    // away.
    spEmitter->SetEmitterObject(oSystem.m_poEmitterNode);
    ASSERT_EQ(oSystem.m_poController->Emit(*spEmitter), 1);
    // Both get the same speed and gravity is already removed, so a difference after the update can
    // only come from the distance to the drag's centre.
    oSystem.m_poController->Velocity(1) = {0.0f, 1.0f, 0.0f};
    oSystem.m_poController->Velocity(0) = {0.0f, 1.0f, 0.0f};
    oSystem.m_spRoot->Update(1.1f);
    EXPECT_FLOAT_EQ(oSystem.m_poController->Velocity(0).y, 1.0f) << "beyond the drag's reach";
    EXPECT_LT(oSystem.m_poController->Velocity(1).y, 1.0f);
    EXPECT_GT(oSystem.m_poController->Velocity(1).y, 0.0f) << "slowed, never turned round";
}

TEST(SceneParticle, WorldSpaceParticlesStayWhenTheirSystemMoves)
{
    for (const bool bWorldSpace : {true, false})
    {
        SSystem oSystem = SceneParticle_fnMake(4, bWorldSpace);
        oSystem.m_spRoot->Update(0.0f);
        Scene_TPointer<Scene_CParticleBoxEmitter> spEmitter = SceneParticle_fnBox(0.0f, 10.0f);
        spEmitter->SetEmitterObject(oSystem.m_poEmitterNode);
        spEmitter->m_fWidth = spEmitter->m_fHeight = spEmitter->m_fDepth = 0.0f;
        oSystem.m_poController->Emit(*spEmitter);
        oSystem.m_poSystem->SetTranslate({0.0f, 3.0f, 0.0f});
        oSystem.m_spRoot->Update(0.5f);
        // The stored position goes through the system's world transform, so both kinds of system
        // are compared at the place where they are drawn. Moved by 3 along y, the world-space
        // particle must still be at y = 0, while the other is carried along to y = 3.
        const Scene_CPoint3 oWorld = oSystem.m_poSystem->GetWorldTransform() * oSystem.m_poSystem->GetParticlesData()->m_vecPositions[0];
        EXPECT_FLOAT_EQ(oWorld.x, 5.0f);
        EXPECT_FLOAT_EQ(oWorld.y, bWorldSpace ? 0.0f : 3.0f) << "world space " << bWorldSpace;
    }
}

TEST(SceneParticle, CloudsAreEmittedOnceThenFrozen)
{
    SSystem oSystem = SceneParticle_fnMake(3);
    oSystem.m_spRoot->Update(0.0f);
    Scene_TPointer<Scene_CParticleSphereEmitter> spEmitter = new Scene_CParticleSphereEmitter();
    spEmitter->m_fRadius = 40.0f;
    spEmitter->m_fLife = 0.0f;
    // Three births fill the system. The result is the index of the first one, 0; a further birth
    // finds no room and gives -1.
    ASSERT_EQ(oSystem.m_poController->Emit(*spEmitter, 3), 0);
    EXPECT_EQ(oSystem.m_poController->Emit(*spEmitter), -1) << "full";
    Scene_CParticlesData& roData = *oSystem.m_poSystem->GetParticlesData();
    roData.m_vecPositions = {{0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 20.0f}};
    // The positions were written directly, one for each living particle, so the bound has to be
    // recomputed by hand.
    roData.UpdateBound();
    oSystem.m_poController->Freeze();
    // With a life of 0, an update at time 10 would end the particles if they still aged. Once
    // frozen they keep their number, places and sizes.
    oSystem.m_spRoot->Update(10.0f);
    EXPECT_EQ(oSystem.m_poController->GetParticleCount(), 3) << "a life of 0 does not end a frozen particle";
    EXPECT_EQ(roData.m_vecPositions[1], (Scene_CPoint3{100.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(roData.m_vecSizes[2], 80.0f);
    // Two of the points are 100 apart, so a sphere around them needs a radius of at least 50.
    EXPECT_GE(roData.GetBound().GetRadius(), 50.0f);

    // A sphere emitter places its births within its radius.
    SSystem oBall = SceneParticle_fnMake(50);
    oBall.m_spRoot->Update(0.0f);
    // This radius bounds the birth places, while m_fRadius sets the size of the particles. The
    // emitter has no emitter object, so the distances below are measured from the origin.
    spEmitter->m_fEmitterRadius = 2.0f;
    oBall.m_poController->Emit(*spEmitter, 50);
    for (const Scene_CPoint3& roPosition : oBall.m_poSystem->GetParticlesData()->m_vecPositions)
        EXPECT_LE(roPosition.Length(), 2.0f + 1e-5f);
}
