// The border objects of a 10 km field road (1,000 units) winding over flat ground, both sides,
// with the game's field templates and border libraries (spectators on stand-in models): objects
// placed per second, with the classification's and the instantiation's shares of the time.
#include "core/tools/Random.h"
#include "stage/Spline.h"
#include "stage/StageBuilder.h"
#include "stage/StageServices.h"
#include "world/roadside/RoadBorderBuilder.h"
#include "world/roadside/RoadBorderData.h"
#include "world/roadside/RoadBorderObjContainer.h"
#include "world/roadside/RoadBorderObjectsField.h"
#include "world/scenery/BlocManager.h"
#include "world/testkit/HandSetLandscape.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

// The side splines are laid this far from the centre and the builder is given the same value, so
// the two stay in agreement.
constexpr float s_fHalfWidth = 4.5f; // a Nationale

// The four splines of a road winding along +x over 1,000 units, climbing and falling gently.
struct BenchRoad
{
    BenchRoad()
    {
        std::vector<Scene_CPoint3> vecCentre;
        std::vector<Scene_CPoint3> vecProfile;
        std::vector<Scene_CPoint3> vecLeft;
        std::vector<Scene_CPoint3> vecRight;
        // 501 points, 2 units apart, take x from 0 to 1000.
        for (int i = 0; i <= 500; ++i)
        {
            const float x = 2.0f * static_cast<float>(i);
            const float y = 40.0f * std::sin(x * 0.02f) + 8.0f * std::sin(x * 0.11f);
            // The derivative of y: 40 * 0.02 = 0.8 and 8 * 0.11 = 0.88. It must follow any change
            // to the line above, or the sides no longer run square to the road.
            const float fSlope = 0.8f * std::cos(x * 0.02f) + 0.88f * std::cos(x * 0.11f);
            // The tangent (1, slope) turned a quarter to the left. At x = 0 the slope is 1.68, the
            // unit vector about (-0.86, 0.51), and the left point about (-3.87, 2.30), with the
            // right one opposite.
            Scene_CPoint3 oLeft(-fSlope, 1.0f, 0.0f);
            oLeft.Unitize();
            vecCentre.emplace_back(x, y, 0.0f);
            // Only the profile carries the height, up to 15 either way; the centre and side points
            // stay at 0.
            vecProfile.emplace_back(x, y, 15.0f * std::sin(x * 0.006f));
            vecLeft.push_back(Scene_CPoint3(x, y, 0.0f) + oLeft * s_fHalfWidth);
            vecRight.push_back(Scene_CPoint3(x, y, 0.0f) - oLeft * s_fHalfWidth);
        }
        m_poProfile = std::make_unique<TQ_Spline>(3, 0.5f, vecProfile);
        m_poCentre = std::make_unique<TQ_Spline>(3, 0.5f, vecCentre);
        m_poLeft = std::make_unique<TQ_Spline>(3, 0.5f, vecLeft);
        m_poRight = std::make_unique<TQ_Spline>(3, 0.5f, vecRight);
    }
    std::unique_ptr<TQ_Spline> m_poProfile;
    std::unique_ptr<TQ_Spline> m_poCentre;
    std::unique_ptr<TQ_Spline> m_poLeft;
    std::unique_ptr<TQ_Spline> m_poRight;
};

void BM_RoadBorderOf10KmFieldRoad(benchmark::State& _roState)
{
    StageBuilder_SetDataPath(std::string(VZV_BENCH_GAME_DIR) + "/");
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 3);
    // Set up once for the whole run and released after the loop, unlike the builder's and the
    // field objects' generators, which are renewed in each iteration.
    RoadBorderObjContainer_InitRandom();
    RoadBorderData oData;
    RoadBorderObjContainer aoContainers[eRoadBorderKind_Count];
    const std::string strPath = std::string(VZV_BENCH_GAME_DIR) + "/" + g_szRoadBorderFolder + g_aszRoadBorderFiles[0];
    const Scene_TPointer<Scene_CObject> spBorders = CBlocManager::LoadLibrary("Blocs\\Borders\\bloc_borders.nif");
    const Scene_TPointer<Scene_CObject> spFinish = CBlocManager::LoadLibrary("Blocs\\Borders\\Finish_Line.nif");
    // Only the first container is loaded, though the selection is later given the whole array.
    if (!aoContainers[0].LoadXml(strPath.c_str(), nullptr, &oData) || !spBorders || !spFinish)
    {
        _roState.SkipWithError("the game's border templates or libraries are not there");
        return;
    }
    // The spectators' models are the audience's; stand-ins of their names serve here.
    Scene_TPointer<Scene_CNode> spAudience = new Scene_CNode();
    for (const char* szName : {"Spectateur_BT_A01", "Spectateur_BT_A02", "Spectateur_BT_A03"})
    {
        auto* poModel = new Scene_CNode();
        poModel->SetName(szName);
        spAudience->AttachChild(poModel);
    }
    aoContainers[0].LinkModels(spBorders->AsNode(), &oData);
    aoContainers[0].LinkModels(spAudience.get(), &oData, true);
    aoContainers[0].LinkModels(spFinish->AsNode(), &oData, true);

    // The builders receive raw pointers to these splines, so the road must outlive the loop.
    const BenchRoad oRoad;
    WorldTestkit_SLandscapeShape oShape;
    // The ground leaves 50 units beyond each end of the road. Sideways the centre line stays
    // within 48 of y = 0, far inside the 150, and the profile's 15 fits the height range of 20.
    oShape.m_usCells = 64;
    oShape.m_fMinX = -50.0f;
    oShape.m_fMinY = -150.0f;
    oShape.m_fMaxX = 1050.0f;
    oShape.m_fMaxY = 150.0f;
    oShape.m_fMinZ = -20.0f;
    oShape.m_fMaxZ = 20.0f;
    oShape.m_bClimates = false;
    const Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    const std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, spScene.get());

    double dClassify = 0.0;
    double dInstantiate = 0.0;
    double dTotal = 0.0;
    double dObjects = 0.0;
    for (auto _ : _roState)
    {
        // Both generators start afresh in each iteration and are released at its end, so no
        // iteration goes on from the state the one before left.
        RoadBorderBuilder_InitRandom();
        RoadBorderObjectsField_InitRandom();
        RoadBorderObjSelection oSelection(aoContainers);
        // The audience records belong to the data, which outlives the iteration; without the
        // clearing, the count below would take in those of earlier iterations.
        oData.GetAudienceData()->GetRecords().clear();
        std::size_t uiPlaced = 0;
        for (const int iSide : {1, 2})
        {
            Scene_TPointer<RoadBorderBuilder> spBuilder = new RoadBorderBuilder();
            Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
            // The side's own border spline goes first and the opposite one second, so left and
            // right change places for side 2.
            spBuilder->Init(0, iSide, 0.0f, 0.0f, oRoad.m_poProfile.get(), oRoad.m_poCentre.get(),
                            (iSide == 1 ? oRoad.m_poLeft : oRoad.m_poRight).get(), (iSide == 1 ? oRoad.m_poRight : oRoad.m_poLeft).get(),
                            s_fHalfWidth, 0, true, spNode.get(), true, 0.8f);
            spBuilder->SetRace(5000.0f, 20000.0f, false);
            // Only BuildObjects counts towards the total. The repeated steps are timed apart and
            // set against it, so the shares are estimates from a second run; the benchmark's own
            // time per iteration includes both runs.
            const auto oStart = std::chrono::steady_clock::now();
            spBuilder->BuildObjects(&oData, &oSelection, poLandscape.get(), 2.0f, {});
            const auto oBuilt = std::chrono::steady_clock::now();
            // The two steps again on their own, for their shares.
            spBuilder->ClassifyRoadSections({});
            const auto oClassified = std::chrono::steady_clock::now();
            // It works on the ranks and finish placements the builder holds, so it has to follow
            // the classification.
            spBuilder->InstantiateObjects(spBuilder->GetRanks(), spBuilder->GetFinishPlacements());
            const auto oInstantiated = std::chrono::steady_clock::now();
            dTotal += std::chrono::duration<double>(oBuilt - oStart).count();
            dClassify += std::chrono::duration<double>(oClassified - oBuilt).count();
            dInstantiate += std::chrono::duration<double>(oInstantiated - oClassified).count();
            for (const RoadBorderRankContainer& roRank : spBuilder->GetRanks())
                uiPlaced += roRank.size();
            uiPlaced += spBuilder->GetFinishPlacements().size();
        }
        // Added once after both sides, since the two builders share these records, while the ranks
        // and finish placements are counted builder by builder.
        uiPlaced += oData.GetAudienceData()->GetRecords().size();
        dObjects += static_cast<double>(uiPlaced);
        RoadBorderObjectsField_ReleaseRandom();
        RoadBorderBuilder_fnDeleteRandom();
    }
    RoadBorderObjContainer_ReleaseRandom();
    // The rate uses the build time alone: 3600 objects over 0.6 seconds give 6000. With no time
    // measured, the rate and the shares are 0 instead of a division by zero.
    _roState.counters["objects/s"] = dTotal > 0.0 ? dObjects / dTotal : 0.0;
    // The mean per iteration, both sides together; the floor of 1 keeps the divisor from being
    // zero.
    _roState.counters["objects"] = dObjects / static_cast<double>(std::max<std::int64_t>(_roState.iterations(), 1));
    _roState.counters["classify_share"] = dTotal > 0.0 ? dClassify / dTotal : 0.0;
    _roState.counters["instantiate_share"] = dTotal > 0.0 ? dInstantiate / dTotal : 0.0;
}
BENCHMARK(BM_RoadBorderOf10KmFieldRoad)->Unit(benchmark::kMillisecond);

} // namespace
