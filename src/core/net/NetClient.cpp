// The stream connection: framing, events, data blocks and files.
#include "core/net/NetClient.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/chunk/ChunkFormat.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "core/file/File.h"
#include "core/net/CurrentSender.h"
#include "core/net/NetManager.h"
#include "core/net/NetServer.h"
#include "core/value/MessageReceiver.h"
#include "platform/Endian.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr int g_iFirstBufferSize = 2048;
constexpr int g_iFilePieceSize = 1024;
// A file's chunk file holds the two names and a few words beside the file's bytes.
constexpr std::uint32_t g_uiFileChunkOverhead = 64 * 1024;
constexpr std::uint32_t g_uiChunkSource = 1;
constexpr std::uint32_t g_uiChunkDestination = 2;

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

Net_CClient::Net_CClient(Net_CManager* _poManager, Net_CCurrentSender* _poLibrary, Net_CMessageReceiver* _poComponent,
                         Net_EType _eType)
    : Net_CNetwork(_poManager, _eType), m_poComponent(_poComponent), m_poLibrary(_poLibrary)
{
    m_aucPending.reserve(g_iFirstBufferSize);
    m_aucIncoming.reserve(g_iFirstBufferSize);
}

Net_CClient::~Net_CClient()
{
    Log_fnPrintf("Client stats:\n\t%d bytes sent in %d messages.\n", m_fn_iGetBytesSent(), m_fn_iGetMessagesSent());
    Log_fnPrintf("\t%d bytes received in %d messages.\n", m_fn_iGetBytesReceived(), m_fn_iGetMessagesReceived());
}

int Net_CClient::m_fn_iSendData(const std::uint8_t* _pucBytes, int _iLength)
{
    if (_pucBytes != nullptr && _iLength > 0)
    {
        m_aucPending.insert(m_aucPending.end(), _pucBytes, _pucBytes + _iLength);
        m_fn_vSendPending(0);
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
    m_fn_vPostEvent("Progress", 2, "Database reception...", _fFraction);
}

void Net_CClient::m_fn_vOnConnected()
{
    if (m_poComponent != nullptr)
    {
        if (m_poLibrary != nullptr)
            m_poLibrary->m_fn_vSetCurrentClient(this);
        m_fn_vPostEvent("Connect", 1, nullptr, 0.0f);
    }
    if (m_poListener != nullptr)
        m_poListener->m_fn_vOnConnected(this);
}

void Net_CClient::m_fn_vOnDisconnected(int _iReason)
{
    m_fn_vPostEvent("Disconnect", 1, nullptr, 0.0f);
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
    m_bConnected = false;
    Log_fnPrintf("Client closed.\n");
    m_fn_vOnDisconnected(_iReason);
}

void Net_CClient::m_fn_vDeliverMessage(Net_CMessage* _poMessage)
{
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
    const int iIncoming = m_fn_iGetIncomingLength();
    if (iIncoming + static_cast<std::int64_t>(_iLength) >= NET_TCP_BUFFER_MAX_SIZE)
    {
        VZ_REPORT("m_iIncommingLength+len<NET_TCP_BUFFER_MAX_SIZE",
                  Basic_fnFormat("Receive too large buffer (%i+%i)", iIncoming, _iLength));
        return;
    }
    m_aucIncoming.insert(m_aucIncoming.end(), _pucBytes, _pucBytes + _iLength);
    // A handler of this connection's messages that makes it receive again: the loop below
    // frames the new bytes after the message it is delivering.
    if (m_bFraming)
        return;
    m_bFraming = true;
    m_fn_vFrame();
    m_bFraming = false;
    if (!m_bConnected)
    {
        // The bytes left go with the connection.
        m_aucIncoming.clear();
        m_uiIncomingStart = 0;
    }
    else if (m_uiIncomingStart > 0)
    {
        m_aucIncoming.erase(m_aucIncoming.begin(), m_aucIncoming.begin() + static_cast<std::ptrdiff_t>(m_uiIncomingStart));
        m_uiIncomingStart = 0;
    }
}

void Net_CClient::m_fn_vRefuse(const char* _szLogLine)
{
    Log_fnPrintf("%s", _szLogLine);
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
            // A frame that could never fit the receive buffer would be waited for forever.
            if (iLength < iMinimum || iLength >= NET_TCP_BUFFER_MAX_SIZE)
            {
                m_fn_vRefuse("Wrong Message Format : disconnecting\n");
                return;
            }
            if (uiAvailable < static_cast<std::size_t>(iLength))
                return;
            m_fn_vCountMessageReceived();
            const std::size_t uiFrameEnd = m_uiIncomingStart + static_cast<std::size_t>(iLength);

            if (usWord == NET_COMPRESSED_BLOCK_WORD)
            {
                if (!m_poManager->m_fn_bDecompress(pucFrame, iLength))
                {
                    m_fn_vRefuse("Bad compressed block : disconnecting\n");
                    return;
                }
                const std::size_t uiInflated = static_cast<std::size_t>(m_poManager->m_fn_iGetCompressionLength());
                const std::size_t uiRest = m_aucIncoming.size() - uiFrameEnd;
                if (uiInflated + uiRest >= static_cast<std::size_t>(NET_TCP_BUFFER_MAX_SIZE))
                {
                    m_fn_vRefuse("Receive too large buffer : disconnecting\n");
                    return;
                }
                // The block's bytes take its place: they are frames too, and are framed next.
                const std::uint8_t* pucInflated = m_poManager->m_fn_pGetCompressionBuffer();
                std::vector<std::uint8_t> aucBytes;
                aucBytes.reserve(std::max(uiInflated + uiRest, static_cast<std::size_t>(g_iFirstBufferSize)));
                aucBytes.insert(aucBytes.end(), pucInflated, pucInflated + uiInflated);
                aucBytes.insert(aucBytes.end(), m_aucIncoming.begin() + static_cast<std::ptrdiff_t>(uiFrameEnd),
                                m_aucIncoming.end());
                m_aucIncoming.swap(aucBytes);
                m_uiIncomingStart = 0;
                continue;
            }
            m_uiIncomingStart = uiFrameEnd;
            if (usWord == NET_FRAME_DATA_BLOCK)
            {
                m_aucDataBlock.assign(pucFrame + NET_FRAME_HEADER_SIZE, pucFrame + iLength);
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
        m_uiIncomingStart += usWord;
        m_fn_vCountMessageReceived();
        m_fn_vDeliverMessage(poMessage);
    }
}

void Net_CClient::m_fn_vReceiveFile(const std::uint8_t* _pucBytes, int _iLength)
{
    // The chunk file's own header tells how large it will be once inflated: checked before
    // the chunk reader allocates for it.
    if (_iLength >= CHK_COMPRESSED_HEADER_SIZE && Plat_fnReadU32(_pucBytes) == Chk_Compressed &&
        !VZ_CHECK(Plat_fnReadU32(_pucBytes + 4) <= NET_RECEIVED_FILE_MAX_SIZE + g_uiFileChunkOverhead,
                  Basic_fnFormat("received file of %u bytes refused", Plat_fnReadU32(_pucBytes + 4))))
        return;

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

    // Written only once every byte is in hand, so a bad frame never truncates a file.
    const std::string& strFolder = m_poManager->m_fn_strGetReceiveFolder();
    const std::string strPath = strFolder.empty() ? strDestination : strFolder + "/" + strDestination;
    C_File oFile(poBlock);
    if (oFile.m_fn_eOpen(strPath.c_str(), C_File_eMode_WRITE_TRUNC_BINARY) != C_File_eError_OK)
    {
        Log_fnWriteLine("could not save file %s", strDestination.c_str());
        return;
    }
    oFile.m_fn_iWrite(aucContent.data(), 1, static_cast<int>(aucContent.size()));
    oFile.m_fn_eClose();
    Log_fnWriteLine("save file %s", strDestination.c_str());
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
