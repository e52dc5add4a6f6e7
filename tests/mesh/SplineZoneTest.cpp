// The spline zone: the quantisation and the median filter, the build of markers from a path's
// slopes and its refusals, the zones and markers, and its section of the mesh file.
#include "MeshTestSupport.h"
#include "SplineTestSupport.h"

#include "mesh/SplineZone.h"

#include <cmath>
#include <memory>

namespace {

using SplineZoneTest = MeshFixture;

const float g_afClasses[] = {-0.02f, 0.02f, 0.06f};

// A path of n vertices 10 units apart whose slope between vertices i and i + 1 is
// _fnSlope(i × 10), the position where the segment starts.
void fnFillSlopedSpline(Msh_Spline& _roSpline, int _iNumVertices, const std::function<float(float)>& _fnSlope)
{
    std::vector<float> vecHeights(static_cast<std::size_t>(_iNumVertices), 0.0f);
    for (int i = 1; i < _iNumVertices; ++i)
        vecHeights[static_cast<std::size_t>(i)] =
            vecHeights[static_cast<std::size_t>(i - 1)] + 10.0f * _fnSlope(10.0f * static_cast<float>(i - 1));
    fnFillStraightSpline(_roSpline, _iNumVertices, 10.0f * static_cast<float>(_iNumVertices - 1),
                         [&](int i) { return vecHeights[static_cast<std::size_t>(i)]; });
}

TEST_F(SplineZoneTest, QuantifyGivesTheValueOfTheClass)
{
    struct SCase
    {
        float m_fValue;
        float m_fClass;
    };
    const SCase aoCases[] = {{-0.05f, -0.02f}, {-0.02f, 0.0f}, {0.01f, 0.0f}, {0.02f, 0.04f},
                             {0.04f, 0.04f},   {0.06f, 0.06f}, {0.1f, 0.06f}};
    for (const SCase& roCase : aoCases)
        EXPECT_FLOAT_EQ(Msh_CSplineZone::s_fn_fQuantify(roCase.m_fValue, g_afClasses, 3), roCase.m_fClass)
            << roCase.m_fValue;
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);

    const float afUnsorted[] = {0.0f, 0.05f, 0.03f};
    Msh_CSplineZone::s_fn_fQuantify(0.01f, afUnsorted, 3);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("Bad parameter: array not sorted."));
    m_oReports.m_fn_vClear();
    EXPECT_EQ(Msh_CSplineZone::s_fn_fQuantify(0.01f, g_afClasses, 0), 0.0f);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("Bad parameter."));
}

TEST_F(SplineZoneTest, MedianResampleTakesTheMedianOfAWindowCutAtBothEnds)
{
    const float afValues[] = {5, 1, 4, 2, 3, 9, 9, 0};
    struct SCase
    {
        int m_iOutputs;
        int m_iWindow;
        std::vector<float> m_vecExpected;
    };
    // 8 into 4, window 3: centres 0, 2, 4, 6; windows [0, 2) (cut at the start), [1, 4), [3, 6),
    // [5, 8). The median of an even window is its upper middle.
    const SCase aoCases[] = {
        {4, 3, {5, 2, 3, 9}},
        {8, 1, {5, 1, 4, 2, 3, 9, 9, 0}},
        {2, 8, {4, 4}},
    };
    for (const SCase& roCase : aoCases)
    {
        std::vector<float> vecOutput(static_cast<std::size_t>(roCase.m_iOutputs), -1.0f);
        EXPECT_TRUE(Msh_CSplineZone::s_fn_vMedianResample(afValues, 8, vecOutput.data(), roCase.m_iOutputs,
                                                          roCase.m_iWindow));
        EXPECT_EQ(vecOutput, roCase.m_vecExpected) << roCase.m_iOutputs << " outputs, window " << roCase.m_iWindow;
    }
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();

    // An empty window has no median.
    float afOutput[2] = {};
    EXPECT_FALSE(Msh_CSplineZone::s_fn_vMedianResample(afValues, 8, afOutput, 2, 0));
    EXPECT_TRUE(m_oReports.m_fn_bSaw("wrong window size"));
}

// Ten samples of 100 units; a window of a fifth of the vertices (two samples) and runs of one
// sample are markers.
TEST_F(SplineZoneTest, APathOfLengthAThousandGivesTenSamplesAndEveryRunAMarker)
{
    Msh_Spline oSpline(nullptr);
    // 101 vertices, a window of 20: stretches of 0 %, 4 %, 0 % and 8 % beginning at 0, 300, 600
    // and 800.
    fnFillSlopedSpline(oSpline, 101, [](float _fX) {
        return _fX < 300.0f ? 0.0f : _fX < 600.0f ? 0.04f : _fX < 800.0f ? 0.0f : 0.08f;
    });
    Msh_CSplineZone oZone;
    oZone.m_fn_vBuild(oSpline, 4, g_afClasses, 3);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    ASSERT_GE(oZone.m_fn_iGetNumMarker(), 2);
    EXPECT_EQ(oZone.m_fn_pfGetPositions()[0], 0.0f);
    EXPECT_EQ(oZone.m_fn_pfGetPositions()[oZone.m_fn_iGetNumMarker() - 1], 1000.0f);
    // The samples are 0 0 0 .04 .04 .04 .04 0 .06 .06: every run is a marker, the run of one
    // sample at 700 included, then the closing marker.
    std::vector<float> vecValues(oZone.m_fn_pfGetValues(), oZone.m_fn_pfGetValues() + oZone.m_fn_iGetNumMarker());
    EXPECT_EQ(vecValues, (std::vector<float>{0.0f, 0.04f, 0.0f, 0.06f, 0.06f}));
    std::vector<float> vecPositions(oZone.m_fn_pfGetPositions(), oZone.m_fn_pfGetPositions() + oZone.m_fn_iGetNumMarker());
    EXPECT_EQ(vecPositions, (std::vector<float>{0.0f, 300.0f, 700.0f, 800.0f, 1000.0f}));
    EXPECT_EQ(oZone.m_fn_iGetNumZones(), oZone.m_fn_iGetNumMarker() - 1);
}

// A course of four equal stretches: flat, 5 % up, flat, 8 % up.
TEST_F(SplineZoneTest, FourStretchesOfSlopeGiveFourZonesOfTheirClasses)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_Spline& roSpline = *oScene.GetSpline();
    fnFillSlopedSpline(roSpline, 1001, [](float _fX) {
        const float afSlopes[] = {0.0f, 0.05f, 0.0f, 0.08f};
        return afSlopes[std::min(3, static_cast<int>(_fX / 2500.0f))];
    });
    const float afThresholds[] = {0.0f, 0.03f, 0.06f};
    Msh_CSplineZone oZone;
    oZone.m_fn_vBuild(roSpline, 4, afThresholds, 3);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    EXPECT_EQ(oZone.GetScene(), &oScene);
    EXPECT_EQ(oZone.GetMemoryBlock(), &m_oBlock);
    ASSERT_EQ(oZone.m_fn_iGetNumZones(), 4);
    const float afValues[] = {0.015f, 0.045f, 0.015f, 0.06f};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(oZone.m_fn_fGetZoneValue(k), afValues[k]) << k;
        // Within one sample (100 units) of the stretch's border.
        EXPECT_NEAR(oZone.m_fn_fGetZoneStart(k), 2500.0f * static_cast<float>(k), 100.0f) << k;
        EXPECT_NEAR(oZone.m_fn_fGetZoneLength(k), 2500.0f, 200.0f) << k;
    }
    EXPECT_EQ(oZone.m_fn_fGetZoneStart(0), 0.0f);
    EXPECT_EQ(oZone.m_fn_fGetZoneStart(3) + oZone.m_fn_fGetZoneLength(3), 10000.0f);
}

// A run no longer than a fifth of the window is dropped: the value before it goes on over it.
TEST_F(SplineZoneTest, AShortRunIsAbsorbedByTheOneBefore)
{
    Msh_Spline oSpline(nullptr);
    // 2001 vertices over 20000: 200 samples, m = 1: a window of 100 samples, and runs must exceed
    // 20 samples. A staircase (flat, 1000 units at 5 %, then 8 %) goes through the median whole,
    // its middle step 10 samples long.
    fnFillSlopedSpline(oSpline, 2001, [](float _fX) { return _fX < 10000.0f ? 0.0f : _fX < 11000.0f ? 0.05f : 0.08f; });
    const float afThresholds[] = {0.0f, 0.03f, 0.06f};
    Msh_CSplineZone oZone;
    oZone.m_fn_vBuild(oSpline, 1, afThresholds, 3);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    ASSERT_EQ(oZone.m_fn_iGetNumZones(), 2);
    EXPECT_FLOAT_EQ(oZone.m_fn_fGetZoneValue(0), 0.015f);
    EXPECT_FLOAT_EQ(oZone.m_fn_fGetZoneLength(0), 11000.0f);
    EXPECT_FLOAT_EQ(oZone.m_fn_fGetZoneValue(1), 0.06f);
    EXPECT_FLOAT_EQ(oZone.m_fn_fGetZoneLength(1), 9000.0f);
}

TEST_F(SplineZoneTest, PathsTheBuildCannotSampleAreReportedAndLeaveNoMarker)
{
    struct SCase
    {
        const char* m_szReport;
        int m_iNumVertices;
        float m_fLength;
        int m_iDivisor;
    };
    const SCase aoCases[] = {
        {"no value to sample", 11, 0.0f, 4},
        {"no value to sample", 11, 99.0f, 4},
        {"no value to sample", 11, std::nanf(""), 4},
        {"incorrect resample", 10, 1000.0f, 4},
        {"incorrect window size", 101, 1000.0f, 0},
        {"incorrect window size", 101, 1000.0f, -1},
        {"wrong window size", 101, 1000.0f, 200},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(std::string(roCase.m_szReport) + " " + std::to_string(roCase.m_iDivisor));
        m_oReports.m_fn_vClear();
        Msh_Spline oSpline(nullptr);
        fnFillFlatSpline(oSpline, roCase.m_iNumVertices, 1000.0f, 0.0f);
        oSpline.m_fn_vSetLength(roCase.m_fLength);
        Msh_CSplineZone oZone;
        oZone.m_fn_vAddMarker(0.0f, 1.0f);
        oZone.m_fn_vBuild(oSpline, roCase.m_iDivisor, g_afClasses, 3);
        EXPECT_TRUE(m_oReports.m_fn_bSaw(roCase.m_szReport)) << m_oReports.m_fn_strAll();
        EXPECT_EQ(oZone.m_fn_iGetNumMarker(), 0);
    }
}

TEST_F(SplineZoneTest, MarkersAndZones)
{
    Msh_CSplineZone oZone;
    oZone.m_fn_vAddMarker(50.0f, 0.01f);
    EXPECT_EQ(oZone.m_fn_pfGetPositions()[0], 0.0f);
    EXPECT_EQ(oZone.m_fn_iGetMarkerCapacity(), 32);
    EXPECT_EQ(oZone.m_fn_iGetNumZones(), 0);
    EXPECT_EQ(oZone.m_fn_fGetZoneValue(0), 0.0f);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("zone 0 does not exist"));
    m_oReports.m_fn_vClear();

    oZone.m_fn_vAddMarker(50.0f, 0.02f);
    oZone.m_fn_vAddMarker(80.0f, 0.02f);
    EXPECT_EQ(oZone.m_fn_iGetNumZones(), 2);
    EXPECT_EQ(oZone.m_fn_fGetZoneValue(1), 0.02f);
    EXPECT_EQ(oZone.m_fn_fGetZoneStart(1), 50.0f);
    EXPECT_EQ(oZone.m_fn_fGetZoneLength(1), 30.0f);
    EXPECT_EQ(oZone.m_fn_fGetZoneLength(-1), 0.0f);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("zone -1 does not exist"));

    m_oReports.m_fn_vClear();
    oZone.m_fn_vSetNumMarkers(655537);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("Bad parameter."));
    EXPECT_EQ(oZone.m_fn_iGetNumMarker(), 3);
    // A count set outright is the capacity too: markers added afterwards grow the arrays.
    oZone.m_fn_vSetNumMarkers(2);
    EXPECT_EQ(oZone.m_fn_iGetMarkerCapacity(), 2);
    oZone.m_fn_vAddMarker(90.0f, 0.5f);
    EXPECT_EQ(oZone.m_fn_iGetNumMarker(), 3);
    EXPECT_EQ(oZone.m_fn_iGetMarkerCapacity(), 32);
    EXPECT_EQ(oZone.m_fn_pfGetPositions()[2], 90.0f);
}

TEST_F(SplineZoneTest, TheZoneSectionSavesAndLoadsBackAndALoadedZoneTakesMoreMarkers)
{
    Msh_Scene oScene(&m_oBlock);
    auto poZone = std::make_unique<Msh_CSplineZone>();
    poZone->m_fn_vAddMarker(0.0f, 0.015f);
    poZone->m_fn_vAddMarker(2500.0f, 0.045f);
    poZone->m_fn_vAddMarker(10000.0f, 0.045f);
    const Msh_CSplineZone oCopy = *poZone;
    oScene.SetSplineZone(std::move(poZone));

    const TPicBytes vecSaved = m_fn_vecSave(oScene);
    CChunkBytes oBytes;
    oBytes.m_fn_roOpen(0, "Mesh export v1.0").m_fn_roOpen(240);
    oBytes.m_fn_roOpen(241).m_fn_roArray(3).m_fn_roFloats({0.0f, 2500.0f, 10000.0f}).m_fn_roArrayEnd().m_fn_roClose();
    oBytes.m_fn_roOpen(242).m_fn_roArray(3).m_fn_roFloats({0.015f, 0.045f, 0.045f}).m_fn_roArrayEnd().m_fn_roClose();
    oBytes.m_fn_roClose().m_fn_roClose();
    EXPECT_EQ(vecSaved, oBytes.m_vecBytes);

    m_fn_vCheckRoundTrips(oScene, [&](Msh_Scene& _roLoaded) {
        ASSERT_NE(_roLoaded.GetSplineZone(), nullptr);
        EXPECT_TRUE(*_roLoaded.GetSplineZone() == oCopy);
        EXPECT_EQ(_roLoaded.GetSplineZone()->GetScene(), &_roLoaded);
    });

    Msh_Scene oLoaded(&m_oBlock);
    ASSERT_EQ(oLoaded.Load("saved.msh"), C_File_eError_OK);
    Msh_CSplineZone& roLoaded = *oLoaded.GetSplineZone();
    EXPECT_EQ(roLoaded.m_fn_iGetMarkerCapacity(), 3);
    for (int i = 0; i < 40; ++i)
        roLoaded.m_fn_vAddMarker(20000.0f + static_cast<float>(i), 0.06f);
    EXPECT_EQ(roLoaded.m_fn_iGetNumMarker(), 43);
    EXPECT_EQ(roLoaded.m_fn_fGetZoneStart(41), 20038.0f);

    // An empty zone writes no section.
    Msh_Scene oEmptyZone(&m_oBlock);
    oEmptyZone.SetSplineZone(std::make_unique<Msh_CSplineZone>());
    EXPECT_EQ(m_fn_vecSave(oEmptyZone), CChunkBytes().m_fn_roOpen(0, "Mesh export v1.0").m_fn_roClose().m_vecBytes);
}

TEST_F(SplineZoneTest, AZoneSavedAloneIsAMeshFileOfItsZone)
{
    Msh_CSplineZone oZone(nullptr, &m_oBlock);
    oZone.m_fn_vAddMarker(0.0f, 0.015f);
    oZone.m_fn_vAddMarker(700.0f, 0.015f);
    oZone.m_fn_vSaveFile("zone.msh");
    EXPECT_EQ(oZone.m_fn_iGetNumMarker(), 2);
    Msh_Scene oLoaded(&m_oBlock);
    ASSERT_EQ(oLoaded.Load("zone.msh"), C_File_eError_OK);
    ASSERT_NE(oLoaded.GetSplineZone(), nullptr);
    EXPECT_TRUE(*oLoaded.GetSplineZone() == oZone);
    EXPECT_EQ(oLoaded.GetNumAnimations(), 0);

    oZone.m_fn_vSaveFile("no/such/folder/zone.msh");
    EXPECT_TRUE(m_oReports.m_fn_bSaw("could not be written"));
}

// Damaged zone sections: positions and values that disagree empty the zone; a second section
// replaces the first, reported.
TEST_F(SplineZoneTest, DamagedZoneSectionsAreReported)
{
    struct SCase
    {
        const char* m_szWhat;
        int m_iPositions; // -1 leaves the chunk out
        int m_iValues;
        const char* m_szReport;
        int m_iMarkers;
    };
    const SCase aoCases[] = {
        {"counts differ", 3, 2, "Zone Positions not loaded yet.", 0},
        {"values without positions", -1, 2, "Zone Positions not loaded yet.", 0},
        {"positions without values", 2, -1, "Zone Positions not loaded yet.", 0},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        m_oReports.m_fn_vClear();
        CChunkBytes oBytes;
        oBytes.m_fn_roOpen(0, "Mesh export v1.0").m_fn_roOpen(240);
        for (const auto& [uiId, iCount] : {std::pair{241u, roCase.m_iPositions}, std::pair{242u, roCase.m_iValues}})
        {
            if (iCount < 0)
                continue;
            oBytes.m_fn_roOpen(uiId).m_fn_roArray(static_cast<std::uint32_t>(iCount));
            for (int i = 0; i < iCount; ++i)
                oBytes.m_fn_roFloats({static_cast<float>(i)});
            oBytes.m_fn_roArrayEnd().m_fn_roClose();
        }
        oBytes.m_fn_roClose().m_fn_roClose();
        Msh_Scene oLoaded(&m_oBlock);
        ASSERT_EQ(m_fn_eLoadBytes(oLoaded, oBytes.m_vecBytes), C_File_eError_OK);
        EXPECT_TRUE(m_oReports.m_fn_bSaw(roCase.m_szReport));
        ASSERT_NE(oLoaded.GetSplineZone(), nullptr);
        EXPECT_EQ(oLoaded.GetSplineZone()->m_fn_iGetNumMarker(), roCase.m_iMarkers);
    }

    // Two zone sections: the second is read into the scene's zone.
    m_oReports.m_fn_vClear();
    CChunkBytes oBytes;
    oBytes.m_fn_roOpen(0, "Mesh export v1.0");
    for (const float fPosition : {1.0f, 2.0f})
    {
        oBytes.m_fn_roOpen(240);
        oBytes.m_fn_roOpen(241).m_fn_roArray(2).m_fn_roFloats({0.0f, fPosition}).m_fn_roArrayEnd().m_fn_roClose();
        oBytes.m_fn_roOpen(242).m_fn_roArray(2).m_fn_roFloats({0.5f, 0.5f}).m_fn_roArrayEnd().m_fn_roClose();
        oBytes.m_fn_roClose();
    }
    oBytes.m_fn_roClose();
    Msh_Scene oLoaded(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oLoaded, oBytes.m_vecBytes), C_File_eError_OK);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("Spline zone already loaded."));
    EXPECT_EQ(oLoaded.GetSplineZone()->m_fn_pfGetPositions()[1], 2.0f);
}

} // namespace
