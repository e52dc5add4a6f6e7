// The backend of a sound output: what turns its channels into sound. The output keeps the
// samples, streams and channel values and tells the mixer what each channel plays; the mixer
// plays it (through a sound device, into memory, or silently on a clock of its own).
// Positions and vectors arrive in the callers' left-handed axes (+x right, +y up, +z ahead).
#pragma once

#include "devices/audio/SoundSample.h"

#include <cstdint>

class Plat_CSoundStream;

// What a channel plays: a sample's frames, or a stream it pulls from while it plays.
struct Plat_SSoundVoice
{
    const Plat_SSoundPcm* m_poPcm = nullptr;
    Plat_CSoundStream* m_poStream = nullptr;
    int m_iRate = 0;
    int m_iChannels = 0;
    // A sample's loop: the frames from m_iLoopStart up to m_iLoopEnd (excluded) repeat.
    bool m_bLoop = false;
    std::int64_t m_iLoopStart = 0;
    std::int64_t m_iLoopEnd = 0;
    // Frames to queue ahead of a stream play.
    int m_iQueueFrames = 0;
};

// The values of a channel, given whole each time one of them changes.
struct Plat_SSoundChannelParams
{
    float m_fGain = 1.0f;       // 0 to 1, the master volume included
    int m_iFrequency = 44100;   // playback rate in Hz
    bool m_b3D = false;
    float m_afPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_afVelocity[3] = {0.0f, 0.0f, 0.0f};
    float m_fMinDistance = 1.0f;
    float m_fMaxDistance = 1000000000.0f;
    bool m_bPaused = false;     // the channel's own pause or the whole output's
};

// The listener and the global 3D factors.
struct Plat_SSoundListener
{
    float m_afPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_afVelocity[3] = {0.0f, 0.0f, 0.0f};
    float m_afForward[3] = {0.0f, 0.0f, 1.0f};
    float m_afUp[3] = {0.0f, 1.0f, 0.0f};
    float m_fRolloff = 1.0f;
    float m_fDistanceFactor = 1.0f; // units per metre
    float m_fDopplerFactor = 1.0f;
};

class Plat_CSoundMixer
{
public:
    virtual ~Plat_CSoundMixer() = default;

    virtual int m_fn_iGetNumDrivers() = 0;
    virtual const char* m_fn_szGetDriverName(int _iDriver) = 0;

    // Starts the output; an error code of the sound output's table, 0 on success.
    virtual int m_fn_iOpen(int _iDriver, int _iMixRate, int _iChannels) = 0;
    virtual void m_fn_vClose() = 0;

    // Starts a channel (paused when its parameters say so).
    virtual void m_fn_vStart(int _iChannel, const Plat_SSoundVoice& _roVoice, const Plat_SSoundChannelParams& _roParams) = 0;
    virtual void m_fn_vStop(int _iChannel) = 0;
    virtual void m_fn_vApply(int _iChannel, const Plat_SSoundChannelParams& _roParams) = 0;
    // True from the start of a channel until it ends or is stopped; a paused channel plays.
    virtual bool m_fn_bIsPlaying(int _iChannel) = 0;
    // A sample play's frame, or the frames a stream play has sounded since its start.
    virtual std::int64_t m_fn_iGetPosition(int _iChannel) = 0;
    virtual void m_fn_vSetPosition(int _iChannel, std::int64_t _iFrame) = 0;

    virtual void m_fn_vSetListener(const Plat_SSoundListener& _roListener) = 0;
    // Called when a sample is freed, after its channels have stopped.
    virtual void m_fn_vForgetPcm(const Plat_SSoundPcm* _poPcm) = 0;

    // The per-frame step, on the main thread: streams decode here.
    virtual void m_fn_vUpdate(float _fSeconds) = 0;
    // Mixes the next frames into the caller's buffer (16-bit stereo); only an output that
    // renders into memory can.
    virtual bool m_fn_bRender(std::int16_t*, int) { return false; }
};
