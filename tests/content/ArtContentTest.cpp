// The placeholder pictures the build paints into the run folder: every picture of the
// descriptions in its kit, the icons the menus need, each kit as the menu engine loads it, the
// skin's text colours against their backgrounds, the flags, the pointer and the default
// portrait, the font kit, the team jerseys and mini-jerseys, and the same bytes from a second
// build.
#include "ArtFlags.h"
#include "ArtJerseys.h"
#include "ArtPainter.h"
#include "FontGenerator.h"
#include "support/CommandRun.h"

#include "gui/draw/FakeDevice.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuMaterialKit.h"
#include "picture/TgaPicture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// The build passes these in as macros: the run folder with the finished art, the sources of the
// pictures and kits, the content tables, and the two tools that the second build runs again. What
// the tests write themselves goes to paths relative to the current folder.
const std::string g_strGame = VZV_GAME_DIR;
const std::string g_strArt = VZV_ART_SOURCE_DIR;
const std::string g_strKits = VZV_KIT_SOURCE_DIR;
const std::string g_strContent = VZV_CONTENT_DIR;
const std::string g_strVzart = VZART_PATH;
const std::string g_strVzkit = VZKIT_PATH;
// The kits painted from a description of the same name; the flags kit has a table of its own.
const char* const g_aszPaintedKits[] = {"skin", "icons", "backgrounds"};

// A failed read is recorded with EXPECT, since gtest's ASSERT macros can't be used in a function
// that returns a value. The caller then goes on with whatever the description holds.
Vzart_SDescription fnDescription(const std::string& _strName)
{
    Vzart_SDescription oDescription;
    std::string strError;
    EXPECT_TRUE(Vzart_fnReadDescription(g_strArt + "/" + _strName + ".art", &oDescription, &strError)) << strError;
    return oDescription;
}

// The check on the read matters when two files are compared: if neither could be read, two empty
// strings would be equal and the comparison alone would pass.
std::string fnBytes(const std::string& _strPath)
{
    std::string strText;
    EXPECT_TRUE(Vzart_fnReadText(_strPath, &strText)) << _strPath;
    return strText;
}

// The areas a kit description cuts: per picture line, its rectangles or its grid's cells.
std::size_t fnDescribedAreas(const std::string& _strKit)
{
    std::string strText;
    EXPECT_TRUE(Vzart_fnReadText(_strKit, &strText)) << _strKit;
    std::size_t uiAreas = 0;
    // The lines and words are views into strText, so it must stay alive and unchanged while the
    // loop runs.
    for (const std::string_view oLine : Vzart_fnSplitLines(strText))
    {
        const std::vector<std::string_view> vecWords = Vzart_fnSplitWords(oLine);
        // Passes over blank lines, lines of a single word and # comments. What remains has the
        // picture in word 0 and the kind of cut in word 1.
        if (vecWords.size() < 2 || vecWords[0].front() == '#')
            continue;
        int iColumns = 0, iRows = 0;
        // Each rectangle takes four words after the first two: a line of 10 words holds (10 - 2) /
        // 4 = 2 areas.
        if (vecWords[1] == "rect")
            uiAreas += (vecWords.size() - 2) / 4;
        else if (vecWords[1] == "grid" && Vzart_fnParseInt(vecWords[2], &iColumns) && Vzart_fnParseInt(vecWords[3], &iRows))
            uiAreas += static_cast<std::size_t>(iColumns * iRows);
        else
            ADD_FAILURE() << _strKit << ": no area count for " << vecWords[1];
    }
    return uiAreas;
}

// The menu engine over a device that records what it is asked, on a 1024 x 768 screen.
struct SMenuEngine
{
    SMenuEngine()
    {
        Menu_CViewport oViewport;
        oViewport.m_iWidth = 1024;
        oViewport.m_iHeight = 768;
        m_oEngine.m_fn_vInit(&m_oDevice, &oViewport, 128, 65535, 32, 1.0f, 3000.0f, 1);
    }

    // The order of the members matters. The log is built first, so it captures what the engine
    // reports from its construction on, and the engine is destroyed first, while the device it was
    // given still exists.
    LogCapture m_oLog;
    FakeDevice m_oDevice;
    Menu_CEngine m_oEngine;
};

} // namespace

TEST(ArtContent, EveryPictureOfTheDescriptionsIsInItsKitAtItsSize)
{
    for (const char* szKit : g_aszPaintedKits)
    {
        const Vzart_SDescription oDescription = fnDescription(szKit);
        // Without this a description that yields no pictures would pass, as the loop below would
        // have nothing to check.
        EXPECT_FALSE(oDescription.m_vecPictures.empty()) << szKit;
        for (const Vzart_SPicture& roPicture : oDescription.m_vecPictures)
        {
            Vzart_SCanvas oCanvas;
            std::string strError;
            // Ends the test on a failed load, because the canvas would have no meaningful size to
            // compare.
            ASSERT_TRUE(Vzart_fnLoadPicture(g_strGame + "/TQ_Gui/" + szKit + "/" + roPicture.m_strName, &oCanvas, &strError))
                << strError;
            EXPECT_EQ(oCanvas.m_iWidth, roPicture.m_iWidth) << roPicture.m_strName;
            EXPECT_EQ(oCanvas.m_iHeight, roPicture.m_iHeight) << roPicture.m_strName;
        }
    }
}

TEST(ArtContent, TheMenusFindEveryIconAndSkinPictureTheyNeed)
{
    std::vector<std::string> vecNeeded = {
        // The seven rider types, in the order of STA_type_cyclist.
        "rider_stage_race_leader", "rider_climber", "rider_time_triallist", "rider_sprinter", "rider_puncheur",
        "rider_cobble_rider", "rider_baroudeur",
        "terrain_flat", "terrain_hill", "terrain_mountain", "terrain_cobbles", "race_time_trial", "race_team_time_trial",
        "injury", "contract", "money", "star", "trophy",
        "jersey_yellow", "jersey_green", "jersey_polka", "jersey_white",
        "arrow_up", "arrow_down", "arrow_left", "arrow_right"};
    std::vector<Vzart_SCell> vecWeathers;
    std::string strError;
    // The weather icons follow the content table: a row named "rain" asks for weather_rain.tga, so
    // a new weather needs its icon before this test passes again.
    ASSERT_TRUE(Vzart_fnReadTableColumn(g_strContent + "/STA_weather.txt", "gene_sz_name", &vecWeathers, &strError)) << strError;
    for (const Vzart_SCell& roWeather : vecWeathers)
        vecNeeded.push_back("weather_" + roWeather.m_strValue);
    std::vector<Vzart_SCell> vecTypes;
    ASSERT_TRUE(Vzart_fnReadTableColumn(g_strContent + "/STA_type_cyclist.txt", "gene_sz_name", &vecTypes, &strError));
    // Ties the table to the seven rider icons written out above. An eighth type fails here until
    // the list is extended with its icon.
    EXPECT_EQ(vecTypes.size(), 7u);
    for (const std::string& strName : vecNeeded)
        EXPECT_TRUE(fs::exists(g_strGame + "/TQ_Gui/icons/" + strName + ".tga")) << strName;

    const char* const aszSkin[] = {"button_normal", "button_hover", "button_pressed", "button_disabled", "panel", "frame",
                                   "titlebar", "tab_normal", "tab_selected", "list_row_even", "list_row_odd",
                                   "list_row_selected", "column_header", "scroll_track", "scroll_thumb", "scroll_up",
                                   "scroll_down", "checkbox", "slider_track", "slider_knob", "progress_track",
                                   "progress_fill", "textfield", "dialog"};
    for (const char* szName : aszSkin)
        EXPECT_TRUE(fs::exists(g_strGame + "/TQ_Gui/skin/" + szName + ".tga")) << szName;
    // The backgrounds are loaded rather than just looked for, as they must fill the 1024 x 768
    // screen exactly.
    for (const char* szName : {"background_title", "background_desk", "background_loading"})
    {
        Vzart_SCanvas oCanvas;
        ASSERT_TRUE(Vzart_fnLoadPicture(g_strGame + "/TQ_Gui/backgrounds/" + szName + ".tga", &oCanvas, &strError));
        EXPECT_EQ(oCanvas.m_iWidth, 1024);
        EXPECT_EQ(oCanvas.m_iHeight, 768);
    }
}

TEST(ArtContent, EachKitLoadsInTheMenuEngineWithTheAreasOfItsDescription)
{
    SMenuEngine oMenus;
    Menu_CEngine& oEngine = oMenus.m_oEngine;
    std::vector<std::pair<std::string, std::string>> vecKits; // kit, its description
    for (const char* szKit : g_aszPaintedKits)
        vecKits.emplace_back(szKit, g_strKits + "/" + szKit + ".kit");
    // The flags kit's description is taken from the build folder, while the other three come from
    // the kit sources.
    vecKits.emplace_back("flags", std::string(VZV_ART_BUILD_DIR) + "/flags/flags.kit");
    for (const auto& [strKit, strDescription] : vecKits)
    {
        // The kit as the menus open it: its scene file and its folder, below the current folder.
        fs::copy_file(g_strGame + "/TQ_Gui/" + strKit + ".msh", strKit + ".msh");
        // Neither copy overwrites: an existing target file makes it throw, so the test needs a
        // current folder without kits from an earlier run.
        fs::copy(g_strGame + "/TQ_Gui/" + strKit, strKit, fs::copy_options::recursive);
        Menu_CKit* poKit = oEngine.m_fn_poLoadMaterialKit((strKit + ".msh").c_str(), DLC_Tex_Load_InTexture, 0);
        ASSERT_NE(poKit, nullptr) << strKit;
        std::size_t uiAreas = 0;
        for (std::int32_t i = 0; i < poKit->m_fn_iGetNumSpriteMaps(); ++i)
            uiAreas += poKit->m_fn_poGetSpriteMap(i)->m_fn_uiGetNumAreas();
        // The areas are summed over the kit's sprite maps, so the test compares the total and not
        // how the areas are shared among the pictures.
        EXPECT_EQ(uiAreas, fnDescribedAreas(strDescription)) << strKit;
        if (strKit == "flags")
        {
            std::vector<Vzart_SCell> vecCountries;
            std::string strError;
            ASSERT_TRUE(Vzart_fnReadTableColumn(g_strContent + "/STA_country.txt", "gene_sz_jersey_code", &vecCountries,
                                                &strError));
            // One flag per row of the country table. Together with the check above, the loaded
            // kit, its description and the table must agree on the number.
            EXPECT_EQ(uiAreas, vecCountries.size());
        }
        oEngine.m_fn_vDeleteKit(poKit);
    }
}

TEST(ArtContent, EveryTextColourReadsOnItsBackground)
{
    Vzart_CFaces oFaces(VZART_DEJAVU_FOLDER);
    std::size_t uiChecked = 0;
    for (const char* szKit : g_aszPaintedKits)
    {
        const Vzart_SDescription oDescription = fnDescription(szKit);
        for (const Vzart_SPicture& roPicture : oDescription.m_vecPictures)
            for (std::size_t i = 0; i < roPicture.m_vecShapes.size(); ++i)
            {
                const Vzart_EShape eKind = roPicture.m_vecShapes[i].m_eKind;
                // Only these two kinds of shape carry a text colour; the others are passed over
                // and not counted.
                if (eKind != Vzart_EShape::Text && eKind != Vzart_EShape::TextArea)
                    continue;
                double dRatio = 0;
                std::string strError;
                ASSERT_TRUE(Vzart_fnTextContrast(oDescription, roPicture, i, oFaces, &dRatio, &strError)) << strError;
                // The message gives the description file and the line of the shape, which is where
                // a colour with too low a ratio has to be changed.
                EXPECT_GE(dRatio, 4.5) << oDescription.m_strFile << ":" << roPicture.m_vecShapes[i].m_iLine;
                // Counts the shapes really measured, so that the test can't pass on descriptions
                // that contain hardly any text.
                ++uiChecked;
            }
    }
    // The skin's buttons, rows, headers, fields and dialogs all say where their text goes.
    EXPECT_GE(uiChecked, 15u);
}

TEST(ArtContent, ThePointerAndTheDefaultPortraitAreWhereTheGameLooks)
{
    Vzart_SCanvas oCursor;
    std::string strError;
    ASSERT_TRUE(Vzart_fnLoadPicture(g_strGame + "/TQ_Gui/mouse/Mouse_hard.tga", &oCursor, &strError)) << strError;
    EXPECT_EQ(oCursor.m_iWidth, 32);
    EXPECT_EQ(oCursor.m_iHeight, 32);
    // The tip is the top-left pixel, and the pointer's opposite corner is clear.
    EXPECT_EQ(oCursor.m_fn_uiAt(0, 0) >> 24, 255u);
    // The top byte of a pixel is its alpha: 255 at the tip is opaque, 0 here is fully transparent.
    EXPECT_EQ(oCursor.m_fn_uiAt(31, 31) >> 24, 0u);

    // Photo 74: its folder through STA_directory, its file in that folder.
    std::vector<Vzart_SCell> vecKeys, vecFolders, vecFiles, vecFolderKeys, vecFolderNames;
    // Each column is read on its own, but index i means the same row in all columns of one table.
    // The lookup below relies on that.
    ASSERT_TRUE(Vzart_fnReadTableColumn(g_strContent + "/STA_TGA.txt", "IDTGA", &vecKeys, &strError)) << strError;
    ASSERT_TRUE(Vzart_fnReadTableColumn(g_strContent + "/STA_TGA.txt", "fkIDdirectory", &vecFolders, &strError));
    ASSERT_TRUE(Vzart_fnReadTableColumn(g_strContent + "/STA_TGA.txt", "gene_sz_file", &vecFiles, &strError));
    ASSERT_TRUE(Vzart_fnReadTableColumn(g_strContent + "/STA_directory.txt", "IDdirectory", &vecFolderKeys, &strError));
    ASSERT_TRUE(Vzart_fnReadTableColumn(g_strContent + "/STA_directory.txt", "gene_sz_folder", &vecFolderNames, &strError));
    std::string strPhoto;
    // A join by hand: the row with IDTGA 74 gives a directory key, the directory row with that key
    // gives the folder, and the path is folder, slash, file. Keys are compared as text, so "074"
    // would not match.
    for (std::size_t i = 0; i < vecKeys.size(); ++i)
        if (vecKeys[i].m_strValue == "74")
            for (std::size_t j = 0; j < vecFolderKeys.size(); ++j)
                if (vecFolderKeys[j].m_strValue == vecFolders[i].m_strValue)
                    strPhoto = vecFolderNames[j].m_strValue + "/" + vecFiles[i].m_strValue;
    // Still empty if photo 74 is not in the table or its directory key has no row.
    ASSERT_FALSE(strPhoto.empty());
    Vzart_SCanvas oPhoto;
    EXPECT_TRUE(Vzart_fnLoadPicture(g_strGame + "/" + strPhoto, &oPhoto, &strError)) << strError;
}

TEST(ArtContent, ASecondBuildGivesTheSameBytes)
{
    for (const char* szKit : g_aszPaintedKits)
    {
        const std::string strKit = szKit;
        // Paints the kit a second time into a folder of its own, from the same description as the
        // build.
        ASSERT_EQ(fnRunCommand(g_strVzart + " " + g_strArt + "/" + strKit + ".art again/" + strKit).m_iExitCode, 0);
        // Has to come after the painting, since copy_file doesn't create the folder it writes to.
        // It puts the description beside the fresh pictures, as the kit tool gets only the
        // description's path and the output's.
        fs::copy_file(g_strKits + "/" + strKit + ".kit", "again/" + strKit + "/" + strKit + ".kit");
        const SCommandRun oRun = fnRunCommand(g_strVzkit + " again/" + strKit + "/" + strKit + ".kit again/" + strKit + ".msh");
        ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
        // The scene file is compared first, then each picture, so a failure shows which of the two
        // tools gave different bytes.
        EXPECT_EQ(fnBytes("again/" + strKit + ".msh"), fnBytes(g_strGame + "/TQ_Gui/" + strKit + ".msh")) << strKit;
        for (const Vzart_SPicture& roPicture : fnDescription(strKit).m_vecPictures)
            EXPECT_EQ(fnBytes("again/" + strKit + "/" + roPicture.m_strName),
                      fnBytes(g_strGame + "/TQ_Gui/" + strKit + "/" + roPicture.m_strName))
                << roPicture.m_strName;
    }
    // The flags are drawn by a mode of their own, from the flag list and the country table, so
    // they can't go through the loop above.
    ASSERT_EQ(fnRunCommand(g_strVzart + " flags " + g_strArt + "/flags.txt " + g_strContent + "/STA_country.txt flags")
                  .m_iExitCode,
              0);
    EXPECT_EQ(fnBytes("flags/flags.tga"), fnBytes(g_strGame + "/TQ_Gui/flags/flags.tga"));
}

TEST(ArtContent, TheFontKitLoadsWithEveryWindows1252Character)
{
    SMenuEngine oMenus;
    Menu_CEngine& oEngine = oMenus.m_oEngine;
    const std::string strFolder = g_strGame + "/TQ_Gui/Fonts";
    std::size_t uiFiles = 0;
    // The comparison is case-sensitive: a file ending in .nff would not be counted.
    for (const fs::directory_entry& roEntry : fs::directory_iterator(strFolder))
        uiFiles += roEntry.path().extension() == ".NFF" ? 1 : 0;
    Menu_CKit* poKit = oEngine.m_fn_poLoadFontKit(strFolder.c_str(), DLC_Tex_Load_InTexture, 0);
    ASSERT_NE(poKit, nullptr);
    // One sprite map per font file, so a font that the engine skipped shows up as a lower count.
    EXPECT_EQ(static_cast<std::size_t>(poKit->m_fn_iGetNumSpriteMaps()), uiFiles);
    bool bCondensed = false;
    for (std::int32_t i = 0; i < poKit->m_fn_iGetNumSpriteMaps(); ++i)
    {
        const Menu_CSpriteMap* poMap = poKit->m_fn_poGetSpriteMap(i);
        // A cell per character of the code page; the space is one of them.
        EXPECT_EQ(poMap->m_fn_uiGetNumAreas(), Vznff_fnWindows1252Codes().size()) << poMap->m_fn_strGetName();
        // One map with "Condensed" in its name is enough; the flag stays true for the rest of the
        // loop.
        bCondensed = bCondensed || poMap->m_fn_strGetName().find("Condensed") != std::string::npos;
    }
    EXPECT_TRUE(bCondensed);
    oEngine.m_fn_vDeleteKit(poKit);
}

TEST(ArtContent, EveryTeamWithACodeHasAJerseyAndAMiniJerseyOfItsColour)
{
    std::vector<Vzart_SCell> vecCodes;
    std::string strError;
    ASSERT_TRUE(Vzart_fnReadTableColumn(VZV_WORLD_TEAMS, "gene_sz_texture", &vecCodes, &strError)) << strError;
    std::size_t uiTeams = 0;
    for (const Vzart_SCell& roCode : vecCodes)
        if (!roCode.m_strValue.empty())
        {
            // Teams without a code have no jersey and are left out. This count is the number of
            // pairs, and of drawn jerseys, expected further down.
            ++uiTeams;
            EXPECT_TRUE(fs::exists(g_strGame + "/TQ_Textures/cycliste/team/" + roCode.m_strValue + "/" + roCode.m_strValue +
                                   "_maillot.tga"))
                << roCode.m_strValue;
        }
    // Guards against a table in which no team has a code, where the loop would have checked
    // nothing.
    EXPECT_GT(uiTeams, 0u);

    // Every pair the pre-process wrote has its mini-jersey, in its jersey's main colour.
    std::vector<Vzart_SShirtPair> vecPairs;
    ASSERT_TRUE(Vzart_fnReadShirtPairs(g_strGame + "/mini_shirt_input.txt", &vecPairs, &strError)) << strError;
    EXPECT_EQ(vecPairs.size(), uiTeams);
    for (const Vzart_SShirtPair& roPair : vecPairs)
    {
        Vzart_SCanvas oJersey, oMini;
        ASSERT_TRUE(Vzart_fnLoadPicture(g_strGame + "/" + roPair.m_strJersey, &oJersey, &strError)) << strError;
        ASSERT_TRUE(Vzart_fnLoadPicture(g_strGame + "/" + roPair.m_strMini, &oMini, &strError)) << strError;
        const std::uint32_t uiJersey = Vzart_fnMainColour(oJersey);
        const std::uint32_t uiMini = Vzart_fnMainColour(oMini);
        // Compares the three colour bytes one by one and leaves out the top byte. A difference of
        // up to 8 passes: 0x80 against 0x88 is accepted, 0x80 against 0x89 is not. The two
        // pictures differ in size, so their main colours need not match exactly.
        for (int iShift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((uiJersey >> iShift) & 0xFF), static_cast<int>((uiMini >> iShift) & 0xFF), 8)
                << roPair.m_strMini;
    }

    // The colour table: no two teams wear both colours alike; a second draw gives the same
    // jerseys, byte for byte.
    std::vector<Vzart_SJersey> vecJerseys;
    // Draws the jerseys in this process from the same team table; the colour table written by the
    // build must then match what these jerseys give.
    ASSERT_TRUE(Vzart_fnDrawJerseys(VZV_WORLD_TEAMS, &vecJerseys, &strError)) << strError;
    EXPECT_EQ(vecJerseys.size(), uiTeams);
    EXPECT_EQ(fnBytes(VZV_JERSEY_TABLE), Vzart_fnJerseyTable(vecJerseys));
    std::set<std::pair<std::uint32_t, std::uint32_t>> setPairs;
    for (const Vzart_SJersey& roJersey : vecJerseys)
    {
        const std::uint32_t uiMain = Vzart_fnPack(roJersey.m_oMain), uiSecond = Vzart_fnPack(roJersey.m_oSecond);
        // The smaller colour goes first, so the order doesn't count: (5, 9) and (9, 5) both become
        // (5, 9). The second insert then returns false and the message names the later team.
        EXPECT_TRUE(setPairs.insert({std::min(uiMain, uiSecond), std::max(uiMain, uiSecond)}).second) << roJersey.m_strCode;
    }
    // This time the tool draws them, with "again" as its root, so the loop below can use one
    // relative path under both roots.
    ASSERT_EQ(fnRunCommand(g_strVzart + " jerseys " + VZV_WORLD_TEAMS + " again again/colours.txt").m_iExitCode, 0);
    for (const Vzart_SJersey& roJersey : vecJerseys)
    {
        const std::string strFile = "/TQ_Textures/cycliste/team/" + roJersey.m_strCode + "/" + roJersey.m_strCode + "_maillot.tga";
        EXPECT_EQ(fnBytes("again" + strFile), fnBytes(g_strGame + strFile)) << roJersey.m_strCode;
    }
}
