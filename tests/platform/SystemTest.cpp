// The machine's report: memory, the clock rate measured over 10 ms of the counter, the vendor.
#include "platform/System.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Shared by the counter and the time stamp below, so both replaced clocks tell the same time.
std::uint64_t g_uiSystemTestCounter = 0;
unsigned g_uiSystemTestReads = 0;
std::uint64_t fnMemory() { return std::uint64_t(3) << 30; }
std::uint64_t fnFrequency() { return 1000000; } // microseconds
std::uint64_t fnNoFrequency() { return 0; }
std::uint64_t fnCounter()
{
    ++g_uiSystemTestReads;
    // Time passes only when the counter is read, so a wait that did not read it would never end.
    return g_uiSystemTestCounter += 700;
}
// A span of 10500 microseconds gives 25200000 cycles, so the rate is 2400 MHz however long the
// measurement runs.
std::uint64_t fnTimeStamp() { return g_uiSystemTestCounter * 2400; } // 2400 cycles a microsecond
bool fnAmd(unsigned _uiLeaf, std::uint32_t _auiRegisters[4])
{
    if (_uiLeaf != 0)
        return false;
    // CPUID leaf 0 spells the vendor across EBX, EDX and ECX, which are entries 1, 3 and 2 here.
    std::memcpy(&_auiRegisters[1], "Auth", 4);
    std::memcpy(&_auiRegisters[3], "enti", 4);
    std::memcpy(&_auiRegisters[2], "cAMD", 4);
    return true;
}
bool fnNoIdentification(unsigned, std::uint32_t*) { return false; }

class SystemTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so the replaced calls never reach the next test.
    ~SystemTest() override { Plat_fnSetSystemCalls(Plat_fnGetMachineSystemCalls()); }
};

TEST_F(SystemTest, ReportsTheReplacedMachine)
{
    Plat_SSystemCalls oCalls = Plat_fnGetMachineSystemCalls();
    oCalls.m_pfnGetTotalMemory = &fnMemory;
    oCalls.m_pfnGetCounterFrequency = &fnFrequency;
    oCalls.m_pfnReadCounter = &fnCounter;
    oCalls.m_pfnReadTimeStamp = &fnTimeStamp;
    oCalls.m_pfnIdentify = &fnAmd;
    Plat_fnSetSystemCalls(oCalls);

    // 3 << 30 bytes divided by 1048576 is 3072.
    EXPECT_EQ(Plat_fnGetTotalMemoryMB(), 3072u);
    // One read starts the span and 15 more cover 15 * 700 = 10500 microseconds; 14 would cover
    // only 9800 of the 10000 needed.
    g_uiSystemTestReads = 0;
    EXPECT_EQ(Plat_fnMeasureProcessorMHz(), 2400u);
    // 10 ms of a counter that moves 0.7 ms a read: 16 reads at least.
    EXPECT_GE(g_uiSystemTestReads, 16u);
    char szVendor[13];
    Plat_fnGetProcessorVendor(szVendor);
    EXPECT_STREQ(szVendor, "AuthenticAMD");

    // Without a frequency no rate can be worked out, and the answer is 0.
    oCalls.m_pfnGetCounterFrequency = &fnNoFrequency;
    oCalls.m_pfnIdentify = &fnNoIdentification;
    Plat_fnSetSystemCalls(oCalls);
    EXPECT_EQ(Plat_fnMeasureProcessorMHz(), 0u);
    Plat_fnGetProcessorVendor(szVendor);
    EXPECT_STREQ(szVendor, "");
}

TEST_F(SystemTest, TheMachineAnswersSomething)
{
    EXPECT_GT(Plat_fnGetTotalMemoryMB(), 0u);
    EXPECT_GT(Plat_fnMeasureProcessorMHz(), 0u);
    std::uint64_t uiProcess = 0, uiSystem = 0;
    ASSERT_TRUE(Plat_fnGetSystemCalls().m_pfnGetAffinity(&uiProcess, &uiSystem));
    EXPECT_NE(uiProcess, 0u);
    // The process may run only on processors that the system has, so its mask has no bit outside
    // the system's.
    EXPECT_EQ(uiProcess & ~uiSystem, 0u);
}

} // namespace
