// The race sound's frame: engines, crowd, rain, wind and helicopter, the listener, the riders'
// channels and the device.
#include "raceclient/sound/Sound.h"

#include "framework/sound/SoundMultiApi.h"
#include "raceclient/sound/Commentary.h"
#include "raceclient/sound/RiderChannelAllocator.h"
#include "scene/Camera.h"
#include "world/roadside/AI.h"
#include "world/roadside/Actor.h"
#include "world/roadside/RoadBorderAudienceControler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float g_fRiderHeight = 0.4f;
constexpr float g_fSpectatorHeight = 1.4f;
// A rider at 5 km/h or faster whirrs at full volume.
constexpr float g_fFullWhirrSpeed = 1.388889f;
constexpr float g_fVelocitySmoothing = 0.1f;
// Half the side of the crowd query's cube, which therefore spans 60 along each axis.
constexpr float g_fCrowdCube = 30.0f;
constexpr float g_fRunningRange = 12.0f;
constexpr float g_fLevelStep = 0.05f;
constexpr float g_fWindFull = 20.0f;
constexpr float g_fHelicopterLow = 8.0f;
constexpr float g_fHelicopterSpan = 17.0f;
constexpr float g_fEngineRate = 44100.0f;
// Seconds over which an engine's pitch closes on its target.
constexpr float g_fPitchTime = 2.5f;

void fnArray(const Scene_CPoint3& _roPoint, float _afOut[3])
{
    _afOut[0] = _roPoint.x;
    _afOut[1] = _roPoint.y;
    _afOut[2] = _roPoint.z;
}

// Position of a speed between two bounds, held to 0..1. The bounds must differ, or the division
// has no meaning.
float fnRatio(float _fSpeed, float _fLow, float _fHigh)
{
    return std::clamp((_fSpeed - _fLow) / (_fHigh - _fLow), 0.0f, 1.0f);
}

} // namespace

float IRC2_fnEnginePitch(float _fSpeed, float _fHalfSlope)
{
    // The speeds (m/s) at which an engine idles and roars: 20 to 70 km/h on the flat, 8 to 40
    // uphill, 50 to 100 downhill.
    const float fFlat = fnRatio(_fSpeed, 5.555556f, 19.444445f);
    const float fUphill = fnRatio(_fSpeed, 2.222222f, 11.111112f);
    const float fDownhill = fnRatio(_fSpeed, 13.888889f, 27.777779f);
    constexpr float fFullSlope = 0.07f;
    const float fRatio = _fHalfSlope > 0.0f
                             ? fFlat + (fUphill - fFlat) * std::clamp(_fHalfSlope / fFullSlope, 0.0f, 1.0f)
                             : fDownhill + (fFlat - fDownhill) * std::clamp((_fHalfSlope + fFullSlope) / fFullSlope, 0.0f, 1.0f);
    return 0.6f + 0.6f * fRatio;
}

void IRC2_CSound::m_fn_vUpdateRace(float _fDt)
{
    m_fn_vUpdateCommentary();
    Scene_CCamera* poCamera = m_roScene.m_fn_poGetCamera();
    if (poCamera == nullptr || m_poDevice == nullptr)
        return;
    const Scene_CPoint3 oPosition = poCamera->GetWorldTranslate();
    // Set before the riders' channels are updated, because m_fn_fRiderPriority measures distances
    // from this member.
    m_oListener = oPosition;
    m_fn_vUpdateVehicles(_fDt);
    m_fn_vUpdateCrowd(oPosition);
    m_fn_vUpdateLevel(s_szRainSample, std::clamp(m_roScene.m_fn_fGetRain(), 0.0f, 1.0f), m_oVolumes.m_fPluieVol,
                      m_iRainChannel, m_fLastRain);
    // A wind speed of 10 gives level 0.5; 20 and above give 1.
    m_fn_vUpdateLevel(s_szWindSample, std::clamp(m_roScene.m_fn_fGetWindSpeed() / g_fWindFull, 0.0f, 1.0f),
                      m_oVolumes.m_fVentVol, m_iWindChannel, m_fLastWind);
    // Silent up to a camera height of 8, half volume at 16.5 and full from 25.
    if (m_iHelicopterChannel != -1)
        m_poDevice->SetSoundChannelVolume(
            m_iHelicopterChannel,
            m_oVolumes.m_fHelicoVol * m_fEffectVolume *
                std::clamp((m_roScene.m_fn_fGetCameraHeight() - g_fHelicopterLow) / g_fHelicopterSpan, 0.0f, 1.0f));
    // The listener, its velocity smoothed over a tenth of a second.
    const Scene_CPoint3 oDisplacement = oPosition - m_oPreviousListener;
    m_oPreviousListener = oPosition;
    if (_fDt > 0.0f)
        m_oListenerVelocity = (m_oListenerVelocity * g_fVelocitySmoothing + oDisplacement * _fDt) / (_fDt + g_fVelocitySmoothing);
    m_poAllocator->m_fn_vUpdate();
    float afPosition[3];
    float afVelocity[3];
    fnArray(oPosition, afPosition);
    fnArray(m_oListenerVelocity, afVelocity);
    const Scene_CPoint3 oForward = poCamera->GetWorldDirection().UnitVector();
    const Scene_CPoint3 oUp = poCamera->GetWorldUpVector().UnitVector();
    m_poDevice->SetListener(afPosition, afVelocity, oForward.x, oForward.y, oForward.z, oUp.x, oUp.y, oUp.z);
    // Comes after the channels and the listener have been set, so the device works on this frame's
    // values.
    m_poDevice->Update(_fDt);
    if (m_poCommentary)
        m_poCommentary->m_fn_vUpdate();
}

// The channel must be a live handle: callers test for -1 first. The source is always given zero
// velocity, even for a moving rider or vehicle. The volume is final, so callers multiply in the
// effect volume themselves.
void IRC2_CSound::m_fn_vPlaceChannel(int _iChannel, const Scene_CPoint3& _roPosition, float _fVolume)
{
    float afPosition[3];
    const float afZero[3] = {};
    fnArray(_roPosition, afPosition);
    m_poDevice->Set3DAttributes(_iChannel, afPosition, afZero);
    m_poDevice->PauseSound(_iChannel, 0);
    m_poDevice->SetSoundChannelVolume(_iChannel, _fVolume);
}

// Falls with the squared distance: 1 at the listener, 0.1 at 3 m. The added 1 keeps the division
// defined at distance zero.
float IRC2_CSound::m_fn_fRiderPriority(int _iRider) const
{
    const Scene_CPoint3 oOffset =
        m_roScene.m_fn_oGetRiderPosition(_iRider) + Scene_CPoint3(0.0f, 0.0f, g_fRiderHeight) - m_oListener;
    return 1.0f / (oOffset.SqrLength() + 1.0f);
}

// _iChannel is an index into m_aiRiderChannels, not a device handle. An index out of range, or a
// slot whose sample never started, is ignored.
void IRC2_CSound::m_fn_vAssignRider(int _iRider, int _iChannel)
{
    if (_iChannel < 0 || _iChannel >= s_iNumRiderChannels || m_aiRiderChannels[_iChannel] == -1)
        return;
    // A time factor of 0 mutes the rider, though the channel is still placed and unpaused.
    // Otherwise the volume grows with speed, reaching half at about 0.69 m/s.
    const float fVolume = m_roScene.m_fn_fGetTimeFactor() != 0.0f
                              ? std::clamp(m_roScene.m_fn_fGetRiderSpeed(_iRider) / g_fFullWhirrSpeed, 0.0f, 1.0f) *
                                    m_oVolumes.m_fCyclistVol * m_fEffectVolume
                              : 0.0f;
    m_fn_vPlaceChannel(m_aiRiderChannels[_iChannel],
                       m_roScene.m_fn_oGetRiderPosition(_iRider) + Scene_CPoint3(0.0f, 0.0f, g_fRiderHeight), fVolume);
}

void IRC2_CSound::m_fn_vUpdateVehicles(float _fDt)
{
    if (!m_roScene.m_fn_bAreVehiclesShown())
        return;
    // The sound slots and the scene's vehicles are counted separately; the smaller count keeps
    // both indexes valid.
    const int iCount = std::min(static_cast<int>(m_aoVehicles.size()), m_roScene.m_fn_iGetNumVehicles());
    for (int i = 0; i < iCount; ++i)
    {
        SVehicleSound& roSound = m_aoVehicles[i];
        if (roSound.m_iChannel == -1)
            continue;
        const IRC2_SSoundVehicle oVehicle = m_roScene.m_fn_oGetVehicle(i);
        const float fPitch = IRC2_fnEnginePitch(oVehicle.m_fSpeed, oVehicle.m_fHalfSlope);
        // Closes dt / 2.5 of the gap: a 0.05 s frame moves the pitch 2% of the way. The clamp
        // stops a long frame from overshooting the target and a negative one from moving away from
        // it.
        roSound.m_fPitch += (fPitch - roSound.m_fPitch) * (std::clamp(_fDt, 0.0f, g_fPitchTime) / g_fPitchTime);
        // Uses the target pitch, not the smoothed one, so loudness reacts at once: 0.8 of the
        // vehicle volume at pitch 0.6, 0.9 at 0.825, and full from 1.05.
        const float fVolume = m_oVolumes.m_fVehicleVol * m_fEffectVolume *
                              (0.8f + 0.2f * std::clamp((fPitch - 0.6f) / 0.45f, 0.0f, 1.0f));
        // The pitch scales a 44100 Hz base rate, so 1.2 plays at 52920 Hz.
        m_poDevice->SetFrequency(roSound.m_iChannel, static_cast<int>(roSound.m_fPitch * g_fEngineRate));
        m_fn_vPlaceChannel(roSound.m_iChannel, oVehicle.m_oPosition, fVolume);
    }
}

// Each channel given to a spectator is flagged, and the loops at the end silence the unflagged
// ones. Without audience data no flag is set, so everything goes quiet through the same path.
void IRC2_CSound::m_fn_vUpdateCrowd(const Scene_CPoint3& _roListener)
{
    bool abCrowdUsed[s_iNumCrowdChannels] = {};
    bool abSmallUsed[s_iNumCrowdChannels] = {};
    bool abRunningUsed[s_iNumRunningChannels] = {};
    RoadBorderAudienceControler* poAudience = m_roScene.m_fn_poGetAudience();
    Scene_CCamera* poCamera = m_roScene.m_fn_poGetCamera();
    if (poAudience != nullptr && poAudience->GetAudienceData() != nullptr && poAudience->GetAudienceQuadTree() != nullptr)
    {
        // The camera's culling becomes a cube around the listener for the query, then comes back.
        const Scene_CFrustum oSavedFrustum = poCamera->GetViewFrustum();
        // This is the race's own camera, so both the frustum and the active planes must be put
        // back. Any exit added between here and the restore would leave the cube on it.
        const unsigned uiSavedPlanes = poCamera->GetActivePlanes();
        Scene_CFrustum oCube;
        oCube.m_fLeft = -g_fCrowdCube;
        oCube.m_fRight = g_fCrowdCube;
        oCube.m_fTop = g_fCrowdCube;
        oCube.m_fBottom = -g_fCrowdCube;
        // A negative near plane extends the box behind the camera, so spectators out of view are
        // heard too.
        oCube.m_fNear = -g_fCrowdCube;
        oCube.m_fFar = g_fCrowdCube;
        oCube.m_bOrtho = true;
        poCamera->SetViewFrustum(oCube);
        poCamera->SetActivePlanes(Scene_CCamera::s_uiAllPlanes);
        QuadTree::VisibleList vecVisible;
        QuadTree::CollectVisible(poAudience->GetAudienceQuadTree()->GetRoot(), *poCamera, vecVisible);
        poCamera->SetViewFrustum(oSavedFrustum);
        poCamera->SetActivePlanes(uiSavedPlanes);
        // Must precede the cut to s_iMaxCrowdPairs, since the order decides which spectators
        // compete for channels.
        std::sort(vecVisible.begin(), vecVisible.end());
        const auto& roActors = poAudience->GetActors();
        int iCrowd = 0;
        int iSmall = 0;
        // Skipped entries count towards the 14. If all of them are type 1, seven get a channel,
        // the other seven are dropped and the other crowd stays silent.
        const int iPairs = std::min(static_cast<int>(vecVisible.size()), s_iMaxCrowdPairs);
        for (int i = 0; i < iPairs; ++i)
        {
            const std::uint32_t uiIndex = vecVisible[i].second;
            // The tree's indexes are checked against the actor list, whose entries can also be
            // null.
            if (uiIndex >= roActors.size() || roActors[uiIndex] == nullptr)
                continue;
            const AudienceActor& roActor = *roActors[uiIndex];
            const Scene_CPoint3 oPosition = roActor.GetTranslate() + Scene_CPoint3(0.0f, 0.0f, g_fSpectatorHeight);
            if (roActor.GetAudienceType() == 1)
            {
                if (iSmall >= s_iNumCrowdChannels || m_iNumSmallCrowdFiles == 0)
                    continue;
                // The slot is consumed even when its channel is -1: that spectator is silent
                // rather than handed to the next channel.
                abSmallUsed[iSmall] = true;
                if (m_aiSmallCrowdChannels[iSmall] != -1)
                    m_fn_vPlaceChannel(m_aiSmallCrowdChannels[iSmall], oPosition,
                                       m_oVolumes.m_fWidingPublicVol * m_fEffectVolume);
                ++iSmall;
            }
            else
            {
                if (iCrowd >= s_iNumCrowdChannels || m_iNumCrowdFiles == 0)
                    continue;
                abCrowdUsed[iCrowd] = true;
                if (m_aiCrowdChannels[iCrowd] != -1)
                    m_fn_vPlaceChannel(m_aiCrowdChannels[iCrowd], oPosition, m_oVolumes.m_fStaticPublicVol * m_fEffectVolume);
                ++iCrowd;
            }
        }
        m_fn_vUpdateRunning(_roListener, abRunningUsed);
    }
    // Paused loops keep their handles, so the next spectator in that slot resumes them without a
    // new start.
    for (int i = 0; i < s_iNumCrowdChannels; ++i)
    {
        if (!abCrowdUsed[i] && m_aiCrowdChannels[i] != -1)
            m_poDevice->PauseSound(m_aiCrowdChannels[i], 1);
        if (!abSmallUsed[i] && m_aiSmallCrowdChannels[i] != -1)
            m_poDevice->PauseSound(m_aiSmallCrowdChannels[i], 1);
    }
    // Runners' channels are released instead of paused. The next runner on the slot starts a new
    // play and so moves on to another file when there are several.
    for (int i = 0; i < s_iNumRunningChannels; ++i)
        if (!abRunningUsed[i] && m_aiRunningChannels[i] != -1)
        {
            m_poDevice->PauseSound(m_aiRunningChannels[i], 1);
            m_poDevice->StopSound(m_aiRunningChannels[i], 0.0f);
            m_aiRunningChannels[i] = -1;
        }
}

// The caller must have checked that the audience exists, and _pbRunningUsed must hold
// s_iNumRunningChannels entries. Runners are taken in list order, not by distance, until two
// within range have been found.
void IRC2_CSound::m_fn_vUpdateRunning(const Scene_CPoint3& _roListener, bool* _pbRunningUsed)
{
    RoadBorderAudienceControler* poAudience = m_roScene.m_fn_poGetAudience();
    int iPrevious = -1;
    int iTaken = 0;
    for (const auto& rpoActor : poAudience->GetRunningActors())
    {
        if (iTaken >= s_iNumRunningChannels || m_iNumRunningFiles == 0)
            break;
        AI* poAI = rpoActor ? rpoActor->GetAI() : nullptr;
        if (poAI == nullptr || poAI->m_fn_iGetState() != AudienceAIRunning::eRunning)
            continue;
        const Scene_CPoint3 oTranslate = rpoActor->GetTranslate();
        if ((oTranslate - _roListener).Length() > g_fRunningRange)
            continue;
        // The parity of the ID tends to keep a runner on the same channel between frames. A second
        // runner of equal parity takes the other one: IDs 4 and 6 get channels 0 and 1. With two
        // runners at most, this swap is enough to avoid a clash.
        int iChannel = poAI->GetID() & 1;
        if (iChannel == iPrevious)
            iChannel = 1 - iChannel;
        iPrevious = iChannel;
        // Counted before the channel is started, so a failed start still uses up one of the two
        // turns.
        ++iTaken;
        const float fVolume = m_oVolumes.m_fRunningPublicVol * m_fEffectVolume;
        if (m_aiRunningChannels[iChannel] == -1)
        {
            // Files are used in rotation and their names count from 1: with 3 files, a counter of
            // 4 gives index 1 and "PublicSolo2.ogg".
            const int iFile = s_iRunningCounter % m_iNumRunningFiles;
            ++s_iRunningCounter;
            char acName[32];
            std::snprintf(acName, sizeof(acName), "PublicSolo%d.ogg", iFile + 1);
            const int iStarted = m_fn_iStartPaused3D(acName);
            if (iStarted != -1)
            {
                // Each file begins at its own offset, so runners do not all start at the same
                // point: index 1 of 4 files starts at 6250.
                m_poDevice->SetSoundPosition(
                    iStarted, static_cast<unsigned>(static_cast<float>(iFile) / static_cast<float>(m_iNumRunningFiles) *
                                                    static_cast<float>(s_uiCopyOffset)));
                m_poDevice->SetSoundChannelVolume(iStarted, fVolume);
            }
            // A failed start leaves -1 here, so a later frame tries again, with the counter
            // already on the next file.
            m_aiRunningChannels[iChannel] = iStarted;
        }
        if (m_aiRunningChannels[iChannel] == -1)
            continue;
        _pbRunningUsed[iChannel] = true;
        m_fn_vPlaceChannel(m_aiRunningChannels[iChannel], oTranslate + Scene_CPoint3(0.0f, 0.0f, g_fSpectatorHeight), fVolume);
    }
}

// Compares with the last applied level, so slow drifts add up: after 0.50, a level of 0.54 is
// ignored and 0.56 is applied. The negated test also returns on a NaN level.
void IRC2_CSound::m_fn_vUpdateLevel(const char* _szName, float _fLevel, float _fVolume, int& _riChannel, float& _rfLast)
{
    if (!(std::fabs(_fLevel - _rfLast) > g_fLevelStep))
        return;
    if (_riChannel == -1)
        _riChannel = m_fn_iPlay2D(_szName, _fLevel);
    if (_riChannel != -1)
        m_poDevice->SetSoundChannelVolume(_riChannel, _fVolume * m_fEffectVolume * _fLevel);
    // Stored even if the play failed, so the next attempt waits for another change above 0.05
    // instead of repeating every frame.
    _rfLast = _fLevel;
}
