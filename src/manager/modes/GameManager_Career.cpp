// The career game: its processes, their schedule and its rules.
#include "manager/modes/GameManager_Career.h"

#include "services/ResourceManager.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/StringFunctions.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/CyclistStates.h"
#include "manager/base/GameProcess_TestAndDebug.h"
#include "manager/modes/ProcessHooks.h"
#include "manager/modes/GameProcess_SimulatorEngine.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "manager/results/evolution/GameProcess_ComputeRecup.h"
#include "manager/results/evolution/GameProcess_CyclistFuture.h"
#include "manager/results/media/GameProcess_CyclistInvitation.h"
#include "manager/results/evolution/GameProcess_CyclistRandomInit.h"
#include "manager/results/evolution/GameProcess_InitMoral.h"
#include "manager/results/evolution/GameProcess_Injuries.h"
#include "manager/results/media/GameProcess_JournalCareer.h"
#include "manager/results/media/GameProcess_Medias.h"
#include "manager/results/media/GameProcess_NewsCareer.h"
#include "manager/results/media/GameProcess_NewsRaceResults.h"
#include "manager/results/evolution/GameProcess_PerfEvaluation.h"
#include "manager/results/evolution/GameProcess_RaceLevelXP.h"
#include "manager/results/results/GameProcess_RacePalmares.h"
#include "manager/results/evolution/GameProcess_RandomWeather.h"
#include "manager/results/evolution/GameProcess_RiderType.h"
#include "manager/results/evolution/GameProcess_SeasonQuality.h"
#include "manager/results/results/GameProcess_UpdateCyclistRace.h"
#include "manager/results/results/GameProcess_VirtualUnavailability.h"
#include "manager/results/evolution/GameProcess_YoungRiders.h"
#include "manager/season/GameProcess_ChooseSingleStage.h"
#include "manager/season/GameProcess_ChooseWorldChampionship.h"
#include "manager/season/GameProcess_FinalInscription.h"
#include "manager/season/GameProcess_FindLeaderSpecialisation.h"
#include "manager/season/GameProcess_FindLeaderTypes.h"
#include "manager/season/GameProcess_GiveDossard.h"
#include "manager/season/GameProcess_InscriptionSeason.h"
#include "manager/season/GameProcess_InterSeason.h"
#include "manager/season/GameProcess_ParticipationLeaders.h"
#include "manager/season/GameProcess_PrepareTeamsForStage.h"
#include "manager/season/GameProcess_ProgramLeader.h"
#include "manager/season/GameProcess_RosterSeason.h"
#include "manager/team/GameProcess_EquipmentSelection.h"
#include "manager/team/GameProcess_Finance.h"
#include "manager/team/GameProcess_ObjectifsSponsor.h"
#include "manager/team/GameProcess_ObjectifsSponsorResults.h"
#include "manager/team/GameProcess_ObjectifsSponsor_Team.h"
#include "manager/team/GameProcess_Scout.h"
#include "manager/team/GameProcess_Sponsor.h"
#include "manager/team/GameProcess_Staff.h"
#include "manager/team/GameProcess_TeamManager.h"
#include "manager/team/GameProcess_TeamManagerXP.h"
#include "manager/team/GameProcess_Trainer.h"
#include "manager/team/GameProcess_TrainingCamps.h"
#include "manager/team/GameProcess_TrainingVab6.h"
#include "manager/team/GameProcess_YoungSponsor.h"
#include "manager/transfer/GameProcess_CyclistAskForContract.h"
#include "manager/transfer/GameProcess_Transfer_IA.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

// Teams in a race: the race that never takes more than the usual number, and the races whose
// class carries the season flag.
constexpr int g_iMaxTeamsInRace = 20;
// Applies to a race whose class has a flag other than 0, except the race named below.
constexpr int g_iMaxTeamsInSeasonRace = 22;
// A race key, compared before the class flag is read, so this race keeps the usual 20 teams even
// when its class carries the flag.
constexpr int g_iRaceOfUsualTeams = 84;
// The carer the injury rule gives a rider without injury.
constexpr int g_iCarerWithoutInjury = 2117;

// Fills the last field of a schedule line. A line that leaves the field out can be switched off
// with its process. Among the Init lines that is only the one of "Test And Debug", so disabling
// another process still lets it set up its data at the start.
constexpr bool g_bAlways = true;

// The developer's switches file, relative to the working folder.
constexpr const char* g_szDebugProcessesFile = "./UserHome/Debug/Processes.xml";

// An integer attribute of the switches file: absent, it counts as 0. A text that is not a
// whole integer of the int range is reported, and its element changes nothing.
bool fnReadSwitch(const TiXmlElement& _roElement, const char* _szAttribute, int* _piValue)
{
    *_piValue = 0;
    // The text is kept as written for the report below, while a copy is trimmed for parsing.
    const char* szText = _roElement.Attribute(_szAttribute);
    // An absent attribute is a success with the value 0, so a "Process" element with a name and no
    // "enabled" switches that process off.
    if (szText == nullptr)
        return true;
    // std::from_chars skips no white space, so the copy is trimmed first: " 12 " is read as 12. It
    // takes no leading plus sign either, so "+1" is refused.
    std::string strText = szText;
    Basic_fnTrimLeft(&strText, " \t\r\n");
    Basic_fnTrimRight(&strText, " \t\r\n");
    // Taken after both trims, since they change the length of the string and could leave an
    // earlier end pointer wrong.
    const char* szEnd = strText.data() + strText.size();
    const std::from_chars_result oResult = std::from_chars(strText.data(), szEnd, *_piValue);
    // The parse has to use up the whole text. For "12abc" it succeeds but stops at the "a", and
    // for "1.5" at the point, so both are refused by the comparison with szEnd. A number too large
    // for an int is refused through the error code.
    if (strText.empty() || oResult.ec != std::errc() || oResult.ptr != szEnd)
    {
        VZ_REPORT("switch", Basic_fnFormat("%s: <%s %s=\"%s\"> is not an integer, the element is ignored",
                                           g_szDebugProcessesFile, _roElement.Value(), _szAttribute, szText));
        *_piValue = 0;
        // The value was put back to 0 just before, because a partial parse such as "12abc" has
        // already written 12 into it.
        return false;
    }
    return true;
}

// The processes, in the order they are made.
const GM2_tdfnNewProcess g_apfnProcesses[] = {
    &GM2_fnNewProcess<GM2_CGameProcess_CyclistRandomInit>,        // 0
    &GM2_fnNewProcess<GM2_CGameProcess_CyclistAskForContract>,
    &GM2_fnNewProcess<GM2_CGameProcess_InitMoral>,
    &GM2_fnNewProcess<GM2_CGameProcess_SeasonQuality>,
    &GM2_fnNewProcess<GM2_CGameProcess_SimulatorEngine>,
    &GM2_fnNewProcess<GM2_CGameProcess_CyclistFuture>,            // 5
    &GM2_fnNewProcess<GM2_CGameProcess_ObjectifsSponsor_Team>,
    &GM2_fnNewProcess<GM2_CGameProcess_TeamManagerXP>,
    &GM2_fnNewProcess<GM2_CGameProcess_NewsCareer>,
    &GM2_fnNewProcess<GM2_CGameProcess_NewsRaceResults>,
    &GM2_fnNewProcess<GM2_CGameProcess_VirtualUnavailability>,    // 10
    &GM2_fnNewProcess<GM2_CGameProcess_ObjectifsSponsor>,
    &GM2_fnNewProcess<GM2_CGameProcess_ParticipationLeaders>,
    &GM2_fnNewProcess<GM2_CGameProcess_CyclistInvitation>,
    &GM2_fnNewProcess<GM2_CGameProcess_Medias>,
    &GM2_fnNewProcess<GM2_CGameProcess_FindLeaderSpecialisation>, // 15
    &GM2_fnNewProcess<GM2_CGameProcess_Trainer>,
    &GM2_fnNewProcess<GM2_CGameProcess_TestAndDebug>,
    &GM2_fnNewProcess<GM2_CGameProcess_TrainingVab6>,
    &GM2_fnNewProcess<GM2_CGameProcess_GiveDossard>,
    &GM2_fnNewProcess<GM2_CGameProcess_RaceLevelXP>,              // 20
    &GM2_fnNewProcess<GM2_CGameProcess_ChooseSingleStage>,
    &GM2_fnNewProcess<GM2_CGameProcess_ChooseWorldChampionship>,
    &GM2_fnNewProcess<GM2_CGameProcess_RandomWeather>,
    &GM2_fnNewProcess<GM2_CGameProcess_RosterSeason>,
    &GM2_fnNewProcess<GM2_CGameProcess_FinalInscription>,         // 25
    &GM2_fnNewProcess<GM2_CGameProcess_InscriptionSeason>,
    &GM2_fnNewProcess<GM2_CGameProcess_FindLeaderTypes>,
    &GM2_fnNewProcess<GM2_CGameProcess_ComputeRecup>,
    &GM2_fnNewProcess<GM2_CGameProcess_Injuries>,
    &GM2_fnNewProcess<GM2_CGameProcess_InterSeason>,              // 30
    &GM2_fnNewProcess<GM2_CGameProcess_PrepareTeamsForStage>,
    &GM2_fnNewProcess<GM2_CGameProcess_UpdateCyclistRace>,
    &GM2_fnNewProcess<GM2_CGameProcess_EquipmentSelection>,
    &GM2_fnNewProcess<GM2_CGameProcess_RiderType>,
    &GM2_fnNewProcess<GM2_CGameProcess_ProgramLeader>,            // 35
    &GM2_fnNewProcess<GM2_CGameProcess_Finance>,
    &GM2_fnNewProcess<GM2_CGameProcess_YoungRiders>,
    &GM2_fnNewProcess<GM2_CGameProcess_YoungSponsor>,
    &GM2_fnNewProcess<GM2_CGameProcess_Transfer_IA>,
    &GM2_fnNewProcess<GM2_CGameProcess_TrainingCamps>,            // 40
    &GM2_fnNewProcess<GM2_CGameProcess_TeamManager>,
    &GM2_fnNewProcess<GM2_CGameProcess_Staff>,
    &GM2_fnNewProcess<GM2_CGameProcess_Sponsor>,
    &GM2_fnNewProcess<GM2_CGameProcess_Scout>,
    &GM2_fnNewProcess<GM2_CGameProcess_JournalCareer>,            // 45
    &GM2_fnNewProcess<GM2_CGameProcess_PerfEvaluation>,
    &GM2_fnNewProcess<GM2_CGameProcess_ObjectifsSponsorResults>,
    &GM2_fnNewProcess<GM2_CGameProcess_RacePalmares>,
};
// The order they are listed in: "Participation Leaders" (12) before the nameless sponsor
// process, "Find Leader Specialisation" (15) after "Find Leader Types" (27).
const int g_aiAppendOrder[] = {
    0,  1,  2,  3,  4,  5,  12, 6,  7,  8,  9,  10, 11, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
    26, 27, 15, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
};

// The schedule: each turn runs its handlers in this order. A handler of a disabled process is
// left out, unless its line says always.
const GM2_SScheduleEntry g_aoSchedule[] = {
    {GM2_eTurn_Init, "Young Riders", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Random Init", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Init Moral", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Season Inscription", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Staff", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Finance", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Team Manager", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Trainer", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Find Leader Specialisation", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Program Leader", "m_fn_vMakeProgramsAtDate", g_bAlways},
    {GM2_eTurn_Init, "Season Roster", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Medias", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Training", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Choose VariantStage", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Choose WorldChampionship", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "ObjectifsSponsor", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Virtual Unavailability", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Season Quality", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Cyclist Future", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Transfer_IA", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Participation Leaders", "m_fn_vOnInitOrInterSeason", g_bAlways},
    {GM2_eTurn_Init, "Cyclists Ask Contracts", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "JournalCareer", "m_fn_vOnInit", g_bAlways},
    {GM2_eTurn_Init, "Test And Debug", "m_fn_vOnInit"},

    {GM2_eTurn_InitBeforeTeamSelected, "Find Leader Types", "m_fn_vOnInitOrInitBeforeTeamSelected", g_bAlways},

    {GM2_eTurn_InterSeason, "", "m_fn_vOnInterSeason"},
    // The season is graded on its UCI scores before the inter-season clears them.
    {GM2_eTurn_InterSeason, "Season Quality", "m_fn_vOnInterSeason"},
    {GM2_eTurn_InterSeason, "Finance", "m_fn_vOnInterSeason"},
    {GM2_eTurn_InterSeason, "Inter Season", "m_fn_vOnInterSeason"},
    {GM2_eTurn_InterSeason, "Team Manager", "m_fn_vOnInterSeason"},
    {GM2_eTurn_InterSeason, "Find Leader Types", "m_fn_vOnInterSeason"},
    {GM2_eTurn_InterSeason, "Find Leader Specialisation", "m_fn_vOnInterSeason"},
    {GM2_eTurn_InterSeason, "Participation Leaders", "m_fn_vOnInitOrInterSeason"},
    {GM2_eTurn_InterSeason, "Rider Type", "m_fn_vOnInitOrInterSeason"},
    {GM2_eTurn_InterSeason, "Training", "m_fn_vOnInterSeason"},
    {GM2_eTurn_InterSeason, "Transfer_IA", "m_fn_vOnInterSeason"},

    {GM2_eTurn_EndOfSeason, "Classif Palmares", "m_fn_vOnEndOfSeason"},

    {GM2_eTurn_PrepareRace, "Final Inscription", "m_fn_vOnPrepareRace"},
    {GM2_eTurn_PrepareRace, "Season Roster", "m_fn_vOnPrepareRace"},
    {GM2_eTurn_PrepareRace, "Update Cyclist Race", "m_fn_vOnPrepareRace"},
    {GM2_eTurn_PrepareRace, "Simulator Engine", "m_fn_vOnPrepareRace"},
    {GM2_eTurn_PrepareRace, "JournalCareer", "m_fn_vOnPrepareRace"},

    {GM2_eTurn_PrepareStage, "Random Weather", "m_fn_vOnPrepareStage"},
    {GM2_eTurn_PrepareStage, "Prepare Teams For Stage", "m_fn_vOnPrepareStage"},
    {GM2_eTurn_PrepareStage, "Update Cyclist Race", "m_fn_vOnPrepareStage"},
    {GM2_eTurn_PrepareStage, "Simulator Engine", "m_fn_vOnPrepareStage"},
    {GM2_eTurn_PrepareStage, "Select Equipment", "m_fn_vOnPrepareStage"},

    {GM2_eTurn_PreStage, "Update Cyclist Race", "m_fn_vOnPreStage"},
    {GM2_eTurn_PreStage, "Classification", "m_fn_vOnPreStage"},

    // The team manager between the classification and the numbers.
    {GM2_eTurn_PreRace, "Update Cyclist Race", "m_fn_vOnPreRace"},
    {GM2_eTurn_PreRace, "Classification", "m_fn_vOnPreRace"},
    {GM2_eTurn_PreRace, "Team Manager", "m_fn_vOnPreRace"},
    {GM2_eTurn_PreRace, "Give Dossards", "m_fn_vOnPreRace"},

    {GM2_eTurn_EndStageResults, "Training", "m_fn_vOnEndStageResults"},
    {GM2_eTurn_EndStageResults, "Classification", "m_fn_vOnEndStageResults"},
    {GM2_eTurn_EndStageResults, "Race Level XP", "m_fn_vOnEndStageResults"},
    {GM2_eTurn_EndStageResults, "Medias", "m_fn_vOnEndStageResults"},
    {GM2_eTurn_EndStageResults, "CyclistInvitation", "m_fn_vOnEndStageResults"},
    {GM2_eTurn_EndStageResults, "Participation Leaders", "m_fn_vOnEndStageResults"},
    {GM2_eTurn_EndStageResults, "News Race Results", "m_fn_vOnEndStageResults"},
    {GM2_eTurn_EndStageResults, "Virtual Unavailability", "m_fn_vOnEndStageResults"},

    {GM2_eTurn_EndStage, "Simulator Engine", "m_fn_vOnEndStage"},
    {GM2_eTurn_EndStage, "ObjectifsSponsor", "m_fn_vOnEndStage"},
    {GM2_eTurn_EndStage, "Prepare Teams For Stage", "m_fn_vOnEndStage"},

    {GM2_eTurn_DayTurn, "Choose VariantStage", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Choose WorldChampionship", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Injuries", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Team Manager", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Season Inscription", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Update Cyclist Race", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Compute Recuperation", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Sponsor", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Transfer_IA", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Young Sponsor", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Training Camps", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Scout", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Staff", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Program Leader", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Training", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Medias", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "CyclistInvitation", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "ObjectifsSponsor", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Cyclists Ask Contracts", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "JournalCareer", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Simulator Engine", "m_fn_vOnDayTurn"},
    {GM2_eTurn_DayTurn, "Test And Debug", "m_fn_vOnDayTurn"},

    {GM2_eTurn_WeekTurn, "Staff", "m_fn_vOnWeekTurn"},
    {GM2_eTurn_WeekTurn, "Finance", "m_fn_vOnWeekTurn"},
    {GM2_eTurn_WeekTurn, "Classification", "m_fn_vOnWeekTurn"},
    {GM2_eTurn_WeekTurn, "Team Manager", "m_fn_vOnWeekTurn"},
    {GM2_eTurn_WeekTurn, "Cyclist Future", "m_fn_vOnWeekTurn"},
    {GM2_eTurn_WeekTurn, "JournalCareer", "m_fn_vOnWeekTurn"},

    {GM2_eTurn_MonthTurn, "Finance", "m_fn_vOnMonthTurn"},
    {GM2_eTurn_MonthTurn, "Sponsor", "m_fn_vOnMonthTurn"},
    {GM2_eTurn_MonthTurn, "Choose WorldChampionship", "m_fn_vOnMonthTurn"},
    {GM2_eTurn_MonthTurn, "Team Manager", "m_fn_vOnMonthTurn"},
    {GM2_eTurn_MonthTurn, "Staff", "m_fn_vOnMonthTurn"},
    {GM2_eTurn_MonthTurn, "Rider Type", "m_fn_vOnMonthTurn"},
    {GM2_eTurn_MonthTurn, "Program Leader", "m_fn_vOnMonthTurn"},
    {GM2_eTurn_MonthTurn, "Season Roster", "m_fn_vOnMonthTurnOrYearTurn"},
    {GM2_eTurn_MonthTurn, "Transfer_IA", "m_fn_vOnMonthTurn"},
    {GM2_eTurn_MonthTurn, "JournalCareer", "m_fn_vOnMonthTurn"},
    {GM2_eTurn_MonthTurn, "Test And Debug", "m_fn_vOnMonthTurn"},

    {GM2_eTurn_YearTurn, "Young Riders", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Sponsor", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Team Manager", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Season Inscription", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Program Leader", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Season Roster", "m_fn_vOnMonthTurnOrYearTurn"},
    {GM2_eTurn_YearTurn, "Classification", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Training", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Trainer", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Medias", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Virtual Unavailability", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Transfer_IA", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Season Quality", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Cyclist Future", "m_fn_vOnYearTurn"},
    {GM2_eTurn_YearTurn, "Cyclists Ask Contracts", "m_fn_vOnYearTurn"},
};

} // namespace

// Builds the career in three steps: the processes are made, their handlers are connected to the
// turns, then three processes are attached to the classification. The later steps find processes
// by name, so they depend on the first one, and a changed process name has to be changed here and
// in g_aoSchedule as well.
GM2_CGameManager_Career::GM2_CGameManager_Career(DBS_CDatabaseData* _poDatabase)
    : GM2_CGameManager_Abstract(_poDatabase, GM2_fnGetProcessHooks())
{
    // The second table holds indexes into the first, 0 to 48, each once. Its seventh entry is 12,
    // which lists the participation leaders between entries 5 and 6. Inserting a process in the
    // middle of the first table shifts every later index, so the second table and the numbers in
    // the margin must follow.
    m_fn_vCreateProcesses(g_apfnProcesses, g_aiAppendOrder);
    // The processes have to exist by now, as both the switches file and the schedule refer to them
    // by name.
    m_fn_vConnectProcesses();
    // The rolls of honour are written from the final standings the classification announces.
    auto* poRacePalmares = dynamic_cast<GM2_CGameProcess_RacePalmares*>(m_fn_poGetProcess("Race Palmares"));
    // The classification is not among g_apfnProcesses, so this lookup relies on the base class
    // having added it. The cast gives null for a missing process as well as for one of another
    // class, and the checks below cover both cases.
    auto* poClassification = dynamic_cast<GM2_CGameProcess_Classification*>(m_fn_poGetProcess("Classification"));
    // A failed check leaves out this one link and the construction goes on, so each of the three
    // links tests the pointers again for itself.
    if (VZ_CHECK(poRacePalmares != nullptr && poClassification != nullptr, "career without its palmares or classification process"))
        poRacePalmares->m_fn_vListenTo(*poClassification);
    // The riders' moral follows their classified results against what was expected of them.
    auto* poPerfEvaluation = dynamic_cast<GM2_CGameProcess_PerfEvaluation*>(m_fn_poGetProcess("Perf Evaluation"));
    // poClassification is tested a second time because the check above reports a null pointer
    // without leaving the constructor.
    if (VZ_CHECK(poPerfEvaluation != nullptr && poClassification != nullptr, "career without its performance evaluation"))
        poPerfEvaluation->m_fn_vListenTo(*poClassification);
    // The sponsor's confidence follows the points awards the classification announces.
    auto* poSponsorResults =
        dynamic_cast<GM2_CGameProcess_ObjectifsSponsorResults*>(m_fn_poGetProcess("Objectifs Sponsor"));
    // Found under the name "Objectifs Sponsor" with a space. The schedule's "ObjectifsSponsor",
    // without one, is a different name, so the two spellings must not be merged.
    if (VZ_CHECK(poSponsorResults != nullptr && poClassification != nullptr,
                 "career without its sponsor results or classification process"))
        poSponsorResults->m_fn_vListenTo(*poClassification);
}

// Rebuilds the turn connections from the switches file and the schedule. All three steps are
// needed in this order, whether it is the first call or a later one.
void GM2_CGameManager_Career::m_fn_vConnectProcesses()
{
    // Comes first because connecting the schedule leaves out the handlers of disabled processes.
    // With "Finance" at 0, its week, month and inter-season lines are dropped, while its Init line
    // stays because it is marked always.
    m_fn_vReadDebugProcesses();
    // Clears the turns before they are filled, so a repeated call does not connect the same
    // handlers twice.
    m_fn_vDisconnectTurns();
    m_fn_vConnectSchedule(g_aoSchedule, true);
}

// Applies the switches file in three passes: processes, news, then selected races. What the file
// does not mention keeps its present state, except the race selection, which starts empty on each
// call.
void GM2_CGameManager_Career::m_fn_vReadDebugProcesses()
{
    // Emptied before the early returns below, so that without a usable file no older selection
    // survives and m_fn_bIsStagePlayable goes by the stage's class.
    m_vec_iSelectedRace.clear();
    // The file counts only when the resource manager is there and says the data is local.
    // Otherwise it is not even opened, and its absence is no error.
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    if (poResources == nullptr || !poResources->m_fn_bIsLocalData())
        return;
    TiXmlDocument oDocument(g_szDebugProcessesFile);
    // The file is optional: when it cannot be loaded, the process and news switches stay as they
    // are.
    if (!oDocument.LoadFile())
        return;
    const TiXmlElement oRoot = oDocument.RootElement();

    // Every element from the first "Process" on counts, whatever its name, when it names a
    // process.
    for (TiXmlElement oElement = oRoot.FirstChildElement("Process"); oElement; oElement = oElement.NextSiblingElement())
    {
        const char* szName = oElement.Attribute("name");
        int iEnabled = 0;
        // The loop also meets the "News" and "Race" elements that follow the first "Process". The
        // name is tested first, so an element without one is passed over before its "enabled" is
        // read, and no bad value is reported for it here.
        if (szName == nullptr || !fnReadSwitch(oElement, "enabled", &iEnabled))
            continue;
        GM2_CGameProcess* poProcess = m_fn_poGetProcess(szName);
        // The space after \xe9 ends the hexadecimal escape. A letter from a to f or a digit put
        // straight after it would be taken as part of the character code.
        VZ_ASSERT(poProcess, Basic_fnFormat("Process non trouv\xe9 : %s", szName));
        // Tested again after the assertion, so a misspelt name in the file is named in the message
        // and the loop goes on to the next element.
        if (poProcess != nullptr)
            poProcess->m_fn_vSetEnabled(iEnabled);
    }

    // Only the first "News" element is used. Without one the news setting is untouched, but an
    // element without "enabled" turns the news off, since an absent attribute reads as 0.
    const TiXmlElement oNews = oRoot.FirstChildElement("News");
    int iNewsEnabled = 0;
    if (oNews && fnReadSwitch(oNews, "enabled", &iNewsEnabled))
        m_oCommonNews.m_bEnabled = iNewsEnabled;

    // Every element from the first "Race" on counts too.
    DBS_CAccessor oRaceKeys(m_poDatabase, STA_race_IDrace);
    // Elements of other kinds after the first "Race" fall out of this loop when they have no
    // "selected" attribute, because it then reads as 0.
    for (TiXmlElement oElement = oRoot.FirstChildElement("Race"); oElement; oElement = oElement.NextSiblingElement())
    {
        int iRace = 0;
        int iSelected = 0;
        // Both attributes must be readable, and any "selected" value other than 0 selects the
        // race. An element without "IDrace" but with "selected" at 1 stands for race 0, which goes
        // through the key check below like any other number.
        if (!fnReadSwitch(oElement, "IDrace", &iRace) || !fnReadSwitch(oElement, "selected", &iSelected) || iSelected == 0)
            continue;
        // Kept as written: a race the game lacks selects none of its stages, and is named.
        VZ_CHECK(oRaceKeys.IsKey(iRace), Basic_fnFormat("%s: race %d is no race of the game: it selects no stage",
                                                        g_szDebugProcessesFile, iRace));
        // A single entry is enough to replace the class rule for the whole game: if the only race
        // listed is unknown, no stage is playable. A race listed twice is stored twice, which
        // changes nothing, as the list is only searched for membership.
        m_vec_iSelectedRace.push_back(iRace);
    }
}

// The career's own part in this rule is the carer key it passes. The states themselves are worked
// out by the shared function, directly on the game's database.
void GM2_CGameManager_Career::m_fn_vUpdateCyclistStates()
{
    GM2_fnUpdateCyclistStatesWithInjuries(m_poDatabase, g_iCarerWithoutInjury);
}

// Gives 20 or 22 teams. Race 84 gets 20 whatever its class, another race gets 22 when its class is
// flagged and 20 when it is not.
int GM2_CGameManager_Career::m_fn_iGetMaxTeamsInRace(int _iRace)
{
    if (_iRace == g_iRaceOfUsualTeams)
        return g_iMaxTeamsInRace;
    // The two columns form a path: from the race through its class key to the flag in the class
    // table, so the value can be read with the race's key alone.
    DBS_CAccessor oSeasonFlag(m_poDatabase, STA_race_fkIDnewUCI_class, STA_UCI_class_gene_i_pro_tour);
    // An unknown race is reported and gets the smaller limit, without the flag being read.
    if (!VZ_CHECK(oSeasonFlag.IsKey(_iRace), Basic_fnFormat("GetMaxTeamsInRace: unknown race %d", _iRace)))
        return g_iMaxTeamsInRace;
    return oSeasonFlag.iGet(EROW_Key, _iRace) != 0 ? g_iMaxTeamsInSeasonRace : g_iMaxTeamsInRace;
}

// Answers 1 or 0 from one of two rules, which are never combined: the stage's class when no race
// is selected, otherwise the selection alone. With races 12 and 40 selected, a stage of race 40
// gives 1 and a stage of any other race 0, even if its class would allow it.
int GM2_CGameManager_Career::m_fn_bIsStagePlayable(int _iStage)
{
    // This is the normal game, where the switches file is not used or selects no race.
    if (m_vec_iSelectedRace.empty())
        return m_fn_bIsStagePlayableByClass(_iStage);
    DBS_CAccessor oRace(m_poDatabase, STA_stage_fkIDrace);
    // An unknown stage belongs to no race, so it is reported and counts as not playable. This
    // check covers only the selection rule, as the class rule has returned before it.
    if (!VZ_CHECK(oRace.IsKey(_iStage), Basic_fnFormat("unknown stage %d", _iStage)))
        return 0;
    const int iRace = oRace.iGet(EROW_Key, _iStage);
    // A plain search in file order is enough for a list written by hand, and it needs no sorting
    // or removal of duplicates when the file is read.
    return std::find(m_vec_iSelectedRace.begin(), m_vec_iSelectedRace.end(), iRace) != m_vec_iSelectedRace.end() ? 1 : 0;
}
