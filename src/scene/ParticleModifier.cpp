// Particle modifiers.
#include "scene/ParticleModifier.h"


#include <algorithm>

// Changes the living particles in place, one modifier after another within a step. The size and
// colour modifiers rewrite the drawn data from age, life and radius, so their effect does not
// build up, while gravity and drag change velocities and leave the motion itself to the caller.
// Directions and centres given in an object's space first go through the state's world-to-system
// transform, which must be current. Order matters for velocities: drag after gravity also damps
// the pull just added.
float Scene_SParticleState::GetAgeFraction(int _iIndex) const
{
    const float fLife = m_rvecLives[static_cast<std::size_t>(_iIndex)];
    return fLife > 0.0f ? std::min(1.0f, m_rvecAges[static_cast<std::size_t>(_iIndex)] / fLife) : 1.0f;
}

void Scene_CParticleGrowFade::Apply(Scene_SParticleState& _roState, float /*_fDelta*/)
{
    for (int i = 0; i < _roState.GetCount(); ++i)
    {
        const std::size_t u = static_cast<std::size_t>(i);
        const float fAge = _roState.m_rvecAges[u];
        float fFactor = 1.0f;
        // Every particle is of generation 0: the grow and fade apply from generation 0 on.
        if (m_fGrowTime > 0.0f && m_iGrowGeneration <= 0 && fAge < m_fGrowTime)
            fFactor = fAge / m_fGrowTime;
        const float fLeft = _roState.m_rvecLives[u] - fAge;
        // Where growing and fading overlap, the smaller factor wins. With a life of 4, a grow time
        // of 1 and a fade time of 2, age 0.5 gives 0.5, age 1.5 gives 1, and age 3 gives 0.5
        // again.
        if (m_fFadeTime > 0.0f && m_iFadeGeneration <= 0 && fLeft < m_fFadeTime)
            fFactor = std::min(fFactor, std::max(0.0f, fLeft / m_fFadeTime));
        _roState.m_roData.m_vecSizes[u] = 2.0f * _roState.m_rvecRadii[u] * fFactor;
    }
}

Scene_CColor Scene_CParticleColorKeys::Sample(float _fFraction) const
{
    return Scene_fnSampleKeys(m_vecKeys, _fFraction, [](const Scene_CColor& a, const Scene_CColor& b, float t) {
        Scene_CColor c;
        c.r = a.r + (b.r - a.r) * t;
        c.g = a.g + (b.g - a.g) * t;
        c.b = a.b + (b.b - a.b) * t;
        c.a = a.a + (b.a - a.a) * t;
        return c;
    });
}

void Scene_CParticleColorKeys::Apply(Scene_SParticleState& _roState, float /*_fDelta*/)
{
    for (int i = 0; i < _roState.GetCount(); ++i)
        _roState.m_roData.m_vecColors[static_cast<std::size_t>(i)] = Sample(_roState.GetAgeFraction(i));
}

namespace
{
// A direction of an object's space (the system's without object) in the system's space.
Scene_CPoint3 fnDirectionInSystem(const Scene_SParticleState& _roState, const Scene_CObject* _poObject, const Scene_CPoint3& _roDirection)
{
    if (_poObject == nullptr)
        return _roDirection.UnitVector();
    const Scene_CTransform oToSystem = _roState.m_roWorldToSystem * _poObject->GetWorldTransform();
    // Only the rotation applies, since a direction has no place; the unit length leaves the
    // strength to the caller.
    return (oToSystem.m_oRotate * _roDirection).UnitVector();
}
} // namespace

void Scene_CParticleGravity::Apply(Scene_SParticleState& _roState, float _fDelta)
{
    // The pull is the same for every particle, so it is worked out once: strength 10 over 0.1 s
    // adds 1 unit per second.
    const Scene_CPoint3 oPull = fnDirectionInSystem(_roState, m_spObject.get(), m_oAxis) * (m_fStrength * _fDelta);
    for (Scene_CPoint3& roVelocity : _roState.m_rvecVelocities)
        roVelocity += oPull;
}

void Scene_CParticleDrag::Apply(Scene_SParticleState& _roState, float _fDelta)
{
    const Scene_CPoint3 oCentre = m_spObject ? _roState.m_roWorldToSystem * m_spObject->GetWorldTransform().m_oTranslate : Scene_CPoint3{};
    const Scene_CPoint3 oDirection = fnDirectionInSystem(_roState, m_spObject.get(), m_oDirection);
    for (int i = 0; i < _roState.GetCount(); ++i)
    {
        const std::size_t u = static_cast<std::size_t>(i);
        const float fDistance = (_roState.m_roData.m_vecPositions[u] - oCentre).Length();
        if (m_bUseMaxDistance && fDistance > m_fMaxDistance)
            continue;
        // The loss never turns the particle round, however long the step.
        const float fKeep = std::max(0.0f, 1.0f - m_fMagnitude / (1.0f + m_fAttenuation * fDistance) * _fDelta);
        // With magnitude 2, attenuation 1 and distance 1, a step of 0.1 s takes 2 / 2 × 0.1, so
        // 0.9 of the velocity is kept. With a direction, only the part along it shrinks and the
        // sideways part stays.
        Scene_CPoint3& roVelocity = _roState.m_rvecVelocities[u];
        if (m_bUseDirection)
            roVelocity -= oDirection * (roVelocity.Dot(oDirection) * (1.0f - fKeep));
        else
            roVelocity *= fKeep;
    }
}
