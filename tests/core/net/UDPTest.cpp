/*
 * Checks the UDP client and server by sending real datagrams over the loopback interface. The
 * fixture creates a server on a free port and aims a client at it; tests send through the client
 * and run the manager's frames until the listener hears the message. The server records every raw
 * datagram before its base class judges it, so a test can tell what arrived from what was passed
 * on. Tests of refused or dropped datagrams end by sending an "End" message and look at the
 * records only once it is in.
 */
#include "NetTestSupport.h"

#include "core/basic/Assert.h"
#include "core/net/UDPClient.h"
#include "core/net/UDPServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

struct SDatagram
{
    std::string m_strAddress;
    int m_iPort;
    TBytes m_aucBytes;
};

// A server that also records every datagram, as the race replication's server sees them.
class SRecordingServer : public Net_CUDPServer
{
public:
    using Net_CUDPServer::Net_CUDPServer;
    // The datagram is recorded before the base class sees it, so refused ones are kept too. The
    // bytes are copied, which keeps the record valid after the call, and a length of 0 gives an
    // empty vector. The base class's result is returned, so the server behaves as it does without
    // recording.
    int m_fn_iOnDatagram(const char* _szAddress, int _iPort, const std::uint8_t* _pucBytes, int _iLength) override
    {
        m_aoDatagrams.push_back({_szAddress, _iPort, TBytes(_pucBytes, _pucBytes + _iLength)});
        return Net_CUDPServer::m_fn_iOnDatagram(_szAddress, _iPort, _pucBytes, _iLength);
    }
    std::vector<SDatagram> m_aoDatagrams;
};

class UDPTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_poServer = std::make_unique<SRecordingServer>(&m_oManager, &m_oSender, &m_oListener);
        // Creation answers 1 on success and 0 on failure. The client can be aimed only after this,
        // because the port is not known earlier.
        ASSERT_EQ(m_poServer->m_fn_iCreate(0), 1);
        m_poClient = std::make_unique<Net_CUDPClient>(&m_oManager);
        ASSERT_EQ(m_poClient->m_fn_iSetDestination("127.0.0.1", m_poServer->m_fn_usGetPort()), 1);
    }

    // Passes on the client's answer: the number of bytes sent, or 0 when the client refused to
    // send.
    int m_fn_iSend(const TBytes& _raucBytes)
    {
        return m_poClient->m_fn_iSendData(_raucBytes.data(), static_cast<int>(_raucBytes.size()));
    }

    // Sends a last message and runs frames until it arrives: everything sent before is in.
    void m_fn_vDrain()
    {
        // This relies on the loopback interface delivering in order, which UDP itself does not
        // promise. Use it once per test: on a second call the count of "End" would already be 1
        // and the wait would prove nothing.
        m_fn_iSend(fnMessageBytes("End"));
        ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_oListener.m_fn_iCount("End") == 1; }));
    }

    LogCapture m_oLog;
    Net_CManager m_oManager;
    STestSender m_oSender;
    STestReceiver m_oListener;
    // The server and the client come after the manager, sender and listener they were given, so
    // they are destroyed before them.
    std::unique_ptr<SRecordingServer> m_poServer;
    std::unique_ptr<Net_CUDPClient> m_poClient;
};

} // namespace

TEST_F(UDPTest, PortZeroIsReportedAndTakesAFreePortFrom1024)
{
    // This report comes from the creation in SetUp, which the log capture, a member of the
    // fixture, already covers. Port zero is reported, yet the creation succeeds.
    EXPECT_TRUE(m_oLog.m_fn_bContains("binding port (uiPort>0)"));
    EXPECT_GE(m_poServer->m_fn_usGetPort(), 1024);

    Net_CUDPServer oSecond(&m_oManager, nullptr, nullptr);
    ASSERT_EQ(oSecond.m_fn_iCreate(0), 1);
    EXPECT_GE(oSecond.m_fn_usGetPort(), 1024);
    EXPECT_NE(oSecond.m_fn_usGetPort(), m_poServer->m_fn_usGetPort());

    Net_CUDPServer oSamePort(&m_oManager, nullptr, nullptr);
    // The port is still held by the fixture's server, so the bind fails: creation answers 0 and
    // the object counts one error.
    EXPECT_EQ(oSamePort.m_fn_iCreate(m_poServer->m_fn_usGetPort()), 0);
    EXPECT_EQ(oSamePort.m_fn_iGetErrors(), 1);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Could not bind udp server socket with port " +
                                      std::to_string(m_poServer->m_fn_usGetPort())));
}

TEST_F(UDPTest, OnlyWellFormedMessageDatagramsReachTheListener)
{
    // A message starts with a 16-bit size that counts the whole datagram, itself included: the
    // seven bytes of aucNameless start with 0x07, 0x00. These two copies claim one byte more and
    // one byte less than they have.
    TBytes aucTooLong = fnMessageBytes("Hello");
    Plat_fnWriteU16(aucTooLong.data(), static_cast<std::uint16_t>(aucTooLong.size() + 1));
    TBytes aucTooShort = fnMessageBytes("Hello");
    Plat_fnWriteU16(aucTooShort.data(), static_cast<std::uint16_t>(aucTooShort.size() - 1));
    TBytes aucBadType = fnMessageBytes("Hello");
    aucBadType[2] = 9;
    const TBytes aucNameless = {0x07, 0x00, 0x02, 0x05, 0x00, 0x00, 0x00};
    // Here the size word agrees with the datagram's real length, so a comparison of the two cannot
    // be what refuses it.
    TBytes aucWordTooLarge(NET_MSGSIZEMAX, 0);
    Plat_fnWriteU16(aucWordTooLarge.data(), NET_MSGSIZEMAX);

    // The client sends malformed bytes without complaint and answers their full length; the
    // checking is done where datagrams are received.
    for (const TBytes& roBad : {TBytes{0x02, 0x00}, aucTooLong, aucTooShort, aucBadType, aucNameless, aucWordTooLarge})
        EXPECT_EQ(m_fn_iSend(roBad), static_cast<int>(roBad.size()));
    m_fn_iSend(fnMessageBytes("Hello", {7}));
    m_fn_vDrain();

    // The listener gets only the valid "Hello" and the closing "End". The server's own count is 8,
    // the six bad ones included, so it counts datagrams before judging them.
    ASSERT_EQ(m_oListener.m_aoPosted.size(), 2u);
    EXPECT_EQ(m_oListener.m_aoPosted[0].m_strName, "Hello");
    ASSERT_EQ(m_oListener.m_aoPosted[0].m_iNumValues, 1);
    EXPECT_EQ(m_oListener.m_aoPosted[0].m_aoValues[0].Get_i32Value(), 7);
    EXPECT_EQ(m_poServer->m_aoDatagrams.size(), 8u);
    EXPECT_EQ(m_poServer->m_fn_iGetMessagesReceived(), 8);
}

TEST_F(UDPTest, DatagramsNamedAfterTheProgramsOwnEventsReachNoListener)
{
    // These names belong to events the program raises itself. They are refused when they come from
    // the network, so that a datagram cannot pass for a timer or a connection event.
    for (const char* szEvent : {"Timer", "Connect", "Disconnect", "Progress"})
        m_fn_iSend(fnMessageBytes(szEvent, {1}));
    m_fn_iSend(fnMessageBytes("Chat", {2}));
    m_fn_vDrain();

    // "Chat" and "End" are the two that pass, and each of the four refused names leaves one line
    // in the log.
    ASSERT_EQ(m_oListener.m_aoPosted.size(), 2u);
    EXPECT_EQ(m_oListener.m_aoPosted[0].m_strName, "Chat");
    EXPECT_EQ(m_oLog.m_fn_uiCount(", an event of the program, refused"), 4u);
    EXPECT_TRUE(m_oLog.m_fn_bContains("datagram from 127.0.0.1:"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("named \"Timer\""));
}

TEST_F(UDPTest, TheSenderIsKnownOnlyWhileItsMessageIsHandled)
{
    std::uint16_t usClientPort = 0;
    // An unbound UDP socket gets its port from the system at its first send, so the message goes
    // out before the local port is read.
    m_fn_iSend(fnMessageBytes("Ping"));
    ASSERT_TRUE(Plat_fnSocketGetLocalAddress(m_poClient->m_fn_iGetSocket(), nullptr, &usClientPort));
    std::string strAddressDuring;
    int iPortDuring = -1;
    m_oListener.m_fnOnPost = [&](Net_CMessage*) {
        strAddressDuring = m_oSender.m_strAddress;
        iPortDuring = m_oSender.m_iPort;
    };
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_oListener.m_fn_iCount("Ping") == 1; }));
    EXPECT_EQ(strAddressDuring, "127.0.0.1");
    EXPECT_EQ(iPortDuring, usClientPort);
    // The sender is cleared after the handling, so a listener that wants to answer later must copy
    // the address and port during the call.
    EXPECT_EQ(m_oSender.m_strAddress, "");
    EXPECT_EQ(m_oSender.m_iPort, 0);
}

TEST_F(UDPTest, DatagramsAboveTheLimitAreRefusedAndTheLimitIsSent)
{
    // The limit itself is allowed: 16385 bytes are refused with 0 and nothing leaves, while 16384
    // bytes go out whole.
    EXPECT_EQ(m_fn_iSend(TBytes(NET_UDP_MAX_DATAGRAM + 1, 0x55)), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("UDP: Trying to send a 16385 bytes packet - max=16384."));
    EXPECT_EQ(m_fn_iSend(TBytes(NET_UDP_MAX_DATAGRAM, 0x55)), NET_UDP_MAX_DATAGRAM);
    m_fn_vDrain();

    // The two are the largest datagram and "End". The filler is no valid message, as its first two
    // bytes read as size 0x5555, or 21845, but the recording server sees it all the same.
    ASSERT_EQ(m_poServer->m_aoDatagrams.size(), 2u);
    EXPECT_EQ(m_poServer->m_aoDatagrams[0].m_aucBytes.size(), static_cast<std::size_t>(NET_UDP_MAX_DATAGRAM));
    EXPECT_EQ(m_poClient->m_fn_iGetBytesSent(), NET_UDP_MAX_DATAGRAM + static_cast<int>(fnMessageBytes("End").size()));
}

TEST_F(UDPTest, AMessageTooLargeForTheSendBufferLeavesAsAnEmptyDatagram)
{
    Net_CMessage oLarge;
    oLarge.m_fn_vAddString("Large");
    // This string alone is as long as the send buffer, so with the name and the size word the
    // message cannot fit.
    oLarge.m_fn_vAddString(std::string(NET_SEND_BUFFER_SIZE, 'x').c_str());
    EXPECT_EQ(m_poClient->m_fn_iSendMessage(&oLarge), 0);
    m_fn_vDrain();
    // The failed send answers 0 but still puts a datagram without bytes on the wire. The server
    // records it and the listener hears only "End".
    ASSERT_EQ(m_poServer->m_aoDatagrams.size(), 2u);
    EXPECT_TRUE(m_poServer->m_aoDatagrams[0].m_aucBytes.empty());
    EXPECT_EQ(m_oListener.m_aoPosted.size(), 1u);
}

TEST_F(UDPTest, DestinationsAreAddressesNamesOrBroadcast)
{
    Net_CUDPClient oBroadcast(&m_oManager);
    ASSERT_EQ(oBroadcast.m_fn_iSetDestination("*", 4321), 1);
    EXPECT_EQ(oBroadcast.m_fn_uiGetDestinationAddress(), PLAT_ADDRESS_BROADCAST);
    EXPECT_EQ(oBroadcast.m_fn_usGetDestinationPort(), 4321);
    EXPECT_TRUE(Plat_fnSocketIsBroadcast(oBroadcast.m_fn_iGetSocket()));

    // Setting it again keeps the socket it has.
    const Plat_tdSocket iSocket = oBroadcast.m_fn_iGetSocket();
    ASSERT_EQ(oBroadcast.m_fn_iSetDestination("127.0.0.1", 4322), 1);
    EXPECT_EQ(oBroadcast.m_fn_iGetSocket(), iSocket);
    EXPECT_EQ(oBroadcast.m_fn_uiGetDestinationAddress(), PLAT_ADDRESS_LOOPBACK);

    for (const char* szBad : {"999.1.1.1", "255.255.255.255", "1.2.3.4.5", ""})
    {
        Net_CUDPClient oBad(&m_oManager);
        EXPECT_EQ(oBad.m_fn_iSetDestination(szBad, 4321), 0) << szBad;
        EXPECT_EQ(oBad.m_fn_iGetSocket(), PLAT_INVALID_SOCKET) << szBad;
        EXPECT_TRUE(m_oLog.m_fn_bContains(std::string("inet_addr failed address:") + szBad)) << szBad;
        EXPECT_EQ(oBad.m_fn_iSendData(reinterpret_cast<const std::uint8_t*>("abc"), 3), 0);
    }
}

TEST_F(UDPTest, AClientCanAnswerFromItsServersPort)
{
    Net_CUDPClient oAnswer(&m_oManager);
    EXPECT_EQ(oAnswer.m_fn_iUseSocketOf(m_poServer.get()), m_poServer->m_fn_iGetSocket());
    EXPECT_TRUE(oAnswer.m_fn_bIsSocketShared());
    // Setting a destination after sharing must keep the shared socket instead of creating one.
    ASSERT_EQ(oAnswer.m_fn_iSetDestination("127.0.0.1", m_poServer->m_fn_usGetPort()), 1);
    EXPECT_EQ(oAnswer.m_fn_iGetSocket(), m_poServer->m_fn_iGetSocket());
    const TBytes aucHello = fnMessageBytes("FromServerPort");
    oAnswer.m_fn_iSendData(aucHello.data(), static_cast<int>(aucHello.size()));
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_oListener.m_fn_iCount("FromServerPort") == 1; }));
    // The server's socket sent this datagram to itself, so the recorded source port is the
    // server's own.
    EXPECT_EQ(m_poServer->m_aoDatagrams.back().m_iPort, m_poServer->m_fn_usGetPort());

    // Closing the sharing client leaves the server's socket alone.
    oAnswer.m_fn_vClose(0);
    // "End" can arrive only if the server's descriptor is still open after the sharing client
    // closed.
    m_fn_vDrain();
}

TEST_F(UDPTest, ASharedSocketIsNotUsedOnceItsOwnerLetItGo)
{
    Net_CUDPClient oAnswer(&m_oManager);
    oAnswer.m_fn_iUseSocketOf(m_poServer.get());
    ASSERT_EQ(oAnswer.m_fn_iSetDestination("127.0.0.1", 9), 1);
    const TBytes aucBytes = fnMessageBytes("Late");
    EXPECT_EQ(oAnswer.m_fn_iSendData(aucBytes.data(), static_cast<int>(aucBytes.size())), static_cast<int>(aucBytes.size()));
    m_poServer->m_fn_vCloseSocket();
    // The descriptor number may already belong to another socket.
    const Plat_tdSocket iReused = Plat_fnSocketCreate(Plat_eSocketKind_Datagram);
    // The client has to learn from the owner that the socket is gone. Testing the descriptor would
    // not do: if the number was reused it is valid again, and the bytes would leave through
    // iReused.
    EXPECT_EQ(oAnswer.m_fn_iSendData(aucBytes.data(), static_cast<int>(aucBytes.size())), 0);
    Plat_fnSocketClose(iReused);
}

TEST_F(UDPTest, DisabledClientsSendNothing)
{
    m_poClient->m_fn_vDisable();
    // A datagram sent while disabled is dropped, not kept for later: after enabling, "End" arrives
    // and "Muted" does not.
    EXPECT_EQ(m_fn_iSend(fnMessageBytes("Muted")), 0);
    m_poClient->m_fn_vEnable();
    m_fn_vDrain();
    EXPECT_EQ(m_oListener.m_fn_iCount("Muted"), 0);
}

TEST_F(UDPTest, EventsWaitWhileTheAssertionBoxIsOpen)
{
    m_fn_iSend(fnMessageBytes("Held"));
    Assert_iBoxCount = 1;
    fnRunFrames(m_oManager, 20);
    // The count is saved and the global box counter put back before anything is checked, so a
    // failure here cannot hold up the events of later tests.
    const int iWhileOpen = m_oListener.m_fn_iCount("Held");
    Assert_iBoxCount = 0;
    EXPECT_EQ(iWhileOpen, 0);
    EXPECT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_oListener.m_fn_iCount("Held") == 1; }));
}
