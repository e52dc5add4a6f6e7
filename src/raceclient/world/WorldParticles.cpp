// Dust behind riders and vehicles on dusty stretches, and the photographers' camera flashes: fixed
// pools of particle systems made once under the world's root, then moved, shown and hidden every
// frame so that nothing is allocated during the race and idle systems are skipped by the renderer.
#include "raceclient/world/World.h"

#include "core/basic/Assert.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/world/RoadPlacement.h"
#include "raceclient/race/ClientContext.h"
#include "scene/AlphaProperty.h"
#include "scene/ParticleSystemController.h"
#include "scene/TexturingProperty.h"
#include "scene/VertexColorProperty.h"
#include "scene/ZBufferProperty.h"
#include "stage/RaceSpline.h"
#include "stage/StageBuilder.h"

#include <cmath>
#include <numbers>

namespace
{

// Sample tag of the race spline that marks a dusty stretch; m_fn_vPlaceDust hides an actor's dust
// wherever the tag at its position is anything else.
constexpr int s_iDustyTag = 1;
// Capacity, not the number usually seen: at 10 births per second and a life of 0.5, a rider has
// about 5 particles alive at once.
constexpr int s_iRiderDustParticles = 20;
constexpr int s_iVehicleDustParticles = 200;
// Dust rises from this speed; its emitter sinks from the road point at 10 m/s to half a unit
// below it at 5 m/s.
constexpr float s_fDustFromSpeed = 5.0f;
constexpr float s_fDustFullSpeed = 10.0f;
constexpr float s_fDustSink = -0.5f;
// Serves as both the birth colour and the first colour key, so a particle does not jump in colour
// when the keys take over.
const Scene_CColor s_oDustColor{0.95f, 0.95f, 0.8f, 0.3f};
// A flash's brightness is drawn in this range per system.
constexpr float s_fFlashDimmest = 0.7f;
constexpr float s_fFlashBrightest = 1.0f;

// One set of property objects is attached to every system of a pool, so a change to any of them
// shows on the whole pool.
struct SPoolProperties
{
    Scene_TPointer<Scene_CZBufferProperty> m_spZBuffer;
    Scene_TPointer<Scene_CAlphaProperty> m_spAlpha;
    Scene_TPointer<Scene_CTexturingProperty> m_spTexturing;
    Scene_TPointer<Scene_CVertexColorProperty> m_spVertexColor;
};

// What every system of a pool shares: depth tested but not written, blended, the texture as its
// base map (none when it could not be read), vertex colours as the emissive colour.
SPoolProperties fnPoolProperties(Scene_CTexture* _poTexture, bool _bAdditive)
{
    SPoolProperties oProperties;
    oProperties.m_spZBuffer = new Scene_CZBufferProperty;
    oProperties.m_spZBuffer->m_bTest = true;
    // Without depth writes, overlapping transparent particles do not cut holes in one another,
    // while the depth test still hides them behind solid objects.
    oProperties.m_spZBuffer->m_bWrite = false;
    oProperties.m_spAlpha = new Scene_CAlphaProperty;
    oProperties.m_spAlpha->m_bBlending = true;
    // Source alpha over one adds light to what is already drawn, so a flash can only brighten the
    // picture. Dust keeps the property's default blend factors.
    if (_bAdditive)
    {
        oProperties.m_spAlpha->m_eSrcBlend = Scene_CAlphaProperty::eSrcAlpha;
        oProperties.m_spAlpha->m_eDestBlend = Scene_CAlphaProperty::eOne;
    }
    // With no texture m_spTexturing stays null, which fnMakeSlot tests before attaching it.
    if (_poTexture != nullptr)
    {
        oProperties.m_spTexturing = new Scene_CTexturingProperty;
        Scene_CTextureMap oMap;
        oMap.m_spTexture = _poTexture;
        oProperties.m_spTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    }
    oProperties.m_spVertexColor = new Scene_CVertexColorProperty;
    oProperties.m_spVertexColor->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
    oProperties.m_spVertexColor->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
    return oProperties;
}

// A hidden world-space system and its emitter node under the root, with the pool's properties.
IRC2_CWorld::SParticleSlot fnMakeSlot(Scene_CNode& _roRoot, int _iMaxParticles, const SPoolProperties& _roProperties)
{
    IRC2_CWorld::SParticleSlot oSlot;
    // In world space the particles already born stay where they are when the emitter moves on,
    // which is what leaves a trail behind a moving actor.
    oSlot.m_spSystem = Scene_CParticleSystemController::s_fn_poCreateSystem(_iMaxParticles, true);
    oSlot.m_spSystem->AttachProperty(_roProperties.m_spZBuffer.get());
    oSlot.m_spSystem->AttachProperty(_roProperties.m_spAlpha.get());
    if (_roProperties.m_spTexturing)
        oSlot.m_spSystem->AttachProperty(_roProperties.m_spTexturing.get());
    oSlot.m_spSystem->AttachProperty(_roProperties.m_spVertexColor.get());
    // A slot starts hidden and only fnShowAt reveals it, so a new pool draws nothing until an
    // actor or a flash claims a slot.
    oSlot.m_spSystem->SetAppCulled(true);
    // The emitter is a sibling of the system, not its parent: moving it changes where new
    // particles are born and leaves the living ones alone.
    oSlot.m_spEmitter = new Scene_CNode;
    _roRoot.AttachChild(oSlot.m_spSystem.get());
    _roRoot.AttachChild(oSlot.m_spEmitter.get());
    oSlot.m_spSystem->UpdateProperties();
    return oSlot;
}

// Moves a slot's emitter node, brings it and the system to the time and shows the system.
void fnShowAt(IRC2_CWorld::SParticleSlot& _roSlot, const Scene_CPoint3& _roPosition, const Scene_CMatrix3& _roRotation, float _fTime)
{
    // The order matters: the emitter's world transform has to be current before the system
    // updates, because births are placed from that node.
    _roSlot.m_spEmitter->SetTranslate(_roPosition);
    _roSlot.m_spEmitter->SetRotate(_roRotation);
    _roSlot.m_spEmitter->Update(_fTime);
    _roSlot.m_spSystem->SetAppCulled(false);
    _roSlot.m_spSystem->Update(_fTime);
}

// The system's box emitter on the slot's node, born at a rate while its step keys say so.
Scene_CParticleBoxEmitter* fnAddBoxEmitter(Scene_CParticleSystemController& _roController, const IRC2_CWorld::SParticleSlot& _roSlot,
                                           float _fBirthRate, float _fFirstKey, float _fSecondKey)
{
    auto* poEmitter = new Scene_CParticleBoxEmitter;
    poEmitter->SetName("Box Emitter");
    poEmitter->SetEmitterObject(_roSlot.m_spEmitter.get());
    poEmitter->m_fBirthRate = _fBirthRate;
    // Both keys are true, so the keys themselves never switch births off. They set the span that
    // loops: 5 for dust (-2 to 3) and 2 for flashes (t0 to t0 + 2).
    poEmitter->m_vecActiveKeys = {{_fFirstKey, true}, {_fSecondKey, true}};
    poEmitter->m_eActiveCycle = Scene_eCycleLoop;
    poEmitter->m_fLifeVariation = 0.0f;
    _roController.AddEmitter(poEmitter);
    return poEmitter;
}

// The two times are cut from the particle's life. Rider dust lives 0.5, grows for 0.1 and fades
// for 0.25, which leaves 0.15 at full size; a flash grows for 0.08 of its 0.16 and has no fade.
void fnAddGrowFade(Scene_CParticleSystemController& _roController, float _fGrowTime, float _fFadeTime)
{
    auto* poGrowFade = new Scene_CParticleGrowFade;
    poGrowFade->SetName("Grow/Fade");
    poGrowFade->m_fGrowTime = _fGrowTime;
    poGrowFade->m_fFadeTime = _fFadeTime;
    _roController.AddModifier(poGrowFade);
}

// Asked both when the pool is made and at each flash, so turning the audience off later stops new
// flashes even though the systems exist.
bool fnFlashesWanted() { return StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience) != 0; }

} // namespace

// Fills a pool with _iCount hidden slots that differ only in their node and particles.
// m_spWorldRoot must be set, as it is dereferenced here unchecked; m_fn_vCreateDustSystems tests
// it first. A slot's place in the pool later serves as the rider's or vehicle's index.
void IRC2_CWorld::m_fn_vCreateDustPool(std::vector<SParticleSlot>& _rvecPool, int _iCount, bool _bVehicle, Scene_CTexture* _poTexture)
{
    const SPoolProperties oProperties = fnPoolProperties(_poTexture, false);
    _rvecPool.clear();
    _rvecPool.reserve(static_cast<std::size_t>(_iCount));
    for (int i = 0; i < _iCount; ++i)
    {
        SParticleSlot oSlot = fnMakeSlot(*m_spWorldRoot, _bVehicle ? s_iVehicleDustParticles : s_iRiderDustParticles, oProperties);
        Scene_CParticleSystemController& roController = *Scene_CParticleSystemController::s_fn_poFind(*oSlot.m_spSystem);

        Scene_CParticleBoxEmitter* poEmitter = fnAddBoxEmitter(roController, oSlot, 10.0f, -2.0f, 3.0f);
        poEmitter->m_fWidth = _bVehicle ? 1.0f : 0.5f;
        poEmitter->m_fHeight = _bVehicle ? 3.0f : 2.0f;
        poEmitter->m_fDepth = _bVehicle ? 1.0f : 0.2f;
        poEmitter->m_fSpeed = 2.0f;
        poEmitter->m_fSpeedVariation = 2.5f;
        poEmitter->m_fDeclination = 0.0f;
        // Angles are in radians: 0.1 pi is 18 degrees of declination, and the 0.5 pi below is 90
        // degrees in the plane.
        poEmitter->m_fDeclinationVariation = 0.1f * std::numbers::pi_v<float>;
        poEmitter->m_fPlanarAngle = 0.0f;
        poEmitter->m_fPlanarAngleVariation = 0.5f * std::numbers::pi_v<float>;
        poEmitter->m_oColor = s_oDustColor;
        // Vehicle particles are a little smaller than the riders' but live twice as long, so about
        // 10 are alive at once instead of 5.
        poEmitter->m_fRadius = _bVehicle ? 0.4f : 0.5f;
        poEmitter->m_fLife = _bVehicle ? 1.0f : 0.5f;
        fnAddGrowFade(roController, 0.1f, 0.25f);

        auto* poColor = new Scene_CParticleColorKeys;
        poColor->SetName("Color");
        // Opacity falls from 0.3 through 0.2 to 0.1 and never reaches zero; the Grow/Fade modifier
        // is what softens a particle's end.
        poColor->m_vecKeys = {{0.0f, s_oDustColor}, {0.4f, {1.0f, 1.0f, 1.0f, 0.2f}}, {1.0f, {1.0f, 1.0f, 1.0f, 0.1f}}};
        roController.AddModifier(poColor);

        auto* poGravity = new Scene_CParticleGravity;
        poGravity->SetName("Gravity");
        poGravity->m_spObject = oSlot.m_spEmitter.get();
        poGravity->m_oAxis = {0.0f, 0.0f, -1.0f};
        poGravity->m_fStrength = 2.45f;
        roController.AddModifier(poGravity);

        auto* poDrag = new Scene_CParticleDrag;
        poDrag->SetName("Drag Field");
        poDrag->m_spObject = oSlot.m_spEmitter.get();
        poDrag->m_fMagnitude = 7.0f;
        poDrag->m_fAttenuation = 20.0f;
        // The drag is confined to one unit around the emitter and to the vertical axis, so
        // particles that drift farther away are no longer slowed by it.
        poDrag->m_bUseMaxDistance = true;
        poDrag->m_fMaxDistance = 1.0f;
        poDrag->m_bUseDirection = true;
        poDrag->m_oDirection = {0.0f, 0.0f, -1.0f};
        roController.AddModifier(poDrag);

        // The emitter and modifiers refer to the node, not to the slot, so moving the slot into
        // the vector leaves those references valid.
        _rvecPool.push_back(std::move(oSlot));
    }
}

// Both pools share one texture, read once. Without a world root the pools stay empty, and the
// update methods take an empty pool as nothing to do.
void IRC2_CWorld::m_fn_vCreateDustSystems()
{
    if (!m_spWorldRoot)
        return;
    // A texture that cannot be read leaves plain particles.
    Scene_TPointer<Scene_CTexture> spTexture = s_fn_spReadTexture(s_szDustTexture);
    m_fn_vCreateDustPool(m_vecRiderDust, s_iNumRiderDust, false, spTexture.get());
    m_fn_vCreateDustPool(m_vecVehicleDust, s_iNumVehicleDust, true, spTexture.get());
}

// Builds the flash pool only when an audience is wanted; otherwise it stays empty and
// m_fn_vFireFlash returns early. Each slot draws its own brightness and start time, so
// neighbouring flashes do not look alike.
void IRC2_CWorld::m_fn_vCreateFlashSystems()
{
    if (!m_spWorldRoot || !fnFlashesWanted())
        return;
    Scene_TPointer<Scene_CTexture> spTexture = s_fn_spReadTexture(s_szFlashTexture);
    const SPoolProperties oProperties = fnPoolProperties(spTexture.get(), true);
    CRandom& roRandom = *fn_poGetRandom();
    m_vecFlashes.clear();
    m_vecFlashes.reserve(s_iNumFlashes);
    for (int i = 0; i < s_iNumFlashes; ++i)
    {
        // One particle is enough: births come every 0.5 at a rate of 2, and a flash is gone after
        // 0.16.
        SParticleSlot oSlot = fnMakeSlot(*m_spWorldRoot, 1, oProperties);
        Scene_CParticleSystemController& roController = *Scene_CParticleSystemController::s_fn_poFind(*oSlot.m_spSystem);
        // Brightness drives both size and opacity: 0.7 gives radius 0.875 and alpha 0.45, 1.0
        // gives radius 1.25 and alpha 0.65.
        const float b = roRandom.m_fn_fGetFloatRange(s_fFlashDimmest, s_fFlashBrightest);
        // A random phase keeps systems shown together from flashing in step.
        const float t0 = roRandom.m_fn_fGetFloatRange(0.0f, 1.0f);

        Scene_CParticleBoxEmitter* poEmitter = fnAddBoxEmitter(roController, oSlot, 2.0f, t0, t0 + 2.0f);
        poEmitter->m_oColor = {1.0f, 1.0f, 1.0f, 0.45f + 0.2f * Math_fnGetRatio(b, s_fFlashDimmest, s_fFlashBrightest)};
        poEmitter->m_fRadius = 1.25f * b;
        poEmitter->m_fLife = 0.16f;
        fnAddGrowFade(roController, 0.08f, 0.0f);

        m_vecFlashes.push_back(std::move(oSlot));
    }
}

// Decides afresh on every call whether the actor raises dust, then either hides its slot or moves
// the emitter behind it and shows it. It therefore has to run for hidden actors too, or their last
// dust would stay on screen.
void IRC2_CWorld::m_fn_vPlaceDust(SParticleSlot& _roSlot, IRC2_CSplineActor& _roActor, bool _bRaises, float _fTime)
{
    const CRaceSpline* poSpline = IRC2_fnGetClientContext().m_poCurrentRaceSpline;
    const float d = _roActor.m_fn_fGetDisplayedPosition();
    const float v = _roActor.m_fn_fGetDisplayedSpeed();
    // The null test must come before the tag lookup. The negated comparison gives no dust at
    // exactly 5 and also rejects a speed that is not a number.
    if (!_bRaises || poSpline == nullptr || poSpline->fnGetSampleTag(d) != s_iDustyTag || !(v > s_fDustFromSpeed))
    {
        _roSlot.m_spSystem->SetAppCulled(true);
        return;
    }
    Scene_CPoint3 oRoad;
    Scene_CMatrix3 oIgnored;
    // Only the road point is used; the rotation is dropped because the heading is built from the
    // spline's direction below.
    IRC2_fn_vPlaceOnRoad(1.0f, oRoad, oIgnored, d, _roActor.m_fn_fGetDisplayedLine(), 0.0f, 0.0f, &_roActor, false);
    Scene_CPoint3 oDirection;
    poSpline->fnGetBorderDirections(d, &oDirection, nullptr, true);
    // Behind the actor, sinking into the road as he slows down.
    const float h = s_fDustSink - s_fDustSink * Math_fnGetRatio(v, s_fDustFromSpeed, s_fDustFullSpeed);
    // The step back is horizontal: x and y move against the direction, while the height comes from
    // the road under the actor plus h. At 7.5 m/s, halfway up the ramp, h is -0.5 + 0.5 * 0.5 =
    // -0.25.
    const Scene_CPoint3 oEmitter(oRoad.x - oDirection.x, oRoad.y - oDirection.y, oRoad.z + h);
    fnShowAt(_roSlot, oEmitter, IRC2_fn_oHeadingRotation(oDirection), _fTime);
}

// The pre-race index picks the slot, so a rider's particles stay with that rider for as long as
// the index holds.
void IRC2_CWorld::m_fn_vUpdateRiderDust(IRC2_CCyclist& _roCyclist, float _fTime)
{
    if (m_vecRiderDust.empty())
        return;
    const int i = _roCyclist.m_fn_iGetPreRaceIndex();
    // Checked while still signed, since a negative index cast to size_t would become a huge one.
    if (i < 0 || i >= static_cast<int>(m_vecRiderDust.size()))
    {
        VZ_REPORT("falsex", "more cyclists than particles systems");
        return;
    }
    m_fn_vPlaceDust(m_vecRiderDust[static_cast<std::size_t>(i)], _roCyclist, true, _fTime);
}

void IRC2_CWorld::m_fn_vUpdateVehicleDust(float _fTime)
{
    if (m_vecVehicleDust.empty())
        return;
    // Read once before the loop, because it applies to all vehicles alike.
    const bool bRootHidden = m_fn_bAreVehiclesHidden();
    for (std::size_t i = 0; i < m_aoVehicles.size(); ++i)
    {
        // Slots are matched by position, so the first vehicle past the pool ends the loop; those
        // before it have already been placed.
        if (i >= m_vecVehicleDust.size())
        {
            VZ_REPORT("falsex", "more vehicules than particles systems");
            return;
        }
        IRC2_CVehicle& roVehicle = m_aoVehicles[i];
        // A hidden vehicle is still passed on, with dust refused, so that its system gets hidden
        // as well.
        m_fn_vPlaceDust(m_vecVehicleDust[i], roVehicle, !roVehicle.m_fn_bIsHidden() && !bRootHidden, _fTime);
    }
}

// Shows one flash system at the given place and time. Nothing here hides it again: it stays shown
// until m_fn_vHideFlashes runs.
void IRC2_CWorld::m_fn_vFireFlash(int _iIndex, float _fTime, const Scene_CPoint3& _roPosition, const Scene_CMatrix3& _roRotation)
{
    if (!fnFlashesWanted() || m_vecFlashes.empty())
        return;
    if (_iIndex < 0 || _iIndex >= static_cast<int>(m_vecFlashes.size()))
    {
        VZ_REPORT("0", "Bad emiotter index");
        return;
    }
    fnShowAt(m_vecFlashes[static_cast<std::size_t>(_iIndex)], _roPosition, _roRotation, _fTime);
}

void IRC2_CWorld::m_fn_vHideFlashes()
{
    for (SParticleSlot& roSlot : m_vecFlashes)
        roSlot.m_spSystem->SetAppCulled(true);
}
