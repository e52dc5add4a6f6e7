// The game's 21 tree species as vzscenery writes them: each loads and grows for two seeds into a
// tree of three branch levels or more, two leaf levels and both vertical billboards, beside its
// three pictures; the conifers stand taller than wide and the orchard trees lower than the oaks.
#include "SceneryTestSupport.h"

#include "picture/DdsPicture.h"
#include "world/scenery/TreeWrapper.h"
#include "world/treekit/TreeKit.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr const char* s_aszSpecies[] = {"LiveOak",        "EnglishOak",       "CommonOlive", "OrangeTree",          "HoneyLocust", "LondonPlane",
                                        "EuropeanAspen",  "RiverBirch",       "WeepingWillow", "Sycamore",          "EuropeanLinden", "QueenPalm",
                                        "Mulga",          "WhiteBeam",        "ItalianStonePine", "AmericanElm",     "FraserFir",   "ChristmasScotchPine",
                                        "DouglasFir",     "Beech",            "WhitePine"};

std::string fnFolder(const std::string& _strName) { return std::string(VZV_GAME_DIR) + "/Blocs/Trees/" + _strName + "/"; }

TEST(TreeSpecies, EverySpeciesGrowsForTwoSeedsWithItsLevelsBillboardsAndPictures)
{
    TreeKit_CTree::ResetShared();
    // As the forest loads them: the program turns the leaves, normals, three rocking groups.
    TreeWrapper oSettings;
    oSettings.m_bShaderLeaves = true;
    // Holds height first and the larger of the two horizontal extents second, filled while the
    // trees grow and compared once the loop is done.
    std::map<std::string, std::pair<float, float>> mapSizes;
    for (const char* szName : s_aszSpecies)
    {
        const std::string strFolder = fnFolder(szName);
        float afTips[2] = {0.0f, 0.0f};
        for (std::uint32_t uiSeed : {1u, 2u})
        {
            // The tree lives for one seed's pass, so whatever is needed later is copied out as
            // plain floats.
            TreeWrapper oTree;
            // ASSERT ends the whole test at the first species that fails to load, whereas the
            // EXPECT checks below let the remaining ones run.
            ASSERT_TRUE(oTree.LoadTree(strFolder + szName + ".spt", oSettings, Scene_CColor(), uiSeed)) << szName;
            const TreeKit_CTree& roKit = *oTree.GetKit();
            EXPECT_EQ(roKit.GetSpecies().m_strName, szName);
            EXPECT_GE(roKit.GetNumBranchLods(), 3) << szName;
            EXPECT_GE(roKit.GetNumLeafLods(), 2) << szName;
            EXPECT_EQ(oTree.GetBranchGeometries().size(), static_cast<std::size_t>(roKit.GetNumBranchLods())) << szName;
            EXPECT_EQ(oTree.GetLeafGeometries().size(), static_cast<std::size_t>(roKit.GetNumLeafLods())) << szName;
            for (const Scene_TPointer<Scene_CTriShape>& rspBillboard : oTree.GetBillboardGeometries())
            {
                ASSERT_TRUE(rspBillboard) << szName;
                EXPECT_EQ(rspBillboard->GetVertexCount(), 4);
            }
            const Scene_CPoint3 oSize = oTree.GetBoundingBoxSize();
            EXPECT_GT(oSize.z, 1.0f) << szName;
            // Sizes are kept from seed 1 alone; seed 2 serves the comparison of the tips.
            if (uiSeed == 1)
                mapSizes[szName] = {oSize.z, std::max(oSize.x, oSize.y)};
            // The x of the last branch vertex of level 0 stands for the whole shape. Seed 1 goes
            // to slot 0 and seed 2 to slot 1, and exact inequality is enough to show that the seed
            // reaches the growth.
            afTips[uiSeed - 1] = roKit.GetBranchGeometry(0).m_poPositions->back().x;
        }
        EXPECT_NE(afTips[0], afTips[1]) << szName << ": two seeds, one tree";
        for (const std::string& rstrPicture : {std::string(szName) + "Bark.dds", std::string(szName) + "CompositeMap.dds", std::string(szName) + "Billboard.dds"})
        {
            Pic_CDdsImage oImage;
            EXPECT_EQ(Pic_fnLoadDDSImage(strFolder + rstrPicture, oImage), Pic_eDds_OK) << rstrPicture;
        }
    }

    // These names must also stand in s_aszSpecies: operator[] answers an unknown one with a new
    // pair of zeros, and 0 > 0 fails here.
    for (const char* szConifer : {"FraserFir", "DouglasFir", "ChristmasScotchPine", "WhitePine", "ItalianStonePine"})
        EXPECT_GT(mapSizes[szConifer].first, mapSizes[szConifer].second) << szConifer << " is not taller than wide";
    // Four comparisons of height alone, each orchard tree against each oak. An unknown name on the
    // left would read as height 0 and pass, so keep the spelling in step with the list.
    for (const char* szLow : {"CommonOlive", "OrangeTree"})
        for (const char* szOak : {"LiveOak", "EnglishOak"})
            EXPECT_LT(mapSizes[szLow].first, mapSizes[szOak].first) << szLow << " is not lower than " << szOak;
}

} // namespace
