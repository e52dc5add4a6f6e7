// Textures from files and pixel data.
#include "render/SourceTexture.h"

#include "render/ImageConverter.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/InstallationFiles.h"
#include "platform/Endian.h"

namespace {

// Formats without a case of their own map to RGBA8, PAL8 among them. For palettes this fits the
// upload, which expands the indices to four bytes a pixel before sending them.
Plat_EGpuFormat fnGpuFormat(Render_EFormat _eFormat)
{
    switch (_eFormat)
    {
    case Render_EFormat::RGB24: return Plat_EGpuFormat::RGB8;
    case Render_EFormat::DXT1: return Plat_EGpuFormat::DXT1;
    case Render_EFormat::DXT3: return Plat_EGpuFormat::DXT3;
    case Render_EFormat::DXT5: return Plat_EGpuFormat::DXT5;
    default: return Plat_EGpuFormat::RGBA8;
    }
}

} // namespace

// The caller gets a texture object even when the file fails. A missing converter and an unreadable
// file both leave poData null, so the one branch below handles the two.
std::unique_ptr<Render_CSourceTexture> Render_CSourceTexture::m_fn_poCreateFromFile(const std::string& _strPath,
                                                                                    const Render_SFormatPrefs& _roPrefs)
{
    std::unique_ptr<Render_CSourceTexture> poTexture(new Render_CSourceTexture(_roPrefs));
    poTexture->m_strFileName = _strPath;
    Render_CImageConverter* poConverter = Render_CImageConverter::m_fn_poGetCurrent();
    Render_PPixelData poData;
    if (VZ_CHECK(poConverter != nullptr, "Texture : no image converter is installed"))
        poData = poConverter->m_fn_poReadImageFile(_strPath);
    if (poData == nullptr)
    {
        VZ_REPORT("false", Basic_fnFormat("Texture : '%s' is replaced by the placeholder", _strPath.c_str()));
        File_fnNoteIfInstallationFile(_strPath, "texture");
        // The placeholder is stored directly instead of going through m_fn_poPrepare, so it keeps
        // its own format whatever the preferences ask for.
        poTexture->m_poData = Render_fnMakePlaceholder();
        poTexture->m_bPlaceholder = true;
        return poTexture;
    }
    poTexture->m_poData = poTexture->m_fn_poPrepare(std::move(poData));
    return poTexture;
}

std::unique_ptr<Render_CSourceTexture> Render_CSourceTexture::m_fn_poCreateFromPixelData(Render_PPixelData _poData,
                                                                                         const Render_SFormatPrefs& _roPrefs)
{
    std::unique_ptr<Render_CSourceTexture> poTexture(new Render_CSourceTexture(_roPrefs));
    if (!VZ_CHECK(_poData != nullptr, "Texture : made of no pixel data"))
    {
        poTexture->m_poData = Render_fnMakePlaceholder();
        poTexture->m_bPlaceholder = true;
        return poTexture;
    }
    poTexture->m_poData = poTexture->m_fn_poPrepare(std::move(_poData));
    return poTexture;
}

Render_CSourceTexture::~Render_CSourceTexture()
{
    // The device is held by plain pointer and called here, so it must outlive the texture unless
    // m_fn_vRelease was called before.
    m_fn_vRelease();
}

// Works without a converter too: the pixels then pass through as they came. _poData must not be
// null, which the callers check first.
Render_PPixelData Render_CSourceTexture::m_fn_poPrepare(Render_PPixelData _poData) const
{
    Render_CImageConverter* poConverter = Render_CImageConverter::m_fn_poGetCurrent();
    if (poConverter == nullptr)
        return _poData;
    const Render_SPixelFormat oFormat = poConverter->m_fn_oFindClosestPixelFormat(m_oPrefs, _poData->m_fn_roGetFormat());
    const bool bMipmap = m_oPrefs.m_eMipmap != Render_EMipmapPref::No;
    // Mipmaps are missing only when there is a single level. A picture that brings its own chain,
    // say 5 levels, is not converted for mipmaps alone.
    const bool bChain = bMipmap && _poData->m_fn_uiGetNumLevels() == 1;
    if (oFormat == _poData->m_fn_roGetFormat() && !bChain)
        return _poData;
    // The preference is passed here, not bChain, so a change of format also asks for mipmaps when
    // the preferences want them.
    Render_PPixelData poConverted = poConverter->m_fn_poConvertPixelData(*_poData, oFormat, nullptr, bMipmap);
    // A failed conversion keeps the original pixels. The stored format can therefore differ from
    // the preferred one, and the upload reads it from the pixels, not from m_oPrefs.
    return poConverted != nullptr ? poConverted : _poData;
}

// Null pixels change nothing. Otherwise the device keeps the old picture, and m_fn_hGetTexture its
// old handle, until the next upload sees m_bDirty.
void Render_CSourceTexture::m_fn_vReplacePixelData(Render_PPixelData _poData)
{
    if (!VZ_CHECK(_poData != nullptr, "Texture : replaced by no pixel data"))
        return;
    m_poData = m_fn_poPrepare(std::move(_poData));
    m_bPlaceholder = false;
    m_bDirty = true;
}

void Render_CSourceTexture::m_fn_vPurge()
{
    // A handle alone is not enough: after a replacement it still stands for the old picture, and
    // the new pixels exist only in memory until they are uploaded.
    if (m_hTexture != 0 && !m_bDirty)
        m_poData.reset();
}

void Render_CSourceTexture::m_fn_vRelease()
{
    if (m_poDevice != nullptr && m_hTexture != 0)
        m_poDevice->m_fn_vReleaseTexture(m_hTexture);
    // Clearing the handle makes a second release harmless, and m_bDirty makes the next upload
    // build the texture anew. After a purge no pixels remain, so that upload fails until new ones
    // are given.
    m_hTexture = 0;
    m_poDevice = nullptr;
    m_bDirty = true;
}

bool Render_CSourceTexture::m_fn_bUpload(Plat_CGpuDevice& _roDevice)
{
    // Nothing is sent when this device already holds the current pixels, so repeated calls cost
    // little.
    if (m_hTexture != 0 && m_poDevice == &_roDevice && !m_bDirty)
        return true;
    // Checked before the release below, so a purged texture asked for on another device keeps the
    // one it has on the first.
    if (!VZ_CHECK(m_poData != nullptr, Basic_fnFormat("Texture : '%s' was purged and cannot be uploaded again", m_strFileName.c_str())))
        return false;
    const Render_CPixelData& roData = *m_poData;
    Plat_SGpuTextureDesc oDesc;
    oDesc.m_eType = roData.m_fn_uiGetNumFaces() == 6 ? Plat_EGpuTextureType::Cube : Plat_EGpuTextureType::Flat;
    oDesc.m_eFormat = fnGpuFormat(roData.m_fn_roGetFormat().m_eFormat);
    // Blocks the card lacks, and palettes, go up as 32 bits.
    const bool bDecode = roData.m_fn_roGetFormat().m_eFormat == Render_EFormat::PAL8 ||
                         (Plat_fnIsGpuCompressedFormat(oDesc.m_eFormat) && !_roDevice.m_fn_oGetLimits().m_bCompressedS3TC);
    // Must be settled before the texture is created, since its format has to match the expanded
    // bytes sent for each level.
    if (bDecode)
        oDesc.m_eFormat = Plat_EGpuFormat::RGBA8;
    oDesc.m_iWidth = static_cast<int>(roData.m_fn_uiGetWidth());
    oDesc.m_iHeight = static_cast<int>(roData.m_fn_uiGetHeight());
    oDesc.m_iLevels = static_cast<int>(roData.m_fn_uiGetNumLevels());
    // Frees the former texture on whichever device made it. The pixels are untouched, so roData
    // stays valid; if the creation below fails, m_bDirty is still set and the next call tries
    // again.
    m_fn_vRelease();
    const Plat_HGpuTexture hTexture = _roDevice.m_fn_hCreateTextureOf(oDesc);
    if (hTexture == 0)
        return false;
    bool bDone = true;
    std::vector<std::uint8_t> vecExpanded;
    for (std::uint32_t uiFace = 0; uiFace < roData.m_fn_uiGetNumFaces(); ++uiFace)
        for (std::uint32_t uiLevel = 0; uiLevel < roData.m_fn_uiGetNumLevels(); ++uiLevel)
        {
            const std::uint8_t* pui8Level = roData.m_fn_pui8GetPixels(uiLevel, uiFace);
            std::size_t uiBytes = roData.m_fn_uiGetSizeInBytes(uiLevel);
            if (bDecode)
            {
                // Expanded to four bytes a pixel: a 4 by 4 level gives 16 pixels and 64 bytes. The
                // buffer is reused between levels, so its pointer is taken only after the resize.
                const std::vector<std::uint32_t> vecPixels = Render_fnLevelToArgb(roData, uiLevel, uiFace);
                vecExpanded.resize(vecPixels.size() * 4);
                for (std::size_t i = 0; i < vecPixels.size(); ++i)
                    Plat_fnWriteU32(&vecExpanded[4 * i], vecPixels[i]);
                pui8Level = vecExpanded.data();
                uiBytes = vecExpanded.size();
            }
            // The upload stands left of the && so that it runs for the remaining levels even after
            // one was refused.
            bDone = _roDevice.m_fn_bUploadTextureLevel(hTexture, static_cast<int>(uiFace), static_cast<int>(uiLevel), pui8Level,
                                                       uiBytes) && bDone;
        }
    m_poDevice = &_roDevice;
    m_hTexture = hTexture;
    m_bDirty = false;
    return bDone;
}
