// The texture tool's command (vztex) on a folder tree, and the placeholder pictures and the
// height profile's picture it writes into the run folder.
#include "picture/BmpPicture.h"
#include "picture/SpriteMap.h"
#include "picture/TgaPicture.h"
#include "support/CommandRun.h"

#include "core/file/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Runs the texture tool as a command on small trees in the current folder and judges it by its
// exit status, its output and the files it leaves. The pictures it writes are read back through
// the picture classes, or compared byte for byte with those under VZTEX_GAME_DIR, so a change in
// what the tool draws shows up against the run folder's copies. fnWriteTga makes the input
// pictures, and each test creates the folders it needs before it runs the tool.
const std::string g_strVztex = VZTEX_PATH;

void fnWriteTga(const std::string& _strPath)
{
    std::vector<std::uint32_t> vecPixels(4, 0xFF336699u);
    Pic_CTGA oWriter;
    // A failed ASSERT leaves only this helper, so the calling test runs on without the picture.
    // The vector's four pixels must match the 2 x 2 size given here.
    ASSERT_EQ(oWriter.m_fn_eSave(_strPath.c_str(), 0, vecPixels.data(), 2, 2, Pic_eSaveFormat_32), Pic_eResult_OK);
}

} // namespace

TEST(TextureCommand, PacksAndUnpacksAFolderTree)
{
    std::filesystem::create_directories("tex/sub");
    fnWriteTga("tex/a.tga");
    fnWriteTga("tex/sub/b.tga");
    struct SStep
    {
        std::string m_strArguments;
        int m_iStatus;
        bool m_bPicturesLeft;
        bool m_bPackedLeft;
    };
    // The steps share one tree and run in this order: 3 turns b.tga into b.ctz, and after 1
    // neither is left, so the last three rows only prove their status and that nothing comes back.
    // Looking at tex/sub shows that the tool goes down into subfolders.
    const SStep aoSteps[] = {
        {"tex 3", 0, false, true},
        {"tex 1", 0, false, false},
        {"tex 4", 2, false, false},
        {"absent 3", 1, false, false},
        {"tex", 2, false, false},
    };
    for (const SStep& roStep : aoSteps)
    {
        const SCommandRun oRun = fnRunCommand(g_strVztex + " " + roStep.m_strArguments);
        EXPECT_EQ(oRun.m_iExitCode, roStep.m_iStatus) << roStep.m_strArguments << ": " << oRun.m_strOutput;
        EXPECT_EQ(std::filesystem::exists("tex/sub/b.tga"), roStep.m_bPicturesLeft) << roStep.m_strArguments;
        EXPECT_EQ(std::filesystem::exists("tex/sub/b.ctz"), roStep.m_bPackedLeft) << roStep.m_strArguments;
    }
}

TEST(TextureCommand, MakesMipLevelsAndReportsWhatItCannotRead)
{
    std::filesystem::create_directories("tex");
    fnWriteTga("tex/a.tga");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // tool starts.
    std::ofstream("tex/broken.tga", std::ios::binary) << "not a picture";
    const SCommandRun oRun = fnRunCommand(g_strVztex + " tex 2");
    // One unreadable picture makes the status 1, yet a.tga beside it still gets both its levels.
    EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("Damaged TGA tex/broken.tga"), std::string::npos) << oRun.m_strOutput;
    EXPECT_TRUE(std::filesystem::exists("tex/a_mip_1.tga"));
    EXPECT_TRUE(std::filesystem::exists("tex/a_mip_2.tga"));
    EXPECT_FALSE(std::filesystem::exists("tex/broken_mip_1.tga"));
}

TEST(TextureCommand, TheRunFolderHoldsPlaceholdersWithoutMarkers)
{
    const std::string strGame = VZTEX_GAME_DIR;
    std::vector<std::uint32_t> vecPixels(16 * 16, 0);
    Pic_CLoadOptions oOptions;
    Pic_CTGA oTga;
    ASSERT_EQ(oTga.m_fn_eLoad((strGame + "/null.tga").c_str(), 0, vecPixels.data(), 16, 16, 1, 0, &oOptions, nullptr, nullptr),
              Pic_eResult_OK);
    EXPECT_EQ(oOptions.m_uiWidth, 16u);
    EXPECT_EQ(vecPixels[0], 0xFFE000E0u);
    EXPECT_EQ(vecPixels[4], 0xFF000000u);
    std::vector<std::uint32_t> vecBmp(16 * 16, 0);
    Pic_CBMP oBmp;
    ASSERT_EQ(oBmp.m_fn_eLoad((strGame + "/null.BMP").c_str(), 0, vecBmp.data(), 16, 16, 1, 0, nullptr, nullptr, nullptr),
              Pic_eResult_OK);
    // Comparing whole buffers also ties the BMP's row order and alpha to those of the TGA.
    EXPECT_EQ(vecBmp, vecPixels);

    // A sprite map over a missing picture, built from the placeholder, finds no quad.
    std::filesystem::copy_file(strGame + "/null.tga", "null.tga");
    // The root is held in a string of its own and put back right after the map is built, with no
    // ASSERT between that could skip it. Later tests in the process depend on that.
    const std::string strOldRoot = File_fnGetRootDirBuffer();
    File_fnGetRootDir();
    const Pic_CSpriteMap oMap("absent.tga");
    File_fnSetRootDir(strOldRoot.c_str());
    EXPECT_EQ(oMap.m_fn_iGetNbQuads(), 0);
}

TEST(TextureCommand, TheProfilePictureHoldsARoadColumnAndACobbleColumn)
{
    // The run folder's picture, and one written afresh into a folder given.
    const SCommandRun oRun = fnRunCommand(g_strVztex + " profile here");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    for (const std::string& rstrPath : {std::string(VZTEX_GAME_DIR) + "/Textures/box/profil.tga", std::string("here/Textures/box/profil.tga")})
    {
        SCOPED_TRACE(rstrPath);
        std::vector<std::uint32_t> vecPixels(32 * 64, 0);
        Pic_CLoadOptions oOptions;
        Pic_CTGA oTga;
        ASSERT_EQ(oTga.m_fn_eLoad(rstrPath.c_str(), 0, vecPixels.data(), 32, 64, 1, 0, &oOptions, nullptr, nullptr), Pic_eResult_OK);
        EXPECT_EQ(oOptions.m_uiWidth, 32u);
        EXPECT_EQ(oOptions.m_uiHeight, 64u);
        // Across each half the colour is the same: the strip samples one column of each.
        for (const int y : {1, 30, 62})
        {
            // Columns 2 and 8 lie in the left half (0 to 15), 18 and 24 in the right (16 to 31).
            // Row 30 starts at pixel 960, so the road below is read at 968 and the cobbles at 984.
            const std::uint32_t* puiRow = &vecPixels[static_cast<std::size_t>(y) * 32];
            EXPECT_EQ(puiRow[2], puiRow[8]);
            EXPECT_EQ(puiRow[18], puiRow[24]);
            EXPECT_NE(puiRow[8], puiRow[24]);
            EXPECT_EQ(puiRow[8] >> 24, 0xFFu);
        }
        // The road is green, the cobbles brown.
        const std::uint32_t uiRoad = vecPixels[30 * 32 + 8];
        const std::uint32_t uiCobble = vecPixels[30 * 32 + 24];
        EXPECT_GT((uiRoad >> 8) & 0xFF, (uiRoad >> 16) & 0xFF);
        EXPECT_GT((uiCobble >> 16) & 0xFF, (uiCobble >> 8) & 0xFF);
    }
}

TEST(TextureCommand, TheGrassAtlasComesOutTheSameAtEveryRun)
{
    const SCommandRun oRun = fnRunCommand(g_strVztex + " grass here");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    // A file that cannot be opened gives an empty string, and two of those would compare equal;
    // the size checks below rule that out.
    const auto fnBytes = [](const std::string& _strPath) {
        std::ifstream oFile(_strPath, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    };
    const std::string strWritten = fnBytes("here/GamePlay/StageBuilder/Grass/Default_Land.tga");
    // An 18-byte TGA header and 65536 bytes of pixels make 65554, which leaves no room for
    // anything after the picture.
    EXPECT_EQ(strWritten.size(), 18u + 256u * 64u * 4u);
    EXPECT_EQ(strWritten, fnBytes(std::string(VZTEX_GAME_DIR) + "/GamePlay/StageBuilder/Grass/Default_Land.tga"));
    // The crops' atlas beside it: eight kinds of 64 x 64 in two rows.
    const std::string strCrops = fnBytes("here/GamePlay/StageBuilder/Grass/Default_Field2_Crops.tga");
    EXPECT_EQ(strCrops.size(), 18u + 256u * 128u * 4u);
    EXPECT_EQ(strCrops, fnBytes(std::string(VZTEX_GAME_DIR) + "/GamePlay/StageBuilder/Grass/Default_Field2_Crops.tga"));
}
