// ActorServer: the sending side of the in-race packets, as the race object sees it. This
// headless form opens no socket and has no transport: it keeps the client count (which tests
// set), writes a packet only when a client is there, serves the clients in turn, and leaves
// the login check and the client notices to the race. The UDP transport replaces it.
#pragma once

class NetActor;
class Net_CManager;

class ActorServer
{
public:
    explicit ActorServer(Net_CManager* _poNetManager);
    virtual ~ActorServer() = default;
    ActorServer(const ActorServer&) = delete;
    ActorServer& operator=(const ActorServer&) = delete;

    // Whether a login text is admitted, and the client id it gets. The base admits every login
    // with ids 1, 2, 3, ...
    virtual bool m_fn_bAcceptLogin(const char* _szLogin, int _iReserved, const char* _szAddress, int _iPort,
                                   int* _piClientID);
    virtual void m_fn_vOnClientAccepted(int _iClientID);
    virtual void m_fn_vOnClientDeleted(int _iClientID);
    // The per-frame work of the sender.
    virtual void m_fn_vUpdateTimer(float _fElapsed);

    int m_fn_iGetNumClients() const { return m_iNumClients; }
    // Sends one packet, stamped with the race time, to the client whose turn it is; nothing
    // (not even a write) without clients. The last packet of a send tick advances the turn.
    void m_fn_vSendPacket(NetActor* _poPacket, float _fRaceTime, bool _bAdvance);

    void m_fn_vSetPort(int _iPort) { m_iPort = _iPort; }
    int m_fn_iGetPort() const { return m_iPort; }
    Net_CManager* m_fn_poGetNetManager() const { return m_poNetManager; }

    // Headless stand-ins for what the transport counts: the connected clients, and the
    // packets handed to the sender.
    void m_fn_vSetNumClients(int _iNumClients);
    int m_fn_iGetNumPacketsSent() const { return m_iNumPacketsSent; }
    int m_fn_iGetClientCursor() const { return m_iCursor; }

private:
    Net_CManager* m_poNetManager;
    int m_iPort = 0;
    int m_iNumClients = 0;
    int m_iLastClientID = 0;
    int m_iCursor = 0;
    int m_iNumPacketsSent = 0;
};
