// The sound output's bookkeeping: samples, streams, channels and their values, the listener,
// the last error, and the end of streams told inside Update. What sounds is the mixer's part.
#include "devices/audio/SoundOutput.h"

#include "core/basic/Assert.h"
#include "devices/audio/SoundError.h"
#include "devices/audio/SoundMode.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// A sound file larger than this is not read (the largest music track is a few megabytes).
constexpr std::uintmax_t SOUND_MAX_FILE_BYTES = 256ull * 1024 * 1024;
// Taken when Init is given a mix rate of zero or less.
constexpr int SOUND_DEFAULT_MIX_RATE = 44100;
// Taken when Init is given a buffer length of 0.
constexpr int SOUND_DEFAULT_BUFFER_MS = 200;
constexpr int SOUND_MAX_CHANNELS = 1024;
// A stream's queue is split in this many buffers.
constexpr int SOUND_STREAM_BUFFERS = 4;

int fnClampVolume(int _iVolume) { return std::clamp(_iVolume, 0, PLAT_SOUND_MAX_VOLUME); }

} // namespace

// Takes ownership of the mixer. It must not be null: the driver queries call it unchecked, even
// before Init.
Plat_CSoundOutput::Plat_CSoundOutput(std::unique_ptr<Plat_CSoundMixer> _poMixer) : m_poMixer(std::move(_poMixer)) {}

// Closing here stops the channels while the mixer, samples and streams they refer to still exist.
Plat_CSoundOutput::~Plat_CSoundOutput() { m_fn_vClose(); }

// ---- Start and end ----

int Plat_CSoundOutput::m_fn_iGetNumDrivers() { return m_poMixer->m_fn_iGetNumDrivers(); }

// The index is checked here, so the mixer sees only drivers it has counted.
const char* Plat_CSoundOutput::m_fn_szGetDriverName(int _iDriver)
{
    if (_iDriver < 0 || _iDriver >= m_poMixer->m_fn_iGetNumDrivers())
        return nullptr;
    return m_poMixer->m_fn_szGetDriverName(_iDriver);
}

// Checks the values, opens the mixer and only then changes the output's own state, so a failed
// Init leaves it closed and can be tried again with other values.
bool Plat_CSoundOutput::m_fn_bInit(int _iDriver, int _iMixRate, int _iMaxChannels, int _iBufferMs)
{
    m_iError = Plat_eSoundError_None;
    if (m_bInitialised)
        return fnFail(Plat_eSoundError_Busy);
    // Zero or less asks for the default, so the range check below sees 44100 in its place.
    const int iMixRate = _iMixRate > 0 ? _iMixRate : SOUND_DEFAULT_MIX_RATE;
    if (iMixRate < 8000 || iMixRate > 192000 || _iMaxChannels < 1 || _iMaxChannels > SOUND_MAX_CHANNELS ||
        _iBufferMs < 0 || _iBufferMs > 10000)
    {
        VZ_REPORT("valid sound output values", "Sound : bad mix rate, channel count or buffer length");
        return fnFail(Plat_eSoundError_InvalidParam);
    }
    const int iDrivers = m_poMixer->m_fn_iGetNumDrivers();
    // A driver number out of range falls back to driver 0 and is not an error. With two drivers,
    // -1 and 2 both open driver 0.
    const int iDriver = _iDriver >= 0 && _iDriver < iDrivers ? _iDriver : 0;
    const int iError = m_poMixer->m_fn_iOpen(iDriver, iMixRate, _iMaxChannels);
    if (iError != Plat_eSoundError_None)
        return fnFail(iError);
    m_bInitialised = true;
    m_iMixRate = iMixRate;
    // Overwrites what m_fn_bStreamSetBufferSize stored earlier, so a size of the caller's own has
    // to be set after Init.
    m_iStreamBufferMs = _iBufferMs > 0 ? _iBufferMs : SOUND_DEFAULT_BUFFER_MS;
    // The channel table gets its size here and keeps it until Close, so references to its entries
    // stay valid in between.
    m_aoChannels.assign(static_cast<std::size_t>(_iMaxChannels), SChannel{});
    // The listener's values can be set before Init and outlive a Close; the freshly opened mixer
    // has to be told them.
    m_poMixer->m_fn_vSetListener(m_oListener);
    return true;
}

// Takes everything down in order of dependence: channels, then the mixer's hold on the samples,
// then the samples and streams, and the mixer last. Master volume, listener and the serial counter
// are kept for a later Init. A second call returns at once.
void Plat_CSoundOutput::m_fn_vClose()
{
    if (!m_bInitialised)
        return;
    // Channels stop first because the mixer plays from raw pointers into the samples and streams
    // cleared below.
    for (int i = 0; i < static_cast<int>(m_aoChannels.size()); ++i)
        fnStopChannel(i);
    for (const auto& poSample : m_aoSamples)
        m_poMixer->m_fn_vForgetPcm(&poSample->m_oPcm);
    m_aoSamples.clear();
    m_aoStreams.clear();
    m_aoChannels.clear();
    // Ends not yet told are dropped; their callbacks will not run.
    m_auiEnded.clear();
    m_poMixer->m_fn_vClose();
    m_bInitialised = false;
    m_bOutputPaused = false;
}

// Works in three steps: the mixer advances, channels whose stream has ended are freed, then the
// end callbacks run. Callbacks wait until the channel loop is over because they may change the
// channels and streams it walks.
void Plat_CSoundOutput::m_fn_vUpdate(float _fSeconds)
{
    if (!m_bInitialised)
        return;
    // A negative step counts as 0. So does NaN, since std::max keeps its first argument when the
    // comparison is false.
    m_poMixer->m_fn_vUpdate(std::max(0.0f, _fSeconds));
    for (int i = 0; i < static_cast<int>(m_aoChannels.size()); ++i)
    {
        SChannel& roChannel = m_aoChannels[i];
        if (!roChannel.m_poStream)
            continue;
        if (!m_poMixer->m_fn_bIsPlaying(i))
        {
            // The serial is noted, not the pointer: a callback run before this one may close the
            // stream, and a serial can be looked up without touching it.
            m_auiEnded.push_back(roChannel.m_poStream->m_fn_uiGetSerial());
            // Freed before the callback runs, so the callback can play the same stream again or
            // find this channel free.
            fnStopChannel(i);
        }
        else // lets the stream forget the loop jumps the play has passed
            roChannel.m_poStream->m_fn_iPositionOfPlayed(m_poMixer->m_fn_iGetPosition(i));
    }
    // A callback may open, close or play streams: each end is looked up again before it runs.
    std::vector<std::uint64_t> auiEnded;
    // The swap empties the member list, so an Update called from a callback does not tell these
    // ends a second time.
    auiEnded.swap(m_auiEnded);
    for (const std::uint64_t uiSerial : auiEnded)
    {
        const auto itStream =
            std::find_if(m_aoStreams.begin(), m_aoStreams.end(),
                         [uiSerial](const auto& _roStream) { return _roStream->m_fn_uiGetSerial() == uiSerial; });
        // If streams A and B end in the same step and A's callback closes B, the search for B
        // fails here and its callback is skipped.
        if (itStream != m_aoStreams.end() && (*itStream)->m_oEnd.m_pfnCall)
        {
            Plat_CSoundStream* poStream = itStream->get();
            // The stream is not touched after this call, so the callback may close the very stream
            // it is told about.
            poStream->m_oEnd.m_pfnCall(poStream, nullptr, 0, poStream->m_oEnd.m_pUserData);
        }
    }
}

// False as well when the mixer does not render into memory, which is what the base mixer answers.
bool Plat_CSoundOutput::m_fn_bRender(std::int16_t* _psOut, int _iFrames)
{
    if (!m_bInitialised || !_psOut || _iFrames < 0)
        return false;
    return m_poMixer->m_fn_bRender(_psOut, _iFrames);
}

// ---- Loading ----

Plat_tdSoundImage Plat_CSoundOutput::fnReadSource(const char* _szNameOrData, unsigned _uiMode, int _iOffset,
                                                  int _iLength, std::string* _pstrName)
{
    // Returns the whole image to decode, from memory or from a file, or null with the error
    // already set. The name it writes to _pstrName serves the later messages.
    if (!_szNameOrData)
    {
        VZ_REPORT("_szNameOrData", "Sound : no file name or data");
        fnFail(Plat_eSoundError_InvalidParam);
        return nullptr;
    }
    if (_uiMode & PLAT_SOUND_MEMORY)
    {
        *_pstrName = "memory image";
        if (_iOffset < 0 || _iLength <= 0)
        {
            VZ_REPORT("_iOffset >= 0 && _iLength > 0", "Sound : bad memory image");
            fnFail(Plat_eSoundError_InvalidParam);
            return nullptr;
        }
        // The name parameter is really the data's address. Its bytes are copied, so the caller may
        // release them after the call; _iOffset + _iLength bytes must be readable there, which
        // cannot be checked here.
        const auto* pData = reinterpret_cast<const std::uint8_t*>(_szNameOrData) + _iOffset;
        return std::make_shared<const std::vector<std::uint8_t>>(pData, pData + _iLength);
    }
    *_pstrName = _szNameOrData;
    const std::string strPath = Plat_fnResolvePath(_szNameOrData);
    std::error_code oError;
    // The error_code overloads report through oError and do not throw. A folder is refused here
    // too, as not found.
    if (!std::filesystem::is_regular_file(strPath, oError))
    {
        fnFail(Plat_eSoundError_FileNotFound);
        return nullptr;
    }
    const std::uintmax_t uiSize = std::filesystem::file_size(strPath, oError);
    // The size is tested before the buffer is allocated, so an oversized file costs no memory.
    if (oError || uiSize > SOUND_MAX_FILE_BYTES)
    {
        const std::string strMessage = "Sound : file too large (" + *_pstrName + ")";
        VZ_REPORT("file size <= 256 MiB", strMessage.c_str());
        fnFail(Plat_eSoundError_Memory);
        return nullptr;
    }
    std::vector<std::uint8_t> auiData(static_cast<std::size_t>(uiSize));
    std::ifstream oFile(strPath, std::ios::binary);
    // The read fails when fewer bytes arrive than asked for, so a file that shrank since its size
    // was taken ends here.
    if (!oFile.read(reinterpret_cast<char*>(auiData.data()), static_cast<std::streamsize>(auiData.size())))
    {
        const std::string strMessage = "Sound : file cannot be read (" + *_pstrName + ")";
        VZ_REPORT("readable sound file", strMessage.c_str());
        fnFail(Plat_eSoundError_FileBad);
        return nullptr;
    }
    // An offset and a length pick a sound stored inside a larger file.
    if (_iOffset > 0 || _iLength > 0)
    {
        const std::size_t uiOffset = static_cast<std::size_t>(std::max(_iOffset, 0));
        // Without a length the sound runs to the end of the file: offset 100 in a file of 1000
        // bytes gives 900. The inner min keeps an offset past the end from wrapping below zero;
        // the length is then 0 and the next test refuses it.
        const std::size_t uiLength =
            _iLength > 0 ? static_cast<std::size_t>(_iLength) : auiData.size() - std::min(uiOffset, auiData.size());
        // A negative offset was raised to 0 for the unsigned sum, so it has to be refused by its
        // original value.
        if (_iOffset < 0 || uiOffset + uiLength > auiData.size())
        {
            const std::string strMessage = "Sound : offset and length beyond the file (" + *_pstrName + ")";
            VZ_REPORT("offset + length <= file size", strMessage.c_str());
            fnFail(Plat_eSoundError_InvalidParam);
            return nullptr;
        }
        // The tail goes first, while the offset still counts from the file's start. For offset 100
        // and length 50, bytes from 150 on are cut, then the first 100, which leaves 50.
        auiData.erase(auiData.begin() + static_cast<std::ptrdiff_t>(uiOffset + uiLength), auiData.end());
        auiData.erase(auiData.begin(), auiData.begin() + static_cast<std::ptrdiff_t>(uiOffset));
    }
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(auiData));
}

// The common first half of loading a sample and opening a stream: clears the last error, requires
// a started output, reads the image and picks the decoder by its contents. Whichever step fails
// has set the error when null comes back.
std::unique_ptr<Plat_CSoundDecoder> Plat_CSoundOutput::fnOpenDecoder(const char* _szNameOrData, unsigned _uiMode,
                                                                     int _iOffset, int _iLength, std::string* _pstrName)
{
    if (!fnCheckStarted())
        return nullptr;
    const Plat_tdSoundImage poImage = fnReadSource(_szNameOrData, _uiMode, _iOffset, _iLength, _pstrName);
    if (!poImage)
        return nullptr;
    int iError = Plat_eSoundError_None;
    std::unique_ptr<Plat_CSoundDecoder> poDecoder = Plat_fnOpenSoundDecoder(poImage, _pstrName->c_str(), &iError);
    if (!poDecoder)
        fnFail(iError);
    return poDecoder;
}

// Decodes the whole sound at once and registers it. The decoder lives only for this call; the
// returned pointer belongs to the output and holds until m_fn_vSampleFree or Close.
Plat_CSoundSample* Plat_CSoundOutput::m_fn_poSampleLoad(const char* _szNameOrData, unsigned _uiMode, int _iOffset,
                                                         int _iLength)
{
    std::string strName;
    const std::unique_ptr<Plat_CSoundDecoder> poDecoder = fnOpenDecoder(_szNameOrData, _uiMode, _iOffset, _iLength, &strName);
    if (!poDecoder)
        return nullptr;
    auto poSample = std::make_unique<Plat_CSoundSample>();
    Plat_SSoundPcm& roPcm = poSample->m_oPcm;
    const int iSourceChannels = poDecoder->m_fn_iGetChannels();
    roPcm.m_iRate = poDecoder->m_fn_iGetRate();
    roPcm.m_iChannels = (_uiMode & PLAT_SOUND_MONO) ? 1 : iSourceChannels;
    // Decoded in blocks: the length a file announces is not trusted.
    constexpr int iBlockFrames = 16384;
    // The limit is counted in 16-bit samples, not frames: 64 MiB is 33554432 samples, or 16777216
    // stereo frames.
    const std::size_t uiMaxSamples = static_cast<std::size_t>(PLAT_SOUND_MAX_SAMPLE_BYTES / 2);
    std::vector<std::int16_t> asBlock(static_cast<std::size_t>(iBlockFrames) * iSourceChannels);
    for (;;)
    {
        // The decoder may give fewer frames than asked for; only a count of 0 or less ends the
        // loop. A file that gives none still becomes a sample, with no frames.
        const int iFrames = poDecoder->m_fn_iRead(asBlock.data(), iBlockFrames);
        if (iFrames <= 0)
            break;
        // Tested before the block is added, so the sample never grows past the limit. On this
        // return the partly filled sample is released with its unique_ptr.
        if (roPcm.m_asSamples.size() + static_cast<std::size_t>(iFrames) * roPcm.m_iChannels > uiMaxSamples)
        {
            const std::string strMessage = "Sound : sample larger than 64 MiB decoded (" + strName + ")";
            VZ_REPORT("decoded sample <= 64 MiB", strMessage.c_str());
            fnFail(Plat_eSoundError_Memory);
            return nullptr;
        }
        // A mono source with the mono bit set also comes this way, as there is nothing to mix
        // down.
        if (roPcm.m_iChannels == iSourceChannels)
            roPcm.m_asSamples.insert(roPcm.m_asSamples.end(), asBlock.begin(), asBlock.begin() + iFrames * iSourceChannels);
        else
            for (int i = 0; i < iFrames; ++i)
                roPcm.m_asSamples.push_back(static_cast<std::int16_t>((asBlock[2 * i] + asBlock[2 * i + 1]) / 2));
    }
    // Kept because looping and 3D placement are decided from the mode at each play, not here.
    poSample->m_uiMode = _uiMode;
    // The sample's loop end is its last frame, included: 1000 frames give 999. A sample without
    // frames gets 0 where the subtraction would give -1.
    poSample->m_iLoopEnd = std::max<std::int64_t>(0, roPcm.m_fn_iGetFrames() - 1);
    // The list holds unique_ptrs, so its growth does not move a sample; callers, channels and the
    // mixer can keep plain pointers.
    m_aoSamples.push_back(std::move(poSample));
    return m_aoSamples.back().get();
}

// The order matters: channels playing the sample stop, the mixer forgets its frames, and only then
// is the memory released. An unknown pointer is ignored.
void Plat_CSoundOutput::m_fn_vSampleFree(Plat_CSoundSample* _poSample)
{
    if (!m_bInitialised || !fnKnownSample(_poSample))
        return;
    for (int i = 0; i < static_cast<int>(m_aoChannels.size()); ++i)
        if (m_aoChannels[i].m_poSample == _poSample)
            fnStopChannel(i);
    m_poMixer->m_fn_vForgetPcm(&_poSample->m_oPcm);
    std::erase_if(m_aoSamples, [_poSample](const auto& _roSample) { return _roSample.get() == _poSample; });
}

// No started check is needed: Close empties the sample list, so no sample is known to a closed
// output. An unknown sample gives 0.
std::int64_t Plat_CSoundOutput::m_fn_iSampleGetLength(const Plat_CSoundSample* _poSample)
{
    return fnKnownSample(_poSample) ? _poSample->m_oPcm.m_fn_iGetFrames() : 0;
}

int Plat_CSoundOutput::m_fn_iSampleGetDefaultFrequency(const Plat_CSoundSample* _poSample)
{
    return fnKnownSample(_poSample) ? _poSample->m_oPcm.m_iRate : 0;
}

// Both points are frames that sound, so a sample of 1000 frames takes 0 to 999 and a sample
// without frames takes none. Plays read the points when they start; one already running keeps its
// old loop.
bool Plat_CSoundOutput::m_fn_bSampleSetLoopPoints(Plat_CSoundSample* _poSample, std::int64_t _iStart,
                                                  std::int64_t _iEnd)
{
    m_iError = Plat_eSoundError_None;
    if (!fnKnownSample(_poSample) || _iStart < 0 || _iEnd < _iStart || _iEnd >= _poSample->m_oPcm.m_fn_iGetFrames())
        return fnFail(Plat_eSoundError_InvalidParam);
    _poSample->m_iLoopStart = _iStart;
    _poSample->m_iLoopEnd = _iEnd;
    return true;
}

bool Plat_CSoundOutput::m_fn_bSampleGetLoopPoints(const Plat_CSoundSample* _poSample, std::int64_t* _piStart,
                                                  std::int64_t* _piEnd)
{
    if (!fnKnownSample(_poSample))
        return fnFail(Plat_eSoundError_InvalidParam);
    if (_piStart)
        *_piStart = _poSample->m_iLoopStart;
    if (_piEnd)
        *_piEnd = _poSample->m_iLoopEnd;
    return true;
}

bool Plat_CSoundOutput::m_fn_bSampleSetMinMaxDistance(Plat_CSoundSample* _poSample, float _fMin, float _fMax)
{
    // Written as negated comparisons so that NaN, for which every comparison is false, is refused
    // as well.
    if (!fnKnownSample(_poSample) || !(_fMin > 0.0f) || !(_fMax >= _fMin))
        return fnFail(Plat_eSoundError_InvalidParam);
    // Channels copy these distances when a play starts, so running plays are not changed.
    _poSample->m_fMinDistance = _fMin;
    _poSample->m_fMaxDistance = _fMax;
    return true;
}

// Limits how many channels may play the sample at once; 0 lifts the limit. Plays beyond a lowered
// limit go on, since it is tested only when a new one starts.
bool Plat_CSoundOutput::m_fn_bSampleSetMaxPlaybacks(Plat_CSoundSample* _poSample, int _iMax)
{
    if (!fnKnownSample(_poSample) || _iMax < 0)
        return fnFail(Plat_eSoundError_InvalidParam);
    _poSample->m_iMaxPlaybacks = _iMax;
    return true;
}

// ---- Channels ----

int Plat_CSoundOutput::fnTakeChannel(int _iChannel)
{
    const int iCount = static_cast<int>(m_aoChannels.size());
    if (_iChannel == PLAT_SOUND_FREE)
    {
        for (int i = 0; i < iCount; ++i)
        {
            SChannel& roChannel = m_aoChannels[i];
            const bool bTaken = roChannel.m_poSample || roChannel.m_poStream;
            // A sample that has ended leaves its channel free; a stream keeps it until Update
            // has told its end.
            if (!bTaken || (roChannel.m_poSample && !m_poMixer->m_fn_bIsPlaying(i)))
            {
                // Clears what an ended sample left behind; on an empty channel this does nothing.
                fnStopChannel(i);
                return i;
            }
        }
        fnFail(Plat_eSoundError_ChannelAlloc);
        return -1;
    }
    if (_iChannel < 0 || _iChannel >= iCount)
    {
        fnFail(Plat_eSoundError_InvalidParam);
        return -1;
    }
    fnStopChannel(_iChannel);
    return _iChannel;
}

// Frees a channel; the index must be in range. No end callback follows, since only Update notes
// ends. An empty channel is left alone and the mixer not told.
void Plat_CSoundOutput::fnStopChannel(int _iChannel)
{
    SChannel& roChannel = m_aoChannels[_iChannel];
    if (!roChannel.m_poSample && !roChannel.m_poStream)
        return;
    m_poMixer->m_fn_vStop(_iChannel);
    // Keeps the two links in step: a stream's m_iChannel is -1 whenever no channel holds the
    // stream.
    if (roChannel.m_poStream)
        roChannel.m_poStream->m_iChannel = -1;
    // Back to default values, so volume, position and velocity do not leak into the channel's next
    // play.
    roChannel = SChannel{};
}

// Derives the gain and the effective pause from the stored values and hands the mixer the whole
// set. Whoever changes a channel, the master volume or the output's pause has to call this for the
// change to be heard.
void Plat_CSoundOutput::fnApply(int _iChannel)
{
    SChannel& roChannel = m_aoChannels[_iChannel];
    float fGain = static_cast<float>(roChannel.m_iVolume) / PLAT_SOUND_MAX_VOLUME;
    // The master volume scales samples, not streams. Channel volume 102 (0.4) under master volume
    // 51 (0.2) gives a sample a gain of 0.08, a stream 0.4.
    if (roChannel.m_poSample)
        fGain *= static_cast<float>(m_iMasterVolume) / PLAT_SOUND_MAX_VOLUME;
    roChannel.m_oParams.m_fGain = fGain;
    roChannel.m_oParams.m_bPaused = roChannel.m_bPaused || m_bOutputPaused;
    m_poMixer->m_fn_vApply(_iChannel, roChannel.m_oParams);
}

// Completes a channel's values and starts it. The caller must have set the sample or stream
// pointer first, since the gain depends on it; the fields not set here keep what the caller or the
// last reset left, such as the distances.
void Plat_CSoundOutput::fnStartChannel(int _iChannel, const Plat_SSoundVoice& _roVoice, bool _b3D, bool _bPaused)
{
    SChannel& roChannel = m_aoChannels[_iChannel];
    roChannel.m_iVolume = PLAT_SOUND_MAX_VOLUME;
    roChannel.m_bPaused = _bPaused;
    roChannel.m_oParams.m_iFrequency = _roVoice.m_iRate;
    roChannel.m_oParams.m_b3D = _b3D;
    float fGain = 1.0f;
    if (roChannel.m_poSample)
        fGain = static_cast<float>(m_iMasterVolume) / PLAT_SOUND_MAX_VOLUME;
    roChannel.m_oParams.m_fGain = fGain;
    // A play begun while the whole output is paused starts silent and is released with the output.
    roChannel.m_oParams.m_bPaused = _bPaused || m_bOutputPaused;
    m_poMixer->m_fn_vStart(_iChannel, _roVoice, roChannel.m_oParams);
}

// Starts a sample and returns its channel, or -1 with the error set. The limit on plays is checked
// before a channel is taken, so a refused play cuts nothing off.
int Plat_CSoundOutput::m_fn_iPlaySound(int _iChannel, Plat_CSoundSample* _poSample, bool _bPaused)
{
    if (!fnCheckStarted())
        return -1;
    if (!fnKnownSample(_poSample))
    {
        VZ_REPORT("known sample", "Sound : play of an unknown sample");
        fnFail(Plat_eSoundError_InvalidParam);
        return -1;
    }
    if (_poSample->m_iMaxPlaybacks > 0)
    {
        int iPlaying = 0;
        for (int i = 0; i < static_cast<int>(m_aoChannels.size()); ++i)
            if (m_aoChannels[i].m_poSample == _poSample && m_poMixer->m_fn_bIsPlaying(i) && i != _iChannel)
                ++iPlaying;
        if (iPlaying >= _poSample->m_iMaxPlaybacks)
        {
            fnFail(Plat_eSoundError_Play);
            return -1;
        }
    }
    const int iChannel = fnTakeChannel(_iChannel);
    if (iChannel < 0)
        return -1;
    SChannel& roChannel = m_aoChannels[iChannel];
    roChannel.m_poSample = _poSample;
    roChannel.m_oParams.m_fMinDistance = _poSample->m_fMinDistance;
    roChannel.m_oParams.m_fMaxDistance = _poSample->m_fMaxDistance;
    Plat_SSoundVoice oVoice;
    oVoice.m_poPcm = &_poSample->m_oPcm;
    oVoice.m_iRate = _poSample->m_oPcm.m_iRate;
    oVoice.m_iChannels = _poSample->m_oPcm.m_iChannels;
    // A sample without frames does not loop, as it has nothing to repeat.
    oVoice.m_bLoop = Plat_fnSoundModeLoops(_poSample->m_uiMode) && _poSample->m_oPcm.m_fn_iGetFrames() > 0;
    oVoice.m_iLoopStart = _poSample->m_iLoopStart;
    // The sample's end is included, the voice's is not. A stored end of 999 becomes 1000, so frame
    // 999 still sounds.
    oVoice.m_iLoopEnd = _poSample->m_iLoopEnd + 1;
    fnStartChannel(iChannel, oVoice, !Plat_fnSoundModeIs2D(_poSample->m_uiMode), _bPaused);
    return iChannel;
}

// Gives the channel if it holds a sample or stream, else null. A sample that has ended still
// counts until its channel is stopped or reused, so m_fn_bIsPlaying asks the mixer too.
Plat_CSoundOutput::SChannel* Plat_CSoundOutput::fnPlayingChannel(int _iChannel)
{
    if (!m_bInitialised || _iChannel < 0 || _iChannel >= static_cast<int>(m_aoChannels.size()))
        return nullptr;
    SChannel& roChannel = m_aoChannels[_iChannel];
    if (!roChannel.m_poSample && !roChannel.m_poStream)
        return nullptr;
    return &roChannel;
}

// Runs a change on one channel or, for PLAT_SOUND_ALL, on each occupied one, and applies it to the
// mixer. The form for all succeeds even when no channel is occupied; the form for one fails on an
// empty or unknown channel.
template <class TSet>
bool Plat_CSoundOutput::fnSetChannels(int _iChannel, TSet&& _fnSet)
{
    if (!m_bInitialised)
        return false;
    if (_iChannel == PLAT_SOUND_ALL)
    {
        for (int i = 0; i < static_cast<int>(m_aoChannels.size()); ++i)
            if (SChannel* poChannel = fnPlayingChannel(i))
            {
                _fnSet(*poChannel);
                fnApply(i);
            }
        return true;
    }
    SChannel* poChannel = fnPlayingChannel(_iChannel);
    if (!poChannel)
        return false;
    _fnSet(*poChannel);
    fnApply(_iChannel);
    return true;
}

// Stopping all succeeds even when nothing plays; stopping one channel needs it occupied. A stream
// stopped here stays open and can be played again.
bool Plat_CSoundOutput::m_fn_bStopSound(int _iChannel)
{
    if (!m_bInitialised)
        return false;
    if (_iChannel == PLAT_SOUND_ALL)
    {
        for (int i = 0; i < static_cast<int>(m_aoChannels.size()); ++i)
            fnStopChannel(i);
        return true;
    }
    if (!fnPlayingChannel(_iChannel))
        return false;
    fnStopChannel(_iChannel);
    return true;
}

bool Plat_CSoundOutput::m_fn_bSetPaused(int _iChannel, bool _bPaused)
{
    if (_iChannel == PLAT_SOUND_OUTPUT)
    {
        if (!m_bInitialised)
            return false;
        // Each channel keeps its own pause under the output's.
        m_bOutputPaused = _bPaused;
        // The empty change alters no channel; the call is made so that fnApply sends each one its
        // new effective pause.
        return fnSetChannels(PLAT_SOUND_ALL, [](SChannel&) {});
    }
    return fnSetChannels(_iChannel, [_bPaused](SChannel& _roChannel) { _roChannel.m_bPaused = _bPaused; });
}

bool Plat_CSoundOutput::m_fn_bGetPaused(int _iChannel)
{
    if (_iChannel == PLAT_SOUND_OUTPUT)
        return m_bOutputPaused;
    // Answers the channel's own pause only: a channel silenced just by the output's pause reads as
    // not paused.
    const SChannel* poChannel = fnPlayingChannel(_iChannel);
    return poChannel && poChannel->m_bPaused;
}

bool Plat_CSoundOutput::m_fn_bSetVolume(int _iChannel, int _iVolume)
{
    const int iVolume = fnClampVolume(_iVolume);
    return fnSetChannels(_iChannel, [iVolume](SChannel& _roChannel) { _roChannel.m_iVolume = iVolume; });
}

int Plat_CSoundOutput::m_fn_iGetVolume(int _iChannel)
{
    const SChannel* poChannel = fnPlayingChannel(_iChannel);
    return poChannel ? poChannel->m_iVolume : 0;
}

// A frequency of 0 is accepted and a negative one refused. At a mix rate of 44100 the cap is
// 705600. The value lasts for the present play, since each start takes the sound's own rate again.
bool Plat_CSoundOutput::m_fn_bSetFrequency(int _iChannel, int _iFrequency)
{
    if (_iFrequency < 0)
        return false;
    // Up to 16 times the mix rate: the mixers resample within that.
    const int iFrequency = std::min(_iFrequency, 16 * m_iMixRate);
    return fnSetChannels(_iChannel, [iFrequency](SChannel& _roChannel) { _roChannel.m_oParams.m_iFrequency = iFrequency; });
}

int Plat_CSoundOutput::m_fn_iGetFrequency(int _iChannel)
{
    const SChannel* poChannel = fnPlayingChannel(_iChannel);
    return poChannel ? poChannel->m_oParams.m_iFrequency : 0;
}

// Works on samples only; a channel playing a stream returns false. The frame must lie inside the
// sample, so one without frames refuses each value.
bool Plat_CSoundOutput::m_fn_bSetCurrentPosition(int _iChannel, std::int64_t _iFrame)
{
    SChannel* poChannel = fnPlayingChannel(_iChannel);
    if (!poChannel || !poChannel->m_poSample || _iFrame < 0 || _iFrame >= poChannel->m_poSample->m_oPcm.m_fn_iGetFrames())
        return false;
    m_poMixer->m_fn_vSetPosition(_iChannel, _iFrame);
    return true;
}

// For a sample this is its frame. For a stream it is the count of frames sounded since the start;
// m_fn_iStreamGetTime turns that into a place in the file.
std::int64_t Plat_CSoundOutput::m_fn_iGetCurrentPosition(int _iChannel)
{
    return fnPlayingChannel(_iChannel) ? m_poMixer->m_fn_iGetPosition(_iChannel) : 0;
}

bool Plat_CSoundOutput::m_fn_bIsPlaying(int _iChannel)
{
    return fnPlayingChannel(_iChannel) && m_poMixer->m_fn_bIsPlaying(_iChannel);
}

// A null vector leaves that value as it was, so position and velocity can be set apart. A 2D
// channel stores them too; its m_b3D flag is not changed.
bool Plat_CSoundOutput::m_fn_b3DSetAttributes(int _iChannel, const float* _pfPosition, const float* _pfVelocity)
{
    SChannel* poChannel = fnPlayingChannel(_iChannel);
    if (!poChannel)
        return false;
    if (_pfPosition)
        std::copy(_pfPosition, _pfPosition + 3, poChannel->m_oParams.m_afPosition);
    if (_pfVelocity)
        std::copy(_pfVelocity, _pfVelocity + 3, poChannel->m_oParams.m_afVelocity);
    fnApply(_iChannel);
    return true;
}

bool Plat_CSoundOutput::m_fn_b3DGetAttributes(int _iChannel, float* _pfPosition, float* _pfVelocity)
{
    const SChannel* poChannel = fnPlayingChannel(_iChannel);
    if (!poChannel)
        return false;
    if (_pfPosition)
        std::copy(poChannel->m_oParams.m_afPosition, poChannel->m_oParams.m_afPosition + 3, _pfPosition);
    if (_pfVelocity)
        std::copy(poChannel->m_oParams.m_afVelocity, poChannel->m_oParams.m_afVelocity + 3, _pfVelocity);
    return true;
}

// Changes this play only; the sample keeps the distances its next plays will start with. NaN fails
// the negated tests.
bool Plat_CSoundOutput::m_fn_b3DSetMinMaxDistance(int _iChannel, float _fMin, float _fMax)
{
    SChannel* poChannel = fnPlayingChannel(_iChannel);
    if (!poChannel || !(_fMin > 0.0f) || !(_fMax >= _fMin))
        return false;
    poChannel->m_oParams.m_fMinDistance = _fMin;
    poChannel->m_oParams.m_fMaxDistance = _fMax;
    fnApply(_iChannel);
    return true;
}

bool Plat_CSoundOutput::m_fn_b3DGetMinMaxDistance(int _iChannel, float* _pfMin, float* _pfMax)
{
    const SChannel* poChannel = fnPlayingChannel(_iChannel);
    if (!poChannel)
        return false;
    if (_pfMin)
        *_pfMin = poChannel->m_oParams.m_fMinDistance;
    if (_pfMax)
        *_pfMax = poChannel->m_oParams.m_fMaxDistance;
    return true;
}

// ---- Listener ----

void Plat_CSoundOutput::m_fn_v3DListenerSetAttributes(const float* _pfPosition, const float* _pfVelocity,
                                                     float _fForwardX, float _fForwardY, float _fForwardZ,
                                                     float _fUpX, float _fUpY, float _fUpZ)
{
    if (_pfPosition)
        std::copy(_pfPosition, _pfPosition + 3, m_oListener.m_afPosition);
    if (_pfVelocity)
        std::copy(_pfVelocity, _pfVelocity + 3, m_oListener.m_afVelocity);
    const float afForward[3] = {_fForwardX, _fForwardY, _fForwardZ};
    const float afUp[3] = {_fUpX, _fUpY, _fUpZ};
    std::copy(afForward, afForward + 3, m_oListener.m_afForward);
    std::copy(afUp, afUp + 3, m_oListener.m_afUp);
    fnListenerChanged();
}

void Plat_CSoundOutput::m_fn_v3DSetRolloffFactor(float _fFactor)
{
    // Negative factors and NaN become 0.
    m_oListener.m_fRolloff = std::max(0.0f, _fFactor);
    fnListenerChanged();
}

void Plat_CSoundOutput::m_fn_v3DSetDistanceFactor(float _fFactor)
{
    // Zero, negative and NaN factors are ignored and the previous one stays.
    if (!(_fFactor > 0.0f))
        return;
    m_oListener.m_fDistanceFactor = _fFactor;
    fnListenerChanged();
}

void Plat_CSoundOutput::m_fn_v3DSetDopplerFactor(float _fFactor)
{
    m_oListener.m_fDopplerFactor = std::max(0.0f, _fFactor);
    fnListenerChanged();
}

// Before Init the values are only stored; Init hands them to the mixer once it is open.
void Plat_CSoundOutput::fnListenerChanged()
{
    if (m_bInitialised)
        m_poMixer->m_fn_vSetListener(m_oListener);
}

// Works before Init as well: the value is stored and used by later plays. Stream channels are
// passed over, since their gain does not contain it.
void Plat_CSoundOutput::m_fn_vSetSFXMasterVolume(int _iVolume)
{
    m_iMasterVolume = fnClampVolume(_iVolume);
    for (int i = 0; i < static_cast<int>(m_aoChannels.size()); ++i)
        if (fnPlayingChannel(i) && m_aoChannels[i].m_poSample)
            fnApply(i);
}

// ---- Streams ----

Plat_CSoundStream* Plat_CSoundOutput::m_fn_poStreamOpen(const char* _szNameOrData, unsigned _uiMode, int _iOffset,
                                                         int _iLength)
{
    std::string strName;
    std::unique_ptr<Plat_CSoundDecoder> poDecoder = fnOpenDecoder(_szNameOrData, _uiMode, _iOffset, _iLength, &strName);
    if (!poDecoder)
        return nullptr;
    // The stream takes over the decoder and the present buffer length; a later change of length
    // reaches only streams opened after it. The serial lets Update recognise the stream without
    // its address.
    m_aoStreams.push_back(
        std::make_unique<Plat_CSoundStream>(std::move(poDecoder), _uiMode, m_iStreamBufferMs, m_uiNextSerial++));
    return m_aoStreams.back().get();
}

bool Plat_CSoundOutput::m_fn_bStreamClose(Plat_CSoundStream* _poStream)
{
    if (!m_bInitialised || !fnKnownStream(_poStream))
        return fnFail(Plat_eSoundError_InvalidParam);
    // The channel has to go before the stream is destroyed, because the mixer pulls from it while
    // it plays.
    if (_poStream->m_iChannel >= 0)
        fnStopChannel(_poStream->m_iChannel);
    std::erase_if(m_aoStreams, [_poStream](const auto& _roStream) { return _roStream.get() == _poStream; });
    return true;
}

// Plays a stream, taking it off the channel it is on first: a stream has one decoder and one
// channel number, so it cannot sound twice. If no channel can be had, the stream stays stopped.
int Plat_CSoundOutput::m_fn_iStreamPlay(int _iChannel, Plat_CSoundStream* _poStream, bool _bPaused)
{
    if (!fnCheckStarted())
        return -1;
    if (!fnKnownStream(_poStream))
    {
        VZ_REPORT("known stream", "Sound : play of an unknown stream");
        fnFail(Plat_eSoundError_InvalidParam);
        return -1;
    }
    if (_poStream->m_iChannel >= 0)
        fnStopChannel(_poStream->m_iChannel);
    const int iChannel = fnTakeChannel(_iChannel);
    if (iChannel < 0)
        return -1;
    // The stream is reset and linked to its channel before fnStartChannel, as the mixer may pull
    // from it from then on.
    _poStream->m_fn_vRestart();
    _poStream->m_iChannel = iChannel;
    SChannel& roChannel = m_aoChannels[iChannel];
    roChannel.m_poStream = _poStream;
    Plat_SSoundVoice oVoice;
    oVoice.m_poStream = _poStream;
    oVoice.m_iRate = _poStream->m_fn_iGetRate();
    oVoice.m_iChannels = _poStream->m_fn_iGetChannels();
    // The buffer length in frames, multiplied in 64 bits: 44100 Hz and 200 ms give 8820.
    const std::int64_t iQueueFrames = static_cast<std::int64_t>(oVoice.m_iRate) * _poStream->m_fn_iGetBufferMs() / 1000;
    // At least 1024 frames, 256 for each of the four buffers: 1 ms at 44100 Hz would otherwise
    // leave a queue of 44.
    oVoice.m_iQueueFrames = static_cast<int>(std::max<std::int64_t>(256 * SOUND_STREAM_BUFFERS, iQueueFrames));
    fnStartChannel(iChannel, oVoice, !Plat_fnSoundModeIs2D(_poStream->m_fn_uiGetMode()), _bPaused);
    return iChannel;
}

// Succeeds also for a stream that is not playing. The end callback is not run for a stop made
// here.
bool Plat_CSoundOutput::m_fn_bStreamStop(Plat_CSoundStream* _poStream)
{
    if (!m_bInitialised || !fnKnownStream(_poStream))
        return fnFail(Plat_eSoundError_InvalidParam);
    if (_poStream->m_iChannel >= 0)
        fnStopChannel(_poStream->m_iChannel);
    return true;
}

int Plat_CSoundOutput::m_fn_iStreamGetLengthMs(const Plat_CSoundStream* _poStream)
{
    return fnKnownStream(_poStream) ? static_cast<int>(_poStream->m_fn_iGetLengthMs()) : 0;
}

std::int64_t Plat_CSoundOutput::m_fn_iStreamGetLength(const Plat_CSoundStream* _poStream)
{
    return fnKnownStream(_poStream) ? _poStream->m_fn_iGetLength() : 0;
}

// The mixer counts frames sounded since the start, which keep rising over loops; the stream maps
// them to a place in the file. Position 88200 at 44100 Hz gives 2000 ms. A stream without a
// channel gives 0.
int Plat_CSoundOutput::m_fn_iStreamGetTime(Plat_CSoundStream* _poStream)
{
    if (!fnKnownStream(_poStream) || _poStream->m_iChannel < 0)
        return 0;
    const std::int64_t iPosition = _poStream->m_fn_iPositionOfPlayed(m_poMixer->m_fn_iGetPosition(_poStream->m_iChannel));
    return static_cast<int>(iPosition * 1000 / _poStream->m_fn_iGetRate());
}

int Plat_CSoundOutput::m_fn_iStreamGetNumSubStreams(const Plat_CSoundStream* _poStream)
{
    return fnKnownStream(_poStream) ? _poStream->m_fn_iGetNumLinks() : 0;
}

bool Plat_CSoundOutput::m_fn_bStreamSetLoopPoints(Plat_CSoundStream* _poStream, std::int64_t _iStart,
                                                  std::int64_t _iEnd)
{
    m_iError = Plat_eSoundError_None;
    // The stream itself judges the points; an unknown pointer is refused first, before it is used.
    if (!fnKnownStream(_poStream) || !_poStream->m_fn_bSetLoopPoints(_iStart, _iEnd))
        return fnFail(Plat_eSoundError_InvalidParam);
    return true;
}

bool Plat_CSoundOutput::m_fn_bStreamSetSubStreamSentence(Plat_CSoundStream* _poStream, const int* _piLinks,
                                                         int _iCount)
{
    m_iError = Plat_eSoundError_None;
    if (!fnKnownStream(_poStream) || !_poStream->m_fn_bSetSentence(_piLinks, _iCount))
    {
        VZ_REPORT("valid sentence", "Sound : bad sub-stream sentence");
        return fnFail(Plat_eSoundError_InvalidParam);
    }
    return true;
}

// A null function removes the callback, as Update tests for one before calling.
bool Plat_CSoundOutput::m_fn_bStreamSetEndCallback(Plat_CSoundStream* _poStream,
                                                   Plat_tdfnSoundStreamCallback _pfnCallback, void* _pUserData)
{
    return fnSetCallback(_poStream, &Plat_CSoundStream::m_oEnd, {_pfnCallback, _pUserData});
}

bool Plat_CSoundOutput::m_fn_bStreamSetSyncCallback(Plat_CSoundStream* _poStream,
                                                    Plat_tdfnSoundStreamCallback _pfnCallback, void* _pUserData)
{
    return fnSetCallback(_poStream, &Plat_CSoundStream::m_oSync, {_pfnCallback, _pUserData});
}

// Serves both setters: the member pointer names which of the stream's callbacks, m_oEnd or
// m_oSync, is replaced.
bool Plat_CSoundOutput::fnSetCallback(Plat_CSoundStream* _poStream, Plat_SSoundStreamCallback Plat_CSoundStream::*_pCallback,
                                      Plat_SSoundStreamCallback _oCallback)
{
    if (!fnKnownStream(_poStream))
        return fnFail(Plat_eSoundError_InvalidParam);
    _poStream->*_pCallback = _oCallback;
    return true;
}

// Accepts 1 to 10000 ms, for streams opened from now on; those already open keep the length they
// were given.
bool Plat_CSoundOutput::m_fn_bStreamSetBufferSize(int _iMs)
{
    if (_iMs <= 0 || _iMs > 10000)
        return fnFail(Plat_eSoundError_InvalidParam);
    m_iStreamBufferMs = _iMs;
    return true;
}

// ---- Checks ----

bool Plat_CSoundOutput::fnCheckStarted()
{
    // Clears the error of the previous call, so a success leaves none behind.
    m_iError = Plat_eSoundError_None;
    return m_bInitialised || fnFail(Plat_eSoundError_Uninitialized);
}

// Returns false so that a check can store its error and leave in one statement.
bool Plat_CSoundOutput::fnFail(int _iError)
{
    m_iError = _iError;
    return false;
}

// Compares addresses without reading through the pointer, so it can be asked about a sample
// already freed. Callers use the sample only after this has said yes.
bool Plat_CSoundOutput::fnKnownSample(const Plat_CSoundSample* _poSample) const
{
    return _poSample && std::any_of(m_aoSamples.begin(), m_aoSamples.end(),
                                    [_poSample](const auto& _roSample) { return _roSample.get() == _poSample; });
}

// The same test for streams; Close empties the list, so afterwards no stream is known.
bool Plat_CSoundOutput::fnKnownStream(const Plat_CSoundStream* _poStream) const
{
    return _poStream && std::any_of(m_aoStreams.begin(), m_aoStreams.end(),
                                    [_poStream](const auto& _roStream) { return _roStream.get() == _poStream; });
}
