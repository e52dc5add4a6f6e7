// The update controller of a particle system: at each update it ages its particles and lets
// the dead go, brings the emitters' births, runs the modifiers, moves the particles and sets the
// data's bound. The particles live in the data of the system's geometry (position, colour and
// size across, one per living particle), with the velocity, age, life and radius of each here.
//
// The emitters and modifiers hold their objects: such an object must not be an ancestor of the
// system (emit from one with Emit and let the emitter go, as cloud banks do).
//
// Particles are kept in the system's space. A world-space system keeps them where they are in
// the world when its geometry moves; another carries them along. A frozen system (a cloud bank,
// emitted once) no longer changes.
#pragma once

#include "scene/ParticleEmitter.h"
#include "scene/ParticleModifier.h"
#include "scene/Particles.h"
#include "scene/TimeController.h"

#include <vector>

class Scene_CParticleSystemController : public Scene_CTimeController
{
public:
    explicit Scene_CParticleSystemController(int _iMaxParticles, bool _bWorldSpace = false);

    // A particle system geometry of its own data, with a new controller of these settings.
    static Scene_CParticles* s_fn_poCreateSystem(int _iMaxParticles, bool _bWorldSpace = false);
    // The controller of a particle system made by s_fn_poCreateSystem; null for another object.
    static Scene_CParticleSystemController* s_fn_poFind(const Scene_CObject& _roSystem);

    void Update(float _fTime, Scene_CObject* _poTarget) override;
    Scene_CTimeController* CreateClone() const override { return new Scene_CParticleSystemController(*this); }
    bool TargetIsRequiredType(const Scene_CObject* _poTarget) const override;

    void AddEmitter(Scene_CParticleEmitter* _poEmitter) { m_vecEmitters.emplace_back(_poEmitter); }
    void AddModifier(Scene_CParticleModifier* _poModifier) { m_vecModifiers.emplace_back(_poModifier); }
    // The emitter or modifier of that name, or null.
    Scene_CParticleEmitter* GetEmitter(const std::string& _strName) const;
    Scene_CParticleModifier* GetModifier(const std::string& _strName) const;
    bool RemoveModifier(const std::string& _strName);

    // Births _iCount particles of the emitter now (age 0), in the emitter object's placement as
    // the last update left it; the index of the first, or -1 when the system is full.
    int Emit(Scene_CParticleEmitter& _roEmitter, int _iCount = 1);
    // Stops every change: later updates leave the particles as they stand.
    void Freeze() { m_bFrozen = true; }
    bool IsFrozen() const { return m_bFrozen; }

    int GetMaxParticles() const { return m_iMaxParticles; }
    int GetParticleCount() const { return static_cast<int>(m_vecAges.size()); }
    float GetAge(int _iIndex) const { return m_vecAges[static_cast<std::size_t>(_iIndex)]; }
    float GetLife(int _iIndex) const { return m_vecLives[static_cast<std::size_t>(_iIndex)]; }
    float GetRadius(int _iIndex) const { return m_vecRadii[static_cast<std::size_t>(_iIndex)]; }
    Scene_CPoint3& Velocity(int _iIndex) { return m_vecVelocities[static_cast<std::size_t>(_iIndex)]; }
    // The data of the system (the particles' positions, colours and sizes); null without a
    // particle system target.
    Scene_CParticlesData* GetData() const;

private:
    void m_fn_vAge(float _fDelta);
    void m_fn_vKill(std::size_t _uiIndex);
    void m_fn_vAdd(const Scene_CParticleEmitter::SBirth& _roBirth, const Scene_CTransform& _roToSystem);
    Scene_CTransform m_fn_oEmitterToSystem(const Scene_CParticleEmitter& _roEmitter) const;

    int m_iMaxParticles;
    bool m_bWorldSpace;
    bool m_bFrozen = false;
    bool m_bStarted = false;
    float m_fLastTime = 0.0f;
    Scene_CTransform m_oSystemWorld;
    Scene_CTransform m_oWorldToSystem;
    std::vector<Scene_TPointer<Scene_CParticleEmitter>> m_vecEmitters;
    std::vector<Scene_TPointer<Scene_CParticleModifier>> m_vecModifiers;
    std::vector<Scene_CPoint3> m_vecVelocities;
    std::vector<float> m_vecAges;
    std::vector<float> m_vecLives;
    std::vector<float> m_vecRadii;
};
