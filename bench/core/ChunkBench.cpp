// Writing and reading a 20 MB chunk file, plain and compressed, beside raw zlib deflate and
// inflate of the same bytes measured in the same run: the container's own cost is the gap.
// The two "Versus" benchmarks give the goals' ratios: a compressed file loads in at most the
// time zlib takes to inflate its stream alone, and a compressed save costs at most twice a
// plain one.
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "platform/Endian.h"
#include "platform/TemporaryFolder.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int g_iChunkCount = 320;
constexpr int g_iChunkSize = 64 * 1024; // 320 chunks of 64 KiB: 20 MiB of data

// Column-like data: runs of small numbers with noise, which compresses about as a database does.
const std::vector<BYTE>& fnPayload()
{
    static const std::vector<BYTE> s_vecPayload = [] {
        std::vector<BYTE> vecBytes(static_cast<std::size_t>(g_iChunkCount) * g_iChunkSize);
        std::mt19937 oRandom(1);
        for (std::size_t i = 0; i < vecBytes.size(); i += 4)
        {
            const unsigned int uiValue = (i / 4) % 97 + (oRandom() % 8 == 0 ? oRandom() % 65536 : 0);
            vecBytes[i] = static_cast<BYTE>(uiValue);
            vecBytes[i + 1] = static_cast<BYTE>(uiValue >> 8);
        }
        return vecBytes;
    }();
    return s_vecPayload;
}

// A folder of this run for the files and the temporary files, removed at exit.
class CBenchFolder
{
public:
    CBenchFolder() : m_oFolder("vzv-chunk-bench")
    {
        if (!m_oFolder.m_fn_bIsMade())
        {
            std::fprintf(stderr, "%s\n", m_oFolder.m_fn_strGetError().c_str());
            std::exit(EXIT_FAILURE);
        }
        Chk_CSave::s_fn_vSetTempDirectory((m_oFolder.m_fn_strGetPath() + "/").c_str());
        Chk_CLoad::s_fn_vSetTempDirectory((m_oFolder.m_fn_strGetPath() + "/").c_str());
    }
    std::string m_fn_strFile(bool _bCompress) const
    {
        return m_oFolder.m_fn_strGetPath() + (_bCompress ? "/compressed.chk" : "/plain.chk");
    }

private:
    Plat_CTemporaryFolder m_oFolder;
};

std::string fnFilePath(bool _bCompress)
{
    static const CBenchFolder s_oFolder;
    return s_oFolder.m_fn_strFile(_bCompress);
}

void fnWriteFile(bool _bCompress)
{
    const std::vector<BYTE>& vecPayload = fnPayload();
    Chk_CSave oSave(nullptr);
    oSave.vOpenFile(fnFilePath(_bCompress).c_str(), _bCompress);
    oSave.vOpenChunk(1, "bench");
    oSave.vOpenArray(g_iChunkCount);
    for (int i = 0; i < g_iChunkCount; ++i)
    {
        oSave.vOpenChunk(2);
        oSave.vWrite(vecPayload.data() + static_cast<std::size_t>(i) * g_iChunkSize, g_iChunkSize);
        oSave.vCloseChunk(2);
    }
    oSave.vCloseArray();
    oSave.vCloseChunk(1);
    oSave.vCloseFile();
}

void BM_ChunkWrite(benchmark::State& _roState)
{
    const bool bCompress = _roState.range(0) != 0;
    for (auto _ : _roState)
        fnWriteFile(bCompress);
    _roState.SetBytesProcessed(_roState.iterations() * static_cast<int64_t>(fnPayload().size()));
    _roState.SetLabel(bCompress ? "compressed" : "plain");
}
BENCHMARK(BM_ChunkWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reads every chunk of the file written by fnWriteFile; false on a framing error.
bool fnReadFile(bool _bCompress, std::vector<BYTE>& _vecChunk)
{
    Chk_CLoad oLoad(nullptr);
    oLoad.vOpenFile(fnFilePath(_bCompress).c_str());
    oLoad.vOpenChunk(1);
    unsigned int uiCount = 0;
    oLoad.vOpenArray(&uiCount);
    for (unsigned int i = 0; i < uiCount; ++i)
    {
        oLoad.vOpenChunk(2);
        oLoad.vRead(_vecChunk.data(), g_iChunkSize);
        oLoad.vCloseChunk(2);
    }
    oLoad.vCloseArray();
    oLoad.vCloseChunk(1);
    benchmark::DoNotOptimize(_vecChunk.data());
    const bool bRead = oLoad.miErrorCount == 0;
    oLoad.vCloseFile();
    return bRead;
}

void BM_ChunkRead(benchmark::State& _roState)
{
    const bool bCompress = _roState.range(0) != 0;
    fnWriteFile(bCompress);
    std::vector<BYTE> vecChunk(g_iChunkSize);
    for (auto _ : _roState)
    {
        if (!fnReadFile(bCompress, vecChunk))
            _roState.SkipWithError("chunk errors");
    }
    _roState.SetBytesProcessed(_roState.iterations() * static_cast<int64_t>(fnPayload().size()));
    _roState.SetLabel(bCompress ? "compressed" : "plain");
}
BENCHMARK(BM_ChunkRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The goal: loading the compressed file (reading it, inflating it, walking its chunks) against
// zlib's inflate of the same stream, already in memory, into a buffer of the announced size.
void BM_ChunkLoadVersusZlibInflate(benchmark::State& _roState)
{
    fnWriteFile(true);
    std::ifstream oFile(fnFilePath(true), std::ios::binary);
    const std::vector<BYTE> vecFile((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    std::vector<BYTE> vecPlain(Plat_fnReadU32(vecFile.data() + 4));
    std::vector<BYTE> vecChunk(g_iChunkSize);
    bool bRead = true;
    Bench_fnVersusPeer(
        _roState, [&] { bRead = fnReadFile(true, vecChunk) && bRead; },
        [&] {
            uLongf uiSize = static_cast<uLongf>(vecPlain.size());
            uncompress(vecPlain.data(), &uiSize, vecFile.data() + CHK_COMPRESSED_HEADER_SIZE,
                       static_cast<uLong>(vecFile.size() - CHK_COMPRESSED_HEADER_SIZE));
            benchmark::DoNotOptimize(vecPlain.data());
        });
    if (!bRead)
        _roState.SkipWithError("chunk errors");
}
BENCHMARK(BM_ChunkLoadVersusZlibInflate)->UseManualTime()->Unit(benchmark::kMillisecond);

// The goal: a compressed save against a plain one of the same chunks, on the wall clock (the
// deflating runs on worker threads while the chunks are written; cpu_ratio gives what it costs
// all threads together).
void BM_ChunkSaveCompressedVersusPlain(benchmark::State& _roState)
{
    fnPayload();
    Bench_fnVersusPeer(_roState, [] { fnWriteFile(true); }, [] { fnWriteFile(false); }, Bench_eClock_Wall);
}
BENCHMARK(BM_ChunkSaveCompressedVersusPlain)->UseManualTime()->Unit(benchmark::kMillisecond);

std::vector<BYTE> fnDeflate(const std::vector<BYTE>& _vecPlain)
{
    uLongf uiSize = compressBound(static_cast<uLong>(_vecPlain.size()));
    std::vector<BYTE> vecCompressed(uiSize);
    compress2(vecCompressed.data(), &uiSize, _vecPlain.data(), static_cast<uLong>(_vecPlain.size()),
              Z_DEFAULT_COMPRESSION);
    vecCompressed.resize(uiSize);
    return vecCompressed;
}

void BM_ZlibDeflate(benchmark::State& _roState)
{
    for (auto _ : _roState)
        benchmark::DoNotOptimize(fnDeflate(fnPayload()).data());
    _roState.SetBytesProcessed(_roState.iterations() * static_cast<int64_t>(fnPayload().size()));
}
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& _roState)
{
    const std::vector<BYTE> vecCompressed = fnDeflate(fnPayload());
    std::vector<BYTE> vecPlain(fnPayload().size());
    for (auto _ : _roState)
    {
        uLongf uiSize = static_cast<uLongf>(vecPlain.size());
        uncompress(vecPlain.data(), &uiSize, vecCompressed.data(), static_cast<uLong>(vecCompressed.size()));
        benchmark::DoNotOptimize(vecPlain.data());
    }
    _roState.SetBytesProcessed(_roState.iterations() * static_cast<int64_t>(fnPayload().size()));
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

} // namespace
