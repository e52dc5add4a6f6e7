// The border builder network: road lists filed by the road build, one progress step per road,
// the same stage dressed the same way on every build, the generators made afresh, and the
// isolated buildings the borders keep clear of.
#include "BorderRoadFixture.h"

#include "stage/IsolatedBuilding.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageServices.h"
#include "support/ProgressRecorder.h"
#include "world/roadside/RoadBorderBuilderNetwork.h"
#include "world/roadside/RoadBorderObjectsField.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Drives the network as a road build does: roads are begun, builders filed in them and set up,
// then one Build call dresses them all. For the repeat test fnBuildTestStage runs that whole path
// from this selection and turns the outcome into text and bytes, so that two builds can be
// compared as plain values. The random generators are shared state outside the network: they have
// to be made before a build and released after it, or the next one would not start cleanly from
// the same draws. The remaining tests cover the filing, the progress steps, the generators and the
// filter of isolated buildings.
const char* const s_szFieldBorders = R"(<border_blocks>
  <object><name>barrier</name><model_name>barrier</model_name><size>0.5</size><priority>1</priority>
    <frequency_street>1</frequency_street><placement>continuous</placement><length>4</length><distance>10</distance>
    <affinity_rang_1>1</affinity_rang_1><constraint>straight_road</constraint></object>
  <object><name>sign</name><model_name>sign</model_name><size>1</size><priority>1</priority>
    <frequency_street>1</frequency_street><placement>sign_hard_turn_left</placement><affinity_rang_bord>1</affinity_rang_bord></object>
  <object><name>straw</name><model_name>straw</model_name><size>1</size><priority>2</priority><frequency_street>1</frequency_street>
    <placement>chaotic</placement><density>0.2</density><distance>3</distance><skin_alternance>random</skin_alternance>
    <affinity_rang_2>1</affinity_rang_2><affinity_rang_3>1</affinity_rang_3></object>
  <object><name>crowd</name><model_name>crowd</model_name><size>1</size><space>1</space><priority>3</priority>
    <frequency_street>1</frequency_street><placement>audience</placement><density>1</density><distance>6</distance>
    <skin_alternance>random</skin_alternance></object>
</border_blocks>)";

// What one build of the test stage left: placements, spectator spots and the bent clones.
struct BuildResult
{
    // One line per copy: road, rank, position and model name, in the order the network holds them.
    std::string m_strPlacements;
    // The written form of the audience records, one after another, so its size is a multiple of
    // AudienceRecord::s_uiSize.
    std::vector<std::uint8_t> m_vecSpots;
    // Name and vertex positions of the geometry hanging directly below the output nodes; whole
    // models are nodes and are passed over.
    std::string m_strNodes;
};

// The generators a stage build makes afresh.
void fnInitRandoms()
{
    RoadBorderBuilder_InitRandom();
    RoadBorderObjectsField_InitRandom();
    RoadBorderObjContainer_InitRandom();
    RoadBorderObject_InitRandom();
    RoadBorderIntersectionBuilder_InitRandom();
}

// Has to follow each fnInitRandoms. Making a generator while the former one still exists raises a
// report.
void fnReleaseRandoms()
{
    RoadBorderBuilder_fnDeleteRandom();
    RoadBorderObjectsField_ReleaseRandom();
    RoadBorderObjContainer_ReleaseRandom();
    RoadBorderObject_ReleaseRandom();
    RoadBorderIntersectionBuilder_ReleaseRandom();
}

BuildResult fnBuildTestStage()
{
    // Comes before everything else, so that whatever the build draws, it draws from the start of
    // the sequences.
    fnInitRandoms();
    // The temporary stream closes at the end of this statement, so the file is complete when
    // LoadXml opens it.
    std::ofstream("bloc_borders_field.xml") << s_szFieldBorders;
    RoadBorderData oData;
    // Only the first container is filled, which is why the builders below are set up with kind 0.
    RoadBorderObjContainer aoContainers[eRoadBorderKind_Count];
    Scene_TPointer<Scene_CNode> spLibrary = new Scene_CNode();
    // The selection names a model without its number, and the library holds the numbered variants.
    // Straw has three of them and crowd two, which gives the random skin choice something to draw.
    for (const char* szModel : {"barrier01", "barrier02", "sign01", "straw01", "straw02", "straw03", "crowd01", "crowd02"})
        spLibrary->AttachChild(fnBorderTestModel(szModel));
    EXPECT_TRUE(aoContainers[0].LoadXml("bloc_borders_field.xml", nullptr, &oData));
    aoContainers[0].LinkModels(spLibrary.get(), &oData);

    // Made to give several placements their chance: long straights for the barrier, and a bend of
    // 12 / 8 = 1.5 radians, about 86 degrees to the left, for the hard-turn sign. The whole road
    // climbs by 8 %.
    const BorderTestRoad oCurvy({{80.0f}, {40.0f, 30.0f, true}, {60.0f}, {12.0f, 8.0f, true}, {150.0f}},
                                [](float _fS) { return 0.08f * _fS; });
    const BorderTestRoad oStraight(fnBorderTestStraight(300.0f));
    RoadBorderBuilderNetwork oNetwork;
    // Keeps the output nodes alive and in a fixed order, so that they can be read after the build.
    std::vector<Scene_TPointer<Scene_CNode>> vecNodes;
    for (const BorderTestRoad* poRoad : {&oCurvy, &oStraight})
    {
        // Must come before fnNewBuilder, which gives null as long as no road has been begun.
        oNetwork.fnBeginRoad();
        for (const int iSide : {1, 2})
        {
            RoadBorderBuilder* poBuilder = oNetwork.fnNewBuilder();
            vecNodes.push_back(new Scene_CNode());
            // Near and far edge change places with the side: the left edge is the near one for
            // side 1 and the far one for side 2.
            poBuilder->Init(0, iSide, 0.0f, 0.0f, poRoad->m_poProfile.get(), poRoad->m_poCentre.get(),
                            (iSide == 1 ? poRoad->m_poLeft : poRoad->m_poRight).get(), (iSide == 1 ? poRoad->m_poRight : poRoad->m_poLeft).get(),
                            BorderTestRoad::s_fHalfWidth, 1, true, vecNodes.back().get(), false, 0.0f);
            poBuilder->SetRace(1000.0f, 20000.0f, iSide == 2);
        }
    }
    oNetwork.fnBeginRoad(); // a road with no builder
    EXPECT_TRUE(oNetwork.Build(&oData, aoContainers, nullptr, 2.0f, {}));

    BuildResult oResult;
    // A stream prints floats with six significant digits by default, so the comparison sees
    // differences down to that size. The same holds for the node text below.
    std::ostringstream oPlacements;
    for (std::size_t uiRoad = 0; uiRoad < oNetwork.GetNumRoads(); ++uiRoad)
        for (const Scene_TPointer<RoadBorderBuilder>& spBuilder : oNetwork.GetRoad(uiRoad))
            for (int r = 0; r < RoadBorderObject::s_iNumRanks; ++r)
                for (const auto& [fPosition, oPlacement] : spBuilder->GetRanks()[r])
                    oPlacements << uiRoad << ' ' << r << ' ' << fPosition << ' ' << oPlacement.m_spTemplate->m_spModel->GetName() << '\n';
    oResult.m_strPlacements = oPlacements.str();
    for (const AudienceRecord& roRecord : oData.GetAudienceData()->GetRecords())
    {
        // Zeroed first, so that a byte Write might leave alone cannot differ between two builds.
        std::uint8_t aucBytes[AudienceRecord::s_uiSize] = {};
        roRecord.Write(aucBytes);
        oResult.m_vecSpots.insert(oResult.m_vecSpots.end(), aucBytes, aucBytes + AudienceRecord::s_uiSize);
    }
    std::ostringstream oNodes;
    for (const Scene_TPointer<Scene_CNode>& spNode : vecNodes)
        for (int i = 0; i < spNode->GetChildCount(); ++i)
            if (const Scene_CGeometry* poGeometry = spNode->GetAt(i)->AsGeometry())
            {
                oNodes << poGeometry->GetName();
                for (const Scene_CPoint3& roPoint : poGeometry->GetModelData()->m_vecPositions)
                    oNodes << ' ' << roPoint.x << ' ' << roPoint.y << ' ' << roPoint.z;
                oNodes << '\n';
            }
    oResult.m_strNodes = oNodes.str();
    // The results are plain copies by now, and the next build can make its generators without a
    // report.
    fnReleaseRandoms();
    return oResult;
}

} // namespace

TEST(RoadBorderNetwork, BuildersAreFiledInTheLastRoadBegun)
{
    RoadBorderBuilderNetwork oNetwork;
    EXPECT_EQ(oNetwork.GetNumRoads(), 0u);
    // With no road begun there is no list to file a builder in.
    EXPECT_EQ(oNetwork.fnNewBuilder(), nullptr);
    oNetwork.fnBeginRoad();
    RoadBorderBuilder* poFirst = oNetwork.fnNewBuilder();
    oNetwork.fnBeginRoad();
    oNetwork.fnBeginRoad();
    // Two roads were begun since the first builder. This one goes to the later of them, and the
    // road between stays empty.
    RoadBorderBuilder* poSecond = oNetwork.fnNewBuilder();
    RoadBorderBuilder* poThird = oNetwork.fnNewBuilder();
    ASSERT_EQ(oNetwork.GetNumRoads(), 3u);
    ASSERT_EQ(oNetwork.GetRoad(0).size(), 1u);
    EXPECT_EQ(oNetwork.GetRoad(0)[0].get(), poFirst);
    EXPECT_TRUE(oNetwork.GetRoad(1).empty());
    ASSERT_EQ(oNetwork.GetRoad(2).size(), 2u);
    EXPECT_EQ(oNetwork.GetRoad(2)[0].get(), poSecond);
    EXPECT_EQ(oNetwork.GetRoad(2)[1].get(), poThird);

    // The road build's set-up: usable length what the offsets leave, at least 0.0001.
    const BorderTestRoad oRoad(fnBorderTestStraight(100.0f));
    // The offsets take 10 and 5 from a spline of 100 and leave 85. Side 2 passes the right edge as
    // the near one. The pointer is still good although roads were added since, as the network
    // holds its builders by pointer.
    EXPECT_EQ(poFirst->Init(2, 2, 10.0f, 5.0f, oRoad.m_poProfile.get(), oRoad.m_poCentre.get(), oRoad.m_poRight.get(),
                            oRoad.m_poLeft.get(), 3.75f, 1, true, nullptr, true, 0.25f),
              1);
    EXPECT_NEAR(poFirst->GetSplineLength(), 100.0f, 0.01f);
    EXPECT_NEAR(poFirst->GetSectionLength(), 85.0f, 0.01f);
    EXPECT_FLOAT_EQ(poFirst->GetSectionStart(), 10.0f);
    EXPECT_EQ(poFirst->GetSide(), 2);
    EXPECT_TRUE(poFirst->HasSprint());
    // The offsets overlap: 100 - 80 - 80 = -60, so the lower bound takes effect.
    poSecond->Init(0, 1, 80.0f, 80.0f, oRoad.m_poProfile.get(), oRoad.m_poCentre.get(), oRoad.m_poLeft.get(), oRoad.m_poRight.get(),
                   3.75f, 1, false, nullptr, false, 0.0f);
    EXPECT_FLOAT_EQ(poSecond->GetSectionLength(), 0.0001f);
    // Without border data, selection and output node the builder is not valid.
    EXPECT_FALSE(poSecond->IsValid());
}

TEST(RoadBorderNetwork, EveryRoadFiresItsProgressStep)
{
    // Has to exist before Build to catch its steps.
    const ProgressRecorder oProgress;
    RoadBorderData oData;
    RoadBorderObjContainer aoContainers[eRoadBorderKind_Count];
    RoadBorderBuilderNetwork oNetwork;
    oNetwork.fnBeginRoad();
    oNetwork.fnBeginRoad();
    EXPECT_TRUE(oNetwork.Build(&oData, aoContainers, nullptr, 2.0f, {}));
    // Both roads are without builders and still count, so the bar covers every road. The step
    // number starts at 0 and the total is the number of roads.
    EXPECT_EQ(oProgress.m_fn_vecSteps(), (std::vector<std::string>{"0/2 Building border objects", "1/2 Building border objects"}));
}

TEST(RoadBorderNetwork, TwoBuildsOfOneStageDressItTheSameWay)
{
    const int iAudience = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience);
    // The option is global, so the former value is put back before the checks, for the tests that
    // run later.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 3);
    const BuildResult oFirst = fnBuildTestStage();
    const BuildResult oSecond = fnBuildTestStage();
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, iAudience);

    // These checks come first because two empty builds would also be equal. They make sure there
    // is something to compare.
    EXPECT_NE(oFirst.m_strPlacements.find("barrier"), std::string::npos);
    EXPECT_NE(oFirst.m_strPlacements.find("straw"), std::string::npos);
    EXPECT_NE(oFirst.m_strPlacements.find("sign01"), std::string::npos);
    EXPECT_GT(oFirst.m_vecSpots.size(), 20u * AudienceRecord::s_uiSize);
    EXPECT_FALSE(oFirst.m_strNodes.empty());
    EXPECT_EQ(oFirst.m_strPlacements, oSecond.m_strPlacements);
    EXPECT_EQ(oFirst.m_vecSpots, oSecond.m_vecSpots);
    EXPECT_EQ(oFirst.m_strNodes, oSecond.m_strNodes);
}

TEST(RoadBorderNetwork, ASecondGeneratorReplacesTheFirstWithOneReport)
{
    struct SCase
    {
        const char* m_szUnit;
        void (*m_pfnInit)();
        void (*m_pfnRelease)();
    };
    // The road's function goes through a lambda without captures, which converts to the plain
    // function pointer the field holds.
    const SCase aoCases[] = {
        {"field", RoadBorderObjectsField_InitRandom, RoadBorderObjectsField_ReleaseRandom},
        {"intersection", RoadBorderIntersectionBuilder_InitRandom, RoadBorderIntersectionBuilder_ReleaseRandom},
        {"road", [] { RoadBorderBuilder_InitRandom(); }, RoadBorderBuilder_fnDeleteRandom},
    };
    for (const SCase& roCase : aoCases)
    {
        // A new capture for each case, so that the counts start at zero. The first init must stay
        // silent and the second raise exactly one report.
        const LogCapture oLog;
        roCase.m_pfnInit();
        EXPECT_EQ(oLog.m_fn_uiCount("unique random error"), 0u) << roCase.m_szUnit;
        roCase.m_pfnInit();
        EXPECT_EQ(oLog.m_fn_uiCount("unique random error"), 1u) << roCase.m_szUnit;
        // One release is enough after two inits, since the second generator took the place of the
        // first.
        roCase.m_pfnRelease();
    }
    // The newer field generator starts its draws again.
    RoadBorderObjectsField_InitRandom();
    // Holds the first draw by value. The generator made next must give exactly the same number,
    // which is what makes repeated builds alike.
    const float fFirst = RoadBorderObjectsField_GetRandom().m_fn_fGetFloat();
    RoadBorderObjectsField_InitRandom();
    EXPECT_EQ(RoadBorderObjectsField_GetRandom().m_fn_fGetFloat(), fFirst);
    RoadBorderObjectsField_ReleaseRandom();
    // Released in the loop above, so the getter must give null and not a stale pointer.
    EXPECT_EQ(RoadBorderIntersectionBuilder_GetRandom(), nullptr);
}

TEST(RoadBorderNetwork, OnlyTheListedFamiliesOfIsolatedBuildingsCount)
{
    Scene_TPointer<CStageData> spStage = new CStageData();
    // The x values serve as tags that tell which buildings came through. Chalet and Houses count,
    // with either slash after the folder, while Castle and the lower-case houses do not.
    const std::pair<const char*, float> aoBuildings[] = {{"Chalet\\chalet01.nif", 1.0f}, {"Castle\\castle.nif", 2.0f},
                                                         {"Houses/house02.nif", 3.0f}, {"houses\\house03.nif", 4.0f}};
    for (const auto& [szFile, fX] : aoBuildings)
    {
        auto* poBuilding = new CIsolatedBuilding();
        poBuilding->fnSetFile(szFile);
        poBuilding->fnSetPosition({fX, 0.0f, 0.0f});
        spStage->fnAddIsolatedBuilding(poBuilding);
    }
    const std::vector<Scene_CPoint3> vecPositions = RoadBorder_fnCollectIsolatedBuildings(*spStage);
    // Stops the test before the indexing below if the count is wrong. The tags 1 and 3 also show
    // that the order of the stage is kept.
    ASSERT_EQ(vecPositions.size(), 2u);
    EXPECT_FLOAT_EQ(vecPositions[0].x, 1.0f);
    EXPECT_FLOAT_EQ(vecPositions[1].x, 3.0f);
}
