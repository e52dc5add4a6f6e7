// Joins, queries and sorting on a generated database of 30,000 riders in 1,000 teams, and the
// same work through SQLite's in-memory database in the same run; the time ratio of each pair
// is printed at the end.
#include "database/Accessor.h"
#include "database/Column.h"
#include "database/DatabaseData.h"
#include "database/DatabaseSubset.h"
#include "database/Query.h"
#include "database/TableData.h"
#include "database/TableSubset.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fills the engine's database and an in-memory SQLite one with the same rows, computed by the same
// small formulas, then times each operation on both sides. A static fixture builds the pair on
// first use and all benchmarks share it, so each engine sort first clears the order an earlier one
// left. SQL statements are prepared before the timed loops and finalized after them. The sort
// benchmarks also check that both sides give the same ids in the same order. The reporter pairs
// results by name, so the "/Engine" and "/SQLite" endings given in main must stay in step with it.
constexpr int g_iNumTeams = 1000;
constexpr int g_iNumRiders = 30000;

// Column constants of the game's schema: DYN_cyclist is table 12, DYN_team 55,
// STA_cyclist_state 105.
constexpr int g_iCyclistTeam = 12 * 256 + 4;
// A column constant is the table id times 256 plus the column id, here 55 * 256 + 2 = 14082. Both
// parts must agree with the ids in g_aoTables.
constexpr int g_iTeamBudget = 55 * 256 + 2;
// The id, 9, is not the position: this column stands at position 3 in g_aoTables. Accessors take
// the id form, while GetColumn in fnBuildEngine takes the position.
constexpr int g_iCyclistPotential = 12 * 256 + 9;

struct SColumn
{
    const char* m_szName;
    EDATATYPE m_eType;
    int m_iId;
};

struct STable
{
    const char* m_szName;
    int m_iId;
    // The column with the greatest id must stand last, because fnBuildEngine sizes the id table
    // from the last entry. For DYN_cyclist that is 19, so 20 ids are allocated for 6 columns.
    std::vector<SColumn> m_oColumns;
};

// The order is fixed: the code reaches riders, teams and states by their positions 0, 1 and 2. A
// new table goes at the end, and the table counts in fnBuildEngine must follow.
const STable g_aoTables[] = {
    {"DYN_cyclist",
     12,
     {{"IDcyclist", EDATATYPE_Int, 0},
      {"gene_sz_lastname", EDATATYPE_String, 1},
      {"fkIDteam", EDATATYPE_Int, 4},
      {"gene_i_potential", EDATATYPE_Int, 9},
      {"gene_f_total", EDATATYPE_Float, 10},
      {"fkIDcyclist_state", EDATATYPE_Int, 19}}},
    {"DYN_team",
     55,
     {{"IDteam", EDATATYPE_Int, 0}, {"gene_sz_name", EDATATYPE_String, 1}, {"gene_f_budget", EDATATYPE_Float, 2},
      {"gene_i_division", EDATATYPE_Int, 3}}},
    {"STA_cyclist_state", 105, {{"IDcyclist_state", EDATATYPE_Int, 0}, {"gene_b_canrace", EDATATYPE_Bool, 1}}},
};

// The generated values, shared by both databases.
float fnBudget(int _iTeam) { return static_cast<float>((_iTeam * 7919) % 1000) * 1000.0f; }
// Teams whose number divides by 3 are in division 1: team 63 gives 0 + 1 = 1, team 32 gives 2 + 1
// = 3.
int fnDivision(int _iTeam) { return _iTeam % 3 + 1; }
// 31 and 1000 share no factor, so each team gets exactly 30 riders and each result is an existing
// team key from 1 to 1000. Rider 1 gets 31 + 1 = 32, a team whose budget is 32 * 7919 % 1000 *
// 1000 = 408,000.
int fnTeam(int _iRider) { return (_iRider * 31) % g_iNumTeams + 1; }
// Gives 0 to 99, each to 300 riders. Rider 2 gets 74 and passes the query's limit of 50; rider 1
// gets 37 and does not.
int fnPotential(int _iRider) { return (_iRider * 37) % 100; }
// One rider in ten gets state 2, the others state 3, which is the one state that may race.
int fnState(int _iRider) { return _iRider % 10 == 0 ? 2 : 3; }

// Describes the three tables first, then adds their rows with explicit keys counted from 1. Riders
// go in by rising key, the order that SQLite's ORDER BY id gives, which lets the results be
// compared one by one.
void fnBuildEngine(DBS_CDatabaseData& _roDatabase)
{
    // Sized by the greatest table id, 105, not by the number of tables, which is 3.
    _roDatabase.AllocTableIds(105);
    _roDatabase.AllocTables(3);
    for (int t = 0; t < 3; ++t)
    {
        const STable& roDesc = g_aoTables[t];
        DBS_CTableData* poTable = _roDatabase.GetTableData(t);
        poTable->SetName(roDesc.m_szName);
        _roDatabase.SetTableId(t, roDesc.m_iId);
        const int iNumColumns = static_cast<int>(roDesc.m_oColumns.size());
        poTable->AllocColumns(iNumColumns);
        poTable->AllocColumnIds(roDesc.m_oColumns.back().m_iId + 1);
        for (int c = 0; c < iNumColumns; ++c)
        {
            poTable->SetColumnName(c, roDesc.m_oColumns[c].m_szName);
            poTable->SetColumnDataType(c, roDesc.m_oColumns[c].m_eType);
            poTable->SetColumnId(c, roDesc.m_oColumns[c].m_iId);
        }
        poTable->BuildKeyMap();
    }
    DBS_CTableData* poStates = _roDatabase.GetTableData(2);
    // AddRow takes the key and gives back the row's index, which the setters need.
    for (int iState = 1; iState <= 5; ++iState)
        poStates->GetColumn(1)->iSet(poStates->AddRow(EROW_Index, iState), iState == 3, true);
    DBS_CTableData* poTeams = _roDatabase.GetTableData(1);
    for (int k = 1; k <= g_iNumTeams; ++k)
    {
        const int r = poTeams->AddRow(EROW_Index, k);
        poTeams->GetColumn(1)->szSet(r, ("Team " + std::to_string(k)).c_str(), true);
        poTeams->GetColumn(2)->fSet(r, fnBudget(k), true);
        poTeams->GetColumn(3)->iSet(r, fnDivision(k), true);
    }
    DBS_CTableData* poRiders = _roDatabase.GetTableData(0);
    for (int k = 1; k <= g_iNumRiders; ++k)
    {
        const int r = poRiders->AddRow(EROW_Index, k);
        poRiders->GetColumn(1)->szSet(r, ("Rider " + std::to_string(k)).c_str(), true);
        poRiders->GetColumn(2)->iSet(r, fnTeam(k), true);
        poRiders->GetColumn(3)->iSet(r, fnPotential(k), true);
        poRiders->GetColumn(4)->fSet(r, k * 0.01f, true);
        poRiders->GetColumn(5)->iSet(r, fnState(k), true);
    }
}

// Runs one or several statements separated by semicolons. A failure ends the process, since a
// half-built database would make the comparison worthless.
void fnExec(sqlite3* _poDb, const char* _szSql)
{
    char* szError = nullptr;
    if (sqlite3_exec(_poDb, _szSql, nullptr, nullptr, &szError) != SQLITE_OK)
    {
        std::fprintf(stderr, "sqlite: %s\n", szError ? szError : "error");
        std::abort();
    }
}

// The caller owns the statement and must finalize it: sqlite3_close refuses to close a connection
// that still has open statements.
sqlite3_stmt* fnPrepare(sqlite3* _poDb, const char* _szSql)
{
    sqlite3_stmt* poStatement = nullptr;
    if (sqlite3_prepare_v2(_poDb, _szSql, -1, &poStatement, nullptr) != SQLITE_OK)
    {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(_poDb));
        std::abort();
    }
    return poStatement;
}

// Inserts the one row now bound. The reset makes the statement ready for the next row but keeps
// the bound values, so callers bind every parameter again each time.
void fnInsertAll(sqlite3_stmt* _poStatement)
{
    if (sqlite3_step(_poStatement) != SQLITE_DONE)
        std::abort();
    sqlite3_reset(_poStatement);
}

sqlite3* fnBuildSqlite()
{
    sqlite3* poDb = nullptr;
    if (sqlite3_open(":memory:", &poDb) != SQLITE_OK)
        std::abort();
    // BEGIN opens one transaction for all the inserts, closed by the COMMIT at the end; otherwise
    // each insert would be a transaction of its own. An INTEGER PRIMARY KEY is SQLite's own row
    // id, so the joins find their rows by it without a further index.
    fnExec(poDb, "CREATE TABLE state (id INTEGER PRIMARY KEY, canrace INTEGER);"
                 "CREATE TABLE team (id INTEGER PRIMARY KEY, name TEXT, budget REAL, division INTEGER);"
                 "CREATE TABLE cyclist (id INTEGER PRIMARY KEY, lastname TEXT, team INTEGER, potential INTEGER,"
                 " total REAL, state INTEGER);"
                 "BEGIN;");
    sqlite3_stmt* poState = fnPrepare(poDb, "INSERT INTO state VALUES (?, ?)");
    for (int iState = 1; iState <= 5; ++iState)
    {
        sqlite3_bind_int(poState, 1, iState);
        sqlite3_bind_int(poState, 2, iState == 3);
        fnInsertAll(poState);
    }
    sqlite3_stmt* poTeam = fnPrepare(poDb, "INSERT INTO team VALUES (?, ?, ?, ?)");
    for (int k = 1; k <= g_iNumTeams; ++k)
    {
        const std::string strName = "Team " + std::to_string(k);
        sqlite3_bind_int(poTeam, 1, k);
        // SQLITE_TRANSIENT makes SQLite copy the text, because the binding outlives strName, which
        // ends with this round of the loop.
        sqlite3_bind_text(poTeam, 2, strName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(poTeam, 3, fnBudget(k));
        sqlite3_bind_int(poTeam, 4, fnDivision(k));
        fnInsertAll(poTeam);
    }
    sqlite3_stmt* poRider = fnPrepare(poDb, "INSERT INTO cyclist VALUES (?, ?, ?, ?, ?, ?)");
    for (int k = 1; k <= g_iNumRiders; ++k)
    {
        const std::string strName = "Rider " + std::to_string(k);
        sqlite3_bind_int(poRider, 1, k);
        sqlite3_bind_text(poRider, 2, strName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(poRider, 3, fnTeam(k));
        sqlite3_bind_int(poRider, 4, fnPotential(k));
        // The same float product as in fnBuildEngine, so both sides hold the same rounded value.
        sqlite3_bind_double(poRider, 5, k * 0.01f);
        sqlite3_bind_int(poRider, 6, fnState(k));
        fnInsertAll(poRider);
    }
    sqlite3_finalize(poState);
    sqlite3_finalize(poTeam);
    sqlite3_finalize(poRider);
    fnExec(poDb, "COMMIT;");
    return poDb;
}

// Both databases, built once for the whole run.
struct SFixture
{
    // The engine's database is filled before the subset and the query are made on it. The three
    // conditions repeat the WHERE clause in fnQuerySqlite and must change with it. Rider 2 meets
    // them all: potential 74, state 3, and team 63, which is in division 1.
    SFixture() : m_poSqlite(fnBuildSqlite())
    {
        fnBuildEngine(m_oDatabase);
        m_poSubset = std::make_unique<DBS_CDatabaseSubset>(nullptr, &m_oDatabase, 12 * 256 + 255);
        m_poQuery = std::make_unique<DBS_CQuery>(m_poSubset.get());
        m_poQuery->SelectTable("DYN_cyclist");
        m_poQuery->SelectWhereIntGreaterThan("DYN_cyclist.gene_i_potential", 50);
        m_poQuery->SelectWhereIntEqual("DYN_cyclist.fkIDcyclist_state.STA_cyclist_state.gene_b_canrace", 1);
        m_poQuery->SelectWhereIntEqual("DYN_cyclist.fkIDteam.DYN_team.gene_i_division", 1);
    }
    ~SFixture() { sqlite3_close(m_poSqlite); }

    // The declaration order matters: members are destroyed in reverse, so the query goes before
    // the subset it points to, and the subset before the database.
    DBS_CDatabaseData m_oDatabase{nullptr};
    std::unique_ptr<DBS_CDatabaseSubset> m_poSubset;
    std::unique_ptr<DBS_CQuery> m_poQuery;
    sqlite3* m_poSqlite;
};

// Built at the first call. The benchmarks make that call ahead of their loops, so building is not
// timed.
SFixture& fnFixture()
{
    static SFixture s_oFixture;
    return s_oFixture;
}

void fnJoinReadEngine(benchmark::State& _roState)
{
    DBS_CDatabaseData& roDatabase = fnFixture().m_oDatabase;
    // Made once outside the loop, as the SQL statement is prepared once: only the reads through
    // the join are timed.
    DBS_CAccessor oBudget(&roDatabase, g_iCyclistTeam, g_iTeamBudget);
    for (auto _ : _roState)
    {
        // A double, because the sum is 30 riders * 499,500 * 1000 = 14,985,000,000, beyond what a
        // float holds exactly.
        double dTotal = 0.0;
        for (int i = 0; i < g_iNumRiders; ++i)
            dTotal += oBudget.fGet(EROW_Index, i);
        benchmark::DoNotOptimize(dTotal);
    }
    _roState.SetItemsProcessed(_roState.iterations() * g_iNumRiders);
}

void fnJoinReadSqlite(benchmark::State& _roState)
{
    sqlite3_stmt* poStatement =
        fnPrepare(fnFixture().m_poSqlite, "SELECT t.budget FROM cyclist c JOIN team t ON t.id = c.team ORDER BY c.id");
    for (auto _ : _roState)
    {
        double dTotal = 0.0;
        while (sqlite3_step(poStatement) == SQLITE_ROW)
            dTotal += sqlite3_column_double(poStatement, 0);
        sqlite3_reset(poStatement);
        benchmark::DoNotOptimize(dTotal);
    }
    sqlite3_finalize(poStatement);
    _roState.SetItemsProcessed(_roState.iterations() * g_iNumRiders);
}

void fnQueryEngine(benchmark::State& _roState)
{
    SFixture& roFixture = fnFixture();
    for (auto _ : _roState)
    {
        // Empties the last round's selection, so every round fills the subset from the same start.
        roFixture.m_poSubset->Clear();
        roFixture.m_poQuery->Execute(true);
        benchmark::DoNotOptimize(roFixture.m_poSubset->GetTableSubset(0)->GetNumRows());
    }
    // Shown on both sides so that the two row counts can be compared by eye; the code itself does
    // not compare them.
    _roState.counters["selected"] = roFixture.m_poSubset->GetTableSubset(0)->GetNumRows();
}

void fnQuerySqlite(benchmark::State& _roState)
{
    sqlite3_stmt* poStatement = fnPrepare(fnFixture().m_poSqlite,
                                          "SELECT c.id FROM cyclist c JOIN state s ON s.id = c.state"
                                          " JOIN team t ON t.id = c.team"
                                          " WHERE c.potential > 50 AND s.canrace = 1 AND t.division = 1 ORDER BY c.id");
    // Kept across rounds: clear leaves the capacity, so only the first round pays for growth.
    std::vector<int> oSelected;
    for (auto _ : _roState)
    {
        oSelected.clear();
        while (sqlite3_step(poStatement) == SQLITE_ROW)
            oSelected.push_back(sqlite3_column_int(poStatement, 0));
        sqlite3_reset(poStatement);
        benchmark::DoNotOptimize(oSelected.data());
    }
    sqlite3_finalize(poStatement);
    _roState.counters["selected"] = static_cast<double>(oSelected.size());
}

// A sort of the riders, by the engine and by SQLite: every engine sort starts from row order,
// as the ordered query does, so SQLite's ties go by id.
struct SSortCase
{
    const char* m_szName;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*m_fnSort)(DBS_CDatabaseData& _roDatabase);
    const char* m_szSql;
};

const SSortCase g_aoSortCases[] = {
    // Through a join, on a float: the team's budget, largest first.
    {"Sort",
     [](DBS_CDatabaseData& _roDatabase) { DBS_CAccessor(&_roDatabase, g_iCyclistTeam, g_iTeamBudget).Sort(-1); },
     "SELECT c.id FROM cyclist c JOIN team t ON t.id = c.team ORDER BY t.budget DESC, c.id"},
    // The table's own text column, as the script's table sort does.
    {"SortText",
     [](DBS_CDatabaseData& _roDatabase) { _roDatabase.GetTableData(0)->SortByColumnName("gene_sz_lastname", 1); },
     "SELECT id FROM cyclist ORDER BY lastname, id"},
    // Two keys: a sort by budget refined by a sort by potential, largest first.
    {"SortTwoKeys",
     [](DBS_CDatabaseData& _roDatabase) {
         // The lesser key is sorted first. The second sort must keep the order of equal riders, so
         // that the 300 with potential 99 stay in order of budget.
         DBS_CAccessor(&_roDatabase, g_iCyclistTeam, g_iTeamBudget).Sort(1);
         DBS_CAccessor(&_roDatabase, g_iCyclistPotential).Sort(-1);
     },
     "SELECT c.id FROM cyclist c JOIN team t ON t.id = c.team ORDER BY c.potential DESC, t.budget, c.id"},
};

// The ids a statement gives, in its order.
[[gnu::noinline]] void fnReadIds(sqlite3_stmt* _poStatement, std::vector<int>& _roIds)
{
    _roIds.clear();
    while (sqlite3_step(_poStatement) == SQLITE_ROW)
        _roIds.push_back(sqlite3_column_int(_poStatement, 0));
    sqlite3_reset(_poStatement);
}

// One engine sort from row order, read out as the riders' keys. Kept out of line, as
// fnReadIds is, so that a profiler can count the instructions of one sort on each side:
//   valgrind --tool=callgrind --toggle-collect='*fnRunEngineSort*' --toggle-collect='*fnReadIds*'
[[gnu::noinline]] void fnRunEngineSort(const SSortCase& _roCase, DBS_CDatabaseData& _roDatabase,
                                       std::vector<int>& _roOrder)
{
    DBS_CTableData* poRiders = _roDatabase.GetTableData(0);
    // Without this the order left by the previous round or case would decide between equal riders,
    // such as the 30 of one team, and the ids would no longer match SQLite's.
    poRiders->ClearSort();
    _roCase.m_fnSort(_roDatabase);
    // Writes by position, so the caller must pass a vector that already holds g_iNumRiders
    // elements.
    for (int s = 0; s < g_iNumRiders; ++s)
        _roOrder[s] = poRiders->GetKeyFromIndex(poRiders->GetIndexFromSorted(s));
}

void fnSortEngine(benchmark::State& _roState, const SSortCase* _poCase)
{
    DBS_CDatabaseData& roDatabase = fnFixture().m_oDatabase;
    std::vector<int> oOrder(g_iNumRiders);
    for (auto _ : _roState)
    {
        fnRunEngineSort(*_poCase, roDatabase, oOrder);
        benchmark::DoNotOptimize(oOrder.data());
    }
    // Both sides must do the same work: the same riders in the same order.
    sqlite3_stmt* poStatement = fnPrepare(fnFixture().m_poSqlite, _poCase->m_szSql);
    // Read after the timed loop, so the check costs the measurement nothing. Comparing the vectors
    // also catches a differing number of rows.
    std::vector<int> oSqliteOrder;
    fnReadIds(poStatement, oSqliteOrder);
    sqlite3_finalize(poStatement);
    if (oOrder != oSqliteOrder)
        _roState.SkipWithError("the engine's order is not SQLite's");
}

void fnSortSqlite(benchmark::State& _roState, const SSortCase* _poCase)
{
    sqlite3_stmt* poStatement = fnPrepare(fnFixture().m_poSqlite, _poCase->m_szSql);
    std::vector<int> oOrder;
    oOrder.reserve(g_iNumRiders);
    for (auto _ : _roState)
    {
        fnReadIds(poStatement, oOrder);
        benchmark::DoNotOptimize(oOrder.data());
    }
    sqlite3_finalize(poStatement);
}

// The console report, then one line per pair: the engine's time over SQLite's, from the
// medians when the benchmarks ran repeatedly.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    // Called for each group of finished runs. Repeated runs of one name overwrite each other in
    // m_oTimes, while their median is kept apart until Finalize.
    void ReportRuns(const std::vector<Run>& _roRuns) override
    {
        ConsoleReporter::ReportRuns(_roRuns);
        for (const Run& roRun : _roRuns)
        {
            const std::string strName = roRun.run_name.str();
            if (roRun.run_type == Run::RT_Aggregate && roRun.aggregate_name == "median")
                m_oMedians[strName] = roRun.GetAdjustedRealTime();
            else if (roRun.run_type == Run::RT_Iteration)
                m_oTimes[strName] = roRun.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Medians replace the single times here, so the order in which the runs were reported does
        // not matter.
        for (const auto& [strName, dTime] : m_oMedians)
            m_oTimes[strName] = dTime;
        for (const auto& [strName, dTime] : m_oTimes)
        {
            const std::size_t uiAt = strName.find("/Engine");
            if (uiAt == std::string::npos)
                continue;
            // Swaps "/Engine", 7 characters long, for "/SQLite" and keeps what follows:
            // "Sort/Engine" looks up "Sort/SQLite". A partner that did not run, perhaps filtered
            // out, gives no line.
            const auto oSqlite = m_oTimes.find(strName.substr(0, uiAt) + "/SQLite" + strName.substr(uiAt + 7));
            if (oSqlite != m_oTimes.end() && oSqlite->second > 0.0)
                std::printf("%-24s engine / SQLite = %.2f\n", strName.substr(0, uiAt).c_str(), dTime / oSqlite->second);
        }
    }

private:
    std::map<std::string, double> m_oTimes;
    std::map<std::string, double> m_oMedians;
};

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    benchmark::RegisterBenchmark("JoinRead/Engine", fnJoinReadEngine)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("JoinRead/SQLite", fnJoinReadSqlite)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Query/Engine", fnQueryEngine)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Query/SQLite", fnQuerySqlite)->Unit(benchmark::kMillisecond);
    // By reference on purpose: the benchmarks keep the address and run after this loop, so it must
    // point into the static table and not to a copy.
    for (const SSortCase& roCase : g_aoSortCases)
    {
        const std::string strName = roCase.m_szName;
        benchmark::RegisterBenchmark((strName + "/Engine").c_str(), fnSortEngine, &roCase)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((strName + "/SQLite").c_str(), fnSortSqlite, &roCase)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&_iArgc, _aszArgv);
    // Initialize has taken out the flags it knows; whatever is left is an error.
    if (benchmark::ReportUnrecognizedArguments(_iArgc, _aszArgv))
        return 1;
    CRatioReporter oReporter;
    benchmark::RunSpecifiedBenchmarks(&oReporter);
    benchmark::Shutdown();
    return 0;
}
