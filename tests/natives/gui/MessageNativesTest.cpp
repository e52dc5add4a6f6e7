// The natives of the registered messages: the records each component's table holds, linking in
// order of the keys, immediate and delayed sending, the payload by format, and the refusal of a
// missing component or an id outside the table.
#include "core/value/NetMessage.h"
#include "gui/Manager.h"
#include "gui/Object.h"
#include "natives/gui/VMManager.h"
#include "script/vm/NativeCall.h"
#include "support/LogCapture.h"
#include "gui/FakeInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TStrings = std::vector<std::string>;

// A value of a native's arguments.
struct SValue
{
    // The kind picks which of the three value members below is meaningful; the other two keep
    // their zero or null defaults.
    enum EKind
    {
        eInt,
        eFloat,
        eText,
    };
    // The constructors are implicit so that a braced list can mix kinds, and the literal's type
    // decides what the native receives: 5 goes as an integer, 5.0 as a float.
    SValue(int _iValue) : m_eKind(eInt), m_iValue(_iValue) {}
    SValue(double _dValue) : m_eKind(eFloat), m_fValue(static_cast<float>(_dValue)) {}
    // Just the pointer is kept, so the text must live until the native has been called.
    SValue(const char* _szText) : m_eKind(eText), m_szText(_szText) {}

    EKind m_eKind;
    int m_iValue = 0;
    float m_fValue = 0.0f;
    const char* m_szText = nullptr;
};

// Three components of one manager, each on a fake interface that handles "Score" with an integer
// and "Title" with a text. Natives are looked up by name and called with a component's handle, as
// a script would call them. The interfaces share one journal, with entries such as "B:Score 42",
// so the order of its entries is the order of delivery across components.
class MessageNativesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (FakeInterface* poInterface : {&m_oA, &m_oB, &m_oC})
        {
            poInterface->m_fn_roAdd("Score", {i32t});
            poInterface->m_fn_roAdd("Title", {szt});
        }
        m_poA = m_oManager.m_fn_poNewObject(&m_oA);
        m_poB = m_oManager.m_fn_poNewObject(&m_oB);
        m_poC = m_oManager.m_fn_poNewObject(&m_oC);
    }

    // Calls the native with the component's handle first, then the values; its result.
    Net_CArgument m_fn_oCall(const char* _szNative, Gui_CComponent* _poComponent, std::vector<SValue> _aoValues = {})
    {
        const VM_SNative* poNative = VM_fnFindNative(Gui_fnGetNatives(), _szNative);
        // An EXPECT, since the fatal ASSERT macros need a function returning void. The null check
        // before the call then lets a default result come back instead of a crash.
        EXPECT_NE(poNative, nullptr) << _szNative;
        // Slot 0 is for the handle, so value i lands in slot i + 1: {"Score", "i32x", 5} makes
        // four arguments.
        std::vector<Net_CArgument> aoArgs(_aoValues.size() + 1);
        // A null component is passed as handle 0, which is how the tests reach the missing
        // component case.
        Net_fnSetHandleValue(&aoArgs[0], _poComponent != nullptr ? _poComponent->m_fn_iGetHandle() : 0);
        for (std::size_t i = 0; i < _aoValues.size(); ++i)
        {
            const SValue& roValue = _aoValues[i];
            if (roValue.m_eKind == SValue::eInt)
                aoArgs[i + 1].Set_i32Value(roValue.m_iValue);
            else if (roValue.m_eKind == SValue::eFloat)
                aoArgs[i + 1].Set_f32Value(roValue.m_fValue);
            else
                aoArgs[i + 1].Set_szValue(roValue.m_szText);
        }
        Net_CArgument oResult;
        if (poNative != nullptr)
            VM_fnCallNative(*poNative, &m_oLibrary, nullptr, static_cast<unsigned>(aoArgs.size()), aoArgs.data(), &oResult);
        return oResult;
    }
    // Reads the integer member whatever type the native answered, so it suits integer answers or
    // calls whose result is dropped. Text and float answers are read through m_fn_oCall.
    int m_fn_iCall(const char* _szNative, Gui_CComponent* _poComponent, std::vector<SValue> _aoValues = {})
    {
        return m_fn_oCall(_szNative, _poComponent, std::move(_aoValues)).m_i32Value;
    }

    LogCapture m_oLog;
    // Members are destroyed in reverse order: the journal must stay ahead of the interfaces that
    // hold its address, and the interfaces ahead of the manager whose components use them.
    TStrings m_astrJournal;
    FakeInterface m_oA{"A", &m_astrJournal};
    FakeInterface m_oB{"B", &m_astrJournal};
    FakeInterface m_oC{"C", &m_astrJournal};
    Gui_CManager m_oManager;
    Gui_CVMManager m_oLibrary{nullptr, &m_oManager};
    Gui_CComponent* m_poA = nullptr;
    Gui_CComponent* m_poB = nullptr;
    Gui_CComponent* m_poC = nullptr;
};

} // namespace

TEST_F(MessageNativesTest, RegisteringOneNameTwiceGivesTwoIdsOfOneMessage)
{
    EXPECT_EQ(m_fn_iCall("RegisterMsg", m_poA, {"Score", "i32x"}), 0);
    EXPECT_EQ(m_fn_iCall("RegisterMsg", m_poA, {"Score", "i32x"}), 1);
    EXPECT_EQ(m_poA->m_fn_iGetNumRegisteredMsgs(), 2);
    // Ids 0 and 1 are separate records, but both lead to the same message object, whose count of
    // registrations goes to 2 and drops to 1 when one is unregistered.
    StateMachineMsg* poFirst = m_poA->m_fn_poGetRegisteredMsg(0)->m_oRecord.GetRegistered();
    ASSERT_NE(poFirst, nullptr);
    EXPECT_EQ(m_poA->m_fn_poGetRegisteredMsg(1)->m_oRecord.GetRegistered(), poFirst);
    EXPECT_EQ(poFirst->m_fn_strGetName(), "Score");
    EXPECT_EQ(poFirst->m_fn_uiGetNumRegistered(), 2u);
    // Unregistering leaves the record in place: ids stay valid.
    m_fn_iCall("UnRegisterMsg", m_poA, {0});
    EXPECT_EQ(m_poA->m_fn_iGetNumRegisteredMsgs(), 2);
    EXPECT_EQ(poFirst->m_fn_uiGetNumRegistered(), 1u);
    EXPECT_EQ(m_fn_iCall("RegisterAndLinkMsg", m_poB, {"Score", "i32x", 3.7}), 0) << "a table per component";
}

TEST_F(MessageNativesTest, LinkingAnUnknownNameWarnsAndItsRecordDeliversNothing)
{
    // The link still takes a record and answers its id, so the warning in the log is the sign that
    // the name was not found.
    const int iId = m_fn_iCall("LinkMsg", m_poB, {"Nobody", "i32x", 0});
    EXPECT_EQ(iId, 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Unknown message to link : Nobody"));
    m_fn_iCall("SendMsg", m_poB, {iId, 0.0});
    EXPECT_TRUE(m_astrJournal.empty());
}

TEST_F(MessageNativesTest, SendingNowRunsEveryLinkedHandlerByIncreasingKeyBeforeItReturns)
{
    // A registers without linking, so it sends but has no journal entry of its own.
    const int iSent = m_fn_iCall("RegisterMsg", m_poA, {"Score", "i32x"});
    m_fn_iCall("LinkMsg", m_poB, {"Score", "i32x", 5});
    // C links after B and yet is expected first, which shows that the key decides and not the
    // order of linking. The key may come as a float too.
    m_fn_iCall("RegisterAndLinkMsg", m_poC, {"Score", "0", 2.9});
    m_fn_iCall("MsgSeti32", m_poA, {iSent, 42});
    m_fn_iCall("SendMsg", m_poA, {iSent, 0.0});
    EXPECT_EQ(m_astrJournal, (TStrings{"C:Score 42", "B:Score 42"})) << "C's key 2 before B's 5";

    // To one receiver only.
    m_astrJournal.clear();
    m_poB->m_fn_vSetId(77);
    m_fn_iCall("MsgSetReceiverId", m_poA, {iSent, 77});
    m_fn_iCall("SendMsg", m_poA, {iSent, 0.0});
    EXPECT_EQ(m_astrJournal, (TStrings{"B:Score 42"}));

    // A deleted component is linked no more.
    m_astrJournal.clear();
    // Receiver id 0 lifts the restriction. Left at 77, the message would pass C by and the check
    // after the deletion would fail.
    m_fn_iCall("MsgSetReceiverId", m_poA, {iSent, 0});
    m_oManager.m_fn_vDeleteComponent(m_poB);
    m_fn_iCall("SendMsg", m_poA, {iSent, 0.0});
    EXPECT_EQ(m_astrJournal, (TStrings{"C:Score 42"}));
}

TEST_F(MessageNativesTest, APositiveDelayWaitsForTheClock)
{
    const int iSent = m_fn_iCall("RegisterAndLinkMsg", m_poA, {"Score", "i32x", 0.0});
    m_fn_iCall("MsgSeti32", m_poA, {iSent, 7});
    m_fn_iCall("SendMsg", m_poA, {iSent, 0.5});
    EXPECT_TRUE(m_astrJournal.empty());
    m_poA->m_fn_vAdvance(0.25f);
    EXPECT_TRUE(m_astrJournal.empty());
    // The clock now stands at 0.25 + 0.5 = 0.75, past the delay of 0.5, and the message arrives
    // once.
    m_poA->m_fn_vAdvance(0.5f);
    EXPECT_EQ(m_astrJournal, (TStrings{"A:Score 7"}));
}

TEST_F(MessageNativesTest, ThePayloadArrivesByFormatAndATextIsCopied)
{
    const int iTitle = m_fn_iCall("RegisterMsg", m_poA, {"Title", "szx"});
    m_fn_iCall("LinkMsg", m_poB, {"Title", "szx", 0});
    {
        // The script's argument storage goes as soon as the native returns.
        std::string strText = "Paris-Roubaix";
        m_fn_iCall("MsgSetsz", m_poA, {iTitle, strText.c_str()});
        // The new text has the same 13 characters, so a record that kept the pointer would show
        // the change.
        strText.assign("overwritten!!");
    }
    m_fn_iCall("SendMsg", m_poA, {iTitle, 0.0});
    EXPECT_EQ(m_astrJournal, (TStrings{"B:Title 'Paris-Roubaix'"}));
    // The text is read from a temporary result, which lives until the end of this full expression.
    EXPECT_STREQ(m_fn_oCall("MsgGetsz", m_poA, {iTitle}).Get_szValue(), "Paris-Roubaix");

    // A text queued keeps the value it was sent with while the record takes another.
    m_astrJournal.clear();
    m_fn_iCall("SendMsg", m_poA, {iTitle, 1.0});
    m_fn_iCall("MsgSetsz", m_poA, {iTitle, "Milano-Sanremo"});
    m_poA->m_fn_vAdvance(2.0f);
    EXPECT_EQ(m_astrJournal, (TStrings{"B:Title 'Paris-Roubaix'"}));

    // An integer stored in a record of a text format is never read as an address.
    m_astrJournal.clear();
    m_fn_iCall("MsgSeti32", m_poA, {iTitle, 0x12345});
    m_fn_iCall("SendMsg", m_poA, {iTitle, 0.0});
    EXPECT_EQ(m_astrJournal, (TStrings{"B:Title ''"}));
    EXPECT_STREQ(m_fn_oCall("MsgGetsz", m_poA, {iTitle}).Get_szValue(), "");

    const int iScore = m_fn_iCall("RegisterAndLinkMsg", m_poA, {"Score", "i32x", 0.0});
    // A float is stored and read back unchanged even though the record's format is an integer one;
    // the integer set next replaces it.
    m_fn_iCall("MsgSetf32", m_poA, {iScore, 2.5});
    EXPECT_FLOAT_EQ(m_fn_oCall("MsgGetf32", m_poA, {iScore}).m_f32Value, 2.5f);
    m_fn_iCall("MsgSeti32", m_poA, {iScore, -3});
    EXPECT_EQ(m_fn_iCall("MsgGeti32", m_poA, {iScore}), -3);
    m_astrJournal.clear();
    m_fn_iCall("SendMsg", m_poA, {iScore, 0.0});
    EXPECT_EQ(m_astrJournal, (TStrings{"A:Score -3"}));
}

TEST_F(MessageNativesTest, AnIdOutsideTheTableOrAMissingComponentIsRefusedByEveryNative)
{
    // The table holds the single id 0, so the bad ids below are one before it, the first past the
    // end and one far outside.
    const int iId = m_fn_iCall("RegisterAndLinkMsg", m_poA, {"Score", "i32x", 0.0});
    m_fn_iCall("MsgSeti32", m_poA, {iId, 9});
    struct SCase
    {
        // The values that follow the id; the loop puts the bad id in front of them.
        const char* m_szNative;
        std::vector<SValue> m_aoValues;
    };
    const std::vector<SCase> aoCases = {
        {"UnRegisterMsg", {}},      {"UnLinkMsg", {}},      {"SendMsg", {0.0}},     {"MsgSetReceiverId", {3}},
        {"MsgSeti32", {5}},         {"MsgSetf32", {1.5}},   {"MsgSetsz", {"text"}}, {"MsgGeti32", {}},
        {"MsgGetf32", {}},          {"MsgGetsz", {}},
    };
    for (const SCase& roCase : aoCases)
        for (int iBadId : {-1, 1, 1000})
        {
            std::vector<SValue> aoValues{iBadId};
            aoValues.insert(aoValues.end(), roCase.m_aoValues.begin(), roCase.m_aoValues.end());
            // The log accumulates over all 30 calls, so the count is compared before and after; a
            // mere search would be satisfied by the first refusal.
            const std::size_t uiBefore = m_oLog.m_fn_uiCount("Bad registered message");
            const Net_CArgument oResult = m_fn_oCall(roCase.m_szNative, m_poA, aoValues);
            EXPECT_EQ(m_oLog.m_fn_uiCount("Bad registered message"), uiBefore + 1) << roCase.m_szNative << " " << iBadId;
            // Natives that answer a float or a text have no integer to compare, so the zero is
            // checked for integer results alone.
            if (oResult.GetType() == i32t)
            {
                EXPECT_EQ(oResult.m_i32Value, 0) << roCase.m_szNative;
            }
        }
    // A is linked to its own message, so a send that reached record 0 by mistake would have left
    // an entry here.
    EXPECT_TRUE(m_astrJournal.empty());
    EXPECT_EQ(m_fn_iCall("MsgGeti32", m_poA, {iId}), 9) << "the record is untouched";
    EXPECT_EQ(m_poA->m_fn_iGetNumRegisteredMsgs(), 1);

    // One list of values serves all four natives, whatever they take, because the missing
    // component alone must cause the refusal. The expected log text is built from the native's
    // name, as in Gui_fnSendMsg.
    for (const char* szNative : {"RegisterMsg", "LinkMsg", "SendMsg", "MsgGetsz"})
    {
        const Net_CArgument oResult = m_fn_oCall(szNative, nullptr, {"Score", "i32x", 0});
        EXPECT_TRUE(m_oLog.m_fn_bContains(std::string("Gui : Bad parameters (Gui_fn") + szNative + ")")) << szNative;
        if (oResult.GetType() == szt)
        {
            EXPECT_STREQ(Net_CArgument(oResult).Get_szValue(), "");
        }
        else
        {
            EXPECT_EQ(oResult.m_i32Value, 0) << szNative;
        }
    }
}
