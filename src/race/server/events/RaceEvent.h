// In-race events: IRS2_CEvent, one event of the current frame (an attack, a fall, a flat tyre,
// an abandon...), queued on the race and handed over at the end of the frame; and
// IRS2_CEventStack, which gathers the attacks and the falls that happen together at one place
// and tells the game about them once, four seconds after the first.
#pragma once

#include "race/common/RaceEventRecord.h"

#include <cstdint>

class IRS2_CAbstractCyclist;
class IRS2_CAbstractRace;

// Events one frame can queue.
constexpr int MAX_EVENTS = 200;

// A position as 16.16 fixed point; it must lie strictly within +-32767 (0, reported, else).
std::int32_t fn_iMake1616Fromf32(float _fValue);

struct IRS2_CEvent
{
    std::int8_t m_iType = 0;
    IRS2_CAbstractCyclist* m_poCyclist = nullptr;
    // For a cyclist's event: 0 its position from the spline's start in 16.16 fixed point,
    // 1 a cyclist id (usually its own).
    std::int32_t m_aiArguments[IRS2_EVENT_MAX_ARGUMENTS] = {};
    std::int32_t m_iNumArguments = 0;
    // The sound event played when the event is released, or -1.
    std::int32_t m_iSubType = -1;
};

class IRS2_CEventStack
{
public:
    static constexpr int s_iNumLists = 2;
    static constexpr int s_iNumEntries = 180;
    // Events merge into an entry of this age at most, this close (spline units).
    static constexpr float s_fMergeTime = 4.0f;
    static constexpr float s_fMergeDistance = 30.0f;
    // An entry is released at this age.
    static constexpr float s_fReleaseAge = 4.0f;

    explicit IRS2_CEventStack(IRS2_CAbstractRace* _poRace) : m_poRace(_poRace) {}

    // Merges an attack or a fall into a recent entry at its place, or opens an entry for it;
    // true when it was taken.
    bool m_fn_bAdd(const IRS2_CEvent& _roEvent);
    // Ages the entries; those four seconds old are told to the game and freed.
    void m_fn_vTick(float _fDt);

    float m_fn_fGetClock() const { return m_fClock; }
    int m_fn_iGetNumEntries(int _iList) const { return m_aiNumEntries[_iList]; }
    const IRS2_CEventStackEntry& m_fn_roGetEntry(int _iList, int _iIndex) const { return m_aaoEntries[_iList][_iIndex]; }

private:
    // Names the rider in the entry's message when he is one the game names.
    void m_fn_vAddCyclistID(IRS2_CEventStackEntry& _roEntry, IRS2_CAbstractCyclist* _poCyclist) const;
    void m_fn_vRelease(int _iList, int _iIndex);

    IRS2_CEventStackEntry m_aaoEntries[s_iNumLists][s_iNumEntries];
    // Whether an entry is in use: an entry opened while the clock still reads 0 is in use too.
    bool m_aabInUse[s_iNumLists][s_iNumEntries] = {};
    int m_aiNumEntries[s_iNumLists] = {};
    float m_fClock = 0.0f;
    IRS2_CAbstractRace* m_poRace;
};
