/*
 * Finds how many bytes of video memory the machine has. A query function, when one is installed,
 * is asked first; if it answers 0, the card folders below the given device folder are searched and
 * the largest total read there is taken. A result of 0 means that neither way gave a size.
 */
#include "devices/gl/VideoMemory.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

Plat_PFNVideoMemoryQuery g_pfnVideoMemoryQuery = nullptr;

// A card's entry is "card" followed by its number only: "card0-DP-1" is one of its outputs.
bool fnIsCardFolder(const std::string& _strName)
{
    // The size test refuses a bare "card", which the digit search below would otherwise accept.
    if (_strName.size() <= 4 || _strName.compare(0, 4, "card") != 0)
        return false;
    return _strName.find_first_not_of("0123456789", 4) == std::string::npos;
}

} // namespace

Plat_PFNVideoMemoryQuery Plat_fnSetVideoMemoryQuery(Plat_PFNVideoMemoryQuery _pfnQuery)
{
    // The previous query is handed back so that a caller can restore it later.
    const Plat_PFNVideoMemoryQuery pfnPrevious = g_pfnVideoMemoryQuery;
    g_pfnVideoMemoryQuery = _pfnQuery;
    return pfnPrevious;
}

std::uint64_t Plat_fnGetVideoMemoryBytes(const std::string& _strDeviceFolder)
{
    if (g_pfnVideoMemoryQuery != nullptr)
    {
        const std::uint64_t uiBytes = g_pfnVideoMemoryQuery();
        if (uiBytes != 0)
            return uiBytes;
    }
    return Plat_fnReadVideoMemoryFiles(_strDeviceFolder);
}

std::uint64_t Plat_fnReadVideoMemoryFiles(const std::string& _strDeviceFolder)
{
    namespace fs = std::filesystem;
    std::error_code oError;
    fs::directory_iterator oEntry(_strDeviceFolder, oError);
    if (oError)
        return 0;
    std::uint64_t uiLargest = 0;
    for (; oEntry != fs::directory_iterator(); oEntry.increment(oError))
    {
        if (oError)
            break;
        if (!fnIsCardFolder(oEntry->path().filename().string()))
            continue;
        std::ifstream oFile(oEntry->path() / "device" / "mem_info_vram_total");
        std::string strText;
        if (!oFile || !std::getline(oFile, strText))
            continue;
        // One decimal number of bytes; anything else is not this file's format and is skipped.
        std::uint64_t uiBytes = 0;
        const char* szEnd = strText.data() + strText.size();
        const auto oResult = std::from_chars(strText.data(), szEnd, uiBytes);
        // The whole line must be digits that fit 64 bits: "8192 kB" stops at the space and is
        // skipped.
        if (oResult.ec != std::errc() || oResult.ptr != szEnd)
            continue;
        // Sizes are not added up: cards of 512 and 8192 bytes give 8192.
        if (uiBytes > uiLargest)
            uiLargest = uiBytes;
    }
    return uiLargest;
}
