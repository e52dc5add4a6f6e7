// The riders' baked animations: baking a level set's codes at a race start (the game's rider,
// every code the animation slots use, at every level), and a frame's animation steps of 200
// riders (a pointer to a baked frame each) beside their road placements, the other per-rider
// work of the frame update.
#include "RiderModel.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "raceclient/riders/AnimationManager.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/world/RoadPlacement.h"
#include "raceclient/world/SplineActor.h"
#include "stage/RaceSpline.h"
#include "stage/testkit/RacePath.h"
#include "ArtDescription.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Blending on (option 3 at 2), the finest rider detail (option 5 at 2).
class COptions
{
public:
    // The slot keeps a pointer to this object, so an instance must stay at its address for as long
    // as the slot can be called.
    COptions()
    {
        m_oSlot.m_fn_vSetDelegate(this, &COptions::m_fn_fAnswer);
        Reg_fnConnect(GetOption(), &m_oSlot);
    }

private:
    // Any option other than 3 and 5 reads as 0.
    float m_fn_fAnswer(int _iOption) { return _iOption == 3 || _iOption == 5 ? 2.0f : 0.0f; }
    Reg_CSlot<float(int)> m_oSlot;
};

// Aborts when the text can't be read or parsed, so no benchmark runs on a half-filled description.
// The || parses only after a successful read.
Vzrider_SDescription fnDescription()
{
    std::string strText;
    std::string strError;
    Vzrider_SDescription oDescription;
    if (!Vzart_fnReadText(VZV_BENCH_RIDER_DESCRIPTION, &strText) ||
        !Vzrider_fnParseDescription(strText, VZV_BENCH_RIDER_DESCRIPTION, &oDescription, &strError))
        std::abort();
    return oDescription;
}

// The codes the riders' animation slots take in a road stage.
const int s_aiCodes[] = {0, 2, 3, 5, 6, 7, 15, 16, 19, 20, 22, 25, 28, 29, 31, 34, 38, 54, 55, 58};

// Target, current and next get the same code, so the state asks for one animation with no change
// under way.
IRC2_SAnimState fnState(int _iCode, float _fClock)
{
    IRC2_SAnimState oState;
    oState.m_iTarget = oState.m_iCurrent = oState.m_iNext = _iCode;
    oState.m_iLoop = 58;
    oState.m_fClock = _fClock;
    return oState;
}

// Each pass needs a new manager, since frames baked in one pass would leave nothing to bake in the
// next. Building and destroying it are kept out of the measured time.
void BM_BakeTheCodesOfALevelSetAtARaceStart(benchmark::State& _roState)
{
    COptions oOptions;
    const Vzrider_SDescription oDescription = fnDescription();
    long lFrames = 0;
    for (auto _ : _roState)
    {
        _roState.PauseTiming();
        {
            IRC2_CAnimationManager oManager;
            oManager.m_fn_vInitWithActor(Vzrider_fnBuildRider(oDescription), false, 2);
            _roState.ResumeTiming();
            for (int iLevel = 0; iLevel < oManager.m_fn_iGetNumMeshes(); ++iLevel)
                for (int iCode : s_aiCodes)
                {
                    IRC2_SAnimState oState = fnState(iCode, 0.0f);
                    benchmark::DoNotOptimize(oManager.m_fn_poGetFrame(0, oState, iLevel));
                }
            // Read before the manager's scope ends, and assigned rather than added, so the counter
            // shows the frames of one pass.
            lFrames = oManager.m_fn_lGetNumSkinnedFrames();
            // Paused inside the inner scope so that the manager's destructor runs with the timer
            // stopped.
            _roState.PauseTiming();
        }
        _roState.ResumeTiming();
    }
    _roState.counters["frames"] = static_cast<double>(lFrames);
}
BENCHMARK(BM_BakeTheCodesOfALevelSetAtARaceStart)->Unit(benchmark::kMillisecond);

constexpr int s_iRiders = 200;

void BM_AnimationStepsOf200Riders(benchmark::State& _roState)
{
    COptions oOptions;
    IRC2_CAnimationManager oManager;
    oManager.m_fn_vInitWithActor(Vzrider_fnBuildRider(fnDescription()), false, 2);
    std::vector<IRC2_SAnimState> vecStates;
    std::vector<int> vecLevels;
    for (int r = 0; r < s_iRiders; ++r)
    {
        // Every fourth rider takes s_aiCodes[16], code 38, and the others s_aiCodes[14], code 31:
        // 50 and 150 riders.
        vecStates.push_back(fnState(s_aiCodes[r % 4 == 0 ? 16 : 14], 0.0f));
        // Gives 20 riders level 0, 30 level 1, 50 level 2 and 100 level 3. Both codes occur at
        // each level, so the warm-up below asks for all eight pairs.
        vecLevels.push_back(r < 20 ? 0 : r < 50 ? 1 : r < 100 ? 2 : 3);
    }
    // Everything baked once, as after the first seconds of a race.
    for (int r = 0; r < s_iRiders; ++r)
        oManager.m_fn_poGetFrame(r, vecStates[static_cast<std::size_t>(r)], vecLevels[static_cast<std::size_t>(r)]);
    for (auto _ : _roState)
    {
        // One pass is one frame of 1/60 s for the whole field, so the reported time is for 200
        // riders, not for one.
        for (int r = 0; r < s_iRiders; ++r)
        {
            IRC2_SAnimState& roState = vecStates[static_cast<std::size_t>(r)];
            roState.m_fClock += 1.0f / 60.0f;
            benchmark::DoNotOptimize(oManager.m_fn_poGetFrame(r, roState, vecLevels[static_cast<std::size_t>(r)]));
        }
        oManager.m_fn_vUpdate(1.0f / 60.0f);
    }
}
BENCHMARK(BM_AnimationStepsOf200Riders);

void BM_RoadPlacementsOf200Riders(benchmark::State& _roState)
{
    CTestRoute oRoute;
    oRoute.m_fLength = 10000.0f;
    const Scene_TPointer<CStageData> spStage = StageTestkit_fnBuildStage(oRoute);
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    IRC2_fnGetClientContext().m_fn_vReset();
    // The context gets the address of a local, so the pointer is good only while this function
    // runs.
    IRC2_fnGetClientContext().m_poCurrentRaceSpline = &oSpline;
    std::vector<IRC2_CSplineActor> vecActors;
    for (int r = 0; r < s_iRiders; ++r)
        vecActors.emplace_back(IRC2_CSplineActor::eKind_Cyclist);
    float fHead = 100.0f;
    for (auto _ : _roState)
    {
        // The head moves 0.2 a frame and returns to 100 once past 9000, which keeps it short of
        // the route's 10000 however many passes run.
        fHead = fHead > 9000.0f ? 100.0f : fHead + 0.2f;
        for (int r = 0; r < s_iRiders; ++r)
        {
            Scene_CPoint3 oPosition;
            Scene_CMatrix3 oRotation;
            // Riders follow 0.3 apart, the last one 59.7 behind the head. With the head at its
            // lowest, 100, that is still 40.3, so no distance is negative.
            IRC2_fn_vPlaceOnRoad(oPosition, oRotation, fHead - 0.3f * static_cast<float>(r), 0.5f, 0.0f, 0.05f,
                                 &vecActors[static_cast<std::size_t>(r)], false);
            benchmark::DoNotOptimize(oPosition);
        }
    }
    // Runs while oSpline and the stage still exist; locals are destroyed only after this call.
    IRC2_fnGetClientContext().m_fn_vReset();
}
BENCHMARK(BM_RoadPlacementsOf200Riders);

} // namespace
