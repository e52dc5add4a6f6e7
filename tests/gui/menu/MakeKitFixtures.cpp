// Makes the sources of the material kits the menu and kit-builder tests use, in the folder
// given: "button.tga" (a 128 x 64 opaque strip: left half red, right half in four coloured
// bands from the top), "panel.tga" (32 x 32, half transparent), "icons.tga" (64 x 32 with two
// areas drawn by marker pixels) and the description "buttons.txt" of the kit of the first two.
#include "picture/TgaPicture.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The right half's bands, from the top.
constexpr std::uint32_t aui32Bands[] = {0xFF2040C0u, 0xFF20C040u, 0xFFE0E020u, 0xFF808080u};
constexpr std::uint32_t LEFT_COLOR = 0xFFC02020u;

// Pictures are given top row first and written bottom row first, as TGA stores them.
bool fnSave(const std::filesystem::path& _oPath, std::vector<std::uint32_t>& _rvecTopDown, int _iWidth, int _iHeight)
{
    Pic_CTGA oWriter;
    return oWriter.m_fn_eSaveFlipped(_oPath.string().c_str(), 0, _rvecTopDown.data(), _iWidth, _iHeight, Pic_eSaveFormat_32) ==
           Pic_eResult_OK;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    if (_iArgc != 2)
    {
        std::fprintf(stderr, "usage: vzv_make_kit_fixtures <folder>\n");
        return 2;
    }
    const std::filesystem::path oFolder = _aszArgv[1];
    std::filesystem::create_directories(oFolder);

    std::vector<std::uint32_t> vecButton(128 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            vecButton[static_cast<std::size_t>(y * 128 + x)] = x < 64 ? LEFT_COLOR : aui32Bands[y / 16];
    std::vector<std::uint32_t> vecPanel(32 * 32, 0x8040A0E0u);
    std::vector<std::uint32_t> vecIcons(64 * 32, 0xFF102030u);
    // Two areas: (2, 3)-(20, 15) and (30, 3)-(60, 28), each by its top-left and bottom-right pixel.
    for (const auto& [x, y] : {std::pair{2, 3}, std::pair{20, 15}, std::pair{30, 3}, std::pair{60, 28}})
        vecIcons[static_cast<std::size_t>(y * 64 + x)] = 0xFFFF00FFu;

    std::ofstream oDescription(oFolder / "buttons.txt", std::ios::binary);
    oDescription << "# The menu tests' kit: a strip of two buttons and a panel.\n"
                    "button.tga grid 2 1\n"
                    "panel.tga rect 0 0 32 32\n";
    oDescription.close();
    const bool bOk = fnSave(oFolder / "button.tga", vecButton, 128, 64) && fnSave(oFolder / "panel.tga", vecPanel, 32, 32) &&
                     fnSave(oFolder / "icons.tga", vecIcons, 64, 32) && oDescription;
    if (!bOk)
        std::fprintf(stderr, "vzv_make_kit_fixtures: %s cannot be written\n", oFolder.string().c_str());
    return bOk ? 0 : 1;
}
