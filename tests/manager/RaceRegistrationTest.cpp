// Which race each rider rides ("Update Cyclist Race") and how long he stays unavailable after
// it ("Virtual Unavailability"), on the results fixture.
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/Roster.h"
#include "manager/results/results/GameProcess_UpdateCyclistRace.h"
#include "manager/results/results/GameProcess_VirtualUnavailability.h"
#include "ManagerTestSupport.h"
#include "support/LogCapture.h"

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int g_iRegisteredRace = 1;
constexpr int g_iRegisteredOneDayRace = 2;
constexpr int g_iLastStageDate = 1143028800;

class RaceRegistrationTest : public ::testing::Test
{
protected:
    RaceRegistrationTest() : m_poDatabase(fnLoadFixture("results")), m_oDatabaseAnswer(m_poDatabase)
    {
        m_oRosterSlot.m_fn_vSetDelegate(this, &RaceRegistrationTest::m_fn_oGetRosterRow);
        Reg_fnConnect(GetRosterRow(), &m_oRosterSlot);
        m_oWithdrawSlot.m_fn_vSetDelegate(this, &RaceRegistrationTest::m_fn_iWithdraw);
        Reg_fnConnect(fn_poEvent_WithdrawCyclist(), &m_oWithdrawSlot);
    }

    int m_fn_iWithdraw(int _iCyclist, int _iRace, int _iStage)
    {
        m_astrWithdrawals.push_back(std::to_string(_iCyclist) + " " + std::to_string(_iRace) + " " + std::to_string(_iStage));
        return 0;
    }

    GM2_CRoster m_fn_oGetRosterRow(int _iRow)
    {
        GM2_CRoster oRoster;
        for (int iCyclist : m_oRosters[_iRow])
            oRoster.m_aiCyclists[oRoster.m_iNumCyclists++] = iCyclist;
        return oRoster;
    }

    int m_fn_iGet(int _iColumn, int _iCyclist)
    {
        return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iCyclist);
    }
    void m_fn_vSet(int _iColumn, int _iCyclist, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).iSet(EROW_Key, _iCyclist, _iValue);
    }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    CDatabaseAnswer m_oDatabaseAnswer;
    Reg_CSlot<GM2_CRoster(int)> m_oRosterSlot;
    std::map<int, std::vector<int>> m_oRosters;
    Reg_CSlot<int(int, int, int)> m_oWithdrawSlot;
    std::vector<std::string> m_astrWithdrawals;
    GM2_CGameProcess_UpdateCyclistRace m_oProcess;
};

TEST_F(RaceRegistrationTest, RegistersRosterableRidersNotInAnotherRace)
{
    // Team 1's roster: 101 and 102, 103 who cannot race, and 104 still in the one-day race.
    m_oRosters[1] = {101, 102, 103, 104};
    m_fn_vSet(DYN_cyclist_fkIDcyclist_state, 103, 2);
    m_fn_vSet(DYN_cyclist_fkIDrace, 104, g_iRegisteredOneDayRace);
    m_oProcess.m_fn_vOnPreRace(g_iRegisteredRace);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDrace, 101), g_iRegisteredRace);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDrace, 102), g_iRegisteredRace);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDrace, 103), 0);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDrace, 104), g_iRegisteredOneDayRace);
    // Riders of the race outside every roster leave it.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDrace, 105), 0);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDrace, 201), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("cyclist already register in another race"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("cyclist is not rosterable"));
}

// A rider's values out of their range are brought within as he enters the race, with one report
// for him whatever the number of values; sound values are left as they are.
TEST_F(RaceRegistrationTest, RiderValuesOutOfRangeAreBoundedOnceAsHeEnters)
{
    m_oRosters[1] = {101, 102};
    DBS_CAccessor oPlain(m_poDatabase.get(), DYN_cyclist_charac_f_plain);
    DBS_CAccessor oSprint(m_poDatabase.get(), DYN_cyclist_charac_f_sprint);
    DBS_CAccessor oMoral(m_poDatabase.get(), DYN_cyclist_gene_f_moral);
    oPlain.fSet(EROW_Key, 101, std::numeric_limits<float>::quiet_NaN());
    oSprint.fSet(EROW_Key, 101, 250.0f);
    oMoral.fSet(EROW_Key, 101, -3.0f);
    const float fSound = oPlain.fGet(EROW_Key, 102);
    m_oProcess.m_fn_vOnPreRace(g_iRegisteredRace);
    EXPECT_EQ(oPlain.fGet(EROW_Key, 101), 0.0f);
    EXPECT_EQ(oSprint.fGet(EROW_Key, 101), 100.0f);
    EXPECT_EQ(oMoral.fGet(EROW_Key, 101), 0.0f);
    EXPECT_EQ(oPlain.fGet(EROW_Key, 102), fSound);
    EXPECT_EQ(m_oLog.m_fn_uiCount("DYN_cyclist row 101: values out of 0 to 100 brought within: "), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("charac_f_sprint 250 -> 100"), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("DYN_cyclist row 102"), 0u);
}

TEST_F(RaceRegistrationTest, WithdrawnRidersLeaveBeforeTheNextStageOnly)
{
    m_fn_vSet(DYN_cyclist_race_b_withdrawal, 203, 1);
    m_oProcess.m_fn_vOnPrepareStage(11);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDrace, 203), g_iRegisteredRace);
    m_oProcess.m_fn_vOnPrepareStage(13);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDrace, 203), 0);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDrace, 204), g_iRegisteredRace);
}

// A rider who fell ill or was hurt during the race (he carries an injury record, though his
// state may still let him race) or who can no longer race abandons it before the next stage:
// he is withdrawn, once, and leaves the race. Riders who withdrew already are not withdrawn
// again; the fit ones ride on.
TEST_F(RaceRegistrationTest, RidersWhoFellIllOrWereHurtAbandonBeforeTheNextStage)
{
    m_fn_vSet(DYN_cyclist_fkIDinjury, 203, 5); // ill, and still in the racing state
    m_fn_vSet(DYN_cyclist_fkIDcyclist_state, 204, 2);
    m_fn_vSet(DYN_cyclist_fkIDinjury, 206, 6);
    m_fn_vSet(DYN_cyclist_race_b_withdrawal, 206, 1);
    // The first stage takes nobody out: the race registers its riders then.
    m_oProcess.m_fn_vOnPrepareStage(11);
    EXPECT_TRUE(m_astrWithdrawals.empty());
    m_oProcess.m_fn_vOnPrepareStage(13);
    EXPECT_EQ(m_astrWithdrawals, (std::vector<std::string>{"203 1 13", "204 1 13"}));
    for (int iCyclist : {203, 204, 206})
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDrace, iCyclist), 0) << iCyclist;
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDrace, 205), g_iRegisteredRace);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
}

TEST_F(RaceRegistrationTest, RidersAreFreedTheDayAfterTheLastStage)
{
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(g_iLastStageDate);
    m_oProcess.m_fn_vOnDayTurn(oDate);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDrace, 101), g_iRegisteredRace);
    oDate.m_fn_vSetTimeUTC(g_iLastStageDate + 86400);
    m_oProcess.m_fn_vOnDayTurn(oDate);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDrace, 101), 0);
}

TEST_F(RaceRegistrationTest, RidersOfAFinishedRaceRestForItsLengthUpToEightDays)
{
    CIntAnswer oDay(fn_poEvent_GetCurrentDayOfYear(), 200);
    GM2_CGameProcess_VirtualUnavailability oProcess;
    m_fn_vSet(DYN_cyclist_fkIDrace, 101, g_iRegisteredOneDayRace);
    // Race 1 has not ended with stage 12; the one-day race (length 12) ends with 21.
    oProcess.m_fn_vOnEndStageResults(12, nullptr, 0, nullptr);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_rest_day, 102), 0);
    oProcess.m_fn_vOnEndStageResults(21, nullptr, 0, nullptr);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_rest_day, 101), 208);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_rest_day, 102), 0);
    oProcess.m_fn_vOnEndStageResults(13, nullptr, 0, nullptr);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_rest_day, 102), 203);
    oProcess.m_fn_vOnYearTurn(SystemTime());
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_rest_day, 101), 0);
}

} // namespace
