// The silent output's clock: each Update moves every unpaused channel on by its frequency times
// the seconds given; a stream's frames are decoded and dropped as they are heard, so it ends
// when its data does.
#include "devices/audio/null/SoundMixerNull.h"

#include "devices/audio/SoundError.h"
#include "devices/audio/SoundStream.h"

#include <algorithm>
#include <cmath>

// Plays by arithmetic on one voice per channel. Open sizes the voices, Start fills one, and Update
// then moves its position: a sample's wraps at its loop or stops at its length, a stream's follows
// the frames really read from it. A voice that runs out keeps its slot and its values, with
// m_bEnded set, until the channel is stopped or started again. Apart from m_fn_poGetParams the
// channel methods index directly, so they need an open mixer and a channel below the count given
// to Open.
const char* Plat_CSoundMixerNull::m_fn_szGetDriverName(int) { return "No sound"; }

// The driver and the mix rate have no bearing on the clock and are ignored. Opening again drops
// the voices and sets the clock back to zero.
int Plat_CSoundMixerNull::m_fn_iOpen(int, int, int _iChannels)
{
    m_aoVoices.assign(static_cast<std::size_t>(_iChannels), SVoice{});
    m_dClock = 0.0;
    return Plat_eSoundError_None;
}

void Plat_CSoundMixerNull::m_fn_vClose() { m_aoVoices.clear(); }

void Plat_CSoundMixerNull::m_fn_vStart(int _iChannel, const Plat_SSoundVoice& _roVoice,
                                       const Plat_SSoundChannelParams& _roParams)
{
    SVoice& roVoice = m_aoVoices[_iChannel];
    roVoice = SVoice{};
    roVoice.m_bActive = true;
    roVoice.m_oVoice = _roVoice;
    roVoice.m_oParams = _roParams;
    // A voice with nothing to play has ended from the start. Otherwise an empty one started paused
    // would count as playing until it was resumed, since Update skips paused voices.
    roVoice.m_bEnded = _roVoice.m_poPcm ? _roVoice.m_poPcm->m_fn_iGetFrames() == 0 : _roVoice.m_poStream->m_fn_bAtEnd();
}

void Plat_CSoundMixerNull::m_fn_vStop(int _iChannel) { m_aoVoices[_iChannel] = SVoice{}; }

void Plat_CSoundMixerNull::m_fn_vApply(int _iChannel, const Plat_SSoundChannelParams& _roParams)
{
    m_aoVoices[_iChannel].m_oParams = _roParams;
}

bool Plat_CSoundMixerNull::m_fn_bIsPlaying(int _iChannel)
{
    const SVoice& roVoice = m_aoVoices[_iChannel];
    return roVoice.m_bActive && !roVoice.m_bEnded;
}

std::int64_t Plat_CSoundMixerNull::m_fn_iGetPosition(int _iChannel)
{
    return static_cast<std::int64_t>(m_aoVoices[_iChannel].m_dPosition);
}

// Only a sample's cursor can be moved: a stream's position has to stay in step with the frames
// pulled from it.
void Plat_CSoundMixerNull::m_fn_vSetPosition(int _iChannel, std::int64_t _iFrame)
{
    SVoice& roVoice = m_aoVoices[_iChannel];
    if (roVoice.m_oVoice.m_poPcm)
        roVoice.m_dPosition = static_cast<double>(_iFrame);
}

// The pointer leads into the channel's slot: a later Apply shows through it, and it must not be
// kept past Open or Close.
const Plat_SSoundChannelParams* Plat_CSoundMixerNull::m_fn_poGetParams(int _iChannel) const
{
    if (_iChannel < 0 || _iChannel >= static_cast<int>(m_aoVoices.size()) || !m_aoVoices[_iChannel].m_bActive)
        return nullptr;
    return &m_aoVoices[_iChannel].m_oParams;
}

void Plat_CSoundMixerNull::m_fn_vUpdate(float _fSeconds)
{
    m_dClock += _fSeconds;
    for (SVoice& roVoice : m_aoVoices)
    {
        if (!roVoice.m_bActive || roVoice.m_bEnded || roVoice.m_oParams.m_bPaused)
            continue;
        const double dFrames = static_cast<double>(_fSeconds) * roVoice.m_oParams.m_iFrequency;
        if (const Plat_SSoundPcm* poPcm = roVoice.m_oVoice.m_poPcm)
        {
            roVoice.m_dPosition += dFrames;
            const double dLoopStart = static_cast<double>(roVoice.m_oVoice.m_iLoopStart);
            const double dLoopEnd = static_cast<double>(roVoice.m_oVoice.m_iLoopEnd);
            if (roVoice.m_oVoice.m_bLoop && dLoopEnd > dLoopStart)
            {
                // The loop end is exclusive. fmod folds an overshoot of several rounds at once:
                // with a loop from 100 to 300, position 750 becomes 100 + fmod(450, 200) = 150.
                if (roVoice.m_dPosition >= dLoopEnd)
                    roVoice.m_dPosition = dLoopStart + std::fmod(roVoice.m_dPosition - dLoopEnd, dLoopEnd - dLoopStart);
            }
            else if (roVoice.m_dPosition >= static_cast<double>(poPcm->m_fn_iGetFrames()))
            {
                roVoice.m_dPosition = static_cast<double>(poPcm->m_fn_iGetFrames());
                roVoice.m_bEnded = true;
            }
            continue;
        }
        // A stream: the frames due are decoded and dropped; fewer than due means its end. A
        // step longer than a minute (a program held in a debugger) moves a stream by a minute
        // only, so that a looping one is not decoded for ever.
        Plat_CSoundStream* poStream = roVoice.m_oVoice.m_poStream;
        const double dDue = roVoice.m_dPosition + std::min(dFrames, 60.0 * roVoice.m_oVoice.m_iRate);
        // The position keeps a fraction while the stream gives whole frames: 10.4 heard, 10 pulled
        // and a step of 5.3 make 15.7 due, so 5 frames are wanted.
        std::int64_t iWanted = static_cast<std::int64_t>(dDue) - static_cast<std::int64_t>(roVoice.m_dPulled);
        const int iChannels = roVoice.m_oVoice.m_iChannels;
        while (iWanted > 0)
        {
            const int iBlock = static_cast<int>(std::min<std::int64_t>(iWanted, 8192));
            m_asScratch.resize(static_cast<std::size_t>(iBlock) * iChannels);
            const int iGot = poStream->m_fn_iRead(m_asScratch.data(), iBlock);
            roVoice.m_dPulled += iGot;
            iWanted -= iGot;
            if (iGot < iBlock)
                break;
        }
        // After a full read this is dDue itself. After a short one it falls back to the frames
        // really pulled plus the fraction: 13 pulled for 15.7 due gives 13.7, which the end check
        // below sets to 13.
        roVoice.m_dPosition = std::min(dDue, roVoice.m_dPulled + (dDue - std::floor(dDue)));
        if (poStream->m_fn_bAtEnd() && roVoice.m_dPosition >= roVoice.m_dPulled)
        {
            roVoice.m_dPosition = roVoice.m_dPulled;
            roVoice.m_bEnded = true;
        }
    }
}

std::unique_ptr<Plat_CSoundOutput> Plat_fnNewNullSoundOutput()
{
    return std::make_unique<Plat_CSoundOutput>(std::make_unique<Plat_CSoundMixerNull>());
}
