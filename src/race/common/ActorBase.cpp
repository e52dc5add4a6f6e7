// The transport's base.
#include "race/common/ActorBase.h"

#include "core/net/NetManager.h"
#include "platform/Endian.h"

#include <algorithm>

// Gives the datagram base a network manager that is never null, and passes each datagram straight
// on to the derived class. The quiet manager is the first base, so it is built before its pointer
// goes to Net_CUDPServer and destroyed after it. m_poNetManager keeps the pointer as given, so it
// can be null while the datagram base still has a manager.
ActorBase_SQuietManager::ActorBase_SQuietManager(Net_CManager* _poNetManager)
    : m_poQuietManager(_poNetManager ? nullptr : std::make_unique<Net_CManager>())
{
}

ActorBase_SQuietManager::~ActorBase_SQuietManager() = default;

Net_CManager* ActorBase_SQuietManager::m_fn_poGetEffective(Net_CManager* _poNetManager) const
{
    return _poNetManager ? _poNetManager : m_poQuietManager.get();
}

bool ActorBase::s_fn_bIsCompressedBlock(const std::uint8_t* _pucBytes, int _iLength)
{
    // The length is tested first, so the two-byte read stays inside a short datagram.
    return _iLength > NET_COMPRESSED_HEADER_SIZE && Plat_fnReadI16(_pucBytes) == -1;
}

ActorBase::ActorBase(Net_CManager* _poNetManager, std::uint16_t _usServerPort, std::uint16_t _usClientPort)
    : ActorBase_SQuietManager(_poNetManager),
      Net_CUDPServer(m_fn_poGetEffective(_poNetManager), nullptr, nullptr),
      m_poNetManager(_poNetManager),
      m_usServerPort(_usServerPort),
      m_usClientPort(_usClientPort)
{
    std::copy_n(s_acReply, s_iReplyLength, m_acReply);
}

// The socket closes with the datagram base, before the quiet manager goes.
ActorBase::~ActorBase() = default;

int ActorBase::m_fn_iOnDatagram(const char* _szAddress, int _iPort, const std::uint8_t* _pucBytes, int _iLength)
{
    return m_fn_iOnReceive(_szAddress, _iPort, _pucBytes, _iLength);
}
