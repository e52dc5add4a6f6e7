// What the kinds of the riders' physiology share: the energy query, the reserve step, the
// exhaustion flags, the percentages and the per-rider log.
#include "race/server/cyclist/AbstractCyclistPhysio.h"

#include "core/basic/Assert.h"
#include "core/basic/Options.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"

#include <climits>
#include <cmath>

const void* AbstractCyclistPhysio::m_fn_pvGetEmptyData() const
{
    static const char s_acEmpty[64] = {};
    return s_acEmpty;
}

float AbstractCyclistPhysio::m_fn_fGetEnergy(int _iKind) const
{
    switch (_iKind)
    {
    case ePhysioEnergy_Green:
        return m_fn_fGetGreenEnergyPercent();
    case ePhysioEnergy_Supplies:
        return static_cast<float>(m_fn_iGetValue(8));
    case ePhysioEnergy_Blue:
        return m_fn_fGetBlueEnergyPercent();
    default:
        VZ_REPORT("0", "Uncoded case");
        return 0.0f;
    }
}

void CyclistPhysio_fnReserveStep(float& _rfReserve, const CyclistPhysio_SReserve& _roReserve, float& _rfEffort, float _fDt)
{
    const float k = 4.0f * _fDt;
    const float fRate = k * _roReserve.m_fConsumption;
    float fReserve = _rfReserve;
    float fLeft = _rfEffort;
    if (_rfEffort > _roReserve.m_fThreshold && fRate > 0.0f)
    {
        // The reserve pays for the effort above the threshold, as far as it can.
        fReserve = _rfReserve - fRate * (_rfEffort - _roReserve.m_fThreshold);
        if (fReserve < 0.0f)
            fReserve = 0.0f;
        fLeft = _rfEffort - (_rfReserve - fReserve) / fRate;
    }
    else
    {
        // Below the threshold it recovers; with no consumption above it the "recovery" is
        // negative and has no floor.
        fReserve = _rfReserve + k * _roReserve.m_fRecovery * (_roReserve.m_fThreshold - _rfEffort);
        if (fReserve > _roReserve.m_fMaximum)
            fReserve = _roReserve.m_fMaximum;
    }
    _rfReserve = fReserve;
    _rfEffort = _rfEffort + _roReserve.m_fPassThrough * (fLeft - _rfEffort);
}

void CyclistPhysio_fnUpdateExhaustion(int& _rbFlag, float _fPercent)
{
    if (_fPercent < 0.5f)
        _rbFlag = 1;
    else if (_fPercent > 4.0f)
        _rbFlag = 0;
}

int CyclistPhysio_fnTruncate(float _fValue)
{
    if (std::isnan(_fValue))
        return 0;
    if (_fValue <= -2147483648.0f)
        return INT_MIN;
    if (_fValue >= 2147483648.0f)
        return INT_MAX;
    return static_cast<int>(_fValue);
}

float CyclistPhysio_fnPercent(float _fValue, float _fMaximum)
{
    const float fResult = Math_fnGetRatio(_fValue, 0.0f, _fMaximum) * 100.0f;
    VZ_ASSERT(0.0f<=fResult && fResult<=100.0f, "invalid result");
    return fResult;
}

void CyclistPhysio_CLog::m_fn_vOpen(const char* _szPath, float _fInterval, bool _bOpenFile)
{
    if (!Basic_fnIsDebug())
        return;
    if (_bOpenFile && !m_poFile && _szPath)
        m_poFile = std::fopen(_szPath, "w");
    m_fInterval = _fInterval;
    m_fAccumulator = fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f) * _fInterval * 0.9f;
}

void CyclistPhysio_CLog::m_fn_vClose()
{
    if (m_poFile)
        std::fclose(m_poFile);
    m_poFile = nullptr;
}

bool CyclistPhysio_CLog::m_fn_bLineDue()
{
    // An interval of 0 or less would never be used up.
    if (!m_poFile || !(m_fInterval > 0.0f) || !(m_fAccumulator > m_fInterval))
        return false;
    m_fAccumulator -= m_fInterval;
    return true;
}

void CyclistPhysio_CLog::m_fn_vWrite(const char* _szLine)
{
    if (m_poFile)
        std::fputs(_szLine, m_poFile);
}
