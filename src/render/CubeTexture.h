// A cube map on the GPU device made from six square pictures of one side, in the order +X, -X,
// +Y, -Y, +Z, -Z; released with it.
#pragma once

#include "devices/gl/GpuDevice.h"

#include <memory>
#include <string>
#include <vector>

class Render_CCubeTexture
{
public:
    // Null after a report when a picture cannot be read, the sides differ or are not square,
    // or the device refuses the texture.
    static std::unique_ptr<Render_CCubeTexture> m_fn_poCreateFromFiles(Plat_CGpuDevice& _roDevice,
                                                                       const std::vector<std::string>& _vecFaces);
    ~Render_CCubeTexture();
    Render_CCubeTexture(const Render_CCubeTexture&) = delete;
    Render_CCubeTexture& operator=(const Render_CCubeTexture&) = delete;

    Plat_HGpuTexture m_fn_hGetTexture() const { return m_hTexture; }
    int m_fn_iGetSide() const { return m_iSide; }
    const Plat_CGpuDevice* m_fn_poGetDevice() const { return m_poDevice; }

private:
    Render_CCubeTexture(Plat_CGpuDevice& _roDevice, Plat_HGpuTexture _hTexture, int _iSide)
        : m_poDevice(&_roDevice), m_hTexture(_hTexture), m_iSide(_iSide)
    {
    }
    Plat_CGpuDevice* m_poDevice;
    Plat_HGpuTexture m_hTexture;
    int m_iSide;
};
