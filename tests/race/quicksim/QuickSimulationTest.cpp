// The quick simulation of a race that is not watched: which races it covers, the riders' luck
// of the day, the time trial and team time trial recorded at the arrival, the energy columns,
// the hidden podium mode, and the case-line simulator that resolves what it does not.
#include "RaceHarness.h"
#include "SimulationLibraries.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/checkpoints/SprintList.h"
#include "race/quicksim/QuickSimulation.h"
#include "race/server/kinds/QuickSimulator.h"
#include "race/server/kinds/NormalRace.h"
#include "race/server/kinds/TeamTimeTrialRace.h"
#include "race/server/kinds/TimeTrialRace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int QUICK_RACE_ID = 100;
// The teams of the fixture in key order; the first is the user's.
constexpr int FIRST_TEAM_KEY = 5;
constexpr int LAST_RIDER_KEY = 24;

// The quick simulation with the speed of the day fixed. A test may prepare the race once its
// field is set up from the database, just before the simulation looks at it.
class CFixedSpeedSimulation : public IRS2_CQuickSimulation
{
public:
    float m_fSpeed = 52.0f;
    std::function<void(IRS2_CAbstractRace&)> m_fnPrepare;

    bool m_fn_bCanQuickSimulate(IRS2_CAbstractRace& _roRace) override
    {
        if (m_fnPrepare)
        {
            // Once per race: the fallback simulator asks again.
            auto fnPrepare = std::move(m_fnPrepare);
            m_fnPrepare = nullptr;
            fnPrepare(_roRace);
        }
        return IRS2_CQuickSimulation::m_fn_bCanQuickSimulate(_roRace);
    }

protected:
    float m_fn_fDrawSpeed(CRandom&, const float (&)[2]) override { return m_fSpeed; }
};

// What a race of the test is: its kind, its stage, and what a race made without a stage
// description is given by its maker (rule types, checkpoints).
struct SQuickSetup
{
    int m_iRaceKind = IRS2_eRaceKind_TimeTrial;
    int m_iStageID = 1;
    int m_iStageRuleType = eAIRuleType_Stage_Flat;
    int m_iRaceRuleType = eAIRuleType_Race_Tour;
    int m_iNumCheckpoints = 1;
};

// A race of the game's own kind, built simulation-only: it resolves its stage in its
// constructor.
std::unique_ptr<IRS2_CAbstractRace> fnNewRace(const SQuickSetup& _roSetup)
{
    IRS2_SRaceArguments oArguments;
    oArguments.m_iStageID = _roSetup.m_iStageID;
    oArguments.m_iSimulationOnly = 1;
    switch (_roSetup.m_iRaceKind)
    {
    case IRS2_eRaceKind_Normal:
        return std::make_unique<IRS2_CNormalRace>(oArguments);
    case IRS2_eRaceKind_TeamTimeTrial:
        return std::make_unique<IRS2_CTeamTimeTrialRace>(oArguments);
    default:
        return std::make_unique<IRS2_CTimeTrialRace>(oArguments);
    }
}

// A resolved race and what its arrival recorded, as (cyclist id, time) in time order.
struct SQuickRace
{
    std::unique_ptr<IRS2_CAbstractRace> m_poRace;
    std::vector<std::pair<int, int>> m_vecArrivals;

    InRaceServer_C_eRunningMode m_fn_eGetRunningMode() const { return m_poRace->m_fn_eGetRunningMode(); }
    IRS2_CSprintList& m_fn_roGetSprintList() { return m_poRace->m_fn_roGetSprintList(); }
};

class QuickSimulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The game's database is a host's, which sends the race indices of each set-up.
        m_oGame.m_fn_roGetDatabase().BeginSynchronize();
        IRS2_fnSetQuickSimulator(&m_oSimulation);
    }
    void TearDown() override { IRS2_fnSetQuickSimulator(nullptr); }

    // A race whose field is the riders of the given database ids (entered in the race, every
    // other rider out of it), with time-trial values that rank them in that order whatever
    // their luck. A rider's team is his fixture team unless the test gives one (an index into
    // the fixture's teams).
    std::unique_ptr<SQuickRace> m_fn_poRace(const SQuickSetup& _roSetup, const std::vector<int>& _vecIDs,
                                            const std::function<void(IRS2_CAbstractRace&)>& _fnPrepare = nullptr,
                                            const std::map<int, int>& _mapTeamOf = {})
    {
        DBS_CDatabaseData& roDatabase = m_oGame.m_fn_roGetDatabase();
        std::map<int, float> mapTimeTrial;
        float fTimeTrial = 1000.0f;
        for (const int iID : _vecIDs)
        {
            mapTimeTrial[iID] = fTimeTrial;
            fTimeTrial /= 1.3f;
        }
        for (int iID = 1; iID <= LAST_RIDER_KEY; ++iID)
            DBS_CAccessor(&roDatabase, DYN_cyclist_fkIDrace).iSet(EROW_Key, iID, mapTimeTrial.count(iID) ? QUICK_RACE_ID : 0);
        for (const auto& [iID, iTeam] : _mapTeamOf)
            DBS_CAccessor(&roDatabase, DYN_cyclist_fkIDteam).iSet(EROW_Key, iID, FIRST_TEAM_KEY + iTeam);

        if (IRS2_fnGetQuickSimulator() == &m_oSimulation)
            m_oSimulation.m_fnPrepare = [&](IRS2_CAbstractRace& _roRace) {
                _roRace.m_fn_vSetRuleTypes(_roSetup.m_iStageRuleType, _roSetup.m_iRaceRuleType);
                _roRace.m_fn_roGetSprintList().m_fn_vSetNumSprints(_roSetup.m_iNumCheckpoints);
                IRS2_CAbstractCyclistManager* poManager = _roRace.m_fn_poGetCyclistManager();
                for (int i = 0; i < poManager->m_fn_iGetNumCyclists(); ++i)
                {
                    IRS2_CAbstractCyclist* poRider = poManager->m_fn_poGetManagedCyclist(i);
                    poRider->m_fn_roGetCharacs().m_fTimeTrial = mapTimeTrial[poRider->m_fn_iGetID()];
                    poRider->m_fn_roGetCharacs().m_fMountain = mapTimeTrial[poRider->m_fn_iGetID()];
                }
                if (_fnPrepare)
                    _fnPrepare(_roRace);
            };
        auto poResult = std::make_unique<SQuickRace>();
        poResult->m_poRace = fnNewRace(_roSetup);
        m_oSimulation.m_fnPrepare = nullptr;
        IRS2_CSprintList& roList = poResult->m_fn_roGetSprintList();
        if (const IRS2_CSprint* poArrival =
                roList.m_fn_iGetNumSprints() > 0 ? roList.m_fn_poGetSprint(roList.m_fn_iGetNumSprints() - 1) : nullptr)
            for (int k = 0; k < poArrival->m_fn_iGetNumCyclistRecorded(); ++k)
                poResult->m_vecArrivals.emplace_back(poArrival->m_fn_iGetCyclistID(k), poArrival->m_fn_iGetTime(k));
        return poResult;
    }

    float m_fn_fColumn(int _iColumn, int _iID)
    {
        return DBS_CAccessor(&m_oGame.m_fn_roGetDatabase(), _iColumn).fGet(EROW_Key, _iID);
    }

    CFixtureGame m_oGame{"quickrace_db"};
    CRaceReports m_oReports;
    CFixedSpeedSimulation m_oSimulation;
};

TEST_F(QuickSimulationTest, DrawBonusAndEnergyColumns)
{
    const std::pair<int, float> aoRanks[] = {{1, 10.0f}, {2, 5.0f}, {5, 5.0f}, {0, 5.0f}, {-3, 5.0f}, {6, 0.0f}};
    for (const auto& [iRank, fBonus] : aoRanks)
        EXPECT_FLOAT_EQ(IRS2_fnGetDrawBonus(iRank), fBonus) << iRank;
    EXPECT_FLOAT_EQ(IRS2_fnGetGreenEnergy(5.0f), 100.0f);
    EXPECT_FLOAT_EQ(IRS2_fnGetStageEffort(5.0f), 100.0f);
    EXPECT_FLOAT_EQ(IRS2_fnGetGreenEnergy(4.0f), 84.0f);
    EXPECT_FLOAT_EQ(IRS2_fnGetStageEffort(4.0f), 80.0f);
    // 40 km at 52 km/h in single precision.
    EXPECT_EQ(static_cast<int>(IRS2_fnGetBaseTime(40.0f, 52.0f)), static_cast<int>(40.0f / ((52.0f / 3600.0f) / 1000.0f)));
    EXPECT_NEAR(IRS2_fnGetBaseTime(40.0f, 52.0f), 2769231.0f, 1.0f);
}

TEST_F(QuickSimulationTest, NoRidersRecordsAndWritesNothing)
{
    for (const int iKind : {IRS2_eRaceKind_Normal, IRS2_eRaceKind_TimeTrial, IRS2_eRaceKind_TeamTimeTrial})
    {
        SQuickSetup oSetup;
        oSetup.m_iRaceKind = iKind;
        auto poRace = m_fn_poRace(oSetup, {});
        EXPECT_TRUE(poRace->m_vecArrivals.empty()) << iKind;
        EXPECT_EQ(poRace->m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
    }
    EXPECT_FLOAT_EQ(m_fn_fColumn(DYN_cyclist_fitness_f_stage_effort, 1), 0.0f);
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);
    EXPECT_FALSE(m_oReports.m_fn_bLogged("has no quick simulation outcome"));
}

TEST_F(QuickSimulationTest, TimeTrialRecordsFromTheBaseTime)
{
    SQuickSetup oSetup;
    const std::vector<int> vecIDs = {7, 8, 9, 10, 11, 12};
    auto poRace = m_fn_poRace(oSetup, vecIDs);
    EXPECT_TRUE(m_oReports.m_fn_bLogged("[server] starting quick simulation...\n"));
    EXPECT_TRUE(m_oReports.m_fn_bLogged("\tWe've simulated stage ID 1 using case line 3158\n"));
    EXPECT_TRUE(m_oReports.m_fn_bLogged("\tok!\n"));
    ASSERT_EQ(poRace->m_vecArrivals.size(), vecIDs.size());
    EXPECT_EQ(poRace->m_vecArrivals[0].second, static_cast<int>(IRS2_fnGetBaseTime(40.0f, 52.0f)));
    EXPECT_NEAR(poRace->m_vecArrivals[0].second, 2769231, 1);
    for (std::size_t k = 0; k < vecIDs.size(); ++k)
    {
        EXPECT_EQ(poRace->m_vecArrivals[k].first, vecIDs[k]);
        if (k > 0)
        {
            EXPECT_GE(poRace->m_vecArrivals[k].second, poRace->m_vecArrivals[k - 1].second);
        }
        // Column 140 holds energy x 20, column 127 energy x 21 capped at 100.
        const float fEnergy = m_fn_fColumn(DYN_cyclist_fitness_f_stage_effort, vecIDs[k]) / 20.0f;
        EXPECT_GE(fEnergy, 1.5f);
        EXPECT_FLOAT_EQ(m_fn_fColumn(DYN_cyclist_fitness_f_effort_last_stage, vecIDs[k]), IRS2_fnGetGreenEnergy(fEnergy));
    }
    // The spread of a 40 km time trial is rescaled to 420..540 s.
    const int iSpread = poRace->m_vecArrivals.back().second - poRace->m_vecArrivals.front().second;
    EXPECT_GE(iSpread, 419000);
    EXPECT_LE(iSpread, 541000);
    EXPECT_EQ(poRace->m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(QuickSimulationTest, TeamTimeTrialRidersShareTheirTeamsTime)
{
    SQuickSetup oSetup;
    oSetup.m_iRaceKind = IRS2_eRaceKind_TeamTimeTrial;
    oSetup.m_iStageID = 2;
    m_oSimulation.m_fSpeed = 50.0f;
    // Four teams of three riders and a team of ten, riders of one team side by side or not.
    std::vector<int> vecIDs;
    std::vector<int> vecTeamOf;
    std::map<int, int> mapTeamOf;
    for (int i = 0; i < 22; ++i)
    {
        vecIDs.push_back(i + 1);
        vecTeamOf.push_back(i < 12 ? i % 4 : 4);
        mapTeamOf[i + 1] = vecTeamOf.back();
    }
    auto poRace = m_fn_poRace(oSetup, vecIDs, nullptr, mapTeamOf);
    EXPECT_TRUE(m_oReports.m_fn_bLogged("We've simulated stage ID 2 using case line 3437"));
    ASSERT_EQ(poRace->m_vecArrivals.size(), 22u);
    EXPECT_EQ(poRace->m_vecArrivals[0].second, static_cast<int>(IRS2_fnGetBaseTime(60.0f, 50.0f)));
    // Riders arrive team by team, each team at one time, later teams later.
    std::map<int, int> mapTeamTime;
    int iPreviousTeam = -1;
    int iNumTeamsSeen = 0;
    for (const auto& [iID, iTime] : poRace->m_vecArrivals)
    {
        const int iTeam = vecTeamOf[iID - 1];
        if (iTeam != iPreviousTeam)
        {
            EXPECT_EQ(mapTeamTime.count(iTeam), 0u) << "team " << iTeam << " arrives in two parts";
            if (!mapTeamTime.empty())
            {
                EXPECT_GT(iTime, poRace->m_vecArrivals[0].second);
            }
            mapTeamTime[iTeam] = iTime;
            iPreviousTeam = iTeam;
            ++iNumTeamsSeen;
        }
        EXPECT_EQ(iTime, mapTeamTime[iTeam]) << iID;
    }
    EXPECT_EQ(iNumTeamsSeen, 5);
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(QuickSimulationTest, HiddenModeMovesThePlayersRidersToTheFront)
{
    // Riders 1 and 2 ride for the player's team 5, ranked 3rd and 7th.
    const std::vector<int> vecIDs = {7, 8, 1, 9, 10, 11, 2, 12};
    std::vector<std::pair<int, int>> vecPlain;
    {
        DBS_CAccessor(&m_oGame.m_fn_roGetDatabase(), GAM_config_gene_i_setting).iSet(EROW_Index, 0, 0);
        DBS_CAccessor(&m_oGame.m_fn_roGetDatabase(), DYN_manager_gene_sz_text).szSet(EROW_Index, 0, "quickpodiumbypass");
        vecPlain = m_fn_poRace(SQuickSetup(), vecIDs)->m_vecArrivals;
    }
    DBS_CAccessor(&m_oGame.m_fn_roGetDatabase(), GAM_config_gene_i_setting).iSet(EROW_Index, 0, 1);
    auto poRace = m_fn_poRace(SQuickSetup(), vecIDs);
    ASSERT_EQ(vecPlain.size(), 8u);
    ASSERT_EQ(poRace->m_vecArrivals.size(), 8u);
    const int aiExpected[8] = {1, 2, 7, 9, 10, 11, 8, 12};
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(vecPlain[k].first, vecIDs[k]);
        EXPECT_EQ(poRace->m_vecArrivals[k].first, aiExpected[k]) << k;
    }
    EXPECT_EQ(poRace->m_vecArrivals[0].second, static_cast<int>(IRS2_fnGetBaseTime(40.0f, 52.0f)));

    // The text must match exactly.
    DBS_CAccessor(&m_oGame.m_fn_roGetDatabase(), DYN_manager_gene_sz_text).szSet(EROW_Index, 0, "QuickPodiumBypass");
    EXPECT_EQ(m_fn_poRace(SQuickSetup(), vecIDs)->m_vecArrivals[0].first, 7);
}

TEST_F(QuickSimulationTest, UncoveredRacesAreResolvedByACaseLineSimulator)
{
    const struct
    {
        int m_iRaceKind;
        int m_iStageRuleType;
        int m_iRaceRuleType;
        const char* m_szCaseLine;
        const char* m_szReport;
    } aoCases[] = {
        // A cobbled time trial is refused; the flat simulator resolves it.
        {IRS2_eRaceKind_TimeTrial, eAIRuleType_Stage_Cobble_Flat, eAIRuleType_Race_Tour, "case line 3158", "uncoded case"},
        {IRS2_eRaceKind_TimeTrial, eAIRuleType_Stage_Flat, 2, "case line 3158", "uncoded case"},
        {IRS2_eRaceKind_Normal, eAIRuleType_Stage_Cobble_Hill, 5, "case line 3158", "uncoded case"},
        // Road stages wait for the full simulation: the mountain simulator takes mountain stages.
        {IRS2_eRaceKind_Normal, eAIRuleType_Stage_Mountain, eAIRuleType_Race_Classic, "case line 3304", nullptr},
        {IRS2_eRaceKind_Normal, eAIRuleType_Stage_Hill, eAIRuleType_Race_Classic, "case line 3158", nullptr},
    };
    for (const auto& roCase : aoCases)
    {
        CRaceReports oReports;
        SQuickSetup oSetup;
        oSetup.m_iRaceKind = roCase.m_iRaceKind;
        oSetup.m_iStageRuleType = roCase.m_iStageRuleType;
        oSetup.m_iRaceRuleType = roCase.m_iRaceRuleType;
        auto poRace = m_fn_poRace(oSetup, {3, 4, 5});
        EXPECT_EQ(poRace->m_vecArrivals.size(), 3u) << roCase.m_szCaseLine;
        EXPECT_TRUE(oReports.m_fn_bLogged("has no quick simulation outcome, a case-line simulator resolves it"));
        EXPECT_TRUE(oReports.m_fn_bLogged(roCase.m_szCaseLine)) << roCase.m_szCaseLine;
        if (roCase.m_szReport != nullptr)
        {
            EXPECT_EQ(oReports.m_fn_uiCount(roCase.m_szReport), 1u);
            EXPECT_TRUE(oReports.m_fn_bLogged("\tquick simulation failed \n"));
        }
        EXPECT_EQ(poRace->m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
    }
}

TEST_F(QuickSimulationTest, RoadStagesGoToTheFullSimulationOrElseToACaseLineSimulator)
{
    for (const auto& [iRelief, szKeyword, szCaseLine] :
         {std::tuple{eAIRuleType_Stage_Flat, "Flat", "case line 3158"}, std::tuple{eAIRuleType_Stage_Mountain, "Mountain", "case line 3304"}})
    {
        SQuickSetup oSetup;
        oSetup.m_iRaceKind = IRS2_eRaceKind_Normal;
        oSetup.m_iStageRuleType = iRelief;
        // With its libraries the full simulation resolves the stage itself.
        fnWriteLibraries(szKeyword);
        {
            CRaceReports oReports;
            auto poRace = m_fn_poRace(oSetup, {3, 4, 5, 6});
            EXPECT_FALSE(oReports.m_fn_bLogged("has no quick simulation outcome")) << szKeyword;
            EXPECT_EQ(oReports.m_fn_uiCount("Bon... on se retrouve pas"), 0u);
            // It records the finish in the checkpoint records itself.
            IRS2_CSprintList& roList = poRace->m_fn_roGetSprintList();
            EXPECT_EQ(roList.m_fn_poGetSprint(roList.m_fn_iGetNumSprints() - 1)->m_fn_iGetNumCyclistRecorded(), 4);
        }
        // A library missing: the stage goes to its case-line simulator.
        fnWriteLibraries(szKeyword, {"Events"});
        CRaceReports oReports;
        auto poRace = m_fn_poRace(oSetup, {3, 4, 5, 6});
        EXPECT_EQ(oReports.m_fn_uiCount("Probleme dans l'init de la simulation: pas de simu."), 1u);
        EXPECT_TRUE(oReports.m_fn_bLogged("has no quick simulation outcome, a case-line simulator resolves it"));
        EXPECT_TRUE(oReports.m_fn_bLogged(szCaseLine)) << szKeyword;
        EXPECT_EQ(poRace->m_vecArrivals.size(), 4u);
    }
}

TEST_F(QuickSimulationTest, WithdrawnRiderOfARoadStageIsReportedAndStillRuns)
{
    // Rider 4 withdraws once the field is formed.
    SQuickSetup oSetup;
    oSetup.m_iRaceKind = IRS2_eRaceKind_Normal;
    auto poRace = m_fn_poRace(oSetup, {3, 4, 5}, [&](IRS2_CAbstractRace&) {
        DBS_CAccessor(&m_oGame.m_fn_roGetDatabase(), DYN_cyclist_race_b_withdrawal).iSet(EROW_Key, 4, 1);
    });
    EXPECT_EQ(m_oReports.m_fn_uiCount("Sympa, le cycliste ID 4 a abandonn\xe9" " et il court quand meme..."), 1u);
    EXPECT_EQ(poRace->m_vecArrivals.size(), 3u);
}

TEST_F(QuickSimulationTest, StageWithoutArrivalIsReported)
{
    SQuickSetup oSetup;
    oSetup.m_iNumCheckpoints = 0;
    auto poRace = m_fn_poRace(oSetup, {3, 4});
    EXPECT_EQ(m_oReports.m_fn_uiCount("All stages must have at least 1 sprint (arrival)"), 1u);
    EXPECT_EQ(m_oReports.m_fn_uiCount("Invalid checkpoint while simulating !"), 2u);
    EXPECT_TRUE(poRace->m_vecArrivals.empty());
    // The riders' energy is still written for their recuperation.
    EXPECT_GT(m_fn_fColumn(DYN_cyclist_fitness_f_stage_effort, 3), 0.0f);
}

TEST_F(QuickSimulationTest, WithoutARegisteredSimulationTheRaceStops)
{
    IRS2_fnSetQuickSimulator(nullptr);
    auto poRace = m_fn_poRace(SQuickSetup(), {3, 4});
    EXPECT_EQ(m_oReports.m_fn_uiCount("no quick simulation registered"), 1u);
    EXPECT_TRUE(m_oReports.m_fn_bLogged("\tquick simulation failed \n"));
    EXPECT_TRUE(poRace->m_vecArrivals.empty());
    EXPECT_EQ(poRace->m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
    // The program's own simulation registers itself.
    IRS2_fnRegisterQuickSimulation();
    EXPECT_NE(IRS2_fnGetQuickSimulator(), nullptr);
}

} // namespace
