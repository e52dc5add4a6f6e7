// The banners of a section, the podium before the finish and the debug sprint markers.
#include "world/roads/RoadMarkBlocs.h"
#include "world/roads/StageFinishBlocs.h"

#include "scene/Stream.h"
#include "stage/route/SectionsTestSupport.h"
#include "world/roads/RoadsTestSupport.h"
#include "world/scenery/BuiltStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// A banner: a node with a plate and, when asked, its painted "ligne".
Scene_TPointer<Scene_CNode> fnBanner(const std::string& _strName, bool _bLine)
{
    // The plate's width of 10 is what the stretch of a mountain banner is measured against further
    // down.
    Scene_TPointer<Scene_CNode> spBanner = fnPlateBloc(_strName, 10.0f, 1.0f, 1);
    if (_bLine)
        spBanner->AttachChild(fnPlateBloc("ligne", 9.0f, 0.5f, 1));
    return spBanner;
}

// A section sprint of that type at a fraction.
Scene_TPointer<CStageSprint> fnSprintAt(const std::string& _strType, float _fFraction)
{
    // The type serves as the name too.
    return new CStageSprint(_strType, _strType, _fFraction);
}

// Compares component by component within 0.001; used for positions as well as directions.
void fnExpectDirection(const Scene_CPoint3& _roActual, const Scene_CPoint3& _roExpected)
{
    EXPECT_NEAR(_roActual.x, _roExpected.x, 1e-3f);
    EXPECT_NEAR(_roActual.y, _roExpected.y, 1e-3f);
    EXPECT_NEAR(_roActual.z, _roExpected.z, 1e-3f);
}

// Saves a node as a scene file below the test's folder (the data folder of these tests).
void fnWriteModel(const std::string& _strRelative, Scene_CNode* _poNode)
{
    // Saving needs the folders to be there; those that already exist are no problem.
    std::filesystem::create_directories(std::filesystem::path(_strRelative).parent_path());
    Scene_CStream oStream;
    oStream.InsertObject(_poNode);
    // A fatal check in a helper only leaves the helper: the calling test goes on, and later fails
    // for want of the model.
    ASSERT_TRUE(oStream.Save(_strRelative.c_str()));
}

// Race-path pairs every 2 units along +x, 10 wide, climbing _fSlope.
std::vector<CSplineSample> fnPairs(int _iCount, float _fSlope = 0.0f)
{
    // Pair i stands at x = 2i, the left edge at y = 5 and the right at y = -5. With a slope of
    // 0.1, pair 5 is at x = 10 and height 1. The 2 units are measured along x, not up the slope.
    std::vector<CSplineSample> vecPairs;
    for (int i = 0; i < _iCount; ++i)
    {
        const float x = 2.0f * static_cast<float>(i);
        vecPairs.push_back({{x, 5.0f, x * _fSlope}, {x, -5.0f, x * _fSlope}});
    }
    return vecPairs;
}

// Looks at direct children only and skips empty places.
int fnCountNamed(const Scene_CNode& _roNode, const std::string& _strName)
{
    int iCount = 0;
    for (int i = 0; i < _roNode.GetChildCount(); ++i)
        if (const Scene_CObject* poChild = _roNode.GetAt(i))
            iCount += poChild->GetName() == _strName ? 1 : 0;
    return iCount;
}

// Prepares the data path for tests that load models. The destructor puts the podium option back to
// 0 even when a failed ASSERT leaves the test early, so a choice made in one test cannot reach the
// next. The data path itself is not restored.
class DataFolder
{
public:
    DataFolder() { StageBuilder_SetDataPath(""); }
    ~DataFolder() { StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugPodium, 0); }
};

} // namespace

TEST(RoadMarkBlocs, BannersFaceAlongTheRoadWithTheirLineOnItsSlope)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    // A diagonal section (0.6, 0.8) climbing 10 %.
    Scene_TPointer<RoadBuilder> spSection = fnSection(0, {{0, 0, 0}, {60, 80, 0}}, fnProfile(100.0f, 0.1f));
    // Deliberately not in order of distance, so that list order and road order can be told apart.
    spSection->m_vecSprints = {fnSprintAt("sprint_bonif", 0.5f), fnSprintAt("mountain_1", 0.25f), fnSprintAt("mountain_4", 0.1f)};
    // This mark is the one that brings the "last_km" banner, placed after those of the sprints.
    spSection->fnAddMark(2, 0.75f, false);
    TestBlocLibrary oLibrary;
    oLibrary.m_mapBanners["sprint_bonif"] = fnBanner("Ban_bonif", true);
    oLibrary.m_mapBanners["mountain_1"] = fnBanner("Ban_mountain", false);
    oLibrary.m_mapBanners["last_km"] = fnBanner("DKM_a", false);

    // A value no fraction can have, so that an answer left unwritten shows.
    float fFraction = -1.0f;
    EXPECT_TRUE(RoadMarkBlocs::fnHasSprintBloc(*spSection, oLibrary, fFraction));
    // The first listed sprint with a banner answers, even though "mountain_1" at 0.25 comes
    // earlier on the road.
    EXPECT_EQ(fFraction, 0.5f);

    Scene_TPointer<Scene_CNode> spSprints = new Scene_CNode();
    RoadMarkBlocs::fnPlaceSprintBlocs(*spSection, *spStage, oLibrary, spSprints.get());
    // "mountain_4" has no bloc: three banners, in sprint then mark order.
    ASSERT_EQ(spSprints->GetChildCount(), 3);
    // Halfway along the 100 units from (0, 0) to (60, 80) is (30, 40), and 50 units at 10 % give a
    // height of 5.
    Scene_CObject& roBonus = *spSprints->GetAt(0);
    EXPECT_EQ(roBonus.GetName(), "Ban_bonif");
    EXPECT_NEAR(roBonus.GetTranslate().x, 30.0f, 0.5f);
    EXPECT_NEAR(roBonus.GetTranslate().y, 40.0f, 0.5f);
    EXPECT_NEAR(roBonus.GetTranslate().z, 5.0f, 0.5f);
    // The banner's y axis follows the road's heading but has no z: the banner stays upright on a
    // climb.
    fnExpectDirection(roBonus.GetRotate() * Scene_CPoint3(0, 1, 0), {0.6f, 0.8f, 0.0f});
    const Scene_CObject* poLine = roBonus.AsNode()->GetChildByName("ligne");
    ASSERT_NE(poLine, nullptr);
    const float fSlope = std::atan(0.1f);
    // The line's rotation is relative to its banner, which already has the heading, so only the
    // slope is left: y tilts up by atan(0.1) and x is 0.
    fnExpectDirection(poLine->GetRotate() * Scene_CPoint3(0, 1, 0), {0.0f, std::cos(fSlope), std::sin(fSlope)});
    // A mountain banner reaches across the road.
    const Scene_CObject& roMountain = *spSprints->GetAt(1);
    // Only x is stretched, to 1.12 times the road's width over the plate's 10: a road 10 wide
    // would give 1.12. The y axis keeps length 1.
    EXPECT_NEAR((roMountain.GetRotate() * Scene_CPoint3(1, 0, 0)).Length(), spSection->GetRoadWidth() * 1.12f / 10.0f, 1e-4f);
    EXPECT_NEAR((roMountain.GetRotate() * Scene_CPoint3(0, 1, 0)).Length(), 1.0f, 1e-4f);
    EXPECT_EQ(spSprints->GetAt(2)->GetName(), "DKM_a");
    // The "last_km" banner is turned but not stretched.
    EXPECT_NEAR((spSprints->GetAt(2)->GetRotate() * Scene_CPoint3(1, 0, 0)).Length(), 1.0f, 1e-4f);
    // A sprint type without a banner is passed over without a report.
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

TEST(RoadMarkBlocs, AFinishMonumentCarriesTheFinishAndACircuitsStartOnlyItsPlace)
{
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    Scene_TPointer<RoadBuilder> spSection = fnSection(0, {}, fnProfile(100.0f));
    spSection->m_vecSprints = {fnSprintAt("finish_classic", 0.9f), fnSprintAt("sprint_bonif", 0.2f)};
    // The last argument sets this start mark apart from the plain mark below: it leaves its
    // fraction in m_fStartFraction and gets no banner.
    spSection->fnAddMark(0, 0.3f, true);
    spSection->fnAddMark(2, 0.5f, false);
    TestBlocLibrary oLibrary;
    // "start" has a banner in the library, so its absence from the lists below cannot be put down
    // to a missing bloc.
    for (const char* szName : {"finish_classic", "sprint_bonif", "start", "last_km"})
        oLibrary.m_mapBanners[szName] = fnBanner(szName, false);

    // Each call fills a fresh node and returns the names in the order placed, so the two calls can
    // be compared without traces of each other.
    auto fnPlaced = [&](const CStageData& _roStage) {
        Scene_TPointer<Scene_CNode> spSprints = new Scene_CNode();
        RoadMarkBlocs::fnPlaceSprintBlocs(*spSection, _roStage, oLibrary, spSprints.get());
        std::vector<std::string> vecNames;
        for (int i = 0; i < spSprints->GetChildCount(); ++i)
            vecNames.push_back(spSprints->GetAt(i)->GetName());
        return vecNames;
    };
    EXPECT_EQ(fnPlaced(*spStage), (std::vector<std::string>{"finish_classic", "sprint_bonif", "last_km"}));
    EXPECT_FLOAT_EQ(spSection->m_fStartFraction, 0.3f);

    CRoad* poRoad = fnAddSectionRoad(*spStage, {{700, 0, 2}, {1000, 0, 3}});
    // The monument number has to be on the road node before fnLinkMonuments goes over the road.
    poRoad->fnGetNode(1)->fnSetMonument(1);
    spStage->fnLinkMonuments(*poRoad);
    // Without a linked finish monument the next check would only repeat the first placement.
    ASSERT_NE(spStage->fnGetFinishMonument(), 0);
    // The monument stands in for the "finish_classic" banner; the other two are placed as before.
    EXPECT_EQ(fnPlaced(*spStage), (std::vector<std::string>{"sprint_bonif", "last_km"}));

    // No sprint node, no banner; no banner of a kind, nothing for it.
    RoadMarkBlocs::fnPlaceSprintBlocs(*spSection, *spStage, oLibrary, nullptr);
    TestBlocLibrary oEmpty;
    float fFraction = -1.0f;
    EXPECT_FALSE(RoadMarkBlocs::fnHasSprintBloc(*spSection, oEmpty, fFraction));
    // On a false answer the fraction is left as it was.
    EXPECT_EQ(fFraction, -1.0f);
}

TEST(RoadMarkBlocs, ThePodiumStandsRightOfTheRoad27PairsBeforeTheEnd)
{
    DataFolder oData;
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    World_SBuiltStage oBuilt;
    fnWriteModel("Blocs/Podiums/Podium_Commun_Small.nif", fnPlateBloc("stage podium", 4.0f, 2.0f, 1));
    Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();

    // 27 pairs: too short, the model keeps its place.
    spStage->fnSetSpline(fnPairs(27));
    World_fnBuildPodium(*spStage, oBuilt, spParent.get());
    EXPECT_TRUE(oReports.m_fn_bRaised("Spline is too short to put podium : where is the arrival stage ?"));
    // Being too short does not drop the podium: it is loaded, renamed, attached and recorded, only
    // not moved.
    ASSERT_EQ(spParent->GetChildCount(), 1);
    EXPECT_EQ(spParent->GetAt(0)->GetName(), "IRC_podium");
    EXPECT_EQ(spParent->GetAt(0)->GetTranslate(), Scene_CPoint3(0, 0, 0));
    EXPECT_EQ(oBuilt.m_spPodiumNode.get(), spParent->GetAt(0));

    // 28 pairs climbing 10 %: from pairs 1 and 2, 85 % of the way to the right edge.
    spParent = new Scene_CNode();
    // 28 - 27 = 1, the first count for which the start index is not 0: pair 1 at x = 2 gives the
    // place, and pair 2 at x = 4 the direction.
    spStage->fnSetSpline(fnPairs(28, 0.1f));
    World_fnBuildPodium(*spStage, oBuilt, spParent.get());
    ASSERT_EQ(spParent->GetChildCount(), 1);
    Scene_CObject& roPodium = *spParent->GetAt(0);
    EXPECT_EQ(roPodium.GetName(), "IRC_podium");
    // Only the model's root gets the new name; the shape below keeps that of the file.
    EXPECT_EQ(roPodium.AsNode()->GetAt(0)->GetName(), "stage podium_shape");
    EXPECT_FALSE(roPodium.GetAppCulled());
    // Across the road: 0.15 * 5 - 0.85 * 5 = -3.5, on the right side. The height is pair 1's 0.2
    // plus a lift of 0.05.
    fnExpectDirection(roPodium.GetTranslate(), {2.0f, 0.15f * 5.0f - 0.85f * 5.0f, 0.2f + 0.05f});
    // Facing the race, tilted with the road.
    const float fSlope = std::atan(0.1f);
    // The model's front is its -y side. It points up the climb, and the model's z leans back by
    // the same angle, so the podium stands square on the road.
    fnExpectDirection(roPodium.GetRotate() * Scene_CPoint3(0, -1, 0), {std::cos(fSlope), 0.0f, std::sin(fSlope)});
    fnExpectDirection(roPodium.GetRotate() * Scene_CPoint3(0, 0, 1), {-std::sin(fSlope), 0.0f, std::cos(fSlope)});
    // Still the one report from the 27 pairs: 28 are enough.
    EXPECT_EQ(oReports.m_fn_uiCount("Spline is too short"), 1u);
}

TEST(RoadMarkBlocs, PodiumFilesByDebugOptionAndMissingOnes)
{
    DataFolder oData;
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    World_SBuiltStage oBuilt;
    spStage->fnSetSpline(fnPairs(40));
    fnWriteModel("Blocs/Podiums/A_podium.nif", fnPlateBloc("first", 4.0f, 2.0f, 1));
    fnWriteModel("Blocs/Podiums/B_podium.nif", fnPlateBloc("second", 4.0f, 2.0f, 1));
    std::string strName;
    // Counting starts at 0, so index 1 is the second file by name.
    EXPECT_TRUE(World_fnGetPodiumFileName(1, strName));
    EXPECT_EQ(strName, "B_podium.nif");

    // Option n picks file n - 1 in place of the stage's own: 2 gives index 1, B_podium.nif. With 0
    // the stage's name holds. With 5 there is no file 4, which is reported, and the stage's name
    // is used after all. This needs fewer than five files in the podium folder.
    const struct
    {
        int m_iDebug;
        std::string m_strPodium;
        const char* m_szShape; // null: no podium
        // Null means that reports are not looked at for the case, not that there must be none.
        const char* m_szReport;
    } aoCases[] = {
        {2, "Podium_Commun_Small.nif", "second_shape", nullptr},
        {0, "A_podium.nif", "first_shape", nullptr},
        {5, "A_podium.nif", "first_shape", "no podium file 4"},
        {0, "Missing.nif", nullptr, "Failed to load podium file Blocs\\Podiums\\Missing.nif"},
    };
    for (const auto& roCase : aoCases)
    {
        StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugPodium, roCase.m_iDebug);
        spStage->fnSetPodium(roCase.m_strPodium);
        // Cleared for each case; otherwise the podium of the case before would still be there when
        // the missing file is checked.
        oBuilt.m_spPodiumNode = nullptr;
        Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
        World_fnBuildPodium(*spStage, oBuilt, spParent.get());
        if (roCase.m_szReport != nullptr)
        {
            EXPECT_TRUE(oReports.m_fn_bRaised(roCase.m_szReport)) << roCase.m_szReport;
        }
        if (roCase.m_szShape == nullptr)
        {
            EXPECT_EQ(spParent->GetChildCount(), 0);
            EXPECT_EQ(oBuilt.m_spPodiumNode.get(), nullptr);
            // There is no child to look into, so the shape check below must be skipped.
            continue;
        }
        ASSERT_EQ(spParent->GetChildCount(), 1) << roCase.m_iDebug;
        EXPECT_EQ(spParent->GetAt(0)->AsNode()->GetAt(0)->GetName(), roCase.m_szShape);
    }

    // No parent, or a stage without its description: no podium.
    StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugPodium, 0);
    // A missing parent and a bare stage have messages of their own, and neither text contains the
    // other, so each check finds its own report.
    World_fnBuildPodium(*spStage, oBuilt, nullptr);
    EXPECT_TRUE(oReports.m_fn_bRaised("Failed to load podium root not valid"));
    CStageData oBare;
    Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
    World_fnBuildPodium(oBare, oBuilt, spParent.get());
    EXPECT_TRUE(oReports.m_fn_bRaised("Failed to load podium root xml not valid"));
    EXPECT_EQ(spParent->GetChildCount(), 0);
}

TEST(RoadMarkBlocs, PlacementOfAVerticalDirectionOnlyTranslates)
{
    Scene_CPoint3 oPosition;
    // Starts with x and y swapped, so that a rotation left untouched would fail the last check.
    Scene_CMatrix3 oRotation({0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    // A direction straight up has no heading to turn to, so the rotation is set to the default
    // matrix. The 0.05 is added to the height: 3 becomes 3.05.
    World_fnComputePlacement(oPosition, oRotation, {1, 2, 3}, {0, 0, 1}, 0.05f, 0.0f, 0.0f);
    EXPECT_EQ(oPosition, Scene_CPoint3(1, 2, 3.05f));
    EXPECT_EQ(oRotation, Scene_CMatrix3());
}

TEST(RoadMarkBlocs, DebugConesMarkEverySprintAndTheStartLine)
{
    DataFolder oData;
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText(R"(<sprint type="mountain_2" name="Col"/><sprint type="finish_classic" name="F"/>)"));
    // Two sprints are passed in and three come out: the stage text brings one itself.
    ASSERT_EQ(spStage->fnGetNumSprint(), 3);
    // 20 pairs reach from x = 0 to x = 38, the limit used at the end of the test.
    spStage->fnSetSpline(fnPairs(20, 0.1f));
    const float afDistances[] = {10.0f, 13.0f, 25.0f};
    for (int i = 0; i < 3; ++i)
        spStage->fnGetSprint(i)->fnSetSplineDistance(afDistances[i]);

    // Without the cone model: nothing, and no harm.
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    World_fnPlaceDebugSprintMarkers(*spStage, spRoot.get());
    EXPECT_EQ(spRoot->GetChildCount(), 0);

    fnWriteModel("StageEditor/cone.nif", fnPlateBloc("cone", 0.5f, 0.5f, 1));
    World_fnPlaceDebugSprintMarkers(*spStage, spRoot.get());
    // A cone on each edge for the three sprints makes six, and two more mark the start line.
    ASSERT_EQ(spRoot->GetChildCount(), 8);
    EXPECT_EQ(fnCountNamed(*spRoot, "debug"), 8);
    // Distance 10 is pair 5 exactly; 13 halfway between pairs 6 and 7.
    EXPECT_EQ(spRoot->GetAt(0)->GetTranslate(), spStage->fnGetSpline()[5].m_oLeft);
    EXPECT_EQ(spRoot->GetAt(1)->GetTranslate(), spStage->fnGetSpline()[5].m_oRight);
    // 13 / 2 = 6.5, so the cone lies midway between x = 12 and x = 14, at height 1.3.
    fnExpectDirection(spRoot->GetAt(2)->GetTranslate(), {13.0f, 5.0f, 1.3f});

    // A distance at or beyond the last pair gets no cones.
    spRoot = new Scene_CNode();
    // Pair 19 at x = 38 is the last and has no pair after it to go towards, so this sprint loses
    // its two cones: 8 - 2 = 6.
    spStage->fnGetSprint(2)->fnSetSplineDistance(38.0f);
    World_fnPlaceDebugSprintMarkers(*spStage, spRoot.get());
    EXPECT_EQ(spRoot->GetChildCount(), 6);
}

TEST(RoadMarkBlocs, TheBlocManagerAnswersTheBannersOfItsSprintLibrary)
{
    DataFolder oData;
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    for (const char* szName : {"Ban_col", "Arrivee_a_gantry"})
        spRoot->AttachChild(fnBanner(szName, false).get());
    // Saved before the manager is made, so the file is there whenever the library is read.
    fnWriteModel("Blocs/Sprints/bloc_sprints.nif", spRoot.get());
    CBlocManager oManager(nullptr);
    RoadBlocLibrary_CManager oLibrary(oManager);
    // Two questions for each name: whether the library knows it, and which banner it has for a
    // road type. "finish_classic" stays known for road type 1 although it has no banner there, so
    // a known name is no promise of a bloc.
    const struct
    {
        const char* m_szName;
        int m_iRoadType;
        bool m_bKnown;
        const char* m_szBloc; // null: none for that road type
    } aoCases[] = {
        {"sprint_bonif", 0, true, "Ban_col"},   {"mountain_hc", 2, true, "Ban_col"},
        {"finish_classic", 0, true, "Arrivee_a_gantry"}, {"finish_classic", 1, true, nullptr},
        {"last_km", 0, false, nullptr},         {"bogus", 0, false, nullptr},
    };
    for (const auto& roCase : aoCases)
    {
        EXPECT_EQ(oLibrary.IsDefaultBloc(roCase.m_szName), roCase.m_bKnown) << roCase.m_szName;
        const Scene_CNode* poBloc = oLibrary.GetRoadBloc(roCase.m_szName, roCase.m_iRoadType);
        // Null on either side becomes "none", so a missing bloc is compared as text and its name
        // is not asked for.
        EXPECT_EQ(poBloc != nullptr ? poBloc->GetName() : std::string("none"),
                  roCase.m_szBloc != nullptr ? roCase.m_szBloc : "none") << roCase.m_szName;
    }
}
