// The "Give Dossards" process: each team's leader for the race's stages, and the blocks of
// race numbers in the order of the leaders' scores.
#include "manager/season/GameProcess_GiveDossard.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/ServiceSupport.h"
#include "stage/StageData.h"

#include <algorithm>
#include <string>

namespace {

// Before a race, turns its stages and the characteristics of its riders into race numbers. The
// handler reads the stages once and lists the riders sorted by team and then by name, an order the
// later steps rely on because they walk a team as one unbroken run. Each team then gets a leader,
// the rider with the highest score for those stages. The leaders' scores decide which team takes
// which block, and the numbers are written straight into the riders' rows.
constexpr int g_iIndividualTimeTrial = 2;
constexpr int g_iTeamTimeTrial = 3;
constexpr int g_iFlat = 1;
constexpr int g_iHilly = 2;
constexpr int g_iBlockSize = 10;

// The characteristics of a rider, straight from his row: his form plays no part.
struct SCaracs
{
    // All nine fields are floats filled by position in fnReadCaracs, so a change of order here
    // must be made there too: a mismatch would still compile and swap two characteristics.
    float m_fPlain, m_fMountain, m_fCobble, m_fTimeTrial, m_fSprint, m_fEndurance, m_fResistance, m_fRecuperation,
        m_fHill;
};

SCaracs fnReadCaracs(DBS_CDatabase* _poDatabase, int _iCyclist)
{
    // Each call reads one column of the rider's row, found by his key and not by a row index.
    auto fnGet = [&](int _iColumn) { return DBS_CAccessor(_poDatabase, _iColumn).fGet(EROW_Key, _iCyclist); };
    return {fnGet(DYN_cyclist_charac_f_plain),     fnGet(DYN_cyclist_charac_f_mountain),
            fnGet(DYN_cyclist_charac_f_cobble),    fnGet(DYN_cyclist_charac_f_timetrial),
            fnGet(DYN_cyclist_charac_f_sprint),    fnGet(DYN_cyclist_charac_f_endurance),
            fnGet(DYN_cyclist_charac_f_resistance), fnGet(DYN_cyclist_charac_f_recuperation),
            fnGet(DYN_cyclist_charac_f_hill)};
}

// A one-day race: how well the rider suits its only stage.
float fnGetOneDayScore(const SCaracs& _roC, const GM2_CGameProcess_GiveDossard::SStage& _roStage)
{
    // The time trial is tested before the cobbles, so a cobbled individual time trial is scored
    // here by its relief alone; fnGetStageScore tests them the other way round. A team time trial
    // has no case of its own and falls through to the cobbles and relief below.
    if (_roStage.m_iType == g_iIndividualTimeTrial)
    {
        if (_roStage.m_iRelief == g_iFlat)
            return _roC.m_fTimeTrial;
        if (_roStage.m_iRelief == g_iHilly)
            return 0.3f * _roC.m_fHill + 0.7f * _roC.m_fTimeTrial;
        if (_roStage.m_iRelief == STA_relief_MOUNTAIN)
            return _roC.m_fMountain;
        return 0.0f;
    }
    // In each blend of this function the weights add up to 1, so scores of different reliefs stay
    // on the scale of the characteristics. A cobbled stage with cobble 80, plain 70, endurance 60
    // and hill 50 gives 44 + 17.5 + 6 + 5 = 72.5.
    if (_roStage.m_bCobbles)
        return 0.55f * _roC.m_fCobble + 0.25f * _roC.m_fPlain + 0.1f * _roC.m_fEndurance + 0.1f * _roC.m_fHill;
    if (_roStage.m_iRelief == g_iFlat)
        return 0.3f * _roC.m_fEndurance + 0.5f * _roC.m_fSprint + 0.2f * _roC.m_fPlain;
    if (_roStage.m_iRelief == g_iHilly)
        return 0.5f * _roC.m_fHill + 0.3f * _roC.m_fEndurance + 0.15f * _roC.m_fPlain + 0.05f * _roC.m_fMountain;
    if (_roStage.m_iRelief == STA_relief_MOUNTAIN)
        return 0.15f * _roC.m_fEndurance + 0.75f * _roC.m_fMountain + 0.1f * _roC.m_fResistance;
    return 0.0f;
}

// A stage race: recovery counts once a stage, and each stage its own characteristic.
float fnGetStageScore(const SCaracs& _roC, const GM2_CGameProcess_GiveDossard::SStage& _roStage)
{
    // The factors weigh the stages against each other: a mountain stage counts ten times a flat
    // one, a mountain time trial fifteen times. Cobbles come first and override both type and
    // relief.
    if (_roStage.m_bCobbles)
        return 5.0f * _roC.m_fCobble;
    if (_roStage.m_iType == g_iIndividualTimeTrial)
    {
        if (_roStage.m_iRelief == g_iFlat || _roStage.m_iRelief == g_iHilly)
            return 5.0f * _roC.m_fTimeTrial;
        return _roStage.m_iRelief == STA_relief_MOUNTAIN ? 15.0f * _roC.m_fMountain : 0.0f;
    }
    if (_roStage.m_iType == g_iTeamTimeTrial)
        return _roC.m_fTimeTrial;
    if (_roStage.m_iRelief == g_iFlat)
        return _roC.m_fPlain;
    if (_roStage.m_iRelief == g_iHilly)
        return 5.0f * _roC.m_fHill;
    if (_roStage.m_iRelief == STA_relief_MOUNTAIN)
        return 10.0f * _roC.m_fMountain;
    return 0.0f;
}

} // namespace

GM2_CGameProcess_GiveDossard::GM2_CGameProcess_GiveDossard()
{
    m_fn_vSetName("Give Dossards");
    GM2_BIND_HANDLER(m_oPreRaceSlot, m_fn_vOnPreRace);
}

// Goes through the whole stage table and keeps the rows of this race; the row order matters
// because a one-day score uses the first stage of the result.
std::vector<GM2_CGameProcess_GiveDossard::SStage> GM2_CGameProcess_GiveDossard::m_fn_vReadStagePavements(int _iRace)
{
    std::vector<SStage> aoStages;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oRace(poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oType(poDatabase, STA_stage_fkIDstage_type);
    DBS_CAccessor oRelief(poDatabase, STA_stage_fkIDrelief);
    DBS_CAccessor oFile(poDatabase, STA_stage_gene_sz_stage_xml);
    const int iNumStages = oRace.GetNumRows();
    for (int i = 0; i < iNumStages; ++i)
    {
        if (oRace.iGet(EROW_Index, i) != _iRace)
            continue;
        // A stage without file name has no description to read, hence no cobbles.
        const std::string strFile = oFile.szGet(EROW_Index, i);
        // The test for an empty name comes first, so the file check is not called with the bare
        // folder.
        const bool bCobbles = !strFile.empty() && CStageData_HasPavement(("TQ_Stages/" + strFile).c_str());
        aoStages.push_back({oRace.GetRow(i, EROW_Index, EROW_Key), oType.iGet(EROW_Index, i), oRelief.iGet(EROW_Index, i),
                            bCobbles});
    }
    return aoStages;
}

// Adds recovery times the number of stages to the stage scores. With recovery 70 and three stages,
// flat (plain 60), hilly (hill 70) and mountain (mountain 75), the result is 210 + 60 + 350 + 750
// = 1370. Such sums are far above one-day scores, but one race uses a single formula for all its
// riders, so they are never compared.
float GM2_CGameProcess_GiveDossard::s_fn_fGetRiderScore(int _iCyclist, const std::vector<SStage>& _aoStages)
{
    // Without stages every rider scores 0, and front() below is not reached on an empty list. Each
    // team is then led by its first rider by name.
    if (_aoStages.empty())
        return 0.0f;
    const SCaracs oCaracs = fnReadCaracs(GM2_fnGetDatabase(), _iCyclist);
    // In the single-stage mode only the first stage counts, however many the race has.
    if (RegFire0(fn_poEvent_GetGameMode()) == GM2_eGameMode_SingleStage || _aoStages.size() == 1)
        return fnGetOneDayScore(oCaracs, _aoStages.front());
    float fScore = oCaracs.m_fRecuperation * static_cast<float>(_aoStages.size());
    for (const SStage& roStage : _aoStages)
        fScore += fnGetStageScore(oCaracs, roStage);
    return fScore;
}

// Precondition: the riders are grouped by team and _uiFirst is the first of its group, since the
// walk stops at the first rider of another team.
int GM2_CGameProcess_GiveDossard::m_fn_vChooseTeamLeader(const std::vector<SRider>& _aoRiders, std::size_t _uiFirst,
                                                          const std::vector<SStage>& _aoStages, float* _pfScore)
{
    const int iTeam = _aoRiders[_uiFirst].m_iTeam;
    // Starting below zero lets a rider who scores exactly 0 become leader.
    float fBest = -1.0f;
    int iLeader = 0;
    for (std::size_t i = _uiFirst; i < _aoRiders.size() && _aoRiders[i].m_iTeam == iTeam; ++i)
    {
        // The first of equal scores stays.
        const float fScore = s_fn_fGetRiderScore(_aoRiders[i].m_iCyclist, _aoStages);
        if (fScore > fBest)
        {
            fBest = fScore;
            iLeader = _aoRiders[i].m_iCyclist;
        }
    }
    // When no score beats -1 the first rider of the group leads, and the team's score stays at -1,
    // behind teams that scored 0 or more.
    if (!VZ_CHECK(iLeader > 0, Basic_fnFormat("Aucun leader n'a pu etre choisi dans l'\xe9quipe %d !!!", iTeam)))
        iLeader = _aoRiders[_uiFirst].m_iCyclist;
    *_pfScore = fBest;
    return iLeader;
}

void GM2_CGameProcess_GiveDossard::m_fn_vNumberTeam(const std::vector<SRider>& _aoRiders, int _iLeader, int _iTeam,
                                                    int _iBlock)
{
    // Finds the start of the team's run; the loop below then relies on the same grouping as the
    // choice of the leader.
    auto itFirst = std::find_if(_aoRiders.begin(), _aoRiders.end(), [&](const SRider& _roRider) { return _roRider.m_iTeam == _iTeam; });
    if (!VZ_CHECK(itFirst != _aoRiders.end(), Basic_fnFormat("Equipe non trouv\xe9" "e dans le subset (team %d)", _iTeam)))
        return;
    DBS_CAccessor oNumber(GM2_fnGetDatabase(), DYN_cyclist_gene_i_race_number);
    // Block 2 starts at 21 for the leader; the increment before each use gives his team-mates 22,
    // 23 and so on in name order, and the leader is passed over so that his number is not
    // overwritten.
    int iNumber = g_iBlockSize * _iBlock + 1;
    oNumber.iSet(EROW_Key, _iLeader, iNumber);
    for (auto it = itFirst; it != _aoRiders.end() && it->m_iTeam == _iTeam; ++it)
        if (it->m_iCyclist != _iLeader)
            oNumber.iSet(EROW_Key, it->m_iCyclist, ++iNumber);
}

void GM2_CGameProcess_GiveDossard::m_fn_vOnPreRace(int _iRace)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to number the riders in"))
    {
        m_fn_vLogEnd();
        return;
    }
    const std::vector<SStage> aoStages = m_fn_vReadStagePavements(_iRace);
    // A race key without a row gives class 0, so the riders are grouped by club team.
    const int iClass = DBS_CAccessor(poDatabase, STA_race_IDrace).IsKey(_iRace)
                           ? DBS_CAccessor(poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, _iRace)
                           : 0;
    const bool bNational = iClass == STA_UCI_class_WorldChampionship || iClass == STA_UCI_class_WorldChampionshipITT;

    // The riders grouped by team value, teams in ascending key order, each team's riders in
    // the order of their names.
    struct SNamedRider
    {
        SRider m_oRider;
        std::string m_strName;
    };
    std::vector<SNamedRider> aoNamed;
    DBS_CAccessor oRace(poDatabase, DYN_cyclist_fkIDrace);
    DBS_CAccessor oName(poDatabase, DYN_cyclist_gene_sz_lastname);
    DBS_CAccessor oTeam(poDatabase, bNational ? DYN_cyclist_fkIDnationalteam : DYN_cyclist_fkIDteam);
    const int iNumCyclists = oRace.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
        if (oRace.iGet(EROW_Index, i) == _iRace)
            aoNamed.push_back({{oRace.GetRow(i, EROW_Index, EROW_Key), oTeam.iGet(EROW_Index, i)}, oName.szGet(EROW_Index, i)});
    // Sorting by name first and by team second gives name order within each team only because the
    // second sort is stable.
    std::stable_sort(aoNamed.begin(), aoNamed.end(),
                     [](const SNamedRider& _roA, const SNamedRider& _roB) { return _roA.m_strName < _roB.m_strName; });
    std::stable_sort(aoNamed.begin(), aoNamed.end(), [](const SNamedRider& _roA, const SNamedRider& _roB) {
        return _roA.m_oRider.m_iTeam < _roB.m_oRider.m_iTeam;
    });
    std::vector<SRider> aoRiders;
    for (const SNamedRider& roNamed : aoNamed)
        aoRiders.push_back(roNamed.m_oRider);

    // Riders of team value 0 belong to no team: the walk starts from team 0.
    struct STeam
    {
        int m_iTeam;
        int m_iLeader;
        float m_fScore;
        bool m_bNumbered;
    };
    std::vector<STeam> aoTeams;
    // Since the groups are contiguous, a change of team value marks the first rider of a new team,
    // and that index is what the choice of the leader needs.
    int iPrevious = 0;
    for (std::size_t i = 0; i < aoRiders.size(); ++i)
    {
        if (aoRiders[i].m_iTeam == iPrevious)
            continue;
        iPrevious = aoRiders[i].m_iTeam;
        float fScore = 0.0f;
        const int iLeader = m_fn_vChooseTeamLeader(aoRiders, i, aoStages, &fScore);
        aoTeams.push_back({iPrevious, iLeader, fScore, false});
    }
    // Each round numbers one team, so an unnumbered one is always left and poBest is never null.
    // The strict comparison leaves equal scores in team key order: scores 70, 82 and 82 give the
    // teams blocks 2, 0 and 1.
    for (std::size_t k = 0; k < aoTeams.size(); ++k)
    {
        STeam* poBest = nullptr;
        for (STeam& roTeam : aoTeams)
            if (!roTeam.m_bNumbered && (poBest == nullptr || roTeam.m_fScore > poBest->m_fScore))
                poBest = &roTeam;
        poBest->m_bNumbered = true;
        m_fn_vNumberTeam(aoRiders, poBest->m_iLeader, poBest->m_iTeam, static_cast<int>(k));
    }
    m_fn_vLogEnd();
}
