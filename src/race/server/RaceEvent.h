// IRS2_CEvent: one in-race event of the current frame (an attack, a fall, a flat tyre, an
// abandon...), queued on the race and handed over at the end of the frame.
#pragma once

#include <cstdint>

class IRS2_CAbstractCyclist;

// Event types are below this.
constexpr int InRaceServer_eEventNumber = 21;
// Events one frame can queue.
constexpr int MAX_EVENTS = 200;
constexpr int IRS2_EVENT_MAX_ARGUMENTS = 10;

// Event types the race server queues.
enum IRS2_EEventType
{
    IRS2_eEventType_Attack = 2,
    IRS2_eEventType_Fall = 4,
    IRS2_eEventType_Checkpoint = 7,
    IRS2_eEventType_Bus = 8,
    IRS2_eEventType_FlatTire = 14,
    IRS2_eEventType_WarnRaton = 20,
};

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
