// The rider types: the ranking kept to each rider's best criterion and renumbered within it,
// the level bounds of each type, and the process over the riders of the fixture.
#include "manager/results/results/CyclistRanks.h"
#include "manager/results/evolution/GameProcess_RiderType.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "manager/base/GameManager_Abstract.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

// A database of riders 1..N with nothing but their keys, in the test's scratch folder.
std::unique_ptr<DBS_CDatabaseData> fnLoadRiders(int _iNumRiders)
{
    const std::filesystem::path oFolder = std::filesystem::current_path() / ("riders" + std::to_string(_iNumRiders));
    std::filesystem::create_directories(oFolder);
    std::ofstream(oFolder / "_database.txt") << "12\tDYN_cyclist\n";
    std::ofstream oRiders(oFolder / "DYN_cyclist.txt");
    oRiders << "0:int\n_IDcyclist\n";
    for (int iKey = 1; iKey <= _iNumRiders; ++iKey)
        oRiders << iKey << "\n";
    oRiders.close();
    auto poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
    std::string strError;
    EXPECT_TRUE(Vzdb_fnReadFolder(oFolder.string(), *poDatabase, &strError)) << strError;
    return poDatabase;
}

// The scores of the riders (key - 1) per criterion.
std::vector<std::vector<float>> g_aafScores;

float fnScore(int _iCyclist, int _iCriterion)
{
    return g_aafScores[static_cast<std::size_t>(_iCyclist - 1)][static_cast<std::size_t>(_iCriterion)];
}

std::vector<std::vector<int>> fnAllRanks(const GM2_CCyclistRanks& _roRanks)
{
    std::vector<std::vector<int>> aaiRanks;
    for (int i = 0; i < _roRanks.m_fn_iGetNumCyclists(); ++i)
    {
        aaiRanks.emplace_back();
        for (int j = 0; j < _roRanks.m_fn_iGetNumCriteriums(); ++j)
            aaiRanks.back().push_back(_roRanks.m_fn_iGetRank(i, j));
    }
    return aaiRanks;
}

// The reduction told step by step: every kept rider counts, one after the other, the kept
// riders ranked below him, with the counts already renumbered.
void fnKeepBestStepByStep(std::vector<std::vector<int>>& _raaiRanks)
{
    for (std::vector<int>& raiRanks : _raaiRanks)
    {
        std::size_t iBest = 0;
        for (std::size_t j = 1; j < raiRanks.size(); ++j)
            if (raiRanks[j] < raiRanks[iBest])
                iBest = j;
        for (std::size_t j = 0; j < raiRanks.size(); ++j)
            if (j != iBest)
                raiRanks[j] = -1;
    }
    const std::size_t iNumCriteria = _raaiRanks.empty() ? 0 : _raaiRanks[0].size();
    for (std::size_t i = 0; i < iNumCriteria; ++i)
        for (std::vector<int>& raiRanks : _raaiRanks)
        {
            if (raiRanks[i] < 0)
                continue;
            int iCount = 0;
            for (const std::vector<int>& raiOther : _raaiRanks)
                iCount += raiOther[i] >= 0 && raiOther[i] < raiRanks[i] ? 1 : 0;
            raiRanks[i] = iCount;
        }
}

// Records the steps of the progress and how often it is ended, while it lives.
class CProgressAnswer
{
public:
    CProgressAnswer(std::vector<int>* _paiSteps, int* _piEnds) : m_paiSteps(_paiSteps), m_piEnds(_piEnds)
    {
        m_oUpdate.m_fn_vSetDelegate(this, &CProgressAnswer::m_fn_iUpdate);
        Reg_fnConnect(UpdateProgress(), &m_oUpdate);
        m_oEnd.m_fn_vSetDelegate(this, &CProgressAnswer::m_fn_iEnd);
        Reg_fnConnect(EndProgressSignal(), &m_oEnd);
    }
    int m_fn_iUpdate(int _iStep, int, float, float, const char*)
    {
        m_paiSteps->push_back(_iStep);
        return 0;
    }
    int m_fn_iEnd()
    {
        ++*m_piEnds;
        return 0;
    }

private:
    std::vector<int>* m_paiSteps;
    int* m_piEnds;
    Reg_CSlot<int(int, int, float, float, const char*)> m_oUpdate;
    Reg_CSlot<int()> m_oEnd;
};

} // namespace

TEST(RiderTypeRanks, EachRiderKeepsHisBestCriterionRenumberedAmongItsRiders)
{
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadRiders(3);
    DBS_CAccessor oRiders(poDatabase.get(), DYN_cyclist_IDcyclist);
    // Ranks: rider 1 first in both (a tie: the lower criterion), rider 2 second and third,
    // rider 3 third and second; rider 2 then counts rider 1 only.
    g_aafScores = {{9, 9}, {5, 1}, {1, 5}};
    GM2_CCyclistRanks oRanks;
    oRanks.m_fn_vCompute(oRiders, &fnScore, 15000, 2);
    oRanks.m_fn_vKeepBestCriterion();
    EXPECT_EQ(fnAllRanks(oRanks), (std::vector<std::vector<int>>{{0, -1}, {1, -1}, {-1, 0}}));
}

TEST(RiderTypeRanks, ARiderComparesWithTheRenumberedRanksOfThoseBeforeHim)
{
    // Riders 1 and 2 rank 100 and 50 in criterion 1 and worse in criterion 0; the hundred
    // others rank no worse in criterion 0 than in criterion 1 and so leave criterion 1 to them.
    constexpr int iNumRiders = 102;
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadRiders(iNumRiders);
    DBS_CAccessor oRiders(poDatabase.get(), DYN_cyclist_IDcyclist);
    g_aafScores.assign(iNumRiders, {});
    g_aafScores[0] = {0.0f, 1000.0f - 100.0f};
    g_aafScores[1] = {1.0f, 1000.0f - 50.0f};
    int iOtherRank = 0;
    for (int k = 0; k < iNumRiders - 2; ++k, ++iOtherRank)
    {
        if (iOtherRank == 50 || iOtherRank == 100)
            ++iOtherRank;
        g_aafScores[static_cast<std::size_t>(k + 2)] = {1000.0f - static_cast<float>(k),
                                                        1000.0f - static_cast<float>(iOtherRank)};
    }
    GM2_CCyclistRanks oRanks;
    oRanks.m_fn_vCompute(oRiders, &fnScore, 15000, 2);
    ASSERT_EQ(oRanks.m_fn_iGetRank(0, 1), 100);
    ASSERT_EQ(oRanks.m_fn_iGetRank(1, 1), 50);
    oRanks.m_fn_vKeepBestCriterion();
    EXPECT_EQ(oRanks.m_fn_iGetRank(0, 1), 1);
    EXPECT_EQ(oRanks.m_fn_iGetRank(1, 1), 1);
    EXPECT_EQ(oRanks.m_fn_iGetRank(0, 0), -1);
    for (int i = 2; i < iNumRiders; ++i)
        EXPECT_EQ(oRanks.m_fn_iGetRank(i, 1), -1) << i;
}

TEST(RiderTypeRanks, TheReductionAgreesWithTheRuleToldStepByStep)
{
    // Random scores, some equal, and a rank limit that leaves some ranks only lower bounds.
    constexpr int iNumRiders = 300;
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadRiders(iNumRiders);
    DBS_CAccessor oRiders(poDatabase.get(), DYN_cyclist_IDcyclist);
    for (int iLimit : {15000, 40})
    {
        std::mt19937 oGenerator(static_cast<unsigned>(iLimit));
        std::uniform_int_distribution<int> oScore(0, 60);
        g_aafScores.assign(iNumRiders, std::vector<float>(7));
        for (std::vector<float>& rafScores : g_aafScores)
            for (float& rfScore : rafScores)
                rfScore = static_cast<float>(oScore(oGenerator));
        GM2_CCyclistRanks oRanks;
        oRanks.m_fn_vCompute(oRiders, &fnScore, iLimit, 7);
        std::vector<std::vector<int>> aaiExpected = fnAllRanks(oRanks);
        fnKeepBestStepByStep(aaiExpected);
        oRanks.m_fn_vKeepBestCriterion();
        EXPECT_EQ(fnAllRanks(oRanks), aaiExpected) << iLimit;
    }
}

TEST(RiderTypeRanks, NothingRankedLeavesNothingToKeep)
{
    GM2_CCyclistRanks oRanks;
    oRanks.m_fn_vKeepBestCriterion();
    EXPECT_EQ(oRanks.m_fn_iGetNumCyclists(), 0);
}

TEST(RiderType, TheRankWithinTheTypeGivesTheLevelByTheTypeBounds)
{
    const struct
    {
        int m_iType;
        int m_iRank;
        int m_iLevel;
    } aCases[] = {
        {1, 1, 6}, {1, 3, 6}, {1, 4, 5}, {1, 30, 3}, {1, 80, 1}, {1, 81, 0}, {2, 5, 6},  {2, 6, 5},
        {3, 65, 1}, {4, 75, 1}, {5, 35, 3}, {6, 8, 5}, {7, 60, 1}, {7, 61, 0}, {7, 500, 0},
    };
    LogCapture oLog;
    for (const auto& roCase : aCases)
        EXPECT_EQ(GM2_CGameProcess_RiderType::m_fn_iLevel(roCase.m_iType, roCase.m_iRank), roCase.m_iLevel)
            << roCase.m_iType << " " << roCase.m_iRank;
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !"));
    for (int iType : {0, 8})
    {
        EXPECT_EQ(GM2_CGameProcess_RiderType::m_fn_iLevel(iType, 1), 0);
        EXPECT_TRUE(oLog.m_fn_bContains("Unknown Cyclist rider type : " + std::to_string(iType))) << iType;
    }
}

TEST(RiderType, EveryRiderGetsHisBestTypeWithItsRankAndLevel)
{
    // Each type weighs one characteristic. Rider 1 is the best sprinter (type 1), rider 2 the
    // second sprinter but the best climber (type 3), rider 3 the third sprinter and no better
    // elsewhere (type 1, second of it), rider 4 first at types 4 and 5 at once (the lower).
    const struct
    {
        int m_iMode;
        int m_iEndsProgress;
    } aCases[] = {{GM2_eGameMode_Career, 0}, {GM2_eGameMode_Season, 1}};
    for (const auto& roCase : aCases)
    {
        LogCapture oLog;
        std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("evolution");
        CDatabaseAnswer oDatabase(poDatabase);
        CGameModeAnswer oMode(roCase.m_iMode);
        int iEnds = 0;
        std::vector<int> aiSteps;
        CProgressAnswer oProgress(&aiSteps, &iEnds);
        GM2_CGameProcess_RiderType oProcess;
        oProcess.m_fn_vOnInitOrInterSeason();
        const int aaiExpected[4][3] = {{1, 1, 6}, {3, 1, 6}, {1, 2, 6}, {4, 1, 6}};
        DBS_CAccessor oType(poDatabase.get(), DYN_cyclist_fkIDtype_cyclist);
        DBS_CAccessor oRank(poDatabase.get(), DYN_cyclist_gene_i_type_rank);
        DBS_CAccessor oLevel(poDatabase.get(), DYN_cyclist_gene_i_type_level);
        for (int iCyclist = 1; iCyclist <= 4; ++iCyclist)
        {
            EXPECT_EQ(oType.iGet(EROW_Key, iCyclist), aaiExpected[iCyclist - 1][0]) << iCyclist;
            EXPECT_EQ(oRank.iGet(EROW_Key, iCyclist), aaiExpected[iCyclist - 1][1]) << iCyclist;
            EXPECT_EQ(oLevel.iGet(EROW_Key, iCyclist), aaiExpected[iCyclist - 1][2]) << iCyclist;
        }
        EXPECT_EQ(aiSteps, (std::vector<int>{3, 6, 10}));
        EXPECT_EQ(iEnds, roCase.m_iEndsProgress) << roCase.m_iMode;
        EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !")) << oLog.m_fn_strText();
    }
}
