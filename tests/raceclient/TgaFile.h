// Pictures the rider-texture tests and benchmark write in their run folders: an uncompressed
// 32-bit TGA (0xAARRGGBB), rows from the top, its folders made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

// A picture of its own pixels (0xAARRGGBB, rows from the top).
inline void IRC2_fnWriteTgaPixels(const std::filesystem::path& _oPath, int _iWidth, int _iHeight, const std::vector<std::uint32_t>& _rvecPixels)
{
    if (_oPath.has_parent_path())
        std::filesystem::create_directories(_oPath.parent_path());
    std::vector<std::uint8_t> vecBytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int iSide : {_iWidth, _iHeight})
    {
        vecBytes.push_back(static_cast<std::uint8_t>(iSide & 0xFF));
        vecBytes.push_back(static_cast<std::uint8_t>(iSide >> 8));
    }
    vecBytes.push_back(32);
    vecBytes.push_back(0x28);
    for (const std::uint32_t uiPixel : _rvecPixels)
        for (int b = 0; b < 4; ++b)
            vecBytes.push_back(static_cast<std::uint8_t>(uiPixel >> (8 * b)));
    std::ofstream(_oPath, std::ios::binary).write(reinterpret_cast<const char*>(vecBytes.data()), static_cast<std::streamsize>(vecBytes.size()));
}

inline void IRC2_fnWriteTgaFile(const std::filesystem::path& _oPath, int _iWidth, int _iHeight, std::uint32_t _uiColour)
{
    IRC2_fnWriteTgaPixels(_oPath, _iWidth, _iHeight, std::vector<std::uint32_t>(static_cast<std::size_t>(_iWidth * _iHeight), _uiColour));
}
