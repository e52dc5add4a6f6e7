// The race sound's frame with 200 riders and 5,000 spectators beside the road, the crowd heard
// through the audience controller (the game's spectators and sounds), beside the audience
// controller's own frame over the same spectators: what the sound adds to a frame.
#include "raceclient/SoundTestScene.h"

#include "devices/audio/null/SoundMixerNull.h"
#include "framework/sound/SoundDevice.h"
#include "raceclient/sound/Sound.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "world/roadside/AudienceAnim.h"
#include "world/roadside/AudienceContext.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/scenery/RoadBorderAudience.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds one synthetic race scene and times two things over it: the race sound's update with
// moving riders, and the audience controller's update alone. CRaceSoundWorld does the whole setup
// in its constructor, in dependency order: stage, audience sets, controller, listening scene,
// device, then the sound. Each benchmark makes its own world before its timed loop and gives up
// with an error if the data did not load.
constexpr int g_iNumRiders = 200;
constexpr int g_iNumSpots = 5000;

// A straight 10 km road with 5,000 spectators on both sides, a third of them in front, and the
// camera at its middle behind a peloton of 200 riders.
class CRaceSoundWorld
{
public:
    CRaceSoundWorld()
    {
        StageBuilder_SetDataPath(std::string(VZV_BENCH_GAME_DIR) + "/");
        // The level 5 is given again to s_fn_uiGetBudget below; change the two together.
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 5);
        AudienceContext_fnReset();
        m_oStage.fnSetWeather("good");
        std::vector<CSplineSample> vecSpline;
        // Samples lie 2 m apart, from x = 0 to 9998, with the road's edges at y = 4 and -4.
        for (int i = 0; i < 5000; ++i)
            vecSpline.push_back({{2.0f * static_cast<float>(i), 4.0f, 0.0f}, {2.0f * static_cast<float>(i), -4.0f, 0.0f}});
        m_oStage.fnSetSpline(std::move(vecSpline));
        m_poSets = std::make_unique<AudienceAnim>(&m_oStage);
        auto* poData = new RoadBorderAudienceData();
        // Spot i stands level with spline sample i, 2 m outside the edge: spot 3 is at x = 6, y =
        // -6. More than 5,000 spots would run past the end of the spline.
        for (int i = 0; i < g_iNumSpots; ++i)
            poData->GetRecords().push_back(AudienceRecord::Make({2.0f * static_cast<float>(i), i % 2 == 0 ? 6.0f : -6.0f, 0.0f},
                                                                Scene_CMatrix3(), 0, i % 2 == 0 ? 1 : 2, i % 3 == 0, false, 2.0f));
        m_spNode = new Scene_CNode();
        m_spControler = new RoadBorderAudienceControler();
        m_spNode->AddController(m_spControler.get());
        m_spControler->SetAudienceData(poData, m_poSets.get(), &m_oStage);
        m_spControler->SetBudget(RoadBorderAudienceControler::s_fn_uiGetBudget(5));
        m_oScene.m_fn_vPlaceCamera({5000.0f, 0.0f, 4.0f}, {5050.0f, 0.0f, 1.0f});
        m_spControler->SetCamera(m_oScene.m_spCamera.get());
        m_oScene.m_poAudience = m_spControler.get();
        // Riders stand in rows of four, 0.9 m apart: rider 199 is in row 49, at x = 5054.1, y = 1.
        for (int i = 0; i < g_iNumRiders; ++i)
            m_oScene.m_aoRiders.push_back({5010.0f + 0.9f * static_cast<float>(i / 4), -2.0f + static_cast<float>(i % 4), 0.0f});
        m_oScene.m_aoVehicles.resize(7);
        m_oScene.m_fRain = 0.4f;
        m_oScene.m_fWind = 6.0f;
        m_oScene.m_bFollowed = false;
        m_oDevice.Init(0, 64, 255, 44100, 0);
        // Made last, so that it meets a filled scene and an initialised device.
        m_poSound = std::make_unique<IRC2_CSound>(m_oScene, &m_oDevice, VZV_BENCH_GAME_DIR);
    }
    ~CRaceSoundWorld()
    {
        // The sound goes first, while the scene, device and controller it was set up with still
        // exist. The controller and node are let go next, before the members they were given, the
        // audience sets and the stage, are destroyed after this body.
        m_poSound.reset();
        m_spControler = nullptr;
        m_spNode = nullptr;
        AudienceContext_fnReset();
    }
    bool m_fn_bReady() const { return !m_poSets->GetList(0).empty() && m_poSound->m_fn_iGetNumCrowdFiles() > 0; }
    // The riders move on a little each frame.
    void m_fn_vMoveRiders()
    {
        // 0.4 m in a frame of 1/30 s is 12 m/s.
        for (Scene_CPoint3& roRider : m_oScene.m_aoRiders)
            roRider.x += 0.4f;
        // The first rider has the lowest x, so the furthest one is about 44 m beyond it and still
        // on the road at the turn back. All riders shift by the same 4000 m, which keeps the
        // peloton's shape; this comes after roughly 9,975 frames.
        if (m_oScene.m_aoRiders.front().x > 9000.0f)
            for (Scene_CPoint3& roRider : m_oScene.m_aoRiders)
                roRider.x -= 4000.0f;
    }

    CStageData m_oStage;
    std::unique_ptr<AudienceAnim> m_poSets;
    Scene_TPointer<Scene_CNode> m_spNode;
    Scene_TPointer<RoadBorderAudienceControler> m_spControler;
    SoundTestScene m_oScene;
    Sound_CDevice m_oDevice{nullptr, Plat_fnNewNullSoundOutput()};
    std::unique_ptr<IRC2_CSound> m_poSound;
};

void BM_RaceSoundFrame(benchmark::State& _roState)
{
    CRaceSoundWorld oWorld;
    if (!oWorld.m_fn_bReady())
    {
        // SkipWithError does not leave the function, so the return is needed.
        _roState.SkipWithError("the game's spectators or race sounds are not there");
        return;
    }
    for (auto _ : _roState)
    {
        oWorld.m_fn_vMoveRiders();
        oWorld.m_poSound->m_fn_vUpdateRace(1.0f / 30.0f);
    }
    _roState.counters["riders"] = g_iNumRiders;
    _roState.counters["spectators"] = g_iNumSpots;
}
BENCHMARK(BM_RaceSoundFrame)->Unit(benchmark::kMicrosecond);

// The audience controller's frame over the same spectators, for comparison.
void BM_RaceSoundAudienceFrame(benchmark::State& _roState)
{
    CRaceSoundWorld oWorld;
    if (!oWorld.m_fn_bReady())
    {
        _roState.SkipWithError("the game's spectators or race sounds are not there");
        return;
    }
    float fTime = 1.0f;
    for (auto _ : _roState)
    {
        // Update takes a running clock, not a step as the sound's update does; the riders stand
        // still and the sound is not updated here.
        oWorld.m_spControler->Update(fTime, oWorld.m_spNode.get());
        fTime += 1.0f / 30.0f;
    }
}
BENCHMARK(BM_RaceSoundAudienceFrame)->Unit(benchmark::kMicrosecond);

} // namespace
