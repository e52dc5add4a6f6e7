// The gate of a network game over the loopback interface: what a host takes from a stranger, a
// player who logged in and anyone claiming to be a host, what a player takes from its host and
// from any other peer, and a peer that repeats itself growing the log by one line per kind.
#include "NetTestSupport.h"

#include "core/net/TCPClient.h"
#include "core/net/TCPServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One value of a message as a test writes it.
struct SValue
{
    Net_EArgumentType m_eType;
    float m_fNumber;
    const char* m_szText;
};

SValue fnInt(int _iValue) { return {i32t, static_cast<float>(_iValue), nullptr}; }
SValue fnFloat(float _fValue) { return {f32t, _fValue, nullptr}; }
SValue fnText(const char* _szText) { return {szt, 0.0f, _szText}; }

Net_CMessage fnMessage(const char* _szName, const std::vector<SValue>& _aoValues)
{
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString(_szName);
    for (const SValue& roValue : _aoValues)
    {
        if (roValue.m_eType == i32t)
            oMessage.m_fn_vAddInt(static_cast<int>(roValue.m_fNumber));
        else if (roValue.m_eType == f32t)
            oMessage.m_fn_vAddFloat(roValue.m_fNumber);
        else
            oMessage.m_fn_vAddString(roValue.m_szText);
    }
    return oMessage;
}

// A server and one client of it in one manager: the client's end is the connection this
// program made, the server's the one it accepted. The game's messages are declared as a
// network game declares them.
class PeerGateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Net_CPeerGate& roGate = m_oManager.m_fn_roGate();
        for (const char* szName : {"Net_Refused", "Net_RequestRefused", "Database_Sync", "Database_Data"})
            roGate.m_fn_bDeclare(szName, Net_eSide_Host);
        for (const char* szName : {"Net_AskTeam", "Net_Contract", "Net_Continue"})
            roGate.m_fn_bDeclare(szName, Net_eSide_Player);
        roGate.m_fn_bDeclare("Net_Login", Net_eSide_Login);
        m_poServer = std::make_unique<Net_CTCPServer>(&m_oManager, &m_oSender, &m_oServerReceiver);
        ASSERT_TRUE(m_poServer->m_fn_bCreate(0));
        m_poClient = new Net_CTCPClient(&m_oManager, &m_oSender, &m_oClientReceiver);
        m_iClient = m_poClient->m_fn_iGetHandle();
        ASSERT_TRUE(m_poClient->m_fn_bConnect("127.0.0.1", m_poServer->m_fn_usGetPort()));
        ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_oServerReceiver.m_fn_iCount("Connect") == 1; }));
        m_poAccepted = static_cast<Net_CClient*>(m_poServer->m_fn_poGetClients()->m_fn_poGetClient(0));
        m_iAccepted = m_poAccepted->m_fn_iGetHandle();
    }
    void TearDown() override
    {
        for (std::int32_t iHandle : {m_iClient, m_iAccepted})
            if (Net_CNetwork* poObject = m_oManager.m_fn_poFindHandle(iHandle))
                poObject->m_fn_vClose(0);
        m_oManager.m_fn_vFlush();
        m_poServer.reset();
        m_oManager.m_fn_vFlush();
        m_oManager.m_fn_vFlush();
    }

    bool m_fn_bAcceptedAlive() const { return m_oManager.m_fn_poFindHandle(m_iAccepted) != nullptr; }

    // Sends the message from one end and runs frames until the other end has taken it off the
    // stream (or has closed): whatever it did is done then.
    void m_fn_vSend(Net_CClient* _poFrom, Net_CMessage _oMessage)
    {
        const std::int32_t iTo = _poFrom == m_poClient ? m_iAccepted : m_iClient;
        Net_CNetwork* poTo = m_oManager.m_fn_poFindHandle(iTo);
        ASSERT_NE(poTo, nullptr);
        const int iReceived = poTo->m_fn_iGetMessagesReceived();
        _poFrom->m_fn_iSendMessage(&_oMessage);
        ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] {
            Net_CNetwork* poAlive = m_oManager.m_fn_poFindHandle(iTo);
            return poAlive == nullptr || poAlive->m_fn_iGetMessagesReceived() > iReceived;
        }));
        fnRunFrames(m_oManager, 2);
    }

    LogCapture m_oLog;
    Net_CManager m_oManager;
    STestSender m_oSender;
    STestReceiver m_oServerReceiver;
    STestReceiver m_oClientReceiver;
    std::unique_ptr<Net_CTCPServer> m_poServer;
    Net_CTCPClient* m_poClient = nullptr;
    Net_CClient* m_poAccepted = nullptr;
    std::int32_t m_iClient = 0;
    std::int32_t m_iAccepted = 0;
};

} // namespace

TEST_F(PeerGateTest, AHostTakesALoginFromAStrangerRequestsFromAPlayerAndAHostsWordFromNobody)
{
    struct SCase
    {
        const char* m_szWhat;
        Net_EPeerState m_eSender;
        const char* m_szName;
        std::vector<SValue> m_aoValues;
        bool m_bHandled;
        bool m_bClosed;
    };
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInfinity = std::numeric_limits<float>::infinity();
    const SCase aoCases[] = {
        {"a stranger's login", Net_ePeer_Stranger, "Net_Login", {fnText("C"), fnText("1.0")}, true, false},
        {"a stranger's request", Net_ePeer_Stranger, "Net_AskTeam", {fnInt(3)}, false, false},
        {"a player's request", Net_ePeer_Player, "Net_AskTeam", {fnInt(3)}, true, false},
        {"a player's NaN", Net_ePeer_Player, "Net_Contract", {fnInt(3), fnInt(1), fnInt(9), fnFloat(fNaN)}, false, false},
        {"a player's infinity", Net_ePeer_Player, "Net_Contract", {fnInt(3), fnInt(1), fnInt(9), fnFloat(-fInfinity)}, false, false},
        {"a player's finite sum", Net_ePeer_Player, "Net_Contract", {fnInt(3), fnInt(1), fnInt(9), fnFloat(2.5f)}, true, false},
        {"a message the game does not have", Net_ePeer_Player, "Net_Cheat", {fnInt(1)}, false, false},
        {"a stranger's synchronisation", Net_ePeer_Stranger, "Database_Sync", {fnText("DATABASE_SERVER")}, false, true},
        {"a player's synchronisation", Net_ePeer_Player, "Database_Sync", {fnText("DATABASE_SERVER")}, false, true},
        {"a player's refusal", Net_ePeer_Player, "Net_RequestRefused", {fnInt(3)}, false, true},
        {"a stranger's refusal", Net_ePeer_Stranger, "Net_Refused", {fnInt(5209)}, false, true},
    };
    m_oManager.m_fn_roGate().m_fn_vSetRole(Net_eRole_Host);
    for (const SCase& roCase : aoCases)
    {
        TearDown();
        m_oServerReceiver.m_aoPosted.clear();
        SetUp();
        m_poAccepted->m_fn_vSetPeerState(roCase.m_eSender);
        m_fn_vSend(m_poClient, fnMessage(roCase.m_szName, roCase.m_aoValues));
        EXPECT_EQ(m_oServerReceiver.m_fn_iCount(roCase.m_szName), roCase.m_bHandled ? 1 : 0) << roCase.m_szWhat;
        EXPECT_EQ(!m_fn_bAcceptedAlive(), roCase.m_bClosed) << roCase.m_szWhat;
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("closed: its peer sent a message only a host sends (\"Database_Sync\")"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("refused: its peer sent a number that is not finite (\"Net_Contract\")"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("refused: its peer sent a request before its login was accepted (\"Net_AskTeam\")"));
}

TEST_F(PeerGateTest, APlayerTakesAHostsWordFromItsHostOnly)
{
    m_oManager.m_fn_roGate().m_fn_vSetRole(Net_eRole_Player);
    const Net_CMessage oRefusal = fnMessage("Net_Refused", {fnInt(5209)});
    const Net_CMessage oSync = fnMessage("Database_Sync", {fnText("DATABASE_SERVER")});

    // The connection this program made is not yet its host: nothing of a host's passes.
    m_fn_vSend(m_poAccepted, oRefusal);
    EXPECT_EQ(m_oClientReceiver.m_fn_iCount("Net_Refused"), 0);

    m_poClient->m_fn_vSetPeerState(Net_ePeer_Host);
    m_fn_vSend(m_poAccepted, oRefusal);
    m_fn_vSend(m_poAccepted, oSync);
    EXPECT_EQ(m_oClientReceiver.m_fn_iCount("Net_Refused"), 1);
    EXPECT_EQ(m_oClientReceiver.m_fn_iCount("Database_Sync"), 1);
    // A player's request from the host is no host's word.
    m_fn_vSend(m_poAccepted, fnMessage("Net_AskTeam", {fnInt(3)}));
    EXPECT_EQ(m_oClientReceiver.m_fn_iCount("Net_AskTeam"), 0);

    // A peer that came to this player is never its host, whatever it was marked.
    m_poAccepted->m_fn_vSetPeerState(Net_ePeer_Host);
    m_fn_vSend(m_poClient, oSync);
    EXPECT_EQ(m_oServerReceiver.m_fn_iCount("Database_Sync"), 0);
    EXPECT_TRUE(m_fn_bAcceptedAlive()) << "ignored, not closed";
    EXPECT_TRUE(m_oLog.m_fn_bContains("refused: its peer sent a host's message but is not this player's host (\"Database_Sync\")"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("refused: its peer sent a message only a player sends (\"Net_AskTeam\")"));
}

TEST_F(PeerGateTest, WithoutARoleEveryMessagePassesAsBetweenProgramsOfNoNetworkGame)
{
    m_fn_vSend(m_poClient, fnMessage("Database_Sync", {fnText("DATABASE_SERVER")}));
    m_fn_vSend(m_poClient, fnMessage("Anything", {fnFloat(std::numeric_limits<float>::quiet_NaN())}));
    EXPECT_EQ(m_oServerReceiver.m_fn_iCount("Database_Sync"), 1);
    EXPECT_EQ(m_oServerReceiver.m_fn_iCount("Anything"), 1);
    EXPECT_TRUE(m_fn_bAcceptedAlive());
}

TEST_F(PeerGateTest, APeerRepeatingItselfIsLoggedOncePerKindAndCountedWhenItGoes)
{
    m_oManager.m_fn_roGate().m_fn_vSetRole(Net_eRole_Host);
    constexpr int iRepeats = 500;
    for (int i = 0; i < iRepeats; ++i)
    {
        Net_CMessage oContinue = fnMessage("Net_Continue", {fnInt(i)});
        m_poClient->m_fn_iSendMessage(&oContinue);
    }
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_poAccepted->m_fn_iGetMessagesReceived() >= iRepeats; }));
    // Reports of many kinds: a few are logged, the rest only counted.
    for (int i = 0; i < 40; ++i)
        m_poAccepted->m_fn_vReport("[network] kind " + std::to_string(i) + "\x01\x1b[2J");
    m_poClient->m_fn_vClose(0);
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_oServerReceiver.m_fn_iCount("Disconnect") == 1; }));

    const std::string strRefusal = "refused: its peer sent a request before its login was accepted (\"Net_Continue\")";
    EXPECT_EQ(m_oLog.m_fn_uiCount(strRefusal), 2u) << "once when it came, once in the count at the end";
    EXPECT_TRUE(m_oLog.m_fn_bContains(std::to_string(iRepeats) + " times in all: [network] connection"));
    EXPECT_EQ(m_oLog.m_fn_uiCount("[network] kind "), 31u) << "thirty-two kinds are kept, the refusal one of them";
    EXPECT_TRUE(m_oLog.m_fn_bContains("9 reports more, of other kinds"));
    EXPECT_FALSE(m_oLog.m_fn_bContains("\x1b")) << "a peer's control characters never reach the log";
    EXPECT_EQ(m_oServerReceiver.m_fn_iCount("Net_Continue"), 0);
}
