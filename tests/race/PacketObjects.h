// Test objects for the in-race packets: a position actor, a cyclist and a camera whose values
// are plain fields (the getters read them, the setters write them, as a client's objects do),
// and a weather source.
#pragma once

#include "race/common/InRacePacket.h"

// Gives race packets something to read from when they are written and to fill when they are
// received, so a test can set up state on one side and look at it on the other. Each class
// implements one packet source interface and, apart from the actor's acceleration, keeps what it
// is given in public fields without scaling, clamping or range checks. The cyclist holds its state
// in one separate struct, which lets a test assign or compare a whole rider at once. The objects
// share no state and need no order of calls.
struct STestCyclistValues
{
    // The order of these fields is part of the interface: tests fill the struct by position from a
    // braced list, so inserting or swapping a field shifts the values of those after it.
    int m_iAIAction = 0;
    int m_iNetAction = 0;
    int m_iSensation = 0;
    // The one default that is not zero, so a fresh rider compares unequal to one whose fields were
    // all set to 0.
    float m_fHeartRate = 100.0f;
    float m_fEnergy = 0.0f;
    float m_fBoost = 0.0f;
    float m_fCollapse = 0.0f;
    float m_fSprint = 0.0f;
    int m_iSupplies = 0;
    int m_iHandicap = 0;
    int m_iLeavingRelay = 0;
    int m_iTakingRelay = 0;
    int m_iEstimate = 0;
    float m_fProgress = 0.0f;
    // Compares field by field and floats exactly, without tolerance; a NaN in any field makes a
    // rider unequal even to itself.
    bool operator==(const STestCyclistValues&) const = default;
};

class CTestPositionActor : public InRacePacket_CPositionActor
{
public:
    // The defaults also make this the default constructor, which arrays of actors need before
    // their elements are assigned.
    CTestPositionActor(float _fPosition = 0.0f, float _fSpeed = 0.0f, float _fLine = 0.0f)
        : m_fPosition(_fPosition), m_fSpeed(_fSpeed), m_fLine(_fLine)
    {
    }
    float m_fn_fGetSplinePosition() const override { return m_fPosition; }
    float m_fn_fGetSplineSpeed() const override { return m_fSpeed; }
    float m_fn_fGetAcceleration() const override { return 0.0f; }
    float m_fn_fGetLine() const override { return m_fLine; }
    void m_fn_vSetSplinePosition(float _fValue) override { m_fPosition = _fValue; }
    void m_fn_vSetSplineSpeed(float _fValue) override { m_fSpeed = _fValue; }
    // Drops the value, and the getter returns 0 whatever was set, so a test cannot observe
    // acceleration through this actor.
    void m_fn_vSetAcceleration(float) override {}
    void m_fn_vSetLine(float _fValue) override { m_fLine = _fValue; }

    float m_fPosition;
    float m_fSpeed;
    float m_fLine;
};

class CTestCyclist : public InRacePacket_CCyclistInfosSource
{
public:
    // Must be spelled out because the constructor below suppresses the implicit one, and arrays of
    // cyclists depend on it.
    CTestCyclist() = default;
    explicit CTestCyclist(const STestCyclistValues& _roValues) : m_oValues(_roValues) {}
    int m_fn_iGetAIAction() const override { return m_oValues.m_iAIAction; }
    int m_fn_iGetNetAction() const override { return m_oValues.m_iNetAction; }
    int m_fn_iGetSensation() const override { return m_oValues.m_iSensation; }
    float m_fn_fGetHRValue() const override { return m_oValues.m_fHeartRate; }
    float m_fn_fGetEnergy() const override { return m_oValues.m_fEnergy; }
    float m_fn_fGetBoost() const override { return m_oValues.m_fBoost; }
    float m_fn_fGetCollapse() const override { return m_oValues.m_fCollapse; }
    float m_fn_fGetSprint() const override { return m_oValues.m_fSprint; }
    int m_fn_iGetNumSupplies() const override { return m_oValues.m_iSupplies; }
    // This flag and the two relay flags travel as int, so a value such as 2 comes back as 2 and is
    // not reduced to 1.
    int m_fn_bGetHandicap() const override { return m_oValues.m_iHandicap; }
    int m_fn_bIsLeavingRelay() const override { return m_oValues.m_iLeavingRelay; }
    int m_fn_bIsTakingRelay() const override { return m_oValues.m_iTakingRelay; }
    int m_fn_iGetSensationEstimate() const override { return m_oValues.m_iEstimate; }
    float m_fn_fGetSensationProgress() const override { return m_oValues.m_fProgress; }
    void m_fn_vSetAIAction(int _iValue) override { m_oValues.m_iAIAction = _iValue; }
    void m_fn_vSetNetAction(int _iValue) override { m_oValues.m_iNetAction = _iValue; }
    void m_fn_vSetSensation(int _iValue) override { m_oValues.m_iSensation = _iValue; }
    void m_fn_vSetHRValue(float _fValue) override { m_oValues.m_fHeartRate = _fValue; }
    void m_fn_vSetEnergy(float _fValue) override { m_oValues.m_fEnergy = _fValue; }
    void m_fn_vSetBoost(float _fValue) override { m_oValues.m_fBoost = _fValue; }
    void m_fn_vSetCollapse(float _fValue) override { m_oValues.m_fCollapse = _fValue; }
    void m_fn_vSetSprint(float _fValue) override { m_oValues.m_fSprint = _fValue; }
    void m_fn_vSetNumSupplies(int _iValue) override { m_oValues.m_iSupplies = _iValue; }
    void m_fn_vSetHandicap(int _iValue) override { m_oValues.m_iHandicap = _iValue; }
    void m_fn_vSetLeavingRelay(int _iValue) override { m_oValues.m_iLeavingRelay = _iValue; }
    void m_fn_vSetTakingRelay(int _iValue) override { m_oValues.m_iTakingRelay = _iValue; }
    void m_fn_vSetSensationEstimate(int _iValue) override { m_oValues.m_iEstimate = _iValue; }
    void m_fn_vSetSensationProgress(float _fValue) override { m_oValues.m_fProgress = _fValue; }

    // Public so that a test can replace or compare all values in one step, past the setters.
    STestCyclistValues m_oValues;
};

class CTestCamera : public InRacePacket_CCameraSource
{
public:
    // A camera made without arguments follows 255, which is outside the small cyclist indices the
    // tests register.
    CTestCamera(int _iFollowed = 255, int _iState = 0) : m_iFollowed(_iFollowed), m_iState(_iState) {}
    int m_fn_iGetFollowedCyclist() const override { return m_iFollowed; }
    int m_fn_iGetCameraState() const override { return m_iState; }
    void m_fn_vSetFollowedCyclist(int _iValue) override { m_iFollowed = _iValue; }
    void m_fn_vSetCameraState(int _iValue) override { m_iState = _iValue; }

    int m_iFollowed;
    int m_iState;
};

class CTestWeather : public InRacePacket_CWeatherSource
{
public:
    float m_fn_fGetRain() const override { return m_fRain; }
    float m_fn_fGetSnow() const override { return m_fSnow; }
    // Overwrites the caller's vector completely; nothing of its former content is kept.
    void m_fn_vGetWind(InRacePacket_SVector3& _roWind) const override { _roWind = m_oWind; }
    void m_fn_vSetRain(float _fValue) override { m_fRain = _fValue; }
    void m_fn_vSetSnow(float _fValue) override { m_fSnow = _fValue; }
    void m_fn_vSetWind(const InRacePacket_SVector3& _roWind) override { m_oWind = _roWind; }

    float m_fRain = 0.0f;
    float m_fSnow = 0.0f;
    InRacePacket_SVector3 m_oWind;
};
