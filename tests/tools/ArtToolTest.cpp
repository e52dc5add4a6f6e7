// The picture painter (vzart): its descriptions, what it paints, the flags from their table, and
// the faults that stop it before anything is written.
#include "ArtFlags.h"
#include "ArtJerseys.h"
#include "ArtOutfits.h"
#include "ArtPainter.h"
#include "support/CommandRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The path of the built program comes from the build as a macro. The command tests put it in front
// of their arguments, while the other tests call the library's functions directly.
const std::string g_strVzart = VZART_PATH;

// Replaces any older file of that name in the working folder. Binary mode keeps the line ends as
// given, so the line numbers in the expected errors hold, and the temporary stream closes the file
// before the function returns, so a reader sees all of the text.
void fnWrite(const std::string& _strPath, const std::string& _strText)
{
    std::ofstream(_strPath, std::ios::binary) << _strText;
}

// The result of the read is not passed on. A caller that compares two files therefore has to check
// that there is something in them, or two failed reads could pass for equal files.
std::string fnBytes(const std::string& _strPath)
{
    std::string strText;
    Vzart_fnReadText(_strPath, &strText);
    return strText;
}

// Parses the description under the name test.art and paints its first picture. It uses EXPECT
// rather than ASSERT because gtest's ASSERT macros return without a value and so do not fit a
// function that returns a canvas.
Vzart_SCanvas fnPaintOne(const std::string& _strDescription)
{
    Vzart_SDescription oDescription;
    std::string strError;
    Vzart_SCanvas oCanvas;
    EXPECT_TRUE(Vzart_fnParseDescription(_strDescription, "test.art", &oDescription, &strError)) << strError;
    // EXPECT lets the function run on after a failed parse, so the list may be empty here and
    // index 0 would be out of range. The caller then gets a canvas nothing was painted on.
    if (oDescription.m_vecPictures.empty())
        return oCanvas;
    Vzart_CFaces oFaces(VZART_DEJAVU_FOLDER);
    EXPECT_TRUE(Vzart_fnPaint(oDescription, oDescription.m_vecPictures[0], oFaces, &oCanvas, &strError)) << strError;
    return oCanvas;
}

// A small table of countries in the form vzdb reads.
const char* const g_szCountries = "0:int\t1:string\n_IDcountry\t_gene_sz_jersey_code\n1\tfra\n2\tita\n3\tjpn\n";

} // namespace

// Each case is a small description with one fault, and the parser has to refuse it with a message
// that starts with the file's name and the line of the fault.
TEST(ArtDescription, NamesTheFileAndLineOfWhatItCannotRead)
{
    struct SCase
    {
        const char* m_szText;
        const char* m_szError;
    };
    const SCase aoCases[] = {
        {"picture a.tga 8 8\nsquare 0 0 4 4 #ffffff\n", "test.art:2: no shape named 'square'"},
        {"picture a.tga 8 8\n\nrect 0 0 4 4 teal\n", "test.art:3: no colour named 'teal'"},
        {"picture a.tga 8 8\nrect 0 0 4 4 #12345\n", "test.art:2: '#12345' is no colour"},
        {"picture a.tga 2049 8\n", "test.art:1: size 2049 x 8 is outside 1 to 2048"},
        {"picture a.tga 0 8\n", "test.art:1: size 0 x 8"},
        {"picture ../a.tga 8 8\n", "test.art:1: '../a.tga' is no plain picture name"},
        {"picture a.tga 8 8\npicture a.tga 4 4\n", "test.art:2: picture 'a.tga' is already made on line 1"},
        {"rect 0 0 4 4 #ffffff\n", "test.art:1: 'rect' before any picture line"},
        {"picture a.tga 8 8\ntext 0 0 8 8 serif 12 #000000 left Hi\n", "test.art:2: no face named 'serif'"},
        {"picture a.tga 8 8\ntext 0 0 8 8 sans 12 #000000 middle Hi\n", "test.art:2: 'middle' is no alignment"},
        {"picture a.tga 8 8\nrect 0 0 4 4 #ffffff round\n", "test.art:2: only 'round <radius>' may follow"},
        {"picture a.tga 8 8\npolygon #ffffff 0 0 4 4\n", "test.art:2: the line is 'polygon"},
        {"picture a.tga 8 8\nstripes 0 0 8 8 vertical 0 #000000 #ffffff\n", "test.art:2: a thickness is 1 to 2048"},
        {"palette nowhere\n", "test.art:1: no palette 'nowhere'"},
    };
    for (const SCase& roCase : aoCases)
    {
        // A fresh description and error text for each case, so that nothing left by one case can
        // decide the next.
        Vzart_SDescription oDescription;
        std::string strError;
        EXPECT_FALSE(Vzart_fnParseDescription(roCase.m_szText, "test.art", &oDescription, &strError)) << roCase.m_szText;
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means that the message begins with the expected text. On a mismatch it is npos and the
        // full message is shown.
        EXPECT_EQ(strError.rfind(roCase.m_szError, 0), 0u) << strError;
    }
}

TEST(ArtDescription, ReadsPalettesColoursAndTheTextToTheLineEnd)
{
    // The palette has to be on disk before a.art is read, because the line "palette skin" leads to
    // skin.palette. Its ink has eight digits, the last two being alpha; the six digits of paper
    // leave alpha at 0xFF.
    fnWrite("skin.palette", "# the skin\ncolour paper #F0E0D0\ncolour ink #10203040\n");
    // The shape lines are indented, and the text holds two spaces inside and two at its end, so
    // that the handling of spaces can be checked below.
    fnWrite("a.art", "palette skin\ncolour ink #000000\npicture a.tga 40 10\n  rect 0 0 40 10 paper\n"
                     "  text 0 0 40 10 sans 8 ink right Two  words  \n");
    Vzart_SDescription oDescription;
    std::string strError;
    ASSERT_TRUE(Vzart_fnReadDescription("a.art", &oDescription, &strError)) << strError;
    // The sizes are asserted, not just expected, because the lines below index into both lists.
    ASSERT_EQ(oDescription.m_vecPictures.size(), 1u);
    const std::vector<Vzart_SShape>& vecShapes = oDescription.m_vecPictures[0].m_vecShapes;
    ASSERT_EQ(vecShapes.size(), 2u);
    EXPECT_EQ(vecShapes[0].m_vecColours[0], (Vzart_SColour{0xF0, 0xE0, 0xD0, 0xFF}));
    // A colour line after the palette names the colour again.
    EXPECT_EQ(vecShapes[1].m_vecColours[0], (Vzart_SColour{0, 0, 0, 0xFF}));
    // The double space between the words is kept, while the two spaces at the line's end are
    // dropped.
    EXPECT_EQ(vecShapes[1].m_strText, "Two  words");
    EXPECT_EQ(vecShapes[1].m_eAlign, Vzart_EAlign::Right);
    // The text is on the fifth line of a.art. The lines of the palette it draws in are not added
    // to the count.
    EXPECT_EQ(vecShapes[1].m_iLine, 5);
}

TEST(ArtPainter, PaintsShapesWhereTheDescriptionPutsThem)
{
    // The shapes are laid out side by side: the red rectangle fills the top left quarter, the
    // gradient the top right, the disc of radius 4 lies below the red, the border takes columns 20
    // to 29 of the lower half and the half transparent green columns 30 to 39.
    const Vzart_SCanvas oCanvas = fnPaintOne("picture a.tga 40 20\n"
                                             "rect 0 0 20 10 #FF0000\n"
                                             "gradient 20 0 20 10 horizontal #000000 #FFFFFF\n"
                                             "circle 10 15 4 #0000FF\n"
                                             "rect 30 10 10 10 #00FF0080\n"
                                             "border 20 10 10 10 2 #FFFFFF\n");
    struct SPixel
    {
        int m_iX, m_iY;
        // Packed as alpha, red, green, blue from the highest byte down, unlike the description's
        // order with alpha last: #00FF0080 is read back as 0x8000FF00.
        std::uint32_t m_uiColour;
    };
    // The gradient is taken at pixel centres: its first column of 20 has 255 * 0.5 / 20 = 6.4, so
    // 0x06, and its last 255 * 19.5 / 20 = 248.6, so 0xF9. Pixel (10, 10) lies just above the
    // disc, whose top is at 15 - 4 = 11. The border is 2 thick, so (21, 11) is still white and
    // (22, 12) is empty page.
    const SPixel aoPixels[] = {
        {0, 0, 0xFFFF0000u},  {19, 9, 0xFFFF0000u},  {20, 0, 0xFF060606u}, {39, 0, 0xFFF9F9F9u},
        {10, 15, 0xFF0000FFu}, {10, 10, 0x00000000u}, {35, 15, 0x8000FF00u}, {20, 10, 0xFFFFFFFFu},
        {21, 11, 0xFFFFFFFFu}, {22, 12, 0x00000000u}, {0, 19, 0x00000000u},
    };
    for (const SPixel& roPixel : aoPixels)
        EXPECT_EQ(oCanvas.m_fn_uiAt(roPixel.m_iX, roPixel.m_iY), roPixel.m_uiColour) << roPixel.m_iX << "," << roPixel.m_iY;
    // The disc's edge is smoothed: between the disc and the page.
    const std::uint32_t uiEdge = oCanvas.m_fn_uiAt(13, 17) >> 24;
    // Pixel (13, 17) spans distances of about 3.6 to 5 from the point (10, 15), so the radius of 4
    // cuts through it and its alpha can be neither 0 nor 255.
    EXPECT_GT(uiEdge, 0u);
    EXPECT_LT(uiEdge, 255u);
}

TEST(ArtPainter, BlendsOverWhatIsThere)
{
    // A fill with alpha 0 would change nothing if it were blended like a rectangle. That the page
    // ends up as 0 shows that a fill overwrites what is there.
    const Vzart_SCanvas oCanvas = fnPaintOne("picture a.tga 4 4\nfill #FFFFFF\nrect 0 0 2 2 #00000080\n"
                                             "fill #00000000\n");
    // The last fill replaces alpha and all.
    EXPECT_EQ(oCanvas.m_fn_uiAt(0, 0), 0u);
    // The same picture without the last fill, so that the blended rectangle itself can be seen.
    const Vzart_SCanvas oHalf = fnPaintOne("picture a.tga 4 4\nfill #FFFFFF\nrect 0 0 2 2 #00000080\n");
    // Black at alpha 0x80 over white leaves 255 * (1 - 128 / 255) = 127, which is 0x7F in each
    // channel. The page was opaque and stays so.
    EXPECT_EQ(oHalf.m_fn_uiAt(0, 0), 0xFF7F7F7Fu);
    // Outside the 2 x 2 rectangle the white fill is untouched.
    EXPECT_EQ(oHalf.m_fn_uiAt(3, 3), 0xFFFFFFFFu);
}

TEST(ArtPainter, DrawsTextInItsBoxAndMeasuresItsContrast)
{
    // The order matters further down: the fill is shape 0 and the text is shape 1, the index
    // passed to the contrast check.
    const std::string strText = "picture a.tga 80 20\nfill #FFFFFF\ntext 0 0 80 20 sans-bold 14 #000000 centre Wi\n";
    const Vzart_SCanvas oCanvas = fnPaintOne(strText);
    // The bounds start out crossed, left of 80 and right of -1, and each pixel that is no longer
    // white pulls them in. If no text was painted they stay crossed, which the assertion after the
    // loop catches.
    int iLeft = 80, iRight = -1;
    for (int iY = 0; iY < 20; ++iY)
        for (int iX = 0; iX < 80; ++iX)
            if (oCanvas.m_fn_uiAt(iX, iY) != 0xFFFFFFFFu)
            {
                iLeft = std::min(iLeft, iX);
                iRight = std::max(iRight, iX);
            }
    ASSERT_LE(iLeft, iRight);
    // Centred: as much room on each side, within the rounding of the glyphs' bearings.
    EXPECT_NEAR(iLeft, 79 - iRight, 3);
    Vzart_SDescription oDescription;
    std::string strError;
    ASSERT_TRUE(Vzart_fnParseDescription(strText, "test.art", &oDescription, &strError));
    Vzart_CFaces oFaces(VZART_DEJAVU_FOLDER);
    double dRatio = 0;
    // The 1 picks the text among the picture's shapes. The function needs the faces as well as the
    // description and gives the ratio through its pointer.
    ASSERT_TRUE(Vzart_fnTextContrast(oDescription, oDescription.m_vecPictures[0], 1, oFaces, &dRatio, &strError)) << strError;
    // Black on white is the largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_DOUBLE_EQ(dRatio, 21.0);
    // A colour against itself gives 1, the lowest ratio.
    EXPECT_DOUBLE_EQ(Vzart_fnContrastRatio(0xFF767676u, 0xFF767676u), 1.0);
    // Grey #767676 is the darkest grey that reads on white at 4.5 : 1.
    EXPECT_NEAR(Vzart_fnContrastRatio(0xFF767676u, 0xFFFFFFFFu), 4.54, 0.01);
    // A character the face lacks is named.
    Vzart_SCanvas oMissing;
    // The three bytes are the UTF-8 form of U+4E00. Parsing accepts the character, since the
    // parser is given no faces; the fault appears when the picture is painted. The description is
    // used again, and picture 0 has to be the new one.
    ASSERT_TRUE(Vzart_fnParseDescription("picture a.tga 8 8\ntext 0 0 8 8 sans 8 #000000 left \xE4\xB8\x80\n", "t.art",
                                         &oDescription, &strError));
    EXPECT_FALSE(Vzart_fnPaint(oDescription, oDescription.m_vecPictures[0], oFaces, &oMissing, &strError));
    // The message is compared whole. It gives the character by its code point, and the line of the
    // text shape although the fault is found only while painting.
    EXPECT_EQ(strError, "t.art:2: the face sans has no character U+4E00");
}

TEST(ArtCommand, WritesTheSameBytesOrNothing)
{
    // Gradient, rounded corners and text are the parts where arithmetic and smoothing come in, so
    // they are the ones worth comparing byte for byte between two runs.
    fnWrite("good.art", "picture a.tga 16 8\ngradient 0 0 16 8 vertical #102030 #F0E0D0 round 3\n"
                        "text 0 0 16 8 sans 6 #000000 left ab\npicture b.tga 4 4\nfill #123456\n");
    // The arguments are the description and the folder the pictures go to. Two runs into two
    // folders let the files be compared side by side.
    ASSERT_EQ(fnRunCommand(g_strVzart + " good.art first").m_iExitCode, 0);
    ASSERT_EQ(fnRunCommand(g_strVzart + " good.art second").m_iExitCode, 0);
    for (const char* szName : {"a.tga", "b.tga"})
    {
        // Checked first because two files that could not be read might otherwise compare as equal.
        EXPECT_FALSE(fnBytes(std::string("first/") + szName).empty()) << szName;
        EXPECT_EQ(fnBytes(std::string("first/") + szName), fnBytes(std::string("second/") + szName)) << szName;
    }
    // Reads a written picture back, which shows that the file holds the painted pixels and is not
    // merely the same each time.
    Vzart_SCanvas oRead;
    std::string strError;
    ASSERT_TRUE(Vzart_fnLoadPicture("first/b.tga", &oRead, &strError)) << strError;
    EXPECT_EQ(oRead.m_iWidth, 4);
    // The six digits of the fill mean an opaque colour, hence the alpha of 0xFF in the last pixel.
    EXPECT_EQ(oRead.m_fn_uiAt(3, 3), 0xFF123456u);

    // A fault in the second picture: the first is not written either, the old files stay.
    const std::string strOld = fnBytes("first/a.tga");
    // The black a.tga differs from the gradient already in the folder, so if it were written
    // before the fault in b.tga is found, the comparison with the old bytes would show it.
    fnWrite("bad.art", "picture a.tga 16 8\nfill #000000\npicture b.tga 4 4\nfill nocolour\n");
    SCommandRun oRun = fnRunCommand(g_strVzart + " bad.art first");
    EXPECT_EQ(oRun.m_iExitCode, 1);
    // The whole output is compared: one line with the program's name, the file, the line and the
    // fault, and nothing else.
    EXPECT_EQ(oRun.m_strOutput, "vzart: bad.art:4: no colour named 'nocolour'\n");
    EXPECT_EQ(fnBytes("first/a.tga"), strOld);
    // The same faulty description into a folder that is not there yet: not even the folder may be
    // made.
    oRun = fnRunCommand(g_strVzart + " bad.art fresh");
    EXPECT_FALSE(std::filesystem::exists("fresh"));
    // A missing argument gives 2, a fault in the description 1, so a calling script can tell wrong
    // use from wrong input.
    EXPECT_EQ(fnRunCommand(g_strVzart + " good.art").m_iExitCode, 2);
}

TEST(ArtFlags, PaintsOneFlagPerCountryInTheTablesOrder)
{
    fnWrite("countries.txt", g_szCountries);
    // The rows stand in another order than the countries, and colour names are mixed with written
    // values. Italy also carries an emblem after its colours, given without a place.
    fnWrite("flags.txt", "colour red #FF0000\ncolour white #FFFFFF\n"
                         "jpn disc white red\nfra vertical #0000FF white red\nita vertical #00FF00 white red +star #FFFF00\n");
    Vzart_CFaces oFaces(VZART_DEJAVU_FOLDER);
    Vzart_SCanvas oCanvas;
    std::string strKit, strError;
    ASSERT_TRUE(Vzart_fnPaintFlags("flags.txt", "countries.txt", oFaces, &oCanvas, &strKit, &strError)) << strError;
    // The sheet is as wide as a full row of cells although only three are used; its height follows
    // the number of rows, here one.
    EXPECT_EQ(oCanvas.m_iWidth, VZART_FLAG_COLUMNS * VZART_FLAG_WIDTH);
    EXPECT_EQ(oCanvas.m_iHeight, VZART_FLAG_HEIGHT);
    // France first, Italy second, Japan third: the countries' order, not the table's.
    EXPECT_EQ(oCanvas.m_fn_uiAt(5, 16), 0xFF0000FFu);
    // The second cell starts one flag width to the right; 5 pixels into it lies the first of
    // Italy's three stripes.
    EXPECT_EQ(oCanvas.m_fn_uiAt(VZART_FLAG_WIDTH + 5, 16), 0xFF00FF00u);
    // (24, 16) is the middle of a 48 x 32 cell. A star without a place of its own is drawn there,
    // over the white stripe.
    EXPECT_EQ(oCanvas.m_fn_uiAt(VZART_FLAG_WIDTH + 24, 16), 0xFFFFFF00u);
    EXPECT_EQ(oCanvas.m_fn_uiAt(2 * VZART_FLAG_WIDTH + 24, 16), 0xFFFF0000u);
    EXPECT_EQ(oCanvas.m_fn_uiAt(2 * VZART_FLAG_WIDTH + 5, 5), 0xFFFFFFFFu);
    // Each flag is listed by its left, top, right and bottom edges, not by its size: the second
    // runs from 48 to 96. The comparison starts at the picture's name and goes to the end of the
    // text, so nothing may follow the last flag.
    EXPECT_EQ(strKit.substr(strKit.find("flags.tga")),
              "flags.tga rect 0 0 48 32 48 0 96 32 96 0 144 32\n");

    struct SCase
    {
        const char* m_szTable;
        const char* m_szError;
    };
    const SCase aoCases[] = {
        {"fra vertical #0000FF #FFFFFF #FF0000\nita vertical #00FF00\n", "flags.txt: no flag for country 'jpn' (countries.txt:5)"},
        {"fra vertical #0000FF\nita vertical #00FF00\njpn disc #FFFFFF #FF0000\nusa vertical #FF0000\n",
         "flags.txt:4: no country 'usa' in countries.txt"},
        {"fra vertical #0000FF\nfra vertical #00FF00\n", "flags.txt:2: the flag of 'fra' is already given on line 1"},
        {"fra spiral #0000FF\n", "flags.txt:1: no layout named 'spiral'"},
        {"fra vertical navy\n", "flags.txt:1: no colour named 'navy'"},
        {"fra disc #0000FF\n", "flags.txt:1: the layout 'disc' takes 2 to 2 colours"},
        {"fra vertical #0000FF +moon #FFFFFF\n",
         "flags.txt:1: '+moon': only '+disc|+star|+cross <colour> [<x> <y> <radius>]', '+crescent <colour> <cut colour> "
         "[<x> <y> <radius>]', '+rect <colour> <x> <y> <width> <height>', '+poly <colour> <x> <y> <x> <y> <x> <y> ...' and "
         "'+union [<x> <y> <width> <height>]' follow the colours"},
        {"fra vertical #0000FF +star #FFFFFF 24 16\n", "flags.txt:1: '+star' takes 3 numbers of its place, or none"},
        {"fra vertical #0000FF +rect #FFFFFF\n", "flags.txt:1: '+rect' takes 4 numbers of its place"},
        {"fra vertical #0000FF +crescent #FFFFFF\n", "flags.txt:1: '+crescent' takes 2 colour(s)"},
        {"fra vertical #0000FF +poly #FFFFFF 1 1 9 9 1\n",
         "flags.txt:1: '+poly' takes three corners or more, an x and a y each"},
        // An emblem reaching out of its cell would paint into the next country's flag.
        {"fra vertical #0000FF +disc #FFFFFF 44 16 8\n", "flags.txt:1: '+disc' reaches out of the flag's cell of 48 x 32"},
        {"fra vertical #0000FF +union 30 0 24 16\n", "flags.txt:1: '+union' reaches out of the flag's cell of 48 x 32"},
        {"fra vertical #0000FF +poly #FFFFFF 0 0 10 0 5 33\n", "flags.txt:1: '+poly' reaches out of the flag's cell of 48 x 32"},
        {"fra vertical #0000FF +star #FFFFFF 24 16 -3\n", "flags.txt:1: '-3': a place in the cell is a number from 0 to 48"},
    };
    for (const SCase& roCase : aoCases)
    {
        // The same file is written anew for each case, while countries.txt stays as it was written
        // above.
        fnWrite("bad-flags.txt", roCase.m_szTable);
        EXPECT_FALSE(Vzart_fnPaintFlags("bad-flags.txt", "countries.txt", oFaces, &oCanvas, &strKit, &strError));
        // The table here is named bad-flags.txt, so "bad-" is put in front of the listed text.
        // Unlike in the other tables of cases, the whole message has to match.
        EXPECT_EQ(strError, std::string("bad-") + roCase.m_szError);
    }
    // The command writes nothing for a table it refuses.
    const SCommandRun oRun = fnRunCommand(g_strVzart + " flags bad-flags.txt countries.txt out");
    // bad-flags.txt still holds the last case, the star with the negative radius.
    EXPECT_EQ(oRun.m_iExitCode, 1);
    EXPECT_FALSE(std::filesystem::exists("out"));
}

// The game's own flag table: every country of the reference data, and so every country of the
// generated world's teams and riders, has a flag drawn from the table, none a plain field and
// no two alike; the flags with an emblem show it where their country's flag has it.
TEST(ArtFlags, EveryCountryOfTheWorldHasItsOwnFlag)
{
    Vzart_CFaces oFaces(VZART_DEJAVU_FOLDER);
    Vzart_SCanvas oCanvas;
    std::string strKit, strError;
    ASSERT_TRUE(Vzart_fnPaintFlags(VZV_FLAG_TABLE, VZV_COUNTRIES, oFaces, &oCanvas, &strKit, &strError)) << strError;
    // The codes and the keys are two columns read from the same table, so the same index in both
    // lists means the same country.
    std::vector<Vzart_SCell> vecCountries;
    ASSERT_TRUE(Vzart_fnReadTableColumn(VZV_COUNTRIES, "gene_sz_jersey_code", &vecCountries, &strError)) << strError;
    std::vector<Vzart_SCell> vecKeys;
    ASSERT_TRUE(Vzart_fnReadTableColumn(VZV_COUNTRIES, "IDcountry", &vecKeys, &strError)) << strError;
    std::set<std::string> setKeys;
    // From a country's code to the number of its cell. The flags are laid out in the order of the
    // countries' rows, so the row's index is the cell's number.
    std::map<std::string, int> mapCell;
    for (std::size_t i = 0; i < vecCountries.size(); ++i)
    {
        setKeys.insert(vecKeys[i].m_strValue);
        mapCell[vecCountries[i].m_strValue] = static_cast<int>(i);
    }
    // Both tables of the generated world point to countries by key. Each key used there has to be
    // found among the countries; a key of 0 is let through without one.
    for (const char* szTable : {"/DYN_team.txt", "/DYN_cyclist.txt"})
    {
        std::vector<Vzart_SCell> vecUsed;
        ASSERT_TRUE(Vzart_fnReadTableColumn(std::string(VZV_WORLD_DIR) + szTable, "fkIDcountry", &vecUsed, &strError)) << strError;
        for (const Vzart_SCell& roUsed : vecUsed)
            EXPECT_TRUE(roUsed.m_strValue == "0" || setKeys.count(roUsed.m_strValue) != 0)
                << szTable << ":" << roUsed.m_iLine << ": country " << roUsed.m_strValue << " has no flag";
    }
    // Each cell inside its frame: its pixels, row by row.
    auto fnCell = [&oCanvas](int _iCell) {
        // The outermost pixel on each side is left out, so 46 x 30 pixels of a 48 x 32 cell are
        // collected. Two flags that differ only in that rim therefore count as alike.
        std::vector<std::uint32_t> vecPixels;
        // Cells run left to right and then down: the remainder gives the column and the quotient
        // the row, so the cell numbered VZART_FLAG_COLUMNS is the first of the second row.
        const int iX = (_iCell % VZART_FLAG_COLUMNS) * VZART_FLAG_WIDTH;
        const int iY = (_iCell / VZART_FLAG_COLUMNS) * VZART_FLAG_HEIGHT;
        for (int y = 1; y < VZART_FLAG_HEIGHT - 1; ++y)
            for (int x = 1; x < VZART_FLAG_WIDTH - 1; ++x)
                vecPixels.push_back(oCanvas.m_fn_uiAt(iX + x, iY + y));
        return vecPixels;
    };
    // Keyed by the pixels themselves, so two equal flags meet at the same entry.
    std::map<std::vector<std::uint32_t>, std::string> mapSeen;
    for (const auto& [strCode, iCell] : mapCell)
    {
        const std::vector<std::uint32_t> vecPixels = fnCell(iCell);
        // A set keeps each colour once, so its size is the number of different colours inside the
        // frame. One colour means a plain field.
        EXPECT_GE(std::set<std::uint32_t>(vecPixels.begin(), vecPixels.end()).size(), 2u) << strCode << "'s flag is a plain field";
        // emplace leaves an existing entry alone and returns it. When the pixels are already
        // known, the entry still holds the country that came first, and the message can name both.
        const auto oInserted = mapSeen.emplace(vecPixels, strCode);
        EXPECT_TRUE(oInserted.second) << strCode << "'s flag is " << oInserted.first->second << "'s";
    }
    // The coordinates count from the top left corner of the flag's own cell, not of the sheet.
    struct SPoint
    {
        const char* m_szCode;
        int m_iX;
        int m_iY;
        std::uint32_t m_uiColour;
        const char* m_szWhat;
    };
    // Several flags have a point on the emblem and another beside it, so that an emblem of the
    // wrong size fails too. For sui, (24, 16) must be white and (24, 28) red: a cross that ran on
    // to the edge would pass the first and fail the second.
    const SPoint aoPoints[] = {
        {"sui", 24, 16, 0xFFFFFFFFu, "the white cross"},
        {"sui", 24, 28, 0xFFCE1126u, "a cross that keeps off the edges"},
        {"gbr", 24, 16, 0xFFC8102Eu, "the red cross"},
        {"gbr", 9, 4, 0xFFFFFFFFu, "a white diagonal"},
        {"tur", 11, 16, 0xFFFFFFFFu, "the crescent"},
        {"tur", 22, 16, 0xFFCE1126u, "the crescent's hollow"},
        {"tur", 29, 16, 0xFFFFFFFFu, "the star beside it"},
        {"can", 24, 16, 0xFFCE1126u, "the leaf"},
        {"can", 24, 3, 0xFFFFFFFFu, "the white field round it"},
        {"chn", 9, 9, 0xFFFCD116u, "the great star at the hoist"},
        {"chn", 30, 20, 0xFFCE1126u, "the red fly"},
        {"bra", 24, 16, 0xFF0039A6u, "the blue globe"},
        {"bra", 24, 6, 0xFFFCD116u, "the yellow rhombus"},
        {"kor", 24, 12, 0xFFCE1126u, "the red half of the circle"},
        {"kor", 24, 21, 0xFF0039A6u, "the blue half"},
        {"kor", 8, 6, 0xFF000000u, "a trigram"},
        {"aus", 12, 25, 0xFFFFFFFFu, "the great star under the union"},
        {"aus", 6, 4, 0xFFC8102Eu, "the union in the canton"},
        {"rsa", 4, 16, 0xFF000000u, "the black triangle"},
    };
    for (const SPoint& roPoint : aoPoints)
    {
        // Checked before the lookup because operator[] would add a missing code with cell 0, and
        // the point would then be looked up in the first country's flag.
        ASSERT_EQ(mapCell.count(roPoint.m_szCode), 1u) << roPoint.m_szCode;
        const int iCell = mapCell[roPoint.m_szCode];
        // Moves the point from its cell to the sheet by adding the cell's left and top edge.
        const std::uint32_t uiColour = oCanvas.m_fn_uiAt((iCell % VZART_FLAG_COLUMNS) * VZART_FLAG_WIDTH + roPoint.m_iX,
                                                         (iCell / VZART_FLAG_COLUMNS) * VZART_FLAG_HEIGHT + roPoint.m_iY);
        EXPECT_EQ(uiColour, roPoint.m_uiColour) << roPoint.m_szCode << " at " << roPoint.m_iX << ", " << roPoint.m_iY << ": "
                                                << roPoint.m_szWhat;
    }
}

TEST(ArtJerseys, DrawsAPairOfColoursOfItsOwnForEveryTeamWithACode)
{
    // More teams than colours, fewer than pairs: every pair of colours is worn once at most.
    std::string strTeams = "0:int\t1:string\n_IDteam\t_gene_sz_texture\n";
    // The keys are multiples of 7, so they differ from the row numbers. Row 5 has a key but no
    // code, and a team without a code gets no jersey, hence the 109 out of 110 rows below.
    for (int i = 1; i <= 110; ++i)
        strTeams += std::to_string(i * 7) + "\t" + (i == 5 ? "" : "T" + std::to_string(i)) + "\n";
    fnWrite("teams.txt", strTeams);
    std::vector<Vzart_SJersey> vecJerseys;
    std::string strError;
    ASSERT_TRUE(Vzart_fnDrawJerseys("teams.txt", &vecJerseys, &strError)) << strError;
    ASSERT_EQ(vecJerseys.size(), 109u);
    // Each pair goes in with its smaller value first, so that red with blue and blue with red
    // count as the same pair and may not both be used.
    std::set<std::pair<std::uint32_t, std::uint32_t>> setPairs;
    for (const Vzart_SJersey& roJersey : vecJerseys)
    {
        const std::uint32_t uiMain = Vzart_fnPack(roJersey.m_oMain);
        const std::uint32_t uiSecond = Vzart_fnPack(roJersey.m_oSecond);
        // The second colour has to be seen against the main one, so they may not be equal.
        EXPECT_NE(uiMain, uiSecond) << roJersey.m_strCode;
        EXPECT_TRUE(setPairs.insert({std::min(uiMain, uiSecond), std::max(uiMain, uiSecond)}).second) << roJersey.m_strCode;
    }
    // The same keys draw the same jerseys.
    std::vector<Vzart_SJersey> vecAgain;
    ASSERT_TRUE(Vzart_fnDrawJerseys("teams.txt", &vecAgain, &strError));
    // The two draws are compared by the text of their tables, which spares a comparison of the
    // jerseys field by field.
    EXPECT_EQ(Vzart_fnJerseyTable(vecAgain), Vzart_fnJerseyTable(vecJerseys));

    struct SCase
    {
        const char* m_szRows;
        const char* m_szError;
    };
    const SCase aoCases[] = {
        {"1\tA\n2\t../B\n", "bad-teams.txt:4: '../B' is no texture code of its own"},
        {"1\tA\n2\tA\n", "bad-teams.txt:4: 'A' is no texture code of its own"},
        {"1\tA\n1\tB\n", "bad-teams.txt:4: '1' is no team key of its own"},
    };
    for (const SCase& roCase : aoCases)
    {
        fnWrite("bad-teams.txt", std::string("0:int\t1:string\n_IDteam\t_gene_sz_texture\n") + roCase.m_szRows);
        EXPECT_FALSE(Vzart_fnDrawJerseys("bad-teams.txt", &vecJerseys, &strError));
        EXPECT_EQ(strError.rfind(roCase.m_szError, 0), 0u) << strError;
    }
}

// Runs both commands in turn: the first paints the jerseys and the second makes a small one from
// each. The main colour measured in both pictures is then compared with the colour that was drawn.
TEST(ArtJerseys, MiniJerseysWearTheirJerseysMainColour)
{
    fnWrite("teams.txt", "0:int\t1:string\n_IDteam\t_gene_sz_texture\n1\tAAA\n2\tBBB\n3\tCCC\n4\tDDD\n5\tEEE\n6\tFFF\n");
    // The arguments are the team table, the run folder the jerseys go into and the file for the
    // table of their colours.
    ASSERT_EQ(fnRunCommand(g_strVzart + " jerseys teams.txt run run/colours.txt").m_iExitCode, 0);
    std::string strPairs;
    // Each line of the pair list names a jersey and, after the colon, the small jersey to be made
    // from it. Both paths are taken from the run folder given to the command.
    for (const char* szCode : {"AAA", "BBB", "CCC", "DDD", "EEE", "FFF"})
        strPairs += std::string("TQ_Textures/cycliste/team/") + szCode + "/" + szCode + "_maillot.tga:Gui/team_shirt/" + szCode +
                    "_minimaillot.tga\n";
    fnWrite("run/pairs.txt", strPairs);
    // Has to come after the jerseys command, since it reads the pictures that command wrote.
    const SCommandRun oRun = fnRunCommand(g_strVzart + " minijerseys run/pairs.txt run");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    std::set<std::string> setPatterns;
    std::vector<Vzart_SJersey> vecJerseys;
    std::string strError;
    // Drawing again from the same table gives the jerseys the command painted, so their colours
    // and patterns can be held against the files.
    ASSERT_TRUE(Vzart_fnDrawJerseys("teams.txt", &vecJerseys, &strError));
    for (const Vzart_SJersey& roJersey : vecJerseys)
    {
        Vzart_SCanvas oJersey, oMini;
        const std::string& strCode = roJersey.m_strCode;
        ASSERT_TRUE(Vzart_fnLoadPicture("run/TQ_Textures/cycliste/team/" + strCode + "/" + strCode + "_maillot.tga", &oJersey,
                                        &strError));
        ASSERT_TRUE(Vzart_fnLoadPicture("run/Gui/team_shirt/" + strCode + "_minimaillot.tga", &oMini, &strError));
        EXPECT_EQ(oJersey.m_iWidth, VZART_JERSEY_WIDTH);
        EXPECT_EQ(oJersey.m_iHeight, VZART_JERSEY_HEIGHT);
        // The main colour is measured from the painted pixels. It has to come out exactly,
        // whatever the pattern puts over it.
        EXPECT_EQ(Vzart_fnMainColour(oJersey), Vzart_fnPack(roJersey.m_oMain)) << strCode << " " << roJersey.m_strPattern;
        // Making the picture smaller must not shift the main colour either, as a blend of
        // neighbouring colours would.
        EXPECT_EQ(Vzart_fnMainColour(oMini), Vzart_fnPack(roJersey.m_oMain)) << strCode << " " << roJersey.m_strPattern;
        setPatterns.insert(roJersey.m_strPattern);
    }
    // Guards the checks above: if all six teams had the same pattern, the measured colour would
    // have been tried on that one alone.
    EXPECT_GE(setPatterns.size(), 3u);
    // A row holds the team's key, its code and then a colour written with '#', separated by tabs.
    EXPECT_NE(fnBytes("run/colours.txt").find("1\tAAA\t#"), std::string::npos);

    // A pair without its jersey, or a path out of the run folder: nothing is written.
    std::filesystem::remove_all("run/Gui");
    for (const char* szBad : {"TQ_Textures/none.tga:Gui/team_shirt/x.tga\n", "../x.tga:Gui/team_shirt/x.tga\n",
                              "/etc/x.tga:Gui/team_shirt/x.tga\n", "no colon\n"})
    {
        fnWrite("run/bad.txt", strPairs + szBad);
        const SCommandRun oBad = fnRunCommand(g_strVzart + " minijerseys run/bad.txt run");
        EXPECT_EQ(oBad.m_iExitCode, 1) << szBad;
        EXPECT_NE(oBad.m_strOutput.find("run/bad.txt:7: "), std::string::npos) << oBad.m_strOutput;
        EXPECT_FALSE(std::filesystem::exists("run/Gui")) << szBad;
    }
}

TEST(ArtOutfits, EveryPartIsPaintedInTheTeamsColoursAndAFaultNamesItsLine)
{
    // The colours are set by hand instead of drawn from a team table, so the expected pixels and
    // texts are known: a light main colour and a dark second one.
    Vzart_SJersey oYellow;
    oYellow.m_strCode = "YEL";
    oYellow.m_oMain = {0xFB, 0xC0, 0x2D, 255};
    oYellow.m_oSecond = {0x1E, 0x3A, 0x8A, 255};
    // Known names are replaced even when they stand directly side by side, colours as '#' and six
    // digits. An unknown name and a lone '$' at the end stay as they are.
    EXPECT_EQ(Vzart_fnOutfitText("text $sponsor $unknown $main$second $", oYellow, "Rovella"), "text Rovella $unknown #FBC02D#1E3A8A $");

    // $ink is the text colour for the main colour and $inksecond the one for the second. The _ink
    // picture gives each a pixel of its own so that the choice can be read back.
    const std::string strOutfit = "# the parts\npicture _cap.tga 4 2\n  fill $main\n  rect 2 0 2 2 $second\n"
                                  "picture _ink.tga 2 1\n  rect 0 0 1 1 $ink\n  rect 1 0 1 1 $inksecond\n"
                                  "picture _name.tga 60 20\n  text 0 0 60 20 sans 12 $ink left $sponsor\n";
    Vzart_CFaces oFaces(VZART_DEJAVU_FOLDER);
    std::vector<Vzart_SNamedCanvas> vecParts;
    std::string strError;
    ASSERT_TRUE(Vzart_fnPaintOutfit(strOutfit, "outfit.art", oYellow, "Rovella", oFaces, &vecParts, &strError)) << strError;
    ASSERT_EQ(vecParts.size(), 3u);
    // The part keeps the name from the description, with its leading '_' and without the team's
    // code.
    EXPECT_EQ(vecParts[0].m_strName, "_cap.tga");
    EXPECT_EQ(vecParts[0].m_oCanvas.m_fn_uiAt(0, 0), Vzart_fnPack(oYellow.m_oMain));
    // The rectangle starts at column 2, so the right half of the 4 x 2 picture has the second
    // colour and the left half keeps the main one.
    EXPECT_EQ(vecParts[0].m_oCanvas.m_fn_uiAt(3, 1), Vzart_fnPack(oYellow.m_oSecond));
    // Black reads on yellow, white on navy.
    EXPECT_EQ(vecParts[1].m_oCanvas.m_fn_uiAt(0, 0), 0xFF000000u);
    EXPECT_EQ(vecParts[1].m_oCanvas.m_fn_uiAt(1, 0), 0xFFFFFFFFu);
    // The page starts as 0, fully transparent, and even black text is opaque and therefore not 0.
    // A pixel other than 0 thus shows that the sponsor's name was painted.
    const auto& rvecName = vecParts[2].m_oCanvas.m_vecPixels;
    EXPECT_TRUE(std::any_of(rvecName.begin(), rvecName.end(), [](std::uint32_t _uiPixel) { return _uiPixel != 0; }));

    struct SCase
    {
        const char* m_szText;
        const char* m_szSponsor;
        const char* m_szError;
    };
    const SCase aoCases[] = {
        {"picture casque.tga 2 2\nfill $main\n", "A", "outfit.art:1: 'casque.tga' is no part ('_<part>.tga')"},
        {"\npicture _maillot.tga 2 2\n", "A", "outfit.art:2: the jersey is painted from the team's pattern"},
        {"picture _a.tga 2 2\n\nfill $mian\n", "A", "outfit.art:3: no colour named '$mian'"},
        // A sponsor's line end does not move the lines the faults are named by.
        {"picture _a.tga 40 20\ntext 0 0 40 20 sans 10 #000000 left $sponsor\nsquare\n", "A\nB", "outfit.art:3: no shape named 'square'"},
    };
    for (const SCase& roCase : aoCases)
    {
        EXPECT_FALSE(Vzart_fnPaintOutfit(roCase.m_szText, "outfit.art", oYellow, roCase.m_szSponsor, oFaces, &vecParts, &strError));
        EXPECT_EQ(strError.rfind(roCase.m_szError, 0), 0u) << strError;
    }
}

TEST(ArtOutfits, APipingIsItsCountrysFlagTurnedAlongTheStripAndItsMirror)
{
    // Vertical stripes show the direction along the strip and horizontal ones the direction across
    // it, so both turns can be told apart.
    fnWrite("flags.txt", "fra vertical #0000FF #FFFFFF #FF0000\nita horizontal #00FF00 #FFFFFF #FF0000\njpn disc #FFFFFF #FF0000\n");
    // The two codes have different uses: the jersey code finds the row in the flag table, the
    // piping code names the files. Japan has an empty piping code.
    fnWrite("countries.txt", "0:int\t1:string\t2:string\n_IDcountry\t_gene_sz_jersey_code\t_gene_sz_piping_code\n"
                             "1\tfra\tfra\n2\tita\tita\n3\tjpn\t\n");
    Vzart_CFaces oFaces(VZART_DEJAVU_FOLDER);
    std::vector<Vzart_SNamedCanvas> vecPipings;
    std::string strError;
    ASSERT_TRUE(Vzart_fnPaintPipings("flags.txt", "countries.txt", oFaces, &vecPipings, &strError)) << strError;
    // Sorted by name so that the checks can ask for a strip directly and do not depend on the
    // order in which the strips are returned.
    std::map<std::string, Vzart_SCanvas> mapPipings;
    for (const Vzart_SNamedCanvas& roPiping : vecPipings)
    {
        EXPECT_EQ(roPiping.m_oCanvas.m_iWidth, VZART_PIPING_WIDTH) << roPiping.m_strName;
        EXPECT_EQ(roPiping.m_oCanvas.m_iHeight, VZART_PIPING_HEIGHT) << roPiping.m_strName;
        mapPipings[roPiping.m_strName] = roPiping.m_oCanvas;
    }
    // A country without a piping code has none.
    ASSERT_EQ(mapPipings.size(), 4u);
    // operator[] would add an empty canvas for a missing name, so the names are checked before the
    // pixels are read.
    ASSERT_TRUE(mapPipings.count("fra_lisere_a.tga") != 0 && mapPipings.count("ita_lisere_b.tga") != 0);
    // The flag's width runs down the strip: the French blue at the top, red at the bottom...
    for (const char* szName : {"fra_lisere_a.tga", "fra_lisere_b.tga"})
    {
        // The French stripes become bands across the strip, so mirroring does not change them and
        // both strips must give the same three colours at the same heights.
        EXPECT_EQ(mapPipings[szName].m_fn_uiAt(0, 2), 0xFF0000FFu) << szName;
        EXPECT_EQ(mapPipings[szName].m_fn_uiAt(5, 32), 0xFFFFFFFFu) << szName;
        EXPECT_EQ(mapPipings[szName].m_fn_uiAt(3, 61), 0xFFFF0000u) << szName;
    }
    // ...its height across it, the second strip mirrored.
    EXPECT_EQ(mapPipings["ita_lisere_a.tga"].m_fn_uiAt(0, 30), 0xFF00FF00u);
    // Green is the flag's top stripe and red its bottom one. On the first strip they become the
    // left and the right edge, on the second they change places.
    EXPECT_EQ(mapPipings["ita_lisere_a.tga"].m_fn_uiAt(5, 30), 0xFFFF0000u);
    EXPECT_EQ(mapPipings["ita_lisere_b.tga"].m_fn_uiAt(0, 30), 0xFFFF0000u);
    EXPECT_EQ(mapPipings["ita_lisere_b.tga"].m_fn_uiAt(5, 30), 0xFF00FF00u);

    // A piping code names files: it is letters, digits and '_'.
    fnWrite("countries.txt", "0:int\t1:string\t2:string\n_IDcountry\t_gene_sz_jersey_code\t_gene_sz_piping_code\n"
                             "1\tfra\t../fra\n2\tita\tita\n3\tjpn\tjpn\n");
    EXPECT_FALSE(Vzart_fnPaintPipings("flags.txt", "countries.txt", oFaces, &vecPipings, &strError));
    EXPECT_EQ(strError.rfind("countries.txt:3: '../fra' is no piping code", 0), 0u) << strError;
}

TEST(ArtOutfits, EveryRaceWithATexturePrefixHasItsLeadersJerseysWithItsName)
{
    const std::string strHeader = "0:int\t1:string\t2:string\n_IDrace\t_gene_sz_name\t_gene_sz_texture_prefix\n";
    // The second race has no texture prefix and gets no jersey, which is why two pictures come out
    // of three races.
    fnWrite("races.txt", strHeader + "1\tRoute du Soleil\tRDS\n2\tPalma Bay Trophy\t\n3\tTour des Maures\tTDM\n");
    // The picture's name starts with '_' because the race's prefix is put in front: RDS and
    // _maillot_time.tga give RDS_maillot_time.tga.
    const std::string strText = "picture _maillot_time.tga 120 30\n  fill #FFD21F\n  text 0 0 120 30 sans 12 #000000 left $race\n";
    Vzart_CFaces oFaces(VZART_DEJAVU_FOLDER);
    std::vector<Vzart_SNamedCanvas> vecJerseys;
    std::string strError;
    ASSERT_TRUE(Vzart_fnPaintRaceJerseys("races.txt", strText, "races.art", oFaces, &vecJerseys, &strError)) << strError;
    ASSERT_EQ(vecJerseys.size(), 2u);
    EXPECT_EQ(vecJerseys[0].m_strName, "RDS_maillot_time.tga");
    EXPECT_EQ(vecJerseys[1].m_strName, "TDM_maillot_time.tga");
    // The race's name is written on its jersey: two names, two pictures.
    EXPECT_NE(vecJerseys[0].m_oCanvas.m_vecPixels, vecJerseys[1].m_oCanvas.m_vecPixels);

    // The prefix starts the file names, so one used twice would make two races write the same
    // picture, and one with a path would lead elsewhere. Both are refused with the line of the
    // row.
    const struct
    {
        const char* m_szRows;
        const char* m_szError;
    } aoCases[] = {
        {"1\tA\tRDS\n2\tB\tRDS\n", "races.txt:4: 'RDS' is no texture prefix of its own"},
        {"1\tA\t../x\n", "races.txt:3: '../x' is no texture prefix of its own"},
    };
    for (const auto& roCase : aoCases)
    {
        // Written under the same name as before, since the expected messages start with races.txt.
        fnWrite("races.txt", strHeader + roCase.m_szRows);
        EXPECT_FALSE(Vzart_fnPaintRaceJerseys("races.txt", strText, "races.art", oFaces, &vecJerseys, &strError));
        EXPECT_EQ(strError.rfind(roCase.m_szError, 0), 0u) << strError;
    }
}
