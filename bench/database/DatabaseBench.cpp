// Loading and saving a database of game size (80 tables, 200,000 rows), next to a plain zlib
// inflate of the same file: the part of a load that the format itself costs. The two "Versus"
// benchmarks give the goals' ratios: the compressed file loads in at most the time zlib takes
// to inflate its stream alone, and a compressed save costs at most twice a plain one.
#include "database/Column.h"
#include "database/DatabaseData.h"
#include "database/TableData.h"
#include "platform/Endian.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int g_iNumTables = 80;
constexpr int g_iRowsPerTable = 2500;
constexpr const char* g_szFile = "bench_database.cdb";

struct SColumn
{
    const char* m_szName;
    EDATATYPE m_eType;
};

constexpr SColumn g_aoColumns[] = {
    {"IDrow", EDATATYPE_Int},          {"fkIDteam", EDATATYPE_Int},       {"gene_f_weight", EDATATYPE_Float},
    {"gene_f_money", EDATATYPE_Double}, {"gene_sz_name", EDATATYPE_String}, {"gene_b_active", EDATATYPE_Bool},
    {"gene_i_age", EDATATYPE_Int8},     {"gene_i_rank", EDATATYPE_Int16},  {"gene_li_results", EDATATYPE_ListInt},
    {"gene_lf_marks", EDATATYPE_ListFloat},
};
constexpr int g_iNumColumns = static_cast<int>(std::size(g_aoColumns));

void fnGenerate(DBS_CDatabaseData& _roDatabase)
{
    _roDatabase.AllocTableIds(g_iNumTables);
    _roDatabase.AllocTables(g_iNumTables);
    for (int t = 0; t < g_iNumTables; ++t)
    {
        DBS_CTableData* poTable = _roDatabase.GetTableData(t);
        poTable->SetName(("DYN_table_" + std::to_string(t)).c_str());
        _roDatabase.SetTableId(t, t + 1);
        poTable->AllocColumns(g_iNumColumns);
        poTable->AllocColumnIds(g_iNumColumns);
        for (int c = 0; c < g_iNumColumns; ++c)
        {
            poTable->SetColumnName(c, g_aoColumns[c].m_szName);
            poTable->SetColumnDataType(c, g_aoColumns[c].m_eType);
            poTable->SetColumnId(c, c);
        }
        poTable->BuildKeyMap();
        for (int r = 0; r < g_iRowsPerTable; ++r)
        {
            const int i = poTable->AddRow(EROW_Index);
            const int iSeed = t * 7919 + r * 31;
            poTable->GetColumn(1)->iSet(i, iSeed % 97 + 1, true);
            poTable->GetColumn(2)->fSet(i, 60.0f + (iSeed % 300) * 0.1f, true);
            poTable->GetColumn(3)->dSet(i, iSeed * 12.75, true);
            poTable->GetColumn(4)->szSet(i, ("Rider " + std::to_string(iSeed % 5003)).c_str(), true);
            poTable->GetColumn(5)->iSet(i, iSeed & 1, true);
            poTable->GetColumn(6)->iSet(i, 18 + iSeed % 20, true);
            poTable->GetColumn(7)->iSet(i, iSeed % 2000, true);
            poTable->GetColumn(8)->SetListSize(i, iSeed % 4, true);
            for (int e = 0; e < iSeed % 4; ++e)
                poTable->GetColumn(8)->iListSet(i, e, iSeed + e, true);
            poTable->GetColumn(9)->SetListSize(i, iSeed % 3, true);
            for (int e = 0; e < iSeed % 3; ++e)
                poTable->GetColumn(9)->fListSet(i, e, e * 0.5f, true);
        }
    }
}

// The compressed file, written once per run.
const std::vector<char>& fnFile()
{
    static const std::vector<char> s_oBytes = [] {
        DBS_CDatabaseData oDatabase(nullptr);
        fnGenerate(oDatabase);
        oDatabase.Save(g_szFile, true);
        std::ifstream oFile(g_szFile, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
    }();
    return s_oBytes;
}

void BM_DatabaseLoad(benchmark::State& _roState)
{
    fnFile();
    for (auto _ : _roState)
    {
        DBS_CDatabaseData oDatabase(nullptr);
        benchmark::DoNotOptimize(oDatabase.Load(g_szFile));
    }
    _roState.counters["file_bytes"] = static_cast<double>(fnFile().size());
}
BENCHMARK(BM_DatabaseLoad)->Unit(benchmark::kMillisecond);

void BM_DatabaseSave(benchmark::State& _roState)
{
    DBS_CDatabaseData oDatabase(nullptr);
    oDatabase.Load((fnFile(), g_szFile));
    for (auto _ : _roState)
        benchmark::DoNotOptimize(oDatabase.Save("bench_database_saved.cdb", true));
}
BENCHMARK(BM_DatabaseSave)->Unit(benchmark::kMillisecond);

// Without compression: what the writer itself costs.
void BM_DatabaseSavePlain(benchmark::State& _roState)
{
    DBS_CDatabaseData oDatabase(nullptr);
    oDatabase.Load((fnFile(), g_szFile));
    for (auto _ : _roState)
        benchmark::DoNotOptimize(oDatabase.Save("bench_database_plain.cdb", false));
}
BENCHMARK(BM_DatabaseSavePlain)->Unit(benchmark::kMillisecond);

// The same file's zlib stream inflated in one call into a buffer of the announced size.
void BM_ZlibInflateOfTheSameFile(benchmark::State& _roState)
{
    const std::vector<char>& roFile = fnFile();
    const auto* pHeader = reinterpret_cast<const std::uint8_t*>(roFile.data());
    std::vector<Bytef> oPlain(Plat_fnReadU32(pHeader + 4));
    for (auto _ : _roState)
    {
        uLongf uiSize = static_cast<uLongf>(oPlain.size());
        benchmark::DoNotOptimize(uncompress(oPlain.data(), &uiSize, reinterpret_cast<const Bytef*>(roFile.data() + 12),
                                            static_cast<uLong>(roFile.size() - 12)));
    }
    _roState.counters["plain_bytes"] = static_cast<double>(oPlain.size());
}
BENCHMARK(BM_ZlibInflateOfTheSameFile)->Unit(benchmark::kMillisecond);

// The goal: the whole load against zlib's inflate of the same stream, already in memory.
void BM_DatabaseLoadVersusZlibInflate(benchmark::State& _roState)
{
    const std::vector<char>& roFile = fnFile();
    std::vector<Bytef> oPlain(Plat_fnReadU32(reinterpret_cast<const std::uint8_t*>(roFile.data()) + 4));
    bool bLoaded = true;
    Bench_fnVersusPeer(
        _roState,
        [&] {
            DBS_CDatabaseData oDatabase(nullptr);
            bLoaded = oDatabase.Load(g_szFile) && bLoaded;
        },
        [&] {
            uLongf uiSize = static_cast<uLongf>(oPlain.size());
            uncompress(oPlain.data(), &uiSize, reinterpret_cast<const Bytef*>(roFile.data() + 12),
                       static_cast<uLong>(roFile.size() - 12));
            benchmark::DoNotOptimize(oPlain.data());
        });
    if (!bLoaded)
        _roState.SkipWithError("not loaded");
}
BENCHMARK(BM_DatabaseLoadVersusZlibInflate)->UseManualTime()->Unit(benchmark::kMillisecond);

// The goal: a compressed save against a plain one of the same database, on the wall clock (the
// deflating runs on worker threads while the tables are written; cpu_ratio gives what it costs
// all threads together).
void BM_DatabaseSaveCompressedVersusPlain(benchmark::State& _roState)
{
    DBS_CDatabaseData oDatabase(nullptr);
    oDatabase.Load((fnFile(), g_szFile));
    Bench_fnVersusPeer(
        _roState, [&] { benchmark::DoNotOptimize(oDatabase.Save("bench_database_saved.cdb", true)); },
        [&] { benchmark::DoNotOptimize(oDatabase.Save("bench_database_plain.cdb", false)); }, Bench_eClock_Wall);
}
BENCHMARK(BM_DatabaseSaveCompressedVersusPlain)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
