// How well a text drawn on the screen stands out from what lies behind it, read from the frame's
// pixels: the text's ink found by its glyphs' cores, what lies behind it in parts of like colour,
// and the ink compared with each part as a contrast ratio of relative luminances (1 for the same
// luminance, 21 for black on white; 4.5 is the least a small text needs to be read with ease, 3
// a large one).
#pragma once

#include "app/testkit/ProgramHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double g_dSmallTextContrast = 4.5;
constexpr double g_dLargeTextContrast = 3.0;

double fnChannelLuminance(unsigned _uiChannel)
{
    const double d = _uiChannel / 255.0;
    return d <= 0.04045 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
}

// The relative luminance of a 0x..RRGGBB colour.
double fnLuminance(std::uint32_t _uiColour)
{
    return 0.2126 * fnChannelLuminance((_uiColour >> 16) & 0xFFu) + 0.7152 * fnChannelLuminance((_uiColour >> 8) & 0xFFu) +
           0.0722 * fnChannelLuminance(_uiColour & 0xFFu);
}

double fnContrast(std::uint32_t _uiA, std::uint32_t _uiB)
{
    const double dA = fnLuminance(_uiA);
    const double dB = fnLuminance(_uiB);
    return (std::max(dA, dB) + 0.05) / (std::min(dA, dB) + 0.05);
}

int fnChannelGap(std::uint32_t _uiA, std::uint32_t _uiB)
{
    int iGap = 0;
    for (int iShift = 0; iShift <= 16; iShift += 8)
        iGap = std::max(iGap, std::abs(static_cast<int>((_uiA >> iShift) & 0xFFu) - static_cast<int>((_uiB >> iShift) & 0xFFu)));
    return iGap;
}

struct STextContrast
{
    double m_dRatio = 0.0;
    int m_iTextPixels = 0;
    std::uint32_t m_uiInk = 0;
    std::uint32_t m_uiBackground = 0;
};

// The menus' two inks (0xRRGGBB): dark on the panels' paper, light on the buttons and screens.
constexpr std::uint32_t g_auiMenuInks[] = {0x1C2430u, 0xFFFFFFu};

std::uint32_t fnMeanColour(const std::vector<std::uint32_t>& _rauiColours)
{
    double adSum[3] = {0.0, 0.0, 0.0};
    for (const std::uint32_t uiColour : _rauiColours)
        for (int i = 0; i < 3; ++i)
            adSum[i] += static_cast<double>((uiColour >> (16 - 8 * i)) & 0xFFu);
    std::uint32_t uiMean = 0;
    for (int i = 0; i < 3; ++i)
        uiMean |= static_cast<std::uint32_t>(std::lround(adSum[i] / static_cast<double>(_rauiColours.size()))) << (16 - 8 * i);
    return uiMean;
}

// The text is the ink whose glyphs' cores the box holds most of; what lies behind it, the box's
// other pixels in parts of like colour (3 bits a channel, so that a picture's shaded area makes
// one part), each covering a tenth of the box or more; the text is judged against the part it
// stands out least from.
STextContrast fnMeasureText(const std::vector<std::uint32_t>& _rauiPixels)
{
    STextContrast oResult;
    for (const std::uint32_t uiInk : g_auiMenuInks)
    {
        int iCores = 0;
        for (const std::uint32_t uiPixel : _rauiPixels)
            iCores += fnChannelGap(uiPixel & 0xFFFFFFu, uiInk) <= 6 ? 1 : 0;
        if (iCores > oResult.m_iTextPixels)
        {
            oResult.m_iTextPixels = iCores;
            oResult.m_uiInk = uiInk;
        }
    }
    if (oResult.m_iTextPixels == 0)
        return oResult;
    std::map<std::uint32_t, std::vector<std::uint32_t>> oParts;
    for (const std::uint32_t uiPixel : _rauiPixels)
        if (fnChannelGap(uiPixel & 0xFFFFFFu, oResult.m_uiInk) > 24)
            oParts[uiPixel & 0xE0E0E0u].push_back(uiPixel & 0xFFFFFFu);
    oResult.m_dRatio = 21.0;
    for (const auto& roPart : oParts)
    {
        if (roPart.second.size() * 10 < _rauiPixels.size())
            continue;
        const std::uint32_t uiPart = fnMeanColour(roPart.second);
        const double dRatio = fnContrast(oResult.m_uiInk, uiPart);
        if (dRatio < oResult.m_dRatio)
        {
            oResult.m_dRatio = dRatio;
            oResult.m_uiBackground = uiPart;
        }
    }
    return oResult;
}

std::string fnColourText(std::uint32_t _uiColour)
{
    char szText[16];
    std::snprintf(szText, sizeof(szText), "#%06X", static_cast<unsigned>(_uiColour & 0xFFFFFFu));
    return szText;
}

// A control's text reads against what lies behind it on the real devices: some text drawn, at
// a contrast of at least the one given (nothing to read on the null devices).
AppTestkit_CProgramHarness::FCheck fnTextStandsOut(const std::string& _strControl, double _dLeast)
{
    return [_strControl, _dLeast](AppTestkit_CProgramHarness& _roRun) -> std::string {
        AppTestkit_SFrameRect oRect;
        if (!_roRun.m_fn_bControlRect(_strControl, &oRect))
            return "no control \"" + _strControl + "\"";
        if (!_roRun.m_fn_bIsReal())
            return "";
        const STextContrast oContrast = fnMeasureText(_roRun.m_fn_auiGetRegion(oRect));
        if (oContrast.m_iTextPixels < 10)
            return "\"" + _strControl + "\" draws no text in the menus' inks";
        if (oContrast.m_dRatio >= _dLeast)
            return "";
        char szRatio[16];
        std::snprintf(szRatio, sizeof(szRatio), "%.2f", oContrast.m_dRatio);
        return "\"" + _strControl + "\" is drawn in " + fnColourText(oContrast.m_uiInk) + " on " + fnColourText(oContrast.m_uiBackground) +
               ": a contrast of " + szRatio;
    };
}

} // namespace
