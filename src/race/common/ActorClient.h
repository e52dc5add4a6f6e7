// ActorClient: the receiving end of the in-race packets (the 3D race client derives from it).
// It sends its login to the race server every second until the server answers with the reply
// text, then keeps the association alive every 15 s and hands every packet received, inflated
// when it came as a compressed block, to m_fn_vOnPacketReceived.
#pragma once

#include "race/common/ActorBase.h"

#include <cstdint>

class Net_CUDPClient;

class ActorClient : public ActorBase
{
public:
    static constexpr int s_iMaxLoginLength = 255;
    static constexpr float s_fKeepAlivePeriod = 15.0f;
    static constexpr float s_fLoginResendPeriod = 1.0f;
    static constexpr char s_szKeepAlive[] = "KeepAlive";
    static constexpr int s_iKeepAliveLength = 9;

    ActorClient(Net_CManager* _poNetManager, std::uint16_t _usServerPort = s_usDefaultServerPort,
                std::uint16_t _usClientPort = s_usDefaultClientPort);
    ~ActorClient() override;

    // Starts the handshake with the race server at an address: binds the client port, sends
    // the login (at most 255 characters and its zero byte) and resends it every second.
    void m_fn_vStartHandshake(const char* _szAddress, const char* _szLogin);
    // A race server in the same process: connected at once, without network traffic.
    void m_fn_vConnectLocally();

    int m_fn_iOnReceive(const char* _szAddress, int _iPort, const std::uint8_t* _pucBytes, int _iLength) override;
    // Keep-alive countdown and login resend.
    void m_fn_vUpdateTimer(float _fElapsed) override;
    // One packet in its wire form (its first word is its id).
    virtual void m_fn_vOnPacketReceived(int _iPacketID, const std::uint8_t* _pucBytes, int _iLength) = 0;

    bool m_fn_bIsStopped() const { return m_bStopped != 0; }
    bool m_fn_bIsHandshaking() const { return m_bHandshaking != 0; }
    bool m_fn_bIsConnected() const { return m_bConnected != 0; }
    int m_fn_iGetNumLoginSends() const { return m_iNumLoginSends; }
    int m_fn_iGetLastPacketID() const { return m_iLastPacketID; }
    Net_CUDPClient* m_fn_poGetUDPClient() const { return m_poUDPClient; }

private:
    void m_fn_vSendLogin();

    int m_iNumLoginSends = 0;
    int m_iLastPacketID = -1;
    float m_fLoginAccumulator = 0.0f;
    float m_fLoginResendPeriod = s_fLoginResendPeriod;
    std::int16_t m_iLoginLength = 0;
    char m_szLogin[s_iMaxLoginLength + 1] = {};
    int m_bStopped = 1;
    int m_bHandshaking = 1;
    int m_bConnected = 0;
    float m_fKeepAliveCountdown = s_fKeepAlivePeriod;
    Net_CUDPClient* m_poUDPClient;
    // The server's address as the handshake resolved it: datagrams from anywhere else are
    // not the server's and are ignored.
    std::uint32_t m_uiServerAddress = 0;
};
