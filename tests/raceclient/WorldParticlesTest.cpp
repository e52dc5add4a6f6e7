// The race world's dust and flashes without a window: the settings of the three pools, the dust
// behind riders and vehicles on a cobbled stretch (none at 5 m/s, the emitter sinking as the rider
// slows, none for hidden vehicles), the flashes fired, hidden and refused, and a missing picture.
#include "core/basic/Assert.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/world/RoadPlacement.h"
#include "raceclient/world/World.h"
#include "scene/AlphaProperty.h"
#include "scene/ParticleSystemController.h"
#include "scene/TexturingProperty.h"
#include "scene/VertexColorProperty.h"
#include "scene/ZBufferProperty.h"
#include "stage/RaceSpline.h"
#include "stage/StageBuilder.h"
#include "stage/testkit/RacePath.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

namespace {

// The ends of the cobbled stretch given to the stage. The tests don't ride at these numbers but at
// distances found from the spline's tags.
constexpr float s_fCobblesFrom = 300.0f;
constexpr float s_fCobblesTo = 400.0f;

// Builds a stage, its spline and a world afresh for each test, as gtest makes a new fixture object
// every time. The particle pools are not created here, so a test can first change the options,
// copy pictures or start a log capture.
class WorldParticlesTest : public ::testing::Test
{
protected:
    WorldParticlesTest()
    {
        IRC2_fnGetClientContext().m_fn_vReset();
        Basic_fnSetAssertMode(Assert_eMode_Log);
        // Set before the stage and the world are built. The flash pool depends on it: the test
        // without an audience sets it to 0 and gets no flashes.
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 3);
        CTestRoute oRoute;
        oRoute.m_fLength = 1000.0f;
        oRoute.m_vecCobbles = {{s_fCobblesFrom, s_fCobblesTo}};
        m_spStage = StageTestkit_fnBuildStage(oRoute);
        m_poSpline = std::make_unique<CRaceSpline>(*m_spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        m_poWorld = std::make_unique<IRC2_CWorld>(3, 1);
        IRC2_SWorldBuild oBuild;
        // A plain pointer: the spline stays owned by the fixture and must live as long as the
        // world.
        oBuild.m_poSpline = m_poSpline.get();
        m_poWorld->m_fn_vBuildScene(oBuild);
        // A distance on the cobbles and one off them, as the spline tags its samples.
        for (float d = 1.0f; d < m_poSpline->fnGetLength(); d += 1.0f)
        {
            // Keeps the first place tagged 1 at d and again 5 further on, and stores the farther
            // point. Tags at 300 and 305 give 305, clear of the start of the cobbles.
            if (m_poSpline->fnGetSampleTag(d) == 1 && m_fDusty == 0.0f && m_poSpline->fnGetSampleTag(d + 5.0f) == 1)
                m_fDusty = d + 5.0f;
            // Distances up to 20 are passed over, so the earliest answer is 21. Zero means not
            // found yet in both fields, which makes the first match stick.
            if (m_poSpline->fnGetSampleTag(d) == 0 && m_fClean == 0.0f && d > 20.0f)
                m_fClean = d;
        }
    }
    ~WorldParticlesTest() override
    {
        // The world goes first, while the spline it points to and the stage builder's data still
        // exist. Left to the members' own destructors, it would outlive StageBuilder_Release.
        m_poWorld.reset();
        StageBuilder_Release();
        Basic_fnSetAssertMode(Assert_eMode_Log);
        IRC2_fnGetClientContext().m_fn_vReset();
    }

    static void s_fn_vSetDisplayed(IRC2_CSplineActor& _roActor, float _fDistance, float _fSpeed, float _fLine = 0.5f)
    {
        _roActor.m_fn_vSetDisplayed(eSplineActorValue_Position, _fDistance);
        _roActor.m_fn_vSetDisplayed(eSplineActorValue_Speed, _fSpeed);
        _roActor.m_fn_vSetDisplayed(eSplineActorValue_Line, _fLine);
    }

    // Declared in the order of dependence, the spline being built from the stage and the world
    // from the spline. C++ destroys members in reverse, so each goes before what it rests on.
    Scene_TPointer<CStageData> m_spStage;
    std::unique_ptr<CRaceSpline> m_poSpline;
    std::unique_ptr<IRC2_CWorld> m_poWorld;
    // Distances found by the constructor, on and off the cobbles; 0 means none was found. The
    // rider dust test asserts both before using them.
    float m_fDusty = 0.0f;
    float m_fClean = 0.0f;
};

// The controller is looked up from the system, not stored in the slot. The result is dereferenced
// at once, so this is for slots whose system has a controller.
Scene_CParticleSystemController& fnController(const IRC2_CWorld::SParticleSlot& _roSlot)
{
    return *Scene_CParticleSystemController::s_fn_poFind(*_roSlot.m_spSystem);
}

// The cast gives null when the modifier under that name has another type, so a test that asserts a
// non-null result has checked its type as well.
template <class T>
T* fnModifier(const IRC2_CWorld::SParticleSlot& _roSlot, const char* _szName)
{
    return dynamic_cast<T*>(fnController(_roSlot).GetModifier(_szName));
}

// Visibility is read from the culling flag of the particle system; the emitter node plays no part
// in it.
bool fnShown(const IRC2_CWorld::SParticleSlot& _roSlot) { return !_roSlot.m_spSystem->GetAppCulled(); }

} // namespace

// Checks the pool sizes, then the settings of one slot from each dust pool against a table, and
// then every flash. The two kinds of dust share most values, so only those that differ are in the
// table.
TEST_F(WorldParticlesTest, ThePoolsCarryTheirSettings)
{
    // Starts before the pools are made, because the messages about missing pictures checked at the
    // end are logged during creation.
    LogCapture oLog;
    m_poWorld->m_fn_vCreateDustSystems();
    m_poWorld->m_fn_vCreateFlashSystems();
    ASSERT_EQ(m_poWorld->m_fn_roGetRiderDust().size(), 200u);
    ASSERT_EQ(m_poWorld->m_fn_roGetVehicleDust().size(), 10u);
    ASSERT_EQ(m_poWorld->m_fn_roGetFlashes().size(), 12u);

    struct SDust
    {
        const char* m_szName;
        const IRC2_CWorld::SParticleSlot* m_poSlot;
        int m_iMax;
        float m_fWidth, m_fHeight, m_fDepth, m_fRadius, m_fLife;
    };
    // The rider slot is the last of its pool and the vehicle slot the first, so between them both
    // ends of a filling loop are looked at.
    const SDust aoDust[] = {
        {"rider", &m_poWorld->m_fn_roGetRiderDust().back(), 20, 0.5f, 2.0f, 0.2f, 0.5f, 0.5f},
        {"vehicle", &m_poWorld->m_fn_roGetVehicleDust().front(), 200, 1.0f, 3.0f, 1.0f, 0.4f, 1.0f},
    };
    const float fPi = std::numbers::pi_v<float>;
    for (const SDust& roCase : aoDust)
    {
        SCOPED_TRACE(roCase.m_szName);
        const IRC2_CWorld::SParticleSlot& roSlot = *roCase.m_poSlot;
        EXPECT_EQ(roSlot.m_spSystem->GetParent(), m_poWorld->m_fn_spGetWorldRootNode());
        // The emitter is a sibling of the system, not its child. Both hang from the world root, so
        // moving the emitter doesn't carry along dust already in the air.
        EXPECT_EQ(roSlot.m_spEmitter->GetParent(), m_poWorld->m_fn_spGetWorldRootNode());
        EXPECT_FALSE(fnShown(roSlot)) << "idle systems start hidden";
        EXPECT_EQ(fnController(roSlot).GetMaxParticles(), roCase.m_iMax);

        auto* poZ = dynamic_cast<Scene_CZBufferProperty*>(roSlot.m_spSystem->GetProperty(Scene_CProperty::eZBuffer));
        ASSERT_NE(poZ, nullptr);
        EXPECT_TRUE(poZ->m_bTest);
        // Tested but not written: solid things in front hide the dust, while the translucent
        // particles don't cut one another out of the picture.
        EXPECT_FALSE(poZ->m_bWrite);
        auto* poAlpha = dynamic_cast<Scene_CAlphaProperty*>(roSlot.m_spSystem->GetProperty(Scene_CProperty::eAlpha));
        ASSERT_NE(poAlpha, nullptr);
        EXPECT_TRUE(poAlpha->m_bBlending);
        // With the inverse of the source alpha as destination factor, dust covers what lies behind
        // it in part. The flashes below use another factor.
        EXPECT_EQ(poAlpha->m_eDestBlend, Scene_CAlphaProperty::eInvSrcAlpha);
        auto* poColors = dynamic_cast<Scene_CVertexColorProperty*>(roSlot.m_spSystem->GetProperty(Scene_CProperty::eVertexColor));
        ASSERT_NE(poColors, nullptr);
        EXPECT_EQ(poColors->m_eSource, Scene_CVertexColorProperty::eSourceEmissive);
        EXPECT_EQ(poColors->m_eLighting, Scene_CVertexColorProperty::eLightingEmissive);

        auto* poBox = dynamic_cast<Scene_CParticleBoxEmitter*>(fnController(roSlot).GetEmitter("Box Emitter"));
        ASSERT_NE(poBox, nullptr);
        EXPECT_EQ(poBox->GetEmitterObject(), roSlot.m_spEmitter.get());
        EXPECT_FLOAT_EQ(poBox->m_fWidth, roCase.m_fWidth);
        EXPECT_FLOAT_EQ(poBox->m_fHeight, roCase.m_fHeight);
        EXPECT_FLOAT_EQ(poBox->m_fDepth, roCase.m_fDepth);
        EXPECT_FLOAT_EQ(poBox->m_fSpeed, 2.0f);
        EXPECT_FLOAT_EQ(poBox->m_fSpeedVariation, 2.5f);
        // In radians: a tenth of pi is 18 degrees and half of pi is 90 degrees.
        EXPECT_FLOAT_EQ(poBox->m_fDeclinationVariation, 0.1f * fPi);
        EXPECT_FLOAT_EQ(poBox->m_fPlanarAngleVariation, 0.5f * fPi);
        EXPECT_FLOAT_EQ(poBox->m_oColor.b, 0.8f);
        EXPECT_FLOAT_EQ(poBox->m_oColor.a, 0.3f);
        EXPECT_FLOAT_EQ(poBox->m_fRadius, roCase.m_fRadius);
        EXPECT_FLOAT_EQ(poBox->m_fLife, roCase.m_fLife);
        EXPECT_FLOAT_EQ(poBox->m_fBirthRate, 10.0f);
        // One early and one far later time stand for the whole ride, as dust is switched by hiding
        // its system and not by stopping the emitter.
        EXPECT_TRUE(poBox->IsActive(0.0f) && poBox->IsActive(1234.5f)) << "always on";

        auto* poGrowFade = fnModifier<Scene_CParticleGrowFade>(roSlot, "Grow/Fade");
        ASSERT_NE(poGrowFade, nullptr);
        EXPECT_FLOAT_EQ(poGrowFade->m_fGrowTime, 0.1f);
        EXPECT_FLOAT_EQ(poGrowFade->m_fFadeTime, 0.25f);
        auto* poColor = fnModifier<Scene_CParticleColorKeys>(roSlot, "Color");
        ASSERT_NE(poColor, nullptr);
        EXPECT_NEAR(poColor->Sample(0.4f).a, 0.2f, 1e-6f);
        EXPECT_NEAR(poColor->Sample(0.7f).a, 0.15f, 1e-6f);
        EXPECT_NEAR(poColor->Sample(0.2f).g, 0.975f, 1e-6f);
        auto* poGravity = fnModifier<Scene_CParticleGravity>(roSlot, "Gravity");
        ASSERT_NE(poGravity, nullptr);
        // Gravity is tied to the slot's own emitter, as is the drag below. A modifier sharing
        // another slot's emitter would fail here.
        EXPECT_EQ(poGravity->m_spObject.get(), roSlot.m_spEmitter.get());
        EXPECT_FLOAT_EQ(poGravity->m_fStrength, 2.45f);
        EXPECT_FLOAT_EQ(poGravity->m_oAxis.z, -1.0f);
        auto* poDrag = fnModifier<Scene_CParticleDrag>(roSlot, "Drag Field");
        ASSERT_NE(poDrag, nullptr);
        EXPECT_EQ(poDrag->m_spObject.get(), roSlot.m_spEmitter.get());
        EXPECT_FLOAT_EQ(poDrag->m_fMagnitude, 7.0f);
        EXPECT_FLOAT_EQ(poDrag->m_fAttenuation, 20.0f);
        EXPECT_TRUE(poDrag->m_bUseMaxDistance);
        EXPECT_FLOAT_EQ(poDrag->m_fMaxDistance, 1.0f);
        EXPECT_TRUE(poDrag->m_bUseDirection);
        EXPECT_FLOAT_EQ(poDrag->m_oDirection.z, -1.0f);
    }

    for (const IRC2_CWorld::SParticleSlot& roFlash : m_poWorld->m_fn_roGetFlashes())
    {
        // One particle at a time, so each flash is a single burst of light and not a cloud.
        EXPECT_EQ(fnController(roFlash).GetMaxParticles(), 1);
        auto* poAlpha = dynamic_cast<Scene_CAlphaProperty*>(roFlash.m_spSystem->GetProperty(Scene_CProperty::eAlpha));
        ASSERT_NE(poAlpha, nullptr);
        EXPECT_EQ(poAlpha->m_eSrcBlend, Scene_CAlphaProperty::eSrcAlpha);
        // A destination factor of one adds the flash to what is behind it, so it can only brighten
        // the picture.
        EXPECT_EQ(poAlpha->m_eDestBlend, Scene_CAlphaProperty::eOne) << "additive";
        auto* poBox = dynamic_cast<Scene_CParticleBoxEmitter*>(fnController(roFlash).GetEmitter("Box Emitter"));
        ASSERT_NE(poBox, nullptr);
        // The brightness b in [0.7, 1] sets both the radius and the alpha.
        const float b = poBox->m_fRadius / 1.25f;
        EXPECT_GE(b, 0.7f);
        EXPECT_LE(b, 1.0f);
        EXPECT_NEAR(poBox->m_oColor.a, 0.45f + 0.2f * (b - 0.7f) / 0.3f, 1e-5f);
        // With no speed and no width, the particle appears at the emitter's own place and stays
        // there.
        EXPECT_FLOAT_EQ(poBox->m_fSpeed, 0.0f);
        EXPECT_FLOAT_EQ(poBox->m_fWidth, 0.0f);
        EXPECT_FLOAT_EQ(poBox->m_fLife, 0.16f);
        auto* poGrowFade = fnModifier<Scene_CParticleGrowFade>(roFlash, "Grow/Fade");
        ASSERT_NE(poGrowFade, nullptr);
        // Half of the life of 0.16, so the flash grows for 0.08 and, with no fade time, is not
        // shrunk again at the end.
        EXPECT_FLOAT_EQ(poGrowFade->m_fGrowTime, 0.08f);
        EXPECT_FLOAT_EQ(poGrowFade->m_fFadeTime, 0.0f);
        // Two flashes a second once its keys are on (t0 in [0, 1]).
        EXPECT_FALSE(poBox->IsActive(-0.01f));
        // Both intervals begin at 1 or later, when any start time in [0, 1] has passed. At two a
        // second, one second gives 2 births and the next one and a half give 3.
        EXPECT_EQ(poBox->TakeBirths(1.0f, 2.0f), 2);
        EXPECT_EQ(poBox->TakeBirths(2.0f, 3.5f), 3);
    }
    // The run folder has no particle pictures here: plain particles, told once per pool.
    EXPECT_TRUE(oLog.m_fn_bContains("Cannot CreateTextureFromFile tq_textures/FX/dust6.dds"));
    EXPECT_TRUE(oLog.m_fn_bContains("Cannot CreateTextureFromFile tq_textures/FX/Flash.dds"));
    // Without a picture the system has no texturing property at all, not one holding an empty map.
    EXPECT_EQ(m_poWorld->m_fn_roGetRiderDust().front().m_spSystem->GetProperty(Scene_CProperty::eTexturing), nullptr);
}

// Takes one rider through a table of speeds and places, then lets him ride for a second to see
// real particles. The expected emitter position is worked out from the road placement and the
// spline's direction.
TEST_F(WorldParticlesTest, RiderDustBehindHimOnTheCobblesAboveFiveMetresASecond)
{
    ASSERT_GT(m_fDusty, 0.0f);
    ASSERT_GT(m_fClean, 0.0f);
    m_poWorld->m_fn_vCreateDustSystems();
    // The second argument picks the slot: this rider has number 7 and raises the dust of slot 7.
    IRC2_CCyclist oRider(101, 7);
    const IRC2_CWorld::SParticleSlot& roSlot = m_poWorld->m_fn_roGetRiderDust()[7];

    struct SCase
    {
        const char* m_szName;
        float m_fDistance;
        float m_fSpeed;
        bool m_bShown;
        float m_fSink;
    };
    // All cases reuse the same slot, so their order counts. The third and fifth follow a visible
    // one and therefore check that dust already showing is hidden again. The sink is compared only
    // for visible cases.
    const SCase aoCases[] = {
        {"exactly 5 m/s", m_fDusty, 5.0f, false, 0.0f},
        {"7.5 m/s", m_fDusty, 7.5f, true, -0.25f},
        {"slower than 5 m/s", m_fDusty, 2.0f, false, 0.0f},
        {"fast: on the road", m_fDusty, 14.0f, true, 0.0f},
        {"off the cobbles", m_fClean, 14.0f, false, 0.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        s_fn_vSetDisplayed(oRider, roCase.m_fDistance, roCase.m_fSpeed, 0.3f);
        m_poWorld->m_fn_vUpdateRiderDust(oRider, 1.0f);
        EXPECT_EQ(fnShown(roSlot), roCase.m_bShown);
        if (!roCase.m_bShown)
            continue;
        Scene_CPoint3 oRoad;
        Scene_CMatrix3 oRotation;
        IRC2_fn_vPlaceOnRoad(oRoad, oRotation, roCase.m_fDistance, 0.3f, 0.0f, 0.0f, nullptr, false);
        Scene_CPoint3 oDirection;
        m_poSpline->fnGetBorderDirections(roCase.m_fDistance, &oDirection, nullptr, true);
        const Scene_CPoint3 oEmitter = roSlot.m_spEmitter->GetTranslate();
        EXPECT_NEAR(oEmitter.x, oRoad.x - oDirection.x, 1e-3f) << "a unit behind the rider";
        EXPECT_NEAR(oEmitter.y, oRoad.y - oDirection.y, 1e-3f);
        // The height is that of the road under the rider, not of the point behind him, lowered by
        // the sink: at 7.5 m/s the emitter lies 0.25 below the road.
        EXPECT_NEAR(oEmitter.z, oRoad.z + roCase.m_fSink, 1e-4f);
        EXPECT_NEAR(roSlot.m_spEmitter->GetRotate().GetRow(1).x, oDirection.x, 1e-4f) << "turned with the road";
    }
    // Other riders' slots are not touched.
    EXPECT_FALSE(fnShown(m_poWorld->m_fn_roGetRiderDust()[6]));

    // A second of frames at speed: the dust is born about the emitter and lives in the world.
    s_fn_vSetDisplayed(oRider, m_fDusty, 12.0f);
    // 61 updates from 2.0 to 3.0, all later than the time 1.0 used for the table, so the clock
    // only moves forward.
    for (int i = 0; i <= 60; ++i)
        m_poWorld->m_fn_vUpdateRiderDust(oRider, 2.0f + static_cast<float>(i) / 60.0f);
    Scene_CParticleSystemController& roController = fnController(roSlot);
    // Without a particle the loop below would pass with nothing checked.
    ASSERT_GT(roController.GetParticleCount(), 0);
    const Scene_CPoint3 oEmitter = roSlot.m_spEmitter->GetWorldTranslate();
    for (const Scene_CPoint3& roParticle : roSlot.m_spSystem->GetParticlesData()->m_vecPositions)
        EXPECT_LT((roParticle - oEmitter).Length(), 4.0f);
}

TEST_F(WorldParticlesTest, BadSlotsAreReportedAndChangeNothing)
{
    m_poWorld->m_fn_vCreateDustSystems();
    m_poWorld->m_fn_vCreateFlashSystems();
    // Started after the pools are made, so their creation messages stay out of it.
    LogCapture oLog;
    // Slots run from 0 to 199, which makes 200 the first number past the end.
    IRC2_CCyclist oRider(101, 200);
    s_fn_vSetDisplayed(oRider, m_fDusty, 12.0f);
    m_poWorld->m_fn_vUpdateRiderDust(oRider, 1.0f);
    EXPECT_TRUE(oLog.m_fn_bContains("more cyclists than particles systems"));
    // With twelve flashes the valid indices are 0 to 11. Both sides are tried: one past the last,
    // and a negative index, which must not be turned into a huge unsigned one.
    m_poWorld->m_fn_vFireFlash(12, 1.0f, {1.0f, 2.0f, 3.0f}, Scene_CMatrix3());
    m_poWorld->m_fn_vFireFlash(-1, 1.0f, {1.0f, 2.0f, 3.0f}, Scene_CMatrix3());
    EXPECT_TRUE(oLog.m_fn_bContains("Bad emiotter index"));
    // Looks at every slot of both pools, so a bad index that was clamped or wrapped onto a valid
    // slot would show as a visible system or a moved emitter.
    for (const auto* pvecPool : {&m_poWorld->m_fn_roGetRiderDust(), &m_poWorld->m_fn_roGetFlashes()})
        for (const IRC2_CWorld::SParticleSlot& roSlot : *pvecPool)
        {
            EXPECT_FALSE(fnShown(roSlot));
            EXPECT_EQ(roSlot.m_spEmitter->GetTranslate(), Scene_CPoint3());
        }
}

TEST_F(WorldParticlesTest, FlashesFireWhereAskedAndAreHiddenAgain)
{
    m_poWorld->m_fn_vCreateFlashSystems();
    // A quarter turn about z. Its first row differs from the identity's, so a rotation that was
    // not passed on would be noticed.
    const Scene_CMatrix3 oTurn({0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    m_poWorld->m_fn_vFireFlash(5, 2.0f, {10.0f, 20.0f, 1.5f}, oTurn);
    const IRC2_CWorld::SParticleSlot& roFlash = m_poWorld->m_fn_roGetFlashes()[5];
    EXPECT_TRUE(fnShown(roFlash));
    EXPECT_EQ(roFlash.m_spEmitter->GetTranslate(), Scene_CPoint3(10.0f, 20.0f, 1.5f));
    EXPECT_EQ(roFlash.m_spEmitter->GetRotate().GetRow(0), oTurn.GetRow(0));
    // Exactly the flash asked for may show; the other eleven stay hidden.
    for (int i = 0; i < IRC2_CWorld::s_iNumFlashes; ++i)
        EXPECT_EQ(fnShown(m_poWorld->m_fn_roGetFlashes()[static_cast<std::size_t>(i)]), i == 5);
    m_poWorld->m_fn_vHideFlashes();
    EXPECT_FALSE(fnShown(roFlash));
}

TEST_F(WorldParticlesTest, NoAudienceMakesNoFlashAndFiringDoesNothing)
{
    // The stage and the world were already built with an audience of 3. The option still takes
    // effect, which shows that m_fn_vCreateFlashSystems depends on its value at the time of the
    // call.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 0);
    LogCapture oLog;
    // Counted beforehand to show that an empty pool leaves no stray nodes under the world root.
    const int iChildren = m_poWorld->m_fn_spGetWorldRootNode()->GetChildCount();
    m_poWorld->m_fn_vCreateFlashSystems();
    EXPECT_TRUE(m_poWorld->m_fn_roGetFlashes().empty());
    EXPECT_EQ(m_poWorld->m_fn_spGetWorldRootNode()->GetChildCount(), iChildren);
    m_poWorld->m_fn_vFireFlash(3, 1.0f, {1.0f, 1.0f, 1.0f}, Scene_CMatrix3());
    // An index that would be out of range even for a full pool. With no flashes at all both calls
    // have to stay silent, unlike the bad indices of the test above that are reported.
    m_poWorld->m_fn_vFireFlash(40, 1.0f, {1.0f, 1.0f, 1.0f}, Scene_CMatrix3());
    m_poWorld->m_fn_vHideFlashes();
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT"));
}

TEST_F(WorldParticlesTest, VehicleDustOnlyForShownVehiclesOnTheRoad)
{
    m_poWorld->m_fn_vCreateDustSystems();
    IRC2_CCyclist oRider(101, 0);
    s_fn_vSetDisplayed(oRider, m_fDusty, 12.0f);
    // Every vehicle starts out fit to raise dust, so each hidden system below is due to one change
    // alone: vehicle 2 is hidden, and vehicle 4 rides at exactly 5, where dust has not begun yet.
    for (int i = 0; i < m_poWorld->m_fn_iGetNumVehicles(); ++i)
        s_fn_vSetDisplayed(m_poWorld->m_fn_roGetVehicle(i), m_fDusty + 2.0f, 12.0f);
    m_poWorld->m_fn_roGetVehicle(2).m_fn_vSetHidden(true);
    m_poWorld->m_fn_roGetVehicle(4).m_fn_vSetDisplayed(eSplineActorValue_Speed, 5.0f);
    m_poWorld->m_fn_vUpdateVehicleDust(1.0f);
    for (int i = 0; i < m_poWorld->m_fn_iGetNumVehicles(); ++i)
        EXPECT_EQ(fnShown(m_poWorld->m_fn_roGetVehicleDust()[static_cast<std::size_t>(i)]), i != 2 && i != 4) << i;
    // The pool has ten slots, more than there are vehicles, so the last one must stay as it was
    // created.
    EXPECT_FALSE(fnShown(m_poWorld->m_fn_roGetVehicleDust()[9])) << "no vehicle for the last slots";

    // A time trial: the vehicles' root hidden, the riders still raise dust.
    m_poWorld->m_fn_vSetVehiclesHidden(true);
    // These systems were showing after the first update, so this call has to hide them; merely
    // skipping the hidden vehicles would leave their dust in view.
    m_poWorld->m_fn_vUpdateVehicleDust(2.0f);
    m_poWorld->m_fn_vUpdateRiderDust(oRider, 2.0f);
    for (const IRC2_CWorld::SParticleSlot& roSlot : m_poWorld->m_fn_roGetVehicleDust())
        EXPECT_FALSE(fnShown(roSlot));
    EXPECT_TRUE(fnShown(m_poWorld->m_fn_roGetRiderDust()[0]));
}

TEST_F(WorldParticlesTest, TheRunFolderPicturesTextureThePools)
{
    namespace fs = std::filesystem;
    // The pictures' paths are relative to the working folder, so they are copied there before the
    // pools are created and look for them.
    fs::create_directories("tq_textures/FX");
    for (const char* szFile : {IRC2_CWorld::s_szDustTexture, IRC2_CWorld::s_szFlashTexture})
        fs::copy_file(std::string(VZV_GAME_DIR "/TQ_Textures/FX/") + fs::path(szFile).filename().string(), szFile,
                      fs::copy_options::overwrite_existing);
    LogCapture oLog;
    m_poWorld->m_fn_vCreateDustSystems();
    m_poWorld->m_fn_vCreateFlashSystems();
    EXPECT_FALSE(oLog.m_fn_bContains("Cannot CreateTextureFromFile"));
    // One slot from each of the three pools is enough to show that its picture was found and
    // attached.
    for (const IRC2_CWorld::SParticleSlot* poSlot : {&m_poWorld->m_fn_roGetRiderDust().front(), &m_poWorld->m_fn_roGetVehicleDust().back(),
                                                     &m_poWorld->m_fn_roGetFlashes().front()})
    {
        auto* poTexturing = dynamic_cast<Scene_CTexturingProperty*>(poSlot->m_spSystem->GetProperty(Scene_CProperty::eTexturing));
        ASSERT_NE(poTexturing, nullptr);
        const Scene_CTextureMap* poBase = poTexturing->GetMap(Scene_CTexturingProperty::eBase);
        ASSERT_NE(poBase, nullptr);
        EXPECT_NE(poBase->m_spTexture.get(), nullptr);
    }
}
