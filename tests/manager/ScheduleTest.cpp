// The mode schedules: which processes each mode lists, in which order, and which handlers run
// on each turn signal, in which order, as a recording of the processes' start lines shows;
// the career game's enabled flags; finding a process by its name.
#include "ManagerTestSupport.h"

#include "core/timer/SystemTime.h"
#include "manager/modes/GameManagerFactory.h"
#include "manager/modes/GameManager_Career.h"
#include "rules/checkpoints/SprintList.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using tdNames = std::vector<std::string>;

// The process lists, base processes first.
const tdNames g_astrSeasonProcesses = {
    "Classification", "Classif Palmares", "Give Dossards", "Random Weather", "Season Roster", "Forme Race-Season",
    "Find Leader Types", "Rider Type", "Compute Recuperation", "Injuries", "Prepare Teams For Stage",
    "Update Cyclist Race", "Select Equipment", "Program Leader", "Team Manager", "Init Moral", "Simulator Engine",
    "Finance", "Season Quality", "Transfer_IA", "Race Palmares"};
// Being listed does not mean having a handler: "Team Manager" and "Injuries" stand here, but no
// turn in fnRaceSchedule names them.
const tdNames g_astrRaceProcesses = {
    "Classification", "Classif Palmares", "Give Dossards", "Random Weather", "Race Roster", "Find Leader Types",
    "Compute Recuperation", "Forme Race-Season", "Prepare Teams For Stage", "Update Cyclist Race", "Select Equipment",
    "Team Manager", "Injuries", "Simulator Engine", "Rider Type", "Init Moral", "Finance", "Season Quality",
    "Transfer_IA"};
// The race list with "Test And Debug" added in third place and "Classic Roster" in place of "Race
// Roster"; a change to the shared processes has to be made in both lists.
const tdNames g_astrClassicProcesses = {
    "Classification", "Classif Palmares", "Test And Debug", "Give Dossards", "Random Weather", "Classic Roster",
    "Find Leader Types", "Compute Recuperation", "Forme Race-Season", "Prepare Teams For Stage", "Update Cyclist Race",
    "Select Equipment", "Team Manager", "Injuries", "Simulator Engine", "Rider Type", "Init Moral", "Finance",
    "Season Quality", "Transfer_IA"};
// Names are compared exactly, so "ObjectifsSponsor" and "Objectifs Sponsor" are two different
// processes. The empty name at index 9, counted from 0, is a real entry, and the name lookup test
// at the end depends on its position.
const tdNames g_astrCareerProcesses = {
    "Classification", "Classif Palmares", "Random Init", "Cyclists Ask Contracts", "Init Moral", "Season Quality",
    "Simulator Engine", "Cyclist Future", "Participation Leaders", "", "Team Manager XP", "News Career",
    "News Race Results", "Virtual Unavailability", "ObjectifsSponsor", "CyclistInvitation", "Medias", "Trainer",
    "Test And Debug", "Training", "Give Dossards", "Race Level XP", "Choose VariantStage", "Choose WorldChampionship",
    "Random Weather", "Season Roster", "Final Inscription", "Season Inscription", "Find Leader Types",
    "Find Leader Specialisation", "Compute Recuperation", "Injuries", "Inter Season", "Prepare Teams For Stage",
    "Update Cyclist Race", "Select Equipment", "Rider Type", "Program Leader", "Finance", "Young Riders",
    "Young Sponsor", "Transfer_IA", "Training Camps", "Team Manager", "Staff", "Sponsor", "Scout", "JournalCareer",
    "Perf Evaluation", "Objectifs Sponsor", "Race Palmares"};

// The handlers each turn runs, by process, in order (one handler per process and turn).
struct STurnSchedule
{
    // Picks the signal that fnFireTurn fires; the names beside it include silent handlers, because
    // their number is held against the number of connected handlers.
    GM2_ETurn m_eTurn;
    tdNames m_astrProcesses;
};
using tdSchedule = std::vector<STurnSchedule>;

// Shared by the schedules of all four modes. It has to be defined above them: globals of one
// source file are initialised from top to bottom, and the schedules copy this vector while they
// are built.
const tdNames g_astrPrepareStage = {"Random Weather", "Prepare Teams For Stage", "Update Cyclist Race",
                                     "Simulator Engine", "Select Equipment"};

// Turns with an empty list are kept on purpose: they state that no handler may be connected, and
// fnExpectSchedule wants one entry per turn. Order inside a turn counts too: before a race the
// season runs "Classification" ahead of "Update Cyclist Race", while the race and career schedules
// run them the other way round.
const tdSchedule g_oSeasonSchedule = {
    {GM2_eTurn_Init,
     {"Init Moral", "Forme Race-Season", "Find Leader Types", "Rider Type", "Program Leader", "Season Roster", "Finance",
      "Season Quality", "Transfer_IA"}},
    {GM2_eTurn_InitBeforeTeamSelected, {}},
    {GM2_eTurn_InterSeason, {}},
    {GM2_eTurn_EndOfSeason, {}},
    {GM2_eTurn_PrepareRace, {"Season Roster", "Update Cyclist Race", "Simulator Engine"}},
    {GM2_eTurn_PrepareStage, g_astrPrepareStage},
    {GM2_eTurn_PreStage, {"Update Cyclist Race", "Classification"}},
    {GM2_eTurn_PreRace, {"Classification", "Update Cyclist Race", "Give Dossards"}},
    {GM2_eTurn_EndStageResults, {"Classification"}},
    {GM2_eTurn_EndStage, {"Simulator Engine", "Forme Race-Season", "Compute Recuperation", "Prepare Teams For Stage"}},
    {GM2_eTurn_DayTurn, {"Injuries", "Update Cyclist Race", "Program Leader", "Forme Race-Season", "Simulator Engine"}},
    {GM2_eTurn_WeekTurn, {}},
    {GM2_eTurn_MonthTurn, {"Program Leader", "Season Roster"}},
    {GM2_eTurn_YearTurn, {"Program Leader", "Season Roster", "Forme Race-Season"}},
};

// Race and classic games differ in their roster and the classic's "Test And Debug".
tdSchedule fnRaceSchedule(const char* _szRoster, bool _bTestAndDebug)
{
    tdNames astrInit = {"Init Moral", "Find Leader Types", "Forme Race-Season", "Rider Type", "Finance", "Season Quality",
                        "Transfer_IA"};
    // The added handler writes no start line, so the recorded names stay the same and only the
    // expected number of handlers rises, from 7 to 8.
    if (_bTestAndDebug)
        astrInit.push_back("Test And Debug");
    // The roster's name is used only in the race preparation turn, where its handler must run
    // before the riders are updated and the simulator prepares the race.
    return {
        {GM2_eTurn_Init, astrInit},
        {GM2_eTurn_InitBeforeTeamSelected, {}},
        {GM2_eTurn_InterSeason, {"Forme Race-Season"}},
        {GM2_eTurn_EndOfSeason, {}},
        {GM2_eTurn_PrepareRace, {_szRoster, "Update Cyclist Race", "Simulator Engine"}},
        {GM2_eTurn_PrepareStage, g_astrPrepareStage},
        {GM2_eTurn_PreStage, {"Update Cyclist Race", "Classification"}},
        {GM2_eTurn_PreRace, {"Update Cyclist Race", "Classification", "Give Dossards"}},
        {GM2_eTurn_EndStageResults, {"Classification"}},
        {GM2_eTurn_EndStage, {"Compute Recuperation", "Simulator Engine", "Prepare Teams For Stage"}},
        {GM2_eTurn_DayTurn, {"Update Cyclist Race"}},
        {GM2_eTurn_WeekTurn, {}},
        {GM2_eTurn_MonthTurn, {}},
        {GM2_eTurn_YearTurn, {}},
    };
}

// The empty name in the inter-season turn is the nameless process, and it counts as a handler like
// the others. That turn connects 11 handlers, of which 6 are silent, so 5 names are expected in
// the recording.
const tdSchedule g_oCareerSchedule = {
    {GM2_eTurn_Init,
     {"Young Riders", "Random Init", "Init Moral", "Season Inscription", "Staff", "Finance", "Team Manager", "Trainer",
      "Find Leader Specialisation", "Program Leader", "Season Roster", "Medias", "Training", "Choose VariantStage",
      "Choose WorldChampionship", "ObjectifsSponsor", "Virtual Unavailability", "Season Quality", "Cyclist Future",
      "Transfer_IA", "Participation Leaders", "Cyclists Ask Contracts", "JournalCareer", "Test And Debug"}},
    {GM2_eTurn_InitBeforeTeamSelected, {"Find Leader Types"}},
    {GM2_eTurn_InterSeason,
     {"", "Season Quality", "Finance", "Inter Season", "Team Manager", "Find Leader Types", "Find Leader Specialisation",
      "Participation Leaders", "Rider Type", "Training", "Transfer_IA"}},
    {GM2_eTurn_EndOfSeason, {"Classif Palmares"}},
    {GM2_eTurn_PrepareRace,
     {"Final Inscription", "Season Roster", "Update Cyclist Race", "Simulator Engine", "JournalCareer"}},
    {GM2_eTurn_PrepareStage, g_astrPrepareStage},
    {GM2_eTurn_PreStage, {"Update Cyclist Race", "Classification"}},
    {GM2_eTurn_PreRace, {"Update Cyclist Race", "Classification", "Team Manager", "Give Dossards"}},
    {GM2_eTurn_EndStageResults,
     {"Training", "Classification", "Race Level XP", "Medias", "CyclistInvitation", "Participation Leaders",
      "News Race Results", "Virtual Unavailability"}},
    {GM2_eTurn_EndStage, {"Simulator Engine", "ObjectifsSponsor", "Prepare Teams For Stage"}},
    {GM2_eTurn_DayTurn,
     {"Choose VariantStage", "Choose WorldChampionship", "Injuries", "Team Manager", "Season Inscription",
      "Update Cyclist Race", "Compute Recuperation", "Sponsor", "Transfer_IA", "Young Sponsor", "Training Camps", "Scout",
      "Staff", "Program Leader", "Training", "Medias", "CyclistInvitation", "ObjectifsSponsor", "Cyclists Ask Contracts",
      "JournalCareer", "Simulator Engine", "Test And Debug"}},
    {GM2_eTurn_WeekTurn, {"Staff", "Finance", "Classification", "Team Manager", "Cyclist Future", "JournalCareer"}},
    {GM2_eTurn_MonthTurn,
     {"Finance", "Sponsor", "Choose WorldChampionship", "Team Manager", "Staff", "Rider Type", "Program Leader",
      "Season Roster", "Transfer_IA", "JournalCareer", "Test And Debug"}},
    {GM2_eTurn_YearTurn,
     {"Young Riders", "Sponsor", "Team Manager", "Season Inscription", "Program Leader", "Season Roster",
      "Classification", "Training", "Trainer", "Medias", "Virtual Unavailability", "Transfer_IA", "Season Quality",
      "Cyclist Future", "Cyclists Ask Contracts"}},
};

// Handlers that write no line: "Test And Debug" marks a place, the palmares, the riders'
// future, their contract requests, the finances, the staff, the scouts, the team manager,
// the sponsors, their objectives (the nameless process and "ObjectifsSponsor"), the young
// riders' sponsors, the training, the camps, the injuries, the race experience, the journal
// and the results news keep no start and end lines.
bool fnIsSilent(GM2_ETurn _eTurn, const std::string& _strProcess)
{
    // Built once, on the first call that reaches it. A name in this set is silent on every turn; a
    // process that writes lines on some turns only needs a test of its own below, ahead of the
    // lookup.
    static const std::set<std::string> s_oSilent = {
        "Test And Debug", "Classif Palmares", "Rider Type", "Season Quality", "Cyclist Future",
        "Cyclists Ask Contracts", "Finance", "Staff", "Trainer", "Scout", "Team Manager", "Sponsor",
        "", "ObjectifsSponsor", "Young Sponsor", "Training", "Training Camps", "Injuries", "Race Level XP",
        "JournalCareer", "News Race Results"};
    // The invitations log their day turn only, the media their day turn and end of stage.
    if (_strProcess == "CyclistInvitation")
        return _eTurn != GM2_eTurn_DayTurn;
    // In the career schedule this keeps "Medias" out of the expected recording for the init and
    // year turns, although its handler is still counted there.
    if (_strProcess == "Medias")
        return _eTurn != GM2_eTurn_DayTurn && _eTurn != GM2_eTurn_EndStageResults;
    return s_oSilent.count(_strProcess) != 0;
}

// Works through the abstract manager, so one helper serves the four modes. The order of the result
// is the manager's own list order, which differs from the order in which handlers run on a turn.
tdNames fnProcessNames(const GM2_CGameManager_Abstract& _roManager)
{
    tdNames astrNames;
    for (const GM2_CGameProcess* poProcess : _roManager.m_fn_roGetProcesses())
        astrNames.push_back(poProcess->m_fn_szGetName());
    return astrNames;
}

// Fires a turn signal; the number of handlers connected to it.
int fnFireTurn(GM2_CGameManager_Abstract& _roManager, GM2_ETurn _eTurn)
{
    // The signals are fired directly, with no calendar deciding which turn is due, so one date
    // serves the day, week, month and year turns.
    SystemTime oDate;
    oDate.m_fn_vSetTime(SystemTime::s_fn_iMakeTime(2007, 5, 2));
    // Each signal has its own argument list, hence a case per turn instead of a table. The signal
    // is fired first and its peers counted afterwards, so the number returned is the one that
    // holds once the handlers have run.
    switch (_eTurn)
    {
    case GM2_eTurn_Init: _roManager.m_oInit.m_fn_rFire(); return _roManager.m_oInit.m_fn_iGetNumPeers();
    case GM2_eTurn_InitBeforeTeamSelected:
        _roManager.m_oInitBeforeTeamSelected.m_fn_rFire();
        return _roManager.m_oInitBeforeTeamSelected.m_fn_iGetNumPeers();
    case GM2_eTurn_InterSeason: _roManager.m_oInterSeason.m_fn_rFire(); return _roManager.m_oInterSeason.m_fn_iGetNumPeers();
    case GM2_eTurn_EndOfSeason: _roManager.m_oEndOfSeason.m_fn_rFire(); return _roManager.m_oEndOfSeason.m_fn_iGetNumPeers();
    case GM2_eTurn_PrepareRace: _roManager.m_oPrepareRace.m_fn_rFire(1, 11); return _roManager.m_oPrepareRace.m_fn_iGetNumPeers();
    case GM2_eTurn_PrepareStage: _roManager.m_oPrepareStage.m_fn_rFire(11); return _roManager.m_oPrepareStage.m_fn_iGetNumPeers();
    case GM2_eTurn_PreStage: _roManager.m_oPreStage.m_fn_rFire(11); return _roManager.m_oPreStage.m_fn_iGetNumPeers();
    case GM2_eTurn_PreRace: _roManager.m_oPreRace.m_fn_rFire(1); return _roManager.m_oPreRace.m_fn_iGetNumPeers();
    case GM2_eTurn_EndStageResults:
    {
        // A stage without checkpoints: a missing list would be reported.
        const IRS2_CSprintList oSprints;
        // The list is a local of this case, so it lives just long enough for the handlers to read
        // it. The braces are needed because C++ does not let the later case labels jump over an
        // initialised local.
        _roManager.m_oEndStageResults.m_fn_rFire(11, &oSprints, 0, nullptr);
        return _roManager.m_oEndStageResults.m_fn_iGetNumPeers();
    }
    case GM2_eTurn_EndStage: _roManager.m_oEndStage.m_fn_rFire(11); return _roManager.m_oEndStage.m_fn_iGetNumPeers();
    case GM2_eTurn_DayTurn: _roManager.m_oDayTurn.m_fn_rFire(oDate); return _roManager.m_oDayTurn.m_fn_iGetNumPeers();
    case GM2_eTurn_WeekTurn: _roManager.m_oWeekTurn.m_fn_rFire(oDate); return _roManager.m_oWeekTurn.m_fn_iGetNumPeers();
    case GM2_eTurn_MonthTurn: _roManager.m_oMonthTurn.m_fn_rFire(oDate); return _roManager.m_oMonthTurn.m_fn_iGetNumPeers();
    case GM2_eTurn_YearTurn: _roManager.m_oYearTurn.m_fn_rFire(oDate); return _roManager.m_oYearTurn.m_fn_iGetNumPeers();
    // The enumerator that gives the number of turns is not a turn itself and has no signal to
    // fire.
    case GM2_eTurn_Count: break;
    }
    // No list has a size of -1, so a turn without a signal fails the count check in
    // fnExpectSchedule instead of passing for a turn with no handlers.
    return -1;
}

// Fires every turn and holds what ran against the schedule: the processes that write their
// start line, in order, and the number of handlers connected (silent ones included).
void fnExpectSchedule(GM2_CGameManager_Abstract& _roManager, const tdSchedule& _roSchedule)
{
    // The log and the recorder start here, after the caller has built the game, and both are in
    // place before the first signal is fired.
    LogCapture oLog;
    CProcessRecorder oRecorder;
    // A schedule that leaves out a turn fails here instead of passing with that turn unchecked. A
    // fatal assertion returns from this helper only; the calling test goes on.
    ASSERT_EQ(_roSchedule.size(), static_cast<std::size_t>(GM2_eTurn_Count));
    for (const STurnSchedule& roTurn : _roSchedule)
    {
        // Firing is what fills the recorder, so it has to come before the names are taken.
        const int iConnected = fnFireTurn(_roManager, roTurn.m_eTurn);
        tdNames astrLogged;
        // Reduces the schedule to the names that can appear in the recording. On the career's week
        // turn six handlers are connected, but only "Classification" is left here.
        for (const std::string& strProcess : roTurn.m_astrProcesses)
            if (!fnIsSilent(roTurn.m_eTurn, strProcess))
                astrLogged.push_back(strProcess);
        // Compares names and order for this turn alone: names still held from an earlier turn
        // would make the comparison fail. A silent handler that ran in the wrong place cannot show
        // up here.
        EXPECT_EQ(oRecorder.m_fn_astrTake(), astrLogged) << "turn " << roTurn.m_eTurn;
        // Covers what the recording cannot: a silent handler that is missing, or one too many,
        // changes the count.
        EXPECT_EQ(iConnected, static_cast<int>(roTurn.m_astrProcesses.size())) << "turn " << roTurn.m_eTurn;
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(oRecorder.m_astrReports.empty()) << oRecorder.m_astrReports.front();
}

struct SModeCase
{
    int m_iMode;
    // Points to one of the lists above, which live as long as the program; the schedule is held by
    // value because fnRaceSchedule returns a temporary.
    const tdNames* m_poProcesses;
    tdSchedule m_oSchedule;
};

} // namespace

TEST(Schedule, EveryModeListsItsProcessesAndRunsItsHandlersInScheduleOrder)
{
    const SModeCase aoCases[] = {
        {GM2_eGameMode_Season, &g_astrSeasonProcesses, g_oSeasonSchedule},
        {GM2_eGameMode_Race, &g_astrRaceProcesses, fnRaceSchedule("Race Roster", false)},
        {GM2_eGameMode_Classic, &g_astrClassicProcesses, fnRaceSchedule("Classic Roster", true)},
        {GM2_eGameMode_Career, &g_astrCareerProcesses, g_oCareerSchedule},
    };
    for (const SModeCase& roCase : aoCases)
    {
        // The checks sit in a shared helper, so without the mode in the trace a failure would not
        // tell which game it came from.
        SCOPED_TRACE(roCase.m_iMode);
        // Each mode gets a freshly loaded database, so nothing the fired handlers write reaches
        // the next mode. It is declared before the manager, which works on the raw pointer, so the
        // manager is destroyed first.
        auto poDatabase = fnLoadFixture("game");
        auto poManager = GM2_fnNewGameManager(roCase.m_iMode, poDatabase.get());
        ASSERT_NE(poManager, nullptr);
        // Checked before any turn is fired, so it describes the game as the factory delivers it.
        EXPECT_EQ(fnProcessNames(*poManager), *roCase.m_poProcesses);
        fnExpectSchedule(*poManager, roCase.m_oSchedule);
    }
}

TEST(Schedule, ACareerGameConnectsADisabledProcessOnlyAtTheStart)
{
    auto poDatabase = fnLoadFixture("game");
    auto poManager = GM2_fnNewGameManager(GM2_eGameMode_Career, poDatabase.get());
    // The cast gives null if the factory returned another kind of manager, and the assertion then
    // stops the test before the pointer is used.
    auto* poCareer = dynamic_cast<GM2_CGameManager_Career*>(poManager.get());
    ASSERT_NE(poCareer, nullptr);
    GM2_CGameProcess* poTransfer = poCareer->m_fn_poGetProcess("Transfer_IA");
    GM2_CGameProcess* poTestAndDebug = poCareer->m_fn_poGetProcess("Test And Debug");
    ASSERT_NE(poTransfer, nullptr);
    ASSERT_NE(poTestAndDebug, nullptr);
    poTransfer->m_fn_vSetEnabled(0);
    poTestAndDebug->m_fn_vSetEnabled(0);
    // The factory hands out a game that is already connected, as the test above shows by firing
    // turns at once. The new flags therefore need a second connection pass, which has to replace
    // the old links: handlers linked twice would break the counts in fnExpectSchedule.
    poCareer->m_fn_vConnectProcesses();

    // Works on a copy, since the career schedule is a shared constant.
    tdSchedule oSchedule = g_oCareerSchedule;
    for (STurnSchedule& roTurn : oSchedule)
    {
        tdNames& rastrProcesses = roTurn.m_astrProcesses;
        // "Transfer_IA" keeps its init handler even when disabled, and loses its inter-season,
        // day, month and year ones.
        if (roTurn.m_eTurn != GM2_eTurn_Init)
            std::erase(rastrProcesses, "Transfer_IA");
        // "Test And Debug" goes from the init turn as well. Init thus falls from 24 handlers to
        // 23, and the day turn, which loses both processes, from 22 to 20. Erasing a name that a
        // turn does not hold changes nothing.
        std::erase(rastrProcesses, "Test And Debug");
    }
    fnExpectSchedule(*poCareer, oSchedule);
    // The process is silent, so the recording cannot show whether its handler is gone; the link
    // between handler and signal is asked for directly.
    EXPECT_FALSE(poTestAndDebug->m_fn_poGetHandler<GM2_tdfnTurn>("m_fn_vOnInit")->m_fn_bIsLinkedTo(&poCareer->m_oInit));
}

TEST(Schedule, TestAndDebugRunsOnTheInitTurnOfClassicAndCareerGames)
{
    // Only these two modes list the process; in a season or race game the lookup would find
    // nothing.
    for (const int iMode : {GM2_eGameMode_Classic, GM2_eGameMode_Career})
    {
        auto poDatabase = fnLoadFixture("game");
        auto poManager = GM2_fnNewGameManager(iMode, poDatabase.get());
        GM2_CGameProcess* poTestAndDebug = poManager->m_fn_poGetProcess("Test And Debug");
        ASSERT_NE(poTestAndDebug, nullptr);
        // A lower count alone would not tell which handler is missing, so the link itself is
        // checked.
        EXPECT_TRUE(poTestAndDebug->m_fn_poGetHandler<GM2_tdfnTurn>("m_fn_vOnInit")->m_fn_bIsLinkedTo(&poManager->m_oInit));
    }
}

TEST(Schedule, AProcessIsFoundByItsNameWhateverTheLetterCase)
{
    auto poDatabase = fnLoadFixture("game");
    auto poManager = GM2_fnNewGameManager(GM2_eGameMode_Career, poDatabase.get());
    GM2_CGameProcess* poTransfer = poManager->m_fn_poGetProcess("TRANSFER_ia");
    ASSERT_NE(poTransfer, nullptr);
    // The process found keeps its own spelling, whatever case was asked for. STREQ compares the
    // characters, where a plain EXPECT_EQ would compare the two addresses.
    EXPECT_STREQ(poTransfer->m_fn_szGetName(), "Transfer_IA");
    // The nameless sponsor process answers the empty name.
    const std::vector<GM2_CGameProcess*>& rapoProcesses = poManager->m_fn_roGetProcesses();
    // Index 9 is the place of the empty name in g_astrCareerProcesses; a process inserted ahead of
    // it moves this index.
    EXPECT_EQ(poManager->m_fn_poGetProcess(""), rapoProcesses[9]);
    // The whole name has to match: the beginning of "Transfer_IA" is not enough.
    EXPECT_EQ(poManager->m_fn_poGetProcess("Transfer"), nullptr);
}
