// Injuries and illnesses on the training fixture: healing with and without a carer, the
// effects of each kind of injury, the label and injury draws, the handicap fade, the global
// signals and the input they refuse. Rider 4 (computer team 2) carries record 1 (5 days left,
// carer rated 100), rider 5 record 2 (carer rated 0); rider 1 is the player's (team 1).
#include "../team/TrainingTestSupport.h"

#include "manager/results/evolution/GameProcess_Injuries.h"

#include <algorithm>
#include <set>

namespace {

using Injuries = GM2_CGameProcess_Injuries;

class InjuriesTest : public CTrainingFixture
{
protected:
    InjuriesTest()
    {
        // Nobody is exposed unless a test says so: the draws stay out of the way.
        DBS_CAccessor(m_poDatabase.get(), STA_cyclist_state_gene_i_injury_exposure).iSetAllRows(0);
    }
    // The day after today (the current date is 2 May).
    void m_fn_vRunDay() { m_oProcess.m_fn_vOnDayTurn(fnTurnDate(5, 3)); }
    int m_fn_iRecord(int _iCyclist) { return m_fn_iGet(DYN_cyclist_fkIDinjury, _iCyclist); }
    int m_fn_iNumRecords() { return DBS_CAccessor(m_poDatabase.get(), DYN_injury_IDinjury).GetNumRows(); }
    float m_fn_fRemaining(int _iCyclist)
    {
        return m_fn_fGet(DYN_injury_gene_f_remaining_days, m_fn_iRecord(_iCyclist));
    }

    Injuries m_oProcess;
};

} // namespace

TEST_F(InjuriesTest, RidersHealByTheDayAndFasterWithACarer)
{
    m_fn_vSetFloat(DYN_injury_gene_f_remaining_days, 1, 0.3f);
    m_fn_vSetFloat(DYN_injury_gene_f_remaining_days, 2, 1.5f);
    m_fn_vSet(DYN_cyclist_fkIDstaff_carer, 5, 0);
    m_fn_vRunDay();
    // 0.3 - 1 - (100 * 25 / 100 + 15) / 100 <= 0: rider 4 heals; his percentage was not 0.
    EXPECT_EQ(m_fn_iRecord(4), 0);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcyclist_state, 4), 3);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDstaff_carer, 4), 0);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 4), 50.0f);
    EXPECT_FALSE(DBS_CAccessor(m_poDatabase.get(), DYN_injury_IDinjury).IsKey(1));
    // Rider 5 keeps 0.5 days.
    EXPECT_EQ(m_fn_iRecord(5), 2);
    EXPECT_FLOAT_EQ(m_fn_fRemaining(5), 0.5f);
    // Both are the computer's: no news.
    EXPECT_TRUE(m_oRecorder.m_fn_astrTake().empty());
}

TEST_F(InjuriesTest, AnInjuryThatKeepsFromTrainingEndsAtThirtyPercent)
{
    // Level 3 training injury of the player's rider 1 (manual, 60 %).
    m_oProcess.m_fn_vCreateInjury(1, 3, 10.0f, 66, 2, false, 0, 0, 3);
    const int iRecord = m_fn_iRecord(1);
    EXPECT_GT(iRecord, 2);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcyclist_state, 1), 2);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 1), 0.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_injury_gene_f_total_duration, iRecord), 10.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_injury_gene_f_remaining_days, iRecord), 10.0f);
    EXPECT_EQ(m_fn_iGet(DYN_injury_gene_i_label, iRecord), 66);
    EXPECT_EQ(m_fn_iGet(DYN_injury_gene_i_allow_race, iRecord), 0);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_training, 1), 55.0f);
    EXPECT_EQ(m_oRecorder.m_fn_astrTake(),
              (std::vector<std::string>{"CreateNews 4 61 183 10", "Sender 100 1 1", "Field10 100 1", "Private 100 1 1",
                                        "Field16 100 3"}));

    m_fn_vSetFloat(DYN_injury_gene_f_remaining_days, iRecord, 0.5f);
    m_fn_vRunDay();
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcyclist_state, 1), 3);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 1), 30.0f);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fitness_b_forme_training_manual, 1), 0);
    EXPECT_EQ(m_oRecorder.m_fn_astrTake(),
              (std::vector<std::string>{"CreateNews 4 65 184 1", "Sender 101 1 1", "Field10 101 1", "Private 101 1 1"}));
}

TEST_F(InjuriesTest, ARaceInjuryTakesNoFormAndWithdrawsTheRider)
{
    m_oProcess.m_fn_vCreateRaceInjury(6, 5, 1);
    const int iRecord = m_fn_iRecord(6);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcyclist_state, 6), 2);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_training, 6), 60.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme, 6), 60.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 6), 0.0f);
    EXPECT_EQ(m_fn_iGet(DYN_injury_fkIDrace, iRecord), 5);
    const int iKind = m_fn_iGet(DYN_injury_fkIDinjury, iRecord);
    EXPECT_TRUE(iKind == 3 || iKind == 4) << iKind;
    const int iLabel = m_fn_iGet(DYN_injury_gene_i_label, iRecord);
    EXPECT_TRUE(iLabel >= 360 && iLabel <= 362) << iLabel;
    EXPECT_EQ(m_oRecorder.m_astrWithdrawals, (std::vector<std::string>{"6 5 1"}));
    // Team 3 is the computer's.
    EXPECT_TRUE(m_oRecorder.m_fn_astrTake().empty());

    // The player's rider hurt in a race: the news names the race.
    m_fn_vSet(DYN_cyclist_fkIDrace, 1, 5);
    m_oProcess.m_fn_vCreateRaceInjury(1, 5, 1);
    const std::vector<std::string> astrCalls = m_oRecorder.m_fn_astrTake();
    ASSERT_GE(astrCalls.size(), 2u);
    EXPECT_TRUE(astrCalls[0] == "CreateNews 4 332 183 10" || astrCalls[0] == "CreateNews 4 333 183 10" ||
                astrCalls[0] == "CreateNews 4 334 183 10")
        << astrCalls[0];
    EXPECT_EQ(astrCalls[1], "Race 100 5");
}

// A fall happens mid-race, while the rest of the program draws from the program-wide generator
// as often as the view draws frames: the injury it brings is the same however often that was,
// with a run seed and without one.
TEST_F(InjuriesTest, ARaceInjuryIsTheSameWhateverTheProgramDrawsMeanwhile)
{
    // With the run's seed, a race injury is drawn the same whatever the program-wide generator
    // gave meanwhile; making the process draws nothing from it.
    std::vector<std::string> astrInjuries;
    for (const int iDrawsBetween : {0, 1, 37})
    {
        CRandom_fnSetRunSeed(165);
        fn_poGetRandom()->m_fn_vSetSeed(1650);
        Injuries oProcess;
        CRandomUnique oSameSeed(1650);
        EXPECT_EQ(fn_poGetRandom()->m_fn_uiNext(), oSameSeed.m_fn_uiNext()) << "making the process drew from the generator";
        for (int d = 0; d < iDrawsBetween; ++d)
            fn_poGetRandom()->m_fn_uiNext();
        m_fn_vSet(DYN_cyclist_fkIDrace, 1, 5);
        oProcess.m_fn_vCreateRaceInjury(1, 5, 1);
        const int iRecord = m_fn_iRecord(1);
        std::vector<std::string> astrNews = m_oRecorder.m_fn_astrTake();
        astrInjuries.push_back(std::to_string(m_fn_iGet(DYN_injury_fkIDinjury, iRecord)) + " " +
                               std::to_string(m_fn_fGet(DYN_injury_gene_f_total_duration, iRecord)) + " " +
                               std::to_string(m_fn_iGet(DYN_injury_gene_i_label, iRecord)) + " " +
                               (astrNews.empty() ? std::string() : astrNews.front()));
    }
    EXPECT_EQ(astrInjuries[1], astrInjuries[0]);
    EXPECT_EQ(astrInjuries[2], astrInjuries[0]);
}

TEST_F(InjuriesTest, InjuriesAndIllnessesThatAllowRacingTakeForm)
{
    // An illness takes at most the training form there is.
    m_fn_vSetForms(7, 3.0f, 0.0f);
    m_oProcess.m_fn_vCreateInjury(7, 7, 10.0f, 244, 3, true, 0, 0, 3);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcyclist_state, 7), 4);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_training, 7), 0.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_injury_gene_f_form_effect, m_fn_iRecord(7)), -3.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_training_percentage, 7), 70.0f);

    // A level-1 training injury of a rider in a race: 5 to 10 points kept as the effect, and
    // a withdrawal from the race he is registered in (5), no stage named: a withdrawal from no
    // race would leave him in its roster and classification.
    m_oProcess.m_fn_vCreateInjury(6, 1, 5.0f, 61, 2, true, 0, 0, 1);
    const float fEffect = m_fn_fGet(DYN_injury_gene_f_form_effect, m_fn_iRecord(6));
    EXPECT_GE(fEffect, 5.0f);
    EXPECT_LE(fEffect, 10.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_training, 6), 60.0f - fEffect);
    EXPECT_EQ(m_oRecorder.m_astrWithdrawals, (std::vector<std::string>{"6 5 0"}));

    // Nor does an injury take more than the training form there is: a level-2 injury (10 to
    // 15 points) of a rider with 4 takes 4, the effect its days give back.
    m_fn_vSetForms(7, 4.0f, 0.0f);
    m_oProcess.m_fn_vCreateInjury(7, 2, 6.0f, 64, 2, true, 0, 0, 2);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_fitness_f_forme_training, 7), 0.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_injury_gene_f_form_effect, m_fn_iRecord(7)), 4.0f);
}

TEST_F(InjuriesTest, ASecondInjuryReplacesTheFirstRecord)
{
    m_fn_vSetFloat(DYN_injury_gene_f_remaining_days, 2, 5.0f);
    EXPECT_EQ(m_fn_iNumRecords(), 2);
    m_oProcess.m_fn_vCreateInjury(4, 2, 8.0f, 64, 2, false, 0, 0, 2);
    m_fn_vRunDay();
    // One record for each rider: rider 4's is the new one (kind 2), counted down with his carer.
    EXPECT_EQ(m_fn_iNumRecords(), 2);
    const int iRecord = m_fn_iRecord(4);
    EXPECT_EQ(m_fn_iGet(DYN_injury_fkIDinjury, iRecord), 2);
    EXPECT_NEAR(m_fn_fGet(DYN_injury_gene_f_remaining_days, iRecord), 8.0f - 1.0f - 0.4f, 1e-5f);
    DBS_CAccessor oKind(m_poDatabase.get(), DYN_injury_fkIDinjury);
    for (int i = 0; i < oKind.GetNumRows(); ++i)
        EXPECT_NE(oKind.iGet(EROW_Index, i), 1);
}

TEST_F(InjuriesTest, LabelsAndInjuriesAreDrawnFromTheirTables)
{
    // Probabilities summing to 0.3: a draw beyond them takes the last label.
    std::multiset<int> aiLabels;
    for (int i = 0; i < 200; ++i)
        aiLabels.insert(m_oProcess.m_fn_iPickLabel(2, 1));
    EXPECT_EQ(aiLabels.count(61) + aiLabels.count(62) + aiLabels.count(63), 200u);
    EXPECT_GT(aiLabels.count(63), aiLabels.count(61) + aiLabels.count(62));
    // Each injury row of the kind and level.
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(m_oProcess.m_fn_iPickInjury(3, 2), 6);
        const float fDuration = m_oProcess.m_fn_fDrawDuration(6);
        EXPECT_GE(fDuration, 4.0f);
        EXPECT_LE(fDuration, 8.0f);
    }
    // Missing rows: any injury with a warning, no label with an assertion.
    const int iAny = m_oProcess.m_fn_iPickInjury(2, 9);
    EXPECT_TRUE(iAny >= 1 && iAny <= 8) << iAny;
    EXPECT_EQ(m_oProcess.m_fn_iPickLabel(3, 9), 0);
    EXPECT_EQ(m_fn_uiReports("no injury found with origin=2 and level=9"), 1u);
    EXPECT_EQ(m_fn_uiReports("couldn't find string for type=3 level=9"), 1u);
}

TEST_F(InjuriesTest, HandicapsFadeByTheirTable)
{
    m_fn_vSet(DYN_cyclist_fkIDhandicap, 7, 16);
    m_fn_vRunDay();
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDhandicap, 3), 2);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDhandicap, 1), 0);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDhandicap, 7), 0);
    EXPECT_EQ(m_fn_uiReports("Unknown handicap!!"), 1u);
}

TEST_F(InjuriesTest, TheSignalsRefuseWhatNamesNoRow)
{
    const int iRecords = m_fn_iNumRecords();
    RegFire3(fn_poEvent_CreateRaceInjury(), 99, 5, 1);
    RegFire3(fn_poEvent_CreateRaceInjury(), 6, 77, 1);
    RegFire3(fn_poEvent_CreateRaceInjury(), 6, 5, 42);
    RegFire1(fn_poEvent_CreateTrainingInjury(), 99);
    EXPECT_EQ(m_fn_uiReports("CreateRaceInjury: rider"), 3u);
    EXPECT_EQ(m_fn_uiReports("CreateTrainingInjury: unknown rider 99"), 1u);
    EXPECT_EQ(m_fn_iNumRecords(), iRecords);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcyclist_state, 6), 3);
    // A good race injury through the signal.
    RegFire3(fn_poEvent_CreateRaceInjury(), 6, 5, 1);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcyclist_state, 6), 2);
}

TEST_F(InjuriesTest, ExposedRidersFallIllOrGetHurtAtTheirRates)
{
    // Every fit rider exposed day after day: about a fifth of the exposures hurt, a quarter
    // make ill.
    DBS_CAccessor(m_poDatabase.get(), STA_cyclist_state_gene_i_injury_exposure).iSetAllRows(1);
    int iInjuries = 0;
    int iIllnesses = 0;
    for (int i = 0; i < 400; ++i)
    {
        for (int iCyclist : {1, 2, 3, 6, 7, 8, 9})
        {
            m_fn_vSet(DYN_cyclist_fkIDcyclist_state, iCyclist, 3);
            m_fn_vSet(DYN_cyclist_fkIDinjury, iCyclist, 0);
        }
        m_fn_vRunDay();
        for (int iCyclist : {1, 2, 3, 6, 7, 8, 9})
        {
            iInjuries += m_fn_iGet(DYN_cyclist_fkIDcyclist_state, iCyclist) == 2;
            iIllnesses += m_fn_iGet(DYN_cyclist_fkIDcyclist_state, iCyclist) == 4;
        }
    }
    // 400 days of 2 exposures on average: 160 injuries and 200 illnesses expected.
    EXPECT_GT(iInjuries, 100);
    EXPECT_LT(iInjuries, 230);
    EXPECT_GT(iIllnesses, 140);
    EXPECT_LT(iIllnesses, 270);
}

TEST_F(InjuriesTest, TheHealingTurnHealsAndFadesButExposesNobody)
{
    // Every rider exposed, yet the healing turn of a game without training hurts none.
    DBS_CAccessor(m_poDatabase.get(), STA_cyclist_state_gene_i_injury_exposure).iSetAllRows(1);
    m_fn_vSetFloat(DYN_injury_gene_f_remaining_days, 1, 0.3f);
    m_fn_vSetFloat(DYN_injury_gene_f_remaining_days, 2, 1.5f);
    m_fn_vSet(DYN_cyclist_fkIDstaff_carer, 5, 0);
    for (int i = 0; i < 50; ++i)
    {
        m_oProcess.m_fn_vOnDayTurnHealing(fnTurnDate(5, 3));
        if (i == 0)
        {
            EXPECT_EQ(m_fn_iRecord(4), 0);
            EXPECT_FLOAT_EQ(m_fn_fRemaining(5), 0.5f);
        }
    }
    EXPECT_EQ(m_fn_iNumRecords(), 0);
    for (int iCyclist : {1, 2, 3, 6, 7, 8, 9})
        EXPECT_EQ(m_fn_iRecord(iCyclist), 0) << iCyclist;
}
