/*
 * Names, grains and packs painted 0xAARRGGBB pixel buffers for the stage kit. The path function
 * picks folder and extension from the picture's name alone. An ordinary texture is grained in
 * place first and then encoded, so that the grain reaches the smaller mip levels too; the encoder
 * only returns bytes and leaves the writing to its caller. Graining and encoding never see the
 * name, so the caller has to ask for culture maps and send those to the BMP save instead. No state
 * is kept between calls.
 */
#include "GroundTextures.h"

#include "core/file/File.h"
#include "picture/BmpPicture.h"
#include "picture/DdsPicture.h"
#include "picture/DxtCodec.h"

#include <algorithm>
#include <filesystem>

std::string Vzscn_fnGroundTexturePath(const std::string& _strPictureName)
{
    std::string strStem = _strPictureName;
    if (strStem.size() > 4 && strStem.compare(strStem.size() - 4, 4, ".tga") == 0)
        strStem.resize(strStem.size() - 4);
    // Tested on the full name, since the culture map's ending includes the ".tga" already cut from
    // the stem.
    if (Vzscn_fnIsCultureMap(_strPictureName))
        return "TQ_Stages/textures/" + strStem + ".bmp";
    // The prefix is tested before the "_s" ending, so "detail_s.tga" goes to
    // "StageEditor/detail_s.dds".
    if (strStem.rfind("detail", 0) == 0)
        return "StageEditor/" + strStem + ".dds";
    if (strStem.size() > 2 && strStem.compare(strStem.size() - 2, 2, "_s") == 0)
        return "TQ_Stages/textures/specular/" + strStem + ".dds";
    return "TQ_Stages/textures/" + strStem + ".dds";
}

void Vzscn_fnGrain(std::vector<std::uint32_t>& _rvecPixels, int _iWidth, int _iHeight)
{
    for (int iY = 0; iY < _iHeight; ++iY)
        for (int iX = 0; iX < _iWidth; ++iX)
        {
            // Unsigned arithmetic wraps, so large coordinates stay well defined and the hash
            // repeats exactly.
            std::uint32_t uiHash = static_cast<std::uint32_t>(iX) * 73856093u ^ static_cast<std::uint32_t>(iY) * 19349663u;
            uiHash ^= uiHash >> 13;
            uiHash *= 0x5bd1e995u;
            uiHash ^= uiHash >> 15;
            // The remainder 0 to 20 becomes a shift of -10 to 10.
            const int iShift = static_cast<int>(uiHash % 21u) - 10;
            std::uint32_t& ruiPixel = _rvecPixels[static_cast<std::size_t>(iY) * static_cast<std::size_t>(_iWidth) + static_cast<std::size_t>(iX)];
            std::uint32_t uiGrained = ruiPixel & 0xFF000000u;
            for (int iShiftBits : {16, 8, 0})
            {
                // One shift serves red, green and blue, so the hue holds except where a channel
                // clamps: with -10, 0xFF05F880 becomes 0xFF00EE76. Alpha is left alone.
                const int iChannel = std::clamp(static_cast<int>(ruiPixel >> iShiftBits & 0xFFu) + iShift, 0, 255);
                uiGrained |= static_cast<std::uint32_t>(iChannel) << iShiftBits;
            }
            ruiPixel = uiGrained;
        }
}

std::vector<std::uint8_t> Vzscn_fnEncodeGroundTexture(const std::vector<std::uint32_t>& _rvecPixels, int _iWidth, int _iHeight)
{
    Pic_CDdsImage oImage;
    oImage.m_oHeader.m_eFormat = Pic_EDdsFormat::DXT1;
    oImage.m_oHeader.m_uiWidth = static_cast<std::uint32_t>(_iWidth);
    oImage.m_oHeader.m_uiHeight = static_cast<std::uint32_t>(_iHeight);
    std::uint32_t uiLevels = 1;
    // Counts halvings of the longer side down to 1: 512 x 256 gives 10 levels.
    while ((std::max(_iWidth, _iHeight) >> (uiLevels - 1)) > 1)
        ++uiLevels;
    oImage.m_oHeader.m_uiLevels = uiLevels;

    std::vector<std::uint32_t> vecLevel = _rvecPixels;
    std::uint32_t uiWidth = oImage.m_oHeader.m_uiWidth;
    std::uint32_t uiHeight = oImage.m_oHeader.m_uiHeight;
    for (std::uint32_t uiLevel = 0; uiLevel < uiLevels; ++uiLevel)
    {
        // The block buffer gets its full size here because the encoder writes through a bare
        // pointer.
        std::vector<std::uint8_t>& rvecBlocks = oImage.m_avecLevels.emplace_back(Pic_fnDdsLevelSize(Pic_EDdsFormat::DXT1, uiWidth, uiHeight));
        Pic_fnEncodeDxt(Pic_EDxt::DXT1, vecLevel.data(), uiWidth, uiHeight, rvecBlocks.data());
        if (uiLevel + 1 == uiLevels)
            break;
        // The shorter side stays at 1 while the longer goes on halving, as in 4 x 1, 2 x 1, 1 x 1.
        const std::uint32_t uiNextWidth = std::max(1u, uiWidth / 2);
        const std::uint32_t uiNextHeight = std::max(1u, uiHeight / 2);
        std::vector<std::uint32_t> vecNext(static_cast<std::size_t>(uiNextWidth) * uiNextHeight);
        for (std::uint32_t uiY = 0; uiY < uiNextHeight; ++uiY)
            for (std::uint32_t uiX = 0; uiX < uiNextWidth; ++uiX)
            {
                std::uint32_t auiSums[4] = {0, 0, 0, 0};
                for (std::uint32_t uiDY = 0; uiDY < 2; ++uiDY)
                    for (std::uint32_t uiDX = 0; uiDX < 2; ++uiDX)
                    {
                        // An odd side repeats its last row or column.
                        const std::uint32_t uiSX = std::min(uiX * 2 + uiDX, uiWidth - 1);
                        const std::uint32_t uiSY = std::min(uiY * 2 + uiDY, uiHeight - 1);
                        const std::uint32_t uiPixel = vecLevel[static_cast<std::size_t>(uiSY) * uiWidth + uiSX];
                        for (int iChannel = 0; iChannel < 4; ++iChannel)
                            auiSums[iChannel] += uiPixel >> (8 * iChannel) & 0xFFu;
                    }
                std::uint32_t uiMean = 0;
                // Adding 2 rounds to the nearest value: a sum of 42 gives 11. The largest sum,
                // 1020, gives 255, so no channel spills into the next.
                for (int iChannel = 0; iChannel < 4; ++iChannel)
                    uiMean |= ((auiSums[iChannel] + 2) / 4) << (8 * iChannel);
                vecNext[static_cast<std::size_t>(uiY) * uiNextWidth + uiX] = uiMean;
            }
        vecLevel = std::move(vecNext);
        uiWidth = uiNextWidth;
        uiHeight = uiNextHeight;
    }
    return Pic_fnEncodeDDSImage(oImage);
}

bool Vzscn_fnIsCultureMap(const std::string& _strPictureName)
{
    static const std::string s_strEnd = "_FieldGrass.tga";
    // The strict size test refuses a name that is nothing but the ending.
    return _strPictureName.size() > s_strEnd.size() && _strPictureName.compare(_strPictureName.size() - s_strEnd.size(), s_strEnd.size(), s_strEnd) == 0;
}

bool Vzscn_fnSaveCultureMap(const std::string& _strPath, const std::vector<std::uint32_t>& _rvecPixels, int _iWidth, int _iHeight)
{
    std::error_code oError;
    // The error code keeps this from throwing and is not read; a folder that could not be made
    // shows up as a failed save.
    std::filesystem::create_directories(std::filesystem::path(_strPath).parent_path(), oError);
    // The save packs the buffer in place.
    std::vector<std::uint32_t> vecPixels = _rvecPixels;
    Pic_CBMP oBmp;
    return oBmp.m_fn_eSave(_strPath.c_str(), C_File_eLocation_PLAIN, vecPixels.data(), _iWidth, _iHeight, Pic_eSaveFormat_32) == Pic_eResult_OK;
}
