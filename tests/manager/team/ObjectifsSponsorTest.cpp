// The main sponsor's objectives on the sponsor_objectives fixture: the player's team 1 (first division,
// 12th in both seasons), the objective catalogue (1 a stage win of race 1, 2 an important race
// 2, 3 a wildcard for race 1, 4 a top 10 of race 1, 5 a wildcard for race 3, 6 a stage win of
// race 2, 7 the climbers' classification of race 1), the lists by team (team 1: 1, 2, 6, 4, 7,
// 3; team 2: 3, 5), the next-season lists, and the player's objectives 1 (open) and 2
// (achieved) with one history row; race 1 has stages 11 to 13 and class 20.
#include "../ManagerTestSupport.h"
#include "platform/CodePage.h"
#include "NewsRecorder.h"

#include "core/basic/Options.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/modes/GameManagerFactory.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "manager/results/results/UCIPoints.h"
#include "manager/team/GameProcess_ObjectifsSponsor.h"
#include "manager/team/GameProcess_ObjectifsSponsorResults.h"
#include "manager/team/GameProcess_ObjectifsSponsor_Team.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using tdObjectives = std::vector<std::pair<int, int>>; // (objective, state)

constexpr int g_iPlayerTeam = 1;
// The rider fnAward uses by default. His points count for the sponsor because he rides for the
// player's team; riders 21 and 999 further down serve as the counterexamples.
constexpr int g_iPlayerRider = 11;

// Records the manager experience the rules hand out.
class CExperienceRecorder
{
public:
    // Answers AddManagerXP in place of the real receiver, so the gains are only noted and no level
    // or table changes.
    CExperienceRecorder() { GM2_fnConnectAnswer(AddManagerXP(), m_oSlot, this, &CExperienceRecorder::m_fn_iRecord); }
    // One entry per gain in the order fired, so a test can check both the amounts and how often
    // experience was given.
    std::vector<float> m_afGains;

private:
    int m_fn_iRecord(float _fGain)
    {
        m_afGains.push_back(_fGain);
        return 0;
    }
    Reg_CSlot<int(float)> m_oSlot;
};

GM2_SPointsAward fnAward(int _iRace, int _iStage, int _iSource, int _iKind, int _iRank, int _iPoints,
                         int _iCyclist = g_iPlayerRider, int _iPointsKind = GM2_ePointsKind_SuperPrestige)
{
    // Builds an award that counts unless told otherwise. In the cases below source 2 with kind 1
    // and rank 1 is a stage win, source 1 a sprint, source 3 a jersey, and source 4 the award that
    // decides the top 10 (kind 1) and climbers' (kind 2) objectives.
    GM2_SPointsAward oAward;
    oAward.m_iPointsKind = _iPointsKind;
    oAward.m_iRace = _iRace;
    oAward.m_iStage = _iStage;
    oAward.m_iSource = _iSource;
    oAward.m_iClassification = _iKind;
    oAward.m_iCyclist = _iCyclist;
    oAward.m_iRank = _iRank;
    oAward.m_iPoints = _iPoints;
    return oAward;
}

// Each test loads a fresh fixture and drives three processes on it: m_oTeam for the proposed level
// and new lists, m_oObjectives for the course of the season, and m_oResults for the points awards.
// They share no pointers here and meet in the database tables and through the signals.
class ObjectifsSponsorTest : public ::testing::Test
{
protected:
    // The option belongs to the whole program and not to the fixture. Resetting it here also
    // covers a test that stops early at a failed ASSERT, so later tests write no trace.
    ~ObjectifsSponsorTest() override { Basic_fnSetOption(Basic_eOption_Debug, 0); }

    DBS_CDatabaseData* m_fn_poDb() { return m_poDatabase.get(); }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_fn_poDb(), _iColumn).iGet(EROW_Key, _iKey); }
    void m_fn_vSet(int _iColumn, int _iKey, int _iValue) { DBS_CAccessor(m_fn_poDb(), _iColumn).iSet(EROW_Key, _iKey, _iValue); }
    // The manager table is read by position: its first row is the player's.
    float m_fn_fManager(int _iColumn) { return DBS_CAccessor(m_fn_poDb(), _iColumn).fGet(EROW_Index, 0); }
    void m_fn_vSetManager(int _iColumn, float _fValue) { DBS_CAccessor(m_fn_poDb(), _iColumn).fSet(EROW_Index, 0, _fValue); }
    float m_fn_fConfidence() { return m_fn_fManager(DYN_manager_gene_f_sponsor_confidence); }
    float m_fn_fScale() { return m_fn_fManager(DYN_manager_gene_f_points_scale); }
    int m_fn_iProposedLevel() { return DBS_CAccessor(m_fn_poDb(), DYN_manager_gene_i_proposed_objective_level).iGet(EROW_Index, 0); }
    // The player's team's division and rank, this season and the season before.
    void m_fn_vSetSeasons(int _iDivisionBefore, int _iRankBefore, int _iDivision, int _iRank)
    {
        m_fn_vSet(DYN_team_gene_i_division_previous, g_iPlayerTeam, _iDivisionBefore);
        m_fn_vSet(DYN_team_rank_i_UCI_previous, g_iPlayerTeam, _iRankBefore);
        m_fn_vSet(DYN_team_fkIDdivision, g_iPlayerTeam, _iDivision);
        m_fn_vSet(DYN_team_rank_i_UCI, g_iPlayerTeam, _iRank);
    }
    // Returns the rows in table order, so comparing the result with a list checks the order of the
    // objectives as well as their states: 0 open, 1 achieved, 2 failed.
    tdObjectives m_fn_aoObjectives()
    {
        DBS_CAccessor oObjective(m_fn_poDb(), DYN_sponsor_objective_fkIDobjectif_sponsor);
        DBS_CAccessor oState(m_fn_poDb(), DYN_sponsor_objective_gene_i_state);
        tdObjectives aoObjectives;
        for (int i = 0; i < oObjective.GetNumRows(); ++i)
            aoObjectives.emplace_back(oObjective.iGet(EROW_Index, i), oState.iGet(EROW_Index, i));
        return aoObjectives;
    }
    // Replaces the whole table, so that a test starts from exactly the objectives it names and
    // none of the fixture's.
    void m_fn_vSetObjectives(const tdObjectives& _raoObjectives)
    {
        DBS_CAccessor oTable(m_fn_poDb(), DYN_sponsor_objective);
        oTable.DeleteAllRows();
        for (const auto& [iObjective, iState] : _raoObjectives)
        {
            // The two columns are written through the row index that AddRow returns, so the rows
            // keep the order of the argument.
            const int iRow = oTable.AddRow(EROW_Index, 0);
            DBS_CAccessor(m_fn_poDb(), DYN_sponsor_objective_fkIDobjectif_sponsor).iSet(EROW_Index, iRow, iObjective);
            DBS_CAccessor(m_fn_poDb(), DYN_sponsor_objective_gene_i_state).iSet(EROW_Index, iRow, iState);
        }
    }
    int m_fn_iNumRows(int _iTable) { return DBS_CAccessor(m_fn_poDb(), _iTable).GetNumRows(); }
    // Scales by the formulas: first division from its top down to 15 at the 20th place, other
    // divisions from 15 down to 1 at the 30th.
    static float s_fn_fScale(int _iDivision, int _iRank, float _fTop)
    {
        // Division 10, 12th, top 80: 80 - 65 x 11 / 19 = 42.37, and with top 70 it is 38.16.
        // Nothing is clamped here: a first-division rank beyond 20 would fall below 15, so tests
        // of such ranks give their value as a literal.
        if (_iDivision == 10)
            return _fTop - (_fTop - 15.0f) * static_cast<float>(_iRank - 1) / 19.0f;
        return 15.0f - 14.0f * static_cast<float>(_iRank - 1) / 29.0f;
    }

    LogCapture m_oLog;
    // Declared before everything that reads the database, and so destroyed after it.
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("sponsor_objectives");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    // Mode 1 is the career, the mode in which awards count for the sponsor.
    CGameModeAnswer m_oMode{1};
    CNewsRecorder m_oNews;
    CExperienceRecorder m_oExperience;
    GM2_CGameProcess_ObjectifsSponsor_Team m_oTeam;
    GM2_CGameProcess_ObjectifsSponsor m_oObjectives;
    GM2_CGameProcess_ObjectifsSponsorResults m_oResults;
};

} // namespace

// ---- Lists and levels ---------------------------------------------------------------------

TEST_F(ObjectifsSponsorTest, TeamLevelsFollowTheStepsOfEachDivision)
{
    // A rank takes the first step it fits. The first division has its limits at 5, 10, 15, 18 and
    // 20 for levels 1 to 5, the second at 2, 5, 10 and 20 for levels 4 to 7, with 8 beyond. The
    // divisions overlap: the second's top two share level 4 with the first's 16th to 18th.
    const struct
    {
        int m_iDivision, m_iRank, m_iLevel;
    } aoCases[] = {
        {10, 1, 1},  {10, 5, 1},  {10, 6, 2},  {10, 10, 2}, {10, 11, 3}, {10, 15, 3}, {10, 16, 4}, {10, 18, 4},
        {10, 19, 5}, {10, 20, 5}, {11, 1, 4},  {11, 2, 4},  {11, 3, 5},  {11, 5, 5},  {11, 6, 6},  {11, 10, 6},
        {11, 11, 7}, {11, 20, 7}, {11, 21, 8}, {11, 40, 8},
    };
    for (const auto& roCase : aoCases)
        EXPECT_EQ(GM2_CGameProcess_ObjectifsSponsor_Team::m_fn_iGetTeamLevel(roCase.m_iDivision, roCase.m_iRank),
                  roCase.m_iLevel)
            << roCase.m_iDivision << "/" << roCase.m_iRank;
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
    // A first-division rank beyond 20 or another division has no level, which is reported.
    EXPECT_EQ(GM2_CGameProcess_ObjectifsSponsor_Team::m_fn_iGetTeamLevel(10, 21), 0);
    EXPECT_EQ(GM2_CGameProcess_ObjectifsSponsor_Team::m_fn_iGetTeamLevel(12, 1), 0);
    // The log text is in a single-byte code page, so the accented letter is written as one escaped
    // byte.
    EXPECT_EQ(m_oLog.m_fn_uiCount("Objectif Sponsor: On ne devrait pas se retrouver l\xe0 !"), 2u);
}

// m_fn_vOnInterSeason derives a level for last season and one for this season, and proposes a
// level from the pair. The level is stored in the manager table and announced by a news.
TEST_F(ObjectifsSponsorTest, TheInterSeasonProposesALevelFromTheLastTwoSeasonsAndTellsThePlayer)
{
    // A smaller proposed number goes with a better level, as in the team levels. The last row has
    // level 0 for last year and still gets a proposal, 3, although its current level is 1.
    const struct
    {
        int m_iDivisionBefore, m_iRankBefore, m_iDivision, m_iRank, m_iProposed;
    } aoCases[] = {
        {10, 12, 10, 12, 3}, // level 3 both years
        {10, 12, 10, 4, 1},  // climbs 3 -> 1: v = 0
        {11, 1, 10, 8, 1},   // promoted 4 -> 2: v = 1
        {10, 16, 10, 20, 2}, // falls 4 -> 5: v = 6
        {10, 6, 10, 12, 4},  // falls 2 -> 3: v = 4
        {11, 12, 11, 6, 1},  // climbs 7 -> 6: v = 5
        {10, 21, 10, 1, 3},  // no level last year
    };
    for (const auto& roCase : aoCases)
    {
        m_fn_vSetSeasons(roCase.m_iDivisionBefore, roCase.m_iRankBefore, roCase.m_iDivision, roCase.m_iRank);
        // Cleared for each case, so that the size of 1 below proves one news per inter-season.
        m_oNews.m_aoNews.clear();
        m_oTeam.m_fn_vOnInterSeason();
        EXPECT_EQ(m_fn_iProposedLevel(), roCase.m_iProposed) << roCase.m_iRankBefore << " -> " << roCase.m_iRank;
        ASSERT_EQ(m_oNews.m_aoNews.size(), 1u);
        const SRecordedNews& roNews = m_oNews.m_aoNews.front();
        EXPECT_EQ(roNews.m_iKind, 5);
        EXPECT_EQ(roNews.m_iText, 930);
        EXPECT_EQ(roNews.m_iObject, 931);
        EXPECT_EQ(roNews.m_iLast, 18);
        EXPECT_EQ(roNews.m_iSenderKind, 1);
        EXPECT_EQ(roNews.m_iSender, g_iPlayerTeam);
    }
    // The trace with rank 21 and the initial level 0 can come from the last row alone, so it also
    // shows that a missing level is logged as 0.
    for (const char* szLine : {" SPONSOR_TEAM\n", "   iDivisionLastYear = 10\n", "   iRankLastYear     = 21\n",
                               "   => iInitialLevel = 0\n", "   iDivision = 10\n", "   iRank     = 1\n",
                               "   => iCurrentLevel = 1\n"})
        EXPECT_TRUE(m_oLog.m_fn_bContains(szLine)) << szLine;
}

TEST_F(ObjectifsSponsorTest, ANewListReplacesTheObjectivesAndStartsTheConfidenceAgain)
{
    // The same objective already achieved, a confidence of 10 and a history row: the first
    // list whose criteria match and that accepts 3 (the second of two) opens it again.
    m_fn_vSetObjectives({{2, 1}});
    m_fn_vSetManager(DYN_manager_gene_f_sponsor_confidence, 10.0f);
    RegFire4(SetNewSponsorObjectives(), 1, 2, 0, 3);
    EXPECT_EQ(m_fn_aoObjectives(), (tdObjectives{{2, 0}}));
    // A new list starts at 67, whatever the confidence was, while the start of a season uses 70.
    // The history is emptied as well, so old awards do not count towards the new contract.
    EXPECT_FLOAT_EQ(m_fn_fConfidence(), 67.0f);
    EXPECT_EQ(m_fn_iNumRows(DYN_sponsor_points), 0);
    EXPECT_FLOAT_EQ(m_fn_fScale(), s_fn_fScale(10, 12, 80.0f));
    EXPECT_TRUE(m_oLog.m_fn_bContains(" SPONSOR_TEAM - LISTE_D'OBJECTIFS\n"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("   IDobjectif_sponsor_info_futur = 2\n"));

    // With 1 as the last argument the first of the two lists is taken. Its two objectives replace
    // the single one, so lists do not pile up.
    RegFire4(SetNewSponsorObjectives(), 1, 2, 0, 1);
    EXPECT_EQ(m_fn_aoObjectives(), (tdObjectives{{1, 0}, {3, 0}}));
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
}

TEST_F(ObjectifsSponsorTest, NoListMatchingTheCriteriaIsReportedAndChangesNothing)
{
    // Each call misses a list that exists: the first asks for 9, which no list accepts, the second
    // differs from a good call in its first argument alone, and the third in its second and third.
    for (const auto& aiArguments : {std::vector<int>{1, 2, 0, 9}, {2, 2, 0, 3}, {1, 5, 1, 3}})
        RegFire4(SetNewSponsorObjectives(), aiArguments[0], aiArguments[1], aiArguments[2], aiArguments[3]);
    // The literal is split before the "e" because a hex escape takes in all hex digits that
    // follow: \xe9e would be read as one number.
    EXPECT_EQ(m_oLog.m_fn_uiCount("Aucune nouvelle liste d'objectif correspondant aux crit\xe8res n'a \xe9t\xe9 trouv\xe9"
                                  "e !"),
              3u);
    // The state, confidence and history of the fixture are intact, so the search has to succeed
    // before the old list is deleted.
    EXPECT_EQ(m_fn_aoObjectives(), (tdObjectives{{1, 0}, {2, 1}}));
    EXPECT_FLOAT_EQ(m_fn_fConfidence(), 50.0f);
    EXPECT_EQ(m_fn_iNumRows(DYN_sponsor_points), 1);
}

TEST_F(ObjectifsSponsorTest, ThePointsScaleWeighsTheSeasonBeforeForANewListAndAtTheStart)
{
    // A new list measures the first division from 80 down, the start of a season from 70. Both end
    // at 15 for the 20th place, and a rank of 25 is held at that 15 and not carried on down the
    // line.
    const struct
    {
        int m_iDivision, m_iRank;
        float m_fNewList, m_fStart;
    } aoCases[] = {
        {10, 1, 80.0f, 70.0f}, {10, 20, 15.0f, 15.0f}, {10, 25, 15.0f, 15.0f},
        {11, 1, 15.0f, 15.0f}, {11, 30, 1.0f, 1.0f},   {10, 12, s_fn_fScale(10, 12, 80.0f), s_fn_fScale(10, 12, 70.0f)},
    };
    for (const auto& roCase : aoCases)
    {
        // This season's figures do not count.
        m_fn_vSetSeasons(roCase.m_iDivision, roCase.m_iRank, 11, 3);
        RegFire4(SetNewSponsorObjectives(), 1, 2, 0, 1);
        EXPECT_FLOAT_EQ(m_fn_fScale(), roCase.m_fNewList) << roCase.m_iDivision << "/" << roCase.m_iRank;
        m_oObjectives.m_fn_vOnInit();
        EXPECT_FLOAT_EQ(m_fn_fScale(), roCase.m_fStart) << roCase.m_iDivision << "/" << roCase.m_iRank;
    }
}

// ---- The season ---------------------------------------------------------------------------

TEST_F(ObjectifsSponsorTest, TheStartInstallsTheTeamsListWithTheFirstConfidence)
{
    // The list is copied in its own order, which is not the order of the objective numbers, and
    // the fixture's achieved objective 2 comes back open.
    m_oObjectives.m_fn_vOnInit();
    EXPECT_EQ(m_fn_aoObjectives(), (tdObjectives{{1, 0}, {2, 0}, {6, 0}, {4, 0}, {7, 0}, {3, 0}}));
    EXPECT_FLOAT_EQ(m_fn_fConfidence(), 70.0f);
    EXPECT_EQ(m_fn_iNumRows(DYN_sponsor_points), 0);
    EXPECT_FLOAT_EQ(m_fn_fScale(), s_fn_fScale(10, 12, 70.0f));

    // The player's move to team 2 sets its list up.
    DBS_CAccessor(m_fn_poDb(), GAM_user_fkIDteam).iSet(EROW_Index, 0, 2);
    // A low value that must not survive: the new sponsor starts from 70 again.
    m_fn_vSetManager(DYN_manager_gene_f_sponsor_confidence, 3.0f);
    RegFire0(RefreshSponsorObjectives());
    EXPECT_EQ(m_fn_aoObjectives(), (tdObjectives{{3, 0}, {5, 0}}));
    EXPECT_FLOAT_EQ(m_fn_fConfidence(), 70.0f);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
}

TEST_F(ObjectifsSponsorTest, ATeamWithoutListGetsTheFirstListWithAReport)
{
    // Team 3 has no list of its own. It falls back to the first list in the table, which is the
    // one team 2 uses, so the player is not left without objectives.
    DBS_CAccessor(m_fn_poDb(), GAM_user_fkIDteam).iSet(EROW_Index, 0, 3);
    m_oObjectives.m_fn_vOnInit();
    EXPECT_TRUE(m_oLog.m_fn_bContains("Aucune liste d'objectif n'a \xe9t\xe9 trouv\xe9" "e => liste par d\xe9" "faut assign\xe9" "e"));
    EXPECT_EQ(m_fn_aoObjectives(), (tdObjectives{{3, 0}, {5, 0}}));
    // Last season's 9th of the second division.
    EXPECT_FLOAT_EQ(m_fn_fScale(), s_fn_fScale(11, 9, 70.0f));
}

TEST_F(ObjectifsSponsorTest, TheConfidenceWearsDownEveryDayFromFebruaryToSeptemberNeverBelowZero)
{
    // A day costs 0.8, so 50 becomes 49.2, and 0.5 stops at 0 instead of going to -0.3. The rows
    // sit on the edges of the period: 1 February and 30 September still cost, 31 January and 1
    // October do not.
    const struct
    {
        int m_iMonth, m_iDay;
        float m_fBefore, m_fAfter;
    } aoCases[] = {
        {3, 1, 0.5f, 0.0f}, {2, 1, 50.0f, 49.2f}, {9, 30, 50.0f, 49.2f}, {10, 1, 50.0f, 50.0f}, {1, 31, 50.0f, 50.0f},
        {7, 14, 0.0f, 0.0f},
    };
    for (const auto& roCase : aoCases)
    {
        m_fn_vSetManager(DYN_manager_gene_f_sponsor_confidence, roCase.m_fBefore);
        m_oObjectives.m_fn_vOnDayTurn(fnLocalDate(2008, roCase.m_iMonth, roCase.m_iDay));
        EXPECT_FLOAT_EQ(m_fn_fConfidence(), roCase.m_fAfter) << roCase.m_iMonth << "/" << roCase.m_iDay;
    }
}

// The end of a stage matters only when it is the last of its race. The objectives of that race
// still in state 0 then go to 2, while those achieved or already failed keep their state.
TEST_F(ObjectifsSponsorTest, TheEndOfARaceFailsItsObjectivesStillOpen)
{
    m_fn_vSetObjectives({{1, 0}, {3, 1}, {2, 0}, {4, 0}, {7, 2}});
    // Stage 12 is not the last of race 1.
    m_oObjectives.m_fn_vOnEndStage(12);
    EXPECT_EQ(m_fn_aoObjectives(), (tdObjectives{{1, 0}, {3, 1}, {2, 0}, {4, 0}, {7, 2}}));
    // Stage 13 closes race 1: objectives 1 and 4 fail. Objective 3 stays achieved, and objective 2
    // belongs to race 2 and stays open.
    m_oObjectives.m_fn_vOnEndStage(13);
    EXPECT_EQ(m_fn_aoObjectives(), (tdObjectives{{1, 2}, {3, 1}, {2, 0}, {4, 2}, {7, 2}}));
    // A one-day race ends with its only stage.
    m_oObjectives.m_fn_vOnEndStage(21);
    EXPECT_EQ(m_fn_aoObjectives(), (tdObjectives{{1, 2}, {3, 1}, {2, 2}, {4, 2}, {7, 2}}));
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
    // An unknown stage leads to no race, so the call logs it and leaves every state alone.
    m_oObjectives.m_fn_vOnEndStage(99);
    EXPECT_TRUE(m_oLog.m_fn_bContains("end of unknown stage 99: no objective fails"));
}

TEST_F(ObjectifsSponsorTest, AWildcardIsWorthMoreForAWeakerTeamAndMoreStillForAnObjective)
{
    // The points rise in a line with last season's rank and stop at rank 30, so a weaker team
    // gains more. For race 1 with its objective they run from 15 to 30: rank 15 gives 15 + 15 x 15
    // / 30 = 22.5, and rank 45 still gives 30. The race's class and a matching objective set the
    // two ends.
    const struct
    {
        int m_iRace;
        int m_iLastRank;
        int m_iObjective; // 0: none in the list
        float m_fPoints;
    } aoCases[] = {
        {1, 30, 3, 30.0f}, {1, 0, 3, 15.0f}, {1, 15, 3, 22.5f}, {1, 45, 3, 30.0f}, // class 20 with its objective
        {3, 30, 5, 20.0f}, {3, 0, 5, 10.0f},                                      // class 12 with its objective
        {1, 30, 0, 10.0f}, {1, 0, 0, 5.0f},                                       // class 20 without
        {2, 30, 0, 5.0f},  {2, 6, 0, 2.6f},                                       // class 14 without
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(testing::Message() << "race " << roCase.m_iRace << " rank " << roCase.m_iLastRank);
        m_fn_vSet(DYN_team_rank_i_UCI_previous, g_iPlayerTeam, roCase.m_iLastRank);
        // The wildcard objective of another race is no objective of this one.
        m_fn_vSetObjectives(roCase.m_iObjective != 0 ? tdObjectives{{1, 0}, {roCase.m_iObjective, 0}}
                                                     : tdObjectives{{1, 0}, {roCase.m_iRace == 1 ? 5 : 3, 0}});
        // Starts from 1 and not 0, which shows that the points are added to the confidence and do
        // not replace it.
        m_fn_vSetManager(DYN_manager_gene_f_sponsor_confidence, 1.0f);
        m_oNews.m_aoNews.clear();
        RegFire1(AddSponsorPointsForWildcard(), roCase.m_iRace);
        EXPECT_FLOAT_EQ(m_fn_fConfidence(), 1.0f + roCase.m_fPoints);
        const tdObjectives aoObjectives = m_fn_aoObjectives();
        EXPECT_EQ(aoObjectives[1].second, roCase.m_iObjective != 0 ? 1 : 0);
        EXPECT_EQ(aoObjectives[0].second, 0);
        // The points are given even without an objective, but the news announces an objective
        // achieved, so none may appear here.
        if (roCase.m_iObjective == 0)
        {
            EXPECT_TRUE(m_oNews.m_aoNews.empty());
            continue;
        }
        ASSERT_EQ(m_oNews.m_aoNews.size(), 1u);
        const SRecordedNews& roNews = m_oNews.m_aoNews.front();
        EXPECT_EQ(roNews.m_iKind, 1);
        EXPECT_EQ(roNews.m_iText, 875);
        EXPECT_EQ(roNews.m_iObject, 629);
        EXPECT_EQ(roNews.m_iLast, 1);
        EXPECT_EQ(roNews.m_iRace, roCase.m_iRace);
        EXPECT_EQ(roNews.m_iSenderKind, 6);
        EXPECT_EQ(roNews.m_iSender, 1);
    }
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
}

TEST_F(ObjectifsSponsorTest, AWildcardForAnUnknownRaceIsReportedAndChangesNothing)
{
    // An open wildcard objective is in place, so a missing check on the race would have something
    // to change.
    m_fn_vSetObjectives({{3, 0}});
    for (int iRace : {0, -1, 99})
        RegFire1(AddSponsorPointsForWildcard(), iRace);
    EXPECT_EQ(m_oLog.m_fn_uiCount("wildcard for unknown race"), 3u);
    EXPECT_FLOAT_EQ(m_fn_fConfidence(), 50.0f);
    EXPECT_EQ(m_fn_aoObjectives(), (tdObjectives{{3, 0}}));
    EXPECT_TRUE(m_oNews.m_aoNews.empty());
}

// ---- Points awards ------------------------------------------------------------------------

TEST_F(ObjectifsSponsorTest, AFirstStageWinFulfilsTheObjectiveOnceAndEveryWinBringsExperience)
{
    // Objective 3 belongs to the same race but is a wildcard, so a stage win must leave it open.
    m_fn_vSetObjectives({{1, 0}, {3, 0}});
    m_fn_vSetManager(DYN_manager_gene_f_points_scale, 80.0f);
    m_fn_vSetManager(DYN_manager_gene_f_sponsor_confidence, 0.0f);
    // Removes the fixture's history row, so that the row counts below start from 0.
    DBS_CAccessor(m_fn_poDb(), DYN_sponsor_points).DeleteAllRows();

    m_oResults.m_fn_vOnPointsAwarded(fnAward(1, 11, 2, 1, 1, 100));
    // Coefficient 4 on a scale of 80: 100 points give 5.
    EXPECT_FLOAT_EQ(m_fn_fConfidence(), 5.0f);
    EXPECT_EQ(m_fn_aoObjectives(), (tdObjectives{{1, 1}, {3, 0}}));
    ASSERT_EQ(m_oNews.m_aoNews.size(), 1u);
    EXPECT_EQ(m_oNews.m_aoNews[0].m_iKind, 1);
    EXPECT_EQ(m_oNews.m_aoNews[0].m_iText, 874);
    EXPECT_EQ(m_oNews.m_aoNews[0].m_iObject, 629);
    EXPECT_EQ(m_oNews.m_aoNews[0].m_iSenderKind, 6);
    EXPECT_EQ(m_oNews.m_aoNews[0].m_iSender, 1);
    EXPECT_EQ(m_oExperience.m_afGains, std::vector<float>{5.0f});

    // The second win counts once, without news, but still brings experience.
    m_oResults.m_fn_vOnPointsAwarded(fnAward(1, 12, 2, 1, 1, 100));
    // Objective 1 is no longer open, so the coefficient drops from 4 to 1: 100 x 1 / 80 = 1.25 on
    // top of the 5.
    EXPECT_FLOAT_EQ(m_fn_fConfidence(), 6.25f);
    EXPECT_EQ(m_oNews.m_aoNews.size(), 1u);
    // The experience equals the confidence gained by each win.
    EXPECT_EQ(m_oExperience.m_afGains, (std::vector<float>{5.0f, 1.25f}));

    // One history row for both awards.
    ASSERT_EQ(m_fn_iNumRows(DYN_sponsor_points), 1);
    auto fnRow = [this](int _iColumn) { return DBS_CAccessor(m_fn_poDb(), _iColumn).iGet(EROW_Index, 0); };
    EXPECT_EQ(fnRow(DYN_sponsor_points_fkIDrace), 1);
    EXPECT_EQ(fnRow(DYN_sponsor_points_fkIDcyclist), g_iPlayerRider);
    EXPECT_EQ(fnRow(DYN_sponsor_points_fkIDstage), 11);
    EXPECT_EQ(fnRow(DYN_sponsor_points_gene_i_rank), 1);
    EXPECT_EQ(fnRow(DYN_sponsor_points_gene_i_classification), 1);
    EXPECT_EQ(fnRow(DYN_sponsor_points_gene_i_source), 2);
    EXPECT_EQ(fnRow(DYN_sponsor_points_gene_i_awards), 2);
    EXPECT_FLOAT_EQ(DBS_CAccessor(m_fn_poDb(), DYN_sponsor_points_gene_f_confidence_points).fGet(EROW_Index, 0), 6.25f);
    DBS_CAccessor oStages(m_fn_poDb(), DYN_sponsor_points_gene_li_stages);
    ASSERT_EQ(oStages.GetListSize(EROW_Index, 0), 2);
    EXPECT_EQ(oStages.iListGet(EROW_Index, 0, 0), 11);
    EXPECT_EQ(oStages.iListGet(EROW_Index, 0, 1), 12);

    // Another rank makes a row of its own.
    m_oResults.m_fn_vOnPointsAwarded(fnAward(1, 13, 2, 1, 2, 80));
    EXPECT_EQ(m_fn_iNumRows(DYN_sponsor_points), 2);
    // 80 x 1 / 80 = 1 is added. A second place gives confidence but no experience, so the gains
    // stay at two.
    EXPECT_FLOAT_EQ(m_fn_fConfidence(), 7.25f);
    EXPECT_EQ(m_oExperience.m_afGains.size(), 2u);
}

TEST_F(ObjectifsSponsorTest, TheCoefficientFollowsTheRacesObjectivesTheScaleAndLatePlaces)
{
    // The gain is points x coefficient / scale: in the first row 10 x 2.5 / 10 = 2.5. An objective
    // just fulfilled gives 4, an important race 2.5, anything else 1. A stage-win objective of the
    // same race, open or failed, keeps the 2.5 from applying, whether it stands before or after
    // it.
    const struct
    {
        const char* m_szCase;
        tdObjectives m_aoObjectives;
        GM2_SPointsAward m_oAward;
        float m_fScale;
        int m_iLastRank;
        float m_fGain;
        tdObjectives m_aoAfter;
    } aoCases[] = {
        {"important race", {{2, 0}}, fnAward(2, 21, 3, 1, 5, 10), 10.0f, 12, 2.5f, {{2, 0}}},
        {"important race then an open stage win", {{2, 0}, {6, 0}}, fnAward(2, 21, 3, 1, 5, 10), 10.0f, 12, 1.0f, {{2, 0}, {6, 0}}},
        {"a sprint counts once", {{2, 0}}, fnAward(2, 21, 1, 3, 1, 10), 10.0f, 12, 1.0f, {{2, 0}}},
        {"another race", {{2, 0}}, fnAward(1, 11, 3, 1, 5, 10), 10.0f, 12, 1.0f, {{2, 0}}},
        {"a stage win fulfils before the important race", {{6, 0}, {2, 0}}, fnAward(2, 21, 2, 1, 1, 10), 10.0f, 12, 4.0f, {{6, 1}, {2, 0}}},
        {"a failed objective counts once", {{6, 2}, {2, 0}}, fnAward(2, 21, 2, 1, 1, 10), 10.0f, 12, 1.0f, {{6, 2}, {2, 0}}},
        // Last season's 1st: a 15th place counts 1 + 0.5 x (0.2 - 1) = 0.6.
        {"15th of a top team", {}, fnAward(1, 11, 2, 1, 15, 100), 80.0f, 1, 0.75f, {}},
        {"20th of last season's 20th", {}, fnAward(1, 11, 2, 1, 20, 100), 10.0f, 20, 8.0f, {}},
        {"9th counts in full", {}, fnAward(1, 11, 2, 1, 9, 100), 10.0f, 1, 10.0f, {}},
        {"top 10 fulfilled at the 10th place", {{4, 0}}, fnAward(1, 13, 4, 1, 10, 10), 10.0f, 12, 4.0f, {{4, 1}}},
        {"top 10 missed at the 11th place", {{4, 0}}, fnAward(1, 13, 4, 1, 11, 10), 10.0f, 1, 0.92f, {{4, 0}}},
        {"climbers' classification won", {{7, 0}}, fnAward(1, 13, 4, 2, 1, 10), 10.0f, 12, 4.0f, {{7, 1}}},
        {"climbers' classification lost", {{7, 0}}, fnAward(1, 13, 4, 2, 2, 10), 10.0f, 12, 1.0f, {{7, 0}}},
        {"a jersey is no stage win", {{1, 0}}, fnAward(1, 11, 3, 1, 1, 10), 10.0f, 12, 1.0f, {{1, 0}}},
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        // The objectives and the confidence are set again for each row, since an award changes
        // both.
        m_fn_vSetObjectives(roCase.m_aoObjectives);
        m_fn_vSetManager(DYN_manager_gene_f_points_scale, roCase.m_fScale);
        m_fn_vSetManager(DYN_manager_gene_f_sponsor_confidence, 0.0f);
        // Last season's rank sets how much late places lose. From the 11th place a reduction sets
        // in that is full at the 20th, where last season's 1st counts 0.2 and last season's 20th
        // counts 0.8. At 11th a tenth of it applies: 1 + 0.1 x (0.2 - 1) = 0.92.
        m_fn_vSet(DYN_team_rank_i_UCI_previous, g_iPlayerTeam, roCase.m_iLastRank);
        m_oResults.m_fn_vOnPointsAwarded(roCase.m_oAward);
        EXPECT_FLOAT_EQ(m_fn_fConfidence(), roCase.m_fGain);
        EXPECT_EQ(m_fn_aoObjectives(), roCase.m_aoAfter);
    }
}

TEST_F(ObjectifsSponsorTest, ASecondDivisionSeasonKeepsLatePlacesWhole)
{
    m_fn_vSetObjectives({});
    m_fn_vSetManager(DYN_manager_gene_f_points_scale, 10.0f);
    // Either season outside the first division is enough to switch the reduction off. With it, a
    // 20th place by last season's 1st would bring 100 x 0.2 / 10 = 2 instead of 10.
    for (const auto& [iDivisionBefore, iDivision] : {std::pair{11, 10}, std::pair{10, 11}})
    {
        m_fn_vSetSeasons(iDivisionBefore, 1, iDivision, 1);
        m_fn_vSetManager(DYN_manager_gene_f_sponsor_confidence, 0.0f);
        m_oResults.m_fn_vOnPointsAwarded(fnAward(1, 11, 2, 1, 20, 100));
        EXPECT_FLOAT_EQ(m_fn_fConfidence(), 10.0f) << iDivisionBefore << " -> " << iDivision;
    }
}

TEST_F(ObjectifsSponsorTest, OnlySuperPrestigeAwardsOfThePlayersRidersInACareerCount)
{
    m_fn_vSetObjectives({{1, 0}});
    m_fn_vSetManager(DYN_manager_gene_f_points_scale, 10.0f);
    // Each award would win objective 1 but fails one condition: the kind of points, then a rider
    // of another team, then a rider the database does not have, which must not raise an assertion.
    m_oResults.m_fn_vOnPointsAwarded(fnAward(1, 11, 2, 1, 1, 100, g_iPlayerRider, GM2_ePointsKind_UCI));
    m_oResults.m_fn_vOnPointsAwarded(fnAward(1, 11, 2, 1, 1, 100, 21));
    m_oResults.m_fn_vOnPointsAwarded(fnAward(1, 11, 2, 1, 1, 100, 999));
    {
        // Answers with mode 4 for this one award, which is correct in every other respect, so the
        // game mode alone keeps it from counting.
        CGameModeAnswer oSeason(4);
        m_oResults.m_fn_vOnPointsAwarded(fnAward(1, 11, 2, 1, 1, 100));
    }
    EXPECT_FLOAT_EQ(m_fn_fConfidence(), 50.0f);
    EXPECT_EQ(m_fn_aoObjectives(), (tdObjectives{{1, 0}}));
    // The one row is the fixture's own, so no history was written either.
    EXPECT_EQ(m_fn_iNumRows(DYN_sponsor_points), 1);
    EXPECT_TRUE(m_oNews.m_aoNews.empty());
    EXPECT_TRUE(m_oExperience.m_afGains.empty());
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
}

TEST_F(ObjectifsSponsorTest, AScaleNeverSetIsReportedAndTheAwardChangesNothing)
{
    m_fn_vSetObjectives({{1, 0}});
    // The scale is the divisor of every gain, so 0 has to be caught before the division. The award
    // is then dropped as a whole: no confidence, no history row, no experience.
    m_fn_vSetManager(DYN_manager_gene_f_points_scale, 0.0f);
    m_oResults.m_fn_vOnPointsAwarded(fnAward(1, 11, 2, 1, 1, 100));
    EXPECT_TRUE(m_oLog.m_fn_bContains("sponsor points scale 0.000000: the award of rider 11 is not counted"));
    EXPECT_FLOAT_EQ(m_fn_fConfidence(), 50.0f);
    EXPECT_EQ(m_fn_iNumRows(DYN_sponsor_points), 1);
    EXPECT_TRUE(m_oExperience.m_afGains.empty());
}

TEST_F(ObjectifsSponsorTest, TheAwardsReachTheSponsorThroughTheClassificationsSignal)
{
    GM2_CGameProcess_Classification oClassification;
    // The results process hears a classification only after this call. The classification is a
    // local object and goes before m_oResults does.
    m_oResults.m_fn_vListenTo(oClassification);
    m_fn_vSetObjectives({{1, 0}});
    m_fn_vSetManager(DYN_manager_gene_f_points_scale, 80.0f);
    m_fn_vSetManager(DYN_manager_gene_f_sponsor_confidence, 0.0f);
    // Fired on the signal itself, so the test needs no race to be scored.
    oClassification.m_oPointsAwarded.m_fn_rFire(fnAward(1, 11, 2, 1, 1, 100));
    EXPECT_FLOAT_EQ(m_fn_fConfidence(), 5.0f);
}

TEST_F(ObjectifsSponsorTest, TheDebugTraceGoesToTheOneGameplayFolder)
{
    // Without "-debug" nothing is written.
    m_oObjectives.m_fn_vOnInit();
    // The paths are relative, so the test expects a working directory in which neither spelling
    // exists yet.
    EXPECT_FALSE(std::filesystem::exists("Gameplay"));
    EXPECT_FALSE(std::filesystem::exists("GamePlay"));

    // The folder spelled the other way is the same folder.
    std::filesystem::create_directories("GamePlay/Log");
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    m_oObjectives.m_fn_vOnInit();
    // Set after m_fn_vOnInit, which works out its own scale from last season's rank and would
    // overwrite the 80 that the trace below names.
    m_fn_vSetManager(DYN_manager_gene_f_points_scale, 80.0f);
    m_oResults.m_fn_vOnPointsAwarded(fnAward(1, 11, 2, 1, 1, 100));
    m_oObjectives.m_fn_vOnEndStage(13);
    // On a file system that tells upper from lower case, these are two different folders, so this
    // proves that the existing one was used and no second one made.
    EXPECT_FALSE(std::filesystem::exists("Gameplay"));
    std::ifstream oFile("GamePlay/Log/ObjectifsSponsor.log", std::ios::binary);
    ASSERT_TRUE(oFile.good());
    // The file is UTF-8, while the expected lines below hold accented letters as single bytes of
    // code page 1252, so the text is converted before the search.
    const std::string strText =
        Plat_fnUtf8ToCp1252(std::string((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>()));
    // The lines follow the three calls: the six objectives installed, the win with 4 / 80 = 0.05
    // and its 5 points, and then objectives 4 and 7, still open when stage 13 ends race 1.
    for (const char* szLine : {"Init pour Player\n=============================\n6 objectifs :\n - 1\n - 2\n - 6\n - 4\n - 7\n - 3\n",
                               "OBJECTIFS SPONSORS\n    cycliste:L.Leader , rang:1 , points:100\n",
                               "        Objectif VICTOIRE D'ETAPE\n",
                               "        coefficient retenu : 4.000000/80.000000=0.050000\n",
                               "        coefficient final : 0.050000\n",
                               "        points ajout\xe9 a la confiance du sponsor : 5.000000\n",
                               "Detection d'un objectif rat\xe9 : id=4\n", "Detection d'un objectif rat\xe9 : id=7\n"})
        EXPECT_NE(strText.find(szLine), std::string::npos) << szLine;
}

TEST_F(ObjectifsSponsorTest, ADatabaseWithoutObjectivesKeepsNoneAndReportsNothing)
{
    // Swapped in after the processes were built, so each entry point meets the missing columns
    // when it is called, and has to return without touching a table.
    m_poDatabase = fnLoadFixture("game");
    m_oTeam.m_fn_vOnInterSeason();
    RegFire4(SetNewSponsorObjectives(), 1, 2, 0, 3);
    m_oObjectives.m_fn_vOnInit();
    RegFire0(RefreshSponsorObjectives());
    m_oObjectives.m_fn_vOnDayTurn(fnLocalDate(2007, 5, 2));
    m_oObjectives.m_fn_vOnEndStage(11);
    RegFire1(AddSponsorPointsForWildcard(), 1);
    m_oResults.m_fn_vOnPointsAwarded(fnAward(1, 11, 2, 1, 1, 100));
    EXPECT_TRUE(m_oLog.m_fn_bContains("[ObjectifsSponsor] the database has no column"));
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
    EXPECT_TRUE(m_oNews.m_aoNews.empty());
}

TEST_F(ObjectifsSponsorTest, ACareerGameScoresTheAwardsOfItsClassification)
{
    // The manager builds its own processes on the fixture's database. The fixture's m_oResults was
    // never told to listen to this classification, so a gain can come from the manager's own
    // wiring alone.
    auto poManager = GM2_fnNewGameManager(GM2_eGameMode_Career, m_fn_poDb());
    ASSERT_NE(poManager, nullptr);
    CGameModeAnswer oCareer(1);
    // The process is looked up by name and comes back as its base type; the cast checks that the
    // name leads to the expected class before its signal is used.
    auto* poClassification = dynamic_cast<GM2_CGameProcess_Classification*>(poManager->m_fn_poGetProcess("Classification"));
    ASSERT_NE(poClassification, nullptr);
    m_fn_vSetObjectives({{1, 0}});
    m_fn_vSetManager(DYN_manager_gene_f_points_scale, 80.0f);
    m_fn_vSetManager(DYN_manager_gene_f_sponsor_confidence, 0.0f);
    poClassification->m_oPointsAwarded.m_fn_rFire(fnAward(1, 11, 2, 1, 1, 100));
    // Exactly one gain of 5: a results process connected twice would bring a second one.
    EXPECT_FLOAT_EQ(m_fn_fConfidence(), 5.0f);
    EXPECT_EQ(m_fn_aoObjectives(), (tdObjectives{{1, 1}}));
}

// The order matters because the proposal reads the ranks and divisions of both seasons, which have
// to be those of the season just ended.
TEST_F(ObjectifsSponsorTest, ACareersInterSeasonProposesTheLevelBeforeTheFinancesAndTheTeamManagerRun)
{
    auto poManager = GM2_fnNewGameManager(GM2_eGameMode_Career, m_fn_poDb());
    ASSERT_NE(poManager, nullptr);
    // 12th then 4th of the first division: level 1, unless the season's ranks had moved on.
    m_fn_vSetSeasons(10, 12, 10, 4);
    // One signal runs the inter-season of all the manager's processes, in the order in which they
    // were connected.
    poManager->m_oInterSeason.m_fn_rFire();
    EXPECT_EQ(m_fn_iProposedLevel(), 1);
    const std::string strLog = m_oLog.m_fn_strText();
    const std::size_t uiObjectives = strLog.find(" SPONSOR_TEAM\n");
    const std::size_t uiFinance = strLog.find("[Finance]");
    // Both lines must be found before they are compared: a missing one gives npos, the largest
    // value, and a lost finance line would then pass the check below.
    ASSERT_NE(uiObjectives, std::string::npos);
    ASSERT_NE(uiFinance, std::string::npos);
    EXPECT_LT(uiObjectives, uiFinance);
}
