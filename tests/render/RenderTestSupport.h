// Test support of the renderer's textures: DDS files of any layout written with the picture
// library, patterns, the reports made, and the quality of a level against its original.
#pragma once

#include "picture/DdsPicture.h"
#include "render/PixelData.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// A DDS file of the layout whose levels hold bytes counted from the level's index.
inline std::vector<std::uint8_t> fnDdsFile(Pic_EDdsFormat _eFormat, std::uint32_t _uiWidth, std::uint32_t _uiHeight,
                                           std::uint32_t _uiLevels, std::uint32_t _uiFaces = 1)
{
    Pic_CDdsImage oImage;
    oImage.m_oHeader.m_uiWidth = _uiWidth;
    oImage.m_oHeader.m_uiHeight = _uiHeight;
    oImage.m_oHeader.m_uiLevels = _uiLevels;
    oImage.m_oHeader.m_uiFaces = _uiFaces;
    oImage.m_oHeader.m_eFormat = _eFormat;
    // The levels of one face are stored together before the next face starts. The fill byte tells
    // them apart: face 0 level 0 holds 1, and face 1 level 2 holds 16 + 2 + 1 = 19. Up to 16
    // levels a face keep the values distinct.
    for (std::uint32_t f = 0; f < _uiFaces; ++f)
        for (std::uint32_t l = 0; l < _uiLevels; ++l)
            oImage.m_avecLevels.emplace_back(Pic_fnDdsLevelSize(_eFormat, Pic_fnDdsLevelSide(_uiWidth, l), Pic_fnDdsLevelSide(_uiHeight, l)),
                                             static_cast<std::uint8_t>(16 * f + l + 1));
    return Pic_fnEncodeDDSImage(oImage);
}

inline void fnWriteFile(const std::string& _strPath, const std::vector<std::uint8_t>& _vecBytes)
{
    // An earlier file of that name is replaced. The folder has to exist already, as a file stream
    // does not create one.
    std::ofstream oFile(_strPath, std::ios::binary | std::ios::trunc);
    oFile.write(reinterpret_cast<const char*>(_vecBytes.data()), static_cast<std::streamsize>(_vecBytes.size()));
}

// Pixel data of 0xAARRGGBB pixels, rows from the top.
inline Render_PPixelData fnArgbData(std::uint32_t _uiWidth, std::uint32_t _uiHeight, const std::vector<std::uint32_t>& _vecPixels)
{
    // The bytes are laid down from the lowest up, so a pixel is stored as blue, green, red, alpha:
    // 0x80FF4020 becomes 20 40 FF 80. The vector must not hold more than width * height pixels,
    // because the copy runs over its whole length.
    auto poData = std::make_shared<Render_CPixelData>(_uiWidth, _uiHeight, Render_SPixelFormat::m_fn_oRGBA32());
    for (std::size_t i = 0; i < _vecPixels.size(); ++i)
        for (int b = 0; b < 4; ++b)
            poData->m_fn_pui8GetPixels()[4 * i + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(_vecPixels[i] >> (8 * b));
    return poData;
}

// A smooth pattern of colour rings and gradients, opaque.
inline std::vector<std::uint32_t> fnPattern(std::uint32_t _uiSide)
{
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(_uiSide) * _uiSide);
    for (std::uint32_t y = 0; y < _uiSide; ++y)
        for (std::uint32_t x = 0; x < _uiSide; ++x)
        {
            // Both coordinates run from -0.5 to just under 0.5, with the rings' centre in the
            // middle of the picture.
            const double fX = static_cast<double>(x) / _uiSide - 0.5;
            const double fY = static_cast<double>(y) / _uiSide - 0.5;
            // Maps -1 to 0, 0 to 128 and 1 to 255. The three formulas below stay within -1 and 1,
            // so a channel cannot spill into its neighbour when the pixel is put together.
            const auto fnByte = [](double _fValue) { return static_cast<std::uint32_t>(std::lround(127.5 + 127.5 * _fValue)); };
            const std::uint32_t uiR = fnByte(std::sin(12.0 * std::sqrt(fX * fX + fY * fY)));
            const std::uint32_t uiG = fnByte(2.0 * fX);
            const std::uint32_t uiB = fnByte(std::cos(6.0 * fY));
            vecPixels[static_cast<std::size_t>(y) * _uiSide + x] = 0xFF000000u | (uiR << 16) | (uiG << 8) | uiB;
        }
    return vecPixels;
}

// The peak signal-to-noise ratio of the colour channels, in decibels.
inline double fnPsnr(const std::vector<std::uint32_t>& _rvecA, const std::vector<std::uint32_t>& _rvecB)
{
    // Both pictures must have the same size and at least one pixel: the loop indexes the second by
    // the first's length, and the mean divides by it. The shifts 0, 8 and 16 leave alpha out.
    double fSum = 0.0;
    for (std::size_t i = 0; i < _rvecA.size(); ++i)
        for (int iShift = 0; iShift < 24; iShift += 8)
        {
            const double fDelta = static_cast<double>((_rvecA[i] >> iShift) & 0xFF) - static_cast<double>((_rvecB[i] >> iShift) & 0xFF);
            fSum += fDelta * fDelta;
        }
    const double fMse = fSum / (3.0 * static_cast<double>(_rvecA.size()));
    // Equal pictures have no error to divide by and get a fixed 99. A difference of 1 in every
    // channel gives a mean of 1 and about 48.1 decibels.
    return fMse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / fMse);
}

// The assertion reports made while it lives.
class CRenderReports : public Log_CHook
{
public:
    // The hook set before is kept and put back by the destructor, so objects of this class that
    // overlap must be destroyed in the reverse order of their making.
    CRenderReports() { m_poPrevious = Log_fnSetHook(this); }
    ~CRenderReports() override { Log_fnSetHook(m_poPrevious); }
    void m_fn_vFilter(std::string_view _oText) override
    {
        // Other log text is passed over. The line break keeps a search from matching across two
        // reports.
        if (_oText.find("ASSERT !") != std::string_view::npos)
            m_strReports += std::string(_oText) + "\n";
    }
    // It listens without claiming the message as dealt with.
    bool m_fn_bConsumed() const override { return false; }
    bool m_fn_bSaw(const std::string& _strText) const { return m_strReports.find(_strText) != std::string::npos; }
    std::size_t m_fn_uiCount(const std::string& _strText) const
    {
        std::size_t uiCount = 0;
        // The search goes on one character after the last match, so overlapping matches count too:
        // "aa" is found twice in "aaa".
        for (std::size_t uiAt = m_strReports.find(_strText); uiAt != std::string::npos; uiAt = m_strReports.find(_strText, uiAt + 1))
            ++uiCount;
        return uiCount;
    }
    std::string m_strReports;

private:
    LogCapture m_oLog{"RenderLog"};
    Log_CHook* m_poPrevious = nullptr;
};
