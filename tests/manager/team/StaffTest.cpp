// The staff market and the trainers: amounts and fames of ratings, the career's hiring and
// pool cut, contracts that end, and trainers matched to riders.
#include "manager/team/GameProcess_Staff.h"
#include "manager/team/GameProcess_Trainer.h"

#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "manager/base/GameManager_Common.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

constexpr int g_iYear = 2007;
// 1 January 2008, 00:00 UTC: the fixture's contracts end around it.
constexpr int g_iNewYear = 1199145600;

// The staff fixture under the common services, in 2007.
class StaffTest : public ::testing::Test
{
protected:
    void SetUp() override { CRandom_fnSetRunSeed(55); }
    void TearDown() override { CRandom_fnClearRunSeed(); }

    int m_fn_iStaff(int _iColumn, int _iStaff) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iStaff); }
    float m_fn_fStaff(int _iColumn, int _iStaff) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).fGet(EROW_Key, _iStaff); }
    int m_fn_iTrainerOf(int _iRider)
    {
        return DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_fkIDstaff_trainer).iGet(EROW_Key, _iRider);
    }
    // The members of the role employed by the team.
    std::vector<int> m_fn_aiStaffOf(int _iTeam, int _iRole)
    {
        DBS_CAccessor oKeys(m_poDatabase.get(), DYN_staff_IDstaff);
        std::vector<int> aiStaff;
        for (int i = 0; i < oKeys.GetNumRows(); ++i)
        {
            const int iStaff = oKeys.iGet(EROW_Index, i);
            if (m_fn_iStaff(DYN_staff_fkIDteam, iStaff) == _iTeam && m_fn_iStaff(DYN_staff_fkIDstaff_role, iStaff) == _iRole)
                aiStaff.push_back(iStaff);
        }
        return aiStaff;
    }

    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("staff");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    GM2_CGameManager_Common m_oCommon;
    CIntAnswer m_oYear{fn_poEvent_GetCurrentYear(), g_iYear};
    LogCapture m_oLog;
    CProcessRecorder m_oRecorder;
};

} // namespace

TEST(StaffAmounts, FameAndAmountsFollowTheRatingBandsRoundedDownTo250)
{
    const struct
    {
        int m_iRole;
        float m_fRating;
        int m_iFame;
        float m_fInitialAmount;
        float m_fWage;
    } aCases[] = {
        {4, 0.0f, 1, 3000.0f, 1500.0f},       {4, 32.0f, 2, 5000.0f, 2500.0f},
        {4, 100.0f, 4, 15500.0f, 7750.0f},    {5, 31.999f, 1, 7750.0f, 3750.0f},
        {5, 32.0f, 2, 8000.0f, 4000.0f},      {5, 64.0f, 3, 20000.0f, 10000.0f},
        {5, 95.9f, 3, 49750.0f, 24750.0f},    {5, 96.0f, 4, 50000.0f, 25000.0f},
        {5, 100.0f, 4, 100000.0f, 50000.0f},  {14, 16.0f, 1, 6000.0f, 3000.0f},
        {14, 48.0f, 2, 14000.0f, 7000.0f},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << roCase.m_iRole << " " << roCase.m_fRating);
        EXPECT_EQ(GM2_CGameProcess_Staff::s_fn_iGetFame(roCase.m_fRating), roCase.m_iFame);
        float fInitialAmount = 0.0f;
        float fWage = 0.0f;
        ASSERT_TRUE(GM2_CGameProcess_Staff::s_fn_bGetStaffAmounts(roCase.m_iRole, roCase.m_fRating, &fInitialAmount, &fWage));
        EXPECT_EQ(fInitialAmount, roCase.m_fInitialAmount);
        EXPECT_EQ(fWage, roCase.m_fWage);
    }
    float fInitialAmount = 1.0f;
    float fWage = 2.0f;
    EXPECT_FALSE(GM2_CGameProcess_Staff::s_fn_bGetStaffAmounts(6, 50.0f, &fInitialAmount, &fWage));
    EXPECT_EQ(fInitialAmount, 1.0f);
    EXPECT_EQ(fWage, 2.0f);
}

TEST(StaffAmounts, DrawnRatingsStayBelow100InThousandthsWithEveryFame)
{
    Basic_fnSRand(55);
    std::map<int, int> oFames;
    for (int i = 0; i < 2000; ++i)
    {
        const float fRating = GM2_CGameProcess_Staff::s_fn_fDrawRating();
        ASSERT_GE(fRating, 0.0f);
        ASSERT_LT(fRating, 100.0f);
        ++oFames[GM2_CGameProcess_Staff::s_fn_iGetFame(fRating)];
    }
    EXPECT_EQ(oFames.size(), 4u);
    // About 15 % above 96.
    EXPECT_GT(oFames[4], 200);
    EXPECT_LT(oFames[4], 400);
}

TEST_F(StaffTest, TheCareerStartHiresTwoTrainersACarerAndASupervisorPerActiveClubTeam)
{
    GM2_CGameProcess_Staff oStaff;
    oStaff.m_fn_vOnInit();

    // 31 December 2008, 00:00.
    const int iContractEnd = 1230681600;
    for (const int iTeam : {1, 2, 3})
    {
        SCOPED_TRACE(iTeam);
        EXPECT_EQ(m_fn_aiStaffOf(iTeam, GM2_STAFF_ROLE_TRAINER).size(), 2u);
        EXPECT_EQ(m_fn_aiStaffOf(iTeam, GM2_STAFF_ROLE_CARER).size(), 1u);
        EXPECT_EQ(m_fn_aiStaffOf(iTeam, GM2_STAFF_ROLE_SUPERVISOR).size(), 1u);
        for (const int iRole : {GM2_STAFF_ROLE_TRAINER, GM2_STAFF_ROLE_CARER, GM2_STAFF_ROLE_SUPERVISOR})
            for (const int iStaff : m_fn_aiStaffOf(iTeam, iRole))
            {
                EXPECT_EQ(m_fn_iStaff(DYN_staff_finan_i_period_date_end, iStaff), iContractEnd);
                // Teams of a country with staff hire their own.
                if (iTeam != 3)
                {
                    EXPECT_EQ(m_fn_iStaff(DYN_staff_fkIDcountry, iStaff), iTeam);
                }
            }
    }
    // The retired, the national and the young riders' teams hire nobody; nor are scouts hired.
    for (const int iTeam : {4, 5, 62})
        for (const int iRole : {GM2_STAFF_ROLE_TRAINER, GM2_STAFF_ROLE_CARER, GM2_STAFF_ROLE_SUPERVISOR})
            EXPECT_TRUE(m_fn_aiStaffOf(iTeam, iRole).empty()) << iTeam;
    EXPECT_TRUE(m_fn_aiStaffOf(2, 6).empty());
    // Only team 3's country lacks staff: warned about, not an error.
    EXPECT_EQ(m_oLog.m_fn_uiCount("there are no trainers from the country 3"), 4u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("there are no trainers from the country"), 4u);
    EXPECT_TRUE(m_oRecorder.m_astrReports.empty()) << m_oRecorder.m_astrReports.front();

    // The pseudo rows leave the game roleless.
    for (const int iPseudo : {2018, 2117})
    {
        EXPECT_EQ(m_fn_iStaff(DYN_staff_fkIDstaff_role, iPseudo), 0);
        EXPECT_EQ(m_fn_iStaff(DYN_staff_fkIDteam, iPseudo), 0);
    }
    // Fames and amounts from the ratings; scouts keep theirs.
    EXPECT_EQ(m_fn_iStaff(DYN_staff_gene_i_fame, 102), 2);
    EXPECT_EQ(m_fn_iStaff(DYN_staff_gene_i_fame, 201), 4);
    EXPECT_EQ(m_fn_fStaff(DYN_staff_finan_f_wage, 101), 50000.0f);
    EXPECT_EQ(m_fn_fStaff(DYN_staff_finan_f_initial_amount, 101), 100000.0f);
    EXPECT_EQ(m_fn_fStaff(DYN_staff_finan_f_wage, 301), 7750.0f);
    EXPECT_EQ(m_fn_fStaff(DYN_staff_finan_f_wage, 501), 4500.0f);
    // A drawn rating replaces the stored one; the fame follows it.
    const float fDrawn = m_fn_fStaff(DYN_staff_gene_f_rating, 104);
    EXPECT_NE(fDrawn, 31.999f);
    EXPECT_EQ(m_fn_iStaff(DYN_staff_gene_i_fame, 104), GM2_CGameProcess_Staff::s_fn_iGetFame(fDrawn));
    // A hired trainer of fame 4 gets a speciality.
    for (const int iTeam : {1, 2, 3})
        for (const int iTrainer : m_fn_aiStaffOf(iTeam, GM2_STAFF_ROLE_TRAINER))
            if (m_fn_iStaff(DYN_staff_gene_i_fame, iTrainer) == 4)
            {
                EXPECT_GE(m_fn_iStaff(DYN_staff_gene_i_speciality, iTrainer), 1);
                EXPECT_LE(m_fn_iStaff(DYN_staff_gene_i_speciality, iTrainer), 5);
            }
}

TEST_F(StaffTest, ARoleWithNobodyLeftIsReportedAndTheTeamGoesWithout)
{
    GM2_CGameProcess_Staff oStaff;
    // Four supervisors for three teams over two rounds.
    oStaff.m_fn_vHireStaff(GM2_STAFF_ROLE_SUPERVISOR, 2);
    int iHired = 0;
    for (const int iTeam : {1, 2, 3})
        iHired += static_cast<int>(m_fn_aiStaffOf(iTeam, GM2_STAFF_ROLE_SUPERVISOR).size());
    EXPECT_EQ(iHired, 4);
    EXPECT_EQ(m_oLog.m_fn_uiCount("not enough staff (role 14) in DB!"), 2u);
}

TEST(StaffPool, ThePoolKeepsFortyPerCentOfTheDrawOfEachHiredRole)
{
    CRandom_fnSetRunSeed(55);
    // 50 members of each hired role and ten scouts in the pool, two members already hired.
    std::filesystem::create_directories("pool");
    std::ofstream("pool/_database.txt") << "52\tDYN_staff\n";
    std::ofstream oStaff("pool/DYN_staff.txt");
    oStaff << "0:int\t1:int\t2:int\n_IDstaff\t_fkIDteam\t_fkIDstaff_role\n";
    int iKey = 1;
    for (const int iRole : {GM2_STAFF_ROLE_CARER, GM2_STAFF_ROLE_TRAINER, GM2_STAFF_ROLE_SUPERVISOR})
        for (int i = 0; i < 50; ++i)
            oStaff << iKey++ << "\t61\t" << iRole << "\n";
    for (int i = 0; i < 10; ++i)
        oStaff << iKey++ << "\t61\t6\n";
    oStaff << iKey++ << "\t7\t5\n";
    oStaff << iKey++ << "\t7\t6\n";
    oStaff.close();

    for (const auto& [iDraw, iKept] : {std::pair{100, 40}, std::pair{110, 44}, std::pair{150, 50}})
    {
        SCOPED_TRACE(iDraw);
        auto poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
        std::string strError;
        ASSERT_TRUE(Vzdb_fnReadFolder("pool", *poDatabase, &strError)) << strError;
        CDatabaseAnswer oAnswer(poDatabase);
        GM2_CGameProcess_Staff().m_fn_vCutPool(iDraw);
        DBS_CAccessor oTeam(poDatabase.get(), DYN_staff_fkIDteam);
        DBS_CAccessor oRole(poDatabase.get(), DYN_staff_fkIDstaff_role);
        std::map<std::pair<int, int>, int> oCounts;
        for (int i = 0; i < oTeam.GetNumRows(); ++i)
            ++oCounts[{oTeam.iGet(EROW_Index, i), oRole.iGet(EROW_Index, i)}];
        for (const int iRole : {GM2_STAFF_ROLE_CARER, GM2_STAFF_ROLE_TRAINER, GM2_STAFF_ROLE_SUPERVISOR})
        {
            EXPECT_EQ((oCounts[{61, iRole}]), iKept) << iRole;
            EXPECT_EQ((oCounts[{0, iRole}]), 50 - iKept) << iRole;
        }
        // Other roles leave the pool; employed members stay where they are.
        EXPECT_EQ((oCounts[{0, 6}]), 10);
        EXPECT_EQ((oCounts[{7, 5}]), 1);
        EXPECT_EQ((oCounts[{7, 6}]), 1);
    }
    CRandom_fnClearRunSeed();
}

TEST_F(StaffTest, ThePlayersEndedContractsGoBackToThePoolAndTheComputersAreRenewed)
{
    GM2_CGameProcess_Staff oStaff;
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(g_iNewYear);
    oStaff.m_fn_vOnDayTurn(oDate);

    // The computer team's trainer stays a year more, with his riders.
    EXPECT_EQ(m_fn_iStaff(DYN_staff_finan_i_period_date_end, 101), g_iNewYear - 86400 + GM2_STAFF_RENEWAL_SECONDS);
    EXPECT_EQ(m_fn_iStaff(DYN_staff_fkIDteam, 101), 1);
    EXPECT_EQ(m_fn_iTrainerOf(1001), 101);
    // The player's trainer and carer are back on the market.
    for (const int iStaff : {201, 202})
    {
        EXPECT_EQ(m_fn_iStaff(DYN_staff_fkIDteam, iStaff), 61);
        EXPECT_EQ(m_fn_iStaff(DYN_staff_finan_i_period_date_end, iStaff), 0);
        EXPECT_EQ(m_fn_iStaff(DYN_staff_gene_i_riders_assigned, iStaff), 0);
    }
    EXPECT_EQ(m_fn_iTrainerOf(2001), 2018);
    EXPECT_EQ(m_fn_iTrainerOf(2002), 2018);
    // The carer leaves the first rider he looked after only.
    DBS_CAccessor oCarer(m_poDatabase.get(), DYN_cyclist_fkIDstaff_carer);
    EXPECT_EQ(oCarer.iGet(EROW_Key, 2001), 0);
    EXPECT_EQ(oCarer.iGet(EROW_Key, 2002), 202);
    // A contract ending on the day itself runs on; the pool's members are left alone.
    EXPECT_EQ(m_fn_iStaff(DYN_staff_fkIDteam, 206), 2);
    EXPECT_EQ(m_fn_iStaff(DYN_staff_finan_i_period_date_end, 206), g_iNewYear);
    EXPECT_EQ(m_fn_iStaff(DYN_staff_finan_i_period_date_end, 203), 0);
    EXPECT_TRUE(m_oRecorder.m_astrReports.empty()) << m_oRecorder.m_astrReports.front();
}

TEST_F(StaffTest, TrainersGoToYoungRidersFirstBySpecialityWithinTheBestFreeFame)
{
    GM2_CGameProcess_Trainer oTrainer;
    oTrainer.m_fn_vOnInit();

    // Team 1, highest class first: the young climber gets the fame-4 climbing trainer; the
    // other young riders find no match among the free fame-4 trainers (the new professional's
    // fame-2 trainer is never reached) and take the first free one; the old sprinter his own.
    const std::pair<int, int> aExpected[] = {
        {1001, 101}, {1002, 102}, {1005, 102}, {1003, 102},
        // Manual training keeps none; riders without a club team neither.
        {1004, 2018}, {6101, 2018},
        // Team 2: no speciality matches; the first free trainer of the best fame takes both.
        {2001, 206}, {2002, 206},
        // Team 3: one trainer for one rider takes them all, above his capacity.
        {3001, 601}, {3002, 601}, {3003, 601},
    };
    for (const auto& [iRider, iTrainer] : aExpected)
        EXPECT_EQ(m_fn_iTrainerOf(iRider), iTrainer) << iRider;
    const std::pair<int, int> aCounts[] = {{101, 1}, {102, 3}, {103, 0}, {104, 0}, {201, 0}, {206, 2}, {601, 3}};
    for (const auto& [iTrainer, iCount] : aCounts)
        EXPECT_EQ(m_fn_iStaff(DYN_staff_gene_i_riders_assigned, iTrainer), iCount) << iTrainer;
    EXPECT_TRUE(m_oRecorder.m_astrReports.empty()) << m_oRecorder.m_astrReports.front();

    // A year later the same riders are given out the same way, the counts starting afresh.
    oTrainer.m_fn_vOnYearTurn(SystemTime());
    for (const auto& [iRider, iTrainer] : aExpected)
        EXPECT_EQ(m_fn_iTrainerOf(iRider), iTrainer) << iRider;
    for (const auto& [iTrainer, iCount] : aCounts)
        EXPECT_EQ(m_fn_iStaff(DYN_staff_gene_i_riders_assigned, iTrainer), iCount) << iTrainer;
}

TEST(TrainerSpeciality, EachSpecialityMatchesItsRiderTypes)
{
    const struct
    {
        int m_iSpeciality;
        int m_aiTypes[2];
    } aCases[] = {{1, {3, 7}}, {2, {1, 2}}, {3, {4, 4}}, {4, {5, 6}}};
    for (const auto& roCase : aCases)
        for (int iType = 1; iType <= 7; ++iType)
        {
            const bool bMatch = iType == roCase.m_aiTypes[0] || iType == roCase.m_aiTypes[1];
            EXPECT_EQ(GM2_CGameProcess_Trainer::s_fn_bSpecialityMatches(roCase.m_iSpeciality, iType, true), bMatch);
        }
    EXPECT_TRUE(GM2_CGameProcess_Trainer::s_fn_bSpecialityMatches(5, 1, true));
    EXPECT_FALSE(GM2_CGameProcess_Trainer::s_fn_bSpecialityMatches(5, 1, false));
}
