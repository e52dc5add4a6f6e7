// The crop atlas: 256 x 128 texels, eight kinds of 64 x 64, drawn as they stand in a field in
// early summer, each in its own colours (the field grass multiplies them by a near-white blade
// colour): ripening wheat, rapeseed in flower, maize with its tassels, sunflowers, beet and
// potato plants in their rows, ploughed clods and cereal stubble. A kind is a list of shapes
// drawn in order (a later one covers an earlier); coverage gives the opacity, smoothed by 4 x 4
// samples a texel, and transparent around (in the kind's mean colour). The bottom row of a cell
// is the plants' foot.
#include "CropAtlas.h"

#include "ArtPainter.h"
#include "GrassAtlas.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int g_iSamples = 4;

struct SColour
{
    double r;
    double g;
    double b;
};

// A stalk or leaf rising from its foot on the cell's bottom row (or from a given height) to its
// tip, bending with the square of the rise and narrowing to nothing; or an ellipse.
struct SShape
{
    enum EKind
    {
        eBlade,
        eEllipse
    } m_eKind;
    double m_dX;     // blade: foot x; ellipse: centre x
    double m_dY;     // blade: foot y; ellipse: centre y
    double m_dSize;  // blade: half width at the foot; ellipse: half width
    double m_dTipX;  // blade: tip x; ellipse: unused
    double m_dTipY;  // blade: tip y; ellipse: half height
    SColour m_oColour;
};

constexpr SColour g_oStraw{214, 178, 92};
constexpr SColour g_oEar{236, 200, 108};
constexpr SColour g_oStem{92, 138, 52};
constexpr SColour g_oYellow{246, 220, 40};
constexpr SColour g_oMaize{70, 140, 44};
constexpr SColour g_oTassel{222, 204, 140};
constexpr SColour g_oPetal{248, 196, 20};
constexpr SColour g_oDisc{96, 56, 24};
constexpr SColour g_oBeetLeaf{40, 96, 44};
constexpr SColour g_oBeetStem{164, 52, 72};
constexpr SColour g_oPotato{70, 112, 70};
constexpr SColour g_oFlower{240, 236, 226};
constexpr SColour g_oClod{112, 78, 48};
constexpr SColour g_oClodLight{146, 108, 70};
constexpr SColour g_oStubble{226, 202, 132};

SShape fnBlade(double _dFootX, double _dHalf, double _dTipX, double _dTipY, SColour _oColour, double _dFootY = 64.0)
{
    return {SShape::eBlade, _dFootX, _dFootY, _dHalf, _dTipX, _dTipY, _oColour};
}
SShape fnEllipse(double _dX, double _dY, double _dHalfW, double _dHalfH, SColour _oColour)
{
    return {SShape::eEllipse, _dX, _dY, _dHalfW, 0.0, _dHalfH, _oColour};
}

std::vector<SShape> fnWheat()
{
    // A dense stand: thirteen stalks, their ears crowding into a golden band.
    std::vector<SShape> vecShapes;
    for (int i = 0; i < 13; ++i)
    {
        const double dFootX = 4.0 + 4.7 * i;
        const double dTipX = dFootX + (i % 2 == 0 ? -2.5 : 2.5);
        const double dTipY = 10.0 + (i * 5) % 9;
        vecShapes.push_back(fnBlade(dFootX, 2.0, dTipX, dTipY + 10.0, g_oStraw));
        vecShapes.push_back(fnEllipse(dTipX, dTipY + 6.0, 3.0, 7.0, g_oEar));
    }
    return vecShapes;
}

std::vector<SShape> fnRapeseed()
{
    std::vector<SShape> vecShapes;
    const double adFeet[] = {14, 24, 32, 40, 50};
    for (int i = 0; i < 5; ++i)
        vecShapes.push_back(fnBlade(adFeet[i], 1.4, adFeet[i] + (i - 2) * 3.0, 14.0, g_oStem));
    for (const auto& [dX, dY] : std::array<std::pair<double, double>, 9>{{{8, 14}, {18, 9}, {28, 12}, {34, 7}, {44, 11}, {55, 14}, {22, 19}, {39, 18}, {48, 21}}})
        vecShapes.push_back(fnEllipse(dX, dY, 6.5, 5.0, g_oYellow));
    return vecShapes;
}

std::vector<SShape> fnMaize()
{
    std::vector<SShape> vecShapes{fnBlade(32, 3.0, 32, 8, g_oMaize)};
    // Long leaves arching out on both sides, from low to high on the stalk.
    const double adLeaves[][4] = {{32, 58, 4, 40}, {32, 52, 60, 34}, {32, 44, 8, 24}, {32, 36, 56, 18}, {32, 28, 18, 12}};
    for (const auto& radLeaf : adLeaves)
        vecShapes.push_back(fnBlade(radLeaf[0], 3.5, radLeaf[2], radLeaf[3], g_oMaize, radLeaf[1]));
    vecShapes.push_back(fnBlade(32, 1.5, 28, 0, g_oTassel, 10));
    vecShapes.push_back(fnBlade(32, 1.5, 37, 1, g_oTassel, 10));
    return vecShapes;
}

std::vector<SShape> fnSunflower()
{
    return {fnBlade(32, 2.5, 31, 16, g_oStem),      fnBlade(32, 5.0, 12, 36, g_oStem, 50), fnBlade(32, 5.0, 52, 30, g_oStem, 46),
            fnEllipse(31, 15, 15, 12, g_oPetal),     fnEllipse(31, 15, 7, 6, g_oDisc)};
}

std::vector<SShape> fnBeet()
{
    std::vector<SShape> vecShapes;
    const double adLeaves[][2] = {{8, 34}, {20, 26}, {32, 24}, {44, 26}, {56, 34}};
    for (const auto& radLeaf : adLeaves)
        vecShapes.push_back(fnBlade(32, 2.0, radLeaf[0], radLeaf[1] + 8.0, g_oBeetStem));
    for (const auto& radLeaf : adLeaves)
        vecShapes.push_back(fnEllipse((radLeaf[0] + 32.0) / 2.0 + (radLeaf[0] - 32.0) * 0.35, radLeaf[1] + 12.0, 7.0, 10.0, g_oBeetLeaf));
    return vecShapes;
}

std::vector<SShape> fnPotato()
{
    std::vector<SShape> vecShapes{fnBlade(24, 2.0, 18, 26, g_oPotato), fnBlade(40, 2.0, 46, 24, g_oPotato)};
    for (const auto& [dX, dY] : std::array<std::pair<double, double>, 8>{{{12, 40}, {22, 32}, {32, 28}, {42, 30}, {52, 40}, {18, 50}, {32, 44}, {46, 50}}})
        vecShapes.push_back(fnEllipse(dX, dY, 8.0, 7.0, g_oPotato));
    for (const auto& [dX, dY] : std::array<std::pair<double, double>, 3>{{{22, 27}, {34, 23}, {44, 26}}})
        vecShapes.push_back(fnEllipse(dX, dY, 2.5, 2.0, g_oFlower));
    return vecShapes;
}

std::vector<SShape> fnPloughed()
{
    // A furrow's ridge of turned earth with lighter clods on its crest.
    std::vector<SShape> vecShapes{fnEllipse(32.0, 64.0, 34.0, 30.0, g_oClod)};
    for (int i = 0; i < 6; ++i)
        vecShapes.push_back(fnEllipse(7.0 + 10.0 * i, 40.0 + (i % 2) * 5.0, 6.0, 5.0, g_oClod));
    for (int i = 0; i < 5; ++i)
        vecShapes.push_back(fnEllipse(12.0 + 10.0 * i, 46.0 + (i % 3) * 4.0, 3.5, 2.5, g_oClodLight));
    return vecShapes;
}

std::vector<SShape> fnStubble()
{
    // Cut straws standing close over a litter of straw.
    std::vector<SShape> vecShapes{fnEllipse(32.0, 64.0, 34.0, 12.0, g_oStraw)};
    for (int i = 0; i < 16; ++i)
        vecShapes.push_back(fnBlade(2.0 + 4.0 * i, 2.2, 2.0 + 4.0 * i + (i % 3 - 1) * 1.5, 28.0 + (i * 7) % 10, g_oStubble));
    return vecShapes;
}

bool fnInside(const SShape& _roShape, double _dX, double _dY)
{
    if (_roShape.m_eKind == SShape::eEllipse)
    {
        const double dU = (_dX - _roShape.m_dX) / _roShape.m_dSize;
        const double dV = (_dY - _roShape.m_dY) / _roShape.m_dTipY;
        return dU * dU + dV * dV <= 1.0;
    }
    return Vztex_fnInsideBlade(_roShape.m_dX, _roShape.m_dY, _roShape.m_dSize, _roShape.m_dTipX, _roShape.m_dTipY, 0.5, _dX, _dY);
}

} // namespace

int Vztex_fnCropAtlas(const std::string& _strFolder)
{
    const std::vector<SShape> avecKinds[] = {fnWheat(), fnRapeseed(), fnMaize(), fnSunflower(), fnBeet(), fnPotato(), fnPloughed(), fnStubble()};
    static_assert(std::size(avecKinds) == std::size(g_aszCropKinds));
    Vzart_SCanvas oCanvas;
    oCanvas.m_iWidth = g_iCropCell * g_iCropColumns;
    oCanvas.m_iHeight = g_iCropCell * g_iCropRows;
    // Each texel's coverage and colour, then the plants' mean colour of each kind.
    std::vector<int> vecCovered;
    std::vector<SColour> vecColours;
    std::vector<SColour> vecKindSums(std::size(avecKinds), SColour{0.0, 0.0, 0.0});
    std::vector<int> vecKindCovered(std::size(avecKinds), 0);
    for (int y = 0; y < oCanvas.m_iHeight; ++y)
        for (int x = 0; x < oCanvas.m_iWidth; ++x)
        {
            const std::size_t uiKind = static_cast<std::size_t>((y / g_iCropCell) * g_iCropColumns + x / g_iCropCell);
            const std::vector<SShape>& rvecShapes = avecKinds[uiKind];
            int iCovered = 0;
            SColour oSum{0.0, 0.0, 0.0};
            for (int iSampleY = 0; iSampleY < g_iSamples; ++iSampleY)
                for (int iSampleX = 0; iSampleX < g_iSamples; ++iSampleX)
                {
                    const double dX = (x % g_iCropCell) + (iSampleX + 0.5) / g_iSamples;
                    const double dY = (y % g_iCropCell) + (iSampleY + 0.5) / g_iSamples;
                    // The last shape drawn over the sample gives its colour.
                    for (auto itShape = rvecShapes.rbegin(); itShape != rvecShapes.rend(); ++itShape)
                        if (fnInside(*itShape, dX, dY))
                        {
                            ++iCovered;
                            oSum = {oSum.r + itShape->m_oColour.r, oSum.g + itShape->m_oColour.g, oSum.b + itShape->m_oColour.b};
                            break;
                        }
                }
            vecCovered.push_back(iCovered);
            vecColours.push_back(iCovered > 0 ? SColour{oSum.r / iCovered, oSum.g / iCovered, oSum.b / iCovered} : SColour{0.0, 0.0, 0.0});
            vecKindSums[uiKind] = {vecKindSums[uiKind].r + oSum.r, vecKindSums[uiKind].g + oSum.g, vecKindSums[uiKind].b + oSum.b};
            vecKindCovered[uiKind] += iCovered;
        }
    for (int y = 0; y < oCanvas.m_iHeight; ++y)
        for (int x = 0; x < oCanvas.m_iWidth; ++x)
        {
            const std::size_t uiTexel = static_cast<std::size_t>(y * oCanvas.m_iWidth + x);
            const std::size_t uiKind = static_cast<std::size_t>((y / g_iCropCell) * g_iCropColumns + x / g_iCropCell);
            // Transparent texels take the kind's mean colour, so that the smaller mip levels
            // keep the plants' colour rather than fading it toward some background.
            SColour oColour = vecColours[uiTexel];
            if (vecCovered[uiTexel] == 0 && vecKindCovered[uiKind] > 0)
            {
                const double dCount = vecKindCovered[uiKind];
                oColour = {vecKindSums[uiKind].r / dCount, vecKindSums[uiKind].g / dCount, vecKindSums[uiKind].b / dCount};
            }
            // A little darker toward the foot, where the plants shade each other.
            const double dShade = 0.8 + 0.2 * (1.0 - static_cast<double>(y % g_iCropCell) / (g_iCropCell - 1));
            std::uint32_t uiPixel = static_cast<std::uint32_t>(vecCovered[uiTexel] * 255 / (g_iSamples * g_iSamples)) << 24;
            uiPixel |= static_cast<std::uint32_t>(std::lround(oColour.r * dShade)) << 16;
            uiPixel |= static_cast<std::uint32_t>(std::lround(oColour.g * dShade)) << 8;
            uiPixel |= static_cast<std::uint32_t>(std::lround(oColour.b * dShade));
            oCanvas.m_vecPixels.push_back(uiPixel);
        }
    return Vztex_fnSaveGrassPicture(_strFolder, "Default_Field2_Crops.tga", oCanvas);
}
