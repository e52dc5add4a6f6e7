// The global signals the game manager answers itself: the game database, the date and the
// current stage, a rider's rendement, the characteristics of riders and managers, the fixed
// answers, and the operations of the mode that the signals reach.
#include "ManagerTestSupport.h"

#include "core/timer/SystemTime.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/modes/GameManagerFactory.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers the riders' form and whether a team is a player's, while it lives.
class CRiderAnswers
{
public:
    CRiderAnswers()
    {
        m_oFormSlot.m_fn_vSetDelegate(this, &CRiderAnswers::m_fn_fGetForme);
        Reg_fnConnect(GetForme(), &m_oFormSlot);
        m_oHumanSlot.m_fn_vSetDelegate(this, &CRiderAnswers::m_fn_iIsHumanTeam);
        Reg_fnConnect(fn_poEvent_IsHumanTeam(), &m_oHumanSlot);
    }
    float m_fn_fGetForme(int _iCyclist) { return m_mapForm[_iCyclist]; }
    int m_fn_iIsHumanTeam(int _iTeam) { return _iTeam == m_iHumanTeam ? 1 : 0; }

    std::map<int, float> m_mapForm;
    int m_iHumanTeam = 3;

private:
    Reg_CSlot<float(int)> m_oFormSlot;
    Reg_CSlot<int(int)> m_oHumanSlot;
};

// Riders 1, 2 and 3 of the fixture have the recovery states 6, 9 (none) and 1; stage 11 opens
// race 1, stage 12 is its second. Teams 1 (division 10) and 2 (division 11) are the computer's,
// team 3 a player's whose manager has the characteristics 9, 3, 5, 7.
class ManagerServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_poDatabase = fnLoadFixture("calendar");
        m_poManager = GM2_fnNewGameManager(GM2_eGameMode_Career, m_poDatabase.get());
        // After the manager, whose common services answer the same signals: the answer
        // connected last is the result.
        m_poRiders = std::make_unique<CRiderAnswers>();
    }

    float m_fn_fRendement(int _iCyclist, int _iStage, float _fValue, float _fForm, float _fBonus = 0.0f)
    {
        m_poRiders->m_mapForm[_iCyclist] = _fForm;
        return RegFire5(fn_poEvent_GetCyclistRendement(), m_poDatabase.get(), _iCyclist, _iStage, _fValue, _fBonus);
    }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    std::unique_ptr<GM2_CGameManager_Abstract> m_poManager;
    std::unique_ptr<CRiderAnswers> m_poRiders;
};

} // namespace

TEST_F(ManagerServicesTest, TheRendementFollowsTheTableOfValueAndForm)
{
    struct SCase
    {
        float m_fValue;
        float m_fForm;
        float m_fRendement;
    };
    // On a race's first stage: no recovery adjustment.
    const SCase aoCases[] = {
        {72.0f, 15.0f, 85.5f},  // 84 + 1.5
        {60.0f, 0.0f, 85.0f},   {60.0f, 29.0f, 87.9f},  {60.0f, 30.0f, 88.0f}, {60.0f, 100.0f, 102.0f},
        {60.0f, 150.0f, 102.0f}, {70.0f, 30.0f, 87.0f}, {74.9f, 65.0f, 94.0f}, {75.0f, 5.0f, 80.5f},
        {79.9f, 10.0f, 81.0f},  {79.9f, 35.0f, 86.0f},  {79.9f, 60.0f, 91.0f}, {79.9f, 80.0f, 96.0f},
        {80.0f, 10.0f, 78.0f},  {80.0f, -5.0f, 75.0f},  {90.0f, 45.0f, 86.0f}, {90.0f, 70.0f, 91.0f},
        {99.0f, 100.0f, 100.0f},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_NEAR(m_fn_fRendement(1, 11, roCase.m_fValue, roCase.m_fForm), roCase.m_fRendement, 1e-4f)
            << "value " << roCase.m_fValue << ", form " << roCase.m_fForm;
    // The bonus is added.
    EXPECT_NEAR(m_fn_fRendement(1, 11, 72.0f, 15.0f, 2.5f), 88.0f, 1e-4f);
}

TEST_F(ManagerServicesTest, AfterARacesFirstStageTheRecoveryAdjustsTheRendement)
{
    struct SCase
    {
        int m_iRecoveryState;
        float m_fAdjustment;
    };
    const SCase aoCases[] = {{1, 4.0f}, {2, 2.0f}, {3, 1.0f}, {4, -2.0f}, {5, -4.0f}, {6, -7.0f}, {7, 0.0f}};
    CProcessRecorder oReports;
    for (const SCase& roCase : aoCases)
    {
        DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_fitness_i_recovery_state).iSet(EROW_Key, 1, roCase.m_iRecoveryState);
        EXPECT_NEAR(m_fn_fRendement(1, 12, 72.0f, 15.0f), 85.5f + roCase.m_fAdjustment, 1e-4f)
            << "state " << roCase.m_iRecoveryState;
        EXPECT_NEAR(m_fn_fRendement(1, 11, 72.0f, 15.0f), 85.5f, 1e-4f) << "state " << roCase.m_iRecoveryState;
    }
    EXPECT_TRUE(oReports.m_astrReports.empty());

    // A state outside the table is reported and changes nothing.
    EXPECT_NEAR(m_fn_fRendement(2, 12, 72.0f, 15.0f), 85.5f, 1e-4f);
    ASSERT_EQ(oReports.m_astrReports.size(), 1u);
    EXPECT_NE(oReports.m_astrReports.front().find("Bad recup ID : 9"), std::string::npos);
}

TEST_F(ManagerServicesTest, TheRendementReadsTheDatabaseItIsGiven)
{
    // A copy in which rider 1 has recovered, as the quick simulation's own database would say.
    auto poOther = fnLoadFixture("calendar");
    DBS_CAccessor(poOther.get(), DYN_cyclist_fitness_i_recovery_state).iSet(EROW_Key, 1, 1);
    m_poRiders->m_mapForm[1] = 15.0f;
    EXPECT_NEAR(RegFire5(fn_poEvent_GetCyclistRendement(), poOther.get(), 1, 12, 72.0f, 0.0f), 89.5f, 1e-4f);
    EXPECT_NEAR(m_fn_fRendement(1, 12, 72.0f, 15.0f), 78.5f, 1e-4f);

    // Without a database there is no stage nor recovery to read: reported, no adjustment.
    CProcessRecorder oReports;
    EXPECT_NEAR(RegFire5(fn_poEvent_GetCyclistRendement(), static_cast<DBS_CDatabaseData*>(nullptr), 1, 12, 72.0f, 0.0f),
                85.5f, 1e-4f);
    EXPECT_FALSE(oReports.m_astrReports.empty());
}

TEST_F(ManagerServicesTest, SetCyclistCaracWritesTheColumnOfItsIndexAndRefusesTheOthers)
{
    // The characteristic columns of the riders' table by index.
    const int aiColumn[] = {
        DYN_cyclist_charac_f_mountain,  DYN_cyclist_charac_f_hill,         DYN_cyclist_charac_f_recuperation,
        DYN_cyclist_charac_f_endurance, DYN_cyclist_charac_f_resistance,   DYN_cyclist_charac_f_plain,
        DYN_cyclist_charac_f_sprint,    DYN_cyclist_charac_f_timetrial,    DYN_cyclist_charac_f_cobble,
        DYN_cyclist_charac_f_baroudeur, DYN_cyclist_charac_f_acceleration, DYN_cyclist_charac_f_downhilling,
    };
    for (int iCarac = 0; iCarac < 12; ++iCarac)
    {
        RegFire3(SetCyclistCarac(), iCarac, 3, 40.0f + static_cast<float>(iCarac));
        EXPECT_FLOAT_EQ(DBS_CAccessor(m_poDatabase.get(), aiColumn[iCarac]).fGet(EROW_Key, 3), 40.0f + iCarac) << iCarac;
        // Another rider keeps his.
        EXPECT_FLOAT_EQ(DBS_CAccessor(m_poDatabase.get(), aiColumn[iCarac]).fGet(EROW_Key, 2), 60.0f) << iCarac;
    }

    struct SRefused
    {
        int m_iCarac;
        const char* m_szReport;
    };
    const SRefused aoRefused[] = {
        {12, "Il ne faut plus utiliser SetCyclistCarac avec la carac eCarac_Forme "},
        {13, "Can't modify year pro"},
        {14, "Unknown carac : 14"},
        {-1, "Unknown carac : -1"},
    };
    for (const SRefused& roCase : aoRefused)
    {
        CProcessRecorder oReports;
        RegFire3(SetCyclistCarac(), roCase.m_iCarac, 2, 99.0f);
        ASSERT_EQ(oReports.m_astrReports.size(), 1u) << roCase.m_iCarac;
        EXPECT_NE(oReports.m_astrReports.front().find(roCase.m_szReport), std::string::npos) << roCase.m_iCarac;
        for (const int iColumn : aiColumn)
            EXPECT_FLOAT_EQ(DBS_CAccessor(m_poDatabase.get(), iColumn).fGet(EROW_Key, 2), 60.0f) << roCase.m_iCarac;
    }
}

TEST_F(ManagerServicesTest, AManagerCharacteristicIsAComputerTeamsDivisionOrThePlayersManagers)
{
    struct SCase
    {
        int m_iCarac;
        int m_iTeam;
        int m_iAnswer;
    };
    const SCase aoCases[] = {
        {0, 1, 8}, {3, 1, 8}, {7, 1, 8}, {0, 2, 6}, {2, 2, 6}, {-1, 2, 6}, {0, 3, 9}, {1, 3, 3}, {2, 3, 5}, {3, 3, 7},
    };
    CProcessRecorder oReports;
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(RegFire2(GetManagerCarac(), roCase.m_iCarac, roCase.m_iTeam), roCase.m_iAnswer)
            << "characteristic " << roCase.m_iCarac << ", team " << roCase.m_iTeam;
    EXPECT_TRUE(oReports.m_astrReports.empty());

    // A player's manager has four characteristics.
    EXPECT_EQ(RegFire2(GetManagerCarac(), 4, 3), 0);
    ASSERT_EQ(oReports.m_astrReports.size(), 1u);
    EXPECT_NE(oReports.m_astrReports.front().find("unknown manager carac : 4"), std::string::npos);
}

TEST_F(ManagerServicesTest, TheDateAnswersAreThoseOfTheGameDate)
{
    DBS_CAccessor(m_poDatabase.get(), GAM_config_fkIDstage).iSet(EROW_Index, 0, 12);
    RegFire3(SelectStartDate(), 1, 3, 2006);
    EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentYear()), 2006);
    EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentMonth()), 3);
    EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentDayOfYear()), 59);
    EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentDate()), SystemTime::s_fn_iMakeTime(2006, 3, 1));
    EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentStageID()), 12);

    RegFire3(SelectStartDate(), 31, 12, 2008);
    EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentDayOfYear()), 365);
    EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentMonth()), 12);
}

TEST_F(ManagerServicesTest, TheFixedAnswersIgnoreTheirArguments)
{
    EXPECT_EQ(RegFire2(ZeroAnswerQuery(), 5, -7), 0);
    for (const int iValue : {0, 1, -1})
    {
        const char* szAnswer = RegFire1(fn_poEvent_GetNoString(), iValue);
        ASSERT_NE(szAnswer, nullptr);
        EXPECT_STREQ(szAnswer, "no string...");
    }
}

TEST_F(ManagerServicesTest, TheDatabaseCanBeReplacedButNotByNone)
{
    EXPECT_EQ(RegFire0(fn_poEvent_GetDatabase()), m_poDatabase.get());
    DBS_CDatabaseData oOther(nullptr);
    RegFire1(fn_poEvent_SetDatabase(), &oOther);
    EXPECT_EQ(RegFire0(fn_poEvent_GetDatabase()), &oOther);
    EXPECT_EQ(m_poManager->m_fn_poGetDatabase(), &oOther);

    CProcessRecorder oReports;
    RegFire1(fn_poEvent_SetDatabase(), static_cast<DBS_CDatabaseData*>(nullptr));
    EXPECT_EQ(RegFire0(fn_poEvent_GetDatabase()), &oOther);
    EXPECT_EQ(oReports.m_astrReports.size(), 1u);
    RegFire1(fn_poEvent_SetDatabase(), m_poDatabase.get());
}

TEST_F(ManagerServicesTest, TheVirtualServicesReachTheModesRule)
{
    // Race 1's class carries the season flag: a career race of that class takes 22 teams.
    EXPECT_EQ(RegFire1(GetMaxTeamsInRace(), 1), 22);
    EXPECT_EQ(RegFire1(GetMaxTeamsInRace(), 2), 20);
    m_poManager = GM2_fnNewGameManager(GM2_eGameMode_Season, m_poDatabase.get());
    EXPECT_EQ(RegFire1(GetMaxTeamsInRace(), 1), 20);
}

TEST_F(ManagerServicesTest, AGoneManagerAnswersNothing)
{
    m_poManager.reset();
    EXPECT_EQ(RegFire0(fn_poEvent_GetDatabase()), nullptr);
    EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentDate()), 0);
    EXPECT_EQ(RegFire1(fn_poEvent_GetNoString(), 0), nullptr);
    EXPECT_EQ(RegFire1(GetMaxTeamsInRace(), 1), 0);
}
