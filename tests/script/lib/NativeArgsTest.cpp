// The one reader of a native's arguments and the one dispatch every native is called through:
// the count checked once against the row, each reading of an argument the call lacks reported
// and empty, and the readings of handles, ports, components and a variadic native's further ones.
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

// Drops whatever is posted to it. The tests only compare its address, to see which receiver a
// reading gave.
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
        // Any other integer gives null, which the reader must hand on as "no component".
        return _roValue.Get_i32Value() == 7 ? &m_oReceiver : nullptr;
    }
    void m_fn_vSetReceiverValue(Net_CMessageReceiver*, Net_CArgument* _poResult) override { _poResult->Set_i32Value(7); }

    STestReceiver m_oReceiver;
};

} // namespace

TEST(NativeArgsTest, EveryReadingOfAMissingArgumentIsReportedAndEmpty)
{
    STestDirectory oDirectory;
    // Only index 0 exists, so the cases below, which read from 1 to 3, all lie past the end.
    std::vector<Net_CArgument> aoArgs = {Net_fnInt(5)};
    const VM_CNativeArgs oArgs(static_cast<unsigned>(aoArgs.size()), aoArgs.data());
    const VM_CNativeArgs oNone(0, nullptr);
    // It starts at a value other than 0, so the port case proves that the reading wrote the 0 and
    // did not just leave the variable alone.
    std::uint16_t usPort = 99;

    struct SCase
    {
        const char* m_szName;
        // The reading is kept as a function and run in the loop below, so that its report falls
        // into the log capture of its own case and not into the building of the table.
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
        // A new capture for each case lets the count be exactly 1: one reading makes one report,
        // even where a typed reading might go through another one.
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
    // The places matter below: 0 is the handle, 1 the component's number, 2 a port that names no
    // component, 3 the text and 4 the float.
    std::vector<Net_CArgument> aoArgs = {oHandle, Net_fnInt(7), Net_fnInt(8080), Net_fnText("Chat"), Net_fnFloat(2.5f)};
    const VM_CNativeArgs oArgs(static_cast<unsigned>(aoArgs.size()), aoArgs.data());
    std::uint16_t usPort = 0;

    EXPECT_EQ(oArgs.m_fn_uiGetCount(), 5u);
    EXPECT_EQ(oArgs.m_fn_iGetHandle(0), 1234);
    EXPECT_EQ(oArgs.m_fn_poGetComponent(1, &oDirectory), &oDirectory.m_oReceiver);
    // An argument that is present but names no component gives null without a report, and so does
    // a null directory. Only an absent argument is reported.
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
    // The values lie just below and above the range 0 to 65535, and well past it. Cut to 16 bits
    // without a check they would become 65535, 0 and 4464, all of which look like valid ports.
    for (const std::int32_t iPort : {-1, 65536, 70000})
    {
        LogCapture oLog;
        std::vector<Net_CArgument> aoArgs = {Net_fnInt(iPort)};
        const VM_CNativeArgs oArgs(1, aoArgs.data());
        std::uint16_t usPort = 5;
        EXPECT_FALSE(oArgs.m_fn_bGetPort(0, &usPort)) << iPort;
        // A refused port leaves the caller's variable untouched, unlike a missing one, which sets
        // it to 0.
        EXPECT_EQ(usPort, 5) << iPort;
        EXPECT_TRUE(oLog.m_fn_bContains("bad port " + std::to_string(iPort))) << iPort;
    }
}

TEST(NativeArgsTest, TheFurtherArgumentsOfAVariadicNativeAreThoseAfterTheFirst)
{
    LogCapture oLog;
    std::vector<Net_CArgument> aoArgs = {Net_fnInt(1), Net_fnText("Chat"), Net_fnInt(3)};
    const VM_CNativeArgs oArgs(static_cast<unsigned>(aoArgs.size()), aoArgs.data());
    // The index is the first argument to take, so from 1 on a call with 3 arguments leaves 2.
    const std::span<Net_CArgument> aoRest = oArgs.m_fn_aoGetFrom(1);
    ASSERT_EQ(aoRest.size(), 2u);
    EXPECT_STREQ(aoRest[0].Get_szValue(), "Chat");
    EXPECT_EQ(aoRest[1].Get_i32Value(), 3);
    // None there is no fault: a variadic native decides what it needs.
    EXPECT_TRUE(oArgs.m_fn_aoGetFrom(3).empty());
    // With a count of 0 the array pointer may be null, and the span is simply empty.
    EXPECT_TRUE(VM_CNativeArgs(0, nullptr).m_fn_aoGetFrom(0).empty());
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT"));
}

namespace {

// What a native saw of its call: the count of its reader and each argument's integer.
struct SNativeCallSeen
{
    unsigned m_uiCount = 0;
    std::vector<std::int32_t> m_aiValues;
};
// The dispatch cases pass a null context, so the native leaves its notes here for the test to
// read. Each call replaces the notes of the one before.
SNativeCallSeen g_oNativeCallSeen;

// Doubles every argument in place and returns the count, so a test can tell what the native read,
// whether its writes reach the caller's array and which count it was given.
VM_NATIVE(fnSeeAndDouble)
{
    g_oNativeCallSeen.m_uiCount = oArgs.m_fn_uiGetCount();
    g_oNativeCallSeen.m_aiValues.clear();
    for (unsigned i = 0; i < oArgs.m_fn_uiGetCount(); ++i)
    {
        // The value is noted before it is doubled; the other way round the notes would hold 6 for
        // an argument of 3.
        g_oNativeCallSeen.m_aiValues.push_back(oArgs.m_fn_iGetInt(i));
        // A missing argument that the row demands still counts and has a slot, so the pointer can
        // be used for every index below the count.
        oArgs.m_fn_poGet(i)->Set_i32Value(oArgs.m_fn_iGetInt(i) * 2);
    }
    _poResult->Set_i32Value(static_cast<std::int32_t>(oArgs.m_fn_uiGetCount()));
    return true;
}

} // namespace

TEST(NativeDispatch, TheCountIsCheckedOnceFromTheRow)
{
    struct SCase
    {
        const char* m_szName;
        VM_SNative m_oRow;
        std::vector<std::int32_t> m_aiArgs;
        std::size_t m_uiReports;          // "Bad parameters" reports of the call
        std::vector<std::int32_t> m_aiSeen; // what the native read
        std::vector<std::int32_t> m_aiAfter; // the call's arguments afterwards
    };
    // A row's count is exact, or a minimum with VM_VARIADIC. With {3} against 2, one report is
    // made, the native reads {3, 0}, and the caller's array becomes {6} without growing. With {3,
    // 4, 5} against 2, the native sees two, so the 5 stays as it was; the variadic row hands on
    // all three and the 5 becomes 10.
    const SCase aoCases[] = {
        {"the row's count", {"Two", fnSeeAndDouble, 2}, {3, 4}, 0, {3, 4}, {6, 8}},
        {"one missing: it reads empty", {"Two", fnSeeAndDouble, 2}, {3}, 1, {3, 0}, {6}},
        {"none at all", {"Two", fnSeeAndDouble, 2}, {}, 1, {0, 0}, {}},
        {"one too many: left out", {"Two", fnSeeAndDouble, 2}, {3, 4, 5}, 1, {3, 4}, {6, 8, 5}},
        {"variadic, further arguments", {"More", fnSeeAndDouble, 1, VM_VARIADIC}, {3, 4, 5}, 0, {3, 4, 5}, {6, 8, 10}},
        {"variadic, one missing", {"More", fnSeeAndDouble, 2, VM_VARIADIC}, {3}, 1, {3, 0}, {6}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        LogCapture oLog;
        std::vector<Net_CArgument> aoArgs;
        for (std::int32_t iValue : roCase.m_aiArgs)
            aoArgs.push_back(Net_fnInt(iValue));
        Net_CArgument oResult;
        // A call without arguments passes null for the array, so the row that demands two must get
        // its empty slots from the dispatch.
        VM_fnCallNative(roCase.m_oRow, nullptr, nullptr, static_cast<unsigned>(aoArgs.size()), aoArgs.empty() ? nullptr : aoArgs.data(),
                        &oResult);
        EXPECT_EQ(oLog.m_fn_uiCount("Bad parameters"), roCase.m_uiReports);
        if (roCase.m_uiReports != 0)
        {
            EXPECT_TRUE(oLog.m_fn_bContains(std::string("Bad parameters: ") + roCase.m_oRow.m_szName + " takes "));
        }
        EXPECT_EQ(g_oNativeCallSeen.m_aiValues, roCase.m_aiSeen);
        // The native returned the count of its reader, which must include the slots filled in for
        // missing arguments.
        EXPECT_EQ(oResult.Get_i32Value(), static_cast<std::int32_t>(roCase.m_aiSeen.size()));
        std::vector<std::int32_t> aiAfter;
        for (const Net_CArgument& roArg : aoArgs)
            aiAfter.push_back(roArg.Get_i32Value());
        EXPECT_EQ(aiAfter, roCase.m_aiAfter);
    }
}
