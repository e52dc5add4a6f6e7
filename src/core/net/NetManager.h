// Net_CManager, the owner of all networking: the table of network objects with their script
// handles, the socket pump that routes socket events to the objects, the per-frame flush that
// delivers local traffic and closes and destroys objects out of harm's way, the shared
// message every received message is read into, and the compression of blocks.
#pragma once

#include "core/net/ClientList.h"
#include "core/net/NetHolders.h"
#include "core/net/NetLimits.h"
#include "core/net/Network.h"
#include "core/value/NetMessage.h"
#include "platform/Socket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include <zlib.h>

class Mem_CBlock;
class Net_CClient;
class Net_CCurrentSender;
class Net_CMessageReceiver;

class Net_CManager final : public Net_COwner
{
public:
    Net_CManager();
    // Destroys the objects it adopted and those waiting on the close and delete lists. Other
    // objects still registered belong to their creators; they are cut loose, so that
    // destroying them later is safe.
    ~Net_CManager();
    Net_CManager(const Net_CManager&) = delete;
    Net_CManager& operator=(const Net_CManager&) = delete;

    // Objects register when built and unregister when destroyed; registering gives the
    // object a handle that is never given again.
    void m_fn_vRegister(Net_CNetwork* _poObject) override;
    void m_fn_vUnregister(Net_CNetwork* _poObject) override;
    // The first registered object of that type and port, or null.
    Net_CNetwork* m_fn_poFind(int _iType, std::uint16_t _usPort) const override;
    // The registered object a handle names, or null for 0, a stale or an unknown handle.
    Net_CNetwork* m_fn_poFindHandle(std::int32_t _iHandle) const override;
    int m_fn_iGetNumObjects() const { return static_cast<int>(m_oHandles.size()); }
    // The manager owns the object from now on: it is destroyed at the latest with the manager.
    // What scripts create and what servers accept is adopted, so nothing outlives the program.
    void m_fn_vAdopt(Net_CNetwork* _poObject) override;

    // What peers are granted (NetLimits.h). A frame never grows past what a receive buffer
    // holds, whatever the setting says.
    void m_fn_vSetLimits(const Net_SLimits& _roLimits);
    const Net_SLimits& m_fn_roGetLimits() const override { return m_oLimits; }
    // What remote peers may say in a network game (PeerGate.h): the scripts set its role and
    // declare its messages.
    Net_CPeerGate& m_fn_roGate() { return m_oGate; }
    const Net_CPeerGate& m_fn_roGetGate() const override { return m_oGate; }
    // The bytes all connections hold for their peers (Net_CClient::m_fn_iGetHeldBytes). A
    // connection reports each change; a rise past the cap closes the remote peers holding the
    // most until the rest fits.
    void m_fn_vChangeHeldBytes(std::int64_t _iDelta, bool _bEnforceCap) override;
    std::int64_t m_fn_iGetHeldBytes() const { return m_iHeldBytes; }
    // Inflation within the current second, counted for all peers and for each remote address;
    // false (nothing counted) past either budget. One block always fits an empty window.
    bool m_fn_bChargeInflation(const std::string& _strAddress, std::int64_t _iBytes) override;
    // The receive folder's quotas count what the folder holds from peers: the files written
    // since start-up, each name once at its last size.
    bool m_fn_bFitsFolderQuota(const std::string& _strAddress, const std::string& _strName, std::int64_t _iBytes,
                               std::string& _rstrWhy) const override;
    void m_fn_vRecordFolderFile(const std::string& _strAddress, const std::string& _strName,
                                std::int64_t _iBytes) override;
    std::int64_t m_fn_iGetFolderBytes() const { return m_iFolderBytes; }
    // Closes the remote peer that leaves more unsent than a connection may hold, then, while
    // all of them together leave more than the total, those leaving the most.
    void m_fn_vCheckUnsentBytes(Net_CClient* _poSender) override;

    // Has the socket's events (Plat_ESocketEvent bits) reported to the objects that hold it.
    bool m_fn_bSelect(Plat_tdSocket _iSocket, std::uint32_t _uiEvents) override;
    // Once per frame, before m_fn_vFlush: reports the socket events that are ready, waiting at
    // most _iWaitMs for one, then closes the connections whose peers ran out of time. While
    // the assertion box is open nothing is reported; the events wait for the next call.
    void m_fn_vPumpSocketEvents(int _iWaitMs = 0);
    // Hands a socket event to every registered object that holds the socket.
    void m_fn_vDispatchSocketEvent(Plat_tdSocket _iSocket, std::uint32_t _uiEventWord);

    // Once per frame: local connections hand their bytes to their peers, then the objects of
    // the close list are closed and those of the delete list destroyed.
    void m_fn_vFlush();
    void m_fn_vRequestLocalFlush() override { m_bLocalFlushRequested = true; }
    bool m_fn_bAddToDeleteList(Net_CNetwork* _poObject) override;
    bool m_fn_bAddToCloseList(Net_CNetwork* _poObject) override;
    // Unregisters the object now (its handle dies, no event reaches it any more) and destroys
    // it at the next flush, so that an object may be dropped from inside its own events.
    void m_fn_vDestroyLater(Net_CNetwork* _poObject);

    // The message every received message is read into; valid until the next one arrives.
    Net_CMessage* m_fn_poGetSharedMessage() override { return &m_oSharedMessage; }
    Mem_CBlock* m_fn_poGetMemoryBlock() const override { return m_poMemoryBlock.get(); }

    // Compression of blocks: bytes are gathered, then compressed into one block (header and
    // zlib stream) in the block buffer, or a received block is inflated into it.
    void m_fn_vAppendToCompressionBuffer(const std::uint8_t* _pucBytes, int _iLength);
    void m_fn_vCompress();
    // Inflates the block at _pucBlock, of which _iAvailable bytes can be read. Fails (after a
    // report) for a header that does not fit the bytes or announces more than
    // NET_COMPRESSED_DATA_MAX, for a corrupt stream and for a size that differs from the
    // announced one.
    bool m_fn_bDecompress(const std::uint8_t* _pucBlock, int _iAvailable) override;
    const std::uint8_t* m_fn_pGetCompressionBuffer() const override { return m_aucBlock.data(); }
    // After compression the block's length, after decompression the data's; 0 after a failure.
    int m_fn_iGetCompressionLength() const override { return m_iBlockLength; }
    int m_fn_iGetPendingCompressionLength() const { return static_cast<int>(m_aucPending.size()); }

    // The sum of one counter over the registered objects that hold a socket.
    int m_fn_iSumCounter(Net_ECounter _eCounter) const;

    // Files received from peers are written inside this folder only (empty: the working
    // folder).
    void m_fn_vSetReceiveFolder(const char* _szFolder);
    const std::string& m_fn_strGetReceiveFolder() const override { return m_strReceiveFolder; }

    // A component or a script library that goes away: no object will post to it any more.
    void m_fn_vForgetReceiver(Net_CMessageReceiver* _poReceiver);
    void m_fn_vForgetSender(Net_CCurrentSender* _poSender);

private:
    // A fresh handle from the objects' sequence.
    std::int32_t m_fn_iNewHandle();
    static void s_fn_vOnSocketEvent(void* _pContext, Plat_tdSocket _iSocket, std::uint32_t _uiEventWord);
    // The remote connections, for the checks of their peers.
    std::vector<Net_CClient*> m_fn_apoRemoteConnections() const;
    // Closes the peers that weigh most, the heaviest first, until the total they weigh with the
    // others is within the cap (held bytes, or bytes waiting to be sent). The reason is a
    // format given the peer's weight and the cap.
    void m_fn_vCloseHeaviestPeers(std::vector<Net_CClient*> _apoPeers, std::int64_t _iTotal, std::int64_t _iCap,
                                  const std::function<std::int64_t(const Net_CClient*)>& _fnWeight,
                                  const char* _szWhy);
    // Closes the remote connections whose peers ran out of time (a few times a second).
    void m_fn_vCheckTimes();
    // Every live object: the registered ones and those waiting to be closed or destroyed.
    std::vector<Net_CNetwork*> m_fn_apoAllObjects() const;

    // Opened first and closed last: the files and chunk files of the connections use it.
    std::unique_ptr<Mem_CBlock> m_poMemoryBlock;
    Net_CClientList m_oDeleteList;
    Net_CClientList m_oCloseList;
    bool m_bLocalFlushRequested = false;
    // The object table: a free entry is null; it starts at 32 entries and doubles.
    std::vector<Net_CNetwork*> m_apoObjects;
    std::unordered_map<std::int32_t, Net_CNetwork*> m_oHandles;
    std::int32_t m_iNextHandle = 1;
    Net_CMessage m_oSharedMessage;

    z_stream m_oDeflate{};
    z_stream m_oInflate{};
    bool m_bDeflateReady = false;
    bool m_bInflateReady = false;
    std::vector<std::uint8_t> m_aucBlock;
    int m_iBlockLength = 0;
    std::vector<std::uint8_t> m_aucPending;

    std::string m_strReceiveFolder;
    Net_SLimits m_oLimits;
    Net_CPeerGate m_oGate;
    std::int64_t m_iHeldBytes = 0;
    bool m_bEnforcingCap = false;
    // The files the receive folder holds from peers: name -> size and the address that sent
    // it; the sums over all of them and per address.
    struct SFolderFile
    {
        std::int64_t m_iBytes = 0;
        std::string m_strAddress;
    };
    std::unordered_map<std::string, SFolderFile> m_oFolderFiles;
    std::unordered_map<std::string, std::int64_t> m_oFolderBytesByAddress;
    std::int64_t m_iFolderBytes = 0;
    // The inflation of the current one-second window, in all and per address.
    std::uint32_t m_uiInflateWindowMs = 0;
    std::int64_t m_iInflatedInWindow = 0;
    std::unordered_map<std::string, std::int64_t> m_oInflatedByAddress;
    std::uint32_t m_uiLastTimeCheckMs = 0;
    Plat_CSocketPump m_oPump;
};
