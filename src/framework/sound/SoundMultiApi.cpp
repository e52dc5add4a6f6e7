// The silent sound device: neutral answers, and the operations that only forward to a
// neighbour, which the working device inherits.
#include "framework/sound/SoundMultiApi.h"

#include "framework/sound/SoundFilePlayer.h"

// Gives the sound device its silent behaviour, plus the convenience calls a working device can
// inherit unchanged. Variants with fewer or reordered arguments call a fuller virtual operation,
// so overriding that one operation serves its variants too. Directory loaders walk their list and
// stop at the first folder whose one-folder loader answers non-zero; here those loaders answer 0,
// so the walk reaches the end and fails. Length outputs are set to 0 when given. The base's own
// state is the window, the driver list and an optional music player.
Sound_Multi_API::Sound_Multi_API(void* _pWindow) : m_pWindow(_pWindow) {}

// The player goes first, while the rest of the base is still there. A derived device's members are
// already gone at this point, so one whose player uses them, as Sound_CStreamPlayer uses its
// output, must reset the player in its own destructor.
Sound_Multi_API::~Sound_Multi_API()
{
    m_poMusicPlayer.reset();
    m_fn_vFreeDrivers();
}

// Afterwards the count is -1, which differs from the 0 a new device starts with. Code that loops
// up to the count must allow for that.
void Sound_Multi_API::m_fn_vFreeDrivers()
{
    m_aoDrivers.clear();
    m_i32_NumDevices = -1;
}

// Success is reported although nothing starts; m_bInitialised stays 0 and is what tells the silent
// device apart.
int Sound_Multi_API::Init(int, int, int, int, int) { return 1; }
void Sound_Multi_API::Update(float) {}
void Sound_Multi_API::SetDriver(int) {}
int Sound_Multi_API::EnumerateDrivers() { return 0; }
// The silent device lists no drivers, so any index is outside the list.
const char* Sound_Multi_API::GetDriverName(int) { return nullptr; }
void Sound_Multi_API::NoOperation() {}
void Sound_Multi_API::LoadMusicFolder(const char*) {}

// Without a player the volume is dropped, not kept for one created later.
void Sound_Multi_API::SetMusicPlayerVolume(float _fVolume)
{
    if (m_poMusicPlayer)
        m_poMusicPlayer->SetVolume(_fVolume);
}

// Callers must be ready for null: the silent device has no player to hand out.
std::unique_ptr<Sound_CFilePlayer> Sound_Multi_API::CreateMusicPlayer() { return nullptr; }

void Sound_Multi_API::SetGlobalVolume(float) {}
// Volumes set on the silent device are not stored, so a getter answers 0 even straight after its
// setter.
float Sound_Multi_API::GetGlobalVolume() { return 0.0f; }
void Sound_Multi_API::SetSoundVolume(float) {}
float Sound_Multi_API::GetSoundVolume() { return 0.0f; }
void Sound_Multi_API::SetMusicVolume(float) {}
float Sound_Multi_API::GetMusicVolume() { return 0.0f; }
void Sound_Multi_API::SetTalkVolume(float) {}
float Sound_Multi_API::GetTalkVolume() { return 0.0f; }
void Sound_Multi_API::SetFadingVolumes(float, float, float) {}
// The first value is passed again as the third, which SetFadingVolumes declares as ignored.
void Sound_Multi_API::SetFadingVolumes2(float _fA, float _fB) { SetFadingVolumes(_fA, _fB, _fA); }
void Sound_Multi_API::SetPlayingVolumes(float, float, float) {}
// Here the repeated value matters, since the third is the talk volume: (0.8, 0.5) sets sound and
// talk to 0.8 and music to 0.5.
void Sound_Multi_API::SetPlayingVolumes2(float _fA, float _fB) { SetPlayingVolumes(_fA, _fB, _fA); }

// Sounds that are fading are handled before those that are playing; an override of either step is
// picked up through the virtual call.
void Sound_Multi_API::SetAllVolumes(float _fSound, float _fMusic, float _fTalk)
{
    SetFadingVolumes(_fSound, _fMusic, _fTalk);
    SetPlayingVolumes(_fSound, _fMusic, _fTalk);
}

// (0.8, 0.5) becomes 0.8, 0.5, 0.8 for both the fading and the playing step.
void Sound_Multi_API::SetAllVolumes2(float _fA, float _fB) { SetAllVolumes(_fA, _fB, _fA); }

// SetListenerA and SetListenerB are two entries to one operation; override SetListener to change
// both.
void Sound_Multi_API::SetListenerA(const float* _pfPosition, const float* _pfVelocity, float _fForwardX, float _fForwardY,
                                   float _fForwardZ, float _fUpX, float _fUpY, float _fUpZ)
{
    SetListener(_pfPosition, _pfVelocity, _fForwardX, _fForwardY, _fForwardZ, _fUpX, _fUpY, _fUpZ);
}

void Sound_Multi_API::SetListenerB(const float* _pfPosition, const float* _pfVelocity, float _fForwardX, float _fForwardY,
                                   float _fForwardZ, float _fUpX, float _fUpY, float _fUpZ)
{
    SetListener(_pfPosition, _pfVelocity, _fForwardX, _fForwardY, _fForwardZ, _fUpX, _fUpY, _fUpZ);
}

void Sound_Multi_API::SetListener(const float*, const float*, float, float, float, float, float, float) {}

// As with the listener, the A and B forms both end in Set3DAttributes, which is the one to
// override.
void Sound_Multi_API::Set3DAttributesA(int _iHandle, const float* _pfPosition, const float* _pfVelocity)
{
    Set3DAttributes(_iHandle, _pfPosition, _pfVelocity);
}

void Sound_Multi_API::Set3DAttributesB(int _iHandle, const float* _pfPosition, const float* _pfVelocity)
{
    Set3DAttributes(_iHandle, _pfPosition, _pfVelocity);
}

void Sound_Multi_API::Set3DAttributes(int, const float*, const float*) {}
void Sound_Multi_API::Set3DMinMaxDistance(int, float, float) {}
void Sound_Multi_API::SetRolloffFactor(float) {}
void Sound_Multi_API::SetDistanceFactor(float) {}
void Sound_Multi_API::SetDopplerFactor(float) {}
void Sound_Multi_API::SetFrequency(int, int) {}
void Sound_Multi_API::SetKindFrequency(int, int) {}
void Sound_Multi_API::SetAllFrequency(int) {}

// Either pointer may be null; those given are cleared so that callers read no leftover value.
int Sound_Multi_API::GetHardwareSampleRates(int* _piMin, int* _piMax)
{
    if (_piMin)
        *_piMin = 0;
    if (_piMax)
        *_piMax = 0;
    return 0;
}

int Sound_Multi_API::SetStreamBufferSize(int) { return 0; }

// Goes through LoadSampleFile3, which passes a log flag of 1 for each folder tried, the early ones
// included. LoadSoundEx differs in just that. An empty list returns 0.
int Sound_Multi_API::LoadSound(const char* _szName, const Sound_tdDirList& _roDirs, unsigned _uiMode)
{
    for (const std::string& rstrFolder : _roDirs)
        if (LoadSampleFile3(_szName, rstrFolder.c_str(), _uiMode))
            return 1;
    return 0;
}

int Sound_Multi_API::LoadSoundEx(const char* _szName, const Sound_tdDirList& _roDirs, unsigned _uiMode, int _iLog)
{
    // The caller's log flag goes to the last folder only, because a miss in an earlier one is not
    // yet a failure: three folders with flag 1 are tried with 0, 0 and 1.
    for (std::size_t i = 0; i < _roDirs.size(); ++i)
        if (LoadSampleFile(_szName, _roDirs[i].c_str(), _uiMode, i + 1 == _roDirs.size() ? _iLog : 0))
            return 1;
    return 0;
}

int Sound_Multi_API::LoadSampleFromMemory(const char*, const void*, unsigned, int) { return 0; }
void Sound_Multi_API::FreeSample(const char*) {}

// Passes null for the length, so an override of PlaySoundEx has to accept null there.
int Sound_Multi_API::PlaySound(const char* _szName, float _fVolume, float _fFadeIn)
{
    return PlaySoundEx(_szName, _fVolume, _fFadeIn, nullptr);
}

int Sound_Multi_API::PlaySoundEx(const char*, float, float, int* _piLength)
{
    if (_piLength)
        *_piLength = 0;
    return 0;
}

// Play3DSoundA, B and C want no length and D and E hand theirs on, but all five meet in
// Play3DSoundEx, the single place to override.
int Sound_Multi_API::Play3DSoundA(const char* _szName, const float* _pfPosition, const float* _pfVelocity)
{
    return Play3DSoundEx(_szName, _pfPosition, _pfVelocity, nullptr);
}

int Sound_Multi_API::Play3DSoundB(const char* _szName, const float* _pfPosition, const float* _pfVelocity)
{
    return Play3DSoundEx(_szName, _pfPosition, _pfVelocity, nullptr);
}

int Sound_Multi_API::Play3DSoundC(const char* _szName, const float* _pfPosition, const float* _pfVelocity)
{
    return Play3DSoundEx(_szName, _pfPosition, _pfVelocity, nullptr);
}

int Sound_Multi_API::Play3DSoundD(const char* _szName, const float* _pfPosition, const float* _pfVelocity, int* _piLength)
{
    return Play3DSoundEx(_szName, _pfPosition, _pfVelocity, _piLength);
}

int Sound_Multi_API::Play3DSoundE(const char* _szName, const float* _pfPosition, const float* _pfVelocity, int* _piLength)
{
    return Play3DSoundEx(_szName, _pfPosition, _pfVelocity, _piLength);
}

// Answers 0, the handle for nothing played, and a length of 0 to match.
int Sound_Multi_API::Play3DSoundEx(const char*, const float*, const float*, int* _piLength)
{
    if (_piLength)
        *_piLength = 0;
    return 0;
}

void Sound_Multi_API::StopSound(int, float) {}
// The handle is the second argument here; the first is dropped.
void Sound_Multi_API::StopSound2(int, int _iHandle, float _fFadeOut) { StopSound(_iHandle, _fFadeOut); }
void Sound_Multi_API::StopAllSounds(float) {}
void Sound_Multi_API::PauseSound(int, int) {}
void Sound_Multi_API::SetSoundPosition(int, unsigned) {}
void Sound_Multi_API::PauseAll(int) {}
void Sound_Multi_API::PauseOutput(int) {}
int Sound_Multi_API::SetSampleMinMaxDistance(const char*, float, float) { return 0; }
int Sound_Multi_API::SetSampleMaxPlaybacks(const char*, int) { return 0; }
bool Sound_Multi_API::SetSampleLoopPoints(const char*, int, int) { return false; }
// Neither output is written, so callers must look at the result before reading them.
bool Sound_Multi_API::GetSampleLoopPoints(const char*, int*, int*) { return false; }
void Sound_Multi_API::FreeSound(const char*) {}

// Opens with the sound kind and logging on; music or talk needs OpenStreamInDirs with its kind.
int Sound_Multi_API::OpenStream3(const char* _szName, const Sound_tdDirList& _roDirs, unsigned _uiMode)
{
    return OpenStreamInDirs(_szName, _roDirs, _uiMode, Sound_eKind_Sound, 1);
}

int Sound_Multi_API::OpenStreamInDirs(const char* _szName, const Sound_tdDirList& _roDirs, unsigned _uiMode, int _iKind,
                                      int _iLog)
{
    // Same log rule as LoadSoundEx: a flag other than 0 is held back until the last folder. The
    // first folder that opens ends the search, so the list order decides between files of the same
    // name.
    for (std::size_t i = 0; i < _roDirs.size(); ++i)
        if (OpenStreamFile(_szName, _roDirs[i].c_str(), _uiMode, _iKind, i + 1 == _roDirs.size() ? _iLog : 0))
            return 1;
    return 0;
}

// Takes a music flag instead of a kind and leaves its translation to OpenStreamFileBool, so the
// talk kind cannot be asked for this way.
int Sound_Multi_API::OpenStream(const char* _szName, const Sound_tdDirList& _roDirs, unsigned _uiMode, int _iMusic, int _iLog)
{
    for (std::size_t i = 0; i < _roDirs.size(); ++i)
        if (OpenStreamFileBool(_szName, _roDirs[i].c_str(), _uiMode, _iMusic, i + 1 == _roDirs.size() ? _iLog : 0))
            return 1;
    return 0;
}

int Sound_Multi_API::OpenStreamFromMemory(const char*, const void*, int, unsigned, int, int) { return 0; }
int Sound_Multi_API::GetStreamLength(const char*) { return 0; }
void Sound_Multi_API::CloseStream(const char*) {}
int Sound_Multi_API::SetSubStreamSentence(const char*, const std::vector<int>&) { return 0; }
int Sound_Multi_API::IsKindPlaying(int) { return 0; }
int Sound_Multi_API::IsStreamPlaying(const char*) { return 0; }
int Sound_Multi_API::IsStreamEnded(const char*) { return 0; }

int Sound_Multi_API::PlayStream(const char* _szName, float _fVolume, float _fFadeIn)
{
    return PlayStreamEx(_szName, _fVolume, _fFadeIn, nullptr);
}

// The length is cleared even though nothing plays, so a caller that waits for it does not wait on
// a stray value.
int Sound_Multi_API::PlayStreamEx(const char*, float, float, int* _piLengthMs)
{
    if (_piLengthMs)
        *_piLengthMs = 0;
    return 0;
}

void Sound_Multi_API::StopStream(const char*, float) {}
void Sound_Multi_API::PauseStream(const char*, int) {}
// The middle argument is dropped; the stream is found by name alone.
void Sound_Multi_API::StopStream2(const char* _szName, int, float _fFadeOut) { StopStream(_szName, _fFadeOut); }
void Sound_Multi_API::SetStreamSyncCallback(const char*, Plat_tdfnSoundStreamCallback, void*) {}
bool Sound_Multi_API::SetStreamLoopPoints(const char*, int, int) { return false; }
bool Sound_Multi_API::QueryFalse(int, int, int) { return false; }
int Sound_Multi_API::IsPlayingSound(int) { return 0; }
void Sound_Multi_API::SetSoundChannelVolume(int, float) {}
float Sound_Multi_API::GetSoundChannelVolume(int) { return 0.0f; }
float Sound_Multi_API::GetCPUUsage() { return 0.0f; }
void Sound_Multi_API::PrintStatistics() {}

int Sound_Multi_API::OpenStreamFile3(const char* _szName, const char* _szFolder, unsigned _uiMode)
{
    return OpenStreamFile(_szName, _szFolder, _uiMode, Sound_eKind_Sound, 1);
}

// The OpenStream family ends here except for streams from memory, so the 0 makes each of those
// calls fail on the silent device.
int Sound_Multi_API::OpenStreamFile(const char*, const char*, unsigned, int, int) { return 0; }

// Any flag other than 0 means music: 1 and 5 both give Sound_eKind_Music, 0 gives
// Sound_eKind_Sound.
int Sound_Multi_API::OpenStreamFileBool(const char* _szName, const char* _szFolder, unsigned _uiMode, int _iMusic, int _iLog)
{
    return OpenStreamFile(_szName, _szFolder, _uiMode, _iMusic != 0 ? Sound_eKind_Music : Sound_eKind_Sound, _iLog);
}

int Sound_Multi_API::LoadSampleFile3(const char* _szName, const char* _szFolder, unsigned _uiMode)
{
    return LoadSampleFile(_szName, _szFolder, _uiMode, 1);
}

// LoadSound, LoadSoundEx and LoadSampleFile3 all end here; a device that overrides this one gets
// the folder search for free.
int Sound_Multi_API::LoadSampleFile(const char*, const char*, unsigned, int) { return 0; }
