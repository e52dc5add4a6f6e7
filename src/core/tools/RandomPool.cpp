// The draw without repetition: a partial Fisher-Yates shuffle, one step per draw.
#include "core/tools/RandomPool.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"

#include <climits>
#include <cstdint>
#include <utility>

namespace {

// Values in an interval; 0 for an inverted one or one too wide to hold.
int fnIntervalSize(int _iMin, int _iMax)
{
    const std::int64_t iSize = static_cast<std::int64_t>(_iMax) - _iMin + 1;
    return (iSize < 0 || iSize > INT_MAX) ? 0 : static_cast<int>(iSize);
}

} // namespace

void CRandomPool::m_fn_vInit(int _iMin, int _iMax)
{
    m_iMin = _iMin;
    m_iMax = _iMax;
    m_iNumLeft = fnIntervalSize(_iMin, _iMax);
    m_aiValues.resize(static_cast<std::size_t>(m_iNumLeft));
    for (int i = 0; i < m_iNumLeft; ++i)
        m_aiValues[static_cast<std::size_t>(i)] = _iMin + i;
}

int CRandomPool::m_fn_iDraw(bool* _pbNewRound)
{
    const bool bNewRound = m_iNumLeft <= 0;
    if (bNewRound)
        m_iNumLeft = fnIntervalSize(m_iMin, m_iMax);
    if (_pbNewRound)
        *_pbNewRound = bNewRound;
    // The value array always holds the whole interval, so a new round draws from all of it.
    if (m_iNumLeft < 1 || static_cast<std::size_t>(m_iNumLeft) > m_aiValues.size())
    {
        VZ_REPORT("m_iNumLeft>=1", "Invalid random pool interval");
        m_iNumLeft = 0;
        return 0;
    }
    const int iCount = m_iNumLeft;
    const int i = m_poRandom ? static_cast<int>(m_poRandom->m_fn_uiNext() % static_cast<std::uint32_t>(iCount)) : 0;
    --m_iNumLeft;
    std::swap(m_aiValues[static_cast<std::size_t>(i)], m_aiValues[static_cast<std::size_t>(iCount - 1)]);
    return m_aiValues[static_cast<std::size_t>(iCount - 1)];
}
