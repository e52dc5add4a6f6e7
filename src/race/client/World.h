// IRC2_CWorld: the race world as far as the race client object reads it today: the seven
// vehicles in the packets' order (the five motorbikes, then the two cars), whether the vehicles
// are shown, and the names-hidden and markers-hidden flags. The race world's issue adds its
// scene roots, markers, wheel buffers and rider nodes.
#pragma once

#include "race/client/Vehicle.h"

#include <array>

class IRC2_CWorld
{
public:
    static constexpr int s_iNumMotorbikes = 5;
    static constexpr int s_iNumCars = 2;
    static constexpr int s_iNumVehicles = s_iNumMotorbikes + s_iNumCars;

    IRC2_CWorld(int _iStageID, int _iStageType) : m_iStageID(_iStageID), m_iStageType(_iStageType) {}

    int m_fn_iGetNumVehicles() const { return s_iNumVehicles; }
    IRC2_CVehicle& m_fn_roGetVehicle(int _iIndex) { return m_aoVehicles[static_cast<std::size_t>(_iIndex)]; }
    const IRC2_CVehicle& m_fn_roGetVehicle(int _iIndex) const { return m_aoVehicles[static_cast<std::size_t>(_iIndex)]; }
    bool m_fn_bAreVehiclesHidden() const { return m_bVehiclesHidden != 0; }
    void m_fn_vSetVehiclesHidden(bool _bHidden) { m_bVehiclesHidden = _bHidden ? 1 : 0; }

    // Both start hidden, until the first update after the start shot.
    int m_bNamesHidden = 1;
    int m_bMarkersHidden = 1;

private:
    int m_iStageID;
    int m_iStageType;
    int m_bVehiclesHidden = 0;
    std::array<IRC2_CVehicle, s_iNumVehicles> m_aoVehicles{IRC2_CVehicle(true),  IRC2_CVehicle(true),  IRC2_CVehicle(true),
                                                           IRC2_CVehicle(true),  IRC2_CVehicle(true),  IRC2_CVehicle(false),
                                                           IRC2_CVehicle(false)};
};
