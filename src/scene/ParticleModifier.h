// What happens to living particles at each step of their system: they grow in and fade out,
// change colour with age, fall under a planar gravity and slow in a drag field. Each modifier
// works on the system's particles in the system's space.
#pragma once

#include "scene/Color.h"
#include "scene/KeyframeData.h"
#include "scene/Object.h"
#include "scene/ParticlesData.h"

#include <string>
#include <vector>

// The particles of a system as its modifiers see them, one entry per living particle in each
// list (positions, colours and sizes across in the data), in the system's space.
struct Scene_SParticleState
{
    Scene_CParticlesData& m_roData;
    std::vector<Scene_CPoint3>& m_rvecVelocities;
    const std::vector<float>& m_rvecAges;
    const std::vector<float>& m_rvecLives;
    const std::vector<float>& m_rvecRadii;
    // The world's placement in the system's space (for the modifiers' objects).
    const Scene_CTransform& m_roWorldToSystem;

    int GetCount() const { return static_cast<int>(m_rvecAges.size()); }
    // Age over life, 1 for a particle of no life.
    float GetAgeFraction(int _iIndex) const;
};

class Scene_CParticleModifier : public Scene_CRefObject
{
public:
    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& _strName) { m_strName = _strName; }
    // Acts on the particles over a step of _fDelta seconds.
    virtual void Apply(Scene_SParticleState& _roState, float _fDelta) = 0;

private:
    std::string m_strName;
};

// Sizes grow from 0 over the grow time after birth and shrink to 0 over the fade time before
// death (for particles of the given generations: every particle is of generation 0 here).
class Scene_CParticleGrowFade : public Scene_CParticleModifier
{
public:
    void Apply(Scene_SParticleState& _roState, float _fDelta) override;
    float m_fGrowTime = 0.0f;
    int m_iGrowGeneration = 0;
    float m_fFadeTime = 0.0f;
    int m_iFadeGeneration = 0;
};

// Colours from keys over the fraction of its life a particle has lived (0 at birth, 1 at death),
// linear between keys.
class Scene_CParticleColorKeys : public Scene_CParticleModifier
{
public:
    void Apply(Scene_SParticleState& _roState, float _fDelta) override;
    // The colour at an age fraction (white without keys).
    Scene_CColor Sample(float _fFraction) const;
    std::vector<Scene_TKey<Scene_CColor>> m_vecKeys;
};

// A uniform pull along an axis of its object's space (the system's without object), of a
// strength in units per second squared.
class Scene_CParticleGravity : public Scene_CParticleModifier
{
public:
    void Apply(Scene_SParticleState& _roState, float _fDelta) override;
    Scene_TPointer<Scene_CObject> m_spObject;
    Scene_CPoint3 m_oAxis{0.0f, 0.0f, -1.0f};
    float m_fStrength = 0.0f;
};

// Slows particles near its object: the speed (or, with a direction, its part along that
// direction) loses magnitude / (1 + attenuation × distance) of itself per second, and nothing
// beyond the maximum distance when that is switched on.
class Scene_CParticleDrag : public Scene_CParticleModifier
{
public:
    void Apply(Scene_SParticleState& _roState, float _fDelta) override;
    Scene_TPointer<Scene_CObject> m_spObject;
    float m_fMagnitude = 0.0f;
    float m_fAttenuation = 0.0f;
    bool m_bUseMaxDistance = false;
    float m_fMaxDistance = 0.0f;
    bool m_bUseDirection = false;
    Scene_CPoint3 m_oDirection{0.0f, 0.0f, 1.0f};
};
