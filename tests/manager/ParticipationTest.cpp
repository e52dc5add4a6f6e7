// The race participations the manager answers: the team-race rows found by race and team,
// their invitation states and their rosters, fired through the global signals.
#include "ManagerTestSupport.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/Roster.h"
#include "manager/modes/GameManagerFactory.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Riders keep the order of the list, which the roster comparisons below rely on.
GM2_CRoster fnRoster(std::initializer_list<int> _aiRiders)
{
    GM2_CRoster oRoster;
    for (int iRider : _aiRiders)
        oRoster.m_fn_vAddCyclist(iRider);
    return oRoster;
}

// Copies only the entries within the count, so leftovers further along the array never enter a
// comparison.
std::vector<int> fnRosterRiders(const GM2_CRoster& _roRoster)
{
    return std::vector<int>(_roRoster.m_aiCyclists, _roRoster.m_aiCyclists + _roRoster.m_fn_iGetNumCyclists());
}

// The calendar fixture: teams 1 and 2 ride race 1 (state 3), which needs six riders a team.
class ParticipationTest : public ::testing::Test
{
protected:
    // Every test gets a freshly loaded database, so rows added by one test are not seen by the
    // next. The manager is given a bare pointer, so the database must be loaded first.
    void SetUp() override
    {
        m_poDatabase = fnLoadFixture("calendar");
        m_poManager = GM2_fnNewGameManager(GM2_eGameMode_Career, m_poDatabase.get());
    }
    int m_fn_iNumRows() { return DBS_CAccessor(m_poDatabase.get(), DYN_team_race_fkIDteam).GetNumRows(); }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    // Declared after the database so that it is destroyed before it.
    std::unique_ptr<GM2_CGameManager_Abstract> m_poManager;
};

} // namespace

TEST_F(ParticipationTest, ANewPairAddsOneRowAndASecondStateChangesOnlyThatRow)
{
    // The invitation signals take the team first and the race second, while the roster signals
    // take the race first. A pair without a row answers -1.
    EXPECT_EQ(RegFire2(GetInvitationState(), 3, 5), -1);
    RegFire3(SetInvitationState(), 3, 5, 1);
    // The fixture starts with two rows, teams 1 and 2 in race 1, so one new pair makes three.
    EXPECT_EQ(m_fn_iNumRows(), 3);
    RegFire3(SetInvitationState(), 3, 5, 4);
    EXPECT_EQ(m_fn_iNumRows(), 3);
    EXPECT_EQ(RegFire2(GetInvitationState(), 3, 5), 4);
    EXPECT_EQ(RegFire2(GetInvitationState(), 1, 1), 3);
    EXPECT_EQ(RegFire2(GetInvitationState(), 2, 1), 3);
}

TEST_F(ParticipationTest, PairsAreFoundWhateverTheOrderOfTheirCreation)
{
    // Going by race and then team, these pairs arrive in descending order: race 3 team 7, race 3
    // team 5, race 2 team 6. A search that counted on rows being added in ascending order would
    // miss some.
    RegFire3(SetInvitationState(), 7, 3, 1);
    RegFire3(SetInvitationState(), 5, 3, 2);
    RegFire3(SetInvitationState(), 6, 2, 5);
    EXPECT_EQ(RegFire2(GetInvitationState(), 5, 3), 2);
    EXPECT_EQ(RegFire2(GetInvitationState(), 7, 3), 1);
    EXPECT_EQ(RegFire2(GetInvitationState(), 6, 2), 5);
    // Team 6 and race 3 both occur, but never in the same row, so matching only one half of the
    // pair must not count.
    EXPECT_EQ(RegFire2(GetInvitationState(), 6, 3), -1);
    EXPECT_EQ(RegFire2(GetInvitationState(), 5, 2), -1);
}

TEST_F(ParticipationTest, ATeamKeyOfAThousandIsRefusedWithoutARow)
{
    RegFire3(SetInvitationState(), 1000, 1, 3);
    EXPECT_EQ(m_fn_iNumRows(), 2);
    EXPECT_TRUE(m_oLog.m_fn_bContains("team keys stay below 1000"));
    // Race 1 with team 1000 would otherwise read as race 2 with team 0.
    EXPECT_EQ(RegFire2(GetInvitationState(), 1000, 1), -1);
}

TEST_F(ParticipationTest, RostersAreStoredInTheirRowAndReadBack)
{
    RegFire3(SetRoster(), 1, 2, fnRoster({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(fnRosterRiders(RegFire2(GetRoster(), 1, 2)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(RegFire2(GetRoster(), 1, 1).m_fn_iGetNumCyclists(), 0);
    // Checked before the short roster is stored, since that one logs this very warning.
    EXPECT_FALSE(m_oLog.m_fn_bContains("not enough cyclists in roster..."));
    // Below the race's minimum: warned, and stored all the same.
    RegFire3(SetRoster(), 1, 1, fnRoster({3, 1}));
    EXPECT_TRUE(m_oLog.m_fn_bContains("not enough cyclists in roster..."));
    // The riders come back as 3, 1: stored in the given order, not sorted.
    EXPECT_EQ(fnRosterRiders(RegFire2(GetRoster(), 1, 1)), (std::vector<int>{3, 1}));
    // A pair without a row stores nothing.
    RegFire3(SetRoster(), 3, 1, fnRoster({2}));
    EXPECT_EQ(m_fn_iNumRows(), 2);
    EXPECT_EQ(RegFire2(GetRoster(), 3, 1).m_fn_iGetNumCyclists(), 0);
}

TEST_F(ParticipationTest, RowsBelowOneGiveEmptyRostersAndALongListItsFirstNine)
{
    EXPECT_EQ(RegFire1(GetRosterRow(), 0).m_fn_iGetNumCyclists(), 0);
    EXPECT_EQ(RegFire1(GetRosterRow(), -1).m_fn_iGetNumCyclists(), 0);
    RegFire2(WriteRosterRow(), 0, fnRoster({1}));
    DBS_CAccessor oList(m_poDatabase.get(), DYN_team_race_gene_li_roster);
    // The list is filled directly through the accessor, to put ten riders in a row whose reader
    // returns at most nine.
    oList.SetListSize(EROW_Key, 2, 10);
    for (int i = 0; i < 10; ++i)
        oList.iListSet(EROW_Key, 2, i, 1 + i % 3);
    // The values repeat 1, 2, 3, so the tenth is another 1 and is the one dropped. Repeated riders
    // are kept.
    EXPECT_EQ(fnRosterRiders(RegFire1(GetRosterRow(), 2)), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Too many cyclists in roster !"));
}
