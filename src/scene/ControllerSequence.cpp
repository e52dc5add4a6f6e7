// Animation sequences of a model.
#include "scene/ControllerSequence.h"

#include <cmath>

// Finds and checks a sequence's tracks by walking them in the order they were added. AddTrack does
// not refuse a repeated object name, so GetTrack returns the first track of that name.
const Scene_CKeyframeData* Scene_CControllerSequence::GetTrack(const std::string& _strObject) const
{
    for (const STrack& roTrack : m_vecTracks)
        if (roTrack.m_strObject == _strObject)
            return roTrack.m_spData.get();
    return nullptr;
}

bool Scene_CControllerSequence::IsValid(std::string* _pstrWhy) const
{
    std::string strWhy;
    if (!std::isfinite(m_fLength) || m_fLength < 0.0f)
        strWhy = "a length that is not a number of seconds";
    else if (!std::isfinite(m_fFrequency))
        strWhy = "a frequency that is not a number";
    for (const STrack& roTrack : m_vecTracks)
    {
        // The reason text doubles as the verdict: the first fault found ends the search, and an
        // empty text at the end means valid.
        if (!strWhy.empty())
            break;
        if (!roTrack.m_spData)
            strWhy = "a track without keys";
        else
            roTrack.m_spData->IsValid(&strWhy);
    }
    if (_pstrWhy != nullptr)
        *_pstrWhy = strWhy;
    return strWhy.empty();
}
