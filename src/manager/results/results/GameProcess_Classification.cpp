// The "Classification" process: the classification rows of a race and its stages, the stage
// computations (normal stage, team time trial), the ranking rule every classification shares,
// the end of a stage and the clean-ups.
#include "manager/results/results/GameProcess_Classification.h"

#include "services/AppSignals.h"
#include "core/basic/Assert.h"
#include "core/basic/Saturate.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ClassificationOwnerIndex.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "rules/checkpoints/SprintList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

// These match STA_stage_fkIDstage_type in m_fn_vOnEndStageResults. Types 1 and 2 share
// m_fn_vClassifyRoadStage and type 3 has its own computation; with another value no rows are
// classified, though points, palmares and leader are still handled.
constexpr int g_iStageTypeNormal = 1;
constexpr int g_iStageTypeTimeTrial = 2;
constexpr int g_iStageTypeTeamTimeTrial = 3;
// A team's classification needs its first three finishers.
constexpr int g_iTeamCountedRiders = 3;
// In a team time trial the team's time is its fifth rider's; a team short of five gets its
// last rider's time plus five minutes.
constexpr int g_iTeamTimeTrialCountedRider = 5;
// In milliseconds, like the finish times: 5 x 60 x 1000.
constexpr int g_iTeamTimeTrialShortPenalty = 300000;
// Inclusive: fnRiderKinds gives a rider of 25 a Young row and a rider of 26 none.
constexpr int g_iYoungMaxAge = 25;
// m_fn_vOnWeekTurn turns this into seconds, 21 x 86400 = 1814400, because the dates it compares
// are in seconds.
constexpr int g_iCleanUpDays = 21;
constexpr int g_iSecondsPerDay = 86400;
// A stage's time gap is a few seconds; an hour is beyond any stage.
constexpr double g_dMaxTimeGapSeconds = 3600.0;

// Kinds ranked lowest value first; every other kind is ranked highest first.
bool fnIsAscendingKind(int _iKind)
{
    // These three hold times, so 3600000 ranks before 3605000; for the other kinds a value of 25
    // ranks before 20.
    return _iKind == GM2_eClassif_Time || _iKind == GM2_eClassif_Young || _iKind == GM2_eClassif_Team;
}

// One of the two classification tables, column by column; rows are addressed by key.
class CClassifTable
{
public:
    // The rows of an owner are read through the tables' owner index.
    CClassifTable(DBS_CDatabaseData* _poDatabase, bool _bRace) : m_bRace(_bRace), m_poDatabase(_poDatabase)
    {
        // Both tables get the same set of accessors, so the ranking and the selections can be
        // written once and told by _bRace which table they work on.
        if (_bRace)
        {
            m_oTable.Join(DYN_classification_race_vab5);
            m_oKey.Join(DYN_classification_race_vab5_ID);
            m_oOwner.Join(DYN_classification_race_vab5_fkIDrace);
            m_oCyclist.Join(DYN_classification_race_vab5_fkIDcyclist);
            m_oTeam.Join(DYN_classification_race_vab5_fkIDteam);
            m_oKind.Join(DYN_classification_race_vab5_fkIDclassification);
            m_oValue.Join(DYN_classification_race_vab5_gene_i_value);
            m_oRank.Join(DYN_classification_race_vab5_gene_i_rank);
            m_oState.Join(DYN_classification_race_vab5_fkIDclassification_state);
        }
        else
        {
            m_oTable.Join(DYN_classification_stage_vab5);
            m_oKey.Join(DYN_classification_stage_vab5_ID);
            m_oOwner.Join(DYN_classification_stage_vab5_fkIDstage);
            m_oCyclist.Join(DYN_classification_stage_vab5_fkIDcyclist);
            m_oTeam.Join(DYN_classification_stage_vab5_fkIDteam);
            m_oKind.Join(DYN_classification_stage_vab5_fkIDclassification);
            m_oValue.Join(DYN_classification_stage_vab5_gene_i_value);
            m_oRank.Join(DYN_classification_stage_vab5_gene_i_rank);
            m_oState.Join(DYN_classification_stage_vab5_fkIDclassification_state);
            // Only stage rows carry this link to the race row they are summed into. For the race
            // table m_oRaceRow stays unjoined, so m_fn_iRaceRow answers 0 there without reading
            // it.
            m_oRaceRow.Join(DYN_classification_stage_vab5_fkIDclassification_race_vab5);
        }
        for (DBS_CAccessor* poAccessor : {&m_oTable, &m_oKey, &m_oOwner, &m_oCyclist, &m_oTeam, &m_oKind, &m_oValue,
                                          &m_oRank, &m_oState, &m_oRaceRow})
            poAccessor->SetDatabase(_poDatabase);
    }

    // Keys of the rows that pass the test, in storage order.
    template <typename TTest>
    std::vector<int> m_fn_aiSelect(TTest _fnTest)
    {
        // The keys are gathered before the caller touches anything, so it can delete or change
        // rows afterwards without disturbing this walk by index. It reads the whole table; use
        // m_fn_aiSelectOf when the owner is known.
        std::vector<int> aiKeys;
        const int iNumRows = m_oKey.GetNumRows();
        for (int i = 0; i < iNumRows; ++i)
        {
            const int iKey = m_oKey.iGet(EROW_Index, i);
            if (_fnTest(iKey))
                aiKeys.push_back(iKey);
        }
        return aiKeys;
    }

    // Keys of the owner's rows that pass the test, in storage order.
    template <typename TTest>
    std::vector<int> m_fn_aiSelectOf(int _iOwner, TTest _fnTest)
    {
        // The result is a copy, so it stays valid even if the owner index is changed or
        // invalidated while the caller works through it.
        std::vector<int> aiKeys;
        for (int iKey : GM2_CClassificationOwnerIndex::s_fn_raiGetKeys(m_poDatabase, m_bRace, _iOwner))
            if (_fnTest(iKey))
                aiKeys.push_back(iKey);
        return aiKeys;
    }

    // Creates a row; its key.
    int m_fn_iAdd(int _iOwner, int _iCyclist, int _iTeam, int _iKind, int _iRank, int _iState)
    {
        // The table hands out the key. The owner index is told of the new row at once, and this
        // object's own search map is marked stale, so a following m_fn_iFind sees the row. The
        // value starts at 0, which the rankings read as "no result yet". The link to the race row
        // is not set here; m_fn_iCreateStageRow does that for stage rows.
        const int iKey = m_oTable.AddRow(EROW_Key, 0);
        m_iIndexedRows = -1;
        GM2_CClassificationOwnerIndex::s_fn_vNoteAdded(m_poDatabase, m_bRace, _iOwner, iKey);
        m_oOwner.iSet(EROW_Key, iKey, _iOwner);
        m_oCyclist.iSet(EROW_Key, iKey, _iCyclist);
        m_oTeam.iSet(EROW_Key, iKey, _iTeam);
        m_oKind.iSet(EROW_Key, iKey, _iKind);
        m_oValue.iSet(EROW_Key, iKey, 0);
        m_oRank.iSet(EROW_Key, iKey, _iRank);
        m_oState.iSet(EROW_Key, iKey, _iState);
        return iKey;
    }

    int m_fn_iOwner(int _iKey) { return m_oOwner.iGet(EROW_Key, _iKey); }
    int m_fn_iCyclist(int _iKey) { return m_oCyclist.iGet(EROW_Key, _iKey); }
    int m_fn_iTeam(int _iKey) { return m_oTeam.iGet(EROW_Key, _iKey); }
    int m_fn_iKind(int _iKey) { return m_oKind.iGet(EROW_Key, _iKey); }
    int m_fn_iValue(int _iKey) { return m_oValue.iGet(EROW_Key, _iKey); }
    int m_fn_iRank(int _iKey) { return m_oRank.iGet(EROW_Key, _iKey); }
    int m_fn_iState(int _iKey) { return m_oState.iGet(EROW_Key, _iKey); }
    int m_fn_iRaceRow(int _iKey) { return m_bRace ? 0 : m_oRaceRow.iGet(EROW_Key, _iKey); }
    void m_fn_vSetValue(int _iKey, int _iValue) { m_oValue.iSet(EROW_Key, _iKey, _iValue); }
    void m_fn_vSetRank(int _iKey, int _iRank) { m_oRank.iSet(EROW_Key, _iKey, _iRank); }
    void m_fn_vSetState(int _iKey, int _iState) { m_oState.iSet(EROW_Key, _iKey, _iState); }
    // For the stage table only: on the race table this accessor is joined to no column.
    void m_fn_vSetRaceRow(int _iKey, int _iRaceRow) { m_oRaceRow.iSet(EROW_Key, _iKey, _iRaceRow); }
    // Times summed over the stages stop at the ends of the range rather than wrap.
    void m_fn_vAdd(int _iKey, int _iValue, int _iRank)
    {
        // Both value and rank are added to. For teams the added rank is a sum of places, which
        // serves as the tie-break when the race is ranked next; the ranking then replaces it with
        // a place.
        m_oValue.iSet(EROW_Key, _iKey, Basic_fnSaturatedAdd(m_oValue.iGet(EROW_Key, _iKey), _iValue));
        m_oRank.iSet(EROW_Key, _iKey, Basic_fnSaturatedAdd(m_oRank.iGet(EROW_Key, _iKey), _iRank));
    }
    void m_fn_vDelete(const std::vector<int>& _aiKeys)
    {
        // Both indexes are dropped before the first row goes, since either could otherwise hand
        // out the key of a deleted row. DeleteNow runs once after the loop, and not at all for an
        // empty list.
        m_iIndexedRows = -1;
        GM2_CClassificationOwnerIndex::s_fn_vInvalidate(m_bRace);
        for (int iKey : _aiKeys)
            m_oTable.DeleteRow(iKey, EROW_Key);
        if (!_aiKeys.empty())
            m_oTable.DeleteNow();
    }
    void m_fn_vDeleteAll()
    {
        m_iIndexedRows = -1;
        GM2_CClassificationOwnerIndex::s_fn_vInvalidate(m_bRace);
        m_oTable.DeleteAllRows();
    }

    // The first row of an owner with that rider (team for kind 5) and kind; 0 when none. The
    // owner's rows are indexed on the first search and again whenever the table's size or the
    // owner has changed; a row found through the index is checked against the search before it
    // is answered.
    int m_fn_iFind(int _iOwner, int _iKind, int _iCyclist, int _iTeam)
    {
        // All four parts must match exactly, so rider rows are searched with team 0 and team rows
        // with rider 0.
        const SFindKey oKey{_iOwner, _iKind, _iCyclist, _iTeam};
        if (m_iIndexedRows != m_oKey.GetNumRows() || m_iIndexedOwner != _iOwner)
            m_fn_vIndexRows(_iOwner);
        // The searched columns are written only in m_fn_iAdd, so a key missing from the map is
        // answered with 0 without another rebuild.
        const auto it = m_mapFirstRow.find(oKey);
        if (it == m_mapFirstRow.end())
            return 0;
        if (m_fn_iOwner(it->second) == _iOwner && m_fn_iKind(it->second) == _iKind &&
            m_fn_iCyclist(it->second) == _iCyclist && m_fn_iTeam(it->second) == _iTeam)
            return it->second;
        // The row found no longer holds what was searched for, although the table's size is
        // unchanged. The shared owner index may be stale too, so it is invalidated before the map
        // is rebuilt from it; the second answer is then final.
        GM2_CClassificationOwnerIndex::s_fn_vInvalidate(m_bRace);
        m_fn_vIndexRows(_iOwner);
        const auto itAgain = m_mapFirstRow.find(oKey);
        return itAgain != m_mapFirstRow.end() ? itAgain->second : 0;
    }

private:
    using SFindKey = std::tuple<int, int, int, int>;

    // Holds one owner at a time: searching in turn for two owners through the same object rebuilds
    // the map on each change. try_emplace keeps the first row in the index's order when two rows
    // have the same four parts.
    void m_fn_vIndexRows(int _iOwner)
    {
        m_mapFirstRow.clear();
        m_iIndexedRows = m_oKey.GetNumRows();
        m_iIndexedOwner = _iOwner;
        for (int iKey : GM2_CClassificationOwnerIndex::s_fn_raiGetKeys(m_poDatabase, m_bRace, _iOwner))
            m_mapFirstRow.try_emplace(SFindKey{_iOwner, m_fn_iKind(iKey), m_fn_iCyclist(iKey), m_fn_iTeam(iKey)}, iKey);
    }

    // Picks the table here and also the matching half of the shared owner index, so it must agree
    // with the columns joined in the constructor.
    bool m_bRace;
    DBS_CDatabaseData* m_poDatabase;
    // Lives as long as this object. The methods of the process create their tables locally, so the
    // map is rebuilt for each of them and does not outlast a call.
    std::map<SFindKey, int> m_mapFirstRow;
    // The row count the map was built at; -1 equals no real count and so forces a rebuild on the
    // next search.
    int m_iIndexedRows = -1;
    int m_iIndexedOwner = 0;
    DBS_CAccessor m_oTable, m_oKey, m_oOwner, m_oCyclist, m_oTeam, m_oKind, m_oValue, m_oRank, m_oState, m_oRaceRow;
};

// Makes an accessor for a single read. Loops over many rows keep their own accessor instead.
int fnGetInt(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iKey)
{
    DBS_CAccessor oAccessor(_poDatabase, _iColumn);
    return oAccessor.iGet(EROW_Key, _iKey);
}

// The kinds of rider rows a race keeps for a rider of that age, ladder aside.
std::vector<int> fnRiderKinds(bool _bSecondary, int _iAge)
{
    // m_fn_vOnPreRace and m_fn_vOnPreStage both take their kinds from here, so the stage rows find
    // race rows of the same kinds. With secondary classifications a rider of 24 gets Time,
    // Mountain, Points and Young, one of 30 the first three; without them both get Time alone.
    std::vector<int> aiKinds = {GM2_eClassif_Time};
    if (_bSecondary)
    {
        aiKinds.push_back(GM2_eClassif_Mountain);
        aiKinds.push_back(GM2_eClassif_Points);
        if (_iAge <= g_iYoungMaxAge)
            aiKinds.push_back(GM2_eClassif_Young);
    }
    return aiKinds;
}

// The keys of the riders registered in the race, in storage order.
std::vector<int> fnRaceCyclists(DBS_CDatabaseData* _poDatabase, int _iRace)
{
    // Scans the whole cyclist table and returns a copy, so callers may write to the riders while
    // they loop. Withdrawn riders are included; m_fn_vOnPreStage filters them itself.
    DBS_CAccessor oKey(_poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oRace(_poDatabase, DYN_cyclist_fkIDrace);
    std::vector<int> aiCyclists;
    const int iNumRows = oKey.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        if (oRace.iGet(EROW_Index, i) == _iRace)
            aiCyclists.push_back(oKey.iGet(EROW_Index, i));
    return aiCyclists;
}

// Text for the log line of m_fn_vLogPointsAwarded; nothing is decided by it.
const char* fnPointsKindName(int _iKind)
{
    return _iKind == 12 ? "SUPER_PRESTIGE" : _iKind == 7 ? "UCI" : "ERROR";
}

// The sprint source has no name here and would be logged as "ERROR".
const char* fnSourceName(int _iSource)
{
    switch (_iSource)
    {
    case GM2_eClassifSource_Race: return "RACE";
    case GM2_eClassifSource_RaceFinal: return "RACE_FINAL";
    case GM2_eClassifSource_Stage: return "STAGE";
    default: return "ERROR";
    }
}

// Young, team and ladder have no name here and would be logged as "ERROR".
const char* fnKindName(int _iKind)
{
    switch (_iKind)
    {
    case GM2_eClassif_Mountain: return "MOUNTAIN";
    case GM2_eClassif_Time: return "TIME";
    case GM2_eClassif_Points: return "POINTS";
    default: return "ERROR";
    }
}

// A finisher of the finish record, with his finishing position (from 1).
struct SFinisher
{
    // Times are in milliseconds. The position is the place in the finish record, so it keeps its
    // gaps when an entry before it was left out.
    int m_iCyclist;
    int m_iTime;
    int m_iPosition;
};

} // namespace

// Each slot is bound to its method before it is connected, so a signal cannot reach an unbound
// slot. The last one listens to the process's own m_oPointsAwarded signal, which is how awarded
// points get into the log.
GM2_CGameProcess_Classification::GM2_CGameProcess_Classification()
{
    m_fn_vSetName("Classification");
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
    GM2_BIND_HANDLER(m_oPreStageSlot, m_fn_vOnPreStage);
    GM2_BIND_HANDLER(m_oPreRaceSlot, m_fn_vOnPreRace);
    GM2_BIND_HANDLER(m_oWeekTurnSlot, m_fn_vOnWeekTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    m_oRunNationalChampionshipsSlot.m_fn_vBind(this, &GM2_CGameProcess_Classification::m_fn_vRunNationalChampionships);
    Reg_fnConnect(RunNationalChampionships(), &m_oRunNationalChampionshipsSlot);
    GM2_fnConnectAnswer(GetJournalTitleFormated(), m_oGetJournalTitleSlot, this,
                        &GM2_CGameProcess_Classification::m_fn_iGetJournalTitle);
    m_oExportLastResultsSlot.m_fn_vBind(this, &GM2_CGameProcess_Classification::m_fn_vExportLastResults);
    Reg_fnConnect(ExportLastResults(), &m_oExportLastResultsSlot);
    m_oLogPointsAwardedSlot.m_fn_vBind(this, &GM2_CGameProcess_Classification::m_fn_vLogPointsAwarded);
    Reg_fnConnect(&m_oPointsAwarded, &m_oLogPointsAwardedSlot);
}

// The slots disconnect themselves as they go, last made first: the member signals are
// declared before the slots and so outlive them.
GM2_CGameProcess_Classification::~GM2_CGameProcess_Classification() = default;

// Rows of the current stage that still count. Team rows are told by an empty rider column, rider
// rows by an empty team column. Rows with value 0 are included, which m_fn_vAddStageIntoRace
// relies on to find teams without a finisher.
std::vector<int> GM2_CGameProcess_Classification::m_fn_aiSelectStageRows(int _iKind)
{
    CClassifTable oStage(GM2_fnGetDatabase(), false);
    return oStage.m_fn_aiSelectOf(m_iStage, [&](int _iKey) {
        return oStage.m_fn_iOwner(_iKey) == m_iStage && oStage.m_fn_iKind(_iKey) == _iKind &&
               oStage.m_fn_iState(_iKey) != GM2_eClassifState_Withdrawn &&
               (_iKind == GM2_eClassif_Team ? oStage.m_fn_iCyclist(_iKey) == 0 : oStage.m_fn_iTeam(_iKey) == 0);
    });
}

// Unlike the stage selection this also drops the Out state, which m_fn_vOnPreStage gives to race
// rows that were Withdrawn.
std::vector<int> GM2_CGameProcess_Classification::m_fn_aiSelectRaceRows(int _iKind)
{
    CClassifTable oRace(GM2_fnGetDatabase(), true);
    return oRace.m_fn_aiSelectOf(m_iRace, [&](int _iKey) {
        const int iState = oRace.m_fn_iState(_iKey);
        return oRace.m_fn_iOwner(_iKey) == m_iRace && oRace.m_fn_iKind(_iKey) == _iKind &&
               iState != GM2_eClassifState_Withdrawn && iState != GM2_eClassifState_Out &&
               (_iKind == GM2_eClassif_Team ? oRace.m_fn_iCyclist(_iKey) == 0 : oRace.m_fn_iTeam(_iKey) == 0);
    });
}

namespace {

// The ranking rule: the rows in, ordered by value (by the kind's direction), equal values by
// the rank they held, equal ranks by storage order, get ranks 1, 2, ...; the rows out get 250.
void fnRank(CClassifTable& _roTable, std::vector<int> _aiIn, const std::vector<int>& _aiOut, int _iKind)
{
    // Value, old rank and key are copied first, because the old ranks are overwritten while the
    // result is written back. Example for times: A 3600000 with rank 2, B 3600000 with rank 1 and
    // C 3590000 with rank 9 become C 1, B 2, A 3. No rank is shared. Rows in neither list keep the
    // rank they had.
    const bool bAscending = fnIsAscendingKind(_iKind);
    std::vector<std::tuple<int, int, int>> aoRows; // value, previous rank, key
    aoRows.reserve(_aiIn.size());
    for (int iKey : _aiIn)
        aoRows.emplace_back(_roTable.m_fn_iValue(iKey), _roTable.m_fn_iRank(iKey), iKey);
    std::stable_sort(aoRows.begin(), aoRows.end(), [bAscending](const auto& _roA, const auto& _roB) {
        if (std::get<0>(_roA) != std::get<0>(_roB))
            return bAscending ? std::get<0>(_roA) < std::get<0>(_roB) : std::get<0>(_roA) > std::get<0>(_roB);
        return std::get<1>(_roA) < std::get<1>(_roB);
    });
    for (std::size_t i = 0; i < aoRows.size(); ++i)
        _roTable.m_fn_vSetRank(std::get<2>(aoRows[i]), static_cast<int>(i) + 1);
    for (int iKey : _aiOut)
        _roTable.m_fn_vSetRank(iKey, GM2_CLASSIF_RANK_OUT);
}

} // namespace

// Ranks the rows of m_iStage. A row that is not withdrawn but has value 0 has no result: it goes
// into neither list and keeps its rank, which is 250 for a rider and 0 for a team since
// m_fn_vOnPreStage created it.
void GM2_CGameProcess_Classification::m_fn_vRankStageClassification(int _iKind)
{
    CClassifTable oStage(GM2_fnGetDatabase(), false);
    const bool bTeam = _iKind == GM2_eClassif_Team;
    auto fnOfKind = [&](int _iKey) {
        return oStage.m_fn_iOwner(_iKey) == m_iStage && oStage.m_fn_iKind(_iKey) == _iKind &&
               (bTeam ? oStage.m_fn_iTeam(_iKey) != 0 : oStage.m_fn_iCyclist(_iKey) != 0);
    };
    const std::vector<int> aiIn = oStage.m_fn_aiSelectOf(m_iStage, [&](int _iKey) {
        return fnOfKind(_iKey) && oStage.m_fn_iValue(_iKey) != 0 &&
               oStage.m_fn_iState(_iKey) != GM2_eClassifState_Withdrawn;
    });
    const std::vector<int> aiOut = oStage.m_fn_aiSelectOf(
        m_iStage, [&](int _iKey) { return fnOfKind(_iKey) && oStage.m_fn_iState(_iKey) == GM2_eClassifState_Withdrawn; });
    fnRank(oStage, aiIn, aiOut, _iKind);
}

// Ranks the rows of m_iRace on the summed values. Callers add the stage first, so that the rank
// read as the tie-break is the old race rank plus the stage rank.
void GM2_CGameProcess_Classification::m_fn_vRankRaceClassification(int _iKind)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    CClassifTable oRace(poDatabase, true);
    DBS_CAccessor oWithdrawal(poDatabase, DYN_cyclist_race_b_withdrawal);
    const bool bTeam = _iKind == GM2_eClassif_Team;
    auto fnOfKind = [&](int _iKey) { return oRace.m_fn_iOwner(_iKey) == m_iRace && oRace.m_fn_iKind(_iKey) == _iKind; };
    auto fnIsOut = [&](int _iKey) {
        const int iState = oRace.m_fn_iState(_iKey);
        return iState == GM2_eClassifState_Withdrawn || iState == GM2_eClassifState_Out;
    };
    const std::vector<int> aiIn = oRace.m_fn_aiSelectOf(m_iRace, [&](int _iKey) {
        if (!fnOfKind(_iKey) || oRace.m_fn_iValue(_iKey) == 0 || fnIsOut(_iKey))
            return false;
        // A team has no withdrawal flag of its own, so its state alone decides.
        if (bTeam)
            return oRace.m_fn_iCyclist(_iKey) == 0;
        // A rider can have the withdrawal flag while his row's state does not say so yet. Such a
        // row is not ranked among the others and, not being in the out list either, keeps its last
        // rank.
        return oRace.m_fn_iTeam(_iKey) == 0 && oWithdrawal.iGet(EROW_Key, oRace.m_fn_iCyclist(_iKey)) != 1;
    });
    const std::vector<int> aiOut = oRace.m_fn_aiSelectOf(m_iRace, [&](int _iKey) {
        return fnOfKind(_iKey) && fnIsOut(_iKey) &&
               (bTeam ? oRace.m_fn_iTeam(_iKey) != 0 : oRace.m_fn_iCyclist(_iKey) != 0);
    });
    fnRank(oRace, aiIn, aiOut, _iKind);
}

// The young classification has no times of its own: each Young row takes the value of the same
// rider's Time row. In a road stage this runs before the rounding, while the single milliseconds
// within a group still keep the riders in order.
void GM2_CGameProcess_Classification::m_fn_vCopyStageYoungTimes()
{
    CClassifTable oStage(GM2_fnGetDatabase(), false);
    const std::vector<int> aiYoung = oStage.m_fn_aiSelectOf(m_iStage, [&](int _iKey) {
        return oStage.m_fn_iOwner(_iKey) == m_iStage && oStage.m_fn_iKind(_iKey) == GM2_eClassif_Young;
    });
    for (int iKey : aiYoung)
    {
        // This is the key of the rider's Time row, not a time; 0 means he has none, and his Young
        // value is left alone.
        const int iTime = oStage.m_fn_iFind(m_iStage, GM2_eClassif_Time, oStage.m_fn_iCyclist(iKey), 0);
        if (iTime > 0)
            oStage.m_fn_vSetValue(iKey, oStage.m_fn_iValue(iTime));
    }
    m_fn_vRankStageClassification(GM2_eClassif_Young);
}

// Replaces the sums that m_fn_vAddStageIntoRace built in the Young rows by the riders' race times,
// so the two classifications show the same time for a rider. It must therefore run after the Time
// rows have been summed.
void GM2_CGameProcess_Classification::m_fn_vCopyRaceYoungTimes()
{
    CClassifTable oRace(GM2_fnGetDatabase(), true);
    const std::vector<int> aiYoung = oRace.m_fn_aiSelectOf(m_iRace, [&](int _iKey) {
        return oRace.m_fn_iOwner(_iKey) == m_iRace && oRace.m_fn_iKind(_iKey) == GM2_eClassif_Young;
    });
    for (int iKey : aiYoung)
    {
        const int iTime = oRace.m_fn_iFind(m_iRace, GM2_eClassif_Time, oRace.m_fn_iCyclist(iKey), 0);
        if (iTime > 0)
            oRace.m_fn_vSetValue(iKey, oRace.m_fn_iValue(iTime));
    }
    m_fn_vRankRaceClassification(GM2_eClassif_Young);
}

// Cuts to whole seconds, never up: 3600999 becomes 3600000. Only values change, so an order
// already written as ranks outlives the milliseconds that produced it. The keys must come from the
// table that _iSource names, as the same number can be a key in both tables.
void GM2_CGameProcess_Classification::m_fn_vRoundTimes(const std::vector<int>& _aiRows, int _iSource)
{
    VZ_ASSERT((_iSource == GM2_eClassifSource_Stage) || (_iSource == GM2_eClassifSource_Race),
              Basic_fnFormat("Invalid source to clean up time : %d (not stage or race)", _iSource));
    CClassifTable oTable(GM2_fnGetDatabase(), _iSource != GM2_eClassifSource_Stage);
    for (int iKey : _aiRows)
        oTable.m_fn_vSetValue(iKey, oTable.m_fn_iValue(iKey) / 1000 * 1000);
}

// Answers a rider's key, 0 when a sprint recorded fewer riders than the rank asked for, and -1
// when the classification has no single rider at that rank or the kind does not fit a sprint.
// Callers must handle both 0 and -1.
int GM2_CGameProcess_Classification::m_fn_iGetRankedCyclist(int _iSource, int _iKind, int _iRank,
                                                           const IRS2_CSprint& _roCheckpoint)
{
    VZ_ASSERT(_iRank > 0, Basic_fnFormat("Invalid ranking : %d (start at 1...)", _iRank));
    if (_iSource == GM2_eClassifSource_Sprint)
    {
        if (_iKind != GM2_eClassif_Time)
        {
            VZ_REPORT("_iType == TIME", "Attention, y'a un bonus bas\xe9 sur un resultat sprint autre que le classement temps");
            return -1;
        }
        if (_iRank < 1 || _iRank > _roCheckpoint.m_fn_iGetNumCyclistRecorded())
            return 0;
        // Ranks start at 1 and the record's entries at 0, so rank 1 reads entry 0.
        return _roCheckpoint.m_fn_iGetCyclistID(_iRank - 1);
    }
    VZ_ASSERT(_iSource >= GM2_eClassifSource_Sprint && _iSource <= GM2_eClassifSource_RaceFinal,
              Basic_fnFormat("Invalid classification source : %d", _iSource));
    // Race and RaceFinal read the same race rows.
    const bool bRace = _iSource != GM2_eClassifSource_Stage;
    CClassifTable oTable(GM2_fnGetDatabase(), bRace);
    const int iOwner = bRace ? m_iRace : m_iStage;
    const std::vector<int> aiRows = oTable.m_fn_aiSelectOf(iOwner, [&](int _iKey) {
        const int iState = oTable.m_fn_iState(_iKey);
        return oTable.m_fn_iOwner(_iKey) == iOwner && oTable.m_fn_iKind(_iKey) == _iKind &&
               oTable.m_fn_iTeam(_iKey) == 0 && oTable.m_fn_iRank(_iKey) == _iRank &&
               iState != GM2_eClassifState_Withdrawn && !(bRace && iState == GM2_eClassifState_Out);
    });
    // Two rows with the same rank are treated like none, so the answer does not depend on storage
    // order.
    return aiRows.size() == 1 ? oTable.m_fn_iCyclist(aiRows.front()) : -1;
}

namespace {

// The stage's time gap in milliseconds: riders closer than it to the rider ahead share his
// time. A value that is not a number of seconds within an hour is reported, and no gap splits.
int fnReadTimeGap(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    // The float is checked before it is converted, since converting a value that is not finite or
    // too large to an int is undefined.
    const float fGap = DBS_CAccessor(_poDatabase, STA_stage_gene_f_time_gap).fGet(EROW_Key, _iStage);
    if (!VZ_CHECK(Basic_fnIsFiniteIn(fGap, 0.0, g_dMaxTimeGapSeconds),
                  Basic_fnFormat("STA_stage row %d, gene_f_time_gap: %g is not a time gap of 0 to %g s", _iStage,
                                 static_cast<double>(fGap), g_dMaxTimeGapSeconds)))
        return 0;
    // The fraction is dropped before the multiplication: 3.7 gives 3000, and 0.9 gives 0, which
    // means no grouping.
    return static_cast<int>(fGap) * 1000;
}

// The finish record's riders in finishing order. Unknown riders, riders seen before and
// counts past the record's capacity are reported and left out.
std::vector<SFinisher> fnReadFinish(DBS_CDatabaseData* _poDatabase, const IRS2_CSprintList& _roSprints)
{
    // Both stage computations read their riders here, so both can rely on known riders, each
    // present once, in finishing order.
    std::vector<SFinisher> aoFinishers;
    const int iNumSprints = _roSprints.m_fn_iGetNumSprints();
    // The finish is the last entry of the sprint list.
    const IRS2_CSprint* poFinish = iNumSprints > 0 ? _roSprints.m_fn_poGetSprint(iNumSprints - 1) : nullptr;
    if (!VZ_CHECK(poFinish != nullptr, "the stage has no finish record"))
        return aoFinishers;
    // An impossible count is clamped after the report, so the loop stays within the record and the
    // valid entries are still used.
    int iNumRecorded = poFinish->m_fn_iGetNumCyclistRecorded();
    if (!VZ_CHECK(iNumRecorded >= 0 && iNumRecorded <= IRS2_CSprint::s_iMaxRecorded,
                  Basic_fnFormat("finish record of %d riders", iNumRecorded)))
        iNumRecorded = std::clamp(iNumRecorded, 0, IRS2_CSprint::s_iMaxRecorded);
    DBS_CAccessor oCyclist(_poDatabase, DYN_cyclist_IDcyclist);
    std::set<int> oSeen;
    for (int i = 0; i < iNumRecorded; ++i)
    {
        const int iCyclist = poFinish->m_fn_iGetCyclistID(i);
        if (!VZ_CHECK(iCyclist > 0 && oCyclist.IsKey(iCyclist),
                      Basic_fnFormat("unknown cyclist ID %d in the finish record", iCyclist)))
            continue;
        // insert tells whether the key was new; a rider met again keeps his first, better place.
        if (!VZ_CHECK(oSeen.insert(iCyclist).second,
                      Basic_fnFormat("cyclist ID %d twice in the finish record", iCyclist)))
            continue;
        // The place comes from the record's index: if the second of three entries is unknown, the
        // other two keep places 1 and 3.
        aoFinishers.push_back({iCyclist, poFinish->m_fn_iGetTime(i), i + 1});
    }
    return aoFinishers;
}

} // namespace

// The order of the steps matters: times and ranks are written with their milliseconds, the Young
// rows copy them, teams are summed from them, bonuses are applied, values are rounded, and only
// then is the stage added to the race. Rounding earlier would lose the order within groups; adding
// earlier would carry unrounded times into the race.
void GM2_CGameProcess_Classification::m_fn_vClassifyRoadStage()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    CClassifTable oStage(poDatabase, false);
    CClassifTable oRace(poDatabase, true);
    DBS_CAccessor oTeamOf(poDatabase, DYN_cyclist_fkIDteam);
    const int iGap = fnReadTimeGap(poDatabase, m_iStage);

    // The finishers' times: riders less than the gap behind the rider ahead share the group's
    // time, one millisecond apart to keep their order until the rounding.
    const std::vector<SFinisher> aoFinishers = fnReadFinish(poDatabase, *m_poSprints);
    std::map<int, std::vector<SFinisher>> oTeams;
    int iGroupTime = 0;
    int iCounter = 0;
    int iPreviousRaw = 0;
    for (std::size_t i = 0; i < aoFinishers.size(); ++i)
    {
        // Example with a gap of 3000 and raw times 100200, 102000, 104500 and 108000. The first
        // gets 100000. The second is under 103200 and gets 100001. The third is under 105000 and
        // gets 100002, although he is 4300 behind the first. The fourth is not under 107500, so he
        // opens a group at 108000.
        const SFinisher& roFinisher = aoFinishers[i];
        int iTime;
        if (i == 0 || iGap < 1000)
        {
            // With a gap under one second nobody is grouped and each rider has his own time cut to
            // the second. Riders left with equal times are then separated by their finishing
            // position, held as their rank.
            iTime = roFinisher.m_iTime / 1000 * 1000;
            iGroupTime = iTime;
        }
        else if (static_cast<std::int64_t>(roFinisher.m_iTime) < static_cast<std::int64_t>(iPreviousRaw) + iGap)
        {
            // The counter gives the second rider of a group 1, the third 2 and so on. It returns
            // to 0 when a new group opens.
            ++iCounter;
            iTime = Basic_fnSaturatedAdd(iGroupTime, iCounter);
        }
        else
        {
            iCounter = 0;
            iTime = roFinisher.m_iTime / 1000 * 1000;
            iGroupTime = iTime;
        }
        // The next rider is measured against this raw time, not the group's, so a long unbroken
        // line of riders stays one group however far it stretches.
        iPreviousRaw = roFinisher.m_iTime;
        // Fired before the row is looked up, so listeners hear of a finisher even if he has no
        // stage row. The time still holds its group millisecond and comes before the bonuses
        // applied below.
        m_oClassificationEntry.m_fn_rFire(GM2_SClassificationEntry{m_iRace, m_iStage, GM2_eClassifSource_Stage,
                                                                    GM2_eClassif_Time, roFinisher.m_iCyclist,
                                                                    roFinisher.m_iPosition, iTime});
        const int iRow = oStage.m_fn_iFind(m_iStage, GM2_eClassif_Time, roFinisher.m_iCyclist, 0);
        if (!VZ_CHECK(iRow > 0, Basic_fnFormat("Can't find stage classif for cyclist ID %d", roFinisher.m_iCyclist)))
            continue;
        oStage.m_fn_vSetValue(iRow, iTime);
        // Written as the old rank for the ranking below, where it separates equal times.
        oStage.m_fn_vSetRank(iRow, roFinisher.m_iPosition);
        // Finishers arrive in order, so the first three of a team are its best three, and later
        // ones are not kept. The stored time is the group time, not the raw one. A team gets an
        // entry with its first finisher, so teams with none are missing from this map and are
        // closed in m_fn_vAddStageIntoRace.
        std::vector<SFinisher>& roTeam = oTeams[oTeamOf.iGet(EROW_Key, roFinisher.m_iCyclist)];
        if (static_cast<int>(roTeam.size()) < g_iTeamCountedRiders)
            roTeam.push_back({roFinisher.m_iCyclist, iTime, roFinisher.m_iPosition});
    }
    m_fn_vRankStageClassification(GM2_eClassif_Time);
    m_fn_vCopyStageYoungTimes();

    // Teams: the sum of their first three times, with the sum of their places as the
    // provisional rank that breaks ties; a team short of three is out of the stage and race.
    for (const auto& [iTeam, aoTeam] : oTeams)
    {
        const int iRow = oStage.m_fn_iFind(m_iStage, GM2_eClassif_Team, 0, iTeam);
        if (!VZ_CHECK(iRow > 0,
                      Basic_fnFormat("Ca commence mal, y'a pas d'enregistrement dans les classifs stage pour la team %d",
                                     iTeam)))
            continue;
        if (static_cast<int>(aoTeam.size()) == g_iTeamCountedRiders)
        {
            // Summed in 64 bits and cut to the int range afterwards. Times 100000, 100001 and
            // 108000 at places 1, 2 and 4 give value 308001 and provisional rank 7.
            std::int64_t i64Time = 0;
            std::int64_t i64RankSum = 0;
            for (const SFinisher& roRider : aoTeam)
            {
                i64Time += roRider.m_iTime;
                i64RankSum += roRider.m_iPosition;
            }
            oStage.m_fn_vSetValue(iRow, Basic_fnSaturate32(i64Time));
            oStage.m_fn_vSetRank(iRow, Basic_fnSaturate32(i64RankSum));
        }
        else
        {
            // The Withdrawn state keeps the row out of m_fn_aiSelectStageRows, so nothing of this
            // stage is added to the team's race row; the race row is marked as well and gets 250
            // when the race is ranked.
            oStage.m_fn_vSetValue(iRow, 0);
            oStage.m_fn_vSetRank(iRow, GM2_CLASSIF_RANK_OUT);
            oStage.m_fn_vSetState(iRow, GM2_eClassifState_Withdrawn);
            if (const int iRaceRow = oStage.m_fn_iRaceRow(iRow); iRaceRow > 0)
                oRace.m_fn_vSetState(iRaceRow, GM2_eClassifState_Withdrawn);
        }
    }

    // These two sources come before the rounding and the summing into the race, while the two race
    // sources wait until the race rows have been summed and ranked.
    m_fn_vApplySprintBonuses(GM2_eClassifSource_Sprint);
    m_fn_vApplySprintBonuses(GM2_eClassifSource_Stage);

    // The ranks are already written, so the milliseconds that kept the group order can go now.
    for (int iKind : {GM2_eClassif_Time, GM2_eClassif_Young, GM2_eClassif_Team})
        m_fn_vRoundTimes(m_fn_aiSelectStageRows(iKind), GM2_eClassifSource_Stage);
    // The race rows are cut before the stage is added, so whole seconds are added to whole
    // seconds.
    for (int iKind : {GM2_eClassif_Time, GM2_eClassif_Young, GM2_eClassif_Team})
        m_fn_vRoundTimes(m_fn_aiSelectRaceRows(iKind), GM2_eClassifSource_Race);

    // Relies on the kinds from Time to Team having consecutive numbers. The entries are fired
    // after the ranking because they carry the new race rank; teams are left out since an entry
    // names a rider.
    for (int iKind = GM2_eClassif_Time; iKind <= GM2_eClassif_Team; ++iKind)
    {
        m_fn_vAddStageIntoRace(iKind, true);
        m_fn_vRankRaceClassification(iKind);
        if (iKind != GM2_eClassif_Team)
            m_fn_vFireRaceEntries(iKind);
    }
    m_fn_vCopyRaceYoungTimes();
    // Left until here because the team rows must still hold their sum of places, not a place, when
    // m_fn_vAddStageIntoRace adds the rank to the race row as a tie-break.
    m_fn_vRankStageClassification(GM2_eClassif_Team);
    m_fn_vApplySprintBonuses(GM2_eClassifSource_Race);
    m_fn_vApplySprintBonuses(GM2_eClassifSource_RaceFinal);
}

// Adds value and rank of each counting stage row to its race row. Calling it twice for a stage
// would count the stage twice. The race ranks are meaningless sums afterwards until
// m_fn_vRankRaceClassification has run for the same kind.
void GM2_CGameProcess_Classification::m_fn_vAddStageIntoRace(int _iKind, bool _bCloseEmptyTeams)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    CClassifTable oStage(poDatabase, false);
    CClassifTable oRace(poDatabase, true);
    for (int iRow : m_fn_aiSelectStageRows(_iKind))
    {
        const int iRaceRow = oStage.m_fn_iRaceRow(iRow);
        // A team with no finisher at all still holds rank 0: it is out of the stage and race.
        if (_bCloseEmptyTeams && _iKind == GM2_eClassif_Team && oStage.m_fn_iRank(iRow) == 0)
        {
            // The row was selected before this change, so it still reaches the addition below. It
            // adds value 0 and rank 250, taking the race rank from 250 to 500; the race ranking
            // that follows sets it back to 250, as the state is now Withdrawn.
            oStage.m_fn_vSetRank(iRow, GM2_CLASSIF_RANK_OUT);
            oStage.m_fn_vSetState(iRow, GM2_eClassifState_Withdrawn);
            if (iRaceRow > 0)
            {
                oRace.m_fn_vSetState(iRaceRow, GM2_eClassifState_Withdrawn);
                oRace.m_fn_vSetRank(iRaceRow, GM2_CLASSIF_RANK_OUT);
            }
        }
        // A row without a race row, such as a ladder row created with link 0, counts for the stage
        // alone.
        if (iRaceRow > 0)
            oRace.m_fn_vAdd(iRaceRow, oStage.m_fn_iValue(iRow), oStage.m_fn_iRank(iRow));
    }
}

void GM2_CGameProcess_Classification::m_fn_vFireRaceEntries(int _iKind)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    CClassifTable oStage(poDatabase, false);
    CClassifTable oRace(poDatabase, true);
    // On the race's last stage the same standings are announced as final, so a listener receives
    // either Race or RaceFinal for a stage, not both.
    const int iSource = fnGetInt(poDatabase, STA_race_fkIDlast_stage, m_iRace) == m_iStage
                            ? GM2_eClassifSource_RaceFinal
                            : GM2_eClassifSource_Race;
    // Goes through the stage rows, so riders who have no row in this stage are not announced
    // although their race rows still exist.
    for (int iRow : m_fn_aiSelectStageRows(_iKind))
    {
        const int iRaceRow = oStage.m_fn_iRaceRow(iRow);
        if (iRaceRow <= 0)
            continue;
        m_oClassificationEntry.m_fn_rFire(GM2_SClassificationEntry{m_iRace, m_iStage, iSource, _iKind,
                                                                    oRace.m_fn_iCyclist(iRaceRow),
                                                                    oRace.m_fn_iRank(iRaceRow),
                                                                    oRace.m_fn_iValue(iRaceRow)});
    }
}

// The teams are built from the same finish record as in a road stage, but with all their riders.
// The team's time comes from one rider and is also given to the riders who finished before him.
void GM2_CGameProcess_Classification::m_fn_vClassifyTeamTimeTrial()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    CClassifTable oStage(poDatabase, false);
    DBS_CAccessor oTeamOf(poDatabase, DYN_cyclist_fkIDteam);
    const int iGap = fnReadTimeGap(poDatabase, m_iStage);

    std::map<int, std::vector<SFinisher>> oTeams;
    for (const SFinisher& roFinisher : fnReadFinish(poDatabase, *m_poSprints))
        oTeams[oTeamOf.iGet(EROW_Key, roFinisher.m_iCyclist)].push_back(roFinisher);

    // The group time runs on from one team to the next, as the teams come in key order.
    int iGroupTime = 0;
    // An entry exists only because a rider was put into it, so aoTeam is not empty and back() is
    // valid.
    for (const auto& [iTeam, aoTeam] : oTeams)
    {
        const int iNumRiders = static_cast<int>(aoTeam.size());
        // With seven riders the fifth one's time counts. With four, the last at 3600000, the team
        // gets 3900000.
        const int iTeamTime = iNumRiders >= g_iTeamTimeTrialCountedRider
                                  ? aoTeam[g_iTeamTimeTrialCountedRider - 1].m_iTime
                                  : Basic_fnSaturatedAdd(aoTeam.back().m_iTime, g_iTeamTimeTrialShortPenalty);
        int iCounter = 1;
        // Starting at 0, the first rider opens a group of his own unless his time is shorter than
        // the gap.
        int iPrevious = 0;
        int iRankSum = 0;
        for (int j = 1; j <= iNumRiders; ++j)
        {
            const SFinisher& roRider = aoTeam[j - 1];
            // The first four get the team's time, later riders their own. In a team short of five
            // that means every rider gets the time with the penalty.
            int iTime = j < g_iTeamTimeTrialCountedRider ? iTeamTime : roRider.m_iTime;
            iTime -= iTime % 1000;
            // Example with a gap of 1000 and a team time of 3600000: the first rider gets 3600000,
            // the next four 3600000, 3600001, 3600002 and 3600003. The first two have equal times,
            // so their finishing positions decide.
            if (static_cast<std::int64_t>(iTime) < static_cast<std::int64_t>(iPrevious) + iGap)
                iTime = Basic_fnSaturatedAdd(iGroupTime, iCounter++);
            else
            {
                iGroupTime = iTime;
                iCounter = 0;
            }
            // Takes the time just given, not the raw one, so here the next rider is measured
            // against the group's time, unlike in a road stage.
            iPrevious = iTime;
            // All riders of the team count in this sum, including one without a stage row, since
            // it is taken before the row is checked.
            iRankSum = Basic_fnSaturatedAdd(iRankSum, roRider.m_iPosition);
            const int iRow = oStage.m_fn_iFind(m_iStage, GM2_eClassif_Time, roRider.m_iCyclist, 0);
            if (!VZ_CHECK(iRow > 0, Basic_fnFormat("Can't find stage classif for cyclist ID %d", roRider.m_iCyclist)))
                continue;
            oStage.m_fn_vSetValue(iRow, iTime);
            oStage.m_fn_vSetRank(iRow, roRider.m_iPosition);
        }
        const int iRow = oStage.m_fn_iFind(m_iStage, GM2_eClassif_Team, 0, iTeam);
        if (!VZ_CHECK(iRow > 0,
                      Basic_fnFormat("Ca commence mal, y'a pas d'enregistrement dans les classifs stage pour la team %d",
                                     iTeam)))
            continue;
        // The sum of places is a provisional rank. It breaks ties between teams of equal time and
        // is replaced when the stage's teams are ranked near the end.
        oStage.m_fn_vSetValue(iRow, iTeamTime);
        oStage.m_fn_vSetRank(iRow, iRankSum);
    }
    m_fn_vRankStageClassification(GM2_eClassif_Time);
    m_fn_vCopyStageYoungTimes();
    m_fn_vApplySprintBonuses(GM2_eClassifSource_Stage);
    for (int iKind = GM2_eClassif_Time; iKind <= GM2_eClassif_Team; ++iKind)
    {
        // With false, a team row still at rank 0 is not closed: it adds 0 to value and rank and
        // the team stays in the race.
        m_fn_vAddStageIntoRace(iKind, false);
        m_fn_vRankRaceClassification(iKind);
    }
    m_fn_vCopyRaceYoungTimes();
    m_fn_vRankStageClassification(GM2_eClassif_Team);
    m_fn_vApplySprintBonuses(GM2_eClassifSource_Race);
    m_fn_vApplySprintBonuses(GM2_eClassifSource_RaceFinal);
}

// The rider at rank 1 of the time classification, for the race or the stage. Nobody or several at
// rank 1 both give 0, so the race's leader column can end up empty.
int GM2_CGameProcess_Classification::m_fn_iGetOnlyFirst(bool _bRace)
{
    CClassifTable oTable(GM2_fnGetDatabase(), _bRace);
    const int iOwner = _bRace ? m_iRace : m_iStage;
    const std::vector<int> aiFirst = oTable.m_fn_aiSelectOf(iOwner, [&](int _iKey) {
        return oTable.m_fn_iOwner(_iKey) == iOwner && oTable.m_fn_iKind(_iKey) == GM2_eClassif_Time &&
               oTable.m_fn_iTeam(_iKey) == 0 && oTable.m_fn_iRank(_iKey) == 1;
    });
    return aiFirst.size() == 1 ? oTable.m_fn_iCyclist(aiFirst.front()) : 0;
}

// Runs the whole end of a stage. The classification comes first because points, palmares, headline
// and leader all depend on the ranks it writes.
void GM2_CGameProcess_Classification::m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints,
                                                             int _iValue, const GM2_CBonusSprint* _poBonusSprint)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to classify the stage in"))
        return;
    // The other methods take stage, race, sprints and bonus from these members rather than as
    // arguments, so all are set before anything is called. The sprint list and the bonus are kept
    // as plain pointers.
    m_iStage = _iStage;
    m_poSprints = _poSprints;
    m_iValue = _iValue;
    m_poBonusSprint = _poBonusSprint;
    m_iRace = fnGetInt(poDatabase, STA_stage_fkIDrace, _iStage);

    // Despite its name this signal goes out before any row is computed; m_oClassificationDone is
    // the one fired when the results are in place.
    m_oStageClassified.m_fn_rFire(m_iStage, m_iRace);
    if (VZ_CHECK(_poSprints != nullptr, Basic_fnFormat("no sprint list for stage %d: nothing classified", _iStage)))
    {
        // A stage type not listed leaves the rows as m_fn_vOnPreStage made them, and the steps
        // after the switch still run.
        switch (fnGetInt(poDatabase, STA_stage_fkIDstage_type, _iStage))
        {
        case g_iStageTypeNormal:
        case g_iStageTypeTimeTrial: m_fn_vClassifyRoadStage(); break;
        case g_iStageTypeTeamTimeTrial: m_fn_vClassifyTeamTimeTrial(); break;
        default: break;
        }
    }
    // Must follow the classification and precede the palmares, and is reached even when there was
    // no sprint list.
    m_fn_vAwardPoints();
    RegFire2(UpdatePalmares(), m_iStage, m_iRace);
    const int iRaceLeader = m_fn_iGetOnlyFirst(true);
    const int iStageWinner = m_fn_iGetOnlyFirst(false);
    // The headline compares with the previous leader, still in the race row.
    m_iJournalTitle = m_fn_iChooseJournalTitle(iStageWinner, iRaceLeader);
    DBS_CAccessor oLeader(poDatabase, STA_race_fkIDcyclist_leader);
    oLeader.iSet(EROW_Key, m_iRace, iRaceLeader);
    // Without a link the ladder log is not written either.
    if (RegFire0(GetGameCenterLink()) != nullptr)
    {
        m_fn_vWriteLadderLog();
        RegFire0(NotifyGameCenter());
    }
    // Fired after the leader is stored, so listeners can read the finished state. The changes are
    // sent to the host once, after the listeners have run.
    m_oClassificationDone.m_fn_rFire(m_iStage, m_iRace);
    poDatabase->SendHostChanges();
    m_fn_vLogEnd();
}

// Starts with value 0, rank 0 and state In, so the row stays unranked until a first stage gives it
// a value.
int GM2_CGameProcess_Classification::m_fn_iCreateRaceRow(int _iRace, int _iCyclist, int _iTeam, int _iKind)
{
    CClassifTable oRace(GM2_fnGetDatabase(), true);
    return oRace.m_fn_iAdd(_iRace, _iCyclist, _iTeam, _iKind, 0, GM2_eClassifState_In);
}

// The link to the race row is stored here; without it the stage result would never reach the race.
// Passing 0 is allowed and means exactly that.
int GM2_CGameProcess_Classification::m_fn_iCreateStageRow(int _iStage, int _iCyclist, int _iTeam, int _iKind,
                                                         int _iRank, int _iRaceRow)
{
    CClassifTable oStage(GM2_fnGetDatabase(), false);
    const int iKey = oStage.m_fn_iAdd(_iStage, _iCyclist, _iTeam, _iKind, _iRank, GM2_eClassifState_In);
    oStage.m_fn_vSetRaceRow(iKey, _iRaceRow);
    return iKey;
}

// Creates the race rows that the stage rows of the race will link to. It adds without looking for
// existing rows, so a second run for the same race would double them.
void GM2_CGameProcess_Classification::m_fn_vOnPreRace(int _iRace)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to prepare the race in"))
        return;
    DBS_CAccessor oLeader(poDatabase, STA_race_fkIDcyclist_leader);
    // Clears the leader of an earlier edition, since the headline compares the new leader with the
    // one stored here.
    oLeader.iSet(EROW_Key, _iRace, 0);
    const int iRace = fnGetInt(poDatabase, STA_stage_fkIDrace, RegFire0(fn_poEvent_GetCurrentStageID()));
    const bool bSecondary = GM2_fnKeepsSecondaryClassifications(poDatabase, iRace);
    const bool bLadder = RegFire0(IsLadderSignal()) != 0;

    DBS_CAccessor oWithdrawal(poDatabase, DYN_cyclist_race_b_withdrawal);
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oStatus(poDatabase, DYN_cyclist_fkIDstatut);
    DBS_CAccessor oOrder(poDatabase, STA_cyclist_statut_gene_i_order);
    DBS_CAccessor oName(poDatabase, DYN_cyclist_gene_sz_lastname);
    DBS_CAccessor oAge(poDatabase, DYN_cyclist_gene_i_age);
    struct SRider
    {
        int m_iCyclist;
        int m_iTeam;
        int m_iOrder;
        std::string m_strName;
    };
    std::vector<SRider> aoRiders;
    for (int iCyclist : fnRaceCyclists(poDatabase, iRace))
    {
        // A withdrawal belongs to one race; left set, the flag would keep the rider from getting
        // stage rows in this one.
        oWithdrawal.iSet(EROW_Key, iCyclist, 0);
        // A rider without a status (or with one the table does not know) comes after his
        // teammates who have one.
        const int iStatus = oStatus.iGet(EROW_Key, iCyclist);
        // The largest int sorts him last among his teammates; the key check avoids reading a
        // status row that does not exist.
        const int iOrder = iStatus > 0 && oOrder.IsKey(iStatus) ? oOrder.iGet(EROW_Key, iStatus)
                                                                : std::numeric_limits<int>::max();
        aoRiders.push_back({iCyclist, oTeam.iGet(EROW_Key, iCyclist), iOrder, oName.szGet(EROW_Key, iCyclist)});
    }
    // By team, then status order, then name; riders equal in all three keep storage order.
    std::stable_sort(aoRiders.begin(), aoRiders.end(), [](const SRider& _roA, const SRider& _roB) {
        return std::tie(_roA.m_iTeam, _roA.m_iOrder, _roA.m_strName) <
               std::tie(_roB.m_iTeam, _roB.m_iOrder, _roB.m_strName);
    });
    std::set<int> oTeams;
    for (const SRider& roRider : aoRiders)
    {
        oTeams.insert(roRider.m_iTeam);
        for (int iKind : fnRiderKinds(bSecondary, oAge.iGet(EROW_Key, roRider.m_iCyclist)))
            m_fn_iCreateRaceRow(iRace, roRider.m_iCyclist, 0, iKind);
        if (bLadder)
            m_fn_iCreateRaceRow(iRace, roRider.m_iCyclist, 0, GM2_eClassif_Ladder);
    }
    // The set gives each team one row, in key order, after all the rider rows.
    for (int iTeam : oTeams)
        m_fn_iCreateRaceRow(iRace, 0, iTeam, GM2_eClassif_Team);
    m_fn_vLogEnd();
}

// Creates the empty stage rows that the computation at the end of the stage looks up; a finisher
// without one is reported and left out. It needs the race rows of m_fn_vOnPreRace and repairs
// missing ones.
void GM2_CGameProcess_Classification::m_fn_vOnPreStage(int _iStage)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to prepare the stage in"))
        return;
    const int iStage = RegFire0(fn_poEvent_GetCurrentStageID());
    const int iRace = fnGetInt(poDatabase, STA_stage_fkIDrace, iStage);
    const bool bSecondary = GM2_fnKeepsSecondaryClassifications(poDatabase, iRace);
    const bool bLadder = RegFire0(IsLadderSignal()) != 0;

    // The race rows as they stand, by rider (team for kind 5) and kind.
    CClassifTable oRace(poDatabase, true);
    // Read once, so each lookup below avoids a search in the table. emplace keeps the first row if
    // two share rider, team and kind.
    std::map<std::tuple<int, int, int>, int> oRaceRows; // cyclist, team, kind -> key
    for (int iKey : oRace.m_fn_aiSelectOf(iRace, [&](int _iKey) { return oRace.m_fn_iOwner(_iKey) == iRace; }))
        oRaceRows.emplace(std::make_tuple(oRace.m_fn_iCyclist(iKey), oRace.m_fn_iTeam(iKey), oRace.m_fn_iKind(iKey)),
                          iKey);
    auto fnFindRaceRow = [&](int _iCyclist, int _iTeam, int _iKind) {
        const auto it = oRaceRows.find(std::make_tuple(_iCyclist, _iTeam, _iKind));
        return it != oRaceRows.end() ? it->second : 0;
    };

    DBS_CAccessor oWithdrawal(poDatabase, DYN_cyclist_race_b_withdrawal);
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oAge(poDatabase, DYN_cyclist_gene_i_age);
    std::set<int> oTeams;
    for (int iCyclist : fnRaceCyclists(poDatabase, iRace))
    {
        // A withdrawn rider gets no stage rows and does not bring in his team, so a team whose
        // riders have all withdrawn gets no team row for this stage.
        if (oWithdrawal.iGet(EROW_Key, iCyclist) != 0)
            continue;
        oTeams.insert(oTeam.iGet(EROW_Key, iCyclist));
        for (int iKind : fnRiderKinds(bSecondary, oAge.iGet(EROW_Key, iCyclist)))
        {
            int iRaceRow = fnFindRaceRow(iCyclist, 0, iKind);
            if (!VZ_CHECK(iRaceRow > 0, Basic_fnFormat("Can't find race classification row for cyclist ID %d with "
                                                       "classification type %d",
                                                       iCyclist, iKind)))
            {
                // The new row is linked like the others and put into the map, but it starts from
                // 0: results of earlier stages are not rebuilt.
                iRaceRow = m_fn_iCreateRaceRow(iRace, iCyclist, 0, iKind);
                oRaceRows.emplace(std::make_tuple(iCyclist, 0, iKind), iRaceRow);
            }
            // A row withdrawn in an earlier stage moves on to Out and gets no stage row this time.
            // Otherwise the stage row starts at rank 250, which a rider without a result keeps.
            if (oRace.m_fn_iState(iRaceRow) == GM2_eClassifState_Withdrawn)
                oRace.m_fn_vSetState(iRaceRow, GM2_eClassifState_Out);
            else
                m_fn_iCreateStageRow(iStage, iCyclist, 0, iKind, GM2_CLASSIF_RANK_OUT, iRaceRow);
        }
        if (bLadder)
        {
            const int iRaceRow = fnFindRaceRow(iCyclist, 0, GM2_eClassif_Ladder);
            VZ_ASSERT(iRaceRow > 0, Basic_fnFormat("Can't find race classification row for cyclist ID %d with "
                                                   "classification type %d",
                                                   iCyclist, static_cast<int>(GM2_eClassif_Ladder)));
            // A missing ladder row is not created, unlike the other kinds: the rider counts as In
            // and gets a stage row with link 0, which is not added to the race.
            const int iState = iRaceRow > 0 ? oRace.m_fn_iState(iRaceRow) : GM2_eClassifState_In;
            if (iState == GM2_eClassifState_Withdrawn)
                oRace.m_fn_vSetState(iRaceRow, GM2_eClassifState_Out);
            else if (iState != GM2_eClassifState_Out)
                m_fn_iCreateStageRow(iStage, iCyclist, 0, GM2_eClassif_Ladder, GM2_CLASSIF_RANK_OUT, iRaceRow);
        }
    }
    for (int iTeam : oTeams)
    {
        int iRaceRow = fnFindRaceRow(0, iTeam, GM2_eClassif_Team);
        if (!VZ_CHECK(iRaceRow > 0, Basic_fnFormat("Can't find race classification row for team ID %d ", iTeam)))
            iRaceRow = m_fn_iCreateRaceRow(iRace, 0, iTeam, GM2_eClassif_Team);
        // Team rows start at rank 0, not 250 like the riders. m_fn_vAddStageIntoRace recognises a
        // team without a finisher by that 0, so the two must be changed together.
        m_fn_iCreateStageRow(iStage, 0, iTeam, GM2_eClassif_Team, 0, iRaceRow);
    }
    // The effort values carry over from stage to stage, so they are cleared when a race starts.
    // The riders are read again here because the loop above skips withdrawn ones.
    if (fnGetInt(poDatabase, STA_stage_gene_i_stage_number, _iStage) == 1)
    {
        DBS_CAccessor oEffort(poDatabase, DYN_cyclist_fitness_f_effort_previous_stage);
        DBS_CAccessor oAccumulated(poDatabase, DYN_cyclist_fitness_f_effort_accumulated);
        for (int iCyclist : fnRaceCyclists(poDatabase, iRace))
        {
            oEffort.fSet(EROW_Key, iCyclist, 0.0f);
            oAccumulated.fSet(EROW_Key, iCyclist, 0.0f);
        }
    }
    m_fn_vLogEnd();
}

void GM2_CGameProcess_Classification::m_fn_vOnWeekTurn(const SystemTime& _roNewDate)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to clean up"))
        return;
    // In seconds: the new date less 1814400. A stage computed exactly at the limit is kept, as the
    // test is strict.
    const int iLimit = _roNewDate.m_fn_iGetTime() - g_iCleanUpDays * g_iSecondsPerDay;
    DBS_CAccessor oStageDate(poDatabase, STA_stage_gene_i_computed_date);
    DBS_CAccessor oLastStage(poDatabase, STA_race_fkIDlast_stage);
    auto fnIsOld = [&](int _iStage) {
        VZ_ASSERT(_iStage > 0, "BAD STAGE ID IN CLASSIFICATION CLEANUP");
        return oStageDate.iGet(EROW_Key, _iStage) < iLimit;
    };
    CClassifTable oStage(poDatabase, false);
    // The selection is finished before the first deletion.
    oStage.m_fn_vDelete(oStage.m_fn_aiSelect([&](int _iKey) { return fnIsOld(oStage.m_fn_iOwner(_iKey)); }));
    CClassifTable oRace(poDatabase, true);
    // A race is judged by its last stage, so its overall rows stay until the whole race is old,
    // even when the rows of its first stages are already gone.
    oRace.m_fn_vDelete(oRace.m_fn_aiSelect(
        [&](int _iKey) { return fnIsOld(oLastStage.iGet(EROW_Key, oRace.m_fn_iOwner(_iKey))); }));
    m_fn_vLogEnd();
}

void GM2_CGameProcess_Classification::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to clean up"))
        return;
    // Empties both tables whatever the age of the rows. Clearing both keeps stage rows from
    // linking to race rows that are gone.
    CClassifTable(poDatabase, true).m_fn_vDeleteAll();
    CClassifTable(poDatabase, false).m_fn_vDeleteAll();
    m_fn_vLogEnd();
}

void GM2_CGameProcess_Classification::m_fn_vLogPointsAwarded(GM2_SPointsAward _oAward)
{
    // Only reads the rider's short name for the log line; the award itself is not changed.
    DBS_CAccessor oName(GM2_fnGetDatabase(), DYN_cyclist_gene_sz_shortname);
    // "Attribués" in the game's Windows-1252 text.
    Log_fnWriteLine("Points Attribu\xe9s %s,%s,%s,%s, rang %d, value %d", fnPointsKindName(_oAward.m_iPointsKind),
                    fnSourceName(_oAward.m_iSource), fnKindName(_oAward.m_iClassification),
                    oName.szGet(EROW_Key, _oAward.m_iCyclist), _oAward.m_iRank, _oAward.m_iPoints);
}
