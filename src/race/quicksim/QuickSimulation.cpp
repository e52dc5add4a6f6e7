// The quick simulation of a race: the check, the entries and their luck of the day, the time
// trials and team time trials, the hidden podium mode and the recording of the outcome.
#include "race/quicksim/QuickSimulation.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/quicksim/GeneralClassificationRace.h"
#include "race/quicksim/SimulatedRace.h"
#include "race/quicksim/TimeTrialSimulators.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"

#include <algorithm>
#include <cstring>

namespace {

// The luck of the day is lowered for the general-classification leaders.
constexpr float QUICKSIM_LEADER_BONUS = 10.0f;
constexpr float QUICKSIM_PODIUM_BONUS = 5.0f;
constexpr int QUICKSIM_PODIUM_RANK = 5;
// A tour stage's time trial may hold this many riders without energy before it is suspect.
constexpr int QUICKSIM_MAX_WITHOUT_ENERGY = 24;
// The column values of the riders' energy: the stage effort, and the green energy kept for
// recuperation, capped.
constexpr float QUICKSIM_EFFORT_FACTOR = 20.0f;
constexpr float QUICKSIM_GREEN_ENERGY_FACTOR = 21.0f;
constexpr float QUICKSIM_GREEN_ENERGY_CAP = 100.0f;

IRS2_CQuickSimulation g_oQuickSimulation;

bool fnIsCoveredRuleType(int _iRaceRuleType, int _iStageRuleType, int _iLastStageRuleType)
{
    return (_iRaceRuleType == eAIRuleType_Race_Classic || _iRaceRuleType == eAIRuleType_Race_Tour) &&
           _iStageRuleType >= eAIRuleType_Stage_Flat && _iStageRuleType <= _iLastStageRuleType;
}

// The speed range of a relief for the base time; cobbles ride as the relief they lie on.
const float (&fnSpeedRange(int _iStageRuleType))[2]
{
    switch (_iStageRuleType)
    {
    case eAIRuleType_Stage_Mountain: return IRS2_CQuickSimulation::s_afMountainSpeed;
    case eAIRuleType_Stage_Hill:
    case eAIRuleType_Stage_Cobble_Hill: return IRS2_CQuickSimulation::s_afHillSpeed;
    default: return IRS2_CQuickSimulation::s_afFlatSpeed;
    }
}

int fnGetNumCyclists(IRS2_CAbstractRace& _roRace)
{
    IRS2_CAbstractCyclistManager* poManager = _roRace.m_fn_poGetCyclistManager();
    if (poManager == nullptr)
        return 0;
    return std::clamp(poManager->m_fn_iGetNumCyclists(), 0, IRS2_QUICKSIM_MAX_CYCLISTS);
}

} // namespace

float IRS2_fnGetDrawBonus(int _iRank)
{
    // A rider without a classification row (rank 0) counts among the podium places.
    if (_iRank == 1)
        return QUICKSIM_LEADER_BONUS;
    return _iRank <= QUICKSIM_PODIUM_RANK ? QUICKSIM_PODIUM_BONUS : 0.0f;
}

float IRS2_fnGetStageEffort(float _fEnergy)
{
    return _fEnergy * QUICKSIM_EFFORT_FACTOR;
}

float IRS2_fnGetGreenEnergy(float _fEnergy)
{
    return std::min(_fEnergy * QUICKSIM_GREEN_ENERGY_FACTOR, QUICKSIM_GREEN_ENERGY_CAP);
}

float IRS2_fnGetBaseTime(float _fLength, float _fSpeed)
{
    return _fLength / ((_fSpeed / 3600.0f) / 1000.0f);
}

void IRS2_fnRegisterQuickSimulation()
{
    IRS2_fnSetQuickSimulator(&g_oQuickSimulation);
}

bool IRS2_CQuickSimulation::m_fn_bCanQuickSimulate(IRS2_CAbstractRace& _roRace)
{
    const int iRaceRuleType = _roRace.m_fn_iGetRaceRuleType();
    const int iStageRuleType = _roRace.m_fn_iGetStageRuleType();
    bool bCovered;
    switch (_roRace.m_fn_iGetRaceKind())
    {
    case IRS2_eRaceKind_TeamTimeTrial: return true;
    // Cobbled time trials are not covered.
    case IRS2_eRaceKind_TimeTrial:
        bCovered = fnIsCoveredRuleType(iRaceRuleType, iStageRuleType, eAIRuleType_Stage_Mountain);
        break;
    default: bCovered = fnIsCoveredRuleType(iRaceRuleType, iStageRuleType, eAIRuleType_Stage_Cobble_Hill); break;
    }
    if (!bCovered)
        VZ_REPORT("falsex", "uncoded case");
    return bCovered;
}

float IRS2_CQuickSimulation::m_fn_fDrawSpeed(CRandom& _roRandom, const float (&_afRange)[2])
{
    return _roRandom.m_fn_fGetFloatRange(_afRange[0], _afRange[1]);
}

int IRS2_CQuickSimulation::m_fn_iBuildEntries(IRS2_CAbstractRace& _roRace, IRS2_CCheckpointCyclist* _aoEntries)
{
    const int iCount = fnGetNumCyclists(_roRace);
    IRS2_CAbstractCyclistManager* poManager = _roRace.m_fn_poGetCyclistManager();
    CRandom& roRandom = *_roRace.m_fn_poGetRandom();
    for (int i = 0; i < iCount; ++i)
    {
        IRS2_CCheckpointCyclist& roEntry = _aoEntries[i];
        roEntry = IRS2_CCheckpointCyclist();
        roEntry.m_poInRaceServerCyclist = poManager->m_fn_poGetCyclist(i);
        roEntry.m_fDraw = roRandom.m_fn_fGetFloatRange(0.0f, 100.0f);
        if (roEntry.m_poInRaceServerCyclist == nullptr)
            continue;
        const IRS2_SClassificationValues* poTime =
            roEntry.m_poInRaceServerCyclist->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time);
        roEntry.m_fDraw -= IRS2_fnGetDrawBonus(poTime != nullptr ? poTime->m_iRank : 0);
    }
    return iCount;
}

bool IRS2_CQuickSimulation::m_fn_bRunQuickSimulation(IRS2_CAbstractRace& _roRace)
{
    return m_fn_bResolve(_roRace, false);
}

bool IRS2_CQuickSimulation::m_fn_bRunFallbackSimulation(IRS2_CAbstractRace& _roRace)
{
    return m_fn_bResolve(_roRace, true);
}

// The quick simulation's flow: how a stage is resolved without racing it.
//
// A race built simulation-only resolves itself in its constructor
// (IRS2_CAbstractRace::m_fn_vResolveWithoutView) through the simulator registered with the
// server (IRS2_fnRegisterQuickSimulation), then stands Stopped with its checkpoints filled, as
// a raced stage would; the manager's end of stage reads them the same way.
//
//   1. The check: a classic or a tour whose stage rule type the simulation covers can be
//      simulated; any other goes straight to the fallback (step 5).
//   2. The entries: every starter of the race with his luck of the day, the general
//      classification's leaders a little less lucky. No entries: nothing to record.
//   3. By race kind: a time trial draws the stage's speed and ranks the riders by their
//      individual simulator; a team time trial ranks the teams; both then apply the hidden
//      podium mode and record the times from the base time (step 6).
//   4. A road stage runs the full simulation (IRS2_CSimulatedRace::m_fn_vSimulate): the stage
//      variables and the average speed from its XML formulas, the riders and teams created,
//      the leader and the favourites chosen, incidents drawn; then the breakaway and whether
//      it is caught, the punchers and whether they are, the checkpoints resolved, the peloton
//      split into groups, each group ranked (a mass sprint when the first group holds more
//      than a third of the riders), the finish recorded, the player team's status and
//      feedback written. It records everything itself.
//   5. A stage the simulation left without an outcome is ranked by the fallback, a case-line
//      time trial of its relief, so that every stage gets results.
//   6. The recording writes each rider's arrival (the base time plus the gaps before his place)
//      into the race's arrival checkpoint, and his stage effort and green energy into the
//      fitness table.
//
// Every draw comes from the program-wide generator the race holds (fn_poGetRandom), which the
// run's seed seeds when one is given: one seed, one outcome.
bool IRS2_CQuickSimulation::m_fn_bResolve(IRS2_CAbstractRace& _roRace, bool _bFallback)
{
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    if (poDatabase == nullptr)
        return false;
    const int iNumCheckpoints = _roRace.m_fn_iGetNumCheckpoints();
    VZ_ASSERT(iNumCheckpoints > 0, "All stages must have at least 1 sprint (arrival)");
    const float fLength = poDatabase->Join(STA_stage_gene_f_length)->fGet(EROW_Key, _roRace.m_fn_iGetStageID());

    IRS2_CCheckpointCyclist aoEntries[IRS2_QUICKSIM_MAX_CYCLISTS];
    IRS2_CCheckpointCyclist aoResult[IRS2_QUICKSIM_MAX_CYCLISTS];
    const int iCount = m_fn_iBuildEntries(_roRace, aoEntries);
    // Without riders there is nothing to record: the stage is resolved as it is.
    if (iCount == 0)
        return true;

    CRandom& roRandom = *_roRace.m_fn_poGetRandom();
    const int iStageRuleType = _roRace.m_fn_iGetStageRuleType();
    // The fallback ranks any race as a time trial of its relief.
    const int iRaceKind = _bFallback ? static_cast<int>(IRS2_eRaceKind_TimeTrial) : _roRace.m_fn_iGetRaceKind();
    float fSpeed;
    switch (iRaceKind)
    {
    case IRS2_eRaceKind_TimeTrial:
        if (!_bFallback && (iStageRuleType < eAIRuleType_Stage_Flat || iStageRuleType > eAIRuleType_Stage_Mountain))
        {
            VZ_REPORT("falsex", "uncoded case");
            return false;
        }
        fSpeed = m_fn_fDrawSpeed(roRandom, fnSpeedRange(iStageRuleType));
        m_fn_vSimulateIndividual(_roRace, iStageRuleType, fLength, aoEntries, aoResult, iCount);
        if (!_bFallback)
            m_fn_vCheckResult(_roRace, aoResult, iCount);
        break;
    case IRS2_eRaceKind_TeamTimeTrial:
        fSpeed = m_fn_fSimulateTeams(_roRace, fLength, aoResult, iCount);
        break;
    default:
        for (int i = 0; i < iCount; ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = aoEntries[i].m_poInRaceServerCyclist;
            const int iID = poCyclist != nullptr ? poCyclist->m_fn_iGetID() : 0;
            // The rider still runs.
            if (poDatabase->Join(DYN_cyclist_race_b_withdrawal)->iGet(EROW_Key, iID) != 0)
                VZ_REPORT("!bWithdraw",
                          Basic_fnFormat("Sympa, le cycliste ID %d a abandonn\xe9" " et il court quand meme...", iID));
        }
        {
            IRS2_CSimulatedRace oSimulation(iStageRuleType, _roRace.m_fn_iGetStageID(), &_roRace.m_fn_roGetSprintList(),
                                            aoEntries, iCount);
            // The full simulation records and writes everything itself; a stage it did not
            // finish goes back to the caller, whose case-line simulator resolves it.
            return oSimulation.m_fn_vSimulate();
        }
    }

    m_fn_vApplyPodiumBypass(*poDatabase, aoResult, iCount);
    m_fn_vRecord(_roRace, *poDatabase, IRS2_fnGetBaseTime(fLength, fSpeed), aoResult, iCount);
    return true;
}

void IRS2_CQuickSimulation::m_fn_vSimulateIndividual(IRS2_CAbstractRace& _roRace, int _iStageRuleType, float _fLength,
                                                     const IRS2_CCheckpointCyclist* _aoEntries,
                                                     IRS2_CCheckpointCyclist* _aoResult, int _iCount)
{
    const IRS2_SQuickStage oStage{_roRace.m_fn_iGetStageID(), _fLength, _roRace.m_fn_poGetRandom()};
    if (_iStageRuleType == eAIRuleType_Stage_Mountain)
        IRS2_fnSimulateMountainTimeTrial(oStage, _aoEntries, _aoResult, _iCount);
    else
        IRS2_fnSimulateTimeTrial(oStage, _aoEntries, _aoResult, _iCount);
    // A stage race's last time trials: the riders close on time race for the lead.
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    if (oStage.m_poRandom != nullptr && IRS2_fnIsFinalDecisiveStage(poDatabase, oStage.m_iStageID))
        IRS2_fnRaceForTheGeneralTimeTrial(_aoResult, _iCount, _iStageRuleType == eAIRuleType_Stage_Mountain, _fLength,
                                          *oStage.m_poRandom);
}

float IRS2_CQuickSimulation::m_fn_fSimulateTeams(IRS2_CAbstractRace& _roRace, float _fLength,
                                                 IRS2_CCheckpointCyclist* _aoResult, int _iCount)
{
    CRandom& roRandom = *_roRace.m_fn_poGetRandom();
    IRS2_CAbstractCyclistManager* poManager = _roRace.m_fn_poGetCyclistManager();
    // The race's teams in the order their first rider stands in the field, each with its
    // riders in field order.
    IRS2_CCheckpointTeam aoTeams[IRS2_QUICKSIM_MAX_TEAMS];
    const IRS2_CTeam* apoTeamOf[IRS2_QUICKSIM_MAX_TEAMS] = {};
    int iNumTeams = 0;
    for (int i = 0; i < _iCount; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = poManager->m_fn_poGetCyclist(i);
        const IRS2_CTeam* poTeam = poCyclist != nullptr ? poCyclist->m_fn_poGetTeam() : nullptr;
        int t = 0;
        while (t < iNumTeams && (apoTeamOf[t] != poTeam || aoTeams[t].m_iNumCyclists >= DEF_ROSTER_MAX_CYCLIST))
            ++t;
        if (t == iNumTeams)
        {
            if (!VZ_CHECK(iNumTeams < IRS2_QUICKSIM_MAX_TEAMS, "too many teams for the team time trial"))
                break;
            VZ_ASSERT(apoTeamOf[t] == nullptr || poTeam == nullptr,
                      "a team with more riders than a team record holds is split");
            apoTeamOf[t] = poTeam;
            ++iNumTeams;
        }
        IRS2_CCheckpointCyclist& roEntry = aoTeams[t].m_aoCyclists[aoTeams[t].m_iNumCyclists++];
        roEntry = IRS2_CCheckpointCyclist();
        roEntry.m_poInRaceServerCyclist = poCyclist;
    }
    for (int t = 0; t < iNumTeams; ++t)
        aoTeams[t].m_fTeamDraw = roRandom.m_fn_fGetFloatRange(0.0f, 100.0f);
    const float fSpeed = m_fn_fDrawSpeed(roRandom, s_afTeamSpeed);

    IRS2_CCheckpointTeam aoRanked[IRS2_QUICKSIM_MAX_TEAMS];
    const IRS2_SQuickStage oStage{_roRace.m_fn_iGetStageID(), _fLength, &roRandom};
    IRS2_fnSimulateTeamTimeTrial(oStage, aoTeams, aoRanked, iNumTeams);

    // Each team's gap goes to its first rider, so that all its riders share its time.
    int iNumEntries = 0;
    for (int t = 0; t < iNumTeams; ++t)
        for (int i = 0; i < aoRanked[t].m_iNumCyclists && iNumEntries < _iCount; ++i)
        {
            IRS2_CCheckpointCyclist& roEntry = _aoResult[iNumEntries++];
            roEntry = aoRanked[t].m_aoCyclists[i];
            roEntry.m_fScore = aoRanked[t].m_fTeamScore;
            roEntry.m_fGap = i == 0 ? aoRanked[t].m_fTeamGap : 0.0f;
        }
    std::stable_sort(_aoResult, _aoResult + iNumEntries,
                     [](const IRS2_CCheckpointCyclist& _roA, const IRS2_CCheckpointCyclist& _roB) {
                         return _roA.m_fScore > _roB.m_fScore;
                     });
    return fSpeed;
}

void IRS2_CQuickSimulation::m_fn_vCheckResult(IRS2_CAbstractRace& _roRace, const IRS2_CCheckpointCyclist* _aoResult,
                                              int _iCount)
{
    int iNumWith0Energy = 0;
    for (int i = 0; i < _iCount; ++i)
    {
        VZ_ASSERT(_aoResult[i].m_poInRaceServerCyclist != nullptr, "empty");
        if (_roRace.m_fn_iGetRaceRuleType() == eAIRuleType_Race_Tour)
        {
            if (_aoResult[i].m_fEnergy == 0.0f)
                ++iNumWith0Energy;
            VZ_ASSERT(iNumWith0Energy <= QUICKSIM_MAX_WITHOUT_ENERGY, "Too many cyclists with no energy (more than 25 !)");
        }
        for (int j = i + 1; j < _iCount; ++j)
            VZ_ASSERT(_aoResult[i].m_poInRaceServerCyclist != _aoResult[j].m_poInRaceServerCyclist, "doublon");
    }
}

void IRS2_CQuickSimulation::m_fn_vApplyPodiumBypass(DBS_CDatabaseData& _roDatabase, IRS2_CCheckpointCyclist* _aoResult,
                                                    int _iCount)
{
    DBS_CAccessor oText(&_roDatabase, DYN_manager_gene_sz_text);
    DBS_CAccessor oSetting(&_roDatabase, GAM_config_gene_i_setting);
    DBS_CAccessor oPlayerTeam(&_roDatabase, GAM_user_fkIDteam);
    if (oText.GetNumRows() < 1 || oSetting.GetNumRows() < 1 || oPlayerTeam.GetNumRows() < 1)
        return;
    if (std::strcmp(oText.szGet(EROW_Index, 0), s_szPodiumBypass) != 0 || oSetting.iGet(EROW_Index, 0) != 1)
        return;
    const int iPlayerTeam = oPlayerTeam.iGet(EROW_Index, 0);
    DBS_CAccessor oTeam(&_roDatabase, DYN_cyclist_fkIDteam);
    // Only the riders move: gaps, energies and scores stay with their places.
    int iFront = 0;
    for (int i = 0; i < _iCount; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = _aoResult[i].m_poInRaceServerCyclist;
        if (poCyclist == nullptr || oTeam.iGet(EROW_Key, poCyclist->m_fn_iGetID()) != iPlayerTeam)
            continue;
        std::swap(_aoResult[i].m_poInRaceServerCyclist, _aoResult[iFront].m_poInRaceServerCyclist);
        ++iFront;
    }
}

void IRS2_CQuickSimulation::m_fn_vRecord(IRS2_CAbstractRace& _roRace, DBS_CDatabaseData& _roDatabase, float _fBaseTime,
                                         const IRS2_CCheckpointCyclist* _aoResult, int _iCount)
{
    DBS_CAccessor oEffort(&_roDatabase, DYN_cyclist_fitness_f_stage_effort);
    DBS_CAccessor oGreenEnergy(&_roDatabase, DYN_cyclist_fitness_f_effort_last_stage);
    float fTime = _fBaseTime;
    for (int k = 0; k < _iCount; ++k)
    {
        const IRS2_CCheckpointCyclist& roEntry = _aoResult[k];
        // Each rider finishes the gaps of every place up to his own behind the winner.
        fTime = fTime + roEntry.m_fGap * 1000.0f;
        if (roEntry.m_poInRaceServerCyclist == nullptr)
            continue;
        const int iPlace = _roRace.m_fn_iRecordArrival(roEntry.m_poInRaceServerCyclist, static_cast<int>(fTime));
        VZ_ASSERT(iPlace >= 0, "Invalid checkpoint while simulating !");
        const int iID = roEntry.m_poInRaceServerCyclist->m_fn_iGetID();
        oEffort.fSet(EROW_Key, iID, IRS2_fnGetStageEffort(roEntry.m_fEnergy));
        oGreenEnergy.fSet(EROW_Key, iID, IRS2_fnGetGreenEnergy(roEntry.m_fEnergy));
    }
}
