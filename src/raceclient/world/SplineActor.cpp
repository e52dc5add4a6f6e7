// The displayed values of a rider or vehicle and their smoothing towards the received ones.
#include "raceclient/world/SplineActor.h"

#include "raceclient/race/ClientContext.h"

#include <algorithm>
#include <cmath>
#include <iterator>

IRC2_CSplineActor::IRC2_CSplineActor()
{
    IRC2_fnGetClientContext().m_bSnap = 0;
}

void IRC2_CSplineActor::m_fn_vSnapToReceived()
{
    std::copy(std::begin(m_afReceived), std::end(m_afReceived), std::begin(m_afDisplayed));
    m_oCourse.m_fPosition = m_afReceived[eSplineActorValue_Position];
    m_oCourse.m_fSpeed = m_afReceived[eSplineActorValue_Speed];
    m_oCourse.m_fGap = 0.0f;
}

void IRC2_CSplineActor::m_fn_vTakePacket(float _fPacketTime, float _fTimeFactor)
{
    const float fPosition = m_afReceived[eSplineActorValue_Position];
    float fGap = 0.0f;
    // A packet older than the course (a replay sought backwards) leaves no gap: the seek's snap
    // places the actor.
    if (m_oCourse.m_bSet && _fPacketTime >= m_oCourse.m_fTime)
        fGap = m_fn_fGetCoursePosition(_fPacketTime) - fPosition;
    if (!std::isfinite(fGap))
        fGap = 0.0f;
    m_oCourse.m_bSet = true;
    m_oCourse.m_fTime = _fPacketTime;
    m_oCourse.m_fPosition = fPosition;
    m_oCourse.m_fSpeed = m_afReceived[eSplineActorValue_Speed];
    m_oCourse.m_fGap = fGap;
    m_oCourse.m_fFade = s_fFadeSeconds * (std::isfinite(_fTimeFactor) ? std::max(1.0f, _fTimeFactor) : 1.0f);
}

float IRC2_CSplineActor::m_fn_fGapWeight(float _fClock) const
{
    const float fSince = _fClock - m_oCourse.m_fTime;
    return fSince > 0.0f ? std::exp(-fSince / m_oCourse.m_fFade) : 1.0f;
}

float IRC2_CSplineActor::m_fn_fGetCoursePosition(float _fClock) const
{
    return m_oCourse.m_fPosition + m_oCourse.m_fSpeed * (_fClock - m_oCourse.m_fTime) + m_oCourse.m_fGap * m_fn_fGapWeight(_fClock);
}

float IRC2_CSplineActor::m_fn_fGetCourseSpeed(float _fClock) const
{
    return m_oCourse.m_fSpeed - m_oCourse.m_fGap * m_fn_fGapWeight(_fClock) / m_oCourse.m_fFade;
}

void IRC2_CSplineActor::m_fn_vSmooth(const IRC2_SSmoothingStep& _roStep)
{
    // Snapped, or with no packet taken yet: the received values from this frame's clock on.
    if (_roStep.m_bSnap || !m_oCourse.m_bSet)
    {
        if (!m_oCourse.m_bSet)
        {
            m_oCourse.m_bSet = true;
            m_oCourse.m_fTime = _roStep.m_fClock;
        }
        m_fn_vSnapToReceived();
        return;
    }
    const float dt = _roStep.m_fDt;
    if (dt == 0.0f)
        return;
    // After a long gap (a first frame after loading) the place jumps to the received course.
    if (dt >= s_fJumpGap)
        m_oCourse.m_fGap = 0.0f;
    m_afDisplayed[eSplineActorValue_Speed] = std::clamp(m_fn_fGetCourseSpeed(_roStep.m_fClock), s_fMinSpeed, s_fMaxSpeed);
    m_afDisplayed[eSplineActorValue_Position] =
        std::clamp(m_fn_fGetCoursePosition(_roStep.m_fClock), 0.0f, std::max(0.0f, _roStep.m_fSplineLength));
    float& fLine = m_afDisplayed[eSplineActorValue_Line];
    fLine = (m_afReceived[eSplineActorValue_Line] * dt + fLine * 0.9f) / (dt + 0.9f);
}
