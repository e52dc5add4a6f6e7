// The local server.
#include "core/net/TCPLocalServer.h"

#include "core/basic/Assert.h"

// Holds a port number and no socket: m_fn_bCreate stores the port under which a local client finds
// this server, and m_fn_vClose sets it to 0. Clients come in through m_fn_poConnectLocal, not
// m_fn_poAccept.
Net_CTCPLocalServer::Net_CTCPLocalServer(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary,
                                         Net_CMessageReceiver* _poComponent)
    : Net_CServer(_poManager, _poLibrary, _poComponent, Net_eType_LocalServer)
{
}

void Net_CTCPLocalServer::m_fn_vClose(int)
{
    m_usPort = 0;
}

bool Net_CTCPLocalServer::m_fn_bCreate(std::uint16_t _usPort)
{
    m_usPort = _usPort;
    return true;
}

Net_CClient* Net_CTCPLocalServer::m_fn_poAccept()
{
    VZ_REPORT("0", "net internal error : we should not have a net accept in a local server ?");
    return nullptr;
}
