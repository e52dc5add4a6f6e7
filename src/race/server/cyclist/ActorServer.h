// ActorServer: the sending end of the in-race packets. The race object is one: it listens on
// the server port, admits the clients whose login the accept operation takes (answering each
// with the reply text), and sends every packet as one compressed block, serving its clients
// in turn: each send tick goes to one client. A server built without network manager opens no
// socket and never has a client.
#pragma once

#include "core/memory/MemBlock.h"
#include "core/net/ClientList.h"
#include "race/common/ActorBase.h"

class NetActor;
class Net_CUDPClient;

class ActorServer : public ActorBase
{
public:
    static constexpr int s_iMemoryBlockSize = 1024 * 1024;

    // The server port serves only clients of other programs: a server that expects none (its
    // race's only client is in this program) opens no socket and leaves the port free.
    ActorServer(Net_CManager* _poNetManager, std::uint16_t _usServerPort = s_usDefaultServerPort,
                std::uint16_t _usClientPort = s_usDefaultClientPort, bool _bRemoteClients = true);
    // Destroys the clients, then closes the socket.
    ~ActorServer() override;

    // Whether a login text is admitted, and the client id it gets. The base admits every login
    // with ids 1, 2, 3, ...
    virtual bool m_fn_bAcceptLogin(const char* _szLogin, int _iReserved, const char* _szAddress, int _iPort,
                                   int* _piClientID);
    virtual void m_fn_vOnClientAccepted(int _iClientID);
    virtual void m_fn_vOnClientDeleted(int _iClientID);

    // Keep-alives are logged, accepted logins answered; everything else is logged as refused.
    int m_fn_iOnReceive(const char* _szAddress, int _iPort, const std::uint8_t* _pucBytes, int _iLength) override;
    // Nothing: a silent client is never dropped.
    void m_fn_vUpdateTimer(float _fElapsed) override;

    int m_fn_iGetNumClients() const { return m_oClients.m_fn_iGetNumClients(); }
    // The client at a list position (0: the one accepted last), or null.
    Net_CUDPClient* m_fn_poGetClient(int _iIndex) const;
    // Writes one packet, stamped with the race time, into one compressed block and sends it to
    // the client whose turn it is; nothing (not even a write) without clients. The last packet
    // of a send tick advances the turn.
    void m_fn_vSendPacket(NetActor* _poPacket, float _fRaceTime, bool _bAdvance);

    // Whether the server port is bound: clients of other programs can reach the race.
    bool m_fn_bListens() const { return m_bListens; }
    // Whether clients of other programs may come (a network game's race).
    bool m_fn_bServesRemoteClients() const { return m_bRemoteClients; }

    int m_fn_iGetNumLogins() const { return m_iNumLogins; }
    int m_fn_iGetClientCursor() const { return m_iCursor; }
    int m_fn_iGetNumPacketsSent() const { return m_iNumPacketsSent; }

private:
    int m_iSpare = 0;
    bool m_bListens = false;
    bool m_bRemoteClients = false;
    int m_iNumLogins = 0;
    int m_iLastClientID = 0;
    Net_CClientList m_oClients;
    int m_iCursor = 0;
    Mem_CBlock m_oMemoryBlock;
    int m_iNumPacketsSent = 0;
};
