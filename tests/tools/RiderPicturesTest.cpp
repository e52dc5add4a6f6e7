// The riders' pictures the build paints into the run folder: every team of the world has every
// part of its outfit in the size of its place on the rider's texture, every country its pipings,
// the classification folder its leaders' and champions' jerseys, and the rider his blank texture,
// its maps, his number patches and digits that fit the widths the race draws them with; painting
// them again gives the same bytes.
#include "ArtFlags.h"
#include "ArtJerseys.h"
#include "ArtPainter.h"
#include "platform/FileSystem.h"
#include "raceclient/riders/TextureCompositionInfos.h"
#include "raceclient/world/World.h"
#include "support/CommandRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string g_strGame = VZV_GAME_DIR;
const std::string g_strCycliste = g_strGame + "/TQ_Textures/cycliste/";

struct SSize
{
    int m_iWidth = 0;
    int m_iHeight = 0;
};

// The picture of a path below the run folder; a picture of no pixels when it cannot be read.
Vzart_SCanvas fnLoad(const std::string& _strPath)
{
    Vzart_SCanvas oCanvas;
    std::string strError;
    if (!Vzart_fnLoadPicture(Plat_fnResolvePath(_strPath), &oCanvas, &strError))
        ADD_FAILURE() << strError;
    return oCanvas;
}

std::vector<std::string> fnColumn(const std::string& _strTable, const char* _szColumn)
{
    std::vector<Vzart_SCell> vecCells;
    std::string strError;
    EXPECT_TRUE(Vzart_fnReadTableColumn(_strTable, _szColumn, &vecCells, &strError)) << strError;
    std::vector<std::string> vecValues;
    for (const Vzart_SCell& roCell : vecCells)
        if (!roCell.m_strValue.empty())
            vecValues.push_back(roCell.m_strValue);
    return vecValues;
}

// The size a file of the composition's parts must have: the largest place it is drawn into
// (the leg warmers' file serves the long and the knee warmers), by suffix, for the parts of a kind.
std::map<std::string, SSize> fnPartSizes(int _iKind)
{
    const TextureCompositionInfos oTable;
    std::map<std::string, SSize> mapSizes;
    for (const TextureCompositionInfos_SPart& roPart : oTable.m_aoParts)
        if (roPart.m_iKind == _iKind && !roPart.m_strSuffix.empty())
        {
            SSize& roSize = mapSizes[roPart.m_strSuffix];
            roSize.m_iWidth = std::max(roSize.m_iWidth, roPart.m_oSource.m_iWidth);
            roSize.m_iHeight = std::max(roSize.m_iHeight, roPart.m_oSource.m_iHeight);
        }
    return mapSizes;
}

bool fnCopied(const std::string& _strSuffix)
{
    const TextureCompositionInfos oTable;
    return std::any_of(oTable.m_aoParts.begin(), oTable.m_aoParts.end(),
                       [&](const TextureCompositionInfos_SPart& _roPart) { return _roPart.m_strSuffix == _strSuffix && _roPart.m_iBlend == 0; });
}

bool fnOpaque(const Vzart_SCanvas& _roCanvas)
{
    return std::all_of(_roCanvas.m_vecPixels.begin(), _roCanvas.m_vecPixels.end(), [](std::uint32_t _uiPixel) { return (_uiPixel >> 24) == 255; });
}

void fnExpectSize(const Vzart_SCanvas& _roCanvas, const SSize& _roSize, const std::string& _strWhat)
{
    EXPECT_EQ(_roCanvas.m_iWidth, _roSize.m_iWidth) << _strWhat;
    EXPECT_EQ(_roCanvas.m_iHeight, _roSize.m_iHeight) << _strWhat;
}

std::uint32_t fnAlpha(const Vzart_SCanvas& _roCanvas, int _iX, int _iY)
{
    return _roCanvas.m_fn_uiAt(_iX, _iY) >> 24;
}

} // namespace

TEST(RiderPictures, EveryTeamOfTheWorldHasEveryPartOfItsOutfitInTheSizeOfItsPlace)
{
    const std::vector<std::string> vecTeams = fnColumn(VZV_WORLD_TEAMS, "gene_sz_texture");
    ASSERT_FALSE(vecTeams.empty());
    const std::map<std::string, SSize> mapSizes = fnPartSizes(TextureCompositionInfos::s_iKindOrdinary);
    ASSERT_TRUE(mapSizes.count("_maillot.tga") != 0 && mapSizes.count("_casque.tga") != 0);
    std::map<std::string, std::uint32_t> mapHelmets;
    for (const std::string& rstrTeam : vecTeams)
        for (const auto& [strSuffix, oSize] : mapSizes)
        {
            const std::string strWhat = rstrTeam + strSuffix;
            const Vzart_SCanvas oPart = fnLoad(g_strCycliste + "team/" + rstrTeam + "/" + rstrTeam + strSuffix);
            fnExpectSize(oPart, oSize, strWhat);
            // A part copied over the texture leaves no hole in the rider, who is drawn with an
            // alpha test.
            if (fnCopied(strSuffix))
            {
                EXPECT_TRUE(fnOpaque(oPart)) << strWhat;
            }
            if (strSuffix == "_casque.tga" && !oPart.m_vecPixels.empty())
                mapHelmets[rstrTeam] = Vzart_fnMainColour(oPart);
        }
    // The parts wear the team's colours: the helmet's main colour is the jersey's.
    for (const std::string& rstrTeam : vecTeams)
    {
        const Vzart_SCanvas oJersey = fnLoad(g_strCycliste + "team/" + rstrTeam + "/" + rstrTeam + "_maillot.tga");
        EXPECT_EQ(mapHelmets[rstrTeam], Vzart_fnMainColour(oJersey)) << rstrTeam;
    }
}

TEST(RiderPictures, EveryCountryHasItsPipingsAndTheClassificationFolderItsJerseys)
{
    const TextureCompositionInfos oTable;
    const std::map<std::string, SSize> mapPipings = fnPartSizes(TextureCompositionInfos::s_iKindPiping);
    ASSERT_EQ(mapPipings.size(), 2u);
    for (const std::string& rstrCode : fnColumn(std::string(VZV_DATA_DIR) + "/db/content/STA_country.txt", "gene_sz_piping_code"))
        for (const auto& [strSuffix, oSize] : mapPipings)
            fnExpectSize(fnLoad(g_strCycliste + "country/" + rstrCode + strSuffix), oSize, rstrCode + strSuffix);
    for (const auto& [strSuffix, oSize] : mapPipings)
        fnExpectSize(fnLoad(g_strCycliste + "classements/WorldChampion" + strSuffix), oSize, "WorldChampion" + strSuffix);

    // The leaders' and world champions' jerseys every team falls back on, laid over the upper
    // part of the jersey (the overlay part's place).
    const TextureCompositionInfos_SPart& roOverlay = oTable.m_aoParts[1];
    ASSERT_EQ(roOverlay.m_iKind, TextureCompositionInfos::s_iKindLeaderJersey);
    const SSize oOverlay{roOverlay.m_oSource.m_iWidth, roOverlay.m_oSource.m_iHeight};
    for (int iKind = 1; iKind <= 8; ++iKind)
    {
        const std::string strName = "default_" + oTable.m_astrJerseyNames[static_cast<std::size_t>(iKind)] + ".tga";
        const Vzart_SCanvas oJersey = fnLoad(g_strCycliste + "classements/" + strName);
        fnExpectSize(oJersey, oOverlay, strName);
        EXPECT_TRUE(fnOpaque(oJersey)) << strName;
    }

    // A race with a texture prefix has its own leaders' jerseys, in the same place.
    const std::vector<std::string> vecPrefixes = fnColumn(VZV_CALENDAR_RACES, "gene_sz_texture_prefix");
    for (const std::string& rstrPrefix : vecPrefixes)
        for (int iKind = 1; iKind <= 4; ++iKind)
        {
            const std::string strName = rstrPrefix + "_" + oTable.m_astrJerseyNames[static_cast<std::size_t>(iKind)] + ".tga";
            fnExpectSize(fnLoad(g_strCycliste + "race/" + strName), oOverlay, strName);
        }

    // The rider's blank texture, its normal and gloss maps for every cold-weather variant, and
    // the number patches, in the places' sizes.
    const int iSide = TextureCompositionInfos::s_iTextureSize;
    fnExpectSize(fnLoad(g_strCycliste + "cycliste_ref_d.tga"), {iSide, iSide}, "cycliste_ref_d.tga");
    for (const auto& raszRow : IRC2_CWorld::s_aszReferenceTextures)
        for (const char* szMap : raszRow)
        {
            const Vzart_SCanvas oMap = fnLoad(g_strGame + "/" + szMap);
            fnExpectSize(oMap, {iSide, iSide}, szMap);
            EXPECT_TRUE(fnOpaque(oMap)) << szMap;
        }
    for (int iPatch : {4, 5})
    {
        const TextureCompositionInfos_SRect& roPlace = oTable.m_aoParts[static_cast<std::size_t>(iPatch)].m_oSource;
        const char* szFile = iPatch == 5 ? "dossard_d.tga" : "dossard_g.tga";
        const Vzart_SCanvas oPatch = fnLoad(g_strCycliste + szFile);
        fnExpectSize(oPatch, {roPlace.m_iWidth, roPlace.m_iHeight}, szFile);
        EXPECT_TRUE(fnOpaque(oPatch)) << szFile;
    }
}

TEST(RiderPictures, TheDigitsStandInTheColumnsTheRaceNumbersAreDrawnFrom)
{
    const Vzart_SCanvas oDigits = fnLoad(g_strCycliste + "dossard_numbers.tga");
    ASSERT_EQ(oDigits.m_iHeight, IRC2_CWorld::s_iDigitHeight);
    // The race's widths of the digits, one digit number each; their columns follow one another.
    std::vector<int> vecLefts = {0};
    for (int iDigit = 0; iDigit < 10; ++iDigit)
        vecLefts.push_back(vecLefts.back() + IRC2_CWorld::s_fn_iGetRaceNumberWidth(iDigit));
    ASSERT_EQ(oDigits.m_iWidth, vecLefts.back());
    const auto fnClearColumn = [&](int _iX) {
        for (int iY = 0; iY < oDigits.m_iHeight; ++iY)
            if (fnAlpha(oDigits, _iX, iY) != 0)
                return false;
        return true;
    };
    for (int iDigit = 0; iDigit < 10; ++iDigit)
    {
        const int iLeft = vecLefts[static_cast<std::size_t>(iDigit)];
        const int iRight = vecLefts[static_cast<std::size_t>(iDigit) + 1];
        // Black ink, solid somewhere inside the digit's column...
        bool bSolid = false;
        for (int iX = iLeft; iX < iRight; ++iX)
            for (int iY = 0; iY < oDigits.m_iHeight; ++iY)
                if (oDigits.m_fn_uiAt(iX, iY) == 0xFF000000u)
                    bSolid = true;
        EXPECT_TRUE(bSolid) << iDigit;
        // ...and a clear column at each of its sides, so that no digit spills into the next.
        EXPECT_TRUE(fnClearColumn(iLeft) || (iLeft > 0 && fnClearColumn(iLeft - 1))) << iDigit;
        EXPECT_TRUE(fnClearColumn(iRight - 1) || (iRight < oDigits.m_iWidth && fnClearColumn(iRight))) << iDigit;
    }
}

TEST(RiderPictures, PaintingThemAgainGivesTheSameBytes)
{
    const std::string strVzart = VZART_PATH;
    const std::string strSource = VZV_DATA_DIR;
    const struct
    {
        std::string m_strCommand;
        std::string m_strFolder; // below the run folder
    } aoRuns[] = {
        {"'" + strSource + "/art/rider.art' again/TQ_Textures/cycliste", "TQ_Textures/cycliste"},
        {"'" + strSource + "/art/classements.art' again/TQ_Textures/cycliste/classements", "TQ_Textures/cycliste/classements"},
        {"pipings '" + strSource + "/art/flags.txt' '" + strSource + "/db/content/STA_country.txt' again/TQ_Textures/cycliste/country",
         "TQ_Textures/cycliste/country"},
        {"jerseys '" VZV_WORLD_TEAMS "' again colours.txt '" + strSource + "/art/outfit.art'", "TQ_Textures/cycliste/team"},
    };
    for (const auto& roRun : aoRuns)
    {
        const SCommandRun oRun = fnRunCommand("'" + strVzart + "' " + roRun.m_strCommand);
        ASSERT_EQ(oRun.m_iExitCode, 0) << roRun.m_strCommand << "\n" << oRun.m_strOutput;
        int iFiles = 0;
        for (const auto& roEntry : std::filesystem::recursive_directory_iterator("again/" + roRun.m_strFolder))
        {
            if (!roEntry.is_regular_file())
                continue;
            ++iFiles;
            const std::string strBelow = std::filesystem::relative(roEntry.path(), "again").string();
            std::string strAgain, strBuilt;
            ASSERT_TRUE(Vzart_fnReadText(roEntry.path().string(), &strAgain));
            ASSERT_TRUE(Vzart_fnReadText(g_strGame + "/" + strBelow, &strBuilt)) << strBelow;
            EXPECT_TRUE(strAgain == strBuilt) << strBelow;
        }
        EXPECT_GT(iFiles, 0) << roRun.m_strFolder;
    }
}
