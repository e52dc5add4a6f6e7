// The four packets through which a race shows itself to its clients: what the race screens
// show of each cyclist, the cyclists' places, the vehicles' places with the weather, and the
// vehicles' cameras.
#include "race/server/kinds/AbstractRace.h"

#include "race/common/CameraInfosPacket.h"
#include "race/common/CyclistInfosPacket.h"
#include "race/common/PositionPacket.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/vehicles/Vehicule.h"
#include "race/server/vehicles/VehiculeManager.h"

#include <vector>

namespace {

// Every packet holds room for a full field.
constexpr int PACKET_MAX_OBJECTS = IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS;

// The cyclist-infos variant of a race kind: the time trials show fewer gauges, the team time
// trial its relays.
IRS2_TBlockPointer<CyclistInfosPacket> fnNewCyclistInfos(Mem_CBlock& _roBlock, int _iRaceKind, int _iNumCyclists)
{
    switch (_iRaceKind)
    {
    case IRS2_eRaceKind_TimeTrial:
        return IRS2_fnNewInBlock<CyclistInfosPacketTimeTrial>(_roBlock, &_roBlock, _iNumCyclists, PACKET_MAX_OBJECTS);
    case IRS2_eRaceKind_TeamTimeTrial:
        return IRS2_fnNewInBlock<CyclistInfosPacketTeamTimeTrial>(_roBlock, &_roBlock, _iNumCyclists, PACKET_MAX_OBJECTS);
    default:
        return IRS2_fnNewInBlock<CyclistInfosPacketNormalRace>(_roBlock, &_roBlock, _iNumCyclists, PACKET_MAX_OBJECTS);
    }
}

} // namespace

void IRS2_CAbstractRace::m_fn_vBuildPackets()
{
    std::vector<IRS2_CAbstractCyclist*> vecCyclists;
    for (int i = 0, n = m_poCyclistManager ? m_poCyclistManager->m_fn_iGetNumCyclists() : 0; i < n; ++i)
        vecCyclists.push_back(m_poCyclistManager->m_fn_poGetCyclist(i));
    // The motorbikes first, then the cars.
    std::vector<IRS2_CVehicule*> vecVehicules;
    for (IRS2_CAbstractVehiculeManager* poManager : {m_poMotorbikeManager, m_poCarManager})
        for (int i = 0, n = poManager ? poManager->m_fn_iGetNumVehicules() : 0; i < n; ++i)
            vecVehicules.push_back(poManager->m_fn_poGetVehicule(i));
    const int iNumCyclists = static_cast<int>(vecCyclists.size());
    const int iNumVehicules = static_cast<int>(vecVehicules.size());

    IRS2_TBlockPointer<CyclistInfosPacket> spInfos = fnNewCyclistInfos(m_oMemoryBlock, m_iRaceKind, iNumCyclists);
    IRS2_TBlockPointer<PositionPacket> spPosition =
        IRS2_fnNewInBlock<PositionPacket>(m_oMemoryBlock, &m_oMemoryBlock, eRacePacketID_Position, iNumCyclists, PACKET_MAX_OBJECTS);
    IRS2_TBlockPointer<PositionAndWeatherPacket> spVehicules = IRS2_fnNewInBlock<PositionAndWeatherPacket>(
        m_oMemoryBlock, &m_oMemoryBlock, eRacePacketID_PositionAndWeather, iNumVehicules, PACKET_MAX_OBJECTS,
        static_cast<InRacePacket_CWeatherSource*>(this));
    IRS2_TBlockPointer<CameraInfosPacket> spCamera =
        IRS2_fnNewInBlock<CameraInfosPacket>(m_oMemoryBlock, &m_oMemoryBlock, iNumVehicules, PACKET_MAX_OBJECTS);
    for (int i = 0; i < iNumCyclists; ++i)
    {
        if (spInfos)
            spInfos->m_fn_vRegisterCyclist(i, vecCyclists[static_cast<std::size_t>(i)]);
        if (spPosition)
            spPosition->m_fn_vRegisterActor(i, vecCyclists[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < iNumVehicules; ++i)
    {
        if (spVehicules)
            spVehicules->m_fn_vRegisterActor(i, vecVehicules[static_cast<std::size_t>(i)]);
        if (spCamera)
            spCamera->m_fn_vRegisterCamera(i, vecVehicules[static_cast<std::size_t>(i)]);
    }
    m_fn_vSetPackets(std::move(spInfos), std::move(spPosition), std::move(spVehicules), std::move(spCamera));
}
