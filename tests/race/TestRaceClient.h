// A stand-in for the 3D race client: an ActorClient with the four client packets of a road
// race over its own cyclists and vehicles, registered with a race server of the same process
// through InRacePacket_CLocalLink, and listening to its packets' decoding.
#pragma once

#include "PacketObjects.h"

#include "core/basic/Assert.h"
#include "core/memory/MemBlock.h"
#include "race/common/ActorClient.h"
#include "race/common/CameraInfosPacket.h"
#include "race/common/CyclistInfosPacket.h"
#include "race/common/PositionPacket.h"

#include <memory>
#include <vector>

class CTestRaceClient : public ActorClient, public InRacePacket_CLocalLink, public InRacePacket_CListener
{
public:
    CTestRaceClient(Net_CManager* _poNetManager, int _iNumCyclists, int _iNumVehicles, std::uint16_t _usServerPort = 0,
                    std::uint16_t _usClientPort = 0)
        : ActorClient(_poNetManager, _usServerPort, _usClientPort),
          m_oBlock(MEM_eBlockMode_WithFree, 0x100000, "test race client block"),
          m_aoCyclists(static_cast<std::size_t>(_iNumCyclists)),
          m_aoCyclistActors(static_cast<std::size_t>(_iNumCyclists)),
          m_aoVehicles(static_cast<std::size_t>(_iNumVehicles)),
          m_aoCameras(static_cast<std::size_t>(_iNumVehicles)),
          m_oInfos(&m_oBlock, _iNumCyclists, 200),
          m_oPosition(&m_oBlock, eRacePacketID_Position, _iNumCyclists, 200),
          m_oPositionAndWeather(&m_oBlock, eRacePacketID_PositionAndWeather, _iNumVehicles, 200, &m_oWeather),
          m_oCamera(&m_oBlock, _iNumVehicles, 200)
    {
        for (int i = 0; i < _iNumCyclists; ++i)
        {
            m_oInfos.m_fn_vRegisterCyclist(i, &m_aoCyclists[static_cast<std::size_t>(i)]);
            m_oPosition.m_fn_vRegisterActor(i, &m_aoCyclistActors[static_cast<std::size_t>(i)]);
        }
        for (int i = 0; i < _iNumVehicles; ++i)
        {
            m_oPositionAndWeather.m_fn_vRegisterActor(i, &m_aoVehicles[static_cast<std::size_t>(i)]);
            m_oCamera.m_fn_vRegisterCamera(i, &m_aoCameras[static_cast<std::size_t>(i)]);
        }
        for (NetActor* poPacket : m_fn_apoPackets())
            poPacket->m_fn_vSetListener(this);
    }

    std::vector<NetActor*> m_fn_apoPackets()
    {
        return {&m_oInfos, &m_oPosition, &m_oPositionAndWeather, &m_oCamera};
    }

    // ActorClient: the packet of the datagram's id reads it.
    void m_fn_vOnPacketReceived(int _iPacketID, const std::uint8_t* _pucBytes, int _iLength) override
    {
        if (!VZ_CHECK(_iPacketID >= 0 && _iPacketID < eRacePacketID_Count, "packet id of no packet: dropped"))
            return;
        m_fn_apoPackets()[static_cast<std::size_t>(_iPacketID)]->m_fn_vRead(_pucBytes, _iLength);
    }

    // InRacePacket_CLocalLink.
    void m_fn_vDetachServer() override { ++m_iNumDetaches; }
    NetActor* m_fn_poGetCyclistInfosPacket() override { return &m_oInfos; }
    NetActor* m_fn_poGetPositionPacket() override { return &m_oPosition; }
    NetActor* m_fn_poGetPositionAndWeatherPacket() override { return &m_oPositionAndWeather; }
    NetActor* m_fn_poGetCameraInfosPacket() override { return &m_oCamera; }

    // InRacePacket_CListener.
    void m_fn_vOnPacketRead(int _iPacketID) override { m_aiPacketsRead.push_back(_iPacketID); }

    Mem_CBlock m_oBlock;
    std::vector<CTestCyclist> m_aoCyclists;
    std::vector<CTestPositionActor> m_aoCyclistActors;
    std::vector<CTestPositionActor> m_aoVehicles;
    std::vector<CTestCamera> m_aoCameras;
    CTestWeather m_oWeather;
    CyclistInfosPacketNormalRace m_oInfos;
    PositionPacket m_oPosition;
    PositionAndWeatherPacket m_oPositionAndWeather;
    CameraInfosPacket m_oCamera;
    std::vector<int> m_aiPacketsRead;
    int m_iNumDetaches = 0;
};
