// The GUI component: which handler binds an event, interfaces and their data, named delivery
// with the four commands and transparency, the registered messages, neighbours, clip
// rectangles, positions and the reset.
#include "core/value/NetMessage.h"
#include "gui/Component.h"
#include "gui/Manager.h"
#include "gui/Object.h"
#include "support/LogCapture.h"
#include "FakeInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives GUI components through a manager and looks at what their handlers and their own state
// show afterwards. Messages start with a name or an event number and go to fake interfaces, whose
// handlers write a line into a shared journal when they run. The tests compare that journal, the
// captured log and the values the component returns. Handlers can also carry a callback, which
// lets a test change or delete a component in the middle of a delivery. The order of setup
// matters: events are bound when an interface is added, while named handlers are found when the
// message is posted.
Net_CMessage fnNamed(const char* _szName, std::initializer_list<int> _aiValues = {})
{
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString(_szName);
    for (int iValue : _aiValues)
        oMessage.m_fn_vAddInt(iValue);
    return oMessage;
}

// Shared setup for the tests: two interfaces that write to one journal, and a manager that makes
// the components.
class ComponentTest : public ::testing::Test
{
protected:
    // A MouseMove event at (x, y), as the window manager sends it.
    int m_fn_iMove(Gui_CComponent& _roComponent, int _iX, int _iY)
    {
        // The manager's template is used directly, not a copy, so the values stay in it for the
        // next event of this kind. Argument 0 is left alone, as it tells the component which event
        // this is.
        Net_CMessage& roMove = m_oManager.m_fn_roGetNumberTemplate(Gui_eEvent_MouseMove);
        roMove.m_fn_poGetArg(1)->Set_i32Value(_iX);
        roMove.m_fn_poGetArg(2)->Set_i32Value(_iY);
        return _roComponent.m_fn_iPostMessage(&roMove);
    }

    // A manager whose screen the test sets, as the menu engine's viewport would.
    class ScreenManager : public Gui_CManager
    {
    public:
        void m_fn_vSetScreen(const Gui_SRect& _roScreen) { m_oScreenRect = _roScreen; }
    };

    LogCapture m_oLog;
    // Declared before the interfaces, which keep its address. Members are destroyed in reverse
    // order, so the journal outlives them, and the manager goes before both.
    std::vector<std::string> m_astrJournal;
    FakeInterface m_oFirst{"first", &m_astrJournal};
    FakeInterface m_oSecond{"second", &m_astrJournal};
    ScreenManager m_oManager;
};

} // namespace

TEST_F(ComponentTest, TheLastInterfaceAddedWhoseHandlerFitsTheEventIsBound)
{
    m_oFirst.m_fn_roAdd("MouseMove", {i32t, i32t});
    // The reference is kept so that the end of the test can show that this handler never ran.
    FakeHandler& roWrongCount = m_oSecond.m_fn_roAdd("MouseMove", {i32t});
    Gui_CComponent* poComponent = m_oManager.m_fn_poNewObject(&m_oFirst);
    // This count is the room in the arrays, not the interfaces in use; the next line gives those.
    EXPECT_EQ(poComponent->m_fn_iGetNumInterfaces(), 2) << "the arrays hold two from the first interface";
    EXPECT_EQ(poComponent->m_fn_iGetNumValidInterfaces(), 1);

    // The second interface's MouseMove takes one value where the event brings two. It is logged
    // and passed over, and the binding to the first interface stays.
    poComponent->m_fn_vAddInterface(&m_oSecond);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Bad argument number in message [MouseMove]"));
    m_fn_iMove(*poComponent, 5, 6);
    EXPECT_EQ(m_astrJournal, (std::vector<std::string>{"first:MouseMove 5 6"}));

    // A wrong type is skipped the same way; a fitting handler added last wins.
    FakeInterface oWrongType("third", &m_astrJournal);
    oWrongType.m_fn_roAdd("MouseMove", {i32t, szt});
    poComponent->m_fn_vAddInterface(&oWrongType);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Bad argument type in message [MouseMove]"));
    // The third interface did not fit into two places, so the room doubled.
    EXPECT_EQ(poComponent->m_fn_iGetNumInterfaces(), 4) << "grown from 2 to 4";
    FakeInterface oFitting("fourth", &m_astrJournal);
    oFitting.m_fn_roAdd("MouseMove", {i32t, i32t});
    poComponent->m_fn_vAddInterface(&oFitting);
    // Drops the line of the first move, so the comparison below sees only the second.
    m_astrJournal.clear();
    m_fn_iMove(*poComponent, 7, 8);
    EXPECT_EQ(m_astrJournal, (std::vector<std::string>{"fourth:MouseMove 7 8"}));
    EXPECT_EQ(roWrongCount.m_iNumRuns, 0);
    // The entry holds the index of the bound interface: the fourth one added has index 3. An event
    // without a handler has GUI_EVENT_NONE instead.
    EXPECT_EQ(poComponent->m_fn_uiGetEventEntry(Gui_eEvent_MouseMove), 3u);
    EXPECT_EQ(poComponent->m_fn_uiGetEventEntry(Gui_eEvent_KeyDown), GUI_EVENT_NONE);
}

// Adding an interface works out the event entries anew, and flag bits set earlier are not carried
// over. Code that needs such bits must set them after the last interface is added.
TEST_F(ComponentTest, EventBitsSetBeforeAnInterfaceIsAddedAreLost)
{
    m_oFirst.m_fn_roAdd("MouseDown", {i32t, i32t, i32t});
    Gui_CComponent* poComponent = m_oManager.m_fn_poNewObject(&m_oFirst);
    poComponent->m_fn_vSetEventBits(Gui_eEvent_MouseDown, GUI_EVENT_FORCED, true);
    poComponent->m_fn_vAddInterface(&m_oSecond);
    EXPECT_EQ(poComponent->m_fn_uiGetEventEntry(Gui_eEvent_MouseDown) & GUI_EVENT_FORCED, 0u);
    poComponent->m_fn_vSetEventBits(Gui_eEvent_MouseDown, GUI_EVENT_FORCED, true);
    // Flag and interface index share one value; the 0 is the index of the first interface, which
    // still handles MouseDown.
    EXPECT_EQ(poComponent->m_fn_uiGetEventEntry(Gui_eEvent_MouseDown), GUI_EVENT_FORCED | 0u);

    // The bits do not stop the bound handler from running.
    Net_CMessage& roDown = m_oManager.m_fn_roGetNumberTemplate(Gui_eEvent_MouseDown);
    EXPECT_EQ(poComponent->m_fn_iPostMessage(&roDown), 1);
    EXPECT_EQ(m_oFirst["MouseDown"].m_iNumRuns, 1);
}

TEST_F(ComponentTest, TheFourCommandsApplyAfterTheHandlerWhetherOrNotOneRan)
{
    // Starts as true, so only a handler that really ran and found the component visible can turn
    // it to false.
    bool bHiddenWhileRunning = true;
    Gui_CComponent* poComponent = m_oManager.m_fn_poNewObject(&m_oFirst);
    // The component already exists here, yet the handler is found later: names are looked up at
    // each post, without a new binding.
    m_oFirst.m_fn_roAdd("Hide").m_fnOnRun = [&] { bHiddenWhileRunning = poComponent->m_fn_bIsHidden(); };
    poComponent->m_fn_vAddInterface(&m_oSecond);

    Net_CMessage oHide = fnNamed("Hide");
    // The 1 comes from the handler's answer, not from the command: commands without a handler give
    // 0 below and still take effect.
    EXPECT_EQ(poComponent->m_fn_iPostMessage(&oHide), 1);
    EXPECT_FALSE(bHiddenWhileRunning) << "the handler runs first";
    EXPECT_TRUE(poComponent->m_fn_bIsHidden());

    struct SCase
    {
        const char* m_szCommand;
        bool m_bEnabled;
        bool m_bHidden;
    };
    // The rows build on each other, starting from the hidden component left above. Show makes it
    // visible, Disable and Enable change only the enabled state, and Hide ends with it hidden
    // again.
    const SCase aoCases[] = {{"Show", true, false}, {"Disable", false, false}, {"Enable", true, false}, {"Hide", true, true}};
    for (const SCase& roCase : aoCases)
    {
        Net_CMessage oCommand = fnNamed(roCase.m_szCommand);
        // Only Hide has a handler. The std::string makes this a comparison of texts, not of
        // pointers.
        EXPECT_EQ(poComponent->m_fn_iPostMessage(&oCommand), roCase.m_szCommand == std::string("Hide") ? 1 : 0);
        EXPECT_EQ(poComponent->m_fn_bIsEnabled(), roCase.m_bEnabled) << roCase.m_szCommand;
        EXPECT_EQ(poComponent->m_fn_bIsHidden(), roCase.m_bHidden) << roCase.m_szCommand;
    }
    // With a value it is no command.
    Net_CMessage oShowWithValue = fnNamed("Show", {1});
    poComponent->m_fn_iPostMessage(&oShowWithValue);
    // The component is still hidden from the last row above, so a Show that took effect would be
    // seen here.
    EXPECT_TRUE(poComponent->m_fn_bIsHidden());
}

TEST_F(ComponentTest, AComponentThatNeverHadAnInterfaceIgnoresNamedMessages)
{
    // Built directly and not through m_fn_poNewObject, which would give it an interface.
    Gui_CComponent oBare(&m_oManager);
    for (const char* szName : {"Hide", "Disable", "Click"})
    {
        Net_CMessage oMessage = fnNamed(szName);
        // Even the four commands need an interface: Hide and Disable return 0 and, as checked
        // below, change nothing.
        EXPECT_EQ(oBare.m_fn_iPostMessage(&oMessage), 0);
    }
    EXPECT_FALSE(oBare.m_fn_bIsHidden());
    EXPECT_TRUE(oBare.m_fn_bIsEnabled());
    EXPECT_EQ(m_fn_iMove(oBare, 1, 1), 0);

    // A first argument that is neither a name nor an event number, and an event number out of
    // the table, give 0.
    Gui_CComponent* poComponent = m_oManager.m_fn_poNewObject(&m_oFirst);
    m_oFirst.m_fn_vAddInputHandlers();
    // The input handlers came after the component was made, when the events had already been
    // bound, so the binding has to be repeated. With it, an empty journal at the end shows that
    // the messages were refused and not merely without a handler.
    poComponent->m_fn_vCheckEventHandlers();
    Net_CMessage oFloat;
    oFloat.m_fn_vAddFloat(1.0f);
    Net_CMessage oOutOfTable;
    oOutOfTable.m_fn_vAddInt(99);
    Net_CMessage oEmpty;
    EXPECT_EQ(poComponent->m_fn_iPostMessage(&oFloat), 0);
    EXPECT_EQ(poComponent->m_fn_iPostMessage(&oOutOfTable), 0);
    EXPECT_EQ(poComponent->m_fn_iPostMessage(&oEmpty), 0);
    // A null message is accepted and answered with 0, like the message without arguments above.
    EXPECT_EQ(poComponent->m_fn_iPostMessage(nullptr), 0);
    EXPECT_TRUE(m_astrJournal.empty());
}

TEST_F(ComponentTest, HandlersAnswerTheDeliveryAndAFailedOneEndsItWithZero)
{
    FakeHandler& roClick = m_oFirst.m_fn_roAdd("Click");
    Gui_CComponent* poComponent = m_oManager.m_fn_poNewObject(&m_oFirst);
    Net_CMessage oClick = fnNamed("Click");
    EXPECT_EQ(poComponent->m_fn_iPostMessage(&oClick), 1);
    roClick.m_iAnswer = 0;
    EXPECT_EQ(poComponent->m_fn_iPostMessage(&oClick), 0) << "ran, but answered 0";
    // Back to 1, so that the 0 expected next can come only from the failure.
    roClick.m_iAnswer = 1;
    roClick.m_bFails = true;
    EXPECT_EQ(poComponent->m_fn_iPostMessage(&oClick), 0) << "failed at run time";
    // The failed run counts too: the handler was entered on all three posts.
    EXPECT_EQ(roClick.m_iNumRuns, 3);
    // A handler that fails must leave nothing on the manager's stack, or later calls would start
    // at a wrong depth.
    EXPECT_EQ(m_oManager.m_fn_iGetStackDepth(), 0);
}

TEST_F(ComponentTest, ATransparentChildPassesUnhandledMessagesUpButNotBackToTheSender)
{
    Gui_CComponent* poParent = m_oManager.m_fn_poNewObject(&m_oFirst);
    Gui_CComponent* poChild = m_oManager.m_fn_poNewObject(&m_oSecond);
    poChild->m_fn_vSetParent(poParent, 0);
    // The second interface has no Ping, so the child has nothing to run and the message goes up to
    // the parent, whose answer 1 is returned.
    poChild->m_fn_vSetTransparent(true);
    FakeHandler& roParentPing = m_oFirst.m_fn_roAdd("Ping");
    Net_CMessage oPing = fnNamed("Ping");

    EXPECT_EQ(poChild->m_fn_iPostMessage(&oPing), 1);
    EXPECT_EQ(roParentPing.m_iNumRuns, 1);

    // The parent's own handler posts to the child: the message does not come back to it.
    m_oFirst.m_fn_roAdd("Relay").m_fnOnRun = [&] {
        Net_CMessage oInner = fnNamed("Ping");
        EXPECT_EQ(poChild->m_fn_iPostMessage(&oInner), 0);
    };
    Net_CMessage oRelay = fnNamed("Relay");
    poParent->m_fn_iPostMessage(&oRelay);
    // Still the one run from the direct post above.
    EXPECT_EQ(roParentPing.m_iNumRuns, 1);

    // An opaque child keeps what it does not handle.
    poChild->m_fn_vSetTransparent(false);
    EXPECT_EQ(poChild->m_fn_iPostMessage(&oPing), 0);
    EXPECT_EQ(roParentPing.m_iNumRuns, 1);
    poChild->m_fn_iDetach();
}

// Removal takes no argument: it acts on the interface whose handler is running at that moment. The
// callbacks below therefore make the same call with different results.
TEST_F(ComponentTest, OnlyTheCurrentInterfaceButTheFirstCanBeRemoved)
{
    int iNumDestroyed = 0;
    Gui_CComponent* poComponent = m_oManager.m_fn_poNewObject(&m_oFirst);
    poComponent->m_fn_vSetData(std::make_unique<FakeData>(&iNumDestroyed));
    poComponent->m_fn_vAddInterface(&m_oSecond, std::make_unique<FakeData>(&iNumDestroyed));
    // Leave belongs to interface 0, so the removal is refused with a logged assertion and both
    // interfaces stay.
    m_oFirst.m_fn_roAdd("Leave").m_fnOnRun = [&] { poComponent->m_fn_vRemoveInterface(); };
    // Drop belongs to interface 1, which may go, together with its data object.
    m_oSecond.m_fn_roAdd("Drop").m_fnOnRun = [&] { poComponent->m_fn_vRemoveInterface(); };

    Net_CMessage oLeave = fnNamed("Leave");
    poComponent->m_fn_iPostMessage(&oLeave);
    EXPECT_TRUE(m_oLog.m_fn_bContains("m_iCurrentInterface>0"));
    EXPECT_EQ(poComponent->m_fn_iGetNumValidInterfaces(), 2);

    Net_CMessage oDrop = fnNamed("Drop");
    poComponent->m_fn_iPostMessage(&oDrop);
    EXPECT_EQ(poComponent->m_fn_iGetNumValidInterfaces(), 1);
    EXPECT_EQ(iNumDestroyed, 1) << "the second interface's data went with it";
    // The freed place reads as null, and the primary data of the first interface is untouched.
    EXPECT_EQ(poComponent->m_fn_poGetInterface(1), nullptr);
    EXPECT_NE(poComponent->m_fn_poGetPrimaryData(), nullptr);
}

TEST_F(ComponentTest, HandlersReadTheDataOfTheirOwnInterface)
{
    int iNumDestroyed = 0;
    Gui_CComponent* poComponent = m_oManager.m_fn_poNewObject(&m_oFirst);
    auto poFirstData = std::make_unique<FakeData>(&iNumDestroyed);
    auto poSecondData = std::make_unique<FakeData>(&iNumDestroyed);
    // The plain pointers are taken before the moves below, after which the unique_ptrs are empty.
    Gui_CData* poFirst = poFirstData.get();
    Gui_CData* poSecond = poSecondData.get();
    poComponent->m_fn_vSetData(std::move(poFirstData));
    // The component keeps the first object. The refused one was handed over by value of ownership
    // and is destroyed, which makes the count 1.
    poComponent->m_fn_vSetData(std::make_unique<FakeData>(&iNumDestroyed));
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT !")) << "primary data is set once";
    EXPECT_EQ(iNumDestroyed, 1);
    poComponent->m_fn_vAddInterface(&m_oSecond, std::move(poSecondData));

    Gui_CData* poSeen = nullptr;
    // m_fn_poGetData has no parameter: what it returns depends on which interface's handler is
    // running.
    m_oFirst.m_fn_roAdd("Read").m_fnOnRun = [&] { poSeen = poComponent->m_fn_poGetData(); };
    Net_CMessage oRead = fnNamed("Read");
    poComponent->m_fn_iPostMessage(&oRead);
    EXPECT_EQ(poSeen, poFirst);
    // From now on both interfaces have a Read. The one added last wins, so the same message now
    // runs in the second interface and sees its data.
    m_oSecond.m_fn_roAdd("Read").m_fnOnRun = [&] { poSeen = poComponent->m_fn_poGetData(); };
    poComponent->m_fn_iPostMessage(&oRead);
    EXPECT_EQ(poSeen, poSecond);
    EXPECT_EQ(poComponent->m_fn_poGetDataOf(&m_oSecond), poSecond);
    FakeInterface oOther("other", nullptr);
    // An interface the component does not have gives null and a log line, even though the pointer
    // itself is valid.
    EXPECT_EQ(poComponent->m_fn_poGetDataOf(&oOther), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Gui : this component doesn't have this interface"));

    m_oManager.m_fn_vDeleteComponent(poComponent);
    // One was destroyed when it was refused, and the two that were kept go with the deletion.
    EXPECT_EQ(iNumDestroyed, 3) << "the reset destroys every data object";
}

// A posted record holds a single value, and the registered format says how to read it: as a
// number, as the address of a text, or as the address of a message whose values are passed on.
TEST_F(ComponentTest, RegisteredMessagesArriveByTheirFormat)
{
    Gui_CComponent* poComponent = m_oManager.m_fn_poNewObject(&m_oFirst);
    m_oFirst.m_fn_roAdd("Score", {i32t});
    m_oFirst.m_fn_roAdd("Title", {szt});
    m_oFirst.m_fn_roAdd("Pair", {i32t, i32t});
    m_oFirst.m_fn_roAdd("Empty");

    Net_CMessage oPair;
    oPair.m_fn_vAddInt(3);
    oPair.m_fn_vAddInt(4);
    static const char s_szTitle[] = "Tour";
    struct SCase
    {
        const char* m_szName;
        const char* m_szFormat;
        // Wide enough for an address, because the same field carries the number 42 as well as
        // pointers.
        std::intptr_t m_iValue;
        const char* m_szEntry;
    };
    // Texts and messages are followed only while they are live payloads; an integer a script
    // stored in a record of such a format is never read as an address.
    Gui_CComponent::s_fn_vAddLivePayload(s_szTitle);
    Gui_CComponent::s_fn_vAddLivePayload(&oPair);
    // The last two rows hold 0x1234, which was not added as a live payload. The handler still
    // runs, but with an empty text or without values. A message address of 0 gives no values
    // either.
    const SCase aoCases[] = {
        {"Score", "i32x", 42, "first:Score 42"},
        {"Title", "szx", reinterpret_cast<std::intptr_t>(s_szTitle), "first:Title 'Tour'"},
        {"Pair", "Net_CMessage", reinterpret_cast<std::intptr_t>(&oPair), "first:Pair 3 4"},
        {"Empty", "Net_CMessage", 0, "first:Empty"},
        {"Title", "szx", 0x1234, "first:Title ''"},
        {"Pair", "Net_CMessage", 0x1234, "first:Pair"},
    };
    for (const SCase& roCase : aoCases)
    {
        StateMachinePostedMsg oRecord;
        poComponent->m_fn_poRegisterMsg(oRecord, roCase.m_szName, roCase.m_szFormat);
        poComponent->m_fn_bLinkMsg(oRecord, roCase.m_szName, roCase.m_szFormat, 0);
        // Set after the record is registered and linked, just before posting.
        oRecord.m_iValue = roCase.m_iValue;
        m_astrJournal.clear();
        // With a delay of 0 the handler runs inside this call, so the journal can be compared at
        // once.
        poComponent->m_fn_vPostDelayedMsg(oRecord, 0.0f);
        EXPECT_EQ(m_astrJournal, (std::vector<std::string>{roCase.m_szEntry})) << roCase.m_szName;
        poComponent->m_fn_vUnlinkMsg(oRecord);
        poComponent->m_fn_vUnregisterMsg(oRecord);
    }
    // The list is static and outlives the test, while oPair does not; an address left in it would
    // still be followed after the object is gone.
    Gui_CComponent::s_fn_vRemoveLivePayload(s_szTitle);
    Gui_CComponent::s_fn_vRemoveLivePayload(&oPair);
}

// A component names a neighbour for each direction, and the neighbour keeps a list of those that
// name it. The two sides must change together, as the list is what tells who has to forget a
// deleted component.
TEST_F(ComponentTest, NeighboursAndTheirReferrersStayInStep)
{
    Gui_CComponent* poA = m_oManager.m_fn_poNewObject(&m_oFirst);
    Gui_CComponent* poB = m_oManager.m_fn_poNewObject(&m_oFirst);
    Gui_CComponent* poC = m_oManager.m_fn_poNewObject(&m_oFirst);

    poA->m_fn_vSetNeighbour(Gui_eDirection_Left, poA);
    EXPECT_TRUE(poA->m_fn_roGetReferrers().empty()) << "its own neighbour records no referrer";

    poA->m_fn_vSetNeighbour(Gui_eDirection_Up, poB);
    poA->m_fn_vSetNeighbour(Gui_eDirection_Down, poB);
    // Named in two directions, but listed a single time; so the entry may go only when the last
    // direction is given up.
    EXPECT_EQ(poB->m_fn_roGetReferrers(), std::vector<Gui_CComponent*>{poA}) << "once";
    poA->m_fn_vSetNeighbour(Gui_eDirection_Up, poC);
    EXPECT_EQ(poB->m_fn_roGetReferrers().size(), 1u) << "still the down neighbour";
    // Null clears the direction. It was the last one that led to B, so A leaves B's list.
    poA->m_fn_vSetNeighbour(Gui_eDirection_Down, nullptr);
    EXPECT_TRUE(poB->m_fn_roGetReferrers().empty());

    // Inherited from the parent when the component has none of its own.
    poB->m_fn_vSetParent(poA, 0);
    // B has no up neighbour of its own and takes C from its parent A. For the right side neither
    // has one, so the result is null.
    EXPECT_EQ(poB->m_fn_poGetUpComponent(), poC);
    EXPECT_EQ(poB->m_fn_poGetRightComponent(), nullptr);
    poB->m_fn_iDetach();

    // A deleted component is forgotten by those that named it.
    m_oManager.m_fn_vDeleteComponent(poC);
    // Asks for A's own entry without looking at a parent, so the null shows that the entry itself
    // was cleared.
    EXPECT_EQ(poA->m_fn_poGetOwnNeighbour(Gui_eDirection_Up), nullptr);
}

TEST_F(ComponentTest, PositionsFollowTheParentAndAResetPutsThemAtTheOrigin)
{
    Gui_CComponent* poComponent = m_oManager.m_fn_poNewObject(&m_oFirst);
    poComponent->m_fn_vTranslate(100.0f, 50.0f); // as mounting in a parent at (100, 50) does
    poComponent->m_fn_vSetRelativePosition(10.0f, 20.0f);
    // The translation and the relative position add up: 100 + 10 = 110, and 50 + 20 = 70.
    EXPECT_EQ(poComponent->m_fn_fGetX(), 110.0f);
    EXPECT_EQ(poComponent->m_fn_fGetY(), 70.0f);
    poComponent->m_fn_vSetRelativePosition(5.0f, 5.0f);
    // A new relative position replaces the old one: 100 + 5 = 105, not 110 + 5.
    EXPECT_EQ(poComponent->m_fn_fGetX(), 105.0f);

    poComponent->m_fn_vSetWidth(30.0f);
    poComponent->m_fn_vSetHeight(10.0f);
    // The area now runs from 105 to 135 across and from 55 to 65 down; its left and top edges
    // belong to it.
    EXPECT_EQ(poComponent->m_fn_poHitTest(105.0f, 55.0f), poComponent);
    EXPECT_EQ(poComponent->m_fn_poHitTest(135.0f, 55.0f), nullptr) << "the right edge is outside";
    // The same point that was hit above gives null here, because the component was not made
    // droppable.
    EXPECT_EQ(poComponent->m_fn_poHitTestDroppable(105.0f, 55.0f), nullptr);

    // Clears the translation as well as the relative position: otherwise the absolute position
    // would go back to (100, 50) and not to the origin.
    poComponent->m_fn_vReset();
    EXPECT_EQ(poComponent->m_fn_fGetX(), 0.0f);
    EXPECT_EQ(poComponent->m_fn_fGetY(), 0.0f);
    EXPECT_EQ(poComponent->m_fn_fGetRelativeX(), 0.0f);
    EXPECT_EQ(poComponent->m_fn_fGetRelativeY(), 0.0f);
}

TEST_F(ComponentTest, StretchToIsAnnouncedOnlyWhenTheSizeChanged)
{
    FakeHandler& roStretch = m_oFirst.m_fn_roAdd("StretchTo", {f32t, f32t});
    Gui_CComponent* poComponent = m_oManager.m_fn_poNewObject(&m_oFirst);
    poComponent->m_fn_vSetWidth(40.0f);
    // The 1 does not mean that a handler ran, as the next line shows.
    EXPECT_EQ(poComponent->m_fn_iNotifyStretchTo(), 1) << "not used: nothing sent";
    EXPECT_EQ(roStretch.m_iNumRuns, 0);
    poComponent->m_fn_vSetUseStretchTo(true);
    // The width was set before the announcement was switched on, but the change is still pending
    // and is sent now.
    EXPECT_EQ(poComponent->m_fn_iNotifyStretchTo(), 1);
    EXPECT_EQ(m_astrJournal, (std::vector<std::string>{"first:StretchTo f f"}));
    // Sending clears the pending change, so a second call has nothing to announce.
    EXPECT_EQ(poComponent->m_fn_iNotifyStretchTo(), 0) << "nothing changed since";
    poComponent->m_fn_vSetHeight(0.0f);
    EXPECT_EQ(poComponent->m_fn_iNotifyStretchTo(), 0) << "the same height is no change";
}

TEST_F(ComponentTest, ClipRectanglesIntersectUpToTheFirstClippedAncestor)
{
    // A clipped grandparent, an unclipped parent, a child clipped later.
    ScreenManager& roManager = m_oManager;
    roManager.m_fn_vSetScreen(Gui_SRect{0.0f, 0.0f, 640.0f, 480.0f});
    Gui_CComponent* poGrand = roManager.m_fn_poNewObject(&m_oFirst);
    Gui_CComponent* poParent = roManager.m_fn_poNewObject(&m_oFirst);
    Gui_CComponent* poChild = roManager.m_fn_poNewObject(&m_oFirst);
    poParent->m_fn_vSetParent(poGrand, 0);
    poChild->m_fn_vSetParent(poParent, 0);
    // A translation moves only the component it is called on: the child stays at (80, 20) below
    // although both its ancestors are moved. The grandparent now covers 10 to 110 in both
    // directions.
    poGrand->m_fn_vTranslate(10.0f, 10.0f);
    poGrand->m_fn_vSetWidth(100.0f);
    poGrand->m_fn_vSetHeight(100.0f);
    poParent->m_fn_vTranslate(50.0f, 50.0f);
    poParent->m_fn_vSetWidth(500.0f);
    poParent->m_fn_vSetHeight(500.0f);
    poChild->m_fn_vTranslate(80.0f, 20.0f);
    poChild->m_fn_vSetWidth(60.0f);
    poChild->m_fn_vSetHeight(60.0f);
    poGrand->m_fn_vClip();

    // An unclipped component does not add its own area of 50 to 550; it uses that of the nearest
    // clipped ancestor.
    EXPECT_EQ(poParent->m_fn_poGetClipRect(), (Gui_SRect{10.0f, 10.0f, 110.0f, 110.0f})) << "the grandparent's";
    poChild->m_fn_vClip();
    // The child's 80 to 140 by 20 to 80 is cut by the grandparent's 10 to 110: only the right edge
    // moves, from 140 to 110. The parent between them is unclipped and has no part in it, or the
    // top would be 50.
    EXPECT_EQ(poChild->m_fn_poGetClipRect(), (Gui_SRect{80.0f, 20.0f, 110.0f, 80.0f}));
    poGrand->m_fn_vUnclip();
    // The child keeps its computed rectangle, so it has to be told to work it out again after an
    // ancestor's clipping changed.
    poChild->m_fn_vInvalidateClip();
    EXPECT_EQ(poChild->m_fn_poGetClipRect(), (Gui_SRect{80.0f, 20.0f, 140.0f, 80.0f})) << "no clipped ancestor";
    poChild->m_fn_vUnclip();
    // With nothing clipped up to the root, the whole screen is the limit.
    EXPECT_EQ(poChild->m_fn_poGetClipRect(), roManager.m_fn_roGetScreenRect());

    // An empty overlap is kept as it is.
    Gui_SRect oRect{0.0f, 0.0f, 10.0f, 10.0f};
    // The larger left edge, 20, is joined with the smaller right edge, 10, so the result is turned
    // inside out. The return value is what tells the caller that nothing overlaps.
    EXPECT_FALSE(oRect.m_fn_bIntersect(Gui_SRect{20.0f, 20.0f, 30.0f, 30.0f}));
    EXPECT_EQ(oRect, (Gui_SRect{20.0f, 20.0f, 10.0f, 10.0f}));
    poChild->m_fn_iDetach();
    poParent->m_fn_iDetach();
}

// The component goes back to the pool while its own message is still being delivered. Delivery
// must notice this after the handler and stop, or it would change a component that may next be
// handed to someone else.
TEST_F(ComponentTest, AComponentItsOwnHandlerDeletedWaitsCleanInThePool)
{
    Gui_CComponent* poComponent = m_oManager.m_fn_poNewObject(&m_oFirst);
    m_oFirst.m_fn_roAdd("Hide").m_fnOnRun = [&] { m_oManager.m_fn_vDeleteComponent(poComponent); };
    Gui_CComponent* poParent = m_oManager.m_fn_poNewObject(&m_oSecond);
    FakeHandler& roParentHide = m_oSecond.m_fn_roAdd("Hide");
    poComponent->m_fn_vSetParent(poParent, 0);
    // Transparent with a parent that also has Hide, so a delivery that went on would show in the
    // parent's run count.
    poComponent->m_fn_vSetTransparent(true);

    Net_CMessage oHide = fnNamed("Hide");
    poComponent->m_fn_iPostMessage(&oHide);
    // The object can still be read after its deletion, because the manager keeps it in the pool
    // and does not free its memory.
    EXPECT_TRUE(poComponent->m_fn_bIsFreed());
    EXPECT_FALSE(poComponent->m_fn_bIsHidden()) << "the command is not applied to the pooled component";
    EXPECT_EQ(roParentHide.m_iNumRuns, 0);
    poComponent->m_fn_iDetach();
    // The pool hands out the same object again. It must come back visible, with nothing left of
    // the Hide that deleted it.
    EXPECT_EQ(m_oManager.m_fn_poNewObject(&m_oSecond), poComponent);
    EXPECT_FALSE(poComponent->m_fn_bIsHidden());
}

// A message from a peer reaches a handler only with the values it declares: as many, of the same
// types, never a script object (a peer cannot name the program's objects).
TEST_F(ComponentTest, APeersMessageIsTakenOnlyWithTheValuesItsHandlerDeclares)
{
    m_oFirst.m_fn_roAdd("Ask", {i32t, f32t});
    // Both interfaces have an Ask with different types. For a named message the last one added is
    // the handler, and the values are then checked against it alone; no earlier one that would fit
    // is searched for, unlike with events.
    m_oSecond.m_fn_roAdd("Ask", {i32t, szt});
    // Declares a script object. The message can only bring a number for it, and that must be
    // refused.
    m_oFirst.m_fn_roAdd("Hold", {dynamict});
    Gui_CComponent* poComponent = m_oManager.m_fn_poNewObject(&m_oFirst);
    poComponent->m_fn_vAddInterface(&m_oSecond);

    struct SCase
    {
        const char* m_szWhat;
        const char* m_szName;
        // Types of the values sent after the name, in order; the loop below makes a value for
        // each.
        std::vector<Net_EArgumentType> m_aeSent;
        bool m_bTaken;
    };
    // Ask expects a number and a text. A number and a float are refused although the first
    // interface declares just that. A name without a handler is accepted, since no handler would
    // receive the values.
    const SCase aoCases[] = {
        {"the last interface's handler decides", "Ask", {i32t, szt}, true},
        {"the first interface's types are not the handler's", "Ask", {i32t, f32t}, false},
        {"a text where a number is declared", "Ask", {szt, szt}, false},
        {"a value too few", "Ask", {i32t}, false},
        {"a value too many", "Ask", {i32t, szt, i32t}, false},
        {"an object's handle", "Hold", {i32t}, false},
        {"no handler runs, nothing to check", "Unknown", {szt}, true},
    };
    for (const SCase& roCase : aoCases)
    {
        Net_CMessage oMessage;
        oMessage.m_fn_vAddString(roCase.m_szName);
        for (Net_EArgumentType eType : roCase.m_aeSent)
        {
            if (eType == i32t)
                oMessage.m_fn_vAddInt(7);
            else if (eType == f32t)
                oMessage.m_fn_vAddFloat(7.0f);
            else
                oMessage.m_fn_vAddString("seven");
        }
        std::string strWhy;
        EXPECT_EQ(poComponent->m_fn_bTakesValues(&oMessage, strWhy), roCase.m_bTaken) << roCase.m_szWhat;
        // The reason is filled exactly when the message is refused, so a caller can log it without
        // testing for an empty text.
        EXPECT_EQ(strWhy.empty(), roCase.m_bTaken) << roCase.m_szWhat << ": " << strWhy;
    }
    EXPECT_TRUE(m_astrJournal.empty()) << "checking runs no handler";
}
