// A live road race of 200 riders (25 teams of 8 of the profiles world) on a flat 20000-unit
// synthetic route whose finish lies 70 units before its end, run headless from the start to
// Stopped in fixed steps on one core: how many seconds of race clock one second of
// the wall clock simulates (goal: 500).
// The same per second of the process's CPU time is reported beside it: on a shared machine the
// wall clock also counts the time others take. The race runs once bare and once as a one-day
// race with the tactics: the strategy set-up, the strategic groups, the decisions and the team
// tactics. A third run is a middle stage of the world's stage race, raced with all of the AI:
// its riders hold the race's classifications, so the stage strategies give them their
// stage-race roles and they decide by the stage-race tables, on a mountain road with an
// intermediate sprint and a summit. Each run prints a digest of the riders' places along the
// way, so that a change meant to make the race faster can show it rides the same race.
// Beside the live races: the race client's pre-race build of its 200 riders and 25 teams, and
// its group formation per frame against its whole frame update.
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "scene/Point3.h"
#include "manager/base/GameManager_Common.h"
#include "rules/BonusSprint.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/GameWorld.h"
#include "raceclient/race/RaceAbstract.h"
#include "framework/GFDictionaries.h"
#include "signals/FrameworkSignals.h"
#include "scene/Camera.h"
#include "scene/Culler.h"
#include "scene/Node.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/kinds/NormalRace.h"
#include "race/tactics/common/RulesContainer.h"
#include "race/tactics/Tactics.h"
#include "support/LiveRace.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"
#include "stage/testkit/RacePath.h"
#include "natives/manager/TestGame.h"
#include "natives/raceclient/ClientLibrary.h"
#include "raceclient/riders/Group.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/vm/ExternalFunction.h"
#include "script/vm/Memory.h"
#include "script/vm/Parser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The steps the races are run in, in milliseconds: the framework's own fixed step (0.02 s) and
// the step the game sets for itself (0.1 s), which is the one a player's race runs in.
constexpr int FRAMEWORK_STEP_MS = 20;
constexpr int GAME_STEP_MS = 100;
constexpr float BENCH_LENGTH = 20000.0f;
constexpr double BENCH_GOAL = 500.0;
constexpr int GAME_MODE_CLASSIC = 3;
// The world's stage race's third stage, a mountain stage: its classifications stand as before
// that stage.
constexpr int BENCH_TOUR_STAGE = 3;
// The road after the finish line: the riders who have finished roll on there, as on a real
// stage's run-out (with the line at the very end of the road, the riders just before it would
// be sent to the end of their race before crossing it).
constexpr float BENCH_RUN_OUT = 70.0f;

// Race-clock milliseconds between two samples of the digest (250 steps of the framework's step).
constexpr int DIGEST_PERIOD_MS = 5000;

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

enum class ELiveRace
{
    Bare,
    OneDay,
    StageRace,
};

const char* fnRaceName(ELiveRace _eRace)
{
    switch (_eRace)
    {
    case ELiveRace::Bare:
        return "bare";
    case ELiveRace::OneDay:
        return "tactics";
    case ELiveRace::StageRace:
        return "stage race";
    }
    return "";
}

// The stage race's road, 20000 units: 60 km flat with an intermediate sprint, a 20 km climb at
// 6 % to a first-category summit and its descent, 70 km flat with a second sprint, then 30 km
// at 5 % to the finish, 700 m before the end of the road.
CTestRoute fnStageRaceRoute()
{
    CTestRoute oRoute;
    oRoute.m_fLength = BENCH_LENGTH;
    oRoute.m_vecSlopes = {{6000.0f, 0.0f}, {2000.0f, 0.06f}, {2000.0f, -0.06f}, {7000.0f, 0.0f}, {3000.0f, 0.05f}};
    oRoute.m_vecSprints = {{"sprint_bonif", "", 4000.0f},
                           {"mountain_1", "", 8000.0f},
                           {"sprint_bonif", "", 14000.0f},
                           {"finish_mountainstage", "", BENCH_LENGTH - BENCH_RUN_OUT}};
    return oRoute;
}

// The game manager's answers that make the riders differ on race day, as a game with every
// rider in neutral form gives them: a rendement of 100 and the effective value the raw one
// scaled by it (at most 100). Without them every characteristic of the day reads 0, and the
// stage strategies, which rank the riders by them, would see a field of equals.
class CBenchRaceDayRatings
{
public:
    CBenchRaceDayRatings()
    {
        m_oHomeSlot.m_fn_vSetDelegate(this, &CBenchRaceDayRatings::m_fn_fHomeBonus);
        Reg_fnConnect(fn_poEvent_GetHomeBonus(), &m_oHomeSlot);
        m_oRendementSlot.m_fn_vSetDelegate(this, &CBenchRaceDayRatings::m_fn_fRendement);
        Reg_fnConnect(fn_poEvent_GetCyclistRendement(), &m_oRendementSlot);
        m_oEffectiveSlot.m_fn_vSetDelegate(this, &CBenchRaceDayRatings::m_fn_fEffective);
        Reg_fnConnect(fn_poEvent_GetEffectiveCarac(), &m_oEffectiveSlot);
    }

private:
    float m_fn_fHomeBonus(DBS_CDatabaseData*, int, int) { return 0.0f; }
    float m_fn_fRendement(DBS_CDatabaseData*, int, int, float, float) { return 100.0f; }
    float m_fn_fEffective(float _fValue, float _fRendement) { return std::min(_fValue * _fRendement / 100.0f, 100.0f); }

    Reg_CSlot<float(DBS_CDatabaseData*, int, int)> m_oHomeSlot;
    Reg_CSlot<float(DBS_CDatabaseData*, int, int, float, float)> m_oRendementSlot;
    Reg_CSlot<float(float, float)> m_oEffectiveSlot;
};

// The riders holding a stage-race role of the general classification's defence (the leader
// defending his place or the team's), as the stage strategies gave them.
int fnCountClassificationLeaders(IRS2_CNormalRace& _roRace)
{
    const IRS2_CAbstractCyclistManager& roManager = _roRace.m_fn_roGetNormalCyclistManager();
    const int iMask = (1 << eRaceLeaderType_LDEO) | (1 << eRaceLeaderType_LTEM);
    int n = 0;
    for (int i = 0; i < roManager.m_fn_iGetNumCyclists(); ++i)
        n += (roManager.m_fn_poGetManagedCyclist(i)->m_fn_iGetLeaderTypeMask() & iMask) != 0;
    return n;
}

void fnRunLiveRace(benchmark::State& _roState, ELiveRace _eRace)
{
    const int iStepMs = static_cast<int>(_roState.range(0));
    const float fStep = static_cast<float>(iStepMs) / 1000.0f;
    const int iDigestPeriod = DIGEST_PERIOD_MS / iStepMs;
    CBenchReports oReports;
    CBenchGame oGame;
    if (!oGame.m_bRead)
    {
        _roState.SkipWithError("no bench world");
        return;
    }
    std::unique_ptr<CBenchRaceDayRatings> poRatings;
    // The tactics' strategy sets a race up as a one-day race only in a classic game; in a career
    // game the world's stage race is a stage race.
    if (_eRace == ELiveRace::OneDay)
        oGame.m_iGameMode = GAME_MODE_CLASSIC;
    if (_eRace == ELiveRace::StageRace)
        poRatings = std::make_unique<CBenchRaceDayRatings>();
    if (_eRace != ELiveRace::Bare)
        IRS2_fnRegisterTactics();
    CTestRoute oRoute;
    if (_eRace == ELiveRace::StageRace)
        oRoute = fnStageRaceRoute();
    else
    {
        oRoute.m_fLength = BENCH_LENGTH;
        oRoute.m_vecSprints = {{"finish_flatstage", "", BENCH_LENGTH - BENCH_RUN_OUT}};
    }
    Scene_TPointer<CStageData> spStage = StageTestkit_fnBuildStage(oRoute);
    double dRaceSeconds = 0.0;
    double dCpuSeconds = 0.0;
    int iNumRiders = 0;
    int iNumLeaders = 0;
    bool bStageRace = true;
    for (auto _ : _roState)
    {
        _roState.PauseTiming();
        // Both generators a race draws from start afresh (the program-wide one and the C-style
        // sequence of the team tactics' protectors), so that a race's digest does not depend on
        // the races run before it in the process.
        fn_poGetRandom()->m_fn_vSetSeed(500);
        Basic_fnSRand(1);
        auto poSpline = std::make_unique<CRaceSpline>(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        IRS2_SRaceArguments oArguments;
        oArguments.m_poSpline = poSpline.get();
        oArguments.m_poStage = spStage.get();
        if (_eRace == ELiveRace::StageRace)
        {
            oArguments.m_poSprintBonus = &oGame.m_oTourSprintBonus;
            oArguments.m_iStageID = BENCH_TOUR_STAGE;
        }
        else
        {
            oArguments.m_poSprintBonus = &oGame.m_oSprintBonus;
            oArguments.m_iStageID = 1;
        }
        auto poRace = std::make_unique<IRS2_CNormalRace>(oArguments);
        iNumRiders = poRace->m_fn_roGetNormalCyclistManager().m_fn_iGetNumCyclists();
        if (_eRace == ELiveRace::StageRace)
            bStageRace = bStageRace && poRace->m_fn_iGetRaceRuleType() == eAIRuleType_Race_Tour;
        poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        const float fStartClock = poRace->m_fn_fGetRaceClock();
        _roState.ResumeTiming();
        const std::clock_t iCpuStart = std::clock();
        std::uint64_t uDigest = 14695981039346656037ull;
        for (int iStep = 0; poRace->m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped; ++iStep)
        {
            poRace->m_fn_vOnFrame(fStep);
            if (iStep % iDigestPeriod == 0)
                fnFoldDigest(*poRace, &uDigest);
            // The roles as the stage strategies gave them at the start.
            if (iStep == 0)
                iNumLeaders = fnCountClassificationLeaders(*poRace);
        }
        const double dCpu = static_cast<double>(std::clock() - iCpuStart) / CLOCKS_PER_SEC;
        dCpuSeconds += dCpu;
        _roState.PauseTiming();
        const double dRace = static_cast<double>(poRace->m_fn_fGetRaceClock() - fStartClock);
        dRaceSeconds += dRace;
        std::printf("%s, steps of %d ms: race clock %.3f s, cpu %.1f s, digest %016llx\n", fnRaceName(_eRace), iStepMs,
                    dRace, dCpu, static_cast<unsigned long long>(uDigest));
        poRace.reset();
        _roState.ResumeTiming();
    }
    _roState.counters["race_s_per_wall_s"] = benchmark::Counter(dRaceSeconds, benchmark::Counter::kIsRate);
    _roState.counters["race_s_per_cpu_s"] = dCpuSeconds > 0.0 ? dRaceSeconds / dCpuSeconds : 0.0;
    _roState.counters["goal"] = BENCH_GOAL;
    _roState.counters["riders"] = iNumRiders;
    _roState.counters["reports"] = oReports.m_iCount;
    oReports.m_fn_vPrint(fnRaceName(_eRace));
    if (_eRace == ELiveRace::StageRace)
        _roState.counters["gc_leaders"] = iNumLeaders;
    if (_eRace != ELiveRace::Bare)
        IRS2_fnUnregisterTactics();
    if (!bStageRace)
        _roState.SkipWithError("the bench world's stage is not set up as a stage of a stage race");
}

// The draw calls a root of the race world hands the renderer from a camera: its visible
// geometry.
int fnCountDraws(const Scene_CCamera& _roCamera, Scene_CNode* _poRoot)
{
    if (_poRoot == nullptr)
        return 0;
    Scene_CCuller oCuller(_roCamera);
    oCuller.Process(*_poRoot);
    return static_cast<int>(oCuller.GetVisible().size());
}

// The bare road race of 200 riders in the game's 0.1 s steps with a race client of the same
// process drawn at 30 frames a second, without drawing: the CPU time of the client's frame
// update (riders smoothed, placed on the road and posed, vehicles, world) against the server's
// tick, measured in the same run, and the draw calls of each root of the race world seen from a
// camera following the head of the race (the race kit's models, read from the run folder). The
// client reads the same world as its client database.
void BM_RaceClientFrame(benchmark::State& _roState)
{
    constexpr float fStep = static_cast<float>(GAME_STEP_MS) / 1000.0f;
    constexpr int iFramesPerStep = 3;
    CBenchReports oReports;
    CBenchGame oGame;
    if (!oGame.m_bRead)
    {
        _roState.SkipWithError("no bench world");
        return;
    }
    CTestRoute oRoute;
    oRoute.m_fLength = BENCH_LENGTH;
    oRoute.m_vecSprints = {{"finish_flatstage", "", BENCH_LENGTH - BENCH_RUN_OUT}};
    Scene_TPointer<CStageData> spStage = StageTestkit_fnBuildStage(oRoute);
    // The race kit's files are named from the run folder, as the game runs.
    const std::filesystem::path oWorkingFolder = std::filesystem::current_path();
    std::error_code oError;
    std::filesystem::current_path(VZV_GAME_DIR, oError);
    GFDictionaries oDictionaries;
    CBenchGameWorld oWorld;
    static const char* const s_aszRoots[] = {"cyclistroot", "wheelroot", "selectionroot", "vehiclesroot"};
    double adDraws[std::size(s_aszRoots)] = {};
    long lNumCounted = 0;
    double dClientCpu = 0.0;
    double dServerCpu = 0.0;
    long lNumFrames = 0;
    long lNumTicks = 0;
    int iNumRiders = 0;
    for (auto _ : _roState)
    {
        _roState.PauseTiming();
        auto poSpline = std::make_unique<CRaceSpline>(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        auto poPair = std::make_unique<CBenchLiveRacePair>(oGame, oWorld, *spStage, *poSpline, _roState.range(0) != 0, false);
        IRS2_CNormalRace* poRace = poPair->m_poRace.get();
        IRC2_CRace_Abstract* poClient = poPair->m_poClient.get();
        iNumRiders = poClient->m_fn_iGetNumCyclists();
        poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        _roState.ResumeTiming();
        while (poRace->m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped)
        {
            const std::clock_t iServerStart = std::clock();
            poRace->m_fn_vOnFrame(fStep);
            if (const IRC2_CCyclist* poHead = poClient->m_fn_roGetPeloton().m_fn_poGetFirstCyclist())
                oWorld.m_fn_vFollow(poHead->m_fn_roGetWorldPosition());
            const std::clock_t iClientStart = std::clock();
            for (int f = 0; f < iFramesPerStep; ++f)
                poClient->m_fn_iOnFrame(fStep / static_cast<float>(iFramesPerStep));
            const std::clock_t iEnd = std::clock();
            Scene_CNode* poWorldRoot = poClient->m_fn_roGetWorld().m_fn_spGetWorldRootNode();
            for (std::size_t r = 0; r < std::size(s_aszRoots) && poWorldRoot; ++r)
            {
                Scene_CObject* poRoot = poWorldRoot->GetObjectByName(s_aszRoots[r]);
                adDraws[r] += fnCountDraws(oWorld.m_fn_roGetCamera(), poRoot ? poRoot->AsNode() : nullptr);
            }
            ++lNumCounted;
            dServerCpu += static_cast<double>(iClientStart - iServerStart) / CLOCKS_PER_SEC;
            dClientCpu += static_cast<double>(iEnd - iClientStart) / CLOCKS_PER_SEC;
            ++lNumTicks;
            lNumFrames += iFramesPerStep;
        }
        _roState.PauseTiming();
        poPair.reset();
        _roState.ResumeTiming();
    }
    _roState.counters["client_us_per_frame"] = lNumFrames > 0 ? 1e6 * dClientCpu / static_cast<double>(lNumFrames) : 0.0;
    _roState.counters["server_us_per_tick"] = lNumTicks > 0 ? 1e6 * dServerCpu / static_cast<double>(lNumTicks) : 0.0;
    _roState.counters["riders"] = iNumRiders;
    for (std::size_t r = 0; r < std::size(s_aszRoots); ++r)
        _roState.counters[std::string("draws_") + s_aszRoots[r]] =
            lNumCounted > 0 ? adDraws[r] / static_cast<double>(lNumCounted) : 0.0;
    _roState.counters["reports"] = oReports.m_iCount;
    oReports.m_fn_vPrint("client");
    std::filesystem::current_path(oWorkingFolder, oError);
}

// A race server of the same process that the client benchmarks do without.
class CBenchNoServer : public InRacePacket_CLocalServer
{
public:
    void m_fn_vSetLocalClient(InRacePacket_CLocalLink*) override {}
};

// The bench world's start list: its first 25 teams and their riders, in team order.
void fnSetBenchStartList(DBS_CDatabaseData& _roDatabase)
{
    constexpr int iNumTeams = 25;
    DBS_CAccessor oTeamKey(&_roDatabase, DYN_team_IDteam);
    DBS_CAccessor oTeamIndex(&_roDatabase, DYN_team_prerace_i_team);
    for (int i = 0, n = oTeamKey.GetNumRows(); i < n; ++i)
    {
        const int iTeam = oTeamKey.iGet(EROW_Index, i);
        oTeamIndex.iSet(EROW_Index, i, iTeam >= 1 && iTeam <= iNumTeams ? iTeam - 1 : -1);
    }
    DBS_CAccessor oTeam(&_roDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oIndex(&_roDatabase, DYN_cyclist_prerace_i_cyclist);
    int iNext = 0;
    for (int iTeam = 1; iTeam <= iNumTeams; ++iTeam)
        for (int i = 0, n = oTeam.GetNumRows(); i < n; ++i)
            if (oTeam.iGet(EROW_Index, i) == iTeam)
                oIndex.iSet(EROW_Index, i, iNext < IRC2_CRace_Abstract::s_iMaxCyclists ? iNext++ : -1);
}

// The client race of the bench world's 200 riders without a race server, its riders spread
// along the road in groups of 1 to 40 riders.
struct CBenchClient
{
    CBenchClient()
    {
        fn_poGetRandom()->m_fn_vSetSeed(500);
        Basic_fnSRand(1);
        IRC2_fnGetClientContext().m_fn_vReset();
        CTestRoute oRoute;
        oRoute.m_fLength = BENCH_LENGTH;
        oRoute.m_vecSprints = {{"finish_flatstage", "", BENCH_LENGTH - BENCH_RUN_OUT}};
        m_spStage = StageTestkit_fnBuildStage(oRoute);
        m_poSpline = std::make_unique<CRaceSpline>(*m_spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        fnSetBenchStartList(*RegFire0(fn_poEvent_GetDatabase()));
        IRC2_SRaceArguments oArguments;
        oArguments.m_poGameWorld = &m_oWorld;
        oArguments.m_poStage = m_spStage.get();
        oArguments.m_poSpline = m_poSpline.get();
        oArguments.m_iStageID = 1;
        oArguments.m_poLocalServer = &m_oServer;
        oArguments.m_usServerPort = 0;
        oArguments.m_usClientPort = 0;
        m_poClient = std::make_unique<IRC2_CRace_Abstract>(oArguments);
        const int aiSizes[] = {2, 1, 5, 40, 12, 3, 30, 8, 1, 20};
        float fPosition = 10000.0f;
        for (int i = 0, iGroup = 0, iLeft = aiSizes[0]; i < m_poClient->m_fn_iGetNumCyclists(); ++i, --iLeft)
        {
            if (iLeft == 0)
            {
                fPosition -= 30.0f;
                iLeft = aiSizes[++iGroup % 10];
            }
            fPosition -= 1.5f;
            m_poClient->m_fn_poGetCyclist(i)->m_fn_vSetDisplayed(eSplineActorValue_Position, fPosition);
        }
    }

    Scene_TPointer<CStageData> m_spStage;
    std::unique_ptr<CRaceSpline> m_poSpline;
    CBenchGameWorld m_oWorld;
    CBenchNoServer m_oServer;
    CBenchClientDatabase m_oClientDatabase{RegFire0(fn_poEvent_GetDatabase())};
    std::unique_ptr<IRC2_CRace_Abstract> m_poClient;
};

// The client's riders, by argument: 0 the pre-race build of the 200 riders of 25 teams (the
// jersey holders first, as the construction makes them; no texture composition), 1 the
// riders' order and groups once per frame, 2 the whole frame update of the client beside it
// (which forms them too).
void BM_ClientRiders(benchmark::State& _roState)
{
    CBenchReports oReports;
    CBenchGame oGame;
    if (!oGame.m_bRead)
    {
        _roState.SkipWithError("no bench world");
        return;
    }
    CBenchClient oBench;
    IRC2_CRace_Abstract& roClient = *oBench.m_poClient;
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
    const char* const aszLabels[] = {"pre-race build", "group formation", "frame update"};
    _roState.SetLabel(aszLabels[_roState.range(0)]);
    for (auto _ : _roState)
    {
        switch (_roState.range(0))
        {
        case 0:
            roClient.m_fn_vInitJerseyHolders(poDatabase);
            roClient.m_fn_vInitPreRaceData(poDatabase);
            break;
        case 1: roClient.m_fn_vFormGroups(); break;
        default: roClient.m_fn_iOnFrame(1.0f / 30.0f); break;
        }
    }
    _roState.counters["riders"] = roClient.m_fn_iGetNumCyclists();
    _roState.counters["teams"] = roClient.m_fn_iGetNumTeams();
    _roState.counters["groups"] = roClient.m_fn_roGetPeloton().m_fn_iGetNumGroups();
    _roState.counters["reports"] = oReports.m_iCount;
}

// A script frame of the race screens: ten values of each of the 200 riders read through the
// race client's natives by a compiled script (argument 0), beside the same reads in C++ (1).
const char* const g_szClientFrameScript = R"(
extern func i32x IRC_GetNbCyclists();
extern func i32x IRC_GetCyclistIDFromIndex(i32x cyclist);
extern func i32x IRC_GetCyclistIndexInTeam(i32x cyclist);
extern func i32x IRC_GetGroupFromCyclistIndex(i32x cyclist);
extern func i32x IRC_GetCyclistSpeedValue(i32x cyclist);
extern func i32x IRC_GetCyclistHRValue(i32x cyclist);
extern func i32x IRC_GetCyclistNumSupplies(i32x cyclist);
extern func i32x IRC_GetCyclistHandicap(i32x cyclist);
extern func i32x IRC_GetCyclistSensation(i32x cyclist);
extern func i32x IRC_GetCyclistAction(i32x cyclist);
extern func i32x IRC_IsCyclistRunning(i32x cyclist);
export func i32x frame()
{
    var i32x i;
    var i32x n;
    var i32x sum;
    n = IRC_GetNbCyclists();
    i = 0;
    sum = 0;
    while (i < n)
    {
        sum = sum + IRC_GetCyclistIDFromIndex(i) + IRC_GetCyclistIndexInTeam(i) + IRC_GetGroupFromCyclistIndex(i)
            + IRC_GetCyclistSpeedValue(i) + IRC_GetCyclistHRValue(i) + IRC_GetCyclistNumSupplies(i)
            + IRC_GetCyclistHandicap(i) + IRC_GetCyclistSensation(i) + IRC_GetCyclistAction(i) + IRC_IsCyclistRunning(i);
        i = i + 1;
    }
    return sum;
}
)";

void BM_ClientNativesFrame(benchmark::State& _roState)
{
    CBenchReports oReports;
    CBenchGame oGame;
    if (!oGame.m_bRead)
    {
        _roState.SkipWithError("no bench world");
        return;
    }
    CBenchClient oBench;
    IRC2_CRace_Abstract& roClient = *oBench.m_poClient;
    roClient.m_fn_vFormGroups();
    CTestGame oScriptGame;
    oScriptGame.m_poRaceClient = &roClient;
    InRaceClient_Library oLibrary(nullptr);
    oLibrary.m_fn_vSetGame(&oScriptGame);
    VM_CParser oParser;
    VM_CMemory oMemory(&oParser, 1024);
    VM_SCompileSettings oSettings;
    oSettings.m_uiCodeSize = 0x4000;
    oSettings.m_uiHeapSize = 0x400;
    VM_CMemory oProgram(&oParser, oSettings.m_uiCodeSize, oSettings.m_uiHeapSize);
    if (VM_CScriptCompiler::s_fn_eCompileText(&oParser, oSettings, &oProgram, "frame.cn", g_szClientFrameScript) != VM_eCompile_Ok ||
        oProgram.Save("frame.cno", 0) != 0 || oMemory.Load("frame.cno") != VM_LOAD_OK)
    {
        _roState.SkipWithError("the frame script does not compile");
        return;
    }
    for (int i = 0; i < oMemory.GetNumExternalFunctions(); ++i)
        if (const VM_SNative* poNative = VM_fnFindNative(InRaceClient_Library::s_fn_aoGetNatives(), oMemory.GetExternalFunction(i)->GetName()))
            oMemory.LinkNative(&oLibrary, *poNative);
    _roState.SetLabel(_roState.range(0) == 0 ? "script" : "C++");
    std::int64_t iSum = 0;
    for (auto _ : _roState)
    {
        if (_roState.range(0) == 0)
        {
            Net_CArgument oResult;
            oMemory.CallFunction("frame", 0, nullptr, &oResult);
            iSum += oResult.m_i32Value;
            continue;
        }
        for (int i = 0; i < roClient.m_fn_iGetNumCyclists(); ++i)
        {
            const IRC2_CCyclist& roRider = *roClient.m_fn_poGetCyclist(i);
            const IRC2_CGroup* poGroup = roRider.m_fn_poGetGroup();
            const int iState = roRider.m_fn_iGetAIAction();
            iSum += roRider.m_fn_iGetID() + roRider.m_fn_iGetIndexInTeam() + (poGroup != nullptr ? poGroup->m_fn_iGetNumber() : 0) +
                    static_cast<int>(roRider.m_fn_fGetDisplayedSpeed() * 3.6f) + static_cast<int>(roRider.m_fn_fGetHRValue()) +
                    roRider.m_fn_iGetNumSupplies() + roRider.m_fn_bGetHandicap() + roRider.m_fn_iGetSensation() +
                    roRider.m_fn_iGetNetAction() + (iState == 19 || iState == 21 ? 0 : 1);
        }
    }
    benchmark::DoNotOptimize(iSum);
    _roState.counters["riders"] = roClient.m_fn_iGetNumCyclists();
    _roState.counters["reports"] = oReports.m_iCount;
}

void BM_NormalRaceLive(benchmark::State& _roState)
{
    fnRunLiveRace(_roState, ELiveRace::Bare);
}

void BM_NormalRaceLiveTactics(benchmark::State& _roState)
{
    fnRunLiveRace(_roState, ELiveRace::OneDay);
}

void BM_StageRaceLiveTactics(benchmark::State& _roState)
{
    fnRunLiveRace(_roState, ELiveRace::StageRace);
}

} // namespace

BENCHMARK(BM_NormalRaceLive)->Arg(FRAMEWORK_STEP_MS)->Arg(GAME_STEP_MS)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RaceClientFrame)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ClientNativesFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClientRiders)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NormalRaceLiveTactics)
    ->Arg(FRAMEWORK_STEP_MS)
    ->Arg(GAME_STEP_MS)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_StageRaceLiveTactics)
    ->Arg(FRAMEWORK_STEP_MS)
    ->Arg(GAME_STEP_MS)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
