// Net_CClient: a reliable connection, a byte stream that frames messages, data blocks, files
// and compressed blocks, and turns what it receives into messages and events ("Connect",
// "Disconnect", "Progress") for a GUI component. Its two kinds are the TCP connection and
// the in-process local connection (TCPClient.h, TCPLocalClient.h).
#pragma once

#include "core/net/NetHolders.h"
#include "core/net/NetLimits.h"
#include "core/net/Network.h"
#include "core/value/NetMessage.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Net_CClient;
class Net_CCurrentSender;
class Net_CMessageReceiver;

// The first words of the frames that are not messages. A message frame starts with its
// length, 2 to 0x4000; a compressed block with NET_COMPRESSED_BLOCK_WORD (NetHolders.h).
constexpr std::uint16_t NET_FRAME_DATA_BLOCK = 0xFFFE;
constexpr std::uint16_t NET_FRAME_FILE = 0xEEEE;
// A data block or file frame: the word, the 32-bit length of the whole frame, the bytes.
constexpr int NET_FRAME_HEADER_SIZE = 6;
// The close reasons the layer gives itself, beside 0 and the socket error codes: the peer sent
// bytes that are not a stream of frames, or frames it may not send...
constexpr int NET_CLOSE_BAD_DATA = 3;
// ...left a frame unfinished, or said nothing, for too long...
constexpr int NET_CLOSE_TIMED_OUT = 4;
// ...or went past what a peer is granted (memory, inflation, files).
constexpr int NET_CLOSE_OVER_LIMIT = 5;
// The name of the in-memory chunk file a file travels in.
constexpr const char* NET_FILE_CHUNK_NAME = "file_net_send.tmp";

// An observer of one connection (the database synchronisation is one). Each operation does
// nothing unless overridden.
class Net_CClientListener
{
public:
    virtual ~Net_CClientListener() = default;
    virtual void m_fn_vOnConnected(Net_CClient* _poClient);
    virtual void m_fn_vOnDisconnected(Net_CClient* _poClient, int _iReason);
    // True when the listener took the bytes: they are not framed.
    virtual bool m_fn_bOnRawData(Net_CClient* _poClient, const std::uint8_t* _pucBytes, int _iLength);
    virtual void m_fn_vOnMessage(Net_CClient* _poClient, Net_CMessage* _poMessage);
};

class Net_CClient : public Net_CNetwork
{
public:
    // The library and the component may be null.
    Net_CClient(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary, Net_CMessageReceiver* _poComponent,
                Net_EType _eType);
    // Writes the connection's statistics.
    ~Net_CClient() override;

    // Appends the bytes to the send buffer and sends what can be sent; the bytes pending.
    int m_fn_iSendData(const std::uint8_t* _pucBytes, int _iLength) override;
    void m_fn_vForget(Net_CMessageReceiver* _poReceiver, Net_CCurrentSender* _poSender) override;

    // Takes a connection a server accepted (a socket) or made in the process (no socket).
    virtual bool m_fn_bAttach(Net_CAcceptor* _poServer, Plat_tdSocket _iSocket) = 0;
    virtual bool m_fn_bIsConnected() const = 0;
    // The event "Progress", "Database reception..." and the fraction.
    virtual void m_fn_vOnProgress(float _fFraction);
    // The end of a connect: 0 connects, an error closes with the error as reason.
    virtual void m_fn_vOnConnectResult(int _iError);
    // 0: send what can be sent now (a local connection asks the manager for a local flush);
    // 1: a local connection hands its bytes to its peer.
    virtual void m_fn_vSendPending(int _iFlag) = 0;
    virtual bool m_fn_bConnect(const char* _szAddress, std::uint16_t _usPort) = 0;
    // Frames the bytes as a data block; the bytes pending, 0 for a block no peer would take.
    virtual int m_fn_iSendDataBlock(const std::uint8_t* _pucBytes, int _iLength);
    // Sends a file, to be written under _szDestination on the other side.
    virtual bool m_fn_bSendFile(const char* _szSource, const char* _szDestination);
    // Addresses in a buffer of NET_ADDRESS_TEXT_SIZE.
    virtual void m_fn_vGetDistantIP(char* _szBuffer) = 0;
    virtual std::uint16_t m_fn_usGetDistantPort() = 0;
    virtual void m_fn_vGetLocalIP(char* _szBuffer) = 0;
    virtual std::uint16_t m_fn_usGetLocalPort() = 0;
    // Tells the library this is the current connection, then hands the message to the
    // component and the listener.
    virtual void m_fn_vDeliverMessage(Net_CMessage* _poMessage);
    // The stream framing: appends the bytes and takes every complete frame off the front.
    virtual void m_fn_vOnReceive(const std::uint8_t* _pucBytes, int _iLength);
    // The event "Connect" with the connection's handle.
    virtual void m_fn_vOnConnected();
    // The event "Disconnect" with the connection's handle; the connection is destroyed at the
    // manager's next flush.
    virtual void m_fn_vOnDisconnected(int _iReason);

    void m_fn_vSetComponent(Net_CMessageReceiver* _poComponent) { m_poComponent = _poComponent; }
    Net_CMessageReceiver* m_fn_poGetComponent() const { return m_poComponent; }
    // A null listener is reported and stored all the same, which removes the listener.
    void m_fn_vSetListener(Net_CClientListener* _poListener);
    Net_CClientListener* m_fn_poGetListener() const { return m_poListener; }
    Net_CAcceptor* m_fn_poGetServer() const { return m_poServer; }
    // A server that goes away lets its connections know.
    void m_fn_vSetServer(Net_CAcceptor* _poServer) { m_poServer = _poServer; }

    // The last data block received (null when none), kept until freed or replaced.
    const std::uint8_t* m_fn_pGetReceivedFile() const;
    int m_fn_iGetReceivedFileSize() const;
    void m_fn_vFreeReceivedFile();

    int m_fn_iGetPendingLength() const { return static_cast<int>(m_aucPending.size() - m_uiPendingStart); }
    int m_fn_iGetIncomingLength() const { return static_cast<int>(m_aucIncoming.size() - m_uiIncomingStart); }

    // What the peer holds in this program: its unfinished frame and the data block kept for
    // it; 0 once the connection is closed.
    std::int64_t m_fn_iGetHeldBytes() const { return m_iHeldBytes; }
    // Closes the connection when its peer has left a frame unfinished, or has said nothing
    // since it was accepted, for longer than the manager's limits allow.
    void m_fn_vCheckTimes(std::uint32_t _uiNowMs);
    // Closes the connection with the reason, after a report that names it and says why.
    void m_fn_vCloseForPeer(int _iReason, const char* _szWhy);
    // What the peer is to the program, for the gate of a network game (PeerGate.h).
    void m_fn_vSetPeerState(Net_EPeerState _eState) { m_ePeerState = _eState; }
    Net_EPeerState m_fn_eGetPeerState() const { return m_ePeerState; }
    // A report about the peer: logged the first time, counted after; the counts are logged
    // when the connection closes, so a peer cannot grow the log by repeating itself.
    void m_fn_vReport(const std::string& _strLine);

protected:
    // What both kinds do once their transport is closed: the server forgets the connection,
    // which is no longer connected, and "Disconnect" follows.
    void m_fn_vFinishClose(int _iReason);
    // Drops the bytes waiting to be sent.
    void m_fn_vDropPending();
    // Builds an event in the event message and hands it to the component.
    void m_fn_vPostEvent(const char* _szName, int _iNumValues, const char* _szText, float _fValue);

    Net_CMessageReceiver* m_poComponent;
    Net_CCurrentSender* m_poLibrary;
    Net_CClientListener* m_poListener = nullptr;
    Net_CAcceptor* m_poServer = nullptr;
    bool m_bConnected = false;
    // Bytes waiting to be sent: those from m_uiPendingStart on.
    std::vector<std::uint8_t> m_aucPending;
    std::size_t m_uiPendingStart = 0;

private:
    // Takes every complete frame off the front of the received bytes.
    void m_fn_vFrame();
    // Inflates the compressed block at the front in place of itself; false once the
    // connection is closed for it.
    bool m_fn_bInflateBlock(const std::uint8_t* _pucBlock, std::int32_t _iLength, std::size_t _uiFrameEnd);
    // Counts bytes about to be inflated against the connection's budget for the current
    // second; false once the connection is closed for going past it.
    bool m_fn_bChargeInflation(std::int64_t _iBytes);
    // Drops the framed bytes from the front of the buffer.
    void m_fn_vDropFramedBytes();
    // The same, or the whole buffer once the connection is closed; then notes when the
    // unfinished frame began and what the peer holds.
    void m_fn_vCompactIncoming(std::uint64_t _uiFramesBefore);
    // The bytes of a frame cannot be framed: the connection closes with the bad-data reason.
    void m_fn_vRefuse(const char* _szLogLine);
    // Writes the file a file frame carries, inside the receive folder only.
    void m_fn_vReceiveFile(const std::uint8_t* _pucBytes, int _iLength);
    // Writes the content of a received file under a temporary name and moves it over the file
    // of that name once it is whole; false when it could not.
    bool m_fn_bSaveReceivedFile(const std::string& _strDestination, const std::vector<std::uint8_t>& _raucContent);
    // Tells the manager what the peer holds now.
    void m_fn_vUpdateHeldBytes();
    // "connection 12 (127.0.0.1:40312)", for reports.
    std::string m_fn_strDescribe();
    // Whether the message may reach the component: the gate of a network game lets it through
    // and its values are those the handler takes. A message refused is reported, or its
    // connection closed.
    bool m_fn_bMayDeliver(Net_CMessage* _poMessage);
    // Logs the counts of the reports that came more than once.
    void m_fn_vSummariseReports();
    // The peer's address as text, which the program's shared budgets are counted by.
    std::string m_fn_strGetDistantAddress();

    Net_CMessage m_oEventMessage;
    // Bytes received and not yet framed: those from m_uiIncomingStart on. The bytes before
    // m_uiInflatedEnd came out of a compressed block: a block among them is refused, so that
    // a block inflates once.
    std::vector<std::uint8_t> m_aucIncoming;
    std::size_t m_uiIncomingStart = 0;
    std::size_t m_uiInflatedEnd = 0;
    // Set while this connection frames: bytes that arrive meanwhile are only appended.
    bool m_bFraming = false;
    std::vector<std::uint8_t> m_aucDataBlock;
    bool m_bHasDataBlock = false;

    // Frames taken off the stream so far; the clock times of the connection and of the start
    // of its unfinished frame (while m_bFrameBegun).
    std::uint64_t m_uiFramesTaken = 0;
    std::uint32_t m_uiConnectedMs = 0;
    std::uint32_t m_uiFrameBegunMs = 0;
    bool m_bFrameBegun = false;
    std::int64_t m_iHeldBytes = 0;
    // The bytes inflated since the start of the current one-second window.
    std::uint32_t m_uiInflateWindowMs = 0;
    std::int64_t m_iInflatedInWindow = 0;
    // The bytes of files this connection has had written.
    std::int64_t m_iFileBytes = 0;

    Net_EPeerState m_ePeerState = Net_ePeer_Stranger;
    // Each report's line and how often it came; the reports past the kinds kept.
    std::map<std::string, int> m_oReports;
    int m_iOtherReports = 0;

    // Framing on one connection from inside a handler of another is reported.
    static int s_iCallCounter;
};
