// Rule containers and the evaluator: insertion by priority, the merge of up to five containers,
// the skip of a rule met twice, forbidden tactics and the explanation buffer.
#include "TacticsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using CContainers = const IRS2_CRulesContainer* [DEF_MAX_MERGED_CONTAINERS];

// GoogleTest builds a new fixture for each test, so the target and effort slots start at null and
// 1.0 every time. The tests compare g_vecRuleCalls from its first entry, so it must be empty when
// a test begins.
class RulesEvaluatorTest : public ::testing::Test
{
protected:
    // Runs the evaluator for rider 0 from target none and effort 1.0.
    int m_fn_iDecide(const CContainers& _apoContainers)
    {
        // The slots are passed by address so a test can read what the deciding rule wrote. They
        // are not reset here: a second call in the same test starts from whatever the first one
        // left.
        return IRS2_fnGetRuleDecision(m_oField.m_poStrategy.get(), &m_oField.m_fn_roRider(0), &m_poTarget, &m_fEffort,
                                      _apoContainers, nullptr);
    }

    // Riders 0 to 2: rider 0 decides and rider 2 serves as a target.
    CTacticsField m_oField{3};
    IRS2_CAbstractCyclist* m_poTarget = nullptr;
    float m_fEffort = 1.0f;
};

int fnLongExplanation(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float*, IRS2_CAbstractCyclist**,
                      IRS2_CRuleExplanation* _poExplanation)
{
    // The prefix has 15 characters, so the full text is 6015 long. It is cut only while s_iSize is
    // at most 6015; a larger buffer needs a longer string here.
    const std::string strLong(6000, 'z');
    // The decision does not depend on the buffer, so the rule also works when no explanation is
    // asked for.
    if (_poExplanation)
        _poExplanation->m_fn_vPrintf("attack because %s", strLong.c_str());
    return eAI_Tactic_Attack;
}

} // namespace

TEST(RulesContainer, RulesStandByPriorityTheLastOfEqualsFirst)
{
    IRS2_CRulesContainer oContainer;
    EXPECT_EQ(oContainer.m_fn_iGetNumRules(), 0);
    // Reading a slot that holds no rule gives fixed answers: priority -1, name "x" and a null
    // function. Index 63 is the last slot of a container.
    EXPECT_EQ(oContainer.m_fn_fGetPriority(0), -1.0f);
    EXPECT_STREQ(oContainer.m_fn_szGetName(63), "x");
    EXPECT_EQ(oContainer.m_fn_fnGetRule(0), nullptr);
    oContainer.m_fn_vAddRule(fnDecline<1>, 5.0f, "one");
    oContainer.m_fn_vAddRule(fnDecline<2>, 9.0f, "two");
    // Goes in front of "one", which has the same 5.0, but stays behind "two" at 9.0. With "four"
    // at the end the order becomes 2, 3, 1, 4.
    oContainer.m_fn_vAddRule(fnDecline<3>, 5.0f, "three");
    oContainer.m_fn_vAddRule(fnDecline<4>, 1.0f, "four");
    const IRS2_tdfnRule afnExpected[] = {fnDecline<2>, fnDecline<3>, fnDecline<1>, fnDecline<4>};
    const float afPriorities[] = {9.0f, 5.0f, 5.0f, 1.0f};
    const char* const aszNames[] = {"two", "three", "one", "four"};
    // Asserted, so that the loop does not go on to compare slots that were never filled.
    ASSERT_EQ(oContainer.m_fn_iGetNumRules(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(oContainer.m_fn_fnGetRule(i), afnExpected[i]) << i;
        EXPECT_EQ(oContainer.m_fn_fGetPriority(i), afPriorities[i]) << i;
        EXPECT_STREQ(oContainer.m_fn_szGetName(i), aszNames[i]) << i;
    }
}

TEST(RulesContainer, ASixtyFifthRuleIsReportedAndNotAdded)
{
    IRS2_CRulesContainer oContainer;
    // Created before the rules are added, so that the count of 0 after 64 rules and of 1 after the
    // next covers them all.
    CRaceReports oReports;
    // Priorities rise from 0 to 63, so each new rule goes in at the front and the last one ends up
    // at index 0.
    for (int i = 0; i < DEF_MAX_RULES; ++i)
        oContainer.m_fn_vAddRule(fnDecline<1>, static_cast<float>(i), "rule");
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
    // Priority 1000 would put this rule first. Index 0 still holding fnDecline<1> at 63.0 shows
    // that a full container neither shifts its rules nor drops its lowest one to make room.
    oContainer.m_fn_vAddRule(fnDecline<2>, 1000.0f, "one too many");
    EXPECT_EQ(oReports.m_fn_uiCount("too many rules"), 1u);
    EXPECT_EQ(oContainer.m_fn_iGetNumRules(), DEF_MAX_RULES);
    EXPECT_EQ(oContainer.m_fn_fnGetRule(0), fnDecline<1>);
    EXPECT_EQ(oContainer.m_fn_fGetPriority(0), 63.0f);
    // A null rule would be called by the evaluator: it is refused too.
    IRS2_CRulesContainer oOther;
    oOther.m_fn_vAddRule(nullptr, 1.0f, "null");
    EXPECT_EQ(oOther.m_fn_iGetNumRules(), 0);
}

TEST_F(RulesEvaluatorTest, ContainersMergeByPriorityTheLaterFirstOnEquals)
{
    IRS2_CRulesContainer oFirst;
    IRS2_CRulesContainer oSecond;
    IRS2_CRulesContainer oThird;
    oFirst.m_fn_vAddRule(fnDecline<10>, 5.0f, "a");
    oFirst.m_fn_vAddRule(fnDecline<11>, 5.0f, "b"); // added last: first among its equals
    oFirst.m_fn_vAddRule(fnDecline<12>, 1.0f, "c");
    oSecond.m_fn_vAddRule(fnDecline<20>, 5.0f, "d");
    oSecond.m_fn_vAddRule(fnDecline<21>, 7.0f, "e");
    oThird.m_fn_vAddRule(fnDecline<30>, 1.0f, "f");
    oThird.m_fn_vAddRule(fnDecline<31>, 9.0f, "g");
    // The position in this array breaks ties between containers. At 5.0 the second container's 20
    // runs before the first's 11 and 10, and at 1.0 the third's 30 runs before the first's 12.
    const CContainers apoContainers = {&oFirst, &oSecond, &oThird, nullptr, nullptr};
    // Every rule declines, so the evaluator goes through the whole merged list and the recorded
    // calls show its full order.
    EXPECT_EQ(m_fn_iDecide(apoContainers), eAI_Tactic_NotInitialized);
    EXPECT_EQ(g_vecRuleCalls, (std::vector<int>{31, 21, 20, 11, 10, 30, 12}));
    // Nothing decided: nothing written.
    EXPECT_EQ(m_poTarget, nullptr);
    EXPECT_EQ(m_fEffort, 1.0f);

    // The list ends at the first null.
    g_vecRuleCalls.clear();
    // oThird stands behind the gap, so its rules 31 and 30 must not run even though its pointer is
    // valid.
    const CContainers apoCut = {&oFirst, nullptr, &oThird, nullptr, nullptr};
    m_fn_iDecide(apoCut);
    EXPECT_EQ(g_vecRuleCalls, (std::vector<int>{11, 10, 12}));
}

TEST_F(RulesEvaluatorTest, ARuleInTwoContainersAtOnePriorityRunsOnce)
{
    IRS2_CRulesContainer oFirst;
    IRS2_CRulesContainer oSecond;
    oFirst.m_fn_vAddRule(fnDecline<1>, 4.0f, "shared");
    oFirst.m_fn_vAddRule(fnDecline<2>, 2.0f, "own");
    oSecond.m_fn_vAddRule(fnDecline<1>, 4.0f, "shared");
    oSecond.m_fn_vAddRule(fnDecline<2>, 3.0f, "own, higher");
    // Keeps the two entries of fnDecline<2>, at 3.0 and 2.0, apart. The merged list is 1, 1, 2, 3,
    // 2 and only the neighbouring 1s collapse; without this rule the 2s would be neighbours too
    // and run once.
    oSecond.m_fn_vAddRule(fnDecline<3>, 2.5f, "between");
    const CContainers apoContainers = {&oFirst, &oSecond, nullptr, nullptr, nullptr};
    m_fn_iDecide(apoContainers);
    // A rule met again after another one runs again.
    EXPECT_EQ(g_vecRuleCalls, (std::vector<int>{1, 2, 3, 2}));
}

TEST_F(RulesEvaluatorTest, TheFirstRuleToDecideWinsAndWritesItsSlots)
{
    IRS2_CRulesContainer oContainer;
    // Must be set before the evaluator runs, since the deciding rule takes its target from this
    // global.
    g_poRuleTarget = &m_oField.m_fn_roRider(2);
    oContainer.m_fn_vAddRule(fnDecline<1>, 9.0f, "declines");
    oContainer.m_fn_vAddRule(fnTestRule<30, eAI_Tactic_Attack>, 5.0f, "attacks");
    oContainer.m_fn_vAddRule(fnTestRule<40, eAI_Tactic_Control>, 4.0f, "controls");
    const CContainers apoContainers = {&oContainer, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(m_fn_iDecide(apoContainers), eAI_Tactic_Attack);
    // Rule 40 is missing because evaluation stops at the first decision. Rule 1 ran but declined,
    // so it did not end the search.
    EXPECT_EQ(g_vecRuleCalls, (std::vector<int>{1, 30}));
    EXPECT_EQ(m_poTarget, &m_oField.m_fn_roRider(2));
    EXPECT_FLOAT_EQ(m_fEffort, 1.3f);
}

TEST_F(RulesEvaluatorTest, AForbiddenTacticIsPassedOver)
{
    IRS2_CRulesContainer oContainer;
    oContainer.m_fn_vAddRule(fnTestRule<30, eAI_Tactic_Attack>, 5.0f, "attacks");
    oContainer.m_fn_vAddRule(fnTestRule<40, eAI_Tactic_Control>, 4.0f, "controls");
    // The ban is applied to a rule's result, not before its call: rule 30 still runs and is
    // recorded, then its Attack is dropped and the search goes on to rule 40.
    m_oField.m_poRace->m_setForbidden = {eAI_Tactic_Attack};
    const CContainers apoContainers = {&oContainer, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(m_fn_iDecide(apoContainers), eAI_Tactic_Control);
    EXPECT_EQ(g_vecRuleCalls, (std::vector<int>{30, 40}));
    // 1.4 is the effort of rule 40. The 1.3 that rule 30 gives in the test above must not remain
    // once its tactic is refused.
    EXPECT_FLOAT_EQ(m_fEffort, 1.4f);
}

TEST_F(RulesEvaluatorTest, FiveFullContainersMergeWithoutLoss)
{
    // Five containers of 64 rules make 320, the most one call can be given.
    IRS2_CRulesContainer aoContainers[DEF_MAX_MERGED_CONTAINERS];
    for (IRS2_CRulesContainer& roContainer : aoContainers)
        for (int i = 0; i < DEF_MAX_RULES; ++i)
            roContainer.m_fn_vAddRule(i % 2 ? fnDecline<1> : fnDecline<2>, static_cast<float>(i % 7), "rule");
    // No slot is null here, so the evaluator has to stop at the array's size instead of at a
    // terminator.
    const CContainers apoContainers = {&aoContainers[0], &aoContainers[1], &aoContainers[2], &aoContainers[3],
                                       &aoContainers[4]};
    m_fn_iDecide(apoContainers);
    // Every rule is tried, but a rule next to itself only once.
    EXPECT_FALSE(g_vecRuleCalls.empty());
    // The skip also has to work across priorities. The last rule at 1.0 is i = 1 of the first
    // container and the first at 0.0 is i = 63 of the fifth; both are fnDecline<1>, so they count
    // as one call.
    for (std::size_t i = 1; i < g_vecRuleCalls.size(); ++i)
        EXPECT_NE(g_vecRuleCalls[i], g_vecRuleCalls[i - 1]) << i;
}

TEST(RulesExplanation, OneLongerThanTheBufferIsCut)
{
    CTacticsField oField(1);
    IRS2_CNormalStrategy& roStrategy = *oField.m_poStrategy;
    EXPECT_EQ(roStrategy.m_fn_poGetExplanation(), nullptr);
    // The strategy has no explanation object until debugging is switched on, so this must come
    // before the pointer is fetched.
    roStrategy.m_fn_vSetAIDebug(true);
    IRS2_CRuleExplanation* poExplanation = roStrategy.m_fn_poGetExplanation();
    ASSERT_NE(poExplanation, nullptr);
    IRS2_CRulesContainer oContainer;
    oContainer.m_fn_vAddRule(&fnLongExplanation, 1.0f, "explains at length");
    const CContainers apoContainers = {&oContainer, nullptr, nullptr, nullptr, nullptr};
    IRS2_CAbstractCyclist* poTarget = nullptr;
    float fEffort = 1.0f;
    // Called directly because the fixture's helper passes a null explanation.
    EXPECT_EQ(IRS2_fnGetRuleDecision(&roStrategy, &oField.m_fn_roRider(0), &poTarget, &fEffort, apoContainers, poExplanation),
              eAI_Tactic_Attack);
    const char* szText = poExplanation->m_fn_szGetText();
    // One byte of the buffer is kept for the terminating zero, so the longest text is s_iSize - 1
    // characters.
    EXPECT_EQ(std::strlen(szText), static_cast<std::size_t>(IRS2_CRuleExplanation::s_iSize - 1));
    // 18 characters are the 15 of the prefix and the first three z's: the cut takes the end of the
    // text and leaves its start whole.
    EXPECT_EQ(std::strncmp(szText, "attack because zzz", 18), 0);
}
