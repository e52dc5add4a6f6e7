// IRC2_CCameraManager: the race cameras as the client race object drives them: the followed
// rider, the camera mode and the distance to the followed rider. The camera manager's issue
// places the cameras; here each operation of the key table only chooses the mode.
#pragma once

class IRC2_CCyclist;

class IRC2_CCameraManager
{
public:
    // The camera modes the race object reads.
    static constexpr int s_iModeRace = 0;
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
    int m_fn_iGetMotorbike() const { return m_iMotorbike; }

private:
    IRC2_CCyclist* m_poFollowed = nullptr;
    int m_iMode = s_iModeRace;
    int m_iPreset = 0;
    int m_iMotorbike = -1;
    float m_fDistance = 10.0f;
    float m_fLastDt = 0.0f;
};
