// The working sound device: it plays through the sound output given at its creation (the
// system's device, the silent output, or a loopback that renders into memory). It keeps every
// loaded sample and stream under its name with a count of references, gives each play a handle
// of its own that survives the output's reuse of channels, applies the three category volumes
// and runs time-based volume fades.
//
// Before Init has started the output, every operation but the category volumes, the loop
// points, FreeSample, the driver list, CreateMusicPlayer and the music player's volume answers
// neutrally, as the silent device does.
#pragma once

#include "framework/sound/SoundMultiApi.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Plat_CSoundOutput;
class Plat_CSoundSample;
class Plat_CSoundStream;

// A loaded sample or an open stream, under its name.
struct Sound_CSoundSample
{
    int m_iType = Sound_eKind_Sound; // the kind; samples are always sounds
    Plat_CSoundSample* m_pstSample = nullptr;
    int m_iNumRef = 1;
    Plat_CSoundStream* m_pstStream = nullptr;
    int m_iHandle = 0; // the play handle of a stream's current play; 0 when it has none
};

// A play whose volume moves toward a target.
struct Sound_CFade
{
    int m_iHandle = 0;
    std::string m_strStream; // the stream's name; empty for a sample play
    float m_fSpeed = 0.0f;   // volume change per second; only its magnitude is used
    float m_fVolume = 0.0f;
    float m_fTarget = 0.0f;
};

class Sound_CDevice : public Sound_Multi_API
{
public:
    Sound_CDevice(void* _pWindow, std::unique_ptr<Plat_CSoundOutput> _poOutput);
    ~Sound_CDevice() override;

    // Starts the output on the driver (one outside the list takes the first), logging the
    // drivers, the one opened, and the outcome.
    int Init(int _iDriver, int _iMaxChannels, int _iBufferMs, int _iMixRate, int _iIgnored) override;
    // Moves the output on, then every fade by the frame time; a time of 0 moves no fade.
    void Update(float _fSeconds) override;
    void SetDriver(int _iDriver) override;
    int EnumerateDrivers() override;
    const char* GetDriverName(int _iDriver) override;
    void LoadMusicFolder(const char* _szFolder) override;
    std::unique_ptr<Sound_CFilePlayer> CreateMusicPlayer() override;

    void SetGlobalVolume(float _fVolume) override;
    float GetGlobalVolume() override;
    // Sound and talk volumes change the plays started afterwards.
    void SetSoundVolume(float _fVolume) override;
    float GetSoundVolume() override;
    // Also sets every playing music stream at once.
    void SetMusicVolume(float _fVolume) override;
    float GetMusicVolume() override;
    void SetTalkVolume(float _fVolume) override;
    float GetTalkVolume() override;
    void SetFadingVolumes(float _fSound, float _fStream, float _fIgnored) override;
    void SetPlayingVolumes(float _fSound, float _fMusic, float _fTalk) override;

    void SetListener(const float* _pfPosition, const float* _pfVelocity, float _fForwardX, float _fForwardY,
                     float _fForwardZ, float _fUpX, float _fUpY, float _fUpZ) override;
    void Set3DAttributes(int _iHandle, const float* _pfPosition, const float* _pfVelocity) override;
    void Set3DMinMaxDistance(int _iHandle, float _fMin, float _fMax) override;
    void SetRolloffFactor(float _fFactor) override;
    void SetDistanceFactor(float _fFactor) override;
    void SetDopplerFactor(float _fFactor) override;

    void SetFrequency(int _iHandle, int _iFrequency) override;
    void SetKindFrequency(int _iKind, int _iFrequency) override;
    void SetAllFrequency(int _iFrequency) override;
    int SetStreamBufferSize(int _iMs) override;

    int LoadSampleFromMemory(const char* _szName, const void* _pData, unsigned _uiMode, int _iLength) override;
    void FreeSample(const char* _szName) override;
    int PlaySoundEx(const char* _szName, float _fVolume, float _fFadeIn, int* _piLength) override;
    int Play3DSoundEx(const char* _szName, const float* _pfPosition, const float* _pfVelocity, int* _piLength) override;
    void StopSound(int _iHandle, float _fFadeOut) override;
    void StopAllSounds(float _fFadeOut) override;
    void PauseSound(int _iHandle, int _iPaused) override;
    void SetSoundPosition(int _iHandle, unsigned _uiPosition) override;
    void PauseAll(int _iPaused) override;
    void PauseOutput(int _iPaused) override;
    int SetSampleMinMaxDistance(const char* _szName, float _fMin, float _fMax) override;
    int SetSampleMaxPlaybacks(const char* _szName, int _iCount) override;
    bool SetSampleLoopPoints(const char* _szName, int _iStart, int _iEnd) override;
    bool GetSampleLoopPoints(const char* _szName, int* _piStart, int* _piEnd) override;
    void FreeSound(const char* _szName) override;

    int OpenStreamFromMemory(const char* _szName, const void* _pData, int _iLength, unsigned _uiMode, int _iKind,
                             int _iLog) override;
    int GetStreamLength(const char* _szName) override;
    void CloseStream(const char* _szName) override;
    int SetSubStreamSentence(const char* _szName, const std::vector<int>& _roLinks) override;
    int IsKindPlaying(int _iKind) override;
    int IsStreamPlaying(const char* _szName) override;
    int IsStreamEnded(const char* _szName) override;
    int PlayStreamEx(const char* _szName, float _fVolume, float _fFadeIn, int* _piLengthMs) override;
    void StopStream(const char* _szName, float _fFadeOut) override;
    void PauseStream(const char* _szName, int _iPaused) override;
    void SetStreamSyncCallback(const char* _szName, Plat_tdfnSoundStreamCallback _pfnCallback, void* _pUserData) override;
    bool SetStreamLoopPoints(const char* _szName, int _iStart, int _iEnd) override;

    int IsPlayingSound(int _iHandle) override;
    void SetSoundChannelVolume(int _iHandle, float _fVolume) override;
    float GetSoundChannelVolume(int _iHandle) override;
    float GetCPUUsage() override;
    void PrintStatistics() override;

    int OpenStreamFile(const char* _szName, const char* _szFolder, unsigned _uiMode, int _iKind, int _iLog) override;
    int LoadSampleFile(const char* _szName, const char* _szFolder, unsigned _uiMode, int _iLog) override;
    // Each folder in turn, each miss logged; the file is noted unloaded only when none holds it.
    int LoadSound(const char* _szName, const Sound_tdDirList& _roDirs, unsigned _uiMode) override;

    // ---- Appended: nothing outside the device calls them ----
    virtual void SetMusicPlayerVolume2(float _fVolume);
    virtual float GetMusicPlayerVolume();
    // The fading plays of the kind.
    virtual void SetFadingFrequency(int _iKind, int _iFrequency);
    // Every playing sound of the kind: streams by their record's kind, sample plays as sounds.
    virtual void SetKindChannelFrequency(int _iKind, int _iFrequency);

    // ---- What tests and tools read ----
    Plat_CSoundOutput& m_fn_roGetOutput() { return *m_poOutput; }
    // The output channel a play handle maps to, or -1.
    int m_fn_iGetChannel(int _iHandle) const;
    const std::vector<Sound_CFade>& m_fn_roGetFades() const { return m_aoFades; }
    // The record of a name, or null.
    const Sound_CSoundSample* m_fn_poFindSound(const char* _szName) const;

private:
    Sound_CSoundSample* m_fn_poFind(const char* _szName);
    // Loads a sample or opens a stream under a name, or takes one more reference on it. A load
    // that fails is logged when _bLog; when _bNote too, its file is noted as an installation file
    // that did not load (core/file/InstallationFiles.h).
    int m_fn_iLoad(const char* _szName, const char* _szSource, unsigned _uiMode, int _iLength, bool _bStream, int _iKind,
                   bool _bLog, const std::string& _strLogText, bool _bNote);
    // Drops one reference; the last one frees what the record holds and removes it.
    void m_fn_vRelease(const char* _szName, bool _bSample, bool _bStream);
    // Maps a new play to its channel, forgetting the handle that still pointed at it.
    int m_fn_iMapPlay(int _iChannel);
    // The playing channel of a handle, or -1.
    int m_fn_iPlayingChannel(int _iHandle);
    // Starts a fade-out, or changes the one that runs.
    void m_fn_vFadeOut(int _iHandle, int _iChannel, float _fFadeOut, const std::string& _strStream);
    // The kind of the play of a handle: its stream's, or a sound's.
    int m_fn_iKindOfHandle(int _iHandle) const;
    float m_fn_fKindVolume(int _iKind) const;

    std::unique_ptr<Plat_CSoundOutput> m_poOutput;
    std::unordered_map<std::string, Sound_CSoundSample> m_oSounds;
    std::unordered_map<int, int> m_oChannels;
    std::vector<Sound_CFade> m_aoFades;
    int m_iPlayCounter = 0;
    float m_afVolumes[Sound_eKind_Count] = {1.0f, 1.0f, 1.0f};
    int m_iDriver = 0;
    float m_fCPUUsage = 0.0f;
};
