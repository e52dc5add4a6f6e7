// The object interfaces of the in-race packets: what the race server's objects give the
// packets to write (getters) and what the race client's objects take from them (setters).
// The server implements the getters; its setters are never to be reached and only report.
#pragma once

class NetActor;

// A three-float vector of the weather header (the wind).
struct InRacePacket_SVector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Something on the road: a cyclist or a vehicle.
class InRacePacket_CPositionActor
{
public:
    virtual ~InRacePacket_CPositionActor() = default;
    virtual float m_fn_fGetSplinePosition() const = 0;
    virtual float m_fn_fGetSplineSpeed() const = 0;
    virtual float m_fn_fGetAcceleration() const = 0;
    virtual float m_fn_fGetLine() const = 0;
    virtual void m_fn_vSetSplinePosition(float _fPosition) = 0;
    virtual void m_fn_vSetSplineSpeed(float _fSpeed) = 0;
    virtual void m_fn_vSetAcceleration(float _fAcceleration) = 0;
    virtual void m_fn_vSetLine(float _fLine) = 0;
};

// What the race screens show of a cyclist; getter k and setter k carry the same value.
class InRacePacket_CCyclistInfosSource
{
public:
    virtual ~InRacePacket_CCyclistInfosSource() = default;
    virtual int m_fn_iGetAIAction() const = 0;              // 1: eAIAction
    virtual int m_fn_iGetNetAction() const = 0;             // 2: eNetAction
    virtual int m_fn_iGetSensation() const = 0;             // 3: eSensationType
    virtual float m_fn_fGetHRValue() const = 0;             // 4: heart rate
    virtual float m_fn_fGetEnergy() const = 0;              // 5: green energy, 0..7
    virtual float m_fn_fGetBoost() const = 0;               // 6: blue energy, 0..7
    virtual float m_fn_fGetCollapse() const = 0;            // 7: collapse gauge, 0..7
    virtual float m_fn_fGetSprint() const = 0;              // 8: sprint reserve, 0..7
    virtual int m_fn_iGetNumSupplies() const = 0;           // 9
    virtual int m_fn_bGetHandicap() const = 0;              // 10
    virtual int m_fn_bIsLeavingRelay() const = 0;           // 11
    virtual int m_fn_bIsTakingRelay() const = 0;            // 12
    virtual int m_fn_iGetSensationEstimate() const = 0;     // 13: shown day feeling + 5
    virtual float m_fn_fGetSensationProgress() const = 0;   // 14: reveal indicator, 0..7
    virtual void m_fn_vSetAIAction(int _iValue) = 0;
    virtual void m_fn_vSetNetAction(int _iValue) = 0;
    virtual void m_fn_vSetSensation(int _iValue) = 0;
    virtual void m_fn_vSetHRValue(float _fValue) = 0;
    virtual void m_fn_vSetEnergy(float _fValue) = 0;
    virtual void m_fn_vSetBoost(float _fValue) = 0;
    virtual void m_fn_vSetCollapse(float _fValue) = 0;
    virtual void m_fn_vSetSprint(float _fValue) = 0;
    virtual void m_fn_vSetNumSupplies(int _iValue) = 0;
    virtual void m_fn_vSetHandicap(int _bValue) = 0;
    virtual void m_fn_vSetLeavingRelay(int _bValue) = 0;
    virtual void m_fn_vSetTakingRelay(int _bValue) = 0;
    virtual void m_fn_vSetSensationEstimate(int _iValue) = 0;
    virtual void m_fn_vSetSensationProgress(float _fValue) = 0;
};

// The weather of the race: rain and snow intensities, the wind as direction times speed.
class InRacePacket_CWeatherSource
{
public:
    virtual ~InRacePacket_CWeatherSource() = default;
    virtual float m_fn_fGetRain() const = 0;
    virtual float m_fn_fGetSnow() const = 0;
    virtual void m_fn_vGetWind(InRacePacket_SVector3& _roWind) const = 0;
    virtual void m_fn_vSetRain(float _fRain) = 0;
    virtual void m_fn_vSetSnow(float _fSnow) = 0;
    virtual void m_fn_vSetWind(const InRacePacket_SVector3& _roWind) = 0;
};

// A TV vehicle's camera: the cyclist it follows (255: none) and its camera state (0..3).
class InRacePacket_CCameraSource
{
public:
    virtual ~InRacePacket_CCameraSource() = default;
    virtual int m_fn_iGetFollowedCyclist() const = 0;
    virtual int m_fn_iGetCameraState() const = 0;
    virtual void m_fn_vSetFollowedCyclist(int _iCyclist) = 0;
    virtual void m_fn_vSetCameraState(int _iState) = 0;
};

// The race client of the same process, as its race server sees it: its four packets, and the
// notice that the server is going away.
class InRacePacket_CLocalLink
{
public:
    virtual ~InRacePacket_CLocalLink() = default;
    virtual void m_fn_vDetachServer() = 0;
    virtual NetActor* m_fn_poGetCyclistInfosPacket() = 0;
    virtual NetActor* m_fn_poGetPositionPacket() = 0;
    virtual NetActor* m_fn_poGetPositionAndWeatherPacket() = 0;
    virtual NetActor* m_fn_poGetCameraInfosPacket() = 0;
};

// A race server of the same process, as its race client sees it: it takes the client's link
// and writes its packets straight into the client's during its own send step; null forgets it.
class InRacePacket_CLocalServer
{
public:
    virtual ~InRacePacket_CLocalServer() = default;
    virtual void m_fn_vSetLocalClient(InRacePacket_CLocalLink* _poLink) = 0;
};
