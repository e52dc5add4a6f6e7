// The weather of a race: one wind, one rain and one snow object, built from the stage's
// settings when the race is created and advanced once per tick. Each eases its current value
// towards a target drawn from a range, and draws a new target every 240 s of race time. The
// wind's direction is fixed for the race; only its speed drifts.
#pragma once

#include "race/common/InRacePacket.h"

class CRandom;

// The weather settings of a stage.
struct IRS2_SStageWeather
{
    float m_fWindStrength = 0.0f; // percent
    float m_fWindAngle = 0.0f;    // degrees; outside 0 <= a < 360 a random direction
    int m_iWeatherType = 1;       // 1, 2 dry; 3 rain likely; 4 rain; 5 snow
};

// What the weather needs of its race.
class IRS2_CWeatherHost
{
public:
    virtual ~IRS2_CWeatherHost() = default;
    // Seconds of race time.
    virtual float m_fn_fGetRaceClock() const = 0;
    virtual IRS2_SStageWeather m_fn_oGetStageWeather() const = 0;
    // The generator the weather draws from; null for the program-wide one.
    virtual CRandom* m_fn_poGetWeatherRandom() const { return nullptr; }
};

// Seconds of race time between two targets.
constexpr float WEATHER_PERIOD = 240.0f;

class IRS2_CWind
{
public:
    explicit IRS2_CWind(const IRS2_CWeatherHost* _poInRaceServer);
    // Eases the speed towards its target by the elapsed race time.
    void m_fn_vUpdate(float _fDt);

    float m_fn_fGetSpeed() const { return m_fSpeed; }
    const InRacePacket_SVector3& m_fn_roGetDirection() const { return m_oDirection; }
    float m_fn_fGetDesiredSpeed() const { return m_fDesiredSpeed; }
    float m_fn_fGetMinSpeed() const { return m_fMinSpeed; }
    float m_fn_fGetMaxSpeed() const { return m_fMaxSpeed; }
    float m_fn_fGetLastChangeTime() const { return m_fLastChangeTime; }
    // The wind vector: the direction times the speed.
    InRacePacket_SVector3 m_fn_oGetWind() const;

    // The unit direction of a stage's wind angle, perturbed by up to 30 degrees, or drawn at
    // random for an angle outside 0 <= a < 360 (from _poRandom, the program-wide generator
    // without one).
    static InRacePacket_SVector3 s_fn_oDrawDirection(float _fAngle, CRandom* _poRandom = nullptr);

private:
    void m_fn_vCheck() const;

    const IRS2_CWeatherHost* m_poRace;
    float m_fSpeed = 0.0f;
    InRacePacket_SVector3 m_oDirection;
    float m_fDesiredSpeed = 0.0f;
    float m_fMaxSpeed = 0.0f;
    float m_fMinSpeed = 0.0f;
    float m_fPeriod = WEATHER_PERIOD;
    float m_fLastChangeTime = 0.0f;
};

// Rain and snow: an intensity 0..1.
class IRS2_CPrecipitation
{
public:
    // Eases the value towards its target by the elapsed race time.
    void m_fn_vUpdate(float _fDt);

    float m_fn_fGetValue() const { return m_fValue; }
    float m_fn_fGetTarget() const { return m_fTarget; }
    float m_fn_fGetMin() const { return m_fMin; }
    float m_fn_fGetMax() const { return m_fMax; }
    float m_fn_fGetLastChangeTime() const { return m_fLastChangeTime; }

protected:
    enum EKind
    {
        EKind_Rain,
        EKind_Snow,
    };
    // Draws whether it falls at all in this race, and then the range of its intensity.
    IRS2_CPrecipitation(const IRS2_CWeatherHost* _poInRaceServer, EKind _eKind);

private:
    const IRS2_CWeatherHost* m_poRace;
    float m_fValue = 0.0f;
    float m_fTarget = 0.0f;
    float m_fMin = 0.0f;
    float m_fMax = 0.0f;
    float m_fPeriod = WEATHER_PERIOD;
    float m_fLastChangeTime = 0.0f;
};

class IRS2_CRain : public IRS2_CPrecipitation
{
public:
    explicit IRS2_CRain(const IRS2_CWeatherHost* _poInRaceServer);
};

class IRS2_CSnow : public IRS2_CPrecipitation
{
public:
    explicit IRS2_CSnow(const IRS2_CWeatherHost* _poInRaceServer);
};
