// The road network's scene: its part nodes and their parents, road and border parts taken from
// the disk cache or built and registered, the roads built with the race route and crossings,
// and the crossing blocs.
#include "RoadsTestSupport.h"

#include "render/HardDriveCache.h"
#include "scene/AlphaProperty.h"
#include "stage/RoadNetwork.h"
#include "stage/StageServices.h"
#include "stage/route/RoadBuild.h"
#include "stage/route/SectionsTestSupport.h"
#include "world/roads/RoadNetworkScene.h"
#include "world/roadside/RoadBorderData.h"
#include "world/roadside/RoadBorderObjContainer.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/RoadBorderAudience.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

// A library whose crossing blocs are plates under the variant's name.
class CrossingLibrary : public TestBlocLibrary
{
public:
    // Notes the two road types, then returns a new bloc with the same five variants whatever was
    // asked. The variant that ends up in the scene thus shows the caller's choice of name, not the
    // library's.
    Scene_TPointer<Scene_CNode> GetIntersectionBloc(int _iRoadType1, int _iRoadType2) override
    {
        m_vecAsked.emplace_back(_iRoadType1, _iRoadType2);
        Scene_TPointer<Scene_CNode> spBloc = new Scene_CNode();
        spBloc->SetName("intersection");
        for (const char* szVariant : {"X_W", "X_W_RondPoint_A", "T_W", "X_E", "T_E"})
            spBloc->AttachChild(fnPlateBloc(szVariant, 9.0f, 9.0f, 1));
        return spBloc;
    }
    // The type pairs in call order, with repeats kept, so a second request for the same crossing
    // would show up as an extra entry.
    std::vector<std::pair<int, int>> m_vecAsked;
};

// Sets up the global state that a scene build reads (random numbers, data path, border option,
// disk cache, current stage file) and one stage without roads. Tests add roads or cache entries
// before they call fnBuildScene, then look at m_oBuilt, the stage node and the network's parts.
class RoadNetworkSceneTest : public ::testing::Test
{
protected:
    RoadNetworkSceneTest()
    {
        RoadBuilder_InitRandom();
        StageBuilder_SetDataPath("");
        // The option is global, so its value is read before it is overwritten and put back by the
        // destructor.
        m_iBorder = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Border);
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Border, 1);
        m_oLibrary.m_mapRoads[0] = fnRoadBloc("Nationale", 9.0f, true);
        m_oLibrary.m_mapRoads[1] = fnRoadBloc("Departementale", 7.5f, true);
        m_oLibrary.m_mapRoads[2] = fnRoadBloc("Locale", 6.5f, true);
        GFHardDriveCache_fnSet(new GFHardDriveCache("cache", "config", 1u << 24), &GFHardDriveCache::s_fn_vDelete);
        // A non-fatal check, as GoogleTest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(GFHardDriveCache_fnGet()->Initialize());
        // The stage must exist as a real file: a cache entry counts as stale when the current
        // stage file is newer than it.
        fnWriteTextFile("stage.xml", fnSectionsStageText());
        StageBuilder_SetCurrentStageFile("stage.xml");
        m_spStage = fnLoadStageText(fnSectionsStageText());
        m_fn_vNewStageNode();
        // The inputs hold plain pointers to fixture members, which outlive every build made in a
        // test.
        m_oInputs.m_poLibrary = &m_oLibrary;
        m_oInputs.m_poContainer = m_aoContainers;
        m_oInputs.m_poBorderData = &m_oData;
    }
    // Undoes the constructor's global changes, so that neither the cache, the border option nor
    // the random numbers leak into another test.
    ~RoadNetworkSceneTest() override
    {
        GFHardDriveCache_fnDelete();
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Border, m_iBorder);
        RoadBuilder_fnDeleteRandom();
    }
    // Gives the next build an empty root with the ground node under it. A test that builds twice
    // calls it again, or a search by name could find nodes of the first build.
    void m_fn_vNewStageNode()
    {
        m_spStageNode = new Scene_CNode();
        m_spStageNode->SetName("stage");
        m_spGround = new Scene_CNode();
        m_spGround->SetName("whole_ground");
        m_spStageNode->AttachChild(m_spGround.get());
    }
    // Null for a part that was taken from the cache, which is how the tests tell a loaded part
    // from a built one.
    Scene_TPointer<Scene_CNode> m_fn_spPart(int _iPart) { return m_spStage->fnGetRoadNetwork()->GetScenePart(_iPart, false); }
    // Keeps the order of registration, so comparing with a list also checks that the road comes
    // before the border.
    std::vector<std::string> m_fn_vecPending() const
    {
        std::vector<std::string> vecNames;
        for (const World_SBuiltStage::SPendingCacheObject& roPending : m_oBuilt.m_vecPendingCacheObjects)
            vecNames.push_back(roPending.m_strIdentifier);
        return vecNames;
    }

    CrossingLibrary m_oLibrary;
    // One container for each border kind, handed over as a pointer to the first, so the array's
    // size must follow the enum.
    RoadBorderObjContainer m_aoContainers[eRoadBorderKind_Count];
    RoadBorderData m_oData;
    RoadNetworkScene_SInputs m_oInputs;
    Scene_TPointer<CStageData> m_spStage;
    World_SBuiltStage m_oBuilt;
    Scene_TPointer<Scene_CNode> m_spStageNode;
    Scene_TPointer<Scene_CNode> m_spGround;
    // The border option as it was before the test.
    int m_iBorder = 0;
};

} // namespace

TEST_F(RoadNetworkSceneTest, AStageWithoutRoadHasEveryPartNodeWhereItBelongsAndLogsItsTime)
{
    CReports oReports;
    // No road was added, so this shows that the part nodes do not depend on there being one.
    RoadNetworkScene::fnBuildScene(*m_spStage, m_oBuilt, m_spStageNode.get(), m_oInputs);
    // Part number, node name and parent name. Parts 1, 2, 3 and 8 hang under part 4, which itself
    // hangs under the stage, while 0 and 5 go under the ground.
    const struct
    {
        int m_iPart;
        const char* m_szName;
        const char* m_szParent;
    } aoParts[] = {{0, "road", "whole_ground"},         {1, "city", "city_village_street"},    {2, "village", "city_village_street"},
                   {3, "street", "city_village_street"}, {4, "city_village_street", "stage"},  {5, "landscape_transition", "whole_ground"},
                   {6, "border", "stage"},               {7, "sprint", "stage"},                {8, "monument", "city_village_street"}};
    for (const auto& roPart : aoParts)
    {
        const Scene_TPointer<Scene_CNode> spPart = m_fn_spPart(roPart.m_iPart);
        // Fatal, because the lines below use the pointer.
        ASSERT_NE(spPart, nullptr) << roPart.m_szName;
        EXPECT_EQ(spPart->GetName(), roPart.m_szName);
        ASSERT_NE(spPart->GetParent(), nullptr) << roPart.m_szName;
        EXPECT_EQ(spPart->GetParent()->GetName(), roPart.m_szParent);
    }
    EXPECT_NE(m_fn_spPart(0)->GetObjectByName("Intersection"), nullptr);
    EXPECT_NE(m_fn_spPart(0)->GetObjectByName("IntersectionTransition"), nullptr);
    EXPECT_NE(m_fn_spPart(5)->GetObjectByName("landscape_transition_intersection"), nullptr);
    // The transitions are ground for the terrain.
    const std::vector<Scene_CObject*>& rvecGround = m_oBuilt.m_vecLandscapeGeometry;
    EXPECT_NE(std::find(rvecGround.begin(), rvecGround.end(), m_fn_spPart(5).get()), rvecGround.end());
    // Road and border parts wait to be saved.
    EXPECT_EQ(m_fn_vecPending(), (std::vector<std::string>{RoadNetworkScene::fnGetCacheEntry(".road.nif"),
                                                           RoadNetworkScene::fnGetCacheEntry(".border.nif")}));
    EXPECT_TRUE(oReports.m_fn_strText().find("Road BuildScene:Time=") != std::string::npos);
    // The race route comes from roads, so without one it stays empty.
    EXPECT_TRUE(m_spStage->fnGetSpline().empty());
}

TEST_F(RoadNetworkSceneTest, ACachedRoadPartIsUsedWhileAnInvalidBorderCacheIsRebuilt)
{
    CReports oReports;
    // A road scene in the cache: one geometry of the landscape material, others almost.
    StageBuilder_BuildCacheKey();
    Scene_TPointer<Scene_CNode> spCached = new Scene_CNode();
    spCached->SetName("cached_road");
    // One exact name, one with a longer ending and one in another case, so that a prefix match or
    // a match that ignores case would count too many.
    for (const char* szMaterial : {"__Landscape", "__Landscape2", "__landscape"})
    {
        Scene_CNode* poPlate = fnPlateBloc(szMaterial, 6.0f, 6.0f, 1);
        poPlate->GetAt(0)->AsGeometry()->SetMaterialName(szMaterial);
        spCached->AttachChild(poPlate);
    }
    ASSERT_TRUE(GFHardDriveCache_fnGet()->SaveObject(RoadNetworkScene::fnGetCacheEntry(".road.nif"), spCached.get()));
    // A border part without its audience entry does not count.
    ASSERT_TRUE(GFHardDriveCache_fnGet()->SaveObject(RoadNetworkScene::fnGetCacheEntry(".border.nif"), spCached.get()));

    // The loaded stage has no road, and the checks on sections and race route at the end need one.
    CRoad* poRoad = fnAddSectionRoad(*m_spStage, {{0, 0, 0}, {400, 0, 1}, {700, 0, 2}, {1000, 0, 3}});
    RoadNetworkScene::fnBuildScene(*m_spStage, m_oBuilt, m_spStageNode.get(), m_oInputs);
    EXPECT_TRUE(oReports.m_fn_strText().find("* using road nif cache") != std::string::npos);
    // A cached road leaves the part node null and sets the part's flag instead. The loaded tree
    // hangs straight under the ground node, so code that needs the road part must allow for null.
    EXPECT_EQ(m_fn_spPart(0), nullptr);
    EXPECT_TRUE(m_spStage->fnGetRoadNetwork()->GetScenePartFlag(0));
    EXPECT_NE(m_spGround->GetObjectByName("cached_road"), nullptr);
    // Only the material named exactly "__Landscape" is ground.
    std::size_t uiGround = 0;
    // The ground list also holds plain nodes such as the transition part, for which AsGeometry
    // gives null. Counting geometries leaves just the plates of the cached road.
    for (Scene_CObject* poObject : m_oBuilt.m_vecLandscapeGeometry)
        uiGround += poObject->AsGeometry() != nullptr;
    EXPECT_EQ(uiGround, 1u);
    // The border is built and registered; the road is not registered again.
    ASSERT_NE(m_fn_spPart(6), nullptr);
    // A single entry: registering the loaded road too would save again what was just read.
    EXPECT_EQ(m_fn_vecPending(), std::vector<std::string>{RoadNetworkScene::fnGetCacheEntry(".border.nif")});
    EXPECT_TRUE(oReports.m_fn_strText().find("* using border object nif cache") == std::string::npos);
    // The road's sections, records and race route are made all the same, without nodes.
    ASSERT_NE(CRoadTemp::s_fn_poGet(*poRoad), nullptr);
    EXPECT_FALSE(CRoadTemp::s_fn_poGet(*poRoad)->m_vecBuilders.empty());
    EXPECT_GT(m_spStage->fnGetSpline().size(), 400u);
}

TEST_F(RoadNetworkSceneTest, WithBordersOffTheBorderCacheIsNeverUsed)
{
    CReports oReports;
    StageBuilder_BuildCacheKey();
    Scene_TPointer<Scene_CNode> spCached = fnPlateBloc("cached_border", 6.0f, 6.0f, 1);
    RoadBorderAudienceData oSaved;
    // Three records serve as a mark: finding three after a build shows that the saved audience was
    // loaded.
    oSaved.Resize(3);
    // In both rounds a border entry and its audience are saved under the key of the current
    // option. With borders off the cache therefore holds a matching pair, and it is the option
    // that keeps it from being used, not a missing file.
    for (const int iBorder : {1, 0})
    {
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Border, iBorder);
        // Built again after the option changes and before the saves, so that the entries are
        // written under the key in force for this round.
        StageBuilder_BuildCacheKey();
        ASSERT_TRUE(GFHardDriveCache_fnGet()->SaveObject(RoadNetworkScene::fnGetCacheEntry(".border.nif"), spCached.get()));
        ASSERT_TRUE(oSaved.SaveToCache(RoadBorderAudienceData::GetCacheKey()));
        // Without a new root, the "cached_border" node of the first round would still be found in
        // the second.
        m_fn_vNewStageNode();
        RoadNetworkScene::fnBuildScene(*m_spStage, m_oBuilt, m_spStageNode.get(), m_oInputs);
        // With borders on, the part comes from the cache and its node is null. With borders off,
        // it is built and the node exists.
        EXPECT_EQ(m_fn_spPart(6) == nullptr, iBorder == 1) << iBorder;
        EXPECT_EQ(m_spStageNode->GetObjectByName("cached_border") != nullptr, iBorder == 1) << iBorder;
        // Rebuilt borders start without spectators.
        EXPECT_EQ(m_oData.GetAudienceData()->GetRecords().size(), iBorder == 1 ? 3u : 0u) << iBorder;
    }
}

TEST_F(RoadNetworkSceneTest, CrossingsGetTheirBlocVariantOnceAndNoBlocWhenTheRoadsAreCached)
{
    CReports oReports;
    // The two roads share the point (200, 0), which is node 1 of both. Linking those nodes makes
    // the crossing, as equal coordinates alone are not relied on here.
    CRoad* poFirst = fnAddSectionRoad(*m_spStage, {{0, 0}, {200, 0}, {400, 0}}, 0);
    CRoad* poSecond = fnAddSectionRoad(*m_spStage, {{200, -200}, {200, 0}, {200, 200}}, 0);
    fnLinkIntersection(poFirst->fnGetNode(1), poSecond->fnGetNode(1));
    poFirst->fnGetNode(1)->fnSetRoundabout(1);
    RoadNetworkScene::fnBuildScene(*m_spStage, m_oBuilt, m_spStageNode.get(), m_oInputs);
    // Two Nationales crossing square on the left with a roundabout: its variant, asked once.
    EXPECT_EQ(m_oLibrary.m_vecAsked, (std::vector<std::pair<int, int>>{{0, 0}}));
    Scene_CObject* poIntersections = m_fn_spPart(0)->GetObjectByName("Intersection");
    ASSERT_NE(poIntersections, nullptr);
    // One bloc for the crossing, although two roads pass through it.
    ASSERT_EQ(poIntersections->AsNode()->GetChildCount(), 1);
    // The variant is wrapped in a level of detail node that takes over its name, so the cast has
    // to succeed before the ranges can be read.
    auto* poLOD = dynamic_cast<Scene_CLODNode*>(poIntersections->AsNode()->GetAt(0));
    ASSERT_NE(poLOD, nullptr);
    EXPECT_EQ(poLOD->GetName(), "X_W_RondPoint_A");
    EXPECT_EQ(poLOD->GetRanges()[0].m_fNear, 0.0f);
    // A far limit beyond 2000 units keeps the crossing in view from a distance.
    EXPECT_GT(poLOD->GetRanges()[0].m_fFar, 2000.0f);
    EXPECT_EQ(m_oBuilt.m_vecIntersectionTriangles.size(), 3u * 12u);

    // With the roads from the cache: triangles and pieces again, no bloc.
    StageBuilder_BuildCacheKey();
    Scene_TPointer<Scene_CNode> spCached = fnPlateBloc("cached_road", 6.0f, 6.0f, 1);
    ASSERT_TRUE(GFHardDriveCache_fnGet()->SaveObject(RoadNetworkScene::fnGetCacheEntry(".road.nif"), spCached.get()));
    // (Read from another file: rewriting the stage's file would make the entry stale.)
    const auto spAgain = fnLoadStageText(fnSectionsStageText(), "again.xml");
    // The same crossing again on the second stage, since the working records belong to the road
    // objects and the first stage's roads already have theirs.
    CRoad* poThird = fnAddSectionRoad(*spAgain, {{0, 0}, {200, 0}, {400, 0}}, 0);
    CRoad* poFourth = fnAddSectionRoad(*spAgain, {{200, -200}, {200, 0}, {200, 200}}, 0);
    fnLinkIntersection(poThird->fnGetNode(1), poFourth->fnGetNode(1));
    // Emptied so that the check after the second build speaks of that build alone.
    m_oLibrary.m_vecAsked.clear();
    m_fn_vNewStageNode();
    // A separate result, or the second build's triangles would be added to the first's and the
    // count would say nothing.
    World_SBuiltStage oBuiltAgain;
    RoadNetworkScene::fnBuildScene(*spAgain, oBuiltAgain, m_spStageNode.get(), m_oInputs);
    EXPECT_TRUE(spAgain->fnGetRoadNetwork()->GetScenePartFlag(0));
    EXPECT_TRUE(m_oLibrary.m_vecAsked.empty());
    EXPECT_EQ(oBuiltAgain.m_vecIntersectionTriangles.size(), 3u * 12u);
    // The crossing's pieces are worked out again from the roads, even though its bloc came with
    // the cached scene.
    EXPECT_EQ(CRoadTemp::s_fn_poGet(*poThird)->m_vecIntersections[0].first.m_vecOtherPairs.size(), 2u);
}

TEST_F(RoadNetworkSceneTest, AStaleRoadCacheEntryIsRebuiltSilently)
{
    // Catches reports from here on. The last check compares their total with the count of one
    // known message, so a report about the stale entry would fail the test.
    CReports oReports;
    StageBuilder_BuildCacheKey();
    Scene_TPointer<Scene_CNode> spCached = fnPlateBloc("cached_road", 6.0f, 6.0f, 1);
    // The entry is valid when saved, so the changed file time below is the one reason for it to be
    // refused.
    ASSERT_TRUE(GFHardDriveCache_fnGet()->SaveObject(RoadNetworkScene::fnGetCacheEntry(".road.nif"), spCached.get()));
    // The stage file changed after the entry was written.
    std::filesystem::last_write_time("stage.xml", std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    RoadNetworkScene::fnBuildScene(*m_spStage, m_oBuilt, m_spStageNode.get(), m_oInputs);
    // A node for part 0 means that the road was built. The old tree must also be absent, or the
    // ground would carry both.
    EXPECT_NE(m_fn_spPart(0), nullptr);
    EXPECT_EQ(m_spGround->GetObjectByName("cached_road"), nullptr);
    // (A stage without road places no sprint: the only report.)
    EXPECT_EQ(oReports.m_fn_uiCount(), oReports.m_fn_uiCount("spring bug 0:2"));
}

TEST(RoadNetworkSceneAlpha, GeometriesWithAnAlphaPropertyAreDrawnUnsorted)
{
    Scene_TPointer<Scene_CNode> spRoot = fnPlateBloc("a", 4.0f, 4.0f, 1);
    // The property is put on a geometry one node further down, so the call has to walk the whole
    // tree and not just the root's children. The plate of "a" has no such property and must be
    // passed over.
    Scene_CNode* poInner = fnPlateBloc("b", 4.0f, 4.0f, 1);
    spRoot->AttachChild(poInner);
    auto* poAlpha = new Scene_CAlphaProperty();
    poInner->GetAt(0)->AttachProperty(poAlpha);
    RoadNetworkScene::fnDisableAlphaSorting(spRoot.get());
    EXPECT_TRUE(poAlpha->m_bNoSorter);
    // A null root must be accepted: the check is that the call returns.
    RoadNetworkScene::fnDisableAlphaSorting(nullptr);
}
