// The town blocs of a section: village rows and their low-detail footprints, town buildings,
// street pieces, and the same node trees from the same generators.
#include "RoadsTestSupport.h"

#include "world/roads/RoadBuilderScene.h"

#include <gtest/gtest.h>

namespace {

class RoadTownSceneTest : public ::testing::Test
{
protected:
    RoadTownSceneTest()
    {
        RoadBuilder_InitRandom();
        m_oLibrary.m_aspStreets = {fnPlateBloc("streeta", 4.0f, 4.0f, 1), fnPlateBloc("street", 4.0f, 4.0f, 1),
                                   fnPlateBloc("streetb", 4.0f, 4.0f, 1)};
    }
    ~RoadTownSceneTest() override { RoadBuilder_fnDeleteRandom(); }

    // A village row on the left of a section along x of that length.
    void m_fn_vBuildRow(float _fLength, int _iSide = 0)
    {
        // A new section and new parent nodes for each call, so that rows from an earlier call in
        // the same test are not counted again.
        m_spSection = fnSection(0, {}, fnProfile(_fLength));
        m_spDetailed = new Scene_CNode();
        m_spLowDetail = new Scene_CNode();
        RoadBuilder_SBuildingRequest oRequest;
        RoadBuilderScene::fnBuildBuildingRow(*m_spSection, m_spDetailed.get(), m_spLowDetail.get(), m_oLibrary, oRequest, 6.0f,
                                             0.0f, 0.0f, _iSide);
    }

    // The x of every street piece's vertices, per piece.
    static std::pair<float, float> s_fn_oSpan(const Scene_CObject& _roPiece)
    {
        const Scene_CNode* poNode = const_cast<Scene_CObject&>(_roPiece).AsNode();
        float fMin = 1e9f, fMax = -1e9f;
        for (const Scene_CPoint3& roPoint : poNode->GetAt(0)->AsGeometry()->GetModelData()->m_vecPositions)
        {
            fMin = std::min(fMin, roPoint.x);
            fMax = std::max(fMax, roPoint.x);
        }
        return {fMin, fMax};
    }

    TestBlocLibrary m_oLibrary;
    Scene_TPointer<RoadBuilder> m_spSection;
    Scene_TPointer<Scene_CNode> m_spDetailed;
    Scene_TPointer<Scene_CNode> m_spLowDetail;
};

} // namespace

TEST_F(RoadTownSceneTest, AVillageRowFillsItsSideExactly)
{
    CityOption oCity;
    // Both buildings are 20 long, so the arithmetic below holds whichever the library picks.
    m_oLibrary.m_vecBuildings = {fnBuilding("village_a", 20.0f, 0), fnBuilding("village_b", 20.0f, 0)};
    // For 45, two buildings fill 40 and the remaining 5 is under half a building, so the two are
    // stretched by 45 / 40 and the first ends at 22.5. For 55, the remaining 15 is over half, so a
    // third is added and the 60 is compressed by 55 / 60: the first ends at about 18.3.
    const struct
    {
        float m_fLength;
        int m_iBuildings;
        float m_fFirstEnd; // where the first building's frontage ends
    } aCases[] = {
        {45.0f, 2, 20.0f * 45.0f / 40.0f}, // stretched: the third would not half fit
        {55.0f, 3, 20.0f * 55.0f / 60.0f}, // compressed: the third more than half fits
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_fLength);
        m_fn_vBuildRow(roCase.m_fLength);
        EXPECT_EQ(m_spDetailed->GetChildCount(), roCase.m_iBuildings);
        ASSERT_EQ(m_spLowDetail->GetChildCount(), roCase.m_iBuildings);
        // Five 4-unit quads a building, in the strip points and in its low-detail shape.
        ASSERT_EQ(m_spSection->m_vecStripPoints.size(), static_cast<std::size_t>(roCase.m_iBuildings) * 20u);
        // The section's own m_fCentreLength may differ slightly from the requested length, so the
        // expected end is scaled to the length the row really fills.
        const float fScale = m_spSection->m_fCentreLength / roCase.m_fLength;
        // Each building adds five quads of four points. Index 18 = 4 * 4 + 2 is the third corner
        // of the first building's last quad, at the far end of its frontage.
        EXPECT_NEAR(m_spSection->m_vecStripPoints[18].x, roCase.m_fFirstEnd * fScale, 0.2f);
        EXPECT_NEAR(m_spSection->m_vecStripPoints.back().x, m_spSection->m_fCentreLength, 0.2f);
        // The frontage stands at the lateral offset on the left, the depth 32 behind it.
        EXPECT_NEAR(m_spSection->m_vecStripPoints[1].y, 6.0f, 0.05f);
        EXPECT_NEAR(m_spSection->m_vecStripPoints[0].y, 38.0f, 0.05f);
    }
    // The row on side 1 is mirrored across the centre line: the same offset of 6 appears with the
    // opposite sign.
    m_fn_vBuildRow(45.0f, 1);
    EXPECT_NEAR(m_spSection->m_vecStripPoints[1].y, -6.0f, 0.05f);
}

TEST_F(RoadTownSceneTest, TheLowDetailMeshIsDarkQuadsOfTwoTriangles)
{
    Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
    const std::vector<Scene_CPoint3> vecQuads = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {400, 800, 1}, {404, 800, 1}, {404, 804, 1}, {400, 804, 1}};
    RoadBuilderScene::fnBuildLowDetailMesh(spParent.get(), vecQuads);
    ASSERT_EQ(spParent->GetChildCount(), 1);
    const auto* poData = dynamic_cast<const Scene_CTriShapeData*>(spParent->GetAt(0)->AsGeometry()->GetModelData());
    ASSERT_NE(poData, nullptr);
    EXPECT_EQ(poData->m_vecPositions, vecQuads);
    // Each quad 0-1-2-3 is cut along the diagonal from 1 to 3, and both triangles keep the same
    // winding. The second quad repeats the pattern with 4 added to each index.
    const std::vector<std::array<std::uint16_t, 3>> vecTriangles = {{0, 1, 3}, {3, 1, 2}, {4, 5, 7}, {7, 5, 6}};
    EXPECT_EQ(poData->GetTriangles(), vecTriangles);
    ASSERT_EQ(poData->m_vecUVSets.size(), 1u);
    // Texture coordinates are the position divided by 400: point 4 at (400, 800) gives (1, 2).
    EXPECT_FLOAT_EQ(poData->m_vecUVSets[0][4].u, 1.0f);
    EXPECT_FLOAT_EQ(poData->m_vecUVSets[0][4].v, 2.0f);
    for (const Scene_CColor& roColor : poData->m_vecColors)
        EXPECT_EQ(roColor, (Scene_CColor{0.0f, 0.0f, 0.0f, 1.0f}));
}

// Triangle indices are 16 bits wide, so a mesh must not outgrow them. The list is two whole quads
// longer than the limit: the first mesh is filled to the limit and the remaining 8 points go into
// a second one.
TEST_F(RoadTownSceneTest, ALowDetailMeshNeverWrapsItsVertexCount)
{
    const std::size_t uiCount = RoadBuilderScene::s_iMaxLowDetailVertices + 8;
    std::vector<Scene_CPoint3> vecQuads(uiCount, Scene_CPoint3(1.0f, 2.0f, 0.0f));
    Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
    RoadBuilderScene::fnBuildLowDetailMesh(spParent.get(), vecQuads);
    ASSERT_EQ(spParent->GetChildCount(), 2);
    EXPECT_EQ(spParent->GetAt(0)->AsGeometry()->GetModelData()->GetVertexCount(), RoadBuilderScene::s_iMaxLowDetailVertices);
    EXPECT_EQ(spParent->GetAt(1)->AsGeometry()->GetModelData()->GetVertexCount(), 8);

    // A list that is empty or not of whole quads is reported; its whole quads are kept.
    RouteReports oReports;
    Scene_TPointer<Scene_CNode> spOther = new Scene_CNode();
    RoadBuilderScene::fnBuildLowDetailMesh(spOther.get(), {});
    // Six points hold one whole quad and two points over, so a mesh of 4 vertices is built and the
    // rest dropped. The empty list builds no mesh, hence the single child.
    RoadBuilderScene::fnBuildLowDetailMesh(spOther.get(), std::vector<Scene_CPoint3>(6));
    EXPECT_EQ(oReports.m_fn_uiCount(), 2u);
    EXPECT_TRUE(oReports.m_fn_bRaised("bad quads to create City Lod"));
    ASSERT_EQ(spOther->GetChildCount(), 1);
    EXPECT_EQ(spOther->GetAt(0)->AsGeometry()->GetModelData()->GetVertexCount(), 4);
}

TEST_F(RoadTownSceneTest, TownBuildingsComeInRunsLimitedByTheSlope)
{
    CityOption oCity;
    m_oLibrary.m_vecBuildings = {fnBuilding("city_a", 0.0f, 1), fnBuilding("city_b", 0.0f, 1)};
    {
        // A flat 60-unit side: 10 modules of 6; the last two never left empty.
        Scene_TPointer<RoadBuilder> spSection = fnSection(0, {}, fnProfile(60.0f));
        Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
        RoadBuilderScene::fnBuildTownBuildings(*spSection, spParent.get(), m_oLibrary, 3, 2, 10.0f, 0.0f, 0.0f, 0);
        // The library logs the size limit of each request. At the end of the side two modules are
        // left, so the limits close with 2 and then 1.
        const std::vector<int>& rvecLimits = m_oLibrary.m_vecLimits;
        ASSERT_GE(rvecLimits.size(), 2u);
        EXPECT_EQ(rvecLimits[rvecLimits.size() - 2], 2);
        EXPECT_EQ(rvecLimits.back(), 1);
        EXPECT_EQ(spParent->GetChildCount(), static_cast<int>(rvecLimits.size()));
        EXPECT_LT(spParent->GetChildCount(), 10); // at least one gap between runs of 2 to 4
    }
    {
        // Slope 0.5: trunc(2 / 0.5 / 6) = 0, buildings of one module only.
        m_oLibrary.m_vecLimits.clear();
        Scene_TPointer<RoadBuilder> spSection = fnSection(0, {}, fnProfile(60.0f, 0.5f));
        Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
        RoadBuilderScene::fnBuildTownBuildings(*spSection, spParent.get(), m_oLibrary, 4, 2, 10.0f, 0.0f, 0.0f, 1);
        // Checked first, as the loop below would pass on an empty list without testing anything.
        ASSERT_FALSE(m_oLibrary.m_vecLimits.empty());
        for (int iLimit : m_oLibrary.m_vecLimits)
            EXPECT_EQ(iLimit, 1);
    }
}

// Two kinds of bad size end differently: a building without a size is reported and not placed,
// while a size below 1 is reported but a building still goes up. Each of these blocks has its own
// RouteReports, so a message counts only for its own case.
TEST_F(RoadTownSceneTest, TownBuildingsWithoutAGoodSizeAreReported)
{
    CityOption oCity;
    Scene_TPointer<RoadBuilder> spSection = fnSection(0, {}, fnProfile(36.0f));
    {
        RouteReports oReports;
        m_oLibrary.m_vecBuildings = {fnBuilding("city_nosize", 0.0f, 0)};
        Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
        RoadBuilderScene::fnBuildTownBuildings(*spSection, spParent.get(), m_oLibrary, 3, 2, 0.0f, 0.0f, 0.0f, 0);
        EXPECT_TRUE(oReports.m_fn_bRaised("building sans extra data size"));
        EXPECT_EQ(spParent->GetChildCount(), 0);
    }
    {
        RouteReports oReports;
        m_oLibrary.m_vecBuildings = {fnBuilding("city_zero", 0.0f, -2)};
        Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
        RoadBuilderScene::fnBuildTownBuildings(*spSection, spParent.get(), m_oLibrary, 3, 2, 0.0f, 0.0f, 0.0f, 0);
        EXPECT_TRUE(oReports.m_fn_bRaised("building size below 1"));
        EXPECT_GT(spParent->GetChildCount(), 0);
    }
    {
        // A chooser that gives nothing ends the row.
        m_oLibrary.m_vecBuildings.clear();
        Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
        RoadBuilderScene::fnBuildTownBuildings(*spSection, spParent.get(), m_oLibrary, 3, 2, 0.0f, 0.0f, 0.0f, 0);
        EXPECT_EQ(spParent->GetChildCount(), 0);
    }
}

TEST_F(RoadTownSceneTest, StreetsAreAFirstPieceMiddlePiecesAndALastPiece)
{
    CityOption oCity;
    Scene_TPointer<RoadBuilder> spSection = fnSection(0, {}, fnProfile(30.0f));
    const float C = spSection->m_fCentreLength;
    const struct
    {
        float m_fFree;
        std::vector<std::string> m_vecNames;
    } aCases[] = {
        {17.0f, {"streeta", "street", "street", "streetb"}},
        {5.0f, {"streeta"}},
        {1.9f, {}},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_fFree);
        Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
        // The end offset is chosen so that exactly m_fFree remains after the start offset of 6.5.
        // The expected counts fit m_fFree / 4 rounded to the nearest whole number: 17 / 4 = 4.25
        // gives 4, 5 / 4 = 1.25 gives 1, and 1.9 / 4 = 0.475 gives none.
        RoadBuilderScene::fnBuildStreetBlocs(*spSection, spParent.get(), 3, m_oLibrary, 1, 6.0f, 6.5f, C - 6.5f - roCase.m_fFree, 0,
                                             true);
        std::vector<std::string> vecNames;
        for (int i = 0; i < spParent->GetChildCount(); ++i)
            vecNames.push_back(spParent->GetAt(i)->GetName());
        EXPECT_EQ(vecNames, roCase.m_vecNames);
        if (roCase.m_fFree == 17.0f)
        {
            // Modules of 17 / 4 = 4.25 from the start offset.
            const auto [fMin, fMax] = s_fn_oSpan(*spParent->GetAt(1));
            // Child 1 is the second piece: it starts one module after the offset, at 10.75, and
            // ends at 15.
            EXPECT_NEAR(fMin, 6.5f + 4.25f, 0.05f);
            EXPECT_NEAR(fMax, 6.5f + 8.5f, 0.05f);
        }
    }
    RouteReports oReports;
    // Entry 1 is the middle piece. With 17 units free again there are four places, two of them for
    // middle pieces, so just the first and last piece remain.
    m_oLibrary.m_aspStreets[1] = nullptr;
    Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
    RoadBuilderScene::fnBuildStreetBlocs(*spSection, spParent.get(), 3, m_oLibrary, 1, 6.0f, 0.0f, C - 17.0f, 0, false);
    EXPECT_TRUE(oReports.m_fn_bRaised("street bloc not found"));
    EXPECT_EQ(spParent->GetChildCount(), 2);
}

TEST_F(RoadTownSceneTest, WithoutTheCityOptionNothingIsPlaced)
{
    CityOption oCity(0);
    // The library has a building to offer, so an empty result comes from the option and not from
    // an empty choice.
    m_oLibrary.m_vecBuildings = {fnBuilding("village_a", 20.0f, 1)};
    m_fn_vBuildRow(45.0f);
    EXPECT_EQ(m_spDetailed->GetChildCount(), 0);
    EXPECT_EQ(m_spLowDetail->GetChildCount(), 0);
    EXPECT_TRUE(m_spSection->m_vecStripPoints.empty());
    Scene_TPointer<Scene_CNode> spTown = new Scene_CNode();
    RoadBuilderScene::fnBuildTownBuildings(*m_spSection, spTown.get(), m_oLibrary, 3, 2, 10.0f, 0.0f, 0.0f, 0);
    RoadBuilderScene::fnBuildStreetBlocs(*m_spSection, spTown.get(), 3, m_oLibrary, 1, 6.0f, 0.0f, 0.0f, 0, false);
    EXPECT_EQ(spTown->GetChildCount(), 0);
    // No limit was logged, which shows that the library is not even asked for a town building.
    EXPECT_TRUE(m_oLibrary.m_vecLimits.empty());
}

namespace {

// Names, placements and vertices of a tree, in pre-order.
std::vector<std::string> fnDescribe(Scene_CObject& _roRoot)
{
    std::vector<std::string> vecLines;
    _roRoot.Walk([&vecLines](Scene_CObject& _roObject) {
        std::string strLine = _roObject.GetName();
        const Scene_CPoint3& roT = _roObject.GetTranslate();
        // std::to_string prints six decimals, so differences smaller than that do not show up in
        // the comparison.
        strLine += " " + std::to_string(roT.x) + " " + std::to_string(roT.y) + " " + std::to_string(roT.z);
        if (Scene_CGeometry* poGeometry = _roObject.AsGeometry())
        {
            strLine += " " + std::to_string(poGeometry->GetModelData()->GetVertexCount());
            for (const Scene_CPoint3& roPoint : poGeometry->GetModelData()->m_vecPositions)
                strLine += " " + std::to_string(roPoint.x) + "," + std::to_string(roPoint.y) + "," + std::to_string(roPoint.z);
        }
        vecLines.push_back(strLine);
        return true;
    });
    return vecLines;
}

} // namespace

TEST_F(RoadTownSceneTest, TheSameGeneratorsGiveTheSameTrees)
{
    CityOption oCity;
    m_oLibrary.m_mapRoads[0] = fnRoadBloc("Nationale", 9.0f, false);
    const auto fnBuild = [this]() {
        // Deleting and creating the generators anew restarts their sequences, and m_uiNext does
        // the same for the library's own choice. All must be reset, or the second tree would go on
        // from where the first left off.
        RoadBuilder_fnDeleteRandom();
        RoadBuilder_InitRandom();
        m_oLibrary.m_uiNext = 0;
        Scene_TPointer<RoadBuilder> spSection = fnSection(0, fnArc(120.0f, 90.0f, 9), fnProfile(190.0f, 0.02f));
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        spRoot->SetName("root");
        Scene_CNode* apParts[4];
        for (Scene_CNode*& rpoPart : apParts)
        {
            rpoPart = new Scene_CNode();
            spRoot->AttachChild(rpoPart);
        }
        RoadBuilderScene::fnBuildModules(*spSection, apParts[0], nullptr, m_oLibrary, 0, true, true, 3);
        m_oLibrary.m_vecBuildings = {fnBuilding("city_a", 0.0f, 2), fnBuilding("city_b", 0.0f, 1)};
        RoadBuilderScene::fnBuildTownBuildings(*spSection, apParts[1], m_oLibrary, 3, 2, 10.0f, 5.0f, 5.0f, 0);
        RoadBuilderScene::fnBuildStreetBlocs(*spSection, apParts[2], 3, m_oLibrary, 1, 6.0f, 5.0f, 5.0f, 1, true);
        // The town buildings are swapped for village ones with frontage lengths, because
        // fnBuildBuildingRow fills a side by length.
        m_oLibrary.m_vecBuildings = {fnBuilding("village_a", 20.0f, 0), fnBuilding("village_b", 15.0f, 0)};
        RoadBuilder_SBuildingRequest oRequest;
        // Both detail levels share one parent here, so the description takes in the detailed row
        // and the low-detail footprints alike.
        RoadBuilderScene::fnBuildBuildingRow(*spSection, apParts[3], apParts[3], m_oLibrary, oRequest, 6.0f, 5.0f, 5.0f, 1);
        return fnDescribe(*spRoot);
    };
    const std::vector<std::string> vecFirst = fnBuild();
    // Guards against an empty success: two trees with almost nothing in them would also be equal.
    EXPECT_GT(vecFirst.size(), 20u);
    EXPECT_EQ(fnBuild(), vecFirst);
}
