// The leaders' race programmes on the rosters fixture: in March, rider 1 (team 1, type 15,
// 6 racing days) chooses among programmes 1 (race 10, 5 days), 2 (races 10 and 11, 12 days)
// and 5 (race 11, 0 days), told apart by their target forms (50, 60, 70); rider 2 (type 16,
// specialisation 6) has only programme 4, for specialisation 9; type 14 has no list for March
// and type 17 two. Team 1 has entered races 10 and 11, not 12.
#include "RosterTestSupport.h"

#include "core/signal/Slot.h"
#include "database/DatabaseData.h"
#include "database/TableData.h"
#include "manager/season/GameProcess_ProgramLeader.h"

#include <set>
#include <tuple>

namespace {

// Records the news signals of the programmes.
class CNewsRecorder
{
public:
    using TCall = std::tuple<int, int, int>;
    CNewsRecorder()
    {
        m_oStarSlot.m_fn_vSetDelegate(this, &CNewsRecorder::m_fn_iStar);
        Reg_fnConnect(NewsStarRiderProgram(), &m_oStarSlot);
        m_oFavouriteSlot.m_fn_vSetDelegate(this, &CNewsRecorder::m_fn_iFavourite);
        Reg_fnConnect(AddBigRaceFavourite(), &m_oFavouriteSlot);
    }
    int m_fn_iStar(int _iCyclist, int _iRace, int _iMonth)
    {
        m_aoStars.emplace_back(_iCyclist, _iRace, _iMonth);
        return 0;
    }
    int m_fn_iFavourite(int _iCyclist, int _iRace, int _iMonth)
    {
        m_aoFavourites.emplace_back(_iCyclist, _iRace, _iMonth);
        return 0;
    }

    std::vector<TCall> m_aoStars;
    std::vector<TCall> m_aoFavourites;

private:
    Reg_CSlot<int(int, int, int)> m_oStarSlot;
    Reg_CSlot<int(int, int, int)> m_oFavouriteSlot;
};

class ProgramLeaderTest : public CRosterFixture
{
protected:
    // The races of the rider's programme rows, in row order.
    std::vector<int> m_fn_aiProgram(int _iCyclist)
    {
        DBS_CAccessor oCyclist(m_poDatabase.get(), DYN_leader_program_fkIDcyclist);
        DBS_CAccessor oRace(m_poDatabase.get(), DYN_leader_program_fkIDrace);
        std::vector<int> aiRaces;
        for (int i = 0; i < oCyclist.GetNumRows(); ++i)
            if (oCyclist.iGet(EROW_Index, i) == _iCyclist)
                aiRaces.push_back(oRace.iGet(EROW_Index, i));
        return aiRaces;
    }
    int m_fn_iNumRows() { return DBS_CAccessor(m_poDatabase.get(), DYN_leader_program_fkIDcyclist).GetNumRows(); }
    float m_fn_fMidMonthForm(int _iCyclist) { return m_fn_fGet(DYN_cyclist_fitness_f_target_form_mid_month, _iCyclist); }
    float m_fn_fMonthEndForm(int _iCyclist) { return m_fn_fGet(DYN_cyclist_fitness_f_target_form_month_end, _iCyclist); }

    GM2_CGameProcess_ProgramLeader m_oProcess;
    CNewsRecorder m_oNews;
};

} // namespace

TEST_F(ProgramLeaderTest, AMonthTurnAfterTheSeasonsEndWritesNothingAndStillSynchronises)
{
    // A shared game with a change not yet sent: the turn sends it even with nothing to plan.
    m_poDatabase->BeginSynchronize();
    m_fn_vSet(DYN_cyclist_gene_i_race_days, 4, 2);
    DBS_CTableData* poCyclists = m_poDatabase->GetTableData(m_poDatabase->GetTableIndex("DYN_cyclist"));
    ASSERT_NE(poCyclists, nullptr);
    ASSERT_TRUE(poCyclists->HasChanges(0));

    m_oProcess.m_fn_vOnMonthTurn(fnDate(11, 1));
    EXPECT_EQ(m_fn_iNumRows(), 0);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_program_month, 1), 0);
    EXPECT_EQ(m_fn_fMidMonthForm(3), 0.0f);
    EXPECT_TRUE(m_oNews.m_aoFavourites.empty());
    EXPECT_FALSE(poCyclists->HasChanges(0));
}

TEST_F(ProgramLeaderTest, TheMonthHandlerRunTwiceAddsNothingAndARebuildPlansAgain)
{
    CRandom_fnSetRunSeed(3);
    m_oProcess.m_fn_vOnMonthTurn(fnDate(3, 1));
    const int iNumRows = m_fn_iNumRows();
    EXPECT_FALSE(m_fn_aiProgram(1).empty());
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_program_month, 1), 3);
    const std::size_t uiNumFavourites = m_oNews.m_aoFavourites.size();

    m_oProcess.m_fn_vOnMonthTurn(fnDate(3, 1));
    EXPECT_EQ(m_fn_iNumRows(), iNumRows);
    EXPECT_EQ(m_oNews.m_aoFavourites.size(), uiNumFavourites);

    // The year turn forgets every programme and month, then plans the month again.
    m_oProcess.m_fn_vOnYearTurn(fnDate(3, 1));
    EXPECT_EQ(m_fn_iNumRows(), iNumRows);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_program_month, 1), 3);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_program_month, 12), 3);
}

TEST_F(ProgramLeaderTest, AType15LeaderInMarchTakesOnlyProgrammesWithinHisRacingLoad)
{
    const struct
    {
        int m_iRaceDays;
        std::set<int> m_aiPrograms; // told by the target form: 50 (1), 60 (2), 70 (5)
    } aoCases[] = {
        {6, {1, 5}},  // 6 + 12 > 17
        {5, {1, 2}},  // 5 + 0 < 6
        {12, {1, 5}}, // 12 + 5 = 17, the bound itself
        {13, {5}},    // 13 + 5 > 17, 13 + 0 within 6..17
        {0, {2}},     // 0 + 5 < 6
    };
    for (const auto& roCase : aoCases)
    {
        std::set<int> aiChosen;
        for (int iSeed = 1; iSeed <= 30; ++iSeed)
        {
            CRandom_fnSetRunSeed(static_cast<std::uint32_t>(iSeed));
            m_fn_vSet(DYN_cyclist_gene_i_race_days, 1, roCase.m_iRaceDays);
            m_fn_vSet(DYN_cyclist_gene_i_program_month, 1, 0);
            m_oProcess.m_fn_vMakeLeaderProgram(fnDate(3, 1));
            const float fForm = m_fn_fMidMonthForm(1);
            aiChosen.insert(fForm < 55.0f ? 1 : fForm < 65.0f ? 2 : 5);
        }
        EXPECT_EQ(aiChosen, roCase.m_aiPrograms) << roCase.m_iRaceDays;
        EXPECT_FALSE(m_oLog.m_fn_bContains("Aucun programme ne convient pour le cycliste A.Un"));
    }
}

TEST_F(ProgramLeaderTest, AProgrammeWithARaceTheTeamHasNotEnteredIsRejectedAndTheDrawnOneHasNoNews)
{
    // Rider 1's only programme rides race 12, which team 1 has not entered.
    m_fn_vSetList(STA_program_vab6_gene_li_programs, 1, {3});
    CRandom_fnSetRunSeed(5);
    m_oProcess.m_fn_vMakeLeaderProgram(fnDate(3, 1));
    EXPECT_TRUE(m_oLog.m_fn_bContains("rejet\xe9 \xe0 cause de la course Mars C"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Aucun programme ne convient pour le cycliste A.Un"));
    EXPECT_EQ(m_fn_aiProgram(1), std::vector<int>{12});
    EXPECT_GE(m_fn_fMidMonthForm(1), 80.0f);
    // Rider 2's programme wants another specialisation: drawn all the same, races in list order.
    EXPECT_EQ(m_fn_aiProgram(2), (std::vector<int>{11, 10}));
    EXPECT_TRUE(m_oNews.m_aoStars.empty());
    EXPECT_TRUE(m_oNews.m_aoFavourites.empty());

    // Once team 1 rides race 12 the programme is chosen, with its news.
    RegFire3(SetInvitationState(), 1, 12, 3);
    m_fn_vSet(DYN_cyclist_gene_i_program_month, 1, 0);
    m_oProcess.m_fn_vMakeLeaderProgram(fnDate(3, 1));
    EXPECT_EQ(m_oNews.m_aoStars, (std::vector<CNewsRecorder::TCall>{{1, 12, 3}}));
    EXPECT_EQ(m_oNews.m_aoFavourites, (std::vector<CNewsRecorder::TCall>{{1, 12, 3}}));
}

TEST_F(ProgramLeaderTest, InASeasonGameEveryProgrammeIsEligible)
{
    CGameModeAnswer oSeason(4);
    CRandom_fnSetRunSeed(5);
    m_oProcess.m_fn_vMakeLeaderProgram(fnDate(3, 1));
    EXPECT_EQ(m_fn_aiProgram(2), (std::vector<int>{11, 10}));
    EXPECT_FALSE(m_oLog.m_fn_bContains("Aucun programme ne convient"));
    // The star news for the first race only, a favourite for each.
    const auto& aoStars = m_oNews.m_aoStars;
    EXPECT_EQ(std::count(aoStars.begin(), aoStars.end(), CNewsRecorder::TCall{2, 11, 3}), 1);
    EXPECT_EQ(std::count(aoStars.begin(), aoStars.end(), CNewsRecorder::TCall{2, 10, 3}), 0);
    const auto& aoFavourites = m_oNews.m_aoFavourites;
    EXPECT_EQ(std::count(aoFavourites.begin(), aoFavourites.end(), CNewsRecorder::TCall{2, 10, 3}), 1);
    EXPECT_GE(m_fn_fMidMonthForm(2), 90.0f);
    EXPECT_LE(m_fn_fMonthEndForm(2), 91.0f);
}

TEST_F(ProgramLeaderTest, NoListOrTwoListsWriteNothingButTheMonthIsSet)
{
    m_oProcess.m_fn_vMakeLeaderProgram(fnDate(3, 1));
    for (int iCyclist : {12, 21}) // type 14: no list; type 17: two lists
    {
        EXPECT_TRUE(m_fn_aiProgram(iCyclist).empty()) << iCyclist;
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_program_month, iCyclist), 3) << iCyclist;
        EXPECT_EQ(m_fn_fMidMonthForm(iCyclist), 0.0f) << iCyclist;
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("Liste de programmes de course non trouv\xe9 (STA_program_vab6) ! type:14 mois:3"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Plusieurs listes programmes de course trouv\xe9s"));
}

TEST_F(ProgramLeaderTest, OtherLeaderTypesGetTheDefaultTargetFormsAndNoRows)
{
    m_oProcess.m_fn_vMakeLeaderProgram(fnDate(3, 1));
    for (int iCyclist : {3, 4, 5}) // types 25, 26, 33
    {
        EXPECT_TRUE(m_fn_aiProgram(iCyclist).empty()) << iCyclist;
        EXPECT_EQ(m_fn_fMidMonthForm(iCyclist), 60.0f) << iCyclist;
        EXPECT_EQ(m_fn_fMonthEndForm(iCyclist), 70.0f) << iCyclist;
    }
    // Without a leader type in an active team: reported, and the default forms all the same;
    // a retired team's rider and a teamless one are not reported.
    EXPECT_EQ(m_fn_fMidMonthForm(31), 60.0f);
    EXPECT_FALSE(m_oLog.m_fn_bContains("cyclist has no leader type"));
    m_fn_vSet(DYN_cyclist_fkIDtype_leader, 3, 0);
    m_fn_vSet(DYN_cyclist_gene_i_program_month, 3, 0);
    m_oProcess.m_fn_vMakeLeaderProgram(fnDate(3, 1));
    EXPECT_TRUE(m_oLog.m_fn_bContains("cyclist has no leader type"));
}

TEST_F(ProgramLeaderTest, ARacesRowsGoOnTheSecondDayAfterItsLastStage)
{
    m_oProcess.m_fn_vAddProgramRow(1, 10); // last stage on 10 March
    m_oProcess.m_fn_vAddProgramRow(1, 11); // on 20 March
    m_oProcess.m_fn_vOnDayTurn(fnDate(3, 11));
    EXPECT_EQ(m_fn_aiProgram(1), (std::vector<int>{10, 11}));
    m_oProcess.m_fn_vOnDayTurn(fnDate(3, 12));
    EXPECT_EQ(m_fn_aiProgram(1), std::vector<int>{11});
}

TEST_F(ProgramLeaderTest, ARaceTheGameDoesNotRunHasNoLastStageAndItsRowsGoAtTheNextDayTurnWithoutAReport)
{
    // A season lays out only its chosen races: race 11 has no stage in it.
    m_fn_vSet(STA_race_fkIDlast_stage, 11, 0);
    m_oProcess.m_fn_vAddProgramRow(1, 10);
    m_oProcess.m_fn_vAddProgramRow(1, 11);
    m_oProcess.m_fn_vAddProgramRow(2, 11);
    m_oProcess.m_fn_vOnDayTurn(fnDate(3, 1));
    EXPECT_EQ(m_fn_aiProgram(1), std::vector<int>{10});
    EXPECT_TRUE(m_fn_aiProgram(2).empty());
    EXPECT_FALSE(m_oLog.m_fn_bContains("invalid key"));
}

TEST_F(ProgramLeaderTest, AProgrammeNamingRacesOrProgrammesTheGameLacksWritesOnlyWhatExists)
{
    CGameModeAnswer oSeason(4);
    m_fn_vSetList(STA_program_gene_li_races, 4, {999, 10});
    m_fn_vSetList(STA_program_vab6_gene_li_programs, 1, {77});
    CRandom_fnSetRunSeed(9);
    m_oProcess.m_fn_vMakeLeaderProgram(fnDate(3, 1));
    EXPECT_EQ(m_fn_aiProgram(2), std::vector<int>{10});
    EXPECT_TRUE(m_oLog.m_fn_bContains("names race 999"));
    // A list of an unknown programme only: the fallback finds nothing to write.
    EXPECT_TRUE(m_fn_aiProgram(1).empty());
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_program_month, 1), 3);
    EXPECT_TRUE(m_oLog.m_fn_bContains("names programme 77"));
}
