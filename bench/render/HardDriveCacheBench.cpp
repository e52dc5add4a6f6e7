// The disk cache of built scenes: 200 entries of 1 MB saved under a quota of 100 MB (so the
// second hundred evicts the first, each save rewriting the reserve file and the index), then the
// hundred that stayed loaded; beside plain writes of the same 200 files and plain reads of the
// same hundred. Timed on the wall clock: the work is the file system's.
#include "render/HardDriveCache.h"

#include "platform/TemporaryFolder.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int s_iNumEntries = 200;
constexpr std::uint32_t s_uiEntryBytes = 1u << 20;
constexpr std::uint32_t s_uiQuota = 100u << 20;

void BM_HardDriveCacheVersusPlainWrites(benchmark::State& _roState)
{
    Plat_CTemporaryFolder oFolder("vzv-bench-cache");
    const std::string strRoot = oFolder.m_fn_strGetPath();
    const std::vector<std::uint8_t> vecBytes(s_uiEntryBytes, 0x5A);
    std::vector<std::uint8_t> vecRead;
    std::int64_t iNow = 0;
    const auto fnCache = [&]() {
        GFHardDriveCache oCache(strRoot + "/cache", strRoot + "/config", s_uiQuota);
        oCache.SetClock([&iNow]() { return ++iNow; });
        oCache.Initialize();
        oCache.Reset();
        for (int i = 0; i < s_iNumEntries; ++i)
            oCache.SaveBuffer("sector:" + std::to_string(i), vecBytes.data(), s_uiEntryBytes);
        for (int i = s_iNumEntries / 2; i < s_iNumEntries; ++i)
            oCache.LoadBuffer("sector:" + std::to_string(i), vecRead);
        benchmark::DoNotOptimize(vecRead.data());
    };
    const auto fnPlain = [&]() {
        const std::string strFolder = strRoot + "/plain";
        std::filesystem::remove_all(strFolder);
        std::filesystem::create_directories(strFolder);
        for (int i = 0; i < s_iNumEntries; ++i)
        {
            std::ofstream oFile(strFolder + "/sector" + std::to_string(i), std::ios::binary);
            oFile.write(reinterpret_cast<const char*>(vecBytes.data()), s_uiEntryBytes);
        }
        for (int i = s_iNumEntries / 2; i < s_iNumEntries; ++i)
        {
            std::ifstream oFile(strFolder + "/sector" + std::to_string(i), std::ios::binary);
            vecRead.resize(s_uiEntryBytes);
            oFile.read(reinterpret_cast<char*>(vecRead.data()), s_uiEntryBytes);
        }
        benchmark::DoNotOptimize(vecRead.data());
    };
    Bench_fnVersusPeer(_roState, fnCache, fnPlain, Bench_eClock_Wall);
}
BENCHMARK(BM_HardDriveCacheVersusPlainWrites)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
