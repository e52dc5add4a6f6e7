// IRS2_CTeam: a team of the race; here, the road zones its strategy marks, which its riders
// ask about.
#pragma once

struct IRS2_STeamZone
{
    float m_fStart = 0.0f;
    float m_fLength = 0.0f;
    float m_fValue = 0.0f;
};

class IRS2_CTeam
{
public:
    static constexpr int s_iMaxZones = 7;

    // Adds a zone; a full table is reported and left as it is.
    void m_fn_vAddZone(float _fStart, float _fLength, float _fValue);
    int m_fn_iGetNumZones() const { return m_iNumZones; }
    const IRS2_STeamZone& m_fn_roGetZone(int _iIndex) const { return m_aoZones[_iIndex]; }

private:
    IRS2_STeamZone m_aoZones[s_iMaxZones];
    int m_iNumZones = 0;
};
