// Script interfaces set on GUI components: the delivery to their functions, the binding of the
// events by the functions' parameters, the "Gui_Post" native, and the handles scripts hold for
// components.
#include "core/value/NetMessage.h"
#include "gui/Manager.h"
#include "gui/Object.h"
#include "natives/gui/ScriptInterface.h"
#include "natives/gui/VMManager.h"
#include "script/vm/ProgramBuilder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Two interfaces that both answer "Click", each writing its number into global 0 and answering
// it; the first also answers "Score"(i32x, szx), keeping the values in globals 1 and 2, and
// "MouseMove"(i32x, i32x), keeping x in global 1; the second declares "MouseMove"(szx, i32x).
// "send"(component, name) posts the name to the component through Gui_Post and returns the
// answer.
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
            oBuilder.m_fn_uiPushInt(i);
            oBuilder.m_fn_uiReturnValue(poClick);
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
        VM_CSymbol* poMove = oBuilder.m_fn_poFunction("move", 2, 2, {VM_TYPE_I32X, VM_TYPE_I32X});
        oBuilder.m_fn_vBegin(poMove);
        oBuilder.m_fn_uiPushLocal(0);
        oBuilder.m_fn_uiStoreGlobal(1);
        oBuilder.m_fn_uiReturn(poMove);
        poFirst->AddMessage(poMove, "MouseMove");
        VM_CSymbol* poBadMove = oBuilder.m_fn_poFunction("badMove", 2, 2, {VM_TYPE_SZX, VM_TYPE_I32X});
        oBuilder.m_fn_vBegin(poBadMove);
        oBuilder.m_fn_uiReturn(poBadMove);
        poSecond->AddMessage(poBadMove, "MouseMove");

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

    // A new object of the manager with the program's interfaces set in the order given.
    Gui_CComponent* m_fn_poNewComponent(std::initializer_list<int> _aiInterfaces)
    {
        Gui_CComponent* poComponent = nullptr;
        for (int iInterface : _aiInterfaces)
        {
            Gui_CInterface* poInterface = m_oInterfaces.m_fn_poGet(m_poMemory.get(), iInterface);
            if (poComponent == nullptr)
                poComponent = m_oManager.m_fn_poNewObject(poInterface);
            else
                poComponent->m_fn_vAddInterface(poInterface);
        }
        return poComponent;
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
    // The program outlives the manager: its components' last handlers run on it.
    Gui_CScriptInterfaces m_oInterfaces;
    Gui_CManager m_oManager;
};

} // namespace

TEST_F(ScriptInterfaceTest, TheLastAddedInterfaceThatAnswersRunsItsFunction)
{
    Gui_CComponent* poComponent = m_fn_poNewComponent({s_iFirst, s_iSecond});
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString("Click");
    EXPECT_EQ(poComponent->m_fn_iPostMessage(&oMessage), 1) << "the function answered 2";
    EXPECT_EQ(m_fn_iGlobal(0), 2);

    // Only the first answers "Score"; its values become the function's parameters.
    oMessage.m_fn_vSetArgCount(0);
    oMessage.m_fn_vAddString("Score");
    oMessage.m_fn_vAddInt(37);
    oMessage.m_fn_vAddString("points");
    poComponent->m_fn_vPostMessage(&oMessage, 2);
    EXPECT_EQ(m_fn_iGlobal(1), 37);
    EXPECT_STREQ(m_poMemory->GetHeapSlot(2)->Get_szValue(), "points");
    EXPECT_EQ(m_poMemory->GetStackPointer(), 0u);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

TEST_F(ScriptInterfaceTest, AMessageWithTheWrongNumberOfValuesIsNotRun)
{
    Gui_CComponent* poComponent = m_fn_poNewComponent({s_iFirst});
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString("Score");
    oMessage.m_fn_vAddInt(1);
    EXPECT_EQ(poComponent->m_fn_iPostMessage(&oMessage), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Bad argument number (1/2) in message [Score]"));
    EXPECT_EQ(m_fn_iGlobal(1), 0);
    EXPECT_EQ(m_poMemory->GetStackPointer(), 0u);
}

TEST_F(ScriptInterfaceTest, EventsBindToTheFunctionWhoseParametersFitTheEvent)
{
    // The second interface's MouseMove takes a text first: the first interface's is bound.
    Gui_CComponent* poComponent = m_fn_poNewComponent({s_iFirst, s_iSecond});
    EXPECT_TRUE(m_oLog.m_fn_bContains("Bad argument type in message [MouseMove]"));
    EXPECT_EQ(poComponent->m_fn_uiGetEventEntry(Gui_eEvent_MouseMove), 0u);
    Net_CMessage& roMove = m_oManager.m_fn_roGetNumberTemplate(Gui_eEvent_MouseMove);
    roMove.m_fn_poGetArg(1)->Set_i32Value(41);
    roMove.m_fn_poGetArg(2)->Set_i32Value(9);
    poComponent->m_fn_iPostMessage(&roMove);
    EXPECT_EQ(m_fn_iGlobal(1), 41);
    EXPECT_EQ(m_poMemory->GetStackPointer(), 0u);
}

TEST_F(ScriptInterfaceTest, ScriptsPostThroughGuiPostAndLearnWhetherItWasHandled)
{
    Gui_CComponent* poComponent = m_fn_poNewComponent({s_iFirst});
    EXPECT_EQ(m_fn_iSend(poComponent->m_fn_iGetHandle(), "Click"), 1);
    EXPECT_EQ(m_fn_iGlobal(0), 1);
    EXPECT_EQ(m_fn_iSend(poComponent->m_fn_iGetHandle(), "Nothing"), 0);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));

    EXPECT_EQ(m_fn_iSend(0, "Click"), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! Gui : bad parameters (Gui_fnPostMessage)"));
    EXPECT_EQ(m_poMemory->GetStackPointer(), 0u);
}

TEST_F(ScriptInterfaceTest, AHandleOutlivedByItsComponentNamesNothing)
{
    Gui_CComponent* poComponent = m_fn_poNewComponent({s_iFirst});
    const std::int32_t iOld = poComponent->m_fn_iGetHandle();
    EXPECT_GT(iOld, 0);
    EXPECT_EQ(Net_CMessageTarget::s_fn_poFromHandle(iOld), poComponent);
    EXPECT_EQ(Gui_fnFindComponent(iOld), static_cast<Net_CMessageReceiver*>(poComponent));

    // Deleted, the component waits in the pool and comes back for the next object, under a
    // new handle: the old one names nothing, before and after.
    m_oManager.m_fn_vDeleteComponent(poComponent);
    EXPECT_EQ(Gui_fnFindComponent(iOld), nullptr);
    Gui_CComponent* poNext = m_fn_poNewComponent({s_iSecond});
    EXPECT_EQ(poNext, poComponent) << "pooled and reused";
    EXPECT_NE(poNext->m_fn_iGetHandle(), iOld);
    EXPECT_EQ(Net_CMessageTarget::s_fn_poFromHandle(iOld), nullptr);
    for (std::int32_t iForged : {0, -1, 0x7FFFFFFF, poNext->m_fn_iGetHandle() + 1})
        EXPECT_EQ(Net_CMessageTarget::s_fn_poFromHandle(iForged), nullptr) << iForged;

    EXPECT_EQ(m_fn_iSend(iOld, "Click"), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Gui : bad parameters (Gui_fnPostMessage)"));
    EXPECT_EQ(m_fn_iGlobal(0), 0) << "the reused component ran nothing for the old handle";
}

TEST_F(ScriptInterfaceTest, OnlyInterfacesTheProgramHasAreSet)
{
    EXPECT_EQ(m_oInterfaces.m_fn_poGet(m_poMemory.get(), 7), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! Gui : Null interface"));
    EXPECT_EQ(m_oInterfaces.m_fn_poGet(nullptr, 1), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! Gui : bad parameters (m_fn_vSetInterface)"));
    EXPECT_EQ(m_oInterfaces.m_fn_poGet(m_poMemory.get(), s_iFirst), m_oInterfaces.m_fn_poGet(m_poMemory.get(), s_iFirst))
        << "one per interface";
}
