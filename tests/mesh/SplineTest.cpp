// The mesh spline: evaluation by fraction and by vertex, locators, typed locators and layers,
// the joining of two paths, its section of the mesh file (golden bytes, round trips, damaged
// sections) and the scene's share: locators from the meshes, skipped geometry, merges.
#include "MeshTestSupport.h"
#include "SplineTestSupport.h"

#include "mesh/Mesh.h"

#include <cmath>

namespace {

using SplineTest = MeshFixture;

// A path of three vertices with curved segments: P = (i, i², 0), B = (1, 2i + 1, 0), C = (0, 1, 0)
// on the first curve; the second curve 2 units further along z with B2 = (0, 0, 3).
void fnFillCurvedSpline(Msh_Spline& _roSpline)
{
    _roSpline.m_fn_vSetNumVertices(3);
    _roSpline.m_fn_vSetLength(30.0f);
    for (int i = 0; i < 3; ++i)
    {
        const float f = static_cast<float>(i);
        _roSpline.m_fn_poGetVertices()[i] = Basic_CVector(f, f * f, 0.0f);
        _roSpline.m_fn_poGetB()[i] = Basic_CVector(1.0f, 2.0f * f + 1.0f, 0.0f);
        _roSpline.m_fn_poGetC()[i] = Basic_CVector(0.0f, 1.0f, 0.0f);
        _roSpline.m_fn_poGetVertices2()[i] = Basic_CVector(f, f * f, 2.0f);
        _roSpline.m_fn_poGetB2()[i] = Basic_CVector(0.0f, 0.0f, 3.0f);
    }
}

// The section 4 of a saved scene, and its children's ids.
SChunkView fnSplineSection(const TPicBytes& _vecFile)
{
    for (const SChunkView& roSection : fnChildren(_vecFile, fnChunkAt(_vecFile, 0)))
        if (roSection.m_uiId == 4)
            return roSection;
    ADD_FAILURE() << "no spline section";
    return {};
}

TEST_F(SplineTest, EvaluationByFractionTakesTheSegmentOfTAndItsParameter)
{
    Msh_Spline oSpline(nullptr);
    fnFillCurvedSpline(oSpline);
    struct SCase
    {
        float m_fT;
        Basic_CVector m_oFirst;
        Basic_CVector m_oSecond;
        float m_fSlope;
    };
    // a = 2t: t = 0.25 is segment 0 at s = 0.5; t = 0.5 segment 1 at s = 0; t = 1 the last
    // vertex; beyond the path its ends.
    const SCase aoCases[] = {
        {0.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, 1.0f},
        {0.25f, {0.5f, 0.75f, 0.0f}, {0.0f, 0.0f, 3.5f}, 2.0f},
        {0.5f, {1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 2.0f}, 3.0f},
        {0.75f, {1.5f, 2.75f, 0.0f}, {1.0f, 1.0f, 3.5f}, 4.0f},
        {1.0f, {2.0f, 4.0f, 0.0f}, {2.0f, 4.0f, 2.0f}, 5.0f},
        {-3.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, 1.0f},
        {7.0f, {2.0f, 4.0f, 0.0f}, {2.0f, 4.0f, 2.0f}, 5.0f},
        {std::nanf(""), {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, 1.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_fT);
        Basic_CVector oFirst;
        Basic_CVector oSecond;
        oSpline.m_fn_vGetPoint(roCase.m_fT, &oSecond, &oFirst);
        EXPECT_EQ(oFirst, roCase.m_oFirst);
        EXPECT_EQ(oSecond, roCase.m_oSecond);
        EXPECT_FLOAT_EQ(oSpline.m_fn_fGetHeight(roCase.m_fT), roCase.m_oFirst.y);
        EXPECT_FLOAT_EQ(oSpline.m_fn_fGetSlope(roCase.m_fT), roCase.m_fSlope);
    }
    // Either output may be left out.
    Basic_CVector oOnly;
    oSpline.m_fn_vGetPoint(1.0f, nullptr, &oOnly);
    EXPECT_EQ(oOnly, Basic_CVector(2.0f, 4.0f, 0.0f));
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(SplineTest, TangentsAreUnitVectorsOfTheSegmentAndAVectorWithoutLengthWritesNothing)
{
    Msh_Spline oSpline(nullptr);
    fnFillCurvedSpline(oSpline);
    Basic_CVector oSecond;
    Basic_CVector oFirst;
    oSpline.m_fn_vGetTangents(0.5f, &oSecond, &oFirst);
    EXPECT_EQ(oSecond, Basic_CVector(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(oFirst.m_fn_fNorme(), 1.0f);
    EXPECT_FLOAT_EQ(oFirst.y / oFirst.x, 3.0f);

    oSpline.m_fn_poGetB2()[2] = Basic_CVector();
    Basic_CVector oKept(7.0f, 7.0f, 7.0f);
    oSpline.m_fn_vGetTangents(1.0f, &oKept, nullptr);
    EXPECT_EQ(oKept, Basic_CVector(7.0f, 7.0f, 7.0f));
}

TEST_F(SplineTest, VertexValuesAndTheirFaults)
{
    Msh_Spline oSpline(nullptr);
    fnFillFlatSpline(oSpline, 11, 100.0f, 3.0f);
    oSpline.m_fn_poGetB()[4].y = 2.0f;
    // Height change per unit of length: 2 × 10 / 100.
    EXPECT_FLOAT_EQ(oSpline.m_fn_fGetVertexSlope(4), 0.2f);
    EXPECT_FLOAT_EQ(oSpline.m_fn_fGetVertexSlope(3), 0.0f);
    EXPECT_FLOAT_EQ(oSpline.m_fn_fGetVertexWidth(4), g_fTestRoadWidth);
    EXPECT_FLOAT_EQ(oSpline.m_fn_fGetVertexHeight(10), 3.0f);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);

    EXPECT_EQ(oSpline.m_fn_fGetVertexHeight(11), 0.0f);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("wrong vertex 11/11"));
    m_oReports.m_fn_vClear();
    oSpline.m_fn_vSetLength(0.0f);
    EXPECT_EQ(oSpline.m_fn_fGetVertexSlope(4), 0.0f);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("spline without length"));

    // A spline without vertices evaluates to nothing.
    Msh_Spline oEmpty(nullptr);
    Basic_CVector oPoint(1.0f, 1.0f, 1.0f);
    oEmpty.m_fn_vGetPoint(0.5f, &oPoint, &oPoint);
    EXPECT_EQ(oPoint, Basic_CVector(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(oEmpty.m_fn_fGetHeight(1.0f), 0.0f);
}

TEST_F(SplineTest, LocatorsGrowSortAndReportWhatIsMisused)
{
    Msh_Spline oSpline(nullptr);
    EXPECT_EQ(oSpline.m_fn_pfGetLocators(), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("missing call m_fn_vSetNumLocators"));
    m_oReports.m_fn_vClear();

    oSpline.m_fn_vSetNumLocators(0);
    EXPECT_EQ(oSpline.m_fn_iGetNumLocators(), 0);
    oSpline.m_fn_vSetNumLocators(2);
    oSpline.m_fn_pfGetLocators()[0] = 9.0f;
    oSpline.m_fn_pfGetLocators()[1] = 4.0f;
    oSpline.m_fn_vAddLocator(6.0f);
    EXPECT_EQ(oSpline.m_fn_iGetNumLocators(), 3);
    oSpline.m_fn_vSortLocators();
    EXPECT_EQ(oSpline.m_fn_fGetLocator(0), 4.0f);
    EXPECT_EQ(oSpline.m_fn_fGetLocator(1), 6.0f);
    EXPECT_EQ(oSpline.m_fn_fGetLocator(2), 9.0f);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();

    EXPECT_EQ(oSpline.m_fn_fGetLocator(3), 0.0f);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("wrong index 3"));
    EXPECT_EQ(oSpline.m_fn_fGetLocator(-1), 0.0f);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("wrong index -1"));
    m_oReports.m_fn_vClear();
    oSpline.m_fn_vSetNumLocators(1);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("reallocation"));
    EXPECT_EQ(oSpline.m_fn_iGetNumLocators(), 1);
}

TEST_F(SplineTest, TypedLocatorsKeepTheirTypeAndSortByPosition)
{
    Msh_Spline oSpline(nullptr);
    EXPECT_EQ(oSpline.m_fn_iAddTypeLocator(50.0f, "sprint"), 0);
    EXPECT_EQ(oSpline.m_fn_iAddTypeLocator(20.0f, "climb"), 1);
    oSpline.m_fn_vSortLocators();
    EXPECT_STREQ(oSpline.m_fn_poGetTypeLocator(0)->GetType(), "climb");
    EXPECT_EQ(oSpline.m_fn_poGetTypeLocator(1)->GetPosition(), 50.0f);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();

    struct SCase
    {
        int m_iIndex;
        const char* m_szReport;
    };
    for (const SCase& roCase : {SCase{-1, "index must be positive"}, SCase{2, "index too large 2/2"}})
    {
        m_oReports.m_fn_vClear();
        EXPECT_EQ(oSpline.m_fn_poGetTypeLocator(roCase.m_iIndex), nullptr);
        EXPECT_TRUE(m_oReports.m_fn_bSaw(roCase.m_szReport)) << roCase.m_szReport;
    }
    m_oReports.m_fn_vClear();
    oSpline.m_fn_poGetTypeLocator(0)->SetType(nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("no type"));
    EXPECT_STREQ(oSpline.m_fn_poGetTypeLocator(0)->GetType(), "climb");
    oSpline.m_fn_vSetTypeLocator(0, 5.0f, "summit");
    EXPECT_TRUE(m_oReports.m_fn_bSaw("reallocation"));
    EXPECT_STREQ(oSpline.m_fn_poGetTypeLocator(0)->GetType(), "summit");

    Msh_Spline oSized(nullptr);
    oSized.m_fn_vSetNumTypeLocators(3);
    EXPECT_EQ(oSized.m_fn_iGetNumTypeLocators(), 3);
    EXPECT_EQ(oSized.m_fn_poGetTypeLocator(2)->GetType(), nullptr);
}

TEST_F(SplineTest, LayersAreFoundByExactNameAndSortTheirZones)
{
    Msh_Spline oSpline(nullptr);
    Msh_CSplineLayer* poPaved = oSpline.m_fn_poAddLayer("PAVES");
    oSpline.m_fn_poAddLayer("forest");
    EXPECT_EQ(oSpline.m_fn_poFindLayer("PAVES"), poPaved);
    EXPECT_EQ(oSpline.m_fn_poFindLayer("paves"), nullptr);
    EXPECT_EQ(oSpline.m_fn_poGetLayer(0), poPaved);
    for (const float fStart : {300.0f, 100.0f, 200.0f})
        poPaved->AddZone("cobbles")->SetStart(fStart);
    oSpline.m_fn_vSortAllZones();
    EXPECT_EQ(poPaved->GetZone(0)->GetStart(), 100.0f);
    EXPECT_EQ(poPaved->GetZone(2)->GetStart(), 300.0f);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();

    EXPECT_EQ(oSpline.m_fn_poGetLayer(2), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("layer incorrect 2>2"));
    EXPECT_EQ(poPaved->GetZone(3), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("wrong index 3/3"));
}

// Appending moves every position of the other path by this length, whether this path had
// locators or not; the joint vertex is shared.
TEST_F(SplineTest, AppendingJoinsTheVerticesAndMovesTheOtherPositionsByTheFirstLength)
{
    for (const bool bFirstHasLocators : {true, false})
    {
        SCOPED_TRACE(bFirstHasLocators ? "first with locators" : "first without locators");
        Msh_Spline oFirst(nullptr);
        fnFillStraightSpline(oFirst, 4, 30.0f, [](int i) { return static_cast<float>(i); });
        if (bFirstHasLocators)
            oFirst.m_fn_vAddLocator(5.0f);
        oFirst.m_fn_poAddLayer("PAVES")->AddZone("a")->SetEnd(10.0f);

        Msh_Spline oOther(nullptr);
        fnFillStraightSpline(oOther, 5, 40.0f, [](int i) { return 100.0f + static_cast<float>(i); });
        oOther.m_fn_vAddLocator(15.0f);
        Msh_CSplineLayerZone* poZone = oOther.m_fn_poAddLayer("PAVES")->AddZone("b");
        poZone->SetStart(1.0f);
        poZone->SetEnd(2.0f);
        oOther.m_fn_poAddLayer("forest")->AddZone("c")->SetStart(3.0f);

        oFirst.m_fn_vAppend(oOther);
        ASSERT_EQ(oFirst.m_fn_iGetNumVertices(), 8);
        EXPECT_FLOAT_EQ(oFirst.m_fn_fGetLength(), 70.0f);
        // Vertex 3 is the other's first.
        EXPECT_EQ(oFirst.m_fn_poGetVertices()[2].y, 2.0f);
        EXPECT_EQ(oFirst.m_fn_poGetVertices()[3].y, 100.0f);
        EXPECT_EQ(oFirst.m_fn_poGetVertices()[7].y, 104.0f);
        EXPECT_EQ(oFirst.m_fn_poGetVertices2()[7].z, g_fTestRoadWidth);

        ASSERT_EQ(oFirst.m_fn_iGetNumLocators(), bFirstHasLocators ? 2 : 1);
        EXPECT_EQ(oFirst.m_fn_fGetLocator(oFirst.m_fn_iGetNumLocators() - 1), 45.0f);
        const Msh_CSplineLayer* poPaved = oFirst.m_fn_poFindLayer("PAVES");
        ASSERT_EQ(poPaved->GetNumZones(), 2);
        EXPECT_EQ(poPaved->GetZone(1)->GetStart(), 31.0f);
        EXPECT_EQ(poPaved->GetZone(1)->GetEnd(), 32.0f);
        EXPECT_STREQ(poPaved->GetZone(1)->GetName(), "b");
        ASSERT_NE(oFirst.m_fn_poFindLayer("forest"), nullptr);
        EXPECT_EQ(oFirst.m_fn_poFindLayer("forest")->GetZone(0)->GetStart(), 33.0f);
    }
}

TEST_F(SplineTest, AppendingToAnEmptyPathTakesTheOtherAndAPathWithoutVerticesAddsNothing)
{
    Msh_Spline oEmpty(nullptr);
    Msh_Spline oOther(nullptr);
    fnFillStraightSpline(oOther, 5, 40.0f, [](int i) { return static_cast<float>(i); });
    oEmpty.m_fn_vAppend(oOther);
    EXPECT_EQ(oEmpty.m_fn_iGetNumVertices(), 5);
    EXPECT_EQ(oEmpty.m_fn_fGetLength(), 40.0f);

    Msh_Spline oNoVertex(nullptr);
    oNoVertex.m_fn_vSetLength(99.0f);
    oNoVertex.m_fn_vAddLocator(1.0f);
    oEmpty.m_fn_vAppend(oNoVertex);
    EXPECT_EQ(oEmpty.m_fn_iGetNumVertices(), 5);
    EXPECT_EQ(oEmpty.m_fn_fGetLength(), 40.0f);
    EXPECT_EQ(oEmpty.m_fn_iGetNumLocators(), 0);
}

TEST_F(SplineTest, ASplineWithOnlyVerticesWritesTheLengthAndTheSixVertexChunks)
{
    Msh_Scene oScene(&m_oBlock);
    fnFillFlatSpline(*oScene.GetSpline(), 3, 20.0f, 1.0f);
    const TPicBytes vecSaved = m_fn_vecSave(oScene);
    EXPECT_EQ(fnChildIds(vecSaved, fnSplineSection(vecSaved)),
              (std::vector<std::uint32_t>{81, 84, 86, 88, 85, 87, 89}));

    // A spline without vertex writes no section.
    Msh_Scene oEmpty(&m_oBlock);
    oEmpty.GetSpline()->m_fn_vSetLength(20.0f);
    EXPECT_EQ(m_fn_vecSave(oEmpty), CChunkBytes().m_fn_roOpen(0, "Mesh export v1.0").m_fn_roClose().m_vecBytes);
}

// The spline section written from the file's layout: a length, a layer of one zone, one
// locator, one typed locator and one vertex.
TEST_F(SplineTest, TheSplineSectionMatchesItsLayout)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Spline& roSpline = *oScene.GetSpline();
    roSpline.m_fn_vSetNumVertices(1);
    roSpline.m_fn_vSetLength(12.5f);
    Msh_CSplineLayerZone* poZone = roSpline.m_fn_poAddLayer("PAVES")->AddZone("Arenberg");
    poZone->SetStart(1.0f);
    poZone->SetEnd(2.0f);
    roSpline.m_fn_vAddLocator(3.0f);
    roSpline.m_fn_iAddTypeLocator(4.0f, "sprint");
    const float afVectors[6][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}};
    Basic_CVector* apoArrays[6] = {roSpline.m_fn_poGetVertices2(), roSpline.m_fn_poGetB2(), roSpline.m_fn_poGetC2(),
                                   roSpline.m_fn_poGetVertices(),  roSpline.m_fn_poGetB(),  roSpline.m_fn_poGetC()};
    for (int i = 0; i < 6; ++i)
        apoArrays[i][0] = Basic_CVector(afVectors[i][0], afVectors[i][1], afVectors[i][2]);

    CChunkBytes oBytes;
    oBytes.m_fn_roOpen(0, "Mesh export v1.0").m_fn_roOpen(4);
    oBytes.m_fn_roOpen(81).m_fn_roFloats({12.5f}).m_fn_roClose();
    oBytes.m_fn_roOpen(97).m_fn_roArray(1).m_fn_roOpen(1, "PAVES").m_fn_roOpen(2).m_fn_roArray(1);
    oBytes.m_fn_roOpen(16, "Arenberg").m_fn_roOpen(17).m_fn_roFloats({1.0f}).m_fn_roClose();
    oBytes.m_fn_roOpen(18).m_fn_roFloats({2.0f}).m_fn_roClose().m_fn_roClose();
    oBytes.m_fn_roArrayEnd().m_fn_roClose().m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    oBytes.m_fn_roOpen(90).m_fn_roArray(1).m_fn_roFloats({3.0f}).m_fn_roArrayEnd().m_fn_roClose();
    oBytes.m_fn_roOpen(96).m_fn_roArray(1).m_fn_roOpen(224, "sprint").m_fn_roFloats({4.0f}).m_fn_roClose();
    oBytes.m_fn_roArrayEnd().m_fn_roClose();
    const std::uint32_t auiIds[6] = {84, 86, 88, 85, 87, 89};
    for (int i = 0; i < 6; ++i)
    {
        oBytes.m_fn_roOpen(auiIds[i]).m_fn_roArray(1);
        oBytes.m_fn_roFloats({afVectors[i][0], afVectors[i][1], afVectors[i][2]}).m_fn_roArrayEnd().m_fn_roClose();
    }
    oBytes.m_fn_roClose().m_fn_roClose();
    EXPECT_EQ(m_fn_vecSave(oScene), oBytes.m_vecBytes);

    // Read back, the box is the first curve's vertex.
    Msh_Scene oLoaded(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oLoaded, oBytes.m_vecBytes), C_File_eError_OK);
    EXPECT_EQ(oLoaded.GetSpline()->m_fn_roGetMin(), Basic_CVector(10.0f, 11.0f, 12.0f));
    EXPECT_EQ(oLoaded.GetSpline()->m_fn_roGetMax(), Basic_CVector(10.0f, 11.0f, 12.0f));
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(SplineTest, AFullSplineSavesAndLoadsBackAlike)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Spline& roSpline = *oScene.GetSpline();
    fnFillStraightSpline(roSpline, 50, 490.0f, [](int i) { return static_cast<float>(i % 7); });
    roSpline.m_fn_vAddLocator(10.0f);
    roSpline.m_fn_vAddLocator(400.0f);
    roSpline.m_fn_iAddTypeLocator(250.0f, "summit");
    Msh_CSplineLayer* poLayer = roSpline.m_fn_poAddLayer("PAVES");
    poLayer->AddZone("one")->SetEnd(20.0f);
    poLayer->AddZone(nullptr)->SetStart(30.0f);
    roSpline.m_fn_poAddLayer("empty");
    m_fn_vCheckRoundTrips(oScene, [&](Msh_Scene& _roLoaded) {
        const Msh_Spline& roLoaded = *_roLoaded.GetSpline();
        ASSERT_EQ(roLoaded.m_fn_iGetNumVertices(), 50);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(roLoaded.m_fn_poGetVertices()[i], roSpline.m_fn_poGetVertices()[i]);
        EXPECT_EQ(roLoaded.m_fn_fGetLength(), 490.0f);
        EXPECT_EQ(roLoaded.m_fn_iGetNumLocators(), 2);
        EXPECT_EQ(roLoaded.m_fn_fGetLocator(1), 400.0f);
        ASSERT_EQ(roLoaded.m_fn_iGetNumLayers(), 2);
        EXPECT_TRUE(*roLoaded.m_fn_poGetLayer(0) == *poLayer);
        EXPECT_EQ(roLoaded.m_fn_poGetLayer(1)->GetNumZones(), 0);
        EXPECT_EQ(roLoaded.m_fn_roGetMax().y, 6.0f);
    });
}

// Static meshes mark a path without locators where they stand along x; a path that has
// locators keeps them.
TEST_F(SplineTest, ASceneWithAPathAndNoLocatorsLoadsWithTheMeshesAsLocators)
{
    for (const bool bOwnLocator : {false, true})
    {
        SCOPED_TRACE(bOwnLocator ? "own locator" : "no locator");
        Msh_Scene oScene(&m_oBlock);
        fnFillFlatSpline(*oScene.GetSpline(), 11, 100.0f, 0.0f);
        if (bOwnLocator)
            oScene.GetSpline()->m_fn_vAddLocator(42.0f);
        for (const float fX : {10.0f, 60.0f})
        {
            Msh_Mesh* poMesh = oScene.GetMesh(oScene.AddMesh("marker"));
            const float afPosition[3] = {fX, 0.0f, 7.0f};
            poMesh->SetPosition(afPosition);
        }
        m_fn_vecSave(oScene);
        Msh_Scene oLoaded(&m_oBlock);
        ASSERT_EQ(oLoaded.Load("saved.msh"), C_File_eError_OK);
        const Msh_Spline& roLoaded = *oLoaded.GetSpline();
        if (bOwnLocator)
        {
            ASSERT_EQ(roLoaded.m_fn_iGetNumLocators(), 1);
            EXPECT_EQ(roLoaded.m_fn_fGetLocator(0), 42.0f);
        }
        else
        {
            ASSERT_EQ(roLoaded.m_fn_iGetNumLocators(), 2);
            EXPECT_EQ(roLoaded.m_fn_fGetLocator(0), 10.0f);
            EXPECT_EQ(roLoaded.m_fn_fGetLocator(1), 60.0f);
        }
    }
}

TEST_F(SplineTest, SkippingTheGeometryReadsTheLengthAndTheLocatorsButNoVertex)
{
    Msh_Scene oScene(&m_oBlock);
    fnFillFlatSpline(*oScene.GetSpline(), 11, 100.0f, 0.0f);
    oScene.GetSpline()->m_fn_vAddLocator(30.0f);
    m_fn_vecSave(oScene);
    Msh_Scene oLoaded(&m_oBlock);
    oLoaded.SkipSplineGeometry();
    ASSERT_EQ(oLoaded.Load("saved.msh"), C_File_eError_OK);
    EXPECT_EQ(oLoaded.GetSpline()->m_fn_iGetNumVertices(), 0);
    EXPECT_EQ(oLoaded.GetSpline()->m_fn_fGetLength(), 100.0f);
    EXPECT_EQ(oLoaded.GetSpline()->m_fn_iGetNumLocators(), 1);
}

TEST_F(SplineTest, MergingScenesAppendsTheirPaths)
{
    Msh_Scene oScene(&m_oBlock);
    fnFillFlatSpline(*oScene.GetSpline(), 4, 30.0f, 0.0f);
    Msh_Scene oOther(&m_oBlock);
    fnFillFlatSpline(*oOther.GetSpline(), 5, 40.0f, 0.0f);
    oOther.GetSpline()->m_fn_vAddLocator(1.0f);
    oScene.Merge(oOther);
    EXPECT_EQ(oScene.GetSpline()->m_fn_iGetNumVertices(), 8);
    EXPECT_EQ(oScene.GetSpline()->m_fn_fGetLength(), 70.0f);
    EXPECT_EQ(oScene.GetSpline()->m_fn_fGetLocator(0), 31.0f);
}

// Damaged spline sections: vertex arrays that disagree drop the geometry and keep the rest; a
// count beyond its chunk refuses the file.
TEST_F(SplineTest, VertexArraysThatDisagreeDropTheGeometry)
{
    struct SCase
    {
        const char* m_szWhat;
        std::vector<std::uint32_t> m_vecCounts; // per chunk 84, 86, 88, 85, 87, 89; 0 leaves it out
    };
    const SCase aoCases[] = {
        {"one count differs", {2, 2, 2, 3, 2, 2}},
        {"one array missing", {2, 2, 0, 2, 2, 2}},
    };
    const std::uint32_t auiIds[6] = {84, 86, 88, 85, 87, 89};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        m_oReports.m_fn_vClear();
        CChunkBytes oBytes;
        oBytes.m_fn_roOpen(0, "Mesh export v1.0").m_fn_roOpen(4);
        oBytes.m_fn_roOpen(81).m_fn_roFloats({100.0f}).m_fn_roClose();
        for (int i = 0; i < 6; ++i)
        {
            if (roCase.m_vecCounts[static_cast<std::size_t>(i)] == 0)
                continue;
            oBytes.m_fn_roOpen(auiIds[i]).m_fn_roArray(roCase.m_vecCounts[static_cast<std::size_t>(i)]);
            for (std::uint32_t v = 0; v < roCase.m_vecCounts[static_cast<std::size_t>(i)]; ++v)
                oBytes.m_fn_roFloats({1.0f, 2.0f, 3.0f});
            oBytes.m_fn_roArrayEnd().m_fn_roClose();
        }
        oBytes.m_fn_roClose().m_fn_roClose();
        Msh_Scene oLoaded(&m_oBlock);
        ASSERT_EQ(m_fn_eLoadBytes(oLoaded, oBytes.m_vecBytes), C_File_eError_OK);
        EXPECT_TRUE(m_oReports.m_fn_bSaw("spline vertex arrays disagree"));
        EXPECT_EQ(oLoaded.GetSpline()->m_fn_iGetNumVertices(), 0);
        EXPECT_EQ(oLoaded.GetSpline()->m_fn_fGetLength(), 100.0f);
        EXPECT_EQ(oLoaded.GetSpline()->m_fn_fGetHeight(0.5f), 0.0f);
    }
}

TEST_F(SplineTest, ASplineSectionWhoseCountsExceedItsBytesRefusesTheFile)
{
    for (const std::uint32_t uiChunk : {85u, 90u, 97u, 96u})
    {
        SCOPED_TRACE(uiChunk);
        m_oReports.m_fn_vClear();
        CChunkBytes oBytes;
        // A count of a million entries in a chunk of a few bytes.
        oBytes.m_fn_roOpen(0, "Mesh export v1.0").m_fn_roOpen(4).m_fn_roOpen(uiChunk).m_fn_roArray(1000000);
        oBytes.m_fn_roFloats({1.0f, 2.0f, 3.0f}).m_fn_roArrayEnd().m_fn_roClose().m_fn_roClose().m_fn_roClose();
        Msh_Scene oLoaded(&m_oBlock);
        EXPECT_EQ(m_fn_eLoadBytes(oLoaded, oBytes.m_vecBytes), C_File_eError_OPEN);
        EXPECT_TRUE(m_oReports.m_fn_bSaw("do not fit"));
        EXPECT_EQ(oLoaded.GetSpline()->m_fn_iGetNumVertices(), 0);
        EXPECT_EQ(oLoaded.GetSpline()->m_fn_iGetNumLocators(), 0);
    }
}

} // namespace
