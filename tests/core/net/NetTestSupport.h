// Test support for the network layer: a component that records what it is posted, a script
// library stand-in that records the current connection and sender, raw frame builders, and a
// frame loop (pump, then flush) that runs until a condition holds.
#pragma once

#include "core/chunk/ChunkSave.h"
#include "core/net/CurrentSender.h"
#include "core/net/NetClient.h"
#include "core/net/NetManager.h"
#include "core/net/TCPLocalClient.h"
#include "core/net/TCPLocalServer.h"
#include "core/value/MessageReceiver.h"
#include "core/value/NetMessage.h"
#include "platform/Endian.h"

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

// One message as a component received it.
struct SPosted
{
    std::string m_strName;
    int m_iNumValues = 0;
    std::vector<Net_CArgument> m_aoValues; // the values after the name
};

class STestReceiver : public Net_CMessageReceiver
{
public:
    void m_fn_vPostMessage(Net_CMessage* _poMessage, int _iNumValues) override
    {
        SPosted oPosted;
        oPosted.m_strName = _poMessage->m_fn_poGetArg(0)->Get_szValue();
        oPosted.m_iNumValues = _iNumValues;
        for (int i = 1; i <= _iNumValues; ++i)
            oPosted.m_aoValues.push_back(*_poMessage->m_fn_poGetArg(i));
        m_aoPosted.push_back(oPosted);
        if (m_fnOnPost)
            m_fnOnPost(_poMessage);
    }

    // The posts of that name.
    std::vector<SPosted> m_fn_aoNamed(const std::string& _strName) const
    {
        std::vector<SPosted> aoNamed;
        for (const SPosted& roPosted : m_aoPosted)
            if (roPosted.m_strName == _strName)
                aoNamed.push_back(roPosted);
        return aoNamed;
    }
    int m_fn_iCount(const std::string& _strName) const { return static_cast<int>(m_fn_aoNamed(_strName).size()); }

    std::vector<SPosted> m_aoPosted;
    // Runs inside each post, while the sender's state is current.
    std::function<void(Net_CMessage*)> m_fnOnPost;
};

class STestSender : public Net_CCurrentSender
{
public:
    void m_fn_vSetCurrentClient(Net_CClient* _poClient) override { m_poClient = _poClient; }
    void m_fn_vSetCurrentIP(const char* _szAddress) override { m_strAddress = _szAddress != nullptr ? _szAddress : ""; }
    void m_fn_vSetCurrentPort(int _iPort) override { m_iPort = _iPort; }

    Net_CClient* m_poClient = nullptr;
    std::string m_strAddress;
    int m_iPort = 0;
};

// Records the close reasons a connection reports.
class STestListener : public Net_CClientListener
{
public:
    void m_fn_vOnDisconnected(Net_CClient*, int _iReason) override { m_aiReasons.push_back(_iReason); }
    std::vector<int> m_aiReasons;
};

// The wire form of a message built from a name and integer values.
inline TBytes fnMessageBytes(const char* _szName, std::initializer_list<int> _aiValues = {})
{
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString(_szName);
    for (int iValue : _aiValues)
        oMessage.m_fn_vAddInt(iValue);
    TBytes aucBuffer(NET_MSGSIZEMAX + 1);
    aucBuffer.resize(static_cast<std::size_t>(oMessage.m_fn_iWrite(aucBuffer.data(), static_cast<unsigned>(aucBuffer.size()))));
    return aucBuffer;
}

// A frame of a kind with a 32-bit length (data block, file): word, 6 + n, the bytes.
inline TBytes fnLengthFrame(std::uint16_t _usWord, const TBytes& _raucPayload)
{
    TBytes aucFrame(NET_FRAME_HEADER_SIZE);
    Plat_fnWriteU16(aucFrame.data(), _usWord);
    Plat_fnWriteI32(aucFrame.data() + 2, static_cast<std::int32_t>(_raucPayload.size() + NET_FRAME_HEADER_SIZE));
    aucFrame.insert(aucFrame.end(), _raucPayload.begin(), _raucPayload.end());
    return aucFrame;
}

// The compressed block of the bytes, as the manager makes it.
inline TBytes fnCompressedBlock(Net_CManager& _roManager, const TBytes& _raucBytes)
{
    _roManager.m_fn_vAppendToCompressionBuffer(_raucBytes.data(), static_cast<int>(_raucBytes.size()));
    _roManager.m_fn_vCompress();
    const std::uint8_t* pucBlock = _roManager.m_fn_pGetCompressionBuffer();
    return TBytes(pucBlock, pucBlock + _roManager.m_fn_iGetCompressionLength());
}

// A file frame with hand-made content: the size word says _uiSize, _strContent follows.
inline TBytes fnFileFrame(Net_CManager& _roManager, const char* _szDestination, std::uint32_t _uiSize,
                          const std::string& _strContent)
{
    Chk_CSave oSave(_roManager.m_fn_poGetMemoryBlock());
    if (oSave.vOpenFile(NET_FILE_CHUNK_NAME, true, true) != C_File_eError_OK)
        return {};
    oSave.vOpenChunk(1, "source.bin");
    oSave.vOpenChunk(2, _szDestination);
    std::uint8_t aucSize[4];
    Plat_fnWriteU32(aucSize, _uiSize);
    oSave.vWrite(aucSize, 4);
    oSave.vWrite(_strContent.data(), static_cast<unsigned>(_strContent.size()));
    oSave.vCloseChunk(2);
    oSave.vCloseChunk(1);
    oSave.m_fn_vCompress();
    const auto* pucChunk = static_cast<const std::uint8_t*>(oSave.m_fn_pGetMemory());
    TBytes aucFrame = fnLengthFrame(NET_FRAME_FILE, TBytes(pucChunk, pucChunk + oSave.m_fn_iGetSize()));
    oSave.vCloseFile();
    return aucFrame;
}

// The whole content of a file ("" when there is none).
inline std::string fnReadFile(const std::string& _strName)
{
    std::ifstream oFile(_strName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

inline TBytes fnJoin(std::initializer_list<TBytes> _aoParts)
{
    TBytes aucAll;
    for (const TBytes& roPart : _aoParts)
        aucAll.insert(aucAll.end(), roPart.begin(), roPart.end());
    return aucAll;
}

// Runs frames (socket events, then the flush) until the condition holds or the frame budget
// is spent; each frame waits at most a few milliseconds for socket events.
inline bool fnRunFramesUntil(Net_CManager& _roManager, const std::function<bool()>& _fnDone, int _iMaxFrames = 4000)
{
    for (int i = 0; i < _iMaxFrames; ++i)
    {
        if (_fnDone())
            return true;
        _roManager.m_fn_vPumpSocketEvents(5);
        _roManager.m_fn_vFlush();
    }
    return _fnDone();
}

inline void fnRunFrames(Net_CManager& _roManager, int _iFrames)
{
    for (int i = 0; i < _iFrames; ++i)
    {
        _roManager.m_fn_vPumpSocketEvents(1);
        _roManager.m_fn_vFlush();
    }
}

// A local server on a virtual port with one local client connected to it. Whatever is still
// alive of the two connections is closed and destroyed when the pair goes.
class SLocalPair
{
public:
    explicit SLocalPair(Net_CManager& _roManager, std::uint16_t _usPort = 7000) : m_roManager(_roManager)
    {
        m_poServer = std::make_unique<Net_CTCPLocalServer>(&m_roManager, &m_oSender, &m_oServerReceiver);
        m_poServer->m_fn_bCreate(_usPort);
        m_poClient = new Net_CTCPLocalClient(&m_roManager, &m_oSender, &m_oClientReceiver, nullptr);
        m_bConnected = m_poClient->m_fn_bConnect("", _usPort);
        m_poServerSide = static_cast<Net_CTCPLocalClient*>(m_poServer->m_fn_poGetClients()->m_fn_poGetClient(0));
        m_iClient = m_poClient->m_fn_iGetHandle();
        m_iServerSide = m_poServerSide->m_fn_iGetHandle();
    }
    ~SLocalPair()
    {
        for (std::int32_t iHandle : {m_iClient, m_iServerSide})
            if (Net_CNetwork* poObject = m_roManager.m_fn_poFindHandle(iHandle))
                poObject->m_fn_vClose(0);
        m_roManager.m_fn_vFlush();
        m_roManager.m_fn_vFlush();
    }

    // The connections, while they live.
    bool m_fn_bClientAlive() const { return m_roManager.m_fn_poFindHandle(m_iClient) != nullptr; }
    bool m_fn_bServerSideAlive() const { return m_roManager.m_fn_poFindHandle(m_iServerSide) != nullptr; }

    // Bytes from the client to the server's end, delivered by one flush.
    void m_fn_vSendRaw(const TBytes& _raucBytes)
    {
        m_poClient->m_fn_iSendData(_raucBytes.data(), static_cast<int>(_raucBytes.size()));
        m_roManager.m_fn_vFlush();
    }

    Net_CManager& m_roManager;
    STestSender m_oSender;
    STestReceiver m_oServerReceiver;
    STestReceiver m_oClientReceiver;
    std::unique_ptr<Net_CTCPLocalServer> m_poServer;
    Net_CTCPLocalClient* m_poClient = nullptr;
    Net_CTCPLocalClient* m_poServerSide = nullptr;
    std::int32_t m_iClient = 0;
    std::int32_t m_iServerSide = 0;
    bool m_bConnected = false;
};
