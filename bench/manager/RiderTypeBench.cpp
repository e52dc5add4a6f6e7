// What typing the riders costs: the "Rider Type" process (every rider scored for the seven
// types, ranked among all riders for each, kept in his best type and ranked again in it, his
// type, rank and level written) over generated databases of 500 and 3,000 riders; beside the
// same scores computed and simply sorted per type, in the same run.
#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "DatabaseText.h"
#include "gamedata/Schema.h"
#include "rules/RiderTypeScore.h"
#include "manager/results/evolution/GameProcess_RiderType.h"
#include "platform/TemporaryFolder.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The characteristic columns of a rider and the weight columns of a type, in the same order.
constexpr int g_aiCaracColumns[] = {
    DYN_cyclist_charac_f_sprint,     DYN_cyclist_charac_f_recuperation, DYN_cyclist_charac_f_mountain,
    DYN_cyclist_charac_f_resistance, DYN_cyclist_charac_f_timetrial,    DYN_cyclist_charac_f_endurance,
    DYN_cyclist_charac_f_plain,      DYN_cyclist_charac_f_hill,         DYN_cyclist_charac_f_cobble,
    DYN_cyclist_charac_f_baroudeur,
};
constexpr int g_iNumCaracs = static_cast<int>(std::size(g_aiCaracColumns));
// Each type weighs a few characteristics, as the game's rider types do.
constexpr float g_aafWeights[GM2_NUM_RIDER_TYPES][g_iNumCaracs] = {
    {0.0f, 0.3f, 0.4f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 0.2f, 0.6f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.3f, 0.0f, 0.5f, 0.0f},
    {0.7f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.2f},
    {0.0f, 0.0f, 0.0f, 0.0f, 0.7f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 0.3f, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.5f},
};

// The name and type of a column, as the text form of a database writes them.
std::string fnColumnHeader(int _iConst, const char* _szType)
{
    return std::to_string(_iConst & 0xFF) + ":" + _szType;
}

// A database of riders 1..N with characteristics from 40 to 85 and the seven rider types,
// written as text in a scratch folder and read back.
std::unique_ptr<DBS_CDatabaseData> fnNewDatabase(int _iNumRiders)
{
    const Plat_CTemporaryFolder oScratch("vzv-ridertype-bench");
    if (!oScratch.m_fn_bIsMade())
        return nullptr;
    const std::filesystem::path oFolder = oScratch.m_fn_strGetPath();
    std::ofstream(oFolder / "_database.txt") << "12\tDYN_cyclist\n210\tSTA_type_cyclist\n";

    std::ofstream oRiders(oFolder / "DYN_cyclist.txt");
    oRiders << "0:int";
    for (const int iColumn : g_aiCaracColumns)
        oRiders << "\t" << fnColumnHeader(iColumn, "float");
    for (const int iColumn : {DYN_cyclist_fkIDtype_cyclist, DYN_cyclist_gene_i_type_rank, DYN_cyclist_gene_i_type_level})
        oRiders << "\t" << fnColumnHeader(iColumn, "int");
    oRiders << "\n_IDcyclist";
    for (int i = 0; i < g_iNumCaracs + 3; ++i)
        oRiders << "\t_c" << i;
    oRiders << "\n";
    std::mt19937 oRandom(57);
    std::uniform_int_distribution<int> oCarac(40, 85);
    for (int iKey = 1; iKey <= _iNumRiders; ++iKey)
    {
        oRiders << iKey;
        for (int i = 0; i < g_iNumCaracs; ++i)
            oRiders << "\t" << oCarac(oRandom);
        oRiders << "\t0\t0\t0\n";
    }
    oRiders.close();

    std::ofstream oTypes(oFolder / "STA_type_cyclist.txt");
    oTypes << "0:int";
    for (int i = 0; i < g_iNumCaracs; ++i)
        oTypes << "\t" << (3 + i) << ":float";
    oTypes << "\n_IDtype_cyclist";
    for (int i = 0; i < g_iNumCaracs; ++i)
        oTypes << "\t_w" << i;
    oTypes << "\n";
    for (int iType = 0; iType < GM2_NUM_RIDER_TYPES; ++iType)
    {
        oTypes << iType + 1;
        for (const float fWeight : g_aafWeights[iType])
            oTypes << "\t" << fWeight;
        oTypes << "\n";
    }
    oTypes.close();

    auto poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
    std::string strError;
    const bool bRead = Vzdb_fnReadFolder(oFolder.string(), *poDatabase, &strError);
    return bRead ? std::move(poDatabase) : nullptr;
}

// Answers GetDatabase with the benchmark's database while it lives.
class CDatabaseAnswer
{
public:
    explicit CDatabaseAnswer(DBS_CDatabaseData* _poDatabase) : m_poDatabase(_poDatabase)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CDatabaseAnswer::m_fn_poGet);
        Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oSlot);
    }
    DBS_CDatabaseData* m_fn_poGet() const { return m_poDatabase; }

private:
    DBS_CDatabaseData* m_poDatabase;
    Reg_CSlot<DBS_CDatabaseData*()> m_oSlot;
};

// The peer: every rider's score for each type, the riders sorted by it, best first.
void fnSortScoresPerType(int _iNumRiders, std::vector<std::pair<float, int>>& _raoScores)
{
    for (int iType = 0; iType < GM2_NUM_RIDER_TYPES; ++iType)
    {
        _raoScores.clear();
        for (int iKey = 1; iKey <= _iNumRiders; ++iKey)
            _raoScores.emplace_back(GM2_fnGetRiderTypeScoreLocked(iKey, iType), iKey);
        std::sort(_raoScores.begin(), _raoScores.end(),
                  [](const auto& _roA, const auto& _roB) { return _roA.first > _roB.first; });
        benchmark::DoNotOptimize(_raoScores.data());
    }
}

} // namespace

static void BM_RiderTypeVersusSortedScores(benchmark::State& _roState)
{
    const int iNumRiders = static_cast<int>(_roState.range(0));
    auto poDatabase = fnNewDatabase(iNumRiders);
    if (poDatabase == nullptr)
    {
        _roState.SkipWithError("the generated database did not load");
        return;
    }
    const CDatabaseAnswer oAnswer(poDatabase.get());
    GM2_CGameProcess_RiderType oProcess;
    std::vector<std::pair<float, int>> aoScores;
    aoScores.reserve(static_cast<std::size_t>(iNumRiders));
    Bench_fnVersusPeer(
        _roState, [&] { oProcess.m_fn_vOnInitOrInterSeason(); },
        [&] { fnSortScoresPerType(iNumRiders, aoScores); });
    _roState.counters["riders"] = iNumRiders;
}
BENCHMARK(BM_RiderTypeVersusSortedScores)->Arg(500)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);
