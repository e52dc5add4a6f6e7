// The headless game on the installation's world databases, with a fixed seed: what a season
// and a career leave, checked after every step. The sanitizer build plays a season's first two
// stages and a career's first 40 days; the plausibility build (VZV_FULL_GAMES) plays them whole.
#include "GameInstallation.h"
#include "app/HeadlessGame.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

#ifdef VZV_FULL_GAMES
// A negative value switches the limits off: the season loop then stops only when m_fn_bPlayStep
// answers false, and the checks that need a whole season run as well.
constexpr int g_iSeasonStages = -1; // to the season's end
constexpr int g_iCareerDays = -1;   // to 1 January of the next year
#else
// Counted in distinct stages, as the loop compares it with the size of m_mapiEndedStages: a day
// turned without a race brings the limit no nearer.
constexpr int g_iSeasonStages = 2;
constexpr int g_iCareerDays = 40;
#endif
// Handed to the installation when the fixture is built, before any game starts, so that a fault
// found on one run can be met again on the next.
constexpr std::uint32_t g_uiSeed = 7;
constexpr int g_iMaxRoster = 9;
constexpr int g_iSeasonMaxTeams = 20;
constexpr int g_iInvitedState = 3;
// A team-race state that needs no riders: the team declined.
constexpr int g_iDeclinedState = 6;
constexpr int g_iRetiredState = 5;
constexpr int g_iTeamlessTeam = 61;
// The race whose inscriptions the career's calendar checks follow.
constexpr int g_iRace135 = 135;

// Counts, from the run log, the races prepared, the reports of a re-entered day turn and the
// reports of the calendar.
class SGameLog : public Log_CHook
{
public:
    // Log_fnSetHook hands back the hook it replaces. Keeping it lets the destructor put it back,
    // so hooks have to be taken off in the reverse order of their setting; the fixture's member
    // order sees to that.
    SGameLog() { m_poPrevious = Log_fnSetHook(this); }
    ~SGameLog() override { Log_fnSetHook(m_poPrevious); }

    // The three searches are independent, so one text may raise several counters. For "start
    // prepare race 135" the search stops at the start of the phrase, the 19 characters of the
    // phrase are skipped, and atoi reads 135 and stops at the first character that is no digit.
    // The copy into a std::string is needed because a string_view need not end in a zero, which
    // atoi relies on.
    void m_fn_vFilter(std::string_view _oText) override
    {
        static constexpr std::string_view s_oPrepareRace = "start prepare race ";
        const std::size_t uiAt = _oText.find(s_oPrepareRace);
        if (uiAt != std::string_view::npos)
            ++m_mapiPreparedRaces[std::atoi(std::string(_oText.substr(uiAt + s_oPrepareRace.size())).c_str())];
        if (_oText.find("cliquage de bourrin detected") != std::string_view::npos)
            ++m_iReentries;
        if (_oText.find("ASSERT ! the calendar holds no stage to play") != std::string_view::npos)
            ++m_iEmptyCalendars;
    }
    // The hook counts and claims no text for itself, whatever it found in it.
    bool m_fn_bConsumed() const override { return false; }

    // From a race's key to the number of times its preparation was logged. A race that was never
    // prepared has no entry, so a loop over the map says nothing about it.
    std::map<int, int> m_mapiPreparedRaces;
    int m_iReentries = 0;
    int m_iEmptyCalendars = 0;

private:
    Log_CHook* m_poPrevious = nullptr;
};

// A game on a copy of the installation.
class HeadlessGameTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test's body from running, so no test works on a database that
    // did not load.
    void SetUp() override { ASSERT_TRUE(m_oInstallation.m_fn_bIsLoaded()); }
    // The game was given a pointer to the database, so it goes while the fixture's members still
    // stand. m_poManager was got from the game and must not be used after this.
    void TearDown() override { m_poGame.reset(); }

    // Must come before m_fn_bPlayStep, m_fn_strDate and the checks, which go through m_poManager;
    // it is set once the start has succeeded. A test that changes the database for its game does
    // so before this call, so that the game is set up on the changed rows.
    void m_fn_vStart(App_EGame _eGame, int _iDays)
    {
        m_poGame = std::make_unique<App_CHeadlessGame>(_eGame, &m_oDatabase, _iDays);
        ASSERT_TRUE(m_poGame->m_fn_bStart());
        m_poManager = m_poGame->m_fn_poGetManager();
    }

    // Reads the row at position 0, which suits the GAM_config columns asked for here. m_fn_iGet
    // below takes a row's key instead; a position and a key are both plain ints, so mixing them up
    // compiles and reads another row.
    int m_fn_iGame(int _iColumn) { return DBS_CAccessor(&m_oDatabase, _iColumn).iGet(EROW_Index, 0); }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(&m_oDatabase, _iColumn).iGet(EROW_Key, _iKey); }
    bool m_fn_bIsKey(int _iColumn, int _iKey) { return DBS_CAccessor(&m_oDatabase, _iColumn).IsKey(_iKey); }

    // The keys of a table's rows whose column holds the value.
    std::vector<int> m_fn_aiRowsWith(int _iColumn, int _iValue)
    {
        // A scan of the whole table, in row order. The result holds keys and not positions because
        // the callers pass them on to m_fn_iGet, which looks rows up by key.
        DBS_CAccessor oColumn(&m_oDatabase, _iColumn);
        std::vector<int> aiKeys;
        for (int i = 0; i < oColumn.GetNumRows(); ++i)
            if (oColumn.iGet(EROW_Index, i) == _iValue)
                aiKeys.push_back(oColumn.GetRow(i, EROW_Index, EROW_Key));
        return aiKeys;
    }

    bool m_fn_bRides(int _iTeamRace)
    {
        // Whether a team rides is not stored with the team-race row: the row names a state, and
        // the state's own row holds the flag. A state without a row counts as not riding, and the
        // key is tested first so that the flag is never read from a missing row.
        const int iState = m_fn_iGet(DYN_team_race_fkIDinvitation_state, _iTeamRace);
        return m_fn_bIsKey(STA_invitation_state_gene_b_dorace, iState) &&
               m_fn_iGet(STA_invitation_state_gene_b_dorace, iState) != 0;
    }

    std::vector<int> m_fn_aiRoster(int _iTeamRace)
    {
        // Copies the stored list as it is, in its order and with any rider listed twice, so that
        // m_fn_strCheckStartedRace can find duplicates. An empty list gives an empty vector.
        DBS_CAccessor oRoster(&m_oDatabase, DYN_team_race_gene_li_roster);
        std::vector<int> aiRiders;
        for (int i = 0; i < oRoster.GetListSize(EROW_Key, _iTeamRace); ++i)
            aiRiders.push_back(oRoster.iListGet(EROW_Key, _iTeamRace, i));
        return aiRiders;
    }

    // The states of the race's team-race rows, ascending, each after a blank.
    std::string m_fn_strRaceStates(int _iRace)
    {
        std::vector<int> aiStates;
        for (int iRow : m_fn_aiRowsWith(DYN_team_race_fkIDrace, _iRace))
            aiStates.push_back(m_fn_iGet(DYN_team_race_fkIDinvitation_state, iRow));
        // Sorted so that the text depends on the states alone and not on the order of the rows:
        // states 3, 6 and 2 give " 2 3 6" however the rows lie. The career test compares these
        // texts from day to day, and searches for a state together with its leading blank.
        std::sort(aiStates.begin(), aiStates.end());
        std::string strStates;
        for (int iState : aiStates)
            strStates += " " + std::to_string(iState);
        return strStates;
    }

    std::string m_fn_strDate()
    {
        // Month and day are padded to two digits, as in the "03-31" texts the career tests compare
        // with.
        const SystemTime& roDate = m_poManager->m_fn_roGetCurrentDate();
        return Basic_fnFormat("%d-%02d-%02d", roDate.m_fn_iGetYear(), roDate.m_fn_iGetMonth(), roDate.m_fn_iGetMDay());
    }

    // What must hold after every day of any game; empty when it does, else the first fault.
    std::string m_fn_strCheckTheDay()
    {
        // Both accessors read columns of the same table, so one position i gives the team and the
        // race of the same row.
        DBS_CAccessor oTeam(&m_oDatabase, DYN_team_race_fkIDteam);
        DBS_CAccessor oRace(&m_oDatabase, DYN_team_race_fkIDrace);
        std::set<std::pair<int, int>> setoPairs;
        std::map<int, int> mapiRiding;
        for (int i = 0; i < oTeam.GetNumRows(); ++i)
        {
            const int iKey = oTeam.GetRow(i, EROW_Index, EROW_Key);
            const int iTeam = oTeam.iGet(EROW_Index, i);
            const int iRace = oRace.iGet(EROW_Index, i);
            // The insertion fails when the pair is already there, which is how a second row for
            // the same team and race shows, wherever in the table it lies.
            if (!setoPairs.insert({iTeam, iRace}).second)
                return Basic_fnFormat("team %d has two rows for race %d", iTeam, iRace);
            if (m_fn_aiRoster(iKey).size() > static_cast<std::size_t>(g_iMaxRoster))
                return Basic_fnFormat("team %d has a roster of %zu riders for race %d", iTeam, m_fn_aiRoster(iKey).size(), iRace);
            // The world championships take every qualified nation: the limit is the clubs'.
            mapiRiding[iRace] += m_fn_bRides(iKey) && m_fn_iGet(DYN_team_gene_b_national, iTeam) == 0 ? 1 : 0;
        }
        // The totals are complete only after the loop over the rows, so the limit is compared
        // here. The manager is asked race by race, as the limit may differ between them.
        for (const auto& [iRace, iRiding] : mapiRiding)
            if (iRiding > m_poManager->m_fn_iGetMaxTeamsInRace(iRace))
            {
                // Lists the rows of the race for the message, riding or not, as team:state. Team
                // 12 in state 3 and team 15 in state 6 read " 12:3 15:6".
                std::string strStates;
                for (int iRow : m_fn_aiRowsWith(DYN_team_race_fkIDrace, iRace))
                    strStates += Basic_fnFormat(" %d:%d", m_fn_iGet(DYN_team_race_fkIDteam, iRow), m_fn_iGet(DYN_team_race_fkIDinvitation_state, iRow));
                return Basic_fnFormat("race %d has %d riding teams (team:state%s)", iRace, iRiding, strStates.c_str());
            }

        // These six accessors are columns of the riders' table, read at the same position i below.
        // They are made once, ahead of the loop, rather than anew for each rider.
        DBS_CAccessor oRider(&m_oDatabase, DYN_cyclist_IDcyclist);
        DBS_CAccessor oContract(&m_oDatabase, DYN_cyclist_fkIDcontract_cyclist);
        DBS_CAccessor oRecord(&m_oDatabase, DYN_cyclist_fkIDnext_year);
        DBS_CAccessor oForm(&m_oDatabase, DYN_cyclist_fitness_f_forme);
        DBS_CAccessor oTraining(&m_oDatabase, DYN_cyclist_fitness_f_forme_training);
        DBS_CAccessor oRaceForm(&m_oDatabase, DYN_cyclist_fitness_f_forme_race);
        for (int i = 0; i < oRider.GetNumRows(); ++i)
        {
            const int iRider = oRider.iGet(EROW_Index, i);
            for (const auto& [iColumn, iOwnerColumn] :
                 {std::pair{DYN_cyclist_fkIDcontract_cyclist, DYN_contract_cyclist_fkIDcyclist},
                  std::pair{DYN_cyclist_fkIDnext_year, DYN_next_year_fkIDcyclist}})
            {
                // The value 0 means that the rider has no such row and passes. Any other value
                // must be the key of an existing row whose own rider column names this rider: if
                // rider 40 names contract 7 and contract 7 names rider 41, the check fails. The
                // key is tested before the row is read.
                const int iRow = (iColumn == DYN_cyclist_fkIDcontract_cyclist ? oContract : oRecord).iGet(EROW_Index, i);
                if (iRow != 0 && (!m_fn_bIsKey(iOwnerColumn, iRow) || m_fn_iGet(iOwnerColumn, iRow) != iRider))
                    return Basic_fnFormat("rider %d names row %d of another rider or none (column %d)", iRider, iRow, iColumn);
            }
            // A season wears and restores the form itself, without its two parts.
            const float fSum = oTraining.fGet(EROW_Index, i) + oRaceForm.fGet(EROW_Index, i);
            // The sum of two floats is seldom exact, hence the margin. With training form 3.5 and
            // race form 1.2 the sum is 4.7: a form of 4.705 passes, one of 4.72 is a fault.
            if (m_poManager->m_fn_iGetGameMode() == GM2_eGameMode_Career && std::fabs(oForm.fGet(EROW_Index, i) - fSum) > 0.01f)
                return Basic_fnFormat("rider %d has form %g, not his training and race form %g", iRider,
                                      oForm.fGet(EROW_Index, i), fSum);
        }
        return "";
    }

    // The riding teams of a race that has just started: 1 to 9 distinct riders (or the team
    // declined), numbered 10k + 1 to 10k + 9. The player's rosters are the menus' part, which
    // the headless game does not play.
    std::string m_fn_strCheckStartedRace(int _iRace)
    {
        // The player's team is left out below in a career only; in a season its roster is checked
        // like the others.
        const int iPlayerTeam = DBS_CAccessor(&m_oDatabase, GAM_user_fkIDteam).iGet(EROW_Index, 0);
        for (int iRow : m_fn_aiRowsWith(DYN_team_race_fkIDrace, _iRace))
        {
            const int iTeam = m_fn_iGet(DYN_team_race_fkIDteam, iRow);
            if (!m_fn_bRides(iRow) || m_fn_iGet(DYN_team_race_fkIDinvitation_state, iRow) == g_iDeclinedState ||
                (iTeam == iPlayerTeam && m_poManager->m_fn_iGetGameMode() == GM2_eGameMode_Career))
                continue;
            // The set drops repeated riders, so a difference in size betrays a duplicate: five
            // entries with one rider listed twice leave four distinct ones. An empty roster is a
            // fault here, though m_fn_strCheckTheDay lets it pass, since a team may have no riders
            // chosen before its race starts.
            const std::vector<int> aiRoster = m_fn_aiRoster(iRow);
            const std::set<int> setiRiders(aiRoster.begin(), aiRoster.end());
            if (aiRoster.empty() || aiRoster.size() > static_cast<std::size_t>(g_iMaxRoster) || setiRiders.size() != aiRoster.size())
                return Basic_fnFormat("team %d starts race %d with %zu riders (%zu distinct)", iTeam, _iRace, aiRoster.size(),
                                      setiRiders.size());
            for (int iRider : aiRoster)
            {
                // The number stands in the rider's own row, not in the race's. 18 passes; 20 fails
                // because it ends in 0, and 0 fails because it is below 1.
                const int iNumber = m_fn_iGet(DYN_cyclist_gene_i_race_number, iRider);
                if (iNumber < 1 || iNumber % 10 == 0)
                    return Basic_fnFormat("rider %d of team %d wears %d in race %d", iRider, iTeam, iNumber, _iRace);
            }
        }
        return "";
    }

    // The current stage raced, or a day turned, then the day's checks. False once the game is over.
    bool m_fn_bPlayStep()
    {
        // Date, stage and race are read before the step, because the step may move the manager on
        // to the next ones. What is checked after it must be tied to the stage that was raced.
        const int iDateBefore = m_poManager->m_fn_iGetCurrentDate();
        const bool bStageDay = m_poManager->m_fn_bIsStageDay() != 0;
        const int iStage = m_poManager->m_fn_iGetCurrentStageID();
        const int iRace = m_poManager->m_fn_iGetCurrentRaceID();
        const bool bGoesOn = m_poGame->m_fn_bStep();

        const int iDate = m_poManager->m_fn_iGetCurrentDate();
        EXPECT_GE(iDate, iDateBefore) << "the date went back on " << m_fn_strDate();
        if (bStageDay)
        {
            // Counted per stage and not merely noted, so that a stage raced a second time shows as
            // 2 in the tests' final loops.
            ++m_mapiEndedStages[iStage];
            if (m_fn_iGet(STA_race_fkIDfirst_stage, iRace) == iStage)
                m_fn_vNoteFault(m_fn_strCheckStartedRace(iRace));
            // A race of one stage passes both tests in the same step. It has to be noted before
            // the date is compared below, so that a step which both ends the race and turns the
            // day is checked at once.
            if (m_fn_iGet(STA_race_fkIDlast_stage, iRace) == iStage)
                m_setiEndedRaces.insert(iRace);
        }
        // The race statuses go with the day turn that follows a race's end.
        if (iDate != iDateBefore)
            for (int iEnded : m_setiEndedRaces)
                if (!m_fn_aiRowsWith(DYN_race_status_fkIDrace, iEnded).empty())
                    m_fn_vNoteFault(Basic_fnFormat("race %d still has statuses", iEnded));
        // A race that ended while the date stood still stays noted until a step moves the date.
        // After that turn it has been looked at and is forgotten, so it is not reported again day
        // after day.
        if (iDate != iDateBefore)
            m_setiEndedRaces.clear();
        // Runs after the game's last step too, since the answer is returned only afterwards.
        m_fn_vNoteFault(m_fn_strCheckTheDay());
        return bGoesOn;
    }

    // Notes a fault (an empty text is none), counted by its kind: its text with the numbers
    // read as "#"; the first of each kind is kept to be told.
    void m_fn_vNoteFault(const std::string& _strFault)
    {
        if (_strFault.empty())
            return;
        // Turns a run of digits into one "#": "team 12 has two rows for race 135" and "team 7 has
        // two rows for race 9" both become "team # has two rows for race #". A fault that comes
        // back daily thus makes one line with a count instead of hundreds.
        std::string strKind;
        for (char c : _strFault)
            if (c < '0' || c > '9')
                strKind += c;
            else if (strKind.empty() || strKind.back() != '#')
                strKind += '#';
        // A kind met for the first time gets a fresh entry with count 0 and no text. The count is
        // tested before it is raised, so the text and the date are stored that once and later
        // faults of the kind only add to the count.
        auto& [iCount, strFirst] = m_mapoFaults[strKind];
        if (iCount++ == 0)
            strFirst = m_fn_strDate() + ": " + _strFault;
    }

    std::string m_fn_strFaults() const
    {
        // Gives one line for each kind, sorted by the kind's text, and an empty text when nothing
        // was noted. Tests compare it with "", so a failure prints the whole list.
        std::string strFaults;
        for (const auto& [strKind, oFault] : m_mapoFaults)
            strFaults += Basic_fnFormat("%d x, the first %s\n", oFault.first, oFault.second.c_str());
        return strFaults;
    }

    // The order of these members matters. The log hooks stand before the installation, so they
    // already listen while it loads; m_oDatabase is bound to the installation's database and has
    // to follow it; the game uses the database and comes later still. Destruction runs the other
    // way round.
    LogCapture m_oLog{"Game"};
    SGameLog m_oGameLog;
    SGameInstallation m_oInstallation{VZV_GAME_DIR, "install", g_uiSeed};
    DBS_CDatabaseData& m_oDatabase = m_oInstallation.m_fn_roGetDatabase();
    std::unique_ptr<App_CHeadlessGame> m_poGame;
    GM2_CGameManager_Abstract* m_poManager = nullptr;

    // From a fault's kind to its count and the first text of that kind, dated.
    std::map<std::string, std::pair<int, std::string>> m_mapoFaults;
    std::map<int, int> m_mapiEndedStages;
    std::set<int> m_setiEndedRaces;
};

} // namespace

// Reads the calendar once the season has started, then plays it and compares what was raced with
// what was planned. Faults of the daily checks are gathered on the way and looked at after the
// loop.
TEST_F(HeadlessGameTest, ASeasonPlaysEveryPlayableStageOnceInDateOrder)
{
    m_fn_vStart(App_eGame_Season, -1);

    // The calendar as the season sees it: the first playable stage is current, every playable
    // race numbers its stages 1..n and has its teams invited.
    DBS_CAccessor oStage(&m_oDatabase, STA_stage_ID);
    std::map<int, std::vector<int>> mapaiNumbers;
    int iFirstDate = 0;
    std::set<int> setiPlayable;
    for (int i = 0; i < oStage.GetNumRows(); ++i)
    {
        const int iStage = oStage.iGet(EROW_Index, i);
        if (m_fn_iGet(STA_stage_gene_i_playable, iStage) == 0)
            continue;
        setiPlayable.insert(iStage);
        const int iDate = m_fn_iGet(STA_stage_gene_i_computed_date, iStage);
        // 0 stands for no date yet. Without that case std::min would keep the 0 for good, and the
        // current stage's date could not match it.
        iFirstDate = iFirstDate == 0 ? iDate : std::min(iFirstDate, iDate);
        mapaiNumbers[m_fn_iGet(STA_stage_fkIDrace, iStage)].push_back(m_fn_iGet(STA_stage_gene_i_stage_number, iStage));
    }
    ASSERT_FALSE(setiPlayable.empty());
    const int iCurrent = m_fn_iGame(GAM_config_fkIDstage);
    EXPECT_EQ(setiPlayable.count(iCurrent), 1u);
    EXPECT_EQ(m_fn_iGet(STA_stage_gene_i_computed_date, iCurrent), iFirstDate);

    DBS_CAccessor oNational(&m_oDatabase, DYN_team_gene_b_national);
    int iEligible = 0;
    for (int i = 0; i < oNational.GetNumRows(); ++i)
    {
        const int iTeam = oNational.GetRow(i, EROW_Index, EROW_Key);
        // Adds 1 for a club that can be invited: national teams and the two special teams named
        // here do not count.
        iEligible += oNational.iGet(EROW_Index, i) == 0 && iTeam != DYN_team_LOOSER_TEAM && iTeam != DYN_team_YOUNG_FREE_RIDERS;
    }
    for (auto& [iRace, aiNumbers] : mapaiNumbers)
    {
        std::sort(aiNumbers.begin(), aiNumbers.end());
        // After sorting, position i must hold i + 1. Numbers 1, 2, 4 fail at position 2, where 3
        // is expected, and 1, 2, 2 fail there too, so both gaps and duplicates are found.
        for (std::size_t i = 0; i < aiNumbers.size(); ++i)
            EXPECT_EQ(aiNumbers[i], static_cast<int>(i) + 1) << "race " << iRace;
        EXPECT_EQ(m_fn_iGet(STA_race_gene_i_num_stages, iRace), static_cast<int>(aiNumbers.size())) << "race " << iRace;
        int iInvited = 0;
        for (int iRow : m_fn_aiRowsWith(DYN_team_race_fkIDrace, iRace))
            iInvited += m_fn_iGet(DYN_team_race_fkIDinvitation_state, iRow) == g_iInvitedState ? 1 : 0;
        // With 25 eligible teams 20 must be invited, with 18 just those 18.
        EXPECT_EQ(iInvited, std::min(g_iSeasonMaxTeams, iEligible)) << "race " << iRace;
    }

    // The step is played before the limit is looked at, so the loop ends right after the step that
    // brings the number of distinct stages to the limit.
    while (m_fn_bPlayStep() && (g_iSeasonStages < 0 || static_cast<int>(m_mapiEndedStages.size()) < g_iSeasonStages))
    {
    }
    EXPECT_EQ(m_fn_strFaults(), "");
    for (const auto& [iStage, iEnds] : m_mapiEndedStages)
    {
        EXPECT_EQ(iEnds, 1) << "stage " << iStage;
        EXPECT_EQ(setiPlayable.count(iStage), 1u) << "stage " << iStage << " is not playable";
    }
    for (const auto& [iRace, iPrepared] : m_oGameLog.m_mapiPreparedRaces)
        EXPECT_EQ(iPrepared, 1) << "race " << iRace;
    EXPECT_EQ(m_oGameLog.m_iReentries, 0);
    if (g_iSeasonStages < 0)
    {
        EXPECT_TRUE(m_poGame->m_fn_roGetSummary().m_bFinished);
        // The loop above found each raced stage among the playable ones, so equal sizes mean that
        // the two sets are the same and no playable stage was left out.
        EXPECT_EQ(m_mapiEndedStages.size(), setiPlayable.size());
        EXPECT_EQ(m_fn_iGame(GAM_config_gene_i_finished), 1);
    }
}

TEST_F(HeadlessGameTest, ACareerYearKeepsTheTeamsRostersAndRidersSound)
{
    m_fn_vStart(App_eGame_Career, g_iCareerDays);
    const int iPlayerTeam = DBS_CAccessor(&m_oDatabase, GAM_user_fkIDteam).iGet(EROW_Index, 0);
    const int iUser = DBS_CAccessor(&m_oDatabase, GAM_user_ID).iGet(EROW_Index, 0);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDuser, iPlayerTeam), iUser);
    EXPECT_EQ(m_fn_iGet(DYN_team_fkIDuser_duplicate, iPlayerTeam), iUser);
    const int iStartYear = m_poManager->m_fn_iGetCurrentYear();

    bool bInterSeasonChecked = false;
    // The days on which race 135's inscription states changed, as "MM-DD".
    std::set<std::string> setstrRace135Changes;
    // Taken before the first step, so that the first day is compared with the state the career
    // starts in.
    std::string strRace135 = m_fn_strRaceStates(g_iRace135);
    while (m_fn_bPlayStep())
    {
        const SystemTime& roDate = m_poManager->m_fn_roGetCurrentDate();
        const std::string strDay = Basic_fnFormat("%02d-%02d", roDate.m_fn_iGetMonth(), roDate.m_fn_iGetMDay());
        const std::string strStates = m_fn_strRaceStates(g_iRace135);
        if (strStates != strRace135)
            setstrRace135Changes.insert(strDay);
        strRace135 = strStates;
        // From 31 March the race is closed: no wildcard request is left.
        if (roDate.m_fn_iGetMonth() > 3 || strDay == "03-31")
        {
            EXPECT_EQ(strStates.find(" 2"), std::string::npos) << strDay << ":" << strStates;
        }
        // The national teams of the world championships hold their rosters.
        if (strDay == "09-01" || strDay == "09-20")
            for (int iRace : {175, 248})
                for (int iRow : m_fn_aiRowsWith(DYN_team_race_fkIDrace, iRace))
                {
                    // Two lookups lead from the team-race row to its team and on to the national
                    // flag. Clubs and teams that do not ride are passed over.
                    if (m_fn_iGet(DYN_team_gene_b_national, m_fn_iGet(DYN_team_race_fkIDteam, iRow)) != 0 && m_fn_bRides(iRow))
                    {
                        EXPECT_LE(m_fn_aiRoster(iRow).size(), static_cast<std::size_t>(g_iMaxRoster)) << strDay << " race " << iRace;
                    }
                }
        // After the inter-season: the season's classifications are gone, the retired riders
        // have left their teams, and the player's team is within its size.
        if (!bInterSeasonChecked && roDate.m_fn_iGetMonth() == 10 && roDate.m_fn_iGetMDay() >= 16)
        {
            // Marks the check as done, so it runs at the first step that lands on 16 October or
            // later in that month and not on the days after, when the tables may have been filled
            // again. A whole year also requires that it ran at all.
            bInterSeasonChecked = true;
            EXPECT_EQ(m_oDatabase.GetTable(DYN_classification_race_vab5)->GetNumRows(), 0);
            EXPECT_EQ(m_oDatabase.GetTable(DYN_classification_stage_vab5)->GetNumRows(), 0);
            for (int iRider : m_fn_aiRowsWith(DYN_cyclist_fkIDcyclist_state, g_iRetiredState))
                EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, iRider), g_iTeamlessTeam) << "retired rider " << iRider;
            EXPECT_LE(m_fn_aiRowsWith(DYN_cyclist_fkIDteam, iPlayerTeam).size(), 30u);
        }
    }
    EXPECT_EQ(m_fn_strFaults(), "");
    EXPECT_EQ(m_oGameLog.m_iReentries, 0);
    for (const auto& [iStage, iEnds] : m_mapiEndedStages)
        EXPECT_EQ(iEnds, 1) << "stage " << iStage;
    EXPECT_TRUE(m_poGame->m_fn_roGetSummary().m_bFinished);
    if (g_iCareerDays < 0)
    {
        // The year ends on 1 January, with the transfer tables emptied.
        EXPECT_TRUE(bInterSeasonChecked);
        EXPECT_EQ(m_poManager->m_fn_iGetCurrentYear(), iStartYear + 1);
        // The days of the year count from 0, so 1 January is day 0.
        EXPECT_EQ(m_poManager->m_fn_iGetCurrentDayOfYear(), 0);
        for (int iTable : {DYN_search_list, DYN_transfer_team_to_cyclist, DYN_transfer_team_to_team})
            EXPECT_EQ(m_oDatabase.GetTable(iTable)->GetNumRows(), 0) << "table " << iTable / 256;
        // The set holds a day once at most; a count of 1 means that the states differed after a
        // step that landed on that day. Changes on other days are allowed.
        for (const char* szDay : {"03-01", "03-08", "03-31"})
            EXPECT_EQ(setstrRace135Changes.count(szDay), 1u) << "race 135's states on " << szDay;
    }
    else
    {
        EXPECT_EQ(m_poGame->m_fn_roGetSummary().m_iDays, g_iCareerDays);
    }
}

// The computer teams' side of the transfer market: riders let go, new search lists.
TEST_F(HeadlessGameTest, ACareerYearRunsTheTransferMarketOnItsDays)
{
    m_fn_vStart(App_eGame_Career, g_iCareerDays);
    std::set<std::string> setstrLetGo;
    std::set<std::string> setstrNewSearchLists;
    // The number of riders let go at the start is the first baseline. Only a rise marks a day, and
    // the baseline follows in both directions: with 4, 6, 5, 6 the second and the fourth reading
    // count.
    std::size_t uiLetGo = m_fn_aiRowsWith(DYN_cyclist_gene_i_no_new_contract, 1).size();
    int iSearchLists = m_oDatabase.GetTable(DYN_search_list)->GetNumRows();
    while (m_fn_bPlayStep())
    {
        const SystemTime& roDate = m_poManager->m_fn_roGetCurrentDate();
        const std::string strDay = Basic_fnFormat("%02d-%02d", roDate.m_fn_iGetMonth(), roDate.m_fn_iGetMDay());
        const std::size_t uiNowLetGo = m_fn_aiRowsWith(DYN_cyclist_gene_i_no_new_contract, 1).size();
        if (uiNowLetGo > uiLetGo)
            setstrLetGo.insert(strDay);
        uiLetGo = uiNowLetGo;
        const int iNowSearchLists = m_oDatabase.GetTable(DYN_search_list)->GetNumRows();
        if (iNowSearchLists > iSearchLists)
            setstrNewSearchLists.insert(strDay);
        iSearchLists = iNowSearchLists;
    }
    if (g_iCareerDays < 0)
    {
        EXPECT_EQ(setstrLetGo.count("06-02"), 1u);
        for (const char* szDay : {"07-01", "11-10"})
            EXPECT_EQ(setstrNewSearchLists.count(szDay), 1u) << "search lists on " << szDay;
    }
}

TEST_F(HeadlessGameTest, ACareerWithoutTheRacesItsRulesNameStillRunsToItsEnd)
{
    // The races the season programme names by their keys, gone with their stages.
    const std::set<int> setiGone = {135, 175, 248};
    DBS_CTable* poStages = m_oDatabase.GetTable(STA_stage);
    DBS_CAccessor oStageRace(&m_oDatabase, STA_stage_fkIDrace);
    // The index moves on after a deletion without stepping back, so the loop relies on the rows
    // keeping their positions until DeleteNow. The race keys are looked up in this same table
    // while it runs.
    for (int i = 0; i < poStages->GetNumRows(); ++i)
        if (setiGone.count(oStageRace.iGet(EROW_Index, i)) != 0)
            poStages->DeleteRow(i, EROW_Index);
    for (int iRace : setiGone)
        if (m_fn_bIsKey(STA_race_IDrace, iRace))
            m_oDatabase.GetTable(STA_race)->DeleteRow(iRace, EROW_Key);
    // Carries out the deletions before the career is set up, so that its calendar is built without
    // these races.
    m_oDatabase.DeleteNow();

    m_fn_vStart(App_eGame_Career, 20);
    while (m_fn_bPlayStep())
    {
    }
    EXPECT_TRUE(m_poGame->m_fn_roGetSummary().m_bFinished);
    EXPECT_EQ(m_poGame->m_fn_roGetSummary().m_iDays, 20);
}

TEST_F(HeadlessGameTest, ASeasonWithoutAStageToPlayEndsAtOnceWithAReport)
{
    // With both tables emptied the season finds nothing to race, which is the case under test.
    for (int iTable : {STA_stage, STA_race})
    {
        DBS_CTable* poTable = m_oDatabase.GetTable(iTable);
        for (int i = 0; i < poTable->GetNumRows(); ++i)
            poTable->DeleteRow(i, EROW_Index);
    }
    m_oDatabase.DeleteNow();

    // A game of the test's own, because m_fn_vStart asserts that the start succeeds and here it
    // has to fail. The fixture's m_poGame stays empty, and resetting it in TearDown does nothing.
    App_CHeadlessGame oSeason(App_eGame_Season, &m_oDatabase);
    EXPECT_FALSE(oSeason.m_fn_bStart());
    EXPECT_TRUE(oSeason.m_fn_bIsOver());
    EXPECT_FALSE(oSeason.m_fn_bStep());
    // Counted after the refused step as well, so asking a finished season for another step must
    // not report the empty calendar again.
    EXPECT_EQ(m_oGameLog.m_iEmptyCalendars, 1);
}
