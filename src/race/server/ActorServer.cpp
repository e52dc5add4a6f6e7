// The headless packet sender.
#include "race/server/ActorServer.h"

#include "core/basic/Assert.h"
#include "race/common/NetActor.h"

// Sends packets without a transport: with at least one client, a send writes the packet, counts it
// and uses a cursor to give the clients their turn. The login, client and timer hooks are virtual,
// so a derived sender can replace them.
ActorServer::ActorServer(Net_CManager* _poNetManager) : m_poNetManager(_poNetManager)
{
}

bool ActorServer::m_fn_bAcceptLogin(const char*, int, const char*, int, int* _piClientID)
{
    if (_piClientID)
        *_piClientID = ++m_iLastClientID;
    return true;
}

void ActorServer::m_fn_vOnClientAccepted(int)
{
}

void ActorServer::m_fn_vOnClientDeleted(int)
{
}

void ActorServer::m_fn_vUpdateTimer(float)
{
}

void ActorServer::m_fn_vSendPacket(NetActor* _poPacket, float _fRaceTime, bool _bAdvance)
{
    if (!VZ_CHECK(_poPacket != nullptr, "ActorServer : Can't send null packet"))
        return;
    if (m_iNumClients < 1)
        return;
    _poPacket->m_fn_vWrite(_fRaceTime);
    ++m_iNumPacketsSent;
    // The client count may have shrunk since the last send. With 2 clients the cursor runs 0, 1,
    // 2, and the 2 wraps to 0 here.
    if (m_iCursor < 0 || m_iCursor >= m_iNumClients)
        m_iCursor = 0;
    if (_bAdvance && ++m_iCursor > m_iNumClients)
        m_iCursor = 0;
}

void ActorServer::m_fn_vSetNumClients(int _iNumClients)
{
    if (VZ_CHECK(_iNumClients >= 0, "a negative number of clients"))
        m_iNumClients = _iNumClients;
}
