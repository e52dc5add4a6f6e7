// A client rider on his own: the animation lists and his slots, the choice of his animation
// from what he does and the classes of terrain and heart rate, the values of the cyclist-infos
// packet as he keeps them, and the level of detail of a field of riders.
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/CyclistManager.h"
#include "raceclient/riders/Peloton.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Answers the options signal with one value for option 3.
class CAnimationOption
{
public:
    explicit CAnimationOption(float _fValue) : m_fValue(_fValue)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CAnimationOption::m_fn_fAnswer);
        Reg_fnConnect(GetOption(), &m_oSlot);
    }
    float m_fValue;

private:
    float m_fn_fAnswer(int _iOption) { return _iOption == 3 ? m_fValue : 0.0f; }
    Reg_CSlot<float(int)> m_oSlot;
};

class ClientCyclistTest : public ::testing::Test
{
protected:
    ClientCyclistTest() { IRC2_fnGetClientContext().m_fn_vReset(); }
    ~ClientCyclistTest() override { IRC2_fnGetClientContext().m_fn_vReset(); }
};

std::vector<int> fnList(int _iList)
{
    return IRC2_CCyclist::s_fn_roGetAnimList(_iList);
}

} // namespace

TEST_F(ClientCyclistTest, TheAnimationListsFollowOptionThreeAndTheTimeTrialFlag)
{
    struct SCase
    {
        float m_fOption;
        bool m_bTimeTrial;
        std::vector<std::vector<int>> m_vecLists;
    };
    const SCase aoCases[] = {
        {2.0f, false, {{31, 34}, {31, 34, 34}, {34, 34}, {38, 38}, {28, 29, 0}, {0, 0}, {0, 2, 0}, {0, 3, 0}, {38, 38},
                       {15, 16, 54, 55, 19, 20, 22, 15, 16, 54, 55}}},
        {1.0f, false, {{34}, {34}, {34}, {38}, {0}, {0}, {0}, {0}, {38}, {15, 16, 54, 55}}},
        {2.0f, true, {{46}, {47}, {48}, {48}, {45}, {45}, {45}, {45}, {45}, {45}}},
        // Back to a road stage: the lists are made again, not kept from the time trial.
        {2.9f, false, {{31, 34}, {31, 34, 34}, {34, 34}, {38, 38}, {28, 29, 0}, {0, 0}, {0, 2, 0}, {0, 3, 0}, {38, 38},
                       {15, 16, 54, 55, 19, 20, 22, 15, 16, 54, 55}}},
    };
    for (const SCase& roCase : aoCases)
    {
        CAnimationOption oOption(roCase.m_fOption);
        const IRC2_CCyclist oCyclist(roCase.m_bTimeTrial, 7, 0, 1234.0f);
        for (int i = 0; i < IRC2_CCyclist::s_iNumAnimLists; ++i)
            EXPECT_EQ(fnList(i), roCase.m_vecLists[static_cast<std::size_t>(i)]) << roCase.m_fOption << " list " << i + 1;
        // The slots that share a list hold one code; the fixed slots their codes.
        EXPECT_EQ(oCyclist.m_fn_iGetAnimCode(0), oCyclist.m_fn_iGetAnimCode(1));
        EXPECT_EQ(oCyclist.m_fn_iGetAnimCode(3), oCyclist.m_fn_iGetAnimCode(10));
        EXPECT_EQ(oCyclist.m_fn_iGetAnimCode(3), oCyclist.m_fn_iGetAnimCode(11));
        const int aiFixed[][2] = {{12, 5}, {13, 22}, {14, 6}, {15, 7}, {23, 58}, {24, 25}};
        for (const auto& raiSlot : aiFixed)
            EXPECT_EQ(oCyclist.m_fn_iGetAnimCode(raiSlot[0]), raiSlot[1]) << raiSlot[0];
        // Slots 16..22 take the last list in its order.
        const std::vector<int> vecL10 = fnList(9);
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(oCyclist.m_fn_iGetAnimCode(16 + k), vecL10[static_cast<std::size_t>(k) % vecL10.size()]) << k;
        // A new rider starts on the looping code, or the time trial's.
        const int iStart = roCase.m_bTimeTrial ? 45 : 23;
        EXPECT_EQ(oCyclist.m_fn_iGetTargetAnimCode(), iStart);
        EXPECT_EQ(oCyclist.m_fn_iGetCurrentAnimCode(), iStart);
        EXPECT_EQ(oCyclist.m_fn_iGetNextAnimCode(), iStart);
    }
}

TEST_F(ClientCyclistTest, TheSlotCodesComeFromTheLowBitsOfTheIdTimesTheFinish)
{
    CAnimationOption oOption(2.0f);
    // L1 = (31, 34) and L5 = (28, 29, 0) with option 3 = 2.
    struct SCase
    {
        int m_iID;
        float m_fFinish;
        int m_iSlot0;
        int m_iSlot5;
    };
    const SCase aoCases[] = {
        {4, 1000.5f, 31, 28},        // 4002.0: the fraction is dropped
        {100000, 50000.0f, 31, 29},  // 5,000,000,000: its low 32 bits are 705,032,704
        {65536, 100000.0f, 31, 28},  // 6,553,600,000: low bits 2,258,632,704, above the signed range
        {0, 50000.0f, 31, 28},
    };
    for (const SCase& roCase : aoCases)
    {
        const IRC2_CCyclist oCyclist(false, roCase.m_iID, 0, roCase.m_fFinish);
        EXPECT_EQ(oCyclist.m_fn_iGetAnimCode(0), roCase.m_iSlot0) << roCase.m_iID;
        EXPECT_EQ(oCyclist.m_fn_iGetAnimCode(5), roCase.m_iSlot5) << roCase.m_iID;
    }
    // An empty list picks nothing; a product beyond 64 bits picks the first entry.
    EXPECT_EQ(IRC2_CCyclist::s_fn_iPickAnimCode({}, 5, 10.0f), -1);
    EXPECT_EQ(IRC2_CCyclist::s_fn_iPickAnimCode({3, 4, 5}, 2000000000, 3.0e30f), 3);
}

TEST_F(ClientCyclistTest, ActionFiveShowsItsAnimationAtMostOnceInFifteenSeconds)
{
    CAnimationOption oOption(0.0f);
    IRC2_CCyclist oCyclist(false, 12, 0, 500.0f);
    oCyclist.m_fn_vSetAIAction(0);
    // The animation manager takes every target at once in this test.
    auto fnSetAction = [&](int _iAction) {
        oCyclist.m_fn_vSetNetAction(_iAction);
        oCyclist.m_fn_vSetCurrentAnimCode(oCyclist.m_fn_iGetTargetAnimCode());
    };
    const int iRiding = oCyclist.m_fn_iGetAnimCode(1);
    fnSetAction(5);
    EXPECT_EQ(oCyclist.m_fn_iGetTargetAnimCode(), 6);
    EXPECT_FLOAT_EQ(oCyclist.m_fn_fGetState5Timer(), 15.0f);
    fnSetAction(0);
    EXPECT_EQ(oCyclist.m_fn_iGetTargetAnimCode(), iRiding);
    // While the timer runs the rider rides on.
    oCyclist.m_fn_vSetState5Timer(0.5f);
    fnSetAction(5);
    EXPECT_EQ(oCyclist.m_fn_iGetTargetAnimCode(), iRiding);
    fnSetAction(0);
    oCyclist.m_fn_vSetState5Timer(0.0f);
    fnSetAction(5);
    EXPECT_EQ(oCyclist.m_fn_iGetTargetAnimCode(), 6);
}

TEST_F(ClientCyclistTest, OnlyANewActionChoosesTheAnimationAgainAndOnlyWhenTheLastOneIsPlaying)
{
    CAnimationOption oOption(0.0f);
    IRC2_CCyclist oCyclist(false, 12, 0, 500.0f);
    oCyclist.m_fn_vSetAIAction(0);
    oCyclist.m_fn_vSetNetAction(12);
    EXPECT_EQ(oCyclist.m_fn_iGetTargetAnimCode(), oCyclist.m_fn_iGetAnimCode(16));
    oCyclist.m_fn_vSetCurrentAnimCode(oCyclist.m_fn_iGetTargetAnimCode());
    // An AI action alone, then the same action again: nothing is chosen.
    oCyclist.m_fn_vSetNetAction(0);
    oCyclist.m_fn_vSetCurrentAnimCode(oCyclist.m_fn_iGetTargetAnimCode());
    const int iBefore = oCyclist.m_fn_iGetTargetAnimCode();
    oCyclist.m_fn_vSetAIAction(7);
    oCyclist.m_fn_vSetNetAction(0);
    EXPECT_EQ(oCyclist.m_fn_iGetTargetAnimCode(), iBefore);
    // The next evaluation takes the AI action: 7 shows slot 24.
    oCyclist.m_fn_vUpdateAnimCode();
    EXPECT_EQ(oCyclist.m_fn_iGetTargetAnimCode(), 25);
    // While the target is not yet playing a new choice is dropped.
    oCyclist.m_fn_vSetNetAction(13);
    EXPECT_EQ(oCyclist.m_fn_iGetTargetAnimCode(), 25);
    // The debug override replaces every choice.
    oCyclist.m_fn_vSetCurrentAnimCode(25);
    IRC2_fnGetClientContext().m_iAnimDebugOverride = 40;
    oCyclist.m_fn_vSetNetAction(14);
    EXPECT_EQ(oCyclist.m_fn_iGetTargetAnimCode(), 40);
}

TEST_F(ClientCyclistTest, TheClassesOfHeartRateAndTerrainMoveWithTheirMargins)
{
    CAnimationOption oOption(2.0f);
    IRC2_CCyclist oCyclist(false, 3, 0, 100.0f);
    struct SStep
    {
        float m_fValue;
        int m_iClass;
    };
    const SStep aoHeartRate[] = {{142.0f, 0}, {142.5f, 1}, {162.0f, 1}, {162.5f, 2}, {158.0f, 2},
                                 {157.9f, 1}, {138.0f, 1}, {137.9f, 0}, {160.0f, 1}};
    for (const SStep& roStep : aoHeartRate)
    {
        oCyclist.m_fn_vSetHeartRateClass(roStep.m_fValue);
        EXPECT_EQ(oCyclist.m_fn_iGetHeartRateClass(), roStep.m_iClass) << roStep.m_fValue;
    }
    const float fClimb = oCyclist.m_fn_fGetClimbThreshold();
    const float fDescent = oCyclist.m_fn_fGetDescentThreshold();
    EXPECT_TRUE(fClimb >= 0.04f && fClimb <= 0.08f) << fClimb;
    EXPECT_TRUE(fDescent >= -0.02f && fDescent <= -0.01f) << fDescent;
    const SStep aoSlope[] = {{fClimb + 0.004f, 1},   {fClimb + 0.006f, 2},   {fClimb - 0.004f, 2},
                             {fClimb - 0.006f, 1},   {fDescent - 0.004f, 1}, {fDescent - 0.006f, 0},
                             {fDescent + 0.004f, 0}, {fDescent + 0.006f, 1}};
    for (const SStep& roStep : aoSlope)
    {
        oCyclist.m_fn_vSetSlope(roStep.m_fValue);
        EXPECT_EQ(oCyclist.m_fn_iGetTerrainClass(), roStep.m_iClass) << roStep.m_fValue;
    }
    // A class that changes chooses again: riding on a climb at heart-rate class 1 is slot 7.
    oCyclist.m_fn_vSetAIAction(0);
    oCyclist.m_fn_vSetCurrentAnimCode(oCyclist.m_fn_iGetTargetAnimCode());
    oCyclist.m_fn_vSetSlope(0.2f);
    EXPECT_EQ(oCyclist.m_fn_iGetTargetAnimCode(), oCyclist.m_fn_iGetAnimCode(7));
    // A steep descent, or a falling road before a sharp bend, is ridden freewheeling.
    oCyclist.m_fn_vSetSlope(-0.06f);
    EXPECT_TRUE(oCyclist.m_fn_bIsFreewheeling(100.0f));
    oCyclist.m_fn_vSetSlope(-0.04f);
    EXPECT_FALSE(oCyclist.m_fn_bIsFreewheeling(100.0f));
}

TEST_F(ClientCyclistTest, TheInfosValuesAreKeptAsTheScreensShowThem)
{
    CAnimationOption oOption(0.0f);
    IRC2_CCyclist oCyclist(false, 3, 0, 100.0f);
    InRacePacket_CCyclistInfosSource& roInfos = oCyclist;
    // Before the first packet: -1 codes, zero values.
    EXPECT_EQ(roInfos.m_fn_iGetAIAction(), -1);
    EXPECT_EQ(roInfos.m_fn_iGetSensationEstimate(), -1);
    EXPECT_EQ(roInfos.m_fn_fGetEnergy(), 0.0f);
    roInfos.m_fn_vSetHRValue(151.0f);
    roInfos.m_fn_vSetEnergy(7.0f);
    roInfos.m_fn_vSetBoost(3.5f);
    roInfos.m_fn_vSetCollapse(1.75f);
    roInfos.m_fn_vSetSprint(0.0f);
    roInfos.m_fn_vSetSensationProgress(7.0f);
    roInfos.m_fn_vSetSensationEstimate(5);
    roInfos.m_fn_vSetNumSupplies(2);
    EXPECT_FLOAT_EQ(roInfos.m_fn_fGetHRValue(), 151.0f);
    EXPECT_FLOAT_EQ(roInfos.m_fn_fGetEnergy(), 100.0f);
    EXPECT_FLOAT_EQ(roInfos.m_fn_fGetBoost(), 50.0f);
    EXPECT_FLOAT_EQ(roInfos.m_fn_fGetCollapse(), 25.0f);
    EXPECT_FLOAT_EQ(roInfos.m_fn_fGetSprint(), 0.0f);
    EXPECT_FLOAT_EQ(roInfos.m_fn_fGetSensationProgress(), 100.0f);
    EXPECT_EQ(roInfos.m_fn_iGetSensationEstimate(), 0);
    EXPECT_EQ(roInfos.m_fn_iGetNumSupplies(), 2);
    // Attacking takes more than 5 % of boost.
    EXPECT_TRUE(oCyclist.m_fn_bCanAttack());
    roInfos.m_fn_vSetBoost(0.35f);
    EXPECT_FALSE(oCyclist.m_fn_bCanAttack());
}

TEST_F(ClientCyclistTest, ThirtyNearestRidersGetTheFullCrowdClassAndFiftyTheMiddleOne)
{
    CAnimationOption oOption(0.0f);
    IRC2_CPeloton oPeloton;
    std::vector<Scene_TPointer<Scene_CNode>> vecNodes;
    // 100 riders with a model along the x axis, farthest first; 5 without one.
    for (int i = 0; i < 105; ++i)
    {
        oPeloton.m_fn_roGetCyclists().push_back(std::make_unique<IRC2_CCyclist>(false, 100 + i, i, 100.0f));
        IRC2_CCyclist* poCyclist = oPeloton.m_fn_poGetCyclist(i);
        poCyclist->m_fn_vSetIndexInTeam(i % 9);
        poCyclist->m_fn_vSetWorldPosition(Scene_CPoint3(static_cast<float>(100 - i), 0.0f, 0.0f));
        if (i < 100)
        {
            vecNodes.push_back(new Scene_CNode());
            vecNodes.back()->SetAppCulled(true);
            poCyclist->m_fn_vSetDisplayedNode(vecNodes.back().get());
            EXPECT_FALSE(vecNodes.back()->GetAppCulled());
        }
        else
        {
            poCyclist->m_fn_vSetLODLevel(3);
            poCyclist->m_fn_vSetCrowdClass(1);
        }
    }
    IRC2_CCyclistManager::m_fn_vSetLodDistances({10.0f, 20.0f, 40.0f});
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum = spCamera->GetViewFrustum();
    oFrustum.m_fRight = 0.5f; // the key is then the distance itself
    spCamera->SetViewFrustum(oFrustum);
    spCamera->Update();
    IRC2_CCyclistManager::m_fn_vUpdate(oPeloton, *spCamera);
    int aiCount[3] = {};
    for (int i = 0; i < 100; ++i)
    {
        const IRC2_CCyclist* poCyclist = oPeloton.m_fn_poGetCyclist(i);
        const float fDistance = static_cast<float>(100 - i);
        const int iClass = poCyclist->m_fn_iGetCrowdClass();
        ASSERT_TRUE(iClass >= 0 && iClass <= 2) << i;
        ++aiCount[iClass];
        EXPECT_EQ(iClass, fDistance <= 30.0f ? 0 : fDistance <= 80.0f ? 1 : 2) << i;
        const int iLevel = fDistance <= 10.0f ? 0 : fDistance <= 20.0f ? 1 : fDistance <= 40.0f ? 2 : 3;
        EXPECT_EQ(poCyclist->m_fn_iGetLODLevel(), iLevel) << i;
    }
    EXPECT_EQ(aiCount[0], 30);
    EXPECT_EQ(aiCount[1], 50);
    EXPECT_EQ(aiCount[2], 20);
    for (int i = 100; i < 105; ++i)
    {
        EXPECT_EQ(oPeloton.m_fn_poGetCyclist(i)->m_fn_iGetLODLevel(), 3);
        EXPECT_EQ(oPeloton.m_fn_poGetCyclist(i)->m_fn_iGetCrowdClass(), 1);
    }
    // Another node shows in place of the first, which is culled.
    Scene_TPointer<Scene_CNode> spOther = new Scene_CNode();
    oPeloton.m_fn_poGetCyclist(0)->m_fn_vSetDisplayedNode(spOther.get());
    EXPECT_TRUE(vecNodes[0]->GetAppCulled());
    EXPECT_EQ(oPeloton.m_fn_poGetCyclist(0)->m_fn_spGetNode(), spOther);
    IRC2_CCyclistManager::m_fn_vSetLodDistances({});
    EXPECT_EQ(IRC2_CCyclistManager::m_fn_fGetLodDistance(0), std::numeric_limits<float>::max());
}
