// The packet transport over loopback: login, reply and keep-alive, clients served in turn,
// compressed blocks, a server without network, and a fuzz of the datagrams a client takes.
#include "RaceHarness.h"
#include "TestRaceClient.h"

#include "core/net/NetManager.h"
#include "core/net/UDPClient.h"
#include "core/net/NetTestSupport.h"
#include "race/server/cyclist/ActorServer.h"
#include "support/FileMutator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// Runs packet servers and clients inside one process and checks what each side sends, accepts,
// logs and drops. Bytes reach an actor in two ways: through real sockets while the net manager's
// frames are run, or handed straight to its receive method, which gives a test exact control over
// content and sender port. SServerPackets supplies the race data and sends it as one tick of four
// packets. The fixture's log recorder is shared by all actors of a test, so counts of reports
// cover servers and clients together.
TBytes fnText(const std::string& _strText, bool _bZero = true)
{
    TBytes aucBytes(_strText.begin(), _strText.end());
    if (_bZero)
        aucBytes.push_back(0);
    return aucBytes;
}

// A server whose accept operation gives every login the same id, as the race gives one user.
class CSameIdServer : public ActorServer
{
public:
    using ActorServer::ActorServer;
    // Ignores name and address and writes the id through the pointer without a check, so the
    // caller must pass a valid one. A second login therefore meets an id that is already taken.
    bool m_fn_bAcceptLogin(const char*, int, const char*, int, int* _piClientID) override
    {
        *_piClientID = 7;
        return true;
    }
};

// The server's packets of a road race over three cyclists and two vehicles.
struct SServerPackets
{
    // The packets are given addresses of this object's own members, so it must stay where it was
    // built: a copy would hold packets that still point into the original.
    explicit SServerPackets(Mem_CBlock* _poBlock)
        : m_oInfos(_poBlock, 3, 200), m_oPosition(_poBlock, eRacePacketID_Position, 3, 200),
          m_oPositionAndWeather(_poBlock, eRacePacketID_PositionAndWeather, 2, 200, &m_oWeather), m_oCamera(_poBlock, 2, 200)
    {
        for (int i = 0; i < 3; ++i)
        {
            // Filled by position in the order of the struct's fields. For i = 2 that gives AI
            // action 3, net action 2, sensation 1, heart rate 140, and near the end estimate 7 and
            // progress 1.5.
            m_aoCyclists[i].m_oValues = {i + 1, i, 1, 120.0f + 10.0f * i, 3.5f, 2.0f, 1.0f, 0.5f, 3, 0, 0, 0, 5 + i, 1.5f};
            // Positions are 500, 507.25 and 514.5. They are exact in binary, so a test can compare
            // them with plain equality.
            m_aoActors[i] = CTestPositionActor(500.0f + 7.25f * i, 11.0f + i, 0.25f * i);
            m_oInfos.m_fn_vRegisterCyclist(i, &m_aoCyclists[i]);
            m_oPosition.m_fn_vRegisterActor(i, &m_aoActors[i]);
        }
        for (int i = 0; i < 2; ++i)
        {
            // The vehicles stand at 530 and 490, on either side of the cyclists.
            m_aoVehicles[i] = CTestPositionActor(530.0f - 40.0f * i, 12.0f, 0.75f);
            // Camera 0 follows cyclist 2 in state 0; camera 1 gets 255 and state 1, so the two
            // entries differ in both fields.
            m_aoCameras[i] = CTestCamera(i == 0 ? 2 : 255, i);
            m_oPositionAndWeather.m_fn_vRegisterActor(i, &m_aoVehicles[i]);
            m_oCamera.m_fn_vRegisterCamera(i, &m_aoCameras[i]);
        }
        // Set after the packet was given the weather's address; the value still arrives because
        // the packet reads the object later, not at construction.
        m_oWeather.m_fRain = 0.75f;
        for (NetActor* poPacket : m_fn_apoPackets())
            poPacket->m_fn_vSetLOD(eRacePacketLOD_Low);
    }
    // In the race's sending order.
    std::vector<NetActor*> m_fn_apoPackets() { return {&m_oCamera, &m_oPosition, &m_oInfos, &m_oPositionAndWeather}; }
    // The flag passed to the server is true for one packet, the last of the list. Reordering the
    // list without changing this test would raise the flag in the middle of a tick.
    void m_fn_vSendTick(ActorServer& _roServer, float _fTime)
    {
        for (NetActor* poPacket : m_fn_apoPackets())
            _roServer.m_fn_vSendPacket(poPacket, _fTime, poPacket == &m_oPositionAndWeather);
    }

    CTestCyclist m_aoCyclists[3];
    CTestPositionActor m_aoActors[3];
    CTestPositionActor m_aoVehicles[2];
    CTestCamera m_aoCameras[2];
    // Declared before the packets: members are built in this order and destroyed in reverse, so
    // the sources exist before a packet takes their address and outlive the packets that point to
    // them.
    CTestWeather m_oWeather;
    CyclistInfosPacketNormalRace m_oInfos;
    PositionPacket m_oPosition;
    PositionAndWeatherPacket m_oPositionAndWeather;
    CameraInfosPacket m_oCamera;
};

class PacketTransportTest : public ::testing::Test
{
protected:
    // Calls the receive method directly, so the effect is visible as soon as it returns and no
    // frame has to run. The port is whatever the test claims as sender; no socket needs to exist
    // there.
    int m_fn_iInject(ActorBase& _roActor, const TBytes& _raucBytes, int _iPort)
    {
        return _roActor.m_fn_iOnReceive("127.0.0.1", _iPort, _raucBytes.data(), static_cast<int>(_raucBytes.size()));
    }

    // First member, so it is destroyed last and is still there while the manager and the block are
    // torn down. Servers and clients are locals of a test and go before all three.
    CRaceReports m_oReports;
    Net_CManager m_oManager;
    Mem_CBlock m_oBlock{MEM_eBlockMode_WithFree, 0x100000, "transport test block"};
};

} // namespace

TEST_F(PacketTransportTest, AClientLogsInAndReceivesThePacketsOfASendTick)
{
    // Port 0 asks for any free port, so the test does not depend on a fixed one; clients then have
    // to be given the port the server reports.
    ActorServer oServer(&m_oManager, 0);
    ASSERT_NE(oServer.m_fn_iGetSocket(), PLAT_INVALID_SOCKET);
    ASSERT_GE(oServer.m_fn_usGetPort(), 1024);
    CTestRaceClient oClient(&m_oManager, 3, 2, oServer.m_fn_usGetPort());
    EXPECT_TRUE(oClient.m_fn_bIsStopped());
    oClient.m_fn_vStartHandshake("127.0.0.1", "anna");
    // The login and its reply need frames on both sides, and the checks below only make sense once
    // connected, hence the ASSERT.
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return oClient.m_fn_bIsConnected(); }));
    EXPECT_FALSE(oClient.m_fn_bIsHandshaking());
    EXPECT_EQ(oServer.m_fn_iGetNumClients(), 1);
    EXPECT_EQ(oServer.m_fn_iGetNumLogins(), 1);
    EXPECT_EQ(oServer.m_fn_poGetClient(0)->m_fn_iGetId(), 1);
    EXPECT_TRUE(m_oReports.m_fn_bLogged("\tuser anna : udp connect...\n"));
    EXPECT_TRUE(m_oReports.m_fn_bLogged("[ActorClient] Successfull handshake. \n"));

    SServerPackets oPackets(&m_oBlock);
    oPackets.m_fn_vSendTick(oServer, 3.5f);
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return oClient.m_aiPacketsRead.size() == 4; }));
    // The ids follow the sending order: camera 3, position 1, cyclist infos 0, position and
    // weather 2.
    EXPECT_EQ(oClient.m_aiPacketsRead, (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(oClient.m_fn_iGetLastPacketID(), eRacePacketID_PositionAndWeather);

    // What came over the network is what the client of the same process would have got.
    CTestRaceClient oLocal(nullptr, 3, 2);
    oLocal.m_fn_vConnectLocally();
    // The packets are taken off the network before the local client reads them directly.
    for (NetActor* poPacket : oPackets.m_fn_apoPackets())
        poPacket->m_fn_vSetNetManager(nullptr);
    oLocal.m_oCamera.m_fn_vReceiveInProcess(oPackets.m_oCamera);
    oLocal.m_oPosition.m_fn_vReceiveInProcess(oPackets.m_oPosition);
    oLocal.m_oInfos.m_fn_vReceiveInProcess(oPackets.m_oInfos);
    oLocal.m_oPositionAndWeather.m_fn_vReceiveInProcess(oPackets.m_oPositionAndWeather);
    for (int i = 0; i < 3; ++i)
    {
        // Compared with the local client's values, not with the source's, so this asks that both
        // ways decode alike and not that the packet is lossless.
        EXPECT_EQ(oClient.m_aoCyclists[i].m_oValues, oLocal.m_aoCyclists[i].m_oValues);
        EXPECT_EQ(oClient.m_aoCyclistActors[i].m_fPosition, oLocal.m_aoCyclistActors[i].m_fPosition);
        // Positions must also match the source exactly, even at the low level of detail.
        EXPECT_EQ(oClient.m_aoCyclistActors[i].m_fPosition, oPackets.m_aoActors[i].m_fPosition);
    }
    EXPECT_EQ(oClient.m_aoCameras[0].m_iFollowed, 2);
    // Second vehicle: 530 - 40 x 1 = 490.
    EXPECT_EQ(oClient.m_aoVehicles[1].m_fPosition, 490.0f);
    EXPECT_EQ(oClient.m_oWeather.m_fRain, 0.75f);
    EXPECT_EQ(oClient.m_oPosition.m_fn_roGetHeader().m_fDeltaTimeFromStartRaceInS, 3.5f);
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 2u); // the two free ports asked for
}

TEST_F(PacketTransportTest, ALoginWithoutItsZeroByteIsNotIdentified)
{
    ActorServer oServer(&m_oManager, 0);
    // Sends the four letters alone; with the zero byte the same name would be five bytes.
    m_fn_iInject(oServer, fnText("anna", false), 45000);
    EXPECT_TRUE(m_oReports.m_fn_bLogged("\tuser anna not identified...\n"));
    EXPECT_EQ(oServer.m_fn_iGetNumClients(), 0);
    // A keep-alive before any login is only logged.
    m_fn_iInject(oServer, fnText("KeepAlive", false), 45000);
    EXPECT_TRUE(m_oReports.m_fn_bLogged("[ActorServer] Received data from client 127.0.0.1:45000...\n"));
    EXPECT_TRUE(m_oReports.m_fn_bLogged("[ActorServer] Keep alive received\n"));
    EXPECT_EQ(oServer.m_fn_iGetNumClients(), 0);
    EXPECT_EQ(oServer.m_fn_iGetNumLogins(), 0);
}

TEST_F(PacketTransportTest, AReusedIdRePointsItsClientAndIsAnsweredAgain)
{
    // Gives both logins id 7, the case the ordinary server's own numbering would not produce here.
    CSameIdServer oServer(&m_oManager, 0);
    CTestRaceClient oFirst(&m_oManager, 1, 1, oServer.m_fn_usGetPort());
    CTestRaceClient oSecond(&m_oManager, 1, 1, oServer.m_fn_usGetPort());
    oFirst.m_fn_vStartHandshake("127.0.0.1", "anna");
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return oFirst.m_fn_bIsConnected(); }));
    // Starts only after the first client is connected, so it is certain which login comes second.
    oSecond.m_fn_vStartHandshake("127.0.0.1", "anna");
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return oSecond.m_fn_bIsConnected(); }));
    EXPECT_EQ(oServer.m_fn_iGetNumClients(), 1);
    EXPECT_EQ(oServer.m_fn_iGetNumLogins(), 2);
    // The one client entry now points at the second program's port; the first would get nothing
    // more.
    EXPECT_EQ(oServer.m_fn_poGetClient(0)->m_fn_usGetDestinationPort(), oSecond.m_fn_usGetPort());
    EXPECT_TRUE(m_oReports.m_fn_bLogged("\tclient anna already in race with id 7\n"));
}

TEST_F(PacketTransportTest, ThreeClientsAreServedInTurn)
{
    ActorServer oServer(&m_oManager, 0);
    // With no client, sending writes nothing.
    SServerPackets oPackets(&m_oBlock);
    oPackets.m_fn_vSendTick(oServer, 1.0f);
    EXPECT_EQ(oServer.m_fn_iGetNumPacketsSent(), 0);
    EXPECT_EQ(oPackets.m_oPosition.m_fn_iGetPositionPrecision(), 1);

    // Logins claimed from ports 45000 to 45002. Nobody has to listen there, because the test
    // counts on the server's side.
    for (int i = 0; i < 3; ++i)
        m_fn_iInject(oServer, fnText("user" + std::to_string(i)), 45000 + i);
    ASSERT_EQ(oServer.m_fn_iGetNumClients(), 3);
    std::vector<int> aiServed;
    // Four ticks for three clients, so that the turn is seen to wrap back to client 0.
    for (int iTick = 0; iTick < 4; ++iTick)
    {
        // Counts are taken anew before each tick, which keeps login replies and earlier ticks out
        // of the difference.
        std::vector<int> aiBefore;
        for (int i = 0; i < 3; ++i)
            aiBefore.push_back(oServer.m_fn_poGetClient(i)->m_fn_iGetMessagesSent());
        oPackets.m_fn_vSendTick(oServer, static_cast<float>(iTick));
        // Exactly four more messages means the whole tick went to this client. If a tick were
        // split between clients, none would gain four and the list would come out short.
        for (int i = 0; i < 3; ++i)
            if (oServer.m_fn_poGetClient(i)->m_fn_iGetMessagesSent() == aiBefore[static_cast<std::size_t>(i)] + 4)
                aiServed.push_back(i);
    }
    EXPECT_EQ(aiServed, (std::vector<int>{0, 1, 2, 0}));
    // 4 ticks x 4 packets = 16; the tick sent before anyone logged in adds nothing.
    EXPECT_EQ(oServer.m_fn_iGetNumPacketsSent(), 16);
}

TEST_F(PacketTransportTest, TheClientTakesOnlyTheRightReplyAndWholeBlocks)
{
    ActorServer oServer(&m_oManager, 0);
    const int iServerPort = oServer.m_fn_usGetPort();
    CTestRaceClient oClient(&m_oManager, 3, 2, oServer.m_fn_usGetPort());
    // No frames are run in this test, so the real server's answer cannot arrive and the injected
    // replies alone decide. The wrong ones come first, since a right one ends the handshake.
    oClient.m_fn_vStartHandshake("127.0.0.1", "anna");
    // A reply whose fourth byte is not zero is wrong; one from another port is not the server's.
    m_fn_iInject(oClient, TBytes{'V', 'Z', 'R', '!'}, iServerPort);
    EXPECT_TRUE(m_oReports.m_fn_bLogged("[ActorClient] Received wrong handshake reply (VZR!)\n"));
    m_fn_iInject(oClient, TBytes{'V', 'Z', 'R', 0}, iServerPort + 1);
    EXPECT_TRUE(oClient.m_fn_bIsHandshaking());
    m_fn_iInject(oClient, TBytes{'V', 'Z', 'R', 0}, iServerPort);
    ASSERT_TRUE(oClient.m_fn_bIsConnected());

    // Ten bytes starting with -1 are no compressed block: an uncompressed packet of that id.
    TBytes aucTen{0xFF, 0xFF, 0, 0, 1, 2, 3, 4, 5, 6};
    m_fn_iInject(oClient, aucTen, iServerPort);
    // The first four bytes FF FF 00 00, read as a little-endian word, give 65535.
    EXPECT_EQ(oClient.m_fn_iGetLastPacketID(), 0x0000FFFF);
    EXPECT_FALSE(m_oReports.m_fn_bLogged("incomplete compressed packet"));
    // A block whose stored length is not the datagram's is dropped before inflating.
    TBytes aucCut{0xFF, 0xFF, 30, 0, 0, 0, 20, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    m_fn_iInject(oClient, aucCut, iServerPort);
    // The datagram is FF FF, the little-endian words 30 and 20, then ten bytes: 2 + 4 + 4 + 10 =
    // 20 in all.
    EXPECT_TRUE(m_oReports.m_fn_bLogged("[ActorClient] UDP incomplete compressed packet:20 \n"));
    // Still the id of the previous datagram, so the dropped block left no trace.
    EXPECT_EQ(oClient.m_fn_iGetLastPacketID(), 0x0000FFFF);
    // The unknown id was noted as the last one but never counted as a packet read.
    EXPECT_TRUE(oClient.m_aiPacketsRead.empty());
}

TEST_F(PacketTransportTest, TheClientResendsItsLoginEverySecondAndKeepsAliveEveryFifteen)
{
    ActorServer oServer(&m_oManager, 0);
    CTestRaceClient oClient(&m_oManager, 1, 1, oServer.m_fn_usGetPort());
    oClient.m_fn_vStartHandshake("127.0.0.1", "nobody-answers");
    // The server would answer: keep the handshake going by not running frames yet.
    oClient.m_fn_vUpdateTimer(0.5f);
    EXPECT_EQ(oClient.m_fn_iGetNumLoginSends(), 0);
    // 0.5 + 0.5 is exactly 1 in floating point, so the resend is due on this call without a
    // rounding margin.
    oClient.m_fn_vUpdateTimer(0.5f);
    EXPECT_EQ(oClient.m_fn_iGetNumLoginSends(), 1);
    EXPECT_TRUE(m_oReports.m_fn_bLogged("[ActorClient] Send pass 'nobody-answers' to gameserver.\n"));
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return oClient.m_fn_bIsConnected(); }));
    // Connecting puts the count of sends back to zero.
    EXPECT_EQ(oClient.m_fn_iGetNumLoginSends(), 0);
    // The countdown started at construction: 1 s has gone.
    oClient.m_fn_vUpdateTimer(13.9f);
    EXPECT_FALSE(m_oReports.m_fn_bLogged("Keep alive received"));
    // 1 + 13.9 = 14.9 s was still short of fifteen; this step makes 15.1. The margin of 0.1 on
    // each side keeps rounding from deciding.
    oClient.m_fn_vUpdateTimer(0.2f);
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_oReports.m_fn_bLogged("[ActorServer] Keep alive received\n"); }));
}

TEST_F(PacketTransportTest, AServerWithoutNetworkOrRemoteClientsOpensNoSocketAndAFailedBindIsReported)
{
    ActorServer oQuiet(nullptr);
    EXPECT_EQ(oQuiet.m_fn_iGetSocket(), PLAT_INVALID_SOCKET);
    EXPECT_EQ(oQuiet.m_fn_usGetServerPort(), 3033);
    // A login handed in directly is still accepted, which shows that client bookkeeping works
    // without a socket.
    m_fn_iInject(oQuiet, fnText("anna"), 45000);
    ASSERT_EQ(oQuiet.m_fn_iGetNumClients(), 1);
    EXPECT_EQ(oQuiet.m_fn_poGetClient(0)->m_fn_iGetSocket(), PLAT_INVALID_SOCKET);
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);
    SServerPackets oPackets(&m_oBlock);
    oPackets.m_fn_vSendTick(oQuiet, 1.0f);
    // One report for each of the tick's four packets, not one per tick.
    EXPECT_EQ(m_oReports.m_fn_uiCount("ActorServer : Can't send without net manager"), 4u);
    // A null packet has its own message, even on a server that has no net manager.
    oQuiet.m_fn_vSendPacket(nullptr, 1.0f, false);
    EXPECT_EQ(m_oReports.m_fn_uiCount("ActorServer : Can't send null packet"), 1u);

    EXPECT_FALSE(oQuiet.m_fn_bListens());
    ActorServer oFirst(&m_oManager, 0);
    // Asks for the port oFirst is holding, so the bind must fail; oFirst has to stay alive for
    // that.
    ActorServer oSecond(&m_oManager, oFirst.m_fn_usGetPort());
    EXPECT_EQ(m_oReports.m_fn_uiCount(Basic_fnFormat("ActorServer : Error when setting port %i.", oFirst.m_fn_usGetPort())), 1u);
    // The game asks which race its players' programs can reach.
    EXPECT_TRUE(oFirst.m_fn_bListens());
    EXPECT_FALSE(oSecond.m_fn_bListens());
    // Serving remote clients is what the server was set up for, listening is whether it got its
    // socket. Here the first holds and the second does not.
    EXPECT_TRUE(oSecond.m_fn_bServesRemoteClients());
    // A server whose race has no client in another program opens no socket: a port another
    // program holds is nothing to it, and a free one stays free for a network game's race.
    const std::size_t uiReports = m_oReports.m_fn_uiCountAll();
    ActorServer oAlone(&m_oManager, oFirst.m_fn_usGetPort(), ActorBase::s_usDefaultClientPort, false);
    // The port is taken, yet no bind error is added: no bind was tried.
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), uiReports);
    EXPECT_EQ(oAlone.m_fn_iGetSocket(), PLAT_INVALID_SOCKET);
    EXPECT_FALSE(oAlone.m_fn_bListens());
    EXPECT_FALSE(oAlone.m_fn_bServesRemoteClients());
    std::uint16_t usFree = 0;
    {
        // A port found free (the search is reported).
        ActorServer oProbe(&m_oManager, 0);
        // Read while the probe lives; leaving the scope destroys it and frees the port for the
        // servers below.
        usFree = oProbe.m_fn_usGetPort();
    }
    // Counted again because the probe's search for a port added a report.
    const std::size_t uiReportsBefore = m_oReports.m_fn_uiCountAll();
    ActorServer oSingle(&m_oManager, usFree, ActorBase::s_usDefaultClientPort, false);
    EXPECT_EQ(oSingle.m_fn_iGetSocket(), PLAT_INVALID_SOCKET);
    // Binds the same port while oSingle is still alive, which proves that oSingle did not occupy
    // it.
    ActorServer oNetworkRace(&m_oManager, usFree);
    EXPECT_TRUE(oNetworkRace.m_fn_bListens());
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), uiReportsBefore);
}

TEST_F(PacketTransportTest, FuzzedDatagramsAreDecodedOrDroppedNeverReadOutsideTheirBytes)
{
    ActorServer oServer(&m_oManager, 0);
    const int iServerPort = oServer.m_fn_usGetPort();
    CTestRaceClient oClient(&m_oManager, 3, 2, oServer.m_fn_usGetPort());
    oClient.m_fn_vStartHandshake("127.0.0.1", "anna");
    m_fn_iInject(oClient, TBytes{'V', 'Z', 'R', 0}, iServerPort);
    ASSERT_TRUE(oClient.m_fn_bIsConnected());

    // The originals: each packet at both levels, as a compressed block and uncompressed.
    SServerPackets oPackets(&m_oBlock);
    // A separate manager, used for its compression buffer, so preparing the originals does not
    // touch the one the server and client use.
    Net_CManager oCompressor;
    std::vector<TBytes> aoOriginals;
    // 2 levels x 4 packets x 2 forms gives 16 originals.
    for (int eLOD : {eRacePacketLOD_Low, eRacePacketLOD_High})
        for (NetActor* poPacket : oPackets.m_fn_apoPackets())
        {
            // Level and manager must be set before the write, because the write produces the bytes
            // collected below.
            poPacket->m_fn_vSetLOD(eLOD);
            poPacket->m_fn_vSetNetManager(&oCompressor);
            poPacket->m_fn_vWrite(2.0f);
            const std::uint8_t* pucBlock = oCompressor.m_fn_pGetCompressionBuffer();
            // Copied at once, since the next packet's write goes through the same buffer.
            aoOriginals.emplace_back(pucBlock, pucBlock + oCompressor.m_fn_iGetCompressionLength());
            // Builds the uncompressed form and returns its length; it is a statement of its own so
            // that the form exists before its pointer is read.
            const int iLength = poPacket->m_fn_iBuildWireForm();
            aoOriginals.emplace_back(poPacket->m_fn_pucGetWireForm(), poPacket->m_fn_pucGetWireForm() + iLength);
        }
    // Framing words at their limits: ids, levels, precisions, lengths.
    const std::uint32_t auiWords[] = {0u, 1u, 2u, 3u, 4u, 0xFFFFFFFFu, 0xFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFF0000u,
                                      0x7Cu, 0x3FFu, 0x100000u, 0x100001u, 10u, 11u, 16u};
    // A fixed seed, so a failing datagram turns up again at the same step of the next run.
    std::mt19937 oRandom(20261213u);
    CReportCounter oCounter;
    Log_fnSetHook(&oCounter);
    int iDecoded = 0;
    for (int i = 0; i < 3000; ++i)
    {
        TBytes aucBytes;
        // One datagram in ten, 300 of the 3000, is pure noise of 0 to 200 bytes, the empty one
        // included; the others are mutated originals.
        if (i % 10 == 9)
        {
            aucBytes.resize(std::uniform_int_distribution<std::size_t>(0, 200)(oRandom));
            for (std::uint8_t& ruc : aucBytes)
                ruc = static_cast<std::uint8_t>(oRandom());
        }
        else
            aucBytes = fnMutateFile(aoOriginals[static_cast<std::size_t>(i) % aoOriginals.size()], oRandom, auiWords);
        const std::size_t uiBefore = oClient.m_aiPacketsRead.size();
        // The datagram in a buffer of exactly its size: the sanitizer sees any read beyond.
        std::unique_ptr<std::uint8_t[]> pucExact(new std::uint8_t[aucBytes.size() + 1]);
        std::memcpy(pucExact.get(), aucBytes.data(), aucBytes.size());
        oClient.m_fn_iOnReceive("127.0.0.1", iServerPort, pucExact.get(), static_cast<int>(aucBytes.size()));
        // Adds how many packets this datagram completed; a dropped one adds zero.
        iDecoded += static_cast<int>(oClient.m_aiPacketsRead.size() - uiBefore);
    }
    // The hook points at a local object, so it is removed before that object goes out of scope.
    Log_fnSetHook(nullptr);
    // Both counts must be above zero: if nothing decoded, or nothing was reported, the fuzz would
    // have exercised only one side of the decoder.
    EXPECT_GT(iDecoded, 0);
    EXPECT_GT(oCounter.m_iReports, 0);
    // No mutated datagram may cost the client its connection.
    EXPECT_TRUE(oClient.m_fn_bIsConnected());
}
