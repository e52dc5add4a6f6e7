// GM2_CRoster: the riders one team sends to one race, at most DEF_ROSTER_MAX_CYCLIST cyclist
// keys in roster order. A plain value: built on the stack, copied whole, handed to the roster
// signals, whose answers are copies too.
#pragma once

constexpr int DEF_ROSTER_MAX_CYCLIST = 9;

class GM2_CRoster
{
public:
    GM2_CRoster() = default;

    void m_fn_vClear() { m_iNumCyclists = 0; }
    int m_fn_iGetNumCyclists() const { return m_iNumCyclists; }

    // The key at that place; -1 outside the roster (an index past the count is reported).
    int m_fn_iGetCyclist(int _iIndex) const;
    // True when one of the riders has that key.
    bool m_fn_bIsCyclistInRoster(int _iCyclistId) const;
    // Appends the rider; a key below 1 or a tenth rider is reported and refused. The second
    // argument is what callers hand over (0 or the database) and is not used: the rider's name
    // in the report comes from the game database.
    void m_fn_vAddCyclist(int _iCyclistId, const void* _pUnused = nullptr);
    // Removes every entry of that key, keeping the others in order; an absent key is no fault.
    void m_fn_vRemoveCyclist(int _iCyclistId);

    // Cyclist keys in roster order; only the first m_iNumCyclists mean anything.
    int m_aiCyclists[DEF_ROSTER_MAX_CYCLIST] = {};
    int m_iNumCyclists = 0;
};
