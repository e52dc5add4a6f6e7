// Script interfaces mounted on GUI components: the dispatch to their functions, the "Gui_Post"
// native, and the handles scripts hold for components.
#include "core/value/NetMessage.h"
#include "gui/Component.h"
#include "natives/gui/ScriptInterface.h"
#include "natives/gui/VMManager.h"
#include "script/vm/ProgramBuilder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Two interfaces that both answer "Click", each writing its number into global 0; the first
// also answers "Score"(i32x, szx), keeping the values in globals 1 and 2. "send"(component,
// name) posts the name to the component through Gui_Post and returns the answer.
class ScriptInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramBuilder oBuilder;
        oBuilder.m_fn_iGlobalInt(0);
        oBuilder.m_fn_iGlobalInt(0);
        oBuilder.m_fn_iGlobalInt(0);
        const int iPost = oBuilder.m_fn_iExtern("Gui_Post", 2);
        VM_CInterface* poFirst = oBuilder.m_fn_poInterface("First");
        VM_CInterface* poSecond = oBuilder.m_fn_poInterface("Second");
        for (int i = 1; i <= 2; ++i)
        {
            VM_CSymbol* poClick = oBuilder.m_fn_poFunction(i == 1 ? "firstClick" : "secondClick", 0, 0);
            oBuilder.m_fn_vBegin(poClick);
            oBuilder.m_fn_uiPushInt(i);
            oBuilder.m_fn_uiStoreGlobal(0);
            oBuilder.m_fn_uiReturn(poClick);
            (i == 1 ? poFirst : poSecond)->AddMessage(poClick, "Click");
        }
        VM_CSymbol* poScore = oBuilder.m_fn_poFunction("score", 2, 2, {VM_TYPE_I32X, VM_TYPE_SZX});
        oBuilder.m_fn_vBegin(poScore);
        oBuilder.m_fn_uiPushLocal(0);
        oBuilder.m_fn_uiStoreGlobal(1);
        oBuilder.m_fn_uiPushLocal(1);
        oBuilder.m_fn_uiStoreGlobal(2);
        oBuilder.m_fn_uiReturn(poScore);
        poFirst->AddMessage(poScore, "Score");

        VM_CSymbol* poSend = oBuilder.m_fn_poFunction("send", 2, 2);
        oBuilder.m_fn_vBegin(poSend);
        oBuilder.m_fn_uiPushLocal(0);
        oBuilder.m_fn_uiPushLocal(1);
        oBuilder.m_fn_uiCallExtern(iPost, 2);
        oBuilder.m_fn_uiReturnValue(poSend);
        oBuilder.m_fn_vExport(poSend);
        m_poMemory = oBuilder.m_fn_poLoad();
        m_poMemory->LinkNative(nullptr, *VM_fnFindNative(Gui_fnGetNatives(), "Gui_Post"));
    }

    std::int32_t m_fn_iGlobal(std::uint32_t _uiSlot) { return m_poMemory->GetHeapSlot(_uiSlot)->m_i32Value; }

    // The value of "send"(_iHandle, _szName).
    std::int32_t m_fn_iSend(std::int32_t _iHandle, const char* _szName)
    {
        Net_CArgument aoArgs[2];
        aoArgs[0].Set_i32Value(_iHandle);
        aoArgs[1].Set_szValue(_szName);
        Net_CArgument oResult;
        m_poMemory->CallFunction("send", 2, aoArgs, &oResult);
        return oResult.m_i32Value;
    }

    static const int s_iFirst = 1;
    static const int s_iSecond = 2;

    LogCapture m_oLog;
    std::unique_ptr<VM_CMemory> m_poMemory;
};

class ScriptCommandComponent : public Gui_CComponent
{
public:
    std::string m_strCommand;

protected:
    bool m_fn_bRunCommand(const char* _szName) override
    {
        m_strCommand = _szName;
        return true;
    }
};

} // namespace

TEST_F(ScriptInterfaceTest, TheLastMountedInterfaceThatAnswersRunsItsFunction)
{
    Gui_CComponent oComponent;
    Gui_fnMountScriptInterface(oComponent, m_poMemory.get(), s_iFirst);
    Gui_fnMountScriptInterface(oComponent, m_poMemory.get(), s_iSecond);
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString("Click");
    EXPECT_TRUE(oComponent.m_fn_bDispatchMessage(&oMessage, 0));
    EXPECT_EQ(m_fn_iGlobal(0), 2);

    // Only the first answers "Score"; its values become the function's parameters.
    oMessage.m_fn_vSetArgCount(0);
    oMessage.m_fn_vAddString("Score");
    oMessage.m_fn_vAddInt(37);
    oMessage.m_fn_vAddString("points");
    oComponent.m_fn_vPostMessage(&oMessage, 2);
    EXPECT_EQ(m_fn_iGlobal(1), 37);
    EXPECT_STREQ(m_poMemory->GetHeapSlot(2)->Get_szValue(), "points");
    EXPECT_EQ(m_poMemory->GetStackPointer(), 0u);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

TEST_F(ScriptInterfaceTest, AMessageWithTheWrongNumberOfValuesIsNotHandled)
{
    Gui_CComponent oComponent;
    Gui_fnMountScriptInterface(oComponent, m_poMemory.get(), s_iFirst);
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString("Score");
    oMessage.m_fn_vAddInt(1);
    EXPECT_FALSE(oComponent.m_fn_bDispatchMessage(&oMessage, 1));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Bad argument number (1/2) in message [Score]"));
    EXPECT_FALSE(oComponent.m_fn_bDispatchMessage(&oMessage, 5)) << "more values than the message holds";
    EXPECT_EQ(m_fn_iGlobal(1), 0);
}

TEST_F(ScriptInterfaceTest, ANameNoInterfaceAnswersGoesToTheComponentsCommands)
{
    ScriptCommandComponent oComponent;
    Gui_fnMountScriptInterface(oComponent, m_poMemory.get(), s_iFirst);
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString("Refresh");
    EXPECT_TRUE(oComponent.m_fn_bDispatchMessage(&oMessage, 0));
    EXPECT_EQ(oComponent.m_strCommand, "Refresh");

    oComponent.m_strCommand.clear();
    oMessage.m_fn_vAddInt(3);
    EXPECT_FALSE(oComponent.m_fn_bDispatchMessage(&oMessage, 1)) << "a command takes no value";
    EXPECT_TRUE(oComponent.m_strCommand.empty());

    Gui_CComponent oPlain;
    EXPECT_FALSE(oPlain.m_fn_bDispatchMessage(&oMessage, 0));
}

TEST_F(ScriptInterfaceTest, ScriptsPostThroughGuiPostAndLearnWhetherItWasHandled)
{
    Gui_CComponent oComponent;
    Gui_fnMountScriptInterface(oComponent, m_poMemory.get(), s_iFirst);
    EXPECT_EQ(m_fn_iSend(oComponent.m_fn_iGetHandle(), "Click"), 1);
    EXPECT_EQ(m_fn_iGlobal(0), 1);
    EXPECT_EQ(m_fn_iSend(oComponent.m_fn_iGetHandle(), "Nothing"), 0);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));

    EXPECT_EQ(m_fn_iSend(0, "Click"), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! Gui : bad parameters (Gui_fnPostMessage)"));
    EXPECT_EQ(m_poMemory->GetStackPointer(), 0u);
}

TEST_F(ScriptInterfaceTest, AHandleOutlivedByItsComponentNamesNothing)
{
    std::int32_t iOld = 0;
    {
        Gui_CComponent oComponent;
        iOld = oComponent.m_fn_iGetHandle();
        EXPECT_GT(iOld, 0);
        EXPECT_EQ(Net_CMessageTarget::s_fn_poFromHandle(iOld), &oComponent);
        EXPECT_EQ(Gui_fnFindComponent(iOld), static_cast<Net_CMessageReceiver*>(&oComponent));
    }
    EXPECT_EQ(Gui_fnFindComponent(iOld), nullptr);
    EXPECT_EQ(Net_CMessageTarget::s_fn_poFromHandle(iOld), nullptr);
    Gui_CComponent oNext;
    EXPECT_NE(oNext.m_fn_iGetHandle(), iOld) << "the slot is reused under a new handle";
    EXPECT_EQ(Net_CMessageTarget::s_fn_poFromHandle(iOld), nullptr);
    for (std::int32_t iForged : {0, -1, 0x7FFFFFFF, oNext.m_fn_iGetHandle() + 1})
        EXPECT_EQ(Net_CMessageTarget::s_fn_poFromHandle(iForged), nullptr) << iForged;

    EXPECT_EQ(m_fn_iSend(iOld, "Click"), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Gui : bad parameters (Gui_fnPostMessage)"));
}

TEST_F(ScriptInterfaceTest, OnlyInterfacesTheProgramHasAreMounted)
{
    Gui_CComponent oComponent;
    Gui_fnMountScriptInterface(oComponent, m_poMemory.get(), 7);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! Gui : Null interface"));
    Gui_fnMountScriptInterface(oComponent, nullptr, 1);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! Gui : bad parameters (m_fn_vSetInterface)"));
    EXPECT_EQ(oComponent.m_fn_iGetNumInterfaces(), 0);
}
