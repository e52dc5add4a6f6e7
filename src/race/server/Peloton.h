// IRS2_CPeloton: a road group of the race, its riders in road order from its head. This holds
// what the riders ask of their group; the group logic of the tactics grows it.
#pragma once

class IRS2_CAbstractCyclist;

class IRS2_CPeloton
{
public:
    static constexpr int s_iMaxCyclists = 200;

    void m_fn_vClear() { m_iNumCyclists = 0; }
    // Appends a rider behind the others; a full group is reported and left as it is.
    void m_fn_vAddCyclist(IRS2_CAbstractCyclist* _poCyclist);
    int m_fn_iGetNumCyclists() const { return m_iNumCyclists; }
    IRS2_CAbstractCyclist* m_fn_poGetCyclist(int _iIndex) const;
    // The first rider, null for an empty group.
    IRS2_CAbstractCyclist* m_fn_poGetHead() const { return m_iNumCyclists > 0 ? m_apoCyclists[0] : nullptr; }
    IRS2_CAbstractCyclist* m_fn_poGetLast() const { return m_iNumCyclists > 0 ? m_apoCyclists[m_iNumCyclists - 1] : nullptr; }

    // What the group logic writes for the riders' forces and power: the group's index from the
    // head of the race, the end of its relay line, how hard it keeps the ideal line (a factor,
    // reached over a depth behind its head when the depth is positive), how strongly it forms
    // echelons (0..1), and the lowest and highest capacity of its riders.
    int m_iIndex = 0;
    IRS2_CAbstractCyclist* m_poLineEnd = nullptr;
    float m_fLineFactor = 1.0f;
    float m_fLineDepth = 0.0f;
    float m_fEchelonIntensity = 0.0f;
    float m_fMinCapacity = 0.0f;
    float m_fMaxCapacity = 0.0f;

private:
    IRS2_CAbstractCyclist* m_apoCyclists[s_iMaxCyclists] = {};
    int m_iNumCyclists = 0;
};
