// The default status and orders of a team's riders on the fixture database: race 100 (type of
// tour 1) holds six places of team 5 and two of team 6. Team 5's riders 1 to 6 have the
// characteristics below; each rider type weighs one characteristic (type 0 mountain, 1 hill,
// 2 sprint, 3 resistance, 4 time trial, 5 endurance, 6 plain).
//
//   rider  mountain  hill  sprint  resistance  time trial  sprinter flag
//     1       80      50     40        60          70           0
//     2       80      60     70        65          50           1
//     3       60      75     65        70          55           1
//     4       55      70     90        50          80           0
//     5       50      40     85        55          75           0
//     6       40      30     20        45          60           0
#include "RaceHarness.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/RiderTypeScore.h"
#include "race/quicksim/SimulationStatus.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One row of the race status table as the test reads it.
struct SStatusRow
{
    int m_iCyclist;
    int m_iStatus;
    int m_iTactic;
    int m_iChief;
    int m_iFirstOrder;

    bool operator==(const SStatusRow&) const = default;
};

std::ostream& operator<<(std::ostream& _roStream, const SStatusRow& _roRow)
{
    return _roStream << "{cyclist " << _roRow.m_iCyclist << ", status " << _roRow.m_iStatus << ", tactic "
                     << _roRow.m_iTactic << ", chief " << _roRow.m_iChief << ", order " << _roRow.m_iFirstOrder << "}";
}

class SimulationStatusTest : public ::testing::Test
{
protected:
    DBS_CDatabaseData* m_fn_poDatabase() { return &m_poGame->m_fn_roGetDatabase(); }
    // The fixture database as its files hold it.
    void m_fn_vReload()
    {
        m_poGame.reset();
        m_poGame = std::make_unique<CFixtureGame>("quicksim_db");
    }

    // Rows 1 to 8 of the table.
    std::vector<SStatusRow> m_fn_vecRows()
    {
        std::vector<SStatusRow> vecRows;
        for (int iKey = 1; iKey <= 8; ++iKey)
            vecRows.push_back({fnGet(DYN_race_status_fkIDcyclist, iKey), fnGet(DYN_race_status_gene_i_status, iKey),
                               fnGet(DYN_race_status_gene_i_tactic, iKey), fnGet(DYN_race_status_gene_i_chief, iKey),
                               DBS_CAccessor(m_fn_poDatabase(), DYN_race_status_gene_li_orders).iListGet(EROW_Key, iKey, 0)});
        return vecRows;
    }

    void m_fn_vSetTypeTour(int _iTypeTour)
    {
        DBS_CAccessor(m_fn_poDatabase(), STA_race_fkIDtype_tour).iSet(EROW_Key, 100, _iTypeTour);
    }

    int fnGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_fn_poDatabase(), _iColumn).iGet(EROW_Key, _iKey); }

    std::unique_ptr<CFixtureGame> m_poGame = std::make_unique<CFixtureGame>("quicksim_db");
    CRaceReports m_oReports;
};

// Team 6's two places, which the choice for team 5 never touches.
const SStatusRow g_aoTeam6[2] = {{7, 3, 6, 0, 9}, {8, 3, 6, 0, 9}};

TEST_F(SimulationStatusTest, LeaderSecondLeaderFreeRidersAndTeammates)
{
    const struct
    {
        const char* m_szCase;
        int m_iTypeTour;
        bool m_bSprinters;
        std::vector<SStatusRow> m_vecTeam5;
    } aoCases[] = {
        // Riders 1 and 2 tie as climbers: the earlier row leads.
        {"type 1", 1, true,
         {{1, 3, 6, 0, 9}, {2, 1, 1, 1, 9}, {3, 2, 6, 0, 4}, {4, 4, 4, 0, 9}, {5, 4, 4, 0, 9}, {6, 1, 1, 1, 9}}},
        // Everyone is chosen by sprint, in the order leader, second leader, free riders.
        {"type 13", 13, true,
         {{1, 1, 1, 4, 9}, {2, 2, 6, 0, 4}, {3, 4, 4, 0, 9}, {4, 3, 6, 0, 9}, {5, 4, 4, 0, 9}, {6, 1, 1, 4, 9}}},
        // No sprinter: no second leader, two free riders all the same.
        {"no sprinter", 1, false,
         {{1, 3, 6, 0, 9}, {2, 1, 1, 1, 9}, {3, 4, 4, 0, 9}, {4, 4, 4, 0, 9}, {5, 1, 1, 1, 9}, {6, 1, 1, 1, 9}}},
    };
    for (const auto& roCase : aoCases)
    {
        m_fn_vReload();
        m_fn_vSetTypeTour(roCase.m_iTypeTour);
        if (!roCase.m_bSprinters)
            DBS_CAccessor(m_fn_poDatabase(), DYN_cyclist_gene_i_sprinter).iSetAllRows(0);
        SimulationDefaultStatusAndOrders(100, 5, {1, 2, 3, 4, 5, 6}, m_fn_poDatabase());
        std::vector<SStatusRow> vecExpected = roCase.m_vecTeam5;
        vecExpected.insert(vecExpected.end(), std::begin(g_aoTeam6), std::end(g_aoTeam6));
        EXPECT_EQ(m_fn_vecRows(), vecExpected) << roCase.m_szCase;
    }
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(SimulationStatusTest, EqualScoresFollowTheRowOrder)
{
    // Riders 1 and 2 tie as climbers; listed the other way round, rider 2's row comes first.
    SimulationDefaultStatusAndOrders(100, 5, {2, 1, 3, 4, 5, 6}, m_fn_poDatabase());
    EXPECT_EQ(m_fn_vecRows()[0], (SStatusRow{2, 3, 6, 0, 9}));
    EXPECT_EQ(m_fn_vecRows()[1], (SStatusRow{1, 1, 1, 2, 9}));
}

TEST_F(SimulationStatusTest, SmallTeamsAndLongLists)
{
    // One rider leads; the places without rider keep cyclist 0 and no status or chief.
    SimulationDefaultStatusAndOrders(100, 5, {5}, m_fn_poDatabase());
    std::vector<SStatusRow> vecRows = m_fn_vecRows();
    EXPECT_EQ(vecRows[0], (SStatusRow{5, 3, 6, 0, 9}));
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(vecRows[i], (SStatusRow{0, 0, 7, 0, 9})) << i;

    // Without riders, every place ends without cyclist, status or chief.
    SimulationDefaultStatusAndOrders(100, 5, {}, m_fn_poDatabase());
    vecRows = m_fn_vecRows();
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(vecRows[i].m_iCyclist, 0);
        EXPECT_EQ(vecRows[i].m_iStatus, 0);
        EXPECT_EQ(vecRows[i].m_iChief, 0);
    }
    EXPECT_EQ(vecRows[6], g_aoTeam6[0]);
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);

    // A list longer than the team's places stops at the last place.
    SimulationDefaultStatusAndOrders(100, 5, {1, 2, 3, 4, 5, 6, 7}, m_fn_poDatabase());
    EXPECT_EQ(m_oReports.m_fn_uiCount("more cyclists than places of the team in the race"), 1u);
    EXPECT_EQ(m_fn_vecRows()[5].m_iCyclist, 6);
    EXPECT_EQ(m_fn_vecRows()[6], g_aoTeam6[0]);
}

TEST_F(SimulationStatusTest, UnknownTypeOfTourChoosesAsType1)
{
    m_fn_vSetTypeTour(0);
    SimulationDefaultStatusAndOrders(100, 5, {1, 2, 3, 4, 5, 6}, m_fn_poDatabase());
    EXPECT_EQ(m_oReports.m_fn_uiCount("the race doesn't have any fkIDtype_tour"), 1u);
    EXPECT_EQ(m_fn_vecRows()[0], (SStatusRow{1, 3, 6, 0, 9}));
    EXPECT_EQ(m_fn_vecRows()[2], (SStatusRow{3, 2, 6, 0, 4}));
}

TEST_F(SimulationStatusTest, CriteriaAndSuitedRiderTypes)
{
    const struct
    {
        int m_iTypeTour;
        int m_aiCriteria[4];
        std::vector<int> m_vecSuited;
    } aoCases[] = {
        {1, {0, 3, 1, 4}, {1, 2}},       {2, {0, 3, 1, 4}, {1, 3}},    {3, {1, 3, 1, 4}, {1, 2}},
        {4, {0, 3, 1, 4}, {1, 3, 5}},    {5, {4, 3, 4, 1}, {1, 2, 5}}, {6, {5, 3, 5, 6}, {6}},
        {7, {4, 3, 6, 4}, {4, 5, 7}},    {8, {2, 3, 6, 4}, {3, 4, 7}}, {9, {4, 3, 6, 6}, {5, 7}},
        {10, {4, 3, 4, 1}, {}},          {11, {5, 3, 6, 5}, {6}},      {12, {4, 3, 6, 4}, {5, 7}},
        {13, {2, 2, 2, 2}, {3}},         {14, {1, 3, 1, 4}, {1, 2}},   {15, {6, 3, 6, 4}, {7}},
        {16, {4, 3, 6, 6}, {7}},
    };
    for (const auto& roCase : aoCases)
    {
        int aiCriteria[4] = {};
        fn_vGetDefaultCriteria(roCase.m_iTypeTour, &aiCriteria[0], &aiCriteria[1], &aiCriteria[2], &aiCriteria[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(aiCriteria[i], roCase.m_aiCriteria[i]) << roCase.m_iTypeTour;
        for (int iValue = 0; iValue <= 8; ++iValue)
        {
            const bool bSuited = std::find(roCase.m_vecSuited.begin(), roCase.m_vecSuited.end(), iValue) !=
                                 roCase.m_vecSuited.end();
            EXPECT_EQ(fn_bIsRiderTypeSuitedToTour(roCase.m_iTypeTour, iValue), bSuited)
                << roCase.m_iTypeTour << " " << iValue;
        }
    }
    EXPECT_FALSE(fn_bIsRiderTypeSuitedToTour(0, 1));
    EXPECT_FALSE(fn_bIsRiderTypeSuitedToTour(17, 7));
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(SimulationStatusTest, RiderTypeScoreWeighsTheTypesRow)
{
    // Rider 4 by type: mountain, hill, sprint, resistance, time trial, endurance, plain.
    const float afExpected[GM2_NUM_RIDER_TYPES] = {55.0f, 70.0f, 90.0f, 50.0f, 80.0f, 65.0f, 60.0f};
    for (int iType = 0; iType < GM2_NUM_RIDER_TYPES; ++iType)
        EXPECT_FLOAT_EQ(GM2_fnGetRiderTypeScore(4, iType, m_fn_poDatabase()), afExpected[iType]) << iType;
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);
    EXPECT_FLOAT_EQ(GM2_fnGetRiderTypeScore(4, 7, m_fn_poDatabase()), 0.0f);
    EXPECT_EQ(m_oReports.m_fn_uiCount("rider type 7 out of range"), 1u);
}

} // namespace
