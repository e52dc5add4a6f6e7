// The wind, rain and snow of a race.
#include "race/server/vehicles/Weather.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"

#include <cmath>

namespace {

// Works out the wind, rain and snow of one race from the stage settings and then lets them drift
// with the race clock. Each constructor reads the settings once, draws a range and a starting
// value from it, and notes the clock. Each update moves the current value towards its target and,
// once the period has run out, draws a new target from the same range. Rain and snow share one
// implementation and differ only in the table they look up. The draws come from the host's
// generator, so their number and order decide what a given seed produces.
constexpr float WEATHER_PI = 3.1415927f;
// How much of the gap to its target a value closes per second of race time.
constexpr float WEATHER_EASING = 0.05f;

// The generator a weather draw takes: the given one, else the program-wide one.
CRandom& fnGenerator(CRandom* _poRandom)
{
    // Draws advance the chosen generator itself, which is why a reference and not a copy goes
    // round.
    return _poRandom ? *_poRandom : *fn_poGetRandom();
}

CRandom& fnGenerator(const IRS2_CWeatherHost* _poHost)
{
    // A null host ends up at the program-wide generator through the overload above.
    return fnGenerator(_poHost ? _poHost->m_fn_poGetWeatherRandom() : nullptr);
}

// The generator's next draw reduced to 0..99.
int fnNextPercent(CRandom& _roRandom)
{
    return static_cast<int>(_roRandom.m_fn_uiNext() % 100u);
}

float fnUniform(CRandom& _roRandom)
{
    return _roRandom.m_fn_fGetFloatRange(0.0f, 1.0f);
}

// A vector scaled to unit length; (1, 0, 0) in place of a zero vector.
InRacePacket_SVector3 fnNormalised(float _fX, float _fY)
{
    // Without this test a zero vector would be divided by its zero length.
    if (_fX == 0.0f && _fY == 0.0f)
        return {1.0f, 0.0f, 0.0f};
    const float fLength = std::sqrt(_fX * _fX + _fY * _fY);
    return {_fX / fLength, _fY / fLength, 0.0f};
}

// The speed classes of the wind, strongest first: [min, max].
const float g_aafWindClass[4][2] = {{12.0f, 20.0f}, {8.0f, 14.0f}, {2.0f, 9.0f}, {0.0f, 3.0f}};

// Ranges of rain and snow intensity by the draw e: e < 40, 40 <= e < 80, e >= 80.
struct SPrecipitationRanges
{
    int m_iWeatherType;
    // Compared with a draw of 0..99, so 100 is certain and 70 succeeds for the draws 0 to 69.
    int m_iChance; // percent
    float m_aafRange[3][2];
};
// Weather types with no row here get no rain at all.
const SPrecipitationRanges g_aoRainRanges[] = {
    {3, 70, {{0.0f, 0.3f}, {0.6f, 0.8f}, {0.8f, 1.0f}}},
    {4, 100, {{0.4f, 0.8f}, {0.6f, 1.0f}, {0.9f, 1.0f}}},
};
const SPrecipitationRanges g_aoSnowRanges[] = {
    {5, 100, {{0.4f, 0.8f}, {0.6f, 1.0f}, {0.9f, 1.0f}}},
};

} // namespace

// --- Wind --------------------------------------------------------------------------------

InRacePacket_SVector3 IRS2_CWind::s_fn_oDrawDirection(float _fAngle, CRandom* _poRandom)
{
    CRandom& roRandom = fnGenerator(_poRandom);
    // Written as a negated range test so that a NaN angle also takes the random branch.
    if (!(_fAngle >= 0.0f && _fAngle < 360.0f))
    {
        // Each component runs from -49 to 50; two draws of 50 give the zero vector, which
        // fnNormalised turns into (1, 0, 0).
        const float fX = static_cast<float>(50 - fnNextPercent(roRandom));
        const float fY = static_cast<float>(50 - fnNextPercent(roRandom));
        return fnNormalised(fX, fY);
    }
    // The four draws are separate statements because C++ leaves the evaluation order of operands
    // open, and the order fixes the result for a given seed.
    const float fR1 = fnUniform(roRandom);
    const float fR2 = fnUniform(roRandom);
    const float fR3 = fnUniform(roRandom);
    const float fR4 = fnUniform(roRandom);
    // Between -30 and +30 degrees, most often small.
    float fAngle = _fAngle + 30.0f * (fR1 * fR2 - fR3 * fR4);
    // The sum lies between -30 and 390, so one turn is enough: 350 + 21 = 371 becomes 11.
    if (fAngle < 0.0f)
        fAngle += 360.0f;
    else if (fAngle >= 360.0f)
        fAngle -= 360.0f;
    // Splitting the circle into quarters centred on the axes keeps the tangent's argument within
    // 45 degrees of a multiple of 180, away from its poles.
    const float fRadians = fAngle * WEATHER_PI / 180.0f;
    const float fQuarter = WEATHER_PI / 2.0f;
    // Each case points along (cos A, sin A), its longer component set to 1.
    if (fAngle < 45.0f || fAngle >= 315.0f)
        return fnNormalised(1.0f, std::tan(fRadians));
    // For 120 degrees this is (-tan 30, 1) = (-0.577, 1), scaled to (-0.5, 0.866), the cosine and
    // sine of 120.
    if (fAngle < 135.0f)
        return fnNormalised(-std::tan(fRadians - fQuarter), 1.0f);
    if (fAngle < 225.0f)
        return fnNormalised(-1.0f, -std::tan(fRadians));
    if (fAngle < 315.0f)
        return fnNormalised(std::tan(fRadians - fQuarter), -1.0f);
    // The cases above cover the whole circle, so only a NaN, which fails every comparison, arrives
    // here.
    VZ_REPORT("falsex", "Bad Wind Angle");
    return {1.0f, 0.0f, 0.0f};
}

IRS2_CWind::IRS2_CWind(const IRS2_CWeatherHost* _poInRaceServer) : m_poRace(_poInRaceServer)
{
    m_oDirection = {1.0f, 0.0f, 0.0f};
    // Without a host the speeds stay 0 and the direction stays (1, 0, 0), a state that
    // m_fn_vUpdate accepts.
    if (!VZ_CHECK(_poInRaceServer!=NULL, "Bad parameter in wind creation."))
        return;
    const IRS2_SStageWeather oStage = m_poRace->m_fn_oGetStageWeather();
    const float g = oStage.m_fWindStrength * 0.01f;
    CRandom& roRandom = fnGenerator(m_poRace);
    m_oDirection = s_fn_oDrawDirection(oStage.m_fWindAngle, &roRandom);

    // Four speed classes whose chances follow the strength: g = 0.5 gives 15, 35, 35, 15 %.
    const float h = g * (1.0f - g);
    // r is 0 at half strength and reaches 1 at 10 % and 90 %; o then moves up to 0.1 of chance
    // from each outer class to its inner neighbour.
    float r = std::fabs(g - 0.5f) / 0.4f;
    if (r > 1.0f)
        r = 1.0f;
    const float o = 0.1f * (1.0f - r);
    const float t = g * g - o;
    // t + o + h reduces to g, so the two strongest classes together have exactly the strength as
    // their chance. With g = 0.8: t = 0.615, u = 0.8, the third limit is 0.985, and 1.5 % remain
    // for the calmest class.
    const float u = t + o + h;
    const float v = fnUniform(roRandom);
    int iClass = 3;
    if (v <= t)
        iClass = 0;
    else if (v <= u)
        iClass = 1;
    else if (v <= u + h + o)
        iClass = 2;
    m_fMinSpeed = g_aafWindClass[iClass][0];
    m_fMaxSpeed = g_aafWindClass[iClass][1];
    // Speed and target start equal, so the wind holds steady until the first new target.
    m_fSpeed = m_fDesiredSpeed = m_fMinSpeed + fnUniform(roRandom) * (m_fMaxSpeed - m_fMinSpeed);
    m_fPeriod = WEATHER_PERIOD;
    m_fLastChangeTime = m_poRace->m_fn_fGetRaceClock();
    m_fn_vCheck();
}

// The invariant is minimum <= target <= maximum; it also holds for the all-zero wind built without
// a host.
void IRS2_CWind::m_fn_vCheck() const
{
    VZ_ASSERT(m_fMinSpeed<=m_fMaxSpeed, "Bad value for max speed.");
    VZ_ASSERT(m_fDesiredSpeed>=m_fMinSpeed, "Bad value for desired speed.");
    VZ_ASSERT(m_fDesiredSpeed<=m_fMaxSpeed, "Bad value for desired speed.");
}

void IRS2_CWind::m_fn_vUpdate(float _fDt)
{
    m_fn_vCheck();
    // With speed 10, target 14 and one second the step is 4 * 0.05 = 0.2. The share closed stays
    // below the whole gap while _fDt is under 20.
    m_fSpeed += (m_fDesiredSpeed - m_fSpeed) * WEATHER_EASING * _fDt;
    if (!m_poRace)
        return;
    const float fClock = m_poRace->m_fn_fGetRaceClock();
    // At most one target is drawn per call, and the next period counts from this tick, not from
    // the moment the last one expired.
    if (fClock > m_fLastChangeTime + m_fPeriod)
    {
        CRandom& roRandom = fnGenerator(m_poRace);
        // c goes from 0 to 0.99, so the target can equal the minimum but stops just short of the
        // maximum.
        const float c = static_cast<float>(fnNextPercent(roRandom)) * 0.01f;
        m_fDesiredSpeed = (1.0f - c) * m_fMinSpeed + c * m_fMaxSpeed;
        m_fLastChangeTime = fClock;
    }
}

InRacePacket_SVector3 IRS2_CWind::m_fn_oGetWind() const
{
    return {m_oDirection.x * m_fSpeed, m_oDirection.y * m_fSpeed, m_oDirection.z * m_fSpeed};
}

// --- Rain and snow -----------------------------------------------------------------------

IRS2_CPrecipitation::IRS2_CPrecipitation(const IRS2_CWeatherHost* _poInRaceServer, EKind _eKind) : m_poRace(_poInRaceServer)
{
    if (!VZ_CHECK(_poInRaceServer!=NULL, "Bad parameter in wind creation."))
        return;
    const int iType = m_poRace->m_fn_oGetStageWeather().m_iWeatherType;
    // An unknown type is reported but construction goes on; it matches no table row and so stays
    // dry.
    if (iType < 1 || iType > 5)
        VZ_REPORT("0", "Unknown weather.");
    const SPrecipitationRanges* poRanges = nullptr;
    if (_eKind == EKind_Rain)
    {
        for (const SPrecipitationRanges& roRanges : g_aoRainRanges)
            if (roRanges.m_iWeatherType == iType)
                poRanges = &roRanges;
    }
    else
    {
        for (const SPrecipitationRanges& roRanges : g_aoSnowRanges)
            if (roRanges.m_iWeatherType == iType)
                poRanges = &roRanges;
    }
    // A chance of 0 can never exceed the draw, which keeps the null poRanges from being
    // dereferenced below. That first draw is taken even for a dry race.
    const int iChance = poRanges ? poRanges->m_iChance : 0;
    CRandom& roRandom = fnGenerator(m_poRace);
    if (fnNextPercent(roRandom) < iChance)
    {
        // A second draw picks the range: rain of type 4 with e = 55 gets 0.6 to 1.0 and starts at
        // 0.8.
        const int e = fnNextPercent(roRandom);
        const int iRange = e < 40 ? 0 : (e < 80 ? 1 : 2);
        m_fMin = poRanges->m_aafRange[iRange][0];
        m_fMax = poRanges->m_aafRange[iRange][1];
    }
    // In a dry race both limits are 0, so the value and every later target are 0 as well.
    m_fValue = m_fTarget = (m_fMin + m_fMax) / 2.0f;
    m_fPeriod = WEATHER_PERIOD;
    m_fLastChangeTime = m_poRace->m_fn_fGetRaceClock();
}

void IRS2_CPrecipitation::m_fn_vUpdate(float _fDt)
{
    m_fValue += (m_fTarget - m_fValue) * WEATHER_EASING * _fDt;
    if (!m_poRace)
        return;
    const float fClock = m_poRace->m_fn_fGetRaceClock();
    if (fClock > m_fLastChangeTime + m_fPeriod)
    {
        CRandom& roRandom = fnGenerator(m_poRace);
        // With the range 0.6 to 1.0 a draw of 50 gives 0.8. A dry race uses up this draw too, once
        // per period.
        m_fTarget = m_fMin + (static_cast<float>(fnNextPercent(roRandom)) * 0.01f) * (m_fMax - m_fMin);
        m_fLastChangeTime = fClock;
    }
}

// Rain can only fall in weather types 3 and 4; in the others this object stays at 0.
IRS2_CRain::IRS2_CRain(const IRS2_CWeatherHost* _poInRaceServer) : IRS2_CPrecipitation(_poInRaceServer, EKind_Rain)
{
}

// Snow falls only in type 5, so one stage never has both rain and snow.
IRS2_CSnow::IRS2_CSnow(const IRS2_CWeatherHost* _poInRaceServer) : IRS2_CPrecipitation(_poInRaceServer, EKind_Snow)
{
}
