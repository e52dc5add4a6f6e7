// The replay file of a four-hour stage (the four packets at the server's rates: about 290,000
// records over a 16 MB buffer), saved to a compressed chunk file and loaded back.
#include "core/chunk/ChunkSave.h"
#include "core/memory/MemBlock.h"
#include "raceclient/replay/Replay.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int g_iStageSeconds = 4 * 3600;
// Packets a second: positions 10, positions and weather 2, cyclist infos 4, cameras 4.
constexpr int g_iPacketsPerSecond = 20;
// With 4 * 3600 * 20 = 288,000 records, 56 bytes each fill the buffer with 16,128,000 bytes.
constexpr std::uint32_t g_uiImageSize = 56;

// Keeps the buffer and the records together because a record holds only an offset and a size,
// which mean nothing without m_oBuffer.
struct CBenchReplay
{
    CBenchReplay()
    {
        const int iNumRecords = g_iStageSeconds * g_iPacketsPerSecond;
        std::vector<std::uint8_t> vecImage(g_uiImageSize);
        for (int i = 0; i < iNumRecords; ++i)
        {
            // The pattern depends only on the indexes, so each run writes the same bytes: record
            // 1, byte 2 gives 31 + 14 = 45. Images repeat every 256 records.
            for (std::uint32_t b = 0; b < g_uiImageSize; ++b)
                vecImage[b] = static_cast<std::uint8_t>((i * 31 + static_cast<int>(b) * 7) & 0xFF);
            auto spRecord = std::make_unique<IRC2_SReplayRecord>();
            spRecord->m_uiSize = g_uiImageSize;
            spRecord->m_uiOffset = m_oBuffer.m_fn_uiAppend(vecImage.data(), g_uiImageSize);
            spRecord->m_iPacketIndex = i % 4;
            // Dividing as float keeps the fraction: record 30 is at 1.5 s.
            spRecord->m_fRaceTime = static_cast<float>(i) / g_iPacketsPerSecond;
            spRecord->m_fTimeFactor = 1.0f;
            m_vecRecords.push_back(std::move(spRecord));
        }
    }
    IRC2_CReplayBuffer m_oBuffer;
    std::vector<std::unique_ptr<IRC2_SReplayRecord>> m_vecRecords;
};

std::string fnBenchFile()
{
    // The process id keeps two runs at once from sharing a file. Both benchmarks of one process
    // get the same name, so each removes the file when done.
    return (std::filesystem::temp_directory_path() / ("vzv-replay-bench-" + std::to_string(::getpid()) + ".bin")).string();
}

void BM_ReplaySave(benchmark::State& _roState)
{
    CBenchReplay oReplay;
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "replay bench");
    const std::string strFile = fnBenchFile();
    for (auto _ : _roState)
    {
        // A new saver for each pass, so the time covers opening, writing and closing; the replay
        // was built before the loop.
        Chk_CSave oSave(&oBlock);
        if (oSave.vOpenFile(strFile.c_str(), true) != C_File_eError_OK)
        {
            _roState.SkipWithError("cannot write the replay");
            break;
        }
        IRC2_fnWriteReplay(oSave, &oReplay.m_oBuffer, oReplay.m_vecRecords, false);
        oSave.vCloseFile();
    }
    _roState.counters["records"] = static_cast<double>(oReplay.m_vecRecords.size());
    _roState.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(strFile));
    std::filesystem::remove(strFile);
}

void BM_ReplayLoad(benchmark::State& _roState)
{
    const std::string strFile = fnBenchFile();
    // Declared ahead of the savers and loaded files that take its address, so it is destroyed
    // after them.
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "replay bench");
    {
        CBenchReplay oReplay;
        Chk_CSave oSave(&oBlock);
        if (oSave.vOpenFile(strFile.c_str(), true) == C_File_eError_OK)
        {
            IRC2_fnWriteReplay(oSave, &oReplay.m_oBuffer, oReplay.m_vecRecords, false);
            oSave.vCloseFile();
        }
    }
    // Lives outside the loop because oFile, and its record count with it, is gone at the end of
    // each pass.
    std::size_t uiRecords = 0;
    for (auto _ : _roState)
    {
        // Starts empty on each pass; its destruction falls inside the measured time too.
        IRC2_SReplayFile oFile;
        IRC2_fnLoadReplayFile(&oBlock, strFile.c_str(), oFile);
        uiRecords = oFile.m_vecRecords.size();
        benchmark::DoNotOptimize(oFile.m_vecBuffer.data());
    }
    _roState.counters["records"] = static_cast<double>(uiRecords);
    std::filesystem::remove(strFile);
}

} // namespace

BENCHMARK(BM_ReplaySave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayLoad)->Unit(benchmark::kMillisecond);
