// Local connections: pairs of in-process objects that pass bytes at the manager's flush.
#include "NetTestSupport.h"

#include "core/net/TCPServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

// Both ends learn of the connection through their own receiver: the first value after the message
// name is the handle of that receiver's own end, not of its peer. The server side also points back
// at the client and at the server that accepted it.
TEST(LocalConnectionTest, ConnectingGivesBothEndsTheirConnectEvent)
{
    Net_CManager oManager;
    SLocalPair oPair(oManager);
    ASSERT_TRUE(oPair.m_bConnected);
    // The counts are asserted, not just expected, because the lines below index the first Connect
    // message and would read past an empty list if none had been posted.
    ASSERT_EQ(oPair.m_oClientReceiver.m_fn_iCount("Connect"), 1);
    ASSERT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Connect"), 1);
    EXPECT_EQ(Net_fnGetHandleValue(oPair.m_oClientReceiver.m_fn_aoNamed("Connect")[0].m_aoValues[0]), oPair.m_iClient);
    EXPECT_EQ(Net_fnGetHandleValue(oPair.m_oServerReceiver.m_fn_aoNamed("Connect")[0].m_aoValues[0]), oPair.m_iServerSide);
    EXPECT_EQ(oPair.m_oClientReceiver.m_fn_aoNamed("Connect")[0].m_aoValues[0].GetType(), dynamict);
    EXPECT_EQ(oPair.m_poServerSide->m_fn_poGetPeer(), oPair.m_poClient);
    EXPECT_EQ(oPair.m_poServerSide->m_fn_poGetServer(), oPair.m_poServer.get());
    EXPECT_EQ(oPair.m_poServer->m_fn_poGetClients()->m_fn_iGetNumClients(), 1);

    // There is no network address to report, so a local connection gives a fixed text and port 0.
    char szAddress[NET_ADDRESS_TEXT_SIZE];
    oPair.m_poClient->m_fn_vGetDistantIP(szAddress);
    EXPECT_STREQ(szAddress, "*Local*");
    EXPECT_EQ(oPair.m_poClient->m_fn_usGetDistantPort(), 0);
}

// Sending only queues the bytes. Both directions are loaded before the flush, so one flush has to
// serve the two ends alike, and neither receiver may see anything until it runs.
TEST(LocalConnectionTest, BytesArriveAtTheNextFlushNotBefore)
{
    Net_CManager oManager;
    SLocalPair oPair(oManager);
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString("Hello");
    oPair.m_poClient->m_fn_iSendMessage(&oMessage);
    oPair.m_poServerSide->m_fn_iSendMessage(&oMessage);
    EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Hello"), 0);
    EXPECT_EQ(oPair.m_oClientReceiver.m_fn_iCount("Hello"), 0);
    oManager.m_fn_vFlush();
    EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Hello"), 1);
    EXPECT_EQ(oPair.m_oClientReceiver.m_fn_iCount("Hello"), 1);
    // Only one message went each way, so the total received by the server side must equal the
    // length of the client's last message.
    EXPECT_EQ(oPair.m_poServerSide->m_fn_iGetBytesReceived(), oPair.m_poClient->m_fn_iGetLastMessageLength());
}

// The handler runs in the middle of a delivery, so its answer is queued on the server side while
// bytes are still being handed out. It needs a later flush to reach the client, which is why
// frames are run after the Ping.
TEST(LocalConnectionTest, AnAnswerSentFromAHandlerLeavesAtALaterFlush)
{
    Net_CManager oManager;
    SLocalPair oPair(oManager);
    oPair.m_oServerReceiver.m_fnOnPost = [&](Net_CMessage* _poMessage) {
        // The handler reacts to the message name alone; returning early for other names keeps it
        // from answering anything but a Ping.
        if (std::string(_poMessage->m_fn_poGetArg(0)->Get_szValue()) != "Ping")
            return;
        Net_CMessage oAnswer;
        oAnswer.m_fn_vAddString("Pong");
        oPair.m_poServerSide->m_fn_iSendMessage(&oAnswer);
    };
    oPair.m_fn_vSendRaw(fnMessageBytes("Ping"));
    fnRunFrames(oManager, 2);
    EXPECT_EQ(oPair.m_oClientReceiver.m_fn_iCount("Pong"), 1);
}

TEST(LocalConnectionTest, ConnectingWhereNoServerListensFails)
{
    // A plain object registered under a server's type and port 0 is found by the lookup but
    // is no server: it must be refused like a port nobody listens on.
    const struct
    {
        const char* m_szCase;
        std::uint16_t m_usPort;
        // True when a plain Net_CNetwork is created under the local server type before the
        // connect. Its port is never set, so that case looks up port 0.
        bool m_bImpostor;
    } aoCases[] = {
        {"a port nobody listens on", 6123, false},
        {"an object that only claims a server's type", 0, true},
    };
    for (const auto& roCase : aoCases)
    {
        // Names the current case in a failure message, since both cases run through the same
        // checks.
        SCOPED_TRACE(roCase.m_szCase);
        LogCapture oLog;
        Net_CManager oManager;
        std::unique_ptr<Net_CNetwork> poImpostor;
        if (roCase.m_bImpostor)
            poImpostor = std::make_unique<Net_CNetwork>(&oManager, Net_eType_LocalServer);
        STestReceiver oReceiver;
        auto* poClient = new Net_CTCPLocalClient(&oManager, nullptr, &oReceiver, nullptr);
        EXPECT_FALSE(poClient->m_fn_bConnect("", roCase.m_usPort));
        EXPECT_FALSE(poClient->m_fn_bIsConnected());
        EXPECT_TRUE(oLog.m_fn_bContains("local connect on virtual port " + std::to_string(roCase.m_usPort) + " failed"));
        EXPECT_TRUE(oLog.m_fn_bContains("Server Not created ?"));
        // A refused connect is told by the return value and the log only: the receiver gets
        // neither a Connect nor a Disconnect.
        EXPECT_EQ(oReceiver.m_aoPosted.size(), 0u);
        // After a failed connect the client still belongs to the caller, so it is deleted here,
        // while the manager it registered with is alive.
        delete poClient;
    }
}

// The local client finds the TCP server through the manager they share. The server then holds a
// local client as its side of the connection, so neither end needs a socket.
TEST(LocalConnectionTest, ALocalClientReachesATCPServerOfTheProcessWithoutASocket)
{
    Net_CManager oManager;
    STestReceiver oServerReceiver;
    STestReceiver oClientReceiver;
    Net_CTCPServer oServer(&oManager, nullptr, &oServerReceiver);
    // Port 0 leaves the choice of port to the system; the client asks the server for the actual
    // number below.
    ASSERT_TRUE(oServer.m_fn_bCreate(0));
    auto* poClient = new Net_CTCPLocalClient(&oManager, nullptr, &oClientReceiver, nullptr);
    ASSERT_TRUE(poClient->m_fn_bConnect("127.0.0.1", oServer.m_fn_usGetPort()));
    EXPECT_EQ(poClient->m_fn_iGetSocket(), PLAT_INVALID_SOCKET);
    ASSERT_EQ(oServer.m_fn_poGetClients()->m_fn_iGetNumClients(), 1);
    Net_CNetwork* poServerSide = oServer.m_fn_poGetClients()->m_fn_poGetClient(0);
    EXPECT_EQ(poServerSide->m_fn_iGetType(), Net_eType_LocalClient);

    const TBytes aucHello = fnMessageBytes("Hello", {5});
    poClient->m_fn_iSendData(aucHello.data(), static_cast<int>(aucHello.size()));
    oManager.m_fn_vFlush();
    EXPECT_EQ(oServerReceiver.m_fn_iCount("Hello"), 1);
    // The frames after the close let both ends finish while the server and the receivers still
    // exist, as those are destroyed before the manager.
    poClient->m_fn_vClose(0);
    fnRunFrames(oManager, 2);
}

// A close is seen at once by the end that asked for it and at the next flush by its peer. Until
// then the server still counts the connection as a client.
TEST(LocalConnectionTest, ClosingOneEndClosesTheOtherAtTheNextFlush)
{
    Net_CManager oManager;
    STestListener oListener;
    SLocalPair oPair(oManager);
    oPair.m_poServerSide->m_fn_vSetListener(&oListener);

    oPair.m_poClient->m_fn_vClose(0);
    EXPECT_EQ(oPair.m_oClientReceiver.m_fn_iCount("Disconnect"), 1);
    EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Disconnect"), 0);
    EXPECT_EQ(oPair.m_poServer->m_fn_poGetClients()->m_fn_iGetNumClients(), 1);

    oManager.m_fn_vFlush();
    ASSERT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Disconnect"), 1);
    EXPECT_EQ(Net_fnGetHandleValue(oPair.m_oServerReceiver.m_fn_aoNamed("Disconnect")[0].m_aoValues[0]),
              oPair.m_iServerSide);
    // The listener on the server side gets the reason that the client passed to its close, here 0,
    // and gets it once.
    EXPECT_EQ(oListener.m_aiReasons, (std::vector<int>{0}));
    EXPECT_EQ(oPair.m_poServer->m_fn_poGetClients()->m_fn_iGetNumClients(), 0);
    // Both ends closed before the flush destroyed what its delete list held.
    EXPECT_FALSE(oPair.m_fn_bClientAlive());
    EXPECT_FALSE(oPair.m_fn_bServerSideAlive());
    // The peer's close must not come back to the client as a second Disconnect.
    EXPECT_EQ(oPair.m_oClientReceiver.m_fn_iCount("Disconnect"), 1);
    // The one object left is the server, which the pair still owns.
    EXPECT_EQ(oManager.m_fn_iGetNumObjects(), 1);
}

// The connections outlive the server for a moment: the server side loses its server pointer at
// once, but both ends are closed and destroyed only as the frames run. Reading the server side
// right after the reset relies on that.
TEST(LocalConnectionTest, ADestroyedServerClosesItsConnections)
{
    Net_CManager oManager;
    SLocalPair oPair(oManager);
    oPair.m_poServer.reset();
    EXPECT_EQ(oPair.m_poServerSide->m_fn_poGetServer(), nullptr);
    fnRunFrames(oManager, 2);
    EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Disconnect"), 1);
    EXPECT_EQ(oPair.m_oClientReceiver.m_fn_iCount("Disconnect"), 1);
    EXPECT_EQ(oManager.m_fn_iGetNumObjects(), 0);
}

// Two messages arrive as one run of bytes, and the handler closes the connection while the first
// is being posted. Framing has to check for this after each message, or Late would be posted for a
// closed connection.
TEST(LocalConnectionTest, AConnectionThatGoesAwayMidDeliveryIsNotFramedFurther)
{
    Net_CManager oManager;
    SLocalPair oPair(oManager);
    oPair.m_oServerReceiver.m_fnOnPost = [&](Net_CMessage* _poMessage) {
        if (std::string(_poMessage->m_fn_poGetArg(0)->Get_szValue()) == "Quit")
            oPair.m_poServerSide->m_fn_vClose(0);
    };
    // The checks follow with no flush of their own, so this helper has delivered the bytes by the
    // time it returns.
    oPair.m_fn_vSendRaw(fnJoin({fnMessageBytes("Quit"), fnMessageBytes("Late")}));
    EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Quit"), 1);
    EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Late"), 0);
    EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Disconnect"), 1);
}

// Forgetting a receiver clears it from the server as well as from the connection already made.
// Bytes that still arrive are logged and dropped instead of being posted.
TEST(LocalConnectionTest, AForgottenComponentIsPostedNothing)
{
    LogCapture oLog;
    Net_CManager oManager;
    SLocalPair oPair(oManager);
    oManager.m_fn_vForgetReceiver(&oPair.m_oServerReceiver);
    EXPECT_EQ(oPair.m_poServerSide->m_fn_poGetComponent(), nullptr);
    EXPECT_EQ(oPair.m_poServer->m_fn_poGetComponent(), nullptr);
    oPair.m_fn_vSendRaw(fnMessageBytes("Hello"));
    EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Hello"), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("no component"));
}

// Unlike the test above, nobody calls the manager here: destroying the component is enough to
// clear the pointers that the server and its connection hold to it.
TEST(LocalConnectionTest, AComponentThatGoesAwayIsForgottenByItsConnections)
{
    LogCapture oLog;
    Net_CManager oManager;
    STestSender oSender;
    // Held by pointer so that it can be destroyed in the middle of the test, while the server and
    // the connection that use it live on.
    auto poComponent = std::make_unique<STestReceiver>();
    Net_CTCPLocalServer oServer(&oManager, &oSender, poComponent.get());
    ASSERT_TRUE(oServer.m_fn_bCreate(7001));
    STestReceiver oClientReceiver;
    auto* poClient = new Net_CTCPLocalClient(&oManager, &oSender, &oClientReceiver, nullptr);
    ASSERT_TRUE(poClient->m_fn_bConnect("", 7001));
    auto* poServerSide = static_cast<Net_CTCPLocalClient*>(oServer.m_fn_poGetClients()->m_fn_poGetClient(0));

    poComponent.reset();
    EXPECT_EQ(oServer.m_fn_poGetComponent(), nullptr);
    EXPECT_EQ(poServerSide->m_fn_poGetComponent(), nullptr);
    // A message for the gone component is dropped, never posted to freed memory.
    poClient->m_fn_iSendData(fnMessageBytes("Hello").data(), static_cast<int>(fnMessageBytes("Hello").size()));
    oManager.m_fn_vFlush();
    // The close posts a Disconnect too, so this also covers a server side that closes with no
    // component to tell.
    poClient->m_fn_vClose(0);
    oManager.m_fn_vFlush();
    oManager.m_fn_vFlush();
}
