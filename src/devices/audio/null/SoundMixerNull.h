// The silent output: channels play without a sound, each for its decoded length at its
// frequency, on a clock that only Update moves. It keeps the values it was given, so that
// tests can read what a real output would have played.
#pragma once

#include "devices/audio/SoundMixer.h"
#include "devices/audio/SoundOutput.h"

#include <memory>
#include <vector>

class Plat_CSoundMixerNull : public Plat_CSoundMixer
{
public:
    int m_fn_iGetNumDrivers() override { return 1; }
    const char* m_fn_szGetDriverName(int _iDriver) override;
    int m_fn_iOpen(int _iDriver, int _iMixRate, int _iChannels) override;
    void m_fn_vClose() override;
    void m_fn_vStart(int _iChannel, const Plat_SSoundVoice& _roVoice, const Plat_SSoundChannelParams& _roParams) override;
    void m_fn_vStop(int _iChannel) override;
    void m_fn_vApply(int _iChannel, const Plat_SSoundChannelParams& _roParams) override;
    bool m_fn_bIsPlaying(int _iChannel) override;
    std::int64_t m_fn_iGetPosition(int _iChannel) override;
    void m_fn_vSetPosition(int _iChannel, std::int64_t _iFrame) override;
    void m_fn_vSetListener(const Plat_SSoundListener& _roListener) override { m_oListener = _roListener; }
    void m_fn_vForgetPcm(const Plat_SSoundPcm*) override {}
    void m_fn_vUpdate(float _fSeconds) override;

    // What the tests read: the seconds Update has moved the clock by, the listener, and the
    // values a channel was last given (null when it plays nothing).
    double m_fn_dGetClock() const { return m_dClock; }
    const Plat_SSoundListener& m_fn_roGetListener() const { return m_oListener; }
    const Plat_SSoundChannelParams* m_fn_poGetParams(int _iChannel) const;

private:
    struct SVoice
    {
        bool m_bActive = false;
        bool m_bEnded = false;
        Plat_SSoundVoice m_oVoice;
        Plat_SSoundChannelParams m_oParams;
        double m_dPosition = 0.0; // frames: a sample's cursor, or a stream's frames heard
        double m_dPulled = 0.0;   // a stream's frames taken from it
    };

    std::vector<SVoice> m_aoVoices;
    std::vector<std::int16_t> m_asScratch;
    Plat_SSoundListener m_oListener;
    double m_dClock = 0.0;
};

// A sound output over the silent mixer.
std::unique_ptr<Plat_CSoundOutput> Plat_fnNewNullSoundOutput();
