// The "Classification" process on the results fixture: the rows made before a race and a
// stage, the stage computations and the ranking rule, the end of a stage, the clean-ups.
#include "core/basic/Format.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/BonusSprint.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "rules/checkpoints/SprintList.h"
#include "ManagerTestSupport.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <utility>

namespace {

// IDs of the rows the "results" fixture is expected to hold: race 1 runs over stages 11, 12 and
// 13, race 2 over stage 21 alone. The tests depend on this grouping, because m_fn_vPrepare starts
// a race only for stages 11 and 21.
constexpr int g_iRace = 1;
constexpr int g_iOneDayRace = 2;
constexpr int g_iFirstStage = 11;
constexpr int g_iTeamTimeTrial = 12;
constexpr int g_iLastStage = 13;
constexpr int g_iUntypedStage = 21;

// One classification row, as the tests read it back.
struct SRow
{
    // Key of the row in its own table. 0 stands for "no such row", because fnFind returns a zeroed
    // SRow when nothing matches.
    int m_iKey;
    // The stage ID when the row was read from the stage table, the race ID when it was read from
    // the race table.
    int m_iOwner;
    int m_iCyclist;
    int m_iTeam;
    int m_iKind;
    int m_iValue;
    int m_iRank;
    int m_iState;
    // For a stage row, the key of the race row it adds to; 0 for a race row, which has no such
    // column.
    int m_iRaceRow;
};

// Reads the whole race or stage table, in table order. The order matters:
// PreRaceMakesRowsByTeamStatusAndName checks riders by their index in the result.
std::vector<SRow> fnReadRows(DBS_CDatabaseData* _poDatabase, bool _bRace)
{
    // The columns stand in the order of the SRow fields, because the row is filled by position
    // below. A change to one of the three lists has to be made in all of them.
    const int aiStage[] = {DYN_classification_stage_vab5_ID, DYN_classification_stage_vab5_fkIDstage,
                           DYN_classification_stage_vab5_fkIDcyclist, DYN_classification_stage_vab5_fkIDteam,
                           DYN_classification_stage_vab5_fkIDclassification, DYN_classification_stage_vab5_gene_i_value,
                           DYN_classification_stage_vab5_gene_i_rank,
                           DYN_classification_stage_vab5_fkIDclassification_state,
                           DYN_classification_stage_vab5_fkIDclassification_race_vab5};
    // The closing 0 fills the place of the race row link, which this table lacks; the read loop
    // skips it and the value stays 0.
    const int aiRace[] = {DYN_classification_race_vab5_ID, DYN_classification_race_vab5_fkIDrace,
                          DYN_classification_race_vab5_fkIDcyclist, DYN_classification_race_vab5_fkIDteam,
                          DYN_classification_race_vab5_fkIDclassification, DYN_classification_race_vab5_gene_i_value,
                          DYN_classification_race_vab5_gene_i_rank,
                          DYN_classification_race_vab5_fkIDclassification_state, 0};
    const int* piColumns = _bRace ? aiRace : aiStage;
    std::vector<SRow> aoRows;
    // Serves only to count the rows; the cells are read through an accessor of their own for each
    // column.
    DBS_CAccessor oKey(_poDatabase, piColumns[0]);
    for (int i = 0; i < oKey.GetNumRows(); ++i)
    {
        int aiValues[9] = {};
        // Rows are addressed by position here, not by key, so the loop needs no knowledge of which
        // keys exist.
        for (int c = 0; c < 9; ++c)
            if (piColumns[c] != 0)
                aiValues[c] = DBS_CAccessor(_poDatabase, piColumns[c]).iGet(EROW_Index, i);
        aoRows.push_back({aiValues[0], aiValues[1], aiValues[2], aiValues[3], aiValues[4], aiValues[5], aiValues[6],
                          aiValues[7], aiValues[8]});
    }
    return aoRows;
}

// The row of a rider (team when the kind is 5) of an owner; a default row when none.
SRow fnFind(const std::vector<SRow>& _aoRows, int _iOwner, int _iKind, int _iId)
{
    // The first match wins, so if a race was prepared twice the older row is returned. Team rows
    // are matched on the team column, the other kinds on the rider column.
    for (const SRow& roRow : _aoRows)
        if (roRow.m_iOwner == _iOwner && roRow.m_iKind == _iKind &&
            (_iKind == GM2_eClassif_Team ? roRow.m_iTeam : roRow.m_iCyclist) == _iId)
            return roRow;
    // All fields are zero, so a check that expects value 0 or rank 0 also passes for a missing
    // row. Check m_iKey, or a nonzero field, when the row's existence matters.
    return SRow{};
}

int fnCount(const std::vector<SRow>& _aoRows, int _iOwner, int _iKind)
{
    return static_cast<int>(std::count_if(_aoRows.begin(), _aoRows.end(), [&](const SRow& _roRow) {
        return _roRow.m_iOwner == _iOwner && _roRow.m_iKind == _iKind;
    }));
}

// A sprint list whose only record, the finish, holds the riders at their times (ms).
IRS2_CSprintList fnFinish(const std::vector<std::pair<int, int>>& _aoFinishers)
{
    // Riders are recorded in the order given, and that order counts when times are equal: in the
    // team tie test the rider listed first becomes the leader.
    IRS2_CSprintList oList;
    oList.m_fn_vSetNumSprints(1);
    IRS2_CSprint* poFinish = oList.m_fn_poSetSprint(0, 0.0f, 1);
    for (const auto& [iCyclist, iTime] : _aoFinishers)
        poFinish->m_fn_iRecordCyclist(nullptr, iCyclist, iTime);
    return oList;
}

// Records the entries the process fires.
class CEntryRecorder
{
public:
    // The slot keeps a pointer to this object, so a recorder must stay where it was built. It sees
    // only what is fired after its construction, which is why tests create it after the
    // preparation and the earlier stages.
    explicit CEntryRecorder(GM2_CGameProcess_Classification& _roProcess)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CEntryRecorder::m_fn_iRecord);
        Reg_fnConnect(&_roProcess.m_oClassificationEntry, &m_oSlot);
    }
    int m_fn_iRecord(GM2_SClassificationEntry _oEntry)
    {
        m_aoEntries.push_back(_oEntry);
        return 0;
    }
    // Keeps the order of firing, so tests can compare the entries by index with the expected
    // finishing order.
    std::vector<GM2_SClassificationEntry> m_fn_aoOfSource(int _iSource) const
    {
        std::vector<GM2_SClassificationEntry> aoEntries;
        for (const GM2_SClassificationEntry& roEntry : m_aoEntries)
            if (roEntry.m_iSource == _iSource)
                aoEntries.push_back(roEntry);
        return aoEntries;
    }
    std::vector<GM2_SClassificationEntry> m_aoEntries;

private:
    Reg_CSlot<int(GM2_SClassificationEntry)> m_oSlot;
};

// The process on the fixture, with the current stage and the ladder flag answered.
class ClassificationTest : public ::testing::Test
{
protected:
    // The database is loaded before the object that answers requests for it, following the
    // declaration order of the members. The two slots are connected in the body, when the process
    // already exists.
    ClassificationTest()
        : m_poDatabase(fnLoadFixture("results")), m_oDatabaseAnswer(m_poDatabase)
    {
        m_oStageSlot.m_fn_vSetDelegate(this, &ClassificationTest::m_fn_iGetStage);
        Reg_fnConnect(fn_poEvent_GetCurrentStageID(), &m_oStageSlot);
        m_oLadderSlot.m_fn_vSetDelegate(this, &ClassificationTest::m_fn_iIsLadder);
        Reg_fnConnect(IsLadderSignal(), &m_oLadderSlot);
    }

    // Reads the member at each request, so a test changes the answer just by assigning m_iStage;
    // the ladder flag works the same way.
    int m_fn_iGetStage() { return m_iStage; }
    int m_fn_iIsLadder() { return m_bLadder; }

    // Brings the process to the point just before a stage is raced. Call it before m_fn_vRace, and
    // for race 1 go through the stages in order, since only stage 11 creates the race rows that
    // stages 12 and 13 build on.
    void m_fn_vPrepare(int _iRace, int _iStage)
    {
        // Set first, so that a request for the current stage during the calls below already gets
        // the new one.
        m_iStage = _iStage;
        // Race rows are made once, at the opening stage. Another call for the same race would add
        // a second set instead of replacing the first, as the end of
        // PreRaceMakesRowsByTeamStatusAndName shows.
        if (_iStage == g_iFirstStage || _iStage == g_iUntypedStage)
            m_oProcess.m_fn_vOnPreRace(_iRace);
        m_oProcess.m_fn_vOnPreStage(_iStage);
    }

    void m_fn_vRace(int _iStage, const std::vector<std::pair<int, int>>& _aoFinishers)
    {
        // The process gets a pointer to this local list, which lives until the call returns. No
        // bonus rules are passed; the sprint bonus test calls the process directly for that
        // reason.
        const IRS2_CSprintList oList = fnFinish(_aoFinishers);
        m_oProcess.m_fn_vOnEndStageResults(_iStage, &oList, 0, nullptr);
    }

    void m_fn_vSetCyclist(int _iColumn, int _iCyclist, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).iSet(EROW_Key, _iCyclist, _iValue);
    }

    // Every rider of the race but the given ones finishes, a second apart, after them.
    std::vector<std::pair<int, int>> m_fn_aoEveryoneAfter(std::vector<std::pair<int, int>> _aoFirst,
                                                          const std::vector<int>& _aiLeftOut = {})
    {
        // The time is raised before use and by 5000 ms each step, so the first rider added gets
        // 2005000 and the next 2010000. Riders given by a test with times below that stay ahead on
        // time as well as in the list.
        int iTime = 2000000;
        for (int iTeam = 1; iTeam <= 4; ++iTeam)
            for (int k = 1; k <= 6; ++k)
            {
                // Rider IDs are built from team and number: team 3, number 5 is 305. Four teams of
                // six give 24 riders, 101 to 406.
                const int iCyclist = iTeam * 100 + k;
                const bool bListed = std::any_of(_aoFirst.begin(), _aoFirst.end(),
                                                 [&](const auto& _roEntry) { return _roEntry.first == iCyclist; });
                // The clock advances only for riders really added, so leaving someone out makes no
                // hole in the times. A rider left out simply has no finish record.
                if (!bListed && std::find(_aiLeftOut.begin(), _aiLeftOut.end(), iCyclist) == _aiLeftOut.end())
                    _aoFirst.emplace_back(iCyclist, iTime += 5000);
            }
        return _aoFirst;
    }

    // Declared first, so it is built before the fixture is loaded and destroyed after all the
    // other members.
    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    CDatabaseAnswer m_oDatabaseAnswer;
    Reg_CSlot<int()> m_oStageSlot;
    Reg_CSlot<int()> m_oLadderSlot;
    int m_iStage = 0;
    int m_bLadder = 0;
    // Declared last, so it is destroyed first, while the database and the slots are still there.
    GM2_CGameProcess_Classification m_oProcess;
};

// A one-day race keeps no mountain, points or young classification, while ladder rows depend on
// the flag the process asks for. The total row counts also catch rows of an unexpected kind or
// owner.
TEST_F(ClassificationTest, PreRaceWithoutSecondaryClassificationsMakesTimeAndTeamRowsOnly)
{
    for (int bLadder : {0, 1})
    {
        SCOPED_TRACE(bLadder);
        // Each pass needs fresh tables; rows left by the first pass would be counted again in the
        // second.
        m_poDatabase = fnLoadFixture("results");
        m_bLadder = bLadder;
        // Two riders of team 1 and one of team 2 enter race 2. That gives 3 time rows and 2 team
        // rows, 5 in all, and 8 when 3 ladder rows come on top.
        for (int iCyclist : {101, 102, 201})
            m_fn_vSetCyclist(DYN_cyclist_fkIDrace, iCyclist, g_iOneDayRace);
        m_fn_vPrepare(g_iOneDayRace, g_iUntypedStage);
        const std::vector<SRow> aoRace = fnReadRows(m_poDatabase.get(), true);
        EXPECT_EQ(fnCount(aoRace, g_iOneDayRace, GM2_eClassif_Time), 3);
        EXPECT_EQ(fnCount(aoRace, g_iOneDayRace, GM2_eClassif_Team), 2);
        EXPECT_EQ(fnCount(aoRace, g_iOneDayRace, GM2_eClassif_Ladder), bLadder ? 3 : 0);
        for (int iKind : {GM2_eClassif_Mountain, GM2_eClassif_Points, GM2_eClassif_Young})
            EXPECT_EQ(fnCount(aoRace, g_iOneDayRace, iKind), 0);
        EXPECT_EQ(static_cast<int>(aoRace.size()), bLadder ? 8 : 5);
        const std::vector<SRow> aoStage = fnReadRows(m_poDatabase.get(), false);
        EXPECT_EQ(static_cast<int>(aoStage.size()), bLadder ? 8 : 5);
    }
}

// Checks which rows are created, their order and their starting values. The expected race total is
// 24 x 3 + 1 + 4 = 77 rows.
TEST_F(ClassificationTest, PreRaceMakesRowsByTeamStatusAndName)
{
    m_fn_vPrepare(g_iRace, g_iFirstStage);
    const std::vector<SRow> aoRace = fnReadRows(m_poDatabase.get(), true);
    // 24 riders with time, mountain and points rows, one young rider, four teams.
    EXPECT_EQ(static_cast<int>(aoRace.size()), 24 * 3 + 1 + 4);
    EXPECT_NE(fnFind(aoRace, g_iRace, GM2_eClassif_Young, 101).m_iKey, 0);
    EXPECT_EQ(fnFind(aoRace, g_iRace, GM2_eClassif_Young, 102).m_iKey, 0);
    EXPECT_EQ(fnCount(aoRace, g_iRace, GM2_eClassif_Team), 4);
    EXPECT_EQ(fnFind(aoRace, g_iRace, GM2_eClassif_Time, 611).m_iKey, 0);
    // Team 1: status order 1 first, by name (Rider1 is 106), the status-2 rider 101 last.
    EXPECT_EQ(aoRace[0].m_iCyclist, 106);
    // Each rider takes three rows in a row, so index 12 is the first row of the fifth rider of
    // team 1 and index 15 that of the sixth.
    EXPECT_EQ(aoRace[3 * 4].m_iCyclist, 102);
    EXPECT_EQ(aoRace[3 * 5].m_iCyclist, 101);
    for (const SRow& roRow : aoRace)
    {
        EXPECT_EQ(roRow.m_iRank, 0);
        EXPECT_EQ(roRow.m_iState, GM2_eClassifState_In);
    }
    // Stage rows point to their race rows; riders rank 250, teams 0.
    const std::vector<SRow> aoStage = fnReadRows(m_poDatabase.get(), false);
    // Before the first stage nobody is out, so each race row has one stage row as its counterpart.
    EXPECT_EQ(aoStage.size(), aoRace.size());
    const SRow oStageRow = fnFind(aoStage, g_iFirstStage, GM2_eClassif_Points, 203);
    EXPECT_EQ(oStageRow.m_iRaceRow, fnFind(aoRace, g_iRace, GM2_eClassif_Points, 203).m_iKey);
    EXPECT_EQ(oStageRow.m_iRank, GM2_CLASSIF_RANK_OUT);
    EXPECT_EQ(fnFind(aoStage, g_iFirstStage, GM2_eClassif_Team, 3).m_iRank, 0);
    EXPECT_EQ(fnFind(aoStage, g_iFirstStage, GM2_eClassif_Team, 3).m_iRaceRow,
              fnFind(aoRace, g_iRace, GM2_eClassif_Team, 3).m_iKey);
    // The first stage clears the effort columns.
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_fitness_f_effort_accumulated).fGet(EROW_Key, 203), 0.0f);

    // Preparing the race again does not clear what is there: 77 rows become 154. Callers must
    // therefore do it once per race.
    m_oProcess.m_fn_vOnPreRace(g_iRace);
    EXPECT_EQ(fnReadRows(m_poDatabase.get(), true).size(), 2 * aoRace.size());
}

// A rider without a status (106) or with a status the table does not know (206) comes after
// his teammates, though his name would put him first; nothing is reported for him.
TEST_F(ClassificationTest, PreRacePutsRidersWithoutAStatusAfterTheirTeammates)
{
    // Status 0 means none is set, and 99 is an ID with no row in the status table. Both have to
    // sort last instead of failing the lookup.
    m_fn_vSetCyclist(DYN_cyclist_fkIDstatut, 106, 0);
    m_fn_vSetCyclist(DYN_cyclist_fkIDstatut, 206, 99);
    m_fn_vPrepare(g_iRace, g_iFirstStage);
    // Groups the time rows by team through the rider ID (206 / 100 is 2) and keeps the table order
    // inside each team, which is the order under test.
    std::map<int, std::vector<int>> mapaiTeams;
    for (const SRow& roRow : fnReadRows(m_poDatabase.get(), true))
        if (roRow.m_iKind == GM2_eClassif_Time)
            mapaiTeams[roRow.m_iCyclist / 100].push_back(roRow.m_iCyclist);
    EXPECT_EQ(mapaiTeams[1], (std::vector<int>{105, 104, 103, 102, 101, 106}));
    EXPECT_EQ(mapaiTeams[2], (std::vector<int>{205, 204, 203, 202, 201, 206}));
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
}

// Two cases are told apart: 305 has the withdrawal flag and loses his stage rows, while 306 has
// only one race row in state 2 and loses only the matching stage row.
TEST_F(ClassificationTest, PreStageTakesOutRidersWhoWithdrew)
{
    m_fn_vPrepare(g_iRace, g_iFirstStage);
    m_fn_vRace(g_iFirstStage, m_fn_aoEveryoneAfter({}));
    // 305 abandons during stage 12; his race row is state 2 and his flag set.
    m_fn_vSetCyclist(DYN_cyclist_race_b_withdrawal, 305, 1);
    const int iRaceRow = fnFind(fnReadRows(m_poDatabase.get(), true), g_iRace, GM2_eClassif_Time, 305).m_iKey;
    DBS_CAccessor(m_poDatabase.get(), DYN_classification_race_vab5_fkIDclassification_state).iSet(EROW_Key, iRaceRow, 2);
    // 306 is still in the race with a race row in state 2: it becomes 3 and he gets no row.
    const int iRaceRow306 = fnFind(fnReadRows(m_poDatabase.get(), true), g_iRace, GM2_eClassif_Time, 306).m_iKey;
    // Only the time row of 306 is changed. Each classification is judged by its own race row, so
    // his mountain row for stage 12 is still made below.
    DBS_CAccessor(m_poDatabase.get(), DYN_classification_race_vab5_fkIDclassification_state)
        .iSet(EROW_Key, iRaceRow306, 2);
    m_fn_vPrepare(g_iRace, g_iTeamTimeTrial);
    const std::vector<SRow> aoStage = fnReadRows(m_poDatabase.get(), false);
    EXPECT_EQ(fnFind(aoStage, g_iTeamTimeTrial, GM2_eClassif_Time, 305).m_iKey, 0);
    EXPECT_EQ(fnFind(aoStage, g_iTeamTimeTrial, GM2_eClassif_Mountain, 305).m_iKey, 0);
    EXPECT_EQ(fnFind(aoStage, g_iTeamTimeTrial, GM2_eClassif_Time, 306).m_iKey, 0);
    EXPECT_NE(fnFind(aoStage, g_iTeamTimeTrial, GM2_eClassif_Mountain, 306).m_iKey, 0);
    EXPECT_EQ(fnFind(fnReadRows(m_poDatabase.get(), true), g_iRace, GM2_eClassif_Time, 306).m_iState,
              GM2_eClassifState_Out);
    // Losing riders does not take a team out at this point; that is decided at the end of a stage
    // by the number of finishers.
    EXPECT_EQ(fnCount(aoStage, g_iTeamTimeTrial, GM2_eClassif_Team), 4);
}

// Riders close together get one time. 101 and 302 follow at 400 ms steps and share the 1000 s of
// 203, while 404 comes a full second after 302 and starts a new group at 1001 s.
TEST_F(ClassificationTest, GroupsShareTheirFirstRidersTime)
{
    m_fn_vPrepare(g_iRace, g_iFirstStage);
    CEntryRecorder oRecorder(m_oProcess);
    m_fn_vRace(g_iFirstStage,
               m_fn_aoEveryoneAfter({{203, 1000000}, {101, 1000400}, {302, 1000800}, {404, 1001800}}));
    const std::vector<GM2_SClassificationEntry> aoStage = oRecorder.m_fn_aoOfSource(GM2_eClassifSource_Stage);
    // Stops the test here if entries are missing, because the loop below indexes the first four.
    ASSERT_GE(aoStage.size(), 4u);
    // Rider, rank and value. Inside a group the fired value grows by 1 ms per place, which keeps
    // the finishing order; a new group starts at its time cut to the second, so 1001800 becomes
    // 1001000.
    const int aiExpected[][3] = {{203, 1, 1000000}, {101, 2, 1000001}, {302, 3, 1000002}, {404, 4, 1001000}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(aoStage[i].m_iCyclist, aiExpected[i][0]);
        EXPECT_EQ(aoStage[i].m_iRank, aiExpected[i][1]);
        EXPECT_EQ(aoStage[i].m_iValue, aiExpected[i][2]);
        EXPECT_EQ(aoStage[i].m_iKind, GM2_eClassif_Time);
    }
    // Rounded to the group's time, ranked in finishing order.
    const std::vector<SRow> aoRows = fnReadRows(m_poDatabase.get(), false);
    for (int i = 0; i < 4; ++i)
    {
        const SRow oRow = fnFind(aoRows, g_iFirstStage, GM2_eClassif_Time, aiExpected[i][0]);
        // The table holds whole seconds while the fired entry keeps the extra milliseconds:
        // 1000002 is stored as 1000000. Rank 3 of rider 302 therefore cannot be worked out from
        // the stored values alone.
        EXPECT_EQ(oRow.m_iValue, aiExpected[i][2] / 1000 * 1000);
        EXPECT_EQ(oRow.m_iRank, i + 1);
    }
    // Young: only 101, ranked 1 on his time.
    EXPECT_EQ(fnFind(aoRows, g_iFirstStage, GM2_eClassif_Young, 101).m_iValue, 1000000);
    EXPECT_EQ(fnFind(aoRows, g_iFirstStage, GM2_eClassif_Young, 101).m_iRank, 1);
    // Race rows: the stage added in, ranked; not the last stage, so source 3 entries.
    const std::vector<SRow> aoRace = fnReadRows(m_poDatabase.get(), true);
    EXPECT_EQ(fnFind(aoRace, g_iRace, GM2_eClassif_Time, 302).m_iValue, 1000000);
    EXPECT_EQ(fnFind(aoRace, g_iRace, GM2_eClassif_Time, 302).m_iRank, 3);
    // Three entries for each of the 24 riders and one for the young rider make 73. The four team
    // rows fire none.
    EXPECT_EQ(oRecorder.m_fn_aoOfSource(GM2_eClassifSource_Race).size(), 24u * 3 + 1);
    EXPECT_TRUE(oRecorder.m_fn_aoOfSource(GM2_eClassifSource_RaceFinal).empty());
    // Points rows worth 0 keep the rank they were made with.
    EXPECT_EQ(fnFind(aoRows, g_iFirstStage, GM2_eClassif_Points, 203).m_iRank, GM2_CLASSIF_RANK_OUT);
    // Leader and winner.
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), STA_race_fkIDcyclist_leader).iGet(EROW_Key, g_iRace), 203);
}

// Uses stage 13, whose gap is under a second. Each rider then keeps his own time cut to the
// second, without the 1 ms steps of a group: 1000400 gives 1000000, not 1000001.
TEST_F(ClassificationTest, GapBelowOneSecondGivesEveryoneHisOwnTime)
{
    m_fn_vPrepare(g_iRace, g_iFirstStage);
    m_fn_vRace(g_iFirstStage, m_fn_aoEveryoneAfter({}));
    m_fn_vPrepare(g_iRace, g_iTeamTimeTrial);
    m_fn_vRace(g_iTeamTimeTrial, m_fn_aoEveryoneAfter({}));
    m_fn_vPrepare(g_iRace, g_iLastStage);
    // Created after the first two stages, so their race entries cannot mix with the final ones
    // checked below.
    CEntryRecorder oRecorder(m_oProcess);
    m_fn_vRace(g_iLastStage, m_fn_aoEveryoneAfter({{203, 1000000}, {101, 1000400}, {302, 1001800}}));
    const std::vector<GM2_SClassificationEntry> aoStage = oRecorder.m_fn_aoOfSource(GM2_eClassifSource_Stage);
    EXPECT_EQ(aoStage[0].m_iValue, 1000000);
    EXPECT_EQ(aoStage[1].m_iValue, 1000000);
    EXPECT_EQ(aoStage[2].m_iValue, 1001000);
    // The last stage: race entries are final.
    EXPECT_TRUE(oRecorder.m_fn_aoOfSource(GM2_eClassifSource_Race).empty());
    EXPECT_FALSE(oRecorder.m_fn_aoOfSource(GM2_eClassifSource_RaceFinal).empty());
}

// A team's time is the sum of three riders, and equal sums are settled by their places. Team 2
// takes places 1, 3 and 5, sum 9; team 1 takes 2, 4 and 6, sum 12; so team 2 wins.
TEST_F(ClassificationTest, TeamsNeedThreeFinishersAndTiesGoByPlaces)
{
    m_fn_vPrepare(g_iRace, g_iFirstStage);
    // Teams 1 and 2 equal on time (3 x 1000 s); team 2's places sum lower. Team 3 has two
    // finishers; team 4 none.
    m_fn_vRace(g_iFirstStage, {{201, 1000000}, {101, 1000000}, {202, 1000000}, {102, 1000000}, {203, 1000000},
                               {103, 1000000}, {301, 1100000}, {302, 1200000}});
    const std::vector<SRow> aoStage = fnReadRows(m_poDatabase.get(), false);
    const std::vector<SRow> aoRace = fnReadRows(m_poDatabase.get(), true);
    EXPECT_EQ(fnFind(aoStage, g_iFirstStage, GM2_eClassif_Team, 2).m_iValue, 3000000);
    EXPECT_EQ(fnFind(aoStage, g_iFirstStage, GM2_eClassif_Team, 2).m_iRank, 1);
    EXPECT_EQ(fnFind(aoStage, g_iFirstStage, GM2_eClassif_Team, 1).m_iRank, 2);
    // Both short teams end alike, with two finishers or with none: value 0, ranked out, and
    // withdrawn in the stage and in the whole race.
    for (int iTeam : {3, 4})
    {
        SCOPED_TRACE(iTeam);
        const SRow oStage = fnFind(aoStage, g_iFirstStage, GM2_eClassif_Team, iTeam);
        EXPECT_EQ(oStage.m_iValue, 0);
        EXPECT_EQ(oStage.m_iRank, GM2_CLASSIF_RANK_OUT);
        EXPECT_EQ(oStage.m_iState, GM2_eClassifState_Withdrawn);
        EXPECT_EQ(fnFind(aoRace, g_iRace, GM2_eClassif_Team, iTeam).m_iState, GM2_eClassifState_Withdrawn);
        EXPECT_EQ(fnFind(aoRace, g_iRace, GM2_eClassif_Team, iTeam).m_iRank, GM2_CLASSIF_RANK_OUT);
    }
    EXPECT_EQ(fnFind(aoRace, g_iRace, GM2_eClassif_Team, 2).m_iRank, 1);
    // Equal race times go by the stage places: the first finisher leads.
    EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), STA_race_fkIDcyclist_leader).iGet(EROW_Key, g_iRace), 201);
}

// The state on the rows, not the presence of a finish time, decides whether a rider is classified.
TEST_F(ClassificationTest, WithdrawnRiderIsRankedOutAndNotAdded)
{
    m_fn_vPrepare(g_iRace, g_iFirstStage);
    m_fn_vSetCyclist(DYN_cyclist_race_b_withdrawal, 406, 1);
    std::vector<SRow> aoRows = fnReadRows(m_poDatabase.get(), false);
    DBS_CAccessor oStageState(m_poDatabase.get(), DYN_classification_stage_vab5_fkIDclassification_state);
    DBS_CAccessor oRaceState(m_poDatabase.get(), DYN_classification_race_vab5_fkIDclassification_state);
    // Marks each stage row of the rider and, through its link, the race row behind it, so both
    // tables agree before the stage is closed.
    for (const SRow& roRow : aoRows)
        if (roRow.m_iCyclist == 406)
        {
            oStageState.iSet(EROW_Key, roRow.m_iKey, GM2_eClassifState_Withdrawn);
            oRaceState.iSet(EROW_Key, roRow.m_iRaceRow, GM2_eClassifState_Withdrawn);
        }
    // 900000 is the best time of the field, so he would win the stage and gain race time if his
    // state were ignored.
    m_fn_vRace(g_iFirstStage, m_fn_aoEveryoneAfter({{406, 900000}}));
    const SRow oStage = fnFind(fnReadRows(m_poDatabase.get(), false), g_iFirstStage, GM2_eClassif_Time, 406);
    const SRow oRace = fnFind(fnReadRows(m_poDatabase.get(), true), g_iRace, GM2_eClassif_Time, 406);
    EXPECT_EQ(oStage.m_iRank, GM2_CLASSIF_RANK_OUT);
    EXPECT_EQ(oRace.m_iRank, GM2_CLASSIF_RANK_OUT);
    EXPECT_EQ(oRace.m_iValue, 0);
}

// Finish times at the end of the 32-bit range (a stage of absurd length) and a time gap that is
// no number: the sums of a team and of the race stop at the end of the range, the gap is
// reported once and splits nothing.
TEST_F(ClassificationTest, TimesAtTheEndOfTheRangeAddUpWithoutWrapping)
{
    // Both stages used here get the value, since each reads its own gap when it is closed.
    DBS_CAccessor oGap(m_poDatabase.get(), STA_stage_gene_f_time_gap);
    for (int iStage : {g_iFirstStage, g_iTeamTimeTrial})
        oGap.fSet(EROW_Key, iStage, std::numeric_limits<float>::quiet_NaN());
    constexpr int iEnd = std::numeric_limits<int>::max();
    m_fn_vPrepare(g_iRace, g_iFirstStage);
    // 104, 105 and 106 are left out so that the three riders counted for team 1 are the ones with
    // huge times. With their ordinary times they would be the team's fastest and nothing would
    // come near the limit.
    m_fn_vRace(g_iFirstStage,
               m_fn_aoEveryoneAfter({{101, iEnd - 963}, {102, iEnd - 945}, {103, iEnd - 10}, {201, iEnd}}, {104, 105, 106}));
    EXPECT_EQ(m_oLog.m_fn_uiCount(Basic_fnFormat("STA_stage row %d, gene_f_time_gap: nan is not a time gap", g_iFirstStage)), 1u);
    const std::vector<SRow> aoStage = fnReadRows(m_poDatabase.get(), false);
    // Three times near the end of the range: the sum stays there (to the second), never wraps.
    EXPECT_GT(fnFind(aoStage, g_iFirstStage, GM2_eClassif_Team, 1).m_iValue, iEnd - 1000);
    // Cut to the second, 2147483647 becomes 2147483000. The bound of iEnd - 1000 used for the team
    // allows for the same cut.
    EXPECT_EQ(fnFind(aoStage, g_iFirstStage, GM2_eClassif_Time, 201).m_iValue, iEnd / 1000 * 1000);

    // The team time trial: short teams pay their penalty on top, still within the range.
    m_fn_vPrepare(g_iRace, g_iTeamTimeTrial);
    std::vector<std::pair<int, int>> aoFinish;
    // Four riders are one too few for this kind of stage, so a penalty is added to a time less
    // than a second below the limit. The sum has to stop exactly at iEnd.
    for (int k = 1; k <= 4; ++k)
        aoFinish.emplace_back(100 + k, iEnd - 1000 + k);
    m_fn_vRace(g_iTeamTimeTrial, aoFinish);
    EXPECT_EQ(fnFind(fnReadRows(m_poDatabase.get(), false), g_iTeamTimeTrial, GM2_eClassif_Team, 1).m_iValue, iEnd);
    // The race's time of a rider with both stages at the end of the range stays there.
    EXPECT_EQ(fnFind(fnReadRows(m_poDatabase.get(), true), g_iRace, GM2_eClassif_Time, 101).m_iValue, iEnd);
}

// In this stage the team time comes first and the riders' times are derived from it, the reverse
// of an ordinary stage.
TEST_F(ClassificationTest, TeamTimeTrialGivesTheFifthRidersTime)
{
    m_fn_vPrepare(g_iRace, g_iFirstStage);
    m_fn_vRace(g_iFirstStage, m_fn_aoEveryoneAfter({}));
    m_fn_vPrepare(g_iRace, g_iTeamTimeTrial);
    CEntryRecorder oRecorder(m_oProcess);
    // Team 1 all six, team 2 only four.
    std::vector<std::pair<int, int>> aoFinish;
    // The times run from 1800400 to 1802400 in 400 ms steps, and the fifth, 1802000, becomes the
    // time of team 1.
    for (int k = 1; k <= 6; ++k)
        aoFinish.emplace_back(100 + k, 1800000 + k * 400);
    // The fourth and last rider arrives at 1906800. With no fifth finisher the team gets his time
    // plus 300000 ms.
    for (int k = 1; k <= 4; ++k)
        aoFinish.emplace_back(200 + k, 1900000 + k * 1700);
    m_fn_vRace(g_iTeamTimeTrial, aoFinish);
    const std::vector<SRow> aoStage = fnReadRows(m_poDatabase.get(), false);
    EXPECT_EQ(fnFind(aoStage, g_iTeamTimeTrial, GM2_eClassif_Team, 1).m_iValue, 1802000);
    EXPECT_EQ(fnFind(aoStage, g_iTeamTimeTrial, GM2_eClassif_Team, 2).m_iValue, 1906800 + 300000);
    // Team 1: the first two the truncated team time, then +1, +2, +3 ms; the sixth, within
    // the gap of the fifth, stays in the group.
    const int aiExpected[] = {1802000, 1802000, 1802001, 1802002, 1802003, 1802004};
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(fnFind(aoStage, g_iTeamTimeTrial, GM2_eClassif_Time, 100 + k).m_iValue, aiExpected[k - 1]) << k;
    // No entry of any source is fired for a team time trial, neither for the stage nor for the
    // race.
    EXPECT_TRUE(oRecorder.m_aoEntries.empty());
}

// Follows bonuses from a rule file through a checkpoint into the rows. The three rules cover a
// time bonus in the stage, a rule that must have no effect, and points that go straight to the
// race.
TEST_F(ClassificationTest, SprintBonusesGoIntoTheProcesssRowsAndOnlyATimeRankingAtACheckpointGivesThem)
{
    // At the intermediate sprint: ten seconds off the first rider's stage time, mountain points
    // in the race; a rule reading the checkpoint's points ranking, which a checkpoint does not
    // keep, gives nothing.
    std::filesystem::create_directories("Classifications");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the rules are loaded from it.
    std::ofstream("Classifications/rules.xml", std::ios::binary) << R"(<?xml version="1.0"?>
<classifications>
  <sprint_type type="sprint_bonif">
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="TIME"><b bonus="-10"/></sprint_bonus>
    <sprint_bonus source_in="SPRINT" type_in="POINTS" source_out="STAGE" type_out="POINTS"><b bonus="20"/></sprint_bonus>
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="RACE" type_out="MOUNTAIN"><b bonus="5"/></sprint_bonus>
  </sprint_type>
</classifications>
)";
    GM2_CBonusSprint oRules;
    oRules.m_fn_vLoadFile(g_iRace, "rules.xml");
    m_fn_vPrepare(g_iRace, g_iFirstStage);
    IRS2_CSprintList oList;
    oList.m_fn_vSetNumSprints(2);
    // Rider 203 is the only one recorded at the checkpoint, so he alone can receive the bonuses.
    // The sprint type has to correspond to the sprint_type in the file for the rules to apply.
    oList.m_fn_poSetSprint(0, 1000.0f, eSprintType_SprintBonif)->m_fn_iRecordCyclist(nullptr, 203, 1000);
    // The finish is the last record of the list, after the intermediate sprint.
    IRS2_CSprint* poFinish = oList.m_fn_poSetSprint(1, 2000.0f, eSprintType_FinishFlat);
    // Rider 203 finishes 3.4 s behind rider 101, beyond the stage's gap: 1003000 of his own.
    for (const auto& [iCyclist, iTime] : m_fn_aoEveryoneAfter({{101, 1000000}, {203, 1003400}}))
        poFinish->m_fn_iRecordCyclist(nullptr, iCyclist, iTime);
    m_oProcess.m_fn_vOnEndStageResults(g_iFirstStage, &oList, 0, &oRules);

    const std::vector<SRow> aoStage = fnReadRows(m_poDatabase.get(), false);
    // 1003400 is cut to 1003000, and ten seconds off give 993000. That beats the 1000000 of rider
    // 101, so the ranking must be made after the bonus is applied.
    EXPECT_EQ(fnFind(aoStage, g_iFirstStage, GM2_eClassif_Time, 203).m_iValue, 993000);
    EXPECT_EQ(fnFind(aoStage, g_iFirstStage, GM2_eClassif_Time, 203).m_iRank, 1);
    EXPECT_EQ(fnFind(aoStage, g_iFirstStage, GM2_eClassif_Time, 101).m_iRank, 2);
    const std::vector<SRow> aoRace = fnReadRows(m_poDatabase.get(), true);
    // The race time takes the stage time with the bonus already in it; the bonus is not lost or
    // taken off twice.
    EXPECT_EQ(fnFind(aoRace, g_iRace, GM2_eClassif_Time, 203).m_iValue, 993000);
    EXPECT_EQ(fnFind(aoRace, g_iRace, GM2_eClassif_Mountain, 203).m_iValue, 5);
    // Makes sure the points rows exist, so the zero checks below are not passed by an empty set.
    EXPECT_EQ(fnCount(aoStage, g_iFirstStage, GM2_eClassif_Points), 24);
    for (const SRow& roRow : aoStage)
    {
        if (roRow.m_iKind == GM2_eClassif_Points)
        {
            EXPECT_EQ(roRow.m_iValue, 0) << roRow.m_iCyclist;
        }
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("un resultat sprint autre que le classement temps"));
}

// The first pass has no sprint list, the second has a finisher but a stage without a type. Neither
// classifies anyone, yet the leader must be rewritten and the palmares updated.
TEST_F(ClassificationTest, NullSprintListAndUntypedStageStillRunTheLaterSteps)
{
    for (int i = 0; i < 2; ++i)
    {
        m_poDatabase = fnLoadFixture("results");
        m_fn_vSetCyclist(DYN_cyclist_fkIDrace, 101, g_iOneDayRace);
        m_fn_vPrepare(g_iOneDayRace, g_iUntypedStage);
        // Puts a leader in place beforehand, so the 0 read at the end proves the field was written
        // and not just left untouched.
        DBS_CAccessor(m_poDatabase.get(), STA_race_fkIDcyclist_leader).iSet(EROW_Key, g_iOneDayRace, 777);
        int iPalmares = 0;
        // A local receiver that counts the calls. Counter, receiver and slot belong to one pass,
        // so each pass expects exactly one call.
        struct CPalmares
        {
            int* m_piCount;
            int m_fn_iAnswer(int, int)
            {
                ++*m_piCount;
                return 0;
            }
        } oPalmares{&iPalmares};
        Reg_CSlot<int(int, int)> oSlot;
        oSlot.m_fn_vSetDelegate(&oPalmares, &CPalmares::m_fn_iAnswer);
        Reg_fnConnect(UpdatePalmares(), &oSlot);
        if (i == 0)
            m_oProcess.m_fn_vOnEndStageResults(g_iUntypedStage, nullptr, 0, nullptr);
        else
            m_fn_vRace(g_iUntypedStage, {{101, 1000000}});
        EXPECT_EQ(iPalmares, 1);
        if (i == 0)
        {
            EXPECT_TRUE(m_oLog.m_fn_bContains("no sprint list for stage 21"));
        }
        // Nothing classified: no leader.
        EXPECT_EQ(DBS_CAccessor(m_poDatabase.get(), STA_race_fkIDcyclist_leader).iGet(EROW_Key, g_iOneDayRace), 0);
        EXPECT_EQ(fnFind(fnReadRows(m_poDatabase.get(), false), g_iUntypedStage, GM2_eClassif_Time, 101).m_iRank,
                  GM2_CLASSIF_RANK_OUT);
    }
}

// Bad records are reported and skipped, and the good ones around them still count.
TEST_F(ClassificationTest, BadFinishRecordsWriteOnlyFoundRows)
{
    m_fn_vPrepare(g_iRace, g_iFirstStage);
    // An unknown rider, a rider twice, a rider without rows (611, registered nowhere).
    m_fn_vRace(g_iFirstStage, {{101, 1000000}, {9999, 1001000}, {101, 1002000}, {611, 1003000}, {102, 1004000}});
    EXPECT_TRUE(m_oLog.m_fn_bContains("unknown cyclist ID 9999 in the finish record"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("cyclist ID 101 twice in the finish record"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Can't find stage classif for cyclist ID 611"));
    const std::vector<SRow> aoStage = fnReadRows(m_poDatabase.get(), false);
    // The first record of a rider stands; his second one, at 1002000, is ignored.
    EXPECT_EQ(fnFind(aoStage, g_iFirstStage, GM2_eClassif_Time, 101).m_iValue, 1000000);
    EXPECT_EQ(fnFind(aoStage, g_iFirstStage, GM2_eClassif_Time, 102).m_iValue, 1004000);
    // Rider 102 is fifth in the list but ranked second, because the three rejected records take no
    // place.
    EXPECT_EQ(fnFind(aoStage, g_iFirstStage, GM2_eClassif_Time, 102).m_iRank, 2);
    for (const SRow& roRow : aoStage)
        EXPECT_NE(roRow.m_iCyclist, 9999);
}

// Stage rows go by the age of their stage, race rows by the age of the race's last stage. The
// limit is more than 21 days, so a stage exactly 21 days old keeps its rows.
TEST_F(ClassificationTest, RowsGoThreeWeeksAfterTheirStageAndAtTheYearTurn)
{
    m_fn_vPrepare(g_iRace, g_iFirstStage);
    m_fn_vPrepare(g_iRace, g_iTeamTimeTrial);
    // Date of stage 11 in seconds; stages 12 and 13 follow at one-day steps, and the offsets below
    // are counted in days of 86400 seconds.
    const int iFirstDate = 1142856000;
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(iFirstDate + 22 * 86400);
    m_oProcess.m_fn_vOnWeekTurn(oDate);
    // Stage 11 is 22 days back, stage 12 21; the race's last stage 13 is 20.
    std::vector<SRow> aoStage = fnReadRows(m_poDatabase.get(), false);
    EXPECT_EQ(fnCount(aoStage, g_iFirstStage, GM2_eClassif_Time), 0);
    EXPECT_EQ(fnCount(aoStage, g_iTeamTimeTrial, GM2_eClassif_Time), 24);
    // The race rows stay as long as the last stage is recent enough, even though the rows of the
    // first stage are gone.
    EXPECT_EQ(fnCount(fnReadRows(m_poDatabase.get(), true), g_iRace, GM2_eClassif_Time), 24);
    // Two days later stage 12 is 23 days back and stage 13 is 22, so both tables are emptied.
    oDate.m_fn_vSetTimeUTC(iFirstDate + 24 * 86400);
    m_oProcess.m_fn_vOnWeekTurn(oDate);
    EXPECT_TRUE(fnReadRows(m_poDatabase.get(), false).empty());
    EXPECT_TRUE(fnReadRows(m_poDatabase.get(), true).empty());

    // Both tables are empty by now, so rows are made again to give the year turn something to
    // remove.
    m_fn_vPrepare(g_iRace, g_iFirstStage);
    m_oProcess.m_fn_vOnYearTurn(oDate);
    EXPECT_TRUE(fnReadRows(m_poDatabase.get(), false).empty());
    EXPECT_TRUE(fnReadRows(m_poDatabase.get(), true).empty());
}

} // namespace
