// What the machine is: memory, the processor's clock rate and identification, the processors
// the program may run on. Each answer comes through a replaceable set of calls, so tests can
// give the machine they need.
#pragma once

#include <cstdint>

struct Plat_SSystemCalls
{
    // Physical memory in bytes.
    std::uint64_t (*m_pfnGetTotalMemory)();
    // A monotonic counter and its ticks per second (0: no counter).
    std::uint64_t (*m_pfnGetCounterFrequency)();
    std::uint64_t (*m_pfnReadCounter)();
    // The processor's time-stamp counter (cycles).
    std::uint64_t (*m_pfnReadTimeStamp)();
    // The processor identification instruction: leaf → eax, ebx, ecx, edx; false when the
    // processor has none or not that leaf.
    bool (*m_pfnIdentify)(unsigned _uiLeaf, std::uint32_t _auiRegisters[4]);
    // The processors the program may run on and those the system has, one bit each (the first 64).
    bool (*m_pfnGetAffinity)(std::uint64_t* _puiProcessMask, std::uint64_t* _puiSystemMask);
    // The initial APIC identifier of a processor, -1 when the system does not say.
    int (*m_pfnGetApicId)(int _iProcessor);
};

// The calls in use, and a way to replace them (answers the previous set).
const Plat_SSystemCalls& Plat_fnGetSystemCalls();
Plat_SSystemCalls Plat_fnSetSystemCalls(const Plat_SSystemCalls& _roCalls);
// The machine's own calls.
Plat_SSystemCalls Plat_fnGetMachineSystemCalls();

// Physical memory in MB.
unsigned Plat_fnGetTotalMemoryMB();
// The processor's clock rate in MHz: time-stamp cycles over at least 10 ms of the counter;
// 0 without a counter.
unsigned Plat_fnMeasureProcessorMHz();
// The vendor text of the identification ("GenuineIntel", "AuthenticAMD"), "" without one.
void Plat_fnGetProcessorVendor(char _szVendor[13]);
