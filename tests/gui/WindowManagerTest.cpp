// The window manager: window messages handed to it as the game's input hook does, turned into
// GUI events at the root or the pop-ups: mouse moves and the cursor lock, buttons, double
// clicks and the click test, keys, the wheel, pop-ups, and a whole tree's events without
// allocation.
#include "gui/Object.h"
#include "gui/WindowManager.h"
#include "gui/draw/FakeDevice.h"
#include "gui/menu/MenuEngine.h"
#include "devices/video/Windows.h"
#include "devices/video/null/NullVideoDevice.h"
#include "support/AllocationCount.h"
#include "support/LogCapture.h"
#include "FakeInterface.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Leaves everything to the default handling. The tests pass their messages to the manager
// directly, so none of them is routed a second time through the window.
Plat_LResult fnQuietProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

// An object that routes every numbered event to its children before itself, as objects route
// input down the tree, answers a captured child and a focused leaf the test chooses, and
// records the slots it is asked to focus.
class RoutingObject : public Gui_CObject
{
public:
    using Gui_CObject::Gui_CObject;

    int m_fn_iOnEvent(int _iArgCount, Net_CMessage* _poMessage) override
    {
        // The children's answers are ignored, so every node of the tree runs its handlers for an
        // event, and the object returns only its own answer.
        for (Gui_CComponent* poChild : m_apoChildren)
            poChild->m_fn_iOnEvent(_iArgCount, _poMessage);
        return Gui_CObject::m_fn_iOnEvent(_iArgCount, _poMessage);
    }
    Gui_CComponent* m_fn_poGetCapturedChild() const override { return m_poCaptured; }
    // Without a chosen leaf the object answers itself, so the result is never null.
    Gui_CComponent* m_fn_poGetFocusedLeaf() override { return m_poFocusedLeaf != nullptr ? m_poFocusedLeaf : this; }
    // Only writes the slot down; no focus moves, so a test can check what was asked for apart from
    // what follows from it.
    void m_fn_vGiveFocus(std::int32_t _iSlot) override { m_aiFocusGiven.push_back(_iSlot); }

    // A plain list the test fills, apart from the slots of Gui_CObject. The pointers own nothing,
    // so the children have to live as long as events are sent.
    std::vector<Gui_CComponent*> m_apoChildren;
    Gui_CComponent* m_poCaptured = nullptr;
    Gui_CComponent* m_poFocusedLeaf = nullptr;
    std::vector<int> m_aiFocusGiven;
};

// A window of 512 x 384 at (200, 100) on the screen, and a window manager over it.
class WindowManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Plat_fnReleaseAllKeys();
        // The style makes the window class one that receives double clicks. The same name is
        // unregistered in TearDown, so each test can register it anew.
        Plat_fnRegisterWindowClass("GuiTest", Plat_eCS_DblClks, &fnQuietProc);
        m_hWindow = Plat_fnCreateWindow("GuiTest", "Gui", Plat_eWS_Visible, 200, 100, 512, 384, nullptr);
        ASSERT_NE(m_hWindow, nullptr);
        // There is no menu engine here; the last test initialises the manager again with one.
        m_oManager.m_fn_vInit(nullptr, m_hWindow);
        m_oRoot.m_fn_vAddInterface(&m_oRootInterface);
        m_oRootInterface.m_fn_vAddInputHandlers();
        // The handlers were added to the interface after the object had received it, so the object
        // is told to look through them again.
        m_oRoot.m_fn_vCheckEventHandlers();
    }
    void TearDown() override
    {
        // The window has to go before its class can be unregistered. The manager is still alive at
        // this point, since members are destroyed only after TearDown.
        Plat_fnDestroyWindow(m_hWindow);
        Plat_fnUnregisterWindowClass("GuiTest");
    }

    int m_fn_iSend(unsigned _uiMessage, Plat_WParam _wParam = 0, Plat_LParam _lParam = 0)
    {
        return m_oManager.m_fn_iOnWindowMessage(m_hWindow, _uiMessage, _wParam, _lParam);
    }
    // The system cursor moves to a client point and the window says so.
    int m_fn_iMoveTo(int _iX, int _iY)
    {
        // The cursor is set in screen coordinates while the message carries client ones, so the
        // point is converted first. Both describe the same place.
        Plat_SPoint oPoint{_iX, _iY};
        Plat_fnClientToScreen(m_hWindow, &oPoint);
        Plat_fnSetCursorPos(oPoint.m_iX, oPoint.m_iY);
        return m_fn_iSend(Plat_eWM_MouseMove, 0, Plat_fnMakeLParam(_iX, _iY));
    }
    // The journal since the last call.
    std::vector<std::string> m_fn_astrTake()
    {
        std::vector<std::string> astrTaken;
        astrTaken.swap(m_astrJournal);
        return astrTaken;
    }

    Plat_CNullVideoDevice m_oDevice;
    LogCapture m_oLog;
    Plat_HWindow m_hWindow = nullptr;
    std::vector<std::string> m_astrJournal;
    FakeInterface m_oRootInterface{"root", &m_astrJournal};
    // The root outlives the manager, which tells it Destroy as it goes.
    RoutingObject m_oRoot{&m_oManager};
    Gui_CWindowManager m_oManager;
};

using TStrings = std::vector<std::string>;

} // namespace

TEST_F(WindowManagerTest, NothingHappensBeforeARootIsSet)
{
    EXPECT_EQ(m_fn_iMoveTo(10, 20), 0);
    EXPECT_EQ(m_fn_iSend(Plat_eWM_KeyDown, 65, 1), 0);
    // Without a root a move, a key and even the cursor request are answered with 0, and the
    // journal stays empty.
    EXPECT_EQ(m_fn_iSend(Plat_eWM_SetCursor), 0);
    EXPECT_TRUE(m_fn_astrTake().empty());

    m_oManager.m_fn_vSetObject(&m_oRoot);
    EXPECT_EQ(m_fn_iMoveTo(30, 40), 0);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"root:MouseMove 30 40"}));
    int iX = 0;
    int iY = 0;
    // The manager keeps the position of the last move, in client coordinates, and hands it out
    // without asking the window again.
    m_oManager.m_fn_vGetMousePos(&iX, &iY);
    EXPECT_EQ(iX, 30);
    EXPECT_EQ(iY, 40);
    EXPECT_EQ(m_fn_iSend(0x1234), 0) << "a message the GUI does not know";
}

TEST_F(WindowManagerTest, TheFirstMoveIsMeasuredFromWhereItFindsTheCursor)
{
    m_oManager.m_fn_vSetObject(&m_oRoot);
    // Locked from the start: the first move neither jumps nor pulls the cursor to the corner.
    m_oManager.m_fn_vLockCursor(true);
    m_fn_iMoveTo(200, 150);
    // Starting at -1 makes sure that the zeros expected below are written by the call.
    int iDX = -1;
    int iDY = -1;
    m_oManager.m_fn_vTakeMouseDelta(&iDX, &iDY);
    // The cursor has jumped to (200, 150), but there is no earlier position to compare it with, so
    // the first move counts as no movement.
    EXPECT_EQ(iDX, 0);
    EXPECT_EQ(iDY, 0);
    Plat_SPoint oWhere{200, 150};
    Plat_fnClientToScreen(m_hWindow, &oWhere);
    EXPECT_EQ(Plat_fnGetCursorPos().m_iX, oWhere.m_iX);
    EXPECT_EQ(Plat_fnGetCursorPos().m_iY, oWhere.m_iY);
    m_fn_iSend(Plat_eWM_MouseMove); // the pull-back's own move
    m_fn_iMoveTo(210, 147);
    m_oManager.m_fn_vTakeMouseDelta(&iDX, &iDY);
    // Measured from the position the cursor is locked to: 210 - 200 = 10 and 147 - 150 = -3.
    EXPECT_EQ(iDX, 10);
    EXPECT_EQ(iDY, -3);
}

TEST_F(WindowManagerTest, MovesTheProgramCausesAreSwallowedAndALockedCursorStaysPut)
{
    m_oManager.m_fn_vSetObject(&m_oRoot);
    // Gives the manager a known position; without it the next move would be the first one and
    // would measure nothing.
    m_fn_iMoveTo(100, 100);
    m_fn_astrTake();

    m_oManager.m_fn_vSetCursorPos(50, 60);
    Plat_SPoint oWarp{50, 60};
    Plat_fnClientToScreen(m_hWindow, &oWarp);
    EXPECT_EQ(Plat_fnGetCursorPos().m_iX, oWarp.m_iX) << "a client position of the window";
    EXPECT_EQ(Plat_fnGetCursorPos().m_iY, oWarp.m_iY);
    m_fn_iSend(Plat_eWM_MouseMove); // the move the warp causes
    EXPECT_TRUE(m_fn_astrTake().empty());
    // Only the one move caused by the warp is swallowed. The next one is reported as usual.
    m_fn_iMoveTo(55, 66);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"root:MouseMove 55 66"}));

    // Locked: the position stays, the movement is measured once.
    m_oManager.m_fn_vLockCursor(true);
    m_fn_iMoveTo(65, 70);
    // The cursor went to (65, 70), but a locked move is reported with the position it is locked
    // to. The movement itself is available only as the delta.
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"root:MouseMove 55 66"}));
    int iDX = 0;
    int iDY = 0;
    m_oManager.m_fn_vTakeMouseDelta(&iDX, &iDY);
    // 65 - 55 = 10 and 70 - 66 = 4. Taking the delta resets it, so a second call gives zeros.
    EXPECT_EQ(iDX, 10);
    EXPECT_EQ(iDY, 4);
    m_oManager.m_fn_vTakeMouseDelta(&iDX, &iDY);
    EXPECT_EQ(iDX, 0);
    EXPECT_EQ(iDY, 0);
    Plat_SPoint oBack{55, 66};
    Plat_fnClientToScreen(m_hWindow, &oBack);
    EXPECT_EQ(Plat_fnGetCursorPos().m_iX, oBack.m_iX) << "the cursor was pulled back";
    EXPECT_EQ(Plat_fnGetCursorPos().m_iY, oBack.m_iY);
    m_fn_iSend(Plat_eWM_MouseMove); // the pull-back's own move
    EXPECT_TRUE(m_fn_astrTake().empty());
    m_fn_iMoveTo(50, 66);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"root:MouseMove 55 66"}));
    m_oManager.m_fn_vTakeMouseDelta(&iDX, &iDY);
    // The cursor was pulled back to 55 in between, so the step is 50 - 55 = -5 and not the
    // distance from the earlier 65.
    EXPECT_EQ(iDX, -5);

    // The cursor's position as the system has it, in screen coordinates.
    const Plat_SPoint* poCursor = m_oManager.m_fn_poGetCursorPos();
    ASSERT_NE(poCursor, nullptr);
    EXPECT_EQ(poCursor->m_iX, Plat_fnGetCursorPos().m_iX);
}

TEST_F(WindowManagerTest, ButtonsDoubleClicksAndTheClickTest)
{
    m_oManager.m_fn_vSetObject(&m_oRoot);
    m_fn_iMoveTo(20, 30);
    m_fn_astrTake();

    // A left double click becomes a MouseDown followed by a MouseDblClick, while the right and the
    // middle button give the MouseDblClick alone. The last number is the button: 0 left, 1 right,
    // 2 middle.
    m_fn_iSend(Plat_eWM_LButtonDblClk, 0, Plat_fnMakeLParam(99, 99));
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"root:MouseDown 20 30 0", "root:MouseDblClick 20 30 0"}))
        << "the stored position, not the message's";
    m_fn_iSend(Plat_eWM_RButtonDblClk);
    m_fn_iSend(Plat_eWM_MButtonDblClk);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"root:MouseDblClick 20 30 1", "root:MouseDblClick 20 30 2"}));

    // A child of the root at (10, 10) of 40 x 40 got the press.
    FakeInterface oChildInterface("child", &m_astrJournal);
    oChildInterface.m_fn_vAddInputHandlers();
    Gui_CComponent oChild(&m_oManager);
    oChild.m_fn_vAddInterface(&oChildInterface);
    // The child has no parent, so the translation alone places it. It covers 10 to 50 on both
    // axes: (20, 30) is inside, and (60, 30) is past its right edge.
    oChild.m_fn_vTranslate(10.0f, 10.0f);
    oChild.m_fn_vSetWidth(40.0f);
    oChild.m_fn_vSetHeight(40.0f);
    // The captured child is named directly and is not among the root's children, so its only line
    // in the journal is the click the manager sends to it.
    m_oRoot.m_poCaptured = &oChild;
    m_fn_iSend(Plat_eWM_RButtonDown);
    m_fn_iSend(Plat_eWM_RButtonUp);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"root:MouseDown 20 30 1", "child:MouseClick 20 30 1", "root:MouseUp 20 30 1"}));
    m_fn_iMoveTo(60, 30);
    m_fn_astrTake();
    m_fn_iSend(Plat_eWM_LButtonUp);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"root:MouseUp 60 30 0"})) << "released elsewhere";
    m_oRoot.m_poCaptured = nullptr;
    // With nobody captured there is no candidate for a click, only the release at the root.
    m_fn_iSend(Plat_eWM_MButtonUp);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"root:MouseUp 60 30 2"}));
}

TEST_F(WindowManagerTest, KeysCharactersAndTheWheel)
{
    m_oManager.m_fn_vSetObject(&m_oRoot);
    m_fn_iSend(Plat_eWM_KeyDown, 65, 3);
    // A system key arrives at the GUI as an ordinary KeyDown.
    m_fn_iSend(Plat_eWM_SysKeyDown, 18, 1);
    m_fn_iSend(Plat_eWM_Char, 'a', 1);
    m_fn_iSend(Plat_eWM_KeyUp, 65, 0);
    // The wheel amount is in the upper 16 bits of the parameter. It is sent as an event and also
    // added to a delta that is reset when taken.
    m_fn_iSend(Plat_eWM_MouseWheel, Plat_WParam(std::uint32_t(120) << 16));
    EXPECT_EQ(m_oManager.m_fn_iTakeWheelDelta(), 120);
    EXPECT_EQ(m_oManager.m_fn_iTakeWheelDelta(), 0);
    // The upper half is read as a signed 16-bit number: 0xFF88 is 65416, and 65416 - 65536 = -120.
    m_fn_iSend(Plat_eWM_MouseWheel, Plat_WParam(std::uint32_t(0xFF88) << 16));
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"root:KeyDown 65 3", "root:KeyDown 18 1", "root:Char 'a' 1", "root:KeyUp 65",
                                         "root:MouseRoll 0 0 120", "root:MouseRoll 0 0 -120"}));
    EXPECT_EQ(m_oManager.m_fn_iTakeWheelDelta(), -120);

    // The KeyDown events above went to the manager only, so the key state is still 0. It changes
    // once the platform itself handles a key message, which the injection and the loop below bring
    // about.
    EXPECT_EQ(m_oManager.m_fn_iGetKeyState(65), 0);
    m_oDevice.m_fn_vInject(m_hWindow, Plat_eWM_KeyDown, 65, 1);
    Plat_SMessage oMessage;
    while (Plat_fnPeekMessage(&oMessage))
        Plat_fnDispatchMessage(oMessage);
    EXPECT_EQ(m_oManager.m_fn_iGetKeyState(65), 1);
    EXPECT_EQ(Gui_CManager().m_fn_iGetKeyState(65), 0) << "the base knows no keys";
}

TEST_F(WindowManagerTest, PopUpsTakeTheInputInRegistrationOrder)
{
    m_oManager.m_fn_vSetObject(&m_oRoot);
    FakeInterface oFirst("first", &m_astrJournal);
    FakeInterface oSecond("second", &m_astrJournal);
    oFirst.m_fn_vAddInputHandlers();
    oSecond.m_fn_vAddInputHandlers();
    // The second pop-up is created before the first, so the order expected below can come only
    // from the registration.
    Gui_CObject* poSecond = m_oManager.m_fn_poNewObject(&oSecond);
    Gui_CObject* poFirst = m_oManager.m_fn_poNewObject(&oFirst);
    m_oManager.m_fn_vRegisterPopUp(poFirst);
    m_oManager.m_fn_vRegisterPopUp(poSecond);
    m_oManager.m_fn_vRegisterPopUp(poFirst);
    m_oManager.m_fn_vRegisterPopUp(nullptr);
    // Registering the same pop-up twice and registering null change nothing.
    EXPECT_EQ(m_oManager.m_fn_iGetNumPopUps(), 2);

    m_fn_iSend(Plat_eWM_KeyDown, 13, 1);
    // Each registered pop-up gets the key, even when one before it has handled it, and the root
    // gets nothing while pop-ups exist.
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"first:KeyDown 13 1", "second:KeyDown 13 1"}));
    m_oManager.m_fn_vUpdate();
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"root:Loop f"})) << "Loop goes to the root only";

    // A deleted pop-up gets nothing more, pooled or handed out again.
    m_oManager.m_fn_vDeleteComponent(poFirst);
    // Deleting the component also removes it from the list; otherwise the list would keep pointing
    // at a pooled object.
    EXPECT_EQ(m_oManager.m_fn_iGetNumPopUps(), 1);
    m_oManager.m_fn_vRegisterPopUp(poFirst);
    EXPECT_EQ(m_oManager.m_fn_iGetNumPopUps(), 1) << "a freed component is not registered";
    m_fn_iSend(Plat_eWM_KeyDown, 13, 1);
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"second:KeyDown 13 1"}));

    m_oManager.m_fn_vUnregisterPopups();
    m_fn_iSend(Plat_eWM_KeyDown, 13, 1);
    // With the list empty, input goes to the root again.
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"root:KeyDown 13 1"}));
}

TEST_F(WindowManagerTest, TheDebugRectangleIsInDesignUnits)
{
    FakeInterface oDebug("debug", &m_astrJournal);
    oDebug.m_fn_roAdd("Debug", {szt, i32t, i32t, i32t, i32t});
    m_oManager.m_fn_vSetDebugComponent(m_oManager.m_fn_poNewObject(&oDebug));
    // The window's client area is 512 x 384: design units are twice its pixels.
    m_oManager.m_fn_vSendDebugEvent(Gui_eEvent_KeyUp, Plat_SPoint{10, 20}, Plat_SPoint{101, 383});
    // Each coordinate is doubled on its own: 10, 20, 101, 383 become 20, 40, 202, 766. They remain
    // two corners and are not turned into a width and a height. The event arrives by its name, as
    // text.
    EXPECT_EQ(m_fn_astrTake(), (TStrings{"debug:Debug 'KeyUp' 20 40 202 766"}));
}

TEST_F(WindowManagerTest, MouseMovesAndFramesThroughATreeAllocateNothing)
{
    // A root with 7 children of 6 each: 50 components, each handling MouseMove and Loop.
    FakeInterface oCounting("count", nullptr);
    // The interface was given no journal, because writing lines would allocate memory; the runs
    // are counted in the handlers instead.
    FakeHandler& roMove = oCounting.m_fn_roAdd("MouseMove", {i32t, i32t});
    FakeHandler& roLoop = oCounting.m_fn_roAdd("Loop", {f32t});
    RoutingObject oRoot(&m_oManager);
    oRoot.m_fn_vAddInterface(&oCounting);
    // The nodes are owned through pointers, so their addresses stay the same while the vector
    // grows. The raw pointers in the child lists depend on that.
    std::vector<std::unique_ptr<RoutingObject>> apoNodes;
    for (int i = 0; i < 7; ++i)
    {
        apoNodes.push_back(std::make_unique<RoutingObject>(&m_oManager));
        RoutingObject* poChild = apoNodes.back().get();
        poChild->m_fn_vAddInterface(&oCounting);
        oRoot.m_apoChildren.push_back(poChild);
        for (int j = 0; j < 6; ++j)
        {
            apoNodes.push_back(std::make_unique<RoutingObject>(&m_oManager));
            apoNodes.back()->m_fn_vAddInterface(&oCounting);
            poChild->m_apoChildren.push_back(apoNodes.back().get());
        }
    }
    ASSERT_EQ(apoNodes.size() + 1, 50u);
    m_oManager.m_fn_vSetObject(&oRoot);
    // One move and one frame before the counting starts, so that anything allocated on first use
    // is left out. They are the reason for 1001 runs instead of 1000.
    m_fn_iMoveTo(1, 1);
    m_oManager.m_fn_vUpdate();

    const long lBefore = g_lAllocations;
    for (int i = 0; i < 1000; ++i)
    {
        // The remainders keep the point inside the 512 x 384 window and make each move differ from
        // the one before.
        m_fn_iMoveTo(i % 500, i % 300);
        m_oManager.m_fn_vUpdate();
    }
    // Taken before the first expectation, so that whatever the test framework allocates does not
    // count.
    const long lAllocations = g_lAllocations - lBefore;
    EXPECT_EQ(lAllocations, 0);
    EXPECT_EQ(roMove.m_iNumRuns, 50 * 1001);
    EXPECT_EQ(roLoop.m_iNumRuns, 50 * 1001);
    // The root of this test is local and ends before the manager, which must not keep a pointer to
    // it.
    m_oManager.m_fn_vSetObject(nullptr);
}

TEST_F(WindowManagerTest, ArrowKeysMoveTheFocusToTheFocusedLeafsNeighbour)
{
    m_oManager.m_fn_vSetObject(&m_oRoot);
    Gui_CComponent oLeaf(&m_oManager);
    Gui_CComponent oRight(&m_oManager);
    // The slot numbers are given directly, without mounting. The 3 of the right-hand neighbour is
    // the value the root should be asked to focus.
    oLeaf.m_fn_vSetParent(&m_oRoot, 0);
    oRight.m_fn_vSetParent(&m_oRoot, 3);
    m_oRoot.m_poFocusedLeaf = &oLeaf;
    oLeaf.m_fn_vSetNeighbour(Gui_eDirection_Right, &oRight);
    // Set on the root and not on the leaf: a direction in which the leaf has no neighbour of its
    // own is looked up at its parent.
    m_oRoot.m_fn_vSetNeighbour(Gui_eDirection_Up, &oRight);

    struct SCase
    {
        int m_iKey;
        std::vector<int> m_aiFocused;
    };
    const SCase aoCases[] = {
        {39, {3}},  // right: the leaf's own neighbour
        {38, {3}},  // up: inherited from the root
        {37, {}},   // left: none
        {40, {}},   // down: none
        {65, {}},   // not an arrow
    };
    for (const SCase& roCase : aoCases)
    {
        // Each case starts from an empty list, so a key that moves no focus has to leave it empty.
        // The journal is not emptied and is searched after the loop.
        m_oRoot.m_aiFocusGiven.clear();
        m_fn_iSend(Plat_eWM_KeyDown, Plat_WParam(roCase.m_iKey), 1);
        EXPECT_EQ(m_oRoot.m_aiFocusGiven, roCase.m_aiFocused) << roCase.m_iKey;
    }
    EXPECT_EQ(std::count(m_astrJournal.begin(), m_astrJournal.end(), "root:KeyDown 39 1"), 1) << "KeyDown follows";

    m_oRoot.m_aiFocusGiven.clear();
    oLeaf.m_fn_vSetFocusLock(true);
    m_fn_iSend(Plat_eWM_KeyDown, 39, 1);
    EXPECT_TRUE(m_oRoot.m_aiFocusGiven.empty()) << "a locked focus stays";
    // Both components are local and still name the root as their parent, so they are detached
    // before they go out of scope.
    oLeaf.m_fn_iDetach();
    oRight.m_fn_iDetach();
}

TEST_F(WindowManagerTest, WithAMenuEngineTheGuiTakesItsViewportAndDrawsItsCursor)
{
    FakeDevice oDevice;
    Menu_CEngine oEngine;
    Menu_CViewport oViewport;
    oViewport.m_iWidth = 800;
    oViewport.m_iHeight = 600;
    oEngine.m_fn_vInit(&oDevice, &oViewport, 128, 64, 32, 1.0f, 3000.0f, 1);
    m_oManager.m_fn_vInit(&oEngine, m_hWindow);
    // The screen rectangle comes from the engine's viewport of 800 x 600 and not from the 512 x
    // 384 window.
    EXPECT_EQ(m_oManager.m_fn_roGetScreenRect(), (Gui_SRect{0.0f, 0.0f, 800.0f, 600.0f}));
    m_oManager.m_fn_vSetObject(&m_oRoot);

    // Drops what initialising has sent to the device, so that the codes compared below come only
    // from the cursor.
    oDevice.m_vecRuns.clear();
    // With an engine the request is answered with 1, since the GUI shows its own cursor; without a
    // root it was answered with 0.
    EXPECT_EQ(m_fn_iSend(Plat_eWM_SetCursor), 1);
    EXPECT_EQ(Plat_fnGetCursor(), nullptr) << "the system cursor is hidden";
    m_fn_iMoveTo(12, 34);
    EXPECT_EQ(oDevice.m_fn_vecCodes(),
              (std::vector<std::int32_t>{MultiAPI_ECommand_ShowCursor, MultiAPI_ECommand_SetCursorPosition}));
    EXPECT_EQ(oEngine.m_fn_poGetCursor()->x, 12);
    EXPECT_EQ(oEngine.m_fn_poGetCursor()->y, 34);
    EXPECT_EQ(m_fn_iSend(Plat_eWM_Size, 0, Plat_fnMakeLParam(640, 480)), 0);
    m_oManager.m_fn_vSetObject(nullptr);
    // The engine is local, so the manager is initialised without it before it is destroyed.
    m_oManager.m_fn_vInit(nullptr, m_hWindow);
}
