// The one reader of a native's arguments: each reading of an argument the call lacks is
// reported and gives the empty value, and the readings of handles, ports, components and the
// further arguments of a variadic native.
#include "core/value/MessageReceiver.h"
#include "core/value/NetArgument.h"
#include "core/value/ReceiverDirectory.h"
#include "script/lib/NativeSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

class STestReceiver : public Net_CMessageReceiver
{
public:
    void m_fn_vPostMessage(Net_CMessage*, int) override {}
};

// One component, named by the integer 7.
class STestDirectory : public Net_CReceiverDirectory
{
public:
    Net_CMessageReceiver* m_fn_poGetReceiver(const Net_CArgument& _roValue) override
    {
        return _roValue.Get_i32Value() == 7 ? &m_oReceiver : nullptr;
    }
    void m_fn_vSetReceiverValue(Net_CMessageReceiver*, Net_CArgument* _poResult) override { _poResult->Set_i32Value(7); }

    STestReceiver m_oReceiver;
};

} // namespace

TEST(NativeArgsTest, EveryReadingOfAMissingArgumentIsReportedAndEmpty)
{
    STestDirectory oDirectory;
    std::vector<Net_CArgument> aoArgs = {Net_fnInt(5)};
    const VM_CNativeArgs oArgs(static_cast<unsigned>(aoArgs.size()), aoArgs.data());
    const VM_CNativeArgs oNone(0, nullptr);
    std::uint16_t usPort = 99;

    struct SCase
    {
        const char* m_szName;
        std::function<bool()> m_fnReadsEmpty;
    };
    const SCase aoCases[] = {
        {"argument", [&] { return oArgs.m_fn_poGet(1) == nullptr; }},
        {"integer", [&] { return oArgs.m_fn_iGetInt(1) == 0; }},
        {"float", [&] { return oArgs.m_fn_fGetFloat(3) == 0.0f; }},
        {"text", [&] { return std::string(oArgs.m_fn_szGetText(1)).empty(); }},
        {"text copy", [&] { return oArgs.m_fn_strGetText(2).empty(); }},
        {"handle", [&] { return oArgs.m_fn_iGetHandle(1) == 0; }},
        {"port", [&] { return oArgs.m_fn_bGetPort(1, &usPort) && usPort == 0; }},
        {"component", [&] { return oArgs.m_fn_poGetComponent(1, &oDirectory) == nullptr; }},
        {"no arguments at all", [&] { return oNone.m_fn_iGetInt(0) == 0; }},
    };
    for (const SCase& roCase : aoCases)
    {
        LogCapture oLog;
        EXPECT_TRUE(roCase.m_fnReadsEmpty()) << roCase.m_szName;
        EXPECT_EQ(oLog.m_fn_uiCount("Bad parameters"), 1u) << roCase.m_szName;
    }
}

TEST(NativeArgsTest, PresentArgumentsAreReadWithoutAReport)
{
    LogCapture oLog;
    STestDirectory oDirectory;
    Net_CArgument oHandle;
    Net_fnSetHandleValue(&oHandle, 1234);
    std::vector<Net_CArgument> aoArgs = {oHandle, Net_fnInt(7), Net_fnInt(8080), Net_fnText("Chat"), Net_fnFloat(2.5f)};
    const VM_CNativeArgs oArgs(static_cast<unsigned>(aoArgs.size()), aoArgs.data());
    std::uint16_t usPort = 0;

    EXPECT_EQ(oArgs.m_fn_uiGetCount(), 5u);
    EXPECT_EQ(oArgs.m_fn_iGetHandle(0), 1234);
    EXPECT_EQ(oArgs.m_fn_poGetComponent(1, &oDirectory), &oDirectory.m_oReceiver);
    EXPECT_EQ(oArgs.m_fn_poGetComponent(2, &oDirectory), nullptr);
    EXPECT_EQ(oArgs.m_fn_poGetComponent(1, nullptr), nullptr);
    EXPECT_TRUE(oArgs.m_fn_bGetPort(2, &usPort));
    EXPECT_EQ(usPort, 8080);
    EXPECT_STREQ(oArgs.m_fn_szGetText(3), "Chat");
    EXPECT_EQ(oArgs.m_fn_fGetFloat(4), 2.5f);
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT"));
}

TEST(NativeArgsTest, APortOutOfRangeIsReportedAndRefused)
{
    for (const std::int32_t iPort : {-1, 65536, 70000})
    {
        LogCapture oLog;
        std::vector<Net_CArgument> aoArgs = {Net_fnInt(iPort)};
        const VM_CNativeArgs oArgs(1, aoArgs.data());
        std::uint16_t usPort = 5;
        EXPECT_FALSE(oArgs.m_fn_bGetPort(0, &usPort)) << iPort;
        EXPECT_EQ(usPort, 5) << iPort;
        EXPECT_TRUE(oLog.m_fn_bContains("bad port " + std::to_string(iPort))) << iPort;
    }
}

TEST(NativeArgsTest, TheFurtherArgumentsOfAVariadicNativeAreThoseAfterTheFirst)
{
    LogCapture oLog;
    std::vector<Net_CArgument> aoArgs = {Net_fnInt(1), Net_fnText("Chat"), Net_fnInt(3)};
    const VM_CNativeArgs oArgs(static_cast<unsigned>(aoArgs.size()), aoArgs.data());
    const std::span<Net_CArgument> aoRest = oArgs.m_fn_aoGetFrom(1);
    ASSERT_EQ(aoRest.size(), 2u);
    EXPECT_STREQ(aoRest[0].Get_szValue(), "Chat");
    EXPECT_EQ(aoRest[1].Get_i32Value(), 3);
    // None there is no fault: a variadic native decides what it needs.
    EXPECT_TRUE(oArgs.m_fn_aoGetFrom(3).empty());
    EXPECT_TRUE(VM_CNativeArgs(0, nullptr).m_fn_aoGetFrom(0).empty());
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT"));
}
