// The GUI's script library: its table against the scripts' declarations, the menu units of
// the geometry natives on screens of other sizes, the flags and the tree as the scripts read
// them, focus and keys, the refusal of a missing component by every native that takes one,
// the key tables, the mouse edition and the component count; and a script that builds a
// screen and counts clicks in its button's data.
#include "gui/ComponentDebugData.h"
#include "gui/Container.h"
#include "gui/Manager.h"
#include "gui/Object.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuSprite.h"
#include "natives/gui/VMManager.h"
#include "script/vm/NativeCall.h"

#include "gui/FakeInterface.h"
#include "gui/menu/MenuTestSupport.h"
#include "script/compiler/ScriptHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TStrings = std::vector<std::string>;

// Packs a component the way a script holds it, as its integer handle; null becomes handle 0, which
// stands for no component. The handle is read at the time of the call, so a value kept after the
// component is deleted goes stale, which the test of missing components makes use of.
Net_CArgument fnHandle(const Gui_CComponent* _poComponent)
{
    Net_CArgument oValue;
    Net_fnSetHandleValue(&oValue, _poComponent != nullptr ? _poComponent->m_fn_iGetHandle() : 0);
    return oValue;
}

// The way back from fnHandle: the handle is looked up among the message targets, then narrowed to
// a component. Null comes back both when the handle names no target and when the target is no
// component, so a null here does not tell the two apart.
Gui_CComponent* fnComponentOf(const Net_CArgument& _roValue)
{
    return dynamic_cast<Gui_CComponent*>(Net_CMessageTarget::s_fn_poFromHandle(Net_fnGetHandleValue(_roValue)));
}

// A GUI over a menu engine of the screen size given, with the library over it.
class GuiScreen
{
public:
    // The default of 1024 x 768 is the size at which one menu unit is one pixel, so tests on it
    // compare plain numbers. Edition mode is off unless the third argument turns it on.
    explicit GuiScreen(int _iWidth = 1024, int _iHeight = 768, int _bEditionMode = 0)
        : m_oEngine(_iWidth, _iHeight), m_oManager(_bEditionMode)
    {
        // The library is a member with its own initialiser, so it is built before this body runs
        // and holds a manager that is not yet initialised. The script tests further down do it the
        // other way round: manager first, then library.
        m_oManager.m_fn_vInit(&m_oEngine.m_oEngine, nullptr);
    }

    // Calls a native of the table by name through the dispatch; the result as it is left.
    Net_CArgument m_fn_oCall(const char* _szName, std::vector<Net_CArgument> _aoArgs = {})
    {
        // A misspelt name is reported and the call skipped, so the caller gets an untouched result
        // instead of a crash. The same untouched result, of type eNoType, is what a native that
        // answers nothing leaves behind.
        const VM_SNative* poNative = VM_fnFindNative(Gui_fnGetNatives(), _szName);
        EXPECT_NE(poNative, nullptr) << _szName;
        Net_CArgument oResult;
        if (poNative != nullptr)
            VM_fnCallNative(*poNative, &m_oLibrary, nullptr, static_cast<unsigned>(_aoArgs.size()), _aoArgs.data(), &oResult);
        return oResult;
    }
    // Calls a native that must answer a float. The type is checked before the value is read, so an
    // integer answer fails the test even when its number would fit. EXPECT is used since gtest's
    // ASSERT macros cannot stand in a function that returns a value.
    float m_fn_fCall(const char* _szName, std::vector<Net_CArgument> _aoArgs)
    {
        const Net_CArgument oResult = m_fn_oCall(_szName, std::move(_aoArgs));
        EXPECT_EQ(oResult.GetType(), f32t) << _szName;
        return oResult.m_f32Value;
    }
    // The integer counterpart of m_fn_fCall. Tests also use it for natives whose result they drop,
    // which still proves that such a native answers an i32.
    std::int32_t m_fn_iCall(const char* _szName, std::vector<Net_CArgument> _aoArgs)
    {
        const Net_CArgument oResult = m_fn_oCall(_szName, std::move(_aoArgs));
        EXPECT_EQ(oResult.GetType(), i32t) << _szName;
        return oResult.m_i32Value;
    }

    // The order of these three matters: members are built from top to bottom and destroyed from
    // bottom to top, and the library takes the address of the manager above it. It is thus gone
    // before the manager, and the manager before the engine.
    MenuTestEngine m_oEngine;
    Gui_CManager m_oManager;
    Gui_CVMManager m_oLibrary{nullptr, &m_oManager};
};

// A small tree shared by most tests: a root of 1024 x 768 holding a panel of 512 x 384, which
// holds a button of 64 x 32. Root and panel are objects and can have children, the button is a
// container. The screen has the default size, so the sizes below are both pixels and menu units.
class GuiNativesTest : public ::testing::Test
{
protected:
    GuiNativesTest()
    {
        // The handlers are added before any component is made over these interfaces. Root and
        // panel share the screen's interface, so the journal shows the same name for both.
        m_oScreenInterface.m_fn_vAddInputHandlers();
        m_oButtonInterface.m_fn_vAddInputHandlers();
        m_oButtonInterface.m_fn_roAdd("GainFocus");
        m_poRoot = m_oGui.m_oManager.m_fn_poNewObject(&m_oScreenInterface);
        m_poPanel = m_oGui.m_oManager.m_fn_poNewObject(&m_oScreenInterface);
        m_poButton = m_oGui.m_oManager.m_fn_poNewContainer(&m_oButtonInterface);
        // Makes the root the manager's object, the place where dispatched events, picking and the
        // focus query start. Without it those natives find no tree.
        m_oGui.m_oManager.m_fn_vSetObject(m_poRoot);
        m_poRoot->m_fn_vSetWidth(1024.0f);
        m_poRoot->m_fn_vSetHeight(768.0f);
        m_poPanel->m_fn_vSetWidth(512.0f);
        m_poPanel->m_fn_vSetHeight(384.0f);
        m_poButton->m_fn_vSetWidth(64.0f);
        m_poButton->m_fn_vSetHeight(32.0f);
        // Each is the first child of its parent and so gets id 0; the tests of GetComponent, GetId
        // and mounting count on that.
        m_poRoot->m_fn_iMountComponent(m_poPanel);
        m_poPanel->m_fn_iMountComponent(m_poButton);
    }
    // Whether focus is used is a static of Gui_CObject, not a state of one manager, so it would
    // carry over into the next test. The destructor clears it even when a failed ASSERT has ended
    // the test early.
    ~GuiNativesTest() override { Gui_CObject::s_fn_vSetUseFocus(false); }

    // Declared first, so it is already capturing while the members below are built and still is
    // while they are destroyed.
    LogCapture m_oLog;
    // Has to precede the two interfaces, which are given its address and write their handled
    // events into it.
    TStrings m_astrJournal;
    FakeInterface m_oScreenInterface{"screen", &m_astrJournal};
    FakeInterface m_oButtonInterface{"button", &m_astrJournal};
    GuiScreen m_oGui;
    Gui_CObject* m_poRoot = nullptr;
    Gui_CObject* m_poPanel = nullptr;
    Gui_CContainer* m_poButton = nullptr;
};

// The natives as the scripts' declarations list them: name -> parameter count, "+" for "..".
std::map<std::string, std::string> fnDeclaredNatives()
{
    // If the file cannot be opened the text stays empty and so does the map; the table test then
    // stops at its first native as undeclared.
    std::ifstream oFile(VZV_SCRIPTS_DIR "/natives.cn");
    std::stringstream oText;
    oText << oFile.rdbuf();
    const std::string strText = oText.str();
    std::map<std::string, std::string> oDeclared;
    // Takes the name and everything up to the first closing parenthesis. The spacing is matched
    // literally, so a declaration written with other blanks than these is passed over and its
    // native counts as undeclared.
    const std::regex oDeclaration(R"(extern func \w+ (\w+)\(([^)]*)\);)");
    for (std::sregex_iterator it(strText.begin(), strText.end(), oDeclaration), itEnd; it != itEnd; ++it)
    {
        const std::string strParameters = (*it)[2];
        // Parameters are counted by their commas, plus one, except for an empty list. So
        // "Gui_Component component, f32x x, f32x y" has two commas and gives 3.
        std::size_t uiCount = strParameters.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(strParameters.begin(), strParameters.end(), ','));
        // The ".." is counted like a parameter and has to be taken off again: "Gui_Component
        // component, .." has one comma, gives 2, and is stored as "1+". The subtraction cannot go
        // below zero, since a list with ".." in it is not empty.
        const bool bVariadic = strParameters.find("..") != std::string::npos;
        oDeclared[(*it)[1]] = std::to_string(bVariadic ? uiCount - 1 : uiCount) + (bVariadic ? "+" : "");
    }
    return oDeclared;
}

} // namespace

// Holds the native table against two other sources at once: the fixed order of names below, and
// the declarations the scripts are compiled with. The check runs from the table to the
// declarations, so a declaration without a native in this table goes unnoticed here.
TEST(GuiNativesTableTest, TheLibraryLinksItsNativesInOrderEachDeclaredWithItsParameters)
{
    const TStrings astrOrder = {
        "NewObject", "NewContainer", "DeleteComponent", "RegisterMsg", "RegisterAndLinkMsg", "UnRegisterMsg", "LinkMsg",
        "UnLinkMsg", "SendMsg", "MsgSetReceiverId", "MsgSeti32", "MsgSetf32", "MsgSetsz", "MsgGeti32", "MsgGetf32",
        "MsgGetsz", "SetInterface", "GetNumInterface", "AddInterface", "RemoveInterface", "SetComponentNumber",
        "GiveFocus", "LockFocus", "UnlockFocus", "UseFocus", "GetFocusComponent", "IsAncestor", "ForceCallback",
        "SetUpComponent", "SetDownComponent", "SetLeftComponent", "SetRightComponent", "GetUpComponent",
        "GetDownComponent", "GetLeftComponent", "GetRightComponent", "SetData", "GetData", "GetPrimaryData",
        "GetDataFromInterface", "ManagerComponent", "GetManagerComponent", "MountComponent", "MountComponentWithId",
        "UnmountComponent", "DebugComponent", "AttachSprite", "SetAlign", "SetColor", "SetModulateColor", "SetScale",
        "Clip", "Unclip", "Transparent", "Opaque", "MoveTo", "Move", "UseStretchTo", "StretchTo", "StretchToPixX",
        "StretchToPixY", "Stretch", "GoToBackground", "GoToForeground", "RegisterPopUp", "UnregisterPopups", "IsObject",
        "IsContainer", "AbsPosX", "AbsPosY", "RelPosX", "RelPosY", "SizeX", "SizeY", "SetHotspot", "SetXHotspot",
        "SetYHotspot", "GetXHotspot", "GetYHotspot", "SetOffset", "IsClipped", "IsTransparent", "IsHidden", "IsEnabled",
        "IsFocused", "GetMouseCoord_X", "GetMouseCoord_Y", "PickComponent", "PickDroppableComponent", "VAlign", "HAlign",
        "GetColor", "GetModulateColor", "GetScale", "GetParent", "GetSprite", "GetThis", "GetComponentNumber",
        "GetActiveComponentNumber", "GetComponentName", "GetComponent", "GetId", "SetCanReceiptDrop", "Gui_Post",
        "GetKeyState", "SetCursorPos", "LockCursor", "UnlockCursor", "CatchEvent", "AllowMouseEdition",
        "SetAvailableUpdate", "SaveEditionUpdates", "RecordEditionUpdates", "PrintGuiComponentNumber",
        "VirtualKeyToScanCode", "ScanCodeToKeyname", "ScanCodeToVirtualKey"};
    // Guards the list itself: adding or removing a native means changing this number along with
    // the names and the declaration.
    ASSERT_EQ(astrOrder.size(), 117u);
    TStrings astrLinked;
    const std::map<std::string, std::string> oDeclared = fnDeclaredNatives();
    for (const VM_SNative& roNative : Gui_fnGetNatives())
    {
        astrLinked.push_back(roNative.m_szName);
        const auto itFound = oDeclared.find(roNative.m_szName);
        ASSERT_NE(itFound, oDeclared.end()) << roNative.m_szName << " is not declared";
        // The table's count is written in the form fnDeclaredNatives uses, so a fixed count and a
        // variadic one with the same number do not compare equal.
        EXPECT_EQ(itFound->second, std::to_string(roNative.m_ucNumParams) + (roNative.m_bVariadic ? "+" : ""))
            << roNative.m_szName;
    }
    // Compared as whole sequences, so a native linked at another place fails just as a missing one
    // does.
    EXPECT_EQ(astrLinked, astrOrder);
}

// Each axis has its own factor, the screen's size over 1024 across and over 768 down. Natives take
// and answer menu units while the component's own getters give pixels, so each step checks one
// side against the other.
TEST(GuiNativesScreenTest, PositionsAndSizesAreMenuUnitsScaledToTheScreen)
{
    TStrings astrJournal;
    FakeInterface oInterface("c", &astrJournal);
    // 1280 x 960: both factors 1.25.
    GuiScreen oLarge(1280, 960);
    Gui_CComponent* poComponent = oLarge.m_oManager.m_fn_poNewContainer(&oInterface);
    // 512 * 1.25 = 640 and 384 * 1.25 = 480 in pixels; reading back divides by the same factor.
    // The component has no parent, so its absolute and relative positions are the same.
    oLarge.m_fn_iCall("MoveTo", {fnHandle(poComponent), Net_fnFloat(512.0f), Net_fnFloat(384.0f)});
    EXPECT_FLOAT_EQ(poComponent->m_fn_fGetX(), 640.0f);
    EXPECT_FLOAT_EQ(poComponent->m_fn_fGetY(), 480.0f);
    EXPECT_FLOAT_EQ(oLarge.m_fn_fCall("RelPosX", {fnHandle(poComponent)}), 512.0f);
    EXPECT_FLOAT_EQ(oLarge.m_fn_fCall("AbsPosY", {fnHandle(poComponent)}), 384.0f);
    // A move is scaled like a position and added to it: -12 * 1.25 = -15 takes x from 640 to 625,
    // and 16 * 1.25 = 20 takes y from 480 to 500, which reads back as 400.
    oLarge.m_fn_iCall("Move", {fnHandle(poComponent), Net_fnFloat(-12.0f), Net_fnFloat(16.0f)});
    EXPECT_FLOAT_EQ(poComponent->m_fn_fGetX(), 625.0f);
    EXPECT_FLOAT_EQ(oLarge.m_fn_fCall("RelPosY", {fnHandle(poComponent)}), 400.0f);

    // 1280 x 720: 1.25 across, 0.9375 down.
    GuiScreen oWide(1280, 720);
    // Two different factors show up a native that uses the wrong axis, which the first screen with
    // its equal factors could not.
    poComponent = oWide.m_oManager.m_fn_poNewContainer(&oInterface);
    oWide.m_fn_iCall("StretchTo", {fnHandle(poComponent), Net_fnFloat(100.0f), Net_fnFloat(100.0f)});
    EXPECT_FLOAT_EQ(poComponent->m_fn_fGetWidth(), 125.0f);
    EXPECT_FLOAT_EQ(poComponent->m_fn_fGetHeight(), 93.75f);
    // The growth alone is scaled: 12.5 and 9.375 pixels are added to 125 and 93.75. The sums of
    // 137.5 and 103.125 divided by their factors both give 110, that is 100 + 10.
    oWide.m_fn_iCall("Stretch", {fnHandle(poComponent), Net_fnFloat(10.0f), Net_fnFloat(10.0f)});
    EXPECT_FLOAT_EQ(poComponent->m_fn_fGetWidth(), 125.0f + 12.5f);
    EXPECT_FLOAT_EQ(poComponent->m_fn_fGetHeight(), 93.75f + 9.375f);
    EXPECT_FLOAT_EQ(oWide.m_fn_fCall("SizeX", {fnHandle(poComponent)}), 110.0f);
    EXPECT_FLOAT_EQ(oWide.m_fn_fCall("SizeY", {fnHandle(poComponent)}), 110.0f);
    // The pixel natives are not scaled.
    oWide.m_fn_iCall("StretchToPixX", {fnHandle(poComponent), Net_fnFloat(40.0f)});
    // Each of the two pixel natives sets one axis and leaves the other, so the width of 40 must
    // survive this call.
    oWide.m_fn_iCall("StretchToPixY", {fnHandle(poComponent), Net_fnFloat(30.0f)});
    EXPECT_FLOAT_EQ(poComponent->m_fn_fGetWidth(), 40.0f);
    EXPECT_FLOAT_EQ(poComponent->m_fn_fGetHeight(), 30.0f);
    // Nor are hot spots and offsets stored in menu units.
    auto* poContainer = static_cast<Gui_CContainer*>(poComponent);
    // 8 * 1.25 = 10 across and 16 * 0.9375 = 15 down. The getters read here belong to containers;
    // the cast to one holds because the component was made by m_fn_poNewContainer.
    oWide.m_fn_iCall("SetHotspot", {fnHandle(poComponent), Net_fnFloat(8.0f), Net_fnFloat(16.0f)});
    EXPECT_FLOAT_EQ(poContainer->m_fn_fGetHotSpotX(), 10.0f);
    EXPECT_FLOAT_EQ(poContainer->m_fn_fGetHotSpotY(), 15.0f);
    // Sets the vertical part alone: 32 reads back as 32, and the 8 set across before is still
    // there.
    oWide.m_fn_iCall("SetYHotspot", {fnHandle(poComponent), Net_fnFloat(32.0f)});
    EXPECT_FLOAT_EQ(oWide.m_fn_fCall("GetYHotspot", {fnHandle(poComponent)}), 32.0f);
    EXPECT_FLOAT_EQ(oWide.m_fn_fCall("GetXHotspot", {fnHandle(poComponent)}), 8.0f);
    // Offsets may be negative, and the sign is kept: 4 * 1.25 = 5 and -8 * 0.9375 = -7.5.
    oWide.m_fn_iCall("SetOffset", {fnHandle(poComponent), Net_fnFloat(4.0f), Net_fnFloat(-8.0f)});
    EXPECT_FLOAT_EQ(poContainer->m_fn_fGetOffsetX(), 5.0f);
    EXPECT_FLOAT_EQ(poContainer->m_fn_fGetOffsetY(), -7.5f);
}

TEST_F(GuiNativesTest, TheTreeAndTheFlagsReadAsTheScriptsExpect)
{
    const Net_CArgument oButton = fnHandle(m_poButton);
    // The second argument is asked about as the ancestor of the first. Any depth counts, as the
    // root shows, but a component is not its own ancestor, and the relation does not hold the
    // other way round.
    EXPECT_EQ(m_oGui.m_fn_iCall("IsAncestor", {oButton, fnHandle(m_poPanel)}), 1);
    EXPECT_EQ(m_oGui.m_fn_iCall("IsAncestor", {oButton, fnHandle(m_poRoot)}), 1);
    EXPECT_EQ(m_oGui.m_fn_iCall("IsAncestor", {oButton, oButton}), 0);
    EXPECT_EQ(m_oGui.m_fn_iCall("IsAncestor", {fnHandle(m_poRoot), oButton}), 0);
    // A missing second argument is refused under its own name, poAncestor; the case of a missing
    // first argument is in the table of refusals further down.
    EXPECT_EQ(m_oGui.m_fn_iCall("IsAncestor", {oButton, fnHandle(nullptr)}), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! Gui : Bad parameters (Gui_fnIsAncestor) (poAncestor)"));

    Net_CArgument oName = m_oGui.m_fn_oCall("GetComponentName", {fnHandle(m_poPanel)});
    ASSERT_EQ(oName.GetType(), szt);
    EXPECT_STREQ(oName.Get_szValue(), "");
    // GetParent answers a dynamic value that holds a handle, so it goes through m_fn_oCall;
    // m_fn_iCall would fail on its type.
    EXPECT_EQ(fnComponentOf(m_oGui.m_fn_oCall("GetParent", {oButton})), m_poPanel);
    EXPECT_EQ(m_oGui.m_fn_iCall("GetId", {oButton}), 0);
    // Unlike GetParent, this native answers the handle as a plain i32, so it is compared with the
    // number itself.
    EXPECT_EQ(m_oGui.m_fn_iCall("GetManagerComponent", {}), m_poRoot->m_fn_iGetHandle());
    // Two answers in one number: 0 * 10 + 1 says that the button is not an object and is a
    // container. Swapped answers would give 10.
    EXPECT_EQ(m_oGui.m_fn_iCall("IsObject", {oButton}) * 10 + m_oGui.m_fn_iCall("IsContainer", {oButton}), 1);
    EXPECT_EQ(fnComponentOf(m_oGui.m_fn_oCall("GetComponent", {fnHandle(m_poPanel), Net_fnInt(0)})), m_poButton);
    // The panel holds one child, so id 5 is past its range: the answer is no component, and the
    // failed condition is reported.
    EXPECT_EQ(fnComponentOf(m_oGui.m_fn_oCall("GetComponent", {fnHandle(m_poPanel), Net_fnInt(5)})), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("(iId<poObject->m_fn_iGetComponentNumber())"));
    // Sets the number of places for children. GetComponentNumber answers those places, 6, while
    // GetActiveComponentNumber counts the children really mounted, here 1.
    m_oGui.m_fn_iCall("SetComponentNumber", {fnHandle(m_poPanel), Net_fnInt(6)});
    EXPECT_EQ(m_oGui.m_fn_iCall("GetComponentNumber", {fnHandle(m_poPanel)}), 6);
    EXPECT_EQ(m_oGui.m_fn_iCall("GetActiveComponentNumber", {fnHandle(m_poPanel)}), 1);
    // The largest i32: a count that cannot be met must leave the table of 6 as it was.
    m_oGui.m_fn_iCall("SetComponentNumber", {fnHandle(m_poPanel), Net_fnInt(0x7FFFFFFF)});
    EXPECT_EQ(m_oGui.m_fn_iCall("GetComponentNumber", {fnHandle(m_poPanel)}), 6) << "refused, not allocated";

    // Flags: IsHidden and IsFocused answer the flags' own values.
    EXPECT_EQ(m_oGui.m_fn_iCall("IsHidden", {oButton}), 0);
    // The button is hidden by a message posted straight to it, which names its event by a string
    // instead of coming from one of the manager's templates.
    Net_CMessage oHide;
    oHide.m_fn_vAddString("Hide");
    m_poButton->m_fn_iPostMessage(&oHide);
    EXPECT_EQ(m_oGui.m_fn_iCall("IsHidden", {oButton}), 16);
    EXPECT_EQ(m_oGui.m_fn_iCall("IsFocused", {oButton}), 0);
    // Giving the button focus also marks its parent, so the panel answers 2 as well. The button is
    // hidden by now, which does not stop it from taking the focus.
    m_oGui.m_fn_iCall("GiveFocus", {oButton});
    EXPECT_EQ(m_oGui.m_fn_iCall("IsFocused", {oButton}), 2);
    EXPECT_EQ(m_oGui.m_fn_iCall("IsFocused", {fnHandle(m_poPanel)}), 2) << "the chain up to the root";
    EXPECT_EQ(fnComponentOf(m_oGui.m_fn_oCall("GetFocusComponent", {})), m_poButton);
    // Still hidden, the button counts as enabled: the two states are separate.
    EXPECT_EQ(m_oGui.m_fn_iCall("IsEnabled", {oButton}), 1);
    // Both flags are set and read as a sum, 2, then cleared and read as 0, so neither the setting
    // nor the clearing natives can be without effect.
    m_oGui.m_fn_iCall("Clip", {oButton});
    m_oGui.m_fn_iCall("Transparent", {oButton});
    EXPECT_EQ(m_oGui.m_fn_iCall("IsClipped", {oButton}) + m_oGui.m_fn_iCall("IsTransparent", {oButton}), 2);
    m_oGui.m_fn_iCall("Unclip", {oButton});
    m_oGui.m_fn_iCall("Opaque", {oButton});
    EXPECT_EQ(m_oGui.m_fn_iCall("IsClipped", {oButton}) + m_oGui.m_fn_iCall("IsTransparent", {oButton}), 0);
    // The root has no parent, and GiveFocus needs one: the refusal names poParent, not the
    // component, which is present.
    m_oGui.m_fn_iCall("GiveFocus", {fnHandle(m_poRoot)});
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! Gui : Bad parameters (Gui_fnGiveFocus) (poParent)"));
}

// Covers the two ways a mount could close the tree into a ring, then a second mount of a component
// that already has a parent, and a parent that cannot hold children.
TEST_F(GuiNativesTest, MountingRefusesAComponentInItselfOrInItsOwnSubtree)
{
    // The first argument is the parent, the second the child. The first call mounts the panel in
    // itself, the next one the root in its own descendant; both are refused with the same words,
    // which is why the log must hold them twice.
    EXPECT_EQ(m_oGui.m_fn_iCall("MountComponent", {fnHandle(m_poPanel), fnHandle(m_poPanel)}), 0);
    EXPECT_EQ(m_oGui.m_fn_iCall("MountComponent", {fnHandle(m_poPanel), fnHandle(m_poRoot)}), 0);
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! mounting component in itself... (poParent!=poChild)"), 2u);
    EXPECT_EQ(m_poRoot->m_fn_poGetParent(), nullptr);

    // Mounted without an id, the label takes the next place after the button's 0, so the id 1 used
    // below finds it.
    Gui_CContainer* poLabel = m_oGui.m_oManager.m_fn_poNewContainer(&m_oButtonInterface);
    EXPECT_EQ(m_oGui.m_fn_iCall("MountComponent", {fnHandle(m_poPanel), fnHandle(poLabel)}), 1);
    // The label still sits in the panel, so this mount is reported and not done: the next call can
    // still take it out of the panel. It has to be unmounted before it can go elsewhere.
    m_oGui.m_fn_iCall("MountComponentWithId", {fnHandle(m_poRoot), fnHandle(poLabel), Net_fnInt(1)});
    EXPECT_TRUE(m_oLog.m_fn_bContains("Component already mounted"));
    EXPECT_EQ(fnComponentOf(m_oGui.m_fn_oCall("UnmountComponent", {fnHandle(m_poPanel), Net_fnInt(1)})), poLabel);
    // Now free, the label can be mounted in the root. Id 1 is asked for because the panel holds id
    // 0 there, and the label must report the id it was given.
    m_oGui.m_fn_iCall("MountComponentWithId", {fnHandle(m_poRoot), fnHandle(poLabel), Net_fnInt(1)});
    EXPECT_EQ(poLabel->m_fn_poGetParent(), m_poRoot);
    EXPECT_EQ(poLabel->m_fn_iGetId(), 1);
    // A container holds no children.
    EXPECT_EQ(m_oGui.m_fn_iCall("MountComponent", {fnHandle(poLabel), fnHandle(m_poButton)}), 0);
    // The report quotes the condition that failed, so this text shows that the label was refused
    // for being no object and not for some other reason.
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! Gui : bad parameters (Gui_fnMountComponent) (poComponent->m_fn_bIsObject())"));
}

// Having the focus and using it are two things: GiveFocus marks the button, but keys go to it only
// after UseFocus has been given a component. The test dispatches one key in both states and
// compares who writes to the journal.
TEST_F(GuiNativesTest, KeysReachTheFocusedChildOnlyWhileUseFocusNamesAComponent)
{
    m_oGui.m_fn_iCall("GiveFocus", {fnHandle(m_poButton)});
    // The manager keeps one message per event and hands it out by reference. Arguments 1 and 2 are
    // filled here once, and the same message serves both dispatches below; the journal prints them
    // as "65 1".
    Net_CMessage& roKeyDown = m_oGui.m_oManager.m_fn_roGetNumberTemplate(Gui_eEvent_KeyDown);
    roKeyDown.m_fn_poGetArg(1)->Set_i32Value(65);
    roKeyDown.m_fn_poGetArg(2)->Set_i32Value(1);

    m_oGui.m_fn_oCall("UseFocus", {fnHandle(m_poPanel)});
    // Cleared so that the journal holds nothing but this dispatch; giving the focus may have
    // written to it already.
    m_astrJournal.clear();
    m_oGui.m_oManager.m_fn_iDispatchEvent(&roKeyDown);
    // The one entry is the button's: neither the root nor the panel, which share the screen's
    // interface, has handled the key.
    EXPECT_EQ(m_astrJournal, (TStrings{"button:KeyDown 65 1"}));

    // No component is a legal argument here: it turns the use of focus off and is not refused.
    // This is why UseFocus is absent from the table of refusals below.
    const Net_CArgument oResult = m_oGui.m_fn_oCall("UseFocus", {fnHandle(nullptr)});
    EXPECT_EQ(oResult.GetType(), eNoType) << "UseFocus answers nothing";
    m_astrJournal.clear();
    m_oGui.m_oManager.m_fn_iDispatchEvent(&roKeyDown);
    EXPECT_EQ(m_astrJournal, (TStrings{"screen:KeyDown 65 1"})) << "only the root's own handler";
}

// Some natives belong to containers, some to objects. One given the other kind answers 0 and
// reports the kind test that failed, and the component must stay as it was.
TEST_F(GuiNativesTest, ContainerAndObjectNativesRefuseTheOtherKind)
{
    const Net_CArgument oPanel = fnHandle(m_poPanel);
    EXPECT_EQ(m_oGui.m_fn_iCall("SetAlign", {oPanel, Net_fnInt(1), Net_fnInt(2)}), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! Gui : Bad parameters (Gui_fnSetAlign) (poComponent->m_fn_bIsContainer())"));
    EXPECT_EQ(m_oGui.m_fn_iCall("HAlign", {oPanel}), 0);
    m_oGui.m_fn_iCall("SetAlign", {fnHandle(m_poButton), Net_fnInt(1), Net_fnInt(2)});
    // Horizontal times ten plus vertical: 1 and 2 give 12, so an exchange of the two arguments
    // would show as 21.
    EXPECT_EQ(m_oGui.m_fn_iCall("HAlign", {fnHandle(m_poButton)}) * 10 + m_oGui.m_fn_iCall("VAlign", {fnHandle(m_poButton)}), 12);

    EXPECT_EQ(m_oGui.m_fn_iCall("GetComponentNumber", {fnHandle(m_poButton)}), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! Gui : Bad parameters (Gui_fnGetComponentNumber) (poComponent->m_fn_bIsObject())"));

    // Colours: an object passes its colour to its children and keeps none.
    m_oGui.m_fn_iCall("SetColor", {oPanel, Net_fnInt(static_cast<std::int32_t>(0xFFC0C0C0u))});
    // Set on the panel and read from the button. A script's i32 is signed and this colour is above
    // its range, so the value is cast on the way in and back again before it is compared.
    EXPECT_EQ(static_cast<std::uint32_t>(m_oGui.m_fn_iCall("GetColor", {fnHandle(m_poButton)})), 0xFFC0C0C0u);
    // In contrast to the colour, the modulating colour is kept by the object itself, so the panel
    // answers it. The button was given none of its own, so what takes effect on it is what it has
    // from its parent.
    m_oGui.m_fn_iCall("SetModulateColor", {oPanel, Net_fnInt(static_cast<std::int32_t>(0x80FFFFFFu))});
    EXPECT_EQ(static_cast<std::uint32_t>(m_oGui.m_fn_iCall("GetModulateColor", {oPanel})), 0x80FFFFFFu);
    EXPECT_EQ(m_poButton->m_fn_uiGetEffectiveModulateColor(), m_poButton->m_fn_uiGetParentModulateColor());
    m_oGui.m_fn_iCall("SetScale", {fnHandle(m_poButton), Net_fnFloat(2.5f)});
    EXPECT_FLOAT_EQ(m_oGui.m_fn_fCall("GetScale", {fnHandle(m_poButton)}), 2.5f);

    // The sprite, through the menu engine's handles.
    Menu_CEngine& roEngine = m_oGui.m_oEngine.m_oEngine;
    Menu_CSprite* poSprite = roEngine.m_fn_poNewSprite2D();
    Net_CArgument oSprite;
    // A script names a sprite by a handle too, but from the menu engine's own table, which is why
    // fnHandle cannot be used for it.
    Net_fnSetHandleValue(&oSprite, roEngine.m_fn_roGetHandles().m_fn_iGet(Menu_eHandle_Sprite, poSprite));
    m_oGui.m_fn_iCall("AttachSprite", {fnHandle(m_poButton), oSprite});
    EXPECT_EQ(m_poButton->m_fn_poGetSprite(), poSprite);
    EXPECT_EQ(Net_fnGetHandleValue(m_oGui.m_fn_oCall("GetSprite", {fnHandle(m_poButton)})), Net_fnGetHandleValue(oSprite));
    // Handle 0 is not a way to detach: the call is refused and the sprite attached before must
    // still be there.
    m_oGui.m_fn_iCall("AttachSprite", {fnHandle(m_poButton), Net_fnInt(0)});
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! Gui : bad parameters (Gui_fnAttachSprite) (poSprite)"));
    EXPECT_EQ(m_poButton->m_fn_poGetSprite(), poSprite);
}

TEST_F(GuiNativesTest, EveryNativeOfAComponentRefusesAMissingOneInItsOwnWordsAndAnswersItsDefault)
{
    // What a refused native must leave as its answer. A script reads the result by its type, so a
    // float 0 and an integer 0 are different cases, and eNone stands for no result at all.
    enum EDefault
    {
        eNone,
        eInt,
        eFloat,
        eObject,
        eText,
    };
    // One native, the words it must report and the kind of answer it must give.
    struct SCase
    {
        const char* m_szNative;
        // Without the "ASSERT ! " that the log puts before it; the loop adds that when it counts.
        const char* m_szReport;
        EDefault m_eDefault;
    };
    // The reports are compared letter by letter, so their irregularities belong to the
    // expectation: some start with "bad" and others with "Bad", the parameter may be poObject or
    // poParent, and Gui_Post reports as Gui_fnPostMessage. In every entry the component is the
    // native's first parameter, which the loop below relies on.
    const SCase aoCases[] = {
        {"RegisterMsg", "Gui : Bad parameters (Gui_fnRegisterMsg) (poComponent)", eInt},
        {"RegisterAndLinkMsg", "Gui : Bad parameters (Gui_fnRegisterAndLinkMsg) (poComponent)", eInt},
        {"UnRegisterMsg", "Gui : Bad parameters (Gui_fnUnRegisterMsg) (poComponent)", eNone},
        {"LinkMsg", "Gui : Bad parameters (Gui_fnLinkMsg) (poComponent)", eInt},
        {"UnLinkMsg", "Gui : Bad parameters (Gui_fnUnLinkMsg) (poComponent)", eNone},
        {"SendMsg", "Gui : Bad parameters (Gui_fnSendMsg) (poComponent)", eNone},
        {"MsgSetReceiverId", "Gui : Bad parameters (Gui_fnMsgSetReceiverId) (poComponent)", eNone},
        {"MsgSeti32", "Gui : Bad parameters (Gui_fnMsgSeti32) (poComponent)", eNone},
        {"MsgSetf32", "Gui : Bad parameters (Gui_fnMsgSetf32) (poComponent)", eNone},
        {"MsgSetsz", "Gui : Bad parameters (Gui_fnMsgSetsz) (poComponent)", eNone},
        {"MsgGeti32", "Gui : Bad parameters (Gui_fnMsgGeti32) (poComponent)", eInt},
        {"MsgGetf32", "Gui : Bad parameters (Gui_fnMsgGetf32) (poComponent)", eFloat},
        {"MsgGetsz", "Gui : Bad parameters (Gui_fnMsgGetsz) (poComponent)", eText},
        {"SetInterface", "Gui : Bad parameters (Gui_fnSetInterface) (poComponent)", eInt},
        {"GetNumInterface", "Gui : Bad parameters (Gui_fnGetNumInterface) (poComponent)", eInt},
        {"AddInterface", "Gui : Bad parameters (Gui_fnAddInterface) (poComponent)", eInt},
        {"RemoveInterface", "Gui : Bad parameters (Gui_fnRemoveInterface) (poComponent)", eInt},
        {"SetComponentNumber", "Gui : Bad parameters (Gui_fnSetComponentNumber) (poObject)", eInt},
        {"GiveFocus", "Gui : Bad parameters (Gui_fnGiveFocus) (poComponent)", eInt},
        {"LockFocus", "Gui : Bad parameters (Gui_fnLockFocus) (poComponent)", eInt},
        {"UnlockFocus", "Gui : Bad parameters (Gui_fnUnlockFocus) (poComponent)", eInt},
        {"IsAncestor", "Gui : Bad parameters (Gui_fnIsAncestor) (poComponent)", eInt},
        {"ForceCallback", "Gui : bad parameters (Gui_fnForceCallback) (poComponent)", eInt},
        {"SetUpComponent", "Gui : Bad parameters (Gui_fnSetUpComponent) (poComponent)", eInt},
        {"SetDownComponent", "Gui : Bad parameters (Gui_fnSetDownComponent) (poComponent)", eInt},
        {"SetLeftComponent", "Gui : Bad parameters (Gui_fnSetLeftComponent) (poComponent)", eInt},
        {"SetRightComponent", "Gui : Bad parameters (Gui_fnSetRightComponent) (poComponent)", eInt},
        {"GetUpComponent", "Gui : Bad parameters (Gui_fnGetUpComponent) (poComponent)", eObject},
        {"GetDownComponent", "Gui : Bad parameters (Gui_fnGetDownComponent) (poComponent)", eObject},
        {"GetLeftComponent", "Gui : Bad parameters (Gui_fnGetLeftComponent) (poComponent)", eObject},
        {"GetRightComponent", "Gui : Bad parameters (Gui_fnGetRightComponent) (poComponent)", eObject},
        {"SetData", "Gui : Bad parameters (Gui_fnSetData) (poComponent)", eInt},
        {"GetData", "Gui : Bad parameters (Gui_fnGetData) (poComponent)", eObject},
        {"GetPrimaryData", "Gui : Bad parameters (Gui_fnGetPrimaryData) (poComponent)", eObject},
        {"GetDataFromInterface", "Gui : Bad parameters (Gui_fnGetDataFromInterface) (poComponent)", eObject},
        {"ManagerComponent", "Gui : Bad parameters (Gui_fnManagerComponent) (poComponent)", eInt},
        {"MountComponent", "Gui : bad parameters (Gui_fnMountComponent) (poParent)", eInt},
        {"MountComponentWithId", "Gui : bad parameters (Gui_fnMountComponentWithId) (poParent)", eInt},
        {"UnmountComponent", "Gui : bad parameters (Gui_fnUnmountComponent) (poObject)", eObject},
        {"DebugComponent", "Gui : Bad parameters (Gui_fnDebugComponent) (poComponent)", eInt},
        {"AttachSprite", "Gui : Bad parameters (Gui_fnAttachSprite) (poComponent)", eInt},
        {"SetAlign", "Gui : Bad parameters (Gui_fnSetAlign) (poComponent)", eInt},
        {"SetColor", "Gui : Bad parameters (Gui_fnSetColor) (poComponent)", eInt},
        {"SetModulateColor", "Gui : Bad parameters (Gui_fnSetModulateColor) (poComponent)", eInt},
        {"SetScale", "Gui : Bad parameters (Gui_fnSetScale) (poComponent)", eInt},
        {"Clip", "Gui : Bad parameters (Gui_fnClip) (poComponent)", eInt},
        {"Unclip", "Gui : Bad parameters (Gui_fnUnclip) (poComponent)", eInt},
        {"Transparent", "Gui : Bad parameters (Gui_fnTransparent) (poComponent)", eInt},
        {"Opaque", "Gui : Bad parameters (Gui_fnOpaque) (poComponent)", eInt},
        {"MoveTo", "Gui : bad parameters (Gui_fnMoveTo) (poComponent)", eInt},
        {"UseStretchTo", "Gui : Bad parameters (Gui_fnUseStretchTo) (poComponent)", eNone},
        {"StretchTo", "Gui : Bad parameters (Gui_fnStretchTo) (poComponent)", eInt},
        {"StretchToPixX", "Gui : Bad parameters (Gui_fnStretchToPixX) (poComponent)", eInt},
        {"StretchToPixY", "Gui : Bad parameters (Gui_fnStretchToPixY) (poComponent)", eInt},
        {"Stretch", "Gui : Bad parameters (Gui_fnStretch) (poComponent)", eInt},
        {"GoToBackground", "Gui : bad parameters (Gui_GoToBackground) (poObject)", eInt},
        {"GoToForeground", "Gui : bad parameters (Gui_GoToForeground) (poObject)", eInt},
        {"IsObject", "Gui : Bad parameters (Gui_fnIsObject) (poComponent)", eInt},
        {"IsContainer", "Gui : Bad parameters (Gui_fnIsContainer) (poComponent)", eInt},
        {"AbsPosX", "Gui : Bad parameters (Gui_fnAbsPosX) (poComponent)", eFloat},
        {"AbsPosY", "Gui : Bad parameters (Gui_fnAbsPosY) (poComponent)", eFloat},
        {"RelPosX", "Gui : Bad parameters (Gui_fnRelPosX) (poComponent)", eFloat},
        {"RelPosY", "Gui : Bad parameters (Gui_fnRelPosY) (poComponent)", eFloat},
        {"SizeY", "Gui : Bad parameters (Gui_fnSizeY) (poComponent)", eFloat},
        {"SetHotspot", "Gui : Bad parameters (Gui_fnSetHotspot) (poComponent)", eInt},
        {"SetXHotspot", "Gui : Bad parameters (Gui_fnSetXHotspot) (poComponent)", eInt},
        {"SetYHotspot", "Gui : Bad parameters (Gui_fnSetYHotspot) (poComponent)", eInt},
        {"GetXHotspot", "Gui : Bad parameters (Gui_fnGetXHotspot) (poComponent)", eFloat},
        {"GetYHotspot", "Gui : Bad parameters (Gui_fnGetYHotspot) (poComponent)", eFloat},
        {"SetOffset", "Gui : Bad parameters (Gui_fnSetOffset) (poComponent)", eInt},
        {"IsClipped", "Gui : Bad parameters (Gui_fnIsClipped) (poComponent)", eInt},
        {"IsTransparent", "Gui : Bad parameters (Gui_fnIsTransparent) (poComponent)", eInt},
        {"IsHidden", "Gui : Bad parameters (Gui_fnIsHidden) (poComponent)", eInt},
        {"IsEnabled", "Gui : Bad parameters (Gui_fnIsEnabled) (poComponent)", eInt},
        {"IsFocused", "Gui : Bad parameters (Gui_fnIsFocused) (poComponent)", eInt},
        {"VAlign", "Gui : Bad parameters (Gui_fnVAlign) (poComponent)", eInt},
        {"HAlign", "Gui : Bad parameters (Gui_fnHAlign) (poComponent)", eInt},
        {"GetColor", "Gui : Bad parameters (Gui_fnGetColor) (poComponent)", eInt},
        {"GetModulateColor", "Gui : Bad parameters (Gui_fnGetModulateColor) (poComponent)", eInt},
        {"GetScale", "Gui : Bad parameters (Gui_fnGetScale) (poComponent)", eFloat},
        {"GetParent", "Gui : Bad parameters (Gui_fnGetParent) (poComponent)", eObject},
        {"GetSprite", "Gui : Bad parameters (Gui_fnGetSprite) (poComponent)", eObject},
        {"GetComponentNumber", "Gui : Bad parameters (Gui_fnGetComponentNumber) (poObject)", eInt},
        {"GetActiveComponentNumber", "Gui : Bad parameters (Gui_fnGetActiveComponentNumber) (poObject)", eInt},
        {"GetComponentName", "Gui : Bad parameters (Gui_fnGetComponentName) (poObject)", eText},
        {"GetComponent", "Gui : Bad parameters (Gui_fnGetComponent) (poObject)", eObject},
        {"GetId", "Gui : Bad parameters (Gui_fnGetId) (poComponent)", eInt},
        {"SetCanReceiptDrop", "Gui : Bad parameters (Gui_fnSetCanReceiptDrop) (poComponent)", eNone},
        {"Gui_Post", "Gui : bad parameters (Gui_fnPostMessage) (_poComponent)", eInt},
        {"CatchEvent", "Gui : Bad parameters (Gui_fnCatchEvent) (poComponent)", eInt},
        {"AllowMouseEdition", "Gui : Bad parameters (Gui_fnAllowMouseEdition) (poComponent)", eInt},
        {"SetAvailableUpdate", "Gui : Bad parameters (Gui_fnSetAvailableUpdate) (poComponent)", eInt},
        // The acceptance's own two: Move reports as MoveTo, SizeX answers the float 0.
        {"Move", "Gui : bad parameters (Gui_fnMoveTo) (poComponent)", eInt},
        {"SizeX", "Gui : Bad parameters (Gui_fnSizeX) (poComponent)", eFloat},
    };
    // A deleted component's handle is refused like none: its handle was renewed when it was
    // pooled.
    Gui_CContainer* poGone = m_oGui.m_oManager.m_fn_poNewContainer(&m_oButtonInterface);
    // The handle must be taken before the deletion: asked afterwards, the pooled component would
    // give its new one, and the test would not try a stale handle.
    const Net_CArgument oGone = fnHandle(poGone);
    m_oGui.m_oManager.m_fn_vDeleteComponent(poGone);
    // The whole table is run twice, once with handle 0 and once with the handle of the deleted
    // component; the expectations are the same for both.
    for (const Net_CArgument& roMissing : {fnHandle(nullptr), oGone})
        for (const SCase& roCase : aoCases)
        {
            const VM_SNative* poNative = VM_fnFindNative(Gui_fnGetNatives(), roCase.m_szNative);
            ASSERT_NE(poNative, nullptr) << roCase.m_szNative;
            // The table gives the number of fixed parameters, and they are filled with integer
            // zeros before the first is replaced by the missing component. A variadic native gets
            // its fixed parameters and nothing more.
            std::vector<Net_CArgument> aoArgs(poNative->m_ucNumParams, Net_fnInt(0));
            aoArgs[0] = roMissing;
            // The log is not cleared between calls, so a text can be in it already: from the first
            // round, or from MoveTo, whose words Move shares. The count has to rise by exactly
            // one, which also catches a native that reports twice.
            const std::size_t uiBefore = m_oLog.m_fn_uiCount(std::string("ASSERT ! ") + roCase.m_szReport);
            Net_CArgument oResult = m_oGui.m_fn_oCall(roCase.m_szNative, aoArgs);
            EXPECT_EQ(m_oLog.m_fn_uiCount(std::string("ASSERT ! ") + roCase.m_szReport), uiBefore + 1) << roCase.m_szNative;
            // Type and value are both checked, because a value alone would not tell an untouched
            // result from a proper default.
            switch (roCase.m_eDefault)
            {
            case eNone: EXPECT_EQ(oResult.GetType(), eNoType) << roCase.m_szNative; break;
            case eInt:
                EXPECT_EQ(oResult.GetType(), i32t) << roCase.m_szNative;
                EXPECT_EQ(oResult.m_i32Value, 0) << roCase.m_szNative;
                break;
            case eFloat:
                EXPECT_EQ(oResult.GetType(), f32t) << roCase.m_szNative;
                EXPECT_EQ(oResult.m_f32Value, 0.0f) << roCase.m_szNative;
                break;
            case eObject:
                // The result is typed as a dynamic value even when it names nothing. This covers
                // parents and neighbours as well as data objects and sprites.
                EXPECT_EQ(oResult.GetType(), dynamict) << roCase.m_szNative;
                EXPECT_EQ(Net_fnGetHandleValue(oResult), 0) << roCase.m_szNative;
                break;
            case eText:
                EXPECT_EQ(oResult.GetType(), szt) << roCase.m_szNative;
                EXPECT_STREQ(oResult.Get_szValue(), "") << roCase.m_szNative;
                break;
            }
        }
    // Nothing changed the tree meanwhile.
    EXPECT_EQ(m_poButton->m_fn_poGetParent(), m_poPanel);
    // The calls included StretchTo and Stretch with zero arguments; a refusal that still acted on
    // some component could show in this width.
    EXPECT_FLOAT_EQ(m_poButton->m_fn_fGetWidth(), 64.0f);
}

// Covers picking, the current "this", the root, pop-ups, the cursor and the printed count: natives
// that work on the manager and not on a component given first. The order matters, since the root
// is taken away and put back halfway.
TEST_F(GuiNativesTest, NativesWithoutAComponentArgument)
{
    // Picking, in menu units, from the root down: the button at (100, 50) of the panel.
    m_poPanel->m_fn_vSetRelativePosition(100.0f, 40.0f);
    // In screen terms the panel now starts at (100, 40) and the button, 10 below its parent's top,
    // covers x from 100 to 164 and y from 50 to 82. So (110, 60) falls on the button, and (110,
    // 45) is above it but on the panel.
    m_poButton->m_fn_vSetRelativePosition(0.0f, 10.0f);
    EXPECT_EQ(fnComponentOf(m_oGui.m_fn_oCall("PickComponent", {Net_fnFloat(110.0f), Net_fnFloat(60.0f)})), m_poButton);
    EXPECT_EQ(fnComponentOf(m_oGui.m_fn_oCall("PickComponent", {Net_fnFloat(110.0f), Net_fnFloat(45.0f)})), m_poPanel);
    // The point lies on the button, yet nothing there accepts a drop, and the search does not fall
    // back to the panel. The same point finds the button once it has been allowed to.
    EXPECT_EQ(fnComponentOf(m_oGui.m_fn_oCall("PickDroppableComponent", {Net_fnFloat(110.0f), Net_fnFloat(60.0f)})), nullptr);
    m_oGui.m_fn_oCall("SetCanReceiptDrop", {fnHandle(m_poButton), Net_fnInt(1)});
    EXPECT_EQ(fnComponentOf(m_oGui.m_fn_oCall("PickDroppableComponent", {Net_fnFloat(110.0f), Net_fnFloat(60.0f)})), m_poButton);

    // Without a handler running there is no "this"; without a root no focus.
    EXPECT_EQ(fnComponentOf(m_oGui.m_fn_oCall("GetThis", {})), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Gui : Stack empty !"));
    // The root is only detached from the manager, not deleted, so m_poRoot stays valid and can be
    // put back below.
    m_oGui.m_oManager.m_fn_vSetObject(nullptr);
    EXPECT_EQ(fnComponentOf(m_oGui.m_fn_oCall("GetFocusComponent", {})), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! Gui : bad parameters (Gui_fnGetFocusComponent) (poObject)"));
    // The same point that gave the button before: picking starts at the manager's object, and
    // without one it answers no component.
    EXPECT_EQ(fnComponentOf(m_oGui.m_fn_oCall("PickComponent", {Net_fnFloat(110.0f), Net_fnFloat(60.0f)})), nullptr);
    EXPECT_EQ(m_oGui.m_fn_iCall("GetManagerComponent", {}), 0);
    // Undoes the detaching by way of the native a script would use, so the tree is in place again
    // for the steps that follow.
    m_oGui.m_fn_iCall("ManagerComponent", {fnHandle(m_poRoot)});
    EXPECT_EQ(m_oGui.m_oManager.m_fn_poGetObject(), m_poRoot);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Gui_fnManagerComponent OK"));

    // Pop-ups: the first argument is not read.
    m_oGui.m_fn_oCall("RegisterPopUp", {Net_fnInt(12345), fnHandle(m_poPanel)});
    EXPECT_EQ(m_oGui.m_oManager.m_fn_iGetNumPopUps(), 1);
    // Takes no argument: it empties the list and does not look for a given pop-up.
    m_oGui.m_fn_oCall("UnregisterPopups", {});
    EXPECT_EQ(m_oGui.m_oManager.m_fn_iGetNumPopUps(), 0);

    // The base manager has no window: no cursor, no key down.
    EXPECT_EQ(m_oGui.m_fn_iCall("GetMouseCoord_X", {}), 0);
    EXPECT_EQ(m_oGui.m_fn_iCall("GetKeyState", {Net_fnInt(65)}), 0);
    // The lock is a state of the manager itself, so it can be set and read even though there is no
    // window.
    m_oGui.m_fn_iCall("LockCursor", {});
    EXPECT_TRUE(m_oGui.m_oManager.m_fn_bIsCursorLocked());
    m_oGui.m_fn_iCall("UnlockCursor", {});
    EXPECT_FALSE(m_oGui.m_oManager.m_fn_bIsCursorLocked());

    // The count of components and of the engine's sprites, kits and materials.
    m_oGui.m_oEngine.m_oEngine.m_fn_poNewSprite2D();
    // Expected are 3 components, the root, the panel and the button, and the one sprite made just
    // above; fixture and engine are new for each test, so nothing older is counted.
    m_oGui.m_fn_iCall("PrintGuiComponentNumber", {});
    const std::string strLog = m_oLog.m_fn_strText();
    std::size_t uiAt = strLog.find("GUI component number");
    ASSERT_NE(uiAt, std::string::npos) << strLog;
    // Steps back from the title to the line of stars that opens the block, so that text logged
    // earlier is left out. If there were none, the position would be npos and the first search
    // below would fail.
    uiAt = strLog.rfind("***************************\n", uiAt);
    for (const char* szLine : {"***************************\n", "GUI component number -> 3\n", "\tsprites : 1\n", "\tkits : 0\n",
                               "\tmaterials : 0\n", "\n", "***************************\n"})
    {
        // Each search starts where the last match ended, so the lines must come in this order.
        uiAt = strLog.find(szLine, uiAt);
        ASSERT_NE(uiAt, std::string::npos) << szLine << " in " << strLog;
        // Moving past the match is needed for the blank line: searched from the start of the
        // materials line, "\n" would match that line's own end.
        uiAt += std::string(szLine).size();
    }
}

// The natives translate between virtual keys and scan codes, and from scan codes to names. The
// letter A is taken both ways: virtual key 65 gives scan code 30, and 30 gives 65 again.
TEST(GuiNativesKeysTest, KeysAreMappedThroughThePlatformsTables)
{
    GuiScreen oGui;
    EXPECT_EQ(oGui.m_fn_iCall("VirtualKeyToScanCode", {Net_fnInt(65)}), 30);
    EXPECT_EQ(oGui.m_fn_iCall("ScanCodeToVirtualKey", {Net_fnInt(30)}), 65);
    struct SCase
    {
        int m_iScanCode;
        // Tells apart two keys that share a scan code.
        int m_iExtended;
        const char* m_szName;
    };
    // 0x48 appears twice: with the extended flag it is the arrow, without it the 8 of the number
    // pad. The last code has no key name, and the answer is then an empty text.
    for (const SCase& roCase : {SCase{30, 0, "A"}, SCase{0x48, 1, "Up"}, SCase{0x48, 0, "Num 8"}, SCase{0x1C, 1, "Num Enter"},
                                SCase{0x7F, 0, ""}})
    {
        Net_CArgument oName = oGui.m_fn_oCall("ScanCodeToKeyname", {Net_fnInt(roCase.m_iScanCode), Net_fnInt(roCase.m_iExtended)});
        // Checked first, and with ASSERT, since the value is read as text in the next line; the
        // nameless code must still answer a text.
        ASSERT_EQ(oName.GetType(), szt);
        EXPECT_STREQ(oName.Get_szValue(), roCase.m_szName) << roCase.m_iScanCode;
    }
}

// Runs the edition natives twice: on a screen in edition mode, where a container has a debug
// record that shows their effect, and on an ordinary one, where they must pass without doing
// anything.
TEST(GuiNativesEditionTest, EditionNativesWorkOnContainersOfTheEditionModeOnly)
{
    LogCapture oLog;
    TStrings astrJournal;
    FakeInterface oInterface("c", &astrJournal);
    GuiScreen oEditing(1024, 768, 1);
    Gui_CContainer* poContainer = oEditing.m_oManager.m_fn_poNewContainer(&oInterface);
    Gui_CComponentDebugData* poDebugData = poContainer->m_fn_poGetDebugData();
    ASSERT_NE(poDebugData, nullptr);
    // The record belongs to the library's edition list without the test having to set one; a
    // container made through this manager is thus known to the list the natives work on.
    ASSERT_EQ(poDebugData->m_fn_poGetList(), oEditing.m_oLibrary.m_fn_poGetMouseEditionList());

    // The native answers 0 on success as well, the same as on a refusal, so its effect has to be
    // read from the record and the event entry.
    EXPECT_EQ(oEditing.m_fn_iCall("AllowMouseEdition", {fnHandle(poContainer), Net_fnInt(1)}), 0);
    EXPECT_TRUE(poDebugData->m_fn_bIsEditable());
    // Editing also makes the container catch mouse moves. The same bit is read at the end to show
    // that nothing happened outside edition mode.
    EXPECT_NE(poContainer->m_fn_uiGetEventEntry(Gui_eEvent_MouseMove) & GUI_EVENT_CAUGHT, 0u);
    // The second argument is a set of bits, the third says whether to set or clear them. -1 has
    // every bit, so clearing it empties the mask; setting 2 afterwards leaves exactly 2.
    oEditing.m_fn_iCall("SetAvailableUpdate", {fnHandle(poContainer), Net_fnInt(-1), Net_fnInt(0)});
    EXPECT_EQ(poDebugData->m_fn_iGetEditMask(), 0);
    oEditing.m_fn_iCall("SetAvailableUpdate", {fnHandle(poContainer), Net_fnInt(2), Net_fnInt(1)});
    EXPECT_EQ(poDebugData->m_fn_iGetEditMask(), 2);
    // Nothing has been moved, so there is no update to write; the message must appear all the
    // same.
    oEditing.m_fn_oCall("RecordEditionUpdates", {});
    EXPECT_TRUE(oLog.m_fn_bContains("*** recording updates... ***"));
    oEditing.m_fn_iCall("AllowMouseEdition", {fnHandle(poContainer), Net_fnInt(0)});
    EXPECT_FALSE(poDebugData->m_fn_bIsEditable());

    // Outside edition mode a container has no record: nothing to do, no report.
    GuiScreen oPlaying;
    Gui_CContainer* poPlain = oPlaying.m_oManager.m_fn_poNewContainer(&oInterface);
    // Gives the same 0 as in edition mode, so the event entry below is what shows that the call
    // had no effect.
    EXPECT_EQ(oPlaying.m_fn_iCall("AllowMouseEdition", {fnHandle(poPlain), Net_fnInt(1)}), 0);
    EXPECT_EQ(poPlain->m_fn_uiGetEventEntry(Gui_eEvent_MouseMove) & GUI_EVENT_CAUGHT, 0u);
}

// A script builds a screen of one object and a button container that counts its clicks in its
// data object, through the natives as a menu script calls them.
TEST(GuiNativesScriptTest, AScriptBuildsAScreenAndItsButtonCountsClicksInItsData)
{
    LogCapture oLog;
    ScriptHarness oScripts;
    // The script declares just the natives it uses. It is compiled before the GUI exists; the
    // library is given the harness's parser further down.
    ASSERT_EQ(oScripts.m_fn_eCompile(R"(
class ScriptObject;
class Gui_Component;
class Counter { var i32x clicks; };
extern func Gui_Component NewObject(Interface events);
extern func Gui_Component NewContainer(Interface events);
extern func Gui_Component DeleteComponent(Gui_Component component);
extern func i32x ManagerComponent(Gui_Component component);
extern func i32x MountComponent(Gui_Component parent, Gui_Component child);
extern func i32x MoveTo(Gui_Component component, f32x x, f32x y);
extern func i32x StretchTo(Gui_Component component, f32x width, f32x height);
extern func i32x SetData(Gui_Component component, ScriptObject data);
extern func ScriptObject GetData(Gui_Component component);
extern func Gui_Component GetThis();
extern func f32x RelPosX(Gui_Component component);
extern func i32x Gui_Post(Gui_Component component, ..);
message MouseClick(i32x x, i32x y, i32x button);
message Loop(f32x time);
func i32x OnClick(i32x x, i32x y, i32x button)
{
    var Counter counter;
    counter = GetData(GetThis());
    counter.clicks = counter.clicks + 1;
    MoveTo(GetThis(), 10.0 + RelPosX(GetThis()), 20.0);
    return 1;
}
func i32x OnLoop(f32x time) { return 0; }
interface Button { OnClick MouseClick; }
interface Screen { OnLoop Loop; }
export func Gui_Component build()
{
    var Gui_Component root;
    var Gui_Component button;
    var Counter counter;
    root = NewObject(Screen);
    ManagerComponent(root);
    StretchTo(root, 1024.0, 768.0);
    button = NewContainer(Button);
    counter = new Counter;
    counter.clicks = 0;
    SetData(button, counter);
    MountComponent(root, button);
    StretchTo(button, 64.0, 32.0);
    MoveTo(button, 100.0, 200.0);
    return button;
}
export func i32x clicks(Gui_Component button)
{
    var Counter counter;
    counter = GetData(button);
    return counter.clicks;
}
)"),
              VM_eCompile_Ok)
        << ScriptHarness::s_fn_strError();
    // 1.25 on both axes, so that the positions a script sets in menu units differ from the pixels
    // read in C++.
    MenuTestEngine oEngine(1280, 960);
    Gui_CManager oManager;
    oManager.m_fn_vInit(&oEngine.m_oEngine, nullptr);
    // Building the library over the parser is what links the natives to the compiled script, so it
    // has to come before the first call into it.
    Gui_CVMManager oLibrary(&oScripts.m_fn_roParser(), &oManager);

    const Net_CArgument oButton = oScripts.m_fn_oCall("build");
    Gui_CComponent* poButton = fnComponentOf(oButton);
    ASSERT_NE(poButton, nullptr) << oLog.m_fn_strText();
    ASSERT_TRUE(poButton->m_fn_bIsContainer());
    // The script made its root the manager's object and mounted the button there, so both routes
    // must lead to the same object.
    EXPECT_EQ(poButton->m_fn_poGetParent(), oManager.m_fn_poGetObject());
    // MoveTo(button, 100, 200) and a width of 64, all times 1.25.
    EXPECT_FLOAT_EQ(poButton->m_fn_fGetX(), 125.0f);
    EXPECT_FLOAT_EQ(poButton->m_fn_fGetY(), 250.0f);
    EXPECT_FLOAT_EQ(poButton->m_fn_fGetWidth(), 80.0f);

    // Two clicks on the button, sent into the tree as the window manager does.
    Net_CMessage& roClick = oManager.m_fn_roGetNumberTemplate(Gui_eEvent_MouseClick);
    // OnClick moves the button to y 20 and 10 units to the right each time, so the second click
    // must go elsewhere than the first.
    for (int i = 0; i < 2; ++i)
    {
        // The position is read anew in each round. After the first click x is 110 * 1.25 = 137.5,
        // which the cast cuts to 137, left of the button; adding 1 gives 138, which hits it.
        roClick.m_fn_poGetArg(1)->Set_i32Value(static_cast<std::int32_t>(poButton->m_fn_fGetX()) + 1);
        roClick.m_fn_poGetArg(2)->Set_i32Value(static_cast<std::int32_t>(poButton->m_fn_fGetY()) + 1);
        roClick.m_fn_poGetArg(3)->Set_i32Value(0);
        // 1 is what the script's OnClick returns, so it shows that the click reached the handler.
        EXPECT_EQ(oManager.m_fn_iDispatchEvent(&roClick), 1);
    }
    // Read by another exported function through GetData: the counter is kept with the button
    // between calls, after the locals of build() are gone.
    EXPECT_EQ(oScripts.m_fn_iCall("clicks", {oButton}), 2);
    EXPECT_FLOAT_EQ(poButton->m_fn_fGetX(), 150.0f) << "moved by 10 menu units twice";
    // (Linking reports the natives this script does not declare; nothing of the GUI is reported.)
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT ! Gui")) << oLog.m_fn_strText();
    EXPECT_FALSE(oLog.m_fn_bContains("not a dynamic value")) << oLog.m_fn_strText();
}

// Interfaces and their data, neighbours, event bits, the z-order and deletion, as a script
// drives them.
TEST(GuiNativesScriptTest, InterfacesDataNeighboursAndDeletionThroughAScript)
{
    LogCapture oLog;
    ScriptHarness oScripts;
    // Components are kept in script globals, so that each exported function below can do one step
    // on the same tree. tagged() answers -1 for missing data, which sets it apart from the values
    // 7 and 9.
    ASSERT_EQ(oScripts.m_fn_eCompile(R"(
class ScriptObject;
class Gui_Component;
class Tag { var i32x value; };
extern func Gui_Component NewObject(Interface events);
extern func Gui_Component NewContainer(Interface events);
extern func Gui_Component DeleteComponent(Gui_Component component);
extern func i32x SetInterface(Gui_Component component, Interface events);
extern func i32x GetNumInterface(Gui_Component component);
extern func i32x AddInterface(Gui_Component component, Interface events, ScriptObject data);
extern func i32x SetData(Gui_Component component, ScriptObject data);
extern func ScriptObject GetPrimaryData(Gui_Component component);
extern func ScriptObject GetDataFromInterface(Gui_Component component, Interface events);
extern func i32x MountComponent(Gui_Component parent, Gui_Component child);
extern func i32x SetLeftComponent(Gui_Component component, Gui_Component neighbour);
extern func Gui_Component GetLeftComponent(Gui_Component component);
extern func i32x ForceCallback(Gui_Component component, i32x event, i32x flag);
extern func i32x CatchEvent(Gui_Component component, i32x event);
extern func i32x GoToBackground(Gui_Component object, i32x id);
extern func i32x GoToForeground(Gui_Component object, i32x id);
extern func i32x IsObject(Gui_Component component);
message Show();
func i32x OnShow() { return 1; }
interface Plain { OnShow Show; }
interface Extra { OnShow Show; }
interface Other { OnShow Show; }
var Gui_Component gPanel;
var Gui_Component gFirst;
var Gui_Component gSecond;
func i32x tagged(ScriptObject data)
{
    var Tag tag;
    tag = data;
    if (tag == 0) return -1;
    return tag.value;
}
export func i32x build()
{
    var Tag first;
    var Tag second;
    gPanel = NewObject(Plain);
    gFirst = NewContainer(Plain);
    gSecond = NewContainer(Plain);
    first = new Tag;
    first.value = 7;
    second = new Tag;
    second.value = 9;
    SetData(gFirst, first);
    AddInterface(gFirst, Extra, second);
    MountComponent(gPanel, gFirst);
    MountComponent(gPanel, gSecond);
    SetLeftComponent(gPanel, gSecond);
    ForceCallback(gFirst, 17, 1);
    CatchEvent(gFirst, 1);
    return GetNumInterface(gFirst);
}
export func i32x primary() { return tagged(GetPrimaryData(gFirst)); }
export func i32x extra() { return tagged(GetDataFromInterface(gFirst, Extra)); }
export func i32x other() { return tagged(GetDataFromInterface(gFirst, Other)); }
export func Gui_Component inherited() { return GetLeftComponent(gFirst); }
export func Gui_Component first() { return gFirst; }
export func Gui_Component panel() { return gPanel; }
export func i32x toBack() { return GoToBackground(gPanel, 1); }
export func i32x replace() { SetInterface(gFirst, Other); return GetNumInterface(gFirst); }
export func i32x remove() { DeleteComponent(gFirst); return IsObject(gFirst); }
)"),
              VM_eCompile_Ok)
        << ScriptHarness::s_fn_strError();
    MenuTestEngine oEngine;
    Gui_CManager oManager;
    oManager.m_fn_vInit(&oEngine.m_oEngine, nullptr);
    Gui_CVMManager oLibrary(&oScripts.m_fn_roParser(), &oManager);

    // Plain from the creation of the container, and Extra added to it.
    EXPECT_EQ(oScripts.m_fn_iCall("build"), 2) << "two interfaces in a table of 2";
    // SetData stores its object with the first interface and AddInterface stores one with its own,
    // so the two tags must come back apart: 7 here and 9 for Extra.
    EXPECT_EQ(oScripts.m_fn_iCall("primary"), 7);
    EXPECT_EQ(oScripts.m_fn_iCall("extra"), 9);
    EXPECT_EQ(oScripts.m_fn_iCall("other"), -1) << "an interface it lacks has no data";
    EXPECT_TRUE(oLog.m_fn_bContains("Gui : this component doesn't have this interface"));
    // Cast down to an object, since the children and their order are asked for below.
    auto* poPanel = dynamic_cast<Gui_CObject*>(fnComponentOf(oScripts.m_fn_oCall("panel")));
    Gui_CComponent* poFirst = fnComponentOf(oScripts.m_fn_oCall("first"));
    ASSERT_NE(poPanel, nullptr);
    ASSERT_NE(poFirst, nullptr);
    // The left neighbour was set on the panel alone. The first container has none of its own, so
    // it answers its parent's, which is the second child, with id 1.
    EXPECT_EQ(fnComponentOf(oScripts.m_fn_oCall("inherited")), poPanel->m_fn_poGetComponent(1)) << "the parent's neighbour";
    // The script passes events as numbers, 17 and 1, while the test reads them by enumerator; a
    // change in the numbering would break scripts and would show here.
    EXPECT_NE(poFirst->m_fn_uiGetEventEntry(Gui_eEvent_Show) & GUI_EVENT_FORCED, 0u);
    EXPECT_NE(poFirst->m_fn_uiGetEventEntry(Gui_eEvent_MouseMove) & GUI_EVENT_CAUGHT, 0u);

    // The second child, mounted last, is in front until it goes to the back.
    EXPECT_EQ(poPanel->m_fn_poGetFront(), poPanel->m_fn_poGetComponent(1));
    // Sends the child with id 1 to the back, which leaves the first one in front.
    oScripts.m_fn_iCall("toBack");
    EXPECT_EQ(poPanel->m_fn_poGetFront(), poFirst);

    // Replacing interface 0 keeps its data; the bits went with the old binding.
    EXPECT_EQ(oScripts.m_fn_iCall("replace"), 2);
    // Data belongs to the interface's place, not to the interface: with Plain replaced by Other
    // the tag of 7 is still the primary data. The count stays 2, since nothing was added.
    EXPECT_EQ(oScripts.m_fn_iCall("primary"), 7);
    EXPECT_EQ(poFirst->m_fn_uiGetEventEntry(Gui_eEvent_Show) & GUI_EVENT_FORCED, 0u);

    // Deleted, it leaves its parent and its handle names nothing.
    EXPECT_EQ(oScripts.m_fn_iCall("remove"), 0);
    // The second container is the child that remains.
    EXPECT_EQ(poPanel->m_fn_iGetActiveComponentNumber(), 1);
    // The 0 from remove() proves little by itself, because a living container is no object either
    // and would answer the same. The report shows that the handle left in the script's global was
    // refused.
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Gui : Bad parameters (Gui_fnIsObject) (poComponent)"));
    EXPECT_FALSE(oLog.m_fn_bContains("not a dynamic value"));
}

// In edition mode the placing natives remember the script lines that placed an editable
// container, so that its new place can be written back there.
TEST(GuiNativesScriptTest, PlacingNativesRecordTheirLinesForAnEditableContainer)
{
    LogCapture oLog;
    ScriptHarness oScripts;
    ScriptOptions oOptions;
    // The recorded lines come from the line information of a debug compile.
    oOptions.m_bDebugCompile = true;
    ASSERT_EQ(oScripts.m_fn_eCompile(R"(class Gui_Component;
extern func Gui_Component NewObject(Interface events);
extern func Gui_Component NewContainer(Interface events);
extern func i32x MountComponent(Gui_Component parent, Gui_Component child);
extern func i32x MoveTo(Gui_Component component, f32x x, f32x y);
extern func i32x StretchTo(Gui_Component component, f32x width, f32x height);
extern func i32x AllowMouseEdition(Gui_Component component, i32x flag);
message Show();
func i32x OnShow() { return 1; }
interface Plain { OnShow Show; }
export func Gui_Component build()
{
    var Gui_Component panel;
    var Gui_Component box;
    panel = NewObject(Plain);
    box = NewContainer(Plain);
    AllowMouseEdition(box, 1);
    MountComponent(panel, box);
    StretchTo(box, 100.0, 50.0);
    MoveTo(box, 10.0, 20.0);
    return box;
}
)",
                                     oOptions),
              VM_eCompile_Ok)
        << ScriptHarness::s_fn_strError();
    MenuTestEngine oEngine;
    // Edition mode has to be on before the script makes its container, or there would be no debug
    // record to read.
    Gui_CManager oManager(1);
    oManager.m_fn_vInit(&oEngine.m_oEngine, nullptr);
    Gui_CVMManager oLibrary(&oScripts.m_fn_roParser(), &oManager);

    // In build() AllowMouseEdition comes before the placing calls. The order is needed: nothing is
    // recorded for a container that is not editable yet.
    Gui_CComponent* poBox = fnComponentOf(oScripts.m_fn_oCall("build"));
    ASSERT_NE(poBox, nullptr);
    const Gui_CComponentDebugData* poDebugData = poBox->m_fn_poGetDebugData();
    ASSERT_NE(poDebugData, nullptr);
    EXPECT_EQ(poDebugData->m_fn_iGetMountLine(), 18);
    EXPECT_EQ(poDebugData->m_fn_iGetSizeLine(), 19);
    EXPECT_EQ(poDebugData->m_fn_iGetPositionLine(), 20);
    // Recording comes on top of the move and does not replace it, so the box stands where the
    // script put it.
    EXPECT_FLOAT_EQ(poBox->m_fn_fGetRelativeX(), 10.0f);
}
