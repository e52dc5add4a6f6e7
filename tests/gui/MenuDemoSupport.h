// Test support for the demo menu project (MenuDemoProject.h): the comparison of a pixel with a
// colour, and a headless window with the GPU recorder to run the project on.
#pragma once

#include "MenuDemoProject.h"
#include "devices/gl/null/GpuRecorder.h"
#include "devices/video/Windows.h"
#include "devices/video/null/NullVideoDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

// Each channel of a 0xAARRGGBB pixel within _iTolerance of (red, green, blue).
inline ::testing::AssertionResult fnPixelNear(std::uint32_t _uiPixel, int _iRed, int _iGreen, int _iBlue, int _iTolerance = 2)
{
    const int aiPixel[3] = {static_cast<int>((_uiPixel >> 16) & 0xFF), static_cast<int>((_uiPixel >> 8) & 0xFF),
                            static_cast<int>(_uiPixel & 0xFF)};
    const int aiWanted[3] = {_iRed, _iGreen, _iBlue};
    for (int i = 0; i < 3; ++i)
        if (std::abs(aiPixel[i] - aiWanted[i]) > _iTolerance)
            return ::testing::AssertionFailure() << "pixel (" << aiPixel[0] << ", " << aiPixel[1] << ", " << aiPixel[2]
                                                 << ") is not (" << _iRed << ", " << _iGreen << ", " << _iBlue << ")";
    return ::testing::AssertionSuccess();
}

// A headless window of 1024 x 768 and the GPU recorder of its frame (or no GPU path), closed in
// order when the object goes.
class NullMenuWindow
{
public:
    explicit NullMenuWindow(bool _bRecorder = true) : m_oRecorder(MENU_DEMO_WIDTH, MENU_DEMO_HEIGHT), m_bRecorder(_bRecorder)
    {
        Plat_fnRegisterWindowClass(s_szClass, 0, &Plat_fnDefWindowProc);
        m_hWindow = Plat_fnCreateWindow(s_szClass, "Menus", Plat_eWS_Visible, 0, 0, MENU_DEMO_WIDTH, MENU_DEMO_HEIGHT, nullptr);
    }
    ~NullMenuWindow()
    {
        if (m_hWindow != nullptr)
            Plat_fnDestroyWindow(m_hWindow);
        Plat_fnUnregisterWindowClass(s_szClass);
    }
    NullMenuWindow(const NullMenuWindow&) = delete;
    NullMenuWindow& operator=(const NullMenuWindow&) = delete;

    Plat_HWindow m_fn_hGetWindow() const { return m_hWindow; }
    Plat_CGpuRecorder* m_fn_poGetRecorder() { return m_bRecorder ? &m_oRecorder : nullptr; }

private:
    static constexpr const char* s_szClass = "NullMenuWindow";
    Plat_CNullVideoDevice m_oVideo;
    Plat_CGpuRecorder m_oRecorder;
    bool m_bRecorder;
    Plat_HWindow m_hWindow = nullptr;
};
