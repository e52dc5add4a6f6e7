// Test support for drawing for real on SDL's offscreen driver: a window of a class of its own
// with the GL device on it, closed in order when the object goes; the colour comparison the
// read-backs use; and the copy of a frame kept beside the build's other screenshots.
#pragma once

#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"
#include "gui/draw/Device.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class DisplayWindow
{
public:
    DisplayWindow(const char* _szClass, int _iWidth, int _iHeight) : m_strClass(_szClass)
    {
        if (!m_oVideo.m_fn_bIsOpen())
            return;
        Plat_fnRegisterWindowClass(_szClass, 0, &fnProc);
        m_hWindow = Plat_fnCreateWindow(_szClass, "Menus", Plat_eWS_Visible, 0, 0, _iWidth, _iHeight, nullptr);
        if (m_hWindow != nullptr)
            m_poGpu = Plat_CGlGpuDevice::m_fn_poCreate(m_oVideo.m_fn_poGetNativeWindow(m_hWindow));
    }
    ~DisplayWindow()
    {
        m_poGpu.reset();
        if (m_hWindow != nullptr)
            Plat_fnDestroyWindow(m_hWindow);
        Plat_fnUnregisterWindowClass(m_strClass.c_str());
    }
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;

    // The GL device, null when the video, the window or the context did not open.
    Plat_CGlGpuDevice* m_fn_poGetGpu() const { return m_poGpu.get(); }
    // The window, null when it did not open.
    Plat_HWindow m_fn_hGetWindow() const { return m_hWindow; }

private:
    static Plat_LResult fnProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
    {
        return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
    }

    std::string m_strClass;
    Plat_CSdlVideoDevice m_oVideo;
    Plat_HWindow m_hWindow = nullptr;
    std::unique_ptr<Plat_CGlGpuDevice> m_poGpu;
};

// Each colour channel within one step.
inline bool fnNearColor(std::uint32_t _uiA, std::uint32_t _uiB)
{
    for (int iShift = 0; iShift < 24; iShift += 8)
        if (std::abs(static_cast<int>((_uiA >> iShift) & 0xFF) - static_cast<int>((_uiB >> iShift) & 0xFF)) > 1)
            return false;
    return true;
}

// Copies the screenshot a list saved ("test.tga") into the build's screenshot folder.
inline void fnKeepScreenshot(const char* _szFolder, const char* _szName)
{
    const std::filesystem::path oKept = std::filesystem::path(_szFolder) / _szName;
    std::filesystem::create_directories(oKept.parent_path());
    std::filesystem::copy_file("test.tga", oKept, std::filesystem::copy_options::overwrite_existing);
}

// A row of quads of _iWidth x _iHeight pixels from the frame's top left, each showing a whole
// texture texel for pixel: the list a draw command takes, with the vertices and indices it
// points at.
class TextureQuads
{
public:
    TextureQuads(MultiAPI_CDevice& _roDevice, int _iWidth, int _iHeight, int _iCount)
        : m_aoVertices(static_cast<std::size_t>(4 * _iCount)), m_auwIndices(static_cast<std::size_t>(6 * _iCount))
    {
        for (int q = 0; q < _iCount; ++q)
        {
            for (int k = 0; k < 4; ++k)
                m_aoVertices[static_cast<std::size_t>(4 * q + k)] = {-0.5f + static_cast<float>(_iWidth * (q + (k & 1))),
                                                                     -0.5f + static_cast<float>(_iHeight * (k >> 1)), 0.0f, 1.0f,
                                                                     0xFFFFFFFF, static_cast<float>(k & 1), static_cast<float>(k >> 1)};
            const int aiCorners[6] = {0, 2, 1, 2, 3, 1};
            for (int i = 0; i < 6; ++i)
                m_auwIndices[static_cast<std::size_t>(6 * q + i)] = static_cast<std::uint16_t>(4 * q + aiCorners[i]);
        }
        m_oFormat.m_iRequestedFormat = _roDevice.m_fn_iGetVertexFormat(true, false, true, false, 1);
        m_oList.SetPrimitiveCount(2 * _iCount);
        m_oList.m_poVertexFormat = &m_oFormat;
        m_oList.m_pVertices = m_aoVertices.data();
        m_oList.m_iVertexCount = 4 * _iCount;
        m_oList.m_iStride = MULTIAPI_VERTEX2D_STRIDE;
        m_oList.m_pui16Indices = m_auwIndices.data();
        m_oList.m_iIndexCapacity = 6 * _iCount;
    }
    TextureQuads(const TextureQuads&) = delete;
    TextureQuads& operator=(const TextureQuads&) = delete;

    MultiAPI_CPrimitiveList m_oList;

private:
    std::vector<MultiAPI_CVertex2D> m_aoVertices;
    std::vector<std::uint16_t> m_auwIndices;
    MultiAPI_CVertexFormat m_oFormat;
};
