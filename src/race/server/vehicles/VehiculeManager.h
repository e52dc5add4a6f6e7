// The race's vehicle managers: each race kind owns one for its five motorbikes and one for its
// two cars. The road race's managers place the vehicles at the start and choose every tick
// which cyclist each one follows and at what distance; the time trials park theirs.
#pragma once

#include "race/server/vehicles/Vehicule.h"

class CRandom;
class IRS2_CAbstractCyclistManager;
class IRS2_CAbstractRace;
class IRS2_CAbstractCyclist;

class IRS2_CAbstractVehiculeManager
{
public:
    static constexpr int s_iMaxVehicules = 32;
    // Within this distance of the end of the race spline a vehicle is parked.
    static constexpr float s_fParkingDistance = 200.0f;

    IRS2_CAbstractVehiculeManager(IRS2_CAbstractRace* _poRace, IRS2_CAbstractCyclistManager* _poCyclistManager);
    virtual ~IRS2_CAbstractVehiculeManager() = default;
    IRS2_CAbstractVehiculeManager(const IRS2_CAbstractVehiculeManager&) = delete;
    IRS2_CAbstractVehiculeManager& operator=(const IRS2_CAbstractVehiculeManager&) = delete;

    // Placement at the start.
    virtual void m_fn_vInit() = 0;
    // One tick of the race.
    virtual void m_fn_vUpdate(float _fDt) = 0;

    int m_fn_iGetNumVehicules() const { return m_iNumVehicules; }
    // The generator the start placement draws the vehicles' lines from; null (the default)
    // for the race's own. A race that must not move its riders' draws gives one apart.
    void m_fn_vSetPlacementRandom(CRandom* _poRandom) { m_poPlacementRandom = _poRandom; }
    IRS2_CVehicule* m_fn_poGetVehicule(int _iIndex) const;

protected:
    // Registers a vehicle of the manager, in creation order.
    void m_fn_vAddVehicule(IRS2_CVehicule* _poVehicule);
    // The riders at the head and at the back of the race; null without riders.
    IRS2_CAbstractCyclist* m_fn_poGetFirstCyclist() const;
    IRS2_CAbstractCyclist* m_fn_poGetLastCyclist() const;
    // A rider's distance to the end of the race spline.
    static float s_fn_fGetDistanceToFinish(const IRS2_CAbstractCyclist* _poCyclist);
    // Moves every vehicle and parks those near the end of the spline.
    void m_fn_vMoveAll(float _fDt);
    // A standing start on a line drawn across the middle of the road.
    void m_fn_vPlaceAtStart(IRS2_CVehicule& _roVehicule, float _fPosition);

    IRS2_CAbstractRace* m_poRace;
    IRS2_CAbstractCyclistManager* m_poCyclistManager;

private:
    CRandom* m_poPlacementRandom = nullptr;
    int m_iNumVehicules = 0;
    IRS2_CVehicule* m_apoVehicules[s_iMaxVehicules] = {};
};

// The road race's five television motorbikes: 0 with the escape (or the peloton), 1 with the
// peloton, 2 at its back, 3 ahead of the race and 4 behind it.
class IRS2_CNormalBikeManager : public IRS2_CAbstractVehiculeManager
{
public:
    static constexpr int s_iNumVehicules = 5;
    IRS2_CNormalBikeManager(IRS2_CAbstractRace* _poRace, IRS2_CAbstractCyclistManager* _poCyclistManager);
    void m_fn_vInit() override;
    void m_fn_vUpdate(float _fDt) override;

private:
    IRS2_CMotorbike m_aoMotorbikes[s_iNumVehicules];
};

// The road race's two cars: 0 behind the race, 1 ahead of it.
class IRS2_CNormalCarManager : public IRS2_CAbstractVehiculeManager
{
public:
    static constexpr int s_iNumVehicules = 2;
    IRS2_CNormalCarManager(IRS2_CAbstractRace* _poRace, IRS2_CAbstractCyclistManager* _poCyclistManager);
    void m_fn_vInit() override;
    void m_fn_vUpdate(float _fDt) override;

private:
    IRS2_CCar m_aoCars[s_iNumVehicules];
};

// Vehicles of a time trial: parked at the start, never moved.
template <class TVehicule, int NUM_VEHICULES>
class IRS2_TParkedVehiculeManager : public IRS2_CAbstractVehiculeManager
{
public:
    IRS2_TParkedVehiculeManager(IRS2_CAbstractRace* _poRace, IRS2_CAbstractCyclistManager* _poCyclistManager)
        : IRS2_CAbstractVehiculeManager(_poRace, _poCyclistManager)
    {
        for (TVehicule& roVehicule : m_aoVehicules)
            m_fn_vAddVehicule(&roVehicule);
    }
    void m_fn_vInit() override
    {
        for (TVehicule& roVehicule : m_aoVehicules)
            roVehicule.m_fn_vSetParked(1);
    }
    void m_fn_vUpdate(float) override {}

private:
    TVehicule m_aoVehicules[NUM_VEHICULES];
};

class IRS2_CTimeTrialBikeManager : public IRS2_TParkedVehiculeManager<IRS2_CMotorbike, 5>
{
public:
    using IRS2_TParkedVehiculeManager::IRS2_TParkedVehiculeManager;
};
class IRS2_CTimeTrialCarManager : public IRS2_TParkedVehiculeManager<IRS2_CCar, 2>
{
public:
    using IRS2_TParkedVehiculeManager::IRS2_TParkedVehiculeManager;
};
class IRS2_CTeamTimeTrialBikeManager : public IRS2_TParkedVehiculeManager<IRS2_CMotorbike, 5>
{
public:
    using IRS2_TParkedVehiculeManager::IRS2_TParkedVehiculeManager;
};
class IRS2_CTeamTimeTrialCarManager : public IRS2_TParkedVehiculeManager<IRS2_CCar, 2>
{
public:
    using IRS2_TParkedVehiculeManager::IRS2_TParkedVehiculeManager;
};
