// The spectators' tool: its description lines, and the game's sets written and baked by the
// audience as the stage build bakes them: every set loads without a report, moves, and is
// written the same each time.
#include "ArtDescription.h"
#include "CrowdFigure.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "support/LogCapture.h"
#include "support/StageDataFolder.h"
#include "world/roadside/Actor.h"
#include "world/roadside/AnimSet.h"
#include "world/roadside/AudienceAnim.h"
#include "world/roadside/AudienceContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Stream buffer iterators take the bytes as they are, without skipping white space. A file that
// cannot be opened gives an empty string.
std::string fnReadBytes(const std::string& _strFile)
{
    std::ifstream oFile(_strFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(CrowdTool, DescriptionLinesAreChecked)
{
    Vzcrowd_SDescription oDescription;
    std::string strError;
    // The comment and the empty line before the set are skipped.
    ASSERT_TRUE(Vzcrowd_fnParseDescription("# comment\n\nset Static Fan 176 6 3 flag #ff0000\n", "a.crowd", &oDescription, &strError)) << strError;
    ASSERT_EQ(oDescription.m_vecSets.size(), 1u);
    EXPECT_EQ(oDescription.m_vecSets[0].m_eProp, Vzcrowd_EProp::Flag);
    // A shirt's colour is kept as red, green and blue without an alpha byte, unlike the packed
    // pixels of the picture painter.
    EXPECT_EQ(oDescription.m_vecSets[0].m_vecShirts, std::vector<std::uint32_t>{0xFF0000u});
    // One fault each: an unknown folder, a first number too large, a second too small, a number
    // left out, an unknown prop and an unknown first word.
    for (const char* szBad : {"set Nowhere Fan 176 6 3", "set Static Fan 300 6 3", "set Static Fan 176 2 3", "set Static Fan 176 6",
                              "set Static Fan 176 6 3 cape", "sit Static Fan 176 6 3"})
    {
        Vzcrowd_SDescription oOther;
        EXPECT_FALSE(Vzcrowd_fnParseDescription(std::string("\n") + szBad, "b.crowd", &oOther, &strError)) << szBad;
        EXPECT_EQ(strError.rfind("b.crowd:2: ", 0), 0u) << strError;
    }
}

TEST(CrowdTool, EveryGameSetBakesWithoutAReportAndMoves)
{
    std::string strText;
    ASSERT_TRUE(Vzart_fnReadText(VZCROWD_DESCRIPTION, &strText));
    Vzcrowd_SDescription oDescription;
    std::string strError;
    ASSERT_TRUE(Vzcrowd_fnParseDescription(strText, VZCROWD_DESCRIPTION, &oDescription, &strError)) << strError;
    // The sets are written below this folder and the audience later loads them from it, so it has
    // to be chosen before either happens.
    const std::string strData = fnUseWorkingFolderAsData();
    for (const Vzcrowd_SSet& roSet : oDescription.m_vecSets)
        ASSERT_TRUE(Vzcrowd_fnWriteSet(roSet, strData + "Blocs/Borders/Audience", &strError)) << strError;

    // At least three sets a folder, one photographer a static folder.
    std::map<std::string, int> mapPerFolder;
    // operator[] starts a folder at 0, so a folder without any set is still compared below and
    // fails there.
    for (const Vzcrowd_SSet& roSet : oDescription.m_vecSets)
        ++mapPerFolder[roSet.m_strFolder];
    for (const char* szFolder : {"Static", "StaticRain", "Widing", "Running", "RunningDiablo"})
        EXPECT_GE(mapPerFolder[szFolder], 3) << szFolder;

    // The capture has to be in place before the first set is loaded, because the reports are
    // counted only after both weathers.
    LogCapture oLog;
    // Starts from a fresh audience context, so that nothing an earlier test left in it takes part
    // here. It is reset again after the last stage.
    AudienceContext_fnReset();
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 5);
    for (const char* szWeather : {"good", "bad"})
    {
        // The weather is set before the audience is made from the stage, because it decides which
        // sets are in the lists. Each weather has a stage and an audience of its own.
        CStageData oStage;
        oStage.fnSetWeather(szWeather);
        AudienceAnim oSets(&oStage);
        for (int iType = 0; iType < 4; ++iType)
            for (const auto& rpoSet : oSets.GetList(iType))
            {
                const AnimSet& roSet = *rpoSet;
                // The number of animations depends on the type of the list and is held against the
                // game's own table, not a number repeated here.
                EXPECT_EQ(roSet.GetNumAnims(), AudienceAnim::s_aiNumAnims[iType]) << roSet.GetName();
                EXPECT_EQ(roSet.GetNumLods(0, 0), 3) << roSet.GetName();
                EXPECT_GE(roSet.GetNumTextures(), 4);
                EXPECT_LE(roSet.GetNumTextures(), 10);
                // Every animation moves: its first frame and the one a quarter of a loop on differ.
                for (int iAnim = 0; iAnim < roSet.GetNumAnims(); ++iAnim)
                {
                    // Time 0 is compared with a quarter of the loop because a looping movement
                    // would be back at its start after a full one. Any difference in the vertex
                    // positions of the first child is enough.
                    const auto* poStart = roSet.GetAnimNode(nullptr, iAnim, 0.0f, 0, 0.0f)->GetAt(0)->AsGeometry()->GetModelData();
                    const auto* poLater = roSet.GetAnimNode(nullptr, iAnim, 0.25f * roSet.GetAnimLength(iAnim), 0, 0.0f)->GetAt(0)->AsGeometry()->GetModelData();
                    EXPECT_TRUE(poStart->m_vecPositions != poLater->m_vecPositions) << roSet.GetName() << " anim " << iAnim;
                }
                // The photographers are known by their names. Their flash has to sit more than 1.2
                // up, so a camera held low would fail.
                if (roSet.GetName().find("Photo") != std::string::npos)
                {
                    EXPECT_GT(roSet.GetFlashPosition().z, 1.2f) << "the camera held up before the face";
                }
            }
        // Good weather gives four sets in the first list and three in each of the others. In bad
        // weather the first list is counted, and it has three.
        if (std::string(szWeather) == "good")
        {
            EXPECT_EQ(oSets.GetList(0).size(), 4u);
            EXPECT_EQ(oSets.GetList(1).size(), 3u);
            EXPECT_EQ(oSets.GetList(2).size(), 3u);
            EXPECT_EQ(oSets.GetList(3).size(), 3u);
        }
        else
            EXPECT_EQ(oSets.GetList(0).size(), 3u);
    }
    // One count for all sets and both weathers. On a failure the captured log is printed, which
    // shows the reports themselves.
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! "), 0u) << oLog.m_fn_strText();
    AudienceContext_fnReset();

    // The same description writes the same files.
    const Vzcrowd_SSet& roFirst = oDescription.m_vecSets.front();
    const std::string strFile = strData + "Blocs/Borders/Audience/" + roFirst.m_strFolder + "/" + roFirst.m_strTitle;
    // The bytes are taken before the set is written a second time, because that goes to the same
    // files and replaces them.
    const std::string strModel = fnReadBytes(strFile + ".nif");
    const std::string strTexture = fnReadBytes(strFile + "_2.dds");
    ASSERT_TRUE(Vzcrowd_fnWriteSet(roFirst, strData + "Blocs/Borders/Audience", &strError));
    EXPECT_EQ(fnReadBytes(strFile + ".nif"), strModel);
    EXPECT_EQ(fnReadBytes(strFile + "_2.dds"), strTexture);
}
