// What the build of the placeholder content costs: every picture, flag, jersey, kit, font, sound
// and spoken commentary sentence the build makes for the run folder, made again by the same tools into a scratch folder,
// the commands shared out to two workers as a build on two cores would run them. Reported in
// seconds of the wall clock, against a limit of 60 s.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int g_iWorkers = 2;

// The commands, each whole; a kit's three run in one shell, in order.
std::vector<std::string> fnCommands(const std::string& _strOut)
{
    const std::string strArt = VZV_BENCH_SOURCE_DIR "/data/art";
    const std::string strKits = VZV_BENCH_SOURCE_DIR "/data/kits";
    const std::string strVzart = VZV_BENCH_VZART;
    std::vector<std::string> vecCommands;
    // The commentary first, as the longest: every sentence spoken afresh, its cache empty.
    vecCommands.push_back(std::string(VZV_BENCH_VZSOUND) + " commentary " VZV_BENCH_SOURCE_DIR "/data/sound/commentary.txt " + _strOut +
                          " " + _strOut + "/speech");
    for (const char* szKit : {"skin", "icons", "backgrounds"})
    {
        const std::string strKit = szKit;
        vecCommands.push_back(strVzart + " " + strArt + "/" + strKit + ".art " + _strOut + "/art/" + strKit + " && cp " + strKits +
                              "/" + strKit + ".kit " + _strOut + "/art/" + strKit + "/ && " + VZV_BENCH_VZKIT + " " + _strOut +
                              "/art/" + strKit + "/" + strKit + ".kit " + _strOut + "/TQ_Gui/" + strKit + ".msh");
    }
    vecCommands.push_back(strVzart + " flags " + strArt + "/flags.txt " VZV_BENCH_SOURCE_DIR "/data/db/content/STA_country.txt " +
                          _strOut + "/art/flags && " + VZV_BENCH_VZKIT + " " + _strOut + "/art/flags/flags.kit " + _strOut +
                          "/TQ_Gui/flags.msh");
    vecCommands.push_back(strVzart + " " + strArt + "/cursor.art " + _strOut + "/TQ_Gui/mouse");
    vecCommands.push_back(strVzart + " " + strArt + "/photos.art " + _strOut + "/TQ_Gui/Photos");
    vecCommands.push_back(strVzart + " jerseys " VZV_BENCH_TEAMS " " + _strOut + " " + _strOut + "/jersey_colours.txt");
    vecCommands.push_back(std::string(VZV_BENCH_VZSOUND) + " " VZV_BENCH_SOURCE_DIR "/data/sound/effects.snd " + _strOut +
                          "/Sound/Menu");
    vecCommands.push_back(std::string(VZV_BENCH_VZSOUND) + " " VZV_BENCH_SOURCE_DIR "/data/sound/theme.snd " + _strOut +
                          "/Sound/Music");
    // The fonts of data/Fonts/fonts.txt: face, size, file.
    const char* const aszFonts[][3] = {
        {"DejaVuSans.ttf", "12", "S12"}, {"DejaVuSans.ttf", "14", "S14"}, {"DejaVuSans.ttf", "16", "S16"},
        {"DejaVuSans.ttf", "20", "S20"}, {"DejaVuSans.ttf", "28", "S28"}, {"DejaVuSans-Bold.ttf", "14", "B14"},
        {"DejaVuSans-Bold.ttf", "16", "B16"}, {"DejaVuSans-Bold.ttf", "20", "B20"}, {"DejaVuSans-Bold.ttf", "28", "B28"},
        {"DejaVuSansCondensed.ttf", "12", "C12"}, {"DejaVuSansCondensed.ttf", "14", "C14"},
        {"DejaVuSansCondensed.ttf", "16", "C16"}, {"DejaVuSansMono.ttf", "12", "M12"},
    };
    for (const auto& raszFont : aszFonts)
        vecCommands.push_back(std::string(VZV_BENCH_VZNFF) + " " VZV_BENCH_DEJAVU "/" + raszFont[0] + " " + raszFont[1] + " " +
                              _strOut + "/TQ_Gui/Fonts/" + raszFont[2] + ".NFF");
    return vecCommands;
}

void BM_PlaceholderContentBuild(benchmark::State& _roState)
{
    const char* szTemp = std::getenv("TMPDIR");
    const fs::path oFolder = fs::path(szTemp != nullptr && *szTemp != '\0' ? szTemp : fs::temp_directory_path().string()) /
                             ("vzv-content-bench-" + std::to_string(getpid()));
    double dSeconds = 0;
    for (auto _ : _roState)
    {
        fs::remove_all(oFolder);
        fs::create_directories(oFolder / "TQ_Gui" / "Fonts");
        const std::vector<std::string> vecCommands = fnCommands(oFolder.string());
        std::atomic<std::size_t> uiNext{0};
        std::atomic<int> iFailed{0};
        const auto oStart = std::chrono::steady_clock::now();
        std::vector<std::thread> vecWorkers;
        for (int i = 0; i < g_iWorkers; ++i)
            vecWorkers.emplace_back([&] {
                for (std::size_t uiCommand; (uiCommand = uiNext++) < vecCommands.size();)
                    if (std::system(("(" + vecCommands[uiCommand] + ") > /dev/null 2>&1").c_str()) != 0)
                        ++iFailed;
            });
        for (std::thread& roWorker : vecWorkers)
            roWorker.join();
        const double dRun = std::chrono::duration<double>(std::chrono::steady_clock::now() - oStart).count();
        _roState.SetIterationTime(dRun);
        dSeconds = dRun;
        if (iFailed != 0)
            _roState.SkipWithError("a content tool failed");
    }
    fs::remove_all(oFolder);
    _roState.counters["seconds"] = dSeconds;
    _roState.counters["limit_seconds"] = 60;
}

} // namespace

BENCHMARK(BM_PlaceholderContentBuild)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
