// The road build with its scene: level-of-detail nodes and their ranges, cached parts, town
// groups, corner blocs at crossings, and monument and bridge pieces read from scene files.
#include "RoadsTestSupport.h"

#include "scene/LODNode.h"
#include "scene/Stream.h"
#include "stage/RoadNetwork.h"
#include "stage/route/RoadTables.h"
#include "stage/route/SectionsTestSupport.h"
#include "world/roadside/RoadBorderBuilderNetwork.h"
#include "world/roadside/RoadBorderObjContainer.h"
#include "world/roads/RoadSceneBuild.h"
#include "world/scenery/BuiltStage.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A library whose corner blocs are plates named after what was asked.
class CornerLibrary : public TestBlocLibrary
{
public:
    Scene_CNode* ChooseCornerBloc(const std::string& _strName, int) override
    {
        m_vecCorners.push_back(_strName);
        m_vecKept.push_back(fnPlateBloc(_strName, 4.0f, 4.0f, 1));
        return m_vecKept.back().get();
    }
    // Low-detail requests are not logged in m_vecCorners, so the size of that list counts detailed
    // corners alone. The "_low" suffix lets a test pick these blocs out of the scene tree by name.
    Scene_CNode* GetCornerLodBloc(int, const std::string& _strName) override
    {
        m_vecKept.push_back(fnPlateBloc(_strName + "_low", 4.0f, 4.0f, 1));
        return m_vecKept.back().get();
    }
    std::vector<std::string> m_vecCorners;
    // Owns every bloc that the two methods return as a raw pointer. The references last as long as
    // the library, and growth of the vector moves the pointers but not the nodes.
    std::vector<Scene_TPointer<Scene_CNode>> m_vecKept;
};

// Tests add roads to m_spStage, call RoadSceneBuild::fnBuild for one road at a time, and then look
// at three places: the numbered scene parts of the stage's road network, the lists in m_oBuilt,
// and the requests logged by m_oLibrary.
class RoadSceneBuildTest : public ::testing::Test
{
protected:
    RoadSceneBuildTest()
    {
        RoadBuilder_InitRandom();
        StageBuilder_SetDataPath("");
        // The key is the road kind that a test gives as the last argument of fnAddSectionRoad: 1
        // for the Departementale, 2 for the Locale.
        m_oLibrary.m_mapRoads[0] = fnRoadBloc("Nationale", 9.0f, true);
        m_oLibrary.m_mapRoads[1] = fnRoadBloc("Departementale", 7.5f, true);
        m_oLibrary.m_mapRoads[2] = fnRoadBloc("Locale", 6.5f, true);
        // By position: first piece, middle piece and last piece of a street.
        m_oLibrary.m_aspStreets = {fnPlateBloc("streeta", 4.0f, 4.0f, 1), fnPlateBloc("street", 4.0f, 4.0f, 1),
                                   fnPlateBloc("streetb", 4.0f, 4.0f, 1)};
        m_oLibrary.m_vecBuildings = {fnBuilding("village_a", 12.0f, 0), fnBuilding("village_b", 9.0f, 0)};
        m_spStage = fnLoadStageText(fnSectionsStageText());
        m_spRoot = new Scene_CNode();
    }
    ~RoadSceneBuildTest() override { RoadBuilder_fnDeleteRandom(); }

    Scene_CNode* m_fn_poPart(int _iPart) { return m_spStage->fnGetRoadNetwork()->GetScenePart(_iPart, true).get(); }
    Scene_CObject* m_fn_poFind(int _iPart, const std::string& _strName) { return m_fn_poPart(_iPart)->GetObjectByName(_strName); }
    // A town of kind _iKind crossed at its middle by a Departementale: the through road and the
    // crossing road (the greater id).
    std::pair<CRoad*, CRoad*> m_fn_oCrossedTown(int _iKind)
    {
        // Both roads have (200, 0) as their middle point, node 1, so the link below cuts each of
        // them into two sections.
        CRoad* poFirst = fnAddSectionRoad(*m_spStage, {{0, 0}, {200, 0}, {400, 0}});
        CRoad* poSecond = fnAddSectionRoad(*m_spStage, {{200, -200}, {200, 0}, {200, 200}}, 1);
        fnLinkIntersection(poFirst->fnGetNode(1), poSecond->fnGetNode(1));
        for (CRoad* poRoad : {poFirst, poSecond})
            for (int i = 0; i < 3; ++i)
                poRoad->fnGetNode(i)->fnSetCity(_iKind);
        return {poFirst, poSecond};
    }

    CornerLibrary m_oLibrary;
    Scene_TPointer<CStageData> m_spStage;
    // Holds raw pointers to built objects, for example in m_vecLandscapeGeometry. A test that
    // loads a new stage must reset it too, or the lists would mix the results of two stages.
    World_SBuiltStage m_oBuilt;
    Scene_TPointer<Scene_CNode> m_spRoot;
};

// Writes a small piece (one plate) as a scene file below the data folder.
void fnWritePiece(const std::string& _strFile)
{
    const std::filesystem::path oPath(_strFile);
    std::filesystem::create_directories(oPath.parent_path());
    Scene_CStream oStream;
    Scene_TPointer<Scene_CNode> spPiece = fnPlateBloc("piece", 6.0f, 20.0f, 1);
    oStream.InsertObject(spPiece.get());
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper:
    // the calling test is marked failed but runs on.
    ASSERT_TRUE(oStream.Save(_strFile.c_str())) << oStream.GetLastError();
}

} // namespace

// Node names carry the road's id and the section number. The crossing at (400, 0) divides the road
// into sections 0 and 1, and for each the test looks for the road node in part 0, the transition
// in part 5 and the border in part 6.
TEST_F(RoadSceneBuildTest, EverySectionGetsItsNodesWithRangesAboutTheirGeometry)
{
    CReports oReports;
    CRoad* poRoad = fnAddSectionRoad(*m_spStage, {{0, 0, 0}, {400, 0, 1}, {700, 0, 2}, {1000, 0, 3}});
    // The side road starts on node 1 of the main road. It is linked but never built: the main
    // road's own build must fill in the intersection record checked at the end.
    CRoad* poSide = fnAddSectionRoad(*m_spStage, {{400, 0}, {400, 300}}, 1);
    fnLinkIntersection(poRoad->fnGetNode(1), poSide->fnGetNode(0));
    RoadSceneBuild::fnBuild(*poRoad, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
    const std::string strId = std::to_string(poRoad->fnGetID());
    for (const int s : {0, 1})
    {
        const std::string strSuffix = strId + ":" + std::to_string(s);
        auto* poRoadLOD = dynamic_cast<Scene_CLODNode*>(m_fn_poFind(0, "road" + strSuffix));
        auto* poTransitionLOD = dynamic_cast<Scene_CLODNode*>(m_fn_poFind(5, "landscape_transition" + strSuffix));
        ASSERT_NE(poRoadLOD, nullptr) << strSuffix;
        ASSERT_NE(poTransitionLOD, nullptr) << strSuffix;
        ASSERT_NE(m_fn_poFind(6, "border" + strSuffix + "_LOD"), nullptr) << strSuffix;
        Scene_CNode* poRoadChild = poRoadLOD->GetAt(0)->AsNode();
        EXPECT_EQ(poRoadChild->GetName(), "road" + strSuffix + "_LOD");
        EXPECT_GT(poRoadChild->GetChildCount(), 0);
        ASSERT_EQ(poRoadLOD->GetRanges().size(), 1u);
        // The far limit is the radius of the child's world bound plus a fixed distance, so larger
        // pieces stay visible from further off. A radius of 200 gives 2200 for the road and 400
        // for the transition.
        EXPECT_FLOAT_EQ(poRoadLOD->GetRanges()[0].m_fFar, poRoadChild->GetWorldBound().GetRadius() + 2000.0f);
        EXPECT_FLOAT_EQ(poTransitionLOD->GetRanges()[0].m_fFar,
                        poTransitionLOD->GetAt(0)->GetWorldBound().GetRadius() + 200.0f);
    }
    // Every child is listed for the optimisation.
    EXPECT_GE(m_oBuilt.m_vecBlocsToOptimize.size(), 6u);
    // The crossing at the second section's start keeps that section's border node.
    const CRoadTemp* poTemp = CRoadTemp::s_fn_poGet(*poRoad);
    ASSERT_EQ(poTemp->m_vecIntersections.size(), 1u);
    // Compares pointers: the record must share the very node that stands in the scene, not a copy
    // of the same name.
    EXPECT_EQ(poTemp->m_vecIntersections[0].first.m_spBorderNode.get(), m_fn_poFind(6, "border" + strId + ":1_LOD"));
}

// Two plates in one tree differ by material name, and the collector runs twice. Expected is one
// entry: the nested plate is reached, a name that merely begins with "__Landscape" does not count,
// and the second run adds no duplicate.
TEST(RoadSceneBuildLandscape, GeometriesOfTheLandscapeMaterialAreGround)
{
    World_SBuiltStage oBuilt;
    Scene_TPointer<Scene_CNode> spPiece = fnPlateBloc("piece", 6.0f, 20.0f, 1);
    Scene_CNode* poInner = fnPlateBloc("inner", 6.0f, 20.0f, 1);
    spPiece->AttachChild(poInner);
    Scene_CGeometry* poGround = poInner->GetAt(0)->AsGeometry();
    ASSERT_NE(poGround, nullptr);
    poGround->SetMaterialName("__Landscape");
    spPiece->GetAt(0)->AsGeometry()->SetMaterialName("__Landscape_no");
    StageBuilder_CollectLandscapeGeometry(spPiece.get(), oBuilt);
    StageBuilder_CollectLandscapeGeometry(spPiece.get(), oBuilt);
    EXPECT_EQ(oBuilt.m_vecLandscapeGeometry, std::vector<Scene_CObject*>{poGround});
}

TEST_F(RoadSceneBuildTest, ACachedRoadPartMakesNoNodeButKeepsTheRecords)
{
    // The flag has to be set before the build, since the build makes no road node for a flagged
    // part 0. Part 5, which has no flag, still gets its transition.
    m_spStage->fnGetRoadNetwork()->SetScenePartFlag(0, true);
    CRoad* poRoad = fnAddSectionRoad(*m_spStage, {{0, 0, 0}, {400, 0, 1}});
    RoadSceneBuild::fnBuild(*poRoad, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
    EXPECT_EQ(m_fn_poFind(0, "road" + std::to_string(poRoad->fnGetID()) + ":0"), nullptr);
    ASSERT_EQ(poRoad->fnGetNumSegments(), 1);
    EXPECT_FALSE(poRoad->fnGetSegmentImprint(0)->empty());
    // The transition still comes.
    EXPECT_NE(m_fn_poFind(5, "landscape_transition" + std::to_string(poRoad->fnGetID()) + ":0"), nullptr);
}

TEST_F(RoadSceneBuildTest, TownSectionsFarApartMakeTwoBuildingGroupsNearOnesOne)
{
    CityOption oCity;
    for (const float fApart : {1500.0f, 500.0f})
    {
        m_spStage = fnLoadStageText(fnSectionsStageText());
        m_oBuilt = World_SBuiltStage();
        // Two villages on one road, fApart between their middles, a field between them.
        CRoad* poRoad = fnAddSectionRoad(*m_spStage, {{0, 0}, {50, 0}, {100, 0}, {(100 + fApart) / 2, 0}, {fApart, 0},
                                                      {fApart + 50, 0}, {fApart + 100, 0}});
        // Node 3 is left out and makes the field. It lies at (100 + 1500) / 2 = 800 in the first
        // pass and at (100 + 500) / 2 = 300 in the second.
        for (const int i : {0, 1, 2, 4, 5, 6})
            poRoad->fnGetNode(i)->fnSetCity(2);
        poRoad->fnGetNode(0)->fnSetCornerBuilding(CRoadPoint_eCorner_Left1, 1);
        poRoad->fnGetNode(4)->fnSetCornerBuilding(CRoadPoint_eCorner_Left1, 1);
        RoadSceneBuild::fnBuild(*poRoad, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
        Scene_CNode* poVillage = m_fn_poPart(2);
        std::set<std::string> setGroups;
        for (int i = 0; i < poVillage->GetChildCount(); ++i)
            setGroups.insert(poVillage->GetAt(i)->GetName());
        // The 1000 merely separates the two distances tried, 1500 and 500. The test does not pin
        // down the exact distance at which the build splits a group.
        EXPECT_EQ(setGroups.size(), fApart > 1000.0f ? 2u : 1u) << fApart;
        auto* poGroup = dynamic_cast<Scene_CLODNode*>(poVillage->GetAt(0));
        ASSERT_NE(poGroup, nullptr);
        ASSERT_EQ(poGroup->GetChildCount(), 2);
        EXPECT_EQ(poGroup->GetAt(0)->GetName(), poGroup->GetName() + "_LOD1");
        EXPECT_GT(poGroup->GetAt(0)->AsNode()->GetChildCount(), 0);
        ASSERT_EQ(poGroup->GetRanges().size(), 2u);
        // The low-detail footprints are ground for the terrain.
        const std::vector<Scene_CObject*>& rvecGround = m_oBuilt.m_vecLandscapeGeometry;
        EXPECT_NE(std::find(rvecGround.begin(), rvecGround.end(), poGroup->GetAt(1)), rvecGround.end());
        // The detailed range ends exactly where the low-detail range begins, so at no distance are
        // both or neither shown.
        EXPECT_EQ(poGroup->GetRanges()[0].m_fFar, poGroup->GetRanges()[1].m_fNear);
        // Dropping the first eight characters leaves the suffix that a building group in part 2
        // shares with its street group in part 3.
        EXPECT_NE(m_fn_poFind(3, "street" + poGroup->GetName().substr(8)), nullptr);
    }
}

// The log of m_oLibrary shows which build asks for corners. Where two through roads cross, the
// road with the greater id asks; where one road ends on the other, the through road asks whatever
// the ids are.
TEST_F(RoadSceneBuildTest, CornerBlocsArePlacedOnceAtACrossingByTheThroughRoadOrTheGreaterId)
{
    CityOption oCity;
    // A small town crossed by a Departementale at its middle; the town has corner buildings.
    const auto [poFirst, poSecond] = m_fn_oCrossedTown(3);
    RoadSceneBuild::fnBuild(*poFirst, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
    EXPECT_TRUE(m_oLibrary.m_vecCorners.empty());
    RoadSceneBuild::fnBuild(*poSecond, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
    // The second road (greater id) places the four corners of the crossing, two per section.
    EXPECT_EQ(m_oLibrary.m_vecCorners,
              (std::vector<std::string>{"corner90S", "corner90N", "corner90N", "corner90S"}));

    // A road ending on another places none at that end; the through road does.
    m_oLibrary.m_vecCorners.clear();
    CRoad* poThrough = fnAddSectionRoad(*m_spStage, {{0, 500}, {200, 500}, {400, 500}});
    CRoad* poEnding = fnAddSectionRoad(*m_spStage, {{200, 500}, {200, 700}}, 1);
    fnLinkIntersection(poThrough->fnGetNode(1), poEnding->fnGetNode(0));
    for (int i = 0; i < 3; ++i)
        poThrough->fnGetNode(i)->fnSetCity(3);
    for (int i = 0; i < 2; ++i)
        poEnding->fnGetNode(i)->fnSetCity(3);
    // The ending road was added later, so the id rule alone would make it place the corners. The
    // empty log shows that a road's end comes first in the decision.
    RoadSceneBuild::fnBuild(*poEnding, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
    EXPECT_TRUE(m_oLibrary.m_vecCorners.empty());
    RoadSceneBuild::fnBuild(*poThrough, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
    EXPECT_FALSE(m_oLibrary.m_vecCorners.empty());

    // Without the `city` option nothing is asked for.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_City, 0);
    m_oLibrary.m_vecCorners.clear();
    CRoad* poThird = fnAddSectionRoad(*m_spStage, {{0, 900}, {200, 900}, {400, 900}});
    CRoad* poFourth = fnAddSectionRoad(*m_spStage, {{200, 700}, {200, 900}, {200, 1100}}, 1);
    fnLinkIntersection(poThird->fnGetNode(1), poFourth->fnGetNode(1));
    for (CRoad* poRoad : {poThird, poFourth})
        for (int i = 0; i < 3; ++i)
            poRoad->fnGetNode(i)->fnSetCity(3);
    // This is the road with the greater id, which did place corners in the first case. With the
    // same layout, the empty log can come only from the option.
    RoadSceneBuild::fnBuild(*poFourth, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
    EXPECT_TRUE(m_oLibrary.m_vecCorners.empty());
}

TEST_F(RoadSceneBuildTest, AVillageCornerIsAskedForOnlyWhereItsSwitchSetsABuilding)
{
    CityOption oCity;
    // A village crossed at its middle: the crossing road's left side closed by the building
    // switch of its first point, not at the crossing; its right side from the crossing on.
    CRoad* poSecond = m_fn_oCrossedTown(2).second;
    poSecond->fnGetNode(0)->fnSetCornerBuilding(CRoadPoint_eCorner_Left1, 1);
    poSecond->fnGetNode(1)->fnSetCornerBuilding(CRoadPoint_eCorner_Right1, 1);
    // Building the second road alone is enough, as the one with the greater id places the corners.
    RoadSceneBuild::fnBuild(*poSecond, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
    ASSERT_EQ(m_oLibrary.m_vecCorners.size(), 1u);
    EXPECT_TRUE(m_oLibrary.m_vecCorners[0].ends_with("_primaire")) << m_oLibrary.m_vecCorners[0];
}

// The cases run in a fixed order on the same disk paths: no bloc file, an unreadable one, then a
// real one. Files stay on disk between cases, so a new case must allow for those written before
// it.
TEST_F(RoadSceneBuildTest, MonumentsAndBridgesComeFromTheirSceneFilesOrTheRoadStays)
{
    CReports oReports;
    CRoad* poRoad = fnAddSectionRoad(*m_spStage, {{0, 0}, {100, 0}, {180, 0}, {300, 0}}, 2);
    // Nodes 1 and 2 carry the same bridge number and bound section 1. It runs from x = 100 to 180,
    // which is 80 and matches the "80m" in the file names below.
    poRoad->fnGetNode(1)->fnSetBridgeAndTunnel2(2);
    poRoad->fnGetNode(2)->fnSetBridgeAndTunnel2(2);
    // Without the file: road, with a road node for the piece's section.
    RoadSceneBuild::fnBuild(*poRoad, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
    const std::string strId = std::to_string(poRoad->fnGetID());
    EXPECT_NE(m_fn_poFind(0, "road" + strId + ":1"), nullptr);
    EXPECT_EQ(m_fn_poPart(8)->GetChildCount(), 0);

    // A bloc file that is no scene: reported, and road again.
    fnWriteTextFile("Blocs/BridgesAndTunnels/Bridge000_80m_Locale.nif", "not a scene");
    m_spStage = fnLoadStageText(fnSectionsStageText());
    m_oBuilt = World_SBuiltStage();
    CRoad* poBroken = fnAddSectionRoad(*m_spStage, {{0, 0}, {100, 0}, {180, 0}, {300, 0}}, 2);
    poBroken->fnGetNode(1)->fnSetBridgeAndTunnel2(2);
    poBroken->fnGetNode(2)->fnSetBridgeAndTunnel2(2);
    const std::size_t uiBefore = oReports.m_fn_uiCount();
    RoadSceneBuild::fnBuild(*poBroken, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
    EXPECT_GT(oReports.m_fn_uiCount(), uiBefore);
    EXPECT_NE(m_fn_poFind(0, "road" + std::to_string(poBroken->fnGetID()) + ":1"), nullptr);
    EXPECT_EQ(m_fn_poPart(8)->GetChildCount(), 0);

    // Overwrites the unreadable file under the same name. The bloc and its _ROAD companion
    // together account for the two children expected in part 8.
    fnWritePiece("Blocs/BridgesAndTunnels/Bridge000_80m_Locale.nif");
    fnWritePiece("Blocs/Roads/Bridge000_80m_Locale_ROAD.nif");
    m_spStage = fnLoadStageText(fnSectionsStageText());
    m_oBuilt = World_SBuiltStage();
    CRoad* poBridged = fnAddSectionRoad(*m_spStage, {{0, 0}, {100, 0}, {180, 0}, {300, 0}}, 2);
    poBridged->fnGetNode(1)->fnSetBridgeAndTunnel2(2);
    poBridged->fnGetNode(2)->fnSetBridgeAndTunnel2(2);
    RoadSceneBuild::fnBuild(*poBridged, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
    const std::string strBridged = std::to_string(poBridged->fnGetID());
    EXPECT_EQ(m_fn_poFind(0, "road" + strBridged + ":1"), nullptr);
    EXPECT_NE(m_fn_poFind(0, "road" + strBridged + ":2"), nullptr);
    Scene_CNode* poMonumentPart = m_fn_poPart(8);
    ASSERT_EQ(poMonumentPart->GetChildCount(), 2);
    // The road kind at the end of the file name is not part of the node's name. For the position
    // checked next, the section's middle is (100 + 180) / 2 = 140, and 40 before it is 100.
    EXPECT_EQ(poMonumentPart->GetAt(0)->GetName(), "Bridge000_80m");
    // Level ground: no tilt, the bloc's origin 40 before the middle.
    EXPECT_NEAR(poMonumentPart->GetAt(0)->GetTranslate().x, 100.0f, 1e-3f);
    // Builder 1 belongs to the bridged section. Its 80 units give 40 imprint pairs, one for every
    // 2 units; the monument further down follows the same rule with 268 / 2 = 134.
    EXPECT_EQ(CRoadTemp::s_fn_poGet(*poBridged)->m_vecBuilders[1]->m_vecImprintPairs.size(), 40u);

    // Bruges' monument without curves and without the `city` option: no town piece is read.
    fnWritePiece("Blocs/Monuments/Bruges/Bruges.nif");
    // The town piece is written although the first monument case expects it to be ignored: a
    // single child in part 8 then proves that the option decides, not the absence of the file. The
    // kit's name is taken from the current stage before that stage is replaced.
    fnWritePiece("Blocs/Cities/" + m_spStage->fnGetKit() + "/Bruges_CITY.nif");
    m_spStage = fnLoadStageText(fnSectionsStageText());
    m_oBuilt = World_SBuiltStage();
    CRoad* poMonument = fnAddSectionRoad(*m_spStage, {{0, 0}, {100, 0}, {368, 0}, {500, 0}}, 1);
    poMonument->fnGetNode(1)->fnSetMonument2(1);
    poMonument->fnGetNode(2)->fnSetMonument2(1);
    RoadSceneBuild::fnBuild(*poMonument, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
    ASSERT_EQ(m_fn_poPart(8)->GetChildCount(), 1);
    EXPECT_EQ(m_fn_poPart(8)->GetAt(0)->GetName(), "Bruges");
    // Its plate's material is no ground.
    EXPECT_TRUE(m_oBuilt.m_vecLandscapeGeometry.empty());
    EXPECT_EQ(CRoadTemp::s_fn_poGet(*poMonument)->m_vecBuilders[1]->m_vecImprintPairs.size(), 134u);
    {
        CityOption oCity;
        m_spStage = fnLoadStageText(fnSectionsStageText());
        m_oBuilt = World_SBuiltStage();
        CRoad* poTown = fnAddSectionRoad(*m_spStage, {{0, 0}, {100, 0}, {368, 0}, {500, 0}}, 1);
        poTown->fnGetNode(1)->fnSetMonument2(1);
        poTown->fnGetNode(2)->fnSetMonument2(1);
        RoadSceneBuild::fnBuild(*poTown, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get());
        EXPECT_EQ(m_fn_poPart(8)->GetChildCount(), 2);
    }
}

namespace {

// The `border` option on for the life of the scope, with the templates' generator.
class BorderOption
{
public:
    BorderOption()
    {
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Border, 1);
        RoadBorderObjContainer_InitRandom();
    }
    // The option is set to 0 rather than to its earlier value, so two of these scopes must not be
    // nested: the inner one would switch borders off and release the generator for the outer.
    ~BorderOption()
    {
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Border, 0);
        RoadBorderObjContainer_ReleaseRandom();
    }
};

} // namespace

TEST_F(RoadSceneBuildTest, EverySectionSideGetsABorderRunFiledUnderItsRoad)
{
    CReports oReports;
    BorderOption oBorder;
    RoadBorderObjContainer aoContainers[eRoadBorderKind_Count];
    RoadBorderBuilderNetwork oNetwork;
    // On the route from waypoint 0 to 2, then off it through a village.
    CRoad* poRoad = fnAddSectionRoad(*m_spStage, {{0, 0, 0}, {400, 0, 1}, {700, 0, 2}, {750, 0}, {800, 0}});
    for (const int i : {2, 3, 4})
        poRoad->fnGetNode(i)->fnSetCity(2);
    RoadSceneBuild::fnBuild(*poRoad, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get(), {aoContainers, &oNetwork});
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << oReports.m_fn_strText();
    ASSERT_EQ(oNetwork.GetNumRoads(), 1u);
    const std::vector<Scene_TPointer<RoadBorderBuilder>>& rvecRuns = oNetwork.GetRoad(0);
    // Four runs are two sections with two sides each. The sections meet at node 2, where the
    // village begins and the route ends; the plain points at 400 and 750 start no section.
    ASSERT_EQ(rvecRuns.size(), 4u);
    const float W = RoadTables_fnGetRoadWidth(0) * 0.5f;
    const float fLine = m_spStage->fnGetWaypointsLength();
    // Rows stand in the order of the runs: section by section, side 1 before side 2. Kind 2 equals
    // the value given to fnSetCity, and a run off the route has a race end of 0.
    const struct
    {
        int m_iKind;
        int m_iSide;
        bool m_bOnWay;
        float m_fRaceEnd;
    } aoExpected[] = {{0, 1, true, fLine}, {0, 2, true, fLine}, {2, 1, false, 0.0f}, {2, 2, false, 0.0f}};
    for (std::size_t i = 0; i < rvecRuns.size(); ++i)
    {
        const RoadBorderBuilder& roRun = *rvecRuns[i];
        EXPECT_EQ(roRun.m_iKind, aoExpected[i].m_iKind) << i;
        EXPECT_EQ(roRun.GetSide(), aoExpected[i].m_iSide) << i;
        EXPECT_EQ(roRun.m_bOnWay, aoExpected[i].m_bOnWay) << i;
        EXPECT_FLOAT_EQ(roRun.m_fRaceEnd, aoExpected[i].m_fRaceEnd) << i;
        EXPECT_FLOAT_EQ(roRun.GetLateralOffset(), W) << i;
        EXPECT_GT(roRun.GetSplineLength(), 0.0f) << i;
    }
    EXPECT_FLOAT_EQ(rvecRuns[0]->m_fRaceStart, 0.0f);
    EXPECT_FALSE(rvecRuns[0]->m_bReversed);
    // A second road opens a list of its own.
    CRoad* poOther = fnAddSectionRoad(*m_spStage, {{0, 300}, {400, 300}});
    RoadSceneBuild::fnBuild(*poOther, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get(), {aoContainers, &oNetwork});
    ASSERT_EQ(oNetwork.GetNumRoads(), 2u);
    EXPECT_EQ(oNetwork.GetRoad(1).size(), 2u);
}

TEST_F(RoadSceneBuildTest, BorderRunsExchangeOffsetsOnSide2AndNeedTheOptionTheNodeAndTheNetwork)
{
    CReports oReports;
    RoadBorderBuilderNetwork oNetwork;
    CRoad* poRoad = fnAddSectionRoad(*m_spStage, {{0, 0}, {400, 0}});
    RoadSceneBuild::fnBuild(*poRoad, *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get(), {nullptr, &oNetwork});
    // The `border` option off: the road's list stays empty; the missing container is reported.
    ASSERT_EQ(oNetwork.GetNumRoads(), 1u);
    EXPECT_TRUE(oNetwork.GetRoad(0).empty());
    EXPECT_TRUE(oReports.m_fn_bRaised("Attempt to access an uninitialized Border object container."));
    // Neither containers nor a network are given. This build opens no list in oNetwork, so road 0
    // stays the only one for the runs added below.
    RoadSceneBuild::fnBuild(*fnAddSectionRoad(*m_spStage, {{0, 50}, {400, 50}}), *m_spStage, m_oBuilt, m_oLibrary, m_spRoot.get(), {});
    EXPECT_TRUE(oReports.m_fn_bRaised("Attempt to access an uninitialized Border object builder road network."));

    // Switched on only after the builds, so list 0 is still empty and the runs counted below come
    // from the direct calls.
    BorderOption oBorder;
    const RoadBuilder& roBuilder = *CRoadTemp::s_fn_poGet(*poRoad)->m_vecBuilders[0];
    Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
    for (const bool bSide2 : {false, true})
        RoadSceneBuild::fnAddBorderRun(&oNetwork, *m_spStage, roBuilder, spNode.get(), 3, 4.5f, 0.0f, 10.0f, bSide2, true, true, 0.25f);
    // A null node or a null network makes the call add nothing; of the four calls, only the two in
    // the loop leave a run.
    RoadSceneBuild::fnAddBorderRun(&oNetwork, *m_spStage, roBuilder, nullptr, 3, 4.5f, 0.0f, 10.0f, false, false, false, 0.0f);
    RoadSceneBuild::fnAddBorderRun(nullptr, *m_spStage, roBuilder, spNode.get(), 3, 4.5f, 0.0f, 10.0f, false, false, false, 0.0f);
    const std::vector<Scene_TPointer<RoadBorderBuilder>>& rvecRuns = oNetwork.GetRoad(0);
    ASSERT_EQ(rvecRuns.size(), 2u);
    // Side 1 starts at offset 0 and side 2 at 10, as the two offsets change places. With a spline
    // of 400, side 1 covers 400 - 10 = 390.
    EXPECT_FLOAT_EQ(rvecRuns[0]->GetSectionStart(), 0.0f);
    EXPECT_FLOAT_EQ(rvecRuns[1]->GetSectionStart(), 10.0f);
    EXPECT_FLOAT_EQ(rvecRuns[0]->GetSectionLength(), rvecRuns[0]->GetSplineLength() - 10.0f);
    for (const auto& rspRun : rvecRuns)
    {
        EXPECT_TRUE(rspRun->m_bCorner);
        EXPECT_TRUE(rspRun->HasSprint());
        EXPECT_FLOAT_EQ(rspRun->GetSprintFraction(), 0.25f);
        // Off the route: no race distances.
        EXPECT_FALSE(rspRun->m_bOnWay);
        EXPECT_FLOAT_EQ(rspRun->m_fRaceStart, 0.0f);
        EXPECT_FLOAT_EQ(rspRun->m_fRaceEnd, 0.0f);
    }
}

namespace {

// A bloc whose engine copy is no node: its clone fails.
class UncloneableBloc : public Scene_CNode
{
protected:
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CObject(); }
};

// A library whose detailed corner blocs cannot be cloned; their low-detail twins can.
class UncloneableCornerLibrary : public CornerLibrary
{
public:
    Scene_CNode* ChooseCornerBloc(const std::string& _strName, int) override
    {
        m_vecCorners.push_back(_strName);
        m_vecKept.push_back(new UncloneableBloc());
        return m_vecKept.back().get();
    }
};

} // namespace

TEST_F(RoadSceneBuildTest, ACornerBlocThatFailsToCloneIsReportedAndTheRoadIsBuiltWithoutIt)
{
    CityOption oCity;
    CReports oReports;
    UncloneableCornerLibrary oLibrary;
    oLibrary.m_mapRoads = m_oLibrary.m_mapRoads;
    oLibrary.m_aspStreets = m_oLibrary.m_aspStreets;
    oLibrary.m_vecBuildings = m_oLibrary.m_vecBuildings;
    CRoad* poFirst = fnAddSectionRoad(*m_spStage, {{0, 0}, {200, 0}, {400, 0}});
    CRoad* poSecond = fnAddSectionRoad(*m_spStage, {{200, -200}, {200, 0}, {200, 200}}, 1);
    fnLinkIntersection(poFirst->fnGetNode(1), poSecond->fnGetNode(1));
    for (CRoad* poRoad : {poFirst, poSecond})
        for (int i = 0; i < 3; ++i)
            poRoad->fnGetNode(i)->fnSetCity(3);
    RoadSceneBuild::fnBuild(*poFirst, *m_spStage, m_oBuilt, oLibrary, m_spRoot.get());
    RoadSceneBuild::fnBuild(*poSecond, *m_spStage, m_oBuilt, oLibrary, m_spRoot.get());
    ASSERT_EQ(oLibrary.m_vecCorners.size(), 4u);
    EXPECT_EQ(oReports.m_fn_uiCount("clone failed"), 4u);
    // The sections of both roads are built all the same, and the low-detail corners placed.
    const std::string strId = std::to_string(poSecond->fnGetID());
    EXPECT_NE(m_fn_poFind(0, "road" + strId + ":0"), nullptr);
    EXPECT_NE(m_fn_poFind(0, "road" + strId + ":1"), nullptr);
    std::size_t uiLowCorners = 0;
    // Returning true keeps the walk going. The condition adds 1 for a name that begins with
    // "corner" and also contains "_low", the suffix that GetCornerLodBloc gives its plates.
    m_fn_poPart(3)->Walk([&](Scene_CObject& _roObject) {
        uiLowCorners += _roObject.GetName().find("corner") == 0 && _roObject.GetName().find("_low") != std::string::npos;
        return true;
    });
    EXPECT_GT(uiLowCorners, 0u);
}
