// The training plans: the exercise of the strongest group, the percentage nearest a wished
// change, the monthly targets and the preparation plans of the leader types, on rider 6 of the
// training fixture (training form 60).
#include "TrainingTestSupport.h"

#include "manager/base/GameManager_Common.h"
#include "manager/team/GameProcess_TrainingVab6.h"

namespace {

using C = GM2_CGameProcess_TrainingVab6;
constexpr int g_iRider = 6;

class TrainingPlansTest : public CTrainingFixture
{
protected:
    void m_fn_vSetCaracs(float _fValue)
    {
        for (int i = 0; i < eCarac_Forme; ++i)
            m_fn_vSetFloat(GM2_fnGetCaracColumn(i), g_iRider, _fValue);
    }
    void m_fn_vSetLeader(int _iType, int _iSpecialisation)
    {
        m_fn_vSet(DYN_cyclist_fkIDtype_leader, g_iRider, _iType);
        m_fn_vSet(DYN_cyclist_fkIDspecialisation, g_iRider, _iSpecialisation);
    }
    float m_fn_fPercentage() { return m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, g_iRider); }
    // The percentage the plan of that day writes; -1 when it has none.
    float m_fn_fPlanned(int _iMonth, int _iDay, float _fForm)
    {
        m_fn_vSetFloat(DYN_cyclist_fitness_f_training_percentage, g_iRider, -1.0f);
        const int iType = m_fn_iGet(DYN_cyclist_fkIDtype_leader, g_iRider);
        const bool bPlanned = m_oProcess.m_fn_bApplyPreparationPlan(g_iRider, _iMonth, _iDay, _fForm, iType);
        EXPECT_EQ(bPlanned, m_fn_fPercentage() >= 0.0f);
        return m_fn_fPercentage();
    }

    C m_oProcess;
};

} // namespace

TEST_F(TrainingPlansTest, TheStrongestGroupChoosesTheExerciseAndTheFirstWinsATie)
{
    m_fn_vSetCaracs(60.0f);
    EXPECT_EQ(m_oProcess.m_fn_iChooseExercise(g_iRider), 1);
    // Acceleration, resistance and mountain make exercise 7 strictly largest...
    m_fn_vSetFloat(GM2_fnGetCaracColumn(eCarac_Acceleration), g_iRider, 70.0f);
    m_fn_vSetFloat(GM2_fnGetCaracColumn(eCarac_Resistance), g_iRider, 70.0f);
    m_fn_vSetFloat(GM2_fnGetCaracColumn(eCarac_Mountain), g_iRider, 70.0f);
    EXPECT_EQ(m_oProcess.m_fn_iChooseExercise(g_iRider), 7);
    // ... but time trial as good as acceleration gives exercise 3 the same sum first.
    m_fn_vSetFloat(GM2_fnGetCaracColumn(eCarac_TimeTrial), g_iRider, 70.0f);
    EXPECT_EQ(m_oProcess.m_fn_iChooseExercise(g_iRider), 3);
}

TEST(TrainingPlanRules, ThePercentageNearestTheRateWinsAndTheSmallerOnATie)
{
    const struct
    {
        float m_fForm;
        float m_fRate;
        float m_fPercentage;
    } aCases[] = {
        {45.0f, 0.15f, 40.0f}, // 0.0 and 0.3 are as near
        {55.0f, 0.9f, 80.0f},  // 80, 90 and 100 all give 0.8
        {55.0f, -5.0f, 0.0f},  {60.0f, 0.3f, 70.0f}, {5.0f, 0.69f, 20.0f}, {85.0f, 1.0f, 100.0f},
    };
    for (const auto& roCase : aCases)
        EXPECT_EQ(C::s_fn_fChoosePercentage(roCase.m_fForm, roCase.m_fRate), roCase.m_fPercentage)
            << roCase.m_fForm << " " << roCase.m_fRate;
}

TEST_F(TrainingPlansTest, TheMonthlyTargetsSetTheRateToTheMidAndTheEndOfTheMonth)
{
    // Type 16 of specialisation 7 has no plan in May.
    m_fn_vSetLeader(16, 7);
    const struct
    {
        int m_iDay;
        float m_fMidMonth;
        float m_fMonthEnd;
        float m_fPercentage;
    } aCases[] = {
        // The 14th: the target of the 15th with one day to go (+0.3: 70 %).
        {14, 60.3f, 0.0f, 70.0f},
        // The 1st: 14 days to the 15th (+0.1 a day: 60 %).
        {1, 61.4f, 0.0f, 60.0f},
        // The 15th: the end-of-month target over 16 whole days to 1 June plus one (+0.5: 80 %).
        {15, 0.0f, 68.5f, 80.0f},
    };
    for (const auto& roCase : aCases)
    {
        m_fn_vSetFloat(DYN_cyclist_fitness_f_target_form_mid_month, g_iRider, roCase.m_fMidMonth);
        m_fn_vSetFloat(DYN_cyclist_fitness_f_target_form_month_end, g_iRider, roCase.m_fMonthEnd);
        m_oProcess.m_fn_vPlanTrainingPercentage(g_iRider, fnDate(5, roCase.m_iDay), 60.0f, 16);
        EXPECT_EQ(m_fn_fPercentage(), roCase.m_fPercentage) << roCase.m_iDay;
    }
    // On the 31st the plans of type 15 have none: the end-of-month target, one day away.
    m_fn_vSetLeader(15, 7);
    m_fn_vSetFloat(DYN_cyclist_fitness_f_target_form_month_end, g_iRider, 60.7f);
    m_oProcess.m_fn_vPlanTrainingPercentage(g_iRider, fnDate(5, 31), 60.0f, 15);
    EXPECT_EQ(m_fn_fPercentage(), 90.0f);
}

TEST_F(TrainingPlansTest, PreparationPlansFollowLeaderTypeMonthAndSpecialisation)
{
    // Type 23 of specialisation 21 aims at 10 on 14 June from the 3rd; on the 2nd at 80 on the 3rd.
    m_fn_vSetLeader(23, 21);
    EXPECT_EQ(m_fn_fPlanned(6, 3, 13.3f), 10.0f);
    EXPECT_EQ(m_fn_fPlanned(6, 13, 13.3f), 0.0f);
    EXPECT_EQ(m_fn_fPlanned(6, 2, 13.3f), 40.0f);
    EXPECT_EQ(m_fn_fPlanned(6, 30, 13.3f), -1.0f);

    // Type 15 outside specialisations 2, 3 and 4 has a plan in May only.
    m_fn_vSetLeader(15, 5);
    for (int iMonth = 1; iMonth <= 12; ++iMonth)
        EXPECT_EQ(m_fn_fPlanned(iMonth, 10, 60.0f) >= 0.0f, iMonth == 5) << iMonth;
    m_fn_vSetLeader(15, 4);
    EXPECT_GE(m_fn_fPlanned(8, 10, 60.0f), 0.0f);
    EXPECT_GE(m_fn_fPlanned(9, 10, 60.0f), 0.0f);
    EXPECT_EQ(m_fn_fPlanned(5, 31, 60.0f), -1.0f);

    // Type 16 in June: specialisation 6 aims at 50 on the 5th, any other at 65.
    m_fn_vSetLeader(16, 6);
    EXPECT_EQ(m_fn_fPlanned(6, 1, 60.0f), 0.0f);
    m_fn_vSetLeader(16, 7);
    EXPECT_EQ(m_fn_fPlanned(6, 1, 60.0f), 90.0f);

    // A month whose plans all name their specialisations has none for the others.
    m_fn_vSetLeader(17, 3);
    EXPECT_EQ(m_fn_fPlanned(5, 10, 60.0f), -1.0f);
    m_fn_vSetLeader(17, 9);
    EXPECT_GE(m_fn_fPlanned(5, 10, 60.0f), 0.0f);
    // Other leader types have no plan at all.
    m_fn_vSetLeader(14, 9);
    EXPECT_EQ(m_fn_fPlanned(5, 10, 60.0f), -1.0f);
}

TEST_F(TrainingPlansTest, ThePlanWinsOverTheMonthlyTargets)
{
    m_fn_vSetLeader(16, 7);
    m_fn_vSetFloat(DYN_cyclist_fitness_f_target_form_mid_month, g_iRider, 0.0f);
    m_oProcess.m_fn_vPlanTrainingPercentage(g_iRider, fnDate(6, 1), 60.0f, 16);
    EXPECT_EQ(m_fn_fPercentage(), 90.0f);
}
