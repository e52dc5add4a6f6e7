// The training camps of the training fixture, all starting on 10 May: camp 1 (moral, the
// player's team 1, riders 1 and 9), camp 2 (pre-season programme 6, team 1, rider 2), camp 3
// (mountain bonus, 10 days, computer team 2 of the first division, its star rider 8 and the
// injured rider 4), camps 4 and 5 (time trial and cobble, team 3 of the second division, its
// star rider 6 in camp 5) and camp 6 (hill, 8 days, duration factor 2, team 1, rider 3 and an
// empty place).
#include "TrainingTestSupport.h"

#include "manager/team/GameProcess_TrainingCamps.h"

#include <algorithm>

namespace {

using Camps = GM2_CGameProcess_TrainingCamps;

class TrainingCampsTest : public CTrainingFixture
{
protected:
    void m_fn_vRunDays(int _iMonth, int _iFirstDay, int _iLastDay)
    {
        for (int iDay = _iFirstDay; iDay <= _iLastDay; ++iDay)
            m_oProcess.m_fn_vOnDayTurn(fnTurnDate(_iMonth, iDay));
    }
    std::vector<int> m_fn_aiList(int _iColumn, int _iCamp)
    {
        DBS_CAccessor oList(m_poDatabase.get(), _iColumn);
        std::vector<int> aiList;
        for (int i = 0; i < oList.GetListSize(EROW_Key, _iCamp); ++i)
            aiList.push_back(oList.iListGet(EROW_Key, _iCamp, i));
        return aiList;
    }
    bool m_fn_bHasCall(const std::vector<std::string>& _astrCalls, const std::string& _strCall)
    {
        return std::find(_astrCalls.begin(), _astrCalls.end(), _strCall) != _astrCalls.end();
    }

    Camps m_oProcess;
};

} // namespace

TEST(TrainingCampRules, ACampNeverLowersACharacteristic)
{
    LogCapture oLog;
    const struct
    {
        float m_fValue;
        int m_iLength;
        float m_fBonus;
    } aCases[] = {
        {94.0f, 10, 0.2f}, {99.0f, 10, 0.0f}, {97.0f, 3, 0.0f}, {95.0f, 6, 0.0f},
        {60.0f, 3, 2.45f}, {55.0f, 8, 7.2f},  {75.0f, 5, 2.4f}, {60.0f, 11, 0.0f}, {60.0f, 2, 0.0f},
    };
    for (const auto& roCase : aCases)
        EXPECT_NEAR(Camps::m_fn_fGetCampBonus(roCase.m_fValue, roCase.m_iLength), roCase.m_fBonus, 1e-4f)
            << roCase.m_fValue << " " << roCase.m_iLength;
    EXPECT_EQ(oLog.m_fn_uiCount("Invalid training camp length"), 2u);
}

TEST_F(TrainingCampsTest, OnTheFirstDayFitRidersGoIntoCampAndTheOthersStayBehind)
{
    m_fn_vRunDays(5, 10, 10);
    // Rider 4 is injured: listed apart, untouched.
    EXPECT_EQ(m_fn_aiList(DYN_training_camp_gene_li_cyclists, 3), (std::vector<int>{8, 0}));
    EXPECT_EQ(m_fn_aiList(DYN_training_camp_gene_li_cyclists_behind, 3), (std::vector<int>{4}));
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcyclist_state, 4), 2);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDtraining_camp, 4), 0);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 4), 50.0f);
    // Rider 8 (form 50) goes at 50 %, his 70 % kept for the close.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcyclist_state, 8), 7);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDtraining_camp, 8), 3);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 8), 50.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage_saved, 8), 70.0f);
    // Rider 1 (form 55) goes at 50 %; rider 9 (form 85) keeps his own.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 1), 50.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage_saved, 1), 60.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 9), 50.0f);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcyclist_state, 9), 7);

    const std::vector<std::string> astrCalls = m_oRecorder.m_fn_astrTake();
    // The player's camps are announced to him, the pre-season camp twice; the first-division
    // computer team's star rider makes public news; nothing for the second division's.
    EXPECT_EQ(std::count(astrCalls.begin(), astrCalls.end(), "CreateNews 5 495 432 1"), 3);
    EXPECT_EQ(std::count(astrCalls.begin(), astrCalls.end(), "CreateNews 5 590 589 14"), 1);
    EXPECT_TRUE(m_fn_bHasCall(astrCalls, "Private 100 1 1"));
    EXPECT_TRUE(m_fn_bHasCall(astrCalls, "Field25 100 5"));
    EXPECT_TRUE(m_fn_bHasCall(astrCalls, "Field17 100 1"));
    EXPECT_EQ(std::count_if(astrCalls.begin(), astrCalls.end(),
                            [](const std::string& _str) { return _str.rfind("Field10", 0) == 0; }),
              1);
    EXPECT_TRUE(m_fn_bHasCall(astrCalls, "Team 103 2"));
    EXPECT_EQ(m_fn_uiReports("ASSERT"), 0u);
}

TEST_F(TrainingCampsTest, AMoralCampRaisesTheMoralAndTiresTheRiders)
{
    m_fn_vRunDays(5, 10, 11);
    // Moral 60 (level 4) gains 1.75; form 55 loses 1.5, form 85 nothing.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_gene_f_moral, 1), 61.75f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_training, 1), 53.5f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_training, 9), 85.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme, 1), 53.5f + 5.0f);
}

TEST_F(TrainingCampsTest, ACharacteristicCampLeavesABonusThatExpires)
{
    m_fn_vRunDays(5, 10, 19);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_charac_f_mountain, 8), 94.0f);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcyclist_state, 8), 7);
    m_oRecorder.m_fn_astrTake();

    // The day after its end the camp closes: 94 gains 0.2, the percentage comes back.
    m_fn_vRunDays(5, 20, 20);
    EXPECT_NEAR(m_fn_fGet(DYN_cyclist_charac_f_mountain, 8), 94.2f, 1e-5f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 8), 70.0f);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDtraining_camp, 8), 0);
    EXPECT_FALSE(DBS_CAccessor(m_poDatabase.get(), DYN_training_camp_IDtraining_camp).IsKey(3));
    const std::vector<std::string> astrCalls = m_oRecorder.m_fn_astrTake();
    EXPECT_TRUE(m_fn_bHasCall(astrCalls, "CreateNews 5 422 423 1"));

    // The bonus lasts 42 days after the close (duration factor 1) and goes the day after.
    DBS_CAccessor oBonusRider(m_poDatabase.get(), DYN_camp_bonus_fkIDcyclist);
    DBS_CAccessor oExpiry(m_poDatabase.get(), DYN_camp_bonus_gene_i_date_expiry);
    int iRow = -1;
    for (int i = 0; i < oBonusRider.GetNumRows(); ++i)
        if (oBonusRider.iGet(EROW_Index, i) == 8)
            iRow = i;
    ASSERT_GE(iRow, 0);
    EXPECT_EQ(oExpiry.iGet(EROW_Index, iRow), fnDate(7, 1));
    m_fn_vRunDays(7, 1, 1);
    EXPECT_NEAR(m_fn_fGet(DYN_cyclist_charac_f_mountain, 8), 94.2f, 1e-5f);
    m_fn_vRunDays(7, 2, 2);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_charac_f_mountain, 8), 94.0f);
    for (int i = 0; i < oBonusRider.GetNumRows(); ++i)
        EXPECT_NE(oBonusRider.iGet(EROW_Index, i), 8);
}

TEST_F(TrainingCampsTest, EveryCampClosesWithItsBonusAndItsExpiry)
{
    m_fn_vRunDays(5, 10, 20);
    // Rider 3 (hill 55, 8 days: 7.2, factor 2: 56 days); riders 6 and 7 (cobble 75 in 4 days:
    // 2, time trial 70 in 3 days: 1.75); the moral camp's riders get an empty row.
    EXPECT_NEAR(m_fn_fGet(DYN_cyclist_charac_f_hill, 3), 62.2f, 1e-4f);
    EXPECT_NEAR(m_fn_fGet(DYN_cyclist_charac_f_cobble, 6), 77.0f, 1e-4f);
    EXPECT_NEAR(m_fn_fGet(DYN_cyclist_charac_f_timetrial, 7), 71.75f, 1e-4f);
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_training_camp_IDtraining_camp).GetNumRows(), 0);
    DBS_CAccessor oBonusRider(m_poDatabase.get(), DYN_camp_bonus_fkIDcyclist);
    DBS_CAccessor oExpiry(m_poDatabase.get(), DYN_camp_bonus_gene_i_date_expiry);
    DBS_CAccessor oHill(m_poDatabase.get(), DYN_camp_bonus_gene_f_bonus_hill);
    DBS_CAccessor oMountain(m_poDatabase.get(), DYN_camp_bonus_gene_f_bonus_mountain);
    EXPECT_EQ(oBonusRider.GetNumRows(), 7);
    for (int i = 0; i < oBonusRider.GetNumRows(); ++i)
    {
        const int iCyclist = oBonusRider.iGet(EROW_Index, i);
        if (iCyclist == 3)
        {
            EXPECT_EQ(oExpiry.iGet(EROW_Index, i), fnDate(5, 18) + 56 * 24 * 60 * 60);
            EXPECT_NEAR(oHill.fGet(EROW_Index, i), 7.2f, 1e-4f);
        }
        if (iCyclist == 1 || iCyclist == 9)
        {
            EXPECT_EQ(oHill.fGet(EROW_Index, i) + oMountain.fGet(EROW_Index, i), 0.0f);
        }
    }
    EXPECT_EQ(m_fn_uiReports("ASSERT"), 0u);
}

TEST_F(TrainingCampsTest, PreSeasonProgrammesGiveFormLoadAndAnEvaluation)
{
    const struct
    {
        int m_iProgramme;
        float m_fForm;
        float m_fForm2;
        float m_fLoad;
        bool m_bEvaluated;
    } aCases[] = {
        // Coaching 6: gains times 1.25. Programme 1 never evaluates and adds no load.
        {1, 40.0f, 40.625f, 0.0f, false},
        {1, 60.0f, 60.0f, 0.0f, false},
        // Programme 6 adds 100 load; at form 40 the rider is always poorly evaluated.
        {6, 40.0f, 45.625f, 100.0f, true},
        {6, 88.0f, 89.9f, 100.0f, true},
        {4, 20.0f, 23.4375f, 50.0f, true},
        // From 90 no programme gives form.
        {2, 90.0f, 90.0f, 0.0f, true},
    };
    for (const auto& roCase : aCases)
    {
        m_fn_vSet(DYN_training_camp_gene_i_preseason_program, 2, roCase.m_iProgramme);
        m_fn_vSetFloat(DYN_cyclist_fitness_f_forme_training_max, 2, 100.0f);
        m_fn_vSetForms(2, roCase.m_fForm, 0.0f);
        m_fn_vSetFloat(DYN_cyclist_fitness_f_training_load, 2, 0.0f);
        m_fn_vSetFloat(DYN_cyclist_gene_f_moral, 2, 50.0f);
        m_oProcess.m_fn_vRunPreSeasonProgramme(2, 2, 100);
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_training, 2), roCase.m_fForm2) << roCase.m_iProgramme;
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_load, 2), roCase.m_fLoad) << roCase.m_iProgramme;
        if (roCase.m_iProgramme == 1)
        {
            EXPECT_EQ(m_fn_fGet(DYN_cyclist_gene_f_moral, 2), 50.0f);
        }
    }
    // At form 40, programme 6 scores at most 54 (< 55): a poor evaluation always moves the moral.
    m_fn_vSet(DYN_training_camp_gene_i_preseason_program, 2, 6);
    m_fn_vSetForms(2, 40.0f, 0.0f);
    m_fn_vSetFloat(DYN_cyclist_gene_f_moral, 2, 50.0f);
    m_oRecorder.m_fn_astrTake();
    m_oProcess.m_fn_vRunPreSeasonProgramme(2, 2, 100);
    EXPECT_LE(m_fn_fGet(DYN_cyclist_gene_f_moral, 2), 45.0f);
    EXPECT_TRUE(m_fn_bHasCall(m_oRecorder.m_fn_astrTake(), "Cyclist2 100 2"));

    // An unknown programme is reported and does nothing.
    m_fn_vSet(DYN_training_camp_gene_i_preseason_program, 2, 7);
    const float fForm = m_fn_fGet(DYN_cyclist_fitness_f_forme_training, 2);
    m_oProcess.m_fn_vRunPreSeasonProgramme(2, 2, 100);
    EXPECT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_training, 2), fForm);
    EXPECT_EQ(m_fn_uiReports("Invalid program for pre-season stage : 7"), 1u);
}
