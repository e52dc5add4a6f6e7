// The full simulation of a road stage: its libraries and formulas, and the flow of the stage
// from the breakaway to the finish.
#include "race/quicksim/SimulatedRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Saturate.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/checkpoints/SprintList.h"
#include "race/quicksim/CheckpointCyclist.h"
#include "race/quicksim/GeneralClassificationRace.h"
#include "race/quicksim/SimulatedFeedback.h"
#include "race/quicksim/SimulationStatus.h"
#include "race/quicksim/XmlFunctionLib.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "stage/StageData.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The time gap and the stage number that choose between the alternatives of a formula.
constexpr float SIMRACE_GAP_LIMIT = 10.0f;
// This is compared with the number of the stage being run, not with how many stages the race has.
// Stage 10 still takes the LessThan10Stages formulas and stage 11 is the first to take
// MoreThan10Stages.
constexpr int SIMRACE_SHORT_RACE_STAGES = 10;

// Indexed directly by the stage rule type, so the order here must follow the eAIRuleType_Stage
// values. The constructor checks the range before this table is read.
const char* const g_aszKeywords[] = {"Flat", "Hill", "Mountain", "Cobble_Flat", "Cobble_Hill"};
// Same order as ELib, since the loading loop uses one index for this table, the member names below
// and m_apoLibs. The Hill keyword with entry 3 gives GamePlay\Simu\Hill_Peloton.xml.
const char* const g_aszLibFiles[IRS2_CSimulatedRace::eLib_Count] = {"Main", "BreakAway", "Punchers", "Peloton", "Events"};
// Used only as the label of the report when a library fails to load, so that the report tells
// which one it was.
const char* const g_aszLibMembers[IRS2_CSimulatedRace::eLib_Count] = {"m_poMainLib", "m_poBreakAwayLib", "m_poPunchersLib",
                                                                      "m_poPelotonLib", "m_poEventsLib"};

// The name of a formula given by alternatives: by the time gap, the length of the race, or
// one-day against stage races.
enum EChoice
{
    // The name in the table is already complete and is looked up as it stands.
    eChoice_None,
    // Adds GapLessThan10 or GapMoreThan10 according to the time gap of the stage.
    eChoice_Gap,
    // Adds Classic for a one-day race, otherwise a suffix chosen by the stage number.
    eChoice_Stages,
    // Same suffixes as eChoice_Stages, but the row is skipped altogether in a one-day race.
    eChoice_Shirt,
    // Adds Classic for a one-day race and Race for any stage race, whatever the stage number.
    eChoice_Group1,
};

// One row ties a slot of m_apoFormulas to the library that holds the formula and to its name
// there. A new formula needs a row here, because m_fn_vLoadFormulas fills only the slots it finds
// in the table.
struct SFormula
{
    // The slot, not the name, identifies a formula: NumCyclists exists in both the BreakAway and
    // the Punchers library and fills two different slots.
    IRS2_CSimulatedRace::EFormula m_eSlot;
    IRS2_CSimulatedRace::ELib m_eLib;
    // The suffix is glued on with no separator, so the stem must carry its own underscore where
    // the XML name has one: "PuncherForce_" becomes PuncherForce_GapLessThan10, while
    // "Leaders_Charac" becomes Leaders_CharacGapLessThan10.
    const char* m_szName; // the stem of a name given by alternatives
    EChoice m_eChoice;
};

using R = IRS2_CSimulatedRace;
// In lookup order, library by library.
const SFormula g_aoFormulas[] = {
    {R::eFormula_AverageSpeed, R::eLib_Main, "AverageSpeed", eChoice_None},
    {R::eFormula_PreClassification, R::eLib_Main, "PreClassification", eChoice_None},
    {R::eFormula_ClassificationStage, R::eLib_Main, "Classification_Stage", eChoice_None},
    {R::eFormula_PreClassificationSmallGroups, R::eLib_Main, "PreClassification_SmallGroups_", eChoice_Gap},
    {R::eFormula_ClassificationSprint, R::eLib_Main, "Classification_Sprint_", eChoice_Gap},
    {R::eFormula_BaroudeurIA, R::eLib_Main, "BaroudeurIA", eChoice_None},
    {R::eFormula_BreakAwayStartInPercent, R::eLib_Main, "BreakAwayStartInPercent", eChoice_None},
    {R::eFormula_BreakAwayEndInPercent, R::eLib_Main, "BreakAwayEndInPercent", eChoice_None},
    {R::eFormula_ClassificationFlatCheckpoint, R::eLib_Main, "Classification_FlatCheckpoint", eChoice_None},
    {R::eFormula_ClassificationMountainCheckpoint, R::eLib_Main, "Classification_MountainCheckpoint", eChoice_None},
    {R::eFormula_BreakAwayNumCyclists, R::eLib_BreakAway, "NumCyclists", eChoice_None},
    {R::eFormula_OtherCyclists, R::eLib_BreakAway, "OtherCyclists", eChoice_None},
    {R::eFormula_GoodCyclists, R::eLib_BreakAway, "GoodCyclists", eChoice_None},
    {R::eFormula_TeamateValue, R::eLib_BreakAway, "TeamateValue", eChoice_None},
    {R::eFormula_ProbaBase, R::eLib_BreakAway, "ProbaBase_", eChoice_Stages},
    {R::eFormula_TeamateWork, R::eLib_BreakAway, "TeamateWork_", eChoice_Stages},
    {R::eFormula_ProbaBaseToKeepLeaderShirt, R::eLib_BreakAway, "ProbaBaseToKeepLeaderShirt_", eChoice_Shirt},
    {R::eFormula_TeamateWorkToKeepLeaderShirt, R::eLib_BreakAway, "TeamateWorkToKeepLeaderShirt_", eChoice_Shirt},
    {R::eFormula_BreakAwaySplitProbability, R::eLib_BreakAway, "BreakAwaySplitProbability", eChoice_None},
    {R::eFormula_MaxTimeFromWhichLeaderShirtCantBeTaken, R::eLib_BreakAway, "MaxTimeFromWhichLeaderShirtCantBeTaken", eChoice_None},
    {R::eFormula_DifferenceGroup1, R::eLib_BreakAway, "DifferenceWithPelotonInSeconds_Group1_", eChoice_Group1},
    {R::eFormula_DifferenceGroup2, R::eLib_BreakAway, "DifferenceWithPelotonInSeconds_Group2", eChoice_None},
    {R::eFormula_DifferenceGroup3, R::eLib_BreakAway, "DifferenceWithPelotonInSeconds_Group3", eChoice_None},
    {R::eFormula_DifferenceShirtTakenGroup1, R::eLib_BreakAway, "DifferenceWithPelotonInSeconds_LeaderShirtTaken_Group1", eChoice_None},
    {R::eFormula_DifferenceShirtTakenGroup2, R::eLib_BreakAway, "DifferenceWithPelotonInSeconds_LeaderShirtTaken_Group2", eChoice_None},
    {R::eFormula_DifferenceShirtTakenGroup3, R::eLib_BreakAway, "DifferenceWithPelotonInSeconds_LeaderShirtTaken_Group3", eChoice_None},
    {R::eFormula_ModifSprint, R::eLib_BreakAway, "ModifSprint", eChoice_None},
    {R::eFormula_PunchersNumCyclists, R::eLib_Punchers, "NumCyclists", eChoice_None},
    {R::eFormula_PunchersLeaders, R::eLib_Punchers, "Leaders", eChoice_None},
    {R::eFormula_PunchersBaroudeurs, R::eLib_Punchers, "Baroudeurs", eChoice_None},
    {R::eFormula_PunchersLeadersCharac, R::eLib_Punchers, "Leaders_Charac", eChoice_Gap},
    {R::eFormula_PunchersBaroudeursCharac, R::eLib_Punchers, "Baroudeurs_Charac", eChoice_Gap},
    {R::eFormula_PuncherForce, R::eLib_Punchers, "PuncherForce_", eChoice_Gap},
    {R::eFormula_PuncherSuccessProba, R::eLib_Punchers, "PuncherSuccessProba", eChoice_None},
    {R::eFormula_PunchersDifference, R::eLib_Punchers, "DifferenceWithPelotonInSeconds", eChoice_None},
    {R::eFormula_ModifOnPreClassification, R::eLib_Peloton, "ModifOnPreClassification", eChoice_None},
    {R::eFormula_ModifOnClassificationStage, R::eLib_Peloton, "ModifOnClassificationStage", eChoice_None},
    {R::eFormula_FractionInGrupetto, R::eLib_Peloton, "FractionInGrupetto", eChoice_None},
    {R::eFormula_TimeDiffGrupettoInSec, R::eLib_Peloton, "TimeDiffGrupettoInSec", eChoice_None},
    {R::eFormula_FractionInFirstGroup, R::eLib_Peloton, "FractionInFirstGroup", eChoice_None},
    {R::eFormula_NumGroups, R::eLib_Peloton, "NumGroups", eChoice_None},
    {R::eFormula_MinScoreDifferenceToCreateNewSmallGroup, R::eLib_Peloton, "MinScoreDifferenceToCreateNewSmallGroup", eChoice_None},
    {R::eFormula_TimeDiffInterGroupSelector, R::eLib_Peloton, "TimeDiffInterGroupSelector", eChoice_None},
    {R::eFormula_TimeDiffInterGroupInSec1, R::eLib_Peloton, "TimeDiffInterGroupInSec1", eChoice_None},
    {R::eFormula_TimeDiffInterGroupInSec2, R::eLib_Peloton, "TimeDiffInterGroupInSec2", eChoice_None},
    {R::eFormula_TimeDiffInterGroupInSec3, R::eLib_Peloton, "TimeDiffInterGroupInSec3", eChoice_None},
    {R::eFormula_TimeDiffGroupGroupSelector, R::eLib_Peloton, "TimeDiffGroupGroupSelector", eChoice_None},
    {R::eFormula_TimeDiffGroupGroupInSec1, R::eLib_Peloton, "TimeDiffGroupGroupInSec1", eChoice_None},
    {R::eFormula_TimeDiffGroupGroupInSec2, R::eLib_Peloton, "TimeDiffGroupGroupInSec2", eChoice_None},
    {R::eFormula_TimeDiffGroupGroupInSec3, R::eLib_Peloton, "TimeDiffGroupGroupInSec3", eChoice_None},
    {R::eFormula_ModifSprintMassif, R::eLib_Peloton, "ModifSprintMassif", eChoice_None},
    {R::eFormula_ModifSprintIndiv, R::eLib_Peloton, "ModifSprintIndiv", eChoice_None},
    {R::eFormula_PoissonPilote, R::eLib_Peloton, "PoissonPilote", eChoice_None},
    {R::eFormula_NumEvents, R::eLib_Events, "NumEvents", eChoice_None},
    {R::eFormula_EventType, R::eLib_Events, "EventType", eChoice_None},
    {R::eFormula_IsCyclistInjured, R::eLib_Events, "IsCyclistInjured", eChoice_None},
    {R::eFormula_ProbaToWithdrawInTour, R::eLib_Events, "ProbaToWithdrawInTour", eChoice_None},
};

// Reads a text cell by row key and turns a null result into an empty string, so callers can test
// the first character or build a std::string without a null check.
const char* fnText(DBS_CDatabaseData& _roDatabase, int _iColumn, int _iKey)
{
    const char* szText = DBS_CAccessor(&_roDatabase, _iColumn).szGet(EROW_Key, _iKey);
    return szText != nullptr ? szText : "";
}

} // namespace

// Returns an empty string when there is no database or the stage names no file, and callers must
// test for that before loading. A stage whose cell holds "a.xml" gives "./TQ_Stages/a.xml".
std::string fn_szGetStageFilePath(DBS_CDatabaseData* _poDatabase, int _iStageID)
{
    if (_poDatabase == nullptr)
        return std::string();
    const char* szFile = fnText(*_poDatabase, STA_stage_gene_sz_stage_xml, _iStageID);
    if (szFile[0] == '\0')
        return std::string();
    return Basic_fnFormat("./TQ_Stages/%s", szFile);
}

// Makes a text usable as one part of a file name by replacing characters one for one, so the
// length never changes. Null gives an empty string. For example "A/B: ..x" becomes "A_B_ __x".
std::string IRS2_fnSafeFileNamePart(const char* _szName)
{
    std::string strName = _szName != nullptr ? _szName : "";
    // The cast to unsigned char matters for accented letters: where char is signed, bytes from
    // 0x80 up are negative and would otherwise pass the test for control characters and be
    // replaced.
    for (char& rcChar : strName)
        if (static_cast<unsigned char>(rcChar) < 0x20 || rcChar == 0x7f || rcChar == '/' || rcChar == '\\' || rcChar == ':')
            rcChar = '_';
    // Runs after the single characters are replaced and breaks up each pair of dots, while a lone
    // dot is kept: "..." becomes "__.". Searching again from the same position is enough, as the
    // replacement holds no dot.
    for (std::size_t uiAt = strName.find(".."); uiAt != std::string::npos; uiAt = strName.find("..", uiAt))
        strName.replace(uiAt, 2, "__");
    return strName;
}

// ---- construction ----

IRS2_CSimulatedRace::IRS2_CSimulatedRace(int _iStageRuleType, int _iStageID, IRS2_CSprintList* _poCheckpoints,
                                         const IRS2_CCheckpointCyclist* _aoEntries, int _iNumCyclists)
    : m_iStageRuleType(_iStageRuleType),
      m_iStageID(_iStageID),
      m_iNumCyclists(std::clamp(_iNumCyclists, 0, IRS2_QUICKSIM_MAX_CYCLISTS)),
      m_poCheckpoints(_poCheckpoints),
      m_aoEntries(_aoEntries)
{
    // Everything below reads through this pointer. Without a database the object is still
    // constructed, but with m_bInitOk at 0, which makes m_fn_vSimulate refuse to run.
    m_poDatabase = RegFire0(fn_poEvent_GetDatabase());
    if (!VZ_CHECK(m_poDatabase != nullptr, "no game database for the simulation"))
    {
        m_bInitOk = 0;
        return;
    }
    // Must come before the formulas are loaded, because the time gap, the stage number and the
    // one-day flag read here decide which formula names are looked up.
    m_fn_vReadStage();
    // Guards the direct indexing of g_aszKeywords in m_fn_vLoadLibraries.
    if (!VZ_CHECK(_iStageRuleType >= eAIRuleType_Stage_Flat && _iStageRuleType <= eAIRuleType_Stage_Cobble_Hill,
                  "_eAIRuleType est invalide dans la cr\xe9" "ation de la simulation"))
    {
        m_bInitOk = 0;
        return;
    }
    m_fn_vLoadLibraries(_iStageRuleType);
    // Formulas are looked up inside the libraries, so this is skipped as soon as one library
    // failed. Otherwise each formula of a library that was not loaded would be reported as well.
    if (m_bInitOk != 0)
        m_fn_vLoadFormulas();
}

IRS2_CSimulatedRace::~IRS2_CSimulatedRace() = default;

// Copies the stage and race data that the simulation needs into members. The race ID comes from
// the stage row, so it has to be read before the fields of the race.
void IRS2_CSimulatedRace::m_fn_vReadStage()
{
    DBS_CDatabaseData& roDatabase = *m_poDatabase;
    m_fLength = DBS_CAccessor(&roDatabase, STA_stage_gene_f_length).fGet(EROW_Key, m_iStageID);
    // A bad length is reported and then brought into range rather than stopping the simulation.
    // NaN is handled apart because std::clamp would hand it back unchanged; it becomes 0, as a
    // negative length does, and an infinite one becomes the maximum.
    if (!VZ_CHECK(Basic_fnIsFiniteIn(m_fLength, 0.0, IRS2_QUICKSIM_MAX_STAGE_KM),
                  Basic_fnFormat("STA_stage row %d, gene_f_length: %g is not a stage length of 0 to %g km", m_iStageID,
                                 static_cast<double>(m_fLength), IRS2_QUICKSIM_MAX_STAGE_KM)))
        m_fLength = std::isnan(m_fLength) ? 0.0f : std::clamp(m_fLength, 0.0f, static_cast<float>(IRS2_QUICKSIM_MAX_STAGE_KM));
    m_iStageNumber = DBS_CAccessor(&roDatabase, STA_stage_gene_i_stage_number).iGet(EROW_Key, m_iStageID);
    m_fTimeGap = DBS_CAccessor(&roDatabase, STA_stage_gene_f_time_gap).fGet(EROW_Key, m_iStageID);
    m_iRaceID = DBS_CAccessor(&roDatabase, STA_stage_fkIDrace).iGet(EROW_Key, m_iStageID);
    // A race counts as one-day when its first and last stage are the same row. The number of
    // stages stored in the race is not used for this.
    m_iOneDay = DBS_CAccessor(&roDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, m_iRaceID) ==
                        DBS_CAccessor(&roDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, m_iRaceID)
                    ? 1
                    : 0;
    m_iTypeTour = DBS_CAccessor(&roDatabase, STA_race_fkIDtype_tour).iGet(EROW_Key, m_iRaceID);
    m_iNumStages = DBS_CAccessor(&roDatabase, STA_race_gene_i_num_stages).iGet(EROW_Key, m_iRaceID);
    m_iRaceCountry = DBS_CAccessor(&roDatabase, STA_race_fkIDcountry).iGet(EROW_Key, m_iRaceID);
    // The one-day test comes first, so the query is not made for a one-day race and the flag is
    // false there.
    m_bFinalDecisive = m_iOneDay == 0 && IRS2_fnIsFinalDecisiveStage(&roDatabase, m_iStageID);
    // The name is kept unchanged for messages; only the copy put in the log path is cleaned. Race
    // "Tour", stage number 3 and name "A/B" give Gameplay\Log\Simu__Tour_3_A_B.
    m_strStageName = fnText(roDatabase, STA_stage_gene_sz_name, m_iStageID);
    // The names come from the database: they must not lead the log out of its folder.
    m_strLogName = std::string("Gameplay\\Log\\Simu__") +
                   IRS2_fnSafeFileNamePart(fnText(roDatabase, STA_race_gene_sz_name, m_iRaceID)) + "_" +
                   Basic_fnFormat("%d_", m_iStageNumber) + IRS2_fnSafeFileNamePart(m_strStageName.c_str());
}

// Loads the five libraries for one type of stage and stops at the first failure, leaving the later
// slots unfilled and m_bInitOk at 0.
void IRS2_CSimulatedRace::m_fn_vLoadLibraries(int _iStageRuleType)
{
    const char* szKeyword = g_aszKeywords[_iStageRuleType];
    for (int l = 0; l < eLib_Count; ++l)
    {
        const std::string strPath = Basic_fnFormat("GamePlay\\Simu\\%s_%s.xml", szKeyword, g_aszLibFiles[l]);
        auto poLib = std::make_unique<XmlFunctionLib>(1);
        if (!poLib->m_fn_bLoadFile(strPath.c_str()))
        {
            VZ_REPORT(g_aszLibMembers[l],
                      Basic_fnFormat("Le fichier de simu %s n'a pas pu \xeatre charg\xe9", strPath.c_str()));
            m_bInitOk = 0;
            return;
        }
        // The library is stored only after it has loaded, so a failed one is released on return
        // and never reaches m_apoLibs.
        m_apoLibs[l] = std::move(poLib);
    }
}

// Builds each formula's final name from the table and stores the function found in its slot. The
// loop does not stop at a missing formula, so one run reports every name that could not be found.
void IRS2_CSimulatedRace::m_fn_vLoadFormulas()
{
    // Strictly below the limit: a gap of 9.9 takes GapLessThan10, while a gap of exactly 10 takes
    // GapMoreThan10. m_fn_vSimulate splits at the same point when it decides on the punchers.
    const bool bGapBelow = m_fTimeGap < SIMRACE_GAP_LIMIT;
    // The one-day test wins over the stage number, so Classic is taken there whatever number the
    // stage carries.
    const char* szStages =
        m_iOneDay != 0 ? "Classic" : (m_iStageNumber > SIMRACE_SHORT_RACE_STAGES ? "MoreThan10Stages" : "LessThan10Stages");
    for (const SFormula& roFormula : g_aoFormulas)
    {
        std::string strName = roFormula.m_szName;
        switch (roFormula.m_eChoice)
        {
        case eChoice_Gap: strName += bGapBelow ? "GapLessThan10" : "GapMoreThan10"; break;
        case eChoice_Stages: strName += szStages; break;
        // Skipping the row stores no function in the two shirt slots, so code that evaluates them
        // must first make sure that the race has several stages.
        case eChoice_Shirt:
            // A one-day race has no leader's shirt to keep.
            if (m_iOneDay != 0)
                continue;
            // Classic cannot occur here because one-day races have already left, so only the two
            // suffixes chosen by the stage number are possible.
            strName += szStages;
            break;
        case eChoice_Group1: strName += m_iOneDay != 0 ? "Classic" : "Race"; break;
        case eChoice_None: break;
        }
        m_apoFormulas[roFormula.m_eSlot] = m_fn_poLoadFunction(m_apoLibs[roFormula.m_eLib].get(), strName.c_str());
    }
}

// Accepts a null library and treats it like a missing formula: the name is reported, m_bInitOk
// drops to 0 and null is returned. As m_fn_vSimulate does not start in that state, it can call its
// formulas without testing them.
XmlFunction* IRS2_CSimulatedRace::m_fn_poLoadFunction(XmlFunctionLib* _poLib, const char* _szName)
{
    XmlFunction* poFunction = _poLib != nullptr ? _poLib->m_fn_poGetFunction(_szName) : nullptr;
    if (poFunction == nullptr)
    {
        VZ_REPORT("pFunction", Basic_fnFormat("function %s n'a pu \xeatre charg\xe9" "e", _szName));
        m_bInitOk = 0;
    }
    return poFunction;
}

// ---- the log ----

void IRS2_CSimulatedRace::m_fn_vLogScoredList(const char* _szTitle,
                                              const std::vector<std::pair<IRS2_CSimulatedCyclistBase*, float>>& _roList)
{
    // Leaves early so that the list is not walked for nothing when logging is off.
    if (!m_fn_bIsLogOn())
        return;
    IRS2_SIMLOG(*this, "--- %s ---", _szTitle);
    for (const auto& [poCyclist, fScore] : _roList)
        IRS2_SIMLOG(*this, "%.2f : %s", fScore, poCyclist->m_szName);
    IRS2_SIMLOG(*this, "------------------------");
}

// ---- the stage ----

float IRS2_CSimulatedRace::m_fn_fDraw()
{
    // Callers compare this draw with a probability by "draw < probability". A draw of 0.45 against
    // 0.60 means the event happens and 0.70 means it does not; a probability of 0 or less can
    // never succeed.
    return fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f);
}

// Takes the team of the first user row, or 0 when the user table is empty.
int IRS2_CSimulatedRace::m_fn_iGetPlayerTeam() const
{
    DBS_CAccessor oPlayerTeam(m_poDatabase, GAM_user_fkIDteam);
    return oPlayerTeam.GetNumRows() > 0 ? oPlayerTeam.iGet(EROW_Index, 0) : 0;
}

// Ownership of the group passes to m_vecGroups here, so the caller must not delete it, but may go
// on using its pointer while the group stays in the list. A null name keeps the name the group
// already has.
void IRS2_CSimulatedRace::m_fn_vAppendGroup(IRS2_CSimulatedGroup* _poGroup, const char* _szName)
{
    if (_szName != nullptr)
        _poGroup->m_strName = _szName;
    m_vecGroups.emplace_back(_poGroup);
}

// Puts the time gap and the climb of the stage into the three libraries whose formulas are given
// them. It writes to the loaded libraries, so it must run after a successful construction and
// before those formulas are evaluated.
void IRS2_CSimulatedRace::m_fn_vWriteStageVariables()
{
    const std::string strPath = fn_szGetStageFilePath(m_poDatabase, m_iStageID);
    const CStageData* poStage = strPath.empty() ? nullptr : StageBuilder_GetStageData(strPath.c_str());
    // A stage with no file, or whose data cannot be obtained, is treated as having no climb at
    // all.
    m_fMadeUneven = poStage != nullptr ? poStage->fnGetTotalClimb() : 0.0f;
    for (const ELib eLib : {eLib_BreakAway, eLib_Peloton, eLib_Punchers})
    {
        *m_apoLibs[eLib]->m_fn_pfGetVariable("Gap") = m_fTimeGap;
        *m_apoLibs[eLib]->m_fn_pfGetVariable("MadeUneven") = m_fMadeUneven;
    }
}

// Makes sure that the player's riders have their status rows for this race. It must run before
// m_fn_vCreateCyclists, which links each of these riders to his row.
void IRS2_CSimulatedRace::m_fn_vCheckRaceStatus()
{
    DBS_CDatabaseData& roDatabase = *m_poDatabase;
    const int iPlayerTeam = m_fn_iGetPlayerTeam();
    DBS_CAccessor oTeam(&roDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oRace(&roDatabase, DYN_race_status_fkIDrace);
    DBS_CAccessor oCyclist(&roDatabase, DYN_race_status_fkIDcyclist);
    DBS_CAccessor oID(&roDatabase, DYN_race_status_ID);
    const int iNumRows = oRace.GetNumRows();
    std::vector<int> vecCyclists;
    // An empty status table is invalid from the start, whoever takes part.
    bool bValid = iNumRows > 0;
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        const IRS2_CAbstractCyclist* poCyclist = m_aoEntries[i].m_poInRaceServerCyclist;
        // Empty entries and riders of other teams need no status row here.
        if (poCyclist == nullptr || oTeam.iGet(EROW_Key, poCyclist->m_fn_iGetID()) != iPlayerTeam)
            continue;
        const int iID = poCyclist->m_fn_iGetID();
        vecCyclists.push_back(iID);
        bool bFound = false;
        for (int r = 0; r < iNumRows && !bFound; ++r)
            bFound = oRace.iGet(EROW_Index, r) == m_iRaceID && oCyclist.iGet(EROW_Index, r) == iID &&
                     oID.iGet(EROW_Index, r) > 0;
        // One rider without a row makes the whole team invalid, even if the others have theirs.
        bValid = bValid && bFound;
    }
    // With no rider of the player in the race there is nothing to complete, even when the table is
    // empty.
    if (vecCyclists.empty() || bValid)
        return;
    VZ_REPORT("falsex", "DYN_race_status non valide... \nAssert normal lorsqu'on simule sans passer par le wizard pr\xe9-course");
    // The full list of the player's riders is passed, not just those whose row was missing.
    SimulationDefaultStatusAndOrders(m_iRaceID, iPlayerTeam, vecCyclists, &roDatabase);
}

// Builds one simulated rider per filled entry. The player's riders get the derived class with
// their race status and join _roPlayerTeam; the others get the base class and are grouped by team
// ID in _mapTeams. m_vecSimulatedCyclists owns them all, and the teams only point to them.
void IRS2_CSimulatedRace::m_fn_vCreateCyclists(CSimulatedPlayerTeam& _roPlayerTeam, std::map<int, CSimulatedTeam>& _mapTeams)
{
    DBS_CDatabaseData& roDatabase = *m_poDatabase;
    DBS_CAccessor oTeam(&roDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oRace(&roDatabase, DYN_race_status_fkIDrace);
    DBS_CAccessor oCyclist(&roDatabase, DYN_race_status_fkIDcyclist);
    DBS_CAccessor oID(&roDatabase, DYN_race_status_ID);
    const int iNumRows = oRace.GetNumRows();
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poRaceCyclist = m_aoEntries[i].m_poInRaceServerCyclist;
        if (poRaceCyclist == nullptr)
            continue;
        const int iID = poRaceCyclist->m_fn_iGetID();
        const int iTeam = oTeam.iGet(EROW_Key, iID);
        if (iTeam == _roPlayerTeam.m_iTeamID)
        {
            // Zero stands for "not found" and also ends the search, so the first row matching both
            // rider and race is taken.
            int iRaceStatusID = 0;
            for (int r = 0; r < iNumRows && iRaceStatusID == 0; ++r)
                if (oCyclist.iGet(EROW_Index, r) == iID && oRace.iGet(EROW_Index, r) == m_iRaceID)
                    iRaceStatusID = oID.iGet(EROW_Index, r);
            VZ_ASSERT(iRaceStatusID > 0, "Pas de RaceStatus associ\xe9 au cycliste !");
            auto poCyclist = std::make_unique<IRS2_CSimulatedCyclist>(roDatabase, poRaceCyclist, std::max(iRaceStatusID, 0));
            // The raw pointer has to be handed out before the move below, which empties poCyclist.
            // It stays valid afterwards, since moving a unique_ptr does not move the rider.
            _roPlayerTeam.m_fn_vAddCyclist(poCyclist.get());
            m_vecSimulatedCyclists.push_back(std::move(poCyclist));
        }
        else
        {
            auto poCyclist = std::make_unique<IRS2_CSimulatedCyclistBase>(roDatabase, poRaceCyclist, 0);
            auto itTeam = _mapTeams.find(iTeam);
            // The team is created when its first rider is met, so the map holds only opposing
            // teams that really have a rider in the race.
            if (itTeam == _mapTeams.end())
            {
                itTeam = _mapTeams.emplace(iTeam, CSimulatedTeam()).first;
                itTeam->second.m_szName = fnText(roDatabase, DYN_team_gene_sz_name, iTeam);
            }
            itTeam->second.m_vecCyclists.push_back(poCyclist.get());
            m_vecSimulatedCyclists.push_back(std::move(poCyclist));
        }
    }
}

// Finds the rider ranked first in the general classification. The first rider of the list serves
// as a fallback when nobody has rank 1: with ranks 4, 1, 7 the first is taken, then replaced by
// the second, who stays. An empty list leaves m_poLeader as it was.
void IRS2_CSimulatedRace::m_fn_vFindLeader()
{
    for (const auto& poCyclist : m_vecSimulatedCyclists)
        if (poCyclist->m_fn_iGetClassificationRank() == 1 || m_poLeader == nullptr)
        {
            m_poLeader = poCyclist.get();
            // Kept together with the leader, as m_fn_vSimulate later adds his stage time to it to
            // see whether the shirt changed hands.
            m_fLeaderTime = poCyclist->m_fn_fGetClassificationTime();
        }
    if (m_poLeader != nullptr)
        IRS2_SIMLOG(*this, "  * le leader de la course est: %s temps: %s", m_poLeader->m_szName,
                    fn_szFormatSimulationTime(m_fLeaderTime));
}

// Clears the dates of the last breakaway and the last punchers' attack for every simulated rider.
// It is called on stage 1 before the breakaway is formed, so attacks from an earlier race do not
// carry over.
void IRS2_CSimulatedRace::m_fn_vResetAttackDates()
{
    DBS_CAccessor oBreakAway(m_poDatabase, DYN_cyclist_gene_i_last_breakaway_date);
    DBS_CAccessor oPunchers(m_poDatabase, DYN_cyclist_gene_i_last_punchers_date);
    for (const auto& poCyclist : m_vecSimulatedCyclists)
    {
        oBreakAway.iSet(EROW_Key, poCyclist->m_iID, 0);
        oPunchers.iSet(EROW_Key, poCyclist->m_iID, 0);
    }
}

// Stamps today's date on the riders flagged as having been in the breakaway or among the punchers.
// The two are independent, so a rider can get both, and one who was in neither keeps his older
// dates.
void IRS2_CSimulatedRace::m_fn_vStoreAttackDates()
{
    const int iToday = RegFire0(fn_poEvent_GetCurrentDate());
    DBS_CAccessor oBreakAway(m_poDatabase, DYN_cyclist_gene_i_last_breakaway_date);
    DBS_CAccessor oPunchers(m_poDatabase, DYN_cyclist_gene_i_last_punchers_date);
    for (const auto& poCyclist : m_vecSimulatedCyclists)
    {
        if (poCyclist->m_iInBreakAway != 0)
            oBreakAway.iSet(EROW_Key, poCyclist->m_iID, iToday);
        if (poCyclist->m_iInPunchers != 0)
            oPunchers.iSet(EROW_Key, poCyclist->m_iID, iToday);
    }
}

// Decides the order inside each group: a sprint score, a modifier that depends on the kind of
// group, then, for a first group in a mass sprint, the lead-out bonuses, and the sort at the end.
// Times between groups are not touched here.
void IRS2_CSimulatedRace::m_fn_vRankGroups(IRS2_CSimulatedGroup* _poFirstGroup, bool _bMassSprint)
{
    const bool bBreakAwayCaught = m_oOutcome.m_bBreakAwayCaught;
    const bool bPunchersCaught = m_oOutcome.m_bPunchersCaught;
    XmlFunctionLib* poMain = m_apoLibs[eLib_Main].get();
    for (const auto& poGroup : m_vecGroups)
    {
        *poMain->m_fn_pfGetVariable("UseRandom") = 1.0f;
        poGroup->m_fn_vScore(m_apoFormulas[eFormula_ClassificationSprint], true, bBreakAwayCaught, bPunchersCaught);
        // Compares pointers, so it holds for one group at most. With a null first group it is
        // false for every group.
        const bool bFirstMassSprint = poGroup.get() == _poFirstGroup && _bMassSprint;
        // Stays null for the punchers, who are ranked on the sprint score alone.
        XmlFunction* poModifier = nullptr;
        if (poGroup->m_iKind == eSimulatedGroup_BreakAway)
            poModifier = m_apoFormulas[eFormula_ModifSprint];
        else if (poGroup->m_iKind == eSimulatedGroup_Peloton)
            poModifier = m_apoFormulas[bFirstMassSprint ? eFormula_ModifSprintMassif : eFormula_ModifSprintIndiv];
        if (poModifier != nullptr)
            poGroup->m_fn_vAddScore(poModifier, true, bBreakAwayCaught, bPunchersCaught);
        // Drawn in stage races only, and before the lead-out bonuses are added.
        if (bFirstMassSprint && m_iOneDay == 0)
            m_fn_vDrawSprintPositions(*poGroup);
        if (bFirstMassSprint)
        {
            XmlFunction* poLeadOut = m_apoFormulas[eFormula_PoissonPilote];
            for (int i = 0; i < poGroup->m_fn_iGetNumCyclists(); ++i)
            {
                IRS2_CSimulatedCyclistBase* poEntry = poGroup->m_fn_poGetCyclist(i);
                // This test also makes the cast below valid: only the player's riders are created
                // as IRS2_CSimulatedCyclist, while the others are plain base objects.
                if (poEntry->m_iPlayerCyclist == 0)
                    continue;
                IRS2_CSimulatedCyclist* poLeadOutMan = static_cast<IRS2_CSimulatedCyclist*>(poEntry)->m_poLeadOutMan;
                if (poLeadOutMan == nullptr)
                    continue;
                // A lead-out man who finishes in another group gives no bonus.
                if (!poGroup->m_fn_bContains(poLeadOutMan))
                {
                    IRS2_SIMLOG(*this, "!!! le poisson pilote de %s (%s) n'est pas dans le premier groupe", poEntry->m_szName,
                                poLeadOutMan->m_szName);
                    continue;
                }
                // The formula reads its rider from the variables of its library, so the lead-out
                // man's values must be copied there before each evaluation; otherwise the bonus
                // would be worked out from whatever rider was copied last.
                poLeadOutMan->m_fn_vCopyInto(*poLeadOut->m_fn_poGetLib(), false);
                const float fBonus = poLeadOut->m_fn_fEvaluate();
                // The bonus is remembered on the lead-out man who earned it, but added to the
                // score of the sprinter he works for. A sprinter on 70 with a bonus of 5 is ranked
                // on 75, and the lead-out man's own score does not change.
                poLeadOutMan->m_fLeadOutScore = fBonus;
                poGroup->m_fn_vSetScore(i, poGroup->m_fn_fGetScore(i) + fBonus);
                IRS2_SIMLOG(*this, "!!! Rajout du score du poisson pilote de %s (%s) = %f", poEntry->m_szName,
                            poLeadOutMan->m_szName, fBonus);
            }
        }
        // Sorting has to wait until now, because the loop above addresses riders and scores by
        // their position in the group.
        poGroup->m_fn_vSort();
    }
}

// Writes the arrival of every group into the last checkpoint, which is taken as the finish. With
// no checkpoints it reports the problem, records nothing and returns false.
bool IRS2_CSimulatedRace::m_fn_bRecordFinish()
{
    const int iNumCheckpoints = m_poCheckpoints != nullptr ? m_poCheckpoints->m_fn_iGetNumSprints() : 0;
    IRS2_CSprint* poFinish = iNumCheckpoints > 0 ? m_poCheckpoints->m_fn_poGetSprint(iNumCheckpoints - 1) : nullptr;
    if (!VZ_CHECK(poFinish != nullptr, "Invalid checkpoint while simulating !"))
        return false;
    // The groups have already been sorted by time and their riders by score, so walking them in
    // turn follows the final classification.
    for (const auto& poGroup : m_vecGroups)
        poGroup->m_fn_vRecordFinish(poFinish);
    return true;
}

// Hands the outcome of the stage to the feedback object as 0 or 1 flags, then lets it write its
// tables. All flags must be final by now, including the lost shirt, which is settled only after
// the finish is recorded.
void IRS2_CSimulatedRace::m_fn_vWriteFeedback(CSimulatedPlayerTeam& _roTeam)
{
    IRS2_CSimulatedFeedback oFeedback(&_roTeam, this, m_iRaceID, m_iStageID);
    oFeedback.m_iNoPunchers = m_oOutcome.m_bNoPunchers ? 1 : 0;
    oFeedback.m_iBreakAwayCaught = m_oOutcome.m_bBreakAwayCaught ? 1 : 0;
    oFeedback.m_iBreakAwaySplit = m_oOutcome.m_bBreakAwaySplit ? 1 : 0;
    oFeedback.m_iPunchersCaught = m_oOutcome.m_bPunchersCaught ? 1 : 0;
    oFeedback.m_iShirtLost = m_oOutcome.m_bShirtLost ? 1 : 0;
    oFeedback.m_iMassSprint = m_oOutcome.m_bMassSprint ? 1 : 0;
    oFeedback.m_fn_vWrite();
}

// Copies the current status into the previous one for every row of this race, whichever team the
// rider belongs to. It comes last in the simulation: done sooner, it would make both columns equal
// before the malus and the feedback have been handled.
void IRS2_CSimulatedRace::m_fn_vKeepPreviousStatus()
{
    DBS_CAccessor oRace(m_poDatabase, DYN_race_status_fkIDrace);
    DBS_CAccessor oStatus(m_poDatabase, DYN_race_status_gene_i_status);
    DBS_CAccessor oPrevious(m_poDatabase, DYN_race_status_gene_i_previous_status);
    const int iNumRows = oRace.GetNumRows();
    for (int r = 0; r < iNumRows; ++r)
        if (oRace.iGet(EROW_Index, r) == m_iRaceID)
            oPrevious.iSet(EROW_Index, r, oStatus.iGet(EROW_Index, r));
}

// Runs the whole stage once. False means that the setup failed, that the breakaway or the punchers
// could not be created, or that there was no finish to record. In the last case the attack dates,
// the malus and the feedback are still written.
bool IRS2_CSimulatedRace::m_fn_vSimulate()
{
    if (m_bInitOk == 0)
    {
        VZ_REPORT("m_bInitOk", "Probleme dans l'init de la simulation: pas de simu.");
        return false;
    }
    IRS2_SIMLOG(*this, "Simulation de la course: %s", m_strStageName.c_str());
    m_fn_vWriteStageVariables();

    m_fAverageSpeed = m_apoFormulas[eFormula_AverageSpeed]->m_fn_fEvaluate();
    // NaN also fails this test, since it is not greater than zero, and takes the fallback speed.
    // An infinite or merely unlikely speed passes and is caught by the range test that follows, so
    // the division below always gets a usable value.
    if (!VZ_CHECK(m_fAverageSpeed > 0.0f, "the average speed of the stage is not positive"))
        m_fAverageSpeed = IRS2_QUICKSIM_FALLBACK_SPEED_KMH;
    else if (!VZ_CHECK(Basic_fnIsFiniteIn(m_fAverageSpeed, IRS2_QUICKSIM_MIN_SPEED_KMH, IRS2_QUICKSIM_MAX_SPEED_KMH),
                       Basic_fnFormat("the average speed formula gives %g km/h: %g km/h taken", static_cast<double>(m_fAverageSpeed),
                                      static_cast<double>(IRS2_QUICKSIM_FALLBACK_SPEED_KMH))))
        m_fAverageSpeed = IRS2_QUICKSIM_FALLBACK_SPEED_KMH;
    // Kilometres divided by km/h give hours, hence the factor 3600 to get seconds: 200 km at 40
    // km/h is 5 hours, or 18000. The punchers' time is measured back from this value.
    m_fFirstTime = m_fLength / m_fAverageSpeed * 3600.0f;
    IRS2_SIMLOG(*this, "Vitesse Moyenne: %.2f km/h Temps du 1er du peloton: %s", m_fAverageSpeed,
                fn_szFormatSimulationTime(m_fFirstTime));

    m_fn_vCheckRaceStatus();

    CSimulatedPlayerTeam oPlayerTeam(m_fn_iGetPlayerTeam(), this);
    std::map<int, CSimulatedTeam> mapTeams;
    m_fn_vCreateCyclists(oPlayerTeam, mapTeams);
    m_fn_vFindLeader();
    // Needs the complete team, so it comes after the riders have been created and added.
    oPlayerTeam.m_fn_vSetChiefs();
    for (const IRS2_CSimulatedCyclist* poCyclist : oPlayerTeam.m_vecCyclists)
        poCyclist->m_fn_vLog(*this, *m_poDatabase);
    if (m_iStageNumber == 1)
        m_fn_vResetAttackDates();

    m_fn_vChooseFavourites(mapTeams);
    // The opposing teams served only for choosing the favourites. Clearing them drops pointers,
    // not riders, who remain owned by m_vecSimulatedCyclists.
    mapTeams.clear();
    m_fn_vDrawIncidents();

    IRS2_SIMLOG(*this, "Cr\xe9" "ation de l'\xe9" "chapp\xe9" "e");
    IRS2_CSimulatedGroup* poBreakAway = m_fn_poCreateBreakAway();
    if (!VZ_CHECK(poBreakAway != nullptr, "Echec de cr\xe9" "ation de l'\xe9" "chapp\xe9" "e - arret de la simulation"))
        return false;
    // From here the group belongs to m_vecGroups, and poBreakAway remains usable to the end
    // because groups are emptied but not removed.
    m_fn_vAppendGroup(poBreakAway, "Echapp\xe9" "e");
    {
        const float p = m_fn_fGetBreakAwayCatchProbability(oPlayerTeam, *poBreakAway);
        const float r = m_fn_fDraw();
        // With a catch probability of 0.60, a draw of 0.45 catches the breakaway and a draw of
        // 0.75 lets it go to the finish.
        m_oOutcome.m_bBreakAwayCaught = r < p;
        if (m_oOutcome.m_bBreakAwayCaught)
        {
            IRS2_SIMLOG(*this, "  L'echapp\xe9" "e est rattrap\xe9" "e (rand=%.2f,  CatchProba=%.2f)", r, p);
            // The riders leave the group, so that they are not counted both here and where they
            // finally finish. The empty group stays in the list.
            poBreakAway->m_fn_vClear();
        }
        else
            IRS2_SIMLOG(*this, "  L'echapp\xe9" "e va au bout (rand=%.2f,  CatchProba=%.2f)", r, p);
    }

    m_oOutcome.m_bPunchersCaught = false;
    IRS2_CSimulatedGroup* poPunchers = nullptr;
    // Punchers are left out only when both conditions hold. A surviving breakaway with a gap of 12
    // means none, but with a gap of 5 they still attack; after a caught breakaway they attack
    // whatever the gap.
    if (!m_oOutcome.m_bBreakAwayCaught && m_fTimeGap >= SIMRACE_GAP_LIMIT)
    {
        IRS2_SIMLOG(*this, "L'\xe9" "chapp\xe9" "e r\xe9" "ussie et gap>=10, Pas de punchers");
        m_oOutcome.m_bNoPunchers = true;
    }
    else
    {
        IRS2_SIMLOG(*this, "Cr\xe9" "ation des punchers");
        poPunchers = m_fn_poCreatePunchers();
        if (!VZ_CHECK(poPunchers != nullptr, "Echec de cr\xe9" "ation des puncheurs - arret de la simulation"))
            return false;
        m_fn_vAppendGroup(poPunchers, "Punchers");
        const float p = m_fn_fGetPunchersCatchProbability(*poPunchers);
        const float r = m_fn_fDraw();
        m_oOutcome.m_bPunchersCaught = r < p;
        if (m_oOutcome.m_bPunchersCaught)
        {
            IRS2_SIMLOG(*this, "  Les puncheurs sont rattrap\xe9s (rand=%.2f,  PuncherCatchProba=%.2f)", r, p);
            // As with the breakaway, a caught group is emptied but stays in the list, so its
            // riders can be placed elsewhere.
            poPunchers->m_fn_vClear();
        }
        else
            IRS2_SIMLOG(*this, "  Les puncheurs vont au bout (rand=%.2f,  PuncherCatchProba=%.2f)", r, p);
    }

    if (!m_oOutcome.m_bBreakAwayCaught)
        m_fn_vBreakAwayArrives(*poBreakAway, oPlayerTeam);
    // The difference is an advance over the first of the peloton and is therefore subtracted: with
    // a first time of 18000 seconds and a difference of 15, the punchers arrive at 17985.
    if (poPunchers != nullptr && !m_oOutcome.m_bPunchersCaught)
        poPunchers->m_fTime = m_fFirstTime - m_fn_fEvaluate(eFormula_PunchersDifference);
    m_fn_vResolveCheckpoints(m_oOutcome.m_bBreakAwayCaught);
    IRS2_CSimulatedGroup* poFirstGroup = m_fn_poResolvePeloton();
    m_fn_vRaceForTheGeneral();

    // The peloton may yield no first group; its size then counts as 0, which rules out a mass
    // sprint.
    const int iFirstSize = poFirstGroup != nullptr ? poFirstGroup->m_fn_iGetNumCyclists() : 0;
    // The first group must hold more than a third of the entries, using whole-number division:
    // with 200 entries the third is 66, so 67 riders make a mass sprint and 66 do not.
    m_oOutcome.m_bMassSprint = m_iNumCyclists / 3 < iFirstSize;
    IRS2_SIMLOG(*this, "~ Sprint massif : %s", m_oOutcome.m_bMassSprint ? "oui" : "non");
    IRS2_SIMLOG(*this, "Calcul du classement final dans chaque groupe");
    m_fn_vRankGroups(poFirstGroup, m_oOutcome.m_bMassSprint);

    // A stable sort keeps groups with equal times in the order they were added. Only the owning
    // pointers move, so raw pointers to the groups stay valid.
    std::stable_sort(m_vecGroups.begin(), m_vecGroups.end(),
                     [](const auto& _roA, const auto& _roB) { return _roA->m_fTime < _roB->m_fTime; });
    IRS2_SIMLOG(*this, "==================== Classement Final ====================");
    std::size_t uiFinalNumCyclists = 0;
    for (const auto& poGroup : m_vecGroups)
    {
        poGroup->m_fn_vLog();
        uiFinalNumCyclists += poGroup->m_vecEntries.size();
    }
    // Each rider must end up in exactly one group. A lower total means that someone was lost on
    // the way, a higher one that someone was placed twice.
    VZ_ASSERT(uiFinalNumCyclists == m_vecSimulatedCyclists.size(),
              Basic_fnFormat("Bon... on se retrouve pas avec le meme nombre de cyclistes a la fin et au d\xe9"
                             "but. (%d et %d)",
                             static_cast<int>(uiFinalNumCyclists), static_cast<int>(m_vecSimulatedCyclists.size())));

    const bool bRecorded = m_fn_bRecordFinish();

    // Looks for a lost shirt only when the player's team holds it and the breakaway was caught. If
    // the breakaway survived, the flag keeps the value it already has.
    if (oPlayerTeam.m_iOwnsLeaderShirt != 0 && !m_oOutcome.m_bBreakAwayCaught && m_poLeader != nullptr)
    {
        // Totals are the classification time before the stage plus the stage time. A leader on
        // 36000 + 18000 = 54000 loses the shirt to a rival on 36020 + 17970 = 53990. An equal
        // total does not take it, and riders out of the stage are ignored.
        const float fLeaderTotal = m_fLeaderTime + m_poLeader->m_fStageTime;
        for (const auto& poCyclist : m_vecSimulatedCyclists)
            if (!poCyclist->m_fn_bIsOutOfTheStage() && poCyclist->m_fn_fGetClassificationTime() + poCyclist->m_fStageTime < fLeaderTotal)
                m_oOutcome.m_bShirtLost = true;
    }
    m_fn_vStoreAttackDates();
    // The malus comes before the feedback, which reports on it, and both come before the current
    // status is copied over the previous one.
    oPlayerTeam.m_fn_vApplyStatusMalus(m_iTypeTour, *m_poDatabase);
    m_fn_vWriteFeedback(oPlayerTeam);
    m_fn_vKeepPreviousStatus();
    return bRecorded;
}
