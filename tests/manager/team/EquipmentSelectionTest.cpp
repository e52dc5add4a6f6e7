// The equipment of the computer-run teams before a stage: time-trial and road kit by stage
// type and class, the division's chance of the best-ranked items, the wheel rules, the drawn
// set of each rider, and what is left alone.
#include "manager/team/GameProcess_EquipmentSelection.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

// A set's frame, front wheel, helmet and rear wheel.
using tdSet = std::array<int, 4>;

class EquipmentSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override { Basic_fnSRand(55); }

    tdSet m_fn_oSet(int _iSet)
    {
        return {m_fn_iGet(DYN_equipment_set_fkIDequipment_frame, _iSet), m_fn_iGet(DYN_equipment_set_fkIDequipment_front_wheel, _iSet),
                m_fn_iGet(DYN_equipment_set_fkIDequipment_helmet, _iSet), m_fn_iGet(DYN_equipment_set_fkIDequipment_rear_wheel, _iSet)};
    }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    std::string m_fn_strName(int _iItem)
    {
        return DBS_CAccessor(m_poDatabase.get(), STA_equipment_gene_sz_name).szGet(EROW_Key, _iItem);
    }
    void m_fn_vExpectNoReport()
    {
        EXPECT_TRUE(m_oRecorder.m_astrReports.empty()) << m_oRecorder.m_astrReports.front();
    }

    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("staff");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    LogCapture m_oLog;
    CProcessRecorder m_oRecorder;
    GM2_CGameProcess_EquipmentSelection m_oProcess;
};

} // namespace

TEST(EquipmentDraw, AWeightedRankStopsWhereTheWeightReachesTheRestOfTheDraw)
{
    const struct
    {
        std::vector<float> m_afWeights;
        int m_iNumCandidates;
        float m_fDraw;
        int m_iRank;
    } aCases[] = {
        {{1.0f}, 5, 1.0f, 0},         {{0.5f, 0.5f}, 5, 0.5f, 0},   {{0.5f, 0.5f}, 5, 0.6f, 1},
        {{0.1f, 0.45f, 0.45f}, 5, 0.05f, 0}, {{0.1f, 0.45f, 0.45f}, 5, 0.5f, 1}, {{0.1f, 0.45f, 0.45f}, 2, 0.9f, 1},
        // Past the weights the draw falls on nothing but the last candidate.
        {{0.2f}, 3, 0.9f, 2},         {{0.9f, 0.1f}, 1, 0.95f, 0},
    };
    for (const auto& roCase : aCases)
        EXPECT_EQ(GM2_CGameProcess_EquipmentSelection::s_fn_iWeightedRank(roCase.m_afWeights, roCase.m_iNumCandidates,
                                                                          roCase.m_fDraw),
                  roCase.m_iRank)
            << roCase.m_fDraw;
}

TEST_F(EquipmentSelectionTest, InATimeTrialTheFirstDivisionTakesTheBestAndTheSecondTheWorst)
{
    // Stage 4: a time trial on a hilly course.
    m_oProcess.m_fn_vOnPrepareStage(4);
    // Team 1 (division 10, wheel brand 8): best helmet and frame, the best non-lenticular road
    // wheel of its brand in front and its own brand's lenticular wheel behind.
    EXPECT_EQ(m_fn_oSet(12), (tdSet{142, 153, 132, 161}));
    // Team 3 (division 11, brand 6, no lenticular wheel of its own): the worst helmet and
    // frame, and the lenticular wheel its brand number picks (6 mod 3: the best ranked).
    const tdSet oSecond = m_fn_oSet(32);
    EXPECT_EQ(oSecond[0], 143);
    EXPECT_EQ(oSecond[2], 133);
    EXPECT_EQ(oSecond[3], 162);
    EXPECT_TRUE(oSecond[1] == 155 || oSecond[1] == 156) << oSecond[1];
    // Riders in the race ride their team's only time-trial set; their road index stays.
    for (const int iRider : {1001, 1002, 3001, 3002, 3003})
    {
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_equipment_tt, iRider), 0) << iRider;
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_equipment_road, iRider), 9) << iRider;
    }
    m_fn_vExpectNoReport();
    EXPECT_TRUE(m_oLog.m_fn_bContains("starting process 'Select Equipment'..."));
    EXPECT_TRUE(m_oLog.m_fn_bContains("process 'Select Equipment' has ended"));
}

TEST_F(EquipmentSelectionTest, APlainTimeTrialMayPutATimeTrialWheelInFront)
{
    std::set<int> oFronts;
    for (int i = 0; i < 40; ++i)
    {
        m_oProcess.m_fn_vOnPrepareStage(6);
        oFronts.insert(m_fn_oSet(12)[1]);
    }
    EXPECT_EQ(oFronts, (std::set<int>{160, 153}));
    m_fn_vExpectNoReport();
}

TEST_F(EquipmentSelectionTest, AMountainTimeTrialIsRiddenOnRoadKit)
{
    m_oProcess.m_fn_vOnPrepareStage(5);
    EXPECT_EQ(m_fn_oSet(12), (tdSet{0, 0, 0, 0}));
    // Division 10 on a mountain stage: the best rear wheel by its mountain bonus, the other
    // item of its model in front.
    EXPECT_EQ(m_fn_oSet(10)[3], 151);
    EXPECT_EQ(m_fn_oSet(10)[1], 150);
    for (const int iRider : {1001, 1002})
    {
        const int iIndex = m_fn_iGet(DYN_cyclist_gene_i_equipment_road, iRider);
        EXPECT_TRUE(iIndex == 0 || iIndex == 1) << iRider;
        EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_equipment_tt, iRider), 9) << iRider;
    }
    m_fn_vExpectNoReport();
}

TEST_F(EquipmentSelectionTest, OnTheRoadTheSecondDivisionRidesTheFrontWheelOfItsRearWheelsModel)
{
    for (const int iStage : {1, 2, 1, 2, 1, 2})
    {
        m_oProcess.m_fn_vOnPrepareStage(iStage);
        // Division 10 on a plain stage: always the best rear wheel.
        if (iStage == 1)
        {
            EXPECT_EQ(m_fn_oSet(11)[3], 151);
        }
        for (const int iSet : {30, 31})
        {
            const tdSet oSet = m_fn_oSet(iSet);
            EXPECT_NE(oSet[1], oSet[3]);
            EXPECT_EQ(m_fn_strName(oSet[1]), m_fn_strName(oSet[3])) << oSet[3];
        }
    }
    // A model of one item rides the default in front, whatever its rear flag.
    int iFront = 0;
    int iRear = 0;
    for (const int iRearWheel : {153, 152})
    {
        m_oProcess.m_fn_vPickRoadWheels(GM2_DIVISION_SECOND, 1, {iRearWheel}, {iRearWheel}, iFront, iRear, 146, 146);
        EXPECT_EQ(iRear, iRearWheel);
        EXPECT_EQ(iFront, 146);
    }
    // The first division draws the front of a rear wheel whose flag is set.
    m_oProcess.m_fn_vPickRoadWheels(GM2_DIVISION_FIRST, 1, {150, 153}, {152}, iFront, iRear, 146, 146);
    EXPECT_EQ(iRear, 152);
    EXPECT_TRUE(iFront == 150 || iFront == 153);
    m_fn_vExpectNoReport();
}

TEST_F(EquipmentSelectionTest, HumanTeamsAndEmptySetListsAreLeftAlone)
{
    for (const int iStage : {1, 4})
    {
        m_oProcess.m_fn_vOnPrepareStage(iStage);
        EXPECT_EQ(m_fn_oSet(20), (tdSet{93, 146, 125, 146}));
        EXPECT_EQ(m_fn_oSet(21), (tdSet{95, 147, 126, 148}));
        // The player's rider, team 4's rider without sets and a rider out of the race.
        for (const int iRider : {2001, 4001, 1003})
        {
            EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_equipment_road, iRider), 9) << iRider;
            EXPECT_EQ(m_fn_iGet(DYN_cyclist_gene_i_equipment_tt, iRider), 9) << iRider;
        }
    }
    m_fn_vExpectNoReport();
}

TEST_F(EquipmentSelectionTest, AChoiceWithoutCandidatesIsReportedAndTakesTheDefault)
{
    EXPECT_EQ(m_oProcess.m_fn_iPickItem(GM2_DIVISION_FIRST, true, 2, {}, 126), 126);
    EXPECT_EQ(m_oProcess.m_fn_iPickItem(GM2_DIVISION_FIRST, false, 2, {}, 125), 125);
    int iFront = 0;
    int iRear = 0;
    m_oProcess.m_fn_vPickTimeTrialWheels(GM2_DIVISION_FIRST, 2, {}, {}, iFront, iRear, 147, 148, 8);
    EXPECT_EQ(iFront, 147);
    EXPECT_EQ(iRear, 148);
    m_oProcess.m_fn_vPickRoadWheels(GM2_DIVISION_SECOND, 2, {}, {}, iFront, iRear, 146, 146);
    EXPECT_EQ(iFront, 146);
    EXPECT_EQ(iRear, 146);
    EXPECT_EQ(m_oLog.m_fn_uiCount("No matos selected !"), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("no matos in subset"), 3u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("No rear wheels found"), 1u);
}
