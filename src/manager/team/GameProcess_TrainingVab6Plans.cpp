// The training plans of the "Training" process: the exercise of riders nobody chooses one
// for, and the daily training percentage that brings the training form to the monthly targets
// or, for six leader types, along a fixed preparation plan.
#include "manager/team/GameProcess_TrainingVab6.h"

#include "core/basic/Assert.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <cmath>
#include <limits>

namespace {

// The three characteristics (GetCyclistCarac indices) each automatic exercise trains, for
// exercises 1 to 7.
constexpr int g_aaiExerciseCaracs[7][3] = {
    {3, 5, 10}, {10, 3, 1}, {4, 0, 7}, {10, 5, 6}, {5, 4, 7}, {3, 5, 8}, {10, 4, 0},
};

// Exercises are chosen from the characteristics of indices 0 to 10.
constexpr int g_iNumChosenCaracs = 11;

// Dates in this file are whole seconds, so dividing a difference by this gives full days and drops
// the rest.
constexpr int g_iSecondsPerDay = 24 * 60 * 60;
// Day 15 belongs to the second half: from that day on the riders aim at the month-end target,
// before it at the mid-month one.
constexpr int g_iMidMonthDay = 15;

// One line of a preparation plan: on days From to To of the month the training form aims at
// Form on day Day.
struct SPlanDays
{
    // Both ends count. In g_aoPlans each row's target day lies after its last day, so the days
    // left to the target are at least 1 on each day the row covers.
    int m_iFrom;
    int m_iTo;
    int m_iDay;
    float m_fForm;
};

// Which specialisations a plan serves.
enum EPlanFor
{
    ePlanFor_Any,    // every specialisation
    ePlanFor_Listed, // the ones listed
    ePlanFor_Other,  // every one not listed by another plan of the same type and month
};

// The longest plan fills seven rows. The rest of the array is zero, and a target day of 0 marks
// such an unused row.
constexpr int g_iMaxPlanDays = 8;
struct SPlan
{
    int m_iLeaderType;
    int m_iMonth;
    EPlanFor m_eFor;
    // Unused places hold 0, which fnListsSpecialisation skips.
    int m_aiSpecialisations[3];
    SPlanDays m_aoDays[g_iMaxPlanDays];
};

// The preparation plans, by leader type and month. Days a plan does not list (a dash in the
// plan sheets) have no plan: the monthly targets apply.
constexpr SPlan g_aoPlans[] = {
    {15, 5, ePlanFor_Any, {}, {{1, 6, 7, 68}, {7, 9, 10, 71}, {10, 16, 17, 74}, {17, 21, 22, 77}, {22, 27, 28, 80}, {28, 30, 31, 80}}},
    {15, 6, ePlanFor_Listed, {2}, {{1, 2, 3, 80}, {3, 9, 10, 50}, {10, 16, 17, 50}, {17, 21, 22, 60}, {22, 30, 31, 64}}},
    {15, 6, ePlanFor_Listed, {3, 4}, {{1, 2, 3, 80}, {3, 9, 10, 40}, {10, 16, 17, 35}, {17, 21, 22, 30}, {22, 27, 28, 40}, {28, 30, 31, 50}}},
    {15, 8, ePlanFor_Listed, {4}, {{1, 19, 20, 64}, {20, 24, 25, 66}, {25, 30, 31, 70}}},
    {15, 9, ePlanFor_Listed, {4}, {{1, 6, 7, 72}, {7, 11, 12, 75}, {12, 22, 23, 80}, {23, 30, 31, 70}}},
    {16, 6, ePlanFor_Listed, {6}, {{1, 4, 5, 50}, {5, 14, 15, 60}, {15, 19, 20, 64}, {20, 24, 25, 68}, {25, 30, 31, 73}}},
    {16, 6, ePlanFor_Other, {}, {{1, 4, 5, 65}, {5, 14, 15, 70}, {15, 19, 20, 68}, {20, 24, 25, 68}, {25, 30, 31, 73}}},
    {16, 7, ePlanFor_Any, {}, {{1, 4, 5, 74}, {5, 10, 11, 77}, {11, 15, 16, 80}, {16, 20, 21, 80}, {21, 22, 23, 78}, {23, 30, 31, 60}}},
    {17, 5, ePlanFor_Listed, {9}, {{1, 4, 7, 70}, {5, 11, 12, 71.5f}, {12, 18, 19, 75}, {19, 25, 26, 79}, {26, 27, 28, 78}, {28, 30, 31, 72.5f}}},
    {17, 7, ePlanFor_Listed, {10}, {{1, 4, 5, 72}, {5, 11, 12, 76}, {12, 15, 16, 80}, {16, 19, 20, 80}, {20, 24, 25, 75}, {25, 30, 31, 65}}},
    {17, 8, ePlanFor_Any, {}, {{1, 4, 5, 60}, {5, 11, 12, 64}, {12, 19, 20, 66}, {20, 30, 31, 72}}},
    {17, 9, ePlanFor_Any, {}, {{1, 4, 5, 76}, {5, 11, 12, 78}, {12, 19, 20, 80}, {20, 30, 31, 65}}},
    {21, 3, ePlanFor_Any, {}, {{1, 6, 7, 72.8f}, {7, 11, 12, 75}, {12, 17, 18, 77}, {18, 30, 31, 72.5f}}},
    {21, 4, ePlanFor_Any, {}, {{1, 8, 9, 76}, {9, 15, 16, 80}, {16, 22, 23, 80}, {23, 29, 30, 70}}},
    {22, 3, ePlanFor_Any, {}, {{1, 4, 5, 71}, {5, 11, 12, 73}, {12, 19, 20, 74}, {20, 30, 31, 79}}},
    {22, 4, ePlanFor_Any, {}, {{1, 1, 2, 80}, {2, 8, 9, 80}, {9, 15, 16, 70}, {16, 29, 30, 50}}},
    {23, 3, ePlanFor_Listed, {22}, {{1, 4, 5, 65}, {5, 14, 15, 70}, {15, 23, 24, 75}, {24, 30, 31, 72}}},
    {23, 3, ePlanFor_Other, {}, {{1, 4, 5, 65}, {5, 14, 15, 72}, {15, 23, 24, 80}, {24, 30, 31, 60}}},
    {23, 4, ePlanFor_Listed, {20}, {{1, 5, 6, 70}, {6, 11, 12, 70}, {12, 29, 30, 50}}},
    {23, 4, ePlanFor_Listed, {22}, {{1, 7, 8, 80}, {8, 13, 14, 80}, {14, 29, 30, 45}}},
    {23, 4, ePlanFor_Other, {}, {{1, 14, 15, 60}, {15, 25, 26, 64}, {26, 29, 30, 70}}},
    {23, 5, ePlanFor_Listed, {19, 21}, {{1, 7, 8, 70}, {8, 13, 14, 80}, {14, 30, 31, 80}}},
    {23, 6, ePlanFor_Listed, {19}, {{1, 2, 3, 80}, {3, 13, 14, 55}, {14, 29, 30, 65}}},
    {23, 6, ePlanFor_Listed, {20, 22}, {{1, 2, 3, 64}, {3, 13, 14, 68}, {14, 29, 30, 68}}},
    {23, 6, ePlanFor_Listed, {21}, {{1, 2, 3, 80}, {3, 13, 14, 10}, {14, 29, 30, 35}}},
    {23, 7, ePlanFor_Listed, {19, 20, 22}, {{1, 4, 5, 74}, {5, 7, 8, 78}, {8, 12, 13, 80}, {13, 17, 18, 70}, {18, 22, 23, 75}, {23, 27, 28, 80}, {28, 30, 31, 60}}},
    {23, 7, ePlanFor_Listed, {21}, {{1, 9, 10, 40}, {10, 19, 20, 60}, {20, 30, 31, 64}}},
};

// Without the test for 0, a rider whose specialisation is 0 would match the unused places of a
// shorter list.
bool fnListsSpecialisation(const SPlan& _roPlan, int _iSpecialisation)
{
    for (int iListed : _roPlan.m_aiSpecialisations)
        if (iListed != 0 && iListed == _iSpecialisation)
            return true;
    return false;
}

// The plan of a leader type and month for the specialisation; null when there is none.
const SPlan* fnFindPlan(int _iLeaderType, int _iMonth, int _iSpecialisation)
{
    // The general plans are only remembered during the loop, because a row that lists the
    // specialisation wins wherever it stands in the table. For type 16 in month 6, specialisation
    // 6 gets the first row and 5 gets the ePlanFor_Other row. Type 15 in month 6 has only listed
    // rows, so specialisation 5 gets null there.
    const SPlan* poAny = nullptr;
    const SPlan* poOther = nullptr;
    for (const SPlan& roPlan : g_aoPlans)
    {
        if (roPlan.m_iLeaderType != _iLeaderType || roPlan.m_iMonth != _iMonth)
            continue;
        if (roPlan.m_eFor == ePlanFor_Listed && fnListsSpecialisation(roPlan, _iSpecialisation))
            return &roPlan;
        if (roPlan.m_eFor == ePlanFor_Any)
            poAny = &roPlan;
        else if (roPlan.m_eFor == ePlanFor_Other)
            poOther = &roPlan;
    }
    return poAny != nullptr ? poAny : poOther;
}

void fnSetPercentage(int _iCyclist, float _fPercentage)
{
    DBS_CAccessor(GM2_fnGetDatabase(), DYN_cyclist_fitness_f_training_percentage).fSet(EROW_Key, _iCyclist, _fPercentage);
}

} // namespace

// Adds up the three characteristics of each exercise, unweighted, and keeps the highest sum.
// Exercise numbers start at 1, while rows of g_aaiExerciseCaracs start at 0.
int GM2_CGameProcess_TrainingVab6::m_fn_iChooseExercise(int _iCyclist)
{
    float afCarac[g_iNumChosenCaracs] = {};
    // All indices are read once up front since exercises share them; 10, for instance, counts in
    // four of the seven sums.
    for (int i = 0; i < g_iNumChosenCaracs; ++i)
        afCarac[i] = RegFire2(GetCyclistCarac(), i, _iCyclist);
    int iBest = 1;
    float fBestSum = -std::numeric_limits<float>::infinity();
    for (int iExercise = 1; iExercise <= 7; ++iExercise)
    {
        const int* aiCaracs = g_aaiExerciseCaracs[iExercise - 1];
        const float fSum = afCarac[aiCaracs[0]] + afCarac[aiCaracs[1]] + afCarac[aiCaracs[2]];
        // The strict comparison leaves a tie with the lower exercise number: with every
        // characteristic at 60 all sums are 180 and exercise 1 is chosen.
        if (fSum > fBestSum)
        {
            fBestSum = fSum;
            iBest = iExercise;
        }
    }
    return iBest;
}

// Tries the eleven steps through m_fn_fGetTrainingFormChange, so the plans follow the same formula
// as the training form itself. A wished change that no step reaches gives the step that comes
// closest.
float GM2_CGameProcess_TrainingVab6::s_fn_fChoosePercentage(float _fTrainingForm, float _fRate)
{
    float fBest = 0.0f;
    float fBestDistance = std::numeric_limits<float>::infinity();
    for (int iPercentage = 0; iPercentage <= 100; iPercentage += 10)
    {
        const float fPercentage = static_cast<float>(iPercentage);
        const float fDistance = std::fabs(m_fn_fGetTrainingFormChange(_fTrainingForm, fPercentage) - _fRate);
        // Strictly nearer, and the steps rise, so equal distances keep the lower percentage.
        if (fDistance < fBestDistance)
        {
            fBestDistance = fDistance;
            fBest = fPercentage;
        }
    }
    return fBest;
}

// Turns a target into a percentage by spreading the missing form evenly over the days left. It is
// worked out from the current form at each call, so a day that brought too much or too little is
// made up over the following ones.
void GM2_CGameProcess_TrainingVab6::m_fn_vPlanTrainingPercentage(int _iCyclist, int _iDate, float _fTrainingForm,
                                                                 int _iLeaderType)
{
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(_iDate);
    const int iDay = oDate.m_fn_iGetMDay();
    // The preparation plan comes first; the monthly targets are read only when it has written
    // nothing.
    if (m_fn_bApplyPreparationPlan(_iCyclist, oDate.m_fn_iGetMonth(), iDay, _fTrainingForm, _iLeaderType))
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    float fTarget = 0.0f;
    int iRemainingDays = 0;
    if (iDay >= g_iMidMonthDay)
    {
        fTarget = DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_target_form_month_end).fGet(EROW_Key, _iCyclist);
        // Whole days to midnight of the next month's first day (dates are made at noon).
        const int iNextMonth =
            SystemTime::s_fn_iMakeTime(oDate.m_fn_iGetYear(), oDate.m_fn_iGetMonth() + 1, 1) - g_iSecondsPerDay / 2;
        // The division drops the half day that a noon date leaves, and the added 1 counts it as a
        // full day. On day 20 of a 30-day month at noon, 10.5 days remain until midnight, which
        // gives 10 + 1 = 11; on the last day the result is 1.
        iRemainingDays = (iNextMonth - _iDate) / g_iSecondsPerDay + 1;
    }
    else
    {
        fTarget = DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_target_form_mid_month).fGet(EROW_Key, _iCyclist);
        // Day 14 gives 1 and day 1 gives 14; day 15 itself has gone to the other branch, so this
        // is not 0.
        iRemainingDays = g_iMidMonthDay - iDay;
    }
    VZ_ASSERT(iRemainingDays > 0, "Division par z\xe9ro !!!");
    if (iRemainingDays <= 0)
        iRemainingDays = 1;
    // The rate is negative when the form is above the target. A form of 60 on day 10 with a
    // mid-month target of 65 gives 5 / 5 = 1 point a day.
    const float fRate = (fTarget - _fTrainingForm) / static_cast<float>(iRemainingDays);
    fnSetPercentage(_iCyclist, s_fn_fChoosePercentage(_fTrainingForm, fRate));
}

// Finds the plan by leader type, month and specialisation, then the row that covers the day.
// Leader types without a plan end at the null test, so callers need not filter them.
bool GM2_CGameProcess_TrainingVab6::m_fn_bApplyPreparationPlan(int _iCyclist, int _iMonth, int _iDay,
                                                               float _fTrainingForm, int _iLeaderType)
{
    const int iSpecialisation =
        DBS_CAccessor(GM2_fnGetDatabase(), DYN_cyclist_fkIDspecialisation).iGet(EROW_Key, _iCyclist);
    const SPlan* poPlan = fnFindPlan(_iLeaderType, _iMonth, iSpecialisation);
    if (poPlan == nullptr)
        return false;
    for (const SPlanDays& roDays : poPlan->m_aoDays)
    {
        // The test for day 0 skips the unused rows at the end of the array.
        if (roDays.m_iDay == 0 || _iDay < roDays.m_iFrom || _iDay > roDays.m_iTo)
            continue;
        // The divisor is at least 1 because the target day follows the row's last day. For type 15
        // in month 5, day 3 falls in the row 1 to 6 with 68 on day 7: a form of 64 gives 4 / 4 = 1
        // point a day.
        const float fRate = (roDays.m_fForm - _fTrainingForm) / static_cast<float>(roDays.m_iDay - _iDay);
        fnSetPercentage(_iCyclist, s_fn_fChoosePercentage(_fTrainingForm, fRate));
        return true;
    }
    // Reached on days between or after the rows, such as day 31 for type 15 in month 5, whose last
    // row ends on day 30.
    return false;
}
