// Where particles are born and how: an emitter places each new particle in its volume (a box
// or a sphere about its object), sends it off at a speed in a direction given by a declination
// from the object's z axis and a planar angle about it, and gives it a colour, a radius and a
// life. Each value has a variation: the full width of the range it is drawn in, centred on the
// value. Births come at a rate per second while the active keys say so. Draws come from the
// program's generator (Basic_fnRand).
#pragma once

#include "scene/Color.h"
#include "scene/KeyframeData.h"
#include "scene/Object.h"

#include <string>
#include <vector>

class Scene_CParticleEmitter : public Scene_CRefObject
{
public:
    // A new particle, in the emitter object's space.
    struct SBirth
    {
        Scene_CPoint3 m_oPosition;
        Scene_CPoint3 m_oVelocity;
        Scene_CColor m_oColor;
        float m_fRadius = 0.0f;
        float m_fLife = 0.0f;
    };

    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& _strName) { m_strName = _strName; }
    // The object the emitter sits on (its placement places the births); none: the system's own.
    Scene_CObject* GetEmitterObject() const { return m_spObject.get(); }
    void SetEmitterObject(Scene_CObject* _poObject) { m_spObject = _poObject; }

    // Births per second while active.
    float m_fBirthRate = 0.0f;
    // Step keys of the active state: the key at or before the (cycled) time decides; before the
    // first key the emitter is off. No key: always active.
    std::vector<Scene_TKey<bool>> m_vecActiveKeys;
    Scene_ECycle m_eActiveCycle = Scene_eCycleLoop;

    float m_fSpeed = 0.0f;
    float m_fSpeedVariation = 0.0f;
    float m_fDeclination = 0.0f; // radians from the z axis
    float m_fDeclinationVariation = 0.0f;
    float m_fPlanarAngle = 0.0f; // radians about the z axis, from x
    float m_fPlanarAngleVariation = 0.0f;
    Scene_CColor m_oColor;
    float m_fRadius = 1.0f;
    float m_fRadiusVariation = 0.0f;
    float m_fLife = 1.0f;
    float m_fLifeVariation = 0.0f;

    bool IsActive(float _fTime) const;
    // The births between two times: the rate over the span while active, the fraction carried
    // over to the next span.
    int TakeBirths(float _fFrom, float _fTo);
    // Draws one particle.
    SBirth Emit() const;

protected:
    // A point of the volume, in the emitter object's space.
    virtual Scene_CPoint3 m_fn_oPickPoint() const = 0;
    // A value in [_fValue - _fVariation / 2, _fValue + _fVariation / 2].
    static float s_fn_fVary(float _fValue, float _fVariation);
    static float s_fn_fUnit();

private:
    std::string m_strName;
    Scene_TPointer<Scene_CObject> m_spObject;
    float m_fPendingBirths = 0.0f;
};

// Births anywhere in a box of width (x), height (y) and depth (z) centred on the object.
class Scene_CParticleBoxEmitter : public Scene_CParticleEmitter
{
public:
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fDepth = 0.0f;

protected:
    Scene_CPoint3 m_fn_oPickPoint() const override;
};

// Births anywhere in a ball of a radius about the object.
class Scene_CParticleSphereEmitter : public Scene_CParticleEmitter
{
public:
    float m_fEmitterRadius = 0.0f;

protected:
    Scene_CPoint3 m_fn_oPickPoint() const override;
};
