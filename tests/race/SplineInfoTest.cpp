// The zone table of the race spline: zones of a flat, a climbing and a mixed path, the
// hysteresis between climb and flat, borders on the sampling grid, the queries before, inside
// and beyond the table, a full table and a path of no length.
#include "RaceHarness.h"

#include "race/common/SplineInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The constructor cuts the zones, so a test gets a finished table and can still append to it with
// m_fn_vAddZone. The course's spline is dereferenced here and must exist.
std::unique_ptr<SplineInfo> fnZones(const CTestCourse& _roCourse)
{
    return std::make_unique<SplineInfo>(*_roCourse.m_poSpline);
}

bool fnIsOnGrid(float _fPosition)
{
    return std::fmod(_fPosition, 0.25f) == 0.0f;
}

} // namespace

TEST(SplineInfo, ADeadFlatPathIsOneFlatZone)
{
    const CTestCourse oCourse = fnBuildCourse(fnTestRoute(1000.0f));
    const float fLength = oCourse.m_poSpline->fnGetLength();
    const auto poZones = fnZones(oCourse);
    // An ASSERT, because the reads of zone 0 below mean nothing unless the table holds exactly one
    // zone.
    ASSERT_EQ(poZones->m_fn_iGetNumZones(), 1);
    EXPECT_EQ(poZones->m_fn_eGetType(0), eZoneType_Flat);
    EXPECT_EQ(poZones->m_fn_fGetStart(0), 0.0f);
    EXPECT_EQ(poZones->m_fn_fGetEnd(0), fLength);
    // The positions include both ends of the path; at fLength the remaining length comes out as 0.
    for (const float x : {0.0f, 1.5f, 333.3f, 999.0f, fLength})
    {
        EXPECT_EQ(poZones->m_fn_fGetRemainingZoneLength(x, ZONE_MASK_FLAT), fLength - x) << x;
        EXPECT_EQ(poZones->m_fn_fGetRemainingZoneLength(x, ZONE_MASK_CLIMB), 0.0f) << x;
        // Masks combine with a bitwise or. Asking for climbs as well adds nothing on a path that
        // has none.
        EXPECT_EQ(poZones->m_fn_fGetRemainingZoneLength(x, ZONE_MASK_FLAT | ZONE_MASK_CLIMB), fLength - x) << x;
    }
}

TEST(SplineInfo, ClimbsAndDescentsAreCutAtTheirThresholds)
{
    const CTestCourse oCourse = fnBuildCourse(
        fnProfileRoute({{300.0f, 0.0f}, {300.0f, 0.06f}, {300.0f, 0.0f}, {300.0f, -0.05f}, {300.0f, 0.0f}}));
    const auto poZones = fnZones(oCourse);
    ASSERT_EQ(poZones->m_fn_iGetNumZones(), 5);
    const eZoneType aeTypes[] = {eZoneType_Flat, eZoneType_Climb, eZoneType_Flat, eZoneType_Descent, eZoneType_Flat};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(poZones->m_fn_eGetType(i), aeTypes[i]) << i;
        // The tolerance allows for where the cut falls around a change of gradient: zone 3 should
        // start near 900, so 892 to 908 passes.
        EXPECT_NEAR(poZones->m_fn_fGetStart(i), 300.0f * static_cast<float>(i), 8.0f) << i; // the sample rate is just below 0.5
    }
    EXPECT_EQ(poZones->m_fn_iGetNumZonesOfType(eZoneType_Flat), 3);
    EXPECT_EQ(poZones->m_fn_iGetNumZonesOfType(eZoneType_Climb), 1);
    EXPECT_EQ(poZones->m_fn_iGetNumZonesOfType(eZoneType_Descent), 1);
    // Zones follow each other; borders lie on the 0.25 grid and only the last end is the length.
    const float fLength = oCourse.m_poSpline->fnGetLength();
    EXPECT_EQ(poZones->m_fn_fGetStart(0), 0.0f);
    for (int i = 1; i < 5; ++i)
    {
        EXPECT_EQ(poZones->m_fn_fGetStart(i), poZones->m_fn_fGetEnd(i - 1));
        EXPECT_TRUE(fnIsOnGrid(poZones->m_fn_fGetStart(i))) << poZones->m_fn_fGetStart(i);
        EXPECT_LT(poZones->m_fn_fGetStart(i), fLength);
    }
    EXPECT_EQ(poZones->m_fn_fGetEnd(4), fLength);

    // From a point of the climb: the rest of the climb, no more climbing after it.
    const float x = 450.0f;
    // Type and distance start with values other than the expected ones, so an output left
    // unwritten fails below.
    eZoneType eType = eZoneType_Unknown;
    float fToEnd = 0.0f;
    // The three arrays are indexed by zone type, hence their size of eZoneType_Count.
    int aiAfter[eZoneType_Count] = {};
    float afLeft[eZoneType_Count] = {};
    int aiSoFar[eZoneType_Count] = {};
    poZones->m_fn_vGetZoneAt(x, &eType, &fToEnd, aiAfter, afLeft, aiSoFar);
    EXPECT_EQ(eType, eZoneType_Climb);
    // The climb runs from about 300 to 600, so roughly 150 is left from 450.
    EXPECT_EQ(fToEnd, poZones->m_fn_fGetEnd(1) - x);
    EXPECT_EQ(aiAfter[eZoneType_Flat], 2);
    EXPECT_EQ(aiAfter[eZoneType_Descent], 1);
    // The zone the position lies in is not counted among the zones after it.
    EXPECT_EQ(aiAfter[eZoneType_Climb], 0);
    // The length left, unlike the count after, does include the rest of the current zone.
    EXPECT_EQ(afLeft[eZoneType_Climb], fToEnd);
    EXPECT_EQ(afLeft[eZoneType_Descent], poZones->m_fn_fGetEnd(3) - poZones->m_fn_fGetStart(3));
    // Two flat zones of about 300 each are added up, so the comparison allows for rounding in the
    // sum.
    EXPECT_FLOAT_EQ(afLeft[eZoneType_Flat], poZones->m_fn_fGetEnd(2) - poZones->m_fn_fGetStart(2) + fLength -
                                                poZones->m_fn_fGetStart(4));
    // The current zone counts as reached: flat zone 0 and the climb give 1 each, the descent ahead
    // gives 0.
    EXPECT_EQ(aiSoFar[eZoneType_Flat], 1);
    EXPECT_EQ(aiSoFar[eZoneType_Climb], 1);
    EXPECT_EQ(aiSoFar[eZoneType_Descent], 0);
    EXPECT_EQ(poZones->m_fn_fGetRemainingZoneLength(x, ZONE_MASK_CLIMB), fToEnd);
}

TEST(SplineInfo, AMiddlingGradientKeepsTheTypeBeforeIt)
{
    struct SCase
    {
        float m_fBefore;
        eZoneType m_eType;
    };
    // 3.5 % lies between the climb threshold (4 %) and where a climb ends (3 %). The road starts
    // level either way: its first sample is doubled.
    for (const SCase& roCase : {SCase{0.06f, eZoneType_Climb}, SCase{0.0f, eZoneType_Flat}})
    {
        // After 6 % the last section stays part of the climb, giving a flat and a climb zone;
        // after a level road it stays flat, giving a single zone.
        const CTestCourse oCourse = fnBuildCourse(fnProfileRoute({{100.0f, 0.0f}, {200.0f, roCase.m_fBefore}, {400.0f, 0.035f}}));
        const auto poZones = fnZones(oCourse);
        const int iLast = poZones->m_fn_iGetNumZones() - 1;
        ASSERT_LE(iLast, 1) << roCase.m_fBefore;
        EXPECT_EQ(poZones->m_fn_eGetType(iLast), roCase.m_eType);
        // The last zone has to start before the 3.5 % section does at 300: near 100 for the climb,
        // at 0 for the flat road. A cut at 300 would fail here.
        EXPECT_LT(poZones->m_fn_fGetStart(iLast), 110.0f);
    }
}

TEST(SplineInfo, TheFirstZoneCountsItselfSoFar)
{
    const CTestCourse oCourse = fnBuildCourse(fnProfileRoute({{200.0f, 0.0f}, {200.0f, 0.08f}, {200.0f, 0.0f}}));
    const auto poZones = fnZones(oCourse);
    ASSERT_EQ(poZones->m_fn_iGetNumZones(), 3);
    ASSERT_EQ(poZones->m_fn_eGetType(0), eZoneType_Flat);
    // Filled with -1 so that a 0 read back proves the entry was written.
    int aiSoFar[eZoneType_Count] = {-1, -1, -1, -1};
    // Outputs that the caller does not want may be passed as null.
    poZones->m_fn_vGetZoneAt(10.0f, nullptr, nullptr, nullptr, nullptr, aiSoFar);
    EXPECT_EQ(aiSoFar[eZoneType_Flat], 1);
    EXPECT_EQ(aiSoFar[eZoneType_Climb], 0);
    EXPECT_EQ(aiSoFar[eZoneType_Descent], 0);
    EXPECT_EQ(aiSoFar[eZoneType_Unknown], 0);
}

TEST(SplineInfo, PositionsOutsideTheTableFallInItsEnds)
{
    const CTestCourse oCourse = fnBuildCourse(fnProfileRoute({{200.0f, 0.0f}, {200.0f, 0.07f}}));
    const auto poZones = fnZones(oCourse);
    const int iLast = poZones->m_fn_iGetNumZones() - 1;
    const float fLength = oCourse.m_poSpline->fnGetLength();
    // The last two arguments are the first and last zone index of the search, both included.
    EXPECT_EQ(poZones->m_fn_iFindZone(-50.0f, 0, iLast), 0);
    EXPECT_EQ(poZones->m_fn_iFindZone(fLength + 50.0f, 0, iLast), iLast);
    eZoneType eType = eZoneType_Unknown;
    float fToEnd = 0.0f;
    poZones->m_fn_vGetZoneAt(fLength + 50.0f, &eType, &fToEnd);
    EXPECT_EQ(eType, eZoneType_Climb);
    // The distance is the zone's end minus the position and is not clamped, so callers must expect
    // a negative value beyond the path.
    EXPECT_EQ(fToEnd, -50.0f);
    EXPECT_EQ(poZones->m_fn_fGetRemainingZoneLength(fLength + 50.0f, ZONE_MASK_CLIMB), -50.0f);
    // A type other than the last zone's has nothing left there and gives 0, not a negative length.
    EXPECT_EQ(poZones->m_fn_fGetRemainingZoneLength(fLength + 50.0f, ZONE_MASK_FLAT), 0.0f);
    // A border belongs to one of the two zones that meet there.
    const int iAtBorder = poZones->m_fn_iFindZone(poZones->m_fn_fGetEnd(0), 0, iLast);
    EXPECT_TRUE(iAtBorder == 0 || iAtBorder == 1);
}

TEST(SplineInfo, AFullTableLetsItsLastZoneAbsorbTheRest)
{
    CRaceReports oReports;
    const CTestCourse oCourse = fnBuildCourse(fnTestRoute(1000.0f));
    const auto poZones = fnZones(oCourse);
    // The table already holds the flat zone of the course, so the loop starts at 1 and fills it
    // exactly. The zones are 1 m long and adjoin: a climb from 1000 to 1001, then a flat zone from
    // 1001 to 1002.
    for (int i = 1; i < DEF_MAX_ZONES_BUFFER; ++i)
        poZones->m_fn_vAddZone(i % 2 ? eZoneType_Climb : eZoneType_Flat, 1000.0f + static_cast<float>(i - 1),
                               1000.0f + static_cast<float>(i));
    EXPECT_EQ(poZones->m_fn_iGetNumZones(), DEF_MAX_ZONES_BUFFER);
    // Reaching the limit is not an error; the report comes with the first zone beyond it.
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
    poZones->m_fn_vAddZone(eZoneType_Descent, 4000.0f, 4100.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("too many zones!!!!"), 1u);
    EXPECT_EQ(poZones->m_fn_iGetNumZones(), DEF_MAX_ZONES_BUFFER);
    // The extra zone's type is dropped: the last zone stays the climb added by the loop and takes
    // over the new end, 4100.
    EXPECT_EQ(poZones->m_fn_eGetType(DEF_MAX_ZONES_BUFFER - 1), eZoneType_Climb);
    EXPECT_EQ(poZones->m_fn_fGetEnd(DEF_MAX_ZONES_BUFFER - 1), 4100.0f);
}

TEST(SplineInfo, APathOfNoLengthIsOneUnknownZone)
{
    // Created before the course and the table, so that it is listening while they are built.
    CRaceReports oReports;
    const CTestCourse oCourse = fnBuildCourse(fnTestRoute(0.0f));
    const float fLength = oCourse.m_poSpline->fnGetLength();
    ASSERT_LE(fLength, 0.0f);
    const auto poZones = fnZones(oCourse);
    EXPECT_GE(oReports.m_fn_uiCount("pas cool"), 1u);
    ASSERT_EQ(poZones->m_fn_iGetNumZones(), 1);
    EXPECT_EQ(poZones->m_fn_eGetType(0), eZoneType_Unknown);
    EXPECT_EQ(poZones->m_fn_fGetStart(0), 0.0f);
    EXPECT_EQ(poZones->m_fn_fGetEnd(0), fLength);
    // Starts as a type the table does not contain, so reading Unknown proves the write.
    eZoneType eType = eZoneType_Flat;
    poZones->m_fn_vGetZoneAt(5.0f, &eType, nullptr);
    EXPECT_EQ(eType, eZoneType_Unknown);
}
