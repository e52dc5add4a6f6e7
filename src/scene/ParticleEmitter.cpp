// Particle births.
#include "scene/ParticleEmitter.h"

#include "core/tools/Random.h"

#include <algorithm>
#include <cmath>

// Decides how many particles are due over a span of time and draws the random start values of
// each. TakeBirths turns rate times span into whole births, with IsActive as its gate; Emit then
// asks the derived class for a point and varies the other values about their centres. The draws
// share one generator, so their number and order shape the sequence that follows.
float Scene_CParticleEmitter::s_fn_fUnit() { return static_cast<float>(Basic_fnRand()) / static_cast<float>(BASIC_RAND_MAX); }

float Scene_CParticleEmitter::s_fn_fVary(float _fValue, float _fVariation) { return _fValue + _fVariation * (s_fn_fUnit() - 0.5f); }

bool Scene_CParticleEmitter::IsActive(float _fTime) const
{
    if (m_vecActiveKeys.empty())
        return true;
    const float fFirst = m_vecActiveKeys.front().m_fTime;
    const float fTime = fFirst + Scene_fnCycleTime(_fTime - fFirst, m_vecActiveKeys.back().m_fTime - fFirst, m_eActiveCycle);
    // The raw time is tested here, because a cycled time from before the first key could land
    // among the keys.
    if (_fTime < fFirst)
        return false;
    bool bActive = false;
    for (const Scene_TKey<bool>& roKey : m_vecActiveKeys)
    {
        if (roKey.m_fTime > fTime)
            break;
        bActive = roKey.m_oValue;
    }
    return bActive;
}

int Scene_CParticleEmitter::TakeBirths(float _fFrom, float _fTo)
{
    // The negated comparison also turns away a time that is not a number. Activity is read at the
    // end of the span only.
    if (!(_fTo > _fFrom) || !std::isfinite(m_fBirthRate) || m_fBirthRate <= 0.0f || !IsActive(_fTo))
        return 0;
    // At 10 births per second a span of 0.25 s gives 2.5: two births now and 0.5 kept, so the next
    // such span reaches 3.0 and gives three.
    m_fPendingBirths += m_fBirthRate * (_fTo - _fFrom);
    const float fBirths = std::floor(m_fPendingBirths);
    m_fPendingBirths -= fBirths;
    // A long pause gives no flood: a system never holds more than a few thousand.
    return static_cast<int>(std::min(fBirths, 65536.0f));
}

Scene_CParticleEmitter::SBirth Scene_CParticleEmitter::Emit() const
{
    SBirth oBirth;
    oBirth.m_oPosition = m_fn_oPickPoint();
    const float fDeclination = s_fn_fVary(m_fDeclination, m_fDeclinationVariation);
    const float fPlanar = s_fn_fVary(m_fPlanarAngle, m_fPlanarAngleVariation);
    const Scene_CPoint3 oDirection{std::cos(fPlanar) * std::sin(fDeclination), std::sin(fPlanar) * std::sin(fDeclination), std::cos(fDeclination)};
    oBirth.m_oVelocity = oDirection * s_fn_fVary(m_fSpeed, m_fSpeedVariation);
    oBirth.m_oColor = m_oColor;
    // A wide variation can draw below zero: radius 1 with variation 4 ranges from -1 to 3.
    oBirth.m_fRadius = std::max(0.0f, s_fn_fVary(m_fRadius, m_fRadiusVariation));
    oBirth.m_fLife = std::max(0.0f, s_fn_fVary(m_fLife, m_fLifeVariation));
    return oBirth;
}

Scene_CPoint3 Scene_CParticleBoxEmitter::m_fn_oPickPoint() const
{
    return {m_fWidth * (s_fn_fUnit() - 0.5f), m_fHeight * (s_fn_fUnit() - 0.5f), m_fDepth * (s_fn_fUnit() - 0.5f)};
}

Scene_CPoint3 Scene_CParticleSphereEmitter::m_fn_oPickPoint() const
{
    // A direction over the sphere and a distance whose cube is uniform: even over the volume.
    const float fZ = 2.0f * s_fn_fUnit() - 1.0f;
    const float fAngle = 2.0f * 3.14159265f * s_fn_fUnit();
    const float fRing = std::sqrt(std::max(0.0f, 1.0f - fZ * fZ));
    // The cube root pushes births outward: half of them lie beyond 0.79 of the radius.
    const float fDistance = m_fEmitterRadius * std::cbrt(s_fn_fUnit());
    return Scene_CPoint3{fRing * std::cos(fAngle), fRing * std::sin(fAngle), fZ} * fDistance;
}
