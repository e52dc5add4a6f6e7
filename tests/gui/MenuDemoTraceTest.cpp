// The demo menu project on a headless window and the GPU recorder, run by the menu runner: the
// calls the card is asked for by the screen and in the frame after a click on the button
// are held against golden traces (tests/gui/MenuDemoStart.trace, MenuDemoClicked.trace), after a
// first frame that loads what the screen shows.
#include "MenuDemoSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Holds a trace against its golden file; a trace that differs is written beside the test (its
// folder is kept when it fails) to be compared, and taken as the new golden file when right.
void fnExpectGolden(const std::string& _strTrace, const char* _szName)
{
    const char* szSource = std::getenv("VZV_SOURCE_DIR");
    ASSERT_NE(szSource, nullptr);
    std::ifstream oGolden(std::string(szSource) + "/tests/gui/" + _szName, std::ios::binary);
    std::stringstream oText;
    oText << oGolden.rdbuf();
    if (_strTrace == oText.str())
        return;
    std::ofstream(_szName, std::ios::binary) << _strTrace;
    ADD_FAILURE() << "the trace differs from tests/gui/" << _szName << ": this run's is " << _szName << " in the test's folder";
}

} // namespace

TEST(MenuDemoTraceTest, TheFramesBeforeAndAfterTheClickAskTheCardForTheGoldenCalls)
{
    LogCapture oLog;
    ASSERT_TRUE(fnPrepareMenuDemoFolder());
    NullMenuWindow oWindow;
    ASSERT_NE(oWindow.m_fn_hGetWindow(), nullptr);
    Plat_CGpuRecorder* poRecorder = oWindow.m_fn_poGetRecorder();
    std::string strStart;
    std::string strClicked;
    {
        Gui_CMenuRunner oRunner(oWindow.m_fn_hGetWindow(), poRecorder);
        ASSERT_TRUE(oRunner.m_fn_bStart(fnMenuDemoProject())) << oRunner.m_fn_strGetProblem();
        // The first frame loads what the screen shows; the second is the screen as it stays.
        oRunner.m_fn_vRunFrame();
        poRecorder->m_fn_vClearTrace();
        oRunner.m_fn_vRunFrame();
        strStart = poRecorder->m_fn_szGetTraceText();

        // A click beside the button asks for the same frame.
        oRunner.m_fn_vClick(MENU_DEMO_BESIDE_X, MENU_DEMO_BESIDE_Y);
        poRecorder->m_fn_vClearTrace();
        oRunner.m_fn_vRunFrame();
        EXPECT_EQ(poRecorder->m_fn_szGetTraceText(), strStart) << "a click beside the button changed the frame";

        oRunner.m_fn_vClick(MENU_DEMO_BUTTON_X, MENU_DEMO_BUTTON_Y);
        poRecorder->m_fn_vClearTrace();
        oRunner.m_fn_vRunFrame();
        strClicked = poRecorder->m_fn_szGetTraceText();
    }
    fnExpectGolden(strStart, "MenuDemoStart.trace");
    fnExpectGolden(strClicked, "MenuDemoClicked.trace");
    EXPECT_NE(strStart, strClicked) << "the click changed nothing in the frame";
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();
}
