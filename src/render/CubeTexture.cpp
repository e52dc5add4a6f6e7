/*
 * Builds a cube texture on the GPU from six picture files and owns its handle. All faces are read
 * and checked in main memory before the device is asked for anything, so a bad picture leaves
 * nothing to release. The faces are then uploaded in the order of the list, and the finished
 * object keeps a plain pointer to the device, which must outlive it because the destructor
 * releases the texture through it.
 */
#include "render/CubeTexture.h"

#include "render/SourceTexture.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

std::unique_ptr<Render_CCubeTexture> Render_CCubeTexture::m_fn_poCreateFromFiles(Plat_CGpuDevice& _roDevice,
                                                                                const std::vector<std::string>& _vecFaces)
{
    if (!VZ_CHECK(_vecFaces.size() == 6, "a cube map needs six pictures"))
        return nullptr;
    std::vector<std::vector<std::uint32_t>> vecPixels;
    int iSide = 0;
    for (const std::string& strFace : _vecFaces)
    {
        const std::unique_ptr<Render_CSourceTexture> poFace = Render_CSourceTexture::m_fn_poCreateFromFile(strFace);
        const Render_CPixelData* poData = poFace != nullptr ? poFace->m_fn_poGetPixelData() : nullptr;
        // The null test comes first: poData can be set only if poFace is, so the placeholder test
        // never goes through a null pointer.
        if (!VZ_CHECK(poData != nullptr && !poFace->m_fn_bIsPlaceholder(),
                      Basic_fnFormat("cube map face %s cannot be read", strFace.c_str())))
            return nullptr;
        const int iWidth = static_cast<int>(poData->m_fn_uiGetWidth());
        const int iHeight = static_cast<int>(poData->m_fn_uiGetHeight());
        // iSide is 0 until the first face sets it: after a 256x256 picture, a 128x128 one is
        // refused.
        if (!VZ_CHECK(iWidth == iHeight && (iSide == 0 || iSide == iWidth),
                      Basic_fnFormat("cube map face %s is %dx%d, not a square of the others' side", strFace.c_str(), iWidth,
                                     iHeight)))
            return nullptr;
        iSide = iWidth;
        vecPixels.push_back(Render_fnLevelToArgb(*poData, 0));
    }
    Plat_SGpuTextureDesc oDesc;
    oDesc.m_eType = Plat_EGpuTextureType::Cube;
    oDesc.m_eFormat = Plat_EGpuFormat::RGBA8;
    oDesc.m_iWidth = iSide;
    oDesc.m_iHeight = iSide;
    const Plat_HGpuTexture hTexture = _roDevice.m_fn_hCreateTextureOf(oDesc);
    if (hTexture == 0)
        return nullptr;
    for (int iFace = 0; iFace < 6; ++iFace)
        if (!_roDevice.m_fn_bUploadTextureLevel(hTexture, iFace, 0, vecPixels[static_cast<std::size_t>(iFace)].data(),
                                                vecPixels[static_cast<std::size_t>(iFace)].size() * 4u))
        {
            // No Render_CCubeTexture owns the handle yet, so a failed upload must release it by
            // hand.
            _roDevice.m_fn_vReleaseTexture(hTexture);
            return nullptr;
        }
    return std::unique_ptr<Render_CCubeTexture>(new Render_CCubeTexture(_roDevice, hTexture, iSide));
}

Render_CCubeTexture::~Render_CCubeTexture() { m_poDevice->m_fn_vReleaseTexture(m_hTexture); }
