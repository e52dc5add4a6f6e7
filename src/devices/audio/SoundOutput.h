// The sound output the sound device plays through: numbered channels that play samples
// (sounds decoded whole) and streams (decoded while they play), a 3D listener, and the error of
// the last call. Its calls follow the ones the device makes, so the device stays literal.
//
// Channels are numbered 0 to n-1; a play on PLAT_SOUND_FREE takes the lowest channel that is
// free or whose sound has ended. Mode words: SoundMode.h. Error codes: SoundError.h.
//
// Main thread only. The mixer behind the output (a sound device, memory, or a silent clock) is
// chosen by whoever creates it; streams decode inside Update, and end-of-stream callbacks run
// there too, never on another thread.
#pragma once

#include "devices/audio/SoundMixer.h"
#include "devices/audio/SoundSample.h"
#include "devices/audio/SoundStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Plat_CSoundOutput
{
public:
    explicit Plat_CSoundOutput(std::unique_ptr<Plat_CSoundMixer> _poMixer);
    virtual ~Plat_CSoundOutput();
    Plat_CSoundOutput(const Plat_CSoundOutput&) = delete;
    Plat_CSoundOutput& operator=(const Plat_CSoundOutput&) = delete;

    // ---- Start and end ----
    int m_fn_iGetNumDrivers();
    // The driver's name, or null outside 0..count-1.
    const char* m_fn_szGetDriverName(int _iDriver);
    // Starts the output on a driver (an index outside the list takes the first) at a mix rate
    // (0 for 44100) with a number of channels; streams queue _iBufferMs of sound ahead (0 for
    // 200). False with the error: 1 when started already, 3 when no output device opens, 14 for
    // bad values.
    bool m_fn_bInit(int _iDriver, int _iMixRate, int _iMaxChannels, int _iBufferMs);
    // Stops every channel, frees every sample and stream, and closes the output.
    void m_fn_vClose();
    bool m_fn_bIsInitialised() const { return m_bInitialised; }
    int m_fn_iGetMaxChannels() const { return static_cast<int>(m_aoChannels.size()); }
    int m_fn_iGetMixRate() const { return m_iMixRate; }
    // The error of the last call that can fail (0 when it did not).
    int m_fn_iGetError() const { return m_iError; }
    // The per-frame step: lets the mixer move on by _fSeconds, decodes streams, then runs the
    // callbacks of the streams that ended.
    void m_fn_vUpdate(float _fSeconds);
    // Only an output that renders into memory can: mixes the next frames (16-bit stereo).
    bool m_fn_bRender(std::int16_t* _psOut, int _iFrames);
    float m_fn_fGetCPUUsage() const { return 0.0f; }

    // ---- Samples ----
    // Decodes a sound file whole. With PLAT_SOUND_MEMORY in the mode, _szNameOrData is the
    // address of an image of _iLength bytes, read from _iOffset; otherwise a file name, read
    // whole or, with an offset or a length, that part of it.
    // Null with the error on failure (9 file not found, 10 unknown format, 11 unreadable,
    // 12 above the size a sample may have).
    Plat_CSoundSample* m_fn_poSampleLoad(const char* _szNameOrData, unsigned _uiMode, int _iOffset, int _iLength);
    // Stops its plays and frees it.
    void m_fn_vSampleFree(Plat_CSoundSample* _poSample);
    // Length in frames (0 for an unknown sample).
    std::int64_t m_fn_iSampleGetLength(const Plat_CSoundSample* _poSample);
    int m_fn_iSampleGetDefaultFrequency(const Plat_CSoundSample* _poSample);
    // Loop points in frames, both ends played; taken by the next plays.
    bool m_fn_bSampleSetLoopPoints(Plat_CSoundSample* _poSample, std::int64_t _iStart, std::int64_t _iEnd);
    bool m_fn_bSampleGetLoopPoints(const Plat_CSoundSample* _poSample, std::int64_t* _piStart, std::int64_t* _piEnd);
    bool m_fn_bSampleSetMinMaxDistance(Plat_CSoundSample* _poSample, float _fMin, float _fMax);
    // How many plays may sound at once (0: no limit); a play beyond fails with error 5.
    bool m_fn_bSampleSetMaxPlaybacks(Plat_CSoundSample* _poSample, int _iMax);

    // ---- Channels ----
    // Plays a sample on a channel (PLAT_SOUND_FREE: the lowest free one), paused or not, at full
    // volume and the sample's rate. The channel, or -1 with the error (16 when none is free).
    int m_fn_iPlaySound(int _iChannel, Plat_CSoundSample* _poSample, bool _bPaused);
    // The calls below take a channel, or PLAT_SOUND_ALL where they say so; false for a channel
    // outside the output or one that plays nothing.
    bool m_fn_bStopSound(int _iChannel);                     // PLAT_SOUND_ALL too
    bool m_fn_bSetPaused(int _iChannel, bool _bPaused);      // PLAT_SOUND_ALL, PLAT_SOUND_OUTPUT too
    bool m_fn_bGetPaused(int _iChannel);                     // PLAT_SOUND_OUTPUT too
    bool m_fn_bSetVolume(int _iChannel, int _iVolume);       // 0..255; PLAT_SOUND_ALL too
    int m_fn_iGetVolume(int _iChannel);
    bool m_fn_bSetFrequency(int _iChannel, int _iFrequency); // Hz; PLAT_SOUND_ALL too
    int m_fn_iGetFrequency(int _iChannel);
    // The play cursor of a sample play, in frames; a stream play's frames heard so far.
    bool m_fn_bSetCurrentPosition(int _iChannel, std::int64_t _iFrame);
    std::int64_t m_fn_iGetCurrentPosition(int _iChannel);
    bool m_fn_bIsPlaying(int _iChannel);
    // 3D values of a channel; a null vector keeps the one it replaces.
    bool m_fn_b3DSetAttributes(int _iChannel, const float* _pfPosition, const float* _pfVelocity);
    bool m_fn_b3DGetAttributes(int _iChannel, float* _pfPosition, float* _pfVelocity);
    bool m_fn_b3DSetMinMaxDistance(int _iChannel, float _fMin, float _fMax);
    bool m_fn_b3DGetMinMaxDistance(int _iChannel, float* _pfMin, float* _pfMax);

    // ---- Listener and 3D factors ----
    // A null vector keeps the one it replaces.
    void m_fn_v3DListenerSetAttributes(const float* _pfPosition, const float* _pfVelocity, float _fForwardX,
                                       float _fForwardY, float _fForwardZ, float _fUpX, float _fUpY, float _fUpZ);
    const Plat_SSoundListener& m_fn_ro3DListenerGet() const { return m_oListener; }
    void m_fn_v3DSetRolloffFactor(float _fFactor);
    void m_fn_v3DSetDistanceFactor(float _fFactor);
    void m_fn_v3DSetDopplerFactor(float _fFactor);

    // Master volume of sample plays, 0..255 (streams keep their own volume).
    void m_fn_vSetSFXMasterVolume(int _iVolume);
    int m_fn_iGetSFXMasterVolume() const { return m_iMasterVolume; }

    // ---- Streams ----
    // Opens a stream, as m_fn_poSampleLoad reads its source. Null with the error on failure.
    Plat_CSoundStream* m_fn_poStreamOpen(const char* _szNameOrData, unsigned _uiMode, int _iOffset, int _iLength);
    // Stops and closes it.
    bool m_fn_bStreamClose(Plat_CSoundStream* _poStream);
    // Plays a stream from its start on a channel, as m_fn_iPlaySound; a stream that plays
    // already starts again.
    int m_fn_iStreamPlay(int _iChannel, Plat_CSoundStream* _poStream, bool _bPaused);
    bool m_fn_bStreamStop(Plat_CSoundStream* _poStream);
    // Length and play position in milliseconds of the sequence.
    int m_fn_iStreamGetLengthMs(const Plat_CSoundStream* _poStream);
    int m_fn_iStreamGetTime(Plat_CSoundStream* _poStream);
    std::int64_t m_fn_iStreamGetLength(const Plat_CSoundStream* _poStream);
    int m_fn_iStreamGetNumSubStreams(const Plat_CSoundStream* _poStream);
    // Loop points in frames of the sequence, both ends played.
    bool m_fn_bStreamSetLoopPoints(Plat_CSoundStream* _poStream, std::int64_t _iStart, std::int64_t _iEnd);
    // Plays the listed links of a chained file in that order, from the first of them (a stream
    // that plays goes on with them once what it has queued has sounded).
    bool m_fn_bStreamSetSubStreamSentence(Plat_CSoundStream* _poStream, const int* _piLinks, int _iCount);
    // The callback runs inside Update, once, when the stream has played to its end.
    bool m_fn_bStreamSetEndCallback(Plat_CSoundStream* _poStream, Plat_tdfnSoundStreamCallback _pfnCallback,
                                    void* _pUserData);
    // Kept, never called: the streams carry no sync points.
    bool m_fn_bStreamSetSyncCallback(Plat_CSoundStream* _poStream, Plat_tdfnSoundStreamCallback _pfnCallback,
                                     void* _pUserData);
    // The queue length of streams opened from now on, in ms.
    bool m_fn_bStreamSetBufferSize(int _iMs);

    // The mixer behind the output (tests look at the silent one's clock).
    Plat_CSoundMixer& m_fn_roGetMixer() { return *m_poMixer; }

private:
    struct SChannel
    {
        Plat_CSoundSample* m_poSample = nullptr;
        Plat_CSoundStream* m_poStream = nullptr;
        int m_iVolume = 255;
        bool m_bPaused = false;
        Plat_SSoundChannelParams m_oParams;
    };

    bool fnCheckStarted();
    bool fnFail(int _iError);
    bool fnKnownSample(const Plat_CSoundSample* _poSample) const;
    bool fnKnownStream(const Plat_CSoundStream* _poStream) const;
    // The channel a call names, when it plays something; null otherwise.
    SChannel* fnPlayingChannel(int _iChannel);
    int fnTakeChannel(int _iChannel);
    void fnStopChannel(int _iChannel);
    void fnApply(int _iChannel);
    // Sets a value of one playing channel, or of every one for PLAT_SOUND_ALL, and applies it.
    template <class TSet>
    bool fnSetChannels(int _iChannel, TSet&& _fnSet);
    void fnListenerChanged();
    bool fnSetCallback(Plat_CSoundStream* _poStream, Plat_SSoundStreamCallback Plat_CSoundStream::*_pCallback,
                       Plat_SSoundStreamCallback _oCallback);
    Plat_tdSoundImage fnReadSource(const char* _szNameOrData, unsigned _uiMode, int _iOffset, int _iLength,
                                   std::string* _pstrName);
    // Reads a sound and opens its decoder; null with the error set.
    std::unique_ptr<Plat_CSoundDecoder> fnOpenDecoder(const char* _szNameOrData, unsigned _uiMode, int _iOffset,
                                                      int _iLength, std::string* _pstrName);
    void fnStartChannel(int _iChannel, const Plat_SSoundVoice& _roVoice, bool _b3D, bool _bPaused);

    std::unique_ptr<Plat_CSoundMixer> m_poMixer;
    bool m_bInitialised = false;
    int m_iError = 0;
    int m_iMixRate = 0;
    int m_iStreamBufferMs = 200; // the queue of the streams opened from now on
    int m_iMasterVolume = 255;
    bool m_bOutputPaused = false;
    std::uint64_t m_uiNextSerial = 1;
    Plat_SSoundListener m_oListener;
    std::vector<SChannel> m_aoChannels;
    std::vector<std::unique_ptr<Plat_CSoundSample>> m_aoSamples;
    std::vector<std::unique_ptr<Plat_CSoundStream>> m_aoStreams;
    std::vector<std::uint64_t> m_auiEnded; // serials of the streams whose end is to be told
};
