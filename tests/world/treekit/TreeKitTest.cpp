// The tree kit: species files refused with their reason, trees grown the same for the same seed,
// levels of detail and their fades, the leaf table, instances and processor wind.
#include "TreeSpeciesText.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// Each test builds a TreeKit_CTree from a species text, mostly the template of fnSpeciesText with
// a few attributes replaced, then reads geometry, levels, fades or errors back and compares them
// with numbers derived from that text. The order is load, Compute, then read; size, wind, camera
// and level are set in between where a test needs them. Camera and last error are reached through
// static members, so they outlive a single tree, and the fixture calls ResetShared before and
// after each test to keep one test's camera out of the next. Sameness of whole trees is judged by
// fnTreeHash, which covers branch positions, strip indices and leaf cards.
class TreeKit : public ::testing::Test
{
protected:
    void SetUp() override { TreeKit_CTree::ResetShared(); }
    void TearDown() override { TreeKit_CTree::ResetShared(); }

    // A tree of the species text computed for a seed.
    static std::unique_ptr<TreeKit_CTree> fnGrow(const std::string& _strText, std::uint32_t _uiSeed)
    {
        auto poTree = std::make_unique<TreeKit_CTree>();
        // EXPECT is used because gtest's ASSERT returns without a value and cannot stand in a
        // function that returns a pointer. After a refused text the run therefore goes on to
        // Compute, and the caller still gets a tree, though not a usable one.
        EXPECT_TRUE(poTree->LoadTreeFromText(_strText)) << TreeKit_CTree::GetCurrentError();
        EXPECT_TRUE(poTree->Compute(nullptr, _uiSeed, true));
        return poTree;
    }
};

float fnHeight(const TreeKit_CTree& _roTree)
{
    // The box holds the three lowest coordinates, then the three highest, with z pointing up, so
    // entries 2 and 5 are the foot and the top.
    const std::array<float, 6> afBox = _roTree.GetBoundingBox();
    return afBox[5] - afBox[2];
}

TEST_F(TreeKit, SpeciesFilesOutOfShapeOrRangeAreRefusedWithTheirReason)
{
    const std::string strGood = fnSpeciesText();
    struct SCase
    {
        const char* m_szWhat;
        std::string m_strText;
        const char* m_szReason;
    };
    std::string strNoLevel = strGood;
    // Erases from "<Level" through the closing "/>", whose two characters the + 2 covers. The
    // search starts again from the front because the text has shrunk, and it ends once both levels
    // are gone and <Branches> is empty.
    for (std::size_t uiAt = strNoLevel.find("<Level"); uiAt != std::string::npos; uiAt = strNoLevel.find("<Level"))
        strNoLevel.erase(uiAt, strNoLevel.find("/>", uiAt) + 2 - uiAt);
    // The replaced values clash with the template's defaults: variance 12 against height 10, Far
    // 10 against Near 20. For the vertex limits, 64 x 64 gives 4096 second-level branches, while
    // 40 x 40 gives 1600 and the refusal must then name the leaves instead. 65535 is the highest
    // value the 16-bit strip indices can hold.
    const SCase aoCases[] = {
        {"not XML", "this is no tree", "not XML"},
        {"cut in the middle", strGood.substr(0, strGood.size() / 2), "not XML"},
        {"another root", "<Bush Height=\"3\"/>", "<TreeSpecies>"},
        {"negative height", fnSpeciesText({{"Height", "-4"}}), "Height out of range"},
        {"variance above the height", fnSpeciesText({{"Variance", "12"}}), "HeightVariance must stay below Height"},
        {"no branch level", strNoLevel, "no branch <Level>"},
        {"no branch level of detail", fnSpeciesText({{"BranchLods", "0"}}), "Branches out of range"},
        {"no leaf level of detail", fnSpeciesText({{"LeafLods", "0"}}), "Leaves out of range"},
        {"far before near", fnSpeciesText({{"Far", "10"}}), "Far must lie beyond Near"},
        {"unknown crown", fnSpeciesText({{"Crown", "Pyramid"}}), "unknown Shape"},
        {"a number that is not one", fnSpeciesText({{"Count1", "many"}}), "no integer Count"},
        {"more than 65535 branch vertices", fnSpeciesText({{"Count1", "64"}, {"Count2", "64"}}), "more than 65535"},
        {"more than 65535 leaf vertices", fnSpeciesText({{"Count1", "40"}, {"Count2", "40"}, {"Leaves", "20"}}), "leaf geometry would have"},
    };
    for (const SCase& roCase : aoCases)
    {
        TreeKit_CTree oTree;
        EXPECT_FALSE(oTree.LoadTreeFromText(roCase.m_strText)) << roCase.m_szWhat;
        // Only a part of the message is compared, so its wording may grow around the reason. It
        // has to be read before another tree sets the shared error.
        EXPECT_NE(TreeKit_CTree::GetCurrentError().find(roCase.m_szReason), std::string::npos)
            << roCase.m_szWhat << ": " << TreeKit_CTree::GetCurrentError();
        // A refused text must leave the tree without a species, so Compute fails too and no level
        // can be drawn.
        EXPECT_FALSE(oTree.Compute(nullptr, 1, true)) << roCase.m_szWhat;
        EXPECT_EQ(oTree.GetNumBranchLods(), 0);
    }
}

TEST_F(TreeKit, AFileThatCannotBeReadIsReportedAndLoadsNothing)
{
    LogCapture oLog;
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // LoadTree opens it. The first 200 characters end inside the first <Level> element, so the
    // file can be read but is not well-formed XML.
    std::ofstream("cut.spt") << fnSpeciesText().substr(0, 200);
    for (const char* szPath : {"missing.spt", "cut.spt"})
    {
        TreeKit_CTree oTree;
        EXPECT_FALSE(oTree.LoadTree(szPath)) << szPath;
        // The two paths fail at different stages, reading and parsing, and the log must tell them
        // apart.
        EXPECT_TRUE(oLog.m_fn_bContains(std::string("ASSERT ! ") + (std::string(szPath) == "cut.spt" ? "cut.spt: not XML" : "cannot read the tree file missing.spt")))
            << szPath;
    }
}

TEST_F(TreeKit, ASpeciesPrintedReadsBackTheSame)
{
    TreeKit_SSpecies oSpecies;
    std::string strError;
    // Fronds and crown differ from the template's defaults, so a printer that dropped them or
    // wrote fixed values would be noticed below.
    ASSERT_TRUE(TreeKit_fnParseSpecies(fnSpeciesText({{"Fronds", "2"}, {"Crown", "Umbrella"}}), &oSpecies, &strError)) << strError;
    TreeKit_SSpecies oAgain;
    ASSERT_TRUE(TreeKit_fnParseSpecies(TreeKit_fnPrintSpecies(oSpecies), &oAgain, &strError)) << strError;
    EXPECT_EQ(oAgain, oSpecies);
}

TEST_F(TreeKit, OneFileAndSeedGrowTheSameTreeAndAnotherSeedAnotherWithinTheSizeRange)
{
    const std::string strText = fnSpeciesText();
    // Only the hash is kept, as the tree is freed at the end of the statement. The next line grows
    // a second tree from scratch, so equality cannot come from shared geometry.
    const std::uint64_t uiFirst = fnTreeHash(*fnGrow(strText, 7));
    EXPECT_EQ(fnTreeHash(*fnGrow(strText, 7)), uiFirst);
    for (std::uint32_t uiSeed : {8u, 9u, 1000u})
    {
        std::unique_ptr<TreeKit_CTree> poOther = fnGrow(strText, uiSeed);
        EXPECT_NE(fnTreeHash(*poOther), uiFirst) << uiSeed;
        // Height 10 and variance 2 allow 8 to 12; the extra 1e-3 takes up float rounding.
        EXPECT_GE(fnHeight(*poOther), 10.0f - 2.0f - 1e-3f) << uiSeed;
        EXPECT_LE(fnHeight(*poOther), 10.0f + 2.0f + 1e-3f) << uiSeed;
    }
}

TEST_F(TreeKit, ASizeIsTakenOnlyWhenItAndItsVarianceAreBothGiven)
{
    struct SCase
    {
        float m_fSize;
        float m_fVariance;
        float m_fLow;
        float m_fHigh;
    };
    // A negative number means not given, while zero counts as given: {30, 0} must grow exactly 30
    // high. With either number negative both are ignored, and the species' own 10 plus or minus 2
    // gives 8 to 12.
    const SCase aoCases[] = {{30.0f, 0.0f, 30.0f, 30.0f}, {-1.0f, -1.0f, 8.0f, 12.0f}, {30.0f, -1.0f, 8.0f, 12.0f}, {-1.0f, 5.0f, 8.0f, 12.0f}};
    for (const SCase& roCase : aoCases)
    {
        TreeKit_CTree oTree;
        ASSERT_TRUE(oTree.LoadTreeFromText(fnSpeciesText()));
        // The size goes in before Compute, which is what grows the tree to it.
        oTree.SetTreeSize(roCase.m_fSize, roCase.m_fVariance);
        ASSERT_TRUE(oTree.Compute(nullptr, 3, true));
        EXPECT_GE(fnHeight(oTree), roCase.m_fLow - 1e-3f) << roCase.m_fSize << " " << roCase.m_fVariance;
        EXPECT_LE(fnHeight(oTree), roCase.m_fHigh + 1e-3f) << roCase.m_fSize << " " << roCase.m_fVariance;
    }
}

TEST_F(TreeKit, TheCameraDistanceChoosesLevelsAndFadesFromFullDetailToBillboards)
{
    std::unique_ptr<TreeKit_CTree> poTree = fnGrow(fnSpeciesText(), 1);
    ASSERT_EQ(poTree->GetNumBranchLods(), 3);
    ASSERT_EQ(poTree->GetNumLeafLods(), 2);
    // The template asks for two frond levels but for zero fronds per branch, and without fronds no
    // level may be reported.
    EXPECT_EQ(poTree->GetNumFrondLods(), 0);
    // Coarser levels draw fewer triangles and fewer cards.
    EXPECT_GT(poTree->GetBranchGeometry(0).m_poStrip->size(), poTree->GetBranchGeometry(1).m_poStrip->size());
    EXPECT_GT(poTree->GetBranchGeometry(1).m_poStrip->size(), poTree->GetBranchGeometry(2).m_poStrip->size());
    EXPECT_GT(poTree->GetLeafGeometry(0).m_poCards->size(), poTree->GetLeafGeometry(1).m_poCards->size());

    struct SCase
    {
        float m_fDistance;
        int m_iBranchLevel;
        int m_iBranchFade;
        int m_iLeafLevels;
        bool m_bBillboard;
    };
    // Near 20, far 100: full detail to 20, the model fades out over the last 15 % before 100.
    const SCase aoCases[] = {
        {5.0f, 0, 84, 1, false}, {20.0f, 0, 84, 1, false}, {60.0f, 1, 84, 1, false}, {85.0f, 2, 84, 1, false},
        {95.0f, 2, 184, 1, true}, {100.0f, 2, 255, 0, true}, {400.0f, 2, 255, 0, true},
    };
    // The tree stands away from the origin so that a distance measured from the camera's own
    // coordinates would give wrong levels. For distance 5 the camera is at x = 45, not at 5.
    poTree->SetTreePosition(Basic_CVector(50.0f, 0.0f, 0.0f));
    for (const SCase& roCase : aoCases)
    {
        TreeKit_CTree::SetCamera(Basic_CVector(50.0f - roCase.m_fDistance, 0.0f, 0.0f), Basic_CVector(1.0f, 0.0f, 0.0f));
        poTree->ComputeLodLevel();
        EXPECT_EQ(poTree->GetDiscreteBranchLod(), roCase.m_iBranchLevel) << roCase.m_fDistance;
        // 84 is full strength and 255 is gone. From Near 20 to Far 100 are 80 units, and 15 % of
        // them is 12, so the fade starts at 88. At 95 it is 7/12 done: 84 + 171 x 7/12 = 183.75,
        // hence 184.
        EXPECT_NEAR(poTree->GetBranchFade(), roCase.m_iBranchFade, 1) << roCase.m_fDistance;
        EXPECT_EQ(poTree->GetLeafLod().m_iNumActive, roCase.m_iLeafLevels) << roCase.m_fDistance;
        const TreeKit_SBillboardGeometry oBillboards = poTree->GetBillboardGeometry();
        EXPECT_EQ(oBillboards.m_aoVertical[0].m_bActive || oBillboards.m_aoVertical[1].m_bActive, roCase.m_bBillboard) << roCase.m_fDistance;
        // The range must hold for billboards that are not active too.
        for (int iFade : {poTree->GetBranchFade(), oBillboards.m_aoVertical[0].m_iFade, oBillboards.m_aoVertical[1].m_iFade})
        {
            EXPECT_GE(iFade, 84);
            EXPECT_LE(iFade, 255);
        }
    }
    // Leaf levels blend: the coarser one fades in as the finer one fades out.
    poTree->SetLodLevel(1.0f - 0.85f * 0.45f);
    // The level set above is 0.6175, close to the middle of the model's range from 1 down to 0.15,
    // where the first of the two leaf levels hands over to the second.
    const TreeKit_SLeafLod oBlend = poTree->GetLeafLod();
    ASSERT_EQ(oBlend.m_iNumActive, 2);
    EXPECT_EQ(oBlend.m_aiLevels[0], 0);
    EXPECT_EQ(oBlend.m_aiLevels[1], 1);
    // What one level loses the other gains, so a fade of 100 on one side goes with 239 on the
    // other.
    EXPECT_EQ(oBlend.m_aiFades[0] + oBlend.m_aiFades[1], 84 + 255);
}

TEST_F(TreeKit, BillboardsShowTheViewOfTheCameraHeadingAndBlendIntoTheNext)
{
    std::unique_ptr<TreeKit_CTree> poTree = fnGrow(fnSpeciesText(), 1);
    poTree->SetLodLevel(0.0f);
    struct SCase
    {
        Basic_CVector m_oLook;
        float m_fFirstU;
        bool m_bSecond;
    };
    // The four views lie side by side in the texture, each a quarter of U wide, and follow the
    // heading from -y over +x and +y to -x. The last look lies halfway between the first two
    // views, so the first is shown and a second billboard must blend in.
    const SCase aoCases[] = {{{0.0f, -1.0f, 0.0f}, 0.0f, false},
                             {{1.0f, 0.0f, 0.0f}, 0.25f, false},
                             {{0.0f, 1.0f, 0.0f}, 0.5f, false},
                             {{-1.0f, 0.0f, 0.0f}, 0.75f, false},
                             {{1.0f, -1.0f, 0.0f}, 0.0f, true}};
    for (const SCase& roCase : aoCases)
    {
        TreeKit_CTree::SetCamera(Basic_CVector(), roCase.m_oLook);
        const TreeKit_SBillboardGeometry oBillboards = poTree->GetBillboardGeometry();
        EXPECT_TRUE(oBillboards.m_aoVertical[0].m_bActive);
        EXPECT_NEAR(oBillboards.m_aoVertical[0].m_aTexCoords[0][0], roCase.m_fFirstU, 1e-5f) << roCase.m_fFirstU;
        EXPECT_EQ(oBillboards.m_aoVertical[1].m_bActive, roCase.m_bSecond) << roCase.m_fFirstU;
        EXPECT_FALSE(oBillboards.m_oHorizontal.m_bActive);
    }
    // This look is almost straight down, with a small y part so that a heading still exists. The
    // level looks above must leave the horizontal billboard off.
    TreeKit_CTree::SetCamera(Basic_CVector(), Basic_CVector(0.0f, 0.1f, -1.0f));
    EXPECT_TRUE(poTree->GetBillboardGeometry().m_oHorizontal.m_bActive);
}

TEST_F(TreeKit, TheLeafTableHolds128FloatsOfCornersFacingTheCamera)
{
    std::unique_ptr<TreeKit_CTree> poTree = fnGrow(fnSpeciesText(), 1);
    for (const Basic_CVector& roLook : {Basic_CVector(0.0f, 1.0f, 0.0f), Basic_CVector(0.6f, -0.8f, 0.0f), Basic_CVector(0.0f, 0.6f, -0.8f)})
    {
        TreeKit_CTree::SetCamera(Basic_CVector(), roLook);
        poTree->ComputeWindEffects(false, true, false);
        const std::vector<float>& rvecTable = poTree->GetLeafTable();
        // 128 floats are 8 table entries of 4 corners with 4 floats each, of which the loop reads
        // the first three as the offset.
        ASSERT_EQ(rvecTable.size(), 128u);
        for (std::size_t uiCorner = 0; uiCorner < 32; ++uiCorner)
        {
            const Basic_CVector oOffset(rvecTable[uiCorner * 4], rvecTable[uiCorner * 4 + 1], rvecTable[uiCorner * 4 + 2]);
            // Without a minimum length a table of zeros would pass the right-angle test below.
            EXPECT_GT(oOffset.m_fn_fNorme(), 0.1f);
            EXPECT_NEAR(oOffset.m_fn_fDot(roLook), 0.0f, 1e-4f) << uiCorner;
        }
    }
    // Every card's corner is the card's centre plus its table entry's corner, scaled by the level.
    const TreeKit_SLeafGeometry oLevel = poTree->GetLeafGeometry(1);
    const TreeKit_SLeafCard& roCard = oLevel.m_poCards->front();
    // An entry takes 16 floats and a corner 4, so corner 2 of entry 3 would start at 3 x 16 + 2 x
    // 4 = 56.
    const std::size_t uiAt = roCard.m_ucTableIndex * 16u + 2u * 4u;
    const Basic_CVector oCorner = poTree->GetLeafCorner(roCard, 2, oLevel.m_fSizeAdjustment);
    EXPECT_NEAR(oCorner.x, roCard.m_oCenter.x + poTree->GetLeafTable()[uiAt] * oLevel.m_fSizeAdjustment, 1e-5f);
    EXPECT_NEAR(oCorner.z, roCard.m_oCenter.z + poTree->GetLeafTable()[uiAt + 2] * oLevel.m_fSizeAdjustment, 1e-5f);
}

TEST_F(TreeKit, InstancesShareTheGeometryAndBendInTheWindAlone)
{
    std::unique_ptr<TreeKit_CTree> poMaster = fnGrow(fnSpeciesText(), 2);
    poMaster->SetWindStrength(0.8f);
    // MakeInstance hands over a raw pointer that the caller owns. Wind strength is set on the
    // master alone, before the instance is made.
    std::unique_ptr<TreeKit_CTree> poInstance(poMaster->MakeInstance());
    ASSERT_NE(poInstance, nullptr);
    EXPECT_EQ(fnTreeHash(*poInstance), fnTreeHash(*poMaster));
    // Equal pointers, not just equal contents, prove that the vertices are shared and not copied.
    EXPECT_EQ(poInstance->GetBranchGeometry(0).m_poVertices, poMaster->GetBranchGeometry(0).m_poVertices);

    // This is a copy, because the wind pass may rewrite the positions it is compared with.
    const std::vector<Basic_CVector> vecRest = *poMaster->GetBranchGeometry(0).m_poPositions;
    poInstance->SetWindTime(3.0f);
    poInstance->ComputeWindEffects(true, true, true);
    EXPECT_NE(*poInstance->GetBranchGeometry(0).m_poPositions, vecRest);
    EXPECT_EQ(*poMaster->GetBranchGeometry(0).m_poPositions, vecRest);
    // The foot of the trunk never moves; every vertex moves by its matrix's offset x its weight,
    // the offsets the programs read.
    EXPECT_EQ((*poInstance->GetBranchGeometry(0).m_poPositions)[0], vecRest[0]);
    const std::vector<float> vecOffsets = poInstance->GetLocalWindOffsets();
    // Four wind matrices with four floats each; a vertex's matrix index times 4 finds its x
    // offset.
    ASSERT_EQ(vecOffsets.size(), 16u);
    const TreeKit_SVertices& roVertices = *poInstance->GetBranchGeometry(0).m_poVertices;
    const std::size_t uiLast = vecRest.size() - 1;
    const std::size_t uiMatrix = roVertices.m_vecWindIndices[uiLast];
    EXPECT_NEAR((*poInstance->GetBranchGeometry(0).m_poPositions)[uiLast].x, vecRest[uiLast].x + vecOffsets[uiMatrix * 4] * roVertices.m_vecWindWeights[uiLast], 1e-5f);
    // With a weight of zero the comparison above would hold even if the wind moved nothing.
    EXPECT_GT(roVertices.m_vecWindWeights[uiLast], 0.0f);

    // A tree whose geometry was let go, or never computed, refuses instances with a reason.
    poMaster->DeleteBranchGeometry();
    EXPECT_EQ(poMaster->MakeInstance(), nullptr);
    EXPECT_FALSE(TreeKit_CTree::GetCurrentError().empty());
    EXPECT_EQ(poMaster->GetNumBranchLods(), 0);
    // The instance made earlier keeps its levels after its master has let the geometry go.
    EXPECT_EQ(poInstance->GetNumBranchLods(), 3);
    TreeKit_CTree oEmpty;
    EXPECT_EQ(oEmpty.MakeInstance(), nullptr);
}

} // namespace
