// Sampling of key-frame tracks.
#include "scene/KeyframeData.h"

#include <algorithm>
#include <cmath>

// Samples key-frame tracks in two steps: a running time is first brought within the length by
// looping or clamping, then each track with keys is looked up and blended between the two keys
// around that time. The blend is picked by value type, linear for points and floats, slerp for
// quaternions. A separate check looks for finite numbers and rising order, which the lookup relies
// on; sampling does not run it.
float Scene_fnCycleTime(float _fTime, float _fLength, Scene_ECycle _eCycle)
{
    // Written as a negation so that a NaN length also gives 0. It also keeps a zero length from
    // reaching fmod, which would return NaN.
    if (!(_fLength > 0.0f) || !std::isfinite(_fTime))
        return 0.0f;
    if (_eCycle == Scene_eCycleClamp)
        return std::clamp(_fTime, 0.0f, _fLength);
    float fTime = std::fmod(_fTime, _fLength);
    // fmod keeps the sign of the time: -1 over a length of 4 gives -1, moved up here to 3. A time
    // equal to the length gives 0, the start of the loop.
    if (fTime < 0.0f)
        fTime += _fLength;
    return fTime;
}

namespace
{
Scene_CPoint3 fnBlend(const Scene_CPoint3& a, const Scene_CPoint3& b, float t) { return a + (b - a) * t; }
float fnBlend(float a, float b, float t) { return a + (b - a) * t; }
Scene_CQuaternion fnBlend(const Scene_CQuaternion& a, const Scene_CQuaternion& b, float t)
{
    return Scene_CQuaternion::s_fn_oSlerp(t, a, b);
}

template <class T>
T fnSample(const std::vector<Scene_TKey<T>>& _rvecKeys, float _fTime)
{
    return Scene_fnSampleKeys(_rvecKeys, _fTime, [](const T& a, const T& b, float t) { return fnBlend(a, b, t); });
}

bool fnIsFinite(const Scene_CPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool fnIsFinite(const Scene_CQuaternion& q) { return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }
bool fnIsFinite(float f) { return std::isfinite(f); }

template <class T>
bool fnIsValidTrack(const std::vector<Scene_TKey<T>>& _rvecKeys)
{
    for (std::size_t i = 0; i < _rvecKeys.size(); ++i)
    {
        if (!std::isfinite(_rvecKeys[i].m_fTime) || !fnIsFinite(_rvecKeys[i].m_oValue))
            return false;
        // Equal times pass. Two keys at one time make a jump, as the lookup blends onward from the
        // later of them.
        if (i > 0 && _rvecKeys[i].m_fTime < _rvecKeys[i - 1].m_fTime)
            return false;
    }
    return true;
}
} // namespace

Scene_CKeyframeData::SSample Scene_CKeyframeData::Sample(float _fTime) const
{
    SSample oSample;
    if ((oSample.m_bHasTranslate = !m_vecTranslate.empty()))
        oSample.m_oTranslate = fnSample(m_vecTranslate, _fTime);
    if ((oSample.m_bHasRotate = !m_vecRotate.empty()))
        oSample.m_oRotate = fnSample(m_vecRotate, _fTime);
    if ((oSample.m_bHasScale = !m_vecScale.empty()))
        oSample.m_fScale = fnSample(m_vecScale, _fTime);
    return oSample;
}

float Scene_CKeyframeData::GetLastKeyTime() const
{
    // Starting at 0 means that tracks whose keys all lie before time 0 give 0 too.
    float fLast = 0.0f;
    if (!m_vecTranslate.empty())
        fLast = std::max(fLast, m_vecTranslate.back().m_fTime);
    if (!m_vecRotate.empty())
        fLast = std::max(fLast, m_vecRotate.back().m_fTime);
    if (!m_vecScale.empty())
        fLast = std::max(fLast, m_vecScale.back().m_fTime);
    return fLast;
}

bool Scene_CKeyframeData::IsValid(std::string* _pstrWhy) const
{
    const bool bValid = fnIsValidTrack(m_vecTranslate) && fnIsValidTrack(m_vecRotate) && fnIsValidTrack(m_vecScale);
    if (!bValid && _pstrWhy != nullptr)
        *_pstrWhy = "a key that is not a number or comes before the one it follows";
    return bValid;
}
