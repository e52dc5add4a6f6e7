// The music player over the sound output's streams.
#include "framework/sound/SoundStreamPlayer.h"

#include "core/basic/Log.h"
#include "devices/audio/SoundError.h"
#include "devices/audio/SoundMode.h"
#include "devices/audio/SoundOutput.h"
#include "framework/sound/SoundMultiApi.h"

namespace {

// A track plays once, in 2D; the format bits are hints (16 bits, stereo, signed).
constexpr unsigned SOUND_TRACK_MODE = PLAT_SOUND_LOOP_OFF | PLAT_SOUND_2D | 0x10u | 0x40u | 0x100u;

} // namespace

// Opens nothing yet: the volume is kept until Play has a channel to set it on. The output is held
// by reference and must outlive the player, whose destructor may still close a stream through it.
Sound_CStreamPlayer::Sound_CStreamPlayer(Sound_Multi_API* _poDevice, Plat_CSoundOutput& _roOutput, float _fVolume)
    : Sound_CFilePlayer(_poDevice), m_roOutput(_roOutput), m_fVolume(_fVolume)
{
}

Sound_CStreamPlayer::~Sound_CStreamPlayer() { m_fn_vCloseStream(); }

// A null buffer is taken as the end of the track and moves on to the next; other calls change
// nothing.
bool Sound_CStreamPlayer::s_fn_bOnEnd(Plat_CSoundStream*, void* _pBuffer, int, void* _pUserData)
{
    Sound_CStreamPlayer* poPlayer = static_cast<Sound_CStreamPlayer*>(_pUserData);
    if (poPlayer != nullptr && poPlayer->m_poStream != nullptr && _pBuffer == nullptr)
        poPlayer->Next();
    return true;
}

void Sound_CStreamPlayer::m_fn_vCloseStream()
{
    if (m_poStream == nullptr)
        return;
    Plat_CSoundStream* poStream = m_poStream;
    // Order matters: the callback loses its player and m_poStream is cleared before the close, so
    // an end call during closing cannot start the next track.
    m_roOutput.m_fn_bStreamSetEndCallback(poStream, &s_fn_bOnEnd, nullptr);
    m_poStream = nullptr;
    m_roOutput.m_fn_bStreamClose(poStream);
}

void Sound_CStreamPlayer::Stop() { m_fn_vCloseStream(); }

void Sound_CStreamPlayer::Pause()
{
    if (m_iChannel != -1)
        m_roOutput.m_fn_bSetPaused(m_iChannel, true);
}

void Sound_CStreamPlayer::Resume()
{
    if (m_iChannel != -1)
        m_roOutput.m_fn_bSetPaused(m_iChannel, false);
}

// A paused channel is resumed. An open stream or an empty playlist also answers true with nothing
// done, so true does not prove that a track started.
bool Sound_CStreamPlayer::Play()
{
    if (m_iChannel != -1 && m_roOutput.m_fn_bGetPaused(m_iChannel))
    {
        m_roOutput.m_fn_bSetPaused(m_iChannel, false);
        return true;
    }
    if (m_poStream != nullptr || m_astrPlaylist.empty())
        return true;
    const std::string& rstrPath = m_fn_strGetCurrentPath();
    m_poStream = rstrPath.empty() ? nullptr : m_roOutput.m_fn_poStreamOpen(rstrPath.c_str(), SOUND_TRACK_MODE, 0, 0);
    if (m_poStream == nullptr)
    {
        // With an empty path the output was not called, so its last error would belong to
        // something else.
        const int iError = rstrPath.empty() ? static_cast<int>(Plat_eSoundError_FileNotFound) : m_roOutput.m_fn_iGetError();
        Log_fnPrintf("<SoundAPI>:%s\n", Plat_fnSoundErrorText(iError));
        return false;
    }
    m_roOutput.m_fn_bStreamSetEndCallback(m_poStream, &s_fn_bOnEnd, this);
    m_iChannel = m_roOutput.m_fn_iStreamPlay(PLAT_SOUND_FREE, m_poStream, false);
    if (m_iChannel != -1)
        m_roOutput.m_fn_bSetVolume(m_iChannel, Sound_fnOutputVolume(m_fVolume));
    return true;
}

// Kept even without a channel, so the next track starts with it.
void Sound_CStreamPlayer::SetVolume(float _fVolume)
{
    m_fVolume = _fVolume;
    if (m_iChannel != -1)
        m_roOutput.m_fn_bSetVolume(m_iChannel, Sound_fnOutputVolume(_fVolume));
}

float Sound_CStreamPlayer::GetVolume()
{
    if (m_iChannel == -1)
        return 0.0f;
    // Steps of 1/255 are lost on the way: 0.5 is set as 127 and, if the output returns that, reads
    // back as about 0.498.
    return static_cast<float>(m_roOutput.m_fn_iGetVolume(m_iChannel)) / 255.0f;
}
