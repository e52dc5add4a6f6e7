// GUI objects: slots and their growth, the z-order with the drawing chain and picking, the
// routing of the mouse (hover, capture, focus), keys and Loop, the destruction of a subtree,
// colours, and containers showing a sprite.
#include "core/value/NetMessage.h"
#include "gui/Container.h"
#include "gui/Manager.h"
#include "gui/Object.h"
#include "gui/WindowManager.h"
#include "gui/draw/FakeDevice.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuSprite.h"
#include "devices/video/Windows.h"
#include "devices/video/null/NullVideoDevice.h"
#include "support/LogCapture.h"
#include "FakeInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TStrings = std::vector<std::string>;

// Four interfaces write into one shared journal, so the order of its lines across objects is the
// order in which their handlers ran. Events are posted straight to a 400 x 300 root, with no
// window involved, and a test compares the journal with the routing it expects.
class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oRootInterface.m_fn_vAddInputHandlers();
        for (FakeInterface* poInterface : {&m_oA, &m_oB, &m_oC})
        {
            poInterface->m_fn_vAddInputHandlers();
            // The two hover handlers take the pointer position as two integers, which is why they
            // are journalled as, for instance, "A:MouseEnter 10 10", while the focus and Destroy
            // handlers below leave the bare name.
            for (const char* szName : {"MouseEnter", "MouseLeave"})
                poInterface->m_fn_roAdd(szName, {i32t, i32t});
            for (const char* szName : {"GainFocus", "LoseFocus", "Destroy"})
                poInterface->m_fn_roAdd(szName);
        }
        m_poRoot = m_oManager.m_fn_poNewObject(&m_oRootInterface);
        m_poRoot->m_fn_vSetWidth(400.0f);
        m_poRoot->m_fn_vSetHeight(300.0f);
        // UseFocus is static and so shared by all objects. It is switched off both here and in
        // TearDown, because a test that turns it on would otherwise change the key routing of the
        // next one.
        Gui_CObject::s_fn_vSetUseFocus(false);
    }
    void TearDown() override { Gui_CObject::s_fn_vSetUseFocus(false); }

    // A child of the root at (x, y) of the given size, mounted in the first free slot.
    Gui_CComponent* m_fn_poMount(FakeInterface& _roInterface, float _fX, float _fY, float _fWidth = 100.0f,
                                 float _fHeight = 100.0f)
    {
        // Position and size are set before mounting, and the position is relative to the parent.
        // The slot returned by the mount is dropped here; tests read it back with m_fn_iGetId when
        // they need it.
        Gui_CComponent* poChild = m_oManager.m_fn_poNewContainer(&_roInterface);
        poChild->m_fn_vSetRelativePosition(_fX, _fY);
        poChild->m_fn_vSetWidth(_fWidth);
        poChild->m_fn_vSetHeight(_fHeight);
        m_poRoot->m_fn_iMountComponent(poChild);
        return poChild;
    }
    // A mouse event as the window manager sends it; the root's answer.
    int m_fn_iMouse(Gui_EEvent _eEvent, int _iX, int _iY, int _iButton = 0)
    {
        // The manager's own message for this event is filled in place, so whatever is not
        // overwritten keeps its earlier value. Arguments 1 and 2 are the position; argument 0 is
        // left as the manager made it.
        Net_CMessage& roEvent = m_oManager.m_fn_roGetNumberTemplate(_eEvent);
        roEvent.m_fn_poGetArg(1)->Set_i32Value(_iX);
        roEvent.m_fn_poGetArg(2)->Set_i32Value(_iY);
        // Index 3 exists only from four arguments on, so an event without a third value is left
        // alone. For MouseRoll that value is the wheel amount: passing 120 as _iButton gives
        // "MouseRoll 10 10 120".
        if (roEvent.m_fn_uiGetArgCount() > 3)
            roEvent.m_fn_poGetArg(3)->Set_i32Value(_iButton);
        return m_poRoot->m_fn_iPostMessage(&roEvent);
    }
    // Posts the events that carry no pointer. KeyDown gets fixed values and shows up as "KeyDown
    // 65 1"; Loop gets a float time of 16, which the journal writes only as "f".
    int m_fn_iSimple(Gui_EEvent _eEvent)
    {
        Net_CMessage& roEvent = m_oManager.m_fn_roGetNumberTemplate(_eEvent);
        if (_eEvent == Gui_eEvent_KeyDown)
        {
            roEvent.m_fn_poGetArg(1)->Set_i32Value(65);
            roEvent.m_fn_poGetArg(2)->Set_i32Value(1);
        }
        if (_eEvent == Gui_eEvent_Loop)
            roEvent.m_fn_poGetArg(1)->Set_f32Value(16.0f);
        return m_poRoot->m_fn_iPostMessage(&roEvent);
    }
    // Swapping with an empty vector both returns and empties the journal, so each expectation
    // covers just what happened since the previous take.
    TStrings m_fn_astrTake()
    {
        TStrings astrTaken;
        astrTaken.swap(m_astrJournal);
        return astrTaken;
    }
    // The children's draw records in the order the object's chain runs them.
    std::vector<const MultiAPI_CCommand*> m_fn_apoDrawOrder() const
    {
        // The walk has two levels: the root's record points through data at the first slot record,
        // the slot records are linked by next, and the data of each one points at a child's own
        // draw record. The first entry is the back child, drawn first. Null data gives an empty
        // list.
        std::vector<const MultiAPI_CCommand*> apoOrder;
        const MultiAPI_CCommand* poRecord = m_poRoot->m_fn_poGetDrawRecord();
        for (auto* poSlot = static_cast<const MultiAPI_CCommand*>(poRecord->data); poSlot != nullptr; poSlot = poSlot->next)
        {
            EXPECT_EQ(poSlot->code, MultiAPI_ECommand_Execute);
            apoOrder.push_back(static_cast<const MultiAPI_CCommand*>(poSlot->data));
        }
        return apoOrder;
    }

    // Declared first, so it is constructed before the manager and the interfaces and destroyed
    // after them.
    LogCapture m_oLog;
    TStrings m_astrJournal;
    FakeInterface m_oRootInterface{"root", &m_astrJournal};
    FakeInterface m_oA{"A", &m_astrJournal};
    FakeInterface m_oB{"B", &m_astrJournal};
    FakeInterface m_oC{"C", &m_astrJournal};
    // Declared after the journal and the interfaces and therefore destroyed before them, so they
    // still exist while the manager's destructor runs.
    Gui_CManager m_oManager;
    Gui_CObject* m_poRoot = nullptr;
};

} // namespace

TEST_F(ObjectTest, TheLastMountedIsInFrontDrawnLastAndHitFirstUntilItGoesToTheBackground)
{
    // A covers 0 to 100 on both axes and B covers 50 to 150, so (75, 75) lies in both and (10, 10)
    // only in A. (300, 250) is in neither but inside the root, and (500, 10) is beyond the root's
    // width of 400.
    Gui_CComponent* poA = m_fn_poMount(m_oA, 0, 0);
    Gui_CComponent* poB = m_fn_poMount(m_oB, 50, 50);
    EXPECT_EQ(m_poRoot->m_fn_poGetFront(), poB);
    EXPECT_EQ(m_poRoot->m_fn_poGetBack(), poA);
    EXPECT_EQ(m_fn_apoDrawOrder(), (std::vector<const MultiAPI_CCommand*>{poA->m_fn_poGetDrawRecord(), poB->m_fn_poGetDrawRecord()}));
    EXPECT_EQ(m_poRoot->m_fn_poHitTest(75, 75), poB) << "where both overlap";
    EXPECT_EQ(m_poRoot->m_fn_poHitTest(10, 10), poA);
    EXPECT_EQ(m_poRoot->m_fn_poHitTest(300, 250), m_poRoot) << "none of the children: the object itself";
    EXPECT_EQ(m_poRoot->m_fn_poHitTest(500, 10), nullptr);

    // C covers 25 to 125 on both axes. Mounted last, it starts as the front, so sending it to the
    // background has to change both ends of the order.
    Gui_CComponent* poC = m_fn_poMount(m_oC, 25, 25);
    m_poRoot->m_fn_vGoToBackground(poC->m_fn_iGetId());
    EXPECT_EQ(m_poRoot->m_fn_poGetFront(), poB) << "the next one is the front";
    EXPECT_EQ(m_poRoot->m_fn_poGetBack(), poC);
    // Only C has moved: A and B keep their order relative to each other, giving C, A, B from back
    // to front.
    EXPECT_EQ(m_fn_apoDrawOrder(), (std::vector<const MultiAPI_CCommand*>{poC->m_fn_poGetDrawRecord(), poA->m_fn_poGetDrawRecord(),
                                                                        poB->m_fn_poGetDrawRecord()}));
    EXPECT_EQ(m_poRoot->m_fn_poHitTest(60, 60), poB) << "all three overlap";
    EXPECT_EQ(m_poRoot->m_fn_poHitTest(30, 30), poA) << "A and C overlap: C is hit last";
    // (110, 110) is beyond A's 100 but inside both B and C, so B wins as the nearer one. At (120,
    // 30) the x is past A and the y is above B's top at 50, which leaves C.
    EXPECT_EQ(m_poRoot->m_fn_poHitTest(110, 110), poB);
    EXPECT_EQ(m_poRoot->m_fn_poHitTest(120, 30), poC) << "C alone";

    // The reverse move takes C from the back end of the chain to the front end, and picking
    // follows: (60, 60), which lies in all three, now hits C instead of B.
    m_poRoot->m_fn_vGoToForeground(poC->m_fn_iGetId());
    EXPECT_EQ(m_fn_apoDrawOrder(), (std::vector<const MultiAPI_CCommand*>{poA->m_fn_poGetDrawRecord(), poB->m_fn_poGetDrawRecord(),
                                                                        poC->m_fn_poGetDrawRecord()}));
    EXPECT_EQ(m_poRoot->m_fn_poHitTest(60, 60), poC);

    // Hidden, the object's record runs nothing; shown again, the chain is whole.
    Net_CMessage oHide;
    oHide.m_fn_vAddString("Hide");
    m_poRoot->m_fn_iPostMessage(&oHide);
    // Hiding changes the code of the root's own record. That one change is enough to stop the
    // whole subtree from drawing, since the children are reached only through this record.
    EXPECT_EQ(m_poRoot->m_fn_poGetDrawRecord()->code, MultiAPI_ECommand_None);
    Net_CMessage oShow;
    oShow.m_fn_vAddString("Show");
    m_poRoot->m_fn_iPostMessage(&oShow);
    EXPECT_EQ(m_poRoot->m_fn_poGetDrawRecord()->code, MultiAPI_ECommand_Execute);
    EXPECT_EQ(m_fn_apoDrawOrder().size(), 3u);

    // Unmounting the back child restarts the chain at the new back; the last one clears it.
    m_poRoot->m_fn_poUnmountComponent(poA->m_fn_iGetId());
    // The order was A, B, C from back to front, so the unmounted A was the record the root's data
    // pointed at. The start of the chain has to move on to B, or the root would go on drawing A.
    EXPECT_EQ(m_fn_apoDrawOrder(), (std::vector<const MultiAPI_CCommand*>{poB->m_fn_poGetDrawRecord(), poC->m_fn_poGetDrawRecord()}));
    m_poRoot->m_fn_poUnmountComponent(poB->m_fn_iGetId());
    m_poRoot->m_fn_poUnmountComponent(poC->m_fn_iGetId());
    // The root's record itself stays; only its data becomes null. Front and back are cleared as
    // well, so nothing keeps pointing at a child that has left.
    EXPECT_EQ(m_poRoot->m_fn_poGetDrawRecord()->data, nullptr);
    EXPECT_EQ(m_poRoot->m_fn_poGetFront(), nullptr);
    EXPECT_EQ(m_poRoot->m_fn_poGetBack(), nullptr);
}

TEST_F(ObjectTest, HiddenChildrenAreSkippedEverywhereAndDisabledOnesStillGetLoop)
{
    // Both children cover the same area and B is in front. A can therefore be hit only if B is
    // skipped, which is what the hidden and the disabled state are each tested for.
    Gui_CComponent* poA = m_fn_poMount(m_oA, 0, 0);
    Gui_CComponent* poB = m_fn_poMount(m_oB, 0, 0);
    Net_CMessage oHide;
    oHide.m_fn_vAddString("Hide");
    Net_CMessage oDisable;
    oDisable.m_fn_vAddString("Disable");

    poB->m_fn_iPostMessage(&oHide);
    EXPECT_EQ(m_poRoot->m_fn_poHitTest(10, 10), poA);
    m_fn_iMouse(Gui_eEvent_MouseMove, 10, 10);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:MouseEnter 10 10", "A:MouseMove 10 10"})) << "the hidden one in front is skipped";
    m_fn_iSimple(Gui_eEvent_Loop);
    // The hidden B gets no Loop at all. The root runs its own Loop after its children.
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:Loop f", "root:Loop f"}));

    // B is shown again before it is disabled, so that the second half tests a visible but disabled
    // child and not a mixture of both states.
    Net_CMessage oShow;
    oShow.m_fn_vAddString("Show");
    poB->m_fn_iPostMessage(&oShow);
    poB->m_fn_iPostMessage(&oDisable);
    EXPECT_EQ(m_poRoot->m_fn_poHitTest(10, 10), poA);
    m_fn_iMouse(Gui_eEvent_MouseMove, 12, 12);
    // There is no second MouseEnter, because A has been the entered child since the move to (10,
    // 10).
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:MouseMove 12 12"})) << "the disabled one is skipped, A stays hovered";
    m_fn_iSimple(Gui_eEvent_Loop);
    // A is in slot 0 and B in slot 1. Unlike picking, which starts at the front, Loop goes by
    // slot, and unlike the mouse it still reaches a disabled child.
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:Loop f", "B:Loop f", "root:Loop f"})) << "Loop in slot order";
}

TEST_F(ObjectTest, TheHoverWalkEntersAndLeavesAsThePointerMoves)
{
    // A spans x from 0 to 100 and the next child from 200 to 300. The three moves thus land in A,
    // in B, and at 150 in the gap where only the root lies.
    Gui_CComponent* poA = m_fn_poMount(m_oA, 0, 0);
    m_fn_poMount(m_oB, 200, 0);
    m_fn_iMouse(Gui_eEvent_MouseMove, 10, 10);
    // The child under the pointer and the child that accepted MouseEnter are kept as two separate
    // values; here they are the same child.
    EXPECT_EQ(m_poRoot->m_fn_poGetHoveredChild(), poA);
    EXPECT_EQ(m_poRoot->m_fn_poGetEnteredChild(), poA) << "its MouseEnter answered 1";
    m_fn_astrTake();
    m_fn_iMouse(Gui_eEvent_MouseMove, 210, 10);
    // The leave comes before the enter, and both come before the move itself. MouseLeave carries
    // the new position, 210 10, not the last one inside A.
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:MouseLeave 210 10", "B:MouseEnter 210 10", "B:MouseMove 210 10"}));
    m_fn_iMouse(Gui_eEvent_MouseMove, 150, 10);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"B:MouseLeave 150 10", "root:MouseMove 150 10"})) << "over the object alone";
    EXPECT_EQ(m_poRoot->m_fn_poGetHoveredChild(), nullptr);
}

TEST_F(ObjectTest, APressCapturesTheChildWhichGetsTheReleaseButNotTheClickOutside)
{
    // Through the window manager, which sends MouseClick only over the pressed child.
    Plat_CNullVideoDevice oVideo;
    // Key state belongs to the platform layer and not to this test, so keys left down earlier are
    // released first.
    Plat_fnReleaseAllKeys();
    // The window procedure does nothing but the default handling. The test hands its messages to
    // the manager itself, so the window has no part in the routing.
    Plat_fnRegisterWindowClass("ObjectTest", 0, [](Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam,
                                                    Plat_LParam _lParam) {
        return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
    });
    Plat_HWindow hWindow = Plat_fnCreateWindow("ObjectTest", "Gui", Plat_eWS_Visible, 0, 0, 400, 300, nullptr);
    ASSERT_NE(hWindow, nullptr);
    {
        // The inner block ends the manager's life before the window it was initialised with is
        // destroyed. This test has its own journal and interfaces, because it needs a window
        // manager in place of the fixture's plain manager.
        std::vector<std::string> astrJournal;
        FakeInterface oRoot("root", &astrJournal);
        FakeInterface oChild("A", &astrJournal);
        oRoot.m_fn_vAddInputHandlers();
        oChild.m_fn_vAddInputHandlers();
        oChild.m_fn_roAdd("MouseClick", {i32t, i32t, i32t});
        Gui_CWindowManager oManager;
        oManager.m_fn_vInit(nullptr, hWindow);
        Gui_CObject* poRoot = oManager.m_fn_poNewObject(&oRoot);
        poRoot->m_fn_vSetWidth(400.0f);
        poRoot->m_fn_vSetHeight(300.0f);
        Gui_CComponent* poA = oManager.m_fn_poNewContainer(&oChild);
        poA->m_fn_vSetWidth(50.0f);
        poA->m_fn_vSetHeight(50.0f);
        poRoot->m_fn_iMountComponent(poA);
        oManager.m_fn_vSetObject(poRoot);
        // The system cursor gets the point in screen coordinates and the message gets it in client
        // coordinates. Moving both keeps them in agreement, whichever of the two the manager
        // reads.
        auto fnMoveTo = [&](int _iX, int _iY) {
            Plat_SPoint oPoint{_iX, _iY};
            Plat_fnClientToScreen(hWindow, &oPoint);
            Plat_fnSetCursorPos(oPoint.m_iX, oPoint.m_iY);
            oManager.m_fn_iOnWindowMessage(hWindow, Plat_eWM_MouseMove, 0, Plat_fnMakeLParam(_iX, _iY));
        };

        // The child is 50 x 50 at the origin, so (10, 10) is inside it, while (300, 200), used for
        // the release, is over the root alone.
        fnMoveTo(10, 10);
        oManager.m_fn_iOnWindowMessage(hWindow, Plat_eWM_LButtonDown, 0, Plat_fnMakeLParam(10, 10));
        EXPECT_EQ(poRoot->m_fn_poGetCapturedChild(), poA);
        astrJournal.clear();
        fnMoveTo(300, 200);
        EXPECT_EQ(astrJournal, (TStrings{"A:MouseMove 300 200"})) << "moves go to the pressed child";
        astrJournal.clear();
        oManager.m_fn_iOnWindowMessage(hWindow, Plat_eWM_LButtonUp, 0, Plat_fnMakeLParam(300, 200));
        // The captured child gets the release although the pointer is far outside it, but no
        // MouseClick precedes it. The capture ends once the button is up.
        EXPECT_EQ(astrJournal, (TStrings{"A:MouseUp 300 200 0"}));
        EXPECT_EQ(poRoot->m_fn_poGetCapturedChild(), nullptr);

        // Released over it, the click follows.
        fnMoveTo(10, 10);
        oManager.m_fn_iOnWindowMessage(hWindow, Plat_eWM_LButtonDown, 0, Plat_fnMakeLParam(10, 10));
        astrJournal.clear();
        oManager.m_fn_iOnWindowMessage(hWindow, Plat_eWM_LButtonUp, 0, Plat_fnMakeLParam(10, 10));
        // A press and a release over the same child give a click, and the click arrives before the
        // MouseUp.
        EXPECT_EQ(astrJournal, (TStrings{"A:MouseClick 10 10 0", "A:MouseUp 10 10 0"}));
        oManager.m_fn_vSetObject(nullptr);
    }
    Plat_fnDestroyWindow(hWindow);
    Plat_fnUnregisterWindowClass("ObjectTest");
}

TEST_F(ObjectTest, FocusFollowsPressesWhenAcceptedAndKeysFollowFocusOnlyAfterUseFocus)
{
    Gui_CComponent* poA = m_fn_poMount(m_oA, 0, 0);
    Gui_CComponent* poB = m_fn_poMount(m_oB, 200, 0);
    // An answer of 0 to GainFocus is a refusal of the focus. A keeps the default answer and
    // accepts it.
    m_oB["GainFocus"].m_iAnswer = 0;

    m_fn_iMouse(Gui_eEvent_MouseDown, 10, 10);
    // The press runs the hover walk first, so MouseEnter appears without any MouseMove having been
    // sent. GainFocus is asked only after the MouseDown has been delivered.
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:MouseEnter 10 10", "A:MouseDown 10 10 0", "A:GainFocus"}));
    EXPECT_EQ(m_poRoot->m_fn_poGetFocusedChild(), poA);
    EXPECT_TRUE(poA->m_fn_bIsFocused());
    EXPECT_EQ(m_poRoot->m_fn_poGetFocusedLeaf(), poA);
    // The release ends A's capture, so that the later press at (210, 10) is routed by position and
    // not to A. Its line stays in the journal and opens the next expectation.
    m_fn_iMouse(Gui_eEvent_MouseUp, 10, 10);

    m_fn_iSimple(Gui_eEvent_KeyDown);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:MouseUp 10 10 0", "root:KeyDown 65 1"})) << "without UseFocus the object keeps keys";
    // From here on a key goes to the focused leaf, and the root no longer sees a key that A has
    // handled.
    Gui_CObject::s_fn_vSetUseFocus(true);
    m_fn_iSimple(Gui_eEvent_KeyDown);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:KeyDown 65 1"}));

    // B refuses the focus: A has lost it, nobody has it, B is captured all the same.
    m_fn_iMouse(Gui_eEvent_MouseDown, 210, 10);
    // A loses the focus before B even sees the press, and B is asked last. That order is why a
    // refusal leaves the focus with nobody and does not return it to A.
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:MouseLeave 210 10", "B:MouseEnter 210 10", "A:LoseFocus", "B:MouseDown 210 10 0",
                                         "B:GainFocus"}));
    EXPECT_FALSE(poA->m_fn_bIsFocused());
    EXPECT_FALSE(poB->m_fn_bIsFocused());
    EXPECT_EQ(m_poRoot->m_fn_poGetFocusedChild(), nullptr);
    EXPECT_EQ(m_poRoot->m_fn_poGetCapturedChild(), poB);
    // With UseFocus on but no focused child, the key falls back to the root.
    m_fn_iSimple(Gui_eEvent_KeyDown);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"root:KeyDown 65 1"}));

    // Giving the focus by slot; a locked focus stays.
    m_poRoot->m_fn_vGiveFocus(poA->m_fn_iGetId());
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:GainFocus"}));
    poA->m_fn_vSetFocusLock(true);
    // Without the lock A would get LoseFocus before B is asked, as in the press above. The empty
    // journal shows that the lock stops the change before any handler runs.
    m_poRoot->m_fn_vGiveFocus(poB->m_fn_iGetId());
    EXPECT_EQ(m_poRoot->m_fn_poGetFocusedChild(), poA);
    EXPECT_TRUE(m_fn_astrTake().empty());
}

TEST_F(ObjectTest, AParentSeesAnEventItsChildHandledOnlyWhenForced)
{
    m_fn_poMount(m_oA, 0, 0);
    // A first move gets MouseEnter out of the way, so the journals below hold nothing but the
    // wheel events.
    m_fn_iMouse(Gui_eEvent_MouseMove, 10, 10);
    m_fn_astrTake();
    m_fn_iMouse(Gui_eEvent_MouseRoll, 10, 10, 120);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:MouseRoll 10 10 120"}));
    // The forced bit makes the root run its handler after the child, although the child answered
    // that it had handled the event.
    m_poRoot->m_fn_vSetEventBits(Gui_eEvent_MouseRoll, GUI_EVENT_FORCED, true);
    m_fn_iMouse(Gui_eEvent_MouseRoll, 10, 10, 120);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:MouseRoll 10 10 120", "root:MouseRoll 10 10 120"}));
    m_oA["MouseRoll"].m_iAnswer = 0;
    // The forced bit is cleared again, so the journal that follows equals the one before for a
    // different reason: A now answers 0, and an unhandled event goes on to the parent.
    m_poRoot->m_fn_vSetEventBits(Gui_eEvent_MouseRoll, GUI_EVENT_FORCED, false);
    m_fn_iMouse(Gui_eEvent_MouseRoll, 10, 10, 120);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:MouseRoll 10 10 120", "root:MouseRoll 10 10 120"})) << "not handled below";
}

TEST_F(ObjectTest, SlotsGrowToTheNextPowerOfTwoAndRefuseBadMounts)
{
    EXPECT_EQ(m_poRoot->m_fn_iGetComponentNumber(), 0);
    Gui_CComponent* poA = m_fn_poMount(m_oA, 0, 0);
    EXPECT_EQ(m_poRoot->m_fn_iGetComponentNumber(), 2) << "0 -> 2";
    m_poRoot->m_fn_vSetComponentNumber(3);
    // One interface can serve several objects, so the slot tests mount many containers with the
    // same one.
    m_fn_poMount(m_oA, 0, 0);
    m_fn_poMount(m_oA, 0, 0);
    EXPECT_EQ(m_poRoot->m_fn_iGetActiveComponentNumber(), 3);
    Gui_CComponent* poFourth = m_oManager.m_fn_poNewContainer(&m_oA);
    // The three slots are taken, so this mount has to grow the table first. It then returns the
    // new slot, 3.
    EXPECT_EQ(m_poRoot->m_fn_iMountComponent(poFourth), 3);
    EXPECT_EQ(m_poRoot->m_fn_iGetComponentNumber(), 4) << "3 full slots grow to 4";
    m_poRoot->m_fn_vSetComponentNumber(2);
    EXPECT_EQ(m_poRoot->m_fn_iGetComponentNumber(), 4) << "never shrinks";
    // A freed slot below the hint is found again.
    m_poRoot->m_fn_poUnmountComponent(1);
    Gui_CComponent* poAgain = m_oManager.m_fn_poNewContainer(&m_oA);
    // Three of the four slots are in use, so the mount takes the gap at 1 and the table does not
    // grow.
    EXPECT_EQ(m_poRoot->m_fn_iMountComponent(poAgain), 1);

    struct SCase
    {
        const char* m_szWhat;
        Gui_CComponent* m_poChild;
        std::int32_t m_iId;
        const char* m_szReport;
    };
    Gui_CComponent* poLoose = m_oManager.m_fn_poNewContainer(&m_oB);
    // The table has slots 0 to 3, so 4 is the first id outside it, and slot 2 is held by the third
    // child mounted. A sits in slot 0 itself, so its case would fit "Id already used" too; the
    // report expected is the one about the child.
    const SCase aoCases[] = {
        {"null child", nullptr, 0, "bad parameters (m_fn_vMountComponentWithId)"},
        {"mounted already", poA, 0, "Component already mounted"},
        {"outside the table", poLoose, 4, "bad parameters (m_fn_vMountComponentWithId)"},
        {"used slot", poLoose, 2, "Id already used"},
    };
    for (const SCase& roCase : aoCases)
    {
        // The reports are counted before and after the call because two cases share one text; a
        // plain search would find the report of the first case and pass the second without testing
        // it.
        const std::size_t uiBefore = m_oLog.m_fn_uiCount(roCase.m_szReport);
        m_poRoot->m_fn_vMountComponentWithId(roCase.m_poChild, roCase.m_iId);
        EXPECT_EQ(m_oLog.m_fn_uiCount(roCase.m_szReport), uiBefore + 1) << roCase.m_szWhat;
    }
    // After all the refusals the loose child still has no parent, so a refused mount leaves no
    // half-made link behind.
    EXPECT_EQ(poLoose->m_fn_poGetParent(), nullptr);
    EXPECT_EQ(m_poRoot->m_fn_poUnmountComponent(7), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("bad parameters (m_fn_poUnmountComponent)"));
}

TEST_F(ObjectTest, AnUnmountedChildComesBackEnabledAtTheOriginWithoutParent)
{
    // The root is moved before anything is mounted, so the mount itself has to add its position:
    // 30 + 5 = 35 and 40 + 6 = 46.
    m_poRoot->m_fn_vSetRelativePosition(30.0f, 40.0f);
    Gui_CComponent* poA = m_fn_poMount(m_oA, 5, 6);
    EXPECT_FLOAT_EQ(poA->m_fn_fGetX(), 35.0f) << "translated by the object's position";
    EXPECT_FLOAT_EQ(poA->m_fn_fGetY(), 46.0f);
    m_poRoot->m_fn_vTranslate(10.0f, 0.0f);
    EXPECT_FLOAT_EQ(poA->m_fn_fGetX(), 45.0f) << "children move with the object";
    // After the translation A starts at (45, 46), so a press at (50, 50) hits it and makes it
    // hovered, captured and focused at once. The unmount below has to undo all three.
    m_fn_iMouse(Gui_eEvent_MouseDown, 50, 50);
    Net_CMessage oDisable;
    oDisable.m_fn_vAddString("Disable");
    // A is disabled so that coming back enabled is a real change of state.
    poA->m_fn_iPostMessage(&oDisable);

    EXPECT_EQ(m_poRoot->m_fn_poUnmountComponent(poA->m_fn_iGetId()), poA);
    EXPECT_TRUE(poA->m_fn_bIsEnabled());
    EXPECT_EQ(poA->m_fn_poGetParent(), nullptr);
    // An id of -1 means that the component is in no slot.
    EXPECT_EQ(poA->m_fn_iGetId(), -1);
    EXPECT_FLOAT_EQ(poA->m_fn_fGetRelativeX(), 0.0f);
    EXPECT_FLOAT_EQ(poA->m_fn_fGetRelativeY(), 0.0f);
    EXPECT_FLOAT_EQ(poA->m_fn_fGetX(), 0.0f);
    EXPECT_FLOAT_EQ(poA->m_fn_fGetY(), 0.0f);
    // These pointers of the root would otherwise go on sending the mouse and the keys to a
    // component that is no longer in its tree.
    EXPECT_EQ(m_poRoot->m_fn_poGetCapturedChild(), nullptr);
    EXPECT_EQ(m_poRoot->m_fn_poGetHoveredChild(), nullptr);
    EXPECT_EQ(m_poRoot->m_fn_poGetFocusedChild(), nullptr);
    EXPECT_EQ(m_poRoot->m_fn_poUnmountComponent(0), nullptr) << "an empty slot";
}

TEST_F(ObjectTest, ADeletedObjectsChildrenAreRecycledBeforeItsOwnDestroyHandlerRuns)
{
    FakeInterface oMiddle("middle", &m_astrJournal);
    oMiddle.m_fn_roAdd("Destroy");
    Gui_CObject* poMiddle = m_oManager.m_fn_poNewObject(&oMiddle);
    // The middle object sits between the root and two containers, so deleting it has to work in
    // both directions: up to its parent's slot and down through its own children.
    m_poRoot->m_fn_iMountComponent(poMiddle);
    Gui_CComponent* poA = m_oManager.m_fn_poNewContainer(&m_oA);
    Gui_CComponent* poB = m_oManager.m_fn_poNewContainer(&m_oB);
    poMiddle->m_fn_iMountComponent(poA);
    poMiddle->m_fn_iMountComponent(poB);
    bool bChildrenPooled = false;
    // The hook takes its sample while the middle object's Destroy handler is running. Asking the
    // children then is possible because freed components go to a pool and remain readable.
    oMiddle["Destroy"].m_fnOnRun = [&] { bChildrenPooled = poA->m_fn_bIsFreed() && poB->m_fn_bIsFreed(); };

    m_oManager.m_fn_vDeleteComponent(poMiddle);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"A:Destroy", "B:Destroy", "middle:Destroy"}));
    EXPECT_TRUE(bChildrenPooled);
    EXPECT_TRUE(poMiddle->m_fn_bIsFreed());
    EXPECT_EQ(m_poRoot->m_fn_iGetActiveComponentNumber(), 0) << "unmounted from its parent first";
    // Containers and objects are pooled separately: A and B make the 2, the middle object the 1.
    EXPECT_EQ(m_oManager.m_fn_iGetNumPooledContainers(), 2);
    EXPECT_EQ(m_oManager.m_fn_iGetNumPooledObjects(), 1);
    EXPECT_EQ(poMiddle->m_fn_iGetActiveComponentNumber(), 0);
}

TEST_F(ObjectTest, ModulateColoursPassDownAndAnObjectWithoutSlotsKeepsItsOwn)
{
    m_poRoot->m_fn_vSetModulateColor(0x80FFFFFFu);
    EXPECT_EQ(m_poRoot->m_fn_uiGetModulateColor(), 0xFFFFFFFFu) << "no slots: nothing recorded";

    Gui_CComponent* poA = m_fn_poMount(m_oA, 0, 0);
    // The mount above gave the root its slots, so from here on its colours are recorded and passed
    // down.
    m_poRoot->m_fn_vSetParentModulateColor(0xFF808080u);
    m_poRoot->m_fn_vSetModulateColor(0x80FFFFFFu);
    EXPECT_EQ(m_poRoot->m_fn_uiGetModulateColor(), 0x80FFFFFFu);
    // The colours are multiplied byte by byte with FF as one: 80 x FF gives 80 in the top byte,
    // and FF x 80 gives 80 in each of the other three.
    EXPECT_EQ(poA->m_fn_uiGetParentModulateColor(), 0x80808080u) << "own x parent";
    poA->m_fn_vSetModulateColor(0xFF00FF00u);
    // The child's FF00FF00 times the inherited 80808080: the top byte and the green one become 80,
    // and the two zero bytes stay 0.
    EXPECT_EQ(poA->m_fn_uiGetEffectiveModulateColor(), 0x80008000u);
    // The plain colour goes down to the children as it is, without any multiplication.
    m_poRoot->m_fn_vSetColor(0xFF112233u);
    EXPECT_EQ(static_cast<Gui_CContainer*>(poA)->m_fn_uiGetColor(), 0xFF112233u);
}

TEST_F(ObjectTest, AContainerShowsOneSpriteAndGivesTheOneBeforeBackToTheEngine)
{
    FakeDevice oDevice;
    // The engine is local and is destroyed before the fixture's manager. The container therefore
    // has to be deleted at the end of the test, while the engine is still there to take the sprite
    // back.
    Menu_CEngine oEngine;
    Menu_CViewport oViewport;
    oViewport.m_iWidth = 1024;
    oViewport.m_iHeight = 768;
    oEngine.m_fn_vInit(&oDevice, &oViewport, 128, 65535, 32, 1.0f, 3000.0f, 1);
    Gui_CContainer* poContainer = m_oManager.m_fn_poNewContainer(&m_oA);
    Menu_CSprite* poFirst = oEngine.m_fn_poNewSprite2D();
    Menu_CSprite* poSecond = oEngine.m_fn_poNewSprite2D();

    // Counted after both sprites are made, so the later expectations are differences from this
    // number.
    const std::int32_t iNumSprites = oEngine.m_fn_iGetNumSprites();
    poContainer->m_fn_vAttachSprite(poFirst);
    EXPECT_EQ(poFirst->m_fn_poGetContainer(), poContainer);
    poContainer->m_fn_vAttachSprite(poFirst);
    // Attaching the sprite already shown must not give it back first; that would lower the count
    // by one and leave the container with a released sprite.
    EXPECT_EQ(oEngine.m_fn_iGetNumSprites(), iNumSprites) << "attached again, it stays";
    poContainer->m_fn_vAttachSprite(poSecond);
    EXPECT_EQ(oEngine.m_fn_iGetNumSprites(), iNumSprites - 1) << "the first is given back";
    EXPECT_EQ(oEngine.m_fn_poGetSprite(poFirst->m_fn_iGetId()), nullptr);
    EXPECT_EQ(poContainer->m_fn_poGetDrawRecord()->code, MultiAPI_ECommand_Execute);
    // The container's record points directly at the chain of the sprite it shows now, so a change
    // of sprite has to redirect it.
    EXPECT_EQ(poContainer->m_fn_poGetDrawRecord()->data, poSecond->m_fn_poGetDrawChain());

    Net_CMessage oHide;
    oHide.m_fn_vAddString("Hide");
    poContainer->m_fn_iPostMessage(&oHide);
    EXPECT_EQ(poContainer->m_fn_poGetDrawRecord()->code, MultiAPI_ECommand_None);

    // What the sprite reads of it.
    poContainer->m_fn_vSetRelativePosition(12.0f, 34.0f);
    poContainer->m_fn_vSetAlign(Menu_eAlign_Centre, Menu_eAlign_End);
    poContainer->m_fn_vSetHotSpot(3.0f, 4.0f);
    poContainer->m_fn_vSetScale(2.0f);
    poContainer->m_fn_vSetColor(0xFF00FF00u);
    poContainer->m_fn_vSetModulateColor(0x80FFFFFFu);
    // The sprite knows its container only through this interface. The values were set after the
    // attachment and still arrive, so they are read from the container when asked for and are not
    // fixed at attach time.
    const Menu_ISpriteContainer& roSeen = *poSecond->m_fn_poGetContainer();
    EXPECT_FLOAT_EQ(roSeen.m_fn_fGetAbsoluteX(), 12.0f);
    EXPECT_FLOAT_EQ(roSeen.m_fn_fGetAbsoluteY(), 34.0f);
    EXPECT_EQ(roSeen.m_fn_iGetAlignX(), Menu_eAlign_Centre);
    EXPECT_EQ(roSeen.m_fn_iGetAlignY(), Menu_eAlign_End);
    EXPECT_FLOAT_EQ(roSeen.m_fn_fGetHotSpotX(), 3.0f);
    EXPECT_FLOAT_EQ(roSeen.m_fn_fGetScale(), 2.0f);
    // The container's own colour and its modulate colour reach the sprite as two separate values,
    // not multiplied together.
    EXPECT_EQ(roSeen.m_fn_uiGetSpriteColor(), 0xFF00FF00u);
    EXPECT_EQ(roSeen.m_fn_uiGetComponentColor(), 0x80FFFFFFu);
    EXPECT_FALSE(roSeen.m_fn_bClips());
    poContainer->m_fn_vClip();
    EXPECT_TRUE(roSeen.m_fn_bClips());

    m_oManager.m_fn_vDeleteComponent(poContainer);
    // One sprite went back when it was replaced and the other goes now, hence 2 fewer than at the
    // start.
    EXPECT_EQ(oEngine.m_fn_iGetNumSprites(), iNumSprites - 2) << "the reset gives it back";
    EXPECT_EQ(poContainer->m_fn_poGetSprite(), nullptr);
    // The pooled container is back at its defaults: scale 1, white, aligned to the start. Whoever
    // is handed it next inherits nothing from this use.
    EXPECT_EQ(poContainer->m_fn_fGetScale(), 1.0f);
    EXPECT_EQ(poContainer->m_fn_uiGetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(poContainer->m_fn_iGetAlignX(), Menu_eAlign_Start);
}

TEST_F(ObjectTest, ASpriteAttachedToASecondContainerLeavesTheFirstAndIsGivenBackOnce)
{
    FakeDevice oDevice;
    Menu_CEngine oEngine;
    Menu_CViewport oViewport;
    oViewport.m_iWidth = 1024;
    oViewport.m_iHeight = 768;
    oEngine.m_fn_vInit(&oDevice, &oViewport, 128, 65535, 32, 1.0f, 3000.0f, 1);
    Gui_CContainer* poFirst = m_oManager.m_fn_poNewContainer(&m_oA);
    Gui_CContainer* poSecond = m_oManager.m_fn_poNewContainer(&m_oA);
    Menu_CSprite* poSprite = oEngine.m_fn_poNewSprite2D();
    const std::int32_t iNumSprites = oEngine.m_fn_iGetNumSprites();

    poFirst->m_fn_vAttachSprite(poSprite);
    // Attaching moves the sprite over: the first container loses its pointer and its draw data,
    // but the engine's count stays the same, since the sprite has only changed hands.
    poSecond->m_fn_vAttachSprite(poSprite);
    EXPECT_EQ(poSprite->m_fn_poGetContainer(), poSecond);
    EXPECT_EQ(poFirst->m_fn_poGetSprite(), nullptr);
    EXPECT_EQ(poFirst->m_fn_poGetDrawRecord()->data, nullptr) << "the first draws it no more";
    EXPECT_EQ(oEngine.m_fn_iGetNumSprites(), iNumSprites);

    // A sprite the engine hands out again after the first container's reset is not taken.
    m_oManager.m_fn_vDeleteComponent(poFirst);
    // The first container no longer holds the sprite, so its reset has nothing to give back.
    EXPECT_EQ(oEngine.m_fn_iGetNumSprites(), iNumSprites);
    m_oManager.m_fn_vDeleteComponent(poSecond);
    // Only the container holding the sprite at the end returns it, so the count falls by one in
    // total.
    EXPECT_EQ(oEngine.m_fn_iGetNumSprites(), iNumSprites - 1);
    EXPECT_FALSE(m_oLog.m_fn_bContains("Sprite not registered"));
}
