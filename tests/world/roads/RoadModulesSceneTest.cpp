// The road surface of a section: module clones, bends, cobbles, town variants and the border
// pairs of the modules.
#include "RoadsTestSupport.h"

#include "world/roads/RoadBuilderScene.h"

#include <gtest/gtest.h>

namespace {

// Lays small plate blocs along sections of known length and checks the two results of
// fnBuildModules: the clones hung under the road node and the width pairs written to the section's
// m_vecAreas. The fixture supplies the bloc library, and a test may alter it before building. A
// section is made from a type, a bend and a profile, built once, then read back through child
// names, vertices or pair widths. The node arguments may be null when a test needs just the pairs.
// The fnAttachParts test works without the fixture, on a hand-made clone.
std::vector<std::string> fnChildNames(const Scene_CNode& _roNode)
{
    std::vector<std::string> vecNames;
    for (int i = 0; i < _roNode.GetChildCount(); ++i)
        vecNames.push_back(_roNode.GetAt(i)->GetName());
    return vecNames;
}

// Measures in the ground plane and ignores height: points at y 4.5 and -4.5 with the same x give
// 9.
float fnWidth(const RoadBuilder_tdPair& _roPair)
{
    return std::hypot(_roPair.first.x - _roPair.second.x, _roPair.first.y - _roPair.second.y);
}

// GoogleTest makes a new fixture for each test, so a test may detach or add blocs in m_oLibrary
// without changing what the next one sees.
class RoadModulesSceneTest : public ::testing::Test
{
protected:
    RoadModulesSceneTest()
    {
        // Types 0 and 2 get a bloc. Type 1 is left out on purpose: the missing bloc test needs a
        // type that the library does not hold.
        m_oLibrary.m_mapRoads[0] = fnRoadBloc("Nationale", 9.0f, false);
        m_oLibrary.m_mapRoads[2] = fnRoadBloc("Locale", 6.5f, false);
        m_oLibrary.m_spPave = new Scene_CNode();
        m_oLibrary.m_spPave->SetName("Pave");
        m_oLibrary.m_spPave->AttachChild(fnPlateBloc("loop", 6.5f, 40.0f, 2));
        m_oLibrary.m_spPave->AttachChild(fnPlateBloc("loop_High", 6.5f, 40.0f, 8));
        // The cobbled plates get their own names because the tests tell clones apart by name.
        // Under the name "loop_shape" a cobbled module could not be told from a plain one.
        m_oLibrary.m_spPave->GetAt(0)->AsNode()->GetAt(0)->SetName("pave_shape");
        m_oLibrary.m_spPave->GetAt(1)->AsNode()->GetAt(0)->SetName("pave_High_shape");
    }
    // The list of created blocs is static and outlives the fixture, so it is emptied here to keep
    // one test's blocs out of the next.
    ~RoadModulesSceneTest() override { CBlocManager::GetCreatedBlocs().clear(); }

    TestBlocLibrary m_oLibrary;
};

} // namespace

TEST_F(RoadModulesSceneTest, AStraightSectionIsAChainOfLowModules)
{
    // An empty bend makes the section straight. It runs along x, so x measures the distance along
    // the road and y the distance from its axis.
    Scene_TPointer<RoadBuilder> spSection = fnSection(0, {}, fnProfile(100.0f));
    Scene_TPointer<Scene_CNode> spRoad = new Scene_CNode();
    RoadBuilderScene::fnBuildModules(*spSection, spRoad.get(), nullptr, m_oLibrary, 0, false, false, 0);
    // The 100 units are shared by three modules, about 33.3 each if equal, while 40 units give one
    // module and 400 give ten in the tests below.
    EXPECT_EQ(fnChildNames(*spRoad), (std::vector<std::string>(3, "loop_shape")));
    // 10 pairs a module, 11 for the last, at the road's own width.
    ASSERT_EQ(spSection->m_vecAreas.size(), 31u);
    for (const RoadBuilder_tdPair& roPair : spSection->m_vecAreas)
        EXPECT_NEAR(fnWidth(roPair), 9.0f, 0.05f);
    EXPECT_NEAR(spSection->m_vecAreas.front().first.x, 0.0f, 0.1f);
    EXPECT_NEAR(spSection->m_vecAreas.back().first.x, 100.0f, 0.5f);

    // The modules cover the road end to end: their vertices span x from 0 to 100.
    float fMin = 1e9f, fMax = -1e9f;
    // Positions are read straight from the model data and compared with road coordinates, so this
    // holds only if the clones' vertices themselves are moved along the road. A placement left in
    // a node transform would fail here.
    for (int i = 0; i < spRoad->GetChildCount(); ++i)
        for (const Scene_CPoint3& roPoint : spRoad->GetAt(i)->AsGeometry()->GetModelData()->m_vecPositions)
        {
            fMin = std::min(fMin, roPoint.x);
            fMax = std::max(fMax, roPoint.x);
            // Half the road's width is 4.5, and 0.05 is left for rounding.
            EXPECT_LE(std::fabs(roPoint.y), 4.55f);
        }
    EXPECT_NEAR(fMin, 0.0f, 0.1f);
    EXPECT_NEAR(fMax, 100.0f, 0.5f);
}

TEST_F(RoadModulesSceneTest, AModuleTurning60DegreesUsesTheHighTessellation)
{
    // Radius is arc length divided by angle: 40 / 1.0472 gives about 38.2. The bend is then as
    // long as the 40 unit profile, and the whole 60 degrees fall on one module.
    const float fRadius = 40.0f / (std::numbers::pi_v<float> / 3.0f);
    Scene_TPointer<RoadBuilder> spSection = fnSection(0, fnArc(fRadius, 60.0f, 7), fnProfile(40.0f));
    Scene_TPointer<Scene_CNode> spRoad = new Scene_CNode();
    RoadBuilderScene::fnBuildModules(*spSection, spRoad.get(), nullptr, m_oLibrary, 0, false, false, 0);
    EXPECT_EQ(fnChildNames(*spRoad), std::vector<std::string>{"loop_High_shape"});
    // At 10 pairs a module plus the closing one, a single low module would leave 11. The high one
    // leaves 40 plus 1.
    EXPECT_EQ(spSection->m_vecAreas.size(), 41u);
}

TEST_F(RoadModulesSceneTest, TownSidesWidenTheirPairsOnlyWithTheCityOption)
{
    // The inner width is the road's 9 plus a margin for each town side: 5 a side for kinds 3 and
    // 4, so 9 + 5 + 5 = 19 or 9 + 5 = 14, and 1.5 a side for kind 2, so 9 + 3 = 12.
    struct
    {
        const char* m_szCase;
        int m_iCity;
        bool m_bLeft, m_bRight;
        int m_iTownKind;
        float m_fInner; // the width of the pairs inside the chain
    } aCases[] = {
        {"town, both sides", 1, true, true, 3, 19.0f},
        {"village, both sides", 1, true, true, 2, 12.0f},
        {"town, left side", 1, true, false, 4, 14.0f},
        {"field", 1, false, false, 0, 9.0f},
        {"city option off", 0, true, true, 5, 9.0f},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        // A named object, so that it lives until the end of the case and spans the build below.
        CityOption oCity(roCase.m_iCity);
        Scene_TPointer<RoadBuilder> spSection = fnSection(0, {}, fnProfile(100.0f));
        // Both nodes are null: the pairs must be written even when no geometry is wanted.
        RoadBuilderScene::fnBuildModules(*spSection, nullptr, nullptr, m_oLibrary, 0, roCase.m_bLeft, roCase.m_bRight,
                                         roCase.m_iTownKind);
        ASSERT_EQ(spSection->m_vecAreas.size(), 31u);
        // The chain's two ends keep the road's width.
        EXPECT_NEAR(fnWidth(spSection->m_vecAreas.front()), 9.0f, 0.05f);
        EXPECT_NEAR(fnWidth(spSection->m_vecAreas.back()), 9.0f, 0.05f);
        // Starts at 1 and stops one short of the last pair, as the two ends were checked above.
        // Writing i + 1 avoids subtracting from an unsigned size.
        for (std::size_t i = 1; i + 1 < spSection->m_vecAreas.size(); ++i)
            EXPECT_NEAR(fnWidth(spSection->m_vecAreas[i]), roCase.m_fInner, 0.05f) << i;
    }
}

TEST_F(RoadModulesSceneTest, BothTownSidesTakeTheCityLoopWhenTheBlocHasOne)
{
    for (bool bHasCity : {true, false})
    {
        SCOPED_TRACE(bHasCity);
        // Replaces the fixture's bloc in each round, so that the same section is built with and
        // without a city loop of its own.
        m_oLibrary.m_mapRoads[0] = fnRoadBloc("Nationale", 9.0f, bHasCity);
        Scene_TPointer<RoadBuilder> spSection = fnSection(0, {}, fnProfile(40.0f));
        Scene_TPointer<Scene_CNode> spRoad = new Scene_CNode();
        RoadBuilderScene::fnBuildModules(*spSection, spRoad.get(), nullptr, m_oLibrary, 0, true, true, 3);
        ASSERT_EQ(spRoad->GetChildCount(), 1);
        // Without its own, the town variant is a copy of "loop".
        EXPECT_EQ(spRoad->GetAt(0)->GetName(), bHasCity ? "loop_city_shape" : "loop_shape");
        // The two loops differ in vertex count, which shows that the geometry itself was chosen
        // and not merely its name.
        EXPECT_EQ(spRoad->GetAt(0)->AsGeometry()->GetModelData()->GetVertexCount(), bHasCity ? 10 : 6);
    }
}

TEST_F(RoadModulesSceneTest, ALocaleRoadTakesCobbledModulesInItsPavementRanges)
{
    Scene_TPointer<RoadBuilder> spSection = fnSection(2, {}, fnProfile(400.0f));
    // Fractions of the section's length. With ten modules of 40 units, module 3 starts at 0.3 and
    // module 4 at 0.4, and these two become cobbled.
    spSection->m_vecPavementFractions = {{0.3f, 0.5f}};
    Scene_TPointer<Scene_CNode> spRoad = new Scene_CNode();
    RoadBuilderScene::fnBuildModules(*spSection, spRoad.get(), nullptr, m_oLibrary, 2, false, false, 0);
    std::vector<std::string> vecExpected(10, "loop_shape");
    vecExpected[3] = vecExpected[4] = "pave_shape";
    EXPECT_EQ(fnChildNames(*spRoad), vecExpected);
    // The build rewrites the range in place: its start stays at 0.3 and its end moves from 0.5 to
    // 0.6, where module 6 starts. Code that reads the fractions after the build sees these values,
    // not the ones it set.
    ASSERT_EQ(spSection->m_vecPavementFractions.size(), 1u);
    EXPECT_NEAR(spSection->m_vecPavementFractions[0].first, 0.3f, 1e-5f);
    EXPECT_NEAR(spSection->m_vecPavementFractions[0].second, 0.6f, 1e-5f);
}

TEST_F(RoadModulesSceneTest, MissingBlocsAreReportedAndLeftOutButThePairsStay)
{
    {
        // Created before the build so that it can catch its report. Each block has its own, which
        // keeps the first message out of the second check.
        RouteReports oReports;
        Scene_TPointer<RoadBuilder> spSection = fnSection(1, {}, fnProfile(100.0f));
        Scene_TPointer<Scene_CNode> spRoad = new Scene_CNode();
        RoadBuilderScene::fnBuildModules(*spSection, spRoad.get(), nullptr, m_oLibrary, 1, false, false, 0);
        EXPECT_TRUE(oReports.m_fn_bRaised("road bloc of type 1 not found"));
        EXPECT_EQ(spRoad->GetChildCount(), 0);
        // Same count as for a type whose bloc exists: the pairs come from the section and do not
        // depend on the bloc.
        EXPECT_EQ(spSection->m_vecAreas.size(), 31u);
    }
    {
        RouteReports oReports;
        m_oLibrary.m_mapRoads[0]->DetachChildAt(1); // "loop_High"
        const float fRadius = 40.0f / (std::numbers::pi_v<float> / 3.0f);
        Scene_TPointer<RoadBuilder> spSection = fnSection(0, fnArc(fRadius, 60.0f, 7), fnProfile(40.0f));
        Scene_TPointer<Scene_CNode> spRoad = new Scene_CNode();
        RoadBuilderScene::fnBuildModules(*spSection, spRoad.get(), nullptr, m_oLibrary, 0, false, false, 0);
        EXPECT_TRUE(oReports.m_fn_bRaised("bloc loop_High not found"));
        // The low "loop" is still in the bloc, but it does not stand in for the missing high one.
        EXPECT_EQ(spRoad->GetChildCount(), 0);
        EXPECT_EQ(spSection->m_vecAreas.size(), 41u);
    }
}

TEST(RoadBuilderSceneParts, APartKeepsItsWorldPlacementUnderItsNewParent)
{
    Scene_TPointer<Scene_CNode> spClone = fnPlateBloc("piece", 2.0f, 2.0f, 1);
    spClone->GetAt(0)->SetTranslate({1.0f, 0.5f, 0.25f});
    spClone->GetAt(0)->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(0.3f));
    spClone->GetAt(0)->SetScale(1.5f);
    spClone->SetTranslate({10.0f, -4.0f, 2.0f});
    spClone->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(1.2f));
    spClone->SetScale(2.0f);
    // World placements are computed by Update, so it must run before they are read below.
    spClone->Update();
    // This reference keeps the part alive while it changes parents.
    Scene_TPointer<Scene_CObject> spPart = spClone->GetAt(0);
    // Taken by value, because attaching the part elsewhere changes the placement it would refer
    // to.
    const Scene_CPoint3 oWorld = spPart->GetWorldTranslate();
    const Scene_CMatrix3 oWorldRotate = spPart->GetWorldRotate();

    Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
    RoadBuilderScene::fnAttachParts(*spParent, *spClone);
    EXPECT_EQ(spClone->GetChildCount(), 0);
    ASSERT_EQ(spParent->GetChildCount(), 1);
    spParent->Update();
    const Scene_CPoint3& roMoved = spParent->GetAt(0)->GetWorldTranslate();
    EXPECT_NEAR(roMoved.x, oWorld.x, 1e-4f);
    EXPECT_NEAR(roMoved.y, oWorld.y, 1e-4f);
    EXPECT_NEAR(roMoved.z, oWorld.z, 1e-4f);
    // The clone's scale times the part's own: 2.0 * 1.5 = 3.0.
    EXPECT_FLOAT_EQ(spParent->GetAt(0)->GetWorldScale(), 3.0f);
    const Scene_CPoint3 oAxis(1.0f, 0.0f, 0.0f);
    // Rotations are compared by turning the x axis with both. The two turns are about z, 1.2 + 0.3
    // = 1.5 radians, so x and y are enough to tell them apart.
    const Scene_CPoint3 oTurned = spParent->GetAt(0)->GetWorldRotate() * oAxis;
    const Scene_CPoint3 oExpected = oWorldRotate * oAxis;
    EXPECT_NEAR(oTurned.x, oExpected.x, 1e-5f);
    EXPECT_NEAR(oTurned.y, oExpected.y, 1e-5f);
}

TEST_F(RoadModulesSceneTest, TheCountrySidesBanksAlsoGoToTheTransition)
{
    Scene_CNode* poLoop = m_oLibrary.m_mapRoads[0]->GetAt(0)->AsNode();
    for (const char* szSide : {"ga", "dr"})
    {
        // Both banks lie in the same place, so the side can be told only from the "ga" or "dr" in
        // their names.
        Scene_CTriShape* poBank = fnPlate(std::string("bank_") + szSide, -8.0f, -4.5f, -20.0f, 20.0f, 1);
        poBank->SetMaterialName(std::string("N_berge_") + szSide);
        poLoop->AttachChild(poBank);
    }
    Scene_TPointer<RoadBuilder> spSection = fnSection(0, {}, fnProfile(100.0f));
    Scene_TPointer<Scene_CNode> spRoad = new Scene_CNode();
    Scene_TPointer<Scene_CNode> spTransition = new Scene_CNode();
    // A town on the left: only the right bank is the country's.
    RoadBuilderScene::fnBuildModules(*spSection, spRoad.get(), spTransition.get(), m_oLibrary, 0, true, false, 3);
    EXPECT_EQ(fnChildNames(*spTransition), (std::vector<std::string>(3, "bank_dr")));
    // Three modules with three geometries each, the surface and two banks. The right bank is
    // therefore copied to the transition and stays under the road as well.
    EXPECT_EQ(spRoad->GetChildCount(), 9);
}
