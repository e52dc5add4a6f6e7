// The transfer market's date rules.
#include "manager/transfer/TransferDates.h"

#include "core/basic/Assert.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "manager/transfer/AffiliationStatus.h"

namespace {

constexpr int g_iDay = 86400;

// The wait of a place, in steps of five days, by status (leader, protégé, luxe, équipier) and
// orientation (primary, secondary, tertiary); a young rider's is fixed.
constexpr int g_aaiWaitSteps[eAffiliationStatus_Jeune][GM2_NUM_ORIENTATIONS] = {
    {0, 1, 2},
    {3, 5, 7},
    {4, 6, 8},
    {9, 10, 11},
};
constexpr int g_iYoungWait = 8;

// A date plus a number of days drawn between the bounds, both included.
int fnAddDrawnDays(int _iDate, int _iMinDays, int _iMaxDays)
{
    return _iDate + fn_poGetRandom()->m_fn_iGetIntRange(_iMinDays, _iMaxDays) * g_iDay;
}

} // namespace

int fn_iGetTransferDaysLeft(int _iDate)
{
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(_iDate);
    return 366 - oDate.m_fn_iGetYDay();
}

int fn_iGetTransferDate(int _iAffiliationIndex, int _iStatus, int _iDate, bool _bFullRanges)
{
    const int iStatus = GM2_fnCheckAffiliationStatus(_iStatus);
    const int iIndex = GM2_fnCheckAffiliationIndex(_iAffiliationIndex);
    if (iIndex == eAffiliationIndex_NotAffiliated)
    {
        // A leader always has an orientation.
        if (iStatus == eAffiliationStatus_Leader)
        {
            VZ_REPORT("_eStatus != eAffiliationStatus_Leader",
                      "pas de date de transfert pour un leader non affili\xe9");
            return 0;
        }
        return iStatus == eAffiliationStatus_Protege ? fnAddDrawnDays(_iDate, 2, 5) : fnAddDrawnDays(_iDate, 10, 14);
    }
    int iWait = iStatus == eAffiliationStatus_Jeune ? g_iYoungWait : 5 * g_aaiWaitSteps[iStatus][iIndex] + 3;
    if (!_bFullRanges && iWait > 5)
        iWait /= 2;
    return fnAddDrawnDays(_iDate, iWait - 2, iWait + 2);
}

int fn_iGetEndOfSeasonUrgency(int _iDate)
{
    const int iDaysLeft = fn_iGetTransferDaysLeft(_iDate);
    if (iDaysLeft > 30)
        return 0;
    if (iDaysLeft > 15)
        return 5;
    return iDaysLeft > 5 ? 15 : 50;
}

int fn_iGetEndOfYearUrgencyGrade(int _iDate)
{
    const int iDaysLeft = fn_iGetTransferDaysLeft(_iDate);
    if (iDaysLeft > 20)
        return 0;
    return iDaysLeft > 10 ? 1 : 2;
}
