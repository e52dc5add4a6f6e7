// A client race object following a race server over UDP on loopback: the handshake with its
// pass text, the packets read into the riders and vehicles, the camera packet that only marks
// its bit, and datagrams that do not hold together, refused with the client's values kept.
#include "ClientRaceFixture.h"

#include "PacketObjects.h"
#include "core/net/NetTestSupport.h"
#include "race/common/CameraInfosPacket.h"
#include "race/common/PositionPacket.h"
#include "race/server/cyclist/ActorServer.h"

#include <string>
#include <vector>

// Puts a client race object through a real UDP exchange, run by the fixture's net manager, and
// through hand-made datagrams passed straight to its receive method. The tests make the race
// server first, then a client with no local server, and start the handshake before any packet is
// read. The received mask tells what the client accepted: each packet read sets its own bit, and a
// refused one leaves the mask and the riders' positions as they were.
TEST_F(ClientRaceTest, OverUdpTheClientSendsItsPassAndReadsThePacketsOfTheRace)
{
    m_fn_roMakeServer();
    CRaceReports oReports;
    // Port 0 leaves the choice of a free port to the system, so the client is given the port read
    // back from the server.
    ActorServer oServer(&m_oNetManager, 0);
    ASSERT_GE(oServer.m_fn_usGetPort(), 1024);
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, nullptr, false, oServer.m_fn_usGetPort());
    ASSERT_EQ(roClient.m_fn_poGetLocalServer(), nullptr);
    roClient.m_fn_vStartHandshake("127.0.0.1", "anna");
    ASSERT_TRUE(fnRunFramesUntil(m_oNetManager, [&] { return roClient.m_fn_bIsConnected(); }));
    EXPECT_TRUE(oReports.m_fn_bLogged("\tuser anna : udp connect...\n"));
    ASSERT_EQ(oServer.m_fn_iGetNumClients(), 1);

    // The server's packets over as many riders and vehicles as the client shows.
    const int n = roClient.m_fn_iGetNumCyclists();
    // Declared before the packets that are built on it, so it is destroyed after them.
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "udp test block");
    std::vector<CTestPositionActor> aoRiders;
    // Riders stand 0.5 apart, ten times the 0.05 allowed below, so a position read into the
    // neighbouring rider would fail. The vector is filled before any address is taken, because
    // growing it would move the actors.
    for (int i = 0; i < n; ++i)
        aoRiders.emplace_back(400.0f + 0.5f * static_cast<float>(i), 11.0f, 0.5f);
    std::vector<CTestCamera> aoCameras(7, CTestCamera(3, 1));
    PositionPacket oPosition(&oBlock, eRacePacketID_Position, n, 200);
    CameraInfosPacket oCamera(&oBlock, 7, 200);
    for (int i = 0; i < n; ++i)
        oPosition.m_fn_vRegisterActor(i, &aoRiders[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 7; ++i)
        oCamera.m_fn_vRegisterCamera(i, &aoCameras[static_cast<std::size_t>(i)]);
    oPosition.m_fn_vSetLOD(eRacePacketLOD_Low);
    oCamera.m_fn_vSetLOD(eRacePacketLOD_Low);

    // The camera packet goes alone and first, so that the mask of 8 (bit 3) can come from it and
    // nothing else.
    oServer.m_fn_vSendPacket(&oCamera, 2.0f, false);
    ASSERT_TRUE(fnRunFramesUntil(m_oNetManager, [&] { return roClient.m_fn_iGetReceivedMask() != 0; }));
    EXPECT_EQ(roClient.m_fn_iGetReceivedMask(), 8);
    // The cameras were built with 3 and 1, yet the vehicles must still show no followed rider and
    // a state of 0.
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(roClient.m_fn_roGetWorld().m_fn_roGetVehicle(i).m_fn_iGetFollowedCyclist(), IRC2_CVehicle::s_iNoCyclist) << i;
        EXPECT_EQ(roClient.m_fn_roGetWorld().m_fn_roGetVehicle(i).m_fn_iGetCameraState(), 0) << i;
    }

    oServer.m_fn_vSendPacket(&oPosition, 2.5f, true);
    // Bits add up: the camera's 8 and the position's 2 make 10.
    ASSERT_TRUE(fnRunFramesUntil(m_oNetManager, [&] { return roClient.m_fn_iGetReceivedMask() == 10; }));
    for (int i = 0; i < n; ++i)
    {
        const IRC2_CCyclist* poCyclist = roClient.m_fn_poGetCyclist(i);
        EXPECT_NEAR(poCyclist->m_fn_fGetSplinePosition(), aoRiders[static_cast<std::size_t>(i)].m_fPosition, 0.05f) << i;
        // The first position packet placed him exactly.
        EXPECT_EQ(poCyclist->m_fn_fGetDisplayedPosition(), poCyclist->m_fn_fGetSplinePosition()) << i;
    }
    // 2.5 has an exact binary form, so the time is compared for equality, while the positions
    // above need a tolerance. The race time follows the position packet, not the camera's earlier
    // 2.0.
    EXPECT_EQ(roClient.m_fn_fGetPacketTime(eRacePacketID_Position), 2.5f);
    EXPECT_EQ(roClient.m_fn_fGetRaceTime(), 2.5f);
}

TEST_F(ClientRaceTest, APassTextKeepsAtMost255CharactersAndItsZero)
{
    m_fn_roMakeServer();
    CRaceReports oReports;
    // Nobody answers on this port: the client resends its pass every second.
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, nullptr, false, 9);
    const std::string strPass(300, 'p');
    roClient.m_fn_vStartHandshake("127.0.0.1", strPass.c_str());
    EXPECT_FALSE(roClient.m_fn_bIsConnected());
    // One frame of 1.5 s is enough to pass the one-second resend delay.
    roClient.m_fn_iOnFrame(1.5f);
    EXPECT_TRUE(oReports.m_fn_bLogged("[ActorClient] Send pass '" + std::string(255, 'p') + "' to gameserver.\n"));
    // A run of 256 in any logged line would mean that the text was cut too late or not at all.
    EXPECT_FALSE(oReports.m_fn_bLogged(std::string(256, 'p')));
}

TEST_F(ClientRaceTest, DatagramsThatDoNotHoldTogetherAreRefusedAndTheClientKeepsItsValues)
{
    m_fn_roMakeServer();
    ActorServer oServer(&m_oNetManager, 0);
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, nullptr, false, oServer.m_fn_usGetPort());
    roClient.m_fn_vStartHandshake("127.0.0.1", "anna");
    ASSERT_TRUE(fnRunFramesUntil(m_oNetManager, [&] { return roClient.m_fn_bIsConnected(); }));
    const int n = roClient.m_fn_iGetNumCyclists();
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "udp test block");
    std::vector<CTestPositionActor> aoRiders;
    for (int i = 0; i < n; ++i)
        aoRiders.emplace_back(700.0f + static_cast<float>(i), 9.0f, 0.4f);
    PositionPacket oPosition(&oBlock, eRacePacketID_Position, n, 200);
    for (int i = 0; i < n; ++i)
        oPosition.m_fn_vRegisterActor(i, &aoRiders[static_cast<std::size_t>(i)]);
    oPosition.m_fn_vSetLOD(eRacePacketLOD_Low);
    // The packet is written and built here without being sent, to get the exact bytes a server
    // would put on the wire.
    oPosition.m_fn_vWrite(3.0f);
    const int iLength = oPosition.m_fn_iBuildWireForm();
    // A copy, so that each damaged variant starts from the good bytes and leaves them intact for
    // the last check.
    const std::vector<std::uint8_t> aucWire(oPosition.m_fn_pucGetWireForm(), oPosition.m_fn_pucGetWireForm() + iLength);
    const int iPort = oServer.m_fn_usGetPort();

    std::vector<std::uint8_t> aucWrongID = aucWire;
    aucWrongID[0] = 9;
    std::vector<std::uint8_t> aucOversized = aucWire;
    // The 65536 added bytes take the length past what 16 bits can count.
    aucOversized.resize(aucWire.size() + 65536, 0xAB);
    // A compressed block (first word -1) whose deflated data is noise.
    std::vector<std::uint8_t> aucNoise = {0xFF, 0xFF, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    aucNoise[2] = static_cast<std::uint8_t>(aucNoise.size());
    // In order: a datagram cut to its first 10 bytes, one short of its last 8, one far too long,
    // one with its first byte changed, and the noise.
    const std::vector<std::vector<std::uint8_t>> vecBad = {
        std::vector<std::uint8_t>(aucWire.begin(), aucWire.begin() + 10),
        std::vector<std::uint8_t>(aucWire.begin(), aucWire.end() - 8),
        aucOversized,
        aucWrongID,
        aucNoise,
    };
    for (std::size_t k = 0; k < vecBad.size(); ++k)
    {
        // Made anew for each datagram, so the count below cannot be met by an earlier refusal.
        CRaceReports oReports;
        roClient.m_fn_iOnReceive("127.0.0.1", iPort, vecBad[k].data(), static_cast<int>(vecBad[k].size()));
        EXPECT_EQ(roClient.m_fn_iGetReceivedMask(), 0) << k;
        EXPECT_EQ(roClient.m_fn_poGetCyclist(0)->m_fn_fGetSplinePosition(), 0.0f) << k;
        // A refusal may show as a report or as a line of the client actor, so either one is
        // enough.
        EXPECT_GT(oReports.m_fn_uiCountAll() + oReports.m_fn_uiCountLogged("[ActorClient]"), 0u) << k;
    }
    // The undamaged bytes pass by the same route, which shows that the damage caused the refusals
    // and that they did not stop the client from reading. The last rider is checked because he is
    // reached only if the whole list was read.
    roClient.m_fn_iOnReceive("127.0.0.1", iPort, aucWire.data(), iLength);
    EXPECT_EQ(roClient.m_fn_iGetReceivedMask(), 2);
    EXPECT_NEAR(roClient.m_fn_poGetCyclist(n - 1)->m_fn_fGetSplinePosition(), 700.0f + static_cast<float>(n - 1), 0.05f);
}
