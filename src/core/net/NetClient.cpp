// The stream connection: framing, events, data blocks and files.
#include "core/net/NetClient.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/chunk/ChunkFormat.h"
#include "core/file/TemporaryFile.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "core/file/File.h"
#include "core/net/CurrentSender.h"
#include "core/net/NetHolders.h"
#include "core/value/MessageReceiver.h"
#include "platform/Clock.h"
#include "platform/Endian.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unistd.h>

namespace {

constexpr int g_iFirstBufferSize = 2048;
constexpr int g_iFilePieceSize = 1024;
// A file's chunk file holds the two names and a few words beside the file's bytes.
constexpr std::uint32_t g_uiFileChunkOverhead = 64 * 1024;
constexpr std::uint32_t g_uiChunkSource = 1;
constexpr std::uint32_t g_uiChunkDestination = 2;
// A receive buffer that has grown past this is given back once it has been framed empty.
constexpr std::size_t g_uiKeptBufferCapacity = 256 * 1024;
// The bytes a receive buffer may hold: a whole frame of the largest size, no more.
constexpr std::size_t g_uiBufferLimit = NET_TCP_BUFFER_MAX_SIZE - 1;
// A peer's reports: each kind is logged once, then counted; past this many kinds, the others
// are only counted (room for a player's every kind of request granted, a dozen, and as many
// refused). A line is cut to this length.
constexpr std::size_t g_uiReportKindsMax = 32;
constexpr int g_iReportLineMax = 240;

// Counts one framing call in progress for as long as it lives.
class SCallCount
{
public:
    explicit SCallCount(int& _riCounter) : m_riCounter(_riCounter) { ++m_riCounter; }
    ~SCallCount() { --m_riCounter; }
    SCallCount(const SCallCount&) = delete;
    SCallCount& operator=(const SCallCount&) = delete;

private:
    int& m_riCounter;
};

// A name a peer gives for a file: it must stay inside the receive folder. Absolute paths,
// drive prefixes and ".." are refused.
bool fnIsNameInsideFolder(const std::string& _strName)
{
    if (_strName.empty() || _strName[0] == '/')
        return false;
    if (_strName.size() >= 2 && std::isalpha(static_cast<unsigned char>(_strName[0])) && _strName[1] == ':')
        return false;
    std::size_t uiStart = 0;
    while (uiStart <= _strName.size())
    {
        std::size_t uiEnd = _strName.find('/', uiStart);
        if (uiEnd == std::string::npos)
            uiEnd = _strName.size();
        if (_strName.compare(uiStart, uiEnd - uiStart, "..") == 0)
            return false;
        uiStart = uiEnd + 1;
    }
    return true;
}

} // namespace

int Net_CClient::s_iCallCounter = 0;

void Net_CClientListener::m_fn_vOnConnected(Net_CClient*) {}
void Net_CClientListener::m_fn_vOnDisconnected(Net_CClient*, int) {}
bool Net_CClientListener::m_fn_bOnRawData(Net_CClient*, const std::uint8_t*, int)
{
    return false;
}
void Net_CClientListener::m_fn_vOnMessage(Net_CClient*, Net_CMessage*) {}

Net_CClient::Net_CClient(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary, Net_CMessageReceiver* _poComponent,
                         Net_EType _eType)
    : Net_CNetwork(_poManager, _eType), m_poComponent(_poComponent), m_poLibrary(_poLibrary),
      m_uiConnectedMs(Plat_fnGetTimeMs())
{
    m_aucPending.reserve(g_iFirstBufferSize);
    m_aucIncoming.reserve(g_iFirstBufferSize);
}

Net_CClient::~Net_CClient()
{
    if (m_poManager != nullptr)
        m_poManager->m_fn_vChangeHeldBytes(-m_iHeldBytes, false);
    Log_fnPrintf("Client stats:\n\t%d bytes sent in %d messages.\n", m_fn_iGetBytesSent(), m_fn_iGetMessagesSent());
    Log_fnPrintf("\t%d bytes received in %d messages.\n", m_fn_iGetBytesReceived(), m_fn_iGetMessagesReceived());
}

int Net_CClient::m_fn_iSendData(const std::uint8_t* _pucBytes, int _iLength)
{
    if (_pucBytes != nullptr && _iLength > 0)
    {
        m_aucPending.insert(m_aucPending.end(), _pucBytes, _pucBytes + _iLength);
        m_fn_vSendPending(0);
        if (m_poManager != nullptr)
            m_poManager->m_fn_vCheckUnsentBytes(this);
    }
    return m_fn_iGetPendingLength();
}

void Net_CClient::m_fn_vForget(Net_CMessageReceiver* _poReceiver, Net_CCurrentSender* _poSender)
{
    if (_poReceiver != nullptr && m_poComponent == _poReceiver)
        m_poComponent = nullptr;
    if (_poSender != nullptr && m_poLibrary == _poSender)
        m_poLibrary = nullptr;
}

void Net_CClient::m_fn_vSetListener(Net_CClientListener* _poListener)
{
    if (_poListener == nullptr)
        VZ_REPORT("_poListener!=NULL", "bad listener");
    m_poListener = _poListener;
}

const std::uint8_t* Net_CClient::m_fn_pGetReceivedFile() const
{
    return m_bHasDataBlock ? m_aucDataBlock.data() : nullptr;
}

int Net_CClient::m_fn_iGetReceivedFileSize() const
{
    return m_bHasDataBlock ? static_cast<int>(m_aucDataBlock.size()) : 0;
}

void Net_CClient::m_fn_vFreeReceivedFile()
{
    m_aucDataBlock.clear();
    m_aucDataBlock.shrink_to_fit();
    m_bHasDataBlock = false;
    m_fn_vUpdateHeldBytes();
}

void Net_CClient::m_fn_vUpdateHeldBytes()
{
    const std::int64_t iHeld =
        m_bConnected ? static_cast<std::int64_t>(m_fn_iGetIncomingLength()) + static_cast<std::int64_t>(m_aucDataBlock.size())
                     : 0;
    const std::int64_t iDelta = iHeld - m_iHeldBytes;
    m_iHeldBytes = iHeld;
    // In-process connections count, but only remote peers are ever closed for the total.
    if (iDelta != 0 && m_poManager != nullptr)
        m_poManager->m_fn_vChangeHeldBytes(iDelta, iDelta > 0);
}

std::string Net_CClient::m_fn_strGetDistantAddress()
{
    char szAddress[NET_ADDRESS_TEXT_SIZE] = "";
    m_fn_vGetDistantIP(szAddress);
    return szAddress;
}

std::string Net_CClient::m_fn_strDescribe()
{
    char szAddress[NET_ADDRESS_TEXT_SIZE] = "";
    m_fn_vGetDistantIP(szAddress);
    return Basic_fnFormatStd("connection %d (%s:%d)", static_cast<int>(m_fn_iGetHandle()), szAddress,
                             static_cast<int>(m_fn_usGetDistantPort()));
}

void Net_CClient::m_fn_vCloseForPeer(int _iReason, const char* _szWhy)
{
    if (!m_fn_bIsConnected())
        return;
    const std::string strReport =
        Basic_fnFormatStd("%s closed: its peer %s", m_fn_strDescribe().c_str(), _szWhy != nullptr ? _szWhy : "");
    // A closing for the peer's fault is an event of the run, logged whatever the report's mode.
    Log_fnWriteLine("%s", strReport.c_str());
    VZ_REPORT("peer", strReport.c_str());
    m_fn_vClose(_iReason);
}

void Net_CClient::m_fn_vCheckTimes(std::uint32_t _uiNowMs)
{
    if (!m_bConnected || m_poManager == nullptr)
        return;
    const Net_SLimits& roLimits = m_poManager->m_fn_roGetLimits();
    if (m_bFrameBegun)
    {
        // Every byte of the frame that came buys time at the slow rate.
        std::int64_t iAllowedMs = roLimits.m_iFrameTimeMs;
        if (roLimits.m_iSlowFrameBytesPerSecond > 0)
            iAllowedMs += static_cast<std::int64_t>(m_fn_iGetIncomingLength()) * 1000 / roLimits.m_iSlowFrameBytesPerSecond;
        const std::uint32_t uiWaited = _uiNowMs - m_uiFrameBegunMs;
        if (uiWaited > iAllowedMs)
            m_fn_vCloseForPeer(NET_CLOSE_TIMED_OUT,
                               Basic_fnFormat("left a frame unfinished for %u ms (%d bytes of it came)", uiWaited,
                                              m_fn_iGetIncomingLength()));
        return;
    }
    const std::uint32_t uiSilent = _uiNowMs - m_uiConnectedMs;
    if (m_uiFramesTaken == 0 && m_poServer != nullptr && roLimits.m_iSilentTimeMs > 0 &&
        uiSilent > static_cast<std::uint32_t>(roLimits.m_iSilentTimeMs))
        m_fn_vCloseForPeer(NET_CLOSE_TIMED_OUT, Basic_fnFormat("said nothing for %u ms since it connected", uiSilent));
}

void Net_CClient::m_fn_vDropPending()
{
    m_aucPending.clear();
    m_uiPendingStart = 0;
}

void Net_CClient::m_fn_vPostEvent(const char* _szName, int _iNumValues, const char* _szText, float _fValue)
{
    if (m_poComponent == nullptr)
        return;
    for (int i = 0; i <= _iNumValues; ++i)
        m_oEventMessage.m_fn_poGetArg(i)->Reset();
    m_oEventMessage.m_fn_vSetArgCount(static_cast<unsigned>(_iNumValues + 1));
    m_oEventMessage.m_fn_poGetArg(0)->Set_szValue(_szName);
    if (_szText == nullptr)
        Net_fnSetHandleValue(m_oEventMessage.m_fn_poGetArg(1), m_fn_iGetHandle());
    else
    {
        m_oEventMessage.m_fn_poGetArg(1)->Set_szValue(_szText);
        m_oEventMessage.m_fn_poGetArg(2)->Set_f32Value(_fValue);
    }
    m_poComponent->m_fn_vPostMessage(&m_oEventMessage, _iNumValues);
}

void Net_CClient::m_fn_vOnProgress(float _fFraction)
{
    m_fn_vPostEvent(NET_EVENT_PROGRESS, 2, "Database reception...", _fFraction);
}

void Net_CClient::m_fn_vOnConnected()
{
    m_uiConnectedMs = Plat_fnGetTimeMs();
    if (m_poComponent != nullptr)
    {
        if (m_poLibrary != nullptr)
            m_poLibrary->m_fn_vSetCurrentClient(this);
        m_fn_vPostEvent(NET_EVENT_CONNECT, 1, nullptr, 0.0f);
    }
    if (m_poListener != nullptr)
        m_poListener->m_fn_vOnConnected(this);
}

void Net_CClient::m_fn_vOnDisconnected(int _iReason)
{
    m_fn_vPostEvent(NET_EVENT_DISCONNECT, 1, nullptr, 0.0f);
    if (m_poListener != nullptr)
        m_poListener->m_fn_vOnDisconnected(this, _iReason);
    if (m_poManager != nullptr)
        m_poManager->m_fn_bAddToDeleteList(this);
}

void Net_CClient::m_fn_vOnConnectResult(int _iError)
{
    if (_iError != 0)
    {
        Assert_fnRaise(Assert_eType_Warning, __LINE__, __FILE__, "error==0",
                       Basic_fnFormat("Failed Connected error %d", _iError));
        m_fn_vClose(_iError);
        return;
    }
    m_fn_vCount(Net_eCounter_Connections);
    m_bConnected = true;
    m_fn_vOnConnected();
}

void Net_CClient::m_fn_vFinishClose(int _iReason)
{
    if (m_poServer != nullptr)
    {
        m_poServer->m_fn_bRemoveClient(this);
        m_poServer = nullptr;
    }
    m_fn_vCount(Net_eCounter_Disconnections);
    m_fn_vSummariseReports();
    m_bConnected = false;
    m_bFrameBegun = false;
    // What the peer held is let go now; the bytes themselves go with the connection, or when
    // the framing that is under way returns.
    m_fn_vUpdateHeldBytes();
    Log_fnPrintf("Client closed.\n");
    m_fn_vOnDisconnected(_iReason);
}

bool Net_CClient::m_fn_bMayDeliver(Net_CMessage* _poMessage)
{
    // In-process connections are the program talking to itself.
    if (m_fn_iGetType() != Net_eType_TCPClient || m_poManager == nullptr)
        return true;
    const Net_CPeerGate& roGate = m_poManager->m_fn_roGetGate();
    if (roGate.m_fn_eGetRole() == Net_eRole_None)
        return true;
    const char* szName = _poMessage->m_fn_poGetArg(0)->Get_szValue();
    std::string strWhy;
    const Net_CPeerGate::EVerdict eVerdict =
        roGate.m_fn_eJudge(szName, *_poMessage, m_poServer != nullptr, m_ePeerState, strWhy);
    if (eVerdict == Net_CPeerGate::eVerdict_Pass &&
        (m_poComponent == nullptr || m_poComponent->m_fn_bTakesValues(_poMessage, strWhy)))
        return true;
    const std::string strWhat = Basic_fnFormatStd("%s (\"%s\")", strWhy.c_str(), Net_fnPrintable(szName, 40).c_str());
    if (eVerdict == Net_CPeerGate::eVerdict_Close)
        m_fn_vCloseForPeer(NET_CLOSE_BAD_DATA, strWhat.c_str());
    else
        m_fn_vReport(Basic_fnFormatStd("[network] %s refused: its peer %s", m_fn_strDescribe().c_str(), strWhat.c_str()));
    return false;
}

void Net_CClient::m_fn_vReport(const std::string& _strLine)
{
    const std::string strLine = Net_fnPrintable(_strLine.c_str(), g_iReportLineMax);
    auto itReport = m_oReports.find(strLine);
    if (itReport == m_oReports.end())
    {
        if (m_oReports.size() >= g_uiReportKindsMax)
        {
            ++m_iOtherReports;
            return;
        }
        m_oReports.emplace(strLine, 1);
        Log_fnWriteLine("%s", strLine.c_str());
        return;
    }
    ++itReport->second;
}

void Net_CClient::m_fn_vSummariseReports()
{
    for (const auto& [strLine, iCount] : m_oReports)
        if (iCount > 1)
            Log_fnWriteLine("[network] %s: %d times in all: %s", m_fn_strDescribe().c_str(), iCount, strLine.c_str());
    if (m_iOtherReports > 0)
        Log_fnWriteLine("[network] %s: %d reports more, of other kinds", m_fn_strDescribe().c_str(), m_iOtherReports);
    m_oReports.clear();
    m_iOtherReports = 0;
}

void Net_CClient::m_fn_vDeliverMessage(Net_CMessage* _poMessage)
{
    if (!m_fn_bMayDeliver(_poMessage))
        return;
    if (m_poComponent == nullptr)
        VZ_REPORT("m_poComponent!=NULL", "no component");
    if (m_poLibrary == nullptr)
        VZ_REPORT("m_pLib!=NULL", "no lib");
    else
        m_poLibrary->m_fn_vSetCurrentClient(this);
    if (m_poComponent != nullptr)
        m_poComponent->m_fn_vPostMessage(_poMessage, _poMessage->m_fn_uiGetArgCount() - 1);
    if (m_poListener != nullptr)
        m_poListener->m_fn_vOnMessage(this, _poMessage);
}

void Net_CClient::m_fn_vOnReceive(const std::uint8_t* _pucBytes, int _iLength)
{
    if (s_iCallCounter != 0)
        VZ_REPORT("s_iCallCounter==0", "DO NOT REENTER IN TCP RECEIVE LOOP !");
    const SCallCount oCount(s_iCallCounter);
    if (_pucBytes == nullptr || _iLength <= 0)
        return;
    if (m_poListener != nullptr && m_poListener->m_fn_bOnRawData(this, _pucBytes, _iLength))
        return;
    const std::size_t uiLength = static_cast<std::size_t>(_iLength);
    // A handler of this connection's messages that makes it receive again: the bytes wait
    // behind the frame being delivered, and the loop below frames them.
    if (m_bFraming)
    {
        const int iIncoming = m_fn_iGetIncomingLength();
        if (iIncoming + static_cast<std::int64_t>(_iLength) >= NET_TCP_BUFFER_MAX_SIZE)
        {
            VZ_REPORT("m_iIncommingLength+len<NET_TCP_BUFFER_MAX_SIZE",
                      Basic_fnFormat("Receive too large buffer (%i+%i)", iIncoming, _iLength));
            m_fn_vClose(NET_CLOSE_OVER_LIMIT);
            return;
        }
        m_aucIncoming.insert(m_aucIncoming.end(), _pucBytes, _pucBytes + uiLength);
        return;
    }
    m_bFraming = true;
    const std::uint64_t uiFramesBefore = m_uiFramesTaken;
    // The buffer never holds more than one unfinished frame, which is shorter than the
    // buffer's limit: the bytes are taken in pieces that fit beside it, each framed before the
    // next is taken, so that a frame of any allowed size followed by more frames in one read
    // never overfills it.
    std::size_t uiDone = 0;
    while (uiDone < uiLength && m_bConnected && m_poManager != nullptr)
    {
        const std::size_t uiHeld = m_aucIncoming.size() - m_uiIncomingStart;
        if (!VZ_CHECK(uiHeld < g_uiBufferLimit, "an unfinished frame fills the receive buffer"))
        {
            m_fn_vClose(NET_CLOSE_OVER_LIMIT);
            break;
        }
        const std::size_t uiPiece = std::min(g_uiBufferLimit - uiHeld, uiLength - uiDone);
        m_aucIncoming.insert(m_aucIncoming.end(), _pucBytes + uiDone, _pucBytes + uiDone + uiPiece);
        uiDone += uiPiece;
        m_fn_vFrame();
        if (uiDone < uiLength)
            m_fn_vDropFramedBytes();
    }
    m_bFraming = false;
    m_fn_vCompactIncoming(uiFramesBefore);
}

void Net_CClient::m_fn_vDropFramedBytes()
{
    if (m_uiIncomingStart == 0)
        return;
    m_aucIncoming.erase(m_aucIncoming.begin(), m_aucIncoming.begin() + static_cast<std::ptrdiff_t>(m_uiIncomingStart));
    m_uiInflatedEnd -= std::min(m_uiInflatedEnd, m_uiIncomingStart);
    m_uiIncomingStart = 0;
}

void Net_CClient::m_fn_vCompactIncoming(std::uint64_t _uiFramesBefore)
{
    if (!m_bConnected || m_uiIncomingStart == m_aucIncoming.size())
    {
        // Every byte was framed, or the bytes left go with the connection.
        m_aucIncoming.clear();
        m_uiIncomingStart = 0;
        m_uiInflatedEnd = 0;
        m_bFrameBegun = false;
        // A large frame's room is given back: a peer keeps only what it is sending now.
        if (m_aucIncoming.capacity() > g_uiKeptBufferCapacity)
        {
            std::vector<std::uint8_t>().swap(m_aucIncoming);
            m_aucIncoming.reserve(g_iFirstBufferSize);
        }
    }
    else
    {
        m_fn_vDropFramedBytes();
        // The clock of an unfinished frame starts with its first byte: bytes left after a
        // frame was taken begin a new one.
        if (!m_bFrameBegun || m_uiFramesTaken != _uiFramesBefore)
        {
            m_bFrameBegun = true;
            m_uiFrameBegunMs = Plat_fnGetTimeMs();
        }
    }
    // Nothing held before or now: nothing to tell (the common case of whole frames).
    if (m_iHeldBytes != 0 || !m_aucIncoming.empty() || !m_aucDataBlock.empty())
        m_fn_vUpdateHeldBytes();
}

void Net_CClient::m_fn_vRefuse(const char* _szLogLine)
{
    Log_fnPrintf("%s", _szLogLine);
    if (m_fn_bIsConnected())
        Log_fnWriteLine("%s closed: its peer sent bytes that are not a stream of frames", m_fn_strDescribe().c_str());
    m_fn_vClose(NET_CLOSE_BAD_DATA);
}

void Net_CClient::m_fn_vFrame()
{
    // Handlers run inside the loop and may append bytes (the buffer may move) or close the
    // connection: positions are kept as indexes and the state is read again at every turn.
    while (m_bConnected && m_poManager != nullptr)
    {
        const std::size_t uiAvailable = m_aucIncoming.size() - m_uiIncomingStart;
        if (uiAvailable < 2)
            return;
        const std::uint8_t* pucFrame = m_aucIncoming.data() + m_uiIncomingStart;
        const std::uint16_t usWord = Plat_fnReadU16(pucFrame);

        if (usWord == NET_COMPRESSED_BLOCK_WORD || usWord == NET_FRAME_DATA_BLOCK || usWord == NET_FRAME_FILE)
        {
            if (uiAvailable < NET_FRAME_HEADER_SIZE)
                return;
            const std::int32_t iLength = Plat_fnReadI32(pucFrame + 2);
            const int iMinimum = usWord == NET_COMPRESSED_BLOCK_WORD ? NET_COMPRESSED_HEADER_SIZE : NET_FRAME_HEADER_SIZE;
            if (iLength < iMinimum)
            {
                m_fn_vRefuse("Wrong Message Format : disconnecting\n");
                return;
            }
            // Refused on its word alone: a frame past the limit is never waited for.
            const int iMaxFrame = m_poManager->m_fn_roGetLimits().m_iMaxFrameSize;
            if (iLength > iMaxFrame)
            {
                Log_fnPrintf("Frame too large : disconnecting\n");
                m_fn_vCloseForPeer(NET_CLOSE_BAD_DATA,
                                   Basic_fnFormat("announced a frame of %d bytes (at most %d)", iLength, iMaxFrame));
                return;
            }
            if (uiAvailable < static_cast<std::size_t>(iLength))
                return;
            m_fn_vCountMessageReceived();
            ++m_uiFramesTaken;
            const std::size_t uiFrameEnd = m_uiIncomingStart + static_cast<std::size_t>(iLength);

            if (usWord == NET_COMPRESSED_BLOCK_WORD)
            {
                if (!m_fn_bInflateBlock(pucFrame, iLength, uiFrameEnd))
                    return;
                continue;
            }
            m_uiIncomingStart = uiFrameEnd;
            if (usWord == NET_FRAME_DATA_BLOCK)
            {
                // A fresh vector: the room of a larger block before it is not kept.
                std::vector<std::uint8_t>(pucFrame + NET_FRAME_HEADER_SIZE, pucFrame + iLength).swap(m_aucDataBlock);
                m_bHasDataBlock = true;
            }
            else
                m_fn_vReceiveFile(pucFrame + NET_FRAME_HEADER_SIZE, iLength - NET_FRAME_HEADER_SIZE);
            continue;
        }

        if (usWord > NET_MSGSIZEMAX)
        {
            m_fn_vRefuse("Message too long : disconnecting\n");
            return;
        }
        // A length below 2 could never be taken off the stream.
        if (usWord < 2)
        {
            m_fn_vRefuse("Wrong Message Format : disconnecting\n");
            return;
        }
        if (uiAvailable < usWord)
            return;
        Net_CMessage* poMessage = m_poManager->m_fn_poGetSharedMessage();
        if (!poMessage->m_fn_bRead(pucFrame, usWord) || !Net_fnIsNamedMessage(*poMessage))
        {
            m_fn_vRefuse("Wrong Message Format : disconnecting\n");
            return;
        }
        // The program's own events are the program's word: a peer that sends one is lying.
        const char* szName = Net_CMessage::s_fn_szGetWireName(pucFrame);
        if (Net_fnIsProgramEvent(szName))
        {
            m_fn_vCloseForPeer(NET_CLOSE_BAD_DATA, Basic_fnFormat("sent a message named \"%s\", an event of the program", szName));
            return;
        }
        m_uiIncomingStart += usWord;
        m_fn_vCountMessageReceived();
        ++m_uiFramesTaken;
        m_fn_vDeliverMessage(poMessage);
    }
}

bool Net_CClient::m_fn_bChargeInflation(std::int64_t _iBytes)
{
    const std::uint32_t uiNow = Plat_fnGetTimeMs();
    if (uiNow - m_uiInflateWindowMs >= m_poManager->m_fn_roGetLimits().m_uiInflateWindowMs)
    {
        m_uiInflateWindowMs = uiNow;
        m_iInflatedInWindow = 0;
    }
    // One block or file always fits an empty window, so that the largest one allowed is never
    // refused for the budget alone.
    const std::int64_t iBudget = m_poManager->m_fn_roGetLimits().m_iInflateBytesPerSecond;
    const std::int64_t iBytes = std::max<std::int64_t>(_iBytes, 0);
    if (m_iInflatedInWindow > 0 && m_iInflatedInWindow + iBytes > iBudget)
    {
        Log_fnPrintf("Bad compressed block : disconnecting\n");
        m_fn_vCloseForPeer(NET_CLOSE_OVER_LIMIT, Basic_fnFormat("asked for more than %lld bytes of inflation in a second",
                                                               static_cast<long long>(iBudget)));
        return false;
    }
    // The program's budgets, shared with the other peers, come next.
    if (!m_poManager->m_fn_bChargeInflation(m_fn_strGetDistantAddress(), iBytes))
    {
        Log_fnPrintf("Bad compressed block : disconnecting\n");
        m_fn_vCloseForPeer(NET_CLOSE_OVER_LIMIT, "asked for inflation past the budget its address or all peers share");
        return false;
    }
    m_iInflatedInWindow += iBytes;
    return true;
}

bool Net_CClient::m_fn_bInflateBlock(const std::uint8_t* _pucBlock, std::int32_t _iLength, std::size_t _uiFrameEnd)
{
    // A block inside a block would multiply the inflation: each block inflates once.
    if (m_uiIncomingStart < m_uiInflatedEnd)
    {
        Log_fnPrintf("Bad compressed block : disconnecting\n");
        m_fn_vCloseForPeer(NET_CLOSE_BAD_DATA, "sent a compressed block inside a compressed block");
        return false;
    }
    // What the block announces counts before any work: a wrong announcement fails the
    // inflation anyway.
    if (!m_fn_bChargeInflation(Plat_fnReadI32(_pucBlock + 6)))
        return false;
    if (!m_poManager->m_fn_bDecompress(_pucBlock, _iLength))
    {
        m_fn_vRefuse("Bad compressed block : disconnecting\n");
        return false;
    }
    const std::size_t uiInflated = static_cast<std::size_t>(m_poManager->m_fn_iGetCompressionLength());
    const std::size_t uiRest = m_aucIncoming.size() - _uiFrameEnd;
    if (uiInflated + uiRest > g_uiBufferLimit)
    {
        m_fn_vRefuse("Receive too large buffer : disconnecting\n");
        return false;
    }
    // The block's bytes take its place: they are frames too, and are framed next.
    const std::uint8_t* pucInflated = m_poManager->m_fn_pGetCompressionBuffer();
    std::vector<std::uint8_t> aucBytes;
    aucBytes.reserve(std::max(uiInflated + uiRest, static_cast<std::size_t>(g_iFirstBufferSize)));
    aucBytes.insert(aucBytes.end(), pucInflated, pucInflated + uiInflated);
    aucBytes.insert(aucBytes.end(), m_aucIncoming.begin() + static_cast<std::ptrdiff_t>(_uiFrameEnd), m_aucIncoming.end());
    m_aucIncoming.swap(aucBytes);
    m_uiIncomingStart = 0;
    m_uiInflatedEnd = uiInflated;
    return true;
}

void Net_CClient::m_fn_vReceiveFile(const std::uint8_t* _pucBytes, int _iLength)
{
    // The chunk file's own header tells how large it will be once inflated: checked, and
    // counted against the inflation budget, before the chunk reader allocates for it.
    if (_iLength >= CHK_COMPRESSED_HEADER_SIZE && Plat_fnReadU32(_pucBytes) == Chk_Compressed)
    {
        const std::uint32_t uiInflated = Plat_fnReadU32(_pucBytes + 4);
        if (!VZ_CHECK(uiInflated <= NET_RECEIVED_FILE_MAX_SIZE + g_uiFileChunkOverhead,
                      Basic_fnFormat("received file of %u bytes refused", uiInflated)) ||
            !m_fn_bChargeInflation(uiInflated))
            return;
    }

    Mem_CBlock* poBlock = m_poManager->m_fn_poGetMemoryBlock();
    Chk_CLoad oLoad(poBlock);
    if (!VZ_CHECK(oLoad.vOpenFile(NET_FILE_CHUNK_NAME, nullptr, _pucBytes, static_cast<unsigned>(_iLength)) ==
                      C_File_eError_OK,
                  "received file: bad chunk file"))
        return;
    std::string strDestination;
    std::vector<std::uint8_t> aucContent;
    bool bRead = false;
    oLoad.vOpenChunk(0);
    if (oLoad.miErrorCount == 0 && oLoad.uiGetCurrentChunkID() == g_uiChunkSource)
    {
        const char* szSource = oLoad.szGetCurrentChunkDesc();
        Log_fnWriteLine("received file%s", szSource != nullptr ? szSource : "");
        oLoad.vOpenChunk(0);
        if (oLoad.miErrorCount == 0 && oLoad.uiGetCurrentChunkID() == g_uiChunkDestination)
        {
            const char* szDestination = oLoad.szGetCurrentChunkDesc();
            strDestination = Plat_fnNormalizeSeparators(szDestination != nullptr ? szDestination : "");
            std::uint8_t aucSize[4] = {};
            oLoad.vRead(aucSize, sizeof aucSize);
            const std::uint32_t uiSize = Plat_fnReadU32(aucSize);
            if (VZ_CHECK(uiSize <= NET_RECEIVED_FILE_MAX_SIZE,
                         Basic_fnFormat("received file %s of %u bytes refused", strDestination.c_str(), uiSize)) &&
                VZ_CHECK(fnIsNameInsideFolder(strDestination),
                         Basic_fnFormat("received file %s refused: outside the receive folder", strDestination.c_str())))
            {
                aucContent.resize(uiSize);
                for (std::uint32_t uiDone = 0; uiDone < uiSize && oLoad.miErrorCount == 0; uiDone += g_iFilePieceSize)
                    oLoad.vRead(aucContent.data() + uiDone, std::min<std::uint32_t>(g_iFilePieceSize, uiSize - uiDone));
                bRead = VZ_CHECK(oLoad.miErrorCount == 0,
                                 Basic_fnFormat("received file %s is cut short", strDestination.c_str()));
            }
            oLoad.vCloseChunk();
        }
        oLoad.vCloseChunk();
    }
    oLoad.vCloseFile();
    if (!bRead)
    {
        if (!strDestination.empty())
            Log_fnWriteLine("could not save file %s", strDestination.c_str());
        return;
    }

    // Files count against the connection's quota and the folder's: a peer past either is cut
    // off, and the file is not written.
    const Net_SLimits& roLimits = m_poManager->m_fn_roGetLimits();
    const std::int64_t iSize = static_cast<std::int64_t>(aucContent.size());
    const std::string strAddress = m_fn_strGetDistantAddress();
    std::string strQuota;
    if (m_iFileBytes + iSize > roLimits.m_iFileQuotaPerConnection)
        strQuota = Basic_fnFormatStd("the connection's quota of %lld bytes",
                                     static_cast<long long>(roLimits.m_iFileQuotaPerConnection));
    if (!strQuota.empty() || !m_poManager->m_fn_bFitsFolderQuota(strAddress, strDestination, iSize, strQuota))
    {
        Log_fnWriteLine("could not save file %s", strDestination.c_str());
        m_fn_vCloseForPeer(NET_CLOSE_OVER_LIMIT,
                           Basic_fnFormat("sent the file %s of %lld bytes past %s", strDestination.c_str(),
                                          static_cast<long long>(iSize), strQuota.c_str()));
        return;
    }
    m_iFileBytes += iSize;
    if (m_fn_bSaveReceivedFile(strDestination, aucContent))
        m_poManager->m_fn_vRecordFolderFile(strAddress, strDestination, iSize);
}

bool Net_CClient::m_fn_bSaveReceivedFile(const std::string& _strDestination, const std::vector<std::uint8_t>& _raucContent)
{
    // Written beside the file and moved over it once whole: a transfer cut or a disk that
    // fills never leaves a half file in place of a good one.
    const std::string& strFolder = m_poManager->m_fn_strGetReceiveFolder();
    const std::string strPath = strFolder.empty() ? _strDestination : strFolder + "/" + _strDestination;
    const std::string strTemporary = File_fnTemporaryPath(strPath);
    C_File oFile(m_poManager->m_fn_poGetMemoryBlock());
    if (oFile.m_fn_eOpen(strTemporary.c_str(), C_File_eMode_WRITE_TRUNC_BINARY) != C_File_eError_OK)
    {
        Log_fnWriteLine("could not save file %s", _strDestination.c_str());
        return false;
    }
    const int iSize = static_cast<int>(_raucContent.size());
    bool bWritten = iSize == 0 || oFile.m_fn_iWrite(_raucContent.data(), 1, iSize) == iSize;
    bWritten = oFile.m_fn_eClose() == C_File_eError_OK && bWritten;
    if (!bWritten || !oFile.m_fn_bRename(strPath.c_str(), 1))
    {
        oFile.m_fn_bDelete();
        Log_fnWriteLine("could not save file %s", _strDestination.c_str());
        return false;
    }
    Log_fnWriteLine("save file %s", _strDestination.c_str());
    return true;
}

int Net_CClient::m_fn_iSendDataBlock(const std::uint8_t* _pucBytes, int _iLength)
{
    if (!VZ_CHECK(_iLength >= 0 && _iLength < NET_TCP_BUFFER_MAX_SIZE - NET_FRAME_HEADER_SIZE,
                  Basic_fnFormat("data block of %d bytes too large to send", _iLength)))
        return 0;
    std::uint8_t aucHeader[NET_FRAME_HEADER_SIZE];
    Plat_fnWriteU16(aucHeader, NET_FRAME_DATA_BLOCK);
    Plat_fnWriteI32(aucHeader + 2, _iLength + NET_FRAME_HEADER_SIZE);
    m_fn_iSendData(aucHeader, NET_FRAME_HEADER_SIZE);
    return m_fn_iSendData(_pucBytes, _iLength);
}

bool Net_CClient::m_fn_bSendFile(const char* _szSource, const char* _szDestination)
{
    const char* szSource = _szSource != nullptr ? _szSource : "";
    const char* szDestination = _szDestination != nullptr ? _szDestination : "";
    Log_fnWriteLine("SendFile %s -> %s", szSource, szDestination);
    Mem_CBlock* poBlock = m_poManager != nullptr ? m_poManager->m_fn_poGetMemoryBlock() : nullptr;

    C_File oSource(poBlock);
    if (oSource.m_fn_eOpen(szSource, C_File_eMode_READ_BINARY) != C_File_eError_OK)
        return false;
    const int iSize = oSource.m_fn_iGetSize();
    if (!VZ_CHECK(iSize >= 0 && iSize <= NET_RECEIVED_FILE_MAX_SIZE,
                  Basic_fnFormat("file %s of %d bytes too large to send", szSource, iSize)))
    {
        oSource.m_fn_eClose();
        return false;
    }
    std::vector<std::uint8_t> aucContent(static_cast<std::size_t>(iSize));
    int iRead = 0;
    while (iRead < iSize)
    {
        const int iPiece = oSource.m_fn_iRead(aucContent.data() + iRead, 1, std::min(g_iFilePieceSize, iSize - iRead));
        if (iPiece <= 0)
            break;
        iRead += iPiece;
    }
    oSource.m_fn_eClose();

    Chk_CSave oSave(poBlock);
    if (oSave.vOpenFile(NET_FILE_CHUNK_NAME, true, true) != C_File_eError_OK)
        return false;
    oSave.vOpenChunk(g_uiChunkSource, szSource);
    oSave.vOpenChunk(g_uiChunkDestination, szDestination);
    std::uint8_t aucSize[4];
    Plat_fnWriteU32(aucSize, static_cast<std::uint32_t>(iRead));
    oSave.vWrite(aucSize, sizeof aucSize);
    for (int iDone = 0; iDone < iRead; iDone += g_iFilePieceSize)
        oSave.vWrite(aucContent.data() + iDone, static_cast<unsigned>(std::min(g_iFilePieceSize, iRead - iDone)));
    oSave.vCloseChunk(g_uiChunkDestination);
    oSave.vCloseChunk(g_uiChunkSource);
    oSave.m_fn_vCompress();
    const int iChunkSize = oSave.m_fn_iGetSize();
    const auto* pucChunk = static_cast<const std::uint8_t*>(oSave.m_fn_pGetMemory());
    const bool bFits = VZ_CHECK(pucChunk != nullptr && iChunkSize > 0 &&
                                    iChunkSize < NET_TCP_BUFFER_MAX_SIZE - NET_FRAME_HEADER_SIZE,
                                Basic_fnFormat("file %s could not be packed to send", szSource));
    if (bFits)
    {
        std::uint8_t aucHeader[NET_FRAME_HEADER_SIZE];
        Plat_fnWriteU16(aucHeader, NET_FRAME_FILE);
        Plat_fnWriteI32(aucHeader + 2, iChunkSize + NET_FRAME_HEADER_SIZE);
        m_fn_iSendData(aucHeader, NET_FRAME_HEADER_SIZE);
        m_fn_iSendData(pucChunk, iChunkSize);
    }
    oSave.vCloseFile();
    return bFits;
}
