// The menu runner on a headless window and the GPU recorder: the libraries a project's start
// finds ready (the shell's, the menu library's on an initialised engine, the GUI's), keys
// reaching the screen's handlers, and the projects that cannot run (they do not compile, lack
// the start function or fault in it), each reported, drawing nothing and stopping cleanly.
#include "natives/gui/testkit/MenuRunner.h"

#include "core/value/NetArgument.h"
#include "devices/gl/null/GpuRecorder.h"
#include "devices/video/Windows.h"
#include "devices/video/null/NullVideoDevice.h"
#include "script/vm/Parser.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A headless window of 800 x 600 and the recorder of its frame.
class MenuRunnerTest : public ::testing::Test
{
protected:
    MenuRunnerTest()
    {
        // The class has to be registered first, because the window is created from it by name.
        Plat_fnRegisterWindowClass("MenuRunnerTest", 0, &Plat_fnDefWindowProc);
        m_hWindow = Plat_fnCreateWindow("MenuRunnerTest", "Menus", Plat_eWS_Visible, 0, 0, 800, 600, nullptr);
    }
    ~MenuRunnerTest() override
    {
        // The constructor's order reversed: the window goes before the class it was made from. The
        // runners are locals of the tests, so they are already gone when their window is
        // destroyed.
        Plat_fnDestroyWindow(m_hWindow);
        Plat_fnUnregisterWindowClass("MenuRunnerTest");
    }

    // The project "menus.cn" of that text.
    static Gui_SMenuProject s_fn_oProject(const std::string& _strSource)
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a runner reads it. Binary mode keeps the line ends as written, and a project of
        // an earlier call is overwritten.
        std::ofstream("menus.cn", std::ios::binary) << _strSource;
        Gui_SMenuProject oProject;
        oProject.m_strProjectFile = "menus.cn";
        return oProject;
    }

    // An exported function's integer answer.
    static std::int32_t s_fn_iCall(Gui_CMenuRunner& _roRunner, const char* _szName)
    {
        Net_CArgument oResult;
        // The test scripts keep what they observed in globals and export small functions that
        // return them; this is how a test reads those globals back.
        _roRunner.m_fn_poGetParser()->CallFunction(_szName, 0, nullptr, &oResult);
        return oResult.m_i32Value;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    LogCapture m_oLog;
    Plat_CNullVideoDevice m_oVideo;
    // The same size as the window created in the constructor; the width test expects this 800.
    Plat_CGpuRecorder m_oGpu{800, 600};
    Plat_HWindow m_hWindow = nullptr;
};

} // namespace

TEST_F(MenuRunnerTest, TheStartFindsTheShellTheMenusOnTheirViewportAndTheGuiAndKeysReachTheScreen)
{
    Gui_CMenuRunner oRunner(m_hWindow, &m_oGpu);
    // An ASSERT, because the calls below need the compiled script. The runner's own account of the
    // problem is printed if the start fails.
    ASSERT_TRUE(oRunner.m_fn_bStart(s_fn_oProject(R"(
class Gui_Component;
extern func szx EvalFormatedString(szx text, i32x maximum);
extern func i32x SetEnvironmentVariable(szx name, szx value);
extern func i32x GetViewportWidth();
extern func Gui_Component NewObject(Interface events);
extern func i32x ManagerComponent(Gui_Component component);
var i32x gWidth;
var i32x gLastKey;
var szx gText;
func i32x OnKeyDown(i32x key, i32x repeat)
{
    gLastKey = key;
    return 1;
}
interface Screen
{
    OnKeyDown KeyDown;
}
export func i32x Start()
{
    SetEnvironmentVariable("WHO", "runner");
    gText = EvalFormatedString("$WHO", 64);
    gWidth = GetViewportWidth();
    ManagerComponent(NewObject(Screen));
    return 1;
}
export func i32x Width() { return gWidth; }
export func i32x LastKey() { return gLastKey; }
export func szx Expanded() { return gText; }
)"))) << oRunner.m_fn_strGetProblem();
    EXPECT_TRUE(oRunner.m_fn_bIsRunning());
    // Start itself stored the width in a global, so 800 shows what the engine knew at that moment
    // and not what it learnt later.
    EXPECT_EQ(s_fn_iCall(oRunner, "Width"), 800) << "the engine is initialised on the frame before the start";
    Net_CArgument oExpanded;
    oRunner.m_fn_poGetParser()->CallFunction("Expanded", 0, nullptr, &oExpanded);
    EXPECT_STREQ(oExpanded.Get_szValue(), "runner") << "the shell's natives work on the runner's shell";

    // The handler takes the key code, 65, as its first argument; that is the value the script
    // stores.
    oRunner.m_fn_vKey(65, 'a');
    EXPECT_EQ(s_fn_iCall(oRunner, "LastKey"), 0) << "input waits for the frame";
    // Whatever the start drew is dropped, so the first and last entries read below belong to this
    // one frame.
    m_oGpu.m_fn_vClearTrace();
    oRunner.m_fn_vRunFrame();
    EXPECT_EQ(s_fn_iCall(oRunner, "LastKey"), 65);
    // The frame: cleared, the 2D pass, swapped.
    const std::vector<std::string>& aszTrace = m_oGpu.m_fn_raszGetTrace();
    // front() and back() are undefined on an empty vector, so the test stops here if nothing was
    // drawn.
    ASSERT_FALSE(aszTrace.empty());
    // rfind from position 0 can match only at the start, so this is a prefix test: the entry may
    // go on after "clear".
    EXPECT_EQ(aszTrace.front().rfind("clear", 0), 0u) << aszTrace.front();
    EXPECT_EQ(aszTrace.back(), "swap");
}

TEST_F(MenuRunnerTest, AProjectThatCannotRunIsReportedDrawsNothingAndStopsCleanly)
{
    struct SCase
    {
        const char* m_szWhat;
        const char* m_szSource; // null: no project file at all
        const char* m_szProblem;
    };
    // The first two fail in the compiler. The next two have no Start to call, and a missing file
    // gives the same problem as a file without the function. The last compiles and starts, then
    // calls itself without end until the machine stops it.
    const SCase aoCases[] = {
        {"a syntax error", "export func i32x Start() { return 1 }\n", "does not compile"},
        {"an unknown native", "export func i32x Start() { Nowhere(); return 1; }\n", "does not compile"},
        {"no start function", "export func i32x Begin() { return 1; }\n", "has no start function Start"},
        {"no project file", nullptr, "has no start function Start"},
        {"a start that faults",
         "func i32x Deeper(i32x depth) { return Deeper(depth + 1); }\nexport func i32x Start() { return Deeper(0); }\n",
         "stopped on an error"},
    };
    for (const SCase& roCase : aoCases)
    {
        // The file of the previous case would otherwise serve as the project of the case that must
        // have none. Removing a file that does not exist is no error.
        std::filesystem::remove("menus.cn");
        Gui_SMenuProject oProject;
        oProject.m_strProjectFile = "menus.cn";
        if (roCase.m_szSource != nullptr)
            oProject = s_fn_oProject(roCase.m_szSource);
        // The log gathers the reports of all the cases, so each case is measured by the difference
        // from this count.
        const std::size_t uiReports = m_oLog.m_fn_uiCount("ASSERT ! Menu runner : ");
        {
            // A new runner for each case, in a block of its own: it is destroyed before the
            // reports are counted, so a second report from its destructor would be noticed.
            Gui_CMenuRunner oRunner(m_hWindow, &m_oGpu);
            EXPECT_FALSE(oRunner.m_fn_bStart(oProject)) << roCase.m_szWhat;
            EXPECT_FALSE(oRunner.m_fn_bIsRunning()) << roCase.m_szWhat;
            EXPECT_NE(oRunner.m_fn_strGetProblem().find(roCase.m_szProblem), std::string::npos)
                << roCase.m_szWhat << ": " << oRunner.m_fn_strGetProblem();
            m_oGpu.m_fn_vClearTrace();
            // A frame is asked for although the start failed. It has to leave the recorder's trace
            // empty and no picture behind.
            oRunner.m_fn_vRunFrame(true);
            EXPECT_TRUE(m_oGpu.m_fn_raszGetTrace().empty()) << roCase.m_szWhat;
            EXPECT_FALSE(oRunner.m_fn_bHasPicture()) << roCase.m_szWhat;
        }
        // Exactly one more: a failure is neither silent nor reported twice.
        EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! Menu runner : "), uiReports + 1) << roCase.m_szWhat;
    }
}
