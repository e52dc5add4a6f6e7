// A stage race raced live stage after stage: a flat, a hilly and a mountain stage of the profiles
// world's tour, each a normal race ticked from Running to Stopped with the tactics registered.
// Between the stages a game runs its calendar as the stage runner drives it: the pre-stage step,
// then the end of stage handed the race's checkpoint list, its value and the sprint-bonus rules,
// which makes the classifications; the next stage reads them, its riders hold their real times
// and the stage strategies pick the race leader from them.
// The quick run keeps one race of 40 riders on 2000-unit paths; the full run (160 riders on
// 6000-unit paths, six seeds) also asks that the leader after the mountain stage be one of the
// ten best climbers in at least half the seeds. The race is run in the framework's fixed step
// and in the game's own, longer one.
#include "TacticsTestSupport.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "manager/base/GameManager_Abstract.h"
#include "manager/results/results/GameProcess_ClassifPalmares.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "rules/checkpoints/SprintList.h"
#include "race/server/kinds/DecisiveStages.h"
#include "race/server/kinds/NormalRace.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

#ifdef STAGE_RACE_PLAUSIBILITY_FULL
#define STAGE_RACE_LIVE StageRaceLivePlausibility
constexpr const char* STAGE_RACE_WORLD = RACE_FIELD_DB;
constexpr float STAGE_RACE_PATH_LENGTH = 6000.0f;
constexpr int STAGE_RACE_NUM_SEEDS = 6;
constexpr bool STAGE_RACE_FULL_RUN = true;
#else
#define STAGE_RACE_LIVE StageRaceLive
constexpr const char* STAGE_RACE_WORLD = CLASSIC_SMALL_DB;
constexpr float STAGE_RACE_PATH_LENGTH = 2000.0f;
constexpr int STAGE_RACE_NUM_SEEDS = 1;
constexpr bool STAGE_RACE_FULL_RUN = false;
#endif

// The profiles world's tour (race 1): its stages 1, 2 and 3 are flat, hilly and mountain.
constexpr int STAGE_RACE_TOUR = 1;
constexpr int STAGE_RACE_NUM_RACED = 3;
constexpr int STAGE_RACE_MAX_FRAMES = 1000000;
constexpr int STAGE_RACE_NUM_CLIMBERS = 10;
constexpr int STAGE_RACE_YEAR = 2006;
constexpr int STAGE_RACE_MONTH = 6;

// A game of the profiles world's tour as the manager runs it between the stages: the
// classification processes every mode has, scheduled as the race game schedules them (the race
// rows before the first stage, the stage rows before each, the classifications at the end of
// each), and a calendar of the tour's stages alone.
void fnStageRaceNoLeaderStep(GM2_CGameProcess&) {}

const GM2_SProcessHooks g_oStageRaceHooks = {
    &GM2_fnNewProcess<GM2_CGameProcess_Classification>,
    &GM2_fnNewProcess<GM2_CGameProcess_ClassifPalmares>,
    &fnStageRaceNoLeaderStep,
    &fnStageRaceNoLeaderStep,
};

const GM2_SScheduleEntry g_aoStageRaceSchedule[] = {
    {GM2_eTurn_PreStage, "Classification", "m_fn_vOnPreStage"},
    {GM2_eTurn_PreRace, "Classification", "m_fn_vOnPreRace"},
    {GM2_eTurn_EndStageResults, "Classification", "m_fn_vOnEndStageResults"},
};

class CStageRaceGame : public GM2_CGameManager_Abstract
{
public:
    explicit CStageRaceGame(DBS_CDatabaseData* _poDatabase) : GM2_CGameManager_Abstract(_poDatabase, g_oStageRaceHooks)
    {
        m_fn_vConnectSchedule(g_aoStageRaceSchedule, false);
    }
    int m_fn_iGetMaxTeamsInRace(int) override { return 0; }
    int m_fn_bIsStagePlayable(int _iStage) override
    {
        return DBS_CAccessor(m_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage) == STAGE_RACE_TOUR;
    }
    // The profiles world keeps no rider states.
    void m_fn_vUpdateCyclistStates() override {}
};

// No ladder game.
class CStageRaceNoLadder
{
public:
    CStageRaceNoLadder()
    {
        m_oLadderSlot.m_fn_vSetDelegate(this, &CStageRaceNoLadder::m_fn_iIsLadder);
        Reg_fnConnect(IsLadderSignal(), &m_oLadderSlot);
    }

private:
    int m_fn_iIsLadder() { return 0; }
    Reg_CSlot<int()> m_oLadderSlot;
};

// The world copied into the test's scratch folder as a game at the tour's start: the stage
// classification table the game keeps, and no race classification yet (the world's invented
// standings are dropped: the stages make the real ones). The world holds the game's handicaps:
// a rider hurt in a fall rides the next stage by his handicap row.
std::string fnStageRaceWorld()
{
    namespace fs = std::filesystem;
    const fs::path oFolder = fs::current_path() / "stage_race_world";
    fs::remove_all(oFolder);
    fs::copy(STAGE_RACE_WORLD, oFolder, fs::copy_options::recursive);
    std::ofstream(oFolder / "DYN_classification_race_vab5.txt")
        << "0:int\t1:int\t2:int\t3:int\t4:int\t5:int\t6:int\t7:int\n"
           "_ID\t_fkIDrace\t_fkIDcyclist\t_fkIDteam\t_fkIDclassification\t_gene_i_value\t_gene_i_rank\t_fkIDclassification_state\n";
    std::ofstream(oFolder / "DYN_classification_stage_vab5.txt")
        << "0:int\t1:int\t2:int\t3:int\t4:int\t5:int\t6:int\t7:int\t8:int\n"
           "_ID\t_fkIDstage\t_fkIDcyclist\t_fkIDteam\t_fkIDclassification\t_gene_i_value\t_gene_i_rank\t"
           "_fkIDclassification_race_vab5\t_fkIDclassification_state\n";
    std::ofstream(oFolder / "_database.txt", std::ios::app)
        << (DYN_classification_stage_vab5 >> 8) << "\tDYN_classification_stage_vab5\n";
    return oFolder.string();
}

// The road of each stage: flat; three short steep hills; a long climb, its descent and a climb
// to the line.
CTestRoute fnStageRaceRoute(int _iStage)
{
    switch (_iStage)
    {
    case 2: return fnTacticsProfileRoute(eTacticsProfile_Hill, STAGE_RACE_PATH_LENGTH);
    case 3: return fnTacticsProfileRoute(eTacticsProfile_Mountain, STAGE_RACE_PATH_LENGTH);
    default: return fnTacticsProfileRoute(eTacticsProfile_Flat, STAGE_RACE_PATH_LENGTH);
    }
}

// The race's general classification as the game keeps it: rider -> (rank, time in ms), the
// riders it ranks.
std::map<int, std::pair<int, int>> fnGeneralClassification(DBS_CDatabaseData& _roDatabase)
{
    std::map<int, std::pair<int, int>> mapRows;
    DBS_CAccessor oRace(&_roDatabase, DYN_classification_race_vab5_fkIDrace);
    DBS_CAccessor oRider(&_roDatabase, DYN_classification_race_vab5_fkIDcyclist);
    DBS_CAccessor oKind(&_roDatabase, DYN_classification_race_vab5_fkIDclassification);
    DBS_CAccessor oValue(&_roDatabase, DYN_classification_race_vab5_gene_i_value);
    DBS_CAccessor oRank(&_roDatabase, DYN_classification_race_vab5_gene_i_rank);
    DBS_CAccessor oState(&_roDatabase, DYN_classification_race_vab5_fkIDclassification_state);
    for (int iRow = 0, n = oRace.GetNumRows(); iRow < n; ++iRow)
    {
        const int iRank = oRank.iGet(EROW_Index, iRow);
        if (oRace.iGet(EROW_Index, iRow) != STAGE_RACE_TOUR || oKind.iGet(EROW_Index, iRow) != GM2_eClassif_Time
            || oState.iGet(EROW_Index, iRow) != GM2_eClassifState_In || iRank < 1 || iRank >= GM2_CLASSIF_RANK_OUT)
            continue;
        mapRows[oRider.iGet(EROW_Index, iRow)] = {oRank.iGet(EROW_Index, iRow), oValue.iGet(EROW_Index, iRow)};
    }
    return mapRows;
}

int fnLeaderOf(const std::map<int, std::pair<int, int>>& _mapClassification)
{
    for (const auto& [iRider, oRow] : _mapClassification)
        if (oRow.first == 1)
            return iRider;
    return 0;
}

// What one stage showed.
struct SStageRaceStage
{
    bool m_bStopped = false;
    int m_iNumStarters = 0;
    std::vector<int> m_vecUnaccounted;
    // The riders holding the race leader's types as the stage starts.
    std::set<int> m_setLDEO;
    std::set<int> m_setLTEM;
    // Each starter's general time as the race read it (seconds; 0 unranked), by rider.
    std::map<int, float> m_mapTimeRead;
    std::map<int, int> m_mapTimeRankRead;
    // Climbing characteristic, by rider.
    std::map<int, float> m_mapMountain;
    // The form of the day on the climbs the race gave each rider (points), by rider.
    std::map<int, float> m_mapClimbingForm;
    // The crack in the race for the lead (points), and the rider's hill value on the day, by rider.
    std::map<int, float> m_mapCrack;
    std::map<int, float> m_mapHill;
    // Whether the stage is one of the race's final decisive stages.
    bool m_bFinalDecisive = false;
    std::vector<std::string> m_vecTacticsReports;
    // The first rider over the line, 0 when nobody arrived.
    int m_iWinner = 0;
    int m_iNumArrived = 0;
};

// Races one stage live and hands its results to the end of stage.
SStageRaceStage fnRaceStageLive(CFixtureGame& _roWorld, CStageRaceGame& _roGame, int _iStage, int _iSeed, float _fStep)
{
    LogCapture oLog;
    SStageRaceStage oStage;
    _roGame.m_fn_vPrepareStage();
    _roGame.m_fn_vPreStage();

    CTestCourse oCourse = fnBuildCourse(fnStageRaceRoute(_iStage));
    fn_poGetRandom()->m_fn_vSetSeed(_iSeed * 100 + _iStage);
    IRS2_fnRegisterTactics();
    {
        IRS2_CNormalRace oRace(fnRaceArguments(_iStage, oCourse));
        EXPECT_EQ(oRace.m_fn_iGetRaceRuleType(), eAIRuleType_Race_Tour);
        IRS2_CAbstractCyclistManager& roManager = *oRace.m_fn_poGetCyclistManager();
        oStage.m_iNumStarters = roManager.m_fn_iGetNumCyclists();
        std::vector<IRS2_CAbstractCyclist*> vecStarters;
        for (int i = 0; i < oStage.m_iNumStarters; ++i)
        {
            IRS2_CAbstractCyclist* poRider = roManager.m_fn_poGetManagedCyclist(i);
            vecStarters.push_back(poRider);
            const IRS2_SClassificationValues* poTime = poRider->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time);
            oStage.m_mapTimeRead[poRider->m_fn_iGetID()] = poTime ? poTime->m_fValue : 0.0f;
            oStage.m_mapTimeRankRead[poRider->m_fn_iGetID()] = poTime ? poTime->m_iRank : 0;
            oStage.m_mapMountain[poRider->m_fn_iGetID()] = poRider->m_fn_roGetCharacs().m_fMountain;
            oStage.m_mapClimbingForm[poRider->m_fn_iGetID()] = poRider->m_fn_fGetFormOfTheDay();
            oStage.m_mapCrack[poRider->m_fn_iGetID()] = poRider->m_fn_fGetCrack();
            oStage.m_mapHill[poRider->m_fn_iGetID()] = poRider->m_fn_roGetCharacs().m_fHill;
        }
        oStage.m_bFinalDecisive = IRS2_fnIsFinalDecisiveStage(IRS2_CAbstractRace::s_fn_poGetDatabase(), _iStage);
        oRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        for (int iFrame = 0; iFrame < STAGE_RACE_MAX_FRAMES && oRace.m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped;
             ++iFrame)
        {
            oRace.m_fn_vOnFrame(_fStep);
            if (iFrame != 1)
                continue;
            // The strategies have given the leader types by now.
            for (const IRS2_CAbstractCyclist* poRider : vecStarters)
            {
                const int iMask = poRider->m_fn_iGetLeaderTypeMask();
                if (iMask & (1 << eRaceLeaderType_LDEO))
                    oStage.m_setLDEO.insert(poRider->m_fn_iGetID());
                if (iMask & (1 << eRaceLeaderType_LTEM))
                    oStage.m_setLTEM.insert(poRider->m_fn_iGetID());
            }
        }
        oStage.m_bStopped = oRace.m_fn_eGetRunningMode() == InRaceServer_C_eRunningMode_Stopped;

        const IRS2_CSprintList& roList = oRace.m_fn_roGetSprintList();
        const IRS2_CSprint* poArrival = roList.m_fn_poGetSprint(roList.m_fn_iGetNumSprints() - 1);
        std::map<int, int> mapArrived;
        for (int i = 0; poArrival != nullptr && i < poArrival->m_fn_iGetNumCyclistRecorded(); ++i)
            ++mapArrived[poArrival->m_fn_iGetCyclistID(i)];
        if (poArrival != nullptr && poArrival->m_fn_iGetNumCyclistRecorded() > 0)
            oStage.m_iWinner = poArrival->m_fn_iGetCyclistID(0);
        oStage.m_iNumArrived = static_cast<int>(mapArrived.size());
        oStage.m_vecUnaccounted = fnUnaccountedStarters(oRace, oStage.m_iNumStarters, _roWorld.m_fn_roGetDatabase());
        // The end of stage gets what the stage runner hands it: the race's checkpoint list, its
        // value and the race's sprint-bonus rules.
        if (oStage.m_bStopped)
            _roGame.m_fn_vEndStage(&roList, oRace.m_fn_iQuery(), &_roWorld.m_fn_roGetSprintBonus());
        else
            _roGame.m_fn_vEndStage(nullptr, 0, nullptr);
    }
    IRS2_fnUnregisterTactics();
    oStage.m_vecTacticsReports = fnTacticsReports(oLog.m_fn_strText());
    return oStage;
}

class STAGE_RACE_LIVE : public ::testing::TestWithParam<float>
{
};

} // namespace

TEST_P(STAGE_RACE_LIVE, EachStageReadsTheClassificationsTheStagesBeforeMade)
{
    int iClimberLeaders = 0;
    for (int iSeed = 1; iSeed <= STAGE_RACE_NUM_SEEDS; ++iSeed)
    {
        SCOPED_TRACE(iSeed);
        CFixtureGame oWorld(fnStageRaceWorld());
        DBS_CDatabaseData& roDatabase = oWorld.m_fn_roGetDatabase();
        // The tour runs over the first days of June, the game stands on its first stage.
        DBS_CAccessor oDay(&roDatabase, STA_stage_gene_i_day);
        DBS_CAccessor oMonth(&roDatabase, STA_stage_gene_i_month);
        DBS_CAccessor oStageRace(&roDatabase, STA_stage_fkIDrace);
        for (int iRow = 0, n = oDay.GetNumRows(); iRow < n; ++iRow)
        {
            const bool bTour = oStageRace.iGet(EROW_Index, iRow) == STAGE_RACE_TOUR;
            oDay.iSet(EROW_Index, iRow, bTour ? oStageRace.GetRow(iRow, EROW_Index, EROW_Key) : 1);
            oMonth.iSet(EROW_Index, iRow, bTour ? STAGE_RACE_MONTH : STAGE_RACE_MONTH + 1);
        }
        DBS_CAccessor(&roDatabase, GAM_config_gene_i_year).iSet(EROW_Index, 0, STAGE_RACE_YEAR);
        DBS_CAccessor(&roDatabase, GAM_config_fkIDstage).iSet(EROW_Index, 0, 1);
        CStageRaceGame oGame(&roDatabase);
        oGame.m_fn_vSelectStartDate(1, STAGE_RACE_MONTH, STAGE_RACE_YEAR);
        ASSERT_EQ(oGame.m_fn_iGetCurrentStageID(), 1);
        // Created after the game's own answers, these are the ones the race hears.
        CNeutralRaceDayRatings oRatings;
        CStageRaceNoLadder oNoLadder;

        std::map<int, std::pair<int, int>> mapBefore;
        int iLeaderRank = -1;
        for (int iStage = 1; iStage <= STAGE_RACE_NUM_RACED; ++iStage)
        {
            SCOPED_TRACE(iStage);
            // The game's calendar has moved on to the stage.
            ASSERT_EQ(oGame.m_fn_iGetCurrentStageID(), iStage);
            const SStageRaceStage oStage = fnRaceStageLive(oWorld, oGame, iStage, iSeed, GetParam());
            ASSERT_GT(oStage.m_iNumStarters, 0);
            // The riders differ on race day.
            std::set<float> setMountain;
            for (const auto& [iRider, fMountain] : oStage.m_mapMountain)
                setMountain.insert(fMountain);
            EXPECT_GT(setMountain.size(), 1u);
            EXPECT_GT(*setMountain.begin(), 0.0f);
            EXPECT_TRUE(oStage.m_bStopped);
            EXPECT_TRUE(oStage.m_vecUnaccounted.empty())
                << oStage.m_vecUnaccounted.size() << " starters neither arrived once nor withdrawn";
            EXPECT_TRUE(oStage.m_vecTacticsReports.empty()) << oStage.m_vecTacticsReports.front();

            // On the hilly and the mountain stage the first ten of the classification, and they
            // alone, ride with a form of the day on the climbs, at most 4 points either way; the
            // flat stage gives none.
            int iWithForm = 0;
            for (const auto& [iRider, fForm] : oStage.m_mapClimbingForm)
            {
                const int iRank = oStage.m_mapTimeRankRead.at(iRider);
                const bool bContender = iStage > 1 && iRank >= 1 && iRank <= 10;
                EXPECT_LE(std::fabs(fForm), 4.0f) << iRider;
                if (!bContender)
                {
                    EXPECT_EQ(fForm, 0.0f) << iRider << " ranked " << iRank;
                }
                iWithForm += fForm != 0.0f ? 1 : 0;
            }
            if (iStage > 1)
            {
                EXPECT_GE(iWithForm, 5) << "the contenders ride without a form of the day";
            }
            // On a final decisive stage the contenders within two minutes of the lead race for
            // it: the best of them on the day's climbs keeps his form, each other cracks by 2 to
            // 6 points more; nobody else cracks, and nobody on another stage.
            float fLeaderTime = 0.0f;
            for (const auto& [iRider, iRank] : oStage.m_mapTimeRankRead)
                if (iRank == 1)
                    fLeaderTime = oStage.m_mapTimeRead.at(iRider);
            const std::map<int, float>& rmapStrength = iStage == 3 ? oStage.m_mapMountain : oStage.m_mapHill;
            std::vector<int> vecClose;
            for (const auto& [iRider, iRank] : oStage.m_mapTimeRankRead)
                if (iStage > 1 && iRank >= 1 && iRank <= 10 && oStage.m_mapTimeRead.at(iRider) - fLeaderTime < 120.0f)
                    vecClose.push_back(iRider);
            const bool bRace = oStage.m_bFinalDecisive && vecClose.size() > 1;
            int iCracked = 0;
            int iUncracked = 0;
            for (const auto& [iRider, fCrack] : oStage.m_mapCrack)
            {
                const bool bClose = std::find(vecClose.begin(), vecClose.end(), iRider) != vecClose.end();
                if (!bRace || !bClose)
                {
                    EXPECT_EQ(fCrack, 0.0f) << iRider;
                    continue;
                }
                if (fCrack == 0.0f)
                {
                    ++iUncracked;
                    // (A crack is clamped at 0: an emptied value says nothing of what it was.)
                    for (int iOther : vecClose)
                    {
                        if (rmapStrength.at(iOther) > 0.0f)
                        {
                            EXPECT_GE(rmapStrength.at(iRider), rmapStrength.at(iOther) + oStage.m_mapCrack.at(iOther)) << iRider << " over " << iOther;
                        }
                    }
                    continue;
                }
                ++iCracked;
                EXPECT_GE(fCrack, 2.0f) << iRider;
                EXPECT_LE(fCrack, 6.0f) << iRider;
            }
            if (bRace)
            {
                EXPECT_EQ(iUncracked, 1) << "stage " << iStage;
                EXPECT_EQ(iCracked, static_cast<int>(vecClose.size()) - 1) << "stage " << iStage;
            }
            if (iStage == 1)
            {
                // Nobody has a time yet: no race leader.
                EXPECT_TRUE(oStage.m_setLTEM.empty());
                for (const auto& [iRider, iRank] : oStage.m_mapTimeRankRead)
                    EXPECT_EQ(iRank, 0) << iRider;
            }
            else
            {
                // The race read the times the stages before gave, and its leader is the
                // classification's: he rides as the race leader.
                const int iLeader = fnLeaderOf(mapBefore);
                ASSERT_NE(iLeader, 0);
                ASSERT_TRUE(oStage.m_mapTimeRankRead.count(iLeader));
                EXPECT_EQ(oStage.m_mapTimeRankRead.at(iLeader), 1);
                for (const auto& [iRider, oRow] : mapBefore)
                {
                    if (oStage.m_mapTimeRead.count(iRider))
                    {
                        EXPECT_FLOAT_EQ(oStage.m_mapTimeRead.at(iRider), oRow.second / 1000.0f) << iRider;
                    }
                }
                // At most one race leader, on the leader's time (riders of one group share it).
                EXPECT_LE(oStage.m_setLTEM.size(), 1u);
                for (int iHolder : oStage.m_setLTEM)
                {
                    ASSERT_TRUE(mapBefore.count(iHolder)) << iHolder;
                    EXPECT_EQ(mapBefore.at(iHolder).second, mapBefore.at(iLeader).second) << iHolder;
                }
                EXPECT_FALSE(oStage.m_setLTEM.empty() && oStage.m_setLDEO.empty()) << "nobody rides for the general classification";
            }

            // The stage made the general classification: a leader, and every rider it ranks
            // has the time of this stage added to what he had.
            const std::map<int, std::pair<int, int>> mapAfter = fnGeneralClassification(roDatabase);
            const int iLeader = fnLeaderOf(mapAfter);
            ASSERT_NE(iLeader, 0);
            for (const auto& [iRider, oRow] : mapAfter)
            {
                EXPECT_GE(oRow.second, mapAfter.at(iLeader).second) << iRider;
                const auto itBefore = mapBefore.find(iRider);
                EXPECT_GT(oRow.second, itBefore == mapBefore.end() ? 0 : itBefore->second.second) << iRider;
            }
            mapBefore = mapAfter;
            iLeaderRank = fnRankInField(oStage.m_mapMountain, iLeader);
            int iOnLeadersTime = 0;
            for (const auto& [iRider, oRow] : mapAfter)
                iOnLeadersTime += oRow.second == mapAfter.at(iLeader).second ? 1 : 0;
            std::printf("step %.2f s, seed %d stage %d: %d starters, %d arrived; winner %d (climber #%d), leader %d (climber #%d), %d riders on his time, %zu ranked\n",
                        GetParam(), iSeed, iStage, oStage.m_iNumStarters, oStage.m_iNumArrived, oStage.m_iWinner, fnRankInField(oStage.m_mapMountain, oStage.m_iWinner) + 1, iLeader,
                        iLeaderRank + 1, iOnLeadersTime, mapAfter.size());
        }
        std::printf("step %.2f s, seed %d: leader after the mountain stage is climber #%d\n", GetParam(), iSeed, iLeaderRank + 1);
        iClimberLeaders += iLeaderRank >= 0 && iLeaderRank < STAGE_RACE_NUM_CLIMBERS ? 1 : 0;
    }
    if (STAGE_RACE_FULL_RUN)
    {
        EXPECT_GE(2 * iClimberLeaders, STAGE_RACE_NUM_SEEDS) << "the leader after the mountain stage is too seldom a climber";
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, STAGE_RACE_LIVE, ::testing::Values(HARNESS_STEP, HARNESS_GAME_STEP),
                         [](const ::testing::TestParamInfo<float>& _roInfo) { return fnStepName(_roInfo.param); });
