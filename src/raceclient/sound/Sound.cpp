// The race sound: mixing values, samples and channels set up once, the race's sound numbers,
// the time-trial beep, the best-moments music, the podium sound and the orderly end.
#include "raceclient/sound/Sound.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/xml/XmlDocument.h"
#include "devices/audio/SoundMode.h"
#include "framework/sound/SoundMultiApi.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/sound/Commentary.h"
#include "raceclient/sound/RiderChannelAllocator.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Builds the race's audio, runs its one-off sounds and takes it down again. The constructor works
// in a fixed order: mixing values and effect volume first, since distances, volumes and rates
// derive from them, then the samples, then the loops, which need the number of files found.
// Channel handles are kept in members, with -1 for none, and later operations test for that. Rider
// channels are dealt out by the allocator, which calls back into this class. Without a device the
// samples and loops are skipped, while the allocator and commentary are still built.
constexpr float g_fMaxDistance = 1.0e9f;
constexpr float g_fBeepMinDistance = 10.0f;
constexpr float g_fHelicopterStartVolume = 0.2f;
constexpr float g_fEventTimeFactor = 2.5f;
constexpr float g_fBeepTimeFactor = 1.5f;
constexpr float g_fPercent = 0.01f;


// The device answers 0 for "nothing played"; the race sound keeps -1.
int fnChannel(int _iHandle)
{
    return _iHandle > 0 ? _iHandle : -1;
}

// The format must hold exactly one int conversion: "Cycle%d.ogg" with 3 gives "Cycle3.ogg".
// snprintf cuts a name longer than 63 characters instead of overrunning the buffer.
std::string fnNumbered(const char* _szFormat, int _iNumber)
{
    char acName[64];
    std::snprintf(acName, sizeof(acName), _szFormat, _iNumber);
    return acName;
}

} // namespace

int IRC2_CSound::s_iRunningCounter = 0;

unsigned IRC2_fnSoundModeLoop3D()
{
    return PLAT_SOUND_LOOP_NORMAL | PLAT_SOUND_MONO;
}

unsigned IRC2_fnSoundModeOnce3D()
{
    return PLAT_SOUND_LOOP_OFF | PLAT_SOUND_MONO;
}

// Differs from the 3D loop mode by the 2D flag alone; the samples loaded with it here pass a
// minimum distance of 0.
unsigned IRC2_fnSoundModeLoop2D()
{
    return PLAT_SOUND_LOOP_NORMAL | PLAT_SOUND_MONO | PLAT_SOUND_2D_HARDWARE;
}

bool IRC2_fnReadSoundVolumes(const std::string& _strPath, IRC2_SSoundVolumes& _roVolumes)
{
    std::error_code oError;
    // A missing file is an ordinary case and returns before any VZ_CHECK; the caller's values then
    // stand.
    if (!std::filesystem::exists(_strPath, oError))
        return false;
    TiXmlDocument oDocument;
    if (!VZ_CHECK(oDocument.LoadFile(_strPath.c_str()), Basic_fnFormat("cannot read %s", _strPath.c_str())))
        return false;
    // The values are attributes of the first element inside the root element.
    const TiXmlElement oValues = oDocument.FirstChildElement().FirstChildElement();
    if (!VZ_CHECK(oValues, Basic_fnFormat("no mixing values in %s", _strPath.c_str())))
        return false;
    // Read whole before anything is kept: a value that is no number leaves every default.
    IRC2_SSoundVolumes oRead = _roVolumes;
    // Each row ties an attribute name to a field of the copy, not of the caller's struct. A new
    // float value needs a row here.
    const struct
    {
        const char* m_szName;
        float* m_pfValue;
    } aoFloats[] = {{"CyclistVol", &oRead.m_fCyclistVol},
                    {"CyclistRadius", &oRead.m_fCyclistRadius},
                    {"StaticPublicVol", &oRead.m_fStaticPublicVol},
                    {"StaticPublicRadius", &oRead.m_fStaticPublicRadius},
                    {"WidingPublicVol", &oRead.m_fWidingPublicVol},
                    {"WidingPublicRadius", &oRead.m_fWidingPublicRadius},
                    {"RunningPublicVol", &oRead.m_fRunningPublicVol},
                    {"RunningPublicRadius", &oRead.m_fRunningPublicRadius},
                    {"VehicleVol", &oRead.m_fVehicleVol},
                    {"VehicleRadius", &oRead.m_fVehicleRadius},
                    {"PluieVol", &oRead.m_fPluieVol},
                    {"VentVol", &oRead.m_fVentVol},
                    {"HelicoVol", &oRead.m_fHelicoVol},
                    {"PodiumVol", &oRead.m_fPodiumVol}};
    bool bGood = true;
    // An absent attribute is skipped and keeps its earlier value. A present one that fails to
    // parse clears bGood for good, so a file with a valid CyclistVol and a VentVol of "x" changes
    // neither.
    for (const auto& roFloat : aoFloats)
        if (oValues.Attribute(roFloat.m_szName) != nullptr)
            bGood &= oValues.QueryFloatAttribute(roFloat.m_szName, roFloat.m_pfValue) == TIXML_SUCCESS;
    for (const auto& [szName, piValue] : {std::pair{"CyclistFreq", &oRead.m_iCyclistFreq},
                                          std::pair{"CyclistDeltaFreq", &oRead.m_iCyclistDeltaFreq}})
        if (oValues.Attribute(szName) != nullptr)
            bGood &= oValues.QueryIntAttribute(szName, piValue) == TIXML_SUCCESS;
    if (!VZ_CHECK(bGood, Basic_fnFormat("a mixing value of %s is no number", _strPath.c_str())))
        return false;
    _roVolumes = oRead;
    return true;
}

// ---- The rider-channel allocator of the race sound ------------------------------------------

class IRC2_CSound::CAllocator : public IRC2_CRiderChannelAllocator
{
public:
    explicit CAllocator(IRC2_CSound& _roSound) : m_roSound(_roSound) {}
    // Passes the allocator's decision back to the race sound, which owns the channels; the index
    // in the active set serves as the index of the rider channel.
    void m_fn_vAssignChannel(int _iRider, int _iChannel) override { m_roSound.m_fn_vAssignRider(_iRider, _iChannel); }
    float m_fn_fGetPriority(int _iRider) override { return m_roSound.m_fn_fRiderPriority(_iRider); }

private:
    // Refers back to the owner, so the allocator must not outlive the race sound.
    IRC2_CSound& m_roSound;
};

// ---- Set-up ---------------------------------------------------------------------------------

IRC2_CSound::IRC2_CSound(IRC2_CSoundScene& _roScene, Sound_Multi_API* _poDevice, const std::string& _strRoot)
    : m_roScene(_roScene), m_poDevice(_poDevice), m_strRoot(_strRoot)
{
    // Every handle starts as "none", because a family without files leaves its channels unset and
    // m_fn_vStartPodiumSound later goes through the rider channels regardless.
    std::fill(std::begin(m_aiCrowdChannels), std::end(m_aiCrowdChannels), -1);
    std::fill(std::begin(m_aiSmallCrowdChannels), std::end(m_aiSmallCrowdChannels), -1);
    std::fill(std::begin(m_aiRunningChannels), std::end(m_aiRunningChannels), -1);
    std::fill(std::begin(m_aiRiderChannels), std::end(m_aiRiderChannels), -1);
    m_poAllocator = std::make_unique<CAllocator>(*this);
    // 1. Mixing values. 2. Effect volume.
    IRC2_fnReadSoundVolumes(m_fn_strFolder("Volumes.xml"), m_oVolumes);
    // Must run before m_fn_vStartLoops, which multiplies each loop's volume by the result.
    m_fn_vUpdateEffectVolume();
    if (m_poDevice != nullptr)
    {
        // 3. The families, 4. the fixed samples, 5. the engines, 6. the loops.
        m_iNumRiderFiles = m_fn_iLoadFamily("Cycle%d.ogg", "cyclists", m_oVolumes.m_fCyclistRadius);
        m_iNumCrowdFiles = m_fn_iLoadFamily("PublicLoop%d.ogg", "Public", m_oVolumes.m_fStaticPublicRadius);
        m_iNumSmallCrowdFiles = m_fn_iLoadFamily("PublicSmall%d.ogg", "Public", m_oVolumes.m_fWidingPublicRadius);
        m_iNumRunningFiles = m_fn_iLoadFamily("PublicSolo%d.ogg", "Public", m_oVolumes.m_fRunningPublicRadius);
        m_fn_bLoad(s_szCarSample, "vehicles", IRC2_fnSoundModeLoop3D(), m_oVolumes.m_fVehicleRadius);
        m_fn_bLoad(s_szMotoSample, "vehicles", IRC2_fnSoundModeLoop3D(), m_oVolumes.m_fVehicleRadius);
        m_fn_bLoad(s_szBeepSample, "Ambiances", IRC2_fnSoundModeOnce3D(), g_fBeepMinDistance);
        // Played at once and not paused like the crowd and rider loops; the channel is set only if
        // the sample loaded.
        if (m_fn_bLoad(s_szHelicopterSample, "vehicles", IRC2_fnSoundModeLoop2D(), 0.0f))
            m_iHelicopterChannel = m_fn_iPlay2D(s_szHelicopterSample, g_fHelicopterStartVolume);
        m_fn_bLoad(s_szPodiumSample, "Public", IRC2_fnSoundModeLoop2D(), 0.0f);
        m_fn_bLoad(s_szRainSample, "Ambiances", IRC2_fnSoundModeLoop2D(), 0.0f);
        m_fn_bLoad(s_szWindSample, "Ambiances", IRC2_fnSoundModeLoop2D(), 0.0f);
        // Needs the four family counts above: they decide which file each channel plays.
        m_fn_vStartLoops();
    }
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size. The list is sized even without a device, so vehicle indices stay valid.
    m_aoVehicles.resize(static_cast<std::size_t>(std::max(m_roScene.m_fn_iGetNumVehicles(), 0)));
    for (int i = 0; i < static_cast<int>(m_aoVehicles.size()) && m_poDevice != nullptr; ++i)
    {
        const IRC2_SSoundVehicle oVehicle = m_roScene.m_fn_oGetVehicle(i);
        // Vehicles hidden at this moment get no engine channel here, but keep their entry so that
        // indices still match the scene's.
        if (oVehicle.m_bHidden)
            continue;
        const float afZero[3] = {};
        // Kinds above 1 get the car sample, the others the motorcycle one: kind 1 is a motorcycle,
        // kind 2 a car. Both zero vectors are placeholders until real values are known.
        const int iChannel = fnChannel(
            m_poDevice->Play3DSoundEx(oVehicle.m_iKind > 1 ? s_szCarSample : s_szMotoSample, afZero, afZero, nullptr));
        if (!VZ_CHECK(iChannel != -1, Basic_fnFormat("Cannot load sound for vehicle %d\n", i)))
            continue;
        // The engine loop keeps running but is muted, since its starting position is not the
        // vehicle's.
        m_poDevice->SetSoundChannelVolume(iChannel, 0.0f);
        m_aoVehicles[i].m_iChannel = iChannel;
    }
    // The allocator: every rider a candidate, all of them examined each update.
    const int iNumRiders = std::max(m_roScene.m_fn_iGetNumRiders(), 0);
    for (int i = 0; i < iNumRiders; ++i)
        m_poAllocator->m_fn_vAddCandidate(i);
    m_poAllocator->m_fn_vSetLimits(s_iNumRiderChannels, iNumRiders);
    // 7. The commentary and its volume.
    m_poCommentary = std::make_unique<IRC2_CCommentary>(
        m_poDevice, IRC2_fnGetClientDatabase(), m_strRoot, static_cast<int>(m_roScene.m_fn_fGetOption(s_iOptionLanguage)));
    // The option is a percentage: 80 becomes a volume of 0.8 and is logged as 80 again. In the
    // silent game mode the volume is 0, yet the commentary object exists all the same.
    const float fCommentVolume = m_roScene.m_fn_iGetGameMode() != s_iSilentCommentGameMode
                                     ? m_roScene.m_fn_fGetOption(s_iOptionCommentVolume) * g_fPercent
                                     : 0.0f;
    Log_fnText(Basic_fnFormat("Sound Comment Volume=%f", fCommentVolume * 100.0f));
    if (m_poDevice != nullptr)
        m_poDevice->SetTalkVolume(fCommentVolume);
}

// Also serves for a file directly under the sound folder: "Volumes.xml" gives root +
// "/Sound/Volumes.xml".
std::string IRC2_CSound::m_fn_strFolder(const char* _szSubFolder) const
{
    return m_strRoot + "/Sound/" + _szSubFolder;
}

// Needs a device: like the other loading and playing helpers it uses m_poDevice untested, and the
// constructor calls it after its own null check.
bool IRC2_CSound::m_fn_bLoad(const char* _szName, const char* _szSubFolder, unsigned _uiMode, float _fMinDistance)
{
    if (m_poDevice->LoadSound(_szName, {m_fn_strFolder(_szSubFolder)}, _uiMode) <= 0)
        return false;
    // Recorded after a successful load, so the destructor frees just the samples that were really
    // loaded.
    m_astrLoaded.emplace_back(_szName);
    // Distances are set for 3D samples; for a 2D mode _fMinDistance is ignored.
    if (!Plat_fnSoundModeIs2D(_uiMode))
        m_poDevice->SetSampleMinMaxDistance(_szName, _fMinDistance, g_fMaxDistance);
    return true;
}

// Counts upwards from file 1 and stops at the first gap or failed load: with files 1, 2 and 4
// present the result is 2 and file 4 is not loaded. m_fn_vStartLoops relies on this, as it takes
// numbers 1 to n to be usable.
int IRC2_CSound::m_fn_iLoadFamily(const char* _szFormat, const char* _szSubFolder, float _fMinDistance)
{
    int iCount = 0;
    std::error_code oError;
    while (iCount < s_iMaxFamilyFiles)
    {
        const std::string strName = fnNumbered(_szFormat, iCount + 1);
        // With the error code, a file system error counts as "no such file" instead of throwing.
        if (!std::filesystem::is_regular_file(m_fn_strFolder(_szSubFolder) + "/" + strName, oError) ||
            !m_fn_bLoad(strName.c_str(), _szSubFolder, IRC2_fnSoundModeLoop3D(), _fMinDistance))
            break;
        ++iCount;
    }
    return iCount;
}

// Play comes first because it yields the channel; the pause follows at once, so the caller can set
// offset, rate and volume before the loop is let go.
int IRC2_CSound::m_fn_iStartPaused3D(const char* _szName)
{
    const float afZero[3] = {};
    const int iChannel = fnChannel(m_poDevice->Play3DSoundEx(_szName, afZero, afZero, nullptr));
    if (iChannel != -1)
        m_poDevice->PauseSound(iChannel, 1);
    return iChannel;
}

int IRC2_CSound::m_fn_iPlay2D(const char* _szName, float _fVolume)
{
    return fnChannel(m_poDevice->PlaySoundEx(_szName, _fVolume, 0.0f, nullptr));
}

void IRC2_CSound::m_fn_vStartLoops()
{
    // Copy i of a family of n files plays file (i mod n) + 1; the copies of one file start
    // apart in the file (crowds) or at other rates (riders), so no two sound alike.
    struct SFamily
    {
        const char* m_szFormat;
        int m_iNumFiles;
        int* m_piChannels;
        float m_fVolume;
    };
    // m_piChannels points into the member arrays, so the loop below stores its handles straight in
    // the object.
    const SFamily aoCrowds[] = {
        {"PublicLoop%d.ogg", m_iNumCrowdFiles, m_aiCrowdChannels, m_oVolumes.m_fStaticPublicVol},
        {"PublicSmall%d.ogg", m_iNumSmallCrowdFiles, m_aiSmallCrowdChannels, m_oVolumes.m_fWidingPublicVol}};
    for (const SFamily& roFamily : aoCrowds)
        for (int i = 0; i < s_iNumCrowdChannels && roFamily.m_iNumFiles > 0; ++i)
        {
            // The loop condition requires at least one file, which keeps the modulo from dividing
            // by zero. With 3 files, copies 0 to 4 play files 1, 2, 3, 1, 2.
            const int iChannel = m_fn_iStartPaused3D(fnNumbered(roFamily.m_szFormat, i % roFamily.m_iNumFiles + 1).c_str());
            roFamily.m_piChannels[i] = iChannel;
            if (iChannel == -1)
                continue;
            // Integer division gives the round a copy belongs to: with 3 files, copies 0 to 2
            // start at the beginning and copy 3, file 1 again, starts one s_uiCopyOffset further.
            m_poDevice->SetSoundPosition(iChannel, static_cast<unsigned>(i / roFamily.m_iNumFiles) * s_uiCopyOffset);
            m_poDevice->SetSoundChannelVolume(iChannel, roFamily.m_fVolume * m_fEffectVolume);
        }
    for (int i = 0; i < s_iNumRiderChannels && m_iNumRiderFiles > 0; ++i)
    {
        const int iChannel = m_fn_iStartPaused3D(fnNumbered("Cycle%d.ogg", i % m_iNumRiderFiles + 1).c_str());
        m_aiRiderChannels[i] = iChannel;
        if (iChannel == -1)
            continue;
        // The same rounding sets the rate: with 3 files, copy 7 plays file 2 at the base frequency
        // plus twice the delta.
        m_poDevice->SetFrequency(iChannel,
                                 (i / m_iNumRiderFiles) * m_oVolumes.m_iCyclistDeltaFreq + m_oVolumes.m_iCyclistFreq);
        m_poDevice->SetSoundChannelVolume(iChannel, m_oVolumes.m_fCyclistVol * m_fEffectVolume);
    }
}

IRC2_CSound::~IRC2_CSound()
{
    // Goes first, as it holds a reference to this object.
    m_poAllocator.reset();
    if (m_poDevice != nullptr)
    {
        // Playback ends before the samples are freed, so no channel is still reading one of them.
        m_poDevice->StopAllSounds(0.0f);
        for (const std::string& roName : m_astrLoaded)
            m_poDevice->FreeSample(roName.c_str());
    }
    // Runs with or without a device, and before the reset, so that streams are closed and the
    // device is forgotten while the object is still whole.
    if (m_poCommentary)
        m_poCommentary->m_fn_vShutdown();
    m_poCommentary.reset();
}

// ---- Operations of the race and its scripts -------------------------------------------------

void IRC2_CSound::m_fn_vUpdateEffectVolume()
{
    // Turns the percentage into a factor, 75 into 0.75, and stores it; channels already playing
    // are not touched here.
    m_fEffectVolume = m_roScene.m_fn_fGetOption(s_iOptionEffectVolume) * g_fPercent;
    Log_fnText(Basic_fnFormat("Sound Effect Volume=%f", m_fEffectVolume * 100.0f));
}

void IRC2_CSound::m_fn_vPlaySoundEvent(int _iEvent, int _iParameter)
{
    // Events are dropped, not postponed, when the race runs faster than 2.5 times; exactly 2.5
    // still passes.
    if (m_poCommentary == nullptr || m_roScene.m_fn_fGetTimeFactor() > g_fEventTimeFactor)
        return;
    // A parameter of 0 means "none": the event is then queued without data.
    if (_iParameter != 0)
        m_poCommentary->m_fn_iQueue2D(_iEvent, _iParameter);
    else
        m_poCommentary->m_fn_iQueue2D(_iEvent);
}

void IRC2_CSound::m_fn_vPlayTTStartBip()
{
    Scene_CPoint3 oStart;
    // The beep has a tighter limit than events, 1.5 times. The start point is asked for last and
    // is filled in only if the scene has a spline.
    if (m_poCommentary == nullptr || m_poDevice == nullptr || m_roScene.m_fn_fGetTimeFactor() > g_fBeepTimeFactor ||
        !m_roScene.m_fn_bGetStartPoint(oStart))
        return;
    const float afPosition[3] = {oStart.x, oStart.y, oStart.z};
    const float afZero[3] = {};
    // The handle is not kept: the sample is loaded in the play-once mode and ends by itself.
    m_poDevice->Play3DSoundEx(s_szBeepSample, afPosition, afZero, nullptr);
}

void IRC2_CSound::m_fn_vStartBestMomentsMusic()
{
    // Repeated calls queue nothing more. The flag below is set even without a commentary, so the
    // request is not tried again.
    if (m_bBestMomentsMusic)
        return;
    if (m_poCommentary)
        m_poCommentary->m_fn_iQueue2D(s_iEventBestMoments);
    m_bBestMomentsMusic = true;
}

void IRC2_CSound::m_fn_vStartPodiumSound()
{
    if (m_poDevice == nullptr)
        return;
    const auto fnPause = [this](int _iChannel) {
        // Channels that were not started hold -1 and must not reach the device.
        if (_iChannel != -1)
            m_poDevice->PauseSound(_iChannel, 1);
    };
    fnPause(m_iHelicopterChannel);
    // Helicopter, engines and riders fall silent; the crowd channels are left as they are.
    for (const SVehicleSound& roVehicle : m_aoVehicles)
        fnPause(roVehicle.m_iChannel);
    for (const int iChannel : m_aiRiderChannels)
        fnPause(iChannel);
    // A second call does not lay another loop over the first. If playing failed, the channel is
    // still -1 and the next call tries again.
    if (m_iPodiumChannel == -1)
        m_iPodiumChannel = m_fn_iPlay2D(s_szPodiumSample, m_oVolumes.m_fPodiumVol * m_fEffectVolume);
}

int IRC2_CSound::m_fn_iGetVehicleChannel(int _iVehicle) const
{
    // An index out of range answers -1, which also stands for a vehicle without a channel, so
    // callers need one test for both.
    return _iVehicle >= 0 && _iVehicle < static_cast<int>(m_aoVehicles.size()) ? m_aoVehicles[_iVehicle].m_iChannel : -1;
}

float IRC2_CSound::m_fn_fGetVehiclePitch(int _iVehicle) const
{
    // Out of range gives 0, so callers may pass an index without checking it first.
    return _iVehicle >= 0 && _iVehicle < static_cast<int>(m_aoVehicles.size()) ? m_aoVehicles[_iVehicle].m_fPitch : 0.0f;
}
