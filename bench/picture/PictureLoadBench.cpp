// Loading a 1024 × 1024 32-bit picture with two halvings, from its TGA file and from its packed
// ".ctz" form, each beside a plain read of the same file's bytes measured in the same run: the
// gap is what the reader adds (header checks, the halvings, and for the packed form the
// inflating).
#include "picture/TgaPicture.h"
#include "picture/TextureTool.h"
#include "platform/Endian.h"
#include "platform/TemporaryFolder.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t g_uiSide = 1024;

// A folder of this run holding the picture and its packed form, removed at exit.
class CPictureFolder
{
public:
    CPictureFolder() : m_oFolder("vzv-picture-bench")
    {
        if (!m_oFolder.m_fn_bIsMade())
        {
            std::fprintf(stderr, "%s\n", m_oFolder.m_fn_strGetError().c_str());
            std::exit(EXIT_FAILURE);
        }
        // Smooth gradients with a little noise, about as a texture compresses.
        std::vector<std::uint8_t> vecFile(18, 0);
        vecFile[2] = 2;
        Plat_fnWriteU16(&vecFile[12], g_uiSide);
        Plat_fnWriteU16(&vecFile[14], g_uiSide);
        vecFile[16] = 32;
        std::mt19937 oRandom(87);
        for (std::uint32_t y = 0; y < g_uiSide; ++y)
            for (std::uint32_t x = 0; x < g_uiSide; ++x)
                for (const std::uint32_t uiChannel : {x / 4, y / 4, (x + y) / 8, 255u})
                    vecFile.push_back(static_cast<std::uint8_t>(uiChannel + (oRandom() % 4)));
        std::ofstream(m_fn_strPath("wall.tga"), std::ios::binary)
            .write(reinterpret_cast<const char*>(vecFile.data()), static_cast<std::streamsize>(vecFile.size()));
        fs::create_directories(m_fn_strPath("packed"));
        fs::copy_file(m_fn_strPath("wall.tga"), m_fn_strPath("packed/wall.tga"));
        Pic_CTGA oReader;
        Pic_fnPackTga(&oReader, m_fn_strPath("packed/wall.tga").c_str(), true);
    }
    std::string m_fn_strPath(const char* _szName) const { return m_oFolder.m_fn_strGetPath() + "/" + _szName; }

private:
    Plat_CTemporaryFolder m_oFolder;
};

const CPictureFolder& fnFolder()
{
    static const CPictureFolder s_oFolder;
    return s_oFolder;
}

// The plain read of a file into a buffer, as the reader's file layer would take it.
void fnReadFile(const std::string& _strPath, std::vector<std::uint8_t>* _pvecBuffer)
{
    std::FILE* pFile = std::fopen(_strPath.c_str(), "rb");
    if (pFile == nullptr)
        return;
    _pvecBuffer->resize(static_cast<std::size_t>(fs::file_size(_strPath)));
    benchmark::DoNotOptimize(std::fread(_pvecBuffer->data(), 1, _pvecBuffer->size(), pFile));
    std::fclose(pFile);
}

void fnLoadVersusRead(benchmark::State& _roState, const std::string& _strLoadName, const std::string& _strFile)
{
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(g_uiSide) * g_uiSide);
    std::vector<std::uint8_t> vecBytes;
    Pic_CTGA oReader;
    Bench_fnVersusPeer(
        _roState,
        [&] {
            Pic_CLoadOptions oOptions;
            oOptions.m_uiMipHalvings = 2;
            oReader.m_fn_eLoad(_strLoadName.c_str(), 0, vecPixels.data(), 0, 0, 1, 0, &oOptions, nullptr, nullptr);
            benchmark::DoNotOptimize(vecPixels.data());
            if (oOptions.m_uiWidth != g_uiSide / 4)
                _roState.SkipWithError("the picture did not load");
        },
        [&] {
            fnReadFile(_strFile, &vecBytes);
            benchmark::DoNotOptimize(vecBytes.data());
        });
}

void BM_TgaLoadVersusRead(benchmark::State& _roState)
{
    const std::string strPath = fnFolder().m_fn_strPath("wall.tga");
    fnLoadVersusRead(_roState, strPath, strPath);
}
BENCHMARK(BM_TgaLoadVersusRead)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PackedLoadVersusRead(benchmark::State& _roState)
{
    fnLoadVersusRead(_roState, fnFolder().m_fn_strPath("packed/wall.tga"), fnFolder().m_fn_strPath("packed/wall.ctz"));
}
BENCHMARK(BM_PackedLoadVersusRead)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
