// The working sound device: start-up, drivers, the music player, volumes, 3D values, and the
// table of loaded samples and streams.
#include "framework/sound/SoundDevice.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/file/InstallationFiles.h"
#include "devices/audio/SoundError.h"
#include "devices/audio/SoundMode.h"
#include "devices/audio/SoundOutput.h"
#include "framework/sound/SoundStreamPlayer.h"


// Drives a sound output it owns: starts it on a chosen driver, keeps loaded samples and streams in
// a table by name, and passes volumes, 3D values and frequencies on to the channels. Loads through
// the file and memory entry points meet in m_fn_iLoad, which counts references per name; the
// matching releases meet in m_fn_vRelease, which frees the data when the count runs out. Init has
// to succeed before anything can be loaded, since m_bInitialised guards the load path. Sounds are
// addressed by name in the table and by handle once they have a channel, with m_oChannels mapping
// handles to channels.
Sound_CDevice::Sound_CDevice(void* _pWindow, std::unique_ptr<Plat_CSoundOutput> _poOutput)
    : Sound_Multi_API(_pWindow), m_poOutput(std::move(_poOutput))
{
}

// Tears down in dependency order: player, then samples and streams, then the output. Sample and
// stream pointers belong to the output, so they have to be given back before it is closed.
// Reference counts are ignored here; whatever is still in the table goes.
Sound_CDevice::~Sound_CDevice()
{
    // The player plays through the output: it goes first.
    m_poMusicPlayer.reset();
    // Without a successful Init there is nothing loaded to free and no started output to close.
    if (m_bInitialised)
    {
        for (auto& [rstrName, roSound] : m_oSounds)
        {
            if (roSound.m_pstSample)
                m_poOutput->m_fn_vSampleFree(roSound.m_pstSample);
            if (roSound.m_pstStream)
            {
                // A stream is stopped before it is closed, the same order m_fn_vRelease uses.
                m_poOutput->m_fn_bStreamStop(roSound.m_pstStream);
                m_poOutput->m_fn_bStreamClose(roSound.m_pstStream);
            }
        }
        m_oSounds.clear();
        m_oChannels.clear();
        m_poOutput->m_fn_vClose();
        m_bInitialised = 0;
    }
}

// ---- Start and drivers ----------------------------------------------------------------------

int Sound_CDevice::Init(int _iDriver, int _iMaxChannels, int _iBufferMs, int _iMixRate, int)
{
    Log_CBlockScope oBlock;
    oBlock.m_fn_vBegin("Init sound device");
    // The driver list is rebuilt on each start, so the index is tested against the drivers present
    // now.
    const int iNumDrivers = EnumerateDrivers();
    for (const Sound_SDriver& roDriver : m_aoDrivers)
        Log_fnWriteLine("Sound driver [%d] : %s", roDriver.m_iIndex, roDriver.m_strName.c_str());
    // An index outside the list falls back to driver 0 instead of failing: with two drivers, both
    // -1 and 2 become 0.
    if (_iDriver < 0 || _iDriver >= iNumDrivers)
        _iDriver = 0;
    m_iDriver = _iDriver;
    // With an empty list the index is still 0, GetDriverName fails its range check and returns
    // null, and the line is left out. A driver without a name is skipped the same way.
    if (const char* szName = GetDriverName(_iDriver); szName != nullptr && szName[0] != '\0')
        Log_fnWriteLine("Sound selected driver : %s", szName);

    Log_fnWriteLine("Sound initialization...");
    // A mix rate of zero or less becomes 44100, and a negative buffer length becomes 0. The
    // channel count is handed on as it came.
    if (!m_poOutput->m_fn_bInit(_iDriver, _iMixRate > 0 ? _iMixRate : 44100, _iMaxChannels, _iBufferMs > 0 ? _iBufferMs : 0))
    {
        Log_fnWriteLine("Sound Error : %s", Plat_fnSoundErrorText(m_poOutput->m_fn_iGetError()));
        // An output that was started already stays as it is.
        if (m_poOutput->m_fn_iGetError() != Plat_eSoundError_Busy)
            m_poOutput->m_fn_vClose();
        // m_bInitialised is not touched on failure, so a second Init refused as busy leaves a
        // running device marked as running.
        return 0;
    }
    Log_fnWriteLine("Sound initialization... OK");
    m_bInitialised = 1;
    Log_fnWriteLine("");
    return 1;
}

// Only records the index; a running output is not switched. An index out of range is refused and
// the previous choice stays.
void Sound_CDevice::SetDriver(int _iDriver)
{
    // The range check below needs a device count, so the drivers are listed first if that has not
    // been done yet.
    if (!m_bInitialised && m_i32_NumDevices <= 0)
        EnumerateDrivers();
    if (!VZ_CHECK(_iDriver >= 0, "Error : bad device index") || !VZ_CHECK(_iDriver < m_i32_NumDevices, "Error : bad device index"))
        return;
    // The output takes its driver when it starts.
    m_iDriver = _iDriver;
}

// Rebuilds the list from the output and returns its size. m_i32_NumDevices is kept equal to the
// list's length, which is what GetDriverName relies on when it indexes after checking only the
// count.
int Sound_CDevice::EnumerateDrivers()
{
    m_fn_vFreeDrivers();
    const int iCount = m_poOutput->m_fn_iGetNumDrivers();
    for (int i = 0; i < iCount; ++i)
    {
        const char* szName = m_poOutput->m_fn_szGetDriverName(i);
        // A driver with a null name still gets an entry with an empty one; skipping it would shift
        // the later entries away from their driver numbers. The name is cut to 511 characters, and
        // the shorter copy to 127.
        const std::string strName = szName ? std::string(szName).substr(0, 511) : std::string();
        m_aoDrivers.push_back({strName, strName.substr(0, 127), i});
    }
    m_i32_NumDevices = static_cast<int>(m_aoDrivers.size());
    return m_i32_NumDevices;
}

// Returns null for an index out of range. The pointer looks into the list's own string, so it must
// not be kept across another EnumerateDrivers.
const char* Sound_CDevice::GetDriverName(int _iDriver)
{
    if (!VZ_CHECK(_iDriver < m_i32_NumDevices, "error : bad device index") || !VZ_CHECK(_iDriver >= 0, "error : bad device index"))
        return nullptr;
    return m_aoDrivers[static_cast<std::size_t>(_iDriver)].m_strName.c_str();
}

// ---- Music player ---------------------------------------------------------------------------

void Sound_CDevice::LoadMusicFolder(const char* _szFolder)
{
    if (!m_bInitialised)
        return;
    // The new player is made before the assignment destroys the old one, so for a moment both
    // exist.
    m_poMusicPlayer = CreateMusicPlayer();
    m_poMusicPlayer->LoadFolder(_szFolder);
}

std::unique_ptr<Sound_CFilePlayer> Sound_CDevice::CreateMusicPlayer()
{
    // The player gets the device and the output without owning them, so it must not outlive this
    // object.
    return std::make_unique<Sound_CStreamPlayer>(this, *m_poOutput, m_afVolumes[Sound_eKind_Sound]);
}

void Sound_CDevice::SetMusicPlayerVolume2(float _fVolume) { SetMusicPlayerVolume(_fVolume); }

// Gives 0 while no folder has been loaded, as there is no player to ask.
float Sound_CDevice::GetMusicPlayerVolume() { return m_poMusicPlayer ? m_poMusicPlayer->GetVolume() : 0.0f; }

// ---- Volumes --------------------------------------------------------------------------------

void Sound_CDevice::SetGlobalVolume(float _fVolume)
{
    // Before the start the value is dropped, not remembered, so it has to be set again after Init.
    if (m_bInitialised)
        m_poOutput->m_fn_vSetSFXMasterVolume(Sound_fnOutputVolume(_fVolume));
}

float Sound_CDevice::GetGlobalVolume()
{
    // The output counts its master volume up to 255: 255 reads back as 1.0 and 51 as 0.2.
    return m_bInitialised ? static_cast<float>(m_poOutput->m_fn_iGetSFXMasterVolume()) / 255.0f : 0.0f;
}

// Stores the volume only; channels already playing keep theirs. SetTalkVolume works the same way,
// while SetMusicVolume also reaches the streams that are playing.
void Sound_CDevice::SetSoundVolume(float _fVolume) { m_afVolumes[Sound_eKind_Sound] = _fVolume; }
float Sound_CDevice::GetSoundVolume() { return m_afVolumes[Sound_eKind_Sound]; }

void Sound_CDevice::SetMusicVolume(float _fVolume)
{
    // Stored before the start test, so a music volume set early is kept even though no channel can
    // take it yet.
    m_afVolumes[Sound_eKind_Music] = _fVolume;
    if (!m_bInitialised)
        return;
    // Only music streams with a playing channel are changed; a negative channel means there is
    // none.
    for (const auto& [rstrName, roSound] : m_oSounds)
        if (roSound.m_iType == Sound_eKind_Music && roSound.m_pstStream)
            if (const int iChannel = m_fn_iPlayingChannel(roSound.m_iHandle); iChannel >= 0)
                m_poOutput->m_fn_bSetVolume(iChannel, Sound_fnOutputVolume(_fVolume));
}

float Sound_CDevice::GetMusicVolume() { return m_afVolumes[Sound_eKind_Music]; }
void Sound_CDevice::SetTalkVolume(float _fVolume) { m_afVolumes[Sound_eKind_Talk] = _fVolume; }
float Sound_CDevice::GetTalkVolume() { return m_afVolumes[Sound_eKind_Talk]; }

float Sound_CDevice::m_fn_fKindVolume(int _iKind) const
{
    // A kind outside the table gives silence instead of reading past the array.
    return _iKind >= 0 && _iKind < Sound_eKind_Count ? m_afVolumes[_iKind] : 0.0f;
}

// Changes the volume held by each running fade, without touching a channel here. A fade that names
// no stream counts as a sound and takes the first value; the others take the second.
void Sound_CDevice::SetFadingVolumes(float _fSound, float _fStream, float)
{
    if (!m_bInitialised)
        return;
    for (Sound_CFade& roFade : m_aoFades)
        roFade.m_fVolume = roFade.m_strStream.empty() ? _fSound : _fStream;
}

// Sets channels directly and leaves the stored kind volumes alone. The channel table goes first
// with the sound volume, then the streams by kind. The order matters for a stream whose handle is
// in both tables: with 1.0 for sound and 0.5 for music, a music stream gets 1.0 and then ends at
// 0.5.
void Sound_CDevice::SetPlayingVolumes(float _fSound, float _fMusic, float _fTalk)
{
    if (!m_bInitialised)
        return;
    for (const auto& [iHandle, iChannel] : m_oChannels)
        if (m_poOutput->m_fn_bIsPlaying(iChannel))
            m_poOutput->m_fn_bSetVolume(iChannel, Sound_fnOutputVolume(_fSound));
    // Indexed by kind, so the values must stay in the order of the Sound_eKind values.
    const float afKinds[Sound_eKind_Count] = {_fSound, _fMusic, _fTalk};
    for (const auto& [rstrName, roSound] : m_oSounds)
    {
        // A handle of 0 stands for a stream that has no channel to look up.
        if (!roSound.m_pstStream || roSound.m_iHandle == 0)
            continue;
        const int iChannel = m_fn_iGetChannel(roSound.m_iHandle);
        if (iChannel < 0)
            continue;
        // An unknown kind is muted, as in m_fn_fKindVolume, and never used as an index.
        const bool bKnownKind = roSound.m_iType >= 0 && roSound.m_iType < Sound_eKind_Count;
        m_poOutput->m_fn_bSetVolume(iChannel, Sound_fnOutputVolume(bKnownKind ? afKinds[roSound.m_iType] : 0.0f));
    }
}

// ---- 3D values ------------------------------------------------------------------------------

void Sound_CDevice::SetListener(const float* _pfPosition, const float* _pfVelocity, float _fForwardX, float _fForwardY,
                                float _fForwardZ, float _fUpX, float _fUpY, float _fUpZ)
{
    // The up vector is passed negated, so (0, 1, 0) reaches the output as (0, -1, 0); position,
    // velocity and forward go through unchanged.
    if (m_bInitialised)
        m_poOutput->m_fn_v3DListenerSetAttributes(_pfPosition, _pfVelocity, _fForwardX, _fForwardY, _fForwardZ, -_fUpX,
                                                  -_fUpY, -_fUpZ);
}

void Sound_CDevice::Set3DAttributes(int _iHandle, const float* _pfPosition, const float* _pfVelocity)
{
    if (!m_bInitialised)
        return;
    IsPlayingSound(_iHandle);
    if (const int iChannel = m_fn_iGetChannel(_iHandle); iChannel >= 0)
        m_poOutput->m_fn_b3DSetAttributes(iChannel, _pfPosition, _pfVelocity);
}

void Sound_CDevice::Set3DMinMaxDistance(int _iHandle, float _fMin, float _fMax)
{
    if (!m_bInitialised)
        return;
    IsPlayingSound(_iHandle);
    if (const int iChannel = m_fn_iGetChannel(_iHandle); iChannel >= 0)
        m_poOutput->m_fn_b3DSetMinMaxDistance(iChannel, _fMin, _fMax);
}

void Sound_CDevice::SetRolloffFactor(float _fFactor)
{
    if (m_bInitialised)
        m_poOutput->m_fn_v3DSetRolloffFactor(_fFactor);
}

void Sound_CDevice::SetDistanceFactor(float _fFactor)
{
    if (m_bInitialised)
        m_poOutput->m_fn_v3DSetDistanceFactor(_fFactor);
}

void Sound_CDevice::SetDopplerFactor(float _fFactor)
{
    if (m_bInitialised)
        m_poOutput->m_fn_v3DSetDopplerFactor(_fFactor);
}

// ---- Frequencies and buffers ----------------------------------------------------------------

void Sound_CDevice::SetFrequency(int _iHandle, int _iFrequency)
{
    if (!m_bInitialised)
        return;
    // A handle with no playing channel is ignored, and the frequency is not kept for a later play.
    if (const int iChannel = m_fn_iPlayingChannel(_iHandle); iChannel >= 0)
        m_poOutput->m_fn_bSetFrequency(iChannel, _iFrequency);
}

void Sound_CDevice::SetKindFrequency(int _iKind, int _iFrequency)
{
    if (m_bInitialised)
        SetKindChannelFrequency(_iKind, _iFrequency);
}

void Sound_CDevice::SetAllFrequency(int _iFrequency)
{
    // One call addresses all the output's channels, with no look at kinds or at the channel table.
    if (m_bInitialised)
        m_poOutput->m_fn_bSetFrequency(PLAT_SOUND_ALL, _iFrequency);
}

void Sound_CDevice::SetFadingFrequency(int _iKind, int _iFrequency)
{
    if (!m_bInitialised)
        return;
    // Picks the fades whose handle is of the given kind and goes through SetFrequency, so a fade
    // without a playing channel is passed over.
    for (const Sound_CFade& roFade : m_aoFades)
        if (m_fn_iKindOfHandle(roFade.m_iHandle) == _iKind)
            SetFrequency(roFade.m_iHandle, _iFrequency);
}

void Sound_CDevice::SetKindChannelFrequency(int _iKind, int _iFrequency)
{
    if (!m_bInitialised)
        return;
    // Walks the channel table instead of the fades; an entry may remain after its sound has ended,
    // hence the playing test.
    for (const auto& [iHandle, iChannel] : m_oChannels)
        if (m_fn_iKindOfHandle(iHandle) == _iKind && m_poOutput->m_fn_bIsPlaying(iChannel))
            m_poOutput->m_fn_bSetFrequency(iChannel, _iFrequency);
}

int Sound_CDevice::SetStreamBufferSize(int _iMs)
{
    return m_bInitialised && m_poOutput->m_fn_bStreamSetBufferSize(_iMs) ? 1 : 0;
}

float Sound_CDevice::GetCPUUsage() { return m_bInitialised ? m_fCPUUsage : 0.0f; }

// ---- The table of samples and streams -------------------------------------------------------

Sound_CSoundSample* Sound_CDevice::m_fn_poFind(const char* _szName)
{
    // A null or empty name is never a key, which lets callers pass names on unchecked.
    if (_szName == nullptr || _szName[0] == '\0')
        return nullptr;
    const auto itFound = m_oSounds.find(_szName);
    // Points into the table itself, so the result is dead once m_fn_vRelease erases that record.
    return itFound == m_oSounds.end() ? nullptr : &itFound->second;
}

// The const form borrows the other lookup, which changes nothing, so the cast is harmless and the
// rule for names stays in one place.
const Sound_CSoundSample* Sound_CDevice::m_fn_poFindSound(const char* _szName) const
{
    return const_cast<Sound_CDevice*>(this)->m_fn_poFind(_szName);
}

// The one way into the table for files and memory, samples and streams. Returns 1 when the name is
// loaded afterwards and 0 otherwise; nothing is stored on failure.
int Sound_CDevice::m_fn_iLoad(const char* _szName, const char* _szSource, unsigned _uiMode, int _iLength, bool _bStream,
                              int _iKind, bool _bLog, const std::string& _strLogText, bool _bNote)
{
    if (!m_bInitialised || _szName == nullptr || _szName[0] == '\0')
        return 0;
    // A name already present only gains a reference: source, mode and kind of the new request are
    // ignored, even if they differ. Each such load needs its own release.
    if (Sound_CSoundSample* poSound = m_fn_poFind(_szName))
    {
        ++poSound->m_iNumRef;
        return 1;
    }
    Sound_CSoundSample oSound;
    // A memory image without data gives nothing to read.
    if (_szSource != nullptr && _bStream)
    {
        // Only streams record the kind given; a sample keeps the record's default type.
        oSound.m_iType = _iKind;
        oSound.m_pstStream = m_poOutput->m_fn_poStreamOpen(_szSource, _uiMode, 0, _iLength);
    }
    else if (_szSource != nullptr)
        oSound.m_pstSample = m_poOutput->m_fn_poSampleLoad(_szSource, _uiMode, 0, _iLength);
    if (!oSound.m_pstStream && !oSound.m_pstSample)
    {
        if (_bLog)
            Log_fnWriteString(_strLogText);
        // Noting the file is separate from logging, so a caller can log a miss without reporting
        // it. A memory load has to pass false, because its source is data and not a path.
        if (_bNote && _szSource != nullptr)
            File_fnNoteIfInstallationFile(_szSource, "sound");
        return 0;
    }
    m_oSounds.emplace(_szName, oSound);
    return 1;
}

int Sound_CDevice::LoadSampleFile(const char* _szName, const char* _szFolder, unsigned _uiMode, int _iLog)
{
    // A null folder or name becomes an empty string, since building a std::string from null is
    // undefined; m_fn_iLoad then refuses the null name.
    const std::string strPath = std::string(_szFolder ? _szFolder : "") + "/" + (_szName ? _szName : "");
    // A load that is told is of a file the game ships; a quiet one may find nothing by design
    // (the folders before the last of a list).
    return m_fn_iLoad(_szName, strPath.c_str(), _uiMode & ~PLAT_SOUND_MEMORY, 0, false, Sound_eKind_Sound, _iLog != 0,
                      "could not load sound file " + strPath, _iLog != 0);
}

// Tries the folders in order and stops at the first that loads. Each miss is logged, but only the
// last is noted as a possibly damaged installation: with three folders, misses in the first two
// may be normal. An empty list returns 0.
int Sound_CDevice::LoadSound(const char* _szName, const Sound_tdDirList& _roDirs, unsigned _uiMode)
{
    for (std::size_t i = 0; i < _roDirs.size(); ++i)
    {
        const std::string strPath = _roDirs[i] + "/" + (_szName ? _szName : "");
        if (m_fn_iLoad(_szName, strPath.c_str(), _uiMode & ~PLAT_SOUND_MEMORY, 0, false, Sound_eKind_Sound, true,
                       "could not load sound file " + strPath, i + 1 == _roDirs.size()))
            return 1;
    }
    return 0;
}

int Sound_CDevice::LoadSampleFromMemory(const char* _szName, const void* _pData, unsigned _uiMode, int _iLength)
{
    // A length of zero or less turns the source into null, which m_fn_iLoad treats as a failed
    // load. The memory flag is forced on here, as the file loaders force it off, so the source is
    // read as what it is.
    return m_fn_iLoad(_szName, _iLength > 0 ? static_cast<const char*>(_pData) : nullptr, _uiMode | PLAT_SOUND_MEMORY,
                      _iLength, false, Sound_eKind_Sound, true,
                      std::string("could not load sound file from memory ") + (_szName ? _szName : ""), false);
}

int Sound_CDevice::OpenStreamFile(const char* _szName, const char* _szFolder, unsigned _uiMode, int _iKind, int _iLog)
{
    const std::string strPath = std::string(_szFolder ? _szFolder : "") + "/" + (_szName ? _szName : "");
    return m_fn_iLoad(_szName, strPath.c_str(), _uiMode & ~PLAT_SOUND_MEMORY, 0, true, _iKind, _iLog != 0,
                      "could not load stream file " + strPath, _iLog != 0);
}

int Sound_CDevice::OpenStreamFromMemory(const char* _szName, const void* _pData, int _iLength, unsigned _uiMode, int _iKind,
                                        int _iLog)
{
    // The length test and the forced memory flag work as in LoadSampleFromMemory, but the result
    // is a stream of the given kind.
    return m_fn_iLoad(_szName, _iLength > 0 ? static_cast<const char*>(_pData) : nullptr, _uiMode | PLAT_SOUND_MEMORY,
                      _iLength, true, _iKind, _iLog != 0,
                      std::string("could not load stream file ") + (_szName ? _szName : ""), false);
}

// Drops one reference and frees the record when none is left. The two flags say what the caller
// expects; they drive the checks, not what is freed.
void Sound_CDevice::m_fn_vRelease(const char* _szName, bool _bSample, bool _bStream)
{
    Sound_CSoundSample* poSound = m_fn_poFind(_szName);
    // An unknown name is ignored, and a record still referenced elsewhere stays as it is.
    if (poSound == nullptr || --poSound->m_iNumRef > 0)
        return;
    const std::string strName = _szName;
    // With both flags set, as from FreeSound, neither check runs, since either content is
    // acceptable. A failed check does not stop the release.
    if (_bSample && !_bStream)
        VZ_CHECK(poSound->m_pstSample, ("Invalid sample ? (" + strName + ")").c_str());
    if (_bStream && !_bSample)
        VZ_CHECK(poSound->m_pstStream, ("Invalid stream ? (" + strName + ")").c_str());
    // The record goes whatever it held, so what it held is freed with it.
    if (poSound->m_pstSample)
        m_poOutput->m_fn_vSampleFree(poSound->m_pstSample);
    if (poSound->m_pstStream)
    {
        m_poOutput->m_fn_bStreamStop(poSound->m_pstStream);
        m_poOutput->m_fn_bStreamClose(poSound->m_pstStream);
    }
    // The channel entry has to go with the record, or the handle would still lead to a channel of
    // a freed sound. It is read before the erase below destroys the record.
    if (poSound->m_iHandle != 0)
        m_oChannels.erase(poSound->m_iHandle);
    m_oSounds.erase(strName);
}

void Sound_CDevice::FreeSample(const char* _szName) { m_fn_vRelease(_szName, true, false); }

void Sound_CDevice::FreeSound(const char* _szName)
{
    if (m_bInitialised)
        m_fn_vRelease(_szName, true, true);
}

void Sound_CDevice::CloseStream(const char* _szName)
{
    if (m_bInitialised)
        m_fn_vRelease(_szName, false, true);
}

// ---- Samples --------------------------------------------------------------------------------

int Sound_CDevice::SetSampleMinMaxDistance(const char* _szName, float _fMin, float _fMax)
{
    // Before the start the lookup is skipped, so the result is 0, the same as for an unknown name
    // or a stream.
    Sound_CSoundSample* poSound = m_bInitialised ? m_fn_poFind(_szName) : nullptr;
    return poSound && poSound->m_pstSample && m_poOutput->m_fn_bSampleSetMinMaxDistance(poSound->m_pstSample, _fMin, _fMax)
               ? 1
               : 0;
}

int Sound_CDevice::SetSampleMaxPlaybacks(const char* _szName, int _iCount)
{
    Sound_CSoundSample* poSound = m_bInitialised ? m_fn_poFind(_szName) : nullptr;
    return poSound && poSound->m_pstSample && m_poOutput->m_fn_bSampleSetMaxPlaybacks(poSound->m_pstSample, _iCount) ? 1 : 0;
}

bool Sound_CDevice::SetSampleLoopPoints(const char* _szName, int _iStart, int _iEnd)
{
    Sound_CSoundSample* poSound = m_fn_poFind(_szName);
    return poSound && poSound->m_pstSample && m_poOutput->m_fn_bSampleSetLoopPoints(poSound->m_pstSample, _iStart, _iEnd);
}

bool Sound_CDevice::GetSampleLoopPoints(const char* _szName, int* _piStart, int* _piEnd)
{
    Sound_CSoundSample* poSound = m_fn_poFind(_szName);
    std::int64_t iStart = 0;
    std::int64_t iEnd = 0;
    // On failure the caller's values are left untouched.
    if (!poSound || !poSound->m_pstSample || !m_poOutput->m_fn_bSampleGetLoopPoints(poSound->m_pstSample, &iStart, &iEnd))
        return false;
    // Either pointer may be null if the caller wants only one end. The output gives 64-bit
    // positions, narrowed to int here.
    if (_piStart)
        *_piStart = static_cast<int>(iStart);
    if (_piEnd)
        *_piEnd = static_cast<int>(iEnd);
    return true;
}

bool Sound_CDevice::SetStreamLoopPoints(const char* _szName, int _iStart, int _iEnd)
{
    Sound_CSoundSample* poSound = m_fn_poFind(_szName);
    // Only a record holding a stream is accepted; a sample of that name gives false.
    return poSound && poSound->m_pstStream && m_poOutput->m_fn_bStreamSetLoopPoints(poSound->m_pstStream, _iStart, _iEnd);
}

// ---- Statistics -----------------------------------------------------------------------------

void Sound_CDevice::PrintStatistics()
{
    Log_CBlockScope oBlock;
    oBlock.m_fn_vBegin("Sound device statistics");
    if (!m_bInitialised)
    {
        Log_fnWriteLine("Sound device is not activated");
        return;
    }
    int iStreams = 0;
    int iPlayingStreams = 0;
    int iSamples = 0;
    for (const auto& [rstrName, roSound] : m_oSounds)
    {
        if (roSound.m_pstSample)
            ++iSamples;
        if (roSound.m_pstStream)
        {
            ++iStreams;
            if (IsStreamPlaying(rstrName.c_str()))
                ++iPlayingStreams;
        }
    }
    Log_fnWriteLine("Nb sounds fading..... : %d", static_cast<int>(m_aoFades.size()));
    Log_fnWriteLine("Nb loaded sounds..... : %d", static_cast<int>(m_oSounds.size()));
    Log_fnWriteLine("Nb loaded streams.... : %d", iStreams);
    Log_fnWriteLine("Nb playing streams... : %d", iPlayingStreams);
    // The first number is the size of the channel table, the second the records that hold a
    // sample, so the two can differ.
    Log_fnWriteLine("Nb loaded samples.... : %d ou %d", static_cast<int>(m_oChannels.size()), iSamples);
}
