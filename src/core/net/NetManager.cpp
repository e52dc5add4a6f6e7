// The network manager.
#include "core/net/NetManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/memory/MemBlock.h"
#include "core/net/NetClient.h"
#include "core/value/MessageReceiver.h"
#include "platform/Clock.h"
#include "platform/Endian.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int g_iMemoryBlockSize = 16 * 1024 * 1024;
// The object table doubles from here when no slot is free: 32, 64, 128 entries.
constexpr std::size_t g_uiFirstTableSize = 32;
constexpr std::size_t g_uiFirstBufferSize = 1024;
// How often the peers' times are checked, in milliseconds.
constexpr std::uint32_t g_uiTimeCheckPeriodMs = 20;

// Grows a buffer by doubling until it holds _uiNeeded bytes.
void fnGrowByDoubling(std::vector<std::uint8_t>& _raucBuffer, std::size_t _uiNeeded)
{
    // A buffer never shrinks here, and an empty one starts at 1024 bytes: 3000 bytes needed in a
    // buffer of 1024 give 2048, then 4096. The resize may move the bytes, so pointers into the
    // buffer must be taken after this call.
    std::size_t uiSize = std::max(_raucBuffer.size(), g_uiFirstBufferSize);
    while (uiSize < _uiNeeded)
        uiSize *= 2;
    if (uiSize != _raucBuffer.size())
        _raucBuffer.resize(uiSize);
}

} // namespace

// The two zlib streams are set up once and reset after each block, which spares their allocation
// per block. A failed setup only clears its ready flag: the manager still works, but compressing
// then gives a block of length 0 and decompressing returns false.
Net_CManager::Net_CManager()
    : m_poMemoryBlock(std::make_unique<Mem_CBlock>(MEM_eBlockMode_WithFree, g_iMemoryBlockSize, "Net")),
      m_oDeleteList(this), m_oCloseList(this), m_oPump(&Net_CManager::s_fn_vOnSocketEvent, this)
{
    int iError = deflateInit(&m_oDeflate, Z_DEFAULT_COMPRESSION);
    m_bDeflateReady = VZ_CHECK(iError == Z_OK, "Compression init error");
    iError = inflateInit(&m_oInflate);
    m_bInflateReady = VZ_CHECK(iError == Z_OK, "Decompression int error");
    m_aucBlock.resize(g_uiFirstBufferSize);
    m_aucPending.reserve(g_uiFirstBufferSize);
    // Connections keep their component to post to: a component that goes away is forgotten.
    Net_CMessageReceiver::s_fn_vWatch(this, [](void* _pManager, Net_CMessageReceiver* _poReceiver) {
        static_cast<Net_CManager*>(_pManager)->m_fn_vForgetReceiver(_poReceiver);
    });
}

// Adopted objects are destroyed here; the others belong to someone else and are only cut loose.
// The watch ends first, so that no receiver that goes away calls into a manager being torn down.
Net_CManager::~Net_CManager()
{
    Net_CMessageReceiver::s_fn_vUnwatch(this);
    // What the manager owns goes first; a server that goes asks its connections to close,
    // which puts them on the close list.
    for (Net_CNetwork* poObject : std::vector<Net_CNetwork*>(m_apoObjects))
        if (poObject != nullptr && poObject->m_bAdopted)
            m_fn_vDestroyLater(poObject);
    // Destroying one object may put another on a list (a local connection asks its peer to
    // close): go on until both lists stay empty.
    while (m_oCloseList.m_fn_iGetNumClients() > 0 || m_oDeleteList.m_fn_iGetNumClients() > 0)
    {
        m_oCloseList.m_fn_vDeleteAll();
        m_oDeleteList.m_fn_vDeleteAll();
    }
    for (Net_CNetwork* poObject : m_apoObjects)
        if (poObject != nullptr)
        {
            // These objects outlive the manager: without this they would keep a pointer to freed
            // memory and a handle that finds nothing.
            poObject->m_poManager = nullptr;
            poObject->m_iHandle = 0;
        }
    m_apoObjects.clear();
    m_oHandles.clear();
    // Only a stream whose setup succeeded may be ended.
    if (m_bDeflateReady)
    {
        const int iError = deflateEnd(&m_oDeflate);
        VZ_ASSERT(iError == Z_OK, "Compression end error");
    }
    if (m_bInflateReady)
    {
        const int iError = inflateEnd(&m_oInflate);
        VZ_ASSERT(iError == Z_OK, "Decompression end error");
    }
}

// Puts the object in the first free slot and gives it a new handle. With 32 slots all taken, the
// table grows to 64 and the object goes to index 32. Growing moves the table, so loops that run
// handlers must go by index and not by iterator.
void Net_CManager::m_fn_vRegister(Net_CNetwork* _poObject)
{
    auto oFree = std::find(m_apoObjects.begin(), m_apoObjects.end(), nullptr);
    if (oFree == m_apoObjects.end())
    {
        const std::size_t uiOldSize = m_apoObjects.size();
        m_apoObjects.resize(uiOldSize == 0 ? g_uiFirstTableSize : uiOldSize * 2, nullptr);
        oFree = m_apoObjects.begin() + static_cast<std::ptrdiff_t>(uiOldSize);
    }
    *oFree = _poObject;
    _poObject->m_iHandle = m_fn_iNewHandle();
    m_oHandles[_poObject->m_iHandle] = _poObject;
}

// The slot is emptied and not erased, so the other objects keep their indexes while a dispatch or
// a flush walks the table. A second call for the same object changes nothing: its slot is no
// longer found and its handle is already 0.
void Net_CManager::m_fn_vUnregister(Net_CNetwork* _poObject)
{
    auto oFound = std::find(m_apoObjects.begin(), m_apoObjects.end(), _poObject);
    if (oFound != m_apoObjects.end())
        *oFound = nullptr;
    if (_poObject->m_iHandle != 0)
    {
        m_oHandles.erase(_poObject->m_iHandle);
        _poObject->m_iHandle = 0;
    }
}

// Only marks the object: it is the manager's destructor that acts on the mark, for objects still
// in the table by then.
void Net_CManager::m_fn_vAdopt(Net_CNetwork* _poObject)
{
    if (_poObject != nullptr)
        _poObject->m_bAdopted = true;
}

void Net_CManager::m_fn_vSetLimits(const Net_SLimits& _roLimits)
{
    m_oLimits = _roLimits;
    // A setting can lower the largest frame but not raise it past 13107199 bytes, since no frame
    // may reach the stream buffer's maximum. The other limits are taken as given.
    m_oLimits.m_iMaxFrameSize = std::min(m_oLimits.m_iMaxFrameSize, NET_TCP_BUFFER_MAX_SIZE - 1);
}

void Net_CManager::m_fn_vChangeHeldBytes(std::int64_t _iDelta, bool _bEnforceCap)
{
    // The total is kept up to date before the guard is looked at, so the changes reported while
    // peers are being closed are counted although they start no second round. A total equal to the
    // cap is still allowed.
    m_iHeldBytes += _iDelta;
    if (!_bEnforceCap || m_iHeldBytes <= m_oLimits.m_iReceiveMemoryCap || m_bEnforcingCap)
        return;
    // Closing a connection changes the total again: the guard keeps this loop the only one.
    m_bEnforcingCap = true;
    // The total goes in by value: the callee counts down its own copy, while the member follows
    // what the closing connections report.
    m_fn_vCloseHeaviestPeers(
        m_fn_apoRemoteConnections(), m_iHeldBytes, m_oLimits.m_iReceiveMemoryCap,
        [](const Net_CClient* _poPeer) { return _poPeer->m_fn_iGetHeldBytes(); },
        "holds %lld bytes while all peers hold more than %lld");
    m_bEnforcingCap = false;
}

// Closes the heaviest peers first and stops as soon as the total fits. With weights of 100, 60 and
// 40, a total of 200 and a cap of 120, only the first is closed, as 100 remain. The text must take
// two %lld values, the weight and then the cap.
void Net_CManager::m_fn_vCloseHeaviestPeers(std::vector<Net_CClient*> _apoPeers, std::int64_t _iTotal,
                                             std::int64_t _iCap,
                                             const std::function<std::int64_t(const Net_CClient*)>& _fnWeight,
                                             const char* _szWhy)
{
    std::sort(_apoPeers.begin(), _apoPeers.end(),
              [&](const Net_CClient* _poA, const Net_CClient* _poB) { return _fnWeight(_poA) > _fnWeight(_poB); });
    // A peer closed here never runs a handler that could destroy another: the connections
    // only go to the delete list.
    for (Net_CClient* poPeer : _apoPeers)
    {
        // Read before the close, because a closed connection holds 0 bytes and nothing would be
        // taken off the total. A weight of 0 ends the loop: the order is descending, so closing
        // the peers that follow would free nothing.
        const std::int64_t iWeight = _fnWeight(poPeer);
        if (_iTotal <= _iCap || iWeight == 0)
            break;
        poPeer->m_fn_vCloseForPeer(NET_CLOSE_OVER_LIMIT,
                                   Basic_fnFormatStd(_szWhy, static_cast<long long>(iWeight),
                                                     static_cast<long long>(_iCap))
                                       .c_str());
        _iTotal -= iWeight;
    }
}

// Counts the bytes against the program's budget and the address's, and returns false without
// counting them when either would be passed. With 32 MiB per address, 31 MiB already counted and 2
// MiB more are refused, while 1 MiB more is accepted.
bool Net_CManager::m_fn_bChargeInflation(const std::string& _strAddress, std::int64_t _iBytes)
{
    const std::uint32_t uiNow = Plat_fnGetTimeMs();
    // The unsigned difference stays right when the millisecond clock wraps round to 0. A window
    // begins with the first charge after the last one ran out, not at fixed times.
    if (uiNow - m_uiInflateWindowMs >= m_oLimits.m_uiInflateWindowMs)
    {
        m_uiInflateWindowMs = uiNow;
        m_iInflatedInWindow = 0;
        m_oInflatedByAddress.clear();
    }
    const std::int64_t iBytes = std::max<std::int64_t>(_iBytes, 0);
    // The reference must be taken after the map is cleared above, or it would point to a removed
    // entry.
    std::int64_t& riByAddress = m_oInflatedByAddress[_strAddress];
    // The tests for more than 0 let the first block of a window through even when it is larger
    // than the whole budget. Otherwise a budget set below the size of one block would refuse that
    // block in every window.
    if ((m_iInflatedInWindow > 0 && m_iInflatedInWindow + iBytes > m_oLimits.m_iInflateBytesPerSecondTotal) ||
        (riByAddress > 0 && riByAddress + iBytes > m_oLimits.m_iInflateBytesPerSecondPerAddress))
        return false;
    m_iInflatedInWindow += iBytes;
    riByAddress += iBytes;
    return true;
}

// Only answers the question; the totals change in m_fn_vRecordFolderFile. Reaching a quota exactly
// is allowed. With a folder quota of 1024 MiB and 1000 MiB held, a file of 30 MiB fits if it
// replaces one of 10 MiB (1020), but not under a new name (1030).
bool Net_CManager::m_fn_bFitsFolderQuota(const std::string& _strAddress, const std::string& _strName,
                                         std::int64_t _iBytes, std::string& _rstrWhy) const
{
    // A file that takes the place of one a peer sent gives that one's bytes back.
    std::int64_t iReplaced = 0;
    std::int64_t iReplacedFromAddress = 0;
    if (auto oFound = m_oFolderFiles.find(_strName); oFound != m_oFolderFiles.end())
    {
        iReplaced = oFound->second.m_iBytes;
        // The folder gets the replaced bytes back whoever sent them, but the address only when it
        // sent them itself: replacing another peer's file counts in full against the new sender.
        if (oFound->second.m_strAddress == _strAddress)
            iReplacedFromAddress = iReplaced;
    }
    if (m_iFolderBytes - iReplaced + _iBytes > m_oLimits.m_iFileQuotaFolder)
    {
        _rstrWhy = Basic_fnFormatStd("the receive folder's quota of %lld bytes",
                                     static_cast<long long>(m_oLimits.m_iFileQuotaFolder));
        return false;
    }
    // An address with no entry has nothing in the folder and counts as 0.
    const auto oAddress = m_oFolderBytesByAddress.find(_strAddress);
    const std::int64_t iFromAddress = oAddress != m_oFolderBytesByAddress.end() ? oAddress->second : 0;
    if (iFromAddress - iReplacedFromAddress + _iBytes > m_oLimits.m_iFileQuotaPerAddress)
    {
        _rstrWhy = Basic_fnFormatStd("the quota of %lld bytes of the address %s",
                                     static_cast<long long>(m_oLimits.m_iFileQuotaPerAddress), _strAddress.c_str());
        return false;
    }
    return true;
}

// Moves the name's bytes from its former sender to the new one. If one address sent 10 bytes under
// a name and another replaces them with 30, the first loses 10, the second gains 30 and the folder
// grows by 20.
void Net_CManager::m_fn_vRecordFolderFile(const std::string& _strAddress, const std::string& _strName,
                                          std::int64_t _iBytes)
{
    SFolderFile& roFile = m_oFolderFiles[_strName];
    // A name recorded for the first time has neither bytes nor address, so there is nothing to
    // take back.
    if (roFile.m_iBytes > 0 || !roFile.m_strAddress.empty())
    {
        m_iFolderBytes -= roFile.m_iBytes;
        // This must use the former sender's address, so it comes before the entry is overwritten.
        // An address left with nothing is erased, which keeps the map from growing with every
        // address that ever sent a file.
        if ((m_oFolderBytesByAddress[roFile.m_strAddress] -= roFile.m_iBytes) <= 0)
            m_oFolderBytesByAddress.erase(roFile.m_strAddress);
    }
    roFile.m_iBytes = _iBytes;
    roFile.m_strAddress = _strAddress;
    m_iFolderBytes += _iBytes;
    m_oFolderBytesByAddress[_strAddress] += _iBytes;
}

// Applies the limit of the one connection, then the limit of all remote ones together. Either may
// close the sender itself, so a caller must not take it to be still connected afterwards. Local
// connections are not limited here.
void Net_CManager::m_fn_vCheckUnsentBytes(Net_CClient* _poSender)
{
    if (_poSender == nullptr || _poSender->m_fn_iGetType() != Net_eType_TCPClient)
        return;
    const auto fnUnsent = [](const Net_CClient* _poClient) {
        return static_cast<std::int64_t>(_poClient->m_fn_iGetPendingLength());
    };
    if (fnUnsent(_poSender) > m_oLimits.m_iUnsentBytesPerConnection)
    {
        _poSender->m_fn_vCloseForPeer(NET_CLOSE_OVER_LIMIT,
                                      Basic_fnFormat("does not read what it is sent: %lld bytes wait for it (at most %lld)",
                                                     static_cast<long long>(fnUnsent(_poSender)),
                                                     static_cast<long long>(m_oLimits.m_iUnsentBytesPerConnection)));
        // The sender has just been closed for its own backlog; the shared total is looked at when
        // a connection next queues bytes.
        return;
    }
    std::vector<Net_CClient*> apoPeers = m_fn_apoRemoteConnections();
    std::int64_t iTotal = 0;
    for (const Net_CClient* poPeer : apoPeers)
        iTotal += fnUnsent(poPeer);
    if (iTotal > m_oLimits.m_iUnsentBytesTotal)
        m_fn_vCloseHeaviestPeers(std::move(apoPeers), iTotal, m_oLimits.m_iUnsentBytesTotal, fnUnsent,
                                 "does not read what it is sent: %lld bytes wait for it while all peers wait for "
                                 "more than %lld");
}

// Gives a copy, so closing or unregistering connections does not disturb a caller's loop. Objects
// handed to m_fn_vDestroyLater are no longer in the table and do not appear. The cast relies on
// every object of this type being a Net_CClient.
std::vector<Net_CClient*> Net_CManager::m_fn_apoRemoteConnections() const
{
    std::vector<Net_CClient*> apoConnections;
    for (Net_CNetwork* poObject : m_apoObjects)
        if (poObject != nullptr && poObject->m_fn_iGetType() == Net_eType_TCPClient)
            apoConnections.push_back(static_cast<Net_CClient*>(poObject));
    return apoConnections;
}

void Net_CManager::m_fn_vCheckTimes()
{
    const std::uint32_t uiNow = Plat_fnGetTimeMs();
    // Pumping may happen far more often than the check is needed. The unsigned difference holds
    // across the clock's wrap: from 0xFFFFFFF0 to 0x0000000A it gives 26 ms, so the check runs.
    if (uiNow - m_uiLastTimeCheckMs < g_uiTimeCheckPeriodMs)
        return;
    m_uiLastTimeCheckMs = uiNow;
    // A connection closed here stays alive until the next flush: the list holds no dangling
    // pointer while it is walked.
    for (Net_CClient* poConnection : m_fn_apoRemoteConnections())
        poConnection->m_fn_vCheckTimes(uiNow);
}

Net_CNetwork* Net_CManager::m_fn_poFind(int _iType, std::uint16_t _usPort) const
{
    for (Net_CNetwork* poObject : m_apoObjects)
        if (poObject != nullptr && poObject->m_fn_iGetType() == _iType && poObject->m_fn_usGetPort() == _usPort)
            return poObject;
    return nullptr;
}

// A handle is what to keep when an object may be gone by the time it is needed: the lookup then
// gives null instead of a dangling pointer. 0 is the handle of an object that is not registered.
Net_CNetwork* Net_CManager::m_fn_poFindHandle(std::int32_t _iHandle) const
{
    if (_iHandle <= 0)
        return nullptr;
    auto oFound = m_oHandles.find(_iHandle);
    return oFound != m_oHandles.end() ? oFound->second : nullptr;
}

std::int32_t Net_CManager::m_fn_iNewHandle()
{
    // Handles are not reused while the sequence lasts; after two thousand million of them it
    // starts again, skipping the objects' handles still in use.
    for (;;)
    {
        const std::int32_t iHandle = m_iNextHandle;
        // The wrap is made by hand because adding 1 to INT_MAX would overflow a signed integer. It
        // goes to 1, which leaves 0 free to mean no handle.
        m_iNextHandle = iHandle == INT_MAX ? 1 : iHandle + 1;
        if (m_oHandles.count(iHandle) == 0)
            return iHandle;
    }
}

bool Net_CManager::m_fn_bSelect(Plat_tdSocket _iSocket, std::uint32_t _uiEvents)
{
    return m_oPump.m_fn_bSelect(_iSocket, _uiEvents);
}

void Net_CManager::m_fn_vPumpSocketEvents(int _iWaitMs)
{
    // No network handler runs while the assertion box is open; the events stay with the
    // sockets until the next call.
    if (Assert_iBoxCount > 0)
        return;
    m_oPump.m_fn_iPump(_iWaitMs);
    // Runs after the events, so that what was already waiting in the sockets is handled before a
    // peer is judged late. While the assertion box is open this is skipped as well, and no peer is
    // closed for its time.
    m_fn_vCheckTimes();
}

// The pump knows only a plain function and a context pointer; the context is the manager given in
// the constructor.
void Net_CManager::s_fn_vOnSocketEvent(void* _pContext, Plat_tdSocket _iSocket, std::uint32_t _uiEventWord)
{
    static_cast<Net_CManager*>(_pContext)->m_fn_vDispatchSocketEvent(_iSocket, _uiEventWord);
}

void Net_CManager::m_fn_vDispatchSocketEvent(Plat_tdSocket _iSocket, std::uint32_t _uiEventWord)
{
    // Several objects may share a socket (a datagram client answering through its server's
    // socket); each gets the event. Handlers may register and unregister objects: the table
    // is read again at every step.
    for (std::size_t i = 0; i < m_apoObjects.size(); ++i)
    {
        // The pointer is not used again after the handler returns, as the handler may have
        // unregistered the object.
        Net_CNetwork* poObject = m_apoObjects[i];
        if (poObject != nullptr && poObject->m_fn_iGetSocket() == _iSocket)
            poObject->m_fn_vOnSocketEvent(_iSocket, _uiEventWord);
    }
}

// Does the deferred work in order: local bytes, closes, then destruction. Destruction comes last,
// so an object that its own close puts on the delete list goes in the same flush. No caller
// further up the stack may still be using an object that waits on that list.
void Net_CManager::m_fn_vFlush()
{
    if (m_bLocalFlushRequested)
    {
        // Cleared before the loop: a handler that answers over a local connection while its
        // message is being delivered asks for a flush again, and clearing afterwards would lose
        // that request.
        m_bLocalFlushRequested = false;
        for (std::size_t i = 0; i < m_apoObjects.size(); ++i)
        {
            Net_CNetwork* poObject = m_apoObjects[i];
            if (poObject != nullptr && poObject->m_fn_iGetType() == Net_eType_LocalClient)
                static_cast<Net_CClient*>(poObject)->m_fn_vSendPending(1);
        }
    }
    if (m_oCloseList.m_fn_iGetNumClients() > 0)
        for (Net_CNetwork* poObject : m_oCloseList.m_fn_apoTakeAll())
            poObject->m_fn_vClose(0);
    if (m_oDeleteList.m_fn_iGetNumClients() > 0)
        m_oDeleteList.m_fn_vDeleteAll();
}

// The object stays in the table, and so can still be found and get events, until the flush
// destroys it; m_fn_vDestroyLater takes it out at once.
bool Net_CManager::m_fn_bAddToDeleteList(Net_CNetwork* _poObject)
{
    return _poObject != nullptr && m_oDeleteList.m_fn_bAdd(_poObject);
}

bool Net_CManager::m_fn_bAddToCloseList(Net_CNetwork* _poObject)
{
    return _poObject != nullptr && m_oCloseList.m_fn_bAdd(_poObject);
}

void Net_CManager::m_fn_vDestroyLater(Net_CNetwork* _poObject)
{
    if (_poObject == nullptr)
        return;
    // From here no handle, port or socket event leads to the object, though it lives until the
    // next flush. It also leaves the close list, so that the flush destroys it without calling its
    // close.
    m_fn_vUnregister(_poObject);
    m_oCloseList.m_fn_bRemove(_poObject);
    m_fn_bAddToDeleteList(_poObject);
}

// Calls add up to one block, which m_fn_vCompress makes of everything gathered. The size is
// checked there and not here.
void Net_CManager::m_fn_vAppendToCompressionBuffer(const std::uint8_t* _pucBytes, int _iLength)
{
    if (_pucBytes == nullptr || _iLength <= 0)
        return;
    m_aucPending.insert(m_aucPending.end(), _pucBytes, _pucBytes + _iLength);
}

// Leaves the finished block in m_aucBlock and its length in m_iBlockLength, where 0 means that
// there is none. The gathered bytes are dropped in every case, so a failed block is not tried
// again with the next one.
void Net_CManager::m_fn_vCompress()
{
    const std::size_t uiPending = m_aucPending.size();
    m_iBlockLength = 0;
    if (!VZ_CHECK(uiPending <= static_cast<std::size_t>(NET_COMPRESSED_DATA_MAX), "error : too much to send") ||
        !m_bDeflateReady)
    {
        m_aucPending.clear();
        return;
    }
    // Incompressible data comes out slightly larger than it went in. The room for zlib's upper
    // bound lets a single deflate call finish the stream, and the header's 10 bytes are added to
    // it. Growing comes before the output pointer is taken, since it may move the buffer.
    const std::size_t uiBound = deflateBound(&m_oDeflate, static_cast<uLong>(uiPending));
    fnGrowByDoubling(m_aucBlock, std::max(2 * uiPending, uiBound + NET_COMPRESSED_HEADER_SIZE));

    m_oDeflate.next_in = m_aucPending.data();
    m_oDeflate.avail_in = static_cast<uInt>(uiPending);
    m_oDeflate.next_out = m_aucBlock.data() + NET_COMPRESSED_HEADER_SIZE;
    m_oDeflate.avail_out = static_cast<uInt>(m_aucBlock.size() - NET_COMPRESSED_HEADER_SIZE);
    const int iError = deflate(&m_oDeflate, Z_FINISH);
    if (VZ_CHECK(iError == Z_STREAM_END, "Compression error"))
    {
        // The length includes the header: 500 bytes that deflate to 200 give a block length of 210
        // and a data length of 500. The header is written last because the length is only known
        // now. total_out counts this block alone thanks to the reset after each one.
        m_iBlockLength = static_cast<int>(m_oDeflate.total_out) + NET_COMPRESSED_HEADER_SIZE;
        Plat_fnWriteU16(m_aucBlock.data(), NET_COMPRESSED_BLOCK_WORD);
        Plat_fnWriteI32(m_aucBlock.data() + 2, m_iBlockLength);
        Plat_fnWriteI32(m_aucBlock.data() + 6, static_cast<std::int32_t>(uiPending));
        VZ_ASSERT(m_iBlockLength < 1024 * 1024, "error : too much to send");
    }
    m_aucPending.clear();
    // Each block is a stream of its own.
    const int iReset = deflateReset(&m_oDeflate);
    VZ_ASSERT(iReset == Z_OK, "Compression error: reset error");
}

// The data goes to m_aucBlock, the buffer that m_fn_vCompress also writes, so it must be used or
// copied before the next call of either. On failure the length is 0.
bool Net_CManager::m_fn_bDecompress(const std::uint8_t* _pucBlock, int _iAvailable)
{
    m_iBlockLength = 0;
    if (!VZ_CHECK(_pucBlock != nullptr && _iAvailable >= NET_COMPRESSED_HEADER_SIZE &&
                      Plat_fnReadU16(_pucBlock) == NET_COMPRESSED_BLOCK_WORD,
                  "Decompression error: not a compressed block") ||
        !m_bInflateReady)
        return false;
    // The check above guarantees the 10 header bytes these reads need. The block may be shorter
    // than what is available: the bytes after it belong to the next frame and are left alone.
    const std::int32_t iBlockLength = Plat_fnReadI32(_pucBlock + 2);
    const std::int32_t iDataLength = Plat_fnReadI32(_pucBlock + 6);
    // Both lengths are the sender's word: checked before anything is allocated.
    if (!VZ_CHECK(iBlockLength >= NET_COMPRESSED_HEADER_SIZE && iBlockLength <= _iAvailable,
                  Basic_fnFormat("Decompression error: block of %d bytes in %d", iBlockLength, _iAvailable)) ||
        !VZ_CHECK(iDataLength >= 0 && iDataLength <= NET_COMPRESSED_DATA_MAX,
                  Basic_fnFormat("Decompression error: %d bytes announced", iDataLength)))
        return false;

    // A block that lies in the block buffer itself is moved out of the way of the output.
    std::vector<std::uint8_t> aucOwnBlock;
    if (_pucBlock >= m_aucBlock.data() && _pucBlock < m_aucBlock.data() + m_aucBlock.size())
    {
        aucOwnBlock.assign(_pucBlock, _pucBlock + iBlockLength);
        _pucBlock = aucOwnBlock.data();
    }
    // Growing may move the buffer, which would leave a block pointer into it dangling; the copy
    // above has to come first.
    fnGrowByDoubling(m_aucBlock, static_cast<std::size_t>(iDataLength));

    // zlib takes a non-const input pointer but does not write through it.
    m_oInflate.next_in = const_cast<std::uint8_t*>(_pucBlock + NET_COMPRESSED_HEADER_SIZE);
    m_oInflate.avail_in = static_cast<uInt>(iBlockLength - NET_COMPRESSED_HEADER_SIZE);
    m_oInflate.next_out = m_aucBlock.data();
    // The room given is the announced length, not the buffer's size. A block announcing 500 bytes
    // whose stream holds 600 stops at 500 without Z_STREAM_END and fails; one that holds 400 ends
    // properly but fails the comparison with total_out.
    m_oInflate.avail_out = static_cast<uInt>(iDataLength);
    const int iError = inflate(&m_oInflate, Z_FINISH);
    bool bOk = true;
    if (iError != Z_STREAM_END)
    {
        Log_fnWriteLine("zlib error = %i\n", iError);
        VZ_REPORT("err==Z_STREAM_END", "Decompression error");
        bOk = false;
    }
    else if (!VZ_CHECK(static_cast<uLong>(iDataLength) == m_oInflate.total_out, "Decompression error"))
        bOk = false;
    if (bOk)
        m_iBlockLength = iDataLength;
    // Reset after a failure too, so that the next block starts clean.
    const int iReset = inflateReset(&m_oInflate);
    VZ_ASSERT(iReset == Z_OK, "Compression error: reset error");
    return bOk;
}

// Objects without a socket, such as local connections, are left out of the sum.
int Net_CManager::m_fn_iSumCounter(Net_ECounter _eCounter) const
{
    int iSum = 0;
    for (const Net_CNetwork* poObject : m_apoObjects)
        if (poObject != nullptr && poObject->m_fn_iGetSocket() != PLAT_INVALID_SOCKET)
            iSum += poObject->m_fn_iGetCounter(_eCounter);
    return iSum;
}

void Net_CManager::m_fn_vSetReceiveFolder(const char* _szFolder)
{
    // Null is stored as an empty name, because a std::string may not be built from a null pointer.
    m_strReceiveFolder = _szFolder != nullptr ? _szFolder : "";
}

// Includes the two lists because m_fn_vDestroyLater takes an object out of the table while it
// still lives. An object put on a list by the other calls is still in the table and can appear
// twice, so callers must be able to handle a repeat.
std::vector<Net_CNetwork*> Net_CManager::m_fn_apoAllObjects() const
{
    std::vector<Net_CNetwork*> apoObjects;
    for (Net_CNetwork* poObject : m_apoObjects)
        if (poObject != nullptr)
            apoObjects.push_back(poObject);
    for (const Net_CClientList* poList : {&m_oCloseList, &m_oDeleteList})
        for (int i = 0; i < poList->m_fn_iGetNumClients(); ++i)
            apoObjects.push_back(poList->m_fn_poGetClient(i));
    return apoObjects;
}

// Reaches the objects waiting to be closed too: their close can still post a "Disconnect" event,
// which must not go to a component that is gone.
void Net_CManager::m_fn_vForgetReceiver(Net_CMessageReceiver* _poReceiver)
{
    for (Net_CNetwork* poObject : m_fn_apoAllObjects())
        poObject->m_fn_vForget(_poReceiver, nullptr);
}

// The constructor watches receivers only, so whoever destroys a sender has to call this first.
void Net_CManager::m_fn_vForgetSender(Net_CCurrentSender* _poSender)
{
    for (Net_CNetwork* poObject : m_fn_apoAllObjects())
        poObject->m_fn_vForget(nullptr, _poSender);
}
