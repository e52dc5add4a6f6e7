// IRC2_CCameraManager: the race cameras as the client race object drives them: the followed
// rider, the camera mode and the distance to the followed rider. The camera manager's issue
// places the cameras; here each operation of the key table only chooses the mode.
#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

class IRC2_CCyclist;

// A camera at the roadside: its kind (1: before a stage camera point) and its spline position.
struct IRC2_SRoadsideCamera
{
    int m_iKind = 0;
    float m_fPosition = 0.0f;
};

class IRC2_CCameraManager
{
public:
    // The camera modes the race object reads.
    static constexpr int s_iModeRace = 0;
    static constexpr int s_iModeFree = 3;
    static constexpr int s_iModeNear = 4;
    static constexpr int s_iModeTelephoto = 6;
    static constexpr int s_iModeFreeLook = 7;
    static constexpr int s_iModeMotorbike = 8;
    static constexpr int s_iModeFixed = 9;
    static constexpr int s_iModeTen = 10;
    // The start shot: names and markers stay hidden while it runs.
    static constexpr int s_iModeStartShot = 11;
    static constexpr int s_iNumRacePresets = 4;

    // The followed rider; null when the race has none.
    IRC2_CCyclist* m_fn_poGetFollowedCyclist() const { return m_poFollowed; }
    void m_fn_vSetFollowedCyclist(IRC2_CCyclist* _poCyclist) { m_poFollowed = _poCyclist; }
    int m_fn_iGetMode() const { return m_iMode; }
    void m_fn_vSetMode(int _iMode) { m_iMode = _iMode; }
    float m_fn_fGetDistance() const { return m_fDistance; }

    // One step of the cameras (frame time; 0 places them without moving).
    void m_fn_vUpdate(float _fDt) { m_fLastDt = _fDt; }
    // The key table's operations.
    void m_fn_vResetRaceCamera() { m_iMode = s_iModeRace; }
    int m_fn_iNextRaceCameraPreset()
    {
        m_iMode = s_iModeRace;
        m_iPreset = (m_iPreset + 1) % s_iNumRacePresets;
        return m_iPreset;
    }
    void m_fn_vSetFreeLookCamera() { m_iMode = s_iModeFreeLook; }
    int m_fn_iNextMotorbikeCamera(int _iNumMotorbikes)
    {
        m_iMode = s_iModeMotorbike;
        m_iMotorbike = _iNumMotorbikes > 0 ? (m_iMotorbike + 1) % _iNumMotorbikes : -1;
        return m_iMotorbike;
    }
    int m_fn_iNextFixedCamera(int _iCamera)
    {
        m_iMode = s_iModeFixed;
        return _iCamera;
    }
    int m_fn_iGetRacePreset() const { return m_iPreset; }
    // The motorbike camera of one motorbike; the flag tells that the bike's node is hidden.
    void m_fn_vSetMotoCamera(int _iMotorbike, bool _bHidden)
    {
        m_iMode = s_iModeMotorbike;
        m_iMotorbike = _iMotorbike;
        m_bMotorbikeHidden = _bHidden;
    }
    int m_fn_bIsMotorbikeHidden() const { return m_bMotorbikeHidden; }
    // The race camera over the followed rider's group; the preset it uses.
    int m_fn_iSetGroupCamera()
    {
        m_iMode = s_iModeRace;
        return m_iPreset;
    }
    // Keeps the distance and angles of the race view for the next m_fn_vSetSavedRaceView.
    void m_fn_vSaveCamera()
    {
        m_fSavedDistance = m_fDistance;
        m_fSavedPitch = m_fPitch;
        m_fSavedYaw = m_fYaw;
    }
    // The free camera at a point looking at another.
    void m_fn_vSetFreeCamera(const float (&_afPosition)[3], const float (&_afLookAt)[3])
    {
        m_iMode = s_iModeFree;
        std::copy(std::begin(_afPosition), std::end(_afPosition), std::begin(m_afFreePosition));
        std::copy(std::begin(_afLookAt), std::end(_afLookAt), std::begin(m_afFreeLookAt));
    }
    const float* m_fn_pfGetFreePosition() const { return m_afFreePosition; }
    const float* m_fn_pfGetFreeLookAt() const { return m_afFreeLookAt; }
    // The spline position the final sprint's camera aims at.
    float m_fn_fGetFinalSprintTarget() const { return m_fFinalSprintTarget; }
    void m_fn_vSetFinalSprintTarget(float _fPosition) { m_fFinalSprintTarget = _fPosition; }
    int m_fn_iGetMotorbike() const { return m_iMotorbike; }

    // The values the best moments set; the cameras act on them.
    float m_fn_fGetZoom() const { return m_fZoom; }
    void m_fn_vSetZoom(float _fZoom) { m_fZoom = _fZoom; }
    // A mouse-wheel delta (a notch is 120): the near cameras (modes 3 and 4) zoom, within 1 to
    // 30; the others come nearer or go away.
    void m_fn_vZoom(int _iWheelDelta)
    {
        if (m_iMode == s_iModeFree || m_iMode == s_iModeNear)
            m_fZoom = std::clamp(m_fZoom * (1.0f + 0.05f * static_cast<float>(_iWheelDelta) / 120.0f), 1.0f, 30.0f);
        else
            m_fDistance += static_cast<float>(_iWheelDelta) * (-1.0f / 240.0f);
    }
    void m_fn_vRestoreBaseFrustum() { m_bBaseFrustum = 1; }
    int m_fn_bIsBaseFrustum() const { return m_bBaseFrustum; }
    void m_fn_vSetView(float _fDistance, float _fPitch, float _fYaw)
    {
        m_fDistance = _fDistance;
        m_fPitch = _fPitch;
        m_fYaw = _fYaw;
    }
    float m_fn_fGetPitch() const { return m_fPitch; }
    float m_fn_fGetYaw() const { return m_fYaw; }
    // Camera mode 0 with the distance and angles kept before the show.
    void m_fn_vSetSavedRaceView()
    {
        m_iMode = s_iModeRace;
        m_fDistance = m_fSavedDistance;
        m_fPitch = m_fSavedPitch;
        m_fYaw = m_fSavedYaw;
    }
    std::vector<IRC2_SRoadsideCamera>& m_fn_roGetRoadsideCameras() { return m_vecRoadside; }
    int m_fn_iGetRoadsideCamera() const { return m_iRoadside; }
    void m_fn_vSetRoadsideCamera(int _iIndex)
    {
        m_iMode = s_iModeFixed;
        m_iRoadside = _iIndex;
    }

private:
    IRC2_CCyclist* m_poFollowed = nullptr;
    int m_iMode = s_iModeRace;
    int m_iPreset = 0;
    int m_iMotorbike = -1;
    float m_fDistance = 10.0f;
    float m_fLastDt = 0.0f;
    float m_fZoom = 1.0f;
    int m_bBaseFrustum = 1;
    float m_fPitch = 0.0f;
    float m_fYaw = 0.0f;
    float m_fSavedDistance = 10.0f;
    float m_fSavedPitch = 0.0f;
    float m_fSavedYaw = 0.0f;
    std::vector<IRC2_SRoadsideCamera> m_vecRoadside;
    int m_iRoadside = -1;
    int m_bMotorbikeHidden = 0;
    float m_afFreePosition[3] = {};
    float m_afFreeLookAt[3] = {};
    float m_fFinalSprintTarget = 0.0f;
};
