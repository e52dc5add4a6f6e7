// The month planning of the season roster on the rosters fixture. Team 1 (computer,
// country 1) rides race 50 in January, race 51 in December, race 52 from 25 February to
// 5 March with riders 3, 4 and 5 planned, race 54 on 3 March, races 10 (10 March, country 1)
// and 11 (20 March, country 2) and race 53 of a class left to race day. Team 3 (the player's,
// country 5) has the objectives race 11 (kind 12) and the Tour; race 55 (20 March) is at
// its home; riders 22 to 26 are its riders without programme.
#include "RosterTestSupport.h"

#include "manager/season/GameProcess_RosterSeason.h"

#include <limits>

namespace {

class RosterSeasonMonthTest : public CRosterFixture
{
protected:
    RosterSeasonMonthTest() : CRosterFixture(4) {}
    int m_fn_iRow(int _iTeam, int _iRace) { return m_poManager->m_fn_iFindTeamRaceRow(_iTeam, _iRace); }
    void m_fn_vAddProgram(int _iCyclist, int _iRace)
    {
        DBS_CAccessor oCyclist(m_poDatabase.get(), DYN_leader_program_fkIDcyclist);
        const int iRow = oCyclist.AddRow(EROW_Key, 0);
        oCyclist.iSet(EROW_Key, iRow, _iCyclist);
        DBS_CAccessor(m_poDatabase.get(), DYN_leader_program_fkIDrace).iSet(EROW_Key, iRow, _iRace);
    }

    GM2_CGameProcess_RosterSeason m_oProcess;
};

constexpr float g_fNotPlanned = std::numeric_limits<float>::lowest();

} // namespace

TEST_F(RosterSeasonMonthTest, OnTheFirstOfJanuaryOnlyJanuarysRacesArePlanned)
{
    CRandom_fnSetRunSeed(4);
    m_oProcess.m_fn_vOnMonthTurnOrYearTurn(fnDate(1, 1));
    EXPECT_EQ(m_fn_aiRoster(50, 1).size(), 3u);
    EXPECT_TRUE(m_fn_aiRoster(51, 1).empty());
    EXPECT_TRUE(m_fn_aiRoster(10, 1).empty());
}

TEST_F(RosterSeasonMonthTest, ARaceBegunLastMonthOnlyMakesItsRidersBusy)
{
    CRandom_fnSetRunSeed(4);
    m_oProcess.m_fn_vOnMonthTurnOrYearTurn(fnDate(3, 1));
    EXPECT_EQ(m_fn_aiRoster(52, 1), (std::vector<int>{3, 4, 5}));
    const std::vector<int> aiOverlapping = m_fn_aiRoster(54, 1);
    EXPECT_EQ(aiOverlapping.size(), 3u);
    for (int iBusy : {3, 4, 5})
        EXPECT_EQ(std::count(aiOverlapping.begin(), aiOverlapping.end(), iBusy), 0) << iBusy;
    // A computer team leaves a race of a class without the flag to race day; programme
    // leaders aside, nobody is planned for it, nor for a race of a country of its own.
    EXPECT_TRUE(m_fn_aiRoster(53, 1).empty());
    // Races 10 and 11 do not overlap 54: its riders may ride them as well.
    EXPECT_EQ(m_fn_aiRoster(10, 1).size(), 5u);
}

TEST_F(RosterSeasonMonthTest, APlayersObjectiveRacesComeFirstByTheirKind)
{
    const struct
    {
        int m_iKind;
        float m_fPriority;
    } aoCases[] = {{11, 0.8f}, {12, 0.7f}, {13, 0.6f}, {4, 0.9f}};
    for (const auto& roCase : aoCases)
    {
        m_fn_vSet(STA_objectif_sponsor_gene_i_kind, 1, roCase.m_iKind);
        std::vector<GM2_SRacePriority> aoRaces;
        for (int iRace : {11, 55, 25, 53, 10})
            aoRaces.push_back({m_fn_iRow(3, iRace), 0.0f});
        m_oProcess.m_fn_vScoreTeamRaces(3, aoRaces, fnDate(3, 1));
        EXPECT_FLOAT_EQ(aoRaces[0].m_fPriority, roCase.m_fPriority) << roCase.m_iKind;
        EXPECT_FLOAT_EQ(aoRaces[1].m_fPriority, 0.5f);         // at home
        EXPECT_FLOAT_EQ(aoRaces[2].m_fPriority, 1.0f);         // a grand tour
        EXPECT_EQ(aoRaces[3].m_fPriority, g_fNotPlanned);      // its class waits for race day
        EXPECT_FLOAT_EQ(aoRaces[4].m_fPriority, 0.0f);         // abroad
    }
    // A computer team has no sponsor objectives of the player: race 11 abroad stays at 0.
    std::vector<GM2_SRacePriority> aoRaces = {{m_fn_iRow(1, 11), 0.0f}, {m_fn_iRow(1, 52), 0.0f}};
    m_oProcess.m_fn_vScoreTeamRaces(1, aoRaces, fnDate(3, 1));
    EXPECT_FLOAT_EQ(aoRaces[0].m_fPriority, 0.0f);
    EXPECT_EQ(aoRaces[1].m_fPriority, g_fNotPlanned); // begun before the date
    // A team without objective list plans nothing.
    aoRaces = {{m_fn_iRow(1, 10), 0.0f}};
    m_oProcess.m_fn_vScoreTeamRaces(4, aoRaces, fnDate(3, 1));
    EXPECT_EQ(aoRaces[0].m_fPriority, g_fNotPlanned);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Pas de liste d'objectifs trouv\xe9s pour l'\xe9quipe Delta"));
}

TEST_F(RosterSeasonMonthTest, TheObjectiveRaceIsFilledBeforeTheHomeRaceAndATeamOutOfRidersSaysSo)
{
    CRandom_fnSetRunSeed(4);
    m_oProcess.m_fn_vOnMonthTurnOrYearTurn(fnDate(3, 1));
    // Race 11 (objective, 0.7) takes the five riders without programme; race 55 (home, 0.5),
    // on the same day, finds nobody left.
    EXPECT_EQ(fnSorted(m_fn_aiRoster(11, 3)), (std::vector<int>{22, 23, 24, 25, 26}));
    EXPECT_TRUE(m_fn_aiRoster(55, 3).empty());
    EXPECT_TRUE(m_oLog.m_fn_bContains("Pas assez de monde chez Gamma pour completer le roster de la course Mars maison"));
}

TEST_F(RosterSeasonMonthTest, ProgrammeLeadersEnterBestFirstAndOnlyOnce)
{
    m_fn_vSet(STA_race_gene_i_riders_per_team, 10, 1);
    m_fn_vAddProgram(2, 10);
    m_fn_vAddProgram(1, 10); // total 350 against 340
    m_fn_vAddProgram(2, 53);
    CRandom_fnSetRunSeed(4);
    m_oProcess.m_fn_vOnMonthTurnOrYearTurn(fnDate(3, 1));
    EXPECT_EQ(m_fn_aiRoster(10, 1), std::vector<int>{1});
    // The leaders enter a race left to race day all the same.
    EXPECT_EQ(m_fn_aiRoster(53, 1), std::vector<int>{2});

    // The year turn and the month turn both plan January; the leaders keep one place each.
    m_fn_vSet(STA_race_gene_i_riders_per_team, 10, 5);
    m_oProcess.m_fn_vOnMonthTurnOrYearTurn(fnDate(3, 1));
    const std::vector<int> aiRoster = m_fn_aiRoster(10, 1);
    EXPECT_EQ(std::count(aiRoster.begin(), aiRoster.end(), 1), 1);
    EXPECT_EQ(std::count(aiRoster.begin(), aiRoster.end(), 2), 1);
    EXPECT_EQ(aiRoster.size(), 5u);
    EXPECT_EQ(m_fn_aiRoster(53, 1), std::vector<int>{2});
}

TEST_F(RosterSeasonMonthTest, AProgrammeLeaderAlreadyRidingARaceThatMeetsTheNextIsNotEnteredInIt)
{
    // Rider 3 rides race 52 (to 5 March): his programme's race 54 (3 March) meets it. Rider 1's
    // does not, and race 10 (10 March) is after 52.
    m_fn_vAddProgram(3, 54);
    m_fn_vAddProgram(1, 54);
    m_fn_vAddProgram(3, 10);
    CRandom_fnSetRunSeed(4);
    m_oProcess.m_fn_vOnMonthTurnOrYearTurn(fnDate(3, 1));
    const std::vector<int> aiRoster = m_fn_aiRoster(54, 1);
    EXPECT_EQ(std::count(aiRoster.begin(), aiRoster.end(), 3), 0);
    EXPECT_EQ(std::count(aiRoster.begin(), aiRoster.end(), 1), 1);
    const std::vector<int> aiLater = m_fn_aiRoster(10, 1);
    EXPECT_EQ(std::count(aiLater.begin(), aiLater.end(), 3), 1);
    EXPECT_EQ(m_fn_aiRoster(52, 1), (std::vector<int>{3, 4, 5}));
}

TEST_F(RosterSeasonMonthTest, AvailabilityIsTheAbsenceOfAMeetingBusyPeriod)
{
    std::vector<GM2_CAvailability> aoList(1);
    aoList[0].m_iCyclist = 7;
    m_oProcess.m_fn_vAddBusyPeriod(7, 100, 200, aoList);
    const struct
    {
        int m_iStart, m_iEnd;
        bool m_bAvailable;
    } aoCases[] = {{0, 99, true}, {0, 100, false}, {150, 160, false}, {200, 300, false}, {201, 300, true}};
    for (const auto& roCase : aoCases)
        EXPECT_EQ(m_oProcess.m_fn_bIsCyclistAvailable(7, roCase.m_iStart, roCase.m_iEnd, aoList), roCase.m_bAvailable)
            << roCase.m_iStart;
    EXPECT_FALSE(m_oProcess.m_fn_bIsCyclistAvailable(8, 0, 1, aoList));
    EXPECT_TRUE(m_oLog.m_fn_bContains("cycliste non trouv\xe9 dans les inscriptions"));
}
