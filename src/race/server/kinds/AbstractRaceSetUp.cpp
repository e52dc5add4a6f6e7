// The race's set-up from the game database: the rule types of the stage and the race, the
// checkpoints with what they pay, the classifications before the stage, and the field: the
// teams and riders that start, with their race indices written back to the database.
#include "race/server/kinds/AbstractRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/Condition.h"
#include "database/DatabaseData.h"
#include "database/DatabaseSubset.h"
#include "database/Query.h"
#include "gamedata/Schema.h"
#include "rules/BonusSprint.h"
#include "rules/ClassificationOwnerIndex.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Team.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// The flat relief of STA_stage (the mountain one is the schema's).
constexpr int STA_relief_FLAT = 1;
// The game mode of a single classic: every race is ridden as a one-day race.
constexpr int GAME_MODE_CLASSIC = 3;
// Races between national teams group their riders by national team.
constexpr int RACE_TYPE_NATIONS_1 = 12;
constexpr int RACE_TYPE_NATIONS_2 = 13;
// The game setting under which riders are read without their per-game adjustments.
constexpr int GAME_SETTING_PLAIN_RIDERS = 1;
// A classification row counts while its state is "in".
constexpr int CLASSIFICATION_STATE_IN = 1;
// The body's two constants at the start of a race.
constexpr float PHYSIO_START_CONSTANT_1 = 70.0f;
constexpr float PHYSIO_START_CONSTANT_2 = 1.0f;

// The arrival a stage without sprints is given, by its rule type: the finishes of the
// sprint-type table for the flat, the hills and the mountains.
int fnArrivalTypeForRule(int _iStageRuleType)
{
    switch (_iStageRuleType)
    {
    case eAIRuleType_Stage_Mountain:
        return eSprintType_FinishMountainStage;
    case eAIRuleType_Stage_Hill:
    case eAIRuleType_Stage_Cobble_Hill:
        return eSprintType_FinishHill;
    default:
        return eSprintType_FinishFlat;
    }
}

struct STeamRow
{
    int m_iKey = 0;
    std::string m_strName;
};

} // namespace

void IRS2_CAbstractRace::m_fn_vSetUpFromDatabase()
{
    // A race made without a stage description (a tool's or a test's) is given its rule types
    // and checkpoints by its maker: there is nothing to read for it.
    if (!m_poStage)
        return;
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    if (poDatabase && poDatabase->Join(STA_stage_fkIDrace)->IsKey(m_iStageID))
        m_fn_vReadRuleTypes(*poDatabase);
    m_fn_vSetUpCheckpoints();
    if (poDatabase)
        m_fn_vReadClassificationTable(*poDatabase);
}

void IRS2_CAbstractRace::m_fn_vReadRuleTypes(DBS_CDatabaseData& _roDatabase)
{
    const int iRace = _roDatabase.Join(STA_stage_fkIDrace)->iGet(EROW_Key, m_iStageID);
    const int iReliefType = _roDatabase.Join(STA_stage_fkIDrelief)->iGet(EROW_Key, m_iStageID);
    if (m_poStage && m_poStage->fnHasPavement())
    {
        VZ_ASSERT(iReliefType != STA_relief_MOUNTAIN, "Une etape de montagne en pav\xe9s, \xe7" "a devient un peu dur...");
        m_iStageRuleType = iReliefType == STA_relief_FLAT ? eAIRuleType_Stage_Cobble_Flat : eAIRuleType_Stage_Cobble_Hill;
    }
    else if (iReliefType == STA_relief_FLAT)
        m_iStageRuleType = eAIRuleType_Stage_Flat;
    else if (iReliefType == STA_relief_MOUNTAIN)
        m_iStageRuleType = eAIRuleType_Stage_Mountain;
    else
        m_iStageRuleType = eAIRuleType_Stage_Hill;

    const int iGameMode = RegFire0(fn_poEvent_GetGameMode());
    const bool bRaceKnown = _roDatabase.Join(STA_race_fkIDfirst_stage)->IsKey(iRace);
    const int iFirstStage = bRaceKnown ? _roDatabase.Join(STA_race_fkIDfirst_stage)->iGet(EROW_Key, iRace) : 0;
    const int iLastStage = bRaceKnown ? _roDatabase.Join(STA_race_fkIDlast_stage)->iGet(EROW_Key, iRace) : 0;
    if (iGameMode == GAME_MODE_CLASSIC)
        m_iRaceRuleType = eAIRuleType_Race_Classic;
    else
        m_iRaceRuleType = iFirstStage != iLastStage ? eAIRuleType_Race_Tour : eAIRuleType_Race_Classic;
}

void IRS2_CAbstractRace::m_fn_vSetUpCheckpoints()
{
    const int iNumStageSprints = m_poStage ? m_poStage->fnGetNumSprint() : 0;
    VZ_ASSERT(iNumStageSprints > 0, Basic_fnFormat("Stage has %d sprints, need at least one for finish", iNumStageSprints));
    VZ_ASSERT(m_poSprintBonus != nullptr, "pas de sprint bonus : ca va trancher");
    if (iNumStageSprints < 1)
    {
        // Every later step reads the last checkpoint as the arrival: the race finishes at the
        // end of its road, paying nothing.
        m_oSprintList.m_fn_vSetNumSprints(1);
        const float fFinish = IRS2_CSplineActor::s_poSpline ? IRS2_CSplineActor::s_poSpline->fnGetLength() : 0.0f;
        IRS2_CSprint* poSprint = m_oSprintList.m_fn_poSetSprint(0, fFinish, fnArrivalTypeForRule(m_iStageRuleType));
        poSprint->m_fn_vResetBonusValues();
        poSprint->m_fn_vSetSprintZoneLength(true, m_iStageRuleType, m_iStageID);
        m_oSprintList.m_fn_vComputeTotalMountainPoints();
        return;
    }

    m_oSprintList.m_fn_vSetNumSprints(iNumStageSprints);
    const int iNumKept = m_oSprintList.m_fn_iGetNumSprints();
    for (int i = 0; i < iNumKept; ++i)
    {
        const Scene_TPointer<CStageSprint> spStageSprint =
            m_poStage->fnGetSprint(IRS2_CSprintList::s_fn_iGetStageSprintIndex(i, iNumStageSprints));
        if (!VZ_CHECK(spStageSprint != nullptr, Basic_fnFormat("stage sprint %d is missing", i)))
            continue;
        const float fPosition = m_iSimulationOnly ? spStageSprint->fnGetProfileDistance() : spStageSprint->fnGetSplineDistance();
        const int iSprintType = RegFire1(fn_poEvent_GetSprintTypeByName(), spStageSprint->fnGetType().c_str());
        IRS2_CSprint* poSprint = m_oSprintList.m_fn_poSetSprint(i, fPosition, iSprintType);
        poSprint->m_fn_vResetBonusValues();
        poSprint->m_fn_vSetSprintZoneLength(i == iNumKept - 1, m_iStageRuleType, m_iStageID);
        if (m_poSprintBonus)
            m_fn_vSetCheckpointBonuses(*poSprint);
    }
    m_oSprintList.m_fn_vComputeTotalMountainPoints();
}

void IRS2_CAbstractRace::m_fn_vSetCheckpointBonuses(IRS2_CSprint& _roSprint) const
{
    const int iSprintType = _roSprint.m_fn_iGetSprintType();
    const std::vector<GM2_SSprintBonus>& vecRules = m_poSprintBonus->m_fn_roGetRules(iSprintType);
    if (!VZ_CHECK(!vecRules.empty(),
                  Basic_fnFormat("Type de sprint %d inconnu dans la declaration des bonus classification de cette course", iSprintType)))
        return;
    for (const GM2_SSprintBonus& roRule : vecRules)
    {
        const int iKind = roRule.m_iType_out;
        if (iKind != IRS2_eClassificationKind_Time && iKind != IRS2_eClassificationKind_Mountain &&
            iKind != IRS2_eClassificationKind_Points)
            continue;
        int iTotal = 0;
        const int iNumValues = std::min(static_cast<int>(roRule.m_vBonus.size()), IRS2_CSprint::s_iMaxBonusPlaces);
        for (int j = 0; j < iNumValues; ++j)
        {
            // Time bonuses are written in milliseconds and paid in seconds.
            float fValue = static_cast<float>(roRule.m_vBonus[static_cast<std::size_t>(j)]);
            if (iKind == IRS2_eClassificationKind_Time)
                fValue /= 1000.0f;
            _roSprint.m_fn_vSetBonusValue(iKind, j, fValue);
            iTotal += static_cast<int>(fValue);
        }
        _roSprint.m_fn_vSetClassificationValue(iKind, static_cast<float>(iTotal));
    }
}

void IRS2_CAbstractRace::m_fn_vReadClassificationTable(DBS_CDatabaseData& _roDatabase)
{
    m_oClassificationTable.m_fn_vClear();
    // A database without the classifications or the riders they join to has nothing to read.
    if (!VZ_CHECK(_roDatabase.GetTable(DYN_classification_race_vab5) && _roDatabase.GetTable(DYN_cyclist),
                  "the database has no race classifications or no riders: the race starts without classifications"))
        return;
    static const int s_aiKinds[] = {IRS2_eClassificationKind_Time, IRS2_eClassificationKind_Points,
                                    IRS2_eClassificationKind_Mountain, IRS2_eClassificationKind_Team};
    DBS_CAccessor oRace(&_roDatabase, DYN_classification_race_vab5_fkIDrace);
    DBS_CAccessor oKind(&_roDatabase, DYN_classification_race_vab5_fkIDclassification);
    DBS_CAccessor oState(&_roDatabase, DYN_classification_race_vab5_fkIDclassification_state);
    DBS_CAccessor oValue(&_roDatabase, DYN_classification_race_vab5_gene_i_value);
    DBS_CAccessor oRank(&_roDatabase, DYN_classification_race_vab5_gene_i_rank);
    DBS_CAccessor oCyclist(&_roDatabase, DYN_classification_race_vab5_fkIDcyclist);
    DBS_CAccessor oTeam(&_roDatabase, DYN_classification_race_vab5_fkIDteam);
    DBS_CAccessor oWithdrawal(&_roDatabase, DYN_cyclist_race_b_withdrawal);
    // The race's rows only, in storage order, through the tables' owner index: the season's
    // other races are never read.
    const std::vector<int> aiRaceRows = GM2_CClassificationOwnerIndex::s_fn_raiGetKeys(&_roDatabase, true, m_iRaceID);
    for (const int iKind : s_aiKinds)
    {
        // The rows in the classification (of riders still in the race), by value, the lowest
        // first; equal values (riders on the same time) in the order of the ranks the rules gave
        // them, as the standings show them, then the rows without a rank in storage order.
        struct SRow
        {
            int m_iValue;
            int m_iRank;
            int m_iKey; // rider or team
        };
        std::vector<SRow> aoRows;
        for (int iKey : aiRaceRows)
        {
            if (oRace.iGet(EROW_Key, iKey) != m_iRaceID || oKind.iGet(EROW_Key, iKey) != iKind ||
                oState.iGet(EROW_Key, iKey) != CLASSIFICATION_STATE_IN)
                continue;
            if (iKind == IRS2_eClassificationKind_Team)
            {
                aoRows.push_back({oValue.iGet(EROW_Key, iKey), oRank.iGet(EROW_Key, iKey), oTeam.iGet(EROW_Key, iKey)});
                continue;
            }
            const int iCyclist = oCyclist.iGet(EROW_Key, iKey);
            if (oWithdrawal.IsKey(iCyclist) && oWithdrawal.iGet(EROW_Key, iCyclist) == 0)
                aoRows.push_back({oValue.iGet(EROW_Key, iKey), oRank.iGet(EROW_Key, iKey), iCyclist});
        }
        std::stable_sort(aoRows.begin(), aoRows.end(), [](const SRow& _roA, const SRow& _roB) {
            if (_roA.m_iValue != _roB.m_iValue)
                return _roA.m_iValue < _roB.m_iValue;
            // A rank below 1 is none: such rows come after the ranked ones.
            const int iRankA = _roA.m_iRank > 0 ? _roA.m_iRank : INT_MAX;
            const int iRankB = _roB.m_iRank > 0 ? _roB.m_iRank : INT_MAX;
            return iRankA < iRankB;
        });
        const int iNumRows = std::min(static_cast<int>(aoRows.size()), IRS2_CClassificationTable::s_iMaxEntries);
        for (int i = 0; i < iNumRows; ++i)
        {
            float fValue = static_cast<float>(aoRows[static_cast<std::size_t>(i)].m_iValue);
            // Times are kept in milliseconds and read in seconds.
            if (iKind == IRS2_eClassificationKind_Time || iKind == IRS2_eClassificationKind_Team)
                fValue /= 1000.0f;
            m_oClassificationTable.m_fn_vAddEntry(iKind, aoRows[static_cast<std::size_t>(i)].m_iKey, fValue);
        }
    }
}

void IRS2_CAbstractRace::m_fn_vInitCyclistsAndTeams()
{
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    if (!poDatabase || !VZ_CHECK(m_poCyclistManager && m_poTeamManager, "a race without cyclist or team manager"))
        return;
    DBS_CDatabaseData& roDatabase = *poDatabase;

    {
        DBS_CAccessor oTeamIndex(&roDatabase, DYN_team_prerace_i_team);
        for (int i = 0, n = oTeamIndex.GetNumRows(); i < n; ++i)
            oTeamIndex.iSet(EROW_Index, i, -1);
        DBS_CAccessor oCyclistIndex(&roDatabase, DYN_cyclist_prerace_i_cyclist);
        for (int i = 0, n = oCyclistIndex.GetNumRows(); i < n; ++i)
            oCyclistIndex.iSet(EROW_Index, i, -1);
    }

    m_poCyclistManager->m_fn_vInit();
    m_poTeamManager->m_fn_vClear();
    m_poTeamManager->m_fn_vSetCyclistManager(m_poCyclistManager);
    m_poTeamManager->m_fn_vSetRandom(&m_oRandom);

    const int iRaceType = roDatabase.Join(STA_race_fkIDnewUCI_class)->IsKey(m_iRaceID)
                              ? roDatabase.Join(STA_race_fkIDnewUCI_class)->iGet(EROW_Key, m_iRaceID)
                              : 0;
    const bool bNations = iRaceType == RACE_TYPE_NATIONS_1 || iRaceType == RACE_TYPE_NATIONS_2;

    const IRS2_CRaceClassificationRows oClassificationRows(roDatabase, m_iRaceID);
    std::vector<STeamRow> vecTeams;
    {
        DBS_CDatabaseSubset oSubset(&roDatabase, DYN_team);
        DBS_CQuery oQuery(&oSubset);
        oQuery.SelectTable("DYN_team");
        oQuery.Add_iCondition("DYN_team.fkIDrace", ECONDITIONTYPE_Equal, m_iRaceID);
        oQuery.Execute();
        DBS_CAccessor oKey(&oSubset, DYN_team_IDteam);
        DBS_CAccessor oName(&oSubset, DYN_team_gene_sz_name);
        for (int i = 0, n = oKey.GetNumRows(); i < n; ++i)
        {
            const char* szName = oName.szGet(EROW_Index, i);
            vecTeams.push_back({oKey.iGet(EROW_Index, i), szName ? szName : ""});
        }
    }
    std::sort(vecTeams.begin(), vecTeams.end(), [](const STeamRow& _roA, const STeamRow& _roB) { return _roA.m_iKey < _roB.m_iKey; });

    int aiGameTeams[2] = {0, 0};
    if (roDatabase.Join(GAM_user_fkIDteam)->GetNumRows() > 0)
    {
        aiGameTeams[0] = roDatabase.Join(GAM_user_fkIDteam)->iGet(EROW_Index, 0);
        aiGameTeams[1] = roDatabase.Join(GAM_user_fkIDteam_national)->iGet(EROW_Index, 0);
    }
    const int iPlainRiders = roDatabase.Join(GAM_config_gene_i_game_mode)->GetNumRows() > 0 &&
                                     roDatabase.Join(GAM_config_gene_i_setting)->iGet(EROW_Index, 0) == GAME_SETTING_PLAIN_RIDERS
                                 ? 0
                                 : 1;

    int t = 0;
    int w = 0;
    for (const STeamRow& roTeam : vecTeams)
    {
        std::vector<int> vecCyclists;
        {
            DBS_CDatabaseSubset oSubset(&roDatabase, DYN_cyclist);
            DBS_CQuery oQuery(&oSubset);
            oQuery.SelectTable("DYN_cyclist");
            oQuery.SetRootOperator(ECONDITIONTYPE_And);
            oQuery.Add_iCondition(bNations ? "DYN_cyclist.fkIDnationalteam" : "DYN_cyclist.fkIDteam", ECONDITIONTYPE_Equal,
                                  roTeam.m_iKey);
            oQuery.Add_iCondition("DYN_cyclist.fkIDrace", ECONDITIONTYPE_Equal, m_iRaceID);
            oQuery.Add_iCondition("DYN_cyclist.race_b_withdrawal", ECONDITIONTYPE_Equal, 0);
            oQuery.Execute();
            DBS_CAccessor oKey(&oSubset, DYN_cyclist_IDcyclist);
            for (int i = 0, n = oKey.GetNumRows(); i < n; ++i)
                vecCyclists.push_back(oKey.iGet(EROW_Index, i));
        }
        const bool bGameTeam = roTeam.m_iKey > 0 && (roTeam.m_iKey == aiGameTeams[0] || roTeam.m_iKey == aiGameTeams[1]);
        if (vecCyclists.empty() && !bGameTeam)
            continue;
        // The race holds 25 teams: the others stay out of it, with no race index.
        if (!VZ_CHECK(t < IRS2_CTeamManager::s_iMaxTeams,
                      Basic_fnFormat("too many teams: team %d does not start", roTeam.m_iKey)))
            continue;
        roDatabase.Join(DYN_team_prerace_i_team)->iSet(EROW_Key, roTeam.m_iKey, t);
        IRS2_CTeam* poTeam = m_poTeamManager->m_fn_poGetTeam(t);
        poTeam->m_fn_vReset();
        poTeam->m_fn_vSetName(roTeam.m_strName);
        poTeam->m_fn_vSetRowKey(roTeam.m_iKey);
        ++t;

        int iNumInTeam = 0;
        for (const int iCyclistKey : vecCyclists)
        {
            if (iCyclistKey <= 0)
                continue;
            if (!VZ_CHECK(0 <= w && w < IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS,
                          Basic_fnFormat("too many cyclists: cyclist %d does not start", iCyclistKey)))
                break;
            // A team's list holds 10 riders; national teams may bring more.
            if (!VZ_CHECK(iNumInTeam < IRS2_CTeam::s_iMaxCyclists,
                          Basic_fnFormat("team %d has more than %d riders: cyclist %d does not start", roTeam.m_iKey,
                                         IRS2_CTeam::s_iMaxCyclists, iCyclistKey)))
                break;
            IRS2_CAbstractCyclist* poCyclist = m_poCyclistManager->m_fn_poGetCyclist(w);
            AbstractCyclistPhysio* poPhysio = m_poCyclistManager->m_fn_poGetPhysio(w);
            if (!VZ_CHECK(poCyclist && poPhysio, Basic_fnFormat("no cyclist slot %d in the race", w)))
                break;
            roDatabase.Join(DYN_cyclist_prerace_i_cyclist)->iSet(EROW_Key, iCyclistKey, w);
            poCyclist->m_fn_vAttach(this, nullptr);
            poCyclist->m_fn_vInitFromDatabase(iCyclistKey, m_iStageID, iPlainRiders);
            poCyclist->m_fn_vSetRaceIndex(w);
            poCyclist->m_fn_vReset();
            poCyclist->m_fn_vReadRaceClassification(oClassificationRows);
            poCyclist->m_fn_vAttach(this, poPhysio);
            if (!m_iSimulationOnly)
            {
                const IRS2_SCyclistCharacs& roCharacs = poCyclist->m_fn_roGetCharacs();
                poPhysio->m_fn_vInit(roCharacs.m_fEndurance, roCharacs.m_fResistance, roCharacs.m_fSprint,
                                     roCharacs.m_fAcceleration, PHYSIO_START_CONSTANT_1, PHYSIO_START_CONSTANT_2);
            }
            poCyclist->m_fn_vSetTeam(poTeam);
            poTeam->m_fn_vAddCyclist(poCyclist);
            ++iNumInTeam;
            ++w;
        }
    }

    m_poCyclistManager->m_fn_vRebuildManagedList();
    m_poTeamManager->m_fn_vBuildValidTeams();
    Log_fnPrintf("[server] \tnum cyclists: %i\n", m_poCyclistManager->m_fn_iGetNumCyclists());
    Log_fnPrintf("[server] \tnum teams: %i\n", m_poTeamManager->m_fn_iGetNumValidTeam());
    // The race indices reach the network peers, in a game that has some.
    roDatabase.SendHostChanges();
}
