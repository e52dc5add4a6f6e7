// A round of synchronisation at game scale: a day's changes to a table of 20,000 riders (every
// other row, three columns of different kinds) written as the compressed difference a host
// sends, and that difference read, checked and applied on a client's copy.
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "database/Column.h"
#include "database/DatabaseData.h"
#include "database/TableData.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Measures both ends of a synchronisation on generated data. A host database is filled, told to
// begin synchronising and then changed, and its difference is written to compressed bytes in
// memory. One benchmark times that writing; the other writes once and times reading the bytes into
// a client copied from the host before the changes. The order of generate, copy, begin and change
// is what gives the difference its content.
constexpr int g_iNumRows = 20000;

void fnGenerate(DBS_CDatabaseData& _roDatabase)
{
    struct SColumn
    {
        const char* m_szName;
        EDATATYPE m_eType;
    };
    constexpr SColumn aoColumns[] = {{"IDcyclist", EDATATYPE_Int},           {"fkIDteam", EDATATYPE_Int},
                                     {"gene_f_form", EDATATYPE_Float},       {"gene_sz_lastname", EDATATYPE_String},
                                     {"gene_li_results", EDATATYPE_ListInt}, {"gene_i_age", EDATATYPE_Int8}};
    _roDatabase.AllocTableIds(1);
    _roDatabase.AllocTables(1);
    DBS_CTableData* poTable = _roDatabase.GetTableData(0);
    poTable->SetName("DYN_cyclist");
    _roDatabase.SetTableId(0, 1);
    poTable->AllocColumns(static_cast<int>(std::size(aoColumns)));
    poTable->AllocColumnIds(static_cast<int>(std::size(aoColumns)));
    for (int c = 0; c < static_cast<int>(std::size(aoColumns)); ++c)
    {
        poTable->SetColumnName(c, aoColumns[c].m_szName);
        poTable->SetColumnDataType(c, aoColumns[c].m_eType);
        poTable->SetColumnId(c, c);
    }
    // Follows the naming, typing and numbering of the columns and comes before the first row is
    // added.
    poTable->BuildKeyMap();
    for (int r = 0; r < g_iNumRows; ++r)
    {
        const int i = poTable->AddRow(EROW_Index);
        poTable->GetColumn(1)->iSet(i, r % 40 + 1, true);
        poTable->GetColumn(2)->fSet(i, 0.5f + (r % 100) * 0.01f, true);
        poTable->GetColumn(3)->szSet(i, ("Rider " + std::to_string(r)).c_str(), true);
        poTable->GetColumn(5)->iSet(i, 18 + r % 20, true);
    }
}

// A day of changes on a synchronised database.
void fnChange(DBS_CDatabaseData& _roDatabase)
{
    DBS_CTableData* poTable = _roDatabase.GetTableData(0);
    // Touches rows 0, 2, up to 19,998: 10,000 rows and 30,000 cells.
    for (int r = 0; r < g_iNumRows; r += 2)
    {
        // A real change in every row: fnGenerate gives about 0.75 only where r % 100 is 25, and
        // those rows are odd.
        poTable->GetColumn(2)->fSet(r, 0.75f);
        poTable->GetColumn(3)->szSet(r, ("Rider renamed " + std::to_string(r)).c_str());
        // The size is set before the elements are written. fnGenerate leaves this column unset;
        // row 2 now gets 2, 3, 4.
        poTable->GetColumn(4)->SetListSize(r, 3);
        for (int e = 0; e < 3; ++e)
            poTable->GetColumn(4)->iListSet(r, e, r + e);
    }
}

std::vector<std::uint8_t> fnWriteDifference(DBS_CDatabaseData& _roDatabase)
{
    Chk_CSave oWriter(nullptr);
    oWriter.vOpenFile("Synchronize.cdb", true, true);
    _roDatabase.SaveDiff(oWriter, 0);
    // Compressing comes after the whole difference is written and before the address and size are
    // asked for, since both must describe the compressed bytes.
    oWriter.m_fn_vCompress();
    const auto* pucBytes = static_cast<const std::uint8_t*>(oWriter.m_fn_pGetMemory());
    // Copied out before the writer is closed, so the result does not depend on the writer's
    // memory.
    std::vector<std::uint8_t> aucBytes(pucBytes, pucBytes + oWriter.m_fn_iGetSize());
    oWriter.vCloseFile();
    return aucBytes;
}

void BM_WriteDifference(benchmark::State& _roState)
{
    DBS_CDatabaseData oHost(nullptr);
    fnGenerate(oHost);
    // Must come before fnChange, so that the changes fall within the synchronisation.
    oHost.BeginSynchronize();
    fnChange(oHost);
    std::size_t uiBytes = 0;
    for (auto _ : _roState)
        uiBytes = fnWriteDifference(oHost).size();
    _roState.counters["difference_bytes"] = static_cast<double>(uiBytes);
}
BENCHMARK(BM_WriteDifference)->Unit(benchmark::kMillisecond);

void BM_ApplyDifference(benchmark::State& _roState)
{
    DBS_CDatabaseData oHost(nullptr);
    fnGenerate(oHost);
    DBS_CDatabaseData oClient(nullptr);
    // Copied before the host changes, so the client starts from the state the difference is built
    // on.
    oClient.CopyFrom(&oHost);
    oHost.BeginSynchronize();
    fnChange(oHost);
    const std::vector<std::uint8_t> aucDifference = fnWriteDifference(oHost);
    // Applying the same changes again writes the same cells: every round costs the same.
    for (auto _ : _roState)
    {
        // A new reader each round, because reading moves through the data. Opening and closing it
        // are part of the time.
        Chk_CLoad oReader(nullptr);
        oReader.vOpenFile("Synchronize.cdb", nullptr, aucDifference.data(),
                          static_cast<unsigned int>(aucDifference.size()));
        benchmark::DoNotOptimize(oClient.LoadDiff(oReader));
        oReader.vCloseFile();
    }
}
BENCHMARK(BM_ApplyDifference)->Unit(benchmark::kMillisecond);

} // namespace
