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

    // Cyclist keys in roster order; only the first m_iNumCyclists mean anything.
    int m_aiCyclists[DEF_ROSTER_MAX_CYCLIST] = {};
    int m_iNumCyclists = 0;
};
