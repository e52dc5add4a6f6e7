/*
 * Exercises named messages between state machines: registering a name yields a handle, other
 * machines link to the name with an order number, and a send through the handle reaches the linked
 * machines. Each receiver appends a line to one shared journal, so comparing the journal checks
 * who was reached, in which order and with what value. Messages live in a registry that outlasts a
 * single test, so registrations and links have to be undone in pairs. The lookups that expect null
 * at the end of several tests confirm this.
 */
#include "core/state/StateMachine.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A machine that writes its name into a shared journal whenever a message reaches it.
class CListener : public StateMachine
{
public:
    // The journal is borrowed, not owned, so it must outlive the machine.
    CListener(std::string _strName, std::vector<std::string>* _pastrJournal)
        : m_strName(std::move(_strName)), m_pastrJournal(_pastrJournal)
    {
    }
    bool m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int) override
    {
        // The message pointer is read for this event only, since other events can arrive without a
        // message.
        if (_iEvent == StateMachine_eEvent_Message)
        {
            // The entry is written before the hook runs, so it stands even if the hook unlinks
            // machines or drops the registration.
            m_pastrJournal->push_back(m_strName + ":" + std::to_string(_poMsg->m_iValue));
            if (m_fnOnMessage)
                m_fnOnMessage();
        }
        return true;
    }

    std::function<void()> m_fnOnMessage;

private:
    std::string m_strName;
    std::vector<std::string>* m_pastrJournal;
};

// The tests release every registration and link they make, so the registry ends as it began.
class StateMachineMsgTest : public ::testing::Test
{
protected:
    // Declared before the sender that points to it: members are destroyed in reverse order, so the
    // journal goes last.
    std::vector<std::string> m_astrJournal;
    CListener m_oSender{"sender", &m_astrJournal};
};

} // namespace

TEST(StateMachineMsgIdTest, TheFirstMessageGetsId0xFFFF0001)
{
    // In a process of its own, so that no other test has registered a message before.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The child process reports its result through the exit code, 0 when both ids match and 1
    // otherwise. bOk is computed before the unregistration, because that gives up the only
    // registration and with it the message poMsg points to.
    EXPECT_EXIT(
        {
            std::vector<std::string> astrJournal;
            CListener oMachine("m", &astrJournal);
            StateMachinePostedMsg oHandle;
            const StateMachineMsg* poMsg = oMachine.m_fn_poRegisterMsg(oHandle, "Race_Start", "0");
            const bool bOk = poMsg->m_fn_uiGetId() == 0xFFFF0001u && oHandle.m_uiId == 0xFFFF0001u;
            oMachine.m_fn_vUnregisterMsg(oHandle);
            std::exit(bOk ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(StateMachineMsgTest, RegisteringTheSameNameSharesOneMessage)
{
    StateMachinePostedMsg oFirst, oSecond, oThird;
    StateMachineMsg* poMsg = m_oSender.m_fn_poRegisterMsg(oFirst, "Score", "0");
    EXPECT_EQ(m_oSender.m_fn_poRegisterMsg(oSecond, "Score", "i32x"), poMsg);
    // A specific format replaces "0" and must then be matched.
    EXPECT_EQ(poMsg->m_fn_strGetFormat(), "i32x");
    // "szx" conflicts with the stored "i32x", so a second message of the same name is created. The
    // first one keeps its count of 2.
    EXPECT_NE(m_oSender.m_fn_poRegisterMsg(oThird, "Score", "szx"), poMsg);
    EXPECT_EQ(poMsg->m_fn_uiGetNumRegistered(), 2u);
    EXPECT_EQ(oSecond.m_uiId, poMsg->m_fn_uiGetId());
    // A lookup with "0" does not choose by format. Of the two messages named Score it returns the
    // one created later.
    EXPECT_EQ(StateMachineMsg::s_fn_poFind("Score", "0"), oThird.GetRegistered());

    // One unregistration per handle: two bring the shared message to zero, the third removes the
    // "szx" one.
    for (StateMachinePostedMsg* poHandle : {&oFirst, &oSecond, &oThird})
        m_oSender.m_fn_vUnregisterMsg(*poHandle);
    EXPECT_EQ(StateMachineMsg::s_fn_poFind("Score", "0"), nullptr);
    EXPECT_EQ(oFirst.GetRegistered(), nullptr);
}

TEST_F(StateMachineMsgTest, ReRegisteringAHandleChecksNameAndFormat)
{
    LogCapture oLog;
    StateMachinePostedMsg oHandle;
    m_oSender.m_fn_poRegisterMsg(oHandle, "Pause", "i32x");
    // A mismatch is only logged. The handle stays with Pause and the call still counts as a
    // registration, giving 1 + 1 + 1 = 3 after the format mismatch below.
    m_oSender.m_fn_poRegisterMsg(oHandle, "Resume", "i32x");
    EXPECT_TRUE(oLog.m_fn_bContains("Msg Pause already registered with another name ! Resume"));
    m_oSender.m_fn_poRegisterMsg(oHandle, "Pause", "f32x");
    EXPECT_TRUE(oLog.m_fn_bContains("Msg Pause already registered with another format : f32x"));
    // Both still counted.
    EXPECT_EQ(oHandle.GetRegistered()->m_fn_uiGetNumRegistered(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // Unregistering clears the handle it is given, so each pass spends a copy and oHandle
        // keeps its values for the next one.
        StateMachinePostedMsg oCopy = oHandle;
        m_oSender.m_fn_vUnregisterMsg(oCopy);
    }
    EXPECT_EQ(StateMachineMsg::s_fn_poFind("Pause", "0"), nullptr);

    // Only copies were cleared above, so oHandle still refers to the message that the third pass
    // removed.
    m_oSender.m_fn_vUnregisterMsg(oHandle); // a stale handle is reported, never followed
    EXPECT_TRUE(oLog.m_fn_bContains("Problem with register/unregister msg !"));
}

TEST_F(StateMachineMsgTest, LinksAreVisitedByOrderNumber)
{
    // Linked in the order 5, 2, 2. The visit sorts by number, and equal numbers keep the order in
    // which they were linked, so "two" comes before "two-b".
    CListener oFive("five", &m_astrJournal), oTwo("two", &m_astrJournal), oOtherTwo("two-b", &m_astrJournal);
    StateMachinePostedMsg oHandle, oLink5, oLink2, oLink2b;
    m_oSender.m_fn_poRegisterMsg(oHandle, "Sprint", "0");
    EXPECT_TRUE(oFive.m_fn_bLinkMsg(oLink5, "Sprint", "0", 5));
    EXPECT_TRUE(oTwo.m_fn_bLinkMsg(oLink2, "Sprint", "0", 2));
    EXPECT_TRUE(oOtherTwo.m_fn_bLinkMsg(oLink2b, "Sprint", "0", 2));
    oHandle.m_iValue = 1;
    // A delay of zero broadcasts within the call, so no advance is needed before the journal is
    // compared.
    m_oSender.m_fn_vPostDelayedMsg(oHandle, 0.0f);
    EXPECT_EQ(m_astrJournal, (std::vector<std::string>{"two:1", "two-b:1", "five:1"}));

    oFive.m_fn_vUnlinkMsg(oLink5);
    oTwo.m_fn_vUnlinkMsg(oLink2);
    oOtherTwo.m_fn_vUnlinkMsg(oLink2b);
    m_oSender.m_fn_vUnregisterMsg(oHandle);
    EXPECT_EQ(StateMachineMsg::s_fn_poFind("Sprint", "0"), nullptr);
}

TEST_F(StateMachineMsgTest, ReceiversFilterByIdStateAndStop)
{
    CListener oA("a", &m_astrJournal), oB("b", &m_astrJournal), oStopped("stopped", &m_astrJournal);
    oA.m_fn_vSetId(1);
    oB.m_fn_vSetId(2);
    oB.m_fn_vForceState(4);
    oStopped.m_fn_iStop();
    StateMachinePostedMsg oHandle, oLinkA, oLinkB, oLinkStopped;
    m_oSender.m_fn_poRegisterMsg(oHandle, "Crash", "0");
    oA.m_fn_bLinkMsg(oLinkA, "Crash", "0", 1);
    oB.m_fn_bLinkMsg(oLinkB, "Crash", "0", 2);
    oStopped.m_fn_bLinkMsg(oLinkStopped, "Crash", "0", 3);

    // Id 2 matches only b, which gives the first "b:0".
    oHandle.m_iTargetId = 2;
    m_oSender.m_fn_vSendMsg(oHandle);
    // Id 0 addresses every machine, so now the state decides: b was forced into 4 and a was not,
    // which gives the second "b:0".
    oHandle.m_iTargetId = 0;
    oHandle.m_iTargetState = 4;
    m_oSender.m_fn_vSendMsg(oHandle);
    // With neither filter set, a and b both answer in link order. The stopped machine is linked as
    // number 3 but leaves no entry.
    oHandle.m_iTargetState = STATEMACHINE_GLOBAL_STATE;
    m_oSender.m_fn_vSendMsg(oHandle);
    EXPECT_EQ(m_astrJournal, (std::vector<std::string>{"b:0", "b:0", "a:0", "b:0"}));

    oA.m_fn_vUnlinkMsg(oLinkA);
    oB.m_fn_vUnlinkMsg(oLinkB);
    oStopped.m_fn_vUnlinkMsg(oLinkStopped);
    m_oSender.m_fn_vUnregisterMsg(oHandle);
}

TEST_F(StateMachineMsgTest, LinkingWarnsAboutUnknownNamesAndDoubleLinks)
{
    LogCapture oLog;
    StateMachinePostedMsg oLink;
    EXPECT_FALSE(m_oSender.m_fn_bLinkMsg(oLink, "Nobody", "0", 1));
    EXPECT_TRUE(oLog.m_fn_bContains("WARNING ! Unknown message to link : Nobody (pMsg)"));
    // A failed link leaves the handle empty, so the same handle can be used for the successful
    // link below.
    EXPECT_EQ(oLink.GetRegistered(), nullptr);

    StateMachinePostedMsg oHandle;
    m_oSender.m_fn_poRegisterMsg(oHandle, "Finish", "0");
    EXPECT_TRUE(m_oSender.m_fn_bLinkMsg(oLink, "Finish", "0", 1));
    StateMachinePostedMsg oAgain;
    // A machine can be linked to a message only once. The different order number, 9 instead of 1,
    // neither adds a second link nor makes the call succeed.
    EXPECT_FALSE(m_oSender.m_fn_bLinkMsg(oAgain, "Finish", "0", 9));
    EXPECT_TRUE(oLog.m_fn_bContains("State machine already linked to event : Finish"));
    EXPECT_EQ(oHandle.GetRegistered()->m_fn_iGetNumLinks(), 1);

    // A message with links outlives its last registration, and goes with its last link.
    m_oSender.m_fn_vUnregisterMsg(oHandle);
    EXPECT_NE(StateMachineMsg::s_fn_poFind("Finish", "0"), nullptr);
    m_oSender.m_fn_vUnlinkMsg(oLink);
    EXPECT_EQ(StateMachineMsg::s_fn_poFind("Finish", "0"), nullptr);
    EXPECT_EQ(oLink.GetRegistered(), nullptr);
}

TEST_F(StateMachineMsgTest, UnlinkingDuringABroadcastTakesEffectAfterIt)
{
    LogCapture oLog;
    CListener oFirst("first", &m_astrJournal), oSecond("second", &m_astrJournal);
    StateMachinePostedMsg oHandle, oLinkFirst, oLinkSecond;
    m_oSender.m_fn_poRegisterMsg(oHandle, "Attack", "0");
    oFirst.m_fn_bLinkMsg(oLinkFirst, "Attack", "0", 1);
    oSecond.m_fn_bLinkMsg(oLinkSecond, "Attack", "0", 2);
    // The first receiver unlinks the second, and the sender drops its registration.
    oFirst.m_fnOnMessage = [&] {
        // The second machine has order 2 and has not been visited yet when this runs. It gets no
        // message, and the pass logs the entry it can no longer use.
        oSecond.m_fn_vUnlinkMsg(oLinkSecond);
        m_oSender.m_fn_vUnregisterMsg(oHandle);
    };
    // The hook clears oHandle in the middle of the send, so the broadcast goes through a separate
    // copy.
    StateMachinePostedMsg oSend = oHandle;
    m_oSender.m_fn_vSendMsg(oSend);
    EXPECT_EQ(m_astrJournal, (std::vector<std::string>{"first:0"}));
    EXPECT_TRUE(oLog.m_fn_bContains("Invalid state machine in state machine map"));
    StateMachineMsg* poMsg = StateMachineMsg::s_fn_poFind("Attack", "0");
    ASSERT_NE(poMsg, nullptr);
    // The registration is gone, so only the first machine's link keeps the message alive. Of the
    // two links, the second has been removed.
    EXPECT_EQ(poMsg->m_fn_iGetNumLinks(), 1);
    oFirst.m_fn_vUnlinkMsg(oLinkFirst);
    EXPECT_EQ(StateMachineMsg::s_fn_poFind("Attack", "0"), nullptr);
}

TEST_F(StateMachineMsgTest, ADestroyedMachineIsNoLongerLinked)
{
    StateMachinePostedMsg oHandle;
    m_oSender.m_fn_poRegisterMsg(oHandle, "Rain", "0");
    {
        // The block ends without an unlink, destroying oLink and then the listener. The link count
        // of 0 below therefore comes from the destruction alone.
        auto poListener = std::make_unique<CListener>("gone", &m_astrJournal);
        StateMachinePostedMsg oLink;
        poListener->m_fn_bLinkMsg(oLink, "Rain", "0", 1);
    }
    m_oSender.m_fn_vSendMsg(oHandle);
    EXPECT_TRUE(m_astrJournal.empty());
    EXPECT_EQ(oHandle.GetRegistered()->m_fn_iGetNumLinks(), 0);
    m_oSender.m_fn_vUnregisterMsg(oHandle);
}

TEST_F(StateMachineMsgTest, ADelayedNamedMessageIsBroadcastWhenDue)
{
    CListener oListener("listener", &m_astrJournal);
    StateMachinePostedMsg oHandle, oLink;
    m_oSender.m_fn_poRegisterMsg(oHandle, "Bell", "0");
    oListener.m_fn_bLinkMsg(oLink, "Bell", "0", 1);
    oHandle.m_iValue = 3;
    m_oSender.m_fn_vPostDelayedMsg(oHandle, 2.0f);
    // The sender holds the waiting message, so it is the sender's clock that must advance, not the
    // listener's. After 1 + 1 seconds the delay of 2 is reached exactly, which is enough.
    m_oSender.m_fn_vAdvance(1.0f);
    EXPECT_TRUE(m_astrJournal.empty());
    m_oSender.m_fn_vAdvance(1.0f);
    EXPECT_EQ(m_astrJournal, (std::vector<std::string>{"listener:3"}));
    oListener.m_fn_vUnlinkMsg(oLink);
    m_oSender.m_fn_vUnregisterMsg(oHandle);
}

TEST_F(StateMachineMsgTest, AQueuedCopyOfADeletedMessageIsDropped)
{
    StateMachinePostedMsg oHandle;
    m_oSender.m_fn_poRegisterMsg(oHandle, "Gone", "0");
    m_oSender.m_fn_vPostDelayedMsg(oHandle, 1.0f);
    // Copied before the unregistration clears oHandle, so the copy keeps referring to a message
    // that no longer exists.
    StateMachinePostedMsg oStale = oHandle;
    m_oSender.m_fn_vUnregisterMsg(oHandle);
    // Under AddressSanitizer: the queued copy must not reach the deleted message.
    m_oSender.m_fn_vAdvance(2.0f);
    // The due copy is discarded, not kept waiting for a message that will not come back.
    EXPECT_EQ(m_oSender.m_fn_iGetNumWaiting(), 0);
    m_oSender.m_fn_vSendMsg(oStale);
    EXPECT_TRUE(m_astrJournal.empty());
}
