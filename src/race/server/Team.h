// IRS2_CTeam: a team of the race: its riders in roster order, its nine strategic groups (the
// cells of its race strategy, which the tactics fill) and the road zones its strategy marks,
// which its riders ask about.
#pragma once

#include "race/server/StrategicGroup.h"

class IRS2_CAbstractCyclist;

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
    static constexpr int s_iNumStrategicGroups = 9;
    static constexpr int s_iMaxCyclists = 10;

    // Adds a zone; a full table is reported and left as it is.
    void m_fn_vAddZone(float _fStart, float _fLength, float _fValue);
    int m_fn_iGetNumZones() const { return m_iNumZones; }
    const IRS2_STeamZone& m_fn_roGetZone(int _iIndex) const { return m_aoZones[_iIndex]; }

    // A strategic group, 0..8; null (reported) outside.
    IRS2_CStrategicGroup* m_fn_poGetStrategicGroup(int _iIndex);
    int m_fn_iGetNumStrategicGroups() const { return s_iNumStrategicGroups; }

    // The riders in roster order, 0..9; null for an empty place, and (reported) outside.
    IRS2_CAbstractCyclist* m_fn_poGetCyclist(int _iIndex) const;
    void m_fn_vSetCyclist(int _iIndex, IRS2_CAbstractCyclist* _poCyclist);

private:
    IRS2_CStrategicGroup m_aoStrategicGroups[s_iNumStrategicGroups];
    IRS2_STeamZone m_aoZones[s_iMaxZones];
    int m_iNumZones = 0;
    IRS2_CAbstractCyclist* m_apoRoster[s_iMaxCyclists] = {};
};
