// A live road race of 200 riders (25 teams of 8 of the profiles world) on a flat 20000-unit
// synthetic route, run headless from the start to Stopped in fixed steps of 0.02 s on one
// core: how many seconds of race clock one second of the wall clock simulates (goal: 500).
// The same per second of the process's CPU time is reported beside it: on a shared machine the
// wall clock also counts the time others take. The race runs once bare and once as a one-day
// race with the tactics: the strategy set-up, the strategic groups, the decisions and the team
// tactics. Each run prints a digest of the riders' places along the way, so that a change
// meant to make the race faster can show it rides the same race.
#include "DatabaseText.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "manager/results/BonusSprint.h"
#include "race/server/Cyclist.h"
#include "race/server/NormalRace.h"
#include "race/tactics/Tactics.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"
#include "stage/testkit/RacePath.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

constexpr float BENCH_STEP = 0.02f;
constexpr float BENCH_LENGTH = 20000.0f;
constexpr double BENCH_GOAL = 500.0;
constexpr int GAME_MODE_CAREER = 1;
constexpr int GAME_MODE_CLASSIC = 3;

// Steps between two samples of the digest.
constexpr int DIGEST_PERIOD = 250;

// FNV-1a over the bytes of every rider's place, line and speed.
void fnFoldDigest(IRS2_CNormalRace& _roRace, std::uint64_t* _puDigest)
{
    const IRS2_CAbstractCyclistManager& roManager = _roRace.m_fn_roGetNormalCyclistManager();
    for (int i = 0; i < roManager.m_fn_iGetNumCyclists(); ++i)
    {
        const IRS2_CAbstractCyclist* poCyclist = roManager.m_fn_poGetManagedCyclist(i);
        const float afValues[3] = {poCyclist->m_fn_fGetSplinePosition(), poCyclist->m_fn_fGetSplineActorLine(),
                                   poCyclist->m_fn_fGetSplineActorSpeed()};
        unsigned char acBytes[sizeof(afValues)];
        std::memcpy(acBytes, afValues, sizeof(afValues));
        for (unsigned char c : acBytes)
            *_puDigest = (*_puDigest ^ c) * 1099511628211ull;
    }
}

// The world and the game's answers the race asks for.
class CBenchGame
{
public:
    CBenchGame() : m_oDatabase(nullptr)
    {
        std::string strError;
        m_bRead = Vzdb_fnReadFolder(VZV_BENCH_RACE_WORLD, m_oDatabase, &strError);
        if (!m_bRead)
            std::fprintf(stderr, "the bench world does not read: %s\n", strError.c_str());
        m_oDatabaseSlot.m_fn_vSetDelegate(this, &CBenchGame::m_fn_poAnswerDatabase);
        Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oDatabaseSlot);
        m_oGameModeSlot.m_fn_vSetDelegate(this, &CBenchGame::m_fn_iAnswerGameMode);
        Reg_fnConnect(fn_poEvent_GetGameMode(), &m_oGameModeSlot);
        m_oSprintTypeSlot.m_fn_vSetDelegate(this, &CBenchGame::m_fn_iAnswerSprintType);
        Reg_fnConnect(fn_poEvent_GetSprintTypeByName(), &m_oSprintTypeSlot);
        std::filesystem::create_directories("Classifications");
        std::ofstream("Classifications/bench.xml")
            << "<classifications><sprint_type type=\"finish_flat\"><sprint_bonus source_in=\"STAGE\" type_in=\"TIME\" "
               "source_out=\"STAGE\" type_out=\"TIME\"><b bonus=\"10\"/><b bonus=\"6\"/><b bonus=\"4\"/></sprint_bonus>"
               "</sprint_type></classifications>\n";
        m_oSprintBonus.m_fn_vLoadFile(1, "bench.xml");
    }
    bool m_bRead = false;
    int m_iGameMode = GAME_MODE_CAREER;
    GM2_CBonusSprint m_oSprintBonus;

private:
    DBS_CDatabaseData* m_fn_poAnswerDatabase() { return &m_oDatabase; }
    int m_fn_iAnswerGameMode() { return m_iGameMode; }
    int m_fn_iAnswerSprintType(const char* _szName)
    {
        if (!_szName || !m_oDatabase.GetTable(STA_type_sprint_vab5))
            return 0;
        const int iKey = m_oDatabase.Join(STA_type_sprint_vab5_gene_sz_name)->szFind(EROW_Key, _szName, 0);
        return iKey > 0 ? iKey : 0;
    }

    DBS_CDatabaseData m_oDatabase;
    GM2_CGameManager_Common m_oCommon;
    Reg_CSlot<DBS_CDatabaseData*()> m_oDatabaseSlot;
    Reg_CSlot<int()> m_oGameModeSlot;
    Reg_CSlot<int(const char*)> m_oSprintTypeSlot;
};

void fnRunLiveRace(benchmark::State& _roState, bool _bTactics)
{
    CBenchGame oGame;
    if (!oGame.m_bRead)
    {
        _roState.SkipWithError("no bench world");
        return;
    }
    // The tactics' strategy sets a race up as a one-day race only.
    if (_bTactics)
    {
        oGame.m_iGameMode = GAME_MODE_CLASSIC;
        IRS2_fnRegisterTactics();
    }
    CTestRoute oRoute;
    oRoute.m_fLength = BENCH_LENGTH;
    oRoute.m_vecSprints = {{"finish_flatstage", "", BENCH_LENGTH}};
    Scene_TPointer<CStageData> spStage = StageTestkit_fnBuildStage(oRoute);
    double dRaceSeconds = 0.0;
    double dCpuSeconds = 0.0;
    int iNumRiders = 0;
    for (auto _ : _roState)
    {
        _roState.PauseTiming();
        fn_poGetRandom()->m_fn_vSetSeed(500);
        auto poSpline = std::make_unique<CRaceSpline>(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        IRS2_SRaceArguments oArguments;
        oArguments.m_poSpline = poSpline.get();
        oArguments.m_poStage = spStage.get();
        oArguments.m_poSprintBonus = &oGame.m_oSprintBonus;
        oArguments.m_iStageID = 1;
        auto poRace = std::make_unique<IRS2_CNormalRace>(oArguments);
        iNumRiders = poRace->m_fn_roGetNormalCyclistManager().m_fn_iGetNumCyclists();
        poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        const float fStartClock = poRace->m_fn_fGetRaceClock();
        _roState.ResumeTiming();
        const std::clock_t iCpuStart = std::clock();
        std::uint64_t uDigest = 14695981039346656037ull;
        for (int iStep = 0; poRace->m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped; ++iStep)
        {
            poRace->m_fn_vOnFrame(BENCH_STEP);
            if (iStep % DIGEST_PERIOD == 0)
                fnFoldDigest(*poRace, &uDigest);
        }
        dCpuSeconds += static_cast<double>(std::clock() - iCpuStart) / CLOCKS_PER_SEC;
        _roState.PauseTiming();
        dRaceSeconds += static_cast<double>(poRace->m_fn_fGetRaceClock() - fStartClock);
        std::printf("%s: race clock %.3f s, digest %016llx\n", _bTactics ? "tactics" : "bare",
                    static_cast<double>(poRace->m_fn_fGetRaceClock() - fStartClock), static_cast<unsigned long long>(uDigest));
        poRace.reset();
        _roState.ResumeTiming();
    }
    _roState.counters["race_s_per_wall_s"] = benchmark::Counter(dRaceSeconds, benchmark::Counter::kIsRate);
    _roState.counters["race_s_per_cpu_s"] = dCpuSeconds > 0.0 ? dRaceSeconds / dCpuSeconds : 0.0;
    _roState.counters["goal"] = BENCH_GOAL;
    _roState.counters["riders"] = iNumRiders;
    if (_bTactics)
        IRS2_fnUnregisterTactics();
}

void BM_NormalRaceLive(benchmark::State& _roState)
{
    fnRunLiveRace(_roState, false);
}

void BM_NormalRaceLiveTactics(benchmark::State& _roState)
{
    fnRunLiveRace(_roState, true);
}

} // namespace

BENCHMARK(BM_NormalRaceLive)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_NormalRaceLiveTactics)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
