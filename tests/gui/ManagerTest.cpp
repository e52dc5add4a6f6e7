// The GUI manager: the pools and the handles of pooled components, the event stack, the frame's
// Loop, edition mode, the game's own messages and the debug component.
#include "gui/Container.h"
#include "gui/Manager.h"
#include "gui/Object.h"
#include "support/LogCapture.h"
#include "FakeInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Drives a GUI manager through its public calls and checks the results by return values, handler
// run counts and logged text. Each test builds its own manager, and the components it creates get
// the fixture's one fake interface. A handler registered there therefore counts the runs of every
// component in the test together. A message carries the handler's name as argument 0 and the
// parameters after it; posting it to a component runs the handler of that name, and the post
// returns 1 when it ran and 0 when it was refused.
class ManagerTest : public ::testing::Test
{
protected:
    LogCapture m_oLog;
    // Declared before the interface, which keeps its address: members are built in this order and
    // destroyed in reverse, so the journal outlives its writer.
    std::vector<std::string> m_astrJournal;
    FakeInterface m_oInterface{"root", &m_astrJournal};
};

} // namespace

TEST_F(ManagerTest, DeletedComponentsArePooledByKindAndComeBackCleanUnderANewHandle)
{
    Gui_CManager oManager;
    FakeHandler& roDestroy = m_oInterface.m_fn_roAdd("Destroy");
    Gui_CObject* poObject = oManager.m_fn_poNewObject(&m_oInterface);
    Gui_CContainer* poContainer = oManager.m_fn_poNewContainer(&m_oInterface);
    EXPECT_TRUE(poObject->m_fn_bIsObject());
    EXPECT_TRUE(poContainer->m_fn_bIsContainer());
    EXPECT_EQ(oManager.m_fn_iGetComponentCount(), 2);
    // Read before the deletion, because the same object later comes back from the pool and the old
    // handle must then lead nowhere.
    const std::int32_t iOldHandle = poObject->m_fn_iGetHandle();
    // A non-default state, so that the reuse below can show it was reset.
    poObject->m_fn_vSetTransparent(true);

    oManager.m_fn_vDeleteComponent(poObject);
    // The pointer is still valid here, since the pool keeps the freed object. A repeated delete
    // must neither run Destroy again nor pool the object twice.
    oManager.m_fn_vDeleteComponent(poObject);
    oManager.m_fn_vDeleteComponent(poContainer);
    EXPECT_EQ(roDestroy.m_iNumRuns, 2) << "Destroy once each; a freed component is ignored";
    EXPECT_TRUE(poObject->m_fn_bIsFreed());
    EXPECT_EQ(oManager.m_fn_iGetNumPooledObjects(), 1);
    EXPECT_EQ(oManager.m_fn_iGetNumPooledContainers(), 1);
    EXPECT_EQ(Net_CMessageTarget::s_fn_poFromHandle(iOldHandle), nullptr);

    // Requested in the opposite order to the first creation: each kind must still get back its own
    // pointer.
    Gui_CContainer* poNextContainer = oManager.m_fn_poNewContainer(&m_oInterface);
    Gui_CObject* poNextObject = oManager.m_fn_poNewObject(&m_oInterface);
    EXPECT_EQ(poNextContainer, poContainer);
    EXPECT_EQ(poNextObject, poObject);
    EXPECT_FALSE(poNextObject->m_fn_bIsFreed());
    EXPECT_FALSE(poNextObject->m_fn_bIsTransparent());
    // One and not two: the interface of the object's first life was dropped before the new one was
    // added.
    EXPECT_EQ(poNextObject->m_fn_iGetNumValidInterfaces(), 1);
    EXPECT_EQ(oManager.m_fn_iGetComponentCount(), 2);
    // Checked before the foreign component below, whose deletion is meant to log.
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));

    // What the manager did not make is not pooled.
    Gui_CComponent oForeign(&oManager);
    // This component lives on the test's stack, so pooling it would leave the manager holding a
    // pointer to a dead local.
    oManager.m_fn_vDeleteComponent(&oForeign);
    oManager.m_fn_vDeleteComponent(nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Gui : not a component of the manager"));
    EXPECT_FALSE(oForeign.m_fn_bIsFreed());
}

TEST_F(ManagerTest, InEditionModeADeletedComponentIsFreedAtTheFramesEndAndNeverReused)
{
    Gui_CManager oManager(1);
    Gui_CObject* poObject = oManager.m_fn_poNewObject(&m_oInterface);
    Gui_CContainer* poContainer = oManager.m_fn_poNewContainer(&m_oInterface);
    EXPECT_EQ(poObject->m_fn_poGetDebugData(), nullptr);
    EXPECT_NE(poContainer->m_fn_poGetDebugData(), nullptr) << "containers carry edition data";
    const std::int32_t iHandle = poObject->m_fn_iGetHandle();
    oManager.m_fn_vDeleteComponent(poObject);
    oManager.m_fn_poNewObject(&m_oInterface);
    EXPECT_EQ(oManager.m_fn_iGetNumPooledObjects(), 1) << "not taken from the pool";
    // The container, the freed object still waiting in the pool and the new object: freed
    // components are counted until they are released.
    EXPECT_EQ(oManager.m_fn_iGetComponentCount(), 3);

    // The frame's end releases the waiting object, taking the count from 3 to 2. From here on
    // poObject dangles, so only its saved handle is used.
    oManager.m_fn_vUpdate();
    EXPECT_EQ(oManager.m_fn_iGetNumPooledObjects(), 0);
    EXPECT_EQ(oManager.m_fn_iGetComponentCount(), 2);
    EXPECT_EQ(Net_CMessageTarget::s_fn_poFromHandle(iHandle), nullptr);
}

TEST_F(ManagerTest, EditionModeChecksANamedCallBeforeItRuns)
{
    Gui_CManager oManager(1);
    FakeHandler& roPick = m_oInterface.m_fn_roAdd("Pick", {dynamict});
    Gui_CContainer* poContainer = oManager.m_fn_poNewContainer(&m_oInterface);
    Net_CMessage oPick;
    oPick.m_fn_vAddString("Pick");
    // The name itself is not counted as an argument: 0 given, 1 declared.
    EXPECT_EQ(poContainer->m_fn_iPostMessage(&oPick), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Bad argument number (0/1) in message [Pick]"));
    oPick.m_fn_vAddInt(0);
    EXPECT_EQ(poContainer->m_fn_iPostMessage(&oPick), 0) << "an object parameter given the integer 0";
    EXPECT_EQ(roPick.m_iNumRuns, 0);
    // Argument 0 is the name, so index 1 is the object parameter. It is changed in place, and a
    // non-zero value passes where 0 was refused.
    oPick.m_fn_poGetArg(1)->Set_i32Value(5);
    EXPECT_EQ(poContainer->m_fn_iPostMessage(&oPick), 1);
}

TEST_F(ManagerTest, TheStackRefusesThe1025thNestedHandler)
{
    Gui_CManager oManager;
    FakeHandler& roPing = m_oInterface.m_fn_roAdd("Ping");
    Gui_CObject* poObject = oManager.m_fn_poNewObject(&m_oInterface);
    // Handlers nest as they post: each sees itself on top.
    int iDepth = 0;
    int iMaxDepth = 0;
    roPing.m_fnOnRun = [&] {
        iMaxDepth = std::max(iMaxDepth, oManager.m_fn_iGetStackDepth());
        EXPECT_EQ(oManager.m_fn_poGetCurrentComponent(), poObject);
        // Runs 1 to 7 post again from inside the handler and the 8th stops, which gives 8 runs and
        // a deepest stack of 8.
        if (++iDepth < 8)
        {
            Net_CMessage oInner;
            oInner.m_fn_vAddString("Ping");
            poObject->m_fn_iPostMessage(&oInner);
        }
    };
    Net_CMessage oPing;
    oPing.m_fn_vAddString("Ping");
    poObject->m_fn_iPostMessage(&oPing);
    EXPECT_EQ(roPing.m_iNumRuns, 8);
    EXPECT_EQ(iMaxDepth, 8);
    EXPECT_EQ(oManager.m_fn_iGetStackDepth(), 0);
    EXPECT_EQ(oManager.m_fn_poGetCurrentComponent(), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Gui : Stack empty !"));

    // Without the hook, each post below runs the handler once and only counts it.
    roPing.m_fnOnRun = nullptr;
    // The stack is filled by direct pushes, which reaches the limit without nesting that many real
    // calls.
    for (int i = 0; i < DEF_GUI_STACK_SIZE; ++i)
        ASSERT_EQ(oManager.m_fn_iPushComponent(poObject), 1);
    EXPECT_EQ(poObject->m_fn_iPostMessage(&oPing), 0);
    EXPECT_EQ(roPing.m_iNumRuns, 8) << "the 1025th handler did not run";
    EXPECT_TRUE(m_oLog.m_fn_bContains("Gui : Stack full !"));
    // These pushes have no handler whose return would pop them, so they are undone by hand. The
    // post after them shows that a refused one leaves the stack usable.
    for (int i = 0; i < DEF_GUI_STACK_SIZE; ++i)
        oManager.m_fn_vPopComponent();
    EXPECT_EQ(poObject->m_fn_iPostMessage(&oPing), 1);
}

TEST_F(ManagerTest, LoopCarriesTheMillisecondsSinceThePreviousFrame)
{
    Gui_CManager oManager;
    FakeHandler& roLoop = m_oInterface.m_fn_roAdd("Loop", {f32t});
    // One slot for Loop's single float, read back below.
    roLoop.m_aoLastValues.resize(1);
    Gui_CObject* poRoot = oManager.m_fn_poNewObject(&m_oInterface);
    oManager.m_fn_vUpdate();
    EXPECT_EQ(roLoop.m_iNumRuns, 0) << "no root, no Loop";

    oManager.m_fn_vSetObject(poRoot);
    // The manager's display record executes the root's draw record, so setting a root is enough to
    // have it drawn.
    EXPECT_EQ(oManager.m_fn_poGetDisplayRecord()->code, MultiAPI_ECommand_Execute);
    EXPECT_EQ(oManager.m_fn_poGetDisplayRecord()->data, poRoot->m_fn_poGetDrawRecord());
    oManager.m_fn_vUpdate();
    // The sleep lasts at least 20 ms and lies between the two updates, so the value kept from the
    // second Loop must cover it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    oManager.m_fn_vUpdate();
    EXPECT_EQ(roLoop.m_iNumRuns, 2);
    // Only a lower bound: a loaded machine may take longer.
    EXPECT_GE(roLoop.m_aoLastValues[0].m_f32Value, 20.0f);
    EXPECT_EQ(roLoop.m_aoLastValues[0].GetType(), f32t);
}

TEST_F(ManagerTest, ExternMessagesReachTheRootsScriptsOnlyWhenThereIsOne)
{
    Gui_CManager oManager;
    FakeHandler& roProgress = m_oInterface.m_fn_roAdd("LoadProgress", {szt, f32t, i32t, i32t});
    Net_CMessage oProgress;
    oProgress.m_fn_vAddString("LoadProgress");
    oProgress.m_fn_vAddString("Stage");
    oProgress.m_fn_vAddFloat(0.5f);
    oProgress.m_fn_vAddInt(-1);
    oProgress.m_fn_vAddInt(-1);
    EXPECT_EQ(oManager.m_fn_iSendExternMessage(&oProgress), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Gui : Can't send extern message !"));
    EXPECT_EQ(oManager.m_fn_iSendExternMessage(nullptr), 0);

    oManager.m_fn_vSetObject(oManager.m_fn_poNewObject(&m_oInterface));
    // The same message goes out again: the refused send left it intact.
    EXPECT_EQ(oManager.m_fn_iSendExternMessage(&oProgress), 1);
    // Exactly one entry, so the refused sends reached no script. The journal writes a float as a
    // bare f and integers by value.
    EXPECT_EQ(m_astrJournal, (std::vector<std::string>{"root:LoadProgress 'Stage' f -1 -1"}));
    EXPECT_EQ(roProgress.m_iNumRuns, 1);
}

TEST_F(ManagerTest, DebugEventsGoToTheDebugComponentInDesignUnits)
{
    Gui_CManager oManager;
    // The event's name, then x and y of the two points.
    m_oInterface.m_fn_roAdd("Debug", {szt, i32t, i32t, i32t, i32t});
    // Without a debug component nothing is sent.
    oManager.m_fn_vSendDebugEvent(Gui_eEvent_MouseMove, Plat_SPoint{1, 2}, Plat_SPoint{3, 4});
    EXPECT_TRUE(m_astrJournal.empty());

    Gui_CObject* poDebug = oManager.m_fn_poNewObject(&m_oInterface);
    oManager.m_fn_vSetDebugComponent(poDebug);
    // No screen known yet: GUI pixels as they are.
    oManager.m_fn_vSendDebugEvent(Gui_eEvent_MouseDown, Plat_SPoint{10, 20}, Plat_SPoint{30, 40});
    EXPECT_EQ(m_astrJournal, (std::vector<std::string>{"root:Debug 'MouseDown' 10 20 30 40"}));

    // Deleting the debug component stops the events.
    oManager.m_fn_vDeleteComponent(poDebug);
    // The manager must forget a deleted debug component, or it would go on sending events to a
    // pooled one.
    EXPECT_EQ(oManager.m_fn_poGetDebugComponent(), nullptr);
}

TEST_F(ManagerTest, DestroyingTheManagerTellsTheRootAndFreesWhatItMade)
{
    // The handler belongs to the fixture, so its count can still be read after the manager is
    // gone.
    FakeHandler& roDestroy = m_oInterface.m_fn_roAdd("Destroy");
    {
        Gui_CManager oManager;
        Gui_CObject* poRoot = oManager.m_fn_poNewObject(&m_oInterface);
        Gui_CObject* poChild = oManager.m_fn_poNewObject(&m_oInterface);
        poChild->m_fn_vSetParent(poRoot, 0);
        // Parent and neighbour links tie the two objects together, so the manager has to free
        // components that still refer to each other.
        poChild->m_fn_vSetNeighbour(Gui_eDirection_Up, poRoot);
        oManager.m_fn_vSetObject(poRoot);
        oManager.m_fn_vDeleteComponent(oManager.m_fn_poNewContainer(&m_oInterface));
        EXPECT_EQ(roDestroy.m_iNumRuns, 1);
    }
    // One run for the container deleted above and one for the root. The child gets none of its
    // own, and the pooled container is not told again.
    EXPECT_EQ(roDestroy.m_iNumRuns, 2);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}
