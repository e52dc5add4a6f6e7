// The race-day rosters of the season roster on the rosters fixture. Race 20 (5 to 7 April,
// four riders a team, three at least) overlaps race 21 (6 April). Team 1 (computer) plans
// riders 3, 4, 8 and 9 for race 20 and rider 10 for race 21; its rider 7 is injured, rider 6
// rests until day 300, riders 1 and 2 follow programmes. Team 3 (the player's) plans rider 22
// for race 20 and riders 23 and 24 for race 21; its rider 21 follows a programme.
#include "RosterTestSupport.h"
#include "platform/CodePage.h"

#include "core/basic/Options.h"
#include "manager/season/GameProcess_RosterSeason.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class RosterSeasonRaceDayTest : public CRosterFixture
{
protected:
    RosterSeasonRaceDayTest() : CRosterFixture(4) {}
    void m_fn_vSetState(std::initializer_list<int> _aiCyclists, int _iState)
    {
        for (int iCyclist : _aiCyclists)
            m_fn_vSet(DYN_cyclist_fkIDcyclist_state, iCyclist, _iState);
    }

    GM2_CGameProcess_RosterSeason m_oProcess;
};

constexpr int g_iInjured = 2;

} // namespace

TEST_F(RosterSeasonRaceDayTest, AFullPlannedRosterOfRidersAbleToRaceIsStoredUnchanged)
{
    CRandom_fnSetRunSeed(1);
    m_oProcess.m_fn_vOnPrepareRace(20, 201);
    EXPECT_EQ(m_fn_aiRoster(20, 1), (std::vector<int>{3, 4, 8, 9}));
    EXPECT_EQ(RegFire2(GetInvitationState(), 1, 20), 3);
}

TEST_F(RosterSeasonRaceDayTest, ARiderWhoCannotRaceIsReplacedByAFreeRider)
{
    m_fn_vSetState({8}, g_iInjured);
    CRandom_fnSetRunSeed(1);
    m_oProcess.m_fn_vOnPrepareRace(20, 201);
    const std::vector<int> aiRoster = m_fn_aiRoster(20, 1);
    ASSERT_EQ(aiRoster.size(), 4u);
    EXPECT_EQ(std::vector<int>(aiRoster.begin(), aiRoster.begin() + 3), (std::vector<int>{3, 4, 9}));
    // Riders 5 and 11 are the only free ones.
    EXPECT_TRUE(aiRoster[3] == 5 || aiRoster[3] == 11) << aiRoster[3];
}

TEST_F(RosterSeasonRaceDayTest, AComputerTeamTakesNoBusyRestingOrProgrammeRider)
{
    // Only the programme leaders 1 and 2, the resting 6 and the busy 10 could still race.
    m_fn_vSetState({4, 5, 8, 9, 11}, g_iInjured);
    CRandom_fnSetRunSeed(1);
    m_oProcess.m_fn_vOnPrepareRace(20, 201);
    EXPECT_EQ(m_fn_aiRoster(20, 1), std::vector<int>{3});
    EXPECT_TRUE(m_oLog.m_fn_bContains("not enough cyclists in roster"));

    // Once his rest is over, rider 6 is taken.
    m_fn_vSet(DYN_cyclist_gene_i_rest_day, 6, 0);
    m_fn_vSetRoster(20, 1, {3});
    m_oProcess.m_fn_vOnPrepareRace(20, 201);
    EXPECT_EQ(m_fn_aiRoster(20, 1), (std::vector<int>{3, 6}));
}

TEST_F(RosterSeasonRaceDayTest, AHumanTeamShortOfRidersDropsToTheMinimumAndTakesBusyRidersLastAndOnce)
{
    const struct
    {
        std::vector<int> m_aiUnable;
        std::vector<int> m_aiPlanned;
        std::vector<int> m_aiRoster;
    } aoCases[] = {
        // Riders 22 to 24 besides the leader 21; 23 and 24 ride race 21: one of them comes last.
        {{25, 26}, {}, {21, 22, 23}},
        // Rider 22, planned and so busy, is not entered a second time.
        {{24, 25, 26}, {22}, {22, 21, 23}},
    };
    for (const auto& roCase : aoCases)
    {
        m_fn_vSetState({21, 22, 23, 24, 25, 26}, 3);
        for (int iCyclist : roCase.m_aiUnable)
            m_fn_vSet(DYN_cyclist_fkIDcyclist_state, iCyclist, g_iInjured);
        GM2_CRoster oPlanned;
        for (int iCyclist : roCase.m_aiPlanned)
            oPlanned.m_fn_vAddCyclist(iCyclist);
        RegFire3(SetRoster(), 20, 3, oPlanned);
        CRandom_fnSetRunSeed(2);
        m_oProcess.m_fn_vOnPrepareRace(20, 201);
        EXPECT_EQ(m_fn_aiRoster(20, 3), roCase.m_aiRoster);
    }
}

TEST_F(RosterSeasonRaceDayTest, AWorldChampionshipTeamTakesItsPlannedRidersUpToItsCountrysQuota)
{
    // Team 71 is of a category-2 country, team 70 of a category-1 one; rider 7 may not be entered.
    m_fn_vSetRoster(30, 71, {12, 13, 7, 14, 15, 16, 17, 3, 4});
    m_fn_vSetRoster(30, 70, {12, 13, 7, 14, 15, 16, 17, 3, 4});
    m_fn_vSetRoster(31, 71, {7, 12, 13, 14, 15});
    m_oProcess.m_fn_vOnPrepareRace(30, 301);
    m_oProcess.m_fn_vOnPrepareRace(31, 311);
    EXPECT_EQ(m_fn_aiRoster(30, 71), (std::vector<int>{12, 13, 14, 15, 16, 17, 3}));
    EXPECT_EQ(m_fn_aiRoster(30, 70), (std::vector<int>{12, 13, 14, 15, 16, 17, 3, 4}));
    EXPECT_EQ(m_fn_aiRoster(31, 71), (std::vector<int>{12, 13, 14}));
    // Team 70 plans nobody for the time trial.
    EXPECT_TRUE(m_fn_aiRoster(31, 70).empty());
    EXPECT_EQ(RegFire2(GetInvitationState(), 70, 31), 6);
}

TEST_F(RosterSeasonRaceDayTest, ANationalRaceTakesEachTeamsBestRidersOfTheRacesCountry)
{
    for (int iRace : {40, 41})
    {
        m_oProcess.m_fn_vOnPrepareRace(iRace, 0);
        // Ten riders of country 1 can race for team 1 (7 is injured): the nine best.
        EXPECT_EQ(m_fn_aiRoster(iRace, 1), (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9, 10})) << iRace;
        EXPECT_EQ(m_fn_aiRoster(iRace, 2), std::vector<int>{17}) << iRace;
    }
    EXPECT_TRUE(m_fn_aiRoster(40, 3).empty());
    EXPECT_EQ(RegFire2(GetInvitationState(), 3, 40), 6);

    // A relief without a ranking profile leaves every roster empty.
    m_fn_vSet(STA_stage_fkIDrelief, 401, 3);
    m_oProcess.m_fn_vOnPrepareRace(40, 0);
    EXPECT_TRUE(m_fn_aiRoster(40, 1).empty());
    EXPECT_EQ(RegFire2(GetInvitationState(), 1, 40), 6);
}

TEST_F(RosterSeasonRaceDayTest, ANationalRaceLeavesTheRidersOfAnotherRaceStillRunningInIt)
{
    // Rider 3 rides race 20 over the championship's day: the tenth rider, 11, takes his place.
    // Rider 4's registration is this race's own.
    m_fn_vSet(DYN_cyclist_fkIDrace, 3, 20);
    m_fn_vSet(DYN_cyclist_fkIDrace, 4, 40);
    m_oProcess.m_fn_vOnPrepareRace(40, 0);
    EXPECT_EQ(m_fn_aiRoster(40, 1), (std::vector<int>{1, 2, 4, 5, 6, 8, 9, 10, 11}));
}

TEST_F(RosterSeasonRaceDayTest, TheRosterLogIsWrittenOnlyInDebugMode)
{
    const std::filesystem::path oLog = "GamePlay/Log/Roster.log";
    std::filesystem::remove(oLog);
    m_fn_vSetState({8}, g_iInjured);
    m_oProcess.m_fn_vOnPrepareRace(20, 201);
    EXPECT_FALSE(std::filesystem::exists(oLog));

    Basic_fnSetOption(Basic_eOption_Debug, 1);
    m_fn_vSetRoster(20, 1, {3, 4, 8, 9});
    m_oProcess.m_fn_vOnPrepareRace(20, 201);
    Basic_fnSetOption(Basic_eOption_Debug, 0);
    std::ifstream oFile(oLog, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    EXPECT_NE(Plat_fnUtf8ToCp1252(oText.str()).find("\xa4\xa4\xa4\xa4 ROSTER PRERACE pour Alpha [Avril]"), std::string::npos);
    EXPECT_NE(oText.str().find("  ! A.Huit ne peut pas courir "), std::string::npos);
    EXPECT_NE(oText.str().find("  * A.Dix est indisponible a cause de la course Avril bis"), std::string::npos);
}
