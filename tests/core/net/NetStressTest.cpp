// Many real TCP connections into one server over the loopback interface: every message
// arrives, in order per connection, and a hostile peer is cut off without harming the rest.
#include "NetTestSupport.h"

#include "core/net/TCPClient.h"
#include "core/net/TCPServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr int g_iNumClients = 8;
constexpr int g_iMessagesPerClient = 10000;
constexpr int g_iHostileBytes = 64 * 1024;

// The server's component: checks the sequence of each client and watches every connection
// it is told about.
class SServerSide : public Net_CMessageReceiver, public Net_CClientListener
{
public:
    explicit SServerSide(Net_CManager& _roManager) : m_roManager(_roManager) {}

    // A Connect message carries the handle of the new connection, which is looked up to install
    // this object as its listener; that is how later disconnect reasons get here. Seq messages are
    // checked against the next number expected from their client, and other names are ignored.
    void m_fn_vPostMessage(Net_CMessage* _poMessage, int) override
    {
        const std::string strName = _poMessage->m_fn_poGetArg(0)->Get_szValue();
        if (strName == "Connect")
        {
            auto* poClient = static_cast<Net_CClient*>(
                m_roManager.m_fn_poFindHandle(Net_fnGetHandleValue(*_poMessage->m_fn_poGetArg(1))));
            // The handle is looked up in the manager, which gives null once the connection is
            // gone.
            if (poClient != nullptr)
                poClient->m_fn_vSetListener(this);
            return;
        }
        if (strName != "Seq")
            return;
        const int iClient = _poMessage->m_fn_poGetArg(1)->Get_i32Value();
        const int iSequence = _poMessage->m_fn_poGetArg(2)->Get_i32Value();
        // The range checks come first because iClient is used as an index. On a mismatch the
        // expected number stays put: if 5 is lost, then 6, 7 and all later ones from that client
        // count as out of order.
        if (iClient < 0 || iClient >= g_iNumClients || iSequence != m_aiNext[iClient])
            ++m_iOutOfOrder;
        else
            ++m_aiNext[iClient];
        // Counts every Seq message, in order or not, so a total that is right does not hide a
        // wrong order.
        ++m_iReceived;
    }
    void m_fn_vOnDisconnected(Net_CClient*, int _iReason) override { m_aiReasons.push_back(_iReason); }

    Net_CManager& m_roManager;
    int m_aiNext[g_iNumClients] = {};
    int m_iReceived = 0;
    int m_iOutOfOrder = 0;
    std::vector<int> m_aiReasons;
};

} // namespace

TEST(NetStressTest, EightClientsDeliverEverythingInOrderBesideAHostilePeer)
{
    LogCapture oLog;
    Net_CManager oManager;
    SServerSide oServerSide(oManager);
    STestReceiver oClientReceiver;
    STestSender oSender;
    Net_CTCPServer oServer(&oManager, &oSender, &oServerSide);
    ASSERT_TRUE(oServer.m_fn_bCreate(0));

    // One at a time, so that the listen backlog never overflows.
    std::vector<Net_CTCPClient*> apoClients;
    // The bound is inclusive, so nine clients connect: eight senders and, last, the hostile one.
    for (int i = 0; i <= g_iNumClients; ++i)
    {
        apoClients.push_back(new Net_CTCPClient(&oManager, &oSender, &oClientReceiver));
        ASSERT_TRUE(apoClients.back()->m_fn_bConnect("127.0.0.1", oServer.m_fn_usGetPort()));
        // Waits for both views of the connection, the client's Connect event and the server's
        // list, before starting the next.
        ASSERT_TRUE(fnRunFramesUntil(oManager, [&] {
            return oClientReceiver.m_fn_iCount("Connect") == i + 1 && oServer.m_fn_poGetClients()->m_fn_iGetNumClients() == i + 1;
        }));
    }
    Net_CTCPClient* poHostile = apoClients.back();
    // With the hostile client removed, the index of each remaining client is the number it puts in
    // its messages.
    apoClients.pop_back();

    // The hostile peer strikes halfway through, while the others are still sending.
    std::uint32_t uiSeed = 12345;
    TBytes aucNoise(g_iHostileBytes);
    // A fixed seed makes the noise the same on each run. The first byte is 160, and the unsigned
    // arithmetic may wrap.
    for (std::uint8_t& rucByte : aucNoise)
    {
        uiSeed = uiSeed * 214013u + 2531011u;
        rucByte = static_cast<std::uint8_t>(uiSeed >> 16);
    }
    Net_CMessage oMessage;
    for (int iSequence = 0; iSequence < g_iMessagesPerClient; ++iSequence)
    {
        if (iSequence == g_iMessagesPerClient / 2)
            poHostile->m_fn_iSendData(aucNoise.data(), static_cast<int>(aucNoise.size()));
        for (int iClient = 0; iClient < g_iNumClients; ++iClient)
        {
            // One message object serves all sends, so the arguments of the previous one are
            // cleared first.
            oMessage.m_fn_vSetArgCount(0);
            oMessage.m_fn_vAddString("Seq");
            oMessage.m_fn_vAddInt(iClient);
            oMessage.m_fn_vAddInt(iSequence);
            apoClients[iClient]->m_fn_iSendMessage(&oMessage);
        }
        // Runs a frame after up to 500 rounds, or 4000 messages, so that data moves along during
        // the sending instead of piling up until the end.
        if (iSequence % 500 == 0)
            fnRunFrames(oManager, 1);
    }

    const int iExpected = g_iNumClients * g_iMessagesPerClient;
    // Waits for the hostile peer's disconnect as well as for all 80000 messages, since either may
    // come last.
    EXPECT_TRUE(fnRunFramesUntil(
        oManager, [&] { return oServerSide.m_iReceived >= iExpected && !oServerSide.m_aiReasons.empty(); }, 20000));
    EXPECT_EQ(oServerSide.m_iReceived, iExpected);
    EXPECT_EQ(oServerSide.m_iOutOfOrder, 0);
    // Checked before the ordinary clients are closed, because their disconnects would add reasons
    // to the same list.
    EXPECT_EQ(oServerSide.m_aiReasons, (std::vector<int>{NET_CLOSE_BAD_DATA}));
    EXPECT_EQ(oServer.m_fn_poGetClients()->m_fn_iGetNumClients(), g_iNumClients);
    for (Net_CTCPClient* poClient : apoClients)
        EXPECT_TRUE(poClient->m_fn_bIsConnected());

    for (Net_CTCPClient* poClient : apoClients)
        poClient->m_fn_vClose(0);
    ASSERT_TRUE(fnRunFramesUntil(oManager, [&] { return oServer.m_fn_poGetClients()->m_fn_iGetNumClients() == 0; }));
    fnRunFrames(oManager, 2);
    // The hostile peer was reset by the server and is gone too.
    EXPECT_EQ(oManager.m_fn_iGetNumObjects(), 1);
}
