// The music player that plays its tracks as streams of the sound output. A track's end runs
// Next inside the output's update, so the next track starts within that update.
#pragma once

#include "framework/sound/SoundFilePlayer.h"

class Plat_CSoundOutput;
class Plat_CSoundStream;

class Sound_CStreamPlayer : public Sound_CFilePlayer
{
public:
    // Plays through _roOutput, which outlives the player, at _fVolume to start with.
    Sound_CStreamPlayer(Sound_Multi_API* _poDevice, Plat_CSoundOutput& _roOutput, float _fVolume);
    ~Sound_CStreamPlayer() override;

    // Closes the current track's stream; the channel number is kept.
    void Stop() override;
    void Pause() override;
    void Resume() override;
    // Resumes a paused channel, or opens and plays the current track; false (logged) when the
    // track cannot be opened. True without tracks.
    bool Play() override;
    void SetVolume(float _fVolume) override;
    float GetVolume() override;

    int m_fn_iGetChannel() const { return m_iChannel; }
    bool m_fn_bIsOpen() const { return m_poStream != nullptr; }

private:
    static bool s_fn_bOnEnd(Plat_CSoundStream* _poStream, void* _pBuffer, int _iLength, void* _pUserData);
    void m_fn_vCloseStream();

    Plat_CSoundOutput& m_roOutput;
    Plat_CSoundStream* m_poStream = nullptr;
    int m_iChannel = -1;
    float m_fVolume;
};
