// A race team's zones.
#include "race/server/Team.h"

#include "core/basic/Assert.h"

// Zones fill a fixed table in call order; an eighth one is reported and dropped.
void IRS2_CTeam::m_fn_vAddZone(float _fStart, float _fLength, float _fValue)
{
    if (VZ_CHECK(m_iNumZones < s_iMaxZones, "a team with more than 7 zones"))
        m_aoZones[m_iNumZones++] = {_fStart, _fLength, _fValue};
}
