// Whole one-day races run headless with the tactics registered, on flat, hilly and mountain
// paths: every race ends with every starter arrived once or withdrawn, and the tactics raise no
// assertion report. In the full run (a field
// of 160 on 6000-unit paths, ten seeds each) the races must also look like one-day races:
// riders attack in every race, the flat races mostly go to the best sprinters and the mountain
// races to the best climbers. The quick run keeps one race of 40 riders per relief on 2000 units.
// Every race is run in the framework's fixed step and in the game's own, longer one.
#include "TacticsTestSupport.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "rules/checkpoints/SprintList.h"
#include "race/server/kinds/NormalRace.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int PLAUSIBILITY_GAME_MODE_CLASSIC = 3;
// Frames of the fixed step after which a race that has not stopped counts as hung.
constexpr int MAX_FRAMES = 1000000;
// The riders' actions are sampled every this many seconds of race clock.
constexpr double SAMPLE_PERIOD = 0.5;
// How many of the best of a speciality count as favourites.
constexpr int NUM_FAVOURITES = 10;

// The two builds name their tests apart: CTest gives a label to every test of a name.
#ifdef CLASSIC_PLAUSIBILITY_FULL
#define CLASSIC_RACES ClassicRacePlausibility
constexpr const char* WORLD = RACE_FIELD_DB;
constexpr float PATH_LENGTH = 6000.0f;
constexpr int NUM_SEEDS = 10;
constexpr bool FULL_RUN = true;
#else
#define CLASSIC_RACES ClassicRaceSmoke
constexpr const char* WORLD = CLASSIC_SMALL_DB;
constexpr float PATH_LENGTH = 2000.0f;
constexpr int NUM_SEEDS = 1;
constexpr bool FULL_RUN = false;
#endif

// The profiles worlds hold a flat stage (1), a hilly one (2) and a mountain one (3); in the
// one-day game mode each is raced as a one-day race.
enum EStage
{
    STAGE_FLAT = 1,
    STAGE_HILL = 2,
    STAGE_MOUNTAIN = 3,
};

CTestRoute fnRouteOf(int _iStage)
{
    switch (_iStage)
    {
    case STAGE_HILL: return fnTacticsProfileRoute(eTacticsProfile_Hill, PATH_LENGTH);
    case STAGE_MOUNTAIN: return fnTacticsProfileRoute(eTacticsProfile_Mountain, PATH_LENGTH);
    default: return fnTacticsProfileRoute(eTacticsProfile_Flat, PATH_LENGTH);
    }
}

struct SRaceOutcome
{
    bool m_bStopped = false;
    int m_iNumStarters = 0;
    // Starters neither arrived once nor withdrawn.
    std::vector<int> m_vecUnaccounted;
    // Samples in which some rider rode an attack or a counter-attack.
    int m_iAttackSamples = 0;
    std::set<int> m_setTactics;
    int m_iWinner = -1;
    // The winner's place among the starters by sprint and by mountain characteristic (0 the best).
    int m_iWinnerSprintRank = -1;
    int m_iWinnerClimbRank = -1;
    // The assertion reports the tactics raised.
    std::vector<std::string> m_vecTacticsReports;
};

// Runs a one-day race of a stage of the world on its path with the tactics as the game
// registers them, to its end.
SRaceOutcome fnRunRace(int _iStage, int _iSeed, float _fStep)
{
    const long iSampleFrames = std::lround(SAMPLE_PERIOD / _fStep);
    LogCapture oLog;
    CFixtureGame oWorld(WORLD);
    oWorld.m_fn_vSetGameMode(PLAUSIBILITY_GAME_MODE_CLASSIC);
    GM2_CGameManager_Common oCommon;
    CNeutralRaceDayRatings oRatings;
    CTestCourse oCourse = fnBuildCourse(fnRouteOf(_iStage));
    // The program's generator seeds from the seed with its low bit set, so seeds 2k and 2k + 1
    // draw alike: each seed of the run takes an odd seed of its own. The C-style generator is
    // seeded too, so that a race repeats whatever ran before it.
    fn_poGetRandom()->m_fn_vSetSeed(2 * _iSeed + 1);
    CRandom_fnSRand(_iSeed);
    IRS2_fnRegisterTactics();
    SRaceOutcome oOutcome;
    {
        IRS2_CNormalRace oRace(fnRaceArguments(_iStage, oCourse));
        EXPECT_EQ(oRace.m_fn_iGetRaceRuleType(), eAIRuleType_Race_Classic);
        IRS2_CAbstractCyclistManager& roManager = *oRace.m_fn_poGetCyclistManager();
        oOutcome.m_iNumStarters = roManager.m_fn_iGetNumCyclists();
        std::vector<IRS2_CAbstractCyclist*> vecStarters;
        std::map<int, float> mapSprint;
        std::map<int, float> mapMountain;
        for (int i = 0; i < oOutcome.m_iNumStarters; ++i)
        {
            IRS2_CAbstractCyclist* poRider = roManager.m_fn_poGetManagedCyclist(i);
            vecStarters.push_back(poRider);
            mapSprint[poRider->m_fn_iGetID()] = poRider->m_fn_roGetCharacs().m_fSprint;
            mapMountain[poRider->m_fn_iGetID()] = poRider->m_fn_roGetCharacs().m_fMountain;
        }

        oRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        for (int iFrame = 0; iFrame < MAX_FRAMES && oRace.m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped; ++iFrame)
        {
            oRace.m_fn_vOnFrame(_fStep);
            if (iFrame % iSampleFrames != 0)
                continue;
            bool bAttack = false;
            for (const IRS2_CAbstractCyclist* poRider : vecStarters)
            {
                const int eAction = poRider->m_fn_eGetAction();
                bAttack = bAttack || eAction == eAI_Action_Attack || eAction == eAI_Action_AttackCounter;
                oOutcome.m_setTactics.insert(poRider->m_fn_eGetTactic());
            }
            oOutcome.m_iAttackSamples += bAttack ? 1 : 0;
        }
        oOutcome.m_bStopped = oRace.m_fn_eGetRunningMode() == InRaceServer_C_eRunningMode_Stopped;

        oOutcome.m_vecUnaccounted = fnUnaccountedStarters(oRace, oOutcome.m_iNumStarters, oWorld.m_fn_roGetDatabase());
        const IRS2_CSprintList& roList = oRace.m_fn_roGetSprintList();
        const IRS2_CSprint* poArrival = roList.m_fn_poGetSprint(roList.m_fn_iGetNumSprints() - 1);
        if (poArrival->m_fn_iGetNumCyclistRecorded() > 0)
        {
            oOutcome.m_iWinner = poArrival->m_fn_iGetCyclistID(0);
            oOutcome.m_iWinnerSprintRank = fnRankInField(mapSprint, oOutcome.m_iWinner);
            oOutcome.m_iWinnerClimbRank = fnRankInField(mapMountain, oOutcome.m_iWinner);
        }
    }
    IRS2_fnUnregisterTactics();
    oOutcome.m_vecTacticsReports = fnTacticsReports(oLog.m_fn_strText());
    return oOutcome;
}

// Runs the seeds of a stage, checks that every race ends with every starter accounted for, and
// in the full run that riders attack in each; returns the outcomes.
std::vector<SRaceOutcome> fnRunSeeds(int _iStage, const char* _szRelief, float _fStep)
{
    std::vector<SRaceOutcome> vecOutcomes;
    for (int iSeed = 1; iSeed <= NUM_SEEDS; ++iSeed)
    {
        const SRaceOutcome oOutcome = fnRunRace(_iStage, iSeed, _fStep);
        std::printf("%s race, step %.2f s, seed %d: %d starters, winner %d (sprinter #%d, climber #%d), %d samples with an attack, %zu tactics seen\n",
                    _szRelief, _fStep, iSeed, oOutcome.m_iNumStarters, oOutcome.m_iWinner, oOutcome.m_iWinnerSprintRank + 1,
                    oOutcome.m_iWinnerClimbRank + 1, oOutcome.m_iAttackSamples, oOutcome.m_setTactics.size());
        EXPECT_GT(oOutcome.m_iNumStarters, 0) << _szRelief << " seed " << iSeed;
        EXPECT_TRUE(oOutcome.m_bStopped) << _szRelief << " seed " << iSeed;
        EXPECT_EQ(oOutcome.m_vecTacticsReports.size(), 0u)
            << _szRelief << " seed " << iSeed << ", first report: "
            << (oOutcome.m_vecTacticsReports.empty() ? std::string() : oOutcome.m_vecTacticsReports.front());
        EXPECT_TRUE(oOutcome.m_vecUnaccounted.empty())
            << _szRelief << " seed " << iSeed << ": " << oOutcome.m_vecUnaccounted.size() << " starters neither arrived once nor withdrawn";
        if (FULL_RUN)
        {
            EXPECT_GT(oOutcome.m_iAttackSamples, 0)
                << _szRelief << " seed " << iSeed << ": nobody attacked (" << oOutcome.m_setTactics.size()
                << " tactics seen; with the follow tactic alone the one-day rule tables are empty)";
        }
        vecOutcomes.push_back(oOutcome);
    }
    return vecOutcomes;
}

// How many races a favourite of a speciality won.
int fnWonByFavourites(const std::vector<SRaceOutcome>& _vecOutcomes, int SRaceOutcome::*_piRank)
{
    int n = 0;
    for (const SRaceOutcome& roOutcome : _vecOutcomes)
        n += roOutcome.*_piRank >= 0 && roOutcome.*_piRank < NUM_FAVOURITES ? 1 : 0;
    return n;
}

class CLASSIC_RACES : public ::testing::TestWithParam<float>
{
};

} // namespace

TEST_P(CLASSIC_RACES, FlatRaces)
{
    const std::vector<SRaceOutcome> vecOutcomes = fnRunSeeds(STAGE_FLAT, "flat", GetParam());
    if (FULL_RUN)
    {
        EXPECT_GE(2 * fnWonByFavourites(vecOutcomes, &SRaceOutcome::m_iWinnerSprintRank), NUM_SEEDS)
            << "a best sprinter won too few of the flat races";
    }
}

TEST_P(CLASSIC_RACES, HillRaces)
{
    fnRunSeeds(STAGE_HILL, "hill", GetParam());
}

TEST_P(CLASSIC_RACES, MountainRaces)
{
    const std::vector<SRaceOutcome> vecOutcomes = fnRunSeeds(STAGE_MOUNTAIN, "mountain", GetParam());
    if (FULL_RUN)
    {
        EXPECT_GE(2 * fnWonByFavourites(vecOutcomes, &SRaceOutcome::m_iWinnerClimbRank), NUM_SEEDS)
            << "a best climber won too few of the mountain races";
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, CLASSIC_RACES, ::testing::Values(HARNESS_STEP, HARNESS_GAME_STEP),
                         [](const ::testing::TestParamInfo<float>& _roInfo) { return fnStepName(_roInfo.param); });
