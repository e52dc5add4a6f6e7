// The disk cache of built scenes: textures, stored as DDS files. A texture is read back from
// the device level by level; the block formats are encoded again from the pixels the card
// decodes (our encoder gives back the blocks it made).
#include "render/HardDriveCache.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "picture/DdsPicture.h"
#include "picture/DxtCodec.h"

namespace {

// The DDS form a device format is kept in; false for the depth formats.
bool fnDdsFormatOf(Plat_EGpuFormat _eFormat, Pic_EDdsFormat& _reFormat)
{
    switch (_eFormat)
    {
    case Plat_EGpuFormat::DXT1: _reFormat = Pic_EDdsFormat::DXT1; return true;
    case Plat_EGpuFormat::DXT3: _reFormat = Pic_EDdsFormat::DXT3; return true;
    case Plat_EGpuFormat::DXT5: _reFormat = Pic_EDdsFormat::DXT5; return true;
    // These four share the 32-bit form because the read-back hands out 32-bit words whatever the
    // format, so a Luminance8 texture that is saved comes back from LoadTexture as RGBA8.
    case Plat_EGpuFormat::RGBA8:
    case Plat_EGpuFormat::RGB8:
    case Plat_EGpuFormat::Luminance8:
    case Plat_EGpuFormat::Alpha8: _reFormat = Pic_EDdsFormat::RGBA32; return true;
    default: return false;
    }
}

// Whatever is neither DXT1 nor DXT3 comes out as DXT5, so the format must be known to be
// compressed first; the encoder below asks m_fn_bIsCompressed before calling.
Pic_EDxt fnDxtOf(Pic_EDdsFormat _eFormat)
{
    return _eFormat == Pic_EDdsFormat::DXT1 ? Pic_EDxt::DXT1 : _eFormat == Pic_EDdsFormat::DXT3 ? Pic_EDxt::DXT3 : Pic_EDxt::DXT5;
}

// 0xAARRGGBB words as the little-endian bytes a 32-bit level holds.
std::vector<std::uint8_t> fnPixelBytes(const std::vector<std::uint32_t>& _rvecPixels)
{
    std::vector<std::uint8_t> vecBytes(_rvecPixels.size() * 4);
    // Shifting takes the lowest byte first whatever the byte order of the machine: 0x80FF4020
    // becomes 20 40 FF 80, which is blue, green, red, alpha.
    for (std::size_t i = 0; i < _rvecPixels.size(); ++i)
        for (std::size_t uiByte = 0; uiByte < 4; ++uiByte)
            vecBytes[4 * i + uiByte] = static_cast<std::uint8_t>(_rvecPixels[i] >> (8 * uiByte));
    return vecBytes;
}

} // namespace

// Fills the header from the device's description, reads and converts level by level, and turns the
// finished image into file bytes at the end. An empty vector stands for failure, so no partly read
// texture reaches the cache.
std::vector<std::uint8_t> GFHardDriveCache::s_fn_vecEncodeTexture(Plat_CGpuDevice& _roDevice, Plat_HGpuTexture _hTexture)
{
    const Plat_SGpuTextureDesc oDesc = _roDevice.m_fn_oGetTextureDesc(_hTexture);
    Pic_CDdsImage oImage;
    // The format goes straight into the header, where the level sizes and the block encoder take
    // it from; sides of zero or less are refused before they are cast to unsigned.
    if (oDesc.m_iWidth <= 0 || oDesc.m_iHeight <= 0 || !fnDdsFormatOf(oDesc.m_eFormat, oImage.m_oHeader.m_eFormat))
        return {};
    oImage.m_oHeader.m_uiWidth = static_cast<std::uint32_t>(oDesc.m_iWidth);
    oImage.m_oHeader.m_uiHeight = static_cast<std::uint32_t>(oDesc.m_iHeight);
    oImage.m_oHeader.m_uiLevels = static_cast<std::uint32_t>(oDesc.m_iLevels);
    oImage.m_oHeader.m_uiFaces = oDesc.m_eType == Plat_EGpuTextureType::Cube ? 6 : 1;
    // The level list must have its full length before the loop takes references into it: a cube
    // with 4 levels needs 6 * 4 = 24 slots.
    oImage.m_avecLevels.resize(static_cast<std::size_t>(oImage.m_oHeader.m_uiFaces) * oImage.m_oHeader.m_uiLevels);
    for (std::uint32_t uiFace = 0; uiFace < oImage.m_oHeader.m_uiFaces; ++uiFace)
        for (std::uint32_t uiLevel = 0; uiLevel < oImage.m_oHeader.m_uiLevels; ++uiLevel)
        {
            const std::uint32_t uiWidth = Pic_fnDdsLevelSide(oImage.m_oHeader.m_uiWidth, uiLevel);
            const std::uint32_t uiHeight = Pic_fnDdsLevelSide(oImage.m_oHeader.m_uiHeight, uiLevel);
            std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(uiWidth) * uiHeight);
            if (!_roDevice.m_fn_bReadTexture(_hTexture, static_cast<int>(uiFace), static_cast<int>(uiLevel), vecPixels.data()))
                return {};
            std::vector<std::uint8_t>& rvecLevel = oImage.m_fn_rvecLevel(uiFace, uiLevel);
            if (oImage.m_oHeader.m_fn_bIsCompressed())
            {
                // The encoder writes through a bare pointer with no length, so the level is sized
                // first. An 8x8 DXT1 level is 4 blocks of 8 bytes, 32 in all; DXT3 or DXT5 takes
                // 64.
                rvecLevel.resize(Pic_fnDdsLevelSize(oImage.m_oHeader.m_eFormat, uiWidth, uiHeight));
                Pic_fnEncodeDxt(fnDxtOf(oImage.m_oHeader.m_eFormat), vecPixels.data(), uiWidth, uiHeight, rvecLevel.data());
            }
            else
                rvecLevel = fnPixelBytes(vecPixels);
        }
    return Pic_fnEncodeDDSImage(oImage);
}

bool GFHardDriveCache::SaveTexture(const std::string& _strIdentifier, Plat_CGpuDevice& _roDevice, Plat_HGpuTexture _hTexture)
{
    if (!m_fn_bCheckInitialized() || !m_bWriteAccess)
        return false;
    const std::vector<std::uint8_t> vecBytes = s_fn_vecEncodeTexture(_roDevice, _hTexture);
    if (!VZ_CHECK(!vecBytes.empty(), Basic_fnFormat("The texture %u cannot be read back to cache it as \"%s\"", _hTexture,
                                                    _strIdentifier.c_str())))
    {
        // The entry's former content no longer stands for the texture.
        Remove(_strIdentifier);
        return false;
    }
    return m_fn_bStore(_strIdentifier, vecBytes.data(), vecBytes.size());
}

bool GFHardDriveCache::LoadTexture(const std::string& _strIdentifier, Plat_HGpuTexture& _rhTexture, Plat_CGpuDevice& _roDevice)
{
    // Cleared first, so each early return below leaves the caller with 0 and not a stale handle.
    _rhTexture = 0;
    if (!m_fn_bCheckInitialized() || !m_bReadAccess)
        return false;
    SEntry* poEntry = m_fn_poFind(_strIdentifier);
    if (poEntry == nullptr)
        return false;
    Pic_CDdsImage oImage;
    if (Pic_fnLoadDDSImage(poEntry->m_strPath, oImage) != Pic_eDds_OK)
        return false;
    const Pic_SDdsHeader& roHeader = oImage.m_oHeader;
    // True when the file's blocks can go to the card as they are. It settles both the texture's
    // format and whether the loop decodes, and the two must agree or the uploaded bytes would not
    // fit the format.
    const bool bBlocks = roHeader.m_fn_bIsCompressed() && _roDevice.m_fn_oGetLimits().m_bCompressedS3TC;
    Plat_SGpuTextureDesc oDesc;
    oDesc.m_eType = roHeader.m_uiFaces == 6 ? Plat_EGpuTextureType::Cube : Plat_EGpuTextureType::Flat;
    oDesc.m_iWidth = static_cast<int>(roHeader.m_uiWidth);
    oDesc.m_iHeight = static_cast<int>(roHeader.m_uiHeight);
    oDesc.m_iLevels = static_cast<int>(roHeader.m_uiLevels);
    oDesc.m_eFormat = Plat_EGpuFormat::RGBA8;
    if (bBlocks)
        oDesc.m_eFormat = roHeader.m_eFormat == Pic_EDdsFormat::DXT1   ? Plat_EGpuFormat::DXT1
                          : roHeader.m_eFormat == Pic_EDdsFormat::DXT3 ? Plat_EGpuFormat::DXT3
                                                                       : Plat_EGpuFormat::DXT5;
    else if (roHeader.m_eFormat == Pic_EDdsFormat::RGB24)
        oDesc.m_eFormat = Plat_EGpuFormat::RGB8;
    const Plat_HGpuTexture hTexture = _roDevice.m_fn_hCreateTextureOf(oDesc);
    if (hTexture == 0)
        return false;
    for (std::uint32_t uiFace = 0; uiFace < roHeader.m_uiFaces; ++uiFace)
        for (std::uint32_t uiLevel = 0; uiLevel < roHeader.m_uiLevels; ++uiLevel)
        {
            const std::vector<std::uint8_t>& rvecLevel = oImage.m_fn_rvecLevel(uiFace, uiLevel);
            // Stays empty unless this level is decoded, and that emptiness picks the file's own
            // bytes for the upload. A 4x4 DXT1 level of 8 bytes grows to 4 * 4 * 4 = 64.
            std::vector<std::uint8_t> vecDecoded;
            if (roHeader.m_fn_bIsCompressed() && !bBlocks)
                vecDecoded = fnPixelBytes(Pic_fnDdsLevelPixels(roHeader.m_eFormat, rvecLevel.data(), rvecLevel.size(),
                                                               Pic_fnDdsLevelSide(roHeader.m_uiWidth, uiLevel),
                                                               Pic_fnDdsLevelSide(roHeader.m_uiHeight, uiLevel)));
            const std::vector<std::uint8_t>& rvecUpload = vecDecoded.empty() ? rvecLevel : vecDecoded;
            if (!_roDevice.m_fn_bUploadTextureLevel(hTexture, static_cast<int>(uiFace), static_cast<int>(uiLevel), rvecUpload.data(),
                                                    rvecUpload.size()))
            {
                // The texture is partly filled and its handle has not been given to the caller, so
                // it is released here or it would leak.
                _roDevice.m_fn_vReleaseTexture(hTexture);
                return false;
            }
        }
    _rhTexture = hTexture;
    // Counts as a use, which moves the entry back in the eviction order; the new time is set in
    // memory and this method does not write the index.
    poEntry->m_iLastAccess = m_fn_iNow();
    return true;
}
