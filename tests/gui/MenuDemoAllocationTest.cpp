// The demo menu project's frames allocate nothing once the first has run: the window's
// messages, the GUI's Loop through the tree and the drawing of its sprites, on a headless
// window with a draw device that keeps its textures and draws nothing (the GPU recorder would
// count its own trace lines).
#include "MenuDemoSupport.h"
#include "support/AllocationCount.h"

#include <gtest/gtest.h>

TEST(MenuDemoAllocationTest, TwoHundredFramesAfterTheFirstAllocateNothing)
{
    ASSERT_TRUE(fnPrepareMenuDemoFolder());
    NullMenuWindow oWindow(false);
    ASSERT_NE(oWindow.m_fn_hGetWindow(), nullptr);
    Gui_CMenuRunner oRunner(oWindow.m_fn_hGetWindow(), nullptr);
    ASSERT_TRUE(oRunner.m_fn_bStart(fnMenuDemoProject())) << oRunner.m_fn_strGetProblem();
    oRunner.m_fn_vRunFrame();

    const long lBefore = g_lAllocations;
    for (int i = 0; i < 200; ++i)
        oRunner.m_fn_vRunFrame();
    EXPECT_EQ(g_lAllocations - lBefore, 0);
}
