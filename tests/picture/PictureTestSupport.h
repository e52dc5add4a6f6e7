// Test support of the picture library: picture and font files built byte by byte, the reports a
// reader makes, and a fixture that makes the test's scratch folder the program's root folder
// (where the placeholder pictures are looked for).
#pragma once

#include "support/LogCapture.h"

#include "core/basic/Assert.h"
#include "core/chunk/ChunkSave.h"
#include "core/file/File.h"
#include "core/memory/MemBlock.h"
#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using TPicBytes = std::vector<std::uint8_t>;

inline void fnWritePicFile(const std::string& _strPath, const TPicBytes& _vecBytes)
{
    std::filesystem::path oPath(_strPath);
    if (oPath.has_parent_path())
        std::filesystem::create_directories(oPath.parent_path());
    std::ofstream oFile(_strPath, std::ios::binary | std::ios::trunc);
    oFile.write(reinterpret_cast<const char*>(_vecBytes.data()), static_cast<std::streamsize>(_vecBytes.size()));
}

inline TPicBytes fnReadPicFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    return TPicBytes(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

// A TGA file: the 18-byte header, the identification bytes, the palette bytes and the pixel
// bytes as given.
struct STgaLayout
{
    std::uint16_t m_uiWidth = 1;
    std::uint16_t m_uiHeight = 1;
    std::uint8_t m_uiDepth = 32;
    std::uint8_t m_uiImageType = 2;
    std::uint8_t m_uiDescriptor = 0;
    TPicBytes m_vecId;
    TPicBytes m_vecPalette;
    TPicBytes m_vecPixels;
};

inline TPicBytes fnTgaBytes(const STgaLayout& _roLayout)
{
    TPicBytes vecBytes(18, 0);
    vecBytes[0] = static_cast<std::uint8_t>(_roLayout.m_vecId.size());
    vecBytes[1] = _roLayout.m_vecPalette.empty() ? 0 : 1;
    vecBytes[2] = _roLayout.m_uiImageType;
    Plat_fnWriteU16(&vecBytes[12], _roLayout.m_uiWidth);
    Plat_fnWriteU16(&vecBytes[14], _roLayout.m_uiHeight);
    vecBytes[16] = _roLayout.m_uiDepth;
    vecBytes[17] = _roLayout.m_uiDescriptor;
    for (const TPicBytes* pvecPart : {&_roLayout.m_vecId, &_roLayout.m_vecPalette, &_roLayout.m_vecPixels})
        vecBytes.insert(vecBytes.end(), pvecPart->begin(), pvecPart->end());
    return vecBytes;
}

// A 32-bit TGA of the pixels 0xAARRGGBB, bottom row first.
inline TPicBytes fnTga32(std::uint16_t _uiWidth, std::uint16_t _uiHeight, const std::vector<std::uint32_t>& _vecPixels)
{
    STgaLayout oLayout;
    oLayout.m_uiWidth = _uiWidth;
    oLayout.m_uiHeight = _uiHeight;
    for (const std::uint32_t uiPixel : _vecPixels)
        for (int iShift = 0; iShift < 32; iShift += 8)
            oLayout.m_vecPixels.push_back(static_cast<std::uint8_t>(uiPixel >> iShift));
    return fnTgaBytes(oLayout);
}

// A picture of one colour.
inline TPicBytes fnTgaFilled(std::uint16_t _uiWidth, std::uint16_t _uiHeight, std::uint32_t _uiColor)
{
    return fnTga32(_uiWidth, _uiHeight, std::vector<std::uint32_t>(static_cast<std::size_t>(_uiWidth) * _uiHeight, _uiColor));
}

// The bytes wrapped as a packed ".ctz" file: chunk 1 of a compressed chunk file.
inline TPicBytes fnPackedBytes(const TPicBytes& _vecFile)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "Packed picture test block");
    Chk_CSave oSave(&oBlock);
    oSave.vOpenFile("packed", true, true);
    oSave.vOpenChunk(1);
    oSave.vWrite(_vecFile.data(), static_cast<unsigned int>(_vecFile.size()));
    oSave.vCloseChunk(1);
    oSave.m_fn_vCompress();
    const auto* pBytes = static_cast<const std::uint8_t*>(oSave.m_fn_pGetMemory());
    TPicBytes vecPacked(pBytes, pBytes + oSave.m_fn_iGetSize());
    oSave.vCloseFile();
    return vecPacked;
}

// A BMP file: the file header, an info header of _uiInfoSize bytes (the first 40 as the
// program writes them) and the pixel bytes as given.
inline TPicBytes fnBmpBytes(std::uint32_t _uiWidth, std::uint32_t _uiHeight, std::uint16_t _uiBPP, const TPicBytes& _vecPixels,
                            std::uint32_t _uiInfoSize = 40)
{
    TPicBytes vecBytes(14 + std::max<std::uint32_t>(_uiInfoSize, 40), 0);
    Plat_fnWriteU16(&vecBytes[0], 0x4D42);
    Plat_fnWriteU32(&vecBytes[2], static_cast<std::uint32_t>(vecBytes.size() + _vecPixels.size()));
    Plat_fnWriteU32(&vecBytes[10], static_cast<std::uint32_t>(vecBytes.size()));
    Plat_fnWriteU32(&vecBytes[14], _uiInfoSize);
    Plat_fnWriteU32(&vecBytes[18], _uiWidth);
    Plat_fnWriteU32(&vecBytes[22], _uiHeight);
    Plat_fnWriteU16(&vecBytes[26], 1);
    Plat_fnWriteU16(&vecBytes[28], _uiBPP);
    vecBytes.resize(14 + static_cast<std::size_t>(_uiInfoSize < 40 ? 40 : _uiInfoSize));
    vecBytes.insert(vecBytes.end(), _vecPixels.begin(), _vecPixels.end());
    return vecBytes;
}

// The assertion and warning reports made while it lives (the run log is started for it).
class CPictureReports : public Log_CHook
{
public:
    CPictureReports() { m_poPrevious = Log_fnSetHook(this); }
    ~CPictureReports() override { Log_fnSetHook(m_poPrevious); }

    void m_fn_vFilter(std::string_view _oText) override
    {
        if (_oText.find("ASSERT !") != std::string_view::npos || _oText.find("WARNING !") != std::string_view::npos)
            m_vecReports.emplace_back(_oText);
    }
    bool m_fn_bConsumed() const override { return false; }

    // True when a report holds the text.
    bool m_fn_bSaw(const std::string& _strText) const
    {
        for (const std::string& strReport : m_vecReports)
            if (strReport.find(_strText) != std::string::npos)
                return true;
        return false;
    }
    std::size_t m_fn_uiCount() const { return m_vecReports.size(); }
    void m_fn_vClear() { m_vecReports.clear(); }
    std::string m_fn_strAll() const
    {
        std::string strAll;
        for (const std::string& strReport : m_vecReports)
            strAll += strReport;
        return strAll;
    }

    std::vector<std::string> m_vecReports;

private:
    LogCapture m_oLog{"PictureLog"};
    Log_CHook* m_poPrevious = nullptr;
};

// The scratch folder is the root folder while the test runs, reports are recorded, and
// assertions and warnings are logged (never shown in a box).
class PictureFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_aiOldModes[0] = Assert_aiMode[Assert_eType_Assert];
        m_aiOldModes[1] = Assert_aiMode[Assert_eType_Warning];
        Assert_aiMode[Assert_eType_Assert] = Assert_eMode_Log;
        Assert_aiMode[Assert_eType_Warning] = Assert_eMode_Log;
        m_strOldRoot = File_fnGetRootDirBuffer();
        File_fnGetRootDir();
    }
    void TearDown() override
    {
        Assert_aiMode[Assert_eType_Assert] = m_aiOldModes[0];
        Assert_aiMode[Assert_eType_Warning] = m_aiOldModes[1];
        File_fnSetRootDir(m_strOldRoot.c_str());
    }

    CPictureReports m_oReports;

private:
    int m_aiOldModes[2] = {};
    std::string m_strOldRoot;
};

// DDS pixel-format flags and masks.
constexpr std::uint32_t PIC_TEST_DDPF_ALPHAPIXELS = 0x1;
constexpr std::uint32_t PIC_TEST_DDPF_FOURCC = 0x4;
constexpr std::uint32_t PIC_TEST_DDPF_RGB = 0x40;
inline const std::array<std::uint32_t, 4> PIC_TEST_ARGB_MASKS = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
inline const std::array<std::uint32_t, 4> PIC_TEST_NO_MASKS = {0, 0, 0, 0};

// A DDS file: header with the pixel-format flags, four-character code, bit count and masks,
// then the data as given.
inline TPicBytes fnDdsBytes(std::uint32_t _uiWidth, std::uint32_t _uiHeight, std::uint32_t _uiFlags, const char* _szFourCC,
                     std::uint32_t _uiBits, const std::array<std::uint32_t, 4>& _auiMasks, const TPicBytes& _vecData)
{
    TPicBytes vecBytes(128, 0);
    Plat_fnWriteU32(&vecBytes[0], 0x20534444);
    Plat_fnWriteU32(&vecBytes[4], 124);
    Plat_fnWriteU32(&vecBytes[8], 0x1007);
    Plat_fnWriteU32(&vecBytes[12], _uiHeight);
    Plat_fnWriteU32(&vecBytes[16], _uiWidth);
    Plat_fnWriteU32(&vecBytes[76], 32);
    Plat_fnWriteU32(&vecBytes[80], _uiFlags);
    if (_szFourCC != nullptr)
        for (int i = 0; i < 4; ++i)
            vecBytes[84 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(_szFourCC[i]);
    Plat_fnWriteU32(&vecBytes[88], _uiBits);
    for (int i = 0; i < 4; ++i)
        Plat_fnWriteU32(&vecBytes[92 + 4 * static_cast<std::size_t>(i)], _auiMasks[static_cast<std::size_t>(i)]);
    vecBytes.insert(vecBytes.end(), _vecData.begin(), _vecData.end());
    return vecBytes;
}
