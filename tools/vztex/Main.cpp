// vztex: the texture tool on a folder tree, and the placeholder pictures of the run folder.
//
//   vztex <folder> <mode>         applies the mode to every file below the folder:
//                                 0 deletes the mip-level files ("<name>_mip_<n>.tga"),
//                                 1 deletes the packed ".ctz" files,
//                                 2 makes mip levels 1 and 2 of every ".tga" file,
//                                 3 packs every ".tga" file into ".ctz" and deletes it
//   vztex placeholders <folder>   writes the placeholder pictures "null.tga" and "null.BMP",
//                                 which stand in for a picture that cannot be read
//   vztex normalcubemap <folder>  writes the six faces of the normalisation cube map under
//                                 "<folder>/TQ_Textures/FX"
//   vztex profile <folder>        writes the picture of the stages' height profiles,
//                                 "<folder>/Textures/box/profil.tga"
//   vztex grass <folder>          writes the atlas of the default grass,
//                                 "<folder>/GamePlay/StageBuilder/Grass/Default_Land.tga", and
//                                 the crops' beside it, "Default_Field2_Crops.tga"
//
// Every report of the picture library is printed on the standard error. Status 0 when the work
// went without a report, 1 otherwise, 2 for a command line that cannot be run.
#include "picture/BmpPicture.h"
#include "picture/TextureTool.h"
#include "picture/TgaPicture.h"

#include "ArtPainter.h"
#include "CropAtlas.h"
#include "GrassAtlas.h"

#include "core/basic/Assert.h"
#include "core/file/File.h"
#include "platform/MessageBox.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The placeholder: 16 × 16 squares of 4 pixels, pink and black. Pink and not the magenta of
// sprite-map markers, so that a map over a missing picture finds no quad.
constexpr int g_iPlaceholderSide = 16;
constexpr std::uint32_t g_uiPlaceholderPink = 0xFFE000E0u;
constexpr std::uint32_t g_uiPlaceholderBlack = 0xFF000000u;

std::vector<std::uint32_t> fnPlaceholder()
{
    std::vector<std::uint32_t> vecPixels;
    for (int y = 0; y < g_iPlaceholderSide; ++y)
        for (int x = 0; x < g_iPlaceholderSide; ++x)
            vecPixels.push_back(((x / 4 + y / 4) % 2) == 0 ? g_uiPlaceholderPink : g_uiPlaceholderBlack);
    return vecPixels;
}

int fnPlaceholders(const std::string& _strFolder)
{
    std::vector<std::uint32_t> vecPixels = fnPlaceholder();
    Pic_CTGA oTga;
    const bool bTga = oTga.m_fn_eSave((_strFolder + "/null.tga").c_str(), C_File_eLocation_PLAIN, vecPixels.data(),
                                      g_iPlaceholderSide, g_iPlaceholderSide, Pic_eSaveFormat_32) == Pic_eResult_OK;
    // The BMP save packs the buffer in place.
    vecPixels = fnPlaceholder();
    Pic_CBMP oBmp;
    const bool bBmp = oBmp.m_fn_eSave((_strFolder + "/null.BMP").c_str(), C_File_eLocation_PLAIN, vecPixels.data(),
                                      g_iPlaceholderSide, g_iPlaceholderSide, Pic_eSaveFormat_32) == Pic_eResult_OK;
    return bTga && bBmp && Plat_fnGetReportedLineCount() == 0 ? 0 : 1;
}

// The normalisation cube map: each texel holds the unit direction through it, each axis mapped
// from -1..1 to 0..255 (red x, green y, blue z). The faces in the order +X, -X, +Y, -Y, +Z, -Z,
// their texels laid as cube maps lay them (s to the right, t down).
constexpr int g_iCubeSide = 32;
constexpr const char* g_aszCubeFaces[6] = {"PositiveX", "NegativeX", "PositiveY", "NegativeY", "PositiveZ", "NegativeZ"};

int fnNormalCubeMap(const std::string& _strFolder)
{
    const std::filesystem::path oFolder = std::filesystem::path(_strFolder) / "TQ_Textures" / "FX";
    std::error_code oError;
    std::filesystem::create_directories(oFolder, oError);
    bool bWritten = !oError;
    for (int iFace = 0; iFace < 6 && bWritten; ++iFace)
    {
        Vzart_SCanvas oCanvas;
        oCanvas.m_iWidth = g_iCubeSide;
        oCanvas.m_iHeight = g_iCubeSide;
        for (int y = 0; y < g_iCubeSide; ++y)
            for (int x = 0; x < g_iCubeSide; ++x)
            {
                const double s = (x + 0.5) / g_iCubeSide * 2.0 - 1.0;
                const double t = (y + 0.5) / g_iCubeSide * 2.0 - 1.0;
                const double aadDirections[6][3] = {{1, -t, -s}, {-1, -t, s}, {s, 1, t}, {s, -1, -t}, {s, -t, 1}, {-s, -t, -1}};
                const double* pdDirection = aadDirections[iFace];
                const double dLength = std::sqrt(pdDirection[0] * pdDirection[0] + pdDirection[1] * pdDirection[1] +
                                                 pdDirection[2] * pdDirection[2]);
                std::uint32_t uiPixel = 0xFF000000u;
                for (int i = 0; i < 3; ++i)
                    uiPixel |= static_cast<std::uint32_t>(std::lround((pdDirection[i] / dLength * 0.5 + 0.5) * 255.0)) << (16 - 8 * i);
                oCanvas.m_vecPixels.push_back(uiPixel);
            }
        std::string strError;
        bWritten = Vzart_fnSavePicture((oFolder / (std::string("NormalCubemap") + g_aszCubeFaces[iFace] + ".tga")).string(), oCanvas,
                                       &strError);
        if (!bWritten)
            std::fprintf(stderr, "vztex: %s\n", strError.c_str());
    }
    return bWritten && Plat_fnGetReportedLineCount() == 0 ? 0 : 1;
}

// The height profile's picture: the profile strip reads the column at u 0.25 for the road and
// at u 0.75 for cobbles, v running from the foot of the silhouette (0) to its top (1). The left
// half is a green that lightens upwards, the right half a brown of the same rise crossed by the
// joints between rows of cobbles.
constexpr int g_iProfileWidth = 32;
constexpr int g_iProfileHeight = 64;
constexpr int g_iCobbleRows = 4;

int fnProfile(const std::string& _strFolder)
{
    const std::filesystem::path oFolder = std::filesystem::path(_strFolder) / "Textures" / "box";
    std::error_code oError;
    std::filesystem::create_directories(oFolder, oError);
    if (oError)
    {
        std::fprintf(stderr, "vztex: cannot make %s\n", oFolder.string().c_str());
        return 1;
    }
    Vzart_SCanvas oCanvas;
    oCanvas.m_iWidth = g_iProfileWidth;
    oCanvas.m_iHeight = g_iProfileHeight;
    for (int y = 0; y < g_iProfileHeight; ++y)
        for (int x = 0; x < g_iProfileWidth; ++x)
        {
            // Row 0 is the top of the picture.
            const double dRise = 1.0 - static_cast<double>(y) / (g_iProfileHeight - 1);
            const bool bCobbles = x >= g_iProfileWidth / 2;
            const bool bJoint = bCobbles && y % g_iCobbleRows == 0;
            const double adFoot[3] = {bCobbles ? 96.0 : 48.0, bCobbles ? 64.0 : 104.0, bCobbles ? 40.0 : 52.0};
            const double adTop[3] = {bCobbles ? 200.0 : 150.0, bCobbles ? 160.0 : 210.0, bCobbles ? 112.0 : 120.0};
            std::uint32_t uiPixel = 0xFF000000u;
            for (int i = 0; i < 3; ++i)
            {
                double dValue = adFoot[i] + (adTop[i] - adFoot[i]) * dRise;
                if (bJoint)
                    dValue *= 0.6;
                uiPixel |= static_cast<std::uint32_t>(std::lround(dValue)) << (16 - 8 * i);
            }
            oCanvas.m_vecPixels.push_back(uiPixel);
        }
    std::string strError;
    if (!Vzart_fnSavePicture((oFolder / "profil.tga").string(), oCanvas, &strError))
    {
        std::fprintf(stderr, "vztex: %s\n", strError.c_str());
        return 1;
    }
    return Plat_fnGetReportedLineCount() == 0 ? 0 : 1;
}

int fnUsage()
{
    std::fprintf(stderr, "usage: vztex <folder> <mode 0 to 3>\n"
                         "       vztex placeholders <folder>\n"
                         "       vztex normalcubemap <folder>\n"
                         "       vztex profile <folder>\n"
                         "       vztex grass <folder>\n");
    return 2;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    Basic_fnSetAssertMode(Assert_eMode_MessageBox);
    Basic_fnSetWarningMode(Assert_eMode_MessageBox);
    Plat_fnReportBoxesAsLines("vztex");
    if (_iArgc != 3)
        return fnUsage();
    const std::string strFirst = _aszArgv[1];
    const std::string strSecond = _aszArgv[2];
    if (strFirst == "placeholders")
        return fnPlaceholders(strSecond);
    if (strFirst == "normalcubemap")
        return fnNormalCubeMap(strSecond);
    if (strFirst == "profile")
        return fnProfile(strSecond);
    if (strFirst == "grass")
    {
        const int iGrass = Vztex_fnGrassAtlas(strSecond);
        const int iCrops = Vztex_fnCropAtlas(strSecond);
        return iGrass != 0 ? iGrass : iCrops;
    }
    if (strSecond.size() != 1 || strSecond[0] < '0' || strSecond[0] > '3')
        return fnUsage();
    std::error_code oError;
    if (!std::filesystem::is_directory(strFirst, oError))
    {
        std::fprintf(stderr, "vztex: %s is no folder\n", strFirst.c_str());
        return 1;
    }
    Pic_CTGA oReader;
    Pic_fnTextureTool(&oReader, strFirst.c_str(), strSecond[0] - '0');
    return Plat_fnGetReportedLineCount() == 0 ? 0 : 1;
}
