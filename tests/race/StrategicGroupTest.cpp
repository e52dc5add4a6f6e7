// A team's strategic groups: members and their in-locked-group flags, the lock and its
// countdown in five-second steps.
#include "race/server/field/StrategicGroup.h"
#include "race/server/field/Team.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

TEST(StrategicGroup, TheLockReachesEveryMemberWhenItChanges)
{
    IRS2_CStrategicGroup oGroup;
    EXPECT_EQ(oGroup.m_fn_eGetTactic(), eAI_Tactic_NotInitialized);
    EXPECT_EQ(oGroup.m_fn_iGetReserveValue(), 10);
    IRS2_SStrategicGroupMember aoMembers[3];
    // The leader must come before the teammates. The call hands back the member it was given.
    EXPECT_EQ(oGroup.m_fn_vSetLeader(&aoMembers[0]), &aoMembers[0]);
    oGroup.m_fn_vAddTeammate(&aoMembers[1]);
    oGroup.m_fn_vAddTeammate(&aoMembers[2]);
    // Joining also sets the member's pointer back to the group, for the leader as for the
    // teammates.
    for (const IRS2_SStrategicGroupMember& roMember : aoMembers)
        EXPECT_EQ(roMember.m_poGroup, &oGroup);

    // The members' in-locked-group flags, in order.
    auto fnFlags = [&] { return std::vector<int>{aoMembers[0].m_iValue, aoMembers[1].m_iValue, aoMembers[2].m_iValue}; };
    // The first argument is the lock's duration, where anything above zero locks; the second
    // forces the flags to be written.
    oGroup.m_fn_vActivate(2, 0);
    EXPECT_TRUE(oGroup.m_fn_bIsLocked());
    EXPECT_EQ(fnFlags(), (std::vector<int>{1, 1, 1}));
    // An unchanged lock leaves the flags alone unless forced.
    aoMembers[2].m_iValue = 0;
    oGroup.m_fn_vActivate(3, 0);
    EXPECT_EQ(aoMembers[2].m_iValue, 0);
    oGroup.m_fn_vActivate(3, 1);
    EXPECT_EQ(aoMembers[2].m_iValue, 1);

    // The duration was 3, so 1 is left and the lock holds; the next step brings it to 0, which
    // unlocks and clears the members' flags.
    oGroup.m_fn_vDecreaseDuration(2);
    EXPECT_TRUE(oGroup.m_fn_bIsLocked());
    oGroup.m_fn_vDecreaseDuration(1);
    EXPECT_FALSE(oGroup.m_fn_bIsLocked());
    EXPECT_EQ(fnFlags(), (std::vector<int>{0, 0, 0}));

    // Forced, an unlock clears the flags even of a group already unlocked.
    aoMembers[1].m_iValue = 1;
    // Duration 0 means unlocked. The state does not change, so without the force the stale flag
    // would remain.
    oGroup.m_fn_vActivate(0, 1);
    EXPECT_EQ(aoMembers[1].m_iValue, 0);
}

TEST(StrategicGroup, MisuseIsReported)
{
    LogCapture oLog;
    IRS2_CStrategicGroup oGroup;
    // Element 0 is the leader, 1 to MAX_CYCLISTS fill the group, and the last one is the teammate
    // too many.
    IRS2_SStrategicGroupMember aoMembers[IRS2_CStrategicGroup::MAX_CYCLISTS + 2];
    oGroup.m_fn_vAddTeammate(&aoMembers[1]);
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! should set leader before adding teammates"), 1u);
    IRS2_CStrategicGroup oOther;
    oOther.m_fn_vSetLeader(&aoMembers[0]);
    for (int i = 1; i <= IRS2_CStrategicGroup::MAX_CYCLISTS + 1; ++i)
        oOther.m_fn_vAddTeammate(&aoMembers[i]);
    EXPECT_EQ(oOther.m_fn_iGetNumTeammates(), IRS2_CStrategicGroup::MAX_CYCLISTS);
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! too many teammates in strategic group"), 1u);
    // The refused member is left untouched, with no pointer to a group that does not list it.
    EXPECT_EQ(aoMembers[IRS2_CStrategicGroup::MAX_CYCLISTS + 1].m_poGroup, nullptr);
    // Teammate indices end below the count; the count itself gives null.
    EXPECT_EQ(oOther.m_fn_poGetTeammate(IRS2_CStrategicGroup::MAX_CYCLISTS), nullptr);

    IRS2_CTeam oTeam;
    // Valid group indices are therefore 0 to 8, and index 9 is both null and reported.
    EXPECT_EQ(oTeam.m_fn_iGetNumStrategicGroups(), 9);
    EXPECT_NE(oTeam.m_fn_poGetStrategicGroup(8), nullptr);
    EXPECT_EQ(oTeam.m_fn_poGetStrategicGroup(9), nullptr);
    EXPECT_EQ(oTeam.m_fn_poGetCyclist(10), nullptr);
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! strategic group index out of the team"), 1u);
    EXPECT_EQ(oLog.m_fn_uiCount("ASSERT ! roster position out of the team"), 1u);
}
