// IRS2_CStrategicGroup: a team's working unit in the race, one leader and the teammates who
// work for him, with the tactic and effort factor of the leader's decision. Every race team
// owns nine; the tactics fill them, decide for their leaders and lock them for a number of
// five-second steps, which keeps a group and its members out of the periodic rebuild.
#pragma once

#include "race/common/AITypes.h"

class IRS2_CAbstractCyclist;
class IRS2_CStrategicGroup;

// A rider's membership of a strategic group of its team: the in-locked-group flag, the group
// (none when it has none) and the rider the record belongs to. Groups link to these records.
struct IRS2_SStrategicGroupMember
{
    int m_iValue = 0;
    IRS2_CStrategicGroup* m_poGroup = nullptr;
    IRS2_CAbstractCyclist* m_poCyclist = nullptr;
};

class IRS2_CStrategicGroup
{
public:
    static constexpr int MAX_CYCLISTS = 9;

    IRS2_CStrategicGroup();
    virtual ~IRS2_CStrategicGroup() = default;

    // The leader comes first, then the teammates; each member's record links back here.
    IRS2_SStrategicGroupMember* m_fn_vSetLeader(IRS2_SStrategicGroupMember* _poMember);
    void m_fn_vAddTeammate(IRS2_SStrategicGroupMember* _poMember);
    IRS2_SStrategicGroupMember* m_fn_poGetLeader() const { return m_poLeader; }
    // The leader's rider, none without a leader.
    IRS2_CAbstractCyclist* m_fn_poGetLeaderCyclist() const { return m_poLeader ? m_poLeader->m_poCyclist : nullptr; }
    IRS2_SStrategicGroupMember* m_fn_poGetTeammate(int _iIndex) const;
    int m_fn_iGetNumTeammates() const { return m_iNumCyclists; }
    // Empties the group (no leader, no teammates, reserve 10, no tactic); the lock stays.
    void m_fn_vClear();

    // Locks the group for a number of five-second steps (0 unlocks); the members' in-locked-group
    // flags follow when the lock changes, or always when forced.
    void m_fn_vActivate(int _iLockTime, int _bForce);
    void m_fn_vDecreaseDuration(int _iSteps);
    // Unlocks the group and clears its members' flags; the members stay.
    void m_fn_vReset();
    bool m_fn_bIsLocked() const { return m_bLocked != 0; }
    int m_fn_iGetLockTime() const { return m_iLockTime; }

    int m_fn_eGetTactic() const { return m_eTactic; }
    void m_fn_vSetTactic(int _eTactic) { m_eTactic = _eTactic; }
    float m_fn_fGetEffortFactor() const { return m_fEffortFactor; }
    void m_fn_vSetEffortFactor(float _fFactor) { m_fEffortFactor = _fFactor; }
    int m_fn_iGetReserveValue() const { return m_iReserveValue; }

private:
    // Copies the locked value into the in-locked-group flag of every member.
    void m_fn_vCopyLockToMembers();

    float m_fEffortFactor = 1.0f;
    int m_eTactic = eAI_Tactic_NotInitialized;
    int m_iReserveValue = 10;
    int m_bLocked = 0;
    int m_iLockTime = 0;
    int m_iNumCyclists = 0;
    IRS2_SStrategicGroupMember* m_apoTeammates[MAX_CYCLISTS] = {};
    IRS2_SStrategicGroupMember* m_poLeader = nullptr;
};
