// A driver without OpenGL 3.3 core (Mesa told to offer 3.0 at most, before the display opens;
// the executable holds this one test, so no other meets the override): creating the GPU
// device fails with a report naming the version it offers, and says so for the player.
#include "devices/gl/real/GlGpuDevice.h"

#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

Plat_LResult fnGlVersionTestProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

} // namespace

TEST(GlVersion, ADriverWithoutCore33IsReportedWithTheVersionItOffers)
{
    setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1);
    LogCapture oLog;
    Plat_CSdlVideoDevice oVideo;
    ASSERT_TRUE(oVideo.m_fn_bIsOpen());
    Plat_fnRegisterWindowClass("GlVersionTest", 0, &fnGlVersionTestProc);
    Plat_HWindow hWindow = Plat_fnCreateWindow("GlVersionTest", "GPU", Plat_eWS_Visible, 0, 0, 32, 32, nullptr);
    ASSERT_NE(hWindow, nullptr);
    EXPECT_EQ(Plat_CGlGpuDevice::m_fn_poCreate(oVideo.m_fn_poGetNativeWindow(hWindow)), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("the driver offers no OpenGL 3.3 core context (it offers 3.0")) << oLog.m_fn_strText();
    // What the player is told.
    const std::string strProblem = Plat_fnGetGpuCreationProblem();
    EXPECT_EQ(strProblem.rfind("the graphics driver offers OpenGL 3.0", 0), 0u) << strProblem;
    EXPECT_NE(strProblem.find("the game needs OpenGL 3.3"), std::string::npos) << strProblem;
    Plat_fnDestroyWindow(hWindow);
    Plat_fnUnregisterWindowClass("GlVersionTest");
}
