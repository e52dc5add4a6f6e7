// The teams, races and stages of the pre-process: inactive races and teams removed, ranks,
// the mini-jersey list, the invited teams checked and drawn, placeholder stages given a real
// description, the races' stage counts, the budget copies, and the checks of the stages.
#include "app/preprocess/DatabaseBuilder.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DataType.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Schema.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The stage types the checks know.
constexpr int g_iStageTypeRoad = 1;
constexpr int g_iStageTypeTimeTrial = 2;
constexpr int g_iStageTypeTeamTimeTrial = 3;
// The gaps each kind of time trial must have.
constexpr float g_fTimeTrialGap = 0.0f;
// The stage check compares gaps with != and no tolerance; 0 and 20 are both exact as floats, so a
// stored 20 passes while 19.99 is reported.
constexpr float g_fTeamTimeTrialGap = 20.0f;

// The placeholders of stages still without a description of their own.
constexpr const char* g_szDefaultStage = "default.xml";
// Stands for a missing description only in a one-day race; stages of longer races use the other
// placeholder.
constexpr const char* g_szDefaultClassic = "default_classic.xml";

// The classes whose invited teams are never drawn (championships and other closed fields).
constexpr int g_aiClassesNotDrawn[] = {12, 13, 14, 15, 20, 21, 22};
constexpr int g_iMinDrawnTeams = 12;
// Both bounds can be drawn, but a race gets fewer teams when not enough of them qualify.
constexpr int g_iMaxDrawnTeams = 19;
constexpr int g_iFirstDivision = 10;
constexpr int g_iSecondDivision = 11;
// Compared with the team's state column, which is separate from the gene_i_active flag that
// decides whether a team row is deleted.
constexpr int g_iActiveTeamState = 1;

// The columns a placeholder stage takes from the stage whose description it is given.
constexpr int g_aiDescriptiveColumns[] = {
    STA_stage_gene_f_weather_value, STA_stage_gene_f_wind_strength, STA_stage_gene_f_dirWind,
    STA_stage_gene_f_length,        STA_stage_gene_f_time_gap,      STA_stage_gene_f_mountain,
    STA_stage_gene_f_uphillsprint,  STA_stage_gene_i_ravitos,       STA_stage_gene_i_temperature,
};

// The participation check drops these two keys from the invited teams even when their rows are
// active and not national.
bool fnIsPseudoTeam(int _iTeam)
{
    return _iTeam == DYN_team_LOOSER_TEAM || _iTeam == DYN_team_YOUNG_FREE_RIDERS;
}

// A list of team keys as the team list writes it: each key and one blank.
std::string fnListText(const std::vector<int>& _aiTeams)
{
    // The last key is followed by a blank too: keys 3 and 7 give "3 7 ", and an empty list gives
    // an empty text.
    std::string strText;
    for (int iTeam : _aiTeams)
        strText += Basic_fnFormatStd("%i ", iTeam);
    return strText;
}

// A race runs on one day when its first and last stages are the same.
bool fnIsOneDay(DBS_CDatabase* _poDatabase, int _iRace)
{
    // Both reads go by key, so the race must exist; the caller tests IsKey first. Two equal values
    // are enough, so a race with 0 in both columns also counts as one day.
    return DBS_CAccessor(_poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, _iRace) ==
           DBS_CAccessor(_poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, _iRace);
}

} // namespace

bool DatabaseBuilder::s_fn_bAppendError(const std::string& _strLine, bool _bCreate)
{
    // Creating empties an earlier report, while "ab" adds to its end. The binary modes keep each
    // "\n" as a single byte on Windows too.
    std::FILE* poFile = std::fopen(s_szErrorReport, _bCreate ? "wb" : "ab");
    if (poFile == nullptr)
        return false;
    std::fwrite(_strLine.data(), 1, _strLine.size(), poFile);
    std::fclose(poFile);
    return true;
}

// Deletes inactive races together with their stages. The stages must go first, because whether a
// stage is dropped is read from its race's row; with the races already gone, IsKey would fail and
// the stages would stay behind as orphans.
void DatabaseBuilder::m_fn_vCleanUpInactiveRaces()
{
    DBS_CTable* poRaces = m_poDatabase->GetTable(STA_race);
    DBS_CTable* poStages = m_poDatabase->GetTable(STA_stage);
    if (poRaces == nullptr)
        return;
    DBS_CAccessor oActive(m_poDatabase, STA_race_gene_i_active);
    // The stages of inactive races first. A stage whose race does not exist stays: the stage
    // check reports it.
    if (poStages != nullptr)
    {
        DBS_CAccessor oRace(m_poDatabase, STA_stage_fkIDrace);
        // The index keeps counting up after a DeleteRow, so the loop relies on rows keeping their
        // place until DeleteNow. Calling DeleteNow inside the loop could make it skip the row that
        // moves up.
        for (int i = 0; i < poStages->GetNumRows(); ++i)
        {
            const int iRace = oRace.iGet(EROW_Index, i);
            if (poRaces->IsKey(iRace) && oActive.iGet(EROW_Key, iRace) == 0)
                poStages->DeleteRow(i, EROW_Index);
        }
        poStages->DeleteNow();
    }
    for (int i = 0; i < poRaces->GetNumRows(); ++i)
        if (oActive.iGet(EROW_Index, i) == 0)
            poRaces->DeleteRow(i, EROW_Index);
    poRaces->DeleteNow();
}

// Works like the race clean-up, but ends with DeleteNow on the whole database instead of on one
// table. The event at the end is fired even when there is no team table.
void DatabaseBuilder::m_fn_vDeleteInactiveTeams()
{
    if (DBS_CTable* poTeams = m_poDatabase->GetTable(DYN_team))
    {
        DBS_CAccessor oActive(m_poDatabase, DYN_team_gene_i_active);
        for (int i = 0; i < poTeams->GetNumRows(); ++i)
            if (oActive.iGet(EROW_Index, i) == 0)
                poTeams->DeleteRow(i, EROW_Index);
        m_poDatabase->DeleteNow();
    }
    RegFire0(fn_poEvent_UnusedHook0());
}

// Nothing is computed here: the handlers of the two events do the ranking. The columns are passed
// as text, so the compiler will not notice if one is renamed, and the score column differs between
// teams (score_i_UCI) and cyclists (score_f_UCI).
void DatabaseBuilder::m_fn_vInitTeamCyclistRank()
{
    RegFire2(fn_poEvent_ComputeTeamRanksByDivision(), "score_i_UCI", "rank_i_UCI");
    RegFire2(fn_poEvent_ComputeCyclistRanksByDivision(), "score_f_UCI", "rank_i_UCI");
}

// Writes one "source:target" line for each team with a texture folder. Folder "abc" gives
// "TQ_Textures/cycliste/team/abc/abc_maillot.tga:Gui/team_shirt/abc_minimaillot.tga". The list is
// rewritten from scratch on each call.
void DatabaseBuilder::m_fn_vGenerateMiniShirts()
{
    std::FILE* poFile = std::fopen(s_szMiniShirtList, "wb");
    if (poFile == nullptr)
    {
        Log_fnPrintf("%s cannot be written: no mini-jersey list\n", s_szMiniShirtList);
        return;
    }
    DBS_CAccessor oTexture(m_poDatabase, DYN_team_gene_sz_texture);
    DBS_CTable* poTeams = m_poDatabase->GetTable(DYN_team);
    for (int i = 0; poTeams != nullptr && i < poTeams->GetNumRows(); ++i)
    {
        const std::string strFolder = oTexture.szGet(EROW_Index, i);
        // Without a folder name the line would point to "team//_maillot.tga", a path that belongs
        // to no team.
        if (strFolder.empty())
            continue;
        std::fprintf(poFile, "%s:%s\n", ("TQ_Textures/cycliste/team/" + strFolder + "/" + strFolder + "_maillot.tga").c_str(),
                     ("Gui/team_shirt/" + strFolder + "_minimaillot.tga").c_str());
    }
    std::fclose(poFile);
}

// Reduces each active race's invited teams to those that exist, are in the active state, are not
// national and are not pseudo teams, and logs the work in the team list. The order of the
// remaining teams is kept. With teams 5, 9 and 12 invited and 9 national, the race is left with 5
// and 12.
void DatabaseBuilder::m_fn_vCheckTeamRaceParticipation()
{
    std::FILE* poFile = std::fopen(s_szTeamList, "wb");
    if (poFile == nullptr)
        Log_fnPrintf("%s cannot be written: the invited teams are checked without their list\n", s_szTeamList);
    // Does nothing when the file could not be opened, so the lists in the database are still
    // corrected without a log.
    const auto fnWrite = [poFile](const std::string& _strText) {
        if (poFile != nullptr)
            std::fwrite(_strText.data(), 1, _strText.size(), poFile);
    };
    DBS_CTable* poRaces = m_poDatabase->GetTable(STA_race);
    DBS_CTable* poTeams = m_poDatabase->GetTable(DYN_team);
    DBS_CAccessor oName(m_poDatabase, STA_race_gene_sz_name);
    DBS_CAccessor oActive(m_poDatabase, STA_race_gene_i_active);
    DBS_CAccessor oTeams(m_poDatabase, STA_race_gene_li_teams);
    DBS_CAccessor oTeamState(m_poDatabase, DYN_team_fkIDteam_state);
    DBS_CAccessor oNational(m_poDatabase, DYN_team_gene_b_national);
    DBS_CAccessor oTeamName(m_poDatabase, DYN_team_gene_sz_name);
    for (int i = 0; poRaces != nullptr && i < poRaces->GetNumRows(); ++i)
    {
        if (oActive.iGet(EROW_Index, i) == 0)
            continue;
        const int iNumTeams = oTeams.GetListSize(EROW_Index, i);
        fnWrite(Basic_fnFormatStd("[*] checking race %s\n", oName.szGet(EROW_Index, i)));
        fnWrite(Basic_fnFormatStd("\t%i teams\n", iNumTeams));
        std::vector<int> aiOld;
        std::vector<int> aiNew;
        for (int j = 0; j < iNumTeams; ++j)
        {
            const int iTeam = oTeams.iListGet(EROW_Index, i, j);
            aiOld.push_back(iTeam);
            // IsKey has to come first: the state and national flags are read by key and only make
            // sense for an existing row. Without a team table no team passes, and the list becomes
            // empty.
            if (poTeams != nullptr && poTeams->IsKey(iTeam) && oTeamState.iGet(EROW_Key, iTeam) == g_iActiveTeamState &&
                oNational.iGet(EROW_Key, iTeam) == 0 && !fnIsPseudoTeam(iTeam))
                aiNew.push_back(iTeam);
        }
        // The loop above only leaves teams out and never reorders or replaces them, so equal sizes
        // mean equal lists and nothing needs writing.
        if (aiNew.size() != aiOld.size())
        {
            fnWrite("\toriginal list was: " + fnListText(aiOld) + "\n");
            // The list gets its new length before its elements are set; shortening it is what
            // removes the surplus entries at the end.
            oTeams.SetListSize(EROW_Index, i, static_cast<int>(aiNew.size()));
            for (std::size_t j = 0; j < aiNew.size(); ++j)
                oTeams.iListSet(EROW_Index, i, static_cast<int>(j), aiNew[j]);
            fnWrite("\tnew list is: " + fnListText(aiNew) + "\n");
        }
        for (int iTeam : aiNew)
            fnWrite(Basic_fnFormatStd("\t%s\n", oTeamName.szGet(EROW_Key, iTeam)));
    }
    if (poFile != nullptr)
        std::fclose(poFile);
}

// Gives placeholder road stages the description of a random stage of the same kind, meaning the
// same relief, cobbles and one-day or longer race. Each combination is handled in two steps:
// matching stages are split into placeholders and candidates, then each placeholder draws a
// candidate and copies its file name and descriptive columns. None of the copied columns takes
// part in the matching, so a filled stage stays in its combination.
void DatabaseBuilder::m_fn_vFillDefaultStages()
{
    struct SCombination
    {
        int m_iRelief;
        bool m_bOneDay;
        bool m_bCobbles;
    };
    // A stage fits at most one entry. Combinations not listed, such as cobbles in a race of
    // several days or cobbles with relief 4, are never filled and keep their placeholder.
    constexpr SCombination aoCombinations[] = {
        {1, true, true}, {1, true, false}, {4, true, false}, {2, true, true},
        {2, true, false}, {1, false, false}, {4, false, false}, {2, false, false},
    };
    DBS_CTable* poStages = m_poDatabase->GetTable(STA_stage);
    DBS_CTable* poRaces = m_poDatabase->GetTable(STA_race);
    if (poStages == nullptr || poRaces == nullptr)
        return;
    DBS_CAccessor oXml(m_poDatabase, STA_stage_gene_sz_stage_xml);
    DBS_CAccessor oType(m_poDatabase, STA_stage_fkIDstage_type);
    DBS_CAccessor oRelief(m_poDatabase, STA_stage_fkIDrelief);
    DBS_CAccessor oCobbles(m_poDatabase, STA_stage_gene_b_HasCobble);
    DBS_CAccessor oRace(m_poDatabase, STA_stage_fkIDrace);
    CRandomUnique* poRandom = fn_poGetRandom();
    for (const SCombination& roCombination : aoCombinations)
    {
        const char* szPlaceholder = roCombination.m_bOneDay ? g_szDefaultClassic : g_szDefaultStage;
        // The stages of the combination whose race exists, as (index, description file).
        std::vector<std::pair<int, std::string>> aoMatching;
        for (int i = 0; i < poStages->GetNumRows(); ++i)
        {
            const int iRace = oRace.iGet(EROW_Index, i);
            // The test for the race's key stands before fnIsOneDay, which reads the race by that
            // key.
            if (oType.iGet(EROW_Index, i) != g_iStageTypeRoad || oRelief.iGet(EROW_Index, i) != roCombination.m_iRelief ||
                (oCobbles.iGet(EROW_Index, i) != 0) != roCombination.m_bCobbles || !poRaces->IsKey(iRace) ||
                fnIsOneDay(m_poDatabase, iRace) != roCombination.m_bOneDay)
                continue;
            aoMatching.emplace_back(i, oXml.szGet(EROW_Index, i));
        }
        // The candidates: each description once (its first stage in the order of the names).
        std::map<std::string, int> oCandidates;
        // Row indexes, unlike the candidates, which are kept as stage keys; they stay valid
        // because this method neither adds nor deletes rows.
        std::vector<int> aiPlaceholders;
        for (const auto& [iIndex, rstrName] : aoMatching)
        {
            if (rstrName == szPlaceholder)
            {
                aiPlaceholders.push_back(iIndex);
                continue;
            }
            const std::string& szName = rstrName;
            // Catches the placeholder of the other kind, for example "default.xml" on a stage of a
            // one-day race. Such a stage is neither filled nor offered as a candidate, so a
            // placeholder is never copied to another stage.
            if (!VZ_CHECK(szName != "default_classic.xml" && szName != "default.xml", "wrong race"))
                continue;
            // emplace ignores a name already present. If stages 40 and 57 both use "a.xml" and 40
            // comes first, only 40 is kept, so a description used by many stages counts no more
            // than one used once.
            oCandidates.emplace(rstrName, poStages->GetKeyFromIndex(iIndex));
        }
        // With no candidate the placeholders stay as they are; this also keeps the draw below from
        // being asked for the range 0 to -1.
        if (oCandidates.empty())
            continue;
        std::vector<int> aiCandidates;
        for (const auto& [rstrName, iKey] : oCandidates)
            aiCandidates.push_back(iKey);
        for (int iIndex : aiPlaceholders)
        {
            // The upper bound is itself a possible result, hence the -1: three candidates are
            // drawn with 0 to 2. A drawn candidate is not removed from the list.
            const int iRefStage = aiCandidates[poRandom->m_fn_iGetIntRange(0, static_cast<int>(aiCandidates.size()) - 1)];
            if (!VZ_CHECK(iRefStage > 0 && poStages->IsKey(iRefStage), "not a key"))
                continue;
            const int iStage = poStages->GetKeyFromIndex(iIndex);
            // The name is copied into a string of its own first, so the text being written does
            // not depend on the column that is being changed.
            oXml.szSet(EROW_Key, iStage, std::string(oXml.szGet(EROW_Key, iRefStage)).c_str());
            for (int iColumn : g_aiDescriptiveColumns)
            {
                // The columns mix floats and integers, so the accessor's data type picks the
                // matching getter and setter and the value is copied without conversion.
                DBS_CAccessor oColumn(m_poDatabase, iColumn);
                if (DBS_DataType::IsFloat(oColumn.GetDataType()))
                    oColumn.fSet(EROW_Key, iStage, oColumn.fGet(EROW_Key, iRefStage));
                else
                    oColumn.iSet(EROW_Key, iStage, oColumn.iGet(EROW_Key, iRefStage));
            }
        }
    }
}

// Counts the stages of each race by relief in one pass over the stages, then writes the counts
// into the race columns. A race with reliefs 1, 1, 2 and 4 gets 2, 1 and 1. The result reflects
// the stages present now, so deleting stages later would leave it outdated.
void DatabaseBuilder::m_fn_vInitRaces()
{
    DBS_CTable* poRaces = m_poDatabase->GetTable(STA_race);
    DBS_CTable* poStages = m_poDatabase->GetTable(STA_stage);
    if (poRaces == nullptr)
        return;
    // The stages of each race by relief.
    std::map<int, std::map<int, int>> oCounts;
    DBS_CAccessor oRace(m_poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oRelief(m_poDatabase, STA_stage_fkIDrelief);
    for (int i = 0; poStages != nullptr && i < poStages->GetNumRows(); ++i)
        ++oCounts[oRace.iGet(EROW_Index, i)][oRelief.iGet(EROW_Index, i)];
    const std::pair<int, int> aoColumns[] = {
        {1, STA_race_gene_i_stages_relief_1}, {2, STA_race_gene_i_stages_relief_2}, {4, STA_race_gene_i_stages_relief_other}};
    for (int i = 0; i < poRaces->GetNumRows(); ++i)
    {
        // operator[] creates missing entries with 0, so a race without stages, or without one of
        // the reliefs, has its old count overwritten with 0.
        std::map<int, int>& roByRelief = oCounts[poRaces->GetKeyFromIndex(i)];
        for (const auto& [iRelief, iColumn] : aoColumns)
            DBS_CAccessor(m_poDatabase, iColumn).iSet(EROW_Index, i, roByRelief[iRelief]);
    }
}

// Draws invited teams for races that have none and whose class is not closed. A list that already
// has entries is left alone, so a second run does not redraw the races filled by the first.
void DatabaseBuilder::m_fn_vInitInscriptions()
{
    DBS_CTable* poRaces = m_poDatabase->GetTable(STA_race);
    DBS_CTable* poTeams = m_poDatabase->GetTable(DYN_team);
    if (poRaces == nullptr || poTeams == nullptr)
        return;
    // The teams that may be drawn: the active ones of the first division, then the second's.
    std::vector<int> aiTeams;
    DBS_CAccessor oDivision(m_poDatabase, DYN_team_fkIDdivision);
    DBS_CAccessor oState(m_poDatabase, DYN_team_fkIDteam_state);
    // Each row has one division, so no key enters twice; that is why a race's draw below holds no
    // duplicates.
    for (int iDivision : {g_iFirstDivision, g_iSecondDivision})
        for (int i = 0; i < poTeams->GetNumRows(); ++i)
            if (oDivision.iGet(EROW_Index, i) == iDivision && oState.iGet(EROW_Index, i) == g_iActiveTeamState)
                aiTeams.push_back(poTeams->GetKeyFromIndex(i));
    DBS_CAccessor oClass(m_poDatabase, STA_race_fkIDnewUCI_class);
    DBS_CAccessor oInvited(m_poDatabase, STA_race_gene_li_teams);
    CRandomUnique* poRandom = fn_poGetRandom();
    for (int i = 0; i < poRaces->GetNumRows(); ++i)
    {
        const int iClass = oClass.iGet(EROW_Index, i);
        if (std::find(std::begin(g_aiClassesNotDrawn), std::end(g_aiClassesNotDrawn), iClass) != std::end(g_aiClassesNotDrawn) ||
            oInvited.GetListSize(EROW_Index, i) != 0)
            continue;
        // A new random order of the teams, then the first ones of it.
        for (int j = static_cast<int>(aiTeams.size()) - 1; j > 0; --j)
            std::swap(aiTeams[j], aiTeams[poRandom->m_fn_iGetIntRange(0, j)]);
        // The shuffle above swaps each position from the end with a random one at or before it, so
        // the first iCount entries are a random choice of distinct teams. With 8 teams available
        // and 15 drawn, all 8 are invited; with none, the list stays empty.
        const int iCount = std::min(poRandom->m_fn_iGetIntRange(g_iMinDrawnTeams, g_iMaxDrawnTeams), static_cast<int>(aiTeams.size()));
        oInvited.SetListSize(EROW_Index, i, iCount);
        for (int j = 0; j < iCount; ++j)
            oInvited.iListSet(EROW_Index, i, j, aiTeams[j]);
    }
}

// Sets both copies to the team's current budget, replacing what they held; a budget changed
// afterwards does not reach them by itself.
void DatabaseBuilder::m_fn_vInitTeamsBudget()
{
    DBS_CTable* poTeams = m_poDatabase->GetTable(DYN_team);
    DBS_CAccessor oBudget(m_poDatabase, DYN_team_finan_f_budget);
    DBS_CAccessor oCopy1(m_poDatabase, DYN_team_gene_f_budget_copy_1);
    DBS_CAccessor oCopy2(m_poDatabase, DYN_team_gene_f_budget_copy_2);
    for (int i = 0; poTeams != nullptr && i < poTeams->GetNumRows(); ++i)
    {
        const float fBudget = oBudget.fGet(EROW_Index, i);
        oCopy1.fSet(EROW_Index, i, fBudget);
        oCopy2.fSet(EROW_Index, i, fBudget);
    }
}

// Reports each stage whose race is missing or inactive, with the same message for both cases, and
// leaves the stage itself unchanged. After the clean-up of inactive races only stages with a
// missing race should remain to be found.
void DatabaseBuilder::m_fn_vCheckStageLinkedToRace()
{
    DBS_CTable* poStages = m_poDatabase->GetTable(STA_stage);
    DBS_CTable* poRaces = m_poDatabase->GetTable(STA_race);
    DBS_CAccessor oJoinStage(m_poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oJoinRaceActive(m_poDatabase, STA_race_gene_i_active);
    for (int i = 0; poStages != nullptr && i < poStages->GetNumRows(); ++i)
    {
        const int iRace = oJoinStage.iGet(EROW_Index, i);
        if (poRaces != nullptr && poRaces->IsKey(iRace) && oJoinRaceActive.iGet(EROW_Key, iRace) != 0)
            continue;
        const std::string strLine = Basic_fnFormatStd(
            "Problem with stage ID %d : wrong fkIDrace (race ID %d doesn't exist in STA_race or is not active)  ===> NEED TO BE "
            "CORRECTED !!!\n",
            poStages->GetKeyFromIndex(i), iRace);
        // false appends, so earlier lines of the report are kept; whoever wants a fresh report has
        // to create it before the checks run.
        s_fn_bAppendError(strLine, false);
        // The condition is passed as quoted text for the message and is not evaluated here; it
        // even names oJoinRace, which is no variable of this method. The real test is the one
        // above.
        VZ_REPORT("(oJoinRace.IsKey(oJoinStage.iGet(EROW_Index, i)) > 0) && (oJoinRaceActive.iGet(EROW_Key, "
                  "oJoinStage.iGet(EROW_Index, i)))",
                  strLine.c_str());
    }
}

// Unlike the other stage checks, this one also repairs what it reports, so a second run finds no
// empty names.
void DatabaseBuilder::m_fn_vCheckStageName()
{
    DBS_CTable* poStages = m_poDatabase->GetTable(STA_stage);
    DBS_CAccessor oJoinStageName(m_poDatabase, STA_stage_gene_sz_name);
    DBS_CAccessor oNumber(m_poDatabase, STA_stage_gene_i_stage_number);
    for (int i = 0; poStages != nullptr && i < poStages->GetNumRows(); ++i)
    {
        if (*oJoinStageName.szGet(EROW_Index, i) != '\0')
            continue;
        const std::string strLine =
            Basic_fnFormatStd("Problem with stage ID %d : wrong stage name, assigning a default one ", poStages->GetKeyFromIndex(i));
        s_fn_bAppendError(strLine, false);
        VZ_REPORT("(strcmp(oJoinStageName.szGet(EROW_Index, i),\"\")!=0)", strLine.c_str());
        // The default name uses the stage number, while the report names the stage by its key:
        // stage ID 812 with number 3 becomes "Stage 3".
        oJoinStageName.szSet(EROW_Index, i, Basic_fnFormat("Stage %d", oNumber.iGet(EROW_Index, i)));
    }
}

// Only reports time trials with a wrong gap: the value is not corrected and nothing goes to the
// error report file. Other stage types may have any gap. Filling placeholder stages copies gaps
// too, but only between road stages, so it cannot alter what is tested here.
void DatabaseBuilder::m_fn_vCheckStages()
{
    DBS_CTable* poStages = m_poDatabase->GetTable(STA_stage);
    DBS_CAccessor oType(m_poDatabase, STA_stage_fkIDstage_type);
    DBS_CAccessor oGap(m_poDatabase, STA_stage_gene_f_time_gap);
    for (int i = 0; poStages != nullptr && i < poStages->GetNumRows(); ++i)
    {
        const int iType = oType.iGet(EROW_Index, i);
        const float fGap = oGap.fGet(EROW_Index, i);
        const int iStage = poStages->GetKeyFromIndex(i);
        if (iType == g_iStageTypeTimeTrial && fGap != g_fTimeTrialGap)
            VZ_REPORT("fGap==0", Basic_fnFormat("TimeTrial must have gene_f_time_gap=0, IDstage=%d gap=%f", iStage, fGap));
        else if (iType == g_iStageTypeTeamTimeTrial && fGap != g_fTeamTimeTrialGap)
            VZ_REPORT("fGap==20", Basic_fnFormat("TeamTimeTrial must have gene_f_time_gap=20, IDstage=%d gap=%f", iStage, fGap));
    }
}
