// What a race client of the same process sees of a race: the race's vehicles in the packets'
// order, and a check that every rider and vehicle reaches the client at its own index.
#pragma once

#include "ClientPackets.h"

#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/vehicles/Vehicule.h"
#include "race/server/vehicles/VehiculeManager.h"

#include <gtest/gtest.h>

#include <vector>

// The race's vehicles in the packets' order: the motorbikes, then the cars.
inline std::vector<IRS2_CVehicule*> fnRaceVehicules(const IRS2_CAbstractRace& _roRace)
{
    std::vector<IRS2_CVehicule*> apoVehicules;
    for (IRS2_CAbstractVehiculeManager* poManager : {_roRace.m_fn_poGetMotorbikeManager(), _roRace.m_fn_poGetCarManager()})
        for (int i = 0; poManager && i < poManager->m_fn_iGetNumVehicules(); ++i)
            apoVehicules.push_back(poManager->m_fn_poGetVehicule(i));
    return apoVehicules;
}

// Spreads the race's riders along the road, links a client of the same process with the
// cyclist-infos variant of the race's kind, runs a few frames and checks what the client got.
template <class TCyclistInfos>
void fnExpectTheClientSeesTheRace(IRS2_CAbstractRace& _roRace)
{
    IRS2_CAbstractCyclistManager* poManager = _roRace.m_fn_poGetCyclistManager();
    const int n = poManager->m_fn_iGetNumCyclists();
    const std::vector<IRS2_CVehicule*> apoVehicules = fnRaceVehicules(_roRace);
    ASSERT_GT(n, 0);
    ASSERT_FALSE(apoVehicules.empty());
    for (int i = 0; i < n; ++i)
        poManager->m_fn_poGetCyclist(i)->m_fn_vSetSplineActorPosition(10.0f + 3.0f * static_cast<float>(i));
    CTestClientPackets<TCyclistInfos> oClient(n, static_cast<int>(apoVehicules.size()));
    _roRace.m_fn_vSetLocalClient(&oClient);
    _roRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    for (int iFrame = 0; iFrame < 5; ++iFrame)
        _roRace.m_fn_vOnFrame(0.1f);
    _roRace.m_fn_vSetLocalClient(nullptr);
    for (int i = 0; i < n; ++i)
    {
        const IRS2_CAbstractCyclist* poRider = poManager->m_fn_poGetCyclist(i);
        EXPECT_NEAR(oClient.m_aoCyclistActors[static_cast<std::size_t>(i)].m_fPosition, poRider->m_fn_fGetSplinePosition(), 0.1f)
            << i;
        EXPECT_EQ(oClient.m_aoCyclists[static_cast<std::size_t>(i)].m_oValues.m_iAIAction, poRider->m_fn_iGetAIAction()) << i;
    }
    for (std::size_t k = 0; k < apoVehicules.size(); ++k)
        EXPECT_NEAR(oClient.m_aoVehicles[k].m_fPosition, apoVehicules[k]->m_fn_fGetSplinePosition(), 0.1f) << k;
}
