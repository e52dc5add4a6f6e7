// What a network object asks of those that hold it: the manager that owns it, the client lists
// it belongs to and, for a connection, the server that accepted it. The manager, the client list
// and the server implement these faces; the objects know them only through here, so the base
// object and the connections never need the classes that hold them, which are built on them.
#pragma once

#include "core/net/NetLimits.h"
#include "core/net/PeerGate.h"
#include "platform/Socket.h"

#include <cstdint>
#include <string>

class Mem_CBlock;
class Net_CClient;
class Net_CMessage;
class Net_CNetwork;
class Net_CTCPLocalClient;

// A compressed block: the word 0xFFFF, the 32-bit length of the whole block, the 32-bit
// length of the data before compression, then one complete zlib stream.
constexpr int NET_COMPRESSED_HEADER_SIZE = 10;
constexpr std::uint16_t NET_COMPRESSED_BLOCK_WORD = 0xFFFF;
// Neither side handles a block of more data than this: a sender refuses to make one and a
// receiver refuses one before allocating anything.
constexpr int NET_COMPRESSED_DATA_MAX = 1024 * 1024;

// The manager as its objects see it (Net_CManager, NetManager.h, says what each does).
class Net_COwner
{
public:
    // The object table: objects register when built and unregister when destroyed.
    virtual void m_fn_vRegister(Net_CNetwork* _poObject) = 0;
    virtual void m_fn_vUnregister(Net_CNetwork* _poObject) = 0;
    virtual Net_CNetwork* m_fn_poFind(int _iType, std::uint16_t _usPort) const = 0;
    virtual Net_CNetwork* m_fn_poFindHandle(std::int32_t _iHandle) const = 0;
    virtual void m_fn_vAdopt(Net_CNetwork* _poObject) = 0;

    // What peers are granted, what they may say, and what they hold and write.
    virtual const Net_SLimits& m_fn_roGetLimits() const = 0;
    virtual const Net_CPeerGate& m_fn_roGetGate() const = 0;
    virtual void m_fn_vChangeHeldBytes(std::int64_t _iDelta, bool _bEnforceCap) = 0;
    // Inflation and files are counted for the program as a whole and per remote address
    // (the text of the peer's address).
    virtual bool m_fn_bChargeInflation(const std::string& _strAddress, std::int64_t _iBytes) = 0;
    // Whether a file of that size may take the name's place in the receive folder: false, with
    // the limit it would pass in _rstrWhy, when it may not. Once written it is recorded.
    virtual bool m_fn_bFitsFolderQuota(const std::string& _strAddress, const std::string& _strName,
                                       std::int64_t _iBytes, std::string& _rstrWhy) const = 0;
    virtual void m_fn_vRecordFolderFile(const std::string& _strAddress, const std::string& _strName,
                                        std::int64_t _iBytes) = 0;
    // A connection has queued bytes for its peer: the connections whose peers leave too much
    // unread are closed.
    virtual void m_fn_vCheckUnsentBytes(Net_CClient* _poSender) = 0;
    virtual const std::string& m_fn_strGetReceiveFolder() const = 0;

    // Socket events, and the work deferred to the next flush.
    virtual bool m_fn_bSelect(Plat_tdSocket _iSocket, std::uint32_t _uiEvents) = 0;
    virtual void m_fn_vRequestLocalFlush() = 0;
    virtual bool m_fn_bAddToDeleteList(Net_CNetwork* _poObject) = 0;
    virtual bool m_fn_bAddToCloseList(Net_CNetwork* _poObject) = 0;

    // What received bytes are read with: the shared message, the memory block, the inflation
    // of compressed blocks.
    virtual Net_CMessage* m_fn_poGetSharedMessage() = 0;
    virtual Mem_CBlock* m_fn_poGetMemoryBlock() const = 0;
    virtual bool m_fn_bDecompress(const std::uint8_t* _pucBlock, int _iAvailable) = 0;
    virtual const std::uint8_t* m_fn_pGetCompressionBuffer() const = 0;
    virtual int m_fn_iGetCompressionLength() const = 0;

protected:
    // Nobody destroys a manager through this face.
    ~Net_COwner() = default;
};

// A client list as its members see it (Net_CClientList, ClientList.h): a member that dies
// leaves every list that holds it.
class Net_CParentList
{
public:
    // The object leaves the list without being told; true when it was a member.
    virtual bool m_fn_bRemoveNoNotify(Net_CNetwork* _poObject) = 0;

protected:
    ~Net_CParentList() = default;
};

// A server as its connections see it (Net_CServer, NetServer.h).
class Net_CAcceptor
{
public:
    // A connection that closes leaves its server's connections.
    virtual bool m_fn_bRemoveClient(Net_CClient* _poClient) = 0;
    // Makes the server's end of a local connection whose other end is _poConnecting.
    virtual Net_CClient* m_fn_poConnectLocal(Net_CTCPLocalClient* _poConnecting) = 0;

protected:
    ~Net_CAcceptor() = default;
};
