// The landscape's heavy steps: the bake of the ground's textures on a 256-cell landscape with
// the game's climate textures, beside the colour sampling of the same million points alone;
// and subdivide-and-displace over 257 x 257 vertices from the fixed vertices of a road.
#include "support/PeerRatio.h"

#include "core/tools/Random.h"
#include "stage/StageBuilder.h"
#include "world/landscape/Modeller/SubdivideAndDisplace.h"
#include "world/testkit/HandSetLandscape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// 256 cells over 25600 x 25600, hills from the valley floor to the rock.
std::unique_ptr<CLandscape> fnHills(Scene_CNode* _poScene)
{
    StageBuilder_SetDataPath(std::string(VZV_BENCH_GAME_DIR) + "/");
    WorldTestkit_SLandscapeShape oShape;
    oShape.m_usCells = 256;
    oShape.m_fMaxX = oShape.m_fMaxY = 25600.0f;
    oShape.m_fMaxZ = 600.0f;
    auto poLandscape = WorldTestkit_fnMakeLandscape(oShape, _poScene);
    WorldTestkit_fnSetHeights(*poLandscape, [](int _iX, int _iY) {
        return 150.0f + 120.0f * std::sin(static_cast<float>(_iX) * 0.05f) * std::cos(static_cast<float>(_iY) * 0.07f) +
               0.8f * static_cast<float>(_iY);
    });
    poLandscape->ComputeCellNormals();
    return poLandscape;
}

void BM_LandscapeBakeVersusColourSampling(benchmark::State& _roState)
{
    Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    std::unique_ptr<CLandscape> poLandscape = fnHills(spScene.get());
    // The bake's texel points: 4 per cell each way, on the landscape's own surface.
    constexpr int s_iSide = 1024;
    std::vector<Scene_CPoint3> vecPositions;
    std::vector<Scene_CPoint3> vecNormals;
    vecPositions.reserve(s_iSide * s_iSide);
    vecNormals.reserve(s_iSide * s_iSide);
    const Scene_CPoint3* poNormals = poLandscape->GetCellNormals();
    for (int iY = 0; iY < s_iSide; ++iY)
        for (int iX = 0; iX < s_iSide; ++iX)
        {
            const float fX = 25600.0f * static_cast<float>(iX) / s_iSide;
            const float fY = 25600.0f * static_cast<float>(iY) / s_iSide;
            const Math_CPoint2D oLocal(static_cast<float>(iX) / 4.0f, static_cast<float>(iY) / 4.0f);
            vecPositions.emplace_back(fX, fY, poLandscape->InterpolateHeight(oLocal));
            vecNormals.push_back(poNormals[static_cast<std::size_t>(iY / 4) + static_cast<std::size_t>(iX / 4) * 256]);
        }
    Bench_fnVersusPeer(
        _roState, [&] { poLandscape->CreateLandscapeTextureLayers(); },
        [&] {
            LandscapeColour oColour;
            for (std::size_t i = 0; i < vecPositions.size(); ++i)
                benchmark::DoNotOptimize(poLandscape->SampleColour(oColour, vecPositions[i], vecNormals[i], 255.0f, true));
        });
}
BENCHMARK(BM_LandscapeBakeVersusColourSampling)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SubdivideAndDisplaceFromARoad(benchmark::State& _roState)
{
    constexpr int s_iN = 257;
    for (auto _ : _roState)
    {
        _roState.PauseTiming();
        std::vector<float> vecHeights(static_cast<std::size_t>(s_iN * s_iN), 0.0f);
        std::vector<int> vecStates(vecHeights.size(), LCS_NONE);
        DataAccessor oAccessor(vecHeights.data(), vecStates.data(), s_iN, s_iN);
        // A winding road across the grid, five vertices wide, climbing gently.
        for (int iX = 0; iX < s_iN; ++iX)
        {
            const int iCentre = 128 + static_cast<int>(60.0f * std::sin(static_cast<float>(iX) * 0.03f));
            for (int iY = iCentre - 2; iY <= iCentre + 2; ++iY)
            {
                oAccessor.SetHeight(iX, iY, 40.0f + 0.3f * static_cast<float>(iX));
                oAccessor.SetComputeState(iX, iY, LCS_DONE);
            }
        }
        CRandomUnique oRandom(3);
        _roState.ResumeTiming();
        SubdivideAndDisplace oRun(s_iN, &oAccessor);
        oRun.PropagateFromFixed(oRandom, 0.5f);
        oRun.Subdivide(0, 0, s_iN - 1, s_iN - 1, oRandom, 0.5f);
        benchmark::DoNotOptimize(vecHeights.data());
    }
}
BENCHMARK(BM_SubdivideAndDisplaceFromARoad)->Unit(benchmark::kMillisecond);

} // namespace
