// ActorBase: the common base of the two ends of the in-race packet transport, over the core
// library's datagram server. Every datagram goes to m_fn_iOnReceive; none is ever read as a
// network message. The server and client ports are construction values.
#pragma once

#include "core/net/UDPServer.h"

#include <cstdint>
#include <memory>

// A network manager of its own for an actor built without one (a race that nobody watches
// over the network): the datagram base needs an owner, and such an actor opens no socket.
struct ActorBase_SQuietManager
{
    explicit ActorBase_SQuietManager(Net_CManager* _poNetManager);
    ~ActorBase_SQuietManager();
    Net_CManager* m_fn_poGetEffective(Net_CManager* _poNetManager) const;

    std::unique_ptr<Net_CManager> m_poQuietManager;
};

class ActorBase : private ActorBase_SQuietManager, public Net_CUDPServer
{
public:
    static constexpr std::uint16_t s_usDefaultServerPort = 3033;
    static constexpr std::uint16_t s_usDefaultClientPort = 3034;
    // The server's answer to an accepted login: three characters and their zero byte.
    static constexpr int s_iReplyLength = 4;
    static constexpr char s_acReply[s_iReplyLength] = {'V', 'Z', 'R', '\0'};
    // A compressed block is longer than its 10-byte header and starts with the word -1.
    static bool s_fn_bIsCompressedBlock(const std::uint8_t* _pucBytes, int _iLength);

    ActorBase(Net_CManager* _poNetManager, std::uint16_t _usServerPort, std::uint16_t _usClientPort);
    ~ActorBase() override;

    // Every datagram goes to m_fn_iOnReceive, never to the message reading of the base.
    int m_fn_iOnDatagram(const char* _szAddress, int _iPort, const std::uint8_t* _pucBytes, int _iLength) final;
    // One datagram from its sender; 1 reports success to the datagram layer.
    virtual int m_fn_iOnReceive(const char* _szAddress, int _iPort, const std::uint8_t* _pucBytes, int _iLength) = 0;
    // The per-frame work, with the frame's time in seconds.
    virtual void m_fn_vUpdateTimer(float _fElapsed) = 0;

    // The network manager the actor was given: null when it works without network.
    Net_CManager* m_fn_poGetNetManager() const { return m_poNetManager; }
    std::uint16_t m_fn_usGetServerPort() const { return m_usServerPort; }
    std::uint16_t m_fn_usGetClientPort() const { return m_usClientPort; }

protected:
    Net_CManager* m_poNetManager;
    std::uint16_t m_usServerPort;
    std::uint16_t m_usClientPort;
    int m_iReplyLength = s_iReplyLength;
    char m_acReply[s_iReplyLength];
};
