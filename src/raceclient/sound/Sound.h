// IRC2_CSound: the race heard around the camera. It loads the race's samples once (the riders'
// whirr, the crowd loops, the engines, helicopter, rain, wind, the time-trial beep and the podium
// music), starts their channels paused, and each frame places, pitches and unpauses the few
// channels that matter for the listener: the nearest riders, the nearest spectators, every
// engine. It owns the commentary and runs its selection rules (SoundCommentary.cpp).
//
// Every sound file is an Ogg file under "Sound" of the root folder given at construction ("."
// in the game). Channels are the device's play handles, -1 for none.
#pragma once

#include "raceclient/sound/SoundScene.h"
#include "scene/Point3.h"

#include <memory>
#include <string>
#include <vector>

class IRC2_CCommentary;
class IRC2_CRiderChannelAllocator;
class Sound_Multi_API;

// The mixing values of "Sound/Volumes.xml".
struct IRC2_SSoundVolumes
{
    float m_fCyclistVol = 0.92f;
    float m_fCyclistRadius = 1.6f;
    int m_iCyclistFreq = 44100;
    int m_iCyclistDeltaFreq = 10000;
    float m_fStaticPublicVol = 0.64f;
    float m_fStaticPublicRadius = 3.5f;
    float m_fWidingPublicVol = 0.64f;
    float m_fWidingPublicRadius = 4.0f;
    float m_fRunningPublicVol = 0.64f;
    float m_fRunningPublicRadius = 4.5f;
    float m_fVehicleVol = 1.0f;
    float m_fVehicleRadius = 5.5f;
    float m_fPluieVol = 0.3f;
    float m_fVentVol = 1.0f;
    float m_fHelicoVol = 1.0f;
    float m_fPodiumVol = 0.75f;
};

// Reads the mixing values of a "Volumes.xml" file: each attribute of the first child of the
// root element replaces its default when present. A missing file keeps the defaults quietly; a
// malformed one, or one without that element, keeps them with a report. False then.
bool IRC2_fnReadSoundVolumes(const std::string& _strPath, IRC2_SSoundVolumes& _roVolumes);

// The sample kinds of the race sound, as the device's mode words.
unsigned IRC2_fnSoundModeLoop3D();
unsigned IRC2_fnSoundModeOnce3D();
unsigned IRC2_fnSoundModeLoop2D();

// An engine's pitch from its speed (m/s) and half-slope: the speed ratio on the flat, uphill
// and downhill, blended by the slope.
float IRC2_fnEnginePitch(float _fSpeed, float _fHalfSlope);

class IRC2_CSound
{
public:
    static constexpr int s_iMaxFamilyFiles = 9;
    static constexpr int s_iNumCrowdChannels = 7;
    static constexpr int s_iNumRiderChannels = 9;
    static constexpr int s_iNumRunningChannels = 2;
    static constexpr int s_iMaxCrowdPairs = 14;
    static constexpr unsigned s_uiCopyOffset = 25000;
    // The options of the local database the sound reads.
    static constexpr int s_iOptionEffectVolume = 23;
    static constexpr int s_iOptionCommentVolume = 25;
    static constexpr int s_iOptionLanguage = 27;
    // The game mode without commentary.
    static constexpr int s_iSilentCommentGameMode = 6;
    // The commentary's sound numbers this object queues.
    static constexpr int s_iEventBestMoments = 98;
    static constexpr int s_iEventIntro = 62;
    // The fixed samples.
    static constexpr const char* s_szCarSample = "CarNewLoop.ogg";
    static constexpr const char* s_szMotoSample = "Moto.ogg";
    static constexpr const char* s_szBeepSample = "BipCLM.ogg";
    static constexpr const char* s_szHelicopterSample = "Helico2Interieur.ogg";
    static constexpr const char* s_szPodiumSample = "Podium.ogg";
    static constexpr const char* s_szRainSample = "Pluie.ogg";
    static constexpr const char* s_szWindSample = "Vent.ogg";

    IRC2_CSound(IRC2_CSoundScene& _roScene, Sound_Multi_API* _poDevice, const std::string& _strRoot = ".");
    ~IRC2_CSound();
    IRC2_CSound(const IRC2_CSound&) = delete;
    IRC2_CSound& operator=(const IRC2_CSound&) = delete;

    // The frame: commentary rules, then (with a camera) vehicles, crowd, weather, listener,
    // riders and the device.
    void m_fn_vUpdateRace(float _fDt);
    void m_fn_vUpdateEffectVolume();
    // A sound number of the race scripts: queued for the commentary at time factor 2.5 or less.
    void m_fn_vPlaySoundEvent(int _iEvent, int _iParameter);
    void m_fn_vPlayTTStartBip();
    void m_fn_vStartBestMomentsMusic();
    void m_fn_vStartPodiumSound();

    // ---- Commentary (SoundCommentary.cpp) ----
    void m_fn_vUpdateCommentary();
    void m_fn_vPlayRaceIntro();
    // A trigger's sentence from the "XMLSOUND" folder: 1 when a stream started.
    int m_fn_iPlayTriggerSentence(const std::string& _strName);

    // ---- What tests and the benchmark read ----
    const IRC2_SSoundVolumes& m_fn_roGetVolumes() const { return m_oVolumes; }
    float m_fn_fGetEffectVolume() const { return m_fEffectVolume; }
    IRC2_CCommentary* m_fn_poGetCommentary() const { return m_poCommentary.get(); }
    int m_fn_iGetNumRiderFiles() const { return m_iNumRiderFiles; }
    int m_fn_iGetNumCrowdFiles() const { return m_iNumCrowdFiles; }
    int m_fn_iGetNumSmallCrowdFiles() const { return m_iNumSmallCrowdFiles; }
    int m_fn_iGetNumRunningFiles() const { return m_iNumRunningFiles; }
    int m_fn_iGetRiderChannel(int _i) const { return m_aiRiderChannels[_i]; }
    int m_fn_iGetCrowdChannel(int _i) const { return m_aiCrowdChannels[_i]; }
    int m_fn_iGetSmallCrowdChannel(int _i) const { return m_aiSmallCrowdChannels[_i]; }
    int m_fn_iGetRunningChannel(int _i) const { return m_aiRunningChannels[_i]; }
    int m_fn_iGetVehicleChannel(int _iVehicle) const;
    float m_fn_fGetVehiclePitch(int _iVehicle) const;
    int m_fn_iGetRainChannel() const { return m_iRainChannel; }
    int m_fn_iGetWindChannel() const { return m_iWindChannel; }
    int m_fn_iGetHelicopterChannel() const { return m_iHelicopterChannel; }
    int m_fn_iGetPodiumChannel() const { return m_iPodiumChannel; }
    const IRC2_CRiderChannelAllocator& m_fn_roGetAllocator() const { return *m_poAllocator; }
    const Scene_CPoint3& m_fn_roGetListenerVelocity() const { return m_oListenerVelocity; }
    bool m_fn_bIntroPlayed() const { return m_bIntroPlayed; }
    float m_fn_fGetLastDescentRemark() const { return m_fLastDescentRemark; }
    float m_fn_fGetLastClimbRemark() const { return m_fLastClimbRemark; }
    float m_fn_fGetLastCobblesRemark() const { return m_fLastCobblesRemark; }
    bool m_fn_bLastClimbSaid() const { return m_bLastClimbSaid; }

private:
    class CAllocator;
    struct SVehicleSound
    {
        int m_iChannel = -1;
        float m_fPitch = 1.0f;
    };

    // A folder of the sound root ("Sound/" + sub-folder).
    std::string m_fn_strFolder(const char* _szSubFolder) const;
    // Loads "Name%d.ogg" for 1, 2, ... while the files exist (at most 9): the count.
    int m_fn_iLoadFamily(const char* _szFormat, const char* _szSubFolder, float _fMinDistance);
    bool m_fn_bLoad(const char* _szName, const char* _szSubFolder, unsigned _uiMode, float _fMinDistance);
    // A 3D play started paused (at the origin): its channel or -1.
    int m_fn_iStartPaused3D(const char* _szName);
    // A 2D play at a volume: its channel or -1.
    int m_fn_iPlay2D(const char* _szName, float _fVolume);
    void m_fn_vStartLoops();
    void m_fn_vUpdateVehicles(float _fDt);
    void m_fn_vUpdateCrowd(const Scene_CPoint3& _roListener);
    void m_fn_vUpdateRunning(const Scene_CPoint3& _roListener, bool* _pbRunningUsed);
    // The rain and wind rule: a level change above 0.05 sets the channel (started on first need).
    void m_fn_vUpdateLevel(const char* _szName, float _fLevel, float _fVolume, int& _riChannel, float& _rfLast);
    void m_fn_vPlaceChannel(int _iChannel, const Scene_CPoint3& _roPosition, float _fVolume);
    // The rider channel of an active rider: volume, place, unpaused.
    void m_fn_vAssignRider(int _iRider, int _iChannel);
    float m_fn_fRiderPriority(int _iRider) const;
    // Queues a commentary event (2D, no parameter) while the time factor allows.
    void m_fn_vQueueRemark(int _iEvent);

    bool m_bIntroPlayed = false;
    bool m_bBestMomentsMusic = false;
    IRC2_CSoundScene& m_roScene;
    Sound_Multi_API* m_poDevice;
    std::string m_strRoot;
    std::unique_ptr<IRC2_CCommentary> m_poCommentary;
    float m_fEffectVolume = 1.0f;
    int m_iHelicopterChannel = -1;
    int m_iWindChannel = -1;
    float m_fLastWind = 0.0f;
    int m_iRainChannel = -1;
    float m_fLastRain = 0.0f;
    int m_iPodiumChannel = -1;
    // Race seconds of the last remarks, and whether the last climb was announced.
    float m_fLastDescentRemark = 0.0f;
    float m_fLastClimbRemark = 0.0f;
    float m_fLastCobblesRemark = 0.0f;
    bool m_bLastClimbSaid = false;
    Scene_CPoint3 m_oListener;
    Scene_CPoint3 m_oPreviousListener;
    Scene_CPoint3 m_oListenerVelocity;
    int m_iNumCrowdFiles = 0;
    int m_aiCrowdChannels[s_iNumCrowdChannels];
    int m_iNumSmallCrowdFiles = 0;
    int m_aiSmallCrowdChannels[s_iNumCrowdChannels];
    int m_iNumRunningFiles = 0;
    int m_aiRunningChannels[s_iNumRunningChannels];
    int m_iNumRiderFiles = 0;
    int m_aiRiderChannels[s_iNumRiderChannels];
    std::unique_ptr<IRC2_CRiderChannelAllocator> m_poAllocator;
    IRC2_SSoundVolumes m_oVolumes;
    std::vector<SVehicleSound> m_aoVehicles;
    // The sample names loaded, released by the destructor.
    std::vector<std::string> m_astrLoaded;
    // The running spectators started so far, program-wide in the game: picks their file.
    static int s_iRunningCounter;
};
