// The spectators' density along the race where a border builder places them.
#include "world/roadside/RoadBorderBuilder.h"

#include "world/roadside/RoadBorderData.h"

#include <algorithm>

// The result lies between 0 and 10. Off the way or without border data, the base density is only
// clamped.
float RoadBorderBuilderBase::GetAudienceDensityAlongRace(float _fDistance, float _fBase) const
{
    const float b = m_fRaceStart + _fDistance;
    const float a = m_fRaceEnd - 1000.0f;
    if (!m_bOnWay || m_poBorderData == nullptr)
        return std::clamp(_fBase, 0.0f, 10.0f);
    const bool bCircuit = m_poBorderData->m_bCircuit;
    const bool bFinishMonument = m_poBorderData->HasFinishMonument();
    const float fStartZone = m_poBorderData->GetStartMonumentLength() - 100.0f;
    // With a race end below 1600 the start and finish ramps would overlap, so the density is a
    // flat 10 outside the near-empty strips.
    if (a < 600.0f)
    {
        if (!bCircuit && fStartZone > b)
            return 0.0001f;
        if (bCircuit || bFinishMonument)
            return 10.0f;
        return m_poBorderData->GetDistanceToFinish() + 80.0f < b ? 0.0001f : 10.0f;
    }
    float fBase = _fBase;
    if (b < 600.0f)
    {
        if (!bCircuit && fStartZone > b)
            return 0.0001f;
        // The blend is quadratic: at b = 300, t is 0.5 and d 0.25, so a base of 2 gives 6 + 0.5 =
        // 6.5.
        const float t = std::clamp(b / 600.0f, 0.0f, 1.0f);
        const float d = t * t;
        fBase = (1.0f - d) * 8.0f + d * fBase;
    }
    else if (b > a)
    {
        if (!bCircuit && !bFinishMonument && m_poBorderData->GetDistanceToFinish() + 80.0f < b)
            return 0.0001f;
        // Rises fastest at the beginning of the ramp: halfway along it d is 0.75, so a base of 2
        // gives 7.5 + 0.5 = 8.
        const float t = std::clamp((b - a) / (m_fRaceEnd - a), 0.0f, 1.0f);
        const float d = 1.0f - (1.0f - t) * (1.0f - t);
        fBase = d * 10.0f + (1.0f - d) * fBase;
    }
    return std::clamp(fBase, 0.0f, 10.0f);
}
