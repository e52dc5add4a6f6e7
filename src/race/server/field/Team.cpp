// A race team's riders, zones, strategic groups and roster.
#include "race/server/field/Team.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

namespace {

// What an empty team's rank extremes read: no rider is ranked yet.
constexpr int TEAM_EMPTY_MIN_RANK = INT_MAX;
// The extremes start the wrong way round so that the first rank replaces both: for 12, the minimum
// of INT_MAX and 12 and the maximum of -INT_MAX and 12 are both 12.
constexpr int TEAM_EMPTY_MAX_RANK = -INT_MAX;

} // namespace

IRS2_CTeam::IRS2_CTeam()
{
    m_fn_vReset();
}

// The name, team index, row key, relay time and strategic groups are not touched here.
void IRS2_CTeam::m_fn_vReset()
{
    IRS2_CGroup::m_fn_vInit(m_apoMembers, s_iMaxCyclists);
    std::fill(std::begin(m_apoMembers), std::end(m_apoMembers), nullptr);
    std::fill(std::begin(m_apoRoster), std::end(m_apoRoster), nullptr);
    std::fill(std::begin(m_aiMinRanks), std::end(m_aiMinRanks), TEAM_EMPTY_MIN_RANK);
    std::fill(std::begin(m_aiMaxRanks), std::end(m_aiMaxRanks), TEAM_EMPTY_MAX_RANK);
    m_iNumZones = 0;
    m_iLeaderTypeMask = 0;
}


// The count is also the next free slot: the seventh zone goes to index 6, and an eighth is
// dropped.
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

// A place inside the range can still be null, so callers must test the result.
IRS2_CAbstractCyclist* IRS2_CTeam::m_fn_poGetCyclist(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < s_iMaxCyclists, "roster position out of the team"))
        return nullptr;
    return m_apoRoster[_iIndex];
}

// Changes the roster only; the member list and rank extremes come from m_fn_vAddCyclist.
void IRS2_CTeam::m_fn_vSetCyclist(int _iIndex, IRS2_CAbstractCyclist* _poCyclist)
{
    if (VZ_CHECK(_iIndex >= 0 && _iIndex < s_iMaxCyclists, "roster position out of the team"))
        m_apoRoster[_iIndex] = _poCyclist;
}
