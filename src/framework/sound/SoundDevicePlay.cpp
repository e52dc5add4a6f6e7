// The working sound device: plays and their handles, stops and fades, streams, and the
// per-frame update.
#include "framework/sound/SoundDevice.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "devices/audio/SoundMode.h"
#include "devices/audio/SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// A stream that plays this close to its end counts as ended.
constexpr int SOUND_STREAM_END_MS = 380;

} // namespace

// ---- Handles --------------------------------------------------------------------------------

int Sound_CDevice::m_fn_iGetChannel(int _iHandle) const
{
    // An unknown handle gives -1, and so does 0, because handles start at 1. A mapped channel may
    // already have finished, since entries stay until something erases them.
    const auto itFound = m_oChannels.find(_iHandle);
    return itFound == m_oChannels.end() ? -1 : itFound->second;
}

// Asks the output as well as the map, so a play that ended by itself gives -1. Unlike
// IsPlayingSound it leaves the map untouched, so it can be called while walking m_oChannels.
int Sound_CDevice::m_fn_iPlayingChannel(int _iHandle)
{
    const int iChannel = m_fn_iGetChannel(_iHandle);
    return iChannel >= 0 && m_poOutput->m_fn_bIsPlaying(iChannel) ? iChannel : -1;
}

int Sound_CDevice::m_fn_iMapPlay(int _iChannel)
{
    // Counting up before use makes the first handle 1 and keeps 0 free to mean no play.
    const int iHandle = ++m_iPlayCounter;
    // A channel belongs to one handle at most. If handle 7 held channel 3 and a new play gets
    // channel 3 as handle 8, entry 7 goes, so a late StopSound(7) cannot cut the new play.
    std::erase_if(m_oChannels, [_iChannel](const auto& _roEntry) { return _roEntry.second == _iChannel; });
    m_oChannels[iHandle] = _iChannel;
    return iHandle;
}

// Searches the stream records, as the channel map holds no kind. A handle that no stream record
// carries counts as a sound.
int Sound_CDevice::m_fn_iKindOfHandle(int _iHandle) const
{
    for (const auto& [rstrName, roSound] : m_oSounds)
        if (roSound.m_pstStream && roSound.m_iHandle == _iHandle)
            return roSound.m_iType;
    return Sound_eKind_Sound;
}

// Also tidies up: a handle whose channel has stopped is erased here, so a query can change
// m_oChannels. Don't call it from a loop over that map.
int Sound_CDevice::IsPlayingSound(int _iHandle)
{
    if (!m_bInitialised)
        return 0;
    const auto itFound = m_oChannels.find(_iHandle);
    if (itFound == m_oChannels.end())
        return 0;
    if (m_poOutput->m_fn_bIsPlaying(itFound->second))
        return 1;
    m_oChannels.erase(itFound);
    return 0;
}

void Sound_CDevice::SetSoundChannelVolume(int _iHandle, float _fVolume)
{
    if (!m_bInitialised)
        return;
    // The volume goes out without any category volume; a caller that wants one multiplies it in
    // first, as Update does for fades.
    if (const int iChannel = m_fn_iPlayingChannel(_iHandle); iChannel >= 0)
        m_poOutput->m_fn_bSetVolume(iChannel, Sound_fnOutputVolume(_fVolume));
}

float Sound_CDevice::GetSoundChannelVolume(int _iHandle)
{
    if (!m_bInitialised)
        return 0.0f;
    const int iChannel = m_fn_iPlayingChannel(_iHandle);
    // Output volumes are integers with 255 as full, so 51 reads back as 0.2. A play that has ended
    // gives 0.
    return iChannel >= 0 ? static_cast<float>(m_poOutput->m_fn_iGetVolume(iChannel)) / 255.0f : 0.0f;
}

// ---- Plays ----------------------------------------------------------------------------------

int Sound_CDevice::PlaySoundEx(const char* _szName, float _fVolume, float _fFadeIn, int* _piLength)
{
    // Cleared before the first check, so every early return leaves a length of 0 rather than the
    // caller's old value.
    if (_piLength)
        *_piLength = 0;
    if (!m_bInitialised)
        return 0;
    Sound_CSoundSample* poSound = m_fn_poFind(_szName);
    if (poSound == nullptr)
        return 0;
    if (!VZ_CHECK(poSound->m_pstSample, "Invalid sound sample ?"))
        return 0;
    // The play starts paused, so that its volume can be set before anything is heard; the unpause
    // further down lets it go.
    const int iChannel = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSound->m_pstSample, true);
    if (iChannel < 0)
        return 0;
    if (_piLength)
        *_piLength = static_cast<int>(m_poOutput->m_fn_iSampleGetLength(poSound->m_pstSample));
    const int iHandle = m_fn_iMapPlay(iChannel);
    if (_fFadeIn > 0.0f)
    {
        // A volume of 0.8 over 2 seconds gives a speed of 0.4 per second, from 0 up to 0.8. The
        // sound category volume is left out of the target because Update multiplies it in at each
        // step.
        m_aoFades.push_back({iHandle, std::string(), _fVolume / _fFadeIn, 0.0f, _fVolume});
        m_poOutput->m_fn_bSetVolume(iChannel, 0);
    }
    else
        m_poOutput->m_fn_bSetVolume(iChannel, Sound_fnOutputVolume(m_afVolumes[Sound_eKind_Sound] * _fVolume));
    m_poOutput->m_fn_bSetPaused(iChannel, false);
    return iHandle;
}

// Takes neither a volume nor a fade: the play gets the volume of its kind alone. Unlike
// PlaySoundEx, it logs a name that isn't loaded.
int Sound_CDevice::Play3DSoundEx(const char* _szName, const float* _pfPosition, const float* _pfVelocity, int* _piLength)
{
    if (_piLength)
        *_piLength = 0;
    if (!m_bInitialised)
        return 0;
    Sound_CSoundSample* poSound = m_fn_poFind(_szName);
    if (poSound == nullptr)
    {
        VZ_WARNING(poSound, Basic_fnFormat("sound file %s not found", _szName ? _szName : ""));
        return 0;
    }
    if (!VZ_CHECK(poSound->m_pstSample, "Invalid sound sample ?"))
        return 0;
    const int iChannel = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSound->m_pstSample, true);
    if (iChannel < 0)
        return 0;
    if (_piLength)
        *_piLength = static_cast<int>(m_poOutput->m_fn_iSampleGetLength(poSound->m_pstSample));
    const int iHandle = m_fn_iMapPlay(iChannel);
    // Placed while still paused, so the sound is first heard from its own position.
    m_poOutput->m_fn_b3DSetAttributes(iChannel, _pfPosition, _pfVelocity);
    m_poOutput->m_fn_bSetPaused(iChannel, false);
    m_poOutput->m_fn_bSetVolume(iChannel, Sound_fnOutputVolume(m_fn_fKindVolume(poSound->m_iType)));
    return iHandle;
}

int Sound_CDevice::PlayStreamEx(const char* _szName, float _fVolume, float _fFadeIn, int* _piLengthMs)
{
    if (_piLengthMs)
        *_piLengthMs = 0;
    if (!m_bInitialised)
        return 0;
    Sound_CSoundSample* poSound = m_fn_poFind(_szName);
    if (poSound == nullptr || poSound->m_pstStream == nullptr)
        return 0;
    const int iChannel = m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poSound->m_pstStream, true);
    // Filled in before the channel is checked, so a stream that gets no channel still reports its
    // length while the handle answered is 0.
    if (_piLengthMs)
        *_piLengthMs = m_poOutput->m_fn_iStreamGetLengthMs(poSound->m_pstStream);
    if (iChannel < 0)
        return 0;
    const int iHandle = m_fn_iMapPlay(iChannel);
    // The link from name to play: StopStream, PauseStream and the IsPlaying queries reach the
    // channel through this handle. A new play of the same stream replaces it.
    poSound->m_iHandle = iHandle;
    if (_fFadeIn > 0.0f)
    {
        // The name stored in the fade marks it as a stream's, which decides the volume Update
        // applies and how the play is stopped at the end.
        m_aoFades.push_back({iHandle, _szName, _fVolume / _fFadeIn, 0.0f, _fVolume});
        m_poOutput->m_fn_bSetVolume(iChannel, 0);
    }
    else
        m_poOutput->m_fn_bSetVolume(iChannel, Sound_fnOutputVolume(m_fn_fKindVolume(poSound->m_iType) * _fVolume));
    m_poOutput->m_fn_bSetPaused(iChannel, false);
    return iHandle;
}

// ---- Stops and fades ------------------------------------------------------------------------

void Sound_CDevice::m_fn_vFadeOut(int _iHandle, int _iChannel, float _fFadeOut, const std::string& _strStream)
{
    const float fVolume = static_cast<float>(m_poOutput->m_fn_iGetVolume(_iChannel)) / 255.0f;
    // From a volume of 0.5 over 2 seconds the speed is -0.25 per second; Update takes the
    // direction from the target, not from this sign. Callers pass only a fade time above 0, which
    // keeps the division valid.
    const float fSpeed = -fVolume / _fFadeOut;
    // A handle keeps a single fade. Two entries for the same play would each set its volume every
    // frame.
    const auto itFade = std::find_if(m_aoFades.begin(), m_aoFades.end(),
                                     [_iHandle](const Sound_CFade& _roFade) { return _roFade.m_iHandle == _iHandle; });
    if (itFade == m_aoFades.end())
    {
        m_aoFades.push_back({_iHandle, _strStream, fSpeed, fVolume, 0.0f});
        return;
    }
    // A fade-in turns into a fade-out, so that the sound stops as asked.
    itFade->m_fSpeed = fSpeed;
    // The fade's current volume is kept, so the sound goes down from the level it had reached
    // instead of jumping.
    itFade->m_fTarget = 0.0f;
}

void Sound_CDevice::StopSound(int _iHandle, float _fFadeOut)
{
    if (!m_bInitialised)
        return;
    // The plain lookup is used, not the playing one, so that the handle of a play that has already
    // ended is erased too.
    const int iChannel = m_fn_iGetChannel(_iHandle);
    if (iChannel < 0)
        return;
    const bool bFade = _fFadeOut > 0.0f;
    if (m_poOutput->m_fn_bIsPlaying(iChannel))
    {
        if (bFade)
            m_fn_vFadeOut(_iHandle, iChannel, _fFadeOut, std::string());
        else
            m_poOutput->m_fn_bStopSound(iChannel);
    }
    // A fading play must keep its handle, because Update reaches the channel through it. When the
    // fade is done, Update calls back with a time of 0 and the entry goes then.
    if (!bFade)
        m_oChannels.erase(_iHandle);
}

void Sound_CDevice::StopAllSounds(float _fFadeOut)
{
    if (!m_bInitialised)
        return;
    // The handles are copied first because StopSound erases from m_oChannels, which would break a
    // loop running over the map itself.
    std::vector<int> aiHandles;
    for (const auto& [iHandle, iChannel] : m_oChannels)
        aiHandles.push_back(iHandle);
    for (const int iHandle : aiHandles)
        StopSound(iHandle, _fFadeOut);
}

void Sound_CDevice::StopStream(const char* _szName, float _fFadeOut)
{
    if (!m_bInitialised)
        return;
    Sound_CSoundSample* poSound = m_fn_poFind(_szName);
    if (poSound == nullptr || poSound->m_pstStream == nullptr)
        return;
    const int iHandle = poSound->m_iHandle;
    const int iChannel = m_fn_iGetChannel(iHandle);
    if (iChannel < 0)
        return;
    const bool bFade = _fFadeOut > 0.0f;
    if (m_poOutput->m_fn_bIsPlaying(iChannel))
    {
        if (bFade)
            m_fn_vFadeOut(iHandle, iChannel, _fFadeOut, _szName);
        else
            m_poOutput->m_fn_bStreamStop(poSound->m_pstStream);
    }
    if (!bFade)
    {
        // The map entry and the record's handle are cleared together, so the record doesn't point
        // at a play that is gone. As in StopSound, a fade puts this off until Update finishes it.
        m_oChannels.erase(iHandle);
        poSound->m_iHandle = 0;
    }
}

void Sound_CDevice::Update(float _fSeconds)
{
    if (!m_bInitialised)
        return;
    const auto oStart = std::chrono::steady_clock::now();
    m_poOutput->m_fn_vUpdate(_fSeconds);
    const double dSpent = std::chrono::duration<double>(std::chrono::steady_clock::now() - oStart).count();
    // The share of the frame spent in the output's update, capped at 100: 4 ms in a 16 ms frame
    // gives 25. A frame time of 0 gives 0 instead of a division by zero.
    m_fCPUUsage = _fSeconds > 0.0f ? static_cast<float>(std::min(100.0, 100.0 * dSpent / _fSeconds)) : 0.0f;
    // Written as a negation so that a NaN time is turned away along with zero and negative ones.
    if (!(_fSeconds > 0.0f))
        return;

    // The index moves on only when a fade stays; after an erase the next fade has slid into the
    // same place.
    for (std::size_t i = 0; i < m_aoFades.size();)
    {
        Sound_CFade& roFade = m_aoFades[i];
        // A play that ended or lost its channel to another takes its fade with it.
        if (!IsPlayingSound(roFade.m_iHandle))
        {
            m_aoFades.erase(m_aoFades.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // At a speed of 0.4 a frame of 0.05 s moves the volume by 0.02. The min and max below stop
        // exactly on the target, which is why the later test can compare floats for equality.
        const float fStep = _fSeconds * std::fabs(roFade.m_fSpeed);
        if (roFade.m_fVolume < roFade.m_fTarget)
            roFade.m_fVolume = std::min(roFade.m_fTarget, roFade.m_fVolume + fStep);
        else
            roFade.m_fVolume = std::max(roFade.m_fTarget, roFade.m_fVolume - fStep);
        roFade.m_fVolume = std::max(0.0f, roFade.m_fVolume);
        const bool bStream = !roFade.m_strStream.empty();
        // The category volume is applied afresh each frame, so changing it during a fade is heard
        // at the next step.
        SetSoundChannelVolume(roFade.m_iHandle,
                              roFade.m_fVolume * m_afVolumes[bStream ? Sound_eKind_Music : Sound_eKind_Sound]);
        if (roFade.m_fVolume != roFade.m_fTarget)
        {
            ++i;
            continue;
        }
        // Copied because the erase invalidates roFade, while the stop below still needs the name
        // and handle.
        const Sound_CFade oDone = roFade;
        m_aoFades.erase(m_aoFades.begin() + static_cast<std::ptrdiff_t>(i));
        // Reaching 0 ends the play; any other target was a fade-in, which just plays on. The time
        // of 0 passed below stops at once rather than starting another fade.
        if (oDone.m_fTarget == 0.0f)
        {
            if (bStream)
                StopStream(oDone.m_strStream.c_str(), 0.0f);
            else
                StopSound(oDone.m_iHandle, 0.0f);
        }
    }
}

// ---- Pauses and positions -------------------------------------------------------------------

void Sound_CDevice::PauseSound(int _iHandle, int _iPaused)
{
    if (!m_bInitialised)
        return;
    // Resuming takes the same path, so it relies on the output still reporting a paused channel as
    // playing.
    if (const int iChannel = m_fn_iPlayingChannel(_iHandle); iChannel >= 0)
        m_poOutput->m_fn_bSetPaused(iChannel, _iPaused != 0);
}

void Sound_CDevice::SetSoundPosition(int _iHandle, unsigned _uiPosition)
{
    if (!m_bInitialised)
        return;
    // Needs only a mapped channel, not one that is playing.
    if (const int iChannel = m_fn_iGetChannel(_iHandle); iChannel >= 0)
        m_poOutput->m_fn_bSetCurrentPosition(iChannel, _uiPosition);
}

void Sound_CDevice::PauseAll(int _iPaused)
{
    // A special value stands in for the channel, so the handle map plays no part and no handle is
    // lost.
    if (m_bInitialised)
        m_poOutput->m_fn_bSetPaused(PLAT_SOUND_ALL, _iPaused != 0);
}

void Sound_CDevice::PauseOutput(int _iPaused)
{
    if (m_bInitialised)
        m_poOutput->m_fn_bSetPaused(PLAT_SOUND_OUTPUT, _iPaused != 0);
}

void Sound_CDevice::PauseStream(const char* _szName, int _iPaused)
{
    if (!m_bInitialised)
        return;
    Sound_CSoundSample* poSound = m_fn_poFind(_szName);
    if (poSound == nullptr || poSound->m_pstStream == nullptr)
        return;
    // A stream without a current play has handle 0, which is never mapped, so the call does
    // nothing.
    if (const int iChannel = m_fn_iPlayingChannel(poSound->m_iHandle); iChannel >= 0)
        m_poOutput->m_fn_bSetPaused(iChannel, _iPaused != 0);
}

// ---- Streams --------------------------------------------------------------------------------

int Sound_CDevice::GetStreamLength(const char* _szName)
{
    if (!m_bInitialised)
        return 0;
    Sound_CSoundSample* poSound = m_fn_poFind(_szName);
    // An unknown name quietly gives 0, while a name that holds a sample instead of a stream also
    // fails the check.
    if (poSound == nullptr || !VZ_CHECK(poSound->m_pstStream, "Invalid stream ?"))
        return 0;
    return m_poOutput->m_fn_iStreamGetLengthMs(poSound->m_pstStream);
}

int Sound_CDevice::SetSubStreamSentence(const char* _szName, const std::vector<int>& _roLinks)
{
    // An empty list is refused before the lookup, so the output is never handed a sentence without
    // links.
    if (!m_bInitialised || _roLinks.empty())
        return 0;
    Sound_CSoundSample* poSound = m_fn_poFind(_szName);
    if (poSound == nullptr || !VZ_CHECK(poSound->m_pstStream, "Invalid stream ?"))
        return 0;
    return m_poOutput->m_fn_bStreamSetSubStreamSentence(poSound->m_pstStream, _roLinks.data(),
                                                        static_cast<int>(_roLinks.size()))
               ? 1
               : 0;
}

int Sound_CDevice::IsKindPlaying(int _iKind)
{
    if (!m_bInitialised)
        return 0;
    // The kind alone isn't enough: only stream records count, so playing samples don't make the
    // sound kind answer 1.
    for (const auto& [rstrName, roSound] : m_oSounds)
        if (roSound.m_iType == _iKind && roSound.m_pstStream && m_fn_iPlayingChannel(roSound.m_iHandle) >= 0)
            return 1;
    return 0;
}

int Sound_CDevice::IsStreamPlaying(const char* _szName)
{
    if (!m_bInitialised)
        return 0;
    const Sound_CSoundSample* poSound = m_fn_poFind(_szName);
    return poSound && poSound->m_pstStream && m_fn_iPlayingChannel(poSound->m_iHandle) >= 0 ? 1 : 0;
}

int Sound_CDevice::IsStreamEnded(const char* _szName)
{
    // Covers the uninitialised device, an unknown name and a stream that isn't playing, so the
    // lookup below cannot give null.
    if (!IsStreamPlaying(_szName))
        return 0;
    Plat_CSoundStream* poStream = m_fn_poFind(_szName)->m_pstStream;
    // A stream of 10000 ms counts as ended from 9620 ms on, while it is still playing. One of 380
    // ms or less counts as ended from its start.
    return m_poOutput->m_fn_iStreamGetTime(poStream) >= m_poOutput->m_fn_iStreamGetLengthMs(poStream) - SOUND_STREAM_END_MS
               ? 1
               : 0;
}

void Sound_CDevice::SetStreamSyncCallback(const char* _szName, Plat_tdfnSoundStreamCallback _pfnCallback, void* _pUserData)
{
    if (!m_bInitialised)
        return;
    Sound_CSoundSample* poSound = m_fn_poFind(_szName);
    // An unknown name or a sample's name is ignored without a log, so the caller gets no sign that
    // no callback was set.
    if (poSound && poSound->m_pstStream)
        m_poOutput->m_fn_bStreamSetSyncCallback(poSound->m_pstStream, _pfnCallback, _pUserData);
}
