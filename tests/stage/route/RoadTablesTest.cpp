// The road tables, the mirrored corner types and the corner-building suffixes.
#include "RouteTestSupport.h"

#include "stage/route/RoadTables.h"

#include <gtest/gtest.h>

// Checks the lookups that turn a road or corner type into a width, a mirrored type or a name
// suffix, along with the fallback value and report for types out of range.
TEST(RoadTablesTest, WidthsByRoadType)
{
    const float afRoad[] = {9.0f, 7.5f, 6.5f, 5.0f, 60.0f, 24.0f, 8.0f};
    const float afSurface[] = {7.0f, 5.5f, 4.5f, 3.0f, 3.0f, 3.0f, 3.0f};
    for (int i = 0; i < RoadTables_iNumRoadTypes; ++i)
    {
        EXPECT_EQ(RoadTables_fnGetRoadWidth(i), afRoad[i]) << i;
        EXPECT_EQ(RoadTables_fnGetSurfaceWidth(i), afSurface[i]) << i;
    }
    RouteReports oReports;
    // Type 7 is one past the last: it is reported and gets the width of type 0.
    EXPECT_EQ(RoadTables_fnGetRoadWidth(7), 9.0f);
    EXPECT_TRUE(oReports.m_fn_bRaised("bad road type"));
}

TEST(RoadTablesTest, MirroredCornersAndSuffixes)
{
    RouteReports oReports;
    const int aiMirrored[][2] = {{0, 0}, {1, 3}, {2, 2}, {3, 1}, {4, 2}, {-1, 2}};
    for (const auto& roCase : aiMirrored)
        EXPECT_EQ(CStageConstant::fnGetMirroredCornerType(roCase[0]), roCase[1]) << roCase[0];
    // Types 1 and 3 swap, 0 and 2 stay; 4 and -1 each give 2 and one report.
    EXPECT_EQ(oReports.m_fn_uiCount(), 2u);

    EXPECT_EQ(CRoadItem_GetCornerSuffix(0), "");
    EXPECT_EQ(CRoadItem_GetCornerSuffix(1), "_primaire");
    EXPECT_EQ(CRoadItem_GetCornerSuffix(2), "_secondaire");
    EXPECT_EQ(CRoadItem_GetCornerSuffix(3), "");
    EXPECT_TRUE(oReports.m_fn_bRaised("not coded"));
    EXPECT_EQ(oReports.m_fn_uiCount(), 3u);
}
