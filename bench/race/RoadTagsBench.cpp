// The road paintings of a mountain stage: building them (the 45 name textures and the slogans
// drawn and compressed, the places on every climb, the shapes behind their levels of detail),
// with the paintings, shapes and textures made, and the draw calls they add to a frame seen
// from the middle of a climb (the shapes whose level of detail holds the camera).
#include "raceclient/race/ClientContext.h"
#include "raceclient/world/RoadPlacement.h"
#include "raceclient/world/World.h"
#include "race/common/SplineInfo.h"
#include "core/tools/Random.h"
#include "scene/LODNode.h"
#include "scene/TriShape.h"
#include "stage/RaceSpline.h"
#include "stage/testkit/RacePath.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// A folder of the run holding the painting font and a tags file, made current for the run.
class CPaintingFolder
{
public:
    CPaintingFolder()
    {
        const char* szTemp = std::getenv("TMPDIR");
        m_oFolder = fs::path(szTemp != nullptr ? szTemp : "/tmp") / "bench_road_tags";
        fs::create_directories(m_oFolder / "TQ_Gui");
        fs::create_directories(m_oFolder / "TQ_Textures/tags");
        fs::copy_file(VZV_GAME_DIR "/TQ_Gui/FGKlara20_A.NFF", m_oFolder / "TQ_Gui/FGKlara20_A.NFF", fs::copy_options::overwrite_existing);
        fs::copy_file(VZV_SOURCE_DIR "/data/TQ_Textures/tags/tags_fra.xml", m_oFolder / "TQ_Textures/tags/tags_fra.xml",
                      fs::copy_options::overwrite_existing);
        m_oPrevious = fs::current_path();
        fs::current_path(m_oFolder);
    }
    ~CPaintingFolder()
    {
        fs::current_path(m_oPrevious);
        std::error_code oError;
        fs::remove_all(m_oFolder, oError);
    }

private:
    fs::path m_oFolder;
    fs::path m_oPrevious;
};

void BM_RoadTagsOfAMountainStage(benchmark::State& _roState)
{
    CPaintingFolder oFolder;
    CRandom_fnSetRunSeed(162);
    // 200 km: five climbs of 15 km at 7 %, the last one to the finish.
    CTestRoute oRoute;
    oRoute.m_fLength = 20000.0f;
    oRoute.m_vecSlopes = {{1500.0f, 0.0f}, {1500.0f, 0.07f}, {1500.0f, -0.06f}, {1500.0f, 0.0f}, {1500.0f, 0.07f},
                          {1500.0f, -0.06f}, {1500.0f, 0.0f}, {1500.0f, 0.07f}, {1500.0f, -0.06f}, {1000.0f, 0.0f},
                          {1500.0f, 0.07f}, {1500.0f, -0.06f}, {500.0f, 0.0f}, {1500.0f, 0.07f}};
    oRoute.m_vecSprints = {{"finish_flatstage", "", 20000.0f}};
    const Scene_TPointer<CStageData> spStage = StageTestkit_fnBuildStage(oRoute);
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    const SplineInfo oZones(oSpline);
    IRC2_SRoadTagTexts oTexts;
    for (std::size_t i = 0; i < oTexts.m_aFavourites.size(); ++i)
        oTexts.m_aFavourites[i] = "Favourite" + std::to_string(i + 1);
    oTexts.m_vecHostRiders = {"Dupont", "Martin", "Bernard"};
    oTexts.m_strTagsFile = "tags_fra.xml";

    int iShapes = 0;
    int iQuads = 0;
    int iDraws = 0;
    std::size_t uiTextures = 0;
    for (auto _ : _roState)
    {
        IRC2_fnGetClientContext().m_fn_vReset();
        IRC2_CWorld oWorld(1, 1);
        IRC2_SWorldBuild oBuild;
        oBuild.m_poSpline = &oSpline;
        oWorld.m_fn_vBuildScene(oBuild);
        oWorld.m_fn_vLoadRoadTags(&oZones, oTexts, spStage.get());
        _roState.PauseTiming();
        Scene_CNode* poRoot = oWorld.m_fn_poGetRoadTagsRoot();
        iShapes = poRoot->GetChildCount();
        iQuads = 0;
        iDraws = 0;
        Scene_CPoint3 oCamera;
        Scene_CMatrix3 oRotation;
        IRC2_fn_vPlaceOnRoad(oCamera, oRotation, 2250.0f, 0.5f, 3.0f, 0.0f, nullptr, false);
        for (int i = 0; i < iShapes; ++i)
        {
            auto* poLOD = dynamic_cast<Scene_CLODNode*>(poRoot->GetAt(i));
            auto* poShape = poLOD != nullptr ? dynamic_cast<Scene_CTriShape*>(poLOD->GetAt(0)) : nullptr;
            if (poShape == nullptr)
                continue;
            iQuads += poShape->GetTriData()->GetVertexCount() / 4;
            iDraws += (poLOD->GetCenter() - oCamera).Length() <= poLOD->GetRanges()[0].m_fFar ? 1 : 0;
        }
        uiTextures = oWorld.m_fn_roGetTagTextures().size();
        _roState.ResumeTiming();
    }
    _roState.counters["paintings"] = static_cast<double>(iQuads);
    _roState.counters["shapes"] = static_cast<double>(iShapes);
    _roState.counters["textures"] = static_cast<double>(uiTextures);
    _roState.counters["draws_mid_climb"] = static_cast<double>(iDraws);
    IRC2_fnGetClientContext().m_fn_vReset();
    CRandom_fnClearRunSeed();
}
BENCHMARK(BM_RoadTagsOfAMountainStage)->Unit(benchmark::kMillisecond);

} // namespace
