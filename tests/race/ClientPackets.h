// The four packets of a race client, with the cyclist-infos variant of a race kind, over
// objects that record what the packets deliver to them; a race of the same process hands them
// its packets through InRacePacket_CLocalLink.
#pragma once

#include "PacketObjects.h"

#include "core/memory/MemBlock.h"
#include "race/common/CameraInfosPacket.h"
#include "race/common/CyclistInfosPacket.h"
#include "race/common/PositionPacket.h"

#include <vector>

// Stands in for a race client by giving real packets plain recording objects to deliver to. The
// constructor sizes the lists of cyclists, vehicles and cameras, then registers each element with
// its packet under its own index. A race in the same process fetches the packets through the
// link's getters, and what it hands over ends up in the recording objects. The template argument
// must offer the constructor and the registration call used here.
template <class TCyclistInfos>
class CTestClientPackets : public InRacePacket_CLocalLink
{
public:
    // The counts must not be negative, as the cast would turn -1 into a huge size. Zero is fine:
    // the lists stay empty and nothing is registered.
    CTestClientPackets(int _iNumCyclists, int _iNumVehicles)
        : m_oBlock(MEM_eBlockMode_WithFree, 0x100000, "test race client block"),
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
            // The packets are given addresses inside the vectors, so these must not be resized
            // later, nor this object copied or moved.
            m_oInfos.m_fn_vRegisterCyclist(i, &m_aoCyclists[static_cast<std::size_t>(i)]);
            m_oPosition.m_fn_vRegisterActor(i, &m_aoCyclistActors[static_cast<std::size_t>(i)]);
        }
        for (int i = 0; i < _iNumVehicles; ++i)
        {
            // Vehicle i and camera i share an index, as both lists have one entry per vehicle.
            m_oPositionAndWeather.m_fn_vRegisterActor(i, &m_aoVehicles[static_cast<std::size_t>(i)]);
            m_oCamera.m_fn_vRegisterCamera(i, &m_aoCameras[static_cast<std::size_t>(i)]);
        }
    }

    // The packets by id.
    std::vector<NetActor*> m_fn_apoPackets() { return {&m_oInfos, &m_oPosition, &m_oPositionAndWeather, &m_oCamera}; }

    // InRacePacket_CLocalLink.
    void m_fn_vDetachServer() override { ++m_iNumDetaches; }
    NetActor* m_fn_poGetCyclistInfosPacket() override { return &m_oInfos; }
    NetActor* m_fn_poGetPositionPacket() override { return &m_oPosition; }
    NetActor* m_fn_poGetPositionAndWeatherPacket() override { return &m_oPositionAndWeather; }
    NetActor* m_fn_poGetCameraInfosPacket() override { return &m_oCamera; }

    // Declared before the packets, which are built with its address; the weather object likewise
    // precedes the packet that points to it.
    Mem_CBlock m_oBlock;
    std::vector<CTestCyclist> m_aoCyclists;
    std::vector<CTestPositionActor> m_aoCyclistActors;
    std::vector<CTestPositionActor> m_aoVehicles;
    std::vector<CTestCamera> m_aoCameras;
    CTestWeather m_oWeather;
    TCyclistInfos m_oInfos;
    PositionPacket m_oPosition;
    PositionAndWeatherPacket m_oPositionAndWeather;
    CameraInfosPacket m_oCamera;
    int m_iNumDetaches = 0;
};
