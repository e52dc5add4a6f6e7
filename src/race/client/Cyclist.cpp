// A rider of the race client: his wheels; the rest of him is inline.
#include "race/client/Cyclist.h"

#include <cmath>
#include <numbers>

IRC2_CCyclist::IRC2_CCyclist(int _iID, int _iPreRaceIndex) : m_iID(_iID), m_iPreRaceIndex(_iPreRaceIndex)
{
}

void IRC2_CCyclist::m_fn_vTurnWheels(float _fDt)
{
    constexpr float fTwoPi = 2.0f * std::numbers::pi_v<float>;
    m_fWheelAngle -= m_fn_fGetDisplayedSpeed() * _fDt * fTwoPi / s_fWheelCircumference;
    // Whole turns removed: fmod keeps the sign, so the angle stays in (-2 pi, 2 pi).
    m_fWheelAngle = std::fmod(m_fWheelAngle, fTwoPi);
}
