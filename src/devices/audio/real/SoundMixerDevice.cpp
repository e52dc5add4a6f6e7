// The mixer over the 3D sound library: one source per channel; a sample is one buffer shared by
// its plays, a stream a queue of a few buffers refilled inside Update. The callers' left-handed
// axes become the library's right-handed ones by turning z round.
#include "devices/audio/real/SoundMixerDevice.h"

#include "core/basic/Assert.h"
#include "devices/audio/SoundError.h"
#include "devices/audio/SoundStream.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A stream's queue is split in this many buffers, refilled one by one as they are played.
constexpr int STREAM_BUFFERS = 4;
// The speed of sound the Doppler shift uses, in metres per second.
constexpr float SPEED_OF_SOUND = 343.3f;

// Plays voices through OpenAL, on an output device or on a loopback device that renders into
// memory. Open makes the device, the context and the sources; Start gives a source its shared
// buffer or a fresh queue, and fnSetParams then writes gain, pitch and place and decides whether
// the source runs. m_bEnded is the common verdict on a voice: a sample's is taken from the
// source's state when asked for, a stream's is set once its queue stays empty after a refill, so
// streams need regular Updates. Close frees everything in order of dependency and also cleans up
// after a failed Open.
class CSoundMixerDevice : public Plat_CSoundMixer
{
public:
    CSoundMixerDevice(bool _bLoopback, const char* _szDeviceName)
        : m_bLoopback(_bLoopback), m_strForcedDevice(_szDeviceName ? _szDeviceName : ""), m_bForced(_szDeviceName != nullptr)
    {
    }
    ~CSoundMixerDevice() override { m_fn_vClose(); }

    int m_fn_iGetNumDrivers() override
    {
        fnEnumerate();
        return static_cast<int>(m_astrDrivers.size());
    }

    const char* m_fn_szGetDriverName(int _iDriver) override
    {
        fnEnumerate();
        return _iDriver >= 0 && _iDriver < static_cast<int>(m_astrDrivers.size()) ? m_astrDrivers[_iDriver].c_str() : nullptr;
    }

    int m_fn_iOpen(int _iDriver, int _iMixRate, int _iChannels) override;
    void m_fn_vClose() override;
    void m_fn_vStart(int _iChannel, const Plat_SSoundVoice& _roVoice, const Plat_SSoundChannelParams& _roParams) override;
    void m_fn_vStop(int _iChannel) override;
    void m_fn_vApply(int _iChannel, const Plat_SSoundChannelParams& _roParams) override;
    bool m_fn_bIsPlaying(int _iChannel) override;
    std::int64_t m_fn_iGetPosition(int _iChannel) override;
    void m_fn_vSetPosition(int _iChannel, std::int64_t _iFrame) override;
    void m_fn_vSetListener(const Plat_SSoundListener& _roListener) override;
    void m_fn_vForgetPcm(const Plat_SSoundPcm* _poPcm) override;
    void m_fn_vUpdate(float _fSeconds) override;
    bool m_fn_bRender(std::int16_t* _psOut, int _iFrames) override;

private:
    struct SVoice
    {
        ALuint m_uiSource = 0;
        bool m_bActive = false;
        bool m_bStarted = false; // played at least once: a stopped source has ended
        bool m_bEnded = false;
        Plat_SSoundVoice m_oVoice;
        Plat_SSoundChannelParams m_oParams;
        // A stream's queue: the buffers queued with their frames, the spare ones, the frames
        // of the buffers already played and taken off.
        std::deque<std::pair<ALuint, int>> m_aoQueued;
        std::vector<ALuint> m_auiSpare;
        std::int64_t m_iUnqueued = 0;
        // Frames asked of the stream for each buffer; the last buffer of a stream may hold fewer,
        // which is why the queue notes a count beside each one.
        int m_iBufferFrames = 0;
    };
    // The library's copy of a sample, with the loop points it last accepted, so that they are sent
    // again only when a play asks for others.
    struct SPcmBuffer
    {
        ALuint m_uiBuffer = 0;
        std::int64_t m_iLoopStart = 0;
        std::int64_t m_iLoopEnd = -1;
    };

    void fnEnumerate();
    void fnUse();
    void fnReset(SVoice& _roVoice);
    void fnFill(SVoice& _roVoice);
    void fnSetParams(SVoice& _roVoice);
    ALuint fnBufferOf(const Plat_SSoundVoice& _roVoice);
    int fnFail(const char* _szWhat, int _iError);

    bool m_bLoopback;
    std::string m_strForcedDevice;
    bool m_bForced;
    bool m_bEnumerated = false;
    std::vector<std::string> m_astrDrivers;
    ALCdevice* m_pDevice = nullptr;
    ALCcontext* m_pContext = nullptr;
    LPALCRENDERSAMPLESSOFT m_pfnRender = nullptr;
    bool m_bLoopPoints = false;
    std::vector<SVoice> m_aoVoices;
    // Keyed by the sample's address: an entry has to go, through m_fn_vForgetPcm, before that
    // address can stand for another sample.
    std::unordered_map<const Plat_SSoundPcm*, SPcmBuffer> m_aoPcmBuffers;
    Plat_SSoundListener m_oListener;
    std::vector<std::int16_t> m_asScratch;
};

// The list is made once and survives Close, so the indices and the name pointers given out stay
// valid as long as the mixer lives.
void CSoundMixerDevice::fnEnumerate()
{
    if (m_bEnumerated)
        return;
    m_bEnumerated = true;
    if (m_bLoopback)
    {
        m_astrDrivers.push_back("Loopback");
        return;
    }
    // The extension lists every output of the system; without it the library gives only its plain
    // device list.
    const bool bAll = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    const ALCchar* szList = alcGetString(nullptr, bAll ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    // A list of names, each ended by a zero, the list by a second one.
    for (const ALCchar* szName = szList; szName && *szName; szName += std::char_traits<char>::length(szName) + 1)
        m_astrDrivers.emplace_back(szName);
}

// The current context is shared by the whole process, so a method calls this before it touches
// sources or buffers. Without a context of its own it changes nothing.
void CSoundMixerDevice::fnUse()
{
    // Two outputs may live in one process: each call works on its own context.
    if (m_pContext && alcGetCurrentContext() != m_pContext)
        alcMakeContextCurrent(m_pContext);
}

// Closes whatever Open had made so far, then hands the error back for Open to return. Close copes
// with a missing device, context or source, so this can be called at any stage.
int CSoundMixerDevice::fnFail(const char* _szWhat, int _iError)
{
    const std::string strMessage = std::string("Sound : ") + _szWhat;
    VZ_REPORT("sound output started", strMessage.c_str());
    m_fn_vClose();
    return _iError;
}

int CSoundMixerDevice::m_fn_iOpen(int _iDriver, int _iMixRate, int _iChannels)
{
    // Pairs of a key and a value, completed below. Mono and stereo sources are asked for in full
    // number each, since any channel may get either kind.
    std::vector<ALCint> aiAttributes = {ALC_FREQUENCY, _iMixRate, ALC_MONO_SOURCES, _iChannels, ALC_STEREO_SOURCES, _iChannels};
    if (m_bLoopback)
    {
        const auto pfnOpen =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        // The loopback functions belong to an extension and are looked up by name; both the
        // extension and the pointer are checked before the call.
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE || !pfnOpen)
            return fnFail("no loopback output (rendering into memory)", Plat_eSoundError_Init);
        m_pDevice = pfnOpen(nullptr);
        if (!m_pDevice)
            return fnFail("the loopback output cannot be opened", Plat_eSoundError_Init);
        // Looked up on the opened device and kept for m_fn_bRender; Close clears it again.
        m_pfnRender = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(m_pDevice, "alcRenderSamplesSOFT"));
        const auto pfnSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(m_pDevice, "alcIsRenderFormatSupportedSOFT"));
        if (!m_pfnRender || !pfnSupported || !pfnSupported(m_pDevice, _iMixRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT))
            return fnFail("16-bit stereo cannot be rendered at this mix rate", Plat_eSoundError_OutputFormat);
        // A loopback context has to be told its output format: this is the 16-bit stereo that
        // m_fn_bRender writes.
        aiAttributes.insert(aiAttributes.end(),
                            {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT});
    }
    else
    {
        fnEnumerate();
        const char* szName = nullptr;
        // A name given to the constructor wins over the driver index. With neither a name nor a
        // valid index szName stays null, which opens the default device.
        if (m_bForced)
            szName = m_strForcedDevice.c_str();
        else if (_iDriver >= 0 && _iDriver < static_cast<int>(m_astrDrivers.size()))
            szName = m_astrDrivers[_iDriver].c_str();
        m_pDevice = alcOpenDevice(szName);
        if (!m_pDevice)
        {
            const std::string strWhat =
                std::string("the output device cannot be opened (") + (szName ? szName : "default device") + ")";
            return fnFail(strWhat.c_str(), Plat_eSoundError_Init);
        }
    }
    // Plain stereo panning and no limiter: what a channel plays is what comes out.
    if (alcIsExtensionPresent(m_pDevice, "ALC_SOFT_HRTF") == ALC_TRUE)
        aiAttributes.insert(aiAttributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    if (alcIsExtensionPresent(m_pDevice, "ALC_SOFT_output_limiter") == ALC_TRUE)
        aiAttributes.insert(aiAttributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
    // The zero ends the attribute list, so it has to come after every pair has been added.
    aiAttributes.push_back(0);
    m_pContext = alcCreateContext(m_pDevice, aiAttributes.data());
    if (!m_pContext || alcMakeContextCurrent(m_pContext) != ALC_TRUE)
        return fnFail("the output's context cannot be made", Plat_eSoundError_Init);
    // Clears any older error, so that the check in the loop below sees only what alGenSources did.
    alGetError();
    m_aoVoices.assign(static_cast<std::size_t>(_iChannels), SVoice{});
    for (SVoice& roVoice : m_aoVoices)
    {
        alGenSources(1, &roVoice.m_uiSource);
        if (alGetError() != AL_NO_ERROR)
        {
            // Zero marks the voice as having no source: the Close inside fnFail then skips it, as
            // it does the voices not yet reached.
            roVoice.m_uiSource = 0;
            return fnFail("the output has fewer channels than asked", Plat_eSoundError_Init);
        }
    }
    // Asked only now because the query needs a current context.
    m_bLoopPoints = alIsExtensionPresent("AL_SOFT_loop_points") == AL_TRUE;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return Plat_eSoundError_None;
}

// Sources go before buffers, because OpenAL refuses to delete a buffer that a source still holds;
// then the context goes, and last its device. A second call finds nothing left to free.
void CSoundMixerDevice::m_fn_vClose()
{
    if (m_pContext)
    {
        fnUse();
        for (SVoice& roVoice : m_aoVoices)
        {
            fnReset(roVoice);
            if (roVoice.m_uiSource)
                alDeleteSources(1, &roVoice.m_uiSource);
        }
        for (auto& [poPcm, roBuffer] : m_aoPcmBuffers)
            alDeleteBuffers(1, &roBuffer.m_uiBuffer);
        // A context must not be current when it is destroyed. Another output in the process makes
        // its own current again at its next fnUse.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_pContext);
        m_pContext = nullptr;
    }
    m_aoVoices.clear();
    m_aoPcmBuffers.clear();
    if (m_pDevice)
    {
        alcCloseDevice(m_pDevice);
        m_pDevice = nullptr;
    }
    m_pfnRender = nullptr;
}

// Brings a voice back to its unused state but keeps its source, which lasts from Open to Close.
// The buffers of a stream belong to the voice and are deleted here; a sample's buffer is only
// detached, as other channels may be playing it.
void CSoundMixerDevice::fnReset(SVoice& _roVoice)
{
    if (_roVoice.m_uiSource)
    {
        // The order matters: a source gives up its buffers only when it is not playing or paused,
        // and the buffers can be deleted only once they are off it.
        alSourceStop(_roVoice.m_uiSource);
        alSourcei(_roVoice.m_uiSource, AL_BUFFER, 0); // takes every queued buffer off
    }
    for (const auto& [uiBuffer, iFrames] : _roVoice.m_aoQueued)
        alDeleteBuffers(1, &uiBuffer);
    if (!_roVoice.m_auiSpare.empty())
        alDeleteBuffers(static_cast<ALsizei>(_roVoice.m_auiSpare.size()), _roVoice.m_auiSpare.data());
    const ALuint uiSource = _roVoice.m_uiSource;
    _roVoice = SVoice{};
    _roVoice.m_uiSource = uiSource;
}

// Gives the buffer of a sample, filling it at the first play and sharing it with the later ones.
// The samples are copied into the library at that moment, so a later change to them would not be
// heard.
ALuint CSoundMixerDevice::fnBufferOf(const Plat_SSoundVoice& _roVoice)
{
    const Plat_SSoundPcm* poPcm = _roVoice.m_poPcm;
    auto [itBuffer, bNew] = m_aoPcmBuffers.try_emplace(poPcm);
    SPcmBuffer& roBuffer = itBuffer->second;
    if (bNew)
    {
        alGenBuffers(1, &roBuffer.m_uiBuffer);
        alBufferData(roBuffer.m_uiBuffer, poPcm->m_iChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                     poPcm->m_asSamples.data(), static_cast<ALsizei>(poPcm->m_asSamples.size() * sizeof(std::int16_t)),
                     poPcm->m_iRate);
        // A new buffer loops over its whole length. The end is exclusive: 1000 frames give the
        // range 0 to 1000.
        roBuffer.m_iLoopEnd = poPcm->m_fn_iGetFrames();
    }
    // Loop points belong to the buffer and change only while no source holds it; until then
    // the plays keep the former ones.
    if (_roVoice.m_bLoop && m_bLoopPoints &&
        (roBuffer.m_iLoopStart != _roVoice.m_iLoopStart || roBuffer.m_iLoopEnd != _roVoice.m_iLoopEnd))
    {
        const ALint aiPoints[2] = {static_cast<ALint>(_roVoice.m_iLoopStart), static_cast<ALint>(_roVoice.m_iLoopEnd)};
        // Clears older errors, so that the check after the call tells whether the new points were
        // taken. If they were refused, the fields keep the former points and the next looping play
        // tries again.
        alGetError();
        alBufferiv(roBuffer.m_uiBuffer, AL_LOOP_POINTS_SOFT, aiPoints);
        if (alGetError() == AL_NO_ERROR)
        {
            roBuffer.m_iLoopStart = _roVoice.m_iLoopStart;
            roBuffer.m_iLoopEnd = _roVoice.m_iLoopEnd;
        }
    }
    return roBuffer.m_uiBuffer;
}

// Moves frames from the stream into spare buffers and queues them, until no spare is left or the
// stream has no more to give. It does not start the source: that is up to fnSetParams or Update.
void CSoundMixerDevice::fnFill(SVoice& _roVoice)
{
    Plat_CSoundStream* poStream = _roVoice.m_oVoice.m_poStream;
    const int iChannels = _roVoice.m_oVoice.m_iChannels;
    while (!_roVoice.m_auiSpare.empty() && !poStream->m_fn_bAtEnd())
    {
        m_asScratch.resize(static_cast<std::size_t>(_roVoice.m_iBufferFrames) * iChannels);
        const int iFrames = poStream->m_fn_iRead(m_asScratch.data(), _roVoice.m_iBufferFrames);
        // The spare buffer is taken only after this check, so an empty read does not cost the
        // voice a buffer.
        if (iFrames <= 0)
            break;
        const ALuint uiBuffer = _roVoice.m_auiSpare.back();
        _roVoice.m_auiSpare.pop_back();
        alBufferData(uiBuffer, iChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, m_asScratch.data(),
                     static_cast<ALsizei>(static_cast<std::size_t>(iFrames) * iChannels * sizeof(std::int16_t)),
                     _roVoice.m_oVoice.m_iRate);
        alSourceQueueBuffers(_roVoice.m_uiSource, 1, &uiBuffer);
        // Kept in the same order as the source's own queue, since Update takes the front entry for
        // each buffer the source gives back.
        _roVoice.m_aoQueued.emplace_back(uiBuffer, iFrames);
    }
}

// Writes the voice's values to its source, then starts, pauses or resumes it. Start and Apply both
// end here, so a voice started paused begins at the first Apply that is not paused.
void CSoundMixerDevice::fnSetParams(SVoice& _roVoice)
{
    const ALuint uiSource = _roVoice.m_uiSource;
    const Plat_SSoundChannelParams& roParams = _roVoice.m_oParams;
    alSourcef(uiSource, AL_GAIN, roParams.m_fGain);
    // The pitch is relative to the rate of the data: a frequency of 22050 on 44100 data gives 0.5,
    // an octave down. The floor keeps it above zero, as OpenAL requires, so a frequency of 0
    // creeps instead of being refused.
    const float fPitch = static_cast<float>(roParams.m_iFrequency) / static_cast<float>(_roVoice.m_oVoice.m_iRate);
    alSourcef(uiSource, AL_PITCH, std::max(fPitch, 0.0001f));
    if (roParams.m_b3D)
    {
        const float* pfPosition = roParams.m_afPosition;
        const float* pfVelocity = roParams.m_afVelocity;
        alSourcei(uiSource, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(uiSource, AL_POSITION, pfPosition[0], pfPosition[1], -pfPosition[2]);
        alSource3f(uiSource, AL_VELOCITY, pfVelocity[0], pfVelocity[1], -pfVelocity[2]);
        alSourcef(uiSource, AL_REFERENCE_DISTANCE, roParams.m_fMinDistance);
        alSourcef(uiSource, AL_MAX_DISTANCE, roParams.m_fMaxDistance);
        // The rolloff comes from the listener, not from the channel; m_fn_vSetListener writes it
        // again to the 3D voices when it changes.
        alSourcef(uiSource, AL_ROLLOFF_FACTOR, m_oListener.m_fRolloff);
    }
    else
    {
        // 2D: on the listener, never attenuated.
        alSourcei(uiSource, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(uiSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(uiSource, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSourcef(uiSource, AL_ROLLOFF_FACTOR, 0.0f);
    }
    // An ended voice still takes its values but must not be played again.
    if (_roVoice.m_bEnded)
        return;
    ALint iState = AL_INITIAL;
    alGetSourcei(uiSource, AL_SOURCE_STATE, &iState);
    // A sample is played if it has never started or is paused; one that has stopped by itself is
    // left alone. A stream is played whenever buffers are queued, as its source may have stopped
    // only because the queue ran dry.
    if (roParams.m_bPaused)
    {
        if (iState == AL_PLAYING)
            alSourcePause(uiSource);
    }
    else if (iState != AL_PLAYING && (_roVoice.m_oVoice.m_poPcm ? !_roVoice.m_bStarted || iState == AL_PAUSED
                                                                  : !_roVoice.m_aoQueued.empty()))
    {
        alSourcePlay(uiSource);
        _roVoice.m_bStarted = true;
    }
}

void CSoundMixerDevice::m_fn_vStart(int _iChannel, const Plat_SSoundVoice& _roVoice,
                                    const Plat_SSoundChannelParams& _roParams)
{
    fnUse();
    SVoice& roVoice = m_aoVoices[_iChannel];
    // Has to come before fnBufferOf: the channel's former play may hold the same buffer, and its
    // loop points cannot change while a source does.
    fnReset(roVoice);
    roVoice.m_bActive = true;
    roVoice.m_oVoice = _roVoice;
    roVoice.m_oParams = _roParams;
    if (_roVoice.m_poPcm)
    {
        alSourcei(roVoice.m_uiSource, AL_LOOPING, _roVoice.m_bLoop ? AL_TRUE : AL_FALSE);
        // A sample without frames gets no buffer and counts as ended at once.
        if (_roVoice.m_poPcm->m_fn_iGetFrames() == 0)
            roVoice.m_bEnded = true;
        else
            alSourcei(roVoice.m_uiSource, AL_BUFFER, static_cast<ALint>(fnBufferOf(_roVoice)));
    }
    else
    {
        alSourcei(roVoice.m_uiSource, AL_LOOPING, AL_FALSE);
        // With 22050 queue frames each buffer takes 5512. Below 1024 the floor of 256 applies, so
        // the queue then holds more than was asked for.
        roVoice.m_iBufferFrames = std::max(256, _roVoice.m_iQueueFrames / STREAM_BUFFERS);
        roVoice.m_auiSpare.resize(STREAM_BUFFERS);
        alGenBuffers(STREAM_BUFFERS, roVoice.m_auiSpare.data());
        // Filled before fnSetParams, which starts a stream only if something is queued. A stream
        // that gives nothing has ended here.
        fnFill(roVoice);
        roVoice.m_bEnded = roVoice.m_aoQueued.empty();
    }
    fnSetParams(roVoice);
}

void CSoundMixerDevice::m_fn_vStop(int _iChannel)
{
    fnUse();
    fnReset(m_aoVoices[_iChannel]);
}

void CSoundMixerDevice::m_fn_vApply(int _iChannel, const Plat_SSoundChannelParams& _roParams)
{
    fnUse();
    SVoice& roVoice = m_aoVoices[_iChannel];
    if (!roVoice.m_bActive)
        return;
    m_fn_bIsPlaying(_iChannel); // a sample that has ended must not start again
    roVoice.m_oParams = _roParams;
    fnSetParams(roVoice);
}

// A sample's end is noticed here, from the source having stopped, and remembered in m_bEnded. A
// sample started paused has not begun yet and counts as playing; a stream's end is settled by
// Start and Update.
bool CSoundMixerDevice::m_fn_bIsPlaying(int _iChannel)
{
    SVoice& roVoice = m_aoVoices[_iChannel];
    if (!roVoice.m_bActive || roVoice.m_bEnded)
        return false;
    if (roVoice.m_oVoice.m_poPcm && roVoice.m_bStarted)
    {
        fnUse();
        ALint iState = AL_INITIAL;
        alGetSourcei(roVoice.m_uiSource, AL_SOURCE_STATE, &iState);
        roVoice.m_bEnded = iState == AL_STOPPED;
    }
    return !roVoice.m_bEnded;
}

// Gives the cursor in a sample, or the frames of a stream played since its start, which go on
// counting across its loops. A sample that has ended gives its full length and an unused channel
// 0.
std::int64_t CSoundMixerDevice::m_fn_iGetPosition(int _iChannel)
{
    fnUse();
    SVoice& roVoice = m_aoVoices[_iChannel];
    if (!roVoice.m_bActive)
        return 0;
    // Read before the state: a source that stops between the two calls is then seen as stopped
    // below, and the offset is not used. The other way round, the 0 of a stopped source could pass
    // for a position.
    ALint iOffset = 0;
    alGetSourcei(roVoice.m_uiSource, AL_SAMPLE_OFFSET, &iOffset);
    if (roVoice.m_oVoice.m_poPcm)
        return m_fn_bIsPlaying(_iChannel) ? iOffset : roVoice.m_oVoice.m_poPcm->m_fn_iGetFrames();
    // A stream stopped by an empty queue has played every buffer still on it.
    ALint iState = AL_INITIAL;
    alGetSourcei(roVoice.m_uiSource, AL_SOURCE_STATE, &iState);
    if (iState == AL_STOPPED)
    {
        std::int64_t iPlayed = roVoice.m_iUnqueued;
        for (const auto& [uiBuffer, iFrames] : roVoice.m_aoQueued)
            iPlayed += iFrames;
        return iPlayed;
    }
    // The offset counts from the first buffer still on the queue, played ones included. With 6144
    // frames taken off and an offset of 2500 the position is 8644.
    return roVoice.m_iUnqueued + iOffset;
}

// Streams are left alone: their place is decided by what is read into the queue.
void CSoundMixerDevice::m_fn_vSetPosition(int _iChannel, std::int64_t _iFrame)
{
    fnUse();
    SVoice& roVoice = m_aoVoices[_iChannel];
    if (roVoice.m_bActive && roVoice.m_oVoice.m_poPcm)
        alSourcei(roVoice.m_uiSource, AL_SAMPLE_OFFSET, static_cast<ALint>(_iFrame));
}

void CSoundMixerDevice::m_fn_vSetListener(const Plat_SSoundListener& _roListener)
{
    fnUse();
    // Kept because a voice started or changed later takes its rolloff from here.
    m_oListener = _roListener;
    const float* pfPosition = _roListener.m_afPosition;
    const float* pfVelocity = _roListener.m_afVelocity;
    alListener3f(AL_POSITION, pfPosition[0], pfPosition[1], -pfPosition[2]);
    alListener3f(AL_VELOCITY, pfVelocity[0], pfVelocity[1], -pfVelocity[2]);
    // OpenAL expects the forward vector first, then the up vector. Both have z turned like the
    // positions, or left and right would be swapped.
    const float afOrientation[6] = {_roListener.m_afForward[0], _roListener.m_afForward[1], -_roListener.m_afForward[2],
                                    _roListener.m_afUp[0],      _roListener.m_afUp[1],      -_roListener.m_afUp[2]};
    alListenerfv(AL_ORIENTATION, afOrientation);
    alDopplerFactor(_roListener.m_fDopplerFactor);
    // Scales metres per second to the callers' units: a distance factor of 100 gives 34330 units
    // per second, to match velocities in those units.
    alSpeedOfSound(SPEED_OF_SOUND * _roListener.m_fDistanceFactor);
    // 2D voices are passed over, as their rolloff has to stay 0.
    for (SVoice& roVoice : m_aoVoices)
        if (roVoice.m_bActive && roVoice.m_oParams.m_b3D)
            alSourcef(roVoice.m_uiSource, AL_ROLLOFF_FACTOR, _roListener.m_fRolloff);
}

// To be called before the sample is freed and after its plays have been stopped, because OpenAL
// does not delete a buffer that a source still holds. A sample that was never played has no entry
// and needs nothing.
void CSoundMixerDevice::m_fn_vForgetPcm(const Plat_SSoundPcm* _poPcm)
{
    const auto itBuffer = m_aoPcmBuffers.find(_poPcm);
    if (itBuffer == m_aoPcmBuffers.end())
        return;
    fnUse();
    alDeleteBuffers(1, &itBuffer->second.m_uiBuffer);
    m_aoPcmBuffers.erase(itBuffer);
}

// Serves the streams only; samples run on in the library by themselves. The time step is unused,
// since the device or m_fn_bRender sets the pace. The calls must come more often than a queue
// lasts, or the sound breaks off until the next one.
void CSoundMixerDevice::m_fn_vUpdate(float)
{
    fnUse();
    for (SVoice& roVoice : m_aoVoices)
    {
        if (!roVoice.m_bActive || roVoice.m_bEnded || !roVoice.m_oVoice.m_poStream)
            continue;
        ALint iProcessed = 0;
        alGetSourcei(roVoice.m_uiSource, AL_BUFFERS_PROCESSED, &iProcessed);
        for (; iProcessed > 0 && !roVoice.m_aoQueued.empty(); --iProcessed)
        {
            ALuint uiBuffer = 0;
            alSourceUnqueueBuffers(roVoice.m_uiSource, 1, &uiBuffer);
            // The frames move from the queue's count to the played total, so the position does not
            // jump when the buffer leaves the source.
            roVoice.m_iUnqueued += roVoice.m_aoQueued.front().second;
            roVoice.m_aoQueued.pop_front();
            roVoice.m_auiSpare.push_back(uiBuffer);
        }
        fnFill(roVoice);
        // Empty even after the refill: the stream has nothing more and its last buffer has been
        // played. A stream at its end with buffers still queued goes on until they are done.
        if (roVoice.m_aoQueued.empty())
        {
            roVoice.m_bEnded = true;
            alSourceStop(roVoice.m_uiSource);
            continue;
        }
        // A queue that ran dry stops the source: it goes on with the buffers just queued.
        ALint iState = AL_INITIAL;
        alGetSourcei(roVoice.m_uiSource, AL_SOURCE_STATE, &iState);
        // A paused stream is refilled but not started; fnSetParams plays it when the pause is
        // lifted.
        if (iState == AL_STOPPED && !roVoice.m_oParams.m_bPaused)
            alSourcePlay(roVoice.m_uiSource);
    }
}

// Pulls the next _iFrames frames of the mix, which is what moves time on for a loopback output.
// _psOut needs room for two samples per frame. False for a real device or while the output is not
// open.
bool CSoundMixerDevice::m_fn_bRender(std::int16_t* _psOut, int _iFrames)
{
    if (!m_bLoopback || !m_pfnRender)
        return false;
    fnUse();
    m_pfnRender(m_pDevice, _psOut, _iFrames);
    return true;
}

} // namespace

// A null name leaves the choice to the driver index given at Open; any other name is opened
// whatever that index is.
std::unique_ptr<Plat_CSoundOutput> Plat_fnNewDeviceSoundOutput(const char* _szDeviceName)
{
    return std::make_unique<Plat_CSoundOutput>(std::make_unique<CSoundMixerDevice>(false, _szDeviceName));
}

std::unique_ptr<Plat_CSoundOutput> Plat_fnNewLoopbackSoundOutput()
{
    return std::make_unique<Plat_CSoundOutput>(std::make_unique<CSoundMixerDevice>(true, nullptr));
}
