// A race team's zones, strategic groups and roster.
#include "race/server/Team.h"

#include "core/basic/Assert.h"

void IRS2_CTeam::m_fn_vAddZone(float _fStart, float _fLength, float _fValue)
{
    if (VZ_CHECK(m_iNumZones < s_iMaxZones, "a team with more than 7 zones"))
        m_aoZones[m_iNumZones++] = {_fStart, _fLength, _fValue};
}

IRS2_CStrategicGroup* IRS2_CTeam::m_fn_poGetStrategicGroup(int _iIndex)
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < s_iNumStrategicGroups, "strategic group index out of the team"))
        return nullptr;
    return &m_aoStrategicGroups[_iIndex];
}

IRS2_CAbstractCyclist* IRS2_CTeam::m_fn_poGetCyclist(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < s_iMaxCyclists, "roster position out of the team"))
        return nullptr;
    return m_apoRoster[_iIndex];
}

void IRS2_CTeam::m_fn_vSetCyclist(int _iIndex, IRS2_CAbstractCyclist* _poCyclist)
{
    if (VZ_CHECK(_iIndex >= 0 && _iIndex < s_iMaxCyclists, "roster position out of the team"))
        m_apoRoster[_iIndex] = _poCyclist;
}
