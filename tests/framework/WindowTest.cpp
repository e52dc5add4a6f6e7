// The main window on the headless video device: messages to signals, the answers, the status
// bar, the loop and the machine report.
#include "framework/Window.h"

#include "core/signal/Event.h"
#include "devices/video/Keys.h"
#include "devices/video/StatusBar.h"
#include "devices/video/null/NullVideoDevice.h"
#include "framework/TestGameWindow.h"
#include "platform/System.h"
#include "signals/FrameworkSignals.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A handler of any signal: records each call and gives a chosen answer.
template <typename TSignature>
class CRecorder;
template <typename TResult, typename... TArgs>
class CRecorder<TResult(TArgs...)>
{
public:
    explicit CRecorder(Reg_CEvent<TResult(TArgs...)>* _poSignal, TResult _rAnswer = TResult{}) : m_rAnswer(_rAnswer)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CRecorder::m_fn_rAnswer);
        Reg_fnConnect(_poSignal, &m_oSlot);
    }
    TResult m_fn_rAnswer(TArgs... _args)
    {
        m_aoCalls.push_back(std::tuple<TArgs...>(_args...));
        return m_rAnswer;
    }
    std::vector<std::tuple<TArgs...>> m_aoCalls;
    TResult m_rAnswer;

private:
    Reg_CSlot<TResult(TArgs...)> m_oSlot;
};

// A machine of 2 GB, 3000 MHz, an Intel processor with two logical processors per package on
// processors 0 and 1 (APIC identifiers 0 and 1), the counter in microseconds.
std::uint64_t g_uiFakeCounter = 0;
std::uint64_t fnFakeMemory() { return std::uint64_t(2048) << 20; }
std::uint64_t fnFakeFrequency() { return 1000000; }
std::uint64_t fnFakeCounter() { return g_uiFakeCounter += 1000; }
std::uint64_t fnFakeTimeStamp() { return g_uiFakeCounter * 3000; }
bool fnFakeIdentify(unsigned _uiLeaf, std::uint32_t _auiRegisters[4])
{
    if (_uiLeaf == 0)
    {
        // "GenuineIntel" in ebx, edx, ecx.
        _auiRegisters[0] = 1;
        std::memcpy(&_auiRegisters[1], "Genu", 4);
        std::memcpy(&_auiRegisters[3], "ineI", 4);
        std::memcpy(&_auiRegisters[2], "ntel", 4);
        return true;
    }
    _auiRegisters[0] = 0xF << 8;            // family 15
    _auiRegisters[1] = 2 << 16;             // two logical processors
    _auiRegisters[2] = 0;
    _auiRegisters[3] = 1u << 28;            // hyper-threading
    return true;
}
bool fnFakeAffinity(std::uint64_t* _puiProcess, std::uint64_t* _puiSystem)
{
    *_puiProcess = 3;
    *_puiSystem = 3;
    return true;
}
int fnFakeApicId(int _iProcessor) { return _iProcessor; }

class GFWindowTest : public ::testing::Test
{
protected:
    GFWindowTest()
    {
        m_oOldCalls = Plat_fnSetSystemCalls(Plat_SSystemCalls{&fnFakeMemory, &fnFakeFrequency, &fnFakeCounter,
                                                              &fnFakeTimeStamp, &fnFakeIdentify, &fnFakeAffinity,
                                                              &fnFakeApicId});
        Plat_fnRegisterWindowClass(GFWindow::GetClassName(), Plat_eCS_HRedraw | Plat_eCS_VRedraw,
                                   &CTestGameWindow::fnProc);
    }
    ~GFWindowTest() override
    {
        // The window leaves its windows to the program: they go here, with what they posted.
        if (m_poWindow != nullptr)
            Plat_fnDestroyWindow(m_poWindow->GetHWnd());
        CTestGameWindow::s_poCurrent = nullptr;
        m_poWindow.reset();
        Plat_SMessage oMessage;
        while (Plat_fnPeekMessage(&oMessage))
        {
        }
        EXPECT_EQ(Plat_fnGetNumWindows(), 0);
        Plat_fnUnregisterWindowClass(GFWindow::GetClassName());
        Plat_fnReleaseAllKeys();
        Plat_fnSetSystemCalls(m_oOldCalls);
    }

    // A window made and shown, with that many status parts.
    CTestGameWindow& m_fn_roMake(unsigned _uiWidth, unsigned _uiHeight, unsigned _uiNumParts = 0, bool _bFullscreen = false)
    {
        m_poWindow = std::make_unique<CTestGameWindow>("Test", _uiWidth, _uiHeight, _uiNumParts,
                                                       Plat_eWS_Caption | Plat_eWS_SysMenu, _bFullscreen);
        CTestGameWindow::s_poCurrent = m_poWindow.get();
        EXPECT_NE(m_poWindow->Create(Plat_eSW_Show, _uiNumParts, nullptr), nullptr);
        return *m_poWindow;
    }
    // Dispatches what waits, without firing the idle signal.
    void m_fn_vDispatchAll()
    {
        Plat_SMessage oMessage;
        while (Plat_fnPeekMessage(&oMessage))
            if (oMessage.m_uiMessage != Plat_eWM_Quit)
                Plat_fnDispatchMessage(oMessage);
    }

    LogCapture m_oLog;
    Plat_CNullVideoDevice m_oDevice;
    std::unique_ptr<CTestGameWindow> m_poWindow;
    Plat_SSystemCalls m_oOldCalls{};
};

TEST_F(GFWindowTest, StatusPartsDivideTheClientWidth)
{
    CTestGameWindow& roWindow = m_fn_roMake(1000, 600, 6);
    Plat_HWindow hBar = roWindow.GetStatusBarHandle(0);
    ASSERT_NE(hBar, nullptr);
    EXPECT_EQ(Plat_fnGetStatusBarParts(hBar), (std::vector<int>{166, 333, 500, 666, 833, 1000}));
    EXPECT_EQ(roWindow.GetStatusBarHandle(6), nullptr);

    // Part numbers count from the base; one below it is ignored, as is one beyond the parts.
    roWindow.SetStatusPartBase(10);
    RegFire2(GFSetStatusText(), 12, "third");
    RegFire2(GFSetStatusText(), 9, "below");
    RegFire2(GFSetStatusText(), 16, "beyond");
    EXPECT_EQ(Plat_fnGetStatusBarText(hBar, 2), "third");
    for (int iPart : {0, 1, 3, 4, 5})
        EXPECT_EQ(Plat_fnGetStatusBarText(hBar, iPart), "") << iPart;
    RegFire1(GFSetStatusPartBase(), 0);
    EXPECT_EQ(roWindow.GetStatusPartBase(), 0);
}

TEST_F(GFWindowTest, FullscreenHasNoStatusBarAndAHiddenRenderWindow)
{
    CTestGameWindow& roWindow = m_fn_roMake(800, 600, 6, true);
    EXPECT_EQ(roWindow.GetStatusBarHandle(0), nullptr);
    EXPECT_EQ(roWindow.GetStatusPartCount(), 0u);
    EXPECT_FALSE(roWindow.IsStatusBarCreated());
    EXPECT_FALSE(Plat_fnIsWindowVisible(roWindow.GetRenderHWnd()));
    RegFire2(GFSetStatusText(), 0, "nowhere"); // nothing to write to
}

TEST_F(GFWindowTest, AnswersTheWindowQueries)
{
    CTestGameWindow& roWindow = m_fn_roMake(640, 480);
    EXPECT_EQ(RegFire0(GFGetWindowHandle()), roWindow.GetHWnd());
    EXPECT_EQ(RegFire0(GFGetWindowWidth()), 640);
    EXPECT_EQ(RegFire0(GFGetWindowHeight()), 480);
    EXPECT_EQ(Plat_fnGetParent(roWindow.GetRenderHWnd()), roWindow.GetHWnd());

    // The desktop resizes the window: the render window and the answers follow.
    m_oDevice.m_fn_vInject(roWindow.GetHWnd(), Plat_eWM_Size, 0, Plat_fnMakeLParam(800, 600));
    m_fn_vDispatchAll();
    EXPECT_EQ(RegFire0(GFGetWindowWidth()), 800);
    EXPECT_EQ(roWindow.GetClientHeight(), 600u);
    EXPECT_FLOAT_EQ(roWindow.GetScaleX(), 1024.0f / 800.0f);
    EXPECT_FLOAT_EQ(roWindow.GetScaleY(), 768.0f / 600.0f);
    // Minimised: no render area, the factors stay.
    m_oDevice.m_fn_vInject(roWindow.GetHWnd(), Plat_eWM_Size, 0, Plat_fnMakeLParam(0, 0));
    m_fn_vDispatchAll();
    EXPECT_EQ(RegFire0(GFGetWindowWidth()), 0);
    EXPECT_FLOAT_EQ(roWindow.GetScaleX(), 1024.0f / 800.0f);
    roWindow.SetHeight(0);
    EXPECT_FLOAT_EQ(roWindow.GetScaleY(), 768.0f / 600.0f);
}

TEST_F(GFWindowTest, MouseMessagesBecomeSignals)
{
    CTestGameWindow& roWindow = m_fn_roMake(640, 480);
    CRecorder<int(float, float)> oMove(GFOnMouseMove());
    CRecorder<int(float, float)> oDelta(GFOnMouseDelta());
    CRecorder<int(float, float)> oLeftDown(GFOnLButtonDown());
    CRecorder<int(float, float)> oRightUp(GFOnRButtonUp());
    CRecorder<int(float)> oWheel(GFOnMouseWheel());
    CRecorder<int(int)> oSetCursor(GFOnSetCursor());

    m_oDevice.m_fn_vInject(roWindow.GetHWnd(), Plat_eWM_MouseMove, 0, Plat_fnMakeLParam(100, 50));
    m_oDevice.m_fn_vInject(roWindow.GetHWnd(), Plat_eWM_MouseMove, 0, Plat_fnMakeLParam(110, 45));
    m_fn_vDispatchAll();
    using tdMove = std::tuple<float, float>;
    EXPECT_EQ(oMove.m_aoCalls, (std::vector<tdMove>{{100.0f, 50.0f}, {110.0f, 45.0f}}));
    // The first move is measured from where the cursor first was: no jump from the corner.
    EXPECT_EQ(oDelta.m_aoCalls, (std::vector<tdMove>{{0.0f, 0.0f}, {10.0f, -5.0f}}));
    // Each move inside the window was preceded by its set-cursor message.
    EXPECT_EQ(oSetCursor.m_aoCalls.size(), 2u);

    // A button carries the last move's position, whatever its own lparam says.
    Plat_fnSendMessage(roWindow.GetRenderHWnd(), Plat_eWM_LButtonDown, 0, Plat_fnMakeLParam(300, 300));
    Plat_fnSendMessage(roWindow.GetRenderHWnd(), Plat_eWM_RButtonUp, 0, Plat_fnMakeLParam(1, 2));
    EXPECT_EQ(oLeftDown.m_aoCalls, (std::vector<tdMove>{{110.0f, 45.0f}}));
    EXPECT_EQ(oRightUp.m_aoCalls, (std::vector<tdMove>{{110.0f, 45.0f}}));

    // One notch towards the user, then one away.
    m_oDevice.m_fn_vInject(roWindow.GetHWnd(), Plat_eWM_MouseWheel, Plat_WParam(std::uint16_t(-120)) << 16, 0);
    m_oDevice.m_fn_vInject(roWindow.GetHWnd(), Plat_eWM_MouseWheel, Plat_WParam(120) << 16, 0);
    m_fn_vDispatchAll();
    EXPECT_EQ(oWheel.m_aoCalls, (std::vector<std::tuple<float>>{{-120.0f}, {120.0f}}));
}

TEST_F(GFWindowTest, AButtonBeforeAnyMoveTakesTheCursorWhereItIs)
{
    CTestGameWindow& roWindow = m_fn_roMake(640, 480);
    CRecorder<int(float, float)> oLeftDown(GFOnLButtonDown());
    CRecorder<int(float, float)> oDelta(GFOnMouseDelta());
    // The cursor stands in the window before the first message the window gets about it.
    Plat_SPoint oPoint{200, 150};
    Plat_fnClientToScreen(roWindow.GetRenderHWnd(), &oPoint);
    Plat_fnSetCursorPos(oPoint.m_iX, oPoint.m_iY);
    Plat_fnSendMessage(roWindow.GetRenderHWnd(), Plat_eWM_LButtonDown, 0, Plat_fnMakeLParam(200, 150));
    EXPECT_EQ(oLeftDown.m_aoCalls, (std::vector<std::tuple<float, float>>{{200.0f, 150.0f}}));
    // A drag from there moves by what the mouse moved, not by its distance from the corner.
    m_oDevice.m_fn_vInject(roWindow.GetHWnd(), Plat_eWM_MouseMove, 0, Plat_fnMakeLParam(230, 140));
    m_fn_vDispatchAll();
    EXPECT_EQ(oDelta.m_aoCalls, (std::vector<std::tuple<float, float>>{{30.0f, -10.0f}}));
}

TEST_F(GFWindowTest, SetCursorHidesTheSystemCursorWithoutTheDefault)
{
    CTestGameWindow& roWindow = m_fn_roMake(640, 480);
    CRecorder<int(int)> oSetCursor(GFOnSetCursor());
    Plat_fnSetCursor(Plat_fnGetArrowCursor());
    const Plat_LResult lResult =
        Plat_fnSendMessage(roWindow.GetRenderHWnd(), Plat_eWM_SetCursor, Plat_WParam(roWindow.GetRenderHWnd()),
                           Plat_fnMakeLParam(PLAT_HIT_CLIENT, Plat_eWM_MouseMove));
    EXPECT_EQ(lResult, 1);
    EXPECT_EQ(oSetCursor.m_aoCalls, (std::vector<std::tuple<int>>{{1}}));
    // The default would have put the arrow back.
    EXPECT_EQ(Plat_fnGetCursor(), nullptr);
    EXPECT_EQ(m_oDevice.m_fn_poGetPointer(), nullptr);
}

TEST_F(GFWindowTest, KeysGoThroughTheKeyboardListener)
{
    CTestGameWindow& roWindow = m_fn_roMake(640, 480);
    CRecorder<int(unsigned, int)> oKeyDown(GFOnKeyDown());
    CRecorder<int(unsigned)> oKeyUp(GFOnKeyUp());
    CRecorder<int(unsigned, int)> oChar(GFOnChar());

    m_oDevice.m_fn_vInject(roWindow.GetHWnd(), Plat_eWM_KeyDown, Plat_eVK_Space, Plat_fnKeyLParam(1, 0x39, false, false, false, false));
    m_fn_vDispatchAll();
    EXPECT_NE(RegFire1(GFIsKeyDown(), int(Plat_eVK_Space)), 0);
    m_oDevice.m_fn_vInjectKey(roWindow.GetHWnd(), 'A', 'a');
    m_oDevice.m_fn_vInject(roWindow.GetHWnd(), Plat_eWM_SysKeyDown, Plat_eVK_F10, Plat_fnKeyLParam(1, 0x44, false, false, false, false));
    m_fn_vDispatchAll();
    ASSERT_EQ(oKeyDown.m_aoCalls.size(), 3u);
    EXPECT_EQ(std::get<0>(oKeyDown.m_aoCalls[0]), unsigned(Plat_eVK_Space));
    EXPECT_EQ(std::get<1>(oKeyDown.m_aoCalls[0]), 0x00390001);
    EXPECT_EQ(std::get<0>(oKeyDown.m_aoCalls[2]), unsigned(Plat_eVK_F10)); // the system form too
    EXPECT_EQ(oKeyUp.m_aoCalls, (std::vector<std::tuple<unsigned>>{{unsigned('A')}}));
    ASSERT_EQ(oChar.m_aoCalls.size(), 1u);
    EXPECT_EQ(std::get<0>(oChar.m_aoCalls[0]), unsigned('a'));
    EXPECT_EQ(RegFire1(GFIsKeyDown(), int('A')), 0);

    // Another listener takes the keys and the key queries; null gives them back.
    class CDeafListener : public GFWindow
    {
    public:
        void OnKeyDown(Plat_WParam, Plat_LParam) override { ++m_iKeys; }
        bool IsKeyDown(int) override { return true; }
        int m_iKeys = 0;
    } oListener;
    RegFire1(GFSetKeyboardListener(), static_cast<GFWindow*>(&oListener));
    m_oDevice.m_fn_vInjectKey(roWindow.GetHWnd(), 'B');
    m_fn_vDispatchAll();
    EXPECT_EQ(oListener.m_iKeys, 1);
    EXPECT_EQ(oKeyDown.m_aoCalls.size(), 3u);
    EXPECT_NE(RegFire1(GFIsKeyDown(), int('Z')), 0);
    RegFire1(GFSetKeyboardListener(), static_cast<GFWindow*>(nullptr));
    EXPECT_EQ(RegFire1(GFIsKeyDown(), int('Z')), 0);
}

TEST_F(GFWindowTest, TheLoopEndsOnQuitOrOnANonZeroIdleAnswer)
{
    CTestGameWindow& roWindow = m_fn_roMake(640, 480);
    CRecorder<int()> oLoopExit(GFOnLoopExit());

    // Close posts the destroy message; its quit message ends the loop, whose value stays the
    // wparam of the last message dispatched. The idle handler must not be needed.
    {
        CRecorder<int()> oIdle(GFOnIdle(), 5);
        Plat_fnPostMessage(roWindow.GetHWnd(), Plat_eWM_User, 42, 0);
        roWindow.Close();
        EXPECT_EQ(roWindow.Run(), 0); // the destroy message's wparam
        EXPECT_TRUE(oIdle.m_aoCalls.empty());
        EXPECT_EQ(oLoopExit.m_aoCalls.size(), 1u);
    }
    {
        Plat_fnPostMessage(roWindow.GetHWnd(), Plat_eWM_User, 42, 0);
        Plat_fnPostQuitMessage(0);
        CRecorder<int()> oIdle(GFOnIdle(), 5);
        EXPECT_EQ(roWindow.Run(), 42);
        EXPECT_TRUE(oIdle.m_aoCalls.empty());
    }
    // Idle handlers answering 0 keep it going; the answer of the last connected ends it.
    {
        CRecorder<int()> oFirst(GFOnIdle(), 0);
        CRecorder<int()> oLast(GFOnIdle(), 0);
        int iValue = -1;
        EXPECT_TRUE(roWindow.PumpMessage(&iValue));
        EXPECT_EQ(iValue, 0);
        oLast.m_rAnswer = 7;
        EXPECT_EQ(roWindow.Run(), 7);
        EXPECT_EQ(oFirst.m_aoCalls.size(), 2u);
    }
    EXPECT_EQ(oLoopExit.m_aoCalls.size(), 3u);
}

TEST_F(GFWindowTest, ClosingTheNativeWindowEndsTheLoop)
{
    CTestGameWindow& roWindow = m_fn_roMake(320, 240);
    CRecorder<int()> oIdle(GFOnIdle(), 0);
    m_oDevice.m_fn_vInject(roWindow.GetHWnd(), Plat_eWM_Close, 0, 0);
    EXPECT_EQ(roWindow.Run(), 0);
    EXPECT_FALSE(Plat_fnIsWindow(roWindow.GetHWnd()));
    EXPECT_EQ(m_oDevice.m_fn_iGetNumOpenWindows(), 0);
}

TEST_F(GFWindowTest, ADisplayThatCannotOpenFailsCreationVisibly)
{
    m_oDevice.m_fn_vRefuseWindows(true);
    CTestGameWindow oWindow("Refused", 320, 240, 0, Plat_eWS_Caption, false);
    EXPECT_EQ(oWindow.Create(Plat_eSW_Show, 0, nullptr), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("GFWindow : the main window could not be created"));
    // Nothing answers for a window that does not exist.
    EXPECT_EQ(RegFire0(GFGetWindowHandle()), nullptr);
}

TEST_F(GFWindowTest, TheReportHasItsExactLines)
{
    g_uiFakeCounter = 0;
    CTestGameWindow oWindow;
    EXPECT_EQ(oWindow.GetTotalMemoryMB(), 2048u);
    EXPECT_EQ(oWindow.GetProcessorMHz(), 3000u);
    EXPECT_FALSE(oWindow.IsAMDProcessor());
    EXPECT_TRUE(GFWindow::IsHyperThreaded());
    const std::string strLog = m_oLog.m_fn_strText();
    const char* const aszLines[] = {
        " - System specs - \n",
        " - System memory : 2048 MB\n",
        " - System frequency : 3000 Mhz\n",
        "Hyper-Threading Technology is available.\n",
        "Logical Processors Per Package: 2\n",
        "OS Affinity ID: 0x00000001, APIC ID: 0 PHY ID: 0, LOG ID: 0\n",
        "OS Affinity ID: 0x00000002, APIC ID: 1 PHY ID: 0, LOG ID: 1\n",
        "Processors with Hyper-Threading Technology enabled was detected.\n",
        " - End system specs - \n",
    };
    std::size_t uiAt = 0;
    for (const char* szLine : aszLines)
    {
        const std::size_t uiFound = strLog.find(szLine, uiAt);
        ASSERT_NE(uiFound, std::string::npos) << szLine << " in\n" << strLog;
        uiAt = uiFound;
    }
    EXPECT_EQ(strLog.find("This process can not utilize all processors."), std::string::npos);
}

TEST_F(GFWindowTest, AWindowStartsAndEndsTheLogOnlyWhenNoneWasOpen)
{
    // A log is open (the fixture's): the window leaves it alone.
    {
        CTestGameWindow oWindow;
        EXPECT_FALSE(oWindow.OwnsLog());
    }
    EXPECT_TRUE(Log_fnIsStarted());
    EXPECT_TRUE(m_oLog.m_fn_bContains(" - End system specs - "));
    EXPECT_EQ(m_oLog.m_fn_uiCount("log ends"), 0u);

    Log_fnEnd();
    {
        CTestGameWindow oWindow;
        EXPECT_TRUE(oWindow.OwnsLog());
        EXPECT_TRUE(Log_fnIsStarted());
        EXPECT_EQ(Log_fnGetBaseName(), "GameFramework");
    }
    EXPECT_FALSE(Log_fnIsStarted());
}

} // namespace
