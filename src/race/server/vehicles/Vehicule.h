// IRS2_CVehicule: a race vehicle, a television motorbike or a car, on the road with the
// riders. It is a spline actor that follows a cyclist with dead zones, takes part in the
// avoidance of the other actors, and is replicated to the client by the position-and-weather
// packet (its place) and the camera packet (the cyclist it follows, its parked flag).
#pragma once

#include "race/common/InRacePacket.h"
#include "race/server/cyclist/SplineActor.h"

class IRS2_CAbstractCyclistManager;

enum eVehiculeKind
{
    eVehiculeKind_Car = eSplineActorType_Vehicle1,
    eVehiculeKind_Motorbike = eSplineActorType_Vehicle2,
};

// The force kinds, in the order the riders' force model numbers them.
constexpr int IRS2_VEHICULE_NUM_FORCE_KINDS = 7;
// The followed-cyclist value of a vehicle that follows nobody.
constexpr int IRS2_VEHICULE_NO_CYCLIST = 255;

class IRS2_CVehicule : public IRS2_CSplineActor, public InRacePacket_CPositionActor, public InRacePacket_CCameraSource
{
public:
    // A car or a motorbike (eVehiculeKind), with the body of its kind.
    explicit IRS2_CVehicule(int _eKind);

    // The sum of the seven force kinds, longitudinal and lateral.
    virtual void m_fn_vComputeForces(float* _pfLong, float* _pfLat, float _fDt);
    // One force kind (0..6).
    virtual void m_fn_vComputeForce(int _iKind, float* _pfLong, float* _pfLat, float _fDt);
    // IRS2_CSplineActor: the forces of the tick.
    void m_fn_vComputeForce(float* _pfLong, float* _pfLat, float _fDt) override { m_fn_vComputeForces(_pfLong, _pfLat, _fDt); }

    // Follows a cyclist at a distance: positive keeps the vehicle behind, negative ahead.
    void m_fn_vFollow(IRS2_CAbstractCyclist* _poCyclist, float _fDistance);
    // Places the vehicle at the start: standing, at a position and a line.
    void m_fn_vPlace(float _fPosition, float _fLine);

    // The manager whose cyclists the camera numbers.
    void m_fn_vSetCyclistManager(IRS2_CAbstractCyclistManager* _poManager) { m_poCyclistManager = _poManager; }
    void m_fn_vSetParked(int _bParked) { m_bParked = _bParked; }
    int m_fn_bIsParked() const { return m_bParked; }

    // InRacePacket_CPositionActor: the actor's state; the setters belong to the client.
    float m_fn_fGetSplinePosition() const override { return m_fn_fGetSplineActorPosition(); }
    float m_fn_fGetSplineSpeed() const override { return m_fn_fGetSplineActorSpeed(); }
    float m_fn_fGetAcceleration() const override { return m_fn_fGetSplineActorAcceleration(); }
    float m_fn_fGetLine() const override { return m_fn_fGetSplineActorLine(); }
    void m_fn_vSetSplinePosition(float _fPosition) override;
    void m_fn_vSetSplineSpeed(float _fSpeed) override;
    void m_fn_vSetAcceleration(float _fAcceleration) override;
    void m_fn_vSetLine(float _fLine) override;

    // InRacePacket_CCameraSource: the followed cyclist's slot while following one with dead
    // zones (else 255), and the parked flag as camera state; the setters do nothing here.
    int m_fn_iGetFollowedCyclist() const override;
    int m_fn_iGetCameraState() const override { return m_bParked; }
    void m_fn_vSetFollowedCyclist(int) override {}
    void m_fn_vSetCameraState(int) override {}

private:
    // The propulsion of the followed cyclist this tick (its roll force), as a speed.
    static float s_fn_fGetTargetPropulsion(IRS2_CAbstractCyclist* _poCyclist);
    // Following with dead zones (force kind 1).
    void m_fn_vComputeFollowForce(float* _pfLong, float* _pfLat);

    IRS2_CAbstractCyclistManager* m_poCyclistManager = nullptr;
    int m_bParked = 0;
};

class IRS2_CMotorbike : public IRS2_CVehicule
{
public:
    IRS2_CMotorbike() : IRS2_CVehicule(eVehiculeKind_Motorbike) {}
};

class IRS2_CCar : public IRS2_CVehicule
{
public:
    IRS2_CCar() : IRS2_CVehicule(eVehiculeKind_Car) {}
};
