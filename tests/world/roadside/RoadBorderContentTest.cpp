// The game's six border template files, as installed in the run folder, against the game's
// border and finish-line libraries: they load without a report, every object finds its models,
// every kind has spectators for both weathers, and open roads get their signs and barriers.
#include "BorderRoadFixture.h"

#include "stage/StageBuilder.h"
#include "stage/StageServices.h"
#include "support/LogCapture.h"
#include "world/roadside/RoadBorderData.h"
#include "world/roadside/RoadBorderObjContainer.h"
#include "world/roadside/RoadBorderObjectsField.h"
#include "world/scenery/BlocManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the installed border templates through the steps a road uses (load, link to models, draw a
// selection, build) and checks what comes out. SetUp points the data path at the game folder,
// seeds the containers' generator and loads both model libraries; each test then calls
// m_fn_bLoadAll, which fills one container per road kind. Later selections and builders draw from
// those containers, so loading must succeed before anything else runs. m_oData carries the weather
// into the loads and gathers the spectator spots of the builds, while the captured log shows
// whether any step raised a report.
class RoadBorderContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data path is global to the process, so the old value is kept here and put back in
        // TearDown; otherwise later tests would look for their files in the game folder.
        m_strPreviousPath = StageBuilder_GetDataPath();
        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
        RoadBorderObjContainer_InitRandom();
        m_spBorders = CBlocManager::LoadLibrary("Blocs\\Borders\\bloc_borders.nif");
        m_spFinish = CBlocManager::LoadLibrary("Blocs\\Borders\\Finish_Line.nif");
        // LinkModels needs the node behind each library. A fatal failure here makes the framework
        // skip the test body but still run TearDown, so what was set up above is undone either
        // way.
        ASSERT_TRUE(m_spBorders && m_spBorders->AsNode() != nullptr);
        ASSERT_TRUE(m_spFinish && m_spFinish->AsNode() != nullptr);
    }
    void TearDown() override
    {
        RoadBorderObjContainer_ReleaseRandom();
        StageBuilder_SetDataPath(m_strPreviousPath);
    }

    // Loads every kind's file for that weather and links the libraries as the stage build does
    // (the spectators' models come from the audience, not from these libraries).
    bool m_fn_bLoadAll(bool _bGoodWeather, const char* _szKit)
    {
        // LoadXml leaves out objects bound to the other weather as it reads, so the flag has to be
        // in the data before the first file is loaded.
        m_oData.m_bGoodWeather = _bGoodWeather;
        for (int iKind = 0; iKind < eRoadBorderKind_Count; ++iKind)
        {
            const std::string strPath = std::string(VZV_GAME_DIR) + "/" + g_szRoadBorderFolder + g_aszRoadBorderFiles[iKind];
            // The first file that fails ends the loop, and the containers of later kinds keep
            // whatever they held before. Callers therefore assert on the result before they use
            // any container.
            if (!m_aoContainers[iKind].LoadXml(strPath.c_str(), _szKit, &m_oData))
                return false;
            m_aoContainers[iKind].LinkModels(m_spBorders->AsNode(), &m_oData);
            // This second link comes on top of the first: the checks expect models from both
            // libraries afterwards. Each further link of a container in these tests passes true in
            // the same way.
            m_aoContainers[iKind].LinkModels(m_spFinish->AsNode(), &m_oData, true);
        }
        return true;
    }

    std::string m_strPreviousPath;
    // Built with the fixture, before SetUp runs, so reports raised while the libraries load are
    // counted too.
    LogCapture m_oLog;
    RoadBorderData m_oData;
    // Indexed by road kind, the same index that picks the template file; a selection is given the
    // whole array.
    RoadBorderObjContainer m_aoContainers[eRoadBorderKind_Count];
    Scene_TPointer<Scene_CObject> m_spBorders;
    Scene_TPointer<Scene_CObject> m_spFinish;
};

// Tells spectators by their placement rather than their name, since placement is what sets them
// apart from objects with a library model.
bool fnIsSpectators(const RoadBorderObject& _roObject)
{
    return _roObject.m_ePlacement == RoadBorderObject::ePlacement_Audience;
}

} // namespace

TEST_F(RoadBorderContentTest, EveryObjectLoadsAndFindsItsModels)
{
    // Both passes use the same containers. A load replaces what a container held, so the second
    // pass sees only the objects for bad weather and still counts one spectator object per kind.
    for (const bool bGoodWeather : {true, false})
    {
        // With a kit named, objects exclusive to another kit are left out. The road tests further
        // down pass null, which keeps them.
        ASSERT_TRUE(m_fn_bLoadAll(bGoodWeather, "plain"));
        for (int iKind = 0; iKind < eRoadBorderKind_Count; ++iKind)
        {
            const RoadBorderObjContainer& roContainer = m_aoContainers[iKind];
            int iNumSpectators = 0;
            for (const auto& [strName, spObject] : roContainer.GetObjects())
            {
                const std::string strLabel = std::string(g_aszRoadBorderFiles[iKind]) + " " + strName;
                if (fnIsSpectators(*spObject))
                {
                    ++iNumSpectators;
                    EXPECT_EQ(spObject->m_strModelName, bGoodWeather ? "Spectateur_BT_A" : "Spectateur_P_A") << strLabel;
                    // Skips the model check below, which would fail here: no audience has been
                    // linked in this test.
                    continue;
                }
                // Models are filed under the object's name with one entry per skin, so an empty
                // range means that no node of either library matched.
                const auto [itBegin, itEnd] = roContainer.GetModels().equal_range(strName);
                EXPECT_NE(itBegin, itEnd) << strLabel << " names no model of the libraries";
                for (auto it = itBegin; it != itEnd; ++it)
                {
                    // The comparison works both ways: a flag without a linked piece fails, and so
                    // does a linked piece without its flag.
                    EXPECT_EQ(it->second->m_bHasBeginObject, it->second->m_spBeginModel.get() != nullptr) << strLabel;
                    EXPECT_EQ(it->second->m_bHasEndObject, it->second->m_spEndModel.get() != nullptr) << strLabel;
                }
                // Ranks this kind has no room for would drop the object from every road.
                for (unsigned uiRank = RoadBorder_fnGetNumRanks(iKind); uiRank < RoadBorderObject::s_iNumRanks; ++uiRank)
                    EXPECT_LE(spObject->m_afRankAffinity[uiRank], 0.0f) << strLabel << " rank " << uiRank;
            }
            EXPECT_EQ(iNumSpectators, 1) << g_aszRoadBorderFiles[iKind];
        }
    }
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u);
}

TEST_F(RoadBorderContentTest, OpenRoadsKeepTurnSignsAndBarriers)
{
    ASSERT_TRUE(m_fn_bLoadAll(true, nullptr));
    int iWithSign = 0;
    int iWithBarrier = 0;
    for (int iRoad = 0; iRoad < 100; ++iRoad)
    {
        // A new selection makes a new draw. Asking one selection for the same kind again would
        // give back the first result, so it has to be created inside the loop.
        RoadBorderObjSelection oSelection(m_aoContainers);
        const RoadBorderRankedStage* poStage = oSelection.Select(eRoadBorderKind_Field);
        ASSERT_NE(poStage, nullptr);
        bool bSign = false;
        bool bBarrier = false;
        for (const auto& [strName, spObject] : poStage->m_oTemplateMap)
        {
            bSign = bSign || spObject->m_ePlacement == RoadBorderObject::ePlacement_SignHardTurnLeft ||
                    spObject->m_ePlacement == RoadBorderObject::ePlacement_SignHardTurnRight;
            // Only continuous objects at rank 0, the road's edge, count as barriers. An unranked
            // object has index -1 and is passed over.
            bBarrier = bBarrier || (spObject->m_ePlacement == RoadBorderObject::ePlacement_Continuous && RoadBorderObjContainer::FindTemplateIndex(*poStage, strName) == 0);
        }
        iWithSign += bSign ? 1 : 0;
        iWithBarrier += bBarrier ? 1 : 0;
    }
    // A road counts once however many signs it drew. The draw is random per road, so the bound is
    // 90 of 100 and not all of them.
    EXPECT_GE(iWithSign, 90);
    EXPECT_GE(iWithBarrier, 90);
}

TEST_F(RoadBorderContentTest, AFieldRoadWithAHardTurnAndAFinishIsDressedWithoutReport)
{
    ASSERT_TRUE(m_fn_bLoadAll(true, nullptr));
    // The spectators' models are the audience's: stand-ins of their names serve here.
    Scene_TPointer<Scene_CNode> spAudience = new Scene_CNode();
    for (const char* szName : {"Spectateur_BT_A01", "Spectateur_BT_A02"})
        spAudience->AttachChild(fnBorderTestModel(szName));
    // In good weather the spectators' model name is "Spectateur_BT_A", so these two nodes become
    // its skins "01" and "02".
    m_aoContainers[eRoadBorderKind_Field].LinkModels(spAudience.get(), &m_oData, true);
    const int iAudience = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 3);
    // SetUp seeded only the containers' generator. The builder and its field objects draw from two
    // more, which must exist before the first build and are released after the last.
    RoadBorderBuilder_InitRandom();
    RoadBorderObjectsField_InitRandom();

    // A section of 300 to a hairpin of radius 8 and 300 beyond, then the finish straight: 400 to
    // the line, 250 beyond it (turn signs and guard rails stay off the finish section).
    const BorderTestRoad oHairpin({{300.0f}, {8.0f * s_fBorderTestPi, 8.0f, true}, {300.0f}});
    const BorderTestRoad oFinish(fnBorderTestStraight(650.0f));
    std::size_t uiSigns = 0;
    std::size_t uiBarriers = 0;
    std::size_t uiFinish = 0;
    std::size_t uiChildren = 0;
    const BorderTestGround oGround(0.0f, 700.0f);
    for (const BorderTestRoad* poRoad : {&oHairpin, &oFinish})
        for (const int iSide : {1, 2})
        {
            RoadBorderObjSelection oSelection(m_aoContainers);
            const bool bSprint = poRoad == &oFinish;
            // The finish is given as a fraction of the road's length: 400 of 650 is about 0.615.
            // The hairpin has no finish and passes 0.
            BorderTestBuilder oBuilder(*poRoad, iSide, eRoadBorderKind_Field, bSprint, bSprint ? 400.0f / poRoad->GetLength() : 0.0f);
            oBuilder->SetRace(5000.0f, 20000.0f, false);
            ASSERT_TRUE(oBuilder->BuildObjects(&m_oData, &oSelection, oGround.m_poLandscape.get(), 2.0f, {}));
            for (const RoadBorderRankContainer& roRank : oBuilder->GetRanks())
                for (const auto& [fPosition, oPlacement] : roRank)
                {
                    const RoadBorderObject::EPlacement ePlacement = oPlacement.m_spTemplate->m_ePlacement;
                    // The comparison adds 1 or 0, so the sum runs over every rank of all four
                    // builds, two roads with two sides each.
                    uiSigns += ePlacement == RoadBorderObject::ePlacement_SignHardTurnLeft ||
                               ePlacement == RoadBorderObject::ePlacement_SignHardTurnRight;
                    uiBarriers += ePlacement == RoadBorderObject::ePlacement_Continuous;
                }
            uiFinish += oBuilder->GetFinishPlacements().size();
            uiChildren += static_cast<std::size_t>(oBuilder.m_spNode->GetChildCount());
        }
    RoadBorderObjectsField_ReleaseRandom();
    RoadBorderBuilder_fnDeleteRandom();
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, iAudience);

    EXPECT_GE(uiSigns, 1u);
    EXPECT_GE(uiBarriers, 50u);
    EXPECT_GE(uiFinish, 4u);
    // More nodes hang under the builders than signs and barriers together, so other objects were
    // attached to the scene as well.
    EXPECT_GT(uiChildren, uiSigns + uiBarriers);
    EXPECT_GT(m_oData.GetAudienceData()->GetRecords().size(), 50u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u) << m_oLog.m_fn_strText();
}
