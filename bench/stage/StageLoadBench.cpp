// Loading a stage description of 5,000 road points next to a bare tinyxml2 parse of the same
// file: what reading, linking and checking the roads cost above the parser.
#include "platform/TemporaryFolder.h"
#include "stage/StageData.h"

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int g_iNumRoads = 50;
constexpr int g_iPointsPerRoad = 100;

// A stage whose race road runs through 100 waypoints, crossed by 49 side roads.
const std::string& fnStageFile()
{
    // The folder goes when the program ends.
    static const Plat_CTemporaryFolder s_oFolder("vzv-stage-bench");
    // The lambda runs once, on the first call, so both benchmarks read the same file and writing
    // it stays outside their timed loops.
    static const std::string s_strPath = [] {
        const std::string strPath = s_oFolder.m_fn_strGetPath() + "/stage.xml";
        if (!s_oFolder.m_fn_bIsMade())
        {
            std::fprintf(stderr, "%s\n", s_oFolder.m_fn_strGetError().c_str());
            std::exit(EXIT_FAILURE);
        }
        std::ofstream oFile(strPath, std::ios::binary);
        oFile << "<stage><version name=\"3\"/><profile>";
        // Slopes cycle from -3 to 3; a camera follows sections 0, 20, 40 and so on, 10 in all.
        for (int i = 0; i < 200; ++i)
            oFile << "<section length=\"1\" slope=\"" << (i % 7) - 3 << "\"/>" << (i % 20 == 0 ? "<camera/>" : "");
        oFile << "<sprint type=\"finish_flatstage\"/></profile><top>";
        for (int i = 0; i < g_iPointsPerRoad; ++i)
            oFile << "<point x=\"" << i * 200 << "\" y=\"" << (i % 2) * 50 << "\"/>";
        oFile << "</top><roads>";
        // Runs on across the roads, so no two points share an ID: the second road starts at 101
        // and the last point gets 5000.
        int iID = 1;
        for (int r = 0; r < g_iNumRoads; ++r)
        {
            oFile << "<road ID=\"" << r + 1 << "\" type=\"" << (r == 0 ? 2 : 0) << "\">";
            for (int p = 0; p < g_iPointsPerRoad; ++p, ++iID)
            {
                // Side road r is a straight line at x = r * 400 + 100. The first, at x 500,
                // crosses midway between the race points at 400 and 600, at y 25, between its own
                // points at y 7 and 47, so the roads share no position.
                if (r == 0)
                    oFile << "<point x=\"" << p * 200 << "\" y=\"" << (p % 2) * 50 << "\" ID=\"" << iID << "\" waypoint=\"" << p + 1 << "\"/>";
                else
                    oFile << "<point x=\"" << r * 400 + 100 << "\" y=\"" << (p - 50) * 40 + 7 << "\" ID=\"" << iID << "\"/>";
            }
            oFile << "</road>";
        }
        oFile << "</roads><other><kit name=\"Center\"/></other></stage>";
        // The stream closes as the lambda returns, which flushes the whole text before a parser
        // opens the path.
        return strPath;
    }();
    return s_strPath;
}

void BM_StageLoad(benchmark::State& _roState)
{
    const std::string& strPath = fnStageFile();
    for (auto _ : _roState)
    {
        CStageData oStage;
        benchmark::DoNotOptimize(oStage.fnLoadXml(strPath.c_str()));
    }
}
BENCHMARK(BM_StageLoad)->Unit(benchmark::kMillisecond);

void BM_StageBareParse(benchmark::State& _roState)
{
    const std::string& strPath = fnStageFile();
    for (auto _ : _roState)
    {
        // Made and destroyed inside the loop, like the stage in BM_StageLoad, so both timings
        // cover the same lifetime.
        tinyxml2::XMLDocument oDocument;
        benchmark::DoNotOptimize(oDocument.LoadFile(strPath.c_str()));
    }
}
BENCHMARK(BM_StageBareParse)->Unit(benchmark::kMillisecond);

} // namespace
