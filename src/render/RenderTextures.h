// Textures of the scene made by the renderer's side: one it draws into (a render target with
// its depth) and one made from pixels in memory. The texture manager keeps their GPU objects.
#pragma once

#include "devices/gl/GpuDevice.h"
#include "render/PixelData.h"
#include "scene/Texture.h"

#include <cstdint>
#include <vector>

// A texture drawn into: colour of width x height, with a depth buffer of its own.
class Render_CRenderedTexture : public Scene_CTexture
{
public:
    Render_CRenderedTexture(int _iWidth, int _iHeight) { SetSize(_iWidth, _iHeight); }
};

// A texture of 0xAARRGGBB pixels, rows from the top; changing them marks it for upload.
class Render_CPixelTexture : public Scene_CTexture
{
public:
    Render_CPixelTexture(int _iWidth, int _iHeight, std::vector<std::uint32_t> _vecPixels)
        : m_vecPixels(std::move(_vecPixels))
    {
        SetSize(_iWidth, _iHeight);
    }
    const std::vector<std::uint32_t>& GetPixels() const { return m_vecPixels; }
    void SetPixels(std::vector<std::uint32_t> _vecPixels)
    {
        m_vecPixels = std::move(_vecPixels);
        ++m_uiRevision;
    }
    std::uint32_t GetRevision() const { return m_uiRevision; }

private:
    std::vector<std::uint32_t> m_vecPixels;
    std::uint32_t m_uiRevision = 0;
};

// A texture made from pixel data in memory, compressed or not, with its mipmap levels (a text
// drawn once into a texture); uploaded as it is.
class Render_CDataTexture : public Scene_CTexture
{
public:
    explicit Render_CDataTexture(Render_PPixelData _poData) : m_poData(std::move(_poData))
    {
        if (m_poData)
            SetSize(static_cast<int>(m_poData->m_fn_uiGetWidth()), static_cast<int>(m_poData->m_fn_uiGetHeight()));
    }
    const Render_PPixelData& GetData() const { return m_poData; }

private:
    Render_PPixelData m_poData;
};

// A texture of the device made and kept by another owner (the shadow atlas's depth, a render
// target's colour), sampled by the geometry as it is.
class Render_CDeviceTexture : public Scene_CTexture
{
public:
    Render_CDeviceTexture(Plat_HGpuTexture _hTexture, int _iWidth, int _iHeight) : m_hTexture(_hTexture) { SetSize(_iWidth, _iHeight); }
    Plat_HGpuTexture GetHandle() const { return m_hTexture; }
    // The owner let the texture go.
    void Forget() { m_hTexture = 0; }

private:
    Plat_HGpuTexture m_hTexture;
};
