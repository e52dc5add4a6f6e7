// The default grass atlas: 256 x 64 texels, four maps of 64 x 64, each a tuft of blades that
// bend as they rise. Blades are light (the field tints them with the ground's colour), darker
// at the foot, opaque inside, transparent around, their edges smoothed by 4 x 4 samples a
// texel. The picture's bottom row is the blades' foot.
#include "GrassAtlas.h"

#include "ArtPainter.h"

#include "platform/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

constexpr int g_iCell = 64;
constexpr int g_iMaps = 4;
constexpr int g_iSamples = 4;

// One blade of a tuft, in texels of its cell: its foot's centre and half width, and its tip.
struct SBlade
{
    double m_dFootX;
    double m_dHalfWidth;
    double m_dTipX;
    double m_dTipY;
};

// The tufts: fine grass, a dense clump, tall stalks and a few broad blades.
constexpr SBlade g_aaoTufts[g_iMaps][7] = {
    {{20, 2.0, 8, 14}, {28, 2.0, 24, 6}, {33, 2.0, 38, 4}, {38, 2.0, 50, 12}, {44, 2.0, 58, 24}, {24, 1.5, 12, 28}, {36, 1.5, 30, 18}},
    {{18, 2.5, 4, 24}, {24, 2.5, 16, 10}, {29, 3.0, 28, 8}, {34, 3.0, 40, 10}, {40, 2.5, 52, 18}, {46, 2.5, 60, 30}, {31, 2.0, 22, 20}},
    {{26, 1.5, 20, 2}, {32, 1.5, 34, 1}, {38, 1.5, 46, 4}, {22, 2.0, 10, 20}, {42, 2.0, 54, 22}, {30, 1.5, 26, 12}, {35, 1.5, 40, 14}},
    {{22, 4.0, 10, 16}, {32, 4.5, 30, 6}, {42, 4.0, 54, 14}, {28, 3.5, 20, 26}, {37, 3.5, 46, 28}, {32, 3.0, 32, 30}, {26, 3.0, 14, 34}},
};

} // namespace

bool Vztex_fnInsideBlade(double _dFootX, double _dFootY, double _dHalfWidth, double _dTipX, double _dTipY, double _dMinHalf, double _dX,
                         double _dY)
{
    if (_dY > _dFootY || _dY < _dTipY)
        return false;
    const double dRise = (_dFootY - _dY) / (_dFootY - _dTipY);
    const double dMiddle = _dFootX + (_dTipX - _dFootX) * dRise * dRise;
    return std::fabs(_dX - dMiddle) < _dHalfWidth * (1.0 - dRise) + _dMinHalf;
}

int Vztex_fnSaveGrassPicture(const std::string& _strFolder, const std::string& _strName, const Vzart_SCanvas& _roCanvas)
{
    const std::filesystem::path oFolder = std::filesystem::path(_strFolder) / "GamePlay" / "StageBuilder" / "Grass";
    std::error_code oError;
    std::filesystem::create_directories(oFolder, oError);
    if (oError)
    {
        std::fprintf(stderr, "vztex: cannot make %s\n", oFolder.string().c_str());
        return 1;
    }
    std::string strError;
    if (!Vzart_fnSavePicture((oFolder / _strName).string(), _roCanvas, &strError))
    {
        std::fprintf(stderr, "vztex: %s\n", strError.c_str());
        return 1;
    }
    return Plat_fnGetReportedLineCount() == 0 ? 0 : 1;
}

int Vztex_fnGrassAtlas(const std::string& _strFolder)
{
    Vzart_SCanvas oCanvas;
    oCanvas.m_iWidth = g_iCell * g_iMaps;
    oCanvas.m_iHeight = g_iCell;
    for (int y = 0; y < g_iCell; ++y)
        for (int x = 0; x < g_iCell * g_iMaps; ++x)
        {
            const auto& raoTuft = g_aaoTufts[x / g_iCell];
            int iCovered = 0;
            for (int iSampleY = 0; iSampleY < g_iSamples; ++iSampleY)
                for (int iSampleX = 0; iSampleX < g_iSamples; ++iSampleX)
                {
                    const double dX = (x % g_iCell) + (iSampleX + 0.5) / g_iSamples;
                    const double dY = y + (iSampleY + 0.5) / g_iSamples;
                    if (std::any_of(std::begin(raoTuft), std::end(raoTuft), [&](const SBlade& _roBlade) {
                            return Vztex_fnInsideBlade(_roBlade.m_dFootX, g_iCell, _roBlade.m_dHalfWidth, _roBlade.m_dTipX, _roBlade.m_dTipY, 0.0,
                                                       dX, dY);
                        }))
                        ++iCovered;
                }
            // From a green-grey at the foot to a pale straw at the top.
            const double dRise = 1.0 - static_cast<double>(y) / (g_iCell - 1);
            const double adFoot[3] = {150.0, 172.0, 120.0};
            const double adTop[3] = {232.0, 240.0, 196.0};
            std::uint32_t uiPixel = static_cast<std::uint32_t>(iCovered * 255 / (g_iSamples * g_iSamples)) << 24;
            for (int i = 0; i < 3; ++i)
                uiPixel |= static_cast<std::uint32_t>(std::lround(adFoot[i] + (adTop[i] - adFoot[i]) * dRise)) << (16 - 8 * i);
            oCanvas.m_vecPixels.push_back(uiPixel);
        }
    return Vztex_fnSaveGrassPicture(_strFolder, "Default_Land.tga", oCanvas);
}
