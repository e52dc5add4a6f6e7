// What a rider gives to the relays of his group: his strength at the front, and whether he sits
// on in a breakaway, a "raton" the others warn about.
#include "race/server/cyclist/AbstractCyclist.h"

#include "core/tools/MathTool.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/field/Peloton.h"

namespace {

// The physiology's value kind of the food eaten, in percent.
constexpr int PHYSIO_VALUE_FOOD_USED = 5;
// The sensation of a collapse: no relay then.
constexpr int RELAY_COLLAPSE_SENSATION = 2;
// A raton has sat on for this long, relayed less than this share of it or fallen this far short.
constexpr float RATON_MIN_TIME = 40.0f;
constexpr float RATON_RELAY_SHARE = 0.5f;
constexpr float RATON_MAX_SHORTFALL = 100.0f;

} // namespace

float IRS2_CAbstractCyclist::m_fn_fGetRelayStrength() const
{
    if (m_eShownSensation == RELAY_COLLAPSE_SENSATION)
        return 0.0f;
    const float g = m_fCapacity;
    const float v = m_fEffortPower;
    const float e = m_poPhysio ? m_poPhysio->m_fn_fGetBlueEnergyPercent() : 0.0f;
    const float q = m_poPhysio ? m_poPhysio->m_fn_fGetValue(PHYSIO_VALUE_FOOD_USED) : 0.0f;
    const IRS2_CAbstractCyclist* poHead = m_poGroup ? m_poGroup->m_fn_poGetHead() : nullptr;
    const float b = poHead ? poHead->m_fn_fGetSplinePosition() - m_fSplinePosition : 0.0f;
    const float h = (1.0f - Math_fnGetRatio(b, 0.0f, 24.0f)) * 100.0f;
    float a = 90.0f;
    if (m_eAction == eAI_Action_RelayAscend || m_eAction == eAI_Action_RelayTake)
        a = 100.0f;
    else if (m_eAction == eAI_Action_RelayFollow)
        a = 80.0f;
    const float E = Math_fnInterpolate(Math_fnInterpolate(Math_fnGetRatio(e, 0.0f, 1.0f), 0.0f, 0.7f) +
                                           Math_fnInterpolate(Math_fnGetRatio(e, 1.0f, 10.0f), 0.0f, 0.2f) +
                                           Math_fnInterpolate(Math_fnGetRatio(e, 10.0f, 100.0f), 0.0f, 0.1f),
                                       0.8f, 1.0f);
    const float F = Math_fnInterpolate(Math_fnInterpolate(Math_fnGetRatio(q, 0.0f, 50.0f), 0.0f, 0.3f) +
                                           Math_fnInterpolate(Math_fnGetRatio(q, 50.0f, 100.0f), 0.0f, 0.7f),
                                       1.0f, 0.9f);
    return F * E * (0.5f * g + a + 6.0f * v + 0.5f * e + h) / 9.0f;
}

bool IRS2_CAbstractCyclist::m_fn_bIsRaton() const
{
    if (!(m_fEscapeTime > RATON_MIN_TIME))
        return false;
    return m_fEscapeRelayTime < RATON_RELAY_SHARE * m_fEscapeTime || m_fEscapeTime - m_fEscapeRelayTime > RATON_MAX_SHORTFALL;
}
