// The network natives, called as the script machine calls them: context, parameters, result.
#include "core/net/NetTestSupport.h"

#include "natives/core/NetLibrary.h"
#include "core/value/ReceiverDirectory.h"
#include "core/net/UDPClient.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Components named by small integers, as a GUI could name them.
class STestDirectory : public Net_CReceiverDirectory
{
public:
    // The number given out is the size after the push, so the first component is 1 and 0 stays
    // free to mean no component.
    int m_fn_iAdd(Net_CMessageReceiver* _poReceiver)
    {
        m_apoReceivers.push_back(_poReceiver);
        return static_cast<int>(m_apoReceivers.size());
    }
    Net_CMessageReceiver* m_fn_poGetReceiver(const Net_CArgument& _roValue) override
    {
        const int iValue = _roValue.Get_i32Value();
        // The range is checked before the index is used: with two components, 2 gives the second
        // one, while 0 and 3 give null.
        return iValue >= 1 && iValue <= static_cast<int>(m_apoReceivers.size()) ? m_apoReceivers[iValue - 1] : nullptr;
    }
    void m_fn_vSetReceiverValue(Net_CMessageReceiver* _poReceiver, Net_CArgument* _poResult) override
    {
        // Stays 0 for a null receiver or one that was never added, which m_fn_poGetReceiver turns
        // back into null.
        int iValue = 0;
        for (std::size_t i = 0; i < m_apoReceivers.size(); ++i)
            if (_poReceiver != nullptr && m_apoReceivers[i] == _poReceiver)
                iValue = static_cast<int>(i) + 1;
        _poResult->Set_i32Value(iValue);
    }

private:
    std::vector<Net_CMessageReceiver*> m_apoReceivers;
};

// Holds a manager, a library working on it and two numbered components that record what is posted
// to them. Tests go through m_fn_oCall and its two shorthands rather than calling the library's
// natives directly, so parameters and results take the same route as in a script.
class NetLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory has to be in place before a test passes a component number to a native,
        // since that number is resolved through it.
        m_oLibrary.m_fn_vSetReceiverDirectory(&m_oDirectory);
        m_iServerComponent = m_oDirectory.m_fn_iAdd(&m_oServerReceiver);
        m_iClientComponent = m_oDirectory.m_fn_iAdd(&m_oClientReceiver);
    }
    // Scripts own what the natives create: whatever a test left is closed and destroyed.
    void TearDown() override
    {
        // Only handles 1 to 199 are tried. An object with a higher handle would be missed here and
        // show up in the count below.
        for (std::int32_t iHandle = 1; iHandle < 200; ++iHandle)
            if (Net_CNetwork* poObject = m_oManager.m_fn_poFindHandle(iHandle))
            {
                // Closing may still post events, so it has to happen while the receivers and the
                // directory are alive.
                poObject->m_fn_vClose(0);
                m_oManager.m_fn_vDestroyLater(poObject);
            }
        m_oManager.m_fn_vFlush();
        m_oManager.m_fn_vFlush();
        // Checked after each test of this fixture, so an object left in the manager fails the test
        // that created it.
        EXPECT_EQ(m_oManager.m_fn_iGetNumObjects(), 0);
    }

    // Looks the native up by name and calls it with the parameter count and array a script would
    // pass. The parameters are taken by value because the call wants a pointer to storage that
    // lives until it returns. An unknown name fails the test, but the empty result is still
    // returned and null is not followed.
    Net_CArgument m_fn_oCall(const char* _szNative, std::vector<Net_CArgument> _aoParams = {})
    {
        const VM_SNative* poNative = Net_CLibrary::s_fn_poFindNative(_szNative);
        Net_CArgument oResult;
        EXPECT_NE(poNative, nullptr) << _szNative;
        if (poNative != nullptr)
            VM_fnCallNative(*poNative, &m_oLibrary, nullptr, static_cast<unsigned>(_aoParams.size()), _aoParams.data(), &oResult);
        return oResult;
    }
    // Reads the result as an integer whatever its type, so it also serves natives that answer with
    // a dynamic handle. Tests that care about the type use m_fn_oCall.
    std::int32_t m_fn_iCall(const char* _szNative, std::vector<Net_CArgument> _aoParams = {})
    {
        return m_fn_oCall(_szNative, std::move(_aoParams)).Get_i32Value();
    }
    // The text is copied into the string before the temporary result that holds it is destroyed.
    std::string m_fn_strCall(const char* _szNative, std::vector<Net_CArgument> _aoParams = {})
    {
        return m_fn_oCall(_szNative, std::move(_aoParams)).Get_szValue();
    }

    // A TCP server and a client connected to it; returns the server's end.
    std::int32_t m_fn_iConnectOverTCP(std::int32_t* _piServer, std::int32_t* _piClient)
    {
        *_piServer = m_fn_iCall("NetServer_Create", {Net_fnInt(0), Net_fnInt(m_iServerComponent)});
        // The server was created on port 0, so the real port is known only by asking for it before
        // the client connects.
        const int iPort = m_fn_iCall("NetServer_GetPort", {Net_fnInt(*_piServer)});
        *_piClient = m_fn_iCall("NetClient_Create", {Net_fnText("127.0.0.1"), Net_fnInt(iPort), Net_fnInt(m_iClientComponent)});
        // Both counts must be exactly 1, so this helper works once per test: after a second
        // connection the counts would be 2 and the wait could not succeed.
        EXPECT_TRUE(fnRunFramesUntil(m_oManager, [&] {
            return m_oServerReceiver.m_fn_iCount("Connect") == 1 && m_oClientReceiver.m_fn_iCount("Connect") == 1;
        }));
        // The first value of the server's "Connect" is the handle of its end of the connection.
        // When the event did not come the answer is 0, and the caller has to stop there.
        return m_oServerReceiver.m_fn_iCount("Connect") == 1
                   ? Net_fnGetHandleValue(m_oServerReceiver.m_fn_aoNamed("Connect")[0].m_aoValues[0])
                   : 0;
    }

    // Members are built in this order and destroyed in reverse, so the log covers the whole life
    // of the manager and the library. The receivers go before the manager, which is why TearDown
    // must first remove the objects that could still post to them.
    LogCapture m_oLog;
    Net_CManager m_oManager;
    Net_CLibrary m_oLibrary{nullptr, &m_oManager};
    STestDirectory m_oDirectory;
    STestReceiver m_oServerReceiver;
    STestReceiver m_oClientReceiver;
    // Until SetUp fills them these are 0, the directory's number for no component.
    int m_iServerComponent = 0;
    int m_iClientComponent = 0;
};

} // namespace

// Calls each native in the table with a count of 0 and a null parameter array. Those listed in
// aoExpected also have their result checked; for the others it is enough to return.
TEST_F(NetLibraryTest, EveryNativeCalledWithoutItsParametersHarmsNothing)
{
    // A null m_szText means the integer is compared, otherwise the text is, and m_iValue is
    // ignored.
    struct SExpected
    {
        const char* m_szNative;
        Net_EArgumentType m_eType;
        int m_iValue;
        const char* m_szText;
    };
    // A missing client gives the distant port -1, which differs from the 0 that a local client
    // gives.
    const SExpected aoExpected[] = {
        {"NetServer_Destroy", i32t, 0, nullptr},     {"NetClient_Disconnect", i32t, 0, nullptr},
        {"NetClient_Send", i32t, 0, nullptr},        {"NetClient_GetDistantIP", szt, 0, ""},
        {"NetClient_GetDistantPort", i32t, -1, nullptr}, {"NetServer_GetPort", i32t, 0, nullptr},
        {"GetCurrentClient", i32t, 0, nullptr},      {"GetCurrentPort", i32t, 0, nullptr},
        {"GetCurrentIP", szt, 0, ""},                {"NetClient_Create", dynamict, 0, nullptr},
    };
    for (const VM_SNative& roNative : Net_CLibrary::s_fn_aoGetNatives())
    {
        Net_CArgument oResult;
        VM_fnCallNative(roNative, &m_oLibrary, nullptr, 0, nullptr, &oResult);
        for (const SExpected& roExpected : aoExpected)
            if (std::string(roExpected.m_szNative) == roNative.m_szName)
            {
                // The type matters as well as the value: NetClient_Create must answer with a
                // dynamic value even when it fails, not with a plain 0.
                EXPECT_EQ(oResult.GetType(), roExpected.m_eType) << roNative.m_szName;
                if (roExpected.m_szText != nullptr)
                    EXPECT_STREQ(oResult.Get_szValue(), roExpected.m_szText) << roNative.m_szName;
                else
                    EXPECT_EQ(oResult.Get_i32Value(), roExpected.m_iValue) << roNative.m_szName;
            }
    }
    // Adding or removing a native means changing this count, and is a reminder to consider a row
    // in aoExpected.
    EXPECT_EQ(Net_CLibrary::s_fn_aoGetNatives().size(), 33u);
    EXPECT_TRUE(m_oLog.m_fn_bContains("null client (client)"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("null server (server)"));
    // Gives whatever the empty calls left in the manager two frames to run before TearDown closes
    // it.
    fnRunFrames(m_oManager, 2);
}

TEST_F(NetLibraryTest, AMissingArgumentIsReportedAndReadsEmpty)
{
    // Every native that takes arguments reports a call without them; the others say nothing.
    for (const VM_SNative& roNative : Net_CLibrary::s_fn_aoGetNatives())
    {
        // The log keeps growing through the loop, so each native is judged by the increase, not by
        // the total.
        const std::size_t uiBefore = m_oLog.m_fn_uiCount("Bad parameters");
        Net_CArgument oResult;
        VM_fnCallNative(roNative, &m_oLibrary, nullptr, 0, nullptr, &oResult);
        // Two truths are compared, so the test fails both when a native with parameters stays
        // silent and when one without them complains. A native may report more than once.
        EXPECT_EQ(m_oLog.m_fn_uiCount("Bad parameters") > uiBefore, roNative.m_ucNumParams > 0) << roNative.m_szName;
    }
    fnRunFrames(m_oManager, 2);

    // A server without its component still listens, with none; a message given no integer
    // gets 0, as before, but the call no longer passes for a good one.
    const std::size_t uiBefore = m_oLog.m_fn_uiCount("Bad parameters");
    // The port is given but the component is not, which accounts for the first of the two reports
    // counted below.
    const std::int32_t iServer = Net_fnGetHandleValue(m_fn_oCall("NetServer_Create", {Net_fnInt(0)}));
    EXPECT_NE(m_oManager.m_fn_poFindHandle(iServer), nullptr);
    const Net_CArgument oMessage = m_fn_oCall("Message_Constructor");
    m_fn_oCall("Message_iAdd", {oMessage});
    // Stops the test on a null message, because the next line follows the pointer.
    ASSERT_NE(m_oLibrary.m_fn_poGetMessage(Net_fnGetHandleValue(oMessage)), nullptr);
    EXPECT_EQ(m_oLibrary.m_fn_poGetMessage(Net_fnGetHandleValue(oMessage))->m_fn_poGetArg(0)->Get_i32Value(), 0);
    // One report comes from the server's missing component and one from the missing integer of
    // Message_iAdd. Message_Constructor takes no parameters and adds none.
    EXPECT_EQ(m_oLog.m_fn_uiCount("Bad parameters"), uiBefore + 2);
    // TearDown walks only the manager's network objects, so a test destroys its own messages.
    m_fn_oCall("Message_Destructor", {oMessage});
}

TEST_F(NetLibraryTest, AServerOnPortZeroTellsThePortTheSystemChose)
{
    const Net_CArgument oServer = m_fn_oCall("NetServer_Create", {Net_fnInt(0), Net_fnInt(m_iServerComponent)});
    EXPECT_EQ(oServer.GetType(), dynamict);
    const std::int32_t iServer = Net_fnGetHandleValue(oServer);
    const int iPort = m_fn_iCall("NetServer_GetPort", {oServer});
    EXPECT_NE(iPort, 0);
    // The native must agree with the port the object itself holds, not merely give something other
    // than 0.
    EXPECT_EQ(iPort, m_oManager.m_fn_poFindHandle(iServer)->m_fn_usGetPort());

    // Destroying answers 1 the first time. The handle is dead at once, without a flush: the port
    // then reads 0 and a second destroy answers 0.
    EXPECT_EQ(m_fn_iCall("NetServer_Destroy", {oServer}), 1);
    EXPECT_EQ(m_fn_iCall("NetServer_GetPort", {oServer}), 0);
    EXPECT_EQ(m_fn_iCall("NetServer_Destroy", {oServer}), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("null server (server)"));

    // Its port is free again at once.
    EXPECT_NE(m_fn_iCall("NetServer_Create", {Net_fnInt(iPort), Net_fnInt(m_iServerComponent)}), 0);
}

TEST_F(NetLibraryTest, ChatThreeTwoPointFiveArrivesAsSent)
{
    std::int32_t iServer = 0;
    std::int32_t iClient = 0;
    const std::int32_t iServerSide = m_fn_iConnectOverTCP(&iServer, &iClient);
    // Without a connection the waits below could not succeed, so the test ends here.
    ASSERT_NE(iServerSide, 0);
    int iCurrentDuringChat = 0;
    // The current client is read inside the post, as a script's event handler would read it. The
    // result is kept in a local and checked once the frames have run.
    m_oServerReceiver.m_fnOnPost = [&](Net_CMessage* _poMessage) {
        if (std::string(_poMessage->m_fn_poGetArg(0)->Get_szValue()) == "Chat")
            iCurrentDuringChat = m_fn_iCall("GetCurrentClient");
    };

    // After the handle come the message name and then its values. A successful send answers with
    // the client's own handle, a refused one with 0.
    EXPECT_EQ(m_fn_iCall("NetClient_Send", {Net_fnInt(iClient), Net_fnText("Chat"), Net_fnInt(3), Net_fnFloat(2.5f)}), iClient);
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_oServerReceiver.m_fn_iCount("Chat") == 1; }));
    const SPosted oChat = m_oServerReceiver.m_fn_aoNamed("Chat")[0];
    // The name is not counted among the values: "Chat", 3, 2.5 arrives as two values, with 3 at
    // index 0.
    ASSERT_EQ(oChat.m_iNumValues, 2);
    EXPECT_EQ(oChat.m_aoValues[0].GetType(), i32t);
    EXPECT_EQ(oChat.m_aoValues[0].Get_i32Value(), 3);
    EXPECT_EQ(oChat.m_aoValues[1].GetType(), f32t);
    // Exact comparison works because 2.5 has an exact binary form and the value travels as a
    // 32-bit float.
    EXPECT_EQ(oChat.m_aoValues[1].Get_f32Value(), 2.5f);
    // The handler must see the server's end of the connection, not the handle the client used to
    // send.
    EXPECT_EQ(iCurrentDuringChat, iServerSide);

    EXPECT_EQ(m_fn_strCall("NetClient_GetDistantIP", {Net_fnInt(iServerSide)}), "127.0.0.1");
    // Seen from the client, the distant port is the one the server listens on.
    EXPECT_EQ(m_fn_iCall("NetClient_GetDistantPort", {Net_fnInt(iClient)}),
              m_fn_iCall("NetServer_GetPort", {Net_fnInt(iServer)}));
    // An accepted connection starts with the component of the server that accepted it.
    EXPECT_EQ(m_fn_iCall("NetClient_GetComponent", {Net_fnInt(iServerSide)}), m_iServerComponent);

    // The answer is 0 here as it is for a null client, so only the event shows that it worked. The
    // client's own "Disconnect" is posted during the call, while the server's needs frames to
    // arrive.
    EXPECT_EQ(m_fn_iCall("NetClient_Disconnect", {Net_fnInt(iClient)}), 0);
    EXPECT_EQ(m_oClientReceiver.m_fn_iCount("Disconnect"), 1);
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_oServerReceiver.m_fn_iCount("Disconnect") == 1; }));
    m_oManager.m_fn_vFlush();
    // The handles of both ends are dead after the flush that followed their "Disconnect".
    EXPECT_EQ(m_fn_iCall("NetClient_GetDistantPort", {Net_fnInt(iClient)}), -1);
    // The server's end was never closed by a native: the client's departure alone ended it.
    EXPECT_EQ(m_fn_iCall("NetClient_GetDistantPort", {Net_fnInt(iServerSide)}), -1);
}

TEST_F(NetLibraryTest, LocalConnectionsAndTheirFailures)
{
    const std::int32_t iServer = Net_fnGetHandleValue(m_fn_oCall("LocalServer_Create", {Net_fnInt(7100), Net_fnInt(m_iServerComponent)}));
    const Net_CArgument oClient = m_fn_oCall("LocalClient_Create", {Net_fnInt(7100), Net_fnInt(m_iClientComponent)});
    EXPECT_EQ(oClient.GetType(), dynamict);
    const std::int32_t iClient = Net_fnGetHandleValue(oClient);
    EXPECT_NE(iClient, 0);
    // No frame has run yet: a local connection posts both "Connect" events before
    // LocalClient_Create returns.
    EXPECT_EQ(m_oClientReceiver.m_fn_iCount("Connect"), 1);
    EXPECT_EQ(m_oServerReceiver.m_fn_iCount("Connect"), 1);
    EXPECT_EQ(m_fn_iCall("NetServer_GetPort", {Net_fnInt(iServer)}), 7100);
    EXPECT_EQ(m_fn_strCall("NetClient_GetDistantIP", {oClient}), "*Local*");
    EXPECT_EQ(m_fn_iCall("NetClient_GetDistantPort", {oClient}), 0);

    m_fn_iCall("NetClient_Send", {oClient, Net_fnText("Hello")});
    // Unlike "Connect", a sent message waits for the flush: the count is 0 before it and 1 after.
    EXPECT_EQ(m_oServerReceiver.m_fn_iCount("Hello"), 0);
    m_oManager.m_fn_vFlush();
    EXPECT_EQ(m_oServerReceiver.m_fn_iCount("Hello"), 1);

    // Kept as a baseline: each failed creation below must bring the count back to it after a
    // flush.
    const int iObjects = m_oManager.m_fn_iGetNumObjects();
    // No server was created on 7199, so the result is a null handle rather than a client waiting
    // for one.
    EXPECT_EQ(Net_fnGetHandleValue(m_fn_oCall("LocalClient_Create", {Net_fnInt(7199), Net_fnInt(m_iClientComponent)})), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("local connect on virtual port 7199 failed"));
    m_oManager.m_fn_vFlush();
    EXPECT_EQ(m_oManager.m_fn_iGetNumObjects(), iObjects);

    // A TCP client whose address cannot be read is null and leaves nothing behind.
    EXPECT_EQ(Net_fnGetHandleValue(m_fn_oCall("NetClient_Create", {Net_fnText("1.2.3.4.5"), Net_fnInt(1), Net_fnInt(m_iClientComponent)})), 0);
    m_oManager.m_fn_vFlush();
    EXPECT_EQ(m_oManager.m_fn_iGetNumObjects(), iObjects);
}

TEST_F(NetLibraryTest, ComponentsCanBeChanged)
{
    const Net_CArgument oServer = m_fn_oCall("LocalServer_Create", {Net_fnInt(7101), Net_fnInt(m_iServerComponent)});
    const Net_CArgument oClient = m_fn_oCall("LocalClient_Create", {Net_fnInt(7101), Net_fnInt(m_iClientComponent)});
    EXPECT_EQ(m_fn_iCall("NetClient_GetComponent", {oClient}), m_iClientComponent);
    // The server's component is used merely as a second valid number that differs from the
    // client's.
    m_fn_oCall("NetClient_SetComponent", {oClient, Net_fnInt(m_iServerComponent)});
    EXPECT_EQ(m_fn_iCall("NetClient_GetComponent", {oClient}), m_iServerComponent);
    // A server is not a connection.
    EXPECT_EQ(m_fn_iCall("NetClient_GetComponent", {oServer}), 0);
}

TEST_F(NetLibraryTest, DatagramsWithScriptMessagesAndTheirSender)
{
    const std::int32_t iServer = Net_fnGetHandleValue(m_fn_oCall("NetUDPServer_Constructor", {Net_fnInt(0), Net_fnInt(m_iServerComponent)}));
    ASSERT_NE(m_oManager.m_fn_poFindHandle(iServer), nullptr);
    const int iPort = m_oManager.m_fn_poFindHandle(iServer)->m_fn_usGetPort();
    const Net_CArgument oClient = m_fn_oCall("NetUDPClient_Constructor", {Net_fnText("127.0.0.1"), Net_fnInt(iPort)});
    // A datagram client is named by a plain integer, not a dynamic value, hence Get_i32Value
    // further down instead of Net_fnGetHandleValue.
    EXPECT_EQ(oClient.GetType(), i32t);

    std::string strAddressDuring;
    int iPortDuring = 0;
    // The sender's address and port hold only while a datagram is being posted, so they are copied
    // here. Each post overwrites them, and all three messages come from the same client.
    m_oServerReceiver.m_fnOnPost = [&](Net_CMessage*) {
        strAddressDuring = m_fn_strCall("GetCurrentIP");
        iPortDuring = m_fn_iCall("GetCurrentPort");
    };
    const Net_CArgument oMessage = m_fn_oCall("Message_Constructor");
    EXPECT_EQ(oMessage.GetType(), dynamict);
    // The first text added becomes the message's name; the integer and float that follow are its
    // values.
    m_fn_oCall("Message_szAdd", {oMessage, Net_fnText("Hi")});
    m_fn_oCall("Message_iAdd", {oMessage, Net_fnInt(4)});
    m_fn_oCall("Message_fAdd", {oMessage, Net_fnFloat(1.5f)});
    m_fn_oCall("Net_SendMessage", {oClient, oMessage});
    // The message is emptied right after the send, yet "Hi" must still arrive with both values, so
    // its content has to be taken during Net_SendMessage.
    m_fn_oCall("Message_Reset", {oMessage});
    m_fn_oCall("Message_szAdd", {oMessage, Net_fnText("Again")});
    m_fn_oCall("Net_SendMessage", {oClient, oMessage});
    // The send statement reaches datagram clients too.
    m_fn_iCall("NetClient_Send", {oClient, Net_fnText("Sent")});
    // "Sent" goes out last, so the wait is for that one before the two earlier messages are looked
    // at.
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_oServerReceiver.m_fn_iCount("Sent") == 1; }));

    ASSERT_EQ(m_oServerReceiver.m_fn_iCount("Hi"), 1);
    const SPosted oHi = m_oServerReceiver.m_fn_aoNamed("Hi")[0];
    ASSERT_EQ(oHi.m_iNumValues, 2);
    EXPECT_EQ(oHi.m_aoValues[0].Get_i32Value(), 4);
    EXPECT_EQ(oHi.m_aoValues[1].Get_f32Value(), 1.5f);
    // No values here proves that the reset dropped the 4 and the 1.5 along with the old name.
    EXPECT_EQ(m_oServerReceiver.m_fn_aoNamed("Again")[0].m_iNumValues, 0);
    // The test never chose the client's port, so it is read from the client's socket and compared
    // with what the server saw.
    std::uint16_t usClientPort = 0;
    Plat_fnSocketGetLocalAddress(m_oManager.m_fn_poFindHandle(oClient.Get_i32Value())->m_fn_iGetSocket(), nullptr,
                                 &usClientPort);
    EXPECT_EQ(strAddressDuring, "127.0.0.1");
    EXPECT_EQ(iPortDuring, usClientPort);
    // Outside a post there is no sender, and the natives fall back to empty text and 0.
    EXPECT_EQ(m_fn_strCall("GetCurrentIP"), "");
    EXPECT_EQ(m_fn_iCall("GetCurrentPort"), 0);

    m_fn_oCall("Message_Destructor", {oMessage});
    // The message is already destroyed: adding to a dead handle must do nothing.
    m_fn_oCall("Message_iAdd", {oMessage, Net_fnInt(4)});
    m_fn_oCall("NetUDPClient_Destructor", {oClient});
    m_fn_oCall("NetUDPServer_Destructor", {Net_fnInt(iServer)});
    // Both objects are gone as soon as their destructors return, with no flush in between.
    EXPECT_EQ(m_oManager.m_fn_poFindHandle(iServer), nullptr);
    EXPECT_EQ(m_oManager.m_fn_poFindHandle(oClient.Get_i32Value()), nullptr);
}

// Passes message, client and server handles to natives that expect another kind. Each handle is
// live, so a native must check the kind as well as whether the handle exists.
TEST_F(NetLibraryTest, HandlesOfAnotherKindNameNothing)
{
    const Net_CArgument oMessage = m_fn_oCall("Message_Constructor");
    const Net_CArgument oUdpClient = m_fn_oCall("NetUDPClient_Constructor", {Net_fnText("127.0.0.1"), Net_fnInt(9)});
    EXPECT_EQ(m_fn_iCall("NetClient_Disconnect", {oMessage}), 0);
    EXPECT_EQ(m_fn_iCall("NetServer_GetPort", {oUdpClient}), 0);
    EXPECT_EQ(m_fn_iCall("NetServer_Destroy", {oUdpClient}), 0);
    m_fn_oCall("NetUDPServer_Destructor", {oUdpClient});
    // Neither the server destroy nor the datagram server destructor may have removed the client.
    EXPECT_NE(m_oManager.m_fn_poFindHandle(oUdpClient.Get_i32Value()), nullptr);
    m_fn_oCall("Net_SendMessage", {oMessage, oMessage});
    m_fn_oCall("Message_iAdd", {oUdpClient, Net_fnInt(1)});
    // Messages and network objects must not share a number, or a handle of one kind could reach an
    // object of the other.
    EXPECT_NE(Net_fnGetHandleValue(oMessage), oUdpClient.Get_i32Value());
    m_fn_oCall("Message_Destructor", {oMessage});
}

TEST_F(NetLibraryTest, SendingWithoutANameSendsNothing)
{
    const Net_CArgument oServer = m_fn_oCall("LocalServer_Create", {Net_fnInt(7102), Net_fnInt(m_iServerComponent)});
    const Net_CArgument oClient = m_fn_oCall("LocalClient_Create", {Net_fnInt(7102), Net_fnInt(m_iClientComponent)});
    // With the name missing the send is refused with 0, and the checks after the flush make sure
    // the connection was not dropped for it.
    EXPECT_EQ(m_fn_iCall("NetClient_Send", {oClient}), 0);
    m_oManager.m_fn_vFlush();
    EXPECT_EQ(m_oServerReceiver.m_fn_iCount("Disconnect"), 0);
    EXPECT_NE(m_oManager.m_fn_poFindHandle(Net_fnGetHandleValue(oServer)), nullptr);
}

TEST_F(NetLibraryTest, TheHostNameIsNeverEmpty)
{
    // The name depends on the machine, so nothing more precise can be expected.
    EXPECT_FALSE(m_fn_strCall("GetHostName").empty());
}

TEST_F(NetLibraryTest, BadPortsCreateNothing)
{
    // Cut down to 16 bits these ports would look usable: 70000 would become 4464, -1 would become
    // 65535 and 65536 would become 0. They have to be refused before that conversion.
    EXPECT_EQ(Net_fnGetHandleValue(m_fn_oCall("NetServer_Create", {Net_fnInt(70000), Net_fnInt(m_iServerComponent)})), 0);
    EXPECT_EQ(Net_fnGetHandleValue(m_fn_oCall("LocalServer_Create", {Net_fnInt(-1), Net_fnInt(m_iServerComponent)})), 0);
    EXPECT_EQ(m_fn_iCall("NetUDPClient_Constructor", {Net_fnText("127.0.0.1"), Net_fnInt(65536)}), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("bad port 70000"));
    // Checked without a flush: the refused calls must not leave even an object waiting to be
    // destroyed.
    EXPECT_EQ(m_oManager.m_fn_iGetNumObjects(), 0);
}
