// Net_CNetwork, the base of every network object (stream connections, servers, datagram
// objects): its owner, socket, port, counters, the client lists that hold it and the script
// handle by which natives and events name it.
#pragma once

#include "core/net/NetHolders.h"
#include "platform/Socket.h"

#include <cstdint>
#include <string>
#include <vector>

class Net_CCurrentSender;
class Net_CManager;
class Net_CMessage;
class Net_CMessageReceiver;

// The object types, as the manager finds servers by type and port.
enum Net_EType
{
    Net_eType_None = 0,
    Net_eType_TCPClient = 1,
    Net_eType_TCPServer = 2,
    Net_eType_UDPClient = 3,
    Net_eType_UDPServer = 4,
    Net_eType_LocalClient = 5,
    Net_eType_LocalServer = 6,
};

// The counters every object keeps, in this order.
enum Net_ECounter
{
    Net_eCounter_BytesSent = 0,
    Net_eCounter_BytesReceived,
    Net_eCounter_PeriodBytesSent,
    Net_eCounter_PeriodBytesReceived,
    Net_eCounter_MessagesSent,
    Net_eCounter_MessagesReceived,
    Net_eCounter_PeriodMessagesSent,
    Net_eCounter_PeriodMessagesReceived,
    Net_eCounter_Connections,
    Net_eCounter_Disconnections,
    Net_eCounter_Errors,
    Net_eCounter_Count,
};

// The client lists one object can belong to at once.
constexpr int NET_MAX_CLIENTLISTS = 8;
// Messages leave an object through a buffer of this size, so they must be shorter.
constexpr int NET_SEND_BUFFER_SIZE = 2048;

// The dotted form "%d.%d.%d.%d" of an address, in a buffer of NET_ADDRESS_TEXT_SIZE.
constexpr int NET_ADDRESS_TEXT_SIZE = 16;
void Net_fnFormatAddress(std::uint32_t _uiAddress, char* _szBuffer);
// The run-log line of a socket failure: "(NET) Error %d : %s".
void Net_fnLogError(int _iError, const char* _szText);
// Whether a received message can be handed to scripts: it has a name, a string.
bool Net_fnIsNamedMessage(const Net_CMessage& _roMessage);
// A peer's text as a log line may hold it: at most _iMaxLength bytes (then "..."), every
// control character as '?'.
std::string Net_fnPrintable(const char* _szText, int _iMaxLength);

class Net_CNetwork
{
public:
    // Registers with the manager, which gives the object its handle.
    Net_CNetwork(Net_COwner* _poManager, Net_EType _eType);
    // Every client list that holds the object forgets it; the manager forgets it too.
    virtual ~Net_CNetwork();
    Net_CNetwork(const Net_CNetwork&) = delete;
    Net_CNetwork& operator=(const Net_CNetwork&) = delete;

    // The close operation; the base does nothing.
    virtual void m_fn_vClose(int _iReason);
    // Sends bytes as the object sends them; the base sends nothing and returns the length.
    virtual int m_fn_iSendData(const std::uint8_t* _pucBytes, int _iLength);
    // A socket event for the object's socket; the base ignores it.
    virtual void m_fn_vOnSocketEvent(Plat_tdSocket _iSocket, std::uint32_t _uiEventWord);

    // A component or script library that goes away: an object that posts to it lets it go
    // (null arguments are not concerned).
    virtual void m_fn_vForget(Net_CMessageReceiver* _poReceiver, Net_CCurrentSender* _poSender);

    // Writes the message into the object's send buffer and sends it: a message that does not
    // fit NET_SEND_BUFFER_SIZE leaves as 0 bytes. The result is m_fn_iSendData's.
    int m_fn_iSendMessage(Net_CMessage* _poMessage);

    void m_fn_vSetId(int _iId) { m_iId = _iId; }
    int m_fn_iGetId() const { return m_iId; }
    Plat_tdSocket m_fn_iGetSocket() const { return m_iSocket; }
    int m_fn_iGetType() const { return m_eType; }
    std::uint16_t m_fn_usGetPort() const { return m_usPort; }
    Net_COwner* m_fn_poGetManager() const { return m_poManager; }
    // The object's script handle; 0 once the manager has let it go.
    std::int32_t m_fn_iGetHandle() const { return m_iHandle; }
    // The length of the last message written by m_fn_iSendMessage.
    int m_fn_iGetLastMessageLength() const { return m_iLastMessageLength; }

    // Marks the object to be closed at the manager's next flush (once).
    void m_fn_vRequestClose();
    bool m_fn_bIsCloseRequested() const { return m_bCloseRequested; }

    // The client lists that hold the object. Adding fails (after a report) when the object is
    // in NET_MAX_CLIENTLISTS lists already.
    bool m_fn_bAddParentList(Net_CParentList* _poList);
    // Forgets the list; returns the position it had, or the count when it was not there.
    int m_fn_iRemoveParentList(Net_CParentList* _poList);
    int m_fn_iGetNumParentLists() const { return m_iNumClientLists; }

    // The counters: the totals, and for the period counters the growth since that getter's
    // previous call.
    int m_fn_iGetBytesSent() const { return m_aiCounters[Net_eCounter_BytesSent]; }
    int m_fn_iGetBytesReceived() const { return m_aiCounters[Net_eCounter_BytesReceived]; }
    int m_fn_iGetPeriodBytesSent() { return m_fn_iTakePeriod(Net_eCounter_PeriodBytesSent); }
    int m_fn_iGetPeriodBytesReceived() { return m_fn_iTakePeriod(Net_eCounter_PeriodBytesReceived); }
    int m_fn_iGetMessagesSent() const { return m_aiCounters[Net_eCounter_MessagesSent]; }
    int m_fn_iGetMessagesReceived() const { return m_aiCounters[Net_eCounter_MessagesReceived]; }
    int m_fn_iGetPeriodMessagesSent() { return m_fn_iTakePeriod(Net_eCounter_PeriodMessagesSent); }
    int m_fn_iGetPeriodMessagesReceived() { return m_fn_iTakePeriod(Net_eCounter_PeriodMessagesReceived); }
    int m_fn_iGetConnections() const { return m_aiCounters[Net_eCounter_Connections]; }
    int m_fn_iGetDisconnections() const { return m_aiCounters[Net_eCounter_Disconnections]; }
    int m_fn_iGetErrors() const { return m_aiCounters[Net_eCounter_Errors]; }
    // A counter's value as it stands (for the period counters: what the period has gathered).
    int m_fn_iGetCounter(Net_ECounter _eCounter) const { return m_aiCounters[_eCounter]; }

    void m_fn_vDisable() { m_bEnabled = false; }
    void m_fn_vEnable() { m_bEnabled = true; }
    bool m_fn_bIsEnabled() const { return m_bEnabled; }

protected:
    // Adds to a counter; the byte and message counters move with their period counters.
    void m_fn_vCountBytesSent(int _iBytes);
    void m_fn_vCountBytesReceived(int _iBytes);
    void m_fn_vCountMessageSent();
    void m_fn_vCountMessageReceived();
    void m_fn_vCount(Net_ECounter _eCounter, int _iAmount = 1) { m_aiCounters[_eCounter] += _iAmount; }

    Net_COwner* m_poManager;
    Net_EType m_eType;
    std::uint16_t m_usPort = 0;
    Plat_tdSocket m_iSocket = PLAT_INVALID_SOCKET;

private:
    friend class Net_CManager;

    int m_fn_iTakePeriod(Net_ECounter _eCounter);

    std::vector<std::uint8_t> m_aucSendBuffer;
    int m_iLastMessageLength = 0;
    bool m_bCloseRequested = false;
    int m_iId = 0;
    std::int32_t m_iHandle = 0;
    // The manager owns the object (Net_CManager::m_fn_vAdopt).
    bool m_bAdopted = false;
    Net_CParentList* m_apoClientLists[NET_MAX_CLIENTLISTS] = {};
    int m_iNumClientLists = 0;
    bool m_bEnabled = true;
    int m_aiCounters[Net_eCounter_Count] = {};
};
