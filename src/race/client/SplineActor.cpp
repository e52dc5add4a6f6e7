// The displayed values of a rider or vehicle and their smoothing towards the received ones.
#include "race/client/SplineActor.h"

#include "race/client/ClientContext.h"

#include <algorithm>
#include <iterator>

IRC2_CSplineActor::IRC2_CSplineActor()
{
    IRC2_fnGetClientContext().m_bSnap = 0;
}

void IRC2_CSplineActor::m_fn_vSnapToReceived()
{
    std::copy(std::begin(m_afReceived), std::end(m_afReceived), std::begin(m_afDisplayed));
}

void IRC2_CSplineActor::m_fn_vSmooth(const IRC2_SSmoothingStep& _roStep)
{
    if (_roStep.m_bSnap)
    {
        m_fn_vSnapToReceived();
        return;
    }
    const float dt = _roStep.m_fDt;
    const float P = m_afReceived[eSplineActorValue_Position];
    const float V = m_afReceived[eSplineActorValue_Speed];
    float& p = m_afDisplayed[eSplineActorValue_Position];
    float& v = m_afDisplayed[eSplineActorValue_Speed];
    const float t0 = _roStep.m_fPacketTime;
    const float t = _roStep.m_fRaceTime;
    if (dt == 0.0f)
        return;
    if (dt >= s_fJumpGap)
    {
        v = V;
        p = P + V * (t - t0);
    }
    else
    {
        // Aim at where the received position will be a little ahead (l), keep some of the own
        // speed (m): both grow with the time factor, so a fast-forwarded race smooths longer.
        const float k = _roStep.m_fTimeFactor;
        const float l = 2.0f * k;
        const float m = 5.0f * k;
        const float fTarget = P + V * (t + l - t0);
        const float fOwn = p + l * v;
        const float fWanted = (fTarget - fOwn) * 0.9f / dt + 0.1f * V;
        v = (dt * fWanted + m * v) / (dt + m);
        p = p + dt * v;
    }
    v = std::clamp(v, s_fMinSpeed, s_fMaxSpeed);
    p = std::clamp(p, 0.0f, std::max(0.0f, _roStep.m_fSplineLength));
    float& fLine = m_afDisplayed[eSplineActorValue_Line];
    fLine = (m_afReceived[eSplineActorValue_Line] * dt + fLine * 0.9f) / (dt + 0.9f);
}
