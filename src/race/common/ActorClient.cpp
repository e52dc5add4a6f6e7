// The receiving end of the packet transport.
#include "race/common/ActorClient.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/net/NetManager.h"
#include "core/net/UDPClient.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cstring>

namespace {

// A datagram as printable text, cut to the login length.
void fnPrintable(const std::uint8_t* _pucBytes, int _iLength, char* _szOut, int _iCapacity)
{
    // Room is kept for the zero byte: a buffer of 16 shows at most 15 characters, and a length of
    // zero or less gives an empty text.
    const int iLength = std::clamp(_iLength, 0, _iCapacity - 1);
    for (int i = 0; i < iLength; ++i)
        _szOut[i] = _pucBytes[i] >= 32 && _pucBytes[i] < 127 ? static_cast<char>(_pucBytes[i]) : '.';
    _szOut[iLength] = '\0';
}

} // namespace

// The UDP client gets the base's m_poManager and not the argument, which can be null.
ActorClient::ActorClient(Net_CManager* _poNetManager, std::uint16_t _usServerPort, std::uint16_t _usClientPort)
    : ActorBase(_poNetManager, _usServerPort, _usClientPort), m_poUDPClient(new Net_CUDPClient(m_poManager))
{
}

// The UDP client is owned here. This body runs before the base destructors, so the client goes
// while the server object whose socket it was told to use still exists.
ActorClient::~ActorClient()
{
    delete m_poUDPClient;
}

// Sets by flags alone the state that an accepted handshake reaches: no port is bound, no
// destination set and no login sent.
void ActorClient::m_fn_vConnectLocally()
{
    m_bConnected = 1;
    m_bHandshaking = 0;
    m_bStopped = 0;
}

void ActorClient::m_fn_vStartHandshake(const char* _szAddress, const char* _szLogin)
{
    if (!m_poUDPClient)
    {
        VZ_REPORT("m_poUDPClient", "[ActorClient] No udp client !");
        return;
    }
    m_fn_iCreate(m_usClientPort);
    // Only the resends of the timer are counted; the first send at the end of this method is not.
    m_iNumLoginSends = 0;
    m_bHandshaking = 1;
    const char* szLogin = _szLogin ? _szLogin : "";
    // A longer login is cut to 255 characters. The length sent includes the zero byte, so a login
    // of 5 characters goes out as 6 bytes.
    const std::size_t uiLength = strnlen(szLogin, s_iMaxLoginLength);
    std::memcpy(m_szLogin, szLogin, uiLength);
    m_szLogin[uiLength] = '\0';
    m_iLoginLength = static_cast<std::int16_t>(uiLength + 1);
    m_bStopped = 0;
    m_bConnected = 0;
    m_poUDPClient->m_fn_iUseSocketOf(this);
    m_poUDPClient->m_fn_iSetDestination(_szAddress, m_usServerPort);
    // Read after the destination is set, because m_fn_iOnReceive compares each sender with this
    // address.
    m_uiServerAddress = m_poUDPClient->m_fn_uiGetDestinationAddress();
    m_fn_vSendLogin();
}

void ActorClient::m_fn_vSendLogin()
{
    m_poUDPClient->m_fn_iSendData(reinterpret_cast<const std::uint8_t*>(m_szLogin), m_iLoginLength);
}

void ActorClient::m_fn_vUpdateTimer(float _fElapsed)
{
    // The countdown also runs while unconnected and then restarts without sending, so the first
    // keep-alive can follow the connection by anything up to about 15 s.
    m_fKeepAliveCountdown -= _fElapsed;
    if (m_fKeepAliveCountdown < 0.0f)
    {
        m_fKeepAliveCountdown = s_fKeepAlivePeriod;
        if (m_bConnected)
            m_poUDPClient->m_fn_iSendData(reinterpret_cast<const std::uint8_t*>(s_szKeepAlive), s_iKeepAliveLength);
    }
    // The login is resent for as long as the server has not answered: it may start later.
    if (m_bHandshaking && !m_bStopped)
    {
        m_fLoginAccumulator += _fElapsed;
        // The accumulator restarts from zero and drops the excess: with frames of 0.3 s the fourth
        // one reaches 1.2 and resends, and the 0.2 is lost.
        if (m_fLoginAccumulator >= m_fLoginResendPeriod)
        {
            m_fLoginAccumulator = 0.0f;
            Log_fnPrintf("[ActorClient] Send pass '%s' to gameserver.\n", m_szLogin);
            m_fn_vSendLogin();
            ++m_iNumLoginSends;
        }
    }
}

int ActorClient::m_fn_iOnReceive(const char* _szAddress, int _iPort, const std::uint8_t* _pucBytes, int _iLength)
{
    if (m_bStopped)
        return 1;
    // Only the server the handshake went to speaks to this client.
    std::uint32_t uiSource = 0;
    // The address has to parse before it is compared, so a malformed sender is ignored too.
    if (!Plat_fnParseDottedAddress(_szAddress, &uiSource) || uiSource != m_uiServerAddress || _iPort != m_usServerPort)
    {
        Log_fnPrintf("[ActorClient] datagram from %s:%i ignored: not the race server\n", _szAddress, _iPort);
        return 1;
    }
    if (m_bHandshaking)
    {
        // Only the first four bytes are compared, so a longer datagram that begins with the reply
        // is accepted. Any other one leaves the handshake running and the login being resent, and
        // none reaches m_fn_vOnPacketReceived in this state.
        if (_iLength >= m_iReplyLength && std::memcmp(_pucBytes, m_acReply, static_cast<std::size_t>(m_iReplyLength)) == 0)
        {
            Log_fnPrintf("[ActorClient] Successfull handshake. \n");
            m_iNumLoginSends = 0;
            m_bHandshaking = 0;
            m_bConnected = 1;
        }
        else
        {
            char szReply[16];
            fnPrintable(_pucBytes, _iLength, szReply, sizeof(szReply));
            Log_fnPrintf("[ActorClient] Received wrong handshake reply (%s)\n", szReply);
        }
        return 1;
    }
    const std::uint8_t* pucPacket = _pucBytes;
    int iPacketLength = _iLength;
    // The 32-bit word at offset 2 must equal the length of the whole datagram, header included: a
    // block received as 200 bytes has to say 200.
    if (s_fn_bIsCompressedBlock(_pucBytes, _iLength))
    {
        // Only a whole block goes to the inflater, which checks the rest of the header.
        if (Plat_fnReadI32(_pucBytes + 2) != _iLength)
        {
            Log_fnPrintf("[ActorClient] UDP incomplete compressed packet:%d \n", _iLength);
            return 1;
        }
        if (!m_poManager->m_fn_bDecompress(_pucBytes, _iLength))
            return 1;
        // From here the packet lies in the manager's compression buffer and has its inflated
        // length; no copy is made for the handler.
        pucPacket = m_poManager->m_fn_pGetCompressionBuffer();
        iPacketLength = m_poManager->m_fn_iGetCompressionLength();
    }
    // The id takes four bytes, so the length is checked before it is read, for plain and inflated
    // packets alike.
    if (!VZ_CHECK(iPacketLength >= 4, "a packet without its id: dropped"))
        return 1;
    m_iLastPacketID = Plat_fnReadI32(pucPacket);
    m_fn_vOnPacketReceived(m_iLastPacketID, pucPacket, iPacketLength);
    return 1;
}
