// The machine's answers: sysconf, the monotonic clock, the identification instruction and the
// scheduler's affinity.
#include "platform/System.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sched.h>
#include <string>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace {

// Answers questions about the machine through a table of function pointers. The functions in the
// anonymous namespace fill that table from the operating system and the processor, and fnCalls
// holds the one set in use for the whole program. The memory, clock rate and vendor queries go
// through that set, so replacing it changes their answers too.
std::uint64_t fnTotalMemory()
{
    const long lPages = sysconf(_SC_PHYS_PAGES);
    const long lPageSize = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 for what it cannot tell, so both values are checked before they turn
    // unsigned.
    return lPages > 0 && lPageSize > 0 ? std::uint64_t(lPages) * std::uint64_t(lPageSize) : 0;
}

std::uint64_t fnCounterFrequency()
{
    // fnReadCounter counts nanoseconds, so the two must change together.
    return 1000000000;
}

std::uint64_t fnReadCounter()
{
    timespec oNow{};
    clock_gettime(CLOCK_MONOTONIC, &oNow);
    return std::uint64_t(oNow.tv_sec) * 1000000000u + std::uint64_t(oNow.tv_nsec);
}

std::uint64_t fnReadTimeStamp()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return 0;
#endif
}

bool fnIdentify(unsigned _uiLeaf, std::uint32_t _auiRegisters[4])
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned uiA = 0, uiB = 0, uiC = 0, uiD = 0;
    // A leaf the processor lacks gives 0 here, and the caller's registers stay untouched.
    if (__get_cpuid(_uiLeaf, &uiA, &uiB, &uiC, &uiD) == 0)
        return false;
    _auiRegisters[0] = uiA;
    _auiRegisters[1] = uiB;
    _auiRegisters[2] = uiC;
    _auiRegisters[3] = uiD;
    return true;
#else
    (void)_uiLeaf;
    (void)_auiRegisters;
    return false;
#endif
}

bool fnGetAffinity(std::uint64_t* _puiProcessMask, std::uint64_t* _puiSystemMask)
{
    cpu_set_t oSet;
    CPU_ZERO(&oSet);
    if (sched_getaffinity(0, sizeof oSet, &oSet) != 0)
        return false;
    *_puiProcessMask = 0;
    for (int i = 0; i < 64; ++i)
        if (CPU_ISSET(i, &oSet))
            *_puiProcessMask |= std::uint64_t(1) << i;
    // Four processors give (1 << 4) - 1 = 0xF. From 64 on the mask is all ones, as shifting a
    // 64-bit value by 64 is undefined; a failed count is taken as one processor.
    const long lCount = sysconf(_SC_NPROCESSORS_CONF);
    *_puiSystemMask = lCount >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << (lCount > 0 ? lCount : 1)) - 1;
    return true;
}

// From the "processor" and "apicid" lines of /proc/cpuinfo.
int fnGetApicId(int _iProcessor)
{
    std::ifstream oFile("/proc/cpuinfo");
    std::string strLine;
    // Remembers which processor's block is being read, since its "apicid" line does not repeat the
    // number.
    int iProcessor = -1;
    while (std::getline(oFile, strLine))
    {
        const std::size_t uiColon = strLine.find(':');
        if (uiColon == std::string::npos)
            continue;
        // Drops the tabs that pad the key before the colon, so the comparisons below can be exact.
        const std::string strKey = strLine.substr(0, strLine.find_last_not_of(" \t", uiColon - 1) + 1);
        const char* szValue = strLine.c_str() + uiColon + 1;
        if (strKey == "processor")
            iProcessor = std::atoi(szValue);
        else if (strKey == "apicid" && iProcessor == _iProcessor)
            return std::atoi(szValue);
    }
    return -1;
}

Plat_SSystemCalls& fnCalls()
{
    // Filled at the first call, so it is ready however early that comes.
    static Plat_SSystemCalls s_oCalls = Plat_fnGetMachineSystemCalls();
    return s_oCalls;
}

} // namespace

Plat_SSystemCalls Plat_fnGetMachineSystemCalls()
{
    return Plat_SSystemCalls{&fnTotalMemory, &fnCounterFrequency, &fnReadCounter, &fnReadTimeStamp,
                             &fnIdentify,    &fnGetAffinity,      &fnGetApicId};
}

const Plat_SSystemCalls& Plat_fnGetSystemCalls()
{
    return fnCalls();
}

Plat_SSystemCalls Plat_fnSetSystemCalls(const Plat_SSystemCalls& _roCalls)
{
    // A copy, as fnCalls gives a reference that the next line overwrites; passing it back restores
    // the former set.
    const Plat_SSystemCalls oOld = fnCalls();
    fnCalls() = _roCalls;
    return oOld;
}

unsigned Plat_fnGetTotalMemoryMB()
{
    return unsigned(fnCalls().m_pfnGetTotalMemory() >> 20);
}

unsigned Plat_fnMeasureProcessorMHz()
{
    const Plat_SSystemCalls& roCalls = fnCalls();
    const std::uint64_t uiFrequency = roCalls.m_pfnGetCounterFrequency();
    if (uiFrequency == 0)
        return 0;
    // At least one tick, or the loop below would not run and no time would pass. At 1000000000
    // ticks per second this is 10000000.
    const std::uint64_t uiMinimumTicks = uiFrequency / 100 > 0 ? uiFrequency / 100 : 1; // 10 ms
    const std::uint64_t uiCounterStart = roCalls.m_pfnReadCounter();
    const std::uint64_t uiCyclesStart = roCalls.m_pfnReadTimeStamp();
    std::uint64_t uiCounterEnd = uiCounterStart;
    // Waits busily, so the counter of a replaced set has to advance for this to end.
    while (uiCounterEnd - uiCounterStart < uiMinimumTicks)
        uiCounterEnd = roCalls.m_pfnReadCounter();
    const std::uint64_t uiCycles = roCalls.m_pfnReadTimeStamp() - uiCyclesStart;
    // Cycles per microsecond are MHz: 30000000 cycles over 10000 microseconds give 3000.
    const double dMicroseconds = double(uiCounterEnd - uiCounterStart) * 1e6 / double(uiFrequency);
    return dMicroseconds > 0 ? unsigned(double(uiCycles) / dMicroseconds) : 0;
}

void Plat_fnGetProcessorVendor(char _szVendor[13])
{
    std::uint32_t auiRegisters[4] = {};
    // Clears all 13 bytes: the text fills 12 and the last stays the terminator, and a failed
    // identification leaves "".
    std::memset(_szVendor, 0, 13);
    if (!fnCalls().m_pfnIdentify(0, auiRegisters))
        return;
    // The vendor text is ebx, edx, ecx.
    std::memcpy(_szVendor, &auiRegisters[1], 4);
    std::memcpy(_szVendor + 4, &auiRegisters[3], 4);
    std::memcpy(_szVendor + 8, &auiRegisters[2], 4);
}
