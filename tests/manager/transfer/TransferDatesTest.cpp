// The transfer dates: days left in the year, the end-of-season urgency and the end-of-year
// grade, and the day ranges a search list is activated in, full and halved.
#include "manager/transfer/TransferDates.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/timer/SystemTime.h"
#include "manager/ManagerTestSupport.h"
#include "manager/transfer/AffiliationStatus.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <climits>
#include <set>

namespace {

constexpr int g_iDay = 86400;

TEST(TransferDates, DaysLeftUrgencyAndGradeAsTheYearRunsOut)
{
    struct SCase
    {
        int m_iMonth, m_iDay, m_iDaysLeft, m_iUrgency, m_iGrade;
    };
    // 2007 is a common year: 1 December is its day 334.
    const SCase aoCases[] = {
        {1, 1, 366, 0, 0},  {7, 1, 185, 0, 0},  {11, 30, 33, 0, 0}, {12, 1, 32, 0, 0},  {12, 2, 31, 0, 0},
        {12, 3, 30, 5, 0},  {12, 11, 22, 5, 0}, {12, 12, 21, 5, 0}, {12, 13, 20, 5, 1}, {12, 17, 16, 5, 1},
        {12, 18, 15, 15, 1}, {12, 20, 13, 15, 1}, {12, 22, 11, 15, 1}, {12, 23, 10, 15, 2}, {12, 27, 6, 15, 2},
        {12, 28, 5, 50, 2}, {12, 31, 2, 50, 2},
    };
    for (const SCase& roCase : aoCases)
    {
        const int iDate = SystemTime::s_fn_iMakeTime(2007, roCase.m_iMonth, roCase.m_iDay);
        EXPECT_EQ(fn_iGetTransferDaysLeft(iDate), roCase.m_iDaysLeft) << roCase.m_iDay << "/" << roCase.m_iMonth;
        EXPECT_EQ(fn_iGetEndOfSeasonUrgency(iDate), roCase.m_iUrgency) << roCase.m_iDay << "/" << roCase.m_iMonth;
        EXPECT_EQ(fn_iGetEndOfYearUrgencyGrade(iDate), roCase.m_iGrade) << roCase.m_iDay << "/" << roCase.m_iMonth;
    }
    // Any time of the day counts as that day; a leap year's 31 December has one day left.
    EXPECT_EQ(fn_iGetTransferDaysLeft(SystemTime::s_fn_iMakeTime(2007, 12, 1) - 12 * 3600), 32);
    EXPECT_EQ(fn_iGetTransferDaysLeft(SystemTime::s_fn_iMakeTime(2008, 12, 31)), 1);
}

// The smallest and largest number of days drawn over many draws, and how many values came.
struct SDrawn
{
    int m_iMin = INT_MAX;
    int m_iMax = INT_MIN;
    std::set<int> m_oValues;
};

SDrawn fnDraw(int _iIndex, int _iStatus, bool _bFull, int _iDate)
{
    SDrawn oDrawn;
    for (int i = 0; i < 300; ++i)
    {
        const int iDate = fn_iGetTransferDate(_iIndex, _iStatus, _iDate, _bFull);
        EXPECT_EQ((iDate - _iDate) % g_iDay, 0);
        const int iDays = (iDate - _iDate) / g_iDay;
        oDrawn.m_iMin = std::min(oDrawn.m_iMin, iDays);
        oDrawn.m_iMax = std::max(oDrawn.m_iMax, iDays);
        oDrawn.m_oValues.insert(iDays);
    }
    return oDrawn;
}

TEST(TransferDates, TheActivationDayRangesByPlaceFullAndHalved)
{
    struct SCase
    {
        int m_iIndex, m_iStatus;
        int m_iFullMin, m_iHalvedMin;
    };
    // Each range is five days from its first.
    const SCase aoCases[] = {
        {0, 0, 1, 1},   {1, 0, 6, 2},   {2, 0, 11, 4},   {0, 1, 16, 7},   {1, 1, 26, 12}, {2, 1, 36, 17},
        {0, 2, 21, 9},  {1, 2, 31, 14}, {2, 2, 41, 19},  {0, 3, 46, 22},  {1, 3, 51, 24}, {2, 3, 56, 27},
        {0, 4, 6, 2},   {1, 4, 6, 2},   {2, 4, 6, 2},
    };
    const int iDate = SystemTime::s_fn_iMakeTime(2007, 3, 10);
    for (const SCase& roCase : aoCases)
        for (bool bFull : {true, false})
        {
            const SDrawn oDrawn = fnDraw(roCase.m_iIndex, roCase.m_iStatus, bFull, iDate);
            const int iMin = bFull ? roCase.m_iFullMin : roCase.m_iHalvedMin;
            EXPECT_EQ(oDrawn.m_iMin, iMin) << roCase.m_iIndex << " " << roCase.m_iStatus << " full " << bFull;
            EXPECT_EQ(oDrawn.m_iMax, iMin + 4) << roCase.m_iIndex << " " << roCase.m_iStatus << " full " << bFull;
            EXPECT_EQ(oDrawn.m_oValues.size(), 5u) << roCase.m_iIndex << " " << roCase.m_iStatus << " full " << bFull;
        }

    // A primary leader list created on 1 July goes out between 2 and 6 July.
    const SDrawn oJuly = fnDraw(0, eAffiliationStatus_Leader, true, SystemTime::s_fn_iMakeTime(2007, 7, 1));
    EXPECT_EQ(oJuly.m_iMin, 1);
    EXPECT_EQ(oJuly.m_iMax, 5);
}

TEST(TransferDates, NotAffiliatedPlacesHaveRangesOfTheirOwnAndNoLeader)
{
    LogCapture oLog;
    CProcessRecorder oReports;
    const int iDate = SystemTime::s_fn_iMakeTime(2007, 9, 1);
    for (bool bFull : {true, false})
    {
        const SDrawn oProtege = fnDraw(3, eAffiliationStatus_Protege, bFull, iDate);
        EXPECT_EQ(oProtege.m_iMin, 2);
        EXPECT_EQ(oProtege.m_iMax, 5);
        for (int iStatus : {eAffiliationStatus_Luxe, eAffiliationStatus_Equipier, eAffiliationStatus_Jeune})
        {
            const SDrawn oOther = fnDraw(3, iStatus, bFull, iDate);
            EXPECT_EQ(oOther.m_iMin, 10) << iStatus;
            EXPECT_EQ(oOther.m_iMax, 14) << iStatus;
        }
    }
    EXPECT_TRUE(oReports.m_astrReports.empty());

    EXPECT_EQ(fn_iGetTransferDate(3, eAffiliationStatus_Leader, iDate, true), 0);
    ASSERT_EQ(oReports.m_astrReports.size(), 1u);
    EXPECT_NE(oReports.m_astrReports[0].find("_eStatus != eAffiliationStatus_Leader"), std::string::npos);

    // An index or a status outside the tables is reported: not affiliated, équipier.
    oReports.m_astrReports.clear();
    const int iBadIndex = (fn_iGetTransferDate(7, eAffiliationStatus_Protege, iDate, true) - iDate) / g_iDay;
    EXPECT_GE(iBadIndex, 2);
    EXPECT_LE(iBadIndex, 5);
    const int iBadStatus = (fn_iGetTransferDate(0, 9, iDate, true) - iDate) / g_iDay;
    EXPECT_GE(iBadStatus, 46);
    EXPECT_LE(iBadStatus, 50);
    EXPECT_EQ(oReports.m_astrReports.size(), 2u);
}

} // namespace
