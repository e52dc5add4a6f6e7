/*
 * Checks intersection at two levels: unbounded lines given as a point and a direction, and
 * segments given by their two end points. The line test classifies the pair and returns the
 * position along each line, while the segment test counts the points to report, from 0 to 2, and
 * writes them through optional pointers.
 */
#include "core/tools/Segment2D.h"

#include <gtest/gtest.h>

TEST(Segment2DTest, LinesAreCrossingParallelOrCollinear)
{
    Math_CPoint2D oDelta;
    float fLength2 = 0.0f, fS = 0.0f, fT = 0.0f;
    int iKind = -1;
    // The second and fourth arguments are directions, not end points. The lines meet at (1, 0):
    // 0.25 along (4, 0) from the origin, and 0.5 along (0, 2) from (1, -1). fLength2 is the
    // squared length of the first direction, and oDelta leads from the first start to the second.
    EXPECT_TRUE(Math_fnSegmentIntersect2D({0, 0}, {4, 0}, {1, -1}, {0, 2}, oDelta, fLength2, iKind, fS, fT));
    EXPECT_EQ(iKind, Math_eIntersect_Crossing);
    EXPECT_EQ(fS, 0.25f);
    EXPECT_EQ(fT, 0.5f);
    EXPECT_EQ(fLength2, 16.0f);
    EXPECT_EQ(oDelta, (Math_CPoint2D{1, -1}));

    EXPECT_FALSE(Math_fnSegmentIntersect2D({0, 0}, {4, 0}, {0, 1}, {2, 0}, oDelta, fLength2, iKind, fS, fT));
    EXPECT_EQ(iKind, Math_eIntersect_Parallel);
    // Collinear lines return true just as crossing ones do, so a caller has to read iKind to tell
    // them apart.
    EXPECT_TRUE(Math_fnSegmentIntersect2D({0, 0}, {4, 0}, {6, 0}, {-2, 0}, oDelta, fLength2, iKind, fS, fT));
    EXPECT_EQ(iKind, Math_eIntersect_Collinear);
}

TEST(Segment2DTest, SegmentIntersections)
{
    struct SCase
    {
        const char* m_szName;
        Math_CPoint2D m_oP1, m_oP2, m_oQ1, m_oQ2;
        int m_iExpected;
        Math_CPoint2D m_oFirst, m_oSecond;
    };
    // In the second case the lines meet at (2, 2), past the first segment's end at (1, 1), so
    // nothing is counted. Overlap points come in the order of the first segment, which is why
    // reversing the second changes nothing. Segments that share just an end count 1, not an
    // overlap of no length.
    const SCase aoCases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, {1, 1}, {}},
        {"crossing lines, apart segments", {0, 0}, {1, 1}, {0, 4}, {4, 0}, 0, {}, {}},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, 0, {}, {}},
        {"overlap on half of the first", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 2, {1, 0}, {2, 0}},
        {"overlap, second reversed", {0, 0}, {2, 0}, {3, 0}, {1, 0}, 2, {1, 0}, {2, 0}},
        {"second inside the first", {0, 0}, {4, 0}, {1, 0}, {2, 0}, 2, {1, 0}, {2, 0}},
        {"collinear, apart", {0, 0}, {2, 0}, {3, 0}, {5, 0}, 0, {}, {}},
        {"touching at the first end", {0, 0}, {2, 0}, {-1, 0}, {0, 0}, 1, {0, 0}, {}},
        {"touching at the last end", {0, 0}, {2, 0}, {2, 0}, {3, 0}, 1, {2, 0}, {}},
    };
    for (const SCase& roCase : aoCases)
    {
        // The -99 markers reveal a write: the second point must stay untouched unless two are
        // found. With no intersection the first point is not compared.
        Math_CPoint2D oFirst{-99, -99}, oSecond{-99, -99};
        EXPECT_EQ(Math_fnSegmentsIntersect(roCase.m_oP1, roCase.m_oP2, roCase.m_oQ1, roCase.m_oQ2, &oFirst, &oSecond),
                  roCase.m_iExpected)
            << roCase.m_szName;
        if (roCase.m_iExpected >= 1)
        {
            EXPECT_EQ(oFirst, roCase.m_oFirst) << roCase.m_szName;
        }
        const Math_CPoint2D oSecondExpected = roCase.m_iExpected == 2 ? roCase.m_oSecond : Math_CPoint2D{-99, -99};
        EXPECT_EQ(oSecond, oSecondExpected) << roCase.m_szName;
    }
    // The points are optional.
    EXPECT_EQ(Math_fnSegmentsIntersect({0, 0}, {2, 0}, {1, 0}, {3, 0}, nullptr, nullptr), 2);
}
