// The field of a world championship on the world_championship_field fixture: the national teams the race can
// take keep riding, in the order of the human player's team, the countries' tiers and the
// riders' UCI scores; the others are refused with an empty roster and the race warns once.
#include "RosterTestSupport.h"

#include "core/basic/Assert.h"
#include "manager/season/WorldChampionshipField.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int g_iFieldMode = 4;
constexpr int g_iFieldRace = 30;
constexpr int g_iFieldRiding = 3;
constexpr int g_iFieldRefused = 4;
// The fixture's teams in the order the field takes them.
const std::vector<int> g_aiFieldOrder = {107, 102, 103, 104, 101, 106, 105};

class WorldChampionshipFieldTest : public CRosterFixture
{
protected:
    WorldChampionshipFieldTest() { m_fn_vLoadField(); }
    // The warnings are logged, whatever the tests before left.
    void SetUp() override { Basic_fnSetWarningMode(Assert_eMode_Log); }
    void TearDown() override
    {
        Basic_fnSetWarningMode(m_iWarningMode);
        CRosterFixture::TearDown();
    }
    // The fixture afresh, under a manager of its own: the old manager goes before its database.
    void m_fn_vLoadField()
    {
        m_poManager.reset();
        m_poDatabase = fnLoadFixture("world_championship_field");
        m_poManager = GM2_fnNewGameManager(g_iFieldMode, m_poDatabase.get());
    }

    const int m_iWarningMode = Assert_aiMode[Assert_eType_Warning];
};

} // namespace

TEST_F(WorldChampionshipFieldTest, TheTeamsTheRaceCannotTakeAreRefusedWithAnEmptyRoster)
{
    const struct
    {
        const char* m_szName;
        int m_iMaxTeams;
        int m_iMaxRiders;
        std::vector<int> m_aiLeftOut; // in the order they were considered
    } aoCases[] = {
        {"room for all", 7, 13, {}},
        // The player's team first whatever its tier; a country of tier 0 after tier 3.
        {"four teams", 4, 200, {101, 106, 105}},
        // 104 and 101 (two riders) no longer fit in eight riders; 106 (one rider) still does.
        {"eight riders", 25, 8, {104, 101, 105}},
        {"the riders alone", 25, 12, {105}},
    };
    for (const auto& roCase : aoCases)
    {
        m_fn_vLoadField();
        const std::size_t uiWarnings = m_oLog.m_fn_uiCount("world championship 30 starts");
        EXPECT_EQ(GM2_fnFitChampionshipField(g_iFieldRace, roCase.m_iMaxTeams, roCase.m_iMaxRiders), roCase.m_aiLeftOut)
            << roCase.m_szName;
        for (int iTeam : g_aiFieldOrder)
        {
            const bool bLeftOut =
                std::find(roCase.m_aiLeftOut.begin(), roCase.m_aiLeftOut.end(), iTeam) != roCase.m_aiLeftOut.end();
            EXPECT_EQ(RegFire2(GetInvitationState(), iTeam, g_iFieldRace), bLeftOut ? g_iFieldRefused : g_iFieldRiding)
                << roCase.m_szName << ", team " << iTeam;
            EXPECT_EQ(m_fn_aiRoster(g_iFieldRace, iTeam).empty(), bLeftOut) << roCase.m_szName << ", team " << iTeam;
        }
        // One warning when a team is left out, none otherwise.
        EXPECT_EQ(m_oLog.m_fn_uiCount("world championship 30 starts") - uiWarnings, roCase.m_aiLeftOut.empty() ? 0u : 1u)
            << roCase.m_szName;
    }
}

TEST_F(WorldChampionshipFieldTest, ATeamNoLongerRidingIsNotCountedInTheField)
{
    // 102 declined (its roster emptied on the race's eve): the six others fit in six teams.
    m_fn_vSetRoster(g_iFieldRace, 102, {});
    RegFire3(SetInvitationState(), 102, g_iFieldRace, 6);
    EXPECT_TRUE(GM2_fnFitChampionshipField(g_iFieldRace, 6, 200).empty());
    EXPECT_EQ(RegFire2(GetInvitationState(), 102, g_iFieldRace), 6);
}
