// Monotonic clocks: the millisecond tick the game counts with, the seconds the game clock
// counts with and a fine counter for profiling.
#pragma once

#include <cstdint>

// Milliseconds since the process started, wrapping at 2^32 like the multimedia clock it replaces.
std::uint32_t Plat_fnGetTimeMs();

// Seconds since the process started, from the same start. A double: a float of hours of
// uptime no longer tells milliseconds apart.
double Plat_fnGetSeconds();

// Puts a clock of the caller's (seconds, counted from its own start) in place of the machine's
// for the two clocks above, so that a test harness can make a run's time stand still within a
// frame; null gives the machine's back.
void Plat_fnSetSecondsSource(double (*_pfnSeconds)(void*), void* _poContext);

// A monotonic counter in ticks of Plat_fnGetPerformanceFrequency() per second.
std::int64_t Plat_fnGetPerformanceCounter();
std::int64_t Plat_fnGetPerformanceFrequency();
