// GFRenderTarget: a texture the GPU device can draw into and copy frames into, for the glow pass
// and the game's pictures. It is made with the original's surface format codes, filled by a
// scaled copy of the frame (or of another target) and saved as a BMP or TGA picture. Reference
// counted, as the passes share it.
#pragma once

#include "devices/gl/GpuDevice.h"
#include "scene/RefObject.h"

#include <cstdint>

class GFRenderTarget : public Scene_CRefObject
{
public:
    // The surface formats it is made in: 32 bits with alpha, 32 bits without, 16-bit R5G6B5
    // and 32 bits without alpha in blue-green-red order (kept in 8 bits a channel, read opaque).
    enum EFormat : std::uint32_t
    {
        eFormat_A8R8G8B8 = 21,
        eFormat_X8R8G8B8 = 22,
        eFormat_R5G6B5 = 23,
        eFormat_X8B8G8R8 = 33,
    };
    // The picture files it is saved as.
    enum EFileFormat
    {
        eFile_BMP = 0,
        eFile_TGA = 2,
    };

    explicit GFRenderTarget(Plat_CGpuDevice* _poDevice) : m_poDevice(_poDevice) {}
    ~GFRenderTarget() override;
    GFRenderTarget(const GFRenderTarget&) = delete;
    GFRenderTarget& operator=(const GFRenderTarget&) = delete;

    // Keeps the sides and format and makes the texture and its target (one level). False,
    // reported, for a format not listed above or a size the device refuses.
    bool Create(int _iWidth, int _iHeight, std::uint32_t _uiFormat);
    // Before a device reset the texture goes; after it, it is made again. True.
    bool OnDeviceReset(bool _bBeforeReset);
    // The whole source (0: the frame drawn so far) copied into the texture, scaled with the filter.
    bool CopyFromSurface(Plat_HGpuTarget _hSource, Plat_EGpuFilter _eFilter);
    // The same copy, then the texture saved as a picture file (BMP or TGA). False on any failure.
    bool SaveToFile(Plat_HGpuTarget _hSource, Plat_EGpuFilter _eFilter, const char* _szFileName, int _iFileFormat);
    // The texture's pixels, 0xAARRGGBB from the top row (opaque for the formats without alpha).
    bool ReadPixels(std::uint32_t* _puiPixels);

    Plat_HGpuTexture GetTexture() const { return m_hTexture; }
    Plat_HGpuTarget GetTarget() const { return m_hTarget; }
    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }
    std::uint32_t GetFormat() const { return m_uiFormat; }

private:
    bool m_fn_bCreateTexture();
    void m_fn_vRelease();

    Plat_CGpuDevice* m_poDevice;
    Plat_HGpuTexture m_hTexture = 0;
    Plat_HGpuTarget m_hTarget = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::uint32_t m_uiFormat = 0;
};
