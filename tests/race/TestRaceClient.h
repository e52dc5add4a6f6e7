// A stand-in for the 3D race client: an ActorClient with the four client packets of a road
// race over its own cyclists and vehicles, registered with a race server of the same process
// through InRacePacket_CLocalLink, and listening to its packets' decoding.
#pragma once

#include "ClientPackets.h"

#include "core/basic/Assert.h"
#include "race/common/ActorClient.h"

#include <cstdint>
#include <vector>

class CTestRaceClient : public ActorClient,
                        public CTestClientPackets<CyclistInfosPacketNormalRace>,
                        public InRacePacket_CListener
{
public:
    CTestRaceClient(Net_CManager* _poNetManager, int _iNumCyclists, int _iNumVehicles, std::uint16_t _usServerPort = 0,
                    std::uint16_t _usClientPort = 0)
        : ActorClient(_poNetManager, _usServerPort, _usClientPort),
          CTestClientPackets<CyclistInfosPacketNormalRace>(_iNumCyclists, _iNumVehicles)
    {
        for (NetActor* poPacket : m_fn_apoPackets())
            poPacket->m_fn_vSetListener(this);
    }

    // ActorClient: the packet of the datagram's id reads it.
    void m_fn_vOnPacketReceived(int _iPacketID, const std::uint8_t* _pucBytes, int _iLength) override
    {
        if (!VZ_CHECK(_iPacketID >= 0 && _iPacketID < eRacePacketID_Count, "packet id of no packet: dropped"))
            return;
        m_fn_apoPackets()[static_cast<std::size_t>(_iPacketID)]->m_fn_vRead(_pucBytes, _iLength);
    }

    // InRacePacket_CListener.
    void m_fn_vOnPacketRead(int _iPacketID) override { m_aiPacketsRead.push_back(_iPacketID); }

    std::vector<int> m_aiPacketsRead;
};
