/*
 * Exercises a console's output box, input box and text buffer, and the trace function that writes
 * to whichever console is installed. The debugger echo is switched off in each test, and stderr is
 * captured where the console's own echo would show.
 */
#include "core/basic/DebugConsole.h"
#include "core/basic/Options.h"

#include <gtest/gtest.h>

TEST(DebugConsole, OutputBoxFollowsLineFeeds)
{
    Dbg_Console oConsole(true, nullptr, nullptr, "console", 1000, false);
    oConsole.m_fn_vSetDebuggerEcho(false);
    ::testing::internal::CaptureStderr();
    oConsole.m_fn_vPrintf("no line feed yet");
    EXPECT_EQ(oConsole.m_fn_roGetOutputBox(), "");
    oConsole.m_fn_vPrintf(" - now\n");
    // Only the text of the call that brought the line feed is on stderr, while the box gets the
    // whole collected line, its "\n" turned into "\r\n".
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), " - now\n");
    EXPECT_EQ(oConsole.m_fn_roGetOutputBox(), "no line feed yet - now\r\n");
}

TEST(DebugConsole, AFullBufferKeepsHalvesOfItsEnd)
{
    Dbg_Console oConsole(true, nullptr, nullptr, "console", 1000, false);
    oConsole.m_fn_vSetDebuggerEcho(false);
    std::string strFirst;
    for (int i = 0; i < 900; ++i)
        strFirst += static_cast<char>('a' + i % 26);
    oConsole.m_fn_vPrintf("%s", strFirst.c_str());
    const std::string strSecond(300, '#');
    oConsole.m_fn_vPrintf("%s", strSecond.c_str());
    // 900 + 300 characters do not fit into 1000, so the older half of the 900 goes: 450 + 300
    // remain.
    EXPECT_EQ(oConsole.m_fn_strGetBuffer(), strFirst.substr(450) + strSecond);

    // A text larger than the whole buffer keeps its end.
    const std::string strHuge(3000, '!');
    oConsole.m_fn_vPrintf("%s", strHuge.c_str());
    EXPECT_EQ(oConsole.m_fn_strGetBuffer(), std::string(999, '!'));
}

TEST(DebugConsole, EnterInTheInputBoxEchoesTheLine)
{
    Dbg_Console oConsole(true, nullptr, nullptr, "console", 1000, false);
    oConsole.m_fn_vSetDebuggerEcho(false);
    ::testing::internal::CaptureStderr();
    oConsole.m_fn_vOnInputChanged("status");
    EXPECT_EQ(oConsole.m_fn_roGetOutputBox(), "");
    oConsole.m_fn_vOnInputChanged("status\r\n");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(oConsole.m_fn_roGetOutputBox(), "status\r\n");
    EXPECT_EQ(oConsole.m_fn_roGetInputBox(), "");
}

TEST(DebugConsole, TraceReachesTheInstalledConsoleByCategory)
{
    Dbg_Console oConsole(true, nullptr, nullptr, "console", 4096, false);
    Basic_fnSetDebugConsole(&oConsole);
    EXPECT_EQ(Basic_fnGetOption(Basic_eOption_DebugConsole), 1);
    Basic_fnSetConsoleDebuggerEcho(false);
    EXPECT_FALSE(oConsole.m_fn_bGetDebuggerEcho());

    ::testing::internal::CaptureStderr();
    Basic_fnSetTraceMask(0);
    Basic_fnTrace(1, "masked");
    // The top bit passes even a mask of 0, which drops category 1.
    Basic_fnTrace(0x80000000u, "always %d", 1);
    Basic_fnSetTraceMask(2);
    Basic_fnTrace(2, "category two");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(oConsole.m_fn_roGetOutputBox(), "always 1\r\ncategory two\r\n");

    // Uninstalled before oConsole is destroyed, since the installed pointer refers to this local.
    // Without a console the echo reads as false.
    Basic_fnSetDebugConsole(nullptr);
    EXPECT_FALSE(Basic_fnGetConsoleDebuggerEcho());
}
