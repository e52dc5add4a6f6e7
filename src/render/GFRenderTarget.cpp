// Render targets: textures the frame is copied into, saved as pictures.
#include "render/GFRenderTarget.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/File.h"
#include "picture/BmpPicture.h"
#include "picture/TgaPicture.h"

#include <algorithm>
#include <vector>

// The device is held as a raw pointer and called here, so it has to outlive each render target
// made on it.
GFRenderTarget::~GFRenderTarget() { m_fn_vRelease(); }

// Whatever an earlier call made is released first, so calling this again resizes or reformats the
// target. The sides and format are stored before the texture is attempted and stay even when that
// fails, because OnDeviceReset rebuilds from them.
bool GFRenderTarget::Create(int _iWidth, int _iHeight, std::uint32_t _uiFormat)
{
    m_fn_vRelease();
    m_iWidth = _iWidth;
    m_iHeight = _iHeight;
    m_uiFormat = _uiFormat;
    return m_fn_bCreateTexture();
}

bool GFRenderTarget::m_fn_bCreateTexture()
{
    if (!VZ_CHECK(m_poDevice != nullptr, "no device for a render target"))
        return false;
    // The format codes do not change the texture that is made; the stored code matters later, when
    // ReadPixels decides whether alpha is real.
    const bool bKnown = m_uiFormat == eFormat_A8R8G8B8 || m_uiFormat == eFormat_X8R8G8B8 || m_uiFormat == eFormat_R5G6B5 ||
                        m_uiFormat == eFormat_X8B8G8R8;
    if (!VZ_CHECK(bKnown, Basic_fnFormat("render target format %u not supported", m_uiFormat)))
        return false;
    // Every format is kept in 8 bits a channel: the frame is copied into it as it is.
    Plat_SGpuTextureDesc oDesc;
    oDesc.m_eFormat = Plat_EGpuFormat::RGBA8;
    oDesc.m_iWidth = m_iWidth;
    oDesc.m_iHeight = m_iHeight;
    m_hTexture = m_poDevice->m_fn_hCreateTextureOf(oDesc);
    if (m_hTexture == 0)
        return false;
    // The target draws into level 0 of the texture. If it cannot be made the texture is given back
    // too, so the two handles are either both set or both 0, and the other methods need to test
    // just m_hTexture.
    m_hTarget = m_poDevice->m_fn_hCreateTarget(m_hTexture, 0);
    if (m_hTarget == 0)
    {
        m_fn_vRelease();
        return false;
    }
    return true;
}

// Zeroing the handles marks the target as empty. The sides and format are left alone for a later
// rebuild.
void GFRenderTarget::m_fn_vRelease()
{
    if (m_poDevice == nullptr)
        return;
    m_poDevice->m_fn_vReleaseTarget(m_hTarget);
    m_poDevice->m_fn_vReleaseTexture(m_hTexture);
    m_hTarget = 0;
    m_hTexture = 0;
}

// The second call does nothing when a texture still exists or when Create never stored a positive
// width. A failed rebuild still returns true and shows as GetTexture() being 0.
bool GFRenderTarget::OnDeviceReset(bool _bBeforeReset)
{
    if (_bBeforeReset)
        m_fn_vRelease();
    else if (m_hTexture == 0 && m_iWidth > 0)
        m_fn_bCreateTexture();
    return true;
}

bool GFRenderTarget::CopyFromSurface(Plat_HGpuTarget _hSource, Plat_EGpuFilter _eFilter)
{
    return m_poDevice != nullptr && m_hTexture != 0 && m_poDevice->m_fn_bBlit(_hSource, m_hTexture, _eFilter);
}

// The caller provides room for width times height 32-bit words. For formats other than A8R8G8B8
// the alpha byte is forced on, so 0x00123456 is returned as 0xFF123456.
bool GFRenderTarget::ReadPixels(std::uint32_t* _puiPixels)
{
    if (m_poDevice == nullptr || m_hTexture == 0 || !m_poDevice->m_fn_bReadTexture(m_hTexture, 0, 0, _puiPixels))
        return false;
    if (m_uiFormat != eFormat_A8R8G8B8)
        std::for_each(_puiPixels, _puiPixels + static_cast<std::size_t>(m_iWidth) * static_cast<std::size_t>(m_iHeight),
                      [](std::uint32_t& _ruiPixel) { _ruiPixel |= 0xFF000000u; });
    return true;
}

// The picture passes through this object's own texture, so Create must have succeeded, the saved
// size is the target's and not the source's, and the texture's earlier content is replaced.
bool GFRenderTarget::SaveToFile(Plat_HGpuTarget _hSource, Plat_EGpuFilter _eFilter, const char* _szFileName, int _iFileFormat)
{
    if (!VZ_CHECK(_szFileName != nullptr && (_iFileFormat == eFile_BMP || _iFileFormat == eFile_TGA),
                  Basic_fnFormat("render target saved in file format %d", _iFileFormat)) ||
        !CopyFromSurface(_hSource, _eFilter))
        return false;
    // Rows are swapped in pairs from the outside in: with a height of 5, row 0 trades with 4 and 1
    // with 3, while the middle row 2 stays.
    const std::size_t uiWidth = static_cast<std::size_t>(m_iWidth);
    std::vector<std::uint32_t> vecPixels(uiWidth * static_cast<std::size_t>(m_iHeight));
    if (!ReadPixels(vecPixels.data()))
        return false;
    // The texture's rows run from the top; both picture files hold them from the bottom.
    for (std::size_t y = 0; y < static_cast<std::size_t>(m_iHeight) / 2; ++y)
        std::swap_ranges(vecPixels.begin() + static_cast<std::ptrdiff_t>(y * uiWidth),
                         vecPixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * uiWidth),
                         vecPixels.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(m_iHeight) - 1 - y) * uiWidth));
    Pic_CBMP oBmp;
    Pic_CTGA oTga;
    Pic_CPicture& roWriter = _iFileFormat == eFile_BMP ? static_cast<Pic_CPicture&>(oBmp) : static_cast<Pic_CPicture&>(oTga);
    return roWriter.m_fn_eSave(_szFileName, C_File_eLocation_PLAIN, vecPixels.data(), m_iWidth, m_iHeight, Pic_eSaveFormat_32) ==
           Pic_eResult_OK;
}
