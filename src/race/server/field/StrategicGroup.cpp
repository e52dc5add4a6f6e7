// A team's strategic group: its members and its lock.
#include "race/server/field/StrategicGroup.h"

#include "core/basic/Assert.h"

IRS2_CStrategicGroup::IRS2_CStrategicGroup()
{
    m_fn_vReset();
}

// A null leader is accepted and leaves the group without one, but m_fn_vAddTeammate then asserts.
IRS2_SStrategicGroupMember* IRS2_CStrategicGroup::m_fn_vSetLeader(IRS2_SStrategicGroupMember* _poMember)
{
    VZ_ASSERT(m_iNumCyclists == 0, "should set leader before adding teammates");
    m_poLeader = _poMember;
    if (_poMember)
        _poMember->m_poGroup = this;
    return _poMember;
}

void IRS2_CStrategicGroup::m_fn_vAddTeammate(IRS2_SStrategicGroupMember* _poMember)
{
    VZ_ASSERT(m_poLeader != nullptr && _poMember != m_poLeader, "should set leader before adding teammates");
    // A tenth teammate has no slot: it is reported and stays out of the group.
    if (!VZ_CHECK(_poMember != nullptr && m_iNumCyclists < MAX_CYCLISTS, "too many teammates in strategic group"))
        return;
    m_apoTeammates[m_iNumCyclists++] = _poMember;
    _poMember->m_poGroup = this;
}

IRS2_SStrategicGroupMember* IRS2_CStrategicGroup::m_fn_poGetTeammate(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < m_iNumCyclists, "teammate index out of the strategic group"))
        return nullptr;
    return m_apoTeammates[_iIndex];
}

// Old teammate pointers stay in the table, and the zero count keeps them from being read. To clear
// the members' flags too, call m_fn_vReset first, while the group still knows its members.
void IRS2_CStrategicGroup::m_fn_vClear()
{
    m_iNumCyclists = 0;
    m_iReserveValue = 10;
    m_poLeader = nullptr;
    m_eTactic = eAI_Tactic_NotInitialized;
}

void IRS2_CStrategicGroup::m_fn_vCopyLockToMembers()
{
    if (m_poLeader)
        m_poLeader->m_iValue = m_bLocked;
    for (int i = 0; i < m_iNumCyclists; ++i)
        m_apoTeammates[i]->m_iValue = m_bLocked;
}

// Forcing matters when members joined after the lock was set: the state does not change, so their
// flags would otherwise stay as they were.
void IRS2_CStrategicGroup::m_fn_vActivate(int _iLockTime, int _bForce)
{
    const int bWasLocked = m_bLocked;
    m_iLockTime = _iLockTime;
    m_bLocked = m_iLockTime > 0 ? 1 : 0;
    if (m_bLocked != bWasLocked || _bForce)
        m_fn_vCopyLockToMembers();
}

// With 2 steps left, one step leaves 1 and the lock holds; the next reaches 0, unlocks and copies
// the change to the members. An unlocked group's time may run below zero, and m_fn_vActivate
// overwrites it.
void IRS2_CStrategicGroup::m_fn_vDecreaseDuration(int _iSteps)
{
    const int bWasLocked = m_bLocked;
    m_iLockTime -= _iSteps;
    m_bLocked = m_iLockTime > 0 ? 1 : 0;
    if (m_bLocked != bWasLocked)
        m_fn_vCopyLockToMembers();
}

void IRS2_CStrategicGroup::m_fn_vReset()
{
    m_iLockTime = 0;
    m_bLocked = 0;
    m_fn_vCopyLockToMembers();
}
