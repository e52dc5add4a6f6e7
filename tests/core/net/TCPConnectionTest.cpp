// TCP connections over the loopback interface, on ports the system chooses.
#include "NetTestSupport.h"

#include "core/net/TCPClient.h"
#include "core/net/TCPServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Each test gets its own manager and a listening server. Client objects are made with new and not
// deleted here: once closed they are destroyed by a flush of the manager. Tests therefore keep
// handles, which can be looked up safely after the object is gone, rather than pointers.
class TCPConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free port, so it has to be read back from the server
        // before a client can connect. The two ends get separate receivers, so a test can tell at
        // which end a message arrived.
        m_poServer = std::make_unique<Net_CTCPServer>(&m_oManager, &m_oSender, &m_oServerReceiver);
        ASSERT_TRUE(m_poServer->m_fn_bCreate(0));
        ASSERT_NE(m_poServer->m_fn_usGetPort(), 0);
    }
    void TearDown() override
    {
        // A test may already have closed a connection and flushed it away. Looking the handle up
        // gives null for such an object, so no stale pointer is used.
        for (std::int32_t iHandle : m_aiHandles)
            if (Net_CNetwork* poObject = m_oManager.m_fn_poFindHandle(iHandle))
                poObject->m_fn_vClose(0);
        // The closed connections are destroyed while the server still exists, because the server's
        // ends hold a link back to it. Only then is the server itself released.
        m_oManager.m_fn_vFlush();
        m_poServer.reset();
        m_oManager.m_fn_vFlush();
        m_oManager.m_fn_vFlush();
    }

    // A client connected to the server, and the server's end of it.
    Net_CTCPClient* m_fn_poConnect()
    {
        auto* poClient = new Net_CTCPClient(&m_oManager, &m_oSender, &m_oClientReceiver);
        m_aiHandles.push_back(poClient->m_fn_iGetHandle());
        // The counts are taken before connecting and the wait is for an increase, so earlier
        // connections in the same test do not end the wait early. With one Connect already
        // counted, the wait is for the second.
        const int iAccepted = m_oServerReceiver.m_fn_iCount("Connect");
        const int iConnected = m_oClientReceiver.m_fn_iCount("Connect");
        EXPECT_TRUE(poClient->m_fn_bConnect("127.0.0.1", m_poServer->m_fn_usGetPort()));
        // The two ends learn of the connection through separate events, so both must have reported
        // before the server's end can be used. No order between them is assumed.
        EXPECT_TRUE(fnRunFramesUntil(m_oManager, [&] {
            return m_oServerReceiver.m_fn_iCount("Connect") > iAccepted && m_oClientReceiver.m_fn_iCount("Connect") > iConnected;
        }));
        // Index 0 is sure to be the new connection only while the server has no other client.
        m_poServerSide = static_cast<Net_CClient*>(m_poServer->m_fn_poGetClients()->m_fn_poGetClient(0));
        m_aiHandles.push_back(m_poServerSide->m_fn_iGetHandle());
        return poClient;
    }

    LogCapture m_oLog;
    STestListener m_oListener;
    Net_CManager m_oManager;
    STestSender m_oSender;
    STestReceiver m_oServerReceiver;
    STestReceiver m_oClientReceiver;
    std::unique_ptr<Net_CTCPServer> m_poServer;
    Net_CClient* m_poServerSide = nullptr;
    std::vector<std::int32_t> m_aiHandles;
};

// A port nothing listens on: one the system gave and took back.
std::uint16_t fnClosedPort()
{
    // Binding to port 0 makes the system pick a free port, which is then read back and released.
    // As the socket never listens, a connection to that port on the loopback address is refused.
    const Plat_tdSocket iSocket = Plat_fnSocketCreate(Plat_eSocketKind_Stream);
    std::uint16_t usPort = 0;
    Plat_fnSocketBind(iSocket, PLAT_ADDRESS_LOOPBACK, 0);
    Plat_fnSocketGetLocalAddress(iSocket, nullptr, &usPort);
    Plat_fnSocketClose(iSocket);
    return usPort;
}

} // namespace

TEST_F(TCPConnectionTest, ConnectsAndExchangesMessagesBothWays)
{
    Net_CTCPClient* poClient = m_fn_poConnect();
    ASSERT_NE(m_poServerSide, nullptr);
    EXPECT_EQ(m_poServerSide->m_fn_iGetType(), Net_eType_TCPClient);
    EXPECT_EQ(m_poServerSide->m_fn_poGetServer(), m_poServer.get());

    // The first string added becomes the message's name, so "Hello" is what the receivers count
    // and the float is value 0, not value 1.
    Net_CMessage oHello;
    oHello.m_fn_vAddString("Hello");
    oHello.m_fn_vAddFloat(2.5f);
    poClient->m_fn_iSendMessage(&oHello);
    m_poServerSide->m_fn_iSendMessage(&oHello);
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] {
        return m_oServerReceiver.m_fn_iCount("Hello") == 1 && m_oClientReceiver.m_fn_iCount("Hello") == 1;
    }));
    // 2.5 has an exact binary form, so an exact comparison is right here.
    EXPECT_EQ(m_oServerReceiver.m_fn_aoNamed("Hello")[0].m_aoValues[0].Get_f32Value(), 2.5f);

    char szAddress[NET_ADDRESS_TEXT_SIZE];
    poClient->m_fn_vGetDistantIP(szAddress);
    EXPECT_STREQ(szAddress, "127.0.0.1");
    EXPECT_EQ(poClient->m_fn_usGetDistantPort(), m_poServer->m_fn_usGetPort());
    EXPECT_NE(poClient->m_fn_usGetLocalPort(), 0);
    // Both ends describe one connection: what is local to the client is distant to the server's
    // end.
    EXPECT_EQ(m_poServerSide->m_fn_usGetDistantPort(), poClient->m_fn_usGetLocalPort());
    EXPECT_EQ(m_poServer->m_fn_iGetConnections(), 1);
    EXPECT_EQ(poClient->m_fn_iGetConnections(), 1);
}

TEST_F(TCPConnectionTest, ConnectingWorksWhenThePortAboveTheServersIsTaken)
{
    const Plat_tdSocket iBlocker = Plat_fnSocketCreate(Plat_eSocketKind_Stream);
    // The result of the bind is not checked: if another program already holds that port, it is
    // taken all the same, which is what the test needs.
    Plat_fnSocketBind(iBlocker, PLAT_ADDRESS_ANY, static_cast<std::uint16_t>(m_poServer->m_fn_usGetPort() + 1));
    Net_CTCPClient* poClient = m_fn_poConnect();
    EXPECT_TRUE(poClient->m_fn_bIsConnected());
    EXPECT_NE(poClient->m_fn_usGetLocalPort(), m_poServer->m_fn_usGetPort() + 1);
    Plat_fnSocketClose(iBlocker);
}

TEST_F(TCPConnectionTest, ClosingTheClientResetsTheConnectionAndClosesTheServersEnd)
{
    Net_CTCPClient* poClient = m_fn_poConnect();
    // The handle is noted now because the object behind the pointer is destroyed by the flush
    // further down.
    const std::int32_t iServerSide = m_poServerSide->m_fn_iGetHandle();
    m_poServerSide->m_fn_vSetListener(&m_oListener);
    poClient->m_fn_vClose(0);
    // The closing side reports its own Disconnect inside the close call, before any frame is run.
    // The other end hears of it only through the frames that follow.
    EXPECT_EQ(m_oClientReceiver.m_fn_iCount("Disconnect"), 1);
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_oServerReceiver.m_fn_iCount("Disconnect") == 1; }));
    // The server takes its end off the list when the disconnect is handled, ahead of the flush
    // that destroys the object.
    EXPECT_EQ(m_poServer->m_fn_poGetClients()->m_fn_iGetNumClients(), 0);
    // A closed connection is reset, not drained: the other end hears of the reset.
    EXPECT_EQ(m_oListener.m_aiReasons, (std::vector<int>{PLAT_SOCKET_ECONNRESET}));
    m_oManager.m_fn_vFlush();
    EXPECT_EQ(m_oManager.m_fn_poFindHandle(iServerSide), nullptr);
    // The one object left is the listening server; the client and the server's end are both gone.
    EXPECT_EQ(m_oManager.m_fn_iGetNumObjects(), 1);
}

TEST_F(TCPConnectionTest, AFailedConnectEndsInDisconnectAndTheObjectIsDestroyed)
{
    auto* poClient = new Net_CTCPClient(&m_oManager, &m_oSender, &m_oClientReceiver);
    const std::int32_t iHandle = poClient->m_fn_iGetHandle();
    // The refusal comes as the connect event, or at once when the system knows right away.
    if (poClient->m_fn_bConnect("127.0.0.1", fnClosedPort()))
    {
        ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_oClientReceiver.m_fn_iCount("Disconnect") == 1; }));
        // The number behind a refused connection differs between platforms, so the expected log
        // text is built from the constant.
        const std::string strCode = std::to_string(PLAT_SOCKET_ECONNREFUSED);
        EXPECT_TRUE(m_oLog.m_fn_bContains("Failed Connected error " + strCode));
        EXPECT_TRUE(m_oLog.m_fn_bContains("Closed with error:" + strCode));
    }
    else
        EXPECT_TRUE(m_oLog.m_fn_bContains("connect failed address:127.0.0.1"));
    // Whichever way the refusal came, the receiver hears exactly one Disconnect and no Connect, so
    // a caller needs to handle only that one ending.
    EXPECT_EQ(m_oClientReceiver.m_fn_iCount("Connect"), 0);
    EXPECT_EQ(m_oClientReceiver.m_fn_iCount("Disconnect"), 1);
    m_oManager.m_fn_vFlush();
    EXPECT_EQ(m_oManager.m_fn_poFindHandle(iHandle), nullptr);
}

TEST_F(TCPConnectionTest, AnAddressThatCannotBeReadFailsAtOnce)
{
    auto* poClient = new Net_CTCPClient(&m_oManager, &m_oSender, &m_oClientReceiver);
    const std::int32_t iHandle = poClient->m_fn_iGetHandle();
    // 300 does not fit in one byte of a dotted address. The port is the server's real one, so only
    // the address can cause the failure.
    EXPECT_FALSE(poClient->m_fn_bConnect("300.1.2.3", m_poServer->m_fn_usGetPort()));
    EXPECT_TRUE(m_oLog.m_fn_bContains("inet_addr failed address:300.1.2.3"));
    m_oManager.m_fn_vFlush();
    EXPECT_EQ(m_oManager.m_fn_poFindHandle(iHandle), nullptr);
}

TEST_F(TCPConnectionTest, ALargeDataBlockCrossesIntact)
{
    Net_CTCPClient* poClient = m_fn_poConnect();
    TBytes aucData(3 * 1024 * 1024);
    // The shifted part changes the pattern every 512 bytes, so a lost, repeated or swapped piece
    // shows. Byte 0 is 0, while byte 512 is 0 ^ 1 = 1; the low byte of i alone would repeat every
    // 256 bytes.
    for (std::size_t i = 0; i < aucData.size(); ++i)
        aucData[i] = static_cast<std::uint8_t>(i ^ (i >> 9));
    poClient->m_fn_iSendDataBlock(aucData.data(), static_cast<int>(aucData.size()));
    // This message follows the block on the same stream, and TCP keeps the order, so its arrival
    // proves that the whole block was taken in before it.
    const TBytes aucDone = fnMessageBytes("BlockDone");
    poClient->m_fn_iSendData(aucDone.data(), static_cast<int>(aucDone.size()));
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_oServerReceiver.m_fn_iCount("BlockDone") == 1; }));
    // The size must match before the contents are compared, since std::equal reads that many bytes
    // from the received file.
    ASSERT_EQ(m_poServerSide->m_fn_iGetReceivedFileSize(), static_cast<int>(aucData.size()));
    EXPECT_TRUE(std::equal(aucData.begin(), aucData.end(), m_poServerSide->m_fn_pGetReceivedFile()));
    EXPECT_EQ(poClient->m_fn_iGetPendingLength(), 0);
}

TEST_F(TCPConnectionTest, AServerListensOnlyOnce)
{
    EXPECT_FALSE(m_poServer->m_fn_bCreate(0));
    // The first refusal comes from a server that already listens, this one from a new object whose
    // port is held by another. Only the second has to get as far as the bind that is logged with
    // the port.
    Net_CTCPServer oSamePort(&m_oManager, nullptr, nullptr);
    EXPECT_FALSE(oSamePort.m_fn_bCreate(m_poServer->m_fn_usGetPort()));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Bind socket failed port:" + std::to_string(m_poServer->m_fn_usGetPort())));
}

TEST_F(TCPConnectionTest, OnePumpAcceptsEveryWaitingConnection)
{
    // Twenty connections made while nobody pumps wait in the listen queue.
    std::vector<int> aiPeers;
    sockaddr_in oAddress{};
    oAddress.sin_family = AF_INET;
    oAddress.sin_addr.s_addr = htonl(PLAT_ADDRESS_LOOPBACK);
    oAddress.sin_port = htons(m_poServer->m_fn_usGetPort());
    for (int i = 0; i < 20; ++i)
    {
        aiPeers.push_back(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        // The system completes the handshake before the server accepts, so a blocking connect
        // returns although nobody pumps. Plain sockets are used so that no client object needs the
        // manager's events.
        ASSERT_EQ(connect(aiPeers.back(), reinterpret_cast<const sockaddr*>(&oAddress), sizeof oAddress), 0);
    }
    // One call has to accept all twenty: a server that took one connection per event would show
    // fewer here.
    m_oManager.m_fn_vPumpSocketEvents(1000);
    EXPECT_EQ(m_poServer->m_fn_poGetClients()->m_fn_iGetNumClients(), 20);
    EXPECT_EQ(m_oServerReceiver.m_fn_iCount("Connect"), 20);
    for (int iPeer : aiPeers)
        close(iPeer);
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_poServer->m_fn_poGetClients()->m_fn_iGetNumClients() == 0; }));
}
