// The sound device: the one object through which the game, the menus and the race client play
// sound effects, music and commentary. This base is the silent device the game keeps when no
// sound output starts: every operation answers a neutral value (0, false, 0.0 or nothing), so
// callers never test for a missing device. The working device (SoundDevice.h) overrides them.
//
// Volumes are floats from 0 to 1. Play operations answer positive play handles (0: nothing
// played). Kinds 0 sound effect, 1 music and 2 talk select one of three category volumes. Sound
// names are compared exactly. Loaders try the folders of a directory list in order.
//
// The order of the virtual operations is the order callers rely on; keep it.
#pragma once

#include "devices/audio/SoundStream.h"

#include <memory>
#include <string>
#include <vector>

class Sound_CFilePlayer;

// An ordered list of folders a loader tries.
using Sound_tdDirList = std::vector<std::string>;

// Kinds of sounds: each selects its category volume.
enum Sound_EKind
{
    Sound_eKind_Sound = 0,
    Sound_eKind_Music = 1,
    Sound_eKind_Talk = 2,
    Sound_eKind_Count = 3,
};

// A volume of 0 to 1 as the output's 0..255, truncated; a value outside (or not a number) is
// held to the nearest end.
inline int Sound_fnOutputVolume(float _fVolume)
{
    if (!(_fVolume > 0.0f))
        return 0;
    if (_fVolume >= 1.0f)
        return 255;
    return static_cast<int>(_fVolume * 255.0f);
}

// One output driver of the list EnumerateDrivers builds.
struct Sound_SDriver
{
    std::string m_strName;      // as the output reports it, at most 511 characters
    std::string m_strShortName; // the same, at most 127 characters
    int m_iIndex = 0;
};

class Sound_Multi_API
{
public:
    // The window the device plays for, kept opaque.
    explicit Sound_Multi_API(void* _pWindow);
    virtual ~Sound_Multi_API();
    Sound_Multi_API(const Sound_Multi_API&) = delete;
    Sound_Multi_API& operator=(const Sound_Multi_API&) = delete;

    // ---- Start, drivers, music player ----
    // Starts the output: 1 started, 0 failed. The silent device answers 1.
    virtual int Init(int _iDriver, int _iMaxChannels, int _iBufferMs, int _iMixRate, int _iIgnored);
    // The per-frame step, with the frame time in seconds.
    virtual void Update(float _fSeconds);
    virtual void SetDriver(int _iDriver);
    virtual int EnumerateDrivers();
    // Null outside the list.
    virtual const char* GetDriverName(int _iDriver);
    virtual void NoOperation();
    // Creates the music player the device keeps and fills its playlist from the folder.
    virtual void LoadMusicFolder(const char* _szFolder);
    virtual void SetMusicPlayerVolume(float _fVolume);
    // A music player the caller owns (the device does not keep it).
    virtual std::unique_ptr<Sound_CFilePlayer> CreateMusicPlayer();

    // ---- Volumes ----
    virtual void SetGlobalVolume(float _fVolume);
    virtual float GetGlobalVolume();
    virtual void SetSoundVolume(float _fVolume);
    virtual float GetSoundVolume();
    virtual void SetMusicVolume(float _fVolume);
    virtual float GetMusicVolume();
    virtual void SetTalkVolume(float _fVolume);
    virtual float GetTalkVolume();
    // The current volume of every fading sound: streams take the second value, others the first.
    virtual void SetFadingVolumes(float _fSound, float _fStream, float _fIgnored);
    virtual void SetFadingVolumes2(float _fA, float _fB);
    // Every playing channel takes the sound volume, then every playing stream the one of its kind.
    virtual void SetPlayingVolumes(float _fSound, float _fMusic, float _fTalk);
    virtual void SetPlayingVolumes2(float _fA, float _fB);
    virtual void SetAllVolumes(float _fSound, float _fMusic, float _fTalk);
    virtual void SetAllVolumes2(float _fA, float _fB);

    // ---- 3D ----
    virtual void SetListenerA(const float* _pfPosition, const float* _pfVelocity, float _fForwardX, float _fForwardY,
                              float _fForwardZ, float _fUpX, float _fUpY, float _fUpZ);
    virtual void SetListenerB(const float* _pfPosition, const float* _pfVelocity, float _fForwardX, float _fForwardY,
                              float _fForwardZ, float _fUpX, float _fUpY, float _fUpZ);
    virtual void SetListener(const float* _pfPosition, const float* _pfVelocity, float _fForwardX, float _fForwardY,
                             float _fForwardZ, float _fUpX, float _fUpY, float _fUpZ);
    virtual void Set3DAttributesA(int _iHandle, const float* _pfPosition, const float* _pfVelocity);
    virtual void Set3DAttributesB(int _iHandle, const float* _pfPosition, const float* _pfVelocity);
    virtual void Set3DAttributes(int _iHandle, const float* _pfPosition, const float* _pfVelocity);
    virtual void Set3DMinMaxDistance(int _iHandle, float _fMin, float _fMax);
    virtual void SetRolloffFactor(float _fFactor);
    virtual void SetDistanceFactor(float _fFactor);
    virtual void SetDopplerFactor(float _fFactor);

    // ---- Frequencies, hardware, buffers ----
    virtual void SetFrequency(int _iHandle, int _iFrequency);
    // Every playing sound of the kind (streams by their kind, sample plays as sounds).
    virtual void SetKindFrequency(int _iKind, int _iFrequency);
    // Every playing channel.
    virtual void SetAllFrequency(int _iFrequency);
    // The outputs stay 0 and the answer is 0: no output reports hardware rates.
    virtual int GetHardwareSampleRates(int* _piMin, int* _piMax);
    virtual int SetStreamBufferSize(int _iMs);

    // ---- Samples ----
    virtual int LoadSound(const char* _szName, const Sound_tdDirList& _roDirs, unsigned _uiMode);
    virtual int LoadSoundEx(const char* _szName, const Sound_tdDirList& _roDirs, unsigned _uiMode, int _iLog);
    virtual int LoadSampleFromMemory(const char* _szName, const void* _pData, unsigned _uiMode, int _iLength);
    // Drops one reference; the last one frees the sample.
    virtual void FreeSample(const char* _szName);
    virtual int PlaySound(const char* _szName, float _fVolume, float _fFadeIn);
    virtual int PlaySoundEx(const char* _szName, float _fVolume, float _fFadeIn, int* _piLength);
    virtual int Play3DSoundA(const char* _szName, const float* _pfPosition, const float* _pfVelocity);
    virtual int Play3DSoundB(const char* _szName, const float* _pfPosition, const float* _pfVelocity);
    virtual int Play3DSoundC(const char* _szName, const float* _pfPosition, const float* _pfVelocity);
    virtual int Play3DSoundD(const char* _szName, const float* _pfPosition, const float* _pfVelocity, int* _piLength);
    virtual int Play3DSoundE(const char* _szName, const float* _pfPosition, const float* _pfVelocity, int* _piLength);
    virtual int Play3DSoundEx(const char* _szName, const float* _pfPosition, const float* _pfVelocity, int* _piLength);
    // At once (0 s) or fading out over the seconds given.
    virtual void StopSound(int _iHandle, float _fFadeOut);
    virtual void StopSound2(int _iIgnored, int _iHandle, float _fFadeOut);
    virtual void StopAllSounds(float _fFadeOut);
    virtual void PauseSound(int _iHandle, int _iPaused);
    virtual void SetSoundPosition(int _iHandle, unsigned _uiPosition);
    virtual void PauseAll(int _iPaused);
    virtual void PauseOutput(int _iPaused);
    virtual int SetSampleMinMaxDistance(const char* _szName, float _fMin, float _fMax);
    virtual int SetSampleMaxPlaybacks(const char* _szName, int _iCount);
    virtual bool SetSampleLoopPoints(const char* _szName, int _iStart, int _iEnd);
    virtual bool GetSampleLoopPoints(const char* _szName, int* _piStart, int* _piEnd);
    // Drops one reference of a sample or a stream; the last one frees it.
    virtual void FreeSound(const char* _szName);

    // ---- Streams ----
    virtual int OpenStream3(const char* _szName, const Sound_tdDirList& _roDirs, unsigned _uiMode);
    virtual int OpenStreamInDirs(const char* _szName, const Sound_tdDirList& _roDirs, unsigned _uiMode, int _iKind,
                                 int _iLog);
    // The kind is 1 for a music flag other than 0, else 0.
    virtual int OpenStream(const char* _szName, const Sound_tdDirList& _roDirs, unsigned _uiMode, int _iMusic, int _iLog);
    virtual int OpenStreamFromMemory(const char* _szName, const void* _pData, int _iLength, unsigned _uiMode, int _iKind,
                                     int _iLog);
    // Milliseconds.
    virtual int GetStreamLength(const char* _szName);
    // Drops one reference; the last one stops and closes the stream.
    virtual void CloseStream(const char* _szName);
    virtual int SetSubStreamSentence(const char* _szName, const std::vector<int>& _roLinks);
    virtual int IsKindPlaying(int _iKind);
    virtual int IsStreamPlaying(const char* _szName);
    // Playing and within 380 ms of its end.
    virtual int IsStreamEnded(const char* _szName);
    virtual int PlayStream(const char* _szName, float _fVolume, float _fFadeIn);
    virtual int PlayStreamEx(const char* _szName, float _fVolume, float _fFadeIn, int* _piLengthMs);
    virtual void StopStream(const char* _szName, float _fFadeOut);
    virtual void PauseStream(const char* _szName, int _iPaused);
    virtual void StopStream2(const char* _szName, int _iIgnored, float _fFadeOut);
    virtual void SetStreamSyncCallback(const char* _szName, Plat_tdfnSoundStreamCallback _pfnCallback, void* _pUserData);
    virtual bool SetStreamLoopPoints(const char* _szName, int _iStart, int _iEnd);
    virtual bool QueryFalse(int _iA, int _iB, int _iC);

    // ---- Plays ----
    // 1 while the sound plays; a finished handle is forgotten.
    virtual int IsPlayingSound(int _iHandle);
    // The volume of one playing sound, without its category volume.
    virtual void SetSoundChannelVolume(int _iHandle, float _fVolume);
    virtual float GetSoundChannelVolume(int _iHandle);
    // Percent of the last frame spent updating the output.
    virtual float GetCPUUsage();
    virtual void PrintStatistics();

    // ---- One folder ----
    virtual int OpenStreamFile3(const char* _szName, const char* _szFolder, unsigned _uiMode);
    // Opens folder + "/" + name as a stream, or takes one more reference on a sound of that name.
    virtual int OpenStreamFile(const char* _szName, const char* _szFolder, unsigned _uiMode, int _iKind, int _iLog);
    virtual int OpenStreamFileBool(const char* _szName, const char* _szFolder, unsigned _uiMode, int _iMusic, int _iLog);
    virtual int LoadSampleFile3(const char* _szName, const char* _szFolder, unsigned _uiMode);
    // Loads folder + "/" + name as a sample, or takes one more reference on a sound of that name.
    virtual int LoadSampleFile(const char* _szName, const char* _szFolder, unsigned _uiMode, int _iLog);

    // ---- State the script natives read ----
    void* m_fn_pGetWindow() const { return m_pWindow; }
    int m_fn_iGetNumDevices() const { return m_i32_NumDevices; }
    Sound_CFilePlayer* m_fn_poGetMusicPlayer() const { return m_poMusicPlayer.get(); }

    // When 0, the script native PlaySound plays nothing.
    int m_b2DSoundActive = 1;
    // 1 once a working device has started its output; 0 on the silent device.
    int m_bInitialised = 0;

protected:
    // Replaces the driver list; -1 devices once it is freed.
    void m_fn_vFreeDrivers();

    void* m_pWindow;
    int m_i32_NumDevices = 0;
    std::vector<Sound_SDriver> m_aoDrivers;
    std::unique_ptr<Sound_CFilePlayer> m_poMusicPlayer;
};
