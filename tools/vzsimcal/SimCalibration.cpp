// The calibration bench: the profiles world assembled with the reference tables it lacks,
// riders built from it for each stage, the full simulation run on them, and the figures and
// checks read from its groups and its finish.
#include "SimCalibration.h"

#include "DatabaseText.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "platform/MessageBox.h"
#include "rules/checkpoints/SprintList.h"
#include "race/quicksim/CheckpointCyclist.h"
#include "race/quicksim/SimulatedRace.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

// Runs seeded one-day stages on a world built for the purpose and turns them into tuning figures.
// The constructor assembles that world in a work folder, loads it into m_oDatabase and connects
// slots that answer the simulation's questions from it. m_fn_oRunStage seeds the random generator
// and draws a length; m_fn_oSimulate then writes the stage into the database, builds riders and
// checkpoints, runs the race and fills a Vzsc_SStage, which Vzsc_SSummary adds up and prints.
// While it lives, a ready bench holds process-wide state: the current folder, the assert mode and
// the message box handler.
const char* const g_aszCalibrationReliefs[Vzsc_eRelief_Count] = {"Flat", "Hill", "Mountain", "Cobble_Flat", "Cobble_Hill"};

namespace {

namespace fs = std::filesystem;

// The reference tables the profiles world leaves out and the simulation reads: the tour types'
// weights of the race favourites and the simulation's order and tactic labels (a world that
// holds one of them keeps its own).
const char* const g_aszReferenceTables[] = {"STA_type_tour", "STA_simulate_order", "STA_simulate_tactic",
                                            "STA_simulate_status"};

// The world's stage each relief is ridden on (the stage sets the terrain mix of the riders'
// characteristics and the time gap): 1 flat, 2 hilly, 3 mountain.
const int g_aiReliefStage[Vzsc_eRelief_Count] = {1, 2, 3, 1, 2};
// Stage lengths drawn per relief (km).
const float g_afLength[Vzsc_eRelief_Count][2] = {{160.0f, 230.0f}, {150.0f, 210.0f}, {130.0f, 200.0f},
                                                 {170.0f, 250.0f}, {160.0f, 220.0f}};
// The race the stages belong to, and its tour type (its weights choose the race favourites).
constexpr int CALIBRATION_RACE = 1;
constexpr int CALIBRATION_TOUR_TYPE = 1;
// The day the season stands at, in days (no rider has attacked for as long).
constexpr int CALIBRATION_FIRST_DAY = 200;
constexpr int SECONDS_PER_DAY = 86400;
// The finish checkpoint's type in the list (never ranked as an intermediate one).
constexpr int CHECKPOINT_SPRINT = 6;
constexpr int CHECKPOINT_CLIMB = 3;
constexpr int CHECKPOINT_FINISH = 7;
constexpr float RENDEMENT_RESTED = 100.0f;

// The game's state tables the simulation reads and writes and a new world holds empty: the
// pre-race status of the player's riders and the feedback to the player (id, name, columns).
struct SEmptyTable
{
    // Written before the name on the table's line in _database.txt, with a tab between them.
    int m_iID;
    const char* m_szName;
    // The complete text of the table's file: a line of column ids with their types, then a line of
    // column names, and no rows. The two lines pair up by position, not by id: in DYN_race_status
    // the ids skip 3, so the fourth name, _gene_i_status, belongs to id 4. A column added to one
    // line needs its partner at the same place in the other.
    const char* m_szColumns;
};
const SEmptyTable g_aoEmptyTables[] = {
    {40, "DYN_race_status",
     "0:int\t1:int\t2:int\t4:int\t5:int\t6:int\t7:int\t8:list_int\t9:int\n"
     "_ID\t_fkIDrace\t_fkIDcyclist\t_gene_i_status\t_gene_i_previous_status\t_gene_i_tactic\t_gene_i_chief\t_gene_li_orders\t_fkIDteam\n"},
    {47, "DYN_simulation_feedback_race", "0:int\t1:int\n_IDsimulation_feedback_race\t_gene_i_text\n"},
    {48, "DYN_simulation_feedback_cyclist",
     "0:int\t1:int\t2:int\t3:int\t4:int\t5:int\n"
     "_IDsimulation_feedback_cyclist\t_gene_i_text\t_fkIDcyclist\t_gene_i_status\t_gene_i_previous_status\t_fkIDcyclist_second\n"},
    {49, "DYN_simulation_feedback_team", "0:int\t1:int\n_IDsimulation_feedback_team\t_gene_i_text\n"},
};

// A report's text on one line.
std::string fnOneLine(const char* _szText)
{
    // Runs of white space shrink to one blank and leading ones vanish, while a trailing run leaves
    // one blank: "\n a\t\tb\n" becomes "a b ". A null text gives an empty line.
    std::string strLine;
    for (const char* c = _szText != nullptr ? _szText : ""; *c != '\0'; ++c)
    {
        const bool bSpace = *c == '\n' || *c == '\t' || *c == '\r' || *c == ' ';
        if (!bSpace)
            strLine += *c;
        else if (!strLine.empty() && strLine.back() != ' ')
            strLine += ' ';
    }
    return strLine;
}

bool fnReadText(const fs::path& _oPath, std::string* _pstrText)
{
    // Binary mode keeps the bytes as they are, line ends included, since the text read here is
    // partly written out again.
    std::ifstream oFile(_oPath, std::ios::binary);
    if (!oFile)
        return false;
    std::ostringstream oText;
    // An empty file puts the string stream into a failed state but leaves its text empty, so the
    // function still returns true; false means that the file could not be opened.
    oText << oFile.rdbuf();
    *_pstrText = oText.str();
    return true;
}

// The ids of the riders who are among the N best of the starters by a value.
std::set<int> fnBest(const std::vector<std::pair<float, int>>& _vecValues, std::size_t _uiCount)
{
    // Sorts a copy, because the caller's list stays in starting order. Equal values go to the
    // lower id, which makes the choice repeatable: the two best of (70, rider 3), (75, rider 9)
    // and (70, rider 1) are riders 9 and 1. With fewer starters than the count, all of them are in
    // the set.
    std::vector<std::pair<float, int>> vecSorted = _vecValues;
    std::sort(vecSorted.begin(), vecSorted.end(), [](const auto& _roA, const auto& _roB) {
        return _roA.first != _roB.first ? _roA.first > _roB.first : _roA.second < _roB.second;
    });
    std::set<int> setBest;
    for (std::size_t i = 0; i < vecSorted.size() && i < _uiCount; ++i)
        setBest.insert(vecSorted[i].second);
    return setBest;
}

} // namespace

// ---- set-up ----

Vzsc_CCalibration::Vzsc_CCalibration(const Vzsc_SSettings& _roSettings) : m_oDatabase(nullptr)
{
    // Taken before the set-up, which ends by making the work folder the current one; the
    // destructor goes back to it.
    m_strHome = fs::current_path().string();
    // Leaving here keeps m_poCommon null, and that is how the destructor knows that the assert
    // mode and the message box handler were not touched.
    if (!m_fn_bAssemble(_roSettings))
        return;
    // Every report is kept, so that the checks can name them.
    m_iPreviousAssertMode = Basic_fnGetAssertMode();
    // Asserts are sent to message boxes, and the handler below answers them with Ignore, so a
    // report is noted and the run goes on without a window waiting for somebody.
    Basic_fnSetAssertMode(Assert_eMode_MessageBox);
    Plat_fnSetMessageBoxHandler([this](const char*, const char* _szText, unsigned) {
        m_vecReports.push_back(fnOneLine(_szText));
        return static_cast<int>(Plat_eAnswer_Ignore);
    });
    // Has to exist before the slots are connected: the answers for the home bonus and the
    // effective values call it without a check for null.
    m_poCommon = std::make_unique<GM2_CGameManager_Common>();
    m_fn_vConnect();
}

Vzsc_CCalibration::~Vzsc_CCalibration()
{
    if (m_poCommon != nullptr)
    {
        // The handler holds a pointer to this bench, so it must be gone before the members are.
        Plat_fnSetMessageBoxHandler(nullptr);
        Basic_fnSetAssertMode(m_iPreviousAssertMode);
    }
    // The overload with an error code keeps a folder that has vanished from throwing out of the
    // destructor.
    std::error_code oError;
    fs::current_path(m_strHome, oError);
}

// Goes from files to memory: the tables are gathered in the work folder and read into m_oDatabase,
// the formula libraries and stage files are put where the simulation looks for them, then the
// loaded data is adjusted and m_vecRiders filled. False leaves the reason in m_strError. The
// changes to the race and the user's team are made in memory, after the reading, and do not reach
// the files.
bool Vzsc_CCalibration::m_fn_bAssemble(const Vzsc_SSettings& _roSettings)
{
    std::error_code oError;
    // Made absolute while the starting folder is still the current one, so the path keeps its
    // meaning after the change of folder below.
    const fs::path oWork = fs::absolute(_roSettings.m_strWork);
    const fs::path oDatabase = oWork / "world";
    const fs::path oSimu = oWork / "GamePlay" / "Simu";
    // Clears the tables of an earlier run, which would otherwise pass the test for existing
    // reference tables further down.
    fs::remove_all(oDatabase, oError);
    fs::create_directories(oDatabase, oError);
    fs::create_directories(oSimu, oError);
    // The world's tables, then the reference's that it lacks, in one folder and one table list.
    std::string strList;
    if (!fnReadText(fs::path(_roSettings.m_strWorld) / "_database.txt", &strList))
    {
        m_strError = _roSettings.m_strWorld + ": no profiles world there (run vzworld generate --profiles)";
        return false;
    }
    // This copies the world's _database.txt too; the list completed in strList replaces it once
    // the missing tables are added.
    for (const fs::directory_entry& roEntry : fs::directory_iterator(_roSettings.m_strWorld, oError))
        if (roEntry.path().extension() == ".txt")
            fs::copy_file(roEntry.path(), oDatabase / roEntry.path().filename(), fs::copy_options::overwrite_existing, oError);
    std::string strReference;
    if (!fnReadText(fs::path(_roSettings.m_strContent) / "_database.txt", &strReference))
    {
        m_strError = _roSettings.m_strContent + ": no reference tables there";
        return false;
    }
    for (const char* szTable : g_aszReferenceTables)
    {
        // The copied files decide here, not the table list: a world that brings the table keeps
        // its own rows, and its line is already in strList.
        if (fs::exists(oDatabase / (std::string(szTable) + ".txt"), oError))
            continue;
        // Finds the table's line by its end, since the id in front of the name is not known here.
        // The tab demanded before the name rules out a longer name with the same ending. In
        // "12\tSTA_type_tour" the name takes the last 13 of 16 characters, and the character at 16
        // - 13 - 1 = 2 is the tab.
        std::istringstream oLines(strReference);
        for (std::string strLine; std::getline(oLines, strLine);)
            if (strLine.size() > std::strlen(szTable) && strLine.compare(strLine.size() - std::strlen(szTable), std::string::npos, szTable) == 0 &&
                strLine[strLine.size() - std::strlen(szTable) - 1] == '\t')
                strList += strLine + "\n";
        fs::copy_file(fs::path(_roSettings.m_strContent) / (std::string(szTable) + ".txt"), oDatabase / (std::string(szTable) + ".txt"),
                      fs::copy_options::overwrite_existing, oError);
    }
    for (const SEmptyTable& roTable : g_aoEmptyTables)
    {
        strList += std::to_string(roTable.m_iID) + "\t" + roTable.m_szName + "\n";
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // on disk before the folder is read. The same holds for the table list below.
        std::ofstream(oDatabase / (std::string(roTable.m_szName) + ".txt"), std::ios::binary | std::ios::trunc) << roTable.m_szColumns;
    }
    std::ofstream(oDatabase / "_database.txt", std::ios::binary | std::ios::trunc) << strList;
    if (!Vzdb_fnReadFolder(oDatabase.string(), m_oDatabase, &m_strError))
        return false;

    int iNumLibraries = 0;
    for (const fs::directory_entry& roEntry : fs::directory_iterator(_roSettings.m_strLibraries, oError))
        if (roEntry.path().extension() == ".xml")
        {
            fs::copy_file(roEntry.path(), oSimu / roEntry.path().filename(), fs::copy_options::overwrite_existing, oError);
            ++iNumLibraries;
        }
    // Counts the .xml files met in the folder, so a wrong path and a folder without libraries both
    // end here rather than in a simulation without formulas.
    if (iNumLibraries == 0)
    {
        m_strError = _roSettings.m_strLibraries + ": no formula library there";
        return false;
    }
    // An empty season folder is allowed: the lists of stage files then stay empty and the stages
    // are ridden with an empty file name.
    if (!_roSettings.m_strStages.empty() && !m_fn_bReadStageFiles(_roSettings.m_strStages, oWork))
        return false;
    // Comes after the last use of the settings' paths, because relative ones would be looked up in
    // the work folder from here on. The simulation's own relative paths, such as ./TQ_Stages,
    // depend on this change.
    fs::current_path(oWork, oError);

    // The computer teams alone: the player's team would need the pre-race wizard's orders.
    DBS_CAccessor(&m_oDatabase, GAM_user_fkIDteam).iSet(EROW_Index, 0, 0);
    DBS_CAccessor(&m_oDatabase, STA_race_fkIDtype_tour).iSet(EROW_Key, CALIBRATION_RACE, CALIBRATION_TOUR_TYPE);
    DBS_CAccessor oTeam(&m_oDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oID(&m_oDatabase, DYN_cyclist_IDcyclist);
    // The id and the team are read by row, the other values by the id as key. Riders whose team id
    // is 0 or less do not enter m_vecRiders and so cannot start.
    for (int i = 0, n = oID.GetNumRows(); i < n; ++i)
    {
        const int iID = oID.iGet(EROW_Index, i);
        SRider oRider{};
        oRider.m_iID = iID;
        oRider.m_iTeam = oTeam.iGet(EROW_Index, i);
        oRider.m_iType = DBS_CAccessor(&m_oDatabase, DYN_cyclist_fkIDtype_cyclist).iGet(EROW_Key, iID);
        oRider.m_fMountain = DBS_CAccessor(&m_oDatabase, DYN_cyclist_charac_f_mountain).fGet(EROW_Key, iID);
        oRider.m_fSprint = DBS_CAccessor(&m_oDatabase, DYN_cyclist_charac_f_sprint).fGet(EROW_Key, iID);
        oRider.m_fHill = DBS_CAccessor(&m_oDatabase, DYN_cyclist_charac_f_hill).fGet(EROW_Key, iID);
        oRider.m_fCobble = DBS_CAccessor(&m_oDatabase, DYN_cyclist_charac_f_cobble).fGet(EROW_Key, iID);
        if (oRider.m_iTeam > 0)
            m_vecRiders.push_back(oRider);
    }
    // Sorting by id makes the starting order independent of the order of the rows in the table.
    std::sort(m_vecRiders.begin(), m_vecRiders.end(), [](const SRider& _roA, const SRider& _roB) { return _roA.m_iID < _roB.m_iID; });
    return true;
}

// The road stages of the season by relief, their files where the simulation reads them
// ("./TQ_Stages"). A cobbled stage counts as Cobble_Flat on the flat, Cobble_Hill elsewhere; a
// cobbled relief without stages of its own takes the other's.
bool Vzsc_CCalibration::m_fn_bReadStageFiles(const std::string& _strStages, const fs::path& _oWork)
{
    // The season is read into a database of its own, apart from m_oDatabase, and dropped on
    // return. What remains are the file names, copied into strings.
    DBS_CDatabaseData oSeason(nullptr);
    if (!Vzdb_fnReadFolder(_strStages, oSeason, &m_strError))
    {
        m_strError = _strStages + ": " + m_strError;
        return false;
    }
    constexpr int STAGE_TYPE_ROAD = 1;
    constexpr int RELIEF_FLAT = 1;
    constexpr int RELIEF_HILL = 2;
    constexpr int RELIEF_MOUNTAIN = 4;
    DBS_CAccessor oKey(&oSeason, STA_stage_ID);
    for (int i = 0, n = oKey.GetNumRows(); i < n; ++i)
    {
        const int iStage = oKey.iGet(EROW_Index, i);
        const char* szFile = DBS_CAccessor(&oSeason, STA_stage_gene_sz_stage_xml).szGet(EROW_Key, iStage);
        if (DBS_CAccessor(&oSeason, STA_stage_fkIDstage_type).iGet(EROW_Key, iStage) != STAGE_TYPE_ROAD || szFile == nullptr ||
            szFile[0] == '\0')
            continue;
        const int iRelief = DBS_CAccessor(&oSeason, STA_stage_fkIDrelief).iGet(EROW_Key, iStage);
        const bool bCobble = DBS_CAccessor(&oSeason, STA_stage_gene_b_HasCobble).iGet(EROW_Key, iStage) != 0;
        // Stays -1 for a stage without cobbles whose relief is none of the three known ids, and
        // such a stage is left out. With cobbles no stage is left out: whatever is not flat goes
        // to Cobble_Hill.
        int iOurs = -1;
        if (bCobble)
            iOurs = iRelief == RELIEF_FLAT ? Vzsc_eRelief_CobbleFlat : Vzsc_eRelief_CobbleHill;
        else if (iRelief == RELIEF_FLAT)
            iOurs = Vzsc_eRelief_Flat;
        else if (iRelief == RELIEF_HILL)
            iOurs = Vzsc_eRelief_Hill;
        else if (iRelief == RELIEF_MOUNTAIN)
            iOurs = Vzsc_eRelief_Mountain;
        if (iOurs >= 0)
            m_avecStageFiles[iOurs].emplace_back(szFile);
    }
    std::vector<std::string>& rvecCobbleFlat = m_avecStageFiles[Vzsc_eRelief_CobbleFlat];
    std::vector<std::string>& rvecCobbleHill = m_avecStageFiles[Vzsc_eRelief_CobbleHill];
    // The two cobbled lists stand in for each other. If both are empty the copies change nothing,
    // and the loop below reports the missing relief.
    if (rvecCobbleFlat.empty())
        rvecCobbleFlat = rvecCobbleHill;
    if (rvecCobbleHill.empty())
        rvecCobbleHill = rvecCobbleFlat;
    for (int r = 0; r < Vzsc_eRelief_Count; ++r)
        if (m_avecStageFiles[r].empty())
        {
            m_strError = _strStages + ": no road stage of relief " + g_aszCalibrationReliefs[r];
            return false;
        }
    std::error_code oError;
    // Removes the link of an earlier run, as a new one cannot be made over it. remove_all does not
    // follow links, so the season's own files stay.
    fs::remove_all(_oWork / "TQ_Stages", oError);
    // The target is made absolute because a relative one would be resolved from the folder that
    // holds the link, not from the folder the program was started in.
    fs::create_directory_symlink(fs::absolute(fs::path(_strStages) / "TQ_Stages"), _oWork / "TQ_Stages", oError);
    if (oError)
    {
        m_strError = (_oWork / "TQ_Stages").string() + ": " + oError.message();
        return false;
    }
    return true;
}

// The game's answers: the world as the game database, no career (no moral, no player), the
// day of the season, the riders rested and in form; the home bonus and the effective values
// come from the manager's common services.
void Vzsc_CCalibration::m_fn_vConnect()
{
    // The slots are bound to this object and the answers read its members, so the bench must stay
    // at its address while they are connected. The game and the client database are answered by
    // the same function: what the bench writes into m_oDatabase is what both sides read.
    m_oDatabaseSlot.m_fn_vSetDelegate(this, &Vzsc_CCalibration::m_fn_poAnswerDatabase);
    Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oDatabaseSlot);
    m_oClientSlot.m_fn_vSetDelegate(this, &Vzsc_CCalibration::m_fn_poAnswerDatabase);
    Reg_fnConnect(fn_poEvent_GetClientDatabase(), &m_oClientSlot);
    m_oGameModeSlot.m_fn_vSetDelegate(this, &Vzsc_CCalibration::m_fn_iAnswerGameMode);
    Reg_fnConnect(fn_poEvent_GetGameMode(), &m_oGameModeSlot);
    m_oDateSlot.m_fn_vSetDelegate(this, &Vzsc_CCalibration::m_fn_iAnswerDate);
    Reg_fnConnect(fn_poEvent_GetCurrentDate(), &m_oDateSlot);
    m_oWithdrawSlot.m_fn_vSetDelegate(this, &Vzsc_CCalibration::m_fn_iSignalled);
    Reg_fnConnect(fn_poEvent_WithdrawCyclist(), &m_oWithdrawSlot);
    m_oInjurySlot.m_fn_vSetDelegate(this, &Vzsc_CCalibration::m_fn_iInjured);
    Reg_fnConnect(fn_poEvent_CreateRaceInjury(), &m_oInjurySlot);
    m_oHomeSlot.m_fn_vSetDelegate(this, &Vzsc_CCalibration::m_fn_fAnswerHomeBonus);
    Reg_fnConnect(fn_poEvent_GetHomeBonus(), &m_oHomeSlot);
    m_oRendementSlot.m_fn_vSetDelegate(this, &Vzsc_CCalibration::m_fn_fAnswerRendement);
    Reg_fnConnect(fn_poEvent_GetCyclistRendement(), &m_oRendementSlot);
    m_oEffectiveSlot.m_fn_vSetDelegate(this, &Vzsc_CCalibration::m_fn_fAnswerEffective);
    Reg_fnConnect(fn_poEvent_GetEffectiveCarac(), &m_oEffectiveSlot);
    m_oDayFeelingSlot.m_fn_vSetDelegate(this, &Vzsc_CCalibration::m_fn_iAnswerDayFeeling);
    Reg_fnConnect(fn_poEvent_GetCyclistDayFeeling(), &m_oDayFeelingSlot);
}

DBS_CDatabaseData* Vzsc_CCalibration::m_fn_poAnswerDatabase()
{
    return &m_oDatabase;
}
int Vzsc_CCalibration::m_fn_iAnswerGameMode()
{
    return 0;
}
int Vzsc_CCalibration::m_fn_iAnswerDate()
{
    // The date is asked for in seconds: day 200 gives 200 x 86400 = 17,280,000. A 32-bit int holds
    // this up to day 24,855.
    return m_iToday * SECONDS_PER_DAY;
}
int Vzsc_CCalibration::m_fn_iSignalled(int _iCyclist, int, int)
{
    // Collects the riders withdrawn during the current stage; m_fn_oSimulate empties the list
    // before a race and copies it into the stage afterwards.
    m_vecSignalled.push_back(_iCyclist);
    return 0;
}
int Vzsc_CCalibration::m_fn_iInjured(int, int, int)
{
    // The injured rider was withdrawn by the signal before.
    return 0;
}
float Vzsc_CCalibration::m_fn_fAnswerHomeBonus(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage)
{
    return m_poCommon->m_fn_fGetHomeBonus(_poDatabase, _iCyclist, _iStage);
}
float Vzsc_CCalibration::m_fn_fAnswerRendement(DBS_CDatabaseData*, int, int, float, float _fHomeBonus)
{
    // Form, stage and the other arguments are ignored, so riders differ by the home bonus alone: a
    // bonus of 2 gives 102.
    return RENDEMENT_RESTED + _fHomeBonus;
}
float Vzsc_CCalibration::m_fn_fAnswerEffective(float _fValue, float _fRendement)
{
    return m_poCommon->m_fn_fGetEffectiveCarac(_fValue, _fRendement);
}
int Vzsc_CCalibration::m_fn_iAnswerDayFeeling(DBS_CDatabaseData*, int, int, int)
{
    // A rider's day, one step either way at most in three of four days.
    return fn_poGetRandom()->m_fn_iGetIntRange(-2, 2);
}

// ---- the stages ----

Vzsc_SStage Vzsc_CCalibration::m_fn_oRunStage(int _iRelief, std::uint32_t _uiSeed, int _iNumTeams)
{
    // Starts from a new generator, so the draws of the stage before have no effect on this one.
    // The length and the riders' day feelings are drawn from it after the seeding, and an extra
    // draw anywhere shifts those that follow.
    fn_vDeleteRandom();
    fn_poGetRandom()->m_fn_vSetSeed(static_cast<int>(_uiSeed));
    m_iToday = CALIBRATION_FIRST_DAY;
    std::vector<const SRider*> vecRiders;
    // Teams are chosen by id, not counted: a limit of 20 admits the riders of teams 1 to 20,
    // however many of these ids exist.
    for (const SRider& roRider : m_vecRiders)
        if (roRider.m_iTeam <= _iNumTeams)
            vecRiders.push_back(&roRider);
    const float* afLength = g_afLength[_iRelief];
    // Rounded to whole kilometres: a draw of 187.4 is ridden as 187.
    const float fLength = std::round(fn_poGetRandom()->m_fn_fGetFloatRange(afLength[0], afLength[1]));
    return m_fn_oSimulate(_iRelief, fLength, _uiSeed, vecRiders);
}

Vzsc_SStage Vzsc_CCalibration::m_fn_oSimulate(int _iRelief, float _fLength, std::uint32_t _uiVariant,
                                              const std::vector<const SRider*>& _vecRiders)
{
    Vzsc_SStage oStage;
    oStage.m_iRelief = _iRelief;
    oStage.m_iNumStarters = static_cast<int>(_vecRiders.size());
    // Five reliefs share three stages of the world, Flat and Cobble_Flat both using stage 1. The
    // values left by the run before may thus belong to another relief, which is why length, race
    // and file are written again on each run.
    const int iStageID = g_aiReliefStage[_iRelief];
    // The stage as this run rides it: its length, and a one-day race that starts and ends on it.
    DBS_CAccessor(&m_oDatabase, STA_stage_gene_f_length).fSet(EROW_Key, iStageID, _fLength);
    DBS_CAccessor(&m_oDatabase, STA_stage_gene_i_stage_number).iSet(EROW_Key, iStageID, 1);
    DBS_CAccessor(&m_oDatabase, STA_stage_fkIDrace).iSet(EROW_Key, iStageID, CALIBRATION_RACE);
    DBS_CAccessor(&m_oDatabase, STA_race_gene_i_num_stages).iSet(EROW_Key, CALIBRATION_RACE, 1);
    DBS_CAccessor(&m_oDatabase, STA_race_fkIDfirst_stage).iSet(EROW_Key, CALIBRATION_RACE, iStageID);
    DBS_CAccessor(&m_oDatabase, STA_race_fkIDlast_stage).iSet(EROW_Key, CALIBRATION_RACE, iStageID);
    const std::vector<std::string>& rvecFiles = m_avecStageFiles[_iRelief];
    // The variant picks the file by remainder, so consecutive seeds go through the relief's files
    // in turn. Seed 120007 with 5 files takes index 2, the third one.
    DBS_CAccessor(&m_oDatabase, STA_stage_gene_sz_stage_xml)
        .szSet(EROW_Key, iStageID, rvecFiles.empty() ? "" : rvecFiles[_uiVariant % rvecFiles.size()].c_str());

    // The riders, without a general classification: a one-day race.
    std::vector<std::unique_ptr<IRS2_CNormalCyclist>> vecCyclists;
    // Sized once, because the race gets a pointer to its elements. The entries point to cyclists
    // owned by vecCyclists; these lie on the heap and keep their addresses while that vector
    // grows. Both vectors are declared before the race and therefore outlive it.
    std::vector<IRS2_CCheckpointCyclist> vecEntries(_vecRiders.size());
    std::vector<std::pair<float, int>> vecMountain, vecSprint, vecHill, vecCobble;
    for (std::size_t i = 0; i < _vecRiders.size(); ++i)
    {
        const SRider& roRider = *_vecRiders[i];
        vecCyclists.push_back(std::make_unique<IRS2_CNormalCyclist>());
        IRS2_CNormalCyclist& roCyclist = *vecCyclists.back();
        roCyclist.m_fn_vReset();
        roCyclist.m_fn_vInitFromDatabase(roRider.m_iID, iStageID, 0);
        // A time of 0 and rank 0 for all riders: nobody starts with an advantage from earlier
        // stages.
        IRS2_SClassificationValues* poTime = roCyclist.m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time);
        poTime->m_fValue = 0.0f;
        poTime->m_iRank = 0;
        vecEntries[i].m_poInRaceServerCyclist = &roCyclist;
        vecMountain.emplace_back(roRider.m_fMountain, roRider.m_iID);
        vecSprint.emplace_back(roRider.m_fSprint, roRider.m_iID);
        vecHill.emplace_back(roRider.m_fHill, roRider.m_iID);
        vecCobble.emplace_back(roRider.m_fCobble, roRider.m_iID);
    }

    // An intermediate sprint, a climb and the finish.
    IRS2_CSprintList oCheckpoints;
    oCheckpoints.m_fn_vSetNumSprints(3);
    // Positions are the length in km times 100 at the finish, so the factors 40 and 70 put the
    // sprint at 40% and the climb at 70% of the way. A stage of 200 km has them at 8000 and 14000,
    // with the finish at 20000.
    IRS2_CSprint* poSprint = oCheckpoints.m_fn_poSetSprint(0, _fLength * 40.0f, CHECKPOINT_SPRINT);
    IRS2_CSprint* poClimb = oCheckpoints.m_fn_poSetSprint(1, _fLength * 70.0f, CHECKPOINT_CLIMB);
    oCheckpoints.m_fn_poSetSprint(2, _fLength * 100.0f, CHECKPOINT_FINISH);
    for (int k = 0; k < 3; ++k)
    {
        // The first three get 6, 4 and 2 points at the sprint, and 5, 3 and 1 at the climb.
        poSprint->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, k, static_cast<float>(6 - 2 * k));
        poClimb->m_fn_vSetBonusValue(IRS2_eClassificationKind_Mountain, k, static_cast<float>(5 - 2 * k));
    }

    m_vecSignalled.clear();
    // m_vecReports grows over the whole life of the bench; this mark separates the reports of this
    // race, its construction included, from older ones.
    const std::size_t uiReportsBefore = m_vecReports.size();
    IRS2_CSimulatedRace oRace(_iRelief, iStageID, &oCheckpoints, vecEntries.data(), static_cast<int>(vecEntries.size()));
    // The race is simulated only if its set-up succeeded. Either failure adds a fault and returns
    // early, after the reports have been copied, so the cause is kept with the stage.
    oStage.m_bSimulated = oRace.m_fn_bIsInitOk() && oRace.m_fn_vSimulate();
    oStage.m_vecWithdrawn = m_vecSignalled;
    for (std::size_t r = uiReportsBefore; r < m_vecReports.size(); ++r)
        oStage.m_vecFaults.push_back("report: " + m_vecReports[r]);
    if (!oStage.m_bSimulated)
    {
        oStage.m_vecFaults.push_back("the stage was not simulated");
        return oStage;
    }

    // The finish, in order.
    const IRS2_CSprint* poFinish = oCheckpoints.m_fn_poGetSprint(2);
    std::map<int, int> mapRecorded;
    for (int i = 0; i < poFinish->m_fn_iGetNumCyclistRecorded(); ++i)
    {
        const int iID = poFinish->m_fn_iGetCyclistID(i);
        // Recorded times are whole milliseconds: 14,400,500 becomes 14400.5 s.
        oStage.m_vecFinish.emplace_back(iID, static_cast<float>(poFinish->m_fn_iGetTime(i)) / 1000.0f);
        ++mapRecorded[iID];
    }
    oStage.m_fSpeed = oRace.m_fn_fGetAverageSpeed();
    oStage.m_fMadeUneven = oRace.m_fn_fGetMadeUneven();
    oStage.m_iNumFinishers = static_cast<int>(oStage.m_vecFinish.size());
    // Written as a negated range so that a speed that is not a number counts as a fault too; a
    // plain test for below 30 or above 50 would let it pass.
    if (!(oStage.m_fSpeed >= 30.0f && oStage.m_fSpeed <= 50.0f))
        oStage.m_vecFaults.push_back(Basic_fnFormat("average speed %.2f km/h", oStage.m_fSpeed));

    // Each starter once at the finish, or out of the race injured.
    for (const auto& poCyclist : oRace.m_fn_roGetCyclists())
    {
        // A rider missing from the map gets 0 here, which is right for an injured one and a fault
        // for the others. A count of 2 is a fault for both.
        const int iCount = mapRecorded[poCyclist->m_iID];
        if (poCyclist->m_iInjured != 0 ? iCount != 0 : iCount != 1)
            oStage.m_vecFaults.push_back(Basic_fnFormat("cyclist %d recorded %d times at the finish (injured %d)", poCyclist->m_iID,
                                                        iCount, poCyclist->m_iInjured));
        oStage.m_iPunctures += poCyclist->m_iPuncture;
        oStage.m_iFalls += poCyclist->m_iFell;
        oStage.m_iInjured += poCyclist->m_iInjured;
        oStage.m_iBreakAwaySize += poCyclist->m_iInBreakAway;
    }
    for (const IRS2_CSprint* poCheckpoint : {static_cast<const IRS2_CSprint*>(poSprint), static_cast<const IRS2_CSprint*>(poClimb)})
    {
        std::set<int> setSeen;
        // Missing riders are no fault at the sprint or the climb; a rider who appears there a
        // second time is.
        for (int i = 0; i < poCheckpoint->m_fn_iGetNumCyclistRecorded(); ++i)
            if (!setSeen.insert(poCheckpoint->m_fn_iGetCyclistID(i)).second)
                oStage.m_vecFaults.push_back(Basic_fnFormat("cyclist %d recorded twice at a checkpoint", poCheckpoint->m_fn_iGetCyclistID(i)));
    }
    for (const auto& poGroup : oRace.m_fn_roGetGroups())
        if (!std::isfinite(poGroup->m_fTime))
            oStage.m_vecFaults.push_back("group " + poGroup->m_strName + " has no finite time");
    // Everything below reads the first and last finisher, so an empty list has to end the method
    // here.
    if (oStage.m_vecFinish.empty())
    {
        oStage.m_vecFaults.push_back("nobody finished");
        return oStage;
    }

    const IRS2_SSimulationOutcome& roOutcome = oRace.m_fn_roGetOutcome();
    const float fWinnerTime = oStage.m_vecFinish.front().second;
    oStage.m_iWinner = oStage.m_vecFinish.front().first;
    for (const SRider* poRider : _vecRiders)
        if (poRider->m_iID == oStage.m_iWinner)
            oStage.m_iWinnerType = poRider->m_iType;
    // The winner is measured against this stage's starters, not the whole world. Puncheurs get a
    // wider circle, the 15 best instead of 10, and one winner can belong to several circles.
    oStage.m_bWinnerTopClimber = fnBest(vecMountain, 10).count(oStage.m_iWinner) != 0;
    oStage.m_bWinnerTopSprinter = fnBest(vecSprint, 10).count(oStage.m_iWinner) != 0;
    oStage.m_bWinnerTopPuncheur = fnBest(vecHill, 15).count(oStage.m_iWinner) != 0;
    oStage.m_bWinnerTopCobble = fnBest(vecCobble, 10).count(oStage.m_iWinner) != 0;
    // Comparing floats for equality works here: equal milliseconds divided by the same 1000 give
    // the same float, so riders recorded with one time are counted together.
    oStage.m_iWinnerGroupSize = static_cast<int>(std::count_if(oStage.m_vecFinish.begin(), oStage.m_vecFinish.end(),
                                                               [&](const auto& _roEntry) { return _roEntry.second == fWinnerTime; }));
    // Index 9 is the tenth finisher. With fewer than ten the field keeps its initial value, and
    // the summary counts gaps from 0 upwards.
    if (oStage.m_vecFinish.size() >= 10)
        oStage.m_fTenthGap = oStage.m_vecFinish[9].second - fWinnerTime;
    oStage.m_fLastGap = oStage.m_vecFinish.back().second - fWinnerTime;
    oStage.m_bBreakAwaySuccess = !roOutcome.m_bBreakAwayCaught;
    // Success needs a group of punchers that existed and was not caught; a stage without one
    // counts as no success.
    oStage.m_bPunchersSuccess = !roOutcome.m_bNoPunchers && !roOutcome.m_bPunchersCaught;
    for (const auto& poGroup : oRace.m_fn_roGetGroups())
    {
        // The lead is the first time of the race minus the group's time, so a group ahead gives a
        // positive value. Of several breakaway groups that still hold riders, the largest lead
        // counts.
        if (poGroup->m_iKind == eSimulatedGroup_BreakAway && poGroup->m_fn_iGetNumCyclists() > 0)
            oStage.m_fBreakAwayLead = std::max(oStage.m_fBreakAwayLead, oRace.m_fn_fGetFirstTime() - poGroup->m_fTime);
        // This group is recognised by its name, not by its kind, so the text must match the one
        // the race gives it.
        if (poGroup->m_strName == "Grupetto" && poGroup->m_fn_iGetNumCyclists() > 0)
            oStage.m_fGrupettoGap = poGroup->m_fTime - fWinnerTime;
    }
    if (oStage.m_fBreakAwayLead < 0.0f || oStage.m_fBreakAwayLead > 900.0f)
        oStage.m_vecFaults.push_back(Basic_fnFormat("breakaway lead %.0f s", oStage.m_fBreakAwayLead));
    return oStage;
}

// ---- statistics ----

void Vzsc_SSummary::m_fn_vAdd(const Vzsc_SStage& _roStage)
{
    // Stages that failed raise the stage and fault counts but stop before m_iNumSimulated, the
    // number the means are divided by. All faults are counted, while the texts of the first ten
    // are kept for the report.
    ++m_iNumStages;
    m_iFaults += static_cast<int>(_roStage.m_vecFaults.size());
    for (const std::string& strFault : _roStage.m_vecFaults)
        if (m_vecFaults.size() < 10)
            m_vecFaults.push_back(strFault);
    if (!_roStage.m_bSimulated || _roStage.m_vecFinish.empty())
        return;
    ++m_iNumSimulated;
    if (_roStage.m_iWinnerType > 0 && _roStage.m_iWinnerType < Vzsc_eType_Count)
        ++m_aiWinsByType[static_cast<std::size_t>(_roStage.m_iWinnerType)];
    m_iTopClimberWins += _roStage.m_bWinnerTopClimber;
    m_iTopSprinterWins += _roStage.m_bWinnerTopSprinter;
    m_iTopPuncheurWins += _roStage.m_bWinnerTopPuncheur;
    m_iTopCobbleWins += _roStage.m_bWinnerTopCobble;
    // Doubling the group avoids the rounding of an integer half: of 149 finishers a group of 75
    // counts (150 >= 149) and one of 74 does not (148).
    m_iWinnerGroupHalf += 2 * _roStage.m_iWinnerGroupSize >= _roStage.m_iNumFinishers;
    m_dSpeedSum += _roStage.m_fSpeed;
    m_dMadeUnevenSum += _roStage.m_fMadeUneven;
    m_fSpeedMin = std::min(m_fSpeedMin, _roStage.m_fSpeed);
    m_fSpeedMax = std::max(m_fSpeedMax, _roStage.m_fSpeed);
    // The lead enters the sum and the maximum for successful breakaways alone, so the report
    // divides it by their number and not by the number of stages.
    if (_roStage.m_bBreakAwaySuccess)
    {
        ++m_iBreakAwaySuccesses;
        m_dBreakAwayLeadSum += _roStage.m_fBreakAwayLead;
        m_fBreakAwayLeadMax = std::max(m_fBreakAwayLeadMax, _roStage.m_fBreakAwayLead);
    }
    m_iPunchersSuccesses += _roStage.m_bPunchersSuccess;
    m_dBreakAwaySizeSum += _roStage.m_iBreakAwaySize;
    if (_roStage.m_fTenthGap >= 0.0f)
    {
        ++m_iTenthGapCounted;
        m_dTenthGapSum += _roStage.m_fTenthGap;
        m_iTenthGapIn20sTo8min += _roStage.m_fTenthGap >= 20.0f && _roStage.m_fTenthGap <= 480.0f;
    }
    m_fLastGapMax = std::max(m_fLastGapMax, _roStage.m_fLastGap);
    m_dLastGapSum += _roStage.m_fLastGap;
    // A negative gap marks a stage without such a group. It is left out of the sum and the 15 to
    // 40 minute count (900 to 2400 s), so both refer to the stages that had one.
    if (_roStage.m_fGrupettoGap >= 0.0f)
    {
        ++m_iGrupettos;
        m_dGrupettoGapSum += _roStage.m_fGrupettoGap;
        m_iGrupettoIn15To40min += _roStage.m_fGrupettoGap >= 900.0f && _roStage.m_fGrupettoGap <= 2400.0f;
    }
    m_dIncidentsSum += _roStage.m_iPunctures + _roStage.m_iFalls;
    m_dInjuredSum += _roStage.m_iInjured;
    m_dWithdrawnSum += static_cast<double>(_roStage.m_vecWithdrawn.size());
}

std::string Vzsc_SSummary::m_fn_strReport(const char* _szTitle) const
{
    // Indexed by the rider type's id, so the order must follow the ids. Id 0 has a placeholder
    // that is not printed, as the loop below starts at 1.
    static const char* const s_aszTypes[Vzsc_eType_Count] = {"?", "stage-race", "climber", "time-trial", "sprinter",
                                                             "puncheur", "cobble", "baroudeur"};
    // Falls back to 1 when nothing was simulated: the sums are then 0 and the means print as 0
    // instead of dividing by zero. Figures with their own counter, such as the tenth gap, test
    // that counter separately.
    const double n = m_iNumSimulated > 0 ? m_iNumSimulated : 1;
    std::string strText = Basic_fnFormat("== %s: %d stages, %d simulated, %d faults\n", _szTitle, m_iNumStages, m_iNumSimulated, m_iFaults);
    strText += "  winners by type:";
    for (int t = 1; t < Vzsc_eType_Count; ++t)
        strText += Basic_fnFormat(" %s %.1f%%", s_aszTypes[t], m_fn_dShare(m_aiWinsByType[static_cast<std::size_t>(t)]));
    strText += "\n";
    strText += Basic_fnFormat("  winner among the 10 best climbers %.1f%%, sprinters %.1f%%, cobble riders %.1f%%; 15 best puncheurs %.1f%%\n",
                              m_fn_dShare(m_iTopClimberWins), m_fn_dShare(m_iTopSprinterWins), m_fn_dShare(m_iTopCobbleWins),
                              m_fn_dShare(m_iTopPuncheurWins));
    strText += Basic_fnFormat("  winner's group holds half the finishers: %.1f%%\n", m_fn_dShare(m_iWinnerGroupHalf));
    strText += Basic_fnFormat("  speed: mean %.2f km/h, %.2f to %.2f; total climb of the stage files: mean %.0f m\n", m_dSpeedSum / n,
                              m_fSpeedMin, m_fSpeedMax, m_dMadeUnevenSum / n);
    strText += Basic_fnFormat("  breakaway: success %.1f%%, mean size %.1f, mean lead when it succeeds %.0f s (max %.0f s); punchers succeed %.1f%%\n",
                              m_fn_dShare(m_iBreakAwaySuccesses), m_dBreakAwaySizeSum / n,
                              m_iBreakAwaySuccesses > 0 ? m_dBreakAwayLeadSum / m_iBreakAwaySuccesses : 0.0, m_fBreakAwayLeadMax,
                              m_fn_dShare(m_iPunchersSuccesses));
    strText += Basic_fnFormat("  10th finisher: mean %.0f s behind, 20 s to 8 min in %.1f%%\n",
                              m_iTenthGapCounted > 0 ? m_dTenthGapSum / m_iTenthGapCounted : 0.0,
                              m_iTenthGapCounted > 0 ? 100.0 * m_iTenthGapIn20sTo8min / m_iTenthGapCounted : 0.0);
    strText += Basic_fnFormat("  last finisher: mean %.0f s behind, max %.0f s\n", m_dLastGapSum / n, m_fLastGapMax);
    strText += Basic_fnFormat("  grupetto in %.1f%%: mean %.0f s behind, 15 to 40 min in %.1f%% of them\n", m_fn_dShare(m_iGrupettos),
                              m_iGrupettos > 0 ? m_dGrupettoGapSum / m_iGrupettos : 0.0,
                              m_iGrupettos > 0 ? 100.0 * m_iGrupettoIn15To40min / m_iGrupettos : 0.0);
    strText += Basic_fnFormat("  per stage: %.2f incidents, %.2f injured, %.2f withdrawn\n", m_dIncidentsSum / n, m_dInjuredSum / n,
                              m_dWithdrawnSum / n);
    for (const std::string& strFault : m_vecFaults)
        strText += "  fault: " + strFault + "\n";
    return strText;
}
