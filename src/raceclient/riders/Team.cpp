// A team of the race client: its riders and their race order.
#include "raceclient/riders/Team.h"

#include "core/basic/Assert.h"
#include "raceclient/riders/Cyclist.h"
#include "scene/Texture.h"

IRC2_CTeam::IRC2_CTeam(int _iTeamID) : m_iTeamID(_iTeamID)
{
}

bool IRC2_CTeam::m_fn_bAddCyclist(IRC2_CCyclist* _poCyclist)
{
    if (!_poCyclist || m_iNumCyclists >= DEF_ROSTER_MAX_CYCLIST)
        return false;
    // The index given to the rider is the slot he is stored in, so m_fn_poGetCyclist finds him
    // again by it. A refused rider's index is not touched here.
    _poCyclist->m_fn_vSetIndexInTeam(m_iNumCyclists);
    m_apoCyclists[m_iNumCyclists++] = _poCyclist;
    return true;
}

IRC2_CCyclist* IRC2_CTeam::m_fn_poGetCyclist(int _iIndex) const
{
    // The clamping below needs at least one rider, since the upper bound would otherwise be -1.
    if (!VZ_CHECK(m_iNumCyclists > 0, "_iMin<=_iMax"))
        return nullptr;
    if (_iIndex < 1)
        return m_apoCyclists[0];
    if (_iIndex >= m_iNumCyclists - 1)
        return m_apoCyclists[m_iNumCyclists - 1];
    return m_apoCyclists[_iIndex];
}

void IRC2_CTeam::m_fn_vAddSortedCyclist(const IRC2_CCyclist* _poCyclist)
{
    // Riders are appended in call order, so the list is in race order only because the group
    // formation adds them from the head backwards.
    m_vecSorted.push_back(_poCyclist->m_fn_iGetIndexInTeam());
}

int IRC2_CTeam::m_fn_iGetSortedCyclistIndex(int _iIndex) const
{
    return _iIndex >= 0 && _iIndex < m_fn_iGetNumSortedCyclists() ? m_vecSorted[static_cast<std::size_t>(_iIndex)] : -1;
}
