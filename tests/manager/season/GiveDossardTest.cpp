// The race numbers: each team's leader for the race's stages, blocks of ten in the order of
// the leaders' scores, the team-mates in the order of their names, the national teams of the
// world championships, and the riders who belong to no team.
#include "InscriptionTestSupport.h"

#include "manager/season/GameProcess_GiveDossard.h"

#include <map>

namespace {

using Dossard = GM2_CGameProcess_GiveDossard;

} // namespace

class GiveDossardTest : public InscriptionTest
{
protected:
    // The race number of each rider of the list.
    std::map<int, int> m_fn_oNumbers(std::initializer_list<int> _aiRiders)
    {
        std::map<int, int> oNumbers;
        for (int iRider : _aiRiders)
            oNumbers[iRider] = m_fn_iGetInt(DYN_cyclist_gene_i_race_number, iRider);
        return oNumbers;
    }
    void m_fn_vMoveToRace(std::initializer_list<int> _aiRiders, int _iRace)
    {
        for (int iRider : _aiRiders)
            m_fn_vSetInt(DYN_cyclist_fkIDrace, iRider, _iRace);
    }

    GM2_CGameProcess_GiveDossard m_oDossards;
};

TEST_F(GiveDossardTest, AOneDayRaceNumbersTheBestLeadersTeamFirstAndTheLeaderBeforeHisNameOrder)
{
    // A flat one-day race: team 1's sprinter Zeller leads and wears 1 though his name sorts last.
    m_oDossards.m_fn_vOnPreRace(91);
    EXPECT_EQ(m_fn_oNumbers({1, 2, 3, 4, 5, 6, 7, 8, 9}),
              (std::map<int, int>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}));
    // Team 2's riders score alike on the flat: the first by name, Ahl, leads; Young comes last.
    EXPECT_EQ(m_fn_oNumbers({10, 11, 12, 18}), (std::map<int, int>{{10, 19}, {11, 11}, {12, 12}, {18, 18}}));
    EXPECT_EQ(m_fn_iGetInt(DYN_cyclist_gene_i_race_number, 39), 777) << "a rider without team keeps his number";
}

TEST_F(GiveDossardTest, InAThreeWeekRaceTheClimbersTeamComesBeforeTheSprinters)
{
    m_fn_vMoveToRace({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 90);
    m_oDossards.m_fn_vOnPreRace(90);
    EXPECT_EQ(m_fn_oNumbers({10, 11, 18, 2, 3, 1}),
              (std::map<int, int>{{10, 1}, {11, 2}, {18, 9}, {2, 11}, {3, 12}, {1, 19}}));
}

TEST_F(GiveDossardTest, EqualLeadersGiveTheLowerTeamKeyTheLowerBlock)
{
    for (int iRider = 1; iRider <= 18; ++iRider)
        m_fn_vSetFloat(DYN_cyclist_charac_f_sprint, iRider, 50.0f);
    // Team 1 rides with riders 1 to 3, team 2 with 16 and 17: all alike on the flat.
    m_fn_vMoveToRace({4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18}, 0);
    m_oDossards.m_fn_vOnPreRace(91);
    EXPECT_EQ(m_fn_oNumbers({2, 3, 1, 16, 17}), (std::map<int, int>{{2, 1}, {3, 2}, {1, 3}, {16, 11}, {17, 12}}));
}

TEST_F(GiveDossardTest, AWorldChampionshipGroupsTheRidersByNationalTeam)
{
    m_fn_vMoveToRace({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 39}, 0);
    m_fn_vMoveToRace({16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 31, 32, 33, 34, 35, 36}, 175);
    m_oDossards.m_fn_vOnPreRace(175);
    // Country 2 (riders of clubs 2 and 3) climbs best: Fink (16) leads it.
    EXPECT_EQ(m_fn_oNumbers({16, 17, 18, 19, 24}), (std::map<int, int>{{16, 1}, {17, 2}, {18, 3}, {19, 4}, {24, 9}}));
    EXPECT_EQ(m_fn_oNumbers({25, 26, 27, 31, 36}), (std::map<int, int>{{25, 11}, {26, 12}, {27, 13}, {31, 14}, {36, 19}}));
}

TEST_F(GiveDossardTest, ARidersScoreFollowsTheStagesOfTheRace)
{
    // Rider 1: sprint 90, hill 79, the others 60; rider 10: mountain 90, hill 70, sprint 50.
    const Dossard::SStage oFlat{1, 1, 1, false};
    const Dossard::SStage oHill{2, 1, 2, false};
    const Dossard::SStage oMountain{3, 1, 4, false};
    const Dossard::SStage oCobbles{4, 1, 1, true};
    const Dossard::SStage oTimeTrial{5, 2, 2, false};
    const Dossard::SStage oTeamTimeTrial{6, 3, 1, false};
    struct SCase
    {
        const char* m_szName;
        int m_iCyclist;
        std::vector<Dossard::SStage> m_aoStages;
        float m_fScore;
    };
    const SCase aoCases[] = {
        {"flat one-day", 1, {oFlat}, 0.3f * 60 + 0.5f * 90 + 0.2f * 60},
        {"hilly one-day", 10, {oHill}, 0.5f * 70 + 0.3f * 60 + 0.15f * 60 + 0.05f * 90},
        {"mountain one-day", 10, {oMountain}, 0.15f * 60 + 0.75f * 90 + 0.1f * 60},
        {"cobbled one-day", 1, {oCobbles}, 0.55f * 60 + 0.25f * 60 + 0.1f * 60 + 0.1f * 79},
        {"hilly time trial", 1, {oTimeTrial}, 0.3f * 79 + 0.7f * 60},
        {"stage race", 10, {oFlat, oMountain, oCobbles, oTimeTrial, oTeamTimeTrial, oHill},
         6 * 60.0f + 60 + 10 * 90 + 5 * 60 + 5 * 60 + 60 + 5 * 70},
        {"no stage", 1, {}, 0.0f},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_FLOAT_EQ(Dossard::s_fn_fGetRiderScore(roCase.m_iCyclist, roCase.m_aoStages), roCase.m_fScore) << roCase.m_szName;
}

TEST_F(GiveDossardTest, AStageFileThatDoesNotLoadHasNoCobbles)
{
    const std::vector<Dossard::SStage> aoStages = Dossard::m_fn_vReadStagePavements(57);
    ASSERT_EQ(aoStages.size(), 2u);
    EXPECT_EQ(aoStages[0].m_iStage, 5701);
    EXPECT_FALSE(aoStages[0].m_bCobbles);
}
