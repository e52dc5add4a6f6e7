// The key frames of one animated object: translation, rotation (quaternions) and uniform scale
// keys, each track sorted by time and sampled linearly (rotations along the sphere). Shared by
// the controllers and sequences that play it.
#pragma once

#include "scene/Point3.h"
#include "scene/Quaternion.h"
#include "scene/RefObject.h"

#include <algorithm>
#include <string>
#include <vector>

// How a track runs past its end: round again from the start, or held at the end.
enum Scene_ECycle : unsigned char
{
    Scene_eCycleLoop,
    Scene_eCycleClamp,
    Scene_eCycleCount,
};

// The time within [0, _fLength] that _fTime stands at under the cycle; a length of 0 gives 0.
float Scene_fnCycleTime(float _fTime, float _fLength, Scene_ECycle _eCycle);

template <class T>
struct Scene_TKey
{
    bool operator==(const Scene_TKey&) const = default;
    float m_fTime = 0.0f;
    T m_oValue{};
};

// A track's value at a time, keys sorted by time: held before the first key and after the last,
// _fnBlend (from, to, fraction) between two; the default value without keys.
template <class T, class BLEND>
T Scene_fnSampleKeys(const std::vector<Scene_TKey<T>>& _rvecKeys, float _fTime, BLEND _fnBlend)
{
    if (_rvecKeys.empty())
        return T{};
    const auto itAfter = std::upper_bound(_rvecKeys.begin(), _rvecKeys.end(), _fTime,
                                          [](float fTime, const Scene_TKey<T>& roKey) { return fTime < roKey.m_fTime; });
    if (itAfter == _rvecKeys.begin())
        return _rvecKeys.front().m_oValue;
    if (itAfter == _rvecKeys.end())
        return _rvecKeys.back().m_oValue;
    const Scene_TKey<T>& roBefore = *(itAfter - 1);
    const float fSpan = itAfter->m_fTime - roBefore.m_fTime;
    return _fnBlend(roBefore.m_oValue, itAfter->m_oValue, fSpan > 0.0f ? (_fTime - roBefore.m_fTime) / fSpan : 1.0f);
}

class Scene_CKeyframeData : public Scene_CRefObject
{
public:
    // One sample of the tracks: each value is set only when its track has keys.
    struct SSample
    {
        bool m_bHasTranslate = false;
        bool m_bHasRotate = false;
        bool m_bHasScale = false;
        Scene_CPoint3 m_oTranslate;
        Scene_CQuaternion m_oRotate;
        float m_fScale = 1.0f;
    };

    SSample Sample(float _fTime) const;
    bool IsEmpty() const { return m_vecTranslate.empty() && m_vecRotate.empty() && m_vecScale.empty(); }
    // The time of the last key of any track; 0 without keys.
    float GetLastKeyTime() const;
    // Whether every time and value is a number and each track's times never go down; the reason
    // otherwise.
    bool IsValid(std::string* _pstrWhy = nullptr) const;

    bool operator==(const Scene_CKeyframeData& _roOther) const
    {
        return m_vecTranslate == _roOther.m_vecTranslate && m_vecRotate == _roOther.m_vecRotate && m_vecScale == _roOther.m_vecScale;
    }

    std::vector<Scene_TKey<Scene_CPoint3>> m_vecTranslate;
    std::vector<Scene_TKey<Scene_CQuaternion>> m_vecRotate;
    std::vector<Scene_TKey<float>> m_vecScale;
};
