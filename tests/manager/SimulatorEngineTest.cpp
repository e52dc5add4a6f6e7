// The "Simulator Engine" process on the participation fixture: race 1 gives each team three
// places; riders 1 and 2 (team 1), 3 and 7 (team 2) and 4 (team 3, the human player's) ride it.
#include "ManagerTestSupport.h"

#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/modes/GameManagerFactory.h"
#include "manager/modes/GameProcess_SimulatorEngine.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Each test gets the engine from m_fn_roNew, calls its turn handlers directly without firing the
// manager's signals, and then reads the race status rows back from the database to see what the
// engine did.
class SimulatorEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { m_poDatabase = fnLoadFixture("participation"); }
    // The manager was built on the raw database pointer, so it goes while the database still
    // exists.
    void TearDown() override { m_poManager.reset(); }

    // The reference points into m_poManager and is good only until that manager is reset or
    // replaced by another call.
    GM2_CGameProcess_SimulatorEngine& m_fn_roNew(int _iMode)
    {
        // The mode is written to the configuration row before the game is built, so the stored
        // mode and the manager's agree from the start.
        DBS_CAccessor(m_poDatabase.get(), GAM_config_gene_i_game_mode).iSet(EROW_Index, 0, _iMode);
        m_poManager = GM2_fnNewGameManager(_iMode, m_poDatabase.get());
        auto* poEngine = dynamic_cast<GM2_CGameProcess_SimulatorEngine*>(m_poManager->m_fn_poGetProcess("Simulator Engine"));
        EXPECT_NE(poEngine, nullptr);
        return *poEngine;
    }
    // The riders placed in each team's rows of the race, in row order.
    std::map<int, std::vector<int>> m_fn_oPlaces(int _iRace)
    {
        DBS_CAccessor oRace(m_poDatabase.get(), DYN_race_status_fkIDrace);
        DBS_CAccessor oCyclist(m_poDatabase.get(), DYN_race_status_fkIDcyclist);
        DBS_CAccessor oTeam(m_poDatabase.get(), DYN_race_status_fkIDteam);
        std::map<int, std::vector<int>> oPlaces;
        // The three accessors read columns of one table, so index i is the same row in each. An
        // empty place is kept as 0, giving {4, 0, 0} for one rider in three places; a team without
        // rows gets no entry at all.
        for (int i = 0; i < oRace.GetNumRows(); ++i)
            if (oRace.iGet(EROW_Index, i) == _iRace)
                oPlaces[oTeam.iGet(EROW_Index, i)].push_back(oCyclist.iGet(EROW_Index, i));
        return oPlaces;
    }
    DBS_CAccessor m_fn_oStatus(int _iColumn) { return DBS_CAccessor(m_poDatabase.get(), _iColumn); }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    std::unique_ptr<GM2_CGameManager_Abstract> m_poManager;
};

using tdPlaces = std::map<int, std::vector<int>>;

} // namespace

TEST_F(SimulatorEngineTest, EveryTeamOfTheRaceGetsItsPlacesAndOnlyThePlayersInACareer)
{
    struct SCase
    {
        int m_iMode;
        tdPlaces m_oPlaces;
    };
    const SCase aoCases[] = {
        {GM2_eGameMode_Race, {{1, {1, 2, 0}}, {2, {3, 7, 0}}, {3, {4, 0, 0}}}},
        {GM2_eGameMode_Season, {{1, {1, 2, 0}}, {2, {3, 7, 0}}, {3, {4, 0, 0}}}},
        {GM2_eGameMode_Career, {{3, {4, 0, 0}}}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iMode);
        // The old manager must go before SetUp replaces the database it points to.
        m_poManager.reset();
        SetUp();
        m_fn_roNew(roCase.m_iMode).m_fn_vOnPrepareRace(1, 11);
        EXPECT_EQ(m_fn_oPlaces(1), roCase.m_oPlaces);
        DBS_CAccessor oOrders = m_fn_oStatus(DYN_race_status_gene_li_orders);
        DBS_CAccessor oStatus = m_fn_oStatus(DYN_race_status_gene_i_status);
        DBS_CAccessor oCyclist = m_fn_oStatus(DYN_race_status_fkIDcyclist);
        for (int i = 0; i < oOrders.GetNumRows(); ++i)
        {
            // One order per row of the simulation orders; a placed rider has a status.
            EXPECT_EQ(oOrders.GetListSize(EROW_Index, i), 6) << i;
            // Holds in both directions: a row with a rider has a status, and an empty place has
            // none.
            EXPECT_EQ(oStatus.iGet(EROW_Index, i) != 0, oCyclist.iGet(EROW_Index, i) != 0) << i;
            EXPECT_EQ(m_fn_oStatus(DYN_race_status_gene_i_race_over).iGet(EROW_Index, i), 0);
        }
    }
}

TEST_F(SimulatorEngineTest, ARaceIsPreparedOnce)
{
    GM2_CGameProcess_SimulatorEngine& roEngine = m_fn_roNew(GM2_eGameMode_Race);
    roEngine.m_fn_vOnPrepareRace(1, 11);
    const int iNumRows = m_fn_oStatus(DYN_race_status_ID).GetNumRows();
    // Checked after the first call, so the message found below can only come from the second.
    EXPECT_FALSE(m_oLog.m_fn_bContains("Dis donc"));
    roEngine.m_fn_vOnPrepareRace(1, 11);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Dis donc, on passerait pas 3 fois par PrepareRace par hasard ???"));
    // An unchanged row count shows that the second call added no second set of places.
    EXPECT_EQ(m_fn_oStatus(DYN_race_status_ID).GetNumRows(), iNumRows);
}

TEST_F(SimulatorEngineTest, ATeamThatLostARiderIsPlacedAgainAtTheNextStage)
{
    GM2_CGameProcess_SimulatorEngine& roEngine = m_fn_roNew(GM2_eGameMode_Race);
    roEngine.m_fn_vOnPrepareRace(1, 11);
    // Rider 1, team 1's leader, abandons.
    DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_fkIDrace).iSet(EROW_Key, 1, 0);
    roEngine.m_fn_vOnPrepareStage(12);
    // Team 1 had {1, 2, 0}; with rider 1 out of the race, rider 2 moves up to the first place and
    // the other two are empty. The other teams keep their places.
    EXPECT_EQ(m_fn_oPlaces(1), (tdPlaces{{1, {2, 0, 0}}, {2, {3, 7, 0}}, {3, {4, 0, 0}}}));
}

TEST_F(SimulatorEngineTest, TheRowsGoAtTheDayTurnAfterTheRacesLastStage)
{
    GM2_CGameProcess_SimulatorEngine& roEngine = m_fn_roNew(GM2_eGameMode_Race);
    roEngine.m_fn_vOnPrepareRace(1, 11);
    DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_fkIDrace).iSet(EROW_Key, 5, 2);
    // Race 2 is given a rider and rows of its own, to show that clearing race 1 leaves another
    // race alone.
    roEngine.m_fn_vOnPrepareRace(2, 21);
    // Three teams with three places each.
    const int iRace1Rows = 9;
    const int iNumRows = m_fn_oStatus(DYN_race_status_ID).GetNumRows();
    SystemTime oDate;
    // Stage 12 is not the last of race 1, so the day turn after it removes nothing.
    roEngine.m_fn_vOnEndStage(12);
    roEngine.m_fn_vOnDayTurn(oDate);
    EXPECT_EQ(m_fn_oStatus(DYN_race_status_ID).GetNumRows(), iNumRows);

    // Stage 13 is the last one, but its end removes no rows yet; they go at the day turn that
    // follows.
    roEngine.m_fn_vOnEndStage(13);
    EXPECT_EQ(m_fn_oStatus(DYN_race_status_ID).GetNumRows(), iNumRows);
    roEngine.m_fn_vOnDayTurn(oDate);
    EXPECT_EQ(m_fn_oStatus(DYN_race_status_ID).GetNumRows(), iNumRows - iRace1Rows);
    EXPECT_TRUE(m_fn_oPlaces(1).empty());
    // Together with the drop of exactly 9 rows, this shows that race 2 kept all of its own.
    EXPECT_FALSE(m_fn_oPlaces(2).empty());
}
